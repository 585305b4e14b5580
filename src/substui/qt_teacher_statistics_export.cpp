/*
 * Asks for a date range and writes the teacher statistics files for it. The two text boxes are
 * read only when the export button is pressed; the range is then checked, the files are written
 * from the statistics data, and a report is shown. The dialog stays open afterwards, so further
 * ranges can be exported until it is closed.
 */
#include "substui/qt_teacher_statistics_export.h"

#include "plandata/form_placement.h"
#include "plandata/format_settings.h"
#include "plandata/message_boxes.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_plan_fonts.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"
#include "substdata/day_numbers.h"
#include "substdata/day_lessons.h"
#include "substui/teacher_statistics_export.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korva {

namespace {

// A day number that cannot be decoded gives an empty text, which leaves the box blank.
QString dateText(std::int32_t date)
{
    const auto civil = DecodeDayNumber(date);
    return civil ? platform::toQString(FormatShortDateText(civil->year, civil->month, civil->day)) : QString();
}

} // namespace

TFormLStatExport::TFormLStatExport(QWidget* owner, SubstContext& ctx, const tnewinifile& statistics,
                                   tnewinifile& settings, std::int32_t date)
    : platform::FormWindow<QDialog>(owner), m_ctx(ctx), m_statistics(statistics), m_settings(settings)
{
    setObjectName(QStringLiteral("TFormLStatExport"));
    ApplyLabelFont(*this);
    setWindowTitle(QStringLiteral("Export der Lehrerstatistik"));
    resize(360, 150);
    // The default size is set before this call so that a stored placement can override it.
    RestoreFormPlacement(settings, *this, "LStatExport");
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    // Both boxes start with the same date, so an unchanged dialog exports that single day.
    m_from = new QLineEdit(dateText(date), this);
    m_from->setObjectName(QStringLiteral("VonEdit"));
    m_to = new QLineEdit(dateText(date), this);
    m_to->setObjectName(QStringLiteral("BisEdit"));
    fields->addRow(QStringLiteral("von"), m_from);
    fields->addRow(QStringLiteral("bis"), m_to);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    auto* exportButton = new QPushButton(QStringLiteral("Exportdateien erzeugen"), this);
    // The literal is split because the e after \xDF is itself a hex digit and would otherwise be
    // read as part of the escape.
    auto* close = new QPushButton(platform::toQString("Schlie\xDF" "en"), this);
    auto* help = new QPushButton(QStringLiteral("Hilfe"), this);
    connect(exportButton, &QPushButton::clicked, this, [this] { exportFiles(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowManualTopic("v_statistik_mehrarbeit.html#lehrerstatistik"); });
    BindManualKey(*this, *help);
    buttons->addStretch(1);
    buttons->addWidget(exportButton);
    buttons->addWidget(close);
    buttons->addWidget(help);
    layout->addLayout(buttons);
}

TFormLStatExport::~TFormLStatExport() { SaveFormPlacement(m_settings, *this, "LStatExport"); }

// Returns the number of files written, which is 0 if the range is refused; the refusal is shown as
// a warning and nothing is written.
std::size_t TFormLStatExport::exportFiles()
{
    const std::int32_t from = ParseDateText(m_ctx, platform::fromQString(m_from->text()));
    const std::int32_t to = ParseDateText(m_ctx, platform::fromQString(m_to->text()));
    const std::string refusal = CheckTeacherStatisticsRange(from, to);
    if (!refusal.empty()) {
        ShowWarning(refusal);
        return 0;
    }
    const TeacherStatisticsExportResult result = ExportTeacherStatistics(m_ctx, m_statistics, from, to);
    // The planner learns where the files went, and of every day that got none, so nobody
    // relies on a file that is not there.
    const bool complete = result.skipped.empty();
    // The report appears after each export that was started, even if no file was written. One
    // skipped day is enough to turn the information icon into a warning.
    platform::dialogs().message({TeacherStatisticsReportText(result), {},
                                 complete ? platform::MessageIcon::Information : platform::MessageIcon::Warning,
                                 {platform::Button::Ok}, platform::Button::Ok});
    return result.written;
}

} // namespace korva
