/*
 * Shows one file dialog, set up from the caller's arguments and run through the dialog service,
 * and returns the chosen path or an empty string.
 */
#include "substui/qt_subst_file_choice.h"

#include "platform/dialog_service.h"

#include <QFileDialog>
#include <QFileInfo>

namespace korva {

QString ChooseSubstFile(QWidget* owner, const char* name, const QString& caption, const QString& filter,
                        const QString& start, bool save, const char* suffix, bool mustExist)
{
    QFileDialog dialog(owner, caption);
    dialog.setObjectName(QString::fromLatin1(name));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Only opening with mustExist set demands an existing file; save = true gives AnyFile even if
    // mustExist is true, so a new name can be entered.
    dialog.setFileMode(save || !mustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    if (suffix)
        dialog.setDefaultSuffix(QString::fromLatin1(suffix));
    if (!start.isEmpty()) {
        const QFileInfo info(start);
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    // The request refers to the local dialog by address and by reference, so it must not be used
    // after this function returns.
    platform::ModalRequest request;
    request.name = name;
    request.window = &dialog;
    request.run = [&dialog] { return dialog.exec(); };
    // The list is tested as well as the result, because first() on an empty list is undefined.
    if (platform::dialogs().modal(request) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace korva
