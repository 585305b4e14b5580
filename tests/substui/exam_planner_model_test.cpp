/*
 * Drives the exam planner's model without a user interface and checks what it writes into the exam
 * plan, the day records and the exam file. Most tests build an exam day in the same order, each
 * step resting on the one before: bounds of the exam period, exam days, chosen day, supervised
 * periods, positions per room, exam rooms. From then on grid columns and cells are the window onto
 * the result. One fixture runs a whole session on copied example data, the other a small school in
 * memory with two timetables. The model and the tests work on the same context, so day records
 * fetched here show what the model has entered, and the other way round.
 */
#include "substui/exam_planner_model.h"

#include "session_fixture.h"
#include "subst_fixture.h"

#include "plandata/auswahlmenge.h"
#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "platform/files.h"
#include "substdata/day_records.h"
#include "substdata/exam_days.h"
#include "substdata/exam_file.h"
#include "substdata/day_lessons.h"
#include "substdata/presence_tests.h"
#include "substdata/statistics.h"
#include "substdata/timetables.h"
#include "substui/day_grids_model.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace korva;
namespace fs = std::filesystem;

namespace {

// Ignores the number of candidates and yields index 0, so a choice made through it comes out the
// same on every run.
const CandidateRandom kFirst = [](std::size_t) { return std::size_t{0}; };

// Answers a teacher conflict with 0 and notes the teacher, so that a test can also prove that no
// conflict came up at all.
struct DeclineConflicts final : SubstituteAsk {
    int chooseConflictSolution(const TeacherConflict& c) override
    {
        asked.push_back(c.teacher);
        return 0;
    }
    std::vector<std::size_t> asked;
};

// Members are the numbers the timetable uses for rooms, units or teachers, which count from 1.
// Naming a member twice has no further effect, as the result is a set.
TAuswahlMenge setOf(std::initializer_list<std::size_t> members)
{
    TAuswahlMenge s;
    for (std::size_t m : members)
        IncludeSetMember(m, s);
    return s;
}

// The example school, its planner started on a Tuesday in December.
class ExamPlannerOnExample : public ::testing::Test {
protected:
    // The data must be in the folder before the session is built on it, and the session is started
    // here so that the tests find its open day ready.
    ExamPlannerOnExample()
    {
        subst_ui_tests::CopyExampleData(folder.path());
        session = std::make_unique<Dremola2Session>(
            subst_ui_tests::EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 15), &clock));
        session->Start();
    }
    SubstContext& ctx() { return session->context(); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // session goes before the clock whose address it was given and before the folder that holds
    // its data.
    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
    std::unique_ptr<Dremola2Session> session;
};

// Follows one exam day through the whole round: set up, proposals, filled grid, one supervisor
// moved, saved and opened again.
TEST_F(ExamPlannerOnExample, AnExamDayIsPlannedFromProposalsIntoTheSupervisionGrid)
{
    ASSERT_NE(session->openDay(), nullptr);
    ExamPlannerModel model(ctx(), session->openDay()->Plan, kFirst);
    EXPECT_TRUE(model.openingMessages().empty());
    EXPECT_FALSE(model.examPagesVisible()) << "no exam days yet";

    // Lies strictly inside the period of Monday to Friday chosen next, whose five days are school
    // days.
    const std::int32_t wednesday = subst_ui_tests::Date(2026, 12, 16);
    std::vector<std::string> messages, refusals;
    model.SetFrom(subst_ui_tests::Date(2026, 12, 14), messages);
    model.SetTo(subst_ui_tests::Date(2026, 12, 18), messages);
    ASSERT_EQ(model.SchoolDays().size(), 5u);
    model.ChooseExamDays({wednesday}, refusals, messages);
    EXPECT_TRUE(refusals.empty());
    ASSERT_EQ(model.plan().Tage.size(), 1u);
    EXPECT_TRUE(model.examPagesVisible());
    EXPECT_EQ(model.ExamDaysText(), "16.12.26");
    ASSERT_GE(model.plan().Namen.size(), 4u) << "the registry knows the timetable's teachers";

    model.SelectDay(1);
    // Bit p of the mask stands for period p. Bits 2 and 3 give the value 12, and the grid then
    // lists the periods 2 and 3.
    model.SetPeriods((1 << 2) | (1 << 3), 0, 0, messages);
    model.SetPositionsPerRoom(2);
    model.SetExamRooms(setOf({1, 2}), messages);
    // Each chosen room becomes an exam of its own, so the rooms 1 and 2 give two exams.
    ASSERT_EQ(model.plan().Tage[0]->Pruefungen.size(), 2u);
    // Exams count from 1 here; 0 shows the columns of both exams together, hence 2 rooms times 2
    // positions make 4 columns.
    model.SelectExam(0);
    EXPECT_EQ(model.GridPeriods(), (std::vector<std::size_t>{2, 3}));
    const std::vector<ExamGridColumn> columns = model.GridColumns();
    ASSERT_EQ(columns.size(), 4u) << "two rooms with two supervisors";
    for (const ExamGridColumn& c : columns)
        EXPECT_EQ(model.Cell(c, 2).look, ExamCellLook::Open);

    std::vector<ExamProposal> proposals = model.ComputeProposals();
    ASSERT_EQ(proposals.size(), 2u) << "one per supervised period";
    for (const ExamProposal& p : proposals) {
        EXPECT_EQ(p.open, 4u);
        EXPECT_GE(p.candidates.size(), 4u);
        // The fewer teachers are left over, the higher the value. With 4 open positions and 4
        // candidates it is 400 / 1 = 400; with 10 candidates it is 400 / 7, cut to 57.
        EXPECT_EQ(p.value, static_cast<std::int32_t>(4 * 100 / (p.candidates.size() - 4 + 1)));
    }
    // Copied now because the list is computed afresh further down, where the filled period has
    // moved to another place.
    const std::size_t period = proposals[0].period;
    const std::vector<std::string> texts = model.ApplyProposal(proposals[0]);
    for (const std::string& t : texts)
        EXPECT_EQ(t.find("zu wenig"), std::string::npos) << t;

    // A set drops repeated names, so four names over four columns prove that nobody was put into
    // two positions of the same period.
    std::set<std::string> names;
    for (const ExamGridColumn& c : model.GridColumns()) {
        const ExamGridCell cell = model.Cell(c, period);
        EXPECT_NE(cell.look, ExamCellLook::Open);
        EXPECT_NE(cell.look, ExamCellLook::NotNeeded);
        names.insert(cell.text);
    }
    EXPECT_EQ(names.size(), 4u) << "four different supervisors";
    proposals = model.ComputeProposals();
    ASSERT_EQ(proposals.size(), 2u);
    EXPECT_NE(proposals[0].period, period) << "the filled period goes to the end";
    // A period without open positions gets this fixed low value, which sorts it behind the one
    // still to be filled.
    EXPECT_EQ(proposals[1].value, -10000);

    // The teacher list shows where each supervises; one is moved to another position.
    std::size_t supervising = 0;
    // Keeps the last row that has a supervision. Names count from 1, so a 0 left over means that
    // nobody was found.
    for (const ExamTeacherRow& row : model.RankTeachers(true))
        if (!model.SupervisionsOf(row.name).empty())
            supervising = row.name;
    ASSERT_NE(supervising, 0u);
    const std::vector<ExamSupervision> own = model.SupervisionsOf(supervising);
    // One period has been filled, with four different teachers, so a supervisor can have exactly
    // one supervision.
    ASSERT_EQ(own.size(), 1u);
    EXPECT_NE(own[0].text.find("(16.12.) "), std::string::npos) << own[0].text;
    const auto possible = model.PossibleSupervisions(supervising, &own[0]);
    ASSERT_FALSE(possible.empty());
    // The target must differ in period or exam. One that differed in the position alone could not
    // be told from the old place by the checks after the move.
    const auto other = std::find_if(possible.begin(), possible.end(),
                                    [&](const TPruefungsvorschlag& v) {
                                        return v.Stunde != own[0].period || v.Pruefung != own[0].exam;
                                    });
    ASSERT_NE(other, possible.end());
    DeclineConflicts ask;
    // Handing over the old supervision makes this a move and not a second duty: afterwards the
    // teacher still has exactly one.
    model.ChooseSupervision(supervising, &own[0], *other, ask);
    const std::vector<ExamSupervision> moved = model.SupervisionsOf(supervising);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].period, other->Stunde);
    EXPECT_EQ(moved[0].exam, other->Pruefung);

    // Everything survives the exam file.
    std::string error;
    ASSERT_TRUE(model.Save(error)) << error;
    // Built on the same context after saving, the second model has to find the day and both its
    // exams in what the first one wrote.
    ExamPlannerModel again(ctx(), session->openDay()->Plan, kFirst);
    ASSERT_EQ(again.plan().Tage.size(), 1u);
    EXPECT_EQ(again.plan().Tage[0]->Pruefungen.size(), 2u);
}

