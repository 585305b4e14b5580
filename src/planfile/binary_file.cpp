#include "planfile/binary_file.h"

#include "plandata/file_io_check.h"
#include "plandata/message_boxes.h"
#include "planfile/binary_common.h"
#include "planfile/binary_convert.h"

#include <cstdint>

namespace korva {

namespace {

// Far above the largest binary plan (every table full takes well under 2 MB).
constexpr std::uintmax_t kMaxBinaryPlanBytes = 64u << 20;

} // namespace

bool ReadBinaryFileWith(const std::string& fileName,
                        const std::function<bool(std::string_view bytes, std::string& error)>& read)
{
    programState().FileErrorName = fileName;
    for (;;) {
        std::string bytes;
        SetIOResult(ReadWholeFileWithIOResult(fileName, kMaxBinaryPlanBytes, bytes));
        if (!CheckFileIOResult())
            continue;
        if (programState().LastIOResult != 0)
            return false;

        std::string error;
        if (read(bytes, error))
            return true;
        if (error == binary_messages::kTruncated) {
            // A record that cannot be read is asked about even while opening is not.
            const bool asked = programState().FileErrorQuestion;
            programState().FileErrorQuestion = true;
            SetIOResult(IOReadError);
            const bool giveUp = CheckFileIOResult();
            programState().FileErrorQuestion = asked;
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
