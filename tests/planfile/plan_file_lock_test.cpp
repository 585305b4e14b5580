/*
 * Exercises the lock file that lies beside a plan and tells other sessions who has it open. The
 * tests run PlanFileLock objects against a plan in a temporary folder, write lock texts by hand to
 * play other computers, and read the file back after a step to see whose session it names. Time
 * comes from a settable clock, so ages are exact and nothing has to wait. Ownership is judged by
 * the session number, because two lock objects in one process cannot be told apart by the process
 * number.
 */
#include "planfile/plan_file_lock.h"

#include "platform/process_identity.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace korva;
namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::writeFile;

namespace {

// The number of a process that has just ended on this computer.
std::int64_t endedProcess()
{
    // The child leaves through _exit, so it runs none of the exit handlers and flushes none of the
    // buffers it inherited from the test program.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    // Until it is waited for, the ended child stays a zombie and its number still belongs to an
    // existing process.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

class PlanLock : public ::testing::Test {
protected:
    PlanLock() { writeFile(plan, "plan"); }
    // Must stay declared before plan, whose initializer uses it: members are initialized in this
    // order.
    testing_support::TempDir dir;
    fs::path plan = dir / "Schule.BAL";
    std::time_t now = 1797500000;
    // Reads the member at each call, so a test that raises now also moves the time for locks it
    // built earlier.
    PlanFileLock::Clock clock = [this] { return now; };
};

} // namespace

TEST(PlanLockFile, TextAndParsing)
{
    const PlanLockOwner owner{"anna", "lehrerzimmer", 4711, 99, 1797500000};
    const std::string text = FormatPlanLock(owner);
    EXPECT_EQ(text, "Benutzer=anna\r\nRechner=lehrerzimmer\r\nProzess=4711\r\nSitzung=99\r\nZeit=1797500000\r\n");
    const PlanLockOwner back = ParsePlanLock(text);
    EXPECT_EQ(back.user, "anna");
    EXPECT_EQ(back.host, "lehrerzimmer");
    EXPECT_EQ(back.process, 4711);
    EXPECT_EQ(back.session, 99);
    EXPECT_EQ(back.time, 1797500000);
    // A line without '=' is passed over, a number that cannot be read counts as 0, and the last
    // line is taken although no line end follows it.
    const PlanLockOwner odd = ParsePlanLock("Zeile ohne Gleichheitszeichen\nProzess=x\nBenutzer=bernd");
    EXPECT_EQ(odd.user, "bernd");
    EXPECT_EQ(odd.process, 0);
    EXPECT_EQ(PlanLockPath("/a/Schule.BAL"), fs::path("/a/Schule.BAL.lock"));
    EXPECT_NE(DescribePlanLockOwner(owner).find("anna auf dem Rechner lehrerzimmer seit "), std::string::npos);
}

TEST_F(PlanLock, TheSecondSessionSeesTheFirstAndTakesTheLockOnlyOnceItIsFree)
{
    PlanFileLock first(clock), second(clock);
    ASSERT_TRUE(first.Acquire(plan));
    EXPECT_EQ(ParsePlanLock(readFile(PlanLockPath(plan))).session, first.self().session);
    EXPECT_FALSE(first.OtherHolder(plan)) << "its own lock is nobody else's";
    const std::optional<PlanLockOwner> other = second.OtherHolder(plan);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->session, first.self().session);
    EXPECT_EQ(other->host, platform::currentHostName());

    EXPECT_FALSE(second.Acquire(plan)) << "opened anyway: the first keeps its lock";
    EXPECT_EQ(ParsePlanLock(readFile(PlanLockPath(plan))).session, first.self().session);
    second.Release(); // not its lock: left alone
    EXPECT_TRUE(fs::exists(PlanLockPath(plan)));
    // Refresh takes no path, so the plan it tries again below can only come from an Acquire, here
    // a refused one.
    EXPECT_FALSE(second.Acquire(plan)); // open for editing, but without the lock
    EXPECT_FALSE(second.held());

    first.Release();
    EXPECT_FALSE(fs::exists(PlanLockPath(plan))) << "removed on close";
    second.Refresh(); // the first closed: the second takes the lock at its next refresh
    EXPECT_TRUE(second.held());
    EXPECT_EQ(ParsePlanLock(readFile(PlanLockPath(plan))).session, second.self().session);
}

