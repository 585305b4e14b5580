/*
 * Works out what the teaching-load page shows and carries out its drops, directly on the plan and
 * on a grid model whose rows stand for teachers. RecountAndRefresh comes before BuildUnitList,
 * since it fills the grid's set of ring units from which the list is picked. The filters and
 * CurrentRow then narrow that list, and a drop changes a unit's teacher and refreshes the rows
 * concerned. A teacher whose short name starts with '?' marks a lesson as open, a test that both
 * the list and DropOnList rest on. Wishes and open-subject statistics are read from the shared
 * distributionServices().
 */
#include "distribution/load_distribution_page_model.h"

#include "basedata/qualifications.h"
#include "distribution/distribution_services.h"
#include "distribution/teacher_assignment.h"
#include "distribution/teacher_wishes.h"
#include "distribution/teaching_load_figures.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/hour_counts.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_entries.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"

#include <algorithm>

namespace korva {

namespace {

// A name such as "?D1" passes, "Abc" does not. A number without a teacher record, or with an empty
// short name, is no placeholder, so its units count as assigned. The empty test comes first so
// that no first character is read from an empty name.
bool isPlaceholder(const tdaten2& plan, std::size_t teacher)
{
    const TLehrer* t = plan.teacher(teacher);
    return t && !t->Kuerzel.empty() && t->Kuerzel[0] == '?';
}

// Members beyond `count` do not matter, and a count of 0 gives true.
bool holdsAll(const TAuswahlMenge& set, std::size_t count)
{
    for (std::size_t i = 1; i <= count; ++i)
        if (!IsSetMember(i, set))
            return false;
    return true;
}

} // namespace

LoadDistributionPageModel::LoadDistributionPageModel(tdaten2& plan) : m_plan(plan)
{
    // Each filter starts full, because an empty one lets nothing through: the filters are tested
    // by membership alone, and there is no separate state for "not set".
    for (TAuswahlMenge* set : {&SubjectFilter, &ClassFilter, &SubjectFilter1, &SubjectFilter2, &TeacherClassFilter})
        FillSet(*set);
}

// The steps build on each other: the hour sums, then the ring units and the total behind
// Gesamtstunden(), then the units of each row, and the refresh last. Changes made to the plan
// elsewhere need this call, since the drops refresh only the rows they touch.
void LoadDistributionPageModel::RecountAndRefresh()
{
    RecountAllHours(m_plan);
    CollectRingUnitsAndHours(m_plan, m_total, m_grid.Einheitenmenge);
    m_grid.CollectAllRowUnits();
    m_grid.RefreshAllRows();
}

void LoadDistributionPageModel::LoadTeachers(const TAuswahlMenge& teachers)
{
    m_grid.LoadTeachers(m_plan, teachers, m_grid.Stundenbreite);
    // A reload can put another teacher on the old row number, so CurrentRow follows the grid's
    // active row. BuildUnitList depends on it when Listenmodus is 2.
    CurrentRow = m_grid.AktiveZeile;
    m_grid.RefreshAllRows();
}

void LoadDistributionPageModel::LoadAllTeachers()
{
    TAuswahlMenge all;
    FillSet(all);
    LoadTeachers(all);
}

void LoadDistributionPageModel::SetSortOrder(int order)
{
    // Anything but 2 falls back to 1. The new order takes effect through the reload, so the grid's
    // teacher set is copied first and loaded again.
    m_grid.Sortierung = order == 2 ? 2 : 1;
    const TAuswahlMenge shown = m_grid.Lehrermenge();
    LoadTeachers(shown);
}

void LoadDistributionPageModel::SetRowWidthBasis(int basis)
{
    // Here anything but 1 becomes 2. The teachers and their order stay; only the units of the rows
    // are gathered again before the refresh.
    m_grid.Zeilenbreitenbasis = basis == 1 ? 1 : 2;
    m_grid.CollectAllRowUnits();
    m_grid.RefreshAllRows();
}

// Subjects inside one filter are alternatives, while the two filters must both be met. Take filter
// 1 with subjects 1 and 2, filter 2 with subject 4, all three having lists: a teacher qualified
// for 2 and 4 stays, one qualified for 1 and 2 drops out. An empty subject filter chooses nobody.
TAuswahlMenge LoadDistributionPageModel::TeachersByFilter() const
{
    // The union of the qualified teachers of a filter's subjects; a subject without a list
    // opens the filter to every teacher.
    auto qualified = [&](const TAuswahlMenge& subjects) {
        TAuswahlMenge result;
        ClearSet(result);
        for (std::size_t f = 1; f <= m_plan.FaecherZahl; ++f) {
            if (!IsSetMember(f, subjects))
                continue;
            if (m_plan.subject(f)->Fakultas == 0) {
                // The full set may hold numbers past the last teacher. The intersection below
                // walks only 1 to LehrerZahl and so leaves them out.
                FillSet(result);
                return result;
            }
        }
        for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t) {
            TAuswahlMenge own;
            ClearSet(own);
            CollectTeacherQualifiedSubjects(m_plan, t, own);
            for (std::size_t f = 1; f <= m_plan.FaecherZahl; ++f)
                if (IsSetMember(f, subjects) && IsSetMember(f, own)) {
                    IncludeSetMember(t, result);
                    break;
                }
        }
        return result;
    };
    const TAuswahlMenge a = qualified(SubjectFilter1);
    const TAuswahlMenge b = qualified(SubjectFilter2);
    TAuswahlMenge result;
    ClearSet(result);
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
        if (IsSetMember(t, a) && IsSetMember(t, b))
            IncludeSetMember(t, result);
    // With every class allowed this step must be skipped: it keeps only teachers who hold a unit,
    // so those without lessons would vanish although no class was ruled out.
    if (!holdsAll(TeacherClassFilter, m_plan.KlassenZahl)) {
        TAuswahlMenge inClasses;
        ClearSet(inClasses);
        for (std::size_t u = 1; u <= m_plan.EinheitenZahl; ++u)
            if (IsSetMember(m_plan.unit(u)->Klasse, TeacherClassFilter))
                IncludeSetMember(m_plan.unit(u)->Lehrer, inClasses);
        for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
            if (!IsSetMember(t, inClasses))
                ExcludeSetMember(t, result);
    }
    return result;
}

