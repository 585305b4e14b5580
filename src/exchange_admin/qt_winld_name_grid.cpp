/*
 * Shows one kind of the WinLD name table in a three-column grid and writes edits straight into the
 * TWinLdDaten it was given. Picking a tab sets the kind, and refill then rebuilds the rows from
 * the data, so the grid holds nothing that needs saving later. Typed text goes through commit and
 * a double click through a selection dialog; an accepted change from either is followed by a
 * refill. The last row is the entry line for new names, and the direction decides which side is
 * the key and which the translation.
 */
#include "exchange_admin/qt_winld_name_grid.h"

#include "exchange_admin/winld_name_grid.h"

#include "plandata/entity_kinds.h"
#include "plandata/program_state.h"
#include "planviews/qt_selection_window.h"
#include "platform/qt_text.h"

#include <QHeaderView>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace korva::exchange {

WinLdNameGrid::WinLdNameGrid(Direction direction, TWinLdDaten& data, QWidget* parent)
    : QWidget(parent), m_direction(direction), m_data(data)
{
    setObjectName(QStringLiteral("verggrid"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    tabs = new QTabBar(this);
    tabs->setObjectName(QStringLiteral("vergtab"));
    // Two literals are split after \xE4 because the following f or c is itself a hex digit and
    // would be read as part of the escape.
    for (const char* caption : {"Klassen", "Lehrkr\xE4" "fte", "F\xE4" "cher", "R\xE4ume"})
        tabs->addTab(platform::toQString(caption));
    l->addWidget(tabs);
    grid = new QTableWidget(this);
    grid->setObjectName(QStringLiteral("verggridtable"));
    grid->setColumnCount(3);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    if (direction == Direction::Import)
        grid->setHorizontalHeaderLabels({QStringLiteral("WinLD"), QStringLiteral("KORVA"), QString()});
    else
        grid->setHorizontalHeaderLabels({QStringLiteral("KORVA"), QStringLiteral("WinLD"), QStringLiteral("In WinLd ..")});
    // A double click opens the choice; typing starts an edit.
    grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    l->addWidget(grid, 1);
    // Connected only after the tabs are added: the first addTab already emits currentChanged, and
    // refill would then run while grid is still null.
    connect(tabs, &QTabBar::currentChanged, this, [this](int t) {
        m_kind = WinLdKindOfTab(t);
        refill();
    });
    connect(grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling)
            commit(item);
    });
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) { cellDoubleClicked(r, c); });
    refill();
}

void WinLdNameGrid::setReference(tdaten2* plan, std::string absentText)
{
    // Only the pointer is kept, so the plan must outlive its use here. With null, the import grid
    // shrinks to one blank row and double clicks do nothing in either direction.
    m_reference = plan;
    m_absent = std::move(absentText);
    refill();
}

void WinLdNameGrid::setTab(int tab)
{
    // QTabBar emits currentChanged only on a real change, so choosing the current tab again has to
    // refill by hand.
    if (tabs->currentIndex() != tab)
        tabs->setCurrentIndex(tab); // refills through the signal
    else {
        m_kind = WinLdKindOfTab(tab);
        refill();
    }
}

// With three rows, rows 0 and 1 take text in column 1 and row 2 only in column 0. The answer
// depends on the current row count, so refill sets that count before it asks.
bool WinLdNameGrid::editable(int row, int column) const
{
    const bool last = row == grid->rowCount() - 1;
    return last ? column == 0 : column == 1;
}

