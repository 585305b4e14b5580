/*
 * Keeps, for a subject, the set of teachers who may teach it, and reads and writes these sets and
 * the subject colours as text. TFach::Fakultas names a person list, and having no list differs
 * from having an empty one: the first is open to everybody, the second to nobody. Changes go
 * through CreateSubjectTeacherList, which makes a missing list, and then write to the live set
 * found by listOf. Loading qualifications takes two steps, from text into a QualificationImport
 * and from there into the plan.
 */
#include "basedata/qualifications.h"

#include "plandata/entity_kinds.h"
#include "plandata/groups_schools.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/predicates.h"
#include "plandata/tdaten2.h"

#include "platform/files.h"
#include "platform/text_lines.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <new>
#include <string_view>
#include <vector>

namespace korva {

namespace {

// Both files are small; anything larger is not one of them.
constexpr std::uintmax_t kMaxFileBytes = 4u * 1024u * 1024u;

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Null both for a subject that does not exist and for one whose Fakultas names no list, so callers
// create the list first or test the result.
TPersonenliste* listOf(tdaten2& plan, std::size_t subject)
{
    const TFach* f = plan.subject(subject);
    return f ? plan.personList(f->Fakultas) : nullptr;
}

bool writeFile(const std::filesystem::path& file, const std::string& text)
{
    const platform::FileResult result = platform::writeFileAtomically(file, text);
    if (!result.ok)
        ShowWarning("Die Datei " + file.string() + " konnte nicht geschrieben werden.\r\n" + result.error);
    return result.ok;
}

} // namespace

bool CreateSubjectTeacherList(tdaten2& plan, std::size_t subject)
{
    TFach* f = plan.subject(subject);
    if (!f)
        return false;
    if (plan.personList(f->Fakultas))
        return true;
    if (plan.PersonenlistenZahl >= kMaxPersonenlisten)
        return false;
    // Lists are numbered from 1, so with 5 lists the new one is number 6. The count is raised only
    // after the allocation has succeeded, so a failure leaves the plan with its old number of
    // lists.
    const std::size_t n = plan.PersonenlistenZahl + 1u;
    try {
        if (!AllocPersonList(plan, n))
            return false;
    } catch (const std::bad_alloc&) {
        plan.Personenlisten.reset(n);
        ShowWarning("Problem:Zuviele Filter");
        return false;
    }
    ++plan.PersonenlistenZahl;
    TPersonenliste* list = plan.Personenlisten[n];
    // Art 2 marks a list whose members are teacher numbers; RenumberTeacher and DeleteTeacher
    // adjust the sets of such lists only.
    list->Art = 2;
    ClearSet(list->Menge);
    f->Fakultas = static_cast<std::uint16_t>(n);
    return true;
}

bool SetSubjectTeacherList(tdaten2& plan, std::size_t subject, const TAuswahlMenge& teachers)
{
    if (!CreateSubjectTeacherList(plan, subject))
        return false;
    listOf(plan, subject)->Menge = teachers;
    return true;
}

bool AddTeacherQualification(tdaten2& plan, std::size_t teacher, std::size_t subject)
{
    // The teacher is checked first, so a number without a teacher does not close an open subject
    // by giving it an empty list.
    if (!plan.teacher(teacher) || !CreateSubjectTeacherList(plan, subject))
        return false;
    IncludeSetMember(teacher, listOf(plan, subject)->Menge);
    return true;
}

void CollectTeacherQualifiedSubjects(const tdaten2& plan, std::size_t teacher, TAuswahlMenge& subjects)
{
    ClearSet(subjects);
    for (std::size_t s = 1; s <= plan.FaecherZahl; ++s) {
        TAuswahlMenge teachers;
        GetSubjectTeacherSet(plan, s, teachers);
        if (IsSetMember(teacher, teachers))
            IncludeSetMember(s, subjects);
    }
}

void SetTeacherQualifications(tdaten2& plan, std::size_t teacher, const TAuswahlMenge& subjects)
{
    for (std::size_t s = 1; s <= plan.FaecherZahl; ++s) {
        const bool wanted = IsSetMember(s, subjects);
        if (!listOf(plan, s)) {
            // A subject without a list is open to everybody; taken from one teacher it becomes
            // a subject nobody is qualified for until the lists are filled.
            if (!wanted)
                SetSubjectTeacherList(plan, s, TAuswahlMenge{});
            // No more to do in either case: an open subject already admits the teacher, and a new
            // list starts out without the teacher.
            continue;
        }
        // A reference to the live set, in which only this teacher's membership changes: {2, 5}
        // becomes {2} when teacher 5 loses the subject.
        TAuswahlMenge& current = listOf(plan, s)->Menge;
        AssignSetMember(teacher, current, wanted);
    }
}

std::string FormatTeacherQualifiedSubjects(const tdaten2& plan, std::size_t teacher)
{
    TAuswahlMenge subjects;
    CollectTeacherQualifiedSubjects(plan, teacher, subjects);
    return DescribeSelectionSet(plan, EntityKind::Subjects, subjects);
}

std::string FormatSubjectTeachers(const tdaten2& plan, std::size_t subject)
{
    TAuswahlMenge teachers;
    GetSubjectTeacherSet(plan, subject, teachers);
    return DescribeSelectionSet(plan, EntityKind::Teachers, teachers);
}

// Works in three passes whose order matters: old lists are emptied, the units add their teachers,
// and subjects still without a list get an empty one. With units for subject 3 held by teachers 5
// and 8, its list becomes {5, 8}; a subject no unit uses ends with nobody instead of staying open.
void DeriveQualificationsFromUnits(tdaten2& plan)
{
    for (std::size_t s = 1; s <= plan.FaecherZahl; ++s)
        if (TPersonenliste* list = listOf(plan, s))
            ClearSet(list->Menge);
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (const TEinheit* e = plan.unit(u))
            AddTeacherQualification(plan, e->Lehrer, e->Fach);
    for (std::size_t s = 1; s <= plan.FaecherZahl; ++s)
        CreateSubjectTeacherList(plan, s);
}

void ClearQualifications(tdaten2& plan, const TAuswahlMenge& subjects)
{
    const TAuswahlMenge nobody{};
    for (std::size_t s = 1; s <= plan.FaecherZahl; ++s)
        if (IsSetMember(s, subjects))
            SetSubjectTeacherList(plan, s, nobody);
}

std::string FormatSubjectColourFile(const tdaten2& plan)
{
    std::string text;
    // The signed cast writes colours from 2^31 upwards as negative numbers: 4278190085 becomes
    // -16777211, which ApplySubjectColourFile turns back into the same 32 bits.
    for (std::size_t s = 1; s <= plan.FaecherZahl; ++s)
        if (const TFach* f = plan.subject(s))
            text += f->Kuerzel.str() + "," + std::to_string(static_cast<std::int32_t>(f->Farbe)) + "\r\n";
    return text;
}

void ApplySubjectColourFile(tdaten2& plan, const std::string& text)
{
    for (std::string_view line : platform::splitLines(text)) {
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos || comma == 0)
            continue;
        const std::size_t s = FindEntityByShortName(plan, EntityKind::Subjects, line.substr(0, comma));
        if (s == 0)
            continue;
        const std::string_view number = trimmed(line.substr(comma + 1));
        std::int64_t value = 0;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        // The number must fill the rest of the line and may use the signed or the unsigned 32-bit
        // range, which is why it is read into 64 bits. "12x", "5,3" or a value out of range sets
        // the colour to 0 and does not keep the old one.
        if (ec != std::errc() || end != number.data() + number.size() || value < INT32_MIN || value > UINT32_MAX)
            value = 0;
        plan.subject(s)->Farbe = static_cast<std::uint32_t>(value);
    }
}

