#include "substui/day_grids_model.h"

#include "session_fixture.h"

#include "plandata/entity_kinds.h"
#include "plandata/supervision_duties.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/week_grid.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/day_lessons.h"
#include "substdata/option_lists.h"
#include "substdata/entry_maintenance.h"
#include "substdata/relocation_chains.h"
#include "substdata/entry_tests.h"
#include "substdata/extra_work.h"
#include "substdata/slot_status.h"
#include "substdata/statistics.h"
#include "substdata/timetables.h"
#include "plandata/auswahlmenge.h"
#include "plandata/entity_texts.h"
#include "substui/absence_copy_logic.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_ui_tests;
namespace fs = std::filesystem;

namespace {

// The example school: Bau and Web are absent all Monday 14.12.26, Sch on Tuesday, Mey and Wag on
// Wednesday; Thursday 17.12.26 has no day file yet.
class DayGrids : public ::testing::Test {
protected:
    // The folder member is declared further down but is already constructed when this body runs.
    // Since gtest builds a new fixture object for each test, one test's saved days cannot reach
    // the next.
    DayGrids() { CopyExampleData(folder.path()); }
    // Starts a session on the fixture's folder with the given date as the current day, which is
    // also the day that is open afterwards. The session receives the address of the fixture's
    // clock, so it must not outlive the fixture; the tests hold it in a local variable and call
    // Shutdown themselves.
    std::unique_ptr<Dremola2Session> start(std::int32_t today)
    {
        auto s = std::make_unique<Dremola2Session>(EnvironmentFor(folder.path(), today, &clock));
        s->Start();
        return s;
    }
    // Numbers belong to one timetable, so the name is looked up in the plan of the day that is
    // being checked rather than in a fixed table.
    static std::uint16_t teacher(const TTagesplan& day, const char* name)
    {
        return FindEntityByShortName(*day.Plan, EntityKind::Teachers, name);
    }
    // Types a teacher into the blank absence row, as the planner does.
    static void enterAbsentTeacher(Dremola2Session& s, const char* name)
    {
        // The last index of AbsenceRows is the blank row. The list is fetched anew on each call,
        // because a row that has just been filled is followed by a new blank one; two calls in a
        // row therefore fill two different entries.
        TTagesplan& day = *s.openDay();
        const std::vector<std::size_t> rows = AbsenceRows(s.context(), day);
        CommitAbsenceCell(s.context(), day, rows.back(), 'E', name);
    }
    // Collects the entry indices of a teacher's lessons on the open day, in grid order. Testing
    // Slot as well as Lehrer leaves out entries that have no period yet. The results are
    // positions, not identities: after a deletion, a sort or an undo they have to be fetched
    // again.
    static std::vector<std::size_t> lessonsOf(Dremola2Session& s, std::uint16_t t)
    {
        TTagesplan& day = *s.openDay();
        std::vector<std::size_t> found;
        for (std::size_t e : SubstitutionRows(s.context(), day))
            if (day.Eintraege[e].Lehrer == t && day.Eintraege[e].Slot)
                found.push_back(e);
        return found;
    }

    // Outlives the session of a test, which is a local of the test body and is therefore destroyed
    // before the fixture's members.
    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
};

// Answers for commits that should go through without a question. If one is asked after all, the
// test is marked as failed but runs on, and answer 0 picks the first solution, which in the lists
// checked below is "wird nicht herangezogen.", so the substitute stays out.
struct NoConflictExpected final : SubstituteAsk {
    int chooseConflictSolution(const TeacherConflict& c) override
    {
        ADD_FAILURE() << "unexpected conflict: " << c.text;
        return 0;
    }
};

// Answers a conflict with a fixed position in its list of solutions and keeps the conflict for
// later checks. When no question is asked, seen stays in its initial state with an empty list, and
// a test can use that to tell that the commit went through silently.
struct Choose final : SubstituteAsk {
    explicit Choose(int item)
        : item(item)
    {
    }
    int chooseConflictSolution(const TeacherConflict& c) override
    {
        seen = c;
        return item;
    }
    // Counted from 0: 0 declines the substitute, 1 is the second solution offered. It is returned
    // without regard to how long the list is, so a test has to know that the position exists.
    int item;
    TeacherConflict seen;
};

} // namespace

// FindTargetDay is given the day to step from and today's date separately, so the steps can be
// checked without moving the session. The open day merely lends its timetable.
TEST_F(DayGrids, StepsStayInsideTheSchoolYearAndSkipDaysWithoutSchool)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 14));
    const SubstContext& ctx = s->context();
    const tdaten2& plan = *s->openDay()->Plan;
    // A filled message is the expected beginning of the text, an empty one demands that there is
    // no text at all. The given date matters for DayStep::Given; the other rows pass 0.
    struct Case {
        DayStep step;
        std::int32_t from;
        std::int32_t given;
        std::int32_t expected;
        const char* message;
    };
    const std::int32_t end = ctx.Schuljahr.bis;
    // The school year may end on a day without school, so the last day that can be reached is
    // found by walking back from the end date. Starting the Next step from there is what brings up
    // the end-of-year message.
    std::int32_t lastSchoolDay = end;
    while (!IsSchoolDay(ctx, lastSchoolDay))
        --lastSchoolDay;
    // A given Saturday, the 19th, moves on to Monday the 21st, whereas the 25th is refused and the
    // step stays on the 14th. Dates outside the year, before or after it, get a second sentence
    // naming the date. The literals are split after \xDF because a hexadecimal escape takes in all
    // hex digits that follow, and the "e" of "erhalb" is one.
    const Case cases[] = {
        {DayStep::Next, subst_ui_tests::Date(2026, 12, 14), 0, subst_ui_tests::Date(2026, 12, 15), ""},
        {DayStep::Next, subst_ui_tests::Date(2026, 12, 18), 0, subst_ui_tests::Date(2026, 12, 21), ""}, // over the weekend
        {DayStep::Previous, subst_ui_tests::Date(2026, 12, 14), 0, subst_ui_tests::Date(2026, 12, 11), ""},
        {DayStep::Given, subst_ui_tests::Date(2026, 12, 14), subst_ui_tests::Date(2026, 12, 19), subst_ui_tests::Date(2026, 12, 21), ""}, // Saturday
        {DayStep::Given, subst_ui_tests::Date(2026, 12, 14), subst_ui_tests::Date(2026, 12, 25), subst_ui_tests::Date(2026, 12, 14),
         "Dies ist kein Schultag im laufenden Schuljahr."},
        {DayStep::Given, subst_ui_tests::Date(2026, 12, 14), subst_ui_tests::Date(2099, 3, 2), subst_ui_tests::Date(2026, 12, 14),
         "Dies ist kein Schultag im laufenden Schuljahr.\r\nDer 02.03.2099 liegt au\xDF" "erhalb des Schuljahrs vom "},
        {DayStep::Given, subst_ui_tests::Date(2026, 12, 14), subst_ui_tests::Date(1990, 3, 5), subst_ui_tests::Date(2026, 12, 14),
         "Dies ist kein Schultag im laufenden Schuljahr.\r\nDer 05.03.1990 liegt au\xDF" "erhalb des Schuljahrs vom "},
        {DayStep::Today, subst_ui_tests::Date(2026, 12, 17), 0, subst_ui_tests::Date(2026, 12, 16), ""}, // start date of the run
        {DayStep::Next, lastSchoolDay, 0, lastSchoolDay, "Ende des Schuljahrs erreicht"},
    };
    for (const Case& c : cases) {
        // Today is passed as the 16th although the session was started on the 14th; the Today row
        // has to land on the passed date.
        const DayTarget t = FindTargetDay(ctx, plan, c.step, c.from, subst_ui_tests::Date(2026, 12, 16), c.given);
        EXPECT_EQ(t.date, c.expected) << static_cast<int>(c.step) << " from " << c.from;
        // Only the beginning is compared, since the text goes on with the bounds of the school
        // year, which come from the data.
        EXPECT_EQ(t.message.substr(0, std::string_view(c.message).size()), c.message)
            << static_cast<int>(c.step) << " from " << c.from;
        // An empty prefix equals the beginning of whatever text came back, so the comparison above
        // proves nothing for these rows and the text is checked for being empty here.
        if (!*c.message) {
            EXPECT_EQ(t.message, "");
        }
    }
    s->Shutdown();
}

// Follows one absence entry from blank to filled: the cells are committed as text and then checked
// both in the entry's fields and in the text the grid shows for them.
TEST_F(DayGrids, AbsenceCellsShowAndTakeWhatIsTyped)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    TTagesplan& day = *s->openDay();
    std::vector<std::size_t> rows = AbsenceRows(ctx, day);
    ASSERT_EQ(rows.size(), 1u); // the blank row
    const std::size_t e = rows[0];
    // Lock code 0 means the cell can be typed into; other numbers keep it closed. On the blank row
    // the text cell is still closed.
    EXPECT_EQ(AbsenceCellLock(ctx, day, e, 'T'), 4);
    CommitAbsenceCell(ctx, day, e, 'E', "Bau");
    EXPECT_EQ(day.Eintraege[e].Lehrer, teacher(day, "Bau"));
    EXPECT_TRUE(day.Eintraege[e].has(EntryFlag::Nachtrag));
    EXPECT_EQ(AbsenceCellText(ctx, day, e, 'E'), "Bau");

    // An empty shown text skips the comparison for that row instead of expecting an empty cell.
    struct Typed {
        char code;
        const char* text;
        const char* shown;
    };
    // The letter cells are normalised when stored: "D" comes back as "d", and "x", which is no
    // letter of that column, comes back as ".".
    const Typed table[] = {
        {'S', "2-4", ""}, // shown in the plan's own period list form, checked below
        {'d', "x", "."},  // any other letter: not printed
        {'d', "D", "d"},
        {'n', ".", "."},
        {'g', "k", "k"},
        {'Z', "Zweiter Text", "Zweiter Text"},
    };
    for (const Typed& t : table) {
        CommitAbsenceCell(ctx, day, e, t.code, t.text);
        if (*t.shown) {
            EXPECT_EQ(AbsenceCellText(ctx, day, e, t.code), t.shown) << t.code;
        }
    }
    // The expected mask comes from the parser itself, so the test does not depend on how periods
    // map to bits. The ASSERT matters because a failed parse would leave the mask at 0 and the
    // comparisons below would say nothing.
    std::uint32_t mask = 0;
    ASSERT_TRUE(ParsePeriodMaskText(*day.Plan, "2-4", mask));
    EXPECT_EQ(day.Eintraege[e].Stundenmaske, mask);
    // A range typed backwards keeps its periods instead of emptying the cell.
    CommitAbsenceCell(ctx, day, e, 'S', "4-2");
    EXPECT_EQ(day.Eintraege[e].Stundenmaske, mask);
    EXPECT_EQ(AbsenceCellText(ctx, day, e, 'S'), FormatPeriodMaskText(ctx, day, mask, true));

    // Unknown names and bad period lists leave the entry as it was.
    testing_support::ScriptedDialogs dialogs;
    // The replies are queued in the order of the two commits below: the unknown teacher first,
    // then the bad period list. Both texts are parts of the message expected.
    dialogs.answer(platform::Button::Ok, "gibt es im Stundenplan nicht");
    dialogs.answer(platform::Button::Ok, "keine g\xFCltige Stundenliste");
    CommitAbsenceCell(ctx, day, e, 'E', "Niemand");
    CommitAbsenceCell(ctx, day, e, 'S', "x-y-z");
    EXPECT_EQ(day.Eintraege[e].Lehrer, teacher(day, "Bau"));
    EXPECT_EQ(day.Eintraege[e].Stundenmaske, mask);

    // A used last row gets a new blank one after it.
    rows = AbsenceRows(ctx, day);
    // Two rows although a single teacher was entered: the filled entry and the blank one that
    // follows it.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(IsAbsenceEntryUsed(day, rows[1]));
    s->Shutdown();
}