void WinLdNameGrid::refill()
{
    std::vector<WinLdNameGridRow> rows;
    if (m_direction == Direction::Export)
        rows = WinLdExportGridRows(m_data, m_kind);
    else if (m_reference)
        rows = WinLdImportGridRows(m_data, m_kind, *m_reference, m_absent, !m_kept || m_kept(m_kind));
    else
        rows.push_back({});
    // Placing items emits itemChanged just as typing does; the flag keeps the fill from being
    // committed as user edits.
    m_filling = true;
    grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const WinLdNameGridRow& row = rows[static_cast<std::size_t>(r)];
        const std::string* texts[] = {&row.key, &row.value, &row.state};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(platform::toQString(*texts[c]));
            Qt::ItemFlags flags = Qt::ItemIsEnabled;
            if (editable(r, c))
                flags |= Qt::ItemIsSelectable | Qt::ItemIsEditable;
            else if (c == 1)
                flags |= Qt::ItemIsSelectable;
            item->setFlags(flags);
            // The table owns the item and deletes the one it replaces, so no item pointer may be
            // used across a refill.
            grid->setItem(r, c, item);
        }
    }
    m_filling = false;
}

// Column 0 of the last row appends a new name; column 1 of the other rows changes the translation
// stored under that row's key. The text is trimmed but may be empty, and is passed on that way.
void WinLdNameGrid::commit(QTableWidgetItem* item)
{
    const int row = item->row();
    const int column = item->column();
    const std::string text = platform::fromQString(item->text().trimmed());
    const bool last = row == grid->rowCount() - 1;
    const std::string key = platform::fromQString(grid->item(row, 0) ? grid->item(row, 0)->text() : QString());
    if (last && column == 0) {
        if (m_direction == Direction::Import)
            AppendImportWinLdName(m_data, m_kind, text);
        else
            AppendExportPlanName(m_data, m_kind, text);
    } else if (column == 1 && !last) {
        if (m_direction == Direction::Import)
            SetImportPlanName(m_data, m_kind, key, text);
        else
            SetExportWinLdName(m_data, m_kind, key, text);
    } else
        return;
    // The grid is filled anew once the edit has ended, not from inside the item's signal.
    QTimer::singleShot(0, this, [this] { refill(); });
}

// setText triggers commit through itemChanged, which also queues a refill; the direct one here
// lets the caller see the new rows at once.
void WinLdNameGrid::editCell(int row, int column, const std::string& text)
{
    QTableWidgetItem* item = grid->item(row, column);
    if (!item || !(item->flags() & Qt::ItemIsEditable))
        return;
    item->setText(platform::toQString(text));
    refill();
}

void WinLdNameGrid::cellDoubleClicked(int row, int column)
{
    if (column != 1 || row >= grid->rowCount() - 1 || !m_reference)
        return;
    const std::string key = platform::fromQString(grid->item(row, 0)->text());
    std::uint16_t number = 0;
    if (m_direction == Direction::Import) {
        // The kind number is cast to TKLRArt, so both numberings must agree. Cancelling or
        // choosing number 0 leaves the translation as it was.
        if (!SelectOneEntity(*m_reference, static_cast<TKLRArt>(m_kind), number) || number == 0)
            return;
        SetImportPlanName(m_data, m_kind, key, GetEntityShortName(*m_reference, static_cast<TKLRArt>(m_kind), number));
    } else {
        // The WinLD names of the kind are offered for this one choice.
        const std::vector<std::string> names = WinLdNamesOfKind(m_data, m_kind);
        auto list = std::make_unique<TAdHocNameList>();
        // Slot 0 stays unused because selection numbers start at 1: two names fill slots 1 and 2,
        // and choosing 2 yields names[1]. Names beyond the array's capacity are not offered.
        for (std::size_t i = 0; i < names.size() && i + 1 < list->Namen.size(); ++i) {
            list->Namen[i + 1] = names[i];
            list->Anzahl = static_cast<std::uint16_t>(i + 1);
        }
        // The program state holds a bare pointer to the local list, so the previous one is put
        // back before any return frees it.
        TAdHocNameList* previous = programState().AdHocNameList;
        programState().AdHocNameList = list.get();
        const bool ok = SelectOneEntity(*m_reference, EntityKind::AdHocNames, number);
        programState().AdHocNameList = previous;
        if (!ok || number == 0 || number > names.size())
            return;
        SetExportWinLdName(m_data, m_kind, key, names[number - 1]);
    }
    refill();
}

} // namespace korva::exchange
