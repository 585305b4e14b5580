/*
 * Runs the planning window for conferences of classes, subjects or year groups: the user picks the
 * participants and chairpersons, starts a search that groups conferences into meetings, and
 * rearranges the result by mouse. The window holds no plan of its own; `m_engine` keeps the
 * conferences, meetings and chair columns, and the fill and show methods redraw the tables from it
 * after a change. Control normally runs from the selection page through `ApplySelection`, which
 * prepares the engine and reveals the two result pages, to `StartSearch` and
 * `DistributeChairpersons`. Conferences, meetings and chair columns are numbered from 1, with 0
 * standing for none, so table rows and columns match engine indexes directly. The upper-bound
 * search lets window events through while it runs, which is why the controls are locked and
 * closing is put off until it returns.
 */
#include "rooms/qt_conference_planner.h"

#include "rooms/conference_planner_logic.h"
#include "rooms/conference_settings.h"

#include "planviews/qt_grid_export.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/view_services.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_placement.h"
#include "plandata/groups_schools.h"
#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_set_label.h"
#include "platform/qt_text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

namespace {

constexpr const char* kConferenceSection = "Konferenz";
constexpr const char* kHelpPage = "k_klassenkonferenzen.html";
// The position in this array is also the radio button id, so the order must agree with `kinds` in
// `SetKindItem` and with the index chosen in `LoadSettings`. The literal is split after `\xE4`
// because the following `c` is a hex digit and would otherwise be read as part of the escape.
constexpr const char* kKindItems[] = {"Klassen", "F\xE4" "cher", "Jahrgangsstufen"};
// In the meeting grid aqua marks a cell whose chairperson also belongs to the teachers of that
// conference, and silver a placed conference that clashes with the highlighted one. Teal and
// fuchsia serve the conflict matrix.
const QColor kAqua(0, 255, 255);
const QColor kSilver(192, 192, 192);
const QColor kTeal(0, 128, 128);
const QColor kFuchsia(255, 0, 255);

QString q(const std::string& text) { return platform::toQString(text); }

// Auto-default is switched off because Enter in a dialog would otherwise press a button, for
// instance while a number is being typed into one of the spin boxes.
QPushButton* makeButton(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(q(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QListWidget* makeList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    return list;
}

// The Qt headers are hidden because the tables draw their own headings in ordinary cells, such as
// row 0 and column 0 of the meeting grid. Cell numbers therefore count the heading row and column
// too.
QTableWidget* makeGrid(QWidget* parent, const char* name)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->horizontalHeader()->setVisible(false);
    grid->verticalHeader()->setVisible(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

// A label the user clicks to edit the set it shows.
platform::SetLabel* makeSetLabel(QWidget* parent, const char* name)
{
    auto* label = new platform::SetLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A cell has no item until one is set, so the item is created on first use and from then on
// belongs to the table. Later calls change text and background of the same item and leave its
// other data, such as the user role, as it was.
void setCell(QTableWidget* grid, int row, int column, const QString& text, const QColor& colour)
{
    auto* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setText(text);
    item->setBackground(colour);
}

// `std::clamp` is undefined when the lower limit exceeds the upper one, which happens in a very
// small window: at a width of 150 the limits are 40 and 30, and the fallback is returned. At a
// width of 1000 the limits are 40 and 880, so a stored 900 becomes 880.
int clampSplit(int value, int fallback, int low, int high)
{
    if (high < low)
        return fallback;
    return std::clamp(value, low, high);
}

} // namespace

// The order of the steps matters: the menu step assigns the list of locked widgets afresh, the
// page builders create the tables that the click handlers attach to, and the layout is restored
// last because it needs the finished splitters.
TKonferenzform::TKonferenzform(QWidget* owner, tdaten2& plan)
    : FormWindow<QDialog>(owner), m_plan(plan), m_engine(std::make_unique<TKonferenz>(plan))
{
    setObjectName(QString::fromLatin1(kConferencePlannerName));
    setWindowTitle(q("Planung von Klassen-, Fach- und Jahrgangsstufenkonferenzen"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    buildMenuAndTools(outer);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    outer->addWidget(PageControl1, 1);

    QWidget* selection = buildSelectionPage();
    const std::vector<QWidget*> searchGroups = buildMeetingsPage();
    buildConflictPage();
    buildStatusRow(outer);
    // Printing goes through a service that may not be set; the three print buttons are then
    // disabled from the start. The print methods test the service again themselves.
    for (QPushButton* b : {Button6, Button12, Button14})
        b->setEnabled(static_cast<bool>(viewServices().printProtocol));

    connectGridClicks();
    // The tab bar is locked instead of the whole tab widget, because disabling a parent disables
    // its children and the cancel button on the meetings page has to stay usable during a search.
    m_lockedDuringSearch.push_back(PageControl1->tabBar());
    m_lockedDuringSearch.push_back(selection);
    m_lockedDuringSearch.insert(m_lockedDuringSearch.end(), searchGroups.begin(), searchGroups.end());
    m_lockedDuringSearch.insert(m_lockedDuringSearch.end(), {SpinEdit1, Button7, CheckBox3, ListPages, Panel9});

    // Opening: the subjects that take concentration, the classes that hold conferences.
    m_engine->ClearState();
    m_engine->SelectSubjectsByRating(2);
    m_engine->SelectDefaultClasses();
    // A `Festvorsitz` of 0 means that the conference is not bound to a chair column.
    for (std::size_t g = 1; g <= kMaxKonferenzen; ++g)
        m_engine->Gruppen[g].Festvorsitz = 0;
    // The value is set before the signal is connected, so the handler does not see it and
    // `SetParallel` is called by hand. It hands the 4 to the engine and draws the chair row.
    SpinEdit2->setValue(4);
    SetParallel(4);
    connect(SpinEdit2, &QSpinBox::valueChanged, this, [this](int v) { SetParallel(v); });
    showSelectionLabels();
    fillChairCombo();
    // The meetings and the conflict matrix stay hidden until `ApplySelection` has prepared the
    // engine, since there is nothing to show in them before that.
    showResultPages(false);
    PageControl1->setCurrentIndex(0);
    restoreLayout();
}

void TKonferenzform::buildMenuAndTools(QVBoxLayout* outer)
{
    auto* menu = new QMenuBar(this);
    QMenu* datei = menu->addMenu(QStringLiteral("Datei"));
    datei->addAction(QStringLiteral("Laden"), this, [this] { LoadSettings(); });
    datei->addAction(q("Einstellungen speichern unter ..."), this, [this] { SaveSettings(); });
    menu->addAction(QStringLiteral("Hilfe"), this, [] { ShowManualTopic(kHelpPage); });
    outer->setMenuBar(menu);
    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->addAction(QStringLiteral("Datenvorgaben laden"), this, [this] { LoadSettings(); });
    tools->addAction(QStringLiteral("Datenvorgaben speichern"), this, [this] { SaveSettings(); });
    tools->addAction(q("Klassengruppen zur\xFC" "cksetzen"), this, [this] { ResetGroups(); });
    outer->addWidget(tools);
    // This is an assignment, not an insertion: it starts the list afresh. The constructor appends
    // the other widgets afterwards, so this method has to run before those lines.
    m_lockedDuringSearch = {menu, tools};
}

// Builds the first tab and returns its page, which the constructor locks as a whole for the time
// of a search. The tab order matters, because `showResultPages` and the page switches address tabs
// by index.
QWidget* TKonferenzform::buildSelectionPage()
{
    auto* selection = new QWidget(PageControl1);
    auto* selLayout = new QHBoxLayout(selection);
    auto* left = new QWidget(selection);
    auto* leftLayout = new QVBoxLayout(left);
    auto* typBox = new QGroupBox(QStringLiteral("Konferenzart"), left);
    auto* typLayout = new QHBoxLayout(typBox);
    rg_typ = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(q(kKindItems[i]), typBox);
        rg_typ->addButton(r, i);
        typLayout->addWidget(r);
    }
    rg_typ->button(0)->setChecked(true);
    // `idClicked` answers to user clicks and not to `setChecked`. `SetKindItem` and `LoadSettings`
    // can therefore set the radio button from code without running the handler.
    connect(rg_typ, &QButtonGroup::idClicked, this, [this](int id) { SetKindItem(id); });
    leftLayout->addWidget(typBox);
    // Creates a captioned box with one clickable set label and returns the label, so that the
    // caller can attach the matching edit method. The box goes into the left column in the order
    // of the calls.
    auto setGroup = [&](const char* caption, const char* name) {
        auto* box = new QGroupBox(q(caption), left);
        auto* l = new QVBoxLayout(box);
        platform::SetLabel* label = makeSetLabel(box, name);
        l->addWidget(label);
        leftLayout->addWidget(box);
        return label;
    };
    Label1 = setGroup("Klassenauswahl", "Label1");
    Label2 = setGroup("F\xE4" "cher, die sich nicht \xFC" "berschneiden d\xFCrfen", "Label2");
    Label9 = setGroup("Nicht zu ber\xFC" "cksichtigende Lehrkr\xE4" "fte", "Label9");
    Label1->onClicked = [this] { EditClasses(); };
    Label2->onClicked = [this] { EditSubjects(); };
    Label9->onClicked = [this] { EditExcludedTeachers(); };
    leftLayout->addStretch(1);
    selLayout->addWidget(left, 1);

    auto* right = new QWidget(selection);
    auto* rightLayout = new QVBoxLayout(right);
    auto* chairBox = new QGroupBox(QStringLiteral("Vorsitzende der Konferenzen"), right);
    auto* chairLayout = new QGridLayout(chairBox);
    StringGrid1 = makeGrid(chairBox, "StringGrid1");
    StringGrid1->setRowCount(1);
    StringGrid1->setMaximumHeight(40);
    chairLayout->addWidget(StringGrid1, 0, 0, 1, 4);
    chairLayout->addWidget(new QLabel(QStringLiteral("Anzahl"), chairBox), 1, 0);
    SpinEdit2 = new QSpinBox(chairBox);
    SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));
    // The lower limit is 2, although `SetParallel` would accept 1. `showSettings` raises smaller
    // engine values to 2 for the same reason.
    SpinEdit2->setRange(2, static_cast<int>(kMaxVorsitzSpalten));
    chairLayout->addWidget(SpinEdit2, 1, 1);
    Button8 = makeButton(chairBox, "Button8", "Alle Mitglieder der Schulleitung");
    Button4 = makeButton(chairBox, "Button4", "Vorsitzende ausw\xE4hlen");
    chairLayout->addWidget(Button8, 2, 0, 1, 2);
    chairLayout->addWidget(Button4, 2, 2, 1, 2);
    connect(Button8, &QPushButton::clicked, this, [this] { TakeSchoolLeadership(); });
    connect(Button4, &QPushButton::clicked, this, [this] { ChooseChairpersons(); });
    rightLayout->addWidget(chairBox);
    auto* fixedBox = new QGroupBox(QStringLiteral("Feste Zuordnungen"), right);
    auto* fixedLayout = new QVBoxLayout(fixedBox);
    auto* fixedText = new QLabel(q("Jedem Vorsitzenden k\xF6nnen Gruppen fest zugeordnet werden."), fixedBox);
    fixedText->setWordWrap(true);
    fixedLayout->addWidget(fixedText);
    ComboBox1 = new QComboBox(fixedBox);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    fixedLayout->addWidget(ComboBox1);
    Label20 = new QLabel(QStringLiteral("Fest zugeteilte Klassen:"), fixedBox);
    Label20->setObjectName(QStringLiteral("Label20"));
    fixedLayout->addWidget(Label20);
    kfest_label = makeSetLabel(fixedBox, "kfest_label");
    fixedLayout->addWidget(kfest_label);
    // `activated` is sent for a choice by the user, not when the index is set in code.
    // `fillChairCombo` therefore updates the label of fixed conferences itself.
    connect(ComboBox1, &QComboBox::activated, this, [this](int i) { ChooseFixedColumn(i); });
    kfest_label->onClicked = [this] { EditFixedConferences(); };
    rightLayout->addWidget(fixedBox);
    rightLayout->addStretch(1);
    Button1 = makeButton(right, "Button1", "Datenvorgaben \xFC" "bernehmen");
    connect(Button1, &QPushButton::clicked, this, [this] { ApplySelection(); });
    rightLayout->addWidget(Button1, 0, Qt::AlignHCenter);
    selLayout->addWidget(right, 1);
    PageControl1->addTab(selection, q("Klassen-, F\xE4" "cher- und Lehrkr\xE4" "fteauswahl"));
    return selection;
}

// The meetings page: the search panel above, the lists and the meeting grid below. Returns the
// search panel's groups that are locked while a search runs.
std::vector<QWidget*> TKonferenzform::buildMeetingsPage()
{
    // The order of the three builders fixes the layout: the search panel becomes the upper part of
    // `PageSplit`, the lists and the grid share the lower part. The grid builder needs
    // `MeetingSplit`, which the list builder creates.
    auto* meetings = new QWidget(PageControl1);
    auto* meetLayout = new QVBoxLayout(meetings);
    PageSplit = new QSplitter(Qt::Vertical, meetings);
    PageSplit->setObjectName(QStringLiteral("PageSplit"));
    meetLayout->addWidget(PageSplit);
    const std::vector<QWidget*> searchGroups = buildSearchPanel();
    buildMeetingLists();
    buildMeetingGrid();
    PageControl1->addTab(meetings, QStringLiteral("Erstellen der Gruppierung"));
    return searchGroups;
}

// Builds the row of boxes above the meetings and returns those that may be locked as a whole. The
// box of the automatic search is left out because the cancel button sits in it; its remaining
// controls are locked one by one by the constructor.
std::vector<QWidget*> TKonferenzform::buildSearchPanel()
{
    SearchPanel = new QWidget(PageSplit);
    SearchPanel->setObjectName(QStringLiteral("panel"));
    auto* searchLayout = new QHBoxLayout(SearchPanel);
    auto* boundsBox = new QGroupBox(QStringLiteral("Mindestzahl an Sitzungen"), SearchPanel);
    auto* boundsLayout = new QGridLayout(boundsBox);
    LehrerLB = makeList(boundsBox, "LehrerLB");
    boundsLayout->addWidget(LehrerLB, 0, 0, 3, 1);
    boundsLayout->addWidget(new QLabel(QStringLiteral("Max. Konf.zahl"), boundsBox), 0, 1);
    Label13 = new QLabel(boundsBox);
    Label13->setObjectName(QStringLiteral("Label13"));
    boundsLayout->addWidget(Label13, 0, 2);
    boundsLayout->addWidget(new QLabel(QStringLiteral("Konf/Vorsitzende"), boundsBox), 1, 1);
    Label14 = new QLabel(boundsBox);
    Label14->setObjectName(QStringLiteral("Label14"));
    boundsLayout->addWidget(Label14, 1, 2);
    searchLayout->addWidget(boundsBox, 1);
    auto* chairDist = new QGroupBox(QStringLiteral("Verteilung der Vorsitzenden"), SearchPanel);
    auto* chairDistLayout = new QVBoxLayout(chairDist);
    Button5 = makeButton(chairDist, "Button5", "Auf die Vorsitzenden verteilen");
    connect(Button5, &QPushButton::clicked, this, [this] {
        BuildParallelOverview();
        DistributeChairpersons();
    });
    chairDistLayout->addWidget(Button5);
    searchLayout->addWidget(chairDist);
    auto* autoBox = new QGroupBox(QStringLiteral("Automatische Suche"), SearchPanel);
    auto* autoLayout = new QGridLayout(autoBox);
    auto* algoGroup = new QGroupBox(QStringLiteral("Verwendeter Algorithmus"), autoBox);
    auto* algoLayout = new QVBoxLayout(algoGroup);
    algobox = new QButtonGroup(this);
    int id = 0;
    for (const char* item : {"Suche mit Obergrenze", "Algorithmus 2", "Algorithmus 3"}) {
        auto* r = new QRadioButton(q(item), algoGroup);
        algobox->addButton(r, id++);
        algoLayout->addWidget(r);
    }
    algobox->button(0)->setChecked(true);
    connect(algobox, &QButtonGroup::idClicked, this, [this](int i) { SetAlgorithm(i); });
    autoLayout->addWidget(algoGroup, 0, 0, 4, 1);
    Label6 = new QLabel(QStringLiteral("ZIEL: Maximale Anzahl von Sitzungsterminen"), autoBox);
    Label6->setObjectName(QStringLiteral("Label6"));
    autoLayout->addWidget(Label6, 0, 1);
    SpinEdit1 = new QSpinBox(autoBox);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(0, kMaxObergrenze);
    // The check waits until editing is finished. While typing 12, a check on each change would
    // already judge the 1 and could replace it before the second digit is entered.
    connect(SpinEdit1, &QSpinBox::editingFinished, this, [this] { UpperBoundChanged(SpinEdit1->value()); });
    autoLayout->addWidget(SpinEdit1, 0, 2);
    Button7 = makeButton(autoBox, "Button7", "Suche  starten");
    Button2 = makeButton(autoBox, "Button2", "Suche abbrechen");
    // The cancel button is enabled by `StartSearch` for the duration of the upper-bound search and
    // has no effect to offer outside it.
    Button2->setEnabled(false);
    connect(Button7, &QPushButton::clicked, this, [this] { StartSearch(); });
    connect(Button2, &QPushButton::clicked, this, [this] { CancelSearch(); });
    autoLayout->addWidget(Button7, 1, 1);
    autoLayout->addWidget(Button2, 1, 2);
    Label16 = new QLabel(QStringLiteral("Bitte etwas Geduld!"), autoBox);
    Label16->setObjectName(QStringLiteral("Label16"));
    Label16->setVisible(false);
    autoLayout->addWidget(Label16, 2, 1);
    CheckBox3 = new QCheckBox(QStringLiteral("Verteilung der Vorsitzenden sofort vornehmen"), autoBox);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    autoLayout->addWidget(CheckBox3, 3, 1, 1, 2);
    searchLayout->addWidget(autoBox, 2);
    // These widgets end up in `m_lockedDuringSearch`. Adding the enclosing `autoBox` here would
    // disable the cancel button along with it.
    return {boundsBox, chairDist, algoGroup};
}

// The lists beside the meeting grid: the open possibilities, the parallel overview, the information.
void TKonferenzform::buildMeetingLists()
{
    // The list tabs are created first and so become part 0 of this splitter, the panel with the
    // meeting grid part 1. `restoreLayout` and `saveLayout` rely on these positions.
    MeetingSplit = new QSplitter(Qt::Horizontal, PageSplit);
    MeetingSplit->setObjectName(QStringLiteral("MeetingSplit"));
    ListPages = new QTabWidget(MeetingSplit);
    ListPages->setObjectName(QStringLiteral("ListPages"));
    ListSplit = new QSplitter(Qt::Horizontal, ListPages);
    mgl_grid = makeGrid(ListSplit, "mgl_grid");
    auto* listGroup = new QGroupBox(QStringLiteral("Klassen"), ListSplit);
    GroupBox4 = listGroup;
    auto* listLayout = new QVBoxLayout(listGroup);
    KLassenLB = makeList(listGroup, "KLassenLB");
    KLassenLB->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    sortCB = new QCheckBox(q("Sortiert nach M\xF6glichk."), listGroup);
    sortCB->setObjectName(QStringLiteral("sortCB"));
    sortCB->setChecked(true);
    // Switching the order redraws the list from the engine's data; the engine is not asked to sort
    // again.
    connect(sortCB, &QCheckBox::toggled, this, [this] { fillOpenList(); });
    listLayout->addWidget(KLassenLB, 1);
    listLayout->addWidget(sortCB);
    ListPages->addTab(ListSplit, q("Restliche M\xF6glichkeiten"));
    auto* overview = new QWidget(ListPages);
    auto* overviewLayout = new QVBoxLayout(overview);
    Memo1 = makeList(overview, "Memo1");
    overviewLayout->addWidget(Memo1, 1);
    auto* overviewButtons = new QHBoxLayout;
    Button6 = makeButton(overview, "Button6", "Drucken");
    Button11 = makeButton(overview, "Button11", "Als Textdatei ausgeben");
    Button3 = makeButton(overview, "Button3", "\xDC" "bersicht erstellen");
    for (QPushButton* b : {Button6, Button11, Button3})
        overviewButtons->addWidget(b);
    overviewLayout->addLayout(overviewButtons);
    connect(Button6, &QPushButton::clicked, this, [this] { PrintOverview(); });
    connect(Button11, &QPushButton::clicked, this, [this] { SaveOverviewText(); });
    connect(Button3, &QPushButton::clicked, this, [this] { BuildParallelOverview(); });
    ListPages->addTab(overview, QStringLiteral("Lehrer in parallelen Konferenzen"));
    auto* info = new QWidget(ListPages);
    auto* infoLayout = new QHBoxLayout(info);
    auto* teacherBox = new QGroupBox(QStringLiteral("Lehrerliste"), info);
    auto* teacherLayout = new QVBoxLayout(teacherBox);
    auto* anzeige = new QGroupBox(QStringLiteral("Anzeige"), teacherBox);
    auto* anzeigeLayout = new QHBoxLayout(anzeige);
    RadioGroup1 = new QButtonGroup(this);
    // The ids follow the order of the captions: 0 is alphabetical, 1 is by number of classes. The
    // calls of `fillTeacherList` compare with 0, so a new entry belongs at the end.
    int id = 0;
    for (const char* item : {"alfabetisch", "nach Klassenzahl sortiert"}) {
        auto* r = new QRadioButton(q(item), anzeige);
        RadioGroup1->addButton(r, id++);
        anzeigeLayout->addWidget(r);
    }
    RadioGroup1->button(1)->setChecked(true);
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this] { fillTeacherList(LehrerLb2, RadioGroup1->checkedId() == 0); });
    teacherLayout->addWidget(anzeige);
    LehrerLb2 = makeList(teacherBox, "LehrerLb2");
    teacherLayout->addWidget(LehrerLb2, 1);
    infoLayout->addWidget(teacherBox, 1);
    auto* classInfo = new QGroupBox(QStringLiteral("Klassen"), info);
    classInfo->setObjectName(QStringLiteral("GroupBox9"));
    auto* classInfoLayout = new QVBoxLayout(classInfo);
    KlassenLB2 = makeList(classInfo, "KlassenLB2");
    classInfoLayout->addWidget(KlassenLB2);
    infoLayout->addWidget(classInfo, 1);
    ListPages->addTab(info, QStringLiteral("Informationen"));
    // `LehrerLB` comes from `buildSearchPanel`, so that method must have run before this loop
    // touches it. The fixed-width font keeps texts padded with blanks in line.
    for (QListWidget* l : {LehrerLB, LehrerLb2, KlassenLB2})
        l->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void TKonferenzform::buildMeetingGrid()
{
    // The panel is added to `MeetingSplit` as its second part, whose width is stored as "Split2".
    Panel9 = new QWidget(MeetingSplit);
    Panel9->setObjectName(QStringLiteral("Panel9"));
    auto* gridLayout = new QVBoxLayout(Panel9);
    partgrid = makeGrid(Panel9, "partgrid");
    gridLayout->addWidget(partgrid, 1);
    auto* gridButtons = new QHBoxLayout;
    ExcelBtn = makeButton(Panel9, "ExcelBtn", "Excel");
    Button12 = makeButton(Panel9, "Button12", "Drucken");
    Button13 = makeButton(Panel9, "Button13", "Als Textdatei ausgeben");
    for (QPushButton* b : {ExcelBtn, Button12, Button13})
        gridButtons->addWidget(b);
    gridLayout->addLayout(gridButtons);
    connect(Button12, &QPushButton::clicked, this, [this] { PrintMeetingGrid(); });
    // The snapshot is taken at the click, so the export holds what the table shows at that moment,
    // headings included, and not a state from when the button was made.
    connect(ExcelBtn, &QPushButton::clicked, this,
            [this] { ExportGridToExcel(this, SnapshotOfTable(*partgrid), "Konferenzen", "Konferenzen.xlsx"); });
    connect(Button13, &QPushButton::clicked, this, [this] { SaveMeetingGridText(); });
}

// Adds the third tab, index 2. The three labels below the matrix take the teachers of the clicked
// row, those of the clicked column and the teachers common to both.
void TKonferenzform::buildConflictPage()
{
    auto* conflicts = new QWidget(PageControl1);
    auto* conflictLayout = new QVBoxLayout(conflicts);
    konfgrid = makeGrid(conflicts, "konfgrid");
    conflictLayout->addWidget(konfgrid, 1);
    auto* conflictInfo = new QHBoxLayout;
    Label3 = new QLabel(conflicts);
    Label4 = new QLabel(conflicts);
    Label5 = new QLabel(conflicts);
    for (QLabel* l : {Label3, Label4, Label5}) {
        l->setWordWrap(true);
        conflictInfo->addWidget(l, 1);
    }
    Button14 = makeButton(conflicts, "Button14", "Drucken");
    conflictInfo->addWidget(Button14);
    conflictLayout->addLayout(conflictInfo);
    connect(Button14, &QPushButton::clicked, this, [this] { PrintConflictMatrix(); });
    connect(konfgrid, &QTableWidget::cellClicked, this, [this](int r, int c) { ConflictCellClicked(r, c); });
    PageControl1->addTab(conflicts, QStringLiteral("Konfliktmatrix"));
}

// The left label shows the number and kind of the conferences, the right one the teachers of the
// conference last marked. The right one gets the stretch because its text can be long.
void TKonferenzform::buildStatusRow(QVBoxLayout* outer)
{
    auto* status = new QHBoxLayout;
    StatusPanel0 = new QLabel(this);
    StatusPanel1 = new QLabel(this);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    status->addWidget(StatusPanel0);
    status->addWidget(StatusPanel1, 1);
    outer->addLayout(status);
}

// A click on a meeting, a conference or a line of the class list marks the conference.
void TKonferenzform::connectGridClicks()
{
    // The handler is also responsible for opening new meetings, so it gets row and column and not
    // just the conference found there.
    connect(partgrid, &QTableWidget::cellClicked, this, [this](int r, int c) { MeetingGridClicked(r, c); });
    connect(mgl_grid, &QTableWidget::cellClicked, this, [this](int r, int c) {
        if (const std::size_t g = conferenceAt(mgl_grid, r, c))
            HighlightConference(g);
    });
    // The row can be -1 when the list has no current line. `m_listConferences` holds the
    // conference number of each list line in the same order, so the row is checked against its
    // size before it is used as an index.
    connect(KLassenLB, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && static_cast<std::size_t>(row) < m_listConferences.size())
            HighlightConference(m_listConferences[static_cast<std::size_t>(row)]);
    });
    // Mouse events over an item view arrive at its viewport, so the filter for dragging is
    // installed there. Installed on the view itself it would miss the presses.
    for (QWidget* w : {partgrid->viewport(), mgl_grid->viewport(), KLassenLB->viewport()})
        w->installEventFilter(this);
}

