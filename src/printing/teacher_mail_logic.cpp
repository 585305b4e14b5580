/*
 * Reads the mail settings and the teachers' addresses from the INI file, builds one message per
 * teacher with an HTML timetable and reports what went out. PrepareLayout has to succeed before
 * the first Build, because Build chooses its teacher through the filter of the layout element
 * found there. For each teacher the sending loop then runs Build, the caller's send function and
 * Discard, in that order. Passwords kept for the session sit in one map for the whole process,
 * apart from the settings.
 */
#include "printing/teacher_mail_logic.h"

#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/message_boxes.h"
#include "plandata/basic_helpers.h"
#include "plandata/tdaten2.h"
#include "platform/credential_store.h"
#include "platform/files.h"
#include "platform/text_lines.h"
#include "printing/field_codes.h"
#include "printing/layout_file.h"
#include "printing/page_metrics.h"
#include "printing/page_renderer.h"
#include "printing/print_menu.h"
#include "printing/print_run.h"
#include "printing/html_output.h"
#include "printing/recording_canvas.h"
#include "printing/text_expansion.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <map>
#include <system_error>


namespace korva {

namespace {

// An empty folder stays empty: a slash added to it would name the root of the file system.
std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// The passwords typed or asked in this session, for when no keychain answers.
std::map<std::string, std::string>& SessionPasswords()
{
    static std::map<std::string, std::string> passwords;
    return passwords;
}

} // namespace

int MailPortFromText(const std::string& text)
{
    int port = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, port);
    // from_chars takes no leading blank or plus sign and stops at the first foreign character, so
    // the whole text must be used up: "587" gives 587, while "587x", " 587", an empty text and
    // "70000" give the default.
    if (ec != std::errc() || ptr != end || port < 1 || port > 65535)
        return kDefaultMailPort;
    return port;
}

void ReadMailAccount(const tnewinifile& ini, MailAccountSettings& s)
{
    // The server passed in is the fallback, so it must be set before the call; the other fields
    // are overwritten whatever they held.
    s.server = ini.ReadString(kMailSection, "Servername", s.server);
    s.user = ini.ReadString(kMailSection, "Benutzername", "");
    s.port = MailPortFromText(ini.ReadString(kMailSection, "Port", std::to_string(kDefaultMailPort)));
    s.auth = ini.ReadBool(kMailSection, "Auth", true);
    s.security = UpperCaseGerman(ini.ReadString(kMailSection, "Verschluesselung", "STARTTLS")) == "TLS"
                     ? platform::SmtpSecurity::Tls
                     : platform::SmtpSecurity::StartTls;
    s.caFile = ini.ReadString(kMailSection, "Zertifikate", "");
}

void WriteMailAccount(tnewinifile& ini, const MailAccountSettings& s)
{
    ini.WriteString(kMailSection, "Servername", s.server);
    ini.WriteString(kMailSection, "Benutzername", s.user);
    ini.DeleteKey(kMailSection, "Passwort");
    ini.WriteInteger(kMailSection, "Port", s.port);
    ini.WriteBool(kMailSection, "Auth", s.auth);
    ini.WriteString(kMailSection, "Verschluesselung", s.security == platform::SmtpSecurity::Tls ? "TLS" : "STARTTLS");
    if (s.caFile.empty())
        ini.DeleteKey(kMailSection, "Zertifikate");
    else
        ini.WriteString(kMailSection, "Zertifikate", s.caFile);
}

std::string MailSenderAddress(const std::string& given, const std::string& user)
{
    if (!given.empty())
        return given;
    return platform::IsPlainMailAddress(user) ? user : std::string();
}

// Needs the account to be read already: its user name stands in when the key is missing or empty.
std::string ReadMailSender(const tnewinifile& ini, const MailAccountSettings& account)
{
    return MailSenderAddress(ini.ReadString(kMailSection, "Absender", ""), account.user);
}

void WriteMailSender(tnewinifile& ini, const MailAccountSettings& account, const std::string& sender)
{
    if (sender.empty() || sender == account.user)
        ini.DeleteKey(kMailSection, "Absender");
    else
        ini.WriteString(kMailSection, "Absender", sender);
}

