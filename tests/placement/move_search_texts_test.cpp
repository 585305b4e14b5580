// What the move-search panel and the proposal window show, on the example school: typed slots,
// the start and target texts, the start class, the rows of a found chain with rooms, marks and
// remarks, the printout, and the lock put back at an afternoon start slot.

#include "placement/move_chain_search.h"
#include "placement/move_proposal_logic.h"
#include "placement/move_search_dialog_logic.h"
#include "placement/plan_commands.h"

#include "placing_fixture.h"

#include "planfile/plan_loading.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/file_io_check.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include "platform/events.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using namespace korva;

// Holds an example plan read afresh for one test. The search state behind moveChainSearch() lives
// outside the fixture, so it is reset both before and after a test; otherwise an aborted search or
// changed parameters would carry over into the next one.
class MoveSearchTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owned = std::make_unique<tdaten2>();
        programState().FileErrorQuestion = false;
        ASSERT_TRUE(ReadPlanFile(plan(), std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL",
                                 nullptr));
        RecountAllHours(plan());
        BuildTimeSettingSlotSets(plan());
        ASSERT_TRUE(CreateUndoRing());
        // The weight in the next line has to follow this reset, because assigning a default
        // MoveChainSearch overwrites the parameters.
        moveChainSearch() = MoveChainSearch{};
        moveChainSearch().Verschiebeparameter.LPlanGewicht = 0;
    }
    // The chain test installs an events handler that works through a pointer to a local counter of
    // that test. Once the test has returned, the counter is gone, so the handler is removed here,
    // which also happens after a failed ASSERT.
    void TearDown() override
    {
        moveChainSearch() = MoveChainSearch{};
        platform::setPendingEventsHandler(nullptr);
    }
    tdaten2& plan() { return *owned; }
    std::unique_ptr<tdaten2> owned;
};

// Zero and the mark -6 have fixed texts, while a positive entry is a unit number and has to read
// just as FormatUnitText writes it.
TEST_F(MoveSearchTextsTest, EntryTexts)
{
    EXPECT_EQ(MoveSearchEntryText(plan(), 0), "frei");
    EXPECT_EQ(MoveSearchEntryText(plan(), -6), " --- ");
    EXPECT_EQ(MoveSearchEntryText(plan(), 5), FormatUnitText(plan(), 5));
}

TEST_F(MoveSearchTextsTest, TheStartClassComesFromTheClassOrTheTeachersLesson)
{
    std::size_t teacher = 0, busy = 0, free = 0;
    // Looks for one teacher who has both a lesson and a free slot. Both slots go back to 0 for the
    // next teacher, so they cannot come from two different people. Slots count from 1, which
    // leaves 0 to mean "not found".
    for (std::size_t t = 1; t <= plan().LehrerZahl && (busy == 0 || free == 0); ++t) {
        busy = free = 0;
        teacher = t;
        for (std::size_t s = 1; s <= plan().SlotZahl; ++s) {
            const int u = GetTeacherUnitAt(plan(), t, s);
            // Negative entries are marks, not lessons, so they count neither as busy nor as free.
            if (u > 0 && busy == 0)
                busy = s;
            if (u == 0 && free == 0)
                free = s;
        }
    }
    ASSERT_NE(busy, 0u);
    ASSERT_NE(free, 0u);
    const int u = GetTeacherUnitAt(plan(), teacher, busy);
    EXPECT_EQ(MoveSearchStartClass(plan(), 2, teacher, busy), plan().unit(static_cast<std::size_t>(u))->Klasse);
    EXPECT_EQ(MoveSearchStartClass(plan(), 2, teacher, free), 0u);
    // With kind 1 the number given is the class itself, so class 3 comes back even for slot 0; a
    // number one past kMaxKlassen gives 0.
    EXPECT_EQ(MoveSearchStartClass(plan(), 1, 3, 0), 3u);
    EXPECT_EQ(MoveSearchStartClass(plan(), 1, kMaxKlassen + 1, 1), 0u);
    EXPECT_EQ(MoveSearchCaption(plan(), 1, 3), " Verschiebungsvorschlag suchen f\xFCr " + std::string(plan().schoolClass(3)->Kuerzel));
}

TEST_F(MoveSearchTextsTest, AnAfternoonStartSlotIsLockedAgainWhereItIsFree)
{
    // A coupling of two classes; at the slot the first class is free, the second busy.
    const std::size_t slot = plan().SlotZahl;
    std::size_t unit = 0;
    // Searches for a coupled unit whose ring successor belongs to another class, so that the two
    // entries written below land in two different class plans.
    for (std::size_t u = 1; u <= plan().LeiteinheitenZahl && unit == 0; ++u) {
        const std::size_t next = plan().unit(u)->Ringnachfolger;
        if (CouplingOfUnit(plan(), u) != 0 && plan().unit(next) && plan().unit(next)->Klasse != plan().unit(u)->Klasse)
            unit = u;
    }
    ASSERT_NE(unit, 0u);
    plan().schoolClass(plan().unit(unit)->Klasse)->Plan[slot] = 0;
    plan().schoolClass(plan().unit(plan().unit(unit)->Ringnachfolger)->Klasse)->Plan[slot] = -7;
    // The copy is taken after the two direct writes, so it holds the state that
    // RelockStartSlotOfCoupling finds: 0 in the first class, -7 in the second. Only the 0 may turn
    // into kEintragBlockiert.
    const auto before = testing_support::CopyOf(plan());
    RelockStartSlotOfCoupling(plan(), unit, slot);
    ForEachRingUnit(plan(), unit, [&](std::size_t r) {
        const std::size_t k = plan().unit(r)->Klasse;
        const int was = before->schoolClass(k)->Plan[slot];
        EXPECT_EQ(plan().schoolClass(k)->Plan[slot], was == 0 ? kEintragBlockiert : was) << "class " << k;
    });
    RelockStartSlotOfCoupling(plan(), unit, 0); // no slot: nothing
}

