/*
 * Runs the modal window in which the plan's base data is edited, one tab for each kind of entry.
 * The sheets in m_sheets hold the editing rules, the grids in m_grids show them, and the remaining
 * tabs have pages of their own. Leaving a page goes through GrundChanging, which commits the
 * pending cell and may refuse; arriving goes through GrundChange, which adapts the menus and
 * refills the page. Commands that alter a table outside its grid end with GrundChange or a refill
 * of the rows concerned. m_page names the page being edited, and m_switching mutes tab changes
 * that the code itself causes.
 */
#include "basedata/qt_base_data_editor.h"

#include "basedata/unit_selection.h"

#include "printing/layout_file.h"
#include "printing/page_metrics.h"
#include "printing/print_layout.h"
#include "printing/print_menu.h"
#include "printing/qt_print.h"

#include "basedata/base_data_operations.h"
#include "basedata/qt_base_data_grid.h"
#include "basedata/qt_move_panel.h"
#include "basedata/qt_coupling_list_page.h"
#include "basedata/qt_school_type_panel.h"
#include "basedata/qt_school_types_page.h"
#include "basedata/qt_unit_sheet_page.h"
#include "basedata/unit_dialog_hooks.h"
#include "basedata/unit_sheet_model.h"
#include "basedata/qualifications.h"

#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_single_plan_window.h"

#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/groups_schools.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_day.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/time_wishes.h"
#include "plandata/undo_ring.h"

#include "platform/qt_column_widths.h"
#include "platform/dialog_service.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QAction>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace korva {

namespace {

QString editorQ(const std::string& text)
{
    return platform::toQString(text);
}

// The sheets the constructor creates. Subject rooms, school types and the coupling list have no
// sheet and are handled separately wherever the page matters.
constexpr std::array<SheetKind, 6> kSheetPages = {SheetKind::Classes, SheetKind::Teachers, SheetKind::Subjects,
                                                   SheetKind::Rooms, SheetKind::SpecialHours, SheetKind::Units};

// A page without a sheet gives nullopt, which currentGrid and currentSheet turn into null.
// Commands test for that null and then do nothing or take the branch of the special page.
std::optional<SheetKind> sheetOfPage(EditorPage page)
{
    switch (page) {
    case EditorPage::Classes: return SheetKind::Classes;
    case EditorPage::Teachers: return SheetKind::Teachers;
    case EditorPage::Subjects: return SheetKind::Subjects;
    case EditorPage::Rooms: return SheetKind::Rooms;
    case EditorPage::SpecialHours: return SheetKind::SpecialHours;
    case EditorPage::Units: return SheetKind::Units;
    default: return std::nullopt;
    }
}

// The enum value is the position in m_sheets and m_grids, so both arrays must have room for the
// highest sheet value.
std::size_t index(SheetKind sheet)
{
    return static_cast<std::size_t>(sheet);
}

} // namespace

// The order of the steps counts: the settings are read before the sheets are built on their column
// table, the sheets exist before the pages that wrap them, and the pages exist before their menus
// go into the bar. The tab signal is connected after the start page is settled, which is why the
// first GrundChange is called by hand.
TGrundform::TGrundform(tdaten2& plan, int mode, int startIndex, QWidget* parent)
    : FormWindow<QDialog>(parent), m_plan(plan)
{
    setObjectName(QString::fromLatin1(kGrundformName));
    setWindowTitle(QStringLiteral("Grunddaten"));
    setSizeGripEnabled(true);
    ClearUndoRing();
    // Without an ini file the settings keep the values they were created with, and the window gets
    // no stored placement.
    if (programState().MainIniFile) {
        ReadEditorSettings(*programState().MainIniFile, m_settings);
        RestoreFormPlacement(*programState().MainIniFile, *this, kEditorSection);
    }
    BroadcastFormMessage(MsgPlantabellenSchliessen, 0, 0);

    // The choice of an entry is handed on as a function, so the sheets and the room groups can ask
    // for one without knowing the selection window. It captures this window and must not be called
    // after it is gone.
    m_services.selectOne = [this](TKLRArt kind, std::uint16_t& number) { return SelectOneEntity(m_plan, kind, number); };
    for (SheetKind sheet : kSheetPages)
        m_sheets[index(sheet)] = MakeBaseDataSheet(m_plan, sheet, m_settings.columns, m_services);
    m_groups = std::make_unique<SubjectRoomGroupsModel>(m_plan, m_services.selectOne);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    buildMenus();
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("Grund"));
    for (int p = 1; p <= kEditorPageCount; ++p) {
        const auto page = static_cast<EditorPage>(p);
        QWidget* widget = nullptr;
        // The unit page wraps an ordinary grid. makeSheetPage also enters that grid in m_grids, so
        // currentGrid finds it like those of the other sheets. The cast relies on the Units slot
        // holding a UnitSheet.
        if (page == EditorPage::Units) {
            widget = m_unitPage = new UnitSheetPage(static_cast<UnitSheet&>(*m_sheets[index(SheetKind::Units)]),
                                                    makeSheetPage(SheetKind::Units, page), m_settings, m_tabs);
            connect(m_unitPage, &UnitSheetPage::statusText, this, [this](const QString& text) { m_status[0]->setText(text); });
        } else if (const auto sheet = sheetOfPage(page))
            widget = makeSheetPage(*sheet, page);
        else if (page == EditorPage::SubjectRooms)
            widget = makeGroupPage();
        else if (page == EditorPage::SchoolTypes)
            widget = m_schoolTypesPage = new SchoolTypesPage(m_plan, m_settings, m_tabs);
        else if (page == EditorPage::CouplingList) {
            // The coupling list is given the teacher marks of the unit sheet, so that sheet has to
            // exist by now.
            widget = m_couplingPage = new CouplingListPage(
                m_plan, static_cast<UnitSheet&>(*m_sheets[index(SheetKind::Units)]).teacherMarks(), m_tabs);
            connect(m_couplingPage, &CouplingListPage::dragStateChanged, this, [this](bool dragging) {
                m_status[0]->setText(dragging ? QStringLiteral("Kopplung wird verschoben") : QString());
            });
        }
        else
            widget = new QWidget(m_tabs);
        // The tabs are added in the order of EditorPage, without gaps, so a page's tab index is
        // its value minus 1. The whole class computes with this; a page left out here would shift
        // the later ones. Hidden pages are added too and merely made invisible.
        m_tabs->addTab(widget, editorQ(PageInfo(page).caption).remove(QLatin1Char('&')));
    }
    // The unit page brings the menu of its unit selections, shown on that page only.
    if (auto* bar = qobject_cast<QMenuBar*>(layout->menuBar()); bar && !bar->actions().isEmpty()) {
        // Each insertion goes in front of the bar's last action, so that action keeps its place at
        // the end and the inserted menus appear in the order of these calls.
        bar->insertMenu(bar->actions().last(), m_unitPage->buildSelectionMenu(this));
        bar->insertMenu(bar->actions().last(), m_unitPage->buildMatrixOrderMenu(this));
        QMenu* couplings = m_unitPage->buildCouplingMenu(this);
        bar->insertMenu(bar->actions().last(), couplings);
        bar->insertMenu(bar->actions().last(), m_unitPage->buildUnitEditMenu(this));
        // One "&Koppeln" menu: the clean-up split joins the unit page's coupling commands.
        if (QMenu* separate = findChild<QMenu*>(QStringLiteral("KoppelnMenu"))) {
            if (QAction* split = action(QStringLiteral("KopplungenZerlegen"))) {
                separate->removeAction(split);
                split->setParent(couplings); // the menu that created it goes
                couplings->addSeparator();
                couplings->addAction(split);
            }
            delete separate;
        }
    }
    layout->addWidget(m_tabs, 1);

    m_goToPanel = new QWidget(this);
    m_goToPanel->setObjectName(QStringLiteral("GeheZuPanel"));
    auto* goTo = new QHBoxLayout(m_goToPanel);
    goTo->setContentsMargins(0, 0, 0, 0);
    goTo->addWidget(new QLabel(QStringLiteral("Gehe zu:"), m_goToPanel));
    m_goToEdit = new QLineEdit(m_goToPanel);
    m_goToEdit->setObjectName(QStringLiteral("GeheZuEdit"));
    goTo->addWidget(m_goToEdit, 1);
    auto* closeGoTo = new QPushButton(QString::fromUtf8("Schlie\u00DFen"), m_goToPanel);
    goTo->addWidget(closeGoTo);
    connect(m_goToEdit, &QLineEdit::textChanged, this, &TGrundform::goTo);
    connect(closeGoTo, &QPushButton::clicked, this, [this] {
        m_goToPanel->hide();
        if (BaseDataGrid* grid = currentGrid())
            grid->setFocus();
    });
    m_goToPanel->hide();
    layout->addWidget(m_goToPanel);

    m_schoolTypePanel = new SchoolTypePanel(m_plan, this);
    layout->addWidget(m_schoolTypePanel);
    // The panel asks before it changes a class, and the answer goes back through the reference: a
    // refused pending cell sets it to false. The signal therefore has to be delivered directly; a
    // queued call would come too late to answer.
    connect(m_schoolTypePanel, &SchoolTypePanel::changing, this, [this](bool& allowed) { allowed = GrundChanging(); });
    connect(m_schoolTypePanel, &SchoolTypePanel::assigned, this, [this] { GrundChange(); });
    connect(m_schoolTypePanel, &SchoolTypePanel::closed, this, [this] {
        if (GrundChanging())
            refillClassSheet();
    });

    auto* status = new QStatusBar(this);
    for (std::size_t i = 0; i < m_status.size(); ++i) {
        m_status[i] = new QLabel(status);
        m_status[i]->setObjectName(QStringLiteral("Info%1").arg(i));
        status->addWidget(m_status[i], 1);
    }
    m_missingForUnits = new QLabel(status);
    m_missingForUnits->setObjectName(QStringLiteral("FehltFuerUnterricht"));
    m_missingForUnits->setWordWrap(true);
    status->addPermanentWidget(m_missingForUnits, 2);
    status->setSizeGripEnabled(false);
    layout->addWidget(status);
    resize(900, 560);

    // The first page: the stored one, where its tab can be shown.
    int page = m_settings.page;
    if (page < 1 || page > kEditorPageCount || !m_tabs->isTabEnabled(page - 1))
        page = 1;
    m_page = static_cast<EditorPage>(page);
    // The visibility of the tabs follows from the plan's counts, so it must be worked out before
    // it is tested. A stored unit page in a plan without teachers falls back to the classes this
    // way.
    updateTabs();
    if (!m_tabs->isTabVisible(page - 1))
        m_page = EditorPage::Classes;
    // A start mode overrides the stored page, but the index must name an existing teacher;
    // otherwise the stored page stays.
    if (mode == kGrundStartTeacher && startIndex >= 1 && startIndex <= m_plan.LehrerZahl)
        m_page = EditorPage::Teachers;
    // Starting at a unit also needs the unit tab to be visible, which takes at least one class,
    // teacher and subject. The result is kept because the list has to be chosen again after the
    // first fill.
    const bool unitStart = (mode == kGrundStartUnit || mode == kGrundStartUnitAllSubjects) && startIndex >= 1 &&
                           m_plan.unit(static_cast<std::size_t>(startIndex)) && m_tabs->isTabVisible(static_cast<int>(EditorPage::Units) - 1);
    if (unitStart) {
        // The filters are set before GrundChange enters the unit page, so the first fill already
        // works with them.
        SetUnitStartFilters(m_plan, static_cast<std::size_t>(startIndex), mode == kGrundStartUnitAllSubjects,
                            unitFilterSets());
        m_page = EditorPage::Units;
    }
    {
        // The tab is moved silently; the fill that a page change would bring follows from the
        // explicit GrundChange below.
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(static_cast<int>(m_page) - 1);
    }
    connect(m_tabs, &QTabWidget::currentChanged, this, &TGrundform::pageChanged);
    GrundChange();
    if (unitStart && m_unitPage)
        m_unitPage->showList();
    if (m_page == EditorPage::Teachers && mode == kGrundStartTeacher) {
        BaseDataGrid* teachers = grid(SheetKind::Teachers);
        // The sheets count their header as row 0, the grid does not, so teacher 1 stands in grid
        // row 0. Column 1 is used because column 0 holds the row number.
        teachers->setCurrentCell(startIndex - 1, 1);
        teachers->scrollToItem(teachers->currentItem(), QAbstractItemView::PositionAtBottom);
    }

    // A refresh message from elsewhere refills the current page. While the window is not visible,
    // the message is ignored.
    onFormMessage(MsgPlaeneRefresh, [this](platform::FormMessage&) {
        if (isVisible())
            GrundChange();
    });
}

