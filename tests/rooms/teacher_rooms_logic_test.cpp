/*
 * Checks how rooms are given to teachers and taken away again, for special hours, for a teacher's
 * fixed room and for room groups. A fresh plan is built before each test, timetable entries are
 * written straight into it, and a room routine then runs over a set of teachers. Results are
 * judged by the German report lines the routine returns and by asking the plan who holds a room at
 * a slot. Program state and the undo ring are global, so they are set up before a test and torn
 * down after it.
 */
#include "rooms/teacher_rooms_logic.h"

#include "plandata/program_state.h"
#include "plandata/groups_schools.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace korva;

namespace {

// The teachers MUE, SCH, KOE, the class 5a and the rooms R1..R4.
class TeacherRooms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The state is reset before the plan is filled. The tests use bare indices, which follow
        // the order of adding: MUE is 1, SCH 2 and KOE 3, and R1 to R4 are 1 to 4.
        ResetProgramState();
        programState().Settings = ProgramSettings{};
        for (const char* t : {"MUE", "SCH", "KOE"})
            ASSERT_TRUE(AddTeacher(p, t));
        ASSERT_TRUE(AddClass(p, "5a"));
        for (const char* r : {"R1", "R2", "R3", "R4"})
            ASSERT_TRUE(AddRoom(p, r));
        ASSERT_TRUE(AddSubject(p, "M"));
        ASSERT_TRUE(CreateUndoRing());
        for (std::size_t t = 1; t <= 3; ++t)
            IncludeSetMember(t, all);
    }
    void TearDown() override
    {
        FreeUndoRing();
        ResetProgramState();
    }
    // A lesson of the teacher at the slot, optionally in a room.
    std::uint16_t lesson(std::uint16_t teacher, std::size_t slot, std::size_t room = 0)
    {
        const std::uint16_t n = AppendLessonUnit(p);
        TEinheit& e = *p.Einheiten[n];
        e.Lehrer = teacher;
        e.Klasse = 1;
        e.Fach = 1;
        // A unit that is its own successor forms a ring of one, so the lesson is coupled with no
        // other.
        e.Ringnachfolger = n;
        e.Verplant = 1;
        p.Lehrer[teacher]->Plan[slot] = static_cast<std::int16_t>(n);
        if (room)
            AssignRoomAtSlot(p, room, teacher, slot, 0, 0);
        return n;
    }
    std::size_t group(std::initializer_list<std::size_t> rooms)
    {
        const std::size_t g = AddGroup(p, 3, "G" + std::to_string(p.RaumgruppenZahl + 1));
        TAuswahlMenge members{};
        for (std::size_t r : rooms)
            IncludeSetMember(r, members);
        SetGroupMembers(p, *p.Raumgruppen[g], members);
        return g;
    }
    std::string slot(std::size_t s) const { return FormatSlotShortLabel(p, s); }
    bool holds(std::size_t t, std::size_t s, std::size_t r) const { return IsRoomOfTeacherAtSlot(p, t, s, r); }

    testing_support::ScriptedDialogs dialogs;
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    // Bound while the fixture is constructed, so plan must stay declared above it.
    tdaten2& p = *plan;
    TAuswahlMenge all{};
};

} // namespace

TEST_F(TeacherRooms, ConsultationRoomsGoToTheChosenTeachersAtTheirSpecialHour)
{
    p.Sonderstunden[21].Flags = kSonderL;
    p.Sonderstunden[22].Flags = kSonderK;
    EXPECT_EQ(ConsultationSpecialHours(p), (std::vector<std::size_t>{4, 9, 12, 21}));

    // A special hour n stands in the timetable as -n: at slot 2 MUE and SCH both have special hour
    // 4, at slot 3 MUE has 9.
    p.Lehrer[1]->Plan[2] = -4;
    p.Lehrer[2]->Plan[2] = -4;
    p.Lehrer[1]->Plan[3] = -9;
    TAuswahlMenge mue{};
    IncludeSetMember(1, mue);
    EXPECT_TRUE(AssignConsultationRoom(p, mue, 1, 1).empty()) << "blocked entries get no room";
    EXPECT_EQ(AssignConsultationRoom(p, mue, 4, 1), std::vector<std::string>{"MUE " + slot(2) + " > R1"});
    EXPECT_TRUE(holds(1, 2, 1));
    EXPECT_FALSE(holds(1, 3, 1)) << "another special hour";
    EXPECT_FALSE(holds(2, 2, 1)) << "a teacher not chosen";
    EXPECT_TRUE(AssignConsultationRoom(p, mue, 4, 1).empty()) << "the room is already there";

    // Shared without asking, and a fifth room is refused with the room routine's message.
    TAuswahlMenge sch{};
    IncludeSetMember(2, sch);
    EXPECT_EQ(AssignConsultationRoom(p, sch, 4, 1).size(), 1u);
    EXPECT_TRUE(holds(2, 2, 1));
    AddRoom(p, "R5");
    // With R1 from above, R2, R3 and R4 bring MUE to four rooms at slot 2, so R5 is one too many.
    for (std::size_t r = 2; r <= 4; ++r)
        ASSERT_EQ(AssignConsultationRoom(p, mue, 4, r).size(), 1u);
    dialogs.answer(platform::Button::Ok, "Zuviele Raumbelegungen f\xFCr MUE");
    EXPECT_TRUE(AssignConsultationRoom(p, mue, 4, 5).empty());
    EXPECT_FALSE(holds(1, 2, 5));

    EXPECT_EQ(RemoveConsultationRoom(p, mue, 4, 1), std::vector<std::string>{"MUE " + slot(2) + " gel\xF6scht R1"});
    EXPECT_FALSE(holds(1, 2, 1));
    EXPECT_TRUE(holds(2, 2, 1)) << "the other teacher keeps the shared room";
}

