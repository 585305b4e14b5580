/*
 * Stores two pool settings and resets them to 0 and -3.
 */
#include "placement/pool_settings.h"

namespace korva {

std::uint16_t PoolOptionen = 0;
std::int32_t PoolBewertungsgrenze = -3;

void ResetPoolSettings()
{
    PoolOptionen = 0;
    PoolBewertungsgrenze = -3;
}

} // namespace korva
