/*
 * Runs the modal window in which lesson units are coupled or split on a working copy of the plan.
 * User input goes through signals or the event filter into m_logic, and the fill functions then
 * redraw the tables from m_logic, so the widgets hold no plan state of their own. m_filling marks
 * such a redraw and keeps its change signals from being taken for user input. showMode picks the
 * page for the current mode, and takeOver passes the result on before the window closes. Table
 * rows and columns count from 0, whereas m_logic counts teachers, classes, groups and tabs from 1.
 */
#include "distribution/qt_coupling_assistant.h"

#include "distribution/qt_new_unit_dialog.h"
#include "distribution/qt_index_card.h"

#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_single_plan_window.h"
#include "planviews/view_services.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/plain_message.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva {

namespace {

// The window keeps its place and size in a section of its own.
constexpr const char* kCouplingAssistantSection = "Kopplungsassistent";

// Most German texts here are narrow strings with umlauts written as single-byte hex escapes, so
// they go through the platform conversion instead of being given to Qt directly.
QString assistantQ(const std::string& text) { return platform::toQString(text); }

// An empty selection invites the double click that edits it.
QString selectionText(const tdaten2& plan, TKLRArt kind, const TAuswahlMenge& set)
{
    // Members are counted only up to the number of entities the plan has of this kind, so a set
    // without a member in that range shows the invitation instead of an empty field.
    if (CountSetMembers(set, 1, CountEntitiesOfKind(plan, kind)) == 0)
        return QStringLiteral("Doppelklick zum Bearbeiten");
    return assistantQ(DescribeSelectionSet(plan, kind, set));
}
std::string assistantS(const QString& text) { return platform::fromQString(text); }

// The group colours as the plan files' colour values ($00BBGGRR).
constexpr std::uint32_t kGroupColours[kMaxSplitGroups + 1] = {0,        0x0000FF, 0x808000, 0x00FF00, 0xF0CAA6,
                                                              0xC0DCC0, 0xFF00FF, 0xFFFF00, 0x008080, 0xFF0000};
QColor groupColour(std::size_t g)
{
    // The lowest byte is red. Group 4 has 0xF0CAA6, which gives red 0xA6 = 166, green 0xCA = 202
    // and blue 0xF0 = 240. The index is not checked here, so g must not exceed kMaxSplitGroups.
    const std::uint32_t c = kGroupColours[g];
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// The literal is broken after \xFC because a hex escape takes in every hex digit that follows, and
// the b of the next part is one. Joined into one literal, the escape would no longer stand for a
// single character. The same break occurs in other texts before a to f.
const char* const kDiscardQuestion = "Sie haben \xC4nderungen vorgenommen, diese\raber noch nicht dauerhaft "
                                     "\xFC" "bernmommen.\r\rDennoch fortfahren?";

std::string name(const tdaten2& p, TKLRArt kind, std::size_t n) { return GetEntityShortName(p, kind, n); }

} // namespace

// The order matters. The pages and menus are built first because showMode writes to their widgets
// and actions without testing them for null. showMode is skipped when m_logic could not make its
// working copy; the caller is expected to ask hasCopy and not run the window then.
TVSplitForm::TVSplitForm(QWidget* owner, tdaten2& plan, AssistantMode mode, std::size_t unit)
    : FormWindow(owner), m_logic(plan, mode, unit)
{
    setObjectName(QString::fromLatin1(kCouplingAssistantName));
    // Sizes are given for 96 dpi and scaled up from there: 120 dpi gives a factor of 1.25. The
    // default size is set before RestoreFormPlacement runs, so a stored placement has the last
    // word.
    const double scale = logicalDpiY() > 0 ? logicalDpiY() / 96.0 : 1.0;
    if (mode == AssistantMode::Split)
        resize(static_cast<int>(kSplitWindowWidth * scale), static_cast<int>(kSplitWindowHeight * scale));
    else
        resize(static_cast<int>(kCouplingWindowWidth * scale), static_cast<int>(kCouplingWindowHeight * scale));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    layout->setMenuBar(bar);
    PageCaption = new QLabel(this);
    PageCaption->setObjectName(QStringLiteral("PageCaption"));
    QFont captionFont = PageCaption->font();
    captionFont.setBold(true);
    PageCaption->setFont(captionFont);
    layout->addWidget(PageCaption);
    Pages = new QStackedWidget(this);
    auto* coupling = new QWidget(Pages);
    auto* split = new QWidget(Pages);
    auto* base = new QWidget(Pages);
    buildCouplingPage(coupling);
    buildSplitPage(split);
    buildBaseDataPage(base);
    // The order of these three calls fixes the page numbers that showMode and chooseBaseDataKind
    // use: 0 coupling, 1 split, 2 base data.
    Pages->addWidget(coupling);
    Pages->addWidget(split);
    Pages->addWidget(base);
    layout->addWidget(Pages, 1);
    auto* buttons = new QHBoxLayout;
    OkButton = new QPushButton(QStringLiteral("OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = new QPushButton(assistantQ("Abbrechen : Alle \xC4nderungen r\xFC" "ckg\xE4ngig machen"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    // OK and the menu entry for taking over run the same function; the argument only decides
    // whether the dialog ends with 1 or with 7.
    connect(OkButton, &QPushButton::clicked, this, [this] { takeOver(true); });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        if (confirmDiscard())
            reject();
    });
    buildMenus(bar);
    if (programState().MainIniFile)
        RestoreFormPlacement(*programState().MainIniFile, *this, kCouplingAssistantSection);
    if (m_logic.hasCopy())
        showMode();
}

// Qt would delete child widgets only in the base class destructor, which runs after the members,
// and with them m_logic and its working copy, are gone. The windows among the direct children are
// therefore deleted here by hand. The ordinary child widgets are left to Qt.
TVSplitForm::~TVSplitForm()
{
    // Plan windows opened on the working copy go before the copy does.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isWindow())
            delete w;
}

// Actions whose state depends on the mode or the start unit are kept in members so that showMode
// can enable or hide them. The rest work in every mode and are connected without being stored.
void TVSplitForm::buildMenus(QMenuBar* bar)
{
    QMenu* close = bar->addMenu(assistantQ("Schlie\xDF" "en"));
    connect(close->addAction(assistantQ("\xC4nderungen \xFC" "bernehmen")), &QAction::triggered, this, [this] { takeOver(false); });
    connect(close->addAction(QStringLiteral("Beenden ohne Übernahme der Änderungen")), &QAction::triggered, this,
            [this] {
                if (confirmDiscard())
                    reject();
            });
    QMenu* function = FunctionMenu = bar->addMenu(assistantQ("Funktion ausw\xE4hlen"));
    connect(function->addAction(QStringLiteral("Neue Kopplung erstellen")), &QAction::triggered, this,
            [this] { switchFunction(AssistantMode::NewCoupling); });
    connect(function->addAction(QStringLiteral("Kopplung bearbeiten")), &QAction::triggered, this,
            [this] { switchFunction(AssistantMode::EditCoupling); });
    connect(function->addAction(QStringLiteral("Einheit oder Kopplung splitten")), &QAction::triggered, this,
            [this] { switchFunction(AssistantMode::Split); });
    DissolveAction = function->addAction(assistantQ("Kopplung vollst\xE4ndig zerlegen"));
    // Dissolving acts on the working copy at once and without a question. showMode afterwards
    // renews the caption, the menu states and the grid, which still show the former coupling.
    connect(DissolveAction, &QAction::triggered, this, [this] {
        m_logic.dissolveCoupling();
        showMode();
    });
    connect(function->addAction(assistantQ("Alles r\xFC" "ckg\xE4ngig machen")), &QAction::triggered, this, [this] {
        // A failed reset leaves nothing to go on working with, so the window closes as if
        // cancelled. After a successful one everything is redrawn from the fresh copy.
        if (!m_logic.resetWorkingCopy()) {
            reject();
            return;
        }
        showMode();
    });
    QMenu* base = bar->addMenu(assistantQ("Grunddaten erg\xE4nzen"));
    connect(base->addAction(QStringLiteral("Neue Klasse anlegen")), &QAction::triggered, this, [this] { chooseBaseDataKind(1); });
    connect(base->addAction(QStringLiteral("Neue Lehrkraft anlegen")), &QAction::triggered, this,
            [this] { chooseBaseDataKind(2); });
    connect(base->addAction(QStringLiteral("Neues Fach anlegen")), &QAction::triggered, this, [this] { chooseBaseDataKind(4); });
    CardAction = bar->addAction(QStringLiteral("Einheit als Karteikarte"));
    connect(CardAction, &QAction::triggered, this, [this] {
        // The card needs an existing unit, so the handler repeats the condition by which showMode
        // enables the action. The card gets the working copy, not the caller's plan, and showMode
        // picks up what was changed there.
        if (m_logic.mode() != AssistantMode::EditCoupling || m_logic.startUnit() == 0)
            return;
        ShowLessonUnitCard(this, m_logic.work(), m_logic.startUnit(), 1, false);
        showMode();
    });
    // The plans of the working copy, so that the user sees the coupling before taking it over.
    PlansMenu = bar->addMenu(assistantQ("Pl\xE4ne anzeigen"));
    PlanTableAction = PlansMenu->addAction(QStringLiteral(".. als Tabelle"));
    connect(PlanTableAction, &QAction::triggered, this, [this] { showPlanTable(); });
    ExtraPlansAction = PlansMenu->addAction(assistantQ("... als Zusatzpl\xE4ne"));
    connect(ExtraPlansAction, &QAction::triggered, this, [this] { showExtraPlans(); });
    connect(bar->addAction(QStringLiteral("Hilfe")), &QAction::triggered, this, [this] { showHelp(); });
}

// Builds the grid page: teachers as columns, classes as rows, with the subject list beside it. A
// subject reaches a cell by typing, by a right click with the current subject, or by dragging it
// from the corner cell.
void TVSplitForm::buildCouplingPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* selection = new QHBoxLayout;
    ClassField = new QLineEdit(page);
    ClassField->setObjectName(QStringLiteral("ClassField"));
    TeacherField = new QLineEdit(page);
    TeacherField->setObjectName(QStringLiteral("TeacherField"));
    // The fields are read-only because their text is only a description of a set. The event filter
    // catches the double click and opens the selection for classes or teachers.
    for (QLineEdit* field : {ClassField, TeacherField}) {
        field->setReadOnly(true);
        field->setToolTip(QStringLiteral("Doppelklick zur Auswahl"));
        field->installEventFilter(this);
    }
    selection->addWidget(new QLabel(QStringLiteral("Klassen:"), page));
    selection->addWidget(ClassField, 1);
    selection->addWidget(new QLabel(QStringLiteral("Lehrkräfte:"), page));
    selection->addWidget(TeacherField, 1);
    RebuildButton = new QPushButton(QStringLiteral("Gitter neu anzeigen"), page);
    RebuildButton->setObjectName(QStringLiteral("RebuildButton"));
    selection->addWidget(RebuildButton);
    layout->addLayout(selection);
    auto* middle = new QHBoxLayout;
    Grid = new QTableWidget(page);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setToolTip(assistantQ("Farblegende:\nrot =neu anzulegende Einheit\ngr\xFCn = existierende Kopplung\nschwarz = existierende Einheit"));
    // Qt does not make a section smaller than the header's minimum. Lowering it to 1 lets
    // layOutGrid apply its computed sizes even when many classes or teachers make them small.
    Grid->horizontalHeader()->setMinimumSectionSize(1);
    Grid->verticalHeader()->setMinimumSectionSize(1);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    Grid->setCornerButtonEnabled(false);
    Grid->installEventFilter(this);
    // This label is a child of the table and lies over its top left corner, which is why the
    // table's own corner button is switched off. No layout manages it; placeCorner positions it
    // whenever the table is shown, resized or refilled.
    CornerCell = new QLabel(Grid);
    CornerCell->setObjectName(QStringLiteral("CornerCell"));
    CornerCell->setAlignment(Qt::AlignCenter);
    CornerCell->setAutoFillBackground(true);
    CornerCell->setToolTip(QStringLiteral("Fach hier anklicken und auf eine Zelle ziehen"));
    CornerCell->installEventFilter(this);
    middle->addWidget(Grid, 2);
    auto* side = new QVBoxLayout;
    SubjectList = new QListWidget(page);
    SubjectList->setObjectName(QStringLiteral("SubjectList"));
    SubjectList->setViewMode(QListView::ListMode);
    // Six short names to a row, so that a school's subjects fit without scrolling far.
    SubjectList->setFlow(QListView::LeftToRight);
    SubjectList->setWrapping(true);
    SubjectList->setResizeMode(QListView::Adjust);
    SubjectList->installEventFilter(this);
    side->addWidget(SubjectList, 1);
    DisplayButton = new QPushButton(assistantQ("Sch\xFClerzahl"), page);
    DisplayButton->setObjectName(QStringLiteral("DisplayButton"));
    side->addWidget(DisplayButton);
    side->addWidget(new QLabel(QStringLiteral("Stundenzahl"), page));
    HoursSpin = new QSpinBox(page);
    HoursSpin->setObjectName(QStringLiteral("HoursSpin"));
    // The range must agree with the clamp in fillGrid, which limits the hours text to the same 1
    // to 20.
    HoursSpin->setRange(1, 20);
    side->addWidget(HoursSpin);
    EditedLabel = new QLabel(QStringLiteral(" Das Gitter wurde bearbeitet   "), page);
    EditedLabel->setStyleSheet(QStringLiteral("background: yellow"));
    side->addWidget(EditedLabel);
    CreateButton = new QPushButton(QStringLiteral("Kopplung erstellen"), page);
    CreateButton->setObjectName(QStringLiteral("CreateButton"));
    side->addWidget(CreateButton);
    middle->addLayout(side, 1);
    layout->addLayout(middle, 1);

