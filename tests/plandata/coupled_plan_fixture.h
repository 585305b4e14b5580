#pragma once
// Small plans built in code for the plan-entry, room, undo and time-grid tests: the default
// week (5 days of 10 periods, slots 1..30 the mornings), named teachers, classes, rooms and
// subjects, and lesson units joined into coupling rings.

#include "plandata/tdaten2.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace testing_support {

class CoupledPlan {
public:
    CoupledPlan();

    korva::tdaten2& plan() { return *m_plan; }
    const korva::tdaten2& plan() const { return *m_plan; }

    std::size_t teacher(std::string_view name);
    std::size_t klasse(std::string_view name, int yearLevel = 0);
    std::size_t room(std::string_view name, int location = 0);
    std::size_t subject(std::string_view name);
    std::size_t unit(std::size_t teacher, std::size_t klasse, std::size_t subject, int hours = 2);
    // Links the units into one ring with a new coupling number; returns the number.
    std::uint16_t couple(std::initializer_list<std::size_t> units);

    // The slot of day d, period p.
    std::size_t slot(int day, int period) const { return m_plan->slotAt(day, period); }

private:
    std::unique_ptr<korva::tdaten2> m_plan;
};

// A deep copy that shares nothing with the plan.
std::unique_ptr<korva::tdaten2> CopyOf(const korva::tdaten2& plan);
// Empty when both plans hold the same data in every table; otherwise the first parts that
// differ, for the failure message.
std::string PlanDifferences(const korva::tdaten2& a, const korva::tdaten2& b);
// What undo must bring back: the per-slot plans of classes, teachers and rooms, the fixings and
// the units; empty when they agree. The teachers' planned-hours counters are left out: a plan
// file may store them as 0 and every placing counts them afresh.
std::string SlotDifferences(const korva::tdaten2& a, const korva::tdaten2& b);

} // namespace testing_support
