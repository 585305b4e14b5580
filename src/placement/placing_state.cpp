/*
 * Holds switches of placing at namespace level, and sets them back to the same start values in one
 * call that also resets the services installed for placement.
 */
#include "placement/placing_state.h"

namespace korva {

bool StapelAktiv = false;
bool RegelnNachSetzen = false;
std::uint8_t RegelMeldung = 0;
bool RegelnNurNeue = false;
std::uint64_t RegelnVorher = 0;
std::uint64_t RegelnNachher = 0;
std::uint32_t TauschTests = 7;
bool PoolAutomatikAktiv = false;

void ResetPlacingState()
{
    StapelAktiv = false;
    RegelnNachSetzen = false;
    RegelMeldung = 0;
    RegelnNurNeue = false;
    RegelnVorher = 0;
    RegelnNachher = 0;
    TauschTests = 7;
    PoolAutomatikAktiv = false;
    ResetPlacementServices();
}

} // namespace korva
