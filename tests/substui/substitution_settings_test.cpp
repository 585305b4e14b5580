/*
 * Checks how the substitution settings travel between the ini file and memory. ReadSettings fills
 * the SubstitutionSettings object, the options, weights and timetables in SubstContext and the
 * fonts of the program state; on the way it supplies defaults, limits values and derives some from
 * others. WriteSettings puts them back, with exceptions for an unused backup folder and for the
 * sandbox. The fixture starts from an empty ini file in a temporary folder, so a test sets the
 * keys it is about, calls read() and looks at the results.
 */
#include "substui/substitution_settings.h"

#include "plandata/display_colors.h"
#include "plandata/ini_file.h"
#include "plandata/program_state.h"
#include "substdata/subst_context.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace korva;
namespace fs = std::filesystem;

namespace {

class SubstSettingsFile : public ::testing::Test {
protected:
    SubstSettingsFile()
    {
        ctx.Programmordner = folder.path();
        // A fixed day makes the default of Stundenplaene/Aeltester predictable: it must come back
        // as 45000.
        ctx.clock = [] { return 45000; };
        ini = tnewinifile::CreateEmpty(folder / "vertret0.ini");
        ctx.VertretIni = ini.get();
    }
    // The screen size is fixed as well, because window sizes are limited by it: a stored width of
    // 5000 is read as 1280.
    void read() { ReadSettings(ctx, *ini, settings, {1280, 800}); }

    // Declared first and so destroyed last, after the objects that work with files in it.
    testing_support::TempDir folder;
    SubstContext ctx;
    std::unique_ptr<tnewinifile> ini;
    SubstitutionSettings settings;
};

// One expected number. The table of weights leaves section empty, since a weight is looked up by
// its key alone; the last test uses the type for keys read straight from the file.
struct Expected {
    const char* section;
    const char* key;
    std::int32_t value;
};

} // namespace

