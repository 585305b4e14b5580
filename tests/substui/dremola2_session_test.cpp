#include "substui/dremola2_session.h"

#include "session_fixture.h"

#include "plandata/inidatei.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/timetables.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_ui_tests;
namespace fs = std::filesystem;

namespace {

class Dremola2Start : public ::testing::Test {
protected:
    Dremola2Start() { CopyExampleData(folder.path()); }
    std::unique_ptr<Dremola2Session> start(std::int32_t today, std::int32_t session = 4711)
    {
        auto s = std::make_unique<Dremola2Session>(EnvironmentFor(folder.path(), today, &clock, session));
        s->Start();
        return s;
    }
    fs::path data() const { return folder / "daten"; }

    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
};

} // namespace

TEST_F(Dremola2Start, OpensTheFirstSchoolDayOnOrAfterToday)
{
    struct Case {
        const char* what;
        std::int32_t today;
        std::int32_t opened;
    };
    const Case cases[] = {
        {"a school day", Date(2026, 12, 15), Date(2026, 12, 15)},
        {"a Saturday", Date(2026, 12, 19), Date(2026, 12, 21)},
        {"the first day of the holidays", Date(2026, 12, 24), Date(2027, 1, 11)},
        {"before the school year", Date(2026, 8, 3), Date(2026, 9, 14)},
        {"after the school year", Date(2027, 8, 20), Date(2027, 7, 30)},
    };
    for (const Case& c : cases) {
        auto s = start(c.today);
        ASSERT_NE(s->openDay(), nullptr) << c.what;
        EXPECT_EQ(s->openDay()->Datum, c.opened) << c.what;
        EXPECT_EQ(s->startDate(), c.today) << c.what;
        s->Shutdown();
    }
}

TEST_F(Dremola2Start, TheOpenDayShowsItsRecordAndCaption)
{
    auto s = start(Date(2026, 12, 14));
    ASSERT_TRUE(s->timetableLoaded());
    ASSERT_NE(s->openDay(), nullptr);
    EXPECT_GT(s->openDay()->EintragZahl, 2u); // two absent teachers and their lessons
    EXPECT_EQ(s->Caption(), "Vertretungsplan f\xFCr Mo 14.12.26 (" + (folder / "Lindenpark.BAL").string() + ")");
    EXPECT_EQ(s->lock().state(), LockState::Owner);
    EXPECT_TRUE(fs::exists(data() / "status.txt"));
}

TEST_F(Dremola2Start, ShutdownAsOwnerSavesWritesSettingsAndLeavesNoLock)
{
    auto s = start(Date(2026, 12, 14));
    s->setPage(MainPage::Substitutions);
    s->Shutdown();
    EXPECT_FALSE(fs::exists(data() / "status.txt"));
    EXPECT_TRUE(fs::exists(data() / "mehr.vt"));
    EXPECT_TRUE(fs::exists(data() / "mehrsic" / "mehr141226.vt"));
    tnewinifile written(folder / "vertret0.ini");
    EXPECT_EQ(written.ReadInteger("Haupt", "Akt_Seite", -1), 1);
    EXPECT_EQ(written.ReadString("Optionen", "vtpfad", ""), "daten/");
    EXPECT_EQ(written.ReadString("Haupt", "V_Spaltenart", ""), "skLRXlmrfTndigua");
}

TEST_F(Dremola2Start, WithoutSettingsFileTheRunHasDefaultsAndNoTimetable)
{
    fs::remove(folder / "vertret0.ini");
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Die Stundenplandatei  konnte nicht ge\xF6" "ffnet werden.");
    auto s = start(Date(2026, 12, 14));
    EXPECT_EQ(s->openDay(), nullptr);
    EXPECT_EQ(s->Caption(), "Kein Plan geladen ");
    // The data folder is the program folder then, and this run holds it.
    EXPECT_EQ(s->context().Optionen.vtpfad, folder.path() / "");
    EXPECT_EQ(s->lock().state(), LockState::Owner);
    EXPECT_EQ(s->settings().value("Kette", "Nachtage"), 3);
    s->Shutdown();
    EXPECT_FALSE(fs::exists(folder / "status.txt"));
}

TEST_F(Dremola2Start, ASecondWorkstationWorksReadOnlyAndLeavesTheLock)
{
    auto first = start(Date(2026, 12, 14), 1);
    auto second = start(Date(2026, 12, 14), 2);
    EXPECT_EQ(second->lock().state(), LockState::ReadOnly);
    ASSERT_NE(second->openDay(), nullptr);
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "da ein anderer Benutzer gegenw\xE4rtig die Schreibrechte besitzt.");
    EXPECT_FALSE(second->SaveAll());
    const fs::path stamp = data() / "status.txt";
    second->Shutdown(); // no question, no save
    EXPECT_TRUE(fs::exists(stamp));
    EXPECT_EQ(first->lock().state(), LockState::Owner);
    first->Shutdown();
    EXPECT_FALSE(fs::exists(stamp));
}

TEST_F(Dremola2Start, AReadOnlyWorkstationTakesOverAStaleLockAndReloads)
{
    auto first = start(Date(2026, 12, 14), 1);
    auto second = start(Date(2026, 12, 14), 2);
    // The first one hangs; the second counts its unchanged stamp.
    for (int tick = 1; tick <= 4; ++tick) {
        clock.second += kLockHeartbeatSeconds;
        second->LockTick();
    }
    EXPECT_EQ(second->lock().state(), LockState::Owner);
    ASSERT_NE(second->openDay(), nullptr);
    EXPECT_TRUE(second->SaveAll());
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Ein anderer Benutzer greift auf die gleichen Daten zu!");
    first->LockTick();
    EXPECT_EQ(first->lock().state(), LockState::ReadOnly);
    first->Shutdown();
    second->Shutdown();
}

TEST_F(Dremola2Start, AMissingDataFolderLeavesTheRunReadOnly)
{
    fs::remove_all(data());
    testing_support::ScriptedDialogs dialogs;
    auto s = start(Date(2026, 12, 14));
    EXPECT_EQ(s->lock().state(), LockState::FolderMissing);
    EXPECT_EQ(LockStateLines(s->lock().state()).front(),
              "Der angegebene Pfad f\xFCr die Vertretungsdaten existiert nicht.");
    ASSERT_NE(s->openDay(), nullptr); // the plan opens, its day is empty
    dialogs.answer(platform::Button::Ok, "existiert nicht");
    EXPECT_FALSE(s->SaveAll());
}

TEST_F(Dremola2Start, StatisticsBesideTheProgramMoveIntoTheDataFolder)
{
    fs::remove(data() / "mehr.vt");
    {
        auto old = tnewinifile::CreateEmpty(folder / "mehr.vt");
        old->WriteInteger("Statistik", "Version", 23);
        old->WriteString("Statistik", "Alt", "ja");
        ASSERT_TRUE(old->Save());
    }
    auto s = start(Date(2026, 12, 14));
    EXPECT_FALSE(fs::exists(folder / "mehr.vt"));
    tnewinifile moved(data() / "mehr.vt");
    EXPECT_EQ(moved.ReadString("Statistik", "Alt", ""), "ja");
}
