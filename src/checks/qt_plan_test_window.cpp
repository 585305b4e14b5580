/*
 * Runs the plan tests of an open plan from a menu, shows each result as a list or a grid, and
 * collects results in a protocol that can be saved, copied or printed. A test command asks for its
 * selection where it needs one, clears the display through resetDisplay, lets a check fill
 * m_result, and hands that to showResult or showGridResult. A second plan can be loaded for
 * comparison; m_loaded and m_match tie it to the open plan and decide whether the comparison
 * commands may run. The changed plans found by a comparison are kept per kind and later serve as
 * the filter for printing. Closing hides the one window instead of destroying it, so its protocol
 * lives on until the next showing.
 */
#include "checks/qt_plan_test_window.h"

#include "checks/plan_consistency.h"
#include "checks/time_grid_collisions.h"
#include "planfile/plan_loading.h"
#include "planviews/qt_grid_export.h"
#include "planviews/qt_selection_window.h"
#include "printing/html_output.h"
#include "printing/layout_file.h"
#include "printing/page_metrics.h"
#include "printing/print_layout.h"
#include "printing/print_menu.h"
#include "printing/printing_services.h"
#include "printing/qt_print_preview.h"
#include "printing/qt_free_text_prompt.h"
#include "printing/qt_print.h"
#include "printing/qt_string_grid_print.h"
#include "printing/text_expansion.h"
#include "platform/files.h"
#include "planviews/qt_manual_window.h"
#include "planviews/view_services.h"
#include "plandata/entity_kinds.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/hour_counts.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/time_wishes.h"
#include "plandata/unit_counts.h"
#include "platform/dialog_service.h"
#include "platform/events.h"
#include "platform/qt_text.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSignalBlocker>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QHeaderView>
#include <QVBoxLayout>

#include <new>

namespace korva {

namespace {

// k_testdialog.html already describes the placement test criteria; this window has its own page.
constexpr const char* kPlanTestManualPage = "k_plantests.html";
// Section of the main INI file that holds both the window placement and the highlight flags; the
// constructor reads it and closeWindow writes it.
constexpr const char* kPlanTestSection = "Testfenster";

// The string literals here hold umlauts as single bytes such as \xE4, so they have to pass through
// this conversion. QStringLiteral is used just for texts without umlauts.
QString planTestQ(const std::string& text) { return platform::toQString(text); }

// The one test window. ShowPlanTestWindow sets it and the destructor clears it, so a window
// destroyed together with its owner leaves no dangling pointer behind and the next call creates a
// new one.
TTestform* g_window = nullptr;

// Asks for one file, to open or to save, and returns true once `chosen` holds it. On cancel, or if
// nothing is selected, it returns false and leaves `chosen` as it was. `name` serves both as the
// object name and as the name under which the dialog service runs the dialog.
bool askFile(QWidget* owner, const char* name, bool save, const QString& filter, const QString& suffix,
             const QString& title, std::string& chosen)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QString::fromLatin1(name));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets the user type the name of a file that does not exist yet, which saving needs;
    // opening insists on an existing one.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    // exec is handed over as a callback, so the dialog service decides how the dialog is run and
    // what result comes back.
    const int result = platform::dialogs().modal({name, &dialog, [&dialog] { return dialog.exec(); }});
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    chosen = platform::fromQString(dialog.selectedFiles().first());
    return true;
}

// One menu entry and the test it starts; buildMenus turns lists of these into actions.
struct TestItem {
    const char* caption;
    PlanTest test;
};

} // namespace

