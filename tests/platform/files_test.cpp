/*
 * Exercises the file functions on real files in temporary folders, mainly atomic writing: a
 * temporary file is created, renamed over the target, and then the folder is synced. Tests that
 * need to watch or break one of these steps replace the global FileSteps object for the length of
 * a scope. Others change state of the whole process, such as the umask, the file size limit, a
 * signal handler or an environment variable, and put it back before they end. Counting the
 * folder's entries afterwards shows whether a temporary file was left.
 */
#include "platform/files.h"
#include "support/failing_file_steps.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

using testing_support::TempDir;
namespace fs = std::filesystem;

TEST(AtomicWrite, ReplacesTheFileWholeAndLeavesNoTemporaryFile)
{
    TempDir dir;
    const fs::path file = dir / "plan.txt";
    testing_support::writeFile(file, "alt");
    ASSERT_TRUE(platform::writeFileAtomically(file, "neu\r\n"));
    EXPECT_EQ(testing_support::readFile(file), "neu\r\n");
    // One entry is the target itself; a forgotten temporary file would make it two.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(AtomicWrite, AFailedStepKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    struct Case {
        const char* name;
        int failAt; // 1 writing the temporary file, 2 renaming it
        const char* error;
    } cases[] = {{"writing", 1, "Kein Platz mehr"}, {"renaming", 2, "Zugriff verweigert"}};
    // Both cases must look the same from outside: the step's own error text is passed on, and the
    // old content is still there, because the target is touched by nothing before the rename
    // succeeds.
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

namespace {

// Gives the permission bits of a file. If stat fails, the result is 01000000, which lies above the
// 07777 mask and so can never equal an expected mode.
unsigned modeOf(const fs::path& file)
{
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 01000000;
}

// Watches the steps of every write: their order, the mode asked for, and the temporary file's
// mode once it is written and before it is renamed.
class RecordingFileSteps : public platform::FileSteps {
public:
    // Installs itself globally and remembers what was there before. The destructor puts that back,
    // so nested objects must end in reverse order of their creation, as locals do.
    RecordingFileSteps() { m_previous = platform::setFileStepsForTests(this); }
    ~RecordingFileSteps() override { platform::setFileStepsForTests(m_previous); }

    // Records the call and then does the real work through the base class, so the tests still see
    // real files and real modes.
    platform::FileResult createFile(const fs::path& path, std::string_view data, unsigned permissions) override
    {
        steps.push_back("create");
        requested = permissions;
        return FileSteps::createFile(path, data, permissions);
    }
    platform::FileResult replaceFile(const fs::path& from, const fs::path& to) override
    {
        steps.push_back("replace");
        // The mode has to be read before the rename, because afterwards nothing is left under the
        // temporary name.
        temporaryMode = modeOf(from);
        if (replaceFails)
            return platform::FileResult::failure("Zugriff verweigert");
        return FileSteps::replaceFile(from, to);
    }
    platform::FileResult syncFolder(const fs::path& folder) override
    {
        // The folder is part of the entry, so a test can check which folder was synced as well as
        // when.
        steps.push_back("sync " + folder.string());
        // A non-empty syncFails is both the switch and the error text. The rename has already
        // happened by then.
        if (!syncFails.empty())
            return platform::FileResult::failure(syncFails);
        return FileSteps::syncFolder(folder);
    }

    std::vector<std::string> steps;
    unsigned requested = 0;
    unsigned temporaryMode = 0;
    std::string syncFails;
    bool replaceFails = false;

private:
    platform::FileSteps* m_previous = nullptr;
};

// umask() sets the new mask and returns the old one, which the destructor restores. The mask
// belongs to the whole process, so without this it would leak into later tests.
struct UmaskScope {
    explicit UmaskScope(mode_t mask) : previous(::umask(mask)) {}
    ~UmaskScope() { ::umask(previous); }
    mode_t previous;
};

} // namespace

TEST(AtomicWrite, FilesNeverGiveOthersAccessWhateverTheUmask)
{
    // The expected mode of an existing file is its old mode cut to 0660: 0644 gives 0640 and 0666
    // gives 0660. A new file gets 0660 whatever the umask. Under 077 a plain open() asking for
    // 0660 would give only 0600, so the mode must be set apart from the creation.
    struct Case {
        const char* name;
        int existingMode; // -1: no file yet
        mode_t umask;
        unsigned expected;
    } cases[] = {
        {"new file, open umask", -1, 0, 0660},
        {"new file, narrow umask", -1, 077, 0660},
        {"new file, usual umask", -1, 022, 0660},
        {"existing 0600 stays", 0600, 0, 0600},
        {"existing 0644 loses what others had", 0644, 0, 0640},
        {"existing 0666 is narrowed", 0666, 022, 0660},
        {"existing 0640 stays", 0640, 077, 0640},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "schueler.txt";
        if (c.existingMode >= 0) {
            testing_support::writeFile(file, "alt");
            // chmod ignores the umask, so the old file starts with exactly the mode of the case.
            ASSERT_EQ(::chmod(file.c_str(), static_cast<mode_t>(c.existingMode)), 0);
        }
        // The mask is changed only after the old file has been prepared, so it acts on the write
        // under test alone.
        UmaskScope mask(c.umask);
        RecordingFileSteps steps;
        ASSERT_TRUE(platform::writeFileAtomically(file, "neu"));
        EXPECT_EQ(steps.requested, c.expected);
        // The temporary file already holds the new content, so it must not be open to others even
        // for the moment before its rename.
        EXPECT_EQ(steps.temporaryMode, c.expected) << "the temporary file before its rename";
        EXPECT_EQ(modeOf(file), c.expected);
        EXPECT_EQ(testing_support::readFile(file), "neu");
    }
}

