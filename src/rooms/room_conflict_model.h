#pragma once
// What the room-conflict dialog shows: before a room is booked for a teacher's lesson, the
// room's present occupation and the teacher's present rooms, each with the choice to free them
// or to keep them. The dialog itself changes nothing; its caller frees and books.

#include <cstddef>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// Result flags of the dialog; -1 cancels.
inline constexpr int kConflictKeepRoomOccupants = 1; // "Raum mehrfach belegen"
inline constexpr int kConflictKeepTeacherRooms = 2;  // "Der Lehrkraft einen weiteren Raum zuweisen"
inline constexpr int kConflictCancelled = -1;

struct RoomConflictSide {
    std::string caption;
    std::string freeItem; // item 0: free what is there
    std::string keepItem; // item 1: keep it and book besides
    std::vector<std::string> lines;
    // A side with nothing to decide offers no choice.
    bool enabled() const { return !lines.empty(); }
};

struct RoomConflictContent {
    std::string headline;
    std::string question;
    RoomConflictSide room;
    RoomConflictSide teacher;
};

// Room and teacher lines are texts whose first character is dropped and whose lines become the
// list items; callers build them as a line break followed by the line, for each affected hour.
// Given lines replace the lines the dialog would write for the teacher, room and slot.
RoomConflictContent BuildRoomConflictContent(const tdaten2& plan, const std::string& headline,
                                             const std::string& question, const std::string& roomLines,
                                             const std::string& teacherLines, std::size_t teacher, std::size_t room,
                                             std::size_t slot);

// The flags of the choices made: item 1 of a side sets its bit. A disabled side counts as item 0.
int RoomConflictFlags(const RoomConflictContent& content, int roomChoice, int teacherChoice);

std::vector<std::string> SplitConflictLines(const std::string& text);

} // namespace korva
