/*
 * Turns a plan into sorted text lines that name elements by identity instead of number, so that
 * two plans can be compared although their elements were renumbered. Snapshot walks the tables and
 * lets Writer translate each reference; one excluded element reads as if it were absent, both in
 * its own lines and where others refer to it. SnapshotDifference then compares two such lists and
 * relies on the order Snapshot leaves them in.
 */
#include "reference_snapshot.h"

#include "plandata/auswahlmenge.h"

#include <algorithm>
#include <iterator>

using namespace korva;

namespace basedata_testing {

namespace {

// Translates numbers into text. The kind letter picks the table: T teachers, K classes, F
// subjects, R rooms, U units, S special hours, P pupils. It holds references to the plan and the
// exclusion, so both must outlive it.
class Writer {
public:
    Writer(const tdaten2& plan, const Excluded& excluded) : m_plan(plan), m_excluded(excluded) {}

    // The identity of element n of a kind; "" for none or for the excluded element.
    std::string id(char kind, std::size_t n) const
    {
        // The exclusion is matched by kind and name, not by number, so it still hits the same
        // element after numbers have moved.
        std::string name = rawId(kind, n);
        if (name.empty() || (kind == m_excluded.kind && name == m_excluded.name))
            return {};
        return name;
    }
    // Writes "T:A" for a teacher A and "T:-" for none, so a lost reference stays visible in the
    // line.
    std::string scalar(char kind, std::size_t n) const
    {
        const std::string name = id(kind, n);
        return std::string(1, kind) + ":" + (name.empty() ? "-" : name);
    }
    // A plan cell: a unit, a special hour, free or blocked. An excluded entry reads as free.
    std::string entry(int value) const
    {
        if (value > 0)
            return scalar('U', static_cast<std::size_t>(value));
        // Must come before the special hours: -1 means blocked and would otherwise be looked up as
        // special hour 1.
        if (value == 0 || value == -1)
            return std::to_string(value);
        // Below -1 the negated value is the number of the special hour, so -3 looks up number 3.
        const std::string name = id('S', static_cast<std::size_t>(-value));
        return name.empty() ? "0" : "S:" + name;
    }
    // Keeps the stored order, so a changed order shows as a difference, but leaves out entries
    // without identity. Three entries A, B, C with B excluded give "[A C ]", the same as a list
    // closed up after B was removed. The size check keeps a count that is too large from reading
    // past the table.
    template <class Numbers>
    std::string packed(char kind, const Numbers& numbers, std::size_t first, std::size_t count) const
    {
        std::string text = "[";
        for (std::size_t i = first; i < first + count && i < numbers.size(); ++i)
            if (const std::string name = id(kind, numbers[i]); !name.empty())
                text += name + " ";
        return text + "]";
    }
    std::string set(char kind, const TAuswahlMenge& members, std::size_t count) const
    {
        std::vector<std::string> names;
        for (std::size_t n = 1; n <= count; ++n)
            if (IsSetMember(n, members))
                if (const std::string name = id(kind, n); !name.empty())
                    names.push_back(name);
        // Members are found in number order, which changes when elements are renumbered; sorting
        // by name makes equal sets read alike.
        std::sort(names.begin(), names.end());
        std::string text = "{";
        for (const std::string& name : names)
            text += name + " ";
        return text + "}";
    }

private:
    // Returns "" for a number without an element, which the callers treat as no reference. A unit
    // has no short name here, so its Fremdnummer serves: 17 becomes "u17".
    std::string rawId(char kind, std::size_t n) const
    {
        switch (kind) {
        case 'T':
            return m_plan.teacher(n) ? m_plan.teacher(n)->Kuerzel.str() : std::string();
        case 'K':
            return m_plan.schoolClass(n) ? m_plan.schoolClass(n)->Kuerzel.str() : std::string();
        case 'F':
            return m_plan.subject(n) ? m_plan.subject(n)->Kuerzel.str() : std::string();
        case 'R':
            return m_plan.room(n) ? m_plan.room(n)->Kuerzel.str() : std::string();
        case 'U':
            return m_plan.unit(n) ? "u" + std::to_string(m_plan.unit(n)->Fremdnummer) : std::string();
        case 'S':
            // The special hours are indexed directly, so the number is checked against both the
            // plan's count and the size of the table.
            return n >= 1 && n <= m_plan.SonderstundenMax && n <= kMaxSonderstunden
                       ? m_plan.Sonderstunden[n].Kuerzel.str()
                       : std::string();
        case 'P':
            return m_plan.pupil(n) ? m_plan.pupil(n)->Name : std::string();
        default:
            return {};
        }
    }

