/*
 * Checks the functions that add, delete, sort, search and classify the entries of a day plan or
 * permanent plan. The tests fill a plan through two helpers or by adding entries directly, call
 * the function under test and compare the record's fields. Entries are numbered from 1 with the
 * absences in front, so an absence added later shifts the index of a lesson. Message boxes are
 * announced to a ScriptedDialogs object before the call that raises them.
 */
#include "subst_fixture.h"

#include "plandata/plan_lifecycle.h"
#include "substdata/day_records.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_tests;
using platform::Button;
using testing_support::ScriptedDialogs;

namespace {

class DayRecords : public SubstTest {
protected:
    // Appends a lesson entry of the teacher at the slot and returns its index.
    std::size_t addLesson(TTagesplan& d, std::uint16_t teacher, std::uint16_t slot, std::uint16_t klasse = 0)
    {
        TVertretungseintrag e;
        e.Lehrer = teacher;
        e.Slot = slot;
        e.Klasse = klasse;
        // A refused add is reported here but does not end the test; the count returned below would
        // then name an older entry.
        EXPECT_TRUE(AddSubstitutionEntry(ctx, d, e));
        return d.EintragZahl;
    }
    // Absences are kept in front of the lessons, so the returned count is the new entry's index
    // only while the plan holds no lesson. The tests therefore add their absences first.
    std::size_t addAbsence(TTagesplan& d, std::uint16_t teacher)
    {
        TVertretungseintrag e;
        e.Lehrer = teacher;
        EXPECT_TRUE(AddAbsenceEntry(ctx, d, e, false));
        return d.EintragZahl;
    }
};

} // namespace

TEST_F(DayRecords, HoldTheirCapacityAndRefuseOneMoreWithTheMessage)
{
    struct Case {
        bool permanent;
        std::size_t capacity;
    };
    // A day takes 800 entries and a permanent plan 2400, so entries 801 and 2401 are the ones
    // refused.
    for (const Case c : {Case{false, 800}, Case{true, 2400}}) {
        SCOPED_TRACE(c.capacity);
        auto d = c.permanent ? newPermanentPlan() : newDay();
        for (std::size_t i = 0; i < c.capacity; ++i)
            ASSERT_TRUE(AppendDayEntry(ctx, *d));
        ScriptedDialogs dialogs;
        // \xFC is the single byte for u umlaut in the Windows code page; a UTF-8 literal would be
        // two bytes and not equal the program's text.
        dialogs.answer(Button::Ok, "Maximalzahl f\xFCr Vertretungen erreicht!");
        EXPECT_FALSE(AppendDayEntry(ctx, *d));
        EXPECT_EQ(d->EintragZahl, c.capacity);
        dialogs.answer(Button::Ok, "Maximalzahl");
        std::size_t position = 1;
        EXPECT_FALSE(InsertAbsenceEntry(ctx, *d, position)) << "every insertion refuses the same way";
    }
}

TEST_F(DayRecords, AbsenceEntriesJoinTheAbsenceBlock)
{
    auto d = newDay();
    addAbsence(*d, 1);
    addAbsence(*d, 2);
    addLesson(*d, 1, 1);
    addLesson(*d, 2, 2);
    addLesson(*d, 3, 3);

    // The position goes in as a wish and comes back as the place used. With absences at 1 and 2
    // and lessons at 3 to 5, the wish 4 is pulled back to 3.
    std::size_t position = 4; // among the substitution entries
    ASSERT_TRUE(InsertAbsenceEntry(ctx, *d, position));
    EXPECT_EQ(position, 3u) << "directly behind the last absence";
    EXPECT_EQ(d->entry(3).Flags, EntryFlag::Absence);
    EXPECT_EQ(d->entry(3).Stundenmaske, 0xFFFFFFFFu);
    EXPECT_EQ(d->entry(4).Lehrer, 1) << "the lessons moved up";

    // A position below the first entry is raised to 1, so the absence of teacher 1 moves from 1 to
    // 2. Five entries plus two insertions give the seven checked below.
    position = 0;
    ASSERT_TRUE(InsertAbsenceEntry(ctx, *d, position));
    EXPECT_EQ(position, 1u);
    EXPECT_EQ(d->entry(2).Lehrer, 1);
    EXPECT_EQ(d->EintragZahl, 7);
    // The last element of the storage was never filled, which makes it the pattern for a reset
    // entry.
    EXPECT_EQ(d->entry(8), d->entry(d->Eintraege.size() - 1)) << "the entry past the last stays reset";
}

TEST_F(DayRecords, SubstitutionEntriesLoseTheAbsenceFlag)
{
    auto d = newDay();
    TVertretungseintrag absence;
    // Only the Absence bit is taken off on the way in; TeacherAbsent may stay, because a lesson
    // entry can carry it.
    absence.Flags = EntryFlag::Absence | EntryFlag::TeacherAbsent;
    absence.Lehrer = 1;
    ASSERT_TRUE(AddSubstitutionEntry(ctx, *d, absence));
    EXPECT_EQ(d->entry(1).Flags, EntryFlag::TeacherAbsent);
}

