/*
 * Edits one copy of the export settings that the constructor loads and the destructor writes back.
 * The tick box and choosePath() change only that copy, and exportNow() hands it to the export as
 * it stands, so a path chosen a moment ago is used before it reaches the settings file. Because
 * saving happens on destruction, changes are kept whichever button ends the dialog. The context,
 * statistics, timetable and settings file are borrowed and must outlive the dialog.
 */
#include "substui/qt_m01_export_dialog.h"

#include "plandata/form_placement.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"
#include "substdata/subst_context.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korva {

Tm01dialog::Tm01dialog(QWidget* owner, SubstContext& ctx, const TMehrarbeitsstatistik& stat,
                       const tdaten2* timetable, tnewinifile& settings)
    : platform::FormWindow<QDialog>(owner)
    , m_ctx(ctx)
    , m_stat(stat)
    , m_timetable(timetable)
    , m_settings(settings)
    , m_values(LoadM01Settings(settings))
{
    setObjectName(QStringLiteral("Tm01dialog"));
    setWindowTitle(platform::toQString("Einstellungen f\xFCr Export nach MARB oder M01-Export"));
    resize(520, 160);
    // Comes after resize() so that a stored placement can replace the default size.
    RestoreFormPlacement(settings, *this, "M01");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Exportdatei:"), this));
    m_path = new QLineEdit(platform::toQString(m_values.Pfad), this);
    m_path->setObjectName(QStringLiteral("pfadedit"));
    m_path->setReadOnly(true);
    m_path->setToolTip(QStringLiteral("Doppelklick zur Auswahl eines Ordners"));
    // The field is read-only, so the double click caught by eventFilter() is how the user changes
    // the path here.
    m_path->installEventFilter(this);
    layout->addWidget(m_path);
    m_auto = new QCheckBox(QStringLiteral("Bei Programmende automatisch exportieren"), this);
    m_auto->setObjectName(QStringLiteral("autocb"));
    m_auto->setChecked(m_values.autosave);
    connect(m_auto, &QCheckBox::toggled, this, [this](bool on) { m_values.autosave = on; });
    layout->addWidget(m_auto);
    auto* buttons = new QHBoxLayout;
    auto* exportButton = new QPushButton(QStringLiteral("Exportieren"), this);
    exportButton->setDefault(true);
    auto* close = new QPushButton(platform::toQString("Schlie\xDF" "en"), this);
    connect(exportButton, &QPushButton::clicked, this, [this] { exportNow(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch(1);
    buttons->addWidget(exportButton);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

Tm01dialog::~Tm01dialog()
{
    // Runs after "Exportieren" and "Schließen" alike, so rejecting the dialog discards nothing.
    SaveM01Settings(m_settings, m_values);
    SaveFormPlacement(m_settings, *this, "M01");
}

bool Tm01dialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_path && event->type() == QEvent::MouseButtonDblClick) {
        choosePath();
        // Swallows the double click, otherwise the line edit would go on to select a word.
        return true;
    }
    return platform::FormWindow<QDialog>::eventFilter(watched, event);
}

void Tm01dialog::choosePath()
{
    QFileDialog dialog(this, platform::toQString("Pfad und Dateiname f\xFCr Exportdatei nach MARB bzw. M01 festlegen"));
    dialog.setObjectName(QStringLiteral("M01Datei"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Suggests the file an export would write now, which is also the path a failure message names.
    dialog.selectFile(platform::toQString(SettingsTextFromPath(M01ExportPath(m_ctx, m_values))));
    if (platform::dialogs().modal({"M01Datei", &dialog, [&dialog] { return dialog.exec(); }}) != QDialog::Accepted ||
        dialog.selectedFiles().isEmpty())
        return;
    m_values.Pfad = platform::fromQString(dialog.selectedFiles().first());
    m_path->setText(platform::toQString(m_values.Pfad));
}

bool Tm01dialog::exportNow()
{
    const platform::FileResult result = WriteM01ExportFile(m_ctx, m_stat, m_timetable, m_values);
    // Success is news, not a warning.
    if (result.ok)
        platform::dialogs().message({kM01ExportDone, {}, platform::MessageIcon::Information, {platform::Button::Ok}, platform::Button::Ok});
    else
        ShowWarning(M01ExportFailureText(M01ExportPath(m_ctx, m_values), result));
    // Closes after a failure too, so the dialog code is Accepted either way and only the return
    // value tells the two apart.
    accept();
    return result.ok;
}

} // namespace korva
