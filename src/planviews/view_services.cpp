/*
 * Holds the shared ViewServices object, created at first use and reset in place.
 */
#include "planviews/view_services.h"

namespace korva {

ViewServices& viewServices()
{
    static ViewServices services;
    return services;
}

void ResetViewServices()
{
    viewServices() = ViewServices{};
}

} // namespace korva