// Types into a single cell, one room with one position in period 2, so that each entry meets the
// state the previous one left.
TEST_F(ExamPlannerOnExample, TypedCellsEnterClearAndBlockPositions)
{
    ExamPlannerModel model(ctx(), session->openDay()->Plan, kFirst);
    std::vector<std::string> messages, refusals;
    const std::int32_t wednesday = subst_ui_tests::Date(2026, 12, 16);
    model.SetFrom(wednesday, messages);
    model.SetTo(wednesday, messages);
    model.ChooseExamDays({wednesday}, refusals, messages);
    model.SelectDay(1);
    model.SetPeriods(1 << 2, 0, 0, messages);
    model.SetPositionsPerRoom(1);
    model.SetExamRooms(setOf({1}), messages);
    model.SelectExam(1);
    const ExamGridColumn column = model.GridColumns().at(0);
    // Proposals name their candidates by the teacher numbers of this timetable, while a cell is
    // typed and shown with short names.
    const tdaten2& t = *model.timetableOfDay(1);
    DeclineConflicts ask;
    // A teacher free in the period: the one the proposals would take first.
    const std::string free = t.teacher(model.ComputeProposals().at(0).candidates.at(0))->Kuerzel.str();

    // What is typed, the text the cell shows afterwards and its look. The typed text may differ
    // from the shown one, since cleared and blocked cells show the short name of a special hour.
    struct Step {
        const char* typed;
        std::string shown;
        ExamCellLook look;
    };
    // The first two special hours lend their short names to the cells: number 0 to a position
    // still open, number 1 to one that needs nobody.
    const std::string open = t.Sonderstunden[0].Kuerzel.str();
    const std::string blocked = t.Sonderstunden[1].Kuerzel.str();
    const Step steps[] = {
        {free.c_str(), free, ExamCellLook::Teacher},
        {"xyz", open, ExamCellLook::Open}, // neither a teacher nor a special hour: cleared, still needed
        {free.c_str(), free, ExamCellLook::Teacher},
        {" ----", blocked, ExamCellLook::NotNeeded},
    };
    // The steps depend on their order. The teacher is entered a second time so that the blocking
    // text meets an occupied cell and not one already cleared.
    for (const Step& s : steps) {
        model.CommitCell(column, 2, s.typed, ask);
        const ExamGridCell cell = model.Cell(column, 2);
        EXPECT_EQ(cell.text, s.shown) << s.typed;
        EXPECT_EQ(cell.look, s.look) << s.typed;
    }
    // The teacher came from the proposals for this very period, so entering him raised no
    // conflict, nor did clearing or blocking.
    EXPECT_TRUE(ask.asked.empty());
    // A position marked as not needed is opened again; a cell beyond the exam days is none.
    EXPECT_TRUE(model.ReopenCell(column, 2));
    EXPECT_EQ(model.Cell(column, 2).look, ExamCellLook::Open);
    // Days count from 1. With one exam day planned, the day tried here is 2.
    ExamGridColumn beyond = column;
    beyond.day = model.plan().Tage.size() + 1;
    EXPECT_FALSE(model.ReopenCell(beyond, 2));
    beyond = column;
    // Positions count from 1 as well, so 0 names none and nothing is reopened.
    beyond.position = 0;
    EXPECT_FALSE(model.ReopenCell(beyond, 2));
}

