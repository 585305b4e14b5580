/*
 * Wraps a line edit supplied by the window together with a "..." button. A click on the button and
 * a double click caught by the event filter both end in choose(), which writes the picked path
 * into the edit and then calls the optional callback.
 */
#include "platform/qt_certificate_row.h"

#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include <string>

namespace platform {

CertificateRow::CertificateRow(QLineEdit* edit, const char* buttonName, std::string_view server, QWidget* parent)
    : QWidget(parent), m_edit(edit)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Reparenting makes this row the edit's owner, so the edit is destroyed with it.
    m_edit->setParent(this);
    m_edit->setPlaceholderText(toQString("leer: nur die Zertifikate des Systems"));
    // \xE4 is the Windows-1252 "ä"; a hex digit straight after it would be read as part of the
    // escape.
    m_edit->setToolTip(toQString("Zertifikat des " + std::string(server) +
                                 " oder seiner Zertifizierungsstelle (PEM-Datei), dem zus\xE4tzlich vertraut wird; "
                                 "Doppelklick zur Auswahl einer Datei"));
    m_edit->installEventFilter(this);
    m_button = new QToolButton(this);
    m_button->setObjectName(QString::fromLatin1(buttonName));
    m_button->setText(QStringLiteral("..."));
    m_button->setToolTip(toQString("Zertifikatsdatei ausw\xE4hlen"));
    connect(m_button, &QToolButton::clicked, this, [this] { choose(); });
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
}

bool CertificateRow::choose()
{
    QFileDialog dialog(this, QStringLiteral("Zertifikatsdatei"), m_edit->text(),
                       QStringLiteral("Zertifikate (*.pem *.crt *.cer);;Alle Dateien (*)"));
    dialog.setObjectName(QStringLiteral("OpenDialogCertificate"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const int result = dialogs().modal({"OpenDialogCertificate", &dialog, [&dialog] { return dialog.exec(); }});
    // Cancelling leaves the edit's text as it was and does not call `chosen`.
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString file = dialog.selectedFiles().first();
    m_edit->setText(file);
    // The edit already holds the new path when the callback runs.
    if (chosen)
        chosen(file);
    return true;
}

bool CertificateRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::MouseButtonDblClick) {
        choose();
        // Consumed even after a cancel, so the edit does not also select the word under the mouse.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace platform
