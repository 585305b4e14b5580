#pragma once
// Puts the base data and lesson units of two plans side by side: which class, teacher, room and
// subject of one plan is which of the other (by short name; numbers of two plans are unrelated),
// which units correspond and in which settings corresponding units differ. The routines only
// fill the caller's tables and never change either plan.

#include <cstdint>
#include <vector>

namespace korva {

struct tdaten2;

// Every table is indexed by entity number of the plan named first (element 0 unused) and must
// have room for its capacity plus one; an entry is a number of the other plan, 0 for none.
struct PlanMaps {
    std::vector<std::int32_t>& classes;
    std::vector<std::int32_t>& teachers;
    std::vector<std::int32_t>& rooms;
    std::vector<std::int32_t>& subjects;
};

// Unit map entries: the partner unit in bits 0-15, and these marks.
inline constexpr std::int32_t kPairedByClassAndSubject = 0x10000; // the teachers do not correspond
inline constexpr std::int32_t kHoursDiffer = 0x20000;
inline constexpr std::int32_t kDoublesDiffer = 0x40000;      // doubles, block size, per day, flags
inline constexpr std::int32_t kTimeSettingDiffers = 0x80000;
inline constexpr std::int32_t kRoomSettingDiffers = 0x100000; // room group, fixed room, no-room flag
inline constexpr std::int32_t kOtherDiffers = 0x200000;       // condition, phase, load bytes
inline constexpr std::int32_t PartnerUnit(std::int32_t entry) { return entry & 0xFFFF; }

// For every class, teacher, room and subject of `source`, the entity of `target` with the same
// short name (the program's case rule), else 0.
void MapBaseDataByName(const tdaten2& source, const tdaten2& target, const PlanMaps& maps);

// For every unit of `source`, the first unit of `target` with the mapped teacher, class and
// subject; 0 when one of them is unmapped or no such unit exists. No marks are set.
void MapLessonUnits(const tdaten2& source, const tdaten2& target, const std::vector<std::int32_t>& classes,
                    const std::vector<std::int32_t>& teachers, const std::vector<std::int32_t>& subjects,
                    std::vector<std::int32_t>& units);

// Pairs every still unmatched unit of A with the first still unmatched unit of B of the mapped
// class and subject (any teacher, marked kPairedByClassAndSubject on both sides), then marks on
// both sides how every pair differs.
void PairLessonUnits(const tdaten2& a, const tdaten2& b, const std::vector<std::int32_t>& classesAB,
                     const std::vector<std::int32_t>& subjectsAB, std::vector<std::int32_t>& unitsAB,
                     std::vector<std::int32_t>& unitsBA);

} // namespace korva
