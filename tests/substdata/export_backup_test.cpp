/*
 * Fills a data folder with day plans, statistics and exams, exports it to one text backup and
 * imports that text again under varying conditions. The fixture's constructor sets up settings,
 * timetable and school year first, then writes the data files that the export reads. A typical
 * test exports, empties the folder or edits the backup text, imports, and then checks the result's
 * version and message, the files on disk and the values in ctx. Both directions work on the same
 * ctx, so an import can change the data folder, the school year and the timetables that later
 * steps of a test see.
 */
#include "subst_fixture.h"

#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "platform/files.h"
#include "substdata/day_files.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/absence_processing.h"
#include "substdata/export_backup.h"
#include "substdata/timetable_settings.h"
#include "substdata/timetables.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_tests;
using platform::Button;
using testing_support::ScriptedDialogs;

namespace fs = std::filesystem;

namespace {

// A read that yields nothing becomes "<fehlt>", a text no file written here holds, so a comparison
// fails visibly instead of throwing.
std::string readText(const fs::path& path) { return platform::readWholeFile(path, 1u << 20).value_or("<fehlt>"); }

// ASSERT_TRUE needs a function returning void, which a constructor is not; this wrapper makes it
// usable there. A failure ends only this helper, and the caller carries on.
void writeText(const fs::path& path, const std::string& text) { ASSERT_TRUE(platform::writeFileAtomically(path, text)); }

// The constructor exports nothing, so a test must call ExportDataBackup before it reads or edits
// backup(), or write that file itself as the overlap test does.
class ExportBackup : public SubstTest {
protected:
    ExportBackup()
    {
        ini = tnewinifile::CreateEmpty(folder.path() / "vertret0.ini");
        ctx.VertretIni = ini.get();
        ctx.Programmordner = folder.path();
        data = folder.path() / "daten";
        fs::create_directories(data);
        ctx.Optionen.vtpfad = data;
        // The content is a stub, but the file has to exist: once the last test removes it, the
        // import asks for a replacement plan.
        writeText(folder.path() / "schule.kn", "plan");
        tstundenplaninfo& t = ctx.Stundenplaene[0];
        t.Dateiname = (folder.path() / "schule.kn").string();
        t.Von = Date(2023, 8, 1);
        t.Bis = Date(2024, 7, 31);
        ctx.Schuljahr.von = Date(2023, 9, 12);
        ctx.Schuljahr.bis = Date(2024, 7, 26);
        ctx.Schuljahr.Fvon[1] = Date(2023, 10, 30);
        ctx.Schuljahr.Fbis[1] = Date(2023, 11, 3);
        SavePlanListToSettings(ctx);

        // A permanent plan with a dated entry from the day after, a day with an absence, the
        // statistics, the exams. The permanent plan comes first: every day read takes it in.
        auto permanent = newPermanentPlan();
        TVertretungseintrag p;
        ResetDayEntry(ctx, p);
        p.Lehrer = 2;
        // The range starts on the Tuesday, so the entry does not touch the Monday plan, and the
        // shifted start date can be looked for in the permanent plan's text after an import with
        // an offset.
        p.VonDatum = kMonday + 1;
        p.BisDatum = kMonday + 30;
        AddAbsenceEntry(ctx, *permanent, p, false);
        GenerateAbsenceEntries(ctx, *permanent);
        // Date 0 names the permanent plan. With no real date in it, the name stays the same when
        // an import shifts the dates.
        permanentName = BuildDayFileName(ctx, 0, 0);
        writeText(data / ("y" + permanentName), BuildDayFileText(ctx, *permanent));
        auto day = newDay();
        TVertretungseintrag a;
        ResetDayEntry(ctx, a);
        a.Lehrer = 1;
        // Bits 1 and 2 give the mask 2 | 4 = 6. It reaches one lesson of teacher 1, which is the
        // second entry the round trip counts.
        a.Stundenmaske = 1u << 1 | 1u << 2;
        AddAbsenceEntry(ctx, *day, a, false);
        std::string removed;
        // Has to run before the file text is built, so that the text comes from a day already
        // brought in line with its absence.
        RefreshDayFromAbsences(ctx, *day, removed, false);
        dayName = BuildDayFileName(ctx, 0, kMonday);
        writeText(data / ("y" + dayName), BuildDayFileText(ctx, *day));
        // Day numbers appear here both as values and in section names: the month section carries
        // the number of its first day, and the last section is named like the day file without its
        // "y". An offset therefore has to rename sections as well as change values.
        writeText(data / "mehr.vt", "[Statistik]\r\nVersion=23\r\nVonDatum=" + std::to_string(Date(2023, 9, 12)) +
                                       "\r\nBisDatum=" + std::to_string(kMonday) + "\r\n[Mon" +
                                       std::to_string(Date(2024, 3, 1)) + "]\r\nLMei=2 1 0\r\nK5a=0 1 0 0 0 0\r\n[" +
                                       dayName + "]\r\n1=16|Mei\r\nKMei=1 0 0 0 0 0\r\n");
        // The literal is split after \xFC because the f of "fung" is a hex digit and would
        // otherwise be read as part of the escape.
        writeText(data / "pruefung.vt", "--Pr\xFC" "fung--\r\n\"1\",\"2\"\r\n");
        // A day file of no active timetable's period.
        writeText(data / ("y" + BuildDayFileName(ctx, 0, Date(2022, 3, 14))), "-Freitext-\r\nalt\r\n");
    }
    void clearData()
    {
        for (const auto& item : fs::directory_iterator(data))
            fs::remove(item.path());
    }
    // Lies beside the data folder, not in it, so clearData() leaves the backup in place and a
    // listing of the data does not include it.
    fs::path backup() const { return folder.path() / "Sicherung_altes_Schuljahr_240312.txt"; }

