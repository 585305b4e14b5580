// A room that several teachers of a coupling share comes back after an undo as it was: who
// holds it, how many use it, and each teacher's own rooms.
#include "placement/plan_removal.h"

#include "plandata/rooms_at_slots.h"

#include "placement_fixture.h"

#include <vector>

using namespace korva;
using placement_testing::PlacementPlanTest;
using placement_testing::UndoActionSince;
using testing_support::CopyOf;
using testing_support::PlanDifferences;

namespace {

class SharedRoomUndo : public PlacementPlanTest {};

} // namespace

TEST_F(SharedRoomUndo, RemovingACouplingInASharedRoomAndUndoingItRestoresTheRoomAsItWas)
{
    // The sports coupling of A, B and C; the teachers that share R1 (in that order) and the
    // one who has R2 besides.
    struct Case {
        const char* name;
        std::vector<std::size_t> sharing;
        bool extraRoom;
    };
    const std::size_t s = f.slot(3, 2);
    const std::vector<Case> cases = {
        {"A and B share R1", {a, b}, false},
        {"C, A and B share R1", {c, a, b}, false},
        {"B and C share R1, C also in R2", {b, c}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        {
            const UndoAction action;
            ASSERT_TRUE(PlaceCouplingBlockWithUndo(plan(), u1, s, 1));
            for (std::size_t t : k.sharing)
                AssignRoomAtSlot(plan(), r1, t, s, 1, kRoomUndoRecord | kRoomUndoAdvance);
            if (k.extraRoom)
                AssignRoomAtSlot(plan(), r2, c, s, 1, kRoomUndoRecord | kRoomUndoAdvance);
            action.commit();
        }
        ASSERT_EQ(CountTeachersUsingRoomAtSlot(plan(), r1, s), static_cast<int>(k.sharing.size()));
        const auto before = CopyOf(plan());
        const std::int32_t p0 = programState().UndoPosition;

        ASSERT_TRUE(DeletePlanEntry(plan(), kPlanKindClass, static_cast<std::int32_t>(k5b), kRemoveAllRooms, true, true,
                                    static_cast<std::uint8_t>(s), 0));
        EXPECT_EQ(occupation(r1, s), TRaumbelegung{});
        UndoActionSince(plan(), p0);
        EXPECT_EQ(PlanDifferences(plan(), *before), "");
        EXPECT_EQ(occupation(r1, s), before->Raeume[r1]->Belegung[s]);

        ClearPlanSlots(plan(), kPlanKindTeacher, a, s, s, 0, false, false);
        ClearUndoRing();
    }
}