// A unit has to be in the ring unit set and, unless AlsoAssigned is on, be open. Listenmodus 2
// then asks only whether the teacher of CurrentRow is qualified for it and ignores SubjectFilter
// and ClassFilter; without a teacher on that row the list is empty.
std::vector<DistributionListEntry> LoadDistributionPageModel::BuildUnitList() const
{
    std::vector<DistributionListEntry> list;
    const std::size_t rowTeacher = m_grid.TeacherOfRow(CurrentRow);
    for (std::size_t u = 1; u <= m_plan.EinheitenZahl; ++u) {
        if (!IsSetMember(u, m_grid.Einheitenmenge))
            continue;
        const TEinheit& e = *m_plan.unit(u);
        const bool open = isPlaceholder(m_plan, e.Lehrer);
        if (!open && !AlsoAssigned)
            continue;
        if (Listenmodus == 2) {
            if (rowTeacher == 0 || !IsTeacherQualifiedForUnit(m_plan, u, rowTeacher))
                continue;
        } else {
            if (!IsSetMember(e.Fach, SubjectFilter))
                continue;
            // One teacher may take several classes together through a ring, so any ring unit of
            // the same teacher can satisfy the class filter. If unit 10 is for class 1 and its
            // ring unit 11, with the same teacher, for class 2, a filter on class 2 alone still
            // lists unit 10. Ring units of other teachers do not count.
            bool classShown = false;
            ForEachRingUnit(m_plan, u, [&](std::size_t r) {
                const TEinheit& o = *m_plan.unit(r);
                if (o.Lehrer == e.Lehrer && IsSetMember(o.Klasse, ClassFilter))
                    classShown = true;
            });
            if (!classShown)
                continue;
        }
        list.push_back({u, FormatUnitText(m_plan, static_cast<int>(u)), GetSubjectColour(m_plan, e.Fach)});
    }
    auto year = [&](std::size_t u) {
        const tkla2* k = m_plan.schoolClass(m_plan.unit(u)->Klasse);
        return k ? static_cast<int>(k->Jahrgangsstufe) : 0;
    };
    // Sorted by subject number, then by year, so subject 2 in year 9 stands before subject 3 in
    // year 5. The stable sort keeps units equal in both in the order of their numbers, and a unit
    // without a class record counts as year 0.
    std::stable_sort(list.begin(), list.end(), [&](const DistributionListEntry& a, const DistributionListEntry& b) {
        const int fa = m_plan.unit(a.unit)->Fach, fb = m_plan.unit(b.unit)->Fach;
        return fa != fb ? fa < fb : year(a.unit) < year(b.unit);
    });
    return list;
}

