/*
 * Composes a teacher's mail from the day's substitution entries and runs the sending to the
 * teachers concerned. Settings are read from and written to the mail section of the settings file,
 * with defaults for templates that are not set. DayMailComposer picks the entries of one teacher
 * and expands the templates through the layout engine, for which it installs the day as data
 * source during the call. SendDayMailToConcerned leaves composing and sending to its callback and
 * turns the results into a report, which DayMailSummary puts into words.
 */
#include "substpublish/day_mail_logic.h"

#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/tdaten2.h"
#include "printing/day_data_source.h"
#include "printing/field_codes.h"
#include "printing/print_run.h"
#include "printing/teacher_mail_logic.h"
#include "printing/text_expansion.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/entry_tests.h"
#include "substdata/presence_tests.h"
#include "substdata/subst_context.h"
#include "substlayouts/subst_layout_data.h"

#include <cctype>

namespace korva {

DayMailSettings ReadDayMailSettings(const tnewinifile& ini)
{
    DayMailSettings s;
    ReadMailAccount(ini, s);
    s.senderAddress = ini.ReadString(kMailSection, "Absender", "");
    // The user name stands in as sender when it is itself a mail address; a plain login name
    // leaves the sender empty.
    if (s.senderAddress.empty() && platform::IsPlainMailAddress(s.user))
        s.senderAddress = s.user;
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
    // A sender that is the user name follows it when the user name changes.
    if (s.senderAddress.empty() || s.senderAddress == s.user)
        ini.DeleteKey(kMailSection, "Absender");
    else
        ini.WriteString(kMailSection, "Absender", s.senderAddress);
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

// Turns a template from word form into code form and expands it on one entry. The entry number
// reaches the field codes through the loop record; the start and end texts pass 0, as they belong
// to no entry. Without a timetable the result is empty.
std::string DayMailComposer::expand(const std::string& words, std::size_t entry, bool line) const
{
    if (!m_day.Plan)
        return {};
    // Declared before the installer below, so that the installer is destroyed first, while the
    // data it points to still exists.
    SubstLayoutData data(m_ctx);
    data.Day = &m_day;
    ScopedDayDataSource installed(&data);
    PrintRun run{*m_day.Plan};
    SetRunClockNow(run);
    run.switches.dayData = true;
    TLoopRecord record;
    record.Kind = kRecordDayData;
    record.Value = static_cast<std::int32_t>(entry);
    const std::string codes = TranslateFieldCodes(words, false);
    const auto one = [&](const std::string& text) { return ExpandFieldText(run, record, kExpandNormal, text); };
    return line ? ExpandLineWithoutEmptyParts(codes, one) : one(codes);
}

std::string DayMailComposer::FormatEntryLine(std::size_t entry) const
{
    const TVertretungseintrag& e = m_day.entry(entry);
    // Supervision is tested first and wins should an entry carry both flags.
    const std::string& words = (e.Flags & EntryFlag::Supervision)   ? m_settings.supervisionLine
                               : (e.Flags & EntryFlag::SpecialHour) ? m_settings.specialHourLine
                                                                    : m_settings.substitutionLine;
    return expand(words, entry, true);
}

// Builds the lines as start text, one line per matching entry and end text, so a mail without
// matching entries still has two lines. An unknown teacher number leaves the names empty, and a
// number beyond the list leaves the address empty.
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
    // The day in the subject: mails of several days stay apart in the teacher's inbox.
    mail.subject = std::string(kDayMailSubject) + " " + FormatLongDate(m_day.Datum);
    mail.lines.push_back(expand(m_settings.startText, 0, false));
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
    mail.lines.push_back(expand(m_settings.endText, 0, false));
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
    m.fromAddress = DayMailSender(settings);
    m.to = mail.address;
    // Answers go to the sender, who From names already.
    m.subject = mail.subject;
    // The lines are joined by CRLF without one at the end: three lines give two breaks.
    for (std::size_t i = 0; i < mail.lines.size(); ++i)
        m.body += (i ? "\r\n" : "") + mail.lines[i];
    return m;
}

std::string DayMailSender(const DayMailSettings& settings)
{
    return MailSenderAddress(settings.senderAddress, settings.user);
}

namespace {

struct LinePiece {
    bool field = false;
    std::string text;
};

// Literal text and the fields at brace depth 0; nested braces stay inside their field.
std::vector<LinePiece> SplitLineTemplate(const std::string& codes)
{
    std::vector<LinePiece> pieces;
    int depth = 0;
    for (const char c : codes) {
        // The depth is raised for each opening brace, but only the outermost one starts a piece.
        // "{Vsk} {VK}(" gives the field "{Vsk}", the literal " ", the field "{VK}" and the literal
        // "(". A field that is not closed takes the rest of the text.
        if (c == '{' && depth++ == 0)
            pieces.push_back({true, {}});
        else if (depth == 0 && (pieces.empty() || pieces.back().field))
            pieces.push_back({false, {}});
        pieces.back().text += c;
        if (c == '}' && depth > 0)
            --depth;
    }
    return pieces;
}

bool IsWordChar(char c)
{
    // isalpha is undefined for negative values, hence the unsigned char. Values from 0xC0 up take
    // in the accented letters of the single-byte text; digits, commas and colons are no word
    // characters and stop the removal of lead-in words.
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalpha(u) || u >= 0xC0 || c == '-' || c == '.';
}

std::string CollapseBlanks(const std::string& text)
{
    std::string out;
    // A blank is taken only after a non-blank, which drops leading blanks and shortens runs to
    // one.
    for (const char c : text)
        if (c != ' ' || (!out.empty() && out.back() != ' '))
            out += c;
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

} // namespace

// Expands the pieces in order and cuts back the output when a field is empty. With "{VLn} in {VRk}
// {VT}" and the values "Abc", empty and "Test", the output "Abc in " is cut to "Abc", gets a
// blank, and ends as "Abc Test".
std::string ExpandLineWithoutEmptyParts(const std::string& codes,
                                        const std::function<std::string(const std::string&)>& expand)
{
    if (codes.find("{?") != std::string::npos)
        return expand(codes);
    const std::vector<LinePiece> pieces = SplitLineTemplate(codes);
    std::string out;
    std::size_t literalStart = 0; // where the literal just before the current field began
    bool afterLiteral = false;
    bool dropClosing = false;
    for (const LinePiece& piece : pieces) {
        if (!piece.field) {
            std::string text = piece.text;
            if (dropClosing && !text.empty() && text.front() == ')')
                text.erase(0, 1);
            dropClosing = false;
            // Marks how far a cut may reach back: to the start of this literal, so that the value
            // of an earlier field stays.
            literalStart = out.size();
            out += text;
            afterLiteral = true;
            continue;
        }
        const std::string value = expand(piece.text);
        // A field that directly follows another has no lead-in words of its own, so it removes
        // nothing when it is empty.
        if (value.empty() && afterLiteral) {
            // The words that lead in to the empty field go with it, and so do its brackets.
            std::size_t end = out.size();
            while (end > literalStart && out[end - 1] == ' ')
                --end;
            // A bracket is removed alone and the words before it stay: "Ma(" becomes "Ma", and the
            // next literal loses its leading ")".
            if (end > literalStart && out[end - 1] == '(') {
                --end;
                dropClosing = true;
            } else {
                while (end > literalStart && (IsWordChar(out[end - 1]) || out[end - 1] == ' '))
                    --end;
            }
            out.resize(end);
            // Keeps the neighbours apart after the cut; surplus blanks go in CollapseBlanks.
            out += ' ';
        }
        out += value;
        afterLiteral = false;
    }
    return CollapseBlanks(out);
}

std::vector<int> ConcernedTeachers(const SubstContext& ctx, const TTagesplan& day)
{
    std::vector<int> teachers;
    if (!day.Plan)
        return teachers;
    for (std::size_t t = 1; t <= day.Plan->LehrerZahl; ++t)
        if (IsTeacherConcernedOnDay(ctx, day, t))
            teachers.push_back(static_cast<int>(t));
    return teachers;
}

std::vector<int> ConcernedTeachersWithAddress(const SubstContext& ctx, const TTagesplan& day,
                                              const std::vector<std::string>& addresses)
{
    std::vector<int> teachers;
    if (!day.Plan)
        return teachers;
    // A list shorter than the teacher count ends the loop early: teachers beyond it have no
    // address.
    for (std::size_t t = 1; t <= day.Plan->LehrerZahl && t < addresses.size(); ++t)
        if (!addresses[t].empty() && IsTeacherConcernedOnDay(ctx, day, t))
            teachers.push_back(static_cast<int>(t));
    return teachers;
}

DayMailReport SendDayMailToConcerned(const SubstContext& ctx, const TTagesplan& day,
                                     const std::vector<std::string>& addresses,
                                     const std::function<platform::MailResult(int teacher)>& sendTo)
{
    DayMailReport report;
    bool stopped = false;
    for (const int t : ConcernedTeachers(ctx, day)) {
        const std::size_t i = static_cast<std::size_t>(t);
        // Tested before the stop flag, so that a teacher without an address is named with that
        // reason even after the run has stopped.
        if (i >= addresses.size() || addresses[i].empty()) {
            report.missed.push_back({t, "keine EMail-Adresse eingetragen"});
            continue;
        }
        // After a connection failure the remaining teachers are still walked through, so that the
        // report names them too.
        if (stopped) {
            report.missed.push_back({t, "nicht versucht, weil der Versand zuvor scheiterte"});
            continue;
        }
        const platform::MailResult r = sendTo(t);
        if (r) {
            ++report.sent;
            continue;
        }
        report.failed = true;
        report.missed.push_back({t, r.error});
        // The next message would meet the same server and account.
        stopped = r.connection;
    }
    return report;
}

std::string DayMailSummary(const tdaten2& plan, const DayMailReport& report)
{
    std::string text = std::to_string(report.sent) + (report.sent == 1 ? " Mail versandt." : " Mails versandt.");
    if (report.missed.empty())
        return text;
    text += "\r\nKeine Nachricht erhielten:";
    for (const DayMailMiss& miss : report.missed) {
        // The number serves as name when the timetable has no such teacher. Otherwise the short
        // name stands alone if the full name is empty or the same; if not, the full name follows
        // in brackets.
        std::string who = "Lehrkraft " + std::to_string(miss.teacher);
        if (const TLehrer* t = plan.teacher(static_cast<std::size_t>(miss.teacher)))
            who = t->Name.str().empty() || t->Name.str() == t->Kuerzel.str() ? t->Kuerzel.str()
                                                                               : t->Kuerzel.str() + " (" + t->Name.str() + ")";
        text += "\r\n" + who + ": " + miss.reason;
    }
    return text;
}

} // namespace korva
