/*
 * Checks how a manual address is built from a base and a topic, and where it is then shown. Valid
 * addresses go either to the default browser, which BrowserRecorder replaces by a list of strings,
 * or to the program's own manual window when BrowserIntern is set. A test that opens pages creates
 * the recorder first, because its destructor puts the global settings back and closes a window
 * left open.
 */
#include "planviews/manual.h"
#include "planviews/manual_window.h"

#include "gui_events.h"
#include "plandata/globals.h"
#include "plandata/program_settings.h"
#include "platform/files.h"
#include "platform/open_address.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace korva;
using namespace testing_support;

namespace {

// Records the addresses given to the default browser instead of starting one.
struct BrowserRecorder {
    BrowserRecorder()
    {
        // The callback holds a pointer to this recorder, so it must be uninstalled before the
        // recorder goes; the destructor does that first.
        previous = platform::setAddressOpener([this](const std::string& a) {
            opened.push_back(a);
            // Reports success, as if a browser had started.
            return true;
        });
    }
    ~BrowserRecorder()
    {
        platform::setAddressOpener(previous);
        HandbuchAdresse.clear();
        Settings.BrowserIntern = false;
        ProgrammArt = 1;
        if (THandbuch* w = ManualWindow()) {
            w->close();
            // Closing alone leaves the window object waiting for deletion; this carries the
            // deletion out, so the next test finds no window.
            deletePendingObjects();
        }
    }
    platform::AddressOpener previous;
    std::vector<std::string> opened;
};

} // namespace

TEST(Manual, TheAddressIsTheBaseTheProgramsStartPageAndTheEncodedTopic)
{
    struct Case {
        int program;
        std::string base, topic;
        std::optional<std::string> address;
    } cases[] = {
        {1, "https://hilfe.example.org", "k_einzelplan.html",
         "https://hilfe.example.org/handbuch/korva/korva.html?k_einzelplan.html"},
        {2, "http://intranet:8080/schule/", "", "http://intranet:8080/schule/handbuch/dremola/dremola.html"},
        {1, "https://hilfe.example.org", "k_fenster.html#mehrfach",
         "https://hilfe.example.org/handbuch/korva/korva.html?k_fenster.html#mehrfach"},
        {1, "https://h.example", "a b&c=\"<x>\"\xFC", "https://h.example/handbuch/korva/korva.html?a%20b%26c%3D%22%3Cx%3E%22%C3%BC"},
        {1, "file:///opt/korva", "k_x.html", "file:///opt/korva/handbuch/korva/korva.html?k_x.html"},
        {3, "https://hilfe.example.org", "x", std::nullopt},
        // Refused bases: other schemes, user names, queries, blanks, remote or climbing file paths.
        {1, "javascript:alert(1)", "", std::nullopt},
        {1, "ftp://hilfe.example.org", "", std::nullopt},
        {1, "https://user@hilfe.example.org", "", std::nullopt},
        {1, "https://hilfe.example.org/?x=1", "", std::nullopt},
        {1, "https://hilfe example.org", "", std::nullopt},
        {1, "https://", "", std::nullopt},
        {1, "file://server/share", "", std::nullopt},
        {1, "file:///opt/../etc", "", std::nullopt},
        {1, "C:\\Programme\\korva", "", std::nullopt},
        {1, "\"https://x.example\" --flag", "", std::nullopt},
    };
    // A slash at the end of the base is not doubled. In the topic, blanks, quotes, "&" and "=" are
    // percent-encoded but "#" stays, so anchors work. The single byte \xFC becomes %C3%BC, its
    // UTF-8 form. Program 3 has no manual and gives no address.
    for (const Case& c : cases)
        EXPECT_EQ(BuildManualAddress(c.program, c.base, c.topic), c.address) << c.base << " " << c.topic;
}

