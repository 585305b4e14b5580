#pragma once
// What the exchange windows keep of themselves when they close: their place and the width of one
// pane of their splitter.

#include <string>
#include <vector>

namespace platform {
class PlaceableWindow;
}

namespace korva {
class tnewinifile;
}

namespace korva::exchange {

// Which pane of the window's splitter its "Split1" key holds.
enum class StoredPane { First, Last };

// Writes the window's place and the size of the chosen pane as "Split1" into its section, once:
// `saved` turns true on the first call, and a window closed with done() is not saved again when
// it is destroyed. Without a settings file nothing is written.
void SaveExchangeWindowSettings(tnewinifile* ini, const platform::PlaceableWindow& window, const std::string& section,
                                const std::vector<int>& paneSizes, StoredPane pane, bool& saved);

} // namespace korva::exchange
