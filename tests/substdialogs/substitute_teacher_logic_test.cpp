/*
 * Picks a substitute for a missed lesson of the example day and checks the ranked list, the effect
 * on the day and on the overtime statistics, and the way back through undo. The fixture tests
 * mostly find an entry by teacher and period, build a SubstituteTeacherChoice on it, read its
 * candidates and then call choose or cancelLesson. Those calls change the shared day, so a list
 * that has to reflect an earlier choice is built after it. Entries and candidates count from 1,
 * with 0 for "none", while the vectors of row texts count from 0. The plain tests at the end of
 * the middle part need no session and check the removal question, the week buttons and the column
 * widths.
 */
#include "substdialogs/substitute_teacher_logic.h"
#include "substdialogs/plan_week_logic.h"

#include "dialog_fixture.h"

#include "substdata/day_records.h"
#include "substdata/statistics.h"
#include "substui/day_grids_model.h"
#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_dialog_tests;

namespace {

class TeacherChoice : public ::testing::Test, public ExampleDay {
protected:
    // Ties come out in list order, so runs repeat.
    static CandidateRandom fixed()
    {
        return [](std::size_t) { return std::size_t{0}; };
    }
};

} // namespace

TEST_F(TeacherChoice, ChoosingTheBestCandidateIsOneUndoStep)
{
    // Entries count from 1, so 0 means that no such lesson was found, and the assertion ends the
    // test before entry 0 is read.
    const std::size_t e = lessonOf("Bau", "Mo 3");
    ASSERT_NE(e, 0u);
    // A copy, not a reference: choosing changes the entry in the day, and the comparison after the
    // undo needs the old values.
    const TVertretungseintrag before = day().Eintraege[e];
    SubstituteTeacherChoice choice(ctx(), day(), e, false, 1, fixed());
    ASSERT_TRUE(choice.valid());
    ASSERT_GT(choice.count(), 1u);
    // Starts at 2 so that row i - 1 exists. Equal points are allowed, since tied candidates may
    // follow each other.
    for (std::size_t i = 2; i <= choice.count(); ++i)
        EXPECT_GE(choice.candidate(i - 1).Punkte, choice.candidate(i).Punkte) << "row " << i;
    EXPECT_EQ(choice.initialRow(), 1u);
    EXPECT_EQ(choice.caption().empty(), false);

    const TeacherChoiceColumns columns = choice.openingColumns({});
    const auto header = choice.headerTexts(columns);
    ASSERT_EQ(header.size(), 5u);
    EXPECT_EQ(header[0], "Lehrkraft");
    EXPECT_EQ(header[4], "Kriterien");
    // Row texts count from 0 and candidates from 1, so candidate(1) is described by rows[0].
    const auto rows = choice.allRowTexts(columns);
    ASSERT_EQ(rows.size(), choice.count());
    EXPECT_FALSE(rows[0][0].empty());

    SubstitutionWarnings warnings;
    const std::size_t chosen = choice.candidate(1).Lehrer;
    EXPECT_TRUE(choice.choose(1, false, false, {}, warnings));
    // Looked up again by teacher and period instead of reusing e, so the check does not depend on
    // the entry keeping its number.
    const std::size_t now = lessonOf("Bau", "Mo 3");
    ASSERT_NE(now, 0u);
    EXPECT_EQ(day().Eintraege[now].Vertreter, chosen);

    // A single Undo has to bring back the substitute, the comment and the kind together. Had the
    // choice been recorded as several steps, part of it would still be there.
    ASSERT_TRUE(session->Undo());
    const std::size_t back = lessonOf("Bau", "Mo 3");
    ASSERT_NE(back, 0u);
    EXPECT_EQ(day().Eintraege[back].Vertreter, 0);
    EXPECT_EQ(day().Eintraege[back].Kommentar.view(), before.Kommentar.view());
    EXPECT_EQ(day().Eintraege[back].Art, before.Art);
}

