#pragma once
// What the pool overview shows: for every week slot the lesson units that could still go there
// for one class, one teacher or the units of the open pool, sorted by how urgent they are; per
// unit its urgency, possible and forced slots and how a placement would change its teachers'
// plans; and the units whose double or block, started one period earlier, would fill a slot.

#include "plandata/auswahlmenge.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;
class Tpool;

// Possibilities of one slot.
struct TUeberTsMgl {
    std::int32_t Anzahl = 0;
    bool Belegt = false;             // the class or teacher already has an entry here
    std::int32_t Deckzahl = 0;
    TAuswahlMenge Deckmenge{};       // units whose block from an earlier period covers the slot
    std::vector<std::int32_t> Einheiten{0}; // [0] the count, [1..Anzahl] the units
    std::int16_t Weitere = 0;        // further units reaching the slot only as a block continuation
};

// Possibilities of one unit.
struct TUeberUeMgl {
    bool Bewertet = false;
    std::int32_t Dringlichkeit = 0;
    std::int16_t Moeglichzahl = 0;
    std::int16_t Lehrerbewertung = 0;
    std::array<std::int16_t, 145> Slotbewertung{};
    TSlotSet Moeglich{};
    TSlotSet Erzwungen{};
};

namespace ueberblick {
inline constexpr std::uint8_t Klasse = 1;
inline constexpr std::uint8_t Lehrer = 2;
inline constexpr std::uint8_t Einheit = 3;
inline constexpr std::uint8_t Pool = 4;
} // namespace ueberblick

class PoolOverviewModel {
public:
    std::uint8_t Modus = ueberblick::Klasse;
    std::uint16_t Nummer = 0;
    bool Sortieren = true;
    // Reduces the possibilities of a class or teacher to those left after every forced
    // consequence has been played through tentatively; plan and undo ring stay as they were.
    bool Bereinigen = false;

    // Rebuilds everything for the mode and number on the plan as it stands; the pool, when one
    // is open, gives its own possibilities and its proposal.
    void Recompute(tdaten2& plan, const Tpool* pool);

    // Not `slots`, which Qt's headers take for their keyword.
    const std::vector<TUeberTsMgl>& slotRecords() const { return m_slots; }
    const std::vector<TUeberUeMgl>& units() const { return m_units; }
    const TAuswahlMenge& DaySubjects(std::size_t day) const { return m_daySubjects[day]; }
    const TAuswahlMenge& DayTeachers(std::size_t day) const { return m_dayTeachers[day]; }

    // The largest worsening of a ring teacher's plan when the unit goes to the slot; with
    // `text` one line per teacher ("  Kürzel: alt -> neu"). -10000 for unit or slot 0.
    std::int32_t SlotEvaluation(tdaten2& plan, std::size_t unit, std::size_t slot, std::string* text = nullptr);
    // The one start slot of the unit's block that continues into (day, period); 0 when there is
    // none, and 0 after "Die Startstunde ist nicht eindeutig." when there are several.
    std::size_t FindBlockStartSlot(const tdaten2& plan, std::size_t unit, std::size_t day, std::size_t period) const;

    // The hint of a grid cell holding the unit at a free slot of the plan: the unit (and, in a
    // class's teacher display, every unit of its teacher that fits there) with coupling and
    // urgency, then how the placement would change the teachers' plans.
    std::string CellHint(tdaten2& plan, const Tpool* pool, bool teacherDisplay, std::size_t unit, std::size_t slot);

private:
    void computePossibilities(tdaten2& plan, const Tpool* pool);
    void fillSlotList(tdaten2& plan, std::size_t slot);
    void rateUnits(tdaten2& plan, bool givenSlots, bool evaluations);
    void cleanUpPossibilities(tdaten2& plan);
    bool placeTentatively(tdaten2& plan, std::size_t unit, std::size_t slot, std::vector<std::int32_t>& tentative);
    void sortSlotList(std::size_t slot);
    void computeCoverSets(const tdaten2& plan);

    std::vector<TUeberTsMgl> m_slots;
    std::vector<TUeberUeMgl> m_units;
    std::vector<std::int32_t> m_teacherEvaluation;
    std::array<TAuswahlMenge, 7> m_daySubjects{};
    std::array<TAuswahlMenge, 7> m_dayTeachers{};
};

} // namespace korva