    connect(RebuildButton, &QPushButton::clicked, this, [this] {
        // Rebuilding the grid also returns to the subject display, because the pupil numbers on
        // view belong to the grid that is being replaced.
        m_logic.rebuildGrid();
        m_pupilDisplay = false;
        fillGrid();
    });
    connect(Grid, &QTableWidget::cellChanged, this, [this](int row, int column) { gridCellChanged(row, column); });
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A right click on a class cell enters the current subject.
        const QModelIndex index = Grid->indexAt(at);
        // The totals row lies below the class rows, so with three classes a click in the fourth
        // row gives 4 > 3 and is ignored. Nothing happens either while pupil numbers are shown or
        // before a subject was chosen.
        const int row = index.row() + 1, column = index.column() + 1;
        if (!index.isValid() || m_pupilDisplay || m_currentSubject == 0 || static_cast<std::size_t>(row) > m_logic.rows())
            return;
        m_logic.enterGridSubject(static_cast<std::size_t>(column), static_cast<std::size_t>(row),
                                 name(m_logic.work(), EntityKind::Subjects, m_currentSubject), m_currentSubject);
        fillGrid();
    });
    connect(SubjectList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        chooseSubject(static_cast<std::uint16_t>(item->data(Qt::UserRole).toUInt()));
    });
    connect(DisplayButton, &QPushButton::clicked, this, [this] { toggleDisplay(); });
    connect(HoursSpin, &QSpinBox::valueChanged, this, [this](int v) {
        if (!m_filling)
            m_logic.setHoursText(std::to_string(v));
    });
    connect(CreateButton, &QPushButton::clicked, this, [this] {
        // The spin box value is handed over again because it can differ from the stored text. If
        // the text is empty, fillGrid shows 1 after clamping, but the guard in the valueChanged
        // handler keeps that 1 from reaching m_logic. Without this line the coupling would be made
        // from the empty text.
        m_logic.setHoursText(std::to_string(HoursSpin->value()));
        if (m_logic.mode() == AssistantMode::NewCoupling)
            m_logic.createCouplingFromGrid();
        else
            m_logic.applyCouplingChanges();
        showMode();
    });
}

