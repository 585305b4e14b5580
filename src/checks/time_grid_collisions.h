#pragma once
// Where several time grids run at once, lessons in different periods can overlap in real time.
// These read-only tests list such overlaps for teachers, supervision duties and rooms: each
// appends its heading line, then one counted line per finding.

#include "checks/plan_consistency.h"

namespace korva {

struct tdaten2;

void TestTimeGridCollisionsUnits(const tdaten2& plan, const CheckReport& report);
void TestTimeGridCollisionsSupervisions(const tdaten2& plan, const CheckReport& report);
void TestTimeGridCollisionsRooms(const tdaten2& plan, const CheckReport& report);
// Units, rooms and supervisions in this order into the same list.
void TestAllTimeGridCollisions(const tdaten2& plan, const CheckReport& report);

} // namespace korva