TEST(AtomicWrite, AFileCreatedExclusivelyGivesOthersNoAccess)
{
    TempDir dir;
    // With an empty mask the process takes no bits away, so the 0660 found below comes from the
    // function itself.
    UmaskScope mask(0);
    ASSERT_TRUE(platform::createFileExclusively(dir / "sperre.lck", "x"));
    EXPECT_EQ(modeOf(dir / "sperre.lck"), 0660u);
}

TEST(AtomicWrite, TheFolderIsSyncedAfterTheRename)
{
    TempDir dir;
    const fs::path file = dir / "plan.txt";
    {
        RecordingFileSteps steps;
        ASSERT_TRUE(platform::writeFileAtomically(file, "neu"));
        // The order matters: a sync before the rename would not cover the new directory entry.
        EXPECT_EQ(steps.steps, (std::vector<std::string>{"create", "replace", "sync " + dir.path().string()}));
    }
    {
        // A failed rename leaves the folder as it was: nothing to sync.
        RecordingFileSteps steps;
        steps.replaceFails = true;
        EXPECT_FALSE(platform::writeFileAtomically(file, "x"));
        EXPECT_EQ(steps.steps, (std::vector<std::string>{"create", "replace"}));
    }
    {
        // The new file is in place, but not known to survive a power cut: the write says so.
        RecordingFileSteps steps;
        steps.syncFails = "Ein-/Ausgabefehler";
        const auto result = platform::writeFileAtomically(file, "neuer");
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, "Ein-/Ausgabefehler");
        EXPECT_EQ(testing_support::readFile(file), "neuer");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
    // The recorder is gone here, so this calls the real step directly: an existing folder can be
    // synced, a missing one is reported as a failure.
    EXPECT_TRUE(platform::FileSteps().syncFolder(dir.path()));
    EXPECT_FALSE(platform::FileSteps().syncFolder(dir / "fehlt"));
}

TEST(AtomicWrite, APendingFileTakesItsPlaceOnlyWhenCommitted)
{
    TempDir dir;
    const fs::path file = dir / "plan.txt";
    testing_support::writeFile(file, "alt");
    {
        // The content is already on disk after construction, but under another name, so a reader
        // of the target still sees the old text. Leaving the block without commit() discards it.
        platform::PendingFile pending(file, "verworfen");
        ASSERT_TRUE(pending.written().ok);
        EXPECT_EQ(testing_support::readFile(file), "alt");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no commit, no file";
    platform::PendingFile pending(file, "neu");
    ASSERT_TRUE(pending.commit().ok);
    EXPECT_EQ(testing_support::readFile(file), "neu");
}

TEST(AtomicWrite, AWriteProtectedFileIsRefusedAndKeptWhole)
{
    // Root may write any file, yet a file without a write bit is refused all the same.
    for (const unsigned mode : {0444u, 0400u, 0440u}) {
        TempDir dir;
        const fs::path file = dir / "plan.bal";
        testing_support::writeFile(file, "alt");
        ::chmod(file.c_str(), mode);
        const platform::FileResult result = platform::writeFileAtomically(file, "neu");
        EXPECT_FALSE(result.ok) << std::oct << mode;
        EXPECT_EQ(result.errorNumber, EACCES) << std::oct << mode;
        EXPECT_EQ(result.error, platform::kWriteProtectedFileText);
        EXPECT_EQ(testing_support::readFile(file), "alt") << std::oct << mode;
        // The refusal must not loosen the mode either. All three modes let the owner read, which
        // the content check above needs when the tests do not run as root.
        EXPECT_EQ(fs::status(file).permissions(), static_cast<fs::perms>(mode)) << std::oct << mode;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1) << "no temporary file";
    }
}

