/*
 * Exports substitution plans as HTML or portal text files from stored profiles and uploads them by
 * FTP over TLS. ExportProfiles turns sections of the settings file into profiles and back, keeping
 * passwords in the credential store or a session map, while ExportCalendar resolves a profile's
 * start and day count to school days. HtmlExporter takes a profile through loading the layout,
 * installing the day data and selection, building one file for the chosen days or one per day,
 * writing and uploading. A run collects error bits, messages and one entry per profile, from which
 * the report text is built.
 */
#include "substpublish/html_export_logic.h"

#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/program_settings.h"
#include "plandata/scrambler.h"
#include "plandata/tdaten2.h"
#include "platform/credential_store.h"
#include "platform/files.h"
#include "printing/day_data_source.h"
#include "printing/html_output.h"
#include "printing/layout_file.h"
#include "printing/layout_fitting.h"
#include "printing/page_renderer.h"
#include "printing/print_layout.h"
#include "printing/print_menu.h"
#include "printing/print_run.h"
#include "printing/recording_canvas.h"
#include "printing/text_expansion.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/exam_file.h"
#include "substdata/day_lessons.h"
#include "substdata/subst_context.h"
#include "substdata/substituted_timetable.h"
#include "substdata/timetables.h"
#include "substlayouts/subst_layout_data.h"
#include "substlayouts/subst_layout_files.h"
#include "substlayouts/subst_selection_data.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

