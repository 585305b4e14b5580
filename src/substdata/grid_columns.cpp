/*
 * Supplies the column table of the planner's grids, completes a stored column layout, ranks fine
 * reasons by their parent codes and writes a found chain as one line of text. The groups share no
 * state: callers pass in the layout, the reasons or the chains, and only the layout and its widths
 * are changed. Lookups answer with an index where 0 stands for nothing found, so row 0 of each
 * table is kept for the empty case. Counts that come with a list are cut to the size of its array
 * before use.
 */
#include "substdata/grid_columns.h"

#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "substdata/day_records.h"
#include "substdata/option_lists.h"

#include <algorithm>

namespace korva {

// The second value ORs GridBit values: 3 is both absence grids, 12 both substitution grids, 10 (2
// + 8) the two permanent grids, 15 all four, and 0 for "G" none. Codes differ by case, so "L" and
// "l" are separate columns. Row 0 must stay the empty column because FindColumnByCode answers 0
// for an unknown code.
const std::array<TSpaltencode, kSpaltencodes> Spaltencodes{{
    {'-', 15, "", "(-----)", "Leere Spalte"},
    {'A', 3, "Klasse", "Abwesende Klasse", "Abwesende Klasse (Doppelklick)"},
    {'E', 3, "Lehrkr.", "Abwesende Lehrkraft", "Abwesende Lehrkraft (Doppelklick)"},
    {'U', 3, "Raum", "Nicht verf\xFC" "gbarer Raum", "Nicht verf\xFC" "gbarer Raum (Doppelklick)"},
    {'K', 12, "Klasse", "Klasse", "Zu vertretende Klasse"},
    {'L', 12, "Lehrkr.", "Abwesende Lehrkraft", "Zu vertretende Lehrkraft"},
    {'R', 12, "Raum", "Urspr\xFCnglicher Raum", "Raum, in dem normalerweise unterrichtet wird"},
    {'l', 12, "Lehrkr.", "Vertretende Lehrkraft", "Vertretungslehrkraft (Doppelklick)"},
    {'r', 12, "Raum", "Vertretungsraum", "Raum, in dem die Vertretung stattfindet (Doppelklick)"},
    {'s', 4, "Std.", "Stunde", "Stunde"},
    {'t', 12, "TagSt.", "Tag+Stunde", "Wochentag+Stunde"},
    {'S', 3, "Stunden", "Stunden", "Stunden, in denen Lehrkraft/Klasse/Raum nicht verf\xFC" "gbar"},
    {'k', 12, "Klasse", "Klasse+Fach", "Zu vertretende Klasse (+Fach)"},
    {'f', 12, "Fach", "Vertretungsfach", "Fach, das die Vertretungslehrkraft unterrichtet"},
    {'m', 12, "Mehrarb.", "Mehrarbeit", "M = Mehrarbeit f\xFCr Vertretungslehrkraft"},
    {'v', 10, "von", "von", "1. Tag der Dauervertretung"},
    {'b', 10, "bis", "bis", "letzter Tag der Dauervertretung"},
    {'n', 15, "Neu", "ge\xE4ndert", "n = Neu,ge\xE4ndert; Wird im Nachtrag gedruckt"},
    {'i', 15, "Info", "Info", "i = Information der Sch\xFCler erforderlich"},
    {'d', 15, "Druck", "Drucken", "d = Drucken, sonst: im Ausdruck weglassen"},
    {'g', 15, "AGrund", "Abwesenheitsgrund", "Vertretungsgrund f\xFCr KM-Statistik"},
    {'G', 0, "AGr/Gegr", "Abwesenheitsgrund/Gegenrechnung", "Lehrkraft: Abwesenheitsgrund; Klassen: g = Gegenrechnung der"},
    {'M', 3, "Gegenr", "Gegenrechnung", "g = Gegenrechnung der Stunden bei abwesender Klasse"},
    {'u', 12, "VertartK", "Vertretungsart Klasse", "Vertretungsart (Unterricht) f\xFCr KM-Statistik"},
    {'a', 12, "VertartL", "Vertretungsart Lehrer", "Vertretungsart (Lehrkraft) f\xFCr KM-Statistik"},
    {'F', 15, "FeinB", "Feinerhebung B", "Feinerhebungsgrund B f\xFCr KM-Statistik"},
    {'T', 15, "Kommentar", "Kommentar", "Kommentar (Doppelklick)"},
    {'Z', 15, "Kommentar2", "Zusatzkommentar", "Zusatzkommentar (Doppelklick)"},
    {'X', 12, "vertreten durch", "\"vertreten durch\"", "(ggf. Aufsicht)"},
}};

// The loop runs on after a hit, so a later row with the same code wins. An unknown code and "-"
// both give 0.
std::size_t FindColumnByCode(char code)
{
    std::size_t found = 0;
    for (std::size_t i = 0; i < Spaltencodes.size(); ++i)
        if (Spaltencodes[i].Code == code)
            found = i;
    return found;
}

// Each front() call lands before the earlier ones, so the calls stand in reverse of the wanted
// order. Kind 2 with "fT" and widths {50, 60} becomes "sKLfTl" with {40, 40, 40, 50, 60}; the
// appended "l" has no width entry yet.
void EnsureRequiredColumns(std::string& layout, std::vector<std::int16_t>& widths, int gridKind)
{
    auto has = [&](char c) { return layout.find(c) != std::string::npos; };
    // A column put in front pushes the others one place on, and their widths with them; it
    // gets a width of its own that a reader can see.
    auto front = [&](char c) {
        if (has(c))
            return;
        layout.insert(layout.begin(), c);
        // An empty width list stays empty; a single entry in it would otherwise be read as the
        // width of the first column.
        if (!widths.empty())
            widths.insert(widths.begin(), kAddedColumnWidth);
    };
    auto back = [&](char c) {
        if (!has(c))
            layout.push_back(c);
    };
    back('T');
    switch (gridKind) {
    case 0:
        front('E');
        front('A');
        back('S');
        break;
    case 1:
        front('E');
        front('A');
        back('v');
        back('b');
        break;
    case 2:
        front('L');
        // Either class column will do, the plain "K" or "k" with the subject.
        if (!has('K') && !has('k'))
            front('K');
        front('s');
        back('l');
        break;
    case 3:
        front('L');
        if (!has('K') && !has('k'))
            front('K');
        front('t');
        back('l');
        back('v');
        back('b');
        break;
    default: break;
    }
    // Only the absence grids split "G". This runs after the additions above, so the positions in
    // layout and widths already agree.
    if (gridKind != 0 && gridKind != 1)
        return;
    // The search resumes behind the inserted pair. Kind 0 with "AEG" and {50, 60, 70} is "AEGTS"
    // by now and ends as "AEMgTS" with {50, 60, 70, 70}.
    for (std::size_t k = layout.find('G'); k != std::string::npos; k = layout.find('G', k + 2)) {
        layout.replace(k, 1, "Mg");
        // The new "g" takes the width of "G"; the widths after it move up by one.
        if (k < widths.size())
            widths.insert(widths.begin() + static_cast<std::ptrdiff_t>(k) + 1, widths[k]);
    }
}

std::size_t FindFineReason(const tfeingruende& reasons, std::string_view code)
{
    // A negative count is taken as 0, and a count beyond the array is cut to its last index.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(reasons.Zahl, 0)),
                                                reasons.Eintraege.size() - 1);
    for (std::size_t i = 1; i <= n; ++i)
        if (reasons.Eintraege[i].Code.view() == code)
            return i;
    return 0;
}

