#pragma once
// What the base data keep while the program runs: the switch "D-Bezeichner einheitlich" and the
// teacher-wish checks that the teaching distribution installs. One object holds them all; tests
// put every one back with a single ResetBasedataServices().

#include <cstddef>
#include <string>

namespace korva {

struct tdaten2;

// The teacher wish list lives with the teaching distribution. Until that registers these
// checks, wish checking is off and no wish text is ever produced.
struct TeacherWishChecks {
    // The global wishes-active switch and at least one wish-usage flag.
    bool (*isActive)() = nullptr;
    // The warning for the unit taught by newTeacher instead of oldTeacher; empty when none.
    std::string (*describeConflicts)(const tdaten2& plan, std::size_t unit, std::size_t oldTeacher,
                                     std::size_t newTeacher) = nullptr;
    // The extreme wish value of the unit taught by newTeacher; negative means a ban.
    int (*evaluate)(const tdaten2& plan, std::size_t unit, std::size_t oldTeacher, std::size_t newTeacher) = nullptr;
};

struct BasedataServices {
    // "D-Bezeichner einheitlich": a print name given to one unit goes to the units of its ring
    // with the same teacher. On at every program start; not kept in the settings file.
    bool UniformPrintNames = true;
    TeacherWishChecks TeacherWishes;
};

// The state of the program.
BasedataServices& basedataServices();
// Every value and check back to its start value.
void ResetBasedataServices();

} // namespace korva
