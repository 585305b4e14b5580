#include "printing/layout_wizard_logic.h"

#include "planfile/plan_loading.h"
#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"
#include "printing/element_tree.h"
#include "printing/layout_file.h"
#include "printing/page_renderer.h"
#include "printing/printing_services.h"
#include "printing/recording_canvas.h"
#include "printing/selection_types.h"
#include "printing/standard_layouts.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using namespace korva;
using testing_support::TempDir;

class LayoutWizard : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plan = std::make_unique<tdaten2>();
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanFile(*plan, examples() / "Lindenpark.BAL", &messages));
    }
    static void TearDownTestSuite() { plan.reset(); }
    static std::filesystem::path examples() { return std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples"; }
    void SetUp() override
    {
        saved = printingServices().PageMetrics;
        SetDefaultPageMetrics();
        printingServices().CurrentLayoutFileName.clear();
    }
    void TearDown() override { printingServices().PageMetrics = saved; }

    // A wizard that went through both steps.
    std::unique_ptr<LayoutWizardLogic> made(WizardKind kind, char row, char column = '-')
    {
        auto w = std::make_unique<LayoutWizardLogic>(*plan);
        EXPECT_TRUE(w->chooseKind(kind));
        w->chooseAxes(row, column);
        return w;
    }
    const tvformatelement2& el(const LayoutWizardLogic& w, int i) { return *w.layout().element(i); }

    static inline std::unique_ptr<tdaten2> plan;
    PageMetricsRecord saved;
};

// The four skeletons: kinds, mothers, roles and the texts of the second step.
TEST_F(LayoutWizard, SkeletonsHaveTheirRolesAndTexts)
{
    struct Case {
        WizardKind kind;
        char row, column;
        std::array<std::uint8_t, 8> kinds;
        int columnHeader, rowHeader;
        const char* rowText;
        const char* columnText;
        const char* gridText;
    };
    const Case cases[] = {
        {WizardKind::Plans, 'l', '-', {2, 1, 1, 1, 4, 5, 6, 7}, 6, 7, "{sk}", "{tn}", "{lk}"},
        {WizardKind::List, 'G', '-', {1, 1, 1, 1, 3, 6, 5, 7}, 7, 6, "", "", ""},
        {WizardKind::Collective, 'r', '-', {1, 1, 1, 1, 4, 6, 5, 7}, 7, 6, "{tk}{sk}", "{rk}", ""},
        {WizardKind::Table, 's', 't', {1, 1, 1, 1, 4, 6, 5, 7}, 7, 6, "{sk}", "{tk}", ""},
    };
    for (const Case& c : cases) {
        auto w = made(c.kind, c.row, c.column);
        const tdruckformat2& l = w->layout();
        ASSERT_EQ(l.Count, 12);
        for (int i = 1; i <= 8; ++i)
            EXPECT_EQ(l.element(i)->Art, c.kinds[static_cast<std::size_t>(i - 1)]) << static_cast<int>(c.kind) << " " << i;
        EXPECT_EQ(w->roles().columnHeader, c.columnHeader);
        EXPECT_EQ(w->roles().rowHeader, c.rowHeader);
        EXPECT_EQ(l.element(10)->Mutter, c.rowHeader);
        EXPECT_EQ(l.element(11)->Mutter, c.columnHeader);
        EXPECT_EQ(l.element(10)->Inhalt, c.rowText);
        EXPECT_EQ(l.element(11)->Inhalt, c.columnText);
        EXPECT_EQ(l.element(9)->Inhalt, c.gridText);
        EXPECT_EQ(l.element(12)->Mutter, 8);
        EXPECT_EQ(l.element(8)->Mutter, c.kind == WizardKind::List ? 7 : 5);
        // Text fields fill their mothers less 1 mm, centred.
        EXPECT_EQ(l.element(9)->XSizeMax, 190);
        EXPECT_EQ(l.element(9)->PosBezug, 10);
        const tvformatelement2& root = *l.element(0);
        EXPECT_EQ(l.element(1)->YSizeMax, c.kind == WizardKind::Plans ? root.YSizeMax / 2 : root.YSizeMax);
        EXPECT_EQ(l.element(1)->W_art, c.kind == WizardKind::Plans ? 143 : 139);
        EXPECT_EQ(l.element(3)->YSizeMax, l.element(1)->YSizeMax - 200);
        EXPECT_EQ(l.element(5)->Links.Width, 3);
        EXPECT_EQ(l.element(c.rowHeader)->Oben.Width, 1);
        EXPECT_EQ(l.element(c.columnHeader)->Rechts.Width, 1);
    }
    EXPECT_EQ(WizardAxisNames(WizardKind::Plans), (std::vector<std::string>{"Klasse", "Lehrer", "Raum"}));
    EXPECT_EQ(WizardAxisNames(WizardKind::Table).size(), 15u);
    LayoutWizardLogic none(*plan);
    EXPECT_FALSE(none.chooseKind(WizardKind::None));
    EXPECT_EQ(none.state(), 0);
}

