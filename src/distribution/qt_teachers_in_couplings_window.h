#pragma once
// The window `TLKoppform` ("Lehrkräfte in Kopplungen ändern"): for up to six chosen subjects
// and the chosen classes, which teacher gives which lesson of each coupling. A lesson moves to
// another teacher of its row by drag and drop, two marked lessons swap their teachers; beside
// the table the week plans of the clicked lesson's class and teacher and the week table of its
// coupling. It works on a copy of the plan that is taken over on request. Modal from the
// base-data editor (mode 0) or embedded in a page of another window (mode 1). The table is
// distribution/teachers_in_couplings_model.

#include "distribution/teachers_in_couplings_model.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace korva {

class teinfachplan3;

inline constexpr const char* kTeachersInCouplingsName = "TLKoppform";

// The subject and class choice the window and an embedding window share: the host sets them and
// sends `MsgLKopp` with 1 to have the table rebuilt.
TAuswahlMenge& SharedCouplingSubjects();
TAuswahlMenge& SharedCouplingClasses();

class TLKoppform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    // Null when no working copy of the plan could be made.
    static std::unique_ptr<TLKoppform> create(QWidget* owner, tdaten2& plan, int mode, bool uncoupled, bool morning);
    TLKoppform(QWidget* owner, tdaten2& plan, std::unique_ptr<tdaten2> working, int mode, bool uncoupled, bool morning);
    ~TLKoppform() override;

    int mode() const { return m_mode; }
    const tdaten2& working() const { return *m_working; }
    const TeacherCouplingTable& table() const { return m_table; }
    bool changed() const { return m_changed; }
    std::size_t weekTableUnit() const { return m_weekUnit; }

    // Rebuilds the table from the shared choice; the six-subject limit is told and leaves the
    // table as it was.
    void rebuildTable();
    // A click on a cell of the table (grid row and column: row 0 and column 0 are titles).
    void cellClicked(int row, int column);
    void markCommand();
    void swapCommand();
    void clearMarksCommand();
    // Dropping the lesson of one cell onto another (grid rows and columns).
    void dropCell(int fromRow, int fromColumn, int toRow, int toColumn);
    void takeOverCommand();
    void chooseSubjectsCommand();
    void chooseClassesCommand();
    const TAuswahlMenge& marks() const { return m_marks; }

    QWidget* ChoicePanel = nullptr;
    QLabel* FaecherLabel = nullptr;
    QLabel* KlassenLabel = nullptr;
    QLabel* HinweisLabel = nullptr;
    QCheckBox* UngekoppeltCheck = nullptr;
    QCheckBox* VormittagCheck = nullptr;
    QTableWidget* LKoppgrid = nullptr;
    QTableWidget* Wochentabelle = nullptr;
    QCheckBox* NurVormittagCheck = nullptr;
    QCheckBox* SymbolCheck = nullptr;
    teinfachplan3* Klassenplan = nullptr;
    teinfachplan3* Lehrerplan = nullptr;
    QWidget* PlanPanel = nullptr;
    QWidget* BottomBar = nullptr;
    QPushButton* UebernehmenButton = nullptr;
    QPushButton* AbbrechenButton = nullptr;
    QPushButton* MarkierenButton = nullptr;
    QPushButton* TauschenButton = nullptr;
    QPushButton* MarkierungenLoeschenButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;
    // Embedded, Escape belongs to the host window: the editor must not close itself off its page.
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitPlans();
    void fillGrid();
    void showHints();
    void showPlansFor(std::size_t unit, std::size_t teacher);
    void showWeekTable(std::size_t unit);
    void setChanged(bool changed);
    void updateMarkButtons();
    std::size_t unitAt(int row, int column) const;

    tdaten2& m_plan;
    std::unique_ptr<tdaten2> m_working;
    int m_mode = 0;
    TeacherCouplingTable m_table;
    TAuswahlMenge m_marks{};
    std::size_t m_weekUnit = 0;
    int m_clickedRow = -1, m_clickedColumn = -1;
    int m_dragRow = -1, m_dragColumn = -1;
    QPoint m_pressAt;
    bool m_changed = false;
};

// Mode 0 shows the window modally (nullptr back); mode 1 puts it into the host page and gives it
// back shown, without waiting; other modes do nothing. The shared choice starts with the sets.
TLKoppform* ShowTeachersInCouplings(tdaten2& plan, QWidget* host, int mode, const TAuswahlMenge& subjects,
                                    const TAuswahlMenge& classes, bool uncoupled, bool morning);

// Mode 0 with its result: true when the changes were taken over into the plan.
bool EditTeachersInCouplings(tdaten2& plan, const TAuswahlMenge& subjects, const TAuswahlMenge& classes);

// Gives the base-data editor its "Kopplungen ausgewählter Fächer bearbeiten". Called once at start.
void InstallTeachersInCouplingsWindow();

} // namespace korva
