/*
 * Turns undo records into German text lines and asks the user whether to take back the newest
 * action. ConfirmUndoLastStep gets its lines from DescribeLastUndoAction, which walks the ring
 * backwards and has DescribeUndoEntry format each record, then hands them to ShowUndoDialog. The
 * ring, its position and the installed presenter are shared program state. Nothing here changes
 * the ring: a true answer only reports the user's choice.
 */
#include "placement/undo_dialog_logic.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/basic_helpers.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include "platform/dialog_service.h"

#include <utility>

namespace korva {

namespace {

constexpr int kModalAccepted = 1;

UndoDialogPresenter& presenter()
{
    return placementServices().undoDialog;
}

// The test also keeps a negative number from becoming a huge index in the cast.
std::string shortName(const tdaten2& plan, TKLRArt kind, std::int32_t n)
{
    return n > 0 ? GetEntityShortName(plan, kind, static_cast<std::size_t>(n)) : std::string();
}

// The coupling also has lessons of other teachers.
bool hasOtherTeachers(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    bool other = false;
    if (e)
        slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
            // Each visit overwrites the flag, so the walk has to end at the first differing
            // teacher.
            other = v.Lehrer != e->Lehrer;
            return !other;
        });
    return other;
}

// Record numbers start at 1: three records ending at position 2 are read as 2, 1, kUndoRingSize.
std::int32_t previousPosition(std::int32_t p) { return p <= 1 ? kUndoRingSize : p - 1; }

} // namespace

// Call this before filling the list, since it empties it. 20 lines stay in one column, 21 go into
// two.
void UndoDialogContent::Prepare(int lineCount, int width)
{
    columnWidth = width;
    columns = lineCount > kUndoLinesPerColumn ? 2 : 1;
    lines.clear();
}

void SetUndoDialogPresenter(UndoDialogPresenter p) { presenter() = std::move(p); }

bool ShowUndoDialog(UndoDialogContent& content)
{
    if (presenter())
        return presenter()(content);
    return platform::dialogs().modal({kUndoDialogName, &content, {}}) == kModalAccepted;
}

std::string DescribeUndoEntry(const tdaten2& plan, const TUndoEintrag& r)
{
    std::string text;
    // A room record reads "Raum setzen"/"Raum l\xF6schen": after the noun the verb is written small.
    const bool room = (r.Uinfo & kUndoRaum) != 0;
    if (room)
        text = "Raum ";
    const int change = r.Uinfo & 3;
    if (change == kUndoGeloescht)
        text += room ? "l\xF6schen " : "L\xF6schen ";
    else if (change == kUndoVerplant)
        text += room ? "setzen  " : "Setzen  ";
    text += FormatSlotLabel(plan, r.ts) + " ";

    if (r.un_eintrag > 0) {
        // In a room record un_eintrag is a teacher number, otherwise a unit number.
        if (r.Uinfo & kUndoRaum) {
            text += PadToWidth(shortName(plan, EntityKind::Rooms, r.un_rr[1]), 5) +
                    PadToWidth(shortName(plan, EntityKind::Teachers, r.un_eintrag), 5);
        } else {
            text += FormatUnitText(plan, r.un_eintrag);
            if (change == kUndoGeloescht && r.un_Lrarr[1].Anzahl > 0)
                text += " " + FormatSlotRooms(plan, r.un_Lrarr[1]);
            if (hasOtherTeachers(plan, static_cast<std::size_t>(r.un_eintrag)))
                text += " .. ";
        }
        return text;
    }

    // Without a positive un_eintrag, un_rr[1] selects what un_rr[2] numbers: 1 a class, 2 or 4 a
    // teacher, 3 a room.
    switch (r.un_rr[1]) {
    case 1: text += shortName(plan, EntityKind::Classes, r.un_rr[2]); break;
    case 2:
        text += shortName(plan, EntityKind::Teachers, r.un_rr[2]);
        if (r.un_rr[4] > 0)
            text += "  " + PadToWidth(shortName(plan, EntityKind::Rooms, r.un_rr[4]), 5);
        break;
    case 3: text += shortName(plan, EntityKind::Rooms, r.un_rr[2]); break;
    case 4:
        text += shortName(plan, EntityKind::Teachers, r.un_rr[2]) + "  " +
                (r.un_rr[3] > 0 ? FormatSupervisionText(plan, static_cast<std::size_t>(r.un_rr[3])) : std::string());
        break;
    default: break;
    }
    // A negative un_eintrag is a negated index: -3 reads Sonderstunden[3]. The negative width pads
    // on the right.
    if (r.un_eintrag < 0 && -r.un_eintrag <= static_cast<std::int32_t>(kMaxSonderstunden))
        text += PadToWidth(plan.Sonderstunden[static_cast<std::size_t>(-r.un_eintrag)].Kuerzel.view(), -7);
    if (r.Uinfo & kUndoMitAufsicht)
        text += "  + Aufsicht";
    return text;
}

std::vector<std::string> DescribeLastUndoAction(const tdaten2& plan)
{
    std::vector<std::string> lines;
    if (!programState().UndoRing)
        return lines;
    std::int32_t p = programState().UndoPosition;
    for (int n = CountUndoActionRecords(); n > 0; --n, p = previousPosition(p))
        lines.push_back(DescribeUndoEntry(plan, programState().UndoRing->record(p)));
    return lines;
}

bool ConfirmUndoLastStep(const tdaten2& plan)
{
    if (!programState().UndoRing || programState().UndoRing->record(programState().UndoPosition).Uinfo == 0)
        return false;
    UndoDialogContent content;
    // The literal is split because "c" is a hexadecimal digit and would otherwise be read as part
    // of the \xFC escape.
    content.caption = "Letzte Verplanungen oder L\xF6schungen r\xFC" "ckg\xE4ngig machen";
    const std::vector<std::string> lines = DescribeLastUndoAction(plan);
    content.Prepare(static_cast<int>(lines.size()), 0);
    content.lines = lines;
    return ShowUndoDialog(content);
}

} // namespace korva
