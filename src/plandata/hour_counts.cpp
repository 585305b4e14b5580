/*
 * Counts the lesson hours of teachers and classes: planned hours come from the unit records,
 * placed hours from the entries in the teachers' slots. Units coupled in a ring are taught
 * together, so a ring must count once per teacher or class, and much of the code serves that rule.
 * The Recount functions write totals into the teacher and class records, while the Sum functions
 * leave the plan unchanged and return hours for a selection. Placed hours of a class are found
 * through the teachers' plans, by walking the ring of each unit met there.
 */
#include "plandata/hour_counts.h"

#include "plandata/coupling_rings.h"
#include "plandata/plan_entries.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <array>

namespace korva {

namespace {


// 16-bit sums wrap as the record fields they are stored in.
void add16(std::uint16_t& sum, unsigned value) { sum = static_cast<std::uint16_t>(sum + value); }

// A unit counts when no lower-numbered unit of its ring has the same key. In a ring of units 4, 7
// and 9 with teachers 2, 2 and 5, units 4 and 9 count for their teachers and 7 does not.
template <class Key>
bool countsOnceBy(const tdaten2& plan, std::size_t unit, Key key)
{
    const TEinheit* u = plan.unit(unit);
    if (!u)
        return false;
    const auto own = key(*u);
    bool counts = true;
    ForEachRingUnit(plan, unit, [&](std::size_t r) {
        if (r < unit && key(*plan.unit(r)) == own)
            counts = false;
        return counts;
    });
    return counts;
}

// The two lowest bits of Fachflags, so 0 to 3; a missing subject weighs nothing.
int ratingOf(const tdaten2& plan, std::size_t subject)
{
    const TFach* f = plan.subject(subject);
    return f ? f->Fachflags & 3 : 0;
}

// The unit at the teacher's slot, or nullptr for a free, special or damaged entry.
const TEinheit* teacherUnitAt(const tdaten2& plan, std::size_t teacher, std::size_t slot, std::size_t& number)
{
    const int entry = GetTeacherUnitAt(plan, teacher, slot);
    number = entry > 0 ? static_cast<std::size_t>(entry) : 0;
    return number ? plan.unit(number) : nullptr;
}

// Adds to every class its count of (slot, coupling ring) pairs, found through the teachers'
// plans; the same walk as the count of one class, made once for all of them.
void countPlacedRingsOfClasses(const tdaten2& plan, std::array<std::uint16_t, kMaxKlassen + 1>& counts)
{
    // Each class remembers the number of the last ring walk that counted it, which avoids clearing
    // an array per ring. Walk numbers start at 1, so the initial 0 matches none.
    std::array<std::uint32_t, kMaxKlassen + 1> seenInWalk{};
    std::uint32_t walk = 0;
    TAuswahlMenge visited;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        // Within one slot the same ring can be met again through another of its teachers;
        // `visited` lets the first meeting alone count. It is emptied per slot, since the ring
        // counts anew there.
        ClearSet(visited);
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
            std::size_t n = 0;
            if (!teacherUnitAt(plan, t, s, n) || IsSetMember(n, visited))
                continue;
            ++walk;
            ForEachRingUnit(plan, n, [&](std::size_t r) {
                IncludeSetMember(r, visited);
                const std::size_t k = plan.unit(r)->Klasse;
                // Class 0 and numbers outside the array are passed over; a class with two units in
                // the ring gets 1, not 2.
                if (k >= 1 && k <= kMaxKlassen && seenInWalk[k] != walk) {
                    seenInWalk[k] = walk;
                    add16(counts[k], 1);
                }
            });
        }
    }
}

// Adds the units whose hours cannot be counted slot by slot, each once, with Verplant capped at
// the Deputat of the side asked for. With Verplant 3 and LehrerDeputat 2 the sum grows by 2, with
// Verplant 1 by 1.
void addRemembered(const tdaten2& plan, const TAuswahlMenge& remembered, bool teacherSide, std::uint16_t& sum)
{
    for (std::size_t n = 1; n <= plan.EinheitenZahl; ++n) {
        if (!IsSetMember(n, remembered))
            continue;
        const TEinheit* u = plan.unit(n);
        if (u)
            add16(sum, std::min<unsigned>(u->Verplant, teacherSide ? u->LehrerDeputat : u->KlassenDeputat));
    }
}

} // namespace