namespace korva {

namespace {

constexpr const char* kLegacySection = "FTP";
// The key number the older versions scrambled the password with.
constexpr std::int32_t kPasswordKey = 1;

std::string Section(int n) { return "Export" + std::to_string(n); }

std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

// A relative path is taken from the program folder and freed of "..": base "/opt/korva/" and
// "../html" give "/opt/html". Empty and absolute texts come back as they are.
std::string Expand(const std::string& text, const std::string& base)
{
    if (text.empty())
        return text;
    if (text.front() == '/')
        return text;
    return (std::filesystem::path(base) / text).lexically_normal().string();
}

// A layout named without a folder is looked for where the print commands look; only a path
// is bound to the program folder.
bool IsBareName(const std::string& text)
{
    return text.find('/') == std::string::npos && text.find('\\') == std::string::npos;
}

std::map<std::string, std::string>& SessionPasswords()
{
    static std::map<std::string, std::string> passwords;
    return passwords;
}

// The layout's sort letter on a sorting or a head element: "P" asks for the exam plan.
bool HasSortLetter(const tdruckformat2& layout, char letter)
{
    for (int i = 0; i <= layout.Count; ++i) {
        const tvformatelement2* e = layout.element(i);
        if (e && (e->Art == kArtSortierung || e->Art == kArtSpaltenkopf || e->Art == kArtZeilenkopf) && e->Sort == letter)
            return true;
    }
    return false;
}

// " \"name\"" for the messages that name a profile.
std::string QuotedName(const ExportProfile& profile)
{
    return profile.Name.empty() ? std::string() : " \"" + profile.Name + "\"";
}

void ResetCounters(tdruckformat2& layout) { ResetElementRunState(layout, 0); }

// A text of ours or of the plan as it stands on the page: markup characters and umlauts as
// entities.
std::string PageText(const std::string& text)
{
    HtmlOutput out;
    return HtmlEncodeText(out, HtmlFieldValueEscape(text), false, false);
}

std::string DateRangeText(std::int32_t first, std::int32_t last)
{
    return first == last ? FormatLongDate(first) : FormatLongDate(first) + " bis " + FormatLongDate(last);
}

// The default head's title "KORVA" means nothing to the school's readers: the page names
// itself instead. A head the school wrote stays as it is.
std::string HeadForPage(const std::string& head, const std::string& title)
{
    if (head != kDefaultHtmlHead)
        return HtmlHeadWithCharset(head);
    // The default head must contain this exact title, also after the charset has been put in: find
    // would otherwise give npos and replace would throw std::out_of_range.
    std::string named = HtmlHeadWithCharset(head);
    const std::string placeholder = "<title>KORVA</title>";
    named.replace(named.find(placeholder), placeholder.size(), "<title>" + PageText(title) + "</title>");
    return named;
}

} // namespace

// Takes a single bit, not a sum; ExportErrorLines splits a sum. kExportOther has no text here and
// gives an empty one. Umlauts are single bytes, and a literal is split after such an escape where
// the next letter, like the "e" after \xDF, would be read as a further hex digit.
std::string ExportErrorText(int bit, bool allProfiles)
{
    switch (bit) {
    case kExportBadDate: return "Ung\xFCltige Datumsangaben!";
    case kExportTooManyDays: return "Zu gro\xDF" "er Zeitraum!";
    case kExportNoLayout: return allProfiles ? "Ein Druckformat wurde nicht gefunden" : "Das Druckformat wurde nicht gefunden";
    case kExportUploadFailed: return "Die Daten\xFC" "bertragung \xFC" "ber die FTP-Verbindung schlug fehl.";
    case kExportBadFile: return "Fehlerhafter Dateiname oder sonstiger Fehler beim Erzeugen der HTML-Datei";
    case kExportNoConnection: return "Die FTP-Verbindung konnte nicht hergestellt werden.";
    default: return {};
    }
}

std::string ExportErrorLines(int bits, bool allProfiles)
{
    std::string text;
    for (int bit = 1; bit <= 32; bit <<= 1)
        if (bits & bit)
            text += ExportErrorText(bit, allProfiles) + "\r\n";
    return text;
}

// Steps back first and then on to the next school day, so that a date which is itself a school day
// can be the result; going forward alone would pass it. Days and CountSchoolDays both start from
// here and so agree on the first day.
std::int32_t ExportCalendar::Normalise(std::int32_t date) const
{
    PreviousTimetableWeekday(m_ctx, m_plan, date);
    korva::NextSchoolDay(m_ctx, m_plan, date);
    return date;
}

// The qualifier below is needed because the method hides the free function of the same name.
std::int32_t ExportCalendar::NextSchoolDay(std::int32_t date) const
{
    korva::NextSchoolDay(m_ctx, m_plan, date);
    return date;
}

// Counts the school days from first to last with both ends, at least 1 and at most kMaxExportDays.
// For Monday to Thursday of a full week the steps lead to Tuesday, Wednesday, Thursday and Friday,
// where the loop ends with 4.
int ExportCalendar::CountSchoolDays(std::int32_t first, std::int32_t last) const
{
    std::int32_t date = Normalise(first);
    if (date >= last)
        return 1;
    int steps = 0;
    while (date <= last && steps < kMaxExportDays) {
        const std::int32_t next = NextSchoolDay(date);
        if (next <= date) // a calendar without further school days
            break;
        date = next;
        ++steps;
    }
    return std::max(1, std::min(steps, kMaxExportDays));
}

// Gives count entries, which lets ExportProfile index the result by the position of the day in the
// profile; a count of 0 gives an empty list.
std::vector<std::int32_t> ExportCalendar::Days(std::int32_t start, int count) const
{
    std::vector<std::int32_t> days;
    std::int32_t date = Normalise(start);
    for (int i = 0; i < count; ++i) {
        days.push_back(date);
        date = NextSchoolDay(date);
    }
    return days;
}

// Joins the layout's file name without its extension and the date as year, month and day with two
// digits: "vert_kl.ft" on 7 March 2025 gives "vert_kl_25_03_07.html". Without a layout the stem is
// "Vertretungsplan", and a day number that cannot be decoded leaves the zeros in place.
std::string DatedFileName(const ExportProfile& profile, std::int32_t date)
{
    const auto civil = DecodeDayNumber(date);
    char stamp[16] = "00_00_00";
    if (civil)
        std::snprintf(stamp, sizeof stamp, "%02d_%02d_%02d", civil->year % 100, civil->month, civil->day);
    const std::string stem = profile.Druckformat.empty()
                                 ? std::string("Vertretungsplan")
                                 : PathFromSettingsText(profile.Druckformat).stem().string();
    return stem + "_" + stamp + ".html";
}

// The single file outranks the dated name, and the dated name outranks the one typed for the day.
// An index outside the stored names gives an empty text, which ExportProfile reports as a missing
// file name.
std::string DayFileName(const ExportProfile& profile, int index, std::int32_t date)
{
    if (profile.Gesamtdatei)
        return profile.Dateiname[0];
    if (profile.Datum_Name)
        return DatedFileName(profile, date);
    return index >= 0 && index < kExportFileNames ? profile.Dateiname[static_cast<std::size_t>(index)] : std::string();
}

// For the portal the first name field holds a number rather than a file name: "123" gives
// "Infoportal123.txt".
std::string SingleFileName(const ExportProfile& profile)
{
    return profile.Infoportal ? "Infoportal" + profile.Dateiname[0] + ".txt" : profile.Dateiname[0];
}

// Polynomial remainder over the bytes, in which their order counts: "AB" gives 65 * 257 + 66 =
// 16771. Line ends are left out, so a change between CRLF and LF keeps the value. The remainder
// stays below the modulus, so the product fits into 64 bits.
std::uint32_t ComputeCheckValue(const std::string& text)
{
    constexpr std::uint64_t modulus = 1000000007u;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c == '\r' || c == '\n')
            continue;
        value = (value * 257u + static_cast<unsigned char>(c)) % modulus;
    }
    return static_cast<std::uint32_t>(value);
}

void AppendCheckLine(std::string& text)
{
    // The value is computed before the line is appended and so covers the text in front of it.
    // Text added later would not be covered, hence this has to be the last step on the text.
    text += ";HSH;" + std::to_string(ComputeCheckValue(text)) + ";\r\n";
}

std::string FtpPasswordKey(const ExportProfile& profile)
{
    // Names the entry in the credential store and in the session map. A profile whose user, host
    // or port changes therefore looks for another password, and a change to the format would leave
    // the stored ones unfound.
    return "ftp:" + profile.Username + "@" + profile.Hostname + ":" + std::to_string(profile.Port);
}