// Marked entries share one substitute only when they are one lesson's time: one slot, and with
// time grids in use one clock time.
TEST_F(TeacherChoice, MarkedEntriesOfClassesOnOtherTimeGridsAreUnsuitable)
{
    // Looks for the first pair of missed lessons in one slot with two different classes. Starting
    // j behind i tests a pair once, and a set `second` ends both loops. Supervisions are left out
    // because their Klasse field holds the number of a duty, so comparing it with a class would
    // mean nothing.
    std::size_t first = 0, second = 0;
    for (std::size_t i = 1; i <= day().EintragZahl && !second; ++i)
        for (std::size_t j = i + 1; j <= day().EintragZahl && !second; ++j) {
            const TVertretungseintrag &a = day().Eintraege[i], &b = day().Eintraege[j];
            if (!a.isAbsence() && !b.isAbsence() && a.Slot && a.Slot == b.Slot && a.Klasse && b.Klasse &&
                a.Klasse != b.Klasse && !(a.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour)) &&
                !(b.Flags & (EntryFlag::Supervision | EntryFlag::SpecialHour))) {
                first = i;
                second = j;
            }
        }
    ASSERT_NE(second, 0u) << "the example day has two missed lessons of two classes in one period";
    tdaten2& plan = *day().Plan;
    ASSERT_TRUE(CreateTimeGrid(plan, 0));
    ASSERT_TRUE(CreateTimeGrid(plan, 1));
    const std::size_t slot = day().Eintraege[first].Slot;
    // Both entries stay in the same slot, but their classes now read its clock times from
    // different grids. That leaves the times as the one thing that can separate them.
    plan.schoolClass(day().Eintraege[first].Klasse)->Zeitraster = 0;
    plan.schoolClass(day().Eintraege[second].Klasse)->Zeitraster = 1;
    // MarkedEntriesFitTogether gets no entry numbers, just the day, so the marks are what tells it
    // which entries to compare.
    SetEntryMarked(day(), first, true);
    SetEntryMarked(day(), second, true);
    struct Case {
        int startShift, endShift; // of grid 1 against grid 0 in the slot
        bool gridsInUse;
        bool fit;
    };
    // Beginning and end both count: in the third case the lessons start together, but one ends 5
    // earlier, and that is enough to make them unsuitable. The last case repeats the shift of the
    // second with the grids switched off, so the switch alone turns the answer round.
    const Case cases[] = {
        {0, 0, true, true},
        {10, 10, true, false},
        {0, -5, true, false},
        {10, 10, false, true}, // without time grids only the slot counts
    };
    for (const Case& c : cases) {
        // The times of grid 1 are worked out anew from grid 0, not from their own last values, so
        // the shifts of successive cases do not add up. After the case with 10 and 10, the case
        // with 0 and -5 again starts level with grid 0.
        TZeitrasterSlot& own = plan.Zeitraster[1]->Slots[slot];
        own.Beginn = static_cast<std::uint16_t>(plan.Zeitraster[0]->Slots[slot].Beginn + c.startShift);
        own.Ende = static_cast<std::uint16_t>(plan.Zeitraster[0]->Slots[slot].Ende + c.endShift);
        plan.ZeitrasterAktiv = c.gridsInUse ? 1 : 0;
        EXPECT_EQ(MarkedEntriesFitTogether(day()), c.fit) << c.startShift << " " << c.endShift << " " << c.gridsInUse;
    }
}

