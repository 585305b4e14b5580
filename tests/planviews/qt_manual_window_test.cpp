/*
 * Checks where a request for a manual page ends up: in the desktop browser, in the program's own
 * manual window, or in a message. The address, the browser setting, the launcher and the window
 * are program-wide, so a recorder object catches outgoing addresses and puts that state back when
 * it goes out of scope. Local pages come from a temporary folder, web pages from a loopback server
 * whose answers need the event loop to run. Launchers set by a test refer to its locals or stand
 * for a failure, so they are replaced again before the test ends.
 */
#include "planviews/qt_manual_window.h"
#include "planviews/manual_window_logic.h"

#include "qt_gui_events.h"
#include "plandata/program_state.h"
#include "plandata/program_settings.h"
#include "platform/files.h"
#include "platform/open_address.h"
#include "support/http_loopback.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTextBrowser>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

using namespace korva;
using namespace testing_support;

namespace {

// Records the addresses given to the default browser instead of starting one.
struct BrowserRecorder {
    // The installed function holds this object's address, so the recorder must stay in place until
    // its destructor has put the earlier opener back. It returns true, which tells the caller that
    // the browser took the address.
    BrowserRecorder()
    {
        previous = platform::setAddressOpener([this](const std::string& a) {
            opened.push_back(a);
            return true;
        });
    }
    // Resets what a test may have changed, so the next one starts with no address, the external
    // browser and no window.
    ~BrowserRecorder()
    {
        platform::setAddressOpener(previous);
        viewServices().HandbuchAdresse.clear();
        programState().Settings.BrowserIntern = false;
        programState().ProgrammArt = 1;
        if (THandbuch* w = ManualWindow()) {
            // Closing does not delete the window at once; the pending deletion is carried out here
            // so that ManualWindow() is null again.
            w->close();
            deletePendingObjects();
        }
    }
    platform::AddressOpener previous;
    std::vector<std::string> opened;
};

} // namespace

TEST(Manual, TopicsGoToTheDefaultBrowserUnlessTheInternalOneIsChosen)
{
    BrowserRecorder browser;
    viewServices().HandbuchAdresse = "https://hilfe.example.org";
    ShowManualTopic("k_einzelplan.html");
    OpenManualPage(2, "");
    // Three requests lead to two addresses: page number 0 opens nothing. The topic of the first
    // request is passed on as the query of the start page, so the site can pick the page to show.
    OpenManualPage(0, "x");
    EXPECT_EQ(browser.opened, (std::vector<std::string>{
                                  "https://hilfe.example.org/handbuch/korva/korva.html?k_einzelplan.html",
                                  "https://hilfe.example.org/handbuch/dremola/dremola.html"}));
    // With the external browser chosen, no manual window is created on the side.
    EXPECT_EQ(ManualWindow(), nullptr);
}

TEST(Manual, ARefusedAddressIsReportedAndNothingOpens)
{
    BrowserRecorder browser;
    // A scheme that is not a place to fetch a manual from; it must be turned down before the
    // address is handed to any browser.
    viewServices().HandbuchAdresse = "javascript:alert(1)";
    ScriptedDialogs dialogs;
    // The message quotes the refused address after a carriage return, so the user can see which
    // setting is wrong.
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
    // The folder becomes an encoded file address, so a space or umlaut in the temporary path does
    // not break it.
    viewServices().HandbuchAdresse = QUrl::fromLocalFile(QString::fromStdString(dir.path().string())).toString(QUrl::FullyEncoded).toStdString();
    programState().Settings.BrowserIntern = true;

    ShowManualTopic("k_einzelplan.html");
    THandbuch* window = ManualWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle().toStdString(), "Handbuch");
    // For a local manual the topic's own page is loaded, not the start page with the topic as a
    // query.
    EXPECT_TRUE(window->Browser()->toPlainText().contains("Einzelplan"));

    // This topic has no file, so the start page is shown instead, in the window that is already
    // open.
    ShowManualTopic("k_fehlt.html");
    EXPECT_EQ(ManualWindow(), window) << "the same window navigates";
    EXPECT_TRUE(window->Browser()->toPlainText().contains("Start"));

    // The setting is read at each request: this topic goes to the desktop browser, and the window
    // from before is neither closed nor used.
    programState().Settings.BrowserIntern = false;
    ShowManualTopic("k_einzelplan.html");
    EXPECT_EQ(ManualWindow(), window) << "the open window stays";
    EXPECT_EQ(browser.opened.size(), 1u);

    window->close();
    // Until the pending deletion has run, the closed window may still exist; after it the pointer
    // must be cleared, not left dangling.
    deletePendingObjects();
    EXPECT_EQ(ManualWindow(), nullptr);
}

