#pragma once
// A substitution day for the layout tests, on the small school of the substitution data tests:
// Monday 11.3.2024 with
//   1. Mei absent in period 1 (5a, maths), Sch substitutes in R2;
//   2. Sch absent in period 2 (5b, German), the lesson is cancelled ("entfällt");
//   3. Kra gives 5a a lesson in period 4, entered later (changed);
//   4. Mei absent all day (an absence, not a substitution line);
// and two free-text lines.

#include "subst_fixture.h"

#include "substdata/day_records.h"
#include "substdata/timetables.h"
#include "substlayouts/subst_layout_data.h"

#include <gtest/gtest.h>

namespace day_plan_fixture {

using namespace korva;

class DayPlanTest : public subst_tests::SubstTest {
protected:
    DayPlanTest() : data(ctx)
    {
        day = GetDayPlan(ctx, subst_tests::kMonday);
        EXPECT_TRUE(day);
        add(lesson(1, 1, 1, 2, 0, "Vertretung"), 2);
        add(lesson(2, 2, 2, 0, 10, "entf\xE4llt"), 0);
        TVertretungseintrag extra = lesson(0, 1, 4, 3, 0, "Zusatzstunde");
        extra.Flags |= EntryFlag::Nachtrag;
        add(extra, 0);
        TVertretungseintrag away;
        ResetDayEntry(ctx, away);
        away.Lehrer = 1;
        away.Flags = EntryFlag::Absence;
        EXPECT_TRUE(AddAbsenceEntry(ctx, *day, away, false));
        day->Freitext = std::vector<std::string>{"Konferenz um 14 Uhr", "Bitte Aushang beachten"};
        data.Day = day.get();
    }

    TVertretungseintrag lesson(std::uint16_t absent, std::uint16_t klasse, std::uint16_t slot,
                               std::uint16_t substitute, std::uint32_t kind, const char* comment)
    {
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Lehrer = absent;
        e.Klasse = klasse;
        e.Slot = slot;
        e.Vertreter = substitute;
        e.Flags = kind;
        e.Kommentar = comment;
        return e;
    }
    void add(TVertretungseintrag e, std::uint16_t substituteRoom)
    {
        e.Vertretungsraum = substituteRoom;
        EXPECT_TRUE(AddSubstitutionEntry(ctx, *day, e));
    }
    // The number of the entry with the slot and absent teacher (0 when none).
    std::int32_t entryAt(std::uint16_t slot, std::uint16_t absent) const
    {
        for (std::size_t i = 1; i <= day->EintragZahl; ++i)
            if (!day->entry(i).isAbsence() && day->entry(i).Slot == slot && day->entry(i).Lehrer == absent)
                return static_cast<std::int32_t>(i);
        return 0;
    }

    DayHandle day;
    SubstLayoutData data;
};

} // namespace day_plan_fixture
