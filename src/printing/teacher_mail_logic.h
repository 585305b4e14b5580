#pragma once
// What the mail window of teacher timetables decides: its settings in section "Mail" and the
// teachers' addresses in "Mailadressen", the password kept out of every file, the layout made
// ready for one teacher at a time, each teacher's message with the timetable as an HTML file
// (the layout's HTML output, the school's korva.css inlined) in a folder of the mailer's own
// that only the user may read and that goes with the mailer, and the sending to all selected
// teachers.

#include "plandata/auswahlmenge.h"
#include "platform/smtp_mail.h"
#include "printing/print_layout.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korva {

class tnewinifile;
struct tdaten2;
struct PrintRun;

inline constexpr const char* kMailSection = "Mail";
inline constexpr const char* kMailAddressSection = "Mailadressen";
inline constexpr const char* kDefaultMailStartText = "Im Anhang befinden sich Informationen zum Stundenplan.";
inline constexpr const char* kDefaultMailEndText = "Die Schulleitung";
inline constexpr const char* kDefaultMailLayout = "lplan.ft";
inline constexpr const char* kDefaultMailServer = "mail.schule.invalid";
inline constexpr const char* kDefaultMailSenderName = "Direrazizodar";
inline constexpr int kDefaultMailPort = 25;
inline constexpr const char* kNoTeacherWithAddressText =
    "Zum Erzeugen einer Nachricht muss eine Lehrkraft mit\r\nvorhandener Emailadresse ausgew\xE4hlt sein.";
inline constexpr const char* kNoTeacherToSendToText =
    "Zum Absenden muss eine Lehrkraft mit\r\nvorhandener Emailadresse ausgew\xE4hlt sein.";
// The name of the mailer's own folder for the timetables, followed by six random characters.
inline constexpr const char* kMailFolderPrefix = "korva-mail-";

// The account part of the "Mail" section, shared by the mail of timetables and the mail of the
// day's substitutions.
struct MailAccountSettings {
    std::string server = kDefaultMailServer;
    std::string user; // the login; the sender address too when no other is given
    int port = kDefaultMailPort;
    bool auth = true;
    // "STARTTLS" (the default) or "TLS": sending without encryption is not offered.
    platform::SmtpSecurity security = platform::SmtpSecurity::StartTls;
    // "Zertifikate": a PEM file trusted besides the system's certificates, for a server with a
    // certificate of its own or of the school's authority; usually empty.
    std::string caFile;
};

struct MailSettings : MailAccountSettings {
    // "Absender": the address the messages come from and answers go to.
    std::string senderAddress;
    std::string senderName = kDefaultMailSenderName;
    std::string subject;
    std::string tempFolder; // as the user sees it, expanded
    std::string startText = kDefaultMailStartText; // word form of the field codes
    std::string endText = kDefaultMailEndText;
    std::string layout = kDefaultMailLayout;
};

// The account keys of the "Mail" section; the server falls back to `account.server` as given.
void ReadMailAccount(const tnewinifile& ini, MailAccountSettings& account);
// Never writes a password; a "Passwort" key of an older version is deleted.
void WriteMailAccount(tnewinifile& ini, const MailAccountSettings& account);
// A text template of the "Mail" section in word form, `fallback` (code form) when the key is missing.
std::string ReadMailTemplate(const tnewinifile& ini, const char* key, const char* fallback);
// A text template of the "Mail" section in code form; an emptied one deletes its key so that the
// default returns.
void WriteMailTemplate(tnewinifile& ini, const char* key, const std::string& words);

// The sender address: the one given, else the user name when that is an address; empty when
// neither is (sending then refuses it).
std::string MailSenderAddress(const std::string& given, const std::string& user);
// "Absender" of the "Mail" section, the user name when the key is missing and that is an address.
std::string ReadMailSender(const tnewinifile& ini, const MailAccountSettings& account);
// A sender equal to the user name is not written, so that it follows a changed user name.
void WriteMailSender(tnewinifile& ini, const MailAccountSettings& account, const std::string& sender);

// A port text that is no number from 1 to 65535 counts as 25.
int MailPortFromText(const std::string& text);

MailSettings ReadMailSettings(const tnewinifile& ini, const std::filesystem::path& programFolder);
// Never writes a password; a "Passwort" key of an older version is deleted.
void WriteMailSettings(tnewinifile& ini, const MailSettings& settings, const std::filesystem::path& programFolder);

