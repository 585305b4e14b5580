/*
 * Runs the three ways of distributing conferences over meetings, and the steps that follow them,
 * on small plans that can be worked out by hand and on an example school. The helpers fill a plan
 * and end in a successful Prepare, so a search starts with every conference open; it fills
 * Sitzungen, which is then checked against the compatibility matrix. Compacting meetings,
 * rebuilding the chair columns and assigning chairpersons come afterwards, in that order. The
 * flags for found, cancelled and running searches live in roomsServices(), outside the engine, and
 * therefore have to be reset between tests and table cases.
 */
#include "rooms/conference_planner_logic.h"
#include "rooms/conference_engine.h"

#include "support/failing_file_steps.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include "planfile/plan_loading.h"

#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include "platform/events.h"
#include "platform/files.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace korva;
using testing_support::ScriptedDialogs;

namespace {

// A lesson without its subject, since build enters M for all of them. The order is teacher, then
// class: {6, 5} puts T6 into k5.
struct SearchUnit {
    std::uint16_t teacher;
    std::uint16_t klasse;
};

// Classes "k1".., teachers "T1".. and one subject that every conference must keep apart.
class ConferenceSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        ResetRoomsServices();
    }
    void TearDown() override
    {
        // The handler is registered outside the fixture; left installed, it would go on counting,
        // and perhaps cancelling, in later tests.
        platform::setPendingEventsHandler(nullptr);
        ResetRoomsServices();
        ResetProgramState();
    }

    // Gives a table case an untouched start within one test. The resets clear the flags that the
    // case before has left, and the engine goes before the plan it was created on.
    void fresh()
    {
        TearDown();
        SetUp();
        engine.reset();
        plan = std::make_unique<tdaten2>();
    }

    // There are as many chair columns as parallel places. Prepare runs last because it works from
    // the selections and limits set before it; a test that later changes units or chairpersons has
    // to call it again.
    void build(std::size_t classes, std::size_t teachers, const std::vector<SearchUnit>& units, std::uint16_t parallel)
    {
        for (std::size_t k = 1; k <= classes; ++k)
            ASSERT_TRUE(AddClass(p(), "k" + std::to_string(k)));
        for (std::size_t t = 1; t <= teachers; ++t)
            ASSERT_TRUE(AddTeacher(p(), "T" + std::to_string(t)));
        ASSERT_TRUE(AddSubject(p(), "M"));
        for (const SearchUnit& u : units) {
            const std::uint16_t n = AppendLessonUnit(p());
            ASSERT_NE(n, 0);
            p().Einheiten[n]->Lehrer = u.teacher;
            p().Einheiten[n]->Klasse = u.klasse;
            p().Einheiten[n]->Fach = 1;
        }
        engine = std::make_unique<TKonferenz>(p());
        engine->SelectDefaultClasses();
        AssignNodeSetMember(1, engine->FaecherWahl, true);
        engine->Parallel = parallel;
        engine->VorsitzSpalten = parallel;
        ASSERT_GT(engine->Prepare(), 0);
    }

    // Every class its own teacher; `incompatible` true adds one teacher to all of them.
    void classes(std::uint16_t n, bool incompatible, std::uint16_t parallel)
    {
        // Teacher n + 1 exists in both variants but teaches only in the incompatible one. For n =
        // 4 that is T5 in all of k1..k4, so no two of them can meet at the same time.
        std::vector<SearchUnit> units;
        for (std::uint16_t k = 1; k <= n; ++k) {
            units.push_back({k, k});
            if (incompatible)
                units.push_back({static_cast<std::uint16_t>(n + 1), k});
        }
        build(n, n + 1u, units, parallel);
    }

    TKonferenz& e() { return *engine; }

    // Members of every meeting pairwise compatible, each active conference in at most one.
    void expectSoundPartition()
    {
        for (std::size_t m = 1; m <= kMaxSitzungen; ++m)
            for (std::size_t a = 1; a <= kMaxKonferenzen; ++a) {
                if (!IsNodeSetMember(a, e().Sitzungen[m].Mitglieder))
                    continue;
                // Sitzung holds a single number, so a conference listed in two meetings fails here
                // for at least one of them.
                EXPECT_EQ(e().Gruppen[a].Sitzung, m);
                // Starting at a + 1 takes each pair once and leaves out the diagonal, where a
                // conference would be compared with itself.
                for (std::size_t b = a + 1; b <= kMaxKonferenzen; ++b)
                    if (IsNodeSetMember(b, e().Sitzungen[m].Mitglieder)) {
                        EXPECT_EQ(e().Vertraeglich[a][b], 1) << e().Gruppen[a].Name << " " << e().Gruppen[b].Name;
                    }
            }
    }

    // Counts the member set itself instead of reading Anzahl, which lets a test compare the two.
    std::size_t members(std::size_t m) const { return CountNodeSetMembers(engine->Sitzungen[m].Mitglieder, 1, kMaxKonferenzen); }

    // Looks the plan up on each call and so stays valid after fresh has put a new plan in place.
    tdaten2& p() { return *plan; }

    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    std::unique_ptr<TKonferenz> engine;
};

