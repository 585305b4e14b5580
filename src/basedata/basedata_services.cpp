/*
 * Holds the program's single BasedataServices object, built on the first call.
 */
#include "basedata/basedata_services.h"

namespace korva {

BasedataServices& basedataServices()
{
    static BasedataServices services;
    return services;
}

void ResetBasedataServices()
{
    // Assigning in place keeps references handed out earlier valid.
    basedataServices() = BasedataServices{};
}

} // namespace korva
