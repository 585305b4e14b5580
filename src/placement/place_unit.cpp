/*
 * Puts lessons, special entries and room bookings into the plan. PlaceUnit leads:
 * PrepareTargetSlots first removes what stands in the way, then the new entry is set; a lesson
 * goes through PlaceUnitBlock, which checks it while it already stands in the plan and may ask the
 * user. The steps are tied together by the undo position p0 taken before the first change: the
 * records after it tell what was displaced, and a refusal rolls the plan back to it. Plan kinds
 * are 1 class, 2 teacher and 3 room; an entry above 0 is a unit, 0 is free and a negative one is a
 * special hour.
 */
#include "placement/place_unit.h"

#include "placement/undo_dialog_logic.h"
#include "placement/placement_check.h"
#include "placement/placement_services.h"
#include "placement/plan_removal.h"
#include "placement/problem_texts.h"
#include "placement/pupil_slots.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/placement_ratings.h"
#include "plandata/plain_message.h"
#include "plandata/plan_changes.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"
#include "platform/text_lines.h"

#include <algorithm>
#include <vector>

namespace korva {

using slots::slotOf;

namespace {

// Special hours are stored as the negated index into plan.Sonderstunden, so -7 refers to number 7.
constexpr std::int32_t kPlacingFreeDay = -8;
constexpr std::int32_t kDirectorate = -7;
constexpr std::int32_t kStaffCouncil = -6;
constexpr std::int16_t kPlacingAllRooms = 2;
constexpr int kUndoWrite = kRoomUndoRecord | kRoomUndoAdvance;

bool placingOfCoupling(const tdaten2& plan, int entry, std::size_t unit)
{
    // The sign is tested first, because a negative special code cast to an unsigned index would
    // become a huge number.
    return entry > 0 && slots::sameCoupling(plan, static_cast<std::size_t>(entry), unit);
}

void markAction(std::int32_t p0)
{
    // If the position has not moved, the action wrote no record and there is nothing to mark.
    if (programState().UndoRing && programState().UndoPosition != p0)
        MarkUndoGroupEnd(p0);
}

std::string placingShortName(const tdaten2& plan, int kind, std::size_t index)
{
    switch (kind) {
    case 1:
        if (const tkla2* k = plan.schoolClass(index))
            return k->Kuerzel.str();
        break;
    case 2:
    case 4:
        if (const TLehrer* t = plan.teacher(index))
            return t->Kuerzel.str();
        break;
    case 3:
        if (const TRaum* r = plan.room(index))
            return r->Kuerzel.str();
        break;
    default:
        break;
    }
    return {};
}

std::string specialHourName(const tdaten2& plan, int code)
{
    const int n = -code;
    // Positive codes and codes beyond the table give an empty name instead of reading outside the
    // array.
    return n >= 0 && n <= static_cast<int>(kMaxSonderstunden) ? plan.Sonderstunden[static_cast<std::size_t>(n)].Kuerzel.str()
                                                              : std::string();
}

bool placingHasOtherTeachers(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    bool other = false;
    slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
        // The walk stops at the first different teacher; going on would let a later unit with the
        // same teacher overwrite the answer.
        other = v.Lehrer != e->Lehrer;
        return !other;
    });
    return e && other;
}

// The teachers of the unit's ring, each once.
std::vector<std::size_t> placingRingTeachers(const tdaten2& plan, std::size_t unit)
{
    std::vector<std::size_t> teachers;
    slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
        // Units without a valid teacher are left out, so callers may dereference plan.teacher()
        // for each number returned.
        if (plan.teacher(v.Lehrer) && std::find(teachers.begin(), teachers.end(), v.Lehrer) == teachers.end())
            teachers.push_back(v.Lehrer);
        return true;
    });
    return teachers;
}

void appendTextLines(const std::string& text, std::vector<std::string>& lines)
{
    for (const std::string_view line : platform::splitLines(text))
        lines.emplace_back(line);
}

