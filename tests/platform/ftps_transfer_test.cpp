// Files to an FTP server that the test starts on 127.0.0.1: an upload arrives whole over TLS,
// one login serves several files, folders are listed with MLSD or LIST, and a server without
// TLS, a certificate of another authority or a wrong password are refused. Names that could
// leave their folder never reach a URL.
#include "platform/ftps_transfer.h"
#include "platform/cp1252.h"

#include "support/ftps_loopback.h"
#include "support/german_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;
using testing_support::LoopbackFtpServer;
using testing_support::TempDir;

namespace {

// Gives each test its own temporary folder and an account that works. Missing tools make the test
// fail instead of being skipped; a fatal failure in SetUp keeps the test body from running.
class FtpsTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testing_support::LoopbackFtpServerAvailable()) {
            FAIL() << "python3-pyftpdlib, python3-openssl or openssl is missing (tools/setup installs them)";
        }
    }
    // Builds a login that the test server accepts, trusting that server's own certificate. Tests
    // for refusals copy it and spoil a single field, so the cause of the failure is certain.
    FtpsAccount account(const LoopbackFtpServer& server) const
    {
        FtpsAccount a;
        a.host = "127.0.0.1";
        a.port = server.port();
        a.user = "planer";
        a.password = "geheim";
        a.extraCaFile = server.certificate();
        a.timeoutMs = 30000;
        return a;
    }
    TempDir dir;
};

TEST_F(FtpsTransferTest, UploadArrivesWholeAndReplacesTheOldFile)
{
    LoopbackFtpServer server(dir / "srv", {});
    ASSERT_GT(server.port(), 0);
    std::filesystem::create_directories(server.root() / "plan");
    testing_support::writeFile(server.root() / "plan" / "heute.html", "alt");
    std::string content;
    // The rows come to 608890 bytes: 26 fixed characters in each of 20000 rows and 88890 digits.
    // That is far more than one network packet, so a cut or reordered transfer would show.
    for (int i = 0; i < 20000; ++i)
        content += "<tr><td>Zeile " + std::to_string(i) + "</td></tr>\r\n";
    testing_support::writeFile(dir / "heute.html", content);

    FtpsConnection connection;
    std::uint64_t lastDone = 0;
    const FtpResult r = connection.Upload(account(server), "plan", "heute.html", dir / "heute.html",
                                          [&](std::uint64_t done, std::uint64_t) {
                                              // Keeps the highest count reported, so a later call
                                              // with a smaller number does no harm. Returning true
                                              // lets the upload go on.
                                              lastDone = std::max(lastDone, done);
                                              return true;
                                          });
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(testing_support::readFile(server.root() / "plan" / "heute.html"), content);
    EXPECT_EQ(lastDone, content.size());
}

TEST_F(FtpsTransferTest, SeveralFilesGoOverOneLoginAndAbsoluteFoldersWork)
{
    LoopbackFtpServer server(dir / "srv", {});
    ASSERT_GT(server.port(), 0);
    std::filesystem::create_directories(server.root() / "a b");
    testing_support::writeFile(dir / "eins.html", "1");
    testing_support::writeFile(dir / "zwei.txt", "2");
    FtpsConnection connection;
    // The leading slash makes the folder absolute, and the blank in its name has to survive the
    // way through the URL.
    ASSERT_TRUE(connection.Upload(account(server), "/a b", "eins.html", dir / "eins.html"));
    ASSERT_TRUE(connection.Upload(account(server), "/a b", "zwei.txt", dir / "zwei.txt"));
    EXPECT_EQ(testing_support::readFile(server.root() / "a b" / "eins.html"), "1");
    EXPECT_EQ(testing_support::readFile(server.root() / "a b" / "zwei.txt"), "2");
    // Both uploads pass a newly built account, so the login is reused because the values agree,
    // not because it is the same object.
    EXPECT_EQ(server.sessions(), 1);
    // Close() ends the login but leaves the object usable: the next upload logs in again, which
    // raises the count to 2.
    connection.Close();
    ASSERT_TRUE(connection.Upload(account(server), "/a b", "eins.html", dir / "eins.html"));
    EXPECT_EQ(server.sessions(), 2);
}

