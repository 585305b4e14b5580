/*
 * Shows chains of lesson moves for a substitution entry and carries out the one selected, in one
 * window for relocation chains and one for lesson swaps. The shared base builds the parameter page
 * and the chain page, keeps the splitter shares and draws the plans with their arrows; the two
 * windows add their own search, input and execution. A search fills the class plan, then the chain
 * list; the selected chain gives the steps and the class arrows, and the selected step gives the
 * teacher plan with its arrow. The search runs in the user interface thread and lets events
 * through by the poll callback, so clicks can arrive in the middle of it.
 */
#include "substdialogs/qt_relocation_chain_window.h"

#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_plan_fonts.h"
#include "planviews/qt_week_plan_grid.h"
#include "platform/dialog_service.h"
#include "platform/qt_form_window.h"
#include "platform/qt_text.h"
#include "substdata/day_records.h"
#include "substdialogs/plan_week_logic.h"
#include "substdialogs/substitution_plan_overlay.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <QVBoxLayout>

namespace korva {

namespace {

// Entries count from 1 up to and including EintragZahl; 0 means no entry.
bool validEntry(const TTagesplan& day, std::size_t entry) { return entry >= 1 && entry <= day.EintragZahl; }

// Built on the first call, so an editor can be set from another file's start-up code whatever the
// order of initialisation.
ChainWeightsEditor& weightsEditor()
{
    static ChainWeightsEditor editor;
    return editor;
}

// The warnings of a carried-out chain, as after choosing a substitute.
void showWarnings(const SubstitutionWarnings& warnings)
{
    const std::string text = FormatSubstitutionWarnings(warnings);
    if (!text.empty())
        platform::dialogs().message({text, {}, platform::MessageIcon::Warning});
}

} // namespace

// To be set before a Tkettenfenster is built: its constructor enables the weights button by
// whether an editor exists at that moment.
void SetChainWeightsEditor(ChainWeightsEditor editor) { weightsEditor() = std::move(editor); }

ChainWindowBase::ChainWindowBase(QWidget* owner, SubstContext& ctx, TTagesplan& day, tnewinifile* ini,
                                 const char* section)
    : QDialog(owner)
    , m_ctx(ctx)
    , m_day(day)
    , m_ini(ini)
    , m_section(section)
{
    ApplyLabelFont(*this);
    // Without a settings file the parameters keep their defaults, except that the swap window
    // starts with no days after the substitution day.
    if (ini) {
        // Without a screen a rectangle of 10000 by 10000 stands in for its size.
        const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                              : QRect(0, 0, 10000, 10000);
        m_parameters = ReadChainParameters(*ini, section, screen.width(), screen.height());
    } else if (std::string(section) == kSwapSection)
        m_parameters.daysAfter = 0;
    resize(m_parameters.width, m_parameters.height);
    m_weekStart = WeekStartOfDay(ctx, day);
    // Each resize starts this timer anew, so a window being dragged redraws its plans and arrows
    // once, 100 ms after the last change, and not at each step.
    m_refit = new QTimer(this);
    m_refit->setSingleShot(true);
    m_refit->setInterval(100);
    connect(m_refit, &QTimer::timeout, this, [this] {
        // On the parameter page, or with the class plan out of view, there is nothing to draw
        // again.
        if (m_pages && m_pages->currentWidget() == m_chainPage && m_classPlan->isVisible())
            chainClicked();
    });
}

ChainWindowBase::~ChainWindowBase() = default;

// Called from the constructors of the derived windows, which know the captions and the shortest
// chain. The execute and close buttons stay without text here, and execute, close and help without
// an object name or a full set of connections; the derived constructor completes them.
void ChainWindowBase::buildPages(const QString& parameterCaption, const QString& chainCaption,
                                 const QString& lengthText, int minLength)
{
    auto* outer = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(m_pages, 1);

    m_parameterPage = new QWidget(m_pages);
    auto* form = new QFormLayout(m_parameterPage);
    m_before = new QSpinBox(m_parameterPage);
    m_before->setObjectName(QStringLiteral("vortagedit"));
    m_before->setRange(0, 5);
    // A stored number above 5 is shown as 5, and the next readControls() takes the 5 into the
    // parameters.
    m_before->setValue(std::min(m_parameters.daysBefore, 5));
    form->addRow(QString::fromUtf8("Maximalzahl an Unterrichtstagen vor dem Vertretungstag"), m_before);
    m_after = new QSpinBox(m_parameterPage);
    m_after->setObjectName(QStringLiteral("nachtagedit"));
    m_after->setRange(0, 5);
    m_after->setValue(std::min(m_parameters.daysAfter, 5));
    form->addRow(QString::fromUtf8("Maximalzahl an Unterrichtstagen nach dem Vertretungstag"), m_after);
    m_length = new QSpinBox(m_parameterPage);
    m_length->setObjectName(QStringLiteral("kettmaxedit"));
    m_length->setRange(minLength, 5);
    // With a shortest length of 2, as for swaps, a stored 1 becomes 2 and a stored 9 becomes 5.
    m_length->setValue(std::clamp(m_parameters.maxLength, minLength, 5));
    form->addRow(lengthText, m_length);
    m_week = new QCheckBox(QString::fromUtf8("Keine Verlegung über das Wochenende erlaubt"), m_parameterPage);
    m_week->setObjectName(QStringLiteral("wochbox"));
    m_week->setChecked(m_parameters.withinWeek);
    form->addRow(m_week);
    // Connected after all the controls have their values: readControls() copies all of them back,
    // so an earlier signal would overwrite parameters not yet shown.
    for (QSpinBox* box : {m_before, m_after, m_length})
        connect(box, &QSpinBox::valueChanged, this, [this] { readControls(); });
    connect(m_week, &QCheckBox::toggled, this, [this] { readControls(); });
    m_pages->addTab(m_parameterPage, parameterCaption);

    m_chainPage = new QWidget(m_pages);
    auto* chainLayout = new QVBoxLayout(m_chainPage);
    auto* lists = new QSplitter(Qt::Horizontal, m_chainPage);
    m_lists = lists;
    m_chainList = new QListWidget(lists);
    m_chainList->setObjectName(QStringLiteral("kettenbox"));
    m_stepList = new QListWidget(lists);
    m_stepList->setObjectName(QStringLiteral("detailbox"));
    lists->addWidget(m_chainList);
    lists->addWidget(m_stepList);
    // A window width of 800 and a share of 300 give 300 and 500. The lower limit of 10 keeps the
    // second list from a negative size when the share exceeds the width.
    lists->setSizes({m_parameters.split3, std::max(10, m_parameters.width - m_parameters.split3)});
    auto* plans = new QSplitter(Qt::Horizontal, m_chainPage);
    m_plans = plans;
    m_classPlan = new teinfachplan3(plans);
    m_classPlan->setObjectName(QStringLiteral("plank"));
    m_teacherPlan = new teinfachplan3(plans);
    m_teacherPlan->setObjectName(QStringLiteral("plan1"));
    // Hidden until a step with a teacher is selected; setTeacherPlanShown() then gives it its
    // share.
    m_teacherPlan->hide();
    plans->addWidget(m_classPlan);
    plans->addWidget(m_teacherPlan);
    plans->setSizes({m_parameters.split2, std::max(10, m_parameters.width - m_parameters.split2)});
    // The class plan's share counts only while both plans show.
    connect(plans, &QSplitter::splitterMoved, this, [this] {
        if (!m_teacherPlan->isHidden() && m_plans->sizes().value(0) > 0)
            m_parameters.split2 = m_plans->sizes().value(0);
    });
    auto* vertical = new QSplitter(Qt::Vertical, m_chainPage);
    m_vertical = vertical;
    vertical->addWidget(lists);
    vertical->addWidget(plans);
    vertical->setSizes({m_parameters.split1, std::max(10, m_parameters.height - m_parameters.split1)});
    chainLayout->addWidget(vertical, 1);
    m_pages->addTab(m_chainPage, chainCaption);
    connect(m_chainList, &QListWidget::currentRowChanged, this, [this] { chainClicked(); });
    connect(m_stepList, &QListWidget::currentRowChanged, this, [this] { stepClicked(); });

    auto* buttons = new QHBoxLayout;
    m_searching = new QLabel(this);
    m_searching->hide();
    buttons->addWidget(m_searching, 1);
    m_stop = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_stop->setObjectName(QStringLiteral("abbrechenbt"));
    m_stop->hide();
    connect(m_stop, &QPushButton::clicked, this, [this] { requestStop(); });
    buttons->addWidget(m_stop);
    m_execute = new QPushButton(this);
    // Stays disabled until a search has found a chain.
    m_execute->setEnabled(false);
    buttons->addWidget(m_execute);
    m_close = new QPushButton(this);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_close);
    m_help = new QPushButton(QStringLiteral("&Hilfe"), this);
    buttons->addWidget(m_help);
    outer->addLayout(buttons);
}