    // Owns the object that ctx.VertretIni points to, so it must live as long as settings are read
    // or written through ctx.
    std::unique_ptr<tnewinifile> ini;
    fs::path data;
    // Both names lack the leading "y" of the files on disk; the bare day name is also the section
    // name in mehr.vt.
    std::string dayName, permanentName;
};

} // namespace

TEST_F(ExportBackup, RoundTripReproducesTheData)
{
    // Taken before the export, as the reference for the files the import writes later.
    std::map<std::string, std::string> before;
    for (const auto& item : fs::directory_iterator(data))
        before[item.path().filename().string()] = readText(item.path());
    std::string failures;
    ASSERT_TRUE(ExportDataBackup(ctx, backup(), &failures, false)) << failures;
    const std::string text = readText(backup());
    // rfind with position 0 can match only at the very start, so this tests a prefix. The plan was
    // set with its full path but appears as a bare name, and the data folder below is likewise
    // written relative to the program folder.
    EXPECT_EQ(text.rfind("---Inidaten---\r\nVersion=1\r\nAktuelleplaene=1\r\nPlan0=schule.kn\r\n", 0), 0u);
    EXPECT_NE(text.find("Vertretungspfad=daten\r\n"), std::string::npos);
    EXPECT_EQ(text.find("alt\r\n"), std::string::npos) << "the old day lies outside every timetable";

    clearData();
    const BackupImportResult r = ImportDataBackup(ctx, backup(), false, 0);
    EXPECT_EQ(r.version, 1);
    EXPECT_EQ(r.message, "");
    // The order counts: the permanent plan comes before the day, because reading a day takes the
    // permanent plan in. The day from 2022 is absent, as it was not exported.
    EXPECT_EQ(r.imported, (std::vector<std::string>{"y" + permanentName, "y" + dayName}));
    EXPECT_EQ(readText(data / ("y" + dayName)), before["y" + dayName]);
    EXPECT_EQ(readText(data / ("y" + permanentName)), before["y" + permanentName]);
    {
        DayHandle d = GetDayPlan(ctx, kMonday);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->EintragZahl, 2u) << "the day is read from the file the import wrote: the absence and the "
                                         "lesson it leaves without its teacher";
    }
    EXPECT_EQ(readText(data / "pruefung.vt"), before["pruefung.vt"]);
    // Opened anew from disk and checked key by key, which leaves the order and layout of the
    // sections open, unlike the byte comparison of the day files.
    tnewinifile stat(data / "mehr.vt");
    EXPECT_EQ(stat.ReadString("Mon" + std::to_string(Date(2024, 3, 1)), "LMei", ""), "2 1 0");
    EXPECT_EQ(stat.ReadString(dayName, "1", ""), "16|Mei");
    EXPECT_EQ(stat.ReadInteger("Statistik", "BisDatum", 0), kMonday);
    EXPECT_EQ(ctx.Schuljahr.von, Date(2023, 9, 12));
    EXPECT_EQ(ctx.Schuljahr.Fvon[1], Date(2023, 10, 30));
    EXPECT_EQ(ctx.Stundenplaene[0].Bis, Date(2024, 7, 31));
}