std::string ReadMailTemplate(const tnewinifile& ini, const char* key, const char* fallback)
{
    // True translates codes into words, false in WriteMailTemplate does the reverse. The fallback
    // passes through the same translation as a stored text.
    return TranslateFieldCodes(ini.ReadString(kMailSection, key, fallback), true);
}

void WriteMailTemplate(tnewinifile& ini, const char* key, const std::string& words)
{
    if (words.empty())
        ini.DeleteKey(kMailSection, key);
    else
        ini.WriteString(kMailSection, key, TranslateFieldCodes(words, false));
}

MailSettings ReadMailSettings(const tnewinifile& ini, const std::filesystem::path& programFolder)
{
    MailSettings s;
    ReadMailAccount(ini, s);
    s.senderAddress = ReadMailSender(ini, s);
    s.senderName = ini.ReadString(kMailSection, "Absendername", kDefaultMailSenderName);
    s.subject = ini.ReadString(kMailSection, "Betreff", "");
    const std::string base = WithSlash(programFolder.string());
    const std::string temp = ini.ReadString(kMailSection, "TempPfad", "");
    // An empty entry means the program folder, and an absolute path is taken as it stands. A
    // relative one is joined to the program folder and tidied by text alone, without asking the
    // disk: "../mail" under "/opt/korva/" becomes "/opt/mail".
    if (temp.empty())
        s.tempFolder = base;
    else if (temp.front() == '/')
        s.tempFolder = temp;
    else
        s.tempFolder = (std::filesystem::path(base) / temp).lexically_normal().string();
    s.startText = ReadMailTemplate(ini, "Starttext", kDefaultMailStartText);
    s.endText = ReadMailTemplate(ini, "Endtext", kDefaultMailEndText);
    s.layout = ini.ReadString(kMailSection, "Druckformat", kDefaultMailLayout);
    return s;
}

void WriteMailSettings(tnewinifile& ini, const MailSettings& s, const std::filesystem::path& programFolder)
{
    WriteMailAccount(ini, s);
    WriteMailSender(ini, s, s.senderAddress);
    ini.WriteString(kMailSection, "Absendername", s.senderName);
    ini.WriteString(kMailSection, "Betreff", s.subject);
    ini.WriteString(kMailSection, "TempPfad", MakeRelativePath(s.tempFolder, WithSlash(programFolder.string())));
    WriteMailTemplate(ini, "Starttext", s.startText);
    WriteMailTemplate(ini, "Endtext", s.endText);
    ini.WriteString(kMailSection, "Druckformat", s.layout);
}

std::vector<std::string> ReadMailAddresses(const tnewinifile& ini, const tdaten2& plan)
{
    // One entry more than there are teachers, so that the teacher number is the index. Numbers
    // without a teacher or short name keep an empty entry, which counts as no address.
    std::vector<std::string> addresses(plan.LehrerZahl + 1u);
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (const TLehrer* teacher = plan.teacher(t); teacher && !teacher->Kuerzel.str().empty())
            addresses[t] = ini.ReadString(kMailAddressSection, teacher->Kuerzel.str(), "");
    return addresses;
}

void WriteMailAddresses(tnewinifile& ini, const tdaten2& plan, const std::vector<std::string>& addresses)
{
    // The keys are short names, so without emptying the section first the address of a renamed
    // teacher, or one the user cleared, would stay. Teachers beyond the end of a shorter vector
    // lose their entry too.
    ini.EraseSection(kMailAddressSection);
    for (std::size_t t = 1; t <= plan.LehrerZahl && t < addresses.size(); ++t)
        if (const TLehrer* teacher = plan.teacher(t); teacher && !addresses[t].empty() && !teacher->Kuerzel.str().empty())
            ini.WriteString(kMailAddressSection, teacher->Kuerzel.str(), addresses[t]);
}

