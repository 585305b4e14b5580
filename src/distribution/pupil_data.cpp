/*
 * Keeps track of which pupils belong to which lesson units, where membership is a bit in a person
 * list that the unit refers to by number and that several units may share. Queries go through one
 * lookup that accepts only lists of kind 1; adding a pupil makes the unit's list on demand. A
 * pupil's number is both the position in the pupil table and the bit in the lists, so a deletion
 * has to shift both together. The collision checks only read the plan and hand back German text
 * lines.
 */
#include "distribution/pupil_data.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/plan_entries.h"
#include "plandata/record_defaults.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>

namespace korva {

namespace {

const TPersonenliste* pupilList(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    const TPersonenliste* l = e ? plan.personList(e->Schuelerliste) : nullptr;
    return l && l->Art == 1 ? l : nullptr;
}

bool isUpperSchool(const TSchueler& p)
{
    return p.Jahrgang == 11 || p.Jahrgang == 12 || p.Jahrgang == 13 || p.Klasse == "12" || p.Klasse == "13";
}

std::string shortOf(const tdaten2& plan, TKLRArt kind, std::size_t n) { return GetEntityShortName(plan, kind, n); }

std::uint16_t yearLevelOfUnit(const tdaten2& plan, const TEinheit& e)
{
    const tkla2* k = plan.schoolClass(e.Klasse);
    return k ? k->Jahrgangsstufe : 0;
}

// The test is a plain function pointer, so callers can pass only lambdas without captures; that is
// why the grade set travels along as an argument.
void clearListsOf(tdaten2& plan, bool (*wanted)(const tdaten2&, const TEinheit&, const TAuswahlMenge&),
                  const TAuswahlMenge& grades)
{
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (e && e->Schuelerliste != 0 && plan.personList(e->Schuelerliste) && wanted(plan, *e, grades))
            DetachPersonList(plan, e->Schuelerliste, 0);
    }
}

// Every pupil list of a unit (shared lists once) receives the change.
template <class Change>
void forEachUnitList(tdaten2& plan, Change&& change)
{
    // Holds list numbers, not pupils. Without it DeletePupil would shift a list shared by two
    // units twice: deleting pupil 3 must turn {5} into {4}, and a second pass would make it {3}.
    TAuswahlMenge seen;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        TPersonenliste* l = e ? plan.personList(e->Schuelerliste) : nullptr;
        if (!l || l->Art != 1 || IsSetMember(e->Schuelerliste, seen))
            continue;
        IncludeSetMember(e->Schuelerliste, seen);
        change(l->Menge);
    }
}

} // namespace

std::uint16_t FindPupil(const tdaten2& plan, const TSchueler& sought, int mode)
{
    // Both candidates are overwritten as the loop goes on, so the last match wins, while a match
    // in the class text ends the search at once. Seeking grade 7 in mode 1 accepts 6 and 8 as
    // near; an equal grade beats a near one, whichever comes first.
    std::uint16_t sameGrade = 0, near = 0;
    for (std::uint16_t i = 1; i <= plan.SchuelerZahl; ++i) {
        const TSchueler* p = plan.pupil(i);
        if (!p || p->Name != sought.Name || p->Vorname != sought.Vorname)
            continue;
        if (!p->Klasse.empty() && p->Klasse == sought.Klasse)
            return i;
        if (p->Jahrgang == sought.Jahrgang)
            sameGrade = i;
        else if ((mode == 1 && std::abs(int{p->Jahrgang} - int{sought.Jahrgang}) <= 1) || mode >= 2)
            near = i;
    }
    if (sameGrade != 0)
        return sameGrade;
    return mode != 0 ? near : 0;
}

