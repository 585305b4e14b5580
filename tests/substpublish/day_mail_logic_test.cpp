// The mail of a day's substitutions to the teachers concerned: settings and templates in the
// settings file, each teacher's lines, and the sending through a mail server that the test
// starts on 127.0.0.1.
#include "substpublish/day_mail_logic.h"

#include "publish_fixture.h"
#include "support/smtp_loopback.h"

#include "plandata/ini_file.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace korva;
using publish_tests::PublishTest;

class DayMailTest : public PublishTest {
protected:
    std::vector<std::string> addresses()
    {
        std::vector<std::string> a(plan().LehrerZahl + 1u);
        a[1] = "meier@schule.test";
        a[2] = "schulz@schule.test";
        return a;
    }
    DayMailSettings settings;
};

TEST_F(DayMailTest, SettingsKeepTemplatesInCodeFormAndNoPassword)
{
    auto ini = tnewinifile::CreateEmpty({});
    ini->WriteString("Mail", "Passwort", "altes-verschleiertes");
    ini->WriteString("Mail", "Port", "abc");
    DayMailSettings s = ReadDayMailSettings(*ini);
    EXPECT_EQ(s.port, 25);
    EXPECT_NE(s.startText.find("{System:Vertr.Datum:Standarddatum}"), std::string::npos) << s.startText;
    s.endText.clear(); // an emptied template falls back to its default
    s.user = "planer@schule.test";
    WriteDayMailSettings(*ini, s);
    EXPECT_EQ(ini->ReadString("Mail", "Passwort", "(fehlt)"), "(fehlt)");
    EXPECT_EQ(ini->ReadString("Mail", "Starttext", ""), kDayMailStartText);
    EXPECT_EQ(ini->ReadString("Mail", "Endtext", "(fehlt)"), "(fehlt)");
    EXPECT_EQ(ReadDayMailSettings(*ini).endText, kDayMailEndText);

    std::vector<std::string> a(plan().LehrerZahl + 1u);
    a[3] = "kra@schule.test";
    ini->WriteString("Mailadressen", "Alt", "weg@schule.test");
    WriteDayMailAddresses(*ini, plan(), a);
    EXPECT_EQ(ini->ReadString("Mailadressen", "Alt", ""), "");
    EXPECT_EQ(ReadDayMailAddresses(*ini, plan())[3], "kra@schule.test");
}

TEST_F(DayMailTest, EachTeacherGetsTheLinesThatConcernHim)
{
    DayMailComposer composer(ctx, *day, settings = ReadDayMailSettings(*tnewinifile::CreateEmpty({})));
    const std::string start = "Der Vertretungsplan vom 11.03.2024 beinhaltet folgende Information:";
    // Sch substitutes Mei in period 1, and his own period 2 is cancelled while he is at school.
    const DayMail sch = composer.Compose(2, addresses());
    EXPECT_EQ(sch.shortName, "Sch");
    EXPECT_EQ(sch.name, "Schulz");
    EXPECT_EQ(sch.address, "schulz@schule.test");
    EXPECT_EQ(sch.subject, "Vertretungsplan 11.03.2024");
    ASSERT_EQ(sch.lines.size(), 4u);
    EXPECT_EQ(sch.lines[0], start);
    EXPECT_EQ(sch.lines[1].find("5a(Mei) vertreten durch Schulz in R2 Vertretung"), 2u) << sch.lines[1];
    // Without a substitute and a room their lead-in words go too.
    EXPECT_EQ(sch.lines[2], "2 5b(Sch) entf\xE4llt");
    EXPECT_EQ(sch.lines[3], "Die Schulleitung");
    // Mei is absent all day: her lesson's change is not hers to hear of. A teacher without
    // lines gets the start and the end.
    const DayMail mei = composer.Compose(1, addresses());
    EXPECT_EQ(mei.lines, (std::vector<std::string>{start, "Die Schulleitung"}));
    EXPECT_EQ(ConcernedTeachersWithAddress(ctx, *day, addresses()), (std::vector<int>{2}));
}