// Saves the layout if `closeEvent` has not done so; `m_saved` keeps a second call from writing
// again.
TKonferenzform::~TKonferenzform()
{
    saveLayout();
}

// `checkedId` gives -1 when no button is checked; the lower limit of 0 turns that into the first
// kind and keeps the array index in range.
QString TKonferenzform::kindText() const
{
    const int item = std::max(0, rg_typ->checkedId());
    return q(kKindItems[item]);
}

void TKonferenzform::showSelectionLabels()
{
    Label1->setText(q(DescribeSelectionSet(m_plan, EntityKind::Classes, m_engine->KlassenWahl)));
    Label2->setText(q(DescribeSelectionSet(m_plan, EntityKind::Subjects, m_engine->FaecherWahl)));
    Label9->setText(q(DescribeSelectionSet(m_plan, EntityKind::Teachers, m_engine->OhneLehrer)));
}

// Switches between classes, subjects and year groups. The item may come from a click or from code,
// so it is limited to 0..2 and the radio button is brought into line when it differs.
void TKonferenzform::SetKindItem(int item)
{
    static constexpr TKLRArt kinds[] = {EntityKind::Classes, EntityKind::Subjects, EntityKind::Numbers};
    item = std::clamp(item, 0, 2);
    if (rg_typ->checkedId() != item)
        rg_typ->button(item)->setChecked(true);
    m_engine->SetKind(kinds[item]);
    // The conference number is the number of the class, subject or year group itself. After a
    // change of kind the number 5 names something else, so a chair column fixed for the old number
    // 5 must not survive.
    for (std::size_t g = 1; g <= kMaxKonferenzen; ++g)
        m_engine->Gruppen[g].Festvorsitz = 0;
    Label20->setText(QStringLiteral("Fest zugeteilte ") + kindText() + QStringLiteral(":"));
    GroupBox4->setProperty("title", kindText());
    // The box has no member of its own and is found by its object name. Renaming it in
    // `buildMeetingLists` would leave its title at the old kind.
    if (auto* box = findChild<QGroupBox*>(QStringLiteral("GroupBox9")))
        box->setTitle(kindText());
    // With an empty combo box the index is -1, which gives column 0; `showFixedConferences` treats
    // that as no column and shows an empty set.
    showFixedConferences(static_cast<std::size_t>(ComboBox1->currentIndex() + 1));
}

