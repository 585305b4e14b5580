/*
 * Checks which classes, teachers, subjects and special hours are listed as unused and how the
 * remaining numbers change when some are deleted. SetUp builds a plan whose two lesson units use
 * teachers A and C, classes 5a and 5c and subjects D and F, which leaves B, 5b and E over. The
 * last test also deletes by number and reads classes and units back, because entries behind a
 * deleted one move down.
 */
#include "school_fixture.h"

#include "basedata/unused_base_data_logic.h"

#include <string>
#include <vector>

namespace basedata_testing {
namespace {

std::vector<std::string> lines(const std::vector<UnusedCandidate>& candidates)
{
    std::vector<std::string> out;
    for (const UnusedCandidate& c : candidates)
        out.push_back(c.line);
    return out;
}

class UnusedBaseDataTest : public SchoolTest {
protected:
    void SetUp() override
    {
        a = f.teacher("A");
        b = f.teacher("B"); // supervises, teaches nothing
        c = f.teacher("C");
        k5a = f.klasse("5a");
        k5b = f.klasse("5b"); // led by B, no lessons
        k5c = f.klasse("5c");
        sD = f.subject("D");
        sE = f.subject("E");
        plan().subject(sE)->Langname = "Englisch";
        sF = f.subject("F");
        addUnit(a, k5a, sD);
        addUnit(c, k5c, sF);
        // A duty and the lead of a class are not lessons, so B must still be listed as unused, and
        // so must 5b although it has a leader.
        plan().teacher(b)->Aufsichten[1] = 1;
        plan().schoolClass(k5b)->Klassenleiter = b;
    }
    std::size_t k5c = 0, sD = 0, sE = 0, sF = 0;
};

TEST_F(UnusedBaseDataTest, ListsWhatNoLessonUnitUses)
{
    EXPECT_EQ(lines(CollectUnusedBaseData(plan(), kUnusedClasses)), std::vector<std::string>{"5b"});
    EXPECT_EQ(lines(CollectUnusedBaseData(plan(), kUnusedTeachers)), std::vector<std::string>{"B B"});
    EXPECT_EQ(lines(CollectUnusedBaseData(plan(), kUnusedSubjects)), std::vector<std::string>{"E Englisch"});
    EXPECT_TRUE(CollectUnusedBaseData(plan(), 3).empty());
    // The literal is split because f is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(UnusedBaseDataCaption(2), "Lehrkr\xE4" "fte ohne Unterricht");
    EXPECT_EQ(UnusedBaseDataCaption(3), "");
}

TEST_F(UnusedBaseDataTest, OnlyUnusedUserSpecialHoursAreOffered)
{
    // The built-in ones are never offered, even unused.
    EXPECT_TRUE(CollectUnusedBaseData(plan(), kUnusedSpecialHours).empty());
    const std::size_t used = addSpecialHour("Kon");
    const std::size_t unused = addSpecialHour("Fb");
    // A special hour stands in a teacher's plan as its negative number.
    plan().teacher(a)->Plan[4] = static_cast<std::int16_t>(-static_cast<int>(used));
    const auto candidates = CollectUnusedBaseData(plan(), kUnusedSpecialHours);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].number, unused);
    EXPECT_EQ(candidates[0].line, "Fb Sonder Fb");
}

TEST_F(UnusedBaseDataTest, DeletesExactlyTheTickedUnusedEntriesHighestFirst)
{
    const std::size_t k7 = f.klasse("7x");
    f.klasse("8x");
    const auto before = CollectUnusedBaseData(plan(), kUnusedClasses);
    ASSERT_EQ(lines(before), (std::vector<std::string>{"5b", "7x", "8x"}));
    // 5b and 7x: deleting 5b first would move 7x into its number.
    EXPECT_EQ(DeleteUnusedBaseData(plan(), kUnusedClasses, {k5b, k7, k5a}), 2u) << "5a has lessons";
    // Of 5a, 5b, 5c, 7x, 8x, numbers 4 and 2 go, so 5c moves from 3 to 2 and 8x from 5 to 3.
    ASSERT_EQ(plan().KlassenZahl, 3);
    EXPECT_EQ(plan().schoolClass(1)->Kuerzel, "5a");
    EXPECT_EQ(plan().schoolClass(2)->Kuerzel, "5c");
    EXPECT_EQ(plan().schoolClass(3)->Kuerzel, "8x");
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        EXPECT_TRUE(plan().schoolClass(plan().unit(u)->Klasse)) << "unit " << u << " kept its class";
    EXPECT_EQ(plan().unit(2)->Klasse, 2);

    EXPECT_EQ(DeleteUnusedBaseData(plan(), kUnusedTeachers, {b}), 1u);
    EXPECT_EQ(plan().LehrerZahl, 2);
    EXPECT_EQ(plan().unit(2)->Lehrer, 2) << "C moved into B's number";
    // E is unused, yet an empty selection deletes nothing.
    EXPECT_EQ(DeleteUnusedBaseData(plan(), kUnusedSubjects, {}), 0u);
}

} // namespace
} // namespace basedata_testing
