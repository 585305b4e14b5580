// The ban box of the pool windows.

#include "automatic/qt_pool_ban_box.h"

#include "automatic/pool_engine.h"

#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include "platform/qt_text.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace korva {

namespace {

// Lists the bans of a pool and lifts one or all of them. Refresh fills the visible list and m_rows
// in step, so a row index finds its unit and slot again. Selecting a row stores it in m_chosen and
// names the ban on the lift button. Both ways of lifting end in afterLifting, which recalculates
// the pool, informs the plans and fills the list again. The pool is asked for anew through m_pool
// at each action and may be null.
const QString kLiftCaption = QStringLiteral("Zeile ausw\u00E4hlen");

} // namespace

TPoolBanBox::TPoolBanBox(QWidget* parent, tdaten2& plan, std::function<Tpool*()> pool)
    : QGroupBox(QStringLiteral("Pool-Setzverbote"), parent), m_plan(plan), m_pool(std::move(pool))
{
    setObjectName(QStringLiteral("verbotbox"));
    auto* layout = new QVBoxLayout(this);
    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("verbotlb"));
    layout->addWidget(List, 1);
    LiftButton = new QPushButton(kLiftCaption, this);
    LiftButton->setObjectName(QStringLiteral("VerbotLoeschen"));
    AllButton = new QPushButton(QStringLiteral("Alle l\u00F6schen"), this);
    CloseButton = new QPushButton(QStringLiteral("Schlie\u00DF" "en"), this);
    CloseButton->setObjectName(QStringLiteral("Schliessen"));
    for (QPushButton* b : {LiftButton, AllButton, CloseButton})
        layout->addWidget(b);
    connect(LiftButton, &QPushButton::clicked, this, &TPoolBanBox::LiftChosen);
    connect(AllButton, &QPushButton::clicked, this, &TPoolBanBox::LiftAll);
    connect(List, &QListWidget::currentRowChanged, this, [this](int row) {
        m_chosen = row;
        if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size())
            return;
        const auto [unit, slot] = m_rows[static_cast<std::size_t>(row)];
        LiftButton->setText(platform::toQString(FormatUnitShortText(m_plan, unit) + " " +
                                                FormatSlotShortLabel(m_plan, slot) + " l\xF6schen"));
    });
}

void TPoolBanBox::Refresh()
{
    // Clearing and filling can change the current row. Without the block, the handler would set
    // m_chosen and the caption while m_rows is half built.
    List->blockSignals(true);
    List->clear();
    m_rows.clear();
    if (Tpool* pool = m_pool())
        for (const auto& [unit, slot] : pool->BanList())
            if (unit >= 1 && unit <= m_plan.EinheitenZahl && slot >= 1 && slot <= m_plan.SlotZahl) {
                // Bans outside the plan's units or slots are passed over. Text and pair are added
                // together, so both lists keep the same indices.
                List->addItem(platform::toQString(FormatUnitShortText(m_plan, unit) + ": " +
                                                  FormatSlotShortLabel(m_plan, slot)));
                m_rows.emplace_back(unit, slot);
            }
    List->blockSignals(false);
    // After a refill no row counts as chosen, and LiftChosen does nothing until the user selects
    // one.
    m_chosen = -1;
    LiftButton->setText(kLiftCaption);
}

void TPoolBanBox::LiftChosen()
{
    Tpool* pool = m_pool();
    if (!pool || m_chosen < 0 || static_cast<std::size_t>(m_chosen) >= m_rows.size())
        return;
    const auto [unit, slot] = m_rows[static_cast<std::size_t>(m_chosen)];
    pool->RemoveBan(unit, slot);
    afterLifting(*pool);
}

void TPoolBanBox::LiftAll()
{
    Tpool* pool = m_pool();
    if (!pool)
        return;
    pool->RemoveAllBans();
    afterLifting(*pool);
    // Emitted after the pool is recalculated and the list refilled, so receivers meet the finished
    // state.
    emit allLifted();
}

void TPoolBanBox::afterLifting(Tpool& pool)
{
    // Possibilities and bans are brought up to date before the broadcast, so that windows
    // redrawing on it read the new state. Refresh comes last because it reads the collected bans.
    pool.RecalculatePossibilities();
    pool.CollectBans();
    BroadcastFormMessage(MsgPlaeneRefresh, 0, 0);
    Refresh();
}

} // namespace korva
