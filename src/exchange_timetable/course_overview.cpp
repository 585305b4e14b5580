// Reading the course programs' reports: courses with their hours, classes, teachers and
// subjects, the blocks that run in parallel, and the periods at which the blocks run.

#include "exchange_timetable/course_overview.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include <algorithm>
#include <charconv>

namespace korva::exchange {

namespace {

// Turns the text reports of a course program into courses, parallel blocks and the slots in which
// they run. The class table and the subject translations come first, because evaluate resolves
// each course line through them. It then rebuilds the lists in a fixed order: courses, their units
// in the plan, blocks that refer to courses, and finally the timetables that refer to blocks by
// name. Courses and blocks are numbered from 1, and 0 means not found, as it does for classes,
// teachers, subjects and units. The plan itself is only read here.
std::string overviewCut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

// Accepts a number only if it fills the whole trimmed text. "12" gives 12, while "12a", an empty
// text or a value too large for int gives def, so headings and rules in a report can be told from
// data lines.
int integerOr(std::string_view text, int def)
{
    const std::string t = TrimBlanks(text);
    int v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return ec == std::errc{} && end == t.data() + t.size() && !t.empty() ? v : def;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

} // namespace

CourseOverview::CourseOverview(tdaten2& copy, int mode) : mode(mode), m_plan(copy)
{
    // The order of the labels is binding: fillClassAssignment addresses the rows by position, and
    // assignCourseClass compares the label text with the course type from the report.
    const std::vector<const char*> labels = mode == kCourseModeG9
                                                ? std::vector<const char*>{"LK12", "GK12", "LK13", "GK13"}
                                                : std::vector<const char*>{"K11", "W11", "P11", "K12", "W12", "P12"};
    for (const char* l : labels)
        classRows.push_back({l, {}});
    // Each period maps to itself at first. readTimetable passes the report's periods through this
    // table, so changed entries shift the imported hours.
    for (int p = 0; p <= 14; ++p)
        periodMap[static_cast<std::size_t>(p)] = p;
}

// Proposes classes for each course type from the year level and the letters in the short name.
// Earlier assignments are discarded, and a row may stay empty, in which case evaluate refuses to
// run.
void CourseOverview::fillClassAssignment()
{
    for (CourseClassRow& r : classRows)
        r.classes.clear();
    const tdaten2& plan = m_plan;
    const std::size_t g8Room = 6; // grid columns - 2 with the grid of 8 columns
    for (std::uint16_t k = 1; k <= plan.KlassenZahl; ++k) {
        const tkla2& c = *plan.schoolClass(k);
        const std::string upper = UpperCaseGerman(c.Kuerzel.view());
        if (mode == kCourseModeG9) {
            if (c.Jahrgangsstufe != 12 && c.Jahrgangsstufe != 13)
                continue;
            // Rows 0 and 1 belong to year 12, rows 2 and 3 to year 13, with the LK row before the
            // GK row.
            const std::size_t lk = c.Jahrgangsstufe == 12 ? 0 : 2;
            const auto add = [&](std::size_t row) {
                if (classRows[row].classes.size() < 10)
                    classRows[row].classes.push_back(k);
            };
            // A year 13 class with G but no L in its name goes to row 3. L is tested first, so a
            // name with both letters lands only in the LK row; a name with neither serves both
            // rows.
            if (contains(upper, "L"))
                add(lk);
            else if (contains(upper, "G"))
                add(lk + 1);
            else {
                add(lk);
                add(lk + 1);
            }
        } else {
            if (c.Jahrgangsstufe != 11 && c.Jahrgangsstufe != 12)
                continue;
            // Each year has three rows in the order K, W, P. A year 12 class with W in its name
            // gets 3 + 1 = 4, the row W12; W wins over P if both occur.
            std::size_t row = c.Jahrgangsstufe == 11 ? 0 : 3;
            if (contains(upper, "W"))
                ++row;
            else if (contains(upper, "P"))
                row += 2;
            // Further classes are left out once the row is full.
            if (classRows[row].classes.size() < g8Room)
                classRows[row].classes.push_back(k);
        }
    }
    if (mode == kCourseModeG9)
        for (std::size_t r = 0; r < classRows.size(); ++r) {
            auto& list = classRows[r].classes;
            const char letter = (r % 2 == 0) ? 'L' : 'G';
            // The front class matters most, as assignCourseClass returns it. One pass moves a
            // class without the row's letter back past following classes that have it: with x
            // lacking the letter, x, L1, L2 becomes L1, L2, x.
            for (std::size_t k = 0; k + 1 < list.size(); ++k) {
                const auto has = [&](std::uint16_t c) { return contains(plan.schoolClass(c)->Kuerzel.view(), std::string(1, letter)); };
                if (has(list[k + 1]) && !has(list[k]))
                    std::swap(list[k], list[k + 1]);
            }
        }
}

// Fills in lines that end directly at the equals sign, using the first plan subject whose short
// name agrees apart from case. "bio=" becomes "bio=Bio" if the plan has Bio; without such a
// subject the line stays open, and lines with a right side are not touched.
void CourseOverview::completeTranslations()
{
    for (std::string& line : translationLines) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || eq + 1 != line.size())
            continue;
        const std::string left = UpperCaseGerman(line.substr(0, eq));
        for (std::size_t s = 1; s <= m_plan.FaecherZahl; ++s)
            if (UpperCaseGerman(m_plan.subject(s)->Kuerzel.view()) == left) {
                line += m_plan.subject(s)->Kuerzel.str();
                break;
            }
    }
}

