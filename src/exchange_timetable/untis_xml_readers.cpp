// The XML export: time grid, rooms, subjects, teachers, classes and lessons, each read from its
// section of the document, with placeholder entries for lessons that lack a teacher, class or
// subject.

#include "exchange_timetable/untis_import.h"

#include "basedata/renumbering.h"
#include "exchange_admin/exchange_encoding.h"
#include "plandata/entity_kinds.h"
#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/record_defaults.h"
#include "plandata/settings_helpers.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace korva::exchange {

namespace {

std::string_view xmlCut(std::string_view s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }

std::string text(const XmlElement& e, std::string_view child)
{
    const XmlElement* c = e.child(child);
    return c ? c->text : std::string();
}

int integer(const XmlElement& e, std::string_view child, int def)
{
    const XmlElement* c = e.child(child);
    return c ? ParseUntisInt(c->text, def) : def;
}

std::string childId(const XmlElement& e, std::string_view child)
{
    const XmlElement* c = e.child(child);
    return c ? c->attribute("id") : std::string();
}

std::string withoutPrefix(std::string_view id) { return id.size() > 3 ? std::string(id.substr(3)) : std::string(); }

// 0-based line index of an element for the protocol (0, no line, when the reader gave none).
std::size_t xmlLineIndex(const XmlElement& e) { return e.line > 1 ? static_cast<std::size_t>(e.line - 1) : 0; }

// An identifier without its kind's prefix ("Raum_ID RM1 beginnt nicht mit RM_"): the file was
// changed by hand or is no export of the kind.
std::string xmlBadIdText(std::string_view id, std::string_view idWord, std::string_view prefix)
{
    return std::string(idWord) + " " + std::string(id) + " beginnt nicht mit " + std::string(prefix)
         + ". Das Einlesen endet hier; die XML-Datei in UNTIS neu exportieren und unver\xE4ndert einlesen.";
}

// hhmm as minutes; hours of the first two characters, minutes of the next two.
int minutesOf(std::string_view hhmm, int& hours)
{
    hours = std::clamp(ParseUntisInt(hhmm.substr(0, std::min<std::size_t>(2, hhmm.size())), 0), 0, 23);
    const int minutes = hhmm.size() > 2 ? std::clamp(ParseUntisInt(hhmm.substr(2, 2), 0), 0, 59) : 0;
    return hours * 60 + minutes;
}

} // namespace

bool UntisImport::loadXml()
{
    if (m_xmlLoaded)
        return true;
    std::string error;
    if (!xmlLoader || !xmlLoader(m_fileName, m_xml, error)) {
        addText(error.empty() ? "Die XML-Datei kann nicht gelesen werden." : error);
        return false;
    }
    m_xmlLoaded = true;
    // Any well-formed document parses; one that holds none of the export's sections (a web page
    // saved under the name, another program's XML) would give an empty school without a word.
    static const char* const kSections[] = {"timeperiods", "rooms", "subjects", "teachers", "classes", "lessons"};
    const bool isExport = std::any_of(m_xml.children.begin(), m_xml.children.end(), [](const XmlElement& c) {
        return std::find(std::begin(kSections), std::end(kSections), c.name) != std::end(kSections);
    });
    if (!isExport) {
        addLine(kUntisError, 0, 0,
                "Die Datei " + SettingsTextFromPath(std::filesystem::path(m_fileName).filename())
                    + " ist kein XML-Export von UNTIS: ihr Dokumentelement <" + m_xml.name
                    + "> enth\xE4lt keinen der Abschnitte timeperiods, rooms, subjects, teachers, classes und lessons. "
                      "Erwartet wird der XML-Export von UNTIS; w\xE4hlen Sie diese Datei oder das passende Dateiformat.");
        return false;
    }
    reportXmlLeftOut();
    if (!m_xml.adjustedTexts.empty()) {
        std::string names;
        for (std::size_t i = 0; i < m_xml.adjustedTexts.size() && i < 20; ++i)
            names += (i == 0 ? "" : ", ") + m_xml.adjustedTexts[i].first + " (Zeile "
                   + std::to_string(m_xml.adjustedTexts[i].second) + ")";
        if (m_xml.adjustedTexts.size() > 20)
            names += " und " + std::to_string(m_xml.adjustedTexts.size() - 20) + " weitere";
        addLine(kUntisNote, 0, 0,
                "Zeichen, die Windows-1252 nicht kennt, wurden durch den n\xE4" "chsten Buchstaben (sonst \"?\") ersetzt: "
                    + names + ". Die Namen nach dem Einlesen in den Stammdaten pr\xFC" "fen.");
    }
    return true;
}

