/*
 * Turns settings text into a start folder and a proposed name for a file dialog, hands back the
 * chosen path, and offers a matching existence test and display field.
 */
#include "exchange_admin/qt_file_choice.h"

#include "plandata/program_settings.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QFileDialog>
#include <QLineEdit>

#include <filesystem>

namespace korva::exchange {

QString ChooseExchangeFile(QWidget* owner, const char* name, const char* caption, const QStringList& filters,
                           const std::string& start, bool save, const char* suffix)
{
    QFileDialog dialog(owner, platform::toQString(caption));
    dialog.setObjectName(QString::fromLatin1(name));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!save)
        dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (suffix)
        dialog.setDefaultSuffix(QString::fromLatin1(suffix));
    // A start of "/data/x.csv" opens /data with x.csv proposed. A start ending in a separator has
    // an empty file name and just opens that folder; a bare name leaves the folder to Qt.
    const std::filesystem::path initial = PathFromSettingsText(start);
    if (initial.has_parent_path())
        dialog.setDirectory(platform::toQString(SettingsTextFromPath(initial.parent_path())));
    dialog.selectFile(platform::toQString(SettingsTextFromPath(initial.filename())));
    // Acceptance alone is not enough: first() must not be called on an empty list.
    if (platform::dialogs().modal({name, &dialog, [&dialog] { return dialog.exec(); }}) != QDialog::Accepted ||
        dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

bool ExchangeFileExists(const std::string& settingsText)
{
    // With the error code overload a failed lookup gives false instead of an exception.
    std::error_code ec;
    return !settingsText.empty() && std::filesystem::is_regular_file(PathFromSettingsText(settingsText), ec);
}

QLineEdit* MakeExchangeFileField(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

} // namespace korva::exchange
