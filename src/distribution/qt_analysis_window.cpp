// The statistics header goes before any Qt header: one of its members is named like a Qt keyword.
#include "checks/plan_statistics.h"

#include "distribution/qt_analysis_window.h"

#include "checks/coupling_analysis_model.h"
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
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"
#include "platform/qt_column_widths.h"
#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_colors.h"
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

namespace {

constexpr const char* kAnalysisSection = "UVAnalyse";
constexpr const char* kAnalysisManualPage = "k_analyse_uvt.html";

TUvAnalyse* g_window = nullptr;

QString analysisQ(const std::string& text) { return platform::toQString(text); }

QPushButton* makeButton(const std::string& caption, QWidget* parent, const char* name = nullptr)
{
    auto* b = new QPushButton(analysisQ(caption), parent);
    if (name)
        b->setObjectName(QString::fromLatin1(name));
    return b;
}

void paintButton(QPushButton* b, bool shown)
{
    b->setStyleSheet(shown ? QStringLiteral("background-color: #a0a0a4") : QString());
}

// A page of one of the page controls, named as the form names it, with its layout.
template <class Layout>
std::pair<QWidget*, Layout*> newPage(const char* name)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    return {page, new Layout(page)};
}

// One radio button per caption in one group, each added to the layout; with a prefix the
// buttons are named prefix1, prefix2, ...
template <std::size_t N>
QButtonGroup* makeRadioGroup(std::array<QRadioButton*, N>& buttons, const char* const (&captions)[N], QWidget* box,
                             QLayout* layout, QObject* owner, const char* prefix = nullptr)
{
    auto* group = new QButtonGroup(owner);
    for (std::size_t i = 0; i < N; ++i) {
        buttons[i] = new QRadioButton(analysisQ(captions[i]), box);
        if (prefix)
            buttons[i]->setObjectName(QString::fromLatin1(prefix) + QString::number(i + 1));
        group->addButton(buttons[i], static_cast<int>(i));
        layout->addWidget(buttons[i]);
    }
    return group;
}

template <std::size_t N>
int checkedIndex(const std::array<QRadioButton*, N>& buttons, int none)
{
    for (std::size_t i = 0; i < N; ++i)
        if (buttons[i]->isChecked())
            return static_cast<int>(i);
    return none;
}

QListWidget* makeList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    return list;
}

// The chain, conflict and teacher-group grids have no fixed rows or columns.
TFarbGrid_dyn* makeColourGrid(QWidget* parent, const char* name)
{
    auto* grid = new TFarbGrid_dyn(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->SetFixedCols(0);
    grid->SetFixedRows(0);
    return grid;
}

// The main pages in the order of their buttons.
constexpr std::array<AnalysisPage, 5> kMainPages = {AnalysisPage::Evaluations, AnalysisPage::Plannability,
                                                    AnalysisPage::Couplings, AnalysisPage::Parameters,
                                                    AnalysisPage::Statistics};

void fillTable(QTableWidget& table, const StatGrid& grid)
{
    table.clear();
    table.setRowCount(static_cast<int>(grid.rows));
    table.setColumnCount(static_cast<int>(grid.cols));
    for (std::size_t r = 0; r < grid.rows; ++r)
        for (std::size_t c = 0; c < grid.cols; ++c) {
            auto* item = new QTableWidgetItem(analysisQ(grid.at(r, c)));
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            if (r < grid.fixedRows || c < grid.fixedCols)
                item->setBackground(QColor(0xD4, 0xD0, 0xC8));
            table.setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
    for (std::size_t c = 0; c < grid.widths.size() && c < grid.cols; ++c)
        table.setColumnWidth(static_cast<int>(c), grid.widths[c]);
    // The computed widths are the logic's guess; titles and sums in the window's font need more.
    platform::WidenColumnsToContents(table);
}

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

bool askTextFile(QWidget* owner, std::string& chosen)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QString::fromLatin1(kAnalysisTextSaveDialogName));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Text (*.TXT)"));
    dialog.setDefaultSuffix(QStringLiteral("TXT"));
    const int result =
        platform::dialogs().modal({kAnalysisTextSaveDialogName, &dialog, [&dialog] { return dialog.exec(); }});
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = platform::fromQString(dialog.selectedFiles().first());
    return true;
}

} // namespace

TUvAnalyse::TUvAnalyse(QWidget* owner, tdaten2& plan, int startPage)
    : FormWindow<QDialog>(owner), m_plan(plan), m_sets(InitialAnalysisSets())
{
    setObjectName(QString::fromLatin1(kTeachingAnalysisWindowName));
    // The filters of the teachers-in-couplings page edit the editor's own choice.
    m_sets.sharedClasses = &SharedCouplingClasses();
    m_sets.sharedSubjects = &SharedCouplingSubjects();
    setWindowTitle(analysisQ("Auswertung, Analyse und Statistik der Unterrichtsverteilung"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildFilterStrip());

    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    const char* captions[] = {"Auswertungen zur UV", "Tests zur Verplanbarkeit", "Analyse von Kopplungen",
                              "Test diverser Parametereinstellungen", "Statistik"};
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

    onFormMessage(MsgUVAnalyse, [this](platform::FormMessage& m) {
        HandleAnalysisMessage(static_cast<int>(m.wparam & 0xFFFF), m.lparam);
    });

    // The start: plans of class 1 and teacher 1, the first sub-pages, the statistics once.
    CellChecks[0]->setChecked(true);
    ShowPlan(1, 1);
    ShowPlan(2, 1);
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
        const bool stored = !programState().MainIniFile->ReadString(kAnalysisSection, "Left", "").empty();
        RestoreFormPlacement(*programState().MainIniFile, *this, kAnalysisSection);
        // The first time the window opens at the left edge, below the strip as every window.
        if (!stored)
            move(20, y());
    }
    MainPages->setCurrentIndex(std::clamp(startPage, 1, 5) - 1);
    paintPageButtons();
}

QSize TUvAnalyse::sizeHint() const { return QSize(1180, 700).expandedTo(minimumSizeHint()); }

TUvAnalyse::~TUvAnalyse()
{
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
        label->installEventFilter(this);
        inner->addWidget(label);
        FilterBoxes[i] = box;
        FilterLabels[i] = label;
        row->addWidget(box, 1);
    }
    m_filterSets = AnalysisFilterSets(m_sets, 0);
    m_filterStates.fill(kFilterEditable);
    return strip;
}

