/*
 * Draws the coupling of one entry as a table of teachers against classes and offers a context menu
 * on its cells. showFor fetches the model from BuildCouplingPanel, keeps it with the context and
 * the day, and paints it; menuFor works on that same model and gives null until an entry has been
 * shown. The menu's commands change the day and report through the public callbacks, which the
 * owner sets and which may stay empty. The table itself is painted anew only by another showFor.
 */
#include "substdialogs/qt_coupling_panel.h"

#include "plandata/display_colors.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"
#include "substdata/day_records.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva {

CouplingPanelWidget::CouplingPanelWidget(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("Koppanel"));
    // The selector matches the object name set above, so the purple stays on the frame and does
    // not spread to the grid or the menu. The margins of 4 below let it show as a border.
    setStyleSheet(QStringLiteral("#Koppanel { background: purple; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("kopgrid"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_grid);
    m_menu = new QMenu(this);
    connect(m_grid, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_grid->indexAt(at);
        // Row 0 and column 0 of the grid are heads, so the body counts from one less: grid cell
        // (2, 1) is body row 1, column 0. A head gives -1, and a click beside the cells -2.
        if (QMenu* menu = menuFor(index.row() - 1, index.column() - 1))
            menu->popup(m_grid->viewport()->mapToGlobal(at));
    });
    hide();
}

// Both pointers are kept without ownership and used later by the menu's commands, so they must
// stay valid until the next call. Passing null for either empties the model and hides the panel.
void CouplingPanelWidget::showFor(SubstContext* ctx, TTagesplan* day, std::size_t entry, bool option)
{
    m_ctx = ctx;
    m_day = day;
    m_panel = ctx && day ? BuildCouplingPanel(*ctx, *day, entry, option) : CouplingPanel{};
    if (!m_panel.entry) {
        hide();
        return;
    }
    // One more than the model in each direction, for the heads: 3 teachers and 2 classes make 4
    // rows and 3 columns.
    const int rows = static_cast<int>(m_panel.teachers.size()) + 1;
    const int columns = static_cast<int>(m_panel.classes.size()) + 1;
    m_grid->clear();
    m_grid->setRowCount(rows);
    m_grid->setColumnCount(columns);
    const QColor head = platform::toQColor(programState().SubstColors.Kopplungsfenster);
    auto put = [&](int r, int c, const std::string& text, QColor back, QColor fore) {
        auto* item = new QTableWidgetItem(platform::toQString(text));
        item->setBackground(back);
        item->setForeground(fore);
        m_grid->setItem(r, c, item);
    };
    put(0, 0, m_panel.corner, head, Qt::white);
    for (int c = 1; c < columns; ++c)
        put(0, c, m_panel.columnHeads[static_cast<std::size_t>(c - 1)], head, Qt::black);
    for (int r = 1; r < rows; ++r) {
        put(r, 0, m_panel.rowHeads[static_cast<std::size_t>(r - 1)], head, Qt::black);
        for (int c = 1; c < columns; ++c) {
            const CouplingCell& cell = m_panel.cells[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)];
            QColor back = cell.available ? platform::toQColor(programState().SubstColors.Editback) : QColor(0x80, 0x80, 0x80);
            // Tested after the availability, because a mark outranks both other backgrounds. In
            // the text colour, red for a substituted cell likewise outranks grey.
            if (cell.marked)
                back = platform::toQColor(programState().SubstColors.Markiert);
            const QColor fore = cell.substituted ? QColor(Qt::red) : cell.greyText ? QColor(0x80, 0x80, 0x80) : QColor(Qt::black);
            put(r, c, cell.text, back, fore);
        }
    }
    const QFontMetrics metrics(m_grid->font());
    // The sample text sets one width for all the columns, whatever the cells hold.
    const int width = metrics.horizontalAdvance(QStringLiteral("XXXXX(999)"));
    const int height = metrics.height() + 4;
    for (int c = 0; c < columns; ++c)
        m_grid->setColumnWidth(c, width);
    for (int r = 0; r < rows; ++r)
        m_grid->setRowHeight(r, height);
    const int line = m_grid->showGrid() ? 1 : 0;
    setFixedSize((line + width) * columns - line + 2 * m_grid->frameWidth() + 8,
                 (line + height) * rows - line + 2 * m_grid->frameWidth() + 8);
    show();
    raise();
}

QMenu* CouplingPanelWidget::menuFor(int row, int column)
{
    if (!m_ctx || !m_day || !m_panel.entry)
        return nullptr;
    const CouplingMenu state = PrepareCouplingMenu(*m_ctx, *m_day, m_panel, row, column);
    // The one menu is reused. Clearing it deletes the actions of the cell asked for before, and
    // their connections with them.
    m_menu->clear();
    // The lambdas copy this number, since state no longer exists when an action is triggered.
    const std::size_t e = state.entry;
    if (state.markVisible)
        connect(m_menu->addAction(platform::toQString(state.markCaption)), &QAction::triggered, this, [this, e] {
            ToggleEntryMark(*m_day, e);
            if (changed)
                changed();
        });
    if (state.splitVisible)
        connect(m_menu->addAction(platform::toQString(state.splitCaption)), &QAction::triggered, this, [this, e] {
            SplitOrMergeEntry(*m_ctx, *m_day, e);
            if (changed)
                changed();
        });
    if (e) {
        // The main window decides between the teacher choice and, for a swap entry, the swap window.
        QAction* search = m_menu->addAction(QStringLiteral("Vertretungslehrkraft suchen"));
        connect(search, &QAction::triggered, this, [this, e, row, column] {
            if (!searchSubstitute)
                return;
            // The cell is located when the command runs, with 1 added to get from body to grid. If
            // the grid has no item there, the rectangle stays empty and the search is still
            // called.
            QRect cell;
            if (const QTableWidgetItem* item = m_grid->item(row + 1, column + 1)) {
                const QRect rect = m_grid->visualItemRect(item);
                cell = QRect(m_grid->viewport()->mapToGlobal(rect.topLeft()), rect.size());
            }
            searchSubstitute(e, cell);
        });
    }
    if (state.coupleVisible)
        connect(m_menu->addAction(QStringLiteral("Markierte Einheiten ankoppeln")), &QAction::triggered, this,
                [this, teacher = state.teacherToCouple, e] {
                    SubstitutionWarnings warnings;
                    CoupleMarkedEntries(*m_ctx, *m_day, teacher, e != 0, warnings);
                    // Reported before the warnings, so that a message about them appears after the
                    // owner has had its chance to refresh.
                    if (changed)
                        changed();
                    if (showWarnings)
                        showWarnings(warnings);
                });
    // Added without a condition, so a menu returned from here has at least this command.
    connect(m_menu->addAction(QStringLiteral("Kopplungsanzeige ausblenden")), &QAction::triggered, this, [this] {
        if (hidePanel)
            hidePanel();
    });
    return m_menu;
}

} // namespace korva
