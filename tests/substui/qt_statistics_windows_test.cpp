/*
 * Drives the dialogs of the planner's teaching statistics on a small hand-made data set and checks
 * what they show, what they change in the statistics table and what they write to files. The
 * fixture fills two ini files, loads the sums and details from them and passes the same context,
 * table and files to the windows. An edit made in a window can therefore be read back from the
 * shared table, the settings or the exported text. Questions and modal windows get scripted
 * replies, which must be registered before the step that brings them up.
 */
#include "subst_fixture.h"

#include "plandata/ini_file.h"
#include "platform/files.h"
#include "platform/qt_column_widths.h"
#include "substdata/day_files.h"
#include "substdata/statistics.h"
#include "substdata/statistics_file.h"
#include "substdata/timetables.h"
#include "substui/qt_teacher_statistics_export.h"
#include "substui/qt_m01_export_dialog.h"
#include "substui/qt_extra_work_statistics_window.h"
#include "substui/qt_teacher_month_editor.h"
#include "substui/qt_statistics_deletion_dialog.h"

#include "support/scripted_dialogs.h"
#include "support/window_faults.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QStyle>
#include <QFontMetricsF>

using namespace korva;
using namespace subst_tests;

namespace {

// A cell without an item reads as an empty text, so a test may ask for a cell the grid left
// unfilled. An expected empty text does not tell the two cases apart.
QString StatisticsCell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Types a text into a grid cell and moves on, as the user does.
void Type(QTableWidget* grid, int row, int column, const QString& text)
{
    // The cell must already hold an item, because the next line uses it without a null check.
    grid->setCurrentCell(row, column);
    grid->item(row, column)->setText(text);
    // Going to the corner makes the grid report a new current cell after the item change, so a
    // window that reacts to either signal is served. Typing into the corner itself would bring no
    // such move.
    grid->setCurrentCell(0, 0);
}

// January to March 2024 with the sums of Mei and the details of three days.
class StatisticsWindows : public SubstTest {
protected:
    // The context gets plain pointers to settings and stat, so both must exist for as long as a
    // window works with it. The ini entries have to be written before the two load calls at the
    // end, which fill stat from them.
    StatisticsWindows()
        : file(tnewinifile::CreateEmpty(folder.path() / "mehr.vt"))
        , settings(tnewinifile::CreateEmpty(folder.path() / "vertret0.ini"))
    {
        ctx.Programmordner = folder.path();
        ctx.VertretIni = settings.get();
        FillDayCache(ctx);
        ctx.Statistik = &stat;
        file->WriteInteger("Statistik", "VonDatum", subst_tests::Date(2024, 1, 1));
        file->WriteInteger("Statistik", "BisDatum", today + 1);
        file->WriteInteger("Statistik", "Version", 23);
        // The key is "Mon" followed by the day number of the month's first day. The first two
        // numbers come back in the grids as "2-1", so the three months add up to 6-3.
        for (std::int32_t m : {subst_tests::Date(2024, 1, 1), subst_tests::Date(2024, 2, 1), subst_tests::Date(2024, 3, 1)})
            file->WriteString("Mon" + std::to_string(m), "LMei", "2 1 0");
        // These entries lie in sections named after the day file, one for each of three Mondays.
        // The first and the last of them give the span 15.01.2024 to 11.03.2024 that the deletion
        // dialog reports.
        for (std::int32_t d : {subst_tests::Date(2024, 1, 15), subst_tests::Date(2024, 2, 5), kMonday})
            file->WriteString(BuildDayFileName(ctx, 0, d), "1", "16|Mei|5a|Mo1");
        LoadStatisticsMonths(ctx, stat, *file);
        LoadStatistics(ctx, stat, *file, 0);
        day = newDay(kMonday);
    }
    // The teacher's index is looked up through row 1 of the first timetable, as the statistics
    // table is indexed by teacher and not by grid row.
    std::size_t mei() const { return ctx.Stundenplaene[0].Lehrerzeilen[1]; }