int gEventCalls = 0;
// The call at which the handler cancels. The counter is raised before it is compared, so 0 matches
// no call and the handler merely counts.
int gAbortAtCall = 0;

void abortingHandler()
{
    if (++gEventCalls == gAbortAtCall)
        roomsServices().KonferenzAbbruch = true;
}

} // namespace

// Obergrenze is set directly, without CheckUpperBound, so bounds that cannot be met reach the
// search. Five conferences with 2 parallel places in 2 meetings find only 2 * 2 = 4 places; the
// search gives up with the first one placed and 4 open.
TEST_F(ConferenceSearch, UpperBoundSearchOutcomes)
{
    struct Case {
        const char* what;
        std::uint16_t conferences;
        bool incompatible;
        std::uint16_t parallel;
        std::int32_t bound;
        bool found;
        std::uint16_t open;
        std::vector<std::size_t> sizes; // members of meetings 1, 2, ...
        const char* message;
    };
    // In the second case each of the four stuck conferences opens a meeting of its own, 4 against
    // a bound of 2. Nothing is left open, yet the partition does not count as found.
    const Case cases[] = {
        {"fills meeting 1, opens meeting 2 for the fifth", 8, false, 4, 2, true, 0, {4, 4}, ""},
        {"too tight a bound even for the stuck conferences", 4, true, 4, 2, false, 0, {1, 1, 1, 1},
         "Es m\xFCssen mindestens 4 Gruppen angelegt werden!"},
        {"no partition within the bound: only the first stays placed", 5, false, 2, 2, false, 4, {1, 0}, ""},
        {"room to spare", 6, false, 3, 29, true, 0, {3, 3}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        classes(c.conferences, c.incompatible, c.parallel);
        ScriptedDialogs dialogs;
        if (*c.message)
            dialogs.answer(platform::Button::Ok, c.message);
        e().Obergrenze = c.bound;
        e().SearchWithUpperBound(0);
        EXPECT_EQ(roomsServices().KonferenzGefunden, c.found);
        EXPECT_EQ(e().OffenZahl, c.open);
        for (std::size_t m = 1; m <= c.sizes.size(); ++m)
            EXPECT_EQ(members(m), c.sizes[m - 1]) << "meeting " << m;
        // The meeting after the listed ones must be empty too, which catches a search that opened
        // one too many.
        EXPECT_EQ(members(c.sizes.size() + 1), 0u);
        expectSoundPartition();
    }
}

TEST_F(ConferenceSearch, CancellingStopsAtOnceAndKeepsThePartialPartition)
{
    classes(12, false, 2);
    // Six meetings of two hold exactly 12 conferences, so a complete partition exists and those
    // left open are due to the cancel.
    e().Obergrenze = 6;
    gEventCalls = 0;
    // With the interval of 0 passed below, events are handled at each step, and the fourth call
    // cancels.
    gAbortAtCall = 4;
    platform::setPendingEventsHandler(&abortingHandler);
    e().SearchWithUpperBound(0);
    EXPECT_TRUE(roomsServices().KonferenzAbbruch);
    EXPECT_FALSE(roomsServices().KonferenzGefunden);
    EXPECT_EQ(gEventCalls, 4) << "no step runs after the cancel";
    // The first conference opened a meeting before the search; three steps placed one each.
    EXPECT_EQ(e().OffenZahl, 12 - 4);
    expectSoundPartition();
}

TEST_F(ConferenceSearch, EventsAreHandledAtAFixedPaceNotAtEveryStep)
{
    classes(40, false, 4);
    // Ten meetings of four hold exactly 40 conferences, so the search has many steps to take.
    // Handling events at each of them would push the counter far above 1.
    e().Obergrenze = 10;
    gEventCalls = 0;
    gAbortAtCall = 0;
    platform::setPendingEventsHandler(&abortingHandler);
    e().SearchWithUpperBound(60'000);
    EXPECT_TRUE(roomsServices().KonferenzGefunden);
    EXPECT_EQ(gEventCalls, 1) << "once at the start, then only when the interval has passed";
}

TEST_F(ConferenceSearch, GreedyPairing)
{
    struct Case {
        const char* what;
        std::uint16_t conferences;
        bool incompatible;
        std::uint16_t parallel;
        std::size_t meetings;
        std::uint16_t open;
        const char* message;
    };
    // One of 31 incompatible conferences stays open because no more than 30 meetings are opened.
    // In the last case that limit plays no part: k1 and k2 get meetings, and k3, the only one
    // left, is named in the message instead.
    const Case cases[] = {
        {"compatible ones fill meetings of four", 8, false, 4, 2, 0, ""},
        {"31 incompatible: 30 meetings of one, one left open", 31, true, 4, 30, 1, ""},
        {"the last conference never starts a meeting", 3, true, 4, 2, 1, "Rest:1\rk3  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        classes(c.conferences, c.incompatible, c.parallel);
        ScriptedDialogs dialogs;
        if (*c.message)
            dialogs.answer(platform::Button::Ok, c.message);
        e().SearchPartition();
        EXPECT_EQ(e().SitzungZahl, c.meetings);
        EXPECT_EQ(e().OffenZahl, c.open) << "open conferences are counted as open";
        // SitzungZahl must not include an empty meeting.
        for (std::size_t m = 1; m <= c.meetings; ++m)
            EXPECT_GT(members(m), 0u);
        expectSoundPartition();
    }
}

TEST_F(ConferenceSearch, DissolvingASingleMeeting)
{
    // k1..k5 own teachers; T6 teaches k1 and k5, so k5 cannot join k1.
    build(5, 6, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 1}, {6, 5}}, 3);
    ScriptedDialogs dialogs;
    // Builds the meetings {k1, k2}, {k3, k4} and {k5}. SitzungZahl is raised first, so that a
    // meeting is in use before a conference is assigned to it.
    for (auto [g, m] : {std::pair{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}}) {
        if (e().SitzungZahl < m)
            e().SitzungZahl = static_cast<std::uint16_t>(m);
        ASSERT_TRUE(e().AssignGroup(g, m, 0, true));
    }
    ASSERT_EQ(e().Gruppen[5].Sitzung, 3);
    // k5 is alone in meeting 3 and clashes in meeting 1 with k1 only. Meeting 2 has one of its 3
    // places free and no teacher in common with k1, so k1 can move there and make way for k5.
    e().DissolveSingleMeetings();
    EXPECT_EQ(e().Gruppen[1].Sitzung, 2) << "the conflicting member moves to a third meeting";
    EXPECT_EQ(e().Gruppen[5].Sitzung, 1) << "and the single conference takes its place";
    EXPECT_EQ(members(3), 0u);
    expectSoundPartition();

    // Conflicting with two members of every other meeting: nothing changes.
    fresh();
    build(5, 9, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {6, 1}, {6, 5}, {7, 2}, {7, 5}, {8, 3}, {8, 5}, {9, 4}, {9, 5}}, 3);
    for (auto [g, m] : {std::pair{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}}) {
        if (e().SitzungZahl < m)
            e().SitzungZahl = static_cast<std::uint16_t>(m);
        ASSERT_TRUE(e().AssignGroup(g, m, 0, true));
    }
    // Moving one member away is no longer enough: k5 shares T6 with k1, T7 with k2, T8 with k3 and
    // T9 with k4, so a second clash would remain in either meeting.
    e().DissolveSingleMeetings();
    EXPECT_EQ(e().Gruppen[5].Sitzung, 3);
    EXPECT_EQ(members(1), 2u);
    EXPECT_EQ(members(2), 2u);
}

