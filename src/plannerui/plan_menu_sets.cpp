/*
 * Collects teacher or room numbers from the plan into selection sets by scanning its lists from 1
 * up, so index 0 never enters a set; the plan is only read.
 */
#include "plannerui/plan_menu_sets.h"

#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"

namespace korva {

TAuswahlMenge TeachersOfClass(const tdaten2& plan, std::size_t klasse)
{
    TAuswahlMenge teachers;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (DoesTeacherTeachClass(plan, t, klasse))
            IncludeSetMember(t, teachers);
    return teachers;
}

TAuswahlMenge MembersOfTeacherGroups(const tdaten2& plan, const TAuswahlMenge& groups)
{
    TAuswahlMenge teachers;
    for (std::size_t g = 1; g <= plan.LehrergruppenZahl; ++g) {
        const TKLRGruppe* group = plan.teacherGroup(g);
        if (!group || !IsSetMember(g, groups))
            continue;
        // Bounded by Anzahl and by the vector's size, so a count of 5 with a vector of size 4
        // stops after index 3.
        for (std::size_t i = 1; i <= group->Anzahl && i < group->Mitglieder.size(); ++i)
            if (group->Mitglieder[i] >= 1 && group->Mitglieder[i] <= plan.LehrerZahl)
                IncludeSetMember(group->Mitglieder[i], teachers);
    }
    return teachers;
}

bool SubjectRoomsOfSubject(const tdaten2& plan, std::size_t subject, TAuswahlMenge& rooms)
{
    // Emptied before the lookup, so a false result leaves no rooms of an earlier call.
    rooms = TAuswahlMenge{};
    const TFach* f = plan.subject(subject);
    const TFachraumgruppe* group = f ? plan.subjectRoomGroup(f->Fachraumgruppe) : nullptr;
    if (!group)
        return false;
    for (std::size_t i = 1; i <= group->Anzahl && i < group->Raeume.size(); ++i)
        if (group->Raeume[i] >= 1 && group->Raeume[i] <= plan.RaeumeZahl)
            IncludeSetMember(group->Raeume[i], rooms);
    return true;
}

} // namespace korva
