#pragma once
// The "Zertifikatsdatei" row of the mail and FTP settings: a server with a certificate of its own
// (or of the school's authority) is trusted only through a file the user chose after comparing
// its fingerprint.

#include <QWidget>

#include <functional>
#include <string_view>

class QLineEdit;
class QToolButton;

namespace platform {

// The window's line edit for the PEM file trusted besides the system's certificates, with a
// "..." button. The button and a double click on the edit open the file dialog
// ("OpenDialogCertificate", through the dialog service) at the edit's file; a chosen file goes
// into the edit and to `chosen`.
class CertificateRow : public QWidget {
public:
    // `edit` is the window's own line edit (its name and settings stay the window's);
    // `server` names the server in the hint, e.g. "Mailservers" (Windows-1252).
    CertificateRow(QLineEdit* edit, const char* buttonName, std::string_view server, QWidget* parent);

    QLineEdit* edit() const { return m_edit; }
    QToolButton* button() const { return m_button; }
    // Shows the file dialog; true when a file was chosen.
    bool choose();

    std::function<void(const QString& file)> chosen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_edit = nullptr;
    QToolButton* m_button = nullptr;
};

} // namespace platform
