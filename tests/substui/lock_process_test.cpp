// The lock between real processes: two probe workstations on one data folder.

#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Drives real child processes through pipes to check how they share a lock on one data folder.
// Each Probe spawns the probe program, sends it one-line commands and gathers the reply up to a
// line "ok", so the tests run in lockstep with their children. The constructor already waits for
// the first reply, which makes the order of construction decide who gets the lock. The tests then
// provoke a conflict, a crash, a deleted lock file, a clean exit, a missing folder or a restart,
// and check the reported "zustand" number, the texts and the files on disk.
extern char** environ;

namespace {

// One probe process, talked to line by line.
class Probe {
public:
    Probe(const std::filesystem::path& folder, int session, const std::filesystem::path& notes = {})
    {
        int in[2];
        int out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child gets the read end of one pipe as stdin and the write end of the other as
        // stdout. It also closes the parent's ends: holding in[1] itself, it could never see end
        // of input on its own stdin.
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string program = testing_support::lockProbeProgram();
        const std::string folderText = folder.string();
        const std::string sessionText = std::to_string(session);
        const std::string notesText = notes.string();
        // Without a notes folder the fourth entry is already the terminating null, so the program
        // sees only the folder and the session. The named strings above must stay alive until the
        // spawn call, because argv only points into them.
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(folderText.c_str()),
                        const_cast<char*>(sessionText.c_str()), notes.empty() ? nullptr : const_cast<char*>(notesText.c_str()),
                        nullptr};
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
            throw std::runtime_error("spawn");
        // The parent gives up the child's ends as well. If out[1] stayed open here, read() would
        // not report end of file after the probe dies, and readAnswer() would sit out its whole
        // timeout.
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
        m_startAnswer = readAnswer();
    }
    ~Probe()
    {
        if (m_in >= 0)
            ::close(m_in);
        if (m_out >= 0)
            ::close(m_out);
        // Only a child not yet reaped is signalled; kill() and quit() set m_pid to -1 because the
        // system may reuse the number after waitpid().
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    const std::vector<std::string>& startAnswer() const { return m_startAnswer; }

    std::vector<std::string> send(const std::string& command)
    {
        const std::string line = command + "\n";
        if (::write(m_in, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            return {"(geschlossen)"};
        return readAnswer();
    }
    // Asks for the state and parses what follows the eight characters of "zustand ", so "zustand
    // 3" gives 3. If no such line arrives, the result is 99, a value no test expects.
    int state()
    {
        for (const std::string& line : send("zustand"))
            if (line.rfind("zustand ", 0) == 0)
                return std::stoi(line.substr(8));
        return 99;
    }
    // Simulates a crash: SIGKILL cannot be caught, so the probe gets no chance to clean up its
    // lock. Waiting for it ensures that the process is gone before the test goes on.
    void kill()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    // Ends the probe by command and returns its exit code, or -1 if a signal ended it.
    int quit()
    {
        send("ende");
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // The lines up to "ok"; a probe that died or hangs ends the answer instead of the test.
    std::vector<std::string> readAnswer()
    {
        std::vector<std::string> lines;
        for (;;) {
            // Buffered text is used up before the pipe is read again. One read may bring several
            // lines or half a line; whatever follows "ok" or lacks its newline stays in m_buffer.
            const std::size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                if (line == "ok")
                    return lines;
                lines.push_back(line);
                continue;
            }
            pollfd pfd{m_out, POLLIN, 0};
            // The 60 seconds apply to each wait, not to the whole answer. On timeout, error or end
            // of file the caller gets the lines collected so far, so a missing text shows up as a
            // failed expectation.
            if (::poll(&pfd, 1, 60000) <= 0)
                return lines;
            char chunk[512];
            const ssize_t n = ::read(m_out, chunk, sizeof chunk);
            if (n <= 0)
                return lines;
            m_buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_buffer;
    std::vector<std::string> m_startAnswer;
};

bool contains(const std::vector<std::string>& lines, const std::string& part)
{
    for (const std::string& line : lines)
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

const char* const kReadOnlyText = "Die Vertretungsdaten werden gerade von einem anderen Benutzer bearbeitet.";
// \xE4 is the single Latin-1 byte for "ä". The search compares bytes, so the same text in UTF-8
// would not match.
const char* const kRefusal = "da ein anderer Benutzer gegenw\xE4rtig die Schreibrechte besitzt.";

} // namespace

TEST(LockProcesses, TheSecondWorkstationReadsOnlyAndCannotSave)
{
    testing_support::TempDir folder;
    Probe first(folder.path(), 1001);
    EXPECT_TRUE(contains(first.startAnswer(), "zustand 0"));
    Probe second(folder.path(), 2002);
    EXPECT_TRUE(contains(second.startAnswer(), "zustand 1"));
    EXPECT_TRUE(contains(second.startAnswer(), kReadOnlyText));

    const auto refused = second.send("speichern");
    EXPECT_TRUE(contains(refused, kRefusal));
    EXPECT_FALSE(std::filesystem::exists(folder / "planinfo.vt"));
    EXPECT_TRUE(contains(first.send("speichern"), "gespeichert"));
    EXPECT_TRUE(std::filesystem::exists(folder / "planinfo.vt"));
}

TEST(LockProcesses, AKilledOwnerIsTakenOverAtTheFourthTick)
{
    testing_support::TempDir folder;
    Probe first(folder.path(), 1001);
    Probe second(folder.path(), 2002);
    first.send("tick");
    second.send("tick"); // sees the new stamp: the count starts again
    first.kill();
    // The state climbs with each tick that brings no new stamp from the owner: 2, 3, 4 after ticks
    // one to three. The fourth tick turns it to 0, and saving works.
    for (int tick = 1; tick <= 3; ++tick) {
        second.send("tick");
        EXPECT_EQ(second.state(), 1 + tick) << tick;
    }
    const auto taken = second.send("tick");
    EXPECT_TRUE(contains(taken, "zustand 0"));
    EXPECT_TRUE(contains(second.send("speichern"), "gespeichert"));
    EXPECT_EQ(second.quit(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "status.txt"));
}

TEST(LockProcesses, ADeletedLockFileIsClaimedAtTheNextTick)
{
    testing_support::TempDir folder;
    Probe first(folder.path(), 1001);
    Probe second(folder.path(), 2002);
    std::filesystem::remove(folder / "status.txt");
    // The second probe must tick first: it claims the free lock, and only then does the former
    // owner's tick find it taken and drop to state 1.
    EXPECT_TRUE(contains(second.send("tick"), "zustand 0"));
    const auto lost = first.send("tick");
    EXPECT_TRUE(contains(lost, "meldung Ein anderer Benutzer greift auf die gleichen Daten zu!"));
    EXPECT_TRUE(contains(lost, "zustand 1"));
    EXPECT_TRUE(contains(first.send("speichern"), kRefusal));
}

TEST(LockProcesses, AReadOnlyWorkstationThatQuitsLeavesTheLockInPlace)
{
    testing_support::TempDir folder;
    Probe first(folder.path(), 1001);
    Probe second(folder.path(), 2002);
    // Comparing the whole content, not just existence, also catches a quitting reader that
    // rewrites the lock file.
    const std::string before = testing_support::readFile(folder / "status.txt");
    EXPECT_EQ(second.quit(), 0);
    EXPECT_EQ(testing_support::readFile(folder / "status.txt"), before);
    EXPECT_EQ(first.state(), 0);
    first.send("tick");
    EXPECT_EQ(first.state(), 0);
}

TEST(LockProcesses, AMissingDataFolderIsReported)
{
    testing_support::TempDir folder;
    Probe probe(folder / "gibt-es-nicht", 1001);
    EXPECT_TRUE(contains(probe.startAnswer(), "zustand -2"));
    EXPECT_TRUE(contains(probe.startAnswer(), "Der angegebene Pfad f\xFCr die Vertretungsdaten existiert nicht."));
    EXPECT_TRUE(contains(probe.send("speichern"), "existiert nicht"));
}

// A run killed on this computer leaves its lock and its note; the next start of the same user
// takes the lock back at once, also when another run of that user started and quit in between.
// A run that still lives keeps it.
TEST(LockProcesses, AKilledRunsLockIsTakenBackAtOnceOnTheNextStart)
{
    testing_support::TempDir folder;
    testing_support::TempDir otherFolder;
    testing_support::TempDir notes;
    Probe killed(folder.path(), 1001, notes.path());
    ASSERT_TRUE(contains(killed.startAnswer(), "zustand 0"));
    killed.kill();
    ASSERT_TRUE(std::filesystem::exists(folder / "status.txt"));
    {
        // This run uses the same notes folder but other data, so its start and exit must not wipe
        // out the note about the killed run.
        Probe between(otherFolder.path(), 3003, notes.path());
        EXPECT_TRUE(contains(between.startAnswer(), "zustand 0"));
        EXPECT_EQ(between.quit(), 0);
    }
    // The session number differs from the killed run's 1001, so the lock is not regained through
    // an equal session. State 0 is expected in the start answer, without any tick.
    Probe next(folder.path(), 2002, notes.path());
    EXPECT_TRUE(contains(next.startAnswer(), "zustand 0"));
    EXPECT_TRUE(contains(next.send("speichern"), "gespeichert"));

    // The counter-case: the notes folder is shared again, but the owner is still running, so the
    // newcomer must stay at state 1.
    Probe alive(otherFolder.path(), 4004, notes.path());
    ASSERT_TRUE(contains(alive.startAnswer(), "zustand 0"));
    Probe second(otherFolder.path(), 5005, notes.path());
    EXPECT_TRUE(contains(second.startAnswer(), "zustand 1"));
    EXPECT_TRUE(contains(second.send("speichern"), kRefusal));
}
