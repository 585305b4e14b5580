// The substitution dialogs the main window opens on an entry of the open day, placed beside its
// cell: teacher, room, supervision, instead lesson and swap; the analyses of "E&xtras"; the
// coupling panel, the extra plan windows and the freed-teacher window.
#include "substui/qt_substitution_main_window.h"
#include "substui/qt_substitution_main_window_parts.h"

#include "plandata/message_boxes.h"
#include "platform/dialog_service.h"
#include "substdata/day_records.h"
#include "substdata/exam_days.h"
#include "substdata/day_lessons.h"
#include "substdata/presence_tests.h"
#include "substdialogs/qt_freed_teachers_window.h"
#include "substdialogs/qt_coupling_panel.h"
#include "substdialogs/qt_extra_work_page.h"
#include "substdialogs/qt_extra_plan_window.h"
#include "planviews/qt_selection_window.h"
#include "substdialogs/qt_instead_lesson_dialog.h"
#include "substdialogs/qt_supervision_choice.h"
#include "substdialogs/qt_substitute_teacher_choice.h"
#include "substdialogs/qt_substitute_room_choice.h"
#include "substui/qt_day_grids.h"
#include "substdialogs/qt_diagnosis_window.h"
#include "substdialogs/qt_relocation_chain_window.h"
#include "substdialogs/qt_changed_rooms_window.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace korva {

using namespace substitution_main_window;

namespace {

// The entry a dialog worked on, found again by its slot, absent teacher and class: the dialog
// may have added or removed rows before it.
std::size_t entryAgain(const TTagesplan& day, std::size_t index, const TVertretungseintrag& before)
{
    // Entries count from 1, so EintragZahl is both the count and the last valid number, and 0
    // means no entry. When the row under the old number still has the same slot, teacher and
    // class, nothing moved and the search below is skipped.
    if (index >= 1 && index <= day.EintragZahl) {
        const TVertretungseintrag& e = day.Eintraege[index];
        if (e.Slot == before.Slot && e.Lehrer == before.Lehrer && e.Klasse == before.Klasse)
            return index;
    }
    // The row has moved or changed, so the day is searched with a pattern built from the copy
    // taken before the dialog. The substitute is left out of it, since that is what the dialog is
    // there to change. The caller takes a result of 0 as "gone".
    TVertretungseintrag pattern;
    pattern.Slot = before.Slot;
    pattern.Lehrer = before.Lehrer;
    pattern.Klasse = before.Klasse;
    pattern.Raum = before.Raum;
    // The flags are cut down to those that tell what sort of entry it is. Other bits, such as
    // Swap, stay out of the pattern.
    pattern.Flags = before.Flags & (EntryFlag::Absence | EntryFlag::WholeSchool | EntryFlag::Supervision |
                                    EntryFlag::SpecialHour | EntryFlag::Exam);
    pattern.Stundenmaske = before.Stundenmaske;
    return FindEntryByPattern(day, pattern);
}

// The spare row the substitution grid keeps for typing is no entry for a dialog: its searches
// and the rows it adds would see it. The grid adds it again when it is rebuilt.
void dropSpareRow(SubstContext& ctx, TTagesplan& day)
{
    // The count doubles as the number of the last entry. Blank rows further up are not looked at
    // and stay where they are.
    const std::size_t last = day.EintragZahl;
    if (last == 0)
        return;
    // The two sorts of row have their own tests for being filled in, so the absence flag has to be
    // read first.
    const bool used = day.Eintraege[last].isAbsence() ? IsAbsenceEntryUsed(day, last) : IsSubstitutionEntryUsed(day, last);
    // This lowers EintragZahl by one, so a number that pointed at the blank row is invalid
    // afterwards. Callers therefore check that their own entry is used before they call this, and
    // take references into Eintraege after it.
    if (!used)
        RemoveLastDayEntry(ctx, day);
}

} // namespace

