#pragma once
// The example school's substitution data on Monday 14.12.26, when Bau and Web are away all day:
// a started session on a private copy, and the entries of the substitution grid by teacher,
// class and period.

#include "../substui/session_fixture.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/substitute_candidates.h"
#include "plandata/week_grid.h"
#include "substdialogs/coupling_panel_model.h"
#include "substui/day_grids_model.h"
#include "substui/dremola2_session.h"

#include "support/temp_dir.h"

#include <memory>
#include <string>
#include <vector>

namespace subst_dialog_tests {

// A break duty in the school yard before the slot's period, given to the teacher; its number.
// The example school's own break duties and places taken away, for tests that set up their own.
inline void ClearBreakDuties(korva::tdaten2& plan)
{
    for (std::size_t duty = 1; duty <= plan.AufsichtenZahl; ++duty)
        korva::UnassignSupervision(plan, duty);
    plan.AufsichtenZahl = 0;
    plan.AufsichtsorteZahl = 0;
}

inline std::size_t AddBreakDuty(korva::tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    if (plan.AufsichtsorteZahl == 0) {
        korva::AllocSupervisionPlace(plan, 1);
        plan.Aufsichtsorte[1]->Name = "Pausenhof";
        plan.AufsichtsorteZahl = 1;
    }
    const std::size_t duty = ++plan.AufsichtenZahl;
    korva::InitSupervision(plan, duty);
    plan.Aufsichten[duty].Ort = 1;
    plan.Aufsichten[duty].Slot = static_cast<std::uint8_t>(slot);
    return korva::AssignSupervision(plan, duty, teacher) ? duty : 0;
}

// Types the teacher into the blank row of the absence grid and leaves the page, as the planner
// does: his lessons of the day become entries of the substitution grid.
inline void MakeTeacherAbsent(korva::SubstContext& ctx, korva::TTagesplan& day, std::size_t teacher)
{
    const std::vector<std::size_t> rows = korva::AbsenceRows(ctx, day);
    korva::CommitAbsenceCell(ctx, day, rows.back(), 'E',
                             korva::GetEntityShortName(*day.Plan, korva::EntityKind::Teachers, teacher));
    korva::TakeOverAbsences(ctx, day);
}

// A teacher of the day who is present and gives a coupled lesson that keeps another present
// teacher, and the slot of that lesson; {0, 0} when the plan couples no lesson of the day.
struct CoupledLesson {
    std::size_t teacher = 0;
    std::size_t slot = 0;
};
inline CoupledLesson FindCoupledLessonToMiss(const korva::TTagesplan& day)
{
    const korva::tdaten2& plan = *day.Plan;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        if (!plan.teacher(t) || subst_ui_tests::HasAbsence(day, t))
            continue;
        for (std::size_t p = 1; p <= plan.StundenProTag; ++p) {
            const std::size_t slot = plan.slotAt(day.Wochentag, p);
            const int unit = slot ? plan.teacher(t)->Plan[slot] : 0;
            if (unit <= 0)
                continue;
            bool present = false;
            korva::ForEachRingUnit(plan, static_cast<std::size_t>(unit), [&](std::size_t r) {
                const std::size_t other = plan.unit(r)->Lehrer;
                present = present || (other && other != t && !subst_ui_tests::HasAbsence(day, other));
            });
            if (present)
                return {t, slot};
        }
    }
    return {};
}

// The lesson entry of the teacher in the slot that the coupling panel shows, 0 when none.
inline std::size_t CoupledEntryOf(const korva::SubstContext& ctx, const korva::TTagesplan& day,
                                  const CoupledLesson& lesson)
{
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const korva::TVertretungseintrag& e = day.Eintraege[i];
        if (!e.isAbsence() && e.Lehrer == lesson.teacher && e.Slot == lesson.slot &&
            korva::BuildCouplingPanel(ctx, day, i, true).entry == i)
            return i;
    }
    return 0;
}

// Makes a teacher of a coupled lesson of the day absent, one whose coupling keeps a present
// teacher, so that the lesson is missed; the entry of that lesson, 0 when the plan couples none.
inline std::size_t MissCoupledLesson(korva::SubstContext& ctx, korva::TTagesplan& day)
{
    const CoupledLesson lesson = FindCoupledLessonToMiss(day);
    if (!lesson.teacher)
        return 0;
    MakeTeacherAbsent(ctx, day, lesson.teacher);
    return CoupledEntryOf(ctx, day, lesson);
}

// The lesson entry of an absent teacher that another, free teacher can hold instead of a later
// lesson of the class: a case of `FindInsteadCases` whose teacher is made absent, confirmed by
// the candidate list; the teacher and slot of the case in `found`. 0 when the plan holds none.
inline std::size_t ArrangeInsteadCase(korva::SubstContext& ctx, korva::TTagesplan& day,
                                      subst_ui_tests::InsteadCase& found)
{
    for (const subst_ui_tests::InsteadCase& c : subst_ui_tests::FindInsteadCases(day)) {
        if (!subst_ui_tests::HasAbsence(day, c.absent))
            MakeTeacherAbsent(ctx, day, c.absent);
        for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
            const korva::TVertretungseintrag& e = day.Eintraege[i];
            if (e.isAbsence() || e.Lehrer != c.absent || e.Slot != c.slot)
                continue;
            korva::CandidateList list(2);
            std::size_t count = 0;
            korva::CollectSubstituteCandidates(ctx, day, i, list, count, true, true,
                                               [](std::size_t) { return std::size_t{0}; });
            for (std::size_t k = 1; k <= count; ++k)
                if (list[k].Lehrer == c.substitute &&
                    (list[k].Merkmale & (korva::CandidateFlag::InsteadSameDay | korva::CandidateFlag::InsteadLaterDay))) {
                    found = c;
                    return i;
                }
        }
    }
    return 0;
}

class ExampleDay {
public:
    ExampleDay()
    {
        subst_ui_tests::CopyExampleData(folder.path());
        session = std::make_unique<korva::Dremola2Session>(
            subst_ui_tests::EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 14), &clock));
        session->Start();
    }
    korva::TTagesplan& day() { return *session->openDay(); }
    korva::SubstContext& ctx() { return session->context(); }
    std::size_t slotOf(const char* label)
    {
        for (std::size_t s = 1; s <= day().Plan->SlotZahl; ++s)
            if (korva::FormatSlotLabel(*day().Plan, s) == label)
                return s;
        return 0;
    }
    std::size_t teacher(const char* name)
    {
        return korva::FindEntityByShortName(*day().Plan, korva::EntityKind::Teachers, name);
    }
    // The lesson entry of the absent teacher whose slot label ("Mo 3") is given; 0 when none.
    std::size_t lessonOf(const char* absent, const char* slot)
    {
        korva::TTagesplan& d = day();
        for (std::size_t i = 1; i <= d.EintragZahl; ++i) {
            const korva::TVertretungseintrag& e = d.Eintraege[i];
            if (!e.isAbsence() && e.Lehrer == teacher(absent) && e.Slot &&
                korva::FormatSlotLabel(*d.Plan, e.Slot) == slot)
                return i;
        }
        return 0;
    }

    testing_support::TempDir folder;
    korva::LockTime clock{46000, 30000};
    std::unique_ptr<korva::Dremola2Session> session;
};

} // namespace subst_dialog_tests
