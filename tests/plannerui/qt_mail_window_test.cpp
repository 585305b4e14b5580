// The mail window against a mail server the test starts on 127.0.0.1: a teacher's timetable
// arrives as an HTML page with the German subject and text, the questions and warnings on the way,
// the password asked once per session when no keychain answers, and what closing keeps.
#include "plannerui/qt_mail_window.h"
#include "printing/html_output.h"
#include "printing/qt_field_dialog.h"

#include "planfile/plan_loading.h"
#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "platform/credential_store.h"
#include "platform/cp1252.h"
#include "platform/qt_text.h"
#include "support/scripted_dialogs.h"
#include "support/smtp_loopback.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

using namespace korva;
using platform::Button;
using testing_support::LoopbackMailServer;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// The example school lies outside the fixtures folder, two levels up from it.
const fs::path kExamples = fs::path(testing_support::fixturesDir()) / ".." / ".." / "examples";

// The file attached to a received message, as it was sent.
std::string AttachedFile(const std::string& message, const fs::path& folder)
{
    // The server's record starts with a line holding the recipient, which is not part of the
    // message and is cut off. Without a line break find gives npos, and npos + 1 wraps to 0, so
    // the whole text is written.
    testing_support::writeFile(folder / "post.eml", message.substr(message.find('\n') + 1));
    // Python's mail parser walks the parts and writes the decoded content of a part that has a
    // file name. Several attachments would overwrite one another, so the last one would be
    // returned.
    const std::string extract =
        "/usr/bin/python3 -c \"import email,sys\n"
        "m = email.message_from_binary_file(open(sys.argv[1], 'rb'))\n"
        "for p in m.walk():\n"
        "    if p.get_filename():\n"
        "        open(sys.argv[2], 'wb').write(p.get_payload(decode=True))\" '"
        + (folder / "post.eml").string() + "' '" + (folder / "anhang.bin").string() + "'";
    // A failed extraction gives an empty page, on which the caller's search for "<head>" then
    // fails.
    if (std::system(extract.c_str()) != 0)
        return {};
    return testing_support::readFile(folder / "anhang.bin");
}

// Sets up a plan, an ini file in a temporary folder that plays the program folder, and a
// credential store in memory. Tests that send mail start their own server and call useServer
// before they create the window.
class MailWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Missing tools fail the test instead of skipping it, and this also holds for the tests
        // that start no server.
        if (!testing_support::LoopbackMailServerAvailable()) {
            FAIL() << "python3-aiosmtpd or openssl is missing (tools/setup installs them)";
        }
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanFile(plan, kExamples / "Lindenpark.BAL", &messages));
        fs::copy_file(kExamples / "Lehrerplan.ft", dir / "lplan.ft");
        ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
        // The store is a member of the fixture while the pointer to it is global, so the previous
        // one is remembered here and put back in TearDown before the member is destroyed.
        m_previous = platform::setCredentialStore(&store);
        // Session passwords and the selected teachers outlive a window and a test. They are
        // cleared on both sides so that the order of the tests does not matter.
        MailPasswords::ForgetSession();
        MailSelectedTeachers() = {};
    }
    void TearDown() override
    {
        platform::setCredentialStore(m_previous);
        MailPasswords::ForgetSession();
        MailSelectedTeachers() = {};
    }
    // The settings of an account on the server, the password in the store.
    void useServer(const LoopbackMailServer& server)
    {
        ini->WriteString(kMailSection, "Servername", "127.0.0.1");
        ini->WriteInteger(kMailSection, "Port", server.port());
        ini->WriteString(kMailSection, "Benutzername", "planer@schule.test");
        ini->WriteString(kMailSection, "Betreff", "Stundenplan f\xFCr das zweite Halbjahr");
        ini->WriteString(kMailSection, "Zertifikate", server.certificate().string());
        // Teacher 1 is the one who gets an address here; the tests use teacher 2 as the chosen
        // teacher without one.
        ini->WriteString(kMailAddressSection, teacher(1), "eins@schule.test");
        std::string error;
        // The password is kept for the account as read back from the ini file, so the server, port
        // and user name must have been written before this call.
        MailPasswords::Keep(ReadMailSettings(*ini, dir.path()), "richtig", error);
    }
    // The short name serves as the key in the address section and as the name shown in the
    // warnings.
    std::string teacher(int t) const { return plan.teacher(static_cast<std::size_t>(t))->Kuerzel.str(); }
    // Adds to the global selection without clearing it, so a second call in the same test would
    // extend the first.
    static void select(std::initializer_list<std::size_t> teachers)
    {
        for (std::size_t t : teachers)
            IncludeSetMember(t, MailSelectedTeachers());
    }

    tdaten2 plan;
    TempDir dir;
    std::unique_ptr<tnewinifile> ini;
    platform::MemoryCredentialStore store;
    ScriptedDialogs dialogs;

