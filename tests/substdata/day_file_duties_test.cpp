// Handed-over supervisions come back from the day file with their duty, whatever the duty's
// position at its period.
#include "subst_fixture.h"

#include "plandata/tdaten2.h"
#include "substdata/day_files.h"
#include "substdata/day_records.h"

#include <gtest/gtest.h>

#include <map>

using namespace korva;
using namespace subst_tests;

namespace {

class DayFileDuties : public SubstTest {};

} // namespace

TEST_F(DayFileDuties, SupervisionsBeforeDuringAndAfterTheirPeriodSurviveARoundTrip)
{
    // The school's duties 1 ("Vor" period 3) and 2 ("Nach" period 2) and one "In" period 4,
    // each of Sch on the Monday, handed to Mei.
    tdaten2& p = plan();
    p.Aufsichten[3] = TAufsicht{1, 0, 2, 1, 1, 4, 0};
    p.AufsichtenZahl = 3;
    auto d = newDay();
    for (std::uint16_t duty = 1; duty <= 3; ++duty) {
        TVertretungseintrag e;
        e.Flags = EntryFlag::Supervision;
        e.Klasse = duty;
        e.Lehrer = 2;
        e.Slot = p.Aufsichten[duty].Slot;
        e.Vertreter = 1;
        ASSERT_TRUE(AddSubstitutionEntry(ctx, *d, e));
    }
    std::map<std::uint16_t, std::uint16_t> saved; // duty -> substitute
    for (std::size_t i = 1; i <= d->EintragZahl; ++i)
        saved[d->entry(i).Klasse] = d->entry(i).Vertreter;
    ASSERT_EQ(saved.size(), 3u);

    const std::string text = BuildDayFileText(ctx, *d);
    auto back = newDay();
    ParseDayFileText(ctx, *back, text);
    std::map<std::uint16_t, std::uint16_t> read;
    for (std::size_t i = 1; i <= back->EintragZahl; ++i) {
        ASSERT_TRUE(back->entry(i).has(EntryFlag::Supervision)) << i;
        read[back->entry(i).Klasse] = back->entry(i).Vertreter;
    }
    EXPECT_EQ(read, saved) << text;
}
