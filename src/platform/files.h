#pragma once
// File helpers shared by every writer: whole-file reads, atomic replacement, folders.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct FileResult {
    bool ok = true;
    std::string error; // German text of the cause (Windows-1252) when !ok

    explicit operator bool() const { return ok; }
    static FileResult failure(std::string cause) { return {false, std::move(cause)}; }
};

// Reads the whole file, refusing files larger than `maxBytes`.
std::optional<std::string> readWholeFile(const std::filesystem::path& path,
                                         std::uintmax_t maxBytes, std::string* error = nullptr);

// Writes `data` to a temporary file in the same folder, flushes it and renames it over `path`,
// so that a crash or a full disk never leaves half a file.
FileResult writeFileAtomically(const std::filesystem::path& path, std::string_view data);

// German cause text for an errno value.
std::string describeErrno(int err);

// The folder holding the running program.
std::filesystem::path programFolder();
// Tests point the program folder elsewhere; an empty path returns to the real one.
void setProgramFolderForTests(const std::filesystem::path& folder);

// Where a program keeps its settings file: the program folder when it is writable, else the
// user's configuration folder (~/.config/<program>/), created when missing.
std::filesystem::path settingsFolder(std::string_view programName);

bool isWritableFolder(const std::filesystem::path& folder);

} // namespace platform
