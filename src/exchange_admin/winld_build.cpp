// Building a plan from the WinLD tables and comparing it with the open plan.

#include "exchange_admin/winld_build.h"

#include "basedata/unit_settings.h"
#include "checks/plan_matching.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/program_state.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/record_defaults.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace korva::exchange {

namespace {

// Limits before narrowing: 300 becomes 255 and -5 becomes 0, where a bare cast would turn 300 into
// 44.
std::uint8_t clampedByte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// The plan entity of the translated name, created when the plan has none; 0 when the plan's
// table is full.
template <class Add>
std::uint16_t findOrAdd(tdaten2& plan, const TWinLdDaten& d, TKLRArt kind, std::string_view winLdName,
                        std::uint16_t count, std::size_t capacity, Add add)
{
    const std::string name = TranslateWinLdName(d, winLdName, kind);
    // An entity already in the plan is reused, so several WinLD names that translate to the same
    // short name share one plan number. Callers see whether something was added by comparing the
    // plan's count before and after.
    if (const std::uint16_t n = FindEntityByShortName(plan, kind, name))
        return n;
    if (count >= capacity || !add(name))
        return 0;
    // Takes the new count as the number of the new entity, which holds as long as `add` appends at
    // the end of the table.
    return CountEntitiesOfKind(plan, kind);
}

// Looks for a reference without ever creating the entity. An empty name gives 0 before any
// translation is tried.
std::uint16_t lookUp(const tdaten2& plan, const TWinLdDaten& d, TKLRArt kind, std::string_view winLdName)
{
    if (winLdName.empty())
        return 0;
    return FindEntityByShortName(plan, kind, TranslateWinLdName(d, winLdName, kind));
}

// Gives each WinLD teacher its plan number in Plannummer, through which the units later find their
// teacher. When it fails, the teachers added so far stay in the plan.
bool buildTeachers(tdaten2& plan, TWinLdDaten& d)
{
    for (std::uint16_t i = 1; i <= d.Lehrer.count; ++i) {
        TWinLdLehrer& w = d.Lehrer[i];
        const std::uint16_t before = plan.LehrerZahl;
        const std::uint16_t n = findOrAdd(plan, d, EntityKind::Teachers, w.Kuerzel.view(), plan.LehrerZahl, kMaxLehrer,
                                          [&](const std::string& s) { return AddTeacher(plan, s); });
        if (n == 0)
            return false;
        // A teacher the plan already had keeps the name stored there; only a newly added one takes
        // the WinLD name.
        if (plan.LehrerZahl != before)
            plan.teacher(n)->Name = w.Name;
        w.Plannummer = n;
    }
    return true;
}

bool buildRooms(tdaten2& plan, TWinLdDaten& d)
{
    for (std::uint16_t i = 1; i <= d.Raeume.count; ++i) {
        const std::uint16_t n = findOrAdd(plan, d, EntityKind::Rooms, d.Raeume[i].Kuerzel.view(), plan.RaeumeZahl,
                                          kMaxRaeume, [&](const std::string& s) { return AddRoom(plan, s); });
        if (n == 0)
            return false;
        // Rooms carry nothing but the short name, so the link is all there is to store.
        d.Raeume[i].Plannummer = n;
    }
    return true;
}

bool buildClasses(tdaten2& plan, TWinLdDaten& d)
{
    for (std::uint16_t i = 1; i <= d.Klassen.count; ++i) {
        TWinLdKlasse& w = d.Klassen[i];
        const std::uint16_t before = plan.KlassenZahl;
        const std::uint16_t n = findOrAdd(plan, d, EntityKind::Classes, w.Name.view(), plan.KlassenZahl, kMaxKlassen,
                                          [&](const std::string& s) { return AddClass(plan, s); });
        if (n == 0)
            return false;
        // Only a class added just now is filled in; an existing one keeps its data. The class
        // teachers and the class room are looked up by name in the plan, so teachers and rooms
        // must have been built before.
        if (plan.KlassenZahl != before) {
            tkla2& k = *plan.schoolClass(n);
            k.Jahrgangsstufe = w.Jahrgang;
            // Uses the short name as stored in the plan, that is after translation, not the WinLD
            // name.
            k.Langname = k.Kuerzel.view();
            k.Klassenleiter = lookUp(plan, d, EntityKind::Teachers, w.Klassenleiter1.view());
            k.Klassenleiter2 = lookUp(plan, d, EntityKind::Teachers, w.Klassenleiter2.view());
            k.Klassenraum = lookUp(plan, d, EntityKind::Rooms, w.Klassenraum.view());
        }
        w.Plannummer = n;
    }
    return true;
}

bool buildSubjects(tdaten2& plan, TWinLdDaten& d)
{
    for (std::uint16_t i = 1; i <= d.Faecher.count; ++i) {
        TWinLdFach& w = d.Faecher[i];
        const std::uint16_t before = plan.FaecherZahl;
        const std::uint16_t n = findOrAdd(plan, d, EntityKind::Subjects, w.Kuerzel.view(), plan.FaecherZahl,
                                          kMaxFaecher, [&](const std::string& s) { return AddSubject(plan, s); });
        if (n == 0)
            return false;
        if (plan.FaecherZahl != before)
            plan.subject(n)->Langname = w.Langname.view().substr(0, std::min<std::size_t>(30, w.Langname.size()));
        w.Plannummer = n;
    }
    return true;
}

// Creates a new coupling for each WinLD coupling and, unlike the other tables, never joins one the
// plan already has. A taken identifier is renamed in `d` as well, so both sides carry the same
// one.
bool buildCouplings(tdaten2& plan, TWinLdDaten& d)
{
    std::mt19937 random(std::random_device{}());
    // Both bounds are included: the 74 codes from '0' to 'y', among them punctuation.
    std::uniform_int_distribution<int> letter(48, 121);
    for (std::uint16_t i = 1; i <= d.Kopplungen.count; ++i) {
        TWinLdKopplung& w = d.Kopplungen[i];
        // An identifier the plan already uses keeps its first 5 characters and gets 2 new ones.
        for (int tries = 0; FindEntityByShortName(plan, EntityKind::Couplings, w.Kennung.view()) != 0 && tries < 10000; ++tries) {
            // "ABCDEFG" keeps "ABCDE" and gets two random characters, with 74 * 74 = 5476 possible
            // endings. The limit of 10000 tries ends the loop even if no free identifier turns up.
            std::string id(w.Kennung.view().substr(0, std::min<std::size_t>(5, w.Kennung.size())));
            id += static_cast<char>(letter(random));
            id += static_cast<char>(letter(random));
            w.Kennung = id;
        }
        std::uint16_t number = 0;
        // A return of 0 means that no coupling was created; otherwise `number` holds the plan
        // number.
        if (AddCoupling(plan, number) == 0)
            return false;
        SetCouplingName(plan, number, w.Kennung.view());
        w.Plannummer = number;
    }
    return true;
}

// Turns the WinLD lines into lesson units, translating their table indices to plan numbers through
// Plannummer. The builders for teachers, rooms, classes, subjects and couplings must therefore
// have run first. `repeated` may be null; otherwise it receives the text of units that were met
// again.
bool buildUnits(tdaten2& plan, TWinLdDaten& d, std::vector<std::string>* repeated)
{
    const int model = std::clamp<int>(programState().Settings.Doppelstundenmodell, 0, 2);
    for (std::uint16_t i = 1; i <= d.Zeilen.count; ++i) {
        TWinLdUnterricht& line = d.Zeilen[i];
        const std::uint16_t t = d.Lehrer[line.Lehrer].Plannummer;
        const std::uint16_t k = d.Klassen[line.Klasse].Plannummer;
        const std::uint16_t f = d.Faecher[line.Fach].Plannummer;
        const std::uint16_t room = line.Raum != 0 ? d.Raeume[line.Raum].Plannummer : 0;
        // A unit with the same teacher, class and subject is updated instead of doubled, whether
        // it was in the plan before or came from an earlier line. The search can run without a
        // teacher when given 0, as walkPlanUnits does, so a hit counts only when all three numbers
        // are set.
        if (const std::uint16_t existing = FindNextLessonUnit(plan, t, k, f, 1); existing != 0 && t && k && f) {
            TEinheit& e = *plan.unit(existing);
            // The hours are replaced, not added: a line with 2 hours followed by a matching one
            // with 3 leaves 3. The room is replaced only when the line names one.
            e.Wochenstunden = line.Wochenstunden;
            if (room != 0)
                e.Raum = room;
            SetDefaultDoublePeriodParameters(plan, existing, model);
            if (repeated)
                repeated->push_back(FormatUnitText(plan, existing));
            continue;
        }
        // Computed as size_t so that the addition cannot wrap in 16 bits. The plan's count is
        // raised only after the unit was allocated, so a failed allocation leaves it unchanged.
        const std::size_t n = std::size_t{plan.EinheitenZahl} + 1;
        if (plan.EinheitenZahl >= kMaxEinheiten || !AllocUnit(plan, n))
            return false;
        plan.EinheitenZahl = static_cast<std::uint16_t>(n);
        InitLessonUnit(plan, n);
        TEinheit& e = *plan.unit(n);
        e.Lehrer = t;
        e.Klasse = k;
        e.Fach = f;
        e.Wochenstunden = e.KlassenDeputat = e.LehrerDeputat = line.Wochenstunden;
        SetDefaultDoublePeriodParameters(plan, n, model);
        if (const TFach* s = plan.subject(f))
            e.Fachraumgruppe = s->Fachraumgruppe;
        if (room != 0)
            e.Raum = room;
        // Must come before the pupil count below, which tests e.Kopplung.
        if (line.Kopplung != 0)
            e.Kopplung = d.Kopplungen[line.Kopplung].Plannummer;
        // The line's own pupil count comes first, then the default for coupled units, then the
        // size of the class. Without a count, an uncoupled unit of a class of 28 gets 28, while a
        // coupled one gets Def_Koppl.
        if (line.Schuelerzahl > 0)
            e.Schuelerzahl = clampedByte(line.Schuelerzahl);
        else if (e.Kopplung != 0)
            e.Schuelerzahl = programState().Settings.Def_Koppl;
        else if (const tkla2* kl = plan.schoolClass(k))
            e.Schuelerzahl = clampedByte(kl->Schuelerzahl);
        // A starting value for a unit standing alone; for coupled units the sums are worked out
        // once the rings are closed.
        e.Schuelersumme = e.Schuelerzahl;
        // closeCouplingRings finds the units of a coupling through this link and passes over lines
        // where it is 0.
        line.Einheit = static_cast<std::uint16_t>(n);
    }
    return true;
}

// Links the units of each coupling into a ring and removes couplings with fewer than two units,
// since these join nothing. It needs the links set by buildUnits and buildCouplings.
void closeCouplingRings(tdaten2& plan, TWinLdDaten& d)
{
    // 120 percent of the default class size, multiplied before dividing because 6 / 5 alone would
    // be 1 in whole numbers: 30 gives 36.
    const int limit = programState().Def_KlStaerke * 6 / 5;
    // Runs from the last coupling to the first. If deleting one moves the later couplings up, the
    // plan numbers stored for the earlier ones still to come stay valid. The unsigned counter ends
    // the loop at 0.
    for (std::uint16_t c = d.Kopplungen.count; c >= 1; --c) {
        std::vector<std::uint16_t> units;
        // Collects the units in line order and each of them once, because a unit entered twice
        // would break the ring.
        for (std::uint16_t i = 1; i <= d.Zeilen.count; ++i)
            if (d.Zeilen[i].Kopplung == c && d.Zeilen[i].Einheit != 0 &&
                std::find(units.begin(), units.end(), d.Zeilen[i].Einheit) == units.end())
                units.push_back(d.Zeilen[i].Einheit);
        const std::uint16_t planCoupling = d.Kopplungen[c].Plannummer;
        if (units.size() >= 2) {
            // The first unit sets the weekly hours for the whole ring: with 3, 2 and 3 hours, all
            // three units end up with 3.
            const std::uint8_t hours = plan.unit(units.front())->Wochenstunden;
            for (std::size_t j = 0; j < units.size(); ++j) {
                TEinheit& e = *plan.unit(units[j]);
                // The modulo leads the last unit back to the first: units 4, 7 and 9 become 4 -> 7
                // -> 9 -> 4.
                e.Ringnachfolger = units[(j + 1) % units.size()];
                e.Wochenstunden = hours;
            }
            UpdateCouplingPupilSums(plan, units.front());
            for (std::uint16_t u : units) {
                TEinheit& e = *plan.unit(u);
                // With a default size of 30 the limit is 36: a sum of 34 stays, while a sum of 90
                // is set to 30 and spread again by DistributeStudentCount.
                if (e.Schuelersumme > limit) {
                    e.Schuelersumme = programState().Def_KlStaerke;
                    DistributeStudentCount(plan, u);
                }
            }
            continue;
        }
        // The single unit lets go of the coupling before it is deleted, so that it does not keep
        // the number of a coupling that is gone. A coupling without units is just deleted.
        if (units.size() == 1)
            plan.unit(units.front())->Kopplung = 0;
        if (planCoupling != 0)
            DeleteCoupling(plan, planCoupling);
    }
}

} // namespace

