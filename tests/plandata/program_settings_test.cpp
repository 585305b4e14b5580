/*
 * Checks how the program's settings travel between an ini file and the process-wide
 * programState(). The fixture writes ini text into a temporary program folder, reads it into the
 * state, and can save the state again; the tests then compare state and files. The state outlives
 * each test and the fixture does not reset it, so every fixture test runs a start from known ini
 * text before it checks anything. The last test needs no files and checks German number and date
 * texts.
 */
#include "plandata/display_colors.h"
#include "plandata/form_placement.h"
#include "plandata/format_settings.h"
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
    // m_dir is built before this body runs and destroyed after the destructor's body, so the
    // program folder is set and taken back while the directory exists.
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
    // Set wrong on purpose: an earlier start in the same process may have left the defaults in
    // place, and the checks below would then pass without InitProgramSettings doing anything.
    programState().SetzTests = 0;
    programState().PoolAktiv = true;
    programState().AutosaveErlaubt = false;
    ClearSet(programState().DringendFaecherfilter);
    ClearSet(programState().GrunddatenAuswahl[2]);
    startWith("");
    EXPECT_TRUE(IsSetFull(programState().DringendFaecherfilter));
    EXPECT_TRUE(IsSetFull(programState().GrunddatenAuswahl[2]));
    EXPECT_EQ(programState().SetzTests, 0x0F7BFFFEu);
    EXPECT_EQ(programState().PoolSetzTests, 0x00237F3Fu);
    EXPECT_FALSE(programState().PoolAktiv);
    EXPECT_TRUE(programState().AutosaveErlaubt);
    EXPECT_EQ(programState().Kernstundengrenze, 5);
    EXPECT_TRUE(programState().VerschiebeOptionen.pathLengthsTested);
    EXPECT_FALSE(programState().VerschiebeOptionen.unitConditionsTested);
    EXPECT_EQ(programState().Settings.aktplan, folderText() + "/demo.bal");
    for (int n = 1; n <= RecentFileCount; ++n)
        EXPECT_EQ(programState().Settings.Datei[n], "") << n;
    EXPECT_EQ(programState().Settings.FachanpassungZahl, 15);
    EXPECT_EQ(programState().Settings.Suchzeit, 5000);
    EXPECT_EQ(programState().Settings.LBmax, -10);
    EXPECT_EQ(programState().Settings.KLR_einBreite, 600);
    EXPECT_FALSE(programState().Settings.Gemeinsam);
    EXPECT_TRUE(programState().Settings.mitfachraum);
    EXPECT_FALSE(programState().Settings.ZweifachErlaubt);
    EXPECT_EQ(programState().Settings.RP_Zeit_Pflicht1, 500);
    EXPECT_EQ(programState().Settings.divZWunsch, 5);
    // No wish file named: the wishes are not loaded.
    EXPECT_EQ(programState().Settings.LWuenscheLaden0, 0);
    EXPECT_EQ(programState().MainWindowLeft, 0);
    EXPECT_EQ(programState().MainWindowWidth, 1280);
    EXPECT_EQ(programState().Formats.DecimalSeparator, ',');
    EXPECT_EQ(programState().Formats.ShortDateFormat, "dd.mm.yyyy");
    EXPECT_EQ(programState().HtmlStart.DocType, "<!DOCTYPE html>");

    // Saved to a new file, so that what it holds afterwards comes from the three save calls and
    // not from korva0.ini.
    closeInto(file("written.ini"));
    std::string expectedText = testing_support::readFile(testing_support::fixturesDir() + "/plandata/korva0_defaults.ini");
    // The default plan path depends on the temporary directory, so the fixture text carries the
    // 8-character mark @FOLDER@ instead. Without the mark, find returns npos and replace throws
    // std::out_of_range.
    expectedText.replace(expectedText.find("@FOLDER@"), 8, folderText());
    testing_support::writeFile(file("expected.ini"), expectedText);

    const tnewinifile written(file("written.ini"));
    const tnewinifile expected(file("expected.ini"));
    std::vector<std::string> writtenSections, expectedSections;
    written.ReadSections(writtenSections);
    expected.ReadSections(expectedSections);
    // Compared as sets because the order may differ. This also catches a section that is written
    // but not expected, which the loop below would miss.
    EXPECT_EQ(std::set<std::string>(writtenSections.begin(), writtenSections.end()),
              std::set<std::string>(expectedSections.begin(), expectedSections.end()));
    for (const std::string& section : expectedSections)
        EXPECT_EQ(sortedSection(written, section), sortedSection(expected, section)) << section;
}