// Pins the defaults one by one, so a changed default or a renamed key shows up here. A few of them
// are derived: Spalte3 is 0 because Vtwmodus is 0, AlleStundenR follows AlleStunden, and Aeltester
// is the day the clock gives.
TEST_F(SubstSettingsFile, AMissingFileGivesEveryDefault)
{
    read();
    const Expected scalars[] = {
        {"Pruefung", "Zahlpl", 1}, {"Pruefung", "G_Kursleiter", 10}, {"Pruefung", "G_Fach", 3},
        {"Pruefung", "G_Ausfall", 5}, {"Pruefung", "G_Gleichverteilung", 3}, {"Pruefung", "G_OhneLehrer", 10},
        {"Pruefung", "G_AufsichtenAmTag", 3}, {"Pruefung", "AlleStunden", 1}, {"Pruefung", "AlleStundenR", 1},
        {"Optionen", "Seite", 1}, {"Optionen", "Mehrfach", 1}, {"Optionen", "MitNachmittagsWarnung", 1},
        {"Optionen", "Vtwmodus", 0}, {"Optionen", "MitZusammen", 0}, {"Optionen", "Kopplungspanel", 1},
        {"Optionen", "MaxSchZahl", 33}, {"Optionen", "NachtragsHervorhebung", 67108864}, {"Optionen", "AutoFtp", 0},
        {"Optionen", "AnstelleFenster", 0}, {"Optionen", "MitWarnungen", 1}, {"Optionen", "ZweifachErlaubt", 0},
        {"Optionen", "BrowserIntern", 0},
        {"Kette", "Vortage", 0}, {"Kette", "Nachtage", 3}, {"Kette", "Kettenlaenge", 3}, {"Kette", "NurVorverl", 1},
        {"Kette", "NurinWoche", 1}, {"Kette", "Split1", 140}, {"Kette", "Split2", 280}, {"Kette", "Split3", 320},
        {"Kette", "Breite", 600}, {"Kette", "H\xF6he", 460},
        {"StdTausch", "Vortage", 0}, {"StdTausch", "Nachtage", 0}, {"StdTausch", "Kettenlaenge", 3},
        {"StdTausch", "Split1", 140}, {"StdTausch", "Split2", 280}, {"StdTausch", "Split3", 320},
        {"StdTausch", "NurinWoche", 1}, {"StdTausch", "Breite", 600}, {"StdTausch", "H\xF6he", 460},
        {"Haupt", "Akt_Seite", 0},
        {"Plan", "Breite", 500}, {"Plan", "H\xF6he", 360}, {"Plan", "Mitaufsicht", 1},
        {"VLehrer", "Breite", 640}, {"VLehrer", "H\xF6he", 640}, {"VLehrer", "Split1", 400},
        {"VLehrer", "Split2", 180}, {"VLehrer", "Spalte1", 24}, {"VLehrer", "Spalte2", 13},
        {"VLehrer", "Spalte3", 0}, {"VLehrer", "LAnzeige", 3}, {"VLehrer", "MinderMark", 0},
        {"VLehrer", "Raumsuche", 1},
        {"VRaum", "Breite", 400}, {"VRaum", "H\xF6he", 300}, {"VStatt", "Breite", 450}, {"VStatt", "H\xF6he", 300},
        {"VAufsicht", "Breite", 450}, {"VAufsicht", "H\xF6he", 350}, {"KLR_ein", "Breite", 600},
        {"Stundenplaene", "Aeltester", 45000},
    };
    for (const Expected& e : scalars)
        EXPECT_EQ(settings.value(e.section, e.key), e.value) << e.section << "/" << e.key;

    const Expected weights[] = {
        {"", "G_SPRECH", 3}, {"", "G_ANSTELLE", 4}, {"", "G_ANSTELLE2", 3}, {"", "G_FACH", 2},
        {"", "G_LOCH", 4}, {"", "G_RAND", 2}, {"", "G_STATT01", 1}, {"", "G_STATT06", 4},
        {"", "G_STATT11", 1}, {"", "G_STATT16", 8}, {"", "G_MITTAG", 4}, {"", "G_INKL", 1},
        {"", "G_INGKL", 2}, {"", "G_PRAES", 3}, {"", "G_KETTE", 0}, {"", "G_MEHR", 1},
        {"", "G_VIERTE", 3}, {"", "G_LAST", 3}, {"", "G_VERF", 5}, {"", "G_UNTERRICHT", 0},
        {"", "G_KEINFACHRAUM", 1}, {"", "G_FREIERTAG", -20},
    };
    // Comparing the number as well reveals a weight that was added to the defaults but not to this
    // table.
    EXPECT_EQ(ctx.Gewichte.size(), std::size(weights));
    // 999 is no value of the table, so a missing weight cannot pass for its default.
    for (const Expected& e : weights)
        EXPECT_EQ(ctx.weight(e.key, 999), e.value) << e.key;

    EXPECT_EQ(ctx.Optionen.Entfallgrenze, 11);
    EXPECT_FALSE(ctx.Optionen.Autoloesch);
    EXPECT_TRUE(ctx.Optionen.MitMeMinus);
    EXPECT_FALSE(ctx.Optionen.AutoLoeschMe);
    EXPECT_FALSE(ctx.Optionen.Alterskontrolle); // nothing old is deleted, so no age check
    EXPECT_FALSE(ctx.Optionen.Mitsicherung);
    // Appending an empty string adds a trailing separator. Paths are compared part by part, so the
    // same folder without the separator would not be equal.
    EXPECT_EQ(ctx.Optionen.vtpfad, folder.path() / "");
    EXPECT_EQ(ctx.Optionen.vtpfadsic, folder.path() / "");
    EXPECT_EQ(settings.configuredDataFolder, ctx.Optionen.vtpfad);
    EXPECT_EQ(settings.exportFile, folder.path() / "Vertretungsplan.txt");
    EXPECT_EQ(settings.htmlKopf, "<head><link rel=\"stylesheet\" type=\"text/css\" href=\"korva.css\"></link><script "
                                 "src=\"korva.js\" type=\"text/javascript\"></script><title>KORVA</title></head>");
    EXPECT_EQ(settings.htmlDoctype, "<!DOCTYPE html>");
    EXPECT_EQ(settings.htmlBody, "<body>");
    EXPECT_EQ(settings.currentTimetable, 0);

    struct Widths {
        const char* section;
        const char* key;
        std::vector<std::int16_t> widths;
    };
    // The lists hold five or six widths and are compared as a whole, so a missing or extra column
    // fails as well.
    const Widths lists[] = {
        {"Optionen", "Kom_Spalten", {30, 200, 30, 30, 30, 30}},
        {"Haupt", "M_Spalten", {30, 50, 50, 40, 40, 120}},
        {"Diagnose", "Spalten", {30, 50, 40, 40, 120, 120}},
        {"LetztRaum", "Spalten", {50, 40, 50, 80, 120}},
        {"VLehrer", "VL_Spalten", {33, 6, 6, 6, 49}},
        {"PlanOrg", "Spalten", {10, 60, 15, 15, 10}},
        {"PlanOrg", "FSpalten", {60, 60, 60, 10, 10}},
        {"WunschForm", "Spalten", {20, 48, 48, 48, 24}},
        {"WunschForm", "SpaltenPM", {20, 60, 80, 100, 100, 20}},
        {"Statistikfenster", "KSpalten", {20, 30, 30, 30, 30, 30}},
    };
    for (const Widths& w : lists)
        EXPECT_EQ(settings.widths(w.section, w.key), w.widths) << w.section << "/" << w.key;
}

