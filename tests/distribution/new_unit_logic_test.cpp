/*
 * Checks the creation of a lesson unit from typed text and the narrowing of the choices offered
 * for it. The creating tests queue dialog answers, call CreateLessonUnitFromRequest on the
 * fixture's plan and then inspect the plan. The answers must be queued first, because the dialogs
 * come up inside the call.
 */
#include "distribution_fixture.h"

#include "distribution/new_unit_logic.h"

#include "plandata/entity_kinds.h"

namespace distribution_testing {
namespace {

using platform::Button;

class NewUnitLogicTest : public DistributionTest {};

TEST_F(NewUnitLogicTest, CreatesAUnitAndFindsItAgainAfterReordering)
{
    const std::size_t before = plan().EinheitenZahl;
    dialogs.answer(Button::Ok, "Die Einheit wurde angelegt");
    // The number returned already counts the reordering, so unit(u) reads the new record; 0
    // reports that nothing was created.
    const std::uint16_t u = CreateLessonUnitFromRequest(plan(), {"7a", "B", "Sp", 3});
    ASSERT_NE(u, 0);
    EXPECT_EQ(plan().EinheitenZahl, before + 1);
    EXPECT_EQ(GetEntityShortName(plan(), EntityKind::Teachers, unit(u).Lehrer), "B");
    EXPECT_EQ(unit(u).Wochenstunden, 3);
    EXPECT_EQ(unit(u).LehrerDeputat, 3);
    // Reordered: the new unit is a lead unit, the second unit of the coupling stays last.
    EXPECT_EQ(plan().LeiteinheitenZahl, 6);
    // The coupling's second unit moved from 6 to 7 to make room among the lead units.
    EXPECT_NE(unit(7).Kopplung, 0);
    dialogs.answer(Button::Ok, "existiert bereits");
    EXPECT_EQ(CreateLessonUnitFromRequest(plan(), {"7a", "B", "Sp", 3}), 0);
    EXPECT_EQ(plan().EinheitenZahl, before + 1);
}

TEST_F(NewUnitLogicTest, RefusedEntries)
{
    struct Case {
        NewUnitRequest request;
        std::vector<std::pair<Button, std::string>> answers;
    };
    // Answers stand in the order the messages appear: 0 hours is refused first for the number,
    // then as incomplete.
    const Case cases[] = {
        {{"7a", "A", "Sp", 0}, {{Button::Ok, "Falsche Stundenzahl"}, {Button::Ok, "nicht vollst"}}},
        {{"   ", "A", "Sp", 2}, {{Button::Ok, "nicht vollst"}}},
        {{"7a", "Neu", "Sp", 2}, {{Button::No, "Die Lehrkraft Neu  existiert noch nicht!"}, {Button::Ok, "nicht vollst"}}},
    };
    for (const Case& c : cases) {
        // Copied per case, so a refusal that left even a new teacher behind would show as a
        // difference.
        const auto before = testing_support::CopyOf(plan());
        for (const auto& [button, text] : c.answers)
            dialogs.answer(button, text);
        EXPECT_EQ(CreateLessonUnitFromRequest(plan(), c.request), 0) << c.request.teacher;
        EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
    }
}

TEST_F(NewUnitLogicTest, ANewTeacherIsAskedForOnceAndTheNameIsCutToFiveCharacters)
{
    const std::size_t teachers = plan().LehrerZahl;
    dialogs.answer(Button::Yes, "Die Lehrkraft M\xFClle  existiert noch nicht!").answer(Button::Ok, "angelegt");
    // The eight letters are cut to five before the question, which therefore already names the
    // short form.
    const std::uint16_t u = CreateLessonUnitFromRequest(plan(), {"7a", "M\xFCllerin", "Sp", 2});
    ASSERT_NE(u, 0);
    EXPECT_EQ(plan().LehrerZahl, teachers + 1);
    EXPECT_EQ(GetEntityShortName(plan(), EntityKind::Teachers, unit(u).Lehrer), "M\xFClle");
}

TEST_F(NewUnitLogicTest, ChoosingOffersWhatFitsTheOtherChoices)
{
    const std::size_t e = unit(5).Lehrer;
    // 0 stands for a field not chosen yet; here the teacher alone narrows the lists.
    const OfferedEntities offered = OfferedForChoice(plan(), 0, e, 0);
    EXPECT_TRUE(IsSetMember(unit(5).Klasse, offered.classes));
    EXPECT_FALSE(IsSetMember(unit(6).Klasse, offered.classes));
    EXPECT_TRUE(IsSetMember(unit(5).Fach, offered.subjects));
    EXPECT_FALSE(IsSetMember(unit(1).Fach, offered.subjects));
    // The teacher list is not narrowed by the teacher chosen.
    EXPECT_TRUE(IsSetMember(unit(1).Lehrer, offered.teachers));
    EXPECT_EQ(ChoiceName("  "), "");
    EXPECT_EQ(ChoiceName("abcdefg"), "abcde");
}

} // namespace
} // namespace distribution_testing