void CourseOverview::loadDefaultTranslations()
{
    translationLines.clear();
    // The count from the settings is also held to MaxSubjectNamePairs, so that a larger stored
    // number does not lead past the pairs.
    for (int i = 1; i <= programState().Settings.FachanpassungZahl && i <= MaxSubjectNamePairs; ++i) {
        const SubjectNamePair& p = programState().Settings.Fachanpassung[static_cast<std::size_t>(i)];
        // A pair with only the external name is kept, since completeTranslations can still find
        // its right side.
        if (p.external.empty() && p.plan.empty())
            continue;
        translationLines.push_back(p.external + "=" + p.plan);
    }
    completeTranslations();
}

// Returns an empty text on success, otherwise the message for the user. The new lines are
// collected separately and replace translationLines only when all of them have passed, so each
// failure leaves the present list unchanged.
std::string CourseOverview::loadTranslationFile(const std::filesystem::path& file)
{
    const std::string shown = SettingsTextFromPath(file);
    std::error_code ec;
    // The error_code overload reports an unreachable path as not found instead of throwing.
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        return "Die Vergleichsdatei " + shown + " wurde nicht gefunden.";
    const tnewinifile ini(file);
    if (!ini.wholeTextError().empty())
        return "Die Vergleichsdatei " + shown + " kann nicht gelesen werden: " + ini.wholeTextError();
    const std::string section = "F\xE4" "cher";
    if (!ini.SectionExists(section))
        return "Die Vergleichsdatei " + shown + " enth\xE4lt keinen Abschnitt [F\xE4" "cher].";
    std::vector<std::string> values;
    ini.ReadSectionValues(section, values);
    std::vector<std::string> lines;
    for (const std::string& v : values) {
        if (v.front() == ';')
            continue;
        // A binary or cut-off file: its lines are no pairs of short names, and the memo the user
        // has stays as it is rather than being replaced by rubbish.
        const std::size_t eq = v.find('=');
        // The left side must not be empty, but the right side may be: "=M" is refused, "M=" is
        // accepted and completed afterwards.
        if (eq == 0 || eq == std::string::npos || v.find('\0') != std::string::npos ||
            std::any_of(v.begin(), v.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20 && ch != '\t'; }))
            return "Die Vergleichsdatei " + shown + " ist besch\xE4" "digt: Die Zeile \"" + v.substr(0, std::min<std::size_t>(40, v.size())) +
                   "\" im Abschnitt [F\xE4" "cher] hat nicht die Form Fach=Fach.";
        lines.push_back(v);
    }
    translationLines = std::move(lines);
    completeTranslations();
    return {};
}

