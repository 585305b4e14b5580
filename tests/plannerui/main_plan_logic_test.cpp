/*
 * Checks the logic behind the main plan window: panel and button sizes, remark fields, hints over
 * plan cells, class tabs, placing, side switching and stepping. Most tests are tables of cases run
 * through one function, so a new rule usually means a new row, and the text streamed into each
 * check says which row failed. The layout, side and drop tests pass plain values, while the hint,
 * tab, placing and stepping tests need a plan, which their fixtures build afresh through
 * CoupledPlan before each test. In these plans classes, teachers, units and slots count from 1,
 * and 0 stands for none, both as argument and as result.
 */
#include "plannerui/main_plan_logic.h"

#include "planviews/week_plan_grid_model.h"

#include "plandata/groups_schools.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid.h"
#include "plandata/time_grid_overlaps.h"

#include "coupled_plan_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace korva;
using namespace korva::mainplan;
using testing_support::CoupledPlan;

namespace {

// --- layout ---

TEST(MainPlanLayout, MiddleColumnIsAQuarterOfTheWidthWithinLimits)
{
    struct Case {
        int width;
        bool analysis;
        PanelWidths expected;
    };
    // The expected numbers fit integer arithmetic. The middle column is width / 4 held between 80
    // and 360, and each plan gets half of what remains after 10 more pixels: for 1000 that is
    // (1000 - 250 - 10) / 2 = 370. The unit list is half the column less 4, 250 / 2 - 4 = 121, or
    // in analysis mode 250 / 3 - 4 = 79. Width 80 would leave -10 for the plans, so 0 is expected.
    const Case cases[] = {
        {1000, false, {250, 370, 121}},
        {1000, true, {250, 370, 79}},  // a third of the column in analysis mode
        {1440, false, {360, 535, 176}},
        {1443, false, {360, 536, 176}}, // a quarter rounded toward zero
        {1444, false, {360, 537, 176}}, // 361 held at the limit
        {2000, false, {360, 815, 176}},
        {324, false, {81, 116, 36}},
        {320, false, {80, 115, 36}},
        {319, false, {80, 114, 36}},
        {80, false, {80, 0, 36}}, // no room left for the plans: none, not a negative width
    };
    for (const Case& c : cases) {
        const PanelWidths w = LayoutPanelWidths(c.width, c.analysis);
        EXPECT_EQ(w.navBreite, c.expected.navBreite) << c.width;
        EXPECT_EQ(w.planBreite, c.expected.planBreite) << c.width;
        EXPECT_EQ(w.unitListWidth, c.expected.unitListWidth) << c.width << " analysis " << c.analysis;
    }
}

TEST(MainPlanLayout, CommandBoxRowsShareWhatTheLetterButtonsLeave)
{
    struct Case {
        int clientWidth;
        CommandBoxLayout expected;
    };
    // The box is one less than the client width, held between 0 and 220, and a letter button is a
    // ninth of it, at least 15. Rows 1 and 4 give up two letter buttons, row 2 four and row 3
    // three. At width 200 the box is 199 and a letter 22, so row 1 shares 199 - 44 = 155 as 77 +
    // 38 + 40, the last button taking the rounding remainder. At width 40 rows 2 and 3 would go
    // negative (39 - 60 and 39 - 45) and get zeros instead.
    const Case cases[] = {
        {300, {220, 24, 86, 43, 43, 74, 50, 86, 62, 76, 96}},
        {221, {220, 24, 86, 43, 43, 74, 50, 86, 62, 76, 96}}, // 220 is not more than 220
        {200, {199, 22, 77, 38, 40, 66, 45, 77, 56, 68, 87}},
        {100, {99, 15, 34, 17, 18, 23, 16, 31, 23, 30, 39}}, // letter buttons at least 15
        {40, {39, 15, 4, 2, 3, 0, 0, 0, 0, 4, 5}},          // rows without room stay empty
        {0, {0, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const CommandBoxLayout l = LayoutCommandBox(c.clientWidth);
        const CommandBoxLayout& e = c.expected;
        EXPECT_EQ(l.boxWidth, e.boxWidth) << c.clientWidth;
        EXPECT_EQ(l.letter, e.letter) << c.clientWidth;
        // Widths are compared a row at a time, so a failure prints the whole row and shows whether
        // its parts still add up.
        EXPECT_EQ(std::vector<int>({l.modeBox, l.testButton, l.stackButton}),
                  std::vector<int>({e.modeBox, e.testButton, e.stackButton}))
            << "row 1 of " << c.clientWidth;
        EXPECT_EQ(std::vector<int>({l.analyse, l.roomButton}), std::vector<int>({e.analyse, e.roomButton}))
            << "row 2 of " << c.clientWidth;
        EXPECT_EQ(std::vector<int>({l.swapButton, l.plannerButton}), std::vector<int>({e.swapButton, e.plannerButton}))
            << "row 3 of " << c.clientWidth;
        EXPECT_EQ(std::vector<int>({l.testCheck, l.problemsCheck}), std::vector<int>({e.testCheck, e.problemsCheck}))
            << "row 4 of " << c.clientWidth;
    }
}

TEST(MainPlanLayout, CaptionsAreCutToTheCharactersThatFit)
{
    struct Case {
        const char* caption;
        int width, perChar;
        const char* expected;
    };
    // The number of characters kept is width / perChar rounded down: 50 / 7 gives 7, 40 / 9 gives
    // 4. A width below one character, or a negative one, gives an empty caption, and a perChar of
    // 0 must not lead to a division.
    const Case cases[] = {
        {"Tauschmgl.", 50, 7, "Tauschm"},
        {"Tauschmgl.", 70, 7, "Tauschmgl."},
        {"Tauschmgl.", 200, 7, "Tauschmgl."},
        {"Probleme", 40, 9, "Prob"},
        {"Kla.test", 45, 8, "Kla.t"},
        {"Analyse", 6, 7, ""},
        {"Analyse", -20, 7, ""},
        {"Analyse", 10, 0, "Analyse"}, // no measure: left whole
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitCaption(c.caption, c.width, c.perChar), c.expected) << c.caption << " in " << c.width;
}

TEST(MainPlanLayout, HeightsForTheRemarkStrips)
{
    // The 51 found here is the strip height passed to the calls below, so a change to the strip
    // formula means working out their sums again.
    EXPECT_EQ(RemarkStripHeight(15), 51);
    // 11 rows of 20 + 1, the strip, twice the bevel of 2, and 2.
    EXPECT_EQ(MinimumClientHeight(200, 11, 20, 1, 51, 2), 288);
    // The first argument is the current height and acts as a lower bound: 200 grows to the 288
    // needed, 400 is already enough and stays.
    EXPECT_EQ(MinimumClientHeight(400, 11, 20, 1, 51, 2), 400) << "never shrinks";
    // 10 periods + 1 rows of 18 + 2, the strip and 60.
    EXPECT_EQ(OpeningWindowHeight(278, 10, 18, 51), 331);
    EXPECT_EQ(OpeningWindowHeight(500, 10, 18, 51), 500) << "never shrinks";
}

// --- remark fields ---

TEST(MainPlanRemarks, TypedTextIsCutToWhatTheShownRemarkHolds)
{
    // 300 characters exceed both limits, so the same text shows that the limit depends on the
    // remark's number: 255 for the first, 100 for the second.
    const std::string longText(300, 'x');
    EXPECT_EQ(CutRemark(longText, 1).size(), 255u);
    EXPECT_EQ(CutRemark(longText, 2).size(), 100u);
    EXPECT_EQ(CutRemark("kurz", 2), "kurz");
}

TEST(MainPlanRemarks, HintShowsTheRemarkTheFieldDoesNotShow)
{
    // The literal is split after \xF6 because a hex escape takes in every hex digit that follows.
    // Joined up, the two f of the next word would become part of the escape and no longer give the
    // single byte for the umlaut.
    const std::string teacherDefault =
        "Bemerkung(en) zur Lehrkraft eingeben und anzeigen; Doppelklick \xF6"
        "ffnet Eingabedialog";
    const std::string classDefault = "Bemerkung(en) zur Klasse eingeben und anzeigen";
    const std::string hundred(100, 'z');
    const std::string tooLong(120, 'z');
    const std::string full1(255, 'e');
    struct Case {
        const char* name;
        RemarkOwner owner;
        int shown;
        std::string remark1, remark2, ownHint, expected;
    };
    // The choice depends first on the remark that is not shown: if it has text, that text is the
    // hint under its number. If it is empty, the field's own hint is used, unless both remarks are
    // empty, when the owner's default text appears. The limit of 113 covers the 13 characters of
    // "Bemerkung 2:" with its line break plus 100 of text, so 120 characters lose their last 20.
    // The first remark comes through whole at 13 + 255.
    const Case cases[] = {
        {"teacher, both empty", RemarkOwner::Teacher, 1, "", "", "eigen", teacherDefault},
        {"teacher, both empty, second shown", RemarkOwner::Teacher, 2, "", "", "eigen", teacherDefault},
        {"class, both empty", RemarkOwner::Class, 1, "", "", "eigen", classDefault},
        {"first shown, second empty: own hint (none)", RemarkOwner::Teacher, 1, "Erste", "", "", ""},
        {"first shown, second empty: own hint", RemarkOwner::Class, 1, "Erste", "", "eigen", "eigen"},
        {"first shown: the second", RemarkOwner::Teacher, 1, "Erste", "Zweite", "eigen", "Bemerkung 2:\nZweite"},
        {"first shown and empty: the second", RemarkOwner::Class, 1, "", "Zweite", "eigen", "Bemerkung 2:\nZweite"},
        {"second shown: the first", RemarkOwner::Teacher, 2, "Erste", "Zweite", "eigen", "Bemerkung 1:\nErste"},
        {"second shown, first empty: own hint", RemarkOwner::Teacher, 2, "", "Zweite", "eigen", "eigen"},
        {"a full second remark fits the 113", RemarkOwner::Teacher, 1, "", hundred, "", "Bemerkung 2:\n" + hundred},
        {"longer is cut to 113", RemarkOwner::Teacher, 1, "", tooLong, "", "Bemerkung 2:\n" + tooLong.substr(0, 100)},
        {"the first is not cut", RemarkOwner::Class, 2, full1, "x", "", "Bemerkung 1:\n" + full1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemarkFieldHint(c.owner, c.shown, c.remark1, c.remark2, c.ownHint), c.expected) << c.name;
}

// --- hints over plan cells ---

// 5a with its partial classes 5b and 5c, 6a sharing 5a's home room, 7a unrelated. Religion of
// 5a (MUE) and ethics of 5b (SCH) are one coupling; "?1" is a teacher still to be found.
class ClassCellHintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mue = f.teacher("MUE");
        sch = f.teacher("SCH");
        unknown = f.teacher("?1");
        fre = f.teacher("FRE");
        // SCH alone is given a name here, so the placeholder case can show both forms in its list:
        // "Schulz" for SCH and the short "FRE" for the teacher whose name is not set here.
        plan().teacher(sch)->Name = "Schulz";
        k5a = f.klasse("5a");
        k5b = f.klasse("5b");
        k5c = f.klasse("5c");
        k6a = f.klasse("6a");
        k7a = f.klasse("7a");
        const std::size_t home = f.room("R1");
        plan().schoolClass(k5b)->Stammklasse = static_cast<std::uint16_t>(k5a);
        plan().schoolClass(k5c)->Stammklasse = static_cast<std::uint16_t>(k5a);
        plan().schoolClass(k5a)->Klassenraum = static_cast<std::uint16_t>(home);
        plan().schoolClass(k6a)->Klassenraum = static_cast<std::uint16_t>(home);
        // Must run after the Stammklasse assignments above, since the parents' lists of partial
        // classes are built from them. Without it 5a would not list 5b and 5c, and the hint and
        // tab cases that expect them would fail.
        RebuildPartialClassLists(plan());
        const std::size_t re = f.subject("Re");
        const std::size_t et = f.subject("Et");
        const std::size_t ma = f.subject("M");
        const std::size_t de = f.subject("D");
        religion = f.unit(mue, k5a, re);
        ethics = f.unit(sch, k5b, et);
        f.couple({religion, ethics});
        maths = f.unit(mue, k5a, ma);
        german = f.unit(unknown, k5b, de);
        sevenA = f.unit(fre, k7a, ma);

        // Three kinds of slot follow: one where 5a and 5b meet in the coupling, one where they
        // have separate lessons, and one that is locked for 5a. The fourth, allFree, gets no entry
        // in any plan.
        coupled = f.slot(1, 1);
        place(religion, mue, k5a, coupled);
        place(ethics, sch, k5b, coupled);
        place(sevenA, fre, k7a, coupled);
        apart = f.slot(1, 2);
        place(maths, mue, k5a, apart);
        place(german, unknown, k5b, apart);
        // Negative plan entries are marks, not unit numbers: the hint shows -4 as "Sprechstunde",
        // and -1 locks the slot.
        plan().schoolClass(k5c)->Plan[apart] = -4;
        locked = f.slot(1, 3);
        plan().schoolClass(k5a)->Plan[locked] = -1;
        // Gives the related class 5c something to report in the slot locked for 5a. The empty hint
        // expected there therefore comes from the lock and not from a lack of entries.
        plan().schoolClass(k5c)->Plan[locked] = -4;
        allFree = f.slot(1, 4);
    }
    // Enters the unit in the teacher's and the class's plan together, because the tests read both
    // sides. Entering just one would make the teacher look free while the class has a lesson. It
    // does not check for an earlier entry and overwrites it.
    void place(std::size_t unit, std::size_t teacher, std::size_t klasse, std::size_t slot)
    {
        plan().teacher(teacher)->Plan[slot] = static_cast<std::int16_t>(unit);
        plan().schoolClass(klasse)->Plan[slot] = static_cast<std::int16_t>(unit);
    }
    tdaten2& plan() { return f.plan(); }

    CoupledPlan f;
    std::size_t mue = 0, sch = 0, unknown = 0, fre = 0;
    std::size_t k5a = 0, k5b = 0, k5c = 0, k6a = 0, k7a = 0;
    std::size_t religion = 0, ethics = 0, maths = 0, german = 0, sevenA = 0;
    std::size_t coupled = 0, apart = 0, locked = 0, allFree = 0;
};

TEST_F(ClassCellHintTest, RelatedClassesOutsideTheShownCoupling)
{
    struct Case {
        const char* name;
        std::size_t klasse, slot;
        std::string expected;
    };
    // In the placeholder case the lines after "5b: ?1 5b D" name teachers with nothing in that
    // slot: SCH and FRE are free, while MUE is missing because maths is placed there. A free class
    // reads "leer" if the shown class has a lesson, as 6a does beside 5a, but if the shown class
    // and its related classes are all free the hint stays empty.
    const Case cases[] = {
        {"the coupled partial class is left out; free related classes read leer", k5a, coupled,
         "5c: leer\n6a: leer"},
        {"seen from a partial class: the home room relates 6a to 5a only", k5b, coupled, "5c: leer"},
        {"a placeholder teacher brings the names of the teachers free at the unit's slots", k5a, apart,
         "5b: ?1 5b D\nSchulz\nFRE\n5c: Sprechstunde\n6a: leer"},
        {"a locked slot of the shown class says nothing", k5a, locked, ""},
        {"free where the related classes are free too", k5a, allFree, ""},
        {"a class related through the home room only", k6a, apart, "5a: MUE 5a M"},
        {"no related class", k7a, coupled, ""},
        {"no slot", k5a, 0, ""},
        {"no class", 0, coupled, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassCellHint(plan(), static_cast<int>(c.klasse), static_cast<int>(c.slot)), c.expected) << c.name;
}

TEST_F(ClassCellHintTest, TeacherCellHintNeedsTimeGrids)
{
    // Checked before any grid exists, as the grids created below stay in the plan for the rest of
    // the test.
    EXPECT_EQ(TeacherCellHint(plan(), static_cast<int>(mue), static_cast<int>(apart)), "") << "no time grids";

    ASSERT_TRUE(CreateTimeGrid(plan(), 0));
    ASSERT_TRUE(CreateTimeGrid(plan(), 1));
    // Times are minutes after midnight: 550 is 9 * 60 + 10, or 9:10, and 595 is 9:55. Only this
    // slot of grid 1 is changed.
    TZeitrasterSlot& late = plan().timeGrid(1)->Slots[apart];
    late.Beginn = 550;
    late.Ende = 595;
    plan().schoolClass(k5a)->Zeitraster = 1;
    // Run once 5a has been moved to grid 1. The assertion after it makes sure time grids are
    // active, since otherwise the two empty hints expected below would prove nothing.
    CheckClassTimeGrids(plan());
    ASSERT_TRUE(plan().ZeitrasterAktiv);

    EXPECT_EQ(TeacherCellHint(plan(), static_cast<int>(mue), static_cast<int>(apart)), "9:10-9:55");
    EXPECT_EQ(TeacherCellHint(plan(), static_cast<int>(unknown), static_cast<int>(apart)), "") << "main grid of 5b";
    EXPECT_EQ(TeacherCellHint(plan(), static_cast<int>(mue), static_cast<int>(allFree)), "") << "no entry";
}

// --- partial-class tabs ---

TEST_F(ClassCellHintTest, PartialClassTabs)
{
    // A partial class its parent's list does not name yet.
    const std::size_t k5d = f.klasse("5d");
    // RebuildPartialClassLists is left out on purpose: 5d names 5a as its parent, but 5a's list
    // still ends at 5c. A rebuild here would remove the case being tested.
    plan().schoolClass(k5d)->Stammklasse = static_cast<std::uint16_t>(k5a);
    struct Case {
        const char* name;
        std::size_t klasse;
        std::vector<int> tabs;
        int selected;
    };
    const int a = static_cast<int>(k5a), b = static_cast<int>(k5b), c5 = static_cast<int>(k5c);
    // The selected value is an index into the tabs, not a class number, so 5c is 2 in {5a, 5b,
    // 5c}. Without tabs it is -1. Class 99 lies past the end of the plan and must give the same
    // empty result as class 0.
    const Case cases[] = {
        {"a main class: itself and its partial classes", k5a, {a, b, c5}, 0},
        {"a partial class: its parent's tabs, its own selected", k5c, {a, b, c5}, 2},
        {"an unlisted partial class still gets its tab", k5d, {a, b, c5, static_cast<int>(k5d)}, 3},
        {"a class without partial classes: no tabs", k6a, {}, -1},
        {"no class", 0, {}, -1},
        {"beyond the classes", 99, {}, -1},
    };
    for (const Case& c : cases) {
        const ClassTabs tabs = BuildClassTabs(plan(), static_cast<int>(c.klasse));
        EXPECT_EQ(tabs.classes, c.tabs) << c.name;
        EXPECT_EQ(tabs.selected, c.selected) << c.name;
    }
}

// --- placing by hand ---

TEST_F(ClassCellHintTest, FirstSlotHoldingALessonOfTheCoupling)
{
    // Ethics once more later in the week: the first slot counts.
    const std::size_t later = f.slot(3, 5);
    place(ethics, sch, k5b, later);
    struct Case {
        const char* name;
        int kind;
        std::size_t entity, unit;
        std::size_t expected;
    };
    // Kind 1 searches a class plan and kind 2 a teacher plan; kind 3 finds nothing. Any unit of
    // the coupling counts as a match: looking for religion in 5b finds ethics in the coupled slot,
    // and looking for ethics in 5a finds religion there. 5c has entries, but they are the mark -4,
    // so the result is 0.
    const Case cases[] = {
        {"the partner's class holds the coupling", 1, k5b, religion, coupled},
        {"the partner's teacher holds the coupling", 2, sch, religion, coupled},
        {"the unit's own class", 1, k5a, ethics, coupled},
        {"an uncoupled unit", 1, k5a, maths, apart},
        {"not in the entity's plan", 1, k5c, religion, 0},
        {"no unit", 1, k5a, 0, 0},
        {"rooms are not searched", 3, 1, religion, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindCouplingSlot(plan(), c.kind, static_cast<int>(c.entity), static_cast<int>(c.unit)),
                  static_cast<int>(c.expected))
            << c.name;
}

// --- switching sides ---

TEST(MainPlanSides, ListKindsFollowTheActiveSide)
{
    struct Case {
        int kind;
        bool classSide;
        int expected;
    };
    // The first two rows of pairs mirror each other, so switching sides and back returns to the
    // same list kind. The teacher kind is the class kind plus 1, except for 18 and 28, which a
    // plain plus or minus 1 would get wrong.
    const Case cases[] = {
        {7, true, 6},   {12, true, 11},  {17, true, 16},  {22, true, 21},  {47, true, 46},  {57, true, 56},
        {67, true, 66}, {28, true, 18},  {6, false, 7},   {11, false, 12}, {16, false, 17}, {21, false, 22},
        {46, false, 47}, {56, false, 57}, {66, false, 67}, {18, false, 28},
        // already the side's kind, or a kind of neither side
        {6, true, 6},   {28, false, 28}, {13, true, 13},  {13, false, 13}, {100, true, 100}, {110, false, 110},
        {0, true, 0},   {31, false, 31},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapListKind(c.kind, c.classSide), c.expected) << c.kind << (c.classSide ? " class" : " teacher");
}

TEST(MainPlanSides, TestBitsFollowTheActiveSide)
{
    struct Case {
        std::uint32_t tests;
        bool testanpassung;
        std::uint32_t expected;
    };
    // Bit 0 is the class test and bit 1 the teacher test. They change places when exactly one is
    // set: in the long mask the final E (1110) becomes D (1101), and the bits above stay as they
    // were.
    const Case cases[] = {
        {0x1, true, 0x2},               // only the class test: only the teacher test
        {0x2, true, 0x1},
        {0x3, true, 0x3},               // both stay
        {0x0, true, 0x0},               // neither stays
        {0x0F7BFFFE, true, 0x0F7BFFFD}, // the other bits are kept
        {0x1, false, 0x1},              // "Testanpassung" off
    };
    for (const Case& c : cases)
        EXPECT_EQ(TestsAfterSideChange(c.tests, c.testanpassung), c.expected) << std::hex << c.tests;
}

TEST(MainPlanSides, CellDisplayModeCycle)
{
    // The cycle is 1, 2, 3, 5 and back to 1. It leaves out 4, and a value outside the cycle,
    // including 0 and negatives, starts again at 1.
    const int cases[][2] = {{1, 2}, {2, 3}, {3, 5}, {5, 1}, {4, 1}, {0, 1}, {6, 1}, {-1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(NextCellDisplayMode(c[0]), c[1]) << c[0];
}

TEST(MainPlanSides, ColourModeItemsToggle)
{
    struct Case {
        int current, value, expected;
    };
    // Choosing the item that is already active switches back to 0; any other choice replaces the
    // current mode. Modes 11 and 13 do not count as items 1 and 3, so item 3 chosen in mode 13
    // gives 3 and not 0.
    const Case cases[] = {
        {0, 1, 1}, {1, 1, 0}, {2, 1, 1}, {0, 2, 2}, {2, 2, 0}, {11, 2, 2}, {0, 3, 3}, {3, 3, 0}, {13, 3, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToggleColourMode(c.current, c.value), c.expected) << c.current << " item " << c.value;
}

// --- drops ---

TEST(MainPlanDrops, KeysAsThePlacingRulesNameThem)
{
    struct Case {
        bool shift, control, alt, altGr;
        bool expShift, expCtrl, expAlt;
    };
    const Case cases[] = {
        {false, false, false, false, false, false, false},
        {true, false, false, false, true, false, false},
        {false, true, false, false, false, true, false},
        {false, false, true, false, false, false, true},
        {false, true, true, false, false, true, true},
        {false, false, false, true, false, true, true}, // AltGr is Ctrl+Alt
        {true, false, false, true, true, true, true},
    };
    for (const Case& c : cases) {
        const mainplan::DropKeys k = MapDropKeys(c.shift, c.control, c.alt, c.altGr);
        EXPECT_EQ(std::vector<bool>({k.shift, k.ctrl, k.alt}), std::vector<bool>({c.expShift, c.expCtrl, c.expAlt}))
            << c.shift << c.control << c.alt << c.altGr;
    }
}

// --- stepping keys ---

// Teachers A, B, C, D; A and C teach 5a, B teaches 5b alone, C also teaches 5c; nobody 6a.
class SteppingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The numbers returned are dropped, as the tests rely on numbering by order of creation:
        // teachers A to D are 1 to 4, and classes 5a, 5b, 5c and 6a are 1 to 4. A name added in
        // the middle would shift the numbers in the units below and in both case tables.
        for (const char* name : {"A", "B", "C", "D"})
            f.teacher(name);
        for (const char* name : {"5a", "5b", "5c", "6a"})
            f.klasse(name);
        const std::size_t m = f.subject("M");
        f.unit(1, 1, m);
        f.unit(3, 1, m);
        f.unit(2, 2, m);
        f.unit(3, 3, m);
    }
    CoupledPlan f;
};

TEST_F(SteppingTest, NextTeacherOfTheClass)
{
    struct Case {
        const char* name;
        int klasse, teacher, expected;
    };
    // The search runs upwards from the shown teacher, wraps round to 1 and leaves out the shown
    // teacher. For 5a, taught by 1 and 3, teacher 2 leads to 3 and teacher 4 wraps to 1. Teacher 0
    // is a valid start and gives the first match, but class 0 gives 0.
    const Case cases[] = {
        {"next in number order", 1, 1, 3},
        {"continues with teacher 1", 1, 3, 1},
        {"from the last teacher", 1, 4, 1},
        {"from a teacher who does not teach the class", 1, 2, 3},
        {"from no teacher", 1, 0, 1},
        {"only the shown teacher: none", 2, 2, 0},
        {"a class no teacher teaches: none", 4, 1, 0},
        {"no class", 0, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextTeacherOfClass(f.plan(), c.klasse, c.teacher), c.expected) << c.name;
}

TEST_F(SteppingTest, NextClassOfTheTeacher)
{
    struct Case {
        const char* name;
        int teacher, klasse, expected;
    };
    // Works like the teacher search with the roles swapped, except at the start value: with no
    // class shown the result is 0, although teacher 3 has classes 1 and 3.
    const Case cases[] = {
        {"next in number order", 3, 1, 3},
        {"continues with class 1", 3, 3, 1},
        {"from a class the teacher does not teach", 3, 2, 3},
        {"only the shown class: none", 2, 2, 0},
        {"a teacher without lessons: none", 4, 1, 0},
        {"no teacher", 0, 1, 0},
        {"no class in the class plan", 3, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextClassOfTeacher(f.plan(), c.teacher, c.klasse), c.expected) << c.name;
}

} // namespace
