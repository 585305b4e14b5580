/*
 * Drives a certificate row through its button and through a double click on its edit, and checks
 * what an accepted and a rejected file dialog leave behind. Each case builds a new window and row,
 * registers the scripted answer for the modal dialog and only then opens it, because the answer
 * has to be waiting when the dialog appears.
 */
#include "platform/qt_certificate_row.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

enum class CertificateOpening { Button, DoubleClick };

void openCertificateChoice(platform::CertificateRow& row, CertificateOpening how)
{
    if (how == CertificateOpening::Button) {
        row.button()->click();
        return;
    }
    QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the caller can check the outcome on its
    // next line.
    QCoreApplication::sendEvent(row.edit(), &press);
}

} // namespace

TEST(CertificateRow, TheButtonAndADoubleClickOpenTheFileDialogAndAChosenFileGoesIntoTheEdit)
{
    struct Case {
        CertificateOpening how;
        bool accept;
    };
    const Case cases[] = {{CertificateOpening::Button, true}, {CertificateOpening::Button, false}, {CertificateOpening::DoubleClick, true},
                          {CertificateOpening::DoubleClick, false}};
    testing_support::TempDir folder;
    testing_support::writeFile(folder / "alt.pem", "-----BEGIN CERTIFICATE-----\n");
    const QString dir = QString::fromStdString(folder.path().string());
    // Only alt.pem is written to disk; neu.pem is just a path, so the accepted case covers a
    // choice with no file behind it.
    const QString old = dir + QStringLiteral("/alt.pem"), fresh = dir + QStringLiteral("/neu.pem");
    for (const Case& c : cases) {
        QWidget window;
        // The edit is created without a parent; the findChild check below holds only if building
        // the row brings it under the window.
        auto* edit = new QLineEdit(old);
        edit->setObjectName(QStringLiteral("Edit_Zertifikat"));
        auto* row = new platform::CertificateRow(edit, "bt_zertifikat", "Mailservers", &window);
        QStringList reported;
        row->chosen = [&reported](const QString& file) { reported << file; };
        EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("Edit_Zertifikat")), edit);
        EXPECT_EQ(window.findChild<QToolButton*>(QStringLiteral("bt_zertifikat")), row->button());
        EXPECT_TRUE(edit->toolTip().contains(QStringLiteral("Zertifikat des Mailservers")));

        testing_support::ScriptedDialogs dialogs;
        QString startedAt;
        dialogs.answerModal("OpenDialogCertificate", [&](void* d) {
            auto* dialog = static_cast<QFileDialog*>(d);
            startedAt = dialog->directory().absolutePath();
            if (!c.accept)
                return int(QDialog::Rejected);
            dialog->selectFile(fresh);
            return int(QDialog::Accepted);
        });
        openCertificateChoice(*row, c.how);
        // startedAt stays empty unless the callback ran, so this also fails when the click opened
        // no dialog.
        EXPECT_EQ(startedAt, dir);
        if (c.accept) {
            EXPECT_EQ(edit->text(), fresh);
            EXPECT_EQ(reported, QStringList{fresh});
        } else {
            EXPECT_EQ(edit->text(), old);
            EXPECT_TRUE(reported.isEmpty());
        }
    }
}
