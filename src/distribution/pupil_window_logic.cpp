/*
 * Works out the lists, texts and bulk changes of the pupil window from the plan on each call;
 * nothing is kept between calls. List lines pair a text with a number, so that a selection leads
 * back to a class, a grade tag or a unit. Memberships are changed through SetPupilInUnit, which
 * makes missing lists on demand. Units of one teacher within one coupling count as one group, a
 * rule shared by the assigned units, the collision matrix and the coupling groups. The matrix
 * takes two steps: the counts are built first, and the cell texts are made from them.
 */
#include "distribution/pupil_window_logic.h"

#include "distribution/pupil_data.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/pupils.h"
#include "plandata/record_defaults.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"

#include <algorithm>
#include <bit>

namespace korva {

namespace {

// The class whose short name is exactly the pupil's class text; 0 when the text names none.
std::size_t classOfText(const tdaten2& plan, std::string_view text)
{
    // An empty text must not match a class whose short name is empty.
    if (text.empty())
        return 0;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (const tkla2* c = plan.schoolClass(k); c && c->Kuerzel.view() == text)
            return k;
    return 0;
}

std::size_t classOfPupil(const tdaten2& plan, std::size_t pupil)
{
    const TSchueler* p = plan.pupil(pupil);
    return p ? classOfText(plan, p->Klasse.view()) : 0;
}

std::vector<std::size_t> pupilWindowRingOf(const tdaten2& plan, std::size_t unit)
{
    std::vector<std::size_t> ring;
    ForEachRingUnit(plan, unit, [&](std::size_t u) { ring.push_back(u); });
    return ring;
}

// Compares bytes, so lower-case letters sort after upper-case ones and umlauts after z. Lines with
// equal texts keep the order in which they were added.
void sortLines(std::vector<PupilWindowLine>& lines)
{
    std::stable_sort(lines.begin(), lines.end(), [](const PupilWindowLine& a, const PupilWindowLine& b) { return a.text < b.text; });
}

// Members 1..SchuelerZahl only: numbers a list holds beyond the pupils name nobody.
TAuswahlMenge pupilMask(const tdaten2& plan)
{
    TAuswahlMenge mask;
    for (std::size_t p = 1; p <= plan.SchuelerZahl; ++p)
        IncludeSetMember(p, mask);
    return mask;
}

std::uint16_t commonCount(const TAuswahlMenge& a, const TAuswahlMenge& b)
{
    int n = 0;
    for (std::size_t w = 0; w < TAuswahlMenge::kWords; ++w)
        n += std::popcount(a.words[w] & b.words[w]);
    return static_cast<std::uint16_t>(n);
}

// The test a != b keeps a unit from matching itself, so the matrix diagonal shows the size of its
// group instead of 0.
bool sameGroup(const tdaten2& plan, std::size_t a, std::size_t b)
{
    const TEinheit* ua = plan.unit(a);
    const TEinheit* ub = plan.unit(b);
    return a != b && ua && ub && ua->Lehrer == ub->Lehrer && AreInSameCoupling(plan, a, b);
}

} // namespace

// ---- selection of pupils ----

std::vector<PupilWindowLine> PupilClassEntries(const tdaten2& plan)
{
    std::vector<PupilWindowLine> out;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        const tkla2* c = plan.schoolClass(k);
        // Classes flagged as course level or pseudo are left out; the others use their own number
        // as tag. The grades follow as base plus grade, so K12 carries kTagGradeBase + 12.
        if (c && (c->Klassenflags & (ClassFlag::CourseLevel | ClassFlag::Pseudo)) == 0)
            out.push_back({c->Kuerzel.str(), static_cast<int>(k)});
    }
    for (int g : {11, 12, 13})
        out.push_back({"K" + std::to_string(g), kTagGradeBase + g});
    out.push_back({"Sonst", kTagGradeBase});
    return out;
}

