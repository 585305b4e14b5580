/*
 * Sets up and frees pupil records, finds the lesson unit a pupil attends at a slot, and manages
 * the placeholder teachers that take units without a real teacher. The placeholder list sits in
 * the program state, not in the plan, so it has to be collected from a plan before units are
 * assigned. Picking a placeholder searches that list first and creates a new teacher only when no
 * listed one has enough hours left.
 */
#include "plandata/pupils.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/plain_message.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/slot_access.h"
#include "plandata/slot_access_detail.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <string>

namespace korva {

namespace {

constexpr std::size_t kMaxSubstituteTeachers = 40;
constexpr int kMaxSubstituteHours = 200;

void listSubstituteTeacher(std::size_t teacher)
{
    // The count is raised first, so entries start at position 1 and element 0 stays unused. The
    // caller must have checked the limit of 40, since the array ends at index 40.
    programState().SubstituteTeachers.Lehrer[++programState().SubstituteTeachers.Anzahl] = static_cast<std::uint16_t>(teacher);
    IncludeSetMember(teacher, programState().SubstituteTeachers.Menge);
}

} // namespace

void InitPupil(TSchueler& pupil)
{
    pupil = TSchueler{};
    pupil.Geschlecht = 1;
}

bool NewPupil(tdaten2& plan, std::size_t n)
{
    TSchueler* pupil = plan.Schueler.alloc(n);
    if (!pupil)
        return false;
    InitPupil(*pupil);
    return true;
}

std::uint16_t AppendPupil(tdaten2& plan)
{
    TSchueler* pupil = plan.Schueler.append(plan.SchuelerZahl);
    if (!pupil)
        return 0;
    InitPupil(*pupil);
    return plan.SchuelerZahl;
}

void FreeAllPupils(tdaten2& plan)
{
    plan.Schueler.clear();
    plan.SchuelerZahl = 0;
}

int LookupPupilCourseCode(std::string_view code)
{
    // Starting at 2 leaves out "*0" and "SZ", so 0 can only mean that nothing was found; "GS"
    // gives 2.
    for (std::size_t i = 2; i < kPupilCourseCodes.size(); ++i)
        if (kPupilCourseCodes[i] == code)
            return static_cast<int>(i);
    return 0;
}

// Goes through the teachers' entries at the slot and, for each, the units of its ring. A matching
// unit with a room ends the search at once; one without is only remembered, and a later match
// replaces it.
std::size_t FindPupilUnitAt(const tdaten2& plan, std::size_t pupil, std::size_t slot, std::uint16_t weeks)
{
    if (!plan.pupil(pupil) || !plan.isValidSlot(slot))
        return 0;
    std::size_t remembered = 0;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const int entry = slots::teacherEntryValue(plan, t, slot);
        if (entry <= 0 || !plan.unit(entry))
            continue;
        std::size_t withRoom = 0;
        ForEachRingUnit(plan, static_cast<std::size_t>(entry), [&](std::size_t u) {
            const TEinheit& e = *plan.unit(u);
            const TPersonenliste* list = plan.personList(e.Schuelerliste);
            // Perioden 0 means no restriction to certain weeks. Otherwise one common bit is
            // enough: 0b01 against weeks 0b10 gives 0 and skips the unit.
            if ((e.Perioden != 0 && (e.Perioden & weeks) == 0) || !list || !IsSetMember(pupil, list->Menge))
                return true;
            // Rooms are looked up for the ring unit's own teacher, who need not be teacher t.
            if (const TRaumliste* rooms = slots::teacherRooms(plan, e.Lehrer, slot); rooms && rooms->Anzahl > 0) {
                withRoom = u;
                return false;
            }
            remembered = u;
            return true;
        });
        if (withRoom != 0)
            return withRoom;
    }
    return remembered;
}

void CollectSubstituteTeachers(const tdaten2& plan)
{
    programState().SubstituteTeachers = TSubstituteTeachers{};
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const TLehrer* l = plan.teacher(t);
        if (!l || l->Kuerzel.empty() || l->Kuerzel[0] != '?')
            continue;
        if (programState().SubstituteTeachers.Anzahl < kMaxSubstituteTeachers)
            listSubstituteTeacher(t);
        else
            ShowPlainMessage("Zuviele Ersatzlehrer");
    }
}

bool AddSubstituteTeacher(tdaten2& plan)
{
    if (programState().SubstituteTeachers.Anzahl >= kMaxSubstituteTeachers) {
        ShowPlainMessage("Zuviele Ersatzlehrer");
        return false;
    }
    // Every teacher can block one number, so one of the next LehrerZahl + 1 numbers is free.
    std::string name;
    for (std::size_t n = programState().SubstituteTeachers.Anzahl + 1u; n <= programState().SubstituteTeachers.Anzahl + 1u + plan.LehrerZahl; ++n) {
        name = "??" + std::to_string(n);
        if (FindEntityByShortName(plan, EntityKind::Teachers, name) == 0)
            break;
    }
    if (!AddTeacher(plan, name))
        return false;
    // Relies on the new teacher being the last one, so that LehrerZahl is its number.
    listSubstituteTeacher(plan.LehrerZahl);
    return true;
}

int PickSubstituteTeacher(tdaten2& plan, std::size_t unit, std::size_t first)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return 0;
    // A `first` of 0 is raised to 1. The limit is inclusive: 190 hours plus a unit of 10 fits, 195
    // plus 6 does not.
    for (std::size_t i = std::max<std::size_t>(first, 1); i <= programState().SubstituteTeachers.Anzahl; ++i)
        if (const TLehrer* l = plan.teacher(programState().SubstituteTeachers.Lehrer[i]);
            l && l->Wochenstunden + e->Wochenstunden <= kMaxSubstituteHours)
            return static_cast<int>(i);
    if (programState().SubstituteTeachers.Anzahl + 1u < kMaxSubstituteTeachers) {
        if (AddSubstituteTeacher(plan))
            return programState().SubstituteTeachers.Anzahl;
        ShowPlainMessage("Die maximale Lehrerzahl ist erreicht!\rEs kann kein weiterer Ersatzlehrer angelegt werden!");
        return 0;
    }
    ShowPlainMessage("Maximale Anzahl von Ersatzlehrern ist erreicht!");
    return 0;
}

} // namespace korva
