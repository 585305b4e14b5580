// The print-format assistant of the substitution planner without its window: sections, the
// fields of its pages written into the elements, list columns, lines, files and the overview.

#include "substlayouts/subst_layout_assistant_logic.h"

#include "planfile/plan_loading.h"
#include "plandata/tdaten2.h"
#include "printing/element_tree.h"
#include "printing/layout_file.h"

#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using namespace korva;

// Drives the assistant's logic through its public calls and compares the outcome with the raw
// elements of the layout it edits. The plan is loaded once and shared by the suite, while every
// test starts with a new logic on an empty page. Calls work on the current section and column,
// which adding, selecting and stepping move; both count from 1, and 0 stands for no section.
// Inserting and deleting renumber the elements behind the place of change, so the tests fetch
// section and columns again after such steps.
class Assistant : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plan = std::make_unique<tdaten2>();
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanFile(*plan, std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL",
                                 &messages));
    }
    // The logic of every test is built on this plan, so it is released only after the last one.
    static void TearDownTestSuite() { plan.reset(); }
    static inline std::unique_ptr<tdaten2> plan;

    void SetUp() override
    {
        logic = std::make_unique<SubstLayoutAssistantLogic>(*plan);
        tdruckformat2 empty;
        ASSERT_TRUE(NewPrintLayout(empty));
        // Element 0 is the page. A4 less 10 mm on each side gives 2100 - 200 = 1900 and 2970 - 200
        // = 2770; later tests calculate with both numbers.
        tvformatelement2& root = *empty.element(0);
        root.XSizeMin = root.XSizeMax = 1900;
        root.YSizeMin = root.YSizeMax = 2770;
        // Comes after the sizes are set, because the logic takes a copy and would not see later
        // changes to this variable.
        logic->takeLayout(empty);
    }
    // Looks the element up in the logic's present layout on each call. The pointer is not checked,
    // so the number has to exist.
    tvformatelement2& el(int index) { return *logic->layout().element(index); }
    // Needs a current section. The reference follows the logic's own data, so a test that needs
    // the numbers for several steps copies them into a value.
    const SubstSection& current() { return *logic->section(); }

    std::unique_ptr<SubstLayoutAssistantLogic> logic;
};

TEST_F(Assistant, TheHeadingSectionHasNoListFooterOrListSwitches)
{
    // The flag puts the new section after the current one, false puts it before; the number is the
    // section's type. The new section becomes the current one.
    ASSERT_TRUE(logic->addSection(true, 1));
    EXPECT_EQ(logic->current(), 1);
    EXPECT_TRUE(logic->modified());
    const SubstSection& s = current();
    EXPECT_EQ(s.type, 1);
    EXPECT_EQ(el(s.heading).Inhalt, "Vertretungsplan f\xFCr ");
    EXPECT_EQ(s.list, 0);
    EXPECT_EQ(logic->layout().Count, 2) << "only the section and its heading";
    EXPECT_FALSE(logic->setFooter(true));
    // Without a list the two switches must have no effect at all, so the section's bits are
    // compared before and after.
    const std::uint16_t wart = el(s.element).W_art;
    logic->setOnlyIfNotEmpty(true);
    logic->setMultiColumn(true);
    EXPECT_EQ(el(s.element).W_art, wart);
    EXPECT_FALSE(logic->lineOffered(AssistantLine::List));
    EXPECT_TRUE(logic->columns().empty());
}

