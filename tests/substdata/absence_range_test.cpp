// An absence of the permanent plan gives entries on exactly the days of its range, its last
// day included.
#include "subst_fixture.h"

#include "plandata/tdaten2.h"
#include "substdata/absence_processing.h"
#include "substdata/day_records.h"

#include <gtest/gtest.h>

#include <vector>

using namespace korva;
using namespace subst_tests;

namespace {

class AbsenceRange : public SubstTest {};

} // namespace

// Mei teaches on Monday in slot 1 and on Tuesday in slot 8.
TEST_F(AbsenceRange, EntriesFallOnExactlyTheDaysOfTheRange)
{
    struct Case {
        std::int32_t from, to;
        std::vector<std::uint16_t> slots;
    };
    for (const Case& c : {Case{kMonday, kMonday, {1}}, Case{kMonday, kMonday + 1, {1, 8}},
                          Case{kMonday + 1, kMonday + 1, {8}}, Case{kMonday + 2, kMonday + 4, {}}}) {
        SCOPED_TRACE(testing::Message() << "from day " << c.from - kMonday << " to day " << c.to - kMonday);
        auto p = newPermanentPlan();
        TVertretungseintrag a;
        ResetDayEntry(ctx, a);
        a.Flags = EntryFlag::Absence;
        a.Lehrer = 1;
        a.VonDatum = c.from;
        a.BisDatum = c.to;
        AddAbsenceEntry(ctx, *p, a, false);
        GenerateAbsenceEntries(ctx, *p);
        std::vector<std::uint16_t> slots;
        for (std::size_t i = 1; i <= p->EintragZahl; ++i)
            if (!p->entry(i).isAbsence())
                slots.push_back(p->entry(i).Slot);
        EXPECT_EQ(slots, c.slots);
    }
}
