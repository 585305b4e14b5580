/*
 * Exercises the model behind the settings dialog without any controls. A test prepares the
 * program-wide state and the plan, builds a SettingsDialogModel on the plan, changes values
 * through it and checks the state before and after apply(). Some values are written at once and
 * survive a cancel, others wait in the model until apply(), which stands for OK. Building the
 * model already reads and limits stored values, so the state has to be set first. Because that
 * state is shared by the tests, the fixtures reset or restore it in TearDown.
 */
#include "plannerui/settings_dialog_logic.h"

#include "coupled_plan_fixture.h"

#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace korva {
namespace {

using N = SettingsNumber;

class SettingsDialogLogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts from default settings and sets only what it is about; several
        // expectations, such as 25 for the class size after a cancel, rest on the values given
        // here.
        programState().Settings = ProgramSettings{};
        programState().Def_KlStaerke = 25;
        programState().Def_Raumgr = 30;
        // The default week: 10 periods, mornings ending at period 6.
        for (std::size_t d = 1; d <= plan().TageZahl; ++d)
            plan().Tage[d].Vormittagsende = 6;
    }
    void TearDown() override
    {
        // The settings go back to their defaults, while the two values below go back to what they
        // were before the test.
        programState().Settings = ProgramSettings{};
        programState().Grossklein = m_caseSensitive;
        programState().Kernstundengrenze = m_coreHours;
    }
    tdaten2& plan() { return f.plan(); }

    // Finds a check box by the settings member it is bound to, so the tests depend neither on the
    // order of the boxes nor on their captions.
    static const SettingsCheck& box(bool ProgramSettings::*member)
    {
        for (const SettingsCheck& c : SettingsCheckBoxes())
            if (c.member == member)
                return c;
        // A member without a check box ends the test with an exception instead of letting it go on
        // with a wrong box.
        throw std::logic_error("no such check box");
    }

    testing_support::CoupledPlan f;
    // Member initialisers run before SetUp and in the order of declaration, so these copies are
    // taken after the plan fixture is built but before the test changes anything.
    const bool m_caseSensitive = programState().Grossklein;
    const std::uint8_t m_coreHours = programState().Kernstundengrenze;
};

TEST_F(SettingsDialogLogicTest, OpeningBringsNumbersIntoTheirRanges)
{
    struct Case {
        std::int32_t l1, l2, l3, autosave;
        std::uint16_t afternoon;
        std::int32_t wantL1, wantL2, wantL3, wantAutosave, wantAfternoon;
    };
    // The rows show the ranges 1 to 200, 2 to 230 and 54 to 253 for the three bounds. They are
    // limited one by one to the nearest end, but an afternoon value outside the week's range
    // becomes 8: both 30 and 2 do.
    const Case cases[] = {
        {50, 100, 150, 5, 8, 50, 100, 150, 5, 8},      // nothing to change
        {10, 20, 30, 0, 30, 10, 20, 54, 0, 8},         // third bound at least 54; afternoon past the week
        {0, 0, 300, -4, 2, 1, 2, 253, 0, 8},           // every bound clamped; afternoon before noon
        {250, 250, 250, 2000000, 10, 200, 230, 250, 1000000, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.l3);
        programState().Settings = ProgramSettings{};
        programState().Settings.Lagegrenze1 = c.l1;
        programState().Settings.Lagegrenze2 = c.l2;
        programState().Settings.Lagegrenze3 = c.l3;
        programState().Settings.Autosavezeit = c.autosave;
        programState().Settings.LangerNachmittag = c.afternoon;
        const SettingsDialogModel model(plan());
        // The controls write at once, so the settings themselves change, even if cancelled.
        EXPECT_EQ(programState().Settings.Lagegrenze1, c.wantL1);
        EXPECT_EQ(programState().Settings.Lagegrenze2, c.wantL2);
        EXPECT_EQ(programState().Settings.Lagegrenze3, c.wantL3);
        EXPECT_EQ(programState().Settings.Autosavezeit, c.wantAutosave);
        EXPECT_EQ(programState().Settings.LangerNachmittag, c.wantAfternoon);
        EXPECT_EQ(model.number(N::Lagegrenze3), c.wantL3);
    }
}

