/*
 * Sets up the state the operations share: the real date and hour as clocks, the working date,
 * do-nothing hooks and the timetable list.
 */
#include "substdata/subst_context.h"

#include "plandata/tdaten2.h"
#include "substdata/day_numbers.h"
#include "substdata/selection_statistics.h"

#include <ctime>

namespace korva {

SubstContext::SubstContext(int programmArt)
    : ProgrammArt(programmArt)
    , clock(SystemToday)
    , hourClock([] {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local.tm_hour;
    })
    , m_defaultHooks(std::make_unique<SubstDataHooks>())
{
    Hooks = m_defaultHooks.get();
    Arbeitsdatum = clock();
    // Index 0 counts too: 32 places for ProgrammArt 2, else 41.
    Stundenplaene.resize(static_cast<std::size_t>(PlanZahlGrenze()) + 1);
}

SubstContext::~SubstContext() = default;

} // namespace korva
