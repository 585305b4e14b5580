/*
 * Manages the plan's numbered list of school types and, per type, a table of hours by subject and
 * grade. Classes point to a type by its number, 0 meaning none, so inserting, deleting or moving a
 * type shifts the records and renumbers the classes in step. The editing functions that return
 * text hand back a message to show, or an empty string when there is none. A curriculum file comes
 * in one of two text forms; loading recognises the form, empties the list, adds the named types
 * and then fills their hours, because hours are found through the type's name.
 */
#include "basedata/school_types_logic.h"

#include "planfile/plan_text_fields.h"
#include "planfile/plan_text_writer.h"

#include "plandata/entity_kinds.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include "platform/files.h"
#include "platform/text_lines.h"

#include <algorithm>
#include <map>
#include <vector>

namespace korva {

namespace {

constexpr std::uintmax_t kMaxCurriculumFileBytes = 16u << 20;
// Upper limit for one hours entry, applied both to values read from a file and to values typed in.
constexpr std::uint16_t kMaxCurriculumHours = 255;

std::string tooMany()
{
    return "Es sind nur " + std::to_string(kMaxSchultypen) + " Schultypen m\xF6glich!";
}

// Capped at kMaxFaecher, the same bound HasCurriculumEntry sets before it indexes Stunden, so a
// subject number found by counting up to here can be used as an index.
std::size_t subjectCount(const tdaten2& plan)
{
    return std::min<std::size_t>(plan.FaecherZahl, kMaxFaecher);
}

// The subject whose short name is the whole text, without regard to case: a prefix match
// would put the hours of "AB" on a subject "ABC" numbered before it.
std::uint16_t subjectByWholeName(const tdaten2& plan, std::string_view text)
{
    const std::string wanted = UpperCaseGerman(TrimBlanks(text));
    // A blank text must stop here, or it would match the first subject whose short name is blank.
    if (wanted.empty())
        return 0;
    // Both sides are trimmed and upper-cased before comparing. If two subjects share a short name,
    // the lower number wins.
    for (std::size_t s = 1; s <= subjectCount(plan); ++s)
        if (const TFach* f = plan.subject(s); f && UpperCaseGerman(TrimBlanks(f->Kuerzel.view())) == wanted)
            return static_cast<std::uint16_t>(s);
    return 0;
}

// Changes every class that holds `from` at the moment of the call. In a chain of calls the order
// therefore matters: a class just set to a number must not be caught by a later call that starts
// from that number.
void renumberClassesOfType(tdaten2& plan, std::size_t from, std::size_t to)
{
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (tkla2* c = plan.schoolClass(k); c && c->Schultyp == from)
            c->Schultyp = static_cast<std::uint8_t>(to);
}

// A value of the file: the number, or nothing for an unreadable text or one out of range.
std::optional<std::uint16_t> fileValue(std::string_view text, bool& tooLarge)
{
    const std::string t = TrimBlanks(text);
    // Nine digits at most keep the value within a 32-bit long (999999999 is below 2147483647), so
    // std::stol cannot throw. Signs and decimals count as unreadable.
    if (t.empty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const long value = std::stol(t);
    if (value > kMaxCurriculumHours) {
        // The flag is set here and never cleared, so one variable passed through a whole file
        // leads to a single message at the end, however many values were too large.
        tooLarge = true;
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

// Shared by the two file loaders and AddSchoolType. Empty names, names already present and names
// beyond the limit are passed over with false and no message; the loaders ignore the result, so
// the types that follow simply take the next free number.
bool addNamed(tdaten2& plan, std::string_view text)
{
    const std::string name = NormaliseSchoolTypeName(text);
    if (name.empty() || FindSchoolTypeByName(plan, name) || plan.SchultypenZahl >= kMaxSchultypen)
        return false;
    if (!NewSchoolType(plan, plan.SchultypenZahl + 1u, name))
        return false;
    // Counted only once the record exists, so a failed NewSchoolType leaves the number of types
    // unchanged.
    ++plan.SchultypenZahl;
    return true;
}

std::string_view trimView(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string tooLargeMessage()
{
    // The literal is split after \xFC because a hex escape swallows all hex digits that follow,
    // and the "b" of "ber" is one.
    return "Stundenzahlen \xFC" "ber " + std::to_string(kMaxCurriculumHours) +
           " sind in Stundentafeln nicht m\xF6glich und wurden nicht \xFC" "bernommen.";
}

// Reads the form with one record per line. A line whose first field starts with "CT" lists type
// names from field 2 on; other lines starting with "C" hold type, subject and hours. The list has
// to come before the hours, since a line naming a type not yet added is skipped.
void loadLineForm(tdaten2& plan, const std::vector<std::string_view>& lines, std::string& message)
{
    bool tooLarge = false;
    LineFields f;
    for (std::string_view line : lines) {
        SplitLineFields(line, f);
        const std::string_view first = f[1];
        if (first.empty() || first[0] != 'C')
            continue;
        if (first.size() >= 2 && first[1] == 'T') {
            if (f.count < 2)
                message = "Es sind keine Schultypen enthalten!";
            for (int n = 2; n <= f.count; ++n)
                addNamed(plan, f[n]);
            continue;
        }
        const std::uint16_t type = FindSchoolTypeByName(plan, f[2].substr(0, 10));
        const std::uint16_t subject = subjectByWholeName(plan, f[3]);
        TSchultyp* t = plan.schoolType(type);
        if (!t || subject == 0)
            continue;
        std::string_view items = f[4];
        // A value counts only when a "|" ends it: "3||5|" sets grade index 0 to 3 and index 2 to 5
        // and leaves index 1 as it was. Anything after the sixteenth bar is ignored.
        for (std::size_t grade = 0; grade < 16; ++grade) {
            const std::size_t bar = items.find('|');
            if (bar == std::string_view::npos)
                break;
            if (const auto v = fileValue(items.substr(0, bar), tooLarge))
                t->Stunden[subject][grade] = *v;
            items.remove_prefix(bar + 1);
        }
    }
    // An earlier message about missing school types takes precedence over the one about large
    // values.
    if (tooLarge && message.empty())
        message = tooLargeMessage();
}

// Reads the form with [sections] and key=value lines. All lines are collected first, so the
// section of a type may stand before or after the list of types.
void loadSettingsForm(tdaten2& plan, const std::vector<std::string_view>& lines, std::string& message)
{
    // Sections by their upper-cased name, keys in file order.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> sections;
    std::string current;
    for (std::string_view raw : lines) {
        const std::string_view line = trimView(raw);
        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // For "[Gym]" the bracket closes at 4 and substr(1, 3) gives "Gym". Without a closing
            // bracket the rest of the line is the name.
            current = UpperCaseGerman(trimView(line.substr(1, close == std::string_view::npos ? line.npos : close - 1)));
            // Creates the section even if no keys follow. A header that appears twice continues
            // the same section.
            sections[current];
            continue;
        }
        const std::size_t eq = line.find('=');
        // Lines without "=" are dropped, as are those before the first header or under a header
        // with a blank name.
        if (eq == std::string_view::npos || current.empty())
            continue;
        sections[current].emplace_back(UpperCaseGerman(trimView(line.substr(0, eq))),
                                       std::string(trimView(line.substr(eq + 1))));
    }
    const auto types = sections.find("SCHULTYPEN");
    if (types == sections.end())
        return;
    // Types are added by the number in their key, not by their place in the file: "2=B" before
    // "1=A" still gives A, then B. With a repeated key the first one counts, and gaps close up, so
    // keys 1 and 3 become types 1 and 2.
    for (int n = 1; n <= static_cast<int>(kMaxSchultypen); ++n)
        for (const auto& [key, value] : types->second)
            if (key == std::to_string(n)) {
                addNamed(plan, value);
                break;
            }
    bool tooLarge = false;
    for (std::size_t t = 1; t <= plan.SchultypenZahl; ++t) {
        TSchultyp* type = plan.schoolType(t);
        const auto section = sections.find(UpperCaseGerman(type->Name.view()));
        if (section == sections.end())
            continue;
        for (const auto& [key, value] : section->second) {
            const std::uint16_t subject = subjectByWholeName(plan, key);
            if (subject == 0)
                continue;
            std::string_view rest = value;
            for (std::size_t grade = 0; grade < 16; ++grade) {
                // Trimming on each pass lets several blanks separate two numbers. An unreadable
                // item still uses up its grade: "3 x 5" sets index 0 to 3 and index 2 to 5.
                rest = trimView(rest);
                if (rest.empty())
                    break;
                const std::size_t blank = rest.find(' ');
                if (const auto v = fileValue(rest.substr(0, blank), tooLarge))
                    type->Stunden[subject][grade] = *v;
                if (blank == std::string_view::npos)
                    break;
                rest.remove_prefix(blank + 1);
            }
        }
    }
    if (tooLarge && message.empty())
        message = tooLargeMessage();
}

} // namespace

std::string NormaliseSchoolTypeName(std::string_view text)
{
    // The second trim removes a blank the cut to ten characters can leave at the end: "Gymnasium
    // Nord" is cut to "Gymnasium " and becomes "GYMNASIUM".
    return UpperCaseGerman(TrimBlanks(TrimBlanks(text).substr(0, 10)));
}

bool SchoolTypeOfAnswer(const tdaten2& plan, std::string_view answer, std::string& name, std::uint16_t& number)
{
    name.clear();
    number = 0;
    // An empty answer also ends here. The caller can tell the two false results apart: `name` is
    // empty for a blank answer and filled for a type that does not exist.
    if (std::all_of(answer.begin(), answer.end(), [](char c) { return c == ' '; }))
        return false;
    name = UpperCaseGerman(answer.substr(0, 10));
    number = FindSchoolTypeByName(plan, name);
    return number != 0;
}

std::string AddSchoolType(tdaten2& plan, std::string_view text)
{
    if (plan.SchultypenZahl >= kMaxSchultypen)
        return tooMany();
    const std::string name = NormaliseSchoolTypeName(text);
    if (name.empty())
        return "Der Schultypbezeichner darf nicht leer sein";
    if (FindSchoolTypeByName(plan, name))
        return "Der Schultyp " + name + " exitistiert bereits";
    // Full list, empty name and duplicate were ruled out above, so a refusal here means the record
    // could not be made.
    if (!addNamed(plan, name))
        return "Zu wenig Arbeitsspeicher!";
    return {};
}

std::string InsertSchoolType(tdaten2& plan, std::size_t position, std::string_view text)
{
    if (plan.SchultypenZahl >= kMaxSchultypen)
        return tooMany();
    const std::string name = NormaliseSchoolTypeName(text);
    if (name.empty())
        return "Ung\xFCltige Eingabe f\xFCr den Schultyp";
    if (FindSchoolTypeByName(plan, name))
        return "Der Schultyp " + name + " existiert bereits";
    // Without a chosen place the new type goes first.
    const std::size_t p = std::clamp<std::size_t>(position, 1, plan.SchultypenZahl + 1u);
    const std::size_t count = plan.SchultypenZahl + 1u;
    // Room for the extra record is obtained before anything moves, so running out of memory leaves
    // list and classes as they were.
    if (!plan.Schultypen.alloc(count))
        return "Zu wenig Arbeitsspeicher!";
    // Runs from the top down so that no class is shifted twice. Inserting at 2 with three types: 3
    // goes to 4, then 2 to 3, and the fresh record ends up at 2. With an empty list the loop does
    // not run.
    for (std::size_t t = count - 1; t >= p; --t) {
        plan.Schultypen.swapElements(t, t + 1);
        renumberClassesOfType(plan, t, t + 1);
    }
    plan.SchultypenZahl = static_cast<std::uint8_t>(count);
    *plan.Schultypen[p] = TSchultyp{};
    plan.Schultypen[p]->Name = name;
    return {};
}

void DeleteSchoolType(tdaten2& plan, std::size_t type)
{
    if (!plan.schoolType(type))
        return;
    // Must come before the shift: afterwards the classes of the next type carry this number and
    // would lose their type too.
    renumberClassesOfType(plan, type, 0);
    // Runs upwards, the reverse of inserting. Deleting 2 of 4 turns classes of 3 into 2 and those
    // of 4 into 3, while the deleted record travels to slot 4, which is then released.
    for (std::size_t t = type; t < plan.SchultypenZahl; ++t) {
        plan.Schultypen.swapElements(t, t + 1);
        renumberClassesOfType(plan, t + 1, t);
    }
    plan.Schultypen.reset(plan.SchultypenZahl);
    --plan.SchultypenZahl;
}

void DeleteSchoolType(tdaten2& plan, std::string_view name)
{
    if (const std::uint16_t n = FindSchoolTypeByName(plan, NormaliseSchoolTypeName(name)))
        DeleteSchoolType(plan, std::size_t{n});
}

void MoveSchoolType(tdaten2& plan, std::size_t from, std::size_t to)
{
    if (from == to || from < 1 || to < 1 || from > kMaxSchultypen || to > kMaxSchultypen)
        return;
    plan.Schultypen.reset(to);
    plan.Schultypen.swapElements(from, to);
    // Classes of the replaced type lose it before those of the moved type take over its number;
    // the other way round both groups would end at 0.
    renumberClassesOfType(plan, to, 0);
    renumberClassesOfType(plan, from, to);
}

std::string RenameSchoolType(tdaten2& plan, std::size_t type, std::string_view text)
{
    TSchultyp* t = plan.schoolType(type);
    if (!t)
        return "Zuerst eine Stundentafel ausw\xE4hlen!";
    const std::string name = NormaliseSchoolTypeName(text);
    if (name.empty())
        return {};
    const std::uint16_t other = FindSchoolTypeByName(plan, name);
    // Finding the type itself is no conflict, so entering its present name again is accepted.
    // Classes need no change, as they refer to the number.
    if (other != 0 && other != type)
        return "Die Typbezeichnung existiert bereits";
    t->Name = name;
    return {};
}

std::string CopyCurriculum(tdaten2& plan, std::size_t from, std::string_view target)
{
    const TSchultyp* source = plan.schoolType(from);
    TSchultyp* to = plan.schoolType(FindSchoolTypeByName(plan, NormaliseSchoolTypeName(target)));
    if (!source || !to)
        return "Ung\xFCltiger Schultyp";
    // Whole grade rows are overwritten, zeros included, for the subjects the plan has now. The
    // target keeps its name and number.
    for (std::size_t s = 1; s <= subjectCount(plan); ++s)
        to->Stunden[s] = source->Stunden[s];
    return {};
}

void SetClassSchoolType(tdaten2& plan, std::size_t klasse, std::size_t type)
{
    // Type 0 passes the check and takes the school type away from the class.
    if (tkla2* c = plan.schoolClass(klasse); c && type <= plan.SchultypenZahl)
        c->Schultyp = static_cast<std::uint8_t>(type);
}

std::vector<std::string> SchoolTypeChoiceItems(const tdaten2& plan)
{
    // This entry takes index 0, so the index of an item equals the type number it stands for, with
    // 0 for no type. Numbers are padded to two places, as in " 7=".
    std::vector<std::string> items{"Schultyp l\xF6schen"};
    for (std::size_t t = 1; t <= plan.SchultypenZahl; ++t) {
        std::string number = std::to_string(t);
        if (number.size() < 2)
            number.insert(0, 2 - number.size(), ' ');
        items.push_back(number + "=" + std::string(plan.schoolType(t)->Name));
    }
    return items;
}

void AssignSchoolType(tdaten2& plan, const TAuswahlMenge& classes, std::size_t type)
{
    if (type > plan.SchultypenZahl)
        return;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (IsSetMember(k, classes))
            SetClassSchoolType(plan, k, type);
}

std::string SetCurriculumValue(tdaten2& plan, std::size_t type, std::size_t subject, std::size_t grade,
                               std::string_view text, bool& refused)
{
    // Refusal is the default and is lifted only after the value is stored. An empty return text
    // alone therefore does not mean success; callers have to look at `refused`.
    refused = true;
    TSchultyp* t = plan.schoolType(type);
    if (!t || subject == 0 || subject > subjectCount(plan) || grade > 15)
        return {};
    std::string cleaned;
    // Blanks are removed everywhere, so "1 2" is read as 12, and a text of blanks alone stores 0.
    for (char c : text)
        if (c != ' ')
            cleaned += c;
    long value = 0;
    if (!cleaned.empty()) {
        if (cleaned.size() > 9 || !std::all_of(cleaned.begin(), cleaned.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return {};
        value = std::stol(cleaned);
    }
    if (value > kMaxCurriculumHours)
        return "Die Stundenzahl darf h\xF6" "chstens " + std::to_string(kMaxCurriculumHours) + " betragen.";
    t->Stunden[subject][grade] = static_cast<std::uint16_t>(value);
    refused = false;
    return {};
}

TAuswahlMenge ListUsedSchoolTypes(const tdaten2& plan)
{
    TAuswahlMenge used{};
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (const tkla2* c = plan.schoolClass(k); c && c->Schultyp != 0)
            IncludeSetMember(c->Schultyp, used);
    return used;
}

bool HasCurriculumEntry(const tdaten2& plan, std::size_t type, std::size_t subject)
{
    const TSchultyp* t = plan.schoolType(type);
    if (!t || subject == 0 || subject > kMaxFaecher)
        return false;
    return std::any_of(t->Stunden[subject].begin(), t->Stunden[subject].end(), [](std::uint16_t h) { return h != 0; });
}

std::string CurriculumFileText(const tdaten2& plan)
{
    return BuildCurriculumText(plan);
}

std::string WriteCurriculumFile(const tdaten2& plan, const std::filesystem::path& file)
{
    const platform::FileResult result = platform::writeFileAtomically(file, CurriculumFileText(plan));
    if (result)
        return {};
    return "Die Stundentafeldatei konnte nicht geschrieben werden:\r" + result.error;
}

// All checks and the question come before the list is cleared, so a rejected file or a "no" leaves
// the plan untouched. After a "no" `loaded` is false and `message` empty; after loading, `message`
// may still hold a warning.
CurriculumLoadResult LoadCurriculumText(tdaten2& plan, std::string_view text)
{
    CurriculumLoadResult result;
    // The lines are views into `text`, which has to stay alive until loading is finished.
    const std::vector<std::string_view> lines = platform::splitLines(text);
    // The form shows in the first line that holds more than blanks, read without its blanks.
    std::string first;
    for (std::string_view line : lines) {
        for (char c : line)
            if (c != ' ' && c != '\t')
                first += c;
        if (!first.empty())
            break;
    }
    const std::string head = UpperCaseGerman(std::string_view(first).substr(0, 3));
    // The second and third characters decide, whatever the first one is. The size test comes first
    // because substr(1, 2) throws on an empty string.
    const bool lineForm = head.size() >= 3 && head.substr(1, 2) == "CT";
    const bool settingsForm = !first.empty() && first[0] == '[';
    if (!lineForm && !settingsForm) {
        result.message = "Die ausgew\xE4hlte Datei ist keine g\xFCltige Stundentafeldatei";
        return result;
    }
    // Without its list of school types a settings file has nothing to load; the plan's tables stay.
    if (settingsForm && std::none_of(lines.begin(), lines.end(), [](std::string_view line) {
            line = trimView(line);
            if (line.empty() || line.front() != '[')
                return false;
            const std::size_t close = line.find(']');
            // Takes the name out of the header exactly as loadSettingsForm does; the two must
            // agree, or a file could pass here and then load no types after the old ones are gone.
            return UpperCaseGerman(trimView(line.substr(1, close == std::string_view::npos ? line.npos : close - 1))) ==
                   "SCHULTYPEN";
        })) {
        result.message = "Die Schultypen konnten nicht geladen werden!\r"
                         "Der Datei fehlt der Abschnitt [Schultypen] mit den Namen der Schultypen.";
        return result;
    }
    if (plan.SchultypenZahl > 0 &&
        !ConfirmYesNo("Der aktuelle Stundenplan enth\xE4lt bereits Stundentafeln.\rDiese werden gel\xF6scht.\r"
                      "Das Nachladen fortsetzen?"))
        return result;
    plan.Schultypen.clear();
    plan.SchultypenZahl = 0;
    if (lineForm)
        loadLineForm(plan, lines, result.message);
    else
        loadSettingsForm(plan, lines, result.message);
    // Classes keep their school-type numbers; a number the file no longer has is dropped.
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (tkla2* c = plan.schoolClass(k); c && c->Schultyp > plan.SchultypenZahl)
            c->Schultyp = 0;
    result.loaded = true;
    return result;
}

CurriculumLoadResult LoadCurriculumFile(tdaten2& plan, const std::filesystem::path& file)
{
    std::string error;
    const auto text = platform::readWholeFile(file, kMaxCurriculumFileBytes, &error);
    if (!text) {
        CurriculumLoadResult result;
        result.message = "Die Stundentafeldatei konnte nicht gelesen werden:\r" + error;
        return result;
    }
    return LoadCurriculumText(plan, *text);
}

} // namespace korva
