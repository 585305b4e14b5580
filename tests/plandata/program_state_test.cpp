/*
 * Checks that ResetProgramState brings the process-wide program state back to its start values,
 * and that ResetWindowAndSearchState touches a smaller part of it. A table pairs each listed
 * member with a change and a test for its start value, and one test runs that table before the
 * changes, after them and after the reset. The other tests cover what the table does not show:
 * remembered dialog folders, members that survive the smaller reset, and addresses that stay the
 * same. The fixture resets the state on both sides of each test.
 */
#include "plandata/dialog_folders.h"
#include "plandata/display_colors.h"
#include "plandata/file_io_check.h"
#include "plandata/format_settings.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/pupils.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_distribution.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace korva;

namespace {

// One member of the state: how a test changes it and whether it holds its start value.
struct StateMember {
    const char* name;
    // Has to move the member off its start value; a change that happened to leave atStart true
    // would fail the table test's middle pass.
    std::function<void(ProgramState&)> change;
    std::function<bool(const ProgramState&)> atStart;
};

// A new member of ProgramState is covered by the table test once it has an entry here.
const std::vector<StateMember>& stateMembers()
{
    // Static because the table puts the addresses of both objects into the shared state, which
    // outlives this call. The lambdas can also use static objects without a capture.
    static tdaten2 plan;
    static TAdHocNameList names;
    // Some start tests compare with a fresh object such as DisplayColors{} and so follow a changed
    // default; others name the number and must be edited with it. The changes for UndoRing and
    // PendingIOResult ignore the state passed in and call CreateUndoRing and SetIOResult, which
    // act on the shared one, so the table works for programState() and not for a separate
    // ProgramState. UndoLoeschInfo starts as kUndoGeloescht; its change adds kUndoStapel and so
    // compares unequal.
    static const std::vector<StateMember> members = {
        {"AktuellerPlan", [](ProgramState& s) { s.AktuellerPlan = &plan; },
         [](const ProgramState& s) { return s.AktuellerPlan == nullptr; }},
        {"ProgrammArt", [](ProgramState& s) { s.ProgrammArt = 2; }, [](const ProgramState& s) { return s.ProgrammArt == 1; }},
        {"Grossklein", [](ProgramState& s) { s.Grossklein = false; }, [](const ProgramState& s) { return s.Grossklein; }},
        {"Def_KlStaerke", [](ProgramState& s) { s.Def_KlStaerke = 20; },
         [](const ProgramState& s) { return s.Def_KlStaerke == 32 && s.Def_Raumgr == 33; }},
        {"pcKopplung", [](ProgramState& s) { s.pcKopplung = 0xFF; },
         [](const ProgramState& s) { return s.pcKopplung == 0xC0C0C0u; }},
        {"NoonLastMorning", [](ProgramState& s) { s.NoonLastMorning[3] = 6; },
         [](const ProgramState& s) { return s.NoonLastMorning[3] == 0; }},
        {"AdHocNameList", [](ProgramState& s) { s.AdHocNameList = &names; },
         [](const ProgramState& s) { return s.AdHocNameList == nullptr; }},
        {"Settings", [](ProgramState& s) { s.Settings.LBmax = 1; },
         [](const ProgramState& s) { return s.Settings.LBmax == ProgramSettings{}.LBmax; }},
        {"HtmlStart", [](ProgramState& s) { s.HtmlStart.Head = "<head>"; },
         [](const ProgramState& s) { return s.HtmlStart.Head.empty(); }},
        {"Colors", [](ProgramState& s) { s.Colors.pcText = 0x123456; },
         [](const ProgramState& s) { return s.Colors.pcText == DisplayColors{}.pcText; }},
        {"Fonts", [](ProgramState& s) { s.Fonts.plF.size = 40; }, [](const ProgramState& s) { return s.Fonts.plF.size == 0; }},
        {"SubstColors", [](ProgramState& s) { s.SubstColors.Abi = 7; },
         [](const ProgramState& s) { return s.SubstColors.Abi == SubstitutionColors{}.Abi; }},
        {"Formats", [](ProgramState& s) { s.Formats.DecimalSeparator = '.'; },
         [](const ProgramState& s) { return s.Formats.DecimalSeparator == ','; }},
        {"MainWindowWidth", [](ProgramState& s) { s.MainWindowWidth = 1280; },
         [](const ProgramState& s) { return s.MainWindowWidth == 0 && s.MainWindowLeft == 0; }},
        {"SetzTests", [](ProgramState& s) { s.SetzTests = 0; }, [](const ProgramState& s) { return s.SetzTests == 0x0F7BFFFEu; }},
        {"PoolAktiv", [](ProgramState& s) { s.PoolAktiv = true; }, [](const ProgramState& s) { return !s.PoolAktiv; }},
        {"AutosaveErlaubt", [](ProgramState& s) { s.AutosaveErlaubt = false; },
         [](const ProgramState& s) { return s.AutosaveErlaubt; }},
        {"DringendKlassenfilter", [](ProgramState& s) { ClearSet(s.DringendKlassenfilter); },
         [](const ProgramState& s) { return IsSetFull(s.DringendKlassenfilter); }},
        {"GrunddatenAuswahl", [](ProgramState& s) { ClearSet(s.GrunddatenAuswahl[1]); },
         [](const ProgramState& s) { return IsSetFull(s.GrunddatenAuswahl[1]); }},
        {"UndoRing", [](ProgramState&) { ASSERT_TRUE(CreateUndoRing()); },
         [](const ProgramState& s) { return s.UndoRing == nullptr; }},
        {"UndoPosition", [](ProgramState& s) { s.UndoPosition = 17; },
         [](const ProgramState& s) { return s.UndoPosition == kUndoRingSize; }},
        {"UndoLoeschInfo", [](ProgramState& s) { s.UndoLoeschInfo = kUndoGeloescht | kUndoStapel; },
         [](const ProgramState& s) { return s.UndoLoeschInfo == kUndoGeloescht && s.UndoSetzInfo == kUndoVerplant; }},
        {"FileErrorName", [](ProgramState& s) { s.FileErrorName = "plan.bal"; },
         [](const ProgramState& s) { return s.FileErrorName.empty(); }},
        {"FileErrorQuestion", [](ProgramState& s) { s.FileErrorQuestion = false; },
         [](const ProgramState& s) { return s.FileErrorQuestion; }},
        {"PendingIOResult", [](ProgramState&) { SetIOResult(IOReadError); },
         [](const ProgramState& s) { return s.PendingIOResult == 0; }},
        {"MorningSlots", [](ProgramState& s) { IncludeSetMember(4, s.MorningSlots); },
         [](const ProgramState& s) { return !IsSetMember(4, s.MorningSlots); }},
        {"SpecialHoursWithRoom", [](ProgramState& s) { IncludeSetMember(2, s.SpecialHoursWithRoom); },
         [](const ProgramState& s) { return !IsSetMember(2, s.SpecialHoursWithRoom); }},
        {"LocationChecksActive", [](ProgramState& s) { s.LocationChecksActive = true; },
         [](const ProgramState& s) { return !s.LocationChecksActive; }},
        {"PeriodWeights", [](ProgramState& s) { s.PeriodWeights[2][3] = 99; },
         [](const ProgramState& s) { return s.PeriodWeights == StartPeriodWeights(); }},
        {"SubstituteTeachers", [](ProgramState& s) { s.SubstituteTeachers.Anzahl = 3; },
         [](const ProgramState& s) { return s.SubstituteTeachers.Anzahl == 0; }},
    };
    return members;
}

class ProgramStateTest : public ::testing::Test {
protected:
    // The reset before a test gives known values whatever ran earlier in the process; the one
    // after it takes back the test's changes, pointers to its objects included.
    ProgramStateTest() { ResetProgramState(); }
    ~ProgramStateTest() override { ResetProgramState(); }
};

} // namespace

