#pragma once
// "Pool-Setzverbote": the pool's bans as a list, with lifting the chosen ban or all of them.
// The run window and the overview show the same box.

#include <QGroupBox>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QListWidget;
class QPushButton;

namespace korva {

struct tdaten2;
class Tpool;

class TPoolBanBox : public QGroupBox {
    Q_OBJECT
public:
    // `pool` gives the open pool of the plan, or nullptr.
    TPoolBanBox(QWidget* parent, tdaten2& plan, std::function<Tpool*()> pool);

    // The ban list again from the pool's bans.
    void Refresh();
    // "Zeile auswählen" on a chosen row, "Alle löschen".
    void LiftChosen();
    void LiftAll();

    QListWidget* List = nullptr;
    QPushButton* LiftButton = nullptr;
    QPushButton* AllButton = nullptr;
    QPushButton* CloseButton = nullptr;

signals:
    void allLifted();

private:
    // Recalculates the pool after a ban was lifted and tells the plans.
    void afterLifting(Tpool& pool);

    tdaten2& m_plan;
    std::function<Tpool*()> m_pool;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> m_rows;
    int m_chosen = -1;
};

} // namespace korva
