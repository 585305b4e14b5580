// The mail of teacher timetables without a server: settings and addresses in the settings file,
// the password kept out of it, each teacher's message and attachment, and sending to the
// selected teachers through a recording sender.
#include "printing/teacher_mail_logic.h"

#include "planfile/plan_loading.h"
#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "platform/credential_store.h"
#include "layout_fixture.h"
#include "printing/element_tree.h"
#include "printing/html_output.h"
#include "printing/layout_file.h"
#include "printing/print_layout.h"
#include "printing/print_run.h"
#include "printing/print_menu.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace korva;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Resolved while the program starts, before any test runs: two levels above the fixtures folder,
// then into the examples.
const fs::path kExamples = fs::path(testing_support::fixturesDir()) / ".." / ".." / "examples";

// Gives each test its own plan, temporary folder, empty settings and in-memory credential store.
// The tests read settings through ini, hand them with the plan to a TeacherMailer, and look at the
// message or at the attached page, which teachersIn searches for names.
class TeacherMailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::string> messages;
        plan = std::make_unique<tdaten2>();
        ASSERT_TRUE(ReadPlanFile(*plan, kExamples / "Lindenpark.BAL", &messages));
        // The tests address teachers 1, 2 and 3 by number, so a smaller example plan has to stop
        // here.
        ASSERT_GE(plan->LehrerZahl, 3);
        // Copied under the name that ReadMailSettings gives when no layout is set, so tests that
        // set none still find a layout.
        fs::copy_file(kExamples / "Lehrerplan.ft", dir / "lplan.ft");
        ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
        // The call hands back the store in use until now. It is kept because the credential store
        // is shared by the whole process and TearDown has to reinstate it.
        m_previous = platform::setCredentialStore(&store);
        // Session passwords belong to no object of the fixture and would survive from one test to
        // the next, so they are dropped here and again in TearDown.
        MailPasswords::ForgetSession();
    }
    // Runs before the members are destroyed, which matters for store: the process must stop
    // pointing at it while it still exists.
    void TearDown() override
    {
        platform::setCredentialStore(m_previous);
        MailPasswords::ForgetSession();
    }
    std::string shortName(int t) const { return plan->teacher(static_cast<std::size_t>(t))->Kuerzel.str(); }
    // The teachers whose names the attached page shows.
    std::vector<int> teachersIn(const TeacherMail& mail) const
    {
        // A mail without an attachment is treated as an empty page, so the result is an empty list
        // and not a failed read.
        const std::string page = mail.attachment.empty() ? std::string() : testing_support::readFile(mail.attachment);
        std::vector<int> shown;
        // Teacher numbers start at 1 and run up to and including LehrerZahl.
        for (std::size_t t = 1; t <= plan->LehrerZahl; ++t) {
            // The page holds encoded text, so the name is encoded the same way before the search;
            // a plain umlaut would not be found. The search takes part of a word too: a teacher
            // whose name is contained in another's counts as shown whenever the other one is.
            HtmlOutput encoding;
            if (page.find(HtmlEncodeText(encoding, plan->teacher(t)->Name.str(), false, false)) != std::string::npos)
                shown.push_back(static_cast<int>(t));
        }
        return shown;
    }

    // Members are destroyed in reverse order, so ini goes before dir, the folder its file lies in.
    std::unique_ptr<tdaten2> plan;
    TempDir dir;
    std::unique_ptr<tnewinifile> ini;
    platform::MemoryCredentialStore store;

private:
    platform::CredentialStore* m_previous = nullptr;
};

