/*
 * Works out what each teacher owes and how far his load is from it, and keeps figures per subject
 * on units that still have a placeholder teacher. The target builds on the individual obligation,
 * and the deviation and its colour build on the target. The open-unit figures live in the shared
 * OffeneFachStatistik. BuildOpenSubjectStatistics must fill them first, because
 * UpdateOpenSubjectStatistics only accepts units recorded there.
 */
#include "distribution/teaching_load_figures.h"

#include "distribution/distribution_services.h"
#include "distribution/teacher_wishes.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"

#include <algorithm>
#include <cmath>

namespace korva {

namespace {

constexpr int kUpperLevel = 1;
constexpr int kLargestCountedHours = 17;

// The representative units of the lead unit's coupling: one per distinct teacher.
template <class Visit>
void forEachRepresentative(const tdaten2& plan, std::size_t lead, Visit&& visit)
{
    TKopplungsInfo info;
    // The unit number is the input of BuildCouplingInfo and must be set before the call.
    info.Einheit = static_cast<std::uint16_t>(lead);
    BuildCouplingInfo(plan, info);
    for (std::size_t t = 1; t <= info.Lehrerzahl && t < info.LehrerEinheit.size(); ++t)
        if (info.LehrerEinheit[t] != 0)
            visit(static_cast<std::size_t>(info.LehrerEinheit[t]));
}

void countOpenUnit(TOffeneFachStatistik& s, std::size_t unit, int hours)
{
    IncludeSetMember(unit, s.Einheiten);
    s.Stunden += hours;
    if (hours >= 1 && hours <= kLargestCountedHours) {
        // Both tables start equal; later updates change only OffenNachStunden, so AlleNachStunden
        // keeps the state of the last build.
        ++s.AlleNachStunden[static_cast<std::size_t>(hours)];
        ++s.OffenNachStunden[static_cast<std::size_t>(hours)];
        ++s.OffeneZahl;
    }
}

} // namespace

int IndividualObligation(const tdaten2& plan, std::size_t teacher)
{
    const TLehrer* t = plan.teacher(teacher);
    if (!t)
        return 0;
    int r = t->UPZ;
    // Teachers without the flag, and those with 25 hours or fewer, owe the plain UPZ.
    if ((t->Flags & kTeacherReducible) == 0 || r <= 25)
        return r;
    // After the message the calculation goes on with 27 instead of stopping.
    if (r > 28) {
        ShowPlainMessage("Eine RegelUPZ <26 oder >28 kann nicht bearbeitet werden.");
        r = 27;
    }
    const int upper = SumTeacherHoursByLevel(plan, teacher, kUpperLevel);
    const int counted = t->Anrechnungen + upper;
    // With r 28, no Ermaessigungen and 15 counted hours the divisor is 24 and q is 15 * 4 / 24 =
    // 2.5. The reduction is then 2 and the obligation 26.
    const int divisor = r - 4 - t->Ermaessigungen;
    int reduction = 0;
    if (divisor > 0) {
        const double q = static_cast<double>(counted) * 4.0 / static_cast<double>(divisor);
        // An exact half rounds down: 2.5 gives 2.
        reduction = std::min(4, static_cast<int>(std::lround(q - 0.001)));
    } else if (counted > 0) {
        // Reductions that leave no regular share: any upper-level hour earns the whole reduction.
        reduction = 4;
    }
    // The inner limit keeps a negative count from raising the obligation above r, the outer one
    // keeps the result from falling below 0.
    return std::max(0, r - std::max(0, reduction));
}

int TeacherTargetHours(const tdaten2& plan, std::size_t teacher)
{
    const TLehrer* t = plan.teacher(teacher);
    if (!t || t->UPZ == 0)
        return 0;
    // An obligation of 26 with Arbeitszeitkonto 1, Anrechnungen 2, Ermaessigungen 1 and nothing
    // else gives 24.
    return std::max(0, IndividualObligation(plan, teacher) + t->Arbeitszeitkonto + t->Mehrung - t->Anrechnungen -
                           t->Ermaessigungen - t->Minderung);
}

void StoreComputedTargets(tdaten2& plan)
{
    // Overwrites EchtesDeputat for each existing teacher, with 0 where UPZ is 0.
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (TLehrer* l = plan.teacher(t))
            l->EchtesDeputat = TeacherTargetHours(plan, t);
}

int TeacherLoadDeviation(const tdaten2& plan, std::size_t teacher)
{
    const TLehrer* t = plan.teacher(teacher);
    if (!t)
        return 0;
    // Without a UPZ there is no computed target, so the entered SollStunden take its place. The
    // casts to int let a load below the target come out negative: 20 against 23 gives -3.
    if (t->UPZ == 0)
        return static_cast<int>(t->Deputatstunden) - static_cast<int>(t->SollStunden);
    return static_cast<int>(t->Deputatstunden) - TeacherTargetHours(plan, teacher);
}

std::uint32_t TeacherLoadColour(const tdaten2& plan, std::size_t teacher)
{
    const int d = TeacherLoadDeviation(plan, teacher);
    // The low byte is red, as in the other colour values here: red above the target, green below
    // it, grey when it is met exactly.
    return d > 0 ? 0x0000FFu : d < 0 ? 0x00FF00u : 0xC0C0C0u;
}

bool IsUpperLevelUnit(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return false;
    const TFach* subject = plan.subject(e->Fach);
    const tkla2* klasse = plan.schoolClass(e->Klasse);
    // Either condition is enough, so a unit without a class can still count through its subject.
    return (subject && subject->Wissenschaftlich != 0) || (klasse && klasse->Jahrgangsstufe >= programState().Settings.WissJgst);
}

std::uint32_t GetSubjectColour(const tdaten2& plan, std::size_t subject)
{
    const TFach* s = plan.subject(subject);
    return s && s->Farbe != 0 ? s->Farbe : 0x808080u;
}

void CollectRingUnitsAndHours(const tdaten2& plan, int& total, TAuswahlMenge& units)
{
    total = 0;
    ClearSet(units);
    for (std::size_t lead = 1; lead <= plan.LeiteinheitenZahl && lead <= plan.EinheitenZahl; ++lead) {
        // The lead's hours are added once per teacher: 4 hours with three teachers make 12. Units
        // flagged as not counted still enter the set but add no hours.
        const int hours = plan.unit(lead)->Wochenstunden;
        forEachRepresentative(plan, lead, [&](std::size_t r) {
            IncludeSetMember(r, units);
            if ((plan.unit(r)->Flags & UnitFlag::NotCountedForTeacher) == 0)
                total += hours;
        });
    }
}

void BuildOpenSubjectStatistics(const tdaten2& plan)
{
    // Starts from nothing, so changes made by earlier updates are lost unless the plan already
    // holds them.
    distributionServices().OffeneFachStatistik.fill(TOffeneFachStatistik{});
    for (std::size_t lead = 1; lead <= plan.LeiteinheitenZahl && lead <= plan.EinheitenZahl; ++lead) {
        const TEinheit& e = *plan.unit(lead);
        // A unit that is its own ring successor, or has none, stands alone and is counted
        // directly. In a real ring each teacher's unit is judged by itself, since its subject may
        // differ from the lead's.
        if (e.Ringnachfolger == lead || e.Ringnachfolger == 0) {
            if (IsPlaceholderTeacherUnit(plan, lead) && e.Fach >= 1 && e.Fach <= kMaxFaecher)
                countOpenUnit(distributionServices().OffeneFachStatistik[e.Fach], lead, e.Wochenstunden);
            continue;
        }
        forEachRepresentative(plan, lead, [&](std::size_t r) {
            const TEinheit& u = *plan.unit(r);
            if (!IsPlaceholderTeacherUnit(plan, r) || u.Fach < 1 || u.Fach > kMaxFaecher)
                return;
            if (u.Wochenstunden == 0)
                ShowPlainMessage(FormatUnitText(plan, static_cast<int>(r)) + "  Stundenzahl 0");
            countOpenUnit(distributionServices().OffeneFachStatistik[u.Fach], r, u.Wochenstunden);
        });
    }
    for (std::size_t f = 1; f <= kMaxFaecher; ++f) {
        TOffeneFachStatistik& s = distributionServices().OffeneFachStatistik[f];
        // At first every recorded unit is open, so the open figures are copies of the totals.
        s.NochOffen = s.Einheiten;
        s.OffeneStunden = s.Stunden;
        if (f <= plan.FaecherZahl) {
            GetSubjectTeacherSet(plan, f, s.Lehrer);
            for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
                if (IsSetMember(t, s.Lehrer))
                    ++s.LehrerZahl;
        }
    }
}

void UpdateOpenSubjectStatistics(const tdaten2& plan, std::size_t unit, bool open)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || e->Fach < 1 || e->Fach > kMaxFaecher)
        return;
    TOffeneFachStatistik& s = distributionServices().OffeneFachStatistik[e->Fach];
    // Counting only real changes keeps the figures right when a unit is released twice.
    if (!IsSetMember(unit, s.Einheiten) || IsSetMember(unit, s.NochOffen) == open)
        return;
    AssignSetMember(unit, s.NochOffen, open);
    // Assigning a 4-hour unit takes 4 from OffeneStunden and 1 from OffeneZahl; releasing it adds
    // them back.
    const int sign = open ? 1 : -1;
    const int hours = e->Wochenstunden;
    s.OffeneStunden += sign * hours;
    s.OffeneZahl += sign;
    if (hours >= 1 && hours <= 18)
        s.OffenNachStunden[static_cast<std::size_t>(hours)] += sign;
}

bool IsTeacherAssignmentFixed(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e && e->DeputatFixiert != 0;
}

void SetTeacherAssignmentFixed(tdaten2& plan, std::size_t unit, bool fixed)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return;
    // All units of this teacher in the ring get the same state, so asking any one of them gives
    // the same answer. Units of other teachers keep theirs.
    const std::uint16_t teacher = e->Lehrer;
    ForEachRingUnit(plan, unit, [&](std::size_t r) {
        if (plan.unit(r)->Lehrer == teacher)
            plan.unit(r)->DeputatFixiert = fixed ? 1 : 0;
    });
}

void ToggleTeacherAssignmentFixed(tdaten2& plan, std::size_t unit)
{
    // The state of the given unit decides, and the teacher's other units in the ring follow it
    // even if they differed before.
    SetTeacherAssignmentFixed(plan, unit, !IsTeacherAssignmentFixed(plan, unit));
}

} // namespace korva