// Stores the number of parallel conferences after limiting it to the chair columns the engine can
// hold. The row of chairpersons is redrawn because its number of columns depends on this value.
void TKonferenzform::SetParallel(int value)
{
    value = std::clamp(value, 1, static_cast<int>(kMaxVorsitzSpalten));
    m_engine->Parallel = static_cast<std::uint16_t>(value);
    showChairRow();
}

// Draws one heading cell and one cell per parallel conference. A column beyond the known
// chairpersons, or one with teacher 0, stays blank.
void TKonferenzform::showChairRow()
{
    const int columns = m_engine->Parallel + 1;
    StringGrid1->setColumnCount(columns);
    setCell(StringGrid1, 0, 0, QStringLiteral("Vors."), palette().button().color());
    const int minimum = QFontMetrics(StringGrid1->font()).horizontalAdvance(QStringLiteral("XXX")) + 6;
    // The columns share what is left beside the 40 pixels of the heading, but never fall below the
    // width of three letters. With a viewport of 500 and 4 parallel conferences there are 5
    // columns: (500 - 40 - 5) / 4 - 1 gives 112. The inner `max` prevents a division by zero when
    // `Parallel` is 0.
    const int width = std::max(minimum, (StringGrid1->viewport()->width() - 40 - columns) / std::max(1, columns - 1) - 1);
    StringGrid1->setColumnWidth(0, 40);
    for (int c = 1; c < columns; ++c) {
        const std::size_t t = static_cast<std::size_t>(c) <= m_engine->VorsitzSpalten ? m_engine->Vorsitzende[c] : 0;
        setCell(StringGrid1, 0, c, t ? q(GetEntityShortName(m_plan, EntityKind::Teachers, t)) : QString(),
                palette().base().color());
        StringGrid1->setColumnWidth(c, width);
    }
}