bool PupilHasTag(const tdaten2& plan, std::size_t pupil, int tag)
{
    const TSchueler* p = plan.pupil(pupil);
    if (!p)
        return false;
    // Tested before the grade range, so this tag is never read as a grade. It covers an empty
    // class text as well as one that names no class.
    if (tag == kTagNoClass)
        return classOfText(plan, p->Klasse.view()) == 0;
    if (tag >= kTagGradeBase)
        return p->Jahrgang == tag - kTagGradeBase;
    const tkla2* c = plan.schoolClass(static_cast<std::size_t>(tag));
    return c && c->Kuerzel.view() == p->Klasse.view();
}

std::vector<std::size_t> PupilsOfTags(const tdaten2& plan, const std::vector<int>& tags)
{
    std::vector<std::size_t> out;
    for (std::size_t p = 1; p <= plan.SchuelerZahl; ++p)
        if (std::any_of(tags.begin(), tags.end(), [&](int t) { return PupilHasTag(plan, p, t); }))
            out.push_back(p);
    return out;
}

std::string PupilListLine(const tdaten2& plan, std::size_t pupil)
{
    return std::to_string(pupil) + " " + FormatPupilName(plan, pupil, 1);
}

// ---- one pupil ----

PupilFields ReadPupilFields(const tdaten2& plan, std::size_t pupil)
{
    PupilFields f;
    const TSchueler* p = plan.pupil(pupil);
    if (!p)
        return f;
    f.name = p->Name;
    f.firstNames = p->Vorname;
    f.klasse = p->Klasse.str();
    f.k11 = p->Jahrgang == 11;
    f.k12 = p->Jahrgang == 12;
    f.k13 = p->Jahrgang == 13;
    f.grade = p->Jahrgang;
    // The record uses 1 and 2, the fields use 0 and 1, with -1 for anything else. StorePupilFields
    // adds 1 to get back: a stored 2 is read as 1 and written as 2 again.
    f.sex = p->Geschlecht == 1 ? 0 : p->Geschlecht == 2 ? 1 : -1;
    return f;
}

std::size_t NextPupilNumber(const tdaten2& plan, std::string& refusal)
{
    // The result 0 signals the refusal. StorePupilFields takes number 0 as nothing to store, so
    // the result can be passed on to it as it is.
    if (plan.SchuelerZahl >= kMaxSchueler) {
        refusal = "Die Grenze von " + std::to_string(kMaxSchueler) + " Sch\xFClern ist erreicht!";
        return 0;
    }
    refusal.clear();
    return plan.SchuelerZahl + 1u;
}

std::string StorePupilFields(tdaten2& plan, std::size_t number, const PupilFields& fields)
{
    if (number == 0)
        return {};
    if (fields.name.empty())
        return "Zuerst einen Familiennamen eingeben!";
    // Only the next free number may open a record: a gap would leave pupils without a record.
    if (number > std::size_t{plan.SchuelerZahl} + 1 || number > kMaxSchueler)
        return "Die Grenze von " + std::to_string(kMaxSchueler) + " Sch\xFClern ist erreicht!";
    // The record is made before the count rises, so a failure leaves SchuelerZahl as it was. A
    // number that already has a record skips this step and is overwritten in place.
    if (!plan.pupil(number)) {
        if (!NewPupil(plan, number))
            return "Speicherproblem beim Anlegen eines neuen Sch\xFClers";
        plan.SchuelerZahl = static_cast<std::uint16_t>(std::max<std::size_t>(plan.SchuelerZahl, number));
    }
    TSchueler& p = *plan.pupil(number);
    p.Name = fields.name;
    p.Vorname = fields.firstNames;
    p.Klasse = std::string_view(fields.klasse).substr(0, 5);
    bool k11 = fields.k11, k12 = fields.k12, k13 = fields.k13;
    if (const tkla2* c = plan.schoolClass(classOfText(plan, p.Klasse.view())); c && c->Jahrgangsstufe <= 10)
        k11 = k12 = k13 = false;
    // The first flag set wins, so k11 beats k12 and k13. Without a flag the number field decides,
    // held within the byte: 300 becomes 255.
    p.Jahrgang = static_cast<std::uint8_t>(k11 ? 11 : k12 ? 12 : k13 ? 13 : std::clamp(fields.grade, 0, 255));
    p.Geschlecht = static_cast<std::uint8_t>(fields.sex + 1);
    p.Kurse[2] = p.Geschlecht == 1 ? "M" : "W";
    return {};
}