TEST_F(TeacherMailTest, SettingsKeepTheirDefaultsAndNeverAPassword)
{
    // Stands for a settings file that still holds a password entry; writing the settings below has
    // to remove it.
    ini->WriteString(kMailSection, "Passwort", "abcdefg");
    MailSettings s = ReadMailSettings(*ini, dir.path());
    EXPECT_EQ(s.port, 25);
    EXPECT_TRUE(s.auth);
    EXPECT_EQ(s.security, platform::SmtpSecurity::StartTls);
    EXPECT_EQ(s.startText, kDefaultMailStartText);
    EXPECT_EQ(s.endText, kDefaultMailEndText);
    EXPECT_EQ(s.layout, "lplan.ft");
    // The trailing slash is part of the expected value: fs::path treats "a" and "a/" as different
    // paths.
    EXPECT_EQ(fs::path(s.tempFolder), fs::path(dir.path().string() + "/"));

    // An empty start text cannot be stored as such. Its key is deleted, and the next reading gives
    // the default text again.
    s.startText.clear();
    s.user = "planer@schule.test";
    // Differs from the default StartTls, so reading it back proves that it was really stored.
    s.security = platform::SmtpSecurity::Tls;
    // A folder below the settings folder is written relative to it, here as "zwischen", and
    // becomes a full path again on reading.
    s.tempFolder = (dir / "zwischen").string();
    std::string error;
    MailPasswords::Keep(s, "geheim", error);
    WriteMailSettings(*ini, s, dir.path());
    // WriteMailSettings changes the settings in memory; only Save brings them into the file that
    // is read next.
    ASSERT_TRUE(ini->Save());
    // The raw file text is searched, not single keys, so the password would be noticed under
    // whatever key it had been written.
    const std::string file = testing_support::readFile(dir / "korva0.ini");
    EXPECT_EQ(file.find("geheim"), std::string::npos);
    EXPECT_EQ(file.find("Passwort"), std::string::npos) << "an old scrambled password is removed";
    EXPECT_EQ(file.find("Starttext"), std::string::npos) << "an empty start text deletes its key";
    EXPECT_NE(file.find("TempPfad=zwischen"), std::string::npos) << file;
    const MailSettings back = ReadMailSettings(*ini, dir.path());
    EXPECT_EQ(back.startText, kDefaultMailStartText) << "the default comes back";
    EXPECT_EQ(back.security, platform::SmtpSecurity::Tls);
    EXPECT_EQ(fs::path(back.tempFolder), dir / "zwischen");
}

// "Absender" gives the sender; without it the user name does when that is an address. A sender
// equal to the user name is not stored, so that it follows the user name.
TEST_F(TeacherMailTest, SenderComesFromAbsenderElseFromAUserNameThatIsAnAddress)
{
    struct Case {
        const char* stored;
        const char* user;
        const char* sender;
        const char* written; // "Absender" after writing, "-" for no key
    } cases[] = {
        {"", "planer@schule.test", "planer@schule.test", "-"},
        {"stundenplan@schule.test", "planer@schule.test", "stundenplan@schule.test", "stundenplan@schule.test"},
        {"", "planer", "", "-"},
        {"stundenplan@schule.test", "planer", "stundenplan@schule.test", "stundenplan@schule.test"},
        {"planer@schule.test", "planer@schule.test", "planer@schule.test", "-"},
    };
    // Addresses are indexed by teacher number; slot 0 stays unused, hence the extra element.
    std::vector<std::string> addresses(plan->LehrerZahl + 1u);
    addresses[1] = "eins@schule.test";
    for (const Case& c : cases) {
        // Starts each case from empty settings, since an "Absender" left by the case before would
        // change both the sender read and the key checked at the end.
        ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
        ini->WriteString(kMailSection, "Benutzername", c.user);
        // An empty entry in the table means that the key is absent, not that it is present with an
        // empty value.
        if (*c.stored)
            ini->WriteString(kMailSection, "Absender", c.stored);
        const MailSettings s = ReadMailSettings(*ini, dir.path());
        EXPECT_EQ(s.senderAddress, c.sender) << c.stored << " / " << c.user;
        TeacherMailer mailer(*plan, s, dir.path());
        // Build needs the layout, so PrepareLayout comes first and must succeed.
        ASSERT_TRUE(mailer.PrepareLayout({}));
        // The message takes the sender as the settings worked it out. For the user "planer"
        // without "Absender" it stays empty; no address is made up.
        EXPECT_EQ(mailer.Build(1, addresses, "").message.fromAddress, c.sender) << c.stored << " / " << c.user;
        WriteMailSettings(*ini, s, dir.path());
        // "-" is the default passed to ReadString, so getting it back shows that the key is
        // missing. In the last case sender and user name are equal, and the key stored before is
        // removed.
        EXPECT_EQ(ini->ReadString(kMailSection, "Absender", "-"), c.written) << c.stored << " / " << c.user;
    }

    // The certificate file goes under the key the day's mail uses too; none deletes it.
    MailSettings s = ReadMailSettings(*ini, dir.path());
    // The file is never created: only its path is stored and read. Unlike the temporary folder it
    // is kept as a full path although it lies in the settings folder.
    s.caFile = (dir / "schule.pem").string();
    WriteMailSettings(*ini, s, dir.path());
    EXPECT_EQ(ini->ReadString(kMailSection, "Zertifikate", ""), s.caFile);
    EXPECT_EQ(ReadMailSettings(*ini, dir.path()).caFile, s.caFile);
    s.caFile.clear();
    WriteMailSettings(*ini, s, dir.path());
    EXPECT_EQ(ini->ReadString(kMailSection, "Zertifikate", "-"), "-");
}