// A portal profile takes its user from the export environment and carries no password; its own
// user name is not used.
platform::FtpsAccount AccountOf(const ExportProfile& profile, const std::string& infoportalUser)
{
    platform::FtpsAccount a;
    a.host = profile.Hostname;
    a.port = profile.Port;
    a.passive = profile.Passive;
    a.user = profile.Infoportal ? infoportalUser : profile.Username;
    a.password = profile.Infoportal ? std::string() : profile.Passwort;
    a.extraCaFile = PathFromSettingsText(profile.caFile);
    a.connectTimeoutMs = 2000;
    return a;
}

// --- profiles ---

ExportProfiles::ExportProfiles(const SubstContext& ctx, const tdaten2& plan, const tnewinifile& ini)
    : m_ctx(ctx), m_plan(plan)
{
    // The old section counts only as long as no "Export1" exists. It is read as profile 1; with
    // neither section the defaults fill that profile, so the list has at least one entry.
    m_legacy = !ini.SectionExists(Section(1)) && ini.SectionExists(kLegacySection);
    m_profiles.push_back(Read(ini, 1, m_legacy));
    // The sections must follow each other without a gap: the first missing number ends the
    // reading.
    for (int n = 2; n <= kMaxExportProfiles && ini.SectionExists(Section(n)); ++n)
        m_profiles.push_back(Read(ini, n, false));
}

// Builds one profile, with defaults for missing keys. Paths are made absolute against the program
// folder, the start is worked out from today, and the password is looked up last because the
// lookup needs user, host, port and the saving flag.
ExportProfile ExportProfiles::Read(const tnewinifile& ini, int n, bool legacy) const
{
    const std::string s = legacy ? kLegacySection : Section(n);
    const std::string base = WithSlash(m_ctx.Programmordner.string());
    ExportProfile p;
    p.Hostname = ini.ReadString(s, "Hostname", "");
    p.Username = ini.ReadString(s, "Username", "");
    // An older file may still hold a scrambled password: it is taken into memory and leaves
    // the file with the next writing.
    const std::string stored = ini.ReadString(s, "Passwort", "");
    if (!stored.empty())
        p.Passwort = UnscrambleText(kPasswordKey, 0, stored);
    p.ftpPfad = ini.ReadString(s, "ftpPfad", "");
    p.TempPfad = WithSlash(Expand(ini.ReadString(s, "TempPfad", ""), base));
    if (p.TempPfad.empty())
        p.TempPfad = base;
    const std::string layout = ini.ReadString(s, "Druckformat", "");
    p.Druckformat = IsBareName(layout) ? layout : Expand(layout, base);
    p.Name = ini.ReadString(s, "Name", "Exportprofil " + std::to_string(n));
    if (legacy) {
        p.Dateiname[0] = ini.ReadString(s, "Dateiname", "Vertretungsplan.html");
    } else {
        for (int i = 0; i < kExportFileNames; ++i)
            p.Dateiname[static_cast<std::size_t>(i)] = ini.ReadString(s, "Dateiname" + std::to_string(i), "");
    }
    // The day count sizes the file-name grid and the export's loops: bounded as it is read.
    p.Tagezahl = std::clamp(ini.ReadInteger(s, "Tagezahl", 2), 1, kMaxExportDays);
    const std::int32_t offset = ini.ReadInteger(s, "Starttag", 0);
    ExportCalendar calendar(m_ctx, m_plan);
    // The file holds the start as a number of school days after today, so it moves along with the
    // calendar. The limit of 400 steps bounds the loop whatever the file says, and a negative
    // number leaves the start at today's normalised date.
    std::int32_t start = calendar.Normalise(m_ctx.Tagesdatum());
    for (std::int32_t i = 0; i < offset && i < 400; ++i)
        start = calendar.NextSchoolDay(start);
    p.Start = start;
    p.Port = ini.ReadInteger(s, "Port", 21);
    // Nothing is uploaded before a server is named.
    p.MitFTP = ini.ReadInteger(s, "MitFTP", p.Hostname.empty() ? 0 : 1) != 0;
    p.Passwortspeichern = ini.ReadInteger(s, "Passwortspeichern", 0) != 0;
    p.Passive = ini.ReadInteger(s, "Passive", 0) != 0;
    p.Gesamtdatei = ini.ReadInteger(s, "Gesamtdatei", 1) != 0;
    p.Datum_Name = ini.ReadInteger(s, "Datum_Name", 0) != 0;
    p.Infoportal = ini.ReadInteger(s, "Infoportal", 0) != 0;
    p.NurNachtrag = ini.ReadInteger(s, "NurNachtrag", 0) != 0;
    p.NachFett = ini.ReadInteger(s, "NachFett", 0) != 0;
    p.caFile = ini.ReadString(s, "Zertifikate", "");
    if (p.Passwort.empty())
        FindPassword(p);
    return p;
}

// Inserts a renamed copy right after profile n and returns its number: a copy of 2 becomes 3 and
// the old 3 moves to 4. 0 means that n does not exist or the limit is reached.
int ExportProfiles::Add(int n)
{
    if (count() >= kMaxExportProfiles || n < 1 || n > count())
        return 0;
    ExportProfile copy = profile(n);
    copy.Name = "Kopie_von_" + copy.Name;
    m_profiles.insert(m_profiles.begin() + n, copy);
    return n + 1;
}

