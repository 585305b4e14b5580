/*
 * Tests a command's rule bit by bit against the window state; one failed condition refuses the
 * command, and a rule of 0 passes every test.
 */
#include "plannerui/command_state.h"

namespace korva {

bool IsCommandEnabled(CommandRule rule, const CommandInputs& in)
{
    if ((rule & kNeedsUsable) && !in.usable)
        return false;
    if ((rule & kNotSearch) && in.search)
        return false;
    if ((rule & kNotPool) && in.pool)
        return false;
    if ((rule & kNeedsPool) && !in.pool)
        return false;
    if ((rule & kNotAutomatic) && in.automatic)
        return false;
    if ((rule & kNotOverview) && in.overview)
        return false;
    if ((rule & kNeedsPupils) && !in.pupils)
        return false;
    return true;
}

CommandInputs MakeCommandInputs(bool usable, bool search, bool pool, bool automaticRunning)
{
    // overview and pupils are left at false, so until the caller fills them in, a rule with
    // kNeedsPupils is refused and kNotOverview passes.
    return CommandInputs{usable, search, pool, pool && automaticRunning};
}

CommandInputs CommandInputsFromMessage(std::uint32_t wparam, bool automaticRunning)
{
    return MakeCommandInputs((wparam & 4) != 0, (wparam & 2) != 0, (wparam & 1) != 0, automaticRunning);
}

} // namespace korva
