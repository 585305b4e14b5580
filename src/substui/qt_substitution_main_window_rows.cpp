// The main window's commands on the rows of the open day: undo, deleting a row (and a record
// of extra work), sorting, splitting and merging, the whole-school absence, copying the
// previous day's absences, and the context menus of the two grids.
#include "substui/qt_substitution_main_window.h"

#include "plandata/message_boxes.h"
#include "platform/cp1252.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"
#include "substdata/day_records.h"
#include "substdata/extra_work.h"
#include "substdata/timetables.h"
#include "substdialogs/coupling_panel_model.h"
#include "substdialogs/qt_extra_work_page.h"
#include "substui/qt_absence_copy.h"
#include "substui/qt_day_grids.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace korva {

// Takes back one step through the session and then brings both the windows and the selection in
// line with the result. Without a step to take back, only the undo command's state is refreshed.
void TDremola2Haupt::undo()
{
    // Cell editing ends in both grids, not just the visible one, because both are rebuilt below
    // whichever page is in front.
    m_absenceGrid->finishEditing();
    m_substitutionGrid->finishEditing();
    // The date is noted before the step is taken back, since `Undo` may leave another day open. 0
    // stands for no open day, so going from none to a dated day also counts as a change.
    const std::int32_t shown = m_session->openDay() ? m_session->openDay()->Datum : 0;
    if (m_session->Undo()) {
        if (m_session->openDay() && m_session->openDay()->Datum != shown)
            showDay();
        m_absenceGrid->rebuild();
        m_substitutionGrid->rebuild();
        m_extraWork->rebuild();
        // The page of the entry taken back comes to the front with its row.
        if (const std::size_t e = m_session->undoneEntry(); e && m_session->openDay()) {
            // Entry numbers start at 1 and 0 means "none", which is why `e` is tested before it is
            // used as an index.
            const bool absence = m_session->openDay()->Eintraege[e].isAbsence();
            DayGrid* grid = absence ? m_absenceGrid : m_substitutionGrid;
            m_pages->setCurrentIndex(absence ? MainPage::Absences : MainPage::Substitutions);
            // The entry may have no row in its grid; then only the page changes. A current column
            // of -1 (no current cell) becomes 0.
            if (const int row = grid->rowOfEntry(e); row >= 0)
                grid->setCurrentCell(row, std::max(0, grid->currentColumn()));
        }
    }
    updateUndo();
}

// Deletes the selected row of the page in front. Extra work has its own path; for the two grids,
// `PrepareRowDeletion` decides whether the deletion is refused, needs a question or goes ahead at
// once.
void TDremola2Haupt::deleteCurrentRow()
{
    TTagesplan* day = m_session->openDay();
    const int page = m_pages->currentIndex();
    if (day && page == MainPage::ExtraWork) {
        deleteExtraWorkRecord(*day);
        updateUndo();
        return;
    }
    if (!day || (page != MainPage::Absences && page != MainPage::Substitutions))
        return;
    DayGrid* grid = page == MainPage::Absences ? m_absenceGrid : m_substitutionGrid;
    grid->finishEditing();
    // Looked up only after editing has ended, so the number belongs to the grid's settled state. A
    // row without an entry gives 0 and nothing is deleted.
    const std::size_t entry = grid->entryOfRow(grid->currentRow());
    if (!entry)
        return;
    SubstContext& ctx = m_session->context();
    const RowDeletion deletion = PrepareRowDeletion(ctx, *day, entry);
    // A refusal ends the command before any question is put.
    if (!deletion.refusal.empty()) {
        ShowWarning(deletion.refusal);
        return;
    }
    // An empty question means the row goes without asking.
    if (!deletion.question.empty() && !ConfirmYesNo(deletion.question))
        return;
    DeleteDayRow(ctx, *day, entry);
    if (grid == m_substitutionGrid)
        m_substitutionGrid->checkSubstitutes();
    grid->rebuild();
}

