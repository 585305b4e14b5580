/*
 * Replaces the names in a plan by numbered or supplied ones, clears remarks and other personal
 * values, and reorders entries so that their numbers give less away. The functions on tdaten2
 * change the plan in place and count entries from 1. Shuffling and sorting exchange entries
 * through the free number after the last one, which is why they refuse a full table. Those that
 * give teachers new short names can return pairs of old and new name, for use outside the plan.
 * The export functions work on file contents instead: they decode the text, replace single fields
 * and encode it again, leaving the other fields as they are.
 */
#include "exchange_admin/developer_anonymisation.h"

#include "basedata/renumbering.h"

#include "plandata/basic_helpers.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <functional>
#include <map>

namespace korva::exchange {

namespace {

std::string withNumber(const char* prefix, std::size_t n) { return prefix + std::to_string(n); }

bool hasPlaceholderMark(const TLehrer& l) { return l.Kuerzel.view().find('?') != std::string_view::npos; }

// Exchanges entries a and b through the free number `spare`, so that every reference follows.
void swapThrough(tdaten2& plan, void (*renumber)(tdaten2&, std::size_t, std::size_t), std::size_t a, std::size_t b,
                 std::size_t spare)
{
    // With a = 3, b = 7 and spare = 21 the moves are 3 to 21, 7 to 3 and 21 to 7. Each target is
    // empty when it is filled; in another order two entries would meet on one number and their
    // references could no longer be told apart.
    renumber(plan, a, spare);
    renumber(plan, b, a);
    renumber(plan, spare, b);
}

// Fifty (or `rounds`) exchanges of two different entries drawn from the candidates.
void shuffle(tdaten2& plan, void (*renumber)(tdaten2&, std::size_t, std::size_t),
             const std::vector<std::size_t>& candidates, std::size_t spare, int rounds, std::mt19937& random)
{
    // Needs at least two different candidates: with none the upper bound would wrap round, and
    // with one the search for a different b would not end. The callers check this first.
    std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
    for (int i = 0; i < rounds; ++i) {
        // The candidates are numbers of places, not of persons. An exchange leaves the same places
        // occupied, so the list stays valid through all rounds.
        const std::size_t a = candidates[pick(random)];
        std::size_t b = a;
        while (b == a)
            b = candidates[pick(random)];
        swapThrough(plan, renumber, a, b, spare);
    }
}

struct Field {
    std::size_t begin = 0, end = 0; // the field's bytes in the line, quotes included
    std::string value;              // without its quotes
};

// The comma-separated fields of a line; commas inside double quotes belong to the field.
std::vector<Field> splitFields(std::string_view line)
{
    std::vector<Field> out;
    std::size_t start = 0;
    bool quoted = false;
    // The loop runs one step past the last character, so that the end of the line closes a field
    // just as a comma does. An empty line thus gives one empty field, and "a," gives two.
    for (std::size_t i = 0; i <= line.size(); ++i) {
        // A doubled quote inside a field switches the state twice and so leaves it unchanged.
        if (i < line.size() && line[i] == '"')
            quoted = !quoted;
        if (i < line.size() && (line[i] != ',' || quoted))
            continue;
        Field f;
        f.begin = start;
        f.end = i;
        std::string_view text = line.substr(start, i - start);
        // The size check keeps a single quote character from being taken as both the opening and
        // the closing one. For the line "a,b",c the first field covers bytes 0 to 5, end excluded,
        // and has the value a,b.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        f.value = std::string(text);
        out.push_back(std::move(f));
        start = i + 1;
    }
    return out;
}

// The line with every field whose value is one of the keys replaced (its quotes kept).
std::string replaceFields(std::string_view line, const std::map<std::string, std::string>& replacements)
{
    std::string out;
    // Everything before `done` has been dealt with. Text between two replaced fields is copied as
    // it stands, commas and quotes included, so unmatched fields come out byte for byte.
    std::size_t done = 0;
    for (const Field& f : splitFields(line)) {
        // Fields are matched by value and not by position: a value that occurs in several columns
        // is replaced in all of them.
        const auto hit = replacements.find(f.value);
        if (hit == replacements.end())
            continue;
        const bool quotes = f.end - f.begin >= 2 && line[f.begin] == '"';
        out.append(line.substr(done, f.begin - done));
        out += quotes ? '"' + hit->second + '"' : hit->second;
        done = f.end;
    }
    out.append(line.substr(done));
    return out;
}

// Columns count from 1; a line with too few fields gives an empty text.
std::string fieldValue(const std::vector<Field>& fields, std::size_t oneBased)
{
    return oneBased >= 1 && oneBased <= fields.size() ? fields[oneBased - 1].value : std::string();
}

// Decodes the file by its own encoding, changes every line and writes it back the same way.
std::string transformLines(std::string_view bytes, const std::function<std::string(std::size_t, const std::string&)>& change)
{
    // `change` gets the index of the line, from 0, and its decoded text without the line end, and
    // returns the new text.
    const TextEncoding encoding = DetectFileEncoding(bytes);
    const bool bom = HasUtf8Bom(bytes);
    const std::string_view body = StripUtf8Bom(bytes);
    // The first line end found is used for the whole result, so mixed line ends become uniform. A
    // file without any gets CR LF.
    std::string lineEnd = "\r\n";
    if (const std::size_t at = body.find_first_of("\r\n"); at != std::string_view::npos)
        lineEnd = body[at] == '\r' ? (at + 1 < body.size() && body[at + 1] == '\n' ? "\r\n" : "\r") : "\n";
    const bool endsWithLineEnd = !body.empty() && (body.back() == '\n' || body.back() == '\r');
    const std::vector<std::string> lines = DecodeLines(bytes, encoding);
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += change(i, lines[i]);
        // The last line gets a line end just if the original had one there.
        if (i + 1 < lines.size() || endsWithLineEnd)
            text += lineEnd;
    }
    // The byte-order mark is written again if it was there and the text really was UTF-8.
    return EncodeText(text, encoding, bom && encoding == TextEncoding::Utf8);
}

} // namespace