TEST_F(FtpsTransferTest, ListsFoldersWithAndWithoutMlsd)
{
    // The server offers MLSD in the first round and not in the second, where the client must get
    // the same result from LIST.
    for (const bool mlsd : {true, false}) {
        SCOPED_TRACE(mlsd ? "MLSD" : "LIST");
        TempDir here;
        LoopbackFtpServer server(here / "srv", {.mlsd = mlsd});
        ASSERT_GT(server.port(), 0);
        std::filesystem::create_directories(server.root() / "htdocs" / "Plan 2024");
        std::filesystem::create_directories(server.root() / "htdocs" / "alt");
        testing_support::writeFile(server.root() / "htdocs" / "index.html", "x");
        FtpsConnection connection;
        std::vector<std::string> folders;
        const FtpResult r = connection.ListFolders(account(server), "/htdocs", folders);
        ASSERT_TRUE(r) << r.error;
        // The order of a listing is up to the server. Sorting by bytes puts the capital P before
        // the small a, as expected below; index.html is a file and must be missing.
        std::sort(folders.begin(), folders.end());
        EXPECT_EQ(folders, (std::vector<std::string>{"Plan 2024", "alt"}));
        // A folder that does not exist must be an error, so that it cannot be taken for an empty
        // one.
        EXPECT_FALSE(connection.ListFolders(account(server), "/gibtsnicht", folders));
    }
}

TEST_F(FtpsTransferTest, RefusesWhatIsNotSafe)
{
    LoopbackFtpServer server(dir / "srv", {});
    ASSERT_GT(server.port(), 0);
    LoopbackFtpServer plain(dir / "plain", {.plain = true});
    ASSERT_GT(plain.port(), 0);
    TempDir other;
    // This certificate names the same address as the server's, so the name fits and only the trust
    // in the issuer can fail.
    ASSERT_TRUE(testing_support::MakeCertificate(other.path(), "fremd", "127.0.0.1"));
    testing_support::writeFile(dir / "f.html", "x");

    struct Case {
        const char* what;
        FtpsAccount account;
        const char* expected;
    };
    FtpsAccount noTls = account(server);
    // Only the port changes: the login data are right, but the server behind it offers no TLS. The
    // upload must stop there instead of going on in plain text.
    noTls.port = plain.port();
    FtpsAccount foreignCa = account(server);
    foreignCa.extraCaFile = other / "fremd.pem";
    FtpsAccount wrongPassword = account(server);
    wrongPassword.password = "falsch";
    for (const Case& c : {Case{"no TLS", noTls, "keine verschl\xFCsselte Verbindung"},
                          Case{"foreign certificate", foreignCa, "Zertifikat"},
                          Case{"wrong password", wrongPassword, "Anmeldung abgelehnt"}}) {
        SCOPED_TRACE(c.what);
        // A new connection for each case, so no login from an earlier one can be reused.
        FtpsConnection connection;
        const FtpResult r = connection.Upload(c.account, "", "f.html", dir / "f.html");
        EXPECT_FALSE(r);
        EXPECT_NE(r.error.find(c.expected), std::string::npos) << r.error;
        EXPECT_TRUE(testing_support::IsGermanOnly(r.error)) << r.error;
    }
    // The error alone is not enough: nothing may have reached either server.
    EXPECT_FALSE(std::filesystem::exists(plain.root() / "f.html"));
    EXPECT_FALSE(std::filesystem::exists(server.root() / "f.html"));
}