TEST_F(TeacherChoice, ATeacherCoveringThePeriodAlreadyIsListedLastWithTheReason)
{
    // Two lessons of absent teachers in one period; the first gets the best candidate.
    std::size_t first = 0, second = 0;
    // Here the two lessons may belong to the same class or to different ones; what matters is that
    // both have a teacher to replace in the same slot.
    for (std::size_t i = 1; i <= day().EintragZahl && !second; ++i)
        for (std::size_t j = i + 1; j <= day().EintragZahl && !second; ++j) {
            const TVertretungseintrag &a = day().Eintraege[i], &b = day().Eintraege[j];
            if (!a.isAbsence() && !b.isAbsence() && a.Slot && a.Slot == b.Slot && a.Lehrer && b.Lehrer) {
                first = i;
                second = j;
            }
        }
    ASSERT_NE(second, 0u) << "the example day has two missed lessons in one period";
    std::size_t busy = 0;
    {
        // This choice lives in its own block and is finished before the second one is built. The
        // second list is therefore drawn up from a day in which `busy` already covers the period.
        SubstituteTeacherChoice choice(ctx(), day(), first, false, 1, fixed());
        ASSERT_GT(choice.count(), 0u);
        busy = choice.candidate(1).Lehrer;
        SubstitutionWarnings warnings;
        ASSERT_TRUE(choice.choose(1, false, false, {}, warnings));
    }
    SubstituteTeacherChoice choice(ctx(), day(), second, false, 1, fixed());
    ASSERT_GT(choice.count(), 1u);
    const auto rows = choice.allRowTexts(choice.openingColumns({}));
    std::size_t row = 0;
    for (std::size_t i = 1; i <= choice.count(); ++i) {
        if (choice.candidate(i).Lehrer == busy)
            row = i;
        // Column 4 holds the criteria. The note has to appear there exactly when the candidate
        // counts as busy, so a missing note fails as well as a needless one.
        const bool notFree = rows[i - 1][4].find(kBusyCandidateNote) != std::string::npos;
        EXPECT_EQ(notFree, IsCandidateBusyInSlot(choice.candidate(i))) << "row " << i << ": " << rows[i - 1][4];
        // Comparing neighbours is enough to prove that the busy teachers form the end of the list.
        // Free, free, busy passes; free, busy, free fails at row 3, where a free teacher follows a
        // busy one.
        if (i > 1 && IsCandidateBusyInSlot(choice.candidate(i - 1))) {
            EXPECT_TRUE(IsCandidateBusyInSlot(choice.candidate(i))) << "a free teacher after a busy one in row " << i;
        }
    }
    ASSERT_NE(row, 0u) << "he is offered, as the list shares substitutes";
    EXPECT_TRUE(IsCandidateBusyInSlot(choice.candidate(row)));
    // He was row 1 for the first lesson, so being lower here shows the effect of the period he
    // already covers.
    EXPECT_NE(row, 1u);
}