CourseImportHints CourseOverview::importHints() const
{
    const tdaten2& plan = m_plan;
    CourseImportHints h;
    std::string examples;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit& e = *plan.unit(u);
        const tkla2* k = plan.schoolClass(e.Klasse);
        if (!k)
            continue;
        // In G8 mode a unit counts only if its class also carries the Pseudo flag; in G9 mode the
        // year level decides alone.
        const bool upper = mode == kCourseModeG9 ? (k->Jahrgangsstufe == 12 || k->Jahrgangsstufe == 13)
                                                 : ((k->Jahrgangsstufe == 11 || k->Jahrgangsstufe == 12) && (k->Klassenflags & ClassFlag::Pseudo));
        if (!upper)
            continue;
        // The count goes on beyond five, but only the first five units are named; the text then
        // ends with "usw." to show that there are more.
        if (++h.units <= 5)
            examples += FormatUnitText(plan, static_cast<int>(u)) + "/";
        h.placedHours += e.Verplant;
    }
    const bool g8 = mode == kCourseModeG8;
    h.text = std::string("Dieser Programmteil bietet Ihnen die M\xF6glichkeit,\n\n") +
             "  1. die Kurse der Kurs\xFC" "bersicht als Unterrichtseinheiten in den Stundenplan zu \xFC" "bernehmen,\n" +
             "  2. die Bl\xF6" "cke der Block\xFC" "bersicht in Kopplungen umzuwandeln und\n" +
             "  3. die Kopplungen zu den Stunden der Stundenpl\xE4" "ne " + (g8 ? "der Q11 und Q12" : "der K12 und K13") +
             " zu verplanen.\n\n" +
             "Hinweise:\n" +
             "- Die Fachk\xFCrzel des Kursprogramms m\xFCssen den F\xE4" "chern des Stundenplans entsprechen. Wo sie "
             "abweichen, ordnen Sie sie im Fachvergleich zu (Kursprogramm=Plan); die Vorgaben daf\xFCr stehen unter "
             "EXTRAS/EINSTELLUNGEN/SCHNITTSTELLEN.\n" +
             "- Jeder Kursart muss mindestens eine Klasse des Stundenplans zugeordnet sein.\n" +
             "- Beachten Sie auch die Hinweise zur Erstellung der Kursdatei in der WinQD.";
    if (h.units > 0) {
        h.text += "\n\nDer Import gelingt besser, wenn der Stundenplan noch keine verplanten Einheiten dieser "
                  "Jahrgangsstufen enth\xE4lt.\nDie Datei enth\xE4lt bereits " +
                  std::to_string(h.units) +
                  (g8 ? " Unterrichtseinheiten der 11. oder 12. Jgst. in Pseudoklassen" : " Unterrichtseinheiten der 12. oder 13. Jgst.") +
                  "\nz.B.: " + examples + (h.units > 5 ? " usw." : "");
        if (h.placedHours > 0)
            h.text += "\nEs sind bereits " + std::to_string(h.placedHours) + " Stunden verplant!";
    }
    return h;
}