// Returns the number to select next: removing 3 of 3 gives 2, removing 1 of 3 gives 1. The last
// remaining profile is kept.
int ExportProfiles::Remove(int n)
{
    if (count() <= 1 || n < 1 || n > count())
        return n;
    m_profiles.erase(m_profiles.begin() + (n - 1));
    return std::min(n, count());
}

// Rewrites the numbered sections from the list. A password that the credential store refuses is
// kept for the session, and error takes the text of the first refusal; the remaining settings are
// written regardless.
void ExportProfiles::Write(tnewinifile& ini, std::string& error) const
{
    const std::string base = WithSlash(m_ctx.Programmordner.string());
    ExportCalendar calendar(m_ctx, m_plan);
    for (int n = 1; n <= count(); ++n) {
        const ExportProfile& p = m_profiles[static_cast<std::size_t>(n - 1)];
        const std::string s = Section(n);
        ini.WriteString(s, "Name", p.Name);
        ini.WriteString(s, "Hostname", p.Hostname);
        ini.WriteInteger(s, "Port", p.Port);
        ini.WriteString(s, "Username", p.Username);
        // The password lives in the credential store, never in this file.
        ini.DeleteKey(s, "Passwort");
        if (p.Passwortspeichern && !p.Passwort.empty()) {
            std::string why;
            if (!platform::credentialStore().write(FtpPasswordKey(p), p.Passwort, why)) {
                RememberPassword(p);
                if (error.empty())
                    error = "Das FTP-Passwort konnte nicht dauerhaft gespeichert werden; es gilt bis zum "
                            "Programmende. " + why;
            }
        } else if (!p.Passwortspeichern) {
            // Switching the saving off also removes what was stored before. With the saving on and
            // an empty password the stored entry is left alone.
            platform::credentialStore().remove(FtpPasswordKey(p));
        }
        ini.WriteInteger(s, "Passwortspeichern", p.Passwortspeichern ? 1 : 0);
        ini.WriteInteger(s, "Infoportal", p.Infoportal ? 1 : 0);
        ini.WriteString(s, "ftpPfad", p.ftpPfad);
        ini.WriteString(s, "TempPfad", MakeRelativePath(p.TempPfad, base));
        for (int i = 0; i < kExportFileNames; ++i) {
            const std::string key = "Dateiname" + std::to_string(i);
            if (p.Dateiname[static_cast<std::size_t>(i)].empty())
                ini.DeleteKey(s, key);
            else
                ini.WriteString(s, key, p.Dateiname[static_cast<std::size_t>(i)]);
        }
        ini.WriteString(s, "Druckformat", IsBareName(p.Druckformat) ? p.Druckformat : MakeRelativePath(p.Druckformat, base));
        ini.WriteInteger(s, "Passive", p.Passive ? 1 : 0);
        ini.WriteInteger(s, "Tagezahl", p.Tagezahl);
        // CountSchoolDays includes the first day, so 1 is taken off: a start three school days
        // after today counts 4 and is stored as 3, which Read steps through again.
        ini.WriteInteger(s, "Starttag", calendar.CountSchoolDays(m_ctx.Tagesdatum(), p.Start) - 1);
        ini.WriteInteger(s, "Datum_Name", p.Datum_Name ? 1 : 0);
        ini.WriteInteger(s, "MitFTP", p.MitFTP ? 1 : 0);
        // Uploads always use TLS, whatever an older file said.
        ini.WriteInteger(s, "MitTLS", 1);
        ini.WriteInteger(s, "Gesamtdatei", p.Gesamtdatei ? 1 : 0);
        ini.WriteInteger(s, "NurNachtrag", p.NurNachtrag ? 1 : 0);
        ini.WriteInteger(s, "NachFett", p.NachFett ? 1 : 0);
        if (p.caFile.empty())
            ini.DeleteKey(s, "Zertifikate");
        else
            ini.WriteString(s, "Zertifikate", p.caFile);
    }
    // Sections of removed profiles must go: the constructor reads on until a number is missing and
    // would bring them back.
    for (int n = count() + 1; n <= kMaxExportProfiles; ++n)
        ini.EraseSection(Section(n));
    if (m_legacy)
        ini.EraseSection(kLegacySection);
}

// Looks first at the profile, then in the session, then in the credential store, and there only if
// saving is switched on. Nothing found leaves the password empty, which IsDue takes into account.
void ExportProfiles::FindPassword(ExportProfile& profile)
{
    if (!profile.Passwort.empty())
        return;
    const auto it = SessionPasswords().find(FtpPasswordKey(profile));
    if (it != SessionPasswords().end()) {
        profile.Passwort = it->second;
        return;
    }
    if (profile.Passwortspeichern)
        if (const auto stored = platform::credentialStore().read(FtpPasswordKey(profile)))
            profile.Passwort = *stored;
}

void ExportProfiles::RememberPassword(const ExportProfile& profile)
{
    if (!profile.Passwort.empty())
        SessionPasswords()[FtpPasswordKey(profile)] = profile.Passwort;
}

