/*
 * Checks how whole plan files are saved to and loaded from disk, with their backups, autosaves,
 * failures and dialogs. A typical test sets the shared program state, saves or loads in a
 * temporary folder, and then compares folder listings, file bytes or plan members. Settings and
 * dialog answers have to be in place before the call under test, since the save or load reads the
 * settings and asks its questions while it runs; afterwards dialogs.pending() tells whether the
 * queued answers were used up.
 */
#include "binary_plan_encoder.h"
#include "binary_sample_school.h"
#include "plan_builder.h"
#include "plan_compare.h"
#include "planfile_test_support.h"

#include "planfile/plan_loading.h"
#include "planfile/plan_text_format.h"
#include "planfile/plan_text_writer.h"
#include "planfile/planfile_services.h"

#include "plandata/file_io_check.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "support/failing_file_steps.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>

namespace planfile_tests {
namespace {

using namespace korva;
namespace fs = std::filesystem;
using platform::Button;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// Sets the program-wide settings to their defaults before and after each test. Saving and loading
// take them from shared state, so a backup mode left behind by one test would give the next one
// files it does not expect.
class PlanLoadingTest : public PlanFileTest {
protected:
    PlanLoadingTest()
    {
        programState().Settings = ProgramSettings();
        programState().FileErrorQuestion = true;
    }
    ~PlanLoadingTest() override
    {
        programState().Settings = ProgramSettings();
        programState().FileErrorQuestion = true;
        // The undo ring outlives the plan objects because it is shared state too. This runs after
        // each test, also after those that never created a ring.
        FreeUndoRing();
    }

    // Returns the plan as the builder leaves it. A load also runs its passes over a plan, so a
    // test that compares this one with a loaded plan has to call RunPlanLoadPasses on it first.
    std::unique_ptr<tdaten2> fullPlan()
    {
        auto plan = std::make_unique<tdaten2>();
        BuildFullPlan(*plan);
        return plan;
    }

    TempDir dir;
};

// Local time to a file time, so the backup names can be checked digit by digit.
void setFileTime(const fs::path& file, int year, int month, int day, int hour, int minute, int second)
{
    std::tm local{};
    // std::tm counts years from 1900 and months from 0: March 2024 is year 124, month 2.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // With -1, mktime works out itself whether daylight saving time applies; a fixed 0 would put a
    // summer time one hour off.
    local.tm_isdst = -1;
    const auto system = std::chrono::system_clock::from_time_t(std::mktime(&local));
    fs::last_write_time(file, std::chrono::file_clock::from_sys(system));
}

std::vector<std::string> folderContents(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared
    // with a written list. The order is by character code: "Schule.BAL" comes before
    // "Schule_2024_..." because '.' is smaller than '_'.
    std::sort(names.begin(), names.end());
    return names;
}

// A plan as a load leaves it (units in coupling order, derived values set) is what every save
// and load must keep.
TEST_F(PlanLoadingTest, ASavedPlanLoadsBackEqualAndSavesToTheSameBytes)
{
    // With both settings off the names are written readable. The next test keeps the defaults,
    // under which a pupil's name cannot be found in the file.
    programState().Settings.Crypt = false;
    programState().Settings.CryptS = false;
    auto original = fullPlan();
    RunPlanLoadPasses(*original);
    const fs::path file = dir / "Schule.BAL";
    ASSERT_TRUE(SavePlanFile(*original, file));

    auto loaded = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanFile(*loaded, file, &messages));
    EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
    EXPECT_EQ(DescribePlanDifferences(*original, *loaded), "");