bool CountsForTeacher(const tdaten2& plan, std::size_t unit)
{
    return countsOnceBy(plan, unit, [](const TEinheit& u) { return u.Lehrer; });
}

bool CountsForClass(const tdaten2& plan, std::size_t unit)
{
    return countsOnceBy(plan, unit, [](const TEinheit& u) { return u.Klasse; });
}

// Two coupled units of 3 hours with the same teacher add 3 hours, not 6. RecountAllHours repeats
// this rule for all teachers at once, so a change belongs in both.
void RecountTeacherPlannedHours(tdaten2& plan, std::size_t teacher)
{
    TLehrer* t = plan.teacher(teacher);
    if (!t)
        return;
    t->Wochenstunden = 0;
    t->Deputatstunden = 0;
    for (std::size_t n = 1; n <= plan.EinheitenZahl; ++n) {
        const TEinheit* u = plan.unit(n);
        if (u && u->Lehrer == teacher && CountsForTeacher(plan, n)) {
            add16(t->Wochenstunden, u->Wochenstunden);
            add16(t->Deputatstunden, u->LehrerDeputat);
        }
    }
}

void RecountClassPlannedHours(tdaten2& plan, std::size_t klasse)
{
    tkla2* k = plan.schoolClass(klasse);
    if (!k)
        return;
    k->Wochenstunden = 0;
    k->Deputatstunden = 0;
    k->Konzentrationslast = 0;
    for (std::size_t n = 1; n <= plan.EinheitenZahl; ++n) {
        const TEinheit* u = plan.unit(n);
        if (u && u->Klasse == klasse && CountsForClass(plan, n)) {
            add16(k->Wochenstunden, u->Wochenstunden);
            add16(k->Deputatstunden, u->KlassenDeputat);
            // Hours weighted by the subject's rating: rating 2 with 4 weekly hours adds 8.
            add16(k->Konzentrationslast, static_cast<unsigned>(ratingOf(plan, u->Fach)) * u->Wochenstunden);
        }
    }
}

void RecountTeacherPlacedHours(tdaten2& plan, std::size_t teacher)
{
    TLehrer* t = plan.teacher(teacher);
    if (!t)
        return;
    std::uint16_t placed = 0;
    // The lookup gives one entry per teacher and slot, so no ring check is needed here; zero and
    // negative entries are no units.
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (GetTeacherUnitAt(plan, teacher, s) > 0)
            add16(placed, 1);
    t->VerplanteStunden = placed;
}

// The one-class form of countPlacedRingsOfClasses; both must give the same number. Two separate
// rings with this class in one slot count as 2.
void RecountClassPlacedHours(tdaten2& plan, std::size_t klasse)
{
    tkla2* k = plan.schoolClass(klasse);
    if (!k)
        return;
    std::uint16_t placed = 0;
    TAuswahlMenge visited;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        ClearSet(visited);
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
            std::size_t n = 0;
            if (!teacherUnitAt(plan, t, s, n) || IsSetMember(n, visited))
                continue;
            bool hasClass = false;
            // The walk goes through the whole ring even after the class is found, because all its
            // units must be marked as visited.
            ForEachRingUnit(plan, n, [&](std::size_t r) {
                IncludeSetMember(r, visited);
                hasClass = hasClass || plan.unit(r)->Klasse == klasse;
            });
            if (hasClass)
                add16(placed, 1);
        }
    }
    k->VerplanteStunden = placed;
}