std::vector<std::vector<std::string>> CourseOverview::blockTable() const
{
    std::vector<std::vector<std::string>> rows;
    for (const TKDBlock& b : blocks) {
        std::vector<std::string> row{b.name};
        // The numbers are checked against the course list before use, so a number outside it
        // leaves no cell in the row.
        for (const int c : b.courses)
            if (c >= 1 && c <= courseCount())
                row.push_back(course(c).name);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Searches in three steps: the short name as written, then the plan's subjects regardless of case,
// then the translations. A translation therefore takes effect only for a name the plan does not
// know itself.
std::uint16_t CourseOverview::findCourseSubject(const std::string& text) const
{
    if (const std::uint16_t s = FindEntityByShortName(m_plan, EntityKind::Subjects, text))
        return s;
    const std::string upper = UpperCaseGerman(text);
    std::uint16_t found = 0;
    for (std::uint16_t s = 1; s <= m_plan.FaecherZahl; ++s)
        if (UpperCaseGerman(m_plan.subject(s)->Kuerzel.view()) == upper)
            found = s;
    if (found)
        return found;
    // There is no early exit, so with several lines for the same name the last one decides.
    for (const std::string& line : translationLines) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos || UpperCaseGerman(line.substr(0, eq)) != upper)
            continue;
        found = FindEntityByShortName(m_plan, EntityKind::Subjects, line.substr(eq + 1));
    }
    return found;
}

// Returns the first class of the row whose label equals the type exactly. The result 0 covers both
// an empty row and a type without a row; findCourseUnit tells the two apart.
std::uint16_t CourseOverview::assignCourseClass(const std::string& typeText) const
{
    for (const CourseClassRow& r : classRows)
        if (r.label == typeText)
            return r.classes.empty() ? 0 : r.classes.front();
    return 0;
}

// The result counts from 1 and can be passed straight to course; 0 means that no course has this
// name.
int CourseOverview::findCourseByName(const std::string& name) const
{
    for (int i = 1; i <= courseCount(); ++i)
        if (course(i).name == name)
            return i;
    return 0;
}

std::string CourseOverview::courseLabel(const TKdKurs& c, bool full) const
{
    if (!full)
        return c.name;
    return c.name + " (" + c.typeText + "/" + c.teacherText + "/" + c.subjectText + ")";
}

// Tries the class already set, then the other classes of the course's row in table order. On a hit
// there the class is written back into the course, so later steps such as transferPupilNumbers
// look in the class that really holds the unit.
std::uint16_t CourseOverview::findCourseUnit(TKdKurs& c) const
{
    if (const std::uint16_t u = FindNextLessonUnit(m_plan, c.teacher, c.klasse, c.subject, 1))
        return u;
    for (const CourseClassRow& r : classRows) {
        if (r.label != c.typeText)
            continue;
        for (const std::uint16_t k : r.classes)
            if (const std::uint16_t u = FindNextLessonUnit(m_plan, c.teacher, k, c.subject, 1)) {
                c.klasse = k;
                return u;
            }
        // A type with a row but no fitting unit is an ordinary result and stays silent; the
        // warning below is for a type that has no row at all.
        return 0;
    }
    // The short established message first; what it means and what to do on the lines below it.
    ShowWarning("r=0\r\rDie Kursart " + c.typeText + " des Kurses " + c.name + " hat keine Zeile in der Klassentabelle; "
                "der Kurs erh\xE4lt keine Einheit. Die Kursart in der Kursdatei pr\xFC" "fen oder ihr in der "
                "Klassentabelle eine Klasse des Stundenplans zuordnen.");
    return 0;
}

// Marks both partners of each pair that agrees in class, teacher and subject. The flags are
// cleared first, as the classes may have changed since. Unresolved references do not count,
// otherwise two courses with unknown teachers would pass for the same course.
void CourseOverview::markDuplicateCourses()
{
    for (TKdKurs& c : courses)
        c.duplicate = false;
    for (std::size_t i = 0; i < courses.size(); ++i)
        for (std::size_t j = i + 1; j < courses.size(); ++j) {
            TKdKurs& a = courses[i];
            TKdKurs& b = courses[j];
            if (a.klasse && a.teacher && a.subject && a.klasse == b.klasse && a.teacher == b.teacher &&
                a.subject == b.subject)
                a.duplicate = b.duplicate = true;
        }
}

