#pragma once
// `TUeberblickForm`, "Überblick": for every week slot the lesson units that could still go
// there, for one class, one teacher, one pool unit or all units of the open pool. Without a
// pool it helps placing by hand; with one it shows the pool's possibilities and its next
// proposal and takes steps. A double click places the possibility under the cursor.

#include "automatic/pool_overview_model.h"

#include "platform/qt_form_window.h"

#include <QMainWindow>

#include <string>

class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSplitter;
class QTableWidget;

namespace korva {

struct tdaten2;
class Tpool;
class TPoolBanBox;

inline constexpr const char* kOverviewWindowName = "TUeberblickForm";

class TUeberblickForm : public platform::FormWindow<QMainWindow> {
    Q_OBJECT
public:
    explicit TUeberblickForm(tdaten2& plan);
    ~TUeberblickForm() override;

    // Mode 1 class, 2 teacher, 3 one pool unit, 4 all pool units; number 0 in modes 3 and 4
    // takes the first chosen pool unit.
    void ShowMode(std::uint8_t mode, std::uint16_t number, bool show);
    void SetPlanAdaptation(bool on);
    void RecomputeAndDraw();
    // Places the possibility of the cell (a block continuation from its one start period).
    void ExecuteCell(int row, int column);
    void NextProposalClick();
    // The manual page of "Hilfe": the pool's display while a pool is open, else the overview's.
    std::string manualTopic() const;
    void ToggleTeacherDisplay();
    void SetSorting(bool on);
    void SetCleanUp(bool on);
    // "Möglichkeit verbieten" for the current cell's unit at its slot.
    void BanCurrentCell();
    // "Setzverbote anzeigen" and the box's "Schließen".
    void ToggleBanBox();
    // The grid's popup for the cell: the ban of its unit, or in a class's teacher display the
    // units of that teacher that may go there.
    void PrepareGridMenu(int row, int column);
    void ShowProtocol();
    void ClearProtocol();
    void SaveProtocol();
    void PlacementInfo();
    // "Einheit in den Grunddaten bearbeiten" (without a pool): the editor on the cell's unit.
    void EditCurrentUnitInBaseData();
    void PrintGrid();
    void ExportGrid();
    // The status panels: a click toggles what the panel says (0 shows the pool's proposal).
    void StatusPanelClick(int panel);
    QString StatusPanelHint(int panel) const;
    // The hint of a grid cell; empty where there is none.
    QString CellHint(int row, int column);

    const PoolOverviewModel& model() const { return m_model; }
    const tdaten2& plan() const { return m_plan; }
    std::uint8_t mode() const { return m_model.Modus; }
    std::uint16_t number() const { return m_model.Nummer; }
    int cellValue(int row, int column) const;
    QString statusText(int panel) const;

    QTableWidget* uebergrid = nullptr;
    QListWidget* VKLwertListbox = nullptr;
    QPushButton* F_L_btn = nullptr;
    QRadioButton* KlasseRadio = nullptr;
    QRadioButton* LehrerRadio = nullptr;
    QRadioButton* EinheitRadio = nullptr;
    QRadioButton* PoolRadio = nullptr;
    // The view menu's items of the unit and pool modes, shown and enabled as their radio buttons.
    QAction* EinheitAnzeigen = nullptr;
    QAction* PoolAnzeigen = nullptr;
    QAction* Sortieren = nullptr;
    QAction* Bereinigen = nullptr;
    QAction* NaechsterVorschlag = nullptr;
    QAction* AutomatikStarten = nullptr;
    QAction* ProtokollAktivieren = nullptr;
    QAction* ProtokollSpeichern = nullptr;
    QAction* SetzverboteAnzeigen = nullptr;
    QMenu* GridMenu = nullptr;
    QAction* MoeglichkeitVerbieten = nullptr;
    QAction* GrunddatenBearbeiten = nullptr;
    TPoolBanBox* verbotbox = nullptr;
    QGroupBox* ModusBox = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Tpool* openPool() const;
    void updatePoolControls();
    void fillEntityList();
    void setupGrid();
    void draw();
    void writeEntry(int row, int column, const QString& text, std::uint32_t textColor, const QColor* background,
                    int value);
    void switchMode(std::uint8_t mode);
    void listClicked(int row);
    void updateProtocolCaption();
    void spreadColumns();
    // The existing slot of a grid cell, 0 for headings and cells outside the plan.
    std::size_t slotOfCell(int row, int column) const;

    tdaten2& m_plan;
    PoolOverviewModel m_model;
    int m_sub = 5;
    bool m_adaptation = true;
    bool m_teachers = false;
    bool m_byCode = false;
    std::vector<int> m_values;
    std::vector<QAction*> m_placeItems;
    QSplitter* m_splitter = nullptr;
    QLabel* m_panels[4] = {};
};

// The one overview: created on first use, then moved to the mode and number.
TUeberblickForm* ShowPoolOverview(tdaten2& plan, std::uint8_t mode, std::uint16_t number);

// What the overview opens on: the units of an open pool of chosen or open units, the first
// class of a class pool; without a pool what the main plan window shows (class 1 when hidden).
struct OverviewStart {
    std::uint8_t mode = 1;
    std::uint16_t number = 1;
};
OverviewStart ChooseOverviewStart(const tdaten2& plan, const Tpool* pool, bool mainPlanVisible, bool classGridActive,
                                  std::uint16_t shownClass, std::uint16_t shownTeacher);
// The overview while it is open, else nullptr.
TUeberblickForm* CurrentPoolOverview();
// Destroys the overview if it shows the plan: called before the plan goes, so that no window
// is left to draw a plan that no longer exists.
void DiscardPoolOverviewOf(const tdaten2& plan);

} // namespace korva