// Adds the planned totals up in one pass over the units, instead of one pass per teacher and
// class. The zeroing has to come first, since the pass adds to the fields.
void RecountAllHours(tdaten2& plan)
{
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (TLehrer* l = plan.teacher(t)) {
            l->Wochenstunden = 0;
            l->Deputatstunden = 0;
            l->VerplanteStunden = 0;
        }
    for (std::size_t n = 1; n <= plan.EinheitenZahl; ++n) {
        const TEinheit* u = plan.unit(n);
        TLehrer* l = u ? plan.teacher(u->Lehrer) : nullptr;
        if (l && CountsForTeacher(plan, n)) {
            add16(l->Wochenstunden, u->Wochenstunden);
            add16(l->Deputatstunden, u->LehrerDeputat);
        }
    }
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        RecountTeacherPlacedHours(plan, t);

    for (std::size_t c = 1; c <= plan.KlassenZahl; ++c)
        if (tkla2* k = plan.schoolClass(c)) {
            k->Wochenstunden = 0;
            k->Deputatstunden = 0;
            k->VerplanteStunden = 0;
            k->Konzentrationslast = 0;
        }
    for (std::size_t n = 1; n <= plan.EinheitenZahl; ++n) {
        const TEinheit* u = plan.unit(n);
        tkla2* k = u ? plan.schoolClass(u->Klasse) : nullptr;
        if (k && CountsForClass(plan, n)) {
            add16(k->Wochenstunden, u->Wochenstunden);
            add16(k->Deputatstunden, u->KlassenDeputat);
            add16(k->Konzentrationslast, static_cast<unsigned>(ratingOf(plan, u->Fach)) * u->Wochenstunden);
        }
    }
    std::array<std::uint16_t, kMaxKlassen + 1> placed{};
    countPlacedRingsOfClasses(plan, placed);
    for (std::size_t c = 1; c <= plan.KlassenZahl; ++c)
        if (tkla2* k = plan.schoolClass(c))
            k->VerplanteStunden = placed[c];
}

// Refreshes VerplanteStunden alone; the planned totals stay as they are.
void RecountAllPlacedHours(tdaten2& plan)
{
    std::array<std::uint16_t, kMaxKlassen + 1> placed{};
    countPlacedRingsOfClasses(plan, placed);
    for (std::size_t c = 1; c <= plan.KlassenZahl; ++c)
        if (tkla2* k = plan.schoolClass(c))
            k->VerplanteStunden = placed[c];
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        RecountTeacherPlacedHours(plan, t);
}

std::uint16_t SumPlacedHoursOfTeacher(const tdaten2& plan, std::size_t teacher, const TAuswahlMenge& classes,
                                      const TAuswahlMenge& subjects, bool countSupervised)
{
    if (!plan.teacher(teacher))
        return 0;
    std::uint16_t sum = 0;
    TAuswahlMenge remembered;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        std::size_t n = 0;
        const TEinheit* u = teacherUnitAt(plan, teacher, s, n);
        if (!u || u->LehrerDeputat == 0 || (!countSupervised && (u->Flags & UnitFlag::SupervisedSecond)) ||
            !IsSetMember(u->Klasse, classes) || !IsSetMember(u->Fach, subjects))
            continue;
        // When weekly hours and LehrerDeputat agree, each placed slot is one hour. Otherwise the
        // unit is noted once, however many slots it fills, and addRemembered adds it at the end: 4
        // weekly hours, Deputat 2 and Verplant 3 give 2.
        if (u->Wochenstunden == u->LehrerDeputat)
            add16(sum, 1);
        else
            IncludeSetMember(n, remembered);
    }
    addRemembered(plan, remembered, true, sum);
    return sum;
}

std::uint16_t SumPlacedHoursByTeacher(const tdaten2& plan, const TAuswahlMenge& teachers, const TAuswahlMenge& classes,
                                      const TAuswahlMenge& subjects, bool countSupervised)
{
    std::uint16_t sum = 0;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (IsSetMember(t, teachers))
            add16(sum, SumPlacedHoursOfTeacher(plan, t, classes, subjects, countSupervised));
    return sum;
}

std::uint16_t SumPlannedHoursByTeacher(const tdaten2& plan, const TAuswahlMenge& teachers, const TAuswahlMenge& classes,
                                       const TAuswahlMenge& subjects, bool countSupervised)
{
    std::uint16_t sum = 0;
    for (std::size_t n = 1; n <= plan.EinheitenZahl; ++n) {
        const TEinheit* u = plan.unit(n);
        if (!u || u->LehrerDeputat == 0 || (!countSupervised && (u->Flags & UnitFlag::SupervisedSecond)) ||
            !IsSetMember(u->Lehrer, teachers) || !IsSetMember(u->Klasse, classes) || !IsSetMember(u->Fach, subjects))
            continue;
        // The ring is walked last, after the cheaper tests.
        if (CountsForTeacher(plan, n))
            add16(sum, u->LehrerDeputat);
    }
    return sum;
}

