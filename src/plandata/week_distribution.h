#pragma once
// How the placed hours of one lesson unit lie in its teacher's week, graded from 0 (good) to 4
// (bad): not all in late periods, not twice on one day, not on consecutive days when the subject
// is demanding, not after a long afternoon. Units whose coupling has no subject with a
// concentration rating always grade 0. Shown as the lesson quality of a unit and used by the
// automatic placement and the searches.

#include "plandata/program_state.h"
#include "plandata/tdaten2.h"

#include <cstddef>
#include <cstdint>

namespace korva {

struct ProgramSettings;

// The start row on every day: 4 4 2 -1 -3 -6 -6, then -8.
DayPeriodGrid<std::int32_t> StartPeriodWeights();
// Every day back to the start row.
void ResetPeriodWeights();

struct UnitDistributionStats {
    std::int32_t periodSum = 0;      // S: sum of min(period, 6)
    std::int32_t lessonCount = 0;    // L
    std::int32_t earliestPeriod = 0; // E, 10 when nothing is placed
    std::int32_t hours = 0;          // H: weekly hours of the unit and its subject-group partners
    std::int32_t daysWithRepeats = 0;
    std::int32_t hourWeightSum = 0;
    std::int32_t lateCount = 0;      // Lt: lessons after period 4
    bool neighbourDays = false;
    bool longAfternoon = false;
};

// The figures of the grading; returns the period sum (0 for a unit number that is no unit).
// FGBew and LangerNachmittag are those of the settings given.
std::int32_t CollectUnitDistributionStats(const tdaten2& plan, std::size_t unit, UnitDistributionStats& stats,
                                          const ProgramSettings& settings);

struct UnitDistributionGrade {
    std::int32_t grade = 0; // 0..4
    bool longAfternoon = false;
    bool neighbourDays = false;
    std::int32_t daysWithRepeats = 0;
    std::int32_t hours = 0;
    std::int32_t lessonCount = 0;
};

// With force set the figures are collected even when no subject of the coupling is rated.
UnitDistributionGrade GradeUnitWeekDistribution(const tdaten2& plan, std::size_t unit, bool force,
                                                const ProgramSettings& settings);
std::int32_t GetUnitDistributionGrade(const tdaten2& plan, std::size_t unit, const ProgramSettings& settings);

// Change of the grade when the unit is entered into its teacher's plan at the slot (and its
// block's following slots); positive = better. With recompute set the old grade is computed and
// stored in oldGrade; otherwise oldGrade is taken as passed and the old flags count as clear.
// The new flags are set when they hold now and did not before. The plan is left as it was.
std::int32_t RateUnitInsertDistribution(tdaten2& plan, std::size_t unit, std::size_t slot, bool recompute,
                                        bool& newLongAfternoon, bool& newNeighbourDays, std::int32_t& oldGrade,
                                        const ProgramSettings& settings);

// New grade minus old grade (positive = worse) when the unit's lesson at `from` (0: none) goes
// to `to` (0: nowhere) in its teacher's and class's plans. The plan is left as it was.
std::int32_t RateUnitMoveDistribution(tdaten2& plan, std::size_t unit, std::size_t from, std::size_t to,
                                      std::int32_t& newGrade, std::int32_t& oldGrade, const ProgramSettings& settings);

} // namespace korva