    std::unique_ptr<tnewinifile> file;
    std::unique_ptr<tnewinifile> settings;
    TMehrarbeitsstatistik stat;
    std::unique_ptr<TTagesplan> day;
};

TEST_F(StatisticsWindows, TheMonthEditorTakesTypedValuesOnOkOnly)
{
    {
        // Row 0 holds the heads. Columns 0 and 1 come before the months, so 1/24 to 3/24 stand in
        // columns 2 to 4 and the grid has five columns.
        TMehredit dialog(nullptr, stat, mei(), &plan(), *settings);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Mehrarbeit und ausfallender Unterricht für Meier"));
        QTableWidget* grid = dialog.grid();
        ASSERT_EQ(grid->columnCount(), 5);
        EXPECT_EQ(StatisticsCell(grid, 0, 2), "1/24");
        testing_support::ScriptedDialogs dialogs;
        // The reply is registered before the typing because the refusal appears while Type is
        // still running.
        dialogs.answer(platform::Button::Ok, "Ung\xFCltige Eingabe");
        Type(grid, 1, 2, "-3");
        EXPECT_EQ(StatisticsCell(grid, 1, 2), "2") << "refused: the old value is shown again";
        Type(grid, 1, 2, "5");
        // Column 1 is the row's sum and follows the typing at once: 5 + 2 + 2 = 9. The table
        // behind the dialog is not touched yet, as the check after the block shows.
        EXPECT_EQ(StatisticsCell(grid, 1, 1), "9");
        dialog.reject();
    }
    EXPECT_EQ(stat.Lehrer[mei()].Plus[1], 2) << "cancel keeps the table";
    TMehredit dialog(nullptr, stat, mei(), &plan(), *settings);
    // An emptied cell counts as 0. Grid column 4 is month index 3 in the table and index 0 is the
    // sum, so Minus[0] falls from 3 to 1 + 1 + 0 = 2 once takeOver has run.
    Type(dialog.grid(), 2, 4, "");
    dialog.takeOver();
    EXPECT_EQ(stat.Lehrer[mei()].Minus[3], 0);
    EXPECT_EQ(stat.Lehrer[mei()].Minus[0], 2);
}

TEST_F(StatisticsWindows, TheDeletionDialogAsksThenDeletesTheMonths)
{
    TMehrloesch dialog(nullptr, ctx, stat, *file, 0, *settings);
    EXPECT_EQ(dialog.detailLabel()->text(),
              QString::fromUtf8("Es sind Detailinformationen vom 15.01.2024 bis 11.03.2024 vorhanden."));
    EXPECT_EQ(dialog.monthRangeEdit()->text(), "von 1/24 bis 3/24");
    // The dialog is not shown in this test, so isVisible would be false for all its parts.
    // isVisibleTo asks whether the part would appear if the dialog did.
    EXPECT_FALSE(dialog.restoreButton()->isVisibleTo(&dialog));
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::No, "Summenstatistik");
    dialog.deleteMonths();
    EXPECT_EQ(stat.MonatsZahl, 3u) << "No deletes nothing";
    // Of the three months 3/24 stays, although the range offered reaches up to it: the current
    // month is not deleted. That leaves a count of 1 and a range from 3/24 to 3/24.
    dialogs.answer(platform::Button::Yes, "Summenstatistik");
    dialog.deleteMonths();
    EXPECT_EQ(stat.MonatsZahl, 1u);
    EXPECT_EQ(dialog.monthLabel()->text(),
              QString::fromUtf8("Es sind Monatssummen für den Zeitraum von 3/24 bis 3/24 vorhanden."));
    // Details are deleted apart from the monthly sums and have a question of their own. Afterwards
    // their row is hidden and the label says that none are left.
    dialogs.answer(platform::Button::Yes, "Detailinformation");
    dialog.deleteDetails();
    EXPECT_FALSE(dialog.detailRow()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.detailLabel()->text(), "Es sind keine Detailinformationen vorhanden");
}

TEST_F(StatisticsWindows, TheM01DialogExportsAndKeepsItsSettings)
{
    {
        // The block ends this dialog before the settings are read, so the check below holds
        // whether they are stored by the export or on closing.
        Tm01dialog dialog(nullptr, ctx, stat, &plan(), *settings);
        EXPECT_EQ(dialog.pathEdit()->text(), "M01.txt");
        dialog.autoBox()->setChecked(true);
        testing_support::ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::Ok, "wurde erstellt");
        EXPECT_TRUE(dialog.exportNow());
        ASSERT_EQ(dialogs.messages().size(), 1u);
        EXPECT_EQ(dialogs.messages()[0].icon, platform::MessageIcon::Information) << "success is no warning";
    }
    EXPECT_TRUE(settings->ReadBool("M01", "autosave", false));
    const std::string text = platform::readWholeFile(folder.path() / "M01.txt", 1 << 20).value_or("");
    // The row has two groups of twelve months, first the plus and then the minus values. January
    // to March stand in places 5 to 7 of each group, so a group runs from September to August. The
    // line breaks in the pattern make sure that the whole row matches and not just a part of it.
    EXPECT_NE(text.find("\r\nMei;Meier;0;0;0;0;2;2;2;0;0;0;0;0;0;0;0;0;1;1;1;0;0;0;0;0\r\n"), std::string::npos) << text;

    // The path is changed before the second dialog is built, which takes it from the settings. A
    // relative path counts from the program folder, and there is no folder "fehlt" in it, so the
    // write must fail with a warning and a false result.
    settings->WriteString("M01", "Pfad", "fehlt/M01.txt");
    Tm01dialog dialog(nullptr, ctx, stat, &plan(), *settings);
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "konnte nicht geschrieben werden");
    EXPECT_FALSE(dialog.exportNow());
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].icon, platform::MessageIcon::Warning);
}

