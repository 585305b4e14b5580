#pragma once
// Which lesson units the teaching-distribution list shows, and the marks the user sets on them.
// The filter sets of classes, teachers and subjects are program-wide, so that the editor opens
// on the units it showed last. Unit numbers change when the page is left (incomplete units go,
// units are reordered by coupling); `TidyLessonUnits` says where every unit went, so that a
// saved selection still names the same units afterwards.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korva {

struct tdaten2;

struct UnitFilterSets {
    TAuswahlMenge classes;
    TAuswahlMenge teachers;
    TAuswahlMenge subjects;
    std::uint16_t coupling = 0; // its units pass in addition; 0 none
};
// The program's filter sets; all full at the start.
UnitFilterSets& unitFilterSets();
void ResetUnitFilterSets();

// The filters of an editor opened on one unit: its class, its teacher and its subject (every
// subject when asked), with its coupling's units passing too. Nothing for a unit not in the plan.
void SetUnitStartFilters(const tdaten2& plan, std::size_t unit, bool allSubjects, UnitFilterSets& filters);

// Kinds of row list: 0 the filter sets, 1 supervised, 2 supervising, 3 either, 4 no room needed,
// 5 teacher not fully counted, 6 class not fully counted, 7 ignored in the pool, 8 pseudo units,
// 9 with phase letters.
bool IsUnitAdmitted(const tdaten2& plan, std::size_t unit, int kind, const UnitFilterSets& filters);
std::vector<std::uint16_t> BuildUnitRowList(const tdaten2& plan, int kind, const UnitFilterSets& filters);

// Sort keys: 1 class, subject, teacher; 2 teacher, class, subject; 3 subject, class, teacher. An
// unset field sorts behind every number. Numbers without a record are dropped first.
bool UnitRowBefore(const tdaten2& plan, std::size_t x, std::size_t y, int key);
void SortUnitRows(const tdaten2& plan, std::vector<std::uint16_t>& rows, int key);
// The whole rings of the chosen couplings, ring by ring, each sorted by the key.
std::vector<std::uint16_t> CouplingRowList(const tdaten2& plan, const TAuswahlMenge& couplings, int key);

// Marks always cover a whole coupling ring; nothing for an incomplete unit.
void ToggleUnitMark(const tdaten2& plan, TAuswahlMenge& marks, std::size_t unit);
std::size_t CountMarkedUnits(const tdaten2& plan, const TAuswahlMenge& marks);

// Where each unit went: newNumber[old] is the unit's number now, 0 when it was deleted.
using UnitNumberMap = std::vector<std::uint16_t>;

// Leaving the page: every incomplete unit is deleted (highest first, hours recounted), couplings
// of fewer than two units are removed and the units reordered so that the uncoupled units and one
// lead unit per coupling come first.
UnitNumberMap TidyLessonUnits(tdaten2& plan);

// "Auswahl speichern" / "zurück": the complete units of a row list, in order.
class SavedUnitSelection {
public:
    void save(const tdaten2& plan, const std::vector<std::uint16_t>& rows);
    bool empty() const { return m_units.empty(); }
    // The saved units that are still complete.
    std::vector<std::uint16_t> restore(const tdaten2& plan) const;
    // The units were renumbered: the saved numbers follow them; deleted units are dropped.
    void renumber(const UnitNumberMap& map);
    const std::vector<std::uint16_t>& units() const { return m_units; }

private:
    std::vector<std::uint16_t> m_units;
};

// A set of units renumbered the same way (the marks survive a tidy as well).
void RenumberUnitSet(TAuswahlMenge& set, const UnitNumberMap& map);

} // namespace korva
