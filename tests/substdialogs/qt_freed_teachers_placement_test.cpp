// The window of teachers freed by absent classes opens the first time at the right edge of the
// main window, below its menus and tool bars; later it opens where it was left.

#include "substdialogs/qt_freed_teachers_window.h"

#include "plandata/ini_file.h"

#include "support/temp_dir.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTableWidget>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace korva;

TEST(FreedTeachersPlacement, OpensBesideTheGridsFirstColumnsAndBelowTheMenusThenWhereItWasLeft)
{
    testing_support::TempDir folder;
    auto ini = tnewinifile::CreateEmpty(folder / "vertret0.ini");
    QMainWindow main;
    main.menuBar()->addMenu(QStringLiteral("&Datei"));
    main.addToolBar(QStringLiteral("Werkzeuge"))->addAction(QStringLiteral("Alles speichern"));
    auto* grid = new QTableWidget(20, 8, &main);
    main.setCentralWidget(grid);
    main.setGeometry(40, 30, 1200, 720);
    main.show();
    QApplication::processEvents();
    const QRect central(grid->mapToGlobal(QPoint(0, 0)), grid->size());
    {
        Tvertanst freed(&main, ini.get());
        freed.show();
        QApplication::processEvents();
        const QRect frame = freed.frameGeometry();
        EXPECT_GE(frame.top(), central.top()) << "over the menu bar or the tool bar";
        EXPECT_GE(frame.left(), central.left() + grid->columnViewportPosition(3)) << "over the grid's first columns";
        EXPECT_LE(frame.right(), main.geometry().right()) << "beyond the main window's edge";
        // Left elsewhere, it comes back there.
        freed.move(300, 400);
        freed.SavePlacement();
    }
    Tvertanst again(&main, ini.get());
    again.show();
    QApplication::processEvents();
    EXPECT_EQ(again.pos(), QPoint(300, 400));
}
