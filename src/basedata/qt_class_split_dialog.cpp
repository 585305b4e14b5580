/*
 * Asks into how many parts a class is to be split and, for each unit and new part, whether the
 * unit is copied and the copy coupled. The choices live in m_table, collected from the plan in the
 * constructor; FillGrid() draws them, cellChanged() writes the user's ticks back, and split()
 * hands the table to SplitClass() together with the number of parts. m_filling separates changes
 * made by the code from those of the user. Unlike the ticks, the split itself works directly on
 * the plan.
 */
#include "basedata/qt_class_split_dialog.h"

#include "planviews/qt_manual_window.h"

#include "plandata/entity_texts.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "platform/qt_form_window.h"
#include "platform/qt_text.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva {

namespace {
const QColor kCream(255, 251, 240);
const QColor kLightGreen(192, 220, 192);
} // namespace

TKLTeilen::TKLTeilen(QWidget* owner, tdaten2& plan, std::size_t klasse)
    : QDialog(owner), m_plan(plan), m_class(klasse), m_table(CollectClassUnits(plan, klasse))
{
    setObjectName(QStringLiteral("KLTeilen"));
    const std::string name = plan.schoolClass(klasse) ? plan.schoolClass(klasse)->Kuerzel.str() : std::string();
    setWindowTitle(platform::toQString("Klasse " + name + " in Teilklassen zerlegen"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Anzahl der Teilklassen (einschl vorhandener Klasse)"), this));
    m_parts = new QSpinBox(this);
    m_parts->setObjectName(QStringLiteral("gruppenspin"));
    // Range and start value are set before valueChanged is connected, so FillGrid() does not run
    // until the grid exists.
    m_parts->setRange(kMinClassParts, kMaxClassParts);
    m_parts->setValue(kMinClassParts);
    top->addWidget(m_parts);
    top->addStretch(1);
    layout->addLayout(top);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("uegrid"));
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("Teilklassen bilden und Unterrichtseinheiten anlegen"), this);
    m_ok->setObjectName(QStringLiteral("OkButton"));
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    auto* help = new QPushButton(QStringLiteral("&Hilfe"), this);
    help->setObjectName(QStringLiteral("HilfeButton"));
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
    connect(m_parts, &QSpinBox::valueChanged, this, [this] { FillGrid(); });
    connect(m_grid, &QTableWidget::itemChanged, this, &TKLTeilen::cellChanged);
    connect(m_ok, &QPushButton::clicked, this, &TKLTeilen::split);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowManualTopic("k_klassenteilung.html"); });
    FillGrid();
    resize(760, 440);
    platform::centreBelowStrip(*this);
}