// Translates the row the cursor is on into the entry number within the open day. The result can be
// 0 or out of date, so the callers in this window test it against 1 to EintragZahl before they
// index Eintraege with it.
std::size_t TDremola2Haupt::currentSubstitutionEntry() const
{
    return m_substitutionGrid->entryOfRow(m_substitutionGrid->currentRow());
}

// Gives the top left corner for a dialog of the given size. A null cell is allowed and means that
// there is no cell to stand beside; the dialog is then placed around the middle of the main
// window.
QPoint TDremola2Haupt::dialogPosition(const QRect& cell, int width, int height) const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen a full HD area is assumed, so the placement still has bounds to
    // work with.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const QRect at = cell.isNull() ? QRect(geometry().center(), QSize(1, 1)) : cell;
    // Qt's right() and bottom() name the last pixel inside the rectangle, not the one after it.
    // The 1920 by 1080 fallback is thus handed over as 0, 0, 1919, 1079, and PlaceDialogBesideCell
    // has to be read with inclusive edges.
    const ScreenPoint p = PlaceDialogBesideCell({at.left(), at.top(), at.right(), at.bottom()},
                                                {area.left(), area.top(), area.right(), area.bottom()}, width, height);
    return {p.x, p.y};
}

// Picks the dialog by the code of the column: 'l' the substitute, 'r' the room, 'T' or 'X' on a
// supervision the supervision dialog, 'T' on an instead lesson its own dialog. True means the
// request was taken here, even if the dialog method then refuses the entry; false leaves the cell
// to the caller.
bool TDremola2Haupt::openDialogFromGrid(std::size_t entry, char code, const QRect& cell)
{
    TTagesplan* day = m_session->openDay();
    if (!day || entry < 1 || entry > day->EintragZahl)
        return false;
    // This reference is read only before a dialog opens. Each branch returns straight after its
    // dialog, because rows may have moved by then.
    const TVertretungseintrag& e = day->Eintraege[entry];
    const bool supervision = e.has(EntryFlag::Supervision);
    if (code == 'l') {
        searchSubstitute(entry, cell);
        return true;
    }
    if (code == 'r') {
        vtr_fenster(entry, cell);
        return true;
    }
    if ((code == 'T' || code == 'X') && supervision) {
        vta_fenster(entry, cell);
        return true;
    }
    // A swap's "statt" rows belong to the swap; they keep the comment list. A double click on
    // the comment's text itself still opens the list, so the text can be changed.
    const int row = m_substitutionGrid->rowOfEntry(entry);
    // The instead lesson needs both an absent teacher and a substitute. If either number is 0 the
    // click falls through to false.
    if (code == 'T' && e.kind() == EntryKind::Statt && e.Lehrer && e.Vertreter && !isSwapRow(e) &&
        m_substitutionGrid->releasedRightOfText(row, m_substitutionGrid->columnOfCode('T'))) {
        vtstatt_fenster(entry, cell);
        return true;
    }
    return false;
}

