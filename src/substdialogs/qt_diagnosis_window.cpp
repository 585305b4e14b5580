/*
 * Lists the defects found in the day, applies the proposals of the selected rows and opens
 * alternatives for the current one. m_diagnosis holds the rows, their order and the selection;
 * fill writes the grid from it, and takeSelection carries the user's selection back. After either
 * command the rows are sorted by the pressed button and written again, since the list may have
 * changed. Rows count from 1 in the diagnosis and from 0 in the grid.
 */
#include "substdialogs/qt_diagnosis_window.h"

#include "plandata/ini_file.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_plan_fonts.h"
#include "platform/qt_text.h"
#include "substdata/day_records.h"
#include "substdialogs/qt_grid_cell_texts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <sstream>

namespace korva {

namespace {

constexpr const char* kDiagnoseSection = "Diagnose";
constexpr const char* kDefaultColumns = "30 50 40 40 120 120";
// A column grows to its widest text up to this width; longer defects and proposals show whole
// under the mouse.
constexpr int kDiagnosisColumnLimit = 420;

} // namespace

// The context and the day are held by reference and the ini by pointer, so all three must outlive
// the dialog. Without an ini the default widths apply and none are stored.
TDiagnose::TDiagnose(QWidget* owner, SubstContext& ctx, TTagesplan& day, tnewinifile* ini, CandidateRandom random)
    : QDialog(owner)
    , m_ctx(ctx)
    , m_day(day)
    , m_ini(ini)
    , m_diagnosis(ctx, day, std::move(random))
{
    setObjectName(QStringLiteral("TDiagnose"));
    ApplyLabelFont(*this);
    setWindowTitle(QStringLiteral("Diagnose"));
    resize(760, 420);
    auto* outer = new QHBoxLayout(this);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("diagrid2"));
    m_grid->setColumnCount(6);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList headers;
    for (const std::string& h : DayDiagnosis::headerTexts())
        headers << platform::toQString(h);
    m_grid->setHorizontalHeaderLabels(headers);
    // Blank-separated widths; a list that is short or breaks off leaves the remaining columns at
    // the grid's own width. A stored 5 is raised to 10.
    std::istringstream widths(ini ? ini->ReadString(kDiagnoseSection, "Spalten", kDefaultColumns) : kDefaultColumns);
    for (int c = 0, w = 0; c < 6 && widths >> w; ++c)
        m_grid->setColumnWidth(c, std::clamp(w, 10, 1000));
    KeepColumnsAsWideAsHeaders(*m_grid);
    outer->addWidget(m_grid, 1);
    m_none = new QLabel(QStringLiteral("Kein Mangel gefunden"), this);
    m_none->setObjectName(QStringLiteral("Label1"));
    // Without defects the label takes the list's place and the buttons keep their width.
    outer->addWidget(m_none, 1, Qt::AlignLeft | Qt::AlignTop);

