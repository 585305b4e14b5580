#pragma once
// The windows "Verlegungsketten" (`Tkettenfenster`) and "Tauschkette" (`TStdTausch`): a page
// of search parameters and a page of the chains found, with the plan of the class and of the
// teacher of the selected step beside the lists. The search runs whenever the chain page is
// shown; it handles pending messages and stops on "Abbrechen". The logic is
// relocation_chain_logic.

#include "substdialogs/relocation_chain_logic.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTimer;

namespace korva {

class tnewinifile;
class teinfachplan3;
struct tdaten2;

// "&Gewichte ...": the options dialog on its weights alone, which steer the rating of chains. The
// main window installs it (it lives above this library); without it the button is disabled.
using ChainWeightsEditor = std::function<void(QWidget* owner)>;
void SetChainWeightsEditor(ChainWeightsEditor editor);

// What both windows share: the two pages, the lists, the plans and the search with "Abbrechen".
class ChainWindowBase : public QDialog {
    Q_OBJECT
public:
    ChainWindowBase(QWidget* owner, SubstContext& ctx, TTagesplan& day, tnewinifile* ini, const char* section);
    ~ChainWindowBase() override;

    QTabWidget* pages() const { return m_pages; }
    QListWidget* chainList() const { return m_chainList; }
    QListWidget* stepList() const { return m_stepList; }
    QPushButton* executeButton() const { return m_execute; }
    QPushButton* stopButton() const { return m_stop; }
    QSpinBox* daysBeforeEdit() const { return m_before; }
    QSpinBox* daysAfterEdit() const { return m_after; }
    QSpinBox* lengthEdit() const { return m_length; }
    QCheckBox* weekBox() const { return m_week; }
    teinfachplan3* classPlan() const { return m_classPlan; }
    teinfachplan3* teacherPlan() const { return m_teacherPlan; }
    const ChainParameters& parameters() const { return m_parameters; }
    // "Abbrechen" as the poll sees it (tests press it through the button).
    void requestStop() { m_stopRequested = true; }
    // The arrows drawn over the class plan for the selected chain and over the teacher plan for
    // the selected step.
    const std::vector<ChainArrow>& classArrows() const { return m_classArrows; }
    ChainArrow stepArrow() const { return m_stepArrow; }
    QSplitter* listSplitter() const { return m_lists; }
    QSplitter* planSplitter() const { return m_plans; }
    QSplitter* panelSplitter() const { return m_vertical; }

protected:
    QWidget* parameterPage() const { return m_parameterPage; }
    void buildPages(const QString& parameterCaption, const QString& chainCaption, const QString& lengthText,
                    int minLength);
    // The poll handed to the search.
    ChainSearchPoll poll();
    void showChains(const std::vector<std::string>& lines, std::size_t count);
    void showSteps(const std::vector<std::string>& lines);
    void showPlans(std::size_t entry, std::size_t klasse, std::size_t teacher);
    // The teacher plan beside the class plan, back in the share it had (or the stored one).
    void setTeacherPlanShown(bool shown);
    void readControls();
    // The chain's steps, the class plan with its arrows; `chain` 0 hides the teacher plan.
    void showChain(std::size_t entry, const TKette* chain, const std::vector<std::string>& steps);
    void stepClicked();
    void closeEvent(QCloseEvent* event) override;
    // The plans are refitted a moment after the size changed, and the arrows drawn again.
    void resizeEvent(QResizeEvent* event) override;
    // Keeps the panel and window sizes for the settings file.
    void done(int result) override;
    // Shown, the stored shares are laid out on the splitters' real widths.
    void showEvent(QShowEvent* event) override;
    // The chain and step lists as wide as their longest lines, the window wider for them as far
    // as the screen allows.
    void fitLists();
    virtual void runSearch() = 0;
    virtual void chainClicked() = 0;

    SubstContext& m_ctx;
    TTagesplan& m_day;
    tnewinifile* m_ini;
    const char* m_section;
    ChainParameters m_parameters;
    bool m_stopRequested = false;
    bool m_sharesLaidOut = false;
    QTabWidget* m_pages = nullptr;
    QWidget* m_parameterPage = nullptr;
    QWidget* m_chainPage = nullptr;
    QSpinBox* m_before = nullptr;
    QSpinBox* m_after = nullptr;
    QSpinBox* m_length = nullptr;
    QCheckBox* m_week = nullptr;
    QListWidget* m_chainList = nullptr;
    QListWidget* m_stepList = nullptr;
    QPushButton* m_execute = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_help = nullptr;
    QLabel* m_searching = nullptr;
    teinfachplan3* m_classPlan = nullptr;
    teinfachplan3* m_teacherPlan = nullptr;
    std::unique_ptr<tdaten2> m_weekPlan;
    std::int32_t m_weekStart = 0;
    QSplitter* m_lists = nullptr;
    QSplitter* m_plans = nullptr;
    QSplitter* m_vertical = nullptr;
    std::size_t m_shownEntry = 0;
    const TKette* m_shownChain = nullptr;
    std::vector<ChainArrow> m_classArrows;
    ChainArrow m_stepArrow;
    QTimer* m_refit = nullptr;
};

class Tkettenfenster : public ChainWindowBase {
    Q_OBJECT
public:
    Tkettenfenster(QWidget* owner, SubstContext& ctx, TTagesplan& day, std::size_t entry, tnewinifile* ini);

    // An entry that takes no chain: the window is not shown.
    bool valid() const { return m_search.valid(); }
    RelocationChainSearch& search() { return m_search; }
    QCheckBox* laterDaysBox() const { return m_later; }
    QPushButton* weightsButton() const { return m_weights; }
    // "&Ausführen" with the selected chain; the window closes with OK.
    void executeClick();
    std::size_t entry() const { return m_search.entry(); }

protected:
    void runSearch() override;
    void chainClicked() override;

private:
    RelocationChainSearch m_search;
    QCheckBox* m_later = nullptr;
    QPushButton* m_weights = nullptr;
};

class TStdTausch : public ChainWindowBase {
    Q_OBJECT
public:
    // entry 0: a new swap.
    TStdTausch(QWidget* owner, SubstContext& ctx, TTagesplan& day, std::size_t entry, tnewinifile* ini);

    bool valid() const { return m_swap.valid(); }
    LessonSwap& swap() { return m_swap; }
    QLineEdit* classEdit() const { return m_class; }
    QLineEdit* periodEdit() const { return m_period; }
    QLabel* validationLabel() const { return m_validation; }
    QPushButton* deleteButton() const { return m_delete; }
    // Takes over typed class and period (as leaving the edits does); a text that names nothing
    // opens the selection window of its kind.
    void takeInput();
    void takeClass();
    void takePeriod();
    // A double click on the edits: the selection window at once.
    void chooseClass();
    void choosePeriod();
    void executeClick();
    void deleteClick();

protected:
    void runSearch() override;
    void chainClicked() override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateValidation();
    void showInput(bool klasse);

    LessonSwap m_swap;
    QLineEdit* m_class = nullptr;
    QLineEdit* m_period = nullptr;
    QLabel* m_validation = nullptr;
    QPushButton* m_delete = nullptr;
};

} // namespace korva