// Runs the whole search for a substitute: the swap window for a swap row, the teacher dialog
// otherwise, then the category and the closing of the undo step. Callers should come through here
// and not call vtl_fenster directly, or the category is not derived and the undo group stays open.
void TDremola2Haupt::searchSubstitute(std::size_t entry, const QRect& cell)
{
    TTagesplan* day = m_session->openDay();
    if (!day || entry < 1 || entry > day->EintragZahl || !IsSubstitutionEntryUsed(*day, entry))
        return;
    // A copy, not a reference: the dialog may insert or remove entries, and the old values are
    // needed afterwards to find the row again.
    const TVertretungseintrag before = day->Eintraege[entry];
    if (isSwapRow(before))
        stdtausch_fenster(entry, cell);
    else
        vtl_fenster(entry, cell);
    // The category follows the substitute the dialog left; the dialog's changes are one step.
    // A swap derives its rows' categories itself when it records them.
    day = m_session->openDay();
    // The day was asked for again after the modal dialog, so the pointer from the start of the
    // method is not relied on.
    if (!day)
        return;
    SubstContext& ctx = m_session->context();
    // A swap row gives 0 here, which skips the derivation below.
    const std::size_t again = isSwapRow(before) ? 0 : entryAgain(*day, entry, before);
    if (again) {
        // The dialog method has already rebuilt the grid through afterDialog, but that was before
        // the category changed, so the grid has to be built once more.
        DeriveSubstituteCategory(ctx, *day, again, true);
        m_substitutionGrid->rebuild();
    }
    // The group is closed after the category has been set. Closing it earlier would split one
    // choice of a substitute into two undo steps.
    if (ctx.Journal)
        ctx.Journal->CloseUndoGroup();
    // The earlier update in afterDialog ran while the group was still open, so the undo command is
    // brought up to date again.
    updateUndo();
}

// Opens the swap window on an existing swap row. The entry number passed in is good only until the
// day is tidied; from there on the row is known by its contents.
void TDremola2Haupt::stdtausch_fenster(std::size_t entry, const QRect& cell)
{
    TTagesplan* day = m_session->openDay();
    SubstContext& ctx = m_session->context();
    m_substitutionGrid->finishEditing();
    if (!day || entry < 1 || entry > day->EintragZahl || !isSwapRow(day->Eintraege[entry])) {
        afterDialog();
        return;
    }
    // Tidying removes empty rows, which may move the swap row.
    const TVertretungseintrag wanted = day->Eintraege[entry];
    // The copy has to be taken before this call, since the row behind the number may be a
    // different one after it.
    TidyDay(ctx, *day);
    // 0 means that the row did not survive the tidying or was not recognised. The dialog is then
    // skipped, and the refresh at the end still runs.
    entry = FindMatchingEntry(*day, wanted);
    if (entry && isSwapRow(day->Eintraege[entry])) {
        TStdTausch dialog(this, ctx, *day, entry, &m_session->settingsFile());
        // The dialog checks its own preconditions while it is constructed, so it is asked before
        // it is moved and run.
        if (dialog.valid()) {
            dialog.move(dialogPosition(cell, dialog.width(), dialog.height()));
            platform::dialogs().modal({"TStdTausch", &dialog, [&dialog] { return dialog.exec(); }});
        }
    }
    // A swap moves teachers between periods; their other substitutions may now clash.
    m_substitutionGrid->checkSubstitutes();
    afterDialog();
}

// The common end of the dialog commands. They call it also when they refuse an entry, because
// finishing the cell editor may already have changed the day. The grids come first, since the
// coupling panel reads the current row and its place from the rebuilt substitution grid, and the
// focus comes last, after the freed-teacher window may have been shown.
void TDremola2Haupt::afterDialog()
{
    m_absenceGrid->rebuild();
    m_substitutionGrid->rebuild();
    updateCouplingPanel();
    m_extraWork->rebuild();
    updateUndo();
    updateFreedTeachers();
    m_substitutionGrid->setFocus();
}

