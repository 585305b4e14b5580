#pragma once
// The grid `mehrgrid` of the main window's page "&Mehrarbeit": the open day's extra-work records
// and a spare row, grey cells that the record's kind fixes, typed names taken into the record
// when the cell is left, choices and plus/minus toggles on a double click. The logic is
// extra_work_page_model.

#include "substdialogs/extra_work_page_model.h"

#include <QTableWidget>

#include <functional>
#include <memory>

namespace korva {

class WarningTimer;

class ExtraWorkPage : public QTableWidget {
    Q_OBJECT
public:
    explicit ExtraWorkPage(QWidget* parent);
    ~ExtraWorkPage() override;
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
    // `Timer1` runs for 30 seconds after each move to another cell: the planner is at work here.
    bool quietTimerRunning() const { return m_timer1Running; }
    static constexpr int kQuietIntervalMs = 30000;
    // Puts in the tick source of `Timer1` (tests drive one by hand); it starts stopped.
    void setTimer1(std::unique_ptr<WarningTimer> timer);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void commit(QTableWidgetItem* item);
    void restartTimer1();

    SubstContext* m_ctx = nullptr;
    TTagesplan* m_day = nullptr;
    bool m_filling = false;
    std::unique_ptr<WarningTimer> m_timer1; // made at the first move unless one was put in
    bool m_timer1Running = false;
};

} // namespace korva
