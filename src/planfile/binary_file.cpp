#include "planfile/binary_file.h"

#include "plandata/file_io_check.h"
#include "plandata/kn_io.h"
#include "planfile/binary_common.h"
#include "planfile/binary_convert.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace korva {

namespace {

// Far above the largest binary plan (every table full takes well under 2 MB).
constexpr long kMaxBinaryPlanBytes = 64L * 1024 * 1024;

// The whole file, or the I/O result code of the failure.
std::uint8_t readWhole(const std::string& fileName, std::string& bytes)
{
    errno = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "rb"), std::fclose);
    if (!file)
        return IOResultFromErrno(errno ? errno : ENOENT);
    bytes.clear();
    char buffer[1 << 16];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get())) {
        bytes.append(buffer, n);
        if (static_cast<long>(bytes.size()) > kMaxBinaryPlanBytes)
            return IOReadError;
    }
    return std::ferror(file.get()) ? IOReadError : 0;
}

} // namespace

bool ReadBinaryFileWith(const std::string& fileName,
                        const std::function<bool(std::string_view bytes, std::string& error)>& read)
{
    FileErrorName = fileName;
    for (;;) {
        std::string bytes;
        SetIOResult(readWhole(fileName, bytes));
        if (!CheckFileIOResult())
            continue;
        if (LastIOResult != 0)
            return false;

        std::string error;
        if (read(bytes, error))
            return true;
        if (error == binary_messages::kTruncated) {
            // A record that cannot be read is asked about even while opening is not.
            const bool asked = FileErrorQuestion;
            FileErrorQuestion = true;
            SetIOResult(IOReadError);
            const bool giveUp = CheckFileIOResult();
            FileErrorQuestion = asked;
            if (giveUp)
                return false;
            continue;
        }
        if (!error.empty()) {
            if (BinaryPlanVersion(bytes) >= 200)
                binary_convert::ShowAbortWarning(error);
            else
                ShowWarning(error);
        }
        return false;
    }
}

} // namespace korva
