// The mail of a day's substitutions to the teachers concerned: settings and templates in the
// settings file, each teacher's lines, and the sending through a mail server that the test
// starts on 127.0.0.1.
#include "substpublish/day_mail_logic.h"

#include "publish_fixture.h"
#include "support/smtp_loopback.h"

#include "plandata/inidatei.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(sch.subject, "Vertretungsplan");
    ASSERT_EQ(sch.lines.size(), 4u);
    EXPECT_EQ(sch.lines[0], start);
    EXPECT_EQ(sch.lines[1].find("5a(Mei) vertreten durch Schulz in R2 Vertretung"), 2u) << sch.lines[1];
    EXPECT_NE(sch.lines[2].find("5b(Sch)"), std::string::npos) << sch.lines[2];
    EXPECT_NE(sch.lines[2].find("entf\xE4llt"), std::string::npos) << sch.lines[2];
    EXPECT_EQ(sch.lines[3], "Die Schulleitung");
    // Mei is absent all day: her lesson's change is not hers to hear of. A teacher without
    // lines gets the start and the end.
    const DayMail mei = composer.Compose(1, addresses());
    EXPECT_EQ(mei.lines, (std::vector<std::string>{start, "Die Schulleitung"}));
    EXPECT_EQ(ConcernedTeachersWithAddress(ctx, *day, addresses()), (std::vector<int>{2}));
}

TEST_F(DayMailTest, SendingStopsAtTheFirstFailure)
{
    DayMailComposer composer(ctx, *day, settings);
    int calls = 0;
    std::string error;
    const MailSender failing = [&](const platform::SmtpAccount&, const platform::MailMessage&) {
        ++calls;
        return platform::MailResult{false, "kaputt"};
    };
    EXPECT_EQ(SendDayMailToAll(composer, {1, 2}, addresses(), settings, "", failing, error), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(error, "kaputt");
}

TEST_F(DayMailTest, MessageArrivesWithSenderSubjectAndBody)
{
    if (!testing_support::LoopbackMailServerAvailable())
        FAIL() << "python3-aiosmtpd or openssl is missing (tools/setup installs them)";
    testing_support::LoopbackMailServer server(folder.path() / "smtp", {});
    ASSERT_GT(server.port(), 0);
    settings = ReadDayMailSettings(*tnewinifile::CreateEmpty({}));
    settings.server = "127.0.0.1";
    settings.port = server.port();
    settings.user = "planer@schule.test";
    settings.caFile = server.certificate().string();
    DayMailComposer composer(ctx, *day, settings);
    std::string error;
    const std::vector<int> teachers = ConcernedTeachersWithAddress(ctx, *day, addresses());
    ASSERT_EQ(SendDayMailToAll(composer, teachers, addresses(), settings, "richtig", platform::SendMail, error), 1)
        << error;
    const std::vector<std::string> post = server.messages();
    ASSERT_EQ(post.size(), 1u);
    const std::string& m = post[0];
    EXPECT_EQ(m.rfind("schulz@schule.test\n", 0), 0u);
    EXPECT_NE(m.find("From: \"Vertretungsplan\" <planer@schule.test>"), std::string::npos) << m;
    EXPECT_NE(m.find("Subject: Vertretungsplan"), std::string::npos);
    EXPECT_NE(m.find("Reply-To: <schulz@schule.test>"), std::string::npos);
    EXPECT_NE(m.find("Der Vertretungsplan vom 11.03.2024 beinhaltet folgende Information:"), std::string::npos) << m;
    EXPECT_NE(m.find("vertreten durch Schulz in R2"), std::string::npos);
    EXPECT_NE(m.find("Die Schulleitung"), std::string::npos);
}

} // namespace
