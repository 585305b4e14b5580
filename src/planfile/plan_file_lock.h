#pragma once
// The lock file beside an open plan ("<plan file>.lock"), so that a second timetable planner on
// the same file (a shared folder, a second window at the same desk) can tell it is open: it
// names the user, the computer, the process and session, and the time of the last refresh.
// A lock is stale when its process is gone from this computer, or, from another computer,
// when it was not refreshed for kPlanLockStaleAge; a stale lock is taken over. Also: what a
// plan file looked like when it was read, so a save can tell it changed on the disk meanwhile.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace korva {

inline constexpr const char* kPlanLockSuffix = ".lock";
// An open plan refreshes its lock far more often than this.
inline constexpr std::chrono::minutes kPlanLockRefresh{5};
inline constexpr std::chrono::minutes kPlanLockStaleAge{30};

struct PlanLockOwner {
    std::string user;
    std::string host;
    std::int64_t process = 0;
    std::int64_t session = 0;
    std::int64_t time = 0; // seconds since 1970 (UTC)
};

std::filesystem::path PlanLockPath(const std::filesystem::path& planFile);
// The lines "Benutzer=", "Rechner=", "Prozess=", "Sitzung=", "Zeit=" (CR LF ends).
std::string FormatPlanLock(const PlanLockOwner& owner);
// Unknown lines are skipped, unreadable numbers count as 0.
PlanLockOwner ParsePlanLock(const std::string& text);
// "<user> auf dem Rechner <host> seit <dd.mm.yyyy hh:mm>".
std::string DescribePlanLockOwner(const PlanLockOwner& owner);

class PlanFileLock {
public:
    using Clock = std::function<std::time_t()>;
    explicit PlanFileLock(Clock clock = {});
    ~PlanFileLock();
    PlanFileLock(const PlanFileLock&) = delete;
    PlanFileLock& operator=(const PlanFileLock&) = delete;

    // Who else holds the plan file open now: a live lock of another session. A missing,
    // stale or own lock gives none.
    std::optional<PlanLockOwner> OtherHolder(const std::filesystem::path& planFile) const;
    // Releases the lock held so far and locks `planFile`: a free or stale lock file is
    // (re)written as ours. False while another session holds it (the planner opened it anyway)
    // or the lock file cannot be written (a read-only folder): Refresh then tries again.
    bool Acquire(const std::filesystem::path& planFile);
    // Deletes the lock file while it is still ours; no plan file is wanted any more.
    void Release();
    // Rewrites the time of our lock (the window's timer, every kPlanLockRefresh); a plan opened
    // while another session held it takes the lock once that one is gone or stale.
    void Refresh();
    bool held() const { return !m_planFile.empty(); }
    const std::filesystem::path& planFile() const { return m_planFile; }
    const PlanLockOwner& self() const { return m_self; }

    bool isStale(const PlanLockOwner& owner) const;

private:
    bool ours(const std::filesystem::path& planFile) const;

    Clock m_clock;
    PlanLockOwner m_self;
    std::filesystem::path m_planFile; // the lock is ours
    std::filesystem::path m_wanted; // the plan file open for editing
};

// What a plan file looked like on the disk: any change of content, size, time or identity (a
// save by someone else renames a new file over it) gives another stamp.
struct PlanFileStamp {
    bool exists = false;
    std::uintmax_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const PlanFileStamp&) const = default;
};
PlanFileStamp StampOfFile(const std::filesystem::path& file);

} // namespace korva
