#pragma once
// The grid `mehrgrid` of the main window's page "&Mehrarbeit": the open day's extra-work records
// and a spare row, grey cells that the record's kind fixes, typed names taken into the record
// when the cell is left, choices and plus/minus toggles on a double click. The logic is
// extra_work_page_model.

#include "substdialogs/extra_work_page_model.h"

#include <QTableWidget>

#include <functional>

namespace korva {

class ExtraWorkPage : public QTableWidget {
    Q_OBJECT
public:
    explicit ExtraWorkPage(QWidget* parent);
    // The open day; none shows an empty grid.
    void setDay(SubstContext* ctx, TTagesplan* day);
    // Writes the rows again from the day.
    void rebuild();
    // Types a text into a cell as the planner does and leaves the cell.
    void typeIntoCell(int row, int column, const QString& text);
    // The double click on a cell.
    void toggleCell(int row, int column);
    // The choice windows behind unknown names and double clicks; the selection window when unset.
    ExtraWorkAsk ask;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void commit(QTableWidgetItem* item);

    SubstContext* m_ctx = nullptr;
    TTagesplan* m_day = nullptr;
    bool m_filling = false;
};

} // namespace korva
