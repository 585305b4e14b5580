/*
 * Creates the one shared services object on first use and resets it by assigning a fresh one.
 */
#include "printing/printing_services.h"

namespace korva {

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