// Changes the positions per room and the supervised periods of an exam that already exists, then
// fills it and removes supervisors with and without exceptions.
TEST_F(ExamPlannerOnExample, PositionsFollowTheDayAndRemovalKeepsWhatWasAsked)
{
    ExamPlannerModel model(ctx(), session->openDay()->Plan, kFirst);
    std::vector<std::string> messages, refusals;
    const std::int32_t wednesday = subst_ui_tests::Date(2026, 12, 16);
    model.SetFrom(wednesday, messages);
    model.SetTo(wednesday, messages);
    model.ChooseExamDays({wednesday}, refusals, messages);
    model.SelectDay(1);
    model.SetPeriods((1 << 2) | (1 << 3) | (1 << 4), 0, 0, messages);
    model.SetPositionsPerRoom(2);
    model.SetExamRooms(setOf({1}), messages);
    // Bound once and read after every change below, so the test relies on the model altering this
    // exam in place and not replacing it.
    TPruefungseintrag& exam = *model.plan().Tage[0]->Pruefungen[0];

    // Three supervisors in every supervised period, then one.
    model.SetPositionsPerRoom(3);
    // The array is read as period first, then position, both from 1. A 0 means that there is no
    // such position in that period.
    EXPECT_EQ(exam.Aufsichtszahl, 3);
    for (std::size_t p : {2, 3, 4})
        EXPECT_EQ(exam.Aufsichten[p][3], ExamPosition::Exists) << p;
    EXPECT_EQ(exam.Aufsichten[5][3], 0) << "an unsupervised period needs nobody";
    // Going from three to one takes the positions 2 and 3 away again; the grid shrinks to one
    // column with them.
    model.SetPositionsPerRoom(1);
    EXPECT_EQ(model.GridColumns().size(), 1u);
    for (std::size_t k : {2, 3})
        EXPECT_EQ(exam.Aufsichten[2][k], 0) << k;

    // A period given up loses its positions; taken back, it is needed and empty again.
    model.SetPeriods((1 << 2) | (1 << 4), 0, 0, messages);
    EXPECT_EQ(exam.Aufsichten[3][1], 0);
    model.SetPeriods((1 << 2) | (1 << 3) | (1 << 4), 0, 0, messages);
    EXPECT_EQ(exam.Aufsichten[3][1], ExamPosition::Exists);

    // The list is computed once and then worked through: periods 2, 3 and 4 with one position
    // each, so that afterwards no cell is open.
    for (const ExamProposal& p : model.ComputeProposals())
        model.ApplyProposal(p);
    model.SelectDay(1);
    model.SelectExam(1);
    const ExamGridColumn column = model.GridColumns().at(0);
    for (std::size_t p : {2, 3, 4})
        ASSERT_NE(model.Cell(column, p).look, ExamCellLook::Open) << p;
    // With the last two flags set, the day's first and last supervision survive: of the periods 2,
    // 3 and 4 only 3 is opened again.
    model.RemoveSupervisors({false, false, true, true});
    model.SelectDay(1);
    EXPECT_NE(model.Cell(column, 2).look, ExamCellLook::Open) << "the first supervision stays";
    EXPECT_EQ(model.Cell(column, 3).look, ExamCellLook::Open);
    EXPECT_NE(model.Cell(column, 4).look, ExamCellLook::Open) << "the last supervision stays";
    // Default options make no exception, so the two supervisions spared before go as well. The
    // positions themselves stay and are shown as open.
    model.RemoveSupervisors({});
    model.SelectDay(1);
    for (std::size_t p : {2, 3, 4})
        EXPECT_EQ(model.Cell(column, p).look, ExamCellLook::Open) << p;
}