// A layout is a string with one letter per column and a list of widths that runs parallel to it:
// position 4 of the daily absences is T and has the width 180. With different lengths the widths
// would no longer match their columns. Upper and lower case are distinct, as L and l occur in the
// same string.
TEST_F(SubstSettingsFile, DefaultLayoutsKeepOneWidthPerCode)
{
    read();
    const std::string codes[] = {"EAUSTndMg", "EAUvbTMgd", "skLRXlmrfTndigua", "tkLRXlrfvbT"};
    for (std::size_t k = 0; k < 4; ++k) {
        // The default layouts already hold every column their grid needs.
        EXPECT_EQ(settings.layouts[k].codes, codes[k]) << k;
        EXPECT_EQ(settings.layouts[k].widths.size(), settings.layouts[k].codes.size()) << k;
    }
    EXPECT_EQ(settings.layouts[LayoutKind::DailySubstitutions].widths.front(), 30);
    EXPECT_EQ(settings.layouts[LayoutKind::DailyAbsences].widths[4], 180);
}

TEST_F(SubstSettingsFile, ValuesThatSizeSearchesAndListsAreBoundedAsTheFileHoldsThem)
{
    // Read as they are stored, before any cut to a byte: a huge value is the largest allowed.
    const struct {
        const char* section;
        const char* key;
        std::int32_t stored;
        std::int32_t read;
    } cases[] = {
        {"Kette", "Vortage", 2000000000, 20},      {"Kette", "Nachtage", 256, 20},
        {"Kette", "Kettenlaenge", 2000000000, 5},  {"StdTausch", "Vortage", 300, 20},
        {"StdTausch", "Nachtage", -2000000000, 0}, {"StdTausch", "Kettenlaenge", 261, 5},
        {"Optionen", "MaxSchZahl", 2000000000, 250}, {"Haupt", "Akt_Seite", 2000000000, 4},
        {"VLehrer", "LAnzeige", 2000000000, 6},
    };
    // The limits must see the full number. Cut to a byte, 256 and 2000000000 would both become 0
    // and 300 would become 44, all of which look valid. Too large values must give the upper limit
    // and the negative one 0.
    for (const auto& c : cases)
        ini->WriteInteger(c.section, c.key, c.stored);
    read();
    for (const auto& c : cases)
        EXPECT_EQ(settings.value(c.section, c.key), c.read) << c.section << "/" << c.key;
    // The bound the options dialog gives the field.
    EXPECT_EQ(ctx.Optionen.MaxSchZahl, 250);
}

