/*
 * Checks the text lists that the analysis code builds from a small plan: list tags, possible and
 * forced days, numbered evaluations, parameter tests, urgent units and hours per subject. Most
 * tests change a few teachers, classes or units, run one analysis and compare the text, colour or
 * tag of the lines it returns. The wish list and the SetzTests value are reached without the plan,
 * so the fixture resets them around each test. A table at the end sends single warnings through
 * one common check: each line must name its subject and say what to change.
 */
#include "checks/teaching_analysis.h"

#include "checks_fixture.h"

#include "distribution/teacher_wishes.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/hour_counts.h"
#include "plandata/program_state.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace checks_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Drops colours and tags so that a whole list can be compared by its texts; tests that care about
// the other fields read the lines directly.
std::vector<std::string> textsOf(const AnalysisLines& lines)
{
    std::vector<std::string> out;
    for (const AnalysisLine& l : lines)
        out.push_back(l.text);
    return out;
}

// A tag packs two references into 32 bits: index1 in bits 0 to 11, index2 in bits 12 to 23, kind1
// from bit 24 and kind2 from bit 28. Decoding has to give back the same four values.
TEST(ListTags, EncodeAndDecodeBothReferences)
{
    struct Case {
        int kind1;
        std::size_t index1;
        int kind2;
        std::size_t index2;
        const char* text;
        bool whole;
        bool zeroed; // a blank line names nothing at all
    };
    // The index 4095 is the largest that fits twelve bits: 4095 * 4096 + 12 = 16773132, still
    // below 1 << 24, so it does not run into kind1. An index of 4096 would.
    const std::vector<Case> cases = {
        {ListTagKind::Class, 12, ListTagKind::Teacher, 4095, "x", true, false},
        {ListTagKind::Coupling, 299, ListTagKind::None, 0, "x", true, false},
        {ListTagKind::None, 0, ListTagKind::Teacher, 7, "x", true, false},
        {ListTagKind::Class, 0, ListTagKind::None, 0, "x", false, false}, // a kind without an index names nothing
        {ListTagKind::Teacher, 3, ListTagKind::None, 0, "   ", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind1) + "/" + std::to_string(c.index1));
        const std::uint32_t tag = EncodeListTag(c.kind1, c.index1, c.kind2, c.index2);
        // The expected tag is worked out from the bit positions, not by a round trip, so encoder
        // and decoder cannot change the layout together unnoticed.
        EXPECT_EQ(tag, c.index1 + (std::uint32_t(c.kind1) << 24) + (std::uint32_t(c.kind2) << 28) + c.index2 * 4096);
        ListTagRefs refs;
        EXPECT_EQ(DecodeListTag(c.text, tag, refs), c.whole);
        if (c.whole) {
            EXPECT_EQ(refs.kind1, c.kind1);
            EXPECT_EQ(refs.index1, c.index1);
            EXPECT_EQ(refs.kind2, c.kind2);
            // For a row that is neither whole nor zeroed, such as a class with index 0, just the
            // return value is checked; what refs then holds is left open.
            EXPECT_EQ(refs.index2, c.index2);
        } else if (c.zeroed) {
            EXPECT_EQ(refs.kind1 + refs.kind2, 0);
            EXPECT_EQ(refs.index1 + refs.index2, 0u);
        }
    }
    ListTagRefs refs;
    // Tag 0 decodes to nothing even when the line has text, which is what a line without a
    // reference carries.
    EXPECT_FALSE(DecodeListTag("text", 0, refs));
    EXPECT_EQ(MakeListTag(ListTagKind::Teacher, 9), EncodeListTag(ListTagKind::Teacher, 9, 0, 0));
}

