#include "plandata/message_boxes.h"

#include "platform/dialog_service.h"

namespace korva {

bool ConfirmYesNo(const std::string& message)
{
    platform::Message m;
    m.text = message;
    m.icon = platform::MessageIcon::Question;
    m.buttons = {platform::Button::Yes, platform::Button::No};
    m.defaultButton = platform::Button::Yes;
    return platform::dialogs().message(m) == platform::Button::Yes;
}

void ShowWarning(const std::string& message)
{
    platform::Message m;
    m.text = message;
    m.icon = platform::MessageIcon::Warning;
    m.buttons = {platform::Button::Ok};
    m.defaultButton = platform::Button::Ok;
    platform::dialogs().message(m);
}

} // namespace korva
