#pragma once
// The dialog `TEPost2` ("EMail-Versand"): the outgoing mail server, the message of one
// teacher, the teachers' addresses and the text templates; sending the current message or the
// messages to every teacher concerned on the day, off the dialog's thread with "Abbrechen".
// Settings and addresses are written when the dialog closes; the password goes to the
// credential store, never into the settings file.

#include "substpublish/day_mail_logic.h"

#include "platform/qt_form_window.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;

namespace platform {
class CertificateRow;
}

namespace korva {

inline constexpr const char* kDayMailHelpPage = "v_mailversand.html";

class TEPost2 : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    TEPost2(QWidget* owner, SubstContext& ctx, TTagesplan& day, tnewinifile& settings);
    ~TEPost2() override;

    void ComposeDayMail(int teacher);
    // Sends the message on the page "Nachricht"; false (and the cause in `error`) when it failed.
    bool SendMessage(std::string& error);
    // "Absenden", "Nachricht an aktuelle Lehrkraft", "Alle Lehrkräfte informieren".
    void sendCurrent();
    void composeForSelectedTeacher();
    // Ends with the summary: how many went out, and who got nothing and why.
    void informAll();
    // "Zertifikatsdatei": the PEM file trusted besides the system's certificates.
    void chooseCertificate();
    void insertField(int templateIndex, bool condition);

    QTabWidget* pages() const { return m_pages; }
    QTableWidget* addressGrid() const { return m_addresses; }
    QLineEdit* edit(const char* name) const;
    QPlainTextEdit* text() const { return m_text; }
    const DayMailSettings& values() const { return m_values; }

protected:
    void done(int result) override;

private:
    void storeAddressCell();
    void takeConnectionFields();
    std::string password();
    // Sends the message shown; the result says whether the next one would fail the same way.
    platform::MailResult sendShown();

    SubstContext& m_ctx;
    TTagesplan& m_day;
    tnewinifile& m_settings;
    DayMailSettings m_values;
    std::vector<std::string> m_mailAddresses;
    int m_teacher = 0;
    int m_editedRow = -1;
    bool m_closed = false;
    bool m_filling = false;

    QTabWidget* m_pages = nullptr;
    QTableWidget* m_addresses = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QCheckBox* m_auth = nullptr;
    QComboBox* m_security = nullptr;
    platform::CertificateRow* m_certificateRow = nullptr;
    std::vector<QLineEdit*> m_templates;
};

// Composes and sends the teacher's message of the day; interactive, or when that fails, the
// dialog opens on the page "Nachricht". True when sent (always true once the dialog was shown).
bool MailDayPlanToTeachers(QWidget* owner, SubstContext& ctx, TTagesplan& day, tnewinifile& settings, int teacher,
                           bool interactive);

} // namespace korva