// The hours are read from the plan at the time of the call, not from the list, so the entries must
// carry unit numbers valid in this plan. An empty list gives "0 LStd. in Liste".
std::string LoadDistributionPageModel::ListTotalText(const tdaten2& plan, const std::vector<DistributionListEntry>& list)
{
    int hours = 0;
    for (const DistributionListEntry& e : list)
        hours += plan.unit(e.unit)->Wochenstunden;
    return std::to_string(hours) + " LStd. in Liste";
}

std::string LoadDistributionPageModel::UnitStatusText(std::size_t unit) const
{
    const TEinheit* e = m_plan.unit(unit);
    if (!e)
        return "---";
    std::string text = FormatUnitText(m_plan, static_cast<int>(unit));
    if (const std::uint16_t k = CouplingOfUnit(m_plan, unit); k != 0)
        text += " [" + GetCouplingName(m_plan, k) + "]";
    text += "  (SZ=" + std::to_string(e->Schuelerzahl) + ") ";
    std::size_t index = 0;
    // The return value is the wish shown, 0 meaning none, and `index` receives its place in
    // Wunschliste. With 24 pupils, a wish of 2 from an entry of Art 2 and an upper-level unit, the
    // text ends in "(SZ=24) Jg.stufe Wunsch:2  wiss.".
    const int wish = FindWishForUnit(m_plan, unit, index);
    if (wish != 0) {
        if (index < distributionServices().Wunschliste.size() && distributionServices().Wunschliste[index].Art == 2)
            text += "Jg.stufe";
        text += " Wunsch:" + std::to_string(wish);
    }
    text += IsUpperLevelUnit(m_plan, unit) ? "  wiss." : " nichtwiss.";
    return text;
}

std::string LoadDistributionPageModel::TeacherStatusText(std::size_t teacher) const
{
    const TLehrer* l = m_plan.teacher(teacher);
    if (!l)
        return {};
    std::string text = l->Kuerzel.str() + "   KL: ";
    std::string leads;
    // Classes led in first place are listed plainly, those led in second place with a "*". The
    // first place is tested first, so a teacher entered in both appears once, without the star.
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k) {
        const tkla2& kl = *m_plan.schoolClass(k);
        if (kl.Klassenleiter == teacher)
            leads += kl.Kuerzel.str() + "  ";
        else if (kl.Klassenleiter2 == teacher)
            leads += kl.Kuerzel.str() + "*  ";
    }
    text += leads.empty() ? "---" : leads;
    text += "   UPZ=" + std::to_string(l->UPZ);
    if (l->Flags & kTeacherReducible)
        text += " /indiv(reduz).UPZ=" + std::to_string(IndividualObligation(m_plan, teacher));
    // Ermaessigungen and Anrechnungen appear only above 0, whereas the three figures after them
    // also appear when negative. SollWS at the end is computed afresh by TeacherTargetHours and
    // can differ from the stored SollStunden.
    if (l->Ermaessigungen > 0)
        text += " /Erm=" + std::to_string(l->Ermaessigungen);
    if (l->Anrechnungen > 0)
        text += " /Anr=" + std::to_string(l->Anrechnungen);
    if (l->Arbeitszeitkonto != 0)
        text += "/AZK=" + std::to_string(l->Arbeitszeitkonto);
    if (l->Mehrung != 0)
        text += "/M+=" + std::to_string(l->Mehrung);
    if (l->Minderung != 0)
        text += "/M-=" + std::to_string(l->Minderung);
    text += " /SollWS=" + std::to_string(TeacherTargetHours(m_plan, teacher));
    return text;
}

std::string LoadDistributionPageModel::FreeHoursCaption() const
{
    return "Lehrerauswahl   " + std::to_string(m_grid.FreeTeacherHours()) + " freie Lehrerstunden im Gitter";
}

std::string LoadDistributionPageModel::SearchTeachers(std::size_t klasse, std::size_t subject) const
{
    if (klasse == 0 || subject == 0)
        return {};
    std::string names;
    // Names come in the order of the unit numbers, one for each matching unit, so placeholders
    // with their "?" names are listed too.
    for (std::size_t u = 1; u <= m_plan.EinheitenZahl; ++u) {
        const TEinheit& e = *m_plan.unit(u);
        if (e.Klasse != klasse || e.Fach != subject)
            continue;
        if (const TLehrer* l = m_plan.teacher(e.Lehrer)) {
            if (!names.empty())
                names += "  ";
            names += l->Kuerzel.str();
        }
    }
    return names.empty() ? "K e i n e" : names;
}

