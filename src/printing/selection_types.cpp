/*
 * Resolves a selection letter to the number and names of its entities in the plan, and converts
 * filter sets to texts and back on that basis. SelectionTypeCount bounds each walk over the
 * entities, and SelectionEntryName supplies the names that formatting writes and parsing looks up.
 * Some letters take their data from the source held in printingServices(), which has to be set
 * before they have entities. The searches by letter or word work on whichever table is passed in,
 * as long as it has the end entry.
 */
#include "printing/selection_types.h"

#include "printing/printing_services.h"

#include "plandata/coupling_rings.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <unordered_map>

namespace korva {

namespace {

// The order matters, because the searches return positions in this table. The words with "\xFC"
// before an "f" are split into two literals: "f" is a hex digit and would otherwise be read as
// part of the escape.
const SelectionWord kSelectionTypes[] = {
    {"(-----)", '-', 255, 12},
    {"Tag", 't', 255, 4},
    {"Stunde", 's', 255, 12},
    {"Tag+Stunde", 'S', 255, 12},
    {"Klasse", 'k', 255, 12},
    {"Stammklasse", 'M', 255, 12},
    {"Fach", 'f', 255, 4},
    {"Lehrer", 'l', 255, 12},
    {"Raum", 'r', 255, 4},
    {"Sonderstunde", 'x', 255, 4},
    {"Fachgruppe", 'g', 255, 4},
    {"Lehrergruppe", 'h', 255, 4},
    {"Klassengruppe", 'n', 255, 4},
    {"Raumgruppe", 'm', 255, 4},
    {"Kl.stufe", 'u', 255, 12},
    {"Sch\xFCler", 'c', 255, 4},
    {"Koppl.bez.", 'o', 255, 4},
    {"Aufsicht", 'a', 255, 12},
    {"Aufsicht-Ort", 'O', 255, 4},
    {"Aufsicht-Zeit", 'z', 255, 4},
    {"Aufsicht-Tag+Zeit", 'Z', 255, 4},
    {"Abw. Klasse", 'K', 255, 8},
    {"Abw. Lehrer", 'L', 255, 8},
    {"Gesp. Raum", 'R', 255, 8},
    {"Ganze Schule", 'G', 255, 8},
    {"Freitextzeile1", 'F', 255, 8},
    {"Freitextzeile2", 'X', 255, 8},
    {"Statistikmonat", 'T', 255, 8},
    {"Pr\xFC" "fungstag", 'P', 255, 8},
    {"Pr\xFC" "fungsraum", 'p', 255, 8},
    {"Pr.aufsicht.nr.", 'N', 255, 8},
    {"Vertretungstag", 'V', 255, 12},
    {"Abwesenheitsgrund", 'A', 255, 8},
    {"Vert.art-Unt.", 'e', 255, 8},
    {"Vert.art-Lkr.", 'E', 255, 8},
    {"Teilschule", 'i', 28, 12},
    {"\xFF", kTableEndLetter, 255, 0},
};

constexpr int kMaxEntities = 2047;

// Letter and word must both match, so an entry that merely uses the letter 255 does not end a
// walk.
bool isEnd(const SelectionWord& entry) { return entry.letter == kTableEndLetter && entry.word[0] == '\xFF'; }

// Without a source the count is 0, and a negative count from the source is raised to 0.
int substitutionCount(char letter)
{
    return printingServices().substitutionSelection != nullptr ? std::max(0, printingServices().substitutionSelection->EntityCount(letter)) : 0;
}

// The count as the plan has it, not yet limited. Letters that share a case run over the same
// records and differ only in their meaning to the caller.
int rawCount(const tdaten2& plan, char letter)
{
    switch (letter) {
    case '-': return 1;
    case 't': return plan.TageZahl;
    case 's': return plan.StundenProTag;
    case 'S': return plan.SlotZahl;
    case 'k': case 'M': case 'K': return plan.KlassenZahl;
    case 'f': case 'g': return plan.FaecherZahl;
    case 'l': case 'L': return plan.LehrerZahl;
    case 'r': case 'R': case 'p': return plan.RaeumeZahl;
    // Entity numbers start at 1 but these records at index 0, so the highest index plus one is the
    // count; SelectionEntryName subtracts the one again.
    case 'x': return plan.SonderstundenMax + 1;
    case 'h': return plan.LehrergruppenZahl;
    case 'n': return plan.KlassengruppenZahl;
    case 'm': return plan.RaumgruppenZahl;
    case 'u': return 255;
    case 'c': return plan.SchuelerZahl;
    case 'o': return plan.KopplungenZahl;
    case 'a': return plan.AufsichtenZahl;
    case 'O': return plan.AufsichtsorteZahl;
    case 'z': return plan.AufsichtszeitenZahl;
    // One entity per pair of day and time. A plan without supervision times still gets one entity
    // per day.
    case 'Z': return plan.TageZahl * std::max<int>(1, plan.AufsichtszeitenZahl);
    case 'N': return 10;
    case 'e': return 3;
    case 'E': return 7;
    case 'i': return plan.SchulenZahl;
    case 'G': case 'F': case 'X': case 'T': case 'P': case 'V': case 'A': return substitutionCount(letter);
    default: return 0;
    }
}

// A record that the plan does not return gives an empty name.
template <class Record>
std::string shortName(const Record* record)
{
    return record != nullptr ? record->Kuerzel.str() : std::string();
}

std::string groupName(const TKLRGruppe* group) { return group != nullptr ? group->Name.str() : std::string(); }

} // namespace

const SelectionWord* SelectionTypeTable() { return kSelectionTypes; }

// Only the pointer is kept, so the data must outlive its use here; nullptr takes the source away
// again.
void SetSubstitutionSelectionData(const SubstitutionSelectionData* data) { printingServices().substitutionSelection = data; }
const SubstitutionSelectionData* CurrentSubstitutionSelectionData() { return printingServices().substitutionSelection; }

std::uint16_t SelectionTypeCount(const tdaten2& plan, char letter)
{
    // The clamp has to come before the cast, since a negative count would otherwise wrap to a
    // large unsigned number.
    return static_cast<std::uint16_t>(std::clamp(rawCount(plan, letter), 0, kMaxEntities));
}

std::string SelectionEntryName(const tdaten2& plan, char letter, int i)
{
    // Numbers outside 1..count end here. The cases that index fixed arrays check the array limit
    // as well, because the count alone does not keep to it.
    if (i < 1 || i > SelectionTypeCount(plan, letter))
        return {};
    const auto n = static_cast<std::size_t>(i);
    switch (letter) {
    case 't': return i <= static_cast<int>(kMaxTage) ? plan.Tage[n].Kuerzel.str() : std::string();
    case 's': return i <= static_cast<int>(kMaxStunden) ? plan.Stunden[n].Kuerzel.str() : std::string();
    case 'S':
        // Here i is a place in the chronological order, which SlotChronologisch turns into the
        // slot to label.
        return i <= static_cast<int>(kMaxSlots) ? FormatSlotLabel(plan, plan.SlotChronologisch[n]) : std::string();
    case 'k': case 'M': case 'K': return shortName(plan.schoolClass(n));
    case 'f': case 'g': return shortName(plan.subject(n));
    case 'l': case 'L': return shortName(plan.teacher(n));
    case 'r': case 'R': case 'p': return shortName(plan.room(n));
    case 'x': return n - 1 <= kMaxSonderstunden ? plan.Sonderstunden[n - 1].Kuerzel.str() : std::string();
    case 'h': return groupName(plan.teacherGroup(n));
    case 'n': return groupName(plan.classGroup(n));
    case 'm': return groupName(plan.roomGroup(n));
    // Entity 1 is grade 0, so the 255 entities are named "0" to "254".
    case 'u': return std::to_string(i - 1);
    case 'c': {
        const TSchueler* pupil = plan.pupil(n);
        // A missing pupil record is named by its number rather than left empty.
        return pupil != nullptr ? pupil->Name : std::to_string(i);
    }
    case 'o': return GetCouplingName(plan, n);
    case 'a': return FormatSupervisionText(plan, n);
    case 'O': {
        const TAufsichtsort* place = plan.supervisionPlace(n);
        return place != nullptr ? place->Name.str() : std::string();
    }
    case 'z': {
        const TAufsichtszeit* time = plan.supervisionTime(n);
        return time != nullptr ? time->Name.str() : std::string();
    }
    case 'Z': {
        // Splits i into day and time, with the time running fastest: with 3 times, i = 5 gives day
        // 4 / 3 + 1 = 2 and time 4 % 3 + 1 = 2. The minimum of 1 matches rawCount and prevents a
        // division by zero.
        const int times = std::max<int>(1, plan.AufsichtszeitenZahl);
        const auto day = static_cast<std::size_t>((i - 1) / times + 1);
        const auto time = static_cast<std::size_t>((i - 1) % times + 1);
        const TAufsichtszeit* t = plan.supervisionTime(time);
        const std::string dayName = day <= kMaxTage ? plan.Tage[day].Kuerzel.str() : std::string();
        return dayName + " " + (t != nullptr ? t->Name.str() : std::string());
    }
    case 'N': return std::to_string(i);
    case 'i': return n <= kMaxSchulen ? plan.Schulen[n].Name.str() : std::string();
    case 'T': case 'P': case 'V':
        return printingServices().substitutionSelection != nullptr ? printingServices().substitutionSelection->EntityName(letter, i) : std::string();
    default: return {};
    }
}

// Builds a name for each entity until one matches, which is why ParseSelectionFilter makes a map
// instead of calling this for every part.
int FindSelectionEntry(const tdaten2& plan, char letter, const std::string& name)
{
    const int count = SelectionTypeCount(plan, letter);
    for (int i = 1; i <= count; ++i)
        if (SelectionEntryName(plan, letter, i) == name)
            return i;
    return -1;
}

std::string FormatSelectionFilter(const tdaten2& plan, const TAuswahlMenge& set, char letter)
{
    if (IsSetFull(set))
        return "@@";
    const int count = SelectionTypeCount(plan, letter);
    const auto members = static_cast<int>(CountSetMembers(set, 1, static_cast<std::size_t>(std::max(count, 0))));
    // The shorter list is written. Of 10 entities, 5 members are listed themselves (10 <= 10),
    // while with 7 members (14 > 10) the 3 others follow "@@-|".
    const bool listMembers = count == 0 || 2 * members <= count;
    std::string text = listMembers ? "" : "@@-|";
    // The comparison picks members in one mode and non-members in the other. If all counted
    // entities are in a set that is not full, "@@-|" stands alone.
    for (int i = 1; i <= count; ++i)
        if (IsSetMember(static_cast<std::size_t>(i), set) == listMembers)
            text += SelectionEntryName(plan, letter, i) + "|";
    return text;
}

void ParseSelectionFilter(const tdaten2& plan, const std::string& text, char letter, TAuswahlMenge& set)
{
    if (text == "@@") {
        FillSet(set);
        return;
    }
    // The set's former content is dropped, so an empty text leaves it empty.
    ClearSet(set);
    // The names are looked up once, so that a long filter costs no search per name.
    std::unordered_map<std::string, int> firstByName;
    const int count = SelectionTypeCount(plan, letter);
    // Running downwards lets the smallest number overwrite later ones of the same name, so
    // duplicates resolve as in FindSelectionEntry.
    if (!text.empty())
        for (int i = count; i >= 1; --i)
            firstByName[SelectionEntryName(plan, letter, i)] = i;
    bool adding = true;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t bar = text.find('|', start);
        // The last name counts even without a closing bar.
        if (bar == std::string::npos)
            bar = text.size();
        const std::string part = text.substr(start, bar - start);
        start = bar + 1;
        // From here on names are taken out instead of added: "@@-|Mo|" fills the set and then
        // removes the entity called "Mo".
        if (part == "@@-") {
            FillSet(set);
            adding = false;
            continue;
        }
        if (const auto found = firstByName.find(part); found != firstByName.end())
            AssignSetMember(static_cast<std::size_t>(found->second), set, adding);
    }
}