TEST_F(ConferenceSearch, CliqueCover)
{
    struct Case {
        const char* what;
        std::uint16_t conferences;
        bool incompatible;
        std::uint16_t parallel;
        std::size_t meetings;
        std::uint16_t open;
    };
    // Unlike the greedy search, the cover gives the last conference a meeting as well: four
    // incompatible ones get four. The limit of 30 meetings applies here too.
    const Case cases[] = {
        {"pairwise incompatible: one each", 4, true, 4, 4, 0},
        {"compatible ones at most four at once", 8, false, 4, 2, 0},
        {"groups beyond 30 stay open", 31, true, 4, 30, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        classes(c.conferences, c.incompatible, c.parallel);
        e().PartitionByCliques();
        EXPECT_EQ(e().SitzungZahl, c.meetings);
        EXPECT_EQ(e().OffenZahl, c.open);
        std::size_t placed = 0;
        for (std::size_t m = 1; m <= c.meetings; ++m) {
            EXPECT_LE(members(m), c.parallel);
            EXPECT_EQ(e().Sitzungen[m].Anzahl, members(m)) << "the count follows the members";
            placed += members(m);
        }
        // Placed and open ones must add up to all conferences, so none is lost and none is counted
        // twice.
        EXPECT_EQ(placed + c.open, c.conferences);
        expectSoundPartition();
    }
}

TEST_F(ConferenceSearch, AConferenceAddedByHandAfterTheCliqueCoverIsTested)
{
    // k1 and k2 share T4; the cover puts k1 and k3 together, k2 alone... whatever it does, k2
    // taken out must not join a meeting that holds k1.
    build(3, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 1}, {4, 2}}, 4);
    e().PartitionByCliques();
    // The test does not presume which number the cover gives to k1's meeting but reads it back; 0
    // would mean that k1 is still open.
    const std::size_t withK1 = e().Gruppen[1].Sitzung;
    ASSERT_NE(withK1, 0u);
    e().AssignGroup(2, e().Gruppen[2].Sitzung, 0, false);
    ASSERT_EQ(e().Gruppen[2].Sitzung, 0);
    EXPECT_FALSE(e().CanJoin(2, withK1));
    // AssignGroup can return true without placing a conference, so only the meeting number of k2
    // tells what happened.
    e().AssignGroup(2, withK1, 0, true);
    EXPECT_NE(e().Gruppen[2].Sitzung, withK1);
}