// Lines that stand for no single unit carry unit 0; only mode 3 gives real unit numbers. Wishes
// are numbered from 1 and matched by short name, not by entity number. A mode outside 0 to 4 gives
// no lines.
std::vector<DistributionListEntry> LoadDistributionPageModel::InfoBoxLines(int mode, std::size_t teacher,
                                                                           std::size_t klasse) const
{
    std::vector<DistributionListEntry> lines;
    if (mode == 0 || mode == 1) {
        const TLehrer* l = m_plan.teacher(teacher);
        if (!l)
            return lines;
        // Whether the teacher has reached his target goes into the colour choice of each wish.
        const bool full = l->Wochenstunden >= l->SollStunden;
        for (std::size_t i = 1; i <= WunschZahl(); ++i) {
            if (distributionServices().Wunschliste[i].Lehrer.view() != l->Kuerzel.view())
                continue;
            int outcome = 0;
            const Color colour = GetWishStatusColour(m_plan, i, full, outcome);
            // Mode 1 differs from mode 0 only here: a wish with an outcome above 0 is left out.
            if (mode == 1 && outcome > 0)
                continue;
            lines.push_back({0, FormatWishLine(m_plan, i) + " #" + std::to_string(outcome), colour});
        }
    } else if (mode == 2) {
        const tkla2* k = m_plan.schoolClass(klasse);
        if (!k)
            return lines;
        const bool full = k->Wochenstunden >= k->Zieldeputat;
        for (std::size_t i = 1; i <= WunschZahl(); ++i) {
            // Only wishes of Art 1 are compared by class here; those of other kinds are passed
            // over even if their class name matches.
            if (distributionServices().Wunschliste[i].Art != 1 || distributionServices().Wunschliste[i].Klasse.view() != k->Kuerzel.view())
                continue;
            int outcome = 0;
            const Color colour = GetWishStatusColour(m_plan, i, full, outcome);
            lines.push_back({0, FormatWishLine(m_plan, i), colour});
        }
    } else if (mode == 3) {
        if (!m_plan.schoolClass(klasse))
            return lines;
        // The lead units fill the numbers 1 to LeiteinheitenZahl, so walking them visits each ring
        // once and gives one line per ring with the class.
        for (std::size_t lead = 1; lead <= m_plan.LeiteinheitenZahl && lead <= m_plan.EinheitenZahl; ++lead) {
            if (!DoesRingContainClass(m_plan, klasse, lead))
                continue;
            // The first ring member after the lead unit with the class, the lead unit itself when none.
            std::size_t shown = lead;
            // The callback cannot end the walk, so this flag keeps the first match. With lead 4,
            // ring units 57 and 58 and the class in both, 57 is shown.
            bool found = false;
            ForEachRingUnit(m_plan, lead, [&](std::size_t u) {
                if (!found && u != lead && m_plan.unit(u)->Klasse == klasse) {
                    shown = u;
                    found = true;
                }
            });
            std::string text = FormatUnitText(m_plan, static_cast<int>(shown));
            if (const std::uint16_t c = CouplingOfUnit(m_plan, shown); c != 0)
                text += " [" + GetCouplingName(m_plan, c) + "]";
            std::size_t index = 0;
            const int wish = FindWishForUnit(m_plan, shown, index);
            Color colour = kInfoBoxColour;
            if (wish != 0 && index >= 1 && index <= WunschZahl()) {
                text += "  (" + std::to_string(wish) + " )";
                int outcome = 0;
                colour = GetWishStatusColour(m_plan, index, false, outcome);
            }
            lines.push_back({shown, text, colour});
        }
    } else if (mode == 4) {
        // The statistics live in the shared services and are rebuilt before reading, so this mode
        // changes shared state although the method is const.
        BuildOpenSubjectStatistics(m_plan);
        for (std::size_t f = 1; f <= m_plan.FaecherZahl && f < distributionServices().OffeneFachStatistik.size(); ++f) {
            const TOffeneFachStatistik& st = distributionServices().OffeneFachStatistik[f];
            std::string name = m_plan.subject(f)->Kuerzel.str();
            // Short names are padded to 4 places to align the columns: "M" gives "M    E=3 S=12
            // L=5". The maximum keeps longer names from being cut.
            name.resize(std::max<std::size_t>(name.size(), 4), ' ');
            lines.push_back({0,
                             name + " E=" + std::to_string(st.OffeneZahl) + " S=" + std::to_string(st.OffeneStunden) +
                                 " L=" + std::to_string(st.LehrerZahl),
                             kInfoBoxColour});
        }
    }
    return lines;
}

