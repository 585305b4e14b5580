/*
 * Exercises the logic behind the WinLD and UPZ windows without opening any. Most tests fill a
 * TWinLdDaten, either directly or by reading export lines, and compare the grid rows, status texts
 * or plan that result. The import tests follow the path from finding the files through reading
 * them to building a trial plan that replaces the work plan. The export test moves units between
 * kinds of special teaching in a shared state, so its steps depend on their order. Expected texts
 * hold umlauts as single bytes and use CRLF line ends.
 */
#include "exchange_admin/upz_import_grid_model.h"
#include "exchange_admin/winld_comparison_logic.h"
#include "exchange_admin/winld_export_wizard_logic.h"
#include "exchange_admin/winld_import_wizard_logic.h"
#include "exchange_admin/winld_name_grid.h"

#include "coupled_plan_fixture.h"
#include "plandata/entity_kinds.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::exchange;
using testing_support::CoupledPlan;
using testing_support::TempDir;

namespace {

// Puts a name pair straight into the table, bypassing the readers, so a test controls both names
// and the kind. The index from append is what the record is reached by; the first entry is number
// 1.
void entry(TWinLdDaten& d, const char* winld, const char* plan, int kind, std::uint16_t number = 0)
{
    const std::uint16_t n = d.Bezeichner.append();
    d.Bezeichner[n].WinLdName = winld;
    d.Bezeichner[n].Planname = plan;
    d.Bezeichner[n].Art = static_cast<std::uint8_t>(kind);
    d.Bezeichner[n].Nummer = number;
}

TEST(WinLdNameGrid, ImportRowsEditsAndTheEmptyLastRow)
{
    CoupledPlan f;
    f.teacher("Mue");
    auto d = std::make_unique<TWinLdDaten>();
    entry(*d, "Mu", "Mue", kWinLdLehrer);
    entry(*d, "Hu", "Hu", kWinLdLehrer);
    entry(*d, "5a", "5a", kWinLdKlassen);
    const auto rows = WinLdImportGridRows(*d, kWinLdLehrer, f.plan(), "Noch nicht vorhanden");
    // The class entry 5a is filtered out by kind, and the trailing empty row is where a new name
    // can be typed.
    ASSERT_EQ(rows.size(), 3u) << "two teachers and the empty row";
    EXPECT_EQ(rows[0].key, "Mu");
    EXPECT_EQ(rows[0].state, "Vorhanden");
    EXPECT_EQ(rows[1].state, "Noch nicht vorhanden");
    EXPECT_TRUE(rows[2].key.empty());
    // With the last argument false even Mue, who is in the plan, gets the text for absent names.
    EXPECT_EQ(WinLdImportGridRows(*d, kWinLdLehrer, f.plan(), "x", false)[0].state, "x") << "a kind not kept";

    // On import the WinLD name is the key and the plan name is edited. The plan name is cut to 7
    // characters, so "Mueller123" becomes "Mueller"; Hu was the second entry, hence index 2.
    SetImportPlanName(*d, kWinLdLehrer, "Hu", "Mueller123");
    EXPECT_EQ(d->Bezeichner[2].Planname, "Mueller");
    ASSERT_TRUE(AppendImportWinLdName(*d, kWinLdLehrer, "Neu"));
    EXPECT_FALSE(AppendImportWinLdName(*d, kWinLdLehrer, ""));
    // Mu, Hu and Neu plus the empty row make 4; the refused empty name left nothing behind.
    EXPECT_EQ(WinLdImportGridRows(*d, kWinLdLehrer, f.plan(), "-").size(), 4u);
    // Raising the count marks the table as full without filling it, so the next append has to be
    // refused.
    d->Bezeichner.count = kWinLdMaxBezeichner;
    EXPECT_FALSE(AppendImportWinLdName(*d, kWinLdLehrer, "Voll"));
}

TEST(WinLdNameGrid, ExportRowsSayWhetherWinLdHasTheName)
{
    auto d = std::make_unique<TWinLdDaten>();
    std::uint16_t n = 0;
    // Mat becomes a subject known to WinLD, while M starts as a plan name with no WinLD name. On
    // export the plan name is the key, the reverse of the import grid.
    AddWinLdSubject(*d, "Mat", n);
    entry(*d, "", "M", kWinLdFaecher);
    SetExportWinLdName(*d, kWinLdFaecher, "M", "Mat");
    auto rows = WinLdExportGridRows(*d, kWinLdFaecher);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value, "Mat");
    EXPECT_EQ(rows[0].state, "vorhanden");
    // A WinLD name that WinLD does not have is still stored; just the state column reports it.
    SetExportWinLdName(*d, kWinLdFaecher, "M", "Xx");
    EXPECT_EQ(WinLdExportGridRows(*d, kWinLdFaecher)[0].state, "nicht vorhanden");
    ASSERT_TRUE(AppendExportPlanName(*d, kWinLdFaecher, "Ph"));
    rows = WinLdExportGridRows(*d, kWinLdFaecher);
    ASSERT_EQ(rows.size(), 3u) << "the new plan name has a row of its own, then the empty row";
    EXPECT_EQ(rows[1].key, "Ph");
    EXPECT_TRUE(rows[1].value.empty());
    // The list holds the subjects WinLD itself has, so the assigned name Xx does not appear in it.
    EXPECT_EQ(WinLdNamesOfKind(*d, kWinLdFaecher), std::vector<std::string>{"Mat"});
    EXPECT_EQ(WinLdKindOfTab(2), kWinLdFaecher);
    EXPECT_EQ(WinLdKindOfTab(3), kWinLdRaeume);
}

