#pragma once
// Publishing the substitution plans: up to 30 export profiles in "vertret0.ini" (sections
// "Export1" ... "Export30", the older single section "FTP" taken over as profile 1), the export
// of one profile through its print layout into HTML or text files in a local folder, the upload
// of those files over FTP with TLS, the rule which profiles run when all are exported, the file
// names and the check line of the information-portal text. Passwords never go into the settings
// file: they stay in the credential store, or for this session in memory.

#include "platform/ftps_transfer.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korva {

class SubstContext;
class tnewinifile;
struct tdaten2;

inline constexpr int kMaxExportProfiles = 30;
inline constexpr int kMaxExportDays = 50;
inline constexpr int kExportFileNames = 50;
// 24.07.1998: no plan of this system is older.
inline constexpr std::int32_t kEarliestExportDate = 36000;
// The account of the information portal's upload; kept as a setting, not in the code.
inline constexpr const char* kInfoportalSection = "Infoportal";
inline constexpr const char* kDefaultInfoportalUser = "xxx";

// Error bits of one export; a run over several profiles ors them.
enum ExportError : int {
    kExportBadDate = 1,
    kExportTooManyDays = 2,
    kExportNoLayout = 4,
    kExportUploadFailed = 8,
    kExportBadFile = 16,
    kExportNoConnection = 32,
    kExportOther = 64,
};

struct ExportProfile {
    std::string Hostname;
    std::string Username;
    std::string Passwort; // in memory only
    std::string ftpPfad;
    std::string TempPfad;    // expanded, ending in "/"
    std::string Druckformat; // a path expanded, or a bare name looked for as the print commands do
    std::string Name;
    std::array<std::string, kExportFileNames> Dateiname{};
    std::int32_t Tagezahl = 2;
    std::int32_t Start = 0; // a day number; -1 when unreadable
    std::int32_t Port = 21;
    bool MitFTP = false;
    bool Passwortspeichern = false;
    bool Passive = false;
    bool Gesamtdatei = true;
    bool Datum_Name = false;
    bool Infoportal = false;
    bool NurNachtrag = false;
    bool NachFett = false;
    // Kept for the settings file; uploads always use TLS.
    bool MitTLS = true;
    // Certificates trusted besides the system's (key "Zertifikate"): the server's own or its
    // authority's, as a PEM file; usually empty.
    std::string caFile;
};

// Whether the export stores its files on the server: asked for, and a server named.
bool UploadsFiles(const ExportProfile& profile);

// The texts the windows show for each bit: a single export and a run over all profiles.
std::string ExportErrorText(int bit, bool allProfiles);
// The lines of every set bit (1 ... 32), each followed by a line break.
std::string ExportErrorLines(int bits, bool allProfiles);

// The school days the export counts in, on the plan of the shown day.
class ExportCalendar {
public:
    ExportCalendar(const SubstContext& ctx, const tdaten2& plan) : m_ctx(ctx), m_plan(plan) {}
    // A school day stays, any other day becomes the next school day.
    std::int32_t Normalise(std::int32_t date) const;
    std::int32_t NextSchoolDay(std::int32_t date) const;
    // School days from the first (normalised) up to and including the last, 1 ... 50.
    int CountSchoolDays(std::int32_t first, std::int32_t last) const;
    // The chosen days: the normalised start and the following school days, `count` in all.
    std::vector<std::int32_t> Days(std::int32_t start, int count) const;

private:
    const SubstContext& m_ctx;
    const tdaten2& m_plan;
};

// The dated name: the layout's name without folder and extension, "_", "yy_mm_dd", ".html";
// "Vertretungsplan_" and the date without a layout.
std::string DatedFileName(const ExportProfile& profile, std::int32_t date);
// The file of day `index` (from 0) on `date`.
std::string DayFileName(const ExportProfile& profile, int index, std::int32_t date);
// The single file: "Infoportal" + school number + ".txt" for the portal, else `Dateiname0`.
std::string SingleFileName(const ExportProfile& profile);

// The portal's check value over the text without its line breaks, below 1000000007.
std::uint32_t ComputeCheckValue(const std::string& text);
// Appends ";HSH;" value ";" CR LF.
void AppendCheckLine(std::string& text);

// The key of a profile's password in the credential store.
std::string FtpPasswordKey(const ExportProfile& profile);

// The profiles of the settings file and their reading and writing.
// An older settings file may hold scrambled FTP passwords ("Passwort" in the export sections
// and in "FTP"). At start each goes to the credential store (the profile then saves its
// password), or, where the store does not take it, into this session's memory; either way it
// leaves the file, which is saved at once when the store took one and otherwise goes with its
// next write. Returns the German warning naming the profiles the store refused; empty otherwise.
std::string MoveScrambledFtpPasswords(tnewinifile& ini);

class ExportProfiles {
public:
    // Reads profile 1 (or "FTP") and every following section that exists, at most 30.
    ExportProfiles(const SubstContext& ctx, const tdaten2& plan, const tnewinifile& ini);

