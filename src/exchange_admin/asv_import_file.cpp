// The teaching distribution of the base plan written back for ASV to import: classes, subjects
// and teachers go back to their ASV identifiers by short name, so that a plan made by the
// conversion maps back without further settings.

#include "exchange_admin/asv_data.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "platform/cp1252.h"
#include "platform/files.h"

#include <algorithm>
#include <array>
#include <random>

namespace korva::exchange {

namespace {

// The position of a heading is the index of its field in BuildExportLine: c[8] goes under
// "Stunden", c[16] under "Bereich". Moving or inserting a heading means changing the indices there
// as well.
constexpr std::array<const char*, 29> kColumns = {
    "Kennung",      "Schulnummer",      "Schulart",       "Klasse",         "Klassengruppe",
    "Fach",         "Fachgruppe",       "Lehrkraft",      "Stunden",        "Wiederholungsfaktor",
    "Unterrichtsart", "Koppel",         "Kursbezeichner", "wissenschaftlich", "Kuerzung",
    "Zusatz",       "Bereich",          "Schuelerzahl",   "Unterrichtsstunden", "Parallelkursnummer",
    "Niveau",       "BEGINN",           "ENDE",           "Klassenverbund", "SollAE",
    "SollAE Grund", "Soll der Klasse",  "Abiturjahr",     "Kursabschnitt"};


// Either the short name or one of the flags is enough. BuildExportLine asks this for units whose
// class has no ASV entry: a pseudo class still gets a line, any other class does not.
bool isPseudoClass(const tkla2& k)
{
    const std::string_view s = k.Kuerzel.view();
    return s == "Foer" || s == "Wku" || s == "Plus" || s == "Sons" || s == "Q" ||
           (k.Klassenflags & (ClassFlag::Elective | ClassFlag::Intensive | ClassFlag::PlusCourse)) != 0;
}

// Empty fields are written as a pair of quotes, so each line has the same 29 columns.
std::string quotedLine(const std::array<std::string, 29>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += '"';
        line += fields[i];
        line += '"';
    }
    return line;
}

// Gives 0 to 9998 without leading zeros. The generator is seeded once per program run, so
// replacement numbers differ from one run to the next.
int randomCourseNumber()
{
    static std::minstd_rand generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, 9998)(generator);
}

} // namespace

// Assigns each unit of the base plan its class, subject and teacher in the ASV tables, computed
// once and then kept. Only the number of units tells whether the map is still valid, so after
// other changes to the tables or the plan it must be emptied, as WriteExport does. Index 0 stays
// -1, so that the unit number is the index.
const tasvdaten::ExportMap& tasvdaten::exportMap()
{
    const tdaten2& plan = *Basisplan;
    const std::size_t size = std::size_t{plan.EinheitenZahl} + 1;
    if (m_exportMap.klasse.size() == size)
        return m_exportMap;
    m_exportMap.klasse.assign(size, -1);
    m_exportMap.fach.assign(size, -1);
    m_exportMap.lehrer.assign(size, -1);
    for (std::size_t u = 1; u < size; ++u) {
        const TEinheit* e = plan.unit(u);
        if (const tkla2* k = plan.schoolClass(e->Klasse))
            m_exportMap.klasse[u] = FindClassByShortName(k->Kuerzel.view());
        if (const TFach* f = plan.subject(e->Fach))
            m_exportMap.fach[u] = FindSubjectByShortName(f->Kuerzel.view(), f->KMFach.view());
        if (const TLehrer* t = plan.teacher(e->Lehrer))
            m_exportMap.lehrer[u] = FindTeacherByShortName(t->Kuerzel.view());
    }
    return m_exportMap;
}

// Numbers the units of one class and subject in plan order: if units 3, 8 and 12 are German in the
// same class, they get 1, 2 and 3. The comparison uses the subject's Kennung and not its index, so
// several columns of a subject count together. Course level classes and units without an ASV class
// or subject get 1.
int tasvdaten::SubjectGroupNumber(std::size_t n)
{
    const tdaten2& plan = *Basisplan;
    const TEinheit* u = plan.unit(n);
    if (!u || IsCourseLevelClass(plan, u->Klasse))
        return 1;
    const ExportMap& map = exportMap();
    const std::int32_t a = map.klasse[n];
    if (a <= 0)
        return 1;
    const std::string s = Faecher.valid(map.fach[n]) ? Faecher[map.fach[n]].Kennung.str() : "--";
    int count = 0;
    for (std::size_t j = 1; j <= n; ++j)
        if (map.klasse[j] == a && Faecher.valid(map.fach[j]) && Faecher[map.fach[j]].Kennung == s)
            ++count;
    return std::max(count, 1);
}

