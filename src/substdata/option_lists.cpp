/*
 * Moves the planner's option lists between the settings file and memory: comments, absence and
 * fine reasons, substitution wishes and planned extra work. The lists live in the context, most of
 * them in ctx.Listen and the planned extra work in the school year. Built-in comments and absence
 * reasons hold fixed low indices and are not written to the file; entries from the file follow
 * them. Wishes are stored by short name but held as indices of one timetable, so they must be
 * remapped when the timetable changes. Without a settings file the loaders and savers return
 * early.
 */
#include "substdata/option_lists.h"

#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "substdata/day_records.h"
#include "substdata/subst_context.h"

#include <string>
#include <vector>

namespace korva {
namespace {

constexpr const char* kComments = "Kommentare";
constexpr const char* kReasons = "Abwesenheitsgruende";
constexpr const char* kFineReasons = "FeingruendeB";
constexpr const char* kWishes = "Wunschliste";
constexpr const char* kPlanned = "PlanmehrListe";

struct BuiltInComment {
    const char* text;
    std::uint32_t flags;
    char letter;
};

// The position of a row is its identity: IsCommentApplicable compares comment indices with entry
// kinds, and comments from the file start at 16, so rows must not be moved or inserted. Some
// literals are split after a hex escape because a following "f" would be read as another hex
// digit.
const BuiltInComment kBuiltInComments[16] = {
    {"", 1 + 2 + 4 + 8, '0'},
    {"Lehrfahrt", 1 + 2 + 4 + 8, '0'},
    {"Fortbildung", 1, '0'},
    {"Selbstbesch\xE4" "ftigung", 2 + 4 + 8 + 32, 'e'},
    {"verlegt auf ", 0, 'e'},
    {"anstelle Klasse ", 2 + 8, 'a'},
    {"statt ", 2 + 8, 'v'},
    {"Schulaufgabe", 1 + 2 + 4 + 8, '0'},
    {"Hitzefrei", 1 + 2 + 4 + 32, 'e'},
    {"findet statt", 2 + 4 + 8, '0'},
    {"entf\xE4llt", 2 + 4 + 8 + 32, 'e'},
    {"Raum\xE4nderung", 2 + 4 + 8, '0'},
    {"entf\xE4llt (Info)", 2 + 4 + 8 + 32, 'e'},
    {"zusammen mit ", 2 + 8 + 16, 'z'},
    {"Bibliotheksarbeit", 2 + 4 + 8 + 32, 'e'},
    {"Pr\xFC" "fung", 2 + 8, '0'},
};

// Key and value of a section line, split at the first "=" (keys of the reason lists are
// letters and codes whose case matters, which the case-blind key lookup would merge).
std::vector<std::pair<std::string, std::string>> sectionPairs(const tnewinifile& ini, const std::string& section)
{
    std::vector<std::string> lines;
    ini.ReadSectionValues(section, lines);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& line : lines) {
        const std::size_t eq = line.find('=');
        // Lines without "=" or with nothing before it are dropped, so each key has at least one
        // character. LoadAbsenceReasons relies on this when it takes key[0].
        if (eq == std::string::npos || eq == 0)
            continue;
        pairs.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return pairs;
}

std::string field(std::string_view text, int n) { return GetDelimitedField(text, n, false, "|"); }

const tdaten2* planOfTimetable(const SubstContext& ctx, std::size_t timetable) { return ctx.planOf(timetable); }

} // namespace

OptionLists::OptionLists()
{
    // The built-in entries are in place from the start, so the lists can be used even if no
    // settings file is ever loaded.
    InitStandardComments(*this);
    InitStandardAbsenceReasons(*this);
    Feingruende.Eintraege[0].Text = "(-)";
}

// --- comments ---

void InitStandardComments(OptionLists& lists)
{
    for (std::size_t i = 0; i < 16; ++i)
        lists.KommentarTabelle[i] = {kBuiltInComments[i].text, kBuiltInComments[i].flags, kBuiltInComments[i].letter};
    // The rest of the table is cleared too, so that no comment of an earlier load stays behind.
    // KommentarMax is the highest used index, not a count.
    for (std::size_t i = 16; i <= kMaxKommentare; ++i)
        lists.KommentarTabelle[i] = TKommentar{};
    lists.KommentarMax = 15;
}

// Comment n of the file sits at index n + 15, with its text under "k", its flags under "v" and its
// letter under "a". A missing settings file leaves the present table as it is.
void LoadCommentSettings(SubstContext& ctx)
{
    if (!ctx.VertretIni)
        return;
    const tnewinifile& ini = *ctx.VertretIni;
    OptionLists& lists = ctx.Listen;
    lists.KommentarMax = 15;
    // All numbers are tried, so gaps do not end the list. With k1 and k3 given, indices 16 and 18
    // are filled, 17 stays blank and KommentarMax becomes 18.
    for (std::size_t index = 16; index <= kMaxKommentare; ++index) {
        const std::string n = std::to_string(index - 15);
        TKommentar& c = lists.KommentarTabelle[index];
        c = TKommentar{};
        c.Text = ini.ReadString(kComments, "k" + n, "");
        if (c.Text.empty())
            continue;
        // Flags of 2 become 14 (2 + 4 + 8) below, while 6 (2 + 4) already names a restriction and
        // stays.
        c.Flags = static_cast<std::uint32_t>(ini.ReadInteger(kComments, "v" + n, 0));
        // A substitution comment without a restriction fits with and without substitute.
        if ((c.Flags & (2 | 4 | 8)) == 2)
            c.Flags |= 4 | 8;
        if (c.Flags & CommentFlag::OnSubstitution) {
            const std::string letter = ini.ReadString(kComments, "a" + n, "0");
            c.Artzeichen = letter.empty() ? '0' : letter[0];
        }
        lists.KommentarMax = static_cast<std::uint16_t>(index);
    }
}

void SaveCommentSettings(SubstContext& ctx)
{
    if (!ctx.VertretIni)
        return;
    tnewinifile& ini = *ctx.VertretIni;
    const OptionLists& lists = ctx.Listen;
    // The section is emptied first, or keys of comments beyond the new maximum would survive and
    // come back at the next load.
    ini.EraseSection(kComments);
    // Blank entries are not skipped, so each comment keeps the number that matches its index.
    for (std::size_t index = 16; index <= lists.KommentarMax && index <= kMaxKommentare; ++index) {
        const std::string n = std::to_string(index - 15);
        const TKommentar& c = lists.KommentarTabelle[index];
        ini.WriteString(kComments, "k" + n, c.Text);
        ini.WriteInteger(kComments, "v" + n, static_cast<std::int32_t>(c.Flags));
        if (c.Flags & CommentFlag::OnSubstitution)
            ini.WriteString(kComments, "a" + n, std::string(1, c.Artzeichen));
    }
}

// Closes the gaps that deleted comments leave; the built-in ones below 16 are never touched.
// Comments above a gap get a lower index, so an index held elsewhere across this call may mean
// another comment afterwards.
void CompactCommentTable(OptionLists& lists)
{
    // Going from the top down, entries that move into the gap have already been checked. With
    // KommentarMax 18 and 17 blank, 18 moves to 17, place 18 is cleared and the maximum becomes
    // 17.
    for (std::size_t index = lists.KommentarMax; index >= 16 && index <= kMaxKommentare; --index) {
        if (!lists.KommentarTabelle[index].Text.empty())
            continue;
        for (std::size_t j = index; j < lists.KommentarMax; ++j)
            lists.KommentarTabelle[j] = lists.KommentarTabelle[j + 1];
        lists.KommentarTabelle[lists.KommentarMax] = TKommentar{};
        if (lists.KommentarMax > 15)
            --lists.KommentarMax;
    }
}

// Builds the kind bits of the entry and compares them with the comment's flags. The comment must
// share the absence or substitution bit, must allow the entry's state with or without a
// substitute, and may ask for a substitute other than the entry's own teacher. Comment 0 is
// accepted as an index; an index out of range never fits.
bool IsCommentApplicable(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t comment,
                         char column)
{
    const OptionLists& lists = ctx.Listen;
    if (entry < 1 || entry > day.EintragZahl || comment > lists.KommentarMax || comment > kMaxKommentare)
        return false;
    const TVertretungseintrag& e = day.Eintraege[entry];
    std::uint32_t kind = 0;
    if (e.isAbsence()) {
        kind = CommentFlag::OnAbsence;
    } else {
        kind =
            CommentFlag::OnSubstitution | (e.Vertreter ? CommentFlag::WithSubstitute : CommentFlag::WithoutSubstitute);
        // A teacher entered as his own substitute counts as having a substitute, but not another
        // one.
        if (e.Vertreter && e.Vertreter != e.Lehrer)
            kind |= CommentFlag::OtherSubstitute;
    }
    const std::uint32_t flags = lists.KommentarTabelle[comment].Flags;
    // For an absence this is 0, so the substitute test passes by itself and only the absence bit
    // decides.
    const std::uint32_t need = kind & (CommentFlag::WithoutSubstitute | CommentFlag::WithSubstitute);
    bool fits = (kind & flags & 3u) != 0 && (flags & need) == need &&
                (!(flags & CommentFlag::OtherSubstitute) || (kind & CommentFlag::OtherSubstitute));
    // Comments in the range of these entry kinds are offered only in the comment column "T", even
    // when their flags fit.
    if (column != 'T' && comment >= kindBits(EntryKind::VerlegtAuf) && comment <= kindBits(EntryKind::Statt))
        fits = false;
    return fits;
}

// --- absence and fine reasons ---

void InitStandardAbsenceReasons(OptionLists& lists)
{
    static const TAbwesenheitsgrund kBuiltIn[5] = {
        {'0', "(keine Angabe)"},          {'k', "Erkrankung"},       {'b', "Dienstbefreiung"},
        {'d', "Dienstliche Abwesenheit"}, {'h', "H\xF6here Gewalt"},
    };
    for (std::size_t i = 0; i <= kMaxFehlgruende; ++i)
        lists.Fehlgruende[i] = i < 5 ? kBuiltIn[i] : TAbwesenheitsgrund{};
    // FehlgrundZahl is the highest used index; with the reason at 0 there are five built-in ones.
    lists.FehlgrundZahl = 4;
}

// Starts from the built-in reasons each time, so a repeated load neither doubles entries nor keeps
// ones that have left the file. Without a settings file the fine reasons stay unchanged.
void LoadAbsenceReasons(SubstContext& ctx)
{
    OptionLists& lists = ctx.Listen;
    InitStandardAbsenceReasons(lists);
    if (!ctx.VertretIni)
        return;
    for (const auto& [key, value] : sectionPairs(*ctx.VertretIni, kReasons)) {
        // This leaves only the loop; the fine reasons are still loaded after it.
        if (lists.FehlgrundZahl >= kMaxFehlgruende)
            break;
        const char letter = key[0];
        bool known = false;
        // The check covers the built-in reasons too, so a line "k=..." cannot replace the built-in
        // "k". "K" is a different letter and is accepted.
        for (std::size_t i = 0; i <= lists.FehlgrundZahl; ++i)
            known = known || lists.Fehlgruende[i].Zeichen == letter;
        if (known)
            continue;
        TAbwesenheitsgrund& r = lists.Fehlgruende[++lists.FehlgrundZahl];
        r.Zeichen = letter;
        r.Text = value;
    }
    LoadFineReasons(lists.Feingruende, *ctx.VertretIni);
}

void SaveAbsenceReasons(SubstContext& ctx)
{
    if (!ctx.VertretIni)
        return;
    const OptionLists& lists = ctx.Listen;
    std::vector<std::string> lines;
    // Indices 0 to 4 are built in and would be skipped as known at the next load, so writing
    // starts at 5.
    for (std::size_t i = 5; i <= lists.FehlgrundZahl && i <= kMaxFehlgruende; ++i)
        if (lists.Fehlgruende[i].Zeichen)
            lines.push_back(std::string(1, lists.Fehlgruende[i].Zeichen) + "=" + lists.Fehlgruende[i].Text.str());
    // The section is written as whole lines because setting key by key would let "x" and "X"
    // overwrite each other.
    ctx.VertretIni->ReplaceSection(kReasons, lines);
    SaveFineReasons(lists.Feingruende, *ctx.VertretIni);
}

// Removes entries whose letter is 0, in the same way as CompactCommentTable, but keeps indices 0
// to 4. The fine reasons are compacted along with them.
void CompactAbsenceReasons(OptionLists& lists)
{
    for (std::size_t i = lists.FehlgrundZahl; i >= 5 && i <= kMaxFehlgruende; --i) {
        if (lists.Fehlgruende[i].Zeichen)
            continue;
        for (std::size_t j = i; j < lists.FehlgrundZahl; ++j)
            lists.Fehlgruende[j] = lists.Fehlgruende[j + 1];
        lists.Fehlgruende[lists.FehlgrundZahl] = TAbwesenheitsgrund{};
        if (lists.FehlgrundZahl > 4)
            --lists.FehlgrundZahl;
    }
    CompactFineReasons(lists.Feingruende);
}

// Replaces the list with the section's lines in file order. That order carries meaning, since
// GetFineReasonLevel looks for a parent only before its child.
void LoadFineReasons(tfeingruende& reasons, const tnewinifile& settings)
{
    reasons.Eintraege[0] = tfeingrund{"", "(-)", ""};
    reasons.Zahl = 0;
    for (const auto& [key, value] : sectionPairs(settings, kFineReasons)) {
        // Codes are cut to five characters before the duplicate check, so "ABCDE1" and "ABCDE2"
        // both become "ABCDE" and only the first is kept.
        const std::string code = key.substr(0, 5);
        if (IsKnownFineReason(reasons, code) || reasons.Zahl >= static_cast<std::int32_t>(kMaxFeingruende))
            continue;
        tfeingrund& r = reasons.Eintraege[static_cast<std::size_t>(++reasons.Zahl)];
        r = tfeingrund{};
        r.Code = code;
        // A value is the text, a bar and the parent code: "Kurs|F1" gives the text "Kurs" under
        // "F1". Without a bar the whole value is text and the reason has no parent.
        const std::size_t bar = value.find('|');
        if (bar == std::string::npos) {
            r.Text = value;
        } else {
            r.Text = value.substr(0, bar);
            r.Obercode = value.substr(bar + 1, 5);
        }
    }
}

void SaveFineReasons(const tfeingruende& reasons, tnewinifile& settings)
{
    std::vector<std::string> lines;
    for (std::int32_t i = 1; i <= reasons.Zahl && i <= static_cast<std::int32_t>(kMaxFeingruende); ++i) {
        const tfeingrund& r = reasons.Eintraege[static_cast<std::size_t>(i)];
        // The bar is written even without a parent, so the loader finds the same two parts again.
        // Entries without a code are left out.
        if (!r.Code.empty())
            lines.push_back(r.Code.str() + "=" + r.Text + "|" + r.Obercode.str());
    }
    settings.ReplaceSection(kFineReasons, lines);
}

// Later entries move down one place for each gap and keep their order, so parents stay ahead of
// their children.
void CompactFineReasons(tfeingruende& reasons)
{
    for (std::int32_t i = reasons.Zahl; i >= 1; --i) {
        if (!reasons.Eintraege[static_cast<std::size_t>(i)].Code.empty())
            continue;
        for (std::int32_t j = i; j < reasons.Zahl; ++j)
            reasons.Eintraege[static_cast<std::size_t>(j)] = reasons.Eintraege[static_cast<std::size_t>(j) + 1];
        reasons.Eintraege[static_cast<std::size_t>(reasons.Zahl)] = tfeingrund{};
        --reasons.Zahl;
    }
}

bool IsKnownFineReason(const tfeingruende& reasons, std::string_view code)
{
    // An empty code is never known, even if a blank entry stands in the list.
    if (code.empty())
        return false;
    for (std::int32_t i = 1; i <= reasons.Zahl && i <= static_cast<std::int32_t>(kMaxFeingruende); ++i)
        if (reasons.Eintraege[static_cast<std::size_t>(i)].Code == code)
            return true;
    return false;
}

// --- wish list ---

namespace {

std::uint16_t unitFor(const tdaten2& plan, const TVertretungswunsch& w)
{
    // A wish without a teacher, class or subject names no single lesson, so its unit stays 0.
    if (w.Lehrer == 0 || w.Klasse == 0 || w.Fach == 0)
        return 0;
    return FindNextLessonUnit(plan, w.Lehrer, w.Klasse, w.Fach, 1);
}

} // namespace

// Turns the short names of the file into indices of the given timetable. ListenPlan is set before
// the checks, so even a list left empty counts as belonging to that timetable.
void LoadWishList(SubstContext& ctx, std::size_t timetable)
{
    OptionLists& lists = ctx.Listen;
    lists.WunschZahl = 0;
    lists.ListenPlan = static_cast<std::int32_t>(timetable);
    const tdaten2* plan = planOfTimetable(ctx, timetable);
    if (!plan || !ctx.VertretIni)
        return;
    for (const auto& [key, value] : sectionPairs(*ctx.VertretIni, kWishes)) {
        if (lists.WunschZahl >= static_cast<std::int32_t>(kMaxWuensche))
            break;
        TVertretungswunsch w;
        w.Lehrer = FindEntityByShortName(*plan, EntityKind::Teachers, field(value, 1));
        w.Klasse = FindEntityByShortName(*plan, EntityKind::Classes, field(value, 2));
        w.Fach = FindEntityByShortName(*plan, EntityKind::Subjects, field(value, 3));
        // A missing or unreadable weight counts as 5.
        w.Gewicht = TryParseInteger(field(value, 4)).value_or(5);
        w.Einheit = unitFor(*plan, w);
        // Teacher and class are required. A subject that is missing or not found leaves Fach at 0,
        // and the wish is kept without a unit.
        if (w.Lehrer == 0 || w.Klasse == 0)
            continue;
        lists.Vertretungswuensche[static_cast<std::size_t>(++lists.WunschZahl)] = w;
    }
}

// The wishes hold indices, so the timetable passed here must be the one they were loaded for or
// remapped to; with another one the names written would belong to other teachers and classes.
void SaveWishList(SubstContext& ctx, std::size_t timetable)
{
    const tdaten2* plan = planOfTimetable(ctx, timetable);
    if (!plan || !ctx.VertretIni)
        return;
    const OptionLists& lists = ctx.Listen;
    tnewinifile& ini = *ctx.VertretIni;
    ini.EraseSection(kWishes);
    for (std::int32_t i = 1; i <= lists.WunschZahl && i <= static_cast<std::int32_t>(kMaxWuensche); ++i) {
        const TVertretungswunsch& w = lists.Vertretungswuensche[static_cast<std::size_t>(i)];
        if (w.Lehrer == 0 || w.Klasse == 0)
            continue;
        // The running number is only a key. Skipped wishes leave gaps in it, which do no harm
        // because the loader reads the values in order and ignores the keys.
        ini.WriteString(kWishes, std::to_string(i),
                        GetEntityShortName(*plan, EntityKind::Teachers, w.Lehrer) + "|" +
                            GetEntityShortName(*plan, EntityKind::Classes, w.Klasse) + "|" +
                            (w.Fach ? GetEntityShortName(*plan, EntityKind::Subjects, w.Fach) : std::string()) + "|" +
                            std::to_string(w.Gewicht));
    }
}

// Carries each wish over by short name, from the timetable in ListenPlan to the new one. Nothing
// is done if both are the same or ListenPlan is negative. If either plan is missing, ListenPlan
// also stays, so a later call can still remap.
void RemapWishListToPlan(SubstContext& ctx, std::size_t timetable)
{
    OptionLists& lists = ctx.Listen;
    if (static_cast<std::int32_t>(timetable) == lists.ListenPlan || lists.ListenPlan < 0)
        return;
    const tdaten2* from = planOfTimetable(ctx, static_cast<std::size_t>(lists.ListenPlan));
    const tdaten2* to = planOfTimetable(ctx, timetable);
    if (!from || !to)
        return;
    auto remap = [&](TKLRArt kind, std::uint16_t index) -> std::uint16_t {
        // 0 means not set and stays 0; an index beyond the old plan's count has no name to carry
        // over.
        if (index == 0 || index > CountEntitiesOfKind(*from, kind))
            return 0;
        const std::string name = GetEntityShortName(*from, kind, index);
        return name.empty() ? 0 : FindEntityByShortName(*to, kind, name);
    };
    // A name unknown to the new plan ends as 0. The wish keeps its place in the list, but
    // SaveWishList leaves it out if its teacher or class is gone.
    for (std::int32_t i = 1; i <= lists.WunschZahl && i <= static_cast<std::int32_t>(kMaxWuensche); ++i) {
        TVertretungswunsch& w = lists.Vertretungswuensche[static_cast<std::size_t>(i)];
        w.Klasse = remap(EntityKind::Classes, w.Klasse);
        w.Lehrer = remap(EntityKind::Teachers, w.Lehrer);
        w.Fach = remap(EntityKind::Subjects, w.Fach);
        // The unit is found from the three new indices, so it has to come after them.
        w.Einheit = unitFor(*to, w);
    }
    lists.ListenPlan = static_cast<std::int32_t>(timetable);
}

// --- planned extra work ---

std::string FormatPlannedExtraWorkLine(const TPlanMehrarbeit& entry)
{
    // The five fields are teacher, slot, first day, last day and direction, as in "T|S|100|200|-"
    // for a minus hour. A direction other than 0 or 1 leaves the last field empty, which is read
    // back as 0.
    std::string line = entry.Lehrer.str() + "|" + entry.Stunde.str() + "|" + std::to_string(entry.VonDatum) + "|" +
                       std::to_string(entry.BisDatum) + "|";
    if (entry.Richtung == 0)
        line += "+";
    else if (entry.Richtung == 1)
        line += "-";
    return line;
}

// Reverses FormatPlannedExtraWorkLine. Dates that cannot be read open the period: the first day
// becomes 0 and the last one the largest 32-bit number. Anything but "-" as direction is a plus
// hour.
TPlanMehrarbeit ParsePlannedExtraWorkLine(std::string_view text)
{
    TPlanMehrarbeit entry;
    entry.Lehrer = field(text, 1);
    entry.Stunde = field(text, 2);
    entry.VonDatum = TryParseInteger(field(text, 3)).value_or(0);
    entry.BisDatum = TryParseInteger(field(text, 4)).value_or(2147483647);
    entry.Richtung = field(text, 5) == "-" ? 1 : 0;
    return entry;
}

// Fills the list in the school year. Entries keep their short names, so unlike the wishes they
// need no remapping; the timetable serves here to drop entries whose slot name it does not know.
void LoadPlannedExtraWorkList(SubstContext& ctx, std::size_t timetable)
{
    TSchuljahr& year = ctx.Schuljahr;
    year.PlanMehrarbeitZahl = 0;
    ctx.Listen.ListenPlan = static_cast<std::int32_t>(timetable);
    const tdaten2* plan = planOfTimetable(ctx, timetable);
    if (!plan || !ctx.VertretIni)
        return;
    for (const auto& [key, value] : sectionPairs(*ctx.VertretIni, kPlanned)) {
        if (year.PlanMehrarbeitZahl >= static_cast<std::int32_t>(kMaxPlanMehrarbeit))
            break;
        const TPlanMehrarbeit entry = ParsePlannedExtraWorkLine(value);
        // The teacher only has to be named; whether the timetable has him is not checked.
        if (entry.Lehrer.empty() || FindEntityByShortName(*plan, EntityKind::Slots, entry.Stunde) == 0)
            continue;
        year.PlanMehrarbeitListe[static_cast<std::size_t>(++year.PlanMehrarbeitZahl)] = entry;
    }
}

void SavePlannedExtraWorkList(SubstContext& ctx)
{
    // In sandbox mode the settings file must stay as it is, so nothing is written.
    if (ctx.Sandkastenmodus || !ctx.VertretIni)
        return;
    const TSchuljahr& year = ctx.Schuljahr;
    tnewinifile& ini = *ctx.VertretIni;
    ini.EraseSection(kPlanned);
    for (std::int32_t i = 1; i <= year.PlanMehrarbeitZahl && i <= static_cast<std::int32_t>(kMaxPlanMehrarbeit); ++i)
        ini.WriteString(kPlanned, std::to_string(i),
                        FormatPlannedExtraWorkLine(year.PlanMehrarbeitListe[static_cast<std::size_t>(i)]));
}

namespace {

// Compares by text, the teacher's short name and the slot's label in the day's own plan, because
// the entries hold no indices. Without a plan or a known teacher the answer is false.
bool isPlanned(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher, std::size_t slot,
               std::int32_t direction)
{
    if (!day.Plan)
        return false;
    const TLehrer* t = day.Plan->teacher(teacher);
    if (!t)
        return false;
    const std::string label = FormatSlotShortLabel(*day.Plan, slot);
    const TSchuljahr& year = ctx.Schuljahr;
    for (std::int32_t i = 1; i <= year.PlanMehrarbeitZahl && i <= static_cast<std::int32_t>(kMaxPlanMehrarbeit); ++i) {
        const TPlanMehrarbeit& p = year.PlanMehrarbeitListe[static_cast<std::size_t>(i)];
        // Both ends of the period count: an entry from 100 to 200 covers days 100 and 200 but not
        // 201.
        if (p.Richtung == direction && p.Lehrer == t->Kuerzel && p.Stunde == label && p.VonDatum <= day.Datum &&
            day.Datum <= p.BisDatum)
            return true;
    }
    return false;
}

} // namespace

bool IsPlannedExtraHour(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher, std::size_t slot)
{
    // Direction 0 is a plus hour and 1 a minus hour, as ParsePlannedExtraWorkLine sets them.
    return isPlanned(ctx, day, teacher, slot, 0);
}

bool IsPlannedMinusHour(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher, std::size_t slot)
{
    return isPlanned(ctx, day, teacher, slot, 1);
}

} // namespace korva
