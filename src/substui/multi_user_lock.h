#pragma once
// The lock that lets only one workstation write the substitution data of a folder. The lock
// file "status.txt" holds the owner's session number and the moment of its last heartbeat
// (day number, second of the day); the owner rewrites it every 30 seconds. A free folder is
// claimed by creating the file exclusively, so of two workstations starting at once only one
// wins; a stamp that stops changing for two minutes (by this workstation's own clock, so the
// clocks of the workstations need not agree) is taken over by replacing the file in one step.
// Every claim is confirmed by reading the file back.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace korva {

class SubstContext;

inline constexpr const char* kLockFileName = "status.txt";

// The lock state: 0 owner, 1..4 read-only (how long the foreign stamp has stood still, in
// heartbeats), negative an error that keeps this workstation from writing.
namespace LockState {
inline constexpr int Unknown = -9;
inline constexpr int InUse = -4;
inline constexpr int DriveUnreachable = -3;
inline constexpr int FolderMissing = -2;
inline constexpr int NoWriteRight = -1;
inline constexpr int Owner = 0;
inline constexpr int ReadOnly = 1;
inline constexpr int Takeover = 5;
} // namespace LockState

inline constexpr int kLockHeartbeatSeconds = 30;
// A foreign stamp that has not changed for this long belongs to a program that is gone.
inline constexpr int kLockStaleSeconds = 4 * kLockHeartbeatSeconds;

// A moment as the lock file records it: days since 30.12.1899 and the second of that day.
struct LockTime {
    std::int32_t day = 0;
    std::int32_t second = 0;
    std::int64_t seconds() const { return std::int64_t{day} * 86400 + second; }
};
LockTime SystemLockTime();

// What the lock file says; session -1 when there is no file, 0 when it cannot be read.
struct LockStamp {
    std::int32_t session = -1;
    std::int32_t day = 0;
    std::int32_t second = 0;
    bool absent() const { return session == -1; }
    bool sameMoment(const LockStamp& other) const { return day == other.day && second == other.second; }
};

// The three lines of a lock file (CR LF ends).
std::string FormatLockFile(std::int32_t session, LockTime time);
LockStamp ParseLockFile(const std::string& text);

// The lines of the read-only panel for a state; none for the owner.
std::vector<std::string> LockStateLines(int state);
// The same with the errno value of the failed write of the lock file that led to it (0: none
// known): the cause is named, and a problem without a state of its own by its cause alone.
std::vector<std::string> LockStateLines(int state, int errorNumber);
// Why "Alles speichern" wrote nothing in that state.
std::string SaveRefusalText(int state);
// Added to the lines of an error state while this workstation still holds the lock: only its
// lock file could not be written, so the edits stay and the heartbeat tries again.
inline constexpr const char* kKeptOwnershipText =
    "Ihre \xC4nderungen bleiben erhalten. Die Datei status.txt wird alle 30 Sekunden neu geschrieben; sobald "
    "das gelingt, k\xF6nnen Sie wieder speichern.";
// Shown when another workstation has taken the lock from this one.
inline constexpr const char* kLockLostText = "Ein anderer Benutzer greift auf die gleichen Daten zu!";

// The note of one run in the notes folder: "sitzung_<host>_<session>.txt".
std::filesystem::path SessionNoteFile(const std::filesystem::path& notes, std::int32_t session);

// A random session number 0 .. 2^31 - 2.
std::int32_t RandomSessionNumber();

class MultiUserLock {
public:
    struct Hooks {
        std::function<LockTime()> clock = SystemLockTime;
        // True while a modal dialog is open: a takeover reloads every day record and so waits
        // until the dialog that may be editing one has closed.
        std::function<bool()> modalOpen;
        // True while a day record is open; a read-only workstation watches the file only then.
        std::function<bool()> dayOpen;
        // Reloads what the previous owner may have written (after a takeover).
        std::function<void()> reloadAfterTakeover;
        // Shows the state (read-only panel, saving commands).
        std::function<void(int state)> showState;
        // Tells the user that another workstation took the lock; a plain message by default.
        std::function<void(const std::string&)> tellLost;
        // The folder where the runs of this user note the lock they hold: one note a run
        // (SessionNoteFile), naming its session, process, host, folder and the process's start.
        // A start that finds the folder's lock held by a session noted there whose process is
        // gone takes it at once: a run of this user on this computer that crashed.
        std::filesystem::path sessionNotes;
    };

