// The lock file of the substitution data on any input: every workstation reads it from the
// shared data folder, where any program may have left anything. Reading gives three numbers,
// never a crash, and a stamp written from them reads back the same.
#include "substui/multi_user_lock.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace korva;
    const LockStamp stamp = ParseLockFile(std::string(reinterpret_cast<const char*>(data), size));
    const LockStamp again = ParseLockFile(FormatLockFile(stamp.session, {stamp.day, stamp.second}));
    if (again.session != stamp.session || !again.sameMoment(stamp))
        __builtin_trap();
    return 0;
}
