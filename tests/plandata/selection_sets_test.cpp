/*
 * Checks sets of record numbers, the operations on them and the text form that stores them by
 * name. A selection set holds the members 0 to 2047 and a slot set 0 to 159. EncodeSelectionSet
 * looks up names in the plan and DecodeSelectionSet searches the same names, so a text has meaning
 * only together with a plan. It lists either the members or, after a marker, the records that are
 * missing.
 */
#include "plandata/selection_sets.h"

#include "plandata/tdaten2.h"

#include "plan_fixtures.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

using namespace korva;

namespace {

TAuswahlMenge setOf(std::initializer_list<std::size_t> members)
{
    TAuswahlMenge set;
    for (std::size_t n : members)
        IncludeSetMember(n, set);
    return set;
}

std::unique_ptr<tdaten2> planWithClasses(std::initializer_list<const char*> names)
{
    auto plan = std::make_unique<tdaten2>();
    plan_fixtures::AddClasses(*plan, names);
    return plan;
}

} // namespace

TEST(SelectionSets, MembersOutsideTheSetAreIgnored)
{
    // 2047 is the last possible member. Larger numbers are dropped without touching another bit,
    // and a count range reaching to 5000 ends at the set's own limit.
    TAuswahlMenge set;
    IncludeSetMember(2047, set);
    IncludeSetMember(2048, set);
    AssignSetMember(100000, set, true);
    EXPECT_TRUE(IsSetMember(2047, set));
    EXPECT_FALSE(IsSetMember(2048, set));
    EXPECT_EQ(CountSetMembers(set, 0, 5000), 1u);
    TSlotSet slots;
    IncludeSetMember(159, slots);
    IncludeSetMember(160, slots);
    EXPECT_EQ(CountSlotSetMembers(slots, 0, 159), 1u);
    EXPECT_FALSE(IsSetMember(160, slots));
}

TEST(SelectionSets, SetOperationsWorkWordByWord)
{
    // The members are spread over several 32-bit words: 1 and 2 in the first, 40 and 41 in the
    // second, 2000 far behind.
    const TAuswahlMenge a = setOf({1, 2, 40, 2000});
    const TAuswahlMenge b = setOf({2, 40, 41});
    // The result set starts with a foreign member, which the first operation has to overwrite.
    TAuswahlMenge c = setOf({7});
    IntersectSets(a, b, c);
    EXPECT_EQ(c, setOf({2, 40}));
    UniteSets(a, b, c);
    EXPECT_EQ(c, setOf({1, 2, 40, 41, 2000}));
    SubtractSets(a, b, c);
    EXPECT_EQ(c, setOf({1, 2000}));
    TAuswahlMenge self = a;
    IntersectSets(self, b, self);
    EXPECT_EQ(self, setOf({2, 40})) << "the result may be an operand";

    EXPECT_FALSE(AreSetsDisjoint(a, b));
    EXPECT_TRUE(AreSetsDisjoint(setOf({1}), setOf({2})));
    TAuswahlMenge t = setOf({0, 5});
    ToggleSetMember(0, t);
    ToggleSetMember(5, t);
    ToggleSetMember(6, t);
    EXPECT_EQ(t, setOf({0, 6})) << "member 0 is never toggled";
    // Both ends of the range count, so 2 to 2 covers one member; a range that runs backwards is
    // empty.
    EXPECT_EQ(CountSetMembers(a, 2, 2), 1u);
    EXPECT_EQ(CountSetMembers(a, 3, 2), 0u);
    EXPECT_EQ(CountSetMembers(a, 0, 2047), 4u);

    TAuswahlMenge full;
    FillSet(full);
    EXPECT_TRUE(IsSetFull(full));
    EXPECT_TRUE(IsSetMember(0, full));
    ClearSet(full);
    EXPECT_TRUE(IsSetEmpty(full));
}

