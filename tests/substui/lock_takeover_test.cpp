// A takeover judges the lock file once more right before it replaces it: an owner whose
// heartbeat comes in between keeps the lock.
#include "substui/multi_user_lock.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace korva;
using testing_support::readFile;

namespace {

TEST(LockTakeover, AHeartbeatBetweenTheReadAndTheTakeoverKeepsTheOwner)
{
    testing_support::TempDir folder;
    LockTime clockA{45000, 3600};
    LockTime clockB{45000, 7200};
    std::function<void()> betweenReadAndTakeover;
    int reloads = 0;
    std::vector<std::string> told;

    MultiUserLock::Hooks hooksA;
    hooksA.clock = [&clockA] { return clockA; };
    hooksA.tellLost = [&told](const std::string& text) { told.push_back(text); };
    MultiUserLock a(folder.path(), 11, hooksA);

    // B's clock is read after B has read the file and before it takes the lock over.
    MultiUserLock::Hooks hooksB;
    hooksB.clock = [&] {
        if (auto interfere = std::exchange(betweenReadAndTakeover, nullptr))
            interfere();
        return clockB;
    };
    hooksB.reloadAfterTakeover = [&reloads] { ++reloads; };
    hooksB.tellLost = [&told](const std::string& text) { told.push_back(text); };
    MultiUserLock b(folder.path(), 22, hooksB);

    ASSERT_EQ(a.Claim(), LockState::Owner);
    ASSERT_EQ(b.Claim(), LockState::ReadOnly);
    // A hangs for three heartbeats of B; at the fourth, the one that makes its stamp stale, A
    // beats again just after B has read the file.
    for (int tick = 1; tick <= 4; ++tick) {
        clockB.second += kLockHeartbeatSeconds;
        if (tick == 4)
            betweenReadAndTakeover = [&] {
                clockA.second += 4 * kLockHeartbeatSeconds;
                a.Tick();
            };
        b.Tick();
    }
    EXPECT_EQ(b.state(), LockState::ReadOnly);
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(ParseLockFile(readFile(folder / kLockFileName)).session, 11);
    EXPECT_TRUE(a.MayWrite());
    EXPECT_FALSE(b.MayWrite());
    EXPECT_TRUE(told.empty());
}

} // namespace
