#pragma once
// "Vertretungswünsche/Stundenplanmäßige Mehrarbeit" as plain logic: the grids of the wish list
// and of the planned extra and reduced work, their typed cells, the input row each list keeps at
// its end, and the check on OK that drops planned items which never fit the timetable.

#include "plandata/auswahlmenge.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

class SubstContext;
struct OptionLists;
struct TSchuljahr;
struct tdaten2;

// Lets the user pick an entity of the kind when a typed name matches none; 0 when cancelled.
using EntityChoice = std::function<std::uint16_t(std::uint8_t kind)>;

namespace WishColumn {
inline constexpr int Teacher = 1;
inline constexpr int Class = 2;
inline constexpr int Subject = 3;
inline constexpr int Weight = 4;
} // namespace WishColumn

// A row without teacher, class, subject and unit (weight 5) when the list is empty or its last
// row has a teacher or a class, while there is room.
void EnsureWishInputRow(OptionLists& lists);
// "Nr", "Lehrkraft", "Klasse", "Fach", "Gewicht".
std::array<std::string, 5> WishRowTexts(const tdaten2& plan, const OptionLists& lists, int row);
void CommitWishCell(const tdaten2& plan, OptionLists& lists, int row, int column, std::string_view text,
                    const EntityChoice& choose);
// After a choice in the teacher, class or subject column: the row's lesson unit where teacher,
// class and subject leave exactly one; a subject (teacher) that fits no unit is cleared.
void ResolveWishUnit(const tdaten2& plan, OptionLists& lists, int row, int column);
void DeleteWish(OptionLists& lists, int row);
void ClearWishes(OptionLists& lists);
// OK: rows from the last down to the second that lack a teacher or a class are removed.
void RemoveIncompleteWishes(OptionLists& lists);

namespace PlannedColumn {
inline constexpr int Teacher = 1;
inline constexpr int Slot = 2;
inline constexpr int From = 3;
inline constexpr int To = 4;
inline constexpr int Sign = 5;
} // namespace PlannedColumn

void EnsurePlannedInputRow(const tdaten2& plan, TSchuljahr& year);
// "Nr", "Lehrkraft", "Tag/Stunde", "von", "bis", "+/-".
std::array<std::string, 6> PlannedRowTexts(const TSchuljahr& year, int row);
// `chooseSlot` is asked with the slot kind when a typed label matches no slot.
void CommitPlannedCell(const SubstContext& ctx, const tdaten2& plan, TSchuljahr& year, int row, int column,
                       std::string_view text, const EntityChoice& chooseSlot);
void TogglePlannedSign(TSchuljahr& year, int row);
// Further slots chosen for one row: new rows with its teacher, dates and sign, unless such a row
// exists or the list is full.
void AddPlannedSlots(const tdaten2& plan, TSchuljahr& year, int row, const std::vector<std::uint16_t>& slots);
// What the double click on "Tag/Stunde" offers a row with a known teacher: the slots where the
// teacher has a lesson for a plus hour, where he has none for a minus hour; empty without one.
TAuswahlMenge PlannedSlotOffer(const tdaten2& plan, const TSchuljahr& year, int row);
// The row's own slot first, then the other chosen slots in slot order.
std::vector<std::uint16_t> OrderChosenSlots(const tdaten2& plan, const TSchuljahr& year, int row,
                                            const TAuswahlMenge& chosen);
void DeletePlanned(TSchuljahr& year, int row);
void ClearPlanned(TSchuljahr& year);

// OK: every planned item is checked week by week from its start (or the working date) against
// the timetable valid then; items with no fitting date are removed. The report lists each one
// removed whose teacher and slot are known.
std::string CheckPlannedExtraWork(SubstContext& ctx, TSchuljahr& year);

inline constexpr const char* kClearWishesQuestion = "Soll die gesamte Wunschliste gel\xF6scht werden?";
inline constexpr const char* kClearPlannedQuestion =
    "Soll die gesamte Liste der planm\xE4\xDFigen Mehrarbeitsstunden gel\xF6scht werden?";

} // namespace korva