// The selection window works on a copy, so cancelling leaves the engine's set untouched.
void TKonferenzform::EditClasses()
{
    TAuswahlMenge set = m_engine->KlassenWahl;
    if (!SelectEntitySetOwned(this, m_plan, set, EntityKind::Classes))
        return;
    m_engine->KlassenWahl = set;
    // The kind is unchanged; it is passed again after the new set is stored so that the engine
    // takes up the changed class choice.
    m_engine->SetKind(m_engine->Art);
    showSelectionLabels();
}

// Works on a copy like `EditClasses`. The teacher sets are rebuilt after the new subjects are
// stored, otherwise they would still follow the former choice.
void TKonferenzform::EditSubjects()
{
    TAuswahlMenge set = m_engine->FaecherWahl;
    if (!SelectEntitySetOwned(this, m_plan, set, EntityKind::Subjects))
        return;
    m_engine->FaecherWahl = set;
    m_engine->BuildTeacherSets();
    showSelectionLabels();
}

// Excluded teachers affect who counts as a member of a conference, so the teacher sets are rebuilt
// here too, once the new set is in the engine.
void TKonferenzform::EditExcludedTeachers()
{
    TAuswahlMenge set = m_engine->OhneLehrer;
    if (!SelectEntitySetOwned(this, m_plan, set, EntityKind::Teachers))
        return;
    m_engine->OhneLehrer = set;
    m_engine->BuildTeacherSets();
    showSelectionLabels();
}

namespace {

// The chosen teachers in number order become the chairperson columns, at most 60.
void takeChairpersons(TKonferenz& engine, const tdaten2& plan, const TAuswahlMenge& chosen)
{
    // The column array, the set and the count describe the same chairpersons and are reset
    // together. Clearing the array also matters for later: unused columns hold 0, which the
    // display methods read as no chairperson.
    engine.Vorsitzende.fill(0);
    ClearNodeSet(engine.VorsitzMenge);
    engine.VorsitzSpalten = 0;
    const std::size_t teachers = std::min<std::size_t>(plan.LehrerZahl, kMaxKonferenzLehrer);
    for (std::size_t t = 1; t <= teachers; ++t) {
        if (!IsNodeSetMember(t, chosen))
            continue;
        if (engine.VorsitzSpalten >= kMaxVorsitzSpalten) {
            ShowWarning("Maximal " + std::to_string(kMaxVorsitzSpalten) + " Vorsitzende f\xFCr Klassenkonferenzen!");
            continue;
        }
        // The count is raised before it is used, so the columns start at 1. Teachers 3, 7 and 12
        // end up as `Vorsitzende[1]` = 3, `[2]` = 7 and `[3]` = 12, with a count of 3.
        engine.Vorsitzende[++engine.VorsitzSpalten] = static_cast<std::uint16_t>(t);
        AssignNodeSetMember(t, engine.VorsitzMenge, true);
    }
    // The number of parallel conferences is raised but not lowered: with 4 set, 2 chairpersons
    // leave it at 4, while 6 chairpersons raise it to 6.
    engine.Parallel = std::max(engine.Parallel, engine.VorsitzSpalten);
}

} // namespace

// Starts the selection from the present chairpersons, so the user changes the existing choice. On
// cancel nothing is taken over.
void TKonferenzform::ChooseChairpersons()
{
    TAuswahlMenge set = m_engine->VorsitzMenge;
    if (!SelectEntitySetOwned(this, m_plan, set, EntityKind::Teachers))
        return;
    takeChairpersons(*m_engine, m_plan, set);
    SpinEdit2->setValue(m_engine->Parallel);
    // The spin box signals just when its number changes. Exchanging one chairperson for another
    // keeps the number, so the row is redrawn here in any case.
    showChairRow();
    fillChairCombo();
}

void TKonferenzform::TakeSchoolLeadership()
{
    // The school leadership carries the teacher function "S".
    TAuswahlMenge leaders;
    CollectFlaggedTeachers(m_plan, 4, leaders);
    // The leaders go through the same step as a choice by hand: they replace the former
    // chairpersons and do not add to them, and the same upper limit holds.
    takeChairpersons(*m_engine, m_plan, leaders);
    SpinEdit2->setValue(m_engine->Parallel);
    showChairRow();
    fillChairCombo();
}

// Item index plus 1 is the chair column, which the other methods for fixed conferences rely on. A
// column without a teacher is listed by its number so that this relation holds without gaps. The
// first column is selected after filling, whatever was chosen before.
void TKonferenzform::fillChairCombo()
{
    ComboBox1->clear();
    for (std::size_t c = 1; c <= m_engine->VorsitzSpalten; ++c) {
        const std::size_t t = m_engine->Vorsitzende[c];
        ComboBox1->addItem(t ? q(GetEntityShortName(m_plan, EntityKind::Teachers, t)) : QString::number(c));
    }
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
    showFixedConferences(ComboBox1->count() > 0 ? 1 : 0);
}

// Translates the combo index into the chair column, so item 0 is column 1. An index outside the
// present columns is ignored.
void TKonferenzform::ChooseFixedColumn(int item)
{
    if (item >= 0 && static_cast<std::size_t>(item) < m_engine->VorsitzSpalten)
        showFixedConferences(static_cast<std::size_t>(item) + 1);
}

// Collects the conferences whose `Festvorsitz` equals the column and shows them as a set. If
// conferences 3 and 5 carry a 2, column 2 shows these two; column 0 shows an empty set.
void TKonferenzform::showFixedConferences(std::size_t column)
{
    TAuswahlMenge fixed;
    // `ElementZahl` is signed. Limiting it before the conversion keeps a negative count from
    // turning into a huge unsigned loop limit and keeps the index within `Gruppen`.
    const auto n = static_cast<std::size_t>(std::clamp<std::int32_t>(m_engine->ElementZahl, 0, kMaxKonferenzen));
    if (column > 0)
        for (std::size_t g = 1; g <= n; ++g)
            if (m_engine->Gruppen[g].Festvorsitz == column)
                AssignNodeSetMember(g, fixed, true);
    kfest_label->setText(q(DescribeSelectionSet(m_plan, m_engine->Art, fixed)));
}

// Lets the user edit the set of conferences bound to the chosen column and writes the outcome back
// into `Festvorsitz`. Without a valid column, or on cancel, nothing changes.
void TKonferenzform::EditFixedConferences()
{
    const int item = ComboBox1->currentIndex();
    if (item < 0 || static_cast<std::size_t>(item) >= m_engine->VorsitzSpalten)
        return;
    const auto column = static_cast<std::uint16_t>(item + 1);
    TAuswahlMenge fixed;
    const auto n = static_cast<std::size_t>(std::clamp<std::int32_t>(m_engine->ElementZahl, 0, kMaxKonferenzen));
    for (std::size_t g = 1; g <= n; ++g)
        if (m_engine->Gruppen[g].Festvorsitz == column)
            AssignNodeSetMember(g, fixed, true);
    if (!SelectEntitySetOwned(this, m_plan, fixed, m_engine->Art))
        return;
    // Conferences taken out of the choice lose this column; the others keep theirs.
    for (std::size_t g = 1; g <= n; ++g) {
        // A conference holds one column number, so choosing it here takes it away from another
        // column: conference 5 with column 1, chosen while column 2 is edited, ends with 2.
        if (IsNodeSetMember(g, fixed))
            m_engine->Gruppen[g].Festvorsitz = column;
        else if (m_engine->Gruppen[g].Festvorsitz == column)
            m_engine->Gruppen[g].Festvorsitz = 0;
    }
    showFixedConferences(column);
}

// Hands the choices of the first page to the engine, sets the limits for the search and opens the
// meetings page. Returns false, with a warning, when the selection yields nothing to plan.
bool TKonferenzform::ApplySelection()
{
    m_engine->Parallel = static_cast<std::uint16_t>(SpinEdit2->value());
    // The count of chair columns follows the spin box, not the number of chosen teachers. With 2
    // chairpersons and a 4 in the box, columns 3 and 4 exist with teacher 0; with 5 chairpersons
    // and a 3, just the first three columns count.
    m_engine->VorsitzSpalten = static_cast<std::uint16_t>(SpinEdit2->value());
    const std::int32_t least = m_engine->Prepare();
    if (least == 0) {
        ShowWarning("Auswahl ist leer!");
        return false;
    }
    m_engine->BuildOpenList(true, sortCB->isChecked(), false);
    showSelectionLabels();
    // Signals are blocked while value and limit are changed in steps, so that no handler sees a
    // state in between.
    SpinEdit1->blockSignals(true);
    // The old minimum must go first. If it was 12 and `least` is now 7, setting the value to 8
    // would otherwise be raised to 12.
    SpinEdit1->setMinimum(0);
    SpinEdit1->setValue(least + 1);
    // A spin box raises its own maximum when the minimum is set above it. Limiting the minimum to
    // `kMaxObergrenze` keeps the range as it was built. With `least` = 7 the box now starts at 8
    // and can be lowered to 7.
    SpinEdit1->setMinimum(std::min<int>(least, kMaxObergrenze));
    SpinEdit1->blockSignals(false);
    // The candidates must be up to date before `showSettings`, which fills the table of remaining
    // possibilities from them.
    m_engine->UpdateAllCandidates();
    showSettings(true);
    // This has to follow `showSettings`, which goes back to the first page.
    PageControl1->setCurrentIndex(1);
    ListPages->setCurrentIndex(0);
    // The texts come from clicks into the former conflict matrix and would name conferences that
    // may no longer take part.
    for (QLabel* l : {Label3, Label4, Label5})
        l->clear();
    return true;
}

