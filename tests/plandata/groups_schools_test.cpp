/*
 * Exercises main and partial classes, named groups, school membership, subject room groups,
 * teacher sets, short names that differ in case, and the comparison of two plans. The fixture
 * resets the program state around each test and supplies a new plan, which the plan_fixtures
 * helpers fill with records before the function under test runs. Records are numbered from 1, so 0
 * means "none" in arguments, results and references. Where a call raises a message box, its answer
 * is scripted beforehand through ScriptedDialogs. Several tests build further local plans so that
 * one case can't influence the next.
 */
#include "plandata/groups_schools.h"

#include "plandata/program_state.h"
#include "plandata/tdaten2.h"

#include "plan_fixtures.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace korva;
using plan_fixtures::AddUnit;
using platform::Button;

namespace {

// The reset before a test shields it from state left behind earlier in the process, and the one
// after it keeps its own changes from the next test. GoogleTest builds a new fixture object per
// test, so the plan starts out default-constructed each time.
class GroupsSchools : public ::testing::Test {
protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
    // p below refers to the object, not to this pointer: plan has to be declared first and must
    // not be reset or reassigned while p is in use.
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    tdaten2& p = *plan;
};

// Returns the counted part of a group's room list. Slot 0 is unused, so the rooms stand at 1 to
// Anzahl; with Anzahl 2 and Raeume {0, 3, 5, 0, ...} the result is {3, 5}. Anzahl must be smaller
// than the array's size.
std::vector<std::uint16_t> roomsOf(const TFachraumgruppe& g)
{
    return std::vector<std::uint16_t>(g.Raeume.begin() + 1, g.Raeume.begin() + 1 + g.Anzahl);
}

} // namespace

// The searches for the next and previous main class wrap at both ends of the table: with main
// classes 1, 4 and 5, the one after 5 is 1 and the one before 1 is 5.
TEST_F(GroupsSchools, MainClassesAreFoundCyclicallyAndPartialClassesRelateToThem)
{
    // 1 5 (main), 2 5a and 3 5b partial classes of 5, 4 6 (main), 5 7 without main class.
    plan_fixtures::AddClasses(p, {"5", "5a", "5b", "6", "7"});
    p.Klassen[2]->Stammklasse = 1;
    p.Klassen[3]->Stammklasse = 1;
    p.Klassen[5]->Stammklasse = 200; // beyond the classes: counts as a main class
    // Classes 4 and 5 are both main classes; the common home room 3 is what makes them related in
    // the table below.
    p.Klassen[4]->Klassenraum = 3;
    p.Klassen[5]->Klassenraum = 3;

    EXPECT_TRUE(IsMainClass(p, 1));
    EXPECT_FALSE(IsMainClass(p, 2));
    EXPECT_FALSE(IsMainClass(p, 0));
    EXPECT_EQ(GetMainClass(p, 3), 1u);
    // The reference 200 leads to no class, so class 5 is returned as its own main class.
    EXPECT_EQ(GetMainClass(p, 5), 5u);
    EXPECT_EQ(GetMainClass(p, 0), 0u);
    EXPECT_TRUE(IsMainClass(p, 5));
    EXPECT_EQ(NextMainClass(p, 1), 4u);
    EXPECT_EQ(NextMainClass(p, 4), 5u);
    EXPECT_EQ(NextMainClass(p, 5), 1u);
    // The starting point need not be a main class: from 2 the search passes 3, another partial
    // class, and stops at 4.
    EXPECT_EQ(NextMainClass(p, 2), 4u);
    EXPECT_EQ(PrevMainClass(p, 1), 5u);
    EXPECT_EQ(PrevMainClass(p, 4), 1u);
    // From 0 the backward search wraps to the last main class, 5, while the forward search below
    // begins with class 1.
    EXPECT_EQ(PrevMainClass(p, 0), 5u);
    EXPECT_EQ(NextMainClass(p, 0), 1u);

    struct Case {
        std::size_t a, b;
        bool related;
    };
    // Classes 2 and 3 share main class 1, 1 and 2 are a main class and its partial class, 4 and 5
    // share a home room. Classes 1 and 4 have neither in common, and 9 lies beyond the five
    // classes, which gives false.
    for (const Case& c : {Case{2, 3, true}, Case{1, 2, true}, Case{1, 4, false}, Case{4, 5, true}, Case{2, 9, false}}) {
        SCOPED_TRACE(std::to_string(c.a) + "/" + std::to_string(c.b));
        EXPECT_EQ(AreClassesRelated(p, c.a, c.b), c.related);
    }

    // With one main class and partial classes only, the main class is its own neighbour.
    tdaten2 q;
    plan_fixtures::AddClasses(q, {"5", "5a"});
    q.Klassen[2]->Stammklasse = 1;
    EXPECT_EQ(NextMainClass(q, 1), 1u);
    EXPECT_EQ(PrevMainClass(q, 1), 1u);
    tdaten2 none;
    plan_fixtures::AddClasses(none, {"a", "b"});
    EXPECT_FALSE(AreClassesRelated(none, 1, 2)) << "no main class and no home room in common";
}

