/*
 * Deletes a lesson unit together with its whole coupling, and supplies the texts and the menu
 * table of the teaching-load window. The deletion clears the timetable slots first, while the
 * units can still be recognised as one coupling, and then uncouples and deletes them one by one.
 * All changes lie between the creation of a `TeacherAssignmentAction` and its commit.
 */
#include "distribution/unit_list_commands.h"

#include "basedata/couplings.h"
#include "basedata/renumbering.h"
#include "distribution/teacher_assignment.h"
#include "plandata/coupling_rings.h"
#include "plandata/plan_entries.h"
#include "plandata/tdaten2.h"

namespace korva {

namespace {

const EvaluationMenuItem kEvaluations[] = {
    {"AlleLWMp", "Alle Lehrerw\xFCnsche testen", 1, 11},
    {"NichtLWMP", "Nicht erf\xFCllteW\xFCnsche anzeigen", 1, 12},
    {"AbweichungenMP", "Abweichungen von der Deputatvorgabe", 1, 13},
    {"MehrMp", "Mehrere F\xE4" "cher in einer Klasse", 1, 14},
    {"FreiInKlasseMP", "Lehrkr\xE4" "fte mit freien Tagen pro Klasse", 1, 15},
    {"FreiinKopplungMP", "Lehrkr\xE4" "fte mit freien Tagen in einer Kopllung", 1, 16},
    {"ReferendareMP", "Referendare in der Klasse", 1, 17},
    {"Leiter1MP", "1. Klassenleiter testen", 1, 18},
    {"Leiter2MP", "2. Klassenleiter testen", 1, 19},
    {"UvAnalyseCloseMP", "Auswertungen-Dialog schlie\xDF" "en", 1, 255},
};

} // namespace

bool DeleteLessonCompletely(tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return false;
    TeacherAssignmentAction action(plan);
    if (!action.ready())
        return false;
    // The teacher's plan may name another unit of the coupling than the given one, so the entry
    // found is removed and not `unit`. Entries of 0 or below are skipped before they are used as
    // unit numbers.
    if (const TLehrer* t = plan.teacher(e->Lehrer))
        for (std::size_t s = 1; s <= plan.SlotZahl && s < t->Plan.size(); ++s)
            if (const int entry = t->Plan[s]; entry > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(entry), unit))
                RemoveUnitFromSlot(plan, static_cast<std::size_t>(entry), s);
    // Each deletion moves the last unit into the freed number; the unit still to go follows it.
    std::size_t next = unit;
    // The guard limits the rounds to the number of units at the start, so the loop ends even if
    // the ring is damaged.
    for (std::size_t guard = plan.EinheitenZahl; next != 0 && guard > 0; --guard) {
        std::size_t remaining = 0;
        DecoupleUnit(plan, next, remaining, 0);
        // Read before the deletion changes the count: with 50 units, 12 being deleted and 50 still
        // to go, the next round works on 12.
        const std::size_t last = plan.EinheitenZahl;
        DeleteLessonUnit(plan, next, true);
        if (remaining == last)
            remaining = next;
        next = remaining;
    }
    action.commit();
    return true;
}

std::string UnitPopupTitle(const std::string& lineText) { return lineText.empty() ? "???" : lineText; }

std::string TeachingLoadCaption(const std::string& planFile, int totalHours)
{
    return planFile + "           Deputatsverteilung       " + std::to_string(totalHours) + " Stunden";
}

std::span<const EvaluationMenuItem> EvaluationMenuItems() { return kEvaluations; }

} // namespace korva
