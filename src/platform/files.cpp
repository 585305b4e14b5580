/*
 * Reads files whole, replaces them atomically and finds or creates the folders they live in. A
 * replacing write resolves links to the real target, writes and flushes a temporary sibling,
 * renames it over the target and flushes the folder; the order matters, since the rename may only
 * publish data already on the disk. Creating, renaming and syncing go through the object behind
 * g_steps, while stat, access and unlink go to the system directly. Failed writes come back as
 * results carrying the errno value.
 */
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform {
namespace {

fs::path g_programFolderOverride;
FileSteps g_realSteps;
FileSteps* g_steps = &g_realSteps;

// Names the temporary file beside its target, because a rename is atomic only within one file
// system. The suffix is 13 characters plus the terminating NUL, so it fits the 16-byte buffer.
std::string temporarySibling(const fs::path& path)
{
    static std::mt19937 rng{std::random_device{}()};
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(rng()));
    return path.string() + suffix;
}

// "<target>.<8 hex digits>.tmp", as temporarySibling names it; any target when `target` is empty.
bool isTemporaryName(const std::string& name, const std::string& target)
{
    // Dot, eight digits and ".tmp" make 13. In "a.txt.0123abcd.tmp" (18 characters) the dot must
    // stand at index 18 - 13 = 5 and the digits start at 6. A name of exactly 13 characters has no
    // target part and is refused.
    constexpr std::size_t kTail = 1 + 8 + 4;
    if (name.size() <= kTail || !name.ends_with(".tmp") || name[name.size() - kTail] != '.')
        return false;
    if (!target.empty() && (name.size() != target.size() + kTail || !name.starts_with(target)))
        return false;
    const std::string_view digits = std::string_view(name).substr(name.size() - kTail + 1, 8);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Where a write of `path` really goes: a symbolic link is followed to the file it names, so
// that the link stays a link and the file behind it gets the new content. None for a loop.
std::optional<fs::path> writeTarget(const fs::path& path)
{
    fs::path current = path;
    for (int depth = 0; depth < 40; ++depth) {
        std::error_code ec;
        if (!fs::is_symlink(current, ec))
            return current;
        const fs::path link = fs::read_symlink(current, ec);
        if (ec)
            return current;
        // A relative link counts from the folder holding the link: /a/plan pointing to ../b/plan
        // continues as /a/../b/plan.
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    return std::nullopt;
}

} // namespace

std::size_t removeStaleTemporaryFiles(const fs::path& folder, std::chrono::minutes minimumAge, const std::string& target)
{
    const auto limit = fs::file_time_type::clock::now() - minimumAge;
    // Names are collected first and removed afterwards, since it is unspecified whether a running
    // directory iteration notices deletions.
    std::vector<fs::path> stale;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        // is_regular_file follows links, so links have to be ruled out separately.
        if (!isTemporaryName(it->path().filename().string(), target) || it->is_symlink(fileError) ||
            !it->is_regular_file(fileError))
            continue;
        const auto written = fs::last_write_time(it->path(), fileError);
        if (!fileError && written < limit)
            stale.push_back(it->path());
    }
    std::size_t removed = 0;
    for (const fs::path& file : stale) {
        std::error_code removeError;
        if (fs::remove(file, removeError))
            ++removed;
    }
    return removed;
}

std::string describeErrno(int err)
{
    switch (err) {
    case ENOENT: return "Datei oder Ordner nicht gefunden";
    case EACCES:
    case EPERM: return "Zugriff verweigert";
    case ENOSPC: return "Kein Platz mehr auf dem Datentr\xE4ger";
    case EROFS: return "Datentr\xE4ger ist schreibgesch\xFCtzt";
    case EISDIR: return "Der Name bezeichnet einen Ordner";
    case ENOTDIR: return "Ein Teil des Pfades ist kein Ordner";
    case EBUSY: return "Datei wird von einem anderen Programm benutzt";
    case EIO: return "Ein-/Ausgabefehler";
    case EFBIG: return "Datei ist zu gro\xDF";
    case ENAMETOOLONG: return "Dateiname ist zu lang";
    case ELOOP: return "Zu viele symbolische Verkn\xFCpfungen";
    case EDQUOT: return "Das Speicherkontingent auf dem Datentr\xE4ger ist ersch\xF6pft";
    default: break;
    }
    return "Fehler " + std::to_string(err);
}

std::optional<std::string> readWholeFile(const fs::path& path, std::uintmax_t maxBytes, std::string* error,
                                         int* errorNumber)
{
    auto fail = [&](int err) -> std::optional<std::string> {
        if (error)
            *error = describeErrno(err);
        if (errorNumber)
            *errorNumber = err;
        return std::nullopt;
    };
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return fail(EISDIR);
    // fopen need not set errno on every failure; clearing it keeps an older value from being
    // reported as the cause.
    errno = 0;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return fail(errno ? errno : ENOENT);
    std::string data;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // Checked before appending, so the text in memory never exceeds the limit: with maxBytes
        // 100 a file of 100 bytes passes and one of 101 gives EFBIG.
        if (data.size() + n > maxBytes) {
            std::fclose(f);
            return fail(EFBIG);
        }
        data.append(buffer, n);
    }
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart. errno
    // is saved before fclose can change it.
    const bool failed = std::ferror(f);
    const int err = errno ? errno : EIO;
    std::fclose(f);
    if (failed)
        return fail(err);
    return data;
}