void TDremola2Haupt::deleteExtraWorkRecord(TTagesplan& day)
{
    const int row = m_extraWork->currentRow();
    // Only rows backed by a record pass: with three records, rows 0 to 2 are accepted and row 3 is
    // not.
    if (row < 0 || static_cast<std::size_t>(row) >= day.MehrarbeitZahl)
        return;
    // Grid rows count from 0, records from 1, so row 0 is record 1.
    const std::size_t index = static_cast<std::size_t>(row) + 1;
    const TMehrarbeitseintrag& record = day.Mehrarbeit[index];
    // Records made from the day's substitutions and cancelled lessons go with their entries.
    if ((record.Flags & ExtraWorkFlag::KindMask) != ExtraWorkFlag::KindManual) {
        // The message is a byte string in code page 1252, where F6 is "ö"; the menu texts further
        // down are UTF-8 instead.
        ShowWarning("Kann nicht gel\xF6scht werden.");
        return;
    }
    // The question names only what the record holds. With a teacher "Abc", period 3 and the plus
    // flag it reads "Abc 3. Stunde Mehrarbeit", followed by the request to confirm on a new line.
    std::string question;
    if (record.Lehrer)
        question += ExtraWorkCellText(day, index, ExtraWorkColumn::Teacher) + " ";
    if (record.Slot)
        question += ExtraWorkCellText(day, index, ExtraWorkColumn::Period) + ". Stunde ";
    if (record.Flags & ExtraWorkFlag::Plus)
        question += "Mehrarbeit ";
    if (record.Flags & ExtraWorkFlag::Minus)
        question += "Minderarbeit ";
    if (!ConfirmYesNo(question + "\r\nWirklich l\xF6schen?"))
        return;
    RemoveExtraWorkRecord(m_session->context(), day, index);
    m_extraWork->rebuild();
    // Keeps the selection near the deleted row. If row 2 was the last and two rows remain, min(2,
    // 1) selects row 1.
    m_extraWork->setCurrentCell(std::min(row, m_extraWork->rowCount() - 1), std::max(0, m_extraWork->currentColumn()));
}

// Sorts the substitutions by `order` and keeps the selection on the same entry, although its
// number may change.
void TDremola2Haupt::sortSubstitutions(int order)
{
    TTagesplan* day = m_session->openDay();
    if (!day || m_pages->currentIndex() != MainPage::Substitutions)
        return;
    m_substitutionGrid->finishEditing();
    // The selected entry goes in under its old number, and the number it has after sorting comes
    // back.
    const std::size_t found = SortSubstitutions(m_session->context(), *day, order, currentSubstitutionEntry());
    m_substitutionGrid->rebuild();
    // Without an entry to follow, the last row is selected; in an empty grid that gives -1, which
    // the next line raises to 0.
    const int row = found ? m_substitutionGrid->rowOfEntry(found) : m_substitutionGrid->rowCount() - 1;
    m_substitutionGrid->setCurrentCell(std::max(0, row), std::max(0, m_substitutionGrid->currentColumn()));
}

// One command for both directions: `SplitOrMergeEntry` is called the same way for splitting and
// for merging.
void TDremola2Haupt::splitOrMergeCurrent()
{
    TTagesplan* day = m_session->openDay();
    const std::size_t e = currentSubstitutionEntry();
    if (!day || !e || m_pages->currentIndex() != MainPage::Substitutions)
        return;
    // The page is committed first; tidying may move the entry, which is found again by content.
    const TVertretungseintrag wanted = day->Eintraege[e];
    commitPage(MainPage::Substitutions);
    // The search uses `wanted`, a copy rather than a reference, because the slot `e` may hold
    // another entry after the commit. If nothing matches, the split is skipped but the displays
    // are still refreshed.
    const std::size_t at = FindMatchingEntry(*day, wanted);
    if (at)
        SplitOrMergeEntry(m_session->context(), *day, at);
    updateUndo();
    m_substitutionGrid->rebuild();
    updateCouplingPanel();
    updateEntryCommands();
}

