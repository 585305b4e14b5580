#pragma once
// The manual window `THandbuch` and the entry points every window's "Hilfe" calls. A page goes
// to the manual window when the setting BrowserIntern is on, else to the default browser.

#include "platform/qt_form_window.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

class QTextBrowser;


namespace korva {

class THandbuch : public platform::FormWindow<QWidget> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(THandbuch)
public:
    explicit THandbuch(QWidget* parent = nullptr);
    ~THandbuch() override;

    // Shows the page. Local pages are shown at once (a topic given after "?" is opened
    // directly, as the browser runs no scripts); a web page is fetched in the background and
    // shown when it has arrived, or the reason it could not be.
    void Navigate(const std::string& address);
    const std::string& Address() const { return m_address; }
    QTextBrowser* Browser() const { return m_browser; }
    // Shows the window in front of every other, also of an open modal window: it then belongs
    // to that window (the only way not to be blocked by it) until that window is hidden.
    void ShowInFront();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followLink(const QUrl& url);
    void belongTo(QWidget* owner);
    void fetch(const QUrl& url);
    void showFetched(unsigned request, const QUrl& url, const std::string& body, const std::string& contentType,
                     const std::string& error);

    QTextBrowser* m_browser;
    std::string m_address;
    QUrl m_webPage;          // the web page shown or being fetched; empty for a local one
    unsigned m_request = 0;  // only the newest fetch is shown
};

// The one manual window; nullptr until a page is shown in it and after it was closed.
THandbuch* ManualWindow();

// How a page reaches the desktop's browser: `failed` runs on the user-interface thread when the
// browser could not show it, at once or once the launch has ended in failure. Then the page is
// shown in the manual window instead, and the first time the user is told why; the later pages
// of the run go to the manual window at once.
using ManualBrowserLauncher = std::function<void(const std::string& address, std::function<void()> failed)>;
// Installs a launcher (empty: the system's open request, platform::openAddress) and returns
// the previous one. A new launcher has not failed yet: the first failure is explained again.
ManualBrowserLauncher SetManualBrowserLauncher(ManualBrowserLauncher launcher);
// The launcher of the programs: on Linux "xdg-open", watched until it ends (a browser that
// refuses to start, for instance as root, makes it end with an error); elsewhere the system's
// open request.
void LaunchInDesktopBrowser(const std::string& address, std::function<void()> failed);

// Opens the topic of program 1 (timetable planner) or 2 (substitution planner); any other
// program does nothing. A base address that is no http, https or local file address is
// reported and nothing opens.
void OpenManualPage(int program, std::string_view topic);
// The running program's manual.
void ShowManualTopic(std::string_view topic);

} // namespace korva