QWidget* TUvAnalyse::buildEvaluationPage()
{
    auto [page, row] = newPage<QHBoxLayout>("AuswertenTab");
    auto* column = new QVBoxLayout;
    const std::pair<int, const char*> buttons[] = {
        {11, "Alle Lehrerw\xFCnsche anzeigen"}, {12, "Nicht erf\xFCllte W\xFCnsche anzeigen"},
        {13, "Abweichungen von der Deputatvorgabe"}, {14, "Mehrere F\xE4" "cher in einer Klasse"},
        {15, "Lehrkr\xE4" "fte mit freien Tagen pro Klasse"}, {16, "Lehrkr\xE4" "fte mit freien Tagen in Kopplung"},
        {17, "Referendare in der Klasse"}, {18, "1. Klassenleiter testen"}, {19, "2. Klassenleiter testen"},
        {10, "Lehrkr\xE4" "fte vs. Klassenleitungen"}};
    for (const auto& [command, caption] : buttons) {
        QPushButton* b = makeButton(caption, page);
        b->setObjectName(QStringLiteral("Auswertung%1").arg(command));
        connect(b, &QPushButton::clicked, this, [this, command = command] { RunEvaluationCommand(command); });
        EvaluationButtons.push_back(b);
        column->addWidget(b);
    }
    QPushButton* printList = makeButton("Liste drucken", page, "ListeDruckenButton");
    connect(printList, &QPushButton::clicked, this, [this] {
        if (viewServices().printProtocol)
            viewServices().printProtocol(EvaluationList->Texts());
    });
    column->addWidget(printList);
    column->addStretch();
    row->addLayout(column);
    EvaluationList = new TFListbox(page);
    EvaluationList->setObjectName(QStringLiteral("AuswertungsListe"));
    EvaluationList->setFont(QFont(QStringLiteral("Courier New")));
    connect(EvaluationList, &QListWidget::currentRowChanged, this, [this](int r) { EvaluationLineClicked(r); });
    row->addWidget(EvaluationList, 1);
    return page;
}

QWidget* TUvAnalyse::buildPlannabilityPage()
{
    auto [page, layout] = newPage<QVBoxLayout>("VerplanbarkeitTab");
    auto* buttons = new QHBoxLayout;
    QPushButton* refresh = makeButton("Anzeige aktualisieren", page, "MglFaecherButton");
    QPushButton* urgent = makeButton("Dringende Einheiten anzeigen", page, "DringendButton");
    buttons->addWidget(refresh);
    buttons->addWidget(urgent);
    m_plannabilityButtons = {refresh, urgent};
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(refresh, &QPushButton::clicked, this, [this] { SelectSubPage(AnalysisPage::PossibleSubjects); });
    connect(urgent, &QPushButton::clicked, this, [this] { SelectSubPage(AnalysisPage::UrgentUnits); });
    PlannabilityPages = new QStackedWidget(page);
    layout->addWidget(PlannabilityPages, 1);

    auto [possible, pl] = newPage<QVBoxLayout>("MglFaecherTab");
    auto* checks = new QHBoxLayout;
    const char* names[] = {"Anzahl der F\xE4" "cher", "Welche F\xE4" "cher?", "Anzahl der Lehrkr\xE4" "fte",
                           "Welche Lehrkr\xE4" "fte?", "Erzwungene F\xE4" "cher", "Freie Tage"};
    for (std::size_t i = 0; i < 6; ++i) {
        CellChecks[i] = new QCheckBox(analysisQ(names[i]), possible);
        CellChecks[i]->setObjectName(QStringLiteral("CellCheck%1").arg(i + 1));
        checks->addWidget(CellChecks[i]);
    }
    checks->addStretch();
    pl->addLayout(checks);
    auto* gridRow = new QHBoxLayout;
    PossibleGrid = new QTableWidget(possible);
    PossibleGrid->setObjectName(QStringLiteral("MglGrid"));
    PossibleGrid->verticalHeader()->hide();
    PossibleGrid->horizontalHeader()->hide();
    PossibleGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PossibleGrid->installEventFilter(this);
    connect(PossibleGrid, &QTableWidget::cellClicked, this, [this](int r, int c) { PossibleCellClicked(r, c); });
    CellMemo = new QPlainTextEdit(possible);
    CellMemo->setObjectName(QStringLiteral("CellMemo"));
    CellMemo->setReadOnly(true);
    gridRow->addWidget(PossibleGrid, 3);
    gridRow->addWidget(CellMemo, 1);
    pl->addLayout(gridRow, 1);
    PlannabilityPages->addWidget(possible);

    auto [urgentPage, ul] = newPage<QHBoxLayout>("DringendTab");
    UrgentList = new TFListbox(urgentPage);
    UrgentList->setObjectName(QStringLiteral("DringendListe"));
    connect(UrgentList, &QListWidget::currentRowChanged, this, [this](int r) { UrgentUnitClicked(r); });
    UrgentClasses = makeList(urgentPage, "DringendKlassen");
    connect(UrgentClasses, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { UrgentClassClicked(UrgentClasses->row(item)); });
    UrgentTeachers = makeList(urgentPage, "DringendLehrer");
    connect(UrgentTeachers, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { UrgentTeacherClicked(UrgentTeachers->row(item)); });
    ul->addWidget(UrgentList, 3);
    ul->addWidget(UrgentClasses, 1);
    ul->addWidget(UrgentTeachers, 1);
    PlannabilityPages->addWidget(urgentPage);
    return page;
}

