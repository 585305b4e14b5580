#pragma once
// The searches behind changing the teacher of a placed lesson unit with the least damage to the
// timetable: direct swap partners, replacement teachers, lessons a chosen teacher could take
// over, and exchange chains (a ring of teachers each taking the next one's unit of equal hours),
// with carrying out a chain. Only carrying out changes the plan.

#include "plandata/auswahlmenge.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// Candidate filter: the rules of supervised lessons (the candidate may be given as one).
inline constexpr std::uint16_t kExchangeSupervisedRules = 0x40;

struct TeacherExchangeParams {
    std::size_t startUnit = 0; // 0 when a teacher looks for lessons
    std::size_t teacher = 0;   // the start unit's teacher, or the chosen teacher
    // Special hours that count as free (member n + 1 = special hour n).
    TAuswahlMenge specialHours;
    int allowedCollisions = 0; // 0..20
    int hours = 0;             // 0 any weekly hours
    TAuswahlMenge subjects, classes, teachers;
    std::uint16_t filter = 0;
    int levels = 3; // 2..8 units in a chain
};

// The default allowed special hours: the office hour (special hour 4).
TAuswahlMenge DefaultExchangeSpecialHours();

bool IsTeacherFreeForExchange(const tdaten2& plan, std::size_t teacher, std::size_t unit, std::size_t slot,
                              const TAuswahlMenge& specialHours);
// The slots at which the unit's coupling stands in its teacher's plan.
TSlotSet UnitSlots(const tdaten2& plan, std::size_t unit);
// The change of the teacher's plan rating when he gives up `remove` and takes `unit` at `add`
// (only where his cell is not a special hour); his plan is as before afterwards.
std::int32_t RatingChangeForUnitAt(tdaten2& plan, std::size_t teacher, const TSlotSet& remove, std::size_t unit,
                                   const TSlotSet& add);
std::int32_t RatingChangeForSwap(tdaten2& plan, std::size_t teacher, std::size_t givenUp, std::size_t taken);

void FindExchangeCandidateUnits(const tdaten2& plan, const TeacherExchangeParams& params, TAuswahlMenge& units);
void ReplacementTeachers(const tdaten2& plan, const TeacherExchangeParams& params, TAuswahlMenge& teachers);

struct TTauschschritt {
    std::uint16_t Lehrer = 0;   // takes over `Einheit`
    std::uint16_t Einheit = 0;  // the unit handed over
    std::uint16_t Naechste = 0; // the unit `Lehrer` gives up in turn
    std::int32_t Bewertung = 0; // change of `Lehrer`'s plan rating
};
struct TTauschkette {
    std::array<TTauschschritt, 11> Schritt{}; // [1..10], at most 8 used
    std::uint16_t Schritte = 0;
    // From the teachers' wishes: 1..3 the worst ban or lost wish, -1 only gains, 0 none.
    int Wunschmarke = 0;
};
// The chains found are distributionServices().LehrerTauschketten (distribution_services.h);
// its TauschkettenAbbruch, set by the window's cancel button, is read at every node of the
// chain search.

// Lets the window handle its events during a long search: `events` runs at most once per
// `interval` (at every node with interval 0); it may set the search's stop flag.
class SearchEvents {
public:
    SearchEvents() = default;
    SearchEvents(std::function<void()> events, std::chrono::milliseconds interval)
        : m_events(std::move(events)), m_interval(interval)
    {
    }
    void poll();

private:
    std::function<void()> m_events;
    std::chrono::milliseconds m_interval{0};
    std::chrono::steady_clock::time_point m_last{};
};

// The chain search stops by itself after this many chains.
inline constexpr std::size_t kMaxExchangeChains = 1002;

// Fills `LehrerTauschketten`; `found` hears of each chain as it is recorded. False when it could not
// start because a search is already running (the running one is not disturbed).
bool SearchExchangeChains(tdaten2& plan, const TeacherExchangeParams& params, SearchEvents events = {},
                          const std::function<void(const TTauschkette&)>& found = {});
bool IsExchangeChainSearchRunning();
std::string FormatSwapChain(const tdaten2& plan, const TTauschkette& chain);
// The text colour of a chain's line from its wish mark (0x00BBGGRR), 0xFFFFFFFF for the normal one.
std::uint32_t SwapChainColour(const TTauschkette& chain);
// Asks, then hands every unit of the chain to its new teacher; lessons whose new teacher is not
// free there leave the plan. One step of the teaching distribution's undo list. True when done.
bool ExecuteExchangeChain(tdaten2& plan, const TTauschkette& chain, const TAuswahlMenge& specialHours);

} // namespace korva
