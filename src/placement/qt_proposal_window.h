#pragma once
// `Tvorschlagform2`, "Verschiebungsvorschlag": the modal window in which the move-chain search
// runs and the planner judges, keeps, recalls and carries out its proposals, bans moves,
// teachers and classes for the next search, fixes leading links or prescribes their target, and
// prints the proposal. What it decides is MoveProposalSession; the window only shows it.

#include "placement/move_proposal_logic.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;
class QWidget;

namespace korva {

// The name under which the window is handed to the dialog service.
inline constexpr const char* kVorschlagFormName = "Tvorschlagform2";

// Installs the window as the proposal window of the move-chain search.
void InstallMoveProposalWindow();

class Tvorschlagform2 : public QDialog {
    Q_OBJECT
public:
    Tvorschlagform2(QWidget* owner, tdaten2& plan, std::int64_t timeLimitMs);
    ~Tvorschlagform2() override;

    MoveProposalSession& session() { return m_session; }
    // The command handlers, also for tests.
    void WeiterBtnClick();
    void AbbrBtnClick();
    void AusfBtnClick();
    void SpeicherBtnClick();
    void BackBtnClick();
    void DruckenBtnClick();
    void VerbotBtnClick();
    void BlockbtnClick();
    void LehrerverbotClick();
    void KlassenverbotClick();
    // A click on a cell of the chain grids (rows over both grids, 0-based) and of the teacher grid.
    void ChainGridClick(int row, int column);
    void TeacherGridClick(int row);
    // The items of the grids' popup, for the row remembered by the right click.
    void SetClickedRow(int row) { m_clickedRow = row; }
    void FixUpToClickedRow();
    void ClearFixedLinks();
    void BanClickedRow(bool any);
    // The target slots that the queued chains offer for the clicked row's link; choosing one
    // fixes the links up to it with that target.
    std::vector<int> TargetSlotsOfClickedRow();
    void ChooseTargetOfClickedRow(int slot);

    std::size_t currentLevel() const { return m_level; }
    const std::vector<ProposalRow>& rows() const { return m_rows; }
    // The cell of a row over both grids.
    QString cellText(int row, int column) const;

    QPushButton* AbbrBtn = nullptr;
    QPushButton* WeiterBtn = nullptr;
    QPushButton* AusfBtn = nullptr;
    QPushButton* SpeicherBtn = nullptr;
    QPushButton* DruckenBtn = nullptr;
    QPushButton* BackBtn = nullptr;
    QPushButton* VerbotBtn = nullptr;
    QPushButton* Blockbtn = nullptr;
    QPushButton* Lehrerverbot = nullptr;
    QPushButton* Klassenverbot = nullptr;
    QPushButton* KPlanBtn = nullptr;
    QPushButton* LPlanBtn = nullptr;
    QPushButton* RplanBtn = nullptr;
    QComboBox* VerbotComboBox = nullptr;
    QGroupBox* VerbotBox = nullptr;
    QGroupBox* ZusatzBox = nullptr;
    QGroupBox* GespBox = nullptr;
    QLabel* lb_status = nullptr;
    QProgressBar* Fortschritt = nullptr;
    QWidget* Panel2 = nullptr;
    QTableWidget* Vergrid1 = nullptr;
    QTableWidget* Vergrid2 = nullptr;
    QTableWidget* LehrerGrid = nullptr;
    QMenu* vor_popup = nullptr;
    QTimer* starttimer = nullptr;

    // Closing by any road: a chain not carried out leaves the plan.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    tdaten2& m_plan;
    MoveProposalSession m_session;
    bool m_closed = false;
    std::vector<ProposalRow> m_rows;
    std::vector<std::array<std::string, 5>> m_teacherRows;
    int m_rowsPerGrid = 20;
    int m_clickedRow = -1;
    std::size_t m_level = 0;
    std::int32_t m_startUnit = 0;
    QTimer* m_progressTimer = nullptr;
    std::int64_t m_searchStart = 0;

    void ShowProposal();
    void ShowChainInPlans();
    void UpdateButtons();
    void MarkRow(int row);
    void MarkFixedLinks();
    void fillBanList();
    void addBanToList();
    void showLevelCaption();
    void startProgress();
    QTableWidget* gridOf(int row, int& inGrid) const;
    void saveGeometry() const;
};

} // namespace korva
