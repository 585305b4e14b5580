#pragma once
// `TKLR_ein`, the one window through which the user picks entities of the plan: classes,
// teachers, rooms, subjects, units, special hours, groups, days, periods, slots, couplings,
// supervisions, months, pupils and date lists. The runners below open it modally (through the
// dialog service, under the name "TKLR_ein") and hand back a number or a set; cancelling
// leaves the caller's values as they were. In the timetable planner it also opens modelessly
// as the input window beside the active plan grid, where a click on a unit or special hour
// makes it the grid's placing source (form message 1026).

#include "planviews/qt_selection_grid.h"
#include "planviews/view_services.h"
#include "plandata/auswahlmenge.h"
#include "plandata/entity_kinds.h"
#include "platform/qt_form_window.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace korva {

struct tdaten2;

class TKLR_ein : public platform::FormWindow<QDialog> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TKLR_ein)
public:
    // `CreateForPlan`: the window for an owner (nullptr: the application) and a plan, as wide
    // as the last selection window was.
    TKLR_ein(QWidget* owner, tdaten2* plan);
    ~TKLR_ein() override;

    void Init(tdaten2* plan, TKLRArt kind, const TAuswahlMenge& filter, bool restricted, int slot, int room,
              int teacher, int klasse, bool multiple, TKLRArt secondKind);

    // The working set: the positions marked in the first grid; setting it shows it.
    const TAuswahlMenge& WorkingSet() const { return m_workingSet; }
    void SetWorkingSet(const TAuswahlMenge& set);
    TKLRArt ChosenKind() const { return m_chosenKind; }
    std::int32_t ChosenNumber() const { return m_chosenNumber; }
    TKLRArt Kind() const { return m_kind; }
    TKLRArt SecondKind() const { return m_secondKind; }
    std::uint16_t KindWord() const { return m_kindWord; }
    std::string Caption() const;
    void SetCaption(const std::string& caption);

    TAuswahl* FirstGrid() const { return m_grid1; }
    TAuswahl* SecondGrid() const { return m_grid2; }
    QMenu* CouplingPopup() const { return m_popup; }

    // What a click on a cell does (also the mouse path): the grid selects the cell, then the
    // single choice; a double click ends the run with OK. grid 1 or 2.
    void ClickCell(int grid, int col, int row);
    void DoubleClickCell(int grid, int col, int row);
    // The same for the cell showing position p of the grid.
    void ClickPosition(int grid, int position);
    void DoubleClickPosition(int grid, int position);
    // A click or a dragged range in the first grid of a multi-selection, from one position to
    // another; the same as pressing, moving and releasing the mouse.
    void DragPositions(int from, int to);
    // A single choice that starts on a member: its cell selected, OK alone takes it. A member
    // the grid does not show leaves the window as it was.
    void PreselectMember(std::int32_t member);

    // Handlers
    void ZelleClick1();
    void ZelleDBLClick();
    void EingabeAbbr();
    void HinzuBtnClick(bool add);
    void AlleBtnClick();
    void KeineBtnClick();
    void Button1Click();
    void Button2Click();
    void DeaktBtnClick();
    void PopupUnitClick(int unit);
    void SetRangeButtons(bool on);

    // Set by the runners: the window runs modally, so a double click ends it.
    void SetModalRun(bool modal) { m_modalRun = modal; }
    // For commands that act on what is chosen: OK (or a double click) with nothing chosen shows
    // this message and keeps the window open. Empty (the default): an empty choice is confirmed.
    void RequireChoice(std::string message) { m_emptyChoiceMessage = std::move(message); }
    bool NothingChosen() const;