// Gives the hint for a column of the group table. The group counts from 1 and matters only in
// column 3: group 1 is the unit being split, whose subjects stay as they are, while the other
// groups need a subject entered. An unknown column gives an empty text.
std::string GroupColumnHint(std::size_t group, int column)
{
    switch (column) {
    case 0: return "Nummer der Untergruppe\nAlle Einheiten der gleichen Zeile werden gekoppelt";
    case 1:
    case 2: return "Klassen/Lehrkr\xE4" "fte:\nSie k\xF6nnen nicht ver\xE4ndert werden";
    case 3:
        return group == 1 ? "Die F\xE4" "cher der zu teilenden Einheit (Kopplung) k\xF6nnen nicht ver\xE4ndert werden"
                          : "Hier m\xFCssen f\xFCr die neuen Gruppen die F\xE4" "cher eingetragen werden.";
    case 4: return "Stundenzahlen der jeweiligen Untergruppen";
    case 5: return "Zahl der verplanten Stunden, die der Untergruppe im Plangitter zugeordnet werden ";
    default: return {};
    }
}

// Builds the split page: a tab for each teacher, the table of groups and a week grid that shows
// which group gets which placed lesson. Both tables are views of the same assignment in m_logic,
// so handlers that change it refill both.
void TVSplitForm::buildSplitPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    TeacherTabs = new QTabBar(page);
    TeacherTabs->setObjectName(QStringLiteral("TeacherTabs"));
    layout->addWidget(TeacherTabs);
    GroupTable = new QTableWidget(page);
    GroupTable->setObjectName(QStringLiteral("GroupTable"));
    GroupTable->setColumnCount(6);
    GroupTable->setHorizontalHeaderLabels({QStringLiteral("Nr"), QStringLiteral("Klasse(n)"), QStringLiteral("Lehrer"),
                                           QStringLiteral("Fach"), QStringLiteral("Stunden"), QStringLiteral("Plan")});
    GroupTable->verticalHeader()->hide();
    // The line above the table says what the column under the mouse holds.
    GroupHint = new QLabel(page);
    GroupHint->setObjectName(QStringLiteral("GroupHint"));
    // Some hints have two lines. Reserving that height from the start keeps the table from jumping
    // up and down as the mouse moves across the columns.
    GroupHint->setMinimumHeight(2 * GroupHint->fontMetrics().lineSpacing());
    // Qt sends cellEntered without a pressed button only when mouse tracking is on.
    GroupTable->setMouseTracking(true);
    connect(GroupTable, &QTableWidget::cellEntered, this,
            [this](int row, int column) { GroupHint->setText(assistantQ(GroupColumnHint(row + 1, column))); });
    layout->addWidget(GroupHint);
    layout->addWidget(GroupTable, 1);
    auto* counts = new QHBoxLayout;
    counts->addWidget(new QLabel(QStringLiteral("Anzahl der Unterteilungen"), page));
    GroupCountSpin = new QSpinBox(page);
    GroupCountSpin->setObjectName(QStringLiteral("GroupCountSpin"));
    // The start unit counts as a group, so 2 is the smallest real split. The upper limit must stay
    // within the colour table, which groupColour reads without a check.
    GroupCountSpin->setRange(2, 9);
    counts->addWidget(GroupCountSpin);
    counts->addWidget(new QLabel(QStringLiteral("(max. 9; inkl. Starteinheit)"), page));
    counts->addWidget(new QLabel(QStringLiteral("Gesamtstundenzahl"), page));
    TotalHoursSpin = new QSpinBox(page);
    TotalHoursSpin->setObjectName(QStringLiteral("TotalHoursSpin"));
    TotalHoursSpin->setRange(1, 255);
    counts->addWidget(TotalHoursSpin);
    counts->addStretch();
    SplitButton = new QPushButton(QStringLiteral("Einheiten teilen"), page);
    SplitButton->setObjectName(QStringLiteral("SplitButton"));
    counts->addWidget(SplitButton);
    layout->addLayout(counts);
    layout->addWidget(new QLabel(QStringLiteral("Stunden mit der rechten Maustaste anklicken"), page));
    WeekGrid = new QTableWidget(page);
    WeekGrid->setObjectName(QStringLiteral("WeekGrid"));
    WeekGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    WeekGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(WeekGrid, 1);
    PlacedNote = new QLabel(page);
    PlacedNote->setObjectName(QStringLiteral("PlacedNote"));
    layout->addWidget(PlacedNote);

    // Qt reports -1 when the last tab goes away, and removing or adding tabs in showMode also
    // fires this signal. Both are filtered out so that only the user's own change of tab reaches
    // m_logic.
    connect(TeacherTabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (m_filling || tab < 0)
            return;
        m_logic.showTab(static_cast<std::size_t>(tab) + 1);
        fillGroupTable();
        fillWeekGrid();
    });
    connect(GroupTable, &QTableWidget::cellChanged, this, [this](int row, int column) { groupCellChanged(row, column); });
    connect(GroupTable, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        // Only the subject column of the new groups opens the selection. Row 0 is group 1, the
        // unit being split, and its subjects cannot be changed.
        if (column != 3 || row < 1)
            return;
        std::uint16_t subject = 0;
        if (SelectOneEntity(m_logic.work(), EntityKind::Subjects, subject) && subject != 0) {
            m_logic.setGroupSubject(m_logic.shownTab(), static_cast<std::size_t>(row) + 1,
                                    name(m_logic.work(), EntityKind::Subjects, subject));
            fillGroupTable();
        }
    });
    connect(GroupCountSpin, &QSpinBox::valueChanged, this, [this](int n) {
        if (m_filling)
            return;
        m_logic.setGroupCount(n);
        fillGroupTable();
    });
    connect(TotalHoursSpin, &QSpinBox::valueChanged, this, [this](int n) {
        if (!m_filling)
            m_logic.setTotalHours(n);
    });
    connect(WeekGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { weekGridMenu(at); });
    connect(SplitButton, &QPushButton::clicked, this, [this] {
        // The split changes the units in the working copy, so the whole mode is shown again,
        // including the teacher tabs, and not just the two tables.
        m_logic.splitUnitIntoGroups();
        showMode();
    });
}