// Climbs from parent code to parent code and counts the steps. With "A" at 1, "A1" under "A" at 2
// and "A1x" under "A1" at 3, index 3 gives level 3. A parent listed after its child is not found,
// so the order of the list matters.
int GetFineReasonLevel(const tfeingruende& reasons, std::size_t index)
{
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(reasons.Zahl, 0)),
                                                reasons.Eintraege.size() - 1);
    if (index < 1 || index > n)
        return 0;
    // Parents are looked for only before the entry, so the walk always ends.
    int level = 1;
    std::size_t i = index;
    for (;;) {
        const auto parent = reasons.Eintraege[i].Obercode.view();
        if (parent.empty())
            return level;
        std::size_t p = 0;
        for (std::size_t j = 1; j < i; ++j)
            if (reasons.Eintraege[j].Code.view() == parent) {
                p = j;
                break;
            }
        if (p == 0)
            return level;
        ++level;
        i = p;
    }
}

std::string FormatChainText(const TTagesplan& day, std::size_t entry, const TKettenliste& chains, std::size_t chain)
{
    // Chains and entries count from 1, so index 0 is refused like one past the end; the result is
    // then an empty text.
    if (!day.Plan || chain < 1 || chain > chains.Zahl || chain >= chains.Ketten.size() || entry < 1 ||
        entry >= day.Eintraege.size())
        return {};
    const tdaten2& plan = *day.Plan;
    const TKette& k = chains.Ketten[chain];
    std::string text = std::to_string(chain) + ") ";
    // Schritt has places 1 to 5, hence the limit. A chain without steps leaves just the number,
    // the gap's slot and the score.
    for (std::size_t s = std::min<std::size_t>(k.Schritte, 5); s >= 1; --s) {
        const TKettenschritt& step = k.Schritt[s];
        const TLehrer* t = plan.teacher(step.Lehrer);
        // The step's Slot also carries a day offset, so slotOf takes the bare slot out before it
        // is labelled. An unknown teacher leaves the name empty.
        text += "(" + (t ? t->Kuerzel.str() : std::string()) + "," +
                FormatSlotShortLabel(plan, RelocationReference::slotOf(step.Slot)) + ") -> ";
    }
    // The line ends at the entry's own slot, the gap that the chain fills.
    text += FormatSlotShortLabel(plan, day.Eintraege[entry].Slot) + " (" + std::to_string(k.Bewertung) + ")";
    return text;
}

} // namespace korva
