#pragma once
// Condition groups between lesson units (`TBedingung`, "Einheitengruppen"): creating and
// filling them, units leaving them, their entry lists, the texts of their kinds and weights,
// and their state bits. Deleting and renumbering groups is part of loading a plan
// (planfile/condition_groups), the test against the placed lessons part of the slot test
// (placement/condition_groups); both are reached through this header as well.

#include "placement/condition_groups.h"
#include "planfile/condition_groups.h"

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

struct tdaten2;

inline constexpr std::size_t kMaxConditionGroups = 2047;

// The kinds in the order of the window's buttons, 1..8.
inline constexpr int kConditionKinds = 8;
// "Gleichzeitig", "Feste Folge     (max 5)", ...; empty for a kind outside 1..8.
std::string ConditionKindText(int kind);
// "gl.zeitig", "fixe Folge", ...; "??" for a kind outside 1..8.
std::string ConditionKindShortText(int kind);
// "Nicht beachten", "Erwünscht", "Sehr erwünscht", "Muss erfüllt werden" for 0..3 (by magnitude).
std::string ConditionWeightText(int weight);

// Appends a group "B<n>" of the kind and weight and puts the chosen units into it; a unit of
// another group joins only when the user agrees. False (nothing created) when 2047 groups
// exist or memory ran out, after saying so.
bool CreateConditionGroup(tdaten2& plan, const TAuswahlMenge& units, int kind, int weight);
// An empty group "Gleichzeitig", "Muss erfüllt werden".
bool CreateEmptyConditionGroup(tdaten2& plan);

// The unit with its whole coupling ring joins the group (leaving its former one); it takes the
// first free entry, or replaces entry 6 when five other couplings hold entries. Group 0 does
// nothing.
void AddUnitToConditionGroup(tdaten2& plan, std::size_t unit, std::size_t group);
// The unit with its coupling ring leaves its group, whose entries are rebuilt.
void RemoveUnitFromConditionGroup(tdaten2& plan, std::size_t unit);
// Keeps the entries that still belong to the group (one per coupling, in their order) and fills
// up to six from the lead units of the group.
void RebuildConditionGroupEntries(tdaten2& plan, std::size_t group);
// True when the unit is one of the first n entries of the group or coupled with one.
bool IsCoupledWithGroupEntry(const tdaten2& plan, std::size_t group, std::size_t unit, std::size_t n);
// No unit keeps a group; every group record goes.
void DeleteAllConditionGroups(tdaten2& plan);

// State bits of a group.
namespace condition_state {
inline constexpr std::uint16_t Satisfied = 0x01;
inline constexpr std::uint16_t Broken = 0x04;
inline constexpr std::uint16_t SomeComplete = 0x10;  // a member has all its hours placed
inline constexpr std::uint16_t SomePartial = 0x20;   // a member has fewer placed than its hours
inline constexpr std::uint16_t SomeUnplaced = 0x40;  // a member has no lesson placed
} // namespace condition_state

// The state of the group computed afresh; with `store` also written to `TBedingung.Zustand`.
// 0 for a group that does not exist.
std::uint16_t ComputeConditionGroupState(tdaten2& plan, std::size_t group, bool store);
void UpdateConditionGroupStates(tdaten2& plan);

} // namespace korva