TEST_F(Assistant, TheListSwitchesSetAndClearTheirBits)
{
    ASSERT_TRUE(logic->addSection(true, 7));
    const SubstSection s = current();
    // 145 is 128 + 16 + 1. Clearing the five lowest bits takes 16 and 1 away and leaves 128.
    EXPECT_EQ(el(s.element).W_art, 145);
    logic->setOnlyIfNotEmpty(false);
    EXPECT_EQ(el(s.element).W_art, 128) << "the five lowest bits go";
    logic->setOnlyIfNotEmpty(true);
    EXPECT_TRUE(logic->onlyIfNotEmpty());
    // The list carries its own bits for the same switch: 133 is 128 + 4 + 1.
    EXPECT_EQ(el(s.list).W_art, 133);
    logic->setMultiColumn(true);
    EXPECT_EQ(el(s.list).W_art, 133 | 256);
    logic->setMultiColumn(false);
    // Switching the columns off takes more than its own bit: 389 - 256 = 133, and without the four
    // lowest bits 128 remains. The list therefore loses the bits of the other switch too.
    EXPECT_EQ(el(s.list).W_art, 128) << "256 and the four lowest bits go";
}

TEST_F(Assistant, LengthsAreCentimetresOnTheSurfaceAndTenthsOfAMillimetreInside)
{
    ASSERT_TRUE(logic->addSection(true, 7));
    const SubstSection s = current();
    // The cell of column 1 is the row heading. Its width and that of the list are set together, as
    // the four checks below show.
    const int row = logic->columns().front().cell;
    logic->setLength(AssistantLength::ColumnWidth, 2.5);
    EXPECT_EQ(el(s.list).XSizeMin, 250);
    EXPECT_EQ(el(s.list).XSizeMax, 250);
    EXPECT_EQ(el(row).XSizeMin, 250);
    EXPECT_EQ(el(row).XSizeMax, 250);
    EXPECT_DOUBLE_EQ(logic->length(AssistantLength::ColumnWidth).value, 2.5);

    // The gap above the section also gives it the rest of the page as its height.
    logic->setLength(AssistantLength::SectionTop, 1.234);
    // 1.234 cm are 123.4 tenths of a millimetre, stored as 123; the section keeps 2770 - 123 =
    // 2647 as its height.
    EXPECT_EQ(el(s.element).YPos, 123);
    EXPECT_EQ(el(s.element).YBezug, 1);
    EXPECT_EQ(el(s.element).YSizeMax, 2770 - 123);
    // Values beyond a field's range are held at its edge.
    logic->setLength(AssistantLength::SectionBottom, 99);
    // 99 cm would be 9900; the gap is held at half the page height, 2770 / 2 = 1385.
    EXPECT_EQ(el(s.element).YNach, 2770 / 2);
    logic->setLength(AssistantLength::SectionIndent, 2);
    EXPECT_EQ(el(s.element).XPos, 200);
    // The indent is taken from the width, 1900 - 200 = 1700, so the right edge stays where it was.
    EXPECT_EQ(el(s.element).XSizeMax, 1700);
    EXPECT_LE(el(s.heading).XSizeMax, 1700) << "the daughters shrink with it";

    ASSERT_TRUE(logic->insertColumnAfter());
    logic->setLength(AssistantLength::HeadHeight, 0.8);
    for (const AssistantColumn& c : logic->columns())
        EXPECT_EQ(el(c.heading).YSizeMax, 80);
    logic->setLength(AssistantLength::EntryHeight, 0.4);
    EXPECT_EQ(el(row).YSizeMin, 40);
    // Only the minimum takes the entered height, 0.4 cm = 40. The maximum of 800 leaves room for
    // an entry that needs more lines.
    EXPECT_EQ(el(row).YSizeMax, 800);
    EXPECT_EQ(el(logic->columns()[1].cell).YSizeMin, 40);
    EXPECT_DOUBLE_EQ(logic->length(AssistantLength::EntryHeight).value, 0.4) << "read from column 2's cell";

    // Storing what is already there changes nothing.
    logic->setModified(false);
    logic->setLength(AssistantLength::EntryHeight, 0.4);
    EXPECT_FALSE(logic->modified());
}

