#include "planfile/binary_file.h"

#include "planfile/binary_common.h"
#include "planfile/binary_convert.h"
#include "platform/dialog_service.h"
#include "platform/files.h"

namespace korva {

namespace {

// Far above the largest binary plan (every table full takes well under 2 MB).
constexpr std::uintmax_t kMaxBinaryPlanBytes = 64u * 1024 * 1024;

bool askRetry(const std::string& fileName, const std::string& cause)
{
    platform::Message message;
    message.text = " Dateifehler in\r\n" + fileName + "\r\n " + cause + "\r\n Wiederholen ??";
    message.icon = platform::MessageIcon::Question;
    message.buttons = {platform::Button::Yes, platform::Button::No};
    return platform::dialogs().message(message) == platform::Button::Yes;
}

} // namespace

bool ReadBinaryFileWith(const std::string& fileName,
                        const std::function<bool(std::string_view bytes, std::string& error)>& read)
{
    for (;;) {
        std::string cause;
        const std::optional<std::string> bytes = platform::readWholeFile(fileName, kMaxBinaryPlanBytes, &cause);
        if (!bytes) {
            if (askRetry(fileName, cause))
                continue;
            return false;
        }
        std::string error;
        if (read(*bytes, error))
            return true;
        if (error == binary_messages::kTruncated) {
            if (askRetry(fileName, "Lesefehler!"))
                continue;
            return false;
        }
        if (!error.empty()) {
            if (BinaryPlanVersion(*bytes) >= 200)
                binary_convert::ShowAbortWarning(error);
            else
                binary_convert::ShowWarningBox(error);
        }
        return false;
    }
}

} // namespace korva