FileResult FileSteps::createFile(const fs::path& path, std::string_view data, unsigned permissions)
{
    const mode_t mode = static_cast<mode_t>(permissions & 07777);
    // O_EXCL makes an existing name fail with EEXIST, even a dangling link, so nothing is
    // overwritten or followed here.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return FileResult::failure(errno);
    // The umask may only have narrowed the mode; set it exactly before any data is in the file.
    if (::fchmod(fd, mode) != 0) {
        // close and unlink may change errno, so the cause is saved first.
        const int err = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return FileResult::failure(err);
    }
    size_t done = 0;
    while (done < data.size()) {
        // write may take only part of the data: if 6 of 10 bytes went out, the next round sends 4
        // from offset 6. An interrupted call that wrote nothing is simply repeated.
        const ssize_t w = ::write(fd, data.data() + done, data.size() - done);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            ::unlink(path.c_str());
            return FileResult::failure(err);
        }
        done += static_cast<size_t>(w);
    }
    // A file the disk could not take whole is not left behind: an empty lock file would pass
    // for a foreign one.
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return FileResult::failure(err);
    }
    // A delayed write error can surface at close. The descriptor is not closed a second time,
    // because its number may already belong to another file.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(path.c_str());
        return FileResult::failure(err);
    }
    return {};
}

FileResult FileSteps::replaceFile(const fs::path& from, const fs::path& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return FileResult::failure(errno);
    return {};
}

FileResult FileSteps::syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FileResult::failure(errno);
    int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // Some file systems cannot sync a folder at all; there the rename is as safe as it gets.
    if (err == EINVAL || err == ENOTSUP)
        err = 0;
    return err ? FileResult::failure(err) : FileResult{};
}

FileSteps* setFileStepsForTests(FileSteps* steps)
{
    // The real steps are reported as nullptr, so passing the result back in restores what was
    // there before. The installed object stays the caller's and has to outlive its use.
    FileSteps* previous = g_steps == &g_realSteps ? nullptr : g_steps;
    g_steps = steps ? steps : &g_realSteps;
    return previous;
}

