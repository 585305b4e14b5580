/*
 * Checks how the entries of a day plan are derived from its absences. The tests enter absences of
 * teachers, classes, rooms or the whole school, run the refresh, and look at the substitution
 * entries it adds, changes or withdraws. Further tests merge a permanent plan into a day, follow
 * relocations between two entries and split coupled lessons by class. Absences stand in a block
 * before the generated entries, so helpers find entries by content or slot. The expected numbers
 * rest on the shared timetable, with Mei, Sch and Kra as teachers 1 to 3 and 5a, 5b and 5c as
 * classes 1 to 3.
 */
#include "subst_fixture.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "substdata/absence_processing.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/day_lessons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace korva;
using namespace subst_tests;

namespace {

// Bit n stands for period n: {2, 3} gives 4 + 8 = 12.
std::uint32_t periodBits(std::initializer_list<int> list)
{
    std::uint32_t mask = 0;
    for (int p : list)
        mask |= 1u << p;
    return mask;
}

class AbsenceProcessing : public SubstTest {
protected:
    AbsenceProcessing()
    {
        // Sch holds both Monday duties; Mei teaches in R1 in period 1.
        plan().Lehrer[2]->Aufsichten[1] = 1;
        plan().Lehrer[2]->Aufsichten[2] = 2;
        // A room booking is kept on both sides: the room's table names teacher 1 at slot 1, and
        // the teacher's table lists one room there, R1. Both are set here so that they agree.
        plan().Raeume[1]->Belegung[1] = TRaumbelegung{1, 1};
        plan().Lehrer[1]->Raeume[1].Anzahl = 1;
        plan().Lehrer[1]->Raeume[1].Raum[1] = 1;
    }
    // Adds an absence and returns its index, or 0 when it is not found. The caller's function
    // fills in who or what is away; the Absence flag is set before it runs, so it has to add flags
    // with |= and not assign them.
    std::size_t absence(TTagesplan& d, const std::function<void(TVertretungseintrag&)>& fill)
    {
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Flags = EntryFlag::Absence;
        fill(e);
        AddAbsenceEntry(ctx, d, e, false);
        // An absence need not land at the end, so its index is found by comparing contents; of two
        // equal entries the first is returned.
        for (std::size_t i = 1; i <= d.EintragZahl; ++i)
            if (d.entry(i) == e)
                return i;
        return 0;
    }
    std::size_t teacherAway(TTagesplan& d, std::uint16_t teacher, std::uint32_t mask)
    {
        return absence(d, [&](TVertretungseintrag& e) {
            e.Lehrer = teacher;
            e.Stundenmaske = mask;
        });
    }
    std::string refresh(TTagesplan& d)
    {
        std::string message;
        RefreshDayFromAbsences(ctx, d, message, false);
        return message;
    }
    // The entries after the absence block, as (flags, teacher, class, slot).
    std::vector<std::array<std::uint32_t, 4>> generated(const TTagesplan& d)
    {
        std::vector<std::array<std::uint32_t, 4>> list;
        for (std::size_t i = 1; i <= d.EintragZahl; ++i)
            if (!d.entry(i).isAbsence())
                list.push_back({d.entry(i).Flags & ~EntryFlag::NoClassAbsence, d.entry(i).Lehrer, d.entry(i).Klasse,
                                d.entry(i).Slot});
        return list;
    }
    // The first entry of the slot with the flag (0: the first lesson entry).
    std::size_t find(const TTagesplan& d, std::uint16_t slot, std::uint32_t flag = 0)
    {
        for (std::size_t i = 1; i <= d.EintragZahl; ++i) {
            const TVertretungseintrag& e = d.entry(i);
            if (e.isAbsence() || e.Slot != slot)
                continue;
            // A slot can hold a duty beside the lesson, as slot 2 does for Sch, so without a flag
            // duties and special hours are passed over.
            if (flag != 0 ? e.has(flag) : !(e.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour)))
                return i;
        }
        return 0;
    }
};

} // namespace

