// The windows of publishing, offscreen: the export window's profiles, file-name grid, portal
// mode, export questions, folder browsing and upload against a server on 127.0.0.1, and the
// mail dialog composing, sending through a mail server on 127.0.0.1 and writing its settings.
#include "substpublish/qt_day_mail.h"
#include "substpublish/qt_html_export.h"

#include "publish_fixture.h"
#include "support/ftps_loopback.h"
#include "support/smtp_loopback.h"
#include "support/scripted_dialogs.h"

#include "plandata/display_colors.h"
#include "plandata/ini_file.h"
#include "platform/qt_text.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableWidget>

namespace {

using namespace korva;
using publish_tests::PublishTest;
using testing_support::ScriptedDialogs;

// Adds the settings and window builders that the publishing tests share. A test writes its
// settings into ini first, then builds the window from them, and after reject() reads from the
// same ini what the window wrote back.
class PublishWindows : public PublishTest {
protected:
    // Fills section "Export<n>", so n counts from 1: profile(2, "P2") writes "Export2". The layout
    // is given with its full path, so these tests do not depend on how a bare layout name is
    // looked up.
    void profile(int n, const std::string& name)
    {
        const std::string s = "Export" + std::to_string(n);
        ini->WriteString(s, "Name", name);
        // Keeps the profile local by default. uploading() sets the same key to 1 afterwards, so it
        // has to call profile() before its own writes.
        ini->WriteInteger(s, "MitFTP", 0);
        ini->WriteString(s, "Druckformat", (folder.path() / "vert_st.ft").string());
        ini->WriteString(s, "TempPfad", folder.path().string() + "/");
        ini->WriteString(s, "Dateiname0", "plan.html");
    }
    // The window is handed ctx, plan() and *ini, which belong to the fixture. The caller holds the
    // window in a local of the test body, so it is gone before they are. The last argument stays
    // null here, so these tests run without a statistics file.
    std::unique_ptr<Tftpclient> window()
    {
        auto w = std::make_unique<Tftpclient>(nullptr, ctx, plan(), *ini, HtmlFrame{}, nullptr);
        w->show();
        QApplication::processEvents();
        return w;
    }
    // Returns the captions from left to right, so that one comparison checks number, order and
    // names of the tabs together.
    std::vector<std::string> tabNames(const Tftpclient& w)
    {
        std::vector<std::string> names;
        for (int i = 0; i < w.tabs()->count(); ++i)
            names.push_back(platform::fromQString(w.tabs()->tabText(i)));
        return names;
    }
    std::unique_ptr<tnewinifile> ini = tnewinifile::CreateEmpty({});
};

TEST_F(PublishWindows, ProfilesAreCopiedRemovedRenamedAndWrittenOnClosing)
{
    for (int n = 1; n <= 3; ++n)
        profile(n, "P" + std::to_string(n));
    auto w = window();
    ASSERT_EQ(w->tabs()->count(), 3);
    // The tab bar counts from 0 and currentProfile() from 1, so index 1 is profile 2.
    w->tabs()->setCurrentIndex(1);
    EXPECT_EQ(w->currentProfile(), 2);
    // The copy goes directly behind its source and becomes the current one: P2 is profile 2, its
    // copy profile 3, and P3 moves on to place 4.
    w->addProfile();
    EXPECT_EQ(tabNames(*w), (std::vector<std::string>{"P1", "P2", "Kopie_von_P2", "P3"}));
    EXPECT_EQ(w->currentProfile(), 3);
    // Index 3 is P3, now the fourth profile. Removing it leaves three, so the copy at place 3
    // becomes current, and the second removal takes that copy.
    w->tabs()->setCurrentIndex(3);
    w->removeProfile(); // the last: the new last is shown
    EXPECT_EQ(w->currentProfile(), 3);
    w->removeProfile();
    EXPECT_EQ(tabNames(*w), (std::vector<std::string>{"P1", "P2"}));
    // Unlike setCurrentIndex(), renameTab() counts from 1: the argument 1 renames the first tab,
    // P1, and leaves P2 alone.
    w->renameTab(1);
    ASSERT_TRUE(w->renameEdit()->isVisible());
    w->renameEdit()->setText(QStringLiteral("Aushang"));
    // QLineEdit::setText() does not emit editingFinished, so the test emits it by hand to stand
    // for the user finishing the entry.
    w->renameEdit()->editingFinished();
    EXPECT_EQ(tabNames(*w), (std::vector<std::string>{"Aushang", "P2"}));
    w->reject();
    EXPECT_EQ(ini->ReadString("Export1", "Name", ""), "Aushang");
    EXPECT_TRUE(ini->SectionExists("Export2"));
    // profile(3) had written this section before the window opened. Writing back the two remaining
    // profiles is not enough; the surplus section must go too, or the settings would still hold
    // the removed P3.
    EXPECT_FALSE(ini->SectionExists("Export3"));
}

// Both windows and what they hold speak in the labels' font of the settings.
TEST_F(PublishWindows, ExportAndMailWindowsTakeTheLabelFont)
{
    // The font lives in the program state, outside the fixture, so it would leak into later tests.
    // The old value is saved when restore is created, before the assignment below, and put back on
    // leaving the test, also after a fatal failure. Being declared first, restore is destroyed
    // after both windows.
    struct Restore {
        DisplayFont saved = programState().Fonts.beschriftungF;
        ~Restore() { programState().Fonts.beschriftungF = saved; }
    } restore;
    programState().Fonts.beschriftungF = {"DejaVu Serif", 13};
    profile(1, "P1");
    auto w = window();
    TEPost2 mail(nullptr, ctx, *day, *ini);
    // The tab bar and the address grid are checked besides their windows, because a child can
    // carry a font of its own. The casts give the braced list one element type, which the
    // range-for needs to deduce it.
    for (QWidget* shown : {static_cast<QWidget*>(w.get()), static_cast<QWidget*>(w->tabs()), static_cast<QWidget*>(&mail),
                           static_cast<QWidget*>(mail.addressGrid())}) {
        // Adds the object name to a failure message; without it the loop would not tell which of
        // the four widgets has the wrong font.
        SCOPED_TRACE(platform::fromQString(shown->objectName()));
        EXPECT_EQ(shown->font().pointSize(), 13);
        EXPECT_EQ(shown->font().family(), QStringLiteral("DejaVu Serif"));
    }
    EXPECT_EQ(w->windowTitle(), QStringLiteral("HTML-Export des Vertretungsplans"));
    w->reject();
    mail.reject();
}

// Follows the file names both ways between grid and profile: typed names go into the profile,
// dated names replace them in the display, and unticking the box brings the typed ones back.
TEST_F(PublishWindows, DatedNamesFillTheGridReadOnlyAndTheListReturns)
{
    profile(1, "P1");
    // With this key at 0 the window shows the grid of names by day, which the assertion on its
    // visibility relies on.
    ini->WriteInteger("Export1", "Gesamtdatei", 0);
    ini->WriteString("Export1", "Dateiname0", "heute.html");
    auto w = window();
    QTableWidget* grid = w->fileNames();
    ASSERT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->rowCount(), 10);
    // The rows start on the day after the plan's own day: the plan is of Monday 11.3., so row 0 is
    // 12.3.
    EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("Dateiname 12.3."));
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("heute.html"));
    EXPECT_TRUE(grid->item(0, 1)->flags() & Qt::ItemIsEditable);
    // Changing an item from code also emits the table's change signals, so this acts like an entry
    // by the user. Row 1 belongs to Dateiname[1].
    grid->item(1, 1)->setText(QStringLiteral("morgen.html"));
    EXPECT_EQ(w->profiles().profile(1).Dateiname[1], "morgen.html");
    w->box("datumnamecb")->setChecked(true);
    // The dated name is put together from the layout's name without folder and ending, then year,
    // month and day with two digits each: vert_st and 12.3.2024 give vert_st_24_03_12.html.
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("vert_st_24_03_12.html"));
    EXPECT_FALSE(grid->item(0, 1)->flags() & Qt::ItemIsEditable);
    w->box("datumnamecb")->setChecked(false);
    // Row 1 was typed while the box was off. That it returns shows that the dated names were not
    // stored over the typed ones.
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("morgen.html"));
    w->reject();
}

