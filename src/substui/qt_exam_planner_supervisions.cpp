// The exam planner's supervisions: the exam day's grid with typed and chosen teachers, the
// supervisors' week plans, printing, the proposals, course leaders and subject teachers of a
// period, removing supervisors and the teacher list.
#include "substui/qt_exam_planner.h"
#include "substui/qt_exam_planner_parts.h"

#include "plandata/entity_kinds.h"
#include "plandata/message_boxes.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_week_plan_grid.h"
#include "platform/dialog_service.h"
#include "printing/layout_file.h"
#include "printing/page_metrics.h"
#include "printing/print_layout.h"
#include "printing/print_menu.h"
#include "printing/qt_print_preview.h"
#include "printing/qt_print.h"
#include "substdata/day_lessons.h"
#include "substdialogs/qt_substitute_teacher_choice.h"
#include "substlayouts/subst_layout_data.h"
#include "substlayouts/subst_layout_files.h"
#include "substlayouts/subst_selection_data.h"
#include "substui/qt_subst_file_choice.h"

#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace korva {

using namespace exam_planner;

// Rebuilds the day and room tabs and the fields of the day page from the model, then the grid.
// m_busy is set meanwhile, and its earlier value is put back at the end so that a call made during
// another update does not clear the flag too soon.
void TPrauf::refreshDayPage()
{
    const bool wasBusy = m_busy;
    m_busy = true;
    while (m_dayTabs->count() > 0)
        m_dayTabs->removeTab(0);
    // The tab for all days comes first, so the tab index equals the model's day number, where 0
    // stands for all days.
    m_dayTabs->addTab(QStringLiteral("Alle Tage"));
    for (const std::string& tab : m_model->DayTabs())
        m_dayTabs->addTab(q(tab));
    m_dayTabs->setCurrentIndex(static_cast<int>(m_model->currentDay()));
    TPruefungstag* d = m_model->examDay(m_model->currentDay());
    const tdaten2* t = m_model->timetableOfDay(m_model->currentDay());
    m_dayPanel->setVisible(d && t);
    while (m_roomTabs->count() > 0)
        m_roomTabs->removeTab(0);
    if (d && t) {
        // A set holds a room once even if several exams of the day use it, while the room tabs
        // below get one entry per exam.
        TAuswahlMenge rooms;
        for (const auto& e : d->Pruefungen)
            IncludeSetMember(static_cast<std::size_t>(e->Raum), rooms);
        ShowSelectionInMemo(*t, *m_roomsMemo, EntityKind::Rooms, rooms);
        TAuswahlMenge periods;
        // Bit p of the mask stands for period p, and bit 0 is not used. A mask of 12 therefore
        // selects periods 2 and 3.
        for (std::size_t p = 1; p <= kExamPeriods; ++p)
            if (static_cast<std::uint32_t>(d->Pruefungsstunden) >> p & 1u)
                IncludeSetMember(p, periods);
        m_periodsEdit->setText(q(DescribeSelectionSet(*t, EntityKind::Periods, periods)));
        // A stored number below 1 is shown as 1.
        m_perRoom->setValue(std::max(1, d->AufsichtenProRaum));
        ShowSelectionInMemo(*t, *m_dayClassesMemo, EntityKind::Classes, d->FreieKlassen);
        // As with the days, the leading tab for all rooms makes the tab index equal to the exam
        // number, with 0 for all.
        m_roomTabs->addTab(q("Alle R\xE4ume"));
        for (const auto& e : d->Pruefungen) {
            const TRaum* r = t->room(static_cast<std::size_t>(e->Raum));
            // An exam whose room is not found still gets a tab. Leaving it out would shift the
            // following tabs against their exam numbers.
            m_roomTabs->addTab(q(r ? r->Kuerzel.str() : std::string("?")));
        }
        m_roomTabs->setCurrentIndex(static_cast<int>(m_model->currentExam()));
    }
    m_roomTabs->setVisible(d && !d->Pruefungen.empty());
    const std::size_t exam = m_model->currentExam();
    m_roomPanel->setVisible(d && exam != 0);
    if (d && exam != 0) {
        const TPruefungseintrag& e = *d->Pruefungen[exam - 1];
        m_roomCount->setValue(e.Aufsichtszahl);
        m_courses->setText(q(DescribeSelectionSet(*t, EntityKind::Units, e.Einheiten)));
        m_comment->setText(q(e.Text));
    }
    m_busy = wasBusy;
    fillGrid();
}