// The counting mode depends on the class. Typing a class switches it to 1, shown as "g", without
// the mode cell being touched, and clearing the class has to reset both, or an entry without a
// class would keep a mode.
TEST_F(DayGrids, AClassAbsenceGetsTheCountingModeAndLosesItWhenEmptied)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    TTagesplan& day = *s->openDay();
    const std::size_t e = AbsenceRows(ctx, day).back();
    CommitAbsenceCell(ctx, day, e, 'A', "7d");
    EXPECT_EQ(day.Eintraege[e].classAbsenceMode(), 1);
    EXPECT_EQ(AbsenceCellText(ctx, day, e, 'G'), "g");
    CommitAbsenceCell(ctx, day, e, 'A', "");
    EXPECT_EQ(day.Eintraege[e].Klasse, 0);
    EXPECT_EQ(day.Eintraege[e].classAbsenceMode(), 0);
    s->Shutdown();
}

// Checks the step the other tests build on: TakeOverAbsences reads the absence entries and
// produces one substitution row per lesson concerned, marked as caused by the absence.
TEST_F(DayGrids, AbsentTeachersBringTheirLessonsIntoTheSubstitutionGrid)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    enterAbsentTeacher(*s, "Bau");
    enterAbsentTeacher(*s, "Web");
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    EXPECT_EQ(CountAbsenceRows(day), 2u);
    const std::vector<std::size_t> bau = lessonsOf(*s, teacher(day, "Bau"));
    const std::vector<std::size_t> web = lessonsOf(*s, teacher(day, "Web"));
    EXPECT_FALSE(bau.empty());
    EXPECT_FALSE(web.empty());
    for (std::size_t e : bau) {
        EXPECT_TRUE(day.Eintraege[e].has(EntryFlag::TeacherAbsent));
        // The cell letters distinguish case: 'L' is the teacher who is away and comes from the
        // absence, so it is closed, while 'l' is the substitute, which the planner fills in.
        EXPECT_EQ(SubstitutionCellLock(ctx, day, e, 'L'), 1); // generated: key cells are grey
        EXPECT_EQ(SubstitutionCellLock(ctx, day, e, 'l'), 0);
        EXPECT_EQ(SubstitutionCellText(ctx, day, e, 'L'), "Bau");
        EXPECT_EQ(SubstitutionCellText(ctx, day, e, 'X'), "vertreten durch");
    }
    // The grid ends with one blank entry for a new row.
    const std::vector<std::size_t> rows = SubstitutionRows(ctx, day);
    // The blank entry is part of the row list, so code that wants the last real row has to take
    // the one before the back.
    EXPECT_FALSE(IsSubstitutionEntryUsed(day, rows.back()));
    s->Shutdown();
}

// The whole path of the plain case: find someone free, type his short name, and see the entry, the
// extra-work flag and the two letter columns change together.
TEST_F(DayGrids, AFreeSubstituteIsStoredAsExtraWork)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    // The hint about the substitute's day before is tested on its own.
    ctx.Optionen.MitWarnungen = false;
    enterAbsentTeacher(*s, "Bau");
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const std::vector<std::size_t> lessons = lessonsOf(*s, teacher(day, "Bau"));
    ASSERT_FALSE(lessons.empty());
    const std::size_t e = lessons.front();
    std::size_t free = 0;
    // Stops at the first teacher whose state for this entry is 0, which means free. The absent
    // teacher himself is skipped. If nobody qualifies the variable stays 0, which is no valid
    // teacher number, and the ASSERT below ends the test.
    for (std::size_t t = 1; t <= day.Plan->LehrerZahl && !free; ++t) {
        std::size_t other = 0;
        if (t != day.Eintraege[e].Lehrer && TeacherStateForEntry(ctx, day, e, t, other) == 0)
            free = t;
    }
    ASSERT_NE(free, 0u);
    NoConflictExpected ask;
    const std::string name = GetEntityShortName(*day.Plan, EntityKind::Teachers, free);
    // The name is typed rather than the number passed, so the lookup by short name is exercised as
    // well.
    CommitSubstitutionCell(ctx, day, e, 'l', name, ask);
    EXPECT_EQ(day.Eintraege[e].Vertreter, free);
    EXPECT_TRUE(day.Eintraege[e].has(EntryFlag::ExtraWork));
    EXPECT_EQ(SubstitutionCellText(ctx, day, e, 'a'), "m");
    EXPECT_EQ(SubstitutionCellText(ctx, day, e, 'm'), "M");
    // Emptying the cell takes him out again.
    CommitSubstitutionCell(ctx, day, e, 'l', "", ask);
    EXPECT_EQ(day.Eintraege[e].Vertreter, 0);
    s->Shutdown();
}

// A substitute typed into the "Vertr." cell over the teacher's states for the entry. Free (0), in a
// special hour he may be called from (1) and supervising a unit of his (6) he is put in at once:
// a lesson becomes his extra work, an old "entfällt" gives way, a break duty counts as a
// supervision. A special hour of the second list (13), a period of the whole school's absence
// (14) and a callable special hour that is itself to be covered go through the conflict question:
// held anyway, the lesson is no extra work; his special hour covered in turn, it is.
TEST_F(DayGrids, ATypedSubstituteIsTakenOrQuestionedByHisStateForTheEntry)
{
    // Which entry is worked on: a lesson of the absent teacher, the same kind of lesson after
    // "entfällt" was typed into it, or the entry that stands for his break duty.
    enum class Row { Lesson, Cancelled, BreakDuty };
    // What is done to the plan or the day so that the chosen teacher reaches the wanted state. The
    // result is checked against the expected status before he is typed in, so a preparation that
    // no longer works shows up there and not as a wrong outcome.
    enum class Make { Free, CallableHour, CallableHourToCover, SupervisingUnit, SecondListHour, WholeSchoolAway };
    struct Case {
        const char* what;
        Row row;
        Make make;
        int status;      // his state for the entry before he is typed
        const char* solution; // the conflict question's second solution, chosen; none: not asked
        std::uint32_t kind; // comment kind afterwards
        char type;       // substitution type letter afterwards, 0 for "as before"
        bool extraWork;  // flag 0x200
        int plus;        // extra-work records booked for him
        int supervisions; // supervisions counted for him this month
    };
    const char* const anyway = "soll die Vertretung dennoch halten.";
    // The two rows with status 1 differ in one point only: whether the special hour is also in the
    // set of hours to be covered. That membership alone decides whether the question is asked, so
    // the status number is not enough to predict it. A type of 0 means the letter shown before the
    // commit must still be there.
    const Case cases[] = {
        {"free", Row::Lesson, Make::Free, 0, nullptr, 0, 'm', true, 1, 0},
        {"a callable special hour", Row::Lesson, Make::CallableHour, 1, nullptr, 0, 'm', true, 1, 0},
        {"supervising a unit of his", Row::Lesson, Make::SupervisingUnit, 6, nullptr, 0, 'm', true, 1, 0},
        {"a special hour of the second list", Row::Lesson, Make::SecondListHour, 13, anyway, 0, 0, false, 0, 0},
        {"the whole school away", Row::Lesson, Make::WholeSchoolAway, 14, anyway, 0, 0, false, 0, 0},
        {"a callable special hour to be covered", Row::Lesson, Make::CallableHourToCover, 1,
         "wird in Sprechstunde vertreten.", 0, 'm', true, 1, 0},
        {"free, over \"entf\xE4llt\"", Row::Cancelled, Make::Free, 0, nullptr, 0, 'm', true, 1, 0},
        {"free, for a break duty", Row::BreakDuty, Make::Free, 0, nullptr, 0, 0, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case on the example data as shipped: the one before saved its day.
        testing_support::TempDir own;
        CopyExampleData(own.path());
        // Built by hand instead of through start(), because start() is tied to the fixture's
        // folder and this case has its own.
        auto s = std::make_unique<Dremola2Session>(EnvironmentFor(own.path(), subst_ui_tests::Date(2026, 12, 17), &clock));
        s->Start();
        SubstContext& ctx = s->context();
        ctx.Optionen.MitWarnungen = false; // the hints about his day are tested on their own
        TTagesplan& day = *s->openDay();
        // Taken from the context as a modifiable reference, since the cases below write into
        // timetable cells and unit flags. The changes are made in the memory of this session.
        tdaten2& plan = *ctx.Stundenplaene[day.PlanIndex].Plan;
        // The teacher of a Thursday break duty, with lessons that day, is away.
        auto teachesThatDay = [&](std::size_t t) {
            // A positive number in a teacher's timetable cell is a teaching unit; special hours
            // are negative, as the cases below write them. A slot of 0 means the weekday has no
            // such period and must not be used as an index.
            for (std::size_t p = 1; p <= plan.StundenProTag; ++p)
                if (const std::size_t slot = plan.slotAt(day.Wochentag, p); slot && plan.teacher(t)->Plan[slot] > 0)
                    return true;
            return false;
        };
        std::size_t duty = 0;
        // Looks for a duty on the open day's weekday whose teacher also teaches that day and is
        // not yet absent. One absence then yields both kinds of entry, a lesson and a duty, and
        // the same teacher serves all cases.
        for (std::size_t k = 1; k <= plan.AufsichtenZahl && !duty; ++k) {
            const TAufsicht& a = plan.Aufsichten[k];
            if (a.Lehrer && plan.SlotTag[a.Slot] == day.Wochentag && teachesThatDay(a.Lehrer) &&
                !HasAbsence(day, a.Lehrer))
                duty = k;
        }
        // Guarded so that record 0 is not read when no duty was found; the ASSERT after it then
        // ends the test.
        const std::uint16_t away = duty ? plan.Aufsichten[duty].Lehrer : std::uint16_t{0};
        ASSERT_NE(duty, 0u);
        {
            const std::vector<std::size_t> rows = AbsenceRows(ctx, day);
            CommitAbsenceCell(ctx, day, rows.back(), 'E', GetEntityShortName(plan, EntityKind::Teachers, away));
        }
        TakeOverAbsences(ctx, day);
        std::size_t e = 0;
        for (std::size_t i = 1; i <= day.EintragZahl && !e; ++i) {
            const TVertretungseintrag& x = day.Eintraege[i];
            // In a supervision entry the Klasse field holds the number of the duty, not a class,
            // so the Supervision flag has to be tested before the field is compared. A real lesson
            // is recognised by having a unit.
            const bool wanted = c.row == Row::BreakDuty ? x.has(EntryFlag::Supervision) && x.Klasse == duty
                                                        : !x.has(EntryFlag::Supervision) && x.Einheit != 0;
            if (!x.isAbsence() && x.Lehrer == away && x.Slot && wanted)
                e = i;
        }
        ASSERT_NE(e, 0u);
        NoConflictExpected none;
        // Done before the states are looked at, so that the substitute is typed over an entry that
        // is already marked as dropped.
        if (c.row == Row::Cancelled)
            CommitSubstitutionCell(ctx, day, e, 'T', "entf\xE4llt", none);
        const std::size_t slot = day.Eintraege[e].Slot;
        std::size_t other = 0;
        // Shares the variable other by reference as the place for the second result, which is not
        // looked at here. It reads the day and the plan afresh on each call, so the same lambda
        // gives the state before and after the preparation.
        auto status = [&](std::size_t t) { return GetTeacherStatusForEntry(ctx, day, GetEntryTimeGrid(day, e), e, other, t); };
        // The teacher: free, or teaching a single lesson then (for the supervised unit).
        const int wanted = c.make == Make::SupervisingUnit ? TeacherStatus::Teaches : TeacherStatus::Free;
        std::size_t t = 0;
        // For a teaching candidate a positive result of FindTeacherLessonInSlot is needed as well,
        // because that number is later used to reach his unit. For a free one the test against 0
        // short-circuits the lookup.
        for (std::size_t i = 1; i <= plan.LehrerZahl && !t; ++i)
            if (i != away && status(i) == wanted && (wanted == 0 || FindTeacherLessonInSlot(ctx, day, i, slot) > 0))
                t = i;
        ASSERT_NE(t, 0u);
        tstundenplaninfo& info = ctx.Stundenplaene[day.PlanIndex];
        switch (c.make) {
        case Make::Free:
            break;
        case Make::CallableHourToCover:
            // The set holds numbers shifted by one: special hour 4 is member 4 + 1 = 5, while the
            // timetable cell holds -4. The fall-through is needed, as the hour must stand in his
            // timetable too.
            IncludeSetMember(4 + 1, info.Listen[ListSet::Sonderstunden]);
            [[fallthrough]];
        case Make::CallableHour:
            plan.teacher(t)->Plan[slot] = -4;
            break;
        case Make::SecondListHour:
            // The same shift in the second list: hour 2 becomes member 3 and is written into the
            // cell as -2.
            IncludeSetMember(2 + 1, info.Listen[ListSet::Sonderstunden2]);
            plan.teacher(t)->Plan[slot] = -2;
            break;
        case Make::SupervisingUnit:
            plan.unit(static_cast<std::size_t>(FindTeacherLessonInSlot(ctx, day, t, slot)))->Flags |= UnitFlag::SupervisedFirst;
            break;
        case Make::WholeSchoolAway: {
            // The new entry is the last one after the append, so the reference is taken
            // afterwards. Adding at the end leaves the index of the worked entry valid.
            ASSERT_TRUE(AppendDayEntry(ctx, day));
            TVertretungseintrag& all = day.Eintraege[day.EintragZahl];
            all.Flags = EntryFlag::Absence | EntryFlag::WholeSchool;
            // The bit number is the period number: a slot in period 3 gives 1 << 3 = 8. The
            // absence thus covers just the period of the worked entry.
            all.Stundenmaske = 1u << plan.SlotStunde[slot];
            break;
        }
        }
        ASSERT_EQ(status(t), c.status);
        const std::string typeBefore = SubstitutionCellText(ctx, day, e, 'a');
        const TMehrarbeitsstatistik& stat = s->statistics();
        // The statistics number teachers in rows of their own, so the plan's teacher number has to
        // be translated before it is used there.
        const std::size_t row = info.Lehrerzeilen[t];
        const std::size_t month = GetStatisticsMonthColumn(s->statistics(), day.Datum, true);
        // The count is remembered and the difference compared, so supervisions already counted for
        // him that month do not disturb the check.
        const int supervisionsBefore = stat.Lehrer[row].Aufsichten[month];

        // The same answer serves all cases. Where no question is expected, the recorded list stays
        // empty and the comparison below sees an empty text on both sides; a question raised there
        // would make it fail.
        Choose second(1);
        CommitSubstitutionCell(ctx, day, e, 'l', GetEntityShortName(plan, EntityKind::Teachers, t), second);
        EXPECT_EQ(second.seen.items.size() > 1 ? second.seen.items[1] : std::string(),
                  c.solution ? c.solution : "") << second.seen.text;
        ASSERT_EQ(day.Eintraege[e].Vertreter, t);
        const TVertretungseintrag& x = day.Eintraege[e];
        EXPECT_EQ(kindBits(x.kind()), c.kind);
        EXPECT_EQ(x.Kommentar.str(), "");
        // For the cases without a letter of their own the expected value is the one read before
        // the commit, which covers entries whose letter must not be touched.
        EXPECT_EQ(SubstitutionCellText(ctx, day, e, 'a'), c.type ? std::string(1, c.type) : typeBefore);
        EXPECT_EQ(x.has(EntryFlag::ExtraWork), c.extraWork);
        // Counts the records of this teacher that add extra work. Other records of the day, or
        // records of his without the Plus flag, are left out.
        int plus = 0;
        for (std::size_t i = 1; i <= day.MehrarbeitZahl; ++i)
            if (day.Mehrarbeit[i].Lehrer == t && (day.Mehrarbeit[i].Flags & ExtraWorkFlag::Plus))
                ++plus;
        EXPECT_EQ(plus, c.plus);
        EXPECT_EQ(stat.Lehrer[row].Aufsichten[month] - supervisionsBefore, c.supervisions);
        // Ends the session while its folder still exists; both are locals of this round of the
        // loop.
        s->Shutdown();
    }
}

// The same substitute is typed twice into the same lesson, declined first and accepted second, so
// the second round starts from an entry the first one must have left without a substitute.
TEST_F(DayGrids, AnAbsentSubstituteRaisesTheConflictWithBothDefaultSolutions)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    // The hint about the substitute's day before is tested on its own.
    ctx.Optionen.MitWarnungen = false;
    enterAbsentTeacher(*s, "Bau");
    enterAbsentTeacher(*s, "Web");
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const std::size_t e = lessonsOf(*s, teacher(day, "Bau")).front();

    Choose decline(0);
    CommitSubstitutionCell(ctx, day, e, 'l', "Web", decline);
    // The conflict names him in the form this lookup gives with its last argument set, which is
    // not necessarily the short name that was typed.
    const std::string name = GetEntityShortName(*day.Plan, EntityKind::Teachers, teacher(day, "Web"), true);
    EXPECT_NE(decline.seen.text.find("\r\n" + name + " ist abwesend.\r\n"), std::string::npos) << decline.seen.text;
    EXPECT_NE(decline.seen.text.find("W\xE4hlen Sie eine der folgenden L\xF6sungen:"), std::string::npos);
    // The whole list is compared, order included, because the answer is passed back as a position:
    // a solution inserted in front would silently change what position 1 does.
    EXPECT_EQ(decline.seen.items,
              (std::vector<std::string>{"wird nicht herangezogen.", "soll die Vertretung dennoch halten."}));
    EXPECT_EQ(day.Eintraege[e].Vertreter, 0);

    Choose anyway(1);
    CommitSubstitutionCell(ctx, day, e, 'l', "Web", anyway);
    EXPECT_EQ(day.Eintraege[e].Vertreter, teacher(day, "Web"));
    // Holding a lesson in spite of an absence is recorded by its own flag and does not count as
    // extra work, in contrast to the free substitute above.
    EXPECT_TRUE(day.Eintraege[e].has(EntryFlag::KeptDespiteConflict));
    EXPECT_FALSE(day.Eintraege[e].has(EntryFlag::ExtraWork));
    s->Shutdown();
}