TEST_F(ConferenceSearch, CompactingMeetings)
{
    classes(4, false, 1);
    ScriptedDialogs dialogs;
    e().SitzungZahl = 4;
    // Meeting 2 stays empty and k4 is not placed at all. The gap is filled from the end: meeting 4
    // becomes 2 and meeting 3 keeps its number, instead of both moving down by one.
    for (auto [g, m] : {std::pair{1, 1}, {2, 3}, {3, 4}})
        ASSERT_TRUE(e().AssignGroup(g, m, 0, true));
    e().CompactMeetings();
    EXPECT_EQ(e().SitzungZahl, 3);
    EXPECT_EQ(e().Gruppen[3].Sitzung, 2) << "meeting 4 moves into the gap";
    EXPECT_EQ(e().Gruppen[2].Sitzung, 3);
    EXPECT_EQ(members(4), 0u);
}

namespace {

// Chairpersons T5, T6, T7 as columns 1..3 over classes k1.. with teachers T1.. of their own.
class Chairs : public ConferenceSearch {
protected:
    // The tests use at most four classes, so T5..T7 have no class of their own and teach only what
    // extra gives them. build has already run Prepare, but without chairpersons, so it must run
    // again once they are entered.
    void setUpChairs(const std::vector<SearchUnit>& extra, std::uint16_t classCount = 3)
    {
        std::vector<SearchUnit> units;
        for (std::uint16_t k = 1; k <= classCount; ++k)
            units.push_back({k, k});
        units.insert(units.end(), extra.begin(), extra.end());
        build(classCount, 7, units, 3);
        for (std::size_t c = 1; c <= 3; ++c) {
            e().Vorsitzende[c] = static_cast<std::uint16_t>(4 + c);
            AssignNodeSetMember(4 + c, e().VorsitzMenge, true);
        }
        e().VorsitzSpalten = 3;
        ASSERT_GT(e().Prepare(), 0);
    }
    // Column 0 leaves the choice of column to the engine; distribute works the columns out anew.
    void meet(std::initializer_list<std::size_t> conferences)
    {
        e().SitzungZahl = 1;
        for (std::size_t g : conferences)
            ASSERT_TRUE(e().AssignGroup(g, 1, 0, true));
    }
    // Meetings are compacted only when no conference is open. The columns are rebuilt from the
    // member sets before chairpersons are assigned, so conferences that a test adds to a set by
    // hand are taken into account as well.
    void distribute()
    {
        if (e().OffenZahl == 0)
            e().CompactMeetings();
        e().RebuildChairColumns();
        e().AssignChairpersons();
    }
    // A positive value is the conference led in that column, 0 means a free column, and -1 one
    // that is blocked because its chairperson must attend another conference of the same meeting.
    std::vector<std::int32_t> columns() const
    {
        return {engine->Sitzungen[1].Platz[1], engine->Sitzungen[1].Platz[2], engine->Sitzungen[1].Platz[3]};
    }
};

} // namespace

