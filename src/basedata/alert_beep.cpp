#include "basedata/alert_beep.h"

namespace korva {

namespace {
BeepHandler beepHandler = nullptr;
}

void Beep()
{
    if (beepHandler)
        beepHandler();
}

BeepHandler SetBeepHandler(BeepHandler handler)
{
    const BeepHandler previous = beepHandler;
    beepHandler = handler;
    return previous;
}

} // namespace korva
