// Mail over SMTP to a server the test starts on 127.0.0.1: what arrives, the German errors of a
// wrong certificate, a refused login and a server without encryption, and the header checks
// that refuse a message before anything is sent.
#include "platform/smtp_mail.h"

#include "support/german_text.h"
#include "support/smtp_loopback.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;
using testing_support::LoopbackMailServer;
using testing_support::TempDir;

namespace {

// Joins the lines of a mail, so that encoded text can be searched as one run wherever the mail
// wrapped it.
std::string WithoutLineBreaks(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
}

// Each test gets its own folder with the attachment in it. account() and message() describe a mail
// that goes through; the tests change single fields of them, so a failure has one cause.
class SmtpMailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // FAIL in SetUp also keeps the test body from running. Missing tools thus show as a
        // failure, not as a skipped test.
        if (!testing_support::LoopbackMailServerAvailable()) {
            FAIL() << "python3-aiosmtpd or openssl is missing (tools/setup installs them)";
        }
        testing_support::writeFile(dir / "Plan_MUE.pdf", "%PDF-1.4 Stundenplan MUE");
    }
    // The account trusts the server's own certificate through extraCaFile and has the right
    // password. The port belongs to the one server passed in, so every server needs an account of
    // its own.
    SmtpAccount account(const LoopbackMailServer& server) const
    {
        SmtpAccount a;
        a.server = "127.0.0.1";
        a.port = server.port();
        a.user = "planer@schule.test";
        a.password = "richtig";
        a.extraCaFile = server.certificate();
        return a;
    }
    // The attachment is the file SetUp wrote; both places must use the same name. Subject and body
    // are Windows-1252 text, where \xFC is one byte.
    MailMessage message() const
    {
        MailMessage m;
        m.fromName = "Stundenplanung";
        m.fromAddress = "planer@schule.test";
        m.to = "mueller@schule.test";
        m.replyTo = "mueller@schule.test";
        m.subject = "Stundenplan f\xFCr Frau M\xFCller";
        m.body = "Im Anhang befinden sich Informationen zum Stundenplan.\r\n\r\nDie Schulleitung";
        m.attachments.push_back({dir / "Plan_MUE.pdf", "Plan_MUE.pdf", "application/pdf"});
        return m;
    }
    TempDir dir;
};

TEST_F(SmtpMailTest, MessageArrivesOverStartTlsWithSubjectBodyAndAttachment)
{
    LoopbackMailServer server(dir / "server", {});
    // Without a port there is nothing to connect to, so the test stops here instead of reporting
    // errors that only follow from it.
    ASSERT_GT(server.port(), 0);
    const MailResult result = SendMail(account(server), message());
    ASSERT_TRUE(result) << result.error;
    const std::vector<std::string> received = server.messages();
    ASSERT_EQ(received.size(), 1u);
    const std::string& mail = received.front();
    // The server's record of a message starts with a line holding the recipient; the mail itself
    // comes after it.
    EXPECT_EQ(mail.substr(0, mail.find('\n')), "mueller@schule.test");
    EXPECT_NE(mail.find("Subject: =?UTF-8?B?U3R1bmRlbnBsYW4gZsO8ciBGcmF1IE3DvGxsZXI=?="), std::string::npos) << mail;
    EXPECT_NE(mail.find("From: \"Stundenplanung\" <planer@schule.test>"), std::string::npos) << mail;
    EXPECT_NE(mail.find("Reply-To: <mueller@schule.test>"), std::string::npos) << mail;
    EXPECT_NE(mail.find("Im Anhang befinden sich Informationen zum Stundenplan."), std::string::npos) << mail;
    EXPECT_NE(mail.find("filename=\"Plan_MUE.pdf\""), std::string::npos) << mail;
    EXPECT_NE(mail.find("Content-Type: application/pdf"), std::string::npos) << mail;
    // The attachment is encoded and may be wrapped at any point, so the search runs over the text
    // without line breaks.
    EXPECT_NE(WithoutLineBreaks(mail).find("JVBERi0xLjQgU3R1bmRlbnBsYW4gTVVF"), std::string::npos) << mail;
    EXPECT_EQ(mail.find("richtig"), std::string::npos) << "the password never travels in the message";
}

