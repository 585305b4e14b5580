// The duty-time fields of a supervision name the time and the day of the duty itself.
#include "printing/field_values.h"
#include "printing/print_run.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <gtest/gtest.h>

namespace {

using namespace korva;

TEST(DutyTimeFields, TimeAndDayAreThoseOfTheDuty)
{
    // A week of five days with two break times; one duty at a time, on the given day.
    tdaten2 plan;
    const char* const days[] = {"Mo", "Di", "Mi", "Do", "Fr"};
    for (std::size_t d = 1; d <= 5; ++d)
        plan.Tage[d].Kuerzel = days[d - 1];
    plan.TageZahl = 5;
    RenumberSlots(plan);
    for (std::size_t t = 1; t <= 2; ++t)
        AllocSupervisionTime(plan, t);
    plan.AufsichtszeitenZahl = 2;
    plan.Aufsichtszeiten[1]->Name = "Erste Pause";
    plan.Aufsichtszeiten[2]->Name = "Zweite Pause";
    plan.Aufsichtszeiten[2]->Stunde = 4;
    plan.AufsichtenZahl = 1;
    PrintRun run{plan};
    TLoopRecord record;
    record.Duty = 1;

    struct Case {
        std::size_t day;
        std::uint16_t time;
        const char* dayText;
        const char* timeText;
    };
    for (const Case c : {Case{1, 1, "Mo", "Erste Pause"}, Case{2, 2, "Di", "Zweite Pause"}, Case{2, 1, "Di", "Erste Pause"},
                         Case{5, 2, "Fr", "Zweite Pause"}}) {
        SCOPED_TRACE(testing::Message() << "day " << c.day << ", time " << c.time);
        const std::size_t slot = plan.slotAt(c.day, 3);
        ASSERT_NE(slot, 0u);
        plan.Aufsichten[1] = TAufsicht{1, c.time, 1, 1, 0, static_cast<std::uint8_t>(slot), 0};
        EXPECT_EQ(EvaluateFieldCode(run, record, "Ztk").text, c.dayText);
        EXPECT_EQ(EvaluateFieldCode(run, record, "Zz").text, c.timeText);
    }
    // A duty number outside the plan has no time.
    record.Duty = 2;
    EXPECT_EQ(EvaluateFieldCode(run, record, "Zz").text, "");
}

} // namespace