    const tdaten2& m_plan;
    const Excluded& m_excluded;
};

} // namespace

// Elements are dereferenced without a null check, so each number from 1 up to a table's count must
// have an element.
std::vector<std::string> Snapshot(const tdaten2& plan, const Excluded& excluded)
{
    const Writer w(plan, excluded);
    std::vector<std::string> lines;
    auto own = [&](char kind, std::size_t n) { return w.id(kind, n); };

    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit& e = *plan.unit(u);
        const std::string me = own('U', u);
        // The excluded unit gets no line of its own; the loops for teachers, classes, subjects and
        // rooms skip theirs in the same way.
        if (me.empty())
            continue;
        // "-" stands for no list at all, "{}" for a list without pupils, so the two do not compare
        // equal.
        std::string pupils = "-";
        if (const TPersonenliste* list = plan.personList(e.Schuelerliste))
            pupils = w.set('P', list->Menge, plan.SchuelerZahl);
        // The coupling is reduced to 0 or 1, so a different coupling number alone makes no
        // difference.
        lines.push_back("unit " + me + " " + w.scalar('T', e.Lehrer) + " " + w.scalar('K', e.Klasse) + " " +
                        w.scalar('F', e.Fach) + " next " + w.scalar('U', e.Ringnachfolger) + " coupled " +
                        std::to_string(e.Kopplung != 0) + " room " + w.scalar('R', e.Raum) + " supervision " +
                        w.packed('U', e.Betreut, 1, 4) + " pupils " + pupils + " hours " +
                        std::to_string(e.Wochenstunden) + " placed " + std::to_string(e.Verplant));
    }
    for (std::size_t c = 1; c <= plan.BedingungenZahl; ++c) {
        const TBedingung& b = *plan.condition(c);
        std::string units;
        // All six places are written, with "-" for an empty or excluded one, so a unit that moves
        // to another place shows up. A condition keeps its line even when its units are gone.
        for (std::size_t i = 1; i <= 6; ++i)
            units += (w.id('U', b.Einheiten[i]).empty() ? std::string("-") : w.scalar('U', b.Einheiten[i])) + " ";
        lines.push_back("condition " + b.Name.str() + " " + units);
    }
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const TLehrer& l = *plan.teacher(t);
        const std::string me = own('T', t);
        if (me.empty())
            continue;
        lines.push_back("teacher " + me + " room " + w.scalar('R', l.Lehrerraum));
        for (std::size_t s = 1; s < l.Plan.size(); ++s) {
            const std::string cell = w.entry(l.Plan[s]);
            // The room table may be shorter than the plan; slots beyond its end count as having no
            // rooms.
            const std::string rooms = s < l.Raeume.size() ? w.packed('R', l.Raeume[s].Raum, 1, l.Raeume[s].Anzahl) : "[]";
            // Free slots without rooms get no line, so a slot that held only the excluded element
            // matches one that is really free.
            if (cell != "0" || rooms != "[]")
                lines.push_back("teacher " + me + " @" + std::to_string(s) + " " + cell + " rooms " + rooms);
        }
    }
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        const tkla2& c = *plan.schoolClass(k);
        const std::string me = own('K', k);
        if (me.empty())
            continue;
        lines.push_back("class " + me + " home " + w.scalar('R', c.Klassenraum) + " leaders " +
                        w.scalar('T', c.Klassenleiter) + " " + w.scalar('T', c.Klassenleiter2) + " parent " +
                        w.scalar('K', c.Stammklasse) + " partials " + w.packed('K', c.Teilklassen, 1, 6));
        for (std::size_t s = 1; s < c.Plan.size(); ++s) {
            const std::string cell = w.entry(c.Plan[s]);
            // Slots beyond the end of the flags count as 0, so a shorter table equals one filled
            // up with zeros.
            const int flags = s < c.Slotflags.size() ? c.Slotflags[s] : 0;
            if (cell != "0" || flags != 0)
                lines.push_back("class " + me + " @" + std::to_string(s) + " " + cell + " flags " + std::to_string(flags));
        }
    }
    for (std::size_t f = 1; f <= plan.FaecherZahl; ++f) {
        const TFach& s = *plan.subject(f);
        const std::string me = own('F', f);
        if (me.empty())
            continue;
        // A subject without a list must stay distinct from one whose list is empty: "-" against
        // "{}".
        std::string teachers = "-";
        if (const TPersonenliste* list = plan.personList(s.Fakultas))
            teachers = w.set('T', list->Menge, plan.LehrerZahl);
        lines.push_back("subject " + me + " group " + w.scalar('F', s.Fachgruppe) + " not same day " +
                        w.set('F', s.Kollisionsfaecher, plan.FaecherZahl) + " teachers " + teachers);
        // The hours are stored in the school type under the subject's number, so they are written
        // here, where that number can be replaced by the name.
        for (std::size_t t = 1; t <= plan.SchultypenZahl; ++t) {
            std::string values;
            for (std::uint16_t v : plan.schoolType(t)->Stunden[f])
                values += std::to_string(v) + " ";
            lines.push_back("curriculum " + plan.schoolType(t)->Name.str() + " " + me + " " + values);
        }
    }
    for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r) {
        const TRaum& room = *plan.room(r);
        const std::string me = own('R', r);
        if (me.empty())
            continue;
        for (std::size_t s = 1; s < room.Belegung.size(); ++s)
        {
            const int occupant = room.Belegung[s].Lehrer;
            // A positive occupant is a teacher number, unlike in a plan cell, where it is a unit.
            // The other values mean the same as there.
            const std::string who = occupant > 0 ? w.scalar('T', static_cast<std::size_t>(occupant)) : w.entry(occupant);
            // A room whose occupant goes is free.
            if (who == "T:-")
                continue;
            // A slot without an occupant still gets a line if its user count is not 0, so a
            // leftover count is noticed.
            if (who != "0" || room.Belegung[s].Anzahl != 0)
                lines.push_back("room " + me + " @" + std::to_string(s) + " " + who + " users " +
                                std::to_string(room.Belegung[s].Anzahl));
        }
    }
    // These groups are identified by number only, so a group that moves up shows as a difference.
    for (std::size_t g = 1; g <= plan.FachraumgruppenZahl; ++g) {
        const TFachraumgruppe& group = *plan.subjectRoomGroup(g);
        lines.push_back("subject-room group " + std::to_string(g) + " " + w.packed('R', group.Raeume, 1, group.Anzahl));
    }
    // The three group tables have the same type and differ only in label and kind. The table is
    // held by reference to avoid a copy; members is the highest element number to look for in a
    // group's set.
    struct GroupTable {
        const char* label;
        char kind;
        const FixedTable<TKLRGruppe, kMaxGruppen, true>& table;
        std::size_t count;
        std::size_t members;
    };
    for (const GroupTable& g : {GroupTable{"class group", 'K', plan.Klassengruppen, plan.KlassengruppenZahl, plan.KlassenZahl},
                                GroupTable{"teacher group", 'T', plan.Lehrergruppen, plan.LehrergruppenZahl, plan.LehrerZahl},
                                GroupTable{"room group", 'R', plan.Raumgruppen, plan.RaumgruppenZahl, plan.RaeumeZahl}})
        for (std::size_t n = 1; n <= g.count; ++n) {
            const TKLRGruppe& group = *g.table[n];
            // A group stores its members both as a list and as a set. Both are written, so a
            // change that reaches only one of them is seen.
            lines.push_back(std::string(g.label) + " " + group.Name.str() + " " +
                            w.packed(g.kind, group.Mitglieder, 1, group.Anzahl) + " " + w.set(g.kind, group.Menge, g.members));
        }
    for (std::size_t p = 1; p <= plan.SchuelerZahl; ++p)
        lines.push_back("pupil " + plan.pupil(p)->Name + " subjects " + w.set('F', plan.pupil(p)->Faecher, plan.FaecherZahl));
    // A duty keeps its line when its teacher is excluded, and then reads "T:-".
    for (std::size_t d = 1; d <= plan.AufsichtenZahl; ++d)
        lines.push_back("duty " + std::to_string(d) + " " + w.scalar('T', plan.Aufsichten[d].Lehrer));
    for (std::size_t n = 1; n <= plan.SonderstundenMax; ++n)
        if (const std::string me = own('S', n); !me.empty())
            lines.push_back("special hour " + me + " " + plan.Sonderstunden[n].Name.str() + " " +
                            std::to_string(plan.Sonderstunden[n].Flags));
    // Sorting removes the influence of the table order and is also what set_difference needs.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Returns "" when both snapshots agree. Both must be sorted. Repeated lines are counted: if a line
// is expected twice and found once, it is reported once as missing.
std::string SnapshotDifference(const std::vector<std::string>& expected, const std::vector<std::string>& actual)
{
    std::vector<std::string> missing;
    std::vector<std::string> extra;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter(missing));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    std::string text;
    for (const std::string& line : missing)
        text += "\n  expected: " + line;
    for (const std::string& line : extra)
        text += "\n  found:    " + line;
    return text;
}

} // namespace basedata_testing