// Hidden tabs keep their index, so 1 and 2 stay valid for the meetings and the conflict matrix
// whether or not they are shown.
void TKonferenzform::showResultPages(bool shown)
{
    PageControl1->setTabVisible(1, shown);
    PageControl1->setTabVisible(2, shown);
}

// Brings the window into line with the engine. With `full` the result pages are filled and shown,
// which needs a prepared engine; without it they are hidden, as after loading settings. In both
// cases the first page comes to the front.
void TKonferenzform::showSettings(bool full)
{
    showSelectionLabels();
    // The value comes from the engine. Without the block the change would run `SetParallel` and,
    // for an engine value of 1, write the raised 2 back.
    SpinEdit2->blockSignals(true);
    SpinEdit2->setValue(std::max<int>(2, m_engine->Parallel));
    SpinEdit2->blockSignals(false);
    showChairRow();
    if (full) {
        fillConflictMatrix();
        fillOpenList();
        // The order counts: `setupMeetingGrid` resets the rows, `setupCandidateGrid` copies their
        // number, and `fillMeetingGrid` then enlarges both tables together where more meetings
        // exist.
        setupMeetingGrid();
        setupCandidateGrid();
        fillMeetingGrid();
        showResultPages(true);
        fillTeacherList(LehrerLB, false);
        fillTeacherList(LehrerLb2, RadioGroup1->checkedId() == 0);
        fillConferenceInfo();
        showMeetingBounds();
    } else {
        showResultPages(false);
    }
    PageControl1->setCurrentIndex(0);
    ListPages->setCurrentIndex(0);
    fillChairCombo();
}

// Shows two figures for judging the upper bound: the largest number of conferences and the one
// derived from the number of parallel conferences.
void TKonferenzform::showMeetingBounds()
{
    const TSitzungsGrenzen b = MeetingBounds(*m_engine);
    Label13->setText(QString::number(b.MeisteKonferenzen));
    Label14->setText(QString::number(b.NachParallelzahl));
}

// The engine's check returns the value it accepts and a message if the entry was changed. The
// accepted value is limited to the maximum of the box; `setValue` does not count as finished
// editing and so does not start the check again.
void TKonferenzform::UpperBoundChanged(int value)
{
    std::string message;
    const std::int32_t accepted = CheckUpperBound(*m_engine, value, message);
    if (!message.empty()) {
        ShowWarning(message);
        SpinEdit1->setValue(std::min(accepted, SpinEdit1->maximum()));
    }
}

// The upper bound and cancelling belong to the first method alone. For the other two the bound is
// disabled and the cancel button hidden, as they run to their end without handing events to the
// window.
void TKonferenzform::SetAlgorithm(int item)
{
    m_algorithm = std::clamp(item, 0, 2);
    SpinEdit1->setEnabled(m_algorithm == 0);
    Label6->setEnabled(m_algorithm == 0);
    Button2->setVisible(m_algorithm == 0);
}

// Locks or unlocks the widgets gathered in the constructor. Unlocking enables the upper bound as
// well, which fits because the lock is used just for the method that works with it.
void TKonferenzform::setSearchControlsEnabled(bool enabled)
{
    for (QWidget* w : m_lockedDuringSearch)
        w->setEnabled(enabled);
}

// Runs the chosen method and then redraws meetings and open conferences from the engine. The call
// blocks until the engine returns; in the upper-bound search, clicks are still handled in the
// meantime.
void TKonferenzform::StartSearch()
{
    // As events are handled during a search, this method could be entered a second time on the
    // same engine; the flag turns such a call away.
    if (m_searching)
        return;
    // No bound the spin box takes could be met: the search would only run until cancelled.
    if (m_algorithm == 0) {
        if (const std::string beyond = UpperBoundOutOfReach(*m_engine); !beyond.empty()) {
            ShowWarning(beyond);
            return;
        }
    }
    Label16->setVisible(true);
    // Sets the table back to its basic size, so rows from an earlier, longer result do not remain.
    setupMeetingGrid();
    if (m_algorithm == 0) {
        // While the search hands events to the window, only "Suche abbrechen" may act.
        m_searching = true;
        setSearchControlsEnabled(false);
        Button2->setEnabled(true);
        // The flag is shared through the services and may still be set from a cancelled run. It
        // must be cleared before the search starts, or the old request would count for the new
        // run.
        roomsServices().KonferenzAbbruch = false;
        m_engine->Obergrenze = SpinEdit1->value();
        // Returns when the search has ended or was cancelled. The three lines that follow then
        // undo the lock in both cases.
        m_engine->SearchWithUpperBound();
        Button2->setEnabled(false);
        setSearchControlsEnabled(true);
        m_searching = false;
        // A cancelled search is no proof that there is no solution.
        if (m_engine->OffenZahl > 0 && !roomsServices().KonferenzAbbruch && m_engine->SitzungZahl <= m_engine->Obergrenze)
            ShowWarning("Es wurde leider keine L\xF6sung gefunden");
        roomsServices().KonferenzSuchlauf = false;
    } else if (m_algorithm == 1) {
        // Single meetings are dissolved after the partition is complete, since they are known just
        // then.
        m_engine->SearchPartition();
        m_engine->DissolveSingleMeetings();
    } else {
        m_engine->PartitionByCliques();
    }
    Label16->setVisible(false);
    fillMeetingGrid();
    fillOpenList();
    // Runs after the tables are filled because it redraws the meeting grid with the distributed
    // chairpersons; filling afterwards would paint over its colours.
    if (CheckBox3->isChecked())
        DistributeChairpersons();
    // Comes last so that the list reflects the finished grouping. It also brings the tab of the
    // parallel conferences to the front.
    BuildParallelOverview();
}

// The flag is flipped, not set: a second click before the search has taken notice withdraws the
// request. When a request is made, the grid shows the state reached so far.
void TKonferenzform::CancelSearch()
{
    roomsServices().KonferenzAbbruch = !roomsServices().KonferenzAbbruch;
    if (roomsServices().KonferenzAbbruch)
        fillMeetingGrid();
}

// Assigns the conferences of each meeting to chair columns and draws the meeting grid anew, with
// the cells marked where the chairperson belongs to the teachers of the conference.
void TKonferenzform::DistributeChairpersons()
{
    TKonferenz& e = *m_engine;
    // Meetings are closed up just when no conference is open. While some are still unplaced, the
    // meetings keep their numbers.
    if (e.OffenZahl == 0)
        e.CompactMeetings();
    e.RebuildChairColumns();
    e.AssignChairpersons();
    const int columns = e.Parallel + 1;
    partgrid->clear();
    partgrid->setColumnCount(columns);
    // Besides the heading row one empty row is added: 7 meetings give 9 rows, 0 for the headings,
    // 1 to 7 for the meetings and 8 free. A click on the free row opens a further meeting.
    partgrid->setRowCount(e.SitzungZahl + 2);
    const QColor button = palette().button().color();
    const QColor window = palette().base().color();
    for (int c = 1; c < columns; ++c) {
        const std::size_t t = e.Vorsitzende[c];
        setCell(partgrid, 0, c, t ? q(GetEntityShortName(m_plan, EntityKind::Teachers, t)) : QString(), button);
    }
    setCell(partgrid, 0, 0, QString(), button);
    for (int m = 1; m <= e.SitzungZahl; ++m) {
        setCell(partgrid, m, 0, QString::number(m), button);
        for (int c = 1; c < columns; ++c) {
            const std::int32_t g = e.Sitzungen[m].Platz[c];
            const std::size_t t = e.Vorsitzende[c];
            // An empty place has no positive conference number, so `g > 0` must be tested before
            // the number is used as an index. Teacher 0 is a column without a chairperson.
            const bool teaches = g > 0 && t != 0 && IsNodeSetMember(t, e.Gruppen[static_cast<std::size_t>(g)].LFilt);
            setCell(partgrid, m, c, q(MeetingCellText(e, m, c)), teaches ? kAqua : window);
        }
    }
    e.CheckChairCollisions();
}

// Prepares the engine again from the present selection, which undoes the grouping, and redraws the
// three views that depend on it.
void TKonferenzform::ResetGroups()
{
    m_engine->Prepare();
    fillMeetingGrid();
    fillOpenList();
    fillCandidateGrid();
}

// Clears the grid and gives it its basic size of 15 rows; `fillMeetingGrid` adds rows when there
// are more meetings.
void TKonferenzform::setupMeetingGrid()
{
    const int columns = m_engine->Parallel + 1;
    partgrid->clear();
    partgrid->setColumnCount(columns);
    partgrid->setRowCount(15);
    int widest = 0;
    const QFontMetrics metrics(partgrid->font());
    for (std::size_t i = 1; i <= m_engine->GruppenZahl; ++i)
        widest = std::max(widest, metrics.horizontalAdvance(q(m_engine->Gruppen[m_engine->GruppenListe[i]].Name)));
    // The columns are as wide as the longest conference name plus 8 pixels, but at least their
    // share of 205. With 5 columns the share is 41; a longest name of 50 pixels gives 58, which
    // wins.
    const int width = std::max(widest + 8, 205 / columns);
    for (int c = 0; c < columns; ++c)
        partgrid->setColumnWidth(c, width);
}

