/*
 * Plans and carries out the merging of several classes into one. BuildRows turns the chosen
 * classes into columns and their units into rows, and the later steps work on this table:
 * ProposeReplacementSubjects and SetReplacementSubject settle the new subjects, DescribeProblems
 * tells what would be lost, and Execute changes the plan. Column 0 is the class that remains.
 * Execute does not bring the table up to date with the numbers its deletions move, so BuildRows
 * has to run again before the table is used once more. AddMergeReplacementSubject works without
 * the table and supplies a further subject to choose.
 */
#include "basedata/class_merge_logic.h"

#include "basedata/couplings.h"
#include "basedata/qualifications.h"
#include "basedata/renumbering.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace korva {

namespace {

// A missing class or a slot beyond its plan reads as 0, which the callers treat as no lesson
// because they test for values above 0.
int classEntry(const tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    const tkla2* c = plan.schoolClass(klasse);
    return c && slot < c->Plan.size() ? c->Plan[slot] : 0;
}

// The class's plan may name another unit of the coupling than the one asked for, so the comparison
// goes by coupling and not by number.
bool classHoldsCoupling(const tdaten2& plan, std::size_t klasse, std::size_t unit, std::size_t slot)
{
    const int entry = classEntry(plan, klasse, slot);
    return entry > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(entry), unit);
}

} // namespace

// Rows come out ordered by subject, then class column, then unit number; this order decides which
// of two clashing rows keeps its subject. A unit without a subject, or one met after the row limit
// is reached, gets no row and stays as it is.
void tzusammenlegung::BuildRows(const TAuswahlMenge& classes)
{
    m_classes.clear();
    m_rows.clear();
    for (std::size_t k = 1; k <= m_plan.KlassenZahl && m_classes.size() < kMaxMergeClasses; ++k)
        if (IsSetMember(k, classes))
            m_classes.push_back(k);
    m_pseudo = IsFirstClassPseudo();
    for (std::size_t s = 1; s <= m_plan.FaecherZahl; ++s)
        for (std::size_t column = 0; column < m_classes.size(); ++column)
            for (std::size_t u = 1; u <= m_plan.EinheitenZahl; ++u) {
                const TEinheit* e = m_plan.unit(u);
                if (!e || e->Klasse != m_classes[column] || e->Fach != s)
                    continue;
                // A unit already entered through a coupled partner of an earlier class must not
                // open a second row.
                if (IsUnitInColumn(column, u) || m_rows.size() >= kMaxMergeRows)
                    continue;
                MergeRow row;
                row.teacher = e->Lehrer;
                row.oldSubject = s;
                row.newSubject = static_cast<int>(s);
                // Suppose classes 2 and 5 are merged and teacher 3 gives subject 7 in unit 11
                // (class 2) and unit 14 (class 5). If the two are coupled, one row holds 11 and 14
                // and they become one unit. If not, two rows arise with the same teacher and
                // subject, and the second needs a replacement.
                ForEachRingUnit(m_plan, u, [&](std::size_t w) {
                    const TEinheit& r = *m_plan.unit(w);
                    if (r.Lehrer != e->Lehrer || r.Fach != e->Fach)
                        return;
                    const auto at = std::find(m_classes.begin(), m_classes.end(), r.Klasse);
                    if (at != m_classes.end())
                        row.units[static_cast<std::size_t>(at - m_classes.begin())] = w;
                });
                m_rows.push_back(row);
            }
}

// Looks only at the rows before the given one, so the first row of a clash keeps its subject and
// the later one gives way.
bool tzusammenlegung::IsRowTaken(std::size_t teacher, int subject, std::size_t row) const
{
    for (std::size_t r = 0; r < row && r < m_rows.size(); ++r)
        if (m_rows[r].teacher == teacher && m_rows[r].newSubject == subject)
            return true;
    return false;
}

bool tzusammenlegung::IsUnitInColumn(std::size_t column, std::size_t unit) const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [&](const MergeRow& r) { return r.units[column] == unit; });
}