TGrundform::~TGrundform()
{
    // The plan window opened by Plan1Click ends with the editor. closeEvent merely closes it; here
    // it is deleted if it still exists.
    if (m_singlePlan)
        delete m_singlePlan.data();
}

// Builds the menu bar and the tool bar. The object names given here are the link to the rest of
// the class: action() and GrundChange look entries up by them, so a name changed here has to
// change there too. It runs before the pages exist, which works because the handlers read the
// members when they are triggered.
void TGrundform::buildMenus()
{
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    // Creates a named entry and connects its handler; an entry given an empty function is shown
    // disabled. The action is returned so that a shortcut can be added to it.
    auto add = [this](QMenu* menu, const char* name, const char* caption, std::function<void()> run) {
        QAction* a = menu->addAction(editorQ(caption));
        a->setObjectName(QString::fromLatin1(name));
        if (run)
            connect(a, &QAction::triggered, this, std::move(run));
        else
            a->setEnabled(false);
        return a;
    };
    QMenu* file = bar->addMenu(QStringLiteral("&Datei"));
    add(file, "Speichern1", "&Speichern", [this] { Speichern2Click(true); });
    add(file, "Speichernunter1", "Speichern &unter ", [this] { Speichern2Click(false); });
    add(file, "Listedrucken1", "Liste &drucken", [this] { Listedrucken1Click(); });
    file->addSeparator();
    add(file, "Beenden1", "Grunddatenbearbeitung &beenden", [this] { close(); });

    QMenu* edit = bar->addMenu(QStringLiteral("&Bearbeiten"));
    add(edit, "Einfgen1", "&Einf\xFCgen", [this] { Einfgen1Click(); })->setShortcut(QKeySequence(Qt::Key_Insert));
    add(edit, "loeschen1", "&L\xF6schen", [this] { loeschen1Click(); });
    add(edit, "lsort", "Alphabetisch &Sortieren", [this] { lsortClick(); });
    add(edit, "GeheZu1", "&Gehe zu", [this] { showGoTo(); });
    add(edit, "Plan1", "&Plan", [this] { Plan1Click(); });
    add(edit, "loeschen2", "Unn\xF6tige Klassen l\xF6schen", [this] { deleteUnusedBaseData(); });
    add(edit, "Unterrichtseinheitenkopieren1", "Unterrichtseinheiten &kopieren", [this] { copyUnitsOfMarkedClass(); });
    add(edit, "uvt", "Unterrichtseinheiten der aktuellen Klasse", [this] { showUnitsOfCurrentEntry(); });
    m_columnMenu = bar->addMenu(editorQ("Angezeigte Spalten"));
    m_columnMenu->setObjectName(QStringLiteral("AngezeigteSpalten"));

    QMenu* colours = bar->addMenu(editorQ("F\xE4" "cherfarben"));
    colours->setObjectName(QStringLiteral("Faecherfarben"));
    add(colours, "FcherfarbenineigeneDateispeichern1", "F\xE4" "cherfarben in externer Datei speichern",
        [this] { saveColourFile(); });
    add(colours, "FcherfarbenauseinerDateiladen1", "F\xE4" "cherfarben aus externer  Datei laden",
        [this] { loadColourFile(); });
    QMenu* qualifications = bar->addMenu(editorQ("Lehrbef\xE4higung"));
    qualifications->setObjectName(QStringLiteral("Lehrbefaehigung"));
    add(qualifications, "LehrbefhigungenineigeneDateispeichern1", "Lehrbef\xE4higungen in externe Datei speichern",
        [this] { saveQualificationFile(); });
    add(qualifications, "LehrbefhigungenausexternerDateiladen1", "Lehrbef\xE4higungen aus externer Datei laden",
        [this] { loadQualificationFile(); });
    add(qualifications, "LeherlistefrbestimmteFcherlschen1", "Lehrbef\xE4higungen f\xFCr bestimmte F\xE4" "cher l\xF6schen",
        [this] { clearQualificationsOfSubjects(); });
    add(qualifications, "LehrfhigungenausderaktuellenDateiableiten1", "Lehrf\xE4higungen aus der aktuellen Datei ableiten",
        [this] { deriveQualifications(); });

    QAction* schoolType = bar->addAction(QStringLiteral("Schultyp bearbeiten"));
    schoolType->setObjectName(QStringLiteral("Schultyp1"));
    // The school type panel works on the classes, so on the other pages the entry does nothing.
    connect(schoolType, &QAction::triggered, this, [this] {
        if (m_page == EditorPage::Classes)
            m_schoolTypePanel->open();
    });

    QMenu* help = bar->addMenu(QStringLiteral("&Hilfe"));
    add(help, "Hilfe1", "Inhalt", [this] { showHelp(false); });
    add(help, "zuraktuellenSeite1", "zur aktuellen Seite", [this] { showHelp(true); });

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto button = [&](const char* name, const char* caption, const char* hint) {
        QAction* a = tools->addAction(editorQ(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(editorQ(hint));
        return a;
    };
    connect(button("SpeichernButton", "Speichern", "Stundenplan speichern"), &QAction::triggered, this,
            [this] { Speichern2Click(true); });
    connect(button("EinfuegenButton", "Einf\xFCgen", "Leere Zeile einf\xFCgen"), &QAction::triggered, this,
            [this] { Einfgen1Click(); });
    connect(button("LoeschenButton", "L\xF6schen", "Aktuelle Zeile l\xF6schen"), &QAction::triggered, this,
            [this] { loeschen1Click(); });
    connect(button("DruckenButton", "Drucken", "Aktuelle Liste mit Druckformat drucken"), &QAction::triggered, this,
            [this] { Listedrucken1Click(); });
    addClassCommands(*tools);
    addListCommands(*tools, *edit);
    layout()->addWidget(tools);
}

QAction* TGrundform::action(const QString& objectName) const
{
    // Gives null for a name that no action carries. GrundChange uses the result directly, so each
    // name it asks for must have been created while the menus were built.
    return findChild<QAction*>(objectName);
}

// Creates the grid of one sheet, enters it in m_grids and connects its signals to the window. The
// sheet must already be in m_sheets, because the grid is built on a reference to it.
BaseDataGrid* TGrundform::makeSheetPage(SheetKind sheet, EditorPage)
{
    auto* grid = new BaseDataGrid(*m_sheets[index(sheet)], m_settings.columns, m_tabs);
    grid->setObjectName(QString::fromLatin1(sheet == SheetKind::Classes    ? "keditgrid"
                                            : sheet == SheetKind::Teachers ? "leditgrid"
                                            : sheet == SheetKind::Subjects ? "feditgrid"
                                            : sheet == SheetKind::Rooms    ? "reditgrid"
                                            : sheet == SheetKind::Units    ? "veditgrid"
                                                                           : "seditgrid"));
    // An empty font name means that no font was set, and the grid keeps the one it inherits.
    if (!programState().Fonts.grundF.name.empty())
        grid->setFont(platform::toQFont(programState().Fonts.grundF.name, programState().Fonts.grundF.size));
    m_grids[index(sheet)] = grid;
    connect(grid, &BaseDataGrid::hintChanged, this, [this](const QString& hint) { m_status[0]->setText(hint); });
    // What the units page still lacks changes with each entry made, not only with the page.
    connect(grid, &BaseDataGrid::committed, this, [this] {
        // Showing or hiding a tab can make the tab widget select another one. The flag keeps
        // pageChanged from taking that for a choice of the user.
        m_switching = true;
        updateTabs();
        m_switching = false;
    });
    connect(grid, &BaseDataGrid::dragStateChanged, this, [this, sheet, grid](bool dragging) {
        const char* moving = sheet == SheetKind::Classes    ? "Klasse wird verschoben"
                             : sheet == SheetKind::Teachers ? "Lehrkraft wird verschoben"
                             : sheet == SheetKind::Subjects ? "Fach wird verschoben"
                                                            : "Raum wird verschoben";
        if (dragging && sheet == SheetKind::Classes && grid->sheet().markedEntry() != 0) {
            // The drag renumbers the classes, so the mark would point at another class.
            grid->sheet().setMarkedEntry(0);
            showClassMark();
        }
        // When a drag ends, the hint of the current column returns in place of the drag text.
        // Special hours show no drag text, so for them the column hint is set in both cases.
        if (dragging && sheet != SheetKind::SpecialHours)
            m_status[0]->setText(editorQ(moving));
        else
            m_status[0]->setText(grid->currentColumn() >= 0 ? editorQ(grid->sheet().hintOfColumn(grid->currentColumn())) : QString());
    });
    connect(grid, &BaseDataGrid::cellDoubleClickedOnSheet, this,
            [this, sheet](int row, int column) { sheetDoubleClicked(sheet, row, column); });
    if (sheet == SheetKind::Classes) {
        connect(grid, &BaseDataGrid::rowNumberClicked, this, [this](int row) { toggleClassMark(row); });
    }
    connect(grid, &BaseDataGrid::contextMenuOnSheet, this,
            [this, sheet](int row, int column, const QPoint& where) { sheetContextMenu(sheet, row, column, where); });
    return grid;
}

// Builds the page of the subject-room groups: subjects on the left, rooms on the right, both
// showing the same groups row by row. The model counts its header as row 0 and the tables do not,
// hence the + 1 wherever a table row goes to the model.
QWidget* TGrundform::makeGroupPage()
{
    auto* page = new QSplitter(Qt::Horizontal, m_tabs);
    m_groupSubjects = new QTableWidget(page);
    m_groupSubjects->setObjectName(QStringLiteral("fggrid1"));
    m_groupRooms = new QTableWidget(page);
    m_groupRooms->setObjectName(QStringLiteral("fggrid2"));
    // The widths are measured on sample texts, so they follow the font of the window.
    const int cell = fontMetrics().horizontalAdvance(QStringLiteral("WWWWW"));
    const int number = fontMetrics().horizontalAdvance(QStringLiteral(" 33 "));
    for (QTableWidget* grid : {m_groupSubjects, m_groupRooms}) {
        grid->setColumnCount(SubjectRoomGroupsModel::kColumns);
        grid->verticalHeader()->hide();
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        for (int c = 1; c < SubjectRoomGroupsModel::kColumns; ++c)
            grid->setColumnWidth(c, cell);
        // Filling a table alters its items as well; m_fillingGroups keeps those changes from being
        // committed as entries of the user.
        connect(grid, &QTableWidget::itemChanged, this, [this, grid](QTableWidgetItem* item) {
            if (!m_fillingGroups)
                commitGroupCell(grid, item->row() + 1, item->column());
        });
        connect(grid, &QTableWidget::cellDoubleClicked, this,
                [this, grid](int row, int column) { groupDoubleClicked(grid, row + 1, column); });
        // The shortcut is limited to the table itself. While a cell is being typed in, the focus
        // is in the editor widget, so Delete removes characters there and does not clear the
        // place.
        auto* clear = new QShortcut(QKeySequence(Qt::Key_Delete), grid, nullptr, nullptr, Qt::WidgetShortcut);
        connect(clear, &QShortcut::activated, this, [this, grid] {
            const int row = grid->currentRow() + 1, column = grid->currentColumn();
            // Without a current cell both values fall to 0 or below, and column 0 is the caption
            // of the row, so neither names a place that could be cleared.
            if (row <= 0 || column <= 0)
                return;
            if (grid == m_groupSubjects)
                m_groups->clearSubject(row, column);
            else
                m_groups->clearRoom(row, column);
            fillGroups();
        });
    }
    // A room is dragged from one place to another, also into another group.
    m_roomMover = new MovePanel(*m_groupRooms);
    // The mouse events of a table arrive at its viewport, so the filter for the drag has to sit
    // there and not on the table.
    m_groupRooms->viewport()->installEventFilter(this);
    connect(m_roomMover, &MovePanel::dragStarted, this, [this] { m_status[0]->setText(editorQ("Raum wird verschoben")); });
    connect(m_roomMover, &MovePanel::dragEnded, this,
            [this] { m_status[0]->setText(editorQ("Reihenfolge der R\xE4ume beachten!")); });
    m_groupSubjects->setColumnWidth(0, number);
    m_groupRooms->setColumnWidth(0, number * 3 / 2);
    m_groupSubjects->setToolTip(editorQ("F\xE4" "cher in beliebiger Reihenfolge"));
    m_groupRooms->setToolTip(editorQ("Reihenfolge der R\xE4ume beachten!"));
    // Both grids show the same groups: scrolling and the current row go together.
    connect(m_groupSubjects->verticalScrollBar(), &QScrollBar::valueChanged, m_groupRooms->verticalScrollBar(),
            &QScrollBar::setValue);
    // The two scroll bars drive each other. This comes to rest because setting a bar to the value
    // it already has emits no signal.
    connect(m_groupRooms->verticalScrollBar(), &QScrollBar::valueChanged, m_groupSubjects->verticalScrollBar(),
            &QScrollBar::setValue);
    // The signals of the room table are blocked while its row follows. Otherwise its own handler
    // would run and replace this hint with the one about the order of the rooms.
    connect(m_groupSubjects, &QTableWidget::currentCellChanged, this, [this](int row) {
        m_status[0]->setText(editorQ("F\xE4" "cher in beliebiger Reihenfolge"));
        const QSignalBlocker block(m_groupRooms);
        // Column 0 cannot be selected, and a table without a current cell reports -1; both become
        // column 1.
        m_groupRooms->setCurrentCell(row, std::max(m_groupRooms->currentColumn(), 1));
    });
    connect(m_groupRooms, &QTableWidget::currentCellChanged, this, [this](int row) {
        m_status[0]->setText(editorQ("Reihenfolge der R\xE4ume beachten!"));
        const QSignalBlocker block(m_groupSubjects);
        m_groupSubjects->setCurrentCell(row, std::max(m_groupSubjects->currentColumn(), 1));
    });
    return page;
}

// Rebuilds both tables from the model. Row 0 of the model supplies the headers, so each table has
// one row fewer than the model, and model row r lands in table row r - 1.
void TGrundform::fillGroups()
{
    m_fillingGroups = true;
    for (QTableWidget* grid : {m_groupSubjects, m_groupRooms}) {
        const bool left = grid == m_groupSubjects;
        const QSignalBlocker block(grid);
        grid->setRowCount(m_groups->rowCount() - 1);
        QStringList headers;
        for (int c = 0; c < SubjectRoomGroupsModel::kColumns; ++c)
            headers << editorQ(left ? m_groups->subjectText(0, c) : m_groups->roomText(0, c));
        grid->setHorizontalHeaderLabels(headers);
        for (int r = 1; r < m_groups->rowCount(); ++r)
            for (int c = 0; c < SubjectRoomGroupsModel::kColumns; ++c) {
                auto* item = new QTableWidgetItem(editorQ(left ? m_groups->subjectText(r, c) : m_groups->roomText(r, c)));
                // The first column stays enabled but can be neither selected nor edited; it
                // belongs to the row, not to a place in the group.
                if (c == 0)
                    item->setFlags(Qt::ItemIsEnabled);
                // The table takes over the item and deletes the one that stood there, so item
                // pointers from before a fill are invalid afterwards.
                grid->setItem(r - 1, c, item);
            }
    }
    platform::WidenColumnsToHeaders(*m_groupSubjects);
    platform::WidenColumnsToHeaders(*m_groupRooms);
    m_fillingGroups = false;
}

// Takes over a cell the user has typed in; row counts as in the model, so the table row is one
// less. A missing item counts as empty text. The result of the commit is not needed, because the
// refill shows what the model made of the entry.
void TGrundform::commitGroupCell(QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row - 1, column);
    const std::string text = item ? platform::fromQString(item->text()) : std::string();
    if (grid == m_groupSubjects) {
        // A subject place has to be opened before it is committed; the choice by double-click
        // keeps the same order. Rooms need no such step.
        m_groups->beginSubjectEdit(row, column);
        m_groups->commitSubject(row, column, text);
    } else {
        m_groups->commitRoom(row, column, text);
    }
    // The grid is refilled after the edit has ended, so that the editor does not lose its item.
    QMetaObject::invokeMethod(this, [this] { fillGroups(); }, Qt::QueuedConnection);
}

// Lets the user pick the subject or room of a place from a list. The choice is entered by its
// short name, through the same commit calls as typed text. Here the refill can follow at once,
// since no cell editor is handing over its item.
void TGrundform::groupDoubleClicked(QTableWidget* grid, int row, int column)
{
    if (row <= 0 || column <= 0 || row >= m_groups->rowCount())
        return;
    std::uint16_t chosen = 0;
    const TKLRArt kind = grid == m_groupSubjects ? EntityKind::Subjects : EntityKind::Rooms;
    // A press the mover may still hold is dropped before the modal window opens, so no drag goes
    // on behind it.
    if (grid == m_groupRooms)
        m_roomMover->cancel();
    const bool selected = SelectOneEntity(m_plan, kind, chosen);
    // A press soon after the choice still belongs to the double-click, not to a new drag.
    if (grid == m_groupRooms)
        m_roomMover->blockFor(1000);
    if (!selected || chosen == 0)
        return;
    if (grid == m_groupSubjects) {
        m_groups->beginSubjectEdit(row, column);
        m_groups->commitSubject(row, column, EntityShortName(m_plan, kind, chosen));
    } else {
        m_groups->commitRoom(row, column, EntityShortName(m_plan, kind, chosen));
    }
    fillGroups();
}

bool TGrundform::eventFilter(QObject* object, QEvent* event)
{
    // Events of other objects, and those that arrive before the room table exists, go straight to
    // the base class.
    if (!m_groupRooms || object != m_groupRooms->viewport())
        return FormWindow<QDialog>::eventFilter(object, event);
    switch (event->type()) {
    // Press and release are looked at and then passed on, so the table still selects the cell. The
    // move is swallowed while a room is pressed; otherwise the table would carry its current cell
    // along with the mouse.
    case QEvent::MouseButtonPress: roomPressed(*static_cast<QMouseEvent*>(event)); break;
    case QEvent::MouseMove:
        // While a room is pressed the cursor stays on it; the mouse only moves the panel.
        if (m_roomMover->isPressed()) {
            roomDragMoved(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        }
        break;
    case QEvent::MouseButtonRelease: roomReleased(); break;
    default: break;
    }
    return FormWindow<QDialog>::eventFilter(object, event);
}

// Gives the point for the drag panel in viewport coordinates: the left edge of the place's column
// and the middle of the group's row. Using the edge puts the panel on the border where the room
// would be inserted. The group counts from 1, and the place is the column number itself.
QPoint TGrundform::roomPanelCentre(int group, int place) const
{
    return {m_groupRooms->columnViewportPosition(place),
            m_groupRooms->rowViewportPosition(group - 1) + m_groupRooms->rowHeight(group - 1) / 2};
}

void TGrundform::roomPressed(const QMouseEvent& event)
{
    m_roomMover->cancel();
    // Source and target are cleared first, so a press that starts no drag leaves nothing behind
    // from the previous one.
    m_dragGroup = m_dragPlace = m_targetGroup = m_targetPlace = 0;
    const QModelIndex at = m_groupRooms->indexAt(event.position().toPoint());
    if (event.button() != Qt::LeftButton || !at.isValid() || at.column() < 1)
        return;
    const std::size_t room = m_groups->roomAt(at.row() + 1, at.column());
    // An empty place has no room to carry, so no drag begins there.
    if (room == 0)
        return;
    // The target starts out as the source and changes with the first accepted move.
    m_dragGroup = m_targetGroup = at.row() + 1;
    m_dragPlace = m_targetPlace = at.column();
    m_roomMover->press(editorQ(EntityShortName(m_plan, EntityKind::Rooms, room)), roomPanelCentre(m_dragGroup, m_dragPlace));
}

void TGrundform::roomDragMoved(QPoint at)
{
    if (!m_roomMover->isDragging())
        return;
    // The room goes in front of the place whose left half the panel covers.
    const QPoint point = at + QPoint(m_groupRooms->columnWidth(1) / 2, 0);
    // The tested point lies half a column to the right of the mouse. With places 60 wide and place
    // 1 from 20 to 79, a mouse at 40 is tested at 70 and stays in place 1, while one at 60 is
    // tested at 90 and means place 2.
    const int row = m_groupRooms->rowAt(point.y()), column = m_groupRooms->columnAt(point.x());
    // Over the header or the count column nothing can be dropped: the drag ends there.
    if (point.y() < 0 || column == 0) {
        m_roomMover->cancel();
        return;
    }
    // Below the last row or right of the last column the table reports -1, which becomes target 0.
    // The drag goes on and the panel stays where it was; a release there hands the 0 to moveRoom,
    // which refuses it.
    m_targetGroup = row >= 0 ? row + 1 : 0;
    m_targetPlace = column > 0 ? column : 0;
    if (m_targetGroup > 0 && m_targetPlace > 0)
        m_roomMover->moveTo(roomPanelCentre(m_targetGroup, m_targetPlace));
}

void TGrundform::roomReleased()
{
    if (!m_roomMover->release())
        return;
    // A drop outside the groups beeps and changes nothing.
    if (!m_groups->moveRoom(m_dragGroup, m_dragPlace, m_targetGroup, m_targetPlace))
        return;
    fillGroups();
    // The moved room becomes the current cell without a signal, so the subject table keeps its row
    // and the status line its text.
    const QSignalBlocker block(m_groupRooms);
    m_groupRooms->setCurrentCell(m_targetGroup - 1, m_targetPlace);
}

BaseDataGrid* TGrundform::grid(SheetKind sheet) const
{
    return m_grids[index(sheet)];
}

BaseDataGrid* TGrundform::currentGrid() const
{
    const auto sheet = sheetOfPage(m_page);
    return sheet ? grid(*sheet) : nullptr;
}

BaseDataSheet* TGrundform::currentSheet() const
{
    const auto sheet = sheetOfPage(m_page);
    return sheet ? m_sheets[index(*sheet)].get() : nullptr;
}

void TGrundform::showPage(EditorPage page)
{
    // Works through the tab signal: pageChanged commits the old page first and may refuse, so the
    // requested page need not be showing afterwards. Nothing happens when it is already the
    // current tab.
    m_tabs->setCurrentIndex(static_cast<int>(page) - 1);
}

// Shows the unit tab once there are classes, teachers and subjects, and the subject-room tab once
// there are subjects and rooms. Hiding the current tab makes the tab widget choose another, so
// callers set m_switching around this call once the tab signal is connected.
void TGrundform::updateTabs()
{
    const bool units = m_plan.LehrerZahl > 0 && m_plan.KlassenZahl > 0 && m_plan.FaecherZahl > 0;
    const bool rooms = m_plan.FaecherZahl > 0 && m_plan.RaeumeZahl > 0;
    m_tabs->setTabVisible(static_cast<int>(EditorPage::Units) - 1, units);
    // Without the line a new school never learns why the page of the lesson units is missing.
    std::string missing;
    using Count = std::pair<std::size_t, const char*>;
    // With teachers present but neither classes nor subjects, the text names the classes and then
    // the subjects; the comma is put in front of a name only when another precedes it.
    for (const auto& [count, name] : {Count{m_plan.KlassenZahl, "Klassen"}, Count{m_plan.LehrerZahl, "Lehrer"},
                                      Count{m_plan.FaecherZahl, "F\xE4" "cher"}})
        if (count == 0)
            missing += (missing.empty() ? "" : ", ") + std::string(name);
    m_missingForUnits->setText(units ? QString()
                                     : editorQ("Die Seite Unterrichtsverteilung erscheint, sobald es Klassen, Lehrer und "
                                               "F\xE4" "cher gibt. Es fehlen noch: " + missing + "."));
    m_missingForUnits->setVisible(!units);
    m_tabs->setTabVisible(static_cast<int>(EditorPage::SubjectRooms) - 1, rooms);
}

// The tab has already changed when this is called, while m_page still names the old page. If that
// page refuses to be left, the old tab is selected again with m_switching set, so the way back is
// not handled as a further page change.
void TGrundform::pageChanged(int newIndex)
{
    if (m_switching)
        return;
    const int old = static_cast<int>(m_page) - 1;
    if (!GrundChanging()) {
        m_switching = true;
        m_tabs->setCurrentIndex(old);
        m_switching = false;
        return;
    }
    m_page = static_cast<EditorPage>(newIndex + 1);
    GrundChange();
}

void TGrundform::Listedrucken1Click()
{
    // An empty name means that the page has no print layout. On the unit page the choice depends
    // on whether the matrix or the list is showing.
    const std::string_view name = ListLayoutOfPage(m_page, m_unitPage && m_unitPage->matrixShown());
    if (name.empty())
        return;
    const std::filesystem::path file = platform::programFolder() / std::string(name);
    std::error_code ec;
    // The form with an error code is used so that a path that cannot be examined counts as a
    // missing file and does not throw.
    if (!std::filesystem::is_regular_file(file, ec)) {
        platform::dialogs().message({"Das Druckformat " + std::string(name) + " befindet sich nicht im KORVA-Verzeichnis.",
                                     {}, platform::MessageIcon::Warning});
        return;
    }
    auto layout = std::make_unique<tdruckformat2>();
    if (!LoadPrintLayout(m_plan, *layout, file)) {
        platform::dialogs().message({LayoutNotFoundMessage(file), {}, platform::MessageIcon::Warning});
        return;
    }
    // The list prints what the page holds, its pending cell included.
    if (GrundChanging()) {
        SetPrinterOrientationForLayout(*layout->element(0));
        PrintLayoutWithDialog(this, *layout, std::string(name), m_plan);
    }
    // GrundChanging has left the sheet, so the page is entered and filled again once the printing
    // is over.
    GrundChange();
}

// Ends the work on the current page: column widths are stored, the pending cell is committed and
// the sheet is left. A refusal by either of the last two returns false at once, and the caller
// must then not go on to another page. After true, a caller that stays in the window calls
// GrundChange or refills the page, because the sheet has been left.
bool TGrundform::GrundChanging()
{
    if (BaseDataGrid* grid = currentGrid()) {
        grid->storeWidths();
        // The pending cell goes first, so that leave() works on the table with that entry already
        // in it.
        if (!grid->commitPending())
            return false;
        if (!grid->sheet().leave())
            return false;
        grid->refresh();
    } else if (m_page == EditorPage::SubjectRooms) {
        m_roomMover->cancel();
        m_groups->leave();
        fillGroups();
    }
    // The edits just taken over may have made a tab appear or vanish; the flag keeps that from
    // counting as a page change.
    m_switching = true;
    updateTabs();
    m_switching = false;
    m_status[0]->clear();
    return true;
}

// Sets up the window for the page in m_page: first the texts and visibility of the commands, then
// the contents. It does not commit anything itself, so GrundChanging comes first when a cell may
// be pending. It can be repeated at will and also serves as the refresh after a file was loaded or
// a table sorted.
void TGrundform::GrundChange()
{
    const EditorPage page = m_page;
    const EditorPageInfo& info = PageInfo(page);
    const auto sheet = sheetOfPage(page);
    const bool listPage = page == EditorPage::Classes || page == EditorPage::Teachers || page == EditorPage::Subjects;
    action(QStringLiteral("loeschen1"))->setText(editorQ(info.deleteCaption));
    action(QStringLiteral("Einfgen1"))->setText(editorQ(info.insertCaption));
    action(QStringLiteral("lsort"))->setVisible(listPage);
    // The wording for subjects is the last choice and so also reaches pages without a list to
    // sort; there the action has just been hidden.
    action(QStringLiteral("lsort"))->setText(editorQ(page == EditorPage::Classes    ? "Klassenliste &sortieren"
                                               : page == EditorPage::Teachers ? "Lehrerliste alphabetisch &sortieren"
                                                                              : "F\xE4" "cherliste alphabetisch &sortieren"));
    action(QStringLiteral("uvt"))->setVisible(listPage);
    action(QStringLiteral("uvt"))->setText(editorQ(page == EditorPage::Classes    ? "Unterrichtseinheiten der aktuellen Klasse"
                                             : page == EditorPage::Teachers ? "Unterrichtseinheiten der aktuellen Lehrkraft"
                                                                            : "Unterrichtseinheiten des aktuellen Fachs"));
    action(QStringLiteral("loeschen2"))->setVisible(listPage || page == EditorPage::SpecialHours);
    // Here the last wording is the one for special hours, the fourth page on which the command is
    // shown.
    action(QStringLiteral("loeschen2"))->setText(editorQ(page == EditorPage::Classes    ? "Unn\xF6tige Klassen l\xF6schen"
                                                   : page == EditorPage::Teachers ? "Unn\xF6tige Lehrkr\xE4" "fte l\xF6schen"
                                                   : page == EditorPage::Subjects ? "Unn\xF6tige F\xE4" "cher l\xF6schen"
                                                                                  : "Unn\xF6tige Sonderstunden l\xF6schen"));
    updateClassCommands(page);
    action(QStringLiteral("Plan1"))->setVisible(page == EditorPage::Classes || page == EditorPage::Teachers ||
                                                page == EditorPage::Rooms || page == EditorPage::SubjectRooms);
    action(QStringLiteral("GeheZu1"))->setVisible(listPage || page == EditorPage::Rooms);
    // The marks belong to the classes, the units and the coupling list; the teacher marks to the units.
    if (QMenu* marks = findChild<QMenu*>(QStringLiteral("Markierung"))) {
        marks->menuAction()->setVisible(page == EditorPage::Classes || page == EditorPage::Units ||
                                        page == EditorPage::CouplingList);
        if (QAction* teacherMark = marks->findChild<QAction*>(QStringLiteral("LehrerMarkierung")))
            teacherMark->setVisible(page == EditorPage::Units);
    }
    if (QMenu* selection = findChild<QMenu*>(QStringLiteral("Auswahl")))
        selection->menuAction()->setVisible(page == EditorPage::Units);
    if (m_unitPage)
        for (QMenu* menu : {m_unitPage->couplingMenu(), m_unitPage->unitEditMenu()})
            if (menu)
                menu->menuAction()->setVisible(page == EditorPage::Units);
    if (QMenu* order = m_unitPage ? m_unitPage->matrixOrderMenu() : nullptr)
        order->menuAction()->setVisible(page == EditorPage::Units && m_unitPage->matrixShown());
    // The first letter tells the two menus apart: F is the colour menu, for the subjects page,
    // while the qualification menu appears for subjects and teachers.
    for (const char* name : {"Faecherfarben", "Lehrbefaehigung"})
        if (QMenu* menu = findChild<QMenu*>(QString::fromLatin1(name)))
            menu->menuAction()->setVisible(name[0] == 'F' ? page == EditorPage::Subjects
                                                          : page == EditorPage::Subjects || page == EditorPage::Teachers);
    if (sheet) {
        // The sheet is entered before the grid reads its rows, and the unit page takes its turn
        // after the grid has been filled.
        BaseDataSheet& s = *m_sheets[index(*sheet)];
        s.enter();
        grid(*sheet)->fill();
        if (page == EditorPage::Units)
            m_unitPage->entered();
    } else if (page == EditorPage::SchoolTypes) {
        m_schoolTypesPage->entered();
    } else if (page == EditorPage::CouplingList) {
        m_couplingPage->FillCouplingList();
    } else if (page == EditorPage::SubjectRooms) {
        m_groups->enter();
        fillGroups();
        const int half = m_tabs->width() / 2;
        m_groupSubjects->resize(half, m_groupSubjects->height());
    }
    rebuildColumnMenu();
    m_status[1]->clear();
}

// Lists the columns of the current sheet with a tick for the visible ones. It is built anew on
// each page change and after a toggle, so the ticks come from the settings and not from the menu's
// own state.
void TGrundform::rebuildColumnMenu()
{
    m_columnMenu->clear();
    const auto sheet = sheetOfPage(m_page);
    const bool offered = sheet && *sheet != SheetKind::SpecialHours;
    m_columnMenu->menuAction()->setVisible(offered);
    if (!offered)
        return;
    const auto table = ColumnTable(*sheet);
    const auto columns = m_settings.columns.block(*sheet);
    // d is the position in the column table, not the column on screen, and this is the number the
    // settings expect for toggling. Entry 0 is left out.
    for (std::size_t d = 1; d < table.size(); ++d) {
        QAction* a = m_columnMenu->addAction(editorQ(table[d].longCaption));
        a->setCheckable(true);
        a->setChecked(columns[d].visible);
        // Group -1 marks a column that is listed but cannot be switched.
        a->setEnabled(table[d].group != -1);
        a->setData(static_cast<int>(d));
        connect(a, &QAction::triggered, this, [this, d] { toggleColumn(static_cast<int>(d)); });
    }
}

// Switches a column on or off. The pending cell is committed first, because its column could
// vanish with the toggle, and the widths are stored before fill() lays the grid out again. A
// refused cell leaves the columns as they are.
void TGrundform::toggleColumn(int definition)
{
    BaseDataGrid* g = currentGrid();
    if (!g || !g->commitPending())
        return;
    g->storeWidths();
    m_settings.columns.toggle(g->sheet().sheet(), definition);
    rebuildColumnMenu();
    g->fill();
}

void TGrundform::Einfgen1Click()
{
    if (BaseDataGrid* g = currentGrid()) {
        if (!g->commitPending())
            return;
        // Grid rows count from 0 and sheet rows from 1. Without a current row the grid reports -1,
        // and the sheet is given 0.
        const int row = g->currentRow() + 1;
        if (g->sheet().insertAt(row)) {
            g->refresh();
            g->setCurrentCell(row - 1, 1);
        }
    } else if (m_page == EditorPage::SubjectRooms && m_groupRooms->hasFocus()) {
        // Places can be inserted among the rooms, where the order counts; the subjects of a group
        // stand in any order and need no gap.
        if (m_groups->insertRoomPlace(m_groupRooms->currentRow() + 1, m_groupRooms->currentColumn()))
            fillGroups();
    }
}

void TGrundform::loeschen1Click()
{
    if (BaseDataGrid* g = currentGrid()) {
        if (!g->commitPending())
            return;
        const int row = g->currentRow() + 1;
        if (g->sheet().deleteAt(row))
            g->refresh();
    } else if (m_page == EditorPage::SubjectRooms) {
        // The focus decides which side is cleared; when it is not on the room table, the command
        // goes to the subjects.
        QTableWidget* grid = m_groupRooms->hasFocus() ? m_groupRooms : m_groupSubjects;
        const int row = grid->currentRow() + 1, column = grid->currentColumn();
        if (grid == m_groupSubjects)
            m_groups->clearSubject(row, column);
        else
            m_groups->clearRoom(row, column);
        fillGroups();
    }
}

// Opens the plan of the current class, teacher or room. On the subject-room page it is the room in
// the current place of the right table; an empty place gives 0 and opens nothing.
void TGrundform::Plan1Click()
{
    int kind = 0;
    std::size_t entity = 0;
    if (BaseDataGrid* g = currentGrid()) {
        const int row = g->currentRow() + 1;
        kind = g->sheet().entityKind();
        // Kinds above 3 have no plan to show, and a row without a short name stands for no
        // finished entry.
        if (kind > 3 || !g->sheet().rowHasShortName(row))
            return;
        entity = g->sheet().entryOfRow(row);
    } else if (m_page == EditorPage::SubjectRooms) {
        kind = EntityKind::Rooms;
        entity = m_groups->roomAt(m_groupRooms->currentRow() + 1, m_groupRooms->currentColumn());
    }
    if (kind == 0 || entity == 0)
        return;
    TAuswahlMenge set{};
    IncludeSetMember(entity, set);
    // A plan window that is still visible receives a further tab; a closed or hidden one is
    // replaced by a new window.
    if (m_singlePlan && m_singlePlan->isVisible())
        m_singlePlan->ZusatzTab(kind, set);
    else
        m_singlePlan = OpenSinglePlanWindow(this, m_plan, kind, set, false);
    if (m_singlePlan) {
        m_singlePlan->raise();
        m_singlePlan->activateWindow();
    }
}

// Jumps from a class, teacher or subject to its lesson units by narrowing the filters of the unit
// page. It needs a row with a short name and a visible unit tab.
void TGrundform::showUnitsOfCurrentEntry()
{
    BaseDataGrid* g = currentGrid();
    if (!g || !m_unitPage || (m_page != EditorPage::Classes && m_page != EditorPage::Teachers && m_page != EditorPage::Subjects))
        return;
    const int row = g->currentRow() + 1;
    if (row <= 0 || !g->sheet().rowHasShortName(row) || !m_tabs->isTabVisible(static_cast<int>(EditorPage::Units) - 1))
        return;
    const std::size_t entry = g->sheet().entryOfRow(row);
    UnitFilterSets& filters = unitFilterSets();
    // The three sets are filled completely first, which restricts nothing, and then the one
    // belonging to the page is reduced to the current entry. From teacher 7 this gives all
    // classes, all subjects and teacher 7 alone. Coupling 0 lifts the restriction to a coupling.
    FillSet(filters.classes);
    FillSet(filters.teachers);
    FillSet(filters.subjects);
    filters.coupling = 0;
    TAuswahlMenge& only = m_page == EditorPage::Classes    ? filters.classes
                        : m_page == EditorPage::Teachers ? filters.teachers
                                                         : filters.subjects;
    ClearSet(only);
    IncludeSetMember(entry, only);
    // Entering the page builds the list from these filters; the matrix would not show them.
    m_unitPage->showList();
    // The change of page runs through pageChanged, so a pending cell can still refuse it; the
    // filters stay set in that case.
    showPage(EditorPage::Units);
}

void TGrundform::Speichern2Click(bool save)
{
    GrundChanging();
    // The first parameter tells the two menu commands apart: 1 for saving, 0 for saving under
    // another name. The page is left beforehand so that its pending entry can reach the plan, and
    // is entered again afterwards.
    BroadcastFormMessage(MsgSpeichern, save ? 1 : 0, 0);
    GrundChange();
}

// Sorting moves entries to other rows, and a pending cell belongs to the row it was typed in. It
// is therefore committed first, and a refusal leaves the order unchanged.
void TGrundform::lsortClick()
{
    BaseDataGrid* g = currentGrid();
    if (!g || !GrundChanging())
        return;
    SortSheetTable(m_plan, g->sheet().sheet());
    GrundChange();
}

void TGrundform::showGoTo()
{
    m_goToEdit->clear();
    m_goToPanel->show();
    m_goToEdit->setFocus();
}

// Runs at each change of the search text and moves to the entry found for it. When nothing is
// found the current row stays, so a mistyped letter does not lose the place. rowOfEntry gives a
// sheet row, one more than the row of the grid.
void TGrundform::goTo(const QString& prefix)
{
    BaseDataGrid* g = currentGrid();
    if (!g || prefix.isEmpty())
        return;
    const std::size_t n = FindEntityByNamePrefix(m_plan, g->sheet().entityKind(), platform::fromQString(prefix));
    if (n == 0)
        return;
    g->setCurrentCell(g->sheet().rowOfEntry(n) - 1, 1);
    g->scrollToItem(g->currentItem());
}

// Enters a chosen value the way typed text is entered: the text is set as the cell's edit text,
// and then the sheet's cell is selected. The column is looked up by its key, because hidden
// columns shift the positions; a result of 0 or less ends it without a change.
void TGrundform::typeIntoCell(BaseDataGrid& g, int row, char key, const std::string& text)
{
    const int column = g.sheet().columnOfKey(key);
    if (column <= 0)
        return;
    g.sheet().setEditText(row, column, text);
    g.sheet().selectCell(column, row);
    g.refresh();
}

// Writes to the colour after acceptance and not before, so callers may pass a reference straight
// into a record of the plan. False means that the colour is unchanged.
bool TGrundform::chooseColour(std::uint32_t& colour)
{
    QColorDialog dialog(platform::toQColor(colour), this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    platform::ModalRequest request;
    request.name = "Farbdialog";
    request.window = &dialog;
    request.run = [&dialog] { return dialog.exec(); };
    if (platform::dialogs().modal(request) != QDialog::Accepted)
        return false;
    colour = platform::fromQColor(dialog.currentColor());
    return true;
}

// The key letter of the column decides what opens. A letter has its meaning within one sheet: 'R'
// chooses a room group for teachers and a subject-room group for subjects. After a change the
// clicked row is redrawn, or the whole sheet when other rows are affected too.
void TGrundform::sheetDoubleClicked(SheetKind sheet, int row, int column)
{
    BaseDataGrid& g = *grid(sheet);
    BaseDataSheet& s = g.sheet();
    if (row <= 0 || column <= 0 || row >= s.rowCount())
        return;
    if (sheet == SheetKind::SpecialHours) {
        if (ToggleSpecialHourFlag(s, row, column))
            g.refillRow(row);
        return;
    }
    const char key = s.keyOfColumn(column);
    const std::size_t n = s.entryOfRow(row);
    // A teacher's dialogs serve every row of a record, also the one still without short name.
    if (sheet == SheetKind::Teachers && m_plan.teacher(n) && (key == 'z' || key == 'B' || key == 'I')) {
        // These dialogs are supplied from outside as hooks and may be unset. The row is redrawn in
        // either case.
        const UnitDialogHooks& hooks = unitDialogHooks();
        if (key == 'z' && hooks.obligationForm)
            hooks.obligationForm(m_plan, n);
        else if (key != 'z' && hooks.teacherRemarks)
            hooks.teacherRemarks(m_plan, n);
        g.refillRow(row);
        return;
    }
    // The cases below use entry n of the plan without a further test for null and rely on this
    // check.
    if (!s.rowHasShortName(row))
        return;
    auto chooseAndType = [&](TKLRArt kind) {
        std::uint16_t chosen = 0;
        if (SelectOneEntity(m_plan, kind, chosen))
            typeIntoCell(g, row, key, EntityShortName(m_plan, kind, chosen));
    };
    // The colour sits in three different record types; the other sheets have none and give null,
    // so column 'c' does nothing there.
    auto colourOf = [&]() -> std::uint32_t* {
        switch (sheet) {
        case SheetKind::Classes: return &m_plan.schoolClass(n)->Farbe;
        case SheetKind::Teachers: return &m_plan.teacher(n)->Farbe;
        case SheetKind::Subjects: return &m_plan.subject(n)->Farbe;
        default: return nullptr;
        }
    };
    if (key == 'c') {
        if (std::uint32_t* colour = colourOf(); colour && chooseColour(*colour))
            g.refillRow(row);
        return;
    }
    switch (sheet) {
    case SheetKind::Classes:
        if (key == 'l' || key == 'L')
            chooseAndType(EntityKind::Teachers);
        else if (key == 'r')
            chooseAndType(EntityKind::Rooms);
        else if (key == 's')
            chooseAndType(EntityKind::Classes);
        else if (key == 't')
            showSchoolTypeList(row, column);
        break;
    case SheetKind::Teachers:
        if (key == 'r') {
            chooseAndType(EntityKind::Rooms);
        } else if (key == 'T') {
            // The fixed free days are a bit mask with day d in bit d - 1: days 1 and 3 are 1 + 4 =
            // 5. The mask is unpacked into a set for the selection window.
            TAuswahlMenge days{};
            for (std::size_t d = 1; d <= kMaxTage; ++d)
                if (m_plan.teacher(n)->FesteFreieTage & (1u << (d - 1)))
                    IncludeSetMember(d, days);
            if (SelectEntitySetOwned(this, m_plan, days, EntityKind::Days)) {
                // The mask is built anew from the days the plan has. A bit for a day beyond
                // TageZahl therefore disappears when the choice is accepted.
                std::uint8_t fixed = 0;
                for (std::size_t d = 1; d <= m_plan.TageZahl && d <= kMaxTage; ++d)
                    if (IsSetMember(d, days))
                        fixed |= static_cast<std::uint8_t>(1u << (d - 1));
                m_plan.teacher(n)->FesteFreieTage = fixed;
                g.refillRow(row);
            }
        } else if (key == 'f') {
            // The window works on a separate set, so cancelling leaves the teacher's
            // qualifications as they were.
            TAuswahlMenge subjects;
            CollectTeacherQualifiedSubjects(m_plan, n, subjects);
            if (SelectEntitySet(m_plan, EntityKind::Subjects, subjects)) {
                SetTeacherQualifications(m_plan, n, subjects);
                g.refillRow(row);
            }
        } else if (key == 'R') {
            showRoomGroupChoice(row, column, true);
        }
        break;
    case SheetKind::Subjects:
        if (key == 'g') {
            chooseAndType(EntityKind::Subjects);
        } else if (key == 'z') {
            // The subject's time setting, on the time page of the index card.
            const UnitDialogHooks& hooks = unitDialogHooks();
            if (hooks.openSubjectTimeSetting && hooks.openSubjectTimeSetting(m_plan, n))
                g.refillRow(row);
        } else if (key == 'R') {
            showRoomGroupChoice(row, column, false);
        } else if (key == 'F') {
            // A copy is edited, so a cancelled window leaves the record untouched. The subject
            // itself is taken out again afterwards, since it cannot be its own partner.
            TAuswahlMenge set = m_plan.subject(n)->Kollisionsfaecher;
            if (!SelectEntitySet(m_plan, EntityKind::Subjects, set))
                break;
            ExcludeSetMember(n, set);
            // If subject 2 is given the set {5}, subject 5 receives 2 as a member, and the
            // remaining subjects lose 2 from their sets.
            m_plan.subject(n)->Kollisionsfaecher = set;
            // Not on the same day is a relation between two subjects, so it holds both ways.
            for (std::size_t other = 1; other <= m_plan.FaecherZahl; ++other)
                if (other != n)
                    AssignSetMember(n, m_plan.subject(other)->Kollisionsfaecher, IsSetMember(other, set));
            // The sets of other subjects may have changed too, so redrawing the clicked row would
            // not be enough.
            g.fill();
        } else if (key == 'l') {
            TAuswahlMenge teachers;
            GetSubjectTeacherSet(m_plan, n, teachers);
            if (!SelectEntitySet(m_plan, EntityKind::Teachers, teachers))
                break;
            bool everyone = true;
            for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
                everyone = everyone && IsSetMember(t, teachers);
            // A subject without a list counts as taught by everyone, so leaving everyone ticked
            // creates no list. A list that already exists is updated even then.
            if (m_plan.personList(m_plan.subject(n)->Fakultas) || !everyone)
                SetSubjectTeacherList(m_plan, n, teachers);
            g.refillRow(row);
        }
        break;
    default: break;
    }
}

// Offers the groups in a popup menu at the cell, for teachers the room groups and for subjects the
// subject-room groups. Each entry carries its group number, with 0 for none, so the number chosen
// goes into the plan as it is. Closing the menu without a choice changes nothing.
void TGrundform::showRoomGroupChoice(int row, int column, bool teacherGroups)
{
    BaseDataGrid& g = *grid(teacherGroups ? SheetKind::Teachers : SheetKind::Subjects);
    const std::size_t n = g.sheet().entryOfRow(row);
    QMenu list(this);
    list.setObjectName(QStringLiteral("Gruppenliste"));
    list.addAction(editorQ(teacherGroups ? "keine Raumgruppe" : "kein Fachraum"))->setData(0);
    const std::size_t count = teacherGroups ? m_plan.RaumgruppenZahl : m_plan.FachraumgruppenZahl;
    for (std::size_t i = 1; i <= count; ++i) {
        const std::string name = teacherGroups ? m_plan.roomGroup(i)->Name.str() : FormatSubjectRoomGroup(m_plan, i);
        list.addAction(editorQ(name))->setData(static_cast<int>(i));
    }
    // The row comes from the sheet and counts from 1, while the grid's model counts from 0. The
    // menu opens at the lower left corner of the cell.
    const QRect cell = g.visualRect(g.model()->index(row - 1, column));
    QAction* chosen = list.exec(g.viewport()->mapToGlobal(cell.bottomLeft()));
    if (!chosen)
        return;
    const int value = chosen->data().toInt();
    if (teacherGroups)
        m_plan.teacher(n)->Raumgruppe = static_cast<std::uint16_t>(value);
    else
        SetSubjectRoomGroup(m_plan, n, static_cast<std::size_t>(value));
    g.refillRow(row);
}

// Asks in a fixed order and stops at the first menu that applies: the class short name, then the
// shared entry-column menu, then colour and teacher list on the subjects page. In the last step
// the row serves directly as the subject number.
void TGrundform::sheetContextMenu(SheetKind sheet, int row, int column, const QPoint& where)
{
    if (sheet == SheetKind::Classes && row > 0 && m_sheets[index(sheet)]->keyOfColumn(column) == 'k') {
        classShortNameMenu(row, where);
        return;
    }
    if (entryColumnMenu(sheet, row, column, where))
        return;
    if (sheet != SheetKind::Subjects || row <= 0)
        return;
    const char key = m_sheets[index(sheet)]->keyOfColumn(column);
    QMenu menu(this);
    if (key == 'c') {
        menu.addAction(QStringLiteral("Farbe kopieren"), this, [this, row] { copySubjectColour(row); });
        menu.addAction(editorQ("Farbe einf\xFCgen"), this, [this, row] { pasteSubjectColour(row); });
        menu.addAction(editorQ("Farbe auf die Fachgruppenf\xE4" "cher \xFC" "bertragen"), this,
                       [this, row] { passColourToSubjectGroup(row); });
        menu.addAction(editorQ("Farbe l\xF6schen"), this, [this, row] { clearSubjectColour(row); });
    } else if (key == 'l') {
        menu.addAction(QStringLiteral("Lehrerliste kopieren"), this, [this, row] { copyTeacherList(row); });
        menu.addAction(editorQ("Kopierte Lehrerliste einf\xFCgen"), this, [this, row] { pasteTeacherList(row); });
        menu.addAction(QStringLiteral("Alle"), this, [this, row] { setAllTeachers(row, true); });
        menu.addAction(QStringLiteral("Keine"), this, [this, row] { setAllTeachers(row, false); });
    } else {
        return;
    }
    menu.exec(where);
}

void TGrundform::copySubjectColour(int row)
{
    if (const TFach* f = m_plan.subject(static_cast<std::size_t>(row)))
        m_copiedColour = f->Farbe;
}

void TGrundform::pasteSubjectColour(int row)
{
    if (TFach* f = m_plan.subject(static_cast<std::size_t>(row))) {
        f->Farbe = m_copiedColour;
        grid(SheetKind::Subjects)->refillRow(row);
    }
}

void TGrundform::clearSubjectColour(int row)
{
    if (TFach* f = m_plan.subject(static_cast<std::size_t>(row))) {
        f->Farbe = 0;
        grid(SheetKind::Subjects)->refillRow(row);
    }
}

void TGrundform::passColourToSubjectGroup(int row)
{
    const TFach* f = m_plan.subject(static_cast<std::size_t>(row));
    // Group 0 means that the subject has no subject group. Without this test, the subjects outside
    // a group would take on one another's colour.
    if (!f || f->Fachgruppe == 0)
        return;
    for (std::size_t s = 1; s <= m_plan.FaecherZahl; ++s)
        if (TFach* other = m_plan.subject(s); other && other->Fachgruppe == f->Fachgruppe)
            other->Farbe = f->Farbe;
    // Several rows can have a new colour, so the whole sheet is drawn again.
    grid(SheetKind::Subjects)->fill();
}

void TGrundform::copyTeacherList(int row)
{
    // The number of the list is remembered, not its members, so a later paste reads the list as it
    // stands then. 0 is kept for a subject without a list.
    if (const TFach* f = m_plan.subject(static_cast<std::size_t>(row)))
        m_copiedTeacherList = m_plan.personList(f->Fakultas) ? f->Fakultas : 0;
}

void TGrundform::pasteTeacherList(int row)
{
    TAuswahlMenge teachers{};
    // Where the copied subject had no list, or the list no longer exists, the paste gives the
    // subject the full set of teachers.
    if (const TPersonenliste* list = m_plan.personList(m_copiedTeacherList))
        teachers = list->Menge;
    else
        for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
            IncludeSetMember(t, teachers);
    SetSubjectTeacherList(m_plan, static_cast<std::size_t>(row), teachers);
    grid(SheetKind::Subjects)->refillRow(row);
}

void TGrundform::setAllTeachers(int row, bool all)
{
    TAuswahlMenge teachers{};
    // The set starts empty, so without `all` it is the empty set that is assigned.
    if (all)
        for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
            IncludeSetMember(t, teachers);
    SetSubjectTeacherList(m_plan, static_cast<std::size_t>(row), teachers);
    grid(SheetKind::Subjects)->refillRow(row);
}

// Asks for a text file and returns its path, or an empty string when the dialog was cancelled,
// which the callers test for. When saving, a name typed without an extension gets txt.
QString TGrundform::chooseFile(bool save, const char* caption)
{
    QFileDialog dialog(this, editorQ(caption));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setNameFilter(QStringLiteral("Textdatei (*.txt)"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (!save)
        dialog.selectFile(QStringLiteral("*.txt"));
    platform::ModalRequest request;
    request.name = save ? "DateiSpeichern" : "DateiOeffnen";
    request.window = &dialog;
    request.run = [&dialog] { return dialog.exec(); };
    if (platform::dialogs().modal(request) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void TGrundform::saveColourFile()
{
    const QString file = chooseFile(true, "F\xE4" "cherfarben speichern");
    // The path is built from UTF-16 text, so umlauts and other characters in file names do not
    // depend on the system's code page.
    if (!file.isEmpty())
        SaveSubjectColours(m_plan, std::filesystem::path(file.toStdU16String()));
}

void TGrundform::loadColourFile()
{
    const QString file = chooseFile(false, "F\xE4" "cherfarben laden");
    if (file.isEmpty())
        return;
    LoadSubjectColours(m_plan, std::filesystem::path(file.toStdU16String()));
    // A loaded file can touch many subjects at once, so the page is filled again as a whole.
    GrundChange();
}

void TGrundform::saveQualificationFile()
{
    const QString file = chooseFile(true, "Lehrbef\xE4higungen speichern");
    if (!file.isEmpty())
        SaveQualifications(m_plan, std::filesystem::path(file.toStdU16String()));
}

void TGrundform::loadQualificationFile()
{
    const QString file = chooseFile(false, "Lehrbef\xE4higungen laden");
    if (file.isEmpty())
        return;
    LoadQualifications(m_plan, std::filesystem::path(file.toStdU16String()));
    GrundChange();
}

void TGrundform::clearQualificationsOfSubjects()
{
    // The set starts empty, so nothing is preselected. The question follows after the choice, and
    // a no leaves the lists as they are.
    TAuswahlMenge subjects{};
    if (!SelectEntitySet(m_plan, EntityKind::Subjects, subjects))
        return;
    if (!ConfirmYesNo("Sollen die Lehrerlisten f\xFCr die ausgew\xE4hlten F\xE4" "cher \r\nwirklich gel\xF6scht werden?"))
        return;
    ClearQualifications(m_plan, subjects);
    GrundChange();
}

void TGrundform::deriveQualifications()
{
    platform::Message m;
    m.text = "Eventuell schon angelegte Lehrbef\xE4higungen werden dabei gel\xF6scht!\r\nFortfahren?";
    m.icon = platform::MessageIcon::Question;
    m.buttons = {platform::Button::Yes, platform::Button::Cancel};
    // Anything but Yes ends here, because deriving replaces the qualifications entered so far.
    if (platform::dialogs().message(m) != platform::Button::Yes)
        return;
    DeriveQualificationsFromUnits(m_plan);
    GrundChange();
}

// The unit page has two help topics, one for the matrix and one for the list; the other pages take
// theirs from the page table.
std::string TGrundform::manualTopic() const
{
    if (m_page == EditorPage::Units && m_unitPage && m_unitPage->matrixShown())
        return "k_uvt_matrix.html";
    return PageInfo(m_page).manualPage;
}

void TGrundform::showHelp(bool currentPage)
{
    ShowManualTopic(currentPage ? manualTopic() : std::string("k_grunddaten.html"));
}

void TGrundform::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        showHelp(true);
        return;
    }
    // An open cell editor takes Escape itself; one that reaches the window closes it as its frame
    // does, pending edits taken over or refused first (a dialog's own Escape would skip that).
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    FormWindow<QDialog>::keyPressEvent(event);
}

void TGrundform::closeEvent(QCloseEvent* event)
{
    UpdateLocationCheckFlag(m_plan);
    CheckClassTimeGrids(m_plan);
    CollectUsedWeekTypes(m_plan);
    // Closing is refused when the current cell cannot be taken over: the event is ignored and the
    // window stays open for a correction.
    if (!GrundChanging()) {
        event->ignore();
        return;
    }
    // The settings are written after GrundChanging has stored the widths of the grid, and not when
    // closing was refused.
    m_settings.page = static_cast<int>(m_page);
    if (programState().MainIniFile) {
        SaveFormPlacement(*programState().MainIniFile, *this, kEditorSection);
        WriteEditorSettings(*programState().MainIniFile, m_settings);
    }
    if (m_singlePlan)
        m_singlePlan->close();
    // Tells finishEditing that the page has already been left properly.
    m_finished = true;
    FormWindow<QDialog>::closeEvent(event);
}

// Cleans up after a modal run that ended without closeEvent having done so. The pending cell is
// discarded, not committed, because there is no open window left in which a refused entry could be
// corrected. After a normal close it returns at once.
void TGrundform::finishEditing()
{
    if (m_finished)
        return;
    m_finished = true;
    if (BaseDataGrid* g = currentGrid())
        g->sheet().discardPendingCell();
    GrundChanging();
}

// Runs the editor modally and returns the dialog result. The window lives on this stack frame and
// the request refers to it, so it must stay alive until the service has returned. finishEditing is
// called whichever way the run ended, and before the window is destroyed.
int RunBaseDataEditor(tdaten2& plan, int mode, int startIndex, QWidget* owner)
{
    TGrundform window(plan, mode, startIndex, owner);
    platform::centreBelowStrip(window);
    platform::ModalRequest request;
    request.name = kGrundformName;
    request.window = &window;
    request.run = [&window] { return window.exec(); };
    const int result = platform::dialogs().modal(request);
    window.finishEditing();
    return result;
}

} // namespace korva
