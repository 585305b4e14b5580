#include "plandata/display_colors.h"
#include "plandata/form_placement.h"
#include "plandata/format_settings.h"
#include "plandata/globals.h"
#include "plandata/ini_file.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/recent_files.h"
#include "plandata/week_distribution.h"
#include "platform/files.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using namespace korva;
using testing_support::TempDir;

namespace {

// A program folder of its own for each test, since the current plan file defaults into it.
class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() { platform::setProgramFolderForTests(m_dir.path()); }
    ~SettingsTest() override { platform::setProgramFolderForTests({}); }

    std::filesystem::path file(const std::string& name) const { return m_dir / name; }
    std::string folderText() const { return SettingsTextFromPath(m_dir.path()); }

    // Start as the timetable planner does, then close as it does.
    void startWith(const std::string& iniText, const std::string& argument = {})
    {
        testing_support::writeFile(file("korva0.ini"), iniText);
        tnewinifile ini(file("korva0.ini"));
        InitProgramSettings(ini, argument, 1280);
        LoadFontSettings(ini);
    }
    void closeInto(const std::filesystem::path& path)
    {
        tnewinifile ini(path);
        SaveColorSettings(ini);
        SaveParameterSettings(ini);
        SaveFontSettings(ini);
    }

    TempDir m_dir;
};