// Shows several kinds of repair: a number out of range moves to the nearest limit, a split
// position is held to the width of its own window, a weight is cut to its byte, and lists that are
// too short are completed or replaced.
TEST_F(SubstSettingsFile, ReadValuesAreClampedAndCompleted)
{
    ini->WriteInteger("Kette", "Vortage", 99);
    ini->WriteInteger("Kette", "Kettenlaenge", 9);
    ini->WriteInteger("Kette", "Breite", 5000); // wider than the screen
    ini->WriteInteger("VLehrer", "Breite", 300);
    ini->WriteInteger("VLehrer", "Split1", 900); // not wider than its window
    ini->WriteInteger("VLehrer", "LAnzeige", 0);
    ini->WriteInteger("Gewichte", "G_FACH", 200); // a signed byte
    ini->WriteString("Haupt", "A_Spaltenart", "E"); // too short
    ini->WriteString("Haupt", "DV_Spalten", "7 8");
    ini->WriteString("Optionen", "Kom_Spalten", "1 x 3");
    ini->WriteInteger("Pruefung", "AlleStunden", 0);
    read();
    EXPECT_EQ(settings.value("Kette", "Vortage"), 20);
    EXPECT_EQ(settings.value("Kette", "Kettenlaenge"), 5);
    EXPECT_EQ(settings.value("Kette", "Breite"), 1280);
    // The limit here is another setting: Breite was stored as 300, so the split of 900 ends there.
    EXPECT_EQ(settings.value("VLehrer", "Split1"), 300);
    EXPECT_EQ(settings.value("VLehrer", "LAnzeige"), 1);
    // Weights are not limited but wrap: 200 - 256 = -56.
    EXPECT_EQ(ctx.weight("G_FACH", 0), -56);
    // A code string that is too short is dropped as a whole in favour of the default, not
    // extended.
    EXPECT_EQ(settings.layouts[LayoutKind::DailyAbsences].codes, "EAUSTndMg");
    const auto& dv = settings.layouts[LayoutKind::PermanentSubstitutions].widths;
    // Two widths were stored for eleven columns. They are kept at the front and the rest is filled
    // up, so each code still has its width.
    ASSERT_EQ(dv.size(), 11u);
    EXPECT_EQ(dv[0], 7);
    EXPECT_EQ(dv[1], 8);
    EXPECT_EQ(dv[10], 10);
    // The unreadable x and the three missing entries become 10. The 200 and 30 of the default list
    // are used only when the key itself is absent.
    EXPECT_EQ(settings.widths("Optionen", "Kom_Spalten"), (std::vector<std::int16_t>{1, 10, 3, 10, 10, 10}));
    EXPECT_EQ(settings.value("Pruefung", "AlleStundenR"), 0); // follows AlleStunden
}

// The first half shows that the context is written at all, the second that the values come from
// the file: each stored value there differs from its default.
TEST_F(SubstSettingsFile, TheCandidateAndWarningOptionsReachTheContext)
{
    // Start from values that differ from the defaults, so a reader that skips them shows.
    ctx.Optionen.MitZusammen = true;
    ctx.Optionen.MaxSchZahl = 0;
    ctx.Optionen.MitWarnungen = false;
    ctx.Optionen.MitNachmittagsWarnung = false;
    read();
    EXPECT_FALSE(ctx.Optionen.MitZusammen);
    EXPECT_EQ(ctx.Optionen.MaxSchZahl, 33);
    EXPECT_TRUE(ctx.Optionen.MitWarnungen);
    EXPECT_TRUE(ctx.Optionen.MitNachmittagsWarnung);

    ini->WriteBool("Optionen", "MitZusammen", true);
    ini->WriteInteger("Optionen", "MaxSchZahl", 40);
    ini->WriteBool("Optionen", "MitWarnungen", false);
    ini->WriteBool("Optionen", "MitNachmittagsWarnung", false);
    read();
    EXPECT_TRUE(ctx.Optionen.MitZusammen);
    EXPECT_EQ(ctx.Optionen.MaxSchZahl, 40);
    EXPECT_FALSE(ctx.Optionen.MitWarnungen);
    EXPECT_FALSE(ctx.Optionen.MitNachmittagsWarnung);
}