std::vector<PupilWindowLine> AssignedUnitLines(const tdaten2& plan, std::size_t pupil)
{
    std::vector<PupilWindowLine> out;
    std::vector<std::size_t> listed;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        if (!IsPupilInUnit(plan, pupil, u))
            continue;
        // A pupil in two units of the same teacher within one coupling gets one line. The units
        // are visited in rising order, so the lowest unit number stands for the group.
        if (std::any_of(listed.begin(), listed.end(), [&](std::size_t l) { return sameGroup(plan, l, u); }))
            continue;
        listed.push_back(u);
        out.push_back({FormatUnitShortTextWithSubject(plan, static_cast<int>(u)), static_cast<int>(u)});
    }
    sortLines(out);
    return out;
}

std::vector<PupilWindowLine> PossibleUnitLines(const tdaten2& plan, std::size_t pupil)
{
    std::vector<PupilWindowLine> out;
    const TSchueler* p = plan.pupil(pupil);
    if (!p)
        return out;
    const std::size_t own = classOfText(plan, p->Klasse.view());
    const bool upper = p->Jahrgang >= 11 && p->Jahrgang <= 13;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || IsPupilInUnit(plan, pupil, u))
            continue;
        const tkla2* c = plan.schoolClass(e->Klasse);
        // Either reason is enough: the unit is in the pupil's own class, or its class has the
        // pupil's upper-school grade. A pupil of grade 12 whose class text names no class is still
        // offered the units of year level 12.
        if ((own != 0 && e->Klasse == own) || (upper && c && c->Jahrgangsstufe == p->Jahrgang))
            out.push_back({FormatUnitShortTextWithSubject(plan, static_cast<int>(u)), static_cast<int>(u)});
    }
    sortLines(out);
    return out;
}

// ---- unit lists ----

std::vector<std::size_t> BuildUnitIndexTable(const tdaten2& plan)
{
    std::vector<std::size_t> index;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (plan.unit(u))
            index.push_back(u);
    // The class decides first and the subject within it, as long as subject numbers stay below
    // 4096: class 2 with subject 50 gives 8242 and comes before class 3 with subject 7 at 12295.
    // The index holds only existing units, so the key needs no null test.
    auto key = [&](std::size_t u) { return std::size_t{plan.unit(u)->Klasse} * 4096 + plan.unit(u)->Fach; };
    std::stable_sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    return index;
}

std::vector<PupilWindowLine> FilteredUnitLines(const tdaten2& plan, const std::vector<std::size_t>& index,
                                          const TAuswahlMenge& classes, const TAuswahlMenge& teachers,
                                          const TAuswahlMenge& subjects)
{
    std::vector<PupilWindowLine> out;
    // The lines keep the order of the index and are not sorted again. A unit has to be in all
    // three sets, so one empty set gives no lines at all.
    for (std::size_t u : index) {
        const TEinheit* e = plan.unit(u);
        if (!e || !IsSetMember(e->Klasse, classes) || !IsSetMember(e->Lehrer, teachers) ||
            !IsSetMember(e->Fach, subjects))
            continue;
        std::string text = GetUnitTeacherPrintName(plan, u) + " " +
                           GetEntityShortName(plan, EntityKind::Classes, e->Klasse) + " " +
                           GetUnitSubjectPrintName(plan, u);
        if (const std::uint16_t k = CouplingOfUnit(plan, u); k != 0)
            text += " (" + GetCouplingName(plan, k) + ")";
        out.push_back({text, static_cast<int>(u)});
    }
    return out;
}

std::vector<std::size_t> PupilsOfUnit(const tdaten2& plan, std::size_t unit)
{
    std::vector<std::size_t> out;
    const TEinheit* e = plan.unit(unit);
    const TPersonenliste* list = e ? plan.personList(e->Schuelerliste) : nullptr;
    if (!list)
        return out;
    // Runs to kMaxSchueler rather than SchuelerZahl, so numbers without a pupil record show up
    // too.
    for (std::size_t p = 1; p <= kMaxSchueler; ++p)
        if (IsSetMember(p, list->Menge))
            out.push_back(p);
    return out;
}