// Builds the widgets first, because the later steps touch them: setHighlightFlags needs the boxes
// of the print panel, resetDisplay hides widgets from every area, and updateComparisonMenus needs
// the actions that buildMenus collected. The window is not shown here; ShowPlanTestWindow does
// that.
TTestform::TTestform(QWidget* owner, tdaten2& plan) : FormWindow<QDialog>(owner), m_plan(plan)
{
    setObjectName(QString::fromLatin1(kPlanTestWindowName));
    setWindowTitle(QStringLiteral("Plantests"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    // buildMenus looks the bar up by this name, so it must be set before that call and the two
    // must stay the same.
    bar->setObjectName(QStringLiteral("MainMenu"));
    layout->setMenuBar(bar);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    testlistbox = new QListWidget(this);
    testlistbox->setObjectName(QStringLiteral("testlistbox"));
    lgrid = new QTableWidget(this);
    lgrid->setObjectName(QStringLiteral("lgrid"));
    lgrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lgrid->horizontalHeader()->hide();
    lgrid->verticalHeader()->hide();
    protokoll = new QPlainTextEdit(this);
    protokoll->setObjectName(QStringLiteral("protokoll"));
    protokoll->setReadOnly(true);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(testlistbox, 1);
    layout->addWidget(lgrid, 1);
    layout->addWidget(protokoll, 1);

    buttonpanel = new QWidget(this);
    buttonpanel->setObjectName(QStringLiteral("buttonpanel"));
    auto* buttons = new QHBoxLayout(buttonpanel);
    // Creates a button on the panel and stores it in the given member. The buttons stand side by
    // side in the order of the calls below.
    const auto button = [&](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(planTestQ(caption), buttonpanel);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
    };
    button(GelesenButton, "Gelesen", "Gelesen");
    button(ProtokollierenButton, "Protokollieren", "Protokollieren");
    button(SofortDruckenButton, "SofortDrucken", "Sofort drucken");
    button(GitterDruckenButton, "AlsGitterDrucken", "Als Gitter drucken");
    button(ZwischenablageButton, "Zwischenablage", "In Zwischenablage kopieren");
    button(GeaendertePlaeneButton, "GeaendertePlaeneDrucken", "Ge\xE4nderte Pl\xE4ne drucken");
    // Called before the button panel is added, so that the print panel lies between the results
    // and the button row.
    buildPrintPanel(layout);
    layout->addWidget(buttonpanel);
    connect(GelesenButton, &QPushButton::clicked, this, &TTestform::readCommand);
    connect(ProtokollierenButton, &QPushButton::clicked, this, &TTestform::protocolCommand);
    connect(SofortDruckenButton, &QPushButton::clicked, this, &TTestform::printNowCommand);
    connect(ZwischenablageButton, &QPushButton::clicked, this, &TTestform::copyResultCommand);
    connect(GitterDruckenButton, &QPushButton::clicked, this, &TTestform::printGridCommand);
    connect(GeaendertePlaeneButton, &QPushButton::clicked, this, &TTestform::showPrintPanelCommand);

    buildMenus();
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(helpKey, &QShortcut::activated, this, [] { ShowManualTopic(kPlanTestManualPage); });

    // Wide enough for the whole menu bar, so that no menu hides behind its overflow button.
    resize(std::max(760, bar->sizeHint().width() + 24), 520);
    // Without an INI file the default highlight stays in force and the window keeps the size set
    // above.
    std::uint32_t highlight = kHighlightDefault;
    if (programState().MainIniFile) {
        RestoreFormPlacement(*programState().MainIniFile, *this, kPlanTestSection);
        // The INI file stores a signed number, while the flags are unsigned. Casting both here and
        // in closeWindow keeps the same bit pattern through writing and reading.
        highlight = static_cast<std::uint32_t>(
            programState().MainIniFile->ReadInteger(kPlanTestSection, kChangeHighlightKey, static_cast<std::int32_t>(kHighlightDefault)));
    }
    setHighlightFlags(highlight);
    resetDisplay();
    updateComparisonMenus();
}

TTestform::~TTestform()
{
    // Compares first, so that destroying some other instance would not forget the registered
    // window.
    if (g_window == this)
        g_window = nullptr;
}

// Fills the menu bar and connects every entry to its command. The comparison entries are also
// collected in m_comparisonActions, because updateComparisonMenus switches them together, and two
// menus are kept as members to be enabled or refilled later.
void TTestform::buildMenus()
{
    QMenuBar* bar = findChild<QMenuBar*>(QStringLiteral("MainMenu"));
    // Adds a submenu to `parent`, or a top-level menu to the bar if `parent` is null.
    const auto menu = [&](QMenu* parent, const char* caption) {
        QMenu* m = parent ? parent->addMenu(planTestQ(caption)) : bar->addMenu(planTestQ(caption));
        return m;
    };
    // Adds an entry that runs `f`. The window is the context of the connection, so `f` is no
    // longer called once the window is gone.
    const auto item = [&](QMenu* m, const char* caption, auto&& f) {
        QAction* a = m->addAction(planTestQ(caption));
        connect(a, &QAction::triggered, this, f);
        return a;
    };

    QMenu* file = menu(nullptr, "&Datei");
    item(file, "&Beenden", [this] { closeWindow(); });

    QMenu* consistency = menu(nullptr, "&Konsistenztests");
    item(consistency, "&Lehrer-/Klassenpl\xE4ne", [this] { consistencyCommand(1); });
    item(consistency, "&Kopplungsfehler", [this] { consistencyCommand(2); });
    item(consistency, "&R\xE4ume-/Lehrerpl\xE4ne", [this] { consistencyCommand(3); });
    item(consistency, "&Aufsichten", [this] { consistencyCommand(4); });

    const auto tests = [&](QMenu* m, std::initializer_list<TestItem> items) {
        for (const TestItem& t : items) {
            // The value is copied out because the initializer list is gone by the time the user
            // chooses the entry; capturing `t` by reference would leave a dangling reference in
            // the action.
            const PlanTest test = t.test;
            item(m, t.caption, [this, test] { planTestCommand(test); });
        }
    };
    QMenu* teachers = menu(nullptr, "&Lehrerpl\xE4ne");
    tests(teachers, {{"Verletzung von Vorgaben (&Freie Tage ...)", PlanTest::TeacherRules}});
    tests(teachers, {{"Lehrerplan &vollst\xE4ndig", PlanTest::TeacherPlanComplete},
                     {"Alle &Unt.einheiten vollst\xE4ndig", PlanTest::AllUnitsComplete}});
    // The literal is split because a hex escape swallows every hex digit that follows. Unsplit,
    // the \xFC and the c of \"ckenstatistik\" would be read as the single escape \xFCc, which does
    // not fit a char. The same holds before other letters from a to f.
    tests(teachers, {{"&L\xFC" "ckenstatistik", PlanTest::GapStatistics}});
    tests(teachers, {{"Zu lange Wege (mehrere Geb\xE4ude)", PlanTest::FarWays}});
    tests(teachers, {{"Mehrfache Raumbelegung", PlanTest::TeacherSeveralRooms},
                     {"Lange Unterrichtstage", PlanTest::LongTeachingDays}});

    QMenu* subjects = menu(nullptr, "&F\xE4" "cher");
    tests(subjects, {{"&Fachgruppe", PlanTest::SubjectGroup}, {"&Doppelstundenzahl", PlanTest::DoublePeriodCount}});
    QMenu* days = menu(subjects, "&Aufeinanderfolgende Tage");
    tests(days, {{"Alle", PlanTest::ConsecutiveDays}, {"Nur nach Nachmittagsunterircht", PlanTest::DayAfterAfternoon}});
    tests(subjects, {{"Stunden&qualit\xE4t", PlanTest::LessonQuality}});
    tests(subjects, {{"Fach &vollst\xE4ndig", PlanTest::SubjectComplete}});

    QMenu* classes = menu(nullptr, "&Klassen(pl\xE4ne)");
    tests(classes, {{"&L\xFC" "cken im Plan", PlanTest::ClassGaps},
                    {"&Zeitvorgaben", PlanTest::TimeSettings},
                    {"Klassenplan &vollst\xE4ndig", PlanTest::ClassPlanComplete},
                    {"K&ursstufe vollst\xE4ndig", PlanTest::CourseLevelComplete},
                    {"Klasse ohne Raum", PlanTest::ClassWithoutRoom}});
    tests(classes, {{"1. Klassenleiter", PlanTest::FirstClassLeader}, {"2. Klassenleiter", PlanTest::SecondClassLeader}});

    QMenu* rooms = menu(nullptr, "&R\xE4ume");
    tests(rooms, {{"&Vorgesehener Raum", PlanTest::FixedRoom}, {"&Fachraum", PlanTest::SubjectRoom}});
    QMenu* noRoom = menu(rooms, "&Keine Raumbelegung");
    tests(noRoom, {{"Sonderstunden nicht testen", PlanTest::NoRoom}});
    item(noRoom, "Sonderstunden auch testen", [this] { planTestCommand(PlanTest::NoRoomWithSpecialHours); });
    tests(rooms, {{"Raum zu kle&in", PlanTest::RoomTooSmall}});
    tests(rooms, {{"&Nachbarstunden in versch. R\xE4umen", PlanTest::NeighbourRooms}});
    tests(rooms, {{"&Uneinheitlicher Raum", PlanTest::MixedRooms},
                  {"Belegung mit falscher Jahrgangsstufe", PlanTest::WrongYearLevel},
                  {"Mehrfach belegte R\xE4ume", PlanTest::RoomSharedAtSlot}});

    QMenu* others = menu(nullptr, "Sonstige Tests");
    tests(others, {{"Blocktest", PlanTest::BlockSettings}});

    // Kept as a member because onShown enables it according to whether the plan has its time grid
    // switched on.
    TimeGridMenu = menu(nullptr, "Zeitrasterkollisionen");
    item(TimeGridMenu, "bei Unterrichten", [this] { timeGridCommand(1); });
    item(TimeGridMenu, "bei Raumbelegungen", [this] { timeGridCommand(2); });
    item(TimeGridMenu, "bei Aufsichten", [this] { timeGridCommand(3); });
    item(TimeGridMenu, "Alle Kollisiontests", [this] { timeGridCommand(4); });

    ComparisonMenu = menu(nullptr, "Plan&vergleich");
    OpenComparisonMenu = menu(ComparisonMenu, "Vergleichsplan \xF6&" "ffnen");
    // The recent files can change while the window is open, so the submenu is refilled each time
    // its parent menu is about to open. The direct call below fills it the first time.
    connect(ComparisonMenu, &QMenu::aboutToShow, this, &TTestform::rebuildOpenMenu);
    rebuildOpenMenu();
    // The comparison lists are numbered from 1, so the loop counter is itself the enum value.
    for (int n = 1; n <= kComparisonListCount; ++n) {
        const auto list = static_cast<ComparisonList>(n);
        // The caption may be a temporary string: it lives until the end of this statement, and
        // `item` has turned it into a QString by then.
        m_comparisonActions.push_back(item(ComparisonMenu, ComparisonListCaption(list).c_str(), [this, list] { comparisonCommand(list); }));
    }
    ComparisonMenu->addSeparator();
    m_comparisonActions.push_back(item(ComparisonMenu, "&Klassenpl\xE4ne", [this] { changedPlansCommand(kChangedClassPlans); }));
    m_comparisonActions.push_back(item(ComparisonMenu, "&Lehrerpl\xE4ne", [this] { changedPlansCommand(kChangedTeacherPlans); }));
    m_comparisonActions.push_back(item(ComparisonMenu, "&Raumpl\xE4ne", [this] { changedPlansCommand(kChangedRoomPlans); }));

    QMenu* protocol = menu(nullptr, "&Protokoll");
    item(protocol, "&Anzeigen", [this] { showProtocolCommand(); });
    item(protocol, "In Zwischenablage", [this] { CopyLinesToClipboard(m_protocol.lines()); });
    // The printing function may not be set; the entry then does nothing. printNowCommand makes the
    // same test.
    item(protocol, "&Drucken", [this] {
        if (viewServices().printProtocol)
            viewServices().printProtocol(m_protocol.lines());
    });
    item(protocol, "&L\xF6schen", [this] { clearProtocolCommand(); });
    item(protocol, "&Speichern", [this] { saveProtocolCommand(); });

    QAction* help = bar->addAction(QStringLiteral("?"));
    connect(help, &QAction::triggered, this, [] { ShowManualTopic(kPlanTestManualPage); });
}

// Refills the submenu with the recent plan files and an entry for choosing another file. clear()
// also deletes the actions created by the previous call, since the menu owns them.
void TTestform::rebuildOpenMenu()
{
    OpenComparisonMenu->clear();
    for (int n = 1; n <= RecentFileCount; ++n) {
        // Copied, so that each action keeps the file name shown in its caption even if the
        // settings change afterwards.
        const std::string file = programState().Settings.Datei[static_cast<std::size_t>(n)];
        // Empty slots are left out but the numbers are not closed up: with slot 2 empty, the
        // entries read 1, 3, 4 and so on.
        if (file.empty())
            continue;
        QAction* a = OpenComparisonMenu->addAction(planTestQ(std::to_string(n) + " " + file));
        connect(a, &QAction::triggered, this, [this, file] { openComparisonPlan(file); });
    }
    QAction* other = OpenComparisonMenu->addAction(QStringLiteral("Anderer Stundenplan ..."));
    connect(other, &QAction::triggered, this, [this] {
        std::string file;
        if (askFile(this, kComparisonOpenDialogName, false, QStringLiteral("Stundenplandateien (*.bal *.BAL)"),
                    QStringLiteral("bal"), planTestQ("Vergleichsstundenplan \xF6" "ffnen"), file))
            openComparisonPlan(file);
    });
}

// Brings the window back to the state without a result and takes the slot marks off the open plan.
// Commands call it before they fill m_result, as it empties the lines and the count, and after any
// question to the user, so that a cancelled command leaves the previous result on screen.
void TTestform::resetDisplay()
{
    ClearSlotMarks(m_plan);
    m_result.clear();
    testlistbox->clear();
    testlistbox->hide();
    lgrid->hide();
    protokoll->hide();
    buttonpanel->hide();
    GitterDruckenButton->hide();
    ZwischenablageButton->hide();
    GeaendertePlaeneButton->hide();
    paplandruck->hide();
}

// Shows m_result.grid as a table. The protocol and grid printing are offered, but copying is
// disabled, because copyResultCommand reads the list, which this view does not fill.
void TTestform::showGridResult()
{
    Label1->setText(planTestQ(m_result.title));
    const int rows = static_cast<int>(m_result.grid.size());
    // The first row sets the number of columns. The inner loop also checks the length of each row,
    // so a shorter row leaves its last cells without an item, and an empty grid gives a table of 0
    // by 0.
    const int columns = rows > 0 ? static_cast<int>(m_result.grid.front().size()) : 0;
    lgrid->clear();
    lgrid->setRowCount(rows);
    lgrid->setColumnCount(columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns && c < static_cast<int>(m_result.grid[static_cast<std::size_t>(r)].size()); ++c)
            lgrid->setItem(r, c, new QTableWidgetItem(planTestQ(m_result.grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)])));
    // The fixed widths are the least a column gets; a header or value wider than that in the
    // font in use widens its column.
    for (int c = 0; c < columns; ++c) {
        lgrid->resizeColumnToContents(c);
        // Example: if the contents need 30 pixels, column 0 still gets 130 and another column 48;
        // if they need 150, both get 150.
        lgrid->setColumnWidth(c, std::max(lgrid->columnWidth(c), c == 0 ? 130 : 48));
    }
    buttonpanel->show();
    lgrid->show();
    testlistbox->hide();
    protokoll->hide();
    ProtokollierenButton->show();
    ProtokollierenButton->setEnabled(true);
    ZwischenablageButton->show();
    ZwischenablageButton->setEnabled(false);
    GitterDruckenButton->show();
}