// With offsetting on, a teacher whose class is away in mode "g" loses his lesson as a minus
// hour; holding an absent colleague's lesson instead ("anstelle") is his plus hour: 1-1.
TEST_F(TeacherChoice, ATeacherFreedByAnAbsentClassGetsTheMinusHourBesideThePlusHour)
{
    ASSERT_TRUE(ctx().Optionen.MitMeMinus);
    const tdaten2& plan = *day().Plan;
    // A lesson of Bau, and a present teacher who teaches a single class in that period.
    std::size_t slot = 0, freed = 0, klasse = 0;
    // Takes the first teacher who has a unit in the slot of one of Bau's missed lessons. A plan
    // value of 0 or less is no unit, and Bau and Web are passed over because they have missed
    // lessons themselves on this day. A set `freed` ends both loops, so slot, freed and klasse
    // belong together.
    for (std::size_t e = 1; e <= day().EintragZahl && !freed; ++e) {
        const TVertretungseintrag& x = day().Eintraege[e];
        if (x.isAbsence() || x.Lehrer != teacher("Bau") || !x.Slot)
            continue;
        for (std::size_t t = 1; t <= plan.LehrerZahl && !freed; ++t) {
            const int unit = plan.teacher(t) ? plan.teacher(t)->Plan[x.Slot] : 0;
            if (unit <= 0 || t == teacher("Bau") || t == teacher("Web") || !plan.unit(static_cast<std::size_t>(unit)))
                continue;
            slot = x.Slot;
            freed = t;
            klasse = plan.unit(static_cast<std::size_t>(unit))->Klasse;
        }
    }
    ASSERT_NE(freed, 0u);
    ASSERT_NE(klasse, 0u);
    TMehrarbeitsstatistik& stat = *ctx().Statistik;
    const tstundenplaninfo* info = ctx().timetable(day().PlanIndex);
    ASSERT_TRUE(info && info->StatistikVerknuepft && freed < info->Lehrerzeilen.size());
    // The statistics number their teachers differently from the plan. Lehrerzeilen translates the
    // plan's number into a statistics row, which is why the link and the size of the table are
    // checked first. Row 0 would mean that he has no row there.
    const std::size_t row = info->Lehrerzeilen[freed];
    const std::size_t column = GetStatisticsMonthColumn(ctx(), stat, day().Datum, true);
    ASSERT_NE(row, 0u);
    ASSERT_NE(column, 0u);
    // His lessons of the day with that class, each a minus hour once the class is away.
    int lessons = 0;
    // Counts by adding the truth value of the condition, 0 or 1 per period. A period without a
    // slot gives unit 0 and adds nothing. If he teaches the class in periods 2 and 5, lessons
    // becomes 2.
    for (std::size_t p = 1; p <= plan.StundenProTag; ++p) {
        const std::size_t s = plan.slotAt(day().Wochentag, p);
        const int unit = s ? plan.teacher(freed)->Plan[s] : 0;
        lessons += unit > 0 && plan.unit(static_cast<std::size_t>(unit)) &&
                   plan.unit(static_cast<std::size_t>(unit))->Klasse == klasse;
    }
    // Taken before the class is entered as absent, and used twice: for the rise by `lessons` and
    // for the return at the end. Starting at 0 with 2 lessons, the minus count goes to 2, stays 2
    // while he substitutes, and is 0 again once the class is back.
    const int minusAtFirst = stat.Lehrer[row].Minus[column];
    const std::vector<std::size_t> rows = AbsenceRows(ctx(), day());
    // The class is written into the last absence row, and TakeOverAbsences then applies it to the
    // day. The counters are read after that call, because the minus hours are expected from it and
    // not from the later choice of a substitute.
    CommitAbsenceCell(ctx(), day(), rows.back(), 'A', GetEntityShortName(plan, EntityKind::Classes, klasse));
    TakeOverAbsences(ctx(), day());
    const int minusBefore = stat.Lehrer[row].Minus[column];
    const int plusBefore = stat.Lehrer[row].Plus[column];
    EXPECT_EQ(minusBefore, minusAtFirst + lessons) << "the lessons his absent class leaves him are offset at once";

    std::size_t entry = 0;
    // Searched after the absences were taken over, so the number fits the day as it now stands.
    for (std::size_t e = 1; e <= day().EintragZahl; ++e)
        if (!day().Eintraege[e].isAbsence() && day().Eintraege[e].Lehrer == teacher("Bau") && day().Eintraege[e].Slot == slot)
            entry = e;
    ASSERT_NE(entry, 0u);
    SubstituteTeacherChoice choice(ctx(), day(), entry, false, 1, fixed());
    std::size_t candidate = 0;
    for (std::size_t i = 1; i <= choice.count(); ++i)
        if (choice.candidate(i).Lehrer == freed)
            candidate = i;
    ASSERT_NE(candidate, 0u) << "the freed teacher is offered";
    EXPECT_TRUE(choice.candidate(candidate).Merkmale & CandidateFlag::InPlaceOfClass);
    SubstitutionWarnings warnings;
    // The callback answers yes to whatever it is asked, so a question about this teacher cannot
    // stop the choice.
    ASSERT_TRUE(choice.choose(candidate, false, false, [](const std::string&) { return true; }, warnings));
    EXPECT_EQ(stat.Lehrer[row].Plus[column], plusBefore + 1);
    EXPECT_EQ(stat.Lehrer[row].Minus[column], minusBefore) << "the freed lesson stays a minus hour";

    // This takes back the choice of the substitute; the class is still absent, which is why its
    // removal follows as a separate step.
    ASSERT_TRUE(session->Undo());
    EXPECT_EQ(stat.Lehrer[row].Plus[column], plusBefore);

    // With the class back the minus hours go again.
    for (std::size_t r : AbsenceRows(ctx(), day()))
        if (day().Eintraege[r].Klasse == klasse)
            CommitAbsenceCell(ctx(), day(), r, 'A', "");
    TakeOverAbsences(ctx(), day());
    EXPECT_EQ(stat.Lehrer[row].Minus[column], minusAtFirst);
}

