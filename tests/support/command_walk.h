#pragma once
// Walking a window's commands as a planner trying the program out would: every action of its
// menu bars and tool bars (submenus filled as they open), triggered one after the other while
// the dialog service shows and closes whatever opens. A walk of a program's main window builds
// on this and checks its own data in between.

#include "support/scripted_dialogs.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <set>
#include <string>
#include <vector>

class QAction;
class QTimer;
class QWidget;

namespace testing_support {

struct WalkCommand {
    // "Datei/Alles speichern"; a tool-bar command that no menu holds: "Werkzeugleiste/html".
    QString path;
    QAction* action = nullptr;
};

// An action's text without mnemonics and outer blanks.
QString PlainCommandText(const QString& text);

// The commands of the bars (menu bars, tool bars, menus) in their order, each action once;
// separators, the submenus themselves and widgets in tool bars are left out. A submenu is sent
// its aboutToShow first, so that menus filled on opening list their entries.
std::vector<WalkCommand> CollectCommands(const std::vector<QWidget*>& bars);

// What one command did.
struct WalkOutcome {
    std::vector<std::string> modals;   // windows shown through the dialog service, by name
    std::vector<std::string> messages; // message boxes (UTF-8)
    std::vector<std::string> windows;  // top-level windows it left open, closed by the walk
    std::vector<std::string> strays;   // modal windows or popups opened past the dialog service
    // Message boxes a modal window raised while it was closed with Esc right after opening
    // (UTF-8), e.g. a question whether unchanged data should be saved.
    std::vector<std::string> closingMessages;
    bool modalLeft = false;            // a modal window still open when the command returned
};

// Answers through `dialogs` once its script has run out: message boxes are closed (Cancel, No
// or OK, whichever they have), modal windows are shown, looked at by `inspect` and closed with
// Esc as a planner would (what they ask then is kept apart in `closingMessages`).
// A modal window or popup menu that a command opens past the service would block the walk: a
// timer, which only runs inside such a nested event loop or the walk's own event processing,
// records and closes it.
class CommandWalker {
public:
    explicit CommandWalker(ScriptedDialogs& dialogs);
    ~CommandWalker();
    CommandWalker(const CommandWalker&) = delete;
    CommandWalker& operator=(const CommandWalker&) = delete;

    // Triggers the command (a checkable one twice, so that its switch stays as it was), lets
    // the events run and closes the windows it left open.
    WalkOutcome run(const WalkCommand& command);

    // Chooses the button of a message box instead of closing it (to go through with a command).
    std::function<platform::Button(const platform::Message& message)> answer;
    // Called with every modal window while it is shown (a layout check, a picture).
    std::function<void(QWidget& window)> inspect;
    // Called with every other window a command opened and left open, before the walk closes it.
    std::function<void(QWidget& window)> inspectLeftOpen;

private:
    void catchStrays();

    ScriptedDialogs& m_dialogs;
    std::unique_ptr<QTimer> m_watch;
    WalkOutcome m_outcome;
    std::vector<QPointer<QWidget>> m_shown;
    bool m_closing = false;
};

// "Class (caption)" of a window, for reports.
std::string DescribeTopLevel(const QWidget& window);

} // namespace testing_support