protected:
    void done(int result) override;
    void confirm();
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildWidgets();
    void arrangeGrids();
    void sendPlacingSource(TKLRArt kind, std::int32_t value);
    bool chooseIn(TAuswahl& grid, TKLRArt kind, bool second, std::string& shownText);
    void markRange();
    void showWorkingSet();
    static bool selectPosition(TAuswahl& grid, int position);
    int positionUnder(int col, int row) const;
    void gridPressed(TAuswahl* grid, int col, int row, Qt::MouseButton button, QPoint globalPos);
    void gridMoved(TAuswahl* grid, int col, int row, Qt::MouseButtons buttons, QPoint pos);
    void gridReleased(TAuswahl* grid, int col, int row, Qt::MouseButton button);
    void openCouplingPopup(int col, int row, QPoint globalPos);
    void startUnitDrag();
    void formClose();

    // Widgets, named as the window's controls
    QWidget* m_buttonPanel = nullptr;
    QWidget* m_panel3 = nullptr;
    QWidget* m_panel4 = nullptr;
    QWidget* m_panel5 = nullptr;
    QWidget* m_panel1 = nullptr;
    QPushButton* m_okBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
    QLineEdit* m_edit1 = nullptr;
    QLineEdit* m_edit2 = nullptr;
    QPushButton* m_deaktBtn = nullptr;
    QLabel* m_eingabeLabel = nullptr;
    QLineEdit* m_klrEdit = nullptr;
    QGroupBox* m_groupBox1 = nullptr;
    QPushButton* m_alleBtn = nullptr;
    QPushButton* m_keineBtn = nullptr;
    QPushButton* m_button1 = nullptr;
    QPushButton* m_button2 = nullptr;
    QPushButton* m_hinzuBtn = nullptr;
    QPushButton* m_entfernenBtn = nullptr;
    QWidget* m_panel2 = nullptr;
    TAuswahl* m_grid1 = nullptr;
    TAuswahl* m_grid2 = nullptr;
    QMenu* m_popup = nullptr;

    // State
    std::string m_captionPrefix;
    int m_popupCell = 0;
    tdaten2* m_plan = nullptr;
    std::uint16_t m_kindWord = 0;
    int m_slot = 0;
    int m_teacher = 0;
    int m_class = 0;
    int m_room = 0;
    TAuswahlMenge m_workingSet{};
    int m_rangeStart = 0;
    int m_rangeEnd = 0;
    int m_count1 = 0;
    int m_count2 = 0;
    TKLRArt m_kind = 0;
    TKLRArt m_secondKind = 0;
    TKLRArt m_chosenKind = 0;
    std::int32_t m_chosenNumber = 0;

    std::string m_emptyChoiceMessage;
    bool m_modalRun = false;
    bool m_closed = false;
    bool m_arranging = false;
    int m_lastGridWidth = 0;
    QPoint m_pressPos;
    bool m_dragging = false;
};

// --- runners: true when the user confirmed with OK or a double click ---

// The chosen kind is 0 before the window opens, whatever the outcome.
bool RunSelectionWindow(tdaten2& plan, TKLRArt kind, TKLRArt secondKind, bool multiple, std::uint16_t& number,
                        TKLRArt& chosenKind, TAuswahlMenge& set, const std::string& caption);
bool SelectEntities(tdaten2& plan, TKLRArt kind, TKLRArt secondKind, bool multiple, std::uint16_t& number,
                    TKLRArt& chosenKind, TAuswahlMenge& set);
bool SelectOneEntity(tdaten2& plan, TKLRArt kind, std::uint16_t& number);
// The same, starting on the member given in number (0: on none).
bool SelectOneEntityPreselected(tdaten2& plan, TKLRArt kind, std::uint16_t& number);
bool SelectEntitySet(tdaten2& plan, TKLRArt kind, TAuswahlMenge& set);
bool SelectEntitySetCaptioned(tdaten2& plan, TKLRArt kind, TAuswahlMenge& set, const std::string& caption);
bool SelectEntitySetOwned(QWidget* owner, tdaten2& plan, TAuswahlMenge& set, TKLRArt kind);
// For commands that open the plans of what is chosen: OK with nothing chosen is refused with a
// message, and the window stays open until something is chosen or it is cancelled.
bool SelectEntitiesToOpen(tdaten2& plan, TKLRArt kind, TKLRArt secondKind, std::uint16_t& number, TKLRArt& chosenKind);
bool SelectEntitySetToOpen(QWidget* owner, tdaten2& plan, TAuswahlMenge& set, TKLRArt kind);
// Letter "V" lists the days of the day range (SelectionDayRange) as "d.m.".
bool SelectByLetterCode(QWidget* owner, tdaten2& plan, TAuswahlMenge& set, char letter);
// The substitution planner's runners: only the filter's members of kinds 11-16 and 110-140;
// the set holds entity numbers, not positions.
bool SelectOneEntityFiltered(tdaten2& plan, TKLRArt kind, std::uint16_t& number, const TAuswahlMenge& filter);
bool SelectEntitySetFiltered(QWidget* owner, tdaten2& plan, TAuswahlMenge& set, const TAuswahlMenge& filter,
                             TKLRArt kind);

// One line describing the set, caret at the start.
void ShowSelectionInMemo(const tdaten2& plan, QPlainTextEdit& memo, TKLRArt kind, const TAuswahlMenge& set);

// --- the input window beside the active plan grid (timetable planner) ---

// The open input window is `viewServices().Eingabefenster`.
// Width of every new selection window; a closing one stores its width back (setting
// "Breite" of section "KLR_ein").
std::int32_t& KLRBreite();

// planKind 1 class, 2 teacher, 3 room plan; top: the bottom edge of the calling grid.
void OpenInputSelection(QWidget* owner, tdaten2& plan, int planKind, int top, int slot, int entity);
// Called by the active plan grid whenever its entity, slot or contents change: kind 6 class
// plan, 7 teacher plan, 3 room plan.
void UpdateInputSelection(tdaten2& plan, int kind, int entity, int slot);
void CloseInputSelection();

// The drag data of a unit or special hour dragged from the input window.
inline constexpr const char* PlacingSourceMimeType = "application/x-korva-setzquelle";

} // namespace korva
