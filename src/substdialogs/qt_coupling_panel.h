#pragma once
// The coupling panel `Koppanel` with its grid `kopgrid` beside the substitution grid: the
// teachers and classes of the selected entry's coupling, and the panel's menu (mark, split or
// merge, search a substitute for a cell, couple the marked entries, hide the panel). The logic
// is coupling_panel_model.

#include "substdialogs/coupling_panel_model.h"

#include <QFrame>

#include <functional>

class QMenu;
class QRect;
class QTableWidget;

namespace korva {

class CouplingPanelWidget : public QFrame {
    Q_OBJECT
public:
    explicit CouplingPanelWidget(QWidget* parent);
    // Builds the panel for the entry; hidden when it has no coupled lesson or the option is off.
    void showFor(SubstContext* ctx, TTagesplan* day, std::size_t entry, bool option);
    const CouplingPanel& panel() const { return m_panel; }
    QTableWidget* grid() const { return m_grid; }
    // The menu of a body cell (row and column from 0) as it would open there.
    QMenu* menuFor(int row, int column);

    // What the menu's commands need from the main window.
    std::function<void()> changed; // the substitution grid is written anew
    // The substitute search of a cell's entry; `cell` is the cell in screen coordinates.
    std::function<void(std::size_t entry, const QRect& cell)> searchSubstitute;
    std::function<void()> hidePanel; // "Kopplungsanzeige ausblenden"
    std::function<void(const SubstitutionWarnings&)> showWarnings;

private:
    SubstContext* m_ctx = nullptr;
    TTagesplan* m_day = nullptr;
    CouplingPanel m_panel;
    QTableWidget* m_grid = nullptr;
    QMenu* m_menu = nullptr;
};

} // namespace korva