// A value out of range is replaced by the nearest limit, not by the value held before: the class
// size starts at 25, and trying 0 leaves 1.
TEST_F(SettingsDialogLogicTest, OutOfRangeValuesAreRefusedAndNotStored)
{
    SettingsDialogModel model(plan());
    struct Case { N id; std::int32_t tried; std::int32_t kept; };
    // All cases share one model; this works because each number occurs only once, so no case sees
    // the result of another.
    for (const Case& c : {Case{N::Lagegrenze1, 500, 200}, Case{N::Lagegrenze2, 1, 2}, Case{N::DefKlStaerke, 0, 1},
                          Case{N::DefKoppl, 999, 250}, Case{N::Autosavezeit, -1, 0},
                          Case{N::LangerNachmittagKonz, 9, 4}, Case{N::LangerNachmittagWS, 1, 2},
                          Case{N::LangerNachmittag, 11, 10}}) {
        SCOPED_TRACE(static_cast<int>(c.id));
        model.setNumber(c.id, c.tried);
        EXPECT_EQ(model.number(c.id), c.kept);
    }
    // The lower limit matches the morning end of 6 that SetUp gives every day, and the upper limit
    // of 10 matches the periods per day.
    EXPECT_EQ(model.bounds(N::LangerNachmittag).min, 6);
}

TEST_F(SettingsDialogLogicTest, PositionBoundsOutOfOrderKeepTheDialogOpen)
{
    SettingsDialogModel model(plan());
    EXPECT_TRUE(model.canClose());
    // setNumber checks a bound only against its own range; the order of the three is left to
    // canClose(). Two equal bounds already count as wrong, and 120 later passes only because the
    // default third bound is larger.
    model.setNumber(N::Lagegrenze1, 100);
    model.setNumber(N::Lagegrenze2, 100);
    EXPECT_FALSE(model.canClose());
    // The text is compared byte for byte, with the umlauts as single bytes (\xFC), so saving the
    // message as UTF-8 would break this check.
    EXPECT_EQ(PositionBoundsMessage(),
              "Die Werte f\xFCr die Lagegrenzen sind falsch!\r\rEs musss gelten:\r\rGrenze 1 < Grenze 2  < Grenze3 \r\r"
              "Sie m\xFCssen diese Werte zuerst korrigieren!");
    model.setNumber(N::Lagegrenze2, 120);
    EXPECT_TRUE(model.canClose());
}

TEST_F(SettingsDialogLogicTest, CancelKeepsAtOnceChangesAndDropsOkChanges)
{
    SettingsDialogModel model(plan());
    // The same setCheck call behaves differently by box: Autosave reaches the settings at once,
    // Zuoft only with apply().
    model.setCheck(box(&ProgramSettings::Autosave), true);
    model.setNumber(N::Autosavezeit, 7);
    model.setBackupMode(2);
    model.setCheck(box(&ProgramSettings::Zuoft), true);
    model.setNumber(N::DefKlStaerke, 31);
    model.setDoubleLessonModel(2);
    // Cancelled: no apply().
    EXPECT_TRUE(programState().Settings.Autosave);
    EXPECT_EQ(programState().Settings.Autosavezeit, 7);
    EXPECT_EQ(programState().Settings.Backupmodus, 2);
    EXPECT_FALSE(programState().Settings.Zuoft);
    EXPECT_EQ(programState().Def_KlStaerke, 25);
    EXPECT_EQ(programState().Settings.Doppelstundenmodell, 0);

    // The cancelled model is used again here, which shows that the waiting values were held in it
    // and not lost.
    model.apply();
    EXPECT_TRUE(programState().Settings.Zuoft);
    EXPECT_EQ(programState().Def_KlStaerke, 31);
    EXPECT_EQ(programState().Settings.Doppelstundenmodell, 2);
}

TEST_F(SettingsDialogLogicTest, CaseSettingStaysOnWhileNamesDifferOnlyInCase)
{
    testing_support::ScriptedDialogs dialogs;
    programState().Grossklein = true;
    f.klasse("5a");
    SettingsDialogModel model(plan());
    // The return value is the state the setting ends up in, not success: false here means that it
    // is now off.
    EXPECT_FALSE(model.setCaseSensitive(false));
    EXPECT_FALSE(programState().Grossklein);
    EXPECT_TRUE(model.setCaseSensitive(true));

    // The second class is added after the model was built, so the model has to look at the plan's
    // names when the switch is used, not when the dialog opens.
    f.klasse("5A");
    // The answer has to be queued before the call that brings up the message.
    dialogs.answer(platform::Button::Ok);
    // Without case, 5a and 5A would be the same name, so switching off is turned down and the
    // setting stays on.
    EXPECT_TRUE(model.setCaseSensitive(false));
    EXPECT_TRUE(programState().Grossklein);
    EXPECT_FALSE(dialogs.messages().empty());
}

