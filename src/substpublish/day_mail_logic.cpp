#include "substpublish/day_mail_logic.h"

#include "plandata/inidatei.h"
#include "plandata/kn_basis.h"
#include "plandata/tdaten2.h"
#include "printing/day_data_source.h"
#include "printing/field_codes.h"
#include "printing/print_run.h"
#include "printing/subst_layout_data.h"
#include "printing/teacher_mail_logic.h"
#include "printing/text_expansion.h"
#include "substdata/day_records.h"
#include "substdata/entry_tests.h"
#include "substdata/presence_tests.h"
#include "substdata/subst_context.h"

namespace korva {

DayMailSettings ReadDayMailSettings(const tnewinifile& ini)
{
    DayMailSettings s;
    ReadMailAccount(ini, s);
    s.subject = ini.ReadString(kMailSection, "Betreff", "");
    s.startText = ReadMailTemplate(ini, "Starttext", kDayMailStartText);
    s.endText = ReadMailTemplate(ini, "Endtext", kDayMailEndText);
    s.substitutionLine = ReadMailTemplate(ini, "Vertretungszeile", kDayMailSubstitutionLine);
    s.supervisionLine = ReadMailTemplate(ini, "Aufsichtzeile", kDayMailSupervisionLine);
    s.specialHourLine = ReadMailTemplate(ini, "Sonderstundenzeile", kDayMailSpecialHourLine);
    return s;
}

void WriteDayMailSettings(tnewinifile& ini, const DayMailSettings& s)
{
    WriteMailAccount(ini, s);
    ini.WriteString(kMailSection, "Betreff", s.subject);
    WriteMailTemplate(ini, "Starttext", s.startText);
    WriteMailTemplate(ini, "Endtext", s.endText);
    WriteMailTemplate(ini, "Vertretungszeile", s.substitutionLine);
    WriteMailTemplate(ini, "Aufsichtzeile", s.supervisionLine);
    WriteMailTemplate(ini, "Sonderstundenzeile", s.specialHourLine);
}

std::string FindDayMailPassword(const DayMailSettings& settings)
{
    return MailPasswords::Find(settings).value_or(std::string());
}

void KeepDayMailPassword(const DayMailSettings& settings, const std::string& password, std::string& error)
{
    MailPasswords::Keep(settings, password, error);
}

std::vector<std::string> ReadDayMailAddresses(const tnewinifile& ini, const tdaten2& plan)
{
    return ReadMailAddresses(ini, plan);
}

void WriteDayMailAddresses(tnewinifile& ini, const tdaten2& plan, const std::vector<std::string>& addresses)
{
    WriteMailAddresses(ini, plan, addresses);
}

DayMailComposer::DayMailComposer(SubstContext& ctx, TTagesplan& day, const DayMailSettings& settings)
    : m_ctx(ctx), m_day(day), m_settings(settings)
{
}

std::string DayMailComposer::expand(const std::string& words, std::size_t entry) const
{
    if (!m_day.Plan)
        return {};
    SubstLayoutData data(m_ctx);
    data.Day = &m_day;
    ScopedDayDataSource installed(&data);
    PrintRun run{*m_day.Plan};
    SetRunClockNow(run);
    run.switches.dayData = true;
    TLoopRecord record;
    record.Kind = kRecordDayData;
    record.Value = static_cast<std::int32_t>(entry);
    return ExpandFieldText(run, record, kExpandNormal, TranslateFieldCodes(words, false));
}

std::string DayMailComposer::FormatEntryLine(std::size_t entry) const
{
    const TVertretungseintrag& e = m_day.entry(entry);
    const std::string& words = (e.Flags & EntryFlag::Supervision)   ? m_settings.supervisionLine
                               : (e.Flags & EntryFlag::SpecialHour) ? m_settings.specialHourLine
                                                                    : m_settings.substitutionLine;
    return expand(words, entry);
}

DayMail DayMailComposer::Compose(int teacher, const std::vector<std::string>& addresses) const
{
    DayMail mail;
    mail.teacher = teacher;
    const tdaten2* plan = m_day.Plan;
    if (plan && teacher >= 1)
        if (const TLehrer* t = plan->teacher(static_cast<std::size_t>(teacher))) {
            mail.shortName = t->Kuerzel.str();
            mail.name = t->Name.str();
        }
    if (teacher >= 0 && static_cast<std::size_t>(teacher) < addresses.size())
        mail.address = addresses[static_cast<std::size_t>(teacher)];
    mail.subject = kDayMailSubject;
    mail.lines.push_back(expand(m_settings.startText, 0));
    for (std::size_t i = 1; i <= m_day.EintragZahl; ++i) {
        const TVertretungseintrag& e = m_day.entry(i);
        if (e.Flags & EntryFlag::Visited)
            continue;
        if (e.isAbsence())
            continue;
        const std::size_t t = static_cast<std::size_t>(teacher);
        if (e.Vertreter != t && e.Lehrer != t)
            continue;
        // A teacher hears of his or her own lesson's change only while at school.
        if (!IsTeacherPresentInSlot(m_ctx, m_day, t, e.Slot, e.VonDatum, e.BisDatum))
            continue;
        mail.lines.push_back(FormatEntryLine(i));
    }
    mail.lines.push_back(expand(m_settings.endText, 0));
    return mail;
}

platform::SmtpAccount DayMailAccount(const DayMailSettings& settings, const std::string& password)
{
    platform::SmtpAccount a;
    a.server = settings.server;
    a.port = settings.port;
    a.security = settings.security;
    a.login = settings.auth;
    a.user = settings.user;
    a.password = password;
    a.extraCaFile = settings.caFile;
    // A server that does not answer within two seconds is taken as unreachable.
    a.connectTimeoutMs = 2000;
    return a;
}

platform::MailMessage DayMailMessage(const DayMailSettings& settings, const DayMail& mail)
{
    platform::MailMessage m;
    m.fromName = kDayMailSenderName;
    m.fromAddress = settings.user;
    m.to = mail.address;
    m.replyTo = mail.address;
    m.subject = mail.subject;
    for (std::size_t i = 0; i < mail.lines.size(); ++i)
        m.body += (i ? "\r\n" : "") + mail.lines[i];
    return m;
}

std::vector<int> ConcernedTeachersWithAddress(const SubstContext& ctx, const TTagesplan& day,
                                              const std::vector<std::string>& addresses)
{
    std::vector<int> teachers;
    if (!day.Plan)
        return teachers;
    for (std::size_t t = 1; t <= day.Plan->LehrerZahl && t < addresses.size(); ++t)
        if (!addresses[t].empty() && IsTeacherConcernedOnDay(ctx, day, t))
            teachers.push_back(static_cast<int>(t));
    return teachers;
}

int SendDayMailToAll(const DayMailComposer& composer, const std::vector<int>& teachers,
                     const std::vector<std::string>& addresses, const DayMailSettings& settings,
                     const std::string& password, const MailSender& send, std::string& error)
{
    const platform::SmtpAccount account = DayMailAccount(settings, password);
    int sent = 0;
    for (const int t : teachers) {
        const platform::MailResult r = send(account, DayMailMessage(settings, composer.Compose(t, addresses)));
        if (!r) {
            error = r.error;
            break;
        }
        ++sent;
    }
    return sent;
}

} // namespace korva
