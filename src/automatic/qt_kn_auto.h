#pragma once
// `TAutomatik`, "Automatik": runs the pool to the end, one step per pass with the window
// system running in between, so "Unterbrechen" stops at once; continues, restarts, keeps
// named placement lists (in memory and in a file of the planner's choice) and compares them.

#include "automatic/kn_auto.h"

#include "platform/qt_form_window.h"

#include <QMainWindow>

#include <chrono>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QMenu;

namespace korva {

struct tdaten2;

inline constexpr const char* kAutomaticWindowName = "TAutomatik";
inline constexpr const char* kPlacementListFileDialogName = "SetzlistenDialog";
inline constexpr const char* kProtocolFileDialogName = "ProtokollDialog";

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
    void StoreCurrentList();
    void SaveListsToFile();
    void LoadListsFromFile();
    void CompareLists();
    void SaveProtocol();
    void UpdateMenus();
    void RefreshStepList();

    TAutomatikLauf& run() { return *m_run; }
    const std::vector<TAblauf_Speicher>& storedLists() const { return m_stored; }
    const TAblauf_Speicher& workingList() const { return m_working; }
    QString statusText(int panel) const;

    // How often the run lets the window system work; tests make it every step.
    static void SetEventInterval(std::chrono::milliseconds interval);

    QListWidget* Listbox1 = nullptr;
    QAction* Unterbrechen = nullptr;
    QAction* Fortsetzen = nullptr;
    QAction* NeuAbStufe = nullptr;
    QAction* NeuStarten = nullptr;
    QAction* Vergleich = nullptr;
    QMenu* Beenden = nullptr;
    QMenu* Speichern = nullptr;
    QMenu* ProtokollMenu = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenus();
    void afterRun();
    void showStepInMainPlan(std::size_t level);
    bool askFileName(const char* dialogName, bool save, std::string& chosen);

    Tpool& m_pool;
    tdaten2& m_plan;
    std::unique_ptr<TAutomatikLauf> m_run;
    TAblauf_Speicher m_working;
    std::vector<TAblauf_Speicher> m_stored;
    std::vector<std::size_t> m_rowLevels;
    QLabel* m_status[3] = {};
    bool m_closePool = false;
    bool m_closing = false;
};

// Opens the run window on the open pool and starts its first run; nothing while an automatic
// is open or no pool is.
TAutomatik* ShowAutomatikDialog(Tpool& pool, tdaten2& plan);
// Closes an open run window that is not searching, keeping its placements and the pool. True
// when no run window is left open.
bool CloseAutomatikWindow();

} // namespace korva