QWidget* TUvAnalyse::buildCouplingPage()
{
    auto [page, layout] = newPage<QVBoxLayout>("KopplungenTab");
    auto* buttons = new QHBoxLayout;
    QPushButton* teachers = makeButton("Lehrkr\xE4" "fte in Kopplungen", page, "LKoppButton");
    QPushButton* chains = makeButton("Kopplungsketten analysieren", page, "KettenButton");
    buttons->addWidget(teachers);
    buttons->addWidget(chains);
    m_couplingButtons = {teachers, chains};
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(teachers, &QPushButton::clicked, this, [this] { SelectSubPage(AnalysisPage::TeachersInCouplings); });
    connect(chains, &QPushButton::clicked, this, [this] { SelectSubPage(AnalysisPage::CouplingChains); });
    CouplingPages = new QStackedWidget(page);
    layout->addWidget(CouplingPages, 1);

    TeachersInCouplingsPage = new QWidget;
    TeachersInCouplingsPage->setObjectName(QStringLiteral("LKoppTab"));
    auto* tl = new QVBoxLayout(TeachersInCouplingsPage);
    tl->setContentsMargins(0, 0, 0, 0);
    TeachersInCouplingsNote =
        new QLabel(analysisQ("Der Editor \"Lehrkr\xE4" "fte in Kopplungen\" konnte nicht angelegt werden: zu wenig Arbeitsspeicher."),
                   TeachersInCouplingsPage);
    TeachersInCouplingsNote->setObjectName(QStringLiteral("LKoppHinweis"));
    TeachersInCouplingsNote->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    TeachersInCouplingsNote->hide();
    tl->addWidget(TeachersInCouplingsNote);
    CouplingPages->addWidget(TeachersInCouplingsPage);

    auto [chainPage, cl] = newPage<QHBoxLayout>("KopKettenTab");
    auto* step = new QGroupBox(analysisQ("1.Schritt: Kopplungen"), chainPage);
    auto* sl = new QVBoxLayout(step);
    sl->addWidget(new QLabel(analysisQ("    Zuerst Filter festlegen"), step));
    QPushButton* determine = makeButton("Kopplungen bestimmen", step, "KopplungenBestimmenButton");
    connect(determine, &QPushButton::clicked, this, [this] { DetermineCouplingsCommand(); });
    sl->addWidget(determine);
    auto* lists = new QHBoxLayout;
    CouplingList = makeList(step, "KopplungsListe");
    connect(CouplingList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { CouplingLineClicked(CouplingList->row(item)); });
    connect(CouplingList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { CouplingLineDoubleClicked(CouplingList->row(item)); });
    CouplingMemberList = makeList(step, "KopplungsMitglieder");
    lists->addWidget(CouplingList, 3);
    lists->addWidget(CouplingMemberList, 1);
    sl->addLayout(lists, 1);
    cl->addWidget(step, 2);

    ChainTabs = new QTabWidget(chainPage);
    ChainTabs->setObjectName(QStringLiteral("KettenSeiten"));
    auto* colliding = new QWidget;
    auto* kl = new QVBoxLayout(colliding);
    auto* groups = new QGroupBox(analysisQ("Kopplungsgruppen bestimmen"), colliding);
    auto* gl = new QVBoxLayout(groups);
    auto* spinRow = new QHBoxLayout;
    spinRow->addWidget(new QLabel(analysisQ("Gruppenanzahl"), groups));
    GroupCount = new QSpinBox(groups);
    GroupCount->setObjectName(QStringLiteral("Gruppenanzahl"));
    GroupCount->setRange(2, 50);
    GroupCount->setValue(2);
    spinRow->addWidget(GroupCount);
    QPushButton* compute = makeButton("Gruppen berechnen ", groups, "GruppenBerechnenButton");
    connect(compute, &QPushButton::clicked, this, [this] { ComputeGroupsCommand(); });
    spinRow->addWidget(compute);
    spinRow->addStretch();
    gl->addLayout(spinRow);
    gl->addWidget(new QLabel(analysisQ("Std.  |  Kopplungen"), groups));
    ChainGridView = makeColourGrid(groups, "KettenGitter");
    connect(ChainGridView, &TFarbGrid_dyn::clicked, this,
            [this] { ChainCellClicked(ChainGridView->Row(), ChainGridView->Col()); });
    gl->addWidget(ChainGridView, 1);
    kl->addWidget(groups, 1);
    auto* conflicts = new QGroupBox(analysisQ("Widerspr\xFC" "che"), colliding);
    auto* wl = new QVBoxLayout(conflicts);
    wl->addWidget(new QLabel(analysisQ("Nr.  |  Bez.  |  WS  |  Klassen  |  Lehrkr\xE4" "fte"), conflicts));
    ConflictGridView = makeColourGrid(conflicts, "WiderspruchGitter");
    connect(ConflictGridView, &TFarbGrid_dyn::clicked, this, [this] { ConflictRowClicked(ConflictGridView->Row()); });
    wl->addWidget(ConflictGridView, 1);
    QPushButton* better = makeButton("Verbesserungen suchen", conflicts, "VerbesserungenButton");
    connect(better, &QPushButton::clicked, this, [this] { SearchImprovementsCommand(); });
    wl->addWidget(better);
    ImprovementList = makeList(conflicts, "VerbesserungsListe");
    wl->addWidget(ImprovementList);
    kl->addWidget(conflicts, 1);
    ChainTabs->addTab(colliding, analysisQ("Kollidierende Kopplungen"));

    auto* teacherGroups = new QWidget;
    auto* tg = new QVBoxLayout(teacherGroups);
    QPushButton* groupsButton = makeButton("Ermittle Lehrergruppen", teacherGroups, "LehrergruppenButton");
    connect(groupsButton, &QPushButton::clicked, this, [this] { TeacherGroupsCommand(); });
    tg->addWidget(groupsButton);
    TeacherGroupGridView = makeColourGrid(teacherGroups, "LehrergruppenGitter");
    tg->addWidget(TeacherGroupGridView, 1);
    ChainTabs->addTab(teacherGroups, analysisQ("Lehrergruppen"));
    cl->addWidget(ChainTabs, 3);
    CouplingPages->addWidget(chainPage);
    return page;
}

