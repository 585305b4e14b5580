/*
 * Turns a coloured grid or a table widget into a GridSnapshot and writes such a snapshot to a
 * workbook file. The snapshot is a plain copy of texts, sizes, colours and font, so the export
 * itself no longer touches the widget it came from. Both export functions end in the one that
 * takes a snapshot, which asks for the file, writes it and, if wanted, opens it.
 */
#include "planviews/qt_grid_export.h"

#include "planviews/grid_snapshot_of.h"
#include "planviews/qt_colour_grid.h"
#include "platform/dialog_service.h"
#include "platform/open_address.h"
#include "platform/qt_text.h"
#include "platform/xlsx_workbook.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTableWidget>
#include <QUrl>

namespace korva {

platform::GridSnapshot SnapshotOfGrid(const TFarbGrid_dyn& grid, bool withColours)
{
    platform::GridSnapshot s = GridSnapshotOf(grid, withColours);
    const QFont& font = grid.font();
    s.fontName = platform::fromQString(font.family());
    // pointSize() is -1 for a font that was set in pixels; 9 then stands in.
    s.fontSize = font.pointSize() > 0 ? font.pointSize() : 9;
    s.screenDpi = grid.logicalDpiX() > 0 ? grid.logicalDpiX() : 96;
    return s;
}

namespace {

// Packs red into the lowest byte and drops alpha: red 0x12, green 0x34, blue 0x56 give 0x563412.
std::uint32_t bgrOf(const QColor& c)
{
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

} // namespace

// Copies the table with its visible headers as fixed cells, which shifts the body by one. A table
// of 3 columns and 5 rows with both headers becomes 4 x 6, and its cell (0, 0) lands at (1, 1).
// Without headers the indexes stay as they are.
platform::GridSnapshot SnapshotOfTable(const QTableWidget& table)
{
    // A window that was never shown still has its headers; only a header hidden on purpose is left out.
    const bool rowHeads = table.verticalHeader()->isVisibleTo(&table);
    const bool columnHeads = table.horizontalHeader()->isVisibleTo(&table);
    const int fixedCols = rowHeads ? 1 : 0;
    const int fixedRows = columnHeads ? 1 : 0;
    platform::GridSnapshot s;
    // Has to come before the colour arrays, which are sized from s.columns and s.rows. These
    // arrays are indexed by column first, then row, while table.item() takes the row first.
    s.resize(table.columnCount() + fixedCols, table.rowCount() + fixedRows);
    s.fixedColumns = fixedCols;
    s.fixedRows = fixedRows;
    // Heads silver, cells white unless the table colours them.
    s.textColours.assign(static_cast<std::size_t>(s.columns), std::vector<std::uint32_t>(static_cast<std::size_t>(s.rows), 0));
    s.backgrounds.assign(static_cast<std::size_t>(s.columns), std::vector<std::uint32_t>(static_cast<std::size_t>(s.rows), 0xFFFFFF));
    for (int c = 0; c < s.columns; ++c)
        for (int r = 0; r < s.rows; ++r)
            if (c < fixedCols || r < fixedRows)
                s.backgrounds[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = 0xC0C0C0;
    if (rowHeads)
        s.columnWidths[0] = table.verticalHeader()->width();
    for (int c = 0; c < table.columnCount(); ++c) {
        s.columnWidths[static_cast<std::size_t>(c + fixedCols)] = table.columnWidth(c);
        if (columnHeads) {
            const QTableWidgetItem* head = table.horizontalHeaderItem(c);
            // Without a header item the caption is the number counted from 1, as the table widget
            // itself shows it: column 0 becomes "1".
            s.setCell(c + fixedCols, 0, head ? platform::fromQString(head->text()) : std::to_string(c + 1));
        }
    }
    for (int r = 0; r < table.rowCount(); ++r) {
        s.rowHeights[static_cast<std::size_t>(r + fixedRows)] = table.rowHeight(r);
        if (rowHeads) {
            const QTableWidgetItem* head = table.verticalHeaderItem(r);
            s.setCell(0, r + fixedRows, head ? platform::fromQString(head->text()) : std::to_string(r + 1));
        }
        for (int c = 0; c < table.columnCount(); ++c) {
            // Null for a cell that was never given an item; it keeps the default colours and gets
            // no text here.
            const QTableWidgetItem* item = table.item(r, c);
            if (!item)
                continue;
            const auto col = static_cast<std::size_t>(c + fixedCols);
            const auto row = static_cast<std::size_t>(r + fixedRows);
            s.setCell(c + fixedCols, r + fixedRows, platform::fromQString(item->text()));
            // An item without a background of its own returns an empty brush whose colour is
            // black, so taking the colour unchecked would blacken the white default. The
            // foreground below is tested in the same way.
            if (item->background().style() != Qt::NoBrush)
                s.backgrounds[col][row] = bgrOf(item->background().color());
            if (item->foreground().style() != Qt::NoBrush)
                s.textColours[col][row] = bgrOf(item->foreground().color());
        }
    }
    const QFont& font = table.font();
    s.fontName = platform::fromQString(font.family());
    s.fontSize = font.pointSize() > 0 ? font.pointSize() : 9;
    s.screenDpi = table.logicalDpiX() > 0 ? table.logicalDpiX() : 96;
    return s;
}

// Takes the snapshot with colours before the dialog opens and leaves openAfterwards at its
// default, so the written file is also opened.
bool ExportGridToExcel(QWidget* parent, const TFarbGrid_dyn& grid, const std::string& sheetName,
                       const std::string& suggestedFile)
{
    return ExportGridToExcel(parent, SnapshotOfGrid(grid, true), sheetName, suggestedFile);
}

bool ExportGridToExcel(QWidget* parent, const platform::GridSnapshot& grid, const std::string& sheetName,
                       const std::string& suggestedFile, bool openAfterwards)
{
    QFileDialog dialog(parent, platform::toQString("Nach Excel exportieren"));
    dialog.setObjectName(QStringLiteral("ExcelExportDatei"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(platform::toQString("Excel-Arbeitsmappe (*.xlsx)"));
    // Completes a name typed without an ending: "plan" becomes "plan.xlsx".
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    if (!suggestedFile.empty())
        dialog.selectFile(platform::toQString(suggestedFile));
    // The answer comes through the dialog service, which is handed the run as a function. Accepted
    // alone is not enough: the list of files must also hold an entry, since first() is called on
    // it next.
    if (platform::dialogs().modal({"ExcelExportDatei", &dialog, [&dialog] { return dialog.exec(); }}) !=
            QDialog::Accepted ||
        dialog.selectedFiles().isEmpty())
        return false;
    const QString chosen = dialog.selectedFiles().first();
    const platform::FileResult written =
        platform::WriteGridWorkbook(grid, sheetName, chosen.toStdString());
    // False is returned here and on a cancelled dialog alike, but only the failed write shows a
    // message, so a caller need not report it again.
    if (!written.ok) {
        platform::dialogs().message({"Fehler beim Speichern\r" + written.error, {}, platform::MessageIcon::Information});
        return false;
    }
    // The workbook is shown; where no program opens it, the user is told where it went.
    if (openAfterwards && !platform::openAddress(QUrl::fromLocalFile(chosen).toString(QUrl::FullyEncoded).toStdString()))
        platform::dialogs().message({"Die Tabelle wurde in die Datei\r" + platform::fromQString(chosen) +
                                         "\rgeschrieben. Kein Programm konnte sie \xF6" "ffnen.",
                                     {}, platform::MessageIcon::Information});
    // The file has been written by now, so a failed attempt to open it still counts as success.
    return true;
}

} // namespace korva
