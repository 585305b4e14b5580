#include "printing/standard_layouts.h"

#include "coupled_plan_fixture.h"
#include "layout_fixture.h"
#include "planfile/plan_loading.h"
#include "plandata/coupling_rings.h"
#include "plandata/ini_file.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "plandata/plan_entries.h"
#include "printing/layout_file.h"
#include "printing/layout_wizard_logic.h"
#include "printing/page_renderer.h"
#include "printing/print_menu.h"
#include "printing/printing_services.h"
#include "printing/recording_canvas.h"
#include "printing/selection_types.h"
#include "rooms/supervisions.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace korva;

// A4 landscape with 5 mm that the printer cannot print on every side: the shipped layouts'
// sheet fills the printable area.
PageMetricsRecord Landscape()
{
    PageMetricsRecord m;
    m.PaperWidth = 2970;
    m.PaperHeight = 2100;
    m.OffsetX = 50;
    m.OffsetY = 50;
    m.PrintableWidth = 2870;
    m.PrintableHeight = 2000;
    return m;
}

// What a layout printed: the texts of each sheet, and whether anything was drawn outside the
// printable area.
struct SheetTexts {
    std::vector<std::vector<std::string>> sheets;
    bool finished = false;
    int outside = 0;

    std::vector<std::string> all() const
    {
        std::vector<std::string> texts;
        for (const auto& sheet : sheets)
            texts.insert(texts.end(), sheet.begin(), sheet.end());
        return texts;
    }
};

SheetTexts PrintSheets(const tdaten2& plan, tdruckformat2& layout)
{
    PrintRun run{plan};
    RecordingCanvas canvas;
    const SheetOutputResult result = OutputLayoutSheets(run, canvas, layout, 100);
    SheetTexts printed;
    printed.finished = result.finished && result.message.empty();
    printed.sheets.emplace_back();
    const auto inside = [](int x, int y) {
        return x >= 0 && y >= 0 && x <= printingServices().PageMetrics.PrintableWidth && y <= printingServices().PageMetrics.PrintableHeight;
    };
    for (const CanvasOperation& op : canvas.operations()) {
        if (op.kind == CanvasOperation::Kind::NewPage)
            printed.sheets.emplace_back();
        if (op.kind == CanvasOperation::Kind::Text) {
            printed.sheets.back().push_back(op.text);
            printed.outside += inside(op.x, op.y) ? 0 : 1;
        }
        if (op.kind == CanvasOperation::Kind::Line)
            printed.outside += inside(op.rect.Left, op.rect.Top) && inside(op.rect.Right, op.rect.Bottom) ? 0 : 1;
    }
    return printed;
}

bool HasText(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class StandardLayouts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plan = std::make_unique<tdaten2>();
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanFile(*plan, examples() / "Lindenpark.BAL", &messages));
    }
    static void TearDownTestSuite() { plan.reset(); }
    void SetUp() override
    {
        saved = printingServices().PageMetrics;
        printingServices().PageMetrics = Landscape();
    }
    void TearDown() override { printingServices().PageMetrics = saved; }
    static std::filesystem::path examples() { return std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples"; }
    static inline std::unique_ptr<tdaten2> plan;
    PageMetricsRecord saved;
};

