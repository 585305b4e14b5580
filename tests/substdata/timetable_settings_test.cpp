/*
 * Turns phase days, the timetable list and the school year into settings text and back, and checks
 * both directions. The tests fill the fixture's context, save it, compare the stored text exactly,
 * and in the larger cases load it into a second context to compare the values. All of them share
 * one ini object that the fixture owns and the contexts only point to. Days inside a phase are
 * numbered from 1, starting at Phasenbeginn, so a reader needs the same phase base as the writer.
 */
#include "subst_fixture.h"

#include "plandata/ini_file.h"
#include "substdata/day_numbers.h"
#include "substdata/timetable_settings.h"
#include "substdata/timetables.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace korva;
using namespace subst_tests;
using platform::Button;
using testing_support::readFile;
using testing_support::ScriptedDialogs;

namespace fs = std::filesystem;

namespace {

class TimetableSettings : public SubstTest {
protected:
    TimetableSettings()
    {
        ini = tnewinifile::CreateEmpty(folder / "vertret0.ini");
        ctx.VertretIni = ini.get();
        ctx.Programmordner = folder.path();
        TSchuljahr& s = ctx.Schuljahr;
        s.von = Date(2023, 8, 1);
        s.bis = Date(2024, 2, 16);
        s.Phasenbeginn = s.von;
        s.Phasenende = s.von + 199; // 200 days
    }
    // Joins a section's lines in stored order, so that one comparison also catches stray keys and
    // a changed order.
    std::string section(const std::string& name) const
    {
        std::vector<std::string> lines;
        ini->ReadSectionValues(name, lines);
        std::string text;
        for (const auto& l : lines)
            text += l + "\n";
        return text;
    }
    std::unique_ptr<tnewinifile> ini;
};

} // namespace

TEST_F(TimetableSettings, PhaseDaysTexts)
{
    const TSchuljahr& s = ctx.Schuljahr;
    // The flag decides both the start and the change: true adds days 1 to count to an empty set,
    // false takes them out of a full one.
    auto setOf = [&](int count, bool first) {
        TAuswahlMenge set;
        if (!first)
            FillSet(set);
        for (int i = 0; i < count; ++i)
            AssignSetMember(static_cast<std::size_t>(i + 1), set, first);
        return set;
    };
    EXPECT_EQ(FormatPhaseDaysText(nullptr, s, setOf(0, false)), "@");
    const std::string ten = FormatPhaseDaysText(nullptr, s, setOf(10, true));
    EXPECT_EQ(ten, "010823|020823|030823|040823|050823|060823|070823|080823|090823|100823|");
    // A nearly full set is written as its exceptions: "@@-|" followed by the missing days.
    const std::string allBut = FormatPhaseDaysText(nullptr, s, setOf(10, false));
    EXPECT_EQ(allBut, "@@-|" + ten);
    // 5 August 2023 is a Saturday, which the plan's week does not have.
    const std::string weekdays = FormatPhaseDaysText(&plan(), s, setOf(10, true));
    EXPECT_EQ(weekdays.find("050823"), std::string::npos) << "with a plan only its weekdays count";

    for (const std::string& text : {ten, allBut}) {
        TAuswahlMenge back;
        ParsePhaseDaysText(s, text, back);
        EXPECT_EQ(FormatPhaseDaysText(nullptr, s, back), text);
    }
}

TEST_F(TimetableSettings, PhaseDatesWithAndWithoutYear)
{
    TSchuljahr& s = ctx.Schuljahr;
    // Both ends count, so the phase has 366 days, 1 August 2023 to 31 July 2024. Each day and
    // month then occurs once, and a date without a year has a single match: "0102" can only be 1
    // February 2024.
    s.Phasenende = s.Phasenbeginn + 365;
    struct Case {
        const char* text;
        std::int32_t date; // 0: nothing set
    };
    // Year "00" counts as no year given, so "010900" finds the same day as "0109".
    const Case cases[] = {
        {"010923|", Date(2023, 9, 1)},
        {"0109|", Date(2023, 9, 1)},
        {"0102|", Date(2024, 2, 1)},
        {"010900|", Date(2023, 9, 1)},
        {"010923", 0}, // a rest without "|" is ignored
        {"320123|", 0},
        {"xx0923|", 0},
        {"010722|", 0}, // before the phase base
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TAuswahlMenge set;
        ParsePhaseDaysText(s, c.text, set);
        if (c.date == 0) {
            EXPECT_TRUE(IsSetEmpty(set));
        } else {
            EXPECT_EQ(CountSetMembers(set, 0, 2047), 1u);
            // 1 September is 31 days after the phase base, which makes it member 32.
            EXPECT_TRUE(IsSetMember(static_cast<std::size_t>(c.date - s.Phasenbeginn + 1), set));
        }
    }
    TAuswahlMenge all;
    ParsePhaseDaysText(s, "@@-|0109|", all);
    EXPECT_FALSE(IsSetMember(static_cast<std::size_t>(Date(2023, 9, 1) - s.Phasenbeginn + 1), all));
    EXPECT_TRUE(IsSetMember(static_cast<std::size_t>(Date(2023, 9, 2) - s.Phasenbeginn + 1), all));
}

