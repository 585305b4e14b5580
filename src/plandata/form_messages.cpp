/*
 * Packs number and parameters into a platform FormMessage, sent at once to the open forms or
 * queued for one.
 */
#include "plandata/form_messages.h"

namespace korva {

void BroadcastFormMessage(std::uint32_t number, std::uint16_t wparam, std::int32_t lparam)
{
    FormMessage message{number, wparam, lparam, 0};
    platform::broadcastFormMessage(message);
}

void NotifyPlanDataChanged(std::uint32_t flags)
{
    // The bits are independent: flags 3 sends both messages, the editor panels' first.
    if (flags & 1)
        BroadcastFormMessage(MsgPlaneditorSchliessen, 0, 0);
    if (flags & 2)
        BroadcastFormMessage(MsgUeberblick, 1, 0);
}

void PostFormMessage(platform::Form& target, std::uint32_t number, std::uint16_t wparam, std::int32_t lparam)
{
    platform::postFormMessage(target, FormMessage{number, wparam, lparam, 0});
}

} // namespace korva