void UntisImport::reportXmlLeftOut()
{
    struct Read {
        const char* section;
        const char* element;
        const char* one;  // "bei 1 Lehrkraft"
        const char* many; // "bei 3 Lehrkr\xE4" "ften"
        std::vector<std::string_view> children;
    };
    static const Read kRead[] = {
        {"timeperiods", "timeperiod", "Zeitrasterstunde", "Zeitrasterstunden", {"day", "period", "label", "starttime", "endtime"}},
        {"rooms", "room", "Raum", "R\xE4umen", {"longname", "capacity"}},
        {"subjects", "subject", "Fach", "F\xE4" "chern", {"longname", "subject_room"}},
        {"teachers", "teacher", "Lehrkraft", "Lehrkr\xE4" "ften", {"surname", "forename", "title", "gender", "weektarget"}},
        {"classes", "class", "Klasse", "Klassen",
         {"longname", "class_level", "class_room", "studentsfemale", "studentsmale", "class_teacher"}},
        {"lessons", "lesson", "Unterricht", "Unterrichten", {"periods", "lesson_subject", "lesson_teacher", "lesson_classes", "times"}},
    };
    struct LeftOut {
        std::string name;
        const Read* of; // nullptr: a whole section
        std::size_t count;
    };
    // One line per kind of data the plan cannot take, with how often it occurs.
    std::vector<LeftOut> left;
    const auto count = [&left](const std::string& name, const Read* of, std::size_t n) {
        for (LeftOut& l : left)
            if (l.name == name && l.of == of) {
                l.count += n;
                return;
            }
        left.push_back({name, of, n});
    };
    for (const XmlElement& section : m_xml.children) {
        const auto read = std::find_if(std::begin(kRead), std::end(kRead), [&](const Read& r) { return section.name == r.section; });
        if (read == std::end(kRead)) {
            count(section.name, nullptr, section.children.size());
            continue;
        }
        for (const XmlElement& e : section.children) {
            if (e.name != read->element)
                continue;
            std::vector<std::string_view> seen;
            for (const XmlElement& c : e.children)
                if (std::find(read->children.begin(), read->children.end(), c.name) == read->children.end() &&
                    std::find(seen.begin(), seen.end(), c.name) == seen.end()) {
                    seen.push_back(c.name);
                    count(c.name, &*read, 1);
                }
        }
    }
    for (const LeftOut& l : left) {
        const std::string n = std::to_string(l.count);
        if (!l.of) {
            addLine(kUntisNote, 0, 0,
                    "Nicht \xFC" "bernommen: der Abschnitt <" + l.name + "> mit " + n
                        + (l.count == 1 ? " Eintrag" : " Eintr\xE4gen") + "; diese Daten kennt der Stundenplan nicht.");
            continue;
        }
        std::string text = "Nicht \xFC" "bernommen: die Angabe <" + l.name + "> bei " + n + " "
                         + (l.count == 1 ? l.of->one : l.of->many);
        if (std::string_view(l.of->element) == "lesson")
            text += l.count == 1 ? "; er wird ohne diese Angabe \xFC" "bernommen (im Wochenwechsel also jede Woche)"
                                 : "; sie werden ohne diese Angabe \xFC" "bernommen (im Wochenwechsel also jede Woche)";
        addLine(kUntisNote, 0, 0, text + ".");
    }
}

