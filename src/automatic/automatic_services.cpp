/*
 * Keeps one shared services object, created on first use.
 */
#include "automatic/automatic_services.h"

namespace korva {

AutomaticServices& automaticServices()
{
    static AutomaticServices services;
    return services;
}

void ResetAutomaticServices()
{
    // Assigned in place, so references already handed out stay valid.
    automaticServices() = AutomaticServices{};
}

} // namespace korva