// Valid UTF-8 with at least one byte from 0x80 up, or with a byte-order mark, counts as UTF-8.
// Pure ASCII without a mark counts as Windows-1252; its bytes are the same in both. A lone 0xFC is
// not valid UTF-8 and therefore gives Windows-1252, even behind a mark.
TextEncoding DetectFileEncoding(std::string_view bytes)
{
    const std::string_view body = StripUtf8Bom(bytes);
    const bool ascii = std::all_of(body.begin(), body.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return (HasUtf8Bom(bytes) || !ascii) && IsValidUtf8(body) ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

// The new names come from the entry's own number, so they are distinct: teacher 7 becomes "L7" and
// "Lehrer_7". Teachers outside the selection are not touched.
std::vector<Pseudonym> NumberTeachers(tdaten2& plan, const TAuswahlMenge& teachers)
{
    std::vector<Pseudonym> out;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        TLehrer* l = plan.teacher(t);
        if (!l || !IsSetMember(t, teachers))
            continue;
        const std::string name = withNumber("L", t);
        // The old short name has to be saved before the next line overwrites it.
        out.push_back({t, l->Kuerzel.str(), name});
        l->Kuerzel = name;
        l->Planname = name;
        l->Name = withNumber("Lehrer_", t);
        l->Vorname.clear();
        l->Anrede = 0;
    }
    return out;
}

void NumberSubjects(tdaten2& plan)
{
    for (std::size_t f = 1; f <= plan.FaecherZahl; ++f)
        if (TFach* s = plan.subject(f)) {
            s->Kuerzel = withNumber("F", f);
            s->Planname = withNumber("F", f);
            s->Langname = withNumber("Fach_", f);
        }
}

void NumberRooms(tdaten2& plan)
{
    for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r)
        if (TRaum* room = plan.room(r)) {
            room->Kuerzel = withNumber("R", r);
            room->Planname = withNumber("R", r);
            room->Langname = withNumber("Raum_", r);
        }
}

void ClearTeacherHourValues(tdaten2& plan, const TAuswahlMenge& teachers)
{
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (TLehrer* l = plan.teacher(t); l && IsSetMember(t, teachers)) {
            // The fourth value, the real obligation, stays: the plan's checks rely on it.
            l->UPZ = l->Ermaessigungen = l->Anrechnungen = 0;
            l->Arbeitszeitkonto = l->Mehrung = l->Minderung = l->AbzugSumme = 0;
            l->Funktion = 0;
        }
}

void ClearClassLeaders(tdaten2& plan)
{
    // Teachers count from 1, so 0 refers to none of them.
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (tkla2* c = plan.schoolClass(k))
            c->Klassenleiter = c->Klassenleiter2 = 0;
}

void ClearTeacherRemarks(tdaten2& plan)
{
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (TLehrer* l = plan.teacher(t)) {
            l->Bemerkung.clear();
            l->Zusatzinfo.clear();
        }
}