TEST_F(DayGrids, ATeachingSubstituteCanOnlyBeDeclined)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    enterAbsentTeacher(*s, "Bau");
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const std::size_t e = lessonsOf(*s, teacher(day, "Bau")).front();
    std::size_t busy = 0;
    // State 3 is a teacher with a lesson of his own in that period. The first one found is enough,
    // and 0 means there is none.
    for (std::size_t t = 1; t <= day.Plan->LehrerZahl && !busy; ++t) {
        std::size_t other = 0;
        if (t != day.Eintraege[e].Lehrer && TeacherStateForEntry(ctx, day, e, t, other) == 3)
            busy = t;
    }
    ASSERT_NE(busy, 0u);
    const TeacherConflict c = BuildTeacherConflict(ctx, day, e, busy);
    EXPECT_NE(c.text.find(" unterrichtet in der Klasse "), std::string::npos) << c.text;
    // He cannot simply hold it anyway: he either takes the class along or is covered himself.
    ASSERT_EQ(c.items.size(), 3u);
    EXPECT_EQ(c.items[0], "wird nicht herangezogen.");
    // otherText names the class he teaches at that time; the same text turns up in the solutions
    // and later in the stored comment, so both are built from it here.
    EXPECT_NE(c.items[1].find("zusammen mit Klasse " + c.otherText + " ."), std::string::npos) << c.items[1];
    EXPECT_EQ(c.items[2], "wird in Klasse " + c.otherText + " vertreten.");
    EXPECT_EQ(std::count(c.items.begin(), c.items.end(), std::string("soll die Vertretung dennoch halten.")), 0);

    // Taking the class along: "zusammen mit" his lesson, no extra work.
    ASSERT_TRUE(ApplyTeacherConflictChoice(ctx, day, c, 1));
    EXPECT_EQ(day.Eintraege[e].Vertreter, busy);
    EXPECT_EQ(day.Eintraege[e].kind(), EntryKind::ZusammenMit);
    EXPECT_EQ(std::string(day.Eintraege[e].Kommentar.view()), "zusammen mit " + c.otherText);
    EXPECT_EQ(SubstitutionCellText(ctx, day, e, 'a'), "z");
    EXPECT_FALSE(day.Eintraege[e].has(EntryFlag::ExtraWork));

    // Being covered himself: his own lesson becomes an entry of its own, to be substituted.
    const std::size_t before = day.EintragZahl;
    // Applied on top of the first choice with the same conflict object: the kind changes from
    // "zusammen mit" to "anstelle Klasse" and the old comment has to be replaced, not extended.
    ASSERT_TRUE(ApplyTeacherConflictChoice(ctx, day, c, 2));
    EXPECT_EQ(day.Eintraege[e].Vertreter, busy);
    EXPECT_EQ(day.Eintraege[e].kind(), EntryKind::AnstelleKlasse);
    EXPECT_EQ(std::string(day.Eintraege[e].Kommentar.view()), "anstelle Klasse " + c.otherText);
    EXPECT_EQ(SubstitutionCellText(ctx, day, e, 'a'), "a");
    std::size_t own = 0;
    // Begins with the entry that was last before the choice, not the one after it, so his lesson
    // is found whether it took over that entry or was appended behind it.
    for (std::size_t i = before; i <= day.EintragZahl; ++i)
        if (day.Eintraege[i].Lehrer == busy && day.Eintraege[i].Slot == day.Eintraege[e].Slot)
            own = i;
    ASSERT_NE(own, 0u);
    // His lesson is treated as if he were absent from it: it carries the same flag as lessons of
    // absent teachers, names his unit and still lacks a substitute.
    EXPECT_TRUE(day.Eintraege[own].has(EntryFlag::TeacherAbsent));
    EXPECT_EQ(day.Eintraege[own].Einheit, FindTeacherLessonInSlot(ctx, day, busy, day.Eintraege[e].Slot));
    EXPECT_EQ(day.Eintraege[own].Vertreter, 0);
    s->Shutdown();
}