// What was built is found again, after saving too; the plan check rejects foreign axes.
TEST_F(LayoutWizard, RecognitionFindsTheRolesAgain)
{
    TempDir dir;
    for (WizardKind kind : {WizardKind::Plans, WizardKind::List, WizardKind::Collective, WizardKind::Table}) {
        auto w = made(kind, kind == WizardKind::Collective || kind == WizardKind::Plans ? 'k' : 'l', 't');
        const WizardRoles built = w->roles();
        const auto file = dir / "f.ft";
        ASSERT_TRUE(w->save(file));
        EXPECT_FALSE(w->modified());
        LayoutWizardLogic again(*plan);
        ASSERT_TRUE(again.open(file)) << static_cast<int>(kind);
        EXPECT_EQ(again.kind(), kind);
        EXPECT_EQ(again.state(), 2);
        EXPECT_EQ(again.roles().grid, built.grid);
        EXPECT_EQ(again.roles().rowHeader, built.rowHeader);
        EXPECT_EQ(again.roles().columnHeader, built.columnHeader);
        EXPECT_EQ(again.roles().cell, built.cell);
        EXPECT_EQ(again.roles().tail, built.tail);
        EXPECT_EQ(again.layout().Count, 12);
    }
    // Plans with rows by class and columns by day cannot be edited; swapped day and period can.
    struct Letters {
        char row, column;
        bool accepted;
    };
    for (const Letters& c : {Letters{'t', 's', true}, Letters{'k', 't', false}}) {
        auto w = made(WizardKind::Plans, 'k');
        tdruckformat2 copy = w->layout();
        copy.element(w->roles().rowHeader)->Sort = c.row;
        copy.element(w->roles().columnHeader)->Sort = c.column;
        WizardRoles roles;
        WizardKind kind{};
        EXPECT_EQ(AnalyseWizardLayout(copy, roles, kind), c.accepted) << c.row << c.column;
    }
    // A collective plan whose rows run over days is a table.
    auto s = made(WizardKind::Collective, 'k');
    tdruckformat2 copy = s->layout();
    copy.element(s->roles().rowHeader)->Sort = 't';
    WizardRoles roles;
    WizardKind kind{};
    ASSERT_TRUE(AnalyseWizardLayout(copy, roles, kind));
    EXPECT_EQ(kind, WizardKind::Table);
    // A file that is no wizard layout leaves a fresh start.
    tdruckformat2 foreign;
    ASSERT_TRUE(NewPrintLayout(foreign));
    ASSERT_TRUE(InsertFormatElement(foreign, 1, kArtSeite));
    ASSERT_TRUE(SavePrintLayout(*plan, foreign, dir / "fremd.ft"));
    LayoutWizardLogic w(*plan);
    EXPECT_FALSE(w.open(dir / "fremd.ft"));
    EXPECT_EQ(w.state(), 0);
    EXPECT_EQ(w.layout().Count, 0);
}

// Started on a caller's page: the page's subtree becomes the wizard's layout, or nothing.
TEST_F(LayoutWizard, TakingACallersPage)
{
    tdruckformat2 caller;
    ASSERT_TRUE(MakeStandardPlanLayout('r', caller));
    LayoutWizardLogic w(*plan);
    ASSERT_TRUE(w.takeLayout(caller, 1));
    EXPECT_EQ(w.state(), 2);
    EXPECT_EQ(w.kind(), WizardKind::Plans);
    EXPECT_EQ(w.layout().Count, caller.Count);
    EXPECT_FALSE(w.modified());
    // A text field alone is no wizard layout.
    const int text = caller.Count;
    EXPECT_FALSE(w.takeLayout(caller, text));
    EXPECT_EQ(w.state(), 0);
    EXPECT_EQ(w.layout().Count, 0);
}

// A page holding a table directly gets a header and footer of height 0 and a main page around it.
TEST_F(LayoutWizard, RecognitionWrapsABareTable)
{
    tdruckformat2 l;
    ASSERT_TRUE(NewPrintLayout(l));
    const auto add = [&l](std::uint8_t kind, int mother, char sort = '-') {
        const int i = l.Count + 1;
        EXPECT_TRUE(InsertFormatElement(l, i, kind));
        l.element(i)->Mutter = static_cast<std::int16_t>(mother);
        l.element(i)->Sort = sort;
        return i;
    };
    add(kArtSeite, 0);
    add(kArtTabelle, 1);
    add(kArtZeilenkopf, 2, 'k');
    add(kArtSpaltenkopf, 2, 't');
    add(kArtTabellenfeld, 2);
    WizardRoles roles;
    WizardKind kind{};
    ASSERT_TRUE(AnalyseWizardLayout(l, roles, kind));
    EXPECT_EQ(kind, WizardKind::Table);
    EXPECT_EQ(roles.head, 2);
    EXPECT_EQ(roles.main, 3);
    EXPECT_EQ(roles.grid, 4);
    EXPECT_EQ(l.element(4)->Mutter, 3);
    EXPECT_EQ(l.element(roles.head)->YSizeMax, 0);
    EXPECT_EQ(l.element(roles.tail)->YSizeMax, 0);
    EXPECT_EQ(roles.tail, l.Count);
    EXPECT_EQ(l.element(roles.main)->YSizeMax, l.element(1)->YSizeMax);
    EXPECT_EQ(roles.rowHeader, 5);
    EXPECT_EQ(roles.cell, 7);
    // Without a column head it cannot be measured.
    tdruckformat2 bare;
    ASSERT_TRUE(NewPrintLayout(bare));
    std::swap(l, bare);
    add(kArtSeite, 0);
    add(kArtTabelle, 1);
    add(kArtZeilenkopf, 2, 'k');
    EXPECT_FALSE(AnalyseWizardLayout(l, roles, kind));
}