// Translates a grid cell into the exam position and period behind it. Three heading rows and one
// column of period names come first, so row 4, column 2 is m_periods[1] and m_columns[1]. For
// headings, for -1 when there is no current cell and for cells beyond the lists it returns false
// and leaves both outputs untouched. The lower bounds are tested first because the casts would
// turn a negative index into a huge one.
bool TPrauf::cellTarget(int row, int column, ExamGridColumn& target, std::size_t& period) const
{
    if (row < 3 || column < 1 || static_cast<std::size_t>(row - 3) >= m_periods.size() ||
        static_cast<std::size_t>(column - 1) >= m_columns.size())
        return false;
    target = m_columns[static_cast<std::size_t>(column - 1)];
    period = m_periods[static_cast<std::size_t>(row - 3)];
    return true;
}

// Marks the current cell as not needed, or takes that mark back. Taking it back works only on a
// cell that carries the mark; otherwise the empty text would be committed over a teacher entered
// there.
void TPrauf::markCurrentCell(bool notNeeded)
{
    ExamGridColumn target;
    std::size_t period = 0;
    if (!cellTarget(m_grid->currentRow(), m_grid->currentColumn(), target, period))
        return;
    const bool blocked = m_model->Cell(target, period).look == ExamCellLook::NotNeeded;
    if (!notNeeded && !blocked)
        return;
    ConflictAsk ask(this);
    m_model->CommitCell(target, period, notNeeded ? " ----" : "", ask);
    // Needed again: the position comes back open.
    if (!notNeeded)
        m_model->ReopenCell(target, period);
    fillGrid();
}

// Rebuilds the supervision grid for the day and exam selected in the model. m_periods and
// m_columns are fetched together with the cells, because cellTarget() later uses them to interpret
// rows and columns.
void TPrauf::fillGrid()
{
    const bool wasBusy = m_busy;
    m_busy = true;
    m_periods = m_model->GridPeriods();
    m_columns = m_model->GridColumns();
    const bool visible = !m_periods.empty() && !m_columns.empty();
    m_grid->setVisible(visible);
    m_block->setVisible(visible);
    m_unblock->setVisible(visible);
    m_grid->clear();
    m_grid->setRowCount(static_cast<int>(m_periods.size()) + 3);
    m_grid->setColumnCount(static_cast<int>(m_columns.size()) + 1);
    const tdaten2* plan = m_model->plan().Plan;
    for (std::size_t r = 0; r < m_periods.size(); ++r)
        m_grid->setItem(static_cast<int>(r) + 3, 0,
                        item(plan ? q(plan->Stunden[m_periods[r]].Kuerzel.str()) : QString::number(m_periods[r])));
    for (std::size_t c = 0; c < m_columns.size(); ++c) {
        const ExamGridColumn& col = m_columns[c];
        const TPruefungstag* d = m_model->examDay(col.day);
        const tdaten2* t = m_model->timetableOfDay(col.day);
        // The exam number of a column counts from 1. A missing timetable or room gives a blank
        // heading.
        const TRaum* room = t ? t->room(static_cast<std::size_t>(d->Pruefungen[col.exam - 1]->Raum)) : nullptr;
        const int gc = static_cast<int>(c) + 1;
        m_grid->setItem(0, gc, item(q(dayMonth(d->Datum))));
        m_grid->setItem(1, gc, item(q(room ? room->Kuerzel.str() : std::string())));
        m_grid->setItem(2, gc, item(QString::number(col.position)));
        for (std::size_t r = 0; r < m_periods.size(); ++r) {
            const ExamGridCell cell = m_model->Cell(col, m_periods[r]);
            // The supervision cells are the only editable ones; headings and period names are made
            // with the read-only default. The colour shows the cell's look: grey for not needed,
            // blue for a course leader, cyan for a subject teacher and white for the rest.
            QTableWidgetItem* it = item(q(cell.text), true);
            switch (cell.look) {
            case ExamCellLook::NotNeeded:
                it->setBackground(QColor(0xC0, 0xC0, 0xC0));
                break;
            case ExamCellLook::CourseLeader:
                it->setBackground(QColor(0x40, 0x40, 0xFF));
                break;
            case ExamCellLook::SubjectTeacher:
                it->setBackground(QColor(0x00, 0xFF, 0xFF));
                break;
            default:
                it->setBackground(Qt::white);
            }
            m_grid->setItem(static_cast<int>(r) + 3, gc, it);
        }
    }
    // The date row is of use only while all days are shown, and the room row only while all exams
    // are shown. With one selected, the row would repeat the same value in each column.
    m_grid->setRowHidden(0, m_model->currentDay() != 0);
    m_grid->setRowHidden(1, m_model->currentExam() != 0);
    m_busy = wasBusy;
    // The week plan follows the cell that is current after the rebuild. If that is no supervision
    // cell, showCellTeacherPlan() hides the plan.
    if (visible)
        showCellTeacherPlan(m_grid->currentRow(), m_grid->currentColumn());
    else
        m_lplan->hide();
}

