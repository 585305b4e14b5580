/*
 * Carries class, teacher, room, subject and unit numbers of one plan over to another and marks how
 * paired units differ. The base data tables are filled first by short name, because the unit
 * search translates each unit's class, teacher and subject through them. Pairing comes last: it
 * works on the entries that search left at 0, so the unit tables of both directions must be filled
 * before it starts. Both plans are only read, and results go into the caller's tables.
 */
#include "checks/plan_matching.h"

#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

namespace {

template <class Entity>
void mapByName(const tdaten2& target, TKLRArt kind, std::size_t count, Entity entity, std::vector<std::int32_t>& map)
{
    // Element 0 is unused, so a table of size 101 takes numbers 1 to 100. The empty case is
    // handled apart because size() - 1 would wrap to a huge number.
    const std::size_t n = std::min(count, map.empty() ? std::size_t{0} : map.size() - 1);
    for (std::size_t i = 1; i <= n; ++i)
        map[i] = FindEntityByShortName(target, kind, entity(i)->Kuerzel.view());
}

// A number beyond the table reads as 0, the same as an entity without partner.
std::int32_t mappedAt(const std::vector<std::int32_t>& map, std::size_t n)
{
    return n < map.size() ? map[n] : 0;
}

std::int32_t differences(const TEinheit& x, const TEinheit& y)
{
    std::int32_t marks = 0;
    if (x.Wochenstunden != y.Wochenstunden)
        marks |= kHoursDiffer;
    if (x.MinDoppelstunden != y.MinDoppelstunden || x.MaxDoppelstunden != y.MaxDoppelstunden ||
        x.Blockgroesse != y.Blockgroesse || x.MaxProTag != y.MaxProTag || x.Setzflags != y.Setzflags)
        marks |= kDoublesDiffer;
    if (x.Zeitvorgabe != y.Zeitvorgabe || x.ZeitvorgabeWert != y.ZeitvorgabeWert)
        marks |= kTimeSettingDiffers;
    if (x.Fachraumgruppe != y.Fachraumgruppe || x.Raum != y.Raum || (x.Flags & 1) != (y.Flags & 1))
        marks |= kRoomSettingDiffers;
    // The load values are compared only when the weekly hours agree. With 4 against 5 hours a
    // differing load sets no further mark beside kHoursDiffer.
    if (x.Bedingung != y.Bedingung || x.Perioden != y.Perioden ||
        (x.Wochenstunden == y.Wochenstunden &&
         (x.KlassenDeputat != y.KlassenDeputat || x.LehrerDeputat != y.LehrerDeputat)))
        marks |= kOtherDiffers;
    return marks;
}

} // namespace

void MapBaseDataByName(const tdaten2& source, const tdaten2& target, const PlanMaps& maps)
{
    mapByName(target, EntityKind::Classes, source.KlassenZahl, [&](std::size_t i) { return source.schoolClass(i); }, maps.classes);
    mapByName(target, EntityKind::Teachers, source.LehrerZahl, [&](std::size_t i) { return source.teacher(i); }, maps.teachers);
    mapByName(target, EntityKind::Rooms, source.RaeumeZahl, [&](std::size_t i) { return source.room(i); }, maps.rooms);
    mapByName(target, EntityKind::Subjects, source.FaecherZahl, [&](std::size_t i) { return source.subject(i); }, maps.subjects);
}

void MapLessonUnits(const tdaten2& source, const tdaten2& target, const std::vector<std::int32_t>& classes,
                    const std::vector<std::int32_t>& teachers, const std::vector<std::int32_t>& subjects,
                    std::vector<std::int32_t>& units)
{
    const std::size_t n = std::min<std::size_t>(source.EinheitenZahl, units.empty() ? 0 : units.size() - 1);
    // The search starts at unit 1 each time, so two source units with the same class, teacher and
    // subject get the same partner.
    for (std::size_t i = 1; i <= n; ++i) {
        const TEinheit& e = *source.unit(i);
        const std::int32_t k = mappedAt(classes, e.Klasse), l = mappedAt(teachers, e.Lehrer), f = mappedAt(subjects, e.Fach);
        // A 0 would match any entity in the search, so an unmapped key has no partner.
        units[i] = (k > 0 && l > 0 && f > 0) ? FindNextLessonUnit(target, l, k, f, 1) : 0;
    }
}

void PairLessonUnits(const tdaten2& a, const tdaten2& b, const std::vector<std::int32_t>& classesAB,
                     const std::vector<std::int32_t>& subjectsAB, std::vector<std::int32_t>& unitsAB,
                     std::vector<std::int32_t>& unitsBA)
{
    const std::size_t na = std::min<std::size_t>(a.EinheitenZahl, unitsAB.empty() ? 0 : unitsAB.size() - 1);
    const std::size_t nb = std::min<std::size_t>(b.EinheitenZahl, unitsBA.empty() ? 0 : unitsBA.size() - 1);
    for (std::size_t i = 1; i <= na; ++i) {
        if (unitsAB[i] != 0)
            continue;
        const TEinheit& e = *a.unit(i);
        const std::int32_t k = mappedAt(classesAB, e.Klasse), f = mappedAt(subjectsAB, e.Fach);
        if (k <= 0 || f <= 0)
            continue;
        // Teacher 0 leaves the teacher open. The search resumes at j + 1 until it finds a unit of
        // B whose entry is still 0, so no unit of B is paired twice here.
        for (std::size_t j = FindNextLessonUnit(b, 0, k, f, 1); j != 0 && j <= nb;
             j = FindNextLessonUnit(b, 0, k, f, j + 1)) {
            if (unitsBA[j] == 0) {
                // Pairing unit 5 of A with unit 9 of B stores 0x10009 at unitsAB[5] and 0x10005 at
                // unitsBA[9].
                unitsAB[i] = static_cast<std::int32_t>(j) + kPairedByClassAndSubject;
                unitsBA[j] = static_cast<std::int32_t>(i) + kPairedByClassAndSubject;
                break;
            }
        }
    }
    // This pass also covers pairs that were matched before the call. When several units of A share
    // a partner, its entry in unitsBA gathers the marks of them all.
    for (std::size_t i = 1; i <= na; ++i) {
        const std::size_t j = static_cast<std::size_t>(PartnerUnit(unitsAB[i]));
        if (j == 0 || j > nb)
            continue;
        const std::int32_t marks = differences(*a.unit(i), *b.unit(j));
        unitsAB[i] |= marks;
        unitsBA[j] |= marks;
    }
}

} // namespace korva