QWidget* TUvAnalyse::buildParameterPage()
{
    auto [page, layout] = newPage<QVBoxLayout>("ParameterTab");
    auto* top = new QHBoxLayout;
    auto* which = new QGroupBox(analysisQ("Welcher Test ?"), page);
    auto* wl = new QVBoxLayout(which);
    const char* const tests[] = {"Doppelstundeneinstellungen", "Fachraum-, Lehrerraumeinstellungen",
                                 "Sch\xFClerzahl \xFC" "ber "};
    QButtonGroup* group = makeRadioGroup(ParameterTests, tests, which, wl, page, "ParameterTest");
    ParameterTests[0]->setChecked(true);
    top->addWidget(which);
    PupilLimitEdit = new QLineEdit(QStringLiteral("33"), page);
    PupilLimitEdit->setObjectName(QStringLiteral("SchuelerzahlEdit"));
    PupilLimitEdit->setEnabled(false);
    PupilLimitEdit->setMaximumWidth(60);
    top->addWidget(PupilLimitEdit);
    QPushButton* run = makeButton("Anzeige des Testergebnisses", page, "TestergebnisButton");
    connect(run, &QPushButton::clicked, this, [this] { RunParameterTestCommand(); });
    top->addWidget(run);
    top->addStretch();
    layout->addLayout(top);
    ParameterHint = new QLabel(analysisQ("Bearbeiten der Parameter durch Doppelklick auf einen Listeneintrag"), page);
    ParameterHint->setObjectName(QStringLiteral("ParameterHinweis"));
    layout->addWidget(ParameterHint);
    PupilPanel = new QWidget(page);
    PupilPanel->setObjectName(QStringLiteral("SchuelerzahlPanel"));
    auto* pp = new QHBoxLayout(PupilPanel);
    QPushButton* reduce = makeButton("Zu hohe Sch\xFClerzahlen in Kopplungen pauschal reduzieren", PupilPanel,
                                     "ReduzierenButton");
    connect(reduce, &QPushButton::clicked, this, [this] { ShowPupilReduction(this, m_plan); });
    pp->addWidget(reduce);
    pp->addStretch();
    PupilPanel->setVisible(false);
    layout->addWidget(PupilPanel);
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on)
            return;
        PupilLimitEdit->setEnabled(id == 2);
        ParameterHint->setVisible(id != 2);
        PupilPanel->setVisible(id == 2);
    });
    ParameterList = new TFListbox(page);
    ParameterList->setObjectName(QStringLiteral("ParameterListe"));
    connect(ParameterList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { ParameterLineDoubleClicked(ParameterList->row(item)); });
    layout->addWidget(ParameterList, 1);
    return page;
}

QWidget* TUvAnalyse::buildStatisticsPage()
{
    auto [page, row] = newPage<QHBoxLayout>("StatistikTab");
    auto* column = new QVBoxLayout;
    const std::pair<AnalysisPage, const char*> buttons[] = {
        {AnalysisPage::TeacherHours, "Lehrerstunden / Budget detailiert"},
        {AnalysisPage::SubjectHours, "F\xE4" "cherstunden der Lehrkr\xE4" "fte"},
        {AnalysisPage::LessonsPerSlot, "Unterricht / Sch\xFClerzahl pro Stunde"},
        {AnalysisPage::Rooms, "Raumauslastung"}};
    int n = 0;
    for (const auto& [sub, caption] : buttons) {
        QPushButton* b = makeButton(caption, page);
        b->setObjectName(QStringLiteral("StatistikButton%1").arg(++n));
        connect(b, &QPushButton::clicked, this, [this, sub = sub] { SelectSubPage(sub); });
        column->addWidget(b);
        m_statisticsButtons.push_back(b);
    }
    column->addStretch();
    row->addLayout(column);
    StatisticsPages = new QStackedWidget(page);
    row->addWidget(StatisticsPages, 1);

    auto readOnly = [](QTableWidget* t) {
        t->verticalHeader()->hide();
        t->horizontalHeader()->hide();
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    };
    auto [hours, hl] = newPage<QVBoxLayout>("LStatTab");
    auto* display = new QGroupBox(analysisQ("Anzeige"), hours);
    auto* dl = new QHBoxLayout(display);
    const char* const modes[] = {"F\xE4" "cher", "Fachgruppen", "F\xE4" "cher - Klassenstufen",
                                 "Fachgruppen - Klassenstufen"};
    QButtonGroup* modeGroup = makeRadioGroup(TeacherHoursModes, modes, display, dl, hours);
    connect(modeGroup, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            RefreshTeacherHours();
    });
    hl->addWidget(display);
    auto* criteria = new QGroupBox(analysisQ("Kriterien"), hours);
    auto* kl = new QHBoxLayout(criteria);
    HideSubjectsCheck = new QCheckBox(analysisQ("F\xE4" "cher ohne Untericht ausblenden"), criteria);
    HideSubjectsCheck->setObjectName(QStringLiteral("FaecherAusblenden"));
    SupervisedCheck = new QCheckBox(analysisQ("Betreuten Unterricht bei Lehrerstd. z\xE4hlen"), criteria);
    SupervisedCheck->setObjectName(QStringLiteral("BetreutZaehlen"));
    kl->addWidget(HideSubjectsCheck);
    kl->addWidget(SupervisedCheck);
    hl->addWidget(criteria);
    connect(HideSubjectsCheck, &QCheckBox::toggled, this, [this](bool hide) {
        StatisticsSets sets = StatisticsSetsOf(m_plan, m_sets, SupervisedCheck->isChecked());
        HideSubjectsWithoutLessons(m_plan, sets, hide);
        m_sets.statSubjects = sets.subjects;
        showFilters();
        if (ShownPage() == AnalysisPage::TeacherHours)
            RefreshTeacherHours();
        else
            RefreshLessonsPerSlot();
    });
    connect(SupervisedCheck, &QCheckBox::toggled, this, [this] { RefreshTeacherHours(); });
    TeacherHoursTable = new QTableWidget(hours);
    TeacherHoursTable->setObjectName(QStringLiteral("LehrerstundenGitter"));
    readOnly(TeacherHoursTable);
    hl->addWidget(TeacherHoursTable, 1);
    auto* totalBox = new QGroupBox(analysisQ("Gesamtstatistik"), hours);
    auto* tl = new QVBoxLayout(totalBox);
    TotalGrid = new QTableWidget(totalBox);
    TotalGrid->setObjectName(QStringLiteral("GesamtGitter"));
    readOnly(TotalGrid);
    TotalGrid->setMaximumHeight(110);
    tl->addWidget(TotalGrid);
    hl->addWidget(totalBox);
    StatisticsPages->addWidget(hours);

    auto [subjects, sl] = newPage<QVBoxLayout>("FaecherStuTab");
    SubjectHoursList = new TFListbox(subjects);
    SubjectHoursList->setObjectName(QStringLiteral("FaecherstundenListe"));
    SubjectHoursList->setFont(QFont(QStringLiteral("Courier New")));
    connect(SubjectHoursList, &QListWidget::currentRowChanged, this, [this](int r) {
        if (r >= 0)
            showTags(static_cast<std::uint32_t>(SubjectHoursList->GetItemTag(r)), SubjectHoursList->Text(r));
    });
    sl->addWidget(SubjectHoursList);
    StatisticsPages->addWidget(subjects);

    auto [lessons, ll] = newPage<QVBoxLayout>("SZStatTab");
    auto* choices = new QHBoxLayout;
    auto* lessonBox = new QGroupBox(analysisQ("Anzeige"), lessons);
    auto* lb = new QVBoxLayout(lessonBox);
    const char* const lessonModes[] = {"Unterrichtsstunden (Lehrerstunden)", "Sch\xFClerzahl"};
    QButtonGroup* lessonGroup = makeRadioGroup(LessonModes, lessonModes, lessonBox, lb, lessons);
    LessonModes[0]->setChecked(true);
    choices->addWidget(lessonBox);
    PupilChoiceBox = new QGroupBox(analysisQ("Stunden "), lessons);
    auto* pb = new QVBoxLayout(PupilChoiceBox);
    const char* const pupilItems[] = {"nur beim betreuten Untericht z\xE4hlen.",
                                      "nur beim betreuenden Unterricht z\xE4hlen.", "bei beiden z\xE4hlen."};
    QButtonGroup* pupilGroup = makeRadioGroup(PupilChoices, pupilItems, PupilChoiceBox, pb, lessons);
    PupilChoices[2]->setChecked(true);
    choices->addWidget(PupilChoiceBox);
    choices->addStretch();
    ll->addLayout(choices);
    LessonsNote = new QLabel(analysisQ("Gez\xE4hlt werden Lehrerstunden, auch solche, die im Deputat nicht gewertet werden. "
                               "Filter verwenden!"),
                             lessons);
    ll->addWidget(LessonsNote);
    auto* lessonRow = new QHBoxLayout;
    LessonsTable = new QTableWidget(lessons);
    LessonsTable->setObjectName(QStringLiteral("SZGitter"));
    readOnly(LessonsTable);
    LessonsAtCell = makeList(lessons, "SZListe");
    lessonRow->addWidget(LessonsTable, 3);
    lessonRow->addWidget(LessonsAtCell, 1);
    ll->addLayout(lessonRow, 1);
    connect(lessonGroup, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            RefreshLessonsPerSlot();
    });
    connect(pupilGroup, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            RefreshLessonsPerSlot();
    });
    connect(LessonsTable, &QTableWidget::cellClicked, this, [this](int r, int c) {
        // Row r is day r, column c (from 2 on) period c - 1.
        LessonsAtCell->clear();
        if (r < 1 || c < 2)
            return;
        const StatisticsSets sets = StatisticsSetsOf(m_plan, m_sets, SupervisedCheck->isChecked());
        for (const std::string& line : LessonsAtDayPeriod(m_plan, sets, lessonMode(), pupilChoice(),
                                                          static_cast<std::size_t>(r), static_cast<std::size_t>(c - 1)))
            LessonsAtCell->addItem(analysisQ(line));
    });
    StatisticsPages->addWidget(lessons);

    auto [rooms, rl] = newPage<QVBoxLayout>("RaumStatTab");
    RoomTable = new QTableWidget(rooms);
    RoomTable->setObjectName(QStringLiteral("RaumGitter"));
    readOnly(RoomTable);
    rl->addWidget(RoomTable);
    StatisticsPages->addWidget(rooms);
    return page;
}