// The short connect bound covers the TCP connect alone: a server that answers a wrong password
// only after three seconds is reported as refusing the login, in German words only; a folder
// that is not there is named so, without libcurl's English.
TEST_F(FtpsTransferTest, ASlowlyRefusedLoginIsReportedAsRefusedNotAsATimeout)
{
    LoopbackFtpServer server(dir / "slow", {.loginDelay = 3});
    ASSERT_GT(server.port(), 0);
    testing_support::writeFile(dir / "f.html", "x");
    FtpsAccount a = account(server);
    // Shorter than the login delay of 3 seconds on purpose. If the bound also covered the login,
    // the result would be a timeout and not a refusal.
    a.connectTimeoutMs = 2000;
    a.password = "falsch";
    // The same object serves a refused login, a missing folder and a good upload, so a failure
    // must not leave it unusable for the next call.
    FtpsConnection connection;
    const FtpResult refused = connection.Upload(a, "", "f.html", dir / "f.html");
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.connection);
    EXPECT_EQ(refused.error,
              "Der FTP-Server \"127.0.0.1\" hat die Anmeldung abgelehnt: Benutzername oder Passwort ist falsch.");
    a.password = "geheim";
    const FtpResult missing = connection.Upload(a, "gibtsnicht", "f.html", dir / "f.html");
    EXPECT_FALSE(missing);
    EXPECT_TRUE(testing_support::IsGermanOnly(missing.error)) << missing.error;
    EXPECT_NE(missing.error.find("existiert nicht"), std::string::npos) << missing.error;
    const FtpResult r = connection.Upload(a, "", "f.html", dir / "f.html");
    EXPECT_TRUE(r) << r.error;
}

// A server with a certificate of its own is refused, in German and with the fingerprint the
// user compares, until its certificate file is chosen; then the same upload goes through.
TEST_F(FtpsTransferTest, OwnCertificateIsRefusedWithItsFingerprintUntilItsFileIsChosen)
{
    LoopbackFtpServer server(dir / "srv", {});
    ASSERT_GT(server.port(), 0);
    testing_support::writeFile(dir / "f.html", "x");
    const std::string fingerprint = testing_support::CertificateFingerprint(server.certificate());
    // SHA-256 gives 32 bytes: 64 hex digits and 31 separators make 95 characters.
    ASSERT_EQ(fingerprint.size(), 95u);

    FtpsAccount untrusted = account(server);
    // Without this file nothing vouches for the self-issued certificate. The host, port and
    // password stay right.
    untrusted.extraCaFile.clear();
    FtpsConnection connection;
    const FtpResult refused = connection.Upload(untrusted, "", "f.html", dir / "f.html");
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.connection);
    // The fingerprint is handed over in a field of its own as well as in the text, so a caller
    // need not parse the message.
    EXPECT_EQ(refused.peerFingerprint, fingerprint);
    for (const char* part : {"Das Zertifikat des FTP-Servers \"127.0.0.1\" wird nicht als vertrauensw\xFCrdig anerkannt",
                             "selbst ausgestellt", "Fingerabdruck (SHA-256)", "Zertifikatsdatei"})
        EXPECT_NE(refused.error.find(part), std::string::npos) << part << " in " << refused.error;
    EXPECT_NE(refused.error.find(fingerprint), std::string::npos) << refused.error;
    // These words are from the TLS library's English message, which must not show through.
    EXPECT_EQ(refused.error.find("SSL certificate problem"), std::string::npos) << refused.error;
    EXPECT_FALSE(std::filesystem::exists(server.root() / "f.html"));

    const FtpResult accepted = connection.Upload(account(server), "", "f.html", dir / "f.html");
    ASSERT_TRUE(accepted) << accepted.error;
    EXPECT_EQ(testing_support::readFile(server.root() / "f.html"), "x");
}

