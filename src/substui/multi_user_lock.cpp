/*
 * Lets one workstation at a time write to a shared data folder, by means of a small lock file
 * holding a session number, a day and a second. Claim takes a free folder, and Tick, called
 * repeatedly, refreshes an own stamp or watches a foreign one and takes over once it has stood
 * still long enough. MayWrite reads the file again before a save, and Release gives the folder up.
 * State changes go through setState, which mirrors them into the context. Negative states are
 * errors, positive ones mean another session holds the lock. Session notes kept per computer let a
 * restart recognise the lock of its own ended run.
 */
#include "substui/multi_user_lock.h"

#include "plandata/plain_message.h"
#include "platform/files.h"
#include "platform/process_identity.h"
#include "platform/text_lines.h"
#include "substdata/day_numbers.h"
#include "substdata/subst_context.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <ctime>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace korva {
namespace {

constexpr std::uintmax_t kMaxLockFileBytes = 4096;
constexpr int kAttempts = 4;

const char* const kChooseOtherFolder =
    "W\xE4hlen Sie unter Extras/Einstellungen einen anderen Pfad f\xFCr die Vertretungsdaten.";

// Errors not listed, a full disk for example, become Unknown; the LockStateLines overload with an
// error number then names the cause from the errno kept in m_lastError.
int stateOfErrno(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR: return LockState::FolderMissing;
    case EACCES:
    case EPERM:
    case EROFS: return LockState::NoWriteRight;
    case EBUSY:
    case ETXTBSY: return LockState::InUse;
    case EIO:
    case ENODEV:
    case ENXIO:
    case ESTALE:
    case ENOTCONN:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ETIMEDOUT: return LockState::DriveUnreachable;
    default: return LockState::Unknown;
    }
}

// Returns true only when the owner's write bit was missing and could be set, as from 0444 to 0644.
// A file that is already writable gives false, so replaceOurs does not blame the mode bits again.
// lstat keeps a symbolic link from being followed to a file elsewhere.
bool clearWriteProtection(const fs::path& file)
{
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR))
        return false;
    return ::chmod(file.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

// A file busy for a moment (another program reading it) is worth a few more tries.
bool worthRetrying(int err) { return err == EBUSY || err == ETXTBSY || err == EINTR || err == EAGAIN; }

// The rest after trimming must be one whole number: " 42\r" gives 42, while "42x", an empty line
// and a value beyond 32 bits all give 0.
std::int32_t parseLine(std::string line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    std::size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    std::int32_t value = 0;
    const char* first = line.data() + start;
    const char* last = line.data() + line.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc{} || end != last || first == last)
        return 0;
    return value;
}

} // namespace

LockTime SystemLockTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {SystemToday(), local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec};
}

std::string FormatLockFile(std::int32_t session, LockTime time)
{
    return std::to_string(session) + "\r\n" + std::to_string(time.day) + "\r\n" + std::to_string(time.second) +
           "\r\n";
}

// Reads the line order FormatLockFile writes. Missing or unreadable lines stay 0, so an empty or
// cut-off file yields session 0, the same stamp ReadLockFile gives for an unreadable file, and
// ownDeadRun refuses it.
LockStamp ParseLockFile(const std::string& text)
{
    std::int32_t values[3] = {0, 0, 0};
    const std::vector<std::string_view> lines = platform::splitLines(text, platform::LineEnds::Lf);
    for (std::size_t i = 0; i < 3 && i < lines.size(); ++i)
        values[i] = parseLine(std::string(lines[i]));
    return {values[0], values[1], values[2]};
}

std::vector<std::string> LockStateLines(int state)
{
    switch (state) {
    case LockState::Owner: return {};
    case LockState::InUse: return {"Ein anderer Benutzer greift auf die Datei status.txt zu."};
    case LockState::DriveUnreachable:
        return {"Auf das Laufwerk, in dem die Vertretungsdaten gespeichert werden sollen, kann nicht zugegriffen "
                "werden.",
                kChooseOtherFolder};
    case LockState::FolderMissing:
        return {"Der angegebene Pfad f\xFCr die Vertretungsdaten existiert nicht.", kChooseOtherFolder};
    case LockState::NoWriteRight:
        return {"Sie haben auf dem Pfad f\xFCr die Vertretungsdaten keine Schreibrechte.",
                "\xC4ndern Sie die Rechte oder w\xE4hlen Sie unter Extras/Einstellungen einen anderen Pfad f\xFCr die "
                "Vertretungsdaten."};
    default: break;
    }
    // Tick raises the state above ReadOnly as heartbeats go by without a new stamp, so every
    // positive value gets the same text.
    if (state > 0)
        return {"Die Vertretungsdaten werden gerade von einem anderen Benutzer bearbeitet.",
                "Sie k\xF6nnen zwar Ver\xE4nderungen vornehmen, diese werden aber nicht gespeichert.",
                "Einen Vollzugriff auf die Vertretungsdaten haben Sie erst, wenn der andere Benutzer Dremola2 beendet.",
                "Falls doch kein anderer Benutzer auf die Daten zugreift haben Sie nach etwa 2 Min. Vollzugriff."};
    return {"Unbekanntes Problem beim Schreiben von status.txt"};
}

