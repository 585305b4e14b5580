// The supervision window's pages of places, times and duties: the lists, their drop-down
// list, typed cells, rows moved by dragging and the edit menu's commands.
#include "rooms/qt_supervision_window.h"
#include "rooms/qt_supervision_window_parts.h"

#include "rooms/qt_supervision_pickers.h"

#include "planviews/qt_selection_window.h"

#include "plandata/entity_texts.h"
#include "plandata/message_boxes.h"


#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QTimer>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

using platform::fromQString;
using platform::toQString;

namespace korva {

using namespace supervision_window;

// --- places, times, duties ---

QWidget* TAufform::buildPlacesPage()
{
    PlaceGrid = makeTable(this, {"Nr", "Ortsbezeichnung", "Lage"});
    // Filling the table in refreshPlaces fires cellChanged as well, so placeEdited tells typed
    // input from a refill by m_refreshing.
    connect(PlaceGrid, &QTableWidget::cellChanged, this, [this](int row, int col) { placeEdited(row, col); });
    return PlaceGrid;
}

QWidget* TAufform::buildTimesPage()
{
    TimeGrid = makeTable(this, {"Nr", "Zeitbezeichnung", "Vor/Nach", "Stunde", "Von", "Bis"});
    // Double click is left out of the edit triggers because the handler below decides what it
    // does: column 3 opens the period selection, and other cells open the editor if they are
    // editable.
    TimeGrid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                              QAbstractItemView::SelectedClicked);
    connect(TimeGrid, &QTableWidget::cellChanged, this, [this](int row, int col) { timeEdited(row, col); });
    // A period can also be typed into column 3. That input goes through timeEdited, which
    // recomputes the time from its period, while ChooseTimePeriod keeps the clock times.
    connect(TimeGrid, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        if (col == 3)
            ChooseTimePeriod(row);
        else if (QTableWidgetItem* i = TimeGrid->item(row, col); i && (i->flags() & Qt::ItemIsEditable))
            TimeGrid->editItem(i);
    });
    return TimeGrid;
}

QWidget* TAufform::buildDutiesPage()
{
    // The page is a plain widget holding the table in a layout. The drop-down list is a second
    // child outside that layout, so OpenOptionList can place it freely over the table.
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    DutyList = makeTable(page, {"Nr", "Ort", "Zeit", "Tag", "Lehrkraft", "Gewicht", "Info"});
    layout->addWidget(DutyList);
    DutyList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    // Day, teacher and weight (columns 3 to 5) are taken from typed text. Place and time change
    // through the drop-down list instead, and a refill is kept out by m_refreshing.
    connect(DutyList, &QTableWidget::cellChanged, this, [this](int row, int col) {
        if (!m_refreshing && col >= 3 && col <= 5)
            EditDutyCell(row, col, fromQString(DutyList->item(row, col)->text()));
    });
    connect(DutyList, &QTableWidget::cellDoubleClicked, this, [this](int row, int col) {
        // Table rows count from 0 and duties from 1, so row 0 is duty 1 and the empty row below
        // the duties gives AufsichtenZahl + 1. That number has no duty yet, which is why the day
        // and teacher branches test it first.
        const std::size_t d = static_cast<std::size_t>(row + 1);
        // Place and time open the list even on the empty row, since choosing an entry there is
        // what creates the duty.
        if (col == 1 || col == 2)
            OpenOptionList(row, col);
        else if (col == 3 && d <= m_plan.AufsichtenZahl && IsSupervisionDutyComplete(m_plan, d))
            ChooseDutyDay(row);
        else if (col == 4 && d <= m_plan.AufsichtenZahl && IsSupervisionDutyComplete(m_plan, d)) {
            DutyList->closePersistentEditor(DutyList->item(row, col));
            ShowTeacherPicker(this, m_plan, d);
            afterDutyChange();
        }
    });
    OptionList = new QListWidget(page);
    OptionList->setObjectName("olistbox");
    OptionList->setVisible(false);
    // The filter gives Return and Escape their meaning in the list: eventFilter turns them into
    // ChooseOption and CloseOptionList.
    OptionList->installEventFilter(this);
    connect(OptionList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* i) { ChooseOption(OptionList->row(i)); });
    return page;
}

// Rebuilds the whole table from the plan with one row more than there are places: 3 places give 4
// rows, and typing a name into the empty fourth one creates place 4.
void TAufform::refreshPlaces()
{
    // setItem fires cellChanged for each cell, and without this flag placeEdited would take the
    // filling for input. It is a plain bool, so a refresh nested in another would clear it too
    // early.
    m_refreshing = true;
    PlaceGrid->setRowCount(m_plan.AufsichtsorteZahl + 1);
    for (std::size_t n = 1; n <= std::size_t{m_plan.AufsichtsorteZahl} + 1; ++n) {
        const TAufsichtsort* place = m_plan.supervisionPlace(n);
        const int row = static_cast<int>(n - 1);
        PlaceGrid->setItem(row, 0, item(place ? std::to_string(n) : std::string{}));
        PlaceGrid->setItem(row, 1, item(place ? place->Name.str() : std::string{}, true));
        // The value can be edited once the place exists; in the empty row the name has to come
        // first.
        PlaceGrid->setItem(row, 2, item(place ? std::to_string(place->Wert) : std::string{}, place != nullptr));
    }
    m_refreshing = false;
}

// Writes one typed cell to the plan. The refresh at the end shows what was really stored, so a
// refused value gives way to the old one and a replaced name becomes visible.
void TAufform::placeEdited(int row, int col)
{
    if (m_refreshing)
        return;
    std::size_t n = static_cast<std::size_t>(row + 1);
    const std::string text = fromQString(PlaceGrid->item(row, col)->text());
    // Input in the empty last row creates the place first. Empty text creates nothing and gives no
    // warning; a warning therefore means that the insertion itself failed.
    if (n > m_plan.AufsichtsorteZahl) {
        if (text.empty() || !InsertSupervisionPlace(m_plan, n)) {
            if (!text.empty())
                ShowWarning("Maximalzahl \xFC" "berschritten");
            refreshPlaces();
            return;
        }
    }
    // The entry is looked up after the insertion, because for a new row it does not exist before
    // that.
    TAufsichtsort& place = *m_plan.Aufsichtsorte[n];
    if (col == 1) {
        // Names are cut to 31 characters. An empty or already used name is replaced as a whole,
        // not extended: with \"Ort1\" taken, the loop tries \"Ort1\", finds it in use and settles
        // on \"Ort2\".
        std::string name = text.substr(0, 31);
        for (int k = 1; name.empty() || SupervisionPlaceNameExists(m_plan, name, n); ++k)
            name = "Ort" + std::to_string(k);
        place.Name = name;
    } else if (col == 2) {
        // The whole text has to be a number: \"12a\" stops at the a and is refused with a beep.
        // Empty text needs its own test, because strtol would leave end on the terminator there as
        // well.
        char* end = nullptr;
        const long v = std::strtol(text.c_str(), &end, 10);
        if (!text.empty() && *end == 0 && v >= 0 && v <= 255)
            place.Wert = static_cast<std::uint16_t>(v);
        else
            QApplication::beep();
    }
    refreshPlaces();
}

