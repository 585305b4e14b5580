/*
 * Replaces teachers' short names by pseudonyms in a plan and in the comma-separated files that go
 * with it. AssignTeacherPseudonyms renames the plan's teachers and returns the list of old and new
 * names; AddNumberedPseudonyms extends that list with names not yet in it, such as those
 * ExchangeFileFieldValues reads from a file. ConvertExchangeFile then applies the list to a file's
 * bytes. The list is the link between these steps, so it has to be complete before a file is
 * converted. SavePseudonymTable writes it out after a confirmation.
 */
#include "exchange_admin/exchange_pseudonyms.h"

#include "exchange_admin/exchange_encoding.h"

#include "plandata/message_boxes.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/files.h"

#include <algorithm>
#include <map>
#include <set>

namespace korva::exchange {

namespace {

// Letters and digits that cannot be mistaken for one another.
constexpr std::string_view kLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr std::string_view kDigits = "23456789";

// Two letters and two digits, such as "KX47", each drawn independently; 24 letters and 8 digits
// allow 24 * 24 * 8 * 8 = 36864 names. The same name can come up twice, so the caller has to check
// for duplicates.
std::string randomName(std::mt19937& random)
{
    std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 1), digit(0, kDigits.size() - 1);
    std::string name;
    name += kLetters[letter(random)];
    name += kLetters[letter(random)];
    name += kDigits[digit(random)];
    name += kDigits[digit(random)];
    return name;
}

// One field of a comma-separated line, with its quotes; the value without them.
std::string unquoted(std::string_view field)
{
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        return std::string(field.substr(1, field.size() - 2));
    return std::string(field);
}

// The fields of a comma-separated line, with their quotes; a comma inside quotes separates nothing.
std::vector<std::string_view> exchangeLineFields(std::string_view line)
{
    // The loop runs one step past the end so that the last field is pushed as well: `a,"b,c",d`
    // gives `a`, `"b,c"` and `d`, and an empty line gives one empty field. The views point into
    // the text behind `line`, which must outlive them.
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    bool quoted = false;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] == '"')
            quoted = !quoted;
        if (i < line.size() && (line[i] != ',' || quoted))
            continue;
        fields.push_back(line.substr(start, i - start));
        start = i + 1;
    }
    return fields;
}

// The encoding a conversion reads and writes the file in.
TextEncoding conversionEncoding(std::string_view bytes)
{
    // Plain ASCII without a byte-order mark counts as Windows-1252. UTF-8 needs the mark or a byte
    // of 0x80 and above, and in both cases a body that is valid UTF-8.
    const std::string_view body = StripUtf8Bom(bytes);
    bool ascii = true;
    for (char c : body)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // A file that is not wholly UTF-8 is kept byte for byte as Windows-1252, so that no line is lost.
    return (HasUtf8Bom(bytes) || !ascii) && IsValidUtf8(body) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

// Rebuilds the line field by field, so untouched fields come out as they were. With Mei becoming
// KX47, no school and no name field, `1,"Mei",Mei` turns into `1,"KX47",KX47` and `replaced` grows
// by 2.
std::string convertLine(std::string_view line, const std::map<std::string, std::string>& names, std::size_t& replaced,
                        std::string_view school, std::size_t nameField)
{
    std::string out;
    std::size_t number = 0;
    for (const std::string_view field : exchangeLineFields(line)) {
        if (number > 0)
            out += ',';
        const bool hasQuotes = field.size() >= 2 && field.front() == '"';
        const auto hit = names.find(unquoted(field));
        // The number rises here, after the comma test, so from this point it counts fields from 1.
        // The school text takes precedence over a short name in field 3 and does not add to
        // `replaced`.
        if (++number == 3 && !school.empty()) {
            out += hasQuotes ? '"' + std::string(school) + '"' : std::string(school);
        } else if (hit != names.end() && (nameField == 0 || number == nameField)) {
            out += hasQuotes ? '"' + hit->second + '"' : hit->second;
            ++replaced;
        } else {
            out += field;
        }
    }
    return out;
}

} // namespace

std::vector<Pseudonym> AssignTeacherPseudonyms(tdaten2& plan, const TAuswahlMenge& teachers, std::mt19937& random)
{
    // The old names of all teachers, chosen or not, go in before the first draw, and each new name
    // joins them below, so no pseudonym repeats an old name or another pseudonym.
    std::set<std::string> taken;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (const TLehrer* l = plan.teacher(t))
            taken.insert(l->Kuerzel.str());
    std::vector<Pseudonym> out;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        TLehrer* l = plan.teacher(t);
        if (!l || !IsSetMember(t, teachers) || l->Kuerzel.view().find('?') != std::string_view::npos)
            continue;
        std::string name;
        do
            name = randomName(random);
        while (!taken.insert(name).second);
        // The old name is recorded before the next line overwrites it.
        out.push_back({t, l->Kuerzel.str(), name});
        l->Kuerzel = name;
        l->Planname = name;
        l->Name = "Lehrkraft " + name;
        l->Vorname.clear();
        l->Anrede = 0;
    }
    return out;
}