// The shipped class, teacher and room plans are the wizard's plans, and it can edit them.
TEST_F(LayoutWizard, ShippedPlansAreWizardPlans)
{
    for (const char* file : {"Klassenplan.ft", "Lehrerplan.ft", "Raumplan.ft"}) {
        LayoutWizardLogic w(*plan);
        ASSERT_TRUE(w.open(examples() / file)) << file;
        EXPECT_EQ(w.kind(), WizardKind::Plans) << file;
    }
}

// Every standard kind over the example school prints sheets that each carry something.
TEST_F(LayoutWizard, EveryStandardLayoutPrintsTheExampleSchoolWithoutAnEmptySheet)
{
    struct Case {
        WizardKind kind;
        char row, column;
    };
    for (const Case& c : {Case{WizardKind::Plans, 'l', '-'}, Case{WizardKind::List, 'l', '-'},
                          Case{WizardKind::Collective, 'k', '-'}, Case{WizardKind::Table, 's', 't'}}) {
        auto w = made(c.kind, c.row, c.column);
        // Something to print in every cell of a list and a table.
        if (c.kind == WizardKind::List)
            w->setText(12, "{ln}");
        if (c.kind == WizardKind::Table)
            w->setText(12, "x");
        if (c.kind == WizardKind::Plans || c.kind == WizardKind::Collective)
            w->setText(12, "{fk}");
        std::vector<int> textsPerSheet;
        PrintRun run{*plan};
        RecordingCanvas canvas;
        std::size_t before = 0;
        const SheetOutputResult result = OutputLayoutSheets(run, canvas, w->layout(), 200, [&](int) {
            textsPerSheet.push_back(static_cast<int>(canvas.texts().size() - before));
            before = canvas.texts().size();
        });
        textsPerSheet.push_back(static_cast<int>(canvas.texts().size() - before));
        EXPECT_TRUE(result.finished) << static_cast<int>(c.kind) << result.message;
        ASSERT_GE(result.sheets, 1);
        // The first entry is before sheet 1 began.
        for (std::size_t s = 1; s < textsPerSheet.size(); ++s)
            EXPECT_GT(textsPerSheet[s], 0) << "kind " << static_cast<int>(c.kind) << " sheet " << s;
    }
    for (char letter : {'k', 'l', 'r'}) {
        tdruckformat2 layout;
        ASSERT_TRUE(MakeStandardPlanLayout(letter, layout));
        PrintRun run{*plan};
        RecordingCanvas canvas;
        const SheetOutputResult result = OutputLayoutSheets(run, canvas, layout, 500);
        EXPECT_TRUE(result.finished);
        EXPECT_EQ(result.sheets, SelectionTypeCount(*plan, letter)) << letter;
        // Every day heads its column, not only the first: the heads' texts repeat with them.
        const std::vector<std::string> texts = canvas.texts();
        for (int d = 1; d <= SelectionTypeCount(*plan, 't'); ++d)
            EXPECT_NE(std::find(texts.begin(), texts.end(), plan->Tage[static_cast<std::size_t>(d)].Kuerzel.str()), texts.end())
                << letter << " day " << d;
    }
}