// Every class gets its sheet, headed by its name, its lessons with subject and teacher.
TEST_F(StandardLayouts, ClassPlansOfTheExampleSchool)
{
    tdruckformat2 layout;
    ASSERT_TRUE(MakeStandardPlanLayout('k', layout));
    PrintRun run{*plan};
    RecordingCanvas canvas;
    const SheetOutputResult result = OutputLayoutSheets(run, canvas, layout, 500);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.sheets, plan->KlassenZahl);
    EXPECT_TRUE(result.message.empty());
    const std::vector<std::string> texts = canvas.texts();
    EXPECT_TRUE(HasText(texts, "Klasse " + plan->schoolClass(1)->Kuerzel.str()));
    EXPECT_TRUE(HasText(texts, plan->Tage[1].Kuerzel.str()));
    // The school's title of the school data heads every sheet.
    ASSERT_FALSE(plan->PlanTitel1.empty());
    EXPECT_EQ(std::count(texts.begin(), texts.end(), plan->PlanTitel1), plan->KlassenZahl);
    const tkla2& first = *plan->schoolClass(1);
    for (std::size_t s = 1; s <= plan->SlotZahl; ++s)
        if (first.Plan[s] > 0) {
            const TEinheit& u = *plan->unit(static_cast<std::size_t>(first.Plan[s]));
            EXPECT_TRUE(HasText(texts, plan->subject(u.Fach)->Kuerzel.str() + " " + plan->teacher(u.Lehrer)->Kuerzel.str()));
            break;
        }
}

// A teacher's plan is headed with the teacher's name, as a plan on the wall wants it.
TEST_F(StandardLayouts, TeacherPlansAreHeadedWithTheName)
{
    tdruckformat2 layout;
    ASSERT_TRUE(MakeStandardPlanLayout('l', layout));
    const TLehrer& first = *plan->teacher(1);
    EXPECT_TRUE(HasText(PrintSheets(*plan, layout).all(), first.Vorname.str() + " " + first.Name.str()));
}

// Every entry of the default print menu has its layout, the wizard can edit it (all but the
// grade plans, whose sorting by grade its plan pages do not offer), it reads back from its
// file as it was made, and the example school ships exactly it.
TEST_F(StandardLayouts, EveryMenuEntryHasItsLayout)
{
    struct Case {
        const char* menuFile;
        WizardKind kind; // None: the wizard refuses it
    } const cases[] = {
        {"Kplan.ft", WizardKind::Plans},       {"Lplan.ft", WizardKind::Plans},
        {"Rplan.ft", WizardKind::Plans},       {"Koplan.ft", WizardKind::None},
        {"lsammel.ft", WizardKind::Collective}, {"ksammel.ft", WizardKind::Collective},
        {"rsammel.ft", WizardKind::Collective}, {"aufsicht.ft", WizardKind::Table},
    };
    ASSERT_EQ(ShippedLayouts().size(), std::size(cases));
    testing_support::TempDir dir;
    auto ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
    std::set<std::string> menuFiles;
    for (const PrintMenuItem& item : PrintMenuItems(*ini, kPrintMenuPlanner))
        if (!item.value.empty())
            menuFiles.insert(ParsePrintMenuValue(item.value).layoutName);
    EXPECT_EQ(menuFiles.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuFile);
        EXPECT_TRUE(menuFiles.count(c.menuFile));
        const auto shipped = std::find_if(ShippedLayouts().begin(), ShippedLayouts().end(),
                                          [&](const ShippedLayout& s) { return std::string(s.menuFile) == c.menuFile; });
        ASSERT_NE(shipped, ShippedLayouts().end());
        tdruckformat2 made;
        ASSERT_TRUE(MakeShippedLayout(c.menuFile, made));
        EXPECT_GT(made.element(0)->XSizeMax, made.element(0)->YSizeMax); // landscape

        tdruckformat2 analysed;
        ASSERT_TRUE(MakeShippedLayout(c.menuFile, analysed));
        WizardRoles roles;
        WizardKind kind = WizardKind::None;
        EXPECT_EQ(AnalyseWizardLayout(analysed, roles, kind), c.kind != WizardKind::None);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(analysed.Count, made.Count); // nothing had to be added

        tdruckformat2 reread, example;
        ASSERT_TRUE(SavePrintLayout(*plan, made, dir / c.menuFile));
        ASSERT_TRUE(LoadPrintLayout(*plan, reread, dir / c.menuFile));
        ASSERT_TRUE(LoadPrintLayout(*plan, example, examples() / shipped->exampleFile)) << shipped->exampleFile;
        ASSERT_EQ(reread.Count, made.Count);
        ASSERT_EQ(example.Count, made.Count);
        // The root keeps its place and size; its file keeps no font.
        for (const tdruckformat2* other : {&reread, &example}) {
            const tvformatelement2 &a = *other->element(0), &b = *made.element(0);
            EXPECT_EQ(std::tie(a.XPos, a.YPos, a.XSizeMax, a.YSizeMax), std::tie(b.XPos, b.YPos, b.XSizeMax, b.YSizeMax));
        }
        for (int i = 1; i <= made.Count; ++i) {
            EXPECT_TRUE(*reread.element(i) == *made.element(i)) << "element " << i;
            EXPECT_TRUE(*example.element(i) == *made.element(i)) << shipped->exampleFile << " element " << i;
        }
    }
    tdruckformat2 none;
    EXPECT_FALSE(MakeShippedLayout("Xplan.ft", none));
    EXPECT_FALSE(MakeStandardPlanLayout('x', none));
    EXPECT_FALSE(MakeCollectivePlanLayout('u', none));
}