// Slot 1: MUE leaves R1, SCH is put out of R2, and MUE moves in, which gives three report lines.
// Slot 2: SCH's lesson is tied to R2 and stays, so MUE's wish becomes a problem line. Slot 3: R2
// is blocked, a second problem line. Slot 4: the lesson belongs to a subject room group and keeps
// R3 without a report.
TEST_F(TeacherRooms, FixedTeacherRoomsReplaceWrongRoomsOrReportWhyNot)
{
    p.Lehrer[1]->Lehrerraum = 2;
    lesson(1, 1, 1); // MUE in R1, but R2 is hers
    lesson(2, 1, 2); // SCH sits in MUE's room
    lesson(1, 2);
    const std::uint16_t own = lesson(2, 2, 2);
    p.Einheiten[own]->Raum = 2; // SCH's lesson needs R2 itself
    lesson(1, 3);
    p.Raeume[2]->Belegung[3].Lehrer = -1;
    const std::uint16_t subject = lesson(1, 4, 3);
    p.Einheiten[subject]->Fachraumgruppe = 1;

    std::vector<std::string> problems;
    const std::vector<std::string> lines = AssignFixedTeacherRooms(p, all, problems);
    EXPECT_EQ(lines, (std::vector<std::string>{" --- MUE " + slot(1) + " gel\xF6scht aus R1",
                                               " --- SCH " + slot(1) + " gel\xF6scht aus R2", "MUE " + slot(1) + " -> R2"}));
    EXPECT_EQ(problems, (std::vector<std::string>{"MUE  " + slot(2) + " in R2 nicht m\xF6glich!  Von SCH belegt.",
                                                  "MUE  " + slot(3) + " in R2 nicht m\xF6glich!  Raum nicht verf\xFCgbar!"}));
    EXPECT_TRUE(holds(1, 1, 2));
    EXPECT_TRUE(holds(2, 2, 2));
    EXPECT_TRUE(holds(1, 4, 3)) << "subject-room lessons are left alone";
}

TEST_F(TeacherRooms, ClearingRemovesWrongRoomsButKeepsFixedAndGroupRooms)
{
    p.Lehrer[1]->Lehrerraum = 2;
    lesson(1, 1, 1); // wrong room
    const std::uint16_t fixedRoom = lesson(1, 2, 3);
    p.Einheiten[fixedRoom]->Raum = 3; // the lesson's own fixed room stays
    lesson(3, 1, 2); // KOE in MUE's teacher room
    p.Lehrer[2]->Raumgruppe = static_cast<std::uint16_t>(group({3, 4}));
    lesson(2, 3, 1); // outside SCH's group
    lesson(2, 4);
    lesson(3, 4, 4); // KOE in a room of SCH's group
    // R2 is in KOE's own group, yet it is MUE's fixed room, so KOE still loses it at slot 1. R4
    // lies outside this group and inside SCH's.
    p.Lehrer[3]->Raumgruppe = static_cast<std::uint16_t>(group({2}));

    const std::vector<std::string> lines = ClearWrongTeacherRooms(p, all);
    // Vectors compare in order, so the sequence of the lines counts too. These texts have two
    // blanks before the room, where AssignFixedTeacherRooms writes one.
    EXPECT_EQ(lines, (std::vector<std::string>{" --- MUE " + slot(1) + " gel\xF6scht aus  R1",
                                               " --- KOE " + slot(1) + " gel\xF6scht aus  R2",
                                               " --- SCH " + slot(3) + " gel\xF6scht aus  R1",
                                               " --- KOE " + slot(4) + " gel\xF6scht aus  R4"}));
    EXPECT_TRUE(holds(1, 2, 3));
    EXPECT_FALSE(holds(3, 1, 2)) << "a group room gives no claim on another teacher's fixed room";
}

// The three teachers want a room at slot 1. SCH can use just R1 and KOE just R2, while MUE could
// use either; those with one choice are served and MUE ends up without a room.
TEST_F(TeacherRooms, ScarceGroupRoomsGoToTheTeacherWithFewestChoices)
{
    p.Lehrer[1]->Raumgruppe = static_cast<std::uint16_t>(group({1, 2}));
    p.Lehrer[2]->Raumgruppe = static_cast<std::uint16_t>(group({1}));
    p.Lehrer[3]->Raumgruppe = static_cast<std::uint16_t>(group({2}));
    for (std::uint16_t t = 1; t <= 3; ++t)
        lesson(t, 1);

    std::vector<std::string> problems;
    const std::vector<std::string> lines = AssignTeacherRoomGroups(p, all, problems);
    EXPECT_EQ(lines, (std::vector<std::string>{slot(1) + "  SCH -> R1", slot(1) + "  KOE -> R2"}));
    // The number in brackets is how many rooms the teacher could choose from, and the smallest
    // comes first. The empty string separates this part from the list of teachers left without a
    // room.
    EXPECT_EQ(problems, (std::vector<std::string>{"2", "R1/R2/", "R1: SCH (1) / MUE (2) / ", "R2: KOE (1) / MUE (2) / ",
                                                  "", "Keine Raumzuweisung f\xFCr:", "MUE     " + slot(1)}));
}