// The teacher is free at first; each case then adds one entry that occupies him, works through the
// conflict it causes, and undoes both changes so that the next case begins from the same day.
TEST_F(DayGrids, ASubstituteHoldingADutyOrAnExamSupervisionIsTakenOutOfItOrHoldsBoth)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    ctx.Optionen.MitWarnungen = false;
    enterAbsentTeacher(*s, "Bau");
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const tdaten2& plan = *day.Plan;
    // A lesson of Bau beside a break duty.
    std::size_t e = 0, duty = 0;
    // The condition on duty ends the inner search once a pair is found, and for later lessons the
    // inner loop is not entered again, so e and duty belong together.
    for (std::size_t x : lessonsOf(*s, teacher(day, "Bau")))
        for (std::size_t d = 1; d <= plan.AufsichtenZahl && !duty; ++d)
            if (plan.Aufsichten[d].Slot == day.Eintraege[x].Slot && plan.Aufsichten[d].Lage != 1) {
                e = x;
                duty = d;
            }
    ASSERT_NE(duty, 0u);
    const std::size_t slot = day.Eintraege[e].Slot;
    const int lage = plan.Aufsichten[duty].Lage;
    std::size_t busy = 0;
    // Besides being free he must have no supervision of his own in that break. The entry added by
    // the case is then the one thing that stands in his way.
    for (std::size_t t = 1; t <= plan.LehrerZahl && !busy; ++t) {
        std::size_t other = 0;
        if (t != day.Eintraege[e].Lehrer && TeacherStateForEntry(ctx, day, e, t, other) == 0 &&
            FindTeacherSupervision(plan, t, slot, lage) == 0)
            busy = t;
    }
    ASSERT_NE(busy, 0u);
    // Runs through the whole table without stopping, so the last hour of that name would win; 0
    // says that the name is not there.
    auto hourNamed = [&plan](std::string_view n) {
        std::size_t found = 0;
        for (std::size_t h = 1; h <= plan.SonderstundenMax; ++h)
            if (plan.Sonderstunden[h].Name.view() == n)
                found = h;
        return found;
    };
    const std::size_t council = hourNamed("Personalrat");
    const std::size_t blocked = hourNamed("Tempor\xE4r blockiert");
    // The product is 0 as soon as one of the two numbers is 0, so one check covers both.
    ASSERT_NE(council * blocked, 0u);
    const std::uint16_t room = FindEntityByShortName(plan, EntityKind::Rooms, "TH1");
    ASSERT_NE(room, 0u);
    ASSERT_EQ(GetSupervisionPlaceName(plan, duty), "Schulhof Nord");
    const std::string name = GetEntityShortName(plan, EntityKind::Teachers, busy, true);

    enum Other { SpecialHourEntry, ExamEntry, BreakDutyEntry };
    // The items are compared in full and chosen is a position in them. The flag keepsOther says
    // whether the added entry still names him afterwards, and the expected extra work and type
    // letter follow from it.
    struct Case {
        Other other;
        std::size_t hour;
        int status;
        const char* reason;
        std::vector<std::string> items;
        int chosen;
        bool keepsOther; // he holds both
    };
    // The duty stands in parentheses after a blank, the whole addition cut to 20 characters.
    const Case cases[] = {
        {SpecialHourEntry, council, 7, " hat bereits Vertretung. (Personalrat)",
         {"wird nicht herangezogen.", "h\xE4lt Vertretung zusammen mit (Personalrat).",
          "wird aus Vertretung von (Personalrat) entfernt."},
         1, true},
        {SpecialHourEntry, blocked, 7, " hat bereits Vertretung. (Tempor\xE4r blockiert",
         {"wird nicht herangezogen.", "h\xE4lt Vertretung zusammen mit (Tempor\xE4r blockiert.",
          "wird aus Vertretung von (Tempor\xE4r blockiert entfernt."},
         2, false},
        {ExamEntry, 0, 10, " hat Pr\xFC" "fungsaufsicht in TH1.",
         {"wird nicht herangezogen.", "wird aus der Pr\xFC" "fungsaufsicht in TH1 entfernt."}, 1, false},
        {BreakDutyEntry, 0, 11, " hat bereits Vertretung (Aufsicht). (Schulhof Nord)",
         {"wird nicht herangezogen.", "wird aus Vertretung von (Schulhof Nord) entfernt."}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // A copy, not a reference: it is written back at the end of the round to remove the
        // substitute, the comment and the flags the case has set.
        const TVertretungseintrag worked = day.Eintraege[e];
        TVertretungseintrag o;
        ResetDayEntry(ctx, o);
        o.Slot = worked.Slot;
        o.VonDatum = worked.VonDatum;
        o.BisDatum = worked.BisDatum;
        o.Vertreter = static_cast<std::uint16_t>(busy);
        // What the entry is follows from its flags, and the Klasse field changes its meaning with
        // them: the number of a special hour here, the number of a break duty further down. The
        // exam entry leaves it as the reset made it and names a room instead.
        if (c.other == SpecialHourEntry) {
            o.Flags = EntryFlag::SpecialHour | EntryFlag::TeacherAbsent;
            o.Klasse = static_cast<std::uint16_t>(c.hour);
        } else if (c.other == ExamEntry) {
            o.Flags = EntryFlag::Exam;
            o.Raum = o.Vertretungsraum = room;
        } else {
            o.Flags = EntryFlag::Supervision | EntryFlag::TeacherAbsent;
            o.Klasse = static_cast<std::uint16_t>(duty);
            o.Slot = plan.Aufsichten[duty].Slot;
            o.Lehrer = plan.Aufsichten[duty].Lehrer;
            // The excluded break has to be the one the duty lies in: position 0 is the break
            // before the period, and here the other possibility left by the search is the break
            // after it. The flag goes away again when the worked entry is restored.
            day.Eintraege[e].Flags |= lage == 0 ? EntryFlag::BreakBeforeExcluded : EntryFlag::BreakAfterExcluded;
        }
        ASSERT_TRUE(AddSubstitutionEntry(ctx, day, o));
        // The count doubles as the index of the added entry, since it was put at the end. The
        // check after the choice that the count is unchanged also proves that this index still
        // holds.
        const std::size_t added = day.EintragZahl;

        const TeacherConflict conflict = BuildTeacherConflict(ctx, day, e, busy);
        EXPECT_EQ(conflict.status, c.status);
        EXPECT_NE(conflict.text.find("\r\n" + name + c.reason + "\r\n"), std::string::npos) << conflict.text;
        EXPECT_EQ(conflict.items, c.items);
        ASSERT_TRUE(ApplyTeacherConflictChoice(ctx, day, conflict, c.chosen));
        ASSERT_EQ(day.EintragZahl, added);
        EXPECT_EQ(day.Eintraege[e].Vertreter, busy);
        EXPECT_EQ(day.Eintraege[added].Vertreter, c.keepsOther ? busy : 0u);
        // Holding both is no extra work; taken out of the duty he gives the lesson as extra work.
        EXPECT_EQ(day.Eintraege[e].has(EntryFlag::ExtraWork), !c.keepsOther);
        EXPECT_EQ(SubstitutionCellText(ctx, day, e, 'a'), c.keepsOther ? "z" : "m");
        if (c.keepsOther) {
            EXPECT_EQ(day.Eintraege[e].kind(), EntryKind::ZusammenMit);
            // The text can be fixed here because the one case in which he holds both is the one
            // with "Personalrat".
            EXPECT_EQ(std::string(day.Eintraege[e].Kommentar.view()), "zusammen mit (Personalrat)");
        } else {
            std::size_t other = 0;
            // Once he is out of the other entry his state for this lesson is free again, as it was
            // before the case began.
            EXPECT_EQ(TeacherStateForEntry(ctx, day, e, busy, other), 0);
        }
        // Restoring the lesson and dropping the added entry belong together: an entry left behind
        // would occupy the teacher in the following case as well.
        day.Eintraege[e] = worked;
        RemoveLastDayEntry(ctx, day);
    }
    s->Shutdown();
}

// MatchCommentKind compares the beginning of the typed text with the known comment texts and
// tolerates a missing last character, so a trailing blank need not be typed.
TEST_F(DayGrids, CommentKindsAreKnownWithoutTheirLastCharacter)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    // A kind of the school's own with a one-letter text.
    ASSERT_LT(ctx.Listen.KommentarMax, kMaxKommentare);
    // The new text takes the next free number in the session's own table, and that number is the
    // kind the matching must return. The check before it keeps the index inside the table.
    const std::size_t own = ++ctx.Listen.KommentarMax;
    ctx.Listen.KommentarTabelle[own].Text = "X";
    struct Case {
        const char* text;
        int kind;
    };
    // Where several texts fit, the more specific one has to win: "entfällt (Info)" is 12 although
    // it also begins with "entfällt", which is 10. Dropping the last letter of a one-letter text
    // would leave nothing to compare, so "X" must be present in full, and "Y" gives 0.
    const Case cases[] = {
        {"statt", 6}, // typed without the trailing blank
        {"statt 3. Stunde", 6},
        {"verlegt auf", 4},
        {"anstelle Klasse", 5},
        {"zusammen mit", 13},
        {"findet statt", 9},
        {"entf\xE4llt wegen Krankheit", 10},
        {"entf\xE4llt", 10},
        {"Entf\xE4llt", 0}, // case counts
        {"entf\xE4llt (Info)", 12},
        {"Pr\xFC" "fung", 15},
        {"Pr\xFC" "fun", 15},
        {"Pr\xFC" "fu", 0}, // two letters short is no match
        {"X", static_cast<int>(own)},
        {"Xaver fehlt", static_cast<int>(own)},
        {"Y", 0}, // a one-letter text is not matched by anything at all
        {"", 0},
        {"freier Text", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchCommentKind(ctx, c.text), c.kind) << c.text;
    s->Shutdown();
}

// Stores three comments in a row on the same lesson, so each starts from what the one before left:
// first a substitute is lost, then the kind, then the text.
TEST_F(DayGrids, DroppingALessonByCommentRemovesItsSubstitute)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    enterAbsentTeacher(*s, "Bau");
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const std::size_t e = lessonsOf(*s, teacher(day, "Bau")).front();
    std::size_t free = 0;
    for (std::size_t t = 1; t <= day.Plan->LehrerZahl && !free; ++t) {
        std::size_t other = 0;
        if (t != day.Eintraege[e].Lehrer && TeacherStateForEntry(ctx, day, e, t, other) == 0)
            free = t;
    }
    ASSERT_NE(free, 0u);
    // Puts him in by number, without the typed name and without a conflict question, which is
    // possible because he was found to be free.
    PutInSubstitute(ctx, day, e, free);
    ASSERT_TRUE(StoreComment(ctx, day, e, "entf\xE4llt wegen Krankheit", 'T'));
    EXPECT_EQ(day.Eintraege[e].Vertreter, 0);
    EXPECT_EQ(day.Eintraege[e].kind(), EntryKind::Entfaellt);
    EXPECT_EQ(SubstitutionCellText(ctx, day, e, 'a'), "e");
    EXPECT_EQ(std::string(day.Eintraege[e].Kommentar.view()), "entf\xE4llt wegen Krankheit");
    // With the lesson dropped, the connecting words "vertreten durch" have nobody to introduce and
    // the column goes empty.
    EXPECT_EQ(SubstitutionCellText(ctx, day, e, 'X'), "");

    // A free text brings the kind back to none.
    ASSERT_TRUE(StoreComment(ctx, day, e, "Aufgaben im Sekretariat", 'T'));
    EXPECT_EQ(day.Eintraege[e].kind(), EntryKind::None);
    EXPECT_EQ(std::string(day.Eintraege[e].Kommentar.view()), "Aufgaben im Sekretariat");

    // Without a substitute there is no instead lesson to find: the comment is refused and emptied.
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Stattstunde nicht m\xF6glich!");
    // The result is true although the comment is refused, so it does not tell whether the text was
    // taken. The emptied comment and the kind None do.
    EXPECT_TRUE(StoreComment(ctx, day, e, "statt morgen", 'T'));
    EXPECT_EQ(day.Eintraege[e].kind(), EntryKind::None);
    EXPECT_EQ(std::string(day.Eintraege[e].Kommentar.view()), "");
    s->Shutdown();
}