void TAufform::refreshTimes()
{
    // Keeps timeEdited from reacting to the cells set below.
    m_refreshing = true;
    TimeGrid->setRowCount(m_plan.AufsichtszeitenZahl + 1);
    for (std::size_t n = 1; n <= std::size_t{m_plan.AufsichtszeitenZahl} + 1; ++n) {
        const TAufsichtszeit* time = m_plan.supervisionTime(n);
        const int row = static_cast<int>(n - 1);
        TimeGrid->setItem(row, 0, item(time ? std::to_string(n) : std::string{}));
        TimeGrid->setItem(row, 1, item(time ? time->Name.str() : std::string{}, true));
        // Position, period and clock times can be edited once the time exists, since a new time
        // starts with its name.
        TimeGrid->setItem(row, 2, item(time ? GetSupervisionPositionText(time->Lage) : std::string{}, time != nullptr));
        TimeGrid->setItem(row, 3, item(time ? periodName(m_plan, time->Stunde) : std::string{}, time != nullptr));
        TimeGrid->setItem(row, 4, item(time ? clockText(time->Beginn) : std::string{}, time != nullptr));
        TimeGrid->setItem(row, 5, item(time ? clockText(time->Ende) : std::string{}, time != nullptr));
    }
    m_refreshing = false;
}

// Stores one typed cell of a time and carries the effect over to its duties. A changed position or
// period goes through the recompute block at the end; changed clock times are checked for clashes
// with the teachers' other work instead.
void TAufform::timeEdited(int row, int col)
{
    if (m_refreshing)
        return;
    const std::size_t n = static_cast<std::size_t>(row + 1);
    const std::string text = fromQString(TimeGrid->item(row, col)->text());
    if (n > m_plan.AufsichtszeitenZahl) {
        // Only a name in column 1 creates a time. With text present and column 1 given, a failed
        // insertion is the one cause left, so the warning is limited to that case.
        if (text.empty() || col != 1 || !InsertSupervisionTime(m_plan, n)) {
            if (!text.empty() && col == 1)
                ShowWarning("Maximalzahl \xFC" "berschritten");
            refreshTimes();
            return;
        }
    }
    TAufsichtszeit& time = *m_plan.Aufsichtszeiten[n];
    // Set only when position or period really changes; typing the same value again leaves the
    // clock times and the duties' teachers untouched.
    bool recompute = false;
    if (col == 1) {
        std::string name = text.substr(0, 31);
        for (int k = 1; name.empty() || SupervisionTimeNameExists(m_plan, name, n); ++k)
            name = "Zeit" + std::to_string(k);
        time.Name = name;
    } else if (col == 2) {
        const char c = text.empty() ? 'I' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        const int position = c == 'V' ? kAufsichtVor : c == 'N' ? kAufsichtNach : (c == 'I' || c == 'W') ? kAufsichtIn : -1;
        if (position < 0)
            QApplication::beep();
        else if (position != time.Lage) {
            time.Lage = static_cast<std::uint8_t>(position);
            recompute = true;
        }
    } else if (col == 3) {
        // The text is first looked up as a short name. If nothing matches, the selection window
        // opens, and leaving it without a choice keeps period at 0, which the next test answers
        // with a beep.
        std::uint16_t period = FindEntityByShortName(m_plan, EntityKind::PeriodLookup, text);
        if (period == 0 && !SelectOneEntity(m_plan, EntityKind::Periods, period))
            period = 0;
        if (period == 0 || period > kMaxStunden)
            QApplication::beep();
        else if (period != time.Stunde) {
            time.Stunde = static_cast<std::uint8_t>(period);
            recompute = true;
        }
    }
    if (col == 4 || col == 5) {
        // Text that is no clock time is dropped, and the refresh puts the stored time back into
        // the cell.
        if (!IsValidClockTime(text)) {
            refreshTimes();
            return;
        }
        // The whole entry is kept, since a new start can also move the end and refusing the change
        // has to restore both.
        const TAufsichtszeit before = time;
        const int minutes = ParseClockTime(text);
        if (col == 4) {
            time.Beginn = static_cast<std::uint16_t>(minutes);
            // A start at or past the end pushes the end to 15 minutes later, but not beyond 1440:
            // start 600 with end 590 gives 615, and start 1430 gives 1440 rather than 1445.
            if (time.Beginn >= time.Ende)
                time.Ende = static_cast<std::uint16_t>(std::min(time.Beginn + 15, 1440));
        } else {
            // The end stays at least one minute after the start: with start 600, an entered 590
            // becomes 601.
            time.Ende = static_cast<std::uint16_t>(std::max(minutes, time.Beginn + 1));
        }
        // Teachers whose lessons or other duties now overlap the new clock times.
        std::vector<std::size_t> clashing;
        std::string names;
        // The new clock times are already in the plan at this point, so the clash check sees them.
        // Duties without a valid teacher are passed over, and a teacher with two clashing duties
        // is named twice.
        for (std::size_t d = 1; d <= m_plan.AufsichtenZahl && d <= kMaxAufsichten; ++d) {
            const TAufsicht& a = m_plan.Aufsichten[d];
            if (a.Zeit == n && m_plan.teacher(a.Lehrer) && FindSupervisionTimeClash(m_plan, a.Lehrer, d) != 0) {
                clashing.push_back(d);
                names += GetTeacherFullName(m_plan, a.Lehrer) + "\r\n";
            }
        }
        if (!clashing.empty()) {
            // Two questions follow each other. No to the first restores the old times; yes to the
            // first and no to the second keeps the new times and leaves the teachers on their
            // duties despite the clash.
            if (!ConfirmYesNo("Die Lehrkr\xE4" "fte\r\n" + names + "\r\n" + "w\xFCrden nicht mehr in die Aufsicht passen." +
                              "\r\n" + "Soll die \xC4nderung dennoch \xFC" "bernommen werden?"))
                time = before;
            else if (ConfirmYesNo("Sollen die Lehrkr\xE4" "fte\r\n" + names + "\r\n" + "aus der jeweiligen Aufsicht entfernt werden?"))
                for (std::size_t d : clashing)
                    UnassignSupervision(m_plan, d);
        }
    }
    // Clock times typed into columns 4 and 5 do not set the flag, so this block does not overwrite
    // them with values taken from the period.
    if (recompute) {
        // Duties of this time follow its new position and period; a teacher who no longer fits
        // loses the duty rather than keeping one the rule would refuse.
        SetSupervisionTimeFromPeriod(m_plan, n);
        for (std::size_t d = 1; d <= m_plan.AufsichtenZahl && d <= kMaxAufsichten; ++d) {
            TAufsicht& a = m_plan.Aufsichten[d];
            if (a.Zeit != n)
                continue;
            // The teacher is noted before being taken off the duty, as the number is needed for
            // the new attempt once position and slot have changed.
            const std::size_t teacher = a.Lehrer;
            UnassignSupervision(m_plan, d);
            a.Lage = time.Lage;
            // The day comes from the old slot, so it has to be read before the slot is
            // overwritten. If that day has no slot for the period, the duty keeps its old slot and
            // the teacher is tried there.
            if (const std::size_t s = slotOf(m_plan, dayOfSlot(m_plan, a.Slot), time.Stunde); s != 0)
                a.Slot = static_cast<std::uint8_t>(s);
            if (teacher && !TryAssignSupervision(m_plan, d, teacher))
                ShowWarning("Lehrkraft " + GetTeacherFullName(m_plan, teacher) +
                            " passt nicht mehr in Aufsicht und wird gel\xF6scht.");
        }
    }
    refreshTimes();
}

