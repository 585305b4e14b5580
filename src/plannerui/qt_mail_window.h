#pragma once
// The mail window `TEPost` ("EMail-Versand"): sends every selected teacher his or her timetable
// as an HTML file, with a subject and a text built from start and end texts with fields. The
// connection is always encrypted and the password lives in the keychain, or for the session
// only when none answers.

#include "printing/teacher_mail_logic.h"
#include "platform/qt_form_window.h"

#include <QDialog>

#include <filesystem>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace platform {
class CertificateRow;
}

namespace korva {

class tnewinifile;
struct tdaten2;

inline constexpr const char* kMailFormName = "TEPost";
inline constexpr const char* kMailPasswordDialogName = "Passwortabfrage";

// The teachers chosen for mailing; kept while the program runs.
TAuswahlMenge& MailSelectedTeachers();

class TEPost : public platform::FormWindow<QDialog> {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TEPost)
public:
    using Sender = std::function<platform::MailResult(const platform::SmtpAccount&, const platform::MailMessage&)>;

    TEPost(QWidget* owner, tdaten2& plan, tnewinifile& ini, std::filesystem::path programFolder);
    ~TEPost() override;

    QTabWidget* PageControl1 = nullptr;
    QLineEdit* Edit_Mailserver = nullptr;
    QLineEdit* Edit_Benutzername = nullptr;
    QLineEdit* Edit_Absender = nullptr;
    QLineEdit* Edit_Passwort = nullptr;
    QLineEdit* edit_port = nullptr;
    QCheckBox* cb_auth = nullptr;
    QComboBox* cb_sicherheit = nullptr;
    QLineEdit* Edit_Zertifikat = nullptr;
    QToolButton* bt_zertifikat = nullptr;
    platform::CertificateRow* m_certificateRow = nullptr;
    QLineEdit* Edit_lk = nullptr;
    QLineEdit* Edit_name = nullptr;
    QLineEdit* Edit_adresse = nullptr;
    QLineEdit* Edit_betreff = nullptr;
    QLineEdit* Edit_Anhang = nullptr;
    QPlainTextEdit* Memo_Text = nullptr;
    QLabel* lehrerlabel = nullptr;
    QTableWidget* grid_adressen = nullptr;
    QLineEdit* Edit_starttext = nullptr;
    QLineEdit* Edit_endtext = nullptr;
    QLineEdit* Edit_Druckformat = nullptr;
    QLineEdit* Edit_Pfad = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* bt_senden = nullptr;
    QPushButton* bt_erzeugen = nullptr;
    QPushButton* bt_schliessen = nullptr;

    const MailSettings& settings() const { return m_settings; }
    const std::vector<std::string>& addresses() const { return m_addresses; }
    // Tests send through their own function; the window uses SendMail.
    void setSender(Sender sender) { m_send = std::move(sender); }

    void bt_sendenClick();
    void NachrichtanaktuelleLehrkraft1Click();
    void lehrerlabelDblClick();
    void Edit_DruckformatDblClick();
    // "Zertifikatsdatei": the PEM file trusted besides the system's certificates.
    void Edit_ZertifikatDblClick();
    // The field dialog for the start or end text; its text goes in at the cursor.
    void InsertMailField(QLineEdit& edit, bool condition);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QWidget* buildConnectionPage();
    QWidget* buildMessagePage();
    QWidget* buildAddressPage();
    QWidget* buildTextPage();
    QWidget* buildLongTextPage();
    void fillAddresses();
    void showSelection();
    void takeFields();
    bool account(platform::SmtpAccount& result);
    void showMail(const TeacherMail& mail);
    std::unique_ptr<TeacherMailer> makeMailer();

    tdaten2& m_plan;
    tnewinifile& m_ini;
    std::filesystem::path m_folder;
    MailSettings m_settings;
    std::vector<std::string> m_addresses;
    Sender m_send;
    bool m_filling = false;
    // The mailer of the last "Erzeugen": its folder holds the shown attachment until the next.
    std::unique_ptr<TeacherMailer> m_shown;
};

// Opens the window modally through the dialog service; the settings are written on closing.
void ShowMailWindow(QWidget* owner, tdaten2& plan, tnewinifile& ini, const std::filesystem::path& programFolder);

} // namespace korva
