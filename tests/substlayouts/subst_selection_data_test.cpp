// The entities the substitution side's selection letters run over, on the layout tests' day.
#include "substlayouts/subst_selection_data.h"

#include "day_plan_fixture.h"

#include "plandata/tdaten2.h"
#include "printing/selection_types.h"

#include <gtest/gtest.h>

namespace {

using namespace korva;
using day_plan_fixture::DayPlanTest;

// Checks what the selection letters count and how the entities behind them are named.
// SelectionTypeCount and SelectionEntryName receive only the plan and a letter, so each test first
// installs a SubstSelectionData for its own scope; the day and the date range come from there.
class SelectionData : public DayPlanTest {};

TEST_F(SelectionData, LettersCountTheDaysEntriesLinesAndTheDaysOfTheRange)
{
    // Both ends belong to the range: from kMonday - 2 to kMonday + 4 are seven days, weekend
    // included, hence the count of 7 for 'V' and no name for entity 8.
    ctx.Schuljahr.Phasenbeginn = subst_tests::kMonday - 2; // a Saturday
    ctx.Schuljahr.Phasenende = subst_tests::kMonday + 4;
    SubstSelectionData data(ctx);
    data.Day = day.get();
    const ScopedSelectionData installed(&data);
    struct Case {
        char letter;
        int count;
        int entity;
        const char* name;
    } cases[] = {
        {'G', day->EintragZahl, 1, ""},
        {'F', 2, 1, ""},
        {'X', 0, 1, ""},
        {'V', 7, 3, "11.3."}, // day 3 of the range is the Monday
        {'V', 7, 7, "15.3."},
        {'V', 7, 8, ""},
        {'T', 0, 1, ""}, // no statistics table
        {'P', 0, 1, ""}, // no exam plan
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        EXPECT_EQ(SelectionTypeCount(plan(), c.letter), c.count);
        EXPECT_EQ(SelectionEntryName(plan(), c.letter, c.entity), c.name);
    }
    EXPECT_EQ(data.FirstDayOfDateRange(), subst_tests::kMonday - 2);
}

TEST_F(SelectionData, WithoutTheSchoolYearsDaySetsThereAreNoDays)
{
    ctx.Schuljahr.Phasenbeginn = 0;
    ctx.Schuljahr.Phasenende = 0;
    SubstSelectionData data(ctx);
    // data.Day stays unset here, which is why 'G' counts nothing.
    const ScopedSelectionData installed(&data);
    EXPECT_EQ(SelectionTypeCount(plan(), 'V'), 0);
    EXPECT_EQ(SelectionTypeCount(plan(), 'G'), 0) << "no day, no entries";
}

} // namespace