bool UntisImport::readXmlTimeGrid()
{
    if (!loadXml())
        return false;
    tdaten2& plan = *m_plan;
    SetDefaultWeek(plan);
    for (auto& day : plan.Stundenart)
        std::fill(day.begin(), day.end(), kStundenartUnbenutzt);
    plan.TageZahl = 0;
    plan.StundenProTag = 0;
    for (const XmlElement& section : m_xml.children) {
        if (section.name != "timeperiods")
            continue;
        for (const XmlElement& tp : section.children) {
            if (tp.name != "timeperiod")
                continue;
            const std::string id = tp.attribute("id");
            if (!id.starts_with("TP_")) {
                addLine(kUntisError, xmlLineIndex(tp), 0, xmlBadIdText(id, "TimePeriod_ID", "TP_"));
                return false;
            }
            const int day = integer(tp, "day", 0), period = integer(tp, "period", 0);
            if (day < 1 || day > 6 || period < 1 || period > 24) {
                addLine(kUntisError, xmlLineIndex(tp), 0,
                        "Fehler beim Zeitraster. Die Zeitrasterstunde " + id + " nennt Tag " + text(tp, "day") + " und Stunde "
                            + text(tp, "period") + "; es gibt nur die Tage 1 bis 6 und die Stunden 1 bis 24. Das Einlesen endet "
                              "hier; das Zeitraster in UNTIS berichtigen und neu exportieren.");
                return false;
            }
            plan.TageZahl = static_cast<std::uint16_t>(std::max<int>(plan.TageZahl, day));
            plan.StundenProTag = static_cast<std::uint16_t>(std::max<int>(plan.StundenProTag, period));
            plan.Tage[day].Kuerzel = xmlCut(GetWeekdayAbbreviation(static_cast<std::uint8_t>(day)), 7);
            // The label becomes the period's short name in the plan file and the grids; line
            // breaks of a pretty-printed file around it are no part of it.
            std::string label = text(tp, "label");
            label.erase(0, label.find_first_not_of(" \t\r\n"));
            label.erase(label.find_last_not_of(" \t\r\n") + 1);
            if (const std::string problem = ControlCharacterProblem(xmlCut(label, 7), "Stundenk\xFCrzel"); !problem.empty()) {
                addLine(kUntisError, xmlLineIndex(tp), 0, problem);
                return false;
            }
            const std::string shown = label.empty() ? std::to_string(period) : std::string(xmlCut(label, 7));
            plan.Stunden[period].Kuerzel = shown;
            plan.Stunden[period].Name = shown;
            int startHour = 0, endHour = 0;
            plan.Stunden[period].Beginn = static_cast<std::uint16_t>(minutesOf(text(tp, "starttime"), startHour));
            plan.Stunden[period].Ende = static_cast<std::uint16_t>(minutesOf(text(tp, "endtime"), endHour));
            plan.Stundenart[day][period] = startHour < 14 ? kStundenartVormittag : kStundenartNachmittag;
        }
    }
    std::uint32_t mask = 0;
    for (int p = 1; p < plan.StundenProTag; ++p)
        if (plan.Stunden[p].Ende + 5 < plan.Stunden[p + 1].Beginn &&
            plan.Stunden[p + 1].Beginn - plan.Stunden[p].Ende < 45)
            mask |= 1u << p;
    for (int d = 1; d <= std::max<int>(1, plan.TageZahl); ++d)
        plan.Tage[d].Pausen = mask;
    RenumberSlots(plan);
    return true;
}

namespace {

struct XmlKind {
    const char* section;
    const char* element;
    const char* prefix;
    const char* idWord; // "Raum_ID"
    const UntisKindWords* words;
    const char* shortNameWord; // names the identifier when it is refused
};


} // namespace