// Every lesson of a class is on its sheet, the groups of its coupled periods too: the example
// school's upper school has periods of five and more courses side by side.
TEST_F(StandardLayouts, EveryGroupOfACoupledPeriodIsOnTheClassPlan)
{
    tdruckformat2 layout;
    ASSERT_TRUE(MakeStandardPlanLayout('k', layout));
    const SheetTexts printed = PrintSheets(*plan, layout);
    ASSERT_EQ(printed.sheets.size(), std::size_t{plan->KlassenZahl});
    EXPECT_EQ(printed.outside, 0);
    std::size_t mostGroups = 0;
    for (std::size_t k = 1; k <= plan->KlassenZahl; ++k) {
        const std::string name = plan->schoolClass(k)->Kuerzel.str();
        SCOPED_TRACE(name);
        const std::vector<std::string>& sheet = printed.sheets[k - 1];
        ASSERT_TRUE(HasText(sheet, "Klasse " + name));
        for (std::size_t s = 1; s <= plan->SlotZahl; ++s) {
            std::size_t groups = 0;
            for (std::size_t t = 1; t <= plan->LehrerZahl; ++t) {
                const TEinheit* u = plan->unit(static_cast<std::size_t>(std::max(0, GetTeacherUnitAt(*plan, t, s))));
                if (!u || u->Klasse != k)
                    continue;
                ++groups;
                const std::string entry = plan->subject(u->Fach)->Kuerzel.str() + " " + plan->teacher(t)->Kuerzel.str();
                EXPECT_TRUE(HasText(sheet, entry)) << entry << " at " << FormatSlotLabel(*plan, s);
            }
            if (name == "Q12")
                mostGroups = std::max(mostGroups, groups);
        }
    }
    EXPECT_GE(mostGroups, 5u) << "Q12 has a coupled period of five courses";
}