std::string SaveRefusalText(int state)
{
    if (state > 0)
        return "Die Vertretungsdaten wurden nicht gespeichert,\r\nda ein anderer Benutzer gegenw\xE4rtig die "
               "Schreibrechte besitzt.";
    // An error state refuses too: without a lock of our own another workstation may be writing.
    std::string text = "Die Vertretungsdaten wurden nicht gespeichert.";
    for (const std::string& line : LockStateLines(state))
        text += "\r\n" + line;
    return text;
}

std::int32_t RandomSessionNumber()
{
    std::random_device device;
    std::mt19937 generator(device());
    return std::uniform_int_distribution<std::int32_t>(0, 2147483646)(generator);
}

// Clock and tellLost get defaults because they are called without a test; the other callbacks may
// stay empty and are tested where they are used.
MultiUserLock::MultiUserLock(fs::path folder, std::int32_t session, Hooks hooks)
    : m_folder(std::move(folder))
    , m_session(session)
    , m_hooks(std::move(hooks))
{
    if (!m_hooks.clock)
        m_hooks.clock = SystemLockTime;
    if (!m_hooks.tellLost)
        m_hooks.tellLost = [](const std::string& text) { ShowPlainMessage(text); };
}

LockStamp MultiUserLock::ReadLockFile() const
{
    // No folder (its setting could not be read) holds no lock; the working folder is none.
    if (m_folder.empty())
        return {};
    // A missing file is an answer and returns at once. Any other failure may be a passing one, so
    // it is tried four times with 10 ms between tries, at most 30 ms of waiting.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        int err = 0;
        const auto text = platform::readWholeFile(file(), kMaxLockFileBytes, nullptr, &err);
        if (text)
            return ParseLockFile(*text);
        if (err == ENOENT || err == ENOTDIR)
            return {};
        if (attempt + 1 < kAttempts)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // There but unreadable: a foreign lock as far as this workstation can tell.
    return {0, 0, 0};
}

// Notes when this workstation first saw the stamp, by its own clock. Staleness is measured from
// that moment and not from the time inside the file, so workstations whose clocks differ do not
// take a living lock for a dead one.
void MultiUserLock::remember(const LockStamp& stamp)
{
    m_foreign = stamp;
    m_foreignSeenAt = m_hooks.clock().seconds();
}

// Slashes in the host name would point into another folder, so they become underscores. Host "pc7"
// and session 42 give "sitzung_pc7_42.txt"; the host in the name keeps computers sharing the notes
// folder apart.
fs::path SessionNoteFile(const fs::path& notes, std::int32_t session)
{
    std::string host = platform::currentHostName();
    for (char& c : host)
        if (c == '/' || c == '\\')
            c = '_';
    return notes / ("sitzung_" + host + "_" + std::to_string(session) + ".txt");
}

namespace {

// A run's note: session, process, host, data folder and the process's start, one a line.
struct SessionNote {
    std::int32_t session = 0;
    std::int64_t process = 0;
    std::string host;
    fs::path folder;
    std::int64_t started = 0;
};

std::optional<SessionNote> readSessionNote(const fs::path& file)
{
    const auto text = platform::readWholeFile(file, kMaxLockFileBytes);
    if (!text)
        return std::nullopt;
    const std::vector<std::string_view> lines = platform::splitLines(*text, platform::LineEnds::Lf);
    // The first four lines are required; a note without the start time is still accepted, with
    // started left at 0.
    if (lines.size() < 4)
        return std::nullopt;
    auto line = [&lines](std::size_t i) {
        std::string l = i < lines.size() ? std::string(lines[i]) : std::string();
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        return l;
    };
    auto number = [](const std::string& text) {
        std::int64_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        return ec == std::errc{} && end == text.data() + text.size() ? value : 0;
    };
    SessionNote note;
    note.session = parseLine(line(0));
    note.process = number(line(1));
    note.host = line(2);
    note.folder = line(3);
    note.started = number(line(4));
    return note;
}

// The run that wrote the note has ended: its process is gone, or the number now belongs to a
// process that started later.
bool runEnded(const SessionNote& note)
{
    // A process number that could not be read is 0 and never counts as ended, nor does this very
    // process.
    return note.process > 0 && note.process != platform::currentProcessId() &&
           !platform::processRunning(note.process, note.started);
}

// Appending an empty part gives both paths a trailing separator, so "/data" and "/data/" compare
// equal. The comparison is textual and does not resolve links.
bool sameFolder(const fs::path& a, const fs::path& b) { return (a / "").lexically_normal() == (b / "").lexically_normal(); }

} // namespace

