#pragma once
// A small school and a substitution context around it for the substitution data tests.
//
// The default week: 5 days of 10 periods; Monday periods 1..6 are slots 1..6, Tuesday 7..12,
// ..., Friday 25..30, then the afternoons (Monday periods 7..10 are slots 31..34).
// Teachers 1 "Mei" (Meier, Anna, Frau), 2 "Sch" (Schulz, no first name, Herr), 3 "Kra";
// classes 1 "5a", 2 "5b", 3 "5c"; rooms 1 "R1", 2 "R2"; subjects 1 "M", 2 "D", 3 "E".
// Units: 1 Mei/5a/M on Monday 1 (slot 1) and Tuesday 2 (slot 8); 2 Sch/5b/D on Monday 2
// (slot 2); a coupling 3-4-5 of Kra in 5a, 5b, 5c with E on Monday 3 (slot 3).
// Supervision place 1 "Hof"; duty 1 before period 3 on Monday (slot 3) of Sch, duty 2 after
// period 2 on Monday (slot 2) of Sch.

#include "plandata/tdaten2.h"
#include "substdata/subst_context.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace subst_tests {

std::int32_t Date(int year, int month, int day);

// 11.3.2024, a Monday.
inline const std::int32_t kMonday = Date(2024, 3, 11);

std::unique_ptr<korva::tdaten2> MakeSchoolPlan();
void PlaceUnit(korva::tdaten2& plan, std::size_t unit, std::size_t slot);

class SubstTest : public ::testing::Test {
protected:
    SubstTest();

    // A day record of timetable 0 for the date, as the cache would load it from an empty folder.
    std::unique_ptr<korva::TTagesplan> newDay(std::int32_t date = kMonday);
    std::unique_ptr<korva::TTagesplan> newPermanentPlan(std::size_t timetable = 0);
    korva::tdaten2& plan() { return *ctx.Stundenplaene[0].Plan; }
    std::filesystem::path dataFile(const std::string& name) const { return folder.path() / name; }

    testing_support::TempDir folder;
    korva::SubstContext ctx;
    std::int32_t today = Date(2024, 3, 12);
};

} // namespace subst_tests
