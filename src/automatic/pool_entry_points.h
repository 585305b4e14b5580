#pragma once
// What the pool commands of the main windows hand to the engine: the unit set of each kind of
// pool, closing a pool after asking, the next proposal taken as a step and the hints of the
// step buttons. The windows ask for the choice and the pool options; everything else is here.

#include "automatic/pool_engine.h"

#include "plandata/auswahlmenge.h"

#include <cstdint>
#include <string>

namespace korva {

struct tdaten2;

// Lead units not ignored in pools whose coupling ring has a unit of one of the classes.
TAuswahlMenge ClassPoolUnits(const tdaten2& plan, const TAuswahlMenge& classes);
// Lead units whose ring has one of the subjects (or a subject of one of the subject groups)
// and a unit of one of the classes.
TAuswahlMenge SubjectGroupPoolUnits(const tdaten2& plan, const TAuswahlMenge& subjects, const TAuswahlMenge& classes);
// Lead units whose ring contains one of the teachers.
TAuswahlMenge TeacherPoolUnits(const tdaten2& plan, const TAuswahlMenge& teachers);
// Lead units with open hours that are no pseudo units (neither by their own flag nor as units
// of a pseudo class) and whose class takes part in pools (no flag 0x8000).
TAuswahlMenge OpenPoolUnits(const tdaten2& plan);
// Lead units whose ring contains one of the teachers, leaving out pseudo units and the units
// of pseudo classes (the teacher filter of the pool selection menu).
TAuswahlMenge TeacherFilterPoolUnits(const tdaten2& plan, const TAuswahlMenge& teachers);
// Per chosen coupling the first lead unit that belongs to it.
TAuswahlMenge CouplingPoolUnits(const tdaten2& plan, const TAuswahlMenge& couplings);
// Adds every lead unit coupled with a unit of the set numbered above the lead units.
void AddLeadUnitsOfCoupledUnits(const tdaten2& plan, TAuswahlMenge& units);
// The unit filter's choice for a filter pool: a unit above the lead units stands for the lead
// units of its ring and is not kept itself.
TAuswahlMenge FilterPoolUnits(const tdaten2& plan, const TAuswahlMenge& chosen);
// Open hours of the lead units of the set.
int OpenHoursOfUnits(const tdaten2& plan, const TAuswahlMenge& units);

// Pool kinds as the engine keeps them.
namespace poolart {
inline constexpr std::uint8_t Klassen = 0;
inline constexpr std::uint8_t Auswahl = 1;
inline constexpr std::uint8_t AlleOffenen = 2;
inline constexpr std::uint8_t Filter = 3;
inline constexpr std::uint8_t Partitionen = 4;
} // namespace poolart

// Builds the pool, which weighs and tests by `rules`; bit 0 of the options (dependent units
// taken in) is set for a class pool and cleared for every other kind.
bool BuildPoolOfUnits(Tpool& pool, tdaten2& plan, const TAuswahlMenge& units, std::uint8_t kind,
                      const TAuswahlMenge& classes, const AutomaticRules& rules);

// Refuses while the automatic runs, asks "Den Einheiten-Pool wirklich leeren ?" and closes the
// pool on Yes. True when the pool is closed afterwards.
bool ClosePoolWithConfirmation(Tpool& pool);

// "Nächster Vorschlag" for the class shown: places the engine's next choice as a step. A class
// pool needs a class of the pool; otherwise the planner is told to change to one. Nothing for
// class 0; without a possible step the planner is told so. True when a step was placed.
bool TakeNextProposal(Tpool& pool, std::uint16_t klasse);

// The hints of the three step buttons and whether the two backtracking buttons can be used.
struct PoolStepHints {
    std::string next;
    std::string sameLevel;
    std::string back;
    bool backtrackingEnabled = false;
};
PoolStepHints MakePoolStepHints(const Tpool& pool, const tdaten2& plan);

} // namespace korva