TEST(Manual, WhenTheDesktopBrowserFailsTheManualWindowShowsThePageSaysWhyOnceAndTakesTheNextAtOnce)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "handbuch/korva");
    writeFile(dir / "handbuch/korva/korva.html", "<html><body>Start</body></html>");
    writeFile(dir / "handbuch/korva/k_einzelplan.html", "<html><body>Einzelplan</body></html>");
    const std::string base =
        QUrl::fromLocalFile(QString::fromStdString(dir.path().string())).toString(QUrl::FullyEncoded).toStdString();
    // The two failures differ in time: one reports back during the launch call, the other after
    // ShowManualTopic has already returned.
    enum class Launch { Works, FailsAtOnce, FailsLater };
    struct Case {
        const char* name;
        Launch launch;
        bool windowShown;
    };
    const Case cases[] = {
        {"the browser shows it", Launch::Works, false},
        {"the browser does not start", Launch::FailsAtOnce, true},
        {"the browser gives up after the start", Launch::FailsLater, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created inside the loop, so its destructor closes the manual window and clears the
        // address between the cases; that is why the address is set again below.
        BrowserRecorder browser;
        viewServices().HandbuchAdresse = base;
        std::vector<std::string> launched;
        std::function<void()> later;
        // The launcher refers to locals of this round and must be replaced before they go out of
        // scope, which happens at the end of the loop body.
        const ManualBrowserLauncher previous =
            SetManualBrowserLauncher([&](const std::string& address, std::function<void()> failed) {
                launched.push_back(address);
                if (c.launch == Launch::FailsAtOnce)
                    failed();
                else if (c.launch == Launch::FailsLater)
                    later = failed;
            });
        ScriptedDialogs dialogs;
        if (c.windowShown)
            dialogs.answer(platform::Button::Ok, "Der Standardbrowser konnte nicht gestartet werden.");
        // Two requests per case: the first shows how a failure is handled, the second whether it
        // is remembered.
        for (int request = 0; request < 2; ++request) {
            ShowManualTopic("k_einzelplan.html");
            // Empties the variable before calling, so the late failure is reported once and is not
            // repeated in the second round.
            if (later)
                std::exchange(later, {})();
        }
        // After a failure the next page goes to the manual window without waiting for the browser.
        EXPECT_EQ(launched.size(), c.windowShown ? 1u : 2u);
        EXPECT_TRUE(browser.opened.empty()) << "the launcher is the way to the browser";
        // The recorded messages belong to this case alone, since the dialogs object is new in each
        // round.
        EXPECT_EQ(dialogs.messages().size(), c.windowShown ? 1u : 0u) << "told once";
        ASSERT_EQ(ManualWindow() != nullptr, c.windowShown);
        if (c.windowShown) {
            EXPECT_TRUE(ManualWindow()->Browser()->toPlainText().contains("Einzelplan"));
        }
        SetManualBrowserLauncher(previous);
    }
    // Without a launcher of its own the manual takes the system's open request, and its refusal
    // is a failure too.
    BrowserRecorder browser;
    viewServices().HandbuchAdresse = base;
    // Replaces the recorder's opener by one that refuses. The recorder still holds the function
    // from before itself, so its destructor restores the right one.
    platform::setAddressOpener([](const std::string&) { return false; });
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Der Standardbrowser konnte nicht gestartet werden.");
    // An empty function means no launcher, which sends the request through the address opener
    // above.
    const ManualBrowserLauncher previous = SetManualBrowserLauncher({});
    ShowManualTopic("k_einzelplan.html");
    EXPECT_NE(ManualWindow(), nullptr);
    SetManualBrowserLauncher(previous);
}