private:
    platform::CredentialStore* m_previous = nullptr;
};

TEST_F(MailWindowTest, TimetableArrivesAsHtmlWithSubjectAndText)
{
    LoopbackMailServer server(dir / "server", {});
    ASSERT_GT(server.port(), 0);
    useServer(server);
    // The school's stylesheet in the folder for temporary files (here the program folder).
    const std::string css = "td { color: #336699; } /* Lindenpark */";
    testing_support::writeFile(dir / "korva.css", css);
    select({1, 2});
    TEPost window(nullptr, plan, *ini, dir.path());
    EXPECT_NE(platform::fromQString(window.lehrerlabel->text()), "---");

    // Teacher 2 has no address: "No" sends nothing, "Yes" sends to teacher 1 alone.
    dialogs.answer(Button::No, "Emailadresse:\r" + teacher(2) + " ; \rDennoch fortsetzen?");
    window.bt_senden->click();
    EXPECT_TRUE(server.messages().empty());
    // Two answers are queued because the second click leads to two dialogs in a row: the question
    // about teacher 2, then the report. A fragment of the text is enough to match, as the same
    // question was given at greater length above.
    dialogs.answer(Button::Yes, "Dennoch fortsetzen?");
    dialogs.answer(Button::Ok, "1 Mail versandt.");
    window.bt_senden->click();
    // Nothing pending means that both expected dialogs really appeared.
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(dialogs.messages().back().icon, platform::MessageIcon::Information);

    const std::vector<std::string> received = server.messages();
    ASSERT_EQ(received.size(), 1u) << dialogs.transcript();
    const std::string& mail = received.front();
    EXPECT_EQ(mail.substr(0, mail.find('\n')), "eins@schule.test");
    // The subject contains an umlaut, and mail headers carry such text encoded, so the expected
    // value goes through the same encoder.
    EXPECT_NE(mail.find("Subject: " + platform::EncodeHeaderText("Stundenplan f\xFCr das zweite Halbjahr")), std::string::npos)
        << mail;
    EXPECT_NE(mail.find("Im Anhang befinden sich Informationen zum Stundenplan."), std::string::npos) << mail;
    EXPECT_NE(mail.find("Die Schulleitung"), std::string::npos) << mail;
    EXPECT_NE(mail.find("filename=\"" + MailAttachmentName(teacher(1)) + "\""), std::string::npos) << mail;
    EXPECT_NE(mail.find("text/html"), std::string::npos) << mail;
    const std::string page = AttachedFile(mail, dir.path());
    // The plan is headed with the teacher's name; the stylesheet is in the page.
    const auto name = [&](std::size_t t) {
        // The names are encoded as HTML before the search, because a name with an umlaut or a
        // special character would not appear in the page as it stands in the plan.
        HtmlOutput encoding;
        return HtmlEncodeText(encoding, plan.teacher(t)->Name.str(), false, false);
    };
    EXPECT_NE(page.find("<head>"), std::string::npos) << page.substr(0, 300);
    EXPECT_NE(page.find(name(1)), std::string::npos) << page;
    EXPECT_EQ(page.find(name(2)), std::string::npos) << "only the one teacher's plan";
    // The stylesheet's content must stand in the page itself and the link to korva.css must be
    // gone, since the recipient gets the page without the file beside it.
    EXPECT_NE(page.find("<style type=\"text/css\">" + css + "</style>"), std::string::npos) << page.substr(0, 400);
    EXPECT_EQ(page.find("href=\"korva.css\""), std::string::npos);
    // Sent, the page is gone: no timetable is left in the program folder, nor a folder for it.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
        EXPECT_NE(entry.path().extension(), ".html") << entry.path();
        // rfind with position 0 gives 0 when the name starts with the prefix and npos otherwise,
        // so this is a test for "does not start with".
        EXPECT_EQ(entry.path().filename().string().rfind(kMailFolderPrefix, 0), std::string::npos) << entry.path();
    }
}

