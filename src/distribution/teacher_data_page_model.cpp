/*
 * Turns the plan's teacher records into rows of text and colour, and writes typed cells and group
 * commands straight back into those records. The model keeps only a reference to the plan, so a
 * change shows once BuildGrid or TeacherRow is called again. The two directions meet in
 * EchtesDeputat: TeacherRow stores the computed target there and CopyComputedTargets later copies
 * it into SollStunden. After a change that affects targets the rows must therefore be rebuilt
 * before the targets are copied. Grid row t belongs to teacher t, because row 0 holds the headers.
 */
#include "distribution/teacher_data_page_model.h"

#include "distribution/teaching_load_figures.h"
#include "plandata/entity_texts.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"

#include <cctype>
#include <charconv>

namespace korva {

namespace {

constexpr const char* kTeacherDataHeaders[kTeacherDataColumns] = {"",    "Typ", "red.", "SollWS", "UPZ", "Erm",  "Anr", "AzK",
                                                       "Meh", "Min", "HAT",  "WISS",   "NWi", "iUPZ", "eff", "DIFF"};
// Single bits of Funktion, tested with & and set with |=, so a teacher can carry both at once.
constexpr std::uint16_t kFunctionTrainer = 4;
constexpr std::uint16_t kFunctionTrainee = 8;

std::string teacherDataTrimmed(const std::string& text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return text.substr(b, e - b);
}

// Succeeds only when the whole trimmed text is one decimal number: " 12 " gives 12, while an empty
// text, "12a", "+5" or a number too large for long long fails. A minus sign is accepted here;
// CommitCell turns negative values away.
bool parseNumber(const std::string& text, long long& value)
{
    const std::string t = teacherDataTrimmed(text);
    if (t.empty())
        return false;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    return ec == std::errc() && end == t.data() + t.size();
}

} // namespace

const char* TeacherDataPageModel::Header(int col)
{
    return col >= 0 && col < kTeacherDataColumns ? kTeacherDataHeaders[col] : "";
}

// Both limits are inclusive. CommitCell consults this only for columns 3 to 7; the default {0, 0}
// stands for columns without a typed number.
TeacherDataPageModel::Range TeacherDataPageModel::RangeOf(int col)
{
    switch (col) {
    case 3: return {0, 100};
    case 4: return {0, 50};
    case 5:
    case 6: return {0, 30};
    case 7: return {0, 10000};
    default: return {0, 0};
    }
}

// An unknown teacher yields a row of empty cells in the default colour, still of full width, so
// the caller can index every column.
std::vector<TeacherDataCell> TeacherDataPageModel::TeacherRow(std::size_t teacher)
{
    std::vector<TeacherDataCell> row(kTeacherDataColumns);
    TLehrer* l = m_plan.teacher(teacher);
    if (!l)
        return row;
    const bool reducible = (l->Flags & kTeacherReducible) != 0;
    const int upper = SumTeacherHoursByLevel(m_plan, teacher, 1);
    const int individual = reducible ? IndividualObligation(m_plan, teacher) : l->UPZ;
    const int target = TeacherTargetHours(m_plan, teacher);
    // This write makes building a row more than a read: CopyComputedTargets relies on the value
    // stored here.
    l->EchtesDeputat = target;
    row[0] = {GetTeacherFullName(m_plan, teacher), l->Arbeitszeitkonto != 0 ? colors::Aqua : colors::WindowBackground};
    // With both function bits set the cell shows "S", since the trainer bit is tested first.
    row[1].text = (l->Funktion & kFunctionTrainer) ? "S" : (l->Funktion & kFunctionTrainee) ? "R" : "";
    row[2].text = reducible ? "r" : "";
    // Cream marks a stored target that already equals the computed one; the button colour marks
    // one that CopyComputedTargets would change.
    row[3] = {std::to_string(l->SollStunden),
              static_cast<int>(l->SollStunden) == target ? kCreamColour : colors::ButtonFace};
    row[4] = {std::to_string(l->UPZ), colors::MoneyGreen};
    row[5].text = std::to_string(l->Ermaessigungen);
    row[6].text = std::to_string(l->Anrechnungen);
    row[7].text = std::to_string(l->Arbeitszeitkonto);
    row[8].text = std::to_string(l->Mehrung);
    row[9].text = std::to_string(-l->Minderung);
    row[10] = {std::to_string(l->Wochenstunden), colors::MoneyGreen};
    row[11].text = std::to_string(upper);
    // The hours that are not upper level are the remainder: 25 hours in all with 10 of them upper
    // level give 15 here.
    row[12].text = std::to_string(static_cast<int>(l->Deputatstunden) - upper);
    // Blue appears only for a reducible teacher whose individual obligation differs from the UPZ
    // in column 4.
    row[13] = {std::to_string(individual), reducible && individual != l->UPZ ? kSkyBlueColour : kCreamColour};
    row[14] = {std::to_string(target), colors::MoneyGreen};
    // Positive means more hours than the target: 25 hours against a target of 23 show 2 on red,
    // and only an exact match stays uncoloured.
    const int diff = static_cast<int>(l->Deputatstunden) - target;
    row[15] = {std::to_string(diff), diff == 0 ? colors::WindowBackground : colors::Red};
    return row;
}

std::vector<std::vector<TeacherDataCell>> TeacherDataPageModel::BuildGrid()
{
    std::vector<std::vector<TeacherDataCell>> grid;
    std::vector<TeacherDataCell> header(kTeacherDataColumns);
    for (int c = 0; c < kTeacherDataColumns; ++c)
        header[static_cast<std::size_t>(c)] = {kTeacherDataHeaders[c], colors::ButtonFace};
    grid.push_back(std::move(header));
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
        grid.push_back(TeacherRow(t));
    return grid;
}

// Default-constructed results mean accepted. An unknown teacher, column 0 and the computed columns
// from 8 on are therefore accepted without storing anything, which lets the cursor leave the cell.
TeacherDataEdit TeacherDataPageModel::CommitCell(int col, std::size_t teacher, const std::string& text)
{
    TLehrer* l = m_plan.teacher(teacher);
    if (!l || col < 1 || col >= kTeacherDataColumns)
        return {};
    if (col == 1) {
        const std::string t = teacherDataTrimmed(text);
        // Only ever sets a function bit: the others may come from the base data.
        if (t == "S" || t == "s")
            l->Funktion |= kFunctionTrainer;
        else if (t == "R" || t == "r")
            l->Funktion |= kFunctionTrainee;
        return {};
    }
    // Unlike column 1, this cell can also clear its bit: any text other than "r" or "R", even an
    // empty one, makes the teacher not reducible.
    if (col == 2) {
        const std::string t = teacherDataTrimmed(text);
        if (t == "R" || t == "r")
            l->Flags |= kTeacherReducible;
        else
            l->Flags &= static_cast<std::uint16_t>(~kTeacherReducible);
        return {};
    }
    if (col >= 8)
        return {};
    long long value = 0;
    // Text that is no number, or is negative, is refused without a message; only a number above
    // the range gets the explanation below.
    if (!parseNumber(text, value) || value < 0)
        return {false, {}};
    const Range r = RangeOf(col);
    // Typing 60 into column 4 is refused with the range 0 to 50. The literal is split after \xDF
    // because the following "e" would otherwise be read as another hex digit. The check also
    // ensures that the narrowing casts below lose nothing.
    if (value < r.low || value > r.high)
        return {false, "Der Wert " + std::to_string(value) + " in der Spalte \"" + kTeacherDataHeaders[col] +
                           "\" liegt au\xDF" "erhalb des erlaubten Bereichs " + std::to_string(r.low) + " bis " +
                           std::to_string(r.high) + "."};
    const int v = static_cast<int>(value);
    switch (col) {
    case 3: l->SollStunden = static_cast<std::uint16_t>(v); break;
    case 4: l->UPZ = v; break;
    case 5: l->Ermaessigungen = v; break;
    case 6: l->Anrechnungen = v; break;
    case 7: l->Arbeitszeitkonto = v; break;
    default: break;
    }
    return {};
}

// Stores the value as given without consulting RangeOf, so keeping it within the range is up to
// the caller.
void TeacherDataPageModel::SetReducibleObligations(int value)
{
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
        if (TLehrer* l = m_plan.teacher(t); l->Flags & kTeacherReducible)
            l->UPZ = value;
}

void TeacherDataPageModel::SetAllObligations(int value)
{
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
        m_plan.teacher(t)->UPZ = value;
}

void TeacherDataPageModel::CopyComputedTargets()
{
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t) {
        TLehrer* l = m_plan.teacher(t);
        // A negative computed target becomes 0, since the unsigned field would turn it into a
        // large number.
        l->SollStunden = static_cast<std::uint16_t>(std::max(0, l->EchtesDeputat));
    }
}