TEST_F(DayRecords, DeletingShiftsTheLaterEntriesAndOnlyRemoveMarksTheDay)
{
    auto d = newDay();
    addLesson(*d, 1, 1);
    addLesson(*d, 2, 2);
    addLesson(*d, 3, 3);
    DeleteDayEntry(ctx, *d, 1);
    EXPECT_EQ(d->EintragZahl, 2);
    EXPECT_EQ(d->entry(1).Lehrer, 2);
    EXPECT_EQ(d->entry(2).Lehrer, 3);
    EXPECT_EQ(d->entry(3).Lehrer, 0) << "the dropped place is reset";
    // A reset entry is not all zeros: its start date is the working date of the context.
    EXPECT_EQ(d->entry(3).VonDatum, ctx.Arbeitsdatum);
    // Neither the three adds nor DeleteDayEntry touch the change mark; a caller that needs the day
    // marked uses RemoveDayEntry.
    EXPECT_EQ(d->Geaendert, 0);
    RemoveDayEntry(ctx, *d, 2);
    EXPECT_EQ(d->EintragZahl, 1);
    EXPECT_EQ(d->Geaendert, 1);
}

TEST_F(DayRecords, AbsenceReasonLetters)
{
    struct Case {
        char letter;
        int index;
    };
    // Blank and '0' both mean reason 0, an unknown letter gives -1, and case matters: 'k' is
    // found, 'K' is not.
    for (const Case c : {Case{' ', 0}, Case{'0', 0}, Case{'k', 1}, Case{'h', 4}, Case{'x', -1}, Case{'K', -1}})
        EXPECT_EQ(FindAbsenceReasonByLetter(ctx, c.letter), c.index) << c.letter;
}

TEST_F(DayRecords, CodeSettersTakeLettersAndMarkChanges)
{
    auto d = newDay();
    const std::size_t i = addLesson(*d, 1, 1);
    // The last argument asks for the Nachtrag mark, which is set only if the value really changes.
    SetEntrySubstitutionType(*d, i, 'm', true);
    EXPECT_EQ(d->entry(i).Art, 3);
    EXPECT_TRUE(d->entry(i).has(EntryFlag::Nachtrag));
    // Cleared so that the check after the third call cannot see the mark left by the first.
    d->entry(i).Flags = 0;
    SetEntrySubstitutionType(*d, i, 'q', false);
    EXPECT_EQ(d->entry(i).Art, 0) << "a letter no type has gives type 0";
    // The type is already 0 from the unknown letter, so setting '0' changes nothing even though
    // the mark is asked for.
    SetEntrySubstitutionType(*d, i, '0', true);
    EXPECT_FALSE(d->entry(i).has(EntryFlag::Nachtrag)) << "no change, no mark";
    SetEntrySubstituteCategory(*d, i, 's', false);
    EXPECT_EQ(d->entry(i).Kategorie, 3);
}

TEST_F(DayRecords, ANewAbsenceReasonReachesTheLessonsThatStillCarryTheOldOne)
{
    auto d = newDay();
    const std::size_t a = addAbsence(*d, 1);
    // Bit n of the mask stands for period n, so 1u << 1 is period 1 and bit 0 is not a period.
    d->entry(a).Stundenmaske = 1u << 1; // period 1 only
    d->entry(a).Fehlgrund = 1;
    const std::size_t inside = addLesson(*d, 1, 1);
    const std::size_t otherReason = addLesson(*d, 1, 1, 2);
    const std::size_t outside = addLesson(*d, 1, 8);
    d->entry(inside).Fehlgrund = 1;
    d->entry(otherReason).Fehlgrund = 3;
    d->entry(outside).Fehlgrund = 1;

    // The change from reason 1 to 2 is passed on to a lesson that has the same teacher, lies in
    // the mask and still has reason 1. Only `inside` meets all three; a reason set separately,
    // like 3, is kept.
    SetEntryAbsenceReason(ctx, *d, a, 'b', false, true);
    EXPECT_EQ(d->entry(a).Fehlgrund, 2);
    EXPECT_EQ(d->entry(inside).Fehlgrund, 2);
    EXPECT_TRUE(d->entry(inside).has(EntryFlag::Nachtrag));
    EXPECT_EQ(d->entry(otherReason).Fehlgrund, 3);
    EXPECT_EQ(d->entry(outside).Fehlgrund, 1) << "Tuesday's period 2 lies outside the mask";
}