// Lists, for each period of the block, the coupling's pupils who are busy elsewhere at that time.
// This is a notice: it has no result and does not stop the placing.
void showPupilNotice(const tdaten2& plan, std::size_t unit, std::size_t day, int period, int length)
{
    TAuswahlMenge coupling;
    CollectCouplingPupils(plan, unit, coupling);
    if (IsSetEmpty(coupling))
        return;
    std::string text;
    for (int i = period; i < period + length; ++i) {
        const std::size_t t = slotOf(plan, day, i);
        // The grid has no slot for this period; slot 0 must not be used as an index.
        if (t == 0)
            continue;
        TAuswahlMenge busy;
        CollectPupilsBusyAtSlot(plan, t, busy, 0, unit);
        // What remains are the pupils who belong to the coupling and are also busy; a slot without
        // any gets no heading.
        IntersectSets(busy, coupling, busy);
        if (IsSetEmpty(busy))
            continue;
        text += "\r\n" + FormatSlotShortLabel(plan, t) + " ";
        for (std::size_t n = 1; n < TAuswahlMenge::kMembers; ++n) {
            if (!IsSetMember(n, busy))
                continue;
            // The number appears even when no pupil record exists for it; the name is added if
            // there is one.
            text += "\r\n" + std::to_string(n);
            if (const TSchueler* s = plan.pupil(n))
                text += " :" + s->Name + " " + s->Vorname;
        }
    }
    if (!text.empty())
        ShowPlainMessage("Sch\xFC" "lerkollisionen:\r\n" + text);
}

// Deletes an entry through the removal routine; a call that reports success but leaves the
// entry as it was (coexisting pseudo lessons) counts as done, so that no loop runs forever.
bool deleteUntilFree(tdaten2& plan, std::uint8_t kind, std::size_t index, std::size_t slot, std::int32_t code,
                     bool silent)
{
    // The slot is read again after each removal, because another entry may have come to light
    // there. After eight rounds it counts as done whatever remains.
    for (int guard = 0; guard < 8; ++guard) {
        const int before = GetEntityEntryAtSlot(plan, slot, kind, index);
        if (before == 0)
            return true;
        if (!DeletePlanEntry(plan, kind, static_cast<std::int32_t>(index), kPlacingAllRooms, true, silent,
                             static_cast<std::uint8_t>(slot), code))
            return false;
        if (GetEntityEntryAtSlot(plan, slot, kind, index) == before)
            return true;
    }
    return true;
}

// Frees the slot for the teachers and classes of the whole ring, passing over entries of the
// unit's own coupling. The first refused removal ends the walk; what was removed until then is put
// back by the caller through the undo records.
bool clearForLesson(tdaten2& plan, std::size_t unit, std::size_t t, bool silent)
{
    bool ok = true;
    slots::forEachRingUnit(plan, unit, [&](std::size_t, const TEinheit& v) {
        const int te = slots::teacherEntryValue(plan, v.Lehrer, t);
        if (te != 0 && !placingOfCoupling(plan, te, unit))
            ok = DeletePlanEntry(plan, 2, v.Lehrer, kPlacingAllRooms, true, silent, static_cast<std::uint8_t>(t),
                                 static_cast<std::int32_t>(unit));
        const tkla2* k = plan.schoolClass(v.Klasse);
        // Pseudo classes keep their entry, as lessons may coexist there. The class entry is read
        // after the teacher's removal, which may already have freed it.
        if (ok && k && !(k->Klassenflags & ClassFlag::Pseudo)) {
            const int ce = slots::classEntryValue(plan, v.Klasse, t);
            if (ce != 0 && !placingOfCoupling(plan, ce, unit))
                ok = DeletePlanEntry(plan, 1, v.Klasse, kPlacingAllRooms, true, silent, static_cast<std::uint8_t>(t),
                                     static_cast<std::int32_t>(unit));
        }
        return ok;
    });
    return ok;
}

// Returns 1 when the day has a lesson, 0 when it has none but at least one free period, and 2
// otherwise. Entries 0, -8, 0 give 0; -8, -8 give 2; 0, 5 give 1. A day without slots also yields
// 2, so hasSlots must be looked at first.
std::uint8_t teacherDayState(const tdaten2& plan, std::size_t teacher, std::size_t day, bool& hasSlots)
{
    bool free = false;
    hasSlots = false;
    for (int p = 1; p <= static_cast<int>(std::min<std::size_t>(plan.StundenProTag, kMaxStunden)); ++p) {
        const std::size_t s = slotOf(plan, day, p);
        if (s == 0)
            continue;
        hasSlots = true;
        const int e = slots::teacherEntryValue(plan, teacher, s);
        if (e > 0)
            return 1;
        free |= e == 0;
    }
    return free ? 0 : 2; // 2: every period blocked or special
}