TEST_F(PublishWindows, PortalModeShowsTheSchoolNumberAndHidesTheLogin)
{
    profile(1, "Portal");
    ini->WriteInteger("Export1", "Infoportal", 1);
    ini->WriteInteger("Export1", "MitFTP", 1);
    // In portal mode the file field shows this number instead of the profile's "plan.html". It is
    // set before window() so that the window finds it when it is built.
    plan().PlanText = "123456";
    auto w = window();
    w->pages()->setCurrentIndex(1);
    EXPECT_EQ(w->fileLabel()->text(), QStringLiteral("Schulnummer"));
    EXPECT_EQ(w->edit("dateiedit")->text(), QStringLiteral("123456"));
    // isVisible() is false for widgets on a page that is not shown. The login page must therefore
    // be in front, or the checks for hidden fields would pass for the wrong reason; the visible
    // host field confirms that it is.
    w->pages()->setCurrentIndex(0);
    EXPECT_TRUE(w->edit("hostedit")->isVisible());
    EXPECT_FALSE(w->edit("nameedit")->isVisible());
    EXPECT_FALSE(w->edit("passwortedit")->isVisible());
    EXPECT_FALSE(w->box("infoportalcb")->isVisible());
    w->reject();
}

// Covers how the answer steers the window: Yes leaves it open for another export, No closes it
// with Accepted. A period that is too long is refused before that question and leaves the window
// open.
TEST_F(PublishWindows, ExportAsksForMoreOrWarnsWithTheBitsText)
{
    profile(1, "P1");
    auto w = window();
    ScriptedDialogs dialogs;
    // The answer is set up before the call that opens the dialog, since the call returns only once
    // the dialog is answered. The expected text may be just a part of the message; here it breaks
    // off within a sentence.
    dialogs.answer(platform::Button::Yes, "Die html- bzw. txt-Datei(en) wurden erzeugt.\r\nSollen jetzt weitere");
    w->exportCurrent();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "plan.html"));
    // Changed in the window's own profile, because the window has already taken its settings from
    // ini. 51 days are refused by exportCurrent() and exportAll() alike, and the value must go
    // back to 1 before the last export can succeed.
    w->profiles().profile(1).Tagezahl = 51;
    // The literal is split after \xDF because a hex escape takes in all hex digits that follow,
    // and the "e" of "er" would count as one.
    dialogs.answer(platform::Button::Ok, "Zu gro\xDF" "er Zeitraum!");
    w->exportCurrent();
    dialogs.answer(platform::Button::Ok, "Zu gro\xDF" "er Zeitraum!");
    w->exportAll();
    w->profiles().profile(1).Tagezahl = 1;
    // Nothing was to be sent: the question names the file and claims no transfer.
    dialogs.answer(platform::Button::No, "Die html- bzw. txt-Datei(en) wurden erzeugt.\r\n\r\n\"P1\": geschrieben " +
                                             (folder.path() / "plan.html").string() + "; nicht per FTP");
    w->exportAll();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->result(), QDialog::Accepted);
}