void TKonferenzform::setupCandidateGrid()
{
    mgl_grid->clear();
    mgl_grid->setColumnCount(20);
    // Both tables need the same number of rows, because row p of this one lists the conferences
    // that could still join meeting p.
    mgl_grid->setRowCount(partgrid->rowCount());
    const int width = QFontMetrics(mgl_grid->font()).horizontalAdvance(QStringLiteral("WWW(99")) + 8;
    for (int c = 0; c < 20; ++c)
        mgl_grid->setColumnWidth(c, width);
}

// Redraws the meetings from the engine without changing the number of columns. All cells are first
// emptied and recoloured, which also removes an earlier highlight.
void TKonferenzform::fillMeetingGrid()
{
    TKonferenz& e = *m_engine;
    const QColor button = palette().button().color();
    const QColor window = palette().base().color();
    const int columns = partgrid->columnCount();
    for (int r = 0; r < partgrid->rowCount(); ++r)
        for (int c = 0; c < columns; ++c)
            setCell(partgrid, r, c, QString(), r == 0 || c == 0 ? button : window);
    for (int c = 1; c <= std::min<int>(e.Parallel, columns - 1); ++c) {
        const std::size_t t = static_cast<std::size_t>(c) <= e.VorsitzSpalten ? e.Vorsitzende[c] : 0;
        setCell(partgrid, 0, c, t ? q(GetEntityShortName(m_plan, EntityKind::Teachers, t)) : QString(), button);
    }
    for (std::size_t r = 1; r <= kMaxSitzungen; ++r) {
        // A meeting counts as used if it has members or lies within `SitzungZahl`, so that
        // meetings opened by a click but still empty are shown too.
        const bool used = !IsNodeSetEmpty(e.Sitzungen[r].Mitglieder) || r <= e.SitzungZahl;
        if (!used)
            continue;
        // The count is brought up to the highest meeting with members: with a count of 3 and
        // members in meeting 5 it becomes 5. Drawing the grid can therefore change the engine.
        if (e.SitzungZahl < r)
            e.SitzungZahl = static_cast<std::uint16_t>(r);
        // Row r needs at least r + 1 rows because of the heading. Both tables grow together so
        // that their rows keep standing for the same meeting.
        if (partgrid->rowCount() <= static_cast<int>(r)) {
            partgrid->setRowCount(static_cast<int>(r) + 1);
            mgl_grid->setRowCount(static_cast<int>(r) + 1);
        }
        const int row = static_cast<int>(r);
        setCell(partgrid, row, 0, QString::number(row), button);
        for (int c = 1; c <= std::min<int>(e.Parallel, columns - 1); ++c)
            setCell(partgrid, row, c, q(MeetingCellText(e, r, static_cast<std::size_t>(c))), window);
    }
    fillCandidateGrid();
    StatusPanel0->setText(QString::number(e.GruppenZahl) + QStringLiteral(" ") + kindText());
}

// Lists for each meeting the open conferences that could still join it, and records their numbers
// in `m_candidates`. That record is indexed by row and column of the table, and `conferenceAt`
// uses it to find the conference under the mouse.
void TKonferenzform::fillCandidateGrid()
{
    TKonferenz& e = *m_engine;
    mgl_grid->clearContents();
    // Index 0 belongs to the empty heading row and stays without entries, so meeting numbers serve
    // as indexes directly.
    m_candidates.assign(static_cast<std::size_t>(e.SitzungZahl) + 1, {});
    if (mgl_grid->rowCount() <= e.SitzungZahl)
        mgl_grid->setRowCount(e.SitzungZahl + 1);
    for (std::size_t p = 1; p <= e.SitzungZahl; ++p) {
        std::vector<std::pair<std::size_t, std::uint16_t>> list;
        // A conference is listed if it is a candidate of the meeting, takes part in the planning
        // and has no meeting yet.
        for (std::size_t g = 1; g <= kMaxKonferenzen; ++g)
            if (IsNodeSetMember(g, e.Sitzungen[p].Kandidaten) && e.Gruppen[g].Aktiv && e.Gruppen[g].Sitzung == 0)
                list.emplace_back(g, e.CountRemainingCandidates(p, g));
        // Sorts by the number of remaining candidates, largest first, by exchanging pairs: 3, 5, 4
        // becomes 5, 3, 4 and then 5, 4, 3. Equal numbers need not keep their order. Writing `i +
        // 1 < size` avoids an underflow of the unsigned size when the list is empty.
        for (std::size_t i = 0; i + 1 < list.size(); ++i)
            for (std::size_t j = i + 1; j < list.size(); ++j)
                if (list[j].second > list[i].second)
                    std::swap(list[i], list[j]);
        if (static_cast<int>(list.size()) > mgl_grid->columnCount())
            mgl_grid->setColumnCount(static_cast<int>(list.size()));
        for (std::size_t i = 0; i < list.size(); ++i) {
            setCell(mgl_grid, static_cast<int>(p), static_cast<int>(i),
                    q(e.Gruppen[list[i].first].Name + " (" + std::to_string(list[i].second) + ")"), palette().base().color());
            // Entered in the same order as the cells, so column i of the table and entry i of the
            // record name the same conference.
            m_candidates[p].push_back(list[i].first);
        }
    }
}

// Lists the conferences without a meeting, either in the order the engine's open list has or by
// rising number. `m_listConferences` is refilled along with the lines and must stay in step with
// them.
void TKonferenzform::fillOpenList()
{
    TKonferenz& e = *m_engine;
    // Clearing the list changes its current row. Without the block that would reach the highlight
    // handler while lines and `m_listConferences` do not match.
    KLassenLB->blockSignals(true);
    KLassenLB->clear();
    m_listConferences.clear();
    if (sortCB->isChecked()) {
        for (std::size_t i = 1; i <= e.OffenZahl; ++i)
            m_listConferences.push_back(e.OffeneListe[i]);
    } else {
        for (std::size_t g = 1; g <= kMaxKonferenzen; ++g)
            if (e.Gruppen[g].Aktiv && IsNodeSetMember(g, e.Unverteilt))
                m_listConferences.push_back(g);
    }
    for (std::size_t g : m_listConferences)
        KLassenLB->addItem(q(OpenConferenceLine(e, g)));
    KLassenLB->blockSignals(false);
}

// Draws the square table of conference pairs. Rows and columns are positions in `GruppenListe`,
// not conference numbers, so each index is translated before the engine is asked.
void TKonferenzform::fillConflictMatrix()
{
    TKonferenz& e = *m_engine;
    const int n = e.GruppenZahl;
    konfgrid->clear();
    konfgrid->setRowCount(n + 1);
    konfgrid->setColumnCount(n + 1);
    konfgrid->setColumnWidth(0, 40);
    const QColor button = palette().button().color();
    const QColor window = palette().base().color();
    // `ConflictColourClass` supplies the index into these five colours, so its results must stay
    // within 0 to 4.
    const QColor colours[] = {window, QColor(255, 255, 0), kTeal, kFuchsia, QColor(255, 0, 0)};
    setCell(konfgrid, 0, 0, QString(), button);
    for (int i = 1; i <= n; ++i) {
        const std::size_t a = e.GruppenListe[i];
        setCell(konfgrid, 0, i, q(e.Gruppen[a].Name), button);
        // Counts the conferences that get along with the one in this row. The diagonal is skipped,
        // and compatible pairs show a blank instead of a number.
        int compatible = 0;
        for (int j = 1; j <= n; ++j) {
            const std::size_t b = e.GruppenListe[j];
            if (i == j) {
                setCell(konfgrid, i, j, QStringLiteral("---"), window);
            } else if (e.Vertraeglich[a][b] == 1) {
                ++compatible;
                setCell(konfgrid, i, j, QStringLiteral(" "), window);
            } else {
                const std::uint16_t common = CommonTeachers(e, a, b);
                setCell(konfgrid, i, j, QString::number(common), colours[ConflictColourClass(common)]);
            }
        }
        // The row heading is written after the inner loop because it carries the finished count: a
        // conference "7B" with 12 compatible ones reads "7B 12".
        setCell(konfgrid, i, 0, q(e.Gruppen[a].Name + " " + std::to_string(compatible)), button);
    }
}

void TKonferenzform::ConflictCellClicked(int row, int column)
{
    TKonferenz& e = *m_engine;
    // Translates a row or column into a conference number and gives 0 for the headings. A click on
    // a row heading thus updates the row's teachers and leaves the other two labels as they are.
    auto conf = [&e](int i) -> std::size_t { return i >= 1 && i <= e.GruppenZahl ? e.GruppenListe[i] : 0; };
    const std::size_t r = conf(row);
    const std::size_t c = conf(column);
    auto teachers = [&](std::size_t g) { return DescribeSelectionSet(m_plan, EntityKind::Teachers, e.Gruppen[g].LFilt); };
    if (r) {
        StatusPanel1->setText(q(teachers(r)));
        Label3->setText(q(e.Gruppen[r].Name + ": \r\n" + teachers(r)));
    }
    if (c)
        Label4->setText(q(e.Gruppen[c].Name + ": \r\n" + teachers(c)));
    // The common teachers need both conferences. On the diagonal both are the same, so its full
    // set of teachers appears.
    if (r && c) {
        TKnotenMenge common;
        IntersectNodeSets(e.Gruppen[r].LFilt, e.Gruppen[c].LFilt, common);
        Label5->setText(q("\xDC" "berschneidungen\r\n" + DescribeSelectionSet(m_plan, EntityKind::Teachers, common)));
    }
}

// Lists the teachers either by rising number or in the order of `LehrerFolge`, which the engine
// keeps. The count is limited to what the engine can hold, because both orders are used as indexes
// into its data.
void TKonferenzform::fillTeacherList(QListWidget* list, bool tableOrder)
{
    list->clear();
    const std::size_t n = std::min<std::size_t>(m_plan.LehrerZahl, kMaxKonferenzLehrer);
    for (std::size_t i = 1; i <= n; ++i)
        list->addItem(q(TeacherConferenceLine(*m_engine, tableOrder ? i : m_engine->LehrerFolge[i])));
}