QWidget* TUvAnalyse::buildPlanPanel()
{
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

void TUvAnalyse::embedTeachersInCouplings()
{
    if (m_embeddedEditor)
        return;
    // The editor starts on every class and no subject; the user picks subjects in the filter.
    TAuswahlMenge classes{};
    FillSet(classes);
    m_embeddedEditor = ShowTeachersInCouplings(m_plan, TeachersInCouplingsPage, 1, TAuswahlMenge{}, classes, false, false);
    TeachersInCouplingsNote->setVisible(!m_embeddedEditor);
}

// --- pages

int TUvAnalyse::ShownMainPage() const { return MainPages->currentIndex() + 1; }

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
    for (const auto& [buttons, pages] : groups)
        for (std::size_t i = 0; i < buttons->size(); ++i)
            paintButton((*buttons)[i], pages && pages->currentIndex() == static_cast<int>(i));
}

void TUvAnalyse::SelectMainPage(int page)
{
    page = std::clamp(page, 1, 5);
    MainPages->setCurrentIndex(page - 1);
    paintPageButtons();
    ActivatePage(kMainPages[static_cast<std::size_t>(page - 1)]);
}

void TUvAnalyse::ShowPageWithoutRunning(int page)
{
    MainPages->setCurrentIndex(std::clamp(page, 1, 5) - 1);
    paintPageButtons();
}

void TUvAnalyse::SelectSubPage(AnalysisPage page)
{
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
    const AnalysisPageRecord& record = AnalysisPageRecordOf(page);
    m_activePage = page;
    m_filterSets = AnalysisFilterSets(m_sets, record.groupCode);
    m_filterStates = record.states;
    showFilters();
    PlanPanel->setVisible(record.planDisplay != 0);
    ClassPlan->setVisible(record.planDisplay & 1);
    TeacherPlan->setVisible(record.planDisplay & 2);
    runAction(record);
}

void TUvAnalyse::runAction(const AnalysisPageRecord& record)
{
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
        embedTeachersInCouplings();
        BroadcastFormMessage(MsgLKopp, 1, 0);
        break;
    default: break; // evaluations, parameters and the coupling chains compute on their buttons
    }
}

