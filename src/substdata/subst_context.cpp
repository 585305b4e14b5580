#include "substdata/subst_context.h"

#include "plandata/tdaten2.h"
#include "substdata/day_numbers.h"
#include "substdata/selection_statistics.h"

namespace korva {

SubstContext::SubstContext(int programmArt)
    : ProgrammArt(programmArt)
    , clock(SystemToday)
    , m_defaultHooks(std::make_unique<SubstDataHooks>())
{
    Hooks = m_defaultHooks.get();
    Arbeitsdatum = clock();
    Stundenplaene.resize(static_cast<std::size_t>(PlanZahlGrenze()) + 1);
}

SubstContext::~SubstContext() = default;

} // namespace korva