// Rebuilds the duty table from the plan, including the coloured marks. Rows follow the duty
// numbers, so other methods turn a row into a duty by adding 1.
void TAufform::refreshDuties()
{
    m_refreshing = true;
    // One empty row below the duties takes a new one, unless the last duty still lacks its
    // place or time: that one is completed first.
    const std::size_t count = m_plan.AufsichtenZahl;
    // Five duties give six rows when the fifth is complete and five rows when it still lacks its
    // place or time. A full table gets no empty row, and an empty plan gets one without asking
    // about a duty 0.
    const bool emptyRow = count == 0 || (count < kMaxAufsichten && IsSupervisionDutyComplete(m_plan, count));
    DutyList->setRowCount(static_cast<int>(count + (emptyRow ? 1 : 0)));
    for (std::size_t d = 1; d <= count && d <= kMaxAufsichten; ++d) {
        const TAufsicht& a = m_plan.Aufsichten[d];
        const TAufsichtszeit* time = m_plan.supervisionTime(a.Zeit);
        const TAufsichtsort* place = m_plan.supervisionPlace(a.Ort);
        // Day, teacher and weight can be edited only in complete duties, which matches
        // EditDutyCell: it refuses input for incomplete ones.
        const bool complete = IsSupervisionDutyComplete(m_plan, d);
        const int row = static_cast<int>(d - 1);
        DutyList->setItem(row, 0, item(std::to_string(d)));
        DutyList->setItem(row, 1, item(place ? place->Name.str() : "-ung\xFCltig-"));
        DutyList->setItem(row, 2, item(time ? time->Name.str() : "-ung\xFCltig-"));
        const int day = dayOfSlot(m_plan, a.Slot);
        // The day name needs a valid day of at least 1; a duty whose time is missing or whose slot
        // has no day shows an empty cell.
        DutyList->setItem(row, 3, item(time && day >= 1 ? m_plan.Tage[day].Name.str() : std::string{}, complete));
        DutyList->setItem(row, 4, item(shortName(m_plan, a.Lehrer), complete));
        DutyList->setItem(row, 5, item(std::to_string(a.Anzahl), complete));
        DutyList->setItem(row, 6, item(time ? GetSupervisionPositionText(time->Lage) + " " + periodName(m_plan, time->Stunde) +
                                                  "  " + clockText(time->Beginn) + "-" + clockText(time->Ende)
                                            : std::string{}));
        // The colour is set after all seven items of the row exist, and still under m_refreshing,
        // because changing a background fires cellChanged too.
        if (IsSetMember(d, m_marks))
            for (int c = 0; c < 7; ++c)
                DutyList->item(row, c)->setBackground(QColor(255, 0, 255));
    }
    // The empty row gets real items as well, so reading a cell's text there does not meet a null
    // item. Its row index equals the number of duties, since rows count from 0.
    if (emptyRow)
        for (int c = 0; c < 7; ++c)
            DutyList->setItem(static_cast<int>(count), c, item(std::string{}));
    m_refreshing = false;
}

