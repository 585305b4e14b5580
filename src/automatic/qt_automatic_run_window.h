#pragma once
// `TAutomatik`, "Automatik": runs the pool to the end, one step per pass with the window
// system running in between, so "Unterbrechen" stops at once; continues, restarts, keeps
// named placement lists (in memory and in a file of the planner's choice) and compares them,
// restarts from a chosen level, bans possibilities and runs a complete run again in another
// order.

#include "automatic/automatic_run.h"

#include "platform/qt_form_window.h"

#include <QMainWindow>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace korva {

struct tdaten2;
class TPoolBanBox;

inline constexpr const char* kAutomaticWindowName = "TAutomatik";
inline constexpr const char* kPlacementListFileDialogName = "SetzlistenDialog";
inline constexpr const char* kProtocolFileDialogName = "ProtokollDialog";

// What a row of the step list stands for: the unit (0 for the start entry's header), its level
// and its slot.
struct TStufenZeile {
    std::int32_t Einheit = 0;
    std::size_t Stufe = 0;
    std::uint8_t Slot = 0;
};

// Modes of the list panel.
namespace listenmodus {
inline constexpr int Speichern = 1;
inline constexpr int Zurueckholen = 2;
inline constexpr int EineLoeschen = 3;
inline constexpr int AlleLoeschen = 4;
} // namespace listenmodus

class TAutomatik : public platform::FormWindow<QMainWindow> {
    Q_OBJECT
public:
    TAutomatik(Tpool& pool, tdaten2& plan);
    ~TAutomatik() override;

    // Kind 0 first start, 1 restart, 2 continue.
    void StartRun(int kind);
    void InterruptClick();
    void ContinueClick();
    void RestartClick();
    // The three ends of "Automatik beenden    ".
    void TakeOverAndClosePool();
    void TakeOverAndReturnToPool();
    void TakeBackAndEnd();
    // Stores the stack under the default name "Nr n"; the menu asks for a name first.
    void StoreCurrentList();
    void StoreCurrentList(const std::string& name);
    // "Neu ab markierter Stufe " and "Neu ab dieser Stufe".
    void RestartFromMarkedLevel();
    // "Möglichkeiten verbieten" and "Möglichkeit verbieten" on the marked row.
    void BanMarkedStep();
    // "Veränderungen": the rows the working list did not place turn blue.
    void ShowChanges();
    // The list panel: store, recall, delete one or all stored lists.
    void OpenListPanel(int mode);
    void ListPanelButtonClick();
    void CloseListPanel();
    void SwapCheckedReplayEntries();
    void RunReplayList();
    void ShowTeacherRatings();
    void RefreshExternalPlacements();
    void ShowProtocol();
    void ClearProtocol();
    void PrintStepList();
    void SaveListsToFile();
    void LoadListsFromFile();
    void CompareLists();
    void SaveProtocol();
    void UpdateMenus();
    void RefreshStepList();
    // True from the moment a search is started until it has returned.
    bool isSearching() const { return m_searching || (m_run && m_run->State() == automatik::Laeuft); }

    TAutomatikLauf& run() { return *m_run; }
    const std::vector<TAblauf_Speicher>& storedLists() const { return m_stored; }
    const std::vector<TStufenZeile>& rowTags() const { return m_rowTags; }
    int lowestBannedRow() const { return m_lowestBannedRow; }
    const TAblauf_Speicher& workingList() const { return m_working; }
    QString statusText(int panel) const;

    // How often the run lets the window system work; tests make it every step.
    static void SetEventInterval(std::chrono::milliseconds interval);
    // How long one search of the run may take (60 s unless set).
    static void SetSearchSeconds(double seconds);

    QListWidget* Listbox1 = nullptr;
    QAction* Unterbrechen = nullptr;
    QAction* Fortsetzen = nullptr;
    QAction* NeuAbStufe = nullptr;
    QAction* NeuStarten = nullptr;
    QAction* Vergleich = nullptr;
    QAction* Verbieten = nullptr;
    QAction* Veraenderungen = nullptr;
    QAction* Zurueckholen = nullptr;
    QAction* ProtokollDrucken = nullptr;
    QAction* BesserePlaene = nullptr;
    QMenu* Beenden = nullptr;
    QAction* UebernehmenUndSchliessen = nullptr;
    QMenu* Speichern = nullptr;
    QMenu* ProtokollMenu = nullptr;
    // The context menu of the step list.
    QMenu* StufenMenu = nullptr;
    QAction* MoeglichkeitVerbieten = nullptr;
    QAction* NeuAbDieserStufe = nullptr;

    QWidget* ListPanel = nullptr;
    QLabel* ListPanelCaption = nullptr;
    QLineEdit* ListName = nullptr;
    QListWidget* ListNames = nullptr;
    QPushButton* ListButton = nullptr;
    TPoolBanBox* BanPanel = nullptr;
    QGroupBox* RatingPanel = nullptr;
    QListWidget* RatingList = nullptr;
    QGroupBox* ExternalPanel = nullptr;
    QListWidget* ExternalList = nullptr;
    QWidget* ReplayPanel = nullptr;
    QListWidget* ReplayList = nullptr;
    QPushButton* ReplayButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::chrono::steady_clock::time_point m_lastRedraw{};
    void buildMenus();
    void buildPanels();
    void afterRun();
    void runSearch(const std::function<void()>& search);
    void showStepInMainPlan(std::size_t level);
    void showLinesInMainPlan(std::int32_t unit, std::size_t slot);
    const TStufenZeile* markedRow() const;
    void fillReplayList();
    // Sets a status panel, its whole text also as the tooltip; the count panel (2) keeps the
    // width of its text.
    void setStatus(int panel, const std::string& text);
    QString replayRowText(std::size_t index, bool withColon) const;
    void takeOverSwapChain();
    // Stops a running search through the run's monitor, else the run at once.
    void interruptRun();

    // The run's monitor: the caption, the status and the plans follow the search, and the
    // window handles its events there; "Unterbrechen" sets the stop flag.
    class Monitor : public RunMonitor {
    public:
        explicit Monitor(TAutomatik& window) : m_window(window) {}
        void Report(const TAutomatikLauf& run) override;
        bool StopRequested() const override { return stop; }
        bool stop = false;

    private:
        TAutomatik& m_window;
    };

    Tpool& m_pool;
    tdaten2& m_plan;
    Monitor m_monitor{*this};
    std::unique_ptr<TAutomatikLauf> m_run;
    TAblauf_Speicher m_working;
    std::vector<TAblauf_Speicher> m_stored;
    std::vector<TStufenZeile> m_rowTags;
    int m_listMode = 0;
    // The smallest (row + 1) at which a possibility was banned since the last restart.
    int m_lowestBannedRow = kNoBannedRow;
    static constexpr int kNoBannedRow = 30000;
    QLabel* m_status[3] = {};
    bool m_closePool = false;
    bool m_closing = false;
    bool m_searching = false;
    bool m_closeAfterRun = false;
};

// Asks for a text file to write (save) or to read, through the dialog service under the name;
// false when the planner cancels.
bool AskTextFileName(QWidget* owner, const char* dialogName, bool save, std::string& chosen);

// Opens the run window on the open pool and starts its first run; nothing while an automatic
// is open or no pool is.
TAutomatik* ShowAutomatikDialog(Tpool& pool, tdaten2& plan);
// Closes an open run window that is not searching, keeping its placements and the pool. True
// when no run window is left open.
bool CloseAutomatikWindow();

} // namespace korva