// Calls the leaders of the chosen courses to supervise in period 2 and checks how the exam grows
// to make room for them.
TEST_F(ExamPlannerOnExample, CourseLeadersAreCalledIntoThePeriod)
{
    // How many different leaders the courses have, and how many positions the exam should have
    // afterwards. It starts with 2: four leaders raise it to 4, twelve raise it only to 9.
    struct Case {
        std::size_t leaders;
        int positions;
    };
    // The passes share one session, so each ends by deleting its exam data; otherwise the second
    // would start with the day of the first.
    for (const Case& c : {Case{4, 4}, Case{12, 9}}) {
        ExamPlannerModel model(ctx(), session->openDay()->Plan, kFirst);
        std::vector<std::string> messages, refusals;
        const std::int32_t wednesday = subst_ui_tests::Date(2026, 12, 16);
        model.SetFrom(wednesday, messages);
        model.SetTo(wednesday, messages);
        model.ChooseExamDays({wednesday}, refusals, messages);
        model.SelectDay(1);
        model.SetPeriods((1 << 2) | (1 << 3), 0, 0, messages);
        model.SetPositionsPerRoom(2);
        model.SetExamRooms(setOf({1}), messages);
        model.SelectExam(1);
        const tdaten2& t = *model.timetableOfDay(1);
        // Courses of as many different teachers.
        TAuswahlMenge units;
        std::set<std::size_t> teachers;
        // A unit is taken only if it has a teacher not met before, because insert reports whether
        // the number was new. The chosen units therefore number as many as the teachers.
        for (std::size_t u = 1; u <= t.EinheitenZahl && teachers.size() < c.leaders; ++u)
            if (t.unit(u)->Lehrer && teachers.insert(t.unit(u)->Lehrer).second)
                IncludeSetMember(u, units);
        ASSERT_EQ(teachers.size(), c.leaders);
        model.SetCourses(units);
        bool grown = false;
        const std::vector<std::string> texts = model.CourseLeadersInPeriod(2, grown);
        EXPECT_TRUE(grown);
        TPruefungseintrag& exam = *model.plan().Tage[0]->Pruefungen[0];
        EXPECT_EQ(exam.Aufsichtszahl, c.positions) << c.leaders;
        // Period 3 is checked although the leaders were called into period 2, as the number of
        // positions belongs to the exam and not to one period.
        EXPECT_EQ(exam.Aufsichten[3][c.positions], ExamPosition::Exists) << "the new positions are needed in every period";
        int placed = 0;
        // Open positions are skipped, since not every leader needs to find a place. What must hold
        // is that at least one does and that those placed are leaders of the chosen courses.
        for (const ExamGridColumn& col : model.GridColumns()) {
            const ExamGridCell cell = model.Cell(col, 2);
            if (cell.look == ExamCellLook::Open)
                continue;
            ++placed;
            EXPECT_EQ(cell.look, ExamCellLook::CourseLeader) << cell.text;
            // The short name is turned back into a teacher number. An unknown name cannot slip
            // through as 0, because units without a teacher were left out of the set.
            EXPECT_TRUE(teachers.count(FindEntityByShortName(t, EntityKind::Teachers, cell.text))) << cell.text;
        }
        EXPECT_GT(placed, 0);
        EXPECT_LE(placed, c.positions);
        // A leader who teaches then leaves a lesson to be substituted.
        const std::string all = texts.empty() ? std::string() : texts[0];
        DayHandle d = GetDayPlan(ctx(), wednesday);
        // The report decides who is checked: a leader it does not name had no lesson to leave, or
        // was not placed, and is passed over.
        for (std::size_t teacher : teachers) {
            const std::string name = t.teacher(teacher)->Name.str();
            if (all.find(name + " muss im Unterricht vertreten werden.") == std::string::npos)
                continue;
            bool lesson = false;
            // The entries of a day count from 1 up to and including EintragZahl.
            for (std::size_t i = 1; i <= d->EintragZahl; ++i) {
                const TVertretungseintrag& e = d->Eintraege[i];
                // Looks for the lesson he leaves. Absence records and the exam supervision itself
                // are ruled out, and the slot must be period 2 on weekday 3, the Wednesday.
                lesson |= !e.isAbsence() && !e.has(EntryFlag::Exam) && e.Lehrer == teacher &&
                          e.Slot == t.slotAt(3, 2);
            }
            EXPECT_TRUE(lesson) << name;
        }
        // The handle is given back before the model goes on to delete the exam data.
        d.release();
        model.DeleteAllExamData();
    }
}

// One course with one leader and one position, so that the leader's cell, the report and the entry
// left behind can be checked exactly. The cases differ in what he is busy with in that period.
TEST_F(ExamPlannerOnExample, ACourseLeaderLeavesHisSubstitutedSpecialHourOrHisBreakDutyToBeSubstituted)
{
    const std::int32_t wednesday = subst_ui_tests::Date(2026, 12, 16);
    const std::size_t weekday = 3;
    // A special hour that is on the list of those to be substituted, one that is not, and a break
    // supervision just before the period.
    enum Busy { SubstitutedSpecialHour, OtherSpecialHour, BreakDutyBefore };
    struct Case {
        Busy busy;
        const char* told; // after his long name; empty: he is placed without a word
    };
    const Case cases[] = {
        {SubstitutedSpecialHour, " muss in Seminarsitzung vertreten werden."},
        {OtherSpecialHour, ""},
        {BreakDutyBefore, " muss in einer Aufsicht vertreten werden."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.busy));
        ExamPlannerModel model(ctx(), session->openDay()->Plan, kFirst);
        std::vector<std::string> messages, refusals;
        model.SetFrom(wednesday, messages);
        model.SetTo(wednesday, messages);
        model.ChooseExamDays({wednesday}, refusals, messages);
        model.SelectDay(1);
        const tdaten2& t = *model.timetableOfDay(1);
        // A teacher of a course who is present and free of lessons in some period; for the special
        // hours his plan gets the seminar there.
        const std::size_t seminar = 9;
        // Makes sure that number 9 really is the seminar, as both the number and the name are
        // relied on below.
        ASSERT_EQ(t.Sonderstunden[seminar].Name.str(), "Seminarsitzung");
        // A 0 stands for not found, since the numbers searched for count from 1. A duty of 0 also
        // means that he has no break supervision.
        std::size_t teacher = 0, period = 0, unit = 0, slot = 0, duty = 0;
        DayHandle d = GetDayPlan(ctx(), wednesday);
        // Takes the first match: once a teacher is found, the conditions of both loops end the
        // search. Periods without a slot on that day yield 0 and are skipped.
        for (std::size_t p = 1; p <= t.StundenProTag && !teacher; ++p) {
            const std::size_t s = t.slotAt(weekday, p);
            for (std::size_t u = 1; u <= t.EinheitenZahl && s && !teacher; ++u) {
                const std::size_t l = t.unit(u)->Lehrer;
                // Passes over units without a teacher, and teachers who have a lesson or an
                // absence in this slot, so that no other duty mixes into the report.
                if (!l || FindTeacherLessonInSlot(ctx(), *d, l, s) != 0 ||
                    !IsTeacherFreeOfAbsenceInSlot(ctx(), *d, l, s, 0, 0))
                    continue;
                const std::size_t before = FindTeacherSupervision(t, l, s, kAufsichtVor);
                // Both sides must agree: the break duty case needs a teacher with a duty before
                // the period, the two special hour cases one without.
                if ((c.busy == BreakDutyBefore) == (before != 0)) {
                    teacher = l;
                    period = p;
                    unit = u;
                    slot = s;
                    duty = before;
                }
            }
        }
        ASSERT_NE(teacher, 0u);
        // The plan is changed in place and the old value kept, because the later cases run on the
        // same timetable and it has to be put back.
        std::int16_t& planCell = d->Plan->Lehrer[teacher]->Plan[slot];
        const std::int16_t kept = planCell;
        // The set holds special hours by their number plus one, so the seminar with number 9 is
        // member 10.
        TAuswahlMenge& substituted = ctx().timetable(d->PlanIndex)->Listen[ListSet::Sonderstunden];
        // A special hour stands in a teacher's plan as its negative number, here -9. The break
        // duty case leaves the plan as it is.
        if (c.busy != BreakDutyBefore)
            planCell = -static_cast<std::int16_t>(seminar);
        // Whether his special hour is one to be substituted is the timetable's choice.
        AssignSetMember(seminar + 1, substituted, c.busy == SubstitutedSpecialHour);
        d.release();

        const std::int32_t mask = 1 << period;
        // The second mask carries the period only in the break duty case, where the supervision
        // before the period is to collide with the duty. In the other cases it is 0.
        model.SetPeriods(mask, c.busy == BreakDutyBefore ? mask : 0, 0, messages);
        model.SetPositionsPerRoom(1);
        model.SetExamRooms(setOf({1}), messages);
        model.SelectExam(1);
        // The single unit has one leader, so no other teacher can show up in the cell or the
        // report.
        model.SetCourses(setOf({unit}));
        bool grown = false;
        const std::vector<std::string> texts = model.CourseLeadersInPeriod(period, grown);
        const std::string all = texts.empty() ? std::string() : texts[0];
        const std::string name = t.teacher(teacher)->Name.str();
        const std::string told = c.told;
        // The whole report is compared, line end included, so an extra line about something else
        // would fail too. For the special hour that needs no substitute it has to be empty.
        EXPECT_EQ(all, told.empty() ? std::string() : name + told + "\r\n");

        // He supervises, and what he leaves stands as an entry of his to be substituted.
        const ExamGridCell cell = model.Cell(model.GridColumns().at(0), period);
        EXPECT_EQ(FindEntityByShortName(t, EntityKind::Teachers, cell.text), teacher) << cell.text;
        // Fetched anew after the model has placed the teacher, so that the entries it added are
        // seen.
        d = GetDayPlan(ctx(), wednesday);
        std::size_t left = 0;
        for (std::size_t i = 1; i <= d->EintragZahl; ++i) {
            const TVertretungseintrag& e = d->Eintraege[i];
            // Only entries marked with the teacher's absence count, which leaves out his
            // supervision of the exam; plain absence records are skipped as well.
            if (e.isAbsence() || e.Lehrer != teacher || !e.has(EntryFlag::TeacherAbsent))
                continue;
            // Klasse holds the number of what he leaves: the duty in a supervision entry, the
            // seminar in one for a special hour.
            if (c.busy == BreakDutyBefore ? e.has(EntryFlag::Supervision) && e.Klasse == duty
                                          : e.has(EntryFlag::SpecialHour) && e.Klasse == seminar) {
                left = i;
                // He would be no substitute for himself, as he is the one called away.
                EXPECT_NE(e.Vertreter, teacher);
            }
        }
        // The entry has to exist exactly when the report names something, so the silent case must
        // leave none.
        EXPECT_EQ(left != 0, !told.empty());
        // Plan and list are put back as they were before the next case searches for a teacher in
        // the same timetable.
        planCell = kept;
        AssignSetMember(seminar + 1, substituted, false);
        d.release();
        model.DeleteAllExamData();
    }
}