// Page "Maße": widths and heights go to the parts that belong together.
TEST_F(LayoutWizard, SizesFollowTheirParts)
{
    auto w = made(WizardKind::Plans, 'l');
    const WizardRoles& r = w->roles();
    WizardSizePage page = w->sizePage(0);
    EXPECT_EQ(page.title, "Ma\xDF" "e des Gesamtplans (einschl. Kopf-/Fu\xDF" "bereich)");
    EXPECT_TRUE(page.plansButtons);
    EXPECT_DOUBLE_EQ(page.height.minimum, 2.1);
    w->applyWidth(0, 15.0);
    for (int e : {r.outer, r.head, r.main, r.tail})
        EXPECT_EQ(el(*w, e).XSizeMax, 1500) << e;
    // Hiding the header gives its height to the main page.
    const int mainBefore = el(*w, r.main).YSizeMax;
    w->setAreaHidden(1, true);
    EXPECT_EQ(el(*w, r.head).YSizeMax, 0);
    EXPECT_EQ(el(*w, r.main).YSizeMax, mainBefore + 100);
    EXPECT_TRUE(w->sizePage(1).hidden);
    w->setAreaHidden(1, false);
    EXPECT_EQ(el(*w, r.head).YSizeMax, 1);
    // A cell 2 cm wide, three entries across: the column head is 6 cm.
    w->setCellCounts(1, 1, 1, 3);
    w->applyWidth(4, 2.0);
    EXPECT_EQ(el(*w, r.cell).XSizeMax, 200);
    EXPECT_EQ(el(*w, r.columnHeader).XSizeMax, 600);
    EXPECT_FALSE(el(*w, r.cell).W_art & kWartEintraegeUeberlagern);
    w->setCellCounts(1, 1, 1, 1);
    EXPECT_TRUE(el(*w, r.cell).W_art & kWartEintraegeUeberlagern);
    w->applyHeight(4, 0.8);
    EXPECT_EQ(el(*w, r.cell).YSizeMax, 80);
    EXPECT_EQ(el(*w, r.rowHeader).YSizeMax, 80);
    // Two plans per page with a top margin m: each is half the paper less m.
    w->applyTopMargin(1.0);
    EXPECT_EQ(el(*w, 0).YPos, 100);
    w->setPlansPerPage(2);
    EXPECT_EQ(el(*w, r.outer).YSizeMax, printingServices().PageMetrics.PaperHeight / 2 - 100);
    EXPECT_EQ(el(*w, r.outer).YNach, 100);
    // A list: the height of one cell is the height of every cell, no "Mehrfach ...".
    auto list = made(WizardKind::List, 'l');
    ASSERT_GT(list->appendColumn(), 0);
    EXPECT_FALSE(list->sizePage(5).multiple);
    EXPECT_EQ(list->sizePage(5).title, "Ma\xDF" "e des 2. Listenfelds");
    list->applyHeight(5, 1.2);
    for (int c : list->roles().listColumns)
        EXPECT_EQ(el(*list, FindChildElement(list->layout(), c, c, kArtTabellenfeld)).YSizeMax, 120);
}

// Page "Rahmen": which borders a tab reads and writes.
TEST_F(LayoutWizard, LinesGoToTheBordersOfTheirTab)
{
    auto w = made(WizardKind::Plans, 'k');
    EXPECT_EQ(w->readLine(WizardLineTab::Grid).Width, 3);
    EXPECT_EQ(w->readLine(WizardLineTab::Rows).Width, 1);
    EXPECT_EQ(w->readLine(WizardLineTab::Columns).Width, 1);
    EXPECT_EQ(w->readLine(WizardLineTab::Whole).Width, 0);
    EXPECT_EQ(w->readLine(WizardLineTab::Entries).Width, 0);
    const Rahmenlinie red{0x0000FF, 5, 2};
    w->applyLine(WizardLineTab::Rows, red);
    const tvformatelement2& rows = el(*w, w->roles().rowHeader);
    EXPECT_EQ(rows.Oben, red);
    EXPECT_EQ(rows.Unten, red);
    EXPECT_EQ(rows.Links.Width, 0);
    // A list's column line goes to both sides of every column, the entry frame to the first only.
    auto list = made(WizardKind::List, 'l');
    ASSERT_GT(list->appendColumn(), 0);
    list->applyLine(WizardLineTab::Columns, red);
    list->applyLine(WizardLineTab::Entries, red);
    for (int c : list->roles().listColumns) {
        EXPECT_EQ(el(*list, c).Links, red);
        EXPECT_EQ(el(*list, c).Rechts, red);
    }
    const int second = list->roles().listColumns[1];
    EXPECT_EQ(el(*list, FindChildElement(list->layout(), second, second, kArtTabellenfeld)).Links.Width, 0);
}

// Extra separators: one at a time, walking on, special filters fill the set.
TEST_F(LayoutWizard, ExtraSeparatorsBeforeChosenRows)
{
    auto w = made(WizardKind::Plans, 'k');
    const int rows = w->roles().rowHeader;
    const int first = w->nextSeparator(WizardLineTab::Rows);
    ASSERT_GT(first, 0);
    EXPECT_EQ(el(*w, first).Mutter, rows);
    EXPECT_EQ(el(*w, first).Sort, 's');
    // Nothing chosen yet: no further one.
    EXPECT_EQ(w->nextSeparator(WizardLineTab::Rows), first);
    EXPECT_EQ(w->separatorSpecialFilters(), (std::vector<std::int16_t>{kFilterPause, kFilterMittagspause}));
    w->setSeparatorSpecialFilter(kFilterPause, true);
    EXPECT_EQ(el(*w, first).YNach, kFilterPause);
    w->setSeparatorGap(WizardLineTab::Rows, 2.5);
    EXPECT_EQ(el(*w, first).YSizeMin, 25);
    const Rahmenlinie line{0, 8, 0};
    w->applyLine(WizardLineTab::Rows, line);
    EXPECT_EQ(el(*w, first).Oben, line);
    EXPECT_NE(el(*w, rows).Oben, line);
    IncludeSetMember(3, w->layout().element(first)->Filter);
    const int second = w->nextSeparator(WizardLineTab::Rows);
    EXPECT_GT(second, first);
    // A list has no column separators.
    auto list = made(WizardKind::List, 'l');
    EXPECT_EQ(list->nextSeparator(WizardLineTab::Columns), 0);
}

