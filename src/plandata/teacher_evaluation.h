#pragma once
// The teacher-plan evaluation: one teacher's week turned into one number, 0 for a week that the
// teacher's own weights find perfect, growing with gaps, long blocks, uneven days, early starts
// or late ends, unwanted slots, long days and many afternoons. Every search compares these
// numbers before and after a change, so the evaluation is a pure function of the plan that
// allocates nothing. `Wochenstunden` and `VerplanteStunden` of the teacher must be current.

#include <cstddef>
#include <cstdint>

namespace korva {

struct ProgramSettings;
struct tdaten2;

// The parts of the current evaluation, for the plan tests and the statistics.
struct TeacherPlanComponents {
    std::int32_t gapMeasure = 0;
    std::int32_t blockMeasure = 0;
    std::int32_t distributionMeasure = 0;
    std::int32_t earlyStartMeasure = 0;
    std::int32_t lateEndMeasure = 0;
    std::int32_t gapExcessPenalty = 0; // above 0: "Überschreitung der maximalen Lückenzahl"
    std::int32_t wishScore = 0;
    std::int32_t spanMeasure = 0;
    std::int32_t dayMaximumMeasure = 0;
    std::int32_t afternoonMeasure = 0; // above 0: "Viele Nachmittage"
};

// The parts of the earlier evaluation.
struct TeacherPlanComponentsOld {
    std::int32_t gapMeasure = 0;
    std::int32_t blockMeasure = 0;
    std::int32_t distributionMeasure = 0;
    std::int32_t earlyStartMeasure = 0;
    std::int32_t lateEndMeasure = 0;
    std::int32_t growthFactor = 0;
};

// The earlier version (0..255) when AlteLPlanbewertung of the settings given is on, else the
// current version (0..5000).
std::int32_t EvaluateTeacherPlan(const tdaten2& plan, std::size_t teacher, const ProgramSettings& settings);

// Current version, 0..5000; LB_nachmittag of the settings given counts a long midday break.
std::int32_t RateTeacherPlan(const tdaten2& plan, std::size_t teacher, const ProgramSettings& settings);
std::int32_t RateTeacherPlan(const tdaten2& plan, std::size_t teacher, TeacherPlanComponents& components,
                             const ProgramSettings& settings);

// Earlier version, 0..255.
std::int32_t RateTeacherPlanOld(const tdaten2& plan, std::size_t teacher, const ProgramSettings& settings);
std::int32_t RateTeacherPlanOld(const tdaten2& plan, std::size_t teacher, TeacherPlanComponentsOld& components,
                                const ProgramSettings& settings);

// How well the teacher's lessons meet the teacher's time wishes: a lesson at an unwanted slot
// costs, a wanted slot left free costs a little; at least -90.
std::int32_t TeacherWishScore(const tdaten2& plan, std::size_t teacher);

} // namespace korva