// Adds to the plan of ChecksTest what the analyses need around it: recounted hours, a full
// selection set and an empty wish list.
class TeachingAnalysisTest : public ChecksTest {
protected:
    void SetUp() override
    {
        ChecksTest::SetUp();
        // Kept so that TearDown can put it back, because the program state outlives a single test.
        m_tests = programState().SetzTests;
        RecountAllHours(plan());
        FillSet(all);
        ClearWishList();
    }
    void TearDown() override
    {
        programState().SetzTests = m_tests;
        ClearWishList();
    }
    // Blocks each existing period of one day for a teacher. A slot number of 0 means the day has
    // no such period and is skipped, so a day without slots changes nothing.
    void block(std::size_t teacher, int day)
    {
        for (int p = 1; p <= plan().StundenProTag; ++p)
            if (const std::size_t s = f.slot(day, p))
                plan().teacher(teacher)->Plan[s] = kEintragBlockiert;
    }
    std::string text(std::size_t u) { return FormatUnitText(plan(), static_cast<int>(u)); }
    // Returns the first unit with this teacher, class and subject, or 0 if there is none. Units
    // count from 1, so callers must ask for a combination the plan holds before they use the
    // result as an index.
    std::size_t unitOf(std::size_t teacher, std::size_t klasse, std::size_t subject)
    {
        for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
            if (unit(u).Lehrer == teacher && unit(u).Klasse == klasse && unit(u).Fach == subject)
                return u;
        return 0;
    }
    // Full set for the parameters that narrow a run; it serves as a set of units, teachers or
    // subjects alike, since all of these are plain member numbers.
    TAuswahlMenge all{};
    std::uint32_t m_tests = 0;
};

TEST_F(TeachingAnalysisTest, PossibleSubjectsAndTeachersOfADay)
{
    block(tB, 1);
    EXPECT_TRUE(IsTeacherBlockedAllDay(plan(), 1, tB));
    EXPECT_FALSE(IsTeacherBlockedAllDay(plan(), 2, tB));
    EXPECT_TRUE(IsTeacherBlockedAllDay(plan(), 6, tB)) << "a day without slots has no free period";
    // One period that is no longer blocked is enough to end the all-day block. The day is blocked
    // again afterwards because the cases below count on B being away on day 1.
    plan().teacher(tB)->Plan[f.slot(1, 10)] = 0;
    EXPECT_FALSE(IsTeacherBlockedAllDay(plan(), 1, tB));
    block(tB, 1);

    struct Case {
        int day;
        unsigned subjects;
        const char* subjectNames;
        unsigned teachers;
        const char* teacherNames;
    };
    // The coupling counts with the subject and teacher of its lead unit (A/7a/Sp).
    for (const Case& c : {Case{1, 2, " M Sp", 1, " A"}, Case{2, 3, " M D Sp", 2, " A B"}}) {
        // On day 1 B is blocked, so D drops out of 7a and A alone remains with M and Sp. On day 2
        // B is open again, which adds D to the subjects and B to the teachers.
        SCOPED_TRACE(c.day);
        std::string names;
        EXPECT_EQ(ListPossibleSubjectsOfDay(plan(), k7a, c.day, names), c.subjects);
        EXPECT_EQ(names, c.subjectNames);
        // The same string goes into both calls, so this also shows that the list is replaced and
        // not appended to.
        EXPECT_EQ(ListPossibleTeachersOfDay(plan(), k7a, c.day, names), c.teachers);
        EXPECT_EQ(names, c.teacherNames);
    }
}