// Builds the page that is shared by new classes, teachers and subjects; m_baseKind tells them
// apart. It is 0 until chooseBaseDataKind has been called, and the button does nothing as long as
// that is so.
void TVSplitForm::buildBaseDataPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    BaseDataCaption = new QLabel(page);
    BaseDataInput = new QLineEdit(page);
    BaseDataInput->setObjectName(QStringLiteral("BaseDataInput"));
    BaseDataButton = new QPushButton(QStringLiteral("Anlegen"), page);
    BaseDataButton->setObjectName(QStringLiteral("BaseDataButton"));
    layout->addWidget(BaseDataCaption);
    layout->addWidget(BaseDataInput);
    layout->addWidget(BaseDataButton);
    layout->addStretch();
    connect(BaseDataButton, &QPushButton::clicked, this, [this] {
        if (m_baseKind != 0 && m_logic.addBaseData(m_baseKind, assistantS(BaseDataInput->text()))) {
            // After a successful entry the subject list is read anew and the chosen subject is
            // dropped, whichever kind was added. The page itself stays open for a further entry
            // until a function is chosen.
            m_currentSubject = 0;
            fillSubjects();
        }
    });
}

// Brings the whole window in line with m_logic. Call it after anything that changes the mode, the
// start unit or the couplings; for a change inside the grid or the group table the matching fill
// function is enough. It needs a working copy.
void TVSplitForm::showMode()
{
    const AssistantMode mode = m_logic.mode();
    setWindowTitle(mode == AssistantMode::Split ? QStringLiteral("Einheit teilen") : QStringLiteral("Kopplungsassistent "));
    // The test for unit 0 has to come before the access, because the pointer returned for the
    // start unit is used unchecked.
    DissolveAction->setEnabled(mode == AssistantMode::EditCoupling && m_logic.startUnit() != 0 &&
                               m_logic.work().unit(m_logic.startUnit())->Kopplung != 0);
    CardAction->setEnabled(mode == AssistantMode::EditCoupling && m_logic.startUnit() != 0);
    CardAction->setVisible(mode == AssistantMode::EditCoupling && m_logic.startUnit() != 0);
    FunctionMenu->menuAction()->setVisible(mode != AssistantMode::Split);
    PlansMenu->menuAction()->setVisible(mode != AssistantMode::Split && m_logic.startUnit() != 0);
    // The table of plans is a service that another part of the program may or may not have
    // installed, so the entry is greyed out as long as the function is empty.
    PlanTableAction->setEnabled(static_cast<bool>(viewServices().planTable));
    if (mode == AssistantMode::Split) {
        Pages->setCurrentIndex(1);
        PageCaption->setText(QStringLiteral("Einheit aufteilen"));
        // Taking out and adding tabs makes Qt announce a new current tab several times. Without
        // the guard each of these would call showTab and refill both tables halfway through the
        // change.
        m_filling = true;
        while (TeacherTabs->count() > 0)
            TeacherTabs->removeTab(0);
        for (std::size_t t = 1; t <= m_logic.splitTabs(); ++t)
            TeacherTabs->addTab(assistantQ(name(m_logic.work(), EntityKind::Teachers, m_logic.tabTeacher(t))));
        m_filling = false;
        fillGroupTable();
        fillWeekGrid();
        return;
    }
    Pages->setCurrentIndex(0);
    // For a new coupling there need not be a start unit, so the pointer may be null. The caption
    // tests it before reading Kopplung.
    const TEinheit* startUnit = m_logic.work().unit(m_logic.startUnit());
    if (mode == AssistantMode::NewCoupling)
        PageCaption->setText(QStringLiteral("Neue Kopplung erstellen"));
    else if (startUnit && startUnit->Kopplung != 0)
        PageCaption->setText(assistantQ("Kopplung " + GetCouplingName(m_logic.work(), startUnit->Kopplung) + " bearbeiten"));
    else
        PageCaption->setText(QStringLiteral("Kopplung bearbeiten"));
    CreateButton->setText(mode == AssistantMode::NewCoupling ? QStringLiteral("Kopplung erstellen")
                                                             : assistantQ("\xC4nderungen \xFC" "bernehmen"));
    // This must come before fillSubjects and fillGrid, since both read the flag: the list is
    // locked and the cells show numbers while it is set.
    m_pupilDisplay = false;
    fillSubjects();
    fillGrid();
}

void TVSplitForm::fillSubjects()
{
    SubjectList->clear();
    const tdaten2& p = m_logic.work();
    for (std::size_t n = 1; n <= p.FaecherZahl; ++n) {
        auto* item = new QListWidgetItem(assistantQ(name(p, EntityKind::Subjects, n)), SubjectList);
        // The subject number travels with the item, so a click yields it directly and does not
        // depend on the row or on short names being unique.
        item->setData(Qt::UserRole, static_cast<unsigned>(n));
    }
    SubjectList->setEnabled(!m_pupilDisplay);
    layoutSubjects();
}

