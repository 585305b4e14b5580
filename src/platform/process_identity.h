#pragma once
// Who and where this run is: the user, the computer and the process, as lock files record
// them, and whether a process recorded on this computer is still running.

#include <cstdint>
#include <string>

namespace platform {

// The login name of the user (empty when none is known).
std::string currentUserName();
// The computer's host name (empty when none is known).
std::string currentHostName();
std::int64_t currentProcessId();
// True while a process of that number runs on this computer (also one of another user).
bool processRunning(std::int64_t processId);
// When the process started, in clock ticks since the computer booted; 0 when that cannot be
// told. With the number it tells a run apart from a later process that got the same number.
std::int64_t processStartTime(std::int64_t processId);
// True while the process of that number runs and, when `startTime` is not 0, is the one that
// started then.
bool processRunning(std::int64_t processId, std::int64_t startTime);

} // namespace platform