TEST_F(Assistant, HeadingAndFooterComeAndGo)
{
    ASSERT_TRUE(logic->addSection(true, 6));
    ASSERT_TRUE(logic->setHeading(false));
    EXPECT_EQ(current().heading, 0);
    EXPECT_FALSE(logic->length(AssistantLength::HeadingTop).shown);
    ASSERT_TRUE(logic->setHeading(true));
    // Fetched after the heading is back, since the new element shifts the numbers of those behind
    // it.
    const SubstSection s = current();
    EXPECT_EQ(s.heading, s.element + 1) << "right after the section element";
    EXPECT_EQ(el(s.heading).YSizeMax, 60);
    EXPECT_EQ(el(s.heading).PosBezug, 8);
    ASSERT_TRUE(logic->setFooter(false));
    EXPECT_EQ(current().footer, 0);
    ASSERT_TRUE(logic->setFooter(true));
    EXPECT_GT(current().footer, current().list);
    EXPECT_EQ(el(current().footer).YBezug, 1);
    // Heading limits leave room for the footer.
    const WizardSizeRow top = logic->length(AssistantLength::HeadingTop);
    // The section's height less 60 for the heading and 60 for the footer, divided by 100 for
    // centimetres. A section 2770 high would allow 26.5.
    EXPECT_DOUBLE_EQ(top.maximum, (el(s.element).YSizeMax - 60 - 60) / 100.0);
}

TEST_F(Assistant, ColumnsAreInsertedCopiedLimitedAndDeleted)
{
    ASSERT_TRUE(logic->addSection(true, 8));
    const int row = logic->columns().front().cell;
    // Set before the column is inserted, because the new heading takes its side lines from the row
    // heading at that moment.
    el(row).Oben.Width = 2;
    ASSERT_TRUE(logic->insertColumnAfter());
    ASSERT_EQ(logic->columns().size(), 2u);
    EXPECT_EQ(logic->column(), 2);
    // A copy whose element numbers stay valid below, as the third column is inserted behind it.
    const AssistantColumn second = logic->columns()[1];
    EXPECT_EQ(el(second.heading).Art, kArtSpaltenkopf);
    EXPECT_EQ(el(second.heading).XSizeMax, 300);
    EXPECT_EQ(el(second.heading).Links.Width, 2) << "side lines from the row header's lines";
    EXPECT_EQ(el(second.cell).Art, kArtTabellenfeld);
    EXPECT_EQ(el(second.cell).Mutter, second.heading);
    EXPECT_EQ(el(second.cell).W_art, 4);
    logic->setText(AssistantText::ColumnHeading, "Raum");
    logic->setLength(AssistantLength::ColumnWidth, 1.5);
    // From column 2 on a new column copies the current one, without its texts.
    ASSERT_TRUE(logic->insertColumnAfter());
    const AssistantColumn third = logic->columns()[2];
    EXPECT_EQ(el(third.heading).XSizeMax, 150);
    EXPECT_TRUE(el(third.heading).Inhalt.empty());
    EXPECT_EQ(el(second.heading).Inhalt, "Raum");
    // A column is a heading with its cell, so the new pair goes behind the cell and does not come
    // between the two.
    EXPECT_GT(third.heading, second.cell) << "right after the current column";

    // Steps are held at the ends: from column 3, five back stops at 1.
    logic->stepColumn(-5);
    EXPECT_EQ(logic->column(), 1);
    EXPECT_FALSE(logic->deleteColumn()) << "column 1 stays";
    // 33 columns are the row heading's column and 32 with a column heading, which is the limit.
    while (logic->columns().size() < 33)
        ASSERT_TRUE(logic->insertColumnAfter());
    const int count = logic->layout().Count;
    EXPECT_FALSE(logic->insertColumnAfter()) << "32 column heads at most";
    EXPECT_EQ(logic->layout().Count, count);
    logic->stepColumn(3);
    // Heading and cell go together, hence two elements fewer, and column 1 becomes the current
    // one.
    ASSERT_TRUE(logic->deleteColumn());
    EXPECT_EQ(logic->column(), 1);
    EXPECT_EQ(logic->columns().size(), 32u);
    EXPECT_EQ(logic->layout().Count, count - 2);
}

