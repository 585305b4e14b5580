/*
 * Lets the user correct one teacher's monthly figures in a grid that is filled from a model. A
 * changed cell is first only remembered; it goes to the model when another cell becomes current or
 * OK is pressed, and the grid is then filled again from the model. The statistics table receives
 * the row only through OK, so cancelling drops the changes. Row and column of the remembered cell
 * are shared state, with 0/0 standing for no pending edit.
 */
#include "substui/qt_teacher_month_editor.h"

#include "plandata/form_placement.h"
#include "plandata/message_boxes.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_plan_fonts.h"
#include "platform/qt_text.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva {

// The statistics table and the settings are held by reference and must outlive the dialog, since
// the destructor still writes the placement.
TMehredit::TMehredit(QWidget* owner, TMehrarbeitsstatistik& stat, std::size_t teacherRow, const tdaten2* timetable,
                     tnewinifile& settings)
    : platform::FormWindow<QDialog>(owner), m_stat(stat), m_settings(settings), m_model(stat, teacherRow, timetable)
{
    setObjectName(QStringLiteral("TMehredit"));
    ApplyLabelFont(*this);
    setWindowTitle(platform::toQString(m_model.caption()));
    resize(720, 220);
    RestoreFormPlacement(settings, *this, "MehrEdit");
    auto* layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(TeacherMonthEditorModel::kRowCount, m_model.columnCount(), this);
    m_grid->setObjectName(QStringLiteral("mehr_grid"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid, 1);
    fill();
    // Setting items in fill raises this signal as well; m_filling keeps those from being taken for
    // typed values.
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_filling) {
            m_editedColumn = column;
            m_editedRow = row;
        }
    });
    // A typed value counts once another cell is chosen.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) { commitEdit(); });
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    auto* help = new QPushButton(QStringLiteral("&Hilfe"), this);
    connect(ok, &QPushButton::clicked, this, [this] { takeOver(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowManualTopic("v_statistik_mehrarbeit.html#bearbeiten"); });
    BindManualKey(*this, *help);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    layout->addLayout(buttons);
}

TMehredit::~TMehredit() { SaveFormPlacement(m_settings, *this, "MehrEdit"); }

void TMehredit::fill()
{
    m_filling = true;
    for (int r = 0; r < TeacherMonthEditorModel::kRowCount; ++r)
        for (int c = 0; c < m_model.columnCount(); ++c) {
            auto* item = new QTableWidgetItem(platform::toQString(m_model.cellText(c, r)));
            if (!m_model.isEditableCell(c, r))
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            // The real headers are hidden, so the first row and column are coloured like buttons
            // to serve as headers.
            if (r == 0 || c == 0)
                item->setBackground(palette().button());
            // The grid takes ownership of the item and deletes the one it replaces.
            m_grid->setItem(r, c, item);
        }
    m_filling = false;
}

void TMehredit::commitEdit()
{
    if (m_editedColumn == 0 && m_editedRow == 0)
        return;
    const int column = m_editedColumn, row = m_editedRow;
    // The mark is cleared before the value is applied, so the same edit is not applied twice, for
    // instance on a cell change followed by OK.
    m_editedColumn = m_editedRow = 0;
    const QTableWidgetItem* item = m_grid->item(row, column);
    const std::string message = m_model.ApplyCellText(column, row, item ? platform::fromQString(item->text()) : "");
    if (!message.empty())
        ShowWarning(message);
    // The grid is refilled even after a warning, so the cell shows what the model holds instead of
    // the typed text. This replaces the items, so item must not be used any more.
    fill();
}

void TMehredit::takeOver()
{
    // OK does not move the current cell, so an edit in the last cell has to be committed here
    // before the row is copied back.
    commitEdit();
    m_model.CopyBack(m_stat);
    accept();
}

} // namespace korva
