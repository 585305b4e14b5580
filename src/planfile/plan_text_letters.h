#pragma once
// Letter tables of the flag fields of the plan file, shared by the writer and the reader so
// that both spell every flag the same way.

#include "planfile/plan_text_format.h"

namespace korva::letters {

// `TLehrer.Flags` (field 13 of L; flag 1 "N" has a field of its own).
inline constexpr FlagLetter kTeacherFlags[] = {{'R', 2}, {'T', 4}, {'5', 8}};
// `TRaum.Verwendung`.
inline constexpr FlagLetter kRoomUse[] = {{'S', 8}, {'K', 2}, {'F', 4}};
// `tkla2.Klassenflags`.
inline constexpr FlagLetter kClassFlags[] = {{'K', 0x40},  {'P', 0x80},   {'V', 0x200},  {'N', 0x400},
                                            {'R', 0x800}, {'W', 0x100}, {'I', 0x1000}, {'+', 0x2000}};
// `TSonderstunde.Flags`, before the gap/lesson letter.
inline constexpr FlagLetter kSpecialHourFlags[] = {{'K', 1}, {'L', 2}, {'R', 4}, {'D', 0x10}, {'P', 0x20}};
// `TEinheit.Flags`, case-sensitive.
inline constexpr FlagLetter kUnitFlags[] = {{'r', 1},     {'G', 0x10},  {'k', 0x20}, {'l', 0x40},
                                           {'P', 0x80}, {'B', 0x100}, {'b', 0x200}};
// `TEinheit.Setzflags`, case-sensitive.
inline constexpr FlagLetter kPlacementFlags[] = {{'F', 1}, {'P', 2}, {'B', 4}, {'T', 8}};
// `TBedingung.Art` 1..8.
inline constexpr char kConditionKinds[] = {'G', 'F', 'V', 'T', 'g', 'f', 't', 'z'};

} // namespace korva::letters