TEST(WinLdImportWizard, OnlyACompleteBuildReplacesTheWorkPlan)
{
    CoupledPlan f;
    f.klasse("9z", 9);
    // The teacher table is filled to its limit, so the new teacher Neu from the export line finds
    // no place and the build must fail. Using the running count in the name keeps the names
    // distinct.
    while (f.plan().LehrerZahl < kMaxLehrer)
        f.teacher("T" + std::to_string(f.plan().LehrerZahl));
    auto d = std::make_unique<TWinLdDaten>();
    // The fields are unit number, class, subject, teacher and weekly hours.
    ReadWinLdPlanLines(*d, {"\"1\",\"5a\",\"M\",\"Neu\",\"4\""});
    KeptElements kept;
    kept.classes = true;
    auto trial = MakeWinLdTrialPlan(f.plan(), kept);
    ASSERT_TRUE(trial);
    const WinLdBuildResult failed = BuildWinLdWorkPlan(f.plan(), trial, *d);
    EXPECT_FALSE(failed.built);
    EXPECT_EQ(failed.status, kWinLdBuildFailed);
    // The trial plan is used up even by a failed build, so another attempt needs a new one from
    // MakeWinLdTrialPlan.
    EXPECT_FALSE(trial);
    EXPECT_EQ(f.plan().KlassenZahl, 1u) << "the work plan is left as it was";
    EXPECT_EQ(FindEntityByShortName(f.plan(), EntityKind::Classes, "5a"), 0);

    // With the teachers dropped the build fits.
    kept.teachers = false;
    kept.units = false;
    trial = MakeWinLdTrialPlan(f.plan(), kept);
    const WinLdBuildResult built = BuildWinLdWorkPlan(f.plan(), trial, *d);
    EXPECT_TRUE(built.built);
    // Neu is now the sole teacher, which shows that the old ones did not come along.
    EXPECT_EQ(f.plan().LehrerZahl, 1u);
    EXPECT_NE(FindEntityByShortName(f.plan(), EntityKind::Classes, "9z"), 0);
    // The class created by the import gets its target hours from its one unit of 4 hours.
    EXPECT_EQ(f.plan().schoolClass(FindEntityByShortName(f.plan(), EntityKind::Classes, "5a"))->Zieldeputat, 4);
}

