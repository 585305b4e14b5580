/*
 * Lets the user clear overtime statistics by date range or by month range, with every decision
 * left to m_logic. Typed dates and arrow clicks go into the logic, and the fields are then
 * refilled from its answer, so they show the values it holds and not the raw input. Both deletions
 * ask first, change the data through the logic and end in showScan, which reads labels, ranges and
 * row visibility again. The settings file supplies the restore flag and keeps the window placement
 * between two openings.
 */
#include "substui/qt_statistics_deletion_dialog.h"

#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_plan_fonts.h"
#include "platform/qt_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace korva {

namespace {

QToolButton* arrowButton(QWidget* parent, Qt::ArrowType type)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(type);
    return button;
}

} // namespace

// The logic is built in the initialiser list, so it can already answer when the widgets below ask
// for texts and visibility. The settings are kept as a reference that the destructor still uses,
// so that object must outlive the dialog.
TMehrloesch::TMehrloesch(QWidget* owner, SubstContext& ctx, TMehrarbeitsstatistik& stat, tnewinifile& statisticsFile,
                         std::size_t timetable, tnewinifile& settings)
    : platform::FormWindow<QDialog>(owner)
    , m_settings(settings)
    , m_logic(ctx, stat, statisticsFile, timetable, settings.ReadInteger("Statistikfenster", "Restore", 0))
{
    setObjectName(QStringLiteral("TMehrloesch"));
    ApplyLabelFont(*this);
    setWindowTitle(platform::toQString("L\xF6schen der Mehrarbeitsstatistik"));
    resize(560, 280);
    // Has to follow resize: in the other order the fixed 560 by 280 would overwrite a size set by
    // the placement.
    RestoreFormPlacement(settings, *this, "Mehrloesch");
    auto* layout = new QVBoxLayout(this);
    m_detailLabel = new QLabel(this);
    m_detailLabel->setObjectName(QStringLiteral("LabelDetail"));
    layout->addWidget(m_detailLabel);
    m_detailRow = new QWidget(this);
    m_detailRow->setObjectName(QStringLiteral("PanelDetail1"));
    auto* detail = new QHBoxLayout(m_detailRow);
    detail->setContentsMargins(0, 0, 0, 0);
    m_from = new QLineEdit(m_detailRow);
    m_from->setObjectName(QStringLiteral("vonedit"));
    m_to = new QLineEdit(m_detailRow);
    m_to->setObjectName(QStringLiteral("bisedit"));
    auto* deleteDetail = new QPushButton(platform::toQString("Detailinformation l\xF6schen"), m_detailRow);
    detail->addWidget(new QLabel(QStringLiteral("von"), m_detailRow));
    detail->addWidget(m_from);
    detail->addWidget(new QLabel(QStringLiteral("bis"), m_detailRow));
    detail->addWidget(m_to);
    detail->addWidget(deleteDetail);
    layout->addWidget(m_detailRow);
    // textEdited fires for typing but not for setText, so the refills below and in showScan do not
    // come back here as input.
    connect(m_to, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_logic.typeDetailTo(platform::fromQString(text)); });
    connect(m_to, &QLineEdit::editingFinished, this,
            [this] { m_to->setText(platform::toQString(m_logic.detailToText())); });
    // The start date reaches the logic only when editing ends; until then the logic keeps the
    // earlier start. The field is then overwritten with what the logic holds.
    connect(m_from, &QLineEdit::editingFinished, this, [this] {
        m_logic.leaveDetailFrom(platform::fromQString(m_from->text()));
        m_from->setText(platform::toQString(m_logic.detailFromText()));
    });
    connect(deleteDetail, &QPushButton::clicked, this, [this] { deleteDetails(); });

    m_monthLabel = new QLabel(this);
    m_monthLabel->setObjectName(QStringLiteral("LabelMonat"));
    layout->addWidget(m_monthLabel);
    m_monthRow = new QWidget(this);
    m_monthRow->setObjectName(QStringLiteral("Panelsumedit"));
    auto* month = new QHBoxLayout(m_monthRow);
    month->setContentsMargins(0, 0, 0, 0);
    QToolButton* fromDown = arrowButton(m_monthRow, Qt::LeftArrow);
    QToolButton* fromUp = arrowButton(m_monthRow, Qt::RightArrow);
    m_range = new QLineEdit(m_monthRow);
    m_range->setObjectName(QStringLiteral("editsumvonbis"));
    m_range->setReadOnly(true);
    m_range->setToolTip(platform::toQString("Der aktuelle Monat kann nicht gel\xF6scht werden"));
    QToolButton* toDown = arrowButton(m_monthRow, Qt::LeftArrow);
    QToolButton* toUp = arrowButton(m_monthRow, Qt::RightArrow);
    auto* deleteMonths = new QPushButton(platform::toQString("Monatsstatistik l\xF6schen"), m_monthRow);
    m_restore = new QPushButton(QStringLiteral("Monatsst. wiederherstellen"), m_monthRow);
    // Set once here. showScan does not touch this button, so deleting months neither hides nor
    // shows it.
    m_restore->setVisible(m_logic.restoreVisible());
    for (QWidget* w : std::initializer_list<QWidget*>{fromDown, fromUp, m_range, toDown, toUp, deleteMonths, m_restore})
        month->addWidget(w);
    layout->addWidget(m_monthRow);
    // The slots copy this lambda, and it captures nothing but the dialog pointer, so it stays
    // valid after the constructor has returned.
    auto showRange = [this] { m_range->setText(platform::toQString(m_logic.monthRangeText())); };
    // The arrows left of the field move the start of the range, those right of it the end. The
    // comma makes the step happen before the text is read again.
    connect(fromDown, &QToolButton::clicked, this, [this, showRange] { m_logic.stepMonthFrom(false), showRange(); });
    connect(fromUp, &QToolButton::clicked, this, [this, showRange] { m_logic.stepMonthFrom(true), showRange(); });
    connect(toDown, &QToolButton::clicked, this, [this, showRange] { m_logic.stepMonthTo(false), showRange(); });
    connect(toUp, &QToolButton::clicked, this, [this, showRange] { m_logic.stepMonthTo(true), showRange(); });
    // The explicit this-> is needed because the local button of the same name hides the member
    // function.
    connect(deleteMonths, &QPushButton::clicked, this, [this] { this->deleteMonths(); });
    connect(m_restore, &QPushButton::clicked, this, [this] { m_logic.RestoreMonths(); });
    layout->addWidget(
        new QLabel(platform::toQString("Hinweis: Die Summenstatistik f\xFCr den aktuellen Monat kann nicht gel\xF6scht werden."),
                   this));
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    auto* help = new QPushButton(QStringLiteral("&Hilfe"), this);
    auto* close = new QPushButton(platform::toQString("Schlie\xDF" "en"), this);
    connect(help, &QPushButton::clicked, this, [] { ShowManualTopic("v_statistik_mehrarbeit.html#loeschen"); });
    BindManualKey(*this, *help);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Must come after all widgets exist, because showScan uses both rows, both labels and the
    // three fields without a null test.
    showScan();
    if (m_logic.hasDetails())
        m_to->setFocus();
}