bool tzusammenlegung::ProposeReplacementSubjects()
{
    // Row 0 has no predecessor to clash with. A subject proposed here may already be used by a
    // later row; that clash is resolved when the loop reaches the later row.
    for (std::size_t r = 1; r < m_rows.size(); ++r) {
        MergeRow& row = m_rows[r];
        if (row.newSubject <= 0 || !IsRowTaken(row.teacher, row.newSubject, r))
            continue;
        std::string base = m_plan.subject(static_cast<std::size_t>(row.newSubject))->Kuerzel.str();
        // Trailing digits are cut off but at least one character stays, so "Ma2" becomes "Ma". The
        // candidates are then Ma, Ma0, Ma1 and so on up to Ma99, and only subjects that exist in
        // the plan are taken.
        while (base.size() >= 2 && std::isdigit(static_cast<unsigned char>(base.back())))
            base.pop_back();
        // Stays in place when no candidate fits and marks the row as open for DescribeProblems and
        // AllReplacementsChosen.
        row.newSubject = -1;
        for (int n = -1; n <= 99; ++n) {
            const std::string name = n < 0 ? base : base + std::to_string(n);
            const std::size_t s = FindEntityByShortName(m_plan, EntityKind::Subjects, name);
            if (s != 0 && !IsRowTaken(row.teacher, static_cast<int>(s), r)) {
                row.newSubject = static_cast<int>(s);
                break;
            }
        }
    }
    return AllReplacementsChosen();
}

bool tzusammenlegung::SetReplacementSubject(std::size_t row, int subject)
{
    if (row >= m_rows.size() || subject <= 0 || !m_plan.subject(static_cast<std::size_t>(subject)))
        return false;
    // Unlike IsRowTaken this looks at later rows as well, since a choice made by hand may not push
    // another row aside. On refusal the row keeps its former subject.
    for (std::size_t r = 0; r < m_rows.size(); ++r)
        if (r != row && m_rows[r].teacher == m_rows[row].teacher && m_rows[r].newSubject == subject)
            return false;
    m_rows[row].newSubject = subject;
    return true;
}

bool tzusammenlegung::AllReplacementsChosen() const
{
    return std::all_of(m_rows.begin(), m_rows.end(), [](const MergeRow& r) { return r.newSubject > 0; });
}

bool tzusammenlegung::IsFirstClassPseudo() const
{
    const tkla2* c = m_classes.empty() ? nullptr : m_plan.schoolClass(m_classes.front());
    return c && (c->Klassenflags & ClassFlag::Pseudo) != 0;
}

void tzusammenlegung::SetPseudo(bool on)
{
    if (m_classes.empty())
        return;
    // If the first class is already pseudo, the mark cannot be switched off; otherwise both
    // settings are accepted.
    if (on || !IsFirstClassPseudo())
        m_pseudo = on;
}

// Needs at least one class in the table. A slot where the target holds a unit of the same coupling
// is no conflict, because both classes already share that lesson.
std::vector<std::size_t> tzusammenlegung::conflictSlots(std::size_t klasse, std::size_t unit) const
{
    std::vector<std::size_t> slots;
    const std::size_t target = m_classes.front();
    for (std::size_t s = 1; s <= m_plan.SlotZahl; ++s) {
        if (!classHoldsCoupling(m_plan, klasse, unit, s))
            continue;
        const int other = classEntry(m_plan, target, s);
        if (other > 0 && !AreInSameCoupling(m_plan, static_cast<std::size_t>(other), unit))
            slots.push_back(s);
    }
    return slots;
}

std::string tzusammenlegung::DescribeProblems() const
{
    std::string text;
    for (const MergeRow& row : m_rows)
        if (row.newSubject == -1)
            text += "F\xFCr Lehrkraft " + GetEntityShortName(m_plan, EntityKind::Teachers, row.teacher) +
                    " muss noch ein Ersatzfach f\xFCr " + GetEntityShortName(m_plan, EntityKind::Subjects, row.oldSubject) +
                    " gew\xE4hlt werden.\r\n";
    // A pseudo class may carry lessons laid over each other, so slot conflicts cost nothing there
    // and are not reported.
    if (m_pseudo || m_classes.empty())
        return text;
    const std::string target = m_plan.schoolClass(m_classes.front())->Kuerzel.str();
    for (const MergeRow& row : m_rows) {
        // A row with a unit in the target class brings no new lesson into its plan. For the others
        // only the first filled column is examined, as that is the unit Execute keeps.
        if (row.units[0] != 0)
            continue;
        for (std::size_t column = 1; column < m_classes.size(); ++column) {
            const std::size_t u = row.units[column];
            if (u == 0)
                continue;
            for (std::size_t s : conflictSlots(m_classes[column], u))
                text += FormatSlotShortLabel(m_plan, s) + ": " + FormatUnitText(m_plan, static_cast<int>(u)) +
                        " kann nicht in Klassenplan " + target + " integriert werden und muss gel\xF6scht werden.\r\n";
            break;
        }
    }
    return text;
}

