/*
 * Checks how plan entities such as classes, teachers, rooms and units are counted, named, looked
 * up and described when a number tells which kind is meant. The fixture builds a small plan for
 * each test, and the expected numbers follow from the order in which it adds things. Several tests
 * run a table of cases against that plan. Lookups also depend on a case setting in the global
 * program state, so the tests set it there before they call.
 */
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"

#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include "plan_fixtures.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <memory>

using namespace korva;
using namespace plan_fixtures;

namespace {

// Entities are numbered from 1 in the order they are added. R1 is at once class 4, teacher 3 and
// room 1, which the combined name lookup below relies on, so adding names in front shifts many
// expected values.
class EntityKinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        AddClasses(*plan, {"5a", "5b", "6a", "R1"});
        AddTeachers(*plan, {"MUE", "SCH", "R1"});
        AddSubjects(*plan, {"M", "D"});
        AddRooms(*plan, {"R1", "Aula"});
        // The arguments are teacher, class and subject numbers: unit 1 is SCH in 5a with D. Units
        // 1 and 3 share teacher and class and differ in the subject, so a search for that pair has
        // two hits.
        AddUnit(*plan, 2, 1, 2);
        AddUnit(*plan, 1, 3, 1);
        AddUnit(*plan, 2, 1, 1);
    }
    void TearDown() override { ResetProgramState(); }

    TAuswahlMenge setOf(std::initializer_list<std::size_t> members)
    {
        TAuswahlMenge set;
        for (std::size_t n : members)
            IncludeSetMember(n, set);
        return set;
    }

    // googletest builds a new fixture object for each test, so changes a test makes to this plan
    // do not carry over.
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
};

} // namespace

