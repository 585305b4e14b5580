#pragma once
// What the manual room window decides: the units it offers, the hours of the shown unit with
// their rooms and blocks, how suitable each room is for those hours, the captions of its
// buttons, and the bookings and removals it makes, each one undo action.

#include "rooms/room_suitability.h"

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// Display criteria ("rftests").
inline constexpr std::uint16_t kCritOnlyFree = 1;
inline constexpr std::uint16_t kCritBlocked = 2; // always set
inline constexpr std::uint16_t kCritSubjectRoom = 4;
inline constexpr std::uint16_t kCritFixedRoom = 8;
inline constexpr std::uint16_t kCritUpperSchool = 16;
inline constexpr std::uint16_t kCritSeats = 32;
inline constexpr std::uint16_t kCritYearLevel = 64;
inline constexpr std::uint16_t kCritIgnoreBlock = 128;
inline constexpr std::uint16_t kCritNoForeignHomeRoom = 512;
inline constexpr std::uint16_t kDefaultRoomCriteria = 119;

inline constexpr const char* kNoPlacedHoursText = " F\xFCr die Einheit(en) ist(sind) noch keine Stunde(n) verplant!";
// The unit filter of the room window starts without teachers; an OK with none chosen says so.
inline constexpr const char* kNoUnitsChosenText =
    "Die Auswahl enth\xE4lt keine Unterrichtseinheit.\r"
    "W\xE4hlen Sie die Lehrkr\xE4" "fte (und bei Bedarf Klassen und F\xE4" "cher), deren Einheiten das "
    "Raumvergabefenster zeigen soll.";
inline constexpr const char* kNoUnitsInChoiceText = "Zu dieser Auswahl gibt es keine Unterrichtseinheit.";

struct ManualRoomHour {
    std::size_t slot = 0;
    int room = 0;         // the shown room, 0 none
    int position = 1;     // which of the teacher's rooms is shown (1..4)
    std::size_t blockStart = 0; // hour indices (0-based) of the hour's block
    std::size_t blockEnd = 0;
};

struct ManualUnitListEntry {
    std::size_t unit = 0;
    std::string text;
};

enum class RoomFit { Plain, AllHours, OpenHours, CurrentHour };
struct RoomCellLook {
    RoomFit fit = RoomFit::Plain;
    bool foreignFrame = false; // "RaumFremd": a foreign lesson holds the ordinary room
    bool currentFrame = false; // "aktRaum"
};

enum class BookingMode { Replace, Additional };

// Asks the room-conflict question: (headline, room lines) -> result flags, -1 cancels.
using ManualConflictAsker = std::function<int(const std::string& headline, const std::string& roomLines)>;

class ManualRoomSession {
public:
    ManualRoomSession(tdaten2& plan, std::uint16_t criteria);

    // The units offered and the first one shown; false when there is nothing to show.
    bool open(std::int32_t unit, std::size_t teacher, std::size_t preferredSlot, const TAuswahlMenge& units,
              bool withCoupling);
    void setUnitSet(const TAuswahlMenge& units);
    void showUnit(std::int32_t unit);
    void showListEntry(std::size_t index);
    // The next unit of the shown coupling with another teacher; its first list entry.
    void nextCouplingUnit();

    const std::vector<ManualUnitListEntry>& unitList() const { return m_list; }
    std::int32_t unit() const { return m_unit; }
    std::size_t teacher() const { return m_teacher; }
    const std::vector<ManualRoomHour>& hours() const { return m_hours; }
    int roomlessCount() const;
    std::size_t currentHour() const { return m_current; } // index; hours().size() when none
    bool hasCurrentHour() const { return m_current < m_hours.size(); }
    void setCurrentHour(std::size_t index);
    std::size_t currentRoom() const { return m_room; }
    void setCurrentRoom(std::size_t room);
    // A typed short name; false (and no change) when it names no room.
    bool selectRoomByName(const std::string& name);
    std::uint16_t criteria() const { return m_criteria; }
    void setCriteria(std::uint16_t criteria) { m_criteria = static_cast<std::uint16_t>(criteria | kCritBlocked); }
    bool sameRoomForFollowing() const { return m_sameRoom; }
    void setSameRoomForFollowing(bool on) { m_sameRoom = on; }
    std::string message() const { return m_message; }

    // Texts.
    std::string hourCellText(std::size_t index) const;
    std::string groupCaption() const;
    std::string blockLabel() const;
    std::string teacherRoomsLabel() const; // all rooms of the teacher at the current hour, when more than one
    std::string bookCaption() const;
    std::string bookAllCaption() const;
    std::string bookAdditionalCaption() const;
    std::string deleteCaption() const;
    std::string searchCaption() const;
    bool canBook() const;
    bool canBookAll() const;
    bool canBookAdditional() const;
    bool canDelete() const;
    bool canDeleteAll() const;
    bool canSearch() const;
    bool canCycleRoom() const;
    bool canUndo() const;

    RoomCellLook roomLook(std::size_t room) const;

    // Actions; each changes the plan as one undo action and rebuilds the hours.
    void book(BookingMode mode, bool allHours, const ManualConflictAsker& askConflict);
    void deleteCurrent();
    void deleteAll();
    void cycleShownRoom();
    void undoLast();
    void cancelAll();
    // The uniform-room search for the current block: false with the message set when the
    // block still holds rooms.
    bool search(TRaumLoesungArr& proposals);
    void applyProposal(const TRaumLoesung& proposal);

    // Popup texts.
    std::vector<std::string> roomPropertyLines(std::size_t room) const;
    std::vector<std::string> roomOccupationLines(std::size_t room) const;
    std::vector<std::string> unitsWithoutRoomLines() const;

private:
    void buildUnitList();
    void buildHours(bool resetPositions);
    void preselectRoom();
    std::vector<std::size_t> affectedHours(bool allHours) const;
    std::string listRooms(const std::vector<std::size_t>& hours, bool forSetButtons) const;
    bool teachesAt(std::size_t slot) const;

    tdaten2& m_plan;
    std::uint16_t m_criteria;
    std::int32_t m_startPosition;
    TAuswahlMenge m_units{};
    bool m_withCoupling = false;
    std::vector<ManualUnitListEntry> m_list;
    std::int32_t m_unit = 0;
    std::size_t m_teacher = 0;
    std::size_t m_preferredSlot = 0;
    std::vector<ManualRoomHour> m_hours;
    std::size_t m_current = 0;
    std::size_t m_room = 0;
    bool m_sameRoom = true;
    std::string m_message;
};

} // namespace korva
