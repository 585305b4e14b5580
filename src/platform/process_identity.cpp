#include "platform/process_identity.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

std::string currentUserName()
{
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        return entry->pw_name;
    if (const char* name = std::getenv("USER"); name && *name)
        return name;
    return {};
}

std::string currentHostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

std::int64_t currentProcessId()
{
    return static_cast<std::int64_t>(::getpid());
}

bool processRunning(std::int64_t processId)
{
    if (processId <= 0 || processId != static_cast<pid_t>(processId))
        return false;
    // Signal 0 only asks; a process of another user answers EPERM, which means it is there.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

} // namespace platform
