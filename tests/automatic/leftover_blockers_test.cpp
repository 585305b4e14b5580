// The reason of a unit left open names lessons of the pool in its way only where other lessons
// of the search block it; a slot kept from it by its own hours of the day and its own day rules
// is a rule it would break, and locks are named as locks.
#include "pool_fixture.h"

#include "automatic/completion_search.h"

#include <functional>
#include <string>
#include <vector>

using namespace korva;
using namespace pool_testing;

namespace {

// One day of a few morning periods; Ahr's maths in 5a.
class LeftoverBlockers : public PoolTest {
protected:
    void makePlan(std::size_t periods, int hours)
    {
        f = testing_support::CoupledPlan();
        tdaten2& p = f.plan();
        for (std::size_t d = 1; d <= kMaxTage; ++d)
            for (std::size_t per = 1; per <= kMaxStunden; ++per)
                p.Stundenart[d][per] = d == 1 && per <= periods ? kStundenartVormittag : kStundenartUnbenutzt;
        RenumberSlots(p);
        klasse = f.klasse("5a", 5);
        teacher = f.teacher("Ahr");
        maths = f.unit(teacher, klasse, f.subject("M"), hours);
        ClearSet(units);
        IncludeSetMember(maths, units);
    }
    std::vector<CompletionLeftover> search()
    {
        ReorderUnitsByCoupling(f.plan());
        RecountAllHours(f.plan());
        CompletionSettings settings;
        settings.tests = SetzTest::Klassen | SetzTest::Lehrer | SetzTest::StundenProTag;
        settings.maxIterations = 400;
        return SearchCompletion(f.plan(), units, settings).leftovers;
    }

    testing_support::CoupledPlan f;
    TAuswahlMenge units{};
    std::size_t klasse = 0;
    std::size_t teacher = 0;
    std::size_t maths = 0;
};

} // namespace

TEST_F(LeftoverBlockers, LessonsOfThePoolAreNamedOnlyWhereTheyBlock)
{
    const std::string pool = "anderer Unterricht des Pools im Weg";
    const std::string lock = "eine Sperre, eine Sonderstunde oder Unterricht au\xDF" "erhalb des Pools im Weg";
    const std::string rules = "verletzt sie Regeln";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> named, notNamed;
    };
    const std::vector<Case> cases = {
        {"its own hour of the day, one a day: the other slot and its own",
         [&] {
             makePlan(2, 2);
             f.plan().Einheiten[maths]->MaxProTag = 1;
         },
         {"an 2 Terminen " + rules},
         {pool, lock}},
        {"another unit of the class in the only other slot",
         [&] {
             makePlan(2, 2);
             const std::size_t german = f.unit(f.teacher("Bau"), klasse, f.subject("D"), 1);
             IncludeSetMember(german, units);
             // Maths must not have its two hours side by side: one stays open whatever moves.
             f.plan().Einheiten[maths]->MaxProTag = 1;
         },
         {"an 1 Termin steht " + pool},
         {lock}},
        {"locks of the teacher only",
         [&] {
             makePlan(2, 1);
             for (std::size_t s = 1; s <= f.plan().SlotZahl; ++s)
                 f.plan().Lehrer[teacher]->Plan[s] = kEintragBlockiert;
         },
         {"an 2 Terminen stehen " + lock},
         {pool, rules}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const std::vector<CompletionLeftover> left = search();
        ASSERT_EQ(left.size(), 1u);
        for (const std::string& text : c.named)
            EXPECT_NE(left[0].reason.find(text), std::string::npos) << text << " in " << left[0].reason;
        for (const std::string& text : c.notNamed)
            EXPECT_EQ(left[0].reason.find(text), std::string::npos) << text << " in " << left[0].reason;
    }
}
