#pragma once
// Rooms whose last lesson of the morning (or of the afternoon) is held at another time or by
// another teacher because of the day's substitutions: caretakers and cleaning staff get them as
// a small table in the day's free text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct TTagesplan;
class SubstContext;

namespace ChangedRoom {
inline constexpr std::int32_t OtherPeriod = 1;
inline constexpr std::int32_t OtherTeacher = 2;
inline constexpr std::int32_t NoAfternoonLesson = 4;
} // namespace ChangedRoom

inline constexpr std::size_t kMaxChangedRooms = 500;

struct TGeaenderterRaum {
    std::uint16_t Raum = 0;
    std::uint16_t PlanLehrer = 0; // the teacher in the room in the planned slot
    std::uint16_t IstLehrer = 0; // the teacher in the room in the actual slot
    std::uint16_t Eintrag = 0; // the entry that uses the room in the actual slot, or 0
    std::uint8_t PlanSlot = 0; // the room's last planned slot in that part of the day
    std::uint8_t IstSlot = 0; // the room's last really used slot
    std::int32_t Aenderung = 0; // ChangedRoom bits
    bool operator==(const TGeaenderterRaum&) const = default;
};

// [1..count]; the morning records first. Refused beyond 500 records.
using ChangedRoomList = std::array<TGeaenderterRaum, kMaxChangedRooms + 1>;

void CollectChangedLastRooms(const SubstContext& ctx, const TTagesplan& day, ChangedRoomList& records,
                             std::size_t& count);
// Room, period, class, teacher and comment of a record; a blank for an empty column.
std::vector<std::string> DescribeChangedLastRoom(const SubstContext& ctx, const TTagesplan& day,
                                                 const TGeaenderterRaum& record);
void BuildChangedLastRoomsReport(const SubstContext& ctx, const TTagesplan& day, const ChangedRoomList& records,
                                 std::size_t count, std::vector<std::string>& lines);
// Puts the report into the day's first free text, replacing an earlier one.
void AppendChangedRoomsToFreeText(const SubstContext& ctx, TTagesplan& day, const ChangedRoomList& records,
                                  std::size_t count);

} // namespace korva