TEST_F(AbsenceProcessing, AbsentTeacherGivesHisLessonsAndDutiesAway)
{
    // Special hour n is member n + 1 of this set, so 9 is entered as 10.
    IncludeSetMember(9 + 1, ctx.Stundenplaene[0].Listen[ListSet::Sonderstunden]);
    plan().Lehrer[2]->Plan[4] = -9; // a special hour that needs a substitute
    plan().Lehrer[2]->Plan[5] = -8; // one that does not
    auto d = newDay();
    teacherAway(*d, 2, 0xFFFFFFFFu);
    EXPECT_EQ(refresh(*d), "");
    const auto first = generated(*d);
    // Duties come first, then the lesson, then the special hour, so the list is not in slot order.
    // For duties and special hours the third number is the number of the duty or special hour, not
    // a class. The -8 at slot 5 leaves no entry.
    const std::vector<std::array<std::uint32_t, 4>> expected = {
        {0xC40, 2, 1, 3},  // duty 1, before period 3
        {0xC40, 2, 2, 2},  // duty 2, after period 2
        {0x440, 2, 2, 2},  // his lesson in 5b
        {0x2440, 2, 9, 4}, // the special hour
    };
    EXPECT_EQ(first, expected);
    EXPECT_EQ(d->entry(find(*d, 2)).Einheit, 2);
    EXPECT_TRUE(d->Geaendert);
    // A second run finds every entry again.
    refresh(*d);
    EXPECT_EQ(generated(*d), expected);

    // Absent only in period 3: the duty before period 3 and the one after period 2 are in that
    // break; nothing else.
    auto p3 = newDay();
    teacherAway(*p3, 2, periodBits({3}));
    refresh(*p3);
    EXPECT_EQ(generated(*p3), (std::vector<std::array<std::uint32_t, 4>>{{0xC40, 2, 1, 3}, {0xC40, 2, 2, 2}}));
}

TEST_F(AbsenceProcessing, CoupledLessonsNameAClassThatIsThere)
{
    auto d = newDay();
    teacherAway(*d, 3, periodBits({3}));
    absence(*d, [](TVertretungseintrag& e) {
        e.Klasse = 3;
        e.Stundenmaske = periodBits({3});
    });
    refresh(*d);
    // Kra's plan holds the 5c unit of the coupling; 5c is away, so the entry names 5a.
    const std::size_t lesson = find(*d, 3);
    ASSERT_NE(lesson, 0u);
    EXPECT_EQ(d->entry(lesson).Klasse, 1);
    EXPECT_EQ(d->entry(lesson).Einheit, 3);

    // Every class of the coupling away: the lesson needs nothing.
    auto all = newDay();
    teacherAway(*all, 3, periodBits({3}));
    for (std::uint16_t k : {1, 2, 3})
        absence(*all, [&](TVertretungseintrag& e) {
            e.Klasse = k;
            e.Stundenmaske = periodBits({3});
        });
    refresh(*all);
    EXPECT_EQ(find(*all, 3), 0u);
}

TEST_F(AbsenceProcessing, EntriesWithoutCauseGoWithTheirSubstitutes)
{
    auto d = newDay();
    // The index stays usable after the refresh, since generated entries follow the absence block.
    const std::size_t away = teacherAway(*d, 2, periodBits({2}));
    refresh(*d);
    const std::size_t lesson = find(*d, 2);
    ASSERT_NE(lesson, 0u);
    ASSERT_FALSE(d->entry(lesson).has(EntryFlag::Supervision));
    // A substitute already entered does not keep the entry alive once its absence is gone.
    d->entry(lesson).Vertreter = 1;
    RemoveDayEntry(ctx, *d, away);
    refresh(*d);
    EXPECT_TRUE(generated(*d).empty());
}