// A school of a few lessons, a coupled religion lesson of 5a and 5b and one break duty: what
// each layout puts on its first sheet.
class SmallSchoolLayouts : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = printingServices().PageMetrics;
        printingServices().PageMetrics = Landscape();
        tdaten2& p = school.plan();
        p.PlanTitel1 = "Schule am Bach";
        const std::size_t a = school.klasse("5a", 5), b = school.klasse("5b", 5), q = school.klasse("Q11", 11);
        const std::size_t mue = school.teacher("MUE"), sch = school.teacher("SCH"), bau = school.teacher("BAU");
        const std::size_t m = school.subject("M"), d = school.subject("D"), ev = school.subject("Ev");
        const std::size_t r101 = school.room("R101"), r102 = school.room("R102");
        layout_fixture::Place(p, school.unit(mue, a, m), school.slot(1, 1), r101);
        layout_fixture::Place(p, school.unit(sch, b, d), school.slot(1, 1), r102);
        layout_fixture::Place(p, school.unit(sch, q, m), school.slot(2, 3), r102);
        const std::size_t ev5a = school.unit(bau, a, ev), ev5b = school.unit(bau, b, ev);
        SetCouplingName(p, school.couple({ev5a, ev5b}), "Rel5");
        layout_fixture::Place(p, ev5a, school.slot(3, 2), r101);
        layout_fixture::Place(p, ev5b, school.slot(3, 2), 0);

        ASSERT_TRUE(InsertSupervisionPlace(p, 1));
        p.supervisionPlace(1)->Name = "Hof";
        ASSERT_TRUE(InsertSupervisionTime(p, 1));
        p.supervisionTime(1)->Name = "1. Pause";
        p.supervisionTime(1)->Stunde = 3;
        ASSERT_TRUE(InsertSupervisionDuty(p, 1, nullptr));
        TAufsicht& duty = p.Aufsichten[1];
        duty.Ort = 1;
        duty.Zeit = 1;
        duty.Slot = static_cast<std::uint8_t>(school.slot(1, 3));
        ASSERT_TRUE(AssignSupervision(p, 1, sch));
    }
    void TearDown() override { printingServices().PageMetrics = saved; }

    testing_support::CoupledPlan school;
    PageMetricsRecord saved;
};

TEST_F(SmallSchoolLayouts, EachLayoutShowsItsHeadsAndEntries)
{
    struct Case {
        const char* menuFile;
        int sheets;
        std::vector<std::string> firstSheet;
        std::vector<std::string> nowhere; // printed on no sheet
    } const cases[] = {
        {"Kplan.ft", 3, {"Klasse 5a", "Schule am Bach", "Mo", "M MUE", "Ev BAU"}, {}},
        {"Rplan.ft", 2, {"Raum R101", "M 5a MUE", "Ev 5a BAU"}, {}},
        // Grades without lessons print nothing; the coupled lesson of both classes is one entry.
        {"Koplan.ft", 2, {"Jahrgangsstufe 5", "5a M MUE R101", "5b D SCH R102", "5ab Ev BAU R101"},
         {"Jahrgangsstufe 0", "Jahrgangsstufe 6", "5a Ev BAU R101"}},
        {"lsammel.ft", 1, {"Lehrersammelplan", "Schule am Bach", "MUE", "SCH", "BAU", "Mo1", "5a M", "5b D", "Q11 M", "5ab Ev"}, {}},
        // A class's coupled lesson shows the coupling's name.
        {"ksammel.ft", 1, {"Klassensammelplan", "5a", "5b", "Q11", "M MUE", "D SCH", "Rel5"}, {"Ev BAU"}},
        {"rsammel.ft", 1, {"Raumsammelplan", "R101", "R102", "5a MUE", "5b SCH", "5ab BAU"}, {}},
        // Only the day and time of the duty get a column.
        {"aufsicht.ft", 1, {"Aufsichtsplan", "Hof", "Mo", "1. Pause", "SCH"}, {"Di"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuFile);
        tdruckformat2 layout;
        ASSERT_TRUE(MakeShippedLayout(c.menuFile, layout));
        const SheetTexts printed = PrintSheets(school.plan(), layout);
        EXPECT_TRUE(printed.finished);
        EXPECT_EQ(printed.sheets.size(), static_cast<std::size_t>(c.sheets));
        for (const std::string& text : c.firstSheet)
            EXPECT_TRUE(HasText(printed.sheets.front(), text)) << text;
        for (const std::string& text : c.nowhere)
            EXPECT_FALSE(HasText(printed.all(), text)) << text;
        EXPECT_EQ(printed.outside, 0);
    }
}

// A school of twelve periods a day (the afternoon from period 7 on) with two classes, a
// coupled period of six courses of Q11 in period 11 and lessons in period 12.
class TwelvePeriodSchool : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = printingServices().PageMetrics;
        printingServices().PageMetrics = Landscape();
        tdaten2& p = school.plan();
        for (std::size_t day = 1; day <= 5; ++day)
            for (std::size_t period = 7; period <= 12; ++period)
                p.Stundenart[day][period] = kStundenartNachmittag;
        for (std::size_t period = 11; period <= 12; ++period) {
            p.Stunden[period].Kuerzel = std::to_string(period);
            p.Stunden[period].Name = std::to_string(period);
        }
        RenumberSlots(p);
        ASSERT_EQ(p.StundenProTag, 12);
        p.PlanTitel1 = "Gymnasium am See";
        p.PlanTitel2 = "Schuljahr 2026/27";
        const std::size_t a = school.klasse("5a", 5), q = school.klasse("Q11", 11);
        const std::size_t m = school.subject("M"), d = school.subject("D");
        std::vector<std::size_t> courses;
        for (int i = 1; i <= 6; ++i) {
            const std::size_t t = school.teacher("L" + std::to_string(i));
            const std::size_t r = school.room("R" + std::to_string(i));
            const std::size_t f = school.subject("F" + std::to_string(i));
            courses.push_back(school.unit(t, q, f));
            layout_fixture::Place(p, courses.back(), school.slot(2, 11), r);
        }
        SetCouplingName(p, school.couple({courses[0], courses[1], courses[2], courses[3], courses[4], courses[5]}), "Q11K");
        const std::size_t mue = school.teacher("MUE"), sch = school.teacher("SCH");
        const std::size_t r101 = school.room("R101");
        for (int day = 1; day <= 5; ++day)
            layout_fixture::Place(p, school.unit(mue, a, m), school.slot(day, 1), r101);
        layout_fixture::Place(p, school.unit(sch, a, d), school.slot(1, 12), r101);
        layout_fixture::Place(p, school.unit(sch, q, d), school.slot(5, 12), r101);
        // Two lessons share the room in period 12 on Monday.
        layout_fixture::Place(p, school.unit(mue, q, m), school.slot(1, 12), r101);
    }
    void TearDown() override { printingServices().PageMetrics = saved; }

    testing_support::CoupledPlan school;
    PageMetricsRecord saved;
};