TEST_F(TeacherMailTest, PortThatIsNoNumberCountsAs25)
{
    // The whole text has to be a number from the port range. "58x" is not cut down to 58, and 0
    // and 70000 fall back to 25 just as letters or an empty text do.
    const std::pair<const char*, int> cases[] = {{"587", 587}, {"abc", 25}, {"", 25}, {"0", 25}, {"70000", 25}, {"58x", 25}};
    for (const auto& [text, port] : cases) {
        EXPECT_EQ(MailPortFromText(text), port) << text;
        // Sends the same text through the settings as well, so that both ways to a port number
        // agree.
        ini->WriteString(kMailSection, "Port", text);
        EXPECT_EQ(ReadMailSettings(*ini, dir.path()).port, port) << text;
    }
}

// The password goes to the keychain when one answers, else it is kept for the session only.
TEST_F(TeacherMailTest, PasswordGoesToTheStoreOrStaysInMemory)
{
    MailSettings s;
    s.user = "planer@schule.test";
    EXPECT_FALSE(MailPasswords::Find(s));
    std::string error;
    MailPasswords::Keep(s, "geheim", error);
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(store.read(MailPasswords::KeyOf(s)), "geheim");
    // With the session's copy gone, the next Find can only be answered by the credential store.
    MailPasswords::ForgetSession();
    EXPECT_EQ(MailPasswords::Find(s), "geheim");

    // Built with false, this store does not take passwords, as on a system without a keychain.
    platform::MemoryCredentialStore none(false);
    platform::CredentialStore* previous = platform::setCredentialStore(&none);
    MailPasswords::Keep(s, "anders", error);
    // The caller is told that nothing was stored permanently, yet Find still gives the password
    // for this session.
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(MailPasswords::Find(s), "anders");
    MailPasswords::ForgetSession();
    EXPECT_FALSE(MailPasswords::Find(s)) << "a new session asks again";
    // Has to happen before "none" goes out of scope. It puts the fixture's store back, which
    // TearDown then replaces by the one from before the test.
    platform::setCredentialStore(previous);
}

TEST_F(TeacherMailTest, AttachmentNameIsOneSafeFileName)
{
    // Each unsuitable character becomes one underscore: in "../x" the two dots and the slash give
    // three, so the name cannot lead out of its folder. An empty short name gets a fixed word, as
    // ".html" alone would be left.
    const std::pair<const char*, const char*> cases[] = {
        {"MUE", "MUE.html"}, {"M\xDCL", "M_L.html"}, {"../x", "___x.html"}, {"a/b", "a_b.html"}, {"", "Lehrkraft.html"}};
    for (const auto& [shortName, file] : cases)
        EXPECT_EQ(MailAttachmentName(shortName), file) << shortName;
}

TEST_F(TeacherMailTest, AddressesAreReadAndWrittenByShortName)
{
    std::vector<std::string> addresses(plan->LehrerZahl + 1u);
    addresses[2] = "zwei@schule.test";
    WriteMailAddresses(*ini, *plan, addresses);
    std::vector<std::string> keys;
    ini->ReadSection(kMailAddressSection, keys);
    // Teachers without an address get no key at all, so only teacher 2 appears.
    EXPECT_EQ(keys, std::vector<std::string>{shortName(2)});
    // The missing keys come back as empty strings, in a list that again has the unused slot 0.
    EXPECT_EQ(ReadMailAddresses(*ini, *plan), addresses);
}