TEST_F(TeacherChoice, TheCurrentSubstituteAgainChangesNothing)
{
    const std::size_t e = lessonOf("Web", "Mo 2");
    ASSERT_NE(e, 0u);
    {
        SubstituteTeacherChoice first(ctx(), day(), e, false, 1, fixed());
        ASSERT_GT(first.count(), 0u);
        SubstitutionWarnings w;
        first.choose(1, false, false, {}, w);
    }
    const std::size_t entry = lessonOf("Web", "Mo 2");
    // A copy that keeps the first choice, so that the second one is compared with a fixed value
    // and not with the entry it works on.
    const TVertretungseintrag chosen = day().Eintraege[entry];
    SubstituteTeacherChoice again(ctx(), day(), entry, false, 1, fixed());
    // With a substitute already entered, the list opens on his row, wherever the ranking has put
    // him.
    const std::size_t row = again.initialRow();
    ASSERT_GT(row, 0u);
    EXPECT_EQ(again.candidate(row).Lehrer, chosen.Vertreter);
    EXPECT_FALSE(again.secondTeacherOffered(row));
    SubstitutionWarnings w;
    const std::string hint = session->undoHint();
    // The result is true although nothing changes: it reports that the choice was accepted, not
    // that the day was altered.
    EXPECT_TRUE(again.choose(row, false, false, {}, w));
    EXPECT_EQ(day().Eintraege[entry].Vertreter, chosen.Vertreter);
    EXPECT_EQ(session->undoHint(), hint);
}

TEST_F(TeacherChoice, CancellingTheLessonMarksItAndUndoTakesItBack)
{
    const std::size_t e = lessonOf("Bau", "Mo 1");
    ASSERT_NE(e, 0u);
    SubstituteTeacherChoice choice(ctx(), day(), e, false, 1, fixed());
    EXPECT_EQ(choice.cancelCaption(), "Entf\xE4llt");
    choice.cancelLesson();
    const TVertretungseintrag& x = day().Eintraege[e];
    EXPECT_EQ(x.kind(), EntryKind::Entfaellt);
    EXPECT_EQ(x.Kommentar.view(), "entf\xE4llt");
    EXPECT_EQ(x.Vertreter, 0);
    // Art is an index into Vertretungsarten, so the sign is read through the table. It has to
    // agree with the kind held in the flags, as both are set by the cancellation.
    EXPECT_EQ(Vertretungsarten[x.Art].Zeichen, 'e');
    ASSERT_TRUE(session->Undo());
    EXPECT_NE(day().Eintraege[lessonOf("Bau", "Mo 1")].kind(), EntryKind::Entfaellt);
}

TEST_F(TeacherChoice, MarkedModeWorksOnTheFirstMarkedEntry)
{
    const std::size_t a = lessonOf("Bau", "Mo 5");
    ASSERT_NE(a, 0u);
    SetEntryMarked(day(), a, true);
    // The entry number is 0 and the marks decide instead. The 0 before the random source selects
    // the order by teacher number, where the other tests pass 1 for the order by points.
    SubstituteTeacherChoice choice(ctx(), day(), 0, true, 0, fixed());
    ASSERT_TRUE(choice.valid());
    EXPECT_EQ(choice.entry(), a);
    EXPECT_FALSE(choice.chainsAllowed());
    // Teacher order in mode 0.
    for (std::size_t i = 2; i <= choice.count(); ++i)
        EXPECT_LT(choice.candidate(i - 1).Lehrer, choice.candidate(i).Lehrer);
    // The entry is still marked here, but without marked mode the number 0 names no lesson and the
    // choice is invalid.
    SubstituteTeacherChoice none(ctx(), day(), 0, false, 1, fixed());
    EXPECT_FALSE(none.valid());
}

TEST(TeacherChoiceTexts, TheRemovalQuestionIsCutLikeTheDialogShowsIt)
{
    EXPECT_EQ(RemovalQuestion("Meier"), "Soll Meier aus anderer Vertretung entfernt werden?");
    const std::string longName(60, 'x');
    const std::string q = RemovalQuestion(longName);
    // The name is cut to 40 characters, the sentence around it is not: 5 for "Soll " with its
    // space, 40 for the name and 40 for the rest make 85.
    EXPECT_EQ(q.size(), 85u);
    EXPECT_EQ(q.substr(0, 45), "Soll " + std::string(40, 'x'));
}