// Dropping a unit on the teacher who already holds it, or on a row without a teacher, changes
// nothing and gives false.
bool LoadDistributionPageModel::DropOnRow(std::size_t unit, int row)
{
    const std::size_t teacher = m_grid.TeacherOfRow(row);
    const TEinheit* e = m_plan.unit(unit);
    if (!e || teacher == 0 || e->Lehrer == teacher)
        return false;
    // Kept before the assignment, which replaces the unit's teacher; the old row could not be
    // found afterwards.
    const std::size_t source = e->Lehrer;
    if (HasFixedPlacement(m_plan, unit)) {
        if (!ConfirmYesNo("Bereits verplante Stunden der Einheit sind fixiert!\r\nSollen diese Fixierungen gel\xF6scht "
                          "und die Einheit verschoben werden?"))
            return false;
        // The fixings are lifted only after a yes and before the assignment. The test covers the
        // whole ring, so a slot counts even where it is another ring unit that is fixed.
        for (std::size_t s = 1; s <= m_plan.SlotZahl; ++s)
            if (IsRingFixedAtSlot(m_plan, unit, s))
                UnfixUnitAtSlot(m_plan, unit, s);
    }
    if (!AssignUnitToTeacher(m_plan, unit, teacher))
        return false;
    m_grid.RefreshRow(row);
    // Row 0 means the former teacher is not in the matrix, as with a placeholder when an open
    // lesson is given out.
    if (const int from = m_grid.FindTeacherRow(source); from != 0)
        m_grid.RefreshRow(from);
    // Runs after the move, so the statistics see the unit with its new teacher.
    UpdateOpenSubjectStatistics(m_plan, unit, false);
    return true;
}

// A unit already held by a placeholder is refused, since it is open as it stands.
// StundenAusPlanLoeschen is handed on to the release, so it must be set before the drop.
bool LoadDistributionPageModel::DropOnList(std::size_t unit, bool askClassLeader)
{
    const TEinheit* e = m_plan.unit(unit);
    if (!e || isPlaceholder(m_plan, e->Lehrer))
        return false;
    const std::size_t source = e->Lehrer;
    if (askClassLeader && !ConfirmClassLeaderUnitMove(m_plan, unit))
        return false;
    if (!ReleaseTeacherAssignment(m_plan, unit, StundenAusPlanLoeschen))
        return false;
    // The placeholder that took the unit may be new: the ring units are taken again.
    CollectRingUnitsAndHours(m_plan, m_total, m_grid.Einheitenmenge);
    if (const int from = m_grid.FindTeacherRow(source); from != 0)
        m_grid.RefreshRow(from);
    return true;
}

// Each ring unit is looked up in the timetable of its own teacher, and the slots are joined. If
// unit 12 is placed at slot 5 and its ring unit 40, with another teacher, at 5 and 6, the result
// is slots 5 and 6.
TSlotSet LoadDistributionPageModel::PlacedRingSlots(std::size_t unit) const
{
    TSlotSet slots;
    ClearSet(slots);
    ForEachRingUnit(m_plan, unit, [&](std::size_t member) {
        // The lower bound keeps a negative teacher number from turning into a huge index. The
        // return below skips just this ring unit, not the whole walk.
        const std::size_t teacher = static_cast<std::size_t>(std::max<int>(0, m_plan.unit(member)->Lehrer));
        if (!m_plan.teacher(teacher))
            return;
        for (std::size_t s = 1; s <= m_plan.SlotZahl; ++s) {
            const int at = GetTeacherUnitAt(m_plan, teacher, s);
            // The timetable may name another unit of the same coupling at the slot, so a coupled
            // unit counts as well as the ring unit itself.
            if (at > 0 && (static_cast<std::size_t>(at) == member || AreInSameCoupling(m_plan, static_cast<std::size_t>(at), member)))
                IncludeSetMember(s, slots);
        }
    });
    return slots;
}

std::string LoadDistributionPageModel::MarkFreeTeachers(std::size_t unit, bool planInfo)
{
    std::string label = "Mgl:";
    const TSlotSet slots = m_plan.unit(unit) ? PlacedRingSlots(unit) : TSlotSet{};
    for (int r = 1; r <= m_grid.Zeilenzahl(); ++r) {
        const std::size_t teacher = m_grid.TeacherOfRow(r);
        const bool free = planInfo && m_plan.unit(unit) && IsTeacherFreeAtSlots(m_plan, teacher, slots);
        // Every row is coloured on each call, which also removes the marks of the unit asked for
        // before. An unknown unit therefore clears the marks and returns just "Mgl:".
        m_grid.SetNameCellColour(r, free ? colors::Yellow : colors::ButtonFace);
        if (free)
            label += m_plan.teacher(teacher)->Kuerzel.str() + "/";
    }
    return label;
}

} // namespace korva
