// The base-data editor's list commands (direct print, workbook export), the commands on several
// records at once and the colour and subject-list popups of the class and teacher sheets.
// Commands whose windows the program does not have yet are shown, but disabled.

#include "basedata/qt_base_data_editor.h"

#include "basedata/condition_box_logic.h"
#include "basedata/couplings.h"
#include "basedata/editor_commands_logic.h"
#include "basedata/qt_base_data_grid.h"
#include "basedata/qt_coupling_list_page.h"
#include "basedata/qt_school_types_page.h"
#include "basedata/qt_unit_sheet_page.h"
#include "basedata/qualifications.h"
#include "basedata/unit_dialog_hooks.h"
#include "basedata/unit_selection.h"
#include "basedata/unit_settings.h"
#include "basedata/unit_sheet_model.h"

#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include "planviews/qt_grid_export.h"
#include "planviews/qt_selection_window.h"
#include "planviews/view_services.h"

#include "printing/qt_string_grid_print.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QWidgetAction>

#include <functional>
#include <optional>
#include <vector>

namespace korva {

namespace {

// Captions here hold umlauts as single bytes such as \xFC, so they must pass through the platform
// conversion. QStringLiteral is used in this file for plain ASCII texts only.
QString listCommandsQ(const char* text) { return platform::toQString(text); }

// The cells of a table view with its header captions as the first row and column.
platform::GridSnapshot SnapshotOfView(const QTableView& view)
{
    // Without a model the snapshot stays empty. Otherwise every cell moves by one to make room for
    // the captions: a view of 3 columns and 2 rows gives 4 by 3, its first cell lands at column 1,
    // row 1, and the corner at 0, 0 is not set.
    platform::GridSnapshot s;
    const QAbstractItemModel* model = view.model();
    if (!model)
        return s;
    const int columns = model->columnCount(), rows = model->rowCount();
    s.resize(columns + 1, rows + 1);
    s.fixedColumns = s.fixedRows = 1;
    for (int c = 0; c < columns; ++c) {
        s.columnWidths[static_cast<std::size_t>(c + 1)] = view.columnWidth(c);
        s.setCell(c + 1, 0, platform::fromQString(model->headerData(c, Qt::Horizontal).toString()));
    }
    for (int r = 0; r < rows; ++r) {
        s.setCell(0, r + 1, platform::fromQString(model->headerData(r, Qt::Vertical).toString()));
        for (int c = 0; c < columns; ++c)
            s.setCell(c + 1, r + 1, platform::fromQString(model->index(r, c).data().toString()));
    }
    return s;
}

void showFailure(const platform::FileResult& result)
{
    platform::Message message;
    message.text = result.error;
    platform::dialogs().message(message);
}

} // namespace

// Services and hooks are looked at once, while the bars are built, to decide which commands are
// enabled. They must be installed before this call; one that is installed later leaves its button
// or menu entry disabled. The object names set on the way identify the widgets independently of
// their captions.
void TGrundform::addListCommands(QToolBar& tools, QMenu& edit)
{
    // An empty function in run is how callers ask for a disabled button: nothing is connected
    // then, so no click can reach an empty call.
    auto add = [&](const char* name, const char* caption, const char* hint, std::function<void()> run) {
        QAction* a = tools.addAction(listCommandsQ(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(listCommandsQ(hint));
        if (run)
            connect(a, &QAction::triggered, this, std::move(run));
        else
            a->setEnabled(false);
        return a;
    };
    add("DirektDruckenButton", "Direkt drucken", "Aktuelle Liste direkt drucken", [this] { printCurrentList(); });
    add("ExcelButton", "Excel", "Tabelle nach Excel exportieren", [this] { exportCurrentList(); });
    // The time wishes of the entity in the current row (teachers on the other pages), when the
    // program offers the time-wish editor.
    std::function<void()> openWishes;
    if (viewServices().timeWishes)
        openWishes = [this] {
            const std::pair<EditorPage, int> kinds[] = {{EditorPage::Classes, 1}, {EditorPage::Teachers, 2},
                                                        {EditorPage::Rooms, 3}, {EditorPage::Subjects, 4},
                                                        {EditorPage::Units, 5}};
            // Kind 2 and index 0 stand when the page is not in the table above. On the Rooms page
            // with the grid's third row current, currentRow() is 2, sheet row 3 is looked up and
            // kind becomes 3.
            int kind = 2;
            std::size_t index = 0;
            for (const auto& [page, k] : kinds) {
                if (page != m_page)
                    continue;
                kind = k;
                // Sheet rows count from 1, the grid's from 0.
                if (BaseDataGrid* grid = currentGrid(); grid && grid->currentRow() >= 0)
                    index = grid->sheet().entryOfRow(grid->currentRow() + 1);
            }
            // The service is looked up again at the click, since the check made while the button
            // was built says nothing about the present state.
            if (viewServices().timeWishes)
                viewServices().timeWishes(this, m_plan, kind, static_cast<int>(index));
        };
    add("ZeitwuenscheButton", "Zeitw\xFCnsche", "Zeitw\xFCnsche eingeben", openWishes);
    // The unit windows come from a library above the editor and are there once the program
    // installed them.
    const auto unitsWindow = [this](int which, bool available) -> std::function<void()> {
        // The null function makes add() disable the button. The numbers given to this helper are
        // those runUnitsWindow branches on: 2 for bulk changes, 3 for combining units.
        if (!available)
            return nullptr;
        return [this, which] { runUnitsWindow(which); };
    };
    const UnitDialogHooks& hooks = unitDialogHooks();
    add("SammelaenderungenButton", "S", "Sammel\xE4nderungen von Einheiten", unitsWindow(2, hooks.bulkChanges));
    add("UEZusammenfassenButton", "UE zusammenfassen", "Unterrichtseinheiten zusammenfassen",
        unitsWindow(3, hooks.combineUnits));
    // Item 0 is only the prompt. The positions of the others are handed on as the condition
    // number, so "Am gleichen Tag" is condition 3; reordering or inserting captions changes which
    // condition is created.
    auto* conditions = new QComboBox(&tools);
    conditions->setObjectName(QStringLiteral("BedingungBox"));
    for (const char* item : {"Bedingung eingeben", "Gleichzeitig", "Variable Folge", "Am gleichen Tag", "Nicht gleichzeitig",
                             "Keine aufeinanderfolgende Stunden", "Verschiedene Tage", "Keine Folgetage"})
        conditions->addItem(listCommandsQ(item));
    // Condition groups come from a library above the editor; without it the box stays off.
    conditions->setEnabled(ConditionGroupsAvailable());
    // activated is emitted for a choice by the user and not for setCurrentIndex, so going back to
    // the prompt does not run the handler again. It also lets the same condition be chosen twice
    // in a row.
    connect(conditions, &QComboBox::activated, this, [this, conditions](int item) {
        conditionBoxChosen(item);
        conditions->setCurrentIndex(0);
    });
    tools.addWidget(conditions);
    auto* uniform = new QCheckBox(QStringLiteral("D-Bezeichner einheitlich"), &tools);
    uniform->setObjectName(QStringLiteral("DBezeichnerBox"));
    uniform->setToolTip(listCommandsQ("Sollen die Druckbezeichner innerhalb einer Kopplung f\xFCr einen Lehrer einheitlich sein?"));
    // Silver while on, red while off, so that a switched-off rule is not overlooked.
    auto paintUniform = [uniform](bool on) {
        // The check box paints no background of its own by default; without the automatic fill the
        // Window colour would not show.
        uniform->setAutoFillBackground(true);
        QPalette palette = uniform->palette();
        palette.setColor(QPalette::Window, on ? QColor(0xC0, 0xC0, 0xC0) : QColor(0xFF, 0, 0));
        uniform->setPalette(palette);
    };
    // Set before the connection below exists, so that showing the stored value does not write it
    // back. For the same reason the colour has to be painted by hand once.
    uniform->setChecked(basedataServices().UniformPrintNames);
    paintUniform(basedataServices().UniformPrintNames);
    connect(uniform, &QCheckBox::toggled, this, [paintUniform](bool on) {
        basedataServices().UniformPrintNames = on;
        paintUniform(on);
    });
    tools.addWidget(uniform);
    // The caption for a count of 0 is a start value. addTeacherWishBox replaces it with the real
    // count when the hooks are there, and otherwise leaves it on a disabled box.
    auto* wishes = new QCheckBox(listCommandsQ(TeacherWishCaption(0).c_str()), &tools);
    wishes->setObjectName(QStringLiteral("LehrerwunschBox"));
    tools.addWidget(wishes);
    addTeacherWishBox(*wishes);

    // The marking and coupling menus are added only if the layout's menu widget really is a
    // QMenuBar; the cast gives null for anything else. The layout has to be set before this call.
    if (QMenuBar* bar = qobject_cast<QMenuBar*>(layout()->menuBar())) {
        QMenu* marks = bar->addMenu(QStringLiteral("&Markierung"));
        marks->setObjectName(QStringLiteral("Markierung"));
        QAction* unitMark = marks->addAction(listCommandsQ("Einheiten-&Markierung setzen/l\xF6schen"));
        unitMark->setObjectName(QStringLiteral("Markieren1"));
        unitMark->setShortcut(QKeySequence(Qt::Key_F7));
        connect(unitMark, &QAction::triggered, this, [this] { toggleMarkOfPage(); });
        QAction* teacherMark = marks->addAction(listCommandsQ("Lehrer-Markierung setzen/l\xF6schen"));
        teacherMark->setObjectName(QStringLiteral("LehrerMarkierung"));
        teacherMark->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F7));
        connect(teacherMark, &QAction::triggered, this, [this] { toggleTeacherMark(); });
        QAction* clearAll = marks->addAction(listCommandsQ("Alle Markierungen &l\xF6schen"));
        clearAll->setObjectName(QStringLiteral("AlleMarkierungenMenue"));
        connect(clearAll, &QAction::triggered, this, [this] { clearAllMarks(); });
        QMenu* couple = bar->addMenu(QStringLiteral("&Koppeln"));
        couple->setObjectName(QStringLiteral("KoppelnMenu"));
        QAction* split = couple->addAction(listCommandsQ("Kopplungen ausw\xE4hlen und zerlegen ..."));
        split->setObjectName(QStringLiteral("KopplungenZerlegen"));
        connect(split, &QAction::triggered, this, [this] { splitChosenCouplings(); });
    }

    QMenu* special = edit.addMenu(QStringLiteral("Sonderfunktionen"));
    special->setObjectName(QStringLiteral("Sonderfunktionen"));
    QAction* full = special->addAction(listCommandsQ("Alle Unterrichte in Statistik voll z\xE4hlen"));
    full->setObjectName(QStringLiteral("AlleVollZaehlen"));
    connect(full, &QAction::triggered, this, [this] { countAllUnitsFully(); });
    // The order must match the caption list below and the numbers of runUnitsWindow, because one
    // counter serves all three.
    const bool availableOf[] = {hooks.splitUnits != nullptr, hooks.bulkChanges != nullptr, hooks.combineUnits != nullptr,
                                hooks.teachingAnalysis != nullptr};
    int which = 0;
    for (const auto& [name, caption] : {std::pair{"MehrereSplitten", "Mehrere Unterrichtseinheiten splitten"},
                                        std::pair{"Sammelaenderungen", "Sammel\xE4nderungen von Einheiten"},
                                        std::pair{"UEZusammenfassen", "Unterrichtseinheiten zusammenfassen"},
                                        std::pair{"TestsZurUV", "Tests zur UV"}}) {
        QAction* a = special->addAction(listCommandsQ(caption));
        a->setObjectName(QString::fromLatin1(name));
        // Raised before it is used: the first entry gets 1, reads availableOf[0], and its action
        // keeps a copy of 1 to pass to runUnitsWindow.
        ++which;
        if (availableOf[which - 1])
            connect(a, &QAction::triggered, this, [this, which] { runUnitsWindow(which); });
        else
            a->setEnabled(false);
    }
}

// Keeps three things in step: the tick of the box, the state last given to checkWishes, and the
// caption and hint built from the number of wishes. The local check handler sets the first two,
// and show rebuilds the texts from them.
void TGrundform::addTeacherWishBox(QCheckBox& box)
{
    const UnitDialogHooks& hooks = unitDialogHooks();
    // The wish list lives above the editor; without it there is nothing to check against.
    const bool available = hooks.loadWishesIfNeeded && hooks.loadWishFile && hooks.wishCount && hooks.clearWishes &&
                           hooks.checkWishes;
    box.setEnabled(available);
    if (!available)
        return;
    // The handlers below outlive this call, so they hold the pointer by value and fetch the hooks
    // anew each time they run.
    QCheckBox* wishes = &box;
    auto show = [wishes] {
        const std::size_t count = unitDialogHooks().wishCount();
        wishes->setText(listCommandsQ(TeacherWishCaption(count).c_str()));
        wishes->setToolTip(listCommandsQ(TeacherWishHint(wishes->isChecked(), count, programState().Settings.Wunschdatei).c_str()));
    };
    auto check = [this, wishes, show](bool on) {
        const UnitDialogHooks& h = unitDialogHooks();
        // Ticking the box with no wishes in memory tries to load them first. If that fails the
        // tick is taken back and checkWishes is told false, so that the box never claims a check
        // that has nothing to work on.
        if (on && h.wishCount() == 0 && !h.loadWishFile(m_plan, "")) {
            const QSignalBlocker quiet(wishes);
            wishes->setChecked(false);
            on = false;
        }
        h.checkWishes(on);
        show();
    };
    // clicked, unlike toggled, is not emitted by setChecked. Code that sets the tick itself must
    // therefore tell checkWishes too, as the start-up below and the remove command do.
    connect(wishes, &QCheckBox::clicked, this, check);
    // The load stands first in the condition, so it is tried whatever the setting says. Of the
    // setting only the bit with value 2 counts: 3 ticks the box, 1 or 4 leaves it empty.
    const bool ticked = hooks.loadWishesIfNeeded(m_plan) && (programState().Settings.LWuenschePruefen0 & 2) != 0;
    wishes->setChecked(ticked);
    if (ticked)
        check(true);
    show();

    auto* menu = new QMenu(wishes);
    menu->setObjectName(QStringLiteral("LehrerwunschMenue"));
    menu->addAction(listCommandsQ("Lehrerw\xFCnsche aktualisieren"), this, [this, show] {
        // The texts are rebuilt whatever the load returned, because they read the count afresh and
        // so match what is in memory now.
        unitDialogHooks().loadWishFile(m_plan, "");
        show();
    });
    menu->addAction(listCommandsQ("Lehrerw\xFCnsche aus anderer Datei  laden"), this, [this, show] {
        QFileDialog choose(this, listCommandsQ("Lehrerw\xFCnsche laden"));
        choose.setObjectName(QStringLiteral("LehrerwunschDatei"));
        choose.setOption(QFileDialog::DontUseNativeDialog);
        choose.setAcceptMode(QFileDialog::AcceptOpen);
        choose.setFileMode(QFileDialog::ExistingFile);
        // The dialog runs through the dialog service, which receives it together with a callback
        // for exec. Any result but Accepted, or an empty selection, leaves the wishes in memory as
        // they are.
        if (platform::dialogs().modal({"LehrerwunschDatei", &choose, [&choose] { return choose.exec(); }}) !=
                QDialog::Accepted ||
            choose.selectedFiles().isEmpty())
            return;
        const QString file = choose.selectedFiles().first();
        if (!unitDialogHooks().loadWishFile(m_plan, file.toStdString().c_str()))
            return;
        show();
        const std::string name = platform::fromQString(file);
        // Asked only after the file has loaded, so a file that could not be read is not offered as
        // the new default.
        if (ConfirmYesNo("Soll die Datei \r\n" + name + "\r\n als neue Standarddatei f\xFCr Lehrerw\xFCnsche festgelegt werden?")) {
            programState().Settings.Wunschdatei = name;
            // The hint is built with the default file's name, so it has to be rebuilt once more
            // after the change.
            show();
        }
    });
    menu->addAction(listCommandsQ("Lehrerwunschliste aus dem Speicher entfernen"), this, [wishes, show] {
        // Clearing the list comes first, so that show() at the end reads the new count. The check
        // is switched off explicitly because setChecked does not reach the clicked handler.
        unitDialogHooks().clearWishes();
        wishes->setChecked(false);
        unitDialogHooks().checkWishes(false);
        show();
    });
    wishes->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the position in the box's own coordinates, while popup expects global ones.
    connect(wishes, &QWidget::customContextMenuRequested, menu,
            [wishes, menu](const QPoint& at) { menu->popup(wishes->mapToGlobal(at)); });
}

// Collects copies of the tables of the current page and prints them one after the other. The first
// failure is shown and ends the run, so on the page with two tables the first may already be
// printed when false is returned. False also comes back when the page has no table to print.
bool TGrundform::printCurrentList()
{
    const ListOutput out = ListOutputOf(m_page, m_unitPage && m_unitPage->matrixShown());
    // The page is tested first: GrundChanging() is not called for a list that cannot be printed,
    // and when it returns false nothing is printed.
    if (!out.print || !GrundChanging())
        return false;
    std::vector<platform::GridSnapshot> grids;
    if (m_page == EditorPage::SubjectRooms) {
        grids.push_back(SnapshotOfTable(*m_groupSubjects));
        grids.push_back(SnapshotOfTable(*m_groupRooms));
    } else if (m_page == EditorPage::Units && m_unitPage && m_unitPage->matrixShown()) {
        grids.push_back(SnapshotOfView(*m_unitPage->matrix()));
    } else if (m_page == EditorPage::SchoolTypes && m_schoolTypesPage) {
        grids.push_back(SnapshotOfTable(*m_schoolTypesPage->table()));
    } else if (m_page == EditorPage::CouplingList && m_couplingPage) {
        grids.push_back(SnapshotOfTable(*m_couplingPage->table()));
    } else if (BaseDataGrid* g = currentGrid()) {
        grids.push_back(SnapshotOfTable(*g));
    }
    for (const platform::GridSnapshot& s : grids)
        if (const platform::FileResult printed = PrintStringGrid(s, out.orientation); !printed) {
            showFailure(printed);
            return false;
        }
    return !grids.empty();
}

// Chooses the table much as printCurrentList does, but hands over exactly one. On the SubjectRooms
// page that is the rooms table alone, where printing takes the subjects table as well.
bool TGrundform::exportCurrentList()
{
    const bool matrix = m_unitPage && m_unitPage->matrixShown();
    const ListOutput out = ListOutputOf(m_page, matrix);
    if (!out.export_ || !GrundChanging())
        return false;
    std::optional<platform::GridSnapshot> s;
    if (m_page == EditorPage::SubjectRooms) {
        s = SnapshotOfTable(*m_groupRooms);
    } else if (m_page == EditorPage::Units && matrix) {
        s = SnapshotOfView(*m_unitPage->matrix());
    } else if (m_page == EditorPage::SchoolTypes && m_schoolTypesPage) {
        s = SnapshotOfTable(*m_schoolTypesPage->table());
    } else if (m_page == EditorPage::CouplingList && m_couplingPage) {
        // The table keeps its cell colours in the copy, so the workbook shows the couplings' colours.
        s = SnapshotOfTable(*m_couplingPage->table());
    } else if (BaseDataGrid* g = currentGrid()) {
        // Rows of the unit list are filled lazily; the workbook needs every one.
        if (m_page == EditorPage::Units)
            g->fill();
        s = SnapshotOfTable(*g);
    }
    // Without a table s stays empty and the export is not called. The result is true only if the
    // export itself reports success.
    return s && ExportGridToExcel(this, *s, out.sheetName, out.fileName + ".xlsx");
}

void TGrundform::countAllUnitsFully()
{
    CountAllUnitsFully(m_plan);
    if (BaseDataGrid* g = currentGrid())
        g->refresh();
}

// The row counts as in the sheet, so 0 is the caption row and is turned away. Classes and teachers
// are both served from the one m_copiedColour, and the row is rewritten only when the command
// reports a change.
void TGrundform::colourCommand(int kind, int row, int command)
{
    const SheetKind sheet = kind == 1 ? SheetKind::Classes : SheetKind::Teachers;
    BaseDataGrid* g = grid(sheet);
    if (!g || row <= 0)
        return;
    const std::size_t n = g->sheet().entryOfRow(row);
    if (ApplyColourCommand(m_plan, kind, n, static_cast<ColourCommand>(command), m_copiedColour))
        g->refillRow(row);
}

void TGrundform::copyTeacherSubjects(int row)
{
    BaseDataGrid* g = grid(SheetKind::Teachers);
    if (!g || row <= 0)
        return;
    const std::size_t t = g->sheet().entryOfRow(row);
    if (!m_plan.teacher(t))
        return;
    // Emptied before collecting, so that subjects of an earlier copy cannot remain in the set. It
    // happens after the checks: a row without a teacher leaves the earlier copy usable.
    m_copiedSubjects = TAuswahlMenge{};
    CollectTeacherQualifiedSubjects(m_plan, t, m_copiedSubjects);
}

void TGrundform::pasteTeacherSubjects(int row)
{
    BaseDataGrid* g = grid(SheetKind::Teachers);
    if (!g || row <= 0)
        return;
    const std::size_t t = g->sheet().entryOfRow(row);
    if (!m_plan.teacher(t))
        return;
    // Nothing here empties the copied set, so one copy can be pasted into several teachers in
    // turn.
    SetTeacherQualifications(m_plan, t, m_copiedSubjects);
    g->refillRow(row);
}

void TGrundform::conditionBoxChosen(int item)
{
    if (m_page != EditorPage::Units || !m_unitPage || item <= 0)
        return;
    // The cast relies on the slot for SheetKind::Units holding a UnitSheet. Other commands in this
    // file depend on the same rule, so a different sheet type must not be put there.
    UnitSheet& sheet = static_cast<UnitSheet&>(*m_sheets[static_cast<std::size_t>(SheetKind::Units)]);
    const ConditionBoxResult result = MakeConditionGroupOfMarkedUnits(m_plan, sheet.marks(), item);
    if (!result.message.empty()) {
        platform::Message message;
        message.text = result.message;
        platform::dialogs().message(message);
    }
    // The marks go whether or not a message was shown; after a refusal the units have to be marked
    // again.
    m_unitPage->clearMarks();
}

// Works on committed data only. If the grid refuses its pending cell, the command stops before
// anything is deleted, and commitPending has already put the cursor back on that cell.
bool TGrundform::splitChosenCouplings()
{
    if (m_page != EditorPage::Units || !m_unitPage || (m_unitPage->grid() && !m_unitPage->grid()->commitPending()))
        return false;
    DeleteTrailingIncompleteUnits(m_plan);
    TAuswahlMenge chosen{};
    std::size_t split = 0;
    // When the selection is given up, split stays 0 but the steps below still run. The result is
    // therefore true only if at least one coupling was split, not whenever the list was rebuilt.
    if (SelectEntitySet(m_plan, EntityKind::Couplings, chosen))
        split = SplitChosenCouplings(m_plan, chosen);
    // The list is shown again without a coupling filter, also when the user gave up: the
    // deleted units must disappear from it. Split units carry no marks any more.
    unitFilterSets().coupling = 0;
    static_cast<UnitSheet&>(*m_sheets[static_cast<std::size_t>(SheetKind::Units)]).rebuild(0);
    m_unitPage->clearMarks();
    return split > 0;
}

// The numbers are 1 split, 2 bulk changes, 3 combine and 4 teaching analysis. With an unknown
// number or an absent hook no branch is taken: the result is false, yet the trailing units are
// still removed and the list rebuilt.
bool TGrundform::runUnitsWindow(int which)
{
    const UnitDialogHooks& hooks = unitDialogHooks();
    if (m_unitPage && m_unitPage->grid() && !m_unitPage->grid()->commitPending())
        return false;
    // Incomplete units at the end of the table would otherwise be offered or copied.
    DeleteTrailingIncompleteUnits(m_plan);
    bool changed = false;
    if (which == 1 && hooks.splitUnits)
        changed = hooks.splitUnits(m_plan);
    else if (which == 2 && hooks.bulkChanges)
        changed = hooks.bulkChanges(m_plan);
    else if (which == 3 && hooks.combineUnits)
        changed = hooks.combineUnits(m_plan, 0, 0);
    else if (which == 4 && hooks.teachingAnalysis)
        hooks.teachingAnalysis(m_plan, 1);
    // Done even if the window reports no change, because the incomplete units deleted above must
    // leave the list. The unit page is not required to be the current one, since the menu can be
    // used from other pages.
    if (m_unitPage) {
        static_cast<UnitSheet&>(*m_sheets[static_cast<std::size_t>(SheetKind::Units)]).rebuild(0);
        m_unitPage->clearMarks();
    }
    // The teaching analysis returns nothing that is used here, so number 4 gives false even after
    // it has run.
    return changed;
}

void TGrundform::toggleTeacherMark()
{
    // In the matrix the marks are set through its popup menu.
    if (m_page != EditorPage::Units || !m_unitPage || m_unitPage->matrixShown())
        return;
    // With no usable current unit the lookup in the plan gives null and the command does nothing.
    const std::size_t unit = m_unitPage->currentUnit();
    if (!m_plan.unit(unit))
        return;
    // Taken by reference, so that the change lands in the sheet's own set. These teacher marks are
    // separate from the set marks() returns, which the condition box uses.
    TAuswahlMenge& marks = static_cast<UnitSheet&>(*m_sheets[static_cast<std::size_t>(SheetKind::Units)]).teacherMarks();
    if (IsSetMember(unit, marks))
        ExcludeSetMember(unit, marks);
    else
        IncludeSetMember(unit, marks);
    m_unitPage->grid()->refresh();
}

// One shortcut serves three pages, each with its own marks. On the unit page the pending cell is
// committed first, and a refused one leaves the mark as it was. Pages not named here ignore the
// key.
void TGrundform::toggleMarkOfPage()
{
    if (m_page == EditorPage::Units && m_unitPage) {
        if (m_unitPage->grid()->commitPending())
            m_unitPage->toggleMarkOfCurrentUnit();
    } else if (m_page == EditorPage::CouplingList && m_couplingPage) {
        m_couplingPage->toggleMark();
    } else if (m_page == EditorPage::Classes) {
        if (BaseDataGrid* g = grid(SheetKind::Classes))
            toggleClassMark(g->currentRow() + 1);
    }
}

// Returns true once a menu has been shown, so false tells the caller that this cell has none. The
// row counts as in the sheet, from 1, and the column is judged by its key, not its position, so a
// rearranged sheet still gets the right menu.
bool TGrundform::entryColumnMenu(SheetKind sheet, int row, int column, const QPoint& where)
{
    if ((sheet != SheetKind::Classes && sheet != SheetKind::Teachers) || row <= 0)
        return false;
    const char key = m_sheets[static_cast<std::size_t>(sheet)]->keyOfColumn(column);
    const int kind = sheet == SheetKind::Classes ? 1 : 2;
    // The menu may live on the stack because exec() returns only after it has closed. The actions
    // copy kind and row and do not depend on this call's variables.
    QMenu menu(this);
    if (key == 'c') {
        menu.addAction(QStringLiteral("Farbe kopieren"), this,
                       [this, kind, row] { colourCommand(kind, row, static_cast<int>(ColourCommand::Copy)); });
        menu.addAction(listCommandsQ("Farbe einf\xFCgen"), this,
                       [this, kind, row] { colourCommand(kind, row, static_cast<int>(ColourCommand::Paste)); });
        menu.addAction(listCommandsQ("Farbe l\xF6schen"), this,
                       [this, kind, row] { colourCommand(kind, row, static_cast<int>(ColourCommand::Clear)); });
        if (kind == 2) {
            // The time-wish editor sits above the editor and is reached through the views' services.
            QAction* wishes = menu.addAction(listCommandsQ("Zeitw\xFCnsche"), this, [this, sheet, row] {
                // The entry is looked up when the action runs; 0 means that the row holds no
                // teacher, and then nothing is opened.
                const std::size_t teacher = m_sheets[static_cast<std::size_t>(sheet)]->entryOfRow(row);
                if (viewServices().timeWishes && teacher > 0)
                    viewServices().timeWishes(this, m_plan, 2, static_cast<int>(teacher));
            });
            wishes->setEnabled(static_cast<bool>(viewServices().timeWishes));
        }
    } else if (key == 'f' && kind == 2) {
        // The literal is split after \xE4 because a hex escape takes every hex digit that follows:
        // joined, the c of "cher" would become part of the character code.
        menu.addAction(listCommandsQ("F\xE4" "cherliste kopieren"), this, [this, row] { copyTeacherSubjects(row); });
        menu.addAction(listCommandsQ("Kopierte F\xE4" "cher einsetzen"), this, [this, row] { pasteTeacherSubjects(row); });
    } else {
        return false;
    }
    menu.exec(where);
    return true;
}

} // namespace korva
