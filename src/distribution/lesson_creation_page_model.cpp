/*
 * Keeps a grid of text cells, one row per class and one column per subject, in a flat row-by-row
 * vector with a colour vector of the same size. RebuildLists picks the rows and columns from the
 * two filters and has to run after a filter changes, because the other methods address cells by
 * position in the lists it built. Text reaches the cells from the curriculum tables, from a matrix
 * file or through Cell, and stays plain text until CreateUnits turns it into numbers and adds
 * units to the plan. The colours are derived from the plan's units, not from the cell text.
 */
#include "distribution/lesson_creation_page_model.h"

#include "basedata/school_types_logic.h"
#include "basedata/unit_settings.h"
#include "distribution/teacher_assignment.h"
#include "plandata/tdaten2.h"

#include "platform/files.h"
#include "platform/text_lines.h"

#include <algorithm>
#include <charconv>

namespace korva {

namespace {

// A full grid of 400 classes by 500 subjects has 200,000 cells, so this limit leaves about 41
// bytes per cell.
constexpr std::uintmax_t kMaxMatrixFileBytes = 8u * 1024u * 1024u;

std::string withoutBlanks(std::string_view text)
{
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t')
            s += c;
    return s;
}

// The cell's number, or -1 when it holds none.
long cellNumber(std::string_view text)
{
    // Inner blanks go too, so "1 2" reads as 12.
    const std::string s = withoutBlanks(text);
    if (s.empty())
        return -1;
    long value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The number must use up the whole text: "3.5", "4h", "+3" and a value too large for long all
    // give -1, just like an empty cell.
    if (ec != std::errc() || end != s.data() + s.size() || value < 0)
        return -1;
    return value;
}

} // namespace

LessonCreationPageModel::LessonCreationPageModel(tdaten2& plan) : m_plan(plan)
{
    // Both filters are filled first, because only members of a filter become rows or columns.
    FillSet(SubjectFilter);
    FillSet(ClassFilter);
    RebuildLists();
}

void LessonCreationPageModel::RebuildLists()
{
    m_subjects.clear();
    m_classes.clear();
    // Plan numbers start at 1. Subjects beyond the column limit are left out without a message,
    // and the class loop below treats its limit the same way.
    for (std::size_t f = 1; f <= m_plan.FaecherZahl && m_subjects.size() < kMaxMatrixSubjects; ++f)
        if (IsSetMember(f, SubjectFilter))
            m_subjects.push_back(f);
    for (std::size_t k = 1; k <= m_plan.KlassenZahl && m_classes.size() < kMaxMatrixClasses; ++k)
        if (IsSetMember(k, ClassFilter))
            m_classes.push_back(k);
    // Assigning instead of resizing matters: after a filter change the same index can mean another
    // class and subject, so old text must not survive. The colours stay neutral until ColourCells
    // or FillFromCurriculum runs.
    m_cells.assign(m_subjects.size() * m_classes.size(), {});
    m_colours.assign(m_cells.size(), colors::WindowBackground);
}

bool LessonCreationPageModel::IsAcceptableCellText(std::string_view text)
{
    // Empty text needs its own test, since cellNumber gives -1 for empty and for malformed text
    // alike.
    return withoutBlanks(text).empty() || cellNumber(text) >= 0;
}

int LessonCreationPageModel::MaximumHours() const
{
    // A plan without slots sets no bound of its own, so 255 applies; with 45 slots the result is
    // 45.
    return m_plan.SlotZahl > 0 ? std::min<int>(m_plan.SlotZahl, 255) : 255;
}

std::vector<std::string> LessonCreationPageModel::SchoolTypeList() const
{
    std::vector<std::string> names;
    for (std::size_t t = 1; t <= m_plan.SchultypenZahl; ++t)
        if (const TSchultyp* s = m_plan.schoolType(t))
            names.push_back(s->Name.str());
    if (names.empty())
        names.emplace_back("Keine");
    return names;
}

void LessonCreationPageModel::ColourCells()
{
    for (std::size_t r = 0; r < m_classes.size(); ++r)
        for (std::size_t c = 0; c < m_subjects.size(); ++c) {
            // The count needs a set to write to; only the returned number decides the colour.
            TAuswahlMenge units;
            m_colours[r * m_subjects.size() + c] =
                CountClassSubjectUnits(m_plan, m_classes[r], m_subjects[c], units) > 0 ? colors::Aqua
                                                                                       : colors::WindowBackground;
        }
}

std::string LessonCreationPageModel::FillFromCurriculum()
{
    // A class may carry the number of a school type the plan no longer has; its table is missing.
    const TAuswahlMenge used = ListUsedSchoolTypes(m_plan);
    std::string report;
    // Each number in use without a table is reported once, however many classes carry it.
    for (std::size_t t = 1; t <= 255; ++t)
        if (IsSetMember(t, used) && m_plan.schoolType(t) == nullptr)
            report += " ; Schultyp Nr. " + std::to_string(t);
    for (std::size_t r = 0; r < m_classes.size(); ++r) {
        const tkla2& k = *m_plan.schoolClass(m_classes[r]);
        // Rows of classes without a usable school type are passed over whole, keeping both text
        // and colours.
        if (k.Schultyp == 0 || m_plan.schoolType(k.Schultyp) == nullptr)
            continue;
        for (std::size_t c = 0; c < m_subjects.size(); ++c) {
            TAuswahlMenge units;
            m_colours[r * m_subjects.size() + c] =
                CountClassSubjectUnits(m_plan, m_classes[r], m_subjects[c], units) > 0 ? colors::Aqua
                                                                                       : colors::WindowBackground;
            // Zero hours leave the cell alone, so a value typed by hand survives where the table
            // has nothing; any other figure overwrites it.
            if (const int h = GetCurriculumHours(m_plan, m_classes[r], m_subjects[c]); h != 0)
                Cell(r, c) = std::to_string(h);
        }
    }
    if (report.empty())
        return {};
    return "Folgende Stundentafeln stehen nicht zur Verf\xFC" "gung:\r\n" + report;
}

// Two passes over the same cells: the first only checks, so a refusal returns with the plan
// untouched and both counts at 0; the second creates.
LessonCreationResult LessonCreationPageModel::CreateUnits()
{
    LessonCreationResult result;
    const int maximum = MaximumHours();
    bool any = false;
    for (std::size_t r = 0; r < m_classes.size(); ++r)
        for (std::size_t c = 0; c < m_subjects.size(); ++c) {
            const long h = cellNumber(Cell(r, c));
            if (h > maximum) {
                // The literal is split after \xDF because the following "e" would otherwise be
                // read as another hex digit.
                result.message = "Die Stundenzahl " + std::to_string(h) + " f\xFCr " +
                                 m_plan.schoolClass(m_classes[r])->Kuerzel.str() + " / " +
                                 m_plan.subject(m_subjects[c])->Kuerzel.str() +
                                 " liegt au\xDF" "erhalb des erlaubten Bereichs 0 bis " + std::to_string(maximum) +
                                 ".\r\nEs wurden keine Unterrichte erzeugt.";
                return result;
            }
            any = any || h > 0;
        }
    bool failed = false;
    for (std::size_t r = 0; r < m_classes.size() && !failed; ++r)
        for (std::size_t c = 0; c < m_subjects.size() && !failed; ++c) {
            // Empty and malformed cells come back as -1 and are skipped like 0. This matters for
            // loaded text, which is not checked when it is read.
            const long h = cellNumber(Cell(r, c));
            if (h <= 0)
                continue;
            std::size_t created = 0;
            std::size_t existing = 0;
            CreateMissingUnits(m_plan, m_classes[r], m_subjects[c], static_cast<int>(h), 1, created, existing);
            result.created += created;
            result.existing += existing;
            // Neither a new nor an existing unit means the creation failed; both loop conditions
            // test the flag, so the row loop stops as well.
            failed = created == 0 && existing == 0;
        }
    result.message = "Es wurden " + std::to_string(result.created) + " Einheiten erzeugt!\r\n" +
                     std::to_string(result.existing) + " Einheiten haben bereits existiert!";
    if (!any)
        result.message += "\r\n\r\nEs m\xFCssen Stundenzahlen eingetragen werden!";
    // Also needed after an early stop, since units made before it already count.
    ColourCells();
    return result;
}

// A class 5a with 4 in column M and nothing in D gives "5a|M=4|". The closing bar is required,
// because ReadMatrixText takes an entry only when a bar follows it. A class without values still
// writes "5a|".
std::string LessonCreationPageModel::MatrixFileText() const
{
    std::string text;
    for (std::size_t r = 0; r < m_classes.size(); ++r) {
        text += m_plan.schoolClass(m_classes[r])->Kuerzel.str() + "|";
        for (std::size_t c = 0; c < m_subjects.size(); ++c)
            if (!Cell(r, c).empty())
                text += m_plan.subject(m_subjects[c])->Kuerzel.str() + "=" + Cell(r, c) + "|";
        text += "\r\n";
    }
    return text;
}

// Cells that the text does not name keep their content, so loading merges into the grid. Lines
// with an unknown class and entries with an unknown subject are ignored.
void LessonCreationPageModel::ReadMatrixText(std::string_view text)
{
    for (const std::string_view line : platform::splitLines(text, platform::LineEnds::Lf)) {
        const std::size_t bar = line.find('|');
        if (bar == std::string_view::npos)
            continue;
        const std::string_view name = line.substr(0, bar);
        // The row count serves as "not found", since no valid row can have that index.
        std::size_t row = m_classes.size();
        for (std::size_t r = 0; r < m_classes.size(); ++r)
            if (m_plan.schoolClass(m_classes[r])->Kuerzel.view() == name)
                row = r; // the last row with that name wins
        if (row == m_classes.size())
            continue;
        std::string_view rest = line.substr(bar + 1);
        // Whatever follows the last bar is dropped, including a carriage return if one is left at
        // the line's end. In "5a|M=4|D=|" M becomes 4 and D is emptied.
        for (std::size_t next = rest.find('|'); next != std::string_view::npos; next = rest.find('|')) {
            const std::string_view entry = rest.substr(0, next);
            rest.remove_prefix(next + 1);
            const std::size_t eq = entry.find('=');
            if (eq == std::string_view::npos)
                continue;
            const std::string_view subject = entry.substr(0, eq);
            // There is no break, so every column with this short name receives the value, unlike
            // the rows, where one is chosen.
            for (std::size_t c = 0; c < m_subjects.size(); ++c)
                if (m_plan.subject(m_subjects[c])->Kuerzel.view() == subject)
                    Cell(row, c) = std::string(entry.substr(eq + 1));
        }
    }
    ColourCells();
}

std::string LessonCreationPageModel::SaveMatrix(const std::filesystem::path& file) const
{
    const platform::FileResult written = platform::writeFileAtomically(file, MatrixFileText());
    return written ? std::string() : "Die Datei wurde nicht gespeichert: " + written.error;
}

std::string LessonCreationPageModel::LoadMatrix(const std::filesystem::path& file)
{
    std::string error;
    const std::optional<std::string> text = platform::readWholeFile(file, kMaxMatrixFileBytes, &error);
    if (!text)
        return "Die Datei wurde nicht geladen: " + error;
    // Reached only after a successful read, so a failed load leaves the grid as it was.
    ReadMatrixText(*text);
    return {};
}

} // namespace korva