// Goes through the old section and the numbered ones and takes each scrambled password to the
// credential store or, if that refuses, into the session. The result is empty when none was
// refused, otherwise a text for the user with the names of the profiles.
std::string MoveScrambledFtpPasswords(tnewinifile& ini)
{
    std::vector<std::string> sections{kLegacySection};
    for (int n = 1; n <= kMaxExportProfiles; ++n)
        sections.push_back(Section(n));
    bool moved = false;
    std::string refused;
    for (const std::string& s : sections) {
        const std::string stored = ini.ReadString(s, "Passwort", "");
        if (stored.empty())
            continue;
        // Filled just far enough for FtpPasswordKey. The defaults must match those in Read, or the
        // password would be kept under a key that is not looked up later.
        ExportProfile p;
        p.Hostname = ini.ReadString(s, "Hostname", "");
        p.Username = ini.ReadString(s, "Username", "");
        p.Port = ini.ReadInteger(s, "Port", 21);
        p.Passwort = UnscrambleText(kPasswordKey, 0, stored);
        std::string why;
        if (platform::credentialStore().write(FtpPasswordKey(p), p.Passwort, why)) {
            ini.WriteInteger(s, "Passwortspeichern", 1);
            moved = true;
        } else {
            ExportProfiles::RememberPassword(p);
            refused += "\r" + ini.ReadString(s, "Name", s) + (why.empty() ? std::string() : " (" + why + ")");
        }
        ini.DeleteKey(s, "Passwort");
    }
    if (moved)
        ini.Save();
    if (refused.empty())
        return {};
    return "Das in der Einstellungsdatei gespeicherte FTP-Passwort folgender Exportprofile konnte nicht in den "
           "Schl\xFCsselbund des Systems \xFC" "bernommen werden:" + refused +
           "\rEs gilt bis zum Programmende und wird aus der Einstellungsdatei entfernt; danach muss es neu "
           "eingegeben werden.";
}

// --- the export ---

HtmlExporter::HtmlExporter(ExportEnvironment env)
    : m_env(std::move(env)), m_connection(std::make_unique<platform::FtpsConnection>())
{
}

HtmlExporter::~HtmlExporter() = default;

bool UploadsFiles(const ExportProfile& profile) { return profile.MitFTP && !profile.Hostname.empty(); }

// Decides whether a profile can run without asking for a password: it uploads nothing, is a portal
// profile, or has a password at hand or marked as saved.
bool HtmlExporter::IsDue(const korva::ExportProfile& profile)
{
    return !UploadsFiles(profile) || profile.Passwortspeichern || !profile.Passwort.empty() || profile.Infoportal;
}

// Runs the profiles in order; a failing one does not stop the next. The bits of the runs are
// joined by OR, and m_run gets one entry per profile for the report.
int HtmlExporter::RunAllExports(std::vector<korva::ExportProfile>& profiles, std::vector<std::string>& messages)
{
    int bits = 0;
    m_run.clear();
    for (korva::ExportProfile& p : profiles) {
        // Must come before IsDue, which looks at the password found here.
        ExportProfiles::FindPassword(p);
        ExportRunEntry entry;
        entry.profile = p.Name;
        entry.host = p.Hostname;
        if (IsDue(p)) {
            entry.bits = ExportProfile(p, messages);
            bits |= entry.bits;
            // Copied at once, because the next call of ExportProfile clears both lists.
            entry.written = m_written;
            entry.uploaded = m_uploaded;
        } else {
            entry.skipped = true;
        }
        m_run.push_back(std::move(entry));
    }
    return bits;
}

bool ExportRunWroteFiles(const std::vector<ExportRunEntry>& run)
{
    return std::any_of(run.begin(), run.end(), [](const ExportRunEntry& e) { return !e.written.empty(); });
}

bool ExportRunUploaded(const std::vector<ExportRunEntry>& run)
{
    return std::any_of(run.begin(), run.end(), [](const ExportRunEntry& e) { return !e.uploaded.empty(); });
}

std::string ExportRunReport(const std::vector<ExportRunEntry>& run)
{
    const auto joined = [](const auto& items, auto text) {
        std::string line;
        for (const auto& item : items)
            line += (line.empty() ? "" : ", ") + text(item);
        return line;
    };
    std::string report;
    for (const ExportRunEntry& e : run) {
        std::string line = "\"" + e.profile + "\": ";
        if (e.skipped) {
            line += "nicht exportiert, denn das FTP-Passwort f\xFCr " + e.host +
                    " ist weder gespeichert noch in dieser Sitzung eingegeben (Fenster \"HTML-Export / FTP-Transfer\").";
        } else if (e.written.empty()) {
            line += "keine Datei geschrieben";
            const std::string cause = ExportErrorText(e.bits, true);
            line += cause.empty() ? std::string(".") : " (" + cause + ").";
        } else {
            line += "geschrieben " + joined(e.written, [](const std::filesystem::path& f) { return f.string(); });
            if (!e.uploaded.empty())
                line += "; \xFC" "bertragen nach " + joined(e.uploaded, [](const std::string& r) { return r; });
            else if (e.bits == 0)
                line += "; nicht per FTP \xFC" "bertragen";
            line += ".";
        }
        report += line + "\r\n";
    }
    return report;
}