TEST(SubstitutionSettingsDerived, TeacherColumnFollowsTheListMode)
{
    // Modes 17 and 21 share the column of 1 and 5, but 18, 19 and 20 differ from 2, 3 and 4, so 16
    // cannot simply be taken off before the lookup. Modes such as 6 and -1, which have no column
    // of their own, give 0.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 4}, {17, 4}, {2, 5}, {3, 6}, {4, 6}, {5, 7},
                                         {21, 7}, {18, 9}, {19, 8}, {20, 8}, {6, 0}, {-1, 0}};
    for (auto [mode, column] : cases)
        EXPECT_EQ(DerivedTeacherColumnDefault(mode), column) << mode;
}

TEST_F(SubstSettingsFile, PathsTimetablesAndTheAgeCheck)
{
    fs::create_directory(folder / "daten");
    ini->WriteString("Optionen", "vtpfad", "daten/");
    // The folder fehlt does not exist, so this path is given up and the export file falls back to
    // the standard name in the data folder.
    ini->WriteString("Optionen", "Exportpfad", "fehlt/x.txt");
    ini->WriteInteger("Optionen", "Vtwmodus", 18);
    ini->WriteInteger("Optionen", "AutoLoeschMe", 1);
    ini->WriteInteger("Stundenplaene", "Aktuell", 3);
    ini->WriteString("Stundenplaene", "3", "plan3.BAL");
    read();
    EXPECT_EQ(ctx.Optionen.vtpfad, folder.path() / "daten" / "");
    EXPECT_EQ(settings.exportFile, folder.path() / "daten" / "Vertretungsplan.txt");
    // The file does not set Spalte3, so its default is derived from mode 18, which gives column 9.
    EXPECT_EQ(settings.value("VLehrer", "Spalte3"), 9);
    // Deleting old details is switched on now, and that brings the age check with it; with the
    // defaults it stays off.
    EXPECT_TRUE(ctx.Optionen.Alterskontrolle);
    // AktivePlaene has one bit per timetable: number 3 sets bit 3, the value 8. Timetable 0 does
    // not stay active beside it.
    EXPECT_EQ(ctx.AktivePlaene, 1u << 3);
    EXPECT_TRUE(ctx.Stundenplaene[3].Aktiv);
    EXPECT_FALSE(ctx.Stundenplaene[0].Aktiv);
    // A relative timetable name is resolved against the program folder, not against the data
    // folder daten.
    EXPECT_EQ(ctx.Stundenplaene[3].Dateiname, (folder.path() / "plan3.BAL").string());

    // A path that names only a folder is completed with the standard file name. The result equals
    // the fallback above because daten is the data folder too.
    ini->WriteString("Optionen", "Exportpfad", "daten/");
    read();
    EXPECT_EQ(settings.exportFile, folder.path() / "daten" / "Vertretungsplan.txt");
}

TEST_F(SubstSettingsFile, WritingRoundTripsAndSparesWhatTheSandboxMustNotChange)
{
    fs::create_directory(folder / "daten");
    ini->WriteString("Optionen", "vtpfad", "daten/");
    ini->WriteString("Optionen", "vtpfadsic", "sicher/");
    ini->WriteInteger("Optionen", "Mitsicherung", 1);
    ini->WriteInteger("Kette", "Nachtage", 7);
    read();
    // Changed after the read, so the backup path is still in the file when WriteSettings runs and
    // has to be removed by it.
    ctx.Optionen.Mitsicherung = false;
    WriteSettings(ctx, *ini, settings);
    // The context holds the resolved folder, but the file must keep the relative text.
    EXPECT_EQ(ini->ReadString("Optionen", "vtpfad", "?"), "daten/");
    EXPECT_EQ(ini->ReadString("Optionen", "vtpfadsic", "fort"), "fort"); // no backup, no key
    EXPECT_EQ(ini->ReadInteger("Kette", "Nachtage", 0), 7);
    // This key was not in the file before: settings that still have their defaults are written
    // too.
    EXPECT_EQ(ini->ReadString("Haupt", "V_Spaltenart", ""), "skLRXlmrfTndigua");
    // Reading gives this option a value, but writing leaves it out, so the passed default comes
    // back.
    EXPECT_EQ(ini->ReadString("Optionen", "ZweifachErlaubt", "nicht"), "nicht");

    // A new object and a new context rule out values left over from the first read. The loop runs
    // over the program's own table of scalar settings, so an entry added there is covered without
    // a change here.
    SubstitutionSettings again;
    SubstContext other;
    other.Programmordner = folder.path();
    ReadSettings(other, *ini, again, {1280, 800});
    for (const ScalarSetting& s : SubstitutionScalarSettings())
        EXPECT_EQ(again.value(s.section, s.key), settings.value(s.section, s.key)) << s.section << "/" << s.key;

    // In the sandbox the real data folder and the timetable list stay as they are on disk.
    ctx.Sandkastenmodus = true;
    // Both get sandbox values on purpose: if the write let them through, the file would name Sand1
    // and sand.BAL.
    settings.configuredDataFolder = folder / "Sand1";
    ctx.Stundenplaene[0].Dateiname = (folder / "sand.BAL").string();
    WriteSettings(ctx, *ini, settings);
    EXPECT_EQ(ini->ReadString("Optionen", "vtpfad", "?"), "daten/");
    EXPECT_EQ(ini->ReadString("Stundenplaene", "0", ""), "");
}