void TUvAnalyse::showFilters()
{
    for (std::size_t i = 0; i < 6; ++i) {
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
    if (watched == PossibleGrid && event->type() == QEvent::Resize)
        sizePossibleColumns();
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
    TAuswahlMenge copy = *m_filterSets[i];
    if (!SelectEntitySet(m_plan, kAnalysisFilterKinds[i], copy))
        return;
    *m_filterSets[i] = copy;
    FilterLabels[i]->setText(analysisQ(DescribeSelectionSet(m_plan, kAnalysisFilterKinds[i], copy)));
    const AnalysisPageRecord& record = AnalysisPageRecordOf(m_activePage);
    if (record.page == AnalysisPage::TeachersInCouplings)
        ActivatePage(record.page);
    else
        runAction(record);
}

// --- plans

void TUvAnalyse::ShowPlan(int kind, int number)
{
    teinfachplan3* view = kind == 1 ? ClassPlan : kind == 2 ? TeacherPlan : nullptr;
    if (!view)
        return;
    const bool exists = kind == 1 ? m_plan.schoolClass(static_cast<std::size_t>(std::max(number, 0))) != nullptr
                                  : m_plan.teacher(static_cast<std::size_t>(std::max(number, 0))) != nullptr;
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
    if (!DecodeListTag(text, tag, refs))
        return;
    int klasse = 0, teacher = 0;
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
    ShowPlan(1, klasse);
    ShowPlan(2, teacher);
}

void TUvAnalyse::fillLines(TFListbox& list, const AnalysisLines& lines)
{
    const QSignalBlocker quiet(&list);
    list.ClearItems();
    list.ResetItemColors();
    for (const AnalysisLine& l : lines)
        list.AddTaggedItem(l.text, static_cast<std::int32_t>(l.tag), l.textColour, l.background, 0, 0);
}

// --- evaluations

void TUvAnalyse::RunEvaluationCommand(int command)
{
    EvaluationSets sets;
    sets.teachers = m_sets.evalTeachers;
    sets.classes = m_sets.evalClasses;
    sets.subjects = m_sets.evalSubjects;
    bool wishesMissing = false;
    AnalysisLines lines = RunEvaluation(m_plan, command, sets, &wishesMissing);
    // An empty list would look like an evaluation that did not run; a missing wish file was
    // already told in a message.
    if (lines.empty() && !wishesMissing)
        lines.push_back(AnalysisLine{"== nichts gefunden =="});
    fillLines(*EvaluationList, lines);
}

void TUvAnalyse::EvaluationLineClicked(int row)
{
    if (row < 0 || row >= EvaluationList->Count())
        return;
    showTags(static_cast<std::uint32_t>(EvaluationList->GetItemTag(row)), EvaluationList->Text(row));
}

// --- plannability

void TUvAnalyse::RefreshPossibleSubjects()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    m_rowClasses = PlannabilityRows(m_plan, m_sets.plannabilityClasses);
    const CellOptions options = cellOptions();
    const QSignalBlocker quiet(PossibleGrid);
    PossibleGrid->clear();
    PossibleGrid->setRowCount(static_cast<int>(m_rowClasses.size()) + 1);
    PossibleGrid->setColumnCount(static_cast<int>(days) + 1);
    auto cell = [this](int r, int c, const std::string& text) {
        auto* item = new QTableWidgetItem(analysisQ(text));
        PossibleGrid->setItem(r, c, item);
    };
    cell(0, 0, "");
    for (std::size_t d = 1; d <= days; ++d)
        cell(0, static_cast<int>(d), std::string(m_plan.Tage[d].Kuerzel.view()));
    for (std::size_t r = 0; r < m_rowClasses.size(); ++r) {
        const std::size_t k = m_rowClasses[r];
        cell(static_cast<int>(r + 1), 0, std::string(m_plan.schoolClass(k)->Kuerzel.view()));
        for (std::size_t d = 1; d <= days; ++d)
            cell(static_cast<int>(r + 1), static_cast<int>(d), PlannabilityCellText(m_plan, k, d, options, false));
    }
    sizePossibleColumns();
    QApplication::restoreOverrideCursor();
    CellMemo->clear();
    if (!m_rowClasses.empty()) {
        PossibleGrid->setCurrentCell(1, 1);
        PossibleCellClicked(1, 1);
    }
}

CellOptions TUvAnalyse::cellOptions() const
{
    CellOptions options;
    options.subjectCount = CellChecks[0]->isChecked();
    options.subjectNames = CellChecks[1]->isChecked();
    options.teacherCount = CellChecks[2]->isChecked();
    options.teacherNames = CellChecks[3]->isChecked();
    options.forcedSubjects = CellChecks[4]->isChecked();
    options.freeDays = CellChecks[5]->isChecked();
    return options;
}

// Each day column takes (width - 7) / (days + 1), the class column the rest minus 30.
void TUvAnalyse::sizePossibleColumns()
{
    const int days = PossibleGrid->columnCount() - 1;
    if (days < 1)
        return;
    const int width = std::max(PossibleGrid->viewport()->width() - 7, 200);
    const int column = width / (days + 1);
    for (int d = 1; d <= days; ++d)
        PossibleGrid->setColumnWidth(d, column);
    PossibleGrid->setColumnWidth(0, std::max(width - column * days - 30, 40));
}

void TUvAnalyse::PossibleCellClicked(int row, int col)
{
    if (row < 1 || col < 1 || static_cast<std::size_t>(row) > m_rowClasses.size())
        return;
    const std::size_t k = m_rowClasses[static_cast<std::size_t>(row - 1)];
    ShowPlan(1, static_cast<int>(k));
    const CellOptions options = cellOptions();
    CellMemo->setPlainText(analysisQ(PlannabilityCellText(m_plan, k, static_cast<std::size_t>(col), options, true)));
}

void TUvAnalyse::RefreshUrgentUnits()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_urgent = FindUrgentUnits(m_plan, m_sets.plannabilityClasses);
    fillLines(*UrgentList, UrgentUnitLines(m_plan, m_urgent));
    QApplication::restoreOverrideCursor();
    m_urgentEntry = 0;
    UrgentClasses->clear();
    UrgentTeachers->clear();
    if (UrgentList->count() > 0) {
        {
            const QSignalBlocker quiet(UrgentList);
            UrgentList->setCurrentRow(0);
        }
        UrgentUnitClicked(0);
    }
}

void TUvAnalyse::UrgentUnitClicked(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_urgent.size())
        return;
    m_urgentEntry = static_cast<std::size_t>(row) + 1;
    const std::size_t unit = m_urgent[static_cast<std::size_t>(row)].unit;
    RingClassesAndTeachers(m_plan, unit, m_urgentClassNumbers, m_urgentTeacherNumbers);
    UrgentClasses->clear();
    UrgentTeachers->clear();
    for (std::size_t k : m_urgentClassNumbers)
        UrgentClasses->addItem(analysisQ(std::string(m_plan.schoolClass(k)->Kuerzel.view())));
    for (std::size_t t : m_urgentTeacherNumbers)
        UrgentTeachers->addItem(analysisQ(std::string(m_plan.teacher(t)->Kuerzel.view())));
    ShowPlan(1, m_plan.unit(unit)->Klasse);
    ShowPlan(2, m_plan.unit(unit)->Lehrer);
    markUrgentSlots();
}