TEST_F(AbsenceProcessing, SubstituteWhoBecomesAbsentIsTakenOut)
{
    auto d = newDay();
    teacherAway(*d, 2, periodBits({2}));
    refresh(*d);
    // Mei substitutes Sch's lesson in period 2 and the duty after it.
    for (std::size_t i = 1; i <= d->EintragZahl; ++i)
        if (!d->entry(i).isAbsence())
            d->entry(i).Vertreter = 1;
    // Her duties are kept although she is away.
    for (std::size_t i = 1; i <= d->EintragZahl; ++i)
        if (d->entry(i).has(EntryFlag::Supervision))
            d->entry(i).Flags |= EntryFlag::KeptDespiteConflict;
    // A further absence can shift the entries behind it, so the loop below searches afresh rather
    // than keeping indices.
    teacherAway(*d, 1, periodBits({2}));
    const std::string message = refresh(*d);
    EXPECT_NE(message.find("11.3. "), std::string::npos);
    EXPECT_NE(message.find(" :\r\n   Meier wurde aus Vertretung entfernt.\r\n"), std::string::npos);
    EXPECT_EQ(message.find("Aufsicht"), std::string::npos); // the kept duties are not mentioned
    // Counted so that the test fails if the lesson entry vanishes instead of just losing its
    // substitute.
    std::size_t lessons = 0;
    for (std::size_t i = 1; i <= d->EintragZahl; ++i) {
        const TVertretungseintrag& e = d->entry(i);
        if (e.isAbsence() || e.Slot != 2)
            continue;
        if (e.has(EntryFlag::Supervision)) {
            EXPECT_EQ(e.Vertreter, 1);
        } else {
            EXPECT_EQ(e.Vertreter, 0);
            ++lessons;
        }
    }
    EXPECT_EQ(lessons, 1u);
}

// The missing room alone is the cause: Mei, who teaches in R1 in period 1, keeps her lesson and is
// entered as her own substitute. Raum goes on naming R1, the room that is away.
TEST_F(AbsenceProcessing, AbsentRoomGivesARoomChange)
{
    auto d = newDay();
    absence(*d, [](TVertretungseintrag& e) {
        e.Raum = 1;
        e.Stundenmaske = periodBits({1});
    });
    refresh(*d);
    const std::size_t change = find(*d, 1);
    ASSERT_NE(change, 0u);
    const TVertretungseintrag& e = d->entry(change);
    EXPECT_EQ(e.Flags & ~EntryFlag::NoClassAbsence, 0x200040Bu);
    EXPECT_EQ(e.Kommentar.str(), "Raum\xE4nderung");
    EXPECT_EQ(e.Lehrer, 1);
    EXPECT_EQ(e.Vertreter, 1); // she is free to give it herself
    EXPECT_EQ(e.Raum, 1);
    EXPECT_EQ(e.Einheit, 1);
    // The refresh has to recognise its own room change, or each run would add another.
    const std::size_t count = d->EintragZahl;
    refresh(*d);
    EXPECT_EQ(d->EintragZahl, count);
}

// The school is away in period 2, Sch in 2 and 3. His lesson and duty 2 both sit at slot 2 and are
// dropped, while duty 1 is entered at slot 3.
TEST_F(AbsenceProcessing, WholeSchoolAbsenceStopsEveryEntryOfItsPeriods)
{
    auto d = newDay();
    absence(*d, [](TVertretungseintrag& e) {
        e.Flags |= EntryFlag::WholeSchool;
        e.Stundenmaske = periodBits({2});
    });
    teacherAway(*d, 2, periodBits({2, 3}));
    refresh(*d);
    // Only the duty before period 3 (searched at its own slot, period 3) is entered.
    EXPECT_EQ(generated(*d), (std::vector<std::array<std::uint32_t, 4>>{{0xC40, 2, 1, 3}}));
}

TEST_F(AbsenceProcessing, DoubleBookedSubstituteRoomIsCleared)
{
    auto d = newDay();
    // Two substitutions in period 4 in R2 with different substitutes.
    auto addSub = [&](std::uint16_t absent, std::uint16_t substitute, std::uint32_t flags) {
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Slot = 4;
        e.Lehrer = absent;
        e.Vertreter = substitute;
        e.Vertretungsraum = 2;
        e.Flags = flags;
        AddSubstitutionEntry(ctx, *d, e);
        // New substitutions are appended, so the count is the index of this one.
        return d->EintragZahl;
    };
    const std::size_t a = addSub(2, 1, 0);
    const std::size_t b = addSub(3, 3, EntryFlag::Exam);
    const std::string message = refresh(*d);
    EXPECT_NE(message.find("Mehrfache Raumbelegung R2 wurde entfernt."), std::string::npos);
    EXPECT_EQ(d->entry(a).Vertretungsraum, 0);
    EXPECT_EQ(d->entry(b).Vertretungsraum, 2); // exam entries keep their room
}

