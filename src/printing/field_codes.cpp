/*
 * Translates layout field codes between their letter form and their readable words, and works out
 * from an element's place in the tree which fields suit it. TranslateFieldCodes finds the braces
 * in a text and hands each code to TranslateFieldCode, which steps through the tables of
 * FieldWordTable state by state. The tree queries climb from an element through its mothers and
 * collect the sort letters of loops and table heads. The context code that results has the form
 * StandardContentFits compares with the letters of a standard content. The functions only read the
 * layout and keep no state between calls.
 */
#include "printing/field_codes.h"

#include "printing/print_layout.h"

#include <array>

namespace korva {

namespace {

// Name, field text and context letters. Position 0 is a blank entry for positions out of range, so
// real contents count from 1. The field texts must stay valid codes of the word tables.
const std::array<StandardContent, kStandardContentCount + 1> kStandardContents = {{
    {"", "", ""},
    {"Klasse", "{vK}", "lrv"},
    {"Fach", "{vF}", "lkrv"},
    {"Lehrkraft", "{vL}", "krv"},
    {"Unterrichtsraum", "{rk}", "lkv"},
    {"Klasse Fach", "{vK} {vF}", "lrv"},
    {"Klasse Fach Raum", "{vK} {vF} {rk}", "lv"},
    {"Lehrkraft Fach", "{vL} {vF}", "rkv"},
    {"Lehrkraft Fach Raum", "{vL} {vF} {rk}", "kv"},
    {"Fach Lehrkraft", "{vF} {vL}", "rkv"},
    {"Fach Lehrkraft Raum", "{vF} {vL} {rk}", "kv"},
    {"Stunde-kurz", "{sk}", "sS0"},
    {"Stunde-lang", "{sn}", "sS0"},
    {"Tag-kurz", "{tk}", "tS0"},
    {"Tag-lang", "{tn}", "tS0"},
    {"Klassenk\xFCrzel", "{kk}", "k0"},
    {"Klassenleiter", "{kln}", "k0"},
    {"Klassenraum", "{krk}", "k0"},
    {"Lehrerk\xFCrzel", "{lk}", "l0"},
    {"Lehrername", "{ln}", "l0"},
    {"Fachk\xFCrzel", "{fk}", "f0"},
    {"Fachname", "{fn}", "f0"},
    {"Raumk\xFCrzel", "{rk}", "r0"},
    {"Sonderstunde", "{xn}", "lkrv"},
}};

// Works on plain char values, so Windows-1252 letters above 127 are simply not digits;
// std::isdigit is undefined for negative values.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

const tvformatelement2* elementAt(const tdruckformat2& layout, int index) { return layout.element(index); }

// The first daughter of the kind under the mother, or nullptr.
const tvformatelement2* firstDaughter(const tdruckformat2& layout, int mother, std::uint8_t kind)
{
    // Mothers stand before their daughters, so the search can begin behind the mother. Elements
    // count from 1, hence the inclusive Count.
    for (int i = mother + 1; i <= layout.Count; ++i) {
        const tvformatelement2* e = layout.element(i);
        if (e != nullptr && e->Mutter == mother && e->Art == kind)
            return e;
    }
    return nullptr;
}

// Field letters that a loop or table head with this sort makes available. One sort can give
// several: 'S' gives "st", 'x' gives "xrkl". An unknown sort adds nothing.
std::string lettersForSort(char sort)
{
    switch (sort) {
    case 't': return "t";
    case 's': return "s";
    case 'S': return "st";
    case 'k': case 'K': case 'M': case 'u': return "k";
    case 'l': case 'L': return "l";
    case 'r': case 'R': case 'p': return "r";
    case 'x': return "xrkl";
    case 'f': case 'g': return "f";
    case 'a': return "a";
    case 'G': return "V";
    case 'z': case 'Z': return "Z";
    case 'O': return "O";
    case 'o': return "v";
    case 'T': return "T";
    case 'N': return "N";
    case 'P': return "P";
    case 'c': return "c";
    case 'A': return "A";
    case 'e': return "e";
    case 'E': return "E";
    case 'i': return "i";
    default: return "";
    }
}

// A table without such a head yields an empty string, so callers can append the result untested.
std::string lettersForHead(const tvformatelement2* head) { return head != nullptr ? lettersForSort(head->Sort) : ""; }

// Walks from the element up to (not including) the root; the mothers always stand before their
// daughters, and a broken link ends the walk.
template <class Visit>
void walkUp(const tdruckformat2& layout, int index, Visit visit)
{
    int i = index;
    // The guard bounds the climb in addition to the check below that the index falls with each
    // step.
    for (int guard = 0; i > 0 && guard <= kMaxFormatElements; ++guard) {
        const tvformatelement2* e = elementAt(layout, i);
        if (e == nullptr || !visit(i, *e))
            return;
        if (e->Mutter >= i)
            return;
        i = e->Mutter;
    }
}

} // namespace

bool IsFieldTableState(int state) { return FieldWordTable(state) != nullptr; }

// Returns the position counted from 1 and removes the matched word from the text; 0 leaves the
// text as it was. No word may be empty, since it would match anything and remove nothing.
int MatchWordPrefix(const SelectionWord* table, std::string& text)
{
    if (table == nullptr)
        return 0;
    // Letter and word must both be those of the end entry, so a real entry may share one of them.
    for (int i = 0; !(table[i].letter == kTableEndLetter && table[i].word[0] == '\xFF'); ++i) {
        const std::string_view word = table[i].word;
        if (text.compare(0, word.size(), word) == 0) {
            text.erase(0, word.size());
            return i + 1;
        }
    }
    return 0;
}

// Each pass consumes a letter or a word, or moves from the key number to state 44, so cycles
// between tables still end. A code that stops early gives the part translated so far.
std::string TranslateFieldCode(const std::string& inside, bool toWords)
{
    std::string text = inside;
    std::string out;
    int state = 0;
    char last = kTableEndLetter;
    while ((IsFieldTableState(state) || state == kFieldKeyNumber || state == kFieldRestText) && !text.empty()) {
        if (state == kFieldRestText) {
            out += text;
            text.clear();
            break;
        }
        if (state == kFieldKeyNumber) {
            std::size_t digits = 0;
            while (digits < text.size() && isDigit(text[digits]))
                ++digits;
            out += text.substr(0, digits);
            text.erase(0, digits);
            // The colon exists only in the word form: "12n" becomes "12:Name", and on the way back
            // the colon is dropped again.
            if (toWords)
                out += ':';
            else if (!text.empty() && text[0] == ':')
                text.erase(0, 1);
            state = 44;
            continue;
        }
        const SelectionWord* table = FieldWordTable(state);
        int position = 0;
        if (toWords) {
            position = FindSelectionTypeByLetter(table, text[0]);
            text.erase(0, 1);
        } else {
            position = MatchWordPrefix(table, text);
        }
        // One unknown letter or word discards what was translated before it, so no half-translated
        // code is returned.
        if (position == 0) {
            out.clear();
            break;
        }
        const SelectionWord& entry = table[position - 1];
        out += toWords ? std::string(entry.word) : std::string(1, entry.letter);
        last = entry.letter;
        state = entry.next;
    }
    // The system field "Eingebbarer Text" carries its prompt after the code.
    if (last == 'E')
        out += text;
    return out;
}

std::string TranslateFieldCodes(const std::string& text, bool toWords)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('{', pos);
        if (open == std::string::npos) {
            out.append(text, pos, std::string::npos);
            break;
        }
        out.append(text, pos, open - pos);
        pos = open + 1;
        // The first closing brace ends the code. "Raum {rk}!" becomes "Raum {Raum:K\xFCrzel}!"; an
        // unknown code leaves an empty pair of braces.
        const std::size_t close = text.find('}', pos);
        if (close == std::string::npos)
            continue; // the lone "{" is dropped, the rest is plain text
        out += '{';
        out += TranslateFieldCode(text.substr(pos, close - pos), toWords);
        out += '}';
        pos = close + 1;
    }
    return out;
}

