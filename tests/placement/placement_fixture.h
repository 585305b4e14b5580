#pragma once
// A small school for the removal and undo tests: a coupling of three teachers in two classes,
// a block unit, two directorate members, three rooms, and an undo ring.

#include "placement/placement_services.h"

#include "plandata/plan_changes.h"
#include "plandata/program_state.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "coupled_plan_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace placement_testing {

using namespace korva;

// A, B, C teach the coupling K (A 5a, B 5b, C 5a); D teaches maths in 5b as a block unit of
// 4 hours in doubles; D and E belong to the directorate.
class PlacementPlanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetPlacementServices();
        programState().PoolAktiv = false;
        ASSERT_TRUE(CreateUndoRing());
        a = f.teacher("A");
        b = f.teacher("B");
        c = f.teacher("C");
        d = f.teacher("D");
        e = f.teacher("E");
        plan().teacher(d)->Funktion = 1;
        plan().teacher(e)->Funktion = 1;
        k5a = f.klasse("5a", 5);
        k5b = f.klasse("5b", 5);
        r1 = f.room("R1");
        r2 = f.room("R2");
        r3 = f.room("R3");
        const std::size_t sport = f.subject("Sp");
        const std::size_t maths = f.subject("M");
        u1 = f.unit(a, k5a, sport);
        u2 = f.unit(b, k5b, sport);
        u3 = f.unit(c, k5a, sport);
        f.couple({u1, u2, u3});
        block = f.unit(d, k5b, maths, 4);
        plan().unit(block)->Blockgroesse = 2;
        BuildRoomSpecialHourSet(plan());
    }
    void TearDown() override
    {
        FreeUndoRing();
        ResetPlacementServices();
        programState().PoolAktiv = false;
    }

    tdaten2& plan() { return f.plan(); }
    int teacherEntry(std::size_t t, std::size_t s) { return plan().teacher(t)->Plan[s]; }
    int classEntry(std::size_t k, std::size_t s) { return plan().schoolClass(k)->Plan[s]; }
    const TRaumbelegung& occupation(std::size_t r, std::size_t s) { return plan().room(r)->Belegung[s]; }

    // The coupling at the slot with A in R1 and C in R2, as one finished action.
    void placeCouplingWithRooms(std::size_t s)
    {
        const UndoAction action;
        ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u1, s, 1));
        AssignRoomAtSlot(plan(), r1, a, s, 0, kRoomUndoRecord | kRoomUndoAdvance);
        AssignRoomAtSlot(plan(), r2, c, s, 0, kRoomUndoRecord | kRoomUndoAdvance);
        action.commit();
    }
    // The block unit on Monday, periods 1-4: two doubles.
    void placeTwoDoubles()
    {
        ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), block, f.slot(1, 1), 4));
        ASSERT_EQ(plan().unit(block)->Verplant, 4);
    }

    testing_support::CoupledPlan f;
    std::size_t a = 0, b = 0, c = 0, d = 0, e = 0, k5a = 0, k5b = 0, r1 = 0, r2 = 0, r3 = 0;
    std::size_t u1 = 0, u2 = 0, u3 = 0, block = 0;
};

// Takes back the action written since p0 (closed first, as the calling command would).
inline void UndoActionSince(tdaten2& plan, std::int32_t p0)
{
    if (programState().UndoPosition != p0)
        MarkUndoGroupEnd(p0);
    UndoLastStep(plan, -1);
}

} // namespace placement_testing