void TVSplitForm::layoutSubjects()
{
    // Six to a row where the names fit, fewer where the longest name needs more room.
    const QFontMetrics metrics = SubjectList->fontMetrics();
    // The room for a name is its text width plus the focus margin on both sides. With a style
    // margin of 2 this is 2 * (2 + 1) = 6, and 2 more are added below, so a text of 30 pixels
    // needs a cell of 38.
    const int margin = 2 * (SubjectList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, SubjectList) + 1);
    int widest = 0;
    for (int i = 0; i < SubjectList->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(SubjectList->item(i)->text()) + margin + 2);
    // A viewport 302 pixels wide gives (302 - 2) / 6 = 50. If the widest name needs 40, cells are
    // 50 wide and six fit; if it needs 70, cells are 70 wide and four fit. The 1 keeps the width
    // positive for an empty list in a view without any width.
    const int column = std::max({1, widest, (SubjectList->viewport()->width() - 2) / 6});
    SubjectList->setGridSize(QSize(column, metrics.height() + 6));
}

// Rebuilds the coupling grid from m_logic: selections, headers, cells, totals and the state of the
// buttons beside it. Every new item fires cellChanged, so m_filling stays set until all items and
// the hours are in place. All existing items are destroyed, so no item pointer may be kept across
// a call.
void TVSplitForm::fillGrid()
{
    const tdaten2& p = m_logic.work();
    m_filling = true;
    ClassField->setText(selectionText(p, EntityKind::Classes, m_logic.classSelection()));
    TeacherField->setText(selectionText(p, EntityKind::Teachers, m_logic.teacherSelection()));
    RebuildButton->setEnabled(CountSetMembers(m_logic.classSelection(), 1, kMaxEinheiten) > 0 &&
                              CountSetMembers(m_logic.teacherSelection(), 1, kMaxEinheiten) > 0);
    const int rows = static_cast<int>(m_logic.rows()), columns = static_cast<int>(m_logic.columns());
    Grid->clear();
    // One row more than there are classes, for the teachers' totals. Without a grid to show, both
    // counts are 0 and the cell loop below does not run.
    Grid->setRowCount(m_logic.gridShown() ? rows + 1 : 0);
    Grid->setColumnCount(m_logic.gridShown() ? columns : 0);
    QStringList rowNames, columnNames;
    for (int k = 1; k <= rows; ++k)
        rowNames << assistantQ(name(p, EntityKind::Classes, m_logic.rowClass(static_cast<std::size_t>(k))));
    rowNames << QStringLiteral("gSz");
    for (int t = 1; t <= columns; ++t)
        columnNames << assistantQ(name(p, EntityKind::Teachers, m_logic.columnTeacher(static_cast<std::size_t>(t))));
    Grid->setVerticalHeaderLabels(rowNames);
    Grid->setHorizontalHeaderLabels(columnNames);
    for (int t = 1; t <= columns && m_logic.gridShown(); ++t) {
        const std::size_t ti = static_cast<std::size_t>(t);
        for (int k = 1; k <= rows; ++k) {
            const std::size_t ki = static_cast<std::size_t>(k);
            const std::uint16_t subject = m_logic.cellSubject(ti, ki);
            QString text;
            // In the pupil display a cell shows its number only if it has a subject and the number
            // is above 0. Otherwise it stays blank, so a missing number is not mistaken for an
            // entered zero.
            if (m_pupilDisplay)
                text = subject != 0 && m_logic.cellPupils(ti, ki) > 0 ? QString::number(m_logic.cellPupils(ti, ki)) : QString();
            else if (subject != 0)
                text = assistantQ(name(p, EntityKind::Subjects, subject));
            auto* item = new QTableWidgetItem(text);
            // The colours follow the legend in the grid's tool tip: red for a unit still to be
            // made, green for the coupling being edited and black for the rest, empty cells
            // included.
            switch (m_logic.cellKind(ti, ki)) {
            case GridCellKind::Missing: item->setForeground(Qt::red); break;
            case GridCellKind::EditedCoupling: item->setForeground(QColor(0, 128, 0)); break;
            default: item->setForeground(Qt::black); break;
            }
            if (m_pupilDisplay && subject != 0)
                item->setBackground(Qt::yellow);
            // Pupil numbers belong to a subject, so cells without one are locked in this display.
            // In the subject display they stay editable, since that is where a subject is entered.
            if (m_pupilDisplay && subject == 0)
                item->setFlags(Qt::NoItemFlags);
            Grid->setItem(k - 1, t - 1, item);
        }
        // The total keeps the default flags and can be typed over; gridCellChanged recognises the
        // row and passes the text on as a teacher total.
        auto* total = new QTableWidgetItem(QString::number(m_logic.teacherTotal(ti)));
        total->setBackground(Qt::cyan);
        Grid->setItem(rows, t - 1, total);
    }
    m_filling = true;
    // A text that is no number counts as 0 and is shown as 1, and 25 is shown as 20. Since
    // m_filling is set, the clamped value is only displayed and not written back to m_logic.
    HoursSpin->setValue(std::clamp(std::atoi(m_logic.hoursText().c_str()), 1, 20));
    DisplayButton->setText(m_pupilDisplay ? QStringLiteral("Fachanzeige") : assistantQ("Sch\xFClerzahl"));
    SubjectList->setEnabled(!m_pupilDisplay);
    EditedLabel->setVisible(m_logic.edited());
    CreateButton->setEnabled(m_logic.edited());
    m_filling = false;
    layOutGrid();
    placeCorner();
}

// Fits the row height, column width and window height to the number of classes and teachers. The
// window keeps its width, which goes into the calculation; only its height is changed.
void TVSplitForm::layOutGrid()
{
    if (!m_logic.gridShown())
        return;
    const double scale = logicalDpiY() > 0 ? logicalDpiY() / 96.0 : 1.0;
    // A widget may have no screen, and there may be no primary one either. The layout then assumes
    // a height of 768 pixels.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->availableGeometry().height() : 768;
    const int panels = ClassField->sizeHint().height() + 12 + OkButton->sizeHint().height() + 12;
    // The extra rows are the totals and the header line, the extra column holds the class names.
    // Three classes and four teachers thus count as 5 rows and 5 columns.
    const CouplingGridLayout l =
        LayOutCouplingGrid(m_logic.rows() + 2, m_logic.columns() + 1, scale, screenHeight, panels, width());
    Grid->verticalHeader()->setDefaultSectionSize(l.rowHeight);
    Grid->horizontalHeader()->setDefaultSectionSize(l.columnWidth);
    Grid->horizontalHeader()->setFixedHeight(l.rowHeight);
    Grid->setFixedWidth(l.gridWidth);
    resize(width(), l.windowHeight);
}