// A lesson moved away ("verlegt auf ", typed without its target) or dropped does not take place
// here: its substitute goes with his extra work, and the row says so in every column.
TEST_F(DayGrids, ACommentThatTakesTheLessonAwayTakesItsSubstituteAndHisExtraWork)
{
    struct Case {
        const char* typed;
        std::uint32_t kind;
        const char* stored;
    };
    // The stored text keeps the trailing blank of "verlegt auf ", so nothing is trimmed or filled
    // in when the target is missing. Two of the kinds are given by number and compared as bits,
    // like the named ones.
    const Case cases[] = {
        {"verlegt auf ", kindBits(EntryKind::VerlegtAuf), "verlegt auf "},
        {"verlegt auf Donnerstag", kindBits(EntryKind::VerlegtAuf), "verlegt auf Donnerstag"},
        {"entf\xE4llt", kindBits(EntryKind::Entfaellt), "entf\xE4llt"},
        // The first and the last of the other comments that take the lesson away.
        {"Selbstbesch\xE4" "ftigung", 3, "Selbstbesch\xE4" "ftigung"},
        {"Bibliotheksarbeit", 14, "Bibliotheksarbeit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        testing_support::TempDir own;
        CopyExampleData(own.path());
        auto s = std::make_unique<Dremola2Session>(EnvironmentFor(own.path(), subst_ui_tests::Date(2026, 12, 17), &clock));
        s->Start();
        SubstContext& ctx = s->context();
        ctx.Optionen.MitWarnungen = false;
        enterAbsentTeacher(*s, "Bau");
        TTagesplan& day = *s->openDay();
        TakeOverAbsences(ctx, day);
        const std::size_t e = lessonsOf(*s, teacher(day, "Bau")).front();
        std::size_t free = 0;
        for (std::size_t t = 1; t <= day.Plan->LehrerZahl && !free; ++t) {
            std::size_t other = 0;
            if (t != day.Eintraege[e].Lehrer && TeacherStateForEntry(ctx, day, e, t, other) == 0)
                free = t;
        }
        ASSERT_NE(free, 0u);
        NoConflictExpected ask;
        CommitSubstitutionCell(ctx, day, e, 'l', GetEntityShortName(*day.Plan, EntityKind::Teachers, free), ask);
        // Counts by teacher over the whole day and is called before and after the comment, so it
        // shows that the record is really removed and not merely hidden by the entry's flag.
        auto records = [&] {
            int n = 0;
            for (std::size_t i = 1; i <= day.MehrarbeitZahl; ++i)
                n += day.Mehrarbeit[i].Lehrer == free;
            return n;
        };
        // One record must exist first, otherwise finding none afterwards would prove nothing.
        ASSERT_EQ(records(), 1);
        ASSERT_EQ(SubstitutionCellText(ctx, day, e, 'm'), "M");

        CommitSubstitutionCell(ctx, day, e, 'T', c.typed, ask);
        const TVertretungseintrag& x = day.Eintraege[e];
        EXPECT_EQ(kindBits(x.kind()), c.kind);
        EXPECT_EQ(x.Kommentar.str(), c.stored);
        EXPECT_EQ(x.Vertreter, 0);
        EXPECT_EQ(SubstitutionCellText(ctx, day, e, 'l'), "");
        EXPECT_EQ(SubstitutionCellText(ctx, day, e, 'm'), "");
        // A moved lesson shows the same letter as a dropped one; the kind is what tells them
        // apart.
        EXPECT_EQ(SubstitutionCellText(ctx, day, e, 'a'), "e");
        EXPECT_FALSE(x.has(EntryFlag::ExtraWork));
        EXPECT_EQ(records(), 0);
        s->Shutdown();
    }
}

// Collects the absences of the day before that the open day lacks, copies the ticked ones, and
// collects again to see that nothing is offered twice.
TEST_F(DayGrids, YesterdaysWholeDayAbsencesAreOfferedOnceAndCopied)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    TTagesplan& target = *s->openDay();
    const std::int32_t source = PreviousSchoolDayFor(ctx, *target.Plan, target.Datum);
    EXPECT_EQ(source, subst_ui_tests::Date(2026, 12, 16));
    // The step back goes by school days: from Monday the 14th it reaches Friday the 11th.
    EXPECT_EQ(PreviousSchoolDayFor(ctx, *target.Plan, subst_ui_tests::Date(2026, 12, 14)), subst_ui_tests::Date(2026, 12, 11));
    DayHandle yesterday = GetDayPlan(ctx, source);
    ASSERT_TRUE(yesterday);
    enterAbsentTeacher(*s, "Mey"); // already entered on the open day
    AbsenceRows(ctx, target);
    const AbsenceCopyKinds teachers;
    std::vector<TVertretungseintrag> copies = CollectAbsenceCopies(ctx, *yesterday, target, teachers);
    // Wednesday has two absent teachers, Mey and Wag. Mey was entered by hand above, so one is
    // left to offer.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].Lehrer, teacher(target, "Wag"));
    // Searching backwards from position 0 can match at the start alone, so this checks that the
    // line begins with the name.
    EXPECT_EQ(DescribeAbsenceCopy(ctx, target, copies[0], teachers).rfind("Wag  ", 0), 0u);
    // With only rooms ticked nothing of a teacher absence is left.
    EXPECT_TRUE(CollectAbsenceCopies(ctx, *yesterday, target, {false, false, true}).empty());

    // The ticks run parallel to the collected copies and the result is the number copied. The
    // unticked call comes first and must leave the day as it is, or the second could not report 1.
    EXPECT_EQ(CopyAbsences(ctx, target, copies, {false}), 0u);
    EXPECT_EQ(CopyAbsences(ctx, target, copies, {true}), 1u);
    EXPECT_TRUE(FindAbsenceEntry(target, copies[0]));
    EXPECT_TRUE(CollectAbsenceCopies(ctx, *yesterday, target, teachers).empty());
    EXPECT_EQ(AbsenceCopyCaption(source, target.Datum),
              "Die folgenden Eintr\xE4ge vom Mi 16.12.26 k\xF6nnen zum Do 17.12.26 kopiert werden:");
    // The handle is given back while the session it came from is still running.
    yesterday.release();
    s->Shutdown();
}

TEST_F(DayGrids, EverythingEnteredSurvivesDaySteppingSavingAndARestart)
{
    // Both values are kept outside the inner block because they are compared with what the second
    // session reads from disk; the entry's index is not kept, as it need not be the same after
    // loading.
    std::string substituteName;
    std::size_t lessonSlot = 0;
    {
        auto s = start(subst_ui_tests::Date(2026, 12, 17));
        SubstContext& ctx = s->context();
        // The hint about the substitute's day before is tested on its own.
        ctx.Optionen.MitWarnungen = false;
        enterAbsentTeacher(*s, "Bau");
        enterAbsentTeacher(*s, "Web");
        TTagesplan& day = *s->openDay();
        TakeOverAbsences(ctx, day);
        const std::size_t e = lessonsOf(*s, teacher(day, "Bau")).front();
        lessonSlot = day.Eintraege[e].Slot;
        // The loop ends as soon as a name is stored, so the name itself serves as the sign that a
        // free teacher was found.
        for (std::size_t t = 1; t <= day.Plan->LehrerZahl && substituteName.empty(); ++t) {
            std::size_t other = 0;
            if (t != day.Eintraege[e].Lehrer && TeacherStateForEntry(ctx, day, e, t, other) == 0)
                substituteName = GetEntityShortName(*day.Plan, EntityKind::Teachers, t);
        }
        NoConflictExpected ask;
        CommitSubstitutionCell(ctx, day, e, 'l', substituteName, ask);
        // 'Z' is the second comment, kept in Kommentar2 beside the first one.
        CommitSubstitutionCell(ctx, day, e, 'Z', "Bitte Arbeitsbl\xE4tter austeilen", ask);
        ASSERT_TRUE(s->GoToDay(DayStep::Next));
        // From here on the open day is asked for afresh, since stepping changes which day that is;
        // the reference taken earlier is not used again.
        EXPECT_EQ(s->openDay()->Datum, subst_ui_tests::Date(2026, 12, 18));
        ASSERT_TRUE(s->GoToDay(DayStep::Previous));
        EXPECT_EQ(s->openDay()->Datum, subst_ui_tests::Date(2026, 12, 17));
        EXPECT_EQ(CountAbsenceRows(*s->openDay()), 2u);
        EXPECT_TRUE(s->SaveAll());
        s->Shutdown();
    }
    // The file name carries the date as day, month and two-digit year: 17.12.26 becomes 171226.
    EXPECT_TRUE(fs::exists(folder / "daten" / "yv0171226.vt"));
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    TTagesplan& day = *s->openDay();
    EXPECT_EQ(CountAbsenceRows(day), 2u);
    bool found = false;
    for (std::size_t e : SubstitutionRows(s->context(), day)) {
        const TVertretungseintrag& x = day.Eintraege[e];
        // The lesson is recognised by its slot and its teacher, which do not depend on the order
        // of the entries.
        if (x.Slot == lessonSlot && x.Lehrer == teacher(day, "Bau")) {
            found = true;
            EXPECT_EQ(SubstitutionCellText(s->context(), day, e, 'l'), substituteName);
            EXPECT_EQ(std::string(x.Kommentar2.view()), "Bitte Arbeitsbl\xE4tter austeilen");
        }
    }
    EXPECT_TRUE(found);
    s->Shutdown();
}

TEST_F(DayGrids, RowsGoOnlyWhereTheyMayAndComeBackByUndo)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    enterAbsentTeacher(*s, "Bau");
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const std::size_t absence = AbsenceRows(ctx, day).front();
    const std::size_t lesson = lessonsOf(*s, teacher(day, "Bau")).front();
    const std::size_t blank = AbsenceRows(ctx, day).back();
    // A row is answered in one of three ways: a refusal, a question to confirm, or neither, which
    // means it can go at once. Refusal and question are not both filled in these cases.
    struct Case {
        std::size_t entry;
        const char* refusal;
        const char* question;
    };
    const Case cases[] = {
        {absence, "", "Bau l\xF6schen?"},
        {lesson, "Kann nicht gel\xF6scht werden.\r\nSiehe Fehlende!", ""},
        {blank, "", ""}, // an empty row goes without a question
    };
    for (const Case& c : cases) {
        // Merely tells what would happen; the indices collected above are still used after the
        // loop, so nothing may be removed here.
        const RowDeletion d = PrepareRowDeletion(ctx, day, c.entry);
        EXPECT_EQ(d.refusal, c.refusal) << c.entry;
        EXPECT_EQ(d.question, c.question) << c.entry;
    }
    // Counts over the entries rather than through the grid rows, so the blank row cannot interfere
    // and nothing is added by counting.
    auto bauAbsences = [&day] {
        int n = 0;
        for (std::size_t i = 1; i <= day.EintragZahl; ++i)
            n += day.Eintraege[i].isAbsence() && day.Eintraege[i].Lehrer == teacher(day, "Bau");
        return n;
    };
    // Removes the row without asking; the question from PrepareRowDeletion is up to the caller.
    DeleteDayRow(ctx, day, absence);
    EXPECT_EQ(bauAbsences(), 0);
    ASSERT_TRUE(s->canUndo());
    EXPECT_TRUE(s->Undo());
    EXPECT_EQ(bauAbsences(), 1);
    s->Shutdown();
}