std::string FormatPupilName(const tdaten2& plan, std::size_t pupil, int mode)
{
    const TSchueler* p = plan.pupil(pupil);
    if (!p)
        return "??? " + std::to_string(pupil);
    if (p->Name.empty())
        return "Sch\xFCler Nr. " + std::to_string(pupil);
    const bool upper = isUpperSchool(*p);
    switch (mode) {
    case 1: return p->Name + " " + p->Vorname + " " + (upper ? std::to_string(p->Jahrgang) : p->Klasse.str());
    case 2: return {};
    case 3: {
        std::string text = p->Name + " " + p->Vorname.substr(0, 1);
        return upper ? text + ". " + std::to_string(p->Jahrgang) : text + " " + p->Klasse.str();
    }
    default: return p->Name + " " + p->Vorname;
    }
}

std::string FormatPupilCourses(const tdaten2& plan, std::size_t pupil, bool withLabels)
{
    std::string text;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        if (!IsPupilInUnit(plan, pupil, u))
            continue;
        const TEinheit& e = *plan.unit(u);
        text += shortOf(plan, EntityKind::Classes, e.Klasse) + "/" + shortOf(plan, EntityKind::Teachers, e.Lehrer) + "/" +
                shortOf(plan, EntityKind::Subjects, e.Fach);
        if (!withLabels) {
            text += ",";
            continue;
        }
        for (const auto* label : {&e.KlassenBezeichner, &e.LehrerBezeichner, &e.FachBezeichner})
            text += label->empty() ? std::string("/") : label->str();
        text += ";";
    }
    return text;
}

std::string PupilListText(const tdaten2& plan)
{
    std::string text;
    for (std::size_t p = 1; p <= plan.SchuelerZahl; ++p) {
        const TSchueler* s = plan.pupil(p);
        if (!s)
            continue;
        text += "#S," + s->Name + "," + s->Vorname + "," + s->Klasse.str() + "," + std::to_string(s->Jahrgang) + "\r\n";
        text += "#U," + FormatPupilCourses(plan, p, false) + "\r\n";
    }
    return text;
}

bool IsPupilInUnit(const tdaten2& plan, std::size_t pupil, std::size_t unit)
{
    const TPersonenliste* l = pupilList(plan, unit);
    return l && IsSetMember(pupil, l->Menge);
}

std::uint16_t GetUnitPupilList(tdaten2& plan, std::size_t unit)
{
    TEinheit* u = plan.unit(unit);
    if (!u)
        return 0;
    if (plan.personList(u->Schuelerliste))
        return u->Schuelerliste;
    // A failed allocation and a null from append end alike: the unit keeps its old reference and
    // the caller gets 0.
    TPersonenliste* list = nullptr;
    try {
        list = plan.Personenlisten.append(plan.PersonenlistenZahl);
    } catch (const std::bad_alloc&) {
        list = nullptr;
    }
    if (!list)
        return 0;
    list->Art = 1;
    list->Wert = 0;
    // The new list's number is the count after append, so this read must follow it.
    u->Schuelerliste = plan.PersonenlistenZahl;
    return u->Schuelerliste;
}

void SetPupilInUnit(tdaten2& plan, std::size_t pupil, std::size_t unit, bool on)
{
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return;
    // Only adding makes a list; taking a pupil out of a unit without one changes nothing. The list
    // number is read from the unit afterwards, so a list just made is found. With a shared list
    // the change reaches every unit that refers to it.
    if (on)
        GetUnitPupilList(plan, unit);
    if (TPersonenliste* l = plan.personList(e->Schuelerliste))
        AssignSetMember(pupil, l->Menge, on);
}

TAuswahlMenge CollectAssignedPupils(const tdaten2& plan)
{
    // Joins the lists word by word, so numbers above SchuelerZahl stay in the result and
    // HighestAssignedPupil can report them.
    TAuswahlMenge all;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (const TPersonenliste* l = pupilList(plan, u))
            for (std::size_t w = 0; w < all.words.size(); ++w)
                all.words[w] |= l->Menge.words[w];
    return all;
}

std::size_t HighestAssignedPupil(const tdaten2& plan)
{
    const TAuswahlMenge all = CollectAssignedPupils(plan);
    for (std::size_t n = kMaxSchueler; n >= 1; --n)
        if (IsSetMember(n, all))
            return n;
    return 0;
}