TEST_F(TimetableSettings, TheTimetableListInTheSettings)
{
    ctx.Stundenplaene[0].Dateiname = (folder / "plaene" / "herbst.BAL").string();
    ctx.Stundenplaene[0].Von = Date(2023, 9, 1);
    ctx.Stundenplaene[0].Bis = Date(2024, 1, 31);
    ctx.Stundenplaene[11].Dateiname = "/anderswo/fruehling.BAL";
    ctx.Stundenplaene[11].Aktiv = 1;
    // Slot 5 has no file name in the context, so these two keys are leftovers that saving has to
    // delete.
    ini->WriteString("Stundenplaene", "5", "alt.BAL");
    ini->WriteString("Stundenplaene", "von5", "1");
    ClearSet(ctx.Schuljahr.Phasentage[12]);
    AssignSetMember(3, ctx.Schuljahr.Phasentage[12], true);
    SavePlanListToSettings(ctx);

    EXPECT_EQ(ini->ReadString("Stundenplaene", "0", ""), "plaene/herbst.BAL") << "relative to the program folder";
    // The stored text may be relative or absolute: joining an absolute path replaces the folder,
    // and normalizing removes any "..". Index 11 uses the one-character key "b".
    EXPECT_EQ(fs::path(folder.path() / ini->ReadString("Stundenplaene", "b", "")).lexically_normal(),
              fs::path("/anderswo/fruehling.BAL"));
    // Bit i stands for slot i, here 1 + 2048 = 2049. Saving also refreshes the mask kept in the
    // context.
    EXPECT_EQ(ini->ReadInteger("Stundenplaene", "Aktuelle", 0), (1 << 0) | (1 << 11));
    EXPECT_EQ(ctx.AktivePlaene, (1u << 0) | (1u << 11));
    EXPECT_EQ(ini->ReadString("Stundenplaene", "5", "weg"), "weg") << "an entry without a file loses its keys";
    EXPECT_EQ(ini->ReadString("Stundenplaene", "von5", "weg"), "weg");
    EXPECT_EQ(ini->ReadString("Unterrichtsphasen", "Phase12", ""), "030823|");
    EXPECT_EQ(section("Unterrichtsphasen"), "Phase12=030823|\n") << "phases with every day are not written";

    SubstContext other;
    other.VertretIni = ini.get();
    other.Programmordner = folder.path();
    // The phase sets hold day numbers, not dates, so they mean the same days only with the same
    // Phasenbeginn.
    other.Schuljahr = ctx.Schuljahr;
    LoadPlanListFromSettings(other);
    EXPECT_EQ(other.Stundenplaene[0].Dateiname, ctx.Stundenplaene[0].Dateiname);
    EXPECT_EQ(other.Stundenplaene[0].Bis, Date(2024, 1, 31));
    EXPECT_TRUE(other.Stundenplaene[11].Aktiv);
    EXPECT_EQ(other.Stundenplaene[5].Bis, kOpenEnd);
    EXPECT_EQ(other.Schuljahr.Phasentage[12], ctx.Schuljahr.Phasentage[12]);

    // With the name cleared, a real save would delete key "0"; its old value proves that nothing
    // was written.
    ctx.Sandkastenmodus = true;
    ctx.Stundenplaene[0].Dateiname.clear();
    SavePlanListToSettings(ctx);
    EXPECT_EQ(ini->ReadString("Stundenplaene", "0", ""), "plaene/herbst.BAL") << "nothing in sandbox mode";
}

