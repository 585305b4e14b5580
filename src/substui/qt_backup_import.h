#pragma once
// The backup commands of the main window's menu "Datei": "Sicherung zum Export", "Sicherung
// importieren", "Sicherung in separaten Ordner importieren (Sandkasten)", "Sandkasten
// schließen", and the import dialog (`TImportdialog`, "Import-Information") that lists what an
// import wrote and the day files that no longer fit.

#include "substdata/export_backup.h"

#include "platform/qt_form_window.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QListWidget;

namespace korva {

class Dremola2Session;

class TImportdialog : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TImportdialog(QWidget* owner, Dremola2Session& session, const BackupImportResult& result, bool sandbox,
                  const QString& file);
    ~TImportdialog() override;

    QListWidget* importedList() const { return m_imported; }
    QListWidget* missingList() const { return m_missing; }
    QListWidget* orphanList() const { return m_orphans; }
    QCheckBox* deleteMissingBox() const { return m_deleteMissing; }
    QCheckBox* deleteOrphansBox() const { return m_deleteOrphans; }
    QLabel* errorLabel() const { return m_error; }

protected:
    void done(int result) override;

private:
    Dremola2Session& m_session;
    BackupImportResult m_result;
    bool m_sandbox;
    bool m_closed = false;
    QListWidget* m_imported = nullptr;
    QListWidget* m_missing = nullptr;
    QListWidget* m_orphans = nullptr;
    QCheckBox* m_deleteMissing = nullptr;
    QCheckBox* m_deleteOrphans = nullptr;
    QLabel* m_error = nullptr;
};

// "Sicherung zum Export": the save dialog "Exportdatei speichern", then saving and the backup.
void RunBackupExport(QWidget* owner, Dremola2Session& session);
// "Sicherung importieren" (sandbox false) and the sandbox import; false when nothing was read.
bool RunBackupImport(QWidget* owner, Dremola2Session& session, bool sandbox);
// "Sandkasten schließen".
void RunCloseSandbox(Dremola2Session& session);

} // namespace korva