// A day is forced when the hours still to place leave no way to do without it. Four single hours
// on four open days need all four; with a fifth open day no single day is forced.
TEST_F(TeachingAnalysisTest, ForcedDaysFollowTheRemainingHours)
{
    struct Case {
        const char* name;
        std::vector<int> openDays; // days on which the teacher is not blocked
        int hours, block;
        int placedOnDay; // 0: nothing placed
        // Bit d stands for day d and bit 0 stays unused, so 0b11110 means days 1 to 4.
        // FesteFreieTage counts differently: there bit 0 is day 1.
        std::uint8_t forced;
    };
    // The unit's hours are taken in blocks: 4 hours in blocks of 2 are two blocks, which fill two
    // open days. A placed hour is subtracted first, so 4 - 1 = 3 hours force three open days.
    const std::vector<Case> cases = {
        {"four hours on four open days", {1, 2, 3, 4}, 4, 1, 0, 0b11110},
        {"room to spare", {1, 2, 3, 4, 5}, 4, 1, 0, 0},
        {"two double periods on two days", {1, 2}, 4, 2, 0, 0b110},
        {"a placed hour leaves three for three days", {1, 2, 3}, 4, 1, 5, 0b1110},
        {"more hours than room: still every open day", {1}, 4, 1, 0, 0b10},
        {"every hour placed", {1, 2}, 1, 1, 5, 0},
    };
    const std::size_t u = unitOf(tA, k7a, sM);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one plan, so the blocks and the placed unit of the case before have to
        // be wiped first.
        for (std::size_t s = 1; s <= plan().SlotZahl; ++s)
            plan().teacher(tA)->Plan[s] = kEintragFrei;
        for (int d = 1; d <= plan().TageZahl; ++d)
            if (std::find(c.openDays.begin(), c.openDays.end(), d) == c.openDays.end())
                block(tA, d);
        unit(u).Wochenstunden = static_cast<std::uint8_t>(c.hours);
        unit(u).Blockgroesse = static_cast<std::uint8_t>(c.block);
        // Has to follow the blocking: day 5 is not among the open days of these cases, and
        // blocking it later would overwrite the placed unit.
        if (c.placedOnDay)
            plan().teacher(tA)->Plan[f.slot(c.placedOnDay, 1)] = static_cast<std::int16_t>(u);
        EXPECT_EQ(GetForcedDays(plan(), u), c.forced);
    }
}

TEST_F(TeachingAnalysisTest, TextBuildersOfTheEvaluations)
{
    std::string units;
    // With true each entry reads class/subject, with false just the subject. The last argument
    // limits the subjects, so with sM alone the sports unit is left out and the count falls from 2
    // to 1.
    EXPECT_EQ(ListTeacherUnitsInClass(plan(), tA, k7a, true, units, all), 2u);
    EXPECT_EQ(units, "   7a/M   7a/Sp");
    EXPECT_EQ(ListTeacherUnitsInClass(plan(), tA, k7a, false, units, setOf({sM})), 1u);
    EXPECT_EQ(units, "  M");
    int hours = 0;
    EXPECT_EQ(ListClassLeaderSubjects(plan(), k7a, tA, hours, all), "  M (4)      Sp (2)   ");
    EXPECT_EQ(hours, 6);
    // Teacher 0 stands for no leader. The variable still holds 6 from the call before, so the 0
    // below shows that the function writes it even when it finds nothing.
    EXPECT_EQ(ListClassLeaderSubjects(plan(), k7a, 0, hours, all), "");
    EXPECT_EQ(hours, 0);
}

TEST_F(TeachingAnalysisTest, ClassLeaderEvaluations)
{
    // 7a gets a first leader and 7b just a second one, so commands 18 (first leaders) and 19
    // (second leaders) each meet one filled and one missing entry.
    plan().schoolClass(k7a)->Klassenleiter = static_cast<std::uint16_t>(tA);
    plan().schoolClass(k7b)->Klassenleiter2 = static_cast<std::uint16_t>(tB); // B has one hour in 7b
    const EvaluationSets sets = AllEvaluationSets(plan());

    const AnalysisLines first = RunEvaluation(plan(), 18, sets);
    // One heading and one line per class. This must be an ASSERT, as the lines are then read by
    // index.
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].text, "1. Klassenleitungen");
    EXPECT_EQ(first[1].text, "7a   : A        M (4)      Sp (2)   ");
    EXPECT_EQ(first[1].background, colors::WindowBackground);
    EXPECT_EQ(first[1].tag, EncodeListTag(ListTagKind::Class, k7a, ListTagKind::Teacher, tA));
    EXPECT_EQ(first[2].text, "7b   : fehlt!! In den Klassendaten eine Lehrkraft als 1. Klassenleiter eintragen.");
    EXPECT_EQ(first[2].background, colors::Red);

    // A second leader with one hour gets no note; as a first leader the same teacher does.
    const AnalysisLines second = RunEvaluation(plan(), 19, sets);
    EXPECT_EQ(second[2].text, "7b   : B        M (1)    ");
    EXPECT_EQ(second[2].background, colors::WindowBackground);
    plan().schoolClass(k7b)->Klassenleiter = static_cast<std::uint16_t>(tB);
    const AnalysisLines again = RunEvaluation(plan(), 18, sets);
    EXPECT_THAT(again[2].text, HasSubstr("   (1 WS in ganzer Klasse)"));
    EXPECT_EQ(again[2].background, kLightOrange);
    // Without any unit of the class in the subject set the line is red.
    EvaluationSets noMath = sets;
    // M is all that B teaches in 7b, so taking it out of the subject set leaves the leader without
    // a unit there.
    ExcludeSetMember(sM, noMath.subjects);
    EXPECT_EQ(RunEvaluation(plan(), 18, noMath)[2].background, colors::Red);

    // D is added after the sets above were built, so command 10 gets fresh sets taken from the
    // plan that holds D.
    const std::size_t tD = f.teacher("D");
    const AnalysisLines leaders = RunEvaluation(plan(), 10, AllEvaluationSets(plan()));
    EXPECT_EQ(leaders[0].text, "LK     K1         K2");
    EXPECT_EQ(leaders[tA].text, "A     : 7a          -");
    EXPECT_EQ(leaders[tB].text, "B     : 7b          7b");
    EXPECT_EQ(leaders[tC].text, "C     : -           -");
    EXPECT_EQ(leaders[tC].background, colors::Yellow);
    EXPECT_EQ(leaders[tD].background, colors::Yellow);
    EXPECT_EQ(leaders[tA].background, colors::WindowBackground);
}