TEST_F(Chairs, NobodyTeachingTheCountersDecideAndTheLaterColumnWinsTies)
{
    setUpChairs({});
    meet({1, 2, 3});
    distribute();
    // k1 wins the tie for column 3, k2 takes the later of the two that remain, column 2, and k3
    // gets column 1.
    EXPECT_EQ(columns(), (std::vector<std::int32_t>{3, 2, 1}));
    EXPECT_TRUE(e().CheckChairCollisions());
}

TEST_F(Chairs, ASingleConferenceGoesToTheLastFreeColumn)
{
    setUpChairs({});
    // k1 and k3 stay open, so distribute skips the compaction here.
    meet({2});
    distribute();
    EXPECT_EQ(columns(), (std::vector<std::int32_t>{0, 0, 2}));
}

TEST_F(Chairs, TwoChairpersonsTeachingOneConference)
{
    // T5 and T7 (columns 1 and 3) teach k2: T5 leads it, T7 attends, column 3 is blocked.
    setUpChairs({{5, 2}, {7, 2}}, 2);
    ScriptedDialogs dialogs;
    meet({1, 2});
    distribute();
    // k2 ties up two of the three columns, its own and the blocked one of T7, which leaves exactly
    // column 2 for k1.
    EXPECT_EQ(columns(), (std::vector<std::int32_t>{2, 1, -1}));
    EXPECT_EQ(MeetingCellText(e(), 1, 3), "---");
}

