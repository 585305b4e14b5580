// Supervisions taken over from the open plan by the imports.

#include "exchange_timetable/supervision_copy.h"

#include "plandata/entity_kinds.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <cstdint>

namespace korva {

// Places and times keep their 1-based numbers in the new plan. Each count is raised only after its
// record is filled, so a false return leaves counts that cover just the finished records, with no
// duties copied yet.
bool CopySupervisionsFromPlan(const tdaten2& from, tdaten2& plan, bool withTeachers, int& missing)
{
    missing = 0;
    for (std::size_t i = 1; i <= from.AufsichtsorteZahl; ++i) {
        if (!from.Aufsichtsorte[i] || !AllocSupervisionPlace(plan, i))
            return false;
        *plan.Aufsichtsorte[i] = *from.Aufsichtsorte[i];
        plan.AufsichtsorteZahl = static_cast<std::uint16_t>(i);
    }
    for (std::size_t i = 1; i <= from.AufsichtszeitenZahl; ++i) {
        if (!from.Aufsichtszeiten[i] || !AllocSupervisionTime(plan, i))
            return false;
        *plan.Aufsichtszeiten[i] = *from.Aufsichtszeiten[i];
        plan.AufsichtszeitenZahl = static_cast<std::uint16_t>(i);
    }
    const std::size_t duties = std::min<std::size_t>(from.AufsichtenZahl, kMaxAufsichten);
    for (std::size_t d = 1; d <= duties; ++d) {
        plan.Aufsichten[d] = from.Aufsichten[d];
        // Teacher numbers belong to the source plan, so the copied one is cleared; the second pass
        // sets it again through the short name.
        plan.Aufsichten[d].Lehrer = 0;
    }
    plan.AufsichtenZahl = static_cast<std::uint16_t>(duties);
    if (!withTeachers)
        return true;
    for (std::size_t d = 1; d <= duties; ++d) {
        const TLehrer* t = from.teacher(from.Aufsichten[d].Lehrer);
        // A duty without a teacher in the source plan is not counted as missing. Only a teacher
        // not found here, or one refused by the time check, raises the count.
        if (!t)
            continue;
        const std::uint16_t n = FindEntityByShortName(plan, EntityKind::Teachers, t->Kuerzel.view());
        if (n == 0 || !AssignSupervisionWithTimeCheck(plan, d, n))
            ++missing;
    }
    return true;
}

} // namespace korva