bool PupilMatchesCouplingClasses(const tdaten2& plan, std::size_t pupil, std::size_t unit)
{
    const TSchueler* p = plan.pupil(pupil);
    if (!p || !plan.unit(unit))
        return false;
    const std::uint16_t klasse = FindEntityByShortName(plan, EntityKind::Classes, p->Klasse.view());
    bool found = false;
    // A match found earlier is kept: the remaining calls return at once instead of overwriting it.
    // When the class text names no class, the grade decides, so a pupil of grade 12 fits a ring
    // unit whose class has year level 12.
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        if (found)
            return;
        const TEinheit& e = *plan.unit(u);
        found = klasse != 0 ? e.Klasse == klasse : yearLevelOfUnit(plan, e) == p->Jahrgang;
    });
    return found;
}

void RecountUnitPupils(tdaten2& plan, std::size_t unit)
{
    TEinheit* e = plan.unit(unit);
    const TPersonenliste* l = pupilList(plan, unit);
    if (!e || !l)
        return;
    // Counts only numbers within the pupil table: a list {3, 40} in a plan of 30 pupils gives 1.
    std::size_t count = 0;
    for (std::size_t n = 1; n <= plan.SchuelerZahl; ++n)
        count += IsSetMember(n, l->Menge) ? 1 : 0;
    // The count is one byte wide; a larger course keeps the highest number it can hold.
    if (count > 0)
        e->Schuelerzahl = static_cast<std::uint8_t>(std::min<std::size_t>(count, 255));
}

void ClearAllUnitPupilLists(tdaten2& plan)
{
    clearListsOf(plan, [](const tdaten2&, const TEinheit&, const TAuswahlMenge&) { return true; }, TAuswahlMenge{});
}

void ClearPupilListsOfGrades(tdaten2& plan, const TAuswahlMenge& grades)
{
    clearListsOf(
        plan,
        [](const tdaten2& p, const TEinheit& e, const TAuswahlMenge& g) {
            return IsSetMember(std::size_t{yearLevelOfUnit(p, e)} + 1, g);
        },
        grades);
}

void DeletePupil(tdaten2& plan, std::size_t pupil)
{
    const std::size_t last = plan.SchuelerZahl;
    if (pupil < 1 || pupil > last)
        return;
    if (pupil == last) {
        forEachUnitList(plan, [&](TAuswahlMenge& set) { ExcludeSetMember(pupil, set); });
        if (TSchueler* p = plan.pupil(pupil))
            p->Name.clear();
    } else {
        forEachUnitList(plan, [&](TAuswahlMenge& set) {
            // Rising order matters, because the step for m + 1 overwrites m, which must have been
            // read by then. Deleting 3 of 5 pupils from {3, 5}: m = 4 clears 3, m = 5 sets 4 and
            // clears 5, which leaves {4}.
            for (std::size_t m = pupil + 1; m <= last; ++m) {
                AssignSetMember(m - 1, set, IsSetMember(m, set));
                ExcludeSetMember(m, set);
            }
        });
        // The records move by content in the same rising order, so a number in a list still means
        // the same pupil. The last slot is then a surplus copy and is released below.
        for (std::size_t m = pupil + 1; m <= last; ++m)
            if (plan.Schueler[m] && plan.Schueler[m - 1])
                *plan.Schueler[m - 1] = *plan.Schueler[m];
    }
    plan.Schueler.reset(last);
    --plan.SchuelerZahl;
}

void DeletePupils(tdaten2& plan, const TAuswahlMenge& pupils)
{
    // Falling order keeps the chosen numbers valid, since a deletion renumbers only the pupils
    // above it. With {2, 4} chosen out of 5, deleting 4 leaves 2 untouched; starting with 2 would
    // turn the chosen 4 into 3.
    for (std::size_t n = plan.SchuelerZahl; n >= 1 && plan.SchuelerZahl > 0; --n)
        if (IsSetMember(n, pupils))
            DeletePupil(plan, n);
}