// Runs with the lesson already in the plan, so it sees the days as they would be. It hands back in
// teachers those whose free days have just become fixed, and collects the complaints in text. Its
// result is false only for a placing by hand with complaints; in the other modes the caller does
// not use the text.
bool checkFreeDaysAfterPlacing(tdaten2& plan, std::size_t unit, std::size_t day, std::vector<std::size_t>& teachers,
                               std::string& text, std::uint8_t mode)
{
    std::vector<std::size_t> fixedFree;
    std::vector<std::size_t> impossible;
    for (std::size_t t : placingRingTeachers(plan, unit)) {
        TAuswahlMenge days;
        const std::uint8_t state = CheckTeacherFreeDays(plan, t, days);
        if (state == 1) {
            teachers.push_back(t);
        } else if (state == 2 && (mode == kPlaceByHand || mode == kPlacePool)) {
            // While the pool is active the problem goes to the report hook, not into the text.
            if (programState().PoolAktiv && placementServices().reportPoolProblem)
                placementServices().reportPoolProblem(plan, 18, t);
            else if (!programState().PoolAktiv)
                impossible.push_back(t);
        }
        // Bit 0 is day 1, so day 3 tests the bit with value 4. The range check keeps the shift
        // from going negative.
        if (day >= 1 && day <= kMaxTage && (plan.teacher(t)->FesteFreieTage >> (day - 1) & 1u))
            fixedFree.push_back(t);
    }
    text.clear();
    if (!fixedFree.empty()) {
        text = plan.Tage[day].Name.str() + " ist als freier Tag eingetragen bei :";
        for (std::size_t t : fixedFree)
            text += "\r\n" + GetTeacherFullName(plan, t);
        text += "\r\n";
    }
    if (!impossible.empty()) {
        text += "Die freien Tage k\xF6nnen nicht eingehalten werden bei:";
        for (std::size_t t : impossible)
            text += "\r\n" + GetTeacherFullName(plan, t);
        text += "\r\n";
    }
    return !(mode == kPlaceByHand && !text.empty());
}

void offerFreeDayLock(tdaten2& plan, std::size_t teacher)
{
    TAuswahlMenge days;
    // The state is worked out anew, because the candidate list carries no days and the plan may
    // have changed since it was gathered.
    if (CheckTeacherFreeDays(plan, teacher, days) != 1 || placementServices().PoolAutomatikAktiv)
        return;
    if (!ConfirmYesNo(GetTeacherFullName(plan, teacher) + "\r\nDie freien Tage sind nun festgelegt\r\nTag(e) sperren?"))
        return;
    for (std::size_t d = 1; d <= std::min<std::size_t>(plan.TageZahl, kMaxTage); ++d)
        if (IsSetMember(d, days))
            MarkTeacherFreeDay(plan, teacher, d, false, true);
}

} // namespace

// Compares the free days due to the teacher with the days still possible. Result 2 means too few
// are left, 1 that exactly enough are left and at least one is still open, 0 that there is nothing
// to do. With 2 days due, one open and one blocked give 1; if the open one gets a lesson, 0 + 1 is
// below 2 and gives 2; two blocked days give 0, as nothing is left to lock. The open days are put
// into days whatever the result, unless no free days are due.
std::uint8_t CheckTeacherFreeDays(const tdaten2& plan, std::size_t teacher, TAuswahlMenge& days)
{
    ClearSet(days);
    const TLehrer* l = plan.teacher(teacher);
    if (!l || l->FreieTage == 0)
        return 0;
    int free = 0;
    int blocked = 0;
    for (std::size_t d = 1; d <= std::min<std::size_t>(plan.TageZahl, kMaxTage); ++d) {
        bool hasSlots = false;
        const std::uint8_t state = teacherDayState(plan, teacher, d, hasSlots);
        // Without this a day outside the grid would count as blocked, and so as a free day.
        if (!hasSlots)
            continue;
        if (state == 0) {
            IncludeSetMember(d, days);
            ++free;
        } else if (state == 2) {
            ++blocked;
        }
    }
    if (free + blocked < l->FreieTage)
        return 2;
    if (free > 0 && free + blocked == l->FreieTage)
        return 1;
    return 0;
}

void BookRoomForTeacherAtSlot(tdaten2& plan, std::size_t room, std::size_t teacher, std::size_t slot)
{
    AssignRoomAtSlot(plan, room, teacher, slot, 0, kUndoWrite);
}

