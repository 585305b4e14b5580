/*
 * Fills and searches the in-memory tables of a school-administration import and makes their
 * entries distinct enough for a plan. The find-or-add methods scan a table, append a record when
 * allowed, and give new teachers, classes and subjects a short name through the shared counter
 * rule. Elements refer to the other tables by row index, so rows are emptied in place rather than
 * removed. The later passes work on tables already read: they part elements that agree in teacher,
 * class and subject, then clear entries that no element uses.
 */
#include "exchange_admin/asv_data.h"

#include "exchange_admin/xml_tree.h"
#include "plandata/plan_lifecycle.h"

#include <utility>

namespace korva::exchange {

namespace {

// A static inside a function is built on first use, so a loader can be installed even while other
// static objects are still being initialised.
XmlLoader& loaderSlot()
{
    static XmlLoader loader;
    return loader;
}

// A text shorter than n comes back whole; substr throws only for a start position beyond the end,
// and 0 cannot be that.
std::string_view cut(std::string_view text, std::size_t n) { return text.substr(0, n); }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

} // namespace

// Until this is called the slot holds an empty std::function, and calling that throws, so users of
// GetXmlLoader test it first.
void SetXmlLoader(XmlLoader loader) { loaderSlot() = std::move(loader); }
const XmlLoader& GetXmlLoader() { return loaderSlot(); }

std::string AddToListField(std::string_view field, std::string_view value)
{
    std::string result;
    if (field.empty())
        result = std::string(value);
    else if (!value.empty() && field.find(value) != std::string_view::npos)
        result = std::string(field);
    else
        result = std::string(field) + kListSeparator + std::string(value);
    // 40 is the capacity of the Schulnummern and Schularten fields. The cut may fall inside the
    // last value of the list.
    if (result.size() > 40)
        result.resize(40);
    return result;
}

std::string MakeUniqueShortName(std::string shortName, const std::function<bool(std::string_view)>& taken)
{
    // The counter replaces the last characters of the name as it stands, so "10A" runs through
    // 10A1, 10A12, 10A13: each try keeps what the one before left.
    for (int k = 1; taken(shortName) && k < 100000; ++k) {
        const std::string digits = std::to_string(k);
        // Keeps the result within the 5 characters of a Kuerzel field: "Mathe" becomes "Math1",
        // after "Math9" comes "Mat10", and from 10000 on only the digits remain.
        const std::size_t keep = digits.size() >= 5 ? 0 : 5 - digits.size();
        shortName = shortName.substr(0, keep) + digits;
    }
    return shortName;
}

// The target plan is created and initialised here and belongs to this object; the base plan is
// only pointed to and must outlive its use.
tasvdaten::tasvdaten(tdaten2* basisplan) : Basisplan(basisplan), Zielplan(std::make_unique<tdaten2>())
{
    InitPlanData(*Zielplan);
    Clear();
    FillSet(Jahrgaenge);
}

tasvdaten::~tasvdaten()
{
    // FreePlanData has to run while the plan object still exists, as the unique_ptr deletes it
    // only after this body. The test covers a Zielplan that was moved out.
    if (Zielplan)
        FreePlanData(*Zielplan);
}

// Prepares the tables for a new read. The options, the grade selection, both plans and the index
// maps between them keep their values.
void tasvdaten::Clear()
{
    Lehrer.count = Faecher.count = Klassen.count = Koppeln.count = 0;
    Elemente.count = Schueler.count = Schienen.count = 0;
    Belegungen.count = 0;
    OhneLehrkraftZahl = OhneLehrkraftStunden = 0;
    Meldungen.clear();
    ExportSchulnummer.clear();
    ExportSchulart.clear();
}

// Some arguments act as wildcards in the search: school type "-", an empty group and an empty
// school number each match any class. An empty school type is no wildcard and matches only classes
// stored without one. Returns 0 when nothing is found or added.
std::int32_t tasvdaten::FindOrAddClass(std::string_view name, std::string_view group, std::string_view schoolType,
                                       std::string_view schoolNumber, bool add)
{
    // The same cut applies to searching and storing, so a name of more than 12 characters finds
    // its own entry again.
    name = cut(name, 12);
    for (std::size_t i = 1; i <= Klassen.count; ++i) {
        const tuklasse& k = Klassen[i];
        if (k.Name != name)
            continue;
        if (schoolType != "-" && k.Schulart != cut(schoolType, 20))
            continue;
        if (!group.empty() && k.Gruppe != cut(group, 20))
            continue;
        if (!schoolNumber.empty() && k.Schulnummer != cut(schoolNumber, 20))
            continue;
        return static_cast<std::int32_t>(i);
    }
    // The order matters: without `add` the evaluation stops at once, so a plain lookup leaves no
    // message about a full table or a refused identifier.
    if (!add || TableFull(Klassen.full(), "die Klasse", name, kAsvMaxKlassen, "Klassen") ||
        RefusedIdentifier(name, "Klasse") || RefusedIdentifier(group, "Klassengruppe"))
        return 0;
    tuklasse k;
    k.Name = name;
    k.Gruppe = group;
    k.Schulart = schoolType;
    k.Schulnummer = schoolNumber;
    std::string shortName(cut(name, 5));
    // Name "10A" with group "bcd" gives "10Abc". A name that already fills 5 characters leaves no
    // room for the group, and the counter has to tell such classes apart.
    if (!group.empty())
        shortName = std::string(cut(shortName + std::string(group), 5));
    const std::int32_t n = Klassen.append(k);
    // The new row is the last one, so comparing with rows 1 to n-1 covers the whole table without
    // meeting the row itself.
    Klassen[n].Kuerzel = MakeUniqueShortName(shortName, [&](std::string_view s) {
        for (std::int32_t i = 1; i < n; ++i)
            if (Klassen[i].Kuerzel == s)
                return true;
        return false;
    });
    return n;
}

std::int32_t tasvdaten::FindOrAddTeacher(std::string_view id, bool add)
{
    id = cut(id, 12);
    if (id.empty())
        return 0;
    for (std::size_t i = 1; i <= Lehrer.count; ++i)
        if (Lehrer[i].Kennung == id)
            return static_cast<std::int32_t>(i);
    // The literal is split because f is a hexadecimal digit and would otherwise be read as part of
    // the \xE4 escape; "F\xE4" "cher" below needs the same.
    if (!add || TableFull(Lehrer.full(), "die Lehrkraft", id, kAsvMaxLehrer, "Lehrkr\xE4" "fte") ||
        RefusedIdentifier(id, "Lehrkraft"))
        return 0;
    tulehrer t;
    t.Kennung = id;
    const std::int32_t n = Lehrer.append(t);
    Lehrer[n].Kuerzel = MakeUniqueShortName(std::string(cut(id, 5)), [&](std::string_view s) {
        for (std::int32_t i = 1; i < n; ++i)
            if (Lehrer[i].Kuerzel == s)
                return true;
        return false;
    });
    return n;
}

// An empty group accepts the first subject with this identifier, whatever its group. The label is
// stored with a new subject but plays no part in the search.
std::int32_t tasvdaten::FindOrAddSubject(std::string_view id, std::string_view group, std::string_view label, bool add)
{
    id = cut(id, 12);
    for (std::size_t i = 1; i <= Faecher.count; ++i)
        if (Faecher[i].Kennung == id && (group.empty() || Faecher[i].Fachgruppe == cut(group, 20)))
            return static_cast<std::int32_t>(i);
    if (!add || TableFull(Faecher.full(), "das Fach", id, kAsvMaxFaecher, "F\xE4" "cher") || RefusedIdentifier(id, "Fach") ||
        RefusedIdentifier(group, "Fachgruppe"))
        return 0;
    tufach f;
    f.Kennung = id;
    f.Fachgruppe = group;
    f.Bezeichnung = label;
    const std::int32_t n = Faecher.append(f);
    MakeSubjectShortNameUnique(n);
    return n;
}

// Unlike the check for new classes and teachers, this one compares with rows on both sides, so it
// also suits a subject in the middle of the table.
void tasvdaten::MakeSubjectShortNameUnique(std::int32_t subject)
{
    if (!Faecher.valid(subject))
        return;
    tufach& f = Faecher[subject];
    std::string shortName(cut(f.Kennung.view(), 5));
    // Group "1" counts as the plain subject and gets no suffix. "M" in group "2" becomes "M_2",
    // but "Deutsch" is cut to "Deuts" and the suffix is lost; if that name is taken, the counter
    // makes it "Deut1".
    if (!f.Fachgruppe.empty() && f.Fachgruppe != "1")
        shortName = std::string(cut(shortName + "_" + f.Fachgruppe.str(), 5));
    f.Kuerzel = MakeUniqueShortName(shortName, [&](std::string_view s) {
        for (std::int32_t i = 1; i <= Faecher.count; ++i)
            if (i != subject && Faecher[i].Kuerzel == s)
                return true;
        return false;
    });
}

// Callers must tell three results apart: 0 means no coupling was named, a positive number is the
// row, and -1 means the coupling was neither found nor added.
std::int32_t tasvdaten::FindOrAddCoupling(std::string_view name, bool add)
{
    if (name.empty())
        return 0;
    // The whole name is compared with the stored 7 characters, so a longer name never finds
    // its coupling again and gets one of its own each time: joining courses whose names only
    // share their first 7 characters would couple lessons that are not coupled.
    for (std::size_t i = 1; i <= Koppeln.count; ++i)
        if (Koppeln[i].Name == name)
            return static_cast<std::int32_t>(i);
    // -1 drops the row: a coupling left out would silently split coupled lessons.
    if (!add || TableFull(Koppeln.full(), "die Koppel", name, kAsvMaxKoppeln, "Koppeln") || RefusedIdentifier(name, "Koppel"))
        return -1;
    tukoppel c;
    c.Name = name;
    return Koppeln.append(c);
}

// Pupils are matched by both names, plus class and group where the record gives them; the ID is
// not compared. A match returns the stored row unchanged, so new details in the record are not
// merged into it.
std::int32_t tasvdaten::FindOrAddPupil(const tuschueler& record, bool add)
{
    for (std::size_t i = 1; i <= Schueler.count; ++i) {
        const tuschueler& p = Schueler[i];
        if (p.Familienname == record.Familienname && p.Vornamen == record.Vornamen &&
            (record.Klasse.empty() || p.Klasse == record.Klasse) && (record.Gruppe.empty() || p.Gruppe == record.Gruppe))
            return static_cast<std::int32_t>(i);
    }
    if (!add || TableFull(Schueler.full(), "den Sch\xFCler", record.Familienname + ", " + record.Vornamen,
                          kAsvMaxSchueler, "Sch\xFCler"))
        return 0;
    return Schueler.append(record);
}

std::int32_t tasvdaten::FindPupilById(std::string_view id) const
{
    for (std::size_t i = 1; i <= Schueler.count; ++i)
        if (Schueler[i].ID == id)
            return static_cast<std::int32_t>(i);
    return 0;
}

std::int32_t tasvdaten::FindCourseRail(std::string_view key) const
{
    for (std::size_t i = 1; i <= Schienen.count; ++i)
        if (Schienen[i].Schluessel == key)
            return static_cast<std::int32_t>(i);
    return 0;
}

std::int32_t tasvdaten::FindElementByCourse(std::string_view course) const
{
    return FindElementByClassAndCourse(0, course);
}

std::int32_t tasvdaten::FindElementByClassAndCourse(std::int32_t klasse, std::string_view course) const
{
    // Class 0 stands for any class, which is how FindElementByCourse searches by course alone.
    for (std::size_t i = 1; i <= Elemente.count; ++i)
        if (Elemente[i].Kurs == course && (klasse == 0 || Elemente[i].Klasse == klasse))
            return static_cast<std::int32_t>(i);
    return 0;
}

std::int32_t tasvdaten::FindClassByShortName(std::string_view shortName) const
{
    for (;;) {
        for (std::size_t i = 1; i <= Klassen.count; ++i)
            if (Klassen[i].Kuerzel == shortName)
                return static_cast<std::int32_t>(i);
        // After a miss, a trailing W or P is dropped and the search repeated: "10AW" is tried as
        // "10A". Names under 3 characters are not shortened, so "5W" fails at once. Each round
        // removes a character, which ends the loop.
        if (shortName.size() >= 3 && (shortName.back() == 'W' || shortName.back() == 'P'))
            shortName.remove_suffix(1);
        else
            return -1;
    }
}

std::int32_t tasvdaten::FindSubjectByShortName(std::string_view shortName, std::string_view label) const
{
    std::int32_t byLabel = -1;
    for (std::size_t i = 1; i <= Faecher.count; ++i) {
        if (Faecher[i].Kuerzel == shortName)
            return static_cast<std::int32_t>(i);
        // Only the first label match is remembered while the scan goes on, because a short-name
        // match in a later row takes precedence.
        if (byLabel < 0 && !label.empty() && Faecher[i].Bezeichnung == label)
            byLabel = static_cast<std::int32_t>(i);
    }
    return byLabel;
}

// A miss gives -1 here and in the class and subject searches by short name, whereas
// FindOrAddTeacher reports 0.
std::int32_t tasvdaten::FindTeacherByShortName(std::string_view shortName) const
{
    for (std::size_t i = 1; i <= Lehrer.count; ++i)
        if (Lehrer[i].Kuerzel == shortName)
            return static_cast<std::int32_t>(i);
    return -1;
}

// `own` is the row to leave out. Rows start at 1, so passing 0 compares with every class.
bool tasvdaten::IsClassShortNameTaken(std::string_view shortName, std::int32_t own) const
{
    shortName = cut(shortName, 5);
    for (std::int32_t i = 1; i <= Klassen.count; ++i)
        if (i != own && Klassen[i].Kuerzel == shortName)
            return true;
    return false;
}

void tasvdaten::MakeClassShortNamesUnique()
{
    for (std::int32_t c = 1; c <= Klassen.count; ++c) {
        // Classes without a short name are left alone; two empty ones would count as equal and be
        // given numbers.
        if (Klassen[c].Kuerzel.empty())
            continue;
        // A copy is needed, since the loop below changes this row first and still has to recognise
        // the old name in later rows.
        const std::string s = Klassen[c].Kuerzel.str();
        if (IsClassShortNameTaken(s, c)) {
            // Every class from here on that shares the name gets its group appended, so "10A" with
            // groups "a" and "b" becomes "10Aa" and "10Ab" rather than being numbered.
            for (std::int32_t i = c; i <= Klassen.count; ++i)
                if (Klassen[i].Kuerzel == s)
                    Klassen[i].Kuerzel = std::string(cut(s + Klassen[i].Gruppe.str(), 5));
        }
        // Settles what the group could not: equal groups, empty groups, or names already 5
        // characters long.
        Klassen[c].Kuerzel = MakeUniqueShortName(Klassen[c].Kuerzel.str(),
                                                 [&](std::string_view t) { return IsClassShortNameTaken(t, c); });
    }
}

// Only lower rows are examined, so the first element of a set of twins has none and keeps its data
// while the later ones are changed.
bool tasvdaten::HasEarlierTwin(std::int32_t element) const
{
    if (!Elemente.valid(element))
        return false;
    const tuelement& e = Elemente[element];
    for (std::int32_t i = 1; i < element; ++i) {
        const tuelement& o = Elemente[i];
        if (o.Lehrer == e.Lehrer && o.Klasse == e.Klasse && o.Fach == e.Fach)
            return true;
    }
    return false;
}

bool tasvdaten::SplitPlaceholderTeachers()
{
    for (std::int32_t e = 2; e <= Elemente.count; ++e) {
        const std::int32_t t = Elemente[e].Lehrer;
        if (!Lehrer.valid(t) || !startsWith(Lehrer[t].Kennung.view(), "??"))
            continue;
        int k = 1;
        while (HasEarlierTwin(e)) {
            ++k;
            const std::int32_t other = FindOrAddTeacher("??" + std::to_string(k), true);
            if (other == 0)
                return false;
            Elemente[e].Lehrer = other;
        }
    }
    return true;
}

bool tasvdaten::SplitTwinElements()
{
    for (std::int32_t e = 2; e <= Elemente.count; ++e) {
        const std::int32_t old = Elemente[e].Fach;
        const std::string base = Faecher.valid(old) ? std::string(cut(Faecher[old].Kennung.view(), 3)) : std::string();
        const std::string label = Faecher.valid(old) ? Faecher[old].Bezeichnung.str() : std::string();
        std::int32_t found = 1;
        int i = 1;
        for (; i <= 99 && HasEarlierTwin(e); ++i) {
            // Three characters plus a number up to 99 fit the 5 of a short name: "Deutsch" yields
            // "Deu1", "Deu2" and so on. Group "1" keeps the short name free of a suffix.
            found = FindOrAddSubject(base + std::to_string(i), "1", label, true);
            // If the subject could not be had, the element keeps its current one and the next
            // number is tried, since that subject may already exist in a full table.
            if (found != 0)
                Elemente[e].Fach = found;
        }
        if (i > 99 && HasEarlierTwin(e) && found == 0)
            return false;
    }
    return true;
}

// Run this only once the elements are complete: with an empty element table every class, teacher
// and subject would be cleared.
void tasvdaten::DropUnusedEntities()
{
    // One flag more than there are rows, so the 1-based row numbers can be used directly.
    std::vector<bool> klasse(Klassen.count + 1), lehrer(Lehrer.count + 1), fach(Faecher.count + 1);
    for (std::size_t i = 1; i <= Elemente.count; ++i) {
        const tuelement& e = Elemente[i];
        // Index 0 means none and must not mark anything; the check also keeps the access inside
        // the flag vector.
        if (Klassen.valid(e.Klasse))
            klasse[e.Klasse] = true;
        if (Lehrer.valid(e.Lehrer))
            lehrer[e.Lehrer] = true;
        if (Faecher.valid(e.Fach))
            fach[e.Fach] = true;
    }
    // Emptying the identifiers and switching off Uebernehmen leaves the row numbers held by
    // elements correct. The short names stay and go on counting as taken.
    for (std::size_t i = 1; i <= Klassen.count; ++i)
        if (!klasse[i]) {
            Klassen[i].Name.clear();
            Klassen[i].Gruppe.clear();
            Klassen[i].Uebernehmen = false;
        }
    for (std::size_t i = 1; i <= Lehrer.count; ++i)
        if (!lehrer[i]) {
            Lehrer[i].Kennung.clear();
            Lehrer[i].Uebernehmen = false;
        }
    for (std::size_t i = 1; i <= Faecher.count; ++i)
        if (!fach[i]) {
            Faecher[i].Kennung.clear();
            Faecher[i].Fachgruppe.clear();
            Faecher[i].Uebernehmen = false;
        }
}

} // namespace korva::exchange
