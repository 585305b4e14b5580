#pragma once
// The search behind the automatic run: where every open hour of the pool's units can go. Each
// lesson is placed by the slot test's judgement; where no slot is free, the lessons of the
// search that stand in the way are taken out and placed again later. A lesson taken out often
// weighs more at its next conflict, so hard lessons keep their places and easy ones move, and
// a lesson does not return at once to the slot it was just taken from. Gaps in the plans of
// classes that must have none count against a slot; once everything stands, lessons next to a
// gap are moved until the gaps are closed. A lesson that no slot can take however the search's
// own lessons move (locks, time settings, lessons placed before) is left out and named, and
// the others are placed all the same.
//
// The search works in the plan itself, without undo records, so that the plan views can show
// it at work; it takes its lessons out again before it returns, or leaves them for the caller
// to turn into steps of its own one by one. It is deterministic for a seed and an iteration limit; the time
// limit only cuts it short.

#include "automatic/automatic_rules.h"
#include "placement/slot_test.h"
#include "plandata/auswahlmenge.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace korva {

struct tdaten2;

struct CompletionProgress {
    int openHours = 0;       // of the units when the search began
    int placedHours = 0;     // placed now
    int bestPlacedHours = 0; // the most placed at one time so far
    int gaps = 0;            // gaps now in the plans of classes that must have none
    std::size_t iterations = 0;
    double seconds = 0;
    // While the run closes teachers' free periods once the findings' work is over; reported
    // as soon as that work ends, on the plan it ends with.
    bool closingFreePeriods = false;
};

struct CompletionSettings {
    std::uint64_t seed = 1;
    double seconds = 10;           // the search ends after this time
    std::size_t maxIterations = 0; // 0: no limit but the time
    TSetzTestFlags tests = 0;
    // The search's lessons stay in the plan when it returns (without undo records); otherwise
    // it takes them out again and the plan is as it found it.
    bool keepInPlan = false;
    // Slots the search must not give to a unit (any unit of its coupling), as (unit, first slot).
    std::vector<std::pair<std::uint16_t, std::uint8_t>> forbidden;
    // Called every `progressInterval` and once at the end, between two placements, while the
    // plan holds the search's lessons; false stops the search.
    std::function<bool(const CompletionProgress&)> progress;
    std::chrono::milliseconds progressInterval{50};
    // Once complete without a broken rule or a gap, the search uses the rest of its time for
    // better teacher plans (lessons move where the teachers' ratings fall); otherwise it stops.
    bool improveTeacherPlans = false;
    // The settings the search places, tests and rates by; of its own it reads "2Tage" (below 5
    // a finding of the plan tests weighs a quarter as much).
    AutomaticRules rules;
};

// One lesson of the result: the unit's block of `length` periods from the slot.
struct CompletionPlacement {
    std::uint16_t unit = 0;
    std::uint8_t slot = 0;
    std::uint8_t length = 1;
};

// Hours of a unit that the search leaves open, and why.
struct CompletionLeftover {
    std::uint16_t unit = 0;
    int hours = 0;
    std::string reason; // German, Windows-1252
};

struct CompletionResult {
    std::vector<CompletionPlacement> placements; // in the order to place them
    std::vector<CompletionLeftover> leftovers;
    int openHours = 0;
    int placedHours = 0;
    int gaps = 0;
    std::size_t iterations = 0;
    std::size_t takenOut = 0; // lessons taken out again to make room
    double seconds = 0;
    bool stopped = false; // by the progress callback
    // With improveTeacherPlans and a complete result: the sum of the ratings of the teachers of
    // the search's lessons (`EvaluateTeacherPlan`, lower is better) before and after improving.
    bool improved = false;
    long ratingBefore = 0;
    long ratingAfter = 0;
};

// The tests a placement of the run must pass: those of the pool and of placing by hand, as the
// rules hold them.
TSetzTestFlags CompletionTests(const AutomaticRules& rules);

// One lesson of a result that the search kept in the plan (it wrote it without undo records)
// out of the plan again.
void TakeOutCompletionPlacement(tdaten2& plan, const CompletionPlacement& placement);

// Unless told to keep them, the search takes its lessons out again before it returns.
CompletionResult SearchCompletion(tdaten2& plan, const TAuswahlMenge& units, const CompletionSettings& settings);

// The result's German summary line and one line per leftover.
std::vector<std::string> DescribeCompletion(const tdaten2& plan, const CompletionResult& result);

} // namespace korva
