#pragma once
// Taking a substitute teacher or a substitute room out of an entry, together with the entries
// that existed only because of them: the substitute's own lesson that had to be given away while
// he substituted, and the room change another lesson got because its room was taken.

#include <cstddef>
#include <string>

namespace korva {

struct TTagesplan;
class SubstContext;

// `index` follows the entry when other entries are deleted before it, and is 0 when it is gone.
void RemoveSubstituteTeacher(SubstContext& ctx, TTagesplan& day, std::size_t& index, bool journal);
void RemoveSubstituteRoom(SubstContext& ctx, TTagesplan& day, std::size_t& index, bool journal);

// "d.m. Mo 3 : Vertretung für Meier in 5a (Mathematik) " and the like: what a message about the
// entry calls it.
std::string DescribeSubstitutionEntry(const SubstContext& ctx, const TTagesplan& day, std::size_t index);

} // namespace korva