// Page "Inhalte": text fields added, arranged, aligned and filled with standard fields.
TEST_F(LayoutWizard, TextFieldsOfAnArea)
{
    auto w = made(WizardKind::Plans, 'k');
    const int head = w->contentArea(0);
    EXPECT_EQ(head, w->roles().head);
    EXPECT_TRUE(w->textFields(head).empty());
    const int f = w->newTextField(head, 0);
    ASSERT_EQ(f, w->layout().Count);
    EXPECT_EQ(el(*w, f).Mutter, head);
    EXPECT_EQ(el(*w, f).XSizeMax, el(*w, head).XSizeMax - 10);
    // 2 by 2 on an area 1000 wide and 600 high: the grid's head field.
    const int area = w->contentArea(2);
    w->layout().element(area)->XSizeMax = 1000;
    w->layout().element(area)->YSizeMax = 600;
    ASSERT_TRUE(w->arrangeTextFields(area, 4));
    const std::vector<int> fields = w->textFields(area);
    ASSERT_EQ(fields.size(), 4u);
    const std::array<std::pair<int, int>, 4> places = {{{5, 0}, {500, 0}, {5, 300}, {500, 300}}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(el(*w, fields[i]).XPos, places[i].first);
        EXPECT_EQ(el(*w, fields[i]).YPos, places[i].second);
        EXPECT_EQ(el(*w, fields[i]).XSizeMax, 495);
        EXPECT_EQ(el(*w, fields[i]).YSizeMax, 300);
    }
    // Above each other touches only the first two.
    ASSERT_TRUE(w->arrangeTextFields(area, -2));
    EXPECT_EQ(el(*w, fields[1]).YPos, 300);
    EXPECT_EQ(el(*w, fields[1]).XSizeMax, 990);
    EXPECT_EQ(el(*w, fields[2]).XSizeMax, 495);
    w->setAlignment(fields[0], 1, 2);
    EXPECT_EQ(el(*w, fields[0]).PosBezug, 1 + 8);
    // A field that sticks out of its area may leave it; the switch alone changes nothing printed.
    EXPECT_FALSE(w->fieldMayLeaveArea(fields[0]));
    w->layout().element(fields[0])->XPos = 900;
    EXPECT_TRUE(w->fieldMayLeaveArea(fields[0]));
    w->layout().element(fields[0])->XPos = 5;
    w->setModified(false);
    w->setFieldMayLeaveArea(fields[0], true);
    EXPECT_TRUE(w->fieldMayLeaveArea(fields[0]));
    EXPECT_FALSE(w->modified());
    w->deleteTextField(fields[3]);
    EXPECT_EQ(w->textFields(area).size(), 3u);
    // A cell of class plans offers subject and teacher; the header offers none of them.
    const int cellText = w->textFields(w->contentArea(5)).front();
    const std::vector<std::string> offered = w->standardFields(cellText);
    EXPECT_NE(std::find(offered.begin(), offered.end(), "Fach"), offered.end());
    ASSERT_TRUE(w->applyStandardField(cellText, "&Fach"));
    EXPECT_FALSE(el(*w, cellText).Inhalt.empty());
    EXPECT_EQ(w->contentAreaWord(5), "Tabellenfeld");
}

// List columns: inserted after the current one, appended, deleted.
TEST_F(LayoutWizard, ListColumns)
{
    auto w = made(WizardKind::List, 'l');
    ASSERT_EQ(w->roles().listColumns.size(), 1u);
    const int first = w->roles().listColumns.front();
    const int inserted = w->insertColumnAfter(first);
    ASSERT_EQ(inserted, first + 1);
    ASSERT_EQ(w->roles().listColumns.size(), 2u);
    EXPECT_EQ(w->roles().listColumns[1], inserted);
    EXPECT_TRUE(el(*w, inserted).Inhalt.empty());
    EXPECT_EQ(w->textFields(inserted).size(), 1u);
    const int field = FindChildElement(w->layout(), inserted, inserted, kArtTabellenfeld);
    ASSERT_GT(field, 0);
    EXPECT_EQ(w->textFields(field).size(), 1u);
    EXPECT_EQ(el(*w, field).YSizeMax, el(*w, w->roles().rowHeader).YSizeMax);
    const int appended = w->appendColumn();
    ASSERT_GT(appended, 0);
    EXPECT_EQ(w->roles().listColumns.back(), appended);
    EXPECT_TRUE(w->textFields(appended).empty());
    EXPECT_EQ(w->contentTabs().size(), 4u + 6u);
    // Nothing current: the last column goes; a cell's text names its column.
    ASSERT_TRUE(w->deleteColumn(0));
    EXPECT_EQ(w->roles().listColumns.size(), 2u);
    const int secondField = FindChildElement(w->layout(), w->roles().listColumns[1], w->roles().listColumns[1], kArtTabellenfeld);
    ASSERT_TRUE(w->deleteColumn(w->textFields(secondField).front()));
    ASSERT_EQ(w->roles().listColumns.size(), 1u);
    EXPECT_FALSE(w->deleteColumn(0)); // the last column stays
    auto plans = made(WizardKind::Plans, 'k');
    EXPECT_EQ(plans->appendColumn(), 0);
}