void TUvAnalyse::UrgentClassClicked(int row) { showUrgentPlan(1, m_urgentClassNumbers, row); }

void TUvAnalyse::UrgentTeacherClicked(int row) { showUrgentPlan(2, m_urgentTeacherNumbers, row); }

void TUvAnalyse::showUrgentPlan(int kind, const std::vector<std::size_t>& numbers, int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= numbers.size())
        return;
    ShowPlan(kind, static_cast<int>(numbers[static_cast<std::size_t>(row)]));
    markUrgentSlots();
}

void TUvAnalyse::markUrgentSlots()
{
    if (m_urgentEntry == 0 || m_urgentEntry > m_urgent.size())
        return;
    const TSlotSet& mustUse = m_urgent[m_urgentEntry - 1].mustUse;
    for (teinfachplan3* view : {ClassPlan, TeacherPlan}) {
        for (std::size_t s = 1; s <= m_plan.SlotZahl && s <= kMaxSlots; ++s)
            if (IsSetMember(s, mustUse))
                view->SetSlotColors(static_cast<int>(s), KeepColor, 0, KeepColor, colors::Yellow);
        view->Repaint();
    }
}

// --- parameter tests

void TUvAnalyse::RunParameterTestCommand()
{
    const int test = checkedIndex(ParameterTests, 0);
    const int limit = PupilLimitFromText(platform::fromQString(PupilLimitEdit->text()));
    fillLines(*ParameterList, RunParameterTest(m_plan, test, limit, m_sets.defaults[0]));
}

void TUvAnalyse::ParameterLineDoubleClicked(int row)
{
    if (row < 0 || row >= ParameterList->Count())
        return;
    const std::int32_t unit = ParameterList->GetItemTag(row);
    if (unit >= 1 && m_plan.unit(static_cast<std::size_t>(unit)))
        ShowLessonUnitCard(this, m_plan, static_cast<std::size_t>(unit), 1, false);
}

// --- coupling chains

void TUvAnalyse::fillChainView(TFarbGrid_dyn& view, const ChainGrid& grid)
{
    view.ResizeAndClear(std::max<int>(1, static_cast<int>(grid.cols)), std::max<int>(1, static_cast<int>(grid.rows)),
                        true);
    view.ResetCellColors();
    for (std::size_t r = 0; r < grid.rows; ++r)
        for (std::size_t c = 0; c < grid.cols; ++c) {
            const ChainGridCell& cell = grid.at(r, c);
            view.SetCells(static_cast<int>(c), static_cast<int>(r), cell.text);
            view.SetCellValue(static_cast<int>(c), static_cast<int>(r), cell.value);
            if (cell.background || cell.frameWidth)
                view.SetCellColors(static_cast<int>(c), static_cast<int>(r), static_cast<std::uint8_t>(cell.frameWidth),
                                   cell.frame ? cell.frame : KeepColor, cell.background ? cell.background : KeepColor,
                                   KeepColor);
        }
    view.Repaint();
}

void TUvAnalyse::refreshChainViews()
{
    const CouplingChainPage& page = CouplingChainPageState();
    if (page.chainGrid().rows > 0)
        fillChainView(*ChainGridView, page.chainGrid());
    if (page.conflictGrid().rows > 0)
        fillChainView(*ConflictGridView, page.conflictGrid());
}

void TUvAnalyse::showChainGrids()
{
    const CouplingChainPage& page = CouplingChainPageState();
    fillChainView(*ChainGridView, page.chainGrid());
    fillChainView(*ConflictGridView, page.conflictGrid());
}

void TUvAnalyse::DetermineCouplingsCommand()
{
    CouplingChainPage& page = CouplingChainPageState();
    const std::vector<std::string> lines = page.DetermineCouplings(m_plan, m_sets.chainClasses, m_sets.chainSubjects,
                                                                   CellChecks[0]->isChecked());
    CouplingList->clear();
    for (const std::string& line : lines)
        CouplingList->addItem(analysisQ(line));
    CouplingMemberList->clear();
    ImprovementList->clear();
    clearChainGrids();
}

void TUvAnalyse::clearChainGrids()
{
    ChainGridView->ResizeAndClear(5, 5, true);
    ConflictGridView->ResizeAndClear(4, 4, true);
}

void TUvAnalyse::CouplingLineClicked(int row)
{
    CouplingMemberList->clear();
    for (const std::string& name : CouplingChainPageState().CouplingMembers(m_plan, static_cast<std::size_t>(std::max(row, 0))))
        CouplingMemberList->addItem(analysisQ(name));
    ImprovementList->clear();
}

void TUvAnalyse::runChainSearch(const std::function<void(const ChainSearchHooks&)>& search)
{
    if (m_searching)
        return;
    m_searching = true;
    m_abortSearch = false;
    // No click may reach the page while the search holds its records.
    setEnabled(false);
    ChainSearchHooks hooks;
    hooks.pending = [] { QApplication::processEvents(); };
    hooks.aborted = [this] { return m_abortSearch; };
    search(hooks);
    setEnabled(true);
    m_searching = false;
    if (m_closeAfterSearch)
        close();
}

void TUvAnalyse::CouplingLineDoubleClicked(int row)
{
    if (row < 0 || m_searching)
        return;
    CouplingChainPage& page = CouplingChainPageState();
    runChainSearch([&](const ChainSearchHooks& hooks) { page.ChainsThrough(m_plan, static_cast<std::size_t>(row), hooks); });
    if (m_closeAfterSearch)
        return;
    showChainGrids();
}

void TUvAnalyse::ComputeGroupsCommand()
{
    if (m_searching)
        return;
    CouplingChainPage& page = CouplingChainPageState();
    if (page.records().count() == 0) {
        ShowPlainMessage("Zuerst die Kopplungen bestimmen!");
        return;
    }
    runChainSearch([&](const ChainSearchHooks& hooks) {
        page.ComputeChains(m_plan, static_cast<std::size_t>(GroupCount->value()), hooks);
    });
    if (m_closeAfterSearch)
        return;
    showChainGrids();
}