// ---- bulk changes ----

void AddPupilsToUnits(tdaten2& plan, const std::vector<std::size_t>& pupils, const std::vector<std::size_t>& units)
{
    for (std::size_t u : units)
        for (std::size_t p : pupils)
            SetPupilInUnit(plan, p, u, true);
}

void RemovePupilsFromUnit(tdaten2& plan, const std::vector<std::size_t>& pupils, std::size_t unit)
{
    for (std::size_t p : pupils)
        SetPupilInUnit(plan, p, unit, false);
}

void DetachUnitPupilLists(tdaten2& plan, const std::vector<std::size_t>& units)
{
    for (std::size_t u : units) {
        TEinheit* e = plan.unit(u);
        if (e && plan.personList(e->Schuelerliste))
            DetachPersonList(plan, e->Schuelerliste, u);
    }
}

void AssignPupilsToClassUnits(tdaten2& plan, const std::vector<std::size_t>& pupils)
{
    for (std::size_t p : pupils) {
        const std::size_t k = classOfPupil(plan, p);
        if (k == 0)
            continue;
        // Gives the pupil at most one unit in each ring that contains the pupil's class; a ring is
        // entered through its lead unit.
        for (std::size_t lead = 1; lead <= plan.LeiteinheitenZahl; ++lead) {
            if (!plan.unit(lead) || !DoesRingContainClass(plan, k, lead))
                continue;
            // The walk starts after the lead unit and ends with it.
            std::vector<std::size_t> walk = pupilWindowRingOf(plan, lead);
            std::rotate(walk.begin(), walk.begin() + 1, walk.end());
            std::vector<std::size_t> ofClass;
            for (std::size_t u : walk)
                if (plan.unit(u)->Klasse == k)
                    ofClass.push_back(u);
            // Takes the first unit whose subject no other unit of the class in this ring has;
            // failing that, the last one walked. With subjects A, A, B in walking order the third
            // unit is chosen, since both A units are shared; with A, A it is the second.
            std::size_t chosen = 0;
            for (std::size_t u : ofClass) {
                const bool shared = std::any_of(ofClass.begin(), ofClass.end(), [&](std::size_t v) {
                    return v != u && plan.unit(v)->Fach == plan.unit(u)->Fach;
                });
                chosen = u;
                if (!shared)
                    break;
            }
            if (chosen != 0)
                SetPupilInUnit(plan, p, chosen, true);
        }
    }
}

void RemovePupilsFromAllUnits(tdaten2& plan, const std::vector<std::size_t>& pupils)
{
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        for (std::size_t p : pupils)
            if (IsPupilInUnit(plan, p, u))
                SetPupilInUnit(plan, p, u, false);
}

void MovePupilsToClass(tdaten2& plan, const std::vector<std::size_t>& pupils, std::size_t klasse)
{
    const tkla2* c = plan.schoolClass(klasse);
    if (!c)
        return;
    // Pupils already in the class are passed over, so their grade stays as it was even when it
    // differs from that of the class.
    for (std::size_t n : pupils)
        if (TSchueler* p = plan.pupil(n); p && p->Klasse.view() != c->Kuerzel.view()) {
            p->Klasse = c->Kuerzel.view().substr(0, 5);
            p->Jahrgang = static_cast<std::uint8_t>(c->Jahrgangsstufe);
        }
}

void SetPupilsGrade(tdaten2& plan, const std::vector<std::size_t>& pupils, int grade)
{
    // The limit is applied before the cast, because 260 would otherwise wrap to 4 in the byte;
    // here it becomes 254.
    for (std::size_t n : pupils)
        if (TSchueler* p = plan.pupil(n))
            p->Jahrgang = static_cast<std::uint8_t>(std::clamp(grade, 0, 254));
}