// Chooses between three openings: the error lines with the network messages, success, or nothing
// written. The report of the profiles follows in each case.
std::string ExportRunMessage(int bits, const std::vector<ExportRunEntry>& run, const std::vector<std::string>& messages)
{
    std::string text;
    if (bits != 0) {
        text = ExportErrorLines(bits, true);
        std::string network;
        for (const std::string& m : messages)
            network += m + "\r\n";
        if (!network.empty())
            text += "\r\n" + network;
    } else if (ExportRunWroteFiles(run)) {
        text = "Die HTML-Datei(en) wurden erzeugt.";
        if (ExportRunUploaded(run))
            text += "\r\nDie n\xF6tigen FTP-\xDC" "bertragungen war erfolgreich.";
        text += "\r\n";
    } else {
        text = "Es wurde keine HTML-Datei erzeugt und nichts \xFC" "bertragen.\r\n";
    }
    return text + "\r\n" + ExportRunReport(run);
}

// Sends one file over a connection that is reused while user, host and port stay the same. Returns
// 0 or the bit for a failed connection or transfer.
int HtmlExporter::uploadFile(const korva::ExportProfile& profile, const std::filesystem::path& local,
                             const std::string& name, std::vector<std::string>& messages)
{
    const platform::FtpsAccount account = AccountOf(profile, m_env.infoportalUser);
    // Another server or user needs a connection of its own.
    const std::string key = account.user + "@" + account.host + ":" + std::to_string(account.port);
    if (key != m_connectedKey) {
        m_connection->Close();
        m_connectedKey = key;
    }
    const platform::FtpResult r =
        m_env.upload ? m_env.upload(*m_connection, account, profile.ftpPfad, name, local)
                     : m_connection->Upload(account, profile.ftpPfad, name, local);
    if (r) {
        // Builds the target for the report: the folder "plan" and the file "a.html" give the host
        // followed by "/plan/a.html"; an empty folder gives a single slash.
        std::string folder = profile.ftpPfad;
        if (folder.empty() || folder.front() != '/')
            folder.insert(folder.begin(), '/');
        if (folder.back() != '/')
            folder += '/';
        m_uploaded.push_back(account.host + folder + name);
        return 0;
    }
    messages.push_back(r.error);
    // Closed and forgotten, so that the next file starts with a new connection.
    m_connection->Close();
    m_connectedKey.clear();
    return r.connection ? kExportNoConnection : kExportUploadFailed;
}