TEST(SelectionSets, ASelectionSetAndASlotSetCompareByTheirFirstFiveWords)
{
    TSlotSet slots;
    IncludeSetMember(3, slots);
    // Five words of 32 bits cover 0 to 159. Member 1000 lies beyond them and does not disturb the
    // equality, but 150 lies inside and does.
    TAuswahlMenge selection = setOf({3, 1000});
    EXPECT_TRUE(AreSetsEqual(selection, slots));
    IncludeSetMember(150, selection);
    EXPECT_FALSE(AreSetsEqual(slots, selection));
}

TEST(SelectionSets, TheTextFormListsTheSmallerSide)
{
    auto plan = planWithClasses({"A", "B", "C", "D"});
    TAuswahlMenge full;
    FillSet(full);
    // All four classes are chosen but member 0 is not, so this is not the full set. It is written
    // as a complement with nothing missing, the marker alone, and not as "@".
    TAuswahlMenge allButZero = setOf({1, 2, 3, 4});
    struct Case {
        const char* name;
        TAuswahlMenge set;
        const char* text;
    } cases[] = {
        {"empty", {}, ""},
        {"one", setOf({1}), "A|"},
        {"exactly half", setOf({1, 2}), "A|B|"},
        {"three of four", setOf({1, 2, 3}), "@@-|D|"},
        {"every class, member 0 clear", allButZero, "@@-|"},
        {"full", full, "@"},
        {"members beyond the count are not written", setOf({1, 9}), "A|"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeSelectionSet(*plan, c.set, EntityKind::Classes), c.text) << c.name;
    auto empty = std::make_unique<tdaten2>();
    // The full set is recognised by its bits and not by the number of classes, so "@" appears even
    // for a plan without any.
    EXPECT_EQ(EncodeSelectionSet(*empty, full, EntityKind::Classes), "@");
}

TEST(SelectionSets, TheTextFormIsReadBack)
{
    auto plan = planWithClasses({"A", "B", "C", "D", "E|F", "G"});
    TAuswahlMenge full;
    FillSet(full);
    // A complement is read as the full set minus the names listed, so member 0 and numbers beyond
    // the last class belong to it too. "@@-|" therefore gives more members than the four from
    // which it can be written.
    TAuswahlMenge fullButD = full;
    ExcludeSetMember(4, fullButD);
    // Once 0xFE occurs, a bar is an ordinary character, which is how a class called E|F can be
    // found. Without it the bar separates and such a name falls apart.
    struct Case {
        const char* name;
        std::string text;
        TAuswahlMenge expected;
    } cases[] = {
        {"all", "@", full},
        {"complement marker alone", "@@-|", full},
        {"members", "A|C|", setOf({1, 3})},
        {"without a last bar", "A|C", setOf({1, 3})},
        {"names before the marker are lost", "A|@@-|D|", fullButD},
        {"unknown names are skipped", "A|Q|B|", setOf({1, 2})},
        {"empty", "", {}},
        {"0xFE separates when present", "E|F\xFE" "G\xFE", setOf({5, 6})},
    };
    for (const Case& c : cases) {
        // The result starts with members 2 and 3, so even the empty text has to clear it.
        TAuswahlMenge result = setOf({2, 3});
        DecodeSelectionSet(*plan, c.text, EntityKind::Classes, result);
        EXPECT_EQ(result, c.expected) << c.name;
    }
}

TEST(SelectionSets, EveryKindWithNamesRoundTrips)
{
    auto plan = planWithClasses({"5a", "5b", "6a"});
    plan_fixtures::AddTeachers(*plan, {"MUE", "SCH", "BAU"});
    plan_fixtures::AddSubjects(*plan, {"M", "D", "E"});
    plan_fixtures::AddRooms(*plan, {"R1", "R2", "R3"});
    // A unit's text form is made of its class, teacher and subject names, so these records must
    // exist first.
    plan_fixtures::AddUnit(*plan, 1, 1, 1);
    plan_fixtures::AddUnit(*plan, 2, 2, 2);
    plan_fixtures::AddUnit(*plan, 3, 3, 3);
    plan->SchuelerZahl = 3;
    for (std::size_t n = 1; n <= 3; ++n)
        plan->Schueler.alloc(n);
    for (TKLRArt kind : {EntityKind::Classes, EntityKind::Teachers, EntityKind::Rooms, EntityKind::Subjects,
                         EntityKind::UnitsByNames, EntityKind::Numbers, EntityKind::Pupils, EntityKind::SpecialHours}) {
        // One of three is the smaller side, so the names are listed; a complement would read back
        // with additional members.
        const TAuswahlMenge set = setOf({2});
        const std::string text = EncodeSelectionSet(*plan, set, kind);
        TAuswahlMenge back;
        DecodeSelectionSet(*plan, text, kind, back);
        EXPECT_EQ(back, set) << int(kind) << ": " << text;
    }
    EXPECT_EQ(EncodeSelectionSet(*plan, setOf({2}), EntityKind::UnitsByNames), "5b/SCH/D|");
    // A number is written as its member less 1: member 1 is "0", and "254" is found as member 255.
    EXPECT_EQ(EncodeSelectionSet(*plan, setOf({1}), EntityKind::Numbers), "0|");
}

TEST(SelectionSets, SpecialHourKIsMemberKPlusOne)
{
    auto plan = std::make_unique<tdaten2>();
    EXPECT_EQ(EncodeSelectionSet(*plan, setOf({5}), EntityKind::SpecialHours), "Spr.st|");
    TAuswahlMenge set;
    // The leading blank is part of the name and must be kept in the search.
    DecodeSelectionSet(*plan, " Pr\xE4s.|", EntityKind::SpecialHours, set);
    EXPECT_EQ(set, setOf({6}));
}

TEST(SelectionSets, NamesAreFoundByTheirTextForm)
{
    auto plan = planWithClasses({"5a", "5b", "5a"});
    plan->SchuelerZahl = 3;
    // With duplicate names the last record wins, so a set holding the first 5a would be read back
    // as member 3. Pupils are found by number: one above the count gives 0, and text that is no
    // number gives -1, so a caller has to expect both.
    struct Case {
        TKLRArt kind;
        const char* name;
        int index;
    } cases[] = {
        {EntityKind::Classes, "5a", 3},  // the last of two wins
        {EntityKind::Classes, "5A", 0},  // case counts
        {EntityKind::Classes, "", 0},
        {EntityKind::Pupils, "2", 2},
        {EntityKind::Pupils, "4", 0},    // no such pupil
        {EntityKind::Pupils, "x", -1},
        {EntityKind::Numbers, "254", 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindEntityIndexByName(*plan, c.kind, c.name), c.index) << int(c.kind) << " " << c.name;
}

TEST(SelectionSets, SlotSetsConvertAndPrint)
{
    auto plan = std::make_unique<tdaten2>();
    TSlotSet slots;
    for (std::size_t s : {1, 31, 50, 51, 100})
        IncludeSetMember(s, slots);
    TAuswahlMenge selection = setOf({7});
    // Direction 0 fills the selection from the slots and replaces what it held. The plan has 50
    // slots, so 51 and 100 are lost.
    ConvertSlotSet(*plan, slots, selection, 0);
    EXPECT_EQ(selection, setOf({1, 31, 50}));
    TSlotSet back;
    IncludeSetMember(2, back);
    // Direction 1 goes the other way and likewise replaces member 2. Any other direction, such as
    // 2 below, changes neither set.
    ConvertSlotSet(*plan, back, selection, 1);
    EXPECT_TRUE(AreSetsEqual(back, setOf({1, 31, 50})));
    ConvertSlotSet(*plan, back, selection, 2);
    EXPECT_TRUE(AreSetsEqual(back, setOf({1, 31, 50})));
    // Mornings are numbered first: 5 * 6 = 30 slots, so 31 is Monday's seventh period, and with
    // four afternoon periods a day 50 is Friday's tenth. A blank follows each name, the last one
    // too.
    EXPECT_EQ(FormatSlotSet(*plan, slots), "Mo1 Mo7 Fr10 ");
    EXPECT_EQ(FormatSlotSet(*plan, TSlotSet{}), "");
}