// Kinds 1, 11 and 241 end in the same digit and all count the four classes. The whole code wins
// where it has a meaning of its own: 9 gives 3 but 19 gives 7.
TEST_F(EntityKinds, CountsGoByTheLastDigitThenByTheWholeCode)
{
    // Seven equals no list length in the fixture, so the 7 expected for kind 19 points to this
    // field.
    plan->KlassengruppenZahl = 7;
    plan->AufsichtszeitenZahl = 3;
    const struct {
        int kind, count;
    } cases[] = {
        {1, 4}, {11, 4}, {241, 4}, {2, 3}, {3, 2}, {4, 2}, {6, 3}, {7, 3}, {16, 3}, {9, 3}, {10, 3},
        {8, 21}, {5, 0}, {230, 0}, {19, 7}, {110, 5}, {120, 10}, {130, 50}, {140, 50}, {150, 255},
        {160, 0}, {200, 15}, {220, 20}, {240, 0}, {250, 0}, {165, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountEntitiesOfKind(*plan, static_cast<TKLRArt>(c.kind)), c.count) << c.kind;
}

// Number 0 and numbers above the count give an empty name, as with class 5 of 4. Kind 150 names
// entry n with n - 1, so 1 is "0" and 255 is "254". Kind 16 joins class, teacher and subject of a
// unit.
TEST_F(EntityKinds, NamesForTheTextForm)
{
    const struct {
        int kind;
        std::size_t n;
        const char* name;
    } cases[] = {
        {1, 2, "5b"}, {2, 1, "MUE"}, {3, 2, "Aula"}, {4, 2, "D"}, {16, 1, "5a/SCH/D"}, {8, 1, "  ."},
        {8, 5, "Spr.st"}, {150, 1, "0"}, {150, 255, "254"}, {1, 5, ""}, {1, 0, ""}, {241, 1, ""},
        {110, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetEntityName(*plan, c.n, static_cast<TKLRArt>(c.kind)), c.name) << c.kind << "/" << c.n;
}

// The last argument is an entity number to leave out, so that an entity does not collide with its
// own name. For kind 130 the expected numbers fit six periods on each of five days, followed by
// the seventh periods: Di 1 is 6 + 1 = 7 and Mo7 is 5 * 6 + 1 = 31. A blank inside the period name
// does not matter, and empty text finds nothing.
TEST_F(EntityKinds, ShortNameLookupsRespectTheCaseSetting)
{
    const struct {
        bool caseSensitive;
        int kind;
        const char* text;
        std::size_t skip;
        int index;
    } cases[] = {
        {true, 1, "5a", 0, 1},
        {true, 1, "5A", 0, 0},
        {false, 1, "5A", 0, 1},
        {true, 2, "sch", 0, 0},
        {false, 2, "sch", 0, 2},
        {true, 2, "MUE", 1, 0},   // the teacher's own number is passed over
        {true, 3, "Aula", 0, 2},
        {true, 130, "Di 1", 0, 7},
        {true, 130, "Mo7", 0, 31},
        {false, 6, "mo7", 0, 31},
        {true, 110, "Fr", 0, 5},
        {true, 120, "10", 0, 10},
        {true, 8, "Mittag", 0, 13},
        {true, 4, "", 0, 0},
    };
    for (const auto& c : cases) {
        // The lookup takes the case setting from the program state, not from an argument, so it
        // has to be set before each call.
        programState().Grossklein = c.caseSensitive;
        EXPECT_EQ(FindEntityByShortName(*plan, static_cast<TKLRArt>(c.kind), c.text, c.skip), c.index)
            << c.kind << " " << c.text << " case " << c.caseSensitive;
    }
    programState().Grossklein = false;
    EXPECT_FALSE(programState().Grossklein) << "one setting, two names";
}

TEST_F(EntityKinds, LookupOfKind165IsAProgramFault)
{
    // The scripted answer must be in place before the lookup, because kind 165 brings up a message
    // that waits for a button. After the answer the lookup returns 0, the same as for a name not
    // found.
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Programmfehler 165");
    EXPECT_EQ(FindEntityByShortName(*plan, 165, "5a"), 0);
}

// The lowest number wins: "5" fits 5a and 5b and gives 1, and "1" fits both 1 and 10 and gives 1.
// Empty text matches nothing, although it begins every name. Period names ignore the case setting,
// as "di" finds 7 even with case respected.
TEST_F(EntityKinds, PrefixLookupFindsTheFirstNameThatBeginsWithTheText)
{
    const struct {
        bool caseSensitive;
        int kind;
        const char* text;
        int index;
    } cases[] = {
        {true, 1, "5", 1},       {true, 1, "6", 3},    {true, 1, "7", 0},  {true, 3, "au", 0},
        {false, 3, "au", 2},     {true, 130, "di", 7}, {true, 120, "1", 1}, {true, 1, "", 0},
        {true, 1, "5abcdefghijk", 0},
    };
    for (const auto& c : cases) {
        programState().Grossklein = c.caseSensitive;
        EXPECT_EQ(FindEntityByNamePrefix(*plan, static_cast<TKLRArt>(c.kind), c.text), c.index)
            << c.kind << " " << c.text;
    }
}

// Classes are tried before teachers and rooms, so R1 gives class 4 and not teacher 3 or room 1.
TEST_F(EntityKinds, ANameOfClassTeacherAndRoomIsTheClass)
{
    TKLRArt kind = 0;
    std::uint16_t index = 0;
    EXPECT_TRUE(FindClassTeacherOrRoomByName(*plan, "R1", kind, index));
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(index, 4);
    EXPECT_TRUE(FindClassTeacherOrRoomByName(*plan, "Aula", kind, index));
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(index, 2);
    // A failed search still writes both results: they go from 3 and 2 to 1 and 1. A caller must
    // therefore test the return value, since 1 and 1 also stand for the first class.
    EXPECT_FALSE(FindClassTeacherOrRoomByName(*plan, "nix", kind, index));
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(index, 1);
}

// Blanks around the text are dropped, and text made of blanks finds nothing. GYMNASIUM9 has ten
// characters, and the longer "gymnasium9xy" still finds it, so what follows the tenth character
// does not count.
TEST_F(EntityKinds, SchoolTypesAreFoundByTrimmedNameIgnoringCase)
{
    NewSchoolType(*plan, 1, "RS");
    NewSchoolType(*plan, 3, "GYMNASIUM9");
    plan->SchultypenZahl = 1; // all 31 positions are searched
    EXPECT_EQ(FindSchoolTypeByName(*plan, "  rs "), 1);
    EXPECT_EQ(FindSchoolTypeByName(*plan, "gymnasium9xy"), 3);
    EXPECT_EQ(FindSchoolTypeByName(*plan, "   "), 0);
    EXPECT_EQ(FindSchoolTypeByName(*plan, "HS"), 0);
}

// A set without members and a set with all entities get fixed words; other sets are listed by
// name, with the separator after the last name too. Member 500 lies above the three teachers and
// does not stop the set from counting as complete.
TEST_F(EntityKinds, SelectionSetsAreDescribedInWords)
{
    EXPECT_EQ(DescribeSelectionSet(*plan, 1, TAuswahlMenge{}), "K e i n e");
    EXPECT_EQ(DescribeSelectionSet(*plan, 2, setOf({1, 2, 3, 500})), "A l l e");
    EXPECT_EQ(DescribeSelectionSet(*plan, 1, setOf({1, 3})), "5a  6a  ");
    EXPECT_EQ(DescribeSelectionSet(*plan, 241, setOf({2})), "5b  ");
    EXPECT_EQ(DescribeSelectionSet(*plan, 8, setOf({14})), "Mittag  ");
    EXPECT_EQ(DescribeSelectionSet(*plan, 150, setOf({1, 3})), "0 2 ");
    EXPECT_EQ(DescribeSelectionSet(*plan, 130, setOf({7})), "Di1  ");
    // The same member 7 is Di1 for kind 130 but Mo7 for kind 140, so the two kinds number the
    // periods in different orders.
    EXPECT_EQ(DescribeSelectionSet(*plan, 140, setOf({7})), "Mo7  ");
    EXPECT_EQ(DescribeSelectionSet(*plan, 16, setOf({2})), "6a/MUE/M  ");
    EXPECT_EQ(DescribeSelectionSet(*plan, 7, setOf({2})), "");
    // Without this check the next comparison could pass with an empty unit text and a lone slash.
    EXPECT_FALSE(FormatUnitText(*plan, 2).empty());
    EXPECT_EQ(DescribeSelectionSet(*plan, 10, setOf({2})), FormatUnitText(*plan, 2) + "/");
    TFachraumgruppe* group = plan->Fachraumgruppen.append(plan->FachraumgruppenZahl);
    // The second group makes the set {1} incomplete, so its rooms are listed. The pointer to the
    // first group is used afterwards, so append has to leave existing groups where they are.
    plan->Fachraumgruppen.append(plan->FachraumgruppenZahl);
    group->Anzahl = 3;
    group->Raeume[1] = 2;
    group->Raeume[2] = 9; // no such room
    group->Raeume[3] = 1;
    EXPECT_EQ(DescribeSelectionSet(*plan, 210, setOf({1})), "(Aula R1 )  ");
}

TEST_F(EntityKinds, ShortNamesAndClassQueries)
{
    // The last argument of GetEntityShortName asks for the full name, with the short name as
    // fallback when there is none. The umlaut is a single byte here, not UTF-8.
    plan->teacher(1)->Name = "M\xFCller";
    EXPECT_EQ(GetEntityShortName(*plan, 2, 1, true), "M\xFCller");
    EXPECT_EQ(GetEntityShortName(*plan, 2, 2, true), "SCH") << "no name: the short name";
    EXPECT_EQ(GetEntityShortName(*plan, 2, 1, false), "MUE");
    EXPECT_EQ(GetEntityShortName(*plan, 2, 4, true), "");
    EXPECT_EQ(GetEntityShortName(*plan, 5, 1, false), "");

    // Two classes share home room 2, and the lower class number is returned. Room 0 means no room
    // and must not match the classes without one.
    plan->schoolClass(3)->Klassenraum = 2;
    plan->schoolClass(4)->Klassenraum = 2;
    EXPECT_EQ(FindClassByHomeRoom(*plan, 2), 3);
    EXPECT_EQ(FindClassByHomeRoom(*plan, 0), 0);
    plan->schoolClass(1)->Jahrgangsstufe = 5;
    plan->schoolClass(2)->Jahrgangsstufe = 5;
    // Classes 1 and 2 have the same grade, so this flag alone turns class 2 from a grade class
    // into a course level class.
    plan->schoolClass(2)->Klassenflags = 0x40;
    EXPECT_TRUE(IsGradeClass(*plan, 1));
    EXPECT_FALSE(IsGradeClass(*plan, 2));
    EXPECT_TRUE(IsCourseLevelClass(*plan, 2));
    EXPECT_FALSE(IsCourseLevelClass(*plan, 0));
    EXPECT_FALSE(IsGradeClass(*plan, 9));
}

// One leading letter is skipped if two digits follow, so k12 gives 12 while a5 gives 0. Without a
// letter, one digit is enough.
TEST_F(EntityKinds, TheGradeIsReadFromTheStartOfTheClassName)
{
    const struct {
        const char* name;
        int grade;
    } cases[] = {{"10b", 10}, {"5a", 5}, {"k12", 12}, {"Q11", 11}, {"a5", 0}, {"", 0}, {"7", 7}, {"k", 0}};
    for (const auto& c : cases) {
        plan->schoolClass(1)->Kuerzel = c.name;
        EXPECT_EQ(GetGradeFromClassName(*plan, 1), c.grade) << c.name;
    }
    EXPECT_EQ(GetGradeFromClassName(*plan, 0), 0);
}

TEST_F(EntityKinds, LessonUnitsAreFoundByTeacherClassAndSubject)
{
    // The arguments after the plan are teacher, class, subject and the unit to start from; 0
    // matches anything. The start itself is included, so a caller continues from one above the
    // last hit: starting at 2 passes over unit 2 and finds 3.
    EXPECT_EQ(FindNextLessonUnit(*plan, 2, 1, 0, 1), 1);
    EXPECT_EQ(FindNextLessonUnit(*plan, 2, 1, 0, 2), 3);
    EXPECT_EQ(FindNextLessonUnit(*plan, 0, 0, 1, 1), 2);
    EXPECT_EQ(FindNextLessonUnit(*plan, 2, 1, 1, 4), 0);
    EXPECT_TRUE(DoesTeacherTeachClass(*plan, 1, 3));
    EXPECT_FALSE(DoesTeacherTeachClass(*plan, 1, 1));
    // The arguments are class, then teacher, the reverse of DoesTeacherTeachClass.
    EXPECT_TRUE(IsClassTaughtByTeacher(*plan, 1, 2));
    EXPECT_FALSE(DoesTeacherTeachClass(*plan, 4, 1)) << "no such teacher";
}