TEST_F(TeachingAnalysisTest, TeacherListsOfClassesAndCouplings)
{
    const EvaluationSets sets = AllEvaluationSets(plan());
    // In this mask bit 0 is day 1. The free Monday and the blocked Friday are kept apart in the
    // expected texts: one is a fixed free day, the other is listed as blocked.
    plan().teacher(tA)->FesteFreieTage = 0b1; // Monday
    block(tA, 5);
    // C is the one teacher who gets this bit here, and the one teacher whom command 17 lists.
    plan().teacher(tC)->Flags |= 4;
    // Command 13 prints the name and not the short form, so B has to appear as Berg there, while
    // the other lists keep the short forms.
    plan().teacher(tB)->Name = "Berg";
    plan().teacher(tB)->SollStunden = 5;
    // A's target now equals the counted hours, so A must be missing from command 13, which lists B
    // and C because target and hours differ. The line relies on the recount done in SetUp.
    plan().teacher(tA)->SollStunden = plan().teacher(tA)->Wochenstunden;
    const std::string mo(plan().Tage[1].Kuerzel.view()), fr(plan().Tage[5].Kuerzel.view());

    const std::string targetAdvice =
        "Unterricht zuteilen oder abgeben oder die Sollwochenstunden in den Lehrerdaten \xE4ndern.";
    const auto leaderAdvice = [](const std::string& which) {
        return "In den Klassendaten eine Lehrkraft als " + which + " Klassenleiter eintragen.";
    };

    struct Case {
        int command;
        std::vector<std::string> lines;
    };
    // Command 14 names A and C, who each teach two subjects in one class; B has D in 7a and M in
    // 7b, one in each, and is not listed. Command 99 does not exist and must give an empty list,
    // not an error.
    const std::vector<Case> cases = {
        {13, {"Berg  Deputatvorgabe:5   Hat:" + std::to_string(plan().teacher(tB)->Wochenstunden) + ". " + targetAdvice,
              std::string(plan().teacher(tC)->Name.view()) + "  Deputatvorgabe:0   Hat:" +
                  std::to_string(plan().teacher(tC)->Wochenstunden) + ". " + targetAdvice}},
        {14, {"A:     7a/M   7a/Sp", "C:     7b/D   7b/Sp"}},
        {15, {"7a", "   A  (  M  Sp) 1 fr.Tg.   " + mo + "    gesperrt: " + fr, "7b",
              "   A  (  M) 1 fr.Tg.   " + mo + "    gesperrt: " + fr}},
        {16, {GetCouplingName(plan(), unit(6).Kopplung),
              "   " + text(unitOf(tA, k7a, sSp)) + "  1   " + mo + "    gesperrt: " + fr}},
        {17, {"7a", "7b", "   C     7b/D   7b/Sp"}},
        {18, {"1. Klassenleitungen", "7a   : fehlt!! " + leaderAdvice("1."), "7b   : fehlt!! " + leaderAdvice("1.")}},
        {19, {"2. Klassenleitungen", "7a   : fehlt!! " + leaderAdvice("2."), "7b   : fehlt!! " + leaderAdvice("2.")}},
        {99, {}},
    };
    // The runs take the plan as const, so the cases need no reset between them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(textsOf(RunEvaluation(plan(), c.command, sets)), c.lines);
    }
    const AnalysisLines perClass = RunEvaluation(plan(), 15, sets);
    EXPECT_EQ(perClass[0].textColour, colors::Blue);
    // Here the teacher is the first reference and the class the second, the reverse of the class
    // leader lines.
    EXPECT_EQ(perClass[1].tag, EncodeListTag(ListTagKind::Teacher, tA, ListTagKind::Class, k7a));
    // A coupling whose only teacher has free days is no collision of free days.
    plan().teacher(tA)->FesteFreieTage = 0;
    plan().teacher(tC)->FesteFreieTage = 0b10;
    // A now teaches both units of the coupling and has no fixed free day left; C has one but is no
    // longer part of it. Command 16 then lists nothing, even though A is still blocked on day 5.
    unit(unitOf(tC, k7b, sSp)).Lehrer = static_cast<std::uint16_t>(tA);
    EXPECT_TRUE(RunEvaluation(plan(), 16, sets).empty());
}