// Neither of the two nested folders exists, so the exam file has no place to go. Save must return
// false and give a text for the planner.
TEST_F(ExamPlannerOnExample, SavingReportsAFolderThatCannotBeWritten)
{
    ExamPlannerModel model(ctx(), session->openDay()->Plan, kFirst);
    const fs::path data = ctx().Optionen.vtpfad;
    ctx().Optionen.vtpfad = folder.path() / "fehlt" / "nicht";
    std::string error;
    EXPECT_FALSE(model.Save(error));
    // The real folder is set again before the text is checked, so the session ends with a valid
    // path whatever the outcome.
    ctx().Optionen.vtpfad = data;
    EXPECT_NE(error.find("nicht gespeichert"), std::string::npos) << error;
}

// The small school with a second timetable from Thursday on that has one room more.
class ExamPlannerTimetables : public subst_tests::SubstTest {
protected:
    ExamPlannerTimetables()
    {
        // The first timetable runs up to Wednesday and the second starts on Thursday, so every day
        // from kMonday - 30 to kMonday + 60 belongs to exactly one of them.
        ctx.Stundenplaene[0].Von = subst_tests::kMonday - 30;
        ctx.Stundenplaene[0].Bis = subst_tests::kMonday + 2;
        tstundenplaninfo& second = ctx.Stundenplaene[1];
        second.Plan = subst_tests::MakeSchoolPlan();
        // The second plan is made like the first; this room alone makes the room lists differ, and
        // with that the timetables no longer fit together for exams.
        AddRoom(*second.Plan, "R9");
        second.Aktiv = 1;
        second.Von = subst_tests::kMonday + 3;
        second.Bis = subst_tests::kMonday + 60;
        // Comes last, when both timetables and their dates are in place.
        FillDayCache(ctx);
    }
};

