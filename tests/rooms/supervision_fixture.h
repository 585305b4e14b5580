#pragma once
// A small school for the supervision tests: three teachers (at most three duties each), one
// class, two places ("Hof", "Halle") and two breaks ("Pause1" after period 2, "Pause2" after
// period 4). MUE teaches 5a in periods 2 and 3 on Monday.

#include "rooms/supervisions.h"
#include "rooms/presence_hours.h"

#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

#include <memory>

namespace supervision_testing {

using namespace korva;

class SupervisionSchool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        ResetRoomsServices();
        for (const char* t : {"MUE", "SCH", "BAU"})
            ASSERT_TRUE(AddTeacher(p, t));
        for (std::size_t t = 1; t <= 3; ++t) {
            p.Lehrer[t]->MaxAufsichten = 3;
            p.Lehrer[t]->MaxVerfuegungsstunden = 2;
        }
        ASSERT_TRUE(AddClass(p, "5a"));
        ASSERT_TRUE(InsertSupervisionPlace(p, 1));
        ASSERT_TRUE(InsertSupervisionPlace(p, 2));
        p.Aufsichtsorte[1]->Name = "Hof";
        p.Aufsichtsorte[2]->Name = "Halle";
        for (std::size_t i = 1; i <= 2; ++i) {
            ASSERT_TRUE(InsertSupervisionTime(p, i));
            TAufsichtszeit& t = *p.Aufsichtszeiten[i];
            t.Name = "Pause" + std::to_string(i);
            t.Lage = kAufsichtNach;
            t.Stunde = static_cast<std::uint8_t>(2 * i);
            SetSupervisionTimeFromPeriod(p, i);
        }
        p.Lehrer[1]->Plan[slot(1, 2)] = 1;
        p.Lehrer[1]->Plan[slot(1, 3)] = 1;
        RecountPresences(p);
    }
    void TearDown() override
    {
        ResetRoomsServices();
        ResetProgramState();
    }
    std::size_t slot(std::size_t day, std::size_t period) const { return p.slotAt(day, period); }
    // A duty at the place in the break on the day, optionally with its teacher.
    std::size_t duty(std::uint16_t place, std::uint16_t time, std::size_t day, std::size_t teacher = 0)
    {
        EXPECT_TRUE(InsertSupervisionDuty(p, std::size_t{p.AufsichtenZahl} + 1, nullptr));
        TAufsicht& a = p.Aufsichten[p.AufsichtenZahl];
        a.Ort = place;
        a.Zeit = time;
        a.Lage = p.Aufsichtszeiten[time]->Lage;
        a.Slot = static_cast<std::uint8_t>(slot(day, p.Aufsichtszeiten[time]->Stunde));
        if (teacher) {
            EXPECT_TRUE(AssignSupervision(p, p.AufsichtenZahl, teacher));
        }
        return p.AufsichtenZahl;
    }

    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    tdaten2& p = *plan;
};

} // namespace supervision_testing