// The copy must be the one that belongs to this grid: m_lplanWeek for m_lplan and m_planlWeek for
// m_planl. The old copy is freed once the grid is attached to the new one, so with the pair mixed
// up the other grid would be left pointing to freed data.
void TPrauf::showWeekPlan(teinfachplan3* grid, std::unique_ptr<tdaten2>& copy, ExamWeekPlan& week)
{
    showTeacherWeek(m_ctx, grid, copy, week);
}

void TPrauf::showCellTeacherPlan(int row, int column)
{
    ExamGridColumn target;
    std::size_t period = 0;
    ExamWeekPlan week;
    // The model is asked only after cellTarget() has succeeded, because target and period hold
    // nothing useful before that.
    if (!cellTarget(row, column, target, period) || !m_model->WeekPlanOfCell(target, period, week)) {
        m_lplan->hide();
        return;
    }
    showWeekPlan(m_lplan, m_lplanWeek, week);
}

// Uses the same grid and week copy as showCellTeacherPlan(), so whichever was called last decides
// what is seen. No supervision is passed here, only the teacher.
void TPrauf::showRankedTeacherPlan(int row)
{
    ExamWeekPlan week;
    if (row < 0 || static_cast<std::size_t>(row) >= m_teachers.size() ||
        !m_model->WeekPlanOfTeacher(m_teachers[static_cast<std::size_t>(row)].name, nullptr, true, week)) {
        m_lplan->hide();
        return;
    }
    showWeekPlan(m_lplan, m_lplanWeek, week);
}

void TPrauf::showListedTeacherPlan(int row, int column)
{
    ExamWeekPlan week;
    if (m_busy || row < 0 || static_cast<std::size_t>(row) >= m_teachers.size()) {
        m_planlPanel->hide();
        return;
    }
    const auto& listed = m_listed[static_cast<std::size_t>(row)];
    // The first three columns hold the name and two counts, so column 4 is supervision 1, counted
    // from 0. For those three columns, and for empty cells behind a teacher's last supervision,
    // the index is not below the size and the model gets null instead of a supervision.
    const std::size_t k = column >= 3 ? static_cast<std::size_t>(column - 3) : listed.size();
    if (!m_model->WeekPlanOfTeacher(m_teachers[static_cast<std::size_t>(row)].name, k < listed.size() ? &listed[k] : nullptr,
                                    false, week)) {
        m_planlPanel->hide();
        return;
    }
    m_planlDates->setText(q(week.dates));
    m_planlPanel->show();
    showWeekPlan(m_planl, m_planlWeek, week);
}