TEST(AtomicWrite, ASymbolicLinkIsWrittenThroughToItsTargetAndStaysALink)
{
    struct Case {
        const char* what;
        fs::path linkTo; // relative to the link's folder unless absolute
        fs::path target; // the file that must get the content, under the test folder
    };
    TempDir dir;
    fs::create_directory(dir / "daten");
    fs::create_directory(dir / "link");
    const Case cases[] = {
        {"relative, in another folder", "../daten/plan.bal", "daten/plan.bal"},
        {"absolute", dir / "daten" / "abs.bal", "daten/abs.bal"},
        {"a link to a link", "kette.bal", "daten/plan.bal"},
        {"dangling: the named file is created", "../daten/neu.bal", "daten/neu.bal"},
    };
    testing_support::writeFile(dir / "daten" / "plan.bal", "alt");
    testing_support::writeFile(dir / "daten" / "abs.bal", "alt");
    // Must exist before the loop: the third case links to it by name and so passes through two
    // links, plan3.bal to kette.bal to ../daten/plan.bal.
    fs::create_symlink("../daten/plan.bal", dir / "link" / "kette.bal");
    int n = 0;
    for (const Case& c : cases) {
        const fs::path link = dir / "link" / ("plan" + std::to_string(++n) + ".bal");
        fs::create_symlink(c.linkTo, link);
        // The text carries the name of the case, because the first and third cases write the same
        // target and would otherwise not be told apart.
        const std::string text = std::string("neu ") + c.what;
        ASSERT_TRUE(platform::writeFileAtomically(link, text)) << c.what;
        EXPECT_TRUE(fs::is_symlink(link)) << c.what << ": the link became a copy";
        // read_symlink returns the stored link text without resolving it, so a relative link must
        // still be the same relative link.
        EXPECT_EQ(fs::read_symlink(link), c.linkTo) << c.what;
        EXPECT_EQ(testing_support::readFile(dir / c.target), text) << c.what;
        EXPECT_EQ(testing_support::readFile(link), text) << c.what;
    }
    // The temporary files went beside the targets and are gone: only the links remain there.
    for (const auto& entry : fs::directory_iterator(dir / "link"))
        EXPECT_TRUE(fs::is_symlink(entry.symlink_status())) << entry.path();
    for (const auto& entry : fs::directory_iterator(dir / "daten"))
        EXPECT_EQ(entry.path().extension(), ".bal") << entry.path();
}

// The links a.bal and b.bal point at each other, so following them never reaches a file. The write
// must end with ELOOP and must not replace the link by a file.
TEST(AtomicWrite, ALoopOfLinksIsRefused)
{
    TempDir dir;
    fs::create_symlink("b.bal", dir / "a.bal");
    fs::create_symlink("a.bal", dir / "b.bal");
    const platform::FileResult result = platform::writeFileAtomically(dir / "a.bal", "neu");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.errorNumber, ELOOP);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "a.bal")));
    EXPECT_EQ(fs::read_symlink(dir / "a.bal"), "b.bal");
}

TEST(AtomicWrite, AFileTheDiskCannotTakeWholeIsNotLeftBehind)
{
    // A file size limit makes the real write fail part way, as a full disk does.
    TempDir dir;
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Going over the limit raises SIGXFSZ, whose default action ends the process. It has to be
    // ignored before the limit is lowered; then write() fails with EFBIG.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // The data has 64 bytes, so the first 8 fit and the rest does not. Only the soft limit is
    // lowered, which lets the process raise it again.
    small.rlim_cur = 8;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const platform::FileResult created = platform::createFileExclusively(dir / "status.txt", std::string(64, 'x'));
    const platform::FileResult replaced = platform::writeFileAtomically(dir / "plan.bal", std::string(64, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &before);
    // Limit and handler are restored before the checks, since a report written to a file would
    // fall under the limit too.
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(created.ok);
    EXPECT_EQ(created.errorNumber, EFBIG);
    EXPECT_FALSE(replaced.ok);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 0) << "no file is left";
}

TEST(AtomicWrite, MissingFolderIsReported)
{
    TempDir dir;
    // The parent folder is missing and is not created on the way.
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
    // The file has 100 bytes, so a limit of 99 is just too small. The expected text is
    // Windows-1252, where \xDF is the sharp s.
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
        // Starts at 0, so the expected number can only come from the call. The text is for the
        // user, the number lets a caller tell the causes apart.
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
    // A writable program folder is returned as it is, without a subfolder for the program name.
    EXPECT_EQ(platform::settingsFolder("korva2"), program.path());

    // A folder nobody can write to (even root cannot write to a folder that is not there).
    platform::setProgramFolderForTests(program.path() / "nicht-da");
    ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    // The fallback adds the program name to XDG_CONFIG_HOME and creates that folder, as the next
    // check shows.
    EXPECT_EQ(platform::settingsFolder("dremola2"), home.path() / "dremola2");
    EXPECT_TRUE(fs::is_directory(home.path() / "dremola2"));
    ::unsetenv("XDG_CONFIG_HOME");
    // The override is global and would outlive the two temporary folders, so it is cleared for
    // later tests.
    platform::setProgramFolderForTests({});
}