// Esc closes the manual window, wherever in it the focus is.
TEST(Manual, EscClosesTheManualWindow)
{
    BrowserRecorder browser;
    TempDir dir;
    std::filesystem::create_directories(dir / "handbuch/korva");
    writeFile(dir / "handbuch/korva/korva.html", "<html><body>Start</body></html>");
    viewServices().HandbuchAdresse = QUrl::fromLocalFile(QString::fromStdString(dir.path().string())).toString(QUrl::FullyEncoded).toStdString();
    programState().Settings.BrowserIntern = true;
    ShowManualTopic("");
    THandbuch* window = ManualWindow();
    ASSERT_NE(window, nullptr);
    // Qt gives keyboard focus to a child of the active window, so the window is activated before
    // its text view gets the focus.
    QApplication::setActiveWindow(window);
    window->Browser()->setFocus();
    // The key goes to the text view, not the window, which is where it arrives when the user has
    // clicked into the page.
    pressKey(window->Browser(), Qt::Key_Escape);
    // Hidden at once, deleted later: the window object may still be asked here, but not after the
    // pending deletions have run.
    EXPECT_FALSE(window->isVisible());
    deletePendingObjects();
    EXPECT_EQ(ManualWindow(), nullptr);
}

namespace {

// Runs the event loop until the manual window's text holds `text`, for at most a few seconds.
bool waitForText(const QString& text)
{
    // The limit is ten seconds, which matters when the text does not come; otherwise the loop ends
    // with the first match.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // The window is looked up anew in each round, because it may not exist yet or may have
        // been replaced while events ran.
        if (ManualWindow() && ManualWindow()->Browser()->toPlainText().contains(text))
            return true;
        // Replies are delivered by the event loop, so sleeping here would hold up the page being
        // waited for. The short slice brings the deadline check back regularly.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
}

} // namespace

TEST(Manual, TheInternalBrowserShowsAWebManualAndFollowsItsLinks)
{
    BrowserRecorder browser;
    HttpLoopback server;
    // A port of 0 would mean that the server is not listening, and each request below would fail
    // for that reason.
    ASSERT_GT(server.port(), 0);
    // The two pages use different character sets on purpose: here the umlaut is two UTF-8 bytes,
    // in the next page the single byte E4. Both texts come out right only if the charset of the
    // response header is followed.
    server.page("/handbuch/korva/korva.html",
                {200, "Content-Type: text/html; charset=utf-8\r\n",
                 "<html><body><p>Planung f\xC3\xBCr alle</p><a href=\"k_einzelplan.html\">weiter</a></body></html>"});
    server.page("/handbuch/korva/k_einzelplan.html",
                {200, "Content-Type: text/html; charset=windows-1252\r\n", "<html><body>Einzelpl\xE4ne</body></html>"});
    viewServices().HandbuchAdresse = "http://127.0.0.1:" + std::to_string(server.port());
    programState().Settings.BrowserIntern = true;

    ShowManualTopic("k_verplanungsinfo.html");
    ASSERT_NE(ManualWindow(), nullptr);
    ASSERT_TRUE(waitForText(QString::fromUtf8("Planung f\u00FCr alle"))) << ManualWindow()->Browser()->toPlainText().toStdString();
    // For a web manual the topic travels as the query of the start page, as it does with the
    // desktop browser.
    EXPECT_EQ(server.asked().back(), "/handbuch/korva/korva.html?k_verplanungsinfo.html");
    EXPECT_FALSE(ManualWindow()->Browser()->toPlainText().contains("Standardbrowser"));
    // A link of the page is fetched into the same window, relative to the page.
    emit ManualWindow()->Browser()->anchorClicked(QUrl(QStringLiteral("k_einzelplan.html")));
    ASSERT_TRUE(waitForText(QString::fromUtf8("Einzelpl\u00E4ne")));
    EXPECT_EQ(server.asked().back(), "/handbuch/korva/k_einzelplan.html");
    EXPECT_TRUE(browser.opened.empty());

    // A page the server does not have says so in the window.
    server.page("/handbuch/korva/korva.html", {404, "", ""});
    ShowManualTopic("k_fehlt.html");
    ASSERT_TRUE(waitForText(QStringLiteral("konnte nicht geladen werden")));
    // The status is shown along with the sentence, so the user can tell a missing page from an
    // unreachable server.
    EXPECT_TRUE(ManualWindow()->Browser()->toPlainText().contains(QStringLiteral("Status 404")));
}