TEST_F(SubstSettingsFile, TheFontsChosenInTheOptionsComeBackAtTheNextStart)
{
    // The fonts belong to the program state, which the whole process shares, so known values are
    // set first. The file holds other ones, and a size may stand there without a font name, as for
    // freitextF.
    programState().Fonts.plF = {"Courier New", 9};
    programState().Fonts.freitextF = {"Courier New", 11};
    ini->WriteString("Fonts", "plFtyp", "Lucida Console");
    ini->WriteInteger("Fonts", "plFsize", 12);
    ini->WriteInteger("Fonts", "freitextFsize", 14);
    read();
    EXPECT_EQ(programState().Fonts.plF.name, "Lucida Console");
    EXPECT_EQ(programState().Fonts.plF.size, 12);
    EXPECT_EQ(programState().Fonts.freitextF.size, 14);
}

// Reading moves Links, Oben, Breite and Höhe of a window to Left, Top, Width and Height with their
// values unchanged, negative positions included. The section Plan is exempt and keeps its German
// names.
TEST_F(SubstSettingsFile, WindowPlacesUnderTheOldGermanKeysAreKept)
{
    const fs::path file = folder / "vertret0.ini";
    // WunschForm has a position under both names, and the old one wins: 5 replaces 900. The sizes
    // under Plan differ from the defaults 500 and 360, so losing them would show.
    testing_support::writeFile(file, "[Diagnose]\r\nLinks=120\r\nOben=-30\r\nBreite=700\r\nH\xF6he=450\r\n"
                                     "[WunschForm]\r\nLinks=5\r\nLeft=900\r\n"
                                     "[Plan]\r\nBreite=520\r\nH\xF6he=380\r\n");
    ini = std::make_unique<tnewinifile>(file);
    read();
    ASSERT_TRUE(ini->Save());

    // Loaded again from disk, so the checks see what Save() wrote and not what the first object
    // holds in memory.
    const tnewinifile again(file);
    const Expected kept[] = {
        {"Diagnose", "Left", 120}, {"Diagnose", "Top", -30}, {"Diagnose", "Width", 700},
        {"Diagnose", "Height", 450}, {"WunschForm", "Left", 5},
        // The timetable window's size has always had these names.
        {"Plan", "Breite", 520}, {"Plan", "H\xF6he", 380},
    };
    for (const Expected& e : kept)
        EXPECT_EQ(again.ReadInteger(e.section, e.key, -1), e.value) << e.section << "/" << e.key;
    // The old keys must be gone. As they win over the new ones, a key left behind would override
    // the window's later position at the next start.
    for (const char* old : {"Links", "Oben", "Breite", "H\xF6he"})
        EXPECT_EQ(again.ReadString("Diagnose", old, "-"), "-") << old;
    EXPECT_EQ(again.ReadString("WunschForm", "Links", "-"), "-");
    EXPECT_EQ(settings.value("Plan", "Breite"), 520);
}
