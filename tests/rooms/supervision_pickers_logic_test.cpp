/*
 * Checks the lists offered when a duty is given a teacher or a teacher's position is given a duty,
 * and the setters that carry out the choice. Duties come from the fixture's duty(), whose third
 * argument is the day and fourth the holder. A choice is stored twice, in the duty's Lehrer and in
 * the teacher's Aufsichten, so the tests read both sides after a call. Refusals are compared with
 * teacher copies taken before the call.
 */
#include "rooms/supervision_pickers_logic.h"

#include "supervision_fixture.h"

using namespace supervision_testing;

namespace {

// TEST_F uses one name as both fixture class and suite name, so the shared fixture is derived once
// more to give this suite its own.
class SupervisionPickers : public SupervisionSchool {};

} // namespace

TEST_F(SupervisionPickers, TeacherPickerListsNobodyFirstThenTheCandidates)
{
    const std::size_t d = duty(1, 1, 1);
    // Four lines are the empty choice plus three teachers. The empty choice carries no rating, so
    // the order is compared only from the second teacher on.
    const std::vector<PickerLine> lines = TeacherPickerLines(p, d);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "(keine Lehrkraft)");
    EXPECT_EQ(lines[0].number, 0u);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_NE(lines[i].text.find(" (" + std::to_string(lines[i].rating) + ")"), std::string::npos);
        if (i > 1) {
            EXPECT_LE(lines[i].rating, lines[i - 1].rating) << "best first";
        }
    }
    EXPECT_EQ(TeacherPickerCaption(p, d), "Lehrkraft f\xFCr " + FormatSupervisionText(p, d));
}

TEST_F(SupervisionPickers, ARefusedTeacherLeavesTheDutyWithTheTeacherItHad)
{
    // A duty during period 3 on Monday: MUE teaches then and may not take it.
    ASSERT_TRUE(InsertSupervisionTime(p, 3));
    // A freshly inserted time lies before period 1, so position and period are set by hand to get
    // a time during period 3.
    p.Aufsichtszeiten[3]->Lage = kAufsichtIn;
    p.Aufsichtszeiten[3]->Stunde = 3;
    const std::size_t d = duty(1, 3, 1, 2);
    const TLehrer schBefore = *p.Lehrer[2];
    EXPECT_FALSE(SetDutyTeacher(p, d, 1));
    EXPECT_EQ(p.Aufsichten[d].Lehrer, 2) << "SCH keeps the duty";
    EXPECT_EQ(p.Lehrer[2]->Aufsichten, schBefore.Aufsichten);
    EXPECT_EQ(p.Lehrer[2]->Plan, schBefore.Plan) << "and its presence mark";
    EXPECT_EQ(p.Lehrer[1]->Aufsichten[1], 0);

    // The accepted change has to undo the old holder's side as well: SCH's presence mark in Monday
    // period 3 goes when teacher 3 takes over.
    EXPECT_TRUE(SetDutyTeacher(p, d, 3));
    EXPECT_EQ(p.Aufsichten[d].Lehrer, 3);
    EXPECT_EQ(p.Lehrer[2]->Plan[slot(1, 3)], 0) << "the old teacher's mark is gone";
    EXPECT_TRUE(SetDutyTeacher(p, d, 0));
    EXPECT_EQ(p.Aufsichten[d].Lehrer, 0);
}

TEST_F(SupervisionPickers, DutyPickerMovesADutyFromAnotherTeacherAndFreesTheOldPosition)
{
    const std::size_t mine = duty(1, 1, 2, 1);
    const std::size_t theirs = duty(2, 2, 3, 2);
    const std::vector<PickerLine> lines = DutyPickerLines(p, 1);
    EXPECT_EQ(lines[0].text, "(keine Aufsicht)");
    const std::size_t line = PickerLineOf(lines, theirs);
    // PickerLineOf answers 0 for a duty that is not listed, which is also the index of the empty
    // choice; non-zero therefore proves a real hit.
    ASSERT_NE(line, 0u) << "duties of other teachers are offered too";
    EXPECT_EQ(lines[line].text.rfind(p.Tage[3].Name.str() + " ", 0), 0u) << "the day leads";

    ASSERT_EQ(TeacherDutyAtPosition(p, 1, 1), mine);
    // One call touches three parties: theirs leaves teacher 2, mine loses its holder, and position
    // 1 of teacher 1 now names theirs.
    EXPECT_TRUE(SetTeacherDutyAtPosition(p, 1, 1, theirs));
    EXPECT_EQ(p.Aufsichten[theirs].Lehrer, 1);
    EXPECT_EQ(p.Aufsichten[mine].Lehrer, 0);
    EXPECT_EQ(p.Lehrer[2]->Aufsichten[1], 0);
    EXPECT_EQ(TeacherDutyAtPosition(p, 1, 1), theirs);

    EXPECT_TRUE(SetTeacherDutyAtPosition(p, 1, 1, 0));
    EXPECT_EQ(TeacherDutyAtPosition(p, 1, 1), 0u);
    EXPECT_EQ(PickerLineOf(DutyPickerLines(p, 1), 0), 0u) << "an empty position opens on the first line";
}

TEST_F(SupervisionPickers, ARefusedDutyLeavesBothTeachersAsTheyWere)
{
    ASSERT_TRUE(InsertSupervisionTime(p, 3));
    p.Aufsichtszeiten[3]->Lage = kAufsichtIn;
    p.Aufsichtszeiten[3]->Stunde = 3;
    const std::size_t mine = duty(1, 1, 2, 1);
    const std::size_t during = duty(1, 3, 1, 2); // MUE teaches then
    const TLehrer mue = *p.Lehrer[1], sch = *p.Lehrer[2];
    // Position 1 is occupied, so a setter that gave up the old duty before testing the new one
    // would have to put it back on refusal.
    EXPECT_FALSE(SetTeacherDutyAtPosition(p, 1, 1, during));
    EXPECT_EQ(p.Aufsichten[mine].Lehrer, 1);
    EXPECT_EQ(p.Aufsichten[during].Lehrer, 2);
    EXPECT_EQ(p.Lehrer[1]->Aufsichten, mue.Aufsichten);
    EXPECT_EQ(p.Lehrer[2]->Aufsichten, sch.Aufsichten);
    EXPECT_EQ(p.Lehrer[2]->Plan, sch.Plan);
}

TEST(SupervisionPickerMode, StoredModesOutsideOneAndTwoOpenWithTwo)
{
    // Stored value first, expected mode second. 0 and 3 are the nearest values outside the range,
    // and -1 covers negative ones.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {0, 2}, {3, 2}, {-1, 2}};
    for (const auto& [stored, mode] : cases)
        EXPECT_EQ(korva::PickerPlanMode(stored), mode) << stored;
}