// Lets the user pick the teacher for a cell in the substitute dialog. The dialog works on an entry
// of a day record; afterwards the model takes the teacher over from that entry, and the grid and
// proposals are renewed.
void TPrauf::chooseCellTeacher(int row, int column)
{
    ExamGridColumn target;
    std::size_t period = 0;
    if (!cellTarget(row, column, target, period))
        return;
    std::size_t entry = 0;
    std::string error;
    std::string warnings;
    {
        // The record handle lives only inside this block, so it is already destroyed when
        // TakeCellTeacherFromEntry() runs. An error text is shown in any case, but only a missing
        // record ends the command.
        DayHandle record = m_model->EntryOfCell(target, period, entry, error);
        if (!error.empty())
            ShowWarning(error);
        if (!record)
            return;
        Tvertleh dialog(this, m_ctx, *record, entry, false, m_settings, &m_ini);
        if (dialog.valid()) {
            // The cell rectangle is relative to the grid's viewport and has to be mapped to the
            // screen before the dialog can be placed beside it. Without a primary screen an area
            // of 1920 by 1080 is assumed.
            const QRect cell = m_grid->visualItemRect(m_grid->item(row, column));
            const QPoint corner = m_grid->viewport()->mapToGlobal(cell.topLeft());
            const QScreen* screen = QGuiApplication::primaryScreen();
            const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
            const ScreenPoint at = PlaceDialogBesideCell(
                {corner.x(), corner.y(), corner.x() + cell.width(), corner.y() + cell.height()},
                {area.left(), area.top(), area.right(), area.bottom()}, dialog.width(), dialog.height());
            dialog.move(at.x, at.y);
            platform::dialogs().modal({"Tvertleh", &dialog, [&dialog] { return dialog.exec(); }});
            // The text is copied out because the dialog is gone at the end of the block, while the
            // message is shown only after the model has taken the teacher.
            warnings = dialog.warningsText();
        }
        record.markChanged();
    }
    m_model->TakeCellTeacherFromEntry(target, period);
    if (!warnings.empty())
        platform::dialogs().message({warnings, {}, platform::MessageIcon::Warning});
    fillGrid();
    fillProposals();
}