std::vector<std::string> sortedSection(const tnewinifile& ini, const std::string& section)
{
    std::vector<std::string> lines;
    ini.ReadSectionValues(section, lines);
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

TEST_F(SettingsTest, AnEmptySettingsFileGivesEveryDefaultAndWritesThemUnderTheirKeys)
{
    SetzTests = 0;
    PoolAktiv = true;
    AutosaveErlaubt = false;
    ClearSet(DringendFaecherfilter);
    ClearSet(GrunddatenAuswahl[2]);
    startWith("");
    EXPECT_TRUE(IsSetFull(DringendFaecherfilter));
    EXPECT_TRUE(IsSetFull(GrunddatenAuswahl[2]));
    EXPECT_EQ(SetzTests, 0x0F7BFFFEu);
    EXPECT_EQ(PoolSetzTests, 0x00237F3Fu);
    EXPECT_FALSE(PoolAktiv);
    EXPECT_TRUE(AutosaveErlaubt);
    EXPECT_EQ(Kernstundengrenze, 5);
    EXPECT_TRUE(VerschiebeOptionen.pathLengthsTested);
    EXPECT_FALSE(VerschiebeOptionen.unitConditionsTested);
    EXPECT_EQ(Settings.aktplan, folderText() + "/demo.bal");
    for (int n = 1; n <= RecentFileCount; ++n)
        EXPECT_EQ(Settings.Datei[n], "") << n;
    EXPECT_EQ(Settings.FaecherZahl, 15);
    EXPECT_EQ(Settings.Suchzeit, 5000);
    EXPECT_EQ(Settings.LBmax, -10);
    EXPECT_EQ(Settings.KLR_einBreite, 600);
    EXPECT_FALSE(Settings.Gemeinsam);
    EXPECT_TRUE(Settings.mitfachraum);
    EXPECT_FALSE(Settings.ZweifachErlaubt);
    EXPECT_EQ(Settings.RP_Zeit_Pflicht1, 500);
    EXPECT_EQ(Settings.divZWunsch, 5);
    // No wish file named: the wishes are not loaded.
    EXPECT_EQ(Settings.LWuenscheLaden0, 0);
    EXPECT_EQ(MainWindowLeft, 0);
    EXPECT_EQ(MainWindowWidth, 1280);
    EXPECT_EQ(Formats.DecimalSeparator, ',');
    EXPECT_EQ(Formats.ShortDateFormat, "dd.mm.yyyy");
    EXPECT_EQ(HtmlStart.DocType, "<!DOCTYPE html>");

    closeInto(file("written.ini"));
    std::string expectedText = testing_support::readFile(testing_support::fixturesDir() + "/plandata/korva0_defaults.ini");
    expectedText.replace(expectedText.find("@FOLDER@"), 8, folderText());
    testing_support::writeFile(file("expected.ini"), expectedText);

    const tnewinifile written(file("written.ini"));
    const tnewinifile expected(file("expected.ini"));
    std::vector<std::string> writtenSections, expectedSections;
    written.ReadSections(writtenSections);
    expected.ReadSections(expectedSections);
    EXPECT_EQ(std::set<std::string>(writtenSections.begin(), writtenSections.end()),
              std::set<std::string>(expectedSections.begin(), expectedSections.end()));
    for (const std::string& section : expectedSections)
        EXPECT_EQ(sortedSection(written, section), sortedSection(expected, section)) << section;
}

TEST_F(SettingsTest, ValuesAreCutToTheirWidthAndLimitedWhereStated)
{
    struct Case {
        std::string line; // in section "[section]key=value" form
        std::function<std::int64_t()> value;
        std::int64_t expected;
    };
    const std::vector<Case> cases = {
        {"[Parameter]\r\nDef_KlStaerke=300", [] { return Def_KlStaerke; }, 44},
        {"[Parameter]\r\nBackupmodus=-1", [] { return Settings.Backupmodus; }, 255},
        {"[Parameter]\r\nDoppelstundenmodell=7", [] { return Settings.Doppelstundenmodell; }, 2},
        {"[Parameter]\r\nLadetests=65537", [] { return Settings.Ladetests; }, 1},
        {"[Parameter]\r\nZuoft=2", [] { return Settings.Zuoft; }, 1},
        {"[Parameter]\r\nLagegrenze1=12x", [] { return Settings.Lagegrenze1; }, 50},
        {"[Parameter]\r\nLagegrenze2=", [] { return Settings.Lagegrenze2; }, 100},
        {"[Parameter]\r\nlagegrenze3=$10", [] { return Settings.Lagegrenze3; }, 16},
        {"[Parameter]\r\nRaumtausch=0", [] { return Settings.Raumtausch; }, 1},
        {"[Parameter]\r\nZusatzfarben=3", [] { return Settings.Zusatzfarben; }, 0},
        {"[Verschieben]\r\nSuchzeit=50", [] { return Settings.Suchzeit; }, 1000},
        {"[Verschieben]\r\nSuchzeit=99999", [] { return Settings.Suchzeit; }, 30000},
        {"[Verschieben]\r\n_stufen=20", [] { return Settings.Stufen; }, 20},
        {"[Vertauschungen]\r\nsortierung=5", [] { return Settings.sortierung; }, 1},
        {"[Bewtest]\r\ndivZWunsch=0", [] { return Settings.divZWunsch; }, 1},
        {"[Bewtest]\r\ndivZWunsch=256", [] { return Settings.divZWunsch; }, 1},
        {"[Pool]\r\n2Tage=10", [] { return Settings.ZweiTage; }, 10},
        {"[Dateien]\r\nWunschdatei=C:\\plan\\wunsch.txt", [] { return Settings.LWuenscheLaden0; }, 255},
        {"[Dateien]\r\nWunschdatei=C:\\plan\\", [] { return Settings.LWuenscheLaden0; }, 0},
    };
    for (const Case& c : cases) {
        startWith(c.line + "\r\n");
        EXPECT_EQ(c.value(), c.expected) << c.line;
    }
    startWith("[Dateien]\r\nSchuelerdatei=" + std::string(300, 'x') + "\r\n");
    EXPECT_EQ(Settings.Schuelerdatei, std::string(250, 'x'));
}

TEST_F(SettingsTest, ChangedValuesSurviveACloseAndRestart)
{
    startWith("");
    Settings.Kopplungsbezeichner = 2;
    Settings.LBmax = -25;
    Settings.MitDragDrop = false;
    Settings.Stufen = 12;
    Settings.Backupordner = "/srv/sicherung";
    Settings.Gemeinsam = true;   // written by the supervision window, not here
    Settings.mitfachraum = false; // never written
    Colors.pcSetzMoegl = colors::Aqua;
    Fonts.plF = {"DejaVu Sans", 12};
    closeInto(file("korva0.ini"));

    tnewinifile ini(file("korva0.ini"));
    InitProgramSettings(ini, "", 1024);
    LoadFontSettings(ini);
    EXPECT_EQ(Settings.Kopplungsbezeichner, 2);
    EXPECT_EQ(Settings.LBmax, -25);
    EXPECT_FALSE(Settings.MitDragDrop);
    EXPECT_EQ(Settings.Stufen, 12);
    EXPECT_EQ(Settings.Backupordner, "/srv/sicherung");
    EXPECT_FALSE(Settings.Gemeinsam);
    EXPECT_TRUE(Settings.mitfachraum);
    EXPECT_EQ(Colors.pcSetzMoegl, colors::Aqua);
    EXPECT_EQ(Fonts.plF.name, "DejaVu Sans");
    EXPECT_EQ(Fonts.plF.size, 12);
}

TEST_F(SettingsTest, RecentFilesAreReadCompactedAndEmptyEntriesDeleteTheirKey)
{
    startWith("[Dateien]\r\naktplan=/plaene/a.bal\r\nDatei1=\r\nDatei2=/plaene/b.bal\r\nDatei5=/plaene/c.bal\r\n");
    EXPECT_EQ(Settings.aktplan, "/plaene/a.bal");
    EXPECT_EQ(Settings.Datei[1], "/plaene/b.bal");
    EXPECT_EQ(Settings.Datei[2], "/plaene/c.bal");
    EXPECT_EQ(Settings.Datei[3], "");

    tnewinifile ini(file("korva0.ini"));
    SaveParameterSettings(ini);
    std::vector<std::string> keys;
    ini.ReadSection("Dateien", keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"aktplan", "Datei1", "Datei2", "Wunschdatei", "Schuelerdatei",
                                              "Backupordner"}));
    EXPECT_EQ(ini.ReadString("Dateien", "Datei2", ""), "/plaene/c.bal");
}