TEST_F(DayRecords, SortingByPeriodsPutsSupervisionsAroundTheirPeriod)
{
    auto d = newDay();
    addAbsence(*d, 2);
    addLesson(*d, 3, 3, 1); // period 3
    TVertretungseintrag before;
    before.Flags = EntryFlag::Supervision;
    // In a supervision entry Klasse holds the number of the duty, not a class.
    before.Klasse = 1; // duty 1: before period 3
    before.Slot = 3;
    before.Lehrer = 2;
    ASSERT_TRUE(AddSubstitutionEntry(ctx, *d, before));
    addLesson(*d, 1, 1, 1); // period 1
    TVertretungseintrag after = before;
    after.Klasse = 2; // duty 2: after period 2
    after.Slot = 2;
    ASSERT_TRUE(AddSubstitutionEntry(ctx, *d, after));
    addLesson(*d, 2, 2, 2); // period 2

    // The entries behind the absence arrive with slots 3, 3 (duty), 1, 2 (duty), 2. Sorting has to
    // order them by slot and also put duty 2 behind its lesson and duty 1 in front of it.
    SortDayEntries(*d, 1);
    EXPECT_TRUE(d->entry(1).isAbsence()) << "the absence block stays in place";
    const std::vector<std::pair<std::uint16_t, bool>> expected = {
        {1, false}, {2, false}, {2, true}, {3, true}, {3, false}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d->entry(i + 2).Slot, expected[i].first);
        EXPECT_EQ(d->entry(i + 2).has(EntryFlag::Supervision), expected[i].second);
    }
}

TEST_F(DayRecords, SortingKeepsTheLastOfEqualEntriesFirst)
{
    auto d = newDay();
    addLesson(*d, 1, 1);
    addLesson(*d, 1, 1);
    d->entry(1).Kommentar = "first";
    d->entry(2).Kommentar = "second";
    // Both entries agree in teacher and slot, so only their comments tell them apart. A stable
    // sort would leave "first" in front and fail here.
    SortDayEntries(*d, 3);
    EXPECT_EQ(d->entry(1).Kommentar, "second");
}

TEST_F(DayRecords, DuplicatesOfASubstitution)
{
    auto d = newDay();
    addLesson(*d, 1, 1, 1);
    const std::size_t probe = addLesson(*d, 1, 1, 1);
    // The twin is entry 1; the index of the probe is passed so that it is not taken for its own
    // duplicate.
    EXPECT_TRUE(IsDuplicateSubstitution(ctx, *d, probe, 1, false, 0, 0, 1, 1));
    EXPECT_FALSE(IsDuplicateSubstitution(ctx, *d, probe, 2, false, 0, 0, 1, 1)) << "another slot";
    EXPECT_FALSE(IsDuplicateSubstitution(ctx, *d, probe, 1, false, kindBits(EntryKind::Schulaufgabe), 0, 0, 1))
        << "class tests may share the teacher";
    EXPECT_FALSE(IsDuplicateSubstitution(ctx, *d, probe, 1, false, EntryFlag::SeveralSubstitutes, 0, 1, 1));

    ScriptedDialogs dialogs;
    dialogs.answer(Button::Ok, "Vertretung tritt mehrfach auf!\r\nEintrag wird nicht \xFC" "bernommen.");
    // With the message switched on the answer is still true; the dialog only informs the user.
    EXPECT_TRUE(IsDuplicateSubstitution(ctx, *d, probe, 1, true, 0, 0, 1, 1));
}

TEST_F(DayRecords, DuplicatesInAPermanentPlanNeedTheSameDateRange)
{
    auto p = newPermanentPlan();
    for (int i = 0; i < 2; ++i) {
        TVertretungseintrag e;
        e.Lehrer = 1;
        e.Slot = 1;
        e.VonDatum = kMonday;
        // The ranges are Monday to Monday and Monday to Monday + 30: same start, different end.
        e.BisDatum = kMonday + 30 * i;
        ASSERT_TRUE(AddSubstitutionEntry(ctx, *p, e));
    }
    // Entry 2 supplies the date range to compare. Were it compared with itself, this first call
    // would already find a duplicate.
    EXPECT_FALSE(IsDuplicateSubstitution(ctx, *p, 2, 1, false, 0, 0, 0, 1));
    p->entry(2).BisDatum = kMonday;
    EXPECT_TRUE(IsDuplicateSubstitution(ctx, *p, 2, 1, false, 0, 0, 0, 1));
}

TEST_F(DayRecords, FindMatchingEntryComparesTheFlagsThatIdentifyAnEntry)
{
    auto d = newDay();
    addLesson(*d, 1, 1, 1);
    addLesson(*d, 1, 1, 2);
    d->entry(2).Flags = EntryFlag::SplitLesson;
    TVertretungseintrag probe = d->entry(2);
    EXPECT_EQ(FindMatchingEntry(*d, probe), 2u) << "a split lesson needs its class";
    probe.Flags = 0;
    // Without the split flag the class is not compared: the probe has class 2 and still matches
    // entry 1 of class 1. The result 0 further down means no match.
    EXPECT_EQ(FindMatchingEntry(*d, probe), 1u);
    probe.Flags = EntryFlag::Supervision;
    EXPECT_EQ(FindMatchingEntry(*d, probe), 0u);
}