void DeriveGradesFromClass(tdaten2& plan, const std::vector<std::size_t>& pupils)
{
    auto derive = [&](std::size_t n) {
        if (const tkla2* c = plan.schoolClass(classOfPupil(plan, n)))
            plan.pupil(n)->Jahrgang = static_cast<std::uint8_t>(c->Jahrgangsstufe);
    };
    // An empty selection means all pupils; the second loop then has nothing to do.
    if (pupils.empty())
        for (std::size_t n = 1; n <= plan.SchuelerZahl; ++n)
            derive(n);
    for (std::size_t n : pupils)
        derive(n);
}

void ReplacePupilNamesByNumbers(tdaten2& plan)
{
    for (std::size_t n = 1; n <= plan.SchuelerZahl; ++n)
        if (TSchueler* p = plan.pupil(n)) {
            // The number keeps the replaced names distinct, while class, grade and unit
            // memberships stay as they are.
            p->Name = "Sch\xFCler" + std::to_string(n);
            p->Vorname = "V.";
        }
}

void RecountPupilNumbers(tdaten2& plan, const std::vector<std::size_t>& units)
{
    // The sums are updated once, after every count is in place.
    for (std::size_t u : units)
        RecountUnitPupils(plan, u);
    UpdateAllPupilSums(plan);
}

// ---- import page ----

TAuswahlMenge PlanGrades(const tdaten2& plan)
{
    TAuswahlMenge grades;
    // Uses the form that the grade functions of the pupil data take: year levels 5 and 10 become
    // members 6 and 11, and level 0 still has a place as member 1.
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (const tkla2* c = plan.schoolClass(k))
            IncludeSetMember(std::size_t{c->Jahrgangsstufe} + 1, grades);
    return grades;
}

std::vector<std::string> ImportStatusLines(const tdaten2& plan)
{
    std::vector<std::string> lines;
    lines.push_back(plan.SchuelerZahl > 0
                        ? "Es sind bereits " + std::to_string(plan.SchuelerZahl) + " Sch\xFClerInnen vorhanden!"
                        : "Es sind noch keine Sch\xFClerinformationen geladen!");
    lines.emplace_back();
    lines.push_back(HighestAssignedPupil(plan) > 0
                        ? "Im Stundenplan sind bereits Sch\xFClerInnen in Unterrichtseinheiten eingetragen."
                        : "Keine Sch\xFClereintr\xE4ge in den Unterrichtseinheiten");
    return lines;
}

std::vector<std::string> PupilDetailLines(const tdaten2& plan)
{
    std::vector<std::string> lines;
    const std::size_t last = std::max<std::size_t>(plan.SchuelerZahl, HighestAssignedPupil(plan));
    for (std::size_t n = 1; n <= last; ++n) {
        lines.push_back(FormatPupilName(plan, n, 3));
        const std::string courses = FormatPupilCourses(plan, n, false);
        lines.push_back(courses.empty() ? "---" : courses);
    }
    return lines;
}

// ---- tests ----

std::vector<std::string> UnitsWithoutPupils(const tdaten2& plan, const TAuswahlMenge& classes)
{
    std::vector<std::string> lines;
    // With this mask a list that holds only numbers beyond the pupil table counts as empty, and
    // its unit is reported.
    const TAuswahlMenge mask = pupilMask(plan);
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || !IsSetMember(e->Klasse, classes))
            continue;
        const TPersonenliste* list = plan.personList(e->Schuelerliste);
        if (!list || commonCount(list->Menge, mask) == 0)
            lines.push_back(FormatUnitText(plan, static_cast<int>(u)));
    }
    if (lines.empty())
        lines.emplace_back("Kein Eintrag");
    return lines;
}

std::vector<std::size_t> PupilsWithoutUnits(const tdaten2& plan)
{
    const TAuswahlMenge assigned = CollectAssignedPupils(plan);
    std::vector<std::size_t> out;
    for (std::size_t p = 1; p <= plan.SchuelerZahl; ++p)
        if (!IsSetMember(p, assigned))
            out.push_back(p);
    return out;
}

// ---- collision matrix ----