TEST_F(FtpsTransferTest, CancelledUploadSaysSo)
{
    LoopbackFtpServer server(dir / "srv", {});
    ASSERT_GT(server.port(), 0);
    testing_support::writeFile(dir / "f.html", std::string(200000, 'x'));
    FtpsConnection connection;
    // The progress callback returns false from its first call on, which asks for the upload to
    // stop. The result must be a failure marked as cancelled, so that it can be told from a broken
    // transfer.
    const FtpResult r = connection.Upload(account(server), "", "f.html", dir / "f.html",
                                          [](std::uint64_t, std::uint64_t) { return false; });
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.cancelled);
}

TEST(FtpNames, ComponentsFoldersAndUrls)
{
    struct Case {
        const char* name;
        bool safe;
    };
    // Both kinds of slash are refused, as are the two dot names and the empty name. A line break
    // is refused because FTP commands end with one: the rest of the name would be read as a second
    // command. A byte above 127, here a Windows-1252 umlaut, is allowed.
    for (const Case& c : {Case{"plan.html", true}, Case{"Plan 2024", true}, Case{"..", false}, Case{".", false},
                          Case{"", false}, Case{"a/b", false}, Case{"a\\b", false}, Case{"a\r\nDELE x", false},
                          Case{"\xE4nderung", true}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSafePathComponent(c.name), c.safe);
    }
    // An empty folder and a slash at the end are fine, but one dot-dot part in the middle spoils
    // the whole path.
    EXPECT_TRUE(IsSafeRemoteFolder(""));
    EXPECT_TRUE(IsSafeRemoteFolder("/htdocs/plan/"));
    EXPECT_FALSE(IsSafeRemoteFolder("/htdocs/../etc"));
    EXPECT_FALSE(IsSafeRemoteFolder("plan\nx"));

    FtpsAccount a;
    a.host = "ftp.schule.test";
    // A path in an FTP URL starts at the login folder, so the leading slash of an absolute folder
    // is written as %2F. The # must be escaped too, or it would start a fragment and cut the name
    // short.
    EXPECT_EQ(FtpUrl(a, "/web seite", "Plan #1.html"), "ftp://ftp.schule.test:21/%2Fweb%20seite/Plan%20%231.html");
    // The name is converted before it is escaped: the Windows-1252 byte E4 is U+00E4, in UTF-8 the
    // two bytes C3 A4.
    EXPECT_EQ(FtpUrl(a, "x", "\xE4.html"), "ftp://ftp.schule.test:21/x/%C3%A4.html");
    EXPECT_EQ(FtpUrl(a, "", "../a"), "");
    // A slash or question mark in the host would move the border between host and path, so no URL
    // is built.
    a.host = "evil.test/x?";
    EXPECT_EQ(FtpUrl(a, "", "a"), "");

    EXPECT_EQ(ParentFolder("/a/b"), "/a");
    // The parent of a top folder is the root, while a relative name without a slash goes back to
    // the empty login folder. ChildFolder must not double the slash after the root.
    EXPECT_EQ(ParentFolder("/a"), "/");
    EXPECT_EQ(ParentFolder("a"), "");
    EXPECT_EQ(ChildFolder("/", "x"), "/x");
    EXPECT_EQ(ChildFolder("/a", "x"), "/a/x");
}

TEST(FtpNames, ListingsGiveWholeSafeFolderNames)
{
    // Only entries of type dir count; cdir and pdir stand for the folder itself and its parent.
    // The type is compared without regard to case, so "Type=Dir" is accepted as a folder and then
    // dropped for its name "..". The name is all that follows the first blank after the facts,
    // which keeps "Plan 2024" whole.
    const std::string mlsd = "type=cdir;perm=el; .\r\ntype=pdir;perm=el; ..\r\ntype=dir;modify=20240101; Plan 2024\r\n"
                             "type=file;size=3; index.html\r\nType=Dir;perm=el; ..\r\ntype=dir; a\r\n";
    EXPECT_EQ(ParseMlsdFolders(mlsd), (std::vector<std::string>{"Plan 2024", "a"}));
    // The name starts after the eighth column and may contain blanks. The column before it holds a
    // time or a year, and both must work. The last line has too few columns and is passed over.
    const std::string list = "drwxr-xr-x   2 owner group  4096 Jan 01 12:00 Plan 2024\r\n"
                             "-rw-r--r--   1 owner group     3 Jan 01 12:00 index.html\r\n"
                             "drwxr-xr-x   2 owner group  4096 Jan 01  2023 ..\r\n"
                             "drwxr-xr-x   2 owner group  4096 Jan 01  2023 alt\r\n"
                             "drwxr-xr-x kaputt\r\n";
    EXPECT_EQ(ParseListFolders(list), (std::vector<std::string>{"Plan 2024", "alt"}));
}

} // namespace