TEST_F(SettingsDialogLogicTest, OkOnlyBitsAndModesAreStoredAsTheirControlsShowThem)
{
    // 6 is binary 110, so the load test box opens unticked. Ticking it stores 1 and not 7: the two
    // upper bits are not carried over.
    programState().Settings.Ladetests = 6; // bit 0 off
    programState().Settings.Kopplungsbezeichner = 7;
    SettingsDialogModel model(plan());
    EXPECT_EQ(programState().Settings.Kopplungsbezeichner, 2); // limited on opening, at once
    EXPECT_FALSE(model.loadTests());
    model.setLoadTests(true);
    // The first argument is the bit's value, not its position: from 1, adding 2 gives 3 and
    // removing 1 leaves 2, the value expected after apply().
    model.setTeacherRoomBit(2, true);
    model.setTeacherRoomBit(1, false);
    EXPECT_EQ(programState().Settings.LRaumfix, 1);
    model.apply();
    EXPECT_EQ(programState().Settings.Ladetests, 1);
    EXPECT_EQ(programState().Settings.LRaumfix, 2);
}

TEST_F(SettingsDialogLogicTest, ScramblingSwitchesSayTheyDoNotProtect)
{
    for (bool ProgramSettings::*member : {&ProgramSettings::Crypt, &ProgramSettings::CryptS}) {
        // Only the two phrases searched for below are fixed; the rest of the caption may be
        // reworded.
        const std::string caption = box(member).caption;
        EXPECT_NE(caption.find("verschleiern"), std::string::npos) << caption;
        EXPECT_NE(caption.find("kein Schutz"), std::string::npos) << caption;
    }
}

} // namespace
} // namespace korva

