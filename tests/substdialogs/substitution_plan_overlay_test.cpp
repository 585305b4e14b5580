#include "substdialogs/substitution_plan_overlay.h"

#include "dialog_fixture.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/entry_tests.h"
#include "substdata/kv_vtu1.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_dialog_tests;

namespace {

class Overlay : public ::testing::Test, public ExampleDay {
protected:
    SubstitutionCell cell(int kind, std::size_t number, std::size_t entry)
    {
        return DescribeSubstitutionCell(ctx(), day(), day(), entry, kind, number, day().Eintraege[entry].Slot, "x");
    }
};

} // namespace

TEST_F(Overlay, AMissedLessonAndItsSubstituteShowInTheThreePlans)
{
    const std::size_t e = lessonOf("Bau", "Mo 3");
    ASSERT_NE(e, 0u);
    const TVertretungseintrag& x = day().Eintraege[e];
    const std::size_t mey = teacher("Mey");
    struct Case {
        const char* what;
        int kind;
        std::size_t number;
        std::uint32_t state;
        std::string text;
    };
    const Case before[] = {
        {"the class plan without substitute", 1, x.Klasse, CellState::Substituted, "---"},
        {"the absent teacher's plan", 2, x.Lehrer, CellState::Cancelled,
         "(" + FormatEntryLessonText(ctx(), day(), e, true) + ")"},
    };
    for (const Case& c : before) {
        const SubstitutionCell got = cell(c.kind, c.number, e);
        EXPECT_EQ(got.state, c.state) << c.what;
        EXPECT_EQ(got.text, c.text) << c.what;
    }
    day().Eintraege[e].Vertreter = static_cast<std::uint16_t>(mey);
    EXPECT_EQ(cell(1, x.Klasse, e).text, "Mey");
    const SubstitutionCell his = cell(2, mey, e);
    EXPECT_TRUE(his.state & CellState::Substituted);
    EXPECT_EQ(his.text, FormatEntryLessonText(ctx(), day(), e, true));
    // Another class at that time is left as the timetable has it.
    const std::size_t other = x.Klasse == 1 ? 2 : 1;
    EXPECT_EQ(cell(1, other, e).state & CellState::Substituted, 0u);
}

TEST_F(Overlay, ARoomChangeAndARelocationAreNamed)
{
    const std::size_t e = lessonOf("Web", "Mo 2");
    ASSERT_NE(e, 0u);
    TVertretungseintrag& x = day().Eintraege[e];
    x.Vertreter = x.Lehrer; // he holds it himself, elsewhere
    x.Vertretungsraum = 1;
    EXPECT_TRUE(cell(1, x.Klasse, e).state & CellState::RoomChange);
    x.Vertreter = 0;
    x.Vertretungsraum = 0;
    x.Flags = (x.Flags & ~EntryFlag::KindMask) | EntryKind::VerlegtAuf;
    x.VerlegtNach = static_cast<std::uint16_t>((1 << 8) | x.Slot);
    const SubstitutionCell moved = cell(1, x.Klasse, e);
    EXPECT_TRUE(moved.state & CellState::Relocated);
    EXPECT_FALSE(moved.state & CellState::Substituted) << "a relocation is no substitution";
    EXPECT_EQ(moved.text.rfind("->", 0), 0u) << moved.text;
    const SubstitutionCell absent = cell(2, x.Lehrer, e);
    EXPECT_EQ(absent.text.rfind("->", 0), 0u) << absent.text;
}