TEST_F(TimetableSettings, TheTimetableListFileRoundTripsByteIdentically)
{
    ctx.Stundenplaene[0].Dateiname = "/schule/herbst.BAL";
    ctx.Stundenplaene[0].Von = Date(2023, 9, 1);
    ctx.Stundenplaene[0].Bis = Date(2024, 1, 31);
    // The hex escape ends before "h", which is no hex digit. The single byte FC has to pass
    // through writing and reading unconverted.
    ctx.Stundenplaene[1].Dateiname = "fr\xFChling.BAL";
    ctx.Stundenplaene[1].Aktiv = 1;
    ctx.Stundenplaene[1].Von = Date(2024, 2, 1);
    ClearSet(ctx.Schuljahr.Phasentage[0]);
    AssignSetMember(10, ctx.Schuljahr.Phasentage[0], true);
    ASSERT_TRUE(SavePlanInfoFile(ctx));
    const std::string first = readFile(dataFile("planinfo.vt"));
    EXPECT_TRUE(first.starts_with("[Stundenplaene]\r\nAktuelle=3\r\n0=/schule/herbst.BAL\r\n"));
    EXPECT_NE(first.find("1=fr\xFChling.BAL\r\n"), std::string::npos) << "names as they are kept";

    // The second save goes to its own folder, so the first file stays as the reference.
    testing_support::TempDir elsewhere;
    SubstContext reader(1);
    reader.Schuljahr = ctx.Schuljahr;
    reader.Optionen.vtpfad = elsewhere.path();
    // Without the write permission SavePlanInfoFile would report success but leave no file to
    // compare.
    reader.Schreibrecht = true;
    ASSERT_TRUE(ReadPlanInfoFile(reader, dataFile("planinfo.vt")));
    EXPECT_EQ(reader.Stundenplaene[1].Dateiname, "fr\xFChling.BAL");
    EXPECT_EQ(reader.Stundenplaene[1].Bis, kOpenEnd);
    ASSERT_TRUE(SavePlanInfoFile(reader));
    EXPECT_EQ(readFile(elsewhere / "planinfo.vt"), first);
    EXPECT_FALSE(ReadPlanInfoFile(reader, dataFile("fehlt.vt")));
}

TEST_F(TimetableSettings, AnUnwritableTimetableListIsWarnedAbout)
{
    // This folder is never created, so the file cannot be written there.
    ctx.Optionen.vtpfad = folder.path() / "fehlt";
    ScriptedDialogs dialogs;
    dialogs.answer(Button::Ok, "Die Stundenplanliste");
    EXPECT_FALSE(SavePlanInfoFile(ctx));
    ctx.Schreibrecht = false;
    EXPECT_TRUE(SavePlanInfoFile(ctx)) << "a read-only workstation writes nothing and has nothing to report";
}

TEST_F(TimetableSettings, HolidaysAreRenumberedOnSaving)
{
    TSchuljahr& s = ctx.Schuljahr;
    s.Fvon[2] = Date(2023, 10, 30);
    s.Fbis[2] = Date(2023, 11, 3);
    s.Fvon[5] = Date(2023, 12, 23);
    s.Fbis[5] = Date(2024, 1, 5);
    s.Fvon[7] = Date(2024, 2, 12); // no end: not valid
    // Leftovers of a longer list: the numbers behind the two valid holidays must go as well.
    for (const char* stale : {"Fvon3", "Fbis3", "Fvonv", "Fbisv"})
        ini->WriteInteger("Schuljahr", stale, 1);
    SaveSchoolYear(ctx);
    // The valid holidays 2 and 5 move up to 1 and 2, and number 7 is dropped for want of an end.
    EXPECT_EQ(section("Schuljahr"),
              "von=" + std::to_string(s.von) + "\nbis=" + std::to_string(s.bis) +
                  "\nFvon1=" + std::to_string(s.Fvon[2]) + "\nFbis1=" + std::to_string(s.Fbis[2]) +
                  "\nFvon2=" + std::to_string(s.Fvon[5]) + "\nFbis2=" + std::to_string(s.Fbis[5]) + "\n");

    SubstContext other;
    other.VertretIni = ini.get();
    LoadSchoolYear(other);
    EXPECT_EQ(other.Schuljahr.Fvon[1], s.Fvon[2]);
    EXPECT_EQ(other.Schuljahr.Fbis[3], kOpenEnd);
    // Loading alone has to make the holidays count, as no BuildHolidaySet call follows it here. 1
    // November lies within 30 October to 3 November.
    EXPECT_FALSE(IsSchoolDay(other, Date(2023, 11, 1)));
    EXPECT_TRUE(IsSchoolDay(other, Date(2023, 11, 6)));
}

TEST_F(TimetableSettings, ASchoolYearEndingBeforeItStartsIsMended)
{
    ini->WriteInteger("Schuljahr", "von", Date(2023, 8, 1));
    ini->WriteInteger("Schuljahr", "bis", Date(2023, 7, 1));
    LoadSchoolYear(ctx);
    // The wrong end is replaced by one counted from the fixture's current day, not from the stored
    // start.
    EXPECT_EQ(ctx.Schuljahr.bis, today + 180);
}