TEST_F(Assistant, SortChoiceIsTheSecondColumnsCellLetter)
{
    const auto names = SubstLayoutAssistantLogic::sortNames();
    ASSERT_EQ(names.size(), 23u);
    EXPECT_EQ(names.front(), "(-----)");
    EXPECT_EQ(names[1], "Stunde");
    EXPECT_EQ(names.back(), "Teilschule");
    ASSERT_TRUE(logic->addSection(true, 6));
    // The choice is kept in the cell of column 2, so there is none as long as the section has only
    // its first column.
    EXPECT_EQ(logic->sortName(), "") << "no second column";
    ASSERT_TRUE(logic->insertColumnAfter());
    logic->setSortName("Klasse");
    EXPECT_EQ(el(logic->columns()[1].cell).Sort, 'k');
    EXPECT_EQ(logic->sortName(), "Klasse");
    // A name outside the list is ignored, and the earlier choice stays.
    logic->setSortName("Fach"); // not offered for substitution plans
    EXPECT_EQ(logic->sortName(), "Klasse");
}

TEST_F(Assistant, LinesSpreadOverTheirElements)
{
    ASSERT_TRUE(logic->addSection(true, 7));
    EXPECT_FALSE(logic->lineOffered(AssistantLine::ColumnSeparators)) << "one column only";
    ASSERT_TRUE(logic->insertColumnAfter());
    ASSERT_TRUE(logic->insertColumnAfter());
    Rahmenlinie red;
    // The lowest byte of the colour is red, so 0x0000FF is pure red.
    red.Color = 0x0000FF;
    red.Width = 5;
    red.Style = 2;
    const SubstSection s = current();
    logic->applyLine(AssistantLine::Section, red);
    EXPECT_EQ(el(s.element).Unten.Width, 5);
    EXPECT_EQ(el(s.element).Rechts.Color, 0x0000FFu);
    logic->applyLine(AssistantLine::ColumnSeparators, red);
    // Starts at index 1, since the separators belong to the columns behind the row heading's
    // column.
    for (std::size_t c = 1; c < logic->columns().size(); ++c) {
        EXPECT_EQ(el(logic->columns()[c].heading).Links.Width, 5);
        EXPECT_EQ(el(logic->columns()[c].heading).Rechts.Style, 2);
    }
    logic->applyLine(AssistantLine::FieldSeparators, red);
    for (std::size_t c = 1; c < logic->columns().size(); ++c)
        EXPECT_EQ(el(logic->columns()[c].cell).Unten.Width, 5);
    // Row separators are kept in the first column's cell, the row heading; field separators in the
    // cells of the other columns.
    logic->applyLine(AssistantLine::RowSeparators, red);
    EXPECT_EQ(el(logic->columns()[0].cell).Unten.Width, 5);
    EXPECT_EQ(logic->line(AssistantLine::RowSeparators).Color, 0x0000FFu);
    EXPECT_EQ(logic->line(AssistantLine::List).Width, 3) << "the list keeps its own frame";
}

TEST_F(Assistant, SectionsAreAddedBeforeAndAfterAndDeleted)
{
    ASSERT_TRUE(logic->addSection(true, 1));
    ASSERT_TRUE(logic->addSection(true, 3));
    ASSERT_TRUE(logic->addSection(true, 6));
    // Section 2 is the one of type 3, so the section of type 9 goes in between types 1 and 3.
    logic->selectSection(2);
    ASSERT_TRUE(logic->addSection(false, 9));
    EXPECT_EQ(logic->current(), 2) << "added before section 2, the new one is number 2";
    std::vector<int> types;
    for (const SubstSection& s : logic->sections())
        types.push_back(s.type);
    EXPECT_EQ(types, (std::vector<int>{1, 9, 3, 6}));
    logic->selectSection(4);
    ASSERT_TRUE(logic->deleteSection());
    EXPECT_EQ(logic->current(), 3) << "the last one when the deleted one was last";
    logic->selectSection(1);
    ASSERT_TRUE(logic->deleteSection());
    // The number stays at 1 and now means the section that moved up, the one of type 9.
    EXPECT_EQ(logic->current(), 1);
    EXPECT_EQ(logic->section()->type, 9);
    // Adds until the logic refuses; the loop ends only because addSection returns false at the
    // limit.
    while (logic->addSection(true, 10)) {
    }
    EXPECT_EQ(logic->sections().size(), static_cast<std::size_t>(kMaxSubstSections));
}