// Turns the grid into one text line per row. The first column is given 25 and the others `others`:
// the protocol passes 7 and immediate printing 5.
std::vector<std::string> TTestform::gridLines(std::size_t others) const
{
    std::vector<std::string> lines;
    for (const auto& row : m_result.grid)
        lines.push_back(GridRowLine(row, 25, others));
    return lines;
}

// Prints a snapshot of the table as it is displayed, not m_result.grid, and reports a failure to
// the user.
void TTestform::printGridCommand()
{
    if (const platform::FileResult printed = PrintStringGrid(SnapshotOfTable(*lgrid), 0); !printed)
        ShowWarning(printed.error);
}

// Shows m_result as a list, with the summary that belongs to `kind`. It does not hide the grid
// itself but relies on the caller having gone through resetDisplay. The buttons are shown and
// enabled again because showProtocolCommand, protocolCommand and the grid view may have hidden or
// disabled them.
void TTestform::showResult(ResultKind kind)
{
    Label1->setText(planTestQ(m_result.title));
    testlistbox->clear();
    for (const std::string& line : ResultLinesWithSummary(m_result, kind))
        testlistbox->addItem(planTestQ(line));
    buttonpanel->show();
    testlistbox->show();
    protokoll->hide();
    ProtokollierenButton->show();
    ProtokollierenButton->setEnabled(true);
    ZwischenablageButton->show();
    ZwischenablageButton->setEnabled(true);
}

