// The walker itself: what would block or outlast a walk is caught and closed, and the commands
// of nested and filled-on-opening menus are found. The layout check finds the cut texts of
// tables and lists, and windows whose frames leave the screen.

#include "support/command_walk.h"
#include "support/scripted_dialogs.h"
#include "support/window_faults.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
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

// Joins the paths in the order they were collected, so one string comparison checks the commands,
// their order and that none appears twice.
QString Paths(const std::vector<WalkCommand>& commands)
{
    QStringList paths;
    for (const WalkCommand& c : commands)
        paths << c.path;
    return paths.join(QLatin1Char(','));
}

} // namespace

// The expected paths also fix how a title becomes a path: a single & disappears, && becomes one &,
// blanks at the end are cut, separators are skipped, and commands of a widget that is no menu bar
// go under "Werkzeugleiste".
TEST(CommandWalker, FindsTheCommandsOfNestedMenusAndOfMenusFilledOnOpening)
{
    QMenuBar bar;
    QMenu* file = bar.addMenu(QStringLiteral("&Datei"));
    file->addAction(QStringLiteral("&Speichern"));
    file->addSeparator();
    QMenu* print = file->addMenu(QStringLiteral("&Drucken"));
    // The entry does not exist until aboutToShow is emitted, so reading the actions of the closed
    // menu would miss it. Clearing first keeps a repeated opening from adding the entry twice.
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
    // stray marks a dialog or menu that ran its own event loop without going through the dialog
    // service; windowLeft marks a window still open after the command has returned. The last case
    // goes through the service and expects neither.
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
             // exec() on a menu does not return until the menu closes, so the walker has to close
             // it from inside that loop or the walk would hang here.
             QMenu menu(&owner);
             menu.addAction(QStringLiteral("Eins"));
             menu.exec(QPoint(10, 10));
         },
         true, false},
        {"a window left open",
         [](QWidget&) {
             // The window has no parent and outlives the command. WA_DeleteOnClose makes the
             // walker's closing delete it as well, so no pointer to it may be used afterwards.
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
    // Declared before the walker, which is given a reference to it, and so destroyed after it.
    testing_support::ScriptedDialogs dialogs;
    CommandWalker walker(dialogs);
    std::vector<std::string> looked;
    // The title is copied out while the window still exists, because closing deletes it.
    walker.inspectLeftOpen = [&looked](QWidget& window) { looked.push_back(window.windowTitle().toStdString()); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QAction action(QString::fromUtf8(c.name));
        // The lambda holds c by reference. That works because the action is local to the loop body
        // and takes its connection with it at the end of each round.
        QObject::connect(&action, &QAction::triggered, &owner, [&] { c.command(owner); });
        const auto outcome = walker.run({action.text(), &action});
        EXPECT_EQ(!outcome.strays.empty(), c.stray);
        EXPECT_EQ(!outcome.windows.empty(), c.windowLeft);
        // Holds for all cases, stray or not: a modal window still open would block the input of
        // the commands that follow it.
        EXPECT_FALSE(outcome.modalLeft);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // One of the five commands goes through the service, so one modal is recorded; the strays must
    // not be counted here.
    EXPECT_EQ(dialogs.modals().size(), 1u);
    // The window left open was looked at before the walk closed it.
    EXPECT_EQ(looked, std::vector<std::string>{"Plan"});
}

TEST(WindowFaults, TablesAndListsShowTheirHeadersAndCellsWhole)
{
    const QString name = QStringLiteral("Hoffmann, Christine");
    struct Case {
        const char* what;
        int column;         // width of the name column
        bool tooltip;       // the cell carries its full text as tooltip
        bool scrollBarOff;  // the table cannot scroll sideways
        // A case expects at most one fault, so the table below is filled in a way that keeps a
        // second one from appearing.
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
        // The width also picks the texts. At 30 pixels the header is the long word and the cell a
        // mere "K", so the header is what gets cut; in the wider cases the header is "L" and the
        // cell holds the name.
        grid->setHorizontalHeaderLabels({c.column < 40 ? QStringLiteral("Lehrkraft") : QStringLiteral("L")});
        auto* item = new QTableWidgetItem(c.column < 40 ? QStringLiteral("K") : name);
        // A tooltip excuses a cut cell, since the full text can still be read. It does not excuse
        // the header: the 30 pixel case sets one and still expects a fault.
        if (c.tooltip)
            item->setToolTip(item->text());
        grid->setItem(0, 0, item);
        grid->setColumnWidth(0, c.column);
        // A 600 pixel column in a 300 pixel window normally stays reachable by scrolling. Without
        // the scroll bar its far part cannot be reached, and that is the fault expected.
        if (c.scrollBarOff)
            grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        layout->addWidget(grid);
        window.resize(300, 200);
        window.show();
        // Lets the layout and the views take their final sizes before they are measured.
        QApplication::processEvents();
        const std::vector<std::string> faults = testing_support::ItemViewFaults(window);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(testing_support::JoinedFaults(faults), "");
        } else {
            ASSERT_EQ(faults.size(), 1u) << testing_support::JoinedFaults(faults);
            // Just the start is compared, so whatever the message adds after the expected text is
            // left open.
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
    // The cut is forced by three settings together: no sideways scrolling, eliding on the right
    // and a window 80 pixels wide for a much longer text.
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setTextElideMode(Qt::ElideRight);
    layout->addWidget(list);
    window.resize(80, 120);
    window.show();
    QApplication::processEvents();
    const std::vector<std::string> faults = testing_support::ItemViewFaults(window);
    ASSERT_FALSE(faults.empty());
    EXPECT_NE(faults[0].find("QListWidget SubjectList: Zelle 1/1"), std::string::npos) << faults[0];
    // The entry names the window by its class, as this window has no object name, and the view by
    // its object name. A match takes the fault out of the list that would fail a check.
    const testing_support::KnownCutView known[] = {{"QWidget", "SubjectList", "mended elsewhere"}};
    EXPECT_TRUE(testing_support::WithoutKnownCuts(window, faults, known).empty());
}

TEST(WindowFaults, AWindowWhoseFrameLeavesTheScreenOrCoversTheStripIsFound)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // An absolute screen coordinate, unlike the positions in the cases, which count from the
    // corner of the usable area. Cases with 0 here are measured against the screen alone.
    const int strip = area.top() + 60;
    // The expected numbers follow from the frame. With H as the usable height, a top at H - 260
    // and a height of 300 end at H + 40, so 40 pixels stick out. Under the strip the room is H -
    // 60: a frame of height H at the top is 60 too high and also reaches 60 over the strip. Frames
    // that just touch an edge are no fault.
    struct Case {
        const char* what;
        int left, top;     // of the frame, from the area's top left corner
        int width, height; // of the frame
        int stripBottom;
        QString expected; // the fault after the window's name, empty for none
    } const cases[] = {
        {"wholly on the screen", 10, 10, 400, 300, 0, {}},
        {"at the bottom edge", 0, area.height() - 300, 400, 300, 0, {}},
        {"just below the strip", 0, 60, 400, area.height() - 60, strip, {}},
        {"40 pixels past the bottom", 0, area.height() - 260, 400, 300, 0, QStringLiteral("ragt 40 Pixel unten hinaus")},
        {"past the right edge", area.width() - 300, 0, 400, 300, 0, QStringLiteral("ragt 100 Pixel rechts hinaus")},
        {"taller than the screen", 0, 0, 400, area.height() + 50, 0,
         QStringLiteral("50 Pixel zu hoch, ragt 50 Pixel unten hinaus")},
        {"over the strip", 0, 30, 400, 300, strip, QStringLiteral("ragt 30 Pixel oben \u00FCber die Leiste hinaus")},
        {"taller than the room below the strip", 0, 0, 400, area.height(), strip,
         QStringLiteral("60 Pixel zu hoch, ragt 60 Pixel oben \u00FCber die Leiste hinaus")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.setObjectName(QStringLiteral("Plan"));
        window.resize(200, 100);
        // The window is shown before its borders are read, because a window that was never shown
        // has no frame to measure yet.
        window.show();
        QApplication::processEvents();
        // The frame's borders come from the screen's window manager.
        const QSize borders = window.frameGeometry().size() - window.size();
        // resize() sets the size without the frame, so the borders are taken off, while move()
        // places the frame itself. Together they give the frame exactly the position and size of
        // the case.
        window.resize(c.width - borders.width(), c.height - borders.height());
        window.move(area.left() + c.left, area.top() + c.top);
        QApplication::processEvents();
        // Stops here if the window manager or a minimum size altered the frame, since the pixel
        // counts expected below would no longer apply.
        ASSERT_EQ(window.frameGeometry(), QRect(area.left() + c.left, area.top() + c.top, c.width, c.height));
        const std::vector<std::string> faults = testing_support::ScreenFaults(window, c.stripBottom);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(testing_support::JoinedFaults(faults), "");
        } else {
            ASSERT_EQ(faults.size(), 1u);
            const QString fault = QString::fromStdString(faults[0]);
            // The message is checked from both ends. The position between them depends on the
            // screen and is not compared.
            EXPECT_TRUE(fault.startsWith(QStringLiteral("QWidget Plan: Rahmen %1x%2 bei ").arg(c.width).arg(c.height)))
                << faults[0];
            EXPECT_TRUE(fault.endsWith(QStringLiteral(", ") + c.expected)) << faults[0];
        }
    }
}

TEST(WindowFaults, AWindowKnownToLeaveThisScreenIsOnlyReported)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Known windows are listed with the size of the whole screen, not of the usable area that the
    // window is placed in.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QWidget window;
    window.setObjectName(QStringLiteral("Plan"));
    window.resize(300, 200);
    window.show();
    // The top lies 100 pixels above the last usable row, which leaves room for 101 rows. The
    // window is 200 high without its frame, so at least 99 pixels stick out at the bottom.
    window.move(area.left(), area.bottom() - 100);
    QApplication::processEvents();
    const std::vector<std::string> faults = testing_support::ScreenFaults(window);
    ASSERT_EQ(faults.size(), 1u);
    const testing_support::KnownOffScreenWindow onThisScreen[] = {
        {"QWidget", screen.width(), screen.height(), "mended elsewhere"}};
    // The same window may be listed by its object name instead of its class.
    const testing_support::KnownOffScreenWindow byName[] = {{"Plan", screen.width(), screen.height(), "mended elsewhere"}};
    // One pixel of difference in the width makes it another screen: the entry does not apply and
    // the faults come back unchanged.
    const testing_support::KnownOffScreenWindow onAnother[] = {
        {"QWidget", screen.width() + 1, screen.height(), "mended elsewhere"}};
    EXPECT_TRUE(testing_support::WithoutKnownOffScreen(window, faults, onThisScreen).empty());
    EXPECT_TRUE(testing_support::WithoutKnownOffScreen(window, faults, byName).empty());
    EXPECT_EQ(testing_support::WithoutKnownOffScreen(window, faults, onAnother), faults);
}