TEST_F(ExportBackup, OffsetMovesDatesNamesAndSections)
{
    ASSERT_TRUE(ExportDataBackup(ctx, backup(), nullptr, false));
    clearData();
    // 364 is 52 * 7, so each shifted date keeps its weekday and the Monday plan lands on a Monday
    // again.
    const BackupImportResult r = ImportDataBackup(ctx, backup(), false, 364);
    EXPECT_EQ(r.message, "");
    const std::string moved = BuildDayFileName(ctx, 0, kMonday + 364);
    EXPECT_TRUE(fs::exists(data / ("y" + moved)));
    EXPECT_FALSE(fs::exists(data / ("y" + dayName)));
    // The file keeps its name, yet the date inside it moves: the entry that began at kMonday + 1
    // now begins at kMonday + 365.
    EXPECT_NE(readText(data / ("y" + permanentName)).find(FormatDottedDate(kMonday + 1 + 364)), std::string::npos);
    EXPECT_EQ(ctx.Schuljahr.von, Date(2023, 9, 12) + 364);
    EXPECT_EQ(ctx.Schuljahr.Fbis[1], Date(2023, 11, 3) + 364);
    tnewinifile stat(data / "mehr.vt");
    EXPECT_TRUE(stat.SectionExists(moved));
    EXPECT_EQ(stat.ReadInteger("Statistik", "BisDatum", 0), kMonday + 364);
}

TEST_F(ExportBackup, AForeignDataFolderIsAskedAbout)
{
    ASSERT_TRUE(ExportDataBackup(ctx, backup(), nullptr, false));
    const fs::path other = folder.path() / "fremd";
    fs::create_directories(other);
    std::string text = readText(backup());
    const std::size_t at = text.find("Vertretungspfad=daten");
    // 21 is the length of "Vertretungspfad=daten": 15 letters, the equals sign and 5 more letters.
    text.replace(at, 21, "Vertretungspfad=" + other.string());
    writeText(backup(), text);
    {
        ScriptedDialogs dialogs;
        dialogs.answer(Button::No, other.string());
        const BackupImportResult r = ImportDataBackup(ctx, backup(), false, 0);
        // No does not cancel: the import still ends with version 1, and the foreign folder stays
        // empty.
        EXPECT_EQ(r.version, 1);
        EXPECT_EQ(ctx.Optionen.vtpfad, data) << "No keeps the folder in use";
        EXPECT_TRUE(fs::is_empty(other));
    }
    {
        ScriptedDialogs dialogs;
        dialogs.answer(Button::Yes, "Soll dieser Ordner");
        const BackupImportResult r = ImportDataBackup(ctx, backup(), false, 0);
        EXPECT_EQ(r.version, 1);
        EXPECT_EQ(ctx.Optionen.vtpfad, other);
        EXPECT_TRUE(fs::exists(other / ("y" + dayName)));
        // Yes changes the folder in the settings file as well as in ctx.
        EXPECT_EQ(ini->ReadString("Optionen", "vtpfad", ""), other.string());
    }
    {
        // A folder that does not exist asks for another one; without a choice nothing is read.
        ctx.Optionen.vtpfad = data;
        text.replace(text.find(other.string()), other.string().size(), (folder.path() / "gibtsnicht").string());
        writeText(backup(), text);
        ScriptedDialogs dialogs;
        dialogs.answer(Button::Yes, "gibtsnicht").answer(Button::Ok, "existiert nicht");
        const BackupImportResult r = ImportDataBackup(ctx, backup(), false, 0);
        EXPECT_EQ(r.version, -1);
        // The block set the option back to this folder first, since the Yes case had moved it to
        // the foreign one.
        EXPECT_EQ(ctx.Optionen.vtpfad, data);
    }
}