std::string MailPasswords::KeyOf(const MailAccountSettings& s)
{
    // Port, encryption and certificate file are not part of the key, so changing them keeps the
    // password; another user or server needs its own.
    return "smtp:" + s.user + "@" + s.server;
}

std::optional<std::string> MailPasswords::Find(const MailAccountSettings& s)
{
    const std::string key = KeyOf(s);
    // The session copy goes first: Keep puts a password there just when the store refused it, so
    // it is newer than anything the store may still hold under this key.
    const auto it = SessionPasswords().find(key);
    if (it != SessionPasswords().end())
        return it->second;
    return platform::credentialStore().read(key);
}

void MailPasswords::Keep(const MailAccountSettings& s, const std::string& password, std::string& error)
{
    const std::string key = KeyOf(s);
    error.clear();
    // Once the store has the new password the session copy must go, or Find would go on returning
    // the older one.
    if (platform::credentialStore().write(key, password, error))
        SessionPasswords().erase(key);
    else
        SessionPasswords()[key] = password;
}

void MailPasswords::ForgetSession() { SessionPasswords().clear(); }

std::string MailAttachmentName(const std::string& shortName)
{
    std::string name;
    // Works byte by byte; the cast matters because isalnum is undefined for negative char values.
    // "A/b 1" becomes "A_b_1.html". Different short names can share a file name, as "A-1" and
    // "A.1" do, so one mail is to be discarded before the next is built.
    for (const char c : shortName)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    if (name.empty())
        name = "Lehrkraft";
    return name + ".html";
}

std::string WithInlineStyleSheet(const std::string& page, const std::filesystem::path& styleSheet)
{
    const std::size_t headEnd = page.find("</head>");
    static const std::string link = "<link rel=\"stylesheet\" type=\"text/css\" href=\"korva.css\">";
    const std::size_t at = page.find(link);
    std::error_code ec;
    // The link counts only word for word and ahead of "</head>", so a page that merely shows this
    // text in its body stays unchanged.
    if (at == std::string::npos || headEnd == std::string::npos || at > headEnd
        || !std::filesystem::is_regular_file(styleSheet, ec))
        return page;
    std::ifstream in(styleSheet, std::ios::binary);
    std::ostringstream css;
    css << in.rdbuf();
    if (!in && !in.eof())
        return page;
    std::size_t length = link.size();
    // An end tag directly behind the link goes with it, or it would be left over in the head.
    if (page.compare(at + length, 7, "</link>") == 0)
        length += 7;
    std::string inlined = page;
    inlined.replace(at, length, "\r\n<style type=\"text/css\">" + css.str() + "</style>\r\n");
    return inlined;
}

// Plan and settings are held by reference and must outlive the mailer; changes to them show in the
// next Build. The program folder is copied.
TeacherMailer::TeacherMailer(const tdaten2& plan, const MailSettings& settings, const std::filesystem::path& programFolder)
    : m_plan(plan), m_settings(settings), m_programFolder(programFolder)
{
}

TeacherMailer::~TeacherMailer()
{
    std::error_code ec;
    if (!m_ownFolder.empty())
        std::filesystem::remove_all(m_ownFolder, ec);
}

std::filesystem::path TeacherMailer::ownFolder()
{
    // Made on first need and then reused. If neither place can hold the folder, the path stays
    // empty, Build goes on without an attachment, and the next call tries both again.
    if (m_ownFolder.empty()) {
        // The timetables name people's lessons: no other user may list or read them.
        const std::filesystem::path base = m_settings.tempFolder.empty() ? m_programFolder : std::filesystem::path(m_settings.tempFolder);
        m_ownFolder = platform::createOwnTemporaryFolder(base, kMailFolderPrefix);
        std::error_code ec;
        if (m_ownFolder.empty())
            m_ownFolder = platform::createOwnTemporaryFolder(std::filesystem::temp_directory_path(ec), kMailFolderPrefix);
    }
    return m_ownFolder;
}

void TeacherMailer::Discard(const TeacherMail& mail)
{
    std::error_code ec;
    if (!mail.attachment.empty())
        std::filesystem::remove(mail.attachment, ec);
}