TEST_F(TeachingAnalysisTest, WishEvaluationsListBrokenBansAndUnmetWishes)
{
    // One wish of each sort: a ban the plan breaks (A does teach M in 7a), a wish that is met, one
    // that is not, and one with a teacher the plan does not know.
    for (const char* wish : {"#K,-3,A,M,7a", "#K,3,B,D,7a", "#K,2,C,M,7a", "#K,1,Zz,M,7a"})
        AppendWishLine(plan(), wish);
    const EvaluationSets sets = AllEvaluationSets(plan());
    // Inside this test the name hides the fixture's set of the same name. Command 11 lists met and
    // unmet wishes, command 12 leaves out the met ones, so B's wish is missing from the second
    // list.
    const std::vector<std::string> all = textsOf(RunEvaluation(plan(), 11, sets));
    const std::vector<std::string> unmet = textsOf(RunEvaluation(plan(), 12, sets));
    const std::string ban = "#K,-3,A,M,7a   " + text(unitOf(tA, k7a, sM));
    // The levels run -3, -2, -1, 3, 2, 1. A wish is padded to 15 characters before the unit: 12 +
    // 3 for the ban, 11 + 4 for B's wish. Entry 16 is compared with itself, so its content is
    // checked separately below.
    EXPECT_EQ(all, (std::vector<std::string>{"Wunschstufe -3", ban, " ", "Wunschstufe -2", "Keine unerf\xFCllten W\xFCnsche",
                                             " ", "Wunschstufe -1", "Keine unerf\xFCllten W\xFCnsche", " ",
                                             "Wunschstufe 3", "#K,3,B,D,7a    " + text(unitOf(tB, k7a, sD)), " ",
                                             "Wunschstufe 2", "#K,2,C,M,7a", " ", "Wunschstufe 1",
                                             all[16], " "}));
    EXPECT_THAT(all[16], HasSubstr("#K,1,Zz,M,7a    "));
    EXPECT_EQ(unmet, (std::vector<std::string>{"Wunschstufe -3", ban, " ", "Wunschstufe -2", " ", "Wunschstufe -1", " ",
                                               "Wunschstufe 3", " ", "Wunschstufe 2", "#K,2,C,M,7a", " ",
                                               "Wunschstufe 1", all[16], " "}));
    EXPECT_EQ(RunEvaluation(plan(), 11, sets)[16].textColour, colors::Silver) << "a wish the plan cannot read is greyed";
}

// SetUp has emptied the wish list, so command 11 has to ask for the file. It then returns no lines
// and reports the reason through the flag, which starts as false to show that the run sets it.
TEST_F(TeachingAnalysisTest, WishEvaluationWithoutWishFileStops)
{
    dialogs.answer(platform::Button::Ok, "Wunschlistendatei");
    bool missing = false;
    EXPECT_TRUE(RunEvaluation(plan(), 11, AllEvaluationSets(plan()), &missing).empty());
    EXPECT_TRUE(missing);
}