void ClearClassRemarks(tdaten2& plan)
{
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (tkla2* c = plan.schoolClass(k)) {
            c->Bemerkung.clear();
            c->Zusatzinfo.clear();
        }
}

void AnonymisePupilNames(tdaten2& plan)
{
    for (std::size_t p = 1; p <= plan.SchuelerZahl; ++p)
        if (TSchueler* s = plan.pupil(p)) {
            // AnonymousPupilList writes the same "Sch\xFCler" plus number for pupil p, so list and
            // plan agree as long as the pupils keep their numbers.
            s->Name = withNumber("Sch\xFCler", p);
            s->Vorname = "M";
        }
}

bool ShuffleTeachers(tdaten2& plan, const TAuswahlMenge& teachers, std::mt19937& random)
{
    // The exchange needs LehrerZahl + 1 as a free number within the table. A false result means
    // that nothing was changed.
    if (plan.LehrerZahl >= kMaxLehrer)
        return false;
    // Just the selected teachers change places among themselves; the others keep their numbers.
    std::vector<std::size_t> chosen;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (IsSetMember(t, teachers))
            chosen.push_back(t);
    if (chosen.size() < 2)
        return false;
    shuffle(plan, &RenumberTeacher, chosen, plan.LehrerZahl + 1u, 50, random);
    return true;
}

bool ShuffleSubjects(tdaten2& plan, std::mt19937& random)
{
    if (plan.FaecherZahl >= kMaxFaecher || plan.FaecherZahl < 2)
        return false;
    std::vector<std::size_t> all(plan.FaecherZahl);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i + 1;
    shuffle(plan, &RenumberSubject, all, plan.FaecherZahl + 1u, 50, random);
    return true;
}

bool ShuffleRooms(tdaten2& plan, std::mt19937& random)
{
    if (plan.RaeumeZahl >= kMaxRaeume || plan.RaeumeZahl < 2)
        return false;
    std::vector<std::size_t> all(plan.RaeumeZahl);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = i + 1;
    shuffle(plan, &RenumberRoom, all, plan.RaeumeZahl + 1u, 20, random);
    return true;
}

std::size_t ApplyTeacherNameList(tdaten2& plan, const std::vector<std::string>& lines, std::vector<Pseudonym>* pseudonyms)
{
    std::size_t renamed = 0;
    for (std::size_t t = 1; t <= plan.LehrerZahl && t < lines.size(); ++t) {
        TLehrer* l = plan.teacher(t);
        if (!l || hasPlaceholderMark(*l))
            continue;
        std::vector<std::string> fields;
        std::string_view rest = lines[t];
        // Also adds the part after the last semicolon, so there is at least one field and
        // fields[0] exists even for an empty line.
        for (;;) {
            const std::size_t at = rest.find(';');
            fields.emplace_back(rest.substr(0, at));
            if (at == std::string_view::npos)
                break;
            rest.remove_prefix(at + 1);
        }
        // A line without a short name would leave the teacher nameless; it is passed over.
        if (fields[0].empty())
            continue;
        // The recorded new name is cut to five characters, while the plan is given the whole
        // field.
        if (pseudonyms)
            pseudonyms->push_back({t, l->Kuerzel.str(), fields[0].substr(0, 5)});
        l->Kuerzel = fields[0];
        l->Planname = fields[0];
        // A column missing from the line clears the name that was there, so no part of the old one
        // remains.
        l->Name = fields.size() > 1 ? fields[1] : std::string();
        l->Vorname = fields.size() > 2 ? fields[2] : std::string();
        l->Anrede = 0;
        ++renamed;
    }
    return renamed;
}

void UseShortNamesAsFamilyNames(tdaten2& plan, const TAuswahlMenge& teachers)
{
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (TLehrer* l = plan.teacher(t); l && IsSetMember(t, teachers)) {
            // Kuerzel itself stays, so this is of use after the short names have been replaced.
            l->Name = l->Kuerzel.str();
            l->Vorname.clear();
        }
}

void ClearTeacherLongNames(tdaten2& plan, const TAuswahlMenge& teachers)
{
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (TLehrer* l = plan.teacher(t); l && IsSetMember(t, teachers)) {
            l->Name.clear();
            l->Vorname.clear();
        }
}