// Deleting an absence takes its lessons along in the same undo step, so that one undo brings
// back the absence, its lessons and the substitute given to one of them with his extra work;
// the other absent teacher's lessons stay as they were throughout.
TEST_F(DayGrids, AnAbsenceDeletedComesBackByUndoWithItsSubstitutes)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 14));
    SubstContext& ctx = s->context();
    ctx.Optionen.MitWarnungen = false;
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const std::uint16_t bau = teacher(day, "Bau");
    const std::uint16_t web = teacher(day, "Web");
    // Numbers of lessons are compared instead of indices, because deleting and undoing may put the
    // entries in other places.
    const std::size_t bauLessons = lessonsOf(*s, bau).size();
    const std::size_t webLessons = lessonsOf(*s, web).size();
    ASSERT_GT(bauLessons, 1u);
    ASSERT_GT(webLessons, 0u);
    const std::size_t e = lessonsOf(*s, bau).front();
    std::size_t free = 0;
    for (std::size_t t = 1; t <= day.Plan->LehrerZahl && !free; ++t) {
        std::size_t other = 0;
        if (t != bau && TeacherStateForEntry(ctx, day, e, t, other) == 0)
            free = t;
    }
    ASSERT_NE(free, 0u);
    NoConflictExpected ask;
    CommitSubstitutionCell(ctx, day, e, 'l', GetEntityShortName(*day.Plan, EntityKind::Teachers, free), ask);
    ASSERT_EQ(day.Eintraege[e].Vertreter, free);
    const std::uint16_t booked = day.MehrarbeitZahl;
    ASSERT_GT(booked, 0u);
    // A lesson counts when teacher, substitute and extra-work flag are all as before, so a lesson
    // that came back without its substitute would not be mistaken for a full restoration.
    auto covered = [&] {
        int n = 0;
        for (std::size_t i = 1; i <= day.EintragZahl; ++i)
            n += !day.Eintraege[i].isAbsence() && day.Eintraege[i].Lehrer == bau && day.Eintraege[i].Vertreter == free &&
                 day.Eintraege[i].has(EntryFlag::ExtraWork);
        return n;
    };
    std::size_t absence = 0;
    for (std::size_t i : AbsenceRows(ctx, day))
        if (day.Eintraege[i].Lehrer == bau)
            absence = i;
    ASSERT_NE(absence, 0u);

    DeleteDayRow(ctx, day, absence);
    EXPECT_TRUE(lessonsOf(*s, bau).empty());
    EXPECT_EQ(lessonsOf(*s, web).size(), webLessons);
    // Exactly the one record of the substitute has to go. Together with the count after the undo
    // this ties the records to the entries they belong to.
    EXPECT_EQ(day.MehrarbeitZahl, booked - 1);
    // Leaving the page refreshes the day; then the planner takes the deletion back.
    TakeOverAbsences(ctx, day);
    ASSERT_TRUE(s->Undo());
    TakeOverAbsences(ctx, day);
    EXPECT_EQ(lessonsOf(*s, bau).size(), bauLessons);
    EXPECT_EQ(covered(), 1);
    EXPECT_EQ(day.MehrarbeitZahl, booked);
    EXPECT_EQ(lessonsOf(*s, web).size(), webLessons);
    s->Shutdown();
}

TEST_F(DayGrids, APermanentAbsenceReachesTheCachedDaysWithItsDates)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    // Visiting Friday first matters: the permanent absence then has to reach a day that was
    // already loaded, which is a different case from a day loaded afterwards.
    ASSERT_TRUE(s->GoToDay(DayStep::Next)); // Friday is in the cache now
    ASSERT_TRUE(s->GoToDay(DayStep::Previous));
    ASSERT_TRUE(s->ShowPermanentPlan());
    EXPECT_TRUE(s->permanentView());
    EXPECT_FALSE(s->GoToDay(DayStep::Next)); // no stepping in the permanent plan
    // While the permanent plan is shown, openDay returns it in place of a dated day, so the same
    // grid functions work on it. Its entries carry their own first and last date, hence the open
    // date cell below.
    TTagesplan& permanent = *s->openDay();
    const std::size_t e = AbsenceRows(ctx, permanent).back();
    CommitAbsenceCell(ctx, permanent, e, 'E', "Sch");
    EXPECT_EQ(AbsenceCellLock(ctx, permanent, e, 'v'), 0);
    struct Typed {
        char code;
        const char* text;
        std::int32_t from;
        std::int32_t to;
    };
    // The rows build on one another. The first leaves the 17th in both dates, the second extends
    // the end to the 18th, and the third would end on the 10th before the start, so both dates
    // stay.
    const Typed table[] = {
        {'v', "17.12.2026", subst_ui_tests::Date(2026, 12, 17), subst_ui_tests::Date(2026, 12, 17)}, // after the last day: both move
        {'b', "18.12.2026", subst_ui_tests::Date(2026, 12, 17), subst_ui_tests::Date(2026, 12, 18)},
        {'b', "10.12.2026", subst_ui_tests::Date(2026, 12, 17), subst_ui_tests::Date(2026, 12, 18)}, // before the first: not taken
    };
    for (const Typed& t : table) {
        CommitAbsenceCell(ctx, permanent, e, t.code, t.text);
        EXPECT_EQ(permanent.Eintraege[e].VonDatum, t.from) << t.code << t.text;
        EXPECT_EQ(permanent.Eintraege[e].BisDatum, t.to) << t.code << t.text;
    }
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Ung\xFCltiges Datum");
    CommitAbsenceCell(ctx, permanent, e, 'v', "kein Datum");
    // The absence is taken over while the permanent plan is still open, before the view goes back
    // to the dated day.
    TakeOverAbsences(ctx, permanent);

    ASSERT_TRUE(s->ShowDailyPlan());
    EXPECT_FALSE(s->permanentView());
    EXPECT_EQ(s->openDay()->Datum, subst_ui_tests::Date(2026, 12, 17));
    // Takes the day as an argument because it is asked about two different days, and looks the
    // teacher up in the plan of that day.
    auto schAbsent = [&](const TTagesplan& day) {
        for (std::size_t i = 1; i <= day.EintragZahl; ++i)
            if (day.Eintraege[i].isAbsence() && day.Eintraege[i].Lehrer == teacher(day, "Sch"))
                return true;
        return false;
    };
    EXPECT_TRUE(schAbsent(*s->openDay()));
    ASSERT_TRUE(s->GoToDay(DayStep::Next));
    EXPECT_TRUE(schAbsent(*s->openDay()));
    s->Shutdown();
}

TEST_F(DayGrids, TheCommentListOffersWhatFitsTheEntryAndSitsBesideTheCell)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    enterAbsentTeacher(*s, "Bau");
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const std::size_t e = lessonsOf(*s, teacher(day, "Bau")).front();
    // Gives the lesson a comment first, so that the list has an entry to mark as selected.
    ASSERT_TRUE(StoreComment(ctx, day, e, "entf\xE4llt", 'T'));
    const CommentChoices t = CommentPickList(ctx, day, e, 'T');
    // Checked before the value is converted to an unsigned index; a negative one would turn into a
    // huge number.
    ASSERT_GE(t.selected, 0);
    EXPECT_EQ(t.texts[static_cast<std::size_t>(t.selected)], "entf\xE4llt");
    // The relocation kinds belong to the first comment only.
    const CommentChoices z = CommentPickList(ctx, day, e, 'Z');
    EXPECT_EQ(std::count(z.texts.begin(), z.texts.end(), std::string("statt ")), 0);

    struct Case {
        int cellTop;
        int expectedTop;
    };
    // Window 800 high, cells 20 high: the list is 380 high.
    for (const Case& c : {Case{100, 120}, Case{600, 220}, Case{380, 400}}) {
        const ListPlace p = PlaceCommentList(c.cellTop, 20, 800);
        EXPECT_EQ(p.height, 380);
        EXPECT_EQ(p.top, c.expectedTop) << c.cellTop;
    }
    s->Shutdown();
}

namespace {

// What a planner would type to describe a lesson and what the grid should find for it. All zeros
// mean that no lesson was found.
struct LessonAt {
    std::uint16_t klasse = 0;
    std::uint16_t teacher = 0;
    std::uint16_t slot = 0;
};

// The first class with a lesson of the open day in the given period.
LessonAt firstLessonInPeriod(const SubstContext& ctx, const TTagesplan& day, std::size_t period)
{
    const tdaten2& plan = *day.Plan;
    // A slot is a period of a certain weekday, so the same period has another slot number on
    // another day.
    const std::uint16_t slot = plan.SlotNummer[day.Wochentag][period];
    for (std::uint16_t k = 1; k <= plan.KlassenZahl; ++k) {
        // Only a positive result is a unit that can be looked up. Units without a teacher are
        // passed over, since the callers want to see the teacher filled in.
        const int unit = FindClassLessonInSlot(ctx, day, k, slot);
        if (unit > 0 && plan.unit(static_cast<std::size_t>(unit))->Lehrer)
            return {k, plan.unit(static_cast<std::size_t>(unit))->Lehrer, slot};
    }
    return {};
}

} // namespace

// The row is filled in steps: the period gives the slot, and the class then suffices to find the
// lesson with its teacher and room. Typing goes into the blank row at the end.
TEST_F(DayGrids, ATypedPeriodAndClassFindTheLessonAndItsTeacherAndRoom)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const LessonAt lesson = firstLessonInPeriod(ctx, day, 2);
    ASSERT_NE(lesson.klasse, 0);
    const tdaten2& plan = *day.Plan;
    const std::string className = GetEntityShortName(plan, EntityKind::Classes, lesson.klasse);

    NoConflictExpected ask;
    std::size_t e = SubstitutionRows(ctx, day).back();
    // The four key cells are open on a blank row, while the subject cell stays closed with code 4.
    for (char code : std::string("sKLRf"))
        EXPECT_EQ(SubstitutionCellLock(ctx, day, e, code), code == 'f' ? 4 : 0) << code;
    CommitSubstitutionCell(ctx, day, e, 's', "2", ask);
    EXPECT_EQ(day.Eintraege[e].Slot, lesson.slot);
    CommitSubstitutionCell(ctx, day, e, 'K', className, ask);
    const TVertretungseintrag& typed = day.Eintraege[e];
    EXPECT_EQ(typed.Klasse, lesson.klasse);
    EXPECT_EQ(typed.Lehrer, lesson.teacher);
    EXPECT_EQ(typed.Raum, GetTeacherRoom(plan, lesson.teacher, lesson.slot, 1));
    EXPECT_TRUE(typed.has(EntryFlag::Nachtrag));
    EXPECT_TRUE(IsSubstitutionEntryUsed(day, e));
    EXPECT_EQ(SubstitutionCellText(ctx, day, e, 'L'), GetEntityShortName(plan, EntityKind::Teachers, lesson.teacher));
    // Typing has to mark the day as changed as well as fill the entry.
    EXPECT_EQ(day.Geaendert, 1);

    // The same lesson typed into the next blank row would be a second copy: refused.
    const std::size_t second = SubstitutionRows(ctx, day).back();
    ASSERT_NE(second, e);
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Vertretung tritt mehrfach auf!");
    dialogs.answer(platform::Button::Ok, "Stunde schon vorhanden");
    dialogs.answer(platform::Button::Ok, "gibt es im Stundenplan nicht");
    // This time the teacher comes first, so it is the period that would complete the double
    // lesson. It is therefore the period that is taken back, and the slot ends as 0.
    CommitSubstitutionCell(ctx, day, second, 'L', GetEntityShortName(plan, EntityKind::Teachers, lesson.teacher), ask);
    CommitSubstitutionCell(ctx, day, second, 's', "2", ask);
    EXPECT_EQ(day.Eintraege[second].Slot, 0);
    CommitSubstitutionCell(ctx, day, second, 'K', "Niemand", ask);
    EXPECT_EQ(day.Eintraege[second].Klasse, 0);
    // Undo takes the typed lesson back step by step.
    EXPECT_TRUE(s->canUndo());
    s->Shutdown();
}