void TeacherDataPageModel::SetObligationFor(const TAuswahlMenge& teachers, int value)
{
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
        if (IsSetMember(t, teachers))
            m_plan.teacher(t)->UPZ = value;
}

TAuswahlMenge TeacherDataPageModel::ReducibleTeachers() const
{
    TAuswahlMenge set;
    ClearSet(set);
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
        if (m_plan.teacher(t)->Flags & kTeacherReducible)
            IncludeSetMember(t, set);
    return set;
}

// The set replaces the old marking: teachers outside it lose the flag, so an empty set clears it
// for everybody. The other bits of Flags stay as they are.
void TeacherDataPageModel::SetReducibleTeachers(const TAuswahlMenge& teachers)
{
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t) {
        TLehrer* l = m_plan.teacher(t);
        if (IsSetMember(t, teachers))
            l->Flags |= kTeacherReducible;
        else
            l->Flags &= static_cast<std::uint16_t>(~kTeacherReducible);
    }
}

TAuswahlMenge TeacherDataPageModel::UpperLevelSubjects() const
{
    TAuswahlMenge set;
    ClearSet(set);
    for (std::size_t f = 1; f <= m_plan.FaecherZahl; ++f)
        if (m_plan.subject(f)->Wissenschaftlich != 0)
            IncludeSetMember(f, set);
    return set;
}

// Subjects missing from the set are written back to 0, so the caller must pass the full choice and
// not just additions.
void TeacherDataPageModel::SetUpperLevelSubjects(const TAuswahlMenge& subjects)
{
    for (std::size_t f = 1; f <= m_plan.FaecherZahl; ++f)
        m_plan.subject(f)->Wissenschaftlich = IsSetMember(f, subjects) ? 1 : 0;
}

TAuswahlMenge TeacherDataPageModel::AccountTeachers() const
{
    TAuswahlMenge set;
    ClearSet(set);
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
        if (m_plan.teacher(t)->Arbeitszeitkonto != 0)
            IncludeSetMember(t, set);
    return set;
}

} // namespace korva
