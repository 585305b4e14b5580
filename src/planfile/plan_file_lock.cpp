/*
 * Marks a plan as open by a small text file beside it and decides from that file's contents who
 * holds it. Acquire creates the file exclusively, replaces it when no other live session holds it,
 * and reads it back before counting it as ours. Refresh is meant to be called repeatedly: it
 * renews the time, notices a lock lost to another session, or tries Acquire again. `m_planFile` is
 * set only while the lock counts as held, whereas `m_wanted` outlives a failed or lost lock and
 * drives the retries until Release clears it.
 */
#include "planfile/plan_file_lock.h"

#include "platform/files.h"
#include "platform/process_identity.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <random>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace korva {
namespace {

constexpr std::uintmax_t kMaxLockBytes = 4096;

std::int64_t number(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "12" gives 12, but "12x" and an empty value give 0.
    return ec == std::errc{} && end == text.data() + text.size() ? value : 0;
}

std::optional<PlanLockOwner> readLock(const fs::path& planFile)
{
    const std::optional<std::string> text = platform::readWholeFile(PlanLockPath(planFile), kMaxLockBytes);
    if (!text)
        return std::nullopt;
    return ParsePlanLock(*text);
}

} // namespace

fs::path PlanLockPath(const fs::path& planFile)
{
    return fs::path(planFile.string() + kPlanLockSuffix);
}

std::string FormatPlanLock(const PlanLockOwner& owner)
{
    return "Benutzer=" + owner.user + "\r\nRechner=" + owner.host + "\r\nProzess=" + std::to_string(owner.process) +
           "\r\nSitzung=" + std::to_string(owner.session) + "\r\nZeit=" + std::to_string(owner.time) + "\r\n";
}

PlanLockOwner ParsePlanLock(const std::string& text)
{
    PlanLockOwner owner;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a line break still counts; `start` then passes the end of the text
        // and the loop stops.
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        start = end + 1;
        // Only the first "=" separates, so a value may itself contain that character.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "Benutzer")
            owner.user = value;
        else if (key == "Rechner")
            owner.host = value;
        else if (key == "Prozess")
            owner.process = number(value);
        else if (key == "Sitzung")
            owner.session = number(value);
        else if (key == "Zeit")
            owner.time = number(value);
    }
    return owner;
}

std::string DescribePlanLockOwner(const PlanLockOwner& owner)
{
    std::string text = (owner.user.empty() ? std::string("ein unbekannter Benutzer") : owner.user) +
                       " auf dem Rechner " + (owner.host.empty() ? std::string("(unbekannt)") : owner.host);
    const std::time_t at = static_cast<std::time_t>(owner.time);
    std::tm local{};
    // A time of 0, as left by a missing or unreadable "Zeit" line, drops the "seit" part.
    if (owner.time > 0 && localtime_r(&at, &local)) {
        char when[64];
        std::snprintf(when, sizeof when, "%02d.%02d.%04d %02d:%02d", local.tm_mday, local.tm_mon + 1,
                      local.tm_year + 1900, local.tm_hour, local.tm_min);
        text += std::string(" seit ") + when;
    }
    return text;
}

PlanFileLock::PlanFileLock(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock)
        m_clock = [] { return std::time(nullptr); };
    m_self.user = platform::currentUserName();
    m_self.host = platform::currentHostName();
    m_self.process = platform::currentProcessId();
    // Two windows of one process are two sessions.
    std::random_device device;
    // Starting at 1 keeps our session apart from 0, the value a lock without a readable session
    // gets.
    m_self.session = std::uniform_int_distribution<std::int64_t>(1, INT64_MAX)(device);
}

PlanFileLock::~PlanFileLock()
{
    Release();
}

bool PlanFileLock::isStale(const PlanLockOwner& owner) const
{
    // On this computer the process tells at once whether the plan is still open there.
    if (owner.host == m_self.host && !owner.host.empty())
        return !platform::processRunning(owner.process);
    // Both times are in seconds, so the limit of 30 minutes is 1800: an age of 1800 is still live,
    // 1801 is stale. An unreadable time counts as 0 and therefore as very old. Locks without a
    // host name are judged here as well.
    const std::int64_t age = static_cast<std::int64_t>(m_clock()) - owner.time;
    return age > std::chrono::duration_cast<std::chrono::seconds>(kPlanLockStaleAge).count();
}

bool PlanFileLock::ours(const fs::path& planFile) const
{
    const std::optional<PlanLockOwner> owner = readLock(planFile);
    // All three must match, since process numbers repeat between computers and one process may
    // hold several sessions.
    return owner && owner->session == m_self.session && owner->host == m_self.host &&
           owner->process == m_self.process;
}

std::optional<PlanLockOwner> PlanFileLock::OtherHolder(const fs::path& planFile) const
{
    const std::optional<PlanLockOwner> owner = readLock(planFile);
    if (!owner || isStale(*owner) ||
        (owner->session == m_self.session && owner->host == m_self.host && owner->process == m_self.process))
        return std::nullopt;
    return owner;
}

bool PlanFileLock::Acquire(const fs::path& planFile)
{
    std::error_code ec;
    // Opening the held file again, even by another path to it, only renews the time. Releasing it
    // first would leave a moment in which another session could take it.
    if (held() && fs::equivalent(planFile, m_planFile, ec) && ours(m_planFile)) {
        Refresh();
        return true;
    }
    Release();
    // Set after Release, which clears it, and before the first attempt, so that a failure below
    // leaves the file noted for Refresh.
    m_wanted = planFile;
    PlanLockOwner self = m_self;
    self.time = static_cast<std::int64_t>(m_clock());
    const fs::path lock = PlanLockPath(planFile);
    platform::FileResult written = platform::createFileExclusively(lock, FormatPlanLock(self));
    // A stale lock is replaced in one step; a live one of another session stays its own.
    if (!written && written.errorNumber == EEXIST && !OtherHolder(planFile))
        written = platform::writeFileAtomically(lock, FormatPlanLock(self));
    // Two sessions may both find the same stale lock and replace it, so a successful write alone
    // does not show whose lock now stands.
    if (!written || !ours(planFile))
        return false;
    m_planFile = planFile;
    return true;
}

void PlanFileLock::Release()
{
    m_wanted.clear();
    if (!held())
        return;
    // After a takeover the lock file belongs to another session and must stay; only our own record
    // of it is dropped.
    if (ours(m_planFile)) {
        std::error_code ec;
        fs::remove(PlanLockPath(m_planFile), ec);
    }
    m_planFile.clear();
}

void PlanFileLock::Refresh()
{
    if (!held()) {
        // Passes a copy, because Acquire takes a reference and its call to Release clears
        // `m_wanted` before the path is used.
        if (!m_wanted.empty())
            Acquire(fs::path(m_wanted));
        return;
    }
    if (!ours(m_planFile)) {
        m_planFile.clear(); // taken over as stale: wait until it is free again
        return;
    }
    PlanLockOwner self = m_self;
    self.time = static_cast<std::int64_t>(m_clock());
    platform::writeFileAtomically(PlanLockPath(m_planFile), FormatPlanLock(self));
}

PlanFileStamp StampOfFile(const fs::path& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return {};
    // Seconds and nanoseconds join into one count, so two saves within the same second can still
    // differ. A file that cannot be queried gives the default stamp with `exists` false.
    return {true, static_cast<std::uintmax_t>(st.st_dev), static_cast<std::uintmax_t>(st.st_ino),
            static_cast<std::uintmax_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

} // namespace korva