// Runs one profile and returns 0 or an error code. Checks, layout and data come first, then the
// lambdas below share them for either one file or a file per day. The parameter type needs its
// namespace because this method's name hides the type inside the class.
int HtmlExporter::ExportProfile(const korva::ExportProfile& profile, std::vector<std::string>& messages)
{
    m_written.clear();
    m_uploaded.clear();
    if (!m_env.ctx || !m_env.plan)
        return kExportOther;
    SubstContext& ctx = *m_env.ctx;
    if (profile.Start < kEarliestExportDate)
        return kExportBadDate;
    if (profile.Tagezahl > kMaxExportDays)
        return kExportTooManyDays;
    tdruckformat2 layout;
    const LayoutLookup lookup = FindSubstLayoutFile(ctx, profile.Druckformat);
    const std::filesystem::path layoutFile = lookup.file;
    if (!lookup.found) {
        messages.push_back(LayoutNotFoundText(lookup));
        return kExportNoLayout;
    }
    // Element 0 is checked here because the export into one file later changes the root's sort
    // letter and filter without a further test.
    if (!LoadPrintLayout(*m_env.plan, layout, layoutFile) || !layout.element(0)) {
        messages.push_back("Das Druckformat " + layoutFile.string() + " konnte nicht gelesen werden.");
        return kExportNoLayout;
    }
    std::string prompt;
    if (GetFreeTextPrompt(layout, prompt)) {
        std::string answer;
        if (!m_env.askFreeText || !m_env.askFreeText(prompt, answer))
            return kExportOther;
        // The answer goes into the layout and back into its file. This happens before the root's
        // filter is changed further down, so that the export's choice of days stays out of the
        // file.
        SetFreeTextFields(layout, answer);
        SavePrintLayout(*m_env.plan, layout, layoutFile);
    }
    std::unique_ptr<tpruefung> exams;
    // The exam file is loaded only for a layout that sorts by it. If loading fails, data and
    // selection get a null pointer instead of a half-filled plan.
    if (HasSortLetter(layout, 'P')) {
        exams = NewExamPlan(ctx, const_cast<tdaten2*>(m_env.plan));
        if (exams && !LoadExamFile(ctx, *exams, ExamFilePath(ctx)))
            exams.reset();
    }
    PrepareLayoutForTextOutput(layout);
    const bool dayLayout = LayoutUsesDayData(layout);

    // The order of these declarations matters: exams, data and installer are destroyed in reverse,
    // so the installer goes before the objects it relies on.
    SubstLayoutData data(ctx);
    data.StatisticsFile = m_env.statisticsFile;
    data.Exams = exams.get();
    data.NurNachtraege = profile.NurNachtrag;
    data.NachtraegeHervorheben = profile.NachFett;
    ScopedDayDataSource installed(&data);

    const ExportCalendar calendar(ctx, *m_env.plan);
    const std::vector<std::int32_t> days = calendar.Days(profile.Start, profile.Tagezahl);
    // The days a layout runs over ("V") count from the school year's day sets; without them,
    // or when the chosen days lie outside, from the first chosen day.
    SubstSelectionData selection(ctx);
    selection.Exams = exams.get();
    // The filter below numbers days from FirstDay, so the range has to contain the chosen days; a
    // day before it would give a number below 1.
    if (!days.empty() &&
        (selection.FirstDay <= 0 || selection.FirstDay > days.front() || selection.LastDay < days.back())) {
        selection.FirstDay = days.front();
        selection.LastDay = days.back();
    }
    ScopedSelectionData selectionInstalled(&selection);
    const std::string CRLF = "\r\n";
    // The school's title heads the pages; a plan without one is named by its dates.
    const std::string school = m_env.plan->PlanTitel1.str();
    const auto pageTitle = [&](const char* kind, std::int32_t first, std::int32_t last) {
        return std::string(kind) + " " + (school.empty() ? "" : school + ", ") + DateRangeText(first, last);
    };
    const auto header = [&](const std::string& title) {
        return m_env.frame.doctype + CRLF + "<html>" + CRLF + HeadForPage(m_env.frame.head, title) + CRLF +
               m_env.frame.body + CRLF + "<a name=\"oben\"></a>";
    };
    // Renders the layout on a timetable, without the engine's frame unless asked; false when it
    // failed.
    const auto render = [&](const tdaten2& timetable, HtmlOutput& out, bool frame = false) {
        // The same layout may be rendered once per day, so the state left by the previous pass has
        // to go first.
        ResetCounters(layout);
        PrintRun run{timetable};
        SetRunClockNow(run);
        run.layoutFileName = layoutFile.filename().string();
        run.switches.dayData = dayLayout;
        RecordingCanvas canvas;
        PageRenderer renderer(run, canvas, layout);
        bool finished = false;
        return renderer.RenderFormatToHtml(out, frame, finished);
    };
    // Renders one day behind the text already in out. The handle keeps the day alive while
    // data.Day points to it, and the pointer is cleared before the handle goes out of scope.
    const auto renderDay = [&](std::int32_t date, HtmlOutput& out) {
        DayHandle day = GetDayPlan(ctx, date);
        if (!day || !day->Plan)
            return false;
        data.Day = day.get();
        bool ok = false;
        if (dayLayout) {
            ok = render(*day->Plan, out);
        } else {
            // A week layout prints the timetable with the day's substitutions applied.
            const std::size_t timetable = GetPlanIndexForDate(ctx, date);
            std::unique_ptr<tdaten2> copy = BuildSubstitutedTimetable(ctx, timetable, date, profile.NachFett, date);
            ok = copy && render(*copy, out);
            copy.reset();
            ResolveEntryLessonUnits(ctx, timetable, date, date);
        }
        data.Day = nullptr;
        return ok;
    };
    // Writes one finished file with the stylesheet and script its page links beside it and, for
    // a profile with FTP, uploads them (the linked ones once per export): 0, or the export's error.
    std::vector<std::string> uploadedBeside;
    const auto publish = [&](const std::string& name, const std::string& text, bool html) {
        // The name must be a single path component, so that the file lands directly in the
        // profile's folder. The casts to int keep the returns of this lambda alike, since its
        // return type is deduced from them.
        if (!platform::IsSafePathComponent(name))
            return static_cast<int>(kExportBadFile);
        const std::filesystem::path file = PathFromSettingsText(profile.TempPfad) / PathFromSettingsText(name);
        if (!platform::writeFileAtomically(file, text))
            return static_cast<int>(kExportBadFile);
        // Noted before the upload, so the report names the file even if the transfer fails.
        m_written.push_back(file);
        LinkedHtmlFiles linked;
        if (html)
            linked = WriteHtmlFilesLinkedBy(text, file);
        if (!linked.ok()) {
            messages.push_back("Die Datei " + linked.failedName + " konnte nicht geschrieben werden: " + linked.error);
            return static_cast<int>(kExportBadFile);
        }
        if (!UploadsFiles(profile))
            return 0;
        if (const int failed = uploadFile(profile, file, name, messages))
            return failed;
        for (const std::filesystem::path& beside : linked.files) {
            const std::string besideName = beside.filename().string();
            if (std::find(uploadedBeside.begin(), uploadedBeside.end(), besideName) != uploadedBeside.end())
                continue;
            if (const int failed = uploadFile(profile, beside, besideName, messages))
                return failed;
            uploadedBeside.push_back(besideName);
        }
        return 0;
    };

    int result = 0;
    if (profile.Gesamtdatei) {
        if (profile.Dateiname[0].empty()) {
            messages.push_back("Im Exportprofil" + QuotedName(profile) + " ist kein Dateiname angegeben.");
            return kExportBadFile;
        }
        if (days.empty())
            return kExportBadDate;
        // The name decides on the output: the portal's ".txt" gives plain text without page head
        // and links.
        const std::string name = SingleFileName(profile);
        HtmlOutput out;
        out.html = IsHtmlFileName(name);
        const bool daySorted = HasSortLetter(layout, 'V');
        if (daySorted || !dayLayout) {
            // The layout's root runs over the chosen days.
            tvformatelement2& root = *layout.element(0);
            root.Sort = 'V';
            // The filter stored in the layout gives way to the chosen days. Members count from
            // FirstDay as 1: with FirstDay 45000 the date 45002 becomes member 3.
            ClearSet(root.Filter);
            for (const std::int32_t date : days)
                IncludeSetMember(static_cast<std::size_t>(date - selection.FirstDay + 1), root.Filter);
        }
        if (daySorted && dayLayout) {
            // The layout runs over the days itself: one page in the engine's own frame.
            DayHandle first = GetDayPlan(ctx, days.front());
            data.Day = first.get();
            // The portal reads the school number where the plan's text stands.
            tdaten2& plan = const_cast<tdaten2&>(*m_env.plan);
            const std::string planText = plan.PlanText;
            if (profile.Infoportal)
                plan.PlanText = profile.Dateiname[0];
            // The result is kept until the plan's text has been put back. The plan belongs to the
            // caller, and returning straight after a failed rendering would leave the school
            // number in it.
            const bool ok = render(plan, out, true);
            plan.PlanText = planText;
            data.Day = nullptr;
            if (!ok)
                return kExportOther;
            if (profile.Infoportal)
                AppendCheckLine(out.text);
        } else if (!dayLayout) {
            // The week of the start with every substitution of its school days applied.
            const std::int32_t start = days.front();
            const std::size_t timetable = GetPlanIndexForDate(ctx, start);
            if (out.html) {
                out.text = header(pageTitle("Stundenplan", start, start + 6)) + "<h1>Stundenpl&auml;ne f&uuml;r " +
                           PageText(school.empty() ? DateRangeText(start, start + 6) : school) + "</h1><br />" + CRLF;
                if (!school.empty())
                    out.text += DateRangeText(start, start + 6);
            }
            std::unique_ptr<tdaten2> copy = BuildSubstitutedTimetable(ctx, timetable, start, profile.NachFett, start + 6);
            const bool ok = copy && render(*copy, out);
            copy.reset();
            // Runs after a failed rendering too, because the failure is looked at only afterwards.
            ResolveEntryLessonUnits(ctx, timetable, start, start + 6);
            if (!ok)
                return kExportOther;
            if (out.html)
                out.text += "</body></html>";
        } else {
            if (out.html) {
                out.text = header(pageTitle("Vertretungsplan", days.front(), days.back())) +
                           "<h1>Vertretungspl&auml;ne f&uuml;r " +
                           PageText(school.empty() ? DateRangeText(days.front(), days.back()) : school) +
                           "</h1><br />" + CRLF;
                // Link and anchor are built from the same date text and must stay alike, or the
                // jumps lead nowhere.
                for (const std::int32_t date : days)
                    out.text += "<a href=\"#" + FormatLongDate(date) + "\">" + FormatLongDate(date) + "</a><br />" + CRLF;
            }
            for (const std::int32_t date : days) {
                if (out.html)
                    out.text += "<a name=\"" + FormatLongDate(date) + "\"><hr /></a>" + CRLF;
                // A day that fails marks the result but does not stop the loop: the other days are
                // still rendered and the file is published.
                if (!renderDay(date, out))
                    result = kExportOther;
                if (out.html)
                    out.text += "<hr />" + CRLF;
            }
            if (out.html)
                out.text += "</body></html>";
            if (profile.Infoportal)
                AppendCheckLine(out.text);
        }
        if (const int failed = publish(name, out.text, out.html))
            return failed;
        return result;
    }

    // One file per day: every name is checked before anything is written.
    for (int i = 0; i < profile.Tagezahl; ++i)
        if (DayFileName(profile, i, days[static_cast<std::size_t>(i)]).empty()) {
            messages.push_back("Im Exportprofil" + QuotedName(profile) + " fehlt der Dateiname des " + std::to_string(i + 1) +
                               ". Tages (" + FormatLongDate(days[static_cast<std::size_t>(i)]) + ").");
            return kExportBadFile;
        }
    // A failed rendering still publishes the day's page and goes on, while a failed write or
    // upload ends the export and leaves the files written so far.
    for (int i = 0; i < profile.Tagezahl; ++i) {
        const std::int32_t date = days[static_cast<std::size_t>(i)];
        const std::string name = DayFileName(profile, i, date);
        HtmlOutput out;
        out.html = IsHtmlFileName(name);
        if (out.html)
            out.text = header(pageTitle("Vertretungsplan", date, date)) + CRLF;
        if (!renderDay(date, out))
            result = kExportOther;
        if (out.html)
            out.text += "</body></html>";
        if (const int failed = publish(name, out.text, out.html))
            return failed;
    }
    return result;
}

} // namespace korva