// Lines too short to have the field are skipped, and field 0 yields nothing. An empty field gives
// an empty value, which AddNumberedPseudonyms passes over.
std::vector<std::string> ExchangeFileFieldValues(std::string_view bytes, std::size_t field)
{
    std::vector<std::string> values;
    const std::vector<std::string> lines = DecodeLines(bytes, conversionEncoding(bytes));
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (const std::vector<std::string_view> fields = exchangeLineFields(lines[i]); field >= 1 && field <= fields.size())
            values.push_back(unquoted(fields[field - 1]));
    return values;
}

std::size_t AddNumberedPseudonyms(const tdaten2& plan, const std::vector<std::string>& names,
                                  std::vector<Pseudonym>& pseudonyms)
{
    std::set<std::string> known, taken;
    // With 40 teachers and no higher number in the list, counting starts at 41. If "L41" is
    // already a short name, the first new entry becomes "L42" with 42 as its number.
    std::size_t next = plan.LehrerZahl + 1;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (const TLehrer* l = plan.teacher(t))
            taken.insert(l->Kuerzel.str());
    for (const Pseudonym& p : pseudonyms) {
        known.insert(p.oldShortName);
        taken.insert(p.newShortName);
        next = std::max(next, p.teacher + 1);
    }
    std::size_t added = 0;
    for (const std::string& name : names) {
        // The insertion also catches a name that occurs twice in `names`, so it gets one
        // pseudonym.
        if (name.empty() || !known.insert(name).second)
            continue;
        while (taken.count("L" + std::to_string(next)))
            ++next;
        const std::string pseudonym = "L" + std::to_string(next);
        taken.insert(pseudonym);
        pseudonyms.push_back({next++, name, pseudonym});
        ++added;
    }
    return added;
}

std::string ConvertExchangeFile(std::string_view bytes, const std::vector<Pseudonym>& pseudonyms, std::size_t& replaced,
                                std::string_view schoolField, std::size_t nameField)
{
    replaced = 0;
    std::map<std::string, std::string> names;
    // An empty old name would match every empty field, so it is left out. Of two entries with the
    // same old name the first one counts.
    for (const Pseudonym& p : pseudonyms)
        if (!p.oldShortName.empty())
            names.emplace(p.oldShortName, p.newShortName);
    const bool bom = HasUtf8Bom(bytes);
    const std::string_view body = StripUtf8Bom(bytes);
    const TextEncoding encoding = conversionEncoding(bytes);
    // The file's own line end: the first one found, CR LF when there is none.
    std::string lineEnd = "\r\n";
    if (const std::size_t at = body.find_first_of("\r\n"); at != std::string_view::npos)
        lineEnd = body[at] == '\r' ? (at + 1 < body.size() && body[at + 1] == '\n' ? "\r\n" : "\r") : "\n";
    // Remembered so that the last line gets a line end just when the file had one there.
    const bool endsWithLineEnd = !body.empty() && (body.back() == '\n' || body.back() == '\r');
    const std::vector<std::string> lines = DecodeLines(bytes, encoding);
    std::string text;
    // With a name field the heading is copied unchanged. Without one its fields are looked up like
    // any others, but its third field is not overwritten with the school text.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The heading names the columns; only the data lines carry a school.
        if (i == 0 && nameField != 0)
            text += lines[i];
        else
            text += convertLine(lines[i], names, replaced, i == 0 ? std::string_view{} : schoolField, nameField);
        if (i + 1 < lines.size() || endsWithLineEnd)
            text += lineEnd;
    }
    return EncodeText(text, encoding, bom && encoding == TextEncoding::Utf8);
}

std::string FormatPseudonymTable(const std::vector<Pseudonym>& pseudonyms)
{
    std::string out;
    for (const Pseudonym& p : pseudonyms)
        out += std::to_string(p.teacher) + ";" + p.oldShortName + ";" + p.newShortName + "\r\n";
    return out;
}

std::string PseudonymTableWarning()
{
    // The literal is split after \xE4 because the "f" that follows is a hexadecimal digit and
    // would be read as part of the escape.
    return "Die Zuordnungstabelle enth\xE4lt die alten K\xFCrzel und macht die Lehrkr\xE4" "fte wieder erkennbar.\r"
           "Sie darf nicht zusammen mit den anonymisierten Dateien weitergegeben werden.\r\r"
           "Soll die Zuordnungstabelle trotzdem gespeichert werden?";
}

bool SavePseudonymTable(const std::filesystem::path& file, const std::vector<Pseudonym>& pseudonyms)
{
    // Asked before anything is written: a No leaves no file and shows no error.
    if (!ConfirmYesNo(PseudonymTableWarning()))
        return false;
    const platform::FileResult written = platform::writeFileAtomically(file, FormatPseudonymTable(pseudonyms));
    if (!written) {
        platform::Message message;
        message.text = "Die Zuordnungstabelle konnte nicht gespeichert werden: " + written.error;
        platform::dialogs().message(message);
        return false;
    }
    return true;
}

} // namespace korva::exchange