TEST_F(Assistant, AListWithoutColumnHeadingGetsOneWithTheListsContent)
{
    ASSERT_TRUE(logic->addSection(true, 2));
    const int list = current().list;
    const int heading = logic->columns().front().heading;
    // Removed directly in the layout, past the logic, whose sections and columns are out of date
    // until analyse() has run.
    DeleteElementSubtree(logic->layout(), heading);
    el(list).Inhalt = "Klassen";
    // Cleared so that the last check proves that supplying the missing heading itself counts as a
    // change.
    logic->setModified(false);
    logic->analyse();
    logic->selectSection(1);
    const int made = logic->columns().front().heading;
    ASSERT_GT(made, 0);
    EXPECT_EQ(el(made).Inhalt, "Klassen");
    // The text moves from the list to the new heading; left in both places it would stand there
    // twice.
    EXPECT_TRUE(el(list).Inhalt.empty());
    EXPECT_EQ(el(made).XSizeMax, el(list).XSizeMax);
    EXPECT_TRUE(logic->modified());
}

TEST_F(Assistant, ASavedLayoutOpensWithTheSameSections)
{
    testing_support::TempDir folder;
    ASSERT_TRUE(logic->addSection(true, 1));
    ASSERT_TRUE(logic->addSection(true, 3));
    ASSERT_TRUE(logic->addSection(true, 8));
    ASSERT_TRUE(logic->insertColumnAfter());
    const auto file = folder.path() / "plan.ft";
    ASSERT_TRUE(logic->save(file));
    EXPECT_FALSE(logic->modified());
    logic->newLayout();
    EXPECT_TRUE(logic->sections().empty());
    EXPECT_EQ(logic->current(), 0);
    ASSERT_TRUE(logic->open(file));
    std::vector<std::string> captions;
    for (const SubstSection& s : logic->sections())
        captions.push_back(SubstSectionCaption(s.type));
    // The literals are split because a hex escape takes in every hex digit that follows: the b of
    // "berschrift" and the f of "fte" would become part of the character code.
    EXPECT_EQ(captions, (std::vector<std::string>{"Seiten\xFC" "berschrift", "Abwesende Lehrkr\xE4" "fte",
                                                  "Vertretungen nach Lehrkr."}));
    EXPECT_EQ(logic->current(), 1);

    // A file that cannot be read leaves an empty layout with the page settings.
    logic->layout().element(0)->XPos = 150;
    // A directory under the file's name exists but cannot be read as a layout.
    std::filesystem::create_directories(folder.path() / "kaputt.ft");
    EXPECT_FALSE(logic->open(folder.path() / "kaputt.ft"));
    EXPECT_TRUE(logic->sections().empty());
    ASSERT_NE(logic->layout().element(0), nullptr);
    EXPECT_EQ(logic->layout().element(0)->XPos, 150);
    EXPECT_EQ(logic->layout().element(0)->XSizeMax, 1900);
}

