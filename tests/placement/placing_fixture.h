#pragma once
// A small school for the slot-test, placing, rating and swapping tests, with an undo ring, the
// start values of every setting, and a check that every plan of the record agrees with the
// others.

#include "placement/undo_dialog_logic.h"
#include "placement/placement_services.h"

#include "plandata/plan_changes.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "coupled_plan_fixture.h"

#include <gtest/gtest.h>

#include <string>

// Qt's keyword macro `slots` would empty the namespace name below where a Qt header came first.
#pragma push_macro("slots")
#undef slots

namespace placing_testing {

using namespace korva;

// Empty when the teachers', classes' and rooms' plans, the placed counts and the lesson counts
// agree; otherwise what disagrees, for the failure message.
inline std::string PlanInconsistencies(const tdaten2& plan)
{
    std::string out;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const TEinheit& e = *plan.unit(u);
        int placed = 0;
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            const int te = slots::teacherEntryValue(plan, e.Lehrer, s);
            if (te <= 0 || !slots::sameCoupling(plan, static_cast<std::size_t>(te), u))
                continue;
            ++placed;
            // Every teacher and class of the coupling holds it there too.
            slots::forEachRingUnit(plan, u, [&](std::size_t, const TEinheit& v) {
                const int vt = slots::teacherEntryValue(plan, v.Lehrer, s);
                const int vc = slots::classEntryValue(plan, v.Klasse, s);
                if (vt <= 0 || !slots::sameCoupling(plan, static_cast<std::size_t>(vt), u))
                    out += "teacher " + std::to_string(v.Lehrer) + " lacks unit " + std::to_string(u) + " at " + std::to_string(s) + "; ";
                if (vc <= 0 || !slots::sameCoupling(plan, static_cast<std::size_t>(vc), u))
                    out += "class " + std::to_string(v.Klasse) + " lacks unit " + std::to_string(u) + " at " + std::to_string(s) + "; ";
                return true;
            });
        }
        if (placed != e.Verplant)
            out += "unit " + std::to_string(u) + " counts " + std::to_string(e.Verplant) + " of " + std::to_string(placed) + "; ";
    }
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        int lessons = 0;
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            const int te = slots::teacherEntryValue(plan, t, s);
            lessons += te > 0;
            const TRaumliste& rooms = plan.teacher(t)->Raeume[s];
            if (te <= 0 && te > -2 && rooms.Anzahl > 0)
                out += "teacher " + std::to_string(t) + " holds a room without a lesson at " + std::to_string(s) + "; ";
        }
        if (lessons != plan.teacher(t)->VerplanteStunden)
            out += "teacher " + std::to_string(t) + " lesson count; ";
    }
    for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r)
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            int users = 0;
            for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
                const TRaumliste& rooms = plan.teacher(t)->Raeume[s];
                for (std::size_t i = 1; i <= rooms.Anzahl && i <= 4; ++i)
                    users += rooms.Raum[i] == r;
            }
            if (users != plan.room(r)->Belegung[s].Anzahl)
                out += "room " + std::to_string(r) + " users at " + std::to_string(s) + "; ";
        }
    return out;
}

class PlacingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetPlacementServices();
        ResetProgramState();
        programState().Settings = ProgramSettings{};
        SetUndoDialogPresenter(nullptr);
        ASSERT_TRUE(CreateUndoRing());
        BuildTimeSettingSlotSets(plan());
    }
    void TearDown() override
    {
        FreeUndoRing();
        ResetPlacementServices();
        ResetProgramState();
        programState().Settings = ProgramSettings{};
    }

    tdaten2& plan() { return f.plan(); }
    std::size_t slot(int day, int period) const { return f.slot(day, period); }
    std::uint8_t slot8(int day, int period) const { return static_cast<std::uint8_t>(f.slot(day, period)); }
    int teacherEntry(std::size_t t, std::size_t s) { return plan().teacher(t)->Plan[s]; }
    int classEntry(std::size_t k, std::size_t s) { return plan().schoolClass(k)->Plan[s]; }
    TEinheit& unit(std::size_t u) { return *plan().unit(u); }

    testing_support::CoupledPlan f;
};

// Teachers A, B, C and D and the classes 5a and 5b (numbered in that order), the school the
// slot-test, swap and command tests build their lessons in.
class TwoClassSchoolTest : public PlacingTest {
protected:
    void SetUp() override
    {
        PlacingTest::SetUp();
        a = f.teacher("A");
        b = f.teacher("B");
        c = f.teacher("C");
        d = f.teacher("D");
        k5a = f.klasse("5a", 5);
        k5b = f.klasse("5b", 5);
    }
    // The unit's coupling as one finished action, `length` periods from the slot on.
    void place(std::size_t u, std::size_t s, int length = 1) { ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u, s, length)); }

    std::size_t a = 0, b = 0, c = 0, d = 0, k5a = 0, k5b = 0;
};

} // namespace placing_testing

#pragma pop_macro("slots")
