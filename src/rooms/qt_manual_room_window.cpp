/*
 * Shows a dialog for giving rooms by hand to the placed hours of a teaching unit.
 * ShowManualRoomWindow builds the window on its stack, ShowForUnits opens the session for a unit,
 * and the dialog then runs modally. The booking state lives in m_session: handlers change it and
 * then call Refresh, which redraws hours, captions, button states, room colours and the room's
 * plan from it. A search takes a side path, with its proposals kept in m_proposals until one is
 * applied. Destroying the window tells the other plan windows to refresh and writes the settings
 * to the ini file.
 */
#include "rooms/qt_manual_room_window.h"

#include "rooms/qt_room_conflict_dialog.h"

#include "planviews/qt_selection_window.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_single_plan_window.h"
#include "planviews/qt_week_plan_grid.h"
#include "planviews/view_services.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_messages.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/plain_message.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

namespace {

// Section of the main ini file for the window placement, the splitter sizes and the criteria bits.
// The colours are read from a different section, "Farben".
constexpr const char* kManualRoomsSection = "Raumfenster";
constexpr const char* kManualRoomsHelpPage = "k_raumvergabe_manuell.html";
// The values index both m_colours and kColourKeys, so the order here must match the order of the
// keys below. A new colour needs an entry in both places and a higher loop limit in loadSettings.
enum ColourIndex { ColourAll, ColourOpen, ColourSingle, ColourForeign, ColourCurrent };
constexpr const char* kColourKeys[] = {"RaumAlle", "RaumOffen", "RaumEinzel", "RaumFremd", "aktRaum"};

QString manualRoomsQ(const std::string& text) { return platform::toQString(text); }

// Starts with no rows, because the callers set the row count once they know their data. Cells
// can't be edited, and the columns share the width evenly.
QTableWidget* makeManualRoomsGrid(QWidget* parent, const char* name, int columns)
{
    auto* grid = new QTableWidget(0, columns, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return grid;
}

// The object name is set apart from the visible text, since Refresh later replaces the captions of
// several of these buttons. Without a hint no tooltip is set.
QPushButton* makeManualRoomsButton(QWidget* parent, const char* name, const char* text, const char* hint = nullptr)
{
    auto* b = new QPushButton(platform::toQString(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    if (hint)
        b->setToolTip(platform::toQString(hint));
    return b;
}

} // namespace

// The saved criteria go into the session before any widget exists, because buildUnitAndCriteria
// ticks its boxes from m_session.criteria(). Without an ini file the session starts with
// kDefaultRoomCriteria.
Traum1form::Traum1form(QWidget* owner, tdaten2& plan)
    : FormWindow<QDialog>(owner), m_plan(plan),
      m_session(plan, programState().MainIniFile ? static_cast<std::uint16_t>(programState().MainIniFile->ReadInteger(kManualRoomsSection, "rftests", kDefaultRoomCriteria))
                                  : kDefaultRoomCriteria)
{
    setObjectName(QString::fromLatin1(kManualRoomWindowName));
    setWindowTitle(QStringLiteral("Raumvergabe an Unterrichtseinheiten"));
    setMinimumSize(60, 50);
    // Must be set before buildHoursAndRooms, which creates RoomGrid with this many columns.
    // fillRoomGrid later uses the same number to place the rooms.
    m_columns = programState().Settings.Raumauswahl_kurz ? 10 : 12;

    auto* outer = new QVBoxLayout(this);
    auto* vertical = PartSplitter = new QSplitter(Qt::Vertical, this);
    vertical->setObjectName(QStringLiteral("PartSplitter"));
    outer->addWidget(vertical);

    // Upper part: hours and rooms on the left, unit and criteria (or search results) on the right.
    auto* upper = UpperSplitter = new QSplitter(Qt::Horizontal, vertical);
    upper->setObjectName(QStringLiteral("UpperSplitter"));
    buildHoursAndRooms(upper);
    buildUnitAndCriteria(upper);
    QLabel* legend = buildActions(vertical);

    // Needs the three splitters to exist, as it sets their sizes, and must run before the legend
    // text is made, as it may replace the values in m_colours.
    loadSettings();
    // QColor::name() gives the colour as "#rrggbb", a form the style attributes in the legend's
    // rich text accept.
    auto swatch = [this](int i) { return platform::toQColor(m_colours[i]).name(); };
    legend->setText(QStringLiteral("Farbinfo: Passend für <span style='background:%1'> alle </span> "
                                   "<span style='background:%2'> offene</span> <span style='background:%3'> "
                                   "einzelne</span> Stunde(n)")
                        .arg(swatch(ColourAll), swatch(ColourOpen), swatch(ColourSingle)));

    RoomPopup = new QMenu(this);
    RoomPopup->setObjectName(QStringLiteral("RoomPopup"));

    // Comes after the controls have received their starting values, so setting those values
    // doesn't run the handlers while the window is still being built.
    connectControls();
    setWhatsThis(QString::fromLatin1(kManualRoomsHelpPage));
}

// The placed hours of the unit and the grid of rooms.
void Traum1form::buildHoursAndRooms(QSplitter* upper)
{
    auto* left = new QWidget(upper);
    auto* leftLayout = new QVBoxLayout(left);
    HourGroup = new QGroupBox(QStringLiteral("Verplante Stunden"), left);
    HourGroup->setObjectName(QStringLiteral("HourGroup"));
    auto* hourLayout = new QVBoxLayout(HourGroup);
    // Seven hours go in a row, so hour i sits at row i / 7, column i % 7. Refresh fills the grid
    // that way and the click handler reverses it, so the 7 must be changed in all of these places
    // together.
    HourGrid = makeManualRoomsGrid(HourGroup, "HourGrid", 7);
    HourGrid->setMaximumHeight(90);
    hourLayout->addWidget(HourGrid);
    auto* detail = new QHBoxLayout;
    RoomsLabel = new QLabel(HourGroup);
    RoomsLabel->setObjectName(QStringLiteral("RoomsLabel"));
    CycleButton = makeManualRoomsButton(HourGroup, "CycleButton", "<>", "Raumeintr\xE4ge weiterschalten");
    SearchButton = makeManualRoomsButton(HourGroup, "SearchButton", "Raum suchen",
                                         "Suche nach einem Raum - mit evtl. Verschiebung von Raumbelegungen; vorher "
                                         "Raumbelegungen l\xF6schen");
    detail->addWidget(RoomsLabel);
    detail->addWidget(CycleButton);
    detail->addStretch(1);
    detail->addWidget(SearchButton);
    hourLayout->addLayout(detail);
    leftLayout->addWidget(HourGroup);
    RoomGrid = makeManualRoomsGrid(left, "RoomGrid", m_columns);
    // Makes a right click emit customContextMenuRequested, which connectControls answers with
    // RoomPopup.
    RoomGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter see the Ctrl key while this grid has the focus, for the double click that
    // books all hours.
    RoomGrid->installEventFilter(this);
    leftLayout->addWidget(RoomGrid, 1);
}

// The unit and the criteria of the room grid, or the search results in their place.
void Traum1form::buildUnitAndCriteria(QSplitter* upper)
{
    auto* right = new QWidget(upper);
    auto* rightLayout = new QVBoxLayout(right);
    UnitGroup = new QGroupBox(QStringLiteral("Einheit ausw\u00E4hlen"), right);
    UnitGroup->setObjectName(QStringLiteral("UnitGroup"));
    auto* unitLayout = new QVBoxLayout(UnitGroup);
    UnitCombo = new QComboBox(UnitGroup);
    UnitCombo->setObjectName(QStringLiteral("UnitCombo"));
    unitLayout->addWidget(UnitCombo);
    auto* unitButtons = new QHBoxLayout;
    // The literal is split after \xE4 because a hex escape takes in all hex digits that follow it.
    // Unsplit, the "c" of "chste" would become part of the escape. The same holds for the other
    // split texts in this code, such as \xDF before "en".
    NextCouplingButton = makeManualRoomsButton(UnitGroup, "NextCouplingButton", "N\xE4" "chste Einheit d. Koppl.",
                                               "N\xE4" "chster Lehr in der angezeigten Kopplung");
    OtherUnitsButton = makeManualRoomsButton(UnitGroup, "OtherUnitsButton", "Andere Einheiten ausw.");
    unitButtons->addWidget(NextCouplingButton);
    unitButtons->addWidget(OtherUnitsButton);
    unitLayout->addLayout(unitButtons);
    rightLayout->addWidget(UnitGroup);
    CriteriaGroup = new QGroupBox(QStringLiteral("Raumanzeigekriterien"), right);
    CriteriaGroup->setObjectName(QStringLiteral("CriteriaGroup"));
    CriteriaGroup->setToolTip(QStringLiteral("Kriterien für Raumverfügbarkeit einstellen"));
    auto* criteriaLayout = new QVBoxLayout(CriteriaGroup);
    // Pairs each label with its criteria bit. kCritBlocked has no box here; readCriteria adds it
    // by itself.
    const std::pair<const char*, std::uint16_t> criteria[] = {
        {"Nur freie R\xE4ume markieren", kCritOnlyFree}, {"Richtiger Fachraum", kCritSubjectRoom},
        {"Doppelstunde nicht beachten", kCritIgnoreBlock}, {"Raumgr\xF6\xDF" "e beachten", kCritSeats},
        {"Jahrgangsstufe beachten", kCritYearLevel}, {"Oberstufenraum", kCritUpperSchool},
        {"Auf fixen Raum testen", kCritFixedRoom}, {"Keine Stammraumbelegung", kCritNoForeignHomeRoom}};
    for (const auto& [text, bit] : criteria) {
        auto* box = new QCheckBox(platform::toQString(text), CriteriaGroup);
        // Set before the toggled signal is connected, so the saved state doesn't trigger
        // readCriteria while later boxes are still to be created.
        box->setChecked((m_session.criteria() & bit) != 0);
        criteriaLayout->addWidget(box);
        // m_criteriaBoxes and m_criteriaBits run in parallel: entry i of one belongs to entry i of
        // the other. readCriteria relies on this, so both must grow together.
        m_criteriaBoxes.push_back(box);
        m_criteriaBits.push_back(bit);
        connect(box, &QCheckBox::toggled, this, [this] {
            readCriteria();
            Refresh();
        });
    }
    rightLayout->addWidget(CriteriaGroup, 1);
    // Shares the right side with UnitGroup and CriteriaGroup. It starts hidden, and
    // showResultPanel swaps it with the two groups.
    ResultPanel = new QWidget(right);
    ResultPanel->setObjectName(QStringLiteral("ResultPanel"));
    auto* resultLayout = new QVBoxLayout(ResultPanel);
    ResultList = new QListWidget(ResultPanel);
    ResultList->setObjectName(QStringLiteral("ResultList"));
    resultLayout->addWidget(ResultList, 1);
    auto* resultButtons = new QHBoxLayout;
    ApplyButton = makeManualRoomsButton(ResultPanel, "ApplyButton", "Ausf\xFChren");
    ResultCloseButton = makeManualRoomsButton(ResultPanel, "ResultCloseButton", "Schlie\xDF" "en");
    resultButtons->addWidget(ApplyButton);
    resultButtons->addWidget(ResultCloseButton);
    resultLayout->addLayout(resultButtons);
    rightLayout->addWidget(ResultPanel, 1);
    ResultPanel->hide();
}

// Lower part: the actions at the left, the room's week plan beside them. Returns the colour legend.
QLabel* Traum1form::buildActions(QSplitter* vertical)
{
    auto* lower = LowerSplitter = new QSplitter(Qt::Horizontal, vertical);
    lower->setObjectName(QStringLiteral("LowerSplitter"));
    auto* actions = new QWidget(lower);
    auto* actionLayout = new QGridLayout(actions);
    SameRoomBox = new QCheckBox(QStringLiteral("Folgestunden immer im gleichen Raum"), actions);
    SameRoomBox->setObjectName(QStringLiteral("SameRoomBox"));
    SameRoomBox->setToolTip(QStringLiteral("Deaktivieren ermöglicht das Verplanen einer Doppelstunde in verschiedenen Räumen"));
    // No handler is connected yet, so this tick isn't passed to the session.
    // setSameRoomForFollowing is called only when the box changes later.
    SameRoomBox->setChecked(true);
    DeleteButton = makeManualRoomsButton(actions, "DeleteButton", "L\xF6schen");
    DeleteAllButton = makeManualRoomsButton(actions, "DeleteAllButton", "R\xE4ume aller Stunden l\xF6schen");
    RoomEdit = new QLineEdit(actions);
    RoomEdit->setObjectName(QStringLiteral("RoomEdit"));
    BookButton = makeManualRoomsButton(actions, "BookButton", "belegen");
    BookAllButton = makeManualRoomsButton(actions, "BookAllButton", "f\xFCr alle Stunden belegen");
    UndoButton = makeManualRoomsButton(actions, "UndoButton", "Undo");
    UndoButton->setEnabled(false);
    BookAdditionalButton = makeManualRoomsButton(actions, "BookAdditionalButton", "zus\xE4tzlich belegen");
    auto* legend = new QLabel(actions);
    legend->setObjectName(QStringLiteral("Legend"));
    CloseButton = makeManualRoomsButton(actions, "CloseButton", "&Schlie\xDF" "en u. \xFC" "bernehmen");
    HelpButton = makeManualRoomsButton(actions, "HelpButton", "&Hilfe");
    CancelButton = makeManualRoomsButton(actions, "CancelButton", "Abbrechen", "Alle Raum\xE4nderungen r\xFC" "ckg\xE4ngig machen");
    // row moves on only with the last widget of a grid row. DeleteButton, for example, uses row as
    // it is, and DeleteAllButton beside it uses the same value and then raises it.
    int row = 0;
    actionLayout->addWidget(SameRoomBox, row++, 0, 1, 2);
    actionLayout->addWidget(DeleteButton, row, 0);
    actionLayout->addWidget(DeleteAllButton, row++, 1);
    actionLayout->addWidget(new QLabel(QStringLiteral("Neu:"), actions), row, 0);
    actionLayout->addWidget(RoomEdit, row++, 1);
    actionLayout->addWidget(BookButton, row++, 0, 1, 2);
    actionLayout->addWidget(BookAllButton, row, 0);
    actionLayout->addWidget(UndoButton, row++, 1);
    actionLayout->addWidget(BookAdditionalButton, row++, 0, 1, 2);
    actionLayout->addWidget(legend, row++, 0, 1, 2);
    actionLayout->addWidget(CloseButton, row, 0);
    actionLayout->addWidget(HelpButton, row++, 1);
    actionLayout->addWidget(CancelButton, row++, 0, 1, 2);
    // row now points at the empty row below the last button. Giving that row the stretch keeps the
    // controls together at the top when the splitter part grows.
    actionLayout->setRowStretch(row, 1);
    // Has no plan data yet; ShowForUnits attaches it once the session has opened.
    RoomPlan = new teinfachplan3(lower);
    RoomPlan->setObjectName(QStringLiteral("RoomPlan"));
    return legend;
}

// Most handlers follow one pattern: pass the user's action to m_session, then call Refresh so that
// the widgets show the new state. A handler that changes the session without a Refresh would leave
// captions and button states out of date.
void Traum1form::connectControls()
{
    // activated is emitted only when the user picks an entry, not when fillUnitCombo sets the
    // index. The index is passed on directly, so the combo must keep the order of
    // m_session.unitList().
    connect(UnitCombo, &QComboBox::activated, this, [this](int index) {
        m_session.showListEntry(static_cast<std::size_t>(index));
        Refresh();
    });
    connect(NextCouplingButton, &QPushButton::clicked, this, [this] {
        m_session.nextCouplingUnit();
        Refresh();
    });
    connect(OtherUnitsButton, &QPushButton::clicked, this, [this] { ChooseOtherUnits(); });
    // Turns the cell back into an hour index: row 1, column 2 gives 1 * 7 + 2 = 9.
    connect(HourGrid, &QTableWidget::cellClicked, this,
            [this](int r, int c) { SelectHour(static_cast<std::size_t>(r * 7 + c)); });
    // The room number comes from the item's user data, not from the cell position. Cells with no
    // item, such as those after the last room, are ignored.
    connect(RoomGrid, &QTableWidget::cellClicked, this, [this](int r, int c) {
        if (QTableWidgetItem* item = RoomGrid->item(r, c))
            SelectRoom(item->data(Qt::UserRole).toUInt());
    });
    connect(RoomGrid, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
        if (QTableWidgetItem* item = RoomGrid->item(r, c)) {
            SelectRoom(item->data(Qt::UserRole).toUInt());
            // Ctrl makes the double click book all hours instead of only the current one. It
            // counts if either the key events seen by eventFilter or Qt's own modifier state
            // report it.
            book(BookingMode::Replace, m_ctrlHeld || (QApplication::keyboardModifiers() & Qt::ControlModifier));
        }
    });
    // Selects the room under the pointer before the menu is filled, because fillPopup describes
    // the session's current room. A right click on a cell without an item keeps the room chosen
    // before.
    connect(RoomGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QTableWidgetItem* item = RoomGrid->itemAt(pos))
            SelectRoom(item->data(Qt::UserRole).toUInt());
        fillPopup();
        // For a table the position arrives in viewport coordinates, so it is the viewport, not the
        // grid, that maps it to the screen.
        RoomPopup->popup(RoomGrid->viewport()->mapToGlobal(pos));
    });
    // textEdited reacts to typing only, so the setText in SelectRoom doesn't come back here.
    // Refresh leaves RoomEdit alone, so the user's partly typed text isn't overwritten when a name
    // matches.
    connect(RoomEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_session.selectRoomByName(platform::fromQString(text.trimmed())))
            Refresh();
    });
    connect(SameRoomBox, &QCheckBox::toggled, this, [this](bool on) {
        m_session.setSameRoomForFollowing(on);
        Refresh();
    });
    connect(CycleButton, &QPushButton::clicked, this, [this] {
        m_session.cycleShownRoom();
        Refresh();
    });
    connect(SearchButton, &QPushButton::clicked, this, [this] { runSearch(); });
    connect(ApplyButton, &QPushButton::clicked, this, [this] { applySearch(); });
    connect(ResultCloseButton, &QPushButton::clicked, this, [this] { showResultPanel(false); });
    connect(BookButton, &QPushButton::clicked, this, [this] { book(BookingMode::Replace, false); });
    connect(BookAllButton, &QPushButton::clicked, this, [this] { book(BookingMode::Replace, true); });
    connect(BookAdditionalButton, &QPushButton::clicked, this, [this] { book(BookingMode::Additional, false); });
    connect(DeleteButton, &QPushButton::clicked, this, [this] {
        m_session.deleteCurrent();
        Refresh();
    });
    connect(DeleteAllButton, &QPushButton::clicked, this, [this] {
        m_session.deleteAll();
        Refresh();
    });
    connect(UndoButton, &QPushButton::clicked, this, [this] {
        m_session.undoLast();
        Refresh();
    });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    // Takes the session's changes back before the dialog closes. CloseButton goes straight to
    // accept and leaves the changes as they are.
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        m_session.cancelAll();
        reject();
    });
    connect(HelpButton, &QPushButton::clicked, this, [] { ShowManualTopic(kManualRoomsHelpPage); });
}