// Filters stack above the skeleton; the one added last is the outermost.
TEST_F(LayoutWizard, FiltersAboveTheSkeleton)
{
    auto w = made(WizardKind::List, 'l');
    ASSERT_TRUE(w->newFilter());
    ASSERT_TRUE(w->newFilter());
    EXPECT_EQ(w->filters(), (std::vector<int>{1, 2}));
    EXPECT_EQ(el(*w, 2).Mutter, 1);
    EXPECT_EQ(w->roles().outer, 3);
    EXPECT_EQ(el(*w, 3).Mutter, 2);
    w->setFilterLetter(1, 'l');
    IncludeSetMember(2, w->layout().element(1)->Filter);
    ASSERT_TRUE(w->deleteFilter(2));
    EXPECT_EQ(w->filters(), (std::vector<int>{1}));
    EXPECT_EQ(el(*w, 2).Mutter, 1);
    EXPECT_EQ(w->roles().outer, 2);
    EXPECT_EQ(el(*w, 1).Sort, 'l');
    EXPECT_FALSE(w->deleteFilter(5));
}

// Page "Hintergrund": a list's columns follow the first.
TEST_F(LayoutWizard, BackgroundsOfAListFollowTheFirstColumn)
{
    auto w = made(WizardKind::List, 'l');
    w->appendColumn();
    w->appendColumn();
    w->setBackground(WizardBackTab::Cell, false, 0x00FF00);
    for (int c : w->roles().listColumns) {
        const tvformatelement2& cell = el(*w, FindChildElement(w->layout(), c, c, kArtTabellenfeld));
        EXPECT_EQ(cell.BackStyle, kBackSolid);
        EXPECT_EQ(cell.BackColor, 0x00FF00u);
    }
    w->setBackground(WizardBackTab::RowHeader, true, 0);
    EXPECT_EQ(el(*w, w->roles().rowHeader).BackStyle, kBackNone);
    EXPECT_EQ(el(*w, w->roles().rowHeader).BackColor, kColorWhite);
    EXPECT_EQ(w->backgroundTitle(WizardBackTab::Cell), "Hintergrund der Listeneintr\xE4ge");
}

// Handing over: empty header, footer and filters stay behind; a layout that is full takes nothing.
TEST_F(LayoutWizard, HandingOverIntoTheCallersLayout)
{
    {
        auto w = made(WizardKind::Plans, 'k');
        w->setAreaHidden(1, true);
        ASSERT_TRUE(w->newFilter()); // an empty set: removed
        ClearSet(w->layout().element(1)->Filter);
        tdruckformat2 caller;
        ASSERT_TRUE(NewPrintLayout(caller));
        ASSERT_TRUE(w->handOver(WizardHandover::InsertAfter, caller, 0));
        EXPECT_EQ(caller.element(1)->Art, kArtSortierung);
        EXPECT_EQ(caller.Count, 11); // without the filter and the header page
        EXPECT_EQ(caller.element(1)->Mutter, 0);
    }
    {
        // Inserting after the caller's last page appends.
        auto w = made(WizardKind::Table, 's', 't');
        tdruckformat2 caller;
        ASSERT_TRUE(NewPrintLayout(caller));
        ASSERT_TRUE(InsertFormatElement(caller, 1, kArtSeite));
        ASSERT_TRUE(InsertFormatElement(caller, 2, kArtSeite));
        ASSERT_TRUE(w->handOver(WizardHandover::InsertAfter, caller, 2));
        EXPECT_EQ(caller.element(3)->Art, kArtSeite);
        EXPECT_EQ(caller.element(3)->Mutter, 0);
        EXPECT_EQ(caller.Count, 2 + 12);
    }
    {
        auto w = made(WizardKind::Table, 's', 't');
        tdruckformat2 caller;
        ASSERT_TRUE(NewPrintLayout(caller));
        for (int i = 1; i <= 395; ++i)
            ASSERT_TRUE(InsertFormatElement(caller, i, kArtSeite));
        const tdruckformat2 before = caller;
        for (WizardHandover how : {WizardHandover::InsertBefore, WizardHandover::InsertAfter, WizardHandover::ReplacePage}) {
            EXPECT_FALSE(w->handOver(how, caller, 5));
            EXPECT_TRUE(caller == before);
        }
    }
}

// The printer turned: the left and top margins become the top and left ones.
TEST_F(LayoutWizard, TurningThePaperKeepsTheMargins)
{
    PageMetricsRecord portrait;
    PageMetricsRecord landscape;
    landscape.PaperWidth = 2970;
    landscape.PaperHeight = 2100;
    landscape.OffsetX = 100;
    landscape.OffsetY = 50;
    landscape.PrintableWidth = 2740;
    landscape.PrintableHeight = 2000;
    tvformatelement2 root;
    root.XPos = 150;
    root.YPos = 200;
    root.XSizeMax = 1800; // right margin 150
    root.YSizeMax = 2570; // bottom margin 200
    AdjustRootToPrinter(root, portrait, landscape, true);
    EXPECT_EQ(root.XPos, 200);
    EXPECT_EQ(root.YPos, 150);
    EXPECT_EQ(root.XSizeMax, 2970 - 200 - 200);
    EXPECT_EQ(root.YSizeMax, 2100 - 150 - 150); // the old right margin below
}