void ChainWindowBase::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs at the first showing alone; a later one would undo the shares the user has dragged
    // since.
    if (m_sharesLaidOut || !m_lists)
        return;
    m_sharesLaidOut = true;
    // The share given before the layout was scaled to the splitter's smaller width, and each
    // opening stored a narrower list than the last: the stored width is the chain list's own.
    const int stored = m_parameters.split3;
    const int total = m_lists->width() - m_lists->handleWidth();
    // Above 20 the range from 10 to total - 10 is not empty, as std::clamp requires. A stored 300
    // in a total of 700 gives 300 and 400.
    if (total > 20)
        m_lists->setSizes({std::clamp(stored, 10, total - 10), std::max(10, total - stored)});
    fitLists();
    // A window placed beside a cell with its stored size may reach past the screen's edge.
    platform::keepOnScreenOnceShown(*this);
}

// Makes room for the longest line of both lists, first by widening the window as far as the screen
// allows, then by moving the splitter. For chains of 300, a handle of 5 and steps of 400 in a room
// of 600, the window grows by up to 105.
void ChainWindowBase::fitLists()
{
    // Before the window shows, the widths are not yet laid out. A search run from the constructor
    // ends here, and showEvent() calls again.
    if (!m_lists || !isVisible())
        return;
    // The scroll bar's width is counted even while none shows, so that one appearing later does
    // not cover the end of a line.
    const auto need = [](const QListWidget* list) {
        int widest = 0;
        for (int r = 0; r < list->count(); ++r)
            widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->item(r)->text()));
        return widest + 2 * list->frameWidth() + 2 * list->spacing() + 12 +
               list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    };
    const int chains = need(m_chainList);
    const int steps = need(m_stepList);
    const int handle = m_lists->handleWidth();
    int room = m_lists->width();
    const int wanted = chains + handle + steps;
    if (wanted > room) {
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const int frame = frameGeometry().width() - width();
        // The available width is that of the contents, so the window frame is taken off the
        // screen's.
        const int available = screen ? screen->availableGeometry().width() - frame : width();
        const int grow = std::min(wanted - room, std::max(0, available - width()));
        if (grow > 0) {
            resize(width() + grow, height());
            room += grow;
            // Grown to the right, the window would push its plans past the screen's edge.
            platform::keepOnScreenOnceShown(*this);
        }
    }
    const QList<int> sizes = m_lists->sizes();
    const int current = sizes.value(0);
    // The chains first: the steps keep at least a third when both cannot have their lines.
    const int most = std::max(10, room - handle - std::min(steps, room / 3));
    // A chain list already wider than its lines is not narrowed to them. With a room of 600, a
    // handle of 5 and long steps, most is 395: chains needing 450 get 395 and the steps 200.
    const int first = std::clamp(std::max(current, chains), 10, most);
    if (first != current || sizes.value(1) != room - handle - first)
        m_lists->setSizes({first, std::max(10, room - handle - first)});
}