// The child widgets and m_session still exist while the destructor body runs, so saveSettings can
// read the splitter sizes and the criteria here.
Traum1form::~Traum1form() { saveSettings(); }

// Must succeed before the dialog is shown. If the session can't open the unit, it returns false
// before the plan view and the lists are filled, and the caller drops the window.
bool Traum1form::ShowForUnits(std::int32_t unit, std::size_t teacher, std::size_t preferredSlot,
                              const TAuswahlMenge& units, bool withCoupling)
{
    if (!m_session.open(unit, teacher, preferredSlot, units, withCoupling))
        return false;
    // currentRoom() may be 0, meaning that no room is chosen. The plan view is then attached with
    // room 1, and Refresh leaves it there until a room is selected.
    RoomPlan->AttachPlanData(&m_plan, EntityKind::Rooms, nullptr, nullptr, 2, static_cast<int>(std::max<std::size_t>(m_session.currentRoom(), 1)));
    fillRoomGrid();
    fillUnitCombo();
    Refresh();
    return true;
}

// Adds the entries in the order of the session's list, since the combo index is used as the list
// index later. If no entry matches the session's unit, the combo stays on its first entry.
void Traum1form::fillUnitCombo()
{
    UnitCombo->clear();
    for (const ManualUnitListEntry& e : m_session.unitList())
        UnitCombo->addItem(manualRoomsQ(e.text));
    for (std::size_t i = 0; i < m_session.unitList().size(); ++i)
        if (static_cast<std::int32_t>(m_session.unitList()[i].unit) == m_session.unit())
            UnitCombo->setCurrentIndex(static_cast<int>(i));
}