// Here Lehrer in the absence is the supervisor, not someone who is away. Class 5a has Mei in
// period 1, so the entry names Mei as teacher, Kra as substitute and R2 as the substitute room.
TEST_F(AbsenceProcessing, ClassTestGetsItsSupervisor)
{
    auto d = newDay();
    absence(*d, [](TVertretungseintrag& e) {
        e.Flags |= kindBits(EntryKind::Schulaufgabe);
        e.Klasse = 1;
        e.Lehrer = 3;
        e.Raum = 2;
        e.Stundenmaske = periodBits({1});
    });
    refresh(*d);
    const std::size_t test = find(*d, 1);
    ASSERT_NE(test, 0u);
    const TVertretungseintrag& e = d->entry(test);
    EXPECT_EQ(e.kind(), EntryKind::Schulaufgabe);
    EXPECT_EQ(e.Kommentar.str(), "Schulaufgabe");
    EXPECT_EQ(e.Lehrer, 1);
    EXPECT_EQ(e.Vertreter, 3);
    EXPECT_EQ(e.Vertretungsraum, 2);
    EXPECT_TRUE(e.has(EntryFlag::RoomAbsent));
}

TEST_F(AbsenceProcessing, PermanentPlanEntriesFollowTheirAbsence)
{
    auto p = newPermanentPlan();
    const std::int32_t from = kMonday, to = kMonday + 6;
    const std::size_t away = absence(*p, [&](TVertretungseintrag& e) {
        e.Lehrer = 1;
        e.VonDatum = from;
        e.BisDatum = to;
    });
    GenerateAbsenceEntries(ctx, *p);
    // Mei's lessons on Monday and Tuesday.
    const auto first = generated(*p);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0][3], 1u);
    // Slots count on through the week, six to a day: Tuesday's second period is 6 + 2 = 8.
    EXPECT_EQ(first[1][3], 8u);
    // A longer absence carries its entries along instead of adding new ones.
    p->entry(away).BisDatum = to + 7;
    GenerateAbsenceEntries(ctx, *p);
    ASSERT_EQ(generated(*p).size(), 2u);
    for (std::size_t i = 1; i <= p->EintragZahl; ++i)
        EXPECT_EQ(p->entry(i).BisDatum, to + 7);
    EXPECT_EQ(GetPermanentAbsenceCause(ctx, *p, find(*p, 1)), AbsenceCause::Teacher);
}

namespace {

// Adds the path from a permanent plan into a day. A test builds a plan holding one substitution,
// applies it to a day, and may apply it again to see whether the entry is kept, renewed or
// withdrawn.
class PermanentMerge : public AbsenceProcessing {
protected:
    // Kra gives Mei's Monday lesson in period 1 for a month.
    TVertretungseintrag permanentSubstitution() const
    {
        TVertretungseintrag p;
        p.Slot = 1;
        p.Lehrer = 1;
        p.Klasse = 1;
        p.Einheit = 1;
        p.Vertreter = 3;
        p.Stundenmaske = 0;
        // Valid from a week before kMonday up to kMonday + 30, so kMonday + 31 is the first day
        // outside the range.
        p.VonDatum = kMonday - 7;
        p.BisDatum = kMonday + 30;
        return p;
    }
    std::unique_ptr<TTagesplan> permanentWith(const TVertretungseintrag& p)
    {
        auto plan = newPermanentPlan();
        AddSubstitutionEntry(ctx, *plan, p);
        return plan;
    }
    std::string apply(const TTagesplan& permanent, TTagesplan& day)
    {
        std::string message;
        ApplyPermanentPlanToDay(ctx, permanent, day, message, false);
        return message;
    }
};

} // namespace