void ChainWindowBase::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The check lets a resize that comes before the timer exists pass. Starting a running timer
    // begins its 100 ms again.
    if (m_refit)
        m_refit->start();
}

// Gives the search its callback: each call handles the waiting events, so a click on the stop
// button or a closing of the window gets through, and then returns false if a stop was asked for.
// The callback holds this window's pointer and must not outlive it. The stop flag is cleared
// first, or a stop of the previous search would end the new one at its first poll.
ChainSearchPoll ChainWindowBase::poll()
{
    m_stopRequested = false;
    // The chains shown go with the search; a click during it shows nothing of them.
    m_shownChain = nullptr;
    return [this] {
        QApplication::processEvents();
        return !m_stopRequested;
    };
}

void ChainWindowBase::readControls()
{
    m_parameters.daysBefore = m_before->value();
    m_parameters.daysAfter = m_after->value();
    m_parameters.maxLength = m_length->value();
    // A disabled box is not read, so withinWeek keeps the value it had when the box was disabled.
    if (m_week->isEnabled())
        m_parameters.withinWeek = m_week->isChecked();
}

void ChainWindowBase::showChains(const std::vector<std::string>& lines, std::size_t count)
{
    {
        // Clearing, filling and selecting would each report a new row and draw plans for a
        // half-filled list. The blocker ends with this block, and one chainClicked() follows.
        const QSignalBlocker quiet(m_chainList);
        m_chainList->clear();
        for (const std::string& line : lines)
            m_chainList->addItem(platform::toQString(line));
        if (count > 0)
            m_chainList->setCurrentRow(0);
    }
    // Events run during a search, so the user may have gone back to the parameter page meanwhile;
    // the button then stays disabled.
    m_execute->setEnabled(count > 0 && m_pages->currentWidget() == m_chainPage);
    // The first chain's steps and plans are shown at once.
    chainClicked();
    fitLists();
}