// "Absenden" without a teacher to send to says so, whether none is chosen or the chosen one
// has no address; nothing is sent.
TEST_F(MailWindowTest, SendingWithoutATeacherToSendToSaysSo)
{
    LoopbackMailServer server(dir / "server", {});
    ASSERT_GT(server.port(), 0);
    useServer(server);
    TEPost window(nullptr, plan, *ini, dir.path());
    dialogs.answer(Button::Ok, kNoTeacherToSendToText);
    window.bt_senden->click();
    EXPECT_EQ(dialogs.pending(), 0u);

    // Chosen while the window is already open: the click reads the selection afresh. Teacher 2 has
    // no address, so the question comes first, and after "Yes" nobody is left to send to.
    select({2});
    dialogs.answer(Button::Yes, "Dennoch fortsetzen?");
    dialogs.answer(Button::Ok, kNoTeacherToSendToText);
    window.bt_senden->click();
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_TRUE(server.messages().empty());
}

// A server without encryption and an address with a line break are refused; the warning names
// the teacher and the cause, and nothing arrives.
TEST_F(MailWindowTest, PlainServerAndALineBreakInTheAddressAreRefused)
{
    LoopbackMailServer plain(dir / "plain", {.plain = true});
    ASSERT_GT(plain.port(), 0);
    useServer(plain);
    // Without a certificate file the setup does not depend on the encrypted server's key; what the
    // warning has to name is the missing STARTTLS.
    ini->DeleteKey(kMailSection, "Zertifikate");
    select({1});
    {
        // The block ends the first window before useServer below writes the second server's port
        // and certificate file into the same ini object.
        TEPost window(nullptr, plan, *ini, dir.path());
        dialogs.answer(Button::Ok, "konnte die Nachricht nicht versandt werden:\r\n" + teacher(1) + " ; ");
        window.bt_senden->click();
        EXPECT_NE(dialogs.messages().back().text.find("STARTTLS"), std::string::npos) << dialogs.transcript();
        EXPECT_TRUE(plain.messages().empty());
    }

    LoopbackMailServer server(dir / "server", {});
    useServer(server);
    TEPost window(nullptr, plan, *ini, dir.path());
    // Row 0, column 2 holds the address used for teacher 1. A mail header ends at a line break, so
    // the rest of this text would count as a header of its own if it were passed on.
    window.grid_adressen->item(0, 2)->setText(QStringLiteral("eins@schule.test\r\nBcc: alle@schule.test"));
    dialogs.answer(Button::Ok, "Zeilenumbruch");
    window.bt_senden->click();
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_TRUE(server.messages().empty());
}

// A server with a certificate of its own is refused, in German and with the fingerprint to
// compare, until its file is chosen under "Zertifikatsdatei"; the message then comes from
// "Absender", and both settings are kept on closing.
TEST_F(MailWindowTest, OwnCertificateIsRefusedUntilItsFileIsChosenAndTheMailComesFromTheSender)
{
    LoopbackMailServer server(dir / "server", {});
    ASSERT_GT(server.port(), 0);
    useServer(server);
    ini->DeleteKey(kMailSection, "Zertifikate");
    const std::string fingerprint = testing_support::CertificateFingerprint(server.certificate());
    // A SHA-256 value has 32 bytes: 64 hexadecimal digits and 31 separators between the pairs make
    // 95 characters.
    ASSERT_EQ(fingerprint.size(), 95u);
    select({1});
    TEPost window(nullptr, plan, *ini, dir.path());
    EXPECT_EQ(platform::fromQString(window.Edit_Absender->text()), "planer@schule.test") << "the user name by default";
    EXPECT_TRUE(window.Edit_Zertifikat->text().isEmpty());
    // Differs from the user name, so that the checks on the received mail can tell which of the
    // two was used.
    window.Edit_Absender->setText(QStringLiteral("stundenplan@schule.test"));

    dialogs.answer(Button::Ok, "konnte die Nachricht nicht versandt werden:\r\n" + teacher(1) + " ; ");
    window.bt_senden->click();
    ASSERT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
    const std::string warning = dialogs.messages().back().text;
    for (const std::string& part : {std::string("Das Zertifikat des Mailservers \"127.0.0.1\" wird nicht als vertrauensw\xFCrdig anerkannt"),
                                    std::string("Fingerabdruck (SHA-256)"), fingerprint, std::string("\"Zertifikatsdatei\"")})
        EXPECT_NE(warning.find(part), std::string::npos) << part << " in " << warning;
    EXPECT_TRUE(server.messages().empty());

    // The script finds the dialog by its object name, chooses the file in it and returns the
    // result the dialog would give on OK.
    dialogs.answerModal("OpenDialogCertificate", [&](void* d) {
        static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString(server.certificate().string()));
        return int(QDialog::Accepted);
    });
    window.bt_zertifikat->click();
    EXPECT_EQ(platform::fromQString(window.Edit_Zertifikat->text()), server.certificate().string());
    dialogs.answer(Button::Ok, "1 Mail versandt.");
    window.bt_senden->click();
    EXPECT_EQ(dialogs.pending(), 0u);
    // One message from the refused attempt and one from the successful attempt, nothing in
    // between.
    ASSERT_EQ(dialogs.messages().size(), 2u) << "no second warning: " << dialogs.transcript();
    EXPECT_EQ(dialogs.messages().back().icon, platform::MessageIcon::Information);
    const std::vector<std::string> received = server.messages();
    ASSERT_EQ(received.size(), 1u) << dialogs.transcript();
    const std::string& mail = received.front();
    EXPECT_EQ(mail.substr(0, mail.find('\n')), "eins@schule.test");
    EXPECT_NE(mail.find("From: \"" + std::string(kDefaultMailSenderName) + "\" <stundenplan@schule.test>"), std::string::npos)
        << mail;
    // The login name must not show up anywhere in the message, neither as sender nor as a reply
    // address.
    EXPECT_EQ(mail.find("planer@schule.test"), std::string::npos) << mail;
    EXPECT_EQ(mail.find("Reply-To"), std::string::npos) << mail;

    window.close();
    // Closing writes the fields into the ini object; they are read back from there without saving
    // the file.
    EXPECT_EQ(ini->ReadString(kMailSection, "Absender", ""), "stundenplan@schule.test");
    EXPECT_EQ(ini->ReadString(kMailSection, "Zertifikate", ""), server.certificate().string());
}