TEST_F(PermanentMerge, PermanentSubstitutionIsTakenOverOnce)
{
    auto permanent = permanentWith(permanentSubstitution());
    auto d = newDay();
    apply(*permanent, *d);
    ASSERT_EQ(d->EintragZahl, 1u);
    const TVertretungseintrag& e = d->entry(1);
    EXPECT_EQ(e.Vertreter, 3);
    EXPECT_TRUE(e.has(EntryFlag::FromPermanentPlan));
    EXPECT_TRUE(e.has(EntryFlag::SubstituteFromPermanent));
    EXPECT_TRUE(e.has(EntryFlag::ExtraWork));
    EXPECT_TRUE(IsEntryInPermanentPlan(*permanent, e, kMonday));
    EXPECT_FALSE(IsEntryInPermanentPlan(*permanent, e, kMonday + 31));
    apply(*permanent, *d);
    EXPECT_EQ(d->EintragZahl, 1u);

    // Another weekday and a slot without the teacher's lesson get nothing.
    auto tuesday = newDay(kMonday + 1);
    apply(*permanent, *tuesday);
    EXPECT_EQ(tuesday->EintragZahl, 0u);
    TVertretungseintrag elsewhere = permanentSubstitution();
    elsewhere.Slot = 4;
    auto other = permanentWith(elsewhere);
    auto d2 = newDay();
    apply(*other, *d2);
    EXPECT_EQ(d2->EintragZahl, 0u);
}

TEST_F(PermanentMerge, TakenOverEntryLeavesWhenItsClassIsAway)
{
    auto permanent = permanentWith(permanentSubstitution());
    auto d = newDay();
    apply(*permanent, *d);
    ASSERT_EQ(d->EintragZahl, 1u);
    absence(*d, [](TVertretungseintrag& e) {
        e.Klasse = 1;
        e.Stundenmaske = periodBits({1});
    });
    // Merging again also checks the entries already taken over, and this one is withdrawn because
    // 5a is not there to be taught.
    apply(*permanent, *d);
    EXPECT_EQ(generated(*d).size(), 0u);
}

TEST_F(PermanentMerge, DaySubstituteSetByHandStays)
{
    auto permanent = permanentWith(permanentSubstitution());
    auto d = newDay();
    TVertretungseintrag own;
    ResetDayEntry(ctx, own);
    own.Slot = 1;
    own.Lehrer = 1;
    own.Klasse = 1;
    own.Einheit = 1;
    own.Vertreter = 2;
    AddSubstitutionEntry(ctx, *d, own);
    apply(*permanent, *d);
    ASSERT_EQ(d->EintragZahl, 1u);
    // Two marks are kept apart: FromPermanentPlan says the entry has a match in the permanent
    // plan, SubstituteFromPermanent that its substitute comes from there. The hand-made entry gets
    // the first although Sch stays as substitute.
    EXPECT_EQ(d->entry(1).Vertreter, 2);
    EXPECT_TRUE(d->entry(1).has(EntryFlag::FromPermanentPlan));
    // Without a substitute of its own the entry takes the free permanent one.
    d->entry(1).Vertreter = 0;
    apply(*permanent, *d);
    EXPECT_EQ(d->entry(1).Vertreter, 3);
    EXPECT_TRUE(d->entry(1).has(EntryFlag::SubstituteFromPermanent));
}

TEST_F(PermanentMerge, PermanentInsteadLessonKeepsItsCounterpart)
{
    // Sch teaches 5a on Tuesday period 3; the permanent plan has Mei give her Monday period 1
    // there instead.
    const std::uint16_t u = AppendLessonUnit(plan());
    plan().Einheiten[u]->Lehrer = 2;
    plan().Einheiten[u]->Klasse = 1;
    plan().Einheiten[u]->Fach = 2;
    PlaceUnit(plan(), u, 9);
    TVertretungseintrag p;
    p.Slot = 9;
    p.Lehrer = 2;
    p.Klasse = 1;
    p.Vertreter = 1;
    p.Flags = kindBits(EntryKind::Statt);
    p.Kommentar = "statt ";
    // The high byte is a signed day offset and the low byte a slot: 0xFF01 is one day back, slot
    // 1. Seen from Tuesday that is Monday period 1.
    p.VerlegtVon = 0xFF01;
    p.VonDatum = kMonday - 7;
    p.BisDatum = kMonday + 30;
    auto permanent = permanentWith(p);
    const std::int32_t tuesday = kMonday + 1;
    // Opens Monday through ctx on each call, because the merge into Tuesday writes the counterpart
    // into Monday's own plan. Returns where the entries at slot 1 were moved to.
    auto mondayEntries = [&] {
        DayHandle mon = GetDayPlan(ctx, kMonday);
        std::vector<std::uint16_t> list;
        for (std::size_t i = 1; i <= mon->EintragZahl; ++i)
            if (mon->entry(i).Slot == 1 && !mon->entry(i).isAbsence())
                list.push_back(mon->entry(i).VerlegtNach);
        return list;
    };
    {
        DayHandle tue = GetDayPlan(ctx, tuesday);
        ASSERT_TRUE(tue);
        TVertretungseintrag own;
        ResetDayEntry(ctx, own);
        own.Slot = 9;
        own.Lehrer = 2;
        own.Klasse = 1;
        AddSubstitutionEntry(ctx, *tue, own);
        apply(*permanent, *tue);
        ASSERT_EQ(tue->EintragZahl, 1u);
        EXPECT_EQ(tue->entry(1).Vertreter, 1);
        EXPECT_EQ(tue->entry(1).VerlegtVon, 0xFF01);
    }
    // The counterpart points the other way: 0x0109 is one day on, slot 9, which is Tuesday period
    // 3.
    EXPECT_EQ(mondayEntries(), std::vector<std::uint16_t>{0x0109});

    // The permanent plan drops the instead lesson: it leaves Tuesday, and Monday's counterpart goes.
    auto empty = newPermanentPlan();
    {
        DayHandle tue = GetDayPlan(ctx, tuesday);
        apply(*empty, *tue);
        EXPECT_EQ(tue->EintragZahl, 0u);
    }
    EXPECT_TRUE(mondayEntries().empty());
}