// Fills the list without signals, so the first step is selected but not shown; showChain() calls
// stepClicked() for that.
void ChainWindowBase::showSteps(const std::vector<std::string>& lines)
{
    const QSignalBlocker quiet(m_stepList);
    m_stepList->clear();
    for (const std::string& line : lines)
        m_stepList->addItem(platform::toQString(line));
    if (!lines.empty())
        m_stepList->setCurrentRow(0);
}

// Keeps the pointer without owning the chain, so the chain must stay in place until another one is
// shown or poll() drops it. A null chain clears the arrows and hides the teacher plan, while the
// class plan keeps its contents.
void ChainWindowBase::showChain(std::size_t entry, const TKette* chain, const std::vector<std::string>& steps)
{
    m_shownEntry = entry;
    m_shownChain = chain;
    m_classArrows.clear();
    showSteps(steps);
    if (!chain) {
        m_stepArrow = {};
        setTeacherPlanShown(false);
        return;
    }
    // The plan is painted afresh so that the previous chain's arrows go.
    m_classPlan->Repaint();
    // An entry outside the day's range gives slot 0 instead of a read beyond the entries.
    const std::size_t entrySlot = validEntry(m_day, entry) ? m_day.Eintraege[entry].Slot : 0;
    m_classArrows = ChainClassArrows(*chain, entrySlot);
    for (const ChainArrow& a : m_classArrows)
        m_classPlan->DrawArrow(static_cast<int>(a.from), static_cast<int>(a.to), 1, 0, 1, 0x000000);
    // Comes last, since it reads the row showSteps() selected and the chain stored above.
    stepClicked();
}

void ChainWindowBase::stepClicked()
{
    // Step 0 stands for no step: no chain is shown, or the line belongs to none.
    const std::size_t step = m_shownChain ? ChainStepOfLine(*m_shownChain, m_stepList->currentRow()) : 0;
    if (!step) {
        m_stepArrow = {};
        setTeacherPlanShown(false);
        return;
    }
    // Class 0 leaves the class plan alone, so the arrows of the whole chain stay while the teacher
    // plan changes from step to step.
    showPlans(m_shownEntry, 0, m_shownChain->Schritt[step].Lehrer);
    const std::size_t entrySlot = validEntry(m_day, m_shownEntry) ? m_day.Eintraege[m_shownEntry].Slot : 0;
    m_stepArrow = ChainStepArrow(*m_shownChain, step, entrySlot);
    // Drawn after showPlans(), whose repainting of the teacher plan would wipe the arrow away.
    m_teacherPlan->DrawArrow(static_cast<int>(m_stepArrow.from), static_cast<int>(m_stepArrow.to), 1, 0, 1, 0x000000);
}