// Shows the places (column 1) or times (column 2) in a list next to the cell. The target cell is
// kept in m_optionRow and m_optionCol until ChooseOption picks it up.
void TAufform::OpenOptionList(int row, int col)
{
    if (row < 0 || row >= DutyList->rowCount() || (col != 1 && col != 2))
        return;
    const std::size_t d = static_cast<std::size_t>(row + 1);
    // The empty row has no duty to read from; 0 stands for no current choice and later preselects
    // the first entry.
    const std::size_t current = d <= m_plan.AufsichtenZahl ? (col == 1 ? m_plan.Aufsichten[d].Ort : m_plan.Aufsichten[d].Zeit) : 0;
    OptionList->clear();
    const std::size_t count = col == 1 ? m_plan.AufsichtsorteZahl : m_plan.AufsichtszeitenZahl;
    // Entries are added in plan order without gaps. ChooseOption depends on this when it turns a
    // list row into a place or time number by adding 1.
    for (std::size_t n = 1; n <= count; ++n)
        OptionList->addItem(toQString(col == 1 ? m_plan.supervisionPlace(n)->Name.str() : m_plan.supervisionTime(n)->Name.str()));
    // With no places or times defined there is nothing to choose, so the list is not shown.
    if (count == 0)
        return;
    OptionList->setCurrentRow(current >= 1 && current <= count ? static_cast<int>(current - 1) : 0);
    m_optionRow = row;
    m_optionCol = col;
    // Below the cell, or above it when there is more room there, with half the remaining height.
    const QRect cell = DutyList->visualRect(DutyList->model()->index(row, col));
    // The cell's position is converted from the table's viewport to the list's parent, because
    // setGeometry works in the parent's coordinates.
    const QPoint top = DutyList->viewport()->mapTo(OptionList->parentWidget(), cell.topLeft());
    const int pageHeight = OptionList->parentWidget()->height();
    const int below = pageHeight - (top.y() + cell.height());
    const int above = top.y();
    const int width = std::max(cell.width(), 120);
    // On a page 400 high, a cell at 300 with height 20 leaves 80 below and 300 above. The list
    // then opens above the cell, from 150 to 300, using half of that space. The height does not
    // fall under 40.
    if (below >= above)
        OptionList->setGeometry(top.x(), top.y() + cell.height(), width, std::max(below / 2, 40));
    else
        OptionList->setGeometry(top.x(), top.y() - std::max(above / 2, 40), width, std::max(above / 2, 40));
    OptionList->setVisible(true);
    OptionList->raise();
    OptionList->setFocus();
}

void TAufform::CloseOptionList()
{
    OptionList->setVisible(false);
    // Row -1 means that no cell is waiting for a choice; ChooseOption returns early when it finds
    // it.
    m_optionRow = -1;
    DutyList->setFocus();
}

// Puts the chosen entry into the duty, creating the duty first when the choice was made in the
// empty row. The event filter passes the list's current row, which is -1 if none is selected.
void TAufform::ChooseOption(int index)
{
    // Both values are copied before closing, because CloseOptionList resets m_optionRow.
    const int row = m_optionRow, col = m_optionCol;
    CloseOptionList();
    const std::size_t count = col == 1 ? m_plan.AufsichtsorteZahl : m_plan.AufsichtszeitenZahl;
    if (row < 0 || index < 0 || static_cast<std::size_t>(index) >= count)
        return;
    std::size_t d = static_cast<std::size_t>(row + 1);
    if (d > m_plan.AufsichtenZahl) {
        d = std::size_t{m_plan.AufsichtenZahl} + 1;
        // The set of marks is handed over with each insertion, move and deletion of duties, since
        // marks are kept by duty number and have to follow the renumbering.
        if (!InsertSupervisionDuty(m_plan, d, &m_marks)) {
            QApplication::beep();
            ShowWarning("Maximalzahl \xFC" "berschritten");
            refreshDuties();
            return;
        }
    }
    TAufsicht& a = m_plan.Aufsichten[d];
    const auto chosen = static_cast<std::uint16_t>(index + 1);
    if (col == 1) {
        // A new place leaves slot and teacher alone. A new time can change position and period, so
        // retimeDuty has to check whether the teacher still fits.
        a.Ort = chosen;
    } else if (chosen != a.Zeit) {
        a.Zeit = chosen;
        retimeDuty(d, "Lehrkraft ");
    }
    afterDutyChange();
    DutyList->setCurrentCell(static_cast<int>(d - 1), col);
}

// The duty takes its time's position and the slot of the time's period on its own day (day 1
// for a new duty); a teacher who no longer fits there loses it with a warning.
void TAufform::retimeDuty(std::size_t d, const char* warningStart)
{
    TAufsicht& a = m_plan.Aufsichten[d];
    const TAufsichtszeit* time = m_plan.supervisionTime(a.Zeit);
    if (!time)
        return;
    // Position and slot are changed while the teacher is off the duty, and TryAssignSupervision
    // then judges the duty as it now stands.
    const std::size_t teacher = a.Lehrer;
    UnassignSupervision(m_plan, d);
    a.Lage = time->Lage;
    const int day = std::max(dayOfSlot(m_plan, a.Slot), 1);
    // A result of 0 means the day has no slot for this period. The duty then keeps its old slot,
    // unlike in periodChosen, where it is deleted.
    if (const std::size_t s = slotOf(m_plan, static_cast<std::size_t>(day), time->Stunde); s != 0)
        a.Slot = static_cast<std::uint8_t>(s);
    if (teacher && !TryAssignSupervision(m_plan, d, teacher))
        ShowWarning(std::string(warningStart) + GetTeacherFullName(m_plan, teacher) +
                    " passt nicht mehr in Aufsicht und wird gel\xF6scht.");
}

namespace {

// Moves the duty to the slot of its time's period on the day; false (a beep for the caller)
// when that day has no such period.
bool moveDutyToDay(tdaten2& plan, std::size_t d, std::size_t day)
{
    TAufsicht& a = plan.Aufsichten[d];
    const TAufsichtszeit* time = plan.supervisionTime(a.Zeit);
    // Day 0, as left by a cancelled selection, and a duty without a time both end in slot 0 and so
    // in false.
    const std::size_t s = day && time ? slotOf(plan, day, time->Stunde) : 0;
    if (s == 0)
        return false;
    // A duty already in that slot is left as it is, which spares the teacher a needless check and
    // still counts as success.
    if (s != a.Slot) {
        const std::size_t teacher = a.Lehrer;
        UnassignSupervision(plan, d);
        a.Slot = static_cast<std::uint8_t>(s);
        if (teacher && !TryAssignSupervision(plan, d, teacher))
            ShowWarning("Lehrkraft passt nicht mehr in Aufsicht und wird gel\xF6scht.");
    }
    return true;
}

} // namespace

void TAufform::ChooseTimePeriod(int row)
{
    const std::size_t n = static_cast<std::size_t>(row + 1);
    // The empty last row has no time behind it, so a double click there does nothing.
    TAufsichtszeit* time = m_plan.supervisionTime(n);
    if (!time)
        return;
    std::uint16_t period = time->Stunde;
    // periodChosen runs only for a valid period that differs from the present one. Cancelling or
    // confirming the same period leaves the duties as they are.
    if (SelectOneEntity(m_plan, EntityKind::Periods, period) && period >= 1 && period <= kMaxStunden &&
        period != time->Stunde)
        periodChosen(n, period);
    refreshTimes();
}