TEST_F(TeachingAnalysisTest, ParameterTestsReportEachCouplingTeacherOnce)
{
    // Both units belong to one coupling, so a difference between them must be reported once, under
    // x, and not once per unit.
    const std::size_t x = unitOf(tA, k7a, sSp), y = unitOf(tC, k7b, sSp);
    // Double periods: differing settings in the coupling; too few doubles for B/7a/D.
    unit(y).MaxDoppelstunden = 1;
    const std::size_t d = unitOf(tB, k7a, sD);
    unit(d).Wochenstunden = 7;
    // Two of the five days are free, and without double periods one hour fits each day: 5 - 2 + 0
    // = 3, less than the 7 hours to place.
    plan().teacher(tB)->FesteFreieTage = 0b11;
    // The strings are split after some hex escapes because a following letter from a to f would be
    // read as another hex digit; joining the pieces would change the character.
    EXPECT_THAT(textsOf(RunParameterTest(plan(), 0, 33, all)),
                ElementsAre("Unterschiedliche Doppelstunden- oder Blockeigenschaften in der Kopplung " + text(x)
                                + ". In der Unterrichtsverteilung Blockgr\xF6\xDF" "e, Min, Max und MaxproTag der "
                                  "Einheiten angleichen.",
                            "Zu wenig Doppelstunden erlaubt:  " + text(d) + ". Bei 7 Wochenstunden, h\xF6" "chstens 0 "
                            "Doppelstunden und 2 festen freien Tagen der Lehrkraft passen nur 3; die Maximalzahl an "
                            "Bl\xF6" "cken der Einheit erh\xF6hen oder feste freie Tage der Lehrkraft streichen."));

    // Pupil counts: the two Sp units of one teacher count as one group.
    struct Case {
        const char* name;
        bool sameTeacher;
        std::size_t lines;
    };
    // With one teacher the two units add up, 20 + 20 = 40, and give a single line. With two
    // teachers each group has 40 of its own and each gets a line.
    for (const Case& c : {Case{"one teacher", true, 1}, Case{"two teachers", false, 2}}) {
        SCOPED_TRACE(c.name);
        unit(x).Schuelerzahl = c.sameTeacher ? 20 : 40;
        unit(y).Schuelerzahl = c.sameTeacher ? 20 : 40;
        unit(y).Lehrer = static_cast<std::uint16_t>(c.sameTeacher ? tA : tC);
        const AnalysisLines lines = RunParameterTest(plan(), 2, 33, all);
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines[0].text, text(x) + " :   Sch\xFClerzahl=40. Das sind mehr als 33; die "
                                 "Sch\xFClerzahl der Einheit pr\xFC" "fen oder die Einheit teilen.");
        // The tag of a parameter test line is the bare unit number, with no kind in the upper
        // bits.
        EXPECT_EQ(lines[0].tag, x);
        if (!c.sameTeacher) {
            EXPECT_THAT(RunParameterTest(plan(), 2, 40, all), ElementsAre(AnalysisLine{"--- Ende der Auswertung ---"}))
                << "the limit itself is no excess";
        }
    }
    // Text that is no number, or no text at all, falls back to the limit of 33.
    EXPECT_EQ(PupilLimitFromText("25"), 25);
    EXPECT_EQ(PupilLimitFromText("zwei"), 33);
    EXPECT_EQ(PupilLimitFromText(""), 33);

    // Rooms: a fixed room and a teacher room that are too small; a unit without either is silent.
    unit(x).Schuelerzahl = 20;
    unit(y).Lehrer = static_cast<std::uint16_t>(tC);
    const std::size_t small = f.room("K1");
    // Ten places against 20 pupils. The room is entered both at the unit and at its teacher, and
    // each entry gives its own warning.
    plan().room(small)->Platzzahl = 10;
    unit(x).Raum = static_cast<std::uint16_t>(small);
    plan().teacher(tA)->Lehrerraum = static_cast<std::uint16_t>(small);
    const std::vector<std::string> rooms = textsOf(RunParameterTest(plan(), 1, 33, all));
    EXPECT_THAT(rooms, ::testing::Contains("Mehr Sch\xFCler als Pl\xE4tze im Fixraum : " + text(x) + " (20)    K1 (10 ). "
                                           "Einen gr\xF6\xDF" "eren festen Raum eintragen oder die Platzzahl des Raums in den "
                                           "Raumdaten \xE4ndern."));
    EXPECT_THAT(rooms, ::testing::Contains("Mehr Sch\xFCler als Pl\xE4tze im fixen Lehrerraum : " + text(x) + " (20)    "
                                           "K1 (10 ). In den Lehrerdaten einen gr\xF6\xDF" "eren Lehrerraum "
                                           "eintragen oder die Platzzahl des Raums in den Raumdaten \xE4ndern."));
    for (const std::string& l : rooms)
        EXPECT_THAT(l, ::testing::Not(HasSubstr(text(d))));
}