TEST_F(AbsenceProcessing, AbsentTeachersSplitLessonIsSplitAgainFirst)
{
    // Kra's coupling in period 3 was split while only 5a was there; now Kra is away.
    struct Case {
        const char* name;
        bool fiveCAway;
        std::vector<std::uint16_t> classes;
    };
    const Case cases[] = {{"all classes back", false, {1, 2, 3}}, {"5c still away", true, {1, 2}}};
    for (const Case& c : cases) {
        auto d = newDay();
        if (c.fiveCAway)
            absence(*d, [](TVertretungseintrag& e) {
                e.Klasse = 3;
                e.Stundenmaske = periodBits({3});
            });
        TVertretungseintrag split;
        ResetDayEntry(ctx, split);
        split.Slot = 3;
        split.Lehrer = 3;
        split.Klasse = 1;
        split.Einheit = 3;
        // At first just 5a has an entry, marked as split. After the refresh Kra's coupling has an
        // entry for each class that is there, with both the split and the absence mark; 5c gets
        // none while it is away.
        split.Flags = EntryFlag::SplitLesson;
        AddSubstitutionEntry(ctx, *d, split);
        teacherAway(*d, 3, periodBits({3}));
        refresh(*d);
        std::vector<std::uint16_t> classes;
        for (std::size_t i = 1; i <= d->EintragZahl; ++i) {
            const TVertretungseintrag& e = d->entry(i);
            if (e.isAbsence() || e.Slot != 3 || e.Lehrer != 3)
                continue;
            EXPECT_TRUE(e.has(EntryFlag::TeacherAbsent)) << c.name << " class " << e.Klasse;
            EXPECT_TRUE(e.has(EntryFlag::SplitLesson)) << c.name << " class " << e.Klasse;
            classes.push_back(e.Klasse);
        }
        std::sort(classes.begin(), classes.end());
        EXPECT_EQ(classes, c.classes) << c.name;
    }
}