TAuswahlMenge GroupPupils(const tdaten2& plan, std::size_t unit)
{
    // Joins the lists of the unit and of the units in its ring with the same teacher, so each unit
    // of a group gives the same set. Numbers without a pupil stay in; BuildCollisionMatrix and
    // CommonPupils drop them by their own limits.
    TAuswahlMenge out;
    const TEinheit* e = plan.unit(unit);
    if (!e)
        return out;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        const TEinheit* r = plan.unit(u);
        if (u != unit && r->Lehrer != e->Lehrer)
            return;
        if (const TPersonenliste* list = plan.personList(r->Schuelerliste))
            for (std::size_t w = 0; w < TAuswahlMenge::kWords; ++w)
                out.words[w] |= list->Menge.words[w];
    });
    return out;
}

CollisionMatrix BuildCollisionMatrix(const tdaten2& plan, const std::vector<std::size_t>& units)
{
    CollisionMatrix m;
    m.units = units;
    const std::size_t n = units.size();
    m.counts.assign(n * n, 0);
    const TAuswahlMenge mask = pupilMask(plan);
    std::vector<TAuswahlMenge> groups(n);
    // The groups are prepared once for each unit, because the pair loop below would otherwise walk
    // the rings again for every pair.
    for (std::size_t i = 0; i < n; ++i) {
        groups[i] = GroupPupils(plan, units[i]);
        for (std::size_t w = 0; w < TAuswahlMenge::kWords; ++w)
            groups[i].words[w] &= mask.words[w];
    }
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i; j < n; ++j) {
            // Two units of one group have the same pupils by definition, so their pair gets 0
            // instead of a collision. Otherwise groups {1, 2, 3} and {2, 3, 9} give 2, written to
            // both mirrored cells.
            const std::uint16_t c = sameGroup(plan, units[i], units[j]) ? 0 : commonCount(groups[i], groups[j]);
            m.counts[i * n + j] = c;
            m.counts[j * n + i] = c;
        }
    return m;
}

std::vector<std::size_t> CommonPupils(const tdaten2& plan, std::size_t a, std::size_t b)
{
    std::vector<std::size_t> out;
    // Follows the matrix, including the 0 for two units of one group, so the list has as many
    // pupils as the cell for the pair shows.
    if (sameGroup(plan, a, b))
        return out;
    const TAuswahlMenge ga = GroupPupils(plan, a);
    const TAuswahlMenge gb = GroupPupils(plan, b);
    for (std::size_t p = 1; p <= plan.SchuelerZahl; ++p)
        if (IsSetMember(p, ga) && IsSetMember(p, gb))
            out.push_back(p);
    return out;
}

std::vector<std::vector<std::string>> CollisionMatrixCells(const tdaten2& plan, const CollisionMatrix& m)
{
    const std::size_t n = m.units.size();
    // Three leading rows and columns hold class, teacher and subject, so unit i stands in row and
    // column i + 3. Without units the table is still 4 by 4.
    const std::size_t size = std::max<std::size_t>(4, n + 3);
    std::vector<std::vector<std::string>> cells(size, std::vector<std::string>(size));
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t u = m.units[i];
        const TEinheit* e = plan.unit(u);
        const std::string labels[3] = {e ? GetEntityShortName(plan, EntityKind::Classes, e->Klasse) : "",
                                       e ? GetEntityShortName(plan, EntityKind::Teachers, e->Lehrer) : "",
                                       GetUnitSubjectPrintName(plan, u)};
        for (std::size_t c = 0; c < 3; ++c) {
            cells[i + 3][c] = labels[c];
            cells[c][i + 3] = labels[c];
        }
        for (std::size_t j = 0; j < n; ++j)
            if (const std::uint16_t v = m.at(i, j); v != 0)
                cells[i + 3][j + 3] = std::to_string(v);
    }
    return cells;
}

// ---- coupling groups ----