bool TeacherMailer::PrepareLayout(const FreeTextAsker& askFreeText)
{
    m_element = 0;
    const std::filesystem::path file = ResolveLayoutPath(m_settings.layout, m_programFolder);
    m_layout = tdruckformat2();
    // A missing layout stops the mail without a question about retrying, but with a word.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        ShowWarning(LayoutNotFoundMessage(file));
        return false;
    }
    if (!LoadPrintLayout(m_plan, m_layout, file)) {
        ShowWarning("Das Druckformat " + SettingsTextFromPath(file) + " konnte nicht gelesen werden.");
        return false;
    }
    std::string prompt;
    if (GetFreeTextPrompt(m_layout, prompt)) {
        // An empty function counts as cancelled. The return comes before the save, so the layout
        // file stays untouched.
        if (!askFreeText || !askFreeText(prompt))
            return false;
        SetFreeTextFields(m_layout, prompt);
        // The saved answer is what GetFreeTextPrompt offers as the prompt next time. Saving comes
        // before the filter is cleared below, so the emptied set does not reach the layout file.
        SavePrintLayout(m_plan, m_layout, file);
    }
    m_element = FindSelectionElement(m_layout, 'l');
    ClearSet(m_layout.element(m_element)->Filter);
    SetPrinterOrientationForLayout(*m_layout.element(0));
    return true;
}

TeacherMail TeacherMailer::Build(int teacher, const std::vector<std::string>& addresses, const std::string& longText)
{
    TeacherMail mail;
    // Without this teacher or a layout root the result is a blank mail with teacher number 0. The
    // later early returns concern the timetable alone; the message text is complete by then.
    const TLehrer* t = m_plan.teacher(static_cast<std::size_t>(teacher));
    if (!t || !m_layout.element(0))
        return mail;
    mail.teacher = teacher;
    mail.shortName = t->Kuerzel.str();
    mail.name = t->Name.str();
    platform::MailMessage& m = mail.message;
    m.fromName = m_settings.senderName;
    m.fromAddress = MailSenderAddress(m_settings.senderAddress, m_settings.user);
    // No Reply-To: answers go to the sender that From names, not back to the teacher.
    m.to = static_cast<std::size_t>(teacher) < addresses.size() ? addresses[static_cast<std::size_t>(teacher)] : "";
    m.subject = m_settings.subject;

    PrintRun run{m_plan};
    SetRunClockNow(run);
    run.layoutFileName = m_settings.layout;
    TLoopRecord record;
    // Makes this teacher the current one for the letter 'l', so that fields in the start and end
    // text are answered for them.
    record.Value = teacher;
    record.Letter = 'l';
    const auto expand = [&](const std::string& words) {
        return ExpandFieldText(run, record, kExpandNormal, TranslateFieldCodes(words, false));
    };
    std::string body = expand(m_settings.startText) + "\r\n\r\n";
    // The long text is not expanded, so a brace typed there stays as it is; each line gets a CR LF
    // of its own.
    for (const std::string_view line : platform::splitLines(longText))
        body.append(line).append("\r\n");
    body += expand(m_settings.endText);
    m.body = body;

    // Only this teacher is printed; the set is emptied again for the next one.
    tvformatelement2& selector = *m_layout.element(m_element);
    ClearSet(selector.Filter);
    IncludeSetMember(static_cast<std::size_t>(teacher), selector.Filter);
    PrepareLayoutForOutput(m_layout, true);
    PrintRun output{m_plan};
    SetRunClockNow(output);
    output.layoutFileName = m_settings.layout;
    // The stylesheet is looked for in the folder for temporary files itself, not in the mailer's
    // own folder inside it.
    const std::filesystem::path folder = m_settings.tempFolder.empty() ? m_programFolder : std::filesystem::path(m_settings.tempFolder);
    HtmlOutput html;
    html.html = true;
    {
        RecordingCanvas canvas;
        PageRenderer renderer(output, canvas, m_layout);
        bool finished = false;
        renderer.RenderFormatToHtml(html, true, finished);
    }
    ClearSet(selector.Filter);
    // The school's stylesheet goes into the page, so that the mail reader needs no file beside it.
    html.text = WithInlineStyleSheet(html.text, folder / kHtmlStyleSheetName);
    const std::filesystem::path own = ownFolder();
    if (own.empty())
        return mail;
    const std::filesystem::path file = own / MailAttachmentName(mail.shortName);
    if (!platform::writeFileAtomically(file, html.text).ok)
        return mail;
    // Set only once the file is written, because an empty path is how SendToSelectedTeachers tells
    // that the timetable is missing.
    mail.attachment = file;
    m.attachments.push_back({file, file.filename().string(), "text/html"});
    return mail;
}