// First the planner picks a day that does not fit and is refused, then such a day is met in a
// stored file, where it is kept but locks the exam pages.
TEST_F(ExamPlannerTimetables, AnExamDayOnATimetableThatDoesNotFitIsRefused)
{
    testing_support::ScriptedDialogs dialogs;
    ExamPlannerModel model(ctx, &plan(), kFirst);
    std::vector<std::string> messages, refusals;
    model.SetFrom(subst_tests::kMonday, messages);
    model.SetTo(subst_tests::kMonday + 4, messages);
    // Thursday lies on the second timetable and is refused with a text of its own, while the other
    // two days are still accepted.
    model.ChooseExamDays({subst_tests::kMonday, subst_tests::kMonday + 1, subst_tests::kMonday + 3}, refusals,
                         messages);
    ASSERT_EQ(model.plan().Tage.size(), 2u) << "Monday and Tuesday stay";
    EXPECT_EQ(model.plan().Tage[1]->Datum, subst_tests::kMonday + 1);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0], IncompatibleExamDayText(subst_tests::kMonday + 3));
    EXPECT_NE(refusals[0].find("14.3.24"), std::string::npos) << refusals[0];
    // The refused day never entered the plan, so the plan as a whole still fits.
    EXPECT_TRUE(model.compatible());

    // A file that already holds such days opens, says so and keeps the exam pages shut.
    auto day = NewExamDay(model.plan());
    // Set up by hand, because ChooseExamDays would turn the Thursday away. Index 1 is the second
    // timetable.
    day->Datum = subst_tests::kMonday + 3;
    day->PlanIndex = 1;
    model.plan().Tage.push_back(std::move(day));
    std::string error;
    ASSERT_TRUE(model.Save(error)) << error;
    ExamPlannerModel reopened(ctx, &plan(), kFirst);
    EXPECT_FALSE(reopened.compatible());
    EXPECT_FALSE(reopened.examPagesVisible());
    ASSERT_EQ(reopened.openingMessages().size(), 1u);
    // The literals are split after \xFC wherever an f follows, because f is a hexadecimal digit
    // and would otherwise be read as part of the escape.
    EXPECT_EQ(reopened.openingMessages()[0],
              "Achtung! Die f\xFCr die Pr\xFC" "fungstage g\xFCltigen Stundenpl\xE4ne sind nicht kompatibel.\r\nDas kann zu "
              "Fehlern bis hin zu Absturz f\xFChren.\r\nSorgen Sie daf\xFCr, dass in allen Stundenpl\xE4nen die K\xFCrzel "
              "f\xFCr Klassen und R\xE4ume\r\ngleich lauten und in der gleichen Reihenfolge stehen.\r\nDie Pr\xFC" "fungstage "
              "k\xF6nnen erst bearbeitet werden, wenn die unpassenden Tage abgew\xE4hlt sind.");
}

// Covers both sides of the limit of 60 days and the question about losing an exam day, with the
// answers laid ready beforehand.
TEST_F(ExamPlannerTimetables, TheLongPeriodAsksBeforeExamDaysAreLost)
{
    testing_support::ScriptedDialogs dialogs;
    ExamPlannerModel model(ctx, &plan(), kFirst);
    EXPECT_EQ(model.periodLimit(), 60);
    std::vector<std::string> messages, refusals;
    model.SetFrom(subst_tests::kMonday, messages);
    model.SetTo(subst_tests::kMonday + 1, messages);
    model.ChooseExamDays({subst_tests::kMonday + 1}, refusals, messages);
    model.plan().Tage[0]->AufsichtenProRaum = 1;

    // 61 days before the exam day: answered No, the old first day stays.
    dialogs.answer(platform::Button::No, "7 Wochen");
    model.SetFrom(subst_tests::kMonday - 60, messages);
    EXPECT_EQ(model.plan().Von, subst_tests::kMonday);
    // 60 days are within the limit and ask nothing.
    model.SetFrom(subst_tests::kMonday + 1 - 60, messages);
    // Sixty days before the exam day kMonday + 1 is kMonday - 59. No answer was laid ready for
    // this step.
    EXPECT_EQ(model.plan().Von, subst_tests::kMonday - 59);
    ASSERT_EQ(model.plan().Tage.size(), 1u);
    // Moving the first day past the exam day deletes it once the planner agrees.
    dialogs.answer(platform::Button::Yes, "Soll der Pr\xFC" "fungszeitraum trotzdem ge\xE4ndert werden?");
    model.SetFrom(subst_tests::kMonday + 2, messages);
    EXPECT_TRUE(model.plan().Tage.empty());
}

// Exam days on the period's first, middle and last day: a new period drops the days it leaves,
// the old first and the old last day too, and keeps those still inside it.
TEST_F(ExamPlannerTimetables, AChangedPeriodDropsTheExamDaysItLeavesAtBothEnds)
{
    testing_support::ScriptedDialogs dialogs;
    ExamPlannerModel model(ctx, &plan(), kFirst);
    std::vector<std::string> messages, refusals;
    // Monday, Tuesday and Wednesday lie on the first timetable, so all three are accepted as exam
    // days.
    const std::int32_t monday = subst_tests::kMonday, wednesday = subst_tests::kMonday + 2;
    model.SetFrom(monday, messages);
    model.SetTo(wednesday, messages);
    model.ChooseExamDays({monday, monday + 1, wednesday}, refusals, messages);
    ASSERT_EQ(model.plan().Tage.size(), 3u);
    // The new bounds and the exam days they lose, compared with the old period of Monday to
    // Wednesday.
    struct Case {
        std::int32_t from, to;
        std::vector<std::int32_t> dropped;
    } const cases[] = {
        {monday, wednesday, {}},
        {monday + 1, wednesday, {monday}},
        {monday, monday + 1, {wednesday}},
        {monday + 1, monday + 1, {monday, wednesday}},
        {monday - 1, wednesday + 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from - monday) + ".." + std::to_string(c.to - monday));
        // The bounds are written straight into the plan: SetFrom and SetTo would ask and delete
        // days, while here only the comparison with the old bounds is wanted. With Tuesday as both
        // bounds, Monday and Wednesday are lost.
        model.plan().Von = c.from;
        model.plan().Bis = c.to;
        EXPECT_EQ(model.ExamDaysDroppedBy(monday, wednesday), c.dropped);
    }
    // The old period is restored, as the next step changes it through the model.
    model.plan().Von = monday;
    model.plan().Bis = wednesday;
    // Moving the last day back asks for the old last day; No keeps the period and its days.
    dialogs.answer(platform::Button::No, "Mi 13.3.24: keine besetzte Aufsicht");
    // Tuesday as the last day would lose Wednesday. That day has no exam yet, hence the text about
    // no filled supervision.
    model.SetTo(monday + 1, messages);
    EXPECT_EQ(model.plan().Bis, wednesday);
    EXPECT_EQ(model.plan().Tage.size(), 3u);
    EXPECT_EQ(dialogs.messages().size(), 1u) << dialogs.transcript();
}

