#pragma once
// A copy of the example substitution data (settings, data folder, the example school's plan)
// in a fresh folder, for the start-up tests of the substitution planner.

#include "plandata/coupling_rings.h"
#include "plandata/tdaten2.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substui/dremola2_session.h"

#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <filesystem>
#include <vector>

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

// Whether the day holds an absence of the teacher.
inline bool HasAbsence(const korva::TTagesplan& day, std::size_t teacher)
{
    for (std::size_t i = 1; i <= day.EintragZahl; ++i)
        if (day.Eintraege[i].isAbsence() && day.Eintraege[i].Lehrer == teacher)
            return true;
    return false;
}

// A lesson of a class in a slot of the day and another teacher, present and free then, who gives
// the class its last lesson of the day later on: once the first teacher is away, the other one
// can hold that last lesson instead.
struct InsteadCase {
    std::size_t absent = 0;
    std::size_t slot = 0;
    std::size_t substitute = 0;
};
inline std::vector<InsteadCase> FindInsteadCases(const korva::TTagesplan& day)
{
    const korva::tdaten2& plan = *day.Plan;
    auto single = [&](int unit) {
        const korva::TEinheit* u = unit > 0 ? plan.unit(static_cast<std::size_t>(unit)) : nullptr;
        return u && (u->Ringnachfolger == 0 || u->Ringnachfolger == unit) ? u : nullptr;
    };
    std::vector<InsteadCase> cases;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        const korva::tkla2* c = plan.schoolClass(k);
        std::size_t last = 0;
        for (std::size_t p = 1; c && p <= plan.StundenProTag; ++p)
            if (const std::size_t s = plan.slotAt(day.Wochentag, p); s && c->Plan[s] > 0)
                last = p;
        const korva::TEinheit* edge = last >= 4 ? single(c->Plan[plan.slotAt(day.Wochentag, last)]) : nullptr;
        const korva::TLehrer* substitute = edge ? plan.teacher(edge->Lehrer) : nullptr;
        if (!substitute || HasAbsence(day, edge->Lehrer))
            continue;
        for (std::size_t p = 1; p < last; ++p) {
            const std::size_t s = plan.slotAt(day.Wochentag, p);
            const korva::TEinheit* lesson = s ? single(c->Plan[s]) : nullptr;
            if (lesson && lesson->Lehrer && lesson->Lehrer != edge->Lehrer && substitute->Plan[s] == 0)
                cases.push_back({lesson->Lehrer, s, edge->Lehrer});
        }
    }
    return cases;
}

} // namespace subst_ui_tests