// Each message carries its teacher's texts and, as an HTML page in a folder of the mailer's own
// inside the folder for temporary files, a timetable of that teacher alone; the school's
// korva.css there goes into the page. The page goes with its mailer.
TEST_F(TeacherMailTest, MessageOfOneTeacherAndItsHtmlAttachment)
{
    ini->WriteString(kMailSection, "Starttext", "Hallo {ln},");
    ini->WriteString(kMailSection, "Betreff", "Stundenplan");
    ini->WriteString(kMailSection, "Benutzername", "planer@schule.test");
    ini->WriteString(kMailSection, "TempPfad", "zwischen");
    // The chosen folder must exist beforehand; the mailer creates only its own folder inside it.
    fs::create_directory(dir / "zwischen");
    const MailSettings s = ReadMailSettings(*ini, dir.path());
    std::vector<std::string> addresses(plan->LehrerZahl + 1u);
    addresses[2] = "zwei@schule.test";
    const std::string css = "td { color: #123456; } /* Schulfarben */";
    const std::string link = "<link rel=\"stylesheet\" type=\"text/css\" href=\"korva.css\">";
    // The order of the cases counts: the second removes the style sheet the first has written,
    // which also leaves the folder empty for the check after the loop.
    struct Case {
        bool styleSheet;
        bool inlined;
    } const cases[] = {{true, true}, {false, false}};
    fs::path attachment;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.styleSheet ? "with korva.css" : "without korva.css");
        if (c.styleSheet)
            testing_support::writeFile(dir / "zwischen" / "korva.css", css);
        else
            fs::remove(dir / "zwischen" / "korva.css");
        // Lives for one round only. Its folder and page vanish at the end of the round, so the
        // page has to be read inside the loop.
        TeacherMailer mailer(*plan, s, dir.path());
        ASSERT_TRUE(mailer.PrepareLayout({}));
        const TeacherMail mail = mailer.Build(2, addresses, "Zeile eins\nZeile zwei");
        EXPECT_EQ(mail.message.to, "zwei@schule.test");
        EXPECT_EQ(mail.message.replyTo, "") << "answers go to the sender, not back to the teacher";
        EXPECT_EQ(mail.message.fromAddress, "planer@schule.test");
        EXPECT_EQ(mail.message.subject, "Stundenplan");
        // The body is start text, blank line, typed text and end text. Single "\n" in the typed
        // text become "\r\n", and {ln} is replaced by the teacher's name.
        EXPECT_EQ(mail.message.body, "Hallo " + plan->teacher(2)->Name.str() + ",\r\n\r\nZeile eins\r\nZeile zwei\r\n"
                                         + kDefaultMailEndText);
        ASSERT_EQ(mail.message.attachments.size(), 1u);
        EXPECT_EQ(mail.message.attachments[0].name, MailAttachmentName(shortName(2)));
        EXPECT_EQ(mail.message.attachments[0].mimeType, "text/html");
        EXPECT_EQ(mail.attachment, mailer.folder() / MailAttachmentName(shortName(2)));
        EXPECT_EQ(mailer.folder().parent_path(), dir / "zwischen");
        // rfind with start 0 gives 0 only when the name begins with the prefix; the rest of the
        // name is left open.
        EXPECT_EQ(mailer.folder().filename().string().rfind(kMailFolderPrefix, 0), 0u) << mailer.folder();
        // It names the teacher's lessons: no other user may read it, nor list its folder.
        EXPECT_EQ(fs::status(mailer.folder()).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
        // Only the rights of others are checked on the file itself; the group is already kept out
        // by the closed folder around it.
        EXPECT_EQ(fs::status(mail.attachment).permissions() & fs::perms::others_all, fs::perms::none);
        EXPECT_EQ(teachersIn(mail), std::vector<int>{2});
        const std::string page = testing_support::readFile(mail.attachment);
        EXPECT_NE(page.find("<head>"), std::string::npos) << page.substr(0, 200);
        // The page has either the style sheet's text, taken over unchanged, or the link to it,
        // never both.
        EXPECT_EQ(page.find("<style type=\"text/css\">" + css + "</style>") != std::string::npos, c.inlined);
        EXPECT_EQ(page.find(link) != std::string::npos, !c.inlined);
        // Copied out of the loop because the check that the folder is gone needs the path after
        // the mailer's end.
        attachment = mail.attachment;
    }
    EXPECT_FALSE(fs::exists(attachment.parent_path())) << "the page and its folder go with the mailer";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "zwischen"), fs::directory_iterator()), 0) << "nothing is left";
}

