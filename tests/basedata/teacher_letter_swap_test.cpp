// The letter exchange of the developers' anonymisation and what it does to the long names.

#include "coupled_plan_fixture.h"

#include "basedata/teacher_letter_swap.h"

#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

using namespace korva;

TEST(TeacherLetterSwap, EachPairActsOnTheResultOfTheOnesBefore)
{
    // The position counts from 0, and the pairs are applied in the order given, so swapping two
    // pairs can change the result.
    struct Case {
        const char* name;
        std::size_t position;
        std::vector<LetterPair> pairs;
        const char* expected;
    };
    const Case cases[] = {
        {"Bau", 0, {{'B', 'D'}}, "Dau"},
        {"Dau", 0, {{'B', 'D'}}, "Bau"},                 // both ways
        {"Bau", 0, {{'B', 'D'}, {'D', 'F'}}, "Fau"},     // the second pair sees the first one's result
        {"Bau", 0, {{'D', 'F'}, {'B', 'D'}}, "Dau"},
        {"Bau", 1, {{'a', 'e'}}, "Beu"},
        {"B", 1, {{'a', 'e'}}, "B"},                     // no second letter
        {"Bauxyz", 0, {{'X', 'Y'}}, "Bauxy"},            // cut to five
        {"bau", 0, {{'B', 'D'}}, "bau"},                 // letters as they stand
    };
    for (const Case& c : cases)
        EXPECT_EQ(SwapShortNameLetter(c.name, c.position, c.pairs), c.expected) << c.name;
}

TEST(TeacherLetterSwap, OnlyTheChosenTeachersAreRenamedAndTheLongNamesFollowTheChoice)
{
    testing_support::CoupledPlan f;
    const std::size_t a = f.teacher("Bau"), b = f.teacher("Hra"), c = f.teacher("Kno");
    // The same long name for all three, so that any change to it can be seen.
    for (std::size_t t : {a, b, c})
        f.plan().teacher(t)->Name = "Alt";
    TAuswahlMenge chosen{};
    IncludeSetMember(a, chosen);
    IncludeSetMember(b, chosen);
    TeacherAnonymisation choice;
    // The first pairs work on the first letter and the second pairs on the second: Bau becomes Dau
    // and then Deu, while Hra keeps its H and becomes Hla.
    choice.firstPairs = {{'B', 'D'}};
    choice.secondPairs = {{'a', 'e'}, {'r', 'l'}};
    choice.oldLongNames = OldLongNames::ClearForChosen;
    const TeacherAnonymisationResult result = AnonymiseTeacherShortNames(f.plan(), chosen, choice);
    EXPECT_EQ(f.plan().teacher(a)->Kuerzel.str(), "Deu");
    EXPECT_EQ(f.plan().teacher(b)->Kuerzel.str(), "Hla");
    EXPECT_EQ(f.plan().teacher(c)->Kuerzel.str(), "Kno");
    // Kno was not chosen and is missing from the list of renamed teachers.
    ASSERT_EQ(result.renamed.size(), 2u);
    EXPECT_EQ(result.renamed[0].oldShortName, "Bau");
    EXPECT_EQ(result.renamed[0].newShortName, "Deu");
    // After clearing, the long name and the plan name of a chosen teacher read as the new short
    // name.
    EXPECT_EQ(f.plan().teacher(a)->Name.str(), "Deu");
    EXPECT_EQ(f.plan().teacher(a)->Planname.str(), "Deu");
    EXPECT_EQ(f.plan().teacher(c)->Name.str(), "Alt");

    // New long names by short name; a short name held twice is named for the second holder.
    f.plan().teacher(c)->Kuerzel = "Deu";
    TeacherAnonymisation names;
    // With both exchanges off, the short names stay as they are and the list of renamed teachers
    // is empty.
    names.swapFirst = names.swapSecond = false;
    names.oldLongNames = OldLongNames::Keep;
    names.assignNewLongNames = true;
    // Each line is split at the semicolon into short name and long name. The line without one is
    // passed over and leaves no message.
    names.newNames = {"Deu;Neuer Name", "ohne Semikolon", "Hla;Zweite"};
    const TeacherAnonymisationResult second = AnonymiseTeacherShortNames(f.plan(), chosen, names);
    EXPECT_TRUE(second.renamed.empty());
    EXPECT_EQ(f.plan().teacher(a)->Name.str(), "Neuer Name");
    EXPECT_EQ(f.plan().teacher(b)->Name.str(), "Zweite");
    // Teacher c now shares Deu but was not chosen and keeps the old long name; the clash shows up
    // in the messages only.
    EXPECT_EQ(f.plan().teacher(c)->Name.str(), "Alt");
    EXPECT_EQ(second.messages, (std::vector<std::string>{"Doppeltes K\xFCrzel Deu"}));
}
