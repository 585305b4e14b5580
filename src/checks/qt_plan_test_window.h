#pragma once
// The plan tests window `TTestform` ("Plantests"): the consistency checks with repair, the
// read-only plan tests, the time-grid collision tests and the comparison with a second plan
// file. Every test writes its result (checks/test_report) into the one list of the window; the
// lines can be collected into a protocol, printed, copied and saved. Modeless; closing hides it.

#include "checks/changed_plans.h"
#include "checks/plan_comparison.h"
#include "checks/plan_tests.h"
#include "checks/test_report.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTableWidget;
class QPushButton;
class QWidget;
class QBoxLayout;

namespace korva {

struct tdaten2;

inline constexpr const char* kPlanTestWindowName = "TTestform";
inline constexpr const char* kProtocolSaveDialogName = "protosave";
inline constexpr const char* kComparisonOpenDialogName = "OpenDialog1";

class TTestform : public platform::FormWindow<QDialog> {
    // The help key finds the window's manual page by its class name.
    Q_OBJECT
public:
    TTestform(QWidget* owner, tdaten2& plan);
    ~TTestform() override;

    // What showing the window does: the consistency check of the open plan (its result is shown
    // only when it found something), then the hour totals are recounted.
    void onShown();

    // The commands of the menus.
    void consistencyCommand(int which); // 1 teacher/class plans, 2 couplings, 3 rooms, 4 supervisions
    void planTestCommand(PlanTest test);
    void timeGridCommand(int which); // 1 lessons, 2 rooms, 3 supervisions, 4 all
    // Reads the file as the comparison plan; false (nothing loaded) when it cannot be read.
    bool openComparisonPlan(const std::string& file);
    bool hasComparisonPlan() const { return m_loaded; }
    void comparisonCommand(ComparisonList list);
    void changedPlansCommand(int kind);
    // "Geänderte Pläne drucken": the print panel with the highlight switches.
    void showPrintPanelCommand();
    // "Vorschau" and "Drucken" of the print panel: the changed plans of the last run through
    // their layout, only the changed ones, with the changed slots highlighted.
    void printChangedPlans(bool preview);
    std::uint32_t highlightFlags() const { return m_highlight; }

    // The output commands.
    void printGridCommand(); // "Als Gitter drucken"
    void readCommand();     // "Gelesen"
    void protocolCommand(); // "Protokollieren"
    void printNowCommand(); // "Sofort drucken"
    void copyResultCommand();
    void showProtocolCommand();
    void clearProtocolCommand();
    // Asks for a file and writes the protocol; a failed write is reported.
    void saveProtocolCommand();
    bool saveProtocolTo(const std::string& file);

    const TestResult& result() const { return m_result; }
    const TestProtocol& protocol() const { return m_protocol; }
    // The lines the list shows.
    std::vector<std::string> listLines() const;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QListWidget* testlistbox = nullptr;
    QTableWidget* lgrid = nullptr;
    QPushButton* GitterDruckenButton = nullptr;
    QPlainTextEdit* protokoll = nullptr;
    QWidget* buttonpanel = nullptr;
    QPushButton* GelesenButton = nullptr;
    QPushButton* ProtokollierenButton = nullptr;
    QPushButton* SofortDruckenButton = nullptr;
    QPushButton* ZwischenablageButton = nullptr;
    QPushButton* GeaendertePlaeneButton = nullptr;
    QWidget* paplandruck = nullptr;
    QCheckBox* FettCheck = nullptr;
    QCheckBox* SchriftFarbigCheck = nullptr;
    QComboBox* FarbBox = nullptr;
    QCheckBox* HintergrundFarbigCheck = nullptr;
    QRadioButton* StandardFormatRadio = nullptr;
    QRadioButton* FormatWaehlenRadio = nullptr;
    QPushButton* VorschauButton = nullptr;
    QPushButton* DruckenButton = nullptr;
    QMenu* TimeGridMenu = nullptr;
    QMenu* ComparisonMenu = nullptr;
    QMenu* OpenComparisonMenu = nullptr;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildMenus();
    void resetDisplay();
    void showResult(ResultKind kind);
    void showGridResult();
    std::vector<std::string> gridLines(std::size_t others) const;
    void updateComparisonMenus();
    void rebuildOpenMenu();
    void freeComparison();
    bool selectFor(int kind, TAuswahlMenge& set);
    void closeWindow();
    void buildPrintPanel(QBoxLayout* layout);
    void showHighlightFlags();
    void setHighlightFlags(std::uint32_t flags);

    tdaten2& m_plan;
    std::unique_ptr<tdaten2> m_comparison;
    bool m_loaded = false;
    PlanComparison m_match;
    TestResult m_result;
    TestProtocol m_protocol;
    TAuswahlMenge m_changed[4]{};
    int m_changedKind = 0; // the kind of the last changed-plans run
    std::uint32_t m_highlight = 0;
    std::vector<QAction*> m_comparisonActions;
};

// Opens the window (created on first use) and runs what showing it does.
void ShowPlanTestWindow(QWidget* owner, tdaten2& plan);
// The window while it exists, else nullptr.
TTestform* PlanTestWindow();

} // namespace korva