TEST_F(ExportBackup, AFolderThatMayNotBeWrittenStopsTheImportBeforeItsFirstFile)
{
    ASSERT_TRUE(ExportDataBackup(ctx, backup(), nullptr, false));
    clearData();
    struct Case {
        bool allowed;
        int version;
        bool written;
    };
    // The refused case has to come first: it leaves the folder empty, which the callback of the
    // second case expects. In the reverse order the files of the allowed import would break both
    // the callback's check and the checks for absent files.
    for (const Case c : {Case{false, -1, false}, Case{true, 1, true}}) {
        SCOPED_TRACE(c.allowed);
        std::vector<fs::path> asked;
        const BackupImportResult r = ImportDataBackup(ctx, backup(), false, 0, [&](const fs::path& f) {
            asked.push_back(f);
            EXPECT_TRUE(fs::is_empty(data)) << "asked before anything is written";
            return c.allowed;
        });
        EXPECT_EQ(asked, std::vector<fs::path>{data}) << "asked once";
        EXPECT_EQ(r.version, c.version);
        // The notice must appear exactly when the callback refuses, so one comparison covers both
        // cases.
        EXPECT_EQ(r.message.find("anderen Arbeitsplatz") != std::string::npos, !c.allowed) << r.message;
        EXPECT_EQ(fs::exists(data / ("y" + dayName)), c.written);
        EXPECT_EQ(fs::exists(data / "mehr.vt"), c.written);
    }
}

TEST_F(ExportBackup, InjectedLinesAreRefused)
{
    ASSERT_TRUE(ExportDataBackup(ctx, backup(), nullptr, false));
    std::string text = readText(backup());
    const std::string mon = "--Mon" + std::to_string(Date(2024, 3, 1)) + "--\r\n";
    // Points just behind the month's header line, so the inserted lines fall inside that section.
    const std::size_t at = text.find(mon) + mon.size();
    // Three kinds of misfit: a section header, a key that is no statistics row, and a row of the
    // right form with a value that is no number. Each is reported by its own text, while the
    // import still ends with version 1.
    text.insert(at, "[Optionen]\r\nvtpfad=/tmp/anderswo\r\nLKra=1 x\r\n");
    // The position is searched only now, because the first insertion has shifted the text. The
    // section name contains "../../" and is reported as an invalid section.
    text.insert(text.find("---Pr\xFC" "fung---"), "--v0../../x--\r\n1=16|Mei\r\n");
    writeText(backup(), text);
    const BackupImportResult r = ImportDataBackup(ctx, backup(), false, 0);
    EXPECT_EQ(r.version, 1);
    EXPECT_NE(r.message.find("Ung\xFCltige Statistikzeile \xFC" "bergangen: [Optionen]"), std::string::npos);
    EXPECT_NE(r.message.find("bergangen: vtpfad=/tmp/anderswo"), std::string::npos);
    EXPECT_NE(r.message.find("bergangen: LKra=1 x"), std::string::npos);
    EXPECT_NE(r.message.find("Ung\xFCltiger Statistikabschnitt"), std::string::npos);
    tnewinifile stat(data / "mehr.vt");
    EXPECT_FALSE(stat.SectionExists("Optionen"));
    EXPECT_EQ(stat.ReadString("Mon" + std::to_string(Date(2024, 3, 1)), "LMei", ""), "2 1 0");
}

