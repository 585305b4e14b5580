/*
 * Checks how the plan text reader moves through a file: it accepts or refuses the header, then
 * takes week data, base data and placements in that order. The first letters of a tag choose the
 * kind of line, and the phase reached so far decides whether it is read, ignored or reported. A
 * refused or unloadable file gives false and an empty plan, while missing week data is filled with
 * a default. The tests also cover what the reader does outside the plan, namely the program state,
 * the dialogs and the message list.
 */
#include "plan_builder.h"
#include "planfile_test_support.h"

#include "planfile/plan_text_format.h"
#include "planfile/plan_text_reader.h"

#include "plandata/tdaten2.h"

#include "support/temp_dir.h"

#include <memory>

namespace planfile_tests {
namespace {

using namespace korva;

// Several tests read more than once into the same plan, so they also show that a new read clears
// what the last one left.
class PlanFileReaderPhases : public PlanFileTest {
protected:
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
};

TEST_F(PlanFileReaderPhases, AHeaderAloneOrNoLineAtAllGivesTheDefaultWeek)
{
    for (const std::string& text : {PlanFileHeaderLine() + "\r\n", std::string()}) {
        // Reset for each text, so that the check for true below proves that this read set it.
        programState().Grossklein = false;
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanText(*plan, text, &messages)) << text;
        EXPECT_EQ(plan->TageZahl, 5);
        EXPECT_EQ(plan->StundenProTag, 10);
        // 5 days of 10 lessons.
        EXPECT_EQ(plan->SlotZahl, 50);
        EXPECT_TRUE(HasMessage(messages, "Fehlende Tag- und Stundenangaben werden durch Standardwerte ersetzt"));
        EXPECT_TRUE(programState().Grossklein) << "short names are case-sensitive after a text plan was read";
        EXPECT_NE(plan->timeGrid(0), nullptr);
    }
}

TEST_F(PlanFileReaderPhases, AFileWithoutHeaderIsRefusedAndLeavesTheSamePlanEmpty)
{
    // The plan is filled first, so the zero counts below prove that a refused read clears it. This
    // counts for the first case; the later ones start from a plan already emptied.
    BuildFullPlan(*plan);
    struct Case {
        const char* text;
    };
    // The near misses are a header without its colon and one that stops right after it. A lone
    // line break is refused too, although a text of no characters at all is accepted in the test
    // above.
    const Case cases[] = {
        {"\"L1\",\"Ab\"\r\n"},
        {"---------- KORVA2-Stundenplan ---------- Version 430\r\n"},
        {"\r\n"},
        {"---------- KORVA2-Stundenplan ---------- Version:"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> messages;
        EXPECT_FALSE(ReadPlanText(*plan, c.text, &messages)) << c.text;
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(plan->LehrerZahl, 0);
        EXPECT_EQ(plan->EinheitenZahl, 0);
    }
    // Any version number and line ends of CR, LF or CR LF are read alike.
    EXPECT_TRUE(ReadPlanText(*plan, std::string(kPlanFileHeader) + "17 --\n\"L1\",\"Ab\"\r\"L2\",\"Cd\"\n", nullptr));
    // Two teachers prove that the single CR after the first L line ended it.
    EXPECT_EQ(plan->LehrerZahl, 2);
}

TEST_F(PlanFileReaderPhases, AFileThatCannotBeLoadedGivesFalseAndAnEmptyPlan)
{
    BuildFullPlan(*plan);
    testing_support::TempDir dir;
    std::vector<std::string> messages;
    EXPECT_FALSE(ReadPlanTextFile(*plan, dir / "fehlt.BAL", &messages));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(plan->LehrerZahl, 0);
    // A failed load does not get the default week of 5 days and 10 lessons; the sizes stay 0.
    EXPECT_EQ(plan->TageZahl, 0);
    EXPECT_EQ(plan->StundenProTag, 0);
    EXPECT_FALSE(ReadPlanTextFile(*plan, dir.path(), &messages)) << "a folder";
}

TEST_F(PlanFileReaderPhases, TheFirstLetterOfTheTagChoosesTheLineKindByPhase)
{
    struct Case {
        std::vector<std::string> lines;
        std::string message; // "" = none at all
        int wishTables;
        int classes;
    };
    // A placement line, which moves the reader into the placement phase. No class zz exists here,
    // so it also gives a "Falsches" message of its own.
    const std::string placed = "\"PKS\",\"zz\"";
    // Known kinds that come too late are either reported as out of order (QQ, K) or ignored
    // without a message (T, S, E, TR). An unknown letter such as N gives the same message in both
    // phases. The counts show that tag numbers do not size the tables: QQ3 and K7 add one entry
    // each.
    const Case cases[] = {
        {{"\"QQ3\",\"frueh\""}, "", 1, 0},
        {{placed, "\"QQ3\",\"frueh\""}, "QQ3 Fehler in der Reihenfolge", 0, 0},
        {{"\"N1\",\"x\""}, "N1 Ung\xFCltige Kennung", 0, 0},
        {{placed, "\"N1\",\"x\""}, "N1 Ung\xFCltige Kennung", 0, 0},
        {{placed, "\"K7\",\"7a\""}, "K7 Fehler in der Reihenfolge", 0, 0},
        {{"\"K7\",\"7a\""}, "", 0, 1},
        {{placed, "\"T1\",\"Mo\"", "\"S1\",\"1\"", "\"E1\",\"G\"", "\"TR11\""}, "", 0, 0},
        {{"\"K1\",\"7a\"", "\"W\",,\"spaet\"", "\"WX\""}, "", 0, 1},
        {{"\"WX\",\"x\""}, "WX Ung\xFCltige Kennung", 0, 0},
        {{"\"ML\",\"x\"", "\"MP\",\"6\""}, "", 0, 0},
        {{"\"x1\""}, "x1 Ung\xFCltige Kennung", 0, 0},
        {{",\"L1\",\"leeres erstes Feld\"", "", "unquoted"}, "", 0, 0},
    };
    for (const Case& c : cases) {
        std::string text = PlanFileText({});
        for (const std::string& line : c.lines)
            text += line + "\r\n";
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanText(*plan, text, &messages));
        DropEndOfFileNotice(messages);
        std::vector<std::string> own; // without the default-week notice
        // The default week is announced because these texts have no week lines, and "Falsches"
        // comes from the zz line above. Neither belongs to the case being tested.
        for (const std::string& m : messages)
            if (m.find("Standardwerte") == std::string::npos && m.find("Falsches") == std::string::npos)
                own.push_back(m);
        // Without an expected message the list has to be empty. With one, only its presence is
        // checked, so further messages would not fail the case.
        if (c.message.empty()) {
            EXPECT_TRUE(own.empty()) << c.lines[0] << ": " << testing::PrintToString(own);
        } else {
            EXPECT_TRUE(HasMessage(own, c.message)) << c.lines[0] << ": " << testing::PrintToString(own);
        }
        EXPECT_EQ(plan->ZeitwunschtabellenZahl, c.wishTables) << c.lines[0];
        EXPECT_EQ(plan->KlassenZahl, c.classes) << c.lines[0];
    }
}

TEST_F(PlanFileReaderPhases, APlacementLineBeforeTheBaseDataEndsTheWeekLines)
{
    // A "P" alone switches to the placement phase and is reported; the S line after it is
    // ignored, and the week is completed at the end.
    auto r = ReadLines(*plan, {"\"T1\",\"Mo\",\"Montag\",\"VVVV\"", "\"P\",\"x\"", "\"S1\",\"1\"", "\"L1\",\"Ab\""});
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(HasMessage(r.messages, "P Ung\xFCltige Kennung"));
    EXPECT_TRUE(HasMessage(r.messages, "L1 Fehler in der Reihenfolge"));
    EXPECT_TRUE(HasMessage(r.messages, "Fehlende Tag- und Stundenangaben werden durch Standardwerte ersetzt"));
    // The T line was read before the P, but one day without lesson lines is no full week, so the
    // default 5 times 10 slots apply.
    EXPECT_EQ(plan->SlotZahl, 50);
    EXPECT_EQ(plan->LehrerZahl, 0);
}

TEST_F(PlanFileReaderPhases, TheAmbiguityNoticeIsShownOnlyInTheTimetablePlanner)
{
    // Dir is both a teacher and special hour 21, so the room line can mean either.
    const std::initializer_list<std::string> lines = {
        "\"L1\",\"Dir\"", "\"R1\",\"R1\"", "\"X21\",\"Dir\",\"Direktion\",\"R\"",
        "\"PRS\",\"R1\",\"Dir\"",
    };
    programState().ProgrammArt = 2;
    auto r = ReadLines(*plan, lines);
    EXPECT_TRUE(dialogs.messages().empty()) << "the substitution planner only collects it";
    // Special hours are stored as negative numbers, so -21 stands for the X21 line and a positive
    // value would be a teacher.
    EXPECT_EQ(plan->Raeume[1]->Belegung[1].Lehrer, -21) << "the teacher does not use the room";

    programState().ProgrammArt = 1;
    dialogs.answer(platform::Button::Ok, "Wegen gleicher K\xFCrzel gibt es Uneindeutigkeiten.");
    r = ReadLines(*plan, lines);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const std::string& text = dialogs.messages()[0].text;
    EXPECT_NE(text.find("\rMo1 Raumplan R1: Dir kann Lehrkraft oder Sonderstunde sein. Wird als Sonderstunde eingetragen."),
              std::string::npos)
        << text;
}

TEST_F(PlanFileReaderPhases, TooManyProblemsAreCutShort)
{
    std::string text = PlanFileText({});
    // N is unknown in every phase, so each line would give one message, 6000 in all, if the list
    // were not cut.
    for (int i = 0; i < 6000; ++i)
        text += "\"N" + std::to_string(i) + "\"\r\n";
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanText(*plan, text, &messages));
    EXPECT_LE(messages.size(), 5002u);
    EXPECT_EQ(messages.back(), "Weitere Fehlermeldungen werden nicht angezeigt");
}

} // namespace
} // namespace planfile_tests
