#pragma once
// A small plan built in code for the plan-view tests: two classes, three teachers, four
// subjects, three rooms, lessons with rooms, a coupling shared by two teachers in one hall, a
// blocked slot, a presence hour, breaks and three supervision duties.

#include "plandata/tdaten2.h"

#include <memory>

namespace testing_support {

namespace fixture {
// Entities
constexpr int Class5a = 1, Class5b = 2;
constexpr int Mei = 1, Sch = 2, Bau = 3;
constexpr int Ma = 1, De = 2, Bio = 3, Sp = 4;
constexpr int R101 = 1, R102 = 2, TH = 3;
// Units
constexpr int MaMei5a = 1, DeSch5a = 2, SpBau5a = 3, SpSch5b = 4, BioMei5b = 5, MaMei5b = 6;
constexpr int Sport = 1; // the coupling of units 3 and 4
// Colours the tests look for
constexpr std::uint32_t Morning = 0xFFFFFF, Afternoon = 0xE0FFFF, Lunch = 0xFFE0E0, Edge = 0xC0C0C0;
constexpr std::uint32_t MathColour = 0x80FFFF, DutyText = 0x008000, DutyBack = 0xD0D0D0, Selected = 0x0000FF;
constexpr std::uint32_t CouplingColour = 0xFF8000;
} // namespace fixture

// The slot of a day (1 = Monday) and period.
int slotOf(const korva::tdaten2& plan, int day, int period);

std::unique_ptr<korva::tdaten2> BuildFixturePlan();

// Settings, colours and program-wide state as a test expects them; the destructor restores
// the defaults.
class PlanViewEnvironment {
public:
    PlanViewEnvironment();
    ~PlanViewEnvironment();
};

} // namespace testing_support