// True only when the lock's session has a note on this computer that names the same session, host
// and data folder and whose process is gone. Claim may then replace the lock without waiting for
// it to go stale. An unknown host name proves nothing and gives false.
bool MultiUserLock::ownDeadRun(const LockStamp& stamp) const
{
    if (m_hooks.sessionNotes.empty() || stamp.session <= 0)
        return false;
    const std::optional<SessionNote> note = readSessionNote(SessionNoteFile(m_hooks.sessionNotes, stamp.session));
    const std::string host = platform::currentHostName();
    return note && note->session == stamp.session && !host.empty() && note->host == host &&
           sameFolder(note->folder, m_folder) && runEnded(*note);
}

void MultiUserLock::removeDeadRunsNotes(const LockStamp& stamp) const
{
    // Notes of this folder's runs that ended and no longer hold its lock: nothing will ask for them.
    if (m_hooks.sessionNotes.empty())
        return;
    // The name for session 0, "sitzung_pc7_0.txt", loses its last five characters and leaves
    // "sitzung_pc7_", the common start of this host's notes.
    const std::string prefix = SessionNoteFile(m_hooks.sessionNotes, 0).filename().string();
    const std::string stem = prefix.substr(0, prefix.size() - std::string_view("0.txt").size());
    std::error_code ec;
    std::vector<fs::path> gone;
    for (fs::directory_iterator it(m_hooks.sessionNotes, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(stem) || !name.ends_with(".txt"))
            continue;
        const std::optional<SessionNote> note = readSessionNote(it->path());
        // The note of the session still named in the lock file must stay: Claim calls this first
        // and needs that note afterwards in ownDeadRun. Files are collected here and removed after
        // the loop, so the directory does not change while it is being listed.
        if (note && note->session != stamp.session && note->session != m_session && sameFolder(note->folder, m_folder) &&
            runEnded(*note))
            gone.push_back(it->path());
    }
    for (const fs::path& file : gone)
        fs::remove(file, ec);
}

void MultiUserLock::writeSessionNote()
{
    if (m_hooks.sessionNotes.empty() || m_noteWritten)
        return;
    // Set before writing, so a notes folder that cannot be written is not tried again at every
    // heartbeat. MoveToFolder clears the flag to have the note written anew.
    m_noteWritten = true;
    std::error_code ec;
    fs::create_directories(m_hooks.sessionNotes, ec);
    const std::int64_t process = platform::currentProcessId();
    platform::writeFileAtomically(SessionNoteFile(m_hooks.sessionNotes, m_session),
                                  std::to_string(m_session) + "\r\n" + std::to_string(process) + "\r\n" +
                                      platform::currentHostName() + "\r\n" + m_folder.string() + "\r\n" +
                                      std::to_string(platform::processStartTime(process)) + "\r\n");
}

void MultiUserLock::removeSessionNote()
{
    if (m_hooks.sessionNotes.empty() || !m_noteWritten)
        return;
    m_noteWritten = false;
    std::error_code ec;
    fs::remove(SessionNoteFile(m_hooks.sessionNotes, m_session), ec);
}

// Becoming owner writes the session note and clears the last error. An error state leaves
// m_keptOwnership as it is, since keepOrSet sets it just before coming here; owner and read-only
// states end it. With show false the window is not told, but the context's write flag still
// follows.
void MultiUserLock::setState(int state, bool show)
{
    m_state = state;
    if (state == LockState::Owner)
        writeSessionNote();
    if (state >= LockState::Owner)
        m_keptOwnership = false;
    if (state == LockState::Owner)
        m_lastError = 0;
    if (m_ctx)
        m_ctx->Schreibrecht = state == LockState::Owner;
    if (show && m_hooks.showState)
        m_hooks.showState(state);
}