// Shows the chosen subject in the corner, green as a sign that it can be dragged, or a plain
// header colour without one. It must run after layOutGrid, because the label takes its height from
// the horizontal header.
void TVSplitForm::placeCorner()
{
    const tdaten2& p = m_logic.work();
    CornerCell->setText(m_currentSubject != 0 ? assistantQ(name(p, EntityKind::Subjects, m_currentSubject)) : QString());
    QPalette palette = CornerCell->palette();
    palette.setColor(QPalette::Window, m_currentSubject != 0 ? QColor(Qt::green) : Grid->palette().color(QPalette::Button));
    CornerCell->setPalette(palette);
    const int frame = Grid->frameWidth();
    // The position is relative to the table including its frame, not to the viewport. At least 20
    // by 20 pixels are kept so that the corner can still be grabbed when the headers are tiny.
    CornerCell->setGeometry(frame, frame, std::max(Grid->verticalHeader()->sizeHint().width(), 20),
                            std::max(Grid->horizontalHeader()->height(), 20));
    CornerCell->raise();
}

// Enters the dragged subject in the cell at a point given in viewport coordinates and tells
// whether it was taken. Unlike the right click, a drop must also pass acceptsSubjectDrop. The
// teacher, that is the column, comes first in the calls to m_logic.
bool TVSplitForm::dropCurrentSubjectAt(const QPoint& viewportPoint)
{
    const QModelIndex index = Grid->indexAt(viewportPoint);
    if (!index.isValid() || m_pupilDisplay || m_currentSubject == 0)
        return false;
    const std::size_t t = static_cast<std::size_t>(index.column()) + 1, k = static_cast<std::size_t>(index.row()) + 1;
    if (!m_logic.acceptsSubjectDrop(t, k))
        return false;
    m_logic.enterGridSubject(t, k, name(m_logic.work(), EntityKind::Subjects, m_currentSubject), m_currentSubject);
    fillGrid();
    return true;
}

void TVSplitForm::showPlanTable()
{
    const TAuswahlMenge none{};
    // With neither a class nor a teacher selected there would be no plan to show. One of the two
    // is enough.
    if (!viewServices().planTable || (CountSetMembers(m_logic.classSelection(), 1, kMaxEinheiten) == 0 &&
                                      CountSetMembers(m_logic.teacherSelection(), 1, kMaxEinheiten) == 0))
        return;
    viewServices().planTable(this, m_logic.work(), 6, m_logic.classSelection(), m_logic.teacherSelection(), none, true);
}

// Opens the single plan window on the working copy. It starts with the first selected class or, if
// there is none, the first selected teacher, and receives both full sets. Classes 3 and 5 with
// teacher 2 give kind 1 and index 3; teacher 2 alone gives kind 2 and index 2.
void TVSplitForm::showExtraPlans()
{
    const TAuswahlMenge none{};
    const TAuswahlMenge& classes = m_logic.classSelection();
    const TAuswahlMenge& teachers = m_logic.teacherSelection();
    std::size_t firstClass = 0, firstTeacher = 0;
    for (std::size_t k = 1; k <= m_logic.work().KlassenZahl && firstClass == 0; ++k)
        if (IsSetMember(k, classes))
            firstClass = k;
    for (std::size_t t = 1; t <= m_logic.work().LehrerZahl && firstTeacher == 0; ++t)
        if (IsSetMember(t, teachers))
            firstTeacher = t;
    if (firstClass == 0 && firstTeacher == 0)
        return;
    const int kind = firstClass != 0 ? 1 : 2;
    const int index = static_cast<int>(firstClass != 0 ? firstClass : firstTeacher);
    OpenSinglePlanWindowSets(this, m_logic.work(), kind, index, classes, teachers, none, true);
}

// Takes over what the user typed in a cell. The same text means a teacher total in the last row, a
// pupil number in the pupil display and a subject otherwise. The grid is then refilled, so a cell
// shows what m_logic made of the input and not the raw text.
void TVSplitForm::gridCellChanged(int row, int column)
{
    if (m_filling)
        return;
    const std::size_t t = static_cast<std::size_t>(column) + 1, k = static_cast<std::size_t>(row) + 1;
    // The text is copied before anything else, since fillGrid destroys the item it comes from.
    const std::string text = assistantS(Grid->item(row, column)->text());
    if (k > m_logic.rows())
        m_logic.takeTeacherTotalText(t, text);
    else if (m_pupilDisplay)
        m_logic.takeCellPupilsText(t, k, text);
    else
        m_logic.takeCellSubjectText(t, k, text);
    fillGrid();
}

void TVSplitForm::setSelections(const TAuswahlMenge& classes, const TAuswahlMenge& teachers)
{
    m_logic.setSelections(classes, teachers);
    m_pupilDisplay = false;
    fillGrid();
}

// The message does not stop the choice: the subject is remembered and shown in the corner. It can
// be entered by drag or right click only after the display has been switched back.
void TVSplitForm::chooseSubject(std::uint16_t subject)
{
    if (m_pupilDisplay)
        ShowPlainMessage("Zuerst auf die Fachanzeige umschalten!");
    m_currentSubject = subject;
    placeCorner();
}

void TVSplitForm::toggleDisplay()
{
    m_pupilDisplay = !m_pupilDisplay;
    fillGrid();
}

// Refills the group table for the shown teacher tab. Tab 0 means that there is none and leaves the
// table without rows. Values that a spin box limits to its range are not written back, because
// m_filling is set.
void TVSplitForm::fillGroupTable()
{
    const tdaten2& p = m_logic.work();
    m_filling = true;
    const std::size_t tab = m_logic.shownTab();
    const std::size_t n = m_logic.groupCount();
    GroupCountSpin->setValue(static_cast<int>(n));
    TotalHoursSpin->setValue(std::max(1, m_logic.totalHours()));
    GroupTable->setRowCount(tab ? static_cast<int>(n) : 0);
    for (std::size_t g = 1; g <= n && tab; ++g) {
        const int row = static_cast<int>(g) - 1;
        // Such cells look normal but can be neither selected nor edited, as they only repeat data
        // of the unit.
        auto fixed = [](const QString& text) {
            auto* item = new QTableWidgetItem(text);
            item->setFlags(Qt::ItemIsEnabled);
            return item;
        };
        auto* number = fixed(QString::number(g));
        number->setBackground(groupColour(g));
        GroupTable->setItem(row, 0, number);
        GroupTable->setItem(row, 1, fixed(assistantQ(FormatUnitClasses(p, static_cast<int>(m_logic.shownUnit())))));
        GroupTable->setItem(row, 2, fixed(assistantQ(name(p, EntityKind::Teachers, m_logic.tabTeacher(tab)))));
        auto* subject = new QTableWidgetItem(assistantQ(m_logic.groupSubject(tab, g)));
        if (g == 1)
            subject->setFlags(Qt::ItemIsEnabled); // the subjects of the unit being split stay
        GroupTable->setItem(row, 3, subject);
        // The hours keep the default flags and can be edited for group 1 as well, in contrast to
        // its subject.
        GroupTable->setItem(row, 4, new QTableWidgetItem(QString::number(m_logic.groupHours(g))));
        auto* placed = fixed(m_logic.groupSlots(g).empty() ? QString() : QString::number(m_logic.groupSlots(g).size()));
        placed->setForeground(groupColour(g));
        placed->setFlags(Qt::NoItemFlags);
        GroupTable->setItem(row, 5, placed);
    }
    m_filling = false;
}