TEST_F(ProgramStateTest, EveryMemberStartsAtItsStartValueAndTheOneResetPutsItBack)
{
    // A reference, not a copy: the changes, the reset and the checks have to meet on the one
    // shared object.
    ProgramState& state = programState();
    for (const StateMember& member : stateMembers())
        EXPECT_TRUE(member.atStart(state)) << member.name << " at start";
    for (const StateMember& member : stateMembers()) {
        member.change(state);
        // Without this check, a change with no effect would let the last pass succeed even if the
        // reset did nothing.
        EXPECT_FALSE(member.atStart(state)) << member.name << " changed";
    }
    ResetProgramState();
    for (const StateMember& member : stateMembers())
        EXPECT_TRUE(member.atStart(state)) << member.name << " after the reset";
}

TEST_F(ProgramStateTest, TheResetForgetsTheFoldersTheFileDialogsRemembered)
{
    testing_support::TempDir dir;
    // Two different folders, so the result tells whether it came from the remembered file or from
    // the plan.
    std::filesystem::create_directories(dir / "ausdrucke");
    std::filesystem::create_directories(dir / "schule");
    const std::filesystem::path plan = dir / "schule" / "plan.BAL";
    RememberDialogFolder("pdf", dir / "ausdrucke" / "plan.pdf");
    // An ASSERT, since the check after the reset shows nothing unless the folder was remembered
    // first.
    ASSERT_EQ(DialogStartFolder("pdf", plan), dir / "ausdrucke");
    ResetProgramState();
    // With nothing remembered for "pdf", the start folder is the one that holds the plan file.
    EXPECT_EQ(DialogStartFolder("pdf", plan), dir / "schule");
}