// The question before exam days go names every supervision of the day, the day's last entry
// too: an open one and then Sch's.
TEST_F(ExamPlannerTimetables, TheDroppedDaysQuestionCountsTheSupervisionsUpToTheDaysLastEntry)
{
    testing_support::ScriptedDialogs dialogs;
    ExamPlannerModel model(ctx, &plan(), kFirst);
    const std::int32_t wednesday = subst_tests::kMonday + 2;
    {
        // The inner block ends the hold on the day before the model reads the same day for its
        // question.
        DayHandle day = GetDayPlan(ctx, wednesday);
        ASSERT_TRUE(day);
        // Supervisor 0 makes an open supervision, and 2 is the teacher Sch. Their order puts the
        // filled one last.
        for (const std::uint16_t supervisor : {std::uint16_t{0}, std::uint16_t{2}}) {
            TVertretungseintrag e;
            // Gives the entry its basic values first; the fields set afterwards would be lost the
            // other way round.
            ResetDayEntry(ctx, e);
            e.Flags = EntryFlag::Exam;
            e.Slot = plan().slotAt(3, 4);
            e.Vertretungsraum = 1;
            e.Stundenmaske = supervisor ? 2 : 1;
            e.Vertreter = supervisor;
            ASSERT_TRUE(AddSubstitutionEntry(ctx, *day, e));
        }
        // The test is about the last entry, so it must be certain that the entry with a supervisor
        // is the one standing there. A loop that stopped one short would miss Sch.
        ASSERT_EQ(day->entry(day->EintragZahl).Vertreter, 2) << "Sch's supervision is the day's last entry";
        day.markChanged();
    }
    const std::string question = model.DroppedExamDaysQuestion({wednesday});
    EXPECT_NE(question.find("Mi 13.3.24: 1 Aufsicht (Sch), 1 offene Aufsicht\r\n"), std::string::npos) << question;
}

// Edits the list of extra rooms cell by cell, then excludes a teacher from supervising.
TEST_F(ExamPlannerTimetables, ExtraRoomsAndTeachersWithoutSupervision)
{
    testing_support::ScriptedDialogs dialogs;
    ExamPlannerModel model(ctx, &plan(), kFirst);
    std::vector<std::string> messages, refusals;
    model.SetFrom(subst_tests::kMonday, messages);
    model.SetTo(subst_tests::kMonday + 1, messages);
    model.ChooseExamDays({subst_tests::kMonday}, refusals, messages);

    // Row and column of the edited cell, the text typed, the answer expected and the number of
    // extra rooms afterwards. An empty answer means accepted without remark.
    struct Case {
        std::size_t row;
        int column;
        const char* text;
        const char* answer;
        std::size_t extraRooms;
    };
    // The cases build on each other. Aula is new and makes one room; a second Aula is turned down
    // and the count stays 1; R1 is a room of the timetable, yet is taken with a warning, and the
    // count becomes 2. Column 1 is the short name and column 3 the long one.
    const Case cases[] = {
        {1, 1, "Aula", "", 1},
        {2, 1, "Aula", "Raumk\xFCrzel bereits f\xFCr einen anderen Zusatzraum reserviert!", 1},
        {3, 1, "R1", "Raumk\xFCrzel bereits vorhanden!\r\nVerwendung kann Fehler verursachen!", 2},
        {2, 1, "Aula", "Raumk\xFCrzel bereits f\xFCr einen anderen Zusatzraum reserviert!", 2},
        {2, 1, "R7", "Raumk\xFCrzel der Stundenplandatei k\xF6nnen nicht ver\xE4ndert werden.", 2},
        {1, 1, "Halle", "", 2},
        {1, 3, "Turnhalle", "", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model.EditExtraRoom(c.row, c.column, c.text), c.answer) << c.row << " " << c.text;
        EXPECT_EQ(model.plan().Zusatzraeume.size(), c.extraRooms) << c.text;
    }
    const std::size_t hall = FindEntityByShortName(plan(), EntityKind::Rooms, "Halle");
    ASSERT_NE(hall, 0u) << "the extra room is a room of the exam day's timetable";
    EXPECT_EQ(plan().room(hall)->Langname.str(), "Turnhalle");
    // An empty short name removes the extra room, so the count falls from 2 to 1.
    EXPECT_EQ(model.EditExtraRoom(1, 1, ""), "");
    EXPECT_EQ(model.plan().Zusatzraeume.size(), 1u);

    model.SetTeachersWithoutSupervision(setOf({2}));
    // Each name is stored with a bar after it, which the text for display leaves out.
    EXPECT_EQ(model.plan().OhneAufsichtText, "Sch|");
    EXPECT_EQ(model.TeachersWithoutSupervisionText(), "Sch");
    std::vector<std::size_t> ranked;
    for (const ExamTeacherRow& r : model.RankTeachers(false))
        ranked.push_back(r.name);
    // Teacher 2 no longer appears in the ranking, while 1 and 3 stay.
    EXPECT_EQ(ranked, (std::vector<std::size_t>{1, 3}));
}

} // namespace