std::string DescribeSelection(const tdaten2& plan, const TAuswahlMenge& set, char letter)
{
    const int count = SelectionTypeCount(plan, letter);
    std::string text;
    // The walk includes the last entity, so that a set of only that one is not shown empty.
    int i = 1;
    // The length is tested before a name is added, so the text can grow from 29 to 42 characters
    // with a last name of 12 and its blank.
    for (; i <= count && text.size() < 30; ++i)
        if (IsSetMember(static_cast<std::size_t>(i), set))
            text += SelectionEntryName(plan, letter, i).substr(0, 12) + " ";
    // True only when the length stopped the walk. The dots mean that entities were left unvisited,
    // not that one of them is a member.
    if (i <= count)
        text += "..";
    return text;
}

int FindSelectionTypeByLetter(const SelectionWord* table, char letter)
{
    if (table == nullptr)
        return 0;
    for (int i = 0; !isEnd(table[i]); ++i)
        if (table[i].letter == letter)
            return i + 1;
    return 0;
}

std::string SelectionTypeName(const SelectionWord* table, char letter)
{
    const int position = FindSelectionTypeByLetter(table, letter);
    // Positions are 1-based and 0 means absent, so the test must precede the index.
    return position > 0 ? std::string(table[position - 1].word) : std::string();
}

int FindSelectionTypeByName(const SelectionWord* table, const std::string& name)
{
    if (table == nullptr)
        return -1;
    int found = -1;
    // The walk does not stop at a match, which is what makes the last of several equal words win.
    for (int i = 0; !isEnd(table[i]); ++i)
        if (name == table[i].word)
            found = i + 1;
    return found;
}

int IndexOfExactString(const std::vector<std::string>& list, const std::string& text)
{
    const auto it = std::find(list.begin(), list.end(), text);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

} // namespace korva