// A period picked in the selection window keeps the time's clock times; every duty of the time
// moves to that period on its own day and is dropped where the day has no such period.
void TAufform::periodChosen(std::size_t n, std::uint16_t period)
{
    m_plan.Aufsichtszeiten[n]->Stunde = static_cast<std::uint8_t>(period);
    // The loop runs downwards because a duty may be deleted on the way and the later ones move up.
    // The duties that change number then have already been handled; running upwards would skip one
    // after each deletion.
    for (std::size_t d = m_plan.AufsichtenZahl; d >= 1; --d) {
        TAufsicht& a = m_plan.Aufsichten[d];
        if (a.Zeit != n)
            continue;
        const std::size_t teacher = a.Lehrer;
        UnassignSupervision(m_plan, d);
        // The day is taken from the old slot before the slot is replaced. A slot without a day
        // counts as day 1, as in retimeDuty.
        const std::size_t s = slotOf(m_plan, static_cast<std::size_t>(std::max(dayOfSlot(m_plan, a.Slot), 1)), period);
        if (s == 0) {
            DeleteSupervisionDuty(m_plan, d, &m_marks);
            continue;
        }
        a.Slot = static_cast<std::uint8_t>(s);
        if (teacher && !TryAssignSupervision(m_plan, d, teacher))
            ShowWarning("Lehrkraft " + GetTeacherFullName(m_plan, teacher) +
                        " passt nicht mehr in Aufsicht und wird gel\xF6scht.");
    }
}

void TAufform::showColumnHint(QTableWidget* grid, int col)
{
    // Where no hint is found, the status line keeps its previous text.
    const char* hint = nullptr;
    if (grid == DutyList) {
        static const char* hints[] = {nullptr, "Ortsbezeichnung, Doppelklick \xF6" "ffnet Auswahl",
                                      "Zeitbezeichnung, Doppelklick \xF6" "ffnet Auswahl", "Wochentag",
                                      "Lehrkraftk\xFCrzel, Doppelklick \xF6" "ffnet Auswahl", "Gewichtung der Aufsicht"};
        // The array covers columns 0 to 5; column 6 lies outside it and is held back by the range
        // test.
        hint = col >= 0 && col < 6 ? hints[col] : nullptr;
    } else if (grid == PlaceGrid) {
        hint = col == 1 ? "Ortsbezeichnung f\xFCr Aufsicht" : col == 2 ? "Lage der Aufsicht (z.B. Stockwerk)" : nullptr;
    } else if (grid == TimeGrid) {
        hint = col == 1 ? "Zeitbezeichnung f\xFCr Aufsicht" : nullptr;
    }
    if (hint)
        StatusHint->setText(toQString(hint));
}

// Delete outside the editor empties an editable cell and opens the editor on it.
void TAufform::clearCellForEditing(QTableWidget* grid, int row, int col)
{
    QTableWidgetItem* i = grid->item(row, col);
    if (!i || !(i->flags() & Qt::ItemIsEditable))
        return;
    // Without the flag the empty text would count as input at once: a place would be renamed to
    // something like \"Ort1\", and a duty would lose its teacher before anything was typed.
    m_refreshing = true;
    i->setText(QString());
    m_refreshing = false;
    grid->editItem(i);
}

// Moves an element in front of position target, counted before the move; count + 1 means the end.
// It works in three steps: insert an empty element, move the source into it, delete the old
// position. False means that nothing was moved.
bool TAufform::MoveListRow(Page page, std::size_t source, std::size_t target)
{
    const std::size_t count = page == PagePlaces ? m_plan.AufsichtsorteZahl
                            : page == PageTimes  ? m_plan.AufsichtszeitenZahl
                                                 : m_plan.AufsichtenZahl;
    if (page != PagePlaces && page != PageTimes && page != PageDuties)
        return false;
    // Two targets would leave the order as it is and are refused: for source 2, in front of itself
    // (2) and in front of its successor (3).
    if (source < 1 || source > count || target < 1 || target > count + 1 || target == source || target == source + 1)
        return false;
    // An empty element at the target takes the source; the gap left behind is closed again.
    const bool inserted = page == PagePlaces ? InsertSupervisionPlace(m_plan, target)
                        : page == PageTimes  ? InsertSupervisionTime(m_plan, target)
                                             : InsertSupervisionDuty(m_plan, target, &m_marks);
    if (!inserted) {
        QApplication::beep();
        ShowWarning("Neueinordnung unm\xF6glich!");
        return false;
    }
    // The new empty element pushes everything from target on back by one. Moving 5 to 2 makes the
    // source 6, which then moves to 2 and is deleted at 6. Moving 2 to 5 leaves the source at 2,
    // and after its deletion the element ends up at 4.
    if (target <= source)
        ++source;
    if (page == PagePlaces) {
        MoveSupervisionPlace(m_plan, source, target);
        DeleteSupervisionPlace(m_plan, source);
    } else if (page == PageTimes) {
        MoveSupervisionTime(m_plan, source, target);
        DeleteSupervisionTime(m_plan, source);
    } else {
        MoveSupervisionDuty(m_plan, source, target, &m_marks);
        // The moved duty now stands at the target. The old position is blanked before it is
        // deleted, so the deletion no longer finds the moved duty's teacher there.
        m_plan.Aufsichten[source] = TAufsicht{};
        DeleteSupervisionDuty(m_plan, source, &m_marks);
    }
    return true;
}

void TAufform::dragShown()
{
    // Releasing the button clears both values, so a short click does not bring up the panel and a
    // late call has no effect.
    if (!m_dragPressed || !m_dragGrid)
        return;
    // The panel is fitted to its text first, because dragMoved uses its height to centre it.
    MovePanel->adjustSize();
    MovePanel->setVisible(true);
    MovePanel->raise();
    StatusOpen->clear();
    StatusHint->setText(toQString(m_dragGrid == PlaceGrid ? "Ortsbezeichnung wird verschoben"
                                  : m_dragGrid == TimeGrid ? "Zeitbezeichnung wird verschoben"
                                                           : "Aufsicht wird verschoben"));
}