// A profile as a new settings file gives it: no upload until a server is named, and the layout
// named as the print commands name it. What is not found is named with the folders it was looked
// for in; the field says that a double click opens the chooser.
TEST_F(PublishWindows, NewProfileExportsLocallyWithALayoutNamedWithoutFolder)
{
    ini->WriteString("Export1", "TempPfad", folder.path().string() + "/");
    ini->WriteString("Export1", "Dateiname0", "plan.html");
    auto w = window();
    EXPECT_FALSE(w->box("MitftpCB")->isChecked());
    QLineEdit* layout = w->edit("dfedit");
    EXPECT_TRUE(layout->placeholderText().contains(QStringLiteral("Doppelklick")));
    EXPECT_TRUE(layout->toolTip().startsWith(QStringLiteral("Doppelklick zur Auswahl eines Druckformats")));
    EXPECT_TRUE(w->edit("Tempedit")->placeholderText().contains(QStringLiteral("Doppelklick")));

    // setText() does not emit textEdited, which Qt keeps for input by the user, so the pair of
    // calls stands for typing into the field.
    layout->setText(QStringLiteral("vert_kl"));
    layout->textEdited(QStringLiteral("vert_kl"));
    ScriptedDialogs dialogs;
    // The fixture saved only vert_st.ft in this folder, so vert_kl cannot be found there, neither
    // as typed nor with .ft added.
    dialogs.answer(platform::Button::Ok, "Das Druckformat wurde nicht gefunden\r\nDas Druckformat wurde nicht gefunden: "
                                         "vert_kl\rgesucht im Ordner " + folder.path().string());
    w->exportCurrent();
    EXPECT_NE(dialogs.transcript().find("(auch mit der Endung .ft)"), std::string::npos) << dialogs.transcript();

    // Found as vert_st.ft, because the fixture made its temporary folder the Programmordner and
    // saved the layout there.
    layout->setText(QStringLiteral("vert_st"));
    layout->textEdited(QStringLiteral("vert_st"));
    dialogs.answer(platform::Button::Yes, "Die html- bzw. txt-Datei(en) wurden erzeugt.\r\nSollen jetzt weitere");
    w->exportCurrent();
    EXPECT_NE(testing_support::readFile(folder.path() / "plan.html").find("</body></html>"), std::string::npos);

    // Ticked without a host: still only the local file, and the question says so.
    w->box("MitftpCB")->setChecked(true);
    dialogs.answer(platform::Button::Yes, "Ohne FTP-Hostrechner wurden die Dateien nur lokal gespeichert.");
    w->exportCurrent();
    w->reject();
    // The settings keep the name as it was typed, not the full path it was found under.
    EXPECT_EQ(ini->ReadString("Export1", "Druckformat", ""), "vert_st");
}