TEST(DayMailLines, EmptyFieldsTakeTheirLeadInWordsAndBracketsWithThem)
{
    const std::string line = "{Vsk} {VK}({Vlk}) vertreten durch {VLn} in {VRk} {VT}";
    struct Case {
        const char* what;
        std::map<std::string, std::string> values;
        const char* expected;
    } cases[] = {
        {"all filled", {{"{Vsk}", "6"}, {"{VK}", "7d"}, {"{Vlk}", "Wag"}, {"{VLn}", "Weber"}, {"{VRk}", "R2"}, {"{VT}", "Vertretung"}},
         "6 7d(Wag) vertreten durch Weber in R2 Vertretung"},
        {"no substitute, no room", {{"{Vsk}", "6"}, {"{VK}", "7d"}, {"{Vlk}", "Wag"}, {"{VT}", "verlegt auf 3.St."}},
         "6 7d(Wag) verlegt auf 3.St."},
        {"no room", {{"{Vsk}", "6"}, {"{VK}", "7d"}, {"{Vlk}", "Wag"}, {"{VLn}", "Weber"}}, "6 7d(Wag) vertreten durch Weber"},
        {"no absent teacher", {{"{Vsk}", "1"}, {"{VK}", "5a"}, {"{VLn}", "Kraus"}, {"{VRk}", "R1"}},
         "1 5a vertreten durch Kraus in R1"},
        {"nothing but the period", {{"{Vsk}", "3"}}, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto expand = [&](const std::string& field) {
            const auto it = c.values.find(field);
            return it == c.values.end() ? std::string() : it->second;
        };
        EXPECT_EQ(ExpandLineWithoutEmptyParts(line, expand), c.expected);
    }
    // A template with a condition is the user's design: it is expanded whole.
    EXPECT_EQ(ExpandLineWithoutEmptyParts("{?VLn}a{/}b{!} in {VRk}", [](const std::string& t) { return "[" + t + "]"; }),
              "[{?VLn}a{/}b{!} in {VRk}]");
}

// Sch and Kra are concerned on the day. A failure of one message goes on with the next; a
// failure of the server stops and names the rest; a teacher without an address is named too.
TEST_F(DayMailTest, SendingReportsWhoGotNothingAndWhy)
{
    struct Case {
        const char* what;
        bool withKraAddress;
        platform::MailResult schResult;
        int sent;
        int calls;
        const char* summary;
    } cases[] = {
        {"Kra has no address", false, {true, {}}, 1, 1, "1 Mail versandt.\r\nKeine Nachricht erhielten:\r\n"
                                                       "Kra: keine EMail-Adresse eingetragen"},
        {"Sch's address is refused", true, {false, "Adresse abgelehnt", false, {}}, 1, 2,
         "1 Mail versandt.\r\nKeine Nachricht erhielten:\r\nSch (Schulz): Adresse abgelehnt"},
        {"the server is unreachable", true, {false, "Keine Verbindung", true, {}}, 0, 1,
         "0 Mails versandt.\r\nKeine Nachricht erhielten:\r\nSch (Schulz): Keine Verbindung\r\n"
         "Kra: nicht versucht, weil der Versand zuvor scheiterte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> a = addresses();
        if (c.withKraAddress)
            a[3] = "kra@schule.test";
        int calls = 0;
        const DayMailReport report = SendDayMailToConcerned(ctx, *day, a, [&](int teacher) {
            ++calls;
            return teacher == 2 ? c.schResult : platform::MailResult{true, {}};
        });
        EXPECT_EQ(report.sent, c.sent);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(report.failed, !c.schResult.sent);
        EXPECT_EQ(DayMailSummary(plan(), report), c.summary);
    }
}

// The messages come from the sender of the settings, answers go to it (no Reply-To of the
// recipient), and the run ends with its summary.
TEST_F(DayMailTest, MessagesComeFromTheSenderAndTheRunEndsWithItsSummary)
{
    if (!testing_support::LoopbackMailServerAvailable()) {
        FAIL() << "python3-aiosmtpd or openssl is missing (tools/setup installs them)";
    }
    testing_support::LoopbackMailServer server(folder.path() / "smtp", {});
    ASSERT_GT(server.port(), 0);
    auto ini = tnewinifile::CreateEmpty({});
    ini->WriteString("Mail", "Benutzername", "planer");
    EXPECT_EQ(ReadDayMailSettings(*ini).senderAddress, ""); // a user name that is no address
    ini->WriteString("Mail", "Benutzername", "planer@schule.test");
    settings = ReadDayMailSettings(*ini);
    EXPECT_EQ(settings.senderAddress, "planer@schule.test");
    settings.senderAddress = "vertretung@schule.test";
    WriteDayMailSettings(*ini, settings);
    EXPECT_EQ(ini->ReadString("Mail", "Absender", ""), "vertretung@schule.test");
    settings = ReadDayMailSettings(*ini);
    settings.server = "127.0.0.1";
    settings.port = server.port();
    settings.caFile = server.certificate().string();
    DayMailComposer composer(ctx, *day, settings);
    const platform::SmtpAccount account = DayMailAccount(settings, "richtig");
    const DayMailReport report = SendDayMailToConcerned(ctx, *day, addresses(), [&](int teacher) {
        return platform::SendMail(account, DayMailMessage(settings, composer.Compose(teacher, addresses())));
    });
    EXPECT_EQ(DayMailSummary(plan(), report),
              "1 Mail versandt.\r\nKeine Nachricht erhielten:\r\nKra: keine EMail-Adresse eingetragen");
    const std::vector<std::string> post = server.messages();
    ASSERT_EQ(post.size(), 1u);
    const std::string& m = post[0];
    EXPECT_EQ(m.rfind("schulz@schule.test\n", 0), 0u);
    EXPECT_NE(m.find("From: \"Vertretungsplan\" <vertretung@schule.test>"), std::string::npos) << m;
    EXPECT_EQ(m.find("Reply-To"), std::string::npos) << m;
    EXPECT_NE(m.find("Subject: Vertretungsplan"), std::string::npos);
    EXPECT_NE(m.find("Der Vertretungsplan vom 11.03.2024 beinhaltet folgende Information:"), std::string::npos) << m;
    EXPECT_NE(m.find("vertreten durch Schulz in R2"), std::string::npos);
    EXPECT_EQ(m.find("durch  in"), std::string::npos) << m;
    EXPECT_NE(m.find("Die Schulleitung"), std::string::npos);
}

} // namespace