// The common walk of the four base-data sections: every entity element with a well-formed
// identifier becomes one new plan entry; `fill` completes it.
template <class Add, class Replace, class Fill>
static bool readXmlEntities(UntisImport& im, const XmlElement& root, const XmlKind& kind, UntisKeyTable& keys,
                            std::uint16_t& count, std::size_t capacity, Add add, Replace replace, Fill fill)
{
    for (const XmlElement& section : root.children) {
        if (section.name != kind.section)
            continue;
        for (const XmlElement& e : section.children) {
            if (e.name != kind.element)
                continue;
            const std::string id = e.attribute("id");
            if (!id.starts_with(kind.prefix)) {
                im.addLine(kUntisError, xmlLineIndex(e), 0, xmlBadIdText(id, kind.idWord, kind.prefix));
                return false;
            }
            const std::string name = withoutPrefix(id);
            // A control character would reach the plan file and the grids unseen.
            if (const std::string problem = ControlCharacterProblem(name, kind.shortNameWord); !problem.empty()) {
                im.addLine(kUntisError, xmlLineIndex(e), 0, problem);
                return false;
            }
            std::string shortName(xmlCut(name, 5));
            if (keys.find(shortName) != 0) {
                const std::string r = replace(name);
                im.addLine(kUntisWarning, xmlLineIndex(e), 0, UntisDuplicateText(*kind.words, name, r));
                if (!r.empty())
                    shortName = r;
            }
            if (count >= capacity || !add(shortName)) {
                im.addLine(kUntisError, xmlLineIndex(e), 0, UntisTableFullText(*kind.words, name));
                return false;
            }
            const std::uint16_t n = count;
            fill(e, n, name, shortName.empty() ? std::string_view(shortName) : std::string_view(shortName),
                 name.empty() ? std::string(shortName) : std::string(xmlCut(name, 7)));
        }
    }
    return true;
}

bool UntisImport::readXmlRooms()
{
    if (!loadXml())
        return false;
    tdaten2& plan = *m_plan;
    static const XmlKind kind{"rooms", "room", "RM_", "Raum_ID", &kUntisRoomWords, "Raumk\xFCrzel"};
    return readXmlEntities(
        *this, m_xml, kind, rooms, plan.RaeumeZahl, kMaxRaeume, [&](const std::string& s) { return AddRoom(plan, s); },
        [&](const std::string& s) { return makeRoomReplacement(s); },
        [&](const XmlElement& e, std::uint16_t n, const std::string& name, std::string_view shortName, const std::string& second) {
            InitRoom(plan, n);
            TRaum& r = *plan.room(n);
            r.Kuerzel = shortName;
            r.Planname = second;
            r.Langname = xmlCut(text(e, "longname"), 30);
            r.Platzzahl = static_cast<std::uint16_t>(std::clamp(integer(e, "capacity", 33), 0, 65535));
            rooms.add(shortName, n, name, "");
        });
}

bool UntisImport::readXmlSubjects()
{
    if (!loadXml())
        return false;
    tdaten2& plan = *m_plan;
    static const XmlKind kind{"subjects", "subject", "SU_", "Fach_ID", &kUntisSubjectWords, "Fachk\xFCrzel"};
    return readXmlEntities(
        *this, m_xml, kind, subjects, plan.FaecherZahl, kMaxFaecher, [&](const std::string& s) { return AddSubject(plan, s); },
        [&](const std::string& s) { return makeSubjectReplacement(s); },
        [&](const XmlElement& e, std::uint16_t n, const std::string& name, std::string_view shortName, const std::string& second) {
            InitSubject(plan, n);
            TFach& s = *plan.subject(n);
            s.Kuerzel = shortName;
            s.Planname = second;
            s.Langname = xmlCut(text(e, "longname"), 30);
            subjects.add(shortName, n, name, withoutPrefix(childId(e, "subject_room")));
        });
}