// Adds a local FTP server's settings to the profile. A test starts the server, calls uploading(),
// and then builds the window, since port and certificate are known only from the running server.
class PublishUploadWindows : public PublishWindows {
protected:
    // A fatal failure in SetUp() keeps GoogleTest from running the test body, so no test goes on
    // without its server. It counts as a failure, not as skipped, so that missing packages are
    // noticed.
    void SetUp() override
    {
        if (!testing_support::LoopbackFtpServerAvailable()) {
            FAIL() << "python3-pyftpdlib, python3-openssl or openssl is missing (tools/setup installs them)";
        }
    }
    // No password is written here; the tests type it into the window, which lets them check
    // afterwards that it did not end up in the settings.
    void uploading(const testing_support::LoopbackFtpServer& server)
    {
        profile(1, "Web");
        ini->WriteInteger("Export1", "MitFTP", 1);
        ini->WriteString("Export1", "Hostname", "127.0.0.1");
        ini->WriteInteger("Export1", "Port", server.port());
        ini->WriteString("Export1", "Username", "planer");
        ini->WriteInteger("Export1", "Passive", 1);
        ini->WriteString("Export1", "Zertifikate", server.certificate().string());
    }
};

TEST_F(PublishUploadWindows, BrowsingFoldersAndUploadingOffTheWindowsThread)
{
    testing_support::LoopbackFtpServer server(folder.path() / "srv", {});
    ASSERT_GT(server.port(), 0);
    std::filesystem::create_directories(server.root() / "web" / "plan");
    uploading(server);
    ini->WriteString("Export1", "ftpPfad", "/gibtsnicht");
    auto w = window();
    w->pages()->setCurrentIndex(0);
    w->edit("passwortedit")->setText(QStringLiteral("geheim"));
    w->edit("passwortedit")->textEdited(QStringLiteral("geheim"));
    w->browseFolders(); // the unknown folder gives way to the top
    EXPECT_EQ(w->edit("FTPPfadedit")->text(), QStringLiteral("/"));
    ASSERT_TRUE(w->folderList()->isVisible());
    // Entry 0 leads to the folder above and the subfolders follow from 1, so the single folder
    // "web" makes two entries. Opening 1 goes to /web, and opening 0 there leads back to /.
    ASSERT_EQ(w->folderList()->count(), 2);
    EXPECT_EQ(w->folderList()->item(1)->text(), QStringLiteral("web"));
    w->openListedFolder(1);
    EXPECT_EQ(w->edit("FTPPfadedit")->text(), QStringLiteral("/web"));
    EXPECT_EQ(w->folderList()->item(1)->text(), QStringLiteral("plan"));
    w->openListedFolder(0);
    EXPECT_EQ(w->edit("FTPPfadedit")->text(), QStringLiteral("/"));
    // Leaves the window in /web, which is where the upload below must put plan.html.
    w->openListedFolder(1);

    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Yes, "Die FTP-\xDC" "bertragung war erfolgreich");
    w->exportCurrent();
    EXPECT_EQ(testing_support::readFile(server.root() / "web" / "plan.html"),
              testing_support::readFile(folder.path() / "plan.html"));
    w->reject();
    // The default "(fehlt)" comes back only if the key does not exist, so a password written as an
    // empty text would be noticed as well.
    EXPECT_EQ(ini->ReadString("Export1", "Passwort", "(fehlt)"), "(fehlt)");
}