// Fills either plan or both for the week of the substitution day. Class 0 leaves the class plan as
// it is, whereas teacher 0 hides the teacher plan.
void ChainWindowBase::showPlans(std::size_t entry, std::size_t klasse, std::size_t teacher)
{
    // Built at the first need and kept for the window's life; both grids point into this one copy.
    // If none can be built, the plans stay as they are.
    if (!m_weekPlan)
        m_weekPlan = BuildPlanWeekCopy(m_ctx, m_day, m_weekStart);
    if (!m_weekPlan)
        return;
    if (klasse) {
        m_classPlan->AttachPlanData(m_weekPlan.get(), plankind::Class, nullptr, nullptr, 0, static_cast<int>(klasse));
        m_classPlan->UpdateView(refresh::Everything);
        // The changes are laid over the plan after UpdateView() has drawn the plain week, which
        // would otherwise cover them.
        FillPlanGridWithSubstitutions(m_ctx, m_day, entry, plankind::Class, m_weekStart, *m_classPlan, klasse);
        m_classPlan->Repaint();
        m_classPlan->show();
    }
    setTeacherPlanShown(teacher != 0);
    if (teacher) {
        m_teacherPlan->AttachPlanData(m_weekPlan.get(), plankind::Teacher, nullptr, nullptr, 1,
                                      static_cast<int>(teacher));
        m_teacherPlan->UpdateView(refresh::Everything);
        FillPlanGridWithSubstitutions(m_ctx, m_day, entry, plankind::Teacher, m_weekStart, *m_teacherPlan, teacher);
        m_teacherPlan->Repaint();
    }
}

void ChainWindowBase::setTeacherPlanShown(bool shown)
{
    // Going from one teacher to the next must not set the shares again. isHidden() is asked
    // because isVisible() would be false as long as the window itself is not shown.
    if (shown == !m_teacherPlan->isHidden())
        return;
    if (!shown) {
        // The share is read before hiding, since a splitter reports 0 for a hidden widget.
        if (m_plans->sizes().value(0) > 0 && m_plans->sizes().value(1) > 0)
            m_parameters.split2 = m_plans->sizes().value(0);
        m_teacherPlan->hide();
        return;
    }
    // A splitter gives a widget shown again no more than its size hint: the teacher plan would
    // be a narrow strip beside a class plan that took the whole width meanwhile.
    m_teacherPlan->show();
    const QList<int> sizes = m_plans->sizes();
    int total = 0;
    for (int size : sizes)
        total += size;
    // Before the first layout the sizes may add up to 0; the window width then stands in, and the
    // splitter scales the shares later.
    if (total <= 0)
        total = std::max(20, m_parameters.width);
    // Each plan keeps at least a quarter. Of a total of 800, a remembered class share of 700
    // becomes 600, leaving 200 for the teacher.
    const int classWidth = std::clamp(m_parameters.split2, total / 4, total - total / 4);
    m_plans->setSizes({classWidth, total - classWidth});
}

void ChainWindowBase::closeEvent(QCloseEvent* event)
{
    // A search still running sees this at its next poll and stops.
    m_stopRequested = true;
    QDialog::closeEvent(event);
}

// The way out for execute, close and Escape alike: stops a running search and stores the
// parameters, the shares and the window size before the dialog closes. Without a settings file
// nothing is stored.
void ChainWindowBase::done(int result)
{
    m_stopRequested = true;
    if (m_ini) {
        readControls();
        // A splitter that was never laid out reports nothing; the stored size stays then.
        const auto first = [](QSplitter* splitter, int fallback) {
            const QList<int> sizes = splitter->sizes();
            return !sizes.isEmpty() && sizes.first() > 0 ? std::clamp(sizes.first(), 10, 1000) : fallback;
        };
        m_parameters.split1 = first(m_vertical, m_parameters.split1);
        // With the teacher plan hidden the class plan has the whole width, which is not a share;
        // the remembered one is stored instead.
        if (!m_teacherPlan->isHidden())
            m_parameters.split2 = first(m_plans, m_parameters.split2);
        m_parameters.split3 = first(m_lists, m_parameters.split3);
        m_parameters.width = std::max(10, width());
        m_parameters.height = std::max(10, height());
        WriteChainParameters(*m_ini, m_section, m_parameters);
    }
    QDialog::done(result);
}

// --- relocation chains ---

