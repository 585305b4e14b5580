/*
 * Runs the backup export and import commands and shows what an import did. An import first closes
 * an open sandbox, then asks for the file, lets the session read it and hands the result to a
 * modal dialog with three lists of day files. Day files are deleted only when that dialog
 * finishes, depending on its two check boxes, and not for a sandbox import. The session supplies
 * settings, context and the actual backup work, so it must outlive the dialog, whose destructor
 * still uses it.
 */
#include "substui/qt_backup_import.h"

#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_plan_fonts.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"
#include "substui/backup_import_logic.h"
#include "substui/dremola2_session.h"
#include "substui/qt_subst_file_choice.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace fs = std::filesystem;

namespace korva {
namespace {

// The constructor restores the placement under this key and the destructor saves it there, so both
// must use the same one.
constexpr const char* kSection = "Import";

// The items carry the described text, not the raw file name. Deletion therefore works from the
// vectors in m_result and not from the list entries.
QListWidget* listOf(QWidget* parent, const std::vector<std::string>& names)
{
    auto* list = new QListWidget(parent);
    for (const std::string& name : names)
        list->addItem(platform::toQString(DescribeDayFileName(name)));
    return list;
}

// Without a stored export file, the proposal is "Vertretungsplan.txt" in vtpfad. Going through
// UTF-16 keeps umlauts in the path intact whatever the system's narrow encoding is.
QString startFile(Dremola2Session& session)
{
    const fs::path file = session.settings().exportFile.empty()
                              ? session.context().Optionen.vtpfad / "Vertretungsplan.txt"
                              : session.settings().exportFile;
    return QString::fromStdU16String(file.u16string());
}

// Makes the path absolute and resolves dots by text alone: "a/../b.txt" becomes "b.txt" under the
// current directory.
fs::path pathOf(const QString& file) { return fs::absolute(fs::path(file.toStdU16String())).lexically_normal(); }

} // namespace

TImportdialog::TImportdialog(QWidget* owner, Dremola2Session& session, const BackupImportResult& result, bool sandbox,
                             const QString& file)
    : platform::FormWindow<QDialog>(owner)
    , m_session(session)
    , m_result(result)
    , m_sandbox(sandbox)
{
    setObjectName(QStringLiteral("TImportdialog"));
    ApplyLabelFont(*this);
    setWindowTitle(QStringLiteral("Import-Information"));
    BindManualKey(*this, "v_sicherung.html");
    resize(620, 520);
    // Comes after resize, so that the default size does not overwrite a restored placement.
    RestoreFormPlacement(session.settingsFile(), *this, kSection);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Importdatei: ") + QDir::toNativeSeparators(file), this));
    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    if (!result.message.empty())
        m_error->setText(platform::toQString("Fehlermeldung: " + result.message));
    m_error->setVisible(!result.message.empty());
    layout->addWidget(m_error);
    layout->addWidget(new QLabel(QStringLiteral("Importierte Vertretungsdateien"), this));
    m_imported = listOf(this, result.imported);
    layout->addWidget(m_imported, 2);
    layout->addWidget(new QLabel(QString::fromUtf8("Vertretungsdateien, die einem aktivierten Stundenplan zugeordnet "
                                                   "sind, aber nicht in der Importdatei enthalten sind"),
                                 this));
    // In a sandbox import this list and the orphan list stay empty, and both check boxes are
    // disabled below.
    m_missing = listOf(this, sandbox ? std::vector<std::string>{} : result.kept);
    layout->addWidget(m_missing, 1);
    m_deleteMissing = new QCheckBox(QString::fromUtf8("Vertretungsdateien l\xC3\xB6schen"), this);
    m_deleteMissing->setChecked(false);
    layout->addWidget(m_deleteMissing);
    layout->addWidget(new QLabel(
        QString::fromUtf8("Alte Vertretungsdateien, die keinem aktivierten Stundenplan zugeordnet sind"), this));
    m_orphans = listOf(this, sandbox ? std::vector<std::string>{} : result.foreign);
    layout->addWidget(m_orphans, 1);
    m_deleteOrphans = new QCheckBox(QString::fromUtf8("Vertretungsdateien l\xC3\xB6schen"), this);
    // Ticked in advance outside the sandbox: closing the dialog unchanged deletes the orphans,
    // while the missing files above stay unless the user ticks their box.
    m_deleteOrphans->setChecked(!sandbox);
    layout->addWidget(m_deleteOrphans);
    if (sandbox) {
        m_deleteMissing->setEnabled(false);
        m_deleteOrphans->setEnabled(false);
    }
    auto* buttons = new QHBoxLayout;
    // The literal is split because "e" is a hex digit and would otherwise be read as part of the
    // escape \x9F.
    auto* close = new QPushButton(QString::fromUtf8("Schlie\xC3\x9F" "en"), this);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

TImportdialog::~TImportdialog() { SaveFormPlacement(m_session.settingsFile(), *this, kSection); }

// Both accepting and rejecting a QDialog end here, and the result code is not consulted, so
// leaving with Escape deletes the ticked groups too. m_closed keeps a second call from deleting
// again.
void TImportdialog::done(int result)
{
    if (!m_closed && !m_sandbox) {
        m_closed = true;
        SubstContext& ctx = m_session.context();
        if (m_deleteOrphans->isChecked())
            DeleteListedDayFiles(ctx, m_result.foreign);
        if (m_deleteMissing->isChecked())
            DeleteListedDayFiles(ctx, m_result.kept);
    }
    platform::FormWindow<QDialog>::done(result);
}

void RunBackupExport(QWidget* owner, Dremola2Session& session)
{
    const QString file = ChooseSubstFile(owner, "Exportdatei", QStringLiteral("Exportdatei speichern"),
                                         QStringLiteral("Textdateien (*.txt)"), startFile(session), true, "txt");
    // An empty name means no file was chosen, so nothing is written or reported.
    if (file.isEmpty())
        return;
    std::string failures, written;
    if (!session.ExportBackup(pathOf(file), &failures, &written))
        ShowWarning(failures.empty() ? std::string("Die Sicherung konnte nicht geschrieben werden.") : failures);
    else
        ShowPlainMessage(written);
}

bool RunBackupImport(QWidget* owner, Dremola2Session& session, bool sandbox)
{
    // Applies to a normal import as well. Since it precedes the file choice, cancelling that
    // choice leaves the former sandbox closed.
    if (session.sandboxOpen() && !session.CloseSandbox()) {
        ShowWarning("Der bisherige Sandkasten-Ordner konnte nicht gel\xF6scht werden.");
        return false;
    }
    const QString file = ChooseSubstFile(owner, "Importdatei", QStringLiteral("Sicherung importieren"),
                                         QStringLiteral("Textdateien (*.txt)"), startFile(session), false, "txt", true);
    if (file.isEmpty())
        return false;
    std::string failed;
    const BackupImportResult result = session.ImportBackupFile(pathOf(file), sandbox, failed);
    // A text in failed ends the import without the dialog, whereas result.message appears inside
    // it as "Fehlermeldung".
    if (!failed.empty()) {
        ShowWarning(failed);
        return false;
    }
    TImportdialog dialog(owner, session, result, sandbox, file);
    platform::dialogs().modal({"TImportdialog", &dialog, [&dialog] { return dialog.exec(); }});
    // The dialog is shown even for a negative version, but the caller then gets false.
    return result.version >= 0;
}

void RunCloseSandbox(Dremola2Session& session) { session.CloseSandbox(); }

} // namespace korva