// The counterpart to finding a lesson by its class: once the period is there, a teacher or a room
// is enough to fill in the rest.
TEST_F(DayGrids, ATypedTeacherBringsHisClassAndATypedRoomMakesARoomChange)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const LessonAt lesson = firstLessonInPeriod(ctx, day, 3);
    ASSERT_NE(lesson.teacher, 0);
    const tdaten2& plan = *day.Plan;
    NoConflictExpected ask;

    std::size_t e = SubstitutionRows(ctx, day).back();
    // The period is typed by the plan's own short label here, while the test above typed the
    // digit.
    CommitSubstitutionCell(ctx, day, e, 's', plan.Stunden[3].Kuerzel.view(), ask);
    CommitSubstitutionCell(ctx, day, e, 'L', GetEntityShortName(plan, EntityKind::Teachers, lesson.teacher), ask);
    EXPECT_EQ(day.Eintraege[e].Slot, lesson.slot);
    EXPECT_NE(day.Eintraege[e].Klasse, 0);
    EXPECT_EQ(day.Eintraege[e].Vertreter, 0);

    // A room typed at a period names the teacher who holds it: the row becomes his room change.
    LessonAt fourth;
    int room = 0;
    std::size_t period = 4;
    // Searches from the fourth period on for a lesson held in a known room by a teacher other than
    // the one used above. Both loops stop once a room is found, but the outer one still counts the
    // period up once.
    for (; period <= plan.StundenProTag && room <= 0; ++period) {
        const std::uint16_t slot = plan.SlotNummer[day.Wochentag][period];
        for (std::uint16_t k = 1; k <= plan.KlassenZahl && room <= 0; ++k) {
            const int unit = FindClassLessonInSlot(ctx, day, k, slot);
            const std::uint16_t t = unit > 0 ? plan.unit(static_cast<std::size_t>(unit))->Lehrer : 0;
            // The room is assigned inside the condition, so it is tested and kept in one go. The
            // lesson is stored only when the room number is positive.
            if (t && t != lesson.teacher && (room = GetTeacherRoom(plan, t, slot, 1)) > 0)
                fourth = {k, t, slot};
        }
    }
    ASSERT_GT(room, 0);
    const std::size_t r = SubstitutionRows(ctx, day).back();
    // Takes back the extra step of the loop: a room found in period 4 leaves the counter at 5, and
    // 5 - 1 = 4 is typed.
    CommitSubstitutionCell(ctx, day, r, 's', std::to_string(period - 1), ask);
    CommitSubstitutionCell(ctx, day, r, 'R', GetEntityShortName(plan, EntityKind::Rooms, room), ask);
    // The expected teacher is asked from the room and not taken from the search, because the room
    // is what the planner types here.
    const int occupant = GetRoomOccupant(plan, static_cast<std::size_t>(room), fourth.slot, 1);
    ASSERT_GT(occupant, 0);
    EXPECT_EQ(day.Eintraege[r].Raum, room);
    EXPECT_EQ(day.Eintraege[r].Lehrer, occupant);
    // Teacher and substitute are the same person: the lesson stays his, and only the room is
    // different.
    EXPECT_EQ(day.Eintraege[r].Vertreter, occupant);
    EXPECT_EQ(SubstitutionCellText(ctx, day, r, 'T'), "Raum\xE4nderung");
    s->Shutdown();
}

TEST_F(DayGrids, SubjectAndDatesOfSubstitutionsAreTyped)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    enterAbsentTeacher(*s, "Bau");
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const std::size_t e = lessonsOf(*s, teacher(day, "Bau")).front();
    NoConflictExpected ask;
    // A dated day has no dates of its own, and its lesson keys come from the absence.
    for (char code : std::string("vbt"))
        EXPECT_EQ(SubstitutionCellLock(ctx, day, e, code), 1) << code;
    const std::size_t blank = SubstitutionRows(ctx, day).back();
    for (char code : std::string("vbt"))
        EXPECT_EQ(SubstitutionCellLock(ctx, day, blank, code), 9) << code;
    const std::string subject = GetEntityShortName(*day.Plan, EntityKind::Subjects, 1);
    // The mark is cleared first, so that finding it afterwards proves that typing the subject sets
    // it.
    day.Eintraege[e].Flags &= ~EntryFlag::Nachtrag;
    CommitSubstitutionCell(ctx, day, e, 'f', subject, ask);
    EXPECT_EQ(day.Eintraege[e].Fach, 1);
    EXPECT_TRUE(day.Eintraege[e].has(EntryFlag::Nachtrag));

    ASSERT_TRUE(s->ShowPermanentPlan());
    TTagesplan& permanent = *s->openDay();
    TakeOverAbsences(ctx, permanent);
    const std::size_t p = SubstitutionRows(ctx, permanent).back();
    // The permanent plan turns the locks around: its rows carry dates, so 'v' is open, but a
    // period alone does not say which weekday is meant, so 's' is closed and 't' takes a slot of
    // the week.
    EXPECT_EQ(SubstitutionCellLock(ctx, permanent, p, 's'), 9);
    EXPECT_EQ(SubstitutionCellLock(ctx, permanent, p, 'v'), 0);
    CommitSubstitutionCell(ctx, permanent, p, 'v', "17.12.2026", ask);
    CommitSubstitutionCell(ctx, permanent, p, 'b', "18.12.2026", ask);
    EXPECT_EQ(permanent.Eintraege[p].VonDatum, subst_ui_tests::Date(2026, 12, 17));
    EXPECT_EQ(permanent.Eintraege[p].BisDatum, subst_ui_tests::Date(2026, 12, 18));
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Ung\xFCltiges Datum");
    // The end date typed just before must survive the bad input.
    CommitSubstitutionCell(ctx, permanent, p, 'b', "kein Datum", ask);
    EXPECT_EQ(permanent.Eintraege[p].BisDatum, subst_ui_tests::Date(2026, 12, 18));
    // A slot of the week is typed by its label.
    const std::string label = FormatSlotLabel(*permanent.Plan, 1);
    CommitSubstitutionCell(ctx, permanent, p, 't', label, ask);
    EXPECT_EQ(permanent.Eintraege[p].Slot, 1);
    s->Shutdown();
}

// Comments that refer to another lesson of the substitute are completed or refused according to
// his timetable, so the test needs one teacher with a lesson in that slot and one without.
TEST_F(DayGrids, CommentsThatLookForTheSubstitutesLessons)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    enterAbsentTeacher(*s, "Bau");
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const std::vector<std::size_t> lessons = lessonsOf(*s, teacher(day, "Bau"));
    ASSERT_FALSE(lessons.empty());
    const std::size_t e = lessons.front();
    const tdaten2& plan = *day.Plan;
    const std::uint16_t slot = day.Eintraege[e].Slot;

    // A teacher with a lesson of his own in the slot takes the class along: "zusammen mit".
    std::uint16_t busy = 0;
    for (std::uint16_t t = 1; t <= plan.LehrerZahl && !busy; ++t)
        if (t != day.Eintraege[e].Lehrer && FindTeacherLessonInSlot(ctx, day, t, slot) > 0)
            busy = t;
    ASSERT_NE(busy, 0);
    // Written straight into the entry, so no conflict is raised and the comment alone has to
    // produce the "zusammen mit" state.
    day.Eintraege[e].Vertreter = busy;
    ASSERT_TRUE(StoreComment(ctx, day, e, "zusammen mit ", 'T'));
    EXPECT_EQ(day.Eintraege[e].kind(), EntryKind::ZusammenMit);
    const std::string joined(day.Eintraege[e].Kommentar.view());
    const int own = FindTeacherLessonInSlot(ctx, day, busy, slot);
    EXPECT_EQ(joined.rfind("zusammen mit ", 0), 0u) << joined;
    // No target was typed, so the text is completed from his own lesson in that slot; its subject
    // stands in parentheses.
    EXPECT_NE(joined.find("(" + GetUnitSubjectPrintName(plan, static_cast<std::size_t>(own)) + ")"),
              std::string::npos)
        << joined;
    EXPECT_EQ(SubstitutionCellText(ctx, day, e, 'a'), "z");
    EXPECT_FALSE(day.Eintraege[e].has(EntryFlag::ExtraWork));

    // A free teacher has neither a lesson to join nor a freed one to give instead.
    std::uint16_t free = 0;
    for (std::uint16_t t = 1; t <= plan.LehrerZahl && !free; ++t) {
        std::size_t other = 0;
        // Free by state is not enough here: he must also have no lesson of his own in the
        // timetable, or there would be something to join.
        if (t != day.Eintraege[e].Lehrer && t != busy && TeacherStateForEntry(ctx, day, e, t, other) == 0 &&
            FindTeacherLessonInSlot(ctx, day, t, slot) == 0)
            free = t;
    }
    ASSERT_NE(free, 0);
    ASSERT_TRUE(StoreComment(ctx, day, e, "Aufgaben", 'T'));
    // Leaving "zusammen mit" puts the substitute in again as a plain one; he is busy here, so
    // without anyone to ask he stays out.
    EXPECT_EQ(day.Eintraege[e].Vertreter, 0);
    PutInSubstitute(ctx, day, e, free);
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Zusammenlegen nicht m\xF6glich!");
    dialogs.answer(platform::Button::Ok, "Anstelle nicht m\xF6glich!");
    // Both texts need a lesson he does not have, whether or not a class was typed behind them. The
    // refusal clears kind and text but leaves him in the row with his extra work.
    for (const char* text : {"zusammen mit 5a", "anstelle Klasse "}) {
        EXPECT_TRUE(StoreComment(ctx, day, e, text, 'T')) << text;
        EXPECT_EQ(day.Eintraege[e].kind(), EntryKind::None) << text;
        EXPECT_EQ(std::string(day.Eintraege[e].Kommentar.view()), "") << text;
        EXPECT_EQ(day.Eintraege[e].Vertreter, free) << text;
        EXPECT_TRUE(day.Eintraege[e].has(EntryFlag::ExtraWork)) << text;
    }
    s->Shutdown();
}

TEST_F(DayGrids, AnInsteadCommentPutsItsCounterpartOnTheSourceLessonAndLeavingItTakesItAway)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    TTagesplan& day = *s->openDay();
    const tdaten2& plan = *day.Plan;
    std::size_t e = 0;
    std::uint16_t substitute = 0;
    std::uint16_t reference = 0;
    std::uint32_t flags = 0;
    // The teacher of a class's lesson is entered absent where another teacher, free then, gives
    // the class its last lesson of the day.
    for (const InsteadCase& c : FindInsteadCases(day)) {
        // Several candidates may share one absent teacher, who must not be entered a second time.
        if (!HasAbsence(day, c.absent)) {
            enterAbsentTeacher(*s, GetEntityShortName(plan, EntityKind::Teachers, c.absent).c_str());
            TakeOverAbsences(ctx, day);
        }
        for (std::size_t candidate : lessonsOf(*s, static_cast<std::uint16_t>(c.absent))) {
            std::size_t other = 0;
            // The lesson must lie in the slot of the case and the substitute must be free for it;
            // otherwise the next lesson of the absent teacher is tried.
            if (day.Eintraege[candidate].Slot != c.slot ||
                TeacherStateForEntry(ctx, day, candidate, c.substitute, other) != 0)
                continue;
            flags = 0;
            // A result of 0 means there is no lesson to give up. The flags are reset before each
            // attempt because the lookup reports through them what kind of lesson it found.
            if ((reference = FindInsteadLessonForTeacher(ctx, day, candidate, c.substitute, flags)) != 0) {
                e = candidate;
                substitute = static_cast<std::uint16_t>(c.substitute);
            }
            break;
        }
        if (reference)
            break;
    }
    ASSERT_NE(reference, 0) << "an absent teacher's lesson can be held instead of a later one";
    PutInSubstitute(ctx, day, e, substitute);
    testing_support::ScriptedDialogs dialogs;
    // The message is expected just when the lookup says the lesson may be one that is not at the
    // edge of his day, so the script depends on the data found.
    if (flags & InsteadLessonFlag::AnyLesson)
        dialogs.answer(platform::Button::Ok, "Stattstunde ist keine Randstunde!");
    ASSERT_TRUE(StoreComment(ctx, day, e, "statt ", 'T'));
    EXPECT_EQ(day.Eintraege[e].kind(), EntryKind::Statt);
    EXPECT_EQ(day.Eintraege[e].VerlegtVon, reference);
    EXPECT_EQ(SubstitutionCellText(ctx, day, e, 'a'), "e");
    EXPECT_FALSE(day.Eintraege[e].has(EntryFlag::ExtraWork));
    EXPECT_EQ(std::string(day.Eintraege[e].Kommentar.view()), "statt ");
    // The source lesson carries "verlegt auf" back to the entry, on its own day.
    auto counterparts = [&] {
        std::int32_t date = day.Datum;
        ShiftDateBySchoolDays(ctx, plan, date, reference);
        DayHandle source = GetDayPlan(ctx, date);
        int n = 0;
        for (std::size_t i = 1; source && i <= source->EintragZahl; ++i)
            n += source->Eintraege[i].kind() == EntryKind::VerlegtAuf && source->Eintraege[i].Slot == (reference & 0xFF);
        return n;
    };
    EXPECT_EQ(counterparts(), 1);
    // A copy of the finished state, kept because the next comment changes the entry; the undo is
    // measured against it.
    const TVertretungseintrag instead = day.Eintraege[e];

    ASSERT_TRUE(StoreComment(ctx, day, e, "Aufgaben", 'T'));
    // Leaving "statt" has to clean up in two places: the counterpart on the source lesson and the
    // reference in this entry. The substitute then gives the lesson as extra work again.
    EXPECT_EQ(counterparts(), 0);
    EXPECT_EQ(day.Eintraege[e].VerlegtVon, 0);
    EXPECT_TRUE(day.Eintraege[e].has(EntryFlag::ExtraWork));
    EXPECT_EQ(std::string(day.Eintraege[e].Kommentar.view()), "Aufgaben");

    // One undo: the instead lesson back as it was, with its comment, and its counterpart.
    ASSERT_TRUE(s->Undo());
    // Undo may bring the entry back at another index, so it is looked up by its content, and then
    // compared as a whole.
    const std::size_t back = FindMatchingEntry(day, instead);
    ASSERT_NE(back, 0u);
    EXPECT_TRUE(day.Eintraege[back] == instead) << "comment " << day.Eintraege[back].Kommentar.str() << ", kind "
                                                << kindBits(day.Eintraege[back].kind()) << ", from "
                                                << day.Eintraege[back].VerlegtVon;
    EXPECT_EQ(counterparts(), 1);
    s->Shutdown();
}

