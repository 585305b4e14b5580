/*
 * Provides a warning that closes itself after a countdown and a tool window that lists freed
 * teachers by period. The warning takes its ticks from a WarningTimer, which a replaceable factory
 * can supply; without a factory a QTimer does the work. ShowTimedWarning creates the notice, runs
 * it modally and drops it. The list window is filled by ShowFreedTeachers and keeps its position
 * through the placement store, until SavePlacement writes it and lets go of the store.
 */
#include "substdialogs/qt_freed_teachers_window.h"

#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_grid_export.h"
#include "planviews/qt_plan_fonts.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"
#include "printing/qt_string_grid_print.h"

#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QMainWindow>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace korva {

namespace {

// Wraps a QTimer that belongs to the owner object, not to this wrapper. The wrapper must therefore
// not be used once the owner is gone.
class QtWarningTimer final : public WarningTimer {
public:
    explicit QtWarningTimer(QObject* owner)
        : m_timer(new QTimer(owner))
    {
    }
    void start(int intervalMs, std::function<void()> tick) override
    {
        // A restart replaces the tick, it does not add a second one.
        QObject::disconnect(m_timer, &QTimer::timeout, nullptr, nullptr);
        // The timer is also the context of the connection, so the tick goes away with it.
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(tick));
        m_timer->start(intervalMs);
    }
    void stop() override { m_timer->stop(); }

private:
    QTimer* m_timer;
};

// A local static is created at the first call, so the factory can be set at any point of program
// start. It begins empty.
WarningTimerFactory& timerFactory()
{
    static WarningTimerFactory factory;
    return factory;
}

} // namespace

// Setting an empty factory brings back the QTimer. Timers already made are not affected.
void SetWarningTimerFactory(WarningTimerFactory factory) { timerFactory() = std::move(factory); }

std::unique_ptr<WarningTimer> MakeWarningTimer(QObject* owner)
{
    if (timerFactory())
        return timerFactory()(owner);
    return std::make_unique<QtWarningTimer>(owner);
}

// The timer may be null. The dialog then makes its own, which is only possible here because the
// dialog itself has to be the owner.
TAnzeige::TAnzeige(const QString& text, std::unique_ptr<WarningTimer> timer)
    : QDialog(nullptr)
    , m_timer(std::move(timer))
{
    setObjectName(QStringLiteral("TAnzeige"));
    setWindowTitle(QStringLiteral("Korva-Warnung"));
    // The labels' font, two points larger, so the warning stands out.
    ApplyLabelFont(*this);
    QFont bigger = font();
    bigger.setPointSize(bigger.pointSize() + 2);
    setFont(bigger);
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QWidget(this);
    frame->setObjectName(QStringLiteral("pameldung"));
    frame->setAutoFillBackground(true);
    frame->setStyleSheet(QStringLiteral("#pameldung { background: #ff0000; }"));
    auto* frameLayout = new QVBoxLayout(frame);
    m_label = new QLabel(text, frame);
    m_label->setObjectName(QStringLiteral("lbMeldung"));
    m_label->setWordWrap(true);
    m_label->setStyleSheet(QStringLiteral("color: #ffff00;"));
    frameLayout->addWidget(m_label);
    outer->addWidget(frame, 1);
    auto* ok = new QPushButton(QStringLiteral("Gelesen"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    outer->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, [this] { btOKClick(); });
    if (!m_timer)
        m_timer = std::make_unique<QtWarningTimer>(this);
    // The countdown starts with construction, not with the first showing.
    m_timer->start(WarningCountdown::kIntervalMs, [this] { Timer1Timer(); });
}

TAnzeige::~TAnzeige()
{
    // The tick captures this dialog, so it is stopped before members and child widgets are
    // destroyed.
    if (m_timer)
        m_timer->stop();
}

void TAnzeige::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres the notice on the primary screen without the task bar area. On a 1920 by 1040
        // area at the origin a 300 by 100 notice moves to 959 - 149 = 810 and 519 - 49 = 470.
        move(area.center() - rect().center());
    }
}

void TAnzeige::Timer1Timer()
{
    // The notice stays in front while it counts down.
    raise();
    // tick returns true once the countdown has run out. The timer stops before accept, so no
    // further tick reaches a closed notice.
    if (m_countdown.tick()) {
        m_timer->stop();
        accept();
    }
}

