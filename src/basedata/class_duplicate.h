#pragma once
// Duplicating a class for a parallel class of the same kind: a new class right after it with
// a derived short name and its settings, time wishes and locked periods, but no lessons.

#include <cstddef>
#include <string>

namespace korva {

struct tdaten2;

// A free class short name derived from class n's: "5a" gives 5a_1, 5a_2 ...; "10abc" gives
// 10ab1 .. 10ab8, then 10a10 ...; empty when nothing is free or the name has no usable length.
std::string GenerateDuplicateClassName(const tdaten2& plan, std::size_t klasse);
// Flags, year level, school type, school memberships, ASV class name, time wishes, day codes
// and the per-slot plan without its lessons.
void CopyClassSettings(tdaten2& plan, std::size_t source, std::size_t target);
// Inserts the duplicate after the class. 0 when no class could be inserted (400 classes, or no
// memory); otherwise its number. When no name is free the new class stays empty and nameless,
// and `named` is false.
std::size_t DuplicateClass(tdaten2& plan, std::size_t klasse, bool& named);

} // namespace korva