// Asks what to do when the teacher already has a room or the room already has a teacher, and frees
// accordingly. Bit 2 of the answer keeps the teacher's rooms, bit 1 keeps the room's occupation,
// so 3 removes nothing and 0 frees both. A negative answer calls the booking off; 0 is also
// returned when there was no conflict. The booking itself is left to the caller.
int ResolveRoomBookingConflict(tdaten2& plan, std::size_t teacher, std::size_t room, int undoFlags, std::size_t slot)
{
    const TLehrer* l = plan.teacher(teacher);
    const TRaum* r = plan.room(room);
    // Without a lesson of the teacher at this slot there is nothing to ask about.
    if (!l || !r || !plan.isValidSlot(slot) || slots::teacherEntryValue(plan, teacher, slot) <= 0)
        return 0;
    const TRaumbelegung* occ = slots::roomOccupation(plan, room, slot);
    if (GetTeacherRoomCount(plan, teacher, slot) == 0 && (!occ || occ->Lehrer == 0))
        return 0;
    const std::string headline = "Belegen von " + r->Kuerzel.str().substr(0, 17) +
                                 "  " + FormatSlotShortLabel(plan, slot) + " mit " + l->Kuerzel.str();
    // With no question hook set the answer is 0, so both sides are freed.
    const int answer = placementServices().roomConflictQuestion ? placementServices().roomConflictQuestion(plan, headline, "Wie soll verfahren werden?", teacher, room, slot) : 0;
    // Must come before the bit tests, since a negative number has bits set as well.
    if (answer < 0)
        return answer;
    if (!(answer & 2))
        RemoveTeacherRoomsAtSlot(plan, teacher, slot, undoFlags);
    if (!(answer & 1))
        ClearRoomAtSlot(plan, room, slot, true, undoFlags);
    return answer;
}

bool PrepareTargetSlots(tdaten2& plan, std::int16_t planIndex, std::uint8_t planKind, std::int16_t roomMode,
                        bool silent, int& blockLength, std::uint8_t slot, std::int32_t unit,
                        const ProgramSettings& settings)
{
    // A running batch makes the removals silent whatever the caller asked for.
    silent = silent || placementServices().StapelAktiv;
    const std::int32_t p0 = programState().UndoPosition;
    const std::size_t d = plan.SlotTag[slot];
    const int p = plan.SlotStunde[slot];
    const TEinheit* e = unit > 0 ? plan.unit(static_cast<std::size_t>(unit)) : nullptr;
    const auto index = static_cast<std::size_t>(std::max<std::int16_t>(planIndex, 0));

    blockLength = 1;
    if (planKind <= 2 && e) {
        int length = std::max(1, GetUnitBlockSize(plan, static_cast<std::size_t>(unit)));
        // The block must not exceed the hours still to be placed: block size 2 with 4 of 5 hours
        // placed gives 1. With all hours placed the result is 0, which the next step raises to 1.
        if (!settings.Zuoft)
            length = std::min(length, e->Wochenstunden - e->Verplant);
        blockLength = std::max(1, length);
        // Only a message; the block keeps its length, and periods without a slot are skipped
        // later.
        if (p + blockLength - 1 > plan.StundenProTag)
            ShowPlainMessage("Blockgr\xF6\xDF" "e \xFC" "berschreitet Stundenzahl");
        if (settings.Schuelerkoll && e->Schuelerliste != 0)
            showPupilNotice(plan, static_cast<std::size_t>(unit), d, p, blockLength);
    }

    bool ok = true;
    // The order of these branches matters: the three named codes are also at or below 0 and would
    // otherwise fall into the general branch, which clears just one slot of one plan. A free day
    // needs the teacher's whole day.
    if (planKind <= 2 && unit == kPlacingFreeDay) {
        for (int i = 1; ok && i <= static_cast<int>(kMaxStunden); ++i)
            if (const std::size_t t = slotOf(plan, d, i); t != 0 && slots::teacherEntryValue(plan, index, t) != kPlacingFreeDay)
                ok = deleteUntilFree(plan, 2, index, t, kPlacingFreeDay, silent);
    } else if (planKind <= 2 && (unit == kDirectorate || unit == kStaffCouncil)) {
        // These entries concern each teacher whose Funktion has the bit, not just the one named in
        // the call, so the slot is cleared for the whole group.
        const std::uint16_t bit = unit == kDirectorate ? 1 : 2;
        for (std::size_t t = 1; ok && t <= plan.LehrerZahl; ++t) {
            const TLehrer* l = plan.teacher(t);
            const int entry = slots::teacherEntryValue(plan, t, slot);
            if (l && (l->Funktion & bit) && entry != 0 && entry != unit)
                ok = deleteUntilFree(plan, 2, t, slot, unit, false);
        }
    } else if (planKind <= 2 && unit <= 0) {
        if (planKind == 1)
            ok = deleteUntilFree(plan, 1, index, slot, unit, silent);
        else if (GetEntityEntryAtSlot(plan, slot, 2, index) != 0)
            ok = DeletePlanEntry(plan, 2, planIndex, kPlacingAllRooms, true, silent, slot, unit);
    } else if (planKind == 3) {
        // For a room plan the index is the room and the unit parameter carries the teacher's
        // number.
        if (roomMode != 0)
            // The booking that follows belongs to this action, so the freeing must not close one.
            ok = ResolveRoomBookingConflict(plan, static_cast<std::size_t>(std::max(unit, 0)), index, kUndoWrite, slot) >= 0;
        else
            ok = DeletePlanEntry(plan, 3, planIndex, kPlacingAllRooms, true, silent, slot, unit);
    } else if (e) {
        for (int i = p; ok && i < p + blockLength; ++i) {
            const std::size_t t = slotOf(plan, d, i);
            if (t == 0)
                continue;
            ok = clearForLesson(plan, static_cast<std::size_t>(unit), t, silent);
            // A conflict with the time setting is reported but does not refuse the placing.
            if (ok && !IsSlotAllowedByTimeSetting(plan, static_cast<std::size_t>(unit), t))
                ShowPlainMessage("Widerspricht der Zeitvorgabe  ");
        }
    }
    if (!ok) {
        // Removals that had already succeeded are taken back here, so a caller that gets false has
        // nothing to undo.
        UndoLastStep(plan, p0);
        return false;
    }
    return true;
}