// Opens the choice of the substitute teacher. The order matters: finish typing, test the entry,
// drop the spare row, test the marks, ask about an absent class, and only then build the dialog.
void TDremola2Haupt::vtl_fenster(std::size_t entry, const QRect& cell)
{
    TTagesplan* day = m_session->openDay();
    SubstContext& ctx = m_session->context();
    m_substitutionGrid->finishEditing();
    if (!day || entry < 1 || entry > day->EintragZahl || !IsSubstitutionEntryUsed(*day, entry)) {
        afterDialog();
        return;
    }
    dropSpareRow(ctx, *day);
    // Marks count only if the chosen entry is marked itself. An unmarked entry is handled alone,
    // even while other rows carry marks.
    const bool marked = IsEntryMarked(*day, entry);
    if (marked && !MarkedEntriesFitTogether(*day)) {
        ShowTimedWarning("Die markierten Vertretungseinheiten sind ungeeignet.");
        afterDialog();
        return;
    }
    // Taken after the spare row was dropped, so that no removal happens while this reference is in
    // use.
    const TVertretungseintrag& e = day->Eintraege[entry];
    // The question comes up only for an entry that has a lesson unit, is no Schulaufgabe and whose
    // classes are free in its slot. The conditions are tested from left to right, so the user is
    // asked last, and a "no" ends the command without a dialog.
    if (FindEntryLessonUnit(ctx, *day, entry) && e.kind() != EntryKind::Schulaufgabe &&
        AreEntryClassesFreeAtSlot(ctx, *day, entry, e.Slot) &&
        !ConfirmYesNo("Die zu vertretende Klasse ist abwesend.\r\nSoll dennoch eine Vertretung gesucht werden?")) {
        afterDialog();
        return;
    }
    // Declared outside the block so that the text outlives the dialog: the message appears when
    // the dialog has already been destroyed.
    std::string warnings;
    {
        Tvertleh dialog(this, ctx, *day, entry, marked, m_session->settings(), &m_session->settingsFile());
        // The dialog doesn't open plan windows itself. It passes its wish to the main window,
        // which delays it until the dialog's own handler is done.
        dialog.setPlanRequester([this](const ExtraPlanRequest& r) { requestExtraPlan(r); });
        if (dialog.valid()) {
            dialog.move(dialogPosition(cell, dialog.width(), dialog.height()));
            platform::dialogs().modal({"Tvertleh", &dialog, [&dialog] { return dialog.exec(); }});
            warnings = dialog.warningsText();
        }
    }
    if (!warnings.empty())
        platform::dialogs().message({warnings, {}, platform::MessageIcon::Warning});
    afterDialog();
}

// Opens the choice of a room for one entry. Marks play no part here, unlike in vtl_fenster, and an
// unused entry leads straight to the refresh.
void TDremola2Haupt::vtr_fenster(std::size_t entry, const QRect& cell)
{
    TTagesplan* day = m_session->openDay();
    m_substitutionGrid->finishEditing();
    if (day && entry >= 1 && entry <= day->EintragZahl && IsSubstitutionEntryUsed(*day, entry)) {
        dropSpareRow(m_session->context(), *day);
        Tvtraum dialog(this, m_session->context(), *day, entry, m_session->settings());
        dialog.setPlanRequester([this](const ExtraPlanRequest& r) { requestExtraPlan(r); });
        dialog.move(dialogPosition(cell, dialog.width(), dialog.height()));
        platform::dialogs().modal({"Tvtraum", &dialog, [&dialog] { return dialog.exec(); }});
    }
    afterDialog();
}

// Opens the supervision dialog. It neither asks for a used entry nor drops the spare row, because
// the blank row at the end may be the very one that is to become a supervision.
void TDremola2Haupt::vta_fenster(std::size_t entry, const QRect& cell)
{
    TTagesplan* day = m_session->openDay();
    m_substitutionGrid->finishEditing();
    if (!day || entry < 1 || entry > day->EintragZahl) {
        afterDialog();
        return;
    }
    const TVertretungseintrag& e = day->Eintraege[entry];
    // Generated lessons and absences stay what they are; an empty row may become a supervision.
    const bool refused = (e.Flags & (EntryFlag::TeacherAbsent | EntryFlag::Absence)) ||
                         (e.Slot != 0 && !e.has(EntryFlag::Supervision));
    // Four cases: slot 0 without flags is allowed, slot 3 with the supervision flag is allowed,
    // slot 3 without it is refused, and an absence is refused whatever its slot.
    if (!refused) {
        Tvaufsicht dialog(this, m_session->context(), *day, entry, m_session->settings());
        dialog.move(dialogPosition(cell, dialog.width(), dialog.height()));
        platform::dialogs().modal({"Tvaufsicht", &dialog, [&dialog] { return dialog.exec(); }});
    }
    afterDialog();
}

