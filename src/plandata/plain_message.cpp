/*
 * Fills a platform message with the text and hands it to the dialog service in one call.
 */
#include "plandata/plain_message.h"

#include "platform/dialog_service.h"

namespace korva {

void ShowPlainMessage(const std::string& text)
{
    platform::Message message;
    message.text = text;
    message.icon = platform::MessageIcon::None;
    message.buttons = {platform::Button::Ok};
    platform::dialogs().message(message);
}

} // namespace korva