TEST_F(ExportBackup, StatisticsAreImportedOnlyWithBothDatesReadable)
{
    ASSERT_TRUE(ExportDataBackup(ctx, backup(), nullptr, false));
    const std::string text = readText(backup());
    // Returns a changed copy, so the cases do not build on each other. The search includes the
    // preceding line break to match a key only at the start of a line; at + 2 skips that break,
    // and the rest resumes at the line's own end.
    const auto replaceLine = [&text](const std::string& key, const std::string& line) {
        const std::size_t at = text.find("\r\n" + key + "=");
        EXPECT_NE(at, std::string::npos) << key;
        return text.substr(0, at + 2) + line + text.substr(text.find("\r\n", at + 2));
    };
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
    };
    // 0 counts as a readable date, whereas a negative number does not. The last case keeps a line
    // in place but renames its key, so BisDatum is missing altogether.
    const Case cases[] = {
        {"as exported", text, true},
        {"start date 0", replaceLine("VonDatum", "VonDatum=0"), true},
        {"start date unreadable", replaceLine("VonDatum", "VonDatum=abc"), false},
        {"start date negative", replaceLine("VonDatum", "VonDatum=-3"), false},
        {"end date empty", replaceLine("BisDatum", "BisDatum="), false},
        {"end date missing", replaceLine("BisDatum", "Bis=5"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeText(backup(), c.text);
        const BackupImportResult r = ImportDataBackup(ctx, backup(), false, 0);
        EXPECT_EQ(r.message.find("Von- oder Bis-Datum in Statistik fehlerhaft") == std::string::npos, c.accepted)
            << r.message;
        EXPECT_EQ(r.version == 1, c.accepted) << r.message;
    }
}

TEST_F(ExportBackup, OverlappingTimetablesStopTheImport)
{
    // The value 3 has bits 0 and 1 set, making both plans active. They overlap from 1 February to
    // 31 March 2024.
    const std::string text = "---Inidaten---\r\nVersion=1\r\nAktuelleplaene=3\r\nPlan0=schule.kn\r\nVon0=" +
                             std::to_string(Date(2023, 9, 1)) + "\r\nBis0=" + std::to_string(Date(2024, 3, 31)) +
                             "\r\nPlan1=schule.kn\r\nVon1=" + std::to_string(Date(2024, 2, 1)) + "\r\nBis1=" +
                             std::to_string(Date(2024, 7, 31)) + "\r\nVertretungspfad=daten\r\n---Statistik---\r\n";
    // Repaired, the second timetable starts after the first: the overlap is still reported.
    writeText(backup(), text);
    const BackupImportResult r = ImportDataBackup(ctx, backup(), false, 0);
    EXPECT_EQ(r.version, -1);
    EXPECT_NE(r.message.find("Fehler in der Stundenplanzuordnung"), std::string::npos);

    std::vector<tstundenplaninfo> table(2);
    table[0].Von = 10;
    table[0].Bis = 20;
    table[1].Von = 15;
    table[1].Bis = 30;
    std::uint32_t active = 3;
    // True means an overlap was found, even though it has been repaired: days 15 to 20 belonged to
    // both, so the second start moves to 20 + 1 = 21. Both bits of the active mask stay set, and
    // the second call finds 10 to 20 and 21 to 30 apart and returns false.
    EXPECT_TRUE(ResolveTimetableOverlaps(table, true, active));
    EXPECT_EQ(table[1].Von, 21);
    EXPECT_EQ(active, 3u);
    EXPECT_FALSE(ResolveTimetableOverlaps(table, true, active));

    // A missing plan file asks for a replacement; without one the timetable stays inactive.
    fs::remove(folder.path() / "schule.kn");
    writeText(backup(), "---Inidaten---\r\nVersion=1\r\nAktuelleplaene=1\r\nPlan0=schule.kn\r\n---Statistik---\r\n");
    ScriptedDialogs dialogs;
    dialogs.answer(Button::Ok, "wurde nicht gefunden");
    const BackupImportResult missing = ImportDataBackup(ctx, backup(), false, 0);
    EXPECT_NE(missing.message.find("schule.kn nicht vorhanden"), std::string::npos);
}
