#pragma once
// The absence grid `Abwesgrid` and the substitution grid `vertgrid` of the main window: one
// row per entry of the open day in the column layout of the settings, grey cells that cannot be
// edited, a typed cell taken into its entry when it is left, and the conflict dialog
// "Konflikt bei Lehrkraftauswahl" for a busy substitute. No column is narrower than its title;
// a cell its column cuts shows its whole text as tooltip. The logic is day_grids_model and
// day_grid_commands.

#include "substui/day_grid_commands.h"
#include "substui/day_grids_model.h"

#include <QDialog>
#include <QTableWidget>

#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QCalendarWidget;
class QComboBox;
class QMenu;
class QLabel;
class QListWidget;

namespace korva {

class SubstContext;
struct TTagesplan;

class DayGrid : public QTableWidget {
    Q_OBJECT
public:
    enum class Kind { Absences, Substitutions };
    DayGrid(Kind kind, QWidget* parent);

    // Shows the day in the layout (one-letter codes, widths); no day shows an empty grid.
    void setDay(SubstContext* ctx, TTagesplan* day, const std::string& codes, const std::vector<std::int16_t>& widths);
    // Writes every row again from the day.
    void rebuild();
    // The entry shown in a data row (1-based), 0 for none.
    std::size_t entryOfRow(int row) const;
    // The row of the grid that shows the entry, -1 when none does.
    int rowOfEntry(std::size_t entry) const;
    int columnOfCode(char code) const;
    // The one-letter code of a column, ' ' outside the layout.
    char codeOfColumn(int column) const
    {
        return column >= 0 && static_cast<std::size_t>(column) < m_codes.size() ? m_codes[static_cast<std::size_t>(column)]
                                                                                : ' ';
    }
    // Takes over the text of a cell still being edited.
    void finishEditing();
    // Types a text into a cell as the planner does and leaves the cell.
    void typeIntoCell(int row, char code, const QString& text);
    // The comment pick list `kombox` of a comment cell ('T' or 'Z') in the row; picking an item
    // stores it as the planner's comment.
    void showCommentPickList(int row, char code);
    QListWidget* commentPickList() const { return m_kombox; }
    // The drop-down `Grundboxv` of a code cell of the substitution grid ('g' absence reason,
    // 'u' category, 'a' type, 'F' fine reason); choosing an item stores it.
    void showReasonList(int row, char code);
    QComboBox* reasonList() const { return m_grundbox; }
    // Called with the status text after each rebuild ("2 Abw.", "14 Vert.").
    std::function<void(const QString&)> statusChanged;
    // A double click on a cell of an entry, before the grid's own editing; true when a dialog
    // took it (the cell's rectangle is in screen coordinates).
    std::function<bool(std::size_t entry, char code, const QRect& cell)> openDialog;
    // The cell's rectangle in screen coordinates.
    QRect cellRect(int row, int column) const;
    // A double click on a cell, as the planner gives it, the mouse released that many pixels
    // right of the cell's left edge (-1: at its right edge).
    void doubleClickCell(int row, char code, int offsetInCell = -1);
    // Whether the last mouse release in the cell lay right of its text: a double click there
    // means the cell's dialog rather than the text's pick list.
    bool releasedRightOfText(int row, int column) const;
    // Whether the selection window of a class, teacher or room cell of the absence grid takes
    // several at once (option "Mehrfach").
    std::function<bool()> multipleChoice;
    // The month calendar `Kalender` of a date cell ('v' or 'b' of the permanent plan); a double
    // click on a day stores it.
    void showCalendar(int row, char code);
    QCalendarWidget* calendar() const { return m_calendar; }
    // The absence grid's context menu `abwgridpopup` for a cell: the break marks of the period
    // column (hidden in the other columns).
    QMenu* absencePopup(int row, int column);
    // A column was dragged to another place: the new layout (codes and widths) to keep.
    std::function<void(const std::string& codes, const std::vector<std::int16_t>& widths)> layoutChanged;
    // The widths of the columns as the planner left them.
    std::vector<std::int16_t> columnWidths() const;
    // The substitutes of the day checked again, each conflict through its dialog.
    void checkSubstitutes();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Delete empties an editable cell; Ctrl+letter in a comment cell of the substitutions types
    // the first fitting comment beginning with that letter; Alt+K opens the comment list.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A larger font widens the columns whose titles it would cut.
    void changeEvent(QEvent* event) override;

private:
    void commit(QTableWidgetItem* item);
    void answerDoubleClick(int row, int column);
    void pickComment();
    void pickReason(int index);
    void pickDate();
    void columnMoved(int oldVisual, int newVisual);
    bool lockedAt(std::size_t entry, char code) const;

    Kind m_kind;
    SubstContext* m_ctx = nullptr;
    TTagesplan* m_day = nullptr;
    std::string m_codes;
    std::vector<std::size_t> m_entries;
    bool m_filling = false;
    QListWidget* m_kombox = nullptr;
    std::size_t m_komboxEntry = 0;
    char m_komboxCode = 'T';
    QComboBox* m_grundbox = nullptr;
    std::size_t m_grundboxEntry = 0;
    char m_grundboxCode = 'g';
    int m_grundboxTag = 0;
    QCalendarWidget* m_calendar = nullptr;
    std::uint32_t m_calendarTag = 0;
    QMenu* m_absenceMenu = nullptr;
    // Where the mouse was last released: the cell and the pixels from its left edge.
    int m_releaseRow = -1;
    int m_releaseColumn = -1;
    int m_releaseOffset = 0;
};

// "Konflikt bei Lehrkraftauswahl": the reason a substitute is busy and the solutions offered.
class Tvertkonflikt : public QDialog {
    Q_OBJECT
public:
    Tvertkonflikt(QWidget* owner, const TeacherConflict& conflict);
    int chosenItem() const;
    void choose(int item);
    QString text() const;
    QStringList items() const;

private:
    QLabel* m_label = nullptr;
    QButtonGroup* m_group = nullptr;
};

// "Konflikt bei Raumauswahl": why the room is not free and what may be done about it.
class Traumkonflikt : public QDialog {
    Q_OBJECT
public:
    Traumkonflikt(QWidget* owner, const RoomConflict& conflict);
    int chosenItem() const;
    void choose(int item);
    QString text() const;
    QStringList items() const;

private:
    QLabel* m_label = nullptr;
    QButtonGroup* m_group = nullptr;
};

} // namespace korva