// The overview: as many period rows and day columns as fit, and the names of its parts.
TEST_F(LayoutWizard, OverviewGeometryAndHitTest)
{
    auto w = made(WizardKind::Plans, 'l');
    const WizardRoles& r = w->roles();
    const int S = 8;
    std::vector<WizardPreviewBox> boxes = w->layoutPreview(S);
    const int periods = SelectionTypeCount(*plan, 's');
    const int days = SelectionTypeCount(*plan, 't');
    const int rowsFit = (boxes[static_cast<std::size_t>(r.main)].bottom - boxes[static_cast<std::size_t>(r.grid)].splitY - 1) / (60 / S);
    EXPECT_EQ(boxes[static_cast<std::size_t>(r.rowHeader)].repeats, std::min(periods, rowsFit));
    const WizardPreviewBox g0 = boxes[static_cast<std::size_t>(r.grid)];
    const int columnsFit = (boxes[static_cast<std::size_t>(r.main)].right - g0.splitX) / (200 / S);
    EXPECT_EQ(boxes[static_cast<std::size_t>(r.columnHeader)].repeats, std::min(days, columnsFit));
    EXPECT_GT(boxes[static_cast<std::size_t>(r.rowHeader)].repeats, 0);
    const WizardPreviewBox head = boxes[static_cast<std::size_t>(r.head)];
    EXPECT_EQ(w->overviewHit(boxes, head.left + 2, head.top + 2), (std::pair<std::string, int>{"Kopfbereich", r.head}));
    EXPECT_EQ(w->overviewHit(boxes, head.left + 2, head.top).second, 0); // on its top line
    EXPECT_EQ(w->overviewHit(boxes, boxes[0].left - 1, boxes[0].top + 5).first, "Linker Seitenrand");
    const WizardPreviewBox g = boxes[static_cast<std::size_t>(r.grid)];
    EXPECT_EQ(w->overviewHit(boxes, g.left + 2, g.top + 2).first, "Tabellenkopf");
    EXPECT_EQ(w->overviewHit(boxes, g.splitX + 2, g.top + 2).first, "Spaltenkopf");
    EXPECT_EQ(w->overviewHit(boxes, g.left + 2, g.splitY + 2).first, "Zeilenkopf");
    EXPECT_EQ(w->overviewHit(boxes, g.splitX + 2, g.splitY + 2).first, "Tabellenfeld");
    // A column head wider than the page repeats nowhere.
    w->layout().element(r.columnHeader)->XSizeMax = 5000;
    boxes = w->layoutPreview(S);
    EXPECT_EQ(boxes[static_cast<std::size_t>(r.columnHeader)].repeats, 0);
}

// The detail view: edges grab, the inside selects the next field, drags size the field.
TEST_F(LayoutWizard, DetailHitsAndDrags)
{
    auto w = made(WizardKind::Plans, 'k');
    const int head = w->roles().head;
    const int a = w->newTextField(head, 0);
    const int b = w->newTextField(head, a);
    for (int f : {a, b}) {
        tvformatelement2& e = *w->layout().element(f);
        e.XPos = 100;
        e.YPos = 0;
        e.XSizeMax = e.XSizeMin = 300;
        e.YSizeMax = e.YSizeMin = 80;
    }
    const std::vector<int> fields = w->textFields(head);
    const double s = 10.0;
    EXPECT_EQ(w->detailHit(fields, a, s, 10, 4), (std::pair<int, int>{a, kGrabLeft}));
    EXPECT_EQ(w->detailHit(fields, a, s, 40, 4), (std::pair<int, int>{a, kGrabRight}));
    EXPECT_EQ(w->detailHit(fields, a, s, 20, 8), (std::pair<int, int>{a, kGrabBottom}));
    // Stacked fields: the inside names the one after the current field.
    EXPECT_EQ(w->detailHit(fields, a, s, 20, 4), (std::pair<int, int>{b, kGrabInside}));
    EXPECT_EQ(w->detailHit(fields, b, s, 20, 4), (std::pair<int, int>{a, kGrabInside}));
    EXPECT_EQ(w->detailHit(fields, a, s, 90, 4).first, 0);
    // The left edge dragged beyond the right edge: no width, the position follows the mouse.
    w->dragEdge(a, kGrabLeft, s, 50, 4, 200, 20);
    EXPECT_EQ(el(*w, a).XPos, 500);
    EXPECT_EQ(el(*w, a).XSizeMax, 0);
    w->dragEdge(b, kGrabBottom, s, 0, 12, 200, 20);
    EXPECT_EQ(el(*w, b).YSizeMax, 120);
}

} // namespace