Tkettenfenster::Tkettenfenster(QWidget* owner, SubstContext& ctx, TTagesplan& day, std::size_t entry,
                               tnewinifile* ini)
    : ChainWindowBase(owner, ctx, day, ini, kChainSection)
    , m_search(ctx, day, entry)
{
    setObjectName(QStringLiteral("Tkettenfenster"));
    setWindowTitle(platform::toQString(m_search.caption()));
    buildPages(QStringLiteral("Parameter"), QStringLiteral("Ketten"),
               QString::fromUtf8("Maximale Länge der Vertretungskette"), 1);
    m_later = new QCheckBox(QString::fromUtf8("Auch Verlegung auf spätere Tage erlaubt"), parameterPage());
    m_later->setObjectName(QStringLiteral("nacherlaubtbox"));
    // The box says the opposite of the parameter: ticked means onlyEarlier is false.
    // readControls() does not know this box, so its own connection below keeps the two in step.
    m_later->setChecked(!m_parameters.onlyEarlier);
    // The cast relies on buildPages() having given the page a QFormLayout.
    static_cast<QFormLayout*>(parameterPage()->layout())->addRow(m_later);
    connect(m_later, &QCheckBox::toggled, this, [this](bool on) { m_parameters.onlyEarlier = !on; });
    m_weights = new QPushButton(QStringLiteral("&Gewichte ..."), parameterPage());
    m_weights->setObjectName(QStringLiteral("Gewbutton"));
    m_weights->setEnabled(static_cast<bool>(weightsEditor()));
    static_cast<QFormLayout*>(parameterPage()->layout())->addRow(m_weights);
    connect(m_weights, &QPushButton::clicked, this, [this] {
        // Asked again at the click, as the editor may have been taken away since the button was
        // enabled.
        if (weightsEditor())
            weightsEditor()(this);
    });
    m_execute->setText(QString::fromUtf8("&Ausführen"));
    m_execute->setObjectName(QStringLiteral("BitBtn1"));
    m_close->setText(QString::fromUtf8("&Schließen"));
    connect(m_execute, &QPushButton::clicked, this, [this] { executeClick(); });
    // A double click on a chain carries it out, as OK would.
    connect(m_chainList, &QListWidget::itemDoubleClicked, this, [this] { executeClick(); });
    connect(m_help, &QPushButton::clicked, this, [] { OpenManualPage(2, "v_vertretungskette.html"); });
    BindManualKey(*this, *m_help);
    // Chosen before currentChanged is connected, so this change starts no search; the constructor
    // starts the first one itself at its end.
    m_pages->setCurrentIndex(1);
    // Coming back to the chain page searches anew with the parameters as they then stand; leaving
    // it disables execution, because the chain to be carried out is no longer in view.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            runSearch();
        else
            m_execute->setEnabled(false);
    });
    if (valid())
        runSearch();
}

// Takes over the controls, stores them and searches; the call returns when the search is finished
// or stopped. Chains found by then are listed in either case.
void Tkettenfenster::runSearch()
{
    readControls();
    if (m_ini)
        WriteChainParameters(*m_ini, kChainSection, m_parameters);
    m_searching->setText(QStringLiteral("Suche läuft ..."));
    m_searching->show();
    m_stop->show();
    m_search.search(m_parameters, poll());
    m_stop->hide();
    m_searching->hide();
    const TVertretungseintrag& e = m_day.Eintraege[m_search.entry()];
    // The class plan is filled before showChains(), which draws the first chain's arrows on it;
    // the other way round the filling would wipe them out.
    showPlans(m_search.entry(), e.Klasse, 0);
    showChains(m_search.chainLines(), m_search.count());
    if (m_search.count() == 0)
        showSteps({});
}

void Tkettenfenster::chainClicked()
{
    const int row = m_chainList->currentRow();
    // Row -1 means nothing is selected. A row beyond the number of chains has no chain behind it
    // and clears the display like an empty list.
    if (row < 0 || static_cast<std::size_t>(row) >= m_search.count()) {
        showChain(m_search.entry(), nullptr, {});
        return;
    }
    // Rows count from 0 and chains from 1, so row 2 shows Ketten[3].
    const std::size_t chain = static_cast<std::size_t>(row) + 1;
    showChain(m_search.entry(), &m_search.chains().Ketten[chain], m_search.stepLines(chain));
}

void Tkettenfenster::executeClick()
{
    const int row = m_chainList->currentRow();
    // A double click gets here without the execute button, so the row is checked again even though
    // the button is disabled when there are no chains.
    if (row < 0 || static_cast<std::size_t>(row) >= m_search.count())
        return;
    // If the chain cannot be carried out, the window stays open with its list. On success the
    // warnings come first, while the window still stands behind them.
    if (m_search.execute(static_cast<std::size_t>(row) + 1)) {
        showWarnings(m_search.warnings());
        accept();
    }
}

// --- lesson swaps ---