    // A second name keeps the first file in place, so the bytes of both saves can be compared.
    const fs::path again = dir / "Wieder.BAL";
    ASSERT_TRUE(SavePlanFile(*loaded, again));
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole plan files.
    EXPECT_TRUE(readFile(file) == readFile(again));
}

TEST_F(PlanLoadingTest, ScrambledNamesSurviveSaveAndLoad)
{
    auto original = fullPlan();
    RunPlanLoadPasses(*original);
    const fs::path file = dir / "Schule.BAL";
    ASSERT_TRUE(SavePlanFile(*original, file));
    // Without this check a save that scrambled nothing would pass too, because the comparison
    // below only shows that the names come back.
    EXPECT_EQ(readFile(file).find(original->Schueler[1]->Name), std::string::npos);

    auto loaded = std::make_unique<tdaten2>();
    ASSERT_TRUE(ReadPlanFile(*loaded, file, nullptr));
    EXPECT_EQ(DescribePlanDifferences(*original, *loaded), "");
}

// --- backups ---

struct BackupCase {
    const char* name;
    // The value for Backupmodus: 0 makes no backup, 1 uses the plan's name with .BAK, 2 also puts
    // the old file's time into the name.
    std::uint8_t mode;
    bool ownFolder; // Backupordner names a folder (given without a trailing separator)
    // Both lists are the complete sorted contents expected after the save, so a leftover file
    // fails the row as surely as a missing one.
    std::vector<std::string> planFolder;
    std::vector<std::string> backupFolder;
};

TEST_F(PlanLoadingTest, SavingMakesTheBackupTheSettingAsksFor)
{
    const BackupCase cases[] = {
        {"no backup", 0, false, {"Schule.BAL"}, {}},
        {"same name", 1, false, {"Schule.BAK", "Schule.BAL"}, {}},
        {"with file time", 2, false, {"Schule.BAL", "Schule_2024_03_05_14_07_09.BAK"}, {}},
        {"own folder", 1, true, {"Schule.BAL"}, {"Schule.BAK"}},
        {"own folder with file time", 2, true, {"Schule.BAL"}, {"Schule_2024_03_05_14_07_09.BAK"}},
    };
    auto plan = fullPlan();
    for (const BackupCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir planDir, backupDir;
        programState().Settings.Backupmodus = c.mode;
        programState().Settings.Backupordner = c.ownFolder ? SettingsTextFromPath(backupDir.path()) : "";
        // Guards the rows with their own folder: only a folder without a final separator shows
        // whether folder and file name are joined properly.
        ASSERT_FALSE(programState().Settings.Backupordner.ends_with('/')) << "the folder is given without separator";
        const fs::path file = planDir / "Schule.BAL";
        writeFile(file, "the old plan");
        // Has to follow the write, which sets the time to the present. The name of a backup takes
        // the time of the file being replaced, not of the save: 5 March 2024, 14:07:09 gives
        // Schule_2024_03_05_14_07_09.BAK.
        setFileTime(file, 2024, 3, 5, 14, 7, 9);

        ASSERT_TRUE(SavePlanFile(*plan, file));
        EXPECT_EQ(folderContents(planDir.path()), c.planFolder);
        EXPECT_EQ(folderContents(backupDir.path()), c.backupFolder);
        // Without a folder of its own the backup lies beside the plan. The loop then reads only
        // the .BAK names in the expected list, so the row without a backup has nothing to check
        // there.
        const fs::path backupIn = c.ownFolder ? backupDir.path() : planDir.path();
        for (const std::string& name : c.ownFolder ? c.backupFolder : c.planFolder) {
            if (name.ends_with(".BAK")) {
                EXPECT_EQ(readFile(backupIn / name), "the old plan");
            }
        }
        // The file started as "the old plan", so finding the header at its start shows that the
        // new plan has replaced it.
        EXPECT_EQ(readFile(file).substr(0, kPlanFileHeader.size()), kPlanFileHeader);
    }
}

TEST_F(PlanLoadingTest, RepeatedSavesReplaceOneBackupOrKeepOnePerVersion)
{
    auto plan = fullPlan();
    const fs::path file = dir / "Schule.BAL";
    writeFile(file, "version 1");
    setFileTime(file, 2024, 3, 5, 14, 7, 9);
    programState().Settings.Backupmodus = 1;
    ASSERT_TRUE(SavePlanFile(*plan, file));
    // Taken between the two saves: these bytes are what the second save has to put into
    // Schule.BAK, in place of "version 1".
    const std::string version2 = readFile(file);
    ASSERT_TRUE(SavePlanFile(*plan, file));
    EXPECT_EQ(folderContents(dir.path()), (std::vector<std::string>{"Schule.BAK", "Schule.BAL"}));
    EXPECT_EQ(readFile(dir / "Schule.BAK"), version2);

    // Schule.BAK from mode 1 stays, as the new names differ from it. The times are set by hand
    // before each save because the names only go down to the second: two versions from the same
    // second would ask for the same name.
    programState().Settings.Backupmodus = 2;
    setFileTime(file, 2024, 3, 6, 8, 0, 0);
    ASSERT_TRUE(SavePlanFile(*plan, file));
    setFileTime(file, 2024, 3, 7, 9, 30, 5);
    ASSERT_TRUE(SavePlanFile(*plan, file));
    EXPECT_EQ(folderContents(dir.path()),
              (std::vector<std::string>{"Schule.BAK", "Schule.BAL", "Schule_2024_03_06_08_00_00.BAK",
                                        "Schule_2024_03_07_09_30_05.BAK"}));
}

TEST_F(PlanLoadingTest, ANewFileNameGetsNoBackup)
{
    auto plan = fullPlan();
    // Mode 2 takes its name from the time of the old file, and here there is no old file to take
    // it from.
    programState().Settings.Backupmodus = 2;
    ASSERT_TRUE(SavePlanFile(*plan, dir / "Neu.BAL"));
    EXPECT_EQ(folderContents(dir.path()), std::vector<std::string>{"Neu.BAL"});
}

TEST_F(PlanLoadingTest, BackupAndAutosaveNamesJoinTheFolderProperly)
{
    // Only paths are worked out here. In mode 1 the name needs no file time, so neither the plan
    // nor the folders have to exist.
    const fs::path file = fs::path("/schule/plaene") / "Schule 2024.BAL";
    programState().Settings.Backupmodus = 1;
    EXPECT_EQ(PlanBackupPath(file), fs::path("/schule/plaene/Schule 2024.BAK"));
    EXPECT_EQ(AutosaveFilePath(file), fs::path("/schule/plaene/AUTOSAVE.BAL"));
    // Both spellings must lead to the same path. Simply appending the name would turn "/sicher"
    // into "/sicherSchule 2024.BAK".
    for (const char* folder : {"/sicher", "/sicher/"}) {
        programState().Settings.Backupordner = folder;
        EXPECT_EQ(PlanBackupPath(file), fs::path("/sicher/Schule 2024.BAK")) << folder;
        EXPECT_EQ(AutosaveFilePath(file), fs::path("/sicher/AUTOSAVE.BAL")) << folder;
    }
}

TEST_F(PlanLoadingTest, AutosaveWritesIntoTheBackupFolderWithoutBackup)
{
    auto plan = fullPlan();
    TempDir backupDir;
    programState().Settings.Backupmodus = 1;
    programState().Settings.Backupordner = SettingsTextFromPath(backupDir.path());
    const fs::path file = dir / "Schule.BAL";
    writeFile(file, "the old plan");
    ASSERT_TRUE(WriteAutosaveFile(*plan, file));
    // The second autosave is the one that finds a file to replace. With mode 1 an ordinary save
    // would now leave an AUTOSAVE.BAK, which the listing below rules out.
    ASSERT_TRUE(WriteAutosaveFile(*plan, file));
    EXPECT_EQ(folderContents(backupDir.path()), std::vector<std::string>{"AUTOSAVE.BAL"});
    EXPECT_EQ(readFile(file), "the old plan");
    auto loaded = std::make_unique<tdaten2>();
    EXPECT_TRUE(ReadPlanFile(*loaded, backupDir / "AUTOSAVE.BAL", nullptr));
}

// --- failures while saving ---

TEST_F(PlanLoadingTest, AFailedStepLeavesTheOldPlanAndAnIntactBackup)
{
    struct Case {
        const char* name;
        int failAt; // 1 new plan written, 2 backup copy written, 3 backup renamed, 4 plan renamed
        bool saved;
        bool backupMessage;
        // The contents expected in Schule.BAK. In the last row the backup is already in place when
        // renaming the plan fails, so Schule.BAK and Schule.BAL both hold the old plan.
        const char* backupAfter;
    };
    const Case cases[] = {
        {"writing the new plan", 1, false, false, "the old backup"},
        {"writing the backup copy", 2, true, true, "the old backup"},
        {"renaming the backup copy", 3, true, true, "the old backup"},
        {"renaming the new plan", 4, false, false, "the old plan"},
    };
    auto plan = fullPlan();
    // The start of the text is enough to tell a newly written plan from "the old plan".
    const std::string newPlan = BuildPlanText(*plan, CurrentPlanFileSettings()).substr(0, kPlanFileHeader.size());
    programState().Settings.Backupmodus = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const fs::path file = folder / "Schule.BAL";
        writeFile(file, "the old plan");
        writeFile(folder / "Schule.BAK", "the old backup");
        // A backup that fails does not stop the save: the user gets this message and the new plan
        // is written all the same. Where the plan itself cannot be written, SavePlanFile returns
        // false and this message is not expected.
        if (c.backupMessage)
            dialogs.answer(Button::Ok, "Eine Sicherungskopie unter dem Namen: \r" +
                                           SettingsTextFromPath(folder / "Schule.BAK") + "\rwar nicht m\xF6glich!");
        testing_support::FailingFileSteps steps(c.failAt);
        EXPECT_EQ(SavePlanFile(*plan, file), c.saved);
        EXPECT_EQ(folderContents(folder.path()), (std::vector<std::string>{"Schule.BAK", "Schule.BAL"}))
            << "no temporary file stays behind";
        if (c.saved) {
            EXPECT_EQ(readFile(file).substr(0, kPlanFileHeader.size()), newPlan);
        } else {
            EXPECT_EQ(readFile(file), "the old plan");
        }
        EXPECT_EQ(readFile(folder / "Schule.BAK"), c.backupAfter);
        // Shows that the message about the backup really appeared in the rows that expect it.
        EXPECT_EQ(dialogs.pending(), 0u);
    }
}