TEST(TeacherChoiceWeeks, TheWeekButtonsStopAtTheirLimits)
{
    TTagesplan day;
    day.Datum = 50000;
    struct Case {
        std::int32_t start;
        bool forward;
        bool moves;
    };
    // A start of 0 stands for no week and does not move. Otherwise the limits bound the start
    // before the step: from 50035 it may go on to 50042, from 50036 no more, and from 49980 it may
    // go back to 49973, from 49979 no more. A refused step leaves the start as it was.
    const Case cases[] = {
        {0, true, false},          {0, false, false},          {50000 + 35, true, true},
        {50000 + 36, true, false}, {50000 - 20, false, true}, {50000 - 21, false, false},
    };
    for (const Case& c : cases) {
        std::int32_t start = c.start;
        EXPECT_EQ(StepPlanWeek(day, start, c.forward), c.moves) << c.start;
        EXPECT_EQ(start, c.moves ? c.start + (c.forward ? 7 : -7) : c.start);
    }
}

TEST(TeacherChoiceColumns, EachColumnGetsWhatItsTextsNeedWhereRoomAllows)
{
    // Shares are relative to their sum. In the third case 1000, 9000 and 10000 of 400 pixels give
    // 20, 180 and 200. The first column needs 120, so 100 are missing, while the others can spare
    // 140 and 160. They give 46 and 54, in that proportion, which leaves 134 and 146. A share of
    // -1 marks a hidden column and takes no part.
    struct Case {
        const char* what;
        std::vector<std::int16_t> shares;
        std::vector<int> needs;
        int available;
        int lastFloor;
        std::vector<int> widths;
    } const cases[] = {
        {"the shares when every column has enough", {10000, 10000}, {50, 50}, 400, 40, {200, 200}},
        {"a narrow share widened, the room taken from the wide one", {2000, 18000}, {100, 50}, 400, 40, {100, 300}},
        {"spare room given in proportion to what each spares",
         {1000, 9000, 10000},
         {120, 40, 40},
         400,
         30,
         {120, 134, 146}},
        {"too little room: the reasons give way down to their floor", {5000, 5000}, {150, 200}, 300, 60, {150, 150}},
        {"not even the floor: the list scrolls", {5000, 5000}, {150, 200}, 180, 60, {150, 60}},
        {"hidden columns stay hidden", {-1, 10000, 10000}, {80, 60, 60}, 200, 30, {-1, 100, 100}},
        {"rounding's pixels go to the last column", {6667, 6667, 6666}, {10, 10, 10}, 100, 10, {33, 33, 34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> widths = FitCandidateColumnWidths(c.shares, c.needs, c.available, c.lastFloor);
        EXPECT_EQ(widths, c.widths);
    }
}

// With the weight "Verlegungskette" above 0 the choice searches the relocation chains of the
// entry's day; a teacher who starts one is listed with " Kette", ranks higher the more the
// weight counts, and carries the chain out when chosen. Instead lessons count only late on the
// same day, so that a chain is what some teachers offer; Web's Monday period 2 has chains on
// the example day.
TEST_F(TeacherChoice, ATeacherStartingARelocationChainIsListedWithKetteAndRanksByItsWeight)
{
    for (const char* key : {"G_STATT11", "G_STATT01", "G_STATT06"})
        ctx().Gewichte[key] = 0;
    const std::size_t e = lessonOf("Web", "Mo 2");
    ASSERT_NE(e, 0u);
    // The row of the first chain teacher and his criteria text, for a weight.
    struct Seen {
        // Row 0 means that nobody was found. The number of chains is filled in even then.
        std::size_t chains = 0, row = 0;
        std::uint16_t teacher = 0;
        std::string criteria;
    };
    const TeacherChoiceColumns columns;
    // With teacher 0 it stops at the first row carrying the chain flag; with a number it finds
    // that teacher whether he has a chain or not. The weight is set before the choice is built,
    // since the search for chains is part of building it.
    auto look = [&](int weight, std::uint16_t teacher) {
        ctx().Gewichte["G_KETTE"] = weight;
        SubstituteTeacherChoice choice(ctx(), day(), e, false, 1, fixed());
        Seen seen;
        seen.chains = choice.chains().Zahl;
        for (std::size_t r = 1; r <= choice.count(); ++r) {
            const TVertretungskandidat& c = choice.candidate(r);
            if ((teacher && c.Lehrer == teacher) || (!teacher && (c.Merkmale & CandidateFlag::Chain))) {
                seen = {seen.chains, r, c.Lehrer, choice.rowTexts(r, columns).back()};
                break;
            }
        }
        return seen;
    };
    const Seen off = look(0, 0);
    EXPECT_EQ(off.chains, 0u) << "no weight, no search";
    EXPECT_EQ(off.row, 0u);
    const Seen low = look(1, 0);
    ASSERT_GT(low.chains, 0u);
    ASSERT_NE(low.row, 0u) << "a teacher starts a chain";
    EXPECT_NE(low.criteria.find(" Kette"), std::string::npos) << low.criteria;
    // Follows the same teacher instead of the first chain row, because another teacher with a
    // chain might lead the list at this weight.
    const Seen high = look(60, low.teacher);
    ASSERT_NE(high.row, 0u);
    EXPECT_NE(high.criteria.find(" Kette"), std::string::npos) << high.criteria;
    // If he is already first at weight 1 he cannot rise, so the comparison is made for lower rows.
    if (low.row > 1) {
        EXPECT_LT(high.row, low.row) << "the weight lifts him";
    }
    EXPECT_EQ(high.row, 1u) << "a weight of 60 puts him first";
    // Searching by number still finds him without a chain, which allows checking that the note is
    // gone and his place has dropped.
    const Seen none = look(0, low.teacher);
    ASSERT_NE(none.row, 0u);
    EXPECT_EQ(none.criteria.find(" Kette"), std::string::npos) << none.criteria;
    EXPECT_GT(none.row, 1u) << "without the weight he is not first";

    // Chosen, he brings his lesson forward into the gap, and the lesson he leaves is filled on.
    ctx().Gewichte["G_KETTE"] = 60;
    // The last look left the weight at 0, so it had to be raised again before this choice was
    // built; otherwise it would hold no chain to carry out.
    SubstituteTeacherChoice choice(ctx(), day(), e, false, 1, fixed());
    ASSERT_EQ(choice.candidate(1).Lehrer, low.teacher);
    // For a candidate who starts a chain, Bezug is the number of that chain, from 1 to Zahl.
    const std::size_t chain = choice.candidate(1).Bezug;
    ASSERT_GE(chain, 1u);
    ASSERT_LE(chain, choice.chains().Zahl);
    // Copied before choosing, so that the expected slot and number of steps come from the chain as
    // it was offered.
    const TKette k = choice.chains().Ketten[chain];
    const std::size_t entries = day().EintragZahl;
    SubstitutionWarnings warnings;
    ASSERT_TRUE(choice.choose(1, false, false, {}, warnings));
    const std::size_t now = lessonOf("Web", "Mo 2");
    ASSERT_NE(now, 0u);
    EXPECT_EQ(day().Eintraege[now].Vertreter, low.teacher);
    EXPECT_EQ(day().Eintraege[now].kind(), EntryKind::Statt);
    EXPECT_EQ(day().Eintraege[now].VerlegtVon, k.Schritt[1].Slot);
    // A chain of two steps adds two entries. The single Undo below has to remove them together
    // with the substitute.
    EXPECT_EQ(day().EintragZahl, entries + k.Schritte) << "a row for each moved lesson's slot";
    ASSERT_TRUE(session->Undo());
    EXPECT_EQ(day().EintragZahl, entries);
    EXPECT_EQ(day().Eintraege[lessonOf("Web", "Mo 2")].Vertreter, 0);
}