TStdTausch::TStdTausch(QWidget* owner, SubstContext& ctx, TTagesplan& day, std::size_t entry, tnewinifile* ini)
    : ChainWindowBase(owner, ctx, day, ini, kSwapSection)
    , m_swap(ctx, day, entry)
{
    setObjectName(QStringLiteral("TStdTausch"));
    setWindowTitle(QStringLiteral("Tauschkette"));
    buildPages(QStringLiteral("Klasse/Parameter"), QStringLiteral("Tauschketten"),
               QString::fromUtf8("Maximale Länge der Tauschkette"), 2);
    auto* form = static_cast<QFormLayout*>(parameterPage()->layout());
    m_class = new QLineEdit(parameterPage());
    m_class->setObjectName(QStringLiteral("kledit"));
    m_period = new QLineEdit(parameterPage());
    m_period->setObjectName(QStringLiteral("stedit"));
    // Inserted at the top, so class, period and the validation text stand above the rows
    // buildPages() made.
    form->insertRow(0, QStringLiteral("Klasse:"), m_class);
    form->insertRow(1, QStringLiteral("Stunde:"), m_period);
    m_validation = new QLabel(parameterPage());
    m_validation->setObjectName(QStringLiteral("Label3"));
    form->insertRow(2, m_validation);
    if (valid()) {
        m_class->setText(platform::toQString(m_swap.classText()));
        m_period->setText(platform::toQString(m_swap.periodText()));
        m_class->setEnabled(m_swap.inputEnabled());
        m_period->setEnabled(m_swap.inputEnabled());
        if (m_swap.permanent()) {
            // Ticked while still enabled, so that the toggled signal carries the value into
            // withinWeek; once disabled, the box is skipped by readControls().
            m_week->setChecked(true);
            m_week->setEnabled(false);
        }
    }
    // editingFinished comes on Enter and on loss of focus, so a half-typed name is not looked up
    // at each key.
    connect(m_class, &QLineEdit::editingFinished, this, [this] { takeClass(); });
    connect(m_period, &QLineEdit::editingFinished, this, [this] { takePeriod(); });
    // The filter sees the double click before the edit does; eventFilter() opens the selection
    // window on it.
    m_class->installEventFilter(this);
    m_period->installEventFilter(this);
    m_execute->setText(QString::fromUtf8("Übernehmen"));
    m_execute->setObjectName(QStringLiteral("okbutt"));
    m_close->setText(QString::fromUtf8("Schließen"));
    m_delete = new QPushButton(QString::fromUtf8("Stundentausch &löschen"), this);
    m_delete->setObjectName(QStringLiteral("loeschbt"));
    // There is something to delete only if the entry already holds a swap.
    m_delete->setVisible(valid() && !m_swap.isNewSwap());
    layout()->addWidget(m_delete);
    connect(m_execute, &QPushButton::clicked, this, [this] { executeClick(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteClick(); });
    connect(m_help, &QPushButton::clicked, this, [] { OpenManualPage(2, "v_stundentausch.html"); });
    BindManualKey(*this, *m_help);
    // As in the other window, the page is set before the connection, so no search starts here. The
    // user enters class and period first.
    m_pages->setCurrentIndex(0);
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            runSearch();
        else
            m_execute->setEnabled(false);
    });
    updateValidation();
}

// Used by a search, so a text typed but not yet taken over counts as well.
void TStdTausch::takeInput()
{
    takeClass();
    takePeriod();
}

void TStdTausch::showInput(bool klasse)
{
    // Only the edit just taken over is rewritten; the other may hold a text not yet taken.
    if (klasse)
        m_class->setText(platform::toQString(m_swap.classText()));
    else
        m_period->setText(platform::toQString(m_swap.periodText()));
    updateValidation();
}

// An empty edit clears the class, and an unchanged text is not looked up. A text that names no
// class clears it too and opens the selection window, so a wrong name does not leave the previous
// class in force unnoticed.
void TStdTausch::takeClass()
{
    if (!valid() || !m_swap.inputEnabled())
        return;
    const std::string klasse = platform::fromQString(m_class->text().trimmed());
    if (klasse.empty())
        m_swap.setClassIndex(0);
    else if (klasse != m_swap.classText() && !m_swap.setClass(klasse)) {
        m_swap.setClassIndex(0);
        // chooseClass() writes the edit itself, so the method returns without a second
        // showInput().
        chooseClass();
        return;
    }
    showInput(true);
}

