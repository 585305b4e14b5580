/*
 * Checks the text that BuildPlanText makes from a plan and the file that WritePlanTextFile makes
 * from that text. Some tests split the text with linesOf and look at single fields; others read it
 * back with ReadPlanText into a second plan and compare the two, so writer and reader are held to
 * the same format. A PlanFileSettings value decides whether remarks and pupil names are scrambled
 * and whether pupils are written. The last test shows that these settings are filled from the
 * global program state.
 */
#include "plan_builder.h"
#include "plan_compare.h"
#include "planfile_test_support.h"

#include "planfile/plan_text_fields.h"
#include "planfile/plan_text_writer.h"

#include "plandata/entity_kinds.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/pupils.h"
#include "plandata/program_settings.h"
#include "plandata/scrambler.h"
#include "plandata/tdaten2.h"
#include "plandata/time_wishes.h"

#include "support/temp_dir.h"

#include <filesystem>
#include <memory>

namespace planfile_tests {
namespace {

using namespace korva;

// The lines of a text whose tag begins with the prefix, split into fields.
std::vector<std::vector<std::string>> linesOf(const std::string& text, std::string_view prefix)
{
    // The prefix test is a plain comparison of first characters: T also finds TR lines, and L1
    // would also find L10. The results count from 0 while LineFields counts from 1, so element 0
    // is the tag.
    std::vector<std::vector<std::string>> out;
    std::string_view rest = text;
    LineFields f;
    while (!rest.empty()) {
        const size_t end = rest.find("\r\n");
        const std::string_view line = rest.substr(0, end);
        // Without a further line end the rest is cleared by hand. Adding 2 to npos would wrap
        // round to 1 and go on reading from the second character.
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 2);
        SplitLineFields(line, f);
        if (f.count == 0 || f[1].substr(0, prefix.size()) != prefix)
            continue;
        std::vector<std::string> fields;
        // The fields are copied into strings because f is filled anew for each line.
        for (int n = 1; n <= f.count; ++n)
            fields.emplace_back(f[n]);
        out.push_back(fields);
    }
    return out;
}

// Scrambling is off by default here so that the tests can compare remarks and names in plain text;
// those that need it switch it on.
class PlanFileWriter : public PlanFileTest {
protected:
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    PlanFileSettings settings;
    PlanFileWriter()
    {
        settings.scrambleRemarks = false;
        settings.scramblePupilNames = false;
    }
};

// Shows what is written even when nothing has been entered: five days, ten periods and the special
// hours 0 to 20, hence 21 X lines.
TEST_F(PlanFileWriter, AnEmptyPlanWritesItsFrameLines)
{
    const std::string text = BuildPlanText(*plan, settings);
    EXPECT_EQ(text.substr(0, 50), kPlanFileHeader);
    // This has to be 0 for the next count to mean days alone, since the prefix T matches TR as
    // well.
    EXPECT_EQ(linesOf(text, "TR").size(), 0u) << "no time grids beyond grid 0";
    EXPECT_EQ(linesOf(text, "T").size(), 5u);
    EXPECT_EQ(linesOf(text, "S").size(), 10u);
    const auto x = linesOf(text, "X");
    ASSERT_EQ(x.size(), 21u);
    EXPECT_EQ(x[0][0], "X0") << "special hour 0 is always written";
    EXPECT_EQ(linesOf(text, "WI").size(), 0u);
    EXPECT_EQ(linesOf(text, "MP")[0], (std::vector<std::string>{"MP", "5"}));
    EXPECT_EQ(linesOf(text, "WP")[0], (std::vector<std::string>{"WP", "0", "0"}));
    // Holds only if the first LF in the text belongs to the first CR LF. A lone LF before it would
    // be found earlier, and a text without line ends fails too, as npos + 1 is 0.
    EXPECT_EQ(text.find('\n') , text.find("\r\n") + 1) << "CR LF line ends";
}

// Teacher 1 has only a remark, teacher 2 a wish at a place without slot and teacher 3 a real wish.
// One LB line and one LQ line must result, and no LC line.
TEST_F(PlanFileWriter, OptionalLinesAreWrittenOnlyWhenTheyHoldSomething)
{
    ASSERT_TRUE(AddTeacher(*plan, "Ab"));
    ASSERT_TRUE(AddTeacher(*plan, "Cd"));
    ASSERT_TRUE(AddTeacher(*plan, "Ef"));
    plan->Lehrer[1]->Bemerkung = "nur Bemerkung";
    plan->Lehrer[1]->UPZ = 12;
    // A wish at a pair without slot is no wish.
    plan->Lehrer[2]->Zeitwuensche[6][1] = 7;
    // The value 9 is the one place that differs in the wish text checked below; its other nine
    // places hold 3.
    SetTimeWish(*plan, EntityKind::Teachers, 3, 2, 1, 9);
    ASSERT_TRUE(AppendPupil(*plan));
    plan->Schueler[1]->Name = "Kurz";

    const std::string text = BuildPlanText(*plan, settings);
    const auto lb = linesOf(text, "LB");
    ASSERT_EQ(lb.size(), 1u);
    EXPECT_EQ(lb[0], (std::vector<std::string>{"LB1", "Ab", "nur Bemerkung"}));
    const auto lq = linesOf(text, "LQ");
    ASSERT_EQ(lq.size(), 1u) << "Cd has its wish at Saturday, which has no slot";
    EXPECT_EQ(lq[0][0], "LQ3");
    EXPECT_EQ(lq[0][2], "3933333333") << "wishes above +6 are written 9";
    EXPECT_EQ(linesOf(text, "L1")[0][6], "12,000");
    EXPECT_EQ(linesOf(text, "LC").size(), 0u);
    EXPECT_EQ(linesOf(text, "D").size(), 1u);

    // Writes the same plan again with other settings, so each difference from the first text comes
    // from the settings alone.
    settings.writePupils = false;
    settings.scrambleRemarks = true;
    const std::string scrambled = BuildPlanText(*plan, settings);
    EXPECT_EQ(linesOf(scrambled, "D").size(), 0u);
    const auto slb = linesOf(scrambled, "LB");
    ASSERT_EQ(slb[0].size(), 3u);
    EXPECT_NE(slb[0][2], "nur Bemerkung");
    // A changed text could also be a damaged one, so the remark is unscrambled again and must
    // match the original.
    EXPECT_EQ(UnscrambleText(0, 1, slb[0][2]), "nur Bemerkung");
    // The first value of the WP line follows scrambleRemarks; the second stays 0 because pupil
    // names are still written plainly.
    EXPECT_EQ(linesOf(scrambled, "WP")[0], (std::vector<std::string>{"WP", "1", "0"}));
}

// An hour value of 25 is written as 25,000 with a decimal comma and must come back as 25, not as
// 25000. The negative account shows that the sign survives in both directions.
TEST_F(PlanFileWriter, TeacherValuesAreWholeHoursInMemoryAndThousandthsInTheFile)
{
    ASSERT_TRUE(AddTeacher(*plan, "Ab"));
    TLehrer& t = *plan->Lehrer[1];
    t.UPZ = 25;
    t.Arbeitszeitkonto = -2;
    t.AbzugSumme = 4;
    const std::string text = BuildPlanText(*plan, settings);
    // The copy is needed: linesOf returns a temporary, and a reference to its first element would
    // dangle after this statement.
    const auto l = linesOf(text, "L1")[0];
    EXPECT_EQ(l[6], "25,000");
    EXPECT_EQ(l[10], "-2,000");
    EXPECT_EQ(l[36], "4,000");
    EXPECT_EQ(t.UPZ, 25) << "the plan is not changed by writing";
    auto copy = std::make_unique<tdaten2>();
    ASSERT_TRUE(ReadPlanText(*copy, text, nullptr));
    EXPECT_EQ(copy->Lehrer[1]->UPZ, 25);
    EXPECT_EQ(copy->Lehrer[1]->Arbeitszeitkonto, -2);
    EXPECT_EQ(copy->Lehrer[1]->AbzugSumme, 4);
}

// A quote ends a field and a line break ends a line, so neither can be written as it is. The quote
// becomes an apostrophe, and CR and LF become one space each, which explains the two spaces in the
// remark. The texts are thus changed for good, but the fields behind them keep their places.
TEST_F(PlanFileWriter, QuotesAndLineBreaksInTextsDoNotShiftTheFields)
{
    ASSERT_TRUE(AddTeacher(*plan, "Ab"));
    plan->Lehrer[1]->Name = "O\"Neil";
    plan->Lehrer[1]->Bemerkung = "erste Zeile\r\nzweite";
    plan->Lehrer[1]->UPZ = 7;
    const std::string text = BuildPlanText(*plan, settings);
    auto copy = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanText(*copy, text, &messages));
    EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
    EXPECT_EQ(copy->Lehrer[1]->Name, "O'Neil");
    EXPECT_EQ(copy->Lehrer[1]->Bemerkung, "erste Zeile  zweite");
    EXPECT_EQ(copy->Lehrer[1]->UPZ, 7) << "the fields after the name are where they belong";
}

