// The tidy-up before every save and export keeps only what the day's file may hold.
#include "subst_fixture.h"

#include "substdata/day_records.h"
#include "substdata/entry_tests.h"
#include "substui/day_grids_model.h"

#include <gtest/gtest.h>

#include <vector>

using namespace korva;
using namespace subst_tests;

namespace {

class DayTidy : public SubstTest {};

} // namespace

TEST_F(DayTidy, ExtraWorkWithoutTeacherPeriodOrHourGoesTheRestStays)
{
    auto d = newDay();
    const std::vector<TMehrarbeitseintrag> records = {
        {3, 1, 1, 0x10},  // a plus hour: kept
        {2, 2, 0, 0x10},  // the period was cleared on the extra-work page
        {1, 0, 2, 0x20},  // a minus hour without class: kept
        {0, 1, 3, 0x20},  // the teacher was cleared
        {1, 1, 4, 0x00},  // neither plus nor minus
        {0, 0, 0, 0x50},  // nothing left but the kind
    };
    for (const TMehrarbeitseintrag& r : records) {
        ASSERT_TRUE(AppendExtraWorkRecord(ctx, *d));
        d->Mehrarbeit[d->MehrarbeitZahl] = r;
    }
    TidyDay(ctx, *d);
    ASSERT_EQ(d->MehrarbeitZahl, 2);
    EXPECT_EQ(d->Mehrarbeit[1], records[0]);
    EXPECT_EQ(d->Mehrarbeit[2], records[2]);
}

// A lesson with two substitutes is two entries marked as such; once one of them is deleted or
// has lost its substitute, the tidy-up leaves a plain entry behind.
TEST_F(DayTidy, ASecondSubstituteThatLostItsPartnerOrItsTeacherIsTidiedAway)
{
    struct Case {
        const char* what;
        bool deleteCopy;
        std::size_t entries;
        std::uint16_t substitute;
    };
    const Case cases[] = {{"the copy was deleted", true, 1, 2}, {"the copy lost its substitute", false, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = newDay();
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Lehrer = 1;
        e.Slot = 1;
        e.Klasse = 1;
        e.Vertreter = 2;
        ASSERT_TRUE(AppendDayEntry(ctx, *d));
        d->entry(d->EintragZahl) = e;
        AddSecondSubstituteEntry(ctx, *d, 1, 3);
        ASSERT_EQ(d->EintragZahl, 2u);
        if (c.deleteCopy)
            RemoveDayEntry(ctx, *d, 2);
        else
            d->entry(2).Vertreter = 0;
        TidyDay(ctx, *d);
        ASSERT_EQ(d->EintragZahl, c.entries);
        EXPECT_EQ(d->entry(1).Vertreter, c.substitute);
        EXPECT_FALSE(d->entry(1).has(EntryFlag::SeveralSubstitutes));
    }
}