// Room numbers start at 1 and are laid out row by row. With 12 columns, room 12 lands in row 0,
// column 11 and room 13 in row 1, column 0.
void Traum1form::fillRoomGrid()
{
    const int rooms = m_plan.RaeumeZahl;
    // Integer division plus one gives enough rows for all rooms: 25 rooms in 12 columns need 25 /
    // 12 + 1 = 3. When the count divides evenly, as with 24, the last row stays empty.
    RoomGrid->setRowCount(rooms / m_columns + 1);
    for (int r = 1; r <= rooms; ++r) {
        const TRaum* room = m_plan.room(static_cast<std::size_t>(r));
        // A number without a room leaves its cell empty, and the rooms after it keep their places.
        // That is why users of the grid must check for a null item.
        if (!room)
            continue;
        auto* item = new QTableWidgetItem(manualRoomsQ(programState().Settings.Raumauswahl_kurz ? room->Planname.str() : room->Kuerzel.str()));
        // This number is what clicks, the popup and colourRooms use to identify the room. The
        // shown text may be either Planname or Kuerzel, depending on the settings.
        item->setData(Qt::UserRole, r);
        item->setTextAlignment(Qt::AlignCenter);
        RoomGrid->setItem((r - 1) / m_columns, (r - 1) % m_columns, item);
    }
}

