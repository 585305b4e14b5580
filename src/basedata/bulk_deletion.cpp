/*
 * Puts the confirmation texts of the bulk deletions into words and carries the deletions out on
 * the given plan. The selections arrive as sets of 1-based numbers; the functions walk the plan's
 * own numbers and test each against the set, so a member beyond the plan's count has no effect.
 * The text functions change nothing and the deleting ones do not ask, so the caller has to link
 * the two. Deleting units renumbers and discards the undo records, whereas clearing rooms adds
 * records to them.
 */
#include "basedata/bulk_deletion.h"

#include "basedata/couplings.h"
#include "basedata/renumbering.h"

#include "planfile/condition_groups.h"
#include "plandata/coupling_rings.h"
#include "plandata/plan_entries.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/time_wishes.h"
#include "plandata/undo_ring.h"

namespace korva {

namespace {


// An unknown kind counts as having no members, which makes ClearTimeWishes do nothing for it.
std::size_t kindCount(const tdaten2& plan, int kind)
{
    switch (kind) {
    case 1: return plan.KlassenZahl;
    case 2: return plan.LehrerZahl;
    case 3: return plan.RaeumeZahl;
    case 4: return plan.FaecherZahl;
    default: return 0;
    }
}

} // namespace

std::string UnitDeletionQuestion(UnitDeletionChoice choice)
{
    const char* which = choice == UnitDeletionChoice::All ? "alle"
                        : choice == UnitDeletionChoice::Supervised ? "die betreuten"
                                                                   : "die ausgew\xE4hlten";
    return std::string("Wirklich ") + which + " Unterrichtseinheiten l\xF6schen?";
}

TAuswahlMenge UnitsForDeletion(const tdaten2& plan, UnitDeletionChoice choice)
{
    TAuswahlMenge units;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (e && (choice == UnitDeletionChoice::All || (e->Flags & UnitFlag::SupervisedSecond) != 0))
            IncludeSetMember(u, units);
    }
    return units;
}

void DeleteLessonUnits(tdaten2& plan, const TAuswahlMenge& units)
{
    // Going down keeps the set valid: the unit that moves into a freed number comes from the end,
    // where the loop has already been, so lower members still name the same units.
    for (std::size_t u = plan.EinheitenZahl; u >= 1; --u) {
        if (!IsSetMember(u, units) || !plan.unit(u))
            continue;
        std::size_t remaining = 0;
        // The unit leaves its coupling before its slots are searched, so the test below no longer
        // matches lessons that belong to its former partners.
        DecoupleUnit(plan, u, remaining, 0);
        const std::size_t t = plan.unit(u)->Lehrer;
        // A unit without a valid teacher has no teacher plan to search, but it is still deleted
        // below.
        if (t >= 1 && t <= plan.LehrerZahl) {
            for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
                const int entry = GetTeacherUnitAt(plan, t, s);
                if (entry > 0 && AreInSameCoupling(plan, u, static_cast<std::size_t>(entry)))
                    RemoveUnitFromSlot(plan, u, s);
            }
        }
        DeleteLessonUnit(plan, u, true);
    }
    ReorderUnitsByCoupling(plan);
    ClearUndoRing();
    RemoveUnusedConditionGroups(plan, 0, false);
}

std::string RoomAssignmentDeletionQuestion()
{
    return "Die Raumbelegungen f\xFCr die ausgew\xE4hlten Unterrichtseinheiten\rwirklich l\xF6schen?";
}

std::size_t ClearRoomAssignments(tdaten2& plan, const TAuswahlMenge& units)
{
    // Brackets all rooms freed by this call; it is committed after the last one.
    const UndoAction action;
    std::size_t freed = 0;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            const int u = GetTeacherUnitAt(plan, t, s);
            if (u <= 0)
                continue;
            const int r = GetTeacherRoom(plan, t, s, 1);
            if (r <= 0 || r > plan.RaeumeZahl)
                continue;
            // Only units of this teacher count. If teacher 2 has units 4 and 7 in the coupling and
            // only 4 is chosen, the room stays; an unchosen unit of teacher 3 in the same coupling
            // does not hold it.
            bool allChosen = true;
            ForEachRingUnit(plan, static_cast<std::size_t>(u), [&](std::size_t ring) {
                const TEinheit* e = plan.unit(ring);
                if (e && e->Lehrer == t && !IsSetMember(ring, units))
                    allChosen = false;
                return allChosen;
            });
            if (!allChosen)
                continue;
            ClearRoomAtSlot(plan, static_cast<std::size_t>(r), s, false, kRoomUndoRecord | kRoomUndoAdvance);
            ++freed;
        }
    }
    action.commit();
    return freed;
}

std::string SupervisionDeletionQuestion()
{
    // The literal is split because the f after the escape is itself a hexadecimal digit and would
    // be read as part of it.
    return "Sollen die Aufsichten f\xFCr die ausgew\xE4hlten Lehrkr\xE4" "fte gel\xF6scht werden?";
}

void RemoveSupervisionsOfTeachers(tdaten2& plan, const TAuswahlMenge& teachers)
{
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        TLehrer* teacher = plan.teacher(t);
        if (!teacher || !IsSetMember(t, teachers))
            continue;
        // A list entry whose duty names another teacher is only dropped from this list:
        // unassigning it would take the duty away from that other teacher.
        for (int guard = 0; guard < 10 && teacher->Aufsichten[1] != 0; ++guard) {
            const std::uint16_t first = teacher->Aufsichten[1];
            if (first <= plan.AufsichtenZahl && first <= kMaxAufsichten && plan.Aufsichten[first].Lehrer == t)
                UnassignSupervision(plan, first);
            // If the entry is still at the head, the list moves up by one, or the next pass would
            // meet it again. With 5, 8, 0 and duty 5 held by another teacher, the list becomes 8,
            // 0 and duty 8 is next.
            if (teacher->Aufsichten[1] == first) {
                for (std::size_t i = 1; i < 10; ++i)
                    teacher->Aufsichten[i] = teacher->Aufsichten[i + 1];
                teacher->Aufsichten[10] = 0;
            }
        }
    }
}

void ClearTeacherRemarks(tdaten2& plan, const TAuswahlMenge& teachers)
{
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        TLehrer* teacher = plan.teacher(t);
        if (teacher && IsSetMember(t, teachers)) {
            teacher->Bemerkung = "";
            teacher->Zusatzinfo = "";
        }
    }
}

std::string TimeWishDeletionQuestion(int kind)
{
    const char* which = kind == 1 ? "Klassen" : kind == 3 ? "R\xE4ume" : kind == 4 ? "F\xE4" "cher" : "Lehrkr\xE4" "fte";
    return std::string("Sollen die Zeitwunschraster f\xFCr die ausgew\xE4hlten ") + which + " gel\xF6scht werden?";
}

void ClearTimeWishes(tdaten2& plan, int kind, const TAuswahlMenge& members)
{
    const std::size_t count = kindCount(plan, kind);
    for (std::size_t i = 1; i <= count; ++i) {
        if (!IsSetMember(i, members))
            continue;
        for (std::size_t d = 1; d <= plan.TageZahl; ++d)
            for (std::size_t p = 1; p <= plan.StundenProTag; ++p)
                SetTimeWish(plan, kind, i, p, d, 0);
    }
}

} // namespace korva