// The address of every teacher, index = teacher number (0 unused).
std::vector<std::string> ReadMailAddresses(const tnewinifile& ini, const tdaten2& plan);
void WriteMailAddresses(tnewinifile& ini, const tdaten2& plan, const std::vector<std::string>& addresses);

// The password of the account: in the credential store when it answers, else kept for this
// session in memory only. Never in a file, never logged.
class MailPasswords {
public:
    static std::string KeyOf(const MailAccountSettings& settings);
    // The stored or remembered password; nothing when the user must be asked.
    static std::optional<std::string> Find(const MailAccountSettings& settings);
    // Keeps the password: in the store when it answers (`error` empty), else for the session
    // (and `error` says why the store did not take it).
    static void Keep(const MailAccountSettings& settings, const std::string& password, std::string& error);
    static void ForgetSession();
};

// One safe file name "<short name>.html" from a teacher's short name: letters and digits stay,
// anything else becomes "_", so that no name reaches outside the folder it is written in.
std::string MailAttachmentName(const std::string& shortName);

// The page with the link to "korva.css" in its head replaced by the stylesheet's text inline,
// when `styleSheet` can be read; else the page as it is.
std::string WithInlineStyleSheet(const std::string& page, const std::filesystem::path& styleSheet);

struct TeacherMail {
    int teacher = 0;
    std::string shortName;
    std::string name;
    platform::MailMessage message;
    std::filesystem::path attachment; // empty when the timetable could not be written
};

// Asks the free text of a layout; false when the user cancels.
using FreeTextAsker = std::function<bool(std::string& text)>;

class TeacherMailer {
public:
    TeacherMailer(const tdaten2& plan, const MailSettings& settings, const std::filesystem::path& programFolder);
    // The timetables written go with their folder.
    ~TeacherMailer();
    TeacherMailer(const TeacherMailer&) = delete;
    TeacherMailer& operator=(const TeacherMailer&) = delete;

    // Loads the layout, asks its free text and saves the answer into it, and finds the element
    // that selects the teachers (the root, sorted by teachers, when there is none). False when
    // the layout is missing or unreadable, or the free text was cancelled.
    bool PrepareLayout(const FreeTextAsker& askFreeText);
    int teacherElement() const { return m_element; }

    // Teacher t's message: the start text for t, an empty line, the long text's lines, the end
    // text for t; the timetable of t alone as "<short name>.html" in the mailer's own folder,
    // made in the folder for temporary files (the program folder when none is set; the system's
    // temporary folder when that cannot hold it) and readable by the user only. It stays there
    // until Discard or the mailer's end. Without the file (it could not be written) the message
    // goes without attachment.
    TeacherMail Build(int teacher, const std::vector<std::string>& addresses, const std::string& longText);
    // Removes the timetable of a message that went out or was given up.
    void Discard(const TeacherMail& mail);
    // The mailer's own folder; empty until the first timetable is written.
    const std::filesystem::path& folder() const { return m_ownFolder; }

    // The teachers of the set in teacher order, with and without an address.
    std::vector<int> SelectedWith(const TAuswahlMenge& set, const std::vector<std::string>& addresses, bool address) const;

private:
    const tdaten2& m_plan;
    const MailSettings& m_settings;
    std::filesystem::path m_programFolder;
    std::filesystem::path ownFolder();

    tdruckformat2 m_layout;
    int m_element = 0;
    std::filesystem::path m_ownFolder;
};

struct SendReport {
    int sent = 0;
    std::string failedNames; // each followed by " ; "
    std::string lastError;
    std::string withoutTimetable; // sent without the attachment, each followed by " ; "
};

// Builds and sends every message of the selected teachers that have an address, in teacher
// order, one connection each; failures are collected and the others still tried. Each
// timetable is removed once its message is through.
SendReport SendToSelectedTeachers(TeacherMailer& mailer, const TAuswahlMenge& set,
                                  const std::vector<std::string>& addresses, const std::string& longText,
                                  const platform::SmtpAccount& account,
                                  const std::function<platform::MailResult(const platform::SmtpAccount&,
                                                                           const platform::MailMessage&)>& send);

// The warning after sending when some messages did not go out, with the cause.
std::string SendFailureText(const SendReport& report);
// What went out: "1 Mail versandt." / "<n> Mails versandt.", and who got no timetable.
std::string SendSummaryText(const SendReport& report);
// The question before sending when selected teachers have no address; empty when all have one.
std::string MissingAddressQuestion(const tdaten2& plan, const std::vector<int>& withoutAddress);

} // namespace korva