// Opens the instead-lesson dialog for a used entry. The kind of the entry is not tested here;
// openDialogFromGrid does that before it calls.
void TDremola2Haupt::vtstatt_fenster(std::size_t entry, const QRect& cell)
{
    TTagesplan* day = m_session->openDay();
    m_substitutionGrid->finishEditing();
    if (day && entry >= 1 && entry <= day->EintragZahl && IsSubstitutionEntryUsed(*day, entry)) {
        dropSpareRow(m_session->context(), *day);
        TStattstunde dialog(this, m_session->context(), *day, entry, m_session->settings());
        dialog.move(dialogPosition(cell, dialog.width(), dialog.height()));
        platform::dialogs().modal({"TStattstunde", &dialog, [&dialog] { return dialog.exec(); }});
    }
    afterDialog();
}

// Takes the wish of a dialog for a plan window and opens it from the event loop. The request is
// copied into the lambda, as the caller's object may be gone when the timer fires, and the timer
// is dropped if the main window is destroyed first.
void TDremola2Haupt::requestExtraPlan(const ExtraPlanRequest& request)
{
    // Like a posted message: the plan window opens once the dialog's handler has returned.
    QTimer::singleShot(0, this, [this, request] {
        // Kind 0 must not get through: in Zusatzplan it would open a selection window while the
        // user is still in the dialog.
        if (request.entry > 0 && request.kind >= 1 && request.kind <= 3 && request.number > 0)
            Zusatzplan(request.kind, request.entry, request.number, QPoint(request.x, request.y), true);
    });
}

// Shows the coupling panel for the current entry and places it inside the grid. Away from the
// substitution page, or without a day, showFor gets no context and entry 0.
void TDremola2Haupt::updateCouplingPanel()
{
    TTagesplan* day = m_session->openDay();
    const bool shown = day && m_pages->currentIndex() == MainPage::Substitutions;
    m_coupling->showFor(shown ? &m_session->context() : nullptr, day, shown ? currentSubstitutionEntry() : 0,
                        m_session->settings().flag("Optionen", "Kopplungspanel"));
    if (!m_coupling->isVisible())
        return;
    // At the right edge; away from the selected row.
    const QWidget* view = m_substitutionGrid->viewport();
    // The viewport starts below and to the right of the grid's headers. Its origin is therefore
    // added to positions that are counted in the grid.
    const QPoint origin = view->mapTo(m_substitutionGrid, QPoint(0, 0));
    // Without a current cell the rectangle is empty and counts as the upper half, so the panel
    // goes to the bottom.
    const QRect rowRect = m_substitutionGrid->visualRect(m_substitutionGrid->currentIndex());
    const bool lowerHalf = rowRect.center().y() > view->height() / 2;
    // With the viewport at (40, 24), 800 by 400 in size, and a panel of 200 by 150, x is 640. A
    // row centred at 300 lies in the lower half and puts the panel at y 24; a row at 100 puts it
    // at 24 + 400 - 150 = 274.
    const int x = origin.x() + view->width() - m_coupling->width();
    const int y = lowerHalf ? origin.y() : origin.y() + view->height() - m_coupling->height();
    // A panel larger than the visible part would get a negative position; it is held at 0 so that
    // its top left corner stays in view.
    m_coupling->move(std::max(0, x), std::max(0, y));
}

// Slots count from 1. A number outside 1 to kExtraPlanSlots gives null, the same as a slot without
// a window.
Tplan_v* TDremola2Haupt::planWindow(int slot) const
{
    return slot >= 1 && slot <= kExtraPlanSlots ? m_planWindows[static_cast<std::size_t>(slot)] : nullptr;
}

