/*
 * Runs a tool window that shows a plan as a grid of class, teacher and room rows and lets the user
 * edit it there. The model holds the rows, marks and display modes, while the window turns clicks,
 * menus and drops into calls on the model and on the functions that change the plan. Such edits
 * hand their result to afterChange, which announces a changed plan and refills the grid.
 * BuildTable has to run after construction to give the table its rows. While adjusting is on, the
 * table and the main plan follow each other through form messages. Once m_closing is set,
 * refreshes no longer touch the grid.
 */
#include "plannerui/qt_plan_table.h"

#include "plannerui/plan_table_logic.h"

#include "planviews/qt_colour_grid.h"
#include "planviews/qt_grid_export.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_plan_fonts.h"
#include "planviews/view_services.h"
#include "planviews/window_sections.h"

#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/form_messages.h"
#include "plandata/program_state.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"
#include "printing/qt_string_grid_print.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

namespace korva {

namespace {

QString tableQ(const std::string& text)
{
    return platform::toQString(text);
}

// Row kinds. They are cast to TKLRArt for the selection dialog and the short names, so the numbers
// must agree with that enumeration. Table kinds are a separate range from 1 to 6.
constexpr int ClassRow = 1, TeacherRow = 2, RoomRow = 3;

} // namespace

// Remembers which plan is current at opening; refreshFromPlan and closeEvent compare against it to
// notice that another plan has taken its place. The controls and menus must exist before
// loadSettings, which checks one of the two layout entries.
TPlanTabForm::TPlanTabForm(QWidget* owner, tdaten2& plan)
    : FormWindow<QMainWindow>(owner), m_openPlan(programState().AktuellerPlan), m_model(plan)
{
    setObjectName("TPlanTabForm");
    setWindowFlag(Qt::Tool, true);
    // Closing destroys the window, so a pointer kept by a caller is valid only until then.
    setAttribute(Qt::WA_DeleteOnClose, true);
    setWindowTitle(tableQ("Plantabelle"));
    setMinimumSize(150, 80);
    buildControls();
    buildMenus();
    loadSettings();
    onFormMessage(MsgPlaeneRefresh, [this](FormMessage&) { refreshFromPlan(); });
    onFormMessage(MsgPlantabellenSchliessen, [this](FormMessage&) { close(); });
    // Follows the main plan: wparam carries the kind and lparam the number now shown there. Only
    // tables of kind 4 or 5 react, and only to their own kind. In a table of kind 4, class 3 gives
    // the class set {3} and a teacher set of those who teach class 3; kind 5 works the other way
    // round. A number beyond the plan's count leaves the table as it is.
    onFormMessage(MsgHauptplanGewechselt, [this](FormMessage& m) {
        const int kind = m_model.Kind();
        const int shown = m.lparam;
        if (!m_model.Adjusting() || static_cast<int>(m.wparam) != kind || (kind != 4 && kind != 5) || shown < 1)
            return;
        const tdaten2& p = m_model.plan();
        TAuswahlMenge classes{}, teachers{};
        if (kind == 4 && shown <= p.KlassenZahl) {
            IncludeSetMember(static_cast<std::size_t>(shown), classes);
            for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
                if (DoesTeacherTeachClass(p, t, static_cast<std::size_t>(shown)))
                    IncludeSetMember(t, teachers);
        } else if (kind == 5 && shown <= p.LehrerZahl) {
            IncludeSetMember(static_cast<std::size_t>(shown), teachers);
            for (std::size_t k = 1; k <= p.KlassenZahl; ++k)
                if (DoesTeacherTeachClass(p, static_cast<std::size_t>(shown), k))
                    IncludeSetMember(k, classes);
        } else {
            return;
        }
        // The rooms come from the model, so they survive the switch while the class and teacher
        // rows are replaced.
        BuildTable(kind, classes, teachers, m_model.Rooms(), false);
    });
}

void TPlanTabForm::buildControls()
{
    CoolBar1 = addToolBar(tableQ("Schalterleiste"));
    CoolBar1->setObjectName("CoolBar1");
    CoolBar1->setMovable(false);
    // Adds a tool button whose slot runs with the window as context, so the connection ends when
    // the window is destroyed.
    const auto button = [this](const char* caption, const char* hint, auto slot) {
        QAction* a = CoolBar1->addAction(tableQ(caption));
        a->setToolTip(tableQ(hint));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    NeuSpeedBtn = button("Neu", "Neue Auswahl f\xFCr die Anzeige bestimmen", [this] { ChooseAnew(); });
    PlusKBtn = button("+K", "Klassen hinzuf\xFCgen", [this] { AddEntities(ClassRow); });
    // The literal is split because a hex escape takes in all hex digits after it: \xE4 followed
    // directly by the f would be read as \xE4f. The other split captions have the same reason.
    PLusLBtn = button("+L", "Lehrkr\xE4" "fte hinzuf\xFCgen", [this] { AddEntities(TeacherRow); });
    PlusRBtn = button("+R", "R\xE4ume hinzuf\xFCgen", [this] { AddEntities(RoomRow); });
    CoolBar1->addSeparator();
    delspeedbtn = button("L\xF6schen", "Aktuellen Zelleninhalt l\xF6schen", [this] { DeleteCommand(); });
    // The lambda reads SetSpeedbtn through this when it is pressed, and by then the assignment is
    // done. The menu opens at the lower left corner of the button.
    SetSpeedbtn = button("Setzen", "In aktuelle Zelle verplanen", [this] {
        SetMenuCommand(CoolBar1->mapToGlobal(CoolBar1->actionGeometry(SetSpeedbtn).bottomLeft()));
    });
    TauschSpeedbtn = button("Tausch", "Austausch der beiden markierten R\xE4ume", [this] { SwapCommand(); });
    TauschSpeedbtn->setEnabled(false);
    MarkSpeedbtn = button("M+", "Aktuelle Zelle markieren", [this] { MarkCommand(); });
    MarkDelSpeedbtn = button("M-", "Markierungen l\xF6schen", [this] { ClearMarksCommand(); });
    UndoSpeedBtn = button("Undo", "Letzten Schritt r\xFC" "ckg\xE4ngig machen", [this] { UndoCommand(); });
    ResetSpeedbtn = button("Reset", "Alle Schritte r\xFC" "ckg\xE4ngig", [this] { ResetCommand(); });
    CoolBar1->addSeparator();
    // The step is not limited here. SetSymbolModeCommand refills the grid only if the model
    // reports that it took the new mode.
    SymbolPlusBtn = button("Symbole +", "Anzahl der Symbole pro Zelle erh\xF6hen",
                           [this] { SetSymbolModeCommand(m_model.SymbolMode() + 1); });
    SymbolMinusBtn = button("Symbole -", "Anzahl der Symbole pro Zelle verringern",
                            [this] { SetSymbolModeCommand(m_model.SymbolMode() - 1); });
    StundenPLusBtn = button("Stunden +", "Mehr Stunden pro Tag anzeigen", [this] { MorePeriodsCommand(); });
    StundenMinusBtn = button("Stunden -", "Weniger Stunden pro Tag anzeigen", [this] { FewerPeriodsCommand(); });
    SpeedButton1 = button("Raummodus \xE4ndern", "Raummodus \xE4ndern", [this] { ToggleRoomMode(); });
    Label1 = new QLabel(CoolBar1);
    Label1->setObjectName("Label1");
    Label1->setAutoFillBackground(true);
    CoolBar1->addWidget(Label1);
    showRoomMode();

    raumgrid = new TFarbGrid_dyn(this);
    raumgrid->setObjectName("raumgrid");
    // With two heading rows, table row n stands in grid row n + 1, so five rows fill grid rows 2
    // to 6. Tests such as gridRow < 2 and the + 1 in other methods rest on this.
    raumgrid->SetFixedRows(2);
    raumgrid->SetFixedCols(1);
    // Mouse events of a scrolling widget arrive at its viewport, so the filter has to sit there
    // and not on the grid itself.
    raumgrid->viewport()->installEventFilter(this);
    raumgrid->viewport()->setMouseTracking(false);
    const QFont font = PlanDisplayFont(programState().Fonts.pltab);
    raumgrid->setFont(font);
    const QFontMetrics metrics(font);
    raumgrid->SetDefaultRowHeight(metrics.height() + 2);
    raumgrid->SetDefaultColWidth(metrics.horizontalAdvance(QStringLiteral("WWW")));
    setCentralWidget(raumgrid);

    const std::array<int, 3> widths{150, 250, 50};
    for (std::size_t i = 0; i < StatusPanels.size(); ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        StatusPanels[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(StatusPanels[i], i == 2 ? 1 : 0);
    }
    // This panel also works as a switch: eventFilter turns a press on it into ToggleAdjusting.
    StatusPanels[0]->installEventFilter(this);

    // The entries are kept as members because CellRightClicked changes their texts and visibility
    // for each cell and then compares the chosen action with them.
    raumgridpopup = new QMenu(this);
    raumgridpopup->setObjectName("raumgridpopup");
    m_contextMark = raumgridpopup->addAction(tableQ("Markieren"));
    m_contextNext = raumgridpopup->addAction(tableQ("N\xE4" "chste Lehrkraft anzeigen"));
    m_contextDelete = raumgridpopup->addAction(tableQ("Stunde l\xF6schen"));
    m_contextRoomUser = raumgridpopup->addAction(tableQ("Nur die gezeigte Raumbelegung l\xF6schen"));
    m_contextLock = raumgridpopup->addAction(tableQ("Stunde sperren"));
    m_contextSpecial = raumgridpopup->addAction(tableQ("Sonderstunde verplanen"));
    m_contextSpecialAll = raumgridpopup->addAction(tableQ("Sonderst. f\xFCr alle verplanen"));
    m_contextSet = raumgridpopup->addAction(tableQ("Setzen"));
    // Shared by SetMenuCommand and the special-hour branch of CellRightClicked; both clear it
    // before they fill it.
    m_setMenu = new QMenu(this);
    m_setMenu->setObjectName("Popmenu");
}

void TPlanTabForm::buildMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* entries = bar->addMenu(tableQ("Eintr\xE4ge \xE4ndern"));
    NeuAuswaehlen = entries->addAction(tableQ("Neu ausw\xE4hlen"), this, [this] { ChooseAnew(); });
    entries->addAction(tableQ("Klassen hinzuf\xFCgen"), this, [this] { AddEntities(ClassRow); });
    entries->addAction(tableQ("Lehrer hinzuf\xFCgen"), this, [this] { AddEntities(TeacherRow); });
    entries->addAction(tableQ("R\xE4ume hinzuf\xFCgen"), this, [this] { AddEntities(RoomRow); });
    entries->addAction(tableQ("Markierte Zeile aus Anzeige entfernen"), this, [this] { RemoveMarkedRowCommand(); });

    QMenu* cell = bar->addMenu(tableQ("Aktuelle Zelle"));
    cell->addAction(tableQ(" - l\xF6schen"), this, [this] { DeleteCommand(); });
    cell->addAction(tableQ(" - setzen "), this, [this] { SetMenuCommand(QCursor::pos()); });
    cell->addAction(tableQ(" - sperren"), this, [this] { LockCommand(); });
    TauschItem = cell->addAction(tableQ(" - tauschen"), this, [this] { SwapCommand(); });
    cell->addAction(tableQ(" - markieren"), this, [this] { MarkCommand(); })->setShortcut(QKeySequence(Qt::Key_F7));

    QMenu* undo = bar->addMenu(tableQ("R\xFC" "ckg\xE4ngig machen"));
    undo->addAction(tableQ("Markierungen l\xF6schen"), this, [this] { ClearMarksCommand(); });
    undo->addAction(tableQ("Letzten Schritt"), this, [this] { UndoCommand(); });
    undo->addAction(tableQ("Alles"), this, [this] { ResetCommand(); });

    QMenu* settings = bar->addMenu(tableQ("Einstellungen"));
    QMenu* cellEntry = settings->addMenu(tableQ("Zelleneintrag"));
    // The captions stand for modes 1 to 4, from symbol only to three entries. Each lambda copies
    // the mode, since the counter moves on.
    int mode = 1;
    for (const char* caption : {"Nur Symbol", "1 Eintrag", "2 Eintr\xE4ge", "3 Eintr\xE4ge"}) {
        cellEntry->addAction(tableQ(caption), this, [this, mode] { SetSymbolModeCommand(mode); });
        ++mode;
    }
    cellEntry->addSeparator();
    // The group makes the two layouts exclude each other. Checking an entry from code does not
    // emit triggered, so loadSettings can set the check mark without running SetBelowCommand.
    auto* layout = new QActionGroup(this);
    Nebeneinander = cellEntry->addAction(tableQ("nebeneinander"), this, [this] { SetBelowCommand(false); });
    Untereinander = cellEntry->addAction(tableQ("untereinander"), this, [this] { SetBelowCommand(true); });
    for (QAction* a : {Nebeneinander, Untereinander}) {
        a->setCheckable(true);
        layout->addAction(a);
    }
    QMenu* periods = settings->addMenu(tableQ("Stundenzahl"));
    periods->addAction(tableQ("erh\xF6hen"), this, [this] { MorePeriodsCommand(); });
    periods->addAction(tableQ("verringern"), this, [this] { FewerPeriodsCommand(); });
    AnpassungSeparator = settings->addSeparator();
    AutomatischeAnpassung1 = settings->addAction(tableQ(m_model.AdjustingMenuText()), this, [this] { ToggleAdjusting(); });
    Raumtausch = settings->addAction(QString(), this, [this] { ToggleRoomSwapTests(); });
    // The setting is shared by every plan table, so the caption is read when the menu opens.
    connect(settings, &QMenu::aboutToShow, this, [this] { showRoomSwapTests(); });
    showRoomSwapTests();
    Schalterleiste = settings->addAction(tableQ("Schalterleiste verbergen"), this, [this] {
        CoolBar1->setVisible(!CoolBar1->isVisible());
        Schalterleiste->setText(tableQ(CoolBar1->isVisible() ? "Schalterleiste verbergen" : "Schalterleiste anzeigen"));
    });

    QMenu* output = bar->addMenu(tableQ("Export / Drucken"));
    QMenu* print = output->addMenu(tableQ("Tabelle drucken"));
    print->addAction(tableQ("Hochformat"), this, [this] { printTable(0); });
    print->addAction(tableQ("Querformat"), this, [this] { printTable(1); });
    output->addAction(tableQ("Tabelle nach Excel exportieren"), this, [this] { exportTable(); });

    bar->addAction(tableQ("Schlie\xDF" "en"), this, [this] { close(); })->setShortcut(QKeySequence(Qt::Key_Escape));
    bar->addAction(tableQ("Hilfe"), this, [] { ShowManualTopic("k_plantabelle.html"); });
}

// Prints a snapshot of the grid, with 0 for upright and 1 for landscape paper. A failure is
// reported with the text the printing returned.
void TPlanTabForm::printTable(int orientation)
{
    const platform::FileResult printed = PrintStringGrid(SnapshotOfGrid(*raumgrid, false), orientation);
    if (!printed.ok)
        platform::dialogs().message({printed.error, {}, platform::MessageIcon::Warning});
}

// Applies a built-in position and size first, so the window has a sensible place when there is no
// settings file. The model's settings are loaded before the layout entry is checked, because the
// check mark shows the loaded value.
void TPlanTabForm::loadSettings()
{
    platform::WindowPlacement design;
    design.left = 79;
    design.top = 398;
    design.width = 1192;
    design.height = 315;
    applyPlacement(design);
    if (programState().MainIniFile) {
        RestoreWindowPlacement(*this, kPlanTableSection);
        m_model.LoadSettings(*programState().MainIniFile);
    }
    (m_model.Below() ? Untereinander : Nebeneinander)->setChecked(true);
}

// Called from closeEvent while the window still has its geometry. Without a settings file nothing
// is stored.
void TPlanTabForm::saveSettings()
{
    if (!programState().MainIniFile)
        return;
    SaveWindowPlacement(*this, kPlanTableSection);
    m_model.SaveSettings(*programState().MainIniFile);
}

// Replaces the rows and brings the whole window into line with them. The model has to be built
// first, because the enabled states, captions and cells below are all read from it.
void TPlanTabForm::BuildTable(int kind, const TAuswahlMenge& classes, const TAuswahlMenge& teachers,
                              const TAuswahlMenge& rooms, bool fresh)
{
    m_model.Build(kind, classes, teachers, rooms, fresh);
    NeuSpeedBtn->setEnabled(m_model.MayChooseAnew());
    NeuAuswaehlen->setEnabled(m_model.MayChooseAnew());
    // Tables of kind 1 or 2 do not offer the adjusting entry, so it disappears together with the
    // separator above it.
    const bool adjustable = kind != 1 && kind != 2;
    AutomatischeAnpassung1->setVisible(adjustable);
    AnpassungSeparator->setVisible(adjustable);
    AutomatischeAnpassung1->setText(tableQ(m_model.AdjustingMenuText()));
    StatusPanels[0]->setText(tableQ(m_model.AdjustingStatusText()));
    updateSwapButton();
    rebuildColumns();
}

void TPlanTabForm::rebuildColumns()
{
    fillCells(true);
}

// Writes the cells and then sizes the columns and rows again, since the symbol mode, layout and
// number of periods may have changed. With refresh set to false, a value just placed in a cell
// survives the fill; the step to the next room user needs this.
void TPlanTabForm::fillCells(bool refresh)
{
    m_model.FillGrid(*raumgrid, refresh);
    const QFontMetrics metrics(raumgrid->font());
    // The name column is measured with the sample of mode 2 whatever mode is active, so it keeps
    // its width when the symbol mode changes.
    raumgrid->SetColWidth(0, metrics.horizontalAdvance(tableQ(m_model.ColumnSample(2))) + 6);
    const int width = metrics.horizontalAdvance(tableQ(m_model.ColumnSample(m_model.SymbolMode()))) + 6;
    for (int c = 1; c <= m_model.ColumnCount(); ++c)
        raumgrid->SetColWidth(c, width);
    const int h = metrics.height();
    // Entries below each other need one line each, while entries side by side need a single line.
    // With a font height of 14 and three lines, a table row becomes 14 * 3 + 2 = 44 high and a
    // heading row 16.
    const int lines = m_model.Below() ? m_model.LinesOfMode(m_model.SymbolMode()) : 1;
    for (int r = 0; r < raumgrid->GetRowCount(); ++r)
        raumgrid->SetRowHeight(r, r < 2 ? h + 2 : h * lines + 2);
    showCurrentCell();
}

// Draws the crosshair, then the row mark, then the cell marks, and repaints once at the end.
// fillCells ends with this call, so they are drawn over freshly filled cells.
void TPlanTabForm::showCurrentCell()
{
    m_model.ShowCrosshair(*raumgrid, raumgrid->Col(), raumgrid->Row());
    if (m_model.MarkedRow() > 0) {
        // The number is saved before the mark is cleared. MarkedRow counts table rows but MarkRow
        // expects a grid row, so table row 3 is passed as 4.
        const int marked = m_model.MarkedRow();
        m_model.ClearRowMark();
        m_model.MarkRow(*raumgrid, marked + 1);
    }
    m_model.DrawMarks(*raumgrid);
    raumgrid->Repaint();
}

// The common end of the edits; changed tells whether the plan was altered. The row mark is dropped
// in either case, so a marked row serves for one command only.
void TPlanTabForm::afterChange(bool changed)
{
    m_model.ClearRowMark();
    // Undo, reset and a swap clear the marks.
    updateSwapButton();
    if (changed)
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    // The refresh message can lead to closeWithMessage, which sets m_closing, so the flag is
    // tested after the broadcast and not before it. The grid is refilled even without a change,
    // which redraws it without the row mark.
    if (!m_closing)
        fillCells(true);
}

void TPlanTabForm::refreshFromPlan()
{
    if (m_closing)
        return;
    // A replaced plan record, or rows whose numbers the plan no longer has, would make the
    // table read entities that are gone.
    if (programState().AktuellerPlan != m_openPlan || !m_model.RowsValid()) {
        closeWithMessage();
        return;
    }
    fillCells(true);
}

void TPlanTabForm::closeWithMessage()
{
    // Set before the message box, so that a refresh arriving while the box is open returns at once
    // and does not open a second one. It also keeps closeEvent from announcing a change.
    m_closing = true;
    ShowPlainMessage("Ung\xFCltiger Eintrag in Tabelle!\rDie Tabelle wird geschlossen!");
    close();
}

// Keeps the tool button and the menu entry in step. It has to be called whenever the cell marks
// may have changed.
void TPlanTabForm::updateSwapButton()
{
    TauschSpeedbtn->setEnabled(m_model.MaySwapRooms());
    TauschItem->setEnabled(m_model.MaySwapRooms());
}

void TPlanTabForm::showRoomMode()
{
    Label1->setText(tableQ(m_multipleOccupancy ? " Raummodus: Mehrfachbelegung " : " Raummodus: Einfachbelegung "));
    // Multiple occupancy stands out in white on red; single occupancy looks like the tool bar.
    const QPalette plain = CoolBar1->palette();
    QPalette palette = plain;
    palette.setColor(QPalette::Window, m_multipleOccupancy ? QColor(Qt::red) : plain.color(QPalette::Button));
    palette.setColor(QPalette::WindowText, m_multipleOccupancy ? QColor(Qt::white) : plain.color(QPalette::WindowText));
    Label1->setPalette(palette);
}

void TPlanTabForm::showRoomSwapTests()
{
    Raumtausch->setText(
        tableQ(programState().Settings.Raumtausch ? "Tests beim Raumtausch ausschalten" : "Tests beim Raumtausch aktivieren"));
}

// Asks the main plan to show an entity. The kind travels in the high byte and the slot in the low
// byte: class row kind 1 with slot 7 gives 1 * 256 + 7 = 263. The slot must therefore stay below
// 256. Slot 0 asks for the entity without a particular slot.
void TPlanTabForm::showInMainPlan(int entity, int kind, int slot)
{
    if (kind == RoomRow && slot != 0) {
        // A room cell leads to the plan of a teacher who occupies the room at that slot. The
        // message then carries kind 2, so slot 7 gives 0x200 + 7 = 519. For a free room nothing is
        // sent.
        const int occupant = GetRoomOccupant(m_model.plan(), static_cast<std::size_t>(entity), static_cast<std::size_t>(slot), 1);
        if (occupant > 0)
            BroadcastFormMessage(MsgKLZeigen, static_cast<std::uint16_t>(0x200 + slot), occupant);
        return;
    }
    BroadcastFormMessage(MsgKLZeigen, static_cast<std::uint16_t>(kind * 256 + slot), entity);
}

// --- commands ---

void TPlanTabForm::ChooseAnew()
{
    if (!m_model.MayChooseAnew())
        return;
    TAuswahlMenge set{};
    // If the selection returns false, the table keeps its rows.
    if (!SelectEntitySet(m_model.plan(), static_cast<TKLRArt>(m_model.Kind()), set))
        return;
    const TAuswahlMenge none{};
    const int kind = m_model.Kind();
    // The chosen set goes to the one argument that fits the kind. For kind 2 it becomes the
    // teachers, and classes and rooms are passed empty, so the old rows are not carried over.
    BuildTable(kind, kind == 1 ? set : none, kind == 2 ? set : none, kind == 3 ? set : none, false);
}

void TPlanTabForm::AddEntities(int kind)
{
    TAuswahlMenge set{};
    if (!SelectEntitySet(m_model.plan(), static_cast<TKLRArt>(kind), set))
        return;
    // The kind is that of the new rows, not of the table. The rows are added to those already
    // shown, whereas ChooseAnew replaces them.
    m_model.AddRows(static_cast<std::uint8_t>(kind), set);
    fillCells(true);
}

void TPlanTabForm::RemoveMarkedRowCommand()
{
    if (!m_model.RemoveMarkedRow())
        return;
    // Keeps the current cell inside the shorter table. With four rows left, the last grid row is
    // 5, so a current cell in row 6 moves up to 5. If no row is left, the cell stays where it is.
    if (raumgrid->Row() > m_model.RowCount() + 1 && m_model.RowCount() > 0)
        raumgrid->SetCurrentCell(raumgrid->Col(), m_model.RowCount() + 1);
    fillCells(true);
}

namespace {

// A cell of the table as slot, row kind and entity number; 0 in slot or entity means that the cell
// stands for nothing that can be edited.
struct CurrentCell {
    int slot = 0, kind = 0, entity = 0;
};

// The result of EvaluateCell is not passed on; callers test entity and slot instead, which start
// at 0.
CurrentCell currentOf(const PlanTableModel& model, const TFarbGrid_dyn& grid)
{
    CurrentCell c;
    model.EvaluateCell(grid.Col(), grid.Row(), c.slot, c.kind, c.entity);
    return c;
}

} // namespace

void TPlanTabForm::DeleteCommand()
{
    const CurrentCell c = currentOf(m_model, *raumgrid);
    // A marked row is enough for the command, wherever the current cell is. Without one, the cell
    // must name both an entity and a slot. LockCommand follows the same rule.
    if (m_model.MarkedRow() == 0 && (c.entity == 0 || c.slot == 0))
        return;
    afterChange(DeleteInPlanTable(m_model, c.kind, c.entity, c.slot));
}

void TPlanTabForm::LockCommand()
{
    const CurrentCell c = currentOf(m_model, *raumgrid);
    if (m_model.MarkedRow() == 0 && (c.entity == 0 || c.slot == 0))
        return;
    afterChange(LockInPlanTable(m_model, c.kind, c.entity, c.slot));
}

// Offers what can be set in the current cell. The popup returns at once and the choice comes
// later, so each action carries its own copy of the cell and value and is not affected if the
// current cell moves meanwhile.
void TPlanTabForm::SetMenuCommand(const QPoint& at)
{
    const CurrentCell c = currentOf(m_model, *raumgrid);
    if (c.entity == 0 || c.slot == 0)
        return;
    m_setMenu->clear();
    const auto items = m_model.SetMenu(c.kind, c.entity, c.slot);
    // Long lists run on in columns of ten, as the menu is read from left to right.
    QMenu* column = m_setMenu;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // With 25 items, 0 to 9 stand in the menu itself, 10 to 19 in a first submenu and 20 to 24
        // in a second. Both submenus hang from the main menu and are not nested in each other.
        if (i > 0 && i % 10 == 0)
            column = m_setMenu->addMenu(tableQ("weitere ..."));
        const std::int32_t value = items[i].value;
        column->addAction(tableQ(items[i].text), this, [this, c, value] {
            afterChange(SetInPlanTable(m_model, c.kind, c.entity, c.slot, value));
        });
    }
    if (!items.empty())
        m_setMenu->popup(at);
}

void TPlanTabForm::MarkCommand()
{
    const CurrentCell c = currentOf(m_model, *raumgrid);
    if (c.entity == 0 || c.slot == 0)
        return;
    m_model.ToggleMark(c.entity, c.slot, c.kind);
    updateSwapButton();
    showCurrentCell();
}

void TPlanTabForm::ClearMarksCommand()
{
    // The model keeps cell marks and the row mark apart, so both have to be cleared.
    m_model.ClearMarks();
    m_model.ClearRowMark();
    updateSwapButton();
    showCurrentCell();
}

void TPlanTabForm::SwapCommand()
{
    if (!m_model.MaySwapRooms())
        return;
    // The teacher each marked cell shows; a free, locked or special-hour cell shows none.
    int shown[2] = {0, 0};
    for (std::size_t i = 0; i < 2; ++i) {
        const PlanTableMark& mark = m_model.Marks()[i];
        const int col = m_model.ColumnOfSlot(mark.slot);
        const int row = m_model.GridRowOf(mark.entity, mark.kind);
        // A marked cell may no longer be on display, for instance when fewer periods are shown.
        // Both marks are checked before the swap starts, so a missing one leaves the plan
        // untouched.
        if (col <= 0 || row <= 1)
            return;
        // Negative cell values do not stand for a teacher and become 0, the value for none.
        shown[i] = std::max(raumgrid->GetCellValue(col, row), 0);
    }
    const bool changed = SwapRoomsInPlanTable(m_model, shown[0], shown[1]);
    updateSwapButton();
    afterChange(changed);
    if (!changed)
        showCurrentCell();
}

// Changes only the window's own flag and label, not the plan. DropCell hands the flag on when a
// room occupancy is dragged.
void TPlanTabForm::ToggleRoomMode()
{
    m_multipleOccupancy = !m_multipleOccupancy;
    showRoomMode();
}

void TPlanTabForm::ToggleRoomSwapTests()
{
    programState().Settings.Raumtausch = !programState().Settings.Raumtausch;
    showRoomSwapTests();
}

void TPlanTabForm::UndoCommand()
{
    afterChange(UndoInPlanTable(m_model));
}

void TPlanTabForm::ResetCommand()
{
    afterChange(ResetPlanTable(m_model));
}

// Called with a mode from the menu or with the present mode plus or minus one. Columns are resized
// through fillCells, because their width depends on the mode.
void TPlanTabForm::SetSymbolModeCommand(int mode)
{
    m_model.ClearRowMark();
    if (m_model.SetSymbolMode(mode))
        fillCells(true);
}

void TPlanTabForm::SetBelowCommand(bool below)
{
    (below ? Untereinander : Nebeneinander)->setChecked(true);
    if (m_model.SetBelow(below))
        fillCells(true);
}

void TPlanTabForm::MorePeriodsCommand()
{
    m_model.ClearRowMark();
    // The number of periods changes the number of columns, so a successful step needs a complete
    // fill.
    if (m_model.MorePeriods())
        fillCells(true);
}

// The workbook holds the table as the window shows it.
void TPlanTabForm::exportTable()
{
    ExportGridToExcel(this, *raumgrid, "Tabelle", "Plantabelle.xlsx");
}

void TPlanTabForm::FewerPeriodsCommand()
{
    m_model.ClearRowMark();
    if (m_model.FewerPeriods())
        fillCells(true);
}

// Adjusting works in both directions: while it is on, changes in the main plan rebuild tables of
// kind 4 and 5, and clicks in this table make the main plan show the clicked entity. Switching it
// changes only the texts here; the rows follow with the next message.
void TPlanTabForm::ToggleAdjusting()
{
    m_model.SetAdjusting(!m_model.Adjusting());
    AutomatischeAnpassung1->setText(tableQ(m_model.AdjustingMenuText()));
    StatusPanels[0]->setText(tableQ(m_model.AdjustingStatusText()));
}

// --- the grid ---

void TPlanTabForm::CellClicked(int col, int gridRow)
{
    // eventFilter swallows mouse presses, so the grid does not move its current cell by itself. A
    // click on the headings does no more than this.
    raumgrid->SetCurrentCell(col, gridRow);
    if (gridRow < 2)
        return;
    int slot = 0, kind = 0, entity = 0;
    if (col == 0) {
        // A click on a name shows the entity as a whole, hence slot 0. Rooms are left out because
        // showInMainPlan finds its teacher through a slot. The row mark stays, unlike after a
        // click on a cell.
        const PlanTableRow* row = m_model.RowOfGridRow(gridRow);
        if (row && m_model.Adjusting() && row->kind != RoomRow)
            showInMainPlan(row->entity, row->kind, 0);
        showCurrentCell();
        return;
    }
    if (!m_model.EvaluateCell(col, gridRow, slot, kind, entity)) {
        ShowPlainMessage("Programmfehler PlTab 1");
        return;
    }
    if (m_model.Adjusting())
        showInMainPlan(entity, kind, slot);
    StatusPanels[1]->setText(tableQ(m_model.CellPlaceText(kind, entity, slot)));
    StatusPanels[2]->setText(tableQ(m_model.CellContentText(kind, entity, slot)));
    m_model.ClearRowMark();
    showCurrentCell();
}

void TPlanTabForm::CellRightClicked(int col, int gridRow, const QPoint& globalAt)
{
    if (gridRow < 2)
        return;
    if (col == 0) {
        // Marking a row drops the cell marks, so the swap command has to be switched off along
        // with them.
        m_model.ClearMarks();
        updateSwapButton();
        m_model.MarkRow(*raumgrid, gridRow);
        raumgrid->Repaint();
        return;
    }
    int slot = 0, kind = 0, entity = 0;
    if (!m_model.EvaluateCell(col, gridRow, slot, kind, entity))
        return;
    const tdaten2& p = m_model.plan();
    const std::string place = GetEntityShortName(p, static_cast<TKLRArt>(kind), static_cast<std::size_t>(entity)) + " " +
                              FormatSlotShortLabel(p, static_cast<std::size_t>(slot));
    // Special hours are set for teachers only, so both entries are hidden in class and room rows.
    m_contextSpecial->setVisible(kind == TeacherRow);
    m_contextSpecialAll->setVisible(kind == TeacherRow);
    const std::int32_t shown = raumgrid->GetCellValue(col, gridRow);
    if (kind == RoomRow) {
        // In a room row this entry clears the whole occupancy of the slot, while the next one
        // removes only the teacher the cell shows. That second entry and the step to the next
        // teacher need a positive cell value.
        m_contextDelete->setText(tableQ(place + " Raumbelegung l\xF6schen"));
        m_contextDelete->setVisible(GetRoomOccupantCount(p, static_cast<std::size_t>(entity), static_cast<std::size_t>(slot)) > 0);
        const bool user = shown > 0;
        m_contextRoomUser->setVisible(user);
        m_contextNext->setVisible(user);
        if (user)
            m_contextRoomUser->setText(tableQ(place + " Raumbelegung durch " +
                                              GetEntityShortName(p, TeacherRow, static_cast<std::size_t>(shown)) + " l\xF6schen"));
    } else {
        m_contextRoomUser->setVisible(false);
        m_contextNext->setVisible(false);
        m_contextDelete->setText(tableQ(place + " l\xF6schen"));
        m_contextDelete->setVisible(GetEntityEntryAtSlot(p, static_cast<std::size_t>(slot), kind, static_cast<std::size_t>(entity)) != 0);
    }
    const QPoint menuAt = globalAt + QPoint(2, 2);
    // Blocks until the menu closes; a null result means it was dismissed, and the current cell
    // then stays where it was.
    const QAction* chosen = raumgridpopup->exec(menuAt);
    if (!chosen)
        return;
    // Must come before the branches, because LockCommand and SetMenuCommand work on the current
    // cell and not on the one clicked here.
    raumgrid->SetCurrentCell(col, gridRow);
    if (chosen == m_contextMark) {
        m_model.ToggleMark(entity, slot, kind);
        updateSwapButton();
        showCurrentCell();
    } else if (chosen == m_contextDelete) {
        // Only this cell, whatever row is marked.
        m_model.ClearRowMark();
        afterChange(DeleteCellInPlanTable(m_model, kind, entity, slot));
    } else if (chosen == m_contextNext) {
        // The cell keeps the chosen teacher while it is filled without a refresh.
        raumgrid->SetCellValue(col, gridRow, m_model.NextRoomUser(entity, slot, shown));
        fillCells(false);
    } else if (chosen == m_contextRoomUser) {
        afterChange(DeleteShownRoomUser(m_model, entity, slot));
    } else if (chosen == m_contextLock) {
        LockCommand();
    } else if (chosen == m_contextSet) {
        SetMenuCommand(globalAt + QPoint(30, 20));
    } else if (chosen == m_contextSpecial || chosen == m_contextSpecialAll) {
        m_setMenu->clear();
        const bool forAll = chosen == m_contextSpecialAll;
        for (const auto& item : m_model.SpecialHourMenu()) {
            // The action runs after this method has returned, so everything it needs is captured
            // by value.
            const std::int32_t value = item.value;
            m_setMenu->addAction(tableQ(item.text), this, [this, slot, entity, value, forAll] {
                if (!forAll) {
                    afterChange(SetInPlanTable(m_model, TeacherRow, entity, slot, value));
                    return;
                }
                // Each teacher of the table gets the hour as an action of its own.
                const std::vector<PlanTableRow> rows = m_model.Rows();
                // The loop walks a copy of the rows, since afterChange may announce a refresh and
                // refill the table between two teachers.
                for (const PlanTableRow& row : rows)
                    if (row.kind == TeacherRow)
                        afterChange(SetInPlanTable(m_model, TeacherRow, row.entity, slot, value));
            });
        }
        if (!m_setMenu->isEmpty())
            m_setMenu->popup(globalAt + QPoint(30, 20));
    }
}

// Carries out a drag if the model's rules accept it. The result tells whether the drop was
// accepted, not whether the plan changed.
bool TPlanTabForm::DropCell(int fromCol, int fromRow, int toCol, int toRow)
{
    if (!PlanTableAcceptsDrop(m_model, fromCol, fromRow, toCol, toRow))
        return false;
    // In a table of rooms the target row counts: dragging from column 4, row 2 to row 5 moves the
    // occupancy to another room, and the target column is not passed on. In the other tables the
    // target column counts, so the entry moves to another slot.
    if (m_model.Kind() == 3) {
        const int shown = raumgrid->GetCellValue(fromCol, fromRow);
        afterChange(MoveRoomInPlanTable(m_model, fromCol, fromRow, toRow, shown, m_multipleOccupancy));
        return true;
    }
    afterChange(MoveInPlanTable(m_model, fromCol, fromRow, toCol));
    return true;
}

// Replaces the grid's own handling of presses and releases, which are consumed here by returning
// true. Other events, and those of the status panel, go on to the base class.
bool TPlanTabForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StatusPanels[0] && event->type() == QEvent::MouseButtonPress) {
        const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
        if (x >= 2 && x <= StatusPanels[0]->width())
            ToggleAdjusting();
    }
    if (watched == raumgrid->viewport()) {
        const auto type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint pos = mouse->position().toPoint();
            int col = -1, row = -1;
            const bool onCell = raumgrid->MouseToCell(pos.x(), pos.y(), col, row);
            if (type == QEvent::MouseButtonPress) {
                if (mouse->button() == Qt::RightButton) {
                    if (onCell)
                        CellRightClicked(col, row, mouse->globalPosition().toPoint());
                    return true;
                }
                // A drag may start only in a table row, not in the headings. The click is handled
                // on the press, so the cell is already current when the drag begins.
                m_pressed = onCell && row >= 2;
                m_pressCol = col;
                m_pressRow = row;
                if (onCell)
                    CellClicked(col, row);
                return true;
            }
            // Releasing on another cell is a drop: press at column 3, row 4 and release at column
            // 3, row 6 calls DropCell(3, 4, 3, 6). Releasing on the same cell remains a plain
            // click.
            if (m_pressed && onCell && (col != m_pressCol || row != m_pressRow))
                DropCell(m_pressCol, m_pressRow, col, row);
            m_pressed = false;
            return true;
        }
    }
    return FormWindow<QMainWindow>::eventFilter(watched, event);
}