// Reads the lock file back to see whose session it really holds, because another workstation may
// have written in between. ReadLockFile works on m_folder, which is therefore swapped for the
// moment. A foreign stamp is remembered, so callers that get ReadOnly find the winner in
// m_foreign.
int MultiUserLock::confirm(const fs::path& folder)
{
    const fs::path saved = m_folder;
    m_folder = folder;
    const LockStamp back = ReadLockFile();
    m_folder = saved;
    if (back.session == m_session)
        return LockState::Owner;
    remember(back);
    return LockState::ReadOnly;
}

// Exclusive creation lets only one of several workstations create the file. The caller must have
// found the folder without a lock file; an existing one is not overwritten here but read by
// confirm.
int MultiUserLock::claimFree(const fs::path& folder)
{
    if (folder.empty())
        return LockState::FolderMissing;
    const std::string text = FormatLockFile(m_session, m_hooks.clock());
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const platform::FileResult created = platform::createFileExclusively(folder / kLockFileName, text);
        if (created)
            return confirm(folder);
        if (created.errorNumber == EEXIST)
            return confirm(folder); // another workstation was quicker
        m_lastError = created.errorNumber;
        if (!worthRetrying(created.errorNumber))
            return stateOfErrno(created.errorNumber);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return LockState::InUse;
}

// Overwrites the lock file without looking at its content first. Callers must already have judged
// it to be their own, stale, or left by an ended run of this computer.
int MultiUserLock::replaceOurs()
{
    const std::string text = FormatLockFile(m_session, m_hooks.clock());
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const platform::FileResult written = platform::writeFileAtomically(file(), text);
        if (written)
            return confirm(m_folder);
        m_lastError = written.errorNumber;
        // A write-protected lock file of our own is made writable; the next attempt writes it.
        if (written.errorNumber == EACCES && clearWriteProtection(file()))
            continue;
        if (!worthRetrying(written.errorNumber))
            return stateOfErrno(written.errorNumber);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return LockState::InUse;
}

int MultiUserLock::Claim()
{
    m_released = false;
    m_takeoverPending = false;
    m_tookOverDeadRun = false;
    const LockStamp stamp = ReadLockFile();
    removeDeadRunsNotes(stamp);
    std::error_code ec;
    if (!fs::is_directory(m_folder, ec))
        // A folder that is not there is missing; one that cannot even be looked at (a share
        // whose server is gone) is on a drive that cannot be reached.
        setState(!ec || ec.value() == ENOENT || ec.value() == ENOTDIR ? LockState::FolderMissing
                                                                      : stateOfErrno(ec.value()),
                 false);
    else if (stamp.absent())
        setState(claimFree(m_folder), false);
    else if (ownDeadRun(stamp)) {
        // Nobody else can be writing: the lock was this computer's, and its run is gone.
        const int result = replaceOurs();
        m_tookOverDeadRun = result == LockState::Owner;
        if (m_tookOverDeadRun) {
            std::error_code removed;
            fs::remove(SessionNoteFile(m_hooks.sessionNotes, stamp.session), removed);
        }
        setState(result, false);
    } else {
        remember(stamp);
        setState(LockState::ReadOnly, false);
    }
    // The branches above set the state silently; this call reports the outcome to the window once.
    setState(m_state, true);
    return m_state;
}

void MultiUserLock::keepOrSet(int result)
{
    // Only the owner's own file failed: nobody else holds the folder, so the lock is kept.
    if (result < 0)
        m_keptOwnership = true;
    // A successful heartbeat stays silent so the window is not notified at each beat; an error is
    // shown.
    setState(result, result != LockState::Owner);
}

// Runs when an error state meets a lock file that is gone or carries this session. If ownership
// had been kept and another session now turns out to hold the folder, the user must be told of the
// loss; otherwise an ordinary state change is enough.
void MultiUserLock::retryAfterError(const LockStamp& stamp)
{
    const bool kept = m_keptOwnership;
    const int result = stamp.absent() ? claimFree(m_folder) : replaceOurs();
    if (result == LockState::ReadOnly && kept)
        lost(m_foreign);
    else
        setState(result, true);
}