// A server with a certificate of its own: the export is refused with the German reason and the
// fingerprint to compare, and goes through once its certificate file is chosen.
TEST_F(PublishUploadWindows, UntrustedServerIsNamedWithItsFingerprintUntilItsCertificateIsChosen)
{
    testing_support::LoopbackFtpServer server(folder.path() / "srv", {});
    ASSERT_GT(server.port(), 0);
    uploading(server);
    // Takes back the certificate entered by uploading(), so that the first attempt meets a server
    // whose certificate is unknown.
    ini->DeleteKey("Export1", "Zertifikate");
    auto w = window();
    w->pages()->setCurrentIndex(0);
    w->edit("passwortedit")->setText(QStringLiteral("geheim"));
    w->edit("passwortedit")->textEdited(QStringLiteral("geheim"));
    EXPECT_TRUE(w->edit("zertifikatedit")->text().isEmpty());
    const std::string fingerprint = testing_support::CertificateFingerprint(server.certificate());
    // An empty fingerprint would reduce the search below to its heading, which would match without
    // any fingerprint in the message.
    ASSERT_FALSE(fingerprint.empty());

    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Die FTP-Verbindung konnte nicht hergestellt werden.\r\nDas Zertifikat des "
                                         "FTP-Servers \"127.0.0.1\" wird nicht als vertrauensw\xFCrdig anerkannt.");
    w->exportCurrent();
    EXPECT_NE(dialogs.transcript().find("Fingerabdruck (SHA-256) des Zertifikats:\r\n" + fingerprint),
              std::string::npos) << dialogs.transcript();
    EXPECT_FALSE(std::filesystem::exists(server.root() / "plan.html"));

    // The file dialog is answered under its name by a callback. It receives the dialog as void*,
    // casts it back to select the file, and returns the result code with which the dialog ends.
    dialogs.answerModal("OpenDialogCertificate", [&](void* d) {
        static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString(server.certificate().string()));
        return int(QDialog::Accepted);
    });
    w->chooseCertificate();
    EXPECT_EQ(platform::fromQString(w->edit("zertifikatedit")->text()), server.certificate().string());
    // The same window exports again, so the chosen certificate has to take effect without closing
    // and reopening it.
    dialogs.answer(platform::Button::Yes, "Die FTP-\xDC" "bertragung war erfolgreich");
    w->exportCurrent();
    EXPECT_EQ(testing_support::readFile(server.root() / "plan.html"), testing_support::readFile(folder.path() / "plan.html"));
    w->reject();
    EXPECT_EQ(ini->ReadString("Export1", "Zertifikate", ""), server.certificate().string());
}