TEST_F(SettingsTest, SubjectNameTableHasFixedEntriesFirstAndFreePairsAfter)
{
    std::string faecher = "[Faecher]\r\nSm=spm\r\nSw=spw\r\nK=kr\r\nEv=ev\r\nEt=eth\r\nSo=is\r\nE=e\r\nL=l\r\n"
                          "F=f\r\nGr=Gr\r\nSp=Spa\r\nIt=It\r\nRk=rk\r\nEth=eth\r\nSPO=spm\r\n"
                          "Informatik=Info_lang\r\nPh=ph\r\n";
    startWith(faecher);
    ASSERT_EQ(Settings.FaecherZahl, 17);
    EXPECT_EQ(Settings.Faecher[3].external, "K");
    EXPECT_EQ(Settings.Faecher[3].plan, "kr");
    EXPECT_EQ(Settings.Faecher[4].external, "EV");
    EXPECT_EQ(Settings.Faecher[16].external, "Informa");
    EXPECT_EQ(Settings.Faecher[16].plan, "Info_la");
    EXPECT_EQ(Settings.Faecher[17].external, "Ph");

    closeInto(file("korva0.ini"));
    std::vector<std::string> lines;
    tnewinifile(file("korva0.ini")).ReadSectionValues("Faecher", lines);
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[3], "EV=ev");
    EXPECT_EQ(lines[15], "Informa=Info_la");
}

// Weights changed while the program ran (the automatic's weights dialog) are not kept: a start
// gives every day the default row again.
TEST_F(SettingsTest, AStartGivesEveryDayTheDefaultPeriodWeights)
{
    for (std::size_t d = 1; d <= 6; ++d)
        for (std::size_t p = 1; p <= 24; ++p)
            PeriodWeights[d][p] = 50 + static_cast<std::int32_t>(d * p);
    startWith("");
    const std::int32_t row[] = {4, 4, 2, -1, -3, -6, -6};
    for (std::size_t d = 1; d <= 6; ++d)
        for (std::size_t p = 1; p <= 24; ++p)
            EXPECT_EQ(PeriodWeights[d][p], p <= 7 ? row[p - 1] : -8) << "day " << d << " period " << p;
}

TEST_F(SettingsTest, APlanFileNamedOnTheCommandLineBecomesCurrent)
{
    testing_support::writeFile(file("plan.bal"), "x");
    testing_support::writeFile(file("plan.txt"), "x");
    const std::string demo = folderText() + "/demo.bal";
    struct Case {
        std::string argument;
        bool taken;
    };
    const std::vector<Case> cases = {
        {folderText() + "/plan.bal", true},
        {folderText() + "/plan.txt", false},
        {folderText() + "/fehlt.bal", false},
        {".bal", false},
        {"", false},
    };
    for (const Case& c : cases) {
        startWith("", c.argument);
        EXPECT_EQ(Settings.aktplan, c.taken ? c.argument : demo) << c.argument;
        // The default file of a fresh installation does not exist, so it never becomes a
        // recent entry that could only fail to open.
        EXPECT_EQ(Settings.Datei[1], "") << c.argument;
    }
    testing_support::writeFile(file("demo.bal"), "x");
    startWith("", folderText() + "/plan.bal");
    EXPECT_EQ(Settings.Datei[1], demo);
}

TEST(Formats, GermanNumbersAndDates)
{
    SetGermanFormats();
    EXPECT_EQ(FormatNumber(1234.5, 2, true), "1.234,50");
    EXPECT_EQ(FormatNumber(-1234567.0, 0, true), "-1.234.567");
    EXPECT_EQ(FormatNumber(-0.001, 2), "0,00");
    EXPECT_EQ(FormatNumber(2.5, 1), "2,5");
    EXPECT_EQ(FormatShortDateText(2024, 3, 5), "05.03.2024");
    EXPECT_EQ(FormatLongDateText(2024, 3, 5), "05. M\xE4rz 2024");
    EXPECT_EQ(FormatDate("d.m.yy", 2009, 12, 1), "1.12.09");
    EXPECT_EQ(FormatDate("dd/mm/yyyy", 2024, 10, 31), "31.10.2024");
}