bool CourseOverview::evaluate()
{
    // The check comes before the lists are cleared, so a refused run keeps the earlier results.
    for (const CourseClassRow& r : classRows)
        if (r.classes.empty()) {
            ShowWarning("Es muss zuerst jeder Kursart eine g\xFCltige\rKlasse des Stundenplans zugeordnet werden!\r\r"
                        "Der Kursart " + r.label + " ist keine Klasse zugeordnet. In der Klassentabelle jeder Kursart per "
                        "Doppelklick eine Klasse zuordnen.");
            return false;
        }
    courses.clear();
    blocks.clear();
    blockNames.clear();
    unknownCourseNames.clear();
    const tdaten2& plan = m_plan;
    for (const std::string& raw : courseLines) {
        const std::string line = RemoveBlanks(raw);
        const auto field = [&](int n) { return GetDelimitedField(line, n, false, "|"); };
        // Only lines with a positive number in the first field are courses, which drops headings
        // and rules. Of several lines with one name the first is kept; names are compared after
        // the cut to 10 characters, as they are stored.
        if (integerOr(field(1), 0) <= 0 || findCourseByName(overviewCut(field(2), 10)) != 0)
            continue;
        TKdKurs c;
        c.name = overviewCut(field(2), 10);
        c.typeText = overviewCut(field(3), 10);
        // 1, 2 and 3 stand for years 11, 12 and 13. A type naming none of them gets 5 and is split
        // into two courses further down.
        c.yearCode = contains(c.typeText, "11") ? 1 : contains(c.typeText, "12") ? 2 : contains(c.typeText, "13") ? 3 : 5;
        c.klasse = assignCourseClass(c.typeText);
        c.teacherText = overviewCut(field(5), 10);
        c.teacher = FindEntityByShortName(plan, EntityKind::Teachers, c.teacherText);
        // The report has separate columns for the two years: fields 6 and 8 hold subject and
        // pupils of the first year, 7 and 9 those of the second. G8 starts at year 11, G9 at year
        // 12, so a year 12 course reads 7 and 9 in G8 but 6 and 8 in G9. In other cases both stay
        // 0 and nothing is read.
        int subjectField = 0, pupilField = 0;
        if (mode == kCourseModeG8 && (c.yearCode == 1 || c.yearCode == 5))
            subjectField = 6, pupilField = 8;
        else if (mode == kCourseModeG8 && c.yearCode == 2)
            subjectField = 7, pupilField = 9;
        else if (mode == kCourseModeG9 && (c.yearCode == 2 || c.yearCode == 5))
            subjectField = 6, pupilField = 8;
        else if (mode == kCourseModeG9 && c.yearCode == 3)
            subjectField = 7, pupilField = 9;
        if (subjectField) {
            c.subjectText = overviewCut(field(subjectField), 10);
            c.pupils = integerOr(field(pupilField), 0);
        }
        c.subject = findCourseSubject(c.subjectText);
        if (mode == kCourseModeG9) {
            static const char* const threeHours[] = {"M", "PH", "PAS", "B", "C", "E", "F", "L", "Sp", "It", "Gr"};
            // The order decides: an LK course gets 5 hours even for subject D, which otherwise has
            // 4. The subject is compared as written in the report, before any translation, and
            // here with case.
            if (c.typeText.starts_with("LK"))
                c.hours = 5;
            else if (c.subjectText == "D")
                c.hours = 4;
            else if (std::any_of(std::begin(threeHours), std::end(threeHours), [&](const char* s) { return c.subjectText == s; }))
                c.hours = 3;
            else
                c.hours = 2;
        } else {
            const std::string upper = UpperCaseGerman(c.subjectText);
            static const char* const four[] = {"D", "M", "E", "L", "F", "GR", "SP"};
            static const char* const three[] = {"B", "C", "PH", "PAS", "INF", "SPS"};
            // A W or P as second character of the course name outweighs the subject, so such a
            // course in M gets 2 hours and not 4.
            if (c.name.size() >= 2 && (c.name[1] == 'W' || c.name[1] == 'P'))
                c.hours = 2;
            else if (std::any_of(std::begin(four), std::end(four), [&](const char* s) { return upper == s; }))
                c.hours = 4;
            else if (std::any_of(std::begin(three), std::end(three), [&](const char* s) { return upper == s; }))
                c.hours = 3;
            else
                c.hours = 2;
        }
        // A type without a year is taken as a joint course of years 12 and 13: "LK" becomes "LK12"
        // and "LK13", each with its own class and pupil number, while teacher, subject and hours
        // are shared.
        if (c.yearCode == 5) {
            TKdKurs second = c;
            const std::string stem = overviewCut(c.typeText, 2);
            c.typeText = stem + "12";
            second.typeText = stem + "13";
            c.klasse = assignCourseClass(c.typeText);
            second.klasse = assignCourseClass(second.typeText);
            c.pupils = integerOr(field(8), 0);
            second.pupils = integerOr(field(9), 0);
            // The partner numbers must be fixed before the courses are appended. With 7 courses
            // present the pair becomes 8 and 9, so the first refers to 9 and the second to 8.
            const int first = courseCount() + 1;
            c.partner = first + 1;
            second.partner = first;
            courses.push_back(c);
            second.duplicate = std::any_of(courses.begin(), courses.end() - 1, [&](const TKdKurs& o) {
                return o.klasse == second.klasse && o.teacher == second.teacher && o.subject == second.subject;
            });
            courses.push_back(second);
        } else {
            courses.push_back(c);
        }
    }
    // unitExisted records whether the plan had a unit at this moment. Incomplete courses are not
    // looked up.
    for (TKdKurs& c : courses)
        if (c.klasse && c.teacher && c.subject) {
            c.unit = findCourseUnit(c);
            c.unitExisted = c.unit != 0;
        }
    // Marking duplicates has to follow the lookup above, which can change classes. The block
    // report needs the finished course list, and the timetables need the blocks.
    markDuplicateCourses();
    readBlockReport();
    readTimetable(timetableLines1);
    readTimetable(timetableLines2);
    return true;
}