// The target is the row under the pointer moved down by half a row; the panel's centre sits on
// that row's top edge.
void TAufform::dragMoved(int y)
{
    const int rowHeight = std::max(m_dragGrid->verticalHeader()->defaultSectionSize(), 1);
    // With rows 20 high and an unscrolled list, y = 25 looks at 35 and finds row 1, so the target
    // is 2. At y = 35 it looks at 45 and finds row 2, so the target is 3: the lower half of a row
    // already means the gap after it.
    int row = m_dragGrid->rowAt(y + rowHeight / 2);
    // Above the list the target is its first row shown, not the end.
    if (row < 0 && y + rowHeight / 2 < 0)
        row = m_dragGrid->rowAt(0);
    // Below the last row rowAt finds nothing; the target then becomes a number past the rows, and
    // the panel sits at the last row's lower edge.
    m_dragTarget = row < 0 ? static_cast<std::size_t>(m_dragGrid->rowCount()) + 1 : static_cast<std::size_t>(row + 1);
    const int top = row < 0 ? m_dragGrid->rowViewportPosition(m_dragGrid->rowCount() - 1) + rowHeight
                            : m_dragGrid->rowViewportPosition(row);
    // The panel is positioned in window coordinates, with its left edge where the number column
    // ends.
    const QPoint at = m_dragGrid->viewport()->mapTo(this, QPoint(m_dragGrid->columnWidth(0), top));
    MovePanel->move(at.x(), at.y() - MovePanel->height() / 2);
    // Kept for dragScroll, which has to work out the target again without a new mouse event.
    m_dragY = y;
    // A long list of places would otherwise keep its upper rows out of reach: the pointer in
    // the top half row aims at the first row shown (or the next, when that one is cut).
    const bool atTop = m_dragGrid == PlaceGrid && y < rowHeight / 2 && m_dragGrid->rowAt(0) > 0;
    // Starting a running timer would begin its interval anew, so steady mouse movement could hold
    // off the scrolling; hence the test for isActive.
    if (atTop && !m_scrollTimer->isActive())
        m_scrollTimer->start();
    else if (!atTop)
        m_scrollTimer->stop();
}

void TAufform::dragScroll()
{
    // Scrolling ends when the first row is visible, when the panel is hidden or when another list
    // is being dragged.
    const int top = m_dragGrid == PlaceGrid && MovePanel->isVisible() ? PlaceGrid->rowAt(0) : -1;
    if (top <= 0) {
        m_scrollTimer->stop();
        return;
    }
    PlaceGrid->scrollTo(PlaceGrid->model()->index(top - 1, 0), QAbstractItemView::PositionAtTop);
    // The pointer may rest while the rows move under it, so the target is worked out again from
    // the last y. The same call also decides whether the timer keeps running.
    dragMoved(m_dragY);
}

// Handles dragging in the viewports of the three lists, the keys of the drop-down list and the
// Delete key in the tables. True keeps the event from the widget; what is not handled goes on to
// the base class, apart from other keys in the drop-down list.
bool TAufform::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
        event->type() == QEvent::MouseButtonRelease) {
        QTableWidget* grid = watched == PlaceGrid->viewport() ? PlaceGrid
                           : watched == TimeGrid->viewport()  ? TimeGrid
                           : watched == DutyList->viewport()  ? DutyList
                                                              : nullptr;
        if (grid) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint pos = mouse->position().toPoint();
            // A drag starts with the left button on the number column. The press is still passed
            // on, so the table selects the row as usual.
            if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton &&
                grid->columnAt(pos.x()) == 0) {
                const int row = grid->rowAt(pos.y());
                const auto n = static_cast<std::size_t>(row + 1);
                // The text is both the panel's label and the permission to drag. It stays empty
                // for the empty row and for incomplete duties, so these can be neither dragged nor
                // marked by a click.
                std::string text;
                if (grid == PlaceGrid && row >= 0 && n <= m_plan.AufsichtsorteZahl)
                    text = m_plan.supervisionPlace(n)->Name.str();
                else if (grid == TimeGrid && row >= 0 && n <= m_plan.AufsichtszeitenZahl)
                    text = m_plan.supervisionTime(n)->Name.str();
                else if (grid == DutyList && row >= 0 && IsSupervisionDutyComplete(m_plan, n)) {
                    const TAufsicht& a = m_plan.Aufsichten[n];
                    // The place and time pointers are used without a test because
                    // IsSupervisionDutyComplete was asked just before. Both names are cut to 12
                    // characters.
                    text = m_plan.supervisionPlace(a.Ort)->Name.str().substr(0, 12) + " " +
                           m_plan.supervisionTime(a.Zeit)->Name.str().substr(0, 12) + " " + shortName(m_plan, a.Lehrer);
                }
                if (!text.empty()) {
                    m_dragGrid = grid;
                    m_dragSource = n;
                    // Target 0 is refused by MoveListRow, so nothing moves unless dragMoved has
                    // set a real target.
                    m_dragTarget = 0;
                    m_dragPressed = true;
                    MovePanel->setText(toQString(text));
                    m_dragTimer->start();
                }
            } else if (event->type() == QEvent::MouseMove && m_dragGrid == grid && MovePanel->isVisible()) {
                dragMoved(pos.y());
                // Holding the event back keeps the table from extending its selection while a row
                // is dragged.
                return true;
            } else if (event->type() == QEvent::MouseButtonRelease && m_dragGrid == grid) {
                m_dragTimer->stop();
                m_scrollTimer->stop();
                m_dragPressed = false;
                // A visible panel is what separates a drag from a click, so its state is read
                // before it is hidden.
                const bool shown = MovePanel->isVisible();
                MovePanel->setVisible(false);
                // The target is brought up to date for the point of release, which needs
                // m_dragGrid and therefore comes before it is cleared. If this call starts the
                // scroll timer again, dragScroll stops it on its next run because the panel is
                // hidden.
                if (shown)
                    dragMoved(pos.y());
                m_dragGrid = nullptr;
                if (shown) {
                    const Page page = grid == PlaceGrid ? PagePlaces : grid == TimeGrid ? PageTimes : PageDuties;
                    // The page is updated only after a real move; a refused one leaves the plan
                    // and the table as they were.
                    if (MoveListRow(page, m_dragSource, m_dragTarget))
                        pageChanged(page);
                    updateStatus();
                    return true;
                }
                if (grid == DutyList && grid->columnAt(pos.x()) == 0) {
                    // A click on the number toggles the duty's mark.
                    if (m_dragSource >= 1 && m_dragSource <= m_plan.AufsichtenZahl) {
                        AssignSetMember(m_dragSource, m_marks, !IsSetMember(m_dragSource, m_marks));
                        refreshDuties();
                    }
                }
            }
        }
        return FormWindow<QDialog>::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return FormWindow<QDialog>::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == OptionList) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ChooseOption(OptionList->currentRow());
            return true;
        }
        if (key == Qt::Key_Escape) {
            CloseOptionList();
            return true;
        }
        // Other keys, such as the arrows, reach the list itself.
        return false;
    }
    auto* grid = qobject_cast<QTableWidget*>(watched);
    // ClearDutyCell takes the column before the row, the other way round from clearCellForEditing.
    if (grid && grid == DutyGrid && key == Qt::Key_Delete) {
        ClearDutyCell(DutyGrid->currentColumn(), DutyGrid->currentRow());
        return true;
    }
    // While the editor is open the keys go to it, not to the grid.
    if (grid && key == Qt::Key_Delete) {
        const int row = grid->currentRow(), col = grid->currentColumn();
        // Delete works on place names and values, on time names, and on a duty's teacher and
        // weight. In other columns the key goes on to the table.
        const bool allowed = grid == PlaceGrid ? (col == 1 || col == 2)
                           : grid == TimeGrid  ? col == 1
                           : grid == DutyList  ? (col == 4 || col == 5)
                                               : false;
        if (allowed && row >= 0)
            clearCellForEditing(grid, row, col);
        return allowed;
    }
    return FormWindow<QDialog>::eventFilter(watched, event);
}