// Units are sorted by falling value, with ties allowed, and limited to the chosen classes. Leaving
// A just day 1 makes sure that there is something urgent to find.
TEST_F(TeachingAnalysisTest, UrgentUnitsAndSubjectHours)
{
    // A has room for M in 7a on one day only.
    for (int day = 2; day <= plan().TageZahl; ++day)
        block(tA, day);
    const std::vector<UrgentUnit> urgent = FindUrgentUnits(plan(), setOf({k7a}));
    ASSERT_FALSE(urgent.empty());
    for (std::size_t i = 1; i < urgent.size(); ++i)
        EXPECT_GE(urgent[i - 1].value, urgent[i].value);
    for (const UrgentUnit& u : urgent)
        EXPECT_EQ(unit(u.unit).Klasse, k7a);
    const AnalysisLines lines = UrgentUnitLines(plan(), urgent);
    EXPECT_EQ(lines[0].text, text(urgent[0].unit) + "  " + std::to_string(unit(urgent[0].unit).Wochenstunden) + "  (" +
                                 std::to_string(urgent[0].value) + ")");
    EXPECT_EQ(lines[0].tag, 1u);

    std::vector<std::size_t> classes, teachers;
    // Starting from one unit of the coupling, the call collects the classes and teachers of the
    // whole ring.
    RingClassesAndTeachers(plan(), unitOf(tA, k7a, sSp), classes, teachers);
    EXPECT_THAT(classes, ElementsAre(k7a, k7b));
    EXPECT_THAT(teachers, ElementsAre(tA, tC));

    // Each ring counts once for a teacher, with the teacher's first unit in it.
    EXPECT_EQ(textsOf(SubjectHoursOfTeachers(plan(), all, all)),
              (std::vector<std::string>{"A    |M    :8 |Sp   :2 |", "B    |M    :1 |D    :3 |", "C    |D    :2 |Sp   :2 |"}));
    // Teacher set and subject set both narrow the result: A and C vanish, and B's M hour does too.
    EXPECT_EQ(textsOf(SubjectHoursOfTeachers(plan(), setOf({tB}), setOf({sD}))),
              (std::vector<std::string>{"B    |D    :3 |"}));
}

// One warning of the parameter tests and evaluations per case: the line names the unit, teacher
// or class and says where the user changes it.
class AnalysisWarningTest : public TeachingAnalysisTest {
public:
    using TeachingAnalysisTest::f;
    using TeachingAnalysisTest::plan;
    using TeachingAnalysisTest::unit;
};

// One row of the warning table. Both steps are plain function pointers, so the rows can use
// lambdas without captures; they reach the plan through the fixture passed in, whose members are
// made public above for that purpose.
struct AnalysisWarningCase {
    const char* name;
    void (*make)(AnalysisWarningTest&);
    AnalysisLines (*run)(const tdaten2&, const TAuswahlMenge&);
    std::string subject; // how each line starts for the parameter tests, what it names for the evaluations
    std::string change;
};