TEST(Manual, TheDefaultAddressIsTheProgramFolder)
{
    TempDir dir;
    // The folder name contains blanks on purpose: they must come out as %20, since a base address
    // with blanks is refused.
    platform::setProgramFolderForTests(dir.path() / "mit Leerzeichen");
    const std::string address = DefaultManualAddress();
    // Reset as soon as the address is read, so the override does not reach other tests.
    platform::setProgramFolderForTests({});
    EXPECT_EQ(address.rfind("file:///", 0), 0u) << address;
    EXPECT_NE(address.find("mit%20Leerzeichen"), std::string::npos) << address;
    // The default has to pass the same check as an address entered by hand.
    EXPECT_TRUE(CheckManualBaseAddress(address)) << address;
}

TEST(Manual, TopicsGoToTheDefaultBrowserUnlessTheInternalOneIsChosen)
{
    BrowserRecorder browser;
    HandbuchAdresse = "https://hilfe.example.org";
    ShowManualTopic("k_einzelplan.html");
    OpenManualPage(2, "");
    // Program 0 has no manual, so this call adds nothing to the two addresses expected below.
    OpenManualPage(0, "x");
    EXPECT_EQ(browser.opened, (std::vector<std::string>{
                                  "https://hilfe.example.org/handbuch/korva/korva.html?k_einzelplan.html",
                                  "https://hilfe.example.org/handbuch/dremola/dremola.html"}));
    // With BrowserIntern off, no manual window is created on the way.
    EXPECT_EQ(ManualWindow(), nullptr);
}

TEST(Manual, ARefusedAddressIsReportedAndNothingOpens)
{
    BrowserRecorder browser;
    HandbuchAdresse = "javascript:alert(1)";
    ScriptedDialogs dialogs;
    // The message repeats the refused address after a carriage return, and its umlaut is a single
    // byte.
    dialogs.answer(platform::Button::Ok, "Die Adresse des Handbuchs ist ung\xFCltig:\rjavascript:alert(1)");
    ShowManualTopic("k_x.html");
    EXPECT_TRUE(browser.opened.empty());
}

TEST(Manual, TheManualWindowIsReusedUntilClosedAndShowsLocalTopicsDirectly)
{
    BrowserRecorder browser;
    TempDir dir;
    std::filesystem::create_directories(dir / "handbuch/korva");
    writeFile(dir / "handbuch/korva/korva.html", "<html><body>Start</body></html>");
    writeFile(dir / "handbuch/korva/k_einzelplan.html", "<html><body>Einzelplan</body></html>");
    // Encodes the path as a file URL, so a temporary folder with unusual characters still gives a
    // valid base.
    HandbuchAdresse = QUrl::fromLocalFile(QString::fromStdString(dir.path().string())).toString(QUrl::FullyEncoded).toStdString();
    Settings.BrowserIntern = true;

    ShowManualTopic("k_einzelplan.html");
    THandbuch* window = ManualWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle().toStdString(), "Handbuch");
    // The topic's own page is shown, not the start page with the topic attached as in the default
    // browser.
    EXPECT_TRUE(window->Browser()->toPlainText().contains("Einzelplan"));

    ShowManualTopic("k_fehlt.html");
    EXPECT_EQ(ManualWindow(), window) << "the same window navigates";
    // No file exists for this topic, so the window falls back to the start page korva.html.
    EXPECT_TRUE(window->Browser()->toPlainText().contains("Start"));

    // Switching the setting affects the next topic but does not close the window.
    Settings.BrowserIntern = false;
    ShowManualTopic("k_einzelplan.html");
    EXPECT_EQ(ManualWindow(), window) << "the open window stays";
    // Just the last topic reached the recorder; the two before it were shown in the window.
    EXPECT_EQ(browser.opened.size(), 1u);

    window->close();
    deletePendingObjects();
    // Once the window is deleted, ManualWindow must return null rather than the old pointer.
    EXPECT_EQ(ManualWindow(), nullptr);
}
