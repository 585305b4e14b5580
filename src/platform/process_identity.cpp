#include "platform/process_identity.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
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

std::int64_t processStartTime(std::int64_t processId)
{
    if (processId <= 0 || processId != static_cast<pid_t>(processId))
        return 0;
    std::ifstream in("/proc/" + std::to_string(processId) + "/stat");
    std::string line;
    if (!in || !std::getline(in, line))
        return 0;
    // The command name in parentheses may hold blanks and parentheses: the fields follow the last one.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    // Field 3 (the state) is the first after the name; the start time is field 22.
    for (int n = 3; n <= 22; ++n)
        if (!(fields >> field))
            return 0;
    std::int64_t ticks = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), ticks);
    return ec == std::errc{} && end == field.data() + field.size() ? ticks : 0;
}

bool processRunning(std::int64_t processId, std::int64_t startTime)
{
    if (!processRunning(processId))
        return false;
    if (startTime == 0)
        return true;
    const std::int64_t now = processStartTime(processId);
    return now == 0 || now == startTime;
}

} // namespace platform