TEST_F(SettingsTest, ValuesAreCutToTheirWidthAndLimitedWhereStated)
{
    struct Case {
        std::string line; // in section "[section]key=value" form
        // A function rather than a value, because the setting has to be read after the case's own
        // start.
        std::function<std::int64_t()> value;
        std::int64_t expected;
    };
    // Integers keep the low bits that fit their field: 300 - 256 = 44, -1 becomes 255, 65537 -
    // 65536 = 1, and divZWunsch=256 is cut to 0 and then raised to 1 like a plain 0. Text that is
    // no number (12x) or is empty gives the default, $10 is hexadecimal 16, and key names match in
    // either case. Suchzeit is held between 1000 and 30000. A Wunschdatei ending in a file name
    // gives LWuenscheLaden0 255, one ending in a backslash gives 0.
    const std::vector<Case> cases = {
        {"[Parameter]\r\nDef_KlStaerke=300", [] { return programState().Def_KlStaerke; }, 44},
        {"[Parameter]\r\nBackupmodus=-1", [] { return programState().Settings.Backupmodus; }, 255},
        {"[Parameter]\r\nDoppelstundenmodell=7", [] { return programState().Settings.Doppelstundenmodell; }, 2},
        {"[Parameter]\r\nLadetests=65537", [] { return programState().Settings.Ladetests; }, 1},
        {"[Parameter]\r\nZuoft=2", [] { return programState().Settings.Zuoft; }, 1},
        {"[Parameter]\r\nLagegrenze1=12x", [] { return programState().Settings.Lagegrenze1; }, 50},
        {"[Parameter]\r\nLagegrenze2=", [] { return programState().Settings.Lagegrenze2; }, 100},
        {"[Parameter]\r\nlagegrenze3=$10", [] { return programState().Settings.Lagegrenze3; }, 16},
        {"[Parameter]\r\nRaumtausch=0", [] { return programState().Settings.Raumtausch; }, 1},
        {"[Parameter]\r\nZusatzfarben=3", [] { return programState().Settings.Zusatzfarben; }, 0},
        {"[Verschieben]\r\nSuchzeit=50", [] { return programState().Settings.Suchzeit; }, 1000},
        {"[Verschieben]\r\nSuchzeit=99999", [] { return programState().Settings.Suchzeit; }, 30000},
        {"[Verschieben]\r\n_stufen=20", [] { return programState().Settings.Stufen; }, 20},
        {"[Vertauschungen]\r\nsortierung=5", [] { return programState().Settings.sortierung; }, 1},
        {"[Bewtest]\r\ndivZWunsch=0", [] { return programState().Settings.divZWunsch; }, 1},
        {"[Bewtest]\r\ndivZWunsch=256", [] { return programState().Settings.divZWunsch; }, 1},
        {"[Pool]\r\n2Tage=10", [] { return programState().Settings.ZweiTage; }, 10},
        {"[Dateien]\r\nWunschdatei=C:\\plan\\wunsch.txt", [] { return programState().Settings.LWuenscheLaden0; }, 255},
        {"[Dateien]\r\nWunschdatei=C:\\plan\\", [] { return programState().Settings.LWuenscheLaden0; }, 0},
    };
    for (const Case& c : cases) {
        startWith(c.line + "\r\n");
        EXPECT_EQ(c.value(), c.expected) << c.line;
    }
    startWith("[Dateien]\r\nSchuelerdatei=" + std::string(300, 'x') + "\r\n");
    EXPECT_EQ(programState().Settings.Schuelerdatei, std::string(250, 'x'));
}