// Prints the exam plan with a layout the user picks, or shows it in the preview. Nothing happens
// without a plan, and an empty file choice ends the command.
void TPrauf::print(bool preview)
{
    tdaten2* plan = m_model->plan().Plan;
    if (!plan)
        return;
    // Layouts with exam elements read the plan through the day data for this command only.
    SubstLayoutData data(m_ctx);
    data.Day = &m_day;
    data.Exams = &m_model->plan();
    // Declared after the data it points to, so it is destroyed before that data when the function
    // returns. The selection below follows the same order.
    ScopedDayDataSource installed(&data);
    // The exam days are the members of the layouts' loops over "P".
    SubstSelectionData selection(m_ctx);
    selection.Day = &m_day;
    selection.Exams = &m_model->plan();
    ScopedSelectionData selectionInstalled(&selection);
    // The standard layout where the print commands find theirs: the data folder, then beside the
    // program; where neither holds it, the choice opens beside the program.
    const LayoutLookup standard = FindSubstLayoutFile(m_ctx, "_prauf.ft");
    const std::filesystem::path preset = standard.found ? standard.file : m_ctx.Programmordner / "_prauf.ft";
    // The path goes through UTF-16 in both directions, so umlauts in folder names do not depend on
    // the system's narrow character set.
    const QString start = QString::fromStdU16String(std::filesystem::absolute(preset).lexically_normal().u16string());
    const QString chosen = ChooseSubstFile(this, "Druckformatdatei", QStringLiteral("Druckformat"),
                                           QStringLiteral("Druckformate (*.ft)"), start, false, "ft", true);
    if (chosen.isEmpty())
        return;
    const std::filesystem::path file =
        std::filesystem::absolute(std::filesystem::path(chosen.toStdU16String())).lexically_normal();
    tdruckformat2 layout;
    std::error_code ec;
    // The error code version of the file check returns false for an unreadable path instead of
    // throwing. Loading is tried only for a regular file, and both failures end in the same
    // message.
    if (!std::filesystem::is_regular_file(file, ec) || !LoadPrintLayout(*plan, layout, file)) {
        ShowWarning(LayoutNotFoundMessage(file));
        return;
    }
    SetPrinterOrientationForLayout(*layout.element(0));
    if (!preview) {
        PrintLayoutWithDialog(this, layout, file.string(), *plan);
        return;
    }
    // The preview closes itself away; it is shown modally so that the exam plan stays readable
    // to the layout engine while it draws.
    QPointer<Tdvor> window = new Tdvor(this, layout, *plan);
    window->setWindowModality(Qt::ApplicationModal);
    // The local event loop holds this function until the preview window is destroyed. Returning
    // earlier would remove the layout, the day data and the selection data while the window still
    // draws from them.
    platform::dialogs().modal({"Tdvor", window.data(), [window] {
                                   QEventLoop loop;
                                   QObject::connect(window.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
                                   window->show();
                                   loop.exec();
                                   return 0;
                               }});
    // After a normal close the QPointer is already null and the delete does nothing. It frees the
    // window only if it still exists once the modal call returns.
    delete window.data();
}

// Recomputes the proposals and the teacher ranking, but not while the panel is hidden. isHidden()
// looks at the panel's own state, so a panel whose parent is merely out of sight is still renewed.
void TPrauf::fillProposals()
{
    if (m_proposalPanel->isHidden())
        return;
    m_proposals = m_model->ComputeProposals();
    m_proposalGrid->setRowCount(static_cast<int>(m_proposals.size()));
    const tdaten2* plan = m_model->plan().Plan;
    for (std::size_t i = 0; i < m_proposals.size(); ++i) {
        const ExamProposal& p = m_proposals[i];
        const TPruefungstag* d = m_model->examDay(p.day);
        m_proposalGrid->setItem(static_cast<int>(i), 0, item(QString::number(p.value)));
        m_proposalGrid->setItem(static_cast<int>(i), 1,
                                item(q(dayMonth(d->Datum) + " " + (plan ? plan->Stunden[p.period].Kuerzel.str() : ""))));
    }
    m_teachers = m_model->RankTeachers(true);
    m_rankingGrid->setRowCount(static_cast<int>(m_teachers.size()));
    for (std::size_t i = 0; i < m_teachers.size(); ++i) {
        // The counts arrive with the freed lessons first but are printed the other way round:
        // freed 5 and supervisions 2 appear as (2/5).
        const auto [freed, supervisions] = m_model->TeacherCounts(m_teachers[i].name);
        m_rankingGrid->setItem(static_cast<int>(i), 0, item(QString::number(m_teachers[i].rating)));
        m_rankingGrid->setItem(static_cast<int>(i), 1,
                               item(q(m_model->TeacherName(m_teachers[i].name) + " (" + std::to_string(supervisions) +
                                      "/" + std::to_string(freed) + ")")));
    }
}

void TPrauf::showProposals()
{
    // The panel has to be shown first, since fillProposals() returns at once for a hidden one and
    // m_proposals would keep its old content.
    m_proposalPanel->show();
    fillProposals();
    // Only the first proposal is looked at: with no proposal, or with nothing open in the first,
    // the message is shown.
    if (m_proposals.empty() || m_proposals[0].open == 0)
        ShowWarning("Alle Aufsichten vergeben");
}

void TPrauf::applyProposal(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_proposals.size())
        return;
    // A copy, not a reference, because fillProposals() replaces m_proposals at the end of this
    // method.
    const ExamProposal proposal = m_proposals[static_cast<std::size_t>(row)];
    const std::vector<std::string> texts = m_model->ApplyProposal(proposal);
    // The grid must be rebuilt before the rows are coloured. fillGrid() creates new items, so a
    // colour set earlier would be lost, and this one lasts until the next rebuild.
    refreshDayPage();
    // The rows of the filled period stand out.
    for (std::size_t r = 0; r < m_periods.size(); ++r)
        if (m_periods[r] == proposal.period)
            if (QTableWidgetItem* it = m_grid->item(static_cast<int>(r) + 3, 0))
                it->setBackground(QColor(0xFF, 0xFF, 0x00));
    for (const std::string& t : texts)
        ShowWarning(t);
    fillProposals();
}

// Has the model enter course leaders for the period of the current row. This needs a single day;
// with all days shown nothing happens.
void TPrauf::courseLeadersInPeriod()
{
    ExamGridColumn target;
    std::size_t period = 0;
    // Only the period is used and the target column is discarded. Raising the column to at least 1
    // lets the command work from the column of period names too: row 5, column 0 is read as column
    // 1 and gives m_periods[2].
    if (m_model->currentDay() == 0 || !cellTarget(m_grid->currentRow(), std::max(1, m_grid->currentColumn()), target, period))
        return;
    bool grown = false;
    const std::vector<std::string> texts = m_model->CourseLeadersInPeriod(period, grown);
    m_model->SelectDay(m_model->currentDay());
    refreshDayPage();
    fillProposals();
    for (const std::string& t : texts)
        ShowWarning(t);
}

// Finds its period in the same way as courseLeadersInPeriod(). The model's messages are shown
// last, when the grid and proposals already show the new state.
void TPrauf::subjectTeachersInPeriod()
{
    ExamGridColumn target;
    std::size_t period = 0;
    if (m_model->currentDay() == 0 || !cellTarget(m_grid->currentRow(), std::max(1, m_grid->currentColumn()), target, period))
        return;
    const std::vector<std::string> texts = m_model->AssignSubjectTeachers(period);
    refreshDayPage();
    fillProposals();
    for (const std::string& t : texts)
        ShowWarning(t);
}