// Reads the blocks by column position. The first "---" after the opening line marks the left edge
// of the table; without it the report is ignored.
void CourseOverview::readBlockReport()
{
    std::size_t rule = std::string::npos;
    std::size_t p = 0;
    for (std::size_t i = 1; i < blockLines.size(); ++i)
        if ((p = blockLines[i].find("---")) != std::string::npos) {
            rule = i;
            break;
        }
    if (rule == std::string::npos)
        return;
    std::vector<std::string> lines;
    // Cutting off the margin makes the column numbers below count from the table edge. Shorter
    // lines become empty instead of vanishing, so the line order is kept.
    for (const std::string& l : blockLines)
        lines.push_back(l.size() > p ? l.substr(p) : std::string());
    const auto readFields = [&](const std::string& line, TKDBlock& block, int number) {
        // The columns count from 1, so column 9 reads six characters from index 8. The length test
        // ensures that the start lies inside the line; a name cut short by the line end is still
        // read.
        for (const std::size_t col : {9u, 23u, 37u, 51u, 65u}) {
            if (line.size() < col)
                break;
            const std::string name = RemoveBlanks(line.substr(col - 1, 6));
            if (name.empty())
                continue;
            const int c = findCourseByName(name);
            // Unknown names do not stop the reading; they are collected and shown in a single
            // warning at the end.
            if (c == 0) {
                unknownCourseNames.push_back(name);
                continue;
            }
            if (block.courses.size() < kCourseBlockCoursesMax)
                block.courses.push_back(c);
            course(c).blocks.insert(number);
        }
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& head = lines[i];
        if (head.empty() || (head[0] != '1' && head[0] != '2' && head[0] != '3'))
            continue;
        // Blocks beyond the table's room are not read.
        if (blocks.size() >= kCourseBlocksMax) {
            ShowWarning("Die Blockdatei hat mehr als " + std::to_string(kCourseBlocksMax) + " Bl\xF6" "cke; der Block "
                        + RemoveBlanks(overviewCut(head, 6)) + " und alle weiteren werden nicht gelesen. Die "
                        "Bl\xF6" "cke in der Blockdatei zusammenfassen oder die weiteren von Hand koppeln.");
            break;
        }
        TKDBlock block;
        block.name = RemoveBlanks(overviewCut(head, 6));
        // This is the position the block takes when it is appended below, counted from 1.
        const int number = static_cast<int>(blocks.size()) + 1;
        readFields(head, block, number);
        std::size_t j = i + 1;
        // Continuation lines start with a blank and have a bar as eighth character. The length is
        // tested before that character is read.
        for (; j < lines.size() && !lines[j].empty() && lines[j][0] == ' ' && lines[j].size() >= 8 && lines[j][7] == '|'; ++j)
            readFields(lines[j], block, number);
        // The name has to be copied before the block is moved into the list.
        blockNames.push_back(block.name);
        blocks.push_back(std::move(block));
        i = j - 1;
    }
    if (!unknownCourseNames.empty()) {
        std::string text = "Folgende Kursbezeichner wurden nicht gefunden:\r\r";
        for (const std::string& n : unknownCourseNames)
            text += "  " + n;
        ShowWarning(text + "\r\rDie Blockdatei nennt sie, die Kursdatei nicht; sie fehlen in ihren Bl\xF6" "cken. Kurs- "
                           "und Blockdatei aus demselben Stand erstellen oder die Bezeichner angleichen.");
    }
}