// The mail dialog: a server with a certificate of its own is refused with the fingerprint until
// the file is chosen; the messages come from "Absender"; the run ends with its summary.
TEST_F(PublishWindows, MailDialogTrustsACertificateFileAndSendsFromTheSender)
{
    if (!testing_support::LoopbackMailServerAvailable()) {
        FAIL() << "python3-aiosmtpd or openssl is missing (tools/setup installs them)";
    }
    testing_support::LoopbackMailServer server(folder.path() / "smtp", {});
    ASSERT_GT(server.port(), 0);
    ini->WriteString("Mail", "Servername", "127.0.0.1");
    ini->WriteInteger("Mail", "Port", server.port());
    ini->WriteString("Mail", "Benutzername", "planer@schule.test");
    ini->WriteString("Mailadressen", "Sch", "schulz@schule.test");
    ini->WriteString("Mailadressen", "Kra", "kra@schule.test");
    TEPost2 dialog(nullptr, ctx, *day, *ini);
    dialog.show();
    // The settings hold no "Absender", so the field starts with the user name of the mail server.
    EXPECT_EQ(dialog.edit("Edit_Absender")->text(), QStringLiteral("planer@schule.test"));
    dialog.edit("Edit_Absender")->setText(QStringLiteral("vertretung@schule.test"));
    dialog.edit("Edit_Passwort")->setText(QStringLiteral("richtig"));
    const std::string fingerprint = testing_support::CertificateFingerprint(server.certificate());
    ASSERT_FALSE(fingerprint.empty());

    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Nicht alle Nachrichten konnten versandt werden.");
    dialog.informAll();
    const std::string refused = dialogs.transcript();
    // Sch comes first and fails on the certificate; Kra is then reported as not tried, so the run
    // does not repeat a failing connection for each teacher. The std::string wrappers give the
    // list one element type.
    for (const std::string& part : {std::string("0 Mails versandt."),
                                    std::string("Das Zertifikat des Mailservers \"127.0.0.1\" wird nicht als "
                                                "vertrauensw\xFCrdig anerkannt."),
                                    "Fingerabdruck (SHA-256) des Zertifikats:\r\n" + fingerprint,
                                    std::string("Kra: nicht versucht, weil der Versand zuvor scheiterte")})
        EXPECT_NE(refused.find(part), std::string::npos) << part << " in " << refused;
    EXPECT_TRUE(server.messages().empty());

    dialogs.answerModal("OpenDialogCertificate", [&](void* d) {
        static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString(server.certificate().string()));
        return int(QDialog::Accepted);
    });
    dialog.chooseCertificate();
    dialogs.answer(platform::Button::Ok, "2 Mails versandt.");
    dialog.informAll();
    ASSERT_EQ(server.messages().size(), 2u);
    for (const std::string& m : server.messages()) {
        EXPECT_NE(m.find("From: \"Vertretungsplan\" <vertretung@schule.test>"), std::string::npos) << m;
        // The sender differs from the login name here, and it stands in From itself rather than in
        // an added Reply-To.
        EXPECT_EQ(m.find("Reply-To"), std::string::npos) << m;
    }
    dialog.reject();
    EXPECT_EQ(ini->ReadString("Mail", "Absender", ""), "vertretung@schule.test");
    EXPECT_EQ(ini->ReadString("Mail", "Zertifikate", ""), server.certificate().string());
}

