#pragma once
// The editing grid of the WinLD identifier table as plain rows, and the edits it makes. The
// import wizard and the comparison edit the import direction (WinLD name -> plan name), the
// export wizard the export direction (plan name -> WinLD name). Both grids list one kind at a
// time under the tabs "Klassen", "Lehrkräfte", "Fächer", "Räume" and end with an empty row
// into which a new name can be typed.

#include "exchange_admin/winld_data.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korva {
struct tdaten2;
}

namespace korva::exchange {

// Kinds of the four tabs, in tab order.
int WinLdKindOfTab(int tab);

struct WinLdNameGridRow {
    std::string key;    // the column that identifies the entry (import: WinLD name, export: plan name)
    std::string value;  // the translation the user edits
    std::string state;
};

// Import direction: one row per entry of the kind with a WinLD name, in table order, then the
// empty row. The state says whether the reference plan has the plan name; a kind whose plan
// part is not kept always reads as absent.
std::vector<WinLdNameGridRow> WinLdImportGridRows(const TWinLdDaten& d, int kind, const tdaten2& reference,
                                                  const std::string& absentText, bool kindKept = true);
// The entry of the row's WinLD name gets the text (cut to 7) as plan name.
void SetImportPlanName(TWinLdDaten& d, int kind, std::string_view winLdName, std::string_view text);
// A name typed into the empty row: a new entry with that WinLD name and no plan name; false
// for an empty text or a full table.
bool AppendImportWinLdName(TWinLdDaten& d, int kind, std::string_view text);

// Export direction: one row per entry of the kind with a plan name, then the empty row; the
// state says whether the WinLD tables have the WinLD name.
std::vector<WinLdNameGridRow> WinLdExportGridRows(const TWinLdDaten& d, int kind);
// The entry of the row's plan name gets the text (cut to 7) as WinLD name and its number anew.
void SetExportWinLdName(TWinLdDaten& d, int kind, std::string_view planName, std::string_view text);
bool AppendExportPlanName(TWinLdDaten& d, int kind, std::string_view text);
// The short names of the WinLD table of the kind, in table order (offered for a choice).
std::vector<std::string> WinLdNamesOfKind(const TWinLdDaten& d, int kind);

} // namespace korva::exchange