TEST_F(AbsenceProcessing, RelocationChainsInMessages)
{
    DayHandle d = GetDayPlan(ctx, kMonday);
    ASSERT_TRUE(d);
    // Mei's lesson in period 1 moved to period 4, where she gives it instead.
    TVertretungseintrag moved;
    ResetDayEntry(ctx, moved);
    moved.Flags = kindBits(EntryKind::VerlegtAuf);
    moved.Slot = 1;
    moved.Lehrer = 1;
    moved.Klasse = 1;
    moved.Einheit = 1;
    // Day offset 0, slot 4. The entry at slot 4 points back with 0x0001, and this pair of links
    // makes the chain.
    moved.VerlegtNach = 0x0004;
    AddSubstitutionEntry(ctx, *d, moved);
    const std::size_t from = d->EintragZahl;
    TVertretungseintrag instead;
    ResetDayEntry(ctx, instead);
    instead.Flags = kindBits(EntryKind::Statt);
    instead.Slot = 4;
    instead.Lehrer = 2;
    instead.Vertreter = 1;
    instead.Klasse = 1;
    instead.VerlegtVon = 0x0001;
    AddSubstitutionEntry(ctx, *d, instead);
    const std::size_t to = d->EintragZahl;

    // The text names the teacher of each entry, not the substitute, so slot 4 shows Sch although
    // Mei gives the lesson.
    const std::string chain = "Klasse 5a :(Mei,Mo 1) -> (Sch,Mo 4)";
    EXPECT_EQ(FormatSubstitutionChainText(ctx, *d, from), chain);
    // Seen from the other end the links are the same.
    const std::string back = FormatSubstitutionChainText(ctx, *d, to);
    // Compared from the colon on, so the heading before it may depend on the end one starts from.
    EXPECT_EQ(back.substr(back.find(':')), chain.substr(chain.find(':')));
    // index goes in as the start and comes out as the entry found. A failed search leaves it as it
    // was, so the predecessor search below starts from the entry at slot 4.
    std::size_t index = from;
    EXPECT_TRUE(FindChainSuccessor(ctx, d, index));
    EXPECT_EQ(index, to);
    EXPECT_FALSE(FindChainSuccessor(ctx, d, index));
    EXPECT_TRUE(FindChainPredecessor(ctx, d, index));
    EXPECT_EQ(index, from);
    auto plain = newDay();
    EXPECT_EQ(FormatSubstitutionChainText(ctx, *plain, 1), "");
}

TEST_F(AbsenceProcessing, SplittingACoupledLessonByItsClasses)
{
    tdaten2& p = plan();
    // Units 3, 4 and 5 are the coupling's units for 5a, 5b and 5c. With 5c away the entry covers
    // 10 + 12 = 22 pupils instead of 36.
    p.Einheiten[3]->Schuelerzahl = 10;
    p.Einheiten[4]->Schuelerzahl = 12;
    p.Einheiten[5]->Schuelerzahl = 14;
    auto d = newDay();
    absence(*d, [](TVertretungseintrag& e) { // 5c is away in period 3
        e.Klasse = 3;
        e.Stundenmaske = periodBits({3});
    });
    TVertretungseintrag e;
    ResetDayEntry(ctx, e);
    e.Slot = 3;
    e.Lehrer = 3;
    e.Klasse = 1;
    e.Einheit = 3;
    e.Vertreter = 1;
    e.Flags = EntryFlag::ExtraWork;
    AddSubstitutionEntry(ctx, *d, e);
    const std::size_t lesson = d->EintragZahl;
    EXPECT_EQ(CountEntryPupils(ctx, *d, lesson), 22); // 5c is away
    // In slot 3 the pupils are with Mei, who substitutes, so Kra, the lesson's own teacher, has 0.
    EXPECT_EQ(CountTeacherPupilsInSlot(ctx, *d, 0, 1, 3), 22);
    EXPECT_EQ(CountTeacherPupilsInSlot(ctx, *d, 0, 3, 3), 0);
    d->entry(lesson).Flags |= EntryFlag::Marked;
    // One marked entry yields the classes of its coupling that are present, in a list counted from
    // 1.
    TKlassenliste marked;
    CollectMarkedEntryClasses(ctx, *d, marked);
    ASSERT_EQ(marked.Anzahl, 2);
    EXPECT_EQ(marked.Klassen[1], 1);
    EXPECT_EQ(marked.Klassen[2], 2);
    d->entry(lesson).Flags &= ~EntryFlag::Marked;

    // The given entry keeps 5a, and 5b gets a new entry with its own unit 4. The new one does not
    // take over ExtraWork, since it is the same period, held together with 5a.
    SplitEntryByCoupling(ctx, *d, lesson, false);
    ASSERT_EQ(d->EintragZahl, lesson + 1) << "no entry for the absent 5c";
    EXPECT_TRUE(d->entry(lesson).has(EntryFlag::SplitLesson));
    EXPECT_EQ(d->entry(lesson).kind(), EntryKind::None);
    const TVertretungseintrag& other = d->entry(lesson + 1);
    EXPECT_EQ(other.Klasse, 2);
    EXPECT_EQ(other.Einheit, 4);
    EXPECT_EQ(other.kind(), EntryKind::ZusammenMit);
    EXPECT_EQ(other.Kommentar.str(), "zusammen mit 5a");
    EXPECT_FALSE(other.has(EntryFlag::ExtraWork));
    // After the split the entry counts its own class alone: 10 rather than 22.
    EXPECT_EQ(CountEntryPupils(ctx, *d, lesson), 10);
    SplitEntryByCoupling(ctx, *d, lesson, false);
    EXPECT_EQ(d->EintragZahl, lesson + 1) << "a second split finds its entries";

    MergeSplitEntries(ctx, *d, lesson, false);
    EXPECT_EQ(d->EintragZahl, lesson);
    EXPECT_FALSE(d->entry(lesson).has(EntryFlag::SplitLesson));
}

