/*
 * Maps 1-based grid rows onto the option tables, so that a cell can be shown, committed, toggled,
 * inserted or deleted without any grid control. The display functions read a row as strings, and
 * the edit functions change the same table in place after testing the row. A cleared row keeps its
 * place while editing goes on; gaps are closed later by the compaction calls in StoreOptionTables
 * and in the fine reason file functions. The column layout is held as a code string and a separate
 * width list, which the column functions keep in step. Row arguments out of range change nothing.
 */
#include "substui/options_tables_logic.h"

#include "plandata/ini_file.h"
#include "substdata/day_records.h"
#include "substdata/grid_columns.h"
#include "substdata/option_lists.h"
#include "substdata/subst_context.h"
#include "substui/substitution_settings.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace fs = std::filesystem;

namespace korva {
namespace {

// Row 1 lands here: commentIndex(1) = 16 - 1 + 1 = 16. Entries 0 to 15 are thus out of reach for
// the grid functions.
constexpr std::size_t kFirstUserComment = 16;

bool isKindLetter(char c)
{
    return std::any_of(Vertretungsarten.begin(), Vertretungsarten.end(),
                       [c](const TCodeEintrag& e) { return e.Zeichen == c; });
}

// Adding 32 gives the ASCII lower case, so upper must be a capital letter from A to Z. Empty text
// yields false, which is how clearing a cell switches its flag off.
bool startsWith(std::string_view text, char upper)
{
    return !text.empty() && (text[0] == upper || text[0] == static_cast<char>(upper + 32));
}

// These bits are switched on and off together, so a comment newly marked for substitutions applies
// both with and without a substitute.
constexpr std::uint32_t kSubstitutionBits =
    CommentFlag::OnSubstitution | CommentFlag::WithoutSubstitute | CommentFlag::WithSubstitute;

// Keeps the rule that a comment not shown with substitutions has no kind: switching off also drops
// OtherSubstitute and puts Artzeichen back to '0'. Switching on leaves both as they are.
void setSubstitution(TKommentar& c, bool on)
{
    if (on)
        c.Flags |= kSubstitutionBits;
    else
        c.Flags &= ~(kSubstitutionBits | CommentFlag::OtherSubstitute);
    if (!on)
        c.Artzeichen = '0';
}

// Does no range check. Row 0 would give entry 15, so callers must test row < 1 as well as the
// upper bound before they use the result as an index.
std::size_t commentIndex(int row) { return kFirstUserComment - 1 + static_cast<std::size_t>(row); }

// Compares exactly, including case, and searches the full capacity from entry 0, not just the part
// up to Zahl. The row being edited is searched too, so retyping its own code counts as in use and
// changes nothing.
bool codeInUse(const tfeingruende& reasons, std::string_view code)
{
    for (std::size_t i = 0; i <= kMaxFeingruende; ++i)
        if (reasons.Eintraege[i].Code.view() == code)
            return true;
    return false;
}

} // namespace

// --- comments ---

int CommentGridRows(const OptionLists& lists)
{
    // With KommentarMax 20, entries 16 to 20 fill rows 1 to 5 and the result 20 - 14 = 6 adds the
    // empty row. At 31 the last row, 16, already holds entry 31, so the result stays at 16 with no
    // empty row.
    const int h = lists.KommentarMax;
    if (h <= 15)
        return 1;
    if (h >= 31)
        return 16;
    return h - 14;
}

std::array<std::string, 6> CommentRowTexts(const OptionLists& lists, int row)
{
    std::array<std::string, 6> texts;
    // Set before the range check so that the empty row still shows its number.
    texts[0] = std::to_string(row);
    const std::size_t n = commentIndex(row);
    if (row < 1 || n > lists.KommentarMax || n > kMaxKommentare)
        return texts;
    const TKommentar& c = lists.KommentarTabelle[n];
    texts[1] = c.Text.str();
    if (c.Flags & CommentFlag::OnAbsence)
        texts[2] = "A";
    if (c.Flags & CommentFlag::OnSubstitution)
        texts[3] = "V";
    if (c.Flags & CommentFlag::NeedsNoSubstitute)
        texts[4] = "K";
    // '0' stands for no kind and is shown as an empty cell.
    if (c.Artzeichen != '0')
        texts[5] = std::string(1, c.Artzeichen);
    return texts;
}

const char* CommentColumnHint(int column)
{
    switch (column) {
    case CommentColumn::Text: return "Standardkommentar-Text (maximal 60 Zeichen)";
    case CommentColumn::Absences: return "A = Kommentar wird bei \"Abwesende\" angezeigt";
    case CommentColumn::Substitutions: return "V = Kommentar wird bei \"Vertretungen\" angezeigt";
    case CommentColumn::NoLesson: return "K = Kein Mangel, falls ohne Vertretungslehrkraft";
    case CommentColumn::Kind: return "Vertretungsart(k\xFCrzel) aus Lehrersicht";
    default: return "";
    }
}

void CommitCommentCell(OptionLists& lists, int row, int column, std::string_view text)
{
    // The upper bound is the table's capacity, not KommentarMax, because typing into the empty row
    // is how a new comment comes into being.
    const std::size_t n = commentIndex(row);
    if (row < 1 || n > kMaxKommentare)
        return;
    TKommentar& c = lists.KommentarTabelle[n];
    switch (column) {
    case CommentColumn::Text:
        c.Text = text.substr(0, 60);
        if (!c.Text.empty()) {
            // Typing into row 4 while KommentarMax is 18 gives n = 19 and raises the count to 19.
            // Without this the display and toggle functions would treat the new entry as out of
            // range.
            if (lists.KommentarMax < n)
                lists.KommentarMax = static_cast<std::uint16_t>(n);
            // A comment shown nowhere would be useless, so text without either display flag gets
            // both. This is an assignment, so a NeedsNoSubstitute set earlier is lost here.
            if (!(c.Flags & (CommentFlag::OnAbsence | CommentFlag::OnSubstitution)))
                c.Flags = CommentFlag::OnAbsence | kSubstitutionBits;
        } else {
            c.Flags = 0; // dropped when the dialog closes
        }
        break;
    case CommentColumn::Absences:
        if (startsWith(text, 'A'))
            c.Flags |= CommentFlag::OnAbsence;
        else
            c.Flags &= ~CommentFlag::OnAbsence;
        break;
    case CommentColumn::Substitutions: setSubstitution(c, startsWith(text, 'V')); break;
    case CommentColumn::NoLesson:
        if (startsWith(text, 'K'))
            c.Flags |= CommentFlag::NeedsNoSubstitute;
        else
            c.Flags &= ~CommentFlag::NeedsNoSubstitute;
        break;
    case CommentColumn::Kind:
        // Only the first character counts. Text that is empty or not a known kind resets the kind
        // to '0', whereas SetCommentKind keeps the old kind when it refuses a letter.
        if ((c.Flags & CommentFlag::OnSubstitution) && !text.empty() && isKindLetter(text[0]))
            c.Artzeichen = text[0];
        else
            c.Artzeichen = '0';
        break;
    default: break;
    }
}

// Works on existing comments only, so the empty row cannot be toggled. The substitution column
// goes through setSubstitution to move its bits together and clear the kind when switched off; the
// other two columns flip a single bit.
void ToggleCommentCell(OptionLists& lists, int row, int column)
{
    const std::size_t n = commentIndex(row);
    if (row < 1 || n > lists.KommentarMax || n > kMaxKommentare)
        return;
    TKommentar& c = lists.KommentarTabelle[n];
    if (column == CommentColumn::Absences)
        c.Flags ^= CommentFlag::OnAbsence;
    else if (column == CommentColumn::Substitutions)
        setSubstitution(c, !(c.Flags & CommentFlag::OnSubstitution));
    else if (column == CommentColumn::NoLesson)
        c.Flags ^= CommentFlag::NeedsNoSubstitute;
}

void SetCommentKind(OptionLists& lists, int row, char letter)
{
    const std::size_t n = commentIndex(row);
    if (row < 1 || n > lists.KommentarMax || n > kMaxKommentare)
        return;
    TKommentar& c = lists.KommentarTabelle[n];
    // A refused letter leaves the previous kind in place.
    if ((c.Flags & CommentFlag::OnSubstitution) && isKindLetter(letter))
        c.Artzeichen = letter;
}

// Accepts a position up to one past the last comment, where it appends a blank. With KommentarMax
// 18 and row 2, n is 17: the count becomes 19, entries 17 and 18 move to 18 and 19, and entry 17
// is blank.
bool InsertComment(OptionLists& lists, int row)
{
    const std::size_t n = commentIndex(row);
    if (row < 1 || lists.KommentarMax >= kMaxKommentare || n > static_cast<std::size_t>(lists.KommentarMax) + 1)
        return false;
    ++lists.KommentarMax;
    // Runs from the top down so that each entry is copied before it is overwritten.
    for (std::size_t j = lists.KommentarMax; j > n; --j)
        lists.KommentarTabelle[j] = lists.KommentarTabelle[j - 1];
    lists.KommentarTabelle[n] = TKommentar{};
    return true;
}

bool DeleteComment(OptionLists& lists, int row)
{
    const std::size_t n = commentIndex(row);
    if (row < 1 || n > lists.KommentarMax || n > kMaxKommentare)
        return false;
    // Runs upwards, the opposite of InsertComment, for the same reason: each source is read before
    // it becomes a target.
    for (std::size_t j = n; j < lists.KommentarMax; ++j)
        lists.KommentarTabelle[j] = lists.KommentarTabelle[j + 1];
    // The last entry now exists twice. It must be blanked before the count drops, or its old
    // content would linger behind KommentarMax and reappear when that row is used again.
    lists.KommentarTabelle[lists.KommentarMax] = TKommentar{};
    --lists.KommentarMax;
    return true;
}

// --- absence reasons ---

int AbsenceReasonGridRows(const OptionLists& lists) { return std::min<int>(lists.FehlgrundZahl + 1, 32); }

std::array<std::string, 2> AbsenceReasonRowTexts(const OptionLists& lists, int row)
{
    std::array<std::string, 2> texts;
    if (row < 1 || row > lists.FehlgrundZahl || row > static_cast<int>(kMaxFehlgruende))
        return texts;
    const TAbwesenheitsgrund& r = lists.Fehlgruende[static_cast<std::size_t>(row)];
    // A zero letter marks a cleared entry, whose row is shown blank until compaction.
    if (r.Zeichen == 0)
        return texts;
    texts[0] = std::string(1, r.Zeichen);
    texts[1] = r.Text.str();
    return texts;
}

// Rows below 5 are refused in both columns. The letter has to be entered first, since it creates
// the entry; a text typed into a row without a letter is dropped.
void CommitAbsenceReasonCell(OptionLists& lists, int row, int column, std::string_view text)
{
    if (row < 5 || row > static_cast<int>(kMaxFehlgruende))
        return;
    TAbwesenheitsgrund& r = lists.Fehlgruende[static_cast<std::size_t>(row)];
    if (column == 0) {
        // Clearing the letter empties the entry but leaves FehlgrundZahl alone, so the rows below
        // keep their numbers until CompactAbsenceReasons runs.
        if (text.empty()) {
            r.Zeichen = 0;
            r.Text = "";
            return;
        }
        const char letter = text[0];
        // Letters must be unique because they identify the reason. The scan includes entry 0 and
        // the edited row, so typing the same letter again also ends here, with the text untouched.
        for (std::size_t i = 0; i <= kMaxFehlgruende; ++i)
            if (lists.Fehlgruende[i].Zeichen == letter)
                return; // a letter in use is refused
        r.Zeichen = letter;
        if (lists.FehlgrundZahl < row)
            lists.FehlgrundZahl = static_cast<std::uint16_t>(row);
    } else if (column == 1 && row <= lists.FehlgrundZahl && r.Zeichen != 0) {
        r.Text = text.substr(0, 40);
    }
}

// --- fine reasons ---

int FineReasonGridRows(const tfeingruende& reasons)
{
    // One empty row follows the last reason until the capacity is reached.
    return std::min<int>(reasons.Zahl + 1, static_cast<int>(kMaxFeingruende));
}

std::array<std::string, 4> FineReasonRowTexts(const tfeingruende& reasons, int row)
{
    std::array<std::string, 4> texts;
    if (row < 1 || row > reasons.Zahl)
        return texts;
    const tfeingrund& r = reasons.Eintraege[static_cast<std::size_t>(row)];
    // The level is worked out from the list on each call and is not a stored field, so a changed
    // group shows up at the next rebuild.
    texts[0] = std::to_string(GetFineReasonLevel(reasons, static_cast<std::size_t>(row)));
    texts[1] = r.Code.str();
    texts[2] = r.Text;
    texts[3] = r.Obercode.str();
    return texts;
}

void CommitFineReasonCell(tfeingruende& reasons, int row, int column, std::string_view text)
{
    if (row < 1 || row > static_cast<int>(kMaxFeingruende))
        return;
    tfeingrund& r = reasons.Eintraege[static_cast<std::size_t>(row)];
    switch (column) {
    case 1: {
        // Cut before the duplicate test, so "ABCDEF" is compared and stored as "ABCDE".
        const std::string_view code = text.substr(0, 5);
        if (code.empty()) {
            // An empty code clears text and group as well. Zahl is left alone, so the gap stays
            // visible until CompactFineReasons is called.
            r = tfeingrund{};
        } else if (!codeInUse(reasons, code)) {
            r.Code = code;
            if (reasons.Zahl < row)
                reasons.Zahl = row;
        }
        break;
    }
    case 2:
        // Needs a row already counted in Zahl, which entering a code brings about.
        if (row <= reasons.Zahl)
            r.Text = std::string(text);
        break;
    case 3: {
        const std::string_view group = text.substr(0, 5);
        // The group is cleared first and set again only when an earlier entry has that code, so an
        // unknown code ends up as no group. Searching only below the row keeps a group above its
        // members and rules out a reason being its own group.
        r.Obercode = "";
        for (int k = 0; k < row; ++k)
            if (reasons.Eintraege[static_cast<std::size_t>(k)].Code.view() == group) {
                r.Obercode = group;
                break;
            }
        break;
    }
    default: break;
    }
}

// Item k must stay at position k, because ChooseFineReasonGroup uses the chosen position directly
// as an entry index. Skipping blank texts here would shift every later choice.
std::vector<std::string> FineReasonGroupChoices(const tfeingruende& reasons, int row)
{
    std::vector<std::string> items{"(--)"};
    for (int k = 1; k < row && k <= reasons.Zahl; ++k)
        items.push_back(reasons.Eintraege[static_cast<std::size_t>(k)].Text);
    return items;
}

void ChooseFineReasonGroup(tfeingruende& reasons, int row, int item)
{
    // The item must be below the row, which keeps the rule of CommitFineReasonCell that a group
    // stands above its members.
    if (row < 1 || row > reasons.Zahl || item < 0 || item >= row)
        return;
    reasons.Eintraege[static_cast<std::size_t>(row)].Obercode =
        reasons.Eintraege[static_cast<std::size_t>(item)].Code.view();
}

// Shifts like InsertComment. Groups are linked by code and not by index, so entries that move down
// keep their group without any renumbering.
bool InsertFineReason(tfeingruende& reasons, int row)
{
    if (row < 1 || reasons.Zahl >= static_cast<int>(kMaxFeingruende) || row > reasons.Zahl + 1)
        return false;
    ++reasons.Zahl;
    for (int j = reasons.Zahl; j > row; --j)
        reasons.Eintraege[static_cast<std::size_t>(j)] = reasons.Eintraege[static_cast<std::size_t>(j - 1)];
    reasons.Eintraege[static_cast<std::size_t>(row)] = tfeingrund{};
    return true;
}

bool DeleteFineReason(tfeingruende& reasons, int row)
{
    if (row < 1 || row > reasons.Zahl)
        return false;
    for (int j = row; j < reasons.Zahl; ++j)
        reasons.Eintraege[static_cast<std::size_t>(j)] = reasons.Eintraege[static_cast<std::size_t>(j + 1)];
    // Blanks the duplicate left at the end, so that codeInUse, which also searches beyond Zahl,
    // does not find its code there.
    reasons.Eintraege[static_cast<std::size_t>(reasons.Zahl)] = tfeingrund{};
    --reasons.Zahl;
    return true;
}

// Compacts the caller's own table, not a copy, so row numbers held from before the call may no
// longer fit.
bool SaveFineReasonList(tfeingruende& reasons, const fs::path& file)
{
    auto list = tnewinifile::CreateEmpty(file);
    CompactFineReasons(reasons);
    SaveFineReasons(reasons, *list);
    return static_cast<bool>(list->Save());
}

bool LoadFineReasonList(tfeingruende& reasons, const fs::path& file)
{
    std::error_code ec;
    // The overload with the error code reports failure as false instead of throwing. The test
    // comes before LoadFineReasons, so a missing file leaves the table as it was.
    if (!fs::is_regular_file(file, ec))
        return false;
    const tnewinifile list(file);
    LoadFineReasons(reasons, list);
    CompactFineReasons(reasons);
    return true;
}

// --- columns ---

unsigned LayoutGridBit(std::size_t layoutKind) { return 1u << std::min<std::size_t>(layoutKind, 3); }

int ColumnGridRows(const GridLayout& layout) { return static_cast<int>(layout.codes.size()) + 1; }

std::array<std::string, 2> ColumnRowTexts(const GridLayout& layout, int row)
{
    std::array<std::string, 2> texts;
    if (row < 1 || row > static_cast<int>(layout.codes.size()))
        return texts;
    const std::size_t i = static_cast<std::size_t>(row - 1);
    // The width list may be shorter than the code string; a column without a stored width is shown
    // as 10.
    texts[0] = i < layout.widths.size() ? std::to_string(layout.widths[i]) : "10";
    const std::size_t kind = FindColumnByCode(layout.codes[i]);
    // The lookup result is compared with the code again, and a code that does not match gets the
    // caption of entry 0.
    texts[1] = Spaltencodes[kind].Code == layout.codes[i] ? Spaltencodes[kind].Titel.str() : Spaltencodes[0].Titel.str();
    return texts;
}

std::string ColumnCodesFor(std::size_t layoutKind)
{
    const unsigned bit = LayoutGridBit(layoutKind);
    std::string codes;
    for (const TSpaltencode& c : Spaltencodes)
        if (c.Raster & bit)
            codes += c.Code;
    return codes;
}

// Empty text is ignored. A row past the end creates columns: with 3 codes, a width typed in row 4
// appends a '-' column to carry it.
void CommitColumnWidth(GridLayout& layout, int row, std::string_view text)
{
    if (row < 1 || text.empty() || row > 256)
        return;
    const std::size_t i = static_cast<std::size_t>(row - 1);
    if (layout.codes.size() < i + 1)
        layout.codes.resize(i + 1, '-');
    if (layout.widths.size() < layout.codes.size())
        layout.widths.resize(layout.codes.size(), 0);
    int width = 10;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), width);
    // The whole text has to be a number. "12x" stops early and would leave 12 in width, so it is
    // set back to 10; a value too large for int ends the same way.
    if (ec != std::errc() || end != text.data() + text.size())
        width = 10;
    // Clamped before narrowing, so 99999 is stored as 32767 instead of wrapping to another value.
    layout.widths[i] = static_cast<std::int16_t>(std::clamp(width, -32768, 32767));
}

