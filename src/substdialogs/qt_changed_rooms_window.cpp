/*
 * Shows the list kept by ChangedLastRooms in a grid of five columns and hands the user's commands
 * back to it. The constructor builds the widgets, sets the stored column widths and fills the
 * grid. Sorting reorders the list in m_rooms and fills again, so the grid is only a picture of
 * that list and holds no state of its own but the widths. These are written back when the dialog
 * ends.
 */
#include "substdialogs/qt_changed_rooms_window.h"

#include "plandata/ini_file.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_plan_fonts.h"
#include "platform/qt_text.h"
#include "printing/qt_protocol_print.h"
#include "substdialogs/qt_grid_cell_texts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <sstream>

namespace korva {

namespace {

constexpr const char* kLastRoomSection = "LetztRaum";
constexpr const char* kLastRoomColumns = "50 40 50 80 120";
// A column grows to its widest text up to this width; a longer one shows whole under the mouse.
constexpr int kLastRoomColumnLimit = 320;

} // namespace

// The ini may be null: the default widths then apply and nothing is stored. It is not owned and
// must outlive the dialog, because done writes to it.
Tletzterir::Tletzterir(QWidget* owner, SubstContext& ctx, TTagesplan& day, tnewinifile* ini)
    : QDialog(owner)
    , m_ini(ini)
    , m_rooms(ctx, day)
    , m_printer([](const std::vector<std::string>& lines) { PrintProtocol(lines); })
{
    setObjectName(QStringLiteral("Tletzterir"));
    ApplyLabelFont(*this);
    setWindowTitle(QStringLiteral("Letzte Raumbelegung am Vormittag"));
    resize(520, 360);
    auto* outer = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    QMenu* close = menu->addMenu(QString::fromUtf8("&Schließen"));
    connect(close->menuAction(), &QAction::triggered, this, &QDialog::accept);
    QMenu* sort = menu->addMenu(QStringLiteral("&Sortieren"));
    connect(sort->addAction(QStringLiteral("nach &Klassen")), &QAction::triggered, this,
            [this] { sortBy(ChangedLastRooms::SortBy::Classes); });
    connect(sort->addAction(QString::fromUtf8("nach &Lehrkräften")), &QAction::triggered, this,
            [this] { sortBy(ChangedLastRooms::SortBy::Teachers); });
    connect(sort->addAction(QString::fromUtf8("nach &Räumen")), &QAction::triggered, this,
            [this] { sortBy(ChangedLastRooms::SortBy::Rooms); });
    // As the layout's menu bar it sits at the top edge, outside the layout's margins.
    outer->setMenuBar(menu);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("lrgrid"));
    m_grid->setColumnCount(5);
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QStringList headers;
    for (const std::string& h : ChangedLastRooms::headerTexts())
        headers << platform::toQString(h);
    m_grid->setHorizontalHeaderLabels(headers);
    // The widths are numbers divided by blanks. Reading stops at the first one missing or
    // unreadable, and the columns after it keep the grid's own width: "50 40" sets only columns 0
    // and 1.
    std::istringstream widths(ini ? ini->ReadString(kLastRoomSection, "Spalten", kLastRoomColumns) : kLastRoomColumns);
    // The clamp keeps a bad stored value from hiding a column or stretching it without end: 0
    // becomes 10, 5000 becomes 1000.
    for (int c = 0, w = 0; c < 5 && widths >> w; ++c)
        m_grid->setColumnWidth(c, std::clamp(w, 10, 1000));
    KeepColumnsAsWideAsHeaders(*m_grid);
    outer->addWidget(m_grid, 1);
    m_none = new QLabel(QString::fromUtf8("Keine Veränderung gefunden"), this);
    m_none->setObjectName(QStringLiteral("Label1"));
    outer->addWidget(m_none);

    auto* buttons = new QHBoxLayout;
    m_freeText = new QPushButton(QStringLiteral("nach &Freitext"), this);
    m_freeText->setObjectName(QStringLiteral("infrtextbt"));
    m_print = new QPushButton(QStringLiteral("&Drucken"), this);
    m_print->setObjectName(QStringLiteral("Druckbt"));
    auto* help = new QPushButton(QStringLiteral("&Hilfe"), this);
    auto* closeButton = new QPushButton(QString::fromUtf8("&Schließen"), this);
    for (QPushButton* b : {m_freeText, m_print, help, closeButton})
        buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(m_freeText, &QPushButton::clicked, this, [this] { m_rooms.writeToFreeText(); });
    connect(m_print, &QPushButton::clicked, this, [this] {
        // The printer is looked up at the click, so one handed in later through setPrinter is
        // used. An empty one prints nothing.
        if (m_printer)
            m_printer(m_rooms.printLines());
    });
    connect(help, &QPushButton::clicked, this, [] { OpenManualPage(2, "v_letzte_raumbelegung.html"); });
    BindManualKey(*this, *help);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last, because fill needs both the grid and the label.
    fill();
}

void Tletzterir::sortBy(ChangedLastRooms::SortBy by)
{
    m_rooms.sort(by);
    fill();
}

// Shows either the grid or the label, depending on whether the list has rows. It can run again
// after each sort: setItem deletes the item it replaces, and setRowCount drops surplus rows.
void Tletzterir::fill()
{
    const std::size_t n = m_rooms.count();
    m_none->setVisible(n == 0);
    m_grid->setVisible(n > 0);
    m_grid->setRowCount(static_cast<int>(n));
    // The list counts its rows from 1 and the table from 0, hence r - 1. The second bound on c
    // keeps a row with fewer than five texts from being read past its end.
    for (std::size_t r = 1; r <= n; ++r) {
        const auto cells = m_rooms.rowTexts(r);
        for (int c = 0; c < 5 && c < static_cast<int>(cells.size()); ++c)
            m_grid->setItem(static_cast<int>(r - 1), c, new WholeTextItem(platform::toQString(cells[c])));
    }
    // The stored widths are a start: no column cuts its title or its texts.
    WidenColumnsToTexts(*m_grid, kLastRoomColumnLimit);
}

// Accepting and rejecting both pass through done, so the widths are stored whichever way the
// dialog is closed. They are joined by single blanks, the form the constructor reads.
void Tletzterir::done(int result)
{
    if (m_ini) {
        std::string widths;
        for (int c = 0; c < 5; ++c)
            widths += (c ? " " : "") + std::to_string(m_grid->columnWidth(c));
        m_ini->WriteString(kLastRoomSection, "Spalten", widths);
    }
    QDialog::done(result);
}

} // namespace korva