// Does everything except the rename. Early returns leave m_temporary empty, so the destructor has
// nothing to unlink, and commit() hands back the failure kept in m_written.
PendingFile::PendingFile(const fs::path& path, std::string_view data)
{
    const std::optional<fs::path> target = writeTarget(path);
    if (!target) {
        m_written = FileResult::failure(ELOOP);
        return;
    }
    m_path = *target;
    // A file being replaced keeps a stricter mode, never a wider one.
    unsigned permissions = kMaxFilePermissions;
    struct stat old {};
    // Mode bits and access are both asked: for root, access() succeeds even on a 0444 file, while
    // a 0644 file of another user has a write bit but refuses this one.
    if (::stat(m_path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        // The rename would replace a write-protected file in a writable folder without a word.
        if ((old.st_mode & 0222) == 0 || (::access(m_path.c_str(), W_OK) != 0 && errno == EACCES)) {
            m_written = {false, kWriteProtectedFileText, EACCES};
            return;
        }
        permissions &= static_cast<unsigned>(old.st_mode);
    }
    m_temporary = temporarySibling(m_path);
    m_written = g_steps->createFile(m_temporary, data, permissions);
}

PendingFile::~PendingFile()
{
    if (!m_committed && !m_temporary.empty())
        ::unlink(m_temporary.c_str());
}

FileResult PendingFile::commit()
{
    if (!m_written)
        return m_written;
    const FileResult replaced = g_steps->replaceFile(m_temporary, m_path);
    // Set from the rename alone: once it succeeded, the temporary name is gone. If the folder sync
    // then fails, commit() reports failure although the new content is already in place.
    m_committed = replaced.ok;
    if (!replaced)
        return replaced;
    // The new file is in place, but its name only lasts once the folder is on the disk.
    const fs::path folder = m_path.parent_path();
    return g_steps->syncFolder(folder.empty() ? fs::path(".") : folder);
}

FileResult writeFileAtomically(const fs::path& path, std::string_view data)
{
    PendingFile file(path, data);
    return file.commit();
}

FileResult createFileExclusively(const fs::path& path, std::string_view data)
{
    // Writes straight to the final name without a temporary file, because a rename would replace
    // an existing file instead of failing.
    return g_steps->createFile(path, data, kMaxFilePermissions);
}

fs::path programFolder()
{
    if (!g_programFolderOverride.empty())
        return g_programFolderOverride;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return fs::current_path(ec);
    return exe.parent_path();
}

void setProgramFolderForTests(const fs::path& folder)
{
    g_programFolderOverride = folder;
}

bool createPrivateFolder(const fs::path& folder)
{
    // The umask may narrow the mode further, never widen it.
    if (::mkdir(folder.c_str(), static_cast<mode_t>(kMaxFolderPermissions)) != 0 && errno != EEXIST)
        return false;
    std::error_code ec;
    // EEXIST is also what a plain file of that name gives, so the type decides.
    return fs::is_directory(folder, ec);
}

fs::path createOwnTemporaryFolder(const fs::path& parent, std::string_view prefix)
{
    // mkdtemp overwrites the six X in place, hence a modifiable string that is read only after the
    // call.
    std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
    return ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

bool isWritableFolder(const fs::path& folder)
{
    // Creating an entry needs search permission on the folder as well as write permission.
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

fs::path settingsFolder(std::string_view programName)
{
    const fs::path program = programFolder();
    if (isWritableFolder(program))
        return program;
    fs::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".config";
    else
        base = fs::temp_directory_path();
    const fs::path folder = base / std::string(programName);
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder;
}

namespace {

// Only ASCII letters are folded: a byte of a multi-byte character must never match another one.
bool sameNameIgnoringCase(const std::string& a, const std::string& b)
{
    // The size comparison comes first because equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return fold(x) == fold(y);
           });
}

} // namespace

std::filesystem::path findFileIgnoringCase(const std::filesystem::path& folder, const std::filesystem::path& name)
{
    const std::filesystem::path exact = folder.empty() ? name : folder / name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(exact, ec))
        return exact;
    const std::string wanted = name.filename().string();
    std::string best;
    for (auto it = std::filesystem::directory_iterator(folder.empty() ? std::filesystem::path(".") : folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        const std::string candidate = it->path().filename().string();
        // Directory order is arbitrary, so the smallest name wins: for "plan.dat" among "Plan.dat"
        // and "PLAN.DAT" the result is "PLAN.DAT", as 'L' sorts before 'l'.
        if (sameNameIgnoringCase(candidate, wanted) && (best.empty() || candidate < best))
            best = candidate;
    }
    if (best.empty())
        return exact;
    return folder.empty() ? std::filesystem::path(best) : folder / best;
}

} // namespace platform
