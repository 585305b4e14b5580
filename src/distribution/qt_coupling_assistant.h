#pragma once
// The coupling assistant `TVSplitForm` ("Kopplungsassistent "; "Einheit teilen" in split mode):
// the teacher by class grid of a new or edited coupling, the group table and week grid of a
// split, the page that adds base data. Everything works on the working copy of
// distribution/coupling_assistant_logic; the given plan changes only on take-over.

#include "distribution/coupling_assistant_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QTableWidget;
class QAction;
class QPoint;

namespace korva {

struct tdaten2;

inline constexpr const char* kCouplingAssistantName = "TVSplitForm";

class TVSplitForm : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TVSplitForm(QWidget* owner, tdaten2& plan, AssistantMode mode, std::size_t unit);
    ~TVSplitForm() override;

    CouplingAssistant& logic() { return m_logic; }
    bool takenOverWithOk() const { return m_okUsed; }

    QStackedWidget* Pages = nullptr;
    // The caption of the page shown: "Neue Kopplung erstellen", "Kopplung bearbeiten" (with the
    // coupling's identifier when the start unit is coupled), "Einheit aufteilen", "Grunddaten
    // ergänzen".
    QLabel* PageCaption = nullptr;
    // coupling page
    QLineEdit* ClassField = nullptr;
    QLineEdit* TeacherField = nullptr;
    QPushButton* RebuildButton = nullptr;
    QTableWidget* Grid = nullptr;
    QListWidget* SubjectList = nullptr;
    QPushButton* DisplayButton = nullptr;
    QSpinBox* HoursSpin = nullptr;
    QLabel* EditedLabel = nullptr;
    QPushButton* CreateButton = nullptr;
    // split page
    QTabBar* TeacherTabs = nullptr;
    QTableWidget* GroupTable = nullptr;
    QLabel* GroupHint = nullptr;
    QSpinBox* GroupCountSpin = nullptr;
    QSpinBox* TotalHoursSpin = nullptr;
    QTableWidget* WeekGrid = nullptr;
    QLabel* PlacedNote = nullptr;
    QPushButton* SplitButton = nullptr;
    // base-data page
    QLabel* BaseDataCaption = nullptr;
    QLineEdit* BaseDataInput = nullptr;
    QPushButton* BaseDataButton = nullptr;

    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QAction* DissolveAction = nullptr;
    QAction* CardAction = nullptr;
    QMenu* FunctionMenu = nullptr;
    QMenu* PlansMenu = nullptr;
    QAction* PlanTableAction = nullptr;
    QAction* ExtraPlansAction = nullptr;
    // The grid's top-left cell: the current subject, dragged from here onto a class cell.
    QLabel* CornerCell = nullptr;

    // The selections as the selection window would give them.
    void setSelections(const TAuswahlMenge& classes, const TAuswahlMenge& teachers);
    void chooseSubject(std::uint16_t subject);
    void toggleDisplay();
    // "Änderungen übernehmen" (menu) or the OK button; false when the user kept the window.
    bool takeOver(bool okButton);
    void chooseBaseDataKind(int kind);
    void assignSlot(std::size_t slot, std::size_t group);
    std::uint16_t currentSubject() const { return m_currentSubject; }
    // The end of a drag from the top-left cell at a point of the grid's viewport: the current
    // subject goes into the class cell there; false when the point is no such cell.
    bool dropCurrentSubjectAt(const QPoint& viewportPoint);
    // "Pläne anzeigen": the working copy's plans of the selected classes and teachers.
    void showPlanTable();
    void showExtraPlans();

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenus(QMenuBar* bar);
    void buildCouplingPage(QWidget* page);
    void buildSplitPage(QWidget* page);
    void buildBaseDataPage(QWidget* page);
    void showMode();
    void fillGrid();
    void layOutGrid();
    void placeCorner();
    void fillSubjects();
    // Lays the subjects in columns as wide as the longest name needs.
    void layoutSubjects();
    void fillGroupTable();
    void fillWeekGrid();
    void gridCellChanged(int row, int column);
    void groupCellChanged(int row, int column);
    void weekGridMenu(const QPoint& at);
    bool confirmDiscard();
    void switchFunction(AssistantMode mode);
    void showHelp();

    CouplingAssistant m_logic;
    bool m_okUsed = false;
    bool m_filling = false;
    bool m_pupilDisplay = false;
    bool m_saved = false;
    std::uint16_t m_currentSubject = 0;
    bool m_dragging = false;
    int m_baseKind = 0;
};

// The hint line above the group table for the column under the mouse (group counts from 1).
std::string GroupColumnHint(std::size_t group, int column);

// Opens the assistant modally (unit 0: split mode asks for the unit, edit mode for the coupling)
// and broadcasts the plan change afterwards. 1 after a take-over with OK, 7 otherwise, 0 when it
// did not open.
int ShowCouplingAssistant(QWidget* owner, tdaten2& plan, int mode, std::size_t unit);
// Lets windows outside the teaching distribution (the analysis window) open the assistant.
void InstallCouplingAssistant();

} // namespace korva