void DeletePupilsOfGrades(tdaten2& plan, const TAuswahlMenge& grades)
{
    // The choice is complete before the first deletion, because deleting changes the numbers this
    // loop runs over.
    TAuswahlMenge chosen;
    for (std::size_t n = 1; n <= plan.SchuelerZahl; ++n)
        if (const TSchueler* p = plan.pupil(n); p && IsSetMember(std::size_t{p->Jahrgang} + 1, grades))
            IncludeSetMember(n, chosen);
    DeletePupils(plan, chosen);
}

bool CheckPupilSlotCollisions(const tdaten2& plan, std::vector<std::string>& lines)
{
    lines.clear();
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        // Collects the pupils of the units already seen at this slot. A pupil in three units there
        // is reported twice, at the second and at the third.
        TAuswahlMenge busy;
        for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u) {
            if (!IsUnitPlacedAt(plan, u, s))
                continue;
            TAuswahlMenge pupils;
            CollectCouplingPupils(plan, u, pupils);
            std::string line;
            for (std::size_t i = 1; i <= kMaxSchueler; ++i) {
                if (!IsSetMember(i, pupils) || !IsSetMember(i, busy))
                    continue;
                line += " " + std::to_string(i) + " " +
                        (i > plan.SchuelerZahl ? "Sch\xFClerNr " + std::to_string(i) + " / "
                                               : FormatPupilName(plan, i, 0) + " / ");
            }
            if (!line.empty()) {
                lines.push_back(FormatSlotShortLabel(plan, s) + " : " + line + " mehrfach verplant");
                lines.emplace_back();
            }
            // Joined only after the test, or every unit would collide with itself.
            for (std::size_t w = 0; w < busy.words.size(); ++w)
                busy.words[w] |= pupils.words[w];
        }
    }
    if (lines.empty()) {
        lines.emplace_back("Kein Fehler");
        return true;
    }
    return false;
}

bool CheckCouplingPupilCollisions(const tdaten2& plan, std::vector<std::string>& lines)
{
    lines.clear();
    // holder[j] is the first unit of the ring found with pupil j, 0 for none yet, and is emptied
    // for each ring. Later units are compared with that first one only: pupil 12 in units 4 and 9
    // gives a line with the text of unit 4 and the teacher of unit 9.
    std::vector<std::uint16_t> holder(kMaxSchueler + 1);
    for (std::size_t lead = 1; lead <= plan.LeiteinheitenZahl; ++lead) {
        const TEinheit* le = plan.unit(lead);
        if (!le || le->Ringnachfolger == 0 || le->Ringnachfolger == lead)
            continue;
        std::fill(holder.begin(), holder.end(), 0);
        ForEachRingUnit(plan, lead, [&](std::size_t k) {
            const TPersonenliste* l = pupilList(plan, k);
            if (!l)
                return;
            const TEinheit& ek = *plan.unit(k);
            for (std::size_t j = 1; j <= kMaxSchueler; ++j) {
                if (!IsSetMember(j, l->Menge))
                    continue;
                const std::size_t m = holder[j];
                if (m == 0) {
                    holder[j] = static_cast<std::uint16_t>(k);
                    continue;
                }
                const TEinheit& em = *plan.unit(m);
                // The same teacher, or one unit naming the other in Betreut[1], is accepted and
                // gives no line.
                if (em.Lehrer == ek.Lehrer || em.Betreut[1] == k || ek.Betreut[1] == m)
                    continue;
                // The literal is split after \xDF because a hex escape takes in every hex digit
                // that follows, and the e of "erdem" is one.
                lines.push_back(FormatUnitText(plan, static_cast<int>(m)) + ":  " + std::to_string(j) + " " +
                                (j > plan.SchuelerZahl ? "Sch\xFClerNr " + std::to_string(j) : FormatPupilName(plan, j, 1)) +
                                " au\xDF" "erdem bei Lehrkraft " + shortOf(plan, EntityKind::Teachers, ek.Lehrer));
            }
        });
    }
    if (lines.empty()) {
        lines.emplace_back("Es wurde kein Fehler gefunden");
        return true;
    }
    return false;
}

} // namespace korva
