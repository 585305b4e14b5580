#pragma once
// What the automatic room assignment window decides: which rooms and units each stage button
// works on, the checks of home rooms and of room bookings, and the lists it shows.

#include "rooms/room_suitability.h"

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// The stage buttons in the order the user is meant to press them, as stages of the distribution.
inline constexpr int kRoomStageButtonOrder[] = {1, 2, 4, 5, 3, 6};

// The choices the stages depend on.
struct RoomStageChoices {
    TAuswahlMenge classes{};
    TAuswahlMenge subjectRoomGroups{};
    TAuswahlMenge preferredSubjects{};
    TAuswahlMenge excludedRooms{};
    std::uint16_t options = 0x1FFF;
};

// Every class, every subject-room group, the special rooms excluded, every option set.
RoomStageChoices DefaultRoomStageChoices(const tdaten2& plan);

struct RoomStageSets {
    TAuswahlMenge units{};
    TAuswahlMenge rooms{};
};
RoomStageSets CollectStageSets(const tdaten2& plan, int stage, const RoomStageChoices& choices);

// Runs one stage: the booking lines; "Keine Verplanung durchgeführt" when nothing was booked.
// False (and no change) when the stage has no rooms or no units: the window then says
// "Keine passenden Räume oder Unterrichtseinheiten gefunden".
bool RunRoomStage(tdaten2& plan, int stage, const RoomStageChoices& choices, std::vector<std::string>& lines);

// The lines of the home-room check; empty when every class and its home room agree.
std::vector<std::string> CheckHomeRooms(const tdaten2& plan);

// Rooms used by more than one teacher at a slot, and teachers with more than one room at a slot.
std::vector<std::string> ListMultiplyBookedRooms(const tdaten2& plan);
std::vector<std::string> ListTeachersWithSeveralRooms(const tdaten2& plan);

// A line of the missing-room list: its text and its tag (unit + 10000 * slot; -10000 for the
// first line "Stunde anklicken..").
struct TaggedLine {
    std::string text;
    int tag = 0;
};
inline constexpr int kMissingRoomsHeadTag = -10000;
std::vector<TaggedLine> ListMissingRooms(const tdaten2& plan, const TAuswahlMenge& classes, bool withHead);

// The placed hours of the unit's coupling with their rooms ("Mo1:R1/R2   Di3:----   ").
std::string FormatUnitHourRooms(const tdaten2& plan, std::size_t unit);
// The lines of "Raumverteilung zeigen" for the units of the set.
std::vector<std::string> ShowRoomDistributionLines(const tdaten2& plan, const TAuswahlMenge& units);

// The lines of a uniform-room search result: each step of proposal n tagged n, an empty line last.
std::vector<TaggedLine> FormatSolutionLines(const tdaten2& plan, const TRaumLoesungArr& proposals);

// The subject-room page: one line per placed hour of a unit of the chosen groups whose room is
// neither its fixed room nor one of its group; the units found; the closing line.
struct SubjectRoomGaps {
    std::vector<std::string> lines;
    TAuswahlMenge units{};
    int hours = 0;
};
SubjectRoomGaps ListHoursWithoutSubjectRoom(const tdaten2& plan, const TAuswahlMenge& groups);

// The unit selections of the manual page.
enum class ManualUnitKind { WithoutRoom = 0, UpperSchool = 1, CoupledClasses = 2, SubjectRoomUnits = 3 };
// For SubjectRoomUnits, `subject` is the chosen subject.
TAuswahlMenge SelectManualUnits(const tdaten2& plan, ManualUnitKind kind, const TAuswahlMenge& classes,
                                std::size_t subject);

} // namespace korva
