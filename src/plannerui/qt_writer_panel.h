#pragma once
// `TWriterPanel`, the planner panel ("Planeditor"): a small panel that the main plan window and
// the collective plan place below their current cell. It lists the lesson units at that slot
// for the cell's class or teacher and has an entry row for typing a unit to place there; when
// the slot is taken it offers the choices beside its grid. The decisions are in
// writer_panel_logic; the panel shows them and reports back through form messages: 1064 after
// its layout or the plan changed, 1065 to its owner when "Schließen" is clicked.

#include "plannerui/writer_panel_logic.h"

#include <QFrame>

#include <cstddef>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace platform {
class Form;
}

namespace korva {

struct tdaten2;

class TWriterPanel : public QFrame {
    Q_OBJECT
public:
    // Rows of the grid: the header, the entry row, then the listed units.
    static constexpr int kEntryRow = 1;
    static constexpr int kFirstListedRow = 2;
    static constexpr int kRunColumn = 6;

    TWriterPanel(QWidget* parent, platform::Form& owner);

    // With reload 1 the panel takes over the cell and refills itself; in every case it moves to
    // (left, top) in its parent's coordinates and shows itself.
    void ShowAtCell(tdaten2& plan, int column, int row, int kind, std::size_t entity, std::size_t slot, int left,
                    int top, int reload);

    // The commands of the panel, also for the tests.
    void SetCellText(int row, int column, const std::string& text); // as typed (Windows-1252)
    void GridClick(int row, int column);
    // Picks the class, teacher, subject or room of the cell in the selection window.
    void GridDblClick(int row, int column);
    void ChoiceClick(int item);
    void TickHour(int index, bool on);
    void ExecuteChoice();
    void HideChoice();
    void CloseClick();

    const writer_panel::PanelCell& cell() const { return m_cell; }
    int choiceMode() const { return m_choiceMode; }
    bool choicesShown() const { return m_choicesShown; }
    bool hourListShown() const { return m_hoursShown; }
    QTableWidget* grid() const { return m_grid; }
    QLabel* infoLabel() const { return m_info; }
    QGroupBox* choiceGroup() const { return m_choices; }
    QListWidget* hourList() const { return m_hours; }
    int listedCount() const { return static_cast<int>(m_listed.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillGrid();
    void ArrangeControls();
    void RefreshMarks(int row, int editedColumn);
    void CheckCell(int row, int column);
    void ExecuteEntry();
    void ShowChoice(int mode, std::size_t unit);
    void hideChoices();
    void layoutChanged();
    writer_panel::RowValues rowValues(int row) const;
    int value(int row, int column) const;
    void setCell(int row, int column, const std::string& text, int value);

    platform::Form& m_owner;
    tdaten2* m_plan = nullptr;
    writer_panel::PanelCell m_cell;
    std::vector<std::size_t> m_listed;
    int m_choiceMode = 0;
    std::size_t m_choiceUnit = 0;
    int m_choiceRow = 0;
    bool m_choicesShown = false;
    bool m_hoursShown = false;
    bool m_filling = false;

    QWidget* m_inner = nullptr;
    QTableWidget* m_grid = nullptr;
    QGroupBox* m_choices = nullptr;
    QVBoxLayout* m_choiceLayout = nullptr;
    QButtonGroup* m_choiceButtons = nullptr;
    QListWidget* m_hours = nullptr;
    QLabel* m_info = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_run = nullptr;
};

} // namespace korva