// Adds the slots of each named block to all its courses. The slots accumulate, so the second
// timetable extends the result of the first.
void CourseOverview::readTimetable(const std::vector<std::string>& input)
{
    std::vector<std::string> lines = input;
    // Leading blank lines would shift the rule, which is expected in the third line.
    while (!lines.empty() && TrimBlanks(lines.front()).empty())
        lines.erase(lines.begin());
    if (lines.size() < 4)
        return;
    const std::size_t p = lines[2].find("---");
    if (p == std::string::npos)
        return;
    for (std::string& l : lines)
        l = l.size() > p ? l.substr(p) : std::string();
    const tdaten2& plan = m_plan;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& l = lines[i];
        const int period = integerOr(overviewCut(l, 2), 0);
        // The upper limit of 14 keeps the index inside periodMap; a line that does not start with
        // a period number yields 0 and is skipped here too.
        if (period < 1 || period > std::min<int>(14, plan.StundenProTag))
            continue;
        const int mapped = periodMap[static_cast<std::size_t>(period)];
        if (mapped < 1 || mapped > plan.StundenProTag || mapped > static_cast<int>(kMaxStunden))
            continue;
        for (std::size_t d = 1; d <= plan.TageZahl && d <= kMaxTage; ++d) {
            const std::size_t slot = plan.SlotNummer[d][static_cast<std::size_t>(mapped)];
            // A slot number of 0 means that the plan has no slot for this day and period.
            if (slot == 0)
                continue;
            // Each day is 11 characters wide after the period column: day 1 starts at column 5,
            // day 2 at 16, day 5 at 49. Nine characters are read as the block name.
            const std::size_t col = 11 * (d - 1) + 5;
            if (l.size() < col)
                continue;
            const std::string name = RemoveBlanks(l.substr(col - 1, 9));
            for (std::size_t b = 0; b < blocks.size(); ++b)
                if (!name.empty() && blocks[b].name == name) {
                    // The stored numbers come from findCourseByName in readBlockReport, so they
                    // refer to existing courses as long as the course list is not rebuilt in
                    // between.
                    for (const int c : blocks[b].courses)
                        IncludeSetMember(slot, course(c).slotSet);
                    // If several blocks share a name, the first one receives the slot.
                    break;
                }
        }
    }
}

} // namespace korva::exchange
