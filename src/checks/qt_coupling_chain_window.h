#pragma once
// The coupling-chain window `TProtokollform` ("Kopplungsketten analysieren") of the main
// window: determines the couplings of the open plan, the ten largest chains of couplings that
// can never be taught at the same time, the couplings of a chosen chain and the teachers whose
// removal would split it. A long search shows that it is running and can be cancelled. Modal;
// it reads the plan and changes nothing. The steps are checks/coupling_chain_window_logic.

#include "checks/coupling_chain_window_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace korva {

struct tdaten2;

inline constexpr const char* kCouplingChainWindowName = "TProtokollform";

class TProtokollform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TProtokollform(QWidget* owner, const tdaten2& plan);

    // The hints of the lists and buttons; ticks "Hinweise anzeigen" and clears "Auch Kollegstufe".
    void SetupHints();

    void determineCouplingsCommand();
    void computeChainsCommand();
    // A click and a double click on line `row` (0-based) of the coupling and chain lists.
    void couplingClicked(int row);
    void couplingDoubleClicked(int row);
    void chainClicked(int row);
    void searchImprovementsCommand();
    // "Abbrechen" while a chain search runs.
    void cancelSearch() { m_abort = true; }
    bool searching() const { return m_searching; }

    const CouplingChainAnalysis& analysis() const { return m_analysis; }
    // Lets the tests stand in for the event loop and the user during a search.
    void setSearchHooks(ChainSearchHooks hooks) { m_testHooks = std::move(hooks); }

    QPushButton* KopplungenButton = nullptr;
    QCheckBox* KollegstufeCheck = nullptr;
    QLabel* KopplungenLabel = nullptr;
    QListWidget* KopplungsListe = nullptr;
    QListWidget* MitgliederListe = nullptr;
    QPushButton* KettenButton = nullptr;
    QLabel* KettenLabel = nullptr;
    QListWidget* KettenListe = nullptr;
    QListWidget* KettenKopplungen = nullptr;
    QPushButton* VerbesserungenButton = nullptr;
    QListWidget* VerbesserungenListe = nullptr;
    QCheckBox* HinweiseCheck = nullptr;
    QLabel* SuchLabel = nullptr;
    QPushButton* AbbrechenButton = nullptr;
    QPushButton* SchliessenButton = nullptr;

protected:
    void reject() override;

private:
    void runSearch(const std::function<ChainSearchResult(const ChainSearchHooks&)>& search);
    void showChains();
    void applyHints(bool on);

    const tdaten2& m_plan;
    CouplingChainAnalysis m_analysis;
    ChainSearchHooks m_testHooks;
    bool m_searching = false;
    bool m_abort = false;
    bool m_closeAfterSearch = false;
};

// Opens the window modally on the plan, prepared by SetupHints, and releases it afterwards.
void ShowCouplingChains(QWidget* owner, const tdaten2& plan);

} // namespace korva