// Outside the course level the text is built from subject, group and class: "D/9a" for the first
// group, "D_2/9a" for the second. In a coupling its name replaces both group and class, as in
// "D/Rel1".
std::string tasvdaten::CourseIdentifier(std::size_t n, int subjectGroup)
{
    const tdaten2& plan = *Basisplan;
    const TEinheit* u = plan.unit(n);
    if (!u)
        return {};
    if (IsCourseLevelClass(plan, u->Klasse))
        return GetUnitSubjectPrintName(plan, n);
    const std::int32_t f = exportMap().fach[n];
    std::string text = Faecher.valid(f)              ? Faecher[f].Kennung.str()
                       : plan.subject(u->Fach) ? plan.subject(u->Fach)->Kuerzel.str()
                                               : std::string();
    if (const std::uint16_t k = CouplingOfUnit(plan, n); k != 0)
        return text + "/" + GetCouplingName(plan, k);
    if (subjectGroup > 1)
        text += "_" + std::to_string(subjectGroup);
    const tkla2* c = plan.schoolClass(u->Klasse);
    return text + "/" + (c ? c->Kuerzel.str() : std::string());
}

// Counts the units up to and including n with the same class and the same subject entry. If the
// class has no ASV entry, the class of the plan is compared instead, since otherwise all units
// without a match would count as one class.
int tasvdaten::ParallelCourseNumber(std::size_t n)
{
    const tdaten2& plan = *Basisplan;
    const TEinheit* u = plan.unit(n);
    if (!u)
        return 0;
    const ExportMap& map = exportMap();
    const std::int32_t a = map.klasse[n], b = map.fach[n];
    int count = 0;
    for (std::size_t j = 1; j <= n; ++j) {
        if (map.fach[j] != b)
            continue;
        if (a > 0 ? map.klasse[j] == a : plan.unit(j)->Klasse == u->Klasse)
            ++count;
    }
    return count;
}

// The letter of the unit comes first, then the grade of the class, and last its short name or
// flags. A class of grade 1 to 13 is therefore decided by its grade even if it carries a flag. An
// empty result means that nothing fitted.
std::string tasvdaten::ExportLessonKind(std::size_t n)
{
    const tdaten2& plan = *Basisplan;
    const TEinheit* u = plan.unit(n);
    if (!u)
        return {};
    // Every new unit carries 'p', which therefore means no lesson kind of its own: the class
    // decides then, as for a unit without any letter.
    if (u->ASVUntart != 0 && u->ASVUntart != 'p' && std::string_view("+fowx").find(u->ASVUntart) != std::string_view::npos)
        return std::string(1, u->ASVUntart);
    const tkla2* k = plan.schoolClass(u->Klasse);
    if (!k)
        return {};
    const std::string_view s = k->Kuerzel.view();
    if (k->Jahrgangsstufe >= 1 && k->Jahrgangsstufe <= 10)
        return "p";
    if (k->Jahrgangsstufe >= 11 && k->Jahrgangsstufe <= 13)
        return "o";
    if (s == "Wku" || (k->Klassenflags & ClassFlag::Elective))
        return "w";
    if (s == "Foer" || (k->Klassenflags & ClassFlag::Intensive))
        return "f";
    if (s == "Plus" || (k->Klassenflags & ClassFlag::PlusCourse))
        return "+";
    if (s == "Sons")
        return "p";
    if (s == "Q")
        return "o";
    return {};
}

// Either is enough, the mark on the subject or a class from grade 10 upwards.
bool tasvdaten::IsScientific(std::size_t n)
{
    const tdaten2& plan = *Basisplan;
    const TEinheit* u = plan.unit(n);
    if (!u)
        return false;
    const TFach* f = plan.subject(u->Fach);
    const tkla2* k = plan.schoolClass(u->Klasse);
    return (f && f->Wissenschaftlich != 0) || (k && k->Jahrgangsstufe >= 10);
}