TEST_F(PlanLoadingTest, SavingKeepsThePlanFilesPermissions)
{
    auto plan = fullPlan();
    const fs::path file = dir / "Schule.BAL";
    writeFile(file, "the old plan");
    // The save renames a newly written file over the plan, so the permissions have to be carried
    // over to it. Group write shows whether they were, because a usual umask of 022 takes it away
    // from new files.
    const fs::perms shared = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write;
    fs::permissions(file, shared);
    ASSERT_TRUE(SavePlanFile(*plan, file));
    EXPECT_EQ(fs::status(file).permissions(), shared);
    // Makes sure that a file was written at all; an untouched one would have kept its permissions
    // anyway.
    EXPECT_NE(readFile(file), "the old plan");
}

TEST_F(PlanLoadingTest, SavingIntoAVanishedFolderFailsAndCreatesNothing)
{
    auto plan = fullPlan();
    const fs::path folder = dir / "weg";
    fs::create_directory(folder);
    fs::remove(folder);
    EXPECT_FALSE(SavePlanFile(*plan, folder / "Schule.BAL"));
    // Lists the parent folder, so it finds a recreated "weg" as well as a temporary file left
    // beside it.
    EXPECT_TRUE(folderContents(dir.path()).empty());
}

TEST_F(PlanLoadingTest, ABackupThatWouldBeThePlanFileItselfIsRefused)
{
    auto plan = fullPlan();
    programState().Settings.Backupmodus = 1;
    // In mode 1 the backup of Schule.BAK would be called Schule.BAK again, the very file being
    // saved. The backup is refused with a message, and the plan is still saved.
    const fs::path file = dir / "Schule.BAK";
    writeFile(file, "the old plan");
    dialogs.answer(Button::Ok, "war nicht m\xF6glich!");
    EXPECT_TRUE(SavePlanFile(*plan, file));
    EXPECT_EQ(folderContents(dir.path()), std::vector<std::string>{"Schule.BAK"});
}