TEST_F(MoveSearchTextsTest, AFoundChainIsListedWithItsRoomsMarksAndPrintout)
{
    LoadMoveSearchSets(plan());
    BuildTargetSlotSet(plan(), false);
    int events = 0;
    // The handler is a lambda without captures, so it reaches the counter through a static
    // pointer. More than 30 event calls in one try set SucheAbbrechen, which keeps a fruitless
    // search short.
    static int* eventCount = nullptr;
    eventCount = &events;
    platform::setPendingEventsHandler([] {
        if (++*eventCount > 30)
            moveChainSearch().SucheAbbrechen = true;
    });
    TKettenknoten work{};
    bool found = false;
    // Tries units 1, 6, 11 and so on until one yields a usable chain. Units without a placed
    // lesson, or whose move request is turned down, are passed over.
    for (std::size_t u = 1; u <= plan().LeiteinheitenZahl && !found; u += 5) {
        const int from = FindFirstSlotOfUnit(plan(), u);
        if (from <= 0 || !IsUnitPlacedAt(plan(), u, static_cast<std::size_t>(from)))
            continue;
        // Moves 12 slots on and wraps within 1..MorgenSlotZahl. With 30 morning slots, slot 3
        // gives 14 % 30 + 1 = 15, and slot 20 gives 31 % 30 + 1 = 2.
        const std::size_t target = (static_cast<std::size_t>(from) + 11) % plan().MorgenSlotZahl + 1;
        std::string texts, classes;
        std::uint8_t from2 = 0, to2 = 0;
        if (CheckMoveRequest(plan(), u, static_cast<std::size_t>(from), texts, classes, from2, to2, target) != 0)
            continue;
        events = 0;
        // The search is initialised before node 1 is counted and filled as the root, from which
        // the loop then starts.
        InitMoveChainSearch(plan());
        moveChainSearch().KnotenZahl = 1;
        InitMoveChainRoot(plan(), 1, u, static_cast<std::size_t>(from), from2, target);
        // A chain of a single link is not enough, since the checks below need a first row that
        // differs from the last.
        found = RunMoveChainLoop(plan(), work, 0, 20, 150, 0) && work.links >= 2;
        if (!found)
            FreeMoveChainSearch();
    }
    ASSERT_TRUE(found) << "some lesson of the example school moves through a chain";
    TKettenRaumErgebnis rooms;
    ASSERT_TRUE(CheckChainRooms(plan(), work, rooms, false));

    // Fixes the chain up to level 1, which is why the rows of link 1, and no others, must report
    // fixed.
    SetFixedLevels(work, 1);
    const std::vector<ProposalRow> rows = ProposalRows(plan(), work, &rooms);
    ASSERT_GE(rows.size(), work.links);
    for (const ProposalRow& r : rows) {
        SCOPED_TRACE(testing::Message() << "link " << r.link << " teacher " << r.teacher);
        EXPECT_FALSE(r.cells[6].empty()) << "the old room, or \" ? \"";
        EXPECT_EQ(r.fixed, r.link == 1);
        // Cells 7 and 8 are filled or empty together, unless the row reports a room problem.
        EXPECT_TRUE(r.cells[8].empty() == r.cells[7].empty() || r.roomProblem);
        EXPECT_EQ(r.remarks == 0, ProposalRemarkHint(r.remarks).empty());
    }
    EXPECT_EQ(rows.front().cells[1], "!");
    EXPECT_EQ(rows.back().cells[1], "#") << "the last row is the current level";

    const auto teachers = ProposalTeacherRows(plan(), work);
    const std::vector<std::string> lines = ProposalPrintLines(rows, teachers, "15.12.2026", "10:30");
    // Three lines come before the rows, so the first row is lines[3]. Three rows and two teachers
    // would make 3 + 3 + 1 + 2 = 9 lines.
    ASSERT_EQ(lines.size(), 3 + rows.size() + 1 + teachers.size());
    EXPECT_EQ(lines[0], "Verschiebungsvorschlag      15.12.2026   10:30");
    EXPECT_EQ(lines[3], ProposalPrintLine(rows[0]));
    EXPECT_EQ(lines[3].substr(0, 6), "      ");
    EXPECT_NE(lines[3].find(" -> "), std::string::npos);
    RevertChainFromPlan(plan(), work, rooms);
}

TEST(ProposalRemarkHintTest, EachBitHasItsLine)
{
    struct Case {
        std::uint32_t bits;
        const char* hint;
    };
    // A combined value gives one line per bit, and each line ends in CR LF, the last one included.
    for (const Case c : {Case{0, ""}, Case{ProposalRemark::Bedingung, "Bedingung verletzt\r\n"},
                         Case{ProposalRemark::Sonderstunde | ProposalRemark::LehrerraumBelegt,
                              "Sonderstunde gel\xF6scht\r\nLehrerraum nicht frei\r\n"},
                         Case{ProposalRemark::NachmittagBehoben, "Folgetage nach Nachmittagsunterricht behoben\r\n"},
                         Case{ProposalRemark::KeinFachraum | ProposalRemark::FixraumBelegt,
                              "kein Fachraum\r\nFixraum nicht frei\r\n"}})
        EXPECT_EQ(ProposalRemarkHint(c.bits), c.hint) << c.bits;
}

} // namespace