std::vector<int> TeacherMailer::SelectedWith(const TAuswahlMenge& set, const std::vector<std::string>& addresses,
                                             bool address) const
{
    std::vector<int> result;
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t) {
        if (!IsSetMember(t, set))
            continue;
        // A teacher number beyond the vector counts as having no address. With teachers 1 to 3
        // selected and an address just for 1, `address` true gives {1} and false gives {2, 3}.
        const bool has = t < addresses.size() && !addresses[t].empty();
        if (has == address)
            result.push_back(static_cast<int>(t));
    }
    return result;
}

SendReport SendToSelectedTeachers(TeacherMailer& mailer, const TAuswahlMenge& set,
                                  const std::vector<std::string>& addresses, const std::string& longText,
                                  const platform::SmtpAccount& account,
                                  const std::function<platform::MailResult(const platform::SmtpAccount&,
                                                                           const platform::MailMessage&)>& send)
{
    SendReport report;
    for (const int t : mailer.SelectedWith(set, addresses, true)) {
        const TeacherMail mail = mailer.Build(t, addresses, longText);
        const platform::MailResult result = send(account, mail.message);
        // The message names its attachment by path, so the file has to exist until send returns.
        // Discard leaves the path in the mail, which is why the test for a missing attachment
        // below still works after the file is gone.
        mailer.Discard(mail);
        if (result) {
            ++report.sent;
            if (mail.attachment.empty())
                report.withoutTimetable += mail.shortName + " ; ";
        } else {
            report.failedNames += mail.shortName + " ; ";
            report.lastError = result.error;
        }
    }
    return report;
}

std::string SendFailureText(const SendReport& report)
{
    if (report.failedNames.empty())
        return {};
    // The literals are split because a hex escape takes in every hex digit that follows: "\xE4"
    // joined to "fte" would read the f as part of the number.
    std::string text = "F\xFCr folgende Lehrkr\xE4" "fte konnte die Nachricht nicht versandt werden:\r\n" + report.failedNames
                       + "\r\n" + "\xDC" "berpr\xFC" "fen Sie die Verbindungsdaten.";
    if (!report.lastError.empty())
        text += "\r\n\r\n" + report.lastError;
    return text;
}

std::string SendSummaryText(const SendReport& report)
{
    std::string text = std::to_string(report.sent) + (report.sent == 1 ? " Mail versandt." : " Mails versandt.");
    if (!report.withoutTimetable.empty())
        text += "\r\nOhne Stundenplan, da er nicht geschrieben werden konnte: " + report.withoutTimetable;
    return text;
}

std::string MissingAddressQuestion(const tdaten2& plan, const std::vector<int>& withoutAddress)
{
    if (withoutAddress.empty())
        return {};
    // Takes teacher numbers, as SelectedWith returns them with `address` false. Short names "AB"
    // and "CD" give "AB ; CD ; "; numbers the plan does not know are passed over.
    std::string names;
    for (const int t : withoutAddress)
        if (const TLehrer* teacher = plan.teacher(static_cast<std::size_t>(t)))
            names += teacher->Kuerzel.str() + " ; ";
    return "F\xFCr folgende Lehrkr\xE4" "fte gibt es keine Emailadresse:\r" + names + "\r" + "Dennoch fortsetzen?";
}

} // namespace korva
