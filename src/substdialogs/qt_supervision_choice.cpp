/*
 * Shows the duties held by m_choice as rows of a two-column grid and hands the highlighted one
 * back to it. The constructor fills the grid once and sets the first highlight; OK and a double
 * click both end in BitBtn1Click, which passes the row on and closes. Grid rows count from 0 and
 * duties from 1, so crossing between them shifts by one. Closing runs through done, which stores
 * the window size the constructor reads next time.
 */
#include "substdialogs/qt_supervision_choice.h"

#include "planviews/qt_manual_key.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_plan_fonts.h"
#include "platform/qt_text.h"
#include "substui/substitution_settings.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva {

namespace {

constexpr const char* kVAufsichtSection = "VAufsicht";

} // namespace

Tvaufsicht::Tvaufsicht(QWidget* owner, SubstContext& ctx, TTagesplan& day, std::size_t entry,
                       SubstitutionSettings& settings)
    : QDialog(owner)
    , m_choice(ctx, day, entry)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("Tvaufsicht"));
    ApplyLabelFont(*this);
    setWindowTitle(QStringLiteral("Aufsicht"));
    // Both keys must match those written in done, or the stored size is not found again.
    resize(settings.value(kVAufsichtSection, "Breite"), settings.value(kVAufsichtSection, "H\xF6he"));
    auto* outer = new QVBoxLayout(this);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("aufgrid"));
    m_grid->setColumnCount(2);
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Aufsicht-Zeit"), QStringLiteral("Aufsicht-Ort")});
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const auto& duties = m_choice.duties();
    m_grid->setRowCount(static_cast<int>(duties.size()));
    for (std::size_t i = 1; i <= duties.size(); ++i) {
        const auto [time, place] = m_choice.rowTexts(i);
        m_grid->setItem(static_cast<int>(i) - 1, 0, new QTableWidgetItem(platform::toQString(time)));
        m_grid->setItem(static_cast<int>(i) - 1, 1, new QTableWidgetItem(platform::toQString(place)));
    }
    outer->addWidget(m_grid, 1);
    m_none = new QLabel(QStringLiteral("Keine Aufsichten vorgesehen"), this);
    m_none->setObjectName(QStringLiteral("Label1"));
    outer->addWidget(m_none);
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BitBtn1"));
    auto* abort = new QPushButton(QStringLiteral("Abbruch"), this);
    abort->setObjectName(QStringLiteral("BitBtn2"));
    auto* help = new QPushButton(QStringLiteral("&Hilfe"), this);
    help->setObjectName(QStringLiteral("BitBtn3"));
    // Buttons in a dialog are auto-default in Qt and would take Enter while focused; switching
    // that off keeps Enter on OK.
    for (QPushButton* b : {m_ok, abort, help}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    // Enter in the list takes the highlighted duty.
    m_ok->setDefault(true);
    outer->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { BitBtn1Click(); });
    connect(abort, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(help, &QPushButton::clicked, this, [] { OpenManualPage(2, "v_aufsichtvertretung.html#zusatz"); });
    BindManualKey(*this, *help);

    const bool any = !duties.empty();
    m_ok->setEnabled(any);
    m_grid->setVisible(any);
    m_none->setVisible(!any);
    // A preselectedRow of 0 is raised to 1, so a filled list opens with a highlighted row for OK
    // to take.
    if (any)
        selectRow(std::max<std::size_t>(1, m_choice.preselectedRow()));
}

void Tvaufsicht::selectRow(std::size_t row)
{
    if (row >= 1 && row <= m_choice.duties().size())
        m_grid->setCurrentCell(static_cast<int>(row) - 1, 0);
}

void Tvaufsicht::BitBtn1Click()
{
    // currentRow is -1 when no cell is current; the dialog then closes as accepted without calling
    // choose.
    const int row = m_grid->currentRow();
    if (row >= 0)
        m_choice.choose(static_cast<std::size_t>(row) + 1);
    done(QDialog::Accepted);
}

void Tvaufsicht::done(int result)
{
    // QDialog sends Escape and the window's close button through reject to done, so the size is
    // saved on those ways out too.
    m_settings.setValue(kVAufsichtSection, "Breite", width());
    m_settings.setValue(kVAufsichtSection, "H\xF6he", height());
    QDialog::done(result);
}

} // namespace korva
