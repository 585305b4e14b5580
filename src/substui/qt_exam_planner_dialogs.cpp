// The exam planner's dialogs: `TPrAufl` (where one teacher could supervise), `Tprloesch`
// (which supervisors to remove) and `Tprpausen` (the periods and breaks an exam day needs).
#include "substui/qt_exam_planner.h"
#include "substui/qt_exam_planner_parts.h"

#include "plandata/tdaten2.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_week_plan_grid.h"
#include "platform/qt_column_widths.h"
#include "platform/qt_window_title.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace korva {

using namespace exam_planner;

// --- TPrAufl ---

TPrAufl::TPrAufl(QWidget* owner, ExamPlannerModel& model, std::size_t name, const ExamSupervision* current)
    : QDialog(owner)
    , m_model(model)
    , m_name(name)
{
    setObjectName(QStringLiteral("TPrAufl"));
    setWindowTitle(q("Pr\xFC" "fungsaufsicht durch " + model.TeacherName(name)));
    // The dialog keeps its own copy of the supervision, because choose() replaces it and remove()
    // clears it while the dialog is still open. An empty m_current means that there is nothing to
    // replace or remove.
    if (current)
        m_current = *current;
    auto* layout = new QVBoxLayout(this);
    m_empty = new QLabel(q("Keine Pr\xFC" "fungsaufsichten m\xF6glich"), this);
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(QStringLiteral("Aufgrid"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Tag"), QStringLiteral("Stunde"), QStringLiteral("Raum"), QStringLiteral("Wert"), QStringLiteral("Kommentar")});
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dates = new QLabel(this);
    m_dates->setObjectName(QStringLiteral("Datumpanel"));
    m_dates->setAlignment(Qt::AlignCenter);
    m_plan = new teinfachplan3(this);
    m_plan->setObjectName(QStringLiteral("planl"));
    layout->addWidget(m_empty);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_dates);
    layout->addWidget(m_plan, 1);
    // Row i of the grid stands for m_list[i] from here on. The row handler and choose() both rely
    // on that, so the grid must not be sorted or filtered without m_list following. With an empty
    // list the label takes the place of the grid, the dates and the plan.
    m_list = model.PossibleSupervisions(name, current);
    m_empty->setVisible(m_list.empty());
    m_grid->setVisible(!m_list.empty());
    m_dates->setVisible(!m_list.empty());
    m_plan->setVisible(!m_list.empty());
    // Shows the teacher's week for the candidate in the current row. The signal also fires while
    // there is no current cell, with row -1, hence the range check before the cast to an unsigned
    // index.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (m_filling || row < 0 || static_cast<std::size_t>(row) >= m_list.size())
            return;
        const TPruefungsvorschlag& v = m_list[static_cast<std::size_t>(row)];
        ExamSupervision at;
        at.day = v.Tag;
        at.exam = v.Pruefung;
        at.period = v.Stunde;
        at.position = v.Position;
        ExamWeekPlan week;
        if (!m_model.WeekPlanOfTeacher(m_name, &at, false, week))
            return;
        m_dates->setText(q(week.calendarDates));
        // The grid draws from the timetable copy held in m_week, not from the local week, so the
        // copy has to be a member that outlives this call.
        showTeacherWeek(m_model.context(), m_plan, m_week, week);
    });
    m_grid->setRowCount(static_cast<int>(m_list.size()));
    int selected = 0;
    for (std::size_t i = 0; i < m_list.size(); ++i) {
        const TPruefungsvorschlag& v = m_list[i];
        const TPruefungstag* d = model.examDay(v.Tag);
        const tdaten2* t = model.timetableOfDay(v.Tag);
        // Exam numbers count from 1, so exam 1 is Pruefungen[0]. The room needs both the day and
        // its timetable; if either is absent, or the timetable has no such room, the cell stays
        // blank.
        const TRaum* room = t && d ? t->room(static_cast<std::size_t>(d->Pruefungen[v.Pruefung - 1]->Raum)) : nullptr;
        const int row = static_cast<int>(i);
        m_grid->setItem(row, 0, item(q(d ? dayMonth(d->Datum) : std::string())));
        m_grid->setItem(row, 1, item(q(t ? t->Stunden[v.Stunde].Kuerzel.str() : std::string())));
        m_grid->setItem(row, 2, item(q(room ? room->Planname.str() : std::string())));
        m_grid->setItem(row, 3, item(QString::number(v.Wert)));
        m_grid->setItem(row, 4, item(q(FormatCandidateAnnotations(v.Merkmale, {}))));
        // The position is not compared, so a candidate for the same day, exam and period counts as
        // the current one whatever its position. Without a match the first row stays selected.
        if (m_current && m_current->day == v.Tag && m_current->exam == v.Pruefung && m_current->period == v.Stunde)
            selected = row;
    }
    // The row handler ignores changes as long as m_filling is set. It has to be cleared before
    // setCurrentCell, because that call is what brings up the first week plan.
    m_filling = false;
    if (!m_list.empty())
        m_grid->setCurrentCell(selected, 0);
    // A double click books the row and closes the dialog, whereas the button below books the
    // current row and leaves it open. After that m_current is the new booking, so a further choice
    // replaces it instead of adding to it.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        choose(row);
        accept();
    });
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(q("&Ausw\xE4hlen"), this);
    ok->setObjectName(QStringLiteral("Okbt"));
    connect(ok, &QPushButton::clicked, this, [this] { choose(m_grid->currentRow()); });
    auto* remove = new QPushButton(QStringLiteral("&Entfernen"), this);
    remove->setObjectName(QStringLiteral("entfbt"));
    remove->setEnabled(m_current.has_value());
    connect(remove, &QPushButton::clicked, this, [this] {
        this->remove();
        accept();
    });
    auto* close = new QPushButton(q("&Schlie\xDF" "en"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QPushButton(QStringLiteral("&Hilfe"), this);
    connect(help, &QPushButton::clicked, this,
            [] { ShowManualTopic("v_pruefungsaufsicht_verplanung.html#lehreraufsicht"); });
    BindManualKey(*this, *help);
    for (QPushButton* b : {ok, remove, close, help})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(420, 360);
}

// Members are destroyed before the QWidget base deletes its child widgets. Left to that order,
// m_week would free the timetable while the plan grid still pointed to it, so the grid is deleted
// by hand. Deleting a child also takes it off its parent's list, so Qt does not delete it a second
// time.
TPrAufl::~TPrAufl()
{
    // The plan grid points into the week copy; it goes first.
    delete m_plan;
    m_plan = nullptr;
}

// Books the candidate of a row for the teacher and then reads back what the model holds. A row
// outside the list, such as -1 when nothing is selected, changes nothing.
void TPrAufl::choose(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_list.size())
        return;
    ConflictAsk ask(this);
    // The model gets the supervision to be replaced as a pointer, or null when the teacher is
    // given an additional one. If a conflict comes up, the ask object opens the conflict dialog
    // and answers 0 unless that dialog is accepted.
    m_model.ChooseSupervision(m_name, m_current ? &*m_current : nullptr, m_list[static_cast<std::size_t>(row)], ask);
    // The new current supervision is looked up in the model instead of being built from the
    // candidate. If the model lists none with this day, exam and period, m_current stays empty.
    m_current.reset();
    const TPruefungsvorschlag& v = m_list[static_cast<std::size_t>(row)];
    for (const ExamSupervision& s : m_model.SupervisionsOf(m_name))
        if (s.day == v.Tag && s.exam == v.Pruefung && s.period == v.Stunde)
            m_current = s;
}

