/*
 * Builds the entries of the print menus from one settings section and turns a chosen entry into a
 * layout path, a selection letter and the layout element that takes the selection. Two paths lead
 * to the same list: PrintMenuItems lays the defaults over the entries in memory, while
 * PrintMenuCaptions stores them first and then reads the section back. Both use the same
 * thresholds for an empty section, and a change to one has to be made in the other. A caption is
 * looked up with PrintMenuValue, its value split by ParsePrintMenuValue, and the layout name
 * located by ResolveLayoutPath.
 */
#include "printing/print_menu.h"

#include "printing/page_renderer.h"
#include "printing/print_layout.h"

#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/program_settings.h"
#include "platform/files.h"

namespace korva {

namespace {

struct DefaultEntry {
    const char* key;
    const char* value;
};

// The order matters: the plan-set mode takes just the first four entries, by passing a count of 4.
constexpr DefaultEntry kPlannerDefaults[] = {
    {"Klassenpl\xE4ne", "Kplan.ft~k"},     {"Lehrerpl\xE4ne", "Lplan.ft~l"},
    {"Raumpl\xE4ne", "Rplan.ft~r"},        {"Oberstufenpl\xE4ne", "Koplan.ft~u"},
    {"Lehrersammelplan", "lsammel.ft~l"}, {"Klassensammelplan", "ksammel.ft~k"},
    {"Raumsammelplan", "rsammel.ft~r"},   {"Aufsichten", "aufsicht.ft~-"},
};

// These values have no "~", so ParsePrintMenuValue leaves their letter at '-'. The third caption
// is split after \xE4 because the following 'f' is a hex digit and would be read as part of the
// escape.
constexpr DefaultEntry kSubstitutionDefaults[] = {
    {"Nach Stunden sortiert", "vert_st.ft"},
    {"Nach Klassen sortiert", "vert_kl.ft"},
    {"Nach Lehrkr\xE4" "ften sortiert", "vert_le.ft"},
};

template <std::size_t N>
void WriteEntries(tnewinifile& ini, const DefaultEntry (&entries)[N], std::size_t count = N)
{
    for (std::size_t i = 0; i < count && i < N; ++i)
        ini.WriteString(kPrintMenuSection, entries[i].key, entries[i].value);
}

int EntryCount(const tnewinifile& ini)
{
    std::vector<std::string> keys;
    ini.ReadSection(kPrintMenuSection, keys);
    return static_cast<int>(keys.size());
}

// The section's entries with the defaults laid over them as the Write routines would.
template <std::size_t N>
void Overlay(std::vector<PrintMenuItem>& items, const DefaultEntry (&entries)[N], std::size_t count = N)
{
    // An entry that is already there keeps its place and spelling but takes the default value; a
    // missing one goes to the end. With only "klassenpläne=my.ft" in the section, the planner's
    // list becomes that caption with "Kplan.ft~k", followed by the seven other defaults.
    for (std::size_t i = 0; i < count && i < N; ++i) {
        bool found = false;
        for (PrintMenuItem& item : items)
            if (UpperCaseGerman(item.caption) == UpperCaseGerman(entries[i].key)) {
                item.value = entries[i].value;
                found = true;
            }
        if (!found)
            items.push_back({entries[i].key, entries[i].value});
    }
}

} // namespace

std::vector<PrintMenuItem> PrintMenuItems(const tnewinifile& ini, int mode)
{
    // An unknown mode returns before the closing item is added, so its list is really empty.
    if (mode != kPrintMenuPlanner && mode != kPrintMenuSubstitution && mode != kPrintMenuPlanSet)
        return {};
    std::vector<std::string> keys;
    ini.ReadSection(kPrintMenuSection, keys);
    std::vector<PrintMenuItem> items;
    for (const std::string& key : keys)
        items.push_back({key, ini.ReadString(kPrintMenuSection, key, "")});
    bool more = true;
    if (mode == kPrintMenuPlanner && keys.size() < 2)
        Overlay(items, kPlannerDefaults);
    else if (mode == kPrintMenuSubstitution && keys.empty())
        Overlay(items, kSubstitutionDefaults);
    else if (mode == kPrintMenuPlanSet) {
        if (keys.empty())
            Overlay(items, kPlannerDefaults, 4);
        more = ini.ReadBool(kPrintMenuSettingsSection, "Weitere", false);
    }
    if (more)
        items.push_back({kMoreLayoutsCaption, {}});
    return items;
}

std::string PrintMenuValue(const std::vector<PrintMenuItem>& items, const std::string& caption)
{
    // All items are searched with the stripped caption before the caption is tried as given; the
    // second pass finds an entry whose stored key itself contains the "&". Items without a value
    // are passed over, so the closing item gives an empty result.
    for (const std::string& name : {StripFirstAccelerator(caption), caption})
        for (const PrintMenuItem& item : items)
            if (UpperCaseGerman(item.caption) == UpperCaseGerman(name) && !item.value.empty())
                return item.value;
    return {};
}

void WriteDefaultPrintMenu(tnewinifile& ini)
{
    if (EntryCount(ini) < 2)
        WriteEntries(ini, kPlannerDefaults);
}

void WriteDefaultSubstitutionPrintMenu(tnewinifile& ini)
{
    if (EntryCount(ini) == 0)
        WriteEntries(ini, kSubstitutionDefaults);
}

void WriteDefaultPlanPrintMenu(tnewinifile& ini)
{
    if (EntryCount(ini) == 0)
        WriteEntries(ini, kPlannerDefaults, 4);
}

std::vector<std::string> PrintMenuCaptions(tnewinifile& ini, int mode)
{
    bool more = true;
    switch (mode) {
    case kPrintMenuPlanner: WriteDefaultPrintMenu(ini); break;
    case kPrintMenuSubstitution: WriteDefaultSubstitutionPrintMenu(ini); break;
    case kPrintMenuPlanSet:
        WriteDefaultPlanPrintMenu(ini);
        more = ini.ReadBool(kPrintMenuSettingsSection, "Weitere", false);
        break;
    default: return {};
    }
    std::vector<std::string> captions;
    // The defaults were stored above, so this read already returns them on the first call.
    ini.ReadSection(kPrintMenuSection, captions);
    if (more)
        captions.emplace_back(kMoreLayoutsCaption);
    return captions;
}

PrintMenuEntry ParsePrintMenuValue(const std::string& value)
{
    PrintMenuEntry entry;
    // Without a "~" the search gives npos and substr takes the whole value. "Kplan.ft~k" gives
    // "Kplan.ft" and 'k', while "vert_st.ft" and "vert_st.ft~" both keep the letter '-'.
    const std::size_t tilde = value.find('~');
    entry.layoutName = value.substr(0, tilde);
    if (tilde != std::string::npos && tilde + 1 < value.size())
        entry.letter = value[tilde + 1];
    return entry;
}

std::string StripFirstAccelerator(const std::string& caption)
{
    std::string text = caption;
    if (const std::size_t amp = text.find('&'); amp != std::string::npos)
        text.erase(amp, 1);
    return text;
}

bool SelectionLetterAsks(char letter)
{
    static constexpr std::string_view kAsking = "MScfhklmnrstu";
    return letter != 0 && kAsking.find(letter) != std::string_view::npos;
}

bool SubstitutionSelectionLetterAsks(char letter)
{
    static constexpr std::string_view kAsking = "MSTVfhklmnrstu";
    return letter != 0 && kAsking.find(letter) != std::string_view::npos;
}

std::string LayoutNotFoundMessage(const std::filesystem::path& file)
{
    if (file.empty())
        return kLayoutNotFound;
    const std::string folder = file.parent_path().empty() ? std::string(".") : file.parent_path().string();
    return std::string(kLayoutNotFound) + ": " + file.filename().string() + "\rgesucht im Ordner " + folder;
}

std::filesystem::path ResolveLayoutPath(const std::string& name, const std::filesystem::path& programFolder)
{
    std::filesystem::path file;
    // Backslashes are turned into '/' because they are ordinary name characters on some systems.
    // Such a name is not joined to programFolder, even when it is relative; a caller who wants
    // that joins it first, as the menu editor does.
    if (name.find('\\') != std::string::npos || name.find('/') != std::string::npos) {
        std::string portable = name;
        for (char& c : portable)
            if (c == '\\')
                c = '/';
        file = PathFromSettingsText(portable);
    } else {
        file = programFolder / PathFromSettingsText(name);
    }
    // Layouts were named on a system that ignores case ("lplan.ft" for "Lplan.ft").
    return platform::findFileIgnoringCase(file.parent_path(), file.filename());
}

int FindSelectionElement(tdruckformat2& layout, char letter)
{
    for (int i = 1; i <= layout.Count; ++i) {
        const tvformatelement2* e = layout.element(i);
        // The first element with the letter does not end the search: a filter under an unsuitable
        // mother is passed over and later elements are still tried.
        if (!e || e->Sort != letter)
            continue;
        if (e->Art == kArtSortierung)
            return i;
        if (e->Art == kArtFilter) {
            const tvformatelement2* mother = layout.element(e->Mutter);
            if (mother && (mother->Art < 3 || mother->Art == kArtFilter))
                return i;
        }
    }
    // The fallback changes the layout: the root's own letter is overwritten and its filter filled.
    // Element 0 must exist.
    tvformatelement2& root = *layout.element(0);
    root.Sort = letter;
    FillSet(root.Filter);
    return 0;
}

void PrepareLayoutForTextOutput(tdruckformat2& layout)
{
    PrepareLayoutForOutput(layout, true);
}

} // namespace korva