bool UntisImport::readXmlTeachers()
{
    if (!loadXml())
        return false;
    tdaten2& plan = *m_plan;
    static const XmlKind kind{"teachers", "teacher", "TR_", "Lehrkraft_ID", &kUntisTeacherWords, "Lehrerk\xFCrzel"};
    return readXmlEntities(
        *this, m_xml, kind, teachers, plan.LehrerZahl, kMaxLehrer, [&](const std::string& s) { return AddTeacher(plan, s); },
        [&](const std::string& s) { return makeTeacherReplacement(s); },
        [&](const XmlElement& e, std::uint16_t n, const std::string& name, std::string_view shortName, const std::string& second) {
            InitTeacher(plan, n);
            TLehrer& t = *plan.teacher(n);
            t.Kuerzel = shortName;
            t.Planname = second;
            std::string family(xmlCut(text(e, "surname"), 40));
            t.Vorname = xmlCut(text(e, "forename"), 40);
            teachers.add(shortName, n, name);
            if (const std::string title = text(e, "title"); !title.empty())
                family = std::string(xmlCut(title + " " + family, 40));
            t.Name = family;
            const std::string gender = text(e, "gender");
            // The export writes "F" for women; "W" is taken as well.
            t.Anrede = gender == "M" ? 2 : gender == "W" || gender == "F" ? 1 : 0;
            // Whole numbers are thousandths of an hour; the export also writes hours with
            // decimals ("26.000").
            const std::string target = text(e, "weektarget");
            double hours = 0;
            if (target.find('.') != std::string::npos && ParseUntisDecimal(target, hours))
                t.SollStunden = static_cast<std::uint16_t>(std::clamp(std::trunc(hours), 0.0, 65535.0));
            else
                t.SollStunden = static_cast<std::uint16_t>(std::clamp(integer(e, "weektarget", 0), 0, 65535) / 1000);
        });
}

bool UntisImport::readXmlClasses()
{
    if (!loadXml())
        return false;
    tdaten2& plan = *m_plan;
    static const XmlKind kind{"classes", "class", "CL_", "Klassen_ID", &kUntisClassWords, "Klassenk\xFCrzel"};
    const int half = programState().Def_KlStaerke / 2;
    return readXmlEntities(
        *this, m_xml, kind, classes, plan.KlassenZahl, kMaxKlassen, [&](const std::string& s) { return AddClass(plan, s); },
        [&](const std::string& s) { return makeClassReplacement(s); },
        [&](const XmlElement& e, std::uint16_t n, const std::string& name, std::string_view shortName, const std::string& second) {
            InitClass(plan, n);
            tkla2& k = *plan.schoolClass(n);
            k.Kuerzel = shortName;
            k.Planname = second;
            std::fill(k.Plan.begin(), k.Plan.end(), std::int16_t{0});
            k.ASVName = std::string(shortName);
            k.Langname = xmlCut(text(e, "longname"), 30);
            k.Jahrgangsstufe = static_cast<std::uint16_t>(std::clamp(integer(e, "class_level", 0), 0, 99));
            if (k.Jahrgangsstufe == 0)
                k.Jahrgangsstufe = GetGradeFromClassName(plan, n);
            if (k.Jahrgangsstufe == 0)
                addLine(kUntisNote, xmlLineIndex(e), 0, UntisNoGradeText(shortName));
            // The home room is named by the identifier of "class_room"; an element with text
            // only (older exports) keeps that text.
            const std::string homeRoomId = childId(e, "class_room");
            const std::string homeRoom = homeRoomId.empty() ? text(e, "class_room") : withoutPrefix(homeRoomId);
            classes.add(shortName, n, name, homeRoom);
            if (!homeRoom.empty())
                k.Klassenraum = findRoom(homeRoom);
            if (const std::string leader = withoutPrefix(childId(e, "class_teacher")); !leader.empty())
                k.Klassenleiter = FindEntityByShortName(plan, EntityKind::Teachers, leader);
            k.SchuelerzahlWeiblich = static_cast<std::uint16_t>(std::clamp(integer(e, "studentsfemale", half), 0, 999));
            k.SchuelerzahlMaennlich = static_cast<std::uint16_t>(std::clamp(integer(e, "studentsmale", half), 0, 999));
            k.Schuelerzahl = static_cast<std::uint16_t>(k.SchuelerzahlWeiblich + k.SchuelerzahlMaennlich);
        });
}

