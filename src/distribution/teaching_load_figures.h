#pragma once
// The figures of the teaching distribution: a teacher's obligation after the upper-level
// reduction, his target hours and how far his counted hours are from them, the hours to
// distribute overall, the statistics of the lessons still held by placeholder teachers, and the
// mark that protects a unit's teacher assignment. All hour values are whole hours, as the plan
// reader leaves them in memory (the plan file keeps them with three decimals).

#include "plandata/auswahlmenge.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace korva {

struct tdaten2;

// Teacher flags of the obligation.
inline constexpr std::uint16_t kTeacherReducible = 2;
inline constexpr std::uint16_t kTeacherPartTime = 4;
int IndividualObligation(const tdaten2& plan, std::size_t teacher);
int TeacherTargetHours(const tdaten2& plan, std::size_t teacher);
// Every teacher's computed target stored as the plan keeps it ("Effektive Stundenzahlen
// berechnen"); the program also does it after reading a plan, so that the teaching-load window,
// which shows and stores it, changes nothing by being opened.
void StoreComputedTargets(tdaten2& plan);
int TeacherLoadDeviation(const tdaten2& plan, std::size_t teacher);
// Red when above the target, lime when below, silver when on it (0x00BBGGRR).
std::uint32_t TeacherLoadColour(const tdaten2& plan, std::size_t teacher);
bool IsUpperLevelUnit(const tdaten2& plan, std::size_t unit);
std::uint32_t GetSubjectColour(const tdaten2& plan, std::size_t subject);
// The hours to distribute (each teacher of a coupling once, with the lead unit's hours) and one
// representative unit per teacher and coupling.
void CollectRingUnitsAndHours(const tdaten2& plan, int& total, TAuswahlMenge& units);

struct TOffeneFachStatistik {
    TAuswahlMenge Einheiten;
    TAuswahlMenge NochOffen;
    std::int32_t OffeneStunden = 0;
    std::int32_t Stunden = 0;
    std::int32_t OffeneZahl = 0;
    std::array<std::int32_t, 19> OffenNachStunden{}; // [1..18]
    std::array<std::int32_t, 19> AlleNachStunden{};  // [1..18]
    TAuswahlMenge Lehrer;
    std::int32_t LehrerZahl = 0;
};
// distributionServices().OffeneFachStatistik (distribution_services.h), indexed by subject
// 1..500.

void BuildOpenSubjectStatistics(const tdaten2& plan);
void UpdateOpenSubjectStatistics(const tdaten2& plan, std::size_t unit, bool open);

bool IsTeacherAssignmentFixed(const tdaten2& plan, std::size_t unit);
// Marks every unit of the unit's ring taught by the same teacher.
void SetTeacherAssignmentFixed(tdaten2& plan, std::size_t unit, bool fixed);
void ToggleTeacherAssignmentFixed(tdaten2& plan, std::size_t unit);

} // namespace korva