// A missing or unreadable value gives the panel's default, a number out of range the nearest
// bound. Thus 39 becomes 40, 1001 becomes 1000 and the text kaputt gives 200.
TEST(ExamPlannerSplitters, PanelSizesAreClampedWhenReadAndWritten)
{
    testing_support::TempDir dir;
    struct Case {
        ExamSplitter which;
        const char* stored; // nullptr: no value in the file
        int expected;
    };
    const Case cases[] = {
        {ExamSplitter::General, nullptr, 260},      {ExamSplitter::General, "39", 40},
        {ExamSplitter::TeacherList, "99", 100},     {ExamSplitter::TeacherList, "1001", 1000},
        {ExamSplitter::TeacherPlan, nullptr, 200},  {ExamSplitter::TeacherPlan, "30", 30},
        {ExamSplitter::Proposals, nullptr, 150},    {ExamSplitter::Proposals, "-5", 30},
        {ExamSplitter::ProposalList, nullptr, 180}, {ExamSplitter::ProposalList, "555", 555},
        {ExamSplitter::DayPanel, nullptr, 200},     {ExamSplitter::DayPanel, "kaputt", 200},
    };
    for (const Case& c : cases) {
        tnewinifile ini(dir.path() / "vertret.ini");
        const char* key = ExamSplitterSettingOf(c.which).key;
        // The passes share one file, so the section is emptied first; a value stored by an earlier
        // case would otherwise hide the default.
        ini.EraseSection("Pruefung");
        if (c.stored)
            ini.WriteString("Pruefung", key, c.stored);
        EXPECT_EQ(ReadExamSplitter(ini, c.which), c.expected) << key << " = " << (c.stored ? c.stored : "-");
    }
    // A fresh file, so the values read back can only come from the two writes. Reading with 0 as
    // the default also shows a value that was never written.
    tnewinifile ini(dir.path() / "vertret2.ini");
    WriteExamSplitter(ini, ExamSplitter::TeacherList, 5);
    EXPECT_EQ(ini.ReadInteger("Pruefung", "Splitlliste1", 0), 100);
    WriteExamSplitter(ini, ExamSplitter::Proposals, 321);
    EXPECT_EQ(ini.ReadInteger("Pruefung", "Splitvor", 0), 321);
}

// Plays the part of the teacher choice: takes the day entry behind a cell, puts a teacher into it
// and lets the model carry him back into the exam plan.
TEST_F(ExamPlannerOnExample, ACellHandsItsEntryToTheTeacherChoiceAndTakesTheChosenTeacherBack)
{
    ASSERT_NE(session->openDay(), nullptr);
    ExamPlannerModel model(ctx(), session->openDay()->Plan, kFirst);
    std::vector<std::string> messages, refusals;
    model.SetFrom(subst_ui_tests::Date(2026, 12, 14), messages);
    model.SetTo(subst_ui_tests::Date(2026, 12, 18), messages);
    model.ChooseExamDays({subst_ui_tests::Date(2026, 12, 16)}, refusals, messages);
    model.SelectDay(1);
    model.SetPeriods(1 << 2, 0, 0, messages);
    model.SetPositionsPerRoom(2);
    model.SetExamRooms(setOf({1}), messages);
    const std::vector<ExamGridColumn> columns = model.GridColumns();
    ASSERT_EQ(columns.size(), 2u);
    const fs::path file = ctx().Optionen.vtpfad / "pruefung.vt";
    // Removed so that its reappearance proves that EntryOfCell wrote it again.
    fs::remove(file);

    std::size_t entry = 0;
    std::string error;
    {
        // Returns the day's record and sets the number of the entry in it. Entries count from 1,
        // so 0 would mean that there is none.
        DayHandle record = model.EntryOfCell(columns[0], 2, entry, error);
        ASSERT_TRUE(record) << error;
        ASSERT_NE(entry, 0u);
        EXPECT_TRUE(fs::exists(file)) << "the candidate services read the exam data from the file";
        EXPECT_EQ(record->Eintraege[entry].Vertreter, 0);
        // What the teacher choice does to the entry.
        record->Eintraege[entry].Vertreter = 1;
        record.markChanged();
    }
    // Runs after the block has let go of the record. Up to here the teacher stands only in the day
    // entry; this call brings him into the cell.
    model.TakeCellTeacherFromEntry(columns[0], 2);
    const tdaten2* t = model.timetableOfDay(1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(model.Cell(columns[0], 2).text, t->teacher(1)->Kuerzel.str());
    EXPECT_NE(model.Cell(columns[0], 2).look, ExamCellLook::Open);
    EXPECT_EQ(model.Cell(columns[1], 2).look, ExamCellLook::Open) << "the other position is untouched";

    // The week plans beside the grid and the lists show the supervisor's week with the entry.
    ExamWeekPlan week;
    ASSERT_TRUE(model.WeekPlanOfCell(columns[0], 2, week));
    EXPECT_EQ(week.teacher, 1u);
    EXPECT_EQ(week.entry, entry);
    EXPECT_EQ(week.monday, subst_ui_tests::Date(2026, 12, 14));
    EXPECT_EQ(week.dates, "14.12. bis 18.12.");
    // Cleared so that nothing from the previous answer can pass for a result of the next call.
    week = {};
    EXPECT_FALSE(model.WeekPlanOfCell(columns[1], 2, week)) << "nobody supervises there";
    const auto& names = model.plan().Namen;
    const auto at = std::find(names.begin(), names.end(), t->teacher(1)->Kuerzel.str());
    ASSERT_NE(at, names.end());
    // The model numbers teachers by their place in its list of names, counted from 1, and not by
    // their number in the timetable.
    const auto name = static_cast<std::size_t>(at - names.begin()) + 1;
    // With no supervision named, the flag decides: true picks out his first one, false shows the
    // same week with entry 0.
    ASSERT_TRUE(model.WeekPlanOfTeacher(name, nullptr, true, week));
    EXPECT_EQ(week.teacher, 1u);
    EXPECT_EQ(week.entry, entry) << "his first supervision is framed";
    week = {};
    ASSERT_TRUE(model.WeekPlanOfTeacher(name, nullptr, false, week));
    EXPECT_EQ(week.entry, 0u);
    EXPECT_EQ(week.monday, subst_ui_tests::Date(2026, 12, 14));
    week = {};

    // A period that needs no supervision and a header cell hand nothing over.
    DeclineConflicts ask;
    // Typing the short name of special hour 1 marks the position as needing nobody, so there is no
    // entry to hand over.
    model.CommitCell(columns[1], 2, t->Sonderstunden[1].Kuerzel.str(), ask);
    ASSERT_EQ(model.Cell(columns[1], 2).look, ExamCellLook::NotNeeded);
    EXPECT_FALSE(model.EntryOfCell(columns[1], 2, entry, error));
    // Period 0 is the header row of the grid.
    EXPECT_FALSE(model.EntryOfCell(columns[0], 0, entry, error));
    // The number found earlier must not survive a refusal, or a caller could go on to change the
    // wrong entry.
    EXPECT_EQ(entry, 0u);
}