// --- loading ---

std::string binaryHeader(std::uint16_t version)
{
    // Whatever is not set below stays zero, so the file has a version and a marker but no
    // contents.
    std::string bytes(2048, '\0');
    // Stores a 16-bit value with its low byte first: 210 is 0x00D2, so offset 18 gets D2 and
    // offset 19 gets 00.
    auto word = [&](std::size_t at, std::uint16_t value) {
        bytes[at] = static_cast<char>(value & 0xFF);
        bytes[at + 1] = static_cast<char>(value >> 8);
    };
    word(18, version);
    // Each letter of the marker fills a two-byte word, so bytes 60 to 67 read C 0 H 0 A 0 B 0.
    word(60, 'C');
    word(62, 'H');
    word(64, 'A');
    word(66, 'B');
    return bytes;
}

TEST_F(PlanLoadingTest, TheFormatIsTakenFromTheFileAndEveryFileTheWriterWritesLoads)
{
    struct Case {
        const char* name;
        std::string contents;
        bool loads;
        const char* message; // part of the one message expected, or nullptr for none
        const char* cut = nullptr; // the notice that the file is incomplete, when it is
    };
    // None of these files ends with the tables the writer always writes last.
    const Case cases[] = {
        {"header only, shorter than a binary header", PlanFileHeaderLine() + "\r\n", true,
         "Fehlende Tag- und Stundenangaben", "Sie endet in Zeile 1 nach 0 von 1 AV-Zeilen (eine je Tag)."},
        {"no lines at all", "", true, "Fehlende Tag- und Stundenangaben", "Sie ist leer."},
        {"another first line", "Stundenplan\r\n", false, nullptr},
        {"text whose first bytes hold no marker", PlanFileText({"\"W\",,\"Titel\""}), true,
         "Fehlende Tag- und Stundenangaben", "Sie endet in Zeile 2 nach 0 von 1 AV-Zeilen (eine je Tag)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "Plan.BAL";
        writeFile(file, c.contents);
        auto plan = std::make_unique<tdaten2>();
        std::vector<std::string> messages;
        // A first line other than the header makes the load fail without a message. A file with no
        // lines at all does load, and draws two messages.
        EXPECT_EQ(ReadPlanFile(*plan, file, &messages), c.loads);
        if (c.message) {
            // For a cut file the notice that it is incomplete comes first and the one about
            // missing days and periods second; otherwise only the latter is there. It is the last
            // message either way, hence back().
            ASSERT_EQ(messages.size(), c.cut ? 2u : 1u) << testing::PrintToString(messages);
            EXPECT_NE(messages.back().find(c.message), std::string::npos) << messages.back();
            if (c.cut) {
                EXPECT_EQ(messages[0], std::string("Die Plandatei ist unvollst\xE4ndig: ") + c.cut);
            }
        } else {
            EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
        }
        if (c.loads) {
            // Files that give no days or periods leave the plan with 5 days of 10 periods.
            EXPECT_EQ(plan->TageZahl, 5);
            EXPECT_EQ(plan->StundenProTag, 10);
        }
    }
}

// The binary schools have text twins among the fixtures. The binary files also record who
// occupies a room at a slot, which loading hands to the teachers' lessons; apart from those
// bookings a binary plan, saved and loaded again, is the plan its twin loads to.
TEST_F(PlanLoadingTest, BinaryFilesAreFoundByTheirMarkerAndLoadLikeTheirTextTwins)
{
    namespace enc = binary_plan_encoder;
    namespace school = binary_sample_school;
    struct Case {
        const char* twin;
        std::string bytes;
        const char* warning; // shown by the reader, nullptr for none
    };
    const Case cases[] = {
        {"binary_school_gen1.BAL", enc::Encode(school::Gen1(150)), "Dateiversion 150"},
        {"binary_school_gen2.BAL", enc::Encode(school::Gen2(2520)), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.twin);
        const fs::path file = dir / "Alt.BAL";
        writeFile(file, c.bytes);
        if (c.warning)
            dialogs.answer(Button::Ok, c.warning);
        auto binary = std::make_unique<tdaten2>();
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanFile(*binary, file, &messages));
        EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);

        auto expected = std::make_unique<tdaten2>();
        ASSERT_TRUE(ReadPlanFile(*expected, fs::path(testing_support::fixturesDir()) / "planfile" / c.twin, &messages));
        // The text twin lacks the room bookings of the binary file, so they are added to it one by
        // one here. The two plans can then be compared in full.
        int bookings = 0;
        for (std::size_t r = 1; r <= binary->RaeumeZahl; ++r)
            for (std::size_t slot = 1; slot <= binary->SlotZahl; ++slot)
                if (const int t = binary->Raeume[r]->Belegung[slot].Lehrer; t > 0) {
                    // By now the load must have handed the booking to the teacher: at this slot
                    // the teacher's list holds this room and no other.
                    const TRaumliste& rooms = binary->Lehrer[static_cast<std::size_t>(t)]->Raeume[slot];
                    EXPECT_TRUE(rooms.Anzahl == 1 && rooms.Raum[1] == r) << "room " << r << " slot " << slot;
                    AssignRoomAtSlot(*expected, r, static_cast<std::size_t>(t), slot, kRoomModeAdd, 0);
                    ++bookings;
                }
        // With no booking found, the checks inside the loop would never have run and would prove
        // nothing.
        EXPECT_GT(bookings, 0);

        // The binary plan is saved and read again before the comparison, so both sides have come
        // through the text reader.
        const fs::path saved = dir / "Neu.BAL";
        ASSERT_TRUE(SavePlanFile(*binary, saved));
        auto reread = std::make_unique<tdaten2>();
        ASSERT_TRUE(ReadPlanFile(*reread, saved, &messages));
        EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
        EXPECT_EQ(DescribePlanDifferences(*expected, *reread), "");
    }
}