// Offers the whole-school command only for an absence entry that names no teacher, class or room
// and is not already marked as whole-school.
void TDremola2Haupt::updateWholeSchool()
{
    TTagesplan* day = m_session->openDay();
    const std::size_t e = m_absenceGrid->entryOfRow(m_absenceGrid->currentRow());
    // Leaving here keeps the command's last enabled state.
    if (!day || !e || !m_wholeSchool || m_pages->currentIndex() != MainPage::Absences)
        return;
    const TVertretungseintrag& x = day->Eintraege[e];
    m_wholeSchool->setEnabled(!x.Lehrer && !x.Klasse && !x.Raum && !x.has(EntryFlag::WholeSchool));
}

void TDremola2Haupt::updateEntryCommands()
{
    // "&Aufsicht" names what it would do with the row; the split items follow the entry.
    TTagesplan* day = m_session->openDay();
    const bool substitutions = m_pages->currentIndex() == MainPage::Substitutions;
    // Away from the substitutions page the entry counts as 0, so the commands take the state of a
    // default `SubstitutionPopup`.
    const std::size_t e = substitutions ? currentSubstitutionEntry() : 0;
    // The context menu asks the same function, so window commands and context menu agree on what
    // the entry allows.
    const SubstitutionPopup state = day && e ? PrepareSubstitutionPopup(*day, e) : SubstitutionPopup{};
    m_supervision->setEnabled(state.supervisionVisible);
    // The caption is replaced only while the command applies; otherwise the previous text stays.
    if (state.supervisionVisible)
        m_supervision->setText(platform::toQString(state.supervisionCaption));
    m_split->setEnabled(state.splitVisible);
    m_merge->setEnabled(state.mergeVisible);
}

void TDremola2Haupt::copyAbsencesFromPreviousDay()
{
    TTagesplan* day = m_session->openDay();
    SubstContext& ctx = m_session->context();
    // A permanent plan takes no copied absences, nor does a day without a plan, which the search
    // for the previous school day needs.
    if (!day || !day->Plan || IsPermanentPlan(ctx, *day))
        return;
    const std::int32_t sourceDate = PreviousSchoolDayFor(ctx, *day->Plan, day->Datum);
    if (!sourceDate)
        return;
    DayHandle source = GetDayPlan(ctx, sourceDate);
    if (!source)
        return;
    TidyDay(ctx, *day);
    {
        // The dialog works on both days by reference, so the inner block ends its life before the
        // source day is released.
        Tkopierform dialog(this, ctx, *day, *source, m_session->settingsFile());
        platform::dialogs().modal({"Tkopierform", &dialog, [&dialog] { return dialog.exec(); }});
    }
    source.release();
    // Rebuilt however the dialog was closed, as its result is not looked at.
    m_absenceGrid->rebuild();
}

// Builds the menu for the current cell, or returns null when there is nothing to offer. The menu
// belongs to the window and is reused, so the caller must not delete it.
QMenu* TDremola2Haupt::absencePopup()
{
    TTagesplan* day = m_session->openDay();
    if (!day)
        return nullptr;
    m_absenceGrid->finishEditing();
    const std::size_t e = m_absenceGrid->entryOfRow(m_absenceGrid->currentRow());
    const AbsencePopup state = PrepareAbsencePopup(*day, e, m_absenceGrid->codeOfColumn(m_absenceGrid->currentColumn()));
    if (!state.breakItemsVisible)
        return nullptr;
    if (!m_absenceMenu)
        m_absenceMenu = new QMenu(this);
    // Clearing also deletes the old items with their connections, so no handler for an earlier
    // row's entry remains.
    m_absenceMenu->clear();
    const std::pair<const char*, bool> items[] = {{"einschlie\xC3\x9Flich Pause davor", true},
                                                  {"einschlie\xC3\x9Flich Pause danach", false}};
    for (const auto& [text, before] : items) {
        QAction* item = m_absenceMenu->addAction(QString::fromUtf8(text));
        item->setCheckable(true);
        item->setChecked(before ? state.breakBeforeChecked : state.breakAfterChecked);
        // `e` is held by value, while the open day is fetched again at the click, so no pointer to
        // a day is kept in the menu.
        connect(item, &QAction::triggered, this, [this, e, before = before] {
            if (TTagesplan* open = m_session->openDay()) {
                ToggleAbsenceBreak(m_session->context(), *open, e, before);
                m_absenceGrid->rebuild();
                updateUndo();
            }
        });
    }
    return m_absenceMenu;
}

