#pragma once
// The named groups of classes (kind 1), teachers (2) and rooms (3) as the groups window keeps
// them: adding with members, renaming, deleting (the teachers' room groups follow), changing
// the members, the order flag and the hand-made order of the members, and the teacher group of
// a subject's qualified teachers.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;
struct TKLRGruppe;

// Flag bit: the order of the members matters ("Reihenfolge berücksichtigen").
inline constexpr std::uint16_t kGroupOrdered = 2;

std::size_t GroupCount(const tdaten2& plan, int kind);
TKLRGruppe* GroupOfKind(tdaten2& plan, int kind, std::size_t n);
const TKLRGruppe* GroupOfKind(const tdaten2& plan, int kind, std::size_t n);
std::vector<std::string> GroupNames(const tdaten2& plan, int kind);
// "Klassen der Gruppe" / "Bestehende Klassengruppen" and the same for teachers and rooms.
std::string GroupMembersCaption(int kind);
std::string GroupListCaption(int kind);

// A new group with a generated name and the members; its number, 0 when 100 groups exist.
std::size_t AddGroupWithMembers(tdaten2& plan, int kind, const TAuswahlMenge& members);
// False with the message "Die Bezeichnung <name> ist ungültig" / "oder existiert bereits!"
// for an empty name or one another group of the kind has; the group keeps its name then.
bool RenameGroup(tdaten2& plan, int kind, std::size_t n, const std::string& name);
// The later groups move up. A teacher whose room group was the deleted one has none after it.
void DeleteGroup(tdaten2& plan, int kind, std::size_t n);
// New members; the hand-made order is lost (ascending again).
void ChangeGroupMembers(tdaten2& plan, int kind, std::size_t n, const TAuswahlMenge& members);
void SetGroupOrdered(tdaten2& plan, int kind, std::size_t n, bool ordered);
// Moves the member at position `from` of the ordered list to position `to` (both 1-based);
// false, with nothing changed, when either lies outside the list.
bool MoveGroupMember(tdaten2& plan, int kind, std::size_t n, std::size_t from, std::size_t to);
// A teacher group "<subject>-Fachschaft" of the subject's qualified teachers; 0 when the
// subject has no list of them or 100 teacher groups exist.
std::size_t AddSubjectTeacherGroup(tdaten2& plan, std::size_t subject);

} // namespace korva