TEST_F(SettingsTest, ChangedValuesSurviveACloseAndRestart)
{
    startWith("");
    programState().Settings.Kopplungsbezeichner = 2;
    programState().Settings.LBmax = -25;
    programState().Settings.MitDragDrop = false;
    programState().Settings.Stufen = 12;
    programState().Settings.Backupordner = "/srv/sicherung";
    programState().Settings.Gemeinsam = true;   // written by the supervision window, not here
    programState().Settings.mitfachraum = false; // never written
    programState().Colors.pcSetzMoegl = colors::Aqua;
    programState().Fonts.plF = {"DejaVu Sans", 12};
    // Saves over the file that startWith wrote. The restart below is spelled out because startWith
    // would write its own text over the saved values.
    closeInto(file("korva0.ini"));

    tnewinifile ini(file("korva0.ini"));
    InitProgramSettings(ini, "", 1024);
    LoadFontSettings(ini);
    EXPECT_EQ(programState().Settings.Kopplungsbezeichner, 2);
    EXPECT_EQ(programState().Settings.LBmax, -25);
    EXPECT_FALSE(programState().Settings.MitDragDrop);
    EXPECT_EQ(programState().Settings.Stufen, 12);
    EXPECT_EQ(programState().Settings.Backupordner, "/srv/sicherung");
    // Both were changed before the close, but closeInto does not save them, so the restart finds
    // no key and gives back the defaults false and true.
    EXPECT_FALSE(programState().Settings.Gemeinsam);
    EXPECT_TRUE(programState().Settings.mitfachraum);
    EXPECT_EQ(programState().Colors.pcSetzMoegl, colors::Aqua);
    EXPECT_EQ(programState().Fonts.plF.name, "DejaVu Sans");
    EXPECT_EQ(programState().Fonts.plF.size, 12);
}

TEST_F(SettingsTest, RecentFilesAreReadCompactedAndEmptyEntriesDeleteTheirKey)
{
    // Datei1 is empty and Datei3 and Datei4 are absent, so the entries at 2 and 5 move up to 1 and
    // 2, and 3 is left empty.
    startWith("[Dateien]\r\naktplan=/plaene/a.bal\r\nDatei1=\r\nDatei2=/plaene/b.bal\r\nDatei5=/plaene/c.bal\r\n");
    EXPECT_EQ(programState().Settings.aktplan, "/plaene/a.bal");
    EXPECT_EQ(programState().Settings.Datei[1], "/plaene/b.bal");
    EXPECT_EQ(programState().Settings.Datei[2], "/plaene/c.bal");
    EXPECT_EQ(programState().Settings.Datei[3], "");

    // The file still has its old keys, so the save has to delete Datei5, now an empty entry. Keys
    // already present keep their place and new ones follow, which gives the order below.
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
    // The first 15 lines belong to the fixed entries, the last two are free pairs, which makes 17.
    // A fixed entry is matched without regard to case and keeps its own spelling, so Ev=ev fills
    // entry 4 as EV. Both halves of a free pair are cut to 7 characters: Informatik=Info_lang
    // becomes Informa=Info_la.
    std::string faecher = "[Faecher]\r\nSm=spm\r\nSw=spw\r\nK=kr\r\nEv=ev\r\nEt=eth\r\nSo=is\r\nE=e\r\nL=l\r\n"
                          "F=f\r\nGr=Gr\r\nSp=Spa\r\nIt=It\r\nRk=rk\r\nEth=eth\r\nSPO=spm\r\n"
                          "Informatik=Info_lang\r\nPh=ph\r\n";
    startWith(faecher);
    ASSERT_EQ(programState().Settings.FachanpassungZahl, 17);
    EXPECT_EQ(programState().Settings.Fachanpassung[3].external, "K");
    EXPECT_EQ(programState().Settings.Fachanpassung[3].plan, "kr");
    EXPECT_EQ(programState().Settings.Fachanpassung[4].external, "EV");
    EXPECT_EQ(programState().Settings.Fachanpassung[16].external, "Informa");
    EXPECT_EQ(programState().Settings.Fachanpassung[16].plan, "Info_la");
    EXPECT_EQ(programState().Settings.Fachanpassung[17].external, "Ph");

    closeInto(file("korva0.ini"));
    std::vector<std::string> lines;
    tnewinifile(file("korva0.ini")).ReadSectionValues("Faecher", lines);
    // Still 17 lines: the old Ev and Informatik lines are replaced, not left beside the new
    // spellings. The vector counts from 0, so lines[3] is entry 4 and lines[15] is entry 16.
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[3], "EV=ev");
    EXPECT_EQ(lines[15], "Informa=Info_la");
}