std::vector<std::string> LockStateLines(int state, int errorNumber)
{
    if (state >= 0 || errorNumber == 0)
        return LockStateLines(state);
    // A problem without a state of its own is named by its cause, not called unknown.
    if (state == LockState::Unknown) {
        std::vector<std::string> lines{"Die Datei status.txt konnte nicht geschrieben werden: " +
                                       platform::describeErrno(errorNumber) + "."};
        if (errorNumber == ENOSPC || errorNumber == EDQUOT)
            lines.push_back("Geben Sie auf dem Laufwerk der Vertretungsdaten Platz frei.");
        return lines;
    }
    std::vector<std::string> lines = LockStateLines(state);
    lines.push_back("Ursache: " + platform::describeErrno(errorNumber) + ".");
    return lines;
}

std::vector<std::string> MultiUserLock::StateLines() const
{
    std::vector<std::string> lines = LockStateLines(m_state, m_lastError);
    if (m_keptOwnership)
        lines.push_back(kKeptOwnershipText);
    return lines;
}

// Takes the state as an argument because a refused MoveToFolder returns its result without
// changing m_state. RefusalText speaks for the current state instead and can add the line about
// kept ownership.
std::string MultiUserLock::ClaimRefusalText(int state) const
{
    if (state > 0)
        return SaveRefusalText(state);
    std::string text = "Die Vertretungsdaten wurden nicht gespeichert.";
    for (const std::string& line : LockStateLines(state, m_lastError))
        text += "\r\n" + line;
    return text;
}

std::string MultiUserLock::RefusalText() const
{
    if (m_state > 0)
        return SaveRefusalText(m_state);
    std::string text = "Die Vertretungsdaten wurden nicht gespeichert.";
    for (const std::string& line : StateLines())
        text += "\r\n" + line;
    return text;
}

// The state changes before the message, so anything asking during tellLost already finds the write
// right withdrawn.
void MultiUserLock::lost(const LockStamp& stamp)
{
    remember(stamp);
    setState(LockState::ReadOnly, true);
    m_hooks.tellLost(kLockLostText);
}

void MultiUserLock::takeOver(const LockStamp& judged)
{
    m_takeoverPending = false;
    // Judge the file once more right before replacing it: an owner that came back keeps it.
    const LockStamp now = ReadLockFile();
    int result;
    if (now.absent())
        result = claimFree(m_folder);
    else if (now.session == judged.session && now.sameMoment(judged))
        result = replaceOurs();
    else {
        remember(now);
        setState(LockState::ReadOnly, true);
        return;
    }
    // The data is reloaded before the state becomes Owner: until then the context's write flag
    // stays off, and what the previous owner saved is not overwritten from an outdated copy.
    if (result == LockState::Owner && m_hooks.reloadAfterTakeover)
        m_hooks.reloadAfterTakeover();
    setState(result, true);
}

// One heartbeat. An error state tries the lock file again, an owner checks for a foreign session
// and then renews its stamp, and a reader measures how long the foreign stamp has stood still. A
// released lock does nothing.
void MultiUserLock::Tick()
{
    if (m_released)
        return;
    const LockStamp stamp = ReadLockFile();
    if (m_state < 0) {
        if (stamp.absent() || stamp.session == m_session)
            retryAfterError(stamp);
        else if (m_keptOwnership)
            lost(stamp); // the kept lock went stale for the others meanwhile
        return;
    }
    if (m_state == LockState::Owner) {
        if (!stamp.absent() && stamp.session != m_session) {
            lost(stamp);
            return;
        }
        // A deleted file is claimed anew the exclusive way, so a workstation claiming the
        // free folder at the same moment cannot be overwritten.
        const int result = stamp.absent() ? claimFree(m_folder) : replaceOurs();
        if (result == LockState::ReadOnly)
            lost(m_foreign);
        else
            keepOrSet(result);
        return;
    }
    if (m_hooks.dayOpen && !m_hooks.dayOpen())
        return;
    bool due = stamp.absent();
    if (!due) {
        // A changed stamp shows the other session is alive, so the waiting starts over from now.
        if (stamp.session != m_foreign.session || !stamp.sameMoment(m_foreign)) {
            remember(stamp);
            setState(LockState::ReadOnly, false);
            return;
        }
        const std::int64_t age = m_hooks.clock().seconds() - m_foreignSeenAt;
        if (age < 0) { // the clock went back: judge the stamp from now on
            remember(stamp);
            setState(LockState::ReadOnly, false);
            return;
        }
        // Shows the waiting as a state: an age of two and a half heartbeats gives ReadOnly + 2,
        // and four is the most. The takeover itself depends on the age, not on this number.
        const std::int64_t beats = std::min<std::int64_t>(age / kLockHeartbeatSeconds, 4);
        setState(LockState::ReadOnly + static_cast<int>(beats), false);
        due = age >= kLockStaleSeconds;
    }
    if (!due)
        return;
    // A takeover may reload the data, which must not happen beneath an open dialog. It is left
    // pending for RetryTakeover or a later tick.
    if (m_hooks.modalOpen && m_hooks.modalOpen()) {
        m_takeoverPending = true;
        return;
    }
    takeOver(stamp.absent() ? stamp : m_foreign);
}