TEST(WinLdImportWizard, FilesBesideTheExportAndTheirStatus)
{
    TempDir dir;
    testing_support::writeFile(dir / "stdplan.txt", "\"1\",\"5a\",\"M\",\"Mue\",\"4\"\r\n");
    testing_support::writeFile(dir / "stdlehr.txt", "\"Mue\",\"M\xFCller\"\r\n\"Xy\",\"Ypsilon\"\r\n");
    std::filesystem::create_directory(dir / "programm");
    // The first folder is searched for the export files, the second is where the name file
    // belongs. That path is returned although no vergleich.ini exists yet.
    const WinLdFiles defaults = DefaultWinLdFiles(dir.path(), dir / "programm");
    EXPECT_EQ(defaults.plan, (dir / "stdplan.txt").string()) << "stdplan.txt with its folder";
    EXPECT_EQ(defaults.teachers, "stdlehr.txt") << "the others as bare names";
    EXPECT_TRUE(defaults.classes.empty());
    EXPECT_EQ(defaults.names, (dir / "programm" / "vergleich.ini").string());
    EXPECT_TRUE(DefaultWinLdFiles(dir / "programm", dir / "programm").plan.empty());

    WinLdFiles files;
    files.plan = (dir / "stdplan.txt").string();
    // Starting from the plan path alone, the companion files are looked up in the same folder and
    // entered with their full path; one that does not exist stays empty.
    DeriveWinLdFiles(files);
    EXPECT_EQ(files.teachers, (dir / "stdlehr.txt").string());
    EXPECT_TRUE(files.subjects.empty());
    auto d = std::make_unique<TWinLdDaten>();
    EXPECT_TRUE(ReadWinLdPlanStatus(*d, files.plan, true).ok);
    EXPECT_EQ(ReadWinLdPlanStatus(*d, (dir / "fehlt.txt").string(), true).text, (dir / "fehlt.txt").string() + " existiert nicht");
    EXPECT_FALSE(ReadWinLdPlanStatus(*d, "", true).ok);
    // The two calls before failed on the same data, so the plan is read again before the extra
    // files are added.
    ReadWinLdPlanStatus(*d, files.plan, true);
    WinLdExtraFiles extra;
    extra.allTeachers = true;
    // The count covers the names in the teacher file: Xy is included although the plan export uses
    // Mue alone.
    EXPECT_EQ(ReadWinLdExtraFiles(*d, files, extra), files.teachers + "\r\nenth\xE4lt\r\n2 Lehrernamen\r\n");
    EXPECT_EQ(ReadWinLdNameMapStatus(CoupledPlan().plan(), *d, (dir / "v.ini").string(), true),
              (dir / "v.ini").string() + " existiert noch nicht oder kann nicht gelesen werden");
}

TEST(WinLdImportWizard, UpperCaseFilesAreFoundAndTheStatusNamesWhatWasChanged)
{
    TempDir dir;
    testing_support::writeFile(dir / "STDPLAN.TXT", "\"1\",\"5a\",\"M\",\"Mue\",\"300\"\r\n\"2\",\"5a\",\"D\",\"Mue\",\"4\"\r\n");
    testing_support::writeFile(dir / "STDLEHR.TXT", "\"Mue\",\"M\xFCller\"\r\n\"X\x01\",\"Ypsilon\"\r\n");
    std::filesystem::create_directory(dir / "programm");
    const WinLdFiles defaults = DefaultWinLdFiles(dir.path(), dir / "programm");
    // The name is returned as spelled on disk, not in the lower case that is searched for.
    EXPECT_EQ(defaults.plan, (dir / "STDPLAN.TXT").string());
    EXPECT_EQ(defaults.teachers, "STDLEHR.TXT");
    WinLdFiles files;
    files.plan = (dir / "STDPLAN.TXT").string();
    DeriveWinLdFiles(files);
    EXPECT_EQ(files.teachers, (dir / "STDLEHR.TXT").string());

    auto d = std::make_unique<TWinLdDaten>();
    const WinLdReadStatus plan = ReadWinLdPlanStatus(*d, files.plan, false);
    ASSERT_TRUE(plan.ok);
    // Two lines sharing class and teacher give 1 class, 1 teacher, 2 subjects and 2 units. The 300
    // hours are limited to 255 and reported, yet the read still counts as ok. The literals are
    // split after the umlaut because letters such as f, e and c would otherwise be read as further
    // hex digits of the escape.
    EXPECT_EQ(plan.text, files.plan + " enth\xE4lt\r\n1 Klassen\r\n1 Lehrkr\xE4" "fte\r\n0 R\xE4ume\r\n2 F\xE4" "cher\r\n"
                                      "2 Unterrichtseinheiten\r\nSTDPLAN.TXT, Zeile 1: Wochenstunden \"300\" sind mehr als "
                                      "255; stattdessen gelten 255. Die Stundenzahl in WinLD berichtigen.");
    WinLdExtraFiles extra;
    extra.allTeachers = true;
    // The line with the control character is rejected, so 1 of 2 names counts. The message shows
    // the character as a question mark and gives its position and code.
    EXPECT_EQ(ReadWinLdExtraFiles(*d, files, extra),
              files.teachers + "\r\nenth\xE4lt\r\n1 Lehrernamen\r\nSTDLEHR.TXT, Zeile 2: Lehrerk\xFCrzel \"X?\" enth\xE4lt an "
                               "Stelle 2 ein Steuerzeichen (Code 1); die Zeile wird nicht \xFC" "bernommen. Den Namen in WinLD "
                               "berichtigen und neu exportieren.\r\n");
    // The findings of the plan read stay in the data, so a later status text can repeat them.
    EXPECT_NE(WinLdExportFileState(*d, files.plan, true).find("\r\nSTDPLAN.TXT, Zeile 1: Wochenstunden"), std::string::npos)
        << "the comparison shows them as well";
}