// Rings are found through the selected teachers, and the hours then come from the class's own unit
// in the ring.
std::uint16_t SumPlacedHoursOfClass(const tdaten2& plan, std::size_t klasse, const TAuswahlMenge& teachers,
                                    const TAuswahlMenge& subjects)
{
    if (!plan.schoolClass(klasse))
        return 0;
    std::uint16_t sum = 0;
    TAuswahlMenge remembered;
    TAuswahlMenge visited;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        ClearSet(visited);
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
            if (!IsSetMember(t, teachers))
                continue;
            std::size_t n = 0;
            const TEinheit* u = teacherUnitAt(plan, t, s, n);
            // The subject test is made on the teacher's unit, not on the class's unit of the ring.
            if (!u || !IsSetMember(u->Fach, subjects) || IsSetMember(n, visited))
                continue;
            std::size_t counted = 0;
            // Marking comes after the subject test, so a ring turned down through one teacher can
            // still be accepted through another. The first unit of the class with a nonzero
            // KlassenDeputat stands for the ring.
            ForEachRingUnit(plan, n, [&](std::size_t r) {
                IncludeSetMember(r, visited);
                const TEinheit* x = plan.unit(r);
                if (counted == 0 && x->Klasse == klasse && x->KlassenDeputat != 0)
                    counted = r;
            });
            if (counted == 0)
                continue;
            const TEinheit* c = plan.unit(counted);
            // The same split as for teachers, measured by KlassenDeputat.
            if (c->Wochenstunden == c->KlassenDeputat)
                add16(sum, 1);
            else
                IncludeSetMember(counted, remembered);
        }
    }
    addRemembered(plan, remembered, false, sum);
    return sum;
}

// The classes come before the teachers here, the other way round in SumPlannedHoursByClass. Both
// are sets of the same type, so the compiler does not notice a swap.
std::uint16_t SumPlacedHoursByClass(const tdaten2& plan, const TAuswahlMenge& classes, const TAuswahlMenge& teachers,
                                    const TAuswahlMenge& subjects)
{
    std::uint16_t sum = 0;
    for (std::size_t c = 1; c <= plan.KlassenZahl; ++c)
        if (IsSetMember(c, classes))
            add16(sum, SumPlacedHoursOfClass(plan, c, teachers, subjects));
    return sum;
}

std::uint16_t SumPlannedHoursByClass(const tdaten2& plan, const TAuswahlMenge& teachers, const TAuswahlMenge& classes,
                                     const TAuswahlMenge& subjects)
{
    std::uint16_t sum = 0;
    for (std::size_t n = 1; n <= plan.EinheitenZahl; ++n) {
        const TEinheit* u = plan.unit(n);
        if (!u || !IsSetMember(u->Lehrer, teachers) || !IsSetMember(u->Klasse, classes) ||
            !IsSetMember(u->Fach, subjects))
            continue;
        // Coupled units of the same class add their KlassenDeputat once, from the lowest-numbered
        // unit.
        if (CountsForClass(plan, n))
            add16(sum, u->KlassenDeputat);
    }
    return sum;
}

// Mode 1 sums planned hours, mode 2 placed hours; another mode gives 0.
std::uint16_t SumHoursByTeacherSelection(const tdaten2& plan, int mode, const TAuswahlMenge& teachers,
                                         const TAuswahlMenge& classes, const TAuswahlMenge& subjects,
                                         bool countSupervised)
{
    if (mode == 1)
        return SumPlannedHoursByTeacher(plan, teachers, classes, subjects, countSupervised);
    if (mode == 2)
        return SumPlacedHoursByTeacher(plan, teachers, classes, subjects, countSupervised);
    return 0;
}

std::uint16_t SumHoursByClassSelection(const tdaten2& plan, int mode, const TAuswahlMenge& teachers,
                                       const TAuswahlMenge& classes, const TAuswahlMenge& subjects)
{
    if (mode == 1)
        return SumPlannedHoursByClass(plan, teachers, classes, subjects);
    // Here the classes are passed first, unlike in the call for mode 1.
    if (mode == 2)
        return SumPlacedHoursByClass(plan, classes, teachers, subjects);
    return 0;
}

} // namespace korva