// Follows takeClass(), with slot 0 meaning no period.
void TStdTausch::takePeriod()
{
    if (!valid() || !m_swap.inputEnabled())
        return;
    const std::string period = platform::fromQString(m_period->text().trimmed());
    if (period.empty())
        m_swap.setSlot(0);
    else if (period != m_swap.periodText() && !m_swap.setPeriod(period)) {
        m_swap.setSlot(0);
        choosePeriod();
        return;
    }
    showInput(false);
}

void TStdTausch::chooseClass()
{
    if (!valid() || !m_swap.inputEnabled())
        return;
    // The window starts on the class shown, so OK alone keeps it.
    auto number = static_cast<std::uint16_t>(m_swap.klasse());
    // A cancelled window or the number 0 changes nothing in the swap. After a name that was not
    // found the class is already 0, so cancelling leaves no class chosen.
    if (SelectOneEntityPreselected(*m_day.Plan, EntityKind::Classes, number) && number != 0)
        m_swap.setClassIndex(number);
    showInput(true);
}

void TStdTausch::choosePeriod()
{
    if (!valid() || !m_swap.inputEnabled())
        return;
    auto number = static_cast<std::uint16_t>(m_swap.periodNumber());
    // The swap tells which kind of period list to offer; the preselected number and the one taken
    // back are of that kind.
    if (SelectOneEntityPreselected(*m_day.Plan, m_swap.periodKind(), number) && number != 0)
        m_swap.setPeriodNumber(number);
    showInput(false);
}

bool TStdTausch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && (watched == m_class || watched == m_period)) {
        watched == m_class ? chooseClass() : choosePeriod();
        // The event ends here, or the edit would also select the word under the mouse.
        return true;
    }
    return ChainWindowBase::eventFilter(watched, event);
}

// Code 0 is the one that lets the user through to the chain page. An entry outside the day counts
// as code 1, so its search page stays closed.
void TStdTausch::updateValidation()
{
    const int code = valid() ? m_swap.validate() : 1;
    m_validation->setText(platform::toQString(LessonSwap::validationText(code)));
    m_pages->setTabEnabled(1, code == 0);
}

// Started by a change to the chain page. The input is taken and checked again first, since a text
// just taken over may make it invalid.
void TStdTausch::runSearch()
{
    takeInput();
    if (m_swap.validate() != 0) {
        // Going back also disables the execute button, through the page-change connection.
        m_pages->setCurrentIndex(0);
        return;
    }
    readControls();
    if (m_ini)
        WriteChainParameters(*m_ini, kSwapSection, m_parameters);
    // The title is set after the input was taken, so it is made from the class and period being
    // searched.
    setWindowTitle(platform::toQString(m_swap.caption()));
    m_stop->show();
    m_swap.search(m_parameters, poll());
    m_stop->hide();
    // The plan is filled before the chains are listed, so that the arrows drawn for the first
    // chain stay on it.
    showPlans(m_swap.workingEntry(), m_swap.klasse(), 0);
    showChains(m_swap.chainLines(), m_swap.count());
    if (m_swap.count() == 0)
        showSteps({});
}

void TStdTausch::chainClicked()
{
    const int row = m_chainList->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= m_swap.count()) {
        showChain(m_swap.workingEntry(), nullptr, {});
        return;
    }
    // The list's row 0 is chain 1, here and in executeClick().
    const std::size_t chain = static_cast<std::size_t>(row) + 1;
    showChain(m_swap.workingEntry(), &m_swap.chains().Ketten[chain], m_swap.stepLines(chain));
}

void TStdTausch::executeClick()
{
    const int row = m_chainList->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= m_swap.count())
        return;
    if (m_swap.execute(static_cast<std::size_t>(row) + 1)) {
        showWarnings(m_swap.warnings());
        accept();
    }
}

// The window stays open after the deletion, and the edits are opened so that another swap can be
// entered. The check is repeated because the deletion changes what it looks at.
void TStdTausch::deleteClick()
{
    m_swap.deleteSwap();
    m_delete->hide();
    m_class->setEnabled(true);
    m_period->setEnabled(true);
    updateValidation();
}

// The swap is closed before the base stores the parameters and ends the dialog, and it is told
// whether a chain was carried out. Close button and Escape count as not accepted.
void TStdTausch::done(int result)
{
    m_swap.close(result == QDialog::Accepted);
    ChainWindowBase::done(result);
}

} // namespace korva