TEST_F(PlanLoadingTest, AFirstGenerationFileSwitchesCaseSensitiveNamesByItsNames)
{
    for (const bool differInCase : {false, true}) {
        SCOPED_TRACE(differInCase ? "names differ only in case" : "all names differ");
        binary_plan_encoder::Gen1File gen1 = binary_sample_school::Gen1(150);
        // The line after this one writes to the second room, so the sample must have at least two.
        ASSERT_GE(gen1.rooms.size(), 2u);
        // "R101" and "r101" are two rooms only if case counts, so the load has to switch it on.
        // "R101" and "R102" differ either way, and the switch stays off.
        gen1.rooms[1].kuerzel = differInCase ? "r101" : "R102";
        ASSERT_EQ(gen1.rooms[0].kuerzel, "R101");
        const fs::path file = dir / "Alt.BAL";
        writeFile(file, binary_plan_encoder::Encode(gen1));
        dialogs.answer(Button::Ok, "Dateiversion 150");
        // Cleared in each round, so a true found afterwards can only come from this load.
        programState().Grossklein = false;
        auto plan = std::make_unique<tdaten2>();
        ASSERT_TRUE(ReadPlanFile(*plan, file, nullptr));
        EXPECT_EQ(programState().Grossklein, differInCase);
    }
}