void TKonferenzform::fillConferenceInfo()
{
    KlassenLB2->clear();
    for (std::size_t i = 1; i <= m_engine->GruppenZahl; ++i)
        KlassenLB2->addItem(q(ConferenceInfoLine(*m_engine, m_engine->GruppenListe[i])));
}

// Builds the list afresh from the present meetings and switches to its tab. Callers that want
// another tab in front must select it afterwards.
void TKonferenzform::BuildParallelOverview()
{
    Memo1->clear();
    for (const std::string& line : ParallelOverviewLines(*m_engine))
        Memo1->addItem(q(line));
    ListPages->setCurrentIndex(1);
}

// Finds the conference at a table cell, or 0 if there is none. An invalid model index yields -1
// for row and column and is caught first.
std::size_t TKonferenzform::conferenceAt(QTableWidget* grid, int row, int column) const
{
    if (row < 0 || column < 0)
        return 0;
    if (grid == partgrid) {
        // Row 0 and column 0 are headings here. The upper limits keep the access within the
        // engine's arrays, since the table can be shaped independently of them.
        if (row < 1 || column < 1 || row > static_cast<int>(kMaxSitzungen) || column > static_cast<int>(kMaxVorsitzSpalten))
            return 0;
        const std::int32_t g = m_engine->Sitzungen[row].Platz[column];
        return g > 0 ? static_cast<std::size_t>(g) : 0;
    }
    if (grid == mgl_grid) {
        // In this table column 0 already holds a candidate, so it is not excluded. The heading row
        // needs no test of its own because its record is empty.
        const auto r = static_cast<std::size_t>(row);
        const auto c = static_cast<std::size_t>(column);
        return r < m_candidates.size() && c < m_candidates[r].size() ? m_candidates[r][c] : 0;
    }
    return 0;
}

void TKonferenzform::MeetingGridClicked(int row, int column)
{
    TKonferenz& e = *m_engine;
    if (row <= 0 || column <= 0)
        return;
    // A click below the last meeting opens the meetings up to that row: with 5 meetings, a click
    // on row 7 makes it 7. The candidates must be renewed before the tables are drawn, since the
    // new meetings can take conferences.
    if (row > e.SitzungZahl && row <= static_cast<int>(kMaxSitzungen)) {
        e.SitzungZahl = static_cast<std::uint16_t>(row);
        e.UpdateAllCandidates();
        fillMeetingGrid();
        fillCandidateGrid();
        fillOpenList();
    }
    if (const std::size_t g = conferenceAt(partgrid, row, column))
        HighlightConference(g);
    // A click on the last row adds another below it, so there is room for a further meeting until
    // `kMaxSitzungen` is reached: with 9 rows, a click on row 8 gives 10. The tables are then
    // filled because the new row has no cells yet.
    if (row == partgrid->rowCount() - 1 && row < static_cast<int>(kMaxSitzungen)) {
        partgrid->setRowCount(row + 2);
        mgl_grid->setRowCount(row + 2);
        fillMeetingGrid();
    }
}

// Shows where a conference could go: yellow for the meetings it can join, silver for the placed
// conferences that stand in its way elsewhere. The colours are laid in steps, from the plain
// background to the chair marks on top.
void TKonferenzform::HighlightConference(std::size_t g)
{
    TKonferenz& e = *m_engine;
    if (g == 0 || g > kMaxKonferenzen)
        return;
    const QColor button = palette().button().color();
    const QColor window = palette().base().color();
    const QColor yellow(255, 255, 0);
    for (int r = 1; r < partgrid->rowCount(); ++r)
        for (int c = 0; c < partgrid->columnCount(); ++c)
            if (auto* item = partgrid->item(r, c)) {
                item->setBackground(c == 0 ? button : window);
                item->setData(Qt::UserRole, 0);
            }
    for (std::size_t i = 1; i <= kMaxSitzungen && static_cast<int>(i) < partgrid->rowCount(); ++i) {
        if (IsNodeSetEmpty(e.Sitzungen[i].Mitglieder) && i > e.SitzungZahl)
            continue;
        const int row = static_cast<int>(i);
        if (e.CanJoin(g, i)) {
            setCell(partgrid, row, 0, partgrid->item(row, 0) ? partgrid->item(row, 0)->text() : QString(), yellow);
            // If the conference is bound to a chair column, the cell in that column is marked as
            // well, as it is the one place where `DropOnMeetingGrid` accepts it.
            const std::size_t f = e.Gruppen[g].Festvorsitz;
            if (f > 0 && static_cast<int>(f) < partgrid->columnCount()) {
                setCell(partgrid, row, static_cast<int>(f), partgrid->item(row, static_cast<int>(f))->text(), yellow);
                partgrid->item(row, static_cast<int>(f))->setData(Qt::UserRole, 2);
            }
        } else {
            // The meeting cannot take the conference. Those of its conferences that do not get
            // along with it are greyed, so the user sees what would have to move; the conference
            // itself is left out in case it sits in this meeting.
            for (int c = 1; c < partgrid->columnCount(); ++c) {
                const std::int32_t h = e.Sitzungen[i].Platz[c];
                if (h > 0 && static_cast<std::size_t>(h) != g && e.Vertraeglich[g][static_cast<std::size_t>(h)] == 0)
                    partgrid->item(row, c)->setBackground(kSilver);
            }
        }
    }
    // Runs after the other colours so that the aqua marks win over yellow and silver.
    paintChairCells();
    StatusPanel1->setText(
        q(e.Gruppen[g].Name + ": " + DescribeSelectionSet(m_plan, EntityKind::Teachers, e.Gruppen[g].LFilt)));
}

// Colours the cells whose chairperson is among the teachers of the conference, and leaves the
// others as they are. The loops stop at the smaller of table and engine limits, because the table
// can have spare rows.
void TKonferenzform::paintChairCells()
{
    TKonferenz& e = *m_engine;
    for (int r = 1; r < partgrid->rowCount() && r <= static_cast<int>(kMaxSitzungen); ++r)
        for (int c = 1; c < partgrid->columnCount() && c <= static_cast<int>(kMaxVorsitzSpalten); ++c) {
            const std::int32_t g = e.Sitzungen[r].Platz[c];
            const std::size_t t = e.Vorsitzende[c];
            if (g > 0 && t != 0 && IsNodeSetMember(t, e.Gruppen[static_cast<std::size_t>(g)].LFilt))
                if (auto* item = partgrid->item(r, c))
                    item->setBackground(kAqua);
        }
}

// Moves a conference to a meeting and chair column; `from` is its present meeting or 0 if it is
// still open. Headings and rows beyond the last possible meeting are refused without a message.
void TKonferenzform::DropOnMeetingGrid(std::size_t g, std::size_t from, int row, int column)
{
    TKonferenz& e = *m_engine;
    if (g == 0 || g > kMaxKonferenzen || row <= 0 || row > static_cast<int>(kMaxSitzungen) || column <= 0)
        return;
    // A conference with a fixed chair column can be dropped in that column alone. The test comes
    // before the removal, so a refused drop leaves it where it was.
    const std::size_t f = e.Gruppen[g].Festvorsitz;
    if (f != 0 && f != static_cast<std::size_t>(column))
        return;
    // Taken out of the old meeting before it enters the new one, so it is not a member of both.
    // Moving conference 5 from meeting 2 to row 4, column 3 gives `AssignGroup(5, 2, 0, false)`
    // and then `AssignGroup(5, 4, 3, true)`.
    if (from != 0)
        e.AssignGroup(g, from, 0, false);
    e.AssignGroup(g, static_cast<std::size_t>(row), static_cast<std::size_t>(column), true);
    fillMeetingGrid();
    fillOpenList();
}

// Takes a conference out of its meeting and makes it open again. With `from` = 0 it was not in a
// meeting and there is nothing to undo.
void TKonferenzform::DropOnList(std::size_t g, std::size_t from)
{
    if (g == 0 || from == 0)
        return;
    m_engine->AssignGroup(g, from, 0, false);
    fillOpenList();
    fillMeetingGrid();
}

// Watches the three viewports and returns false on each path, so the tables still handle the mouse
// themselves and ordinary clicks and selection go on working beside the dragging.
bool TKonferenzform::eventFilter(QObject* watched, QEvent* event)
{
    // Dragging: pressing remembers the conference under the mouse, releasing over a cell of the
    // meeting grid or over a list drops it there.
    if (event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        // Each press forgets the former drag, so a press on an empty cell or with another button
        // cannot leave an old conference waiting for the next release.
        m_dragConference = 0;
        m_dragFrom = 0;
        m_dragSource = nullptr;
        if (me->button() != Qt::LeftButton)
            return false;
        if (watched == partgrid->viewport()) {
            const QModelIndex at = partgrid->indexAt(me->position().toPoint());
            m_dragConference = conferenceAt(partgrid, at.row(), at.column());
            // The row of the meeting grid is the meeting number. For the other two sources
            // `m_dragFrom` stays 0, which tells the drop methods that the conference is not placed
            // yet.
            m_dragFrom = m_dragConference ? static_cast<std::size_t>(at.row()) : 0;
            m_dragSource = partgrid;
        } else if (watched == mgl_grid->viewport()) {
            const QModelIndex at = mgl_grid->indexAt(me->position().toPoint());
            m_dragConference = conferenceAt(mgl_grid, at.row(), at.column());
            m_dragSource = mgl_grid;
        } else if (watched == KLassenLB->viewport()) {
            const int row = KLassenLB->indexAt(me->position().toPoint()).row();
            if (row >= 0 && static_cast<std::size_t>(row) < m_listConferences.size())
                m_dragConference = m_listConferences[static_cast<std::size_t>(row)];
            m_dragSource = KLassenLB;
        }
    } else if (event->type() == QEvent::MouseButtonRelease && m_dragConference != 0) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The release arrives at the widget where the button was pressed, even when the mouse is
        // over another one. The position is therefore taken globally and converted for each
        // possible target.
        const QPoint global = me->globalPosition().toPoint();
        const std::size_t g = m_dragConference;
        const std::size_t from = m_dragFrom;
        QWidget* source = m_dragSource;
        // The drag is cleared, after copying it, before the drop is carried out, so the drop works
        // on local values and no further release can repeat it.
        m_dragConference = 0;
        m_dragFrom = 0;
        m_dragSource = nullptr;
        const QPoint inGrid = partgrid->viewport()->mapFromGlobal(global);
        if (partgrid->viewport()->rect().contains(inGrid)) {
            const QModelIndex at = partgrid->indexAt(inGrid);
            // A plain click also ends in a release. If it lies on the cell where the conference
            // already stands, nothing is moved; the same row with another column does count as a
            // move and changes the chair column.
            const bool moved = !(source == partgrid && at.row() == static_cast<int>(from) &&
                                 conferenceAt(partgrid, at.row(), at.column()) == g);
            if (moved && at.isValid())
                DropOnMeetingGrid(g, from, at.row(), at.column());
            return false;
        }
        for (QWidget* list : {static_cast<QWidget*>(KLassenLB), static_cast<QWidget*>(mgl_grid)}) {
            QWidget* view = list == KLassenLB ? KLassenLB->viewport() : mgl_grid->viewport();
            // The lists accept conferences from the meeting grid alone. One dragged from a list is
            // already open, so dropping it on a list changes nothing.
            if (source == partgrid && view->rect().contains(view->mapFromGlobal(global))) {
                DropOnList(g, from);
                return false;
            }
        }
    }
    return false;
}

