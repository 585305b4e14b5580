#pragma once
// `Tvorschlagform2`, "Verschiebungsvorschlag": the modal window in which the move-chain search
// runs and the planner judges, keeps, recalls and carries out its proposals. What it decides is
// MoveProposalSession; the window only shows it.

#include "placement/move_proposal_logic.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace korva {

// The name under which the window is handed to the dialog service.
inline constexpr const char* kVorschlagFormName = "Tvorschlagform2";

// Installs the window as the proposal window of the move-chain search.
void InstallMoveProposalWindow();

class Tvorschlagform2 : public QDialog {
    Q_OBJECT
public:
    Tvorschlagform2(QWidget* owner, tdaten2& plan, std::int64_t timeLimitMs);

    MoveProposalSession& session() { return m_session; }
    // The command handlers, also for tests.
    void WeiterBtnClick();
    void AbbrBtnClick();
    void AusfBtnClick();
    void SpeicherBtnClick();
    void BackBtnClick();

    QPushButton* AbbrBtn = nullptr;
    QPushButton* WeiterBtn = nullptr;
    QPushButton* AusfBtn = nullptr;
    QPushButton* SpeicherBtn = nullptr;
    QPushButton* BackBtn = nullptr;
    QLabel* lb_status = nullptr;
    QLabel* gespCaption = nullptr;
    QTableWidget* Vergrid1 = nullptr;
    QTableWidget* LehrerGrid = nullptr;
    QTimer* starttimer = nullptr;

    // Closing by any road: a chain not carried out leaves the plan.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    tdaten2& m_plan;
    MoveProposalSession m_session;
    bool m_closed = false;

    void ShowProposal();
    void UpdateButtons();
};

} // namespace korva