TEST_F(PublishWindows, MailDialogComposesSendsAndKeepsThePasswordOutOfTheFile)
{
    if (!testing_support::LoopbackMailServerAvailable()) {
        FAIL() << "python3-aiosmtpd or openssl is missing (tools/setup installs them)";
    }
    testing_support::LoopbackMailServer server(folder.path() / "smtp", {});
    ASSERT_GT(server.port(), 0);
    ini->WriteString("Mail", "Servername", "127.0.0.1");
    ini->WriteInteger("Mail", "Port", server.port());
    ini->WriteString("Mail", "Benutzername", "planer@schule.test");
    ini->WriteString("Mail", "Zertifikate", server.certificate().string());
    ini->WriteString("Mailadressen", "Sch", "schulz@schule.test");
    TEPost2 dialog(nullptr, ctx, *day, *ini);
    dialog.show();
    dialog.edit("Edit_Passwort")->setText(QStringLiteral("richtig"));
    // Row 1 is Sch and column 2 holds the addresses; Kra follows in row 2, as the entry typed
    // further down shows.
    dialog.addressGrid()->setCurrentCell(1, 2);
    dialog.composeForSelectedTeacher();
    EXPECT_EQ(dialog.pages()->currentIndex(), 1);
    EXPECT_EQ(dialog.edit("Edit_lk")->text(), QStringLiteral("Sch"));
    EXPECT_EQ(dialog.edit("Edit_betreff")->text(), QStringLiteral("Vertretungsplan 11.03.2024"));
    EXPECT_TRUE(dialog.text()->toPlainText().startsWith(QStringLiteral("Der Vertretungsplan vom 11.03.2024")));
    {
        // The block ends the scripted answers after this one run; closing the dialog and the call
        // without it get by without them.
        ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::Ok, "1 Mail versandt.\r\nKeine Nachricht erhielten:\r\n"
                                             "Kra: keine EMail-Adresse eingetragen");
        dialog.informAll();
        ASSERT_EQ(dialogs.messages().size(), 1u);
        // A teacher without an address is listed in the summary, but the run still counts as done
        // and is shown as information.
        EXPECT_EQ(dialogs.messages()[0].icon, platform::MessageIcon::Information);
    }
    ASSERT_EQ(server.messages().size(), 1u);
    EXPECT_NE(server.messages()[0].find("From: \"Vertretungsplan\" <planer@schule.test>"), std::string::npos);
    EXPECT_NE(server.messages()[0].find("Subject: Vertretungsplan 11.03.2024"), std::string::npos) << server.messages()[0];
    EXPECT_NE(server.messages()[0].find("Message-ID: <"), std::string::npos) << server.messages()[0];

    // An address typed for Kra is taken when the dialog closes; the password is not written.
    dialog.addressGrid()->item(2, 2)->setText(QStringLiteral("kra@schule.test"));
    dialog.reject();
    EXPECT_EQ(ini->ReadString("Mailadressen", "Kra", ""), "kra@schule.test");
    EXPECT_EQ(ini->ReadString("Mail", "Passwort", "(fehlt)"), "(fehlt)");
    // The password went to the credential store instead, under "smtp:", the user name, "@" and the
    // server name. The user name has an @ of its own, so the key contains two.
    EXPECT_EQ(store.read("smtp:planer@schule.test@127.0.0.1").value_or(""), "richtig");

    // Without the dialog: a wrong password fails and nothing is written.
    store.remove("smtp:planer@schule.test@127.0.0.1");
    // A marker: if the failing call wrote its mail settings, its own subject would replace
    // "vorher".
    ini->WriteString("Mail", "Betreff", "vorher");
    EXPECT_FALSE(MailDayPlanToTeachers(nullptr, ctx, *day, *ini, 2, false));
    EXPECT_EQ(ini->ReadString("Mail", "Betreff", ""), "vorher");
}

} // namespace