void Traum1form::colourRooms()
{
    for (int row = 0; row < RoomGrid->rowCount(); ++row)
        for (int col = 0; col < RoomGrid->columnCount(); ++col) {
            QTableWidgetItem* item = RoomGrid->item(row, col);
            if (!item)
                continue;
            const RoomCellLook look = m_session.roomLook(item->data(Qt::UserRole).toUInt());
            // Stays an empty brush for RoomFit::Plain, which removes the colour left from an
            // earlier refresh.
            QBrush background;
            switch (look.fit) {
            case RoomFit::AllHours: background = platform::toQColor(m_colours[ColourAll]); break;
            case RoomFit::OpenHours: background = platform::toQColor(m_colours[ColourOpen]); break;
            case RoomFit::CurrentHour: background = platform::toQColor(m_colours[ColourSingle]); break;
            case RoomFit::Plain: break;
            }
            item->setBackground(background);
            // The frames of the original are drawn here as coloured, bold text.
            QFont font = item->font();
            font.setBold(look.currentFrame || look.foreignFrame);
            item->setFont(font);
            // The current room's colour wins when both flags are set. With neither flag, the empty
            // brush restores the normal text colour.
            item->setForeground(look.currentFrame   ? QBrush(platform::toQColor(m_colours[ColourCurrent]))
                                : look.foreignFrame ? QBrush(platform::toQColor(m_colours[ColourForeign]))
                                                    : QBrush());
        }
}