TEST_F(Chairs, AChairpersonWhoMustAttendLosesTheConferenceHeLed)
{
    // k1 is fixed to T6's column 2; T6 teaches k2 and so must attend it.
    setUpChairs({{6, 2}}, 2);
    e().Gruppen[1].Festvorsitz = 2;
    ScriptedDialogs dialogs;
    meet({1, 2});
    dialogs.answer(platform::Button::Ok, "Vorsitz-Kollision:T6  k1");
    distribute();
    // T6 has to sit in k2, which is led from column 1, so column 2 is blocked and k1 goes to
    // column 3. A fixed column thus gives way when its chairperson is needed elsewhere.
    EXPECT_EQ(e().Sitzungen[1].Platz[2], -1);
    EXPECT_EQ(e().Gruppen[1].Sitzung, 1) << "it stays in the meeting";
    EXPECT_EQ(columns(), (std::vector<std::int32_t>{2, -1, 1}))
        << "and gets another column instead of going without a chairperson";
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST_F(Chairs, TwoConferencesFixedToOneColumn)
{
    setUpChairs({});
    e().Gruppen[1].Festvorsitz = 2;
    e().Gruppen[2].Festvorsitz = 2;
    ScriptedDialogs dialogs;
    meet({1});
    // Placing refuses the second, so it is put there as a loaded file or an old state might.
    AssignNodeSetMember(2, e().Sitzungen[1].Mitglieder, true);
    // Only the member set and the meeting number are written; OffenZahl still counts k2 as open,
    // so distribute does not compact.
    e().Gruppen[2].Sitzung = 1;
    dialogs.answer(platform::Button::Ok, "Programmfehler Konf1 : 1 2 2");
    distribute();
    EXPECT_EQ(e().Sitzungen[1].Platz[2], 1);
    EXPECT_EQ(e().Sitzungen[1].Platz[3], 2) << "the second is handed another column";
}

TEST_F(Chairs, MoreConferencesThanColumns)
{
    setUpChairs({}, 4);
    e().Parallel = 3;
    ScriptedDialogs dialogs;
    meet({1, 2, 3});
    // A fourth conference put in by hand beyond the columns.
    AssignNodeSetMember(4, e().Sitzungen[1].Mitglieder, true);
    e().Gruppen[4].Sitzung = 1;
    dialogs.answer(platform::Button::Ok, "Keinen Vorsitzenden f\xFCr k4 gefunden!");
    distribute();
    // Placing left the count at 3 and the insertion by hand did not touch it, so 4 shows that the
    // members were counted afresh. k4 remains a member even though no chairperson was found.
    EXPECT_EQ(e().Sitzungen[1].Anzahl, 4);
}

TEST_F(Chairs, CollisionsLeftAfterTheDistributionAreReported)
{
    // T5 (column 1) teaches k2 but leads k1 while T6 leads k2.
    setUpChairs({{5, 2}}, 2);
    meet({1, 2});
    // The columns are written directly and distribute is not called, so the collision still stands
    // when it is looked for.
    e().Sitzungen[1].Platz = {};
    e().Sitzungen[1].Platz[1] = 1;
    e().Sitzungen[1].Platz[2] = 2;
    std::string line;
    EXPECT_FALSE(e().FindChairCollision(1, line));
    // The line names the chairperson who is needed in the conference, then the one who leads it,
    // then the conference.
    EXPECT_EQ(line, "T5 T6  k2");
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Kollision bei Vorsitzenden\r\rT5 T6  k2");
    EXPECT_FALSE(e().CheckChairCollisions());
}

TEST_F(ConferenceSearch, TextExportsAndTheirFailures)
{
    build(3, 4, {{1, 1}, {2, 2}, {3, 3}, {4, 1}, {4, 3}}, 2);
    e().Vorsitzende[1] = 4;
    e().VorsitzSpalten = 2;
    ScriptedDialogs dialogs;
    e().SitzungZahl = 2;
    ASSERT_TRUE(e().AssignGroup(1, 1, 0, true));
    ASSERT_TRUE(e().AssignGroup(2, 1, 0, true));
    ASSERT_TRUE(e().AssignGroup(3, 2, 2, true));
    // T4 heads column 1 and also teaches k3, so that column is blocked in meeting 2 and appears as
    // --- in the grid. Column 2 has no chairperson, which leaves its heading empty.
    e().Sitzungen[2].Platz[1] = -1;
    const std::vector<std::string> expected{" ;T4;;", "1;k1;k2;", "2;---;k3;"};
    EXPECT_EQ(MeetingGridLines(e()), expected);

    testing_support::TempDir dir;
    const auto file = dir / "konferenzen.txt";
    ASSERT_TRUE(WriteTextLines(file, expected));
    EXPECT_EQ(testing_support::readFile(file), " ;T4;;\r\n1;k1;k2;\r\n2;---;k3;\r\n");

    // From here on a file step fails as it would on a full disk. The earlier content has to
    // survive, which a write that first truncates the target could not ensure.
    testing_support::FailingFileSteps fullDisk(1);
    const platform::FileResult failed = WriteTextLines(file, {"anders"});
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.error, "Kein Platz mehr");
    EXPECT_EQ(testing_support::readFile(file), " ;T4;;\r\n1;k1;k2;\r\n2;---;k3;\r\n") << "the old file stays whole";
    EXPECT_EQ(ExportFailureMessage("x.txt", failed.error), "Die Datei x.txt konnte nicht gespeichert werden:\rKein Platz mehr");
}