// Reads the lines back from the list, so they include the summary that showResult added. It does
// not ask whether the list is visible.
std::vector<std::string> TTestform::listLines() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < testlistbox->count(); ++i)
        lines.push_back(platform::fromQString(testlistbox->item(i)->text()));
    return lines;
}

// Brings the window up to date each time it is opened: it checks the plan data, recounts the hours
// and matches a loaded comparison plan again. The list appears only if the check finds something;
// otherwise the display stays empty.
void TTestform::onShown()
{
    if (!m_loaded)
        Label2->clear();
    Label1->clear();
    updateComparisonMenus();
    resetDisplay();
    std::uint16_t findings = 0;
    // The report writes straight into m_result.lines and `findings`, which is why resetDisplay
    // must come before it and the count is taken over after it.
    CheckPlanData(m_plan, CheckReport{m_result.lines, findings, CheckMode::Interactive});
    m_result.count = findings;
    if (findings > 0) {
        m_result.title = "Konsistenztest, hier sollten eigentlich keine M\xE4ngel auftreten!";
        showResult(ResultKind::TestList);
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    } else {
        m_result.clear();
    }
    // The recount follows the check, so it counts the plan as the check left it.
    RecountPlacedHours(m_plan);
    RecountAllHours(m_plan);
    TimeGridMenu->setEnabled(m_plan.ZeitrasterAktiv != 0);
    if (m_loaded)
        MatchComparisonPlan(m_match);
}