// Without a keychain the password is asked once and kept for the session, never in the file.
TEST_F(MailWindowTest, PasswordIsAskedOncePerSessionWithoutAKeychain)
{
    // Stands for a system without a keychain. It is declared before the window and therefore
    // outlives it.
    platform::MemoryCredentialStore none(false);
    platform::setCredentialStore(&none);
    LoopbackMailServer server(dir / "server", {});
    useServer(server);
    // useServer has just handed over the password, and whatever the session kept of it has to go,
    // or the window would have no reason to ask.
    MailPasswords::ForgetSession();
    select({1});
    TEPost window(nullptr, plan, *ini, dir.path());
    dialogs.answerModal(kMailPasswordDialogName, [](void* w) {
        auto& dialog = *static_cast<QInputDialog*>(w);
        // The input must be masked while it is typed.
        EXPECT_EQ(dialog.textEchoMode(), QLineEdit::Password);
        dialog.setTextValue(QStringLiteral("richtig"));
        return int(QDialog::Accepted);
    });
    dialogs.answer(Button::Ok, "1 Mail versandt.").answer(Button::Ok, "1 Mail versandt.");
    window.bt_senden->click();
    window.bt_senden->click();
    // Two mails were sent but the list of modal dialogs has one entry: the second click took the
    // password from the session.
    EXPECT_EQ(dialogs.modals(), std::vector<std::string>{kMailPasswordDialogName});
    EXPECT_EQ(server.messages().size(), 2u) << dialogs.transcript();
    window.close();
    // Saved first, so that the search below reads what really reaches the disk.
    ASSERT_TRUE(ini->Save());
    EXPECT_EQ(testing_support::readFile(dir / "korva0.ini").find("richtig"), std::string::npos);
}