std::vector<Pseudonym> TransferTeacherNames(tdaten2& plan, const TAuswahlMenge& teachers, const std::vector<std::string>& lines)
{
    constexpr std::size_t kMaxNames = 250;
    struct Entry {
        std::string shortName, longName;
    };
    std::vector<Entry> names;
    for (const std::string& line : lines) {
        const std::size_t at = line.find(';');
        if (at == std::string::npos || names.size() >= kMaxNames)
            continue;
        // Names are cut before they are compared: "Maier" and "Maierhofer" both become "Maier",
        // and the second is left out.
        Entry e{line.substr(0, std::min<std::size_t>(at, 5)), line.substr(at + 1, 50)};
        // An empty short name would leave a teacher without one.
        if (e.shortName.empty())
            continue;
        if (std::none_of(names.begin(), names.end(), [&](const Entry& n) { return n.shortName == e.shortName; }))
            names.push_back(std::move(e));
    }
    std::vector<Pseudonym> out;
    // Moves forward through the names, so that none is given out twice.
    std::size_t cursor = 0;
    for (std::size_t t = 1; t <= plan.LehrerZahl && cursor < names.size(); ++t) {
        TLehrer* l = plan.teacher(t);
        if (!l || !IsSetMember(t, teachers))
            continue;
        // Looks at the teachers with lower numbers: those outside the selection, who keep their
        // short names, and those already renamed. Neither changes any more, so a name found taken
        // can be skipped for good.
        auto takenBelow = [&](const std::string& name) {
            for (std::size_t o = 1; o < t; ++o)
                if (plan.teacher(o) && plan.teacher(o)->Kuerzel.view() == name)
                    return true;
            return false;
        };
        while (cursor < names.size() && takenBelow(names[cursor].shortName))
            ++cursor;
        // When the names run out, the remaining selected teachers keep their old ones and do not
        // appear in the result.
        if (cursor == names.size())
            break;
        const Entry& e = names[cursor++];
        out.push_back({t, l->Kuerzel.str(), e.shortName});
        l->Kuerzel = e.shortName;
        l->Planname = e.shortName;
        l->Name = e.longName;
        l->Vorname.clear();
        l->Anrede = 0;
    }
    return out;
}

namespace {

template <typename Key>
bool sortTeachersBy(tdaten2& plan, Key key)
{
    const std::size_t n = plan.LehrerZahl;
    if (n >= kMaxLehrer)
        return false;
    // A selection sort, because an exchange is the costly step here: it renumbers references in
    // the plan three times, and this way there are at most n - 1 of them. The keys are read afresh
    // through the number, since an exchange puts another teacher in that place.
    for (std::size_t i = 1; i < n; ++i) {
        std::size_t smallest = i;
        for (std::size_t a = i + 1; a <= n; ++a)
            if (key(a) < key(smallest))
                smallest = a;
        // A teacher already in place is not moved.
        if (smallest != i)
            swapThrough(plan, &RenumberTeacher, smallest, i, n + 1);
    }
    return true;
}

} // namespace

bool SortTeachersByName(tdaten2& plan)
{
    return sortTeachersBy(plan, [&plan](std::size_t t) { return MakeNameSortKey(plan.teacher(t)->Name.view()); });
}

bool SortTeachersByShortName(tdaten2& plan)
{
    return sortTeachersBy(plan, [&plan](std::size_t t) { return MakeNameSortKey(plan.teacher(t)->Kuerzel.view()); });
}

std::string AnonymousPupilList(const tdaten2& plan)
{
    std::string out = "Schluessel;Name;Vorname;Klasse\r\n";
    // Runs on through both loops, so that each row of the list has its own key.
    std::size_t key = 0;
    constexpr std::uint16_t kNotOrdinary = 0x40 | 0x80 | 0x100 | 0x1000 | 0x2000;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        const tkla2* c = plan.schoolClass(k);
        // A class with even one of these flags contributes no rows.
        if (!c || (c->Klassenflags & kNotOrdinary) != 0)
            continue;
        const std::string name = c->Kuerzel.str();
        // Invents as many pupils as the class size says: "5a" with two pupils as the first class
        // gives "1;Sch5a1;Vorn1;5a" and "2;Sch5a2;Vorn2;5a".
        for (std::size_t i = 1; i <= c->Schuelerzahl; ++i)
            out += std::to_string(++key) + ";Sch" + name + std::to_string(i) + ";Vorn" + std::to_string(i) + ";" + name +
                   "\r\n";
    }
    // Pupils with an entry of their own follow, with Jahrgang in the class column.
    for (std::size_t p = 1; p <= plan.SchuelerZahl; ++p)
        if (const TSchueler* s = plan.pupil(p))
            out += std::to_string(++key) + ";" + withNumber("Sch\xFCler", p) + ";M;" + std::to_string(s->Jahrgang) +
                   "\r\n";
    return out;
}

