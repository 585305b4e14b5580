#pragma once
// Program-wide state that no settings key holds; the program start gives it its start values
// (InitProgramSettings) and the windows and searches change it while the program runs.

#include "plandata/auswahlmenge.h"

#include <array>
#include <cstdint>

namespace korva {

// The slot tests behind placing by hand and the possibility marks of the plan grids.
extern std::uint32_t SetzTests;
// The slot tests while a unit pool is open.
extern std::uint32_t PoolSetzTests;
// A unit pool is open; its overview window is shown.
extern bool PoolAktiv;
extern bool PoolUeberblickAktiv;
// The input selection window is open.
extern bool EingabeModus;
// Autosave may run (form message 1073 suspends and allows it).
extern bool AutosaveErlaubt;
// A move-chain or improvement search or the move-search dialog is active: autosave waits and
// the plan grids report clicked slots instead of placing.
extern bool MoveSearchActive;
// The earliest period that may stay free in a class plan; a plan file brings its own value.
extern std::uint8_t Kernstundengrenze;
// The kind of entity the single-plan window shows.
extern std::uint8_t EinzelplanArt;

// Options of the move-chain search that have no settings key.
struct MoveChainOptions {
    bool innerClassGapsAllowed = false;
    bool doublePeriodCountRespected = true;
    bool withSubjectRoomProblems = false;
    bool withTeacherRoomProblems = false;
    bool withFixedUnitRoomViolations = false;
    bool unitConditionsTested = false;
    bool pathLengthsTested = true;
    bool lessonsAfterAfternoonForbidden = false;
};
extern MoveChainOptions VerschiebeOptionen;

// Class and subject filter of the main plan window's list of urgent units (all members after
// the program start).
extern TAuswahlMenge DringendKlassenfilter;
extern TAuswahlMenge DringendFaecherfilter;
// The three selection sets of the base-data editor.
extern std::array<TAuswahlMenge, 3> GrunddatenAuswahl;

// Every value above back to its start value.
void ResetProgramState();

} // namespace korva
