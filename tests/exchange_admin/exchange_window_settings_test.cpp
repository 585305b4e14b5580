#include "exchange_admin/exchange_window_settings.h"

#include "plandata/ini_file.h"
#include "platform/window_placement.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::exchange;

namespace {

// Window without a user interface: it returns whatever placement the test last set and reports a
// fixed desktop of 1920 by 1080.
class PlacedWindow : public platform::PlaceableWindow {
public:
    platform::WindowPlacement currentPlacement() const override { return placement; }
    void applyPlacement(const platform::WindowPlacement& p) override { placement = p; }
    int placementMinimumWidth() const override { return 0; }
    platform::DesktopArea placementDesktop() const override
    {
        platform::DesktopArea desk;
        desk.desktopWidth = desk.availableWidth = 1920;
        desk.workAreaHeight = desk.screenHeight = 1080;
        return desk;
    }
    platform::WindowPlacement placement;
};

// The widths of the panes, which of them to store, and the value expected under "Split1".
struct PaneCase {
    std::vector<int> sizes;
    StoredPane pane;
    int stored; // -1: no "Split1" written
};

} // namespace

TEST(ExchangeWindowSettings, TheChosenPaneAndThePlaceAreWrittenOnceIntoTheWindowsSection)
{
    // With one pane, the last is also the first. With none there is no width to store, but the
    // placement must still be written.
    const PaneCase cases[] = {
        {{120, 340, 500}, StoredPane::First, 120},
        {{120, 340, 500}, StoredPane::Last, 500},
        {{260}, StoredPane::Last, 260},
        {{}, StoredPane::First, -1},
    };
    for (const PaneCase& c : cases) {
        // Each case has its own file; otherwise the last one would read the 260 left by the case
        // before it.
        testing_support::TempDir dir;
        auto ini = tnewinifile::CreateEmpty(dir / "korva2.ini");
        PlacedWindow window;
        window.placement = {40, 60, 900, 700, false, false};
        bool saved = false;
        SaveExchangeWindowSettings(ini.get(), window, "LDExport", c.sizes, c.pane, saved);
        EXPECT_TRUE(saved);
        EXPECT_EQ(ini->ReadInteger("LDExport", "Split1", -1), c.stored);
        EXPECT_EQ(ini->ReadInteger("LDExport", "Width", -1), 900);
        EXPECT_EQ(ini->ReadInteger("LDExport", "Height", -1), 700);
        // Reading another section gives the default, so the values did not land outside the
        // window's own section.
        EXPECT_EQ(ini->ReadInteger("Andere", "Split1", -1), -1);

        // Closing first and being destroyed afterwards saves the window as it was closed.
        window.placement = {0, 0, 300, 200, false, false};
        // The flag is already true, so neither the smaller window nor the 999 may be stored. In
        // the case without panes, "Split1" must stay absent even though there are widths now.
        SaveExchangeWindowSettings(ini.get(), window, "LDExport", {999, 999}, c.pane, saved);
        EXPECT_EQ(ini->ReadInteger("LDExport", "Split1", -1), c.stored);
        EXPECT_EQ(ini->ReadInteger("LDExport", "Width", -1), 900);
    }
}