// Carries out a takeover that a dialog held up. The file is read again because the owner may have
// renewed its stamp meanwhile; a different stamp cancels the takeover and starts the waiting anew.
void MultiUserLock::RetryTakeover()
{
    if (!m_takeoverPending || m_released || (m_hooks.modalOpen && m_hooks.modalOpen()))
        return;
    const LockStamp stamp = ReadLockFile();
    if (stamp.absent() || (stamp.session == m_foreign.session && stamp.sameMoment(m_foreign)))
        takeOver(stamp);
    else {
        m_takeoverPending = false;
        remember(stamp);
        setState(LockState::ReadOnly, true);
    }
}

// Decides from the lock file and not from m_state alone, since another workstation may have taken
// the folder since the last tick. The call can change the state, show a message and write the lock
// file, so it is more than a query.
bool MultiUserLock::MayWrite()
{
    if (m_released)
        return false;
    if (m_state < 0 && m_keptOwnership) {
        // A save is a good moment to try the lock file again, before the next heartbeat.
        const LockStamp stamp = ReadLockFile();
        if (stamp.absent() || stamp.session == m_session)
            retryAfterError(stamp);
        else
            lost(stamp);
        return m_state == LockState::Owner;
    }
    if (m_state != LockState::Owner)
        return false;
    const LockStamp stamp = ReadLockFile();
    if (stamp.session == m_session)
        return true;
    if (stamp.absent()) {
        // Someone deleted the file; nobody holds the folder, so claim it the normal way.
        const int result = claimFree(m_folder);
        if (result == LockState::ReadOnly)
            lost(m_foreign);
        else
            keepOrSet(result);
        return m_state == LockState::Owner;
    }
    lost(stamp);
    return false;
}

// Deletes the lock file only if it still carries this session; a foreign lock stays. Unknown is an
// error state and would leave m_keptOwnership standing, so that flag is cleared by hand first.
void MultiUserLock::Release()
{
    if (!m_released && ReadLockFile().session == m_session) {
        std::error_code ec;
        fs::remove(file(), ec);
    }
    removeSessionNote();
    m_released = true;
    m_takeoverPending = false;
    m_keptOwnership = false;
    setState(LockState::Unknown, false);
}

// Release must come first because it works on the old m_folder. The old lock is gone even when the
// new folder cannot be claimed, unlike in MoveToFolder.
int MultiUserLock::SwitchFolder(const fs::path& folder)
{
    Release();
    m_folder = folder;
    return Claim();
}

// Claims the new folder before giving up the old one, so a refused move returns its reason and
// leaves the present state and lock file alone. A foreign lock in the new folder is not waited
// for: the result is ReadOnly at once.
int MultiUserLock::MoveToFolder(const fs::path& folder)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return LockState::FolderMissing;
    const fs::path newFile = folder / kLockFileName;
    const fs::path saved = m_folder;
    m_folder = folder;
    const LockStamp there = ReadLockFile();
    int result;
    if (there.absent())
        result = claimFree(folder);
    else if (there.session == m_session)
        result = replaceOurs();
    else
        result = LockState::ReadOnly;
    // Swapped back so that file() names the old lock file again, for the removal below and for
    // later heartbeats after a refused move.
    m_folder = saved;
    if (result != LockState::Owner)
        return result;
    // The new folder is ours: only now give up the old one.
    if (!m_released && ReadLockFile().session == m_session)
        fs::remove(file(), ec);
    m_folder = folder;
    m_released = false;
    m_noteWritten = false; // the note names the new folder
    setState(LockState::Owner, true);
    return result;
}

// The guard captures this and m_ctx keeps a plain pointer, so the lock and the context must both
// stay alive and in place while they are connected. The write flag is set here because earlier
// state changes had no context to reach; it shows the last known state, while the guard reads the
// lock file anew.
void MultiUserLock::InstallWriteGuard(SubstContext& ctx)
{
    m_ctx = &ctx;
    ctx.Schreibrecht = m_state == LockState::Owner;
    ctx.WriteGuard = [this] { return MayWrite(); };
}

} // namespace korva