TEST_F(Assistant, TheOverviewStacksTheSectionsAndNamesWhatIsUnderTheMouse)
{
    logic->layout().element(0)->XPos = 100;
    logic->layout().element(0)->YPos = 100;
    ASSERT_TRUE(logic->addSection(true, 1));
    ASSERT_TRUE(logic->addSection(true, 7));
    logic->setZoom(10);
    const AssistantOverview picture = logic->overview(2100, 2970);
    EXPECT_EQ(picture.width, 210);
    EXPECT_EQ(picture.height, 297);
    EXPECT_EQ(picture.root.left, 10);
    // The page starts at 100 and is 1900 wide, so its right edge is at 2000, which is 200 at 10
    // percent.
    EXPECT_EQ(picture.root.right, 200);
    ASSERT_EQ(picture.sections.size(), 2u);
    EXPECT_EQ(picture.sections[0].top, 10);
    EXPECT_LE(picture.sections[0].bottom, picture.sections[1].top) << "one below the other";
    EXPECT_GT(picture.sections[1].bottom, picture.sections[1].top);
    // The middle of the section is calculated from the picture, so the test does not depend on the
    // height a section is drawn with.
    const int inSecond = (picture.sections[1].top + picture.sections[1].bottom) / 2;
    // At this zoom the page element spans 10 to 200 across and 10 to 287 down. The first four
    // points lie just outside one edge each, the last one inside the second section.
    const struct {
        int x, y;
        const char* hint;
    } cases[] = {{50, 5, "Oberer Seitenrand"},
                 {5, 50, "Linker Seitenrand"},
                 {50, 290, "Unterer Seitenrand"},
                 {205, 50, "Rechter Seitenrand"},
                 {50, inSecond, "Vertretungen nach Klassen"}};
    for (const auto& c : cases)
        EXPECT_EQ(logic->overviewHint(picture, c.x, c.y), c.hint) << c.x << "," << c.y;
    EXPECT_EQ(SubstLayoutAssistantLogic::sectionAt(picture, inSecond), 2);
    // 280 is still on the page but below the last section, so the answer is 0.
    EXPECT_EQ(SubstLayoutAssistantLogic::sectionAt(picture, 280), 0);
    logic->setZoom(1);
    EXPECT_EQ(logic->zoom(), kAssistantZoomMin);
    logic->setZoom(1000);
    EXPECT_EQ(logic->zoom(), kAssistantZoomMax);
}

TEST_F(Assistant, TheGivenLayoutIsCopiedAndAnEmptyOneGetsAPage)
{
    tdruckformat2 given;
    ASSERT_TRUE(NewPrintLayout(given));
    ASSERT_EQ(AddSubstSection(given, 0, true, 6), 1);
    // Kept for comparison, since the next calls edit a layout that started out the same.
    const tdruckformat2 before = given;
    logic->takeLayout(given);
    EXPECT_EQ(logic->current(), 1);
    ASSERT_TRUE(logic->addSection(true, 3));
    EXPECT_TRUE(given == before) << "the caller's layout stays as it was";
    // A default layout has no sections and possibly no page element; the logic must supply element
    // 0, because the calls on sizes refer to it.
    logic->takeLayout(tdruckformat2{});
    ASSERT_NE(logic->layout().element(0), nullptr);
    EXPECT_TRUE(logic->sections().empty());
}

TEST_F(Assistant, TheShippedPlansOpenWithTheirSectionsAndColumns)
{
    tdruckformat2 standard;
    ASSERT_TRUE(MakeStandardSubstitutionLayout('k', standard));
    logic->takeLayout(standard);
    std::vector<int> types;
    for (const SubstSection& s : logic->sections())
        types.push_back(s.type);
    // The plan by classes has five sections: the page heading, three further lists and the
    // substitutions by class, type 7, as number 5.
    EXPECT_EQ(types, (std::vector<int>{1, 2, 3, 4, 7}));
    logic->selectSection(5);
    ASSERT_EQ(logic->columns().size(), 6u) << "the class column and five more";
    EXPECT_EQ(logic->text(AssistantText::ColumnHeading), "Klasse");
    logic->stepColumn(1);
    EXPECT_EQ(logic->text(AssistantText::ColumnHeading), "Stunde");
    EXPECT_EQ(logic->text(AssistantText::ColumnCell), "{Vsk}");
    EXPECT_DOUBLE_EQ(logic->length(AssistantLength::ColumnWidth).value, 2.0);
    // Supplying a missing column heading would set this flag, so the check also shows that the
    // standard plan needs no such addition.
    EXPECT_FALSE(logic->modified()) << "looking changes nothing";
}

} // namespace
