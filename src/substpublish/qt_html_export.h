#pragma once
// The window `Tftpclient` ("HTML-Export / FTP-Transfer"): the export profiles as tabs at the
// bottom, their FTP connection and local data on two pages, the export of the current profile
// or of all, and the browsing of the server's folders. Uploads and listings run off the
// window's thread with a progress window and "Abbrechen". The profiles reach the settings
// file when the window closes; passwords go to the credential store.

#include "substpublish/html_export_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace platform {
class CertificateRow;
}

namespace korva {

class SubstContext;
class tnewinifile;
struct tdaten2;

inline constexpr const char* kHtmlExportHelpPage = "v_html_export.html";

class Tftpclient : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    Tftpclient(QWidget* owner, SubstContext& ctx, const tdaten2& plan, tnewinifile& settings, HtmlFrame frame,
               const tnewinifile* statisticsFile);
    ~Tftpclient() override;

    ExportProfiles& profiles() { return *m_profiles; }
    int currentProfile() const { return m_current; }
    void ShowProfile(int n);
    // "Exportieren" and "Alle Export.": the export, then the question or the warning.
    void exportCurrent();
    void exportAll();
    void addProfile();
    void removeProfile();
    // Starts renaming the tab of profile n.
    void renameTab(int n);
    // The double click on the remote folder and on an entry of the folder list.
    void browseFolders();
    void openListedFolder(int row);
    void chooseLayout();
    void chooseLocalFolder();
    // "Zertifikatsdatei": the PEM file trusted besides the system's certificates.
    void chooseCertificate();

    QTabBar* tabs() const { return m_tabs; }
    QTabWidget* pages() const { return m_pages; }
    QTableWidget* fileNames() const { return m_fileNames; }
    QListWidget* folderList() const { return m_folderList; }
    QLineEdit* edit(const char* name) const;
    QCheckBox* box(const char* name) const;
    QLabel* fileLabel() const { return m_fileLabel; }
    QLineEdit* renameEdit() const { return m_rename; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Every way of closing ends here: pending edits, the connection, placement and profiles.
    void done(int result) override;

private:
    ExportProfile& current() { return m_profiles->profile(m_current); }
    void buildWindow();
    void buildMenu(QVBoxLayout* layout);
    QLineEdit* profileEdit(const char* name, const std::function<void(ExportProfile&, const std::string&)>& store,
                           bool reshow = false);
    QCheckBox* profileBox(const char* name, const QString& text, bool ExportProfile::*flag, bool reshow);
    QWidget* buildFtpPage();
    QWidget* buildLocalPage();
    void buildProfileTabs(QVBoxLayout* layout);
    void buildButtons(QVBoxLayout* layout);
    void commitPending();
    void storeFileNameCell();
    void storeRename();
    void storeEndDate();
    void listFolders(std::vector<std::string>& messages, bool& ok);
    ExportEnvironment environment();

    SubstContext& m_ctx;
    const tdaten2& m_plan;
    tnewinifile& m_settings;
    HtmlFrame m_frame;
    const tnewinifile* m_statisticsFile;
    std::unique_ptr<ExportProfiles> m_profiles;
    std::unique_ptr<HtmlExporter> m_exporter;
    int m_current = 1;
    bool m_filling = false;
    bool m_closed = false;
    int m_editedRow = -1;

    QTabBar* m_tabs = nullptr;
    QTabWidget* m_pages = nullptr;
    QTableWidget* m_fileNames = nullptr;
    QListWidget* m_folderList = nullptr;
    QLabel* m_fileLabel = nullptr;
    QLineEdit* m_rename = nullptr;
    QToolButton* m_onlyAdditions = nullptr;
    QToolButton* m_highlight = nullptr;
    QWidget* m_ftpRows = nullptr;
    platform::CertificateRow* m_certificateRow = nullptr;
    QWidget* m_loginRows = nullptr;
    QWidget* m_singleRow = nullptr;
};

struct HtmlExportRun {
    int bits = 0; // the or'ed error bits, 0 when no export failed
    // The error lines with the collected messages followed by what each profile wrote and
    // sent, or, without errors, the success lines (only when files were written) and the same
    // account.
    std::string message;
};
// Runs every due profile without the window (the tool bar's command and the automatic export
// of the main window).
HtmlExportRun RunAllHtmlExports(QWidget* owner, SubstContext& ctx, const tdaten2& plan, const tnewinifile& settings,
                                const HtmlFrame& frame, const tnewinifile* statisticsFile);

} // namespace korva