void UntisImport::createPlaceholders()
{
    tdaten2& plan = *m_plan;
    if (FindEntityByNamePrefix(plan, EntityKind::Teachers, "?U_L") == 0) {
        if (AddTeacher(plan, "?U_L"))
            teachers.add("?U_L", plan.LehrerZahl, "TR_?U_L");
        else
            addText("Der Ersatzlehrer f\xFCr fehlende Lehrereintr\xE4ge konnte nicht angelegt werden");
    }
    if (FindEntityByNamePrefix(plan, EntityKind::Classes, "?U_K") == 0) {
        if (AddClass(plan, "?U_K")) {
            plan.schoolClass(plan.KlassenZahl)->Klassenflags |= ClassFlag::Pseudo;
            classes.add("?U_K", plan.KlassenZahl, "CL_?U_K");
        } else {
            addText("Die Ersatzklasse f\xFCr fehlende Klasseneintr\xE4ge konnte nicht angelegt werden");
        }
    }
    if (FindEntityByNamePrefix(plan, EntityKind::Subjects, "?U_F") == 0) {
        if (AddSubject(plan, "?U_F"))
            subjects.add("?U_F", plan.FaecherZahl, "SU_?U_F");
        else
            addText("Das Ersatzfach f\xFCr fehlende Facheintr\xE4ge konnte nicht angelegt werden");
    }
}

void UntisImport::removeUnusedPlaceholders()
{
    tdaten2& plan = *m_plan;
    if (placeholderUses[0] == 0 && plan.LehrerZahl >= 1 && plan.teacher(1)->Kuerzel.view() == "?U_L") {
        DeleteTeacher(plan, 1);
        teachers.removeIndex(1);
    }
    if (placeholderUses[1] == 0 && plan.KlassenZahl >= 1 && plan.schoolClass(1)->Kuerzel.view() == "?U_K") {
        DeleteClass(plan, 1);
        classes.removeIndex(1);
    }
    if (placeholderUses[2] == 0 && plan.FaecherZahl >= 1 && plan.subject(1)->Kuerzel.view() == "?U_F") {
        DeleteSubject(plan, 1);
        subjects.removeIndex(1);
    }
}