// Clearing m_current afterwards makes a later choose() pass null, so it cannot try to replace a
// supervision that is gone. Without a current supervision the model is not called.
void TPrAufl::remove()
{
    if (m_current)
        m_model.RemoveSupervision(m_name, *m_current);
    m_current.reset();
}

// --- Tprloesch ---

Tprloesch::Tprloesch(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("Tprloesch"));
    setWindowTitle(q("L\xF6schen von Pr\xFC" "fungsaufsichten"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(q("Folgende Lehrkr\xE4" "fte sollen nicht aus der Pr\xFC" "fungsaufsicht entfernt werden:"), this));
    m_leaders = new QCheckBox(q("Lehrkr\xE4" "fte der gepr\xFC" "ften Unterrichtseinheiten (Kursleiter) in Aufsicht belassen"), this);
    m_subject = new QCheckBox(QStringLiteral("Fachlehrer in Aufsicht belassen"), this);
    m_first = new QCheckBox(q("Erste Pr\xFC" "fungsaufsicht beibehalten"), this);
    m_last = new QCheckBox(q("Letzte Pr\xFC" "fungsaufsicht beibehalten"), this);
    for (QCheckBox* b : {m_leaders, m_subject, m_first, m_last})
        layout->addWidget(b);
    layout->addWidget(new QLabel(q("Alle Lehrkr\xE4" "fte mit Ausnahme der oben markierten werden aus den Pr\xFC"
                                   "fungsaufsichten gel\xF6scht."),
                                 this));
    auto* buttons = new QHBoxLayout;
    auto* go = new QPushButton(q("Lehrkr\xE4" "fte aus Aufsicht entfernen"), this);
    go->setObjectName(QStringLiteral("loeschbt"));
    // The result code is 16 plus one bit per ticked box, so it lies between 16 and 31. With
    // leaders and first ticked it is 16 + 1 + 4 = 21. Cancel gives 32 and closing with Escape
    // gives 0, so a caller can tell removal from both by the range alone.
    connect(go, &QPushButton::clicked, this, [this] {
        const ExamRemovalChoice c = choice();
        done(16 + (c.keepCourseLeaders ? 1 : 0) + (c.keepSubjectTeachers ? 2 : 0) + (c.keepFirst ? 4 : 0) +
             (c.keepLast ? 8 : 0));
    });
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("BitBtn1"));
    connect(cancel, &QPushButton::clicked, this, [this] { done(32); });
    buttons->addWidget(go);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