// Runs consistency test 1 to 4 in menu order; 4, the supervisions, is the default branch. If there
// are findings, the other windows are told to refresh.
void TTestform::consistencyCommand(int which)
{
    resetDisplay();
    std::uint16_t findings = 0;
    const CheckReport report{m_result.lines, findings, CheckMode::Interactive};
    switch (which) {
    case 1:
        m_result.title = "Vergleich der Klassen- u. Lehrerpl\xE4ne (OHNE Pseudoklassen)";
        CheckTeacherClassPlans(m_plan, report);
        break;
    case 2:
        m_result.title = "Fehler in Kopplungen?";
        CheckCouplingChains(m_plan, report);
        break;
    case 3:
        m_result.title = "Vergleich der Raumbelegungen mit den Lehrerpl\xE4nen";
        CheckRoomOccupancy(m_plan, report);
        break;
    default:
        m_result.title = "Fehlerhafte Aufsichten";
        CheckSupervisions(m_plan, report);
        break;
    }
    m_result.count = findings;
    showResult(ResultKind::TestList);
    if (findings > 0)
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

// Lets the user choose among the classes (1), teachers (2), rooms (3), subjects (4) or, for any
// other kind, the subject room groups. `set` starts with every entity of that kind, numbered from
// 1, so confirming without a change selects them all. Returns false if the selection was not
// confirmed.
bool TTestform::selectFor(int kind, TAuswahlMenge& set)
{
    set = TAuswahlMenge{};
    const std::size_t count = kind == 1 ? m_plan.KlassenZahl
                            : kind == 2 ? m_plan.LehrerZahl
                            : kind == 3 ? m_plan.RaeumeZahl
                            : kind == 4 ? m_plan.FaecherZahl
                                        : m_plan.FachraumgruppenZahl;
    for (std::size_t n = 1; n <= count; ++n)
        IncludeSetMember(n, set);
    return SelectEntitySet(m_plan, static_cast<TKLRArt>(kind), set);
}

// Kind 0 means that the test needs no selection, and `selected` then stays empty. Both questions
// come before resetDisplay, so cancelling either one keeps the old result.
void TTestform::planTestCommand(PlanTest test)
{
    TAuswahlMenge selected{};
    const int kind = PlanTestSelectionKind(test);
    if (kind != 0 && !selectFor(kind, selected))
        return;
    TAuswahlMenge specialHours{};
    // This variant asks a second question: which special hours to include. The choice starts from
    // a default derived from the plan.
    if (test == PlanTest::NoRoomWithSpecialHours) {
        specialHours = DefaultSpecialHoursWithRoom(m_plan);
        if (!SelectEntitySet(m_plan, EntityKind::SpecialHours, specialHours))
            return;
    }
    resetDisplay();
    // `specialHours` is passed for every test, but it is empty except for the variant above.
    RunPlanTest(m_plan, test, selected, m_result, &specialHours);
    // The gap statistics are the one test shown as a grid; the others give a list.
    if (test == PlanTest::GapStatistics)
        showGridResult();
    else
        showResult(ResultKind::TestList);
}

// Tests for time grid collisions of lessons (1), room occupancy (2), supervisions (3) or all of
// them. Unlike consistencyCommand it runs in quiet mode and sends no refresh.
void TTestform::timeGridCommand(int which)
{
    resetDisplay();
    std::uint16_t findings = 0;
    const CheckReport report{m_result.lines, findings, CheckMode::Quiet};
    m_result.title = "Zeitrasterkollisionen";
    if (which == 1)
        TestTimeGridCollisionsUnits(m_plan, report);
    else if (which == 2)
        TestTimeGridCollisionsRooms(m_plan, report);
    else if (which == 3)
        TestTimeGridCollisionsSupervisions(m_plan, report);
    else
        TestAllTimeGridCollisions(m_plan, report);
    m_result.count = findings;
    showResult(ResultKind::TestList);
}

// Drops the comparison plan together with m_match, which holds a pointer to it. The menu entries
// are not touched here, so a caller has to call updateComparisonMenus afterwards.
void TTestform::freeComparison()
{
    m_comparison.reset();
    m_loaded = false;
    m_match = PlanComparison{};
    Label2->clear();
}

// Loads `file` as the comparison plan and matches it with the open plan. An existing plan object
// is read into again, so a failed attempt also ends an earlier comparison: freeComparison then
// drops everything. Returns whether a comparison plan is loaded.
bool TTestform::openComparisonPlan(const std::string& file)
{
    if (!m_comparison) {
        // The nothrow form returns null when memory runs out, so the user gets a message instead
        // of an exception.
        m_comparison.reset(new (std::nothrow) tdaten2());
        if (!m_comparison) {
            ShowWarning("Zu wenig Arbeitsspeicher!");
            return false;
        }
    }
    m_loaded = false;
    const std::filesystem::path path = PathFromSettingsText(file);
    std::error_code error;
    // The cause shown if the path is not a regular file, since no reading takes place then; a read
    // replaces it with its own refusal.
    std::string cause = platform::describeErrno(ENOENT);
    if (std::filesystem::is_regular_file(path, error)) {
        const PlanReadResult read = ReadPlanFileResult(*m_comparison, path);
        m_loaded = read.ok;
        cause = read.refusal;
    }
    if (m_loaded)
        RecountAllHours(*m_comparison);
    else
        ShowWarning(PlanNotOpenedText(file, cause));
    if (m_loaded) {
        m_match.open = &m_plan;
        m_match.comparison = m_comparison.get();
        m_match.currentFile = programState().Settings.aktplan;
        m_match.comparisonFile = file;
        Label2->setText(planTestQ("Vergleichsplan: " + file));
        MatchComparisonPlan(m_match);
    } else {
        freeComparison();
    }
    updateComparisonMenus();
    return m_loaded;
}

// The comparison lists and changed-plan entries can be chosen only while a comparison plan is
// loaded. The commands behind them test m_loaded once more themselves.
void TTestform::updateComparisonMenus()
{
    for (QAction* a : m_comparisonActions)
        a->setEnabled(m_loaded);
}

void TTestform::comparisonCommand(ComparisonList list)
{
    if (!m_loaded)
        return;
    resetDisplay();
    // Taken from the settings again on every run, because the name of the open plan may have
    // changed since the comparison plan was loaded.
    m_match.currentFile = programState().Settings.aktplan;
    RunComparisonList(m_match, list, m_result);
    showResult(ResultKind::Comparison);
}

// Lists the class, teacher or room plans that differ from the comparison plan, for a selection of
// the user. The changed ones go to m_changed[kind], and m_changedKind remembers the kind;
// printChangedPlans needs both.
void TTestform::changedPlansCommand(int kind)
{
    if (!m_loaded)
        return;
    ChangedPlansRun run;
    run.kind = kind;
    if (!selectFor(kind == kChangedClassPlans ? 1 : kind == kChangedTeacherPlans ? 2 : 3, run.selected))
        return;
    // Also takes the marks of earlier runs off the plan, so that the views refreshed below show
    // those of this run.
    resetDisplay();
    // Progress appears in the window title. Pending events have to be processed here, or the new
    // title would not be painted until the run ends.
    run.progress = [this](const std::string& title) {
        setWindowTitle(planTestQ(title));
        platform::processPendingEvents();
    };
    m_changedKind = kind;
    ListChangedPlans(m_plan, m_match, run, m_changed[kind], m_result);
    setWindowTitle(planTestQ(m_result.title));
    // The views show the marked slots.
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    showResult(ResultKind::Comparison);
    // Must follow resetDisplay, which hides this button; it opens the print panel for the plans
    // just listed.
    GeaendertePlaeneButton->show();
}

namespace {

// The colours the colour box offers (Windows values 0x00BBGGRR) with their German names.
struct NamedColour {
    // Red sits in the lowest byte, unlike in the usual RRGGBB notation: 0x000080 is a dark red,
    // 0x800000 a dark blue.
    std::uint32_t value;
    const char* name;
};
constexpr NamedColour kColours[] = {
    {0x000000, "Schwarz"}, {0x000080, "Dunkelrot"}, {0x008000, "Gr\xFCn"},   {0x008080, "Oliv"},
    {0x800000, "Marine"},  {0x800080, "Violett"},   {0x808000, "Blaugr\xFCn"}, {0x808080, "Grau"},
    {0xC0C0C0, "Silber"},  {0x0000FF, "Rot"},       {0x00FF00, "Hellgr\xFCn"}, {0x00FFFF, "Gelb"},
    {0xFF0000, "Blau"},    {0xFF00FF, "Fuchsia"},   {0xFFFF00, "Aqua"},      {0xFFFFFF, "Wei\xDF"},
};

// Takes the value apart from the lowest byte up: 0x00FFFF gives red 255, green 255 and blue 0,
// which is yellow.
QColor toQColor(std::uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

} // namespace

// Builds the panel for printing the changed plans, with the highlight choices on one side and the
// layout choice and buttons on the other. It starts hidden and is opened by showPrintPanelCommand.
void TTestform::buildPrintPanel(QBoxLayout* layout)
{
    paplandruck = new QWidget(this);
    paplandruck->setObjectName(QStringLiteral("paplandruck"));
    auto* row = new QHBoxLayout(paplandruck);
    row->addStretch(1);
    auto* marks = new QGroupBox(planTestQ("Hervorhebung der \xC4nderungen beim Druck"), paplandruck);
    auto* marksLayout = new QVBoxLayout(marks);
    const auto check = [&](QCheckBox*& c, const char* name, const char* caption) {
        c = new QCheckBox(planTestQ(caption), marks);
        c->setObjectName(QString::fromLatin1(name));
        marksLayout->addWidget(c);
    };
    check(FettCheck, "FettCheck", "Fettgedruckt");
    check(SchriftFarbigCheck, "SchriftFarbigCheck", "Schrift farbig");
    FarbBox = new QComboBox(marks);
    FarbBox->setObjectName(QStringLiteral("FarbBox"));
    for (const NamedColour& c : kColours) {
        QPixmap swatch(16, 16);
        swatch.fill(toQColor(c.value));
        // The colour value is stored as item data; showHighlightFlags searches for it, and the
        // change handler reads it back.
        FarbBox->addItem(QIcon(swatch), planTestQ(c.name), QVariant::fromValue(c.value));
    }
    marksLayout->addWidget(FarbBox);
    check(HintergrundFarbigCheck, "HintergrundFarbigCheck", "Hintergrund farbig");
    row->addWidget(marks);

    auto* format = new QGroupBox(QStringLiteral("Druckformat"), paplandruck);
    auto* formatLayout = new QVBoxLayout(format);
    StandardFormatRadio = new QRadioButton(QStringLiteral("Standarddruckformat verwenden"), format);
    StandardFormatRadio->setObjectName(QStringLiteral("StandardFormatRadio"));
    FormatWaehlenRadio = new QRadioButton(planTestQ("Druckformat ausw\xE4hlen"), format);
    FormatWaehlenRadio->setObjectName(QStringLiteral("FormatWaehlenRadio"));
    StandardFormatRadio->setChecked(true);
    formatLayout->addWidget(StandardFormatRadio);
    formatLayout->addWidget(FormatWaehlenRadio);
    VorschauButton = new QPushButton(QStringLiteral("Vorschau"), format);
    VorschauButton->setObjectName(QStringLiteral("VorschauButton"));
    DruckenButton = new QPushButton(QStringLiteral("Drucken"), format);
    DruckenButton->setObjectName(QStringLiteral("DruckenButton"));
    formatLayout->addWidget(VorschauButton);
    formatLayout->addWidget(DruckenButton);
    row->addWidget(format);
    layout->addWidget(paplandruck);
    paplandruck->hide();

    // Each box changes just its own part of m_highlight and leaves the rest. All of them end in
    // setHighlightFlags, which passes the new value on to printing and shows it in the boxes.
    connect(FettCheck, &QCheckBox::toggled, this, [this](bool on) { setHighlightFlags(WithHighlightBold(m_highlight, on)); });
    connect(SchriftFarbigCheck, &QCheckBox::toggled, this,
            [this](bool on) { setHighlightFlags(WithHighlightTextColour(m_highlight, on)); });
    connect(HintergrundFarbigCheck, &QCheckBox::toggled, this,
            [this](bool on) { setHighlightFlags(WithHighlightBackground(m_highlight, on)); });
    connect(FarbBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is -1 when the box has no current entry; there is no colour to take over then.
        if (index >= 0)
            setHighlightFlags(WithHighlightColour(m_highlight, FarbBox->itemData(index).toUInt()));
    });
    connect(VorschauButton, &QPushButton::clicked, this, [this] { printChangedPlans(true); });
    connect(DruckenButton, &QPushButton::clicked, this, [this] { printChangedPlans(false); });
}

void TTestform::setHighlightFlags(std::uint32_t flags)
{
    m_highlight = flags;
    // Every output started from now on highlights the marked slots this way.
    printingServices().ChangeHighlight = flags;
    showHighlightFlags();
}

// Sets the controls from m_highlight.
void TTestform::showHighlightFlags()
{
    // Setting a box would otherwise fire its handler, which calls setHighlightFlags and so this
    // method again while the other boxes still show old values.
    const QSignalBlocker b1(FettCheck), b2(SchriftFarbigCheck), b3(HintergrundFarbigCheck), b4(FarbBox);
    FettCheck->setChecked((m_highlight & kHighlightBold) != 0);
    SchriftFarbigCheck->setChecked((m_highlight & kHighlightColor) != 0);
    HintergrundFarbigCheck->setChecked((m_highlight & kHighlightBackground) != 0);
    const std::uint32_t colour = m_highlight & kHighlightColourBits;
    int index = FarbBox->findData(QVariant::fromValue(colour));
    if (index < 0) {
        // A colour from the settings that the box does not offer is kept and shown as it is.
        QPixmap swatch(16, 16);
        swatch.fill(toQColor(colour));
        // Stored like the listed colours, so the next call finds it with findData and does not add
        // it a second time.
        FarbBox->addItem(QIcon(swatch), QString::asprintf("$%06X", colour), QVariant::fromValue(colour));
        index = FarbBox->count() - 1;
    }
    FarbBox->setCurrentIndex(index);
}

void TTestform::showPrintPanelCommand()
{
    showHighlightFlags();
    paplandruck->show();
}

// Prints or previews the plans that changedPlansCommand last found. The steps are: find the layout
// file, load it, ask for its free text if it has one, restrict it to the changed plans, then
// output. Cancelling the file dialog or the free text prompt leaves the panel open for another
// try.
void TTestform::printChangedPlans(bool preview)
{
    // No list of changed plans has been made yet. The test also keeps m_changedKind within the
    // range used to index m_changed below.
    if (m_changedKind < kChangedClassPlans || m_changedKind > kChangedRoomPlans)
        return;
    const char letter = ChangedPlanLetter(m_changedKind);
    // The values of the print menu section are the candidates from which the standard layout for
    // this kind is picked. Without an INI file the list stays empty.
    std::vector<std::string> menuValues;
    if (programState().MainIniFile) {
        std::vector<std::string> keys;
        programState().MainIniFile->ReadSection(kPrintMenuSection, keys);
        for (const std::string& key : keys)
            menuValues.push_back(programState().MainIniFile->ReadString(kPrintMenuSection, key, ""));
    }
    std::string file = ChangedPlansLayoutFile(menuValues, m_changedKind);
    const std::filesystem::path folder = platform::programFolder();
    // The user is asked if he wants to choose, and also if no standard layout was found, even when
    // the standard format is ticked.
    if (FormatWaehlenRadio->isChecked() || file.empty()) {
        std::string chosen;
        QFileDialog dialog(this);
        dialog.setObjectName(QStringLiteral("dfopendialog"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(QStringLiteral("Druckformate (*.ft)"));
        dialog.setDirectory(planTestQ(SettingsTextFromPath(folder)));
        dialog.selectFile(planTestQ(file));
        if (platform::dialogs().modal({"dfopendialog", &dialog, [&dialog] { return dialog.exec(); }}) != QDialog::Accepted
            || dialog.selectedFiles().isEmpty())
            return;
        file = platform::fromQString(dialog.selectedFiles().first());
    }
    // Held by a unique_ptr so that each early return below frees the layout; the preview alone
    // takes it over.
    auto layout = std::make_unique<tdruckformat2>();
    // The loading has told the user why the layout could not be read.
    if (!LoadPrintLayout(m_plan, *layout, ResolveLayoutPath(file, folder))) {
        GeaendertePlaeneButton->hide();
        paplandruck->hide();
        return;
    }
    std::string prompt;
    if (GetFreeTextPrompt(*layout, prompt)) {
        if (!AskFreeText(this, prompt))
            return;
        SetFreeTextFields(*layout, prompt);
    }
    // Only the changed plans are output.
    const int element = FindSelectionElement(*layout, letter);
    layout->element(element)->Filter = m_changed[m_changedKind];
    // Element 0 of the layout decides the orientation of the paper, so it is set before either
    // output starts.
    SetPrinterOrientationForLayout(*layout->element(0));
    printingServices().ChangeHighlight = m_highlight;
    if (preview) {
        // The preview outlives this command; the layout goes with the window.
        tdruckformat2* owned = layout.release();
        auto* window = new Tdvor(this, *owned, m_plan);
        // `destroyed` is emitted from the QObject destructor, after that of Tdvor has run. The
        // preview can therefore use the layout up to its own end.
        connect(window, &QObject::destroyed, [owned] { delete owned; });
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
        // Returns without hiding the panel, so the user can print after looking at the preview. A
        // direct print closes it below.
        return;
    }
    PrintLayoutWithDialog(this, *layout, file, m_plan);
    GeaendertePlaeneButton->hide();
    paplandruck->hide();
}

// Clears the result from the screen and asks for the next test. Unlike resetDisplay it leaves the
// slot marks and m_result alone, so the marked slots remain in the plan.
void TTestform::readCommand()
{
    testlistbox->clear();
    testlistbox->hide();
    lgrid->hide();
    GitterDruckenButton->hide();
    buttonpanel->hide();
    protokoll->hide();
    ZwischenablageButton->hide();
    GeaendertePlaeneButton->hide();
    paplandruck->hide();
    Label1->setText(planTestQ("W\xE4hlen Sie den n\xE4" "chsten Test aus"));
}

// Appends the visible result to the protocol under its title, from the list or from the grid,
// whichever is shown.
void TTestform::protocolCommand()
{
    std::vector<std::string> lines = testlistbox->isVisible() ? listLines() : std::vector<std::string>{};
    if (lgrid->isVisible()) {
        const std::vector<std::string> rows = gridLines(7);
        lines.insert(lines.end(), rows.begin(), rows.end());
    }
    m_protocol.append(platform::fromQString(Label1->text()), lines);
    GitterDruckenButton->setVisible(lgrid->isVisible());
    ZwischenablageButton->setEnabled(!lgrid->isVisible());
    // Keeps the same result from being added twice; the next result enables the button again.
    ProtokollierenButton->setEnabled(false);
}

// Prints what is on display: the protocol if it is open, otherwise the list or the grid.
void TTestform::printNowCommand()
{
    std::vector<std::string> lines;
    if (protokoll->isVisible()) {
        lines = m_protocol.lines();
    } else {
        // A grid is printed as fixed-width lines, which the list then shows.
        if (lgrid->isVisible()) {
            testlistbox->clear();
            for (const std::string& line : gridLines(5))
                testlistbox->addItem(planTestQ(line));
            GitterDruckenButton->show();
            ZwischenablageButton->setEnabled(false);
        }
        lines = listLines();
    }
    if (viewServices().printProtocol)
        viewServices().printProtocol(lines);
}

void TTestform::copyResultCommand() { CopyLinesToClipboard(listLines()); }

// Shows the collected protocol in place of a result. Adding to the protocol and copying are hidden
// because they work on results; immediate printing then prints the protocol.
void TTestform::showProtocolCommand()
{
    resetDisplay();
    Label1->setText(QStringLiteral("Protokollinhalt"));
    protokoll->setPlainText(planTestQ(m_protocol.text()));
    buttonpanel->show();
    protokoll->show();
    ProtokollierenButton->hide();
    ZwischenablageButton->hide();
}

void TTestform::clearProtocolCommand()
{
    // The text field is emptied as well, since it holds a copy of the protocol that may be on
    // screen.
    m_protocol.clear();
    protokoll->clear();
}

void TTestform::saveProtocolCommand()
{
    std::string file;
    if (askFile(this, kProtocolSaveDialogName, true, QStringLiteral("Textdatei (*.txt)"), QStringLiteral("txt"), {}, file))
        saveProtocolTo(file);
}

// Writes the protocol to `file`; on failure it shows the reason and returns false.
bool TTestform::saveProtocolTo(const std::string& file)
{
    std::string error;
    if (m_protocol.save(PathFromSettingsText(file), error))
        return true;
    ShowWarning(error);
    return false;
}

// The common end of the menu entry, the close button and Escape. It drops the comparison, removes
// the slot marks and saves placement and highlight, then hides the window; the object stays alive
// for ShowPlanTestWindow.
void TTestform::closeWindow()
{
    freeComparison();
    updateComparisonMenus();
    ClearSlotMarks(m_plan);
    if (programState().MainIniFile) {
        SaveFormPlacement(*programState().MainIniFile, *this, kPlanTestSection);
        programState().MainIniFile->WriteInteger(kPlanTestSection, kChangeHighlightKey, static_cast<std::int32_t>(m_highlight));
    }
    hide();
}

bool TTestform::event(QEvent* event)
{
    // The window stays open beside the plan windows: the matches follow what was changed there.
    if (event->type() == QEvent::WindowActivate && m_loaded)
        MatchComparisonPlan(m_match);
    return FormWindow::event(event);
}

void TTestform::closeEvent(QCloseEvent* event)
{
    closeWindow();
    // Without ignoring the event Qt would go on to close the window itself; closeWindow has
    // already hidden it.
    event->ignore();
}

// QDialog calls this on Escape; hiding through closeWindow makes sure that the settings are saved
// there too.
void TTestform::reject() { closeWindow(); }

// Shows the window and creates it if there is none. `owner` and `plan` are used just for that
// creation. onShown comes last because it runs the checks and builds the display anew on every
// call.
void ShowPlanTestWindow(QWidget* owner, tdaten2& plan)
{
    if (!g_window)
        g_window = new TTestform(owner, plan);
    g_window->show();
    g_window->raise();
    g_window->onShown();
}

// Null until the window is first shown and again after it has been destroyed; a hidden window is
// still returned.
TTestform* PlanTestWindow() { return g_window; }

} // namespace korva