// Weights changed while the program ran (the automatic's weights dialog) are not kept: a start
// gives every day the default row again.
TEST_F(SettingsTest, AStartGivesEveryDayTheDefaultPeriodWeights)
{
    // Every cell gets a value from 51 to 194, none of which is a default weight, so a cell that
    // the start skipped would show up.
    for (std::size_t d = 1; d <= 6; ++d)
        for (std::size_t p = 1; p <= 24; ++p)
            programState().PeriodWeights[d][p] = 50 + static_cast<std::int32_t>(d * p);
    startWith("");
    const std::int32_t row[] = {4, 4, 2, -1, -3, -6, -6};
    for (std::size_t d = 1; d <= 6; ++d)
        for (std::size_t p = 1; p <= 24; ++p)
            EXPECT_EQ(programState().PeriodWeights[d][p], p <= 7 ? row[p - 1] : -8) << "day " << d << " period " << p;
}

TEST_F(SettingsTest, APlanFileNamedOnTheCommandLineBecomesCurrent)
{
    // Both files exist, so plan.txt is turned down for its ending alone, while fehlt.bal has the
    // right ending but does not exist.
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
        EXPECT_EQ(programState().Settings.aktplan, c.taken ? c.argument : demo) << c.argument;
        // The default file of a fresh installation does not exist, so it never becomes a
        // recent entry that could only fail to open.
        EXPECT_EQ(programState().Settings.Datei[1], "") << c.argument;
    }
    // Now the default plan exists, so when plan.bal becomes current, demo.bal moves to the first
    // recent entry.
    testing_support::writeFile(file("demo.bal"), "x");
    startWith("", folderText() + "/plan.bal");
    EXPECT_EQ(programState().Settings.Datei[1], demo);
}

TEST(Formats, GermanNumbersAndDates)
{
    SetGermanFormats();
    EXPECT_EQ(FormatNumber(1234.5, 2, true), "1.234,50");
    EXPECT_EQ(FormatNumber(-1234567.0, 0, true), "-1.234.567");
    // -0.001 rounds to zero at two places, and the zero is written without a minus sign.
    EXPECT_EQ(FormatNumber(-0.001, 2), "0,00");
    EXPECT_EQ(FormatNumber(2.5, 1), "2,5");
    EXPECT_EQ(FormatShortDateText(2024, 3, 5), "05.03.2024");
    // \xE4 is the single Latin-1 byte for the umlaut; the r after it is no hex digit, so the
    // escape ends there.
    EXPECT_EQ(FormatLongDateText(2024, 3, 5), "05. M\xE4rz 2024");
    EXPECT_EQ(FormatDate("d.m.yy", 2009, 12, 1), "1.12.09");
    // The slash in a pattern stands for the date separator, here a full stop, and is not copied as
    // it is.
    EXPECT_EQ(FormatDate("dd/mm/yyyy", 2024, 10, 31), "31.10.2024");
}