TEST_F(PlanLock, StaleLocksAreTakenOver)
{
    struct Case {
        const char* what;
        // Called only when its row runs, so the number of the ended process is fresh and has had
        // little time to be given to a new one.
        std::function<PlanLockOwner()> owner;
        bool stale;
    };
    const std::string here = platform::currentHostName();
    // On this computer the process decides, not the age: the parent is running, so its lock holds
    // even at 86400 seconds. For another computer only the age is left to go by: 600 seconds is
    // live, 3600 is stale.
    const Case cases[] = {
        {"this computer, process gone: at once", [&] { return PlanLockOwner{"anna", here, endedProcess(), 7, now}; }, true},
        {"this computer, process running", [&] { return PlanLockOwner{"anna", here, ::getppid(), 7, now - 86400}; },
         false},
        {"another computer, refreshed lately", [&] { return PlanLockOwner{"anna", "anderswo", 1, 7, now - 600}; }, false},
        {"another computer, not refreshed for an hour", [&] { return PlanLockOwner{"anna", "anderswo", 1, 7, now - 3600}; },
         true},
    };
    for (const Case& c : cases) {
        writeFile(PlanLockPath(plan), FormatPlanLock(c.owner()));
        PlanFileLock lock(clock);
        EXPECT_EQ(!lock.OtherHolder(plan), c.stale) << c.what;
        EXPECT_EQ(lock.Acquire(plan), c.stale) << c.what;
        const PlanLockOwner after = ParsePlanLock(readFile(PlanLockPath(plan)));
        EXPECT_EQ(after.session == lock.self().session, c.stale) << c.what;
        lock.Release();
        // Release removes the file only where this lock had taken it over; a live lock of someone
        // else must outlast it.
        EXPECT_EQ(fs::exists(PlanLockPath(plan)), !c.stale) << c.what;
    }
}

TEST_F(PlanLock, ARefreshWritesItsOwnTime)
{
    PlanFileLock lock(clock);
    ASSERT_TRUE(lock.Acquire(plan));
    EXPECT_EQ(ParsePlanLock(readFile(PlanLockPath(plan))).time, now);
    for (int refresh = 0; refresh < 3; ++refresh) {
        now += 600;
        lock.Refresh();
        EXPECT_EQ(ParsePlanLock(readFile(PlanLockPath(plan))).time, now) << "refresh " << refresh + 1;
    }
    lock.Release();
}

TEST_F(PlanLock, AnotherComputersLockIsLiveUntilItsRefreshIsTheStaleAgeOld)
{
    // The rows are built from the constant, so they stay at the edge if it changes: exactly this
    // age is still live, one second more is stale.
    const std::int64_t stale = std::chrono::seconds(kPlanLockStaleAge).count();
    struct Case {
        std::int64_t age; // seconds since the other computer's last refresh
        bool live;
    } const cases[] = {
        {0, true}, {600, true}, {stale - 1, true}, {stale, true}, {stale + 1, false},
        {-600, true}, // a computer whose clock runs ahead
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        const PlanLockOwner other{"anna", "anderswo", 1, 7, now - c.age};
        writeFile(PlanLockPath(plan), FormatPlanLock(other));
        PlanFileLock lock(clock);
        EXPECT_EQ(lock.isStale(other), !c.live);
        EXPECT_EQ(lock.OtherHolder(plan).has_value(), c.live);
        EXPECT_EQ(lock.Acquire(plan), !c.live);
        EXPECT_EQ(ParsePlanLock(readFile(PlanLockPath(plan))).session == lock.self().session, !c.live);
        lock.Release();
        // A live foreign lock is still there after Release, so it is removed here and the next row
        // starts without one.
        fs::remove(PlanLockPath(plan));
    }
}

TEST_F(PlanLock, TheStampChangesWithEveryNewVersionOfTheFile)
{
    const PlanFileStamp read = StampOfFile(plan);
    EXPECT_TRUE(read.exists);
    EXPECT_EQ(StampOfFile(plan), read);
    // Another save renames a new file of the same size over it.
    writeFile(dir / "neu", "PLAN");
    // Both texts have 4 bytes and are written shortly after each other, so a stamp made of the
    // size alone would miss the change.
    fs::rename(dir / "neu", plan);
    EXPECT_NE(StampOfFile(plan), read);
    EXPECT_FALSE(StampOfFile(dir / "fehlt").exists);
}
