/*
 * Runs a directory-only file dialog through the dialog service, taking and returning the path as
 * Windows-1252.
 */
#include "platform/qt_folder_dialog.h"

#include "platform/cp1252.h"
#include "platform/dialog_service.h"
#include "platform/files.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QFileDialog>

#include <filesystem>

namespace platform {

bool SelectFolderOrProgramFolder(std::string& folder)
{
    // With an error code a failing lookup returns false instead of throwing, so it too leads to
    // the program folder.
    std::error_code ec;
    // The fallback overwrites the caller's string and stays there even when the dialog is
    // cancelled.
    if (folder.empty() || !std::filesystem::is_directory(cp1252::toUtf8(folder), ec))
        folder = cp1252::fromUtf8(programFolder().string());

    QFileDialog dialog(QApplication::activeWindow());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(toQString(folder));
    const int result = dialogs().modal({"Ordnerauswahl", &dialog, [&dialog] { return dialog.exec(); }});
    if (result != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    folder = fromQString(chosen.first());
    return true;
}

} // namespace platform