TEST_F(AbsenceProcessing, SupervisedLessonGoesToItsSupervisor)
{
    tdaten2& p = plan();
    // Kra supervises Sch's lesson in 5b on Monday 2 with a supervising unit of his own.
    const std::uint16_t w = AppendLessonUnit(p);
    p.Einheiten[w]->Lehrer = 3;
    p.Einheiten[w]->Klasse = 2;
    // The two units are tied together by the flags set here and by Betreut[1] = 2, the number of
    // Sch's unit. The supervising unit is also placed in Kra's timetable at slot 2.
    p.Einheiten[w]->Flags = 0x100;
    p.Einheiten[w]->Betreut[1] = 2;
    p.Einheiten[2]->Flags = 0x200;
    p.Lehrer[3]->Plan[2] = static_cast<std::int16_t>(w);
    auto d = newDay();
    teacherAway(*d, 2, periodBits({2}));
    refresh(*d);
    const std::size_t lesson = find(*d, 2);
    ASSERT_NE(lesson, 0u);
    EXPECT_EQ(d->entry(lesson).Vertreter, 3);
    EXPECT_EQ(d->entry(lesson).Fach, 2);
    // Kra away too: nobody is entered.
    auto both = newDay();
    teacherAway(*both, 2, periodBits({2}));
    teacherAway(*both, 3, periodBits({2}));
    refresh(*both);
    EXPECT_EQ(both->entry(find(*both, 2)).Vertreter, 0);
}

TEST_F(AbsenceProcessing, RelocationCounterpartsAndTheirDissolving)
{
    DayHandle d = GetDayPlan(ctx, kMonday);
    ASSERT_TRUE(d);
    TVertretungseintrag moved;
    ResetDayEntry(ctx, moved);
    moved.Flags = kindBits(EntryKind::VerlegtAuf);
    moved.Kommentar = "verlegt auf ";
    moved.Slot = 1;
    moved.Lehrer = 1;
    moved.Klasse = 1;
    moved.VerlegtNach = 0x0004;
    AddSubstitutionEntry(ctx, *d, moved);
    const std::size_t from = d->EintragZahl;
    // A target in VerlegtNach is not enough: an entry has to exist at the other end, which is the
    // case once the next one is added.
    EXPECT_FALSE(HasRelocationCounterpart(ctx, *d, from));
    TVertretungseintrag instead;
    ResetDayEntry(ctx, instead);
    instead.Flags = kindBits(EntryKind::Statt);
    instead.Kommentar = "statt ";
    instead.Slot = 4;
    instead.Vertreter = 1;
    instead.Klasse = 1;
    instead.VerlegtVon = 0x0001;
    AddSubstitutionEntry(ctx, *d, instead);
    const std::size_t to = d->EintragZahl;
    EXPECT_TRUE(HasRelocationCounterpart(ctx, *d, from));

    // Started from one end, this clears the links at both, along with the kind here and the text
    // there; the entries themselves remain.
    DissolveRelocation(ctx, *d, from, false);
    EXPECT_EQ(d->entry(from).VerlegtNach, 0);
    EXPECT_EQ(d->entry(from).kind(), EntryKind::None);
    EXPECT_EQ(d->entry(to).VerlegtVon, 0);
    EXPECT_EQ(d->entry(to).Kommentar.str(), "");
    EXPECT_EQ(d->entry(to).Vertreter, 1) << "both keep their substitutes";
}