void TPrauf::removeSupervisors()
{
    Tprloesch dialog(this);
    const int result = platform::dialogs().modal({"Tprloesch", &dialog, [&dialog] { return dialog.exec(); }});
    // Codes 16 to 31 come from the remove button; 32 is cancel and 0 a dialog closed with Escape.
    // The bits are not decoded here, since choice() reads the boxes of the dialog, which still
    // exists.
    if (result < 16 || result >= 32)
        return;
    m_model->RemoveSupervisors(dialog.choice());
    if (m_model->currentDay() != 0)
        m_model->SelectDay(m_model->currentDay());
    fillGrid();
    fillProposals();
}

void TPrauf::deleteAllExamData()
{
    if (!ConfirmYesNo("Alle Daten f\xFCr die Pr\xFC" "fungsaufsichten werden unwiederbringlich gel\xF6scht.\r\nWollen Sie fortfahren?"))
        return;
    m_model->DeleteAllExamData();
    showPeriod();
}

// Opens the dialog for one teacher and then renews whichever page is in front; page 2 is the
// teacher list. The dialog's result is ignored on purpose: a supervision can be chosen without
// closing, so even a dialog that ends in reject may have changed the plan.
void TPrauf::openTeacherSupervisions(std::size_t name, const ExamSupervision* current)
{
    TPrAufl dialog(this, *m_model, name, current);
    platform::dialogs().modal({"TPrAufl", &dialog, [&dialog] { return dialog.exec(); }});
    if (m_pages->currentIndex() == 2)
        refreshTeacherList();
    else
        refreshDayPage();
    fillProposals();
}

// Removes the supervision behind a cell of the teacher list. Supervisions start at column 3, so
// column 5 is listed[2]; the name and count columns and empty cells do nothing.
void TPrauf::removeListedSupervision(int row, int column)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_listed.size() || column < 3)
        return;
    const auto& listed = m_listed[static_cast<std::size_t>(row)];
    const auto k = static_cast<std::size_t>(column - 3);
    if (k >= listed.size())
        return;
    m_model->RemoveSupervision(m_teachers[static_cast<std::size_t>(row)].name, listed[k]);
    refreshTeacherList();
}

// The new order stays in place because refreshTeacherList() ranks the teachers itself only when
// m_teachers is empty.
void TPrauf::sortTeachers(bool byRating)
{
    m_teachers = m_model->RankTeachers(byRating);
    refreshTeacherList();
}

void TPrauf::refreshTeacherList()
{
    if (m_teachers.empty())
        m_teachers = m_model->RankTeachers(false);
    m_teacherList->setRowCount(static_cast<int>(m_teachers.size()));
    // m_listed gets one entry per teacher, in the same order as m_teachers, so a row number finds
    // the teacher in one and the supervisions in the other.
    m_listed.assign(m_teachers.size(), {});
    for (std::size_t i = 0; i < m_teachers.size(); ++i) {
        const int row = static_cast<int>(i);
        const ExamTeacherRow& t = m_teachers[i];
        const auto [freed, supervisions] = m_model->TeacherCounts(t.name);
        m_teacherList->setItem(row, 0, item(q(m_model->TeacherName(t.name) + "/" + std::to_string(t.rating))));
        m_teacherList->setItem(row, 1, item(QString::number(freed)));
        m_teacherList->setItem(row, 2, item(QString::number(supervisions)));
        m_listed[i] = m_model->SupervisionsOf(t.name);
        // The list is cut to the columns available, but the count in column 2 comes from
        // TeacherCounts() and is not cut with it.
        if (m_listed[i].size() > kMaxTeacherListSupervisions)
            m_listed[i].resize(kMaxTeacherListSupervisions);
        // Cells beyond the teacher's last supervision are written as blanks, which clears texts
        // left there by an earlier, longer list.
        for (std::size_t k = 0; k < kMaxTeacherListSupervisions; ++k)
            m_teacherList->setItem(row, static_cast<int>(k) + 3,
                                   item(k < m_listed[i].size() ? q(m_listed[i][k].text) : QString()));
    }
}

} // namespace korva
