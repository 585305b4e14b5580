#pragma once
// `TSimpleTauschform2`, the dialog of the swap-chain search: the classes (or teachers) and start
// slots, the search parameters, the found chains with their effects, and carrying out one chain
// (or, beside an open pool, handing it to the pool). A running search keeps the window alive:
// "Abbrechen" stops it at once and the chains found so far are listed.

#include "platform/qt_form_window.h"

#include "plandata/auswahlmenge.h"

#include <QDialog>

#include <cstddef>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace korva {

struct tdaten2;

inline constexpr const char* kSwapDialogName = "TSimpleTauschform2";

class TSimpleTauschform2 : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    explicit TSimpleTauschform2(QWidget* owner);
    ~TSimpleTauschform2() override;

    // mode 1 class swaps, 2 teacher swaps, 3 class swaps for the open pool; slot and entity 0
    // for all.
    void SetupSearch(tdaten2& plan, int mode, std::size_t slot, std::size_t entity);
    void SimpleStartClick();
    void SearchClassSwaps();
    void SearchTeacherSwaps();
    void TakeParameters();
    void ShowParameters();
    void FillChainList();
    void ShowChain(int n);
    void ShowChainStep(int n, std::size_t step, std::size_t teacher);
    void ExecuteClick();
    void UndoClick();
    void AbortClick();
    void EditSelection();
    void EditStartSlots();

    int mode() const { return m_mode; }
    int currentChain() const { return m_current; }
    bool searching() const { return m_searching; }
    const TAuswahlMenge& selection() const { return m_selection; }

    QTabWidget* PageControl1 = nullptr;
    QWidget* AuswahlPage = nullptr;
    QWidget* ParameterPage = nullptr;
    QWidget* TauschPage = nullptr;
    QLabel* AuswahlLabel = nullptr;
    QPlainTextEdit* KlassenMemo = nullptr;
    QPlainTextEdit* StartMemo = nullptr;
    QLabel* HinweisLabel = nullptr;
    QSpinBox* StufenSpinEdit = nullptr;
    QSpinBox* VBewSpinEdit = nullptr;
    QSpinBox* LBewSpinEdit = nullptr;
    QSpinBox* LueckSpinedit = nullptr;
    QSpinBox* Lbgrenzespinedit = nullptr;
    QLabel* StufenLabel = nullptr;
    QLabel* LueckLabel = nullptr;
    QCheckBox* ZeitCB = nullptr;
    QCheckBox* FRaumcb = nullptr;
    QCheckBox* FixLRaumCB = nullptr;
    QCheckBox* FixUERaumCB = nullptr;
    QCheckBox* lueckenbox = nullptr;
    QCheckBox* PfeileCB = nullptr;
    QComboBox* sort_combobox = nullptr;
    QListWidget* KettenListe = nullptr;
    QTableWidget* DetailGrid = nullptr;
    QLabel* RaumPanel = nullptr;
    QLabel* HinweiseLabel = nullptr;
    QListWidget* ProblemListe = nullptr;
    QPushButton* AusfuehrenBtn = nullptr;
    QPushButton* UndoBtn = nullptr;
    QPushButton* DruckenBtn = nullptr;
    QPushButton* AbbrechenBtn = nullptr;
    QPushButton* SchliessenBtn = nullptr;
    QPushButton* HilfeBtn = nullptr;
    QLabel* StatusLabel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildSelectionPage();
    QWidget* buildParameterPage();
    QWidget* buildChainPage();
    void showMemos();
    void setChainCommandsEnabled(bool on);
    void beginSearch();
    void endSearch();
    void evaluateAndList();
    void askForRestart();
    void LoadLayout();
    void SaveLayout();

    tdaten2* m_plan = nullptr;
    int m_mode = 1;
    std::size_t m_entity = 0;
    TAuswahlMenge m_selection{};
    std::string m_helpPage;
    int m_current = 0;
    bool m_searching = false;
    bool m_closed = false;
};

// Creates, prepares and shows the dialog modally through the dialog service; with startAtOnce
// the search runs before the window shows.
void ShowSwapSearchDialog(QWidget* owner, tdaten2& plan, int mode, std::size_t slot, std::size_t entity,
                          bool startAtOnce);

} // namespace korva
