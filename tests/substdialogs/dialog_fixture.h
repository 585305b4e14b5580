#pragma once
// The example school's substitution data on Monday 14.12.26, when Bau and Web are away all day:
// a started session on a private copy, and the entries of the substitution grid by teacher,
// class and period.

#include "../substui/session_fixture.h"

#include "plandata/entity_kinds.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "plandata/week_grid.h"
#include "substui/dremola2_session.h"

#include "support/temp_dir.h"

#include <memory>
#include <string>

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
