/*
 * Shows the lesson stack in a window of its own, from which entries are put back into the plan and
 * onto which placed lessons are dragged to take them out. The stack object holds the entries and
 * the list box mirrors them, a row number serving as entry index, so a change to the plan is
 * followed by Rebuild and then showLines. Selecting a row makes that entry the pending placing in
 * the main window's class or teacher grid, and the shared flag StapelQuelle records that it came
 * from here. StapelStarten has to run first: Refresh and CloseStack do nothing while no stack is
 * open.
 */
#include "plannerui/qt_lesson_stack.h"

#include "plannerui/qt_main_plan_window.h"

#include "planviews/view_services.h"
#include "planviews/qt_coloured_list_boxes.h"
#include "planviews/qt_interactive_plan_grid.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_plan_cursors.h"
#include "planviews/qt_plan_drag.h"

#include "placement/plan_commands.h"

#include "plandata/form_messages.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/qt_form_window.h"
#include "platform/qt_text.h"
#include "platform/window_placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>

namespace korva {

namespace {

QString stackQ(const std::string& text)
{
    return platform::toQString(text);
}

// The parent owns the button. Without a focus policy a click leaves the keyboard focus where it
// was.
QPushButton* stackButton(const char* name, const char* caption, QWidget* parent)
{
    auto* b = new QPushButton(stackQ(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

constexpr int kMargin = 8;

} // namespace

TStapelform::TStapelform(THauptplan& owner, tdaten2& plan) : TKNForm(&owner), m_owner(owner), m_plan(&plan)
{
    setObjectName(QStringLiteral("Stapelform"));
    setWindowFlag(Qt::Window, true);
    // No border icons: the stack is closed by its button or by the main plan window's command.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~(Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint));
    setWindowTitle(QStringLiteral("Stapel"));
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("central"));
    setCentralWidget(central);

    StapelListBox = new QListWidget(central);
    StapelListBox->setObjectName(QStringLiteral("StapelListBox"));
    // A fixed-pitch font, so that the columns of the entries line up.
    QFont listFont(QStringLiteral("Courier New"));
    // The style hint lets Qt choose another typewriter font where Courier New is not installed.
    listFont.setStyleHint(QFont::TypeWriter);
    listFont.setPixelSize(13);
    StapelListBox->setFont(listFont);
    StapelListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    StapelListBox->setAcceptDrops(true);
    StapelListBox->viewport()->setAcceptDrops(true);
    // Mouse and drop events of an item view arrive at its viewport, not at the list box itself, so
    // the filter has to sit there.
    StapelListBox->viewport()->installEventFilter(this);
    // The list's own dragging stays off, because eventFilter starts the drag itself with the
    // plan's drag data and cursor.
    StapelListBox->setDragEnabled(false);

    // The literal is split after the escape because a hex escape takes in all hex digits that
    // follow: written in one piece, the "e" of "en" would become part of the character code. The
    // same holds for the "c" after \xFC below.
    StapelCloseBtn = stackButton("StapelCloseBtn", "Schlie\xDF" "en", central);
    deaktBtn = stackButton("deaktBtn", "Einheit deaktiv.", central);
    ResetBtn = stackButton("ResetBtn", "Alle Stapelaktionen r\xFC" "ckg\xE4ngig machen", central);
    ResetBtn->setToolTip(ResetBtn->text());
    helpbtn = stackButton("helpbtn", "&Hilfe", central);

    connect(StapelCloseBtn, &QPushButton::clicked, this, [this] { CloseStack(); });
    connect(deaktBtn, &QPushButton::clicked, this, [this] { DeactivateUnit(); });
    connect(ResetBtn, &QPushButton::clicked, this, [this] { UndoAllActions(); });
    connect(helpbtn, &QPushButton::clicked, this, [] { ShowManualTopic("k_stapel.html"); });
    connect(StapelListBox, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { VPanelsetzen(StapelListBox->row(item)); });

    onFormMessage(MsgStapelRefresh, [this](platform::FormMessage&) { Refresh(); });
    resize(320, 240);
}

// Ends a stack that is still open when the window is destroyed without CloseStack; no question is
// asked here.
TStapelform::~TStapelform()
{
    if (m_stack.IsOpen())
        m_stack.Stop();
}

// The kind of the grid that currently takes input, or 0 when there is none. Rebuild receives it
// together with the plan.
int TStapelform::inputKind() const
{
    const tstundenplan* grid = tstundenplan::ActiveInputPlan();
    return grid ? grid->art() : 0;
}

void TStapelform::StapelStarten(int klasse, int teacher, int slot)
{
    m_stack.Start(klasse, teacher, slot);
    viewServices().StapelQuelle = false;
    showLines();
    // Beside the lower half of the main plan window, kept wholly on the screen.
    const QRect w = m_owner.frameGeometry();
    // For a main window at left 100 and top 50, 1200 wide and 300 high, this gives left 700, top
    // 358, width 400 and height 300. The width never falls below 260, and the result is then
    // shifted onto the available area where needed.
    platform::WindowPlacement p;
    p.left = w.left() + w.width() / 2;
    p.top = w.top() + w.height() + 8;
    p.width = std::max(w.width() / 3, 260);
    p.height = p.width * 3 / 4;
    p = platform::KeepOnAvailableArea(p, platform::desktopAreaOf(*this), platform::frameOf(*this));
    move(p.left, p.top);
    resize(p.width, p.height);
    show();
    raise();
}

// Clearing the list also loses the current row, so a caller that wants a line selected must do so
// afterwards, as Refresh does.
void TStapelform::showLines()
{
    StapelListBox->clear();
    for (const std::string& line : m_stack.Lines(*m_plan))
        StapelListBox->addItem(stackQ(line));
}

void TStapelform::Refresh()
{
    if (!m_stack.IsOpen())
        return;
    m_stack.Rebuild(*m_plan, inputKind());
    showLines();
    // Only with this setting does the newest unit become the pending placing at once; a negative
    // index means that there is no unit entry to select.
    if (m_stack.Count() > 0 && programState().Settings.Stapelsofort)
        if (const int newest = m_stack.NewestUnitEntry(); newest >= 0)
            VPanelsetzen(newest);
}

// Makes entry i the pending placing: it activates the matching grid, sets the grid's source to the
// entry's code and places the drag panel at the entry's slot. Art 1 uses the class grid and Art 2
// the teacher grid; any other kind is only selected in the list.
void TStapelform::VPanelsetzen(int i)
{
    // Also catches the -1 that a list box returns for a position without a line.
    if (i < 0 || i >= m_stack.Count())
        return;
    StapelListBox->setCurrentRow(i);
    // A copy, so it stays valid even if one of the calls below causes the stack to be rebuilt.
    const lessonstack::TStapelEintrag e = m_stack.Entries()[static_cast<std::size_t>(i)];
    const bool unit = e.Code > 0;
    if (e.Art == 1) {
        tstundenplan* grid = m_owner.kplan1;
        m_owner.SetClassPlanActive(true);
        grid->SetActive(true);
        viewServices().inputPlan = grid;
        grid->Vsetzaendern(unit ? 6 : 18, e.Code, 16);
        // DropDragPanel acts only while this flag is set.
        viewServices().StapelQuelle = true;
        m_owner.VPanelPlatzieren(1, e.Slot);
    } else if (e.Art == 2) {
        tstundenplan* grid = m_owner.lplan1;
        // The teacher grid changes only to a number that exists in the plan, and not when it
        // already shows that teacher.
        if (grid->KLR() != e.Nummer && e.Nummer >= 1 && e.Nummer <= m_plan->LehrerZahl)
            grid->ShowOtherEntity(e.Nummer);
        m_owner.SetClassPlanActive(false);
        grid->SetActive(true);
        viewServices().inputPlan = grid;
        grid->Repaint();
        m_owner.RefreshRemarks(3);
        grid->Vsetzaendern(unit ? 7 : 28, e.Code, 16);
        viewServices().StapelQuelle = true;
        m_owner.VPanelPlatzieren(2, e.Slot);
    }
    // A room's special entry cannot be put back from here.
}

// Clears the class grid's source, its cursor and the list selection. The stack and the plan stay
// as they are.
void TStapelform::DeactivateUnit()
{
    m_owner.kplan1->Vsetzaendern(6, kNoSource, 1);
    m_owner.kplan1->SetCursorNow(kCursorDefault);
    StapelListBox->setCurrentRow(-1);
    StapelListBox->clearSelection();
}

// The plan is put back first, because Rebuild works out the entries from it. The broadcast comes
// last, when list and start view already match the restored plan. The stack stays open.
void TStapelform::UndoAllActions()
{
    m_stack.UndoAll(*m_plan);
    m_stack.Rebuild(*m_plan, inputKind());
    showLines();
    restoreStartView();
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
}

// Returns the main window to the class, slot and teacher kept in the stack. A 0 means that nothing
// was recorded, and the upper limits skip numbers beyond the plan's present count.
void TStapelform::restoreStartView()
{
    if (!m_owner.isVisible())
        return;
    if (m_stack.StartKlasse != 0 && m_stack.StartKlasse <= m_plan->KlassenZahl) {
        m_owner.kplan1->ShowOtherEntity(m_stack.StartKlasse);
        if (m_stack.StartSlot != 0)
            m_owner.kplan1->tsakt = static_cast<std::uint8_t>(m_stack.StartSlot);
    }
    if (m_stack.StartLehrer != 0 && m_stack.StartLehrer <= m_plan->LehrerZahl)
        m_owner.lplan1->ShowOtherEntity(m_stack.StartLehrer);
    // Read back from the grids rather than from the start values, so they are right even where a
    // grid was not switched.
    viewServices().HauptplanKlasse = m_owner.kplan1->KLR();
    viewServices().HauptplanLehrer = m_owner.lplan1->KLR();
}

// Works from the active grid's pressed slot, not from the drag data, and needs a source as well as
// a pressed slot. The stack is rebuilt only if an entry was really removed; the pressed state is
// cleared and the plans are refreshed in either case.
void TStapelform::TakeOutPressedLesson()
{
    tstundenplan* grid = tstundenplan::ActiveInputPlan();
    if (!grid || grid->Source() == 0 || grid->Source() == kNoSource || grid->PressedSlot() == 0)
        return;
    if (RemoveEntryAt(*m_plan, grid->art(), grid->KLR(), grid->PressedSlot()).done) {
        m_stack.Rebuild(*m_plan, inputKind());
        showLines();
    }
    if (m_owner.Listenmodus == 5)
        m_owner.DringendLB->ClearItems();
    grid->Setvakt(0);
    // For a grid of kind 1 this gives 6 and for kind 2 it gives 7, the numbers VPanelsetzen uses
    // for units.
    grid->Vsetzaendern(grid->art() + 5, kNoSource, 0);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    grid->setFocus();
}

// Dropping the panel back on the list only cancels the pending placing; the plan is not changed.
// Clearing the flag makes a second call do nothing.
void TStapelform::DropDragPanel()
{
    if (!viewServices().StapelQuelle)
        return;
    m_owner.vPanel_k->hide();
    m_owner.vpanel_l->hide();
    viewServices().StapelQuelle = false;
    m_owner.kplan1->Vsetzaendern(6, kNoSource, 16);
}

// Returns false only when the user declines the question. It is asked only while entries are left,
// so an empty stack closes at once.
bool TStapelform::CloseStack()
{
    if (!m_stack.IsOpen())
        return true;
    if (m_stack.Count() > 0) {
        platform::Message m;
        m.text = "Stapel wirklich schlie\xDF" "en ?";
        m.icon = platform::MessageIcon::Question;
        m.buttons = {platform::Button::Yes, platform::Button::No};
        if (platform::dialogs().message(m) != platform::Button::Yes)
            return false;
    }
    viewServices().StapelQuelle = false;
    m_stack.Stop();
    m_owner.kplan1->Vsetzaendern(0, kNoSource, 16);
    m_owner.kplan1->SetCursorNow(kCursorDefault);
    // Reads the start values after Stop, so it depends on Stop leaving them in place.
    restoreStartView();
    if (m_owner.isVisible()) {
        for (tstundenplan* grid : {m_owner.kplan1, m_owner.lplan1})
            grid->UpdateView(refresh::AllButFonts);
        m_owner.kplan1->setFocus();
    }
    // Lets closeEvent accept a close without going through CloseStack again.
    m_closing = true;
    hide();
    emit stackClosed();
    return true;
}

void TStapelform::closeEvent(QCloseEvent* event)
{
    if (m_closing || CloseStack()) {
        event->accept();
        return;
    }
    // The user wants to keep the stack, so the window stays open.
    event->ignore();
}

void TStapelform::resizeEvent(QResizeEvent* event)
{
    TKNForm::resizeEvent(event);
    layoutControls();
}

// With a client area of 320 by 240, buttons 120 wide and all heights 24, the three buttons stand
// at x 192 and y 8, 36 and 64, the reset button at y 208 with width 304, and the list is 176 by
// 184. The limits at 0 prevent negative sizes in a very small window.
void TStapelform::layoutControls()
{
    QWidget* client = centralWidget();
    const int w = client->width();
    const int h = client->height();
    const QFontMetrics metrics(deaktBtn->font());
    // The caption of deaktBtn sets the width of all three buttons in the column.
    const int buttonWidth = metrics.horizontalAdvance(deaktBtn->text()) + 16 + 16;
    const int buttonHeight = deaktBtn->sizeHint().height();
    const int right = w - kMargin - buttonWidth;
    int top = kMargin;
    for (QPushButton* b : {deaktBtn, StapelCloseBtn, helpbtn}) {
        b->setGeometry(right, top, buttonWidth, buttonHeight);
        top += buttonHeight + 4;
    }
    const int resetHeight = ResetBtn->sizeHint().height();
    ResetBtn->setGeometry(kMargin, h - kMargin - resetHeight, std::max(0, w - 2 * kMargin), resetHeight);
    StapelListBox->setGeometry(kMargin, kMargin, std::max(0, right - 2 * kMargin),
                               std::max(0, h - resetHeight - 4 * kMargin));
}

void TStapelform::startListDrag()
{
    m_mayDrag = false;
    auto* drag = new QDrag(StapelListBox);
    drag->setMimeData(MakePlanDragData(StapelListBox, PlanDragSourceKind::UnitList));
    drag->setDragCursor(PlanCursorPixmap(kCursorMoveLesson), Qt::MoveAction);
    // Blocks until the drag has ended, so the message below is sent after the drop or the
    // cancellation. The permission to drag is withdrawn beforehand, so a later mouse move cannot
    // start another drag without a new press.
    drag->exec(Qt::MoveAction);
    drag->deleteLater();
    BroadcastFormMessage(MsgZiehenEnde, 0, 0);
}

// Returning false passes the event on to the list, which still selects and reports clicks; true
// keeps it from the list.
bool TStapelform::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != StapelListBox->viewport())
        return TKNForm::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        // A press on the empty part of the list never starts a drag.
        m_mayDrag = press->button() == Qt::LeftButton && StapelListBox->indexAt(press->position().toPoint()).isValid();
        m_pressAt = press->position().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        // Horizontal and vertical movement are added: with a start distance of 10, moving 6 across
        // and 5 down is enough.
        if (m_mayDrag && (move->buttons() & Qt::LeftButton) &&
            (move->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            // The pressed line is the pending placing before the drag starts.
            VPanelsetzen(StapelListBox->indexAt(m_pressAt).row());
            startListDrag();
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        m_mayDrag = false;
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // A drag enter event is derived from the drag move event, so one cast serves both cases.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const PlanDragSource source = ReadPlanDragData(drag->mimeData(), drag->source());
        const tstundenplan* grid = tstundenplan::ActiveInputPlan();
        const bool fromPlan = grid && source.isFrom(grid);
        const bool fromPanel = source.isFrom(m_owner.vPanel_k) || source.isFrom(m_owner.vpanel_l);
        // Only the active input grid and the main window's two panels are accepted; a line of this
        // list dragged over itself is refused.
        if (fromPlan || fromPanel)
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const PlanDragSource source = ReadPlanDragData(drop->mimeData(), drop->source());
        // A panel holds a placing not yet made, so it is just cancelled, while a drag from the
        // grid is a lesson in the plan and is removed from it.
        if (source.isFrom(m_owner.vPanel_k) || source.isFrom(m_owner.vpanel_l))
            DropDragPanel();
        else if (const tstundenplan* grid = tstundenplan::ActiveInputPlan(); grid && source.isFrom(grid))
            TakeOutPressedLesson();
        drop->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

} // namespace korva