namespace korva {
namespace {

// The colour groups are program-wide; every test here leaves them as it found them.
class SettingsDialogColourTest : public SettingsDialogLogicTest {
protected:
    void TearDown() override
    {
        programState().Colors = m_colors;
        programState().pcKopplung = m_coupling;
        // This override replaces the one in the base class, so the base has to be called by hand
        // or settings would leak into the next test.
        SettingsDialogLogicTest::TearDown();
    }
    const DisplayColors m_colors = programState().Colors;
    const Color m_coupling = programState().pcKopplung;
};

TEST_F(SettingsDialogColourTest, ColourModesShowTheirItemAndStoreItsValueOnOk)
{
    struct Case {
        ColorModeGroup group;
        std::int32_t ProgramSettings::*member;
        std::int32_t stored;
        int shown;        // item selected on opening
        int chosen;       // item then clicked
        std::int32_t kept; // value stored on OK
    };
    // Item numbers and stored modes are different things, and each group has its own mapping: mode
    // 13 is item 4 for teachers and item 6 for rooms, but no item for classes. A mode without an
    // item opens as item 0. In the last row 99 opens that way, the click on 9 finds nothing, and
    // OK stores 0.
    const Case cases[] = {
        {ColorModeGroup::Teacher, &ProgramSettings::LFarbmodus, 13, 4, 4, 13},
        {ColorModeGroup::Teacher, &ProgramSettings::LFarbmodus, 2, 0, 2, 3},   // teacher colour is no item here
        {ColorModeGroup::Class, &ProgramSettings::kFarbmodus, 12, 4, 1, 1},
        {ColorModeGroup::Class, &ProgramSettings::kFarbmodus, 13, 0, 3, 11},
        {ColorModeGroup::Room, &ProgramSettings::rFarbmodus, 3, 3, 6, 13},
        {ColorModeGroup::Room, &ProgramSettings::rFarbmodus, 99, 0, 9, 0},     // an item that does not exist
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        programState().Settings = ProgramSettings{};
        // The pointer to member lets one loop serve all three mode fields.
        programState().Settings.*c.member = c.stored;
        SettingsDialogModel model(plan());
        EXPECT_EQ(model.colorMode(c.group), c.shown);
        model.setColorMode(c.group, c.chosen);
        EXPECT_EQ(programState().Settings.*c.member, c.stored) << "only OK takes the mode";
        model.apply();
        EXPECT_EQ(programState().Settings.*c.member, c.kept);
    }
}

TEST_F(SettingsDialogColourTest, ColourCopiesAreAppliedOnOkAndRebuildTheScale)
{
    // Each entry points at the colour it stands for in the program state. The model's copy has the
    // same order, so an index found here is also valid there.
    const auto plan_ = ColorGroupEntries(ColorGroup::Plan);
    std::size_t placement = 0;
    while (plan_[placement].target != &programState().Colors.pcSetzMoegl)
        ++placement;
    const DisplayColors before = programState().Colors;
    {
        SettingsDialogModel model(plan());
        std::vector<Color> changed = model.colors(ColorGroup::Plan);
        ASSERT_EQ(changed.size(), plan_.size());
        changed[placement] = colors::Red;
        EXPECT_TRUE(model.setColors(ColorGroup::Plan, changed));
        // The refused list must leave the pool colours alone, which is checked after apply()
        // below.
        EXPECT_FALSE(model.setColors(ColorGroup::Pool, {colors::Red})) << "a copy of the wrong length";
        EXPECT_EQ(programState().Colors.pcSetzMoegl, before.pcSetzMoegl) << "cancelled: nothing taken";
        model.apply();
    }
    EXPECT_EQ(programState().Colors.pcSetzMoegl, colors::Red);
    EXPECT_EQ(programState().Colors.PoolUe, before.PoolUe);
    // The test never touches the scale itself, so only a rebuild during apply() can have turned it
    // red.
    for (Color c : programState().Colors.PlacementScale)
        EXPECT_EQ(c, colors::Red) << "the scale follows the placement colour";
}

TEST_F(SettingsDialogColourTest, ResettingAnAreaActsAtOnceOnThatAreaOnly)
{
    // Resetting first gives real defaults to compare with, whatever colours were set before the
    // test.
    ResetPlanColors();
    ResetPoolColors();
    const DisplayColors defaults = programState().Colors;
    programState().Colors.pcText = colors::Fuchsia;
    programState().Colors.PoolUe = colors::Fuchsia;
    programState().Colors.wc1 = colors::Fuchsia;
    SettingsDialogModel model(plan());
    // The reset has to renew the model's copy as well as the program colours. Otherwise the
    // apply() below would write back the fuchsia taken over on opening.
    model.resetColors(ColorGroup::Plan);
    model.resetColors(ColorGroup::Pool);
    EXPECT_EQ(programState().Colors.pcText, defaults.pcText) << "at once, before OK";
    EXPECT_EQ(programState().Colors.PoolUe, defaults.PoolUe);
    EXPECT_EQ(programState().Colors.wc1, colors::Fuchsia) << "an area not reset keeps its colour";
    EXPECT_EQ(model.colors(ColorGroup::Plan)[0], defaults.pcText) << "the working copy is reloaded";
    model.apply();
    EXPECT_EQ(programState().Colors.wc1, colors::Fuchsia);
}

TEST(SettingsDialogColourAreas, EveryColourGroupHasOneResetArea)
{
    std::vector<ColorGroup> seen;
    for (const ColorResetArea& a : ColorResetAreas())
        seen.push_back(a.group);
    // Sorting brings equal groups next to each other, so adjacent_find reaching the end means that
    // no group has two areas. A new colour group needs its own area and a higher count here.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen.size(), 7u);
}

} // namespace
} // namespace korva