// Shows a plan in one of the extra windows. Kind 0 asks the user for class, teacher or room first;
// otherwise kind and number must already be set. Which window is used depends on the state of the
// slots, the last slot and whether a further window is wanted.
void TDremola2Haupt::Zusatzplan(int kind, std::size_t entry, std::size_t number, QPoint position, bool further)
{
    TTagesplan* day = m_session->openDay();
    if (!day || !day->Plan)
        return;
    if (kind == 0) {
        std::uint16_t chosen = 0;
        TKLRArt chosenKind = 0;
        TAuswahlMenge set;
        // Cancelling the selection leaves the windows and the last slot as they were.
        if (!SelectEntities(*day->Plan, EntityKind::Classes, 0, false, chosen, chosenKind, set))
            return;
        kind = chosenKind;
        number = chosen;
    }
    if (kind < 1 || kind > 3 || number == 0)
        return;
    // One element more than there are slots, so that slot s is found at index s; index 0 keeps its
    // default value.
    std::array<PlanSlotState, kExtraPlanSlots + 1> states{};
    for (int s = 1; s <= kExtraPlanSlots; ++s) {
        const Tplan_v* w = m_planWindows[static_cast<std::size_t>(s)];
        states[static_cast<std::size_t>(s)] =
            !w ? PlanSlotState::Empty : (w->isVisible() ? PlanSlotState::Visible : PlanSlotState::Hidden);
    }
    const int slot = ChooseExtraPlanSlot(states, m_lastPlanSlot, further);
    // A reference to the pointer in the array, so that storing the new window below also fills the
    // slot.
    Tplan_v*& window = m_planWindows[static_cast<std::size_t>(slot)];
    if (!window) {
        window = new Tplan_v(this, m_session->context(), *day, kind, number, entry, slot, position,
                             m_session->settings());
        // The window reports its slot number when it closes. It is released with deleteLater
        // because it is still running its own code at that moment, and the slot is cleared at
        // once, so the next request finds it empty. A window that is still visible is left alone.
        window->closedNotice = [this](int closed) {
            if (closed >= 1 && closed <= kExtraPlanSlots) {
                Tplan_v*& gone = m_planWindows[static_cast<std::size_t>(closed)];
                if (gone && !gone->isVisible()) {
                    gone->deleteLater();
                    gone = nullptr;
                }
            }
        };
        window->show();
    } else if (window->isVisible()) {
        // A visible window keeps its place and only changes its plan; the requested position
        // counts for new and hidden windows.
        window->ShowExtraPlan(kind, number, entry);
    } else {
        window->Reopen(*day, kind, number, entry, position);
    }
    window->raise();
    window->activateWindow();
    // Remembered for the next choice of a slot, and read by Plan1Click to find the window for its
    // follow-up plans.
    m_lastPlanSlot = slot;
}

