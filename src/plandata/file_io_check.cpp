/*
 * Turns the outcome of file operations into one-byte codes, and a failure code into a German
 * message with a retry question. An operation leaves its code in the shared program state through
 * SetIOResult; CheckFileIOResult takes it out, keeps it as LastIOResult and decides whether the
 * caller's loop ends. ReadWholeFileWithIOResult returns its code instead of storing it, so a check
 * sees it only after SetIOResult.
 */
#include "plandata/file_io_check.h"

#include "plandata/message_boxes.h"

#include "platform/files.h"

#include <cerrno>
#include <optional>
#include <utility>

namespace korva {

void SetIOResult(std::uint8_t code)
{
    programState().PendingIOResult = code;
}

std::uint8_t TakeIOResult()
{
    const std::uint8_t code = programState().PendingIOResult;
    programState().PendingIOResult = 0;
    return code;
}

std::uint8_t ReadWholeFileWithIOResult(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string& bytes,
                                       std::string* cause)
{
    int err = 0;
    std::optional<std::string> data = platform::readWholeFile(file, maxBytes, cause, &err);
    if (!data) {
        bytes.clear();
        // IOResultFromErrno counts EFBIG as a write error, so a file above the size limit has to
        // be singled out here.
        return err == EFBIG ? IOReadError : IOResultFromErrno(err);
    }
    bytes = std::move(*data);
    return 0;
}

std::uint8_t IOResultFromErrno(int err)
{
    switch (err) {
    case 0: return 0;
    case ENOENT: return IOFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return IOPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EBUSY: return IOAccessDenied;
    case ENOSPC:
    case EFBIG: return IOWriteError;
    case EROFS: return IOWriteProtected;
    case ENODEV:
    case ENXIO: return IODriveNotReady;
    case EIO: return IOReadError;
    default: break;
    }
    // The code must fit a byte: an unlisted 24 stays 24 and is shown as "Sonstiger Fehler 24",
    // while 300 or -1 becomes 255.
    return err > 0 && err < 256 ? static_cast<std::uint8_t>(err) : 255;
}

std::string FileIOErrorCause(std::uint8_t code)
{
    switch (code) {
    case IOFileNotFound:
    case IOPathNotFound: return "Datei/Suchweg nicht gefunden!";
    case IOAccessDenied: return "Dateizugriff nicht m\xF6glich!\rEventuell Schreibschutz entfernen";
    case IOReadError: return "Lesefehler!";
    case IOWriteError: return "Schreibfehler! Diskette voll!";
    case IOWriteProtected: return "Diskette ist schreibgesch\xFCtzt!";
    case IODriveNotReady: return "Laufwerk nicht betriebsbereit!";
    default: break;
    }
    return "Sonstiger Fehler " + std::to_string(code);
}

bool CheckFileIOResult()
{
    programState().LastIOResult = TakeIOResult();
    // With FileErrorQuestion off a failure returns true as well, and only LastIOResult tells it
    // from success.
    if (programState().LastIOResult == 0 || !programState().FileErrorQuestion)
        return true;
    const std::string text = " Dateifehler in\r" + programState().FileErrorName + "\r " + FileIOErrorCause(programState().LastIOResult) +
                             "\r Wiederholen ??";
    return !ConfirmYesNo(text);
}

} // namespace korva