bool UntisImport::readXmlLessons()
{
    if (!loadXml())
        return false;
    UntisLesson lesson;
    bool pending = false;
    const auto finish = [&] {
        if (pending)
            finishLesson(lesson);
        pending = false;
    };
    for (const XmlElement& section : m_xml.children) {
        if (section.name != "lessons")
            continue;
        for (const XmlElement& e : section.children) {
            if (e.name != "lesson")
                continue;
            const std::string id = e.attribute("id");
            if (!id.starts_with("LS_")) {
                addLine(kUntisError, xmlLineIndex(e), 0, xmlBadIdText(id, "Lesson_ID", "LS_"));
                return false;
            }
            const int number = std::max(ParseUntisInt(std::string_view(id).substr(3), 0), 0);
            if (number % 100 == 0 || !pending) {
                finish();
                lesson = UntisLesson{};
                lesson.number = static_cast<std::uint32_t>(number);
                pending = true;
            }
            const int nr = static_cast<int>(lesson.number);
            lesson.hours = integer(e, "periods", 0);
            if (lesson.hours <= 0) {
                addLine(kUntisWarning, xmlLineIndex(e), nr, UntisBadHoursText({}));
                lesson.hours = 2;
            }
            std::string subjectId = childId(e, "lesson_subject");
            if (subjectId.empty()) {
                subjectId = "SU_?U_F";
                ++placeholderUses[2];
            }
            const std::string subjectName = withoutPrefix(subjectId);
            std::uint16_t subject = findSubject(subjectName);
            if (subject != 0) {
                if (lesson.subjects.size() < kUntisLessonListMax)
                    lesson.subjects.push_back(subject);
            } else {
                addLine(kUntisWarning, xmlLineIndex(e), nr, UntisUnknownText(kUntisSubjectWords, subjectName, kUntisLessonRefused));
                lesson.refusals.push_back("unbekanntes Fach " + subjectName);
                lesson.ok = false;
            }
            std::uint16_t teacher = 0;
            if (e.child("lesson_teacher")) {
                const std::string teacherName = withoutPrefix(childId(e, "lesson_teacher"));
                teacher = findTeacher(teacherName);
                if (teacher != 0) {
                    if (std::find(lesson.teachers.begin(), lesson.teachers.end(), teacher) == lesson.teachers.end() &&
                        lesson.teachers.size() < 50)
                        lesson.teachers.push_back(teacher);
                } else {
                    addLine(kUntisWarning, xmlLineIndex(e), nr, UntisUnknownText(kUntisTeacherWords, teacherName, kUntisLessonRefused));
                    lesson.refusals.push_back("unbekannte Lehrkraft " + teacherName);
                    lesson.ok = false;
                }
            } else {
                teacher = findTeacher("?U_L");
                ++placeholderUses[0];
            }
            std::string classIds = childId(e, "lesson_classes");
            if (classIds.empty()) {
                classIds = "CL_?U_K";
                ++placeholderUses[1];
            }
            std::vector<std::uint16_t> elementClasses;
            for (std::size_t at = classIds.find("CL_"); at != std::string::npos;) {
                const std::size_t next = classIds.find("CL_", at + 3);
                std::string name = classIds.substr(at + 3, next == std::string::npos ? std::string::npos : next - at - 3);
                if (next != std::string::npos && !name.empty())
                    name.pop_back(); // the separating character
                if (const auto k = findClass(name)) {
                    elementClasses.push_back(k);
                    if (lesson.classes.size() < kUntisLessonListMax)
                        lesson.classes.push_back(k);
                } else {
                    // The lesson goes on for the classes the file declares; only a lesson
                    // left without any class is refused below.
                    addLine(kUntisWarning, xmlLineIndex(e), number, UntisUnknownText(kUntisClassWords, name, "sie wird aus dem Unterricht weggelassen"));
                    if (std::find(lesson.unknownClasses.begin(), lesson.unknownClasses.end(), name) == lesson.unknownClasses.end())
                        lesson.unknownClasses.push_back(name);
                }
                at = next;
            }
            if (elementClasses.empty()) {
                lesson.refusals.push_back("keine bekannte Klasse in \"" + classIds + "\"");
                lesson.ok = false;
            } else
                for (const std::uint16_t k : elementClasses)
                    if (lesson.elements.size() < kUntisLessonListMax)
                        lesson.elements.push_back({teacher, k, subject, 0});
            // Rooms recorded per teacher position by earlier elements stay with the time of the
            // same index; the times themselves are those of the last element.
            std::vector<UntisLesson::Time> previous = std::move(lesson.times);
            lesson.times.clear();
            const std::size_t position = static_cast<std::size_t>(
                std::find(lesson.teachers.begin(), lesson.teachers.end(), teacher) - lesson.teachers.begin()) + 1;
            if (const XmlElement* times = e.child("times"))
                for (const XmlElement& t : times->children) {
                    if (t.name != "time")
                        continue;
                    const int day = integer(t, "assigned_day", 0), period = integer(t, "assigned_period", 0);
                    const std::uint16_t room = findRoom(withoutPrefix(childId(t, "assigned_room")));
                    if (day > 0 && period > 0 && day <= 255 && period <= 255 && lesson.times.size() < kUntisLessonTimesMax) {
                        UntisLesson::Time time;
                        time.day = static_cast<std::uint8_t>(day);
                        time.period = static_cast<std::uint8_t>(period);
                        time.rooms.assign(51, 0);
                        if (lesson.times.size() < previous.size())
                            time.rooms = previous[lesson.times.size()].rooms;
                        if (teacher != 0 && position <= lesson.teachers.size() && position <= 50)
                            time.rooms[position] = room;
                        lesson.times.push_back(std::move(time));
                    } else {
                        addLine(kUntisWarning, xmlLineIndex(t), number,
                                "Ung\xFCltiger Zeiteintrag. Eine Zeit des Unterrichts nennt Tag " + text(t, "assigned_day") + " und Stunde "
                                    + text(t, "assigned_period") + (lesson.times.size() >= kUntisLessonTimesMax
                                                                        ? " nach " + std::to_string(kUntisLessonTimesMax) + " Zeiten"
                                                                        : std::string())
                                    + "; diese Stunde wird nicht gesetzt. Die Zeit in UNTIS berichtigen oder die Stunde "
                                      "nach dem Einlesen im Plan setzen.");
                    }
                }
        }
    }
    finish();
    return true;
}

} // namespace korva::exchange