// The four code columns share one pair of functions: ReasonPickList gives the texts and the marked
// position, ApplyReasonChoice stores a position.
TEST_F(DayGrids, TheCodeListsOfASubstitutionShowAndStoreItsReasonCategoryTypeAndFineReason)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    enterAbsentTeacher(*s, "Bau");
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const std::size_t e = lessonsOf(*s, teacher(day, "Bau")).front();
    struct Case {
        char code;
        std::size_t items;
        int pick;
    };
    const std::size_t fine = static_cast<std::size_t>(ctx.Listen.Feingruende.Zahl);
    // Two of the lists are longer by one than the tables they come from, so the last position
    // equals the number of table entries: with 5 fine reasons there are 6 items at 0 to 5 and 5 is
    // picked. With none, 0 is picked from a single item.
    const Case table[] = {
        {'g', ctx.Listen.FehlgrundZahl + 1u, static_cast<int>(ctx.Listen.FehlgrundZahl)},
        {'u', 4, 2},
        {'a', 8, 7},
        {'F', fine + 1, static_cast<int>(fine)},
    };
    for (const Case& c : table) {
        ReasonChoices before = ReasonPickList(ctx, day, e, c.code);
        EXPECT_EQ(before.texts.size(), c.items) << c.code;
        ApplyReasonChoice(ctx, day, e, c.code, c.pick);
        EXPECT_EQ(ReasonPickList(ctx, day, e, c.code).selected, c.pick) << c.code;
        // Picking past the end changes nothing.
        ApplyReasonChoice(ctx, day, e, c.code, static_cast<int>(c.items));
        EXPECT_EQ(ReasonPickList(ctx, day, e, c.code).selected, c.pick) << c.code;
    }
    EXPECT_EQ(SubstitutionCellText(ctx, day, e, 'a'), std::string(1, Vertretungsarten[7].Zeichen));
    EXPECT_EQ(SubstitutionCellText(ctx, day, e, 'u'), std::string(1, Vertretungskategorien[2].Zeichen));
    // Without fine reasons in the data, position 0 was picked and there is no code to compare.
    if (fine > 0) {
        EXPECT_EQ(SubstitutionCellText(ctx, day, e, 'F'), std::string(ctx.Listen.Feingruende.Eintraege[fine].Code.view()));
    }
    // Undo takes the last choice back.
    ASSERT_TRUE(s->canUndo());
    s->Shutdown();
}

TEST_F(DayGrids, SortingKeepsTheCurrentEntryAndResettingClearsEveryNewMark)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    enterAbsentTeacher(*s, "Bau");
    enterAbsentTeacher(*s, "Web");
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    std::vector<std::size_t> rows = SubstitutionRows(ctx, day);
    ASSERT_GE(rows.size(), 3u);
    // The back of the list is the blank row, so the one before it is the last real entry. Sorting
    // is likely to move it, which makes it useful for following an entry.
    const std::size_t current = rows[rows.size() - 2];
    const TVertretungseintrag wanted = day.Eintraege[current];
    // The orders are applied one after the other to the same day, so each starts from the result
    // of the one before. The entry is looked up by content before the sort and must be found at
    // the index the sort returns.
    for (int order : {1, 2, 3, 4, 5, 6, 0}) {
        const std::size_t found = SortSubstitutions(ctx, day, order, FindMatchingEntry(day, wanted));
        ASSERT_NE(found, 0u) << order;
        EXPECT_TRUE(day.Eintraege[found] == wanted) << order;
        // The blank row is gone until the grid asks for one again.
        EXPECT_TRUE(IsSubstitutionEntryUsed(day, day.EintragZahl)) << order;
    }
    // By periods the slots do not go down; the absences stay in front.
    SortSubstitutions(ctx, day, 1, 0);
    // With two absences in front, the substitutions begin at index 2 + 1 = 3. The comparison
    // starts one further on, since it looks at pairs of neighbours.
    const std::size_t first = CountAbsenceRows(day) + 1;
    EXPECT_EQ(CountAbsenceRows(day), 2u);
    for (std::size_t i = first + 1; i <= day.EintragZahl; ++i)
        EXPECT_LE(day.Eintraege[i - 1].Slot, day.Eintraege[i].Slot) << i;
    // The blank last row counts as no entry.
    rows = SubstitutionRows(ctx, day);
    // The blank entry is not kept by a sort, so there is no place to follow it to and the result
    // is 0.
    EXPECT_EQ(SortSubstitutions(ctx, day, 2, rows.back()), 0u);

    // At least one mark is set and the changed state cleared, so that both effects of the reset
    // can be seen.
    day.Eintraege[first].Flags |= EntryFlag::Nachtrag;
    day.Geaendert = 0;
    ResetAddendumMarks(day);
    for (std::size_t i = 1; i <= day.EintragZahl; ++i)
        EXPECT_FALSE(day.Eintraege[i].has(EntryFlag::Nachtrag)) << i;
    EXPECT_EQ(day.Geaendert, 1);
    EXPECT_EQ(OnlyAddendaHint(true), "Nur die Nachtr\xE4ge werden gedruckt");
    EXPECT_EQ(HighlightAddendaHint(false), "Nachtr\xE4ge werden beim Druck nicht hervorgehoben");
    s->Shutdown();
}

// The change is made on Thursday and undone while Friday is open. Undo has to go back to the day
// concerned, or the planner would not see what changed.
TEST_F(DayGrids, UndoOfAChangeOnAnotherDayOpensThatDay)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    enterAbsentTeacher(*s, "Bau");
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const std::size_t e = lessonsOf(*s, teacher(day, "Bau")).front();
    std::size_t free = 0;
    for (std::size_t t = 1; t <= day.Plan->LehrerZahl && !free; ++t) {
        std::size_t other = 0;
        if (t != day.Eintraege[e].Lehrer && TeacherStateForEntry(ctx, day, e, t, other) == 0)
            free = t;
    }
    ASSERT_NE(free, 0u);
    PutInSubstitute(ctx, day, e, free);
    // Keeps slot and teacher from before the steps, because afterwards the entry is identified by
    // these values and not by its old index.
    const TVertretungseintrag before = day.Eintraege[e];
    ASSERT_TRUE(s->GoToDay(DayStep::Next));
    EXPECT_EQ(s->openDay()->Datum, subst_ui_tests::Date(2026, 12, 18));
    ASSERT_TRUE(s->Undo());
    EXPECT_EQ(s->openDay()->Datum, subst_ui_tests::Date(2026, 12, 17));
    // An index into the day that is open after the undo, which is the reason the date is checked
    // first.
    const std::size_t back = s->undoneEntry();
    ASSERT_NE(back, 0u);
    EXPECT_EQ(s->openDay()->Eintraege[back].Vertreter, 0);
    EXPECT_EQ(s->openDay()->Eintraege[back].Slot, before.Slot);
    EXPECT_EQ(s->openDay()->Eintraege[back].Lehrer, before.Lehrer);
    s->Shutdown();
}

// A substitute who takes the class along into his own lesson of that period is at school for it:
// neither the typed cell nor the warning summary tells him to come early, though he has no
// lesson before.
TEST_F(DayGrids, ASubstituteHoldingTheClassTogetherWithHisOwnNeedsNoNoticeOfNoLessonBefore)
{
    auto s = start(subst_ui_tests::Date(2026, 12, 17));
    SubstContext& ctx = s->context();
    // With the warnings switched off no notice could appear and the test would pass without
    // proving anything.
    ASSERT_TRUE(ctx.Optionen.MitWarnungen);
    enterAbsentTeacher(*s, "Bau");
    TTagesplan& day = *s->openDay();
    TakeOverAbsences(ctx, day);
    const tdaten2& plan = *day.Plan;
    std::size_t e = 0, t = 0;
    for (std::size_t x : lessonsOf(*s, teacher(day, "Bau")))
        for (std::size_t i = 1; i <= plan.LehrerZahl && !t; ++i) {
            std::size_t other = 0;
            const TVertretungseintrag& w = day.Eintraege[x];
            // Three conditions make the notice likely: he teaches in that period, it is not the
            // first of the day, where nobody can have a lesson before, and he has none before it.
            if (i != w.Lehrer && TeacherStateForEntry(ctx, day, x, i, other) == TeacherStatus::Teaches &&
                plan.SlotStunde[w.Slot] > 1 && HasNoLessonBeforeSlot(ctx, day, i, w.Slot, w.VonDatum, w.BisDatum)) {
                e = x;
                t = i;
            }
        }
    ASSERT_NE(t, 0u) << "a teacher who begins his day in a period of Bau's";
    testing_support::ScriptedDialogs dialogs; // no message expected
    // Position 1 is taking the class along; the text is checked below, since another solution at
    // that position would test something else.
    Choose together(1);
    CommitSubstitutionCell(ctx, day, e, 'l', GetEntityShortName(plan, EntityKind::Teachers, t), together);
    ASSERT_NE(together.seen.items[1].find("zusammen mit Klasse"), std::string::npos) << together.seen.items[1];
    ASSERT_EQ(day.Eintraege[e].Vertreter, t);
    EXPECT_EQ(day.Eintraege[e].kind(), EntryKind::ZusammenMit);
    // The script holds no answers, so a message that did come up would be recorded here and
    // printed by the transcript.
    EXPECT_TRUE(dialogs.messages().empty()) << dialogs.transcript();
    // The typed cell and the summary decide about the notice separately, so both have to treat the
    // joined lesson as his own presence.
    EXPECT_TRUE(SubstituteWarningsSummary(ctx, day).starts_with("Alle Lehrkr\xE4" "fte haben vor der Vertretung bereits Unterricht."))
        << SubstituteWarningsSummary(ctx, day);
    s->Shutdown();
}
