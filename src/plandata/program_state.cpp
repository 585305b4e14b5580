#include "plandata/program_state.h"

namespace korva {

std::uint32_t SetzTests = 0x0F7BFFFE;
std::uint32_t PoolSetzTests = 0x00237F3F;
bool PoolAktiv = false;
bool PoolUeberblickAktiv = false;
bool EingabeModus = false;
bool AutosaveErlaubt = true;
bool MoveSearchActive = false;
std::uint8_t Kernstundengrenze = 5;
std::uint8_t EinzelplanArt = 3;
MoveChainOptions VerschiebeOptionen;
TAuswahlMenge DringendKlassenfilter;
TAuswahlMenge DringendFaecherfilter;
std::array<TAuswahlMenge, 3> GrunddatenAuswahl;

void ResetProgramState()
{
    SetzTests = 0x0F7BFFFE;
    PoolSetzTests = 0x00237F3F;
    PoolAktiv = false;
    PoolUeberblickAktiv = false;
    EingabeModus = false;
    AutosaveErlaubt = true;
    MoveSearchActive = false;
    Kernstundengrenze = 5;
    EinzelplanArt = 3;
    VerschiebeOptionen = MoveChainOptions{};
    FillSet(DringendKlassenfilter);
    FillSet(DringendFaecherfilter);
    for (TAuswahlMenge& set : GrunddatenAuswahl)
        FillSet(set);
}

} // namespace korva