// A ticked box means that these teachers stay. The struct is filled by position, so the order here
// has to follow the order of its members. The boxes can still be read after the dialog has closed,
// as long as the object exists.
ExamRemovalChoice Tprloesch::choice() const
{
    return {m_leaders->isChecked(), m_subject->isChecked(), m_first->isChecked(), m_last->isChecked()};
}

// --- Tprpausen ---

Tprpausen::Tprpausen(QWidget* owner, const tdaten2& timetable, int weekday, std::int32_t periods, std::int32_t before,
                     std::int32_t after)
    : QDialog(owner)
    , m_timetable(timetable)
    , m_weekday(weekday)
    , m_periods(periods)
    , m_before(before)
    , m_after(after)
{
    setObjectName(QStringLiteral("Tprpausen"));
    setWindowTitle(q("Pr\xFC" "fungsaufsicht: Ben\xF6tigte Stunden und Pausen"));
    auto* layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("sgrid"));
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) { toggle(row, column); });
    layout->addWidget(m_grid, 1);
    layout->addWidget(new QLabel(QStringLiteral("Doppelklick \u00E4ndert Eintrag"), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* help = buttons->addButton(QStringLiteral("&Hilfe"), QDialogButtonBox::HelpRole);
    connect(help, &QPushButton::clicked, this, [] { ShowManualTopic("v_pruefungsaufsicht_tag.html#stunden"); });
    BindManualKey(*this, *help);
    layout->addWidget(buttons);
    // The cells must be filled before the width is measured, since fill() also widens the columns
    // to their contents. The sum adds the frame on both sides and room for a vertical scroll bar.
    fill();
    // All four columns show beside each other, and the title is not cut in the title bar.
    int gridWidth = 2 * m_grid->frameWidth() + m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
    for (int c = 0; c < m_grid->columnCount(); ++c)
        gridWidth += m_grid->columnWidth(c);
    m_grid->setMinimumWidth(gridWidth);
    resize(std::max(360, sizeHint().width()), 480);
    platform::KeepTitleWhole(*this);
}

// Writes the grid from the three bit masks and runs again after each change. Row 0 is the heading,
// row 2p is period p and row 2p - 1 is the break before it, so 3 periods need 7 rows. toggle()
// reverses this numbering.
void Tprpausen::fill()
{
    const int periods = std::min<int>(m_timetable.StundenProTag, static_cast<int>(kExamPeriods));
    m_grid->setRowCount(2 * periods + 1);
    m_grid->setColumnCount(4);
    m_grid->setItem(0, 0, item(QStringLiteral("Stunde")));
    m_grid->setItem(0, 2, item(q("Ben\xF6tigt")));
    m_grid->setItem(0, 3, item(QStringLiteral("Zuordnung")));
    // Bit p of the mask is the break after period p. A weekday outside 1 to kMaxTage gives an
    // empty mask, and no break row is shown.
    const std::uint32_t breaks = m_weekday >= 1 && static_cast<std::size_t>(m_weekday) <= kMaxTage ? m_timetable.Tage[static_cast<std::size_t>(m_weekday)].Pausen : 0;
    for (int p = 1; p <= periods; ++p) {
        const TStunde& s = m_timetable.Stunden[static_cast<std::size_t>(p)];
        m_grid->setItem(2 * p, 0, item(q(s.Kuerzel.str())));
        m_grid->setItem(2 * p, 1, item(q(s.Name.str())));
        // The shift binds tighter than the &, so this tests bit p. A mask of 6 has bits 1 and 2
        // set and marks periods 1 and 2 as needed.
        m_grid->setItem(2 * p, 2, item(static_cast<std::uint32_t>(m_periods) >> p & 1u ? QStringLiteral("Ja") : QStringLiteral("Nein")));
        // Only a break of the day can be supervised with a period.
        const bool shown = p > 1 && (breaks >> (p - 1) & 1u);
        // Rows without a break are hidden, not left out, so that the row numbers stay tied to the
        // periods.
        m_grid->setRowHidden(2 * p - 1, !shown);
        if (!shown)
            continue;
        m_grid->setItem(2 * p - 1, 0, item(QStringLiteral("Pause")));
        QString with;
        // A break can belong to the period before it, through bit p - 1 of m_after, to the period
        // following it, through bit p of m_before, or to both. The short names appear in that
        // order, and trimmed() drops the space left when only the first is set.
        if (static_cast<std::uint32_t>(m_after) >> (p - 1) & 1u)
            with += q(m_timetable.Stunden[static_cast<std::size_t>(p - 1)].Kuerzel.str()) + QStringLiteral(" ");
        if (static_cast<std::uint32_t>(m_before) >> p & 1u)
            with += q(s.Kuerzel.str());
        m_grid->setItem(2 * p - 1, 3, item(with.trimmed()));
    }
    platform::WidenColumnsToContents(*m_grid);
}

// Changes one entry by double click and redraws. Only the third column of a period row and the
// fourth column of a visible break row react; the heading and the other cells leave the masks as
// they are.
void Tprpausen::toggle(int row, int column)
{
    if (row <= 0)
        return;
    if (row % 2 == 0 && column == 2) {
        // Row 6 is period 3, so this flips bit 3, which has the value 8.
        m_periods ^= static_cast<std::int32_t>(1u << (row / 2));
    } else if (row % 2 == 1 && column == 3 && !m_grid->isRowHidden(row)) {
        // Row 5 is the break before period 3: (5 + 1) / 2 = 3. Its two flags are bit 3 of m_before
        // and bit 2 of m_after.
        const int p = (row + 1) / 2;
        const bool withThis = static_cast<std::uint32_t>(m_before) >> p & 1u;
        const bool withPrevious = static_cast<std::uint32_t>(m_after) >> (p - 1) & 1u;
        // none -> with period p -> with period p-1 -> with both -> none
        int state = withThis && withPrevious ? 3 : withPrevious ? 2 : withThis ? 1 : 0;
        state = (state + 1) % 4;
        // Both bits are cleared first and then set from the new state, so the bits of other breaks
        // are kept. For p = 3, starting from none, the clicks give m_before 8, then m_after 4,
        // then both, then neither.
        m_before = (m_before & ~(1 << p)) | ((state == 1 || state == 3) ? (1 << p) : 0);
        m_after = (m_after & ~(1 << (p - 1))) | ((state == 2 || state == 3) ? (1 << (p - 1)) : 0);
    } else {
        return;
    }
    fill();
}

} // namespace korva
