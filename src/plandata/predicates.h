#pragma once
// Small questions about a lesson unit and a slot that the slot test, the pool, the searches and
// the checks ask: collisions, the unit's time setting, blocks, where on a day a unit stands,
// which teachers are free for it. They read the plan and change nothing, except
// `NormalizeUnitBlockSettings` and `BuildTimeSettingSlotSets`.

#include "plandata/program_state.h"
#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>

namespace korva {

struct tdaten2;

// Time-setting flags of a lesson unit (`TEinheit::Zeitvorgabe`).
inline constexpr std::uint16_t kZeitMorgens = 1;
inline constexpr std::uint16_t kZeitMittags = 2;
inline constexpr std::uint16_t kZeitNachmittags = 4;
inline constexpr std::uint16_t kZeitGleicherTag = 8;
inline constexpr std::uint16_t kZeitRandstunde = 32;
inline constexpr std::uint16_t kZeitRandstundeMittags = 64;
inline constexpr std::uint16_t kZeitStunden = 128;
inline constexpr std::uint16_t kZeitTage = 256;
inline constexpr std::uint16_t kZeitSlot = 512;
inline constexpr std::uint16_t kZeitFilter = 1024;

// Mode bits: 1 shared teacher or class, 2 same subject-room group, 4 same fixed room; the same
// non-zero condition always collides.
bool DoUnitsCollide(const tdaten2& plan, std::size_t a, std::size_t b, int mode);
bool ShareRoomResource(const tdaten2& plan, std::size_t a, std::size_t b, int mode);
bool HasNoConcentrationDemand(const tdaten2& plan, std::size_t unit);
bool IsRingClassBusyAtSlot(const tdaten2& plan, std::size_t unit, std::size_t slot);
bool DoSubjectsCollide(const tdaten2& plan, std::size_t a, std::size_t b);
bool DoUnitSubjectsCollide(const tdaten2& plan, std::size_t a, std::size_t b);
bool HasSubjectCollisionAtSlot(const tdaten2& plan, std::size_t unit, std::size_t slot);

void BuildTimeSettingSlotSets(const tdaten2& plan);
bool IsSlotAllowedByTimeSetting(const tdaten2& plan, std::size_t unit, std::size_t slot);

// The unit or its class is marked pseudo.
bool IsPseudoUnit(const tdaten2& plan, std::size_t unit);
bool IsTeacherQualifiedForSubject(const tdaten2& plan, std::size_t teacher, std::size_t subject);
bool IsRoomInUnitRoomGroup(const tdaten2& plan, std::size_t room, std::size_t unit);
// Adds the rooms of every ring unit's subject-room group and its fixed room (not cleared first).
void CollectRingRooms(const tdaten2& plan, std::size_t unit, TAuswahlMenge& rooms);

bool IsUnitOneBlock(const tdaten2& plan, std::size_t unit);
int GetUnitBlockSize(const tdaten2& plan, std::size_t unit);
bool IsBlockUnit(const tdaten2& plan, std::size_t unit);
void NormalizeUnitBlockSettings(tdaten2& plan);

struct UnitBlockCheck {
    int daysWithSeveralHours = 0;
    int mostHoursOnOneDay = 0;
    bool separated = false; // of the week's last pair of placed periods on one day
    bool breakBetween = false;
};
// True when the days with several hours lie between the unit's minimum and maximum number of
// double lessons.
bool CheckUnitBlocks(const tdaten2& plan, std::size_t unit, UnitBlockCheck& result);

// Mode 1 class, 2 teacher, 4 subject, 5 subject or its subject group of some ring unit in the set.
bool DoesRingMatchSelection(const tdaten2& plan, std::size_t unit, const TAuswahlMenge& set, int mode);
// Number of periods of the day at which the unit is placed, with the first and last of them.
int GetUnitDaySpan(const tdaten2& plan, std::size_t unit, std::size_t day, int& firstPeriod, int& lastPeriod);
bool IsUnitPlacedOnDay(const tdaten2& plan, std::size_t unit, std::size_t day);
double ComputeUnitAverageHour(const tdaten2& plan, std::size_t unit);
// The plan's teachers 1..LehrerZahl, without those (the unit's own teacher excepted) who have
// more than maxConflicts lessons or counting special hours at the unit's slots.
void FindTeachersFreeAtUnitSlots(const tdaten2& plan, std::size_t unit, const TAuswahlMenge& ignoredSpecialHours,
                                 int maxConflicts, TAuswahlMenge& result);

} // namespace korva