// Opens the plan that fits the current cell of the page in front. The page decides how the cell is
// read, the command decides between the previous and a further window and which plans follow. On
// other pages nothing happens.
void TDremola2Haupt::Plan1Click(PlanCommand command)
{
    TTagesplan* day = m_session->openDay();
    if (!day || !day->Plan)
        return;
    const int page = m_pages->currentIndex();
    PlanChoice choice;
    QRect cell;
    if (page == MainPage::Absences || page == MainPage::Substitutions) {
        DayGrid* grid = page == MainPage::Absences ? m_absenceGrid : m_substitutionGrid;
        const int row = grid->currentRow();
        // Without a current column Qt gives -1; the first column is taken instead.
        const int column = std::max(0, grid->currentColumn());
        const std::size_t entry = grid->entryOfRow(row);
        if (!entry)
            return;
        const char code = grid->codeOfColumn(column);
        choice = page == MainPage::Absences ? PlanOfAbsenceCell(*day, entry, code)
                                            : PlanOfSubstitutionCell(*day, entry, code, command);
        cell = grid->cellRect(row, column);
    } else if (page == MainPage::ExtraWork) {
        const int row = m_extraWork->currentRow();
        // The table can have a row beyond the recorded extra work, and such a row has no plan.
        if (row < 0 || static_cast<std::size_t>(row) >= day->MehrarbeitZahl)
            return;
        // Table rows count from 0 and the extra work records from 1, so row 0 stands for record 1.
        choice = PlanOfExtraWorkCell(*day, static_cast<std::size_t>(row) + 1, std::max(0, m_extraWork->currentColumn()),
                                     command);
        const QRect rect = m_extraWork->visualItemRect(m_extraWork->item(row, std::max(0, m_extraWork->currentColumn())));
        // visualItemRect counts within the viewport, while the dialog position is worked out in
        // screen coordinates, so the corner is converted and the size kept.
        cell = QRect(m_extraWork->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    } else {
        return;
    }
    SubstitutionSettings& settings = m_session->settings();
    // The plan window may not exist yet, so the size for placing it comes from the settings.
    const QPoint position = dialogPosition(cell, settings.value("Plan", "Breite"), settings.value("Plan", "H\xF6he"));
    Zusatzplan(choice.kind, choice.entry, choice.number, position, OpensFurtherWindow(command));
    // Kind 0 means that the cell named no plan and the user was asked. There is no choice from a
    // cell then from which further plans could follow.
    if (choice.kind == 0)
        return;
    // The follow-up plans go one after another into the window that Zusatzplan has just used.
    if (Tplan_v* window = planWindow(m_lastPlanSlot))
        for (const auto& [kind, number] : FollowUpPlans(m_session->context(), *day, choice, command))
            window->ShowExtraPlan(kind, number, choice.entry);
}

// Shows or hides the window of the freed teachers after a change of day, page or settings. It does
// nothing as long as the window has not been created.
void TDremola2Haupt::updateFreedTeachers()
{
    if (!m_freed)
        return;
    TTagesplan* day = m_session->openDay();
    const bool permanent = day && IsPermanentPlan(m_session->context(), *day);
    const bool shown = day && ShowsFreedTeachers(m_session->settings().flag("Optionen", "AnstelleFenster"),
                                                 m_pages->currentIndex() == MainPage::Substitutions, permanent);
    if (shown) {
        // Filled before it is shown, so that it doesn't appear with the contents of another state
        // of the day.
        m_freed->ShowFreedTeachers(m_session->context(), *day);
        m_freed->show();
        // Typing goes on in the substitution grid.
        m_substitutionGrid->setFocus();
    } else {
        // Only hidden: its place is kept when the program closes, and the extra plan windows
        // stay open across pages.
        m_freed->hide();
    }
}

// Runs the diagnosis on the open day and lets the user open the room or teacher choice from within
// it. Typing on the current page is committed first, so the diagnosis sees it.
void TDremola2Haupt::Diagnose1Click()
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return;
    commitPage(m_pages->currentIndex());
    std::string warnings;
    {
        TDiagnose dialog(this, m_session->context(), *day, &m_session->settingsFile());
        // Called by the diagnosis with an entry number and the sort of choice. The result starts
        // as Rejected, so a teacher dialog that is not valid and is not run counts like a
        // cancelled one. Marks are ignored here: the teacher dialog gets false for them.
        dialog.setChoiceOpener([this, day](std::size_t entry, bool room) {
            int result = QDialog::Rejected;
            if (room) {
                Tvtraum choice(this, m_session->context(), *day, entry, m_session->settings());
                result = platform::dialogs().modal({"Tvtraum", &choice, [&choice] { return choice.exec(); }});
            } else {
                Tvertleh choice(this, m_session->context(), *day, entry, false, m_session->settings(),
                                &m_session->settingsFile());
                if (choice.valid())
                    result = platform::dialogs().modal({"Tvertleh", &choice, [&choice] { return choice.exec(); }});
            }
            return result == QDialog::Accepted;
        });
        platform::dialogs().modal({"TDiagnose", &dialog, [&dialog] { return dialog.exec(); }});
        // Fetched while the dialog still exists; the message itself follows after the block has
        // destroyed it.
        warnings = dialog.warningsText();
    }
    if (!warnings.empty())
        platform::dialogs().message({warnings, {}, platform::MessageIcon::Warning});
    afterDialog();
}