TEST_F(DayRecords, ExpiredPermanentEntriesGoOnlyWithAutoDelete)
{
    auto p = newPermanentPlan();
    // An entry goes once its end lies more than 14 days back: 15 and 40 are deleted, exactly 14
    // stays.
    for (std::int32_t end : {today - 15, today - 14, today - 40}) {
        TVertretungseintrag e;
        e.Lehrer = 1;
        e.Slot = 1;
        e.BisDatum = end;
        ASSERT_TRUE(AddSubstitutionEntry(ctx, *p, e));
    }
    PurgeExpiredPermanentEntries(ctx, *p);
    EXPECT_EQ(p->EintragZahl, 3);
    ctx.Optionen.Autoloesch = true;
    PurgeExpiredPermanentEntries(ctx, *p);
    ASSERT_EQ(p->EintragZahl, 1);
    EXPECT_EQ(p->entry(1).BisDatum, today - 14);
}

TEST_F(DayRecords, MarksAreClearedBeforeSaving)
{
    auto d = newDay();
    addLesson(*d, 1, 1);
    SetEntryMarked(*d, 1, true);
    SetEntryVisited(*d, 1, true);
    EXPECT_TRUE(IsEntryMarked(*d, 1));
    ClearEntryMarks(*d);
    EXPECT_FALSE(IsEntryMarked(*d, 1));
    EXPECT_TRUE(IsEntryVisited(*d, 1));
}

TEST_F(DayRecords, PermanentPlanBoundDependsOnTheProgram)
{
    auto d = newDay();
    d->Datum = 35;
    EXPECT_FALSE(IsPermanentPlan(ctx, *d));
    SubstContext planner(1);
    // The same date value 35 counts as a permanent plan or as a day depending on the context's
    // program, so the date alone does not decide it.
    EXPECT_TRUE(IsPermanentPlan(planner, *d));
}

TEST_F(DayRecords, TheSubstituteCategoryFollowsWhatTheSubstituteTeaches)
{
    // A second unit: Sch teaches D in 5a too; Kra teaches E in the three classes (coupling).
    tdaten2& p = plan();
    const std::uint16_t u = AppendLessonUnit(p);
    p.Einheiten[u]->Lehrer = 2;
    p.Einheiten[u]->Klasse = 1;
    p.Einheiten[u]->Fach = 2;
    auto d = newDay();
    const std::size_t i = addLesson(*d, 1, 1, 1); // Mei, 5a, M, unit 1
    d->entry(i).Einheit = 1;
    struct Case {
        std::uint16_t substitute;
        char category;
    };
    // Sch teaches 5a exactly as the lesson has it; Kra teaches 5a only within a coupling.
    for (const Case c : {Case{0, '0'}, Case{1, '0'}, Case{2, 'k'}, Case{3, 's'}}) {
        d->entry(i).Vertreter = c.substitute;
        DeriveSubstituteCategory(ctx, *d, i, false);
        EXPECT_EQ(d->entry(i).Kategorie, CodeIndexOfLetter(Vertretungskategorien.data(), 4, c.category))
            << "substitute " << c.substitute;
    }
    // The unit leaves 5a and takes the lesson's subject to 5b, so the match by class is gone and
    // only the one by subject remains.
    p.Einheiten[u]->Klasse = 2;
    p.Einheiten[u]->Fach = 1; // Sch now teaches M, in 5b
    d->entry(i).Vertreter = 2;
    DeriveSubstituteCategory(ctx, *d, i, false);
    EXPECT_EQ(d->entry(i).Kategorie, 2) << "the subject in another class: f";
}

TEST_F(DayRecords, WholeDayAbsencesAreFoundByTheirPersons)
{
    auto d = newDay();
    const std::size_t a = addAbsence(*d, 1);
    d->entry(a).Stundenmaske = 0x7FE; // periods 1..10
    const std::size_t b = addAbsence(*d, 2);
    d->entry(b).Stundenmaske = 0x6; // periods 1 and 2
    TVertretungseintrag filter;
    filter.Lehrer = 1;
    EXPECT_EQ(FindAbsenceEntry(*d, filter), a);
    filter.Lehrer = 2;
    EXPECT_EQ(FindAbsenceEntry(*d, filter), 0u) << "not the whole day";
    // Teacher 0 in the filter leaves the person open, so the first whole-day absence is found.
    filter.Lehrer = 0;
    EXPECT_EQ(FindAbsenceEntry(*d, filter), a);
}
