/*
 * Moves the settings of the substitution program between the settings file, the
 * SubstitutionSettings object, the context and the global program state. Tables describe the
 * scalar values, column widths, grid layouts and weights, and the same tables drive the defaults,
 * reading and writing, so a new row takes part in all three. Reading goes in order, because some
 * defaults and limits come from values read before. For the scalar values the text found in the
 * file is remembered, so that writing can leave alone a key that was changed there meanwhile. In
 * sandbox mode the folders, name lists and timetable entries are not written.
 */
#include "substui/substitution_settings.h"

#include "plandata/display_colors.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/basic_helpers.h"
#include "plandata/program_settings.h"
#include "substdata/day_numbers.h"
#include "substdata/grid_columns.h"
#include "substdata/plan_slots.h"
#include "substdata/subst_context.h"
#include "substdata/timetable_settings.h"

#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace korva {
namespace {

using K = SettingKind;
// W and H stand in the table for the screen size, which is known only when reading; limit() puts
// the real width or height in their place. No fixed limit in the table may equal either of them.
constexpr std::int32_t W = kScreenWidthLimit;
constexpr std::int32_t H = kScreenHeightLimit;

// "H\xF6he" is the key of the heights, as the file has always spelt it.
constexpr ScalarSetting kScalars[] = {
    {"Pruefung", "Zahlpl", K::Byte, 1},
    {"Pruefung", "G_Kursleiter", K::Byte, 10},
    {"Pruefung", "G_Fach", K::Byte, 3},
    {"Pruefung", "G_Ausfall", K::Byte, 5},
    {"Pruefung", "G_Gleichverteilung", K::Byte, 3},
    {"Pruefung", "G_OhneLehrer", K::Byte, 10},
    {"Pruefung", "G_AufsichtenAmTag", K::Byte, 3},
    {"Pruefung", "AlleStunden", K::Bool, 1},
    {"Optionen", "Seite", K::Byte, 1},
    {"Optionen", "Mehrfach", K::Bool, 1},
    {"Optionen", "MitNachmittagsWarnung", K::Bool, 1},
    {"Optionen", "Vtwmodus", K::Int, 0},
    {"Optionen", "MitZusammen", K::Bool, 0},
    {"Optionen", "Kopplungspanel", K::Bool, 1},
    {"Optionen", "MaxSchZahl", K::Byte, 33, 0, 250},
    {"Optionen", "NachtragsHervorhebung", K::Int, 67108864},
    {"Optionen", "AutoFtp", K::Bool, 0},
    {"Optionen", "AnstelleFenster", K::Bool, 0},
    {"Optionen", "MitWarnungen", K::Bool, 1},
    {"Optionen", "ZweifachErlaubt", K::Bool, 0},
    {"Optionen", "BrowserIntern", K::Bool, 0},
    {"Kette", "Vortage", K::Byte, 0, 0, 20},
    {"Kette", "Nachtage", K::Byte, 3, 0, 20},
    {"Kette", "Kettenlaenge", K::Byte, 3, 0, 5},
    {"Kette", "NurVorverl", K::Bool, 1},
    {"Kette", "NurinWoche", K::Bool, 1},
    {"Kette", "Split1", K::Int, 140, 10, 1000},
    {"Kette", "Split2", K::Int, 280, 10, 1000},
    {"Kette", "Split3", K::Int, 320, 10, 1000},
    {"Kette", "Breite", K::Int, 600, 10, W},
    {"Kette", "H\xF6he", K::Int, 460, 10, H},
    {"StdTausch", "Vortage", K::Byte, 0, 0, 20},
    {"StdTausch", "Nachtage", K::Byte, 0, 0, 20},
    {"StdTausch", "Kettenlaenge", K::Byte, 3, 0, 5},
    {"StdTausch", "Split1", K::Int, 140, 10, 1000},
    {"StdTausch", "Split2", K::Int, 280, 10, 1000},
    {"StdTausch", "Split3", K::Int, 320, 10, 1000},
    {"StdTausch", "NurinWoche", K::Bool, 1},
    {"StdTausch", "Breite", K::Int, 600, 10, W},
    {"StdTausch", "H\xF6he", K::Int, 460, 10, H},
    {"Haupt", "Akt_Seite", K::Byte, 0, 0, 4},
    {"Plan", "Breite", K::Int, 500, 10, W},
    {"Plan", "H\xF6he", K::Int, 360, 10, H},
    {"Plan", "Mitaufsicht", K::Bool, 1},
    {"VLehrer", "Breite", K::Int, 640, 100, W},
    {"VLehrer", "H\xF6he", K::Int, 640, 100, H},
    {"VLehrer", "Spalte1", K::Int, 24},
    {"VLehrer", "Spalte2", K::Int, 13},
    {"VLehrer", "LAnzeige", K::Int, 3, 1, 6},
    {"VLehrer", "MinderMark", K::Bool, 0},
    {"VLehrer", "Raumsuche", K::Bool, 1},
    {"VRaum", "Breite", K::Int, 400, 10, W},
    {"VRaum", "H\xF6he", K::Int, 300, 10, H},
    {"VStatt", "Breite", K::Int, 450, 10, W},
    {"VStatt", "H\xF6he", K::Int, 300, 10, H},
    {"VAufsicht", "Breite", K::Int, 450, 10, W},
    {"VAufsicht", "H\xF6he", K::Int, 350, 10, H},
    {"KLR_ein", "Breite", K::Int, 600, 150, W},
};

// Keys read after others because their default or clamp depends on them.
constexpr const char* kDerived[][2] = {
    {"Pruefung", "AlleStundenR"}, {"VLehrer", "Split1"}, {"VLehrer", "Split2"}, {"VLehrer", "Spalte3"},
    {"Stundenplaene", "Aeltester"},
};

// The number is the count of columns, the text their default widths. A shorter text is allowed:
// "FSpalten" has five columns but three widths, so the last two get 10.
constexpr WidthListSetting kWidthLists[] = {
    {"Optionen", "Kom_Spalten", 6, "30 200 30 30 30 30"},
    {"Haupt", "M_Spalten", 6, "30 50 50 40 40 120"},
    {"Diagnose", "Spalten", 6, "30 50 40 40 120 120"},
    {"LetztRaum", "Spalten", 5, "50 40 50 80 120"},
    {"VLehrer", "VL_Spalten", 5, "33 6 6 6 49"},
    {"PlanOrg", "Spalten", 5, "10 60 15 15 10"},
    {"PlanOrg", "FSpalten", 5, "60 60 60"},
    {"WunschForm", "Spalten", 5, "20 48 48 48 24"},
    {"WunschForm", "SpaltenPM", 6, "20 60 80 100 100 20"},
    {"Statistikfenster", "KSpalten", 6, "20 30 30 30 30 30"},
};

// Each letter of the codes is one column, and the width at the same position belongs to it, so
// codes and widths must be changed together. The row index also selects the entry in
// SubstitutionSettings::layouts and is passed to EnsureRequiredColumns, so the order of the rows
// is fixed.
const std::array<LayoutSetting, 4> kLayouts = {{
    {"A_Spaltenart", "EAUSTndMg", "A_Spalten", "60 60 40 80 180 30 30 30 30"},
    {"DA_Spaltenart", "EAUvbTMgd", "DA_Spalten", "60 60 40 80 80 180 30 30 24"},
    {"V_Spaltenart", "skLRXlmrfTndigua", "V_Spalten", "30 50 40 40 100 40 20 40 40 180 20 20 20 24 24 24"},
    {"DV_Spaltenart", "tkLRXlrfvbT", "DV_Spalten", "40 50 40 40 100 40 40 40 80 80 180"},
}};

// The key serves both as the key in section "Gewichte" and as the key in ctx.Gewichte.
struct Weight {
    const char* key;
    std::int32_t fallback;
};
// Weights are narrowed to a signed byte when read, so defaults must lie between -128 and 127;
// negative ones such as -20 are valid.
constexpr Weight kWeights[] = {
    {"G_SPRECH", 3},   {"G_ANSTELLE", 4},  {"G_ANSTELLE2", 3}, {"G_FACH", 2},      {"G_LOCH", 4},
    {"G_RAND", 2},     {"G_STATT01", 1},   {"G_STATT06", 4},   {"G_STATT11", 1},   {"G_STATT16", 8},
    {"G_MITTAG", 4},   {"G_INKL", 1},      {"G_INGKL", 2},     {"G_PRAES", 3},     {"G_KETTE", 0},
    {"G_MEHR", 1},     {"G_VIERTE", 3},    {"G_LAST", 3},      {"G_VERF", 5},      {"G_UNTERRICHT", 0},
    {"G_KEINFACHRAUM", 1}, {"G_FREIERTAG", -20},
};

// These lists have no field in SubstitutionSettings; WriteSettings takes them from the settings
// file object and writes them back.
constexpr const char* kNameLists[] = {"Sonderstunden", "Sonderstunden2", "KeineMehrarbeit", "VertFach",
                                      "AutoEntfaelltKlassen", "KeineAufsichten", "NurEigene", "VormittagPflicht"};

// Joins section and key to one map key, such as "Kette/Breite". The section is needed because
// names like "Breite" and "Spalten" occur in several sections.
std::string id(std::string_view section, std::string_view key)
{
    std::string text(section);
    text += '/';
    text += key;
    return text;
}

// Replaces the two screen placeholders; other limits pass unchanged.
std::int32_t limit(std::int32_t value, ScreenSize screen)
{
    if (value == W)
        return screen.width;
    if (value == H)
        return screen.height;
    return value;
}

// Reads a value without limits. The byte kinds keep just the low eight bits, so 300 becomes 44 for
// Byte; a value that needs a bound must have it in the table. Bool is held as 0 or 1.
std::int32_t readKind(const tnewinifile& ini, const ScalarSetting& s)
{
    switch (s.kind) {
    case K::Bool: return ini.ReadBool(s.section, s.key, s.fallback != 0) ? 1 : 0;
    case K::Byte: return static_cast<std::uint8_t>(ini.ReadInteger(s.section, s.key, s.fallback));
    case K::SByte: return static_cast<std::int8_t>(ini.ReadInteger(s.section, s.key, s.fallback));
    case K::Int: break;
    }
    return ini.ReadInteger(s.section, s.key, s.fallback);
}

// Bool is written through WriteBool so that ReadBool finds its own form again; the other kinds
// share the integer form.
void writeKind(tnewinifile& ini, const char* section, const char* key, SettingKind kind, std::int32_t value)
{
    if (kind == K::Bool)
        ini.WriteBool(section, key, value != 0);
    else
        ini.WriteInteger(section, key, value);
}

// The result has exactly count entries whatever the text holds; those the text does not give are
// 10.
std::vector<std::int16_t> parseWidths(std::string_view text, std::size_t count)
{
    std::vector<std::int16_t> widths(count, 10);
    ParseIntegerListDefaultTen(text, widths);
    return widths;
}

// The program folder with a slash at its end, as the base for relative paths; an empty folder
// stays empty.
std::string base(const SubstContext& ctx)
{
    std::string folder = SettingsTextFromPath(ctx.Programmordner);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// A path key: the default for a missing or empty value, relative values against the program
// folder.
fs::path readPath(const SubstContext& ctx, const tnewinifile& ini, const char* key, const fs::path& fallback)
{
    const std::string text = ini.ReadString("Optionen", key, "");
    if (text.empty())
        return fallback;
    // Normalising works on the text of the path and does not touch the disk: with the program
    // folder /opt/prog, "../data" becomes /opt/data even if that folder does not exist.
    fs::path path = PathFromSettingsText(text);
    if (path.is_relative())
        path = ctx.Programmordner / path;
    return path.lexically_normal();
}

// Counterpart of readPath: what is written relative to the program folder is joined to it again
// when read.
std::string relative(const SubstContext& ctx, const fs::path& path)
{
    return MakeRelativePath(SettingsTextFromPath(path), base(ctx));
}

// A path without a file name already ends in a separator and is returned as it is; otherwise one
// is appended, so "/data" becomes "/data/". An empty path stays empty, which matters for a data
// folder that could not be read.
fs::path withSeparator(fs::path folder)
{
    if (!folder.empty() && !folder.has_filename())
        return folder;
    return folder / "";
}

} // namespace

std::span<const ScalarSetting> SubstitutionScalarSettings() { return kScalars; }
std::span<const WidthListSetting> SubstitutionWidthLists() { return kWidthLists; }
const std::array<LayoutSetting, 4>& SubstitutionLayouts() { return kLayouts; }

// Default of "Spalte3" of section "VLehrer" for a file that does not hold the key. Modes not
// listed, 0 among them, give 0.
std::int32_t DerivedTeacherColumnDefault(std::int32_t vtwmodus)
{
    switch (vtwmodus) {
    case 1:
    case 17: return 4;
    case 2: return 5;
    case 3:
    case 4: return 6;
    case 5:
    case 21: return 7;
    case 18: return 9;
    case 19:
    case 20: return 8;
    default: return 0;
    }
}

// Fills every table value with its default, so the object can be used before a file is read.
// Screen limits are not applied here, that happens in ReadSettings.
SubstitutionSettings::SubstitutionSettings()
{
    for (const ScalarSetting& s : kScalars)
        m_values[id(s.section, s.key)] = s.fallback;
    // The keys of kDerived are not in the scalar table and get their start values one by one. The
    // 0 of "Spalte3" agrees with the default of "Vtwmodus", which is 0 as well.
    m_values[id("Pruefung", "AlleStundenR")] = 1;
    m_values[id("VLehrer", "Split1")] = 400;
    m_values[id("VLehrer", "Split2")] = 180;
    m_values[id("VLehrer", "Spalte3")] = 0;
    m_values[id("Stundenplaene", "Aeltester")] = 0;
    for (const WidthListSetting& w : kWidthLists)
        m_widths[id(w.section, w.key)] = parseWidths(w.fallback, w.count);
    for (std::size_t k = 0; k < layouts.size(); ++k) {
        layouts[k].codes = kLayouts[k].codesFallback;
        layouts[k].widths = parseWidths(kLayouts[k].widthsFallback, layouts[k].codes.size());
    }
}

std::int32_t SubstitutionSettings::value(std::string_view section, std::string_view key) const
{
    // An unknown section or key gives 0 without any notice, so a misspelt key looks like a setting
    // that is off.
    const auto it = m_values.find(id(section, key));
    return it == m_values.end() ? 0 : it->second;
}

void SubstitutionSettings::setValue(std::string_view section, std::string_view key, std::int32_t value)
{
    m_values[id(section, key)] = value;
}

// Marks a key the file does not hold, which no text of a settings file can be.
constexpr const char* kNotInFile = "\x01";

void SubstitutionSettings::rememberRead(std::string_view section, std::string_view key, std::string text)
{
    // Keeps the raw text together with the value now held, so setValue must have run before;
    // otherwise the pair would hold the value from before the read.
    m_asRead[id(section, key)] = {std::move(text), value(section, key)};
}

bool SubstitutionSettings::newerInFile(const tnewinifile& ini, std::string_view section, std::string_view key) const
{
    // True only when the value is still the one read but the text in the file object has changed.
    // Example: read as 3 and still 3 here while the file now says 5, so the 5 is to stay; had the
    // value been set to 4 here, the 4 would win. A key never remembered counts as not newer.
    const auto it = m_asRead.find(id(section, key));
    if (it == m_asRead.end() || value(section, key) != it->second.second)
        return false;
    return ini.ReadString(std::string(section), std::string(key), kNotInFile) != it->second.first;
}

const std::vector<std::int16_t>& SubstitutionSettings::widths(std::string_view section, std::string_view key) const
{
    // The shared empty list lets a reference be returned for an unknown key.
    static const std::vector<std::int16_t> none;
    const auto it = m_widths.find(id(section, key));
    return it == m_widths.end() ? none : it->second;
}

std::vector<std::int16_t>& SubstitutionSettings::widths(std::string_view section, std::string_view key)
{
    // Unlike the const form this creates a missing entry, empty at first, so that ReadSettings can
    // assign to it.
    return m_widths[id(section, key)];
}

void ReadSettings(SubstContext& ctx, tnewinifile& ini, SubstitutionSettings& s, ScreenSize screen)
{
    LoadSubstitutionColorSettings(ini);
    LoadSubstitutionFontSettings(ini);
    // These marks are set to fixed values and are not read from the file.
    programState().Settings.Pausenmark = true;
    programState().Settings.Mittagmark = true;
    programState().Settings.MitKopplMark = true;
    programState().Settings.MitSperrungen = true;
    programState().Settings.MitLueckenmarkierung = false;

    // Cleared first, so the map holds exactly the weights of the table after reading.
    ctx.Gewichte.clear();
    for (const Weight& w : kWeights)
        ctx.Gewichte[w.key] = static_cast<std::int8_t>(ini.ReadInteger("Gewichte", w.key, w.fallback));

    for (const ScalarSetting& setting : kScalars) {
        // A range counts as given when low is not above high, and a negative high is let through
        // as well; other rows go to readKind. "MaxSchZahl" with 0 to 250 turns 300 into 250,
        // whereas the byte conversion alone would give 44.
        std::int32_t v = 0;
        // A bounded value is bounded as the file holds it: 2000000000 days must not wrap to a
        // small byte, it is the most there may be.
        if (setting.low <= setting.high || setting.high < 0)
            v = ClampInt(ini.ReadInteger(setting.section, setting.key, setting.fallback), limit(setting.low, screen),
                         limit(setting.high, screen));
        else
            v = readKind(ini, setting);
        s.setValue(setting.section, setting.key, v);
        // Must follow setValue, because the value just stored is remembered together with the raw
        // text. The raw text is read without the clamp, so a bounded value is not mistaken for a
        // change in the file.
        s.rememberRead(setting.section, setting.key, ini.ReadString(setting.section, setting.key, kNotInFile));
    }
    // The default is the value of "AlleStunden" read just before, so a file without this key takes
    // over that choice.
    s.setValue("Pruefung", "AlleStundenR", ini.ReadBool("Pruefung", "AlleStundenR", s.flag("Pruefung", "AlleStunden")));
    // The split positions are limited by the window size from the loop above: with a width of 300
    // the default 400 becomes 300.
    const std::int32_t width = s.value("VLehrer", "Breite");
    const std::int32_t height = s.value("VLehrer", "H\xF6he");
    s.setValue("VLehrer", "Split1", ClampInt(ini.ReadInteger("VLehrer", "Split1", 400), 10, width));
    s.setValue("VLehrer", "Split2", ClampInt(ini.ReadInteger("VLehrer", "Split2", 180), 10, height));
    // Needs "Vtwmodus" from the loop; mode 18, for instance, makes 9 the default.
    s.setValue("VLehrer", "Spalte3",
               ini.ReadInteger("VLehrer", "Spalte3", DerivedTeacherColumnDefault(s.value("Optionen", "Vtwmodus"))));

    SubstOptions& o = ctx.Optionen;
    o.Entfallgrenze = static_cast<std::uint8_t>(ini.ReadInteger("Optionen", "Entfallgrenze", 11));
    o.Autoloesch = ini.ReadBool("Optionen", "Autoloesch", false);
    o.MitMeMinus = ini.ReadBool("Optionen", "MitMeMinus", true);
    o.AutoLoeschMe = ini.ReadBool("Optionen", "AutoLoeschMe", false);
    // Checking a day's age only matters when old data is deleted.
    o.Alterskontrolle = ini.ReadBool("Optionen", "Alterskontrolle", true) && (o.Autoloesch || o.AutoLoeschMe);
    // When the line of the data folder cannot be read, the folder stays empty instead of falling
    // back to the program folder. configuredDataFolder is then empty too, so
    // WriteDataFolderSetting does not write over the line in the file.
    s.unreadableDataFolderLine = ini.UnreadableKeyLine("Optionen", "vtpfad");
    o.vtpfad = s.unreadableDataFolderLine ? fs::path() : withSeparator(readPath(ctx, ini, "vtpfad", ctx.Programmordner));
    o.vtpfadsic = withSeparator(readPath(ctx, ini, "vtpfadsic", ctx.Programmordner));
    o.Mitsicherung = ini.ReadBool("Optionen", "Mitsicherung", false);
    // The candidate list and the substitute warnings read these from the context.
    o.MitZusammen = s.flag("Optionen", "MitZusammen");
    o.MaxSchZahl = s.value("Optionen", "MaxSchZahl");
    o.MitWarnungen = s.flag("Optionen", "MitWarnungen");
    o.MitNachmittagsWarnung = s.flag("Optionen", "MitNachmittagsWarnung");
    // A copy of its own for writing: the setting is later written from here and not from
    // ctx.Optionen.vtpfad.
    s.configuredDataFolder = o.vtpfad;

    s.htmlKopf = ini.ReadString("Optionen", "htmlKopf", kDefaultHtmlHead);
    s.htmlDoctype = ini.ReadString("Optionen", "htmlDoctype", "<!DOCTYPE html>");
    s.htmlBody = ini.ReadString("Optionen", "htmlBody", "<body>");
    // The HTML texts are kept twice, in the settings for writing and in the program state.
    programState().HtmlStart.Head = s.htmlKopf;
    programState().HtmlStart.DocType = s.htmlDoctype;
    programState().HtmlStart.BodyStart = s.htmlBody;

    // The default lies in the data folder, so this has to come after vtpfad is set.
    const fs::path defaultExport = o.vtpfad / "Vertretungsplan.txt";
    fs::path exportFile = readPath(ctx, ini, "Exportpfad", defaultExport);
    std::error_code ec;
    // If the folder of the export file does not exist, the default is taken. If the value names a
    // folder itself, the usual file name is appended, so an existing "/out" gives
    // "/out/Vertretungsplan.txt". The error code keeps a failing disk query from throwing.
    if (!fs::is_directory(exportFile.parent_path(), ec))
        exportFile = defaultExport;
    else if (!exportFile.has_filename() || fs::is_directory(exportFile, ec))
        exportFile = withSeparator(exportFile) / "Vertretungsplan.txt";
    s.exportFile = exportFile;

    for (const WidthListSetting& w : kWidthLists)
        s.widths(w.section, w.key) = parseWidths(ini.ReadString(w.section, w.key, w.fallback), w.count);
    for (std::size_t k = 0; k < s.layouts.size(); ++k) {
        GridLayout& layout = s.layouts[k];
        layout.codes = ini.ReadString("Haupt", kLayouts[k].codesKey, kLayouts[k].codesFallback);
        // Codes of fewer than two columns are replaced by the default before the widths are
        // parsed, because the number of widths follows the number of codes.
        if (layout.codes.size() < 2)
            layout.codes = kLayouts[k].codesFallback;
        layout.widths = parseWidths(ini.ReadString("Haupt", kLayouts[k].widthsKey, kLayouts[k].widthsFallback),
                                    layout.codes.size());
        // Gets both lists together, as they must keep matching by position.
        EnsureRequiredColumns(layout.codes, layout.widths, static_cast<int>(k));
    }

    // The limit of 31 keeps the index within the 32 bits of the mask shifted below.
    s.currentTimetable = static_cast<std::uint8_t>(ClampInt(ini.ReadInteger("Stundenplaene", "Aktuell", 0), 0, 31));
    s.setValue("Stundenplaene", "Aeltester", ini.ReadInteger("Stundenplaene", "Aeltester", ctx.Tagesdatum()));
    ctx.Aeltester = s.value("Stundenplaene", "Aeltester");
    ReadPlanListSections(ctx, ini, true);
    // "Aktuelle" is another key than "Aktuell" above. When it is 0 or missing, the current
    // timetable alone is made active: index 3 gives the mask 8. The size check follows
    // ReadPlanListSections, so it uses the list as it stands after that call.
    if (ini.ReadInteger("Stundenplaene", "Aktuelle", 0) == 0 && s.currentTimetable < ctx.Stundenplaene.size()) {
        ctx.AktivePlaene = 1u << s.currentTimetable;
        ctx.Stundenplaene[s.currentTimetable].Aktiv = 1;
    }
    // These windows once kept their places under "Links", "Oben", "Breite" and "H\xF6he".
    for (const char* section : {"Diagnose", "LetztRaum", "PlanOrg", "Optionen", "WunschForm"})
        MigrateWindowPosKeys(ini, section);
}

void WriteDataFolderSetting(const SubstContext& ctx, tnewinifile& ini, const SubstitutionSettings& s)
{
    // With an empty folder the key in the file is left untouched.
    if (!s.configuredDataFolder.empty())
        ini.WriteString("Optionen", "vtpfad", relative(ctx, s.configuredDataFolder));
}

void WriteSettings(SubstContext& ctx, tnewinifile& ini, const SubstitutionSettings& s)
{
    SaveSubstitutionColorSettings(ini);
    SaveSubstitutionFontSettings(ini);
    // Weights are taken from the context, where ReadSettings put them, with the table default
    // handed along.
    for (const Weight& w : kWeights)
        ini.WriteInteger("Gewichte", w.key, ctx.weight(w.key, w.fallback));
    // "ZweifachErlaubt" is read but never written here. Keys changed in the file since reading are
    // left out, so the newer text survives.
    for (const ScalarSetting& setting : kScalars)
        if (std::string_view(setting.key) != "ZweifachErlaubt" && !s.newerInFile(ini, setting.section, setting.key))
            writeKind(ini, setting.section, setting.key, setting.kind, s.value(setting.section, setting.key));
    // This key and the three below are not remembered when read, so they are written each time
    // without the check for a newer text.
    ini.WriteBool("Pruefung", "AlleStundenR", s.flag("Pruefung", "AlleStundenR"));
    for (const char* key : {"Split1", "Split2", "Spalte3"})
        ini.WriteInteger("VLehrer", key, s.value("VLehrer", key));
    for (const WidthListSetting& w : kWidthLists)
        ini.WriteString(w.section, w.key, FormatIntegerList(s.widths(w.section, w.key)));
    // Widths and codes are written as a pair, so that the next read matches them by position
    // again.
    for (std::size_t k = 0; k < s.layouts.size(); ++k) {
        ini.WriteString("Haupt", kLayouts[k].widthsKey, FormatIntegerList(s.layouts[k].widths));
        ini.WriteString("Haupt", kLayouts[k].codesKey, s.layouts[k].codes);
    }
    const SubstOptions& o = ctx.Optionen;
    // "Alterskontrolle" is not written along with these options: in memory it is already combined
    // with the two deletion options, and writing it would store false whenever both are off.
    ini.WriteInteger("Optionen", "Entfallgrenze", o.Entfallgrenze);
    ini.WriteBool("Optionen", "Autoloesch", o.Autoloesch);
    ini.DeleteKey("Optionen", "MitFach");
    ini.WriteBool("Optionen", "MitMeMinus", o.MitMeMinus);
    ini.WriteBool("Optionen", "AutoLoeschMe", o.AutoLoeschMe);
    // Folders, backup and name lists stay as the file has them when working in the sandbox.
    if (!ctx.Sandkastenmodus) {
        WriteDataFolderSetting(ctx, ini, s);
        // Without a backup the key is removed, and the next read falls back to the program folder.
        if (o.Mitsicherung)
            ini.WriteString("Optionen", "vtpfadsic", relative(ctx, o.vtpfadsic));
        else
            ini.DeleteKey("Optionen", "vtpfadsic");
        ini.WriteBool("Optionen", "Mitsicherung", o.Mitsicherung);
        // The eight name lists live in the settings object itself (the options dialog edits
        // them there); they are kept as they are.
        for (const char* key : kNameLists)
            ini.WriteString("Optionen", key, ini.ReadString("Optionen", key, key == std::string_view("AutoEntfaelltKlassen") ? "--" : ""));
    }
    ini.WriteString("Optionen", "htmlKopf", s.htmlKopf);
    ini.WriteString("Optionen", "htmlDoctype", s.htmlDoctype);
    ini.WriteString("Optionen", "htmlBody", s.htmlBody);
    // Stored relative to the program folder and joined to it again by readPath.
    ini.WriteString("Optionen", "Exportpfad", relative(ctx, s.exportFile));
    // The choice of timetable and the timetable list are likewise kept from sandbox changes.
    if (!ctx.Sandkastenmodus) {
        ini.WriteInteger("Stundenplaene", "Aktuell", s.currentTimetable);
        ini.WriteInteger("Stundenplaene", "Aeltester", ctx.Aeltester);
        SavePlanListToSettings(ctx);
    }
}

} // namespace korva