// Class, teacher and room plans take one sheet each, period 12 and every course of the coupled
// period on it, and both titles head every sheet.
TEST_F(TwelvePeriodSchool, EveryPlanIsOneSheetWithTheWholeDay)
{
    const tdaten2& p = school.plan();
    struct Case {
        const char* menuFile;
        int sheets;
        std::size_t sheet; // the sheet of the one whose entries are checked
        std::vector<std::string> entries;
    } const cases[] = {
        {"Kplan.ft", 2, 0, {"Klasse 5a", "M MUE", "D SCH"}},
        {"Kplan.ft", 2, 1, {"Klasse Q11", "F1 L1", "F2 L2", "F3 L3", "F4 L4", "F5 L5", "F6 L6", "D SCH", "M MUE"}},
        {"Lplan.ft", 8, 7, {"D 5a", "D Q11"}},
        {"Rplan.ft", 7, 6, {"Raum R101", "M 5a MUE", "D 5a SCH", "D Q11 SCH", "M Q11 MUE"}},
        {"Koplan.ft", 2, 1, {"Jahrgangsstufe 11", "Q11 D SCH R101"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.menuFile) + " sheet " + std::to_string(c.sheet));
        tdruckformat2 layout;
        ASSERT_TRUE(MakeShippedLayout(c.menuFile, layout));
        const SheetTexts printed = PrintSheets(p, layout);
        EXPECT_TRUE(printed.finished);
        ASSERT_EQ(printed.sheets.size(), static_cast<std::size_t>(c.sheets));
        EXPECT_EQ(printed.outside, 0);
        for (const auto& sheet : printed.sheets) {
            EXPECT_TRUE(HasText(sheet, "12"));
            EXPECT_TRUE(HasText(sheet, "Gymnasium am See"));
            EXPECT_TRUE(HasText(sheet, "Schuljahr 2026/27"));
        }
        for (const std::string& text : c.entries)
            EXPECT_TRUE(HasText(printed.sheets[c.sheet], text)) << text;
    }
}