// Rebuilds the grid for the chosen number of parts; the ticks come from m_table and so survive a
// change of that number. With 3 parts there are 8 columns: the unit text in 0, copy and couple
// boxes in 2 and 3 for part 1 and in 5 and 6 for part 2, and narrow columns in 1, 4 and 7.
void TKLTeilen::FillGrid()
{
    // Without this, cellChanged() could take a freshly drawn copy box for a click and clear the
    // coupling in m_table before its box is drawn.
    m_filling = true;
    const int parts = m_parts->value();
    const std::string name = m_plan.schoolClass(m_class) ? m_plan.schoolClass(m_class)->Kuerzel.str() : std::string();
    // The headers show the first three characters of the class name and a number that starts at 2,
    // as the existing class counts as the first part: "10abc" gives "10a_2", then "10a_3". A
    // shorter name is used whole.
    const std::string stem = name.substr(0, 3);
    m_grid->clear();
    m_grid->setColumnCount(3 * parts - 1);
    m_grid->setRowCount(static_cast<int>(m_table.size()));
    QStringList headers{platform::toQString("   " + name), QString()};
    m_grid->setColumnWidth(0, 80);
    m_grid->setColumnWidth(1, 15);
    for (int g = 1; g < parts; ++g) {
        headers << QStringLiteral("    Klasse") << platform::toQString(stem + "_" + std::to_string(g + 1));
        if (g + 1 < parts)
            headers << QString();
        m_grid->setColumnWidth(copyColumn(g), 130);
        m_grid->setColumnWidth(copyColumn(g) + 1, 130);
        if (copyColumn(g) + 2 < m_grid->columnCount())
            m_grid->setColumnWidth(copyColumn(g) + 2, 15);
    }
    m_grid->setHorizontalHeaderLabels(headers);
    for (std::size_t r = 0; r < m_table.size(); ++r) {
        const int row = static_cast<int>(r);
        auto* text = new QTableWidgetItem(platform::toQString(FormatUnitText(m_plan, static_cast<int>(m_table[r].unit))));
        text->setFlags(Qt::ItemIsEnabled);
        m_grid->setItem(row, 0, text);
        for (int g = 1; g < parts; ++g) {
            // Parts are indexed from 1; index 0 of copy and couple stands for the existing class
            // and is not used in this dialog.
            const auto p = static_cast<std::size_t>(g);
            auto* copy = new QTableWidgetItem(platform::toQString("von " + name + " kopieren"));
            copy->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            copy->setCheckState(m_table[r].copy[p] ? Qt::Checked : Qt::Unchecked);
            copy->setBackground(kCream);
            m_grid->setItem(row, copyColumn(g), copy);
            auto* couple = new QTableWidgetItem(platform::toQString("an " + name + " koppeln"));
            // The couple box is greyed out until its unit is copied, the same rule cellChanged()
            // applies after a click.
            couple->setFlags(m_table[r].copy[p] ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable);
            couple->setCheckState(m_table[r].couple[p] ? Qt::Checked : Qt::Unchecked);
            couple->setBackground(kLightGreen);
            m_grid->setItem(row, copyColumn(g) + 1, couple);
        }
    }
    m_filling = false;
}

void TKLTeilen::cellChanged(QTableWidgetItem* item)
{
    if (m_filling || item->column() < 2 || item->row() < 0 || item->row() >= static_cast<int>(m_table.size()))
        return;
    // Inverts copyColumn(): columns 5 and 6 both give part 2, and as copyColumn(2) is 5, column 5
    // is the copy box and 6 the couple box. The narrow columns hold no items and so send no
    // changes.
    const int part = (item->column() + 1) / 3;
    const bool isCopy = item->column() == copyColumn(part);
    ClassSplitEntry& entry = m_table[static_cast<std::size_t>(item->row())];
    const auto p = static_cast<std::size_t>(part);
    const bool on = item->checkState() == Qt::Checked;
    if (!isCopy) {
        entry.couple[p] = on;
        return;
    }
    // A copy starts uncoupled; without a copy there is nothing to couple.
    entry.copy[p] = on;
    entry.couple[p] = false;
    // Setting the state and flags of the neighbouring box changes that item too; the flag keeps
    // this method from handling those changes as clicks.
    m_filling = true;
    QTableWidgetItem* couple = m_grid->item(item->row(), item->column() + 1);
    couple->setCheckState(Qt::Unchecked);
    couple->setFlags(on ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable);
    m_filling = false;
}

// The number of parts goes along because m_table can still hold ticks for parts that a lower
// number has since hidden. The dialog closes whether or not the split succeeded; m_split records
// the outcome, and the note about renaming appears after a success.
void TKLTeilen::split()
{
    m_split = SplitClass(m_plan, m_class, m_parts->value(), m_table);
    if (m_split) {
        platform::Message message;
        message.text = ClassSplitRenameNote();
        platform::dialogs().message(message);
    }
    accept();
}

bool ShowClassSplitDialog(QWidget* owner, tdaten2& plan, std::size_t klasse)
{
    // No dialog opens for an unknown class or when the plan already holds the maximum number of
    // classes, since a split needs room for at least one more.
    if (!plan.schoolClass(klasse) || plan.KlassenZahl >= kMaxKlassen)
        return false;
    TKLTeilen dialog(owner, plan, klasse);
    platform::ModalRequest request;
    request.name = "TKLTeilen";
    request.window = &dialog;
    request.run = [&dialog] { return dialog.exec(); };
    platform::dialogs().modal(request);
    // The modal result would not do here, because split() accepts even when SplitClass() reports
    // failure. After a cancel m_split is still false.
    return dialog.wasSplit();
}

} // namespace korva