// Brings the widgets in line with m_session and changes nothing in the session itself. The entries
// of UnitCombo and the items of RoomGrid are not rebuilt here; fillUnitCombo and fillRoomGrid do
// that.
void Traum1form::Refresh()
{
    const auto& hours = m_session.hours();
    HourGroup->setTitle(manualRoomsQ(m_session.groupCaption()));
    HourGrid->clearContents();
    // Rounds up to whole rows of seven: 9 hours give (9 + 6) / 7 = 2 rows, 7 give 1, and none give
    // 0.
    HourGrid->setRowCount(static_cast<int>(hours.size() + 6) / 7);
    for (std::size_t i = 0; i < hours.size(); ++i) {
        auto* item = new QTableWidgetItem(manualRoomsQ(m_session.hourCellText(i)));
        if (i == m_session.currentHour()) {
            item->setBackground(palette().color(QPalette::Highlight));
            item->setForeground(palette().color(QPalette::HighlightedText));
        }
        HourGrid->setItem(static_cast<int>(i / 7), static_cast<int>(i % 7), item);
    }
    // With no hours to list, the group title is the place where the session's message appears,
    // replacing the caption set above.
    if (!m_session.message().empty() && hours.empty())
        HourGroup->setTitle(manualRoomsQ(m_session.message()));
    RoomsLabel->setText(manualRoomsQ(m_session.teacherRoomsLabel()));
    CycleButton->setVisible(m_session.canCycleRoom());
    SearchButton->setText(manualRoomsQ(m_session.searchCaption()));
    SearchButton->setEnabled(m_session.canSearch());
    BookButton->setText(manualRoomsQ(m_session.bookCaption()));
    BookButton->setEnabled(m_session.canBook());
    BookAllButton->setText(manualRoomsQ(m_session.bookAllCaption()));
    BookAllButton->setEnabled(m_session.canBookAll());
    BookAdditionalButton->setText(manualRoomsQ(m_session.bookAdditionalCaption()));
    BookAdditionalButton->setEnabled(m_session.canBookAdditional());
    DeleteButton->setText(manualRoomsQ(m_session.deleteCaption()));
    DeleteButton->setEnabled(m_session.canDelete());
    DeleteAllButton->setEnabled(m_session.canDeleteAll());
    UndoButton->setEnabled(m_session.canUndo());
    colourRooms();
    // Room 0 means none is chosen, and the plan then keeps what it showed before. The frames
    // around the unit's hours are drawn after UpdateView, so that they go onto the plan of the new
    // room.
    if (m_session.currentRoom() != 0) {
        RoomPlan->SetKLR(static_cast<int>(m_session.currentRoom()));
        RoomPlan->UpdateView(RefreshEverything);
        for (const ManualRoomHour& h : hours)
            RoomPlan->DrawSlotFrame(static_cast<int>(h.slot), Color{0x0000FF}, 2);
    }
}

