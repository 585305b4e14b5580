#pragma once
// Conversion steps that both binary readers share once a file's image is read: the week with
// its slot numbering, moving slot-indexed values from the file's numbering to the plan's,
// coupling rings that hold together, and the refusal box of the second generation.

#include "planfile/binary_common.h"

#include "plandata/auswahlmenge.h"
#include "plandata/tdaten2.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

namespace binary_convert {

// Slot numbers and period kinds of a file's week record, [day 1..6][period 1..24].
using WeekBytes = std::array<std::array<std::uint8_t, 25>, 7>;

// Where the file's slots lie: the (day, period) of each file slot number, the last pair that
// carries the number winning, as the old programs filled their slot tables.
class FileSlotMap {
public:
    FileSlotMap() = default;
    FileSlotMap(const WeekBytes& slotNumbers, std::size_t fileSlots);

    std::uint8_t dayOf(std::size_t fileSlot) const { return fileSlot < m_day.size() ? m_day[fileSlot] : 0; }
    std::uint8_t periodOf(std::size_t fileSlot) const { return fileSlot < m_period.size() ? m_period[fileSlot] : 0; }
    // The plan's slot at the same (day, period); 0 when the file slot names no lesson slot.
    std::size_t planSlot(const tdaten2& plan, std::size_t fileSlot) const;
    std::size_t fileSlots() const { return m_fileSlots; }

private:
    std::array<std::uint8_t, 256> m_day{};
    std::array<std::uint8_t, 256> m_period{};
    std::size_t m_fileSlots = 0;
};

// Sets the period kinds (4, an older code of the lunch-break afternoon, becomes 6; values
// the plan does not know become "not in use") and numbers the slots from them.
void ApplyWeekKinds(tdaten2& plan, const WeekBytes& kinds);

// Per-slot values in the file's numbering ([1..fileSlots]) moved to the plan's slots
// ([1..SlotZahl]); plan slots that no file slot reaches get `missing`.
template <class T, class V>
void MapSlotValues(const tdaten2& plan, const FileSlotMap& map, const std::vector<V>& fileValues,
                   std::vector<T>& planValues, T missing)
{
    planValues.assign(std::size_t(plan.SlotZahl) + 1, missing);
    for (std::size_t s = 1; s < fileValues.size() && s <= map.fileSlots(); ++s)
        if (const std::size_t target = map.planSlot(plan, s))
            planValues[target] = static_cast<T>(fileValues[s]);
}

TSlotSet MapSlotSet(const tdaten2& plan, const FileSlotMap& map, const TSlotSet& fileSet);

// Coupling rings from the units' successors (`next`, `coupling`, 1-based, element 0 unused).
// A ring is kept when every coupling's units form exactly one ring and every uncoupled unit
// is its own successor; otherwise every ring is rebuilt from the coupling numbers, the
// units of a coupling linked in ascending order. True when the file's rings were kept.
bool RepairRings(std::vector<std::uint16_t>& next, const std::vector<std::uint16_t>& coupling);

// Creates records 1..count of one table of the plan (alloc, e.g. AllocTeacher), keeps the
// table's count (`counter`) at the records made so far and hands each new number to `fill`.
// False when memory ran out; the records made until then stay counted, so freeing the plan
// frees them.
template <class Fill>
bool AddRecords(tdaten2& plan, std::size_t count, bool (*alloc)(tdaten2&, std::size_t), std::uint16_t& counter,
                Fill&& fill)
{
    for (std::size_t n = 1; n <= count; ++n) {
        if (!alloc(plan, n))
            return false;
        counter = static_cast<std::uint16_t>(n);
        fill(n);
    }
    return true;
}

// The members of a subject-room group from its file item: the count in byte 0, then the room
// numbers as words (all 16, or as many as the count says); numbers beyond `rooms` become 0.
// Members beyond the 16 a group holds are left out here, whatever the readers' refusals have
// checked before.
void ConvertRoomGroupMembers(TFachraumgruppe& group, const BinaryItem& item, std::size_t rooms, bool allSixteen);

// Warning box with the button Abort (the refusals of the second generation).
void ShowAbortWarning(std::string_view text);

} // namespace binary_convert
} // namespace korva
