/*
 * Turns the entries of menus and tool bars into a list of commands with readable paths, and
 * triggers them one at a time without a user. While a command runs, its messages and modal windows
 * arrive through the scripted dialog service, which answers the ones and shows, inspects and
 * closes the others. A timer catches windows that bypass the service and would block the run.
 * These callbacks and run() all write into one shared outcome, which run() resets at its start and
 * hands over at its end.
 */
#include "support/command_walk.h"

#include "platform/cp1252.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QDialog>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <QWidgetAction>

#include <algorithm>

namespace testing_support {

namespace {

// Walks submenus recursively, extending the path at each level, as in "Datei/Beenden". The shared
// set lists an action found in several places once, under its first path.
void collectMenu(QMenu& menu, const QString& prefix, std::vector<WalkCommand>& out, std::set<QAction*>& seen)
{
    // Menus that read their entries when they open (print layouts) are filled now.
    emit menu.aboutToShow();
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() || !seen.insert(action).second)
            continue;
        const QString path = prefix + PlainCommandText(action->text());
        if (QMenu* sub = action->menu())
            collectMenu(*sub, path + QLatin1Char('/'), out, seen);
        else if (!qobject_cast<QWidgetAction*>(action))
            out.push_back({path, action});
    }
}

std::set<QWidget*> visibleWindows()
{
    std::set<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            found.insert(w);
    return found;
}

} // namespace

QString PlainCommandText(const QString& text)
{
    QString plain = text;
    // A doubled ampersand stands for a real one, a single one marks the shortcut key. The
    // placeholder saves the real one from the removal: "A&&B &C" becomes "A&B C".
    plain.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    plain.remove(QLatin1Char('&'));
    plain.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return plain.trimmed();
}

std::vector<WalkCommand> CollectCommands(const std::vector<QWidget*>& bars)
{
    std::vector<WalkCommand> out;
    std::set<QAction*> seen;
    for (QWidget* bar : bars) {
        const bool menuBar = bar->inherits("QMenuBar") || bar->inherits("QMenu");
        for (QAction* action : bar->actions()) {
            // The order of the bars matters: with the menu first, a tool button sharing its action
            // is skipped and the menu path is kept.
            if (action->isSeparator() || seen.count(action))
                continue;
            if (QMenu* menu = action->menu()) {
                seen.insert(action);
                collectMenu(*menu, PlainCommandText(action->text()) + QLatin1Char('/'), out, seen);
                continue;
            }
            if (qobject_cast<QWidgetAction*>(action))
                continue;
            seen.insert(action);
            const QString prefix = menuBar ? QString() : QStringLiteral("Werkzeugleiste/");
            out.push_back({prefix + PlainCommandText(action->text()), action});
        }
    }
    return out;
}

std::string DescribeTopLevel(const QWidget& window)
{
    return (QString::fromLatin1(window.metaObject()->className()) + QStringLiteral(" (") + window.windowTitle()
            + QLatin1Char(')'))
        .toStdString();
}

CommandWalker::CommandWalker(ScriptedDialogs& dialogs)
    : m_dialogs(dialogs), m_watch(std::make_unique<QTimer>())
{
    m_dialogs.otherwise(
        [this](const platform::Message& message) {
            m_outcome.messages.push_back(platform::cp1252::toUtf8(message.text));
            // Messages raised while Esc closes a window are also listed apart, so a caller can
            // tell a question on closing from one the command asked.
            if (m_closing)
                m_outcome.closingMessages.push_back(m_outcome.messages.back());
            return answer ? answer(message) : platform::closeAnswer(message.buttons);
        },
        [this](const platform::ModalRequest& request) {
            m_outcome.modals.push_back(request.name);
            if (auto* window = static_cast<QWidget*>(request.window)) {
                // Registered before it is shown, because the timer can fire during processEvents()
                // and would otherwise take the window for a stray.
                m_shown.emplace_back(window);
                window->show();
                QApplication::processEvents();
                if (inspect)
                    inspect(*window);
                // Esc, as a planner closes a window he only looked at.
                // A window that frees itself on close is gone afterwards.
                const QPointer<QWidget> alive(window);
                m_closing = true;
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(window, &escape);
                QApplication::processEvents();
                m_closing = false;
                // A window that did not react to Esc is still visible and is hidden here.
                if (alive)
                    alive->hide();
                m_shown.pop_back();
            }
            return static_cast<int>(QDialog::Rejected);
        });
    // The timer also fires inside a nested event loop, so it can end a window whose own exec()
    // keeps trigger() from returning.
    m_watch->setInterval(20);
    QObject::connect(m_watch.get(), &QTimer::timeout, [this] { catchStrays(); });
    m_watch->start();
}

CommandWalker::~CommandWalker()
{
    // The callbacks capture this walker, so they must not stay in the service, which outlives it.
    m_dialogs.otherwise({}, {});
}

void CommandWalker::catchStrays()
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        m_outcome.strays.push_back("Popup " + DescribeTopLevel(*popup));
        popup->close();
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    // A window the service shows may be modal of its own; the service closes it itself.
    for (const QPointer<QWidget>& shown : m_shown)
        if (shown == modal)
            return;
    m_outcome.strays.push_back(DescribeTopLevel(*modal));
    // Rejecting ends the dialog's exec() as a cancel, and the blocked command goes on.
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
    else
        modal->close();
}

WalkOutcome CommandWalker::run(const WalkCommand& command)
{
    m_outcome = {};
    const std::set<QWidget*> before = visibleWindows();
    command.action->trigger();
    // A checkable command is triggered twice to return to its first state: off, on, off.
    if (command.action->isCheckable())
        command.action->trigger();
    QApplication::processEvents();
    // trigger() has returned, so a window still modal now was left open by the command.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        m_outcome.modalLeft = true;
        m_outcome.windows.push_back(DescribeTopLevel(*modal));
        modal->close();
    }
    // Only windows that were not visible before the command count as its own.
    for (QWidget* w : visibleWindows())
        if (!before.count(w)) {
            m_outcome.windows.push_back(DescribeTopLevel(*w));
            if (inspectLeftOpen)
                inspectLeftOpen(*w);
            w->close();
        }
    QApplication::processEvents();
    // A member is not moved on return by itself; the emptied outcome is set anew by the next run.
    return std::move(m_outcome);
}

} // namespace testing_support
