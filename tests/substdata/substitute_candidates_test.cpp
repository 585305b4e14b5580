/*
 * Checks how substitute teachers are found, flagged, scored, sorted and described for one open
 * entry of a day plan. The fixture builds a small timetable and hands out a Tuesday on which one
 * teacher is absent; each collection test then lets the collecting functions fill a list whose
 * records start at index 1 and compares who is offered, with which flags and which score. The
 * entry to fill is passed either as an index or as a mark on the day. Further tests feed hand-made
 * records to the sorting and text functions alone, and the last group checks the counts and
 * statistics cells shown beside a candidate.
 */
#include "subst_fixture.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/grid_columns.h"
#include "substdata/substitute_candidates.h"
#include "substdata/day_files.h"
#include "substdata/extra_work.h"
#include "substdata/statistics.h"
#include "substdata/timetables.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>

using namespace korva;
using namespace subst_tests;
namespace F = CandidateFlag;

namespace {

// Tuesday: Mei (absent) teaches 5a in period 2 (slot 8). Sch teaches 5b in periods 1 and 4
// (a gap around period 2), Kra 5c in period 1 (next to it, and Kra teaches 5a elsewhere), Fre has
// no lesson at all that day.
class Candidates : public SubstTest {
public:
    // The numbers used throughout follow from here: teachers Mei 1, Sch 2, Kra 3, Fre 4; classes
    // 5a, 5b, 5c are 1 to 3. Monday takes slots 1 to 6, so Tuesday's period 1 is slot 7, period 2
    // is slot 8 and period 4 is slot 10.
    Candidates()
    {
        tdaten2& p = plan();
        AddTeacher(p, "Fre");
        // Creates a lesson unit without putting it on the timetable; only PlaceUnit gives it a
        // slot. Some tests rely on that difference to let a teacher teach a class while staying
        // free all day.
        auto unit = [&](std::uint16_t teacher, std::uint16_t klasse, std::uint16_t subject) {
            const std::uint16_t u = AppendLessonUnit(p);
            p.Einheiten[u]->Lehrer = teacher;
            p.Einheiten[u]->Klasse = klasse;
            p.Einheiten[u]->Fach = subject;
            return u;
        };
        const std::uint16_t sch = unit(2, 2, 2);
        PlaceUnit(p, sch, 7);
        PlaceUnit(p, sch, 10);
        PlaceUnit(p, unit(3, 3, 3), 7);
    }

    // Builds a fresh day with Mei's absence first and then her open lesson in slot 8, and leaves
    // that lesson's index in the member lesson. Timetable changes a case needs have to be made
    // before this call, since the day is built on the plan as it stands.
    std::unique_ptr<TTagesplan> tuesdayWithMeiAbsent()
    {
        auto d = newDay(today);
        TVertretungseintrag a;
        ResetDayEntry(ctx, a);
        a.Flags = EntryFlag::Absence;
        a.Lehrer = 1;
        AddAbsenceEntry(ctx, *d, a, false);
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Slot = 8;
        e.Lehrer = 1;
        e.Klasse = 1;
        e.Fach = 1;
        e.Einheit = 1;
        AddSubstitutionEntry(ctx, *d, e);
        lesson = d->EintragZahl;
        return d;
    }
    // Copies the records 1 to count into a map, so expectations need not know the row. Indexing
    // the map with a teacher who was not offered inserts an empty record with score 0, so whether
    // he is there has to be asked with count() before he is indexed.
    std::map<std::uint16_t, TVertretungskandidat> byTeacher(const CandidateList& list, std::size_t count)
    {
        std::map<std::uint16_t, TVertretungskandidat> m;
        for (std::size_t i = 1; i <= count; ++i)
            m[list[i].Lehrer] = list[i];
        return m;
    }

