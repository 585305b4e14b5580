#pragma once
// The pupil window `TSchuelerform`, "Schüler": the pupils of a plan and their membership in
// lesson units, on a copy of the plan that goes back to the plan only when the user takes the
// changes over. Import and bulk deletions, one pupil's data and units, the units' pupils, bulk
// changes, tests, the collision matrix and the groups of a coupling. The decisions are
// distribution/pupil_window_logic.

#include "distribution/pupil_window_logic.h"

#include "plandata/auswahlmenge.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace korva {

struct tdaten2;

inline constexpr const char* kPupilWindowName = "TSchuelerform";
inline constexpr const char* kGradeExportDialogName = "SchuelerNotenexport";
inline constexpr const char* kPupilFileDialogName = "SchuelerDatei";
inline constexpr const char* kPupilLayoutDialogName = "SchuelerDruckformat";
inline constexpr const char* kPupilOutputDialogName = "SchuelerDruckInDatei";

class TSchuelerform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TSchuelerform(QWidget* owner, tdaten2& plan, int mode);
    ~TSchuelerform() override;

    // The window's copy of the plan (nullptr when it could not be made).
    tdaten2* copy() { return m_copy.get(); }
    bool editing() const { return m_editing; }
    std::size_t currentPupil() const { return m_pupil; }

    // Main pages and the inner pages of "Schülerdaten bearbeiten".
    QTabWidget* MainPages = nullptr;
    QTabWidget* EditPages = nullptr;
    QWidget* ImportPage = nullptr;
    QWidget* EditPage = nullptr;
    QWidget* CouplingPage = nullptr;
    QWidget* TestsPage = nullptr;
    QWidget* MatrixPage = nullptr;

    // Selection panel.
    QListWidget* ClassList = nullptr;
    QListWidget* PupilList = nullptr;
    QLabel* StatusLabel = nullptr;

    // Import page.
    QPlainTextEdit* StatusMemo = nullptr;
    QPushButton* DetailsButton = nullptr;
    QListWidget* DetailsList = nullptr;
    QLabel* GradesLabel = nullptr;
    QPushButton* ImportButton = nullptr;
    QPushButton* PupilFileButton = nullptr;
    QPushButton* NextButton = nullptr;

    // Pupil data page.
    QGroupBox* PupilFrame = nullptr;
    QLineEdit* NameEdit = nullptr;
    QLineEdit* FirstNameEdit = nullptr;
    QLineEdit* ClassEdit = nullptr;
    QCheckBox* K11 = nullptr;
    QCheckBox* K12 = nullptr;
    QCheckBox* K13 = nullptr;
    QSpinBox* GradeSpin = nullptr;
    QComboBox* SexChoice = nullptr;
    QListWidget* AssignedList = nullptr;
    QListWidget* PossibleList = nullptr;
    QTableWidget* PupilPlan = nullptr;
    // Around the two unit lists and the plan; its caption names the chosen pupil.
    QGroupBox* UnitsFrame = nullptr;

    // Units page.
    QLabel* UnitClassesField = nullptr;
    QLabel* UnitTeachersField = nullptr;
    QLabel* UnitSubjectsField = nullptr;
    QListWidget* UnitList = nullptr;
    QGroupBox* UnitPupilsFrame = nullptr;
    QListWidget* UnitPupilList = nullptr;
    QPushButton* RemoveFromUnitButton = nullptr;

    // Tests page.
    QPlainTextEdit* ErrorMemo = nullptr;
    QLabel* TestClassesLabel = nullptr;
    QGroupBox* WithoutUnitsBox = nullptr;
    QListWidget* WithoutUnitsList = nullptr;

    // Collision matrix page.
    QLabel* MatrixClassesField = nullptr;
    QLabel* MatrixTeachersField = nullptr;
    QLabel* MatrixSubjectsField = nullptr;
    QListWidget* MatrixUnitList = nullptr;
    QTableWidget* MatrixGrid = nullptr;
    QListWidget* MatrixPupilList = nullptr;

    // Coupling page.
    QGroupBox* CouplingFrame = nullptr;
    QListWidget* CouplingUnitList = nullptr;
    QTableWidget* GroupGrid = nullptr;
    QListWidget* NotDistributedList = nullptr;

    // The commands, as the buttons, menus and drops run them.
    void continueToEditing();
    void checkClassEntries(bool all);
    void listPupilsWithoutClass();
    void choosePupil(std::size_t pupil);
    void newPupil();
    void takeOverPupilData();
    void removeFromAssigned();
    void addToPossible();
    void deleteSelectedPupils();
    // "Schülerpläne ausgeben" of the selected pupils: 0 screen, 1 printer, 2 file.
    void printPupilPlans(int output);
    QComboBox* OutputChoice = nullptr;
    std::vector<std::size_t> selectedPupils() const;

    // The class, teacher and subject filters of both unit lists, as the selection windows set them.
    void setUnitFilters(const TAuswahlMenge& classes, const TAuswahlMenge& teachers, const TAuswahlMenge& subjects);
    void refillUnitList();
    void chooseUnit(std::size_t unit);
    void dropPupilsOnUnit(std::size_t unit, const std::vector<std::size_t>& pupils);
    void assignSelectedToSelectedUnits();
    void detachSelectedUnits();
    void removeSelectedFromCurrentUnit();
    void bulkAssignToClassUnits();
    void bulkRemoveFromAllUnits();
    void bulkMoveToClass();
    void bulkSetGrade();
    void bulkDeriveGrades();
    void anonymise();
    void recount(int which);

    void refreshImportStatus();
    void showDetails();
    void deletePupilsOfGrades();
    void clearListsOfGrades();
    void importGradeExport();
    void loadPupilFile();

    void testCouplingCollisions();
    void testSlotCollisions();
    void testUnitsWithoutPupils();
    void testPupilsWithoutUnits();
    void deleteCheckedPupilsWithoutUnits();

    void refillMatrixUnits();
    void updateMatrix();
    void clickMatrixCell(int row, int column);

    void chooseCoupling();
    void showCoupling(std::size_t coupling);
    void buildGroupGrid();
    // Chooses the pupil cell (row, column) of the group grid as a mouse press with these keys.
    void chooseGroupCell(int row, int column, Qt::KeyboardModifiers keys);
    // A drop: column -1 is the list "nicht verteilt" (as source: its selected pupils).
    void dropOnGroups(int sourceColumn, int targetColumn);

    // "&Schließen und  Änderungen übernehmen".
    void takeOverAndClose();

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSelectionPanel(QWidget* panel);
    void buildImportPage();
    void buildEditPage();
    void buildCouplingPage();
    void buildTestsPage();
    void buildMatrixPage();
    void enterEditing(bool checkAll);
    void relistPupils();
    void showPupilUnits();
    void showPupilPlan();
    void showUnitPupils();
    void updateFilterFields();
    void editFilter(int kind);
    void mainPageChanged();
    void showMemo(const std::vector<std::string>& lines);
    std::vector<std::size_t> selectedUnits(QListWidget* list) const;
    std::vector<std::size_t> shownUnits(bool selectedOnly) const;

    QMenu* m_deletionMenu = nullptr;
    QMenu* m_recountMenu = nullptr;
    QAction* m_recountItems[4] = {};
    tdaten2& m_plan;
    std::unique_ptr<tdaten2> m_copy;
    int m_mode = 0;
    bool m_editing = false;
    bool m_saved = false;
    std::size_t m_pupil = 0;
    std::size_t m_unit = 0;
    std::vector<std::size_t> m_index;
    TAuswahlMenge m_grades;
    TAuswahlMenge m_classes, m_teachers, m_subjects;
    TAuswahlMenge m_testClasses;
    std::size_t m_coupling = 0;
    CouplingGroups m_groups;
    int m_anchorColumn = -1, m_anchorRow = -1;
    std::vector<std::size_t> m_chosen;
    std::vector<std::size_t> m_dragged;
    int m_dragColumn = -2;
};

struct tdruckformat2;
// The whole layout rendered as text (HTML when the name says so) into the file. Empty when
// written, else the German reason.
std::string WriteLayoutTextFile(const tdaten2& plan, tdruckformat2& layout, const std::string& layoutName,
                                const std::string& file);

// Shows the window modally on the plan; mode tells which command opened it. True when the
// changes were taken over.
bool ShowPupilWindow(QWidget* owner, tdaten2& plan, int mode);

} // namespace korva
