#pragma once
// Placement lists of the automatic: snapshots of the step stack, their comparison unit by
// unit, and the file in which the planner keeps stored lists beyond one run. Files are written
// whole and read with every value checked; a damaged file is refused with a German message.

#include "automatic/pool_engine.h"

#include "plandata/auswahlmenge.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

inline constexpr std::size_t kMaxListenUnterschiede = 200;
inline constexpr std::size_t kMaxGespeicherteListen = 100;

// Copies the whole step stack with its depth into the list and names it "aktuelle Liste".
void SnapshotCurrentList(const Tpool& pool, TAblauf_Speicher& list);
// A stored copy of the stack under a name.
TAblauf_Speicher StoreCurrentList(const Tpool& pool, const std::string& name);

// One pool unit that two lists place at different slots.
struct TListenUnterschied {
    std::int32_t Einheit = 0;
    TSlotSet Slots1{};
    TSlotSet Slots2{};
};

// The slots at which the list places the unit (main steps and forced placements) above the
// run mark.
TSlotSet SlotsOfUnitInList(const TAblauf_Speicher& list, std::int32_t unit, std::size_t runMark);
// Every unit of the pool's choice (mark bit 2) placed differently by the two lists; at most 200.
std::vector<TListenUnterschied> ComparePlacementLists(const Tpool& pool, const TAblauf_Speicher& first,
                                                      const TAblauf_Speicher& second);
// What the current stack places and the list did not ("Veränderungen"): (unit, slot) of every
// pool unit at each slot the list left free for it.
std::vector<std::pair<std::int32_t, std::uint8_t>> ChangedPlacements(const Tpool& pool, const TAblauf_Speicher& list);
// The cells of a class's (kind 1) or teacher's (kind 2) week plan as the list leaves them when
// it is played instead of the working list the plan record stands for: (slot, unit) for every
// cell either list fills, unit 0 where only the working list did. Empty when the list is the
// working list itself: the record then shows it as it is.
std::vector<std::pair<std::size_t, std::int32_t>> ListPlanCells(const tdaten2& plan, const TAblauf_Speicher& working,
                                                                const TAblauf_Speicher& list, int kind,
                                                                std::size_t entity);
// The row texts of a difference: unit text and the two slot sets as compact labels.
std::vector<std::string> DifferenceRowTexts(const tdaten2& plan, const TListenUnterschied& row);

// The text form of stored lists and its reader. The reader refuses anything it cannot take
// whole: `error` then holds the German reason and `lists` is left as it was.
std::string FormatPlacementLists(const std::vector<TAblauf_Speicher>& lists);
bool ParsePlacementLists(std::string_view text, std::vector<TAblauf_Speicher>& lists, std::string& error);

// Writes and reads such a file; false with the German message in `error`.
bool WritePlacementListFile(const std::filesystem::path& path, const std::vector<TAblauf_Speicher>& lists,
                            std::string& error);
bool ReadPlacementListFile(const std::filesystem::path& path, std::vector<TAblauf_Speicher>& lists,
                           std::string& error);
// The problem protocol as a text file, one line per entry.
bool WriteProtocolFile(const std::filesystem::path& path, const std::vector<std::string>& lines, std::string& error);

} // namespace korva