// A layout whose cells may not make room for more entries still says how many it left out.
TEST_F(TwelvePeriodSchool, ACellWithoutRoomMarksTheEntriesLeftOut)
{
    tdruckformat2 layout;
    ASSERT_TRUE(MakeStandardPlanLayout('k', layout));
    WizardRoles roles;
    WizardKind kind = WizardKind::None;
    ASSERT_TRUE(AnalyseWizardLayout(layout, roles, kind));
    layout.element(roles.cell)->W_art &= static_cast<std::uint16_t>(~(kWartBreiteAnpassen | kWartHoeheAnpassen));
    const SheetTexts printed = PrintSheets(school.plan(), layout);
    ASSERT_EQ(printed.sheets.size(), 2u);
    // Four entries fit the cell at half their height; the fourth box notes the two left out.
    const std::vector<std::string>& q11 = printed.sheets[1];
    for (const char* text : {"F1 L1", "F2 L2", "F3 L3", "F4 L4", "+2"})
        EXPECT_TRUE(HasText(q11, text)) << text;
    EXPECT_FALSE(HasText(q11, "F5 L5"));
    EXPECT_EQ(printed.outside, 0);
}

// The records the user picks before printing go where the layout loops over them: one
// teacher of the teachers' collective plan, one grade of the grade plans.
TEST_F(SmallSchoolLayouts, ThePickedRecordsAreTheOnlyOnesPrinted)
{
    struct Case {
        const char* menuFile;
        char letter;
        int member;
        std::vector<std::string> shown, left;
    } const cases[] = {
        {"lsammel.ft", 'l', 2, {"SCH", "5b D"}, {"MUE", "5a M", "BAU"}},
        {"Koplan.ft", 'u', 12, {"Jahrgangsstufe 11", "Q11 M SCH R102"}, {"Jahrgangsstufe 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuFile);
        tdruckformat2 layout;
        ASSERT_TRUE(MakeShippedLayout(c.menuFile, layout));
        TAuswahlMenge& picked = layout.element(FindSelectionElement(layout, c.letter))->Filter;
        ClearSet(picked);
        IncludeSetMember(static_cast<std::size_t>(c.member), picked);
        const std::vector<std::string> texts = PrintSheets(school.plan(), layout).all();
        for (const std::string& text : c.shown)
            EXPECT_TRUE(HasText(texts, text)) << text;
        for (const std::string& text : c.left)
            EXPECT_FALSE(HasText(texts, text)) << text;
    }
}

// On the example school of 24 classes, 50 teachers and 15 rooms the plans take few sheets,
// every class, teacher, room or duty appears, and nothing is drawn outside the printable area.
TEST_F(StandardLayouts, ExampleSchoolPrintsOnFewSheets)
{
    const auto shortNames = [&](char letter) {
        std::vector<std::string> names;
        for (int i = 1; i <= SelectionTypeCount(*plan, letter); ++i)
            names.push_back(SelectionEntryName(*plan, letter, i));
        return names;
    };
    std::vector<std::string> dutyTeachers;
    for (std::size_t d = 1; d <= plan->AufsichtenZahl; ++d)
        if (const TLehrer* t = plan->teacher(plan->Aufsichten[d].Lehrer))
            dutyTeachers.push_back(t->Kuerzel.str());
    ASSERT_GE(dutyTeachers.size(), 20u) << "the example school has its break supervisions";
    struct Case {
        const char* menuFile;
        int sheets;
        std::vector<std::string> eachOnce; // printed exactly once over all sheets
    } const cases[] = {
        // Grades 5 to 12 and the clubs' pseudo class of grade 0.
        {"Koplan.ft", 9, {}},
        // 25 teachers a sheet.
        {"lsammel.ft", 2, shortNames('l')},
        {"ksammel.ft", 1, shortNames('k')},
        {"rsammel.ft", 1, shortNames('r')},
        {"aufsicht.ft", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menuFile);
        tdruckformat2 layout;
        ASSERT_TRUE(MakeShippedLayout(c.menuFile, layout));
        const SheetTexts printed = PrintSheets(*plan, layout);
        EXPECT_TRUE(printed.finished);
        EXPECT_EQ(printed.sheets.size(), static_cast<std::size_t>(c.sheets));
        EXPECT_EQ(printed.outside, 0);
        const std::vector<std::string> texts = printed.all();
        for (const std::string& name : c.eachOnce)
            EXPECT_EQ(std::count(texts.begin(), texts.end(), name), 1) << name;
        // Every slot heads a row on every sheet of a collective plan.
        if (!c.eachOnce.empty()) {
            for (const auto& sheet : printed.sheets)
                EXPECT_TRUE(HasText(sheet, plan->Tage[5].Kuerzel.str() + plan->Stunden[10].Kuerzel.str()));
        }
    }
    tdruckformat2 duties;
    ASSERT_TRUE(MakeSupervisionPlanLayout(duties));
    const std::vector<std::string> texts = PrintSheets(*plan, duties).all();
    for (const std::string& teacher : dutyTeachers)
        EXPECT_EQ(std::count(texts.begin(), texts.end(), teacher), std::count(dutyTeachers.begin(), dutyTeachers.end(), teacher))
            << teacher;
}

} // namespace

namespace {

// Every shipped layout as the example-school tool writes it, with its first page element or its
// first text at the width -200 (what an older editor stored) or 0: the output ends with no more
// sheets than the unchanged layout, and prints every text the unchanged one prints or says why.
TEST_F(StandardLayouts, AShrunkFieldNeverRepeatsWithoutEndNorEmptiesThePlanSilently)
{
    const auto output = [&](tdruckformat2& layout, std::string& message) {
        PrintRun run{*plan};
        RecordingCanvas canvas;
        const SheetOutputResult result = OutputLayoutSheets(run, canvas, layout, 2000);
        message = result.message;
        return std::pair{result.sheets, canvas.texts()};
    };
    for (const ShippedLayout& shipped : ShippedLayouts()) {
        tdruckformat2 unchanged;
        ASSERT_TRUE(shipped.make(unchanged)) << shipped.menuFile;
        tdruckformat2 base = unchanged;
        std::string said;
        const auto [baseSheets, baseTexts] = output(base, said);
        ASSERT_TRUE(said.empty()) << shipped.menuFile << ": " << said;
        for (const bool textBearing : {false, true}) {
            int target = 0;
            for (int i = 1; i <= unchanged.Count && target == 0; ++i)
                if (textBearing ? !unchanged.element(i)->Inhalt.empty() : unchanged.element(i)->Art == kArtSeite)
                    target = i;
            if (target == 0)
                continue;
            for (const int width : {-200, 0}) {
                SCOPED_TRACE(std::string(shipped.menuFile) + (textBearing ? " text " : " page ") + std::to_string(target)
                             + " width " + std::to_string(width));
                tdruckformat2 layout = unchanged;
                layout.element(target)->XSizeMin = layout.element(target)->XSizeMax = static_cast<std::int16_t>(width);
                std::string message;
                const auto [sheets, texts] = output(layout, message);
                EXPECT_LE(sheets, baseSheets);
                if (!message.empty())
                    continue;
                std::multiset<std::string> printed(texts.begin(), texts.end());
                for (const std::string& text : baseTexts) {
                    const auto it = printed.find(text);
                    EXPECT_NE(it, printed.end()) << "\"" << text << "\" left out without a word";
                    if (it != printed.end())
                        printed.erase(it);
                }
            }
        }
    }
}

} // namespace