TEST(WinLdComparisonLogic, FileStatesAndTheProtocolFile)
{
    TempDir dir;
    auto d = std::make_unique<TWinLdDaten>();
    // The lines are read from memory and a.txt does not exist; the flag passed below decides alone
    // whether the file counts as readable.
    ReadWinLdPlanLines(*d, {"\"1\",\"5a\",\"M\",\"Mue\",\"4\""});
    EXPECT_EQ(WinLdExportFileState(*d, "", false), "Keine Exportdatei ausgew\xE4hlt");
    EXPECT_EQ(WinLdExportFileState(*d, "a.txt", false), "a.txt kann nicht gelesen werden.");
    EXPECT_EQ(WinLdExportFileState(*d, "a.txt", true),
              "a.txt enth\xE4lt\r\n1 Klassen, 1 Lehrkr\xE4" "fte, 0 R\xE4ume, 1 F\xE4" "cher, 1 Unterrichtseinheiten");
    EXPECT_EQ(WinLdComparisonMenu().size(), 10u);
    // Each line ends in CRLF, the last one too, and an empty line is kept.
    EXPECT_EQ(WinLdProtocolText({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_TRUE(SaveWinLdProtocol(dir / "p.txt", {"x"}).ok);
    EXPECT_EQ(testing_support::readFile(dir / "p.txt"), "x\r\n");
    // The folder fehlt does not exist, so writing fails and the result has to carry an error text.
    const platform::FileResult failed = SaveWinLdProtocol(dir / "fehlt" / "p.txt", {"x"});
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.error.empty());
}

TEST(UpzGrids, ColoursSumsAndHints)
{
    CoupledPlan f;
    const auto mue = f.teacher("Mue");
    f.plan().teacher(mue)->Flags = 2;
    f.plan().teacher(mue)->UPZ = 20;
    f.plan().teacher(mue)->SollStunden = 19;
    // The first row is tied to the plan teacher through Planlehrer; the second has no such link
    // and shows how an unknown teacher is displayed.
    std::vector<UpzImportRow> rows(2);
    rows[0].Kuerzel = "Mue";
    rows[0].Planlehrer = static_cast<std::uint16_t>(mue);
    rows[0].UPZ = 26;
    rows[0].AZK = 1;
    rows[0].Mind = -2;
    rows[0].Erm = 1;
    rows[0].Anr = 2;
    rows[0].SollUs = 1;
    rows[1].Kuerzel = "Neu";
    const platform::GridSnapshot ld = WinLdUpzGrid(f.plan(), rows);
    EXPECT_EQ(ld.columns, 11);
    EXPECT_EQ(ld.cell(0, 0), "LD-K\xFCrz.");
    // Cells are addressed by column, then row. Row 0 holds the headings, so rows[0] appears in
    // grid row 1.
    EXPECT_EQ(ld.cell(2, 1), "Mue");
    EXPECT_EQ(ld.textColours[2][1], kUpzGreen);
    EXPECT_EQ(ld.cell(2, 2), "???");
    EXPECT_EQ(ld.backgrounds[2][2], kUpzRed);
    EXPECT_EQ(ld.cell(9, 1), "JA");
    EXPECT_EQ(ld.backgrounds[9][1], kUpzRed) << "reducible outside 27 and 28";
    // Mind is stored as a negative number and added, while Erm and Anr are stored positive and
    // subtracted.
    EXPECT_EQ(ld.cell(10, 1), "22") << "26 + 1 + 0 - 2 - 1 - 2";
    const platform::GridSnapshot asv = AsvUpzGrid(f.plan(), rows);
    // This column shows the UPZ held in the plan, 20, not the imported 26; a row without a plan
    // teacher gets dashes instead.
    EXPECT_EQ(asv.cell(6, 1), "20");
    EXPECT_EQ(asv.cell(6, 2), " --");
    EXPECT_EQ(asv.cell(7, 1), "0") << "never below 0";
    EXPECT_EQ(asv.cell(8, 1), "19");
    EXPECT_EQ(AsvUpzDetailGrid(f.plan(), rows).columns, 21);
    EXPECT_EQ(UpzColumnHint(2), "");
    EXPECT_EQ(UpzColumnHint(15), "Effektiv zu unterrichtende Wochenstundenzahl");
    UpzUnmatched u;
    u.rowsWithoutTeacher = {"Neu", "Ab"};
    // A space follows each name, including the last.
    EXPECT_EQ(AsvUpzMemo(u)[2], "Neu Ab ");
    EXPECT_EQ(WinLdUpzMemo(u).size(), 3u) << "no line on plan teachers when every one has a row";
}

} // namespace

namespace {

TEST(WinLdExportWizard, KindsTakeTheirUnitsAndCodes)
{
    CoupledPlan f;
    const auto t = f.teacher("Mue");
    const auto k = f.klasse("7b", 7);
    f.unit(t, k, f.subject("M"));
    f.unit(t, k, f.subject("E"));
    WinLdExportState state;
    PrepareWinLdPseudoClassSets(f.plan(), state);
    WinLdSelection working;
    ResetWinLdSelection(working);
    IncludeSetMember(k, working.Klassen);
    // Choosing class 7b is enough to find its units: both lessons created above come back as units
    // 1 and 2.
    working.Einheiten = UnitsOfWinLdSelection(f.plan(), working);
    EXPECT_TRUE(IsSetMember(1, working.Einheiten));
    EXPECT_TRUE(IsSetMember(2, working.Einheiten));

    struct Case { int kind; const char* symbol; const char* refusal; };
    // Kinds 0 and 10 are not valid choices, and kind 19 needs a symbol from the user. The refusal
    // comes back as text, while an empty string means success.
    const Case refused[] = {
        {0, "", "Sie m\xFCssen zuerst die Art des besonderen Unterrichts festlegen"},
        {10, "", "Sie m\xFCssen zuerst die Art des besonderen Unterrichts festlegen"},
        {19, "", "Zuerst muss ein Symbol eingtragen werden!"},
    };
    for (const Case& c : refused)
        EXPECT_EQ(TakeOverWinLdKind(state, c.kind, working, c.symbol), c.refusal) << c.kind;

    EXPECT_EQ(TakeOverWinLdKind(state, 2, working, ""), "");
    // For kind 2 the code stored with the unit is the kind's own symbol.
    EXPECT_EQ(state.Einheitencodes[1], "2");
    // Unit 2 moves on to the user's own symbol; unit 1 stays with its code.
    ExcludeSetMember(1, working.Einheiten);
    EXPECT_EQ(TakeOverWinLdKind(state, 19, working, "xy"), "");
    EXPECT_EQ(state.Einheitencodes[1], "2");
    // The user's symbol is cut to one character, so "xy" is stored as "x".
    EXPECT_EQ(state.Einheitencodes[2], "x");
    // A unit belongs to one kind at a time: taking it over into kind 19 removes it from the
    // selection of kind 2.
    EXPECT_FALSE(IsSetMember(2, state.Auswahl[2].Einheiten));
    EXPECT_EQ(WinLdKindItem(11), "w  Wahlkurs                        (Wku)");
    // Number 10 is a gap in the list of kinds and has no text, which matches its refusal above.
    EXPECT_EQ(WinLdKindItem(10), "");
}

} // namespace