TEST_F(StatisticsWindows, TheTeacherStatisticsDialogChecksTheRange)
{
    TFormLStatExport dialog(nullptr, ctx, *file, *settings, kMonday);
    // The range starts at the day passed to the constructor. The tests below change only its end.
    EXPECT_EQ(dialog.fromEdit()->text(), "11.03.2024");
    testing_support::ScriptedDialogs dialogs;
    dialog.toEdit()->setText("13.03.2025"); // 367 days after the first
    dialogs.answer(platform::Button::Ok, "Zeitraum zu lang");
    EXPECT_EQ(dialog.exportFiles(), 0u);
    // The end now lies one day before the start. Like the range that is too long, this is refused
    // with a message and a count of 0.
    dialog.toEdit()->setText("10.03.2024");
    dialogs.answer(platform::Button::Ok, "Ung\xFCltiger Zeitraum!");
    EXPECT_EQ(dialog.exportFiles(), 0u);
    dialog.toEdit()->setText("12.03.2024");
    dialogs.answer(platform::Button::Ok, "2 Exportdateien");
    // Both ends belong to the range, so 11.03. to 12.03. gives two files. The second day counts
    // although the fixture has no details for it.
    EXPECT_EQ(dialog.exportFiles(), 2u);
    // The file name carries the day as year, month and day with two digits each. The line is made
    // from the detail "16|Mei|5a|Mo1": its teacher, its class and the name of lesson 1 from the
    // plan.
    EXPECT_EQ(platform::readWholeFile(folder.path() / "Lstat240311.txt", 1 << 20).value_or(""),
              "#L+,~LK=Mei,~MD=11.03.2024,~MS=" + plan().Stunden[1].Name.str() + ",~MK=5a\r\n");
}

TEST_F(StatisticsWindows, TheTeacherStatisticsDialogSaysWhichFilesWentWhere)
{
    TFormLStatExport dialog(nullptr, ctx, *file, *settings, kMonday);
    dialog.toEdit()->setText("12.03.2024");
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Lstat240311.txt, Lstat240312.txt");
    EXPECT_EQ(dialog.exportFiles(), 2u);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].icon, platform::MessageIcon::Information);
    // The message must name the folder as well as the files, because the dialog itself has no
    // field checked here that would tell the user where to look.
    EXPECT_NE(dialogs.messages()[0].text.find(folder.path().string()), std::string::npos) << dialogs.transcript();

    // The program folder is gone: nothing is written, and the message says so and why.
    ctx.Programmordner = folder.path() / "fehlt";
    dialogs.answer(platform::Button::Ok, "keine Exportdatei geschrieben");
    // The dialog is the same one as before, so the new folder takes effect only because the export
    // reads it from the context at the moment of writing.
    EXPECT_EQ(dialog.exportFiles(), 0u);
    ASSERT_EQ(dialogs.messages().size(), 2u);
    EXPECT_EQ(dialogs.messages()[1].icon, platform::MessageIcon::Warning);
    // The messages add up over the test, so the failure is the second one, at index 1. It gives
    // the day without leading zeros, followed by the reason.
    EXPECT_NE(dialogs.messages()[1].text.find("11.3.24: "), std::string::npos) << dialogs.transcript();
}

