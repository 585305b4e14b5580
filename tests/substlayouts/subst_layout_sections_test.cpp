// Substitution-plan layouts made of sections, and the standard ones shipped with the example data.

#include "substlayouts/subst_layout_sections.h"

#include "planfile/plan_loading.h"
#include "plandata/tdaten2.h"
#include "printing/element_tree.h"
#include "printing/layout_file.h"

#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <tuple>

namespace {

using namespace korva;

// Builds substitution layouts section by section and checks what AnalyseSubstSections finds again
// in the element tree. The example plan is loaded once and shared by the whole suite, while each
// test starts with its own new layout. Tests of sections and columns work on that layout alone;
// the plan is needed only where a layout is saved or loaded. The last tests compare the standard
// layouts with a copy read back and with the shipped files.
class SubstSections : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plan = std::make_unique<tdaten2>();
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanFile(*plan, examples() / "Lindenpark.BAL", &messages));
    }
    static void TearDownTestSuite() { plan.reset(); }
    static std::filesystem::path examples() { return std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples"; }
    static inline std::unique_ptr<tdaten2> plan;

    // A fatal failure here keeps the test body from running, so the tests can rely on a usable
    // layout.
    void SetUp() override { ASSERT_TRUE(NewPrintLayout(layout)); }
    tdruckformat2 layout;
};

TEST_F(SubstSections, ASectionByClassHasItsHeadingListRowHeaderAndFooter)
{
    // The arguments are the current section, whether to insert after it, and the type. With 0 as
    // the current section of an empty layout, the new section becomes number 1, which is the
    // return value.
    ASSERT_EQ(AddSubstSection(layout, 0, true, 7), 1);
    const auto sections = AnalyseSubstSections(layout);
    ASSERT_EQ(sections.size(), 1u);
    const SubstSection& s = sections[0];
    EXPECT_EQ(s.type, 7);
    EXPECT_EQ(layout.element(s.element)->Art, kArtSeite);
    EXPECT_EQ(layout.element(s.heading)->Inhalt, "Vertretungen:");
    const tvformatelement2& list = *layout.element(s.list);
    EXPECT_EQ(list.XSizeMax, 300);
    EXPECT_EQ(list.YSizeMax, 50);
    EXPECT_EQ(list.Links.Width, 3);
    EXPECT_EQ(list.Unten.Color, 0u);
    const int row = FindChildElement(layout, s.list, s.list, kArtZeilenkopf);
    ASSERT_GT(row, 0);
    EXPECT_EQ(layout.element(row)->Sort, 'k');
    EXPECT_EQ(layout.element(row)->Inhalt, "{kk}");
    const int columnHead = FindChildElement(layout, s.list, s.list, kArtTextfeld);
    ASSERT_GT(columnHead, 0);
    EXPECT_TRUE(layout.element(columnHead)->Inhalt.empty());
    // Element numbers give the order, so the footer has to come after the list; this also rules
    // out 0, the value for no footer.
    ASSERT_GT(s.footer, s.list);
    EXPECT_TRUE(layout.element(s.footer)->Inhalt.empty());
    EXPECT_EQ(layout.element(s.element)->W_art, 145);
}

TEST_F(SubstSections, TypesAreFoundAgainFromTheRowHeadersLetter)
{
    // Each section goes after the one just added, so number and type stay equal: type 3 is added
    // after section 2 and returns 3.
    for (int type = 1; type <= 11; ++type)
        ASSERT_EQ(AddSubstSection(layout, type - 1, true, type), type) << type;
    const auto sections = AnalyseSubstSections(layout);
    ASSERT_EQ(sections.size(), 11u);
    for (int type = 1; type <= 11; ++type) {
        // Section numbers count from 1 but the vector from 0, hence the subtraction.
        EXPECT_EQ(sections[static_cast<std::size_t>(type - 1)].type, type);
        EXPECT_FALSE(SubstSectionCaption(type).empty());
    }
    EXPECT_EQ(sections[0].list, 0) << "the page heading has no list";
    EXPECT_EQ(sections[0].footer, 0);
    EXPECT_EQ(layout.element(sections[0].heading)->Inhalt, "Vertretungsplan f\xFCr ");
    EXPECT_EQ(SubstSectionCaption(12), "");
    EXPECT_EQ(SubstSectionMenuCaption(6), "Vertretungen (Stunde)");
}

