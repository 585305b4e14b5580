/*
 * Turns typed names and hours into a lesson unit and works out which entities still fit a partial
 * choice. Creation checks the hours, settles class, teacher and subject, rules out a duplicate,
 * and only then appends and fills the unit. Reordering afterwards can change unit numbers, so the
 * result is looked up again by its three entities.
 */
#include "distribution/new_unit_logic.h"

#include "basedata/unit_settings.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/hour_counts.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/record_defaults.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

namespace korva {

namespace {

// The number of the named entity; a name not there yet is made after asking. 0 when the
// choice is empty, declined or the table is full.
std::uint16_t entityOf(tdaten2& plan, TKLRArt kind, const std::string& name)
{
    if (name.empty())
        return 0;
    if (const std::uint16_t n = FindEntityByShortName(plan, kind, name))
        return n;
    const char* lead = kind == EntityKind::Classes ? "Die Klasse " : kind == EntityKind::Teachers ? "Die Lehrkraft " : "Das Fach ";
    if (!ConfirmYesNo(lead + name + "  existiert noch nicht!\r\nNeu anlegen ?"))
        return 0;
    const bool made = kind == EntityKind::Classes    ? AddClass(plan, name)
                      : kind == EntityKind::Teachers ? AddTeacher(plan, name)
                                                     : AddSubject(plan, name);
    if (!made)
        return 0;
    // Relies on the new record standing last in its table, so that the count after the addition is
    // its number.
    return CountEntitiesOfKind(plan, kind);
}

} // namespace

std::string ChoiceName(std::string_view text)
{
    // "Deutsch" becomes "Deuts"; shorter texts stay whole, and trailing blanks are kept. A text
    // with five leading blanks counts as empty whatever follows.
    std::string name(text.substr(0, 5));
    if (name.find_first_not_of(' ') == std::string::npos)
        return {};
    return name;
}

std::uint16_t CreateLessonUnitFromRequest(tdaten2& plan, const NewUnitRequest& request)
{
    const auto incomplete = [] {
        ShowPlainMessage("Die Eintr\xE4ge sind nicht vollst\xE4ndig oder korrekt");
        return std::uint16_t{0};
    };
    // The upper limit is what the one-byte Wochenstunden can hold. Checking first means that wrong
    // hours lead to no question about new entities.
    if (request.hours < 1 || request.hours > 255) {
        ShowPlainMessage("Falsche Stundenzahl");
        return incomplete();
    }
    const std::uint16_t k = entityOf(plan, EntityKind::Classes, ChoiceName(request.klasse));
    if (k == 0)
        return incomplete();
    const std::uint16_t t = entityOf(plan, EntityKind::Teachers, ChoiceName(request.teacher));
    if (t == 0)
        return incomplete();
    const std::uint16_t s = entityOf(plan, EntityKind::Subjects, ChoiceName(request.subject));
    if (s == 0)
        return incomplete();
    // Besides refusing duplicates, this makes the three numbers identify the unit, which the
    // second search below relies on.
    if (FindNextLessonUnit(plan, t, k, s, 1) != 0) {
        ShowPlainMessage("Die Einheit existiert bereits");
        return 0;
    }
    const std::uint16_t u = plan.EinheitenZahl >= kMaxEinheiten ? 0 : AppendLessonUnit(plan);
    if (u == 0) {
        ShowPlainMessage("Zuviele Einheiten");
        return 0;
    }
    InitLessonUnit(plan, u);
    TEinheit& e = *plan.unit(u);
    e.Lehrer = t;
    e.Klasse = k;
    e.Fach = s;
    e.Fachraumgruppe = plan.subject(s)->Fachraumgruppe;
    e.Wochenstunden = static_cast<std::uint8_t>(request.hours);
    e.KlassenDeputat = e.LehrerDeputat = e.Wochenstunden;
    SetDefaultDoublePeriodParameters(plan, u, CurrentDoublePeriodModel());
    RemoveUnusedCouplings(plan);
    ReorderUnitsByCoupling(plan);
    // Reordering may have moved the unit, so neither `u` nor `e` may be used from here on.
    const std::uint16_t result = FindNextLessonUnit(plan, t, k, s, 1);
    ClearUndoRing();
    ShowPlainMessage("Die Einheit wurde angelegt");
    RecountAllHours(plan);
    return result;
}

// Each set ignores the choice of its own kind, so that choice can still be changed. With only
// class 3 chosen, the teachers and subjects are those of its units, while the classes are those of
// all units.
OfferedEntities OfferedForChoice(const tdaten2& plan, std::size_t klasse, std::size_t teacher, std::size_t subject)
{
    OfferedEntities offered;
    const auto fits = [](std::size_t chosen, std::size_t value) { return chosen == 0 || chosen == value; };
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e)
            continue;
        if (fits(teacher, e->Lehrer) && fits(subject, e->Fach))
            IncludeSetMember(e->Klasse, offered.classes);
        if (fits(klasse, e->Klasse) && fits(subject, e->Fach))
            IncludeSetMember(e->Lehrer, offered.teachers);
        if (fits(klasse, e->Klasse) && fits(teacher, e->Lehrer))
            IncludeSetMember(e->Fach, offered.subjects);
    }
    // Unit 0 of a table is no entity.
    ExcludeSetMember(0, offered.classes);
    ExcludeSetMember(0, offered.teachers);
    ExcludeSetMember(0, offered.subjects);
    return offered;
}

} // namespace korva