// The position panel keeps a field inside its area unless it may leave it: the position is
// narrowed first, and each range leaves room for the other value.
TEST_F(LayoutWizard, ThePositionPanelKeepsAFieldInsideItsArea)
{
    struct Case {
        const char* name;
        bool mayLeave;
        WizardFieldPosition in, out;
        double xMax, widthMax;
    };
    const Case cases[] = {
        {"fits", false, {1, 0, 2, 1}, {1, 0, 2, 1}, 8, 9},
        {"at the right edge", false, {8, 0, 2, 1}, {8, 0, 2, 1}, 8, 2},
        {"beyond the right edge", false, {9.5, 0, 2, 1}, {8, 0, 2, 1}, 8, 2},
        {"wider than the area", false, {3, 0, 12, 1}, {0, 0, 10, 1}, 0, 10},
        {"left of the area", false, {-1, 0, 2, 1}, {0, 0, 2, 1}, 8, 10},
        {"below the area", false, {0, 0.5, 2, 1}, {0, 0, 2, 1}, 8, 10},
        {"allowed to leave", true, {9.5, -2, 12, 3}, {9.5, -2, 12, 3}, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WizardFieldPosition v = c.in;
        const WizardPositionRanges r = NarrowFieldPosition(10.0, 1.0, c.mayLeave, v);
        EXPECT_DOUBLE_EQ(v.x, c.out.x);
        EXPECT_DOUBLE_EQ(v.y, c.out.y);
        EXPECT_DOUBLE_EQ(v.width, c.out.width);
        EXPECT_DOUBLE_EQ(v.height, c.out.height);
        EXPECT_DOUBLE_EQ(r.xMax, c.xMax);
        EXPECT_DOUBLE_EQ(r.widthMax, c.widthMax);
        if (!c.mayLeave) {
            EXPECT_LE(v.x + v.width, 10.0 + 1e-9);
            EXPECT_LE(v.y + v.height, 1.0 + 1e-9);
            EXPECT_DOUBLE_EQ(r.xMin, 0.0);
        }
    }
    // The panel's OK: head, foot and cell fields take the smallest size too, every field the
    // alignments.
    auto w = made(WizardKind::Plans, 'l');
    const int head = w->textFields(w->roles().head).empty() ? w->newTextField(w->roles().head, 0)
                                                            : w->textFields(w->roles().head).front();
    ASSERT_GT(head, 0);
    w->setModified(false);
    w->commitFieldPosition(head, 0, {1.0, 0.2, 3.0, 0.5}, 1, 2);
    EXPECT_EQ(el(*w, head).XPos, 100);
    EXPECT_EQ(el(*w, head).XSizeMin, 300);
    EXPECT_EQ(el(*w, head).YSizeMin, 50);
    EXPECT_EQ(el(*w, head).PosBezug, 1 + 4 * 2);
    EXPECT_TRUE(w->modified());
    const int rowField = w->textFields(w->roles().rowHeader).front();
    const int before = el(*w, rowField).XSizeMin;
    w->commitFieldPosition(rowField, 3, {0.1, 0, 1.0, 0.5}, 0, 0);
    EXPECT_EQ(el(*w, rowField).XSizeMin, before) << "a row head's field keeps its smallest size";
    EXPECT_EQ(el(*w, rowField).PosBezug, 0);
}

// A new plan's days share the width beside the head column, so that a lesson's subject, class
// and room fit into a cell.
TEST_F(LayoutWizard, ThePlansDayColumnsShareThePageWidth)
{
    auto w = made(WizardKind::Plans, 'l');
    const WizardRoles& r = w->roles();
    const int days = SelectionTypeCount(*plan, 't');
    ASSERT_GT(days, 0);
    const int room = el(*w, r.outer).XSizeMax - el(*w, r.grid).XSizeMax;
    EXPECT_EQ(el(*w, r.columnHeader).XSizeMax, room / days);
    EXPECT_EQ(el(*w, r.cell).XSizeMax, room / days);
    EXPECT_GE(el(*w, r.cell).XSizeMax, 300) << "3 cm hold \"Ku FOR ZE1\" in Arial 12";
    for (int f : w->textFields(r.cell))
        EXPECT_EQ(el(*w, f).XSizeMax, room / days - 10);
    // Every day still fits across the overview.
    EXPECT_EQ(w->layoutPreview(8)[static_cast<std::size_t>(r.columnHeader)].repeats, days);
    // The other kinds keep the standard cell.
    EXPECT_EQ(el(*made(WizardKind::Table, 's', 't'), 8).XSizeMax, 200);
}

// The detail view shows what a field prints for the first member of its loops, not its codes.
TEST_F(LayoutWizard, TheDetailShowsSampleValues)
{
    auto w = made(WizardKind::Plans, 'l');
    const WizardRoles& r = w->roles();
    const int gridField = w->textFields(r.grid).front();
    ASSERT_EQ(el(*w, gridField).Inhalt, "{lk}");
    EXPECT_EQ(w->sampleText(gridField), GetEntityShortName(*plan, EntityKind::Teachers, 1));
    const int dayField = w->textFields(r.columnHeader).front();
    const std::string dayName = w->sampleText(dayField);
    EXPECT_FALSE(dayName.empty());
    EXPECT_EQ(dayName.find('{'), std::string::npos) << dayName;
    w->setText(dayField, "Tag {tk}:");
    EXPECT_EQ(w->sampleText(dayField), "Tag " + plan->Tage[1].Kuerzel.str() + ":");
    EXPECT_EQ(w->sampleText(0), "");
}
