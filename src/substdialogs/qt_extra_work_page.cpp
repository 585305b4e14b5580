/*
 * Shows the extra-work records of a day in a table and passes edits on to the model functions,
 * which work on the day itself. A changed cell reaches commit, which queues the takeover; a double
 * click goes straight to toggleCell. Both then adopt the spare record and rebuild the whole grid
 * from the day, so the items never hold state of their own. m_filling separates the page's own
 * writing from typed input. Each move to another cell also restarts a quiet period that others can
 * query.
 */
#include "substdialogs/qt_extra_work_page.h"

#include "plandata/display_colors.h"
#include "plandata/message_boxes.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_selection_window.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"
#include "substdata/day_records.h"
#include "substdialogs/qt_freed_teachers_window.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace korva {

namespace {

// The focused cell is framed in the colour of locked text when it is locked, navy otherwise,
// instead of the style's dotted focus rectangle.
class FocusFrameDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class paints from a copy without the focus state, which suppresses the style's
        // own focus mark. The original option still tells whether the frame is due.
        QStyleOptionViewItem plain(option);
        plain.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, plain, index);
        if (!(option.state & QStyle::State_HasFocus))
            return;
        const bool locked = !(index.flags() & Qt::ItemIsEditable);
        painter->save();
        painter->setPen(locked ? platform::toQColor(programState().SubstColors.Edittext2) : QColor(0, 0, 128));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel beyond the rectangle's size, so a cell 100 wide is
        // drawn with 99 and stays inside its borders.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

} // namespace

// Defined here because the header only declares WarningTimer, and destroying the unique_ptr needs
// the complete type.
ExtraWorkPage::~ExtraWorkPage() = default;

ExtraWorkPage::ExtraWorkPage(QWidget* parent)
    : QTableWidget(parent)
{
    setObjectName(QStringLiteral("mehrgrid"));
    setColumnCount(ExtraWorkColumn::Count);
    QStringList headers;
    for (const char* h : kExtraWorkHeaders)
        headers << QString::fromLatin1(h);
    setHorizontalHeaderLabels(headers);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    ask.warn = [](const std::string& text) { ShowWarning(text); };
    // A result of 0 means no choice: there is no day or plan, the kind is 120, or the window was
    // cancelled.
    ask.choose = [this](int kind, std::size_t preselected) -> std::size_t {
        if (!m_day || !m_day->Plan || kind == 120)
            return 0;
        std::uint16_t number = static_cast<std::uint16_t>(preselected);
        return SelectOneEntity(*m_day->Plan, static_cast<TKLRArt>(kind), number) ? number : 0;
    };
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { commit(item); });
    connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) { toggleCell(row, column); });
    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (row >= 0)
            restartTimer1();
    });
    setItemDelegate(new FocusFrameDelegate(this));
}

void ExtraWorkPage::setTimer1(std::unique_ptr<WarningTimer> timer)
{
    // The old timer is stopped before it is replaced, and the running flag is cleared with it.
    if (m_timer1)
        m_timer1->stop();
    m_timer1 = std::move(timer);
    m_timer1Running = false;
}

// Every move starts the interval anew, so it counts from the last one: moves at 0 and 20 seconds
// end the quiet period at 50 seconds.
void ExtraWorkPage::restartTimer1()
{
    if (!m_timer1)
        m_timer1 = MakeWarningTimer(this);
    m_timer1->stop();
    m_timer1Running = true;
    // Its tick only stops it.
    m_timer1->start(kQuietIntervalMs, [this] {
        m_timer1->stop();
        m_timer1Running = false;
    });
}

// Both pointers are kept, not copied, so they must stay valid until the next setDay.
void ExtraWorkPage::setDay(SubstContext* ctx, TTagesplan* day)
{
    m_ctx = ctx;
    m_day = day;
    rebuild();
}

void ExtraWorkPage::rebuild()
{
    // commit ignores changes while this is set. Otherwise filling a cell would count as typing,
    // and its commit would rebuild the grid again.
    m_filling = true;
    const int rows = m_day ? static_cast<int>(ExtraWorkRowCount(*m_day)) : 0;
    setRowCount(rows);
    const bool permanent = m_ctx && m_day && IsPermanentPlan(*m_ctx, *m_day);
    const QColor back = platform::toQColor(permanent ? programState().SubstColors.Editbackd : programState().SubstColors.Editback);
    const QColor text = platform::toQColor(programState().SubstColors.Edittext);
    const QColor locked = platform::toQColor(programState().SubstColors.Edittext2);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < ExtraWorkColumn::Count; ++c) {
            // Records count from 1 and rows from 0, so row 0 shows record 1.
            const std::size_t record = static_cast<std::size_t>(r) + 1;
            auto* item = new QTableWidgetItem(platform::toQString(ExtraWorkCellText(*m_day, record, c)));
            // Lock value 0 means editable; any other value gives the locked text colour and no
            // edit flag.
            const bool editable = ExtraWorkCellLock(*m_day, c, record) == 0;
            item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                    : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setBackground(back);
            item->setForeground(editable ? text : locked);
            setItem(r, c, item);
        }
    m_filling = false;
}

void ExtraWorkPage::typeIntoCell(int row, int column, const QString& text)
{
    QTableWidgetItem* cell = item(row, column);
    if (cell && (cell->flags() & Qt::ItemIsEditable))
        cell->setText(text);
    // commit only queues its work. Delivering the queued calls here means the day is already
    // updated when this method returns.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void ExtraWorkPage::toggleCell(int row, int column)
{
    if (!m_ctx || !m_day || row < 0)
        return;
    // Only a toggle that changed something needs the spare record adopted and the rows rewritten.
    if (ToggleExtraWorkCell(*m_ctx, *m_day, static_cast<std::size_t>(row) + 1, column, ask)) {
        AdoptSpareExtraWorkRecord(*m_ctx, *m_day);
        rebuild();
    }
}

void ExtraWorkPage::keyPressEvent(QKeyEvent* event)
{
    // Delete empties an open cell; the empty text clears the value when it is taken over.
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        QTableWidgetItem* cell = currentItem();
        if (cell && (cell->flags() & Qt::ItemIsEditable) && !cell->text().isEmpty()) {
            // Setting the text raises itemChanged, so the deletion takes the same way through
            // commit as typed input. Locked or empty cells, and keys during editing, go to the
            // base class.
            cell->setText(QString());
            return;
        }
    }
    QTableWidget::keyPressEvent(event);
}

void ExtraWorkPage::commit(QTableWidgetItem* item)
{
    if (m_filling || !m_ctx || !m_day || !item)
        return;
    const std::size_t record = static_cast<std::size_t>(item->row()) + 1;
    const int column = item->column();
    const std::string text = platform::fromQString(item->text().trimmed());
    // The item is rebuilt below; the commit must not run on a deleted cell.
    QMetaObject::invokeMethod(
        this,
        [this, record, column, text] {
            // Checked again, because setDay may have cleared the day between queueing and running.
            // Row, column and text were copied beforehand, as an earlier rebuild may have replaced
            // the item.
            if (!m_ctx || !m_day)
                return;
            CommitExtraWorkCell(*m_ctx, *m_day, record, column, text, ask);
            AdoptSpareExtraWorkRecord(*m_ctx, *m_day);
            rebuild();
        },
        Qt::QueuedConnection);
}

} // namespace korva