// Saving in the destructor covers each way of closing the window; the dialog base is still intact
// while this body runs.
TMehrloesch::~TMehrloesch() { SaveFormPlacement(m_settings, *this, "Mehrloesch"); }

// Both labels stay visible even when their row is hidden, so the logic can use them to say that
// there is nothing to delete.
void TMehrloesch::showScan()
{
    m_detailLabel->setText(platform::toQString(m_logic.detailLabel()));
    m_detailRow->setVisible(m_logic.hasDetails());
    m_from->setText(platform::toQString(m_logic.detailFromText()));
    m_to->setText(platform::toQString(m_logic.detailToText()));
    m_monthLabel->setText(platform::toQString(m_logic.monthLabel()));
    m_monthRow->setVisible(m_logic.hasMonths());
    m_range->setText(platform::toQString(m_logic.monthRangeText()));
}

void TMehrloesch::deleteDetails()
{
    // The question is fetched before anything changes, and any answer but yes leaves the data and
    // the window as they were.
    if (!ConfirmYesNo(m_logic.deleteDetailsQuestion()))
        return;
    m_logic.DeleteDetails();
    showScan();
}

void TMehrloesch::deleteMonths()
{
    if (!ConfirmYesNo(m_logic.deleteMonthsQuestion()))
        return;
    m_logic.DeleteMonths();
    // Reads the months again, since the deletion may have changed the range or left nothing, in
    // which case the month row disappears.
    showScan();
}

} // namespace korva
