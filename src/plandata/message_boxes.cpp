/*
 * Builds a platform::Message for each box and shows it through platform::dialogs(). Both questions
 * share askYesNo and differ only in the default button; the warning drops its answer.
 */
#include "plandata/message_boxes.h"

#include "platform/dialog_service.h"

namespace korva {

namespace {

bool askYesNo(const std::string& message, platform::Button defaultButton)
{
    platform::Message m;
    m.text = message;
    m.icon = platform::MessageIcon::Question;
    m.buttons = {platform::Button::Yes, platform::Button::No};
    m.defaultButton = defaultButton;
    // Any answer other than Yes counts as No, so callers go ahead only on an explicit Yes.
    return platform::dialogs().message(m) == platform::Button::Yes;
}

} // namespace

bool ConfirmYesNo(const std::string& message) { return askYesNo(message, platform::Button::Yes); }

bool ConfirmYesNoDefaultNo(const std::string& message) { return askYesNo(message, platform::Button::No); }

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