TEST_F(PlanFileWriter, LargeGroupsContinueInFurtherLines)
{
    for (int i = 1; i <= 120; ++i)
        ASSERT_TRUE(AddTeacher(*plan, "T" + std::to_string(i)));
    ASSERT_TRUE(plan->Lehrergruppen.append(plan->LehrergruppenZahl));
    TKLRGruppe& g = *plan->Lehrergruppen[1];
    g.Art = 2;
    g.Name = "Alle";
    // Members count from 1, so a filler takes index 0. The list, the set and Anzahl must describe
    // the same 120 teachers, because the group is compared as a whole after reading.
    g.Mitglieder.assign(1, 0);
    for (std::uint16_t i = 1; i <= 120; ++i) {
        g.Mitglieder.push_back(i);
        IncludeSetMember(i, g.Menge);
    }
    g.Anzahl = 120;
    const std::string text = BuildPlanText(*plan, settings);
    const auto lines = linesOf(text, "LG");
    ASSERT_EQ(lines.size(), 3u);
    // With at most 50 fields in a line, tags included, 120 members cannot fit into two lines. The
    // reader has to join the three lines into one group again.
    for (const auto& line : lines)
        EXPECT_LE(line.size(), 50u);
    auto copy = std::make_unique<tdaten2>();
    ASSERT_TRUE(ReadPlanText(*copy, text, nullptr));
    ASSERT_EQ(copy->LehrergruppenZahl, 1);
    EXPECT_EQ(*copy->Lehrergruppen[1], g);
}