TEST_F(ConferenceSearch, ParallelOverviewNamesTeachersInSeveralConferencesOutsideTheSubjects)
{
    // T4 teaches M in k1 and k2 (a subject that must not overlap), T5 teaches S2 in k1 and k3.
    build(3, 5, {{1, 1}, {2, 2}, {3, 3}, {4, 1}, {4, 2}}, 4);
    // build selected subject 1 alone, so S2 stays outside the choice and T5 does not keep k1 and
    // k3 apart. The units added here also make another Prepare necessary.
    ASSERT_TRUE(AddSubject(p(), "S2"));
    for (std::uint16_t k : {1, 3}) {
        const std::uint16_t n = AppendLessonUnit(p());
        p().Einheiten[n]->Lehrer = 5;
        p().Einheiten[n]->Klasse = k;
        p().Einheiten[n]->Fach = 2;
    }
    ASSERT_GT(e().Prepare(), 0);
    ScriptedDialogs dialogs;
    e().SitzungZahl = 1;
    ASSERT_TRUE(e().AssignGroup(1, 1, 0, true));
    ASSERT_TRUE(e().AssignGroup(3, 1, 0, true));
    const std::vector<std::string> lines = ParallelOverviewLines(e());
    // This is fatal because the lines are read by index below, and a shorter list would be read
    // beyond its end.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[2], "1");
    EXPECT_EQ(lines[4], "Beteiligte Lehrkr\xE4" "fte:");
    EXPECT_EQ(lines.back(), "T5 :  k1(S2) k3(S2)");
}

TEST_F(ConferenceSearch, TheExampleSchool)
{
    tdaten2& school = p();
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanFile(school, std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL",
                             &messages));
    struct Case {
        const char* what;
        int algorithm;
    };
    // Each algorithm gets a new engine on the same plan, so none starts from meetings that another
    // has filled.
    for (const Case& c : {Case{"upper bound", 0}, Case{"greedy", 1}, Case{"cliques", 2}}) {
        SCOPED_TRACE(c.what);
        engine = std::make_unique<TKonferenz>(school);
        e().SelectSubjectsByRating(2);
        e().SelectDefaultClasses();
        e().Parallel = 4;
        e().VorsitzSpalten = 4;
        // Selections and limits have to be set by now. The result is a lower bound, which a
        // complete partition cannot undercut.
        const std::int32_t least = e().Prepare();
        ASSERT_GT(least, 0);
        ScriptedDialogs dialogs;
        if (c.algorithm == 0) {
            e().Obergrenze = 29;
            e().SearchWithUpperBound(0);
            // The flag marks a running search and holds back messages, so it is switched off
            // before the steps that follow.
            roomsServices().KonferenzSuchlauf = false;
            EXPECT_TRUE(roomsServices().KonferenzGefunden);
            EXPECT_EQ(e().OffenZahl, 0);
            EXPECT_GE(e().SitzungZahl, least);
        } else if (c.algorithm == 1) {
            e().SearchPartition();
            e().DissolveSingleMeetings();
        } else {
            e().PartitionByCliques();
        }
        expectSoundPartition();
        std::size_t placed = 0;
        for (std::size_t m = 1; m <= kMaxSitzungen; ++m)
            placed += members(m);
        // The greedy search and the clique cover may leave conferences open, so only the sum is
        // certain for all three.
        EXPECT_EQ(placed + e().OffenZahl, e().GruppenZahl);
        e().CompactMeetings();
        e().RebuildChairColumns();
        e().AssignChairpersons();
        for (std::size_t m = 1; m <= e().SitzungZahl; ++m) {
            // Counts positive places only, since 0 is a free column and -1 a blocked one.
            // Agreement with the member count shows that no conference went without a column.
            std::size_t led = 0;
            for (std::size_t k = 1; k <= 4; ++k)
                led += e().Sitzungen[m].Platz[k] > 0 ? 1 : 0;
            EXPECT_EQ(led, members(m)) << "every conference of meeting " << m << " has a chairperson column";
        }
    }
}