// Turns a table into text lines for printing, with the cells padded and separated by a blank. Rows
// without any text, such as the spare rows of the meeting grid, are left out; a missing cell
// counts as empty.
std::vector<std::string> TKonferenzform::gridLines(const QTableWidget* grid) const
{
    std::vector<std::string> lines;
    for (int r = 0; r < grid->rowCount(); ++r) {
        std::string line;
        bool any = false;
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* item = grid->item(r, c);
            const std::string text = item ? platform::fromQString(item->text()) : std::string();
            any = any || !text.empty();
            line += PadToWidth(text, -8) + " ";
        }
        if (any)
            lines.push_back(line);
    }
    return lines;
}

void TKonferenzform::PrintOverview()
{
    std::vector<std::string> lines;
    for (int i = 0; i < Memo1->count(); ++i)
        lines.push_back(platform::fromQString(Memo1->item(i)->text()));
    if (viewServices().printProtocol)
        viewServices().printProtocol(lines);
}

void TKonferenzform::PrintMeetingGrid()
{
    if (viewServices().printProtocol)
        viewServices().printProtocol(gridLines(partgrid));
}

void TKonferenzform::PrintConflictMatrix()
{
    if (viewServices().printProtocol)
        viewServices().printProtocol(gridLines(konfgrid));
}

namespace {

// The file dialogs of the window: text files, starting in the program folder.
QString askFileName(QWidget* owner, const char* name, bool save)
{
    QFileDialog dialog(owner);
    // Qt's own dialog is used so that `dialog` is the very window that is passed to the dialog
    // service and run by it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!save)
        dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Textdatei(*.txt)"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // The folder is handed over as UTF-16, which keeps letters outside ASCII intact; `pathOf`
    // takes the same way back.
    dialog.setDirectory(QString::fromStdU16String(platform::programFolder().u16string()));
    dialog.setObjectName(QString::fromLatin1(name));
    platform::ModalRequest request;
    request.name = name;
    request.window = &dialog;
    request.run = [&dialog] { return dialog.exec(); };
    // Cancelling and an empty selection both give an empty string, which the callers take as the
    // sign to do nothing.
    if (platform::dialogs().modal(request) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

std::filesystem::path pathOf(const QString& file) { return std::filesystem::path(file.toStdU16String()); }

std::string shownName(const QString& file) { return platform::fromQString(QDir::toNativeSeparators(file)); }

} // namespace

// Returns false both when the user cancels and when writing fails; a warning appears in the second
// case alone.
bool TKonferenzform::saveLines(const std::vector<std::string>& lines)
{
    const QString file = askFileName(this, "Textausgabe", true);
    if (file.isEmpty())
        return false;
    // A failed export is reported; what the window shows stays for another try.
    const platform::FileResult written = WriteTextLines(pathOf(file), lines);
    if (!written) {
        ShowWarning(ExportFailureMessage(shownName(file), written.error));
        return false;
    }
    return true;
}

void TKonferenzform::SaveOverviewText()
{
    std::vector<std::string> lines;
    for (int i = 0; i < Memo1->count(); ++i)
        lines.push_back(platform::fromQString(Memo1->item(i)->text()));
    saveLines(lines);
}

// The lines come from the engine and not from the table as in printing, so the text does not
// depend on what the grid shows.
void TKonferenzform::SaveMeetingGridText()
{
    saveLines(MeetingGridLines(*m_engine));
}

// Reads stored settings into the engine and goes back to the first page. The result pages are
// hidden until the user applies the selection again, since they would still show the former
// planning.
void TKonferenzform::LoadSettings()
{
    const QString file = askFileName(this, "Datenvorgaben laden", false);
    if (file.isEmpty())
        return;
    std::string error;
    if (!LoadConferenceSettingsFile(pathOf(file), *m_engine, error)) {
        ShowWarning("Die Datei " + shownName(file) + " konnte nicht gelesen werden:\r" + error);
        return;
    }
    // Maps the loaded kind back to the radio button id; a kind other than subjects or year groups
    // falls to 0, the classes.
    const int item = m_engine->Art == EntityKind::Subjects ? 1 : m_engine->Art == EntityKind::Numbers ? 2 : 0;
    // The button is set directly instead of through `SetKindItem`, which would reset the fixed
    // chair columns that have just been loaded. The caption that method would set is therefore
    // written here.
    rg_typ->button(item)->setChecked(true);
    Label20->setText(QStringLiteral("Fest zugeteilte ") + kindText() + QStringLiteral(":"));
    m_engine->Prepare();
    showSettings(false);
}

void TKonferenzform::SaveSettings()
{
    const QString file = askFileName(this, "Datenvorgaben speichern", true);
    if (file.isEmpty())
        return;
    const platform::FileResult written = SaveConferenceSettingsFile(*m_engine, pathOf(file));
    if (!written)
        ShowWarning(ExportFailureMessage(shownName(file), written.error));
}

void TKonferenzform::closeEvent(QCloseEvent* event)
{
    // A running search is stopped first; the window closes once it has returned.
    if (m_searching) {
        // Set to true here and not flipped as in `CancelSearch`, so repeated attempts to close
        // cannot withdraw the request. The event is refused because the search is still running
        // inside this window and its engine; the user closes again afterwards.
        roomsServices().KonferenzAbbruch = true;
        event->ignore();
        return;
    }
    saveLayout();
    FormWindow<QDialog>::closeEvent(event);
}

// The counterpart of `closeEvent` for leaving a dialog by Escape: during a search it asks for the
// stop and keeps the window open.
void TKonferenzform::reject()
{
    if (m_searching) {
        roomsServices().KonferenzAbbruch = true;
        return;
    }
    FormWindow<QDialog>::reject();
}

// Restores size and splitter positions, or uses the defaults when there is no settings file.
void TKonferenzform::restoreLayout()
{
    resize(1000, 640);
    int split2 = 240;
    int split3 = 115;
    int split6 = 185;
    if (programState().MainIniFile) {
        // The placement comes first because the limits that follow are computed from the restored
        // width and height. A stored position from a larger window is thus cut down to fit.
        RestoreFormPlacement(*programState().MainIniFile, *this, kConferenceSection);
        split2 = clampSplit(programState().MainIniFile->ReadInteger(kConferenceSection, "Split2", 240), 240, 40, width() - 120);
        split3 = clampSplit(programState().MainIniFile->ReadInteger(kConferenceSection, "Split3", 115), 115, 40, height() - 80);
        split6 = clampSplit(programState().MainIniFile->ReadInteger(kConferenceSection, "Split6", 185), 185, 40, width() - 120);
    }
    // The stored value is the width of the right part, the left one gets the rest but at least 40:
    // 1000 and 240 give 760 and 240. For `PageSplit` the stored value is the height of the upper
    // part instead.
    MeetingSplit->setSizes({std::max(40, width() - split2), split2});
    PageSplit->setSizes({split3, std::max(40, height() - split3)});
    ListSplit->setSizes({std::max(40, width() - split2 - split6), split6});
}

void TKonferenzform::saveLayout()
{
    // Called from `closeEvent` and from the destructor; the first call wins, and the layout is
    // written at most once per window.
    if (m_saved)
        return;
    m_saved = true;
    if (!programState().MainIniFile)
        return;
    SaveFormPlacement(*programState().MainIniFile, *this, kConferenceSection);
    const QList<int> meeting = MeetingSplit->sizes();
    const QList<int> page = PageSplit->sizes();
    const QList<int> list = ListSplit->sizes();
    // The part stored must be the one `restoreLayout` sets: the second for "Split2" and "Split6",
    // the first for "Split3". The size test guards the index.
    if (meeting.size() == 2)
        programState().MainIniFile->WriteInteger(kConferenceSection, "Split2", meeting[1]);
    if (page.size() == 2)
        programState().MainIniFile->WriteInteger(kConferenceSection, "Split3", page[0]);
    if (list.size() == 2)
        programState().MainIniFile->WriteInteger(kConferenceSection, "Split6", list[1]);
}

// The window lives on the stack, so its engine and any planning not saved to a file are gone when
// this returns. The run goes through the dialog service, and the call blocks until the window
// closes.
void ShowConferencePlanner(QWidget* owner, tdaten2& plan)
{
    TKonferenzform window(owner, plan);
    platform::dialogs().modal({kConferencePlannerName, &window, [&window] { return window.exec(); }});
}

} // namespace korva
