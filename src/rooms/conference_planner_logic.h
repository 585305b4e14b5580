#pragma once
// What the conference planner window decides without showing anything.

#include <cstdint>
#include <string>

namespace korva {

class TKonferenz;

// The two lower limits the window shows beside the upper bound of the search.
struct TSitzungsGrenzen {
    std::int32_t MeisteKonferenzen = 0; // the most conferences one teacher must attend
    std::int32_t NachParallelzahl = 0;  // the conferences divided by the parallel ones, rounded up
};

TSitzungsGrenzen MeetingBounds(const TKonferenz& engine);

// The upper bound the user entered, raised to the least possible number of meetings; the
// message says why when it had to be raised and is empty otherwise.
std::int32_t CheckUpperBound(const TKonferenz& engine, std::int32_t entered, std::string& message);

} // namespace korva