TEST_F(MailWindowTest, CreateShowsTheFirstSelectedTeachersMessage)
{
    TEPost window(nullptr, plan, *ini, dir.path());
    dialogs.answer(Button::Ok, kNoTeacherWithAddressText);
    window.bt_erzeugen->click();
    EXPECT_EQ(dialogs.pending(), 0u);

    // useServer is not called here, so teacher 3 is the one with an address. With 2 and 3
    // selected, teacher 2 is passed over and the message shown is the one for 3.
    ini->WriteString(kMailAddressSection, teacher(3), "drei@schule.test");
    TEPost second(nullptr, plan, *ini, dir.path());
    select({2, 3});
    second.Memo1->setPlainText(QStringLiteral("Bitte beachten Sie die neue Aufsicht."));
    second.bt_erzeugen->click();
    EXPECT_EQ(platform::fromQString(second.Edit_lk->text()), teacher(3));
    EXPECT_EQ(platform::fromQString(second.Edit_adresse->text()), "drei@schule.test");
    EXPECT_TRUE(second.Memo_Text->toPlainText().contains(QStringLiteral("Bitte beachten Sie die neue Aufsicht.")));
    const fs::path attachment = platform::fromQString(second.Edit_Anhang->text());
    EXPECT_EQ(attachment.filename(), MailAttachmentName(teacher(3)));
    // The page lies in a folder of its own directly below the program folder, so two steps up lead
    // back to it.
    EXPECT_EQ(attachment.parent_path().parent_path(), dir.path());
    // The timetable's folder must give no rights to the group or to others; the mask picks out
    // exactly those bits.
    EXPECT_EQ(fs::status(attachment.parent_path()).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    EXPECT_TRUE(fs::exists(attachment)) << "the page stays for the user to read";
    second.close();
    EXPECT_FALSE(fs::exists(attachment.parent_path())) << "closing the window takes the page and its folder away";
}

} // namespace

namespace {

// The layout chosen by double click: a bare name in the program folder, the full path elsewhere.
TEST_F(MailWindowTest, LayoutChosenByDoubleClick)
{
    fs::create_directories(dir / "eigene");
    fs::copy_file(dir / "lplan.ft", dir / "eigene" / "plan.ft");
    TEPost window(nullptr, plan, *ini, dir.path());
    // Pairs of the file picked and the text expected. The first lies directly in the program
    // folder and loses its path, the second lies one level deeper and keeps it.
    const std::pair<fs::path, std::string> cases[] = {{dir / "lplan.ft", "lplan.ft"},
                                                      {dir / "eigene" / "plan.ft", (dir / "eigene" / "plan.ft").string()}};
    for (const auto& [file, shown] : cases) {
        // The init capture gives the lambda its own copy of the path.
        dialogs.answerModal("OpenDialog1", [file = file](void* w) {
            static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString(file.string()));
            return int(QDialog::Accepted);
        });
        window.Edit_DruckformatDblClick();
        EXPECT_EQ(platform::fromQString(window.Edit_Druckformat->text()), shown);
    }
    window.close();
    // The last choice is the one that closing keeps, here with its full path.
    EXPECT_EQ(ini->ReadString(kMailSection, "Druckformat", ""), (dir / "eigene" / "plan.ft").string());
}

} // namespace

// The start and end texts take fields and conditions over teachers and the system only.
TEST_F(MailWindowTest, FieldsAndConditionsGoIntoTheirText)
{
    TEPost window(nullptr, plan, *ini, dir.path());
    window.Edit_endtext->setText(QStringLiteral("Gru\u00df "));
    // The field is inserted at the cursor, so "Gruß " becomes "Gruß {System:Schulname}".
    window.Edit_endtext->setCursorPosition(window.Edit_endtext->text().size());
    dialogs.answerModal(kFieldDialogFormName, [](void* d) {
        auto& dialog = *static_cast<Tdfeldein*>(d);
        EXPECT_EQ(dialog.logic().mode(), kFieldDialogField | kFieldDialogSubstitution);
        EXPECT_EQ(dialog.logic().items(), (std::vector<std::string>{"Lehrer:", "System:"}));
        // Choosing takes two steps: the group first, then the word within it. The button's handler
        // then closes the dialog, whose result is passed on.
        EXPECT_TRUE(dialog.chooseWord("System:"));
        EXPECT_TRUE(dialog.chooseWord("Schulname"));
        dialog.BitBtn1Click();
        return dialog.result();
    });
    window.findChild<QPushButton*>(QStringLiteral("SpeedButton1"))->click();
    EXPECT_EQ(window.Edit_endtext->text(), QString::fromUtf8("Gru\u00df {System:Schulname}"));
    const QString before = window.Edit_starttext->text();
    dialogs.answerModal(kFieldDialogFormName, [](void* d) {
        auto& dialog = *static_cast<Tdfeldein*>(d);
        // This button asks for a condition where the other one asked for a field; both add the
        // substitution flag.
        EXPECT_EQ(dialog.logic().mode(), kFieldDialogCondition | kFieldDialogSubstitution);
        return int(QDialog::Rejected);
    });
    window.findChild<QPushButton*>(QStringLiteral("SpeedButton8"))->click();
    EXPECT_EQ(window.Edit_starttext->text(), before); // cancelled: nothing inserted
}
