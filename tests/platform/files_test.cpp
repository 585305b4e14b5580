#include "platform/files.h"
#include "support/failing_file_steps.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

using testing_support::TempDir;
namespace fs = std::filesystem;

TEST(AtomicWrite, ReplacesTheFileWholeAndLeavesNoTemporaryFile)
{
    TempDir dir;
    const fs::path file = dir / "plan.txt";
    testing_support::writeFile(file, "alt");
    ASSERT_TRUE(platform::writeFileAtomically(file, "neu\r\n"));
    EXPECT_EQ(testing_support::readFile(file), "neu\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicWrite, AFailedStepKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    struct Case {
        const char* name;
        int failAt; // 1 writing the temporary file, 2 renaming it
        const char* error;
    } cases[] = {{"writing", 1, "Kein Platz mehr"}, {"renaming", 2, "Zugriff verweigert"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "plan.txt";
        testing_support::writeFile(file, "alt");
        testing_support::FailingFileSteps failing(c.failAt);
        const auto result = platform::writeFileAtomically(file, "neu");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(testing_support::readFile(file), "alt");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
}

TEST(AtomicWrite, TheReplacedFileKeepsItsPermissionsAndANewFileGetsTheDefault)
{
    TempDir dir;
    const fs::path file = dir / "plan.txt";
    testing_support::writeFile(file, "alt");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(platform::writeFileAtomically(file, "neu"));
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(platform::writeFileAtomically(dir / "neu.txt", "x"));
    EXPECT_TRUE((fs::status(dir / "neu.txt").permissions() & fs::perms::owner_write) != fs::perms::none);
}

TEST(AtomicWrite, APendingFileTakesItsPlaceOnlyWhenCommitted)
{
    TempDir dir;
    const fs::path file = dir / "plan.txt";
    testing_support::writeFile(file, "alt");
    {
        platform::PendingFile pending(file, "verworfen");
        ASSERT_TRUE(pending.written().ok);
        EXPECT_EQ(testing_support::readFile(file), "alt");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no commit, no file";
    platform::PendingFile pending(file, "neu");
    ASSERT_TRUE(pending.commit().ok);
    EXPECT_EQ(testing_support::readFile(file), "neu");
}

TEST(AtomicWrite, MissingFolderIsReported)
{
    TempDir dir;
    const auto result = platform::writeFileAtomically(dir / "fehlt/plan.txt", "x");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Datei oder Ordner nicht gefunden");
}

TEST(ReadWholeFile, RefusesFilesAboveTheLimit)
{
    TempDir dir;
    testing_support::writeFile(dir / "a", std::string(100, 'x'));
    std::string error;
    EXPECT_EQ(platform::readWholeFile(dir / "a", 1000).value(), std::string(100, 'x'));
    EXPECT_FALSE(platform::readWholeFile(dir / "a", 99, &error));
    EXPECT_EQ(error, "Datei ist zu gro\xDF");
    EXPECT_FALSE(platform::readWholeFile(dir.path(), 1000, &error));
}

TEST(ReadWholeFile, TellsTheCauseAsTextAndAsNumber)
{
    TempDir dir;
    testing_support::writeFile(dir / "a", std::string(100, 'x'));
    struct Case {
        fs::path file;
        std::uintmax_t limit;
        int number;
        const char* text;
    } cases[] = {
        {dir / "fehlt", 1000, ENOENT, "Datei oder Ordner nicht gefunden"},
        {dir / "a", 99, EFBIG, "Datei ist zu gro\xDF"},
        {dir.path(), 1000, EISDIR, "Der Name bezeichnet einen Ordner"},
    };
    for (const Case& c : cases) {
        std::string error;
        int number = 0;
        EXPECT_FALSE(platform::readWholeFile(c.file, c.limit, &error, &number));
        EXPECT_EQ(number, c.number) << c.file;
        EXPECT_EQ(error, c.text) << c.file;
    }
}

TEST(SettingsFolder, ProgramFolderWhenWritableElseUserConfig)
{
    TempDir program;
    TempDir home;
    platform::setProgramFolderForTests(program.path());
    EXPECT_EQ(platform::settingsFolder("korva2"), program.path());

    // A folder nobody can write to (even root cannot write to a folder that is not there).
    platform::setProgramFolderForTests(program.path() / "nicht-da");
    ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    EXPECT_EQ(platform::settingsFolder("dremola2"), home.path() / "dremola2");
    EXPECT_TRUE(fs::is_directory(home.path() / "dremola2"));
    ::unsetenv("XDG_CONFIG_HOME");
    platform::setProgramFolderForTests({});
}