// Used for clicks in the grid, where the room's Kuerzel is also copied into RoomEdit. If the plan
// has no record for the number, the text stays as it was.
void Traum1form::SelectRoom(std::size_t room)
{
    m_session.setCurrentRoom(room);
    if (const TRaum* r = m_plan.room(room))
        RoomEdit->setText(manualRoomsQ(r->Kuerzel.str()));
    Refresh();
}

void Traum1form::SelectHour(std::size_t index)
{
    m_session.setCurrentHour(index);
    Refresh();
}

void Traum1form::readCriteria()
{
    // Starts from kCritBlocked because no checkbox stands for it. Starting from 0 would drop that
    // criterion as soon as the user toggles a box.
    std::uint16_t criteria = kCritBlocked;
    for (std::size_t i = 0; i < m_criteriaBoxes.size(); ++i)
        if (m_criteriaBoxes[i]->isChecked())
            criteria = static_cast<std::uint16_t>(criteria | m_criteriaBits[i]);
    m_session.setCriteria(criteria);
}

// The session does the booking and gets a callback through which it can put a room conflict to the
// user; the answer from AskRoomConflict goes back to it. Refresh follows whatever the outcome.
void Traum1form::book(BookingMode mode, bool allHours)
{
    m_session.book(mode, allHours, [this](const std::string& headline, const std::string& roomLines) {
        return AskRoomConflict(m_plan, headline, "", roomLines, "", 0, 0, 0);
    });
    Refresh();
}