    std::vector<ExportProfile>& profiles() { return m_profiles; }
    const std::vector<ExportProfile>& profiles() const { return m_profiles; }
    ExportProfile& profile(int n) { return m_profiles[static_cast<std::size_t>(n - 1)]; }
    int count() const { return static_cast<int>(m_profiles.size()); }
    bool readFromLegacySection() const { return m_legacy; }

    // A copy of profile n named "Kopie_von_" + its name right after it; the new number, or 0
    // when 30 profiles exist.
    int Add(int n);
    // Removes profile n unless it is the only one; the number to show afterwards.
    int Remove(int n);

    // Writes the profiles, erases the sections of higher numbers and the legacy section; saved
    // passwords go to the credential store (`error` says when it did not take one).
    void Write(tnewinifile& ini, std::string& error) const;

    // Fills the password from the credential store or the session when the profile has none.
    static void FindPassword(ExportProfile& profile);
    // Remembers a typed password for the session.
    static void RememberPassword(const ExportProfile& profile);

private:
    ExportProfile Read(const tnewinifile& ini, int n, bool legacy) const;
    const SubstContext& m_ctx;
    const tdaten2& m_plan;
    std::vector<ExportProfile> m_profiles;
    bool m_legacy = false;
};

struct HtmlFrame {
    std::string doctype = "<!DOCTYPE html>";
    std::string head;
    std::string body = "<body>";
};

// What an export runs in and whom it asks.
struct ExportEnvironment {
    SubstContext* ctx = nullptr;
    const tdaten2* plan = nullptr; // the timetable of the shown day
    const tnewinifile* statisticsFile = nullptr;
    HtmlFrame frame;
    // Asks the free text of a layout; none or false: the export ends (bit 64).
    std::function<bool(const std::string& prompt, std::string& answer)> askFreeText;
    // Stores one file on the server; the windows run it off their thread with a progress bar.
    std::function<platform::FtpResult(platform::FtpsConnection&, const platform::FtpsAccount&, const std::string& folder,
                                      const std::string& name, const std::filesystem::path& local)>
        upload;
    // The infoportal's account name.
    std::string infoportalUser = kDefaultInfoportalUser;
};

// What one profile did in a run over all profiles, for the report that follows the run.
struct ExportRunEntry {
    std::string profile; // the profile's name
    // An upload whose password is neither saved nor typed in this session: not run at all.
    bool skipped = false;
    std::string host;
    int bits = 0;
    std::vector<std::filesystem::path> written;
    std::vector<std::string> uploaded; // "host/folder/name"
};

// One line per profile: the files written and where they went, or why nothing was.
std::string ExportRunReport(const std::vector<ExportRunEntry>& run);
// Whether the run wrote any file, and whether it uploaded any.
bool ExportRunWroteFiles(const std::vector<ExportRunEntry>& run);
bool ExportRunUploaded(const std::vector<ExportRunEntry>& run);
// The message of a run over all profiles: the fixed success lines only when files were
// written (and the FTP line only when some were sent), the error lines of `bits` with the
// network's messages otherwise, then what each profile did.
std::string ExportRunMessage(int bits, const std::vector<ExportRunEntry>& run, const std::vector<std::string>& messages);

// The account a profile logs in with.
platform::FtpsAccount AccountOf(const ExportProfile& profile, const std::string& infoportalUser);

// One export object: the profiles' exports over one FTP connection that later profiles with
// the same server and user reuse.
class HtmlExporter {
public:
    explicit HtmlExporter(ExportEnvironment env);
    ~HtmlExporter();

    // 0 or one error bit; failures of the network go into `messages`.
    int ExportProfile(const korva::ExportProfile& profile, std::vector<std::string>& messages);
    // Every due profile in order (an upload needs a saved or typed password); the bits or'ed.
    int RunAllExports(std::vector<korva::ExportProfile>& profiles, std::vector<std::string>& messages);
    static bool IsDue(const korva::ExportProfile& profile);

    // The files the last export wrote and the remote files it stored (for the reports).
    const std::vector<std::filesystem::path>& written() const { return m_written; }
    const std::vector<std::string>& uploaded() const { return m_uploaded; }
    // What each profile of the last `RunAllExports` did.
    const std::vector<ExportRunEntry>& lastRun() const { return m_run; }
    platform::FtpsConnection& connection() { return *m_connection; }

private:
    int uploadFile(const korva::ExportProfile& profile, const std::filesystem::path& local, const std::string& name,
                   std::vector<std::string>& messages);
    ExportEnvironment m_env;
    std::unique_ptr<platform::FtpsConnection> m_connection;
    std::string m_connectedKey;
    std::vector<std::filesystem::path> m_written;
    std::vector<std::string> m_uploaded;
    std::vector<ExportRunEntry> m_run;
};

} // namespace korva