// An empty result means that the unit gets no line. The call also changes state: the school last
// met and the list of course names carry over to the next lines, so the units must be taken in
// ascending order after WriteExport has reset both.
std::string tasvdaten::BuildExportLine(std::size_t n)
{
    std::array<std::string, 29> c;
    if (n == 0) {
        std::copy(kColumns.begin(), kColumns.end(), c.begin());
        return platform::cp1252::toUtf8(quotedLine(c));
    }
    const tdaten2& plan = *Basisplan;
    const TEinheit* u = plan.unit(n);
    if (!u)
        return {};
    const ExportMap& map = exportMap();
    c[0] = std::to_string(n);

    const tkla2* k = plan.schoolClass(u->Klasse);
    if (const std::int32_t a = map.klasse[n]; a > 0) {
        const tuklasse& g = Klassen[a];
        // Pseudo classes after this unit carry the school of the last class group met.
        ExportSchulart = g.Schulart.str();
        ExportSchulnummer = g.Schulnummer.str();
        c[1] = g.Schulnummer.str();
        c[2] = g.Schulart.str();
        c[3] = g.Name.str();
        c[4] = g.Gruppe.str();
    } else if (k && isPseudoClass(*k)) {
        c[1] = ExportSchulnummer;
        c[2] = ExportSchulart;
    } else {
        return {};
    }

    if (!Faecher.valid(map.fach[n]))
        return {};
    c[5] = Faecher[map.fach[n]].Kennung.str();
    const int g = SubjectGroupNumber(n);
    c[6] = std::to_string(g);

    // A teacher without an ASV entry is accepted only if the short name in the plan begins with
    // "?", as a placeholder does. The column then stays empty; in other cases the unit gets no
    // line.
    if (Lehrer.valid(map.lehrer[n]))
        c[7] = Lehrer[map.lehrer[n]].Kennung.str();
    else if (const TLehrer* t = plan.teacher(u->Lehrer); !t || !t->Kuerzel.view().starts_with("?"))
        return {};

    c[8] = std::to_string(u->Wochenstunden);
    c[9] = "0";
    c[10] = ExportLessonKind(n);
    if (const std::uint16_t coupling = CouplingOfUnit(plan, n); coupling != 0)
        c[11] = GetCouplingName(plan, coupling);

    std::string course = CourseIdentifier(n, g);
    // Course names of kind "o" must not repeat within one export. A repeated one is cut to five
    // characters and given a random number until it is unused: "L/Kop1" can become "L/Kop4711".
    if (c[10] == "o") {
        while (std::find(Kursliste.begin(), Kursliste.end(), course) != Kursliste.end())
            course = course.substr(0, 5) + std::to_string(randomCourseNumber());
        Kursliste.push_back(course);
    }
    c[12] = course;
    c[13] = IsScientific(n) ? "1" : "0";
    c[16] = u->ASVBereich.str();
    c[17] = std::to_string(u->Schuelerzahl);
    if (IsCourseLevelClass(plan, u->Klasse))
        if (const int p = ParallelCourseNumber(n); p > 0)
            c[19] = std::to_string(p);
    c[23] = k && k->Jahrgangsstufe >= 1 && k->Jahrgangsstufe <= 10 ? "1" : "0";
    // The texts are in code page 1252 up to here, so the finished line is converted as a whole.
    return platform::cp1252::toUtf8(quotedLine(c));
}

// Builds the whole text first and writes it in one go. On failure lines stays 0; error is filled
// only when writing fails, not when the base plan is missing.
bool tasvdaten::WriteExport(const std::string& path, int& lines, std::string* error)
{
    lines = 0;
    if (!Basisplan)
        return false;
    ExportSchulart.clear();
    ExportSchulnummer.clear();
    // Start values for pseudo classes that come before the first unit with an ASV class. They are
    // taken from the first class, or else from the first teacher or subject.
    if (Klassen.count > 0) {
        ExportSchulart = Klassen[1].Schulart.str();
        ExportSchulnummer = Klassen[1].Schulnummer.str();
    } else if (Lehrer.count > 0) {
        ExportSchulart = Lehrer[1].Schularten.str();
        ExportSchulnummer = Lehrer[1].Schulnummern.str();
    } else if (Faecher.count > 0) {
        ExportSchulart = Faecher[1].Schularten.str();
        ExportSchulnummer = Faecher[1].Schulnummern.str();
    }
    // Names from an earlier export would otherwise count as used, and the map could describe an
    // older state of the tables.
    Kursliste.clear();
    m_exportMap = {};
    std::string text;
    int count = 0;
    // Number 0 yields the heading line, the units follow from 1. Units without a line are skipped,
    // so the identifiers in the first column can have gaps.
    for (std::size_t n = 0; n <= Basisplan->EinheitenZahl; ++n) {
        const std::string line = BuildExportLine(n);
        if (line.empty())
            continue;
        text += line;
        text += "\r\n";
        ++count;
    }
    Kursliste.clear();
    m_exportMap = {};
    const platform::FileResult written = platform::writeFileAtomically(path, text);
    if (!written) {
        if (error)
            *error = written.error;
        return false;
    }
    // The heading is not counted.
    lines = count - 1;
    return true;
}

} // namespace korva::exchange