void TPlanTabForm::closeEvent(QCloseEvent* event)
{
    saveSettings();
    // Worked out before m_closing is set below, since it reads that flag. No refresh is announced
    // when the table closes over an invalid row or when another plan has become current.
    const bool announce = !m_closing && programState().AktuellerPlan == m_openPlan;
    // Set before the broadcast, so this window's own refresh handler does not fill a grid that is
    // about to go.
    m_closing = true;
    m_setMenu->clear();
    // The table's changes are in the open plan already; the other views show them.
    if (announce)
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    FormWindow<QMainWindow>::closeEvent(event);
}

// Opens a table for kinds 1 to 6 and returns null for others. The rows are built before the window
// is shown. A modal table blocks the other windows, but the call still returns at once, and the
// window deletes itself on closing.
TPlanTabForm* ShowPlanTableForSets(QWidget* owner, tdaten2& plan, int kind, const TAuswahlMenge& classes,
                                   const TAuswahlMenge& teachers, const TAuswahlMenge& rooms, bool modal)
{
    if (kind < 1 || kind > 6)
        return nullptr;
    auto* window = new TPlanTabForm(owner, plan);
    window->BuildTable(kind, classes, teachers, rooms, true);
    if (modal)
        window->setWindowModality(Qt::ApplicationModal);
    window->show();
    return window;
}

// Shortcut for tables with a single set of entities. Only kinds 1 to 3 use the set; kinds 4 to 6
// would open with all three sets empty.
TPlanTabForm* ShowPlanTable(QWidget* owner, tdaten2& plan, int kind, const TAuswahlMenge& set, bool modal)
{
    const TAuswahlMenge none{};
    return ShowPlanTableForSets(owner, plan, kind, kind == 1 ? set : none, kind == 2 ? set : none,
                                kind == 3 ? set : none, modal);
}

// Puts the opener into the view services, so that code there can open a table without knowing this
// window class. It has to run before planTable is first called, and the window pointer is not
// passed back to such callers.
void InstallPlanTableOpener()
{
    viewServices().planTable = [](QWidget* owner, tdaten2& plan, int kind, const TAuswahlMenge& classes,
                                  const TAuswahlMenge& teachers, const TAuswahlMenge& rooms, bool modal) {
        ShowPlanTableForSets(owner, plan, kind, classes, teachers, rooms, modal);
    };
}

} // namespace korva
