// The grade export, course rails into couplings, the merging of class groups and the transfers
// of pupil counts and course members into the base plan.
#include "exchange_admin/asv_data.h"

#include "exchange_admin/xml_tree.h"
#include "distribution/pupil_data.h"
#include "plandata/entity_kinds.h"
#include "plandata/pupils.h"
#include "plandata/unit_counts.h"

#include <algorithm>
#include <cstdlib>

namespace korva::exchange {

namespace {

// Hands f the direct children called name, in document order. Deeper levels are not searched, and
// without a match f is not called, so a missing part of the XML passes silently.
template <class F>
void forChildren(const XmlElement& e, std::string_view name, F f)
{
    for (const auto& c : e.children)
        if (c.name == name)
            f(c);
}

// Goes down exactly two levels, from a list element to its items. If the list element occurs more
// than once under e, the items of all occurrences are visited one after the other.
template <class F>
void forGrandChildren(const XmlElement& e, std::string_view list, std::string_view item, F f)
{
    forChildren(e, list, [&](const XmlElement& l) { forChildren(l, item, f); });
}

// An unlisted code falls to "p". That includes 0, which ReadGradeElement passes as the default for
// a missing value, so an element without a lesson kind is read as "p".
const char* artOf(std::int32_t code)
{
    switch (code) {
    case 1: return "x";
    case 2: return "o";
    case 10: return "w";
    case 12: return "+";
    case 20: return "f";
    default: return "p";
    }
}

// An unlisted code gives an empty area. ReadGradeElement compares the result with "IF", "WS" and
// "PS", so an empty one sets off none of the special treatments there.
const char* areaOf(std::int32_t code)
{
    switch (code) {
    case 1: return "IF";
    case 2: return "P";
    case 3: return "WS";
    case 4: return "PS";
    case 7: return "S";
    default: return "";
    }
}

} // namespace

// If the file cannot be loaded, the result is false before any table has been touched.
bool tasvdaten::ReadGradeExport(const std::string& path, bool add)
{
    XmlElement root;
    if (!LoadXml(path, root))
        return false;
    return ReadGradeExportXml(root, add);
}

// Reads the parts in document order, then resolves the enrolments in a fixed order: element
// indices, member sets, counts. Each of these steps uses the result of the one before. A person
// record reaches the teachers that are in the table by then, since it finds them by the PersonId
// that ReadGradeTeacher stores.
bool tasvdaten::ReadGradeExportXml(const XmlElement& root, bool add)
{
    for (const auto& part : root.children) {
        if (part.name == "schulen")
            forChildren(part, "schule", [&](const XmlElement& s) { ReadGradeSchool(s, add); });
        else if (part.name == "lehrkraftdaten_nicht_schulbezogen_liste")
            forChildren(part, "lehrkraftdaten_nicht_schulbezogen", [&](const XmlElement& p) { ReadGradePerson(p); });
    }
    // The enrolments come in with the class groups, before the elements of the school have been
    // read, so they hold only the XML id of their element. The table index can be looked up only
    // now; an id without an element gets 0 and is passed over by ApplyEnrolments.
    for (std::size_t i = 1; i <= Belegungen.count; ++i)
        Belegungen[i].Element = FindElementByXmlId(Belegungen[i].ElementXmlId);
    ApplyEnrolments();
    CountElementPupils();
    // The second step runs only if the first succeeded, and the result is false as soon as one of
    // them fails.
    return SplitPlaceholderTeachers() && SplitTwinElements();
}

// The order of the four lists matters. Class leaders are found by the XmlId of a teacher, so
// teachers come first. Elements refer to teachers, class groups and subjects by id, so they come
// last.
void tasvdaten::ReadGradeSchool(const XmlElement& school, bool add)
{
    const std::string number = ValueAsText(school, "schulnummer");
    forGrandChildren(school, "lehrkraefte", "lehrkraft", [&](const XmlElement& e) { ReadGradeTeacher(e, add); });
    forGrandChildren(school, "klassen", "klasse", [&](const XmlElement& e) { ReadGradeClass(e, number, add); });
    forGrandChildren(school, "faecher", "fach", [&](const XmlElement& e) { ReadGradeSubject(e, add); });
    forGrandChildren(school, "unterrichtselemente", "unterrichtselement",
                     [&](const XmlElement& e) { ReadGradeElement(e, add); });
}

// A teacher already in the table keeps all fields except the two ids, in both modes. An unknown
// one is appended with add and otherwise skipped.
void tasvdaten::ReadGradeTeacher(const XmlElement& e, bool add)
{
    tulehrer t;
    t.Kennung = ValueAsText(e, "namenskuerzel");
    t.Kuerzel = t.Kennung.view().substr(0, 5);
    t.XmlId = ValueAsInteger(e, "xml_id", 0);
    t.PersonId = ValueAsInteger(e, "lehrkraftdaten_nicht_schulbezogen_id", 0);
    // The search must not create an entry itself, because the complete record t is appended below.
    const std::int32_t found = FindOrAddTeacher(t.Kennung.view(), false);
    if (found != 0) {
        Lehrer[found].XmlId = t.XmlId;
        Lehrer[found].PersonId = t.PersonId;
    } else if (add) {
        Lehrer.append(t);
    }
}

// Collects what all groups of a class share in templ and lets ReadGradeClassGroup make one table
// entry per group from it. A class without groups leaves no entry.
void tasvdaten::ReadGradeClass(const XmlElement& e, const std::string& schoolNumber, bool add)
{
    tuklasse templ;
    templ.Name = ValueAsText(e, "klassenname");
    templ.Klassenart = static_cast<std::uint16_t>(ValueAsInteger(e, "klassenart", 0));
    templ.Schulnummer = schoolNumber;
    templ.Kuerzel = templ.Name.view().substr(0, 5);
    // The leaders must be read before the groups, because each group copies templ as it stands at
    // that moment.
    forGrandChildren(e, "klassenleitungen", "klassenleitung", [&](const XmlElement& l) { ReadGradeClassLeader(l, templ); });
    forGrandChildren(e, "klassengruppen", "klassengruppe", [&](const XmlElement& g) { ReadGradeClassGroup(g, templ, add); });
}

// Writes the leader into the template, not into the table. An id that is missing or fits no
// teacher leaves templ unchanged, and so does any kind other than "K" and "S". Of several entries
// of the same kind the last one stays.
void tasvdaten::ReadGradeClassLeader(const XmlElement& e, tuklasse& templ)
{
    const std::int32_t id = ValueAsInteger(e, "lehrkraft_id", 0);
    if (id == 0)
        return;
    std::int32_t teacher = 0;
    for (std::int32_t i = 1; i <= Lehrer.count; ++i)
        if (Lehrer[i].XmlId == id)
            teacher = i;
    if (teacher == 0)
        return;
    const std::string art = ValueAsText(e, "klassenleitung_art");
    if (art == "K")
        templ.Klassenleitung = Lehrer[teacher].Kennung;
    else if (art == "S")
        templ.Stellvertretung = Lehrer[teacher].Kennung;
}

// Finds the entry of the group by name, group and school, and stores the XML id by which
// ReadGradeElement later finds the class. With add an unknown group is appended; without it the
// first class of the same name stands in, whatever its group. If there is none either, the pupils
// of the group and their enrolments are skipped too.
void tasvdaten::ReadGradeClassGroup(const XmlElement& e, const tuklasse& templ, bool add)
{
    tuklasse g = templ;
    g.Gruppe = ValueAsText(e, "kennung");
    g.XmlId = ValueAsInteger(e, "xml_id", 0);
    // CheckedNumber is not given a position, so the line is set just before the call.
    m_line = static_cast<std::size_t>(e.line);
    // The file gives the grade times ten, with a last digit that the integer division drops: 105
    // becomes 10. The upper limit of 2549 keeps the result at 254 or below.
    g.Jahrgang = static_cast<std::uint16_t>(CheckedNumber(ValueAsText(e, "jahrgangsstufe"), 0, 0, 2549, "Jahrgangsstufe") / 10);
    g.Schuelerzahl = 0;
    std::int32_t c = FindOrAddClass(g.Name.view(), g.Gruppe.view(), "-", g.Schulnummer.view(), false);
    if (c != 0) {
        Klassen[c].XmlId = g.XmlId;
    } else if (add) {
        c = Klassen.append(g);
    } else {
        // The loop stops at the first hit, because c is part of its condition.
        for (std::int32_t i = 1; i <= Klassen.count && c == 0; ++i)
            if (Klassen[i].Name == g.Name)
                c = i;
        if (c != 0)
            Klassen[c].XmlId = g.XmlId;
    }
    if (c == 0)
        return;
    // The count comes from the list itself and replaces the former number. It includes pupils for
    // whom ReadGradePupil got no table entry, and a group without a list ends up with 0.
    int pupils = 0;
    forGrandChildren(e, "schuelerliste", "schuelerin", [&](const XmlElement& p) {
        ReadGradePupil(p, c, add);
        ++pupils;
    });
    Klassen[c].Schuelerzahl = static_cast<std::uint16_t>(pupils);
}

// Enters the pupil and notes one enrolment for each element number below the attended subjects.
// The element itself is not looked up here; ReadGradeExportXml does that once all elements are
// known.
void tasvdaten::ReadGradePupil(const XmlElement& e, std::int32_t klasse, bool add)
{
    tuschueler rec;
    rec.Familienname = ValueAsText(e, "familienname");
    rec.Vornamen = ValueAsText(e, "vornamen");
    rec.Geschlecht = static_cast<std::uint8_t>(ValueAsInteger(e, "geschlecht", 0));
    // Class and group are taken from the table entry, not from the XML. When a group was matched
    // by class name alone, the pupil thus gets the group that the table knows, and
    // MergeClassGroups can find it by these two texts.
    rec.Klasse = Klassen[klasse].Name;
    rec.Gruppe = Klassen[klasse].Gruppe;
    rec.XmlId = ValueAsInteger(e, "xml_id", 0);
    // Pupils and their enrolments come in in both modes: updating only leaves the tables of
    // the lesson distribution as they were read.
    const std::int32_t p = FindOrAddPupil(rec, true);
    if (p == 0)
        return;
    forGrandChildren(e, "besuchte_faecher", "besuchtes_fach", [&](const XmlElement& f) {
        forChildren(f, "unterrichtselemente", [&](const XmlElement& list) {
            for (const auto& item : list.children) {
                // The default 0 turns text that is not a number into an invalid id, so it gets the
                // same message as a zero or negative one. A valid id is dropped without a message
                // once the enrolment table is full.
                const std::int32_t id = ParseWholeNumber(item.text, 0);
                if (id <= 0)
                    Meldungen.push_back("Zeile " + std::to_string(item.line) + ": \"" + item.text +
                                        "\" ist keine Nummer eines Unterrichtselements.");
                if (id > 0 && !Belegungen.full())
                    Belegungen.append({p, id, klasse, 0});
            }
        });
    });
}

// Matches by the short form alone, not by id. A new subject starts with column "1"; further
// columns are made by ReadGradeElement when an element asks for them.
void tasvdaten::ReadGradeSubject(const XmlElement& e, bool add)
{
    tufach f;
    const std::string kurz = ValueAsText(e, "kurzform");
    const std::string lang = ValueAsText(e, "langform");
    f.Kennung = kurz;
    f.Name = lang;
    f.Bezeichnung = lang;
    f.Fachgruppe = "1";
    f.Kuerzel = kurz.substr(0, 5);
    f.XmlId = ValueAsInteger(e, "xml_id", 0);
    bool any = false;
    // The loop does not stop at the first hit, because a subject may stand in the table once per
    // column. All these entries must carry the same XmlId, since ReadGradeElement searches by id
    // and column together.
    for (std::int32_t i = 1; i <= Faecher.count; ++i)
        if (Faecher[i].Kennung == f.Kennung) {
            Faecher[i].XmlId = f.XmlId;
            any = true;
        }
    if (!any && add)
        Faecher.append(f);
}

// Builds the complete element first, in both modes. With add it is appended; without add it serves
// only to recognise an element of the table, which then receives the XmlId. Teacher, class and
// subject must therefore be resolved before the comparison near the end.
void tasvdaten::ReadGradeElement(const XmlElement& x, bool add)
{
    tuelement e;
    e.Art = artOf(ValueAsInteger(x, "unterrichtsart", 0));
    e.Bereich = areaOf(ValueAsInteger(x, "bereich", 0));
    e.Stunden = ValueAsWholeNumber(x, "stunden", 0);
    // CheckedNumber is called here only for its check; its result is not used. Hours outside 0 to
    // 99 count as 0, so 120 hours are read as 0 and not as 99.
    if (e.Stunden < 0 || e.Stunden > 99) {
        m_line = static_cast<std::size_t>(x.line);
        CheckedNumber(ValueAsText(x, "stunden"), 0, 0, 99, "Stunden");
        e.Stunden = 0;
    }
    e.Wissenschaftlich = ValueAsBoolean(x, "ist_wissenschaftlich") ? "1" : "0";
    e.XmlId = ValueAsInteger(x, "xml_id", 0);
    std::string coupling;
    if (const XmlElement* k = x.child("koppel"))
        coupling = ValueAsText(*k, "kurzform");
    // Without add an unknown coupling is not created.
    if (!coupling.empty())
        e.Koppel = FindOrAddCoupling(coupling, add);
    if (e.Art == "o")
        e.Kurs = ValueAsText(x, "bezeichnung");

    // Subject by id and subject column; a new column of a known subject is a subject of its own.
    const std::int32_t fachId = ValueAsInteger(x, "fach_id", 0);
    const std::string column = ValueAsText(x, "fachspalte");
    for (std::int32_t i = 1; i <= Faecher.count; ++i)
        if (Faecher[i].XmlId == fachId && Faecher[i].Fachgruppe == column)
            e.Fach = i;
    // If the id is known but not the column, the subject is copied under the new column. With
    // subject 5 in column "1" and an element asking for column "2", a second entry with the same
    // id and column "2" arises. When the table is full the element uses the entry found by id.
    // Without add the subject stays 0.
    if (e.Fach == 0 && add) {
        std::int32_t base = 0;
        for (std::int32_t i = 1; i <= Faecher.count; ++i)
            if (Faecher[i].XmlId == fachId)
                base = i;
        if (base != 0) {
            if (!Faecher.full()) {
                tufach copy = Faecher[base];
                copy.Fachgruppe = column;
                e.Fach = Faecher.append(copy);
                // The copy still has the short name of its base entry, so two subjects would share
                // it without this step.
                MakeSubjectShortNameUnique(e.Fach);
            } else {
                e.Fach = base;
            }
        }
    }

    const std::int32_t groupId = ValueAsInteger(x, "klassengruppe_id", 0);
    // An element without a class group gets a pseudo class according to its kind. For "x" and "+"
    // this happens regardless of the options, for the others only if the matching option is set.
    // The pseudo class is created even without add.
    if (groupId == 0) {
        const std::string art = e.Art.str();
        const char* pseudo = nullptr;
        if (art == "x")
            pseudo = "WP";
        else if (art == "o" && OptOberstufe)
            pseudo = "Q";
        else if (art == "+")
            pseudo = "Plus";
        else if (art == "f" && OptFoerder)
            pseudo = "Foer";
        else if (art == "w" && OptWahlkurs)
            pseudo = "Wku";
        else if (art == "p" && e.Bereich == "IF" && OptIntensivierung)
            pseudo = "Int";
        if (pseudo)
            e.Klasse = FindOrAddClass(pseudo, "", "-", "", true);
    }
    if (e.Klasse == 0) {
        for (std::int32_t i = 1; i <= Klassen.count; ++i)
            if (Klassen[i].XmlId == groupId)
                e.Klasse = i;
        // An element that still has no class goes to the collecting class only if the option is
        // set; otherwise its class stays 0.
        if (e.Klasse == 0 && OptSonstiges)
            e.Klasse = FindOrAddClass("Sons", "", "-", "", true);
    }
    // Seminar courses move from their class to one per grade, named after grade and area: grade 11
    // with area "WS" gives "11W", with "PS" "11P". Without add a missing seminar class is not
    // created, and the element keeps the class it had.
    if (OptSeminarklassen && e.Klasse != 0 && (e.Bereich == "WS" || e.Bereich == "PS")) {
        // A copy, so that its values do not depend on what FindOrAddClass does to the table.
        const tuklasse g = Klassen[e.Klasse];
        const std::string name = std::to_string(g.Jahrgang) + (e.Bereich == "WS" ? "W" : "P");
        const std::int32_t s = FindOrAddClass(name, "", "-", "", add);
        if (s != 0) {
            Klassen[s].Klassenart = g.Klassenart;
            Klassen[s].Jahrgang = g.Jahrgang;
            e.Klasse = s;
        }
    }

    const std::int32_t teacherId = ValueAsInteger(x, "lehrkraft_id", 0);
    // Elements without a teacher share one placeholder and are counted with their hours. The hours
    // have been checked by now, so rejected values add 0. SplitPlaceholderTeachers runs later, at
    // the end of ReadGradeExportXml.
    if (teacherId == 0) {
        e.Lehrer = FindOrAddTeacher("??1", true);
        ++OhneLehrkraftZahl;
        OhneLehrkraftStunden = static_cast<std::uint16_t>(OhneLehrkraftStunden + e.Stunden);
    }
    if (e.Lehrer == 0)
        for (std::int32_t i = 1; i <= Lehrer.count; ++i)
            if (Lehrer[i].XmlId == teacherId)
                e.Lehrer = i;

    if (!add) {
        // Searches from the end, so the last element with the same teacher, class and subject gets
        // the id. Hours and coupling play no part, and an element without a counterpart is dropped
        // without a message.
        for (std::int32_t i = Elemente.count; i >= 1; --i) {
            tuelement& o = Elemente[i];
            if (o.Lehrer == e.Lehrer && o.Klasse == e.Klasse && o.Fach == e.Fach) {
                o.XmlId = e.XmlId;
                break;
            }
        }
        return;
    }
    Elemente.append(std::move(e));
}

// Adds names and sex to teachers already in the table. The search runs on after a hit, because
// several teacher entries may carry the same PersonId.
void tasvdaten::ReadGradePerson(const XmlElement& e)
{
    const std::int32_t id = ValueAsInteger(e, "xml_id", 0);
    // Teachers without a link to a person record hold PersonId 0. A record without an id would
    // match all of them and overwrite their names.
    if (id <= 0)
        return;
    const std::int32_t sex = ValueAsInteger(e, "geschlecht", 0);
    for (std::int32_t i = 1; i <= Lehrer.count; ++i) {
        tulehrer& t = Lehrer[i];
        if (t.PersonId != id)
            continue;
        t.Name = ValueAsText(e, "familienname");
        t.Rufname = ValueAsText(e, "rufname");
        // The person list counts 1 as male and 2 as female, the teacher table the other way round.
        t.Geschlecht = static_cast<std::uint8_t>(sex == 1 ? 2 : sex == 2 ? 1 : sex);
    }
}

// Gives the first element with this id, or 0. After SplitElement both parts carry the same id, and
// the search then returns the part with the lower index.
std::int32_t tasvdaten::FindElementByXmlId(std::int32_t id) const
{
    for (std::int32_t i = 1; i <= Elemente.count; ++i)
        if (Elemente[i].XmlId == id)
            return i;
    return 0;
}

// Members are kept as a set of pupil indices, so a pupil who is enrolled in the same element twice
// counts once. Enrolments whose element was not found are skipped. Members already in the set stay
// there.
void tasvdaten::ApplyEnrolments()
{
    for (std::size_t i = 1; i <= Belegungen.count; ++i) {
        const tubelegung& b = Belegungen[i];
        if (Schueler.valid(b.Schueler) && Elemente.valid(b.Element))
            IncludeSetMember(static_cast<std::size_t>(b.Schueler), Elemente[b.Element].Teilnehmer);
    }
}

// Derives the count from the member set and overwrites the old value, so it must run after
// ApplyEnrolments. An element without members gets 0.
void tasvdaten::CountElementPupils()
{
    for (std::size_t i = 1; i <= Elemente.count; ++i)
        Elemente[i].Schuelerzahl = static_cast<std::int32_t>(CountSetMembers(Elemente[i].Teilnehmer, 1, kAsvMaxSchueler));
}

// ---- course rails ----

std::int32_t tasvdaten::SplitElement(std::int32_t element, std::int32_t hours)
{
    // Divides an element in two and returns the index of the new part, or 0 with nothing changed
    // if the element is invalid or the table full. An element of 5 hours split with hours 3 keeps
    // 2, and the new part has 3. The caller must pass fewer hours than the element has. Both parts
    // lose their coupling; teacher, class, subject and members are the same in both.
    if (!Elemente.valid(element) || Elemente.full())
        return 0;
    tuelement copy = Elemente[element];
    copy.Stunden = hours;
    copy.Koppel = 0;
    Elemente[element].Stunden -= hours;
    Elemente[element].Koppel = 0;
    return Elemente.append(std::move(copy));
}

void tasvdaten::ReleaseRailCoupling(std::int32_t rail, std::int32_t coupling)
{
    // Takes all elements of a coupling out of one rail. Their Koppel stays, so the coupling lives
    // on independently of the rail.
    if (!Schienen.valid(rail))
        return;
    for (std::int32_t i = 1; i <= Elemente.count; ++i)
        if (Elemente[i].Koppel == coupling) {
            ExcludeSetMember(static_cast<std::size_t>(i), Schienen[rail].Elemente);
            Elemente[i].Schiene = 0;
        }
}

bool tasvdaten::BuildRailCouplings()
{
    // First pass: settles which elements belong to each rail. Koppel still means a coupling that
    // existed before the rails, which is why the couplings of the rails are assigned only in the
    // second pass. Otherwise an element in two rails would look already coupled when its second
    // rail is reached.
    for (std::int32_t r = 1; r <= Schienen.count; ++r) {
        // Parts appended by SplitElement during this loop already have the hours of the rail and
        // need no visit, so the end is fixed beforehand.
        const std::int32_t elementCount = Elemente.count;
        for (std::int32_t e = 1; e <= elementCount; ++e) {
            // Must be tested anew for each element, since ReleaseRailCoupling can remove elements
            // that the loop has yet to reach.
            if (!IsSetMember(static_cast<std::size_t>(e), Schienen[r].Elemente))
                continue;
            tuelement& el = Elemente[e];
            const std::int32_t hours = Schienen[r].Stunden;
            if (el.Koppel != 0) {
                const std::int32_t koppel = el.Koppel;
                // A coupling moves into a rail only as a whole and with equal hours. If one course
                // differs, the entire coupling leaves the rail.
                if (el.Stunden != hours) {
                    ReleaseRailCoupling(r, koppel);
                    continue;
                }
                // Later rails that hold other courses of this coupling.
                TSlotSet later;
                // The later rails are only collected at first, because one with other hours
                // forbids the union. With courses of a coupling in rails 1 and 3, both of 4 hours,
                // rail 3 is merged into rail 1. If rail 3 has 3 hours, the coupling leaves rail 1
                // and is looked at again when the loop reaches rail 3.
                bool sameHours = true;
                for (std::int32_t q = r + 1; q <= Schienen.count; ++q)
                    for (std::int32_t j = 1; j <= Elemente.count; ++j)
                        if (Elemente[j].Koppel == koppel && IsSetMember(static_cast<std::size_t>(j), Schienen[q].Elemente) &&
                            !IsSetMember(static_cast<std::size_t>(j), Schienen[r].Elemente)) {
                            IncludeSetMember(static_cast<std::size_t>(q), later);
                            if (Schienen[q].Stunden != hours)
                                sameHours = false;
                        }
                if (!sameHours) {
                    ReleaseRailCoupling(r, koppel);
                    continue;
                }
                // Courses of the coupling that were in no rail at all join this one too.
                for (std::int32_t j = 1; j <= Elemente.count; ++j)
                    if (Elemente[j].Koppel == koppel)
                        IncludeSetMember(static_cast<std::size_t>(j), Schienen[r].Elemente);
                // Goes downwards because the last rail fills the gap. With five rails and 3 and 5
                // to be merged, 5 goes first and then rail 4 moves to place 3. The moved rail has
                // already been checked, and as its new place is above r, the outer loop still
                // reaches it.
                for (std::int32_t q = Schienen.count; q > r; --q) {
                    if (!IsSetMember(static_cast<std::size_t>(q), later))
                        continue;
                    UniteSets(Schienen[r].Elemente, Schienen[q].Elemente, Schienen[r].Elemente);
                    Schienen[q] = Schienen[Schienen.count];
                    --Schienen.count;
                }
            } else if (hours < el.Stunden) {
                // The rail takes the new part, the remainder stays outside it and can serve a
                // later rail. An element of 6 hours in a rail of 4 gives a part of 4 hours in the
                // rail and 2 hours in the old element.
                const std::int32_t k = SplitElement(e, hours);
                if (k == 0) {
                    SplitTwinElements();
                    return false;
                }
                Elemente[k].Schiene = r;
                ExcludeSetMember(static_cast<std::size_t>(e), Schienen[r].Elemente);
                IncludeSetMember(static_cast<std::size_t>(k), Schienen[r].Elemente);
            } else {
                el.Schiene = r;
            }
        }
        // Written again from the final set, as unions bring in elements that the loop above did
        // not mark, and rails may have moved to another number.
        for (std::int32_t j = 1; j <= Elemente.count; ++j)
            if (IsSetMember(static_cast<std::size_t>(j), Schienen[r].Elemente))
                Elemente[j].Schiene = r;
    }
    SplitTwinElements();
    // Second pass: each rail becomes a coupling with its own name, which replaces any former
    // coupling of its elements. If a coupling cannot be created the result is false, and the rails
    // before it keep theirs.
    for (std::int32_t r = 1; r <= Schienen.count; ++r) {
        const std::int32_t c = FindOrAddCoupling(Schienen[r].Bezeichnung, true);
        if (c == 0)
            return false;
        for (std::int32_t j = 1; j <= Elemente.count; ++j)
            if (IsSetMember(static_cast<std::size_t>(j), Schienen[r].Elemente))
                Elemente[j].Koppel = c;
    }
    return true;
}

// ---- class groups ----

void tasvdaten::MergeClassGroups(std::string_view name)
{
    // Joins all entries of this name into the first one. The others are blanked but not removed,
    // so the indices of the classes behind them, which elements hold, stay valid. An unknown name
    // changes nothing.
    std::int32_t a = 0;
    for (std::int32_t i = 1; i <= Klassen.count && a == 0; ++i)
        if (Klassen[i].Name == name)
            a = i;
    if (a == 0)
        return;
    for (std::int32_t i = a + 1; i <= Klassen.count; ++i) {
        if (Klassen[i].Name != name)
            continue;
        for (std::int32_t j = 1; j <= Elemente.count; ++j) {
            tuelement& ej = Elemente[j];
            if (ej.Klasse != i)
                continue;
            std::int32_t partner = 0;
            // Only coupled elements can have a partner: same teacher, subject and coupling in the
            // first group. They are one lesson entered once per group, so 12 and 14 pupils become
            // one element with 26. Uncoupled elements remain separate lessons.
            if (ej.Koppel > 0)
                for (std::int32_t k = 1; k <= Elemente.count; ++k) {
                    const tuelement& ek = Elemente[k];
                    if (k != j && ek.Klasse == a && ek.Lehrer == ej.Lehrer && ek.Fach == ej.Fach && ek.Koppel == ej.Koppel)
                        partner = k;
                }
            if (partner == 0) {
                // From here on the element belongs to the first group and can itself be the
                // partner of a later one.
                ej.Klasse = a;
                continue;
            }
            Elemente[partner].Schuelerzahl += ej.Schuelerzahl;
            UniteSets(Elemente[partner].Teilnehmer, ej.Teilnehmer, Elemente[partner].Teilnehmer);
            // The absorbed element stays in the table without class and subject, so that the other
            // elements keep their indices.
            ej.Klasse = 0;
            ej.Fach = 0;
        }
        // Pupils refer to their group by text, not by index. This must happen before the name and
        // group of the entry are cleared below.
        for (std::size_t p = 1; p <= Schueler.count; ++p)
            if (Schueler[p].Klasse == name && Schueler[p].Gruppe == Klassen[i].Gruppe)
                Schueler[p].Gruppe = Klassen[a].Gruppe;
        Klassen[a].Schuelerzahl = static_cast<std::uint16_t>(Klassen[a].Schuelerzahl + Klassen[i].Schuelerzahl);
        Klassen[i].Name.clear();
        Klassen[i].Gruppe.clear();
        Klassen[i].Kuerzel.clear();
    }
    Klassen[a].Kuerzel = name.substr(0, 5);
}

// True only for the first of at least two entries with the same name. With the names 9a, 9b, 9a
// only the first entry qualifies: 9b has no second entry, and the last 9a has one before it.
bool tasvdaten::IsFirstOfSameName(std::int32_t klasse) const
{
    if (!Klassen.valid(klasse))
        return false;
    bool other = false;
    for (std::int32_t i = 1; i <= Klassen.count; ++i) {
        if (i == klasse || Klassen[i].Name != Klassen[klasse].Name)
            continue;
        if (i < klasse)
            return false;
        other = true;
    }
    return other;
}

// The class is looked up in the base plan with its full name as the short name, and it must have
// neither a parent class nor a first part class. Without a base plan or a match the result is
// false.
bool tasvdaten::IsPlainPlanClass(std::int32_t klasse) const
{
    if (!Klassen.valid(klasse) || !Basisplan)
        return false;
    const tkla2* c = Basisplan->schoolClass(FindEntityByShortName(*Basisplan, EntityKind::Classes, Klassen[klasse].Name.view()));
    return c && c->Stammklasse == 0 && c->Teilklassen[1] == 0;
}

// ---- transfers into the base plan ----

void tasvdaten::TransferPupilCounts()
{
    // The two plans number their classes, teachers and subjects independently, so each reference
    // is translated through its short name. A unit for which one of the three is unknown in the
    // base plan is left out.
    if (!Basisplan || !Zielplan)
        return;
    tdaten2& base = *Basisplan;
    const tdaten2& target = *Zielplan;
    for (std::size_t u = 1; u <= target.EinheitenZahl; ++u) {
        const TEinheit* tu = target.unit(u);
        if (!tu)
            continue;
        const auto k = FindEntityByShortName(base, EntityKind::Classes, GetEntityShortName(target, EntityKind::Classes, tu->Klasse));
        const auto l = FindEntityByShortName(base, EntityKind::Teachers, GetEntityShortName(target, EntityKind::Teachers, tu->Lehrer));
        const auto f = FindEntityByShortName(base, EntityKind::Subjects, GetEntityShortName(target, EntityKind::Subjects, tu->Fach));
        if (k == 0 || l == 0 || f == 0)
            continue;
        if (TEinheit* b = base.unit(FindNextLessonUnit(base, l, k, f, 1)))
            b->Schuelerzahl = tu->Schuelerzahl;
    }
}

void tasvdaten::TransferCourseMembers(const TAuswahlMenge& grades)
{
    // Carries over member lists for units of the chosen grades. Units with the same subject label
    // take precedence, and there may be several of them in the base plan; the stored assignment of
    // units is used only if no label matched.
    if (!Basisplan || !Zielplan)
        return;
    const tdaten2& target = *Zielplan;
    for (std::size_t u = 1; u <= target.EinheitenZahl; ++u) {
        const TEinheit* tu = target.unit(u);
        if (!tu || !target.personList(tu->Schuelerliste))
            continue;
        const tkla2* k = target.schoolClass(tu->Klasse);
        // Grades are stored shifted by one in the set, so grade 11 is member 12 and grade 0 is
        // member 1.
        if (!k || !IsSetMember(std::size_t(k->Jahrgangsstufe) + 1, grades))
            continue;
        bool labelled = false;
        if (!tu->FachBezeichner.empty())
            for (std::size_t b = 1; b <= Basisplan->EinheitenZahl; ++b)
                if (const TEinheit* bu = Basisplan->unit(b); bu && bu->FachBezeichner == tu->FachBezeichner) {
                    TransferUnitMembers(u, b);
                    labelled = true;
                }
        if (!labelled && u < EinheitenZielBasis.size()) {
            // Only the lower 16 bits hold the number of the base unit; 0 means that there is none.
            const std::size_t b = static_cast<std::size_t>(EinheitenZielBasis[u]) & 0xFFFF;
            if (b > 0)
                TransferUnitMembers(u, b);
        }
    }
}

void tasvdaten::TransferUnitMembers(std::size_t targetUnit, std::size_t baseUnit)
{
    // Makes the members of the base unit equal those of the target unit. The first pass goes
    // through the pupils of the target plan, the second through the remaining members of the base
    // list. Pupils are matched by FindPupil, as their numbers differ between the plans.
    tdaten2& base = *Basisplan;
    const tdaten2& target = *Zielplan;
    const TEinheit* tu = target.unit(targetUnit);
    if (!tu || !base.unit(baseUnit))
        return;
    const TPersonenliste* tl = target.personList(tu->Schuelerliste);
    auto inTarget = [&](std::size_t p) { return tl && IsSetMember(p, tl->Menge); };
    for (std::size_t p = 1; p <= target.SchuelerZahl; ++p) {
        const TSchueler* tp = target.pupil(p);
        if (!tp)
            continue;
        if (inTarget(p)) {
            const std::uint16_t list = GetUnitPupilList(base, baseUnit);
            const std::uint16_t bp = FindOrAddBasePupil(*tp, true);
            if (list != 0 && bp != 0)
                IncludeSetMember(bp, base.personList(list)->Menge);
        } else {
            // Pupils outside the course are only searched for, never added; otherwise each
            // transfer would fill the base plan with pupils it does not need.
            const std::uint16_t bp = FindOrAddBasePupil(*tp, false);
            if (TPersonenliste* bl = base.personList(base.unit(baseUnit)->Schuelerliste); bl && bp != 0)
                ExcludeSetMember(bp, bl->Menge);
        }
    }
    // The first pass cannot see members of the base list who do not exist in the target plan, so
    // they are removed here. The counts are brought up to date last, when the list is final.
    if (TPersonenliste* bl = base.personList(base.unit(baseUnit)->Schuelerliste)) {
        for (std::size_t q = 1; q < TAuswahlMenge::kMembers; ++q) {
            if (!IsSetMember(q, bl->Menge))
                continue;
            const TSchueler* bq = base.pupil(q);
            const std::uint16_t t = bq ? FindPupil(target, *bq, 1) : 0;
            if (t == 0 || !inTarget(t))
                ExcludeSetMember(q, bl->Menge);
        }
        UpdateUnitPupilCounts(base, baseUnit);
    }
}

// Returns the number of the pupil in the base plan. The result is 0 if there is none and none may
// be added, or if no further pupil can be appended.
std::uint16_t tasvdaten::FindOrAddBasePupil(const TSchueler& targetPupil, bool add)
{
    tdaten2& base = *Basisplan;
    const std::uint16_t found = FindPupil(base, targetPupil, 1);
    if (found != 0 || !add)
        return found;
    const std::uint16_t n = AppendPupil(base);
    if (n == 0)
        return 0;
    TSchueler* p = base.pupil(n);
    p->Name = targetPupil.Name;
    p->Vorname = targetPupil.Vorname;
    p->Klasse = targetPupil.Klasse.view().substr(0, 5);
    p->Jahrgang = targetPupil.Jahrgang;
    p->Geschlecht = targetPupil.Geschlecht;
    return n;
}

} // namespace korva::exchange
