#pragma once
// The plain part of the move-search dialog: how the stored search settings appear in its controls
// and go back, and how a click in the plan grids picks the start and target slot.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "placement/move_chain_types.h"

namespace korva {

// The level limit the dialog works with: 6..30 and even, since a chain of moves ends on a pair of
// levels and deeper limits only cost search time.
std::uint8_t ClampStageLimit(std::int32_t stored);

// The values of the dialog's controls, as shown (negated boxes already negated, seconds not ms).
struct MoveSearchDialogValues {
    bool lueckenErlaubt = false;
    bool kStartFrei = false;
    bool lStartFrei = true;
    bool doppelGetrennt = false;
    bool zweiTage = false;
    bool doppelZahl = true;
    bool nachmittagVerbot = false;
    bool fachraumFehlerErlaubt = false;
    bool fixraumFehlerErlaubt = false;
    bool lehrerraumFehlerErlaubt = false;
    bool nurFachraeume = true;
    bool verstoesseErlaubt = true;  // "Verstöße gegen Bedingungen erlauben": conditions not tested
    bool wegeNichtPruefen = false;  // "Weglängen nicht überprüfen": path lengths not tested
    bool nurVormittag = false;
    bool auchDoppel = false;
    bool startSperren = true;
    int maxStufen = 16;        // 6..30, even
    int lPlanAend = 30;        // -100..100
    int lPlanGrenze = 80;      // 0..255
    int vBewMin = -3;          // -4..0, the stored worst grade negated
    int lPlanGewicht = 5;      // 0..20
    int vBewGewicht = 5;       // 0..20
    int kurzGewicht = 5;       // 0..20
    int schnellGewicht = 5;    // 0..20
    int suchzeitSekunden = 5;  // 1..30
    bool operator==(const MoveSearchDialogValues&) const = default;
};

// Fills the controls from the settings. The level limit is clamped and stored back, the other
// values are shown within the ranges of their spin boxes.
MoveSearchDialogValues ReadMoveSearchSettings(TVerschiebeParameter& p);

// Takes the controls back into the settings. The level limit is kept as typed (the next reading
// lowers an odd one); the worst grade is stored as its absolute value, the search time in ms.
void TakeMoveSearchSettings(const MoveSearchDialogValues& v, TVerschiebeParameter& p);

// Start and target of the dialog; kind 1 class plan, 2 teacher plan.
struct MoveSearchStartTarget {
    std::uint8_t kind = 0;
    std::uint16_t entity = 0;
    std::uint8_t startSlot = 0;
    std::uint8_t targetSlot = 0;
    bool startMode = true; // the next chosen slot is the start slot
    bool operator==(const MoveSearchStartTarget&) const = default;
};

// A click or drag in the plan grids while the search dialog is open: lparam = (kind << 16) +
// entity, wparam = (second slot << 8) + first slot. Returns false when the message is ignored.
// A click that gives only a start switches the dialog to choosing the target.
bool ApplyStartTargetClick(MoveSearchStartTarget& s, std::uint32_t wparam, std::uint32_t lparam);

// The class whose lesson starts the search: the class itself for a class plan, else the class of
// the teacher's lesson at the slot; 0 when there is none.
std::size_t MoveSearchStartClass(const tdaten2& plan, std::uint8_t kind, std::size_t entity, std::size_t slot);
// Whether to ask before the search that inner gaps be allowed, and the question: a class whose
// plan has gaps (or is little filled) could otherwise hardly move a lesson.
bool ShouldSuggestInnerGaps(const tdaten2& plan, std::size_t klasse, bool gapsAllowed);
std::string InnerGapsQuestion(const tdaten2& plan, std::size_t klasse);
// Shown when the plan data are damaged after a search: the plan must not be saved.
std::string MoveDamageMessage();
// The caption for the start plan.
std::string MoveSearchCaption(const tdaten2& plan, std::uint8_t kind, std::size_t entity);
// What the start and target labels show of a plan entry: the unit, " --- " for a special hour,
// "frei" for a free slot.
std::string MoveSearchEntryText(const tdaten2& plan, int entry);
// The class-plan message the dialog sends after changing start or target, so that the main plan
// window frames both slots.
inline std::uint32_t StartTargetMarkWparam(const MoveSearchStartTarget& s)
{
    return (std::uint32_t{s.targetSlot} << 8) + s.startSlot;
}
inline constexpr std::int32_t kStartTargetMarkLparam = 0x40000;

} // namespace korva