// Each failure names its cause in German and nothing arrives.
TEST_F(SmtpMailTest, WrongCertificateRefusedLoginAndPlainServerFailWithTheirCause)
{
    // Writes fremd.pem, the certificate file that cases below trust in place of the server's own.
    ASSERT_TRUE(testing_support::MakeCertificate(dir.path(), "fremd", "127.0.0.1"));
    struct Case {
        const char* name;
        bool plain;
        bool foreignCertificate;
        const char* password;
        const char* expected;
    } cases[] = {
        {"foreign certificate", false, true, "richtig", "Das Zertifikat des Mailservers \"127.0.0.1\" wird nicht als vertrauensw\xFCrdig anerkannt"},
        {"wrong password", false, false, "falsch", "hat die Anmeldung abgelehnt"},
        {"no encryption", true, false, "richtig", "bietet keine verschl\xFCsselte Verbindung (STARTTLS) an"},
    };
    // Every case starts a server in a folder of its own, so the check that nothing arrived cannot
    // see another case's mail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackMailServer server(dir / c.name, {.plain = c.plain});
        ASSERT_GT(server.port(), 0);
        SmtpAccount a = account(server);
        a.password = c.password;
        // Trusting only fremd.pem leaves the running server's certificate unknown. The wrong
        // password case keeps the right file, because the login is reached only after the
        // encrypted connection stands.
        if (c.foreignCertificate || c.plain)
            a.extraCaFile = dir / "fremd.pem";
        const MailResult result = SendMail(a, message());
        EXPECT_FALSE(result);
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << result.error;
        EXPECT_TRUE(testing_support::IsGermanOnly(result.error)) << result.error;
        EXPECT_TRUE(server.messages().empty());
    }
}

// The short connect bound covers the TCP connect alone: a server that answers a wrong password
// only after three seconds is reported as refusing the login, in German words only.
TEST_F(SmtpMailTest, ASlowlyRefusedLoginIsReportedAsRefusedNotAsATimeout)
{
    LoopbackMailServer server(dir / "slow", {.loginDelay = 3});
    ASSERT_GT(server.port(), 0);
    SmtpAccount a = account(server);
    // The bound of 2 seconds is shorter than the 3 seconds the login answer takes. If it covered
    // the whole exchange, the send would end as a timeout before the refusal came.
    a.connectTimeoutMs = 2000;
    a.password = "falsch";
    const MailResult result = SendMail(a, message());
    EXPECT_FALSE(result);
    // The flag is set for a refused login too, although the server was reached.
    EXPECT_TRUE(result.connection);
    // The whole text is compared, so nothing may be added to it, such as a message of the mail
    // library.
    EXPECT_EQ(result.error,
              "Der Mailserver \"127.0.0.1\" hat die Anmeldung abgelehnt: Benutzername oder Passwort ist falsch.");
    EXPECT_TRUE(server.messages().empty());
    // The right password through the same slow server goes through.
    a.password = "richtig";
    // The account still has the 2000 ms bound; only the password differs from the first try.
    const MailResult sent = SendMail(a, message());
    EXPECT_TRUE(sent) << sent.error;
    ASSERT_EQ(server.messages().size(), 1u);
    EXPECT_NE(server.messages().front().find("Message-ID: <"), std::string::npos) << "every mail has its own id";
}

TEST(MailHeaders, EveryMessageGetsItsOwnIdAtTheSendersDomain)
{
    // Both calls get the same sender, so the difference can come only from the id itself.
    const std::string first = MessageIdHeader("planer@schule.test");
    const std::string second = MessageIdHeader("planer@schule.test");
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.starts_with("Message-ID: <")) << first;
    // The text ends with the bracket, so the header is returned without a line break.
    EXPECT_TRUE(first.ends_with("@schule.test>")) << first;
    // A sender without an @ has no domain to take, and localhost stands in.
    EXPECT_TRUE(MessageIdHeader("kein Absender").ends_with("@localhost>"));
    EXPECT_TRUE(IsSafeHeaderValue(first));
}

// A server with a certificate of its own is refused, in German and with the fingerprint the
// user compares, until its certificate file is chosen; then the same message arrives.
TEST_F(SmtpMailTest, OwnCertificateIsRefusedWithItsFingerprintUntilItsFileIsChosen)
{
    LoopbackMailServer server(dir / "server", {});
    ASSERT_GT(server.port(), 0);
    const std::string fingerprint = testing_support::CertificateFingerprint(server.certificate());
    // A SHA-256 value has 32 bytes: 64 hex digits and 31 separators between the pairs make 95
    // characters.
    ASSERT_EQ(fingerprint.size(), 95u);

    SmtpAccount untrusted = account(server);
    // With no certificate file chosen, nothing vouches for the server's own certificate.
    untrusted.extraCaFile.clear();
    const MailResult refused = SendMail(untrusted, message());
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.connection);
    // The fingerprint comes back as a field of its own as well as inside the error text checked
    // below.
    EXPECT_EQ(refused.peerFingerprint, fingerprint);
    for (const char* part : {"Das Zertifikat des Mailservers \"127.0.0.1\" wird nicht als vertrauensw\xFCrdig anerkannt",
                             "selbst ausgestellt", "Fingerabdruck (SHA-256)", "Zertifikatsdatei"})
        EXPECT_NE(refused.error.find(part), std::string::npos) << part << " in " << refused.error;
    EXPECT_NE(refused.error.find(fingerprint), std::string::npos) << refused.error;
    // The library's English wording must not show through in the German message.
    EXPECT_EQ(refused.error.find("SSL certificate problem"), std::string::npos) << refused.error;
    EXPECT_TRUE(server.messages().empty());

    const MailResult accepted = SendMail(account(server), message());
    ASSERT_TRUE(accepted) << accepted.error;
    // One message in all: the refused attempt before it left nothing on the same server.
    EXPECT_EQ(server.messages().size(), 1u);
}

