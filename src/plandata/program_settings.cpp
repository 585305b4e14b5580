/*
 * Moves the program settings between the INI file and the program state. One table, kEntries, ties
 * most keys to their variables, and both loading and saving walk it, so a setting added there is
 * handled in both directions. The file names and the subject-name pairs need their own code
 * because they are lists with gaps, length limits and a fixed order. InitProgramSettings is the
 * start sequence: it resets the state, loads colours and parameters, lets a plan file from the
 * command line replace the stored one, and then sets values that depend on the loaded ones or must
 * not survive a restart.
 */
#include "plandata/program_settings.h"
#include "plandata/week_distribution.h"

#include "plandata/display_colors.h"
#include "plandata/form_placement.h"
#include "plandata/format_settings.h"
#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/program_state.h"
#include "plandata/recent_files.h"
#include "platform/cp1252.h"
#include "platform/files.h"

#include <algorithm>
#include <variant>
#include <vector>

namespace korva {

namespace {

using P = ProgramSettings;
using Member = std::variant<bool P::*, std::uint8_t P::*, std::uint16_t P::*, std::int32_t P::*, std::string P::*,
                            bool*, std::uint8_t*>;

// One keyed setting: the key as read and as written (nullptr: never written).
struct Entry {
    const char* section;
    const char* key;
    const char* writtenKey;
    // A pointer to member refers to Settings in the program state, a plain pointer to a variable
    // outside it. readEntry and writeEntry tell the two apart by this type, and a new value type
    // needs a place in the variant.
    Member member;
    std::int32_t globalDefault = 0; // for the settings kept in the program state itself
};

// Takes the value type from the member itself, so a table row cannot disagree with the declaration
// in ProgramSettings.
#define KEY(section, name, member) Entry{section, name, name, &P::member}
// For keys whose written spelling differs from the one read. The rows using it differ in letter
// case only, so a saved value is found again only if the key lookup ignores case.
#define KEY_AS(section, name, written, member) Entry{section, name, written, &P::member}
// Leaves writtenKey null, which makes SaveParameterSettings pass over the row. Such a value can be
// changed by editing the INI file but is not put there by the program.
#define READ_ONLY(section, name, member) Entry{section, name, nullptr, &P::member}
// Stores the address of a program state variable while the table is being built, so programState()
// has to work during static initialisation and keep returning the same object.
#define GLOBAL(section, name, variable, def) Entry{section, name, name, &variable, def}

// Sections in the order they are written; "Dateien" and "Faecher" have rules of their own.
const Entry kEntries[] = {
    KEY("Parameter", "BrowserIntern", BrowserIntern),
    KEY("Parameter", "Backupmodus", Backupmodus),
    GLOBAL("Parameter", "Def_KlStaerke", programState().Def_KlStaerke, 32),
    GLOBAL("Parameter", "Def_Raumgr", programState().Def_Raumgr, 33),
    KEY("Parameter", "Def_Koppl", Def_Koppl),
    KEY("Parameter", "Doppelstundenmodell", Doppelstundenmodell),
    KEY("Parameter", "Showhint", Showhint),
    KEY("Parameter", "ProblemeAnzeigen", ProblemeAnzeigen),
    KEY("Parameter", "Zuoft", Zuoft),
    KEY("Parameter", "Stapelsofort", Stapelsofort),
    KEY("Parameter", "Testanpassung", Testanpassung),
    KEY_AS("Parameter", "PlusSonder", "PLusSonder", PlusSonder),
    KEY("Parameter", "Taskbar", Taskbar),
    KEY("Parameter", "MitSchuelerzahl", MitSchuelerzahl),
    KEY("Parameter", "AuswahlReset", AuswahlReset),
    KEY("Parameter", "LB_nachmittag", LB_nachmittag),
    KEY("Parameter", "FGBew", FGBew),
    KEY("Parameter", "Zusatzfarben", Zusatzfarben),
    KEY("Parameter", "Raumauswahl_kurz", Raumauswahl_kurz),
    KEY("Parameter", "Schuelerkoll", Schuelerkoll),
    KEY("Parameter", "Ladetests", Ladetests),
    KEY("Parameter", "Lagegrenze1", Lagegrenze1),
    KEY("Parameter", "Lagegrenze2", Lagegrenze2),
    KEY("Parameter", "Lagegrenze3", Lagegrenze3),
    KEY("Parameter", "Raumlagegrenze", Raumlagegrenze),
    KEY("Parameter", "Doppelklassenhinweis", Doppelklassenhinweis),
    KEY("Parameter", "WissJgst", WissJgst),
    KEY("Parameter", "DringendAnzeige", DringendAnzeige),
    KEY("Parameter", "DringendZahl", DringendZahl),
    KEY("Parameter", "LangerNachmittag", LangerNachmittag),
    KEY("Parameter", "LangerNachmittagWS", LangerNachmittagWS),
    KEY("Parameter", "LangerNachmittagKonz", LangerNachmittagKonz),
    KEY("Parameter", "AlteLPlanbewertung", AlteLPlanbewertung),
    KEY("Parameter", "Autosave", Autosave),
    KEY("Parameter", "Autosavezeit", Autosavezeit),
    KEY("Parameter", "Hintergrund", Hintergrund),
    KEY("Parameter", "Crypt", Crypt),
    KEY("Parameter", "CryptS", CryptS),
    KEY("Parameter", "LWuenscheLaden0", LWuenscheLaden0),
    KEY("Parameter", "LWuenschePruefen0", LWuenschePruefen0),
    GLOBAL("Parameter", "Grossklein", programState().Grossklein, 1),
    KEY("Parameter", "Raumtausch", Raumtausch),
    KEY("Parameter", "schuelerabspeichern", schuelerabspeichern),
    READ_ONLY("Parameter", "ZweifachErlaubt", ZweifachErlaubt),
    KEY("Parameter", "Kopplungsbezeichner", Kopplungsbezeichner),

    READ_ONLY("Aufsichten", "Gemeinsam", Gemeinsam),

    KEY("Verschieben", "Startsperren", Startsperren),
    KEY("Verschieben", "_lgew", lgew),
    KEY("Verschieben", "_vgew", vgew),
    KEY("Verschieben", "_zgew", zgew),
    KEY("Verschieben", "_sgew", sgew),
    KEY("Verschieben", "_laend", laend),
    KEY("Verschieben", "_lbewgr", lbewgr),
    KEY("Verschieben", "_vbew", vbew),
    KEY("Verschieben", "startfreil", startfreil),
    KEY("Verschieben", "startfreik", startfreik),
    KEY("Verschieben", "keinenachbartage", keinenachbartage),
    KEY_AS("Verschieben", "_Stufen", "_stufen", Stufen),
    KEY("Verschieben", "nurvormittag", nurvormittag),
    KEY("Verschieben", "doppelverlegen", doppelverlegen),
    KEY("Verschieben", "zweierlaubt", zweierlaubt),
    KEY("Verschieben", "Suchzeit", Suchzeit),
    KEY("Verschieben", "QualDarst", QualDarst),
    KEY("Verschieben", "Qualifarbig", Qualifarbig),
    KEY("Verschieben", "VerschPfeile", VerschPfeile),

    KEY("Vertauschungen", "Schritte", Schritte),
    KEY("Vertauschungen", "LBmax", LBmax),
    KEY("Vertauschungen", "vbmax", vbmax),
    KEY("Vertauschungen", "lueckaend", lueckaend),
    KEY("Vertauschungen", "lbgrenze", lbgrenze),
    KEY("Vertauschungen", "sortierung", sortierung),
    KEY("Vertauschungen", "Pfeile", Pfeile),

    READ_ONLY("Verplanen", "mitfachraum", mitfachraum),
    KEY("Verplanen", "auchklzpruefen", auchklzpruefen),
    KEY("Verplanen", "LRaumfix", LRaumfix),

    KEY("Pool", "2Tage", ZweiTage),
    KEY("Pool", "2Tagestufe", ZweiTagestufe),
    KEY("Pool", "mitvbew", mitvbew),
    KEY("Pool", "mitlbew", mitlbew),
    KEY("Pool", "Mittagstest", Mittagstest),

    KEY("Anzeige", "HabSoll2", HabSoll2),
    KEY("Anzeige", "Pausenmark", Pausenmark),
    KEY("Anzeige", "Mittagmark", Mittagmark),
    KEY("Anzeige", "MitKopplMark", MitKopplMark),
    KEY("Anzeige", "MitAufsicht", MitAufsicht),
    KEY("Anzeige", "MitDragDrop", MitDragDrop),
    KEY("Anzeige", "MitSperrungen", MitSperrungen),
    KEY("Anzeige", "AllePfeile", AllePfeile),
    KEY("Anzeige", "MitLueckenmarkierung", MitLueckenmarkierung),
    KEY("Anzeige", "Deputat", Deputat),
    KEY("Anzeige", "Durchschnitt", Durchschnitt),
    KEY("Anzeige", "Pl_sort", Pl_sort),
    KEY("Anzeige", "LBew_anzeige", LBew_anzeige),
    KEY("Anzeige", "Kopplungsfarbe", Kopplungsfarbe),
    KEY("Anzeige", "Lehrerbemerung", Lehrerbemerung),
    KEY("Anzeige", "kFarbmodus", kFarbmodus),
    KEY("Anzeige", "LFarbmodus", LFarbmodus),
    KEY("Anzeige", "rFarbmodus", rFarbmodus),

    KEY("KLR_ein", "Breite", KLR_einBreite),

    READ_ONLY("Bewtest", "faktor_v", faktor_v),
    READ_ONLY("Bewtest", "faktor_l", faktor_l),
    READ_ONLY("Bewtest", "faktor_d", faktor_d),
    READ_ONLY("Bewtest", "_bewdifffaktor", bewdifffaktor),
    READ_ONLY("Bewtest", "_spaetfaktor", spaetfaktor),
    READ_ONLY("Bewtest", "_tgfwfaktor", tgfwfaktor),
    READ_ONLY("Bewtest", "Diffbew_2t", Diffbew_2t),
    READ_ONLY("Bewtest", "verdr_faktor", verdr_faktor),
    READ_ONLY("Bewtest", "dring_faktor", dring_faktor),
    READ_ONLY("Bewtest", "bew_divisor", bew_divisor),
    READ_ONLY("Bewtest", "Lbew_divisor", Lbew_divisor),
    READ_ONLY("Bewtest", "bew_abst", bew_abst),
    READ_ONLY("Bewtest", "Fachfolge_faktor", Fachfolge_faktor),
    READ_ONLY("Bewtest", "Tagefw_faktor", Tagefw_faktor),
    READ_ONLY("Bewtest", "Tagmuss_faktor", Tagmuss_faktor),
    READ_ONLY("Bewtest", "Kompl_faktor", Kompl_faktor),
    READ_ONLY("Bewtest", "Stunde6_faktor", Stunde6_faktor),
    READ_ONLY("Bewtest", "RP_Stunde6", RP_Stunde6),
    READ_ONLY("Bewtest", "RP_Stunde5", RP_Stunde5),
    READ_ONLY("Bewtest", "RP_Pflichtue", RP_Pflichtue),
    READ_ONLY("Bewtest", "RP_kp_verplant", RP_kp_verplant),
    READ_ONLY("Bewtest", "RP_doppel", RP_doppel),
    READ_ONLY("Bewtest", "RP_bewdiff", RP_bewdiff),
    READ_ONLY("Bewtest", "RP_vormbonus", RP_vormbonus),
    READ_ONLY("Bewtest", "divZWunsch", divZWunsch),
    READ_ONLY("Bewtest", "FakZWunsch", FakZWunsch),
    READ_ONLY("Bewtest", "Konfl_std", Konfl_std),
    READ_ONLY("Bewtest", "Konfl_tag", Konfl_tag),
    READ_ONLY("Bewtest", "Konfl_ue", Konfl_ue),
    READ_ONLY("Bewtest", "RP_Zeit_Pflicht1", RP_Zeit_Pflicht1),
    READ_ONLY("Bewtest", "RP_Zeit_Pflicht2", RP_Zeit_Pflicht2),
    READ_ONLY("Bewtest", "RP_LZahl", RP_LZahl),
};

#undef KEY
#undef KEY_AS
#undef READ_ONLY
#undef GLOBAL

// The fixed entries of the subject-name table: outside name, key of the plan name, default.
struct FixedSubject {
    // Saving uses this name as the INI key, while loading looks for the key field. Rows such as EV
    // and Ev differ in letter case, so the round trip needs a lookup that ignores case.
    const char* external;
    const char* key;
    // Taken when the INI file has no line for the key. Several outside names may share one plan
    // name, as K and Rk do.
    const char* plan;
};
// Row i belongs to pair i + 1 in Fachanpassung, so the row order is also the order in the saved
// section. FixedSubjectNamePairs must equal the number of rows: a larger value would leave null
// pointers at the end, which the string assignments cannot take.
const FixedSubject kFixedSubjects[FixedSubjectNamePairs] = {
    {"Sm", "Sm", "spm"}, {"Sw", "Sw", "spw"}, {"K", "K", "rk"},   {"EV", "Ev", "ev"},     {"ET", "Et", "eth"},
    {"So", "So", "is"},  {"E", "E", "e"},     {"L", "L", "l"},    {"F", "F", "f"},        {"Gr", "Gr", "Gr"},
    {"Sp", "Sp", "Spa"}, {"It", "It", "It"},  {"Rk", "Rk", "rk"}, {"Eth", "Eth", "eth"}, {"SPO", "SPO", "spm"},
};

// Applies to the plan names and to both halves of the free pairs.
constexpr std::size_t kSubjectNameLength = 7;

// Built once on first use and not changed afterwards. Since fallbacks come from here and not from
// the current settings, loading a file without a key puts that setting back to its default.
const ProgramSettings& defaults()
{
    static const ProgramSettings d;
    return d;
}

// Cuts by bytes. Settings text is cp1252 with one byte per character, so no character is split.
std::string cutIniValue(std::string text, std::size_t length)
{
    if (text.size() > length)
        text.resize(length);
    return text;
}

void readEntry(const tnewinifile& ini, const Entry& e)
{
    const ProgramSettings& d = defaults();
    std::visit(
        [&](auto member) {
            // Decided at compile time for each type in the variant. Plain pointers take their
            // fallback from the table row, members from the default object.
            if constexpr (std::is_pointer_v<decltype(member)>) {
                using T = std::remove_pointer_t<decltype(member)>;
                if constexpr (std::is_same_v<T, bool>)
                    *member = ini.ReadBool(e.section, e.key, e.globalDefault != 0);
                else
                    *member = static_cast<T>(ini.ReadInteger(e.section, e.key, e.globalDefault));
            } else {
                using T = std::remove_reference_t<decltype(programState().Settings.*member)>;
                // Bool and string have their own read calls; the remaining types share the integer
                // call and are narrowed afterwards.
                if constexpr (std::is_same_v<T, bool>)
                    programState().Settings.*member = ini.ReadBool(e.section, e.key, d.*member);
                else if constexpr (std::is_same_v<T, std::string>)
                    programState().Settings.*member = ini.ReadString(e.section, e.key, d.*member);
                else // bytes and 16-bit values keep the low bits of what the file holds
                    programState().Settings.*member = static_cast<T>(ini.ReadInteger(e.section, e.key, d.*member));
            }
        },
        e.member);
}

// The row must have a writtenKey; the caller sorts out the others.
void writeEntry(tnewinifile& ini, const Entry& e)
{
    std::visit(
        [&](auto member) {
            // Yields one reference for both kinds of target, so the type choice below is written
            // only once. The explicit return type keeps it a reference and avoids copying strings.
            const auto& value = [&]() -> const auto& {
                if constexpr (std::is_pointer_v<decltype(member)>)
                    return *member;
                else
                    return programState().Settings.*member;
            }();
            using T = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<T, bool>)
                ini.WriteBool(e.section, e.writtenKey, value);
            else if constexpr (std::is_same_v<T, std::string>)
                ini.WriteString(e.section, e.writtenKey, value);
            else
                ini.WriteInteger(e.section, e.writtenKey, static_cast<std::int32_t>(value));
        },
        e.member);
}

// Touches the outside names only and leaves the plan names as loaded. The table counts from 0 and
// Fachanpassung from 1, hence the shift.
void setFixedSubjectNames()
{
    for (int i = 0; i < FixedSubjectNamePairs; ++i)
        programState().Settings.Fachanpassung[i + 1].external = kFixedSubjects[i].external;
}

// The part after the last folder separator.
std::string fileNamePart(const std::string& path)
{
    // The colon counts as a separator too, so "D:plan.bal" gives "plan.bal". A path ending in a
    // separator gives an empty string, which InitProgramSettings uses to recognise a folder
    // without a file.
    const std::size_t sep = path.find_last_of("\\/:");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

} // namespace

// Filling the pairs here means that a fresh object, including the one behind defaults(), already
// has the fixed subject names.
ProgramSettings::ProgramSettings()
{
    for (int i = 0; i < FixedSubjectNamePairs; ++i)
        Fachanpassung[i + 1] = {kFixedSubjects[i].external, kFixedSubjects[i].plan};
}

// Paths are kept in the settings as cp1252 text and have to pass through this conversion before
// any file access. SettingsTextFromPath is the way back.
std::filesystem::path PathFromSettingsText(const std::string& text)
{
    return std::filesystem::path(platform::cp1252::toUtf8(text));
}

std::string SettingsTextFromPath(const std::filesystem::path& path)
{
    return platform::cp1252::fromUtf8(path.string());
}

// Can be called on a used program state: table values, file names and the pair count are all set
// anew. The limits must follow the table loop, which stores what the file holds without checking
// ranges.
void LoadParameterSettings(const tnewinifile& ini)
{
    for (const Entry& e : kEntries)
        readEntry(ini, e);
    // The value is narrowed to a byte before it is limited: 259 in the file becomes 3 and then 2.
    programState().Settings.Doppelstundenmodell = std::min<std::uint8_t>(programState().Settings.Doppelstundenmodell, 2);
    // Raises smaller values to 1000 and lowers larger ones to 30000, so 500 in the file is used as
    // 1000.
    programState().Settings.Suchzeit = std::clamp(programState().Settings.Suchzeit, 1000, 30000);
    programState().Settings.sortierung = std::min<std::uint8_t>(programState().Settings.sortierung, 1);
    // Guarantees a non-zero value for later use; other values stay as read.
    if (programState().Settings.divZWunsch == 0)
        programState().Settings.divZWunsch = 1;

    // Without a stored plan the demo plan in the program folder is the current one.
    programState().Settings.aktplan = ini.ReadString("Dateien", "aktplan", SettingsTextFromPath(platform::programFolder() / "demo.bal"));
    // The loop below assigns only the slots it has names for, so old names would remain behind the
    // last one without this call.
    ClearRecentFiles();
    int filled = 0;
    for (int n = 1; n <= RecentFileCount; ++n) {
        std::string name = ini.ReadString("Dateien", "Datei" + std::to_string(n), "");
        // Closes gaps in the numbering: if only Datei1 and Datei3 are set, they land in slots 1
        // and 2, and the next save writes them under these numbers.
        if (!name.empty())
            programState().Settings.Datei[++filled] = std::move(name);
    }
    programState().Settings.Wunschdatei = ini.ReadString("Dateien", "Wunschdatei", "");
    programState().Settings.Backupordner = ini.ReadString("Dateien", "Backupordner", "");
    programState().Settings.Schuelerdatei = cutIniValue(ini.ReadString("Dateien", "Schuelerdatei", ""), kPupilFileNameLength);

    for (int i = 0; i < FixedSubjectNamePairs; ++i) {
        const FixedSubject& f = kFixedSubjects[i];
        // Fixed names are found by key, so their plan names do not depend on the line order,
        // unlike the free pairs below.
        programState().Settings.Fachanpassung[i + 1].plan = cutIniValue(ini.ReadString("Faecher", f.key, f.plan), kSubjectNameLength);
    }
    // The lines after the fixed ones are free pairs "outside name=plan name".
    std::vector<std::string> lines;
    // The first FixedSubjectNamePairs lines are taken as the fixed ones by position alone. The
    // section must therefore begin with them, as SaveParameterSettings writes it, or free pairs
    // are skipped.
    ini.ReadSectionValues("Faecher", lines);
    programState().Settings.FachanpassungZahl = FixedSubjectNamePairs;
    // The line index runs from 0 and the pair slots from 1, so the last accepted line,
    // MaxSubjectNamePairs - 1, fills slot MaxSubjectNamePairs. Further lines are ignored.
    for (std::size_t i = FixedSubjectNamePairs; i < lines.size() && i < MaxSubjectNamePairs; ++i) {
        const std::string& line = lines[i];
        const std::size_t eq = line.find('=');
        SubjectNamePair& pair = programState().Settings.Fachanpassung[++programState().Settings.FachanpassungZahl];
        pair.external = cutIniValue(line.substr(0, eq), kSubjectNameLength);
        // "Mathematik=ma" becomes the pair "Mathema" and "ma". A line without an equals sign gives
        // its whole text, cut to length, as the outside name and an empty plan name.
        pair.plan = eq == std::string::npos ? std::string() : cutIniValue(line.substr(eq + 1), kSubjectNameLength);
    }
}

// Mirrors LoadParameterSettings and writes the current values, including those the load has
// limited or the start has reset.
void SaveParameterSettings(tnewinifile& ini)
{
    for (const Entry& e : kEntries) {
        if (e.writtenKey)
            writeEntry(ini, e);
    }
    ini.WriteString("Dateien", "aktplan", programState().Settings.aktplan);
    for (int n = 1; n <= RecentFileCount; ++n) {
        const std::string key = "Datei" + std::to_string(n);
        // An unused slot loses its key; otherwise a file name from an earlier save would come back
        // at the next start.
        if (programState().Settings.Datei[n].empty())
            ini.DeleteKey("Dateien", key);
        else
            ini.WriteString("Dateien", key, programState().Settings.Datei[n]);
    }
    // These names are written even when empty. Loading treats an empty and a missing key alike, so
    // nothing has to be deleted here.
    ini.WriteString("Dateien", "Wunschdatei", programState().Settings.Wunschdatei);
    ini.WriteString("Dateien", "Schuelerdatei", programState().Settings.Schuelerdatei);
    ini.WriteString("Dateien", "Backupordner", programState().Settings.Backupordner);

    // Outside names serve as keys, so a renamed or removed pair would leave its old line behind.
    // Emptying the section first also restores the order that loading relies on: fixed names
    // first, then the free pairs.
    ini.EraseSection("Faecher");
    for (int i = 1; i <= programState().Settings.FachanpassungZahl; ++i)
        ini.WriteString("Faecher", programState().Settings.Fachanpassung[i].external, programState().Settings.Fachanpassung[i].plan);
}

// The order of the steps matters: resets come first, then the file values, then the command line,
// and last the corrections that have to win over what was loaded.
void InitProgramSettings(const tnewinifile& ini, const std::string& firstArgument, std::int32_t screenWidth)
{
    SetGermanFormats();
    // The weights dialog of the automatic may have changed them in a former start of the
    // main window; each start begins with the default row on every day.
    ResetPeriodWeights();
    // Replaces everything in Settings, so nothing from a former start of the main window carries
    // over.
    programState().Settings = ProgramSettings{};
    // These three variables lie outside Settings and are not covered by the assignment above.
    // Their values repeat the defaults of the GLOBAL rows, and the two places must be kept equal.
    programState().Grossklein = true;
    programState().Def_KlStaerke = 32;
    programState().Def_Raumgr = 33;
    ResetWindowAndSearchState();
    programState().Settings.aktplan = SettingsTextFromPath(platform::programFolder() / "demo.bal");
    ClearRecentFiles();

    LoadColorSettings(ini);
    LoadParameterSettings(ini);

    // Requires at least one character before the extension, so ".bal" alone is refused. Letter
    // case does not matter: "Plan.bal" is accepted.
    if (firstArgument.size() > 4 && UpperCaseGerman(firstArgument.substr(firstArgument.size() - 4)) == ".BAL") {
        std::error_code ec;
        // The error code variant reports a missing or unreadable file as false instead of
        // throwing, and the plan from the settings stays current. This has to follow
        // LoadParameterSettings, which sets aktplan and rebuilds the recent files.
        if (std::filesystem::is_regular_file(PathFromSettingsText(firstArgument), ec))
            MakeCurrentPlanFile(firstArgument);
    }

    // Both are written at close but do not survive a restart.
    programState().Settings.Raumtausch = true;
    programState().Settings.Zusatzfarben = 0;

    BuildPlacementColorScale();

    // The style sheet and script are named without a folder, so a browser looks for them relative
    // to the page's own location.
    programState().HtmlStart.Head = "<head><link rel=\"stylesheet\" type=\"text/css\" href=\"korva.css\"></link>"
                     "<script src=\"korva.js\" type=\"text/javascript\"></script><title>KORVA</title></head>";
    programState().HtmlStart.DocType = "<!DOCTYPE html>";
    programState().HtmlStart.BodyStart = "<body>";

    programState().MainWindowLeft = 0;
    programState().MainWindowWidth = screenWidth;

    CreateDisplayFonts();
    setFixedSubjectNames();

    // Covers an empty setting as well as a bare folder such as "D:\wunsch\". Without a file name
    // there is nothing to load, so the switch is turned off, and the next save stores it that way.
    if (fileNamePart(programState().Settings.Wunschdatei).empty())
        programState().Settings.LWuenscheLaden0 = 0;
}

} // namespace korva