void TAufform::ChooseDutyDay(int row)
{
    const std::size_t d = static_cast<std::size_t>(row + 1);
    if (d > m_plan.AufsichtenZahl || !IsSupervisionDutyComplete(m_plan, d))
        return;
    // The current day is offered as the preselection. The lower limit 0 keeps a negative day from
    // turning into a large unsigned number.
    std::uint16_t day = static_cast<std::uint16_t>(std::max(dayOfSlot(m_plan, m_plan.Aufsichten[d].Slot), 0));
    // Cancelling gives no beep, because moveDutyToDay is not called then. A beep means that the
    // chosen day has no slot for the duty's period.
    if (SelectOneEntity(m_plan, EntityKind::Days, day) && !moveDutyToDay(m_plan, d, day))
        QApplication::beep();
    afterDutyChange();
}

// Takes over typed text for a duty's day, teacher or weight. Day and teacher are looked up by
// short name, with the selection window as the second way if the text matches nothing.
void TAufform::EditDutyCell(int row, int col, const std::string& text)
{
    const std::size_t d = static_cast<std::size_t>(row + 1);
    if (d > m_plan.AufsichtenZahl || !IsSupervisionDutyComplete(m_plan, d)) {
        refreshDuties();
        return;
    }
    TAufsicht& a = m_plan.Aufsichten[d];
    if (col == 3) {
        std::uint16_t day = FindEntityByShortName(m_plan, EntityKind::Days, text);
        if (day == 0 && !SelectOneEntity(m_plan, EntityKind::Days, day))
            day = 0;
        // A cancelled selection leaves day 0, which moveDutyToDay answers with false, so it beeps
        // here, unlike in ChooseDutyDay.
        if (!moveDutyToDay(m_plan, d, day))
            QApplication::beep();
    } else if (col == 4) {
        // Empty text means removing the teacher, so neither the lookup nor the selection window is
        // used for it.
        std::uint16_t teacher = text.empty() ? 0 : FindEntityByShortName(m_plan, EntityKind::Teachers, text);
        if (teacher == 0 && !text.empty() && !SelectOneEntity(m_plan, EntityKind::Teachers, teacher))
            teacher = 0;
        const std::size_t old = a.Lehrer;
        // Entering the present teacher again, or cancelling the selection, matches neither branch
        // and leaves the duty unchanged.
        if (text.empty()) {
            UnassignSupervision(m_plan, d);
        } else if (teacher != 0 && teacher != old) {
            // The new teacher is tried with the old one off the duty; a refusal gives the duty
            // back to the old teacher instead of leaving it empty.
            UnassignSupervision(m_plan, d);
            bool taken = false;
            // If bit 0x8000 is set in the check's result, the assignment is not tried and no
            // further warning appears here. The warning below belongs to an assignment that was
            // tried and failed.
            if (!(CheckSupervisionTeacher(m_plan, d, teacher, true) & 0x8000)) {
                taken = AssignSupervisionWithTimeCheck(m_plan, d, teacher);
                if (!taken)
                    ShowWarning("Lehrkraft kann nicht eingesetzt werden.");
            }
            if (!taken && old)
                AssignSupervision(m_plan, d, old);
        }
    } else if (col == 5) {
        // The weight has to be a whole number from 0 to 5 with nothing after it; other input beeps
        // and leaves the old weight.
        char* end = nullptr;
        const long v = std::strtol(text.c_str(), &end, 10);
        if (!text.empty() && *end == 0 && v >= 0 && v <= 5)
            a.Anzahl = static_cast<std::uint8_t>(v);
        else
            QApplication::beep();
    }
    afterDutyChange();
}

void TAufform::insertElement()
{
    switch (Pages->currentIndex()) {
    case PagePlaces:
        // The new element goes in front of the current row: row 4 gives position 5. Without a
        // current row, currentRow is -1 and the limit 0 turns that into position 1.
        if (!InsertSupervisionPlace(m_plan, static_cast<std::size_t>(std::max(PlaceGrid->currentRow(), 0)) + 1))
            ShowWarning("Maximalzahl \xFC" "berschritten");
        refreshPlaces();
        break;
    case PageTimes:
        if (!InsertSupervisionTime(m_plan, static_cast<std::size_t>(std::max(TimeGrid->currentRow(), 0)) + 1))
            ShowWarning("Maximalzahl \xFC" "berschritten");
        refreshTimes();
        break;
    case PageDuties:
        // A full table refuses silently, as the other menu insertions of this page.
        if (m_plan.AufsichtsorteZahl > 0 && m_plan.AufsichtszeitenZahl > 0 &&
            InsertSupervisionDuty(m_plan, static_cast<std::size_t>(std::max(DutyList->currentRow(), 0)) + 1, &m_marks))
            afterDutyChange();
        break;
    case PageGrid:
        // In the grid a duty is created only in a cell that has none yet; m_col counts from 1,
        // while m_columns starts at 0.
        if (m_col >= 1 && m_row >= 2 && CurrentCellDuty() == 0) {
            if (CreateDutyGridDuty(m_plan, m_columns[static_cast<std::size_t>(m_col - 1)], gridColumnPlace(m_row)) == 0)
                ShowWarning("Maximalzahl an Aufsichten erreicht");
            afterDutyChange();
        }
        break;
    default:
        break;
    }
}

