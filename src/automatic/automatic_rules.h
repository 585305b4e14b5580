#pragma once
// What the automatic placement is given when it is made: the settings as they were then (the
// weights of its choices among them) and the switches of its slot tests. The pool engine and
// the search read these and no program-wide setting while they run, so a run depends on this
// value, the plan and the seed alone; the commands that build a pool and the headless tool take
// it from the program's settings.

#include "plandata/program_settings.h"

#include <cstdint>

namespace korva {

struct ProgramState;

struct AutomaticRules : ProgramSettings {
    // The slot tests of placing by hand and of an open pool, the earliest period that may stay
    // free in a class plan, and the pool's rating limit (how far a slot may worsen the spread
    // of its unit and still be offered).
    std::uint32_t SetzTests = 0x0F7BFFFE;
    std::uint32_t PoolSetzTests = 0x00237F3F;
    std::uint8_t Kernstundengrenze = 5;
    std::int32_t PoolBewertungsgrenze = -3;

    bool operator==(const AutomaticRules&) const = default;
};

// The rules as the settings of `state` (and the pool's rating limit of the placing services)
// hold them now.
AutomaticRules AutomaticRulesOf(const ProgramState& state);

} // namespace korva
