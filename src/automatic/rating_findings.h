#pragma once
// What the plan tests "Verletzung von Vorgaben" and "Aufeinanderfolgende Tage" find in a plan,
// as costs the automatic can weigh while it moves lessons: for a teacher the rules of his plan
// (free days, free periods beyond those he allows, his daily maximum, afternoons), for each
// coupling ring of a grade class its days (a two-hour unit on neighbouring days, a unit of few
// hours again the day after its class's afternoon). Each finding weighs the same; how far a
// rule is broken, the teacher's rating (and with it his free periods) and the unit's spread
// over the week only rank plans with equally many findings. Read from the plan as it stands,
// so that a caller places, weighs and takes out again.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korva {

struct ProgramSettings;
struct tdaten2;

// The counts of both plan tests for one teacher or one ring.
struct FindingCounts {
    int teacherRules = 0;     // "Verletzung von Vorgaben" (without the supervisions, which no lesson changes)
    int consecutiveDays = 0;  // "Aufeinanderfolgende Tage"
    long rating = 0;          // the teachers' ratings (`RateTeacherPlan`) summed
    // Filled by the completion search while it relieves the teachers with the most free periods:
    // the teachers' free periods between their lessons summed, and how the most of them stand
    // (see CompletionSearch::worstKey; lower is better).
    int freePeriods = 0;
    std::uint64_t worst = 0;
};

class RatingFindings {
public:
    static constexpr long kFinding = 1000;

    // The rings are collected once: the plan's units and couplings must not change meanwhile.
    // A ring's finding may weigh less than a teacher's (the pool's "Aufeinanderfolgende Tage").
    // The ratings and the spread are those of the settings given, which must outlive the findings.
    RatingFindings(const tdaten2& plan, const ProgramSettings& settings, long ringFinding = kFinding);

    // With a factor above 0 a teacher's free periods between his lessons weigh besides his
    // rating: counted as the plan tests' statistics count them, each weighed as his rating
    // weighs it, times the factor (0, at the start: through his rating only).
    void setGapFactor(long factor);

    long teacherCost(std::size_t teacher, FindingCounts* counts = nullptr) const;
    // The teacher has more free periods than he allows ("Überschreitung der maximalen Lückenzahl").
    bool teacherOverGaps(std::size_t teacher) const;
    // The teacher's lessons of the day that count for his rating (and so for his daily maximum).
    int ratedLessonsOn(std::size_t teacher, std::size_t day) const;
    // The teacher's only finding is a day above his daily maximum.
    bool teacherOnlyOverDaily(std::size_t teacher) const;
    // With `withSpread` the grade of the ring's spread over the week counts too; it changes only
    // when the ring's own lessons move.
    long ringCost(std::size_t ring, bool withSpread, FindingCounts* counts = nullptr) const;

    // The ring (its first unit of a grade class, as the plan test counts it) of a unit; 0 for a
    // unit outside every grade class.
    std::size_t ringOf(std::size_t unit) const { return unit < m_ringOf.size() ? m_ringOf[unit] : 0; }
    // The rings with a unit of the class.
    const std::vector<std::size_t>& ringsOfClass(std::size_t klasse) const;
    // Every ring of the plan, and the classes of a ring's units.
    const std::vector<std::size_t>& rings() const { return m_rings; }
    const std::vector<std::size_t>& classesOfRing(std::size_t ring) const;
    // Where the ring's finding lies: the days of its lessons on neighbouring days, and the days
    // whose afternoon stands before a day of the ring (both 0 without a finding).
    void ringFindingDays(std::size_t ring, std::uint32_t& pairDays, std::uint32_t& afternoonDays) const;
    // The ring's days now (bit d for day d), its hours on one of them, and whether it would stand
    // in a finding on other days, the classes' afternoons staying as they are.
    std::uint32_t daysOf(std::size_t ring) const { return ringDays(ring); }
    int hoursOn(std::size_t ring, std::size_t day) const;
    bool findsOnDays(std::size_t ring, std::uint32_t days) const;

    // The plan's findings of both tests.
    FindingCounts total() const;

    // The costs are kept until the plan changes: a caller that moves a lesson names its teachers,
    // its classes and its unit, and what they can have changed is weighed again.
    void changed(const std::vector<std::size_t>& teachers, const std::vector<std::size_t>& classes, std::size_t unit);

private:
    struct Kept {
        long cost = -1; // -1: to weigh again
        int findings = 0;
        long rating = 0;
        bool overGaps = false;
        bool overDaily = false;
        bool freeDays = false;
        bool afternoons = false;
        bool changed = false;     // a teacher's plan may have changed: weighed again unless the same
        std::uint64_t planKey = 0; // of the teacher's plan when weighed
    };
    std::uint64_t teacherPlanKey(std::size_t teacher) const;
    long teacherCostNow(std::size_t teacher, Kept& kept) const;
    long gapCostNow(std::size_t teacher) const;
    long ringCostNow(std::size_t ring, int& findings) const;
    std::uint32_t ringDays(std::size_t ring) const;
    void findingDaysFor(std::size_t ring, std::uint32_t placed, std::uint32_t& pairDays, std::uint32_t& afternoonDays) const;
    bool ringHasAfternoon(std::size_t ring, std::size_t day) const;

    const tdaten2& m_plan;
    const ProgramSettings& m_settings;
    long m_ringFinding;
    long m_gapFactor = 0;
    std::vector<std::size_t> m_ringOf;                  // by unit
    std::vector<std::size_t> m_rings;
    std::vector<std::vector<std::size_t>> m_classRings; // by class
    std::vector<std::vector<std::size_t>> m_ringClasses; // by ring: classes of its units
    mutable std::vector<Kept> m_teacherKept;
    mutable std::vector<Kept> m_ringKept;
    mutable std::vector<std::int64_t> m_ringDaysKept; // -1: to read again
};

} // namespace korva