namespace korva {
namespace {

class SettingsDialogFontTest : public SettingsDialogLogicTest {
protected:
    void TearDown() override
    {
        programState().Fonts = m_fonts;
        SettingsDialogLogicTest::TearDown();
    }
    // Copied before the test body runs, so the fonts set there do not reach later tests.
    const DisplayFonts m_fonts = programState().Fonts;
};

TEST_F(SettingsDialogFontTest, FontCopiesAreCheckedAndAssignedOnOk)
{
    // Set before the model is built, because the model copies the fonts on opening; this one is
    // shown in row 8.
    programState().Fonts.ueberF = {"Arial", 10};
    SettingsDialogModel model(plan());
    ASSERT_EQ(SettingsFontRows().size(), 10u);
    EXPECT_EQ(FontGridText(model.font(8)), "Arial (10)");
    struct Case {
        std::size_t row;
        DisplayFont font;
        bool taken;
    };
    // The good font comes first and the refused ones follow, so finding Verdana 14 at the end also
    // shows that a refusal leaves the copy unchanged. Rows run from 0 to 9, which makes row 10 the
    // first one past the end.
    const Case cases[] = {
        {8, {"Verdana", 14}, true}, {8, {"", 14}, false},     {8, {"Verdana", 0}, false},
        {8, {"Verdana", 201}, false}, {10, {"Verdana", 9}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.setFont(c.row, c.font), c.taken) << c.row << " " << c.font.name << " " << c.font.size;
    EXPECT_EQ(programState().Fonts.ueberF.name, "Arial") << "not before OK";
    model.apply();
    EXPECT_EQ(programState().Fonts.ueberF.name, "Verdana");
    EXPECT_EQ(programState().Fonts.ueberF.size, 14);
}

} // namespace
} // namespace korva

namespace korva {
namespace {

TEST_F(SettingsDialogLogicTest, CoreHourLimitIsBroughtIntoThePlanAtOnce)
{
    // The case 30 becoming 10 holds only for a plan with 10 periods a day, so the test stops here
    // if the fixture changes.
    ASSERT_EQ(plan().StundenProTag, 10);
    for (auto [stored, shown] : {std::pair{0, 1}, std::pair{4, 4}, std::pair{30, 10}}) {
        programState().Kernstundengrenze = static_cast<std::uint8_t>(stored);
        SettingsDialogModel model(plan());
        EXPECT_EQ(model.number(N::Kernstundengrenze), shown) << stored;
        EXPECT_EQ(programState().Kernstundengrenze, shown) << "opening alone brings it into range";
    }
    SettingsDialogModel model(plan());
    model.setNumber(N::Kernstundengrenze, 7);
    EXPECT_EQ(programState().Kernstundengrenze, 7) << "at once, before OK";
}

TEST_F(SettingsDialogLogicTest, OwnNoonValuesAreShownFilledAndWrittenOnOk)
{
    struct Case {
        int min, max;           // the plan's noon values
        bool switchOn;          // "Andere Festlegung der Mittagspause" ticked after opening
        bool shownOn;
        int from, to;           // the row after opening (and switching)
        int storedMin, storedMax;
    };
    // Own values count as set only when the second is not 0 too: 5/4 opens ticked and is raised to
    // 5/5, while 5/0 opens unticked. Ticking with 0/0 gives 6/7, the morning end from SetUp and
    // the period after it.
    const Case cases[] = {
        {0, 0, false, false, 1, 1, 0, 0},  // no own values: OK leaves both 0
        {5, 4, false, true, 5, 5, 5, 5},   // the second value is at least the first
        {5, 7, false, true, 5, 7, 5, 7},
        {0, 0, true, false, 6, 7, 6, 7},   // ticking fills from the first day's noon bounds
        {5, 0, true, false, 5, 5, 5, 5},   // ticking takes the plan's first value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << "/" << c.max << (c.switchOn ? " on" : ""));
        plan().MittagspauseMin = static_cast<std::uint16_t>(c.min);
        plan().MittagspauseMax = static_cast<std::uint16_t>(c.max);
        SettingsDialogModel model(plan());
        EXPECT_EQ(model.ownNoon(), c.shownOn);
        if (c.switchOn)
            model.setOwnNoon(true);
        // The row is compared only while own values are on, so the 1, 1 in the first case is not
        // checked.
        if (model.ownNoon()) {
            EXPECT_EQ(model.noonFrom(), c.from);
            EXPECT_EQ(model.noonTo(), c.to);
        }
        EXPECT_EQ(plan().MittagspauseMin, c.min) << "only OK writes the plan";
        model.apply();
        EXPECT_EQ(plan().MittagspauseMin, c.storedMin);
        EXPECT_EQ(plan().MittagspauseMax, c.storedMax);
        // Day 1 follows the plan's own value when there is one, and otherwise falls back to its
        // morning end of 6.
        EXPECT_EQ(programState().NoonLastMorning[1], c.storedMin ? c.storedMin : 6) << "the per-day bounds follow";
    }
    plan().MittagspauseMin = plan().MittagspauseMax = 5;
    SettingsDialogModel model(plan());
    model.setOwnNoon(false);
    // The value is limited to 23 even while the switch is off, and the apply() below must still
    // store 0 and not 23.
    model.setNoonFrom(40);
    EXPECT_EQ(model.noonFrom(), 23);
    model.apply();
    EXPECT_EQ(plan().MittagspauseMin, 0) << "switched off: both values 0";
    EXPECT_EQ(plan().MittagspauseMax, 0);
}

TEST_F(SettingsDialogLogicTest, LongAfternoonSwitchAndPeriodName)
{
    plan().Stunden[8].Name = "8. Stunde";
    // 30 lies past the last period, so opening turns it into 8, the period named above.
    programState().Settings.LangerNachmittag = 30;
    SettingsDialogModel model(plan());
    EXPECT_EQ(model.number(N::LangerNachmittag), 8);
    EXPECT_TRUE(model.longAfternoonOn());
    EXPECT_EQ(model.longAfternoonLabel(), " Stundenbez.: 8. Stunde");
    // Renamed after the model was built: the label has to read the name from the plan on each
    // call.
    plan().Stunden[9].Name = "Neunte Stunde am Nachmittag";
    model.setNumber(N::LangerNachmittag, 9);
    // The period name is cut after 20 characters; the text in front of it does not count towards
    // that.
    EXPECT_EQ(model.longAfternoonLabel(), " Stundenbez.: Neunte Stunde am Nac");
}

} // namespace
} // namespace korva

namespace korva {
namespace {

// The page "Fachbezeichnungen anpassen": the fixed names show the plan's subject or nothing,
// the further pairs one a line; OK rebuilds the table from both.
TEST_F(SettingsDialogLogicTest, TheSubjectNamePageRebuildsTheSubjectNameTableOnOk)
{
    f.subject("rk");
    f.subject("e");
    // A reference to the live table, so the checks after apply() see the rebuilt entries.
    auto& table = programState().Settings.Fachanpassung;
    // The further pairs start at entry 16, after the fixed names, and FachanpassungZahl is the
    // index of the last entry in use.
    table[16] = {"Chw", "Cho"};
    programState().Settings.FachanpassungZahl = 16;
    SettingsDialogModel model(plan());
    EXPECT_EQ(model.subjectNameCell(3), "rk") << "K: the plan has rk";
    EXPECT_EQ(model.subjectNameCell(1), "") << "Sm: the plan has no spm";
    EXPECT_EQ(model.subjectNameLines(), (std::vector<std::string>{"Chw=Cho"}));

    model.setSubjectNameCell(7, "e");      // E
    model.setSubjectNameCell(13, "");      // Rk, emptied on purpose
    model.setSubjectNameCell(8, "Latein1"); // L, cut to 7
    // Three of the five lines survive and fill entries 16 to 18. Both sides are cut to 7
    // characters, so Informatik=Info_lang becomes Informa and Info_la, and a line without = gets
    // an empty plan name.
    model.setSubjectNameLines({"Chw=Cho", "=x", "", "Informatik=Info_lang", "Bio"});
    model.apply();
    // Entries 1 and 13 both end with an empty cell but differ in the table: cell 1 was never set
    // and keeps spm, cell 13 was set to nothing and loses its name. The model therefore has to
    // know which cells were changed.
    struct Row {
        std::size_t entry;
        const char* external;
        const char* plan;
    } const rows[] = {
        {1, "Sm", "spm"}, // shown empty because the plan lacks it, untouched: kept
        {3, "K", "rk"},  {7, "E", "e"}, {8, "L", "Latein1"}, {13, "Rk", ""},
        {16, "Chw", "Cho"}, {17, "Informa", "Info_la"}, {18, "Bio", ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(table[r.entry].external, r.external) << r.entry;
        EXPECT_EQ(table[r.entry].plan, r.plan) << r.entry;
    }
    EXPECT_EQ(programState().Settings.FachanpassungZahl, 18) << "a line without a name before = is left out";
    // The entry after the last one has to be empty, so no leftover pair follows the count.
    EXPECT_EQ(table[19].external, "");
}

} // namespace
} // namespace korva
