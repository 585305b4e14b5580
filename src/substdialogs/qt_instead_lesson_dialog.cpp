/*
 * Lets the user pick the source lesson of an instead-lesson on the substitute's week plan. The
 * constructor builds a copy of the week and fills the grid from it; clicks and the step buttons
 * then change the choice object, while the grid and the status bar follow it. Around each change
 * the old slot is unmarked first and the new one marked afterwards. Closing goes through done(),
 * which stores the window size and finishes the choice.
 */
#include "substdialogs/qt_instead_lesson_dialog.h"

#include "plandata/display_colors.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_plan_fonts.h"
#include "substdata/day_records.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_week_plan_grid.h"
#include "platform/qt_text.h"
#include "substdialogs/plan_week_logic.h"
#include "substdialogs/substitution_plan_overlay.h"
#include "substui/substitution_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QVBoxLayout>

namespace korva {

namespace {

constexpr const char* kVStattSection = "VStatt";
constexpr Color kSourceMark = 255;

} // namespace

TStattstunde::TStattstunde(QWidget* owner, SubstContext& ctx, TTagesplan& day, std::size_t entry,
                           SubstitutionSettings& settings)
    : QDialog(owner)
    , m_ctx(ctx)
    , m_day(day)
    , m_settings(settings)
    , m_choice(ctx, day, entry)
{
    setObjectName(QStringLiteral("TStattstunde"));
    ApplyLabelFont(*this);
    setWindowTitle(platform::toQString(m_choice.caption()));
    // The \xF6 is one Latin-1 byte in the key, and done() writes under the same bytes; another
    // encoding here would no longer find the stored height.
    resize(settings.value(kVStattSection, "Breite"), settings.value(kVStattSection, "H\xF6he"));
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_plan = new teinfachplan3(this);
    m_plan->setObjectName(QStringLiteral("plan"));
    row->addWidget(m_plan, 1);
    auto* buttons = new QVBoxLayout;
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // A dialog's push buttons are auto-default otherwise, and Enter would press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* ok = button("okbutt", QStringLiteral("OK"));
    QPushButton* cancel = button("escbutt", QStringLiteral("Abbruch"));
    QPushButton* next = button("Nach", QString::fromUtf8("&Nächste"));
    QPushButton* previous = button("Vor", QStringLiteral("&Vorherige"));
    QPushButton* help = button("BitBtn1", QStringLiteral("&Hilfe"));
    buttons->addStretch(1);
    row->addLayout(buttons);
    outer->addLayout(row, 1);
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    m_status = new QLabel(bar);
    bar->addWidget(m_status, 1);
    outer->addWidget(bar);

    connect(ok, &QPushButton::clicked, this, [this] { okbuttClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(next, &QPushButton::clicked, this, [this] { NachClick(true); });
    connect(previous, &QPushButton::clicked, this, [this] { NachClick(false); });
    connect(help, &QPushButton::clicked, this, [] { OpenManualPage(2, "v_vertretungslehrkraft.html#statt"); });
    BindManualKey(*this, *help);
    // The signal also comes when the program moves the current cell, which m_selectEnabled holds
    // back. A cell without a slot gives a negative number, raised to 0, and clickSlot ignores 0.
    connect(m_plan, &TFarbGrid_dyn::currentCellChanged, this, [this](int col, int row) {
        if (m_selectEnabled)
            clickSlot(static_cast<std::size_t>(std::max(0, m_plan->SlotOfCell(col, row))));
    });

    if (m_choice.valid() && day.Plan) {
        // The plan shows the entry's own week, so the moved lesson's source is in view.
        m_weekPlan = BuildPlanWeekCopy(ctx, day, WeekStartOfDay(ctx, day));
        // Without a week copy the grid stays empty, and highlight() and resizeEvent() do nothing
        // to it.
        if (m_weekPlan) {
            m_plan->AttachPlanData(m_weekPlan.get(), plankind::Teacher, nullptr, nullptr, 1,
                                   static_cast<int>(m_choice.substitute()));
            m_plan->UpdateView(refresh::Everything);
            FillPlanGridWithSubstitutions(ctx, day, entry, plankind::Teacher, WeekStartOfDay(ctx, day), *m_plan,
                                          m_choice.substitute());
        }
    }
    highlight(true);
    showStatus();
    // Switched on last, so that current-cell changes while the grid is filled are not taken as
    // picks.
    m_selectEnabled = true;
}

// QObject deletes child widgets in its own destructor, after the members of this class are gone,
// so m_weekPlan would be freed while the grid still existed.
TStattstunde::~TStattstunde()
{
    // The grid points into the week copy; it goes first.
    delete m_plan;
    m_plan = nullptr;
}

void TStattstunde::highlight(bool on)
{
    if (!m_weekPlan || m_choice.slot() == 0)
        return;
    // Unmarking paints the general edit background of the substitution colours; the slot's former
    // colour is not remembered.
    m_plan->SetSlotBackground(static_cast<int>(m_choice.slot()), on ? kSourceMark : programState().SubstColors.Editback);
    m_plan->Repaint();
}

void TStattstunde::showStatus() { m_status->setText(platform::toQString(m_choice.status())); }

QString TStattstunde::statusText() const { return m_status->text(); }

void TStattstunde::clickSlot(std::size_t slot)
{
    if (slot == 0)
        return;
    // highlight() asks the choice for its slot, so the old mark must go before pickSlot changes
    // the answer.
    highlight(false);
    m_choice.pickSlot(slot);
    highlight(true);
    showStatus();
}

void TStattstunde::NachClick(bool forward)
{
    highlight(false);
    m_choice.step(forward);
    // SetCurrentCell below reports a cell change; unguarded, it would reach clickSlot and pick
    // again by slot what step() has just chosen.
    m_selectEnabled = false;
    const GridCell cell = m_plan->CellOfSlot(static_cast<int>(m_choice.slot()));
    if (m_choice.slot())
        m_plan->SetCurrentCell(cell.col, cell.row);
    m_selectEnabled = true;
    highlight(true);
    m_plan->setFocus();
    showStatus();
}

void TStattstunde::okbuttClick()
{
    // The choice is accepted first because done() finishes it.
    m_choice.accept();
    done(QDialog::Accepted);
}

void TStattstunde::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The week's columns share the width the window has.
    if (m_plan && m_weekPlan)
        m_plan->FitColumnsToWidth();
}

// Escape and the window's close button arrive here too, through reject(), so the size is stored
// and the choice finished on those ways out as well.
void TStattstunde::done(int result)
{
    m_settings.setValue(kVStattSection, "Breite", width());
    m_settings.setValue(kVStattSection, "H\xF6he", height());
    // After OK or cancel the counterpart on the source day is built again from the entry.
    m_choice.finish();
    QDialog::done(result);
}

} // namespace korva
