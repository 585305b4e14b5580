// The walker itself: what would block or outlast a walk is caught and closed, and the commands
// of nested and filled-on-opening menus are found. The layout check finds the cut texts of
// tables and lists.

#include "support/command_walk.h"
#include "support/scripted_dialogs.h"
#include "support/window_faults.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QHeaderView>
#include <QListWidget>
#include <QMessageBox>
#include <QTableWidget>
#include <QVBoxLayout>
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

TEST(WindowFaults, TablesAndListsShowTheirHeadersAndCellsWhole)
{
    const QString name = QStringLiteral("Hoffmann, Christine");
    struct Case {
        const char* what;
        int column;         // width of the name column
        bool tooltip;       // the cell carries its full text as tooltip
        bool scrollBarOff;  // the table cannot scroll sideways
        QString expected;   // start of the single fault, empty for none
    } const cases[] = {
        {"wide enough", 220, false, false, {}},
        {"a cut cell", 60, false, false, QStringLiteral("QTableWidget grid: Zelle 1/1 \"Hoffmann, Christine\"")},
        {"a cut cell with its text as tooltip", 60, true, false, {}},
        {"a cut header", 30, true, false, QStringLiteral("QTableWidget grid: Kopf \"Lehrkraft\"")},
        {"columns past the edge without a scroll bar", 600, false, true, QStringLiteral("QTableWidget grid: Spalten von")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* grid = new QTableWidget(1, 1, &window);
        grid->setObjectName(QStringLiteral("grid"));
        grid->setHorizontalHeaderLabels({c.column < 40 ? QStringLiteral("Lehrkraft") : QStringLiteral("L")});
        auto* item = new QTableWidgetItem(c.column < 40 ? QStringLiteral("K") : name);
        if (c.tooltip)
            item->setToolTip(item->text());
        grid->setItem(0, 0, item);
        grid->setColumnWidth(0, c.column);
        if (c.scrollBarOff)
            grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        layout->addWidget(grid);
        window.resize(300, 200);
        window.show();
        QApplication::processEvents();
        const std::vector<std::string> faults = testing_support::ItemViewFaults(window);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(testing_support::JoinedFaults(faults), "");
        } else {
            ASSERT_EQ(faults.size(), 1u) << testing_support::JoinedFaults(faults);
            EXPECT_EQ(QString::fromStdString(faults[0]).left(c.expected.size()), c.expected) << faults[0];
        }
    }
}

TEST(WindowFaults, AListItemCutByItsViewIsFoundAndAKnownViewIsOnlyReported)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new QListWidget(&window);
    list->setObjectName(QStringLiteral("SubjectList"));
    list->addItem(QStringLiteral("Wirtschaft und Recht, Oberstufe"));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideRight);
    layout->addWidget(list);
    window.resize(80, 120);
    window.show();
    QApplication::processEvents();
    const std::vector<std::string> faults = testing_support::ItemViewFaults(window);
    ASSERT_FALSE(faults.empty());
    EXPECT_NE(faults[0].find("QListWidget SubjectList: Zelle 1/1"), std::string::npos) << faults[0];
    const testing_support::KnownCutView known[] = {{"QWidget", "SubjectList", "mended elsewhere"}};
    EXPECT_TRUE(testing_support::WithoutKnownCuts(window, faults, known).empty());
}
