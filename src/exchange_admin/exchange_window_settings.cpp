/*
 * Writes a window's place and the size of one splitter pane to the settings file, at most once per
 * `saved` flag.
 */
#include "exchange_admin/exchange_window_settings.h"

#include "plandata/form_placement.h"
#include "plandata/ini_file.h"

namespace korva::exchange {

void SaveExchangeWindowSettings(tnewinifile* ini, const platform::PlaceableWindow& window, const std::string& section,
                                const std::vector<int>& paneSizes, StoredPane pane, bool& saved)
{
    if (saved)
        return;
    // Set before `ini` is tested, so a call without a settings file also counts as the one save.
    saved = true;
    if (!ini)
        return;
    SaveFormPlacement(*ini, window, section);
    if (!paneSizes.empty())
        ini->WriteInteger(section, "Split1", pane == StoredPane::First ? paneSizes.front() : paneSizes.back());
}

} // namespace korva::exchange