std::string FormatQualificationFile(const tdaten2& plan)
{
    // The sets are indexed by subject while the file has a line per teacher, so they are fetched
    // once up front and not again for each teacher. Index 0 stays unused.
    std::vector<TAuswahlMenge> sets(plan.FaecherZahl + 1u);
    for (std::size_t s = 1; s <= plan.FaecherZahl; ++s)
        GetSubjectTeacherSet(plan, s, sets[s]);
    std::string text;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        const TLehrer* teacher = plan.teacher(t);
        if (!teacher)
            continue;
        text += teacher->Kuerzel.str();
        for (std::size_t s = 1; s <= plan.FaecherZahl; ++s)
            if (IsSetMember(t, sets[s]))
                text += "," + plan.subject(s)->Kuerzel.str();
        text += "\r\n";
    }
    return text;
}

// Reads without touching the plan and collects a set of teachers per subject. Two lines for the
// same teacher add up, since members are included and not taken out. The messages copy their
// names, so the result does not depend on the text afterwards.
QualificationImport ParseQualificationFile(const tdaten2& plan, const std::string& text)
{
    QualificationImport import;
    import.subjects.assign(plan.FaecherZahl + 1u, TAuswahlMenge{});
    const std::vector<std::string_view> lines = platform::splitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // Blank lines are passed over silently but still count, so the reported number matches the
        // line in the file.
        if (trimmed(line).empty())
            continue;
        const std::string where = "Zeile " + std::to_string(i + 1) + ": ";
        const std::size_t comma = line.find(',');
        const std::string_view name = line.substr(0, comma);
        if (name.empty()) {
            import.skipped.push_back(where + "Das K\xFCrzel der Lehrkraft fehlt.");
            continue;
        }
        const std::size_t teacher = FindEntityByShortName(plan, EntityKind::Teachers, name);
        if (teacher == 0) {
            import.skipped.push_back(where + "Die Lehrkraft " + std::string(name) + " gibt es nicht.");
            continue;
        }
        if (comma == std::string_view::npos)
            continue; // a teacher who may teach nothing
        std::string_view rest = line.substr(comma + 1);
        // Takes one field per round and tests for the end after using it, so the last field counts
        // too. "D,,M" gives D, an empty field that is ignored, and M.
        while (true) {
            const std::size_t next = rest.find(',');
            const std::string_view subjectName = rest.substr(0, next);
            if (!subjectName.empty()) {
                const std::size_t s = FindEntityByShortName(plan, EntityKind::Subjects, subjectName);
                if (s == 0)
                    import.skipped.push_back(where + "Das Fach " + std::string(subjectName) + " gibt es nicht (Lehrkraft "
                                             + std::string(name) + ").");
                else
                    IncludeSetMember(teacher, import.subjects[s]);
            }
            if (next == std::string_view::npos)
                break;
            rest.remove_prefix(next + 1);
        }
    }
    return import;
}