// A folder for temporary files that cannot take the mailer's folder leaves the timetables to
// the system's temporary folder, still closed to others.
TEST_F(TeacherMailTest, TheTimetablesGoToTheSystemsTemporaryFolderWhereTheChosenOneFails)
{
    // This folder is deliberately not created, so the mailer's own folder cannot be made inside
    // it.
    ini->WriteString(kMailSection, "TempPfad", "fehlt");
    const MailSettings s = ReadMailSettings(*ini, dir.path());
    std::vector<std::string> addresses(plan->LehrerZahl + 1u, "x@schule.test");
    fs::path folder;
    {
        // The inner block ends the mailer's life, so that the removal of its folder can be checked
        // while the test still runs.
        TeacherMailer mailer(*plan, s, dir.path());
        ASSERT_TRUE(mailer.PrepareLayout({}));
        const TeacherMail mail = mailer.Build(1, addresses, "");
        ASSERT_FALSE(mail.attachment.empty());
        folder = mailer.folder();
        EXPECT_EQ(folder.parent_path(), fs::temp_directory_path());
        EXPECT_EQ(fs::status(folder).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
        EXPECT_TRUE(fs::exists(mail.attachment));
    }
    EXPECT_FALSE(fs::exists(folder));
    // The fallback must not create the missing folder along the way.
    EXPECT_FALSE(fs::exists(dir / "fehlt"));
}

TEST_F(TeacherMailTest, MissingLayoutStopsAndALayoutWithoutTeacherElementSortsItsRoot)
{
    MailSettings s;
    s.layout = "fehlt.ft";
    // Constructing a mailer with a missing layout is no error yet; PrepareLayout reports it to the
    // user and returns false.
    TeacherMailer missing(*plan, s, dir.path());
    {
        testing_support::ScriptedDialogs dialogs;
        // The answer is scripted before the call that shows the message, and its text must name
        // the layout as it was set.
        dialogs.answer(platform::Button::Ok, "Das Druckformat wurde nicht gefunden: fehlt.ft");
        EXPECT_FALSE(missing.PrepareLayout({}));
    }
    // The file exists but holds no layout, which leads to a different message from that for a
    // missing file.
    testing_support::writeFile(dir / "kaputt.ft", "kein Druckformat");
    s.layout = "kaputt.ft";
    TeacherMailer unreadable(*plan, s, dir.path());
    {
        testing_support::ScriptedDialogs dialogs;
        dialogs.answer(platform::Button::Ok, "kaputt.ft konnte nicht gelesen werden.");
        EXPECT_FALSE(unreadable.PrepareLayout({}));
    }

    // A list of teachers by name, and no element of its own that selects them.
    tdruckformat2 bare = layout_fixture::MakeLayout({{kArtListe, 0}, {kArtZeilenkopf, 1}, {kArtSpaltenkopf, 1}, {kArtTabellenfeld, 3}});
    // Element 2 is the row head: it runs through the teachers and prints their names, so without a
    // restriction the page would list all of them.
    bare.element(2)->Sort = 'l';
    bare.element(2)->Inhalt = "{ln}";
    ASSERT_TRUE(SavePrintLayout(*plan, bare, dir / "leer.ft"));
    s.layout = "leer.ft";
    TeacherMailer mailer(*plan, s, dir.path());
    ASSERT_TRUE(mailer.PrepareLayout({}));
    // 0 is the root, used when no element selects the teacher.
    EXPECT_EQ(mailer.teacherElement(), 0);
    std::vector<std::string> addresses(plan->LehrerZahl + 1u, "x@schule.test");
    const TeacherMail mail = mailer.Build(3, addresses, "");
    EXPECT_EQ(teachersIn(mail), std::vector<int>{3});
}

// The default layout is named "lplan.ft" while the file beside the program is "Lplan.ft"; on a
// file system that tells case apart the layout is still found.
TEST_F(TeacherMailTest, TheLayoutIsFoundWhateverTheCaseOfItsName)
{
    fs::rename(dir / "lplan.ft", dir / "Lplan.ft");
    const MailSettings s = ReadMailSettings(*ini, dir.path());
    ASSERT_EQ(s.layout, "lplan.ft");
    // No answers are scripted because no dialog is expected; the transcript helps when
    // PrepareLayout fails all the same.
    testing_support::ScriptedDialogs dialogs;
    TeacherMailer mailer(*plan, s, dir.path());
    ASSERT_TRUE(mailer.PrepareLayout({})) << dialogs.transcript();
    std::vector<std::string> addresses(plan->LehrerZahl + 1u, "x@schule.test");
    EXPECT_EQ(teachersIn(mailer.Build(2, addresses, "")), std::vector<int>{2});
    // The result carries the name as it is on the disk, not as it was asked for. Without a match,
    // as in the next check, the name is simply joined to the folder.
    EXPECT_EQ(ResolveLayoutPath("LPLAN.FT", dir.path()), dir / "Lplan.ft");
    EXPECT_EQ(ResolveLayoutPath("fehlt.ft", dir.path()), dir / "fehlt.ft");
}

// Teachers without an address are left out, a failure is collected with its cause and the
// others are still sent; each attachment is removed once its message is through.
TEST_F(TeacherMailTest, SendingToTheSelectedTeachers)
{
    ini->WriteString(kMailSection, "Benutzername", "planer@schule.test");
    const MailSettings s = ReadMailSettings(*ini, dir.path());
    TeacherMailer mailer(*plan, s, dir.path());
    ASSERT_TRUE(mailer.PrepareLayout({}));
    // Teacher 2 is selected below but keeps an empty address; teachers 1 and 3 get one.
    std::vector<std::string> addresses(plan->LehrerZahl + 1u);
    addresses[1] = "eins@schule.test";
    addresses[3] = "drei@schule.test";
    TAuswahlMenge set;
    for (std::size_t t : {1u, 2u, 3u})
        IncludeSetMember(t, set);
    // With false the selected teachers without an address are returned.
    EXPECT_EQ(mailer.SelectedWith(set, addresses, false), std::vector<int>{2});
    // The literal is split after \xE4 because the following "f" is a hexadecimal digit and would
    // be read as part of the escape.
    EXPECT_EQ(MissingAddressQuestion(*plan, {2}),
              "F\xFCr folgende Lehrkr\xE4" "fte gibt es keine Emailadresse:\r" + shortName(2) + " ; \rDennoch fortsetzen?");
    std::vector<std::string> sentTo;
    std::vector<fs::path> files;
    // The last argument takes the place of the mail server: it is called once for each message and
    // its result decides whether that counts as sent.
    const SendReport report = SendToSelectedTeachers(
        mailer, set, addresses, "", {}, [&](const platform::SmtpAccount&, const platform::MailMessage& m) {
            sentTo.push_back(m.to);
            files.push_back(m.attachments.at(0).file);
            // The attachment must still be there while the sender runs; it is removed only after
            // the sender has returned.
            EXPECT_TRUE(fs::exists(files.back()));
            // The first message fails on purpose, to show that teacher 3 is still served.
            if (m.to == "eins@schule.test")
                return platform::MailResult{false, "Keine Verbindung zum Mailserver."};
            return platform::MailResult{true, {}};
        });
    EXPECT_EQ(sentTo, (std::vector<std::string>{"eins@schule.test", "drei@schule.test"}));
    EXPECT_EQ(report.sent, 1);
    // Lists only failed sendings; teacher 2, who was left out for lack of an address, does not
    // appear.
    EXPECT_EQ(report.failedNames, shortName(1) + " ; ");
    ASSERT_EQ(files.size(), 2u);
    // Both files are gone, that of the failed message too.
    for (const fs::path& f : files)
        EXPECT_FALSE(fs::exists(f)) << f;
    EXPECT_EQ(SendSummaryText(report), "1 Mail versandt.");
    EXPECT_EQ(SendSummaryText({3, {}, {}, {}}), "3 Mails versandt.");
    const std::string warning = SendFailureText(report);
    EXPECT_EQ(warning.rfind("F\xFCr folgende Lehrkr\xE4" "fte konnte die Nachricht nicht versandt werden:\r\n" + shortName(1), 0), 0u);
    EXPECT_NE(warning.find("\xDC" "berpr\xFC" "fen Sie die Verbindungsdaten."), std::string::npos);
    EXPECT_NE(warning.find("Keine Verbindung zum Mailserver."), std::string::npos);
}

} // namespace