bool BuildPlanFromWinLd(tdaten2& plan, TWinLdDaten& d, std::vector<std::string>* repeated)
{
    // The order matters: classes look up teachers and rooms, and units need the plan numbers of
    // all the other tables. The first step that fails ends the chain, and what was added until
    // then stays in the plan, so after false the caller holds a partly built plan.
    if (!buildTeachers(plan, d) || !buildRooms(plan, d) || !buildClasses(plan, d) || !buildSubjects(plan, d) ||
        !buildCouplings(plan, d) || !buildUnits(plan, d, repeated))
        return false;
    closeCouplingRings(plan, d);
    UpdateAllPupilSums(plan);
    return true;
}

std::string RepeatedUnitsMessage(const std::vector<std::string>& repeated)
{
    if (repeated.empty())
        return {};
    // A blank line separates the heading from the units, because it ends in a line break and each
    // unit begins with one.
    std::string s = "Doppelte Einheiten:\n";
    for (const std::string& r : repeated)
        s += "\n" + r;
    return s;
}

void FillZeroHourTotals(tdaten2& plan)
{
    // The recount must come first, since the weekly hours it produces are what fills the empty
    // totals. A class with target 0 and 30 counted hours gets 30; a target of 28 stays 28.
    RecountAllHours(plan);
    for (std::uint16_t k = 1; k <= plan.KlassenZahl; ++k)
        if (tkla2* c = plan.schoolClass(k); c && c->Zieldeputat == 0)
            c->Zieldeputat = c->Wochenstunden;
    for (std::uint16_t t = 1; t <= plan.LehrerZahl; ++t)
        if (TLehrer* l = plan.teacher(t); l && l->SollStunden == 0)
            l->SollStunden = l->Wochenstunden;
}

