/*
 * Builds the shared settings on first call and resets them in place.
 */
#include "rooms/rooms_services.h"

namespace korva {

RoomsServices& roomsServices()
{
    static RoomsServices services;
    return services;
}

void ResetRoomsServices()
{
    roomsServices() = RoomsServices{};
}

} // namespace korva