// Climbs from the element and gathers letters on the way. A table cell replaces what was gathered
// below it, while heads and sorts further out add to it. A letter may appear twice.
std::string GetAllowedFieldLetters(const tdruckformat2& layout, int index, bool dayData)
{
    std::string text = "=<>*+y";
    walkUp(layout, index, [&](int i, const tvformatelement2& e) {
        const tvformatelement2* mother = elementAt(layout, e.Mutter);
        const int motherKind = e.Mutter == 0 ? kArtDokument : (mother != nullptr ? mother->Art : -1);
        if (e.Art == kArtTabellenfeld && motherKind == kArtTabelle) {
            text = dayData ? "=<>*+Vy" : "=<>*+vrxtsya";
            text += lettersForHead(firstDaughter(layout, e.Mutter, kArtZeilenkopf));
            text += lettersForHead(firstDaughter(layout, e.Mutter, kArtSpaltenkopf));
        } else if (e.Art == kArtTabellenfeld && motherKind == kArtSpaltenkopf) {
            // The mother is the column head, so the table is one level higher. Only the row head
            // is added here, because the climb visits the column head next and adds its letters
            // then.
            text = dayData ? "=<>*+VyT" : "=<>*+vxtsy";
            text += lettersForHead(firstDaughter(layout, mother->Mutter, kArtZeilenkopf));
        } else if (e.Art == kArtSortierung || e.Art == kArtSpaltenkopf || e.Art == kArtZeilenkopf) {
            text += lettersForSort(e.Sort);
        }
        (void)i;
        return true;
    });
    // Tested after the climb because room and time may come from different levels: a column head
    // sorted by 'r' completes the 't' and 's' of its cell.
    const bool hasRoom = text.find('r') != std::string::npos;
    if (hasRoom && (text.find('s') != std::string::npos || text.find('t') != std::string::npos))
        text += 'l';
    return text;
}