// ---- comparison ----

WinLdComparison::WinLdComparison(const tdaten2& winLdPlan, const tdaten2& openPlan)
    : m_winld(winLdPlan), m_plan(openPlan),
      m_classesWP(kMaxKlassen + 1), m_teachersWP(kMaxLehrer + 1), m_roomsWP(kMaxRaeume + 1), m_subjectsWP(kMaxFaecher + 1),
      m_classesPW(kMaxKlassen + 1), m_teachersPW(kMaxLehrer + 1), m_roomsPW(kMaxRaeume + 1), m_subjectsPW(kMaxFaecher + 1),
      m_unitsWP(kMaxEinheiten + 1), m_unitsPW(kMaxEinheiten + 1)
{
    // The maps ending in WP lead from WinLD numbers to plan numbers, those in PW the other way.
    // Base data comes first because the unit maps are built from it, and pairing comes last
    // because it works on both unit maps. Numbers start at 1, hence the one extra element in each
    // vector.
    MapBaseDataByName(m_winld, m_plan, PlanMaps{m_classesWP, m_teachersWP, m_roomsWP, m_subjectsWP});
    MapBaseDataByName(m_plan, m_winld, PlanMaps{m_classesPW, m_teachersPW, m_roomsPW, m_subjectsPW});
    MapLessonUnits(m_winld, m_plan, m_classesWP, m_teachersWP, m_subjectsWP, m_unitsWP);
    MapLessonUnits(m_plan, m_winld, m_classesPW, m_teachersPW, m_subjectsPW, m_unitsPW);
    PairLessonUnits(m_plan, m_winld, m_classesPW, m_subjectsPW, m_unitsPW, m_unitsWP);
}