// Refills one menu owned by the window for the selected entry, and returns null without a day or
// an entry. Items that depend on the entry follow `PrepareSubstitutionPopup`; the two display
// switches and clearing all marks are offered for every entry.
QMenu* TDremola2Haupt::substitutionPopup()
{
    TTagesplan* day = m_session->openDay();
    const std::size_t e = currentSubstitutionEntry();
    if (!day || !e)
        return nullptr;
    if (!m_substitutionMenu)
        m_substitutionMenu = new QMenu(this);
    QMenu* menu = m_substitutionMenu;
    menu->clear();
    const SubstitutionPopup state = PrepareSubstitutionPopup(*day, e);
    SubstitutionSettings& settings = m_session->settings();
    // The handlers below copy this lambda, because they run after this method has returned.
    const auto refresh = [this] {
        m_substitutionGrid->rebuild();
        updateCouplingPanel();
        updateUndo();
    };
    if (state.markVisible)
        connect(menu->addAction(QStringLiteral("Markieren")), &QAction::triggered, this, [this, e, refresh] {
            ToggleEntryMark(*m_session->openDay(), e);
            refresh();
        });
    if (state.unmarkVisible)
        connect(menu->addAction(QStringLiteral("Markierung aufheben")), &QAction::triggered, this, [this, e, refresh] {
            SetEntryMarked(*m_session->openDay(), e, false);
            refresh();
        });
    connect(menu->addAction(QStringLiteral("Alle Markierungen aufheben")), &QAction::triggered, this, [this, refresh] {
        ClearEntryMarks(*m_session->openDay());
        refresh();
    });
    QAction* panel = menu->addAction(QStringLiteral("Kopplungsanzeige"));
    panel->setCheckable(true);
    // Set before the handler is connected: `setChecked` emits `toggled`, which would otherwise
    // write the setting and update the panel while the menu is being built.
    panel->setChecked(settings.flag("Optionen", "Kopplungspanel"));
    connect(panel, &QAction::toggled, this, [this](bool on) {
        m_session->settings().setValue("Optionen", "Kopplungspanel", on ? 1 : 0);
        updateCouplingPanel();
    });
    QAction* freed = menu->addAction(QStringLiteral("Anstelle-Fenster anzeigen"));
    freed->setCheckable(true);
    // The same order matters here, so that building the menu does not trigger
    // `updateFreedTeachers`.
    freed->setChecked(settings.flag("Optionen", "AnstelleFenster"));
    connect(freed, &QAction::toggled, this, [this](bool on) {
        m_session->settings().setValue("Optionen", "AnstelleFenster", on ? 1 : 0);
        updateFreedTeachers();
    });
    if (state.splitVisible)
        connect(menu->addAction(QStringLiteral("Einheit splitten")), &QAction::triggered, this, [this, e, refresh] {
            SplitOrMergeEntry(m_session->context(), *m_session->openDay(), e);
            refresh();
        });
    if (state.mergeVisible)
        connect(menu->addAction(QString::fromUtf8("Einheit wieder zusammenführen")), &QAction::triggered, this,
                [this, e, refresh] {
                    SplitOrMergeEntry(m_session->context(), *m_session->openDay(), e);
                    refresh();
                });
    if (state.supervisionVisible) {
        menu->addSeparator();
        connect(menu->addAction(platform::toQString(state.supervisionCaption)), &QAction::triggered, this,
                [this, e] { vta_fenster(e); });
    }
    // Mail is offered only when the current cell yields a teacher number above 0.
    if (mailTeacherOfCurrentCell() > 0)
        connect(menu->addAction(QStringLiteral("Mailversand")), &QAction::triggered, this,
                [this] { mailFromSubstitutionRow(); });
    return menu;
}

} // namespace korva
