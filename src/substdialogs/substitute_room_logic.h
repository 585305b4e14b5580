#pragma once
// What the substitute-room choice "Vertretungsraum" decides: the candidate rooms of one entry
// (the free ones first, then those with too few seats in parentheses) laid out row by row in a
// grid of cells, the description of a room, and the choice of a room or of none. Each change is
// one undo step. The window qt_substitute_room_choice shows it.

#include "substdata/slot_status.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace korva {

class SubstContext;
struct TTagesplan;

class SubstituteRoomChoice {
public:
    static constexpr int kColumns = 5;

    SubstituteRoomChoice(SubstContext& ctx, TTagesplan& day, std::size_t entry);

    std::size_t entry() const { return m_entry; }
    std::size_t total() const { return m_total; }
    std::size_t freeCount() const { return m_free; }
    int rowCount() const;
    // Cells are numbered row by row from 1; 0 for a cell beyond the candidates.
    static std::size_t cellNumber(int row, int column) { return static_cast<std::size_t>(row * kColumns + column + 1); }
    std::size_t roomOfCell(std::size_t cell) const;
    bool isSelectable(std::size_t cell) const { return cell >= 1 && cell <= m_total; }
    std::string cellText(std::size_t cell) const;
    // The two panels of the status bar for the cell.
    std::pair<std::string, std::string> status(std::size_t cell) const;
    std::string caption() const;

    // OK: the room of the cell (none for a cell beyond the list) becomes the substitute room;
    // false when that is the room the entry has already.
    bool choose(std::size_t cell);
    // "Kein Raum": false when the entry had no substitute room.
    bool removeRoom();

private:
    SubstContext& m_ctx;
    TTagesplan& m_day;
    std::size_t m_entry;
    std::vector<RoomCandidate> m_list;
    std::size_t m_total = 0;
    std::size_t m_free = 0;
};

} // namespace korva
