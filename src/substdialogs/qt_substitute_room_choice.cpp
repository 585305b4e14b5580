/*
 * Lets the user pick a room for a plan entry from a table of candidates. SubstituteRoomChoice
 * supplies the caption, the cell texts and the status line, and this dialog translates between the
 * table's row and column and the 1-based cell number used there, with 0 for no current cell.
 * Moving through the table refreshes the status labels, and a decision is passed to the choice
 * object before the dialog ends in done, which keeps the window size. The plan button works only
 * after a requester has been handed over.
 */
#include "substdialogs/qt_substitute_room_choice.h"

#include "planviews/qt_manual_key.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_plan_fonts.h"
#include "platform/qt_text.h"
#include "substui/substitution_settings.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva {

namespace {

constexpr const char* kVRaumSection = "VRaum";

} // namespace

Tvtraum::Tvtraum(QWidget* owner, SubstContext& ctx, TTagesplan& day, std::size_t entry,
                 SubstitutionSettings& settings)
    : QDialog(owner)
    , m_choice(ctx, day, entry)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("Tvtraum"));
    ApplyLabelFont(*this);
    setWindowTitle(platform::toQString(m_choice.caption()));
    // The escape in the key ends after F6 because h is no hex digit, so the name holds that single
    // byte. done writes under the same spelling; a different encoding of the letter would make
    // another key.
    resize(settings.value(kVRaumSection, "Breite"), settings.value(kVRaumSection, "H\xF6he"));
    auto* outer = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("vrgrid"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setColumnCount(SubstituteRoomChoice::kColumns);
    m_grid->setRowCount(m_choice.rowCount());
    for (int r = 0; r < m_grid->rowCount(); ++r)
        for (int c = 0; c < SubstituteRoomChoice::kColumns; ++c) {
            const std::size_t cell = SubstituteRoomChoice::cellNumber(r, c);
            auto* item = new QTableWidgetItem(platform::toQString(m_choice.cellText(cell)));
            // Cells after the last candidate can be neither selected nor chosen.
            if (!m_choice.isSelectable(cell))
                item->setFlags(Qt::NoItemFlags);
            m_grid->setItem(r, c, item);
        }
    row->addWidget(m_grid, 1);
    auto* buttons = new QVBoxLayout;
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default at first and would take Enter once focused.
        // Switched off, Enter stays with the default button set below.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_ok = button("okbutt", QStringLiteral("OK"));
    // Enter in the cells takes the highlighted room.
    m_ok->setDefault(true);
    QPushButton* abort = button("Escbutt", QStringLiteral("Abbruch"));
    m_noRoom = button("keinraum", QStringLiteral("Kein Raum"));
    m_plan = button("Plan", QStringLiteral("Plan"));
    // Without a requester there is nothing to open; setPlanRequester enables the button.
    m_plan->setEnabled(false);
    QPushButton* help = button("BitBtn1", QStringLiteral("&Hilfe"));
    buttons->addStretch(1);
    row->addLayout(buttons);
    outer->addLayout(row, 1);
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    m_status1 = new QLabel(bar);
    m_status2 = new QLabel(bar);
    bar->addWidget(m_status1, 2);
    bar->addWidget(m_status2, 1);
    outer->addWidget(bar);

    connect(m_ok, &QPushButton::clicked, this, [this] { okbuttClick(); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { okbuttClick(); });
    connect(abort, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(m_noRoom, &QPushButton::clicked, this, [this] { keinraumClick(); });
    connect(help, &QPushButton::clicked, this, [] { OpenManualPage(2, "v_vertretungsraum.html"); });
    BindManualKey(*this, *help);
    connect(m_plan, &QPushButton::clicked, this, [this] {
        const std::size_t cell = currentCell();
        if (!m_planRequested || !m_choice.isSelectable(cell))
            return;
        // Beside the cell, in the size plan windows keep.
        const QRect rect = m_grid->visualItemRect(m_grid->currentItem());
        // The item's rectangle is relative to the viewport, so it is mapped from there and not
        // from the table, which would leave out the frame.
        const QPoint at = PointBesideCell(QRect(m_grid->viewport()->mapToGlobal(rect.topLeft()), rect.size()),
                                          m_settings.value("Plan", "Breite"), m_settings.value("Plan", "H\xF6he"));
        m_planRequested({m_choice.entry(), m_choice.roomOfCell(cell), 3, at.x(), at.y()});
        m_grid->setFocus();
    });
    // Connected only after the status labels exist, since setting the first current cell below
    // already runs showStatus.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { showStatus(); });
    if (m_choice.total() > 0)
        m_grid->setCurrentCell(0, 0);
    m_grid->setFocus();
    // With no candidates no cell is made current above and no signal comes, so the status line is
    // filled here with cell number 0.
    showStatus();
}

std::size_t Tvtraum::currentCell() const
{
    const int r = m_grid->currentRow();
    const int c = m_grid->currentColumn();
    // Qt reports -1 for row and column when nothing is current; that becomes 0, which no real cell
    // has.
    return r >= 0 && c >= 0 ? SubstituteRoomChoice::cellNumber(r, c) : 0;
}

bool Tvtraum::selectCell(std::size_t cell)
{
    if (!m_choice.isSelectable(cell))
        return false;
    // Undoes the 1-based, row by row count. With four columns, cell 6 has index 5 and lies in row
    // 1, column 1, both counted from 0.
    const int index = static_cast<int>(cell) - 1;
    m_grid->setCurrentCell(index / SubstituteRoomChoice::kColumns, index % SubstituteRoomChoice::kColumns);
    return true;
}

void Tvtraum::showStatus()
{
    const auto [first, second] = m_choice.status(currentCell());
    m_status1->setText(platform::toQString(first));
    m_status2->setText(platform::toQString(second));
}

QString Tvtraum::statusText(int panel) const { return panel == 0 ? m_status1->text() : m_status2->text(); }

void Tvtraum::okbuttClick()
{
    m_choice.choose(currentCell());
    done(QDialog::Accepted);
}

void Tvtraum::keinraumClick()
{
    m_choice.removeRoom();
    done(QDialog::Accepted);
}

void Tvtraum::setPlanRequester(ExtraPlanRequester requester)
{
    m_planRequested = std::move(requester);
    // The member is tested, not the parameter, which has been moved from by now. An empty
    // requester or an empty candidate list leaves the button off.
    m_plan->setEnabled(m_choice.total() > 0 && static_cast<bool>(m_planRequested));
}

// OK, the button without a room and a dismissal all come through here, so the size is kept
// whatever the result. It is read before the base class hides the window.
void Tvtraum::done(int result)
{
    m_settings.setValue(kVRaumSection, "Breite", width());
    m_settings.setValue(kVRaumSection, "H\xF6he", height());
    QDialog::done(result);
}

} // namespace korva