void SetColumnCode(GridLayout& layout, int row, char code)
{
    // Allows one row past the end, which appends, and limits the layout to 256 columns.
    if (row < 1 || row > static_cast<int>(layout.codes.size()) + 1 || row > 256)
        return;
    const std::size_t i = static_cast<std::size_t>(row - 1);
    if (i == layout.codes.size())
        layout.codes += code;
    else
        layout.codes[i] = code;
    // An appended column keeps the width its position held before (0 when never used).
    if (layout.widths.size() < layout.codes.size())
        layout.widths.resize(layout.codes.size(), 0);
}

// The new column starts as '-' with width 24. Missing widths are filled with 10 first; otherwise
// the inserted width would belong to the wrong column.
void InsertColumn(GridLayout& layout, int row)
{
    if (row < 1 || row > static_cast<int>(layout.codes.size()) + 1 || layout.codes.size() >= 256)
        return;
    const std::size_t i = static_cast<std::size_t>(row - 1);
    if (layout.widths.size() < layout.codes.size())
        layout.widths.resize(layout.codes.size(), 10);
    layout.codes.insert(layout.codes.begin() + static_cast<std::ptrdiff_t>(i), '-');
    layout.widths.insert(layout.widths.begin() + static_cast<std::ptrdiff_t>(std::min(i, layout.widths.size())), 24);
}