PupilExportConversion AnonymisePupilExportFiles(std::string_view pupilFile, std::string_view subjectFile)
{
    PupilExportConversion out;
    // Shared by both files, so that a pupil gets the same "id" number in each and the subject rows
    // still match. A key that occurs in the second file alone gets the next free number.
    std::vector<std::string> keys; // index k - 1 holds the key that became "id<k>"
    auto indexOf = [&keys](const std::string& key) -> std::size_t {
        const auto hit = std::find(keys.begin(), keys.end(), key);
        if (hit != keys.end())
            return static_cast<std::size_t>(hit - keys.begin()) + 1;
        keys.push_back(key);
        return keys.size();
    };
    // The header and empty lines pass unchanged and are not counted.
    out.pupils = transformLines(pupilFile, [&](std::size_t i, const std::string& line) {
        if (i == 0 || line.empty())
            return line;
        const std::vector<Field> fields = splitFields(line);
        const std::size_t k = indexOf(fieldValue(fields, 8));
        std::map<std::string, std::string> replace;
        // The key first: a name that happens to equal another pupil's key must not win.
        const std::pair<std::size_t, std::string> changes[] = {{8, withNumber("id", k)},
                                                               {2, withNumber("V", k)},
                                                               {3, withNumber("Schueler", k)},
                                                               {7, "2000-01-01"}};
        for (const auto& [field, value] : changes)
            if (const std::string old = fieldValue(fields, field); !old.empty())
                replace.emplace(old, value);
        ++out.pupilLines;
        return replaceFields(line, replace);
    });
    out.subjects = transformLines(subjectFile, [&](std::size_t i, const std::string& line) {
        if (i == 0 || line.empty())
            return line;
        // The pupil's key is the first field here, and the eighth in the pupil file. A line
        // without one stays as it is.
        const std::string key = fieldValue(splitFields(line), 1);
        if (key.empty())
            return line;
        ++out.subjectLines;
        return replaceFields(line, {{key, withNumber("id", indexOf(key))}});
    });
    return out;
}

std::string RenumberExchangeFile(std::string_view bytes)
{
    return transformLines(bytes, [](std::size_t i, const std::string& line) {
        if (i == 0)
            return line;
        const std::vector<Field> fields = splitFields(line);
        // Puts the line's index, the header being 0, in place of the first field: the third line
        // "88",x becomes "2",x. splitFields returns at least one field, so front() is valid for an
        // empty line too, which then consists of its number alone.
        return '"' + std::to_string(i) + '"' + line.substr(fields.front().end);
    });
}

std::vector<ConvertedWishLine> ConvertWishLines(const std::vector<std::string>& lines,
                                                const std::vector<WishConversionRow>& table)
{
    constexpr std::size_t kMaxFields = 50;
    std::vector<ConvertedWishLine> out;
    out.reserve(lines.size());
    for (const std::string& line : lines) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // A plain split that gives quotes no meaning, unlike splitFields. Fields after the
        // fiftieth are dropped, and a comma at the very end adds no empty field: "a,b," gives a
        // and b.
        while (fields.size() < kMaxFields) {
            const std::size_t at = line.find(',', start);
            if (at == std::string::npos) {
                if (start < line.size())
                    fields.push_back(line.substr(start));
                break;
            }
            fields.push_back(line.substr(start, at - start));
            start = at + 1;
        }
        // The short name is looked up in fields[0], which must exist for an empty line as well.
        if (fields.empty())
            fields.emplace_back();
        ConvertedWishLine converted;
        const auto row = std::find_if(table.begin(), table.end(), [&](const WishConversionRow& r) {
            // A table row without a new name counts as no match, so the line is marked unknown and
            // does not lose its name silently.
            return r.oldName == fields[0] && !r.newName.empty();
        });
        if (row != table.end()) {
            fields[0] = row->newName.substr(0, 5);
        } else {
            // The line is kept with "?" in front, so the result has one entry per input line and
            // the caller can show which ones need attention.
            fields[0] = "?";
            converted.unknown = true;
        }
        for (std::size_t f = 0; f < fields.size(); ++f)
            converted.text += (f ? "," : "") + fields[f];
        out.push_back(std::move(converted));
    }
    return out;
}

std::string FormatWishLines(const std::vector<ConvertedWishLine>& lines, TextEncoding encoding)
{
    std::string text;
    for (const ConvertedWishLine& l : lines)
        text += l.text + "\r\n";
    return EncodeText(text, encoding);
}

} // namespace korva::exchange
