#pragma once
// Time grids: grid 0 is the main grid built from the period table; grids 1..5 give classes
// other start and end times for the same slots.

#include <cstdint>

namespace korva {

struct tdaten2;

// Built-in colour of grid 0..5 (0x00BBGGRR).
std::uint32_t TimeGridColor(int grid);

// Creates or resets grid n (0..5): the built-in colour, the times of the slots' periods, no
// overlaps, the days' breaks; raises `ZeitrasterMax` to n. False for other numbers.
bool CreateTimeGrid(tdaten2& plan, int grid);

} // namespace korva