// Goes through the whole day rather than the periods of the block: a day with a lesson is no
// longer free, so its remaining marks must go too.
void ClearFreeDayMarksOfRing(tdaten2& plan, std::size_t unit, std::size_t day)
{
    for (std::size_t t : placingRingTeachers(plan, unit))
        for (int i = 1; i <= static_cast<int>(kMaxStunden); ++i)
            if (const std::size_t s = slotOf(plan, day, i); s != 0 && slots::teacherEntryValue(plan, t, s) == kPlacingFreeDay)
                ClearPlanEntryWithUndo(plan, 2, t, s);
}

// Turns an undo record into one line of text. The meaning of un_rr depends on the record: for a
// room record un_rr[1] is the room and un_eintrag the teacher; for an entry that is no unit
// un_rr[1] is the plan kind and un_rr[2] the index; for a deleted unit un_rr[1] is its room.
// Negative values are raised to 0 before they become an index.
std::string DescribeConflictEntry(const tdaten2& plan, const TUndoEintrag& r)
{
    std::string text = (r.Uinfo & kUndoRaum) ? "Raum " : "Kollision ";
    text += FormatSlotLabel(plan, r.ts) + " ";
    if (r.Uinfo & kUndoRaum) {
        text += PadToWidth(placingShortName(plan, 3, static_cast<std::size_t>(std::max(r.un_rr[1], 0))), 5) +
                PadToWidth(placingShortName(plan, 2, static_cast<std::size_t>(std::max(r.un_eintrag, 0))), 5);
        return text;
    }
    if (r.un_eintrag <= 0) {
        const int kind = r.un_rr[1];
        text += placingShortName(plan, kind, static_cast<std::size_t>(std::max(r.un_rr[2], 0)));
        if (kind == 4)
            text += "  Aufsicht";
        // An entry of 0 has no special hour to name.
        if (r.un_eintrag < 0)
            text += "  " + PadToWidth(specialHourName(plan, r.un_eintrag), -7);
        if (r.Uinfo & kUndoMitAufsicht)
            text += "  + Aufsicht";
        if (kind == 2 && r.un_rr[4] > 0)
            text += "  " + placingShortName(plan, 3, static_cast<std::size_t>(r.un_rr[4]));
        return text;
    }
    const auto unit = static_cast<std::size_t>(r.un_eintrag);
    text += FormatUnitText(plan, r.un_eintrag);
    if ((r.Uinfo & 3) == kUndoGeloescht && r.un_rr[1] > 0)
        text += " " + PadToWidth(placingShortName(plan, 3, static_cast<std::size_t>(r.un_rr[1])), 4);
    // The dots tell that further teachers are coupled with this unit.
    if (plan.unit(unit) && placingHasOtherTeachers(plan, unit))
        text += " .. ";
    return text;
}

