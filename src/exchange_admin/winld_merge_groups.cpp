// Finding the units of one teacher in one class that the WinLD export may merge.

#include "exchange_admin/winld_merge_groups.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/basic_helpers.h"
#include "plandata/tdaten2.h"

namespace korva::exchange {

namespace {

// Gives 0 for a missing unit, a missing subject and a subject without a parent alike, so callers
// must not take two zeros for a match.
std::uint16_t parentSubject(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    const TFach* f = e ? plan.subject(e->Fach) : nullptr;
    return f ? f->Fachgruppe : 0;
}

// The units of the unit's coupling ring, the unit first; a broken ring ends the walk.
std::vector<std::size_t> ringOf(const tdaten2& plan, std::size_t unit)
{
    std::vector<std::size_t> ring;
    std::size_t u = unit;
    do {
        const TEinheit* e = plan.unit(u);
        // The size test ends a chain that never comes back to its start. With links 3 -> 5 -> 6 ->
        // 5 the walk would circle between 5 and 6 for ever, as the loop waits for 3. Every number
        // pushed has passed the null test, so callers may use plan.unit() on the result directly.
        if (!e || ring.size() > plan.EinheitenZahl)
            break;
        ring.push_back(u);
        u = e->Ringnachfolger;
    } while (u != 0 && u != unit);
    return ring;
}

} // namespace

bool HaveSameParentSubject(const tdaten2& plan, std::size_t a, std::size_t b)
{
    // The test for 0 keeps units without a parent subject from being grouped with each other.
    const std::uint16_t p = parentSubject(plan, a);
    return p != 0 && p == parentSubject(plan, b);
}

// Units of other teachers in the ring are passed over. A ring of teacher 5 in class 1, teacher 5
// in class 2 and teacher 8 in class 3 gives the set of classes 1 and 2. An unknown unit gives the
// empty set.
TAuswahlMenge CollectRingClasses(const tdaten2& plan, std::size_t unit)
{
    TAuswahlMenge classes{};
    const TEinheit* first = plan.unit(unit);
    if (!first)
        return classes;
    for (std::size_t u : ringOf(plan, unit))
        if (plan.unit(u)->Lehrer == first->Lehrer)
            IncludeSetMember(plan.unit(u)->Klasse, classes);
    return classes;
}

// Each unit not yet taken starts a search through the later units of the same teacher and class.
// Groups and lines grow together, so the same index in both belongs to one group.
WinLdMergeSearch FindWinLdMergeGroups(const tdaten2& plan, const TAuswahlMenge& subjects)
{
    WinLdMergeSearch result;
    // Holds for each unit the first unit of its group, 0 while it is free. The extra place lets
    // unit numbers from 1 index it directly.
    std::vector<std::uint16_t> mark(plan.EinheitenZahl + 1u, 0);
    for (std::uint16_t i = 1; i <= plan.EinheitenZahl; ++i) {
        const TEinheit* e = plan.unit(i);
        // Skips units that already belong to an earlier group. If 3, 7 and 9 fit together, 3 takes
        // the other two and the outer loop passes over them.
        if (!e || mark[i] != 0 || !IsSetMember(e->Fach, subjects))
            continue;
        WinLdMergeGroup g;
        std::string text;
        // Starting at i + 1 is enough: an earlier matching unit would have been the start of its
        // own search and have taken i, unless its group was full.
        for (std::uint16_t j = FindNextLessonUnit(plan, e->Lehrer, e->Klasse, 0, i + 1u); j != 0;
             j = FindNextLessonUnit(plan, e->Lehrer, e->Klasse, 0, j + 1u)) {
            const TEinheit* p = plan.unit(j);
            if (mark[j] != 0 || !IsSetMember(p->Fach, subjects) || !HaveSameParentSubject(plan, i, j))
                continue;
            // Leaves the rest unmarked, so a later pass of the outer loop can gather it. Of 45
            // matching units the first 40 form one group and the last 5 another; a single one left
            // over forms none.
            if (g.Mitglieder.size() >= kWinLdMaxMergeMembers)
                break;
            // The first unit joins only once a partner is found. A unit without a partner thus
            // stays unmarked and gives no group.
            if (g.Mitglieder.empty()) {
                g.ErsteEinheit = i;
                mark[i] = i;
                g.Mitglieder.push_back(i);
                g.Stundensumme = e->Wochenstunden;
                text = FormatUnitText(plan, i) + " (" + std::to_string(e->Wochenstunden) + ")";
            }
            mark[j] = i;
            g.Mitglieder.push_back(j);
            g.Stundensumme = static_cast<std::uint16_t>(g.Stundensumme + p->Wochenstunden);
            text += " + " + FormatUnitText(plan, j) + " (" + std::to_string(p->Wochenstunden) + ")";
        }
        if (g.Mitglieder.empty())
            continue;
        const TAuswahlMenge firstClasses = CollectRingClasses(plan, i);
        // All members must reach the same classes through their couplings. The search compared
        // only the class of the unit itself, so units of class 1 can still differ when one of them
        // is coupled with class 2. The loop starts at 1 because member 0 is the first unit, whose
        // classes are the measure.
        g.GleicheKlassen = true;
        for (std::size_t m = 1; m < g.Mitglieder.size(); ++m)
            if (!(CollectRingClasses(plan, g.Mitglieder[m]) == firstClasses))
                g.GleicheKlassen = false;
        // With units of 2 and 3 hours the line lists both, joined by " + ", and ends in the
        // teacher, the classes and the parent subject with "(5)".
        text += " -> " + GetEntityShortName(plan, EntityKind::Teachers, e->Lehrer) + " " + FormatUnitClasses(plan, i) + " " +
                GetEntityShortName(plan, EntityKind::Subjects, parentSubject(plan, i)) + "(" +
                std::to_string(g.Stundensumme) + ")";
        result.groups.push_back(std::move(g));
        result.lines.push_back(std::move(text));
    }
    return result;
}

// Lists each member with its hours and the foreign teachers it is coupled with, then the unit that
// would result. An unknown first unit gives no lines at all, while an unknown later member is just
// left out.
std::vector<std::string> WinLdMergeGroupDetail(const tdaten2& plan, const WinLdMergeGroup& group)
{
    std::vector<std::string> lines;
    const TEinheit* first = plan.unit(group.ErsteEinheit);
    if (!first)
        return lines;
    const TLehrer* teacher = plan.teacher(first->Lehrer);
    lines.push_back(teacher ? teacher->Name.str() : std::string());
    lines.push_back("");
    for (std::uint16_t m : group.Mitglieder) {
        const TEinheit* e = plan.unit(m);
        if (!e)
            continue;
        std::string line = PadToWidth(GetEntityShortName(plan, EntityKind::Subjects, e->Fach), -5) + " " +
                           FormatUnitClasses(plan, m) + " " + std::to_string(e->Wochenstunden) + " Std.";
        // The other teachers of the member's coupling, one unit each.
        std::vector<std::pair<std::uint16_t, std::size_t>> others;
        for (std::size_t u : ringOf(plan, m)) {
            const std::uint16_t t = plan.unit(u)->Lehrer;
            // The group's own teacher counts as seen from the start, so only foreign teachers are
            // collected, each with the first unit met in the ring.
            bool seen = t == first->Lehrer;
            for (const auto& o : others)
                seen = seen || o.first == t;
            if (!seen)
                others.emplace_back(t, u);
        }
        if (others.empty()) {
            lines.push_back(line);
            continue;
        }
        // A foreign teacher in the ring means the member has to leave its coupling before it can
        // be merged, so the note is followed by one line for each such teacher.
        lines.push_back(line + "  - abkoppeln n\xF6tig");
        for (const auto& o : others)
            lines.push_back("         +" + FormatUnitText(plan, static_cast<int>(o.second)));
    }
    lines.push_back("");
    lines.push_back("ergibt:");
    lines.push_back("");
    lines.push_back(FormatUnitClasses(plan, group.ErsteEinheit) + " " +
                    GetEntityShortName(plan, EntityKind::Subjects, parentSubject(plan, group.ErsteEinheit)) + "(" +
                    std::to_string(group.Stundensumme) + ")");
    // Shown after the result so the user sees why this group cannot be merged although teacher,
    // class and parent subject agree.
    if (!group.GleicheKlassen) {
        lines.push_back("");
        lines.push_back("Unterschiedliche Klassen!!");
        lines.push_back("Zusammenfassen nicht m\xF6glich!");
    }
    return lines;
}

} // namespace korva::exchange