TEST_F(PlanLoadingTest, ADamagedBinaryFileIsRefusedByItsReader)
{
    const fs::path file = dir / "Alt.BAL";
    writeFile(file, binaryHeader(210));
    // The marker and version bring the file as far as the binary reader, which then finds the
    // limits for days and periods wrong and asks. Cancel makes the load return false.
    dialogs.answer(Button::Cancel, "Maximalwerte f\xFC" "r Tage und Stunden stimmen");
    auto plan = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    EXPECT_FALSE(ReadPlanFile(*plan, file, &messages));
    EXPECT_EQ(programState().FileErrorName, SettingsTextFromPath(file));
}

TEST_F(PlanLoadingTest, LoadingEmptiesTheUndoRingAndThePlanAlsoWhenItFails)
{
    ASSERT_TRUE(CreateUndoRing());
    for (const bool fileExists : {true, false}) {
        SCOPED_TRACE(fileExists ? "loads" : "fails");
        auto plan = fullPlan();
        // Puts one record into the ring, so the count has to fall from 1 to 0; an empty ring would
        // show nothing.
        StartUndoRecord(kUndoVerplant)->ts = 3;
        ASSERT_EQ(CountUndoActionRecords(), 1);
        const fs::path file = dir / "Plan.BAL";
        if (fileExists)
            writeFile(file, PlanFileHeaderLine() + "\r\n");
        else
            fs::remove(file);
        // Without this the missing file would raise a question for which no answer is queued.
        programState().FileErrorQuestion = false;
        EXPECT_EQ(ReadPlanFile(*plan, file, nullptr), fileExists);
        EXPECT_EQ(CountUndoActionRecords(), 0);
        // An emptied ring has its position at kUndoRingSize, not at 0.
        EXPECT_EQ(programState().UndoPosition, kUndoRingSize);
        // A load that fails does not give the old plan back: the teachers and units of the full
        // plan are gone in both rounds, so a caller cannot go on working with it.
        EXPECT_EQ(plan->LehrerZahl, 0);
        EXPECT_EQ(plan->EinheitenZahl, 0);
    }
}

