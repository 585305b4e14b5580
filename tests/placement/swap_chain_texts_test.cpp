/*
 * Checks the texts and colours that describe swap chains, using chains and change records filled
 * in by hand, so no search has to run. The list line is built from the global chain table and the
 * plan, whereas the notes and change texts come from single before and after records.
 */
#include "placement/swap_chain_search.h"
#include "placement/swap_chain_texts.h"

#include "plandata/plan_changes.h"
#include "plandata/program_settings.h"

#include "placing_fixture.h"

#include <string>

using namespace korva;
using placing_testing::PlacingTest;

namespace {

class SwapChainTextsTest : public PlacingTest {};

// The only step goes from Monday 1 to the empty Tuesday 1, so the line has to end with the free
// slot and the rating.
TEST_F(SwapChainTextsTest, ChainLinesNameSlotsTeachersSubjectsAndTheFreeEnd)
{
    const std::size_t k = f.klasse("5a", 5);
    const std::size_t m = f.subject("M");
    const std::size_t a = f.unit(f.teacher("AB"), k, m, 1);
    ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), a, slot(1, 1), 1));
    swapChainSearch().TauschModus = kSwapClassMode;
    ResetSwapChainTable();
    // The table is filled by hand, so the count has to be set along with the entry.
    swapChainSearch().TauschkettenZahl = 1;
    TTauscheintrag& chain = swapChainSearch().Tauschketten[1];
    chain.owner = static_cast<std::int16_t>(k);
    chain.steps = 1;
    chain.step[1] = {static_cast<std::int16_t>(a), static_cast<std::uint8_t>(slot(1, 1)),
                     static_cast<std::uint8_t>(slot(2, 1)), 1, {}};
    chain.rating = -3;
    const std::string line = ChainListLine(plan(), 1);
    EXPECT_EQ(line.substr(0, 10), "  1:  5a: ");
    EXPECT_NE(line.find("AB "), std::string::npos);
    EXPECT_NE(line.find("->"), std::string::npos);
    EXPECT_NE(line.find(" frei [Bewertung:-3]"), std::string::npos) << line;
}

TEST_F(SwapChainTextsTest, NoteCodesAndColoursFollowTheChanges)
{
    const std::size_t a = f.unit(f.teacher("A"), f.klasse("5a", 5), f.subject("M"), 2);
    struct Case {
        TSetzProbleme before, after;
        const char* codes;
        std::uint32_t frame;
    };
    // A plus marks a problem that is gone, a minus a new one. The frame follows the balance and
    // not a single minus: "K+B- N+" still gets 0x8000, while "D+A-" gets 255. TSetzProbleme{2}
    // makes the shift by 32 happen in the wide type; a plain int would be too narrow.
    const Case cases[] = {
        {0, 0x400000, "K-", 255},
        {0x200000, 0, "B+", 0x8000},
        {0x1000, 0x2000, "D+A-", 255},
        {TSetzProbleme{2} << 32, 0, " N+", 0x8000},
        {0x400000 | (TSetzProbleme{2} << 32), 0x200000, "K+B- N+", 0x8000},
        {0, kSwapConsecutiveDays, " F-", 255},
    };
    for (const Case& c : cases) {
        TTauschEinheit e{static_cast<std::int32_t>(a), 0, 0, c.before, c.after};
        const SwapNote note = DescribeSwapNote(plan(), e);
        EXPECT_EQ(note.codes, c.codes);
        EXPECT_EQ(note.frame, c.frame) << c.codes;
    }
    std::uint32_t colour = 0;
    EXPECT_EQ(GradeChangeText({1, 3, 1, 0, 0}, colour), "-3->-1");
    EXPECT_EQ(colour, 0x6FFF6Fu);
    // A change of 2 is too small to be coloured and keeps the window colour.
    EXPECT_EQ(TeacherChangeText({1, 40, 42}, colour), "40->42");
    EXPECT_EQ(colour, kSwapWindowColour);
    programState().Settings.lbgrenze = 50;
    TeacherChangeText({1, 40, 20}, colour);
    // This works out at 0xD7FFD7: the middle byte is full and the outer two drop to 215.
    EXPECT_EQ(colour, (255u - 40) | (255u << 8) | ((255u - 40) << 16)) << "better: green";
}

} // namespace