TEST(Manual, AfterAFailedBrowserStartTheWebPageIsShownAndNotSaidToOpenInTheBrowser)
{
    BrowserRecorder browser;
    HttpLoopback server;
    ASSERT_GT(server.port(), 0);
    server.page("/handbuch/korva/korva.html", {200, "Content-Type: text/html\r\n", "<html><body>Startseite</body></html>"});
    viewServices().HandbuchAdresse = "http://127.0.0.1:" + std::to_string(server.port());
    // Reports the failure while ShowManualTopic is still running, so the window must be ready to
    // load the page before that call returns.
    const ManualBrowserLauncher previous =
        SetManualBrowserLauncher([](const std::string&, std::function<void()> failed) { failed(); });
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Der Standardbrowser konnte nicht gestartet werden.");
    ShowManualTopic("k_einzelplan.html");
    ASSERT_NE(ManualWindow(), nullptr);
    // Checked before the page has arrived: in the meantime the window must not claim that the page
    // was opened in the default browser.
    EXPECT_FALSE(ManualWindow()->Browser()->toPlainText().contains("Standardbrowser ge"));
    EXPECT_TRUE(waitForText(QStringLiteral("Startseite")));
    // Checked again once the page is there, since a notice could also remain above the loaded
    // text.
    EXPECT_FALSE(ManualWindow()->Browser()->toPlainText().contains("Standardbrowser"));
    SetManualBrowserLauncher(previous);
}

TEST(Manual, TheManualComesInFrontOfAModalWindowAndAfterTheBrowserMessage)
{
    BrowserRecorder browser;
    TempDir dir;
    std::filesystem::create_directories(dir / "handbuch/korva");
    writeFile(dir / "handbuch/korva/korva.html", "<html><body>Start</body></html>");
    viewServices().HandbuchAdresse = QUrl::fromLocalFile(QString::fromStdString(dir.path().string())).toString(QUrl::FullyEncoded).toStdString();

    // The browser fails: its message is read before the manual appears, so that closing the
    // message does not hand the front back to the window below.
    std::vector<bool> manualShownAtMessage;
    ScriptedDialogs dialogs;
    dialogs.otherwise(
        [&](const platform::Message&) {
            // A window that does not exist counts as not shown, so the test does not care whether
            // it is created before or after the message.
            manualShownAtMessage.push_back(ManualWindow() && ManualWindow()->isVisible());
            return platform::Button::Ok;
        },
        {});
    const ManualBrowserLauncher previous =
        SetManualBrowserLauncher([](const std::string&, std::function<void()> failed) { failed(); });
    ShowManualTopic("k_x.html");
    // One element with the value false: there was a single message, and the manual was not visible
    // while it was being read.
    EXPECT_EQ(manualShownAtMessage, std::vector<bool>{false});
    ASSERT_NE(ManualWindow(), nullptr);
    EXPECT_TRUE(ManualWindow()->isVisible());
    // With no modal window open the manual stands on its own and has no parent.
    EXPECT_EQ(ManualWindow()->parentWidget(), nullptr);
    SetManualBrowserLauncher(previous);

    // F1 in a modal window: the manual belongs to that window, so that the modality does not
    // block it and it stands above it; once the modal window is done, the manual stays open.
    programState().Settings.BrowserIntern = true;
    QWidget owner;
    owner.show();
    auto* modal = new QDialog(&owner);
    modal->setModal(true);
    modal->show();
    // The rest depends on Qt treating the dialog as the active modal window, so the test stops
    // here if it does not.
    ASSERT_EQ(QApplication::activeModalWidget(), modal);
    ShowManualTopic("k_x.html");
    THandbuch* window = ManualWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->parentWidget(), modal);
    // Having a parent must not turn the manual into an embedded child; it stays a window with its
    // own frame.
    EXPECT_TRUE(window->isWindow());
    EXPECT_TRUE(window->isVisible());
    // Hiding the dialog must release the manual. If it still had the dialog as parent, the delete
    // below would destroy it too, as Qt deletes children with their parent.
    modal->hide();
    EXPECT_EQ(window->parentWidget(), nullptr);
    EXPECT_TRUE(window->isVisible());
    delete modal;
    EXPECT_EQ(ManualWindow(), window) << "the manual outlives the modal window";
}