void TAufform::deleteElement()
{
    switch (Pages->currentIndex()) {
    case PagePlaces:
        DeleteSupervisionPlace(m_plan, static_cast<std::size_t>(PlaceGrid->currentRow() + 1));
        refreshPlaces();
        break;
    case PageTimes:
        DeleteSupervisionTime(m_plan, static_cast<std::size_t>(TimeGrid->currentRow() + 1));
        refreshTimes();
        break;
    case PageDuties:
        DeleteSupervisionDuty(m_plan, static_cast<std::size_t>(DutyList->currentRow() + 1), &m_marks);
        afterDutyChange();
        break;
    case PageGrid:
        RemoveCellDuty();
        break;
    default:
        break;
    }
}

void TAufform::deleteAll()
{
    switch (Pages->currentIndex()) {
    case PagePlaces:
        // Deleting from the end keeps the numbers of the remaining elements valid, and the
        // unsigned counter stops at 0 without wrapping.
        for (std::size_t n = m_plan.AufsichtsorteZahl; n >= 1; --n)
            DeleteSupervisionPlace(m_plan, n);
        refreshPlaces();
        break;
    case PageTimes:
        for (std::size_t n = m_plan.AufsichtszeitenZahl; n >= 1; --n)
            DeleteSupervisionTime(m_plan, n);
        refreshTimes();
        break;
    case PageDuties:
    case PageGrid:
        // On these two pages only marked duties are deleted. Going downwards matters for the marks
        // too: a deletion shifts just the higher numbers, which have been tested already.
        for (std::size_t d = std::min<std::size_t>(m_plan.AufsichtenZahl, kMaxAufsichten); d >= 1; --d)
            if (IsSetMember(d, m_marks))
                DeleteSupervisionDuty(m_plan, d, &m_marks);
        afterDutyChange();
        break;
    default:
        break;
    }
}

void TAufform::markAll()
{
    // Member 0 remembers whether the last use marked or unmarked.
    const bool on = !IsSetMember(0, m_marks);
    for (std::size_t d = 1; d <= m_plan.AufsichtenZahl && d <= kMaxAufsichten; ++d)
        AssignSetMember(d, m_marks, !IsSetMember(d, m_marks));
    AssignSetMember(0, m_marks, on);
    afterDutyChange();
}

void TAufform::copyMarked()
{
    // The numbers are collected first because the loops below add duties. New ones go to the end,
    // so the collected numbers stay valid, and copies do not become sources themselves.
    std::vector<std::size_t> marked;
    for (std::size_t d = 1; d <= m_plan.AufsichtenZahl && d <= kMaxAufsichten; ++d)
        if (IsSetMember(d, m_marks))
            marked.push_back(d);
    for (std::size_t day = 1; day <= m_plan.TageZahl && day <= kMaxTage; ++day)
        for (std::size_t d : marked) {
            const TAufsicht source = m_plan.Aufsichten[d];
            // The copy keeps the period and changes the day. Days that have no slot for this
            // period are left out.
            const std::size_t slot = slotOf(m_plan, day, periodOfSlot(m_plan, source.Slot));
            if (slot == 0)
                continue;
            // The source matches itself on its own day, so that day gets no second duty. With five
            // days that all have the period, one marked duty gives four copies, and a repeated
            // call adds none.
            bool exists = false;
            for (std::size_t e = 1; e <= m_plan.AufsichtenZahl && !exists; ++e) {
                const TAufsicht& a = m_plan.Aufsichten[e];
                exists = a.Ort == source.Ort && a.Zeit == source.Zeit && a.Lage == source.Lage && a.Slot == slot;
            }
            const std::size_t n = std::size_t{m_plan.AufsichtenZahl} + 1;
            // When the insertion is refused, for instance because the table is full, that copy is
            // left out without a warning.
            if (exists || !InsertSupervisionDuty(m_plan, n, &m_marks))
                continue;
            TAufsicht& copy = m_plan.Aufsichten[n];
            copy = source;
            // The copy starts without a teacher. Copying the number directly would put the teacher
            // on another day without the checks that an assignment goes through.
            copy.Lehrer = 0;
            copy.Slot = static_cast<std::uint8_t>(slot);
            copy.Markierung = 0;
        }
    afterDutyChange();
}

void TAufform::sortDuties(int order)
{
    const std::size_t n = m_plan.AufsichtenZahl;
    if (n >= kMaxAufsichten)
        return; // the exchange needs the spare position after the last duty
    // Order 1 sorts by teacher, 2 by place, and other values by day, period and position. The
    // leading 0 or 1 puts duties with an invalid slot in front of all others.
    auto key = [this, order](std::size_t d) {
        const TAufsicht& a = m_plan.Aufsichten[d];
        if (order == 1)
            return std::tuple<int, int, int, int>{a.Lehrer, 0, 0, 0};
        if (order == 2)
            return std::tuple<int, int, int, int>{a.Ort, 0, 0, 0};
        const bool slot = m_plan.isValidSlot(a.Slot);
        return std::tuple<int, int, int, int>{slot ? 1 : 0, dayOfSlot(m_plan, a.Slot), periodOfSlot(m_plan, a.Slot), a.Lage};
    };
    const std::size_t spare = n + 1;
    // Looks for the smallest remaining key and exchanges it with position i, so few duties are
    // moved. Duties with equal keys can change their order: keys 2, 2, 1 exchange the first with
    // the third.
    for (std::size_t i = 1; i <= n; ++i) {
        std::size_t best = i;
        for (std::size_t j = i + 1; j <= n; ++j)
            if (key(j) < key(best))
                best = j;
        if (best == i)
            continue;
        // The exchange takes three moves through the spare position, each with the marks, so that
        // a mark stays with its duty.
        MoveSupervisionDuty(m_plan, i, spare, &m_marks);
        MoveSupervisionDuty(m_plan, best, i, &m_marks);
        MoveSupervisionDuty(m_plan, spare, best, &m_marks);
    }
    // The spare position still belongs to no duty after the exchanges and is reset, so that
    // nothing of the last one moved through it is left there.
    InitSupervision(m_plan, spare);
    afterDutyChange();
}

} // namespace korva