TEST_F(PlanFileWriter, AFileIsReplacedWholeAndReadsBack)
{
    BuildFullPlan(*plan);
    testing_support::TempDir dir;
    const auto file = dir / "Schule.BAL";
    // The old content must be gone completely afterwards; the comparison with BuildPlanText would
    // fail if any of it remained.
    testing_support::writeFile(file, "alter Inhalt");
    ASSERT_TRUE(WritePlanTextFile(*plan, file, settings));
    EXPECT_EQ(testing_support::readFile(file), BuildPlanText(*plan, settings));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary file is left behind";

    auto copy = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanTextFile(*copy, file, &messages));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(DescribePlanDifferences(*plan, *copy), "");

    // A missing directory and an empty path must be reported by the return value.
    EXPECT_FALSE(WritePlanTextFile(*plan, dir / "fehlt" / "x.BAL", settings));
    EXPECT_FALSE(WritePlanTextFile(*plan, std::filesystem::path(), settings));
}

// ReadPlanText is given no settings, so whatever it needs to restore the remarks and names must
// come from the text itself. The two searches prove something only while BuildFullPlan puts these
// words into the plan.
TEST_F(PlanFileWriter, ScrambledRemarksAndNamesReadBackUnchanged)
{
    BuildFullPlan(*plan);
    settings.scrambleRemarks = true;
    settings.scramblePupilNames = true;
    const std::string text = BuildPlanText(*plan, settings);
    EXPECT_EQ(text.find("Fachbetreuung"), std::string::npos);
    EXPECT_EQ(text.find("Yilmaz"), std::string::npos);
    auto copy = std::make_unique<tdaten2>();
    ASSERT_TRUE(ReadPlanText(*copy, text, nullptr));
    EXPECT_EQ(DescribePlanDifferences(*plan, *copy), "");
}

TEST_F(PlanFileWriter, TheProgramSettingsDecideHowTheFileIsWritten)
{
    // Crypt and CryptS get opposite values, so a mix-up of remarks and pupil names would show.
    programState().Settings.Crypt = false;
    programState().Settings.CryptS = true;
    programState().Settings.schuelerabspeichern = false;
    programState().Kernstundengrenze = 3;
    const PlanFileSettings s = CurrentPlanFileSettings();
    EXPECT_FALSE(s.scrambleRemarks);
    EXPECT_TRUE(s.scramblePupilNames);
    EXPECT_FALSE(s.writePupils);
    EXPECT_EQ(s.coreHourLimit, 3);
    // programState() outlives this test, so Settings is put back to its defaults for whatever runs
    // next in the same process.
    programState().Settings = ProgramSettings();
}

} // namespace
} // namespace planfile_tests