CouplingGroups BuildCouplingGroups(const tdaten2& plan, std::size_t coupling)
{
    CouplingGroups g;
    if (coupling == 0)
        return g;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (const TEinheit* e = plan.unit(u); e && e->Kopplung == coupling)
            g.ringUnits.push_back(u);
    if (g.ringUnits.empty())
        return g;
    g.unit = g.ringUnits.front();
    // Candidates are the pupils collected from the coupling and those whose class or grade fits
    // it. The first source matters for a pupil who is entered although the class does not fit:
    // without it that pupil would appear in no group.
    TAuswahlMenge candidates;
    CollectCouplingPupils(plan, g.unit, candidates);
    for (std::size_t p = 1; p <= plan.SchuelerZahl; ++p)
        if (PupilMatchesCouplingClasses(plan, p, g.unit))
            IncludeSetMember(p, candidates);
    // Makes one group for each teacher, represented by the teacher's first unit; GroupPupils later
    // adds the pupils of the teacher's other units in the ring.
    for (std::size_t u : g.ringUnits) {
        const std::uint16_t t = plan.unit(u)->Lehrer;
        if (std::none_of(g.groups.begin(), g.groups.end(), [&](const CouplingGroup& c) { return c.teacher == t; }))
            g.groups.push_back({t, u, {}});
    }
    TAuswahlMenge grouped;
    for (CouplingGroup& group : g.groups) {
        const TAuswahlMenge members = GroupPupils(plan, group.unit);
        // A pupil found with two teachers is put into both groups; the set only tells who is left
        // over. With candidates {1, 2, 3} and groups {1, 2} and {2}, only 3 is not distributed.
        for (std::size_t p = 1; p <= kMaxSchueler; ++p)
            if (IsSetMember(p, candidates) && IsSetMember(p, members)) {
                group.pupils.push_back(p);
                IncludeSetMember(p, grouped);
            }
    }
    for (std::size_t p = 1; p <= kMaxSchueler; ++p)
        if (IsSetMember(p, candidates) && !IsSetMember(p, grouped))
            g.notDistributed.push_back(p);
    return g;
}

std::string CouplingCaption(const tdaten2& plan, std::size_t coupling)
{
    if (coupling == 0 || coupling > plan.KopplungenZahl)
        return "Kopplung";
    // The cut at 17 characters leaves seven for the name, since the prefix with its two blanks
    // takes ten.
    return ("Kopplung  " + GetCouplingName(plan, coupling)).substr(0, 17);
}

std::vector<std::size_t> MovePupilsBetweenGroups(tdaten2& plan, std::size_t unit, std::uint16_t fromTeacher,
                                                 std::uint16_t toTeacher, const std::vector<std::size_t>& pupils)
{
    std::vector<std::size_t> notMoved;
    const std::vector<std::size_t> ring = pupilWindowRingOf(plan, unit);
    for (std::size_t p : pupils) {
        const std::size_t k = classOfPupil(plan, p);
        // The test comes before any change, so a refused pupil keeps the old place. Target teacher
        // 0 skips it and means removal only; source teacher 0 means adding only.
        if (toTeacher != 0) {
            const bool fits = k != 0 && std::any_of(ring.begin(), ring.end(), [&](std::size_t u) {
                return plan.unit(u)->Lehrer == toTeacher && plan.unit(u)->Klasse == k;
            });
            if (!fits) {
                notMoved.push_back(p);
                continue;
            }
        }
        // Removal has to come before adding: with the same teacher on both sides the pupil leaves
        // all of that teacher's units in the ring and is then entered again in those of the
        // pupil's own class.
        if (fromTeacher != 0)
            for (std::size_t u : ring)
                if (plan.unit(u)->Lehrer == fromTeacher)
                    SetPupilInUnit(plan, p, u, false);
        if (toTeacher != 0)
            for (std::size_t u : ring)
                if (plan.unit(u)->Lehrer == toTeacher && plan.unit(u)->Klasse == k)
                    SetPupilInUnit(plan, p, u, true);
    }
    return notMoved;
}

std::string NotMovedMessage(const tdaten2& plan, const std::vector<std::size_t>& pupils)
{
    std::string text = "Folgende Sch\xFCler konnten nicht verschoben werden:\r\n"
                       "(Grund:Klasse kommt in der Zielgruppe nicht vor!\r\n";
    // Mode 5 has no layout of its own in FormatPupilName and gives the family name and first names
    // without the class.
    for (std::size_t p : pupils)
        text += FormatPupilName(plan, p, 5) + "\r\n";
    return text;
}

} // namespace korva
