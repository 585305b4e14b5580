#pragma once
// Mailing each teacher the part of a day's substitution plan that concerns him or her: the
// settings of section "Mail" of "vertret0.ini" with the five text templates (kept in code
// form in the file, edited in word form), the message of one teacher (start line, one line per
// entry he or she takes over or whose own lesson changes while at school, end line) and the
// sending, always encrypted, the password in the credential store and never in the file.

#include "platform/smtp_mail.h"
#include "printing/teacher_mail_logic.h"

#include <functional>
#include <string>
#include <vector>

namespace korva {

class SubstContext;
class tnewinifile;
struct TTagesplan;
struct tdaten2;

inline constexpr const char* kDayMailStartText = "Der Vertretungsplan vom {yZx} beinhaltet folgende Information:";
inline constexpr const char* kDayMailEndText = "Die Schulleitung";
inline constexpr const char* kDayMailSubstitutionLine = "{Vsk} {VK}({Vlk}) vertreten durch {VLn} in {VRk} {VT}";
inline constexpr const char* kDayMailSupervisionLine = "{Vaz}: Aufsicht {Vao} vertreten durch {VLn} ";
inline constexpr const char* kDayMailSpecialHourLine = "{Vsk} {Vxn}({Vlk}) vertreten durch {VLn} {VT}";
inline constexpr const char* kDayMailSubject = "Vertretungsplan";
inline constexpr const char* kDayMailSenderName = "Vertretungsplan";
inline constexpr const char* kDayMailSendFailed =
    "Die Nachricht konnte nicht versandt werden.\r\n\xDC" "berpr\xFC" "fen Sie die Verbindungsdaten.";
inline constexpr const char* kDayMailNotAllSent =
    "Nicht alle Nachrichten konnten versandt werden.\r\n\xDC" "berpr\xFC" "fen Sie die Verbindungsdaten.";

// The account keys are those of the mail of timetables: both share the "Mail" section.
struct DayMailSettings : MailAccountSettings {
    // "Absender": the address the messages come from; the user name when that is an address.
    std::string senderAddress;
    std::string subject;
    // Word form, as the dialog shows them.
    std::string startText, endText, substitutionLine, supervisionLine, specialHourLine;
};

DayMailSettings ReadDayMailSettings(const tnewinifile& ini);
// An emptied template deletes its key so that the default returns; no password is written and
// the "Passwort" key of an older version is deleted.
void WriteDayMailSettings(tnewinifile& ini, const DayMailSettings& settings);

// The password: stored, or remembered for the session; empty when the user must type it.
std::string FindDayMailPassword(const DayMailSettings& settings);
// Keeps a typed password (in the credential store when it answers, else for the session).
void KeepDayMailPassword(const DayMailSettings& settings, const std::string& password, std::string& error);

// The teachers' addresses of the day's timetable, index = teacher number (0 unused).
std::vector<std::string> ReadDayMailAddresses(const tnewinifile& ini, const tdaten2& plan);
void WriteDayMailAddresses(tnewinifile& ini, const tdaten2& plan, const std::vector<std::string>& addresses);

struct DayMail {
    int teacher = 0;
    std::string shortName;
    std::string name;
    std::string address;
    std::string subject;
    std::vector<std::string> lines;
};

// Expands the templates on the day's entries (the layout engine's field vocabulary).
class DayMailComposer {
public:
    DayMailComposer(SubstContext& ctx, TTagesplan& day, const DayMailSettings& settings);
    // The line of one entry by its kind (supervision, special hour, else substitution).
    std::string FormatEntryLine(std::size_t entry) const;
    DayMail Compose(int teacher, const std::vector<std::string>& addresses) const;

private:
    // `line`: a line template, whose empty fields take their lead-in words with them.
    std::string expand(const std::string& words, std::size_t entry, bool line) const;
    SubstContext& m_ctx;
    TTagesplan& m_day;
    const DayMailSettings& m_settings;
};

platform::SmtpAccount DayMailAccount(const DayMailSettings& settings, const std::string& password);
platform::MailMessage DayMailMessage(const DayMailSettings& settings, const DayMail& mail);

using MailSender = std::function<platform::MailResult(const platform::SmtpAccount&, const platform::MailMessage&)>;

// The sender address: "Absender", else the user name when it is an address; empty when neither.
std::string DayMailSender(const DayMailSettings& settings);

// Expands a line template (code form) field by field and leaves out what an empty field would
// leave behind: the words that lead in to it ("vertreten durch", "in") and brackets around it.
// A template with conditions is the user's own design and is expanded as it stands.
std::string ExpandLineWithoutEmptyParts(const std::string& codes,
                                        const std::function<std::string(const std::string&)>& expand);

// The teachers of the day's timetable in order who are concerned (with or without an address).
std::vector<int> ConcernedTeachers(const SubstContext& ctx, const TTagesplan& day);
// Those of them who have an address.
std::vector<int> ConcernedTeachersWithAddress(const SubstContext& ctx, const TTagesplan& day,
                                              const std::vector<std::string>& addresses);

struct DayMailMiss {
    int teacher = 0;
    std::string reason;
};

struct DayMailReport {
    int sent = 0;
    bool failed = false; // a sending failed (not only missing addresses)
    std::vector<DayMailMiss> missed;
};

// Sends to every concerned teacher in order. A teacher without an address is named as missed;
// a failure of this one message goes on with the next, a failure of the server or the account
// stops the run and names the rest as not tried.
DayMailReport SendDayMailToConcerned(const SubstContext& ctx, const TTagesplan& day,
                                     const std::vector<std::string>& addresses,
                                     const std::function<platform::MailResult(int teacher)>& sendTo);
// "n Mails versandt." and, line by line, each teacher who got nothing and why.
std::string DayMailSummary(const tdaten2& plan, const DayMailReport& report);

} // namespace korva
