#pragma once
// The staged room distribution: for a set of placed lesson units and a pool of rooms, rooms are
// booked stage by stage (home rooms for class lessons and for couplings, rooms near the home
// rooms for the remaining class and upper-school lessons, upper-school rooms for courses,
// subject rooms). Rooms the run takes from other lessons to make space are given back at its end
// where they are still free; the run leaves nothing in the undo ring.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// TRaumVerteilOptionen.
inline constexpr std::uint16_t kDistPupilsInCouplings = 0x0001;
inline constexpr std::uint16_t kDistYearLevels = 0x0002;
inline constexpr std::uint16_t kDistUniformRooms = 0x0004;
inline constexpr std::uint16_t kDistShortWays = 0x0008;
inline constexpr std::uint16_t kDistDisplaceForeign = 0x0010;
inline constexpr std::uint16_t kDistTakeBackHome = 0x0020;
inline constexpr std::uint16_t kDistCoupledClassesHome = 0x0040;
inline constexpr std::uint16_t kDistClearUpperSchoolRooms = 0x0080;
inline constexpr std::uint16_t kDistTakeBackCourses = 0x0100;
inline constexpr std::uint16_t kDistClassesInUpperSchool = 0x0200;
inline constexpr std::uint16_t kDistSeats = 0x0400;
inline constexpr std::uint16_t kDistTakeIntoSubjectRoom = 0x0800;
inline constexpr std::uint16_t kDistSmallSubjectRooms = 0x1000;
inline constexpr std::uint16_t kDistAllOptions = 0x1FFF;

// The stages, numbered as the distribution knows them (the window's buttons use another order).
enum class RoomStage : int {
    HomeRooms = 1,
    CouplingsInHomeRooms = 2,
    RemainingClasses = 3,
    CoursesInUpperSchoolRooms = 4,
    RemainingUpperSchool = 5,
    SubjectRooms = 6,
};

// A room taken from a teacher at a slot to make space; the run's own journal.
struct TakenRoom {
    std::size_t teacher = 0;
    std::size_t slot = 0;
    std::size_t room = 0;
};

// Books rooms for the units of the set (units with placed hours) from the room pool; one line per
// booking: unit text, "  ", slot label, " --> ", room. Excluded rooms are never emptied to make
// space in stages 1, 2 and 6; preferred subjects come first among equally hard couplings.
void DistributeRoomsStaged(tdaten2& plan, const TAuswahlMenge& units, const TAuswahlMenge& rooms,
                           const TAuswahlMenge& preferredSubjects, const TAuswahlMenge& excludedRooms,
                           std::uint16_t options, int stage, std::vector<std::string>& lines);

// Gives each taken room of the pool back to its teacher where the room is still free and the
// teacher has found no other room; returns how many were given back.
int RestoreTakenRooms(tdaten2& plan, const std::vector<TakenRoom>& taken, const TAuswahlMenge& rooms);

// The slots with roomless hours, most such hours first, lower slot first among equal counts.
std::vector<std::size_t> OrderSlotsByOpenHours(const std::vector<int>& openHoursPerSlot);

} // namespace korva
