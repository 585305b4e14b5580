// The walker itself: what would block or outlast a walk is caught and closed, and the commands
// of nested and filled-on-opening menus are found.

#include "support/command_walk.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QWidget>

#include <functional>
#include <memory>

using testing_support::CommandWalker;
using testing_support::WalkCommand;

namespace {

QString Paths(const std::vector<WalkCommand>& commands)
{
    QStringList paths;
    for (const WalkCommand& c : commands)
        paths << c.path;
    return paths.join(QLatin1Char(','));
}

} // namespace

TEST(CommandWalker, FindsTheCommandsOfNestedMenusAndOfMenusFilledOnOpening)
{
    QMenuBar bar;
    QMenu* file = bar.addMenu(QStringLiteral("&Datei"));
    file->addAction(QStringLiteral("&Speichern"));
    file->addSeparator();
    QMenu* print = file->addMenu(QStringLiteral("&Drucken"));
    QObject::connect(print, &QMenu::aboutToShow, print, [print] {
        print->clear();
        print->addAction(QStringLiteral("Nach &Klassen"));
    });
    QMenu* tools = bar.addMenu(QStringLiteral("E&xtras"));
    tools->addAction(QStringLiteral("Fix && fertig "));
    QWidget strip;
    strip.addAction(file->actions().front()); // the same command on a tool bar counts once
    strip.addAction(new QAction(QStringLiteral("html"), &strip));
    EXPECT_EQ(Paths(testing_support::CollectCommands({&bar, &strip})).toStdString(),
              "Datei/Speichern,Datei/Drucken/Nach Klassen,Extras/Fix & fertig,Werkzeugleiste/html");
}

TEST(CommandWalker, ClosesWhatACommandWouldLeaveOpenOrBlockTheWalkWith)
{
    struct Case {
        const char* name;
        std::function<void(QWidget& owner)> command;
        bool stray;
        bool windowLeft;
    };
    const Case cases[] = {
        {"a dialog run past the service", [](QWidget& owner) { QDialog(&owner).exec(); }, true, false},
        {"a message box run past the service",
         [](QWidget& owner) { QMessageBox::question(&owner, QStringLiteral("Frage"), QStringLiteral("Wirklich?")); },
         true, false},
        {"a popup menu run past the service",
         [](QWidget& owner) {
             QMenu menu(&owner);
             menu.addAction(QStringLiteral("Eins"));
             menu.exec(QPoint(10, 10));
         },
         true, false},
        {"a window left open",
         [](QWidget&) {
             auto* w = new QWidget;
             w->setAttribute(Qt::WA_DeleteOnClose);
             w->setWindowTitle(QStringLiteral("Plan"));
             w->show();
         },
         false, true},
        {"a dialog through the service",
         [](QWidget& owner) {
             QDialog dialog(&owner);
             dialog.setWindowModality(Qt::ApplicationModal);
             platform::dialogs().modal({"Dialog", &dialog, [&dialog] { return dialog.exec(); }});
         },
         false, false},
    };
    QWidget owner;
    owner.show();
    testing_support::ScriptedDialogs dialogs;
    CommandWalker walker(dialogs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAction action(QString::fromUtf8(c.name));
        QObject::connect(&action, &QAction::triggered, &owner, [&] { c.command(owner); });
        const auto outcome = walker.run({action.text(), &action});
        EXPECT_EQ(!outcome.strays.empty(), c.stray);
        EXPECT_EQ(!outcome.windows.empty(), c.windowLeft);
        EXPECT_FALSE(outcome.modalLeft);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_EQ(dialogs.modals().size(), 1u);
}
