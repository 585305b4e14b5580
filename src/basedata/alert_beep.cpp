/*
 * Carries a refused input to two replaceable handlers held in file-wide pointers, with
 * RefuseNumber building the range text for RefuseInput, which sounds first and then passes the
 * reason on.
 */
#include "basedata/alert_beep.h"

namespace korva {

namespace {
BeepHandler beepHandler = nullptr;
RefusalHandler refusalHandler = nullptr;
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

void RefuseInput(std::string_view reason)
{
    // An empty reason still sounds but shows nothing, and a missing handler drops its own half
    // alone.
    Beep();
    if (refusalHandler && !reason.empty())
        refusalHandler(std::string(reason));
}

std::string NumberRangeReason(int lowest, int highest)
{
    return "Hier ist nur eine ganze Zahl von " + std::to_string(lowest) + " bis " + std::to_string(highest) +
           " m\xF6glich.";
}

void RefuseNumber(int lowest, int highest)
{
    RefuseInput(NumberRangeReason(lowest, highest));
}

RefusalHandler SetRefusalHandler(RefusalHandler handler)
{
    const RefusalHandler previous = refusalHandler;
    refusalHandler = handler;
    return previous;
}

} // namespace korva
