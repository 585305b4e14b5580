/*
 * Turns the identifier table of a TWinLdDaten into rows for an editing grid and writes the edits
 * back. Both directions share the one table: import rows are keyed by the WinLD name, export rows
 * by the plan name. An entry whose key name is empty does not show in that direction. Rows carry
 * no entry number, so each edit finds its entry again by name and kind.
 */
#include "exchange_admin/winld_name_grid.h"

#include "plandata/entity_kinds.h"

namespace korva::exchange {

namespace {

// The order must match the tabs, as the tab number is the index.
constexpr int kKinds[4] = {kWinLdKlassen, kWinLdLehrer, kWinLdFaecher, kWinLdRaeume};

// Both names of an entry are held to 7 characters: "Mathematik" becomes "Mathema", and shorter
// texts stay whole.
std::string cut7(std::string_view text)
{
    return std::string(text.substr(0, 7));
}

bool append(TWinLdDaten& d, int kind, std::string_view winLd, std::string_view plan)
{
    // Entries are numbered from 1, so 0 can report that no place was left.
    const std::uint16_t n = d.Bezeichner.append();
    if (n == 0)
        return false;
    TWinLdBezeichner& e = d.Bezeichner[n];
    e.WinLdName = cut7(winLd);
    e.Planname = cut7(plan);
    e.Art = static_cast<std::uint8_t>(kind);
    e.Nummer = 0;
    return true;
}

} // namespace

int WinLdKindOfTab(int tab)
{
    // A tab outside 0 to 3 falls back to the classes instead of reading past the array.
    return tab >= 0 && tab < 4 ? kKinds[tab] : kWinLdKlassen;
}

std::vector<WinLdNameGridRow> WinLdImportGridRows(const TWinLdDaten& d, int kind, const tdaten2& reference,
                                                  const std::string& absentText, bool kindKept)
{
    std::vector<WinLdNameGridRow> rows;
    for (std::size_t i = 1; i <= d.Bezeichner.count; ++i) {
        const TWinLdBezeichner& e = d.Bezeichner[i];
        if (e.Art != kind || e.WinLdName.empty())
            continue;
        // The lookup in the reference plan runs only for a kept kind and a plan name that is not
        // empty. The cast relies on the kind numbers being the same as those of TKLRArt.
        const bool present = kindKept && !e.Planname.empty() &&
                             FindEntityByShortName(reference, static_cast<TKLRArt>(kind), e.Planname.view()) != 0;
        rows.push_back({e.WinLdName.str(), e.Planname.str(), present ? "Vorhanden" : absentText});
    }
    rows.push_back({});
    return rows;
}

void SetImportPlanName(TWinLdDaten& d, int kind, std::string_view winLdName, std::string_view text)
{
    // An unknown WinLD name changes nothing; an empty text clears the translation.
    const std::uint16_t n = FindWinLdMapEntry(d, winLdName, kind);
    if (n != 0)
        d.Bezeichner[n].Planname = cut7(text);
}

bool AppendImportWinLdName(TWinLdDaten& d, int kind, std::string_view text)
{
    return !text.empty() && append(d, kind, text, {});
}

std::vector<WinLdNameGridRow> WinLdExportGridRows(const TWinLdDaten& d, int kind)
{
    std::vector<WinLdNameGridRow> rows;
    for (std::size_t i = 1; i <= d.Bezeichner.count; ++i) {
        const TWinLdBezeichner& e = d.Bezeichner[i];
        if (e.Art != kind || e.Planname.empty())
            continue;
        // Nummer is the place of the WinLD name in its table, and 0 means not found. New entries
        // start with 0 and read "nicht vorhanden" until SetExportWinLdName looks the name up.
        rows.push_back({e.Planname.str(), e.WinLdName.str(), e.Nummer != 0 ? "vorhanden" : "nicht vorhanden"});
    }
    rows.push_back({});
    return rows;
}

void SetExportWinLdName(TWinLdDaten& d, int kind, std::string_view planName, std::string_view text)
{
    // The key here is a plan name, which the raised kind marks; SetImportPlanName passes a WinLD
    // name with the plain kind.
    const std::uint16_t n = FindWinLdMapEntry(d, planName, kind + 16);
    if (n == 0)
        return;
    TWinLdBezeichner& e = d.Bezeichner[n];
    e.WinLdName = cut7(text);
    // Searches for the shortened name as stored, not the typed text, so number and entry agree.
    // Without this the state column would still describe the old name.
    e.Nummer = FindWinLdName(d, kind, e.WinLdName.view());
}

bool AppendExportPlanName(TWinLdDaten& d, int kind, std::string_view text)
{
    return !text.empty() && append(d, kind, {}, text);
}

std::vector<std::string> WinLdNamesOfKind(const TWinLdDaten& d, int kind)
{
    std::vector<std::string> names;
    // The tables count from 1. An unknown kind gives an empty list.
    switch (kind) {
    case kWinLdKlassen:
        for (std::size_t i = 1; i <= d.Klassen.count; ++i)
            names.push_back(d.Klassen[i].Name.str());
        break;
    case kWinLdLehrer:
        for (std::size_t i = 1; i <= d.Lehrer.count; ++i)
            names.push_back(d.Lehrer[i].Kuerzel.str());
        break;
    case kWinLdRaeume:
        for (std::size_t i = 1; i <= d.Raeume.count; ++i)
            names.push_back(d.Raeume[i].Kuerzel.str());
        break;
    case kWinLdFaecher:
        for (std::size_t i = 1; i <= d.Faecher.count; ++i)
            names.push_back(d.Faecher[i].Kuerzel.str());
        break;
    default:
        break;
    }
    return names;
}

} // namespace korva::exchange
