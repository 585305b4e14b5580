#pragma once
// The page "&Mehrarbeit" of the main window as plain logic: one row per extra-work record of the
// open day plus a spare row for a new one, the texts and locks of its six columns, a typed or
// chosen period, teacher or class taken into its record, and plus and minus toggled with the
// teacher's month counters following. The widget qt_extra_work_page shows it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace korva {

class SubstContext;
struct TTagesplan;

namespace ExtraWorkColumn {
inline constexpr int Period = 0;
inline constexpr int Teacher = 1;
inline constexpr int Class = 2;
inline constexpr int Plus = 3;
inline constexpr int Minus = 4;
inline constexpr int Comment = 5;
inline constexpr int Count = 6;
} // namespace ExtraWorkColumn

extern const char* const kExtraWorkHeaders[ExtraWorkColumn::Count];

// Data rows (records and the spare row; none left when the list is full).
std::size_t ExtraWorkRowCount(const TTagesplan& day);
std::string ExtraWorkCellText(const TTagesplan& day, std::size_t record, int column);
// 0 editable; 9 the header, 2 the comment column, 1 a column the record's kind fixes.
int ExtraWorkCellLock(const TTagesplan& day, int column, std::size_t row);

// What the page needs from the window: the single choice of a period (kind 120), teacher (2) or
// class (1) with a preselection, 0 when cancelled; and a warning shown.
struct ExtraWorkAsk {
    std::function<std::size_t(int kind, std::size_t preselected)> choose;
    std::function<void(const std::string&)> warn;
};
// A typed text of a cell taken into record `record` (the spare one included). Returns whether
// the record changed.
bool CommitExtraWorkCell(SubstContext& ctx, TTagesplan& day, std::size_t record, int column, std::string_view text,
                         const ExtraWorkAsk& ask);
// A double click: the choice of period, teacher or class, or plus and minus toggled.
bool ToggleExtraWorkCell(SubstContext& ctx, TTagesplan& day, std::size_t record, int column, const ExtraWorkAsk& ask);
// Once the spare record holds a teacher and a slot it becomes a record of the day; true then.
bool AdoptSpareExtraWorkRecord(SubstContext& ctx, TTagesplan& day);
// The records with a teacher and a period but neither plus nor minus, which tidying the day
// drops: one line each ("\r\n" + teacher + " " + period + ". Stunde"); empty when there are none.
std::string DescribeExtraWorkRecordsWithoutValue(const TTagesplan& day);

} // namespace korva
