#pragma once
// Emptying whole plans of classes, teachers or rooms: placed lessons, locks and special hours,
// limited by a time filter, by subjects and by the chosen special hours, optionally sparing
// fixed lessons and optionally taking the teachers' supervision duties away. Every deleted plan
// is one undo action, so an unwanted deletion can be taken back.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva {

struct tdaten2;

// Bits of `PlanDeletionChoice::options`.
inline constexpr std::uint16_t kDeleteLessons = 1;
inline constexpr std::uint16_t kDeleteLocks = 2;
inline constexpr std::uint16_t kDeleteSpecialHours = 4;
inline constexpr std::uint16_t kDeleteFixed = 8;

// What one run deletes.
struct PlanDeletionChoice {
    std::uint8_t kind = 1;   // 1 class plans, 2 teacher plans, 3 room plans
    TAuswahlMenge plans{};   // entities of the kind
    TAuswahlMenge specialHours{}; // member k + 1: special hour k; member 1 mirrors the lock option
    TAuswahlMenge timeFilter{};   // slots
    TAuswahlMenge subjects{};
    std::uint16_t options = kDeleteLessons | kDeleteSpecialHours;
    bool ask = true;
    bool removeSupervisions = false; // teacher plans only

    // The start values: every special hour, slot and subject chosen, lessons and special hours
    // deleted, no plan chosen, asking on.
    static PlanDeletionChoice Defaults(std::uint8_t kind);
    // Another plan kind: the chosen numbers meant entities of the old kind, so they are dropped.
    void SwitchKind(std::uint8_t newKind);
    void MorningOnly(const tdaten2& plan);
    void AfternoonOnly(const tdaten2& plan);
    void SetOption(std::uint16_t bit, bool on);
};

// Empties plan e as the choice says, as one undo action. True when anything changed.
bool DeleteEntityPlan(tdaten2& plan, const PlanDeletionChoice& choice, std::size_t entity);

// The run over every chosen plan: asks "<name> löschen?" (Yes/No/Cancel) per plan while asking
// is on; Cancel ends the run at once. Returns the number of deleted plans, -1 when cancelled;
// unless cancelled, shows the number + "  Pläne wurden gelöscht.".
int RunPlanDeletion(tdaten2& plan, const PlanDeletionChoice& choice);

// The long names of the chosen special hours, one per line, from special hour 1 to the
// highest one in use.
std::string DescribeChosenSpecialHours(const tdaten2& plan, const TAuswahlMenge& specialHours);

} // namespace korva