void TDremola2Haupt::Verlegungsketten1Click()
{
    TTagesplan* day = m_session->openDay();
    if (!day || m_pages->currentIndex() != MainPage::Substitutions)
        return;
    m_substitutionGrid->finishEditing();
    const std::size_t entry = currentSubstitutionEntry();
    // The spare row is dropped only if the current entry is used. If the cursor is on the spare
    // row, dropping it would leave the number pointing past the end.
    if (entry >= 1 && entry <= day->EintragZahl && IsSubstitutionEntryUsed(*day, entry))
        dropSpareRow(m_session->context(), *day);
    Tkettenfenster dialog(this, m_session->context(), *day, entry, &m_session->settingsFile());
    // Beside the entry's cell, in the size the window had last.
    const int row = m_substitutionGrid->currentRow();
    // Without a current row there is no cell to stand beside, and the dialog keeps its own
    // position.
    if (row >= 0)
        dialog.move(dialogPosition(m_substitutionGrid->cellRect(row, std::max(0, m_substitutionGrid->currentColumn())),
                                   dialog.width(), dialog.height()));
    if (dialog.valid())
        platform::dialogs().modal({"Tkettenfenster", &dialog, [&dialog] { return dialog.exec(); }});
    afterDialog();
}

// Opens the swap window from the menu. Entry 0 tells the dialog to start a new swap, which is also
// what happens on the other pages.
void TDremola2Haupt::Stundentausch1Click()
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return;
    commitPage(m_pages->currentIndex());
    // On a swap row the swap is opened again; anywhere else a new one starts.
    std::size_t entry = 0;
    if (m_pages->currentIndex() == MainPage::Substitutions) {
        const std::size_t current = currentSubstitutionEntry();
        if (current >= 1 && current <= day->EintragZahl && day->Eintraege[current].has(EntryFlag::Swap))
            entry = current;
    }
    {
        TStdTausch dialog(this, m_session->context(), *day, entry, &m_session->settingsFile());
        // Off the substitution page this stays a null rectangle, and dialogPosition then uses the
        // middle of the main window.
        QRect cell;
        if (m_pages->currentIndex() == MainPage::Substitutions && m_substitutionGrid->currentRow() >= 0)
            cell = m_substitutionGrid->cellRect(m_substitutionGrid->currentRow(),
                                                std::max(0, m_substitutionGrid->currentColumn()));
        dialog.move(dialogPosition(cell, dialog.width(), dialog.height()));
        if (dialog.valid())
            platform::dialogs().modal({"TStdTausch", &dialog, [&dialog] { return dialog.exec(); }});
    }
    afterDialog();
}

void TDremola2Haupt::letzraum1Click()
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return;
    // Typed values go into the day before the dialog reads it. The dialog lives in its own block,
    // so it is destroyed before afterDialog rebuilds the grids.
    commitPage(m_pages->currentIndex());
    {
        Tletzterir dialog(this, m_session->context(), *day, &m_session->settingsFile());
        platform::dialogs().modal({"Tletzterir", &dialog, [&dialog] { return dialog.exec(); }});
    }
    afterDialog();
}

void TDremola2Haupt::lirnachfreitext1Click()
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return;
    commitPage(m_pages->currentIndex());
    // Works without a dialog: the list of changed last rooms is built for this one call and
    // written out at once. The commit above has to come first, so that rooms just typed are
    // included.
    ChangedLastRooms(m_session->context(), *day).writeToFreeText();
    afterDialog();
}

} // namespace korva