TEST_F(ProgramStateTest, TheMainWindowsStartPutsBackTheWindowAndSearchSwitchesOnly)
{
    ProgramState& state = programState();
    tdaten2 plan;
    // The plan, LBmax and UndoPosition are moved off their start values to see that they stay; the
    // members set after them are changed to see that they go back. UndoPosition starts at
    // kUndoRingSize, so finding 17 afterwards shows that it was left alone.
    state.AktuellerPlan = &plan;
    state.Settings.LBmax = 1;
    state.UndoPosition = 17;
    state.SetzTests = 0;
    state.PoolAktiv = true;
    state.MoveSearchActive = true;
    state.VerschiebeOptionen.unitConditionsTested = true;
    ClearSet(state.DringendFaecherfilter);

    ResetWindowAndSearchState();
    EXPECT_EQ(state.SetzTests, 0x0F7BFFFEu);
    EXPECT_FALSE(state.PoolAktiv);
    EXPECT_FALSE(state.MoveSearchActive);
    EXPECT_FALSE(state.VerschiebeOptionen.unitConditionsTested);
    EXPECT_TRUE(IsSetFull(state.DringendFaecherfilter));
    EXPECT_EQ(state.AktuellerPlan, &plan) << "the open plan stays";
    EXPECT_EQ(state.Settings.LBmax, 1) << "the settings stay";
    EXPECT_EQ(state.UndoPosition, 17) << "the undo ring stays";
}

TEST_F(ProgramStateTest, TheSettingsStayWhereTheyAreThroughTheReset)
{
    // The colour tables of the settings dialog hold the addresses of the colours.
    const DisplayColors* colors = &programState().Colors;
    const ProgramSettings* settings = &programState().Settings;
    ResetProgramState();
    // Addresses are compared, not contents: the reset has to assign into the existing object,
    // since a new one elsewhere would leave stored addresses pointing at the old place.
    EXPECT_EQ(&programState().Colors, colors);
    EXPECT_EQ(&programState().Settings, settings);
}