    // Index of the open entry within the day built last. Each helper that builds such a day
    // overwrites it, so it belongs to the newest day only.
    std::size_t lesson = 0;
    // Replaces the random draw that orders equal scores. Answering 1 keeps the earlier of two
    // equal records in front, which makes the row numbers in the expectations repeatable.
    CandidateRandom first = [](std::size_t) { return std::size_t{1}; };
};

// Follows the default weights through one list. Sch has both Gap and Edge, but the gap alone is
// scored (4) and written. Kra gets 1 for teaching 5a elsewhere plus 2 for the neighbouring lesson,
// so 3. Fre is last with -20. The entry is marked only while the collection runs, hence the final
// check.
TEST_F(Candidates, AnAbsentTeachersLessonListsTheOthersRankedAndAnnotated)
{
    auto d = tuesdayWithMeiAbsent();
    CandidateList list;
    std::size_t count = 0;
    CollectEntryCandidates(ctx, *d, lesson, list, count, true, first);
    ASSERT_EQ(count, 3u) << "the absent teacher is no candidate";
    EXPECT_EQ(list[1].Lehrer, 2);
    EXPECT_EQ(list[2].Lehrer, 3);
    EXPECT_EQ(list[3].Lehrer, 4);
    auto c = byTeacher(list, count);
    EXPECT_EQ(c[2].Merkmale & (F::Gap | F::Edge), F::Gap | F::Edge);
    EXPECT_EQ(c[2].Punkte, 4) << "G_LOCH";
    EXPECT_EQ(FormatCandidateAnnotations(c[2].Merkmale, ""), " Loch");
    EXPECT_EQ(c[3].Punkte, 3) << "G_INKL + G_RAND";
    EXPECT_EQ(FormatCandidateAnnotations(c[3].Merkmale, ""), " (Klasse) Rand");
    EXPECT_EQ(c[4].Punkte, -20) << "G_FREIERTAG";
    EXPECT_EQ(FormatCandidateAnnotations(c[4].Merkmale, ""), " Freier Tag");
    EXPECT_FALSE(IsEntryMarked(*d, lesson)) << "the marks are put back";
}

TEST_F(Candidates, TheWeightsOfTheSettingsDecideTheScore)
{
    // The weights are looked up by name while rating, so they must be set before the collection.
    // With 10 for the gap Sch scores 10 instead of 4, and a weight of 0 takes away Fre's -20
    // without taking him off the list.
    ctx.Gewichte["G_LOCH"] = 10;
    ctx.Gewichte["G_FREIERTAG"] = 0;
    auto d = tuesdayWithMeiAbsent();
    CandidateList list;
    std::size_t count = 0;
    CollectEntryCandidates(ctx, *d, lesson, list, count, true, first);
    auto c = byTeacher(list, count);
    EXPECT_EQ(c[2].Punkte, 10);
    EXPECT_EQ(c[4].Punkte, 0);
}

// Calls the position check directly, without building a list. The last argument is an output that
// receives the teacher's number of lessons on the day, 2 for Sch. Kra's lesson in period 1 touches
// slot 8 and gives Edge, but is two periods away from slot 9 and gives nothing there.
TEST_F(Candidates, DayPositionFlagsFollowTheNeighbouringPeriods)
{
    auto d = tuesdayWithMeiAbsent();
    int busy = 0;
    // Sch: period 1 and 4 around period 2 -> gap and edge; with period 3 only two before.
    EXPECT_EQ(RateTeacherDayPosition(ctx, *d, lesson, 8, 2, today, today, busy), F::Gap | F::Edge);
    EXPECT_EQ(busy, 2);
    EXPECT_EQ(RateTeacherDayPosition(ctx, *d, lesson, 9, 3, today, today, busy), 0u) << "lesson two periods before";
    EXPECT_EQ(RateTeacherDayPosition(ctx, *d, lesson, 8, 3, today, today, busy), F::Edge);
    EXPECT_EQ(RateTeacherDayPosition(ctx, *d, lesson, 8, 4, today, today, busy), F::FreeDay);
}

TEST_F(Candidates, WishesSupervisionLaterLessonsChainsAndJoiningShowInTheRating)
{
    // The case with the lesson from Wednesday looks beyond the day built here. Both tests that
    // bring a lesson forward from another day fill this cache before they start.
    FillDayCache(ctx);
    auto newUnit = [&](std::uint16_t teacher, std::uint16_t klasse, std::uint16_t subject) {
        const std::uint16_t u = AppendLessonUnit(plan());
        plan().Einheiten[u]->Lehrer = teacher;
        plan().Einheiten[u]->Klasse = klasse;
        plan().Einheiten[u]->Fach = subject;
        return u;
    };
    // Shared by the cases and passed to every evaluation. It is emptied after each case, so only
    // the chain case sees a chain.
    TKettenliste chains;
    struct Case {
        const char* what;
        // Runs before the day is built and may change the plan, the lists, the weights or the
        // chains. Whatever it touches has to be undone at the end of the loop, or the next case
        // would inherit it.
        std::function<void()> setup;
        std::uint16_t teacher;
        std::uint32_t flags; // all of these set
        // The meaning depends on the flag: an instead lesson stores its origin here, with 1 in the
        // high byte and the slot in the low byte; a chain stores its number; the other cases
        // expect 0.
        std::uint16_t bezug;
        int score;
        const char* annotations;
    };
    const std::uint16_t wednesdayLast = plan().slotAt(3, 6);
    // The scores are written as sums to show their parts. The wish adds its own 7 to Fre's -20,
    // giving -13. The supervising teacher gets 100, 1 for the class and 2 for the subject on top
    // of -20, giving 83. Sch starts from 1 + 2 for the whole class and 4 for the gap, then gains 4
    // for the instead lesson (11) or 5 for the chain (12). Joining adds no points of its own, so
    // Kra keeps 1 + 2.
    const Case cases[] = {
        {"a wish for the class",
         [&] {
             ctx.Listen.Vertretungswuensche[1] = TVertretungswunsch{4, 1, 0, 0, 7};
             ctx.Listen.WunschZahl = 1;
         },
         4, F::Wish | F::FreeDay, 0, -20 + 7, " Wunsch Freier Tag"},
        {"the supervising teacher of the lesson",
         [&] {
             // This unit is never placed, so Fre still has no lesson on Tuesday and keeps the
             // free-day flag. Units 1 and v name each other as successor, which closes a ring of
             // two.
             const std::uint16_t v = newUnit(4, 1, 1);
             plan().Einheiten[v]->Flags = 0x100;
             plan().Einheiten[1]->Flags |= 0x200;
             plan().Einheiten[1]->Ringnachfolger = v;
             plan().Einheiten[v]->Ringnachfolger = 1;
         },
         4, F::Supervising | F::TeachesClass | F::TeachesSubject, 0, -20 + 100 + 1 + 2, " Betreuung (Klasse) Fach Freier Tag"},
        {"a late lesson of the next school day moves in",
         [&] { PlaceUnit(plan(), newUnit(2, 1, 2), wednesdayLast); }, 2,
         F::InsteadLaterDay | F::TeachesWholeClass | F::Gap, static_cast<std::uint16_t>(0x0100 | wednesdayLast),
         1 + 2 + 4 + 4, " statt Klasse Loch"},
        {"a chain starting with the teacher",
         [&] {
             // Because the unit has no slot there is nothing to bring forward, and the Klasse
             // annotation appears without statt. That separates this case from the one before it.
             newUnit(2, 1, 2); // a lesson with exactly the class, but none to move
             ctx.Gewichte["G_KETTE"] = 5;
             chains.Zahl = 1;
             // Chains count from 1, so two elements are needed to hold one chain and element 0
             // stays unused.
             chains.Ketten.assign(2, TKette{});
             chains.Ketten[1].Schritte = 1;
             chains.Ketten[1].Schritt[1].Lehrer = 2;
         },
         2, F::Chain | F::TeachesWholeClass, 1, 1 + 2 + 4 + 5, " Klasse Loch Kette"},
        {"joining a lesson of the same year level",
         [&] {
             ctx.Optionen.MitZusammen = true;
             // Two classes of 30 make 60 pupils. A limit of 61 lets them join, while the check
             // after the loop shows that a limit of 60 already refuses, so the sum has to stay
             // below the limit.
             ctx.Optionen.MaxSchZahl = 61; // 30 pupils in each class
             for (std::size_t k = 1; k <= 3; ++k)
                 plan().Klassen[k]->Jahrgangsstufe = 5;
             PlaceUnit(plan(), newUnit(3, 3, 3), 8);
         },
         3, F::Joined, 0, 1 + 2, " zusammen (Klasse) Rand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Remembered before the setup, so the cleanup can tell the units a case appended from
        // those that were there. The count is not lowered again and therefore grows from case to
        // case.
        const std::size_t units = plan().EinheitenZahl;
        // A full copy is kept because the supervision case changes the flags and the successor of
        // Mei's own unit, which the other cases need unchanged.
        const auto savedUnit = *plan().Einheiten[1];
        c.setup();
        auto d = tuesdayWithMeiAbsent();
        // Evaluation takes no entry index; it works on the marked entries of the day.
        // CollectEntryCandidates sets and removes the mark itself, but here the test calls the
        // step below it and has to mark the lesson.
        SetEntryMarked(*d, lesson, true);
        CandidateList list;
        std::size_t count = 0;
        EvaluateSubstituteCandidates(ctx, *d, list, count, true, first, &chains);
        auto found = byTeacher(list, count);
        ASSERT_TRUE(found.count(c.teacher));
        const TVertretungskandidat& k = found[c.teacher];
        EXPECT_EQ(k.Merkmale & c.flags, c.flags);
        EXPECT_EQ(k.Bezug, c.bezug);
        EXPECT_EQ(k.Punkte, c.score);
        EXPECT_EQ(FormatCandidateAnnotations(k.Merkmale, ""), c.annotations);

        // Back to the plain Tuesday for the next case.
        for (std::size_t u = units + 1; u <= plan().EinheitenZahl; ++u) {
            // Teacher and class plans store unit numbers, so every cell naming an appended unit
            // must be cleared before the unit is emptied. Otherwise a cell would still point at a
            // blank lesson and its owner would look busy. Cells are signed, since negative values
            // stand for things other than lessons.
            for (std::size_t t = 1; t <= plan().LehrerZahl; ++t)
                for (auto& at : plan().Lehrer[t]->Plan)
                    if (at == static_cast<std::int16_t>(u))
                        at = 0;
            for (std::size_t k = 1; k <= plan().KlassenZahl; ++k)
                for (auto& at : plan().Klassen[k]->Plan)
                    if (at == static_cast<std::int16_t>(u))
                        at = 0;
            *plan().Einheiten[u] = TEinheit{};
        }
        *plan().Einheiten[1] = savedUnit;
        // Setting the count to 0 is enough to retire the wish; the record itself stays in the
        // array.
        ctx.Listen.WunschZahl = 0;
        ctx.Gewichte.erase("G_KETTE");
        chains = {};
        ctx.Optionen.MitZusammen = false;
    }

    // One pupil too many for the room: no joining.
    ctx.Optionen.MitZusammen = true;
    ctx.Optionen.MaxSchZahl = 60;
    for (std::size_t k = 1; k <= 3; ++k)
        plan().Klassen[k]->Jahrgangsstufe = 5;
    // Same arrangement as the joining case, with only the limit lowered. Kra now teaches in slot
    // 8, so without joining there is no ground left to offer him and he drops out of the list.
    PlaceUnit(plan(), newUnit(3, 3, 3), 8);
    auto d = tuesdayWithMeiAbsent();
    SetEntryMarked(*d, lesson, true);
    CandidateList list;
    std::size_t count = 0;
    EvaluateSubstituteCandidates(ctx, *d, list, count, true, first, &chains);
    EXPECT_EQ(byTeacher(list, count).count(3), 0u);
}

// Contrasts the two collecting functions when the entry already has a substitute. The one for a
// single entry takes Sch out of the entry while it searches, so he is judged as if free and scores
// his usual 4, and then puts him back. Without rating, flags and scores stay 0 and the rows follow
// the teacher numbers 2, 3, 4.
TEST_F(Candidates, TheSingleEntryCollectionSetsTheEntrysOwnSubstituteAside)
{
    auto d = tuesdayWithMeiAbsent();
    d->Eintraege[lesson].Vertreter = 2; // Sch holds it already
    CandidateList list;
    std::size_t count = 0;
    CollectEntryCandidates(ctx, *d, lesson, list, count, false, first);
    EXPECT_EQ(byTeacher(list, count).count(2), 0u) << "busy with this very entry";

    CollectSubstituteCandidates(ctx, *d, lesson, list, count, true, false, first);
    auto c = byTeacher(list, count);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(list[1].Lehrer, 2);
    EXPECT_EQ(c[2].Punkte, 4) << "G_LOCH, as in the list of the marked entries";
    EXPECT_EQ(c[3].Punkte, 3);
    EXPECT_EQ(c[4].Punkte, -20);
    EXPECT_EQ(d->entry(lesson).Vertreter, 2) << "put back afterwards";
    EXPECT_FALSE(IsEntryMarked(*d, lesson));

    CollectSubstituteCandidates(ctx, *d, lesson, list, count, false, false, first);
    ASSERT_EQ(count, 3u);
    for (std::size_t i = 1; i <= count; ++i) {
        EXPECT_EQ(list[i].Lehrer, i + 1) << "teacher order without rating";
        EXPECT_EQ(list[i].Punkte, 0);
        EXPECT_EQ(list[i].Merkmale, 0u);
    }

    // The list and count still hold the three records of the previous call. The expected 0
    // therefore also shows that the call resets the count when it has nothing to offer.
    d->Eintraege[lesson].Flags |= EntryFlag::Exam;
    CollectSubstituteCandidates(ctx, *d, lesson, list, count, true, false, first);
    EXPECT_EQ(count, 0u) << "exam supervisions are collected by the exam planning";
}

// Sch would lead with his gap score of 4, yet must end up below Fre with -20: being busy in the
// slot outweighs the score when sorting. The loop checks that no other row is busy, so he is the
// only one pushed down.
TEST_F(Candidates, ATeacherWhoAlreadyCoversThePeriodComesAfterEveryFreeOneAndSaysWhy)
{
    // Sch, the best candidate, already holds another lesson of Tuesday's period for Mei.
    auto d = tuesdayWithMeiAbsent();
    TVertretungseintrag other;
    ResetDayEntry(ctx, other);
    other.Slot = 8;
    other.Lehrer = 1;
    other.Klasse = 2;
    other.Vertreter = 2;
    AddSubstitutionEntry(ctx, *d, other);
    CandidateList list;
    std::size_t count = 0;
    CollectSubstituteCandidates(ctx, *d, lesson, list, count, true, true, first);
    auto c = byTeacher(list, count);
    ASSERT_EQ(c.count(2), 1u) << "he is still offered when substitutes may be shared";
    ASSERT_TRUE(c[2].Merkmale & F::AlreadySubstitutes);
    EXPECT_TRUE(IsCandidateBusyInSlot(c[2]));
    EXPECT_EQ(list[count].Lehrer, 2) << "below the free teachers, even the one on his free day";
    for (std::size_t i = 1; i < count; ++i)
        EXPECT_FALSE(IsCandidateBusyInSlot(list[i])) << "row " << i;
}

// Teachers on the list "NurEigene" substitute only where they teach one of the lesson's classes:
// Mei's Tuesday lesson is in 5a alone, Kra's Monday coupling holds 5a, 5b and 5c. New teaches only
// 5c, the coupling's last class.
TEST_F(Candidates, TeachersLimitedToTheirOwnClassesAreOfferedForAnyOfTheLessonsClasses)
{
    tdaten2& p = plan();
    AddTeacher(p, "Neu");
    // Neu is added after Fre and becomes teacher 5. His unit in 5c has no slot, so he is free on
    // both days and only the class rule can keep him out.
    const std::uint16_t neu = static_cast<std::uint16_t>(p.LehrerZahl);
    const std::uint16_t u = AppendLessonUnit(p);
    p.Einheiten[u]->Lehrer = neu;
    p.Einheiten[u]->Klasse = 3;
    p.Einheiten[u]->Fach = 1;
    constexpr std::uint16_t mei = 1, sch = 2, kra = 3, fre = 4;
    // The Monday counterpart of the Tuesday helper, with Kra away and his coupling in slot 3 open.
    // It also overwrites lesson, so either helper can be used in the loop below.
    auto mondayWithKraAbsent = [&] {
        auto d = newDay(kMonday);
        TVertretungseintrag a;
        ResetDayEntry(ctx, a);
        a.Flags = EntryFlag::Absence;
        a.Lehrer = kra;
        AddAbsenceEntry(ctx, *d, a, false);
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Slot = 3;
        e.Lehrer = kra;
        // The entry itself names only 5a. The classes 5b and 5c are known through unit 3, so Neu,
        // who teaches 5c alone, can qualify only if the unit's classes are looked at as well.
        e.Klasse = 1;
        e.Fach = 3;
        e.Einheit = 3;
        AddSubstitutionEntry(ctx, *d, e);
        lesson = d->EintragZahl;
        return d;
    };
    struct Case {
        const char* what;
        bool coupling; // Kra's Monday coupling, else Mei's Tuesday lesson
        std::uint16_t teacher;
        bool offered;
    };
    const Case cases[] = {
        {"one class, taught by him in another lesson", false, kra, true},
        {"one class he does not teach", false, sch, false},
        {"no lessons at all", false, fre, false},
        {"the coupling's first class", true, mei, true},
        {"the coupling's last class", true, neu, true},
        {"none of the coupling's classes", true, fre, false},
    };
    // A reference into the timetable's lists, so assigning to it changes what the collection
    // reads. It is emptied before each run to keep the previous teacher from staying on it.
    TAuswahlMenge& own = ctx.Stundenplaene[0].Listen[ListSet::NurEigene];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each teacher is tried off the list and on it. Off the list he has to be offered every
        // time, which proves that a refusal in the second run comes from the list and not from a
        // lesson or an absence.
        for (bool listed : {false, true}) {
            own = TAuswahlMenge{};
            if (listed)
                IncludeSetMember(c.teacher, own);
            auto d = c.coupling ? mondayWithKraAbsent() : tuesdayWithMeiAbsent();
            CandidateList list;
            std::size_t count = 0;
            CollectEntryCandidates(ctx, *d, lesson, list, count, true, first);
            EXPECT_EQ(byTeacher(list, count).count(c.teacher), !listed || c.offered ? 1u : 0u)
                << (listed ? "on the list" : "not on the list");
        }
    }
    own = TAuswahlMenge{};
}

// Monday: Sch is away, so his duty 1 (before period 3, slot 3) or duty 2 (after period 2,
// slot 2) needs someone. Fre has no lesson that day; whether he may take the duty depends on the
// other breaks he already covers.
TEST_F(Candidates, ASupervisionIsRefusedToTeachersAlreadyOnDutyInTheSameBreak)
{
    tdaten2& p = plan();
    // Duty 3 shares slot 3 with duty 1 but lies after the period; duty 4 is during period 3.
    p.Aufsichten[3] = TAufsicht{1, 0, 0, 1, 2, 3, 0};
    p.Aufsichten[4] = TAufsicht{1, 0, 0, 1, 1, 3, 0};
    // Lies before period 3, in the same break as duty 1, and so serves as the clashing standing
    // duty. Duty 3 has the same slot but the other side of the period, which shows that comparing
    // slots alone is not enough.
    p.Aufsichten[5] = TAufsicht{1, 0, 0, 1, 0, 3, 0};
    p.AufsichtenZahl = 5;
    constexpr std::uint16_t fre = 4, kra = 3;
    struct Case {
        const char* what;
        std::uint16_t duty; // the duty Sch leaves open
        std::function<void(TTagesplan&)> arrange;
        bool freOffered;
    };
    // Gives Fre a duty of his own in the timetable. The number is captured by value because the
    // returned function runs long after this one has ended.
    auto standing = [&](std::uint16_t n) { return [&p, n](TTagesplan&) { p.Lehrer[fre]->Aufsichten[1] = n; }; };
    // Gives Fre a substitution for Mei on the day. With the Supervision flag the third argument is
    // a duty number, otherwise a class, since both share the field Klasse. The arguments are
    // captured by value, as the function is called later from the table.
    auto covers = [&](std::uint32_t flags, std::uint16_t slot, std::uint16_t klasse) {
        return [this, flags, slot, klasse](TTagesplan& d) {
            TVertretungseintrag e;
            ResetDayEntry(ctx, e);
            e.Flags = flags;
            e.Slot = slot;
            e.Lehrer = 1;
            e.Klasse = klasse;
            e.Vertreter = fre;
            AddSubstitutionEntry(ctx, d, e);
        };
    };
    const std::uint32_t before = EntryFlag::BreakBeforeExcluded, after = EntryFlag::BreakAfterExcluded;
    const Case cases[] = {
        {"nothing else to do", 1, [](TTagesplan&) {}, true},
        {"his own duty in the same break", 1, standing(5), false},
        {"his own duty after the period, not before", 1, standing(3), true},
        {"another handed-over duty of the break", 1, covers(EntryFlag::Supervision, 3, 5), false},
        {"another handed-over duty after the period", 1, covers(EntryFlag::Supervision, 3, 3), true},
        {"a lesson that takes the break before it", 1, covers(before, 3, 1), false},
        {"a lesson that takes the break after it", 1, covers(after, 3, 1), true},
        {"the lesson before takes the break after it", 1, covers(after, 2, 1), false},
        {"the lesson before takes the break before it", 1, covers(before, 2, 1), true},
        {"a duty after period 2: the next lesson takes the break before", 2, covers(before, 3, 1), false},
        {"a duty after period 2: the lesson takes the break after", 2, covers(after, 2, 1), false},
        {"a duty after period 2: a lesson of period 1", 2, covers(after, 1, 1), true},
        {"a duty after period 2 and a lesson on Tuesday", 2, covers(before, 7, 1), true},
        {"away the whole day", 1,
         [this](TTagesplan& d) {
             TVertretungseintrag a;
             ResetDayEntry(ctx, a);
             a.Flags = EntryFlag::Absence;
             a.Lehrer = fre;
             AddAbsenceEntry(ctx, d, a, false);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The day is new in every round but the timetable is shared, so Fre's standing duty from
        // the previous case has to be removed here.
        p.Lehrer[fre]->Aufsichten = {};
        auto d = newDay(kMonday);
        c.arrange(*d);
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Flags = EntryFlag::Supervision;
        // A supervision entry carries its duty number in the class field, and its slot has to be
        // that of the duty.
        e.Klasse = c.duty;
        e.Lehrer = 2;
        e.Slot = p.Aufsichten[c.duty].Slot;
        ASSERT_TRUE(AddSubstitutionEntry(ctx, *d, e));
        // The arranged entries may include another supervision, but those belong to teacher 1.
        // Looking for a supervision of teacher 2 finds the open duty wherever it stands in the
        // day.
        std::size_t entry = 0;
        for (std::size_t i = 1; i <= d->EintragZahl; ++i)
            if (d->entry(i).has(EntryFlag::Supervision) && d->entry(i).Lehrer == 2)
                entry = i;
        ASSERT_NE(entry, 0u);
        CandidateList list;
        std::size_t count = 0;
        CollectSubstituteCandidates(ctx, *d, entry, list, count, false, false, first);
        const auto m = byTeacher(list, count);
        EXPECT_EQ(m.count(fre), c.freOffered ? 1u : 0u);
        // Kra teaches the coupling in slot 3 and is expected in every round, so a lesson in the
        // period next to the break does not count as a clash by itself.
        EXPECT_EQ(m.count(kra), 1u) << "a lesson in the period leaves the break before it free";
    }
}

// The list "KeineAufsichten" keeps a teacher from duties; "NurEigene" limits lessons only, so a
// teacher on it still takes a duty.
TEST_F(Candidates, TheTeacherListsRefuseDutiesOrLessonsByTheEntrysKind)
{
    constexpr std::uint16_t fre = 4;
    auto d = newDay(kMonday);
    TVertretungseintrag e;
    ResetDayEntry(ctx, e);
    e.Flags = EntryFlag::Supervision;
    e.Klasse = 1; // Sch's duty 1
    e.Lehrer = 2;
    e.Slot = plan().Aufsichten[1].Slot;
    ASSERT_TRUE(AddSubstitutionEntry(ctx, *d, e));
    std::size_t entry = 0;
    for (std::size_t i = 1; i <= d->EintragZahl; ++i)
        if (d->entry(i).has(EntryFlag::Supervision) && d->entry(i).Lehrer == 2)
            entry = i;
    ASSERT_NE(entry, 0u);
    struct Case {
        std::size_t list;
        bool offered;
    };
    auto& lists = ctx.Stundenplaene[0].Listen;
    // The list is emptied again after each round, so the second one is tested alone.
    for (const Case c : {Case{ListSet::KeineAufsichten, false}, Case{ListSet::NurEigene, true}}) {
        lists[c.list] = TAuswahlMenge{};
        IncludeSetMember(fre, lists[c.list]);
        CandidateList list;
        std::size_t count = 0;
        CollectSubstituteCandidates(ctx, *d, entry, list, count, false, false, first);
        EXPECT_EQ(byTeacher(list, count).count(fre), c.offered ? 1u : 0u) << "list " << c.list;
        lists[c.list] = TAuswahlMenge{};
    }
}

// A duty during a period needs the whole period free, so the teacher's lessons count there.
TEST_F(Candidates, ADutyDuringAPeriodIsRefusedToTheTeacherOfThatPeriod)
{
    tdaten2& p = plan();
    p.Aufsichten[3] = TAufsicht{1, 0, 2, 1, 1, 3, 0};
    p.AufsichtenZahl = 3;
    auto d = newDay(kMonday);
    TVertretungseintrag e;
    ResetDayEntry(ctx, e);
    e.Flags = EntryFlag::Supervision;
    e.Klasse = 3;
    e.Lehrer = 2;
    e.Slot = 3;
    ASSERT_TRUE(AddSubstitutionEntry(ctx, *d, e));
    CandidateList list;
    std::size_t count = 0;
    CollectSubstituteCandidates(ctx, *d, d->EintragZahl, list, count, false, false, first);
    const auto m = byTeacher(list, count);
    EXPECT_EQ(m.count(3), 0u) << "Kra teaches the coupling in period 3";
    EXPECT_EQ(m.count(4), 1u);
    EXPECT_EQ(m.count(1), 1u);
}

// His consultation hour in period 3 speaks against him for a duty during that period, not for
// one in the break before it.
TEST_F(Candidates, HisPeriodCountsInTheRatingOnlyForADutyDuringIt)
{
    tdaten2& p = plan();
    p.Aufsichten[3] = TAufsicht{1, 0, 2, 1, 1, 3, 0};
    p.AufsichtenZahl = 3;
    p.Lehrer[4]->Plan[3] = -4; // Fre's consultation hour, Monday period 3
    const std::pair<std::uint16_t, bool> cases[] = {{1, false}, {3, true}};
    for (const auto& [duty, marked] : cases) {
        SCOPED_TRACE(duty);
        auto d = newDay(kMonday);
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Flags = EntryFlag::Supervision;
        e.Klasse = duty;
        e.Lehrer = 2;
        e.Slot = 3;
        ASSERT_TRUE(AddSubstitutionEntry(ctx, *d, e));
        CandidateList list;
        std::size_t count = 0;
        CollectSubstituteCandidates(ctx, *d, d->EintragZahl, list, count, true, false, first);
        const auto m = byTeacher(list, count);
        ASSERT_EQ(m.count(4), 1u);
        EXPECT_EQ((m.at(4).Merkmale & F::OfficeHour) != 0, marked);
    }
}

// Joining a lesson of the same year level is for lessons; the number a duty entry carries in its
// class field is its duty, not a class.
TEST_F(Candidates, ADutyEntryIsNeverOfferedForJoining)
{
    ctx.Optionen.MitZusammen = true;
    // Large enough that the limit on pupils is not what prevents joining. Duty 1 would read as
    // class 5a if its number were taken for a class, while Kra teaches the coupling in the same
    // slot.
    ctx.Optionen.MaxSchZahl = 200;
    auto d = newDay(kMonday);
    TVertretungseintrag e;
    ResetDayEntry(ctx, e);
    e.Flags = EntryFlag::Supervision;
    e.Klasse = 1;
    e.Lehrer = 2;
    e.Slot = 3;
    ASSERT_TRUE(AddSubstitutionEntry(ctx, *d, e));
    CandidateList list;
    std::size_t count = 0;
    CollectSubstituteCandidates(ctx, *d, d->EintragZahl, list, count, true, false, first);
    for (std::size_t i = 1; i <= count; ++i)
        EXPECT_EQ(list[i].Merkmale & F::Joined, 0u) << list[i].Lehrer;
}

// The missing room is treated differently by the two collections. For the marked entries it is
// only noted and Sch keeps 1 + 2 + 4 + 4 = 11; for the single entry it also costs a point, leaving
// 10.
TEST_F(Candidates, WithoutAFreeSubjectRoomTheSingleEntryRatingCountsAgainstTheInsteadLesson)
{
    // Sch can bring his German lesson of 5a forward from Wednesday period 6; German needs a room
    // of subject-room group 1 (only R2), which another lesson has taken on Tuesday period 2.
    FillDayCache(ctx);
    const std::uint16_t u = AppendLessonUnit(plan());
    plan().Einheiten[u]->Lehrer = 2;
    plan().Einheiten[u]->Klasse = 1;
    plan().Einheiten[u]->Fach = 2;
    PlaceUnit(plan(), u, plan().slotAt(3, 6));
    // Starting from 0 makes the appended group number 1, the number written into the subject
    // below.
    plan().FachraumgruppenZahl = 0;
    ASSERT_NE(plan().Fachraumgruppen.append(plan().FachraumgruppenZahl), nullptr);
    plan().Fachraumgruppen[1]->Anzahl = 1;
    plan().Fachraumgruppen[1]->Raeume[1] = 2;
    plan().Faecher[2]->Fachraumgruppe = 1;
    auto d = tuesdayWithMeiAbsent();
    EXPECT_TRUE(HasFreeSubjectRoom(ctx, *d, 0, u, today, today, 8));
    TVertretungseintrag taken;
    ResetDayEntry(ctx, taken);
    // Only the slot and the room matter here: the entry occupies room 2 in slot 8, the single room
    // of the group. The same question asked before and after it changes from true to false.
    taken.Slot = 8;
    taken.Klasse = 3;
    taken.Vertretungsraum = 2;
    AddSubstitutionEntry(ctx, *d, taken);
    EXPECT_FALSE(HasFreeSubjectRoom(ctx, *d, 0, u, today, today, 8));
    EXPECT_TRUE(HasFreeSubjectRoom(ctx, *d, 0, 1, today, today, 8)) << "mathematics needs no subject room";

    CandidateList list;
    std::size_t count = 0;
    CollectEntryCandidates(ctx, *d, lesson, list, count, true, first);
    auto marked = byTeacher(list, count);
    EXPECT_TRUE(marked[2].Merkmale & F::NoSubjectRoom);
    EXPECT_EQ(marked[2].Punkte, 1 + 2 + 4 + 4) << "the list of the marked entries only annotates it";
    EXPECT_NE(FormatCandidateAnnotations(marked[2].Merkmale, "").find(" KeinFachraum"), std::string::npos);
    CollectSubstituteCandidates(ctx, *d, lesson, list, count, true, true, first);
    EXPECT_EQ(byTeacher(list, count)[2].Punkte, 1 + 2 + 4 + 4 - 1) << "G_KEINFACHRAUM";
}

// Pins which flags hide others. The whole class replaces the bracketed form, a gap replaces the
// edge, and BeforeAfternoon shows only together with InsteadSameDay. Council and EarlyPeriod have
// no text. The words come in a fixed order, whatever the order of the flags in the table.
TEST(CandidateTexts, AnnotationsFollowTheirFlags)
{
    struct Case {
        std::uint32_t flags;
        const char* lesson;
        const char* text;
    };
    // The texts are single-byte strings in which \xE4 is the umlaut of Latin-1. The escape ends
    // correctly because the following s is no hexadecimal digit; a letter from a to f there would
    // be swallowed by it.
    const Case cases[] = {
        {F::TeachesClass, "", " (Klasse)"},
        {F::TeachesClass | F::TeachesWholeClass, "", " Klasse"},
        {F::Gap | F::Edge, "", " Loch"},
        {F::Edge, "", " Rand"},
        {F::AlreadySubstitutes, "", " Vertretung!"},
        {F::AlreadySubstitutes | F::Presence, "", " Pr\xE4senz-Vertretung"},
        {F::Presence, "", " Pr\xE4senz"},
        {F::BoundByLesson, "", " (Unterricht)"},
        {F::BoundByLesson, "5a/M", " (5a/M)"},
        {F::InsteadLaterDay, "", " statt"},
        {F::InsteadSameDay | F::BeforeAfternoon, "", " (statt vor Nachm.)"},
        {F::BeforeAfternoon, "", ""},
        {F::FreeDay | F::NoSubjectRoom, "", " Freier Tag KeinFachraum"},
        {F::Wish | F::Joined | F::Chain | F::Billable, "", " Wunsch zusammen abrechenbar Kette"},
        {F::Council | F::EarlyPeriod, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatCandidateAnnotations(c.flags, c.lesson), c.text) << std::hex << c.flags;
}

// The result is a position counted from 1, with 0 for an unknown code, which is why 1 is
// subtracted before indexing the array. Code and position differ: code 30 stands at 34.
TEST(CandidateTexts, ColumnsAreFoundByCode)
{
    EXPECT_EQ(FindCandidateColumnByCode(0), 1u);
    EXPECT_EQ(FindCandidateColumnByCode(30), 34u);
    EXPECT_STREQ(CandidateColumns[FindCandidateColumnByCode(103) - 1].Kurz, "Gesamt");
    EXPECT_EQ(FindCandidateColumnByCode(99), 0u);
}

// Teacher 1 has 9 points against -20 and 2. Busy, he goes last and the order is 3, 2, 1; otherwise
// it is 1, 3, 2. AlreadySubstitutes counts as busy only without Presence or Joined. Mode 0 ignores
// both score and busyness and sorts by teacher.
TEST(CandidateSort, TeachersBusyInTheSlotGoBelowEveryFreeOne)
{
    struct Case {
        const char* what;
        std::uint32_t flags; // of teacher 1, who has the best score
        bool last;
    } const cases[] = {
        {"already substitutes", F::AlreadySubstitutes, true},
        {"substitutes a presence duty", F::AlreadySubstitutes | F::Presence, false},
        {"takes the pupils into his substitution", F::AlreadySubstitutes | F::Joined, false},
        {"free", F::Gap, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CandidateList list(4);
        list[1] = {1, 0, c.flags, 9};
        list[2] = {2, 0, 0, -20};
        list[3] = {3, 0, 0, 2};
        SortCandidates(list, 3, 1, [](std::size_t) { return std::size_t{1}; });
        EXPECT_EQ(list[c.last ? 3 : 1].Lehrer, 1);
        EXPECT_EQ(list[c.last ? 1 : 2].Lehrer, 3);
        SortCandidates(list, 3, 0);
        EXPECT_EQ(list[1].Lehrer, 1) << "the order by teacher stays as it is";
    }
}

TEST(CandidateSort, EqualScoresComeFirstEquallyOften)
{
    CandidateList base(4);
    base[1] = {1, 0, 0, 2};
    base[2] = {2, 0, 0, 5};
    base[3] = {3, 0, 0, 5};
    // A scripted draw: "0" takes the later of two equal records.
    for (std::size_t draw : {0u, 1u}) {
        CandidateList list = base;
        SortCandidates(list, 3, 1, [&](std::size_t) { return draw; });
        EXPECT_EQ(list[1].Lehrer, draw == 0 ? 3 : 2);
        EXPECT_EQ(list[3].Lehrer, 1);
    }
    int firstIsTwo = 0;
    // Without a scripted draw the sort uses its own random source. A fair choice gives about 200
    // of 400 with a standard deviation of 10, so the bounds 120 and 280 are eight deviations away:
    // they catch a lopsided draw without failing by chance.
    for (int run = 0; run < 400; ++run) {
        CandidateList list = base;
        SortCandidates(list, 3, 1);
        firstIsTwo += list[1].Lehrer == 2;
    }
    EXPECT_GT(firstIsTwo, 120);
    EXPECT_LT(firstIsTwo, 280);

    CandidateList list = base;
    SortCandidates(list, 3, 0);
    EXPECT_EQ(list[1].Lehrer, 1);
    EXPECT_EQ(list[1].Punkte, 2) << "mode 0 by teacher";
    // The list is already in teacher order from mode 0. An unknown mode must neither sort by
    // score, which would bring 5 points to the top, nor fail.
    SortCandidates(list, 3, 7);
    EXPECT_EQ(list[1].Lehrer, 1) << "any other mode leaves the list";
}

} // namespace

namespace {

// Each step is given as teacher, old slot, flags and a last value. Slot 10 reads as Di 4, and the
// target of the first step is the entry's slot 8, so Di 2. The target of the second is the slot
// the first step left, so Di 4. Numbers beyond the chains or steps give an empty text.
TEST_F(Candidates, AChainStepReadsAsTeacherSlotTargetAndAnnotations)
{
    auto d = tuesdayWithMeiAbsent();
    TKettenliste chains;
    chains.Zahl = 1;
    chains.Ketten.resize(2);
    TKette& k = chains.Ketten[1];
    k.Schritte = 2;
    k.Schritt[1] = {2, 10, F::Gap | F::Edge, 1};
    k.Schritt[2] = {3, 7, F::Edge, 2};
    // The first step fills the entry's slot, the second the first step's old slot.
    EXPECT_EQ(FormatChainStepText(ctx, *d, lesson, chains, 1, 1), "Sch Di 4 -> Di 2    Loch");
    EXPECT_EQ(FormatChainStepText(ctx, *d, lesson, chains, 1, 2), "Kra Di 1 -> Di 4    Rand");
    EXPECT_EQ(FormatChainStepText(ctx, *d, lesson, chains, 2, 1), "") << "no such chain";
    EXPECT_EQ(FormatChainStepText(ctx, *d, lesson, chains, 1, 3), "") << "no such step";
}

// Adds substitutions by Sch for Mei to whichever day is passed in. A slot in movedFrom turns the
// entry into an instead lesson, and 0 leaves it an ordinary substitution.
class CandidateStatistics : public SubstTest {
public:
    // Sch substitutes on the Monday (slot 1, paid, and a duty) and on the Tuesday (slot 8).
    void substitute(TTagesplan& d, std::uint16_t slot, std::uint32_t flags, std::uint16_t movedFrom = 0)
    {
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Slot = slot;
        e.Lehrer = 1;
        e.Vertreter = 2;
        e.Klasse = 1;
        e.Flags = flags;
        e.VerlegtVon = movedFrom;
        AddSubstitutionEntry(ctx, d, e);
    }
};

TEST_F(CandidateStatistics, SubstitutionsAreCountedByKindOverTheWeek)
{
    // The week count receives only Tuesday's plan and has to reach Monday through the context, so
    // the days are fetched with GetDayPlan and not built as loose ones.
    DayHandle monday = GetDayPlan(ctx, kMonday);
    DayHandle tuesday = GetDayPlan(ctx, today);
    substitute(*monday, 1, 0);
    substitute(*monday, 2, EntryFlag::Supervision);
    substitute(*monday, 4, 0, 9); // an instead lesson
    substitute(*tuesday, 8, 0);
    // This record is what makes Monday's first substitution a paid one. Tuesday has none, so mode
    // 1 finds 1 on Monday and still 1 over the whole week.
    AddExtraWorkRecord(ctx, *monday, TMehrarbeitseintrag{2, 1, 1, ExtraWorkFlag::Plus | ExtraWorkFlag::KindSubstitute},
                       false);
    struct Case {
        int mode;
        int monday, week;
    };
    for (const Case c : {Case{1, 1, 1}, Case{6, 0, 0}, Case{3, 1, 2}, Case{4, 2, 3}, Case{3 + 0x10, 2, 3},
                         Case{5 + 0x10, 3, 4}}) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(CountTeacherDaySubstitutions(*monday, 0, 2, c.mode), c.monday);
        EXPECT_EQ(CountTeacherWeekSubstitutions(ctx, *tuesday, 0, 2, c.mode), c.week);
    }
    // The third argument is an entry index in the day passed in. Leaving out Tuesday's entry
    // lowers the mode 4 count from 3 to 2, while 0 in the calls above leaves nothing out.
    EXPECT_EQ(CountTeacherWeekSubstitutions(ctx, *tuesday, tuesday->EintragZahl, 2, 4), 2) << "the excluded entry";
}

// The three dates are chosen just outside and on the border of the week. Asking from its Monday,
// Tuesday and Friday must give 1 each time, so the week is derived from the date and is not a span
// of days around it.
TEST_F(CandidateStatistics, TheWeekCountEndsAtTheWeeksBorders)
{
    // One substitution on the Friday before the week, one on its Monday, one on the next Monday.
    for (const std::int32_t date : {kMonday - 3, kMonday, kMonday + 7})
        substitute(*GetDayPlan(ctx, date), 1, 0);
    for (const std::int32_t from : {kMonday, kMonday + 1, kMonday + 4}) {
        SCOPED_TRACE(from - kMonday);
        DayHandle d = GetDayPlan(ctx, from);
        EXPECT_EQ(CountTeacherWeekSubstitutions(ctx, *d, 0, 2, 4), 1);
    }
}

TEST_F(CandidateStatistics, CellsShowWeekAndMonthCountsAndRatios)
{
    TMehrarbeitsstatistik stat;
    ctx.Statistik = &stat;
    DayHandle monday = GetDayPlan(ctx, kMonday);
    EXPECT_EQ(FormatCandidateStatisticsCell(ctx, *monday, 0, 0, 0, 24), "Jahr") << "teacher 0: the short title";
    const std::size_t row = FindOrAddStatisticsTeacher(stat, "Sch");
    // Links teacher 2 of the timetable to his row in the statistics. The row is numbered
    // separately, so without this link his cells could not be found.
    ctx.Stundenplaene[0].Lehrerzeilen[2] = static_cast<std::uint16_t>(row);
    const std::size_t c = GetStatisticsMonthColumn(stat, kMonday, true);
    stat.Lehrer[row].Plus[c] = 6;
    stat.Lehrer[row].Minus[c] = 2;
    stat.Lehrer[row].Pruefung1 = 3;
    plan().Lehrer[2]->SollStunden = 20;
    substitute(*monday, 1, 0);
    struct Case {
        int code;
        const char* text;
    };
    // The values follow from 6 plus, 2 minus and 20 required hours: code 14 is 6 - 2 = 4, code 15
    // is 6 / 20 = 0,3 and code 17 is 4 / 20 = 0,2. Code 30 simply returns the 17 passed as an
    // argument, which has nothing to do with the code 17.
    for (const Case k : {Case{6, "1"}, Case{11, "6"}, Case{12, "-2"}, Case{13, "6-2"}, Case{14, "4"}, Case{15, "0,3"},
                         Case{17, "0,2"}, Case{30, "17"}, Case{101, "3"}, Case{103, "3-0"}}) {
        SCOPED_TRACE(k.code);
        EXPECT_EQ(FormatCandidateStatisticsCell(ctx, *monday, 0, 2, 17, k.code), k.text);
    }
    // Besides testing the empty text, this drops the pointer to the local table before the table
    // goes out of scope.
    ctx.Statistik = nullptr;
    EXPECT_EQ(FormatCandidateStatisticsCell(ctx, *monday, 0, 2, 17, 11), "") << "no statistics, no text";
}

// A permanent plan has no calendar month. Asking for a column with adding allowed would normally
// extend the table, but for the small day numbers 0, 1 and 31 both overloads must return column 1
// and leave the number of months as it was.
TEST_F(CandidateStatistics, APermanentPlanShowsTheFirstMonthColumnAndAddsNoMonth)
{
    TMehrarbeitsstatistik stat;
    ResetStatisticsTable(ctx, stat);
    ctx.Statistik = &stat;
    const std::size_t row = FindOrAddStatisticsTeacher(stat, "Sch");
    ctx.Stundenplaene[0].Lehrerzeilen[2] = static_cast<std::uint16_t>(row);
    stat.Lehrer[row].Plus[1] = 4;
    stat.Lehrer[row].Minus[1] = 1;
    const std::size_t months = stat.MonatsZahl;
    auto permanent = newPermanentPlan();
    for (const std::int32_t date : {0, 1, 31}) {
        SCOPED_TRACE(date);
        EXPECT_EQ(GetStatisticsMonthColumn(stat, date, true), 1u);
        EXPECT_EQ(GetStatisticsMonthColumn(ctx, stat, date, true), 1u);
    }
    EXPECT_EQ(stat.MonatsZahl, months) << "no month of 1900 is added";
    EXPECT_EQ(FormatCandidateStatisticsCell(ctx, *permanent, 0, 2, 0, 11), "4");
    EXPECT_EQ(FormatCandidateStatisticsCell(ctx, *permanent, 0, 2, 0, 13), "4-1");
    ctx.Statistik = nullptr;
}

TEST(StatisticsRatio, OneDecimalTwoSignificantDigits)
{
    struct Case {
        double value;
        const char* text;
    };
    for (const Case c : {Case{0.25, "0,3"}, Case{1.04, "1,0"}, Case{-0.5, "-0,5"}, Case{12.34, "12,0"},
                         Case{150.0, "1,5E+02"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FormatStatisticsRatio(c.value), c.text);
    }
}

} // namespace
