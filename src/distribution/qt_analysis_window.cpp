// The window "Tests und Analysen zur Unterrichtsverteilung" as a frame: the filter strip, the plan
// panel, the switching between its five pages (each built in a file of its own, qt_analysis_*_page),
// the plans shown from their lines, and printing and saving what a page shows.

#include "distribution/qt_analysis_window.h"
#include "distribution/qt_analysis_window_parts.h"

#include "checks/coupling_analysis_model.h"
#include "checks/plan_statistics.h"
#include "distribution/qt_teachers_in_couplings_window.h"
#include "distribution/qt_oversized_couplings_dialog.h"
#include "distribution/qt_index_card.h"
#include "planviews/qt_coloured_list_boxes.h"
#include "planviews/qt_colour_grid.h"
#include "planviews/qt_grid_export.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_week_plan_grid.h"
#include "planviews/view_services.h"
#include "printing/qt_string_grid_print.h"
#include "plandata/entity_kinds.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"
#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

using namespace analysis_parts;

namespace {

// Holds the five main pages together and controls what they show, compute and output. The main and
// sub-page buttons lead through SelectMainPage or SelectSubPage to ActivatePage, which takes
// filters and plan visibility from the page's record and then starts its computation in runAction.
// The filter labels work through pointers to selection sets, so an edit reaches the pages that use
// the same set. Printing, saving and exporting ask ShownPage which list, table or colour grid is
// visible and work from its contents. One window is kept at a time, through g_window.
constexpr const char* kAnalysisSection = "UVAnalyse";
constexpr const char* kAnalysisManualPage = "k_analyse_uvt.html";

// Does not own the window, which deletes itself on closing. ShowTeachingAnalysis sets it;
// closeEvent and the destructor clear it.
TUvAnalyse* g_window = nullptr;

void paintButton(QPushButton* b, bool shown)
{
    // An empty style sheet takes the grey away again and gives the button its normal look.
    b->setStyleSheet(shown ? QStringLiteral("background-color: #a0a0a4") : QString());
}

// The main pages in the order of their buttons.
constexpr std::array<AnalysisPage, 5> kMainPages = {AnalysisPage::Evaluations, AnalysisPage::Plannability,
                                                    AnalysisPage::Couplings, AnalysisPage::Parameters,
                                                    AnalysisPage::Statistics};

// A cell without an item becomes an empty text, so all rows have the same length.
std::vector<std::vector<std::string>> tableRows(const QTableWidget& table)
{
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < table.columnCount(); ++c) {
            const QTableWidgetItem* item = table.item(r, c);
            row.push_back(item ? platform::fromQString(item->text()) : std::string());
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The first row sets the width. Longer rows are cut off there, and shorter ones leave their
// remaining cells unset. The snapshot is addressed by column first, then row.
platform::GridSnapshot snapshotOf(const std::vector<std::vector<std::string>>& rows)
{
    platform::GridSnapshot grid;
    const int cols = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    grid.resize(cols, static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size() && static_cast<int>(c) < cols; ++c)
            grid.setCell(static_cast<int>(c), static_cast<int>(r), rows[r][c]);
    return grid;
}

std::vector<std::vector<std::string>> colourGridRows(const TFarbGrid_dyn& grid)
{
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < grid.GetRowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < grid.GetColCount(); ++c)
            row.push_back(grid.Cells(c, r));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Writes to chosen after an accepted dialog with a selected file; otherwise the caller's text
// stays as it was and the result is false.
bool askTextFile(QWidget* owner, std::string& chosen)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QString::fromLatin1(kAnalysisTextSaveDialogName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Text (*.TXT)"));
    dialog.setDefaultSuffix(QStringLiteral("TXT"));
    // The dialog runs through the dialog service under its fixed name, with exec passed along as a
    // callback.
    const int result =
        platform::dialogs().modal({kAnalysisTextSaveDialogName, &dialog, [&dialog] { return dialog.exec(); }});
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = platform::fromQString(dialog.selectedFiles().first());
    return true;
}

} // namespace

// The order matters: the pages and the plan panel are built first, then the start state is set,
// which already shows plans and computes statistics on those widgets. The start page is only
// brought to the front here; ShowTeachingAnalysis activates it afterwards.
TUvAnalyse::TUvAnalyse(QWidget* owner, tdaten2& plan, int startPage)
    : FormWindow<QDialog>(owner), m_plan(plan), m_sets(InitialAnalysisSets())
{
    setObjectName(QString::fromLatin1(kTeachingAnalysisWindowName));
    // The filters of the teachers-in-couplings page edit the editor's own choice.
    m_sets.sharedClasses = &SharedCouplingClasses();
    m_sets.sharedSubjects = &SharedCouplingSubjects();
    setWindowTitle(analysisQ("Auswertung, Analyse und Statistik der Unterrichtsverteilung"));
    setModal(false);
    // Closing destroys the window, so a later opening builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildFilterStrip());

    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    const char* captions[] = {"Auswertungen zur UV", "Tests zur Verplanbarkeit", "Analyse von Kopplungen",
                              "Test diverser Parametereinstellungen", "Statistik"};
    // The loop variable is captured by value, so each button keeps its own page number; numbers
    // count from 1, array and stack indices from 0.
    for (int i = 0; i < 5; ++i) {
        PageButtons[static_cast<std::size_t>(i)] = makeButton(captions[i], bar);
        PageButtons[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("PageButton%1").arg(i + 1));
        barLayout->addWidget(PageButtons[static_cast<std::size_t>(i)], 1);
        connect(PageButtons[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { SelectMainPage(i + 1); });
    }
    layout->addWidget(bar);

    auto* split = new QSplitter(Qt::Horizontal, this);
    MainPages = new QStackedWidget(split);
    MainPages->setObjectName(QStringLiteral("PageControl1"));
    // The order of these calls fixes the page numbers. ShownPage, SelectSubPage and kMainPages
    // rely on it, so a page inserted here must be added there as well.
    MainPages->addWidget(buildEvaluationPage());
    MainPages->addWidget(buildPlannabilityPage());
    MainPages->addWidget(buildCouplingPage());
    MainPages->addWidget(buildParameterPage());
    MainPages->addWidget(buildStatisticsPage());
    split->addWidget(MainPages);
    split->addWidget(buildPlanPanel());
    layout->addWidget(split, 1);

    auto* bottom = new QHBoxLayout;
    QPushButton* print = makeButton("Drucken", this, "DruckenButton");
    QPushButton* text = makeButton("In Textdatei speichen", this, "TextdateiButton");
    OptionBox = new QComboBox(this);
    OptionBox->setObjectName(QStringLiteral("OptionBox"));
    for (const char* item : {"Tabelle in Excel \xF6" "ffnen", "Tabelle im Hintergrund mit Excel drucken",
                             "Tabelle in Exceldatei speichern"})
        OptionBox->addItem(analysisQ(item));
    QPushButton* option = makeButton("Gew\xE4hlte Option ausf\xFChren", this, "OptionButton");
    QPushButton* help = makeButton("Hilfe", this, "HilfeButton");
    QPushButton* close = makeButton("Schlie\xDF" "en", this, "SchliessenButton");
    for (QWidget* w : std::initializer_list<QWidget*>{print, text, OptionBox, option})
        bottom->addWidget(w);
    bottom->addStretch();
    bottom->addWidget(help);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    connect(print, &QPushButton::clicked, this, [this] { PrintCommand(); });
    connect(text, &QPushButton::clicked, this, [this] { SaveTextCommand(); });
    connect(option, &QPushButton::clicked, this, [this] { RunOptionCommand(); });
    connect(help, &QPushButton::clicked, this, [] { ShowManualTopic(kAnalysisManualPage); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // The low 16 bits of wparam carry the page code and lparam the command; both are interpreted
    // in HandleAnalysisMessage.
    onFormMessage(MsgUVAnalyse, [this](platform::FormMessage& m) {
        HandleAnalysisMessage(static_cast<int>(m.wparam & 0xFFFF), m.lparam);
    });

    // The start: plans of class 1 and teacher 1, the first sub-pages, the statistics once.
    CellChecks[0]->setChecked(true);
    ShowPlan(1, 1);
    ShowPlan(2, 1);
    // Page 3, the couplings, starts without the plan panel, leaving it the full width.
    PlanPanel->setVisible(startPage != 3);
    PlannabilityPages->setCurrentIndex(0);
    CouplingPages->setCurrentIndex(0);
    StatisticsPages->setCurrentIndex(0);
    TeacherHoursModes[0]->setChecked(true);
    RefreshTeacherHours();
    RefreshRooms();
    RefreshLessonsPerSlot();
    embedTeachersInCouplings();
    clearChainGrids();
    TeacherGroupGridView->ResizeAndClear(5, 5, true);
    refreshChainViews();

    resize(sizeHint());
    if (programState().MainIniFile) {
        // An empty "Left" entry shows that no placement has been saved. It is read before
        // restoring, and decides below whether the window is moved to x = 20.
        const bool stored = !programState().MainIniFile->ReadString(kAnalysisSection, "Left", "").empty();
        RestoreFormPlacement(*programState().MainIniFile, *this, kAnalysisSection);
        // The first time the window opens at the left edge, below the strip as every window.
        if (!stored)
            move(20, y());
    }
    MainPages->setCurrentIndex(std::clamp(startPage, 1, 5) - 1);
    paintPageButtons();
}

// Prefers 1180 by 700 but grows where the layout needs more.
QSize TUvAnalyse::sizeHint() const { return QSize(1180, 700).expandedTo(minimumSizeHint()); }

TUvAnalyse::~TUvAnalyse()
{
    // The comparison matters because Qt deletes a closed window later, from the event loop. By
    // then a new window may be registered, and its pointer must not be cleared.
    if (g_window == this)
        g_window = nullptr;
}

QWidget* TUvAnalyse::buildFilterStrip()
{
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("FilterPanel"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < 6; ++i) {
        auto* box = new QGroupBox(analysisQ(kAnalysisFilterCaptions[i]), strip);
        box->setObjectName(QStringLiteral("FilterBox%1").arg(i + 1));
        auto* inner = new QVBoxLayout(box);
        auto* label = new QLabel(box);
        label->setObjectName(QStringLiteral("FilterLabel%1").arg(i + 1));
        label->setToolTip(analysisQ("Doppelklick: Auswahl bearbeiten"));
        // A label has no double-click signal, so the event filter catches the event and opens the
        // selection for the filter.
        label->installEventFilter(this);
        inner->addWidget(label);
        FilterBoxes[i] = box;
        FilterLabels[i] = label;
        row->addWidget(box, 1);
    }
    // Placeholder state until the first ActivatePage: the sets of group 0, all editable. It gives
    // showFilters valid pointers to work with.
    m_filterSets = AnalysisFilterSets(m_sets, 0);
    m_filterStates.fill(kFilterEditable);
    return strip;
}

QWidget* TUvAnalyse::buildPlanPanel()
{
    // Created without a parent; the splitter takes ownership when the constructor adds the panel.
    PlanPanel = new QWidget;
    PlanPanel->setObjectName(QStringLiteral("PlanPanel"));
    auto* layout = new QVBoxLayout(PlanPanel);
    ClassPlan = new teinfachplan3(PlanPanel);
    ClassPlan->setObjectName(QStringLiteral("kplan"));
    ClassPlan->AttachPlanData(&m_plan, EntityKind::Classes, nullptr, nullptr, 1, 1);
    TeacherPlan = new teinfachplan3(PlanPanel);
    TeacherPlan->setObjectName(QStringLiteral("lplan"));
    TeacherPlan->AttachPlanData(&m_plan, EntityKind::Teachers, nullptr, nullptr, 1, 1);
    layout->addWidget(ClassPlan, 1);
    layout->addWidget(TeacherPlan, 1);
    PlanPanel->setMinimumWidth(260);
    return PlanPanel;
}

// --- pages

int TUvAnalyse::ShownMainPage() const { return MainPages->currentIndex() + 1; }

// Translates the stack positions into the page value. For pages 2, 3 and 5 it returns the visible
// sub-page and not the main page's own value, which runAction depends on.
AnalysisPage TUvAnalyse::ShownPage() const
{
    switch (ShownMainPage()) {
    case 2: return PlannabilityPages->currentIndex() == 0 ? AnalysisPage::PossibleSubjects : AnalysisPage::UrgentUnits;
    case 3:
        return CouplingPages->currentIndex() == 0 ? AnalysisPage::TeachersInCouplings : AnalysisPage::CouplingChains;
    case 4: return AnalysisPage::Parameters;
    case 5: {
        constexpr AnalysisPage subs[] = {AnalysisPage::TeacherHours, AnalysisPage::SubjectHours,
                                         AnalysisPage::LessonsPerSlot, AnalysisPage::Rooms};
        // The clamp keeps the array access in range even if the stack reports -1 because it has no
        // page.
        return subs[std::clamp(StatisticsPages->currentIndex(), 0, 3)];
    }
    default: return AnalysisPage::Evaluations;
    }
}

void TUvAnalyse::paintPageButtons()
{
    for (int i = 0; i < 5; ++i)
        paintButton(PageButtons[static_cast<std::size_t>(i)], MainPages->currentIndex() == i);
    const std::pair<const std::vector<QPushButton*>*, QStackedWidget*> groups[] = {
        {&m_plannabilityButtons, PlannabilityPages}, {&m_couplingButtons, CouplingPages},
        {&m_statisticsButtons, StatisticsPages}};
    // In each group, button i belongs to page i of its stack. Sub-page buttons keep their
    // highlight while another main page is in front.
    for (const auto& [buttons, pages] : groups)
        for (std::size_t i = 0; i < buttons->size(); ++i)
            paintButton((*buttons)[i], pages && pages->currentIndex() == static_cast<int>(i));
}

void TUvAnalyse::SelectMainPage(int page)
{
    // Numbers outside 1 to 5 go to the nearest page. The stack must be switched before
    // ActivatePage, because runAction may ask ShownPage for the visible sub-page.
    page = std::clamp(page, 1, 5);
    MainPages->setCurrentIndex(page - 1);
    paintPageButtons();
    ActivatePage(kMainPages[static_cast<std::size_t>(page - 1)]);
}

void TUvAnalyse::ShowPageWithoutRunning(int page)
{
    // Changes the visible page and the button colours alone. The filter strip, m_activePage and
    // the plan panel stay as the last activation left them.
    MainPages->setCurrentIndex(std::clamp(page, 1, 5) - 1);
    paintPageButtons();
}

void TUvAnalyse::SelectSubPage(AnalysisPage page)
{
    // Sets both stacks, since a sub-page can be requested while another main page is in front.
    // Values without a sub-page leave the stacks alone but are still activated below.
    switch (page) {
    case AnalysisPage::PossibleSubjects:
    case AnalysisPage::UrgentUnits:
        MainPages->setCurrentIndex(1);
        PlannabilityPages->setCurrentIndex(page == AnalysisPage::PossibleSubjects ? 0 : 1);
        break;
    case AnalysisPage::TeachersInCouplings:
    case AnalysisPage::CouplingChains:
        MainPages->setCurrentIndex(2);
        CouplingPages->setCurrentIndex(page == AnalysisPage::TeachersInCouplings ? 0 : 1);
        break;
    case AnalysisPage::TeacherHours: StatisticsPages->setCurrentIndex(0); MainPages->setCurrentIndex(4); break;
    case AnalysisPage::SubjectHours: StatisticsPages->setCurrentIndex(1); MainPages->setCurrentIndex(4); break;
    case AnalysisPage::LessonsPerSlot: StatisticsPages->setCurrentIndex(2); MainPages->setCurrentIndex(4); break;
    case AnalysisPage::Rooms: StatisticsPages->setCurrentIndex(3); MainPages->setCurrentIndex(4); break;
    default: break;
    }
    paintPageButtons();
    ActivatePage(page);
}

void TUvAnalyse::ActivatePage(AnalysisPage page)
{
    // The record describes what the page needs: its group of filter sets, the state of each filter
    // and the plans beside it.
    const AnalysisPageRecord& record = AnalysisPageRecordOf(page);
    m_activePage = page;
    m_filterSets = AnalysisFilterSets(m_sets, record.groupCode);
    m_filterStates = record.states;
    showFilters();
    // planDisplay is a bit mask: 1 shows the class plan, 2 the teacher plan, 3 both, and 0 hides
    // the whole panel.
    PlanPanel->setVisible(record.planDisplay != 0);
    ClassPlan->setVisible(record.planDisplay & 1);
    TeacherPlan->setVisible(record.planDisplay & 2);
    // Runs last, so that a computation which shows or hides a plan itself, through ShowPlan, has
    // the final say.
    runAction(record);
}

void TUvAnalyse::runAction(const AnalysisPageRecord& record)
{
    // The three main pages with sub-pages hand over to the visible sub-page through ActivatePage.
    // This recursion ends after one step, because ShownPage does not return any of these three
    // values.
    switch (record.page) {
    case AnalysisPage::Plannability:
    case AnalysisPage::Couplings:
    case AnalysisPage::Statistics: ActivatePage(ShownPage()); break;
    case AnalysisPage::TeacherHours: RefreshTeacherHours(); break;
    case AnalysisPage::SubjectHours: RefreshSubjectHours(); break;
    case AnalysisPage::LessonsPerSlot: RefreshLessonsPerSlot(); break;
    case AnalysisPage::Rooms: RefreshRooms(); break;
    case AnalysisPage::PossibleSubjects: RefreshPossibleSubjects(); break;
    case AnalysisPage::UrgentUnits: RefreshUrgentUnits(); break;
    case AnalysisPage::TeachersInCouplings:
        // The editor is put in place before the broadcast goes out.
        embedTeachersInCouplings();
        BroadcastFormMessage(MsgLKopp, 1, 0);
        break;
    default: break; // evaluations, parameters and the coupling chains compute on their buttons
    }
}

void TUvAnalyse::showFilters()
{
    for (std::size_t i = 0; i < 6; ++i) {
        // Bit 1 makes the filter visible and bit 2 editable: 3 is a usable filter, 1 a visible but
        // greyed one, 0 a hidden one.
        const std::uint16_t state = m_filterStates[i];
        FilterBoxes[i]->setVisible(state & 1);
        const bool editable = (state & 2) != 0;
        FilterLabels[i]->setEnabled(editable);
        FilterBoxes[i]->setStyleSheet(editable ? QString() : QStringLiteral("QGroupBox { color: silver; }"));
        FilterLabels[i]->setText(analysisQ(DescribeSelectionSet(m_plan, kAnalysisFilterKinds[i], *m_filterSets[i])));
    }
}

bool TUvAnalyse::eventFilter(QObject* watched, QEvent* event)
{
    // The resize is not consumed; it goes on to the base class after the columns have been fitted.
    if (watched == PossibleGrid && event->type() == QEvent::Resize)
        sizePossibleColumns();
    // A double click on a filter label ends here even if the filter is locked, because EditFilter
    // checks the editable bit itself.
    if (event->type() == QEvent::MouseButtonDblClick)
        for (int i = 0; i < 6; ++i)
            if (watched == FilterLabels[static_cast<std::size_t>(i)]) {
                EditFilter(i);
                return true;
            }
    return FormWindow<QDialog>::eventFilter(watched, event);
}

void TUvAnalyse::EditFilter(int filter)
{
    if (filter < 0 || filter > 5 || !(m_filterStates[static_cast<std::size_t>(filter)] & 2))
        return;
    const std::size_t i = static_cast<std::size_t>(filter);
    // The dialog works on a copy, so cancelling leaves the set untouched. An accepted choice is
    // written through the pointer and thereby reaches the other users of the same set.
    TAuswahlMenge copy = *m_filterSets[i];
    if (!SelectEntitySet(m_plan, kAnalysisFilterKinds[i], copy))
        return;
    *m_filterSets[i] = copy;
    FilterLabels[i]->setText(analysisQ(DescribeSelectionSet(m_plan, kAnalysisFilterKinds[i], copy)));
    // The active page is computed again with the new filter. Evaluations, parameters and coupling
    // chains have no case in runAction, so their old results stay until their own buttons are
    // pressed.
    const AnalysisPageRecord& record = AnalysisPageRecordOf(m_activePage);
    if (record.page == AnalysisPage::TeachersInCouplings)
        ActivatePage(record.page);
    else
        runAction(record);
}

// --- plans

void TUvAnalyse::ShowPlan(int kind, int number)
{
    // Kind 1 is the class plan, kind 2 the teacher plan; other kinds are ignored.
    teinfachplan3* view = kind == 1 ? ClassPlan : kind == 2 ? TeacherPlan : nullptr;
    if (!view)
        return;
    // Negative numbers are raised to 0 before the cast, as they would otherwise become huge
    // indices.
    const bool exists = kind == 1 ? m_plan.schoolClass(static_cast<std::size_t>(std::max(number, 0))) != nullptr
                                  : m_plan.teacher(static_cast<std::size_t>(std::max(number, 0))) != nullptr;
    // A missing class or teacher hides the plan and records 0. Callers use this on purpose by
    // passing 0 when an entry has no class or teacher.
    if (number <= 0 || !exists) {
        view->setVisible(false);
        m_planNumbers[static_cast<std::size_t>(kind - 1)] = 0;
        return;
    }
    view->setVisible(true);
    view->SetKLR(number);
    view->UpdateView(refresh::Everything);
    m_planNumbers[static_cast<std::size_t>(kind - 1)] = number;
}

int TUvAnalyse::ShownPlanNumber(int kind) const
{
    return kind == 1 || kind == 2 ? m_planNumbers[static_cast<std::size_t>(kind - 1)] : 0;
}

void TUvAnalyse::showTags(std::uint32_t tag, const std::string& text)
{
    ListTagRefs refs;
    // A line whose tag cannot be decoded leaves the current plans as they are.
    if (!DecodeListTag(text, tag, refs))
        return;
    int klasse = 0, teacher = 0;
    // A tag can name two things, for example a class and a teacher. If both references set the
    // same plan, the second one wins.
    for (const auto& [kind, index] : {std::pair{refs.kind1, refs.index1}, std::pair{refs.kind2, refs.index2}}) {
        if (kind == ListTagKind::Class)
            klasse = static_cast<int>(index);
        else if (kind == ListTagKind::Teacher)
            teacher = static_cast<int>(index);
        else if (kind == ListTagKind::Coupling)
            for (std::size_t u = 1; u <= m_plan.LeiteinheitenZahl; ++u)
                if (m_plan.unit(u)->Kopplung == index) {
                    klasse = m_plan.unit(u)->Klasse;
                    teacher = m_plan.unit(u)->Lehrer;
                    break;
                }
    }
    // What the line does not name is still 0 and hides its plan: a line naming just teacher 7
    // hides the class plan and shows the plan of teacher 7.
    ShowPlan(1, klasse);
    ShowPlan(2, teacher);
}

void TUvAnalyse::fillLines(TFListbox& list, const AnalysisLines& lines)
{
    // Clearing and refilling would otherwise emit currentRowChanged and run the selection handlers
    // on a half-filled list.
    const QSignalBlocker quiet(&list);
    list.ClearItems();
    list.ResetItemColors();
    for (const AnalysisLine& l : lines)
        list.AddTaggedItem(l.text, static_cast<std::int32_t>(l.tag), l.textColour, l.background, 0, 0);
}

// --- messages

void TUvAnalyse::HandleAnalysisMessage(int pageCode, int command)
{
    if (pageCode == 253) {
        m_lastEditorMessage = command; // the embedded editor reports its changes; nothing to redo here
        return;
    }
    // The page code and the command are handled one after the other, so a message can carry both.
    // Code 2 with command 32 activates page 2 and then moves on to the coupling chains.
    if (pageCode >= 1 && pageCode <= 5)
        SelectMainPage(pageCode);
    // Commands 10 to 19 are evaluations; their page is brought to the front before the command
    // runs.
    if (command >= 10 && command <= 19) {
        SelectMainPage(1);
        RunEvaluationCommand(command);
    } else if (command == 31) {
        SelectSubPage(AnalysisPage::TeachersInCouplings);
    } else if (command == 32) {
        SelectSubPage(AnalysisPage::CouplingChains);
    } else if (command == 255) {
        close();
    }
}

// --- output

QTableWidget* TUvAnalyse::shownTable() const
{
    // shownTable, shownColourGrid and shownList divide the pages among themselves, so at most one
    // of them returns a widget. A new page must be entered in one of them to be printed or saved.
    switch (ShownPage()) {
    case AnalysisPage::PossibleSubjects: return PossibleGrid;
    case AnalysisPage::TeacherHours: return TeacherHoursTable;
    case AnalysisPage::LessonsPerSlot: return LessonsTable;
    case AnalysisPage::Rooms: return RoomTable;
    // Returns nullptr while no editor is embedded, so the output methods treat the page as having
    // nothing to show.
    case AnalysisPage::TeachersInCouplings: return m_embeddedEditor ? m_embeddedEditor->LKoppgrid : nullptr;
    default: return nullptr;
    }
}

TFarbGrid_dyn* TUvAnalyse::shownColourGrid() const
{
    return ShownPage() == AnalysisPage::CouplingChains ? ChainGridView : nullptr;
}

TFListbox* TUvAnalyse::shownList() const
{
    switch (ShownPage()) {
    case AnalysisPage::Evaluations: return EvaluationList;
    case AnalysisPage::Parameters: return ParameterList;
    case AnalysisPage::SubjectHours: return SubjectHoursList;
    case AnalysisPage::UrgentUnits: return UrgentList;
    default: return nullptr;
    }
}

std::vector<std::string> TUvAnalyse::OutputLines() const
{
    // An empty result means there is nothing to put out; SaveTextCommand, SaveTextTo and
    // RunOptionCommand stop on it.
    if (const TFListbox* list = shownList())
        return list->Texts();
    if (const QTableWidget* table = shownTable()) {
        // The editor's grid without subjects holds only its title row.
        if (m_embeddedEditor && table == m_embeddedEditor->LKoppgrid && table->rowCount() < 2)
            return {};
        // A grid without any text (the room grid of an empty room set) writes nothing.
        const auto rows = tableRows(*table);
        const bool any = std::any_of(rows.begin(), rows.end(), [](const std::vector<std::string>& row) {
            return std::any_of(row.begin(), row.end(), [](const std::string& cell) { return !cell.empty(); });
        });
        return any ? GridTextLines(rows) : std::vector<std::string>{};
    }
    if (const TFarbGrid_dyn* grid = shownColourGrid()) {
        // The chain grid before any computation only holds its empty start cells.
        if (CouplingChainPageState().chainGrid().rows == 0)
            return {};
        return GridTextLines(colourGridRows(*grid));
    }
    return {};
}

void TUvAnalyse::PrintCommand()
{
    if (const TFListbox* list = shownList()) {
        // The protocol printer is an optional service. Without one the command ends here, and a
        // list is not sent to the grid printer instead.
        if (viewServices().printProtocol)
            viewServices().printProtocol(list->Texts());
        return;
    }
    if (const QTableWidget* table = shownTable()) {
        // The teacher hours and lessons tables are printed with orientation 0, upright, and the
        // other tables and the chain grid with 1, across.
        const bool portrait = table == TeacherHoursTable || table == LessonsTable;
        printGrid(snapshotOf(tableRows(*table)), portrait ? 0 : 1);
    } else if (const TFarbGrid_dyn* grid = shownColourGrid()) {
        printGrid(SnapshotOfGrid(*grid, false), 1);
    }
}

void TUvAnalyse::SaveTextCommand()
{
    // Checked before the dialog opens, so the user is not asked for a file when there is nothing
    // to write.
    if (OutputLines().empty())
        return;
    std::string file;
    if (!askTextFile(this, file))
        return;
    // The result needs no check here, because SaveTextTo reports a failed write itself.
    SaveTextTo(PathFromSettingsText(file));
}

bool TUvAnalyse::SaveTextTo(const std::filesystem::path& file)
{
    const std::vector<std::string> lines = OutputLines();
    if (lines.empty())
        return false;
    std::string text;
    // Every line, including the last, ends in CR LF.
    for (const std::string& line : lines)
        text += line + "\r\n";
    // Written through the atomic file routine, and a failure is shown with its own error text and
    // returned as false.
    const platform::FileResult written = platform::writeFileAtomically(file, text);
    if (!written.ok) {
        ShowWarning(written.error);
        return false;
    }
    return true;
}

void TUvAnalyse::RunOptionCommand()
{
    platform::GridSnapshot grid;
    std::string name;
    // Stops for all three options if the page has no output. A page that shows a list passes this
    // test but ends in the last branch below, as there is no grid to export.
    if (OutputLines().empty())
        return;
    if (const QTableWidget* table = shownTable()) {
        grid = snapshotOf(tableRows(*table));
        // The table decides the workbook's name. The embedded editor's grid matches none of them
        // and keeps an empty name, which sends it to the printer below.
        name = table == PossibleGrid ? "korvaMglfaecher.xlsx"
               : table == TeacherHoursTable ? "korvaBudget.xlsx"
               : table == LessonsTable    ? "korvaSZGrid.xlsx"
               : table == RoomTable       ? "korvaRaumgrid.xlsx"
                                          : "";
    } else if (const TFarbGrid_dyn* chains = shownColourGrid()) {
        grid = SnapshotOfGrid(*chains, true);
        name = "korvaRaumgrid.xlsx";
    } else {
        return;
    }
    // The teachers-in-couplings page has no workbook; its grid only goes on paper.
    if (OptionBox->currentIndex() == 1 || name.empty()) {
        printGrid(grid, 1);
        return;
    }
    // "Tabelle in Exceldatei speichern" keeps the workbook without opening it.
    const bool written = ExportGridToExcel(this, grid, "UVAnalyse", name, OptionBox->currentIndex() != 2);
    // The coupling tables often go on paper as well; asked, so nobody gets an unwanted print.
    const AnalysisPage shown = ShownPage();
    if (written && (shown == AnalysisPage::TeachersInCouplings || shown == AnalysisPage::CouplingChains) &&
        ConfirmYesNo("Die Tabelle zus\xE4tzlich drucken?"))
        printGrid(grid, 1);
}

void TUvAnalyse::printGrid(const platform::GridSnapshot& grid, int orientation)
{
    // A failed print is reported here, so the callers need no handling of their own.
    const platform::FileResult printed = PrintStringGrid(grid, orientation);
    if (!printed.ok)
        ShowWarning(printed.error);
}

void TUvAnalyse::closeEvent(QCloseEvent* event)
{
    // Deleting the window now would pull its members away from the running search, so the close is
    // refused and both flags are left for the search to act on.
    if (m_searching) {
        // The search is still on the stack: end it first, the window closes when it returns.
        m_abortSearch = true;
        m_closeAfterSearch = true;
        event->ignore();
        return;
    }
    // Done after the search check, so the placement is saved when the window really closes.
    if (programState().MainIniFile)
        SaveFormPlacement(*programState().MainIniFile, *this, kAnalysisSection);
    // The embedded editor drops what was not taken over.
    try {
        // An exception from a receiver is swallowed, so it cannot stop the window from closing.
        BroadcastFormMessage(MsgLKopp, 252, 0);
    } catch (...) {
    }
    // Cleared here already, because the window object lives on until Qt deletes it. A call to
    // ShowTeachingAnalysis in between must build a new window and not raise the closed one.
    if (g_window == this)
        g_window = nullptr;
    event->accept();
}

void ShowTeachingAnalysis(QWidget* owner, tdaten2& plan, int page)
{
    page = std::clamp(page, 1, 5);
    // An open window is raised and turned to the requested page without computing anything, so its
    // results remain. The owner and plan passed in are not used in this case.
    if (g_window) {
        g_window->show();
        g_window->raise();
        g_window->ShowPageWithoutRunning(page);
        return;
    }
    g_window = new TUvAnalyse(owner, plan, page);
    // The constructor has already placed the stack on this page, so a main page with sub-pages can
    // hand over to its visible one. Activation comes before show, so the window appears with its
    // filters and results filled.
    g_window->ActivatePage(MainAnalysisPage(page));
    g_window->show();
}

// Returns nullptr while no analysis window is open, so callers must check the result.
TUvAnalyse* TeachingAnalysisWindow() { return g_window; }

} // namespace korva
