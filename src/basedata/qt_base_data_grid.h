#pragma once
// The grid of one sheet of the base-data editor: lays the texts of a `BaseDataSheet` into
// cells, reports every edited cell to it, lets it commit the cell when the cursor leaves it and
// keeps the cursor on a cell whose value the sheet refused.

#include <QTableWidget>

#include <functional>
#include <string>
#include <vector>

namespace korva {

class BaseDataSheet;
class ColumnSettings;
class MovePanel;

class BaseDataGrid : public QTableWidget {
    Q_OBJECT
public:
    BaseDataGrid(BaseDataSheet& sheet, ColumnSettings& columns, QWidget* parent = nullptr);

    BaseDataSheet& sheet() { return m_sheet; }
    // Every row and the column layout from the sheet.
    void fill();
    void refillRow(int row);
    // After a change the sheet made by itself (a command): the whole grid or only the row.
    void refresh();
    // Writes the widths of the visible columns back into the settings.
    void storeWidths();
    // Commits the pending cell as a move to (0, 0) would; false when the sheet refuses.
    bool commitPending();
    // The inline editor saw Enter: its closing commits and moves to the next row.
    void markEnter() { m_enter = true; }

    // Moving an entry by dragging its row number: the source row, and the panel that carries
    // the entry's short name once the press has lasted long enough to count as a drag.
    int dragSourceRow() const { return m_dragRow; }
    MovePanel& movePanel() { return *m_movePanel; }

signals:
    // The hint of the column the cursor stands in, for the status bar.
    void hintChanged(const QString& hint);
    // A drag began ("... wird verschoben") or ended.
    void dragStateChanged(bool dragging);
    // A typed value was taken into the plan (entries may have come or gone).
    void committed();
    void cellDoubleClickedOnSheet(int row, int column);
    void contextMenuOnSheet(int row, int column, const QPoint& globalPos);
    // A click on the number of a row (1-based) that did not become a drag.
    void rowNumberClicked(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setCellText(int row, int column);
    // Raises the columns to their header and cell texts.
    void widenToTexts();
    void currentMoved(int row, int column, int previousRow, int previousColumn);
    void editorClosed(QWidget* editor, int hint);
    void afterCommit();
    int dropRow(QPoint at) const;
    QPoint panelCentre(int row) const;

    BaseDataSheet& m_sheet;
    ColumnSettings& m_columns;
    bool m_filling = false;
    // Per column: the width the settings gave and the width shown after widening it to its texts.
    std::vector<int> m_settingWidths;
    std::vector<int> m_shownWidths;
    bool m_moving = false;
    bool m_enter = false;
    int m_dragRow = 0;
    MovePanel* m_movePanel = nullptr;
};

} // namespace korva