namespace {

// Fills up with blanks on the right but does not shorten to the width: with width 5, "5a" gets
// three blanks and a name of 7 characters stays whole. The buffer cuts at 63 characters.
std::string paddedColumn(const std::string& s, int width)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%-*s", width, s.c_str());
    return buffer;
}

} // namespace

// Builds the text of one list from the finished maps and changes nothing. An empty `lines` doubles
// as the sign that no heading has been written yet, and after the loop that there was nothing to
// report.
std::vector<std::string> WinLdComparison::Lines(WinLdComparisonList list) const
{
    std::vector<std::string> lines;
    auto entities = [&](const tdaten2& plan, TKLRArt kind, const std::vector<std::int32_t>& map, const char* heading,
                        const char* none) {
        for (std::uint16_t i = 1; i <= CountEntitiesOfKind(plan, kind); ++i)
            if (map[i] == 0) {
                if (lines.empty())
                    lines.push_back(heading);
                lines.push_back(GetEntityShortName(plan, kind, i));
            }
        if (lines.empty())
            lines.push_back(none);
    };
    auto units = [&](const tdaten2& plan, const std::vector<std::int32_t>& map, const char* heading, const char* none) {
        bool changedTeacher = false;
        for (std::uint16_t u = 1; u <= plan.EinheitenZahl; ++u) {
            // An entry holds the partner's number together with flag bits, so the number has to be
            // taken out with PartnerUnit before it is compared with 0.
            if (PartnerUnit(map[u]) == 0) {
                if (lines.empty())
                    lines.push_back(heading);
                lines.push_back(FormatUnitFixedWidth(plan, u));
            } else if (map[u] & kPairedByClassAndSubject) {
                changedTeacher = true;
            }
        }
        if (lines.empty())
            lines.push_back(none);
        // Comes after the test for empty `lines`; placed before it, this note would suppress the
        // message that nothing is missing. Units paired despite another teacher count as present
        // and are only hinted at here.
        if (changedTeacher)
            lines.push_back("Es existieren Unterrichtseinheiten mit ge\xE4nderter Lehrkraft.");
    };
    // The units of the open plan by class, then subject, then number.
    auto walkPlanUnits = [&](auto visit) {
        // Teacher 0 leaves the teacher open in the search, and each search resumes one past the
        // last hit until 0 ends it. Units without a class or subject are not visited, as both
        // loops start at 1.
        for (std::uint16_t k = 1; k <= m_plan.KlassenZahl; ++k)
            for (std::uint16_t f = 1; f <= m_plan.FaecherZahl; ++f)
                for (std::uint16_t u = FindNextLessonUnit(m_plan, 0, k, f, 1); u != 0; u = FindNextLessonUnit(m_plan, 0, k, f, u + 1u))
                    visit(u);
    };
    switch (list) {
    case WinLdComparisonList::WinLdClasses:
        entities(m_winld, EntityKind::Classes, m_classesWP, "WinLD-Klassen, die in Korva nicht vorkommen:",
                 "Alle WinLD-Klassen sind in Korva vorhanden.");
        break;
    case WinLdComparisonList::WinLdTeachers:
        entities(m_winld, EntityKind::Teachers, m_teachersWP, "WinLD-Lehrkr\xE4" "fte, die in Korva nicht vorkommen:",
                 "Alle WinLD-Lehrkr\xE4" "fte sind in Korva vorhanden.");
        break;
    case WinLdComparisonList::WinLdSubjects:
        entities(m_winld, EntityKind::Subjects, m_subjectsWP, "WinLD-F\xE4" "cher, die in Korva nicht vorkommen:",
                 "Alle WinLD-F\xE4" "cher sind in Korva vorhanden.");
        break;
    case WinLdComparisonList::PlanClasses:
        entities(m_plan, EntityKind::Classes, m_classesPW, "Korva-Klassen, die in WinLD nicht vorkommen:",
                 "Alle Korva-Klassen sind in WinLD vorhanden.");
        break;
    case WinLdComparisonList::PlanTeachers:
        entities(m_plan, EntityKind::Teachers, m_teachersPW, "Korva-Lehrkr\xE4" "fte, die in WinLD nicht vorkommen:",
                 "Alle Korva-Lehrkr\xE4" "fte sind in WinLD vorhanden.");
        break;
    case WinLdComparisonList::PlanSubjects:
        entities(m_plan, EntityKind::Subjects, m_subjectsPW, "Korva-F\xE4" "cher, die in WinLD nicht vorkommen:",
                 "Alle Korva-F\xE4" "cher sind in WinLD vorhanden.");
        break;
    case WinLdComparisonList::WinLdUnits:
        units(m_winld, m_unitsWP, "WinLD-Unterrichtseinheiten, die in Korva nicht vorkommen:",
              "Alle WinLD-Unterrichtseinheiten sind in Korva vorhanden.");
        break;
    case WinLdComparisonList::PlanUnits:
        units(m_plan, m_unitsPW, "Korva-Unterrichtseinheiten, die in WinLD nicht vorkommen:",
              "Alle Korva-Unterrichtseinheiten sind in WinLD vorhanden.");
        break;
    case WinLdComparisonList::ChangedTeachers:
        walkPlanUnits([&](std::uint16_t u) {
            // Needs both the flag and a partner, since the line printed below names the teachers
            // of both sides.
            if (!(m_unitsPW[u] & kPairedByClassAndSubject) || PartnerUnit(m_unitsPW[u]) == 0)
                return;
            if (lines.empty())
                lines.push_back("Korva-Unterrichtseinheiten, deren Lehrkraft gegen\xFC" "ber WinLD ge\xE4ndert wurde:");
            const TEinheit& e = *m_plan.unit(u);
            const TEinheit* w = m_winld.unit(PartnerUnit(m_unitsPW[u]));
            lines.push_back(paddedColumn(GetEntityShortName(m_plan, EntityKind::Classes, e.Klasse), 5) +
                            paddedColumn(GetEntityShortName(m_plan, EntityKind::Subjects, e.Fach), 5) + "   Korva: " +
                            paddedColumn(GetEntityShortName(m_plan, EntityKind::Teachers, e.Lehrer), 5) + "    WinLD: " +
                            (w ? GetEntityShortName(m_winld, EntityKind::Teachers, w->Lehrer) : std::string()));
        });
        if (lines.empty())
            lines.push_back("Alle Korva-Unterrichtseinheiten haben die gleiche Lehrkraft wie in WinLD.");
        break;
    case WinLdComparisonList::ChangedHours:
        walkPlanUnits([&](std::uint16_t u) {
            // The hours flag is independent of the one for a changed teacher, so a unit that
            // carries both appears in both lists.
            if (!(m_unitsPW[u] & kHoursDiffer) || PartnerUnit(m_unitsPW[u]) == 0)
                return;
            if (lines.empty())
                lines.push_back("Korva-Unterrichtseinheiten, deren Stundenzahl gegen\xFC" "ber WinLD ge\xE4ndert wurde:");
            const TEinheit& e = *m_plan.unit(u);
            const TEinheit* w = m_winld.unit(PartnerUnit(m_unitsPW[u]));
            lines.push_back(paddedColumn(GetEntityShortName(m_plan, EntityKind::Classes, e.Klasse), 5) +
                            paddedColumn(GetEntityShortName(m_plan, EntityKind::Subjects, e.Fach), 5) +
                            paddedColumn(GetEntityShortName(m_plan, EntityKind::Teachers, e.Lehrer), 5) + "   Korva: " +
                            std::to_string(e.Wochenstunden) + "     (WinLD: " +
                            std::to_string(w ? w->Wochenstunden : 0) + " )");
        });
        if (lines.empty())
            lines.push_back("Alle Korva-Unterrichtseinheiten haben die gleiche Stundenzahl wie in WinLD.");
        break;
    }
    return lines;
}

} // namespace korva::exchange