TEST_F(PlanLoadingTest, AFileThatCannotBeOpenedIsAskedAboutAndRetriedOnYes)
{
    const fs::path file = dir / "Fehlt.BAL";
    const std::string question = " Dateifehler in\r" + SettingsTextFromPath(file);
    struct Case {
        const char* name;
        bool ask;
        // One answer for each attempt to open the file: Yes, Yes, No means three attempts, the
        // last No ending them. With no question allowed, the load fails without a dialog.
        std::vector<Button> answers;
    };
    const Case cases[] = {
        {"gives up on No", true, {Button::No}},
        {"tries again on Yes", true, {Button::Yes, Button::Yes, Button::No}},
        {"start-up load asks nothing", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        programState().FileErrorQuestion = c.ask;
        for (Button b : c.answers)
            dialogs.answer(b, question);
        auto plan = std::make_unique<tdaten2>();
        EXPECT_FALSE(ReadPlanFile(*plan, file, nullptr));
        // Together with the queued answers this fixes the number of attempts: fewer would leave an
        // answer over.
        EXPECT_EQ(dialogs.pending(), 0u);
        EXPECT_EQ(programState().FileErrorName, SettingsTextFromPath(file));
    }
    auto plan = std::make_unique<tdaten2>();
    EXPECT_FALSE(ReadPlanFile(*plan, fs::path(), nullptr)) << "an empty name";
}

TEST_F(PlanLoadingTest, TheLoadPassesLeaveTheMainPlanClassesAndOnlyNeededConditionGroups)
{
    programState().Settings.Crypt = false;
    auto plan = fullPlan();
    // A second group that only one unit refers to.
    plan->BedingungenZahl = 2;
    plan->Bedingungen.alloc(2)->Name = "leer";
    // The second group has nothing but a name, so the load drops it although this unit refers to
    // it. The unit must then not keep the number 2, which would point past the one group left.
    plan->Einheiten[1]->Bedingung = 2;
    const fs::path file = dir / "Schule.BAL";
    ASSERT_TRUE(SavePlanFile(*plan, file));
    // Class 4 is put into the filter beforehand, so the test sees whether the load takes it out
    // again or only adds classes.
    IncludeSetMember(4, planFileServices().HauptplanKlassenfilter);
    programState().Grossklein = false;

    auto loaded = std::make_unique<tdaten2>();
    ASSERT_TRUE(ReadPlanFile(*loaded, file, nullptr));
    EXPECT_EQ(loaded->BedingungenZahl, 1);
    EXPECT_EQ(loaded->Bedingungen[1]->Name, "Bd1");
    for (std::size_t u = 1; u <= loaded->EinheitenZahl; ++u)
        EXPECT_LE(loaded->Einheiten[u]->Bedingung, 1) << "unit " << u;
    ASSERT_EQ(loaded->KlassenZahl, 4);
    EXPECT_EQ(loaded->Klassen[4]->Kuerzel, "AG");
    // Runs to kMaxKlassen and not just to the 4 loaded classes, so members left over at higher
    // numbers are found as well. Classes 1 to 3 belong in the filter, class 4 ("AG") does not.
    for (std::size_t k = 1; k <= kMaxKlassen; ++k)
        EXPECT_EQ(IsSetMember(k, planFileServices().HauptplanKlassenfilter), k <= 3) << "class " << k;
    EXPECT_TRUE(programState().Grossklein) << "a text plan file switches case-sensitive names on";
}

} // namespace
} // namespace planfile_tests
