#pragma once
// The standard plan layouts shipped with the program: one sheet per class, teacher or room,
// its name as heading and its week as a table of periods down and days across, each lesson
// with its subject and the teacher, class or room that goes with it.

#include "printing/print_layout.h"

namespace korva {

// `letter` "k" (class plans), "l" (teacher plans) or "r" (room plans); a landscape A4 sheet.
// False for another letter or when memory runs out.
bool MakeStandardPlanLayout(char letter, tdruckformat2& layout);

} // namespace korva