// A line break in any header value, or an address that is no plain address, refuses the
// message before a connection is made (the port given here has no server).
TEST(SmtpMailChecks, HeaderWithALineBreakOrABadAddressIsRefused)
{
    // Each spoil function breaks one field of a valid message. It is a plain function pointer, so
    // the lambdas must not capture anything.
    struct Case {
        const char* name;
        void (*spoil)(MailMessage&);
        const char* expected;
    } cases[] = {
        {"subject", [](MailMessage& m) { m.subject = "Plan\r\nBcc: alle@schule.test"; }, "Zeilenumbruch"},
        {"sender name", [](MailMessage& m) { m.fromName = "Schule\nX-Spam: ja"; }, "Zeilenumbruch"},
        {"recipient", [](MailMessage& m) { m.to = "a@schule.test\r\nRCPT TO:<b@c.de>"; }, "Zeilenumbruch"},
        {"recipient list", [](MailMessage& m) { m.to = "a@schule.test, b@schule.test"; }, "Empf\xE4ngeradresse"},
        {"recipient bracket", [](MailMessage& m) { m.to = "a@schule.test>"; }, "Empf\xE4ngeradresse"},
        {"empty recipient", [](MailMessage& m) { m.to.clear(); }, "Empf\xE4ngeradresse"},
        {"sender", [](MailMessage& m) { m.fromAddress = "planer"; }, "Absenderadresse"},
        {"attachment name", [](MailMessage& m) { m.attachments[0].name = "a\"b.pdf"; }, "Anhangs"},
        {"missing attachment", [](MailMessage& m) { m.attachments[0].file = "/gibt/es/nicht.pdf"; }, "kann nicht gelesen"},
    };
    TempDir dir;
    testing_support::writeFile(dir / "a.pdf", "%PDF");
    for (const Case& c : cases) {
        // The message is built anew for each case, so the damage of one does not carry over to the
        // next.
        MailMessage m;
        m.fromAddress = "planer@schule.test";
        m.to = "a@schule.test";
        m.subject = "Plan";
        m.attachments.push_back({dir / "a.pdf", "a.pdf", "application/pdf"});
        c.spoil(m);
        SmtpAccount a;
        a.server = "127.0.0.1";
        a.port = 9; // nothing listens; a check that let the message through would report no connection
        const MailResult result = SendMail(a, m);
        EXPECT_FALSE(result) << c.name;
        // The error must name the spoiled field or its fault; a failed connection to the port
        // would not contain these words.
        EXPECT_NE(result.error.find(c.expected), std::string::npos) << c.name << ": " << result.error;
    }
    // A server name with a path, with a blank, empty or with a leading dash is refused, and the
    // error names the mail server.
    for (const char* server : {"mail.schule.test/pfad", "mail schule", "", "-x"}) {
        SmtpAccount a;
        a.server = server;
        MailMessage m;
        // Both addresses are valid, so the address checks cannot be what refuses the message.
        m.fromAddress = m.to = "a@schule.test";
        EXPECT_NE(SendMail(a, m).error.find("Mailservers"), std::string::npos) << server;
    }
}

TEST(SmtpMailChecks, HeaderTextIsEncodedOnlyWhenItIsNotPlainAscii)
{
    EXPECT_EQ(EncodeHeaderText("Stundenplan 10b"), "Stundenplan 10b");
    // One character outside ASCII is enough to encode the whole text, its plain letters included.
    EXPECT_EQ(EncodeHeaderText("M\xFCller"), "=?UTF-8?B?TcO8bGxlcg==?=");
    // A long subject is split into words short enough for one header line each.
    const std::string words = EncodeHeaderText(std::string(40, '\xE4'));
    std::size_t start = 0;
    int count = 0;
    while (start < words.size()) {
        // The last word has no blank after it; find then gives npos, and min turns that into the
        // end of the text.
        const std::size_t end = std::min(words.find(' ', start), words.size());
        EXPECT_LE(end - start, 75u);
        EXPECT_EQ(words.substr(start, 10), "=?UTF-8?B?");
        // Skips the blank between words. After the last word start lies past the end, which ends
        // the loop.
        start = end + 1;
        ++count;
    }
    // The 40 characters are 80 bytes in UTF-8. Of the 75 characters a word may have, 12 are its
    // frame, and the 63 left hold 60 of Base64, which is 45 bytes. One word is too short, two are
    // enough.
    EXPECT_EQ(count, 2);
}

} // namespace