// Only the subject and hours columns carry input. The shown tab matters for the subject alone,
// because subjects are held for each teacher while the hours apply to the group as a whole.
void TVSplitForm::groupCellChanged(int row, int column)
{
    if (m_filling)
        return;
    const std::size_t g = static_cast<std::size_t>(row) + 1;
    const std::string text = assistantS(GroupTable->item(row, column)->text());
    if (column == 3) {
        m_logic.setGroupSubject(m_logic.shownTab(), g, text);
    } else if (column == 4) {
        // A text that does not begin with a number arrives as 0 hours. The week grid is redrawn
        // afterwards because its colours come from the assignment of slots to groups.
        m_logic.setGroupHours(g, std::atoi(text.c_str()));
        fillWeekGrid();
    }
}

// Shows the placed lessons of the unit by day and period, coloured by the group they are meant
// for. If the unit does not exist, the grid and the note are emptied.
void TVSplitForm::fillWeekGrid()
{
    const tdaten2& p = m_logic.work();
    WeekGrid->clear();
    const std::size_t unit = m_logic.shownUnit();
    if (!p.unit(unit)) {
        WeekGrid->setRowCount(0);
        WeekGrid->setColumnCount(0);
        PlacedNote->clear();
        return;
    }
    const int days = p.TageZahl, periods = p.StundenProTag;
    WeekGrid->setColumnCount(days);
    WeekGrid->setRowCount(periods);
    for (int d = 1; d <= days; ++d) {
        for (int h = 1; h <= periods; ++h) {
            const std::size_t slot = p.slotAt(d, h);
            const std::size_t g = slot ? m_logic.groupOfSlot(slot) : 0;
            // Cells without a group get no item at all. weekGridMenu relies on this: where there
            // is no item, there is no menu.
            if (g == 0)
                continue;
            const std::uint16_t coupling = p.unit(unit)->Kopplung;
            // The label is the coupling's name if the unit is coupled, otherwise the subject of
            // the group on the shown tab, and the group number if that subject is still empty.
            QString text = coupling != 0 ? assistantQ(GetCouplingName(p, coupling))
                           : !m_logic.groupSubject(m_logic.shownTab(), g).empty()
                               ? assistantQ(m_logic.groupSubject(m_logic.shownTab(), g))
                               : QString::number(g);
            auto* item = new QTableWidgetItem(text);
            item->setBackground(groupColour(g));
            // The menu needs the slot again, so it is stored in the item and does not have to be
            // worked out from row and column.
            item->setData(Qt::UserRole, static_cast<unsigned>(slot));
            WeekGrid->setItem(h - 1, d - 1, item);
        }
    }
    PlacedNote->setText(assistantQ("Die Einheit " + FormatUnitText(p, static_cast<int>(unit)) + " ist bisher " +
                          std::to_string(p.unit(unit)->Verplant) + " - mal verplant"));
}

// Both tables are refilled because one shows the number of slots for each group and the other the
// slots themselves.
void TVSplitForm::assignSlot(std::size_t slot, std::size_t group)
{
    m_logic.assignSlotToGroup(slot, group);
    fillGroupTable();
    fillWeekGrid();
}

// Offers to delete the clicked lesson or to give it to one of the groups. The point is in viewport
// coordinates, as Qt delivers it for scrolling views, and is mapped to the screen through the
// viewport.
void TVSplitForm::weekGridMenu(const QPoint& at)
{
    QTableWidgetItem* item = WeekGrid->itemAt(at);
    if (!item)
        return;
    const std::size_t slot = item->data(Qt::UserRole).toUInt();
    QMenu menu(this);
    QAction* del = menu.addAction(assistantQ("Stunde l\xF6schen"));
    menu.addSeparator();
    std::vector<QAction*> groups;
    for (std::size_t g = 1; g <= m_logic.groupCount(); ++g)
        groups.push_back(menu.addAction(assistantQ("F\xFCr Gruppe " + std::to_string(g) + " " +
                                          m_logic.groupSubject(m_logic.shownTab(), g) + " verplanen")));
    // When the menu is dismissed, the result is null. It then equals neither the delete action nor
    // any group action, so nothing changes and the tables are merely redrawn.
    QAction* chosen = menu.exec(WeekGrid->viewport()->mapToGlobal(at));
    if (chosen == del) {
        m_logic.deletePlacedLesson(slot);
    } else {
        // The actions were added in group order, so the entry at position g - 1 belongs to group
        // g.
        for (std::size_t g = 1; g <= groups.size(); ++g)
            if (chosen == groups[g - 1])
                m_logic.assignSlotToGroup(slot, g);
    }
    fillGroupTable();
    fillWeekGrid();
}

// Returns true if the caller may go on: at once without pending edits, otherwise only after a Yes.
// It changes nothing itself, so dropping the edits remains the caller's task.
bool TVSplitForm::confirmDiscard()
{
    if (!m_logic.edited())
        return true;
    platform::Message question;
    question.text = kDiscardQuestion;
    question.icon = platform::MessageIcon::Question;
    question.buttons = {platform::Button::Yes, platform::Button::No};
    return platform::dialogs().message(question) == platform::Button::Yes;
}

// Starts another function in the same window. Everything that can be cancelled comes before
// m_logic.start, so breaking off a selection leaves the current mode and its edits untouched. A
// new coupling starts with unit 0.
void TVSplitForm::switchFunction(AssistantMode mode)
{
    if (!confirmDiscard())
        return;
    tdaten2& p = m_logic.work();
    std::size_t unit = 0;
    if (mode == AssistantMode::EditCoupling) {
        std::uint16_t coupling = 0;
        if (!SelectOneEntity(p, EntityKind::Couplings, coupling) || coupling == 0)
            return;
        // A coupling is entered through one of its units, and the first found will do. If units 4
        // and 9 both belong to the chosen coupling, the loop stops with unit 4.
        for (std::size_t u = 1; u <= p.EinheitenZahl && unit == 0; ++u)
            if (p.unit(u)->Kopplung == coupling)
                unit = u;
        if (unit == 0)
            return;
    } else if (mode == AssistantMode::Split) {
        std::uint16_t chosen = 0;
        if (!ChooseExistingLessonUnit(this, p, chosen) || chosen == 0)
            return;
        unit = chosen;
    }
    m_logic.start(mode, unit);
    showMode();
}