TEST_F(StatisticsWindows, TheStatisticsWindowShowsItsPagesAndOpensTheMonthEditor)
{
    Tmehr_edit window(nullptr, ctx, stat, *file, *settings, *day);
    EXPECT_EQ(window.windowTitle(), "Statistik");
    ASSERT_EQ(window.pages()->count(), 3);
    EXPECT_EQ(window.pages()->tabText(2), "KM-Statistik");
    QTableWidget* billing = window.billingGrid();
    ASSERT_EQ(billing->columnCount(), 5);
    EXPECT_EQ(StatisticsCell(billing, 0, 1), "Summe");
    EXPECT_EQ(StatisticsCell(billing, 1, 0), "Meier, Anna");
    EXPECT_EQ(StatisticsCell(billing, 1, 2), "2-1");
    // The column comes first, then the row: column 2 is 1/24 and row 1 is Meier.
    window.showBillingInfo(2, 1);
    EXPECT_TRUE(window.memo()->toPlainText().startsWith("Meier, Anna\nMonat 1/24")) << window.memo()->toPlainText().toStdString();

    testing_support::ScriptedDialogs dialogs;
    // The handler gets the window as an untyped pointer, so the name it is registered under must
    // fit the type it casts to. Returning Accepted does not press OK, hence the call of takeOver,
    // which puts the typed value into the table.
    dialogs.answerModal("TMehredit", [&](void* w) {
        auto* editor = static_cast<TMehredit*>(w);
        Type(editor->grid(), 1, 3, "6");
        editor->takeOver();
        return int(QDialog::Accepted);
    });
    window.editTeacher(1);
    // The window reads the table again after the editor: 2/24 is now 6-1, and the sum is 2 + 6 + 2
    // = 10 against 3.
    EXPECT_EQ(StatisticsCell(billing, 1, 3), "6-1");
    EXPECT_EQ(StatisticsCell(billing, 1, 1), "10-3");

    window.setBillingMode(2);
    EXPECT_EQ(StatisticsCell(billing, 0, 1), "unbez.");
    // In this mode column 1 can be edited and holds the teacher's threshold instead of the sum.
    // The typed 1 goes straight into the table, without an OK.
    Type(billing, 1, 1, "1");
    EXPECT_EQ(stat.Lehrer[mei()].Schwelle, 1);

    window.pages()->setCurrentIndex(1);
    EXPECT_EQ(window.classLabel()->text(), QString::fromUtf8("Summen über alle Monate"));
    EXPECT_EQ(StatisticsCell(window.classGrid(), 0, 2), QString::fromUtf8("Entfällt"));
    window.pages()->setCurrentIndex(2);
    EXPECT_EQ(window.kmFromEdit()->text(), "04.03.2024") << "a Monday: the week before";
    EXPECT_GT(window.kmGrid()->rowCount(), 20);
    EXPECT_EQ(StatisticsCell(window.kmGrid(), 0, window.kmGrid()->columnCount() - 1), "Summe");
}

// The month range beside the billing grid shows its widest text whole.
TEST_F(StatisticsWindows, TheMonthRangeShowsItsWidestTextWhole)
{
    Tmehr_edit window(nullptr, ctx, stat, *file, *settings, *day);
    auto* range = window.findChild<QLineEdit*>(QStringLiteral("editsumvonbis"));
    ASSERT_NE(range, nullptr);
    // Two-digit months at both ends give the longest text the field has to hold. It is set before
    // the window is shown, and the events are processed so that the layout is done when the
    // control is measured.
    range->setText(QStringLiteral("von 12/26 bis 12/27"));
    window.show();
    QApplication::processEvents();
    // Faults of other controls are passed over here; only those that name this field fail the
    // test.
    for (const std::string& fault : testing_support::TextControlFaults(window))
        EXPECT_EQ(fault.find("editsumvonbis"), std::string::npos) << fault;
}

