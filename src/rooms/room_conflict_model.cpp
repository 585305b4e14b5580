/*
 * Builds the texts and list items of the two sides from the plan and turns the two choices into
 * flag bits. A side starts with neutral texts, gets specific ones once its teacher or room is
 * found at a valid slot, and last takes over the caller's lines if there are any. Whether a side
 * has lines decides whether its choice counts in RoomConflictFlags.
 */
#include "rooms/room_conflict_model.h"

#include "plandata/entity_texts.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "platform/text_lines.h"

namespace korva {

// The first character goes whatever it is, so "\nA\nB" gives "A" and "B", while "AB" would give
// just "B". A text of one character or none gives no lines.
std::vector<std::string> SplitConflictLines(const std::string& text)
{
    std::vector<std::string> lines;
    if (text.size() <= 1)
        return lines;
    for (const std::string_view line :
         platform::splitLines(std::string_view(text).substr(1), platform::LineEnds::Any, platform::EmptyLastLine::Keep))
        lines.emplace_back(line);
    return lines;
}

RoomConflictContent BuildRoomConflictContent(const tdaten2& plan, const std::string& headline,
                                             const std::string& question, const std::string& roomLines,
                                             const std::string& teacherLines, std::size_t teacher, std::size_t room,
                                             std::size_t slot)
{
    RoomConflictContent c;
    c.headline = headline;
    c.question = question.empty() ? "Wie soll verfahren werden?" : question;
    c.room = {"Raum", "Bisherige Raumbelegung l\xF6schen", "Raum mehrfach belegen", {}};
    c.teacher = {"Lehrkraft", "Bisherigen Raumeintrag bei dieser Lehrkraft l\xF6schen",
                 "Der Lehrkraft einen weiteren Raum zuweisen", {}};
    const bool validSlot = slot != 0 && plan.isValidSlot(slot);

    if (const TLehrer* t = teacher != 0 && validSlot ? plan.teacher(teacher) : nullptr) {
        const std::string name = t->Kuerzel.str();
        c.teacher.caption = "Lehrkraft " + name;
        // Without a room no line is written here, so the side stays disabled unless the caller
        // passes teacher lines.
        if (GetTeacherRoomCount(plan, teacher, slot) == 0) {
            c.teacher.caption += " belegt keinen Raum.";
        } else {
            const std::string rooms = FormatTeacherRoomsAtSlot(plan, teacher, slot, false);
            c.teacher.freeItem = "Bisherige Raumbelegung " + rooms + " l\xF6schen";
            if (teacherLines.empty())
                c.teacher.lines.push_back(FormatSlotShortLabel(plan, slot) + " : " + name + " belegt " + rooms);
        }
    }

    if (const TRaum* r = room != 0 && validSlot ? plan.room(room) : nullptr) {
        const std::string name = r->Kuerzel.str();
        c.room.caption = "Raum " + name;
        const int occupant = GetRoomOccupant(plan, room, slot, 1);
        // The sign tells the kind of occupant: above zero a teacher, below zero a special lesson
        // by its negated number, zero a free room.
        if (occupant > 0) {
            const std::string users = FormatRoomOccupantsAtSlot(plan, room, slot, " | ");
            c.room.freeItem = "Bisher eingetragene Lehrkraft " + users + " l\xF6schen";
            if (roomLines.empty())
                c.room.lines.push_back(FormatSlotShortLabel(plan, slot) + " : " + name + " ist belegt durch " + users);
        } else if (occupant < 0) {
            const std::size_t k = static_cast<std::size_t>(-occupant);
            // For -3, k is 3 and indexes Sonderstunden; a number beyond kMaxSonderstunden is shown
            // as digits instead of being looked up.
            const std::string code = k <= kMaxSonderstunden ? plan.Sonderstunden[k].Kuerzel.str() : std::to_string(k);
            c.room.freeItem = "Bisher eingetragene Sonderstunde " + code + " l\xF6schen";
            if (roomLines.empty())
                c.room.lines.push_back(FormatSlotShortLabel(plan, slot) + " : In " + name + " ist die Sonderstunde " +
                                       code + " eingetragen");
        } else {
            c.room.caption += "  ist frei";
        }
    }

    // Done outside the lookups above, so given lines enable a side even when its teacher, room or
    // slot was not found.
    if (!roomLines.empty())
        c.room.lines = SplitConflictLines(roomLines);
    if (!teacherLines.empty())
        c.teacher.lines = SplitConflictLines(teacherLines);
    return c;
}

int RoomConflictFlags(const RoomConflictContent& content, int roomChoice, int teacherChoice)
{
    // Keeping on both sides gives 1 | 2 = 3; a choice other than 1 leaves the bit clear.
    int flags = 0;
    if (content.room.enabled() && roomChoice == 1)
        flags |= kConflictKeepRoomOccupants;
    if (content.teacher.enabled() && teacherChoice == 1)
        flags |= kConflictKeepTeacherRooms;
    return flags;
}

} // namespace korva
