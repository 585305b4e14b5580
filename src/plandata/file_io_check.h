#pragma once
// The check that follows every low-level file operation: a failure becomes a German message
// naming the file and the cause, with the question whether to try again.
//
// Callers set FileErrorName, run the operation (which reports its result with SetIOResult)
// until CheckFileIOResult is true, and give up when LastIOResult is not 0.

#include "plandata/program_state.h"
#include <cstdint>
#include <filesystem>
#include <string>

namespace korva {

// Codes of file operations: 0 success, 2/3 not found, 5 access denied, 100 read error,
// 101 write error, 150 write-protected, 152 drive not ready; others as they come.
inline constexpr std::uint8_t IOFileNotFound = 2;
inline constexpr std::uint8_t IOPathNotFound = 3;
inline constexpr std::uint8_t IOAccessDenied = 5;
inline constexpr std::uint8_t IOReadError = 100;
inline constexpr std::uint8_t IOWriteError = 101;
inline constexpr std::uint8_t IOWriteProtected = 150;
inline constexpr std::uint8_t IODriveNotReady = 152;

// Low-level operations leave their result here; the next check reads and clears it.
void SetIOResult(std::uint8_t code);
std::uint8_t TakeIOResult();
// The code for an errno value.
std::uint8_t IOResultFromErrno(int err);

// Reads the whole file (the platform's capped reader) and gives the code of the result; a file
// larger than maxBytes is a read error. `cause` (when given) gets the platform's German cause.
std::uint8_t ReadWholeFileWithIOResult(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string& bytes,
                                       std::string* cause = nullptr);

// The cause text of a code, e.g. "Lesefehler!".
std::string FileIOErrorCause(std::uint8_t code);

// True when the pending result is 0, or when the user does not want to try again; false when
// the user answers Yes to the retry question.
bool CheckFileIOResult();

} // namespace korva
