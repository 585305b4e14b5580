/*
 * Checks the conversions between the program's plain values and Qt: colours, fonts, the locale, a
 * table seen as a grid, the clipboard and the folder dialog. Plain strings hold one byte per
 * character in Windows-1252 while Qt holds Unicode, so several tests send an umlaut across. The
 * clipboard backend and the program folder are process-wide and are reset at the end of their
 * tests; the default locale stays German for whatever runs afterwards.
 */
#include "platform/clipboard.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/qt_clipboard.h"
#include "platform/qt_colors.h"
#include "platform/qt_folder_dialog.h"
#include "platform/qt_locale.h"
#include "platform/qt_table_grid.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QClipboard>
#include <QDate>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <QTableWidget>

#include <gtest/gtest.h>

TEST(QtColors, SettingsValuesBecomeQtColours)
{
    struct Case {
        std::uint32_t value;
        int r, g, b;
    };
    // Red sits in the lowest byte: 0x80C0FF gives red 0xFF = 255, green 0xC0 = 192 and blue 0x80 =
    // 128.
    const Case cases[] = {
        {0x0000FF, 255, 0, 0},   {0x00FF00, 0, 255, 0},       {0xFF0000, 0, 0, 255},
        {0x80C0FF, 255, 192, 128}, {0x1000000, 0, 0, 0},      {0xC0DCC0, 192, 220, 192},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::toQColor(c.value), QColor(c.r, c.g, c.b)) << std::hex << c.value;
        // 0x1000000 turns into plain black, which keeps nothing of the bit above the low 24, so it
        // cannot be converted back.
        if (c.value < 0x1000000) {
            EXPECT_EQ(platform::fromQColor(QColor(c.r, c.g, c.b)), c.value);
        }
    }
    const QPalette pal = QGuiApplication::palette();
    // These values are looked up in the application's palette, so the expected colours are read
    // from it too instead of being written as fixed numbers.
    EXPECT_EQ(platform::toQColor(0xFF000005), pal.color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(platform::toQColor(0xFF000008), pal.color(QPalette::Active, QPalette::Text));
    EXPECT_EQ(platform::toQColor(0xFF00000F), pal.color(QPalette::Active, QPalette::Button));
}

TEST(QtColors, DisplayFontsKeepNameAndSize)
{
    const QFont f = platform::toQFont("Courier New", 9);
    EXPECT_EQ(f.family(), QStringLiteral("Courier New"));
    EXPECT_EQ(f.pointSize(), 9);
}

TEST(QtLocale, GermanNumbersAndDatesWhateverTheMachineSays)
{
    // A US default is set first, so the German results below cannot come from the machine's own
    // settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    platform::useGermanLocale();
    // A default-constructed QLocale takes the default in force at that moment, so it must be
    // created after the switch.
    const QLocale loc;
    EXPECT_EQ(loc.toString(1234567.891, 'f', 2), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(loc.toString(QDate(2024, 3, 5), QStringLiteral("dd.MM.yyyy")), QStringLiteral("05.03.2024"));
    EXPECT_EQ(loc.monthName(3), QString::fromUtf8("M\xC3\xA4rz"));
    bool ok = false;
    EXPECT_DOUBLE_EQ(loc.toDouble(QStringLiteral("2,5"), &ok), 2.5);
    EXPECT_TRUE(ok);
}

TEST(QtTableGrid, ColumnsAsThePlainHelpersSeeThem)
{
    QTableWidget table(2, 3);
    table.setItem(1, 2, new QTableWidgetItem(QString::fromUtf8("Sch\xC3\xBC" "ler")));
    table.setColumnHidden(1, true);
    platform::QtTableGrid grid(table);
    EXPECT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.rowCount(), 2);
    // The grid takes the column first, whereas setItem above took the row first: column 2, row 1
    // is the same cell.
    EXPECT_EQ(grid.cellText(2, 1), "Sch\xFC" "ler");
    // A width of -1 stands for a hidden column in both directions: setting 55 shows column 1
    // again, and setting -1 hides column 0.
    EXPECT_EQ(grid.columnWidth(1), -1);
    grid.setColumnWidth(1, 55);
    EXPECT_EQ(grid.columnWidth(1), 55);
    grid.setColumnWidth(0, -1);
    EXPECT_TRUE(table.isColumnHidden(0));
    EXPECT_GT(grid.textWidth("Sch\xFC" "ler"), grid.textWidth("S"));
}

TEST(QtClipboard, TextGoesToTheSystemClipboard)
{
    platform::installQtClipboard();
    platform::setClipboardText("M\xFC" "ller\r\n");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("M\xC3\xBCller\r\n"));
    EXPECT_EQ(platform::clipboardText(), "M\xFC" "ller\r\n");
    platform::setClipboardBackend({});
}

TEST(FolderChoice, StartsInTheProgramFolderWhenTheFolderIsGone)
{
    testing_support::TempDir dir;
    platform::setProgramFolderForTests(dir.path());
    const std::filesystem::path chosen = dir / "daten";
    std::filesystem::create_directory(chosen);

    testing_support::ScriptedDialogs script;
    QString startedAt;
    script.answerModal("Ordnerauswahl", [&](void* w) {
        auto* dialog = static_cast<QFileDialog*>(w);
        startedAt = dialog->directory().absolutePath();
        dialog->selectFile(QString::fromStdString(chosen.string()));
        return int(QDialog::Accepted);
    });
    // Both answers wait under the same title and are used in order, so the first call accepts and
    // the second is cancelled.
    script.answerModal("Ordnerauswahl", [](void*) { return int(QDialog::Rejected); });

    std::string folder = "/gibt/es/nicht";
    EXPECT_TRUE(platform::SelectFolderOrProgramFolder(folder));
    // The folder passed in does not exist, so the dialog has to open in the program folder set
    // above.
    EXPECT_EQ(startedAt.toStdString(), dir.path().string());
    EXPECT_EQ(folder, platform::cp1252::fromUtf8(chosen.string()));

    std::string kept = folder;
    // A cancelled dialog returns false and leaves the caller's string as it was.
    EXPECT_FALSE(platform::SelectFolderOrProgramFolder(kept));
    EXPECT_EQ(kept, folder);
    platform::setProgramFolderForTests({});
}
