/*
 * Changes single lesson units and carries the settings over to units coupled with them. The
 * toggles and the room-group setter first check that the unit exists and is complete, then write
 * the unit itself, then call the copy routine that brings its ring partners into line.
 * CopyClassUnits works on whole classes instead: it appends detached copies of units under a
 * placeholder teacher and finally recounts the hours. The remaining functions only read the plan.
 */
#include "basedata/unit_commands.h"

#include "basedata/unit_settings.h"

#include "plandata/entity_kinds.h"
#include "plandata/hour_counts.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include <vector>

namespace korva {

namespace {

constexpr std::uint8_t kDoublePeriodsProtected = 0x01; // of Setzflags
constexpr std::uint16_t kSubjectRoomProtected = 0x10;  // of Flags
constexpr std::uint16_t kSupervisingOrSupervised = 0x100 | 0x200;

// The range is tested before IsUnitComplete, so that function is asked only about units from 1 to
// EinheitenZahl.
const TEinheit* completeUnit(const tdaten2& plan, std::size_t unit)
{
    return unit >= 1 && unit <= plan.EinheitenZahl && IsUnitComplete(plan, unit) ? plan.unit(unit) : nullptr;
}

// The last teacher with the short name, as the placeholder is looked up everywhere.
std::size_t placeholderTeacher(const tdaten2& plan)
{
    std::size_t found = 0;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (const TLehrer* l = plan.teacher(t); l && l->Kuerzel.str() == "???")
            found = t;
    return found;
}

} // namespace

bool IsDoublePeriodProtected(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = completeUnit(plan, unit);
    return e && (e->Setzflags & kDoublePeriodsProtected);
}

bool ToggleDoublePeriodProtection(tdaten2& plan, std::size_t unit)
{
    if (!completeUnit(plan, unit))
        return false;
    // Flips one bit: Setzflags 0x05 becomes 0x04 and the other bits stay. The copy follows the
    // flip, so ring partners take this unit's new state instead of each inverting its own.
    plan.unit(unit)->Setzflags ^= kDoublePeriodsProtected;
    CopyHoursAndBlocksToCoupling(plan, unit);
    return true;
}

bool IsSubjectRoomProtected(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = completeUnit(plan, unit);
    return e && (e->Flags & kSubjectRoomProtected);
}

bool ToggleSubjectRoomProtection(tdaten2& plan, std::size_t unit)
{
    if (!completeUnit(plan, unit))
        return false;
    plan.unit(unit)->Flags ^= kSubjectRoomProtected;
    CopyUnitFlagsToCoupling(plan, unit, 1, kSubjectRoomProtected);
    return true;
}

bool SetUnitSubjectRoomGroup(tdaten2& plan, std::size_t unit, std::size_t group)
{
    if (!completeUnit(plan, unit) || (group != 0 && !plan.subjectRoomGroup(group)))
        return false;
    plan.unit(unit)->Fachraumgruppe = static_cast<std::uint16_t>(group);
    CopyRoomSettingsToCoupledUnits(plan, unit);
    return true;
}

std::string UnitPupilFilterText(const tdaten2& plan, std::size_t unit)
{
    std::string text = std::to_string(plan.PersonenlistenZahl) + "\r\n";
    const TEinheit* e = unit >= 1 && unit <= plan.EinheitenZahl ? plan.unit(unit) : nullptr;
    const TPersonenliste* list = e ? plan.personList(e->Schuelerliste) : nullptr;
    if (!list)
        return text + "Kein Sch\xFC" "lerfilter";
    text += "Filter Nr " + std::to_string(e->Schuelerliste);
    // Walks the whole number range up to kMaxSchueler, not just the pupils in the plan, so that a
    // number in the set without a pupil is still listed, as missing.
    for (std::size_t n = 1; n <= kMaxSchueler; ++n) {
        if (!IsSetMember(n, list->Menge))
            continue;
        text += "\r\n" + std::to_string(n) + "  ";
        if (const TSchueler* s = plan.pupil(n))
            text += s->Vorname + " " + s->Name + " (" + s->Klasse.str() + ")";
        else
            text += "(Sch\xFC" "ler " + std::to_string(n) + " fehlt)";
    }
    return text;
}

std::size_t CopyClassUnits(tdaten2& plan, std::size_t target, std::size_t source)
{
    if (!plan.schoolClass(target) || !plan.schoolClass(source) || target == source)
        return 0;
    std::size_t teacher = placeholderTeacher(plan);
    if (teacher == 0 && plan.LehrerZahl < kMaxLehrer && AddTeacher(plan, "???")) {
        teacher = plan.LehrerZahl;
        ShowWarning("Lehrer ??? als Ersatzwert eingef\xFChrt");
    }
    bool complete = teacher != 0;
    std::size_t copied = 0;
    if (teacher) {
        // Taken before anything is appended, so that the loops do not run into the new copies.
        const std::size_t before = plan.EinheitenZahl;
        // Marks the target's subjects once, before copying. If the target has subject 2 and the
        // source has units of subjects 2, 5 and 5, both units of 5 are copied and the result is 2.
        std::vector<bool> subjectTaken(plan.FaecherZahl + 1u, false);
        for (std::size_t u = 1; u <= before; ++u)
            if (const TEinheit* e = plan.unit(u); e && e->Klasse == target && e->Fach <= plan.FaecherZahl)
                subjectTaken[e->Fach] = true;
        for (std::size_t u = 1; u <= before; ++u) {
            const TEinheit* e = plan.unit(u);
            if (!e || e->Klasse != source || (e->Fach <= plan.FaecherZahl && subjectTaken[e->Fach]))
                continue;
            // A copy by value, so that nothing is read through `e` after AppendLessonUnit has
            // changed the unit table.
            const TEinheit copy = *e;
            const std::uint16_t n = AppendLessonUnit(plan);
            if (n == 0) {
                complete = false;
                continue;
            }
            TEinheit& made = *plan.unit(n);
            made = copy;
            made.Klasse = static_cast<std::uint16_t>(target);
            // A unit that follows itself is a ring of one. The assignment above brought along the
            // source's ring link and coupling, which would tie the new unit to the other class's
            // ring.
            made.Ringnachfolger = n;
            made.Kopplung = 0;
            made.Lehrer = static_cast<std::uint16_t>(teacher);
            made.Betreut = {};
            // Flags 0x310 becomes 0x010: both supervision bits go, the subject-room protection
            // stays.
            made.Flags &= static_cast<std::uint16_t>(~kSupervisingOrSupervised);
            made.Verplant = 0;
            ++copied;
        }
    }
    if (!complete)
        ShowWarning("Lehrer-,Einheiten- oder Speichergrenze ist erreicht\r\nDuplizieren nicht m\xF6glich");
    RecountAllHours(plan);
    return copied;
}

} // namespace korva
