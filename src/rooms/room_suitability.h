#pragma once
// Room logic of the planner: why a room does not suit a lesson at a slot, the texts of those
// reasons, exchanging two lessons' rooms, the room distribution report and the search for one
// room over a block of hours (with displacement of single lessons) or for a double period.

#include "plandata/auswahlmenge.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// TRaumProblemBits: one bit per reason.
inline constexpr std::uint32_t rpBelegt = 1;
inline constexpr std::uint32_t rpGesperrt = 2;
inline constexpr std::uint32_t rpKeinFachraum = 4;
inline constexpr std::uint32_t rpNichtFixraum = 8;
inline constexpr std::uint32_t rpOberstufe = 16;
inline constexpr std::uint32_t rpZuKlein = 32;
inline constexpr std::uint32_t rpJahrgang = 64;
inline constexpr std::uint32_t rpZuWeit = 1024;
inline constexpr std::uint32_t rpFachraum = 2048;
inline constexpr std::uint32_t rpSonderraum = 4096;
inline constexpr std::uint32_t rpOberstufenraum = 8192;
inline constexpr std::uint32_t rpZeitraster = 16384;

// Use flags of a room (`TRaum::Verwendung`).
inline constexpr std::uint16_t kRoomUpperSchool = 2;
inline constexpr std::uint16_t kRoomSubject = 4;
inline constexpr std::uint16_t kRoomSpecial = 8;

// TRaumTestFlags of the distribution report.
inline constexpr std::uint16_t kTestMissing = 1;
inline constexpr std::uint16_t kTestSubjectAndFixed = 2;
inline constexpr std::uint16_t kTestUniform = 4;
inline constexpr std::uint16_t kTestSize = 8; // handed on; no test is made for it
inline constexpr std::uint16_t kTestFollowing = 16;
inline constexpr std::uint16_t kTestOnlySubjectRooms = 32;
inline constexpr std::uint16_t kTestAlsoSubjectRooms = 64;
inline constexpr std::uint16_t kTestClassFilter = 256;
inline constexpr std::uint16_t kTestAllUnits = 512;

// Unit 0 skips the unit tests, slot 0 the slot tests. The distance test is made for every unit,
// whatever the mask says.
std::uint32_t GetRoomProblems(const tdaten2& plan, std::uint16_t mask, std::size_t room, std::int32_t unit,
                              std::size_t slot, bool stopAtFirst);
std::string DescribeRoomUnsuitability(const tdaten2& plan, std::size_t room, std::size_t slot, std::int32_t unit,
                                      std::uint32_t problem);
// Teacher A moves from room A to room B and teacher B the other way, at one slot.
void SwapRoomsAtSlot(tdaten2& plan, std::size_t teacherA, std::size_t teacherB, std::size_t roomA, std::size_t roomB,
                     std::size_t slot, bool withUndo);

bool IsRoomHomeRoomOfOccupant(const tdaten2& plan, std::size_t room, std::size_t slot);
bool IsFirstRingUnitOfTeacher(const tdaten2& plan, std::size_t unit);
int CountRingClasses(const tdaten2& plan, std::int32_t unit);
bool HasMissingOrMixedRooms(const tdaten2& plan, std::size_t unit);
std::string FormatRingHomeRooms(const tdaten2& plan, std::size_t unit);
int GetRoomLocationDistance(const tdaten2& plan, std::size_t roomA, std::size_t roomB);

// The lines of the report "Raumverteilung testen:"; the caller shows them.
std::vector<std::string> BuildRoomDistributionTest(const tdaten2& plan, std::uint16_t flags,
                                                   const TAuswahlMenge& classes);

// One proposal: up to six steps of (teacher, slot, room, displaced teacher, alternative room).
struct TRaumSchritt {
    std::int32_t Lehrer = 0;
    std::int32_t Slot = 0;
    std::int32_t Raum = 0;
    std::int32_t Verdraengt = 0;
    std::int32_t Alternative = 0;
    bool operator==(const TRaumSchritt&) const = default;
};
struct TRaumLoesung {
    std::uint16_t Anzahl = 0;
    std::array<TRaumSchritt, 7> Schritte{}; // [1..6]
    bool operator==(const TRaumLoesung&) const = default;
};
// Element 0 holds nothing; proposals are 1..n.
using TRaumLoesungArr = std::vector<TRaumLoesung>;
inline constexpr std::size_t kMaxRoomProposals = 100;
inline constexpr std::size_t kMaxRoomSteps = 6;

struct SlotRange {
    std::size_t first = 0;
    std::size_t last = 0;
};
// The slots of the day around `slot` at which the unit's teacher teaches the unit or its
// coupling, as (first, last); {0, 0} when the teacher has no such lesson at the slot.
SlotRange GetCouplingBlockRange(const tdaten2& plan, std::size_t unit, std::size_t slot);
bool IsSingleCouplingHour(const tdaten2& plan, std::size_t unit, std::size_t slot);
// The smallest room that suits the teacher's lesson over the slots (lowest number among equal
// seats); -1 when none.
int FindAlternativeRoom(const tdaten2& plan, std::size_t teacher, std::size_t firstSlot, std::size_t lastSlot,
                        std::uint16_t mask, bool ignoreOccupation, std::size_t excludedRoom);
// Method 1: one room for the whole block; method 2: two close rooms for a double period. The
// search never changes the plan.
void SearchUniformRoom(const tdaten2& plan, int method, std::size_t unit, std::size_t slot, std::uint16_t criteria,
                       TRaumLoesungArr& proposals);
void ApplyRoomSolution(tdaten2& plan, const TRaumLoesung& proposal, int undoFlags);
std::string FormatRoomSolution(const tdaten2& plan, const TRaumLoesung& proposal, const std::string& separator);

// Blocks of two or more roomless hours of the classes in the set, larger groups first, each get
// the first uniform room found; one line per booking. No undo records are written.
void SearchDoubleHourRooms(tdaten2& plan, std::vector<std::string>& lines, const TAuswahlMenge& classes);
// Coupled lessons move into the home room their teacher uses in the neighbouring hour (or swap
// rooms with its holder there); one line per change, "Keine Verbesserung gefunden!" when none.
// No undo records are written.
void ImproveFollowHourHomeRooms(tdaten2& plan, std::vector<std::string>& lines, const TAuswahlMenge& classes);

} // namespace korva