// Puts the displaced entries and the texts of failed checks to the user; PlaceUnitBlock keeps the
// lesson when this returns true. The lines come from the undo records after p0, so p0 must be the
// position from before the clearing.
bool ShowPlacementConflicts(const tdaten2& plan, std::size_t slot, std::size_t unit, const std::string& text,
                            bool checksPassed, std::int32_t p0)
{
    UndoDialogContent content;
    content.Prepare(9, 80);
    content.caption = "Konflikte beim Verplanen von " + FormatUnitText(plan, static_cast<int>(unit)) + "  " +
                      FormatSlotLabel(plan, slot);
    content.cancelCaption = "Nicht ausf\xFChren";
    content.okCaption = "Dennoch ausf\xFChren";
    if (programState().UndoRing) {
        const int count = UndoRecordsBetween(p0, programState().UndoPosition);
        // Counting starts at 1 because p0 is the position before the action's first record.
        for (int i = 1; i <= count; ++i) {
            const TUndoEintrag& r = programState().UndoRing->record(p0 + i);
            // What the user agreed to remove a moment ago is not put to them again.
            if ((r.Uinfo & 3) == kUndoGeloescht && !IsAgreedRemoval(p0 + i))
                content.lines.push_back(DescribeConflictEntry(plan, r));
        }
    }
    // An empty line separates the displaced entries from the check texts.
    if (!checksPassed) {
        content.lines.emplace_back();
        appendTextLines(text, content.lines);
    }
    return ShowUndoDialog(content);
}

// Sets the lesson in each period of the block, then checks rooms, free days and distribution rules
// against the changed plan. On a refusal everything since p0 is undone, including the removals
// made before this call.
bool PlaceUnitBlock(tdaten2& plan, std::size_t unit, std::size_t slot, std::uint8_t blockLength, std::int32_t p0,
                    std::uint8_t mode, bool skipFreeDays, const ProgramSettings& settings)
{
    if (!plan.unit(unit) || !plan.isValidSlot(slot))
        return false;
    // Something was displaced that the user has not been asked about.
    bool moved = false;
    // Must run before the lesson is set: up to here the records stem from the clearing, whereas
    // the placing would add records nobody agreed to, and each placement would seem to displace
    // something.
    for (std::int32_t i = 1, n = UndoRecordsBetween(p0, programState().UndoPosition); i <= n; ++i)
        moved = moved || !IsAgreedRemoval(p0 + i);
    const std::size_t d = plan.SlotTag[slot];
    const int p = plan.SlotStunde[slot];
    const int L = std::max<int>(1, blockLength);
    const std::size_t teacher = plan.unit(unit)->Lehrer;
    for (int i = p; i < p + L; ++i) {
        const std::size_t t = slotOf(plan, d, i);
        // A period the teacher already has filled is left alone. The two flags tell the first and
        // last period of the block: a double lesson from period 3 passes true, false and then
        // false, true; a single one passes true twice.
        if (t != 0 && slots::teacherEntryValue(plan, teacher, t) == 0)
            PlaceCouplingAtSlot(plan, unit, t, i == p, i == p + L - 1);
    }

    bool roomsOk = true;
    std::string text;
    // The swap test looks at the room requirements chosen in TauschTests; the other modes pass a
    // mask with all eight low bits set.
    const int requirement = mode == kPlaceSwapTest ? static_cast<int>(placementServices().TauschTests) : 255;
    if (HasCouplingRoomRequirement(plan, unit, requirement, settings) || settings.auchklzpruefen) {
        TDynIntArr2 entries;
        roomsOk = CheckPlacementRooms(plan, unit, slot, entries, text, mode, static_cast<std::uint8_t>(L), settings);
    }
    bool freeOk = true;
    std::vector<std::size_t> lockCandidates;
    if (!skipFreeDays) {
        std::string freeText;
        freeOk = checkFreeDaysAfterPlacing(plan, unit, d, lockCandidates, freeText, mode);
        if (!freeOk)
            text += "\r\n" + freeText;
    }
    // In pool mode nobody is asked, so the room check alone decides; otherwise the user's answer
    // may replace it.
    bool ok = roomsOk;
    // During a batch a displaced entry alone raises no question, but failed room or free-day
    // checks still do.
    if (((moved && !placementServices().StapelAktiv) || !roomsOk || !freeOk) && mode != kPlacePool)
        ok = ShowPlacementConflicts(plan, slot, unit, text, roomsOk && freeOk, p0);
    // The lock is offered after the placement is accepted, since it rests on the lesson staying.
    if (ok && !skipFreeDays)
        for (std::size_t t : lockCandidates)
            offerFreeDayLock(plan, t);
    if (ok && mode != kPlacePool && placementServices().RegelnNachSetzen) {
        // The rules are judged with the lesson in place; RegelnVorher serves as the comparison
        // when the problems are described.
        placementServices().RegelnNachher = CheckUnitDistributionRules(plan, unit, slot, settings);
        if (placementServices().RegelMeldung == 0) {
            BroadcastFormMessage(MsgDringendRefresh, 0, 0);
        } else if (placementServices().RegelMeldung == 2) {
            std::string rules;
            DescribeProblemBits(plan, placementServices().RegelnNurNeue, nullptr, rules, placementServices().RegelnNachher, placementServices().RegelnVorher);
            // Only a placement that brings rule problems is put to the user, and with its texts.
            if (!rules.empty())
                ok = ShowPlacementConflicts(plan, slot, unit, rules, false, p0);
        }
    }
    if (!ok) {
        UndoLastStep(plan, p0);
        return false;
    }
    // Pool and swap placings stay unmarked, which leaves the grouping of their records to the
    // caller.
    if (mode != kPlacePool && mode != kPlaceSwapStep && mode != kPlaceSwapTest)
        markAction(p0);
    return true;
}