// The factory gets no owner because the notice does not exist yet. The lambda refers to the local
// notice, so it may only run during this call.
void ShowTimedWarning(const std::string& text)
{
    std::unique_ptr<WarningTimer> timer;
    if (timerFactory())
        timer = timerFactory()(nullptr);
    TAnzeige notice(platform::toQString(text), std::move(timer));
    platform::dialogs().modal({"TAnzeige", &notice, [&notice] { return notice.exec(); }});
}

Tvertanst::Tvertanst(QWidget* owner, tnewinifile* placement)
    : FormWindow<QDialog>(owner, Qt::Tool)
    , m_placement(placement)
{
    setObjectName(QStringLiteral("Tvertanst"));
    setWindowTitle(QString::fromUtf8("Lehrkräfte, die durch Klassenabwesenheit frei sind"));
    BindManualKey(*this, "v_mehrarbeit.html");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("gd_anst"));
    m_grid->setColumnCount(2);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Stunde"), QString::fromUtf8("Lehrkräfte")});
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* print = new QAction(QStringLiteral("Drucken"), m_grid);
    auto* excel = new QAction(QStringLiteral("Export nach Excel"), m_grid);
    m_grid->addAction(print);
    m_grid->addAction(excel);
    connect(print, &QAction::triggered, this, [this] { PrintStringGrid(SnapshotOfTable(*m_grid), 0); });
    connect(excel, &QAction::triggered, this, [this] {
        // The literal is split after the escape because the f that follows is a hexadecimal digit
        // and would be read as part of it.
        ExportGridToExcel(this, SnapshotOfTable(*m_grid), "Frei gewordene Lehrkr\xE4" "fte", "FreieLehrer");
    });
    layout->addWidget(m_grid);
    resize(320, 360);
    if (m_placement) {
        // A stored left edge counts as a saved position and keeps showEvent from placing the
        // window beside its owner. Without a store that placement always happens at the first
        // showing.
        m_placed = !m_placement->ReadString("AnstelleFenster", "Left", "").empty();
        RestoreFormPlacement(*m_placement, *this, "AnstelleFenster");
    }
}

void Tvertanst::showEvent(QShowEvent* event)
{
    FormWindow<QDialog>::showEvent(event);
    if (!m_placed) {
        // Set before placing, so there is one attempt only. Later showings leave the window where
        // the user moved it.
        m_placed = true;
        placeBesideOwner();
    }
}

// Lines up the right outer edge with the owner's and the top with the main window's central
// widget, below menus and tool bars. An owner that is missing or hidden leaves the position alone.
void Tvertanst::placeBesideOwner()
{
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        return;
    int top = owner->geometry().top();
    if (const auto* main = qobject_cast<const QMainWindow*>(owner); main && main->centralWidget())
        top = main->centralWidget()->mapToGlobal(QPoint(0, 0)).y();
    const platform::FrameMargins frame = platform::frameOf(*this);
    // right() is the last pixel inside, hence the 1. An owner at 100 with width 1000 ends at 1100;
    // a 320 wide window with 8 pixels of frame on each side starts at 764.
    const int left = owner->geometry().right() + 1 - (width() + frame.left + frame.right);
    platform::moveFrameTo(*this, left, top, width(), height());
}

void Tvertanst::SavePlacement()
{
    if (m_placement)
        SaveFormPlacement(*m_placement, *this, "AnstelleFenster");
    // Clearing the pointer makes a second call do nothing, and the store may go away afterwards.
    m_placement = nullptr;
}

void Tvertanst::ShowFreedTeachers(const SubstContext& ctx, const TTagesplan& day)
{
    const auto rows = FreedTeacherRows(ctx, day);
    // The row count follows the result, so surplus rows of an earlier day vanish and an empty
    // result leaves only the headers. setItem replaces and deletes the old items.
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        m_grid->setItem(r, 0, new QTableWidgetItem(platform::toQString(rows[r].first)));
        m_grid->setItem(r, 1, new QTableWidgetItem(platform::toQString(rows[r].second)));
    }
    // The period column holds a period name; the teachers take the rest.
    const QFontMetrics metrics(m_grid->font());
    m_grid->setColumnWidth(0, metrics.horizontalAdvance(QStringLiteral("StundeX")));
    m_grid->verticalHeader()->setDefaultSectionSize(metrics.height() + 4);
}

} // namespace korva