void ApplyQualifications(tdaten2& plan, const QualificationImport& import)
{
    // The second bound covers an import made when the plan had fewer subjects; subjects beyond it
    // keep their lists.
    for (std::size_t s = 1; s <= plan.FaecherZahl && s < import.subjects.size(); ++s)
        SetSubjectTeacherList(plan, s, import.subjects[s]);
}

bool SaveSubjectColours(const tdaten2& plan, const std::filesystem::path& file)
{
    return writeFile(file, FormatSubjectColourFile(plan));
}

bool LoadSubjectColours(tdaten2& plan, const std::filesystem::path& file)
{
    const std::optional<std::string> text = platform::readWholeFile(file, kMaxFileBytes);
    if (!text) {
        // The literal is split because c is a hex digit and would otherwise be read as part of the
        // escape.
        ShowWarning("Die F\xE4" "cherfarbendatei wurde nicht geladen");
        return false;
    }
    ApplySubjectColourFile(plan, *text);
    return true;
}

bool SaveQualifications(const tdaten2& plan, const std::filesystem::path& file)
{
    return writeFile(file, FormatQualificationFile(plan));
}

bool LoadQualifications(tdaten2& plan, const std::filesystem::path& file)
{
    const std::optional<std::string> text = platform::readWholeFile(file, kMaxFileBytes);
    if (!text) {
        ShowWarning("Die Datei der Lehrbef\xE4higungen konnte nicht geladen werden!");
        return false;
    }
    const QualificationImport import = ParseQualificationFile(plan, *text);
    ApplyQualifications(plan, import);
    if (!import.skipped.empty()) {
        std::string message = "Die Lehrbef\xE4higungen wurden geladen. Was der Plan nicht kennt, wurde \xFC" "bergangen:";
        for (const std::string& line : import.skipped)
            message += "\r\n" + line;
        ShowWarning(message);
    }
    return true;
}

bool IsTeacherQualifiedForUnit(const tdaten2& plan, std::size_t unit, std::size_t teacher)
{
    const TEinheit* e = plan.unit(unit);
    return e && IsTeacherQualifiedForSubject(plan, teacher, e->Fach);
}

} // namespace korva