// Kinds 1 and 2 are classes and teachers; any other value is captioned as a subject, for which the
// menu passes 4. The mode in m_logic stays as it is, only the visible page changes.
void TVSplitForm::chooseBaseDataKind(int kind)
{
    m_baseKind = kind;
    const char* caption = kind == 1 ? "Neue Klasse anlegen" : kind == 2 ? "Neue Lehrkraft anlegen" : "Neues Fach anlegen";
    BaseDataCaption->setText(QString::fromLatin1(caption));
    BaseDataInput->clear();
    Pages->setCurrentIndex(2);
    PageCaption->setText(assistantQ("Grunddaten erg\xE4nzen"));
    BaseDataInput->setFocus();
}

// Passes the working copy on to the plan and closes the window. If the user declines the question
// or m_logic reports a failure, it returns false and the window stays open with the edits still
// there.
bool TVSplitForm::takeOver(bool okButton)
{
    if (!confirmDiscard())
        return false;
    if (!m_logic.takeOver()) {
        ShowPlainMessage("Zu wenig Arbeitsspeicher!");
        return false;
    }
    // The flag is set before done, because done ends the dialog's event loop. The values 1 and 7
    // both differ from the 0 with which reject closes the dialog.
    m_okUsed = okButton;
    done(okButton ? 1 : 7);
    return true;
}

void TVSplitForm::showHelp()
{
    ShowManualTopic(m_logic.mode() == AssistantMode::Split ? "k_kopplung_teilung.html" : "k_kopplungsassistent.html");
}

void TVSplitForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        showHelp();
        return;
    }
    // Other keys go on to the base class, which gives Enter and Escape their usual effect in a
    // dialog.
    FormWindow::keyPressEvent(event);
}

// Handles events of child widgets that have no signal for them: the corner drag, the double click
// on the selection fields and the resizing of the grid and the subject list. Returning false lets
// the widget process the event too; true ends it here.
bool TVSplitForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Grid && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        placeCorner();
        return false;
    }
    if (watched == SubjectList && event->type() == QEvent::Resize) {
        layoutSubjects();
        return false;
    }
    if (watched == CornerCell) {
        // The cast is made before the kind of event is known, so the pointer may be used only
        // after the type has been tested, as both conditions below do.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            // The press starts a drag only with a subject chosen and the subjects on display.
            m_dragging = m_currentSubject != 0 && !m_pupilDisplay;
            if (m_dragging)
                CornerCell->setCursor(Qt::DragCopyCursor);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && m_dragging) {
            m_dragging = false;
            CornerCell->unsetCursor();
            // Qt sends the release to the widget where the button was pressed, so it arrives at
            // the corner cell even when the mouse is over the grid. The position is therefore
            // converted through the screen into viewport coordinates. A release outside the cells
            // gives no valid index and has no effect.
            const QPoint global = CornerCell->mapToGlobal(mouse->position().toPoint());
            dropCurrentSubjectAt(Grid->viewport()->mapFromGlobal(global));
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick && (watched == ClassField || watched == TeacherField)) {
        // The selection dialog works on copies. They replace the current sets only when it is
        // confirmed, so cancelling leaves the grid as it was.
        TAuswahlMenge classes = m_logic.classSelection(), teachers = m_logic.teacherSelection();
        if (watched == ClassField) {
            if (SelectEntitySet(m_logic.work(), EntityKind::Classes, classes))
                setSelections(classes, teachers);
        } else if (SelectEntitySet(m_logic.work(), EntityKind::Teachers, teachers)) {
            setSelections(classes, teachers);
        }
        return true;
    }
    return FormWindow::eventFilter(watched, event);
}

// OK, cancelling and closing the dialog all end here, so this is the place to store the window
// placement. m_saved limits that to one time, and it happens before the base class hides the
// window.
void TVSplitForm::done(int result)
{
    if (!m_saved) {
        m_saved = true;
        if (programState().MainIniFile)
            SaveFormPlacement(*programState().MainIniFile, *this, kCouplingAssistantSection);
    }
    FormWindow::done(result);
}

// Opens the assistant and returns 0 if nothing was opened, 1 after OK and 7 after any other way of
// closing. Mode 1 without a unit asks for a unit and mode 2 for a coupling, while mode 0 needs
// neither. The number is cast directly to AssistantMode, so the values must match its enumerators.
int ShowCouplingAssistant(QWidget* owner, tdaten2& plan, int mode, std::size_t unit)
{
    if (unit == 0 && mode == 1) {
        std::uint16_t chosen = 0;
        if (!ChooseExistingLessonUnit(owner, plan, chosen))
            return 0;
        unit = chosen;
    } else if (unit == 0 && mode == 2) {
        std::uint16_t coupling = 0;
        if (SelectOneEntity(plan, EntityKind::Couplings, coupling) && coupling != 0)
            for (std::size_t u = 1; u <= plan.EinheitenZahl && unit == 0; ++u)
                if (plan.unit(u)->Kopplung == coupling)
                    unit = u;
    }
    // This also catches a selection that was confirmed without a choice, a cancelled coupling
    // selection and a coupling to which no unit belongs.
    if (unit == 0 && mode != 0)
        return 0;
    int result = 0;
    {
        // The inner block ends the window's life, and that of its working copy and plan windows,
        // before the refresh message goes out. Only windows on the real plan are left to receive
        // it.
        TVSplitForm window(owner, plan, static_cast<AssistantMode>(mode), unit);
        if (!window.logic().hasCopy())
            return 0;
        platform::ModalRequest request;
        request.name = kCouplingAssistantName;
        request.window = &window;
        // The function holds a reference to the local window, so it must not be called after this
        // block has ended.
        request.run = [&window] { return window.exec(); };
        platform::dialogs().modal(request);
        result = window.takenOverWithOk() ? 1 : 7;
    }
    // The refresh is sent after cancelling too, since the window was open in either case. Only the
    // early returns above skip it.
    BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    // The pool overview and the plan tables still show the old unit numbers.
    if (result == 1 || result == 6)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("TPlanTabForm") || w->objectName() == QLatin1String("TUeberblickForm"))
                w->close();
    return result;
}

// Registers the assistant with the view services, so that plan views can open it without including
// this header. It has to run before a view asks for the service, and a second call simply replaces
// the entry.
void InstallCouplingAssistant()
{
    viewServices().couplingAssistant = [](QWidget* owner, tdaten2& plan, int mode, std::size_t unit) {
        return ShowCouplingAssistant(owner, plan, mode, unit);
    };
}

} // namespace korva
