#include "platform/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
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

TEST(AtomicWrite, FailureInAReadOnlyFolderKeepsTheOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    TempDir dir;
    const fs::path file = dir / "plan.txt";
    testing_support::writeFile(file, "alt");
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const auto result = platform::writeFileAtomically(file, "neu");
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "Zugriff verweigert");
    EXPECT_EQ(testing_support::readFile(file), "alt");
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