// On a screen of 1280 x 800 the class-loss page shows its headers, the KM page its row labels
// whole: a column is at least as wide as its texts while the window has room.
TEST_F(StatisticsWindows, TheLossAndKMPagesShowTheirTextsWholeAt1280x800)
{
    Tmehr_edit window(nullptr, ctx, stat, *file, *settings, *day);
    window.resize(1240, 740);
    window.show();
    QApplication::processEvents();
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        // A page is laid out when it becomes the current one, so each is brought to the front and
        // its events are processed before it is measured.
        window.pages()->setCurrentIndex(page);
        QApplication::processEvents();
        EXPECT_EQ(testing_support::JoinedFaults(testing_support::ItemViewFaults(window)), "");
        // Pictures are taken only if the environment names a folder for them. The window then goes
        // back to 1240 x 740, since the measurements further down rely on that size.
        if (const char* shots = std::getenv("KORVA_SCREENSHOT_DIR"); shots && page == 1) {
            window.resize(1280, 800);
            QApplication::processEvents();
            window.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/h103b-ausfallstatistik.png"));
            window.resize(1240, 740);
            QApplication::processEvents();
        }
    }
    // The loss page's heads in its first row, the KM page's labels in its first column.
    struct Cells {
        QTableWidget* grid;
        bool firstRow;
    } const checked[] = {{window.classGrid(), true}, {window.kmGrid(), false}};
    for (const Cells& c : checked) {
        SCOPED_TRACE(c.grid->objectName().toStdString());
        const int n = c.firstRow ? c.grid->columnCount() : c.grid->rowCount();
        // An empty grid would pass the loop below without a single check.
        ASSERT_GT(n, 1);
        for (int i = 0; i < n; ++i) {
            // For i = 3 this gives cell (0, 3) in the loss grid and cell (3, 0) in the KM grid. In
            // the KM grid the same column 0 is thus compared with the label of each row.
            const int row = c.firstRow ? 0 : i, column = c.firstRow ? i : 0;
            const QModelIndex index = c.grid->model()->index(row, column);
            EXPECT_GE(c.grid->columnWidth(column), platform::CellTextWidth(*c.grid, index))
                << "\"" << c.grid->item(row, column)->text().toStdString() << "\" is cut";
        }
    }
    // A head is laid out in fractions of a pixel: a column a fraction too narrow breaks
    // "Vert. Klassenlehrer" after "Vert." and the row cuts the second line.
    QTableWidget* grid = window.classGrid();
    // Qt's item views keep this margin on both sides of a text, and the grid line takes one more
    // pixel of the column. With a margin of 3, a column of 100 pixels leaves 93 for the head. The
    // width is measured with QFontMetricsF because a whole-number width could hide the missing
    // fraction.
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    for (int column = 0; column < grid->columnCount(); ++column) {
        const QString head = grid->item(0, column)->text();
        EXPECT_LE(QFontMetricsF(grid->font()).horizontalAdvance(head), grid->columnWidth(column) - 2 * margin - 1)
            << "\"" << head.toStdString() << "\" breaks onto a second line";
    }
    // Both month buttons have a caption, enabled or not, in either display.
    window.pages()->setCurrentIndex(1);
    auto* previous = window.findChild<QPushButton*>(QStringLiteral("Monatzbt"));
    auto* next = window.findChild<QPushButton*>(QStringLiteral("Monatvbt"));
    auto* sum = window.findChild<QPushButton*>(QStringLiteral("Sumbt"));
    // Checked before the loop, which uses the three pointers without looking again.
    ASSERT_TRUE(previous && next && sum);
    for (int display = 0; display < 2; ++display) {
        SCOPED_TRACE(sum->text().toStdString());
        for (QPushButton* b : {previous, next}) {
            EXPECT_FALSE(b->text().trimmed().isEmpty()) << b->objectName().toStdString();
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << b->text().toStdString();
        }
        // The click switches between the sum over all months and the single month, so the second
        // pass measures the captions of the other display.
        sum->click();
        QApplication::processEvents();
    }
}

TEST_F(StatisticsWindows, TheDeletionFromTheStatisticsWindowRefillsItsGrids)
{
    Tmehr_edit window(nullptr, ctx, stat, *file, *settings, *day);
    testing_support::ScriptedDialogs dialogs;
    dialogs.answerModal("TMehrloesch", [&](void* w) {
        auto* deletion = static_cast<TMehrloesch*>(w);
        // The deletion goes through the dialog's logic and not its button, so no question comes up
        // and no reply is needed.
        deletion->logic().DeleteMonths();
        return int(QDialog::Accepted);
    });
    window.openDeletion();
    // The name column, the sum and 3/24 are left, which makes three columns.
    EXPECT_EQ(window.billingGrid()->columnCount(), 3) << "the current month is left";
    EXPECT_EQ(StatisticsCell(window.billingGrid(), 0, 2), "3/24");
}

// The grids read the statistics anew after a deletion; the display the planner chose stays.
TEST_F(StatisticsWindows, TheDeletionKeepsTheDisplayChosen)
{
    Tmehr_edit window(nullptr, ctx, stat, *file, *settings, *day);
    QRadioButton* balance = nullptr;
    for (QRadioButton* b : window.findChildren<QRadioButton*>())
        if (b->text() == QStringLiteral("Saldo mit Ausgleich"))
            balance = b;
    ASSERT_NE(balance, nullptr);
    // click() emits clicked as a press by the planner does; setChecked would emit only toggled.
    // The columns are counted after it, so that the number belongs to the chosen display.
    balance->click();
    const int columns = window.billingGrid()->columnCount();
    testing_support::ScriptedDialogs dialogs;
    // The dialog is accepted without deleting anything. The grids are still filled anew, and the
    // number of columns can change only if the display falls back.
    dialogs.answerModal("TMehrloesch", [](void*) { return int(QDialog::Accepted); });
    window.openDeletion();
    EXPECT_TRUE(balance->isChecked());
    EXPECT_EQ(window.billingGrid()->columnCount(), columns) << "still with the balance column";
}