// Each row changes just enough to cross one limit, for example 34 pupils against 33 or a room with
// 5 places. MissingSecondLeader changes nothing, because the plan starts without second leaders.
const AnalysisWarningCase kAnalysisWarningCases[] = {
    {"TooFewDoubleLessons", [](AnalysisWarningTest& t) { t.unit(1).Wochenstunden = 9; },
     [](const tdaten2& p, const TAuswahlMenge& all) { return RunParameterTest(p, 0, 33, all); }, "Zu wenig Doppelstunden erlaubt:  A 7a M. ",
     "Maximalzahl an Bl\xF6" "cken der Einheit erh\xF6hen"},
    {"FixedRoomTooSmall",
     [](AnalysisWarningTest& t) {
         const std::size_t r = t.f.room("K1");
         t.plan().room(r)->Platzzahl = 5;
         t.unit(1).Raum = static_cast<std::uint16_t>(r);
     },
     [](const tdaten2& p, const TAuswahlMenge& all) { return RunParameterTest(p, 1, 33, all); },
     "Mehr Sch\xFCler als Pl\xE4tze im Fixraum : A 7a M (",
     "Platzzahl des Raums in den Raumdaten"},
    {"SubjectRoomGroupTooSmall",
     [](AnalysisWarningTest& t) {
         const std::size_t r = t.f.room("K1");
         t.plan().room(r)->Platzzahl = 5;
         TFachraumgruppe* g = t.plan().Fachraumgruppen.append(t.plan().FachraumgruppenZahl);
         // The list of rooms counts from 1, so the counter is raised before it is used as the
         // index.
         g->Raeume[++g->Anzahl] = static_cast<std::uint16_t>(r);
         // The group's number is the count after the append, so this line cannot move above it.
         t.unit(1).Fachraumgruppe = static_cast<std::uint8_t>(t.plan().FachraumgruppenZahl);
     },
     [](const tdaten2& p, const TAuswahlMenge& all) { return RunParameterTest(p, 1, 33, all); },
     "Alle R\xE4ume der Fachraumgruppe sind zu klein f\xFCr :A 7a M (SZ=", "Fachraumgruppe der Einheit \xE4ndern"},
    {"TooManyPupils", [](AnalysisWarningTest& t) { t.unit(1).Schuelerzahl = 34; },
     [](const tdaten2& p, const TAuswahlMenge& all) { return RunParameterTest(p, 2, 33, all); },
     "A 7a M :   Sch\xFClerzahl=34. ", "die Einheit teilen"},
    {"TargetHours", [](AnalysisWarningTest& t) { t.plan().teacher(1)->SollStunden = 99; },
     [](const tdaten2& p, const TAuswahlMenge&) { return RunEvaluation(p, 13, AllEvaluationSets(p)); },
     "  Deputatvorgabe:", "Sollwochenstunden in den Lehrerdaten"},
    {"MissingSecondLeader", [](AnalysisWarningTest&) {},
     [](const tdaten2& p, const TAuswahlMenge&) {
         // The heading contains neither the class nor the advice and would fail the check that
         // runs over each line.
         AnalysisLines lines = RunEvaluation(p, 19, AllEvaluationSets(p));
         lines.erase(lines.begin()); // the heading
         return lines;
     },
     "7", "In den Klassendaten eine Lehrkraft als 2. Klassenleiter eintragen."},
};

class AnalysisWarnings : public AnalysisWarningTest, public ::testing::WithParamInterface<AnalysisWarningCase> {};

TEST_P(AnalysisWarnings, NameTheirSubjectAndWhatToChange)
{
    const AnalysisWarningCase& c = GetParam();
    c.make(*this);
    const AnalysisLines lines = c.run(plan(), all);
    // Without this an empty result would pass, since the loop below would check nothing.
    ASSERT_FALSE(lines.empty());
    // Each line has to match, not just one. A row whose subject names unit 1 must therefore not
    // cause the same warning for another unit.
    for (const AnalysisLine& l : lines) {
        EXPECT_NE(l.text.find(c.subject), std::string::npos) << l.text;
        EXPECT_NE(l.text.find(c.change), std::string::npos) << l.text;
    }
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(ParameterTestsAndEvaluations, AnalysisWarnings, ::testing::ValuesIn(kAnalysisWarningCases),
                         [](const ::testing::TestParamInfo<AnalysisWarningCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace checks_testing