TEST_F(SubstSections, InsertingBeforeMakesTheNewSectionCurrentAndTheLimitHolds)
{
    ASSERT_EQ(AddSubstSection(layout, 0, true, 6), 1);
    ASSERT_EQ(AddSubstSection(layout, 1, true, 7), 2);
    // Inserting before section 2 returns 2 again: the order 6, 7 becomes 6, 3, 7.
    EXPECT_EQ(AddSubstSection(layout, 2, false, 3), 2);
    auto sections = AnalyseSubstSections(layout);
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[1].type, 3);
    EXPECT_EQ(sections[2].type, 7);
    // The assertion inside also ends the loop: if a section were refused too early, the size would
    // stop growing and the loop would never finish.
    while (AnalyseSubstSections(layout).size() < kMaxSubstSections)
        ASSERT_NE(AddSubstSection(layout, 1, true, 1), 0);
    // An unchanged element count shows that the refused call left no partly built section behind.
    const int count = layout.Count;
    EXPECT_EQ(AddSubstSection(layout, 1, true, 6), 0) << "a 33rd section is refused";
    EXPECT_EQ(layout.Count, count);
}

TEST_F(SubstSections, ColumnsStopAtThirtyTwo)
{
    ASSERT_EQ(AddSubstSection(layout, 0, true, 6), 1);
    // The list's number is read once and used for all columns, so adding a column must not
    // renumber the list itself.
    const int list = AnalyseSubstSections(layout)[0].list;
    for (int c = 0; c < kMaxSubstListColumns; ++c)
        ASSERT_TRUE(AddSubstListColumn(layout, list, "K", "{Vkk}", 100)) << c;
    const int count = layout.Count;
    EXPECT_FALSE(AddSubstListColumn(layout, list, "K", "{Vkk}", 100));
    EXPECT_EQ(layout.Count, count);
    // Element 0 is the layout's root and not a list.
    EXPECT_FALSE(AddSubstListColumn(layout, 0, "K", "{Vkk}", 100)) << "only a list takes columns";
}

TEST_F(SubstSections, SavedLayoutsReadBackWithTheirSections)
{
    ASSERT_TRUE(MakeStandardSubstitutionLayout('s', layout));
    testing_support::TempDir dir;
    ASSERT_TRUE(SavePrintLayout(*plan, layout, dir / "plan.ft"));
    tdruckformat2 back;
    ASSERT_TRUE(LoadPrintLayout(*plan, back, dir / "plan.ft"));
    const auto a = AnalyseSubstSections(layout);
    const auto b = AnalyseSubstSections(back);
    // Equal sizes are required first because the loop indexes both vectors by the size of one.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].type, b[i].type);
    tdruckformat2 none;
    EXPECT_FALSE(MakeStandardSubstitutionLayout('x', none));
}

// The layouts of the print menu's default entries ship with the example substitution data.
TEST_F(SubstSections, ShippedLayoutFilesAreTheStandardOnes)
{
    const auto folder = examples() / "vertretung" / "daten";
    for (const auto& [kind, file] : {std::pair{'s', "vert_st.ft"}, std::pair{'k', "vert_kl.ft"}, std::pair{'l', "vert_le.ft"}}) {
        tdruckformat2 made, shipped;
        ASSERT_TRUE(MakeStandardSubstitutionLayout(kind, made));
        // Checked apart from loading so that a missing file is told from one that cannot be read.
        ASSERT_TRUE(std::filesystem::exists(folder / file)) << file;
        ASSERT_TRUE(LoadPrintLayout(*plan, shipped, folder / file)) << file;
        ASSERT_EQ(made.Count, shipped.Count) << file;
        // The root's font is not stored; its page is.
        const tvformatelement2& a = *made.element(0);
        const tvformatelement2& b = *shipped.element(0);
        EXPECT_EQ(std::tie(a.XPos, a.YPos, a.XSizeMax, a.YSizeMax), std::tie(b.XPos, b.YPos, b.XSizeMax, b.YSizeMax));
        // Elements run from 1 to Count inclusive and are compared whole, so a change to a standard
        // layout also needs its shipped file saved anew.
        for (int i = 1; i <= made.Count; ++i)
            EXPECT_TRUE(*made.element(i) == *shipped.element(i)) << file << " element " << i;
    }
}

} // namespace