void Traum1form::showResultPanel(bool on)
{
    ResultPanel->setVisible(on);
    UnitGroup->setVisible(!on);
    CriteriaGroup->setVisible(!on);
}

void Traum1form::runSearch()
{
    ResultList->clear();
    // If the search fails, the session's message is shown, if there is one, and the result panel
    // isn't opened.
    if (!m_session.search(m_proposals)) {
        if (!m_session.message().empty())
            ShowPlainMessage(m_session.message());
        return;
    }
    // Entry 0 of m_proposals is not offered as a solution, so fewer than two entries means nothing
    // was found. With three entries, the list below gets items carrying the numbers 1 and 2.
    if (m_proposals.size() < 2)
        ResultList->addItem(QStringLiteral("Keine Lösung gefunden"));
    for (std::size_t n = 1; n < m_proposals.size(); ++n) {
        auto* item = new QListWidgetItem(manualRoomsQ(FormatRoomSolution(m_plan, m_proposals[n], " // ")), ResultList);
        item->setData(Qt::UserRole, static_cast<int>(n));
    }
    showResultPanel(true);
}

void Traum1form::applySearch()
{
    if (QListWidgetItem* item = ResultList->currentItem()) {
        const int n = item->data(Qt::UserRole).toInt();
        // The item "Keine Lösung gefunden" carries no number, so toInt gives 0 and nothing is
        // applied. The upper limit keeps the index inside m_proposals.
        if (n >= 1 && static_cast<std::size_t>(n) < m_proposals.size())
            m_session.applyProposal(m_proposals[static_cast<std::size_t>(n)]);
    }
    showResultPanel(false);
    Refresh();
}

void Traum1form::fillPopup()
{
    // The menu object is reused for each right click, so the old entries must go first or they
    // would pile up.
    RoomPopup->clear();
    auto submenu = [this](const char* title, const std::vector<std::string>& lines) {
        QMenu* menu = RoomPopup->addMenu(platform::toQString(title));
        for (const std::string& line : lines) {
            // A line consisting of just "-" stands for a separator in the lists from the session.
            if (line == "-")
                menu->addSeparator();
            else
                menu->addAction(manualRoomsQ(line));
        }
    };
    submenu("Raumeigenschaften", m_session.roomPropertyLines(m_session.currentRoom()));
    submenu("Raumbelegung", m_session.roomOccupationLines(m_session.currentRoom()));
    submenu("Einheiten ohne Raum", m_session.unitsWithoutRoomLines());
    QAction* plan = RoomPopup->addAction(QStringLiteral("Plan anzeigen"));
    plan->setEnabled(m_session.currentRoom() != 0);
    // Reads the current room when the entry is chosen and opens the single plan with a set holding
    // just that room.
    connect(plan, &QAction::triggered, this, [this] {
        TAuswahlMenge set{};
        IncludeSetMember(m_session.currentRoom(), set);
        OpenSinglePlanWindow(this, m_plan, EntityKind::Rooms, set, false);
    });
}

// Enter books the current room, and Ctrl+Enter books it for all hours. Without a current room,
// Enter goes on to the base class like other keys. Delete removes the current booking.
void Traum1form::keyReleaseEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_session.currentRoom() != 0) {
        book(BookingMode::Replace, (event->modifiers() & Qt::ControlModifier) != 0);
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        m_session.deleteCurrent();
        Refresh();
        return;
    }
    FormWindow<QDialog>::keyReleaseEvent(event);
}

// Only watches Ctrl and lets the event go on through the base class, so the grid's own key
// handling still works. A press sets m_ctrlHeld and a release clears it.
bool Traum1form::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == RoomGrid && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Control)
            m_ctrlHeld = event->type() == QEvent::KeyPress;
    }
    return FormWindow<QDialog>::eventFilter(watched, event);
}