void tzusammenlegung::Execute()
{
    if (m_classes.empty())
        return;
    const std::size_t target = m_classes.front();
    std::vector<std::size_t> doomed;
    for (MergeRow& row : m_rows) {
        // Finds the first filled column, whose unit survives. The start value only serves a row
        // without units: it points at an empty cell and the row is skipped.
        std::size_t k = m_classes.size() - 1;
        for (std::size_t column = 0; column < m_classes.size(); ++column)
            if (row.units[column] != 0) {
                k = column;
                break;
            }
        const std::size_t u = row.units[k];
        // A row with an open replacement is left alone. Its units keep their class, which then
        // counts as used further down and is not deleted.
        if (u == 0 || row.newSubject <= 0)
            continue;
        const std::size_t from = m_classes[k];
        if (from != target) {
            // Must come before the lessons are moved: a pseudo class marks the doubly used slot
            // and keeps both lessons, while any other class loses the incoming lesson there.
            for (std::size_t s : conflictSlots(from, u)) {
                if (m_pseudo)
                    m_plan.schoolClass(target)->Slotflags.at(s) |= 0x40;
                else
                    RemoveUnitFromSlot(m_plan, u, s);
            }
            // The lessons move into the merged class's plan; a slot it already fills keeps its
            // own lesson (the pseudo mark above stands for the one laid over it).
            tkla2& t = *m_plan.schoolClass(target);
            for (std::size_t s = 1; s <= m_plan.SlotZahl; ++s)
                if (classHoldsCoupling(m_plan, from, u, s) && s < t.Plan.size() && t.Plan[s] == kEintragFrei)
                    t.Plan[s] = static_cast<std::int16_t>(u);
        }
        TEinheit& e = *m_plan.unit(u);
        e.Fach = static_cast<std::uint16_t>(row.newSubject);
        e.Klasse = static_cast<std::uint16_t>(target);
        // Columns before k are empty, so the units to absorb can only be to the right. With 20 and
        // 15 pupils the survivor gets 35; with 200 and 100 it stops at 255.
        for (std::size_t column = k + 1; column < m_classes.size(); ++column) {
            const std::size_t w = row.units[column];
            if (w == 0)
                continue;
            // A merged unit keeps at most what its byte holds.
            e.Schuelerzahl = static_cast<std::uint8_t>(std::min(255, e.Schuelerzahl + m_plan.unit(w)->Schuelerzahl));
            // Deletion waits until all rows are done, because it moves unit numbers that later
            // rows still refer to.
            doomed.push_back(w);
            row.units[column] = 0;
        }
        if (k != 0) {
            row.units[0] = u;
            row.units[k] = 0;
        }
        // The class the unit left keeps no entry of it unless another unit of the coupling is its.
        if (from != target) {
            bool classStillInRing = false;
            ForEachRingUnit(m_plan, u, [&](std::size_t r) {
                // Units due for deletion do not count as keeping the class in the coupling. The
                // survivor does not count either, since its class was changed to the target above.
                if (m_plan.unit(r)->Klasse == from && std::find(doomed.begin(), doomed.end(), r) == doomed.end())
                    classStillInRing = true;
            });
            if (!classStillInRing)
                if (tkla2* c = m_plan.schoolClass(from))
                    for (std::size_t s = 1; s < c->Plan.size(); ++s)
                        if (c->Plan[s] > 0 && AreInSameCoupling(m_plan, static_cast<std::size_t>(c->Plan[s]), u))
                            c->Plan[s] = kEintragFrei;
        }
    }
    std::sort(doomed.begin(), doomed.end());
    // A number listed twice would be deleted twice, and the second time it would hit whichever
    // unit had moved into it.
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    // From the highest number down, since the last unit takes the freed number. With 12 units and
    // 4 and 9 doomed, 12 becomes 9 first and then 11 becomes 4, so no waiting number changes its
    // meaning.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        const std::size_t w = *it;
        const std::size_t teacher = m_plan.unit(w)->Lehrer;
        std::size_t remaining = 0;
        // Once out of the coupling, the unit no longer matches the survivor's lessons, so the loop
        // below leaves those in place.
        DecoupleUnit(m_plan, w, remaining, 0);
        for (std::size_t s = 1; s <= m_plan.SlotZahl; ++s)
            if (GetTeacherUnitAt(m_plan, teacher, s) > 0 &&
                AreInSameCoupling(m_plan, static_cast<std::size_t>(GetTeacherUnitAt(m_plan, teacher, s)), w))
                RemoveUnitFromSlot(m_plan, w, s);
        DeleteLessonUnit(m_plan, w, true);
    }

    tkla2& t = *m_plan.schoolClass(target);
    // The sums are kept in a wider type than the class fields, so they can pass 65535 here and be
    // capped at the end.
    unsigned total = t.Schuelerzahl, female = t.SchuelerzahlWeiblich;
    const std::string targetName = t.Kuerzel.str();
    std::vector<std::size_t> emptied;
    for (std::size_t column = 1; column < m_classes.size(); ++column) {
        const std::size_t c = m_classes[column];
        const tkla2& other = *m_plan.schoolClass(c);
        // The target's own value has priority; after that the first class in column order that has
        // one supplies it. The same goes for the second class leader and the room.
        if (t.Klassenleiter == 0)
            t.Klassenleiter = other.Klassenleiter;
        if (t.Klassenleiter2 == 0)
            t.Klassenleiter2 = other.Klassenleiter2;
        if (t.Klassenraum == 0)
            t.Klassenraum = other.Klassenraum;
        if (m_pseudo)
            t.Klassenflags |= ClassFlag::Pseudo;
        total += other.Schuelerzahl;
        female += other.SchuelerzahlWeiblich;
        // A class that still has a unit (one no row could take) stays, rather than leave that
        // unit without a class.
        bool used = false;
        // Has to run after the doomed units are gone, or each absorbed unit would still keep its
        // old class alive.
        for (std::size_t u = 1; u <= m_plan.EinheitenZahl && !used; ++u)
            used = m_plan.unit(u) && m_plan.unit(u)->Klasse == c;
        if (!used)
            emptied.push_back(c);
        // Its pupils belong to the merged class now.
        const std::string name = other.Kuerzel.str();
        // Pupils refer to their class by short name, not by number. They move even if the class
        // itself stays because of a leftover unit.
        for (std::size_t p = 1; p <= m_plan.SchuelerZahl; ++p)
            if (TSchueler* pupil = m_plan.pupil(p); pupil && pupil->Klasse == name)
                pupil->Klasse = targetName;
    }
    if (m_pseudo)
        t.Klassenflags |= ClassFlag::Pseudo;
    t.Schuelerzahl = static_cast<std::uint16_t>(std::min(total, 65535u));
    t.SchuelerzahlWeiblich = static_cast<std::uint16_t>(std::min(female, 65535u));
    // Derived from the two sums rather than added up. Classes of 28 and 25 pupils with 12 and 14
    // girls give 53, 26 and 27; the inner minimum keeps the result from going below zero.
    t.SchuelerzahlMaennlich = static_cast<std::uint16_t>(t.Schuelerzahl - std::min(t.SchuelerzahlWeiblich, t.Schuelerzahl));
    // The list is ascending, so deleting from its end leaves the remaining numbers valid. The
    // target has the lowest number of all and is not affected.
    for (auto it = emptied.rbegin(); it != emptied.rend(); ++it)
        DeleteClass(m_plan, *it);
}

std::size_t AddMergeReplacementSubject(tdaten2& plan, const std::string& text, std::size_t templateSubject)
{
    const std::string name = text.substr(0, 5);
    if (name.empty() || FindEntityByShortName(plan, EntityKind::Subjects, name) != 0 || plan.FaecherZahl >= kMaxFaecher)
        return 0;
    try {
        const TFach* model = plan.subject(templateSubject);
        // Copied by value before AddSubject, so the template's data do not depend on where the
        // subjects are stored after the addition.
        const TFach copy = model ? *model : TFach{};
        if (!AddSubject(plan, name))
            return 0;
        TFach& added = *plan.subject(plan.FaecherZahl);
        if (model) {
            // Takes over the whole template, including its names and its reference to the teacher
            // list, so these must be replaced afterwards.
            added = copy;
            added.Kuerzel = name;
            added.Planname = name;
            // The qualified teachers are copied into a list of its own rather than shared.
            added.Fakultas = 0;
            if (copy.Fakultas != 0) {
                TAuswahlMenge teachers;
                GetSubjectTeacherSet(plan, templateSubject, teachers);
                SetSubjectTeacherList(plan, plan.FaecherZahl, teachers);
            }
        }
        return plan.FaecherZahl;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace korva