// Gives "y" outside tables and loops, "v" in a table cell without a loop around it, and otherwise
// a prefix with the sort of the nearest loop or head. A cell inside a loop sorted by 'k' gives
// "vk".
std::string GetLoopContextCode(const tdruckformat2& layout, int index)
{
    std::string mark = "y";
    std::string result;
    bool done = false;
    walkUp(layout, index, [&](int, const tvformatelement2& e) {
        const tvformatelement2* mother = elementAt(layout, e.Mutter);
        const int motherKind = e.Mutter == 0 ? kArtDokument : (mother != nullptr ? mother->Art : -1);
        if (e.Art == kArtTabellenfeld && motherKind == kArtTabelle) {
            // The climb goes on, since a surrounding loop can still add its sort letter.
            mark = "v";
            return true;
        }
        if (e.Art == kArtTabellenfeld && motherKind == kArtSpaltenkopf) {
            // In a cell under a column head the row head decides. Without a row head the code is
            // just "0".
            const tvformatelement2* head = firstDaughter(layout, mother->Mutter, kArtZeilenkopf);
            result = std::string("0") + (head != nullptr ? std::string(1, head->Sort) : std::string());
            done = true;
            return false;
        }
        if (e.Art == kArtSortierung) {
            result = (mark == "v" ? "v" : "0") + std::string(1, e.Sort);
            done = true;
            return false;
        }
        if (e.Art == kArtSpaltenkopf || e.Art == kArtZeilenkopf) {
            result = "0" + std::string(1, e.Sort);
            done = true;
            return false;
        }
        return true;
    });
    return done ? result : mark;
}

const StandardContent& StandardContentAt(int position)
{
    return kStandardContents[position >= 1 && position <= kStandardContentCount ? static_cast<std::size_t>(position) : 0];
}

int FindStandardContent(const std::string& name)
{
    std::string plain;
    for (char c : name)
        if (c != '&')
            plain += c;
    // Starting at 1 keeps an empty name from finding the blank entry. '&' is removed from the
    // searched name only, so table names must not contain it.
    for (int i = 1; i <= kStandardContentCount; ++i)
        if (plain == kStandardContents[static_cast<std::size_t>(i)].name)
            return i;
    return 0;
}

// Each character of the context code must be among the entry's letters: "vk" fits "Lehrkraft" with
// "krv" but not "Klasse" with "lrv". An empty code fits any entry.
bool StandardContentFits(const StandardContent& entry, const std::string& code)
{
    const std::string_view letters = entry.letters;
    for (char c : code)
        if (letters.find(c) == std::string_view::npos)
            return false;
    return true;
}

} // namespace korva