// For kinds 1 and 2 the unit is a lesson when above 0 and a special entry otherwise; for kind 3
// planIndex is the room and unit the teacher. False means the plan stands as before the call,
// because the steps below roll back their own changes.
bool PlaceUnit(tdaten2& plan, std::int16_t planIndex, std::uint8_t planKind, std::int32_t unit, std::uint8_t slot,
               bool refuseFull, std::int16_t roomMode, const ProgramSettings& settings)
{
    const std::int32_t p0 = programState().UndoPosition;
    // Agreement is looked up by undo position, so consents of an earlier action must not carry
    // over to this one.
    ForgetAgreedRemovals();
    if (!plan.isValidSlot(slot) || planKind < 1 || planKind > 3)
        return false;
    // Kind 3 is exempt here and below, because there the number names a teacher and not a unit.
    if (planKind != 3 && unit > 0 && !plan.unit(static_cast<std::size_t>(unit)))
        return false;
    if (planKind != 3 && refuseFull && unit >= 1) {
        const TEinheit& e = *plan.unit(static_cast<std::size_t>(unit));
        // A unit with 4 of 4 hours placed is refused, unless Zuoft permits more than the weekly
        // hours.
        if (e.Verplant >= e.Wochenstunden && !settings.Zuoft) {
            ShowPlainMessage("Die Einheit " + FormatUnitText(plan, unit) + " ist bereits\rvollst\xE4ndig verplant !");
            return false;
        }
    }
    int length = 1;
    if (!PrepareTargetSlots(plan, planIndex, planKind, roomMode, false, length, slot, unit, settings))
        return false;
    // Special entries have no block, room or rule checks: after the slot is cleared they are set
    // and marked at once.
    if (planKind != 3 && unit <= 0) {
        SetSpecialEntry(plan, slot, planKind, true, unit, planIndex);
        markAction(p0);
        if (placementServices().StapelAktiv)
            BroadcastFormMessage(MsgStapelRefresh, 4, unit);
        return true;
    }
    if (planKind == 3) {
        AssignRoomAtSlot(plan, static_cast<std::size_t>(std::max<std::int16_t>(planIndex, 0)),
                         static_cast<std::size_t>(std::max(unit, 0)), slot, roomMode, kUndoWrite);
        markAction(p0);
        return true;
    }
    if (!PlaceUnitBlock(plan, static_cast<std::size_t>(unit), slot, static_cast<std::uint8_t>(length), p0,
                        kPlaceByHand, false, settings))
        return false;
    ClearFreeDayMarksOfRing(plan, static_cast<std::size_t>(unit), plan.SlotTag[slot]);
    if (placementServices().StapelAktiv)
        BroadcastFormMessage(MsgStapelRefresh, 3, 0);
    return true;
}

} // namespace korva