void Traum1form::showEvent(QShowEvent* event)
{
    // saveSettings checks this flag before it stores the splitter sizes.
    m_shown = true;
    FormWindow<QDialog>::showEvent(event);
}

void Traum1form::closeEvent(QCloseEvent* event)
{
    FormWindow<QDialog>::closeEvent(event);
}

void Traum1form::loadSettings()
{
    // The size used when there is no ini file. It is set first so that a stored placement can
    // replace it.
    resize(1100, 720);
    if (!programState().MainIniFile)
        return;
    RestoreFormPlacement(*programState().MainIniFile, *this, kManualRoomsSection);
    // The first part of each splitter gets its stored size, the second the rest of the window.
    const int upperHeight = std::max(1, programState().MainIniFile->ReadInteger(kManualRoomsSection, "RF_o_h", 270));
    const int upperLeft = std::max(1, programState().MainIniFile->ReadInteger(kManualRoomsSection, "RF_ol_w", 600));
    const int lowerLeft = std::max(1, programState().MainIniFile->ReadInteger(kManualRoomsSection, "RF_uli_w", 540));
    // Uses height() after the placement is restored, so the parts fit the actual window. At a
    // height of 720 and a stored 270, the parts get 270 and 450. The limit of 1 keeps the second
    // part above zero if the stored size exceeds the window.
    PartSplitter->setSizes({upperHeight, std::max(1, height() - upperHeight)});
    UpperSplitter->setSizes({upperLeft, std::max(1, width() - upperLeft)});
    LowerSplitter->setSizes({lowerLeft, std::max(1, width() - lowerLeft)});
    // The value already in m_colours serves as the default, so a missing key leaves that colour
    // unchanged.
    for (int i = 0; i < 5; ++i)
        m_colours[i] = static_cast<std::uint32_t>(programState().MainIniFile->ReadInteger("Farben", kColourKeys[i], static_cast<std::int32_t>(m_colours[i])));
}

void Traum1form::saveSettings()
{
    // Makes the broadcast and the writing happen once per window, even if this is called again.
    if (m_closed)
        return;
    m_closed = true;
    // Sent before the ini file is checked, so other windows are told to refresh even when no
    // settings can be stored. This also happens after a cancel.
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    if (!programState().MainIniFile)
        return;
    SaveFormPlacement(*programState().MainIniFile, *this, kManualRoomsSection);
    programState().MainIniFile->WriteInteger(kManualRoomsSection, "rftests", m_session.criteria());
    // A window that never showed has no sizes of the user's to keep.
    if (!m_shown)
        return;
    programState().MainIniFile->WriteInteger(kManualRoomsSection, "RF_o_h", PartSplitter->sizes().value(0));
    programState().MainIniFile->WriteInteger(kManualRoomsSection, "RF_ol_w", UpperSplitter->sizes().value(0));
    programState().MainIniFile->WriteInteger(kManualRoomsSection, "RF_uli_w", LowerSplitter->sizes().value(0));
}

void ShowManualRoomWindow(QWidget* owner, tdaten2& plan, std::int32_t unit, std::size_t teacher,
                          std::size_t preferredSlot, const TAuswahlMenge& units, bool withCoupling)
{
    Traum1form window(owner, plan);
    if (!window.ShowForUnits(unit, teacher, preferredSlot, units, withCoupling))
        return;
    // The lambda holds a reference to window, which lives on this function's stack, so it must not
    // be kept or run after this function returns.
    platform::dialogs().modal({kManualRoomWindowName, &window, [&window] { return window.exec(); }});
}

void Traum1form::ChooseOtherUnits()
{
    // The unit filter starts from every class and subject and no teacher.
    const LessonUnitChooser& choose = viewServices().chooseUnits;
    // The chooser is a service that may not be set; the button then does nothing.
    if (!choose)
        return;
    TAuswahlMenge units{}, classes{}, teachers{}, subjects{};
    FillSet(classes);
    FillSet(subjects);
    // The chooser fills units. If it returns false, the session keeps the units it had.
    if (!choose(m_plan, units, classes, teachers, subjects))
        return;
    // An empty choice only brings up a message and never reaches setUnitSet, so the window goes on
    // with its earlier units.
    if (IsSetEmpty(units)) {
        ShowPlainMessage(kNoUnitsChosenText);
    } else {
        m_session.setUnitSet(units);
        // The session's list has changed with the new set, so the combo must be rebuilt; otherwise
        // its indexes would no longer match unitList().
        fillUnitCombo();
        Refresh();
    }
}

} // namespace korva
