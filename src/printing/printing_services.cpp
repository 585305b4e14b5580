#include "printing/printing_services.h"

#include "printing/html_output.h"

namespace korva {

static_assert(PrintingServices{}.ChangeHighlight == kHighlightDefault);

PrintingServices& printingServices()
{
    static PrintingServices services;
    return services;
}

void ResetPrintingServices()
{
    printingServices() = PrintingServices{};
}

} // namespace korva