void TUvAnalyse::ChainCellClicked(int row, int col)
{
    CouplingChainPage& page = CouplingChainPageState();
    if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= page.chainGrid().rows)
        return;
    page.ChainCellClicked(m_plan, static_cast<std::size_t>(row), static_cast<std::size_t>(col));
    showChainGrids();
}

void TUvAnalyse::ConflictRowClicked(int row)
{
    CouplingChainPage& page = CouplingChainPageState();
    if (row < 0)
        return;
    page.Highlight(page.ConflictRowRecord(static_cast<std::size_t>(row)));
    fillChainView(*ConflictGridView, page.conflictGrid());
}

void TUvAnalyse::SearchImprovementsCommand()
{
    ImprovementList->clear();
    const CouplingChainPage& page = CouplingChainPageState();
    if (page.selectedChain() == 0 || page.selectedChain() > page.chains().size()) {
        ShowPlainMessage("Es ist noch keine Kette ausgew\xE4hlt!");
        return;
    }
    for (const std::string& line : page.Improvements(m_plan))
        ImprovementList->addItem(analysisQ(line));
}

void TUvAnalyse::TeacherGroupsCommand()
{
    fillChainView(*TeacherGroupGridView, CouplingChainPageState().TeacherGroupGrid(m_plan));
}

// --- statistics


int TUvAnalyse::selectedTeacherHoursMode() const { return checkedIndex(TeacherHoursModes, 0); }

int TUvAnalyse::lessonMode() const { return LessonModes[1]->isChecked() ? 2 : 1; }

int TUvAnalyse::pupilChoice() const { return checkedIndex(PupilChoices, 2); }

void TUvAnalyse::RefreshTeacherHours()
{
    const StatisticsSets sets = StatisticsSetsOf(m_plan, m_sets, SupervisedCheck->isChecked());
    fillTable(*TotalGrid, TotalStatisticsGrid(ComputeTotalStatistics(m_plan, sets)));
    fillTable(*TeacherHoursTable, TeacherHoursGrid(m_plan, sets, selectedTeacherHoursMode(), StatisticsWindow::Analysis));
}

void TUvAnalyse::RefreshSubjectHours()
{
    fillLines(*SubjectHoursList, SubjectHoursOfTeachers(m_plan, m_sets.statTeachers, m_sets.statSubjects));
}

void TUvAnalyse::RefreshLessonsPerSlot()
{
    const int mode = lessonMode();
    PupilChoiceBox->setTitle(mode == 1 ? QStringLiteral("Stunden ") : analysisQ("Sch\xFCler "));
    LessonsNote->setVisible(mode == 1);
    const StatisticsSets sets = StatisticsSetsOf(m_plan, m_sets, SupervisedCheck->isChecked());
    fillTable(*LessonsTable,
              LessonsPerSlotGrid(m_plan, CountLessonsPerSlot(m_plan, sets, mode, pupilChoice(), StatisticsWindow::Analysis),
                                 mode));
    LessonsAtCell->clear();
}

void TUvAnalyse::RefreshRooms()
{
    fillTable(*RoomTable,
              RoomStatisticsGrid(m_plan, StatisticsSetsOf(m_plan, m_sets, SupervisedCheck->isChecked()),
                                 StatisticsWindow::Analysis));
}

// --- messages

void TUvAnalyse::HandleAnalysisMessage(int pageCode, int command)
{
    if (pageCode == 253) {
        m_lastEditorMessage = command; // the embedded editor reports its changes; nothing to redo here
        return;
    }
    if (pageCode >= 1 && pageCode <= 5)
        SelectMainPage(pageCode);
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
    switch (ShownPage()) {
    case AnalysisPage::PossibleSubjects: return PossibleGrid;
    case AnalysisPage::TeacherHours: return TeacherHoursTable;
    case AnalysisPage::LessonsPerSlot: return LessonsTable;
    case AnalysisPage::Rooms: return RoomTable;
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
        if (viewServices().printProtocol)
            viewServices().printProtocol(list->Texts());
        return;
    }
    if (const QTableWidget* table = shownTable()) {
        const bool portrait = table == TeacherHoursTable || table == LessonsTable;
        printGrid(snapshotOf(tableRows(*table)), portrait ? 0 : 1);
    } else if (const TFarbGrid_dyn* grid = shownColourGrid()) {
        printGrid(SnapshotOfGrid(*grid, false), 1);
    }
}

void TUvAnalyse::SaveTextCommand()
{
    if (OutputLines().empty())
        return;
    std::string file;
    if (!askTextFile(this, file))
        return;
    SaveTextTo(PathFromSettingsText(file));
}

bool TUvAnalyse::SaveTextTo(const std::filesystem::path& file)
{
    const std::vector<std::string> lines = OutputLines();
    if (lines.empty())
        return false;
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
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
    if (OutputLines().empty())
        return;
    if (const QTableWidget* table = shownTable()) {
        grid = snapshotOf(tableRows(*table));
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
    const platform::FileResult printed = PrintStringGrid(grid, orientation);
    if (!printed.ok)
        ShowWarning(printed.error);
}

void TUvAnalyse::closeEvent(QCloseEvent* event)
{
    if (m_searching) {
        // The search is still on the stack: end it first, the window closes when it returns.
        m_abortSearch = true;
        m_closeAfterSearch = true;
        event->ignore();
        return;
    }
    if (programState().MainIniFile)
        SaveFormPlacement(*programState().MainIniFile, *this, kAnalysisSection);
    // The embedded editor drops what was not taken over.
    try {
        BroadcastFormMessage(MsgLKopp, 252, 0);
    } catch (...) {
    }
    if (g_window == this)
        g_window = nullptr;
    event->accept();
}

void ShowTeachingAnalysis(QWidget* owner, tdaten2& plan, int page)
{
    page = std::clamp(page, 1, 5);
    if (g_window) {
        g_window->show();
        g_window->raise();
        g_window->ShowPageWithoutRunning(page);
        return;
    }
    g_window = new TUvAnalyse(owner, plan, page);
    g_window->ActivatePage(MainAnalysisPage(page));
    g_window->show();
}

TUvAnalyse* TeachingAnalysisWindow() { return g_window; }

} // namespace korva