    auto* side = new QVBoxLayout;
    auto* sorts = new QHBoxLayout;
    const char* sortTips[] = {"Sortieren nach Stunden", "Sortieren nach Klassen", "Sortieren nach Lehrkräften"};
    const char* sortText[] = {"S", "K", "L"};
    for (int m = 0; m < 3; ++m) {
        m_sort[m] = new QPushButton(QString::fromUtf8(sortText[m]), this);
        m_sort[m]->setObjectName(QStringLiteral("sortbt%1").arg(m + 1));
        m_sort[m]->setToolTip(QString::fromUtf8(sortTips[m]));
        // Being checkable, the button passes its new state with the click, so a second click on a
        // pressed button arrives as false.
        m_sort[m]->setCheckable(true);
        sorts->addWidget(m_sort[m]);
        connect(m_sort[m], &QPushButton::clicked, this, [this, m](bool on) {
            // One group: none or one pressed.
            for (int other = 0; other < 3; ++other)
                if (other != m)
                    m_sort[other]->setChecked(false);
            // Button 0, 1 or 2 becomes sort mode 1, 2 or 3 (hours, classes, teachers); releasing
            // the pressed one gives mode 0.
            m_diagnosis.sort(on ? m + 1 : 0);
            fill();
        });
    }
    side->addLayout(sorts);
    m_apply = new QPushButton(QString::fromUtf8("&Übernehmen"), this);
    m_apply->setObjectName(QStringLiteral("Button1"));
    m_alternatives = new QPushButton(QStringLiteral("&Alternativen"), this);
    m_alternatives->setObjectName(QStringLiteral("Button2"));
    auto* close = new QPushButton(QStringLiteral("&Beenden"), this);
    close->setObjectName(QStringLiteral("Button3"));
    auto* help = new QPushButton(QStringLiteral("&Hilfe"), this);
    side->addWidget(m_apply);
    side->addWidget(m_alternatives);
    side->addWidget(close);
    side->addWidget(help);
    side->addStretch(1);
    outer->addLayout(side);
    connect(m_apply, &QPushButton::clicked, this, [this] { applyClick(); });
    connect(m_alternatives, &QPushButton::clicked, this, [this] { alternativesClick(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(help, &QPushButton::clicked, this, [] { OpenManualPage(2, "v_diagnose.html"); });
    BindManualKey(*this, *help);
    connect(m_grid, &QTableWidget::itemSelectionChanged, this, [this] { takeSelection(); });
    fill();
}

void TDiagnose::fitProposals()
{
    // The proposals say what to do: their column, the last, gets its whole text, and the window
    // grows until it is in view as far as the screen allows.
    constexpr int proposals = 5;
    // Starting from the heading keeps the title readable when the proposals are short or there are
    // none.
    int need = HeaderTextWidth(*m_grid, proposals);
    for (int r = 0; r < m_grid->rowCount(); ++r)
        if (const QTableWidgetItem* item = m_grid->item(r, proposals))
            need = std::max(need, CellTextWidth(*m_grid, *item));
    // Only ever widens, and may go beyond kDiagnosisColumnLimit. That is why fill calls this after
    // the general widening, which keeps to the limit.
    if (m_grid->columnWidth(proposals) < need)
        m_grid->setColumnWidth(proposals, need);
    // The width at which the grid shows its columns whole: both frame edges and room for a
    // vertical scroll bar, whether or not one is shown, then the visible columns.
    int columns = 2 * m_grid->frameWidth() + m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
    for (int c = 0; c < m_grid->columnCount(); ++c)
        columns += m_grid->isColumnHidden(c) ? 0 : m_grid->columnWidth(c);
    // What the layout needs next to the grid, chiefly the buttons; held at 0 or more so that it
    // cannot shrink the sum.
    const int beside = std::max(0, layout()->sizeHint().width() - m_grid->sizeHint().width());
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // 1280 is used when no screen is known.
    const int room = screen ? screen->availableGeometry().width() : 1280;
    const int wanted = std::min(room, beside + columns);
    // The window grows but does not shrink, so a larger size is kept. With 120 beside and 800 for
    // the columns, a window of 760 becomes 920 on a screen that has the room.
    if (wanted > width())
        resize(wanted, height());
}

// Reads the sort mode back from the buttons in the numbering the click handler uses, so that a
// changed list can be sorted as before; 0 when none is pressed.
int TDiagnose::pressedMode() const
{
    for (int m = 0; m < 3; ++m)
        if (m_sort[m]->isChecked())
            return m + 1;
    return 0;
}

void TDiagnose::fill()
{
    // Taken before the table is rewritten, because removing rows can move the current one.
    const int current = m_grid->currentRow();
    // Without this block, clearing the selection and dropping rows would call takeSelection in the
    // middle of the rewrite and overwrite the selection held in m_diagnosis.
    const QSignalBlocker quiet(m_grid);
    const std::size_t n = m_diagnosis.count();
    m_none->setVisible(n == 0);
    m_grid->setVisible(n > 0);
    m_apply->setEnabled(n > 0);
    m_alternatives->setEnabled(n > 0);
    m_grid->clearSelection();
    m_grid->setRowCount(static_cast<int>(n));
    for (std::size_t r = 1; r <= n; ++r) {
        const auto cells = m_diagnosis.rowTexts(r);
        for (int c = 0; c < 6; ++c)
            m_grid->setItem(static_cast<int>(r - 1), c, new WholeTextItem(platform::toQString(cells[c])));
    }
    // The stored widths are a start: no column cuts its title, the defects or the proposals.
    WidenColumnsToTexts(*m_grid, kDiagnosisColumnLimit);
    fitProposals();
    // The cursor stays on its row as far as the list still reaches: row 7 becomes 3 in a list of
    // 4, and no current row (-1) becomes 0. NoUpdate moves the cursor without selecting anything.
    if (n > 0)
        m_grid->setCurrentCell(std::clamp(current, 0, static_cast<int>(n) - 1), 0,
                               QItemSelectionModel::NoUpdate);
    // The yellow follows the selection in m_diagnosis, not that of the grid, which was cleared
    // above.
    colour();
}

// Clears the marks of all rows first and then sets those selected in the grid, so rows the user
// has deselected lose theirs too. Grid row 2 is row 3 of the diagnosis.
void TDiagnose::takeSelection()
{
    for (std::size_t r = 1; r <= m_diagnosis.count(); ++r)
        m_diagnosis.select(r, false);
    for (const QModelIndex& index : m_grid->selectionModel()->selectedRows())
        m_diagnosis.select(static_cast<std::size_t>(index.row()) + 1, true);
    colour();
}

void TDiagnose::colour()
{
    for (std::size_t r = 1; r <= m_diagnosis.count(); ++r)
        for (int c = 0; c < 6; ++c)
            if (QTableWidgetItem* item = m_grid->item(static_cast<int>(r - 1), c))
                item->setBackground(m_diagnosis.selected(r) ? QBrush(Qt::yellow) : QBrush());
}

// Works on the selection that takeSelection last handed over. The warnings are kept as text in
// m_warnings, and the rows are sorted and written anew afterwards.
void TDiagnose::applyClick()
{
    const SubstitutionWarnings warnings = m_diagnosis.applySelected();
    m_warnings = FormatSubstitutionWarnings(warnings);
    m_diagnosis.sort(pressedMode());
    fill();
}

void TDiagnose::alternativesClick()
{
    const int current = m_grid->currentRow();
    // Nothing happens without a current row (-1) or without an opener. This uses the cursor's row,
    // not the yellow ones, so a single row is treated even when several are selected.
    if (current < 0 || static_cast<std::size_t>(current) >= m_diagnosis.count() || !m_opener)
        return;
    const TDiagnosezeile& row = m_diagnosis.row(static_cast<std::size_t>(current) + 1);
    bool ok = false;
    // Teachers come before rooms: a row with candidates is opened with false, and only one without
    // them but with rooms is opened with true. A row with neither leaves ok false.
    if (!row.Kandidaten.empty())
        ok = m_opener(row.Eintrag, false);
    else if (!row.Raeume.empty())
        ok = m_opener(row.Eintrag, true);
    // The day is analysed again only when the opener reports success. Sorting has to follow, so
    // that a new list gets the order of the pressed button.
    if (ok)
        m_diagnosis.analyze();
    m_diagnosis.sort(pressedMode());
    fill();
}

// Stores the six widths before the base class ends the dialog, in the blank-separated form the
// constructor reads.
void TDiagnose::done(int result)
{
    if (m_ini) {
        std::string widths;
        for (int c = 0; c < 6; ++c)
            widths += (c ? " " : "") + std::to_string(m_grid->columnWidth(c));
        m_ini->WriteString(kDiagnoseSection, "Spalten", widths);
    }
    QDialog::done(result);
}

} // namespace korva
