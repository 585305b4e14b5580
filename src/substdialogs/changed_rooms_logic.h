#pragma once
// The window "Letzte Raumbelegung am Vormittag" as logic: the rooms of the day whose last use
// differs from the timetable, their five columns, the three sort orders, the printed lines and
// the report written into the day's free text. The window qt_changed_rooms_window shows it.

#include "substdata/changed_rooms.h"

#include <cstddef>
#include <string>
#include <vector>

namespace korva {

class SubstContext;
struct TTagesplan;

class ChangedLastRooms {
public:
    ChangedLastRooms(const SubstContext& ctx, TTagesplan& day);

    std::size_t count() const { return m_count; }
    const TGeaenderterRaum& record(std::size_t r) const { return m_records.at(r); }
    static std::vector<std::string> headerTexts();
    // The five cells of record 1..count.
    std::vector<std::string> rowTexts(std::size_t r) const;

    enum class SortBy { Rooms, Teachers, Classes };
    void sort(SortBy by);
    // The lines handed to the printer: the date, " : " and the report.
    std::vector<std::string> printLines() const;
    // "nach Freitext": the report replaces an earlier one in the day's first free text.
    void writeToFreeText();

private:
    std::size_t classKey(const TGeaenderterRaum& record) const;

    const SubstContext& m_ctx;
    TTagesplan& m_day;
    ChangedRoomList m_records{};
    std::size_t m_count = 0;
};

} // namespace korva