void DeleteColumn(GridLayout& layout, int row)
{
    if (row < 1 || row > static_cast<int>(layout.codes.size()))
        return;
    const std::size_t i = static_cast<std::size_t>(row - 1);
    layout.codes.erase(i, 1);
    // A column that had no stored width needs no removal here.
    if (i < layout.widths.size())
        layout.widths.erase(layout.widths.begin() + static_cast<std::ptrdiff_t>(i));
}

// The target is the final position, counted after the column has been taken out. Moving 1 to 3 in
// "ABCD" leaves "BCD", and inserting at index 2 gives "BCAD". Widths are padded first so both
// lists can make the same move.
void MoveColumn(GridLayout& layout, int from, int to)
{
    const int count = static_cast<int>(layout.codes.size());
    if (from < 1 || to < 1 || from > count || to > count || from == to)
        return;
    if (layout.widths.size() < layout.codes.size())
        layout.widths.resize(layout.codes.size(), 10);
    const std::size_t a = static_cast<std::size_t>(from - 1), b = static_cast<std::size_t>(to - 1);
    const char code = layout.codes[a];
    const std::int16_t width = layout.widths[a];
    layout.codes.erase(a, 1);
    layout.widths.erase(layout.widths.begin() + static_cast<std::ptrdiff_t>(a));
    layout.codes.insert(layout.codes.begin() + static_cast<std::ptrdiff_t>(b), code);
    layout.widths.insert(layout.widths.begin() + static_cast<std::ptrdiff_t>(b), width);
}

// Each table is compacted before it is saved, so rows cleared during editing are not written as
// gaps. The loop index serves as the layout kind, so the order of settings.layouts matters.
void StoreOptionTables(SubstContext& ctx, SubstitutionSettings& settings)
{
    CompactCommentTable(ctx.Listen);
    SaveCommentSettings(ctx);
    CompactAbsenceReasons(ctx.Listen);
    SaveAbsenceReasons(ctx);
    for (std::size_t k = 0; k < settings.layouts.size(); ++k)
        EnsureRequiredColumns(settings.layouts[k].codes, settings.layouts[k].widths, static_cast<int>(k));
}

} // namespace korva