// Class 1 has eight partial classes, 2 to 9, but room for six. The first six are entered in
// ascending order; the surplus classes 8 and 9 account for the two scripted messages.
TEST_F(GroupsSchools, PartialClassListsHoldSixAndReportTheRest)
{
    plan_fixtures::AddClasses(p, {"5", "5a", "5b", "5c", "5d", "5e", "5f", "5g", "5h"});
    for (std::size_t c = 2; c <= 9; ++c)
        p.Klassen[c]->Stammklasse = 1;
    // Class 9 has no partial classes, so this entry disappears only if the rebuild clears the old
    // lists as well as filling new ones.
    p.Klassen[9]->Teilklassen[1] = 4; // stale entry
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(Button::Ok, "Die Klasse 5 hat mehr als 6 Teilklassen!\rBitte Teilklassen entfernen!")
        .answer(Button::Ok, "Die Klasse 5 hat mehr als 6");
    RebuildPartialClassLists(p);
    // Entry 0 is unused and skipped. Comparing up to the end of the array also pins its capacity
    // at six.
    EXPECT_EQ((std::vector<std::uint16_t>(p.Klassen[1]->Teilklassen.begin() + 1, p.Klassen[1]->Teilklassen.end())),
              (std::vector<std::uint16_t>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(p.Klassen[9]->Teilklassen[1], 0);
}

// Kind 1 is class groups, 2 teacher groups and 3 room groups, each numbered separately. AddGroup
// returns the new group's number within its kind, or 0 when it refuses.
TEST_F(GroupsSchools, GroupsGetFreeNamesAndAreRefusedBeyondOneHundred)
{
    EXPECT_EQ(AddGroup(p, 2, "Mathe"), 1u);
    EXPECT_EQ(p.Lehrergruppen[1]->Name, "Mathe");
    EXPECT_EQ(p.Lehrergruppen[1]->Art, 2);
    // The name is taken, so a generated one replaces it. Its suffix equals the number of groups
    // the kind had before: 1 here, and 0 for the first room group below, whose empty name is not
    // accepted either.
    EXPECT_EQ(AddGroup(p, 2, "Mathe"), 2u);
    EXPECT_EQ(p.Lehrergruppen[2]->Name, "Lehrergruppe1");
    EXPECT_EQ(AddGroup(p, 3, ""), 1u);
    EXPECT_EQ(p.Raumgruppen[1]->Name, "Raumgruppe0");
    // The name is cut to its first 25 characters.
    EXPECT_EQ(AddGroup(p, 1, "Ein sehr langer Gruppenname mit Rest"), 1u);
    EXPECT_EQ(p.Klassengruppen[1]->Name, "Ein sehr langer Gruppenna");
    // There is no table for kind 4, so nothing is added.
    EXPECT_EQ(AddGroup(p, 4, "x"), 0u);

    // The second argument is a group whose own name doesn't count as taken: group 1 may keep
    // "Mathe", while a new group (0) may not use it. Case matters, so "mathe" is free.
    EXPECT_FALSE(IsGroupNameFree(p, 0, 2, "Mathe"));
    EXPECT_TRUE(IsGroupNameFree(p, 1, 2, "Mathe"));
    EXPECT_TRUE(IsGroupNameFree(p, 0, 2, "mathe"));
    EXPECT_FALSE(IsGroupNameFree(p, 0, 2, ""));
    EXPECT_EQ(GenerateGroupName(p, 1, 2), "Lehrergruppe2");

    // Each round has to raise the count by one. The ASSERT leaves the test if a group is refused
    // too early; without it the loop would not end.
    while (p.KlassengruppenZahl < 100)
        ASSERT_NE(AddGroup(p, 1, "K"), 0u);
    EXPECT_EQ(AddGroup(p, 1, "K"), 0u);
    EXPECT_EQ(p.KlassengruppenZahl, 100);
}

// The set may contain numbers that no teacher has. With teachers 1 to 3, members 0 and 7 are left
// out of the list and Anzahl becomes 2, while Menge keeps the set exactly as given. The leading 0
// in Mitglieder is the unused slot.
TEST_F(GroupsSchools, GroupMembersAreTheSetMembersOfTheKindsTable)
{
    plan_fixtures::AddTeachers(p, {"A", "B", "C"});
    ASSERT_EQ(AddGroup(p, 2, "G"), 1u);
    TAuswahlMenge members;
    for (std::size_t n : {0, 1, 3, 7})
        IncludeSetMember(n, members);
    SetGroupMembers(p, *p.Lehrergruppen[1], members);
    EXPECT_EQ(p.Lehrergruppen[1]->Anzahl, 2);
    EXPECT_EQ(p.Lehrergruppen[1]->Mitglieder, (std::vector<std::uint16_t>{0, 1, 3}));
    EXPECT_EQ(p.Lehrergruppen[1]->Menge, members);

    p.Lehrer[1]->Funktion = 1;
    // Funktion 6 is found by the flag 2 although the numbers differ, so the test is not one for
    // equality.
    p.Lehrer[2]->Funktion = 6;
    TAuswahlMenge flagged;
    CollectFlaggedTeachers(p, 2, flagged);
    EXPECT_EQ(CountSetMembers(flagged, 0, 2047), 1u);
    EXPECT_TRUE(IsSetMember(2, flagged));
}

// Schulen is a bit mask in which school n has the bit 1 << (n - 1): 1 for G, 2 for R and 4 for H.
TEST_F(GroupsSchools, SchoolMembershipAndSymbols)
{
    plan_fixtures::AddClasses(p, {"5a"});
    plan_fixtures::AddTeachers(p, {"A"});
    p.SchulenZahl = 3;
    p.Schulen[1].Zeichen = "G";
    p.Schulen[2].Zeichen = "R";
    p.Schulen[3].Zeichen = "H";
    EXPECT_EQ(FormatSchoolSymbols(p, EntityKind::Classes, 1), "GRH"); // new records belong everywhere
    // The symbols replace the previous membership. The unknown "x" is ignored, H keeps its bit,
    // and G and R lose theirs. Bits beyond the three schools are left set, hence 255 & ~3 = 252
    // rather than 4.
    ParseSchoolSymbols(p, "xH", EntityKind::Classes, 1);
    EXPECT_EQ(FormatSchoolSymbols(p, EntityKind::Classes, 1), "H");
    EXPECT_EQ(p.Klassen[1]->Schulen, 255 & ~3);
    SetEntitySchool(p, EntityKind::Teachers, 1, false, 2);
    EXPECT_FALSE(IsEntityInSchool(p, EntityKind::Teachers, 1, 2));
    EXPECT_TRUE(IsEntityInSchool(p, EntityKind::Teachers, 1, 1));
    EXPECT_TRUE(IsEntityInSchool(p, EntityKind::Subjects, 1, 2)) << "other kinds belong to every school";
    EXPECT_FALSE(IsEntityInSchool(p, EntityKind::Teachers, 5, 1)) << "no teacher 5";
    // School 0 has no bit, so the mask stays at 253, as the removal from school 2 left it.
    SetEntitySchool(p, EntityKind::Teachers, 1, false, 0);
    EXPECT_EQ(p.Lehrer[1]->Schulen, 255 & ~2);
}

TEST_F(GroupsSchools, CompactingASubjectRoomGroupDropsInvalidAndRepeatedRooms)
{
    plan_fixtures::AddRooms(p, {"R1", "R2", "R3", "R4", "R5"});
    struct Case {
        const char* name;
        std::vector<std::uint16_t> rooms;
        std::vector<std::uint16_t> expected;
    };
    // With five rooms, 0, 7, 9 and 600 are invalid. {3, 0, 3, 7} loses the 0, the repeated 3 and
    // the 7. {0, 2, 0, 0, 5, 1} becomes {2, 5, 1}: gaps are closed, but the order is kept and not
    // sorted.
    const Case cases[] = {
        {"3, 0, 3, 7", {3, 0, 3, 7}, {3}},
        {"gaps closed", {0, 2, 0, 0, 5, 1}, {2, 5, 1}},
        {"all valid", {1, 2, 3}, {1, 2, 3}},
        {"nothing valid", {0, 9, 600}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tdaten2 q;
        plan_fixtures::AddRooms(q, {"R1", "R2", "R3", "R4", "R5"});
        TFachraumgruppe* g = q.Fachraumgruppen.append(q.FachraumgruppenZahl);
        std::copy(c.rooms.begin(), c.rooms.end(), g->Raeume.begin() + 1);
        // The count covers the invalid entries too, so compaction has to lower it along with
        // moving the rooms.
        g->Anzahl = static_cast<std::uint8_t>(c.rooms.size());
        CompactSubjectRoomGroup(q, 1);
        EXPECT_EQ(roomsOf(*g), c.expected);
        // Entries past the new count must be zero up to the end of the array, so that no moved or
        // dropped room number stays behind.
        EXPECT_TRUE(std::all_of(g->Raeume.begin() + 1 + g->Anzahl, g->Raeume.end(), [](auto r) { return r == 0; }));
    }
}

// Group, room, subject and unit share the numbers 1 to 3, which makes each reference easy to
// follow when group 2 goes: 1 stays, 2 becomes 0 and 3 becomes 2.
TEST_F(GroupsSchools, DeletingASubjectRoomGroupRenumbersEveryReference)
{
    plan_fixtures::AddRooms(p, {"R1", "R2", "R3"});
    plan_fixtures::AddClasses(p, {"5a"});
    plan_fixtures::AddTeachers(p, {"A"});
    plan_fixtures::AddSubjects(p, {"M", "D", "E"});
    for (std::uint16_t g = 1; g <= 3; ++g) {
        TFachraumgruppe* group = p.Fachraumgruppen.append(p.FachraumgruppenZahl);
        group->Anzahl = 1;
        group->Raeume[1] = g;
        p.Faecher[g]->Fachraumgruppe = static_cast<std::uint8_t>(g);
        p.Einheiten[AddUnit(p, 1, 1, g)]->Fachraumgruppe = static_cast<std::uint8_t>(g);
    }
    // A blank follows each room name, the last one included.
    EXPECT_EQ(FormatSubjectRoomGroup(p, 3), "R3 ");

    DeleteSubjectRoomGroup(p, 2);

    EXPECT_EQ(p.FachraumgruppenZahl, 2);
    EXPECT_EQ(p.Faecher[1]->Fachraumgruppe, 1);
    EXPECT_EQ(p.Faecher[2]->Fachraumgruppe, 0);
    EXPECT_EQ(p.Faecher[3]->Fachraumgruppe, 2);
    EXPECT_EQ(p.Einheiten[2]->Fachraumgruppe, 0);
    EXPECT_EQ(p.Einheiten[3]->Fachraumgruppe, 2);
    EXPECT_EQ(roomsOf(*p.Fachraumgruppen[2]), (std::vector<std::uint16_t>{3}));
    // The groups close up, so the free slot is at the end, and formatting the number 3 gives an
    // empty text just as 0 does.
    EXPECT_EQ(p.Fachraumgruppen[3], nullptr);
    EXPECT_EQ(FormatSubjectRoomGroup(p, 3), "");
    EXPECT_EQ(FormatSubjectRoomGroup(p, 0), "");

    // Compacting all groups deletes the ones left empty, and the references follow.
    p.Fachraumgruppen[1]->Raeume[1] = 77;
    // Room 77 doesn't exist, so group 1 loses its one room and is deleted. The group holding R3
    // moves from 2 to 1; subject 3 follows it, and unit 1, which used the deleted group, drops to
    // 0.
    CompactSubjectRoomGroups(p);
    EXPECT_EQ(p.FachraumgruppenZahl, 1);
    EXPECT_EQ(p.Faecher[3]->Fachraumgruppe, 1);
    EXPECT_EQ(p.Einheiten[1]->Fachraumgruppe, 0);
    EXPECT_EQ(FormatSubjectRoomGroup(p, 1), "R3 ");
}

TEST_F(GroupsSchools, TeachersOfASubject)
{
    plan_fixtures::AddClasses(p, {"5a"});
    plan_fixtures::AddTeachers(p, {"A", "B", "C"});
    plan_fixtures::AddSubjects(p, {"M", "D"});
    AddUnit(p, 1, 1, 1);
    AddUnit(p, 3, 1, 1);
    AddUnit(p, 2, 1, 2);
    TAuswahlMenge teachers;
    // This set comes from the units: teachers 1 and 3 have units in subject 1, teacher 2 has one
    // in subject 2.
    CollectTeachersOfSubject(p, 1, teachers);
    EXPECT_TRUE(IsSetMember(1, teachers) && IsSetMember(3, teachers) && !IsSetMember(2, teachers));
    // The set still holds the previous result, so an empty outcome shows that it is cleared even
    // for subject 0.
    CollectTeachersOfSubject(p, 0, teachers);
    EXPECT_TRUE(IsSetEmpty(teachers));

    GetSubjectTeacherSet(p, 1, teachers);
    EXPECT_EQ(CountSetMembers(teachers, 0, 2047), 3u) << "no list: every teacher";
    TPersonenliste* list = p.Personenlisten.append(p.PersonenlistenZahl);
    list->Art = 2;
    IncludeSetMember(2, list->Menge);
    // Fakultas holds the number of a list in Personenlisten, whose set then replaces "every
    // teacher".
    p.Faecher[1]->Fakultas = 1;
    GetSubjectTeacherSet(p, 1, teachers);
    EXPECT_EQ(teachers, list->Menge);
    p.Faecher[1]->Fakultas = 5; // a list that does not exist
    GetSubjectTeacherSet(p, 1, teachers);
    EXPECT_EQ(CountSetMembers(teachers, 0, 2047), 3u);
    GetSubjectTeacherSet(p, 0, teachers);
    EXPECT_TRUE(IsSetEmpty(teachers));
}

// The teacher names are "Mü" and "MÜ" in a single-byte code page, so the comparison has to fold
// letters beyond ASCII too.
TEST_F(GroupsSchools, ShortNamesThatDifferOnlyInCaseAreFoundAndReported)
{
    plan_fixtures::AddClasses(p, {"5a", "5A", "6a"});
    plan_fixtures::AddTeachers(p, {"M\xFC", "M\xDC", "X"});
    plan_fixtures::AddSubjects(p, {"de", "DE"});
    plan_fixtures::AddRooms(p, {"R1"});
    TAuswahlMenge classes, teachers, subjects, rooms;
    EXPECT_TRUE(FindNamesDifferingInCase(p, classes, teachers, false, subjects, rooms));
    EXPECT_TRUE(IsSetMember(1, classes) && IsSetMember(2, classes) && !IsSetMember(3, classes));
    EXPECT_TRUE(IsSetMember(1, teachers) && IsSetMember(2, teachers));
    EXPECT_TRUE(IsSetEmpty(subjects)) << "subjects only on request";
    EXPECT_TRUE(IsSetEmpty(rooms));

    // The last argument chooses the message: 0 checks silently, 1 explains that case can't be
    // ignored, 2 speaks of the Dos version. The second argument includes the subjects. The result
    // is false as soon as names clash, whatever the mode.
    EXPECT_FALSE(CheckNamesDifferOnlyInCase(p, true, 0));
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(Button::Ok, "Auf die Unterscheidung von Gro\xDF- und Kleinschreibung kann nicht\rverzichtet werden!\r"
                               "\r             Gleiche Bezeichner w\xE4ren:\r");
    EXPECT_FALSE(CheckNamesDifferOnlyInCase(p, true, 1));
    const std::string& text = dialogs.messages()[0].text;
    EXPECT_NE(text.find("Klassen: "), std::string::npos);
    EXPECT_NE(text.find("Lehrer:  "), std::string::npos);
    EXPECT_NE(text.find("Faecher:  "), std::string::npos);
    // The single room clashes with nothing, and a kind without clashes gets no heading in the
    // message.
    EXPECT_EQ(text.find("R\xE4ume:"), std::string::npos);
    dialogs.answer(Button::Ok, "In der Dos-Version wird bei Klassen, Lehrern und R\xE4umen\r");
    EXPECT_FALSE(CheckNamesDifferOnlyInCase(p, false, 2));

    tdaten2 clean;
    plan_fixtures::AddClasses(clean, {"5a", "5b"});
    EXPECT_TRUE(CheckNamesDifferOnlyInCase(clean, true, 1));
}

// The result of the comparison is a combination of PlanDifference bits, with 0 for the same
// structure and -1 for a missing plan.
TEST_F(GroupsSchools, ComparingPlanStructures)
{
    plan_fixtures::FillEveryTable(p);
    tdaten2 copy;
    ASSERT_TRUE(CopyPlanData(p, copy));
    EXPECT_EQ(ComparePlanStructure(&p, &p), 0);
    EXPECT_EQ(ComparePlanStructure(&p, nullptr), -1);
    EXPECT_EQ(ComparePlanStructure(&p, &copy), 0);

    struct Case {
        const char* name;
        void (*change)(tdaten2&);
        int expected;
    };
    // The last case shows how differences combine. Slot count and class name set both their bits,
    // but the moved slot adds no SlotPlace, because places are not compared once the slot counts
    // differ. In the same way an additional class reports ClassCount alone.
    const Case cases[] = {
        {"a class more", [](tdaten2& q) { AddClass(q, "9z"); }, PlanDifference::ClassCount},
        {"a class renamed", [](tdaten2& q) { q.Klassen[2]->Kuerzel = "5B"; }, PlanDifference::ClassName},
        {"a teacher renamed", [](tdaten2& q) { q.Lehrer[1]->Kuerzel = "X"; }, PlanDifference::TeacherName},
        {"a room more", [](tdaten2& q) { AddRoom(q, "R9"); }, PlanDifference::RoomCount},
        {"a special hour renamed", [](tdaten2& q) { q.Sonderstunden[12].Kuerzel = "V"; }, PlanDifference::SpecialHourName},
        {"more special hours", [](tdaten2& q) { q.SonderstundenMax = 21; }, PlanDifference::SpecialHourCount},
        {"a subject renamed", [](tdaten2& q) { q.Faecher[2]->Kuerzel = "d"; }, PlanDifference::SubjectName},
        {"slots moved", [](tdaten2& q) { q.SlotStunde[3] = 9; }, PlanDifference::SlotPlace},
        {"another slot count and a class renamed",
         [](tdaten2& q) { q.SlotZahl = 49; q.Klassen[1]->Kuerzel = "Y"; q.SlotStunde[3] = 9; },
         PlanDifference::SlotCount | PlanDifference::ClassName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each change is made to a new copy, so that the differences of one case don't add to the
        // next.
        tdaten2 other;
        ASSERT_TRUE(CopyPlanData(p, other));
        c.change(other);
        EXPECT_EQ(ComparePlanStructure(&p, &other), c.expected);
    }
}
