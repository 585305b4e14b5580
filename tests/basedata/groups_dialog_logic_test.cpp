/*
 * Checks how groups of classes, teachers and rooms are added, renamed, reordered and deleted, with
 * a kind number choosing the table: 1 for classes, 2 for teachers, 3 for rooms. Groups are
 * addressed by numbers from 1, so deleting one shifts those behind it, and teachers that point at
 * a room group must follow. Expected message boxes are queued before the call that raises them.
 */
#include "school_fixture.h"

#include "basedata/groups_dialog_logic.h"
#include "basedata/qualifications.h"

#include "plandata/groups_schools.h"

#include <string>
#include <vector>

namespace basedata_testing {
namespace {

class GroupsTest : public SchoolTest {
protected:
    void SetUp() override
    {
        a = f.teacher("A");
        b = f.teacher("B");
        c = f.teacher("C");
        r1 = f.room("R1");
        r2 = f.room("R2");
        sM = f.subject("M");
    }
    static TAuswahlMenge setOf(std::initializer_list<std::size_t> members)
    {
        TAuswahlMenge set;
        for (std::size_t m : members)
            IncludeSetMember(m, set);
        return set;
    }
    std::vector<int> order(int kind, std::size_t n)
    {
        // Members start at index 1 of Mitglieder, so slot 0 is left out of the comparison.
        const TKLRGruppe& g = *GroupOfKind(plan(), kind, n);
        return std::vector<int>(g.Mitglieder.begin() + 1, g.Mitglieder.end());
    }
    std::size_t r1 = 0, r2 = 0, sM = 0;
};

TEST_F(GroupsTest, GroupsAreAddedRenamedAndReorderedPerKind)
{
    // The set is written with c before a, yet the group comes out as 1, 3: a set carries no order,
    // and its members are taken ascending.
    const std::size_t g1 = AddGroupWithMembers(plan(), 2, setOf({c, a}));
    ASSERT_EQ(g1, 1u);
    EXPECT_EQ(order(2, g1), (std::vector<int>{1, 3}));
    EXPECT_EQ(plan().teacherGroup(1)->Anzahl, 2);
    const std::size_t g2 = AddGroupWithMembers(plan(), 2, setOf({b}));
    EXPECT_NE(GroupNames(plan(), 2)[0], GroupNames(plan(), 2)[1]);

    testing_support::ScriptedDialogs dialogs;
    EXPECT_TRUE(RenameGroup(plan(), 2, g1, "Mathe"));
    EXPECT_TRUE(RenameGroup(plan(), 2, g1, "Mathe")) << "its own name is no clash";
    dialogs.answer(platform::Button::Ok, "Die Bezeichnung Mathe ist ung\xFCltig\r\noder existiert bereits!");
    EXPECT_FALSE(RenameGroup(plan(), 2, g2, "Mathe"));
    dialogs.answer(platform::Button::Ok, "ist ung\xFCltig");
    EXPECT_FALSE(RenameGroup(plan(), 2, g2, ""));
    // Another kind may use the name.
    const std::size_t rooms = AddGroupWithMembers(plan(), 3, setOf({r1}));
    EXPECT_TRUE(RenameGroup(plan(), 3, rooms, "Mathe"));

    // Moves the member at place 2 to place 1, which turns 1, 3 into 3, 1. With two members, a move
    // from place 3 is refused and leaves the order alone.
    EXPECT_TRUE(MoveGroupMember(plan(), 2, g1, 2, 1));
    EXPECT_EQ(order(2, g1), (std::vector<int>{3, 1}));
    EXPECT_FALSE(MoveGroupMember(plan(), 2, g1, 3, 1)) << "no member at 3";
    EXPECT_EQ(order(2, g1), (std::vector<int>{3, 1}));
    SetGroupOrdered(plan(), 2, g1, true);
    EXPECT_EQ(plan().teacherGroup(g1)->Flags & kGroupOrdered, kGroupOrdered);
    // New members bring back the ascending order.
    ChangeGroupMembers(plan(), 2, g1, setOf({a, b, c}));
    EXPECT_EQ(order(2, g1), (std::vector<int>{1, 2, 3}));
}

TEST_F(GroupsTest, DeletingARoomGroupMovesTheTeachersRoomGroups)
{
    for (int i = 0; i < 3; ++i)
        AddGroupWithMembers(plan(), 3, setOf({r1, r2}));
    RenameGroup(plan(), 3, 3, "Dritte");
    // Three cases for deleting group 2: a points at it and drops to 0, b points behind it and goes
    // from 3 to 2, c points before it and stays at 1.
    plan().teacher(a)->Raumgruppe = 2;
    plan().teacher(b)->Raumgruppe = 3;
    plan().teacher(c)->Raumgruppe = 1;
    DeleteGroup(plan(), 3, 2);
    ASSERT_EQ(plan().RaumgruppenZahl, 2);
    EXPECT_EQ(plan().roomGroup(2)->Name, "Dritte");
    EXPECT_EQ(plan().teacher(a)->Raumgruppe, 0) << "its group is gone";
    EXPECT_EQ(plan().teacher(b)->Raumgruppe, 2);
    EXPECT_EQ(plan().teacher(c)->Raumgruppe, 1);
    // After the first call the remaining group has become number 1, so the same number is deleted
    // twice.
    DeleteGroup(plan(), 3, 1);
    DeleteGroup(plan(), 3, 1);
    EXPECT_EQ(plan().RaumgruppenZahl, 0);
    EXPECT_TRUE(GroupNames(plan(), 3).empty());
    DeleteGroup(plan(), 3, 1); // nothing left to delete
}

TEST_F(GroupsTest, ASubjectsQualifiedTeachersBecomeAGroup)
{
    EXPECT_EQ(AddSubjectTeacherGroup(plan(), sM), 0u) << "no list of qualified teachers";
    ASSERT_TRUE(SetSubjectTeacherList(plan(), sM, setOf({a, c})));
    const std::size_t n = AddSubjectTeacherGroup(plan(), sM);
    ASSERT_NE(n, 0u);
    EXPECT_EQ(plan().teacherGroup(n)->Name, "M-Fachschaft");
    EXPECT_EQ(order(2, n), (std::vector<int>{1, 3}));
    // A second one gets a generated name.
    const std::size_t again = AddSubjectTeacherGroup(plan(), sM);
    EXPECT_NE(plan().teacherGroup(again)->Name, "M-Fachschaft");
}

TEST_F(GroupsTest, AFullTableAddsNothing)
{
    // Empty sets are enough here, since the limit counts groups and not members. A result of 0
    // means that no group was added.
    for (std::size_t i = 0; i < kMaxGruppen; ++i)
        ASSERT_NE(AddGroupWithMembers(plan(), 1, TAuswahlMenge{}), 0u);
    EXPECT_EQ(AddGroupWithMembers(plan(), 1, TAuswahlMenge{}), 0u);
    EXPECT_EQ(plan().KlassengruppenZahl, kMaxGruppen);
}

} // namespace
} // namespace basedata_testing