// An upload that fails once the server began to write the file leaves nothing half written
// there; one that fails before (a refused login) leaves the old file alone. The failure names
// the step in words and what to check.
TEST_F(FtpsTransferTest, AFailedUploadLeavesNoPartialFileAndNamesTheStep)
{
    struct Case {
        const char* what;
        bool cutUploads;
        bool refuseDataTls;
        const char* password;
        // True if the failure comes before the server opens the file for writing. Otherwise the
        // old content is already lost and the remains must be deleted.
        bool oldFileStays;
        std::vector<const char*> told;
    };
    // Some literals are split after an escape because a hex escape takes in all hex digits that
    // follow: in "\xDC" "bertragung" the b would otherwise become part of the number.
    const Case cases[] = {
        {"the data connection breaks off", true, false, "geheim", false,
         {"Die Datenverbindung zum FTP-Server \"127.0.0.1\" brach w\xE4hrend der \xDC" "bertragung ab (passives FTP",
          "oder schalten Sie \"Passives FTP\" aus.",
          "Die unvollst\xE4ndige Datei heute.html wurde auf dem Server gel\xF6scht."}},
        // libcurl tells this one as a passive reply it did not understand (13) after a 200.
        {"the data connection's TLS refused", false, true, "geheim", true,
         {"Die Datenverbindung zum FTP-Server \"127.0.0.1\" kam nicht zustande",
          "Pr\xFC" "fen Sie, ob der Server TLS auch auf der Datenverbindung zul\xE4sst (manche verlangen dort die "
          "TLS-Sitzung der Anmeldung) und ob eine Firewall die Verbindung zum Server sperrt, oder schalten Sie "
          "\"Passives FTP\" aus."}},
        {"login refused", false, false, "falsch", true, {"hat die Anmeldung abgelehnt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Shadows the fixture's folder, so each case starts with a fresh server and the old file
        // in place.
        TempDir here;
        LoopbackFtpServer::Options options;
        options.cutUploads = c.cutUploads;
        options.refuseDataTls = c.refuseDataTls;
        LoopbackFtpServer server(here / "srv", options);
        ASSERT_GT(server.port(), 0);
        std::filesystem::create_directories(server.root() / "plan");
        testing_support::writeFile(server.root() / "plan" / "heute.html", "gestern");
        testing_support::writeFile(here / "heute.html", std::string(2000000, 'x'));
        FtpsAccount a = account(server);
        a.passive = true;
        a.password = c.password;
        FtpsConnection connection;
        const FtpResult r = connection.Upload(a, "plan", "heute.html", here / "heute.html");
        ASSERT_FALSE(r);
        // The messages are Windows-1252 and are compared as such; they are turned into UTF-8 only
        // for the test output.
        for (const char* part : c.told)
            EXPECT_NE(r.error.find(part), std::string::npos) << platform::cp1252::toUtf8(r.error);
        EXPECT_EQ(r.error.find("Fehler"), std::string::npos) << platform::cp1252::toUtf8(r.error);
        const std::filesystem::path there = server.root() / "plan" / "heute.html";
        if (c.oldFileStays)
            EXPECT_EQ(testing_support::readFile(there), "gestern");
        else
            EXPECT_FALSE(std::filesystem::exists(there)) << testing_support::readFile(there).size() << " bytes left";
    }
}