    MultiUserLock(std::filesystem::path folder, std::int32_t session, Hooks hooks);

    int state() const { return m_state; }
    std::int32_t session() const { return m_session; }
    const std::filesystem::path& folder() const { return m_folder; }
    std::filesystem::path file() const { return m_folder / kLockFileName; }
    // The owner's lock file could not be written (a full disk, a lost write right), yet nobody
    // else holds the folder: the write right waits for the next successful heartbeat, and the
    // edits made meanwhile are this workstation's to save.
    bool keepsOwnership() const { return m_keptOwnership; }
    // The errno value of the last failed write of the lock file (0 when the last one succeeded).
    int lastError() const { return m_lastError; }
    // The lines of the read-only panel: those of the state, the cause of a failed write and,
    // while the lock is kept, that the edits stay.
    std::vector<std::string> StateLines() const;
    // Why saving wrote nothing, with the same cause.
    std::string RefusalText() const;
    // Why a claim of another folder (MoveToFolder) that ended in `state` lets nothing be saved there.
    std::string ClaimRefusalText(int state) const;
    // The claim at start found the lock of this computer's own run that ended without releasing it.
    bool tookOverOwnDeadRun() const { return m_tookOverDeadRun; }
    // A takeover was due while a modal dialog was open; RetryTakeover carries it out.
    bool takeoverPending() const { return m_takeoverPending; }

    LockStamp ReadLockFile() const;

    // At start: a free folder is claimed, any lock file found (also a stale one) makes this
    // workstation read-only. Shows the state; returns it.
    int Claim();
    // The heartbeat, every 30 seconds: only the lock file is read and written.
    void Tick();
    // A takeover that waited for a modal dialog, once the dialog has closed.
    void RetryTakeover();

    // The one write predicate: this session owns the lock and the file still says so. A lock
    // found lost turns this workstation read-only (and tells the user).
    bool MayWrite();

    // Deletes the lock file when it is ours, whatever the state; this session writes no more.
    void Release();
    // Backup import and sandbox: leaves this folder (its lock released) and claims the other
    // one as at start.
    int SwitchFolder(const std::filesystem::path& folder);
    // Saving into another folder: claims that folder's lock first; only when it is ours is the
    // lock of this folder released. A refused claim leaves everything as it was and returns the
    // state of the refused claim.
    int MoveToFolder(const std::filesystem::path& folder);

    // Makes the lock the write guard of the substitution data.
    void InstallWriteGuard(SubstContext& ctx);

private:
    int claimFree(const std::filesystem::path& folder);
    // An error state's retry: the lock file is written again where it is absent or ours.
    void retryAfterError(const LockStamp& stamp);
    void keepOrSet(int result);
    bool ownDeadRun(const LockStamp& stamp) const;
    void removeDeadRunsNotes(const LockStamp& stamp) const;
    void writeSessionNote();
    void removeSessionNote();
    int replaceOurs();
    int confirm(const std::filesystem::path& folder);
    void remember(const LockStamp& stamp);
    void setState(int state, bool show);
    void takeOver(const LockStamp& judged);
    void lost(const LockStamp& stamp);

    std::filesystem::path m_folder;
    std::int32_t m_session;
    Hooks m_hooks;
    int m_state = LockState::Unknown;
    LockStamp m_foreign{0, 0, 0};
    std::int64_t m_foreignSeenAt = 0; // our clock, when the foreign stamp was first seen
    bool m_takeoverPending = false;
    bool m_released = false;
    bool m_keptOwnership = false;
    bool m_tookOverDeadRun = false;
    bool m_noteWritten = false;
    int m_lastError = 0;
    SubstContext* m_ctx = nullptr;
};

} // namespace korva
