#pragma once
// A copy of the example substitution data (settings, data folder, the example school's plan)
// in a fresh folder, for the start-up tests of the substitution planner.

#include "substdata/day_numbers.h"
#include "substui/dremola2_session.h"

#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <filesystem>

namespace subst_ui_tests {

inline std::int32_t Date(int year, int month, int day) { return *korva::EncodeDayNumber(year, month, day); }

inline void CopyExampleData(const std::filesystem::path& to)
{
    namespace fs = std::filesystem;
    const fs::path examples = fs::path(testing_support::fixturesDir()) / ".." / ".." / "examples";
    fs::copy(examples / "vertretung", to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(examples / "Lindenpark.BAL", to / "Lindenpark.BAL", fs::copy_options::overwrite_existing);
}

// An environment on the folder with a fixed today and a lock clock that the test moves on.
inline korva::SessionEnvironment EnvironmentFor(const std::filesystem::path& folder, std::int32_t today,
                                                korva::LockTime* clock, std::int32_t session = 4711)
{
    korva::SessionEnvironment env;
    env.programFolder = folder;
    env.today = [today] { return today; };
    env.lockClock = [clock] { return *clock; };
    env.session = session;
    return env;
}

} // namespace subst_ui_tests
