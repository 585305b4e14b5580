#pragma once
// File helpers shared by every writer: whole-file reads, atomic replacement, folders.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// German cause text for an errno value.
std::string describeErrno(int err);

struct FileResult {
    bool ok = true;
    std::string error; // German text of the cause (Windows-1252) when !ok
    int errorNumber = 0; // the errno value of the failed step, where one is known

    explicit operator bool() const { return ok; }
    static FileResult failure(std::string cause) { return {false, std::move(cause)}; }
    static FileResult failure(int err) { return {false, describeErrno(err), err}; }
};

// Reads the whole file, refusing files larger than `maxBytes` (the cause then is EFBIG). On
// failure `error` gets the German cause and `errorNumber` the errno value. Every reader of a
// whole file goes through here.
std::optional<std::string> readWholeFile(const std::filesystem::path& path,
                                         std::uintmax_t maxBytes, std::string* error = nullptr,
                                         int* errorNumber = nullptr);

// The widest permissions of a file the programs write (rw-rw----): plans, pupils and
// substitutions hold personal data, so others never get access, whatever the umask says.
inline constexpr unsigned kMaxFilePermissions = 0660;

// The steps every file write is made of. Tests install their own (setFileStepsForTests) to
// make a step fail or to watch the steps: the one place where writing is made to fail on purpose.
class FileSteps {
public:
    virtual ~FileSteps() = default;
    // Creates `path`, which must not exist yet, with exactly `permissions` (set before the first
    // byte is written) holding `data`, flushed to the disk.
    virtual FileResult createFile(const std::filesystem::path& path, std::string_view data, unsigned permissions);
    // Renames `from` over `to` in one step, so `to` is either the old or the new file.
    virtual FileResult replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);
    // Flushes the folder's entries to the disk, so that a rename in it survives a power cut.
    virtual FileResult syncFolder(const std::filesystem::path& folder);
};

// Installs the steps every write uses from now on; nullptr puts the real ones back. Returns the
// steps installed before.
FileSteps* setFileStepsForTests(FileSteps* steps);

// The cause given for a file that has no write permission (errorNumber EACCES).
inline constexpr const char* kWriteProtectedFileText = "Die Datei ist schreibgesch\xFCtzt";

// A new version of a file, written whole beside it and not yet in its place: commit() renames it
// over the file and syncs the folder; without a commit the temporary file is removed. A new file
// gets kMaxFilePermissions; a file being replaced keeps those of its permissions that lie within
// them (a 0600 file stays 0600, a 0644 file becomes 0640). A write-protected file is refused
// (kWriteProtectedFileText), never replaced; a symbolic link is written through: the file it
// names is replaced, beside itself, and the link stays.
class PendingFile {
public:
    PendingFile(const std::filesystem::path& path, std::string_view data);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // The result of writing the temporary file.
    const FileResult& written() const { return m_written; }
    // Renames the written file over the target; a failed write stays failed.
    FileResult commit();

private:
    std::filesystem::path m_path;
    std::filesystem::path m_temporary;
    FileResult m_written;
    bool m_committed = false;
};

// Writes `data` to a temporary file in the same folder, flushes it and renames it over `path`,
// so that a crash or a full disk never leaves half a file. Every file the programs write goes
// through here or through PendingFile.
FileResult writeFileAtomically(const std::filesystem::path& path, std::string_view data);

// Creates `path` holding `data` only when no file of that name exists: the creation itself is
// the test, so of two programs trying at once exactly one succeeds (the other gets EEXIST).
// The file gets kMaxFilePermissions.
FileResult createFileExclusively(const std::filesystem::path& path, std::string_view data);

// Removes the temporary files a killed atomic write left in `folder` ("<name>.<8 hex digits>.tmp"),
// where they are older than `minimumAge`: only those of `target` (a file name) when it is given,
// else those of any file. Links and folders are left alone. The number removed.
std::size_t removeStaleTemporaryFiles(const std::filesystem::path& folder, std::chrono::minutes minimumAge,
                                      const std::string& target = {});

// The folder holding the running program.
std::filesystem::path programFolder();
// Tests point the program folder elsewhere; an empty path returns to the real one.
void setProgramFolderForTests(const std::filesystem::path& folder);

// Where a program keeps its settings file: the program folder when it is writable, else the
// user's configuration folder (~/.config/<program>/), created when missing.
std::filesystem::path settingsFolder(std::string_view programName);

bool isWritableFolder(const std::filesystem::path& folder);

// The file `name` in `folder`: the exact name when it exists, else the file whose name differs
// from it only in the case of its ASCII letters (the first by name when there are several),
// else folder / name unchanged, so that a message names the file that was looked for. Files
// made on another system or copied from a share or an archive keep no case one can rely on.
// An empty folder means the current folder, and the result then is a bare name as well.
std::filesystem::path findFileIgnoringCase(const std::filesystem::path& folder, const std::filesystem::path& name);

// The widest permissions of a folder the programs create (rwxrwx---): the names of the files
// in it are nobody else's business either.
inline constexpr unsigned kMaxFolderPermissions = 0770;
// Creates the folder (not its parents) with at most kMaxFolderPermissions; true when it is a
// folder afterwards, also one that was there already (whose permissions stay as they are).
bool createPrivateFolder(const std::filesystem::path& folder);
// Creates a new folder "<prefix>XXXXXX" in `parent` that only the user may enter (rwx------),
// under a name nobody else has taken; empty when none can be made there.
std::filesystem::path createOwnTemporaryFolder(const std::filesystem::path& parent, std::string_view prefix);

} // namespace platform