TEST_F(StatisticsWindows, TheActivePageGoesIntoACsvFile)
{
    Tmehr_edit window(nullptr, ctx, stat, *file, *settings, *day);
    const std::filesystem::path csv = folder.path() / "mehr.csv";
    testing_support::ScriptedDialogs dialogs;
    dialogs.answerModal("CSVDatei", [&](void* w) {
        static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString(csv.string()));
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(window.saveCsv());
    const std::string text = platform::readWholeFile(csv, 1 << 20).value_or("");
    // The line is cut at the line feed, so the carriage return stays at its end and proves the CR
    // LF ending. With semicolons between the fields, the comma in "Meier, Anna" needs no quotes.
    EXPECT_EQ(text.substr(0, text.find('\n')), "Lehrkraft;Summe;1/24;2/24;3/24\r") << text;
    EXPECT_NE(text.find("Meier, Anna;6-3;2-1;2-1;2-1"), std::string::npos) << text;

    const std::filesystem::path nowhere = folder.path() / "fehlt" / "x.csv";
    dialogs.answerModal("CSVDatei", [&](void* w) {
        static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString(nowhere.string()));
        return int(QDialog::Accepted);
    });
    dialogs.answer(platform::Button::Ok, "konnte nicht gespeichert werden");
    EXPECT_FALSE(window.saveCsv());
}

// A layout that is not there is named with the folder it was looked for in, so that the user
// can put it there.
TEST_F(StatisticsWindows, PrintingWithAMissingLayoutNamesItAndItsFolder)
{
    Tmehr_edit window(nullptr, ctx, stat, *file, *settings, *day);
    window.pages()->setCurrentIndex(2);
    window.findChild<QLineEdit*>(QStringLiteral("KMdfedit"))
        ->setText(QString::fromStdString((folder.path() / "fehlt.ft").string()));
    QPushButton* print = nullptr;
    // The button is found by its caption and must be there before it is clicked.
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Drucken mit Druckformat"))
            print = button;
    ASSERT_NE(print, nullptr);
    testing_support::ScriptedDialogs dialogs;
    // The file name and the folder stand on separate lines of the message, parted by a carriage
    // return.
    dialogs.answer(platform::Button::Ok,
                   "Das Druckformat wurde nicht gefunden: fehlt.ft\rgesucht im Ordner " + folder.path().string());
    print->click();
    EXPECT_EQ(dialogs.messages().size(), 1u) << dialogs.transcript();
}

TEST_F(StatisticsWindows, ACountTypedIntoTheKMGridIsKeptAsACorrection)
{
    // The count is written before the window is built and belongs to the Monday before the open
    // day, 4.3., which is where the KM page starts.
    file->WriteString(BuildDayFileName(ctx, 0, kMonday - 7), "Stundenzahl", "p20|w0|");
    {
        Tmehr_edit window(nullptr, ctx, stat, *file, *settings, *day);
        window.pages()->setCurrentIndex(2);
        QTableWidget* grid = window.kmGrid();
        ASSERT_EQ(StatisticsCell(grid, 0, 1), "4.3.");
        EXPECT_EQ(StatisticsCell(grid, 1, 1), "20");
        // The typed number is the new total and not the difference: 23 against the counted 20 is
        // shown as "20+3".
        Type(grid, 1, 1, "23");
        EXPECT_EQ(StatisticsCell(grid, 1, 1), "20+3");
        EXPECT_TRUE(window.kmHint()->isVisibleTo(&window)) << "no day file: the counts cover all year levels";
    }
    // Only the difference is stored, under a key of its own, so the counted "p20|w0|" stays as it
    // was. The block has to end first, because the window writes this when it goes.
    EXPECT_EQ(file->ReadString(BuildDayFileName(ctx, 0, kMonday - 7), "Stundenzahlx", ""), "p3|w0|")
        << "closing the window stores the corrections";
    EXPECT_EQ(settings->ReadString("Statistikfenster", "Klassen", ""), "0|1|2|3|4|5|6|7|8|9|10");
}

} // namespace
