/*
 * Runs the manual assignment of rooms to the placed hours of one teaching unit or one special hour
 * of a teacher. The session turns a unit set into a list, shows one entry as a row of hours
 * grouped into blocks, and derives captions, button states and room colours from that row and the
 * chosen room. Bookings and removals go to the plan record first and then rebuild the row, because
 * the row is only a snapshot of the plan. Hour indices from before a rebuild must therefore not be
 * reused after it. The undo position noted on opening marks how far the session can take its
 * changes back.
 */
#include "rooms/manual_rooms_logic.h"

#include "placement/undo_dialog_logic.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include "platform/dialog_service.h"

#include <algorithm>

namespace korva {

namespace {

// Passed with every room change the session makes, so that undoLast and cancelAll can take it
// back.
constexpr int kUndo = kRoomUndoRecord | kRoomUndoAdvance;

// Only Yes counts as consent; every other result of the dialog is treated as a refusal.
bool askYesNo(const std::string& text)
{
    platform::Message m;
    m.text = text;
    m.icon = platform::MessageIcon::Question;
    m.buttons = {platform::Button::Yes, platform::Button::No};
    return platform::dialogs().message(m) == platform::Button::Yes;
}

// Gives an empty text for a room that does not exist, so captions can be joined without a check.
std::string roomAbbrev(const tdaten2& plan, std::size_t room)
{
    const TRaum* r = plan.room(room);
    return r ? r->Kuerzel.str() : std::string{};
}

} // namespace

// kCritBlocked is forced on whatever the caller passes, as in setCriteria, so blocked rooms are
// always part of the check.
ManualRoomSession::ManualRoomSession(tdaten2& plan, std::uint16_t criteria)
    : m_plan(plan), m_criteria(static_cast<std::uint16_t>(criteria | kCritBlocked)), m_startPosition(programState().UndoPosition)
{
}

// The teacher's plan holds one entry per slot: a negative m_unit must match it exactly, while a
// positive one also matches through its coupling. If unit 5 is shown and the teacher holds unit 7
// of the same coupling in a slot, that slot counts as an hour of unit 5.
bool ManualRoomSession::teachesAt(std::size_t slot) const
{
    const int entry = GetTeacherUnitAt(m_plan, m_teacher, slot);
    if (m_unit < 0)
        return m_plan.teacher(m_teacher) && m_plan.Lehrer[m_teacher]->Plan[slot] == m_unit;
    return entry > 0 && (entry == m_unit ||
                         AreInSameCoupling(m_plan, static_cast<std::size_t>(entry), static_cast<std::size_t>(m_unit)));
}

// The sign of `unit` picks the source: negative is a special hour of `teacher`, positive is that
// single unit, and 0 means the passed set `units`. The session fields are set before the checks,
// so they have changed even when the result is false.
bool ManualRoomSession::open(std::int32_t unit, std::size_t teacher, std::size_t preferredSlot,
                             const TAuswahlMenge& units, bool withCoupling)
{
    // From here on cancelAll goes back to this position, so changes made before the opening stay
    // untouched.
    m_startPosition = programState().UndoPosition;
    m_preferredSlot = preferredSlot;
    m_withCoupling = withCoupling;
    m_sameRoom = true;
    if (unit < 0) {
        // Only special hours that may have a room are accepted; the set is indexed by the positive
        // number, hence the changed sign.
        const TAuswahlMenge roomable = BuildRoomSpecialHourSet(m_plan);
        if (!m_plan.teacher(teacher) || !IsSetMember(static_cast<std::size_t>(-unit), roomable))
            return false;
        m_list.clear();
        // Unit number 0 marks an entry that is not a teaching unit; showListEntry ignores it.
        m_list.push_back({0, FormatTeacherPlanEntry(m_plan, teacher, unit)});
        m_unit = unit;
        m_teacher = teacher;
        buildHours(true);
        return true;
    }
    TAuswahlMenge set{};
    if (unit > 0) {
        if (!m_plan.unit(static_cast<std::size_t>(unit)))
            return false;
        IncludeSetMember(static_cast<std::size_t>(unit), set);
    } else {
        set = units;
    }
    if (IsSetEmpty(set))
        return false;
    setUnitSet(set);
    return true;
}

// An empty list leads to showUnit(0), which clears the hours and sets the message that nothing is
// placed yet.
void ManualRoomSession::setUnitSet(const TAuswahlMenge& units)
{
    m_units = units;
    buildUnitList();
    showUnit(m_list.empty() ? 0 : static_cast<std::int32_t>(m_list.front().unit));
}

// Lists the placed units of the set in number order. With couplings, each unit found brings in its
// ring partners directly below it, even partners outside m_units, with one line per teacher.
void ManualRoomSession::buildUnitList()
{
    m_list.clear();
    TAuswahlMenge listed{};
    for (std::size_t u = 1; u <= m_plan.EinheitenZahl; ++u) {
        const TEinheit* e = m_plan.unit(u);
        if (!e || !IsSetMember(u, m_units) || IsSetMember(u, listed) || e->Verplant == 0)
            continue;
        // Starts empty for each leading unit, so the limit of one line per teacher holds within a
        // coupling and not across the whole list.
        TAuswahlMenge teachers{};
        bool first = true;
        auto add = [&](std::size_t ru) {
            const TEinheit& r = *m_plan.unit(ru);
            // A unit skipped because of its teacher is not marked as listed, so it can still head
            // its own entry when the outer loop reaches it.
            if (IsSetMember(ru, listed) || IsSetMember(r.Lehrer, teachers))
                return;
            IncludeSetMember(ru, listed);
            IncludeSetMember(r.Lehrer, teachers);
            // The leading unit stands flush left and its partners are indented by four spaces,
            // which makes the coupling visible in the list.
            m_list.push_back({ru, (first ? "" : "    ") + FormatUnitText(m_plan, static_cast<int>(ru))});
            first = false;
        };
        if (m_withCoupling)
            ForEachRingUnit(m_plan, u, add);
        else
            add(u);
    }
}

void ManualRoomSession::showListEntry(std::size_t index)
{
    if (index < m_list.size() && m_list[index].unit != 0)
        showUnit(static_cast<std::int32_t>(m_list[index].unit));
}

// Makes the unit the shown one, with its hours, current hour and preselected room. A unit that is
// missing or has no placed hour leaves the session with m_unit 0 and no hours, which the callers
// must expect.
void ManualRoomSession::showUnit(std::int32_t unit)
{
    m_message.clear();
    const TEinheit* e = unit > 0 ? m_plan.unit(static_cast<std::size_t>(unit)) : nullptr;
    if (!e || e->Verplant == 0) {
        m_unit = 0;
        m_hours.clear();
        m_current = 0;
        m_message = kNoPlacedHoursText;
        return;
    }
    m_unit = unit;
    m_teacher = e->Lehrer;
    buildHours(true);
    // Falls back to the first hour when the preferred slot is not among the unit's hours.
    m_current = 0;
    for (std::size_t i = 0; i < m_hours.size(); ++i)
        if (m_hours[i].slot == m_preferredSlot)
            m_current = i;
    preselectRoom();
}

// Works in two steps: first find the next ring unit with another teacher, then find the list entry
// that stands for it. Without such a unit, `next` stays at the start and the same unit is shown
// again.
void ManualRoomSession::nextCouplingUnit()
{
    if (m_unit <= 0)
        return;
    const std::size_t start = static_cast<std::size_t>(m_unit);
    std::size_t next = start;
    ForEachRingUnit(m_plan, start, [&](std::size_t u) {
        if (m_plan.unit(u)->Lehrer != m_teacher) {
            next = u;
            // Returning false ends the walk round the ring, so the first match is kept.
            return false;
        }
        return true;
    });
    // The unit found need not have its own line, so an entry of the same coupling with the same
    // teacher will do. Example: units 5 (teacher A), 6 (B) and 7 (A) form a ring and 6 is shown.
    // If the walk finds 7, entry 5 comes first in the list and is shown.
    for (std::size_t i = 0; i < m_list.size(); ++i)
        if (m_list[i].unit == next || (next != start && AreInSameCoupling(m_plan, m_list[i].unit, next) &&
                                        m_plan.unit(m_list[i].unit)->Lehrer == m_plan.unit(next)->Lehrer)) {
            showUnit(static_cast<std::int32_t>(m_list[i].unit));
            return;
        }
    // No entry stands for the unit, for instance when couplings are not listed; it is then shown
    // directly.
    showUnit(static_cast<std::int32_t>(next));
}

// The unit's fixed room wins. Otherwise the home room of the class is taken, but only for an
// uncoupled unit, since the units of a coupling meet at the same time and cannot all use it. If
// neither applies, the room chosen before stays.
void ManualRoomSession::preselectRoom()
{
    const TEinheit* e = m_unit > 0 ? m_plan.unit(static_cast<std::size_t>(m_unit)) : nullptr;
    if (!e)
        return;
    if (m_plan.room(e->Raum)) {
        // A ring successor that is the unit itself or 0 means that the unit is not coupled.
        m_room = e->Raum;
    } else if (e->Ringnachfolger == static_cast<std::size_t>(m_unit) || e->Ringnachfolger == 0) {
        const tkla2* k = m_plan.schoolClass(e->Klasse);
        if (k && m_plan.room(k->Klassenraum))
            m_room = k->Klassenraum;
    }
}

// Reads the hours, their rooms and their blocks anew from the plan. It must follow every change to
// the plan, the shown unit or a room position. With resetPositions each hour shows the teacher's
// first room again; without it the positions are carried over by slot.
void ManualRoomSession::buildHours(bool resetPositions)
{
    std::vector<ManualRoomHour> previous = std::move(m_hours);
    m_hours.clear();
    if (m_unit == 0 || !m_plan.teacher(m_teacher))
        return;
    for (std::size_t s = 1; s <= m_plan.SlotZahl; ++s) {
        if (!teachesAt(s))
            continue;
        ManualRoomHour h;
        h.slot = s;
        if (!resetPositions)
            for (const ManualRoomHour& p : previous)
                if (p.slot == s)
                    h.position = p.position;
        const int count = GetTeacherRoomCount(m_plan, m_teacher, s);
        // After a removal the remembered position can exceed the number of rooms left. Position 3
        // with two rooms left falls back to 1.
        if (h.position > count)
            h.position = 1;
        h.room = GetTeacherRoom(m_plan, m_teacher, s, h.position);
        m_hours.push_back(h);
    }
    // An hour joins the block before it when it is on the same day and exactly one period later.
    // Periods 1, 2 and 4 of one day give the blocks 0..1 and 2..2 as hour indices.
    for (std::size_t k = 0; k < m_hours.size(); ++k) {
        ManualRoomHour& h = m_hours[k];
        const bool continues = k > 0 && m_plan.SlotTag[h.slot] == m_plan.SlotTag[m_hours[m_hours[k - 1].blockStart].slot] &&
                               m_plan.SlotStunde[h.slot] == m_plan.SlotStunde[m_hours[k - 1].slot] + 1;
        h.blockStart = continues ? m_hours[k - 1].blockStart : k;
    }
    // Runs backwards because an hour takes its block end from its successor, which must be settled
    // first.
    for (std::size_t k = m_hours.size(); k-- > 0;)
        m_hours[k].blockEnd =
            k + 1 < m_hours.size() && m_hours[k + 1].blockStart == m_hours[k].blockStart ? m_hours[k + 1].blockEnd : k;
    // The row may have become shorter; the current hour then returns to the first one.
    if (m_current >= m_hours.size())
        m_current = 0;
}

int ManualRoomSession::roomlessCount() const
{
    return static_cast<int>(std::count_if(m_hours.begin(), m_hours.end(), [](const ManualRoomHour& h) { return h.room == 0; }));
}

void ManualRoomSession::setCurrentHour(std::size_t index)
{
    if (index < m_hours.size())
        m_current = index;
}

// A number that names no room clears the choice, which turns canBook and canBookAll off.
void ManualRoomSession::setCurrentRoom(std::size_t room) { m_room = m_plan.room(room) ? room : 0; }

// The short name must match exactly. An empty text never matches, and with equal names the lowest
// room number wins.
bool ManualRoomSession::selectRoomByName(const std::string& name)
{
    for (std::size_t r = 1; r <= m_plan.RaeumeZahl; ++r)
        if (const TRaum* room = m_plan.room(r); room && !name.empty() && room->Kuerzel.str() == name) {
            m_room = r;
            return true;
        }
    return false;
}

// A star after the room tells that the teacher has more than one room in this slot. Without a
// room, "XXX" means that the unit needs none and "---" that one is still to be found.
std::string ManualRoomSession::hourCellText(std::size_t index) const
{
    if (index >= m_hours.size())
        return {};
    const ManualRoomHour& h = m_hours[index];
    std::string text = FormatSlotShortLabel(m_plan, h.slot) + ": ";
    const TEinheit* e = m_unit > 0 ? m_plan.unit(static_cast<std::size_t>(m_unit)) : nullptr;
    if (h.room > 0)
        text += roomAbbrev(m_plan, static_cast<std::size_t>(h.room)) +
                (GetTeacherRoomCount(m_plan, m_teacher, h.slot) > 1 ? "*" : "");
    else
        text += e && (e->Flags & UnitFlag::WithoutOwnRoom) ? "XXX" : "---";
    return text;
}

std::string ManualRoomSession::groupCaption() const
{
    if (m_unit < 0)
        return "Verplante Sonderstunden von " + FormatTeacherPlanEntry(m_plan, m_teacher, m_unit);
    const TEinheit* e = m_unit > 0 ? m_plan.unit(static_cast<std::size_t>(m_unit)) : nullptr;
    if (!e)
        return "Verplante Stunden";
    std::string text = "Verplante Stunden von " + FormatUnitText(m_plan, m_unit) + "   " +
                       FormatRingHomeRooms(m_plan, static_cast<std::size_t>(m_unit)) + " Sch\xFCler:" +
                       std::to_string(e->Schuelerzahl);
    if (m_plan.room(e->Raum))
        text += "  Fixraum:" + roomAbbrev(m_plan, e->Raum);
    if (e->Flags & UnitFlag::WithoutOwnRoom)
        text += " Kein Raum erforderlich";
    return text;
}

// Returns indices into m_hours, not slots. It decides the reach of booking, deleting and their
// captions alike, so a button's text and its effect agree. Without a current hour and without
// allHours the result is empty.
std::vector<std::size_t> ManualRoomSession::affectedHours(bool allHours) const
{
    std::vector<std::size_t> hours;
    if (allHours) {
        for (std::size_t i = 0; i < m_hours.size(); ++i)
            hours.push_back(i);
    } else if (hasCurrentHour()) {
        const ManualRoomHour& c = m_hours[m_current];
        if (m_sameRoom)
            for (std::size_t i = c.blockStart; i <= c.blockEnd; ++i)
                hours.push_back(i);
        else
            hours.push_back(m_current);
    }
    return hours;
}

// With one room for the whole block, the day is followed by all its periods joined with slashes,
// such as "Mo1/2" for day "Mo" with periods "1" and "2".
std::string ManualRoomSession::blockLabel() const
{
    if (!hasCurrentHour())
        return {};
    const ManualRoomHour& c = m_hours[m_current];
    if (!m_sameRoom)
        return FormatSlotShortLabel(m_plan, c.slot);
    std::string text = m_plan.Tage[m_plan.SlotTag[c.slot]].Kuerzel;
    for (std::size_t i = c.blockStart; i <= c.blockEnd; ++i)
        text += (i > c.blockStart ? "/" : "") + m_plan.Stunden[m_plan.SlotStunde[m_hours[i].slot]].Kuerzel.str();
    return text;
}

std::string ManualRoomSession::teacherRoomsLabel() const
{
    if (!hasCurrentHour() || GetTeacherRoomCount(m_plan, m_teacher, m_hours[m_current].slot) < 2)
        return {};
    return FormatTeacherRoomsAtSlot(m_plan, m_teacher, m_hours[m_current].slot, false);
}

// Keeps one place per hour, with "--" for hours without a room. For the booking buttons, "--" also
// stands for the chosen room, because booking it again removes nothing. With B chosen and the
// hours holding A, none and B, the text is "A | -- | --".
std::string ManualRoomSession::listRooms(const std::vector<std::size_t>& hours, bool forSetButtons) const
{
    std::string text;
    for (std::size_t i : hours) {
        const int room = m_hours[i].room;
        const bool none = room <= 0 || (forSetButtons && static_cast<std::size_t>(room) == m_room);
        text += (text.empty() ? "" : " | ") + (none ? std::string("--") : roomAbbrev(m_plan, static_cast<std::size_t>(room)));
    }
    return text;
}

std::string ManualRoomSession::bookCaption() const
{
    const std::vector<std::size_t> hours = affectedHours(false);
    const std::string room = m_room ? roomAbbrev(m_plan, m_room) : "???";
    std::string text = blockLabel() + ": " + room + " belegen";
    // The bracket with the rooms to be removed appears only if at least one hour holds a room
    // other than the chosen one.
    const bool anyRoom = std::any_of(hours.begin(), hours.end(), [&](std::size_t i) {
        return m_hours[i].room > 0 && static_cast<std::size_t>(m_hours[i].room) != m_room;
    });
    if (anyRoom)
        text += " (" + listRooms(hours, true) + " l\xF6schen)";
    return text;
}

std::string ManualRoomSession::bookAllCaption() const
{
    return (m_room ? roomAbbrev(m_plan, m_room) : "???") + " f\xFCr alle Stunden belegen";
}

std::string ManualRoomSession::bookAdditionalCaption() const
{
    return blockLabel() + ": " + (m_room ? roomAbbrev(m_plan, m_room) : "???") + " zus\xE4tzlich belegen";
}

std::string ManualRoomSession::deleteCaption() const
{
    return blockLabel() + ":" + listRooms(affectedHours(false), false) + " l\xF6schen";
}

std::string ManualRoomSession::searchCaption() const
{
    if (!hasCurrentHour())
        return "Raum suchen";
    const ManualRoomHour& c = m_hours[m_current];
    return (c.blockEnd > c.blockStart && m_sameRoom ? "Einheitlichen Raum f\xFCr " : "Raum f\xFCr ") + blockLabel() +
           " suchen";
}

// One affected hour in which the teacher does not yet have the room is enough; book skips the
// others.
bool ManualRoomSession::canBook() const
{
    if (!m_room)
        return false;
    const std::vector<std::size_t> hours = affectedHours(false);
    return std::any_of(hours.begin(), hours.end(),
                       [&](std::size_t i) { return !IsRoomOfTeacherAtSlot(m_plan, m_teacher, m_hours[i].slot, m_room); });
}

bool ManualRoomSession::canBookAll() const { return m_room != 0 && !m_hours.empty(); }

// Additional booking makes sense only beside another room that is kept. Without one it would do
// the same as plain booking.
bool ManualRoomSession::canBookAdditional() const
{
    if (!canBook())
        return false;
    const std::vector<std::size_t> hours = affectedHours(false);
    return std::any_of(hours.begin(), hours.end(), [&](std::size_t i) {
        return m_hours[i].room > 0 && static_cast<std::size_t>(m_hours[i].room) != m_room;
    });
}

bool ManualRoomSession::canDelete() const
{
    const std::vector<std::size_t> hours = affectedHours(false);
    return std::any_of(hours.begin(), hours.end(), [&](std::size_t i) { return m_hours[i].room > 0; });
}

bool ManualRoomSession::canDeleteAll() const
{
    return std::any_of(m_hours.begin(), m_hours.end(), [](const ManualRoomHour& h) { return h.room > 0; });
}

// A block of several hours can be searched even if it still holds rooms; search then refuses with
// a message that says why.
bool ManualRoomSession::canSearch() const
{
    if (m_unit <= 0 || !hasCurrentHour())
        return false;
    const ManualRoomHour& c = m_hours[m_current];
    return c.blockEnd > c.blockStart || c.room == 0;
}

bool ManualRoomSession::canCycleRoom() const
{
    return hasCurrentHour() && GetTeacherRoomCount(m_plan, m_teacher, m_hours[m_current].slot) > 1;
}

// Compares with the position from the opening, so the session does not offer to undo steps made
// before it.
bool ManualRoomSession::canUndo() const { return programState().UndoRing && programState().UndoPosition != m_startPosition; }

// The frames are worked out independently of the fit, so an unsuitable room can still be framed
// while its fit stays Plain. The fit goes from the widest claim to the narrowest: all hours, the
// hours still open, then the current hour or block.
RoomCellLook ManualRoomSession::roomLook(std::size_t room) const
{
    RoomCellLook look;
    const TRaum* r = m_plan.room(room);
    if (!r)
        return look;
    look.currentFrame = room == m_room;
    // Applies only to rooms with use 0 and only to the current hour. A negative occupant is not a
    // lesson and never sets this frame.
    if (hasCurrentHour() && (m_criteria & kCritNoForeignHomeRoom) && r->Verwendung == 0) {
        const std::size_t slot = m_hours[m_current].slot;
        const int occupant = GetRoomOccupant(m_plan, room, slot, 1);
        look.foreignFrame = occupant > 0 && !IsRoomHomeRoomOfOccupant(m_plan, room, slot);
    }
    // Problems that concern the room as a whole, asked with slot 0, settle the matter before the
    // separate hours are looked at.
    if (m_hours.empty() || (GetRoomProblems(m_plan, m_criteria, room, m_unit, 0, false) & m_criteria))
        return look;
    bool anyUnavailable = false, notOpen = false, notCurrent = false;
    const ManualRoomHour* current = hasCurrentHour() ? &m_hours[m_current] : nullptr;
    for (std::size_t i = 0; i < m_hours.size(); ++i) {
        const ManualRoomHour& h = m_hours[i];
        const int occupant = GetRoomOccupant(m_plan, room, h.slot, 1);
        const bool occupied = occupant > 0 && static_cast<std::size_t>(occupant) != m_teacher;
        // A room held by another teacher rules the hour out only under kCritOnlyFree, while a
        // negative occupant always does. The teacher's own booking is no obstacle.
        const bool unavailable = occupant < 0 || (occupied && (m_criteria & kCritOnlyFree)) ||
                                 GetRoomSlotState(m_plan, room, m_unit, h.slot) == 2;
        if (!unavailable)
            continue;
        anyUnavailable = true;
        if (h.room == 0)
            notOpen = true;
        // With kCritIgnoreBlock only the current hour itself must be available, otherwise every
        // hour of its block.
        if (current && ((m_criteria & kCritIgnoreBlock) ? i == m_current
                                                          : i >= current->blockStart && i <= current->blockEnd))
            notCurrent = true;
    }
    if (!anyUnavailable)
        look.fit = RoomFit::AllHours;
    else if (roomlessCount() > 1 && !notOpen)
        look.fit = RoomFit::OpenHours;
    else if (current && !notCurrent)
        look.fit = RoomFit::CurrentHour;
    return look;
}

// Puts all questions before the first change, so every refusal leaves the plan as it was. Only
// then are the hours cleared and booked as one undo action.
void ManualRoomSession::book(BookingMode mode, bool allHours, const ManualConflictAsker& askConflict)
{
    m_message.clear();
    const TEinheit* e = m_unit > 0 ? m_plan.unit(static_cast<std::size_t>(m_unit)) : nullptr;
    if (m_unit == 0) {
        ShowPlainMessage("Programmfehler R1_3");
        return;
    }
    if (e && (e->Flags & UnitFlag::WithoutOwnRoom) &&
        !askYesNo("Die aktuelle Einheit ben\xF6tigt keine Raumbelegung.\rDie Raumverplanung dennoch ausf\xFChren?"))
        return;
    if (!m_plan.room(m_room)) {
        ShowPlainMessage("Zuerst einen Raum ausw\xE4hlen!");
        return;
    }
    std::string problems;
    // Uses a fixed mask rather than m_criteria, so these problems are gathered even when the
    // display ignores them. The texts appear with the question about a blocked room further down.
    const std::uint32_t found = GetRoomProblems(m_plan, 0x47C, m_room, m_unit, 0, false);
    for (std::uint32_t bit = 1; bit <= rpZeitraster; bit <<= 1)
        if (found & bit & 0x47C)
            problems += DescribeRoomUnsuitability(m_plan, m_room, 0, m_unit, bit) + "\r";
    if (!hasCurrentHour()) {
        ShowPlainMessage("Programmfehler: R1_1\rKeine Stunde ausgew\xE4hlt");
        return;
    }
    std::vector<std::size_t> hours = affectedHours(allHours);
    // Hours in which the teacher already has the room are dropped, so that they are neither
    // cleared nor booked a second time.
    hours.erase(std::remove_if(hours.begin(), hours.end(),
                               [&](std::size_t i) { return IsRoomOfTeacherAtSlot(m_plan, m_teacher, m_hours[i].slot, m_room); }),
                hours.end());
    std::string roomLines;
    for (std::size_t i : hours) {
        const std::size_t slot = m_hours[i].slot;
        if ((GetRoomSlotState(m_plan, m_room, m_unit, slot) & 2) &&
            !askYesNo("Zeitrasterkollision !! " + FormatSlotShortLabel(m_plan, slot) +
                      "\rDie Raumverplanung dennoch ausf\xFChren?"))
            return;
        const std::uint32_t atSlot = GetRoomProblems(m_plan, 3, m_room, m_unit, slot, false);
        for (std::uint32_t bit : {rpBelegt, rpGesperrt})
            if (atSlot & bit)
                problems += DescribeRoomUnsuitability(m_plan, m_room, slot, m_unit, bit) + "\r";
        // The question shows the problems gathered so far, including those of earlier hours in the
        // loop.
        if ((atSlot & rpGesperrt) && !askYesNo(problems + "\r\rDen Raum dennoch verwenden?"))
            return;
        const int occupant = GetRoomOccupant(m_plan, m_room, slot, 1);
        if (occupant > 0 && static_cast<std::size_t>(occupant) != m_teacher)
            roomLines += "\r" + FormatSlotShortLabel(m_plan, slot) + "   " + roomAbbrev(m_plan, m_room) +
                         " ist belegt durch " + FormatRoomOccupantsAtSlot(m_plan, m_room, slot, "|");
    }
    // Bit 1 of the result keeps the present occupants of the chosen room, bit 2 keeps the
    // teacher's shown room. 0 replaces both, which is also the outcome without a conflict or
    // without an asker.
    int result = 0;
    if (!roomLines.empty()) {
        const TLehrer* t = m_plan.teacher(m_teacher);
        const std::string headline = FormatSlotShortLabel(m_plan, m_hours[m_current].slot) + ": Belegen von " +
                                     roomAbbrev(m_plan, m_room) + " durch " + (t ? t->Kuerzel.str() : std::string{});
        result = askConflict ? askConflict(headline, roomLines) : 0;
        if (result < 0)
            return;
    }
    if (mode == BookingMode::Additional)
        result |= 2;
    const UndoAction action;
    for (std::size_t i : hours) {
        const std::size_t slot = m_hours[i].slot;
        // Both removals must come before the assignment: clearing works by room and slot, so a
        // later call could take out the new booking. The test against 0 also covers negative
        // occupants, which are not in the list of conflicts.
        if (!(result & 1) && GetRoomOccupant(m_plan, m_room, slot, 1) != 0)
            ClearRoomAtSlot(m_plan, m_room, slot, true, kUndo);
        if (!(result & 2) && m_hours[i].room > 0)
            ClearRoomAtSlot(m_plan, static_cast<std::size_t>(m_hours[i].room), slot, true, kUndo);
        AssignRoomAtSlot(m_plan, m_room, m_teacher, slot, kRoomModeAdd | kRoomModeAdd2, kUndo);
    }
    action.commit();
    // Keeps the positions, so an hour with several rooms goes on showing the same position as
    // before.
    buildHours(false);
}

// Passes the teacher along with the room, unlike deleteAll, which clears by room and slot alone.
// Only the shown room of each affected hour is removed, so further rooms of the teacher remain.
void ManualRoomSession::deleteCurrent()
{
    const UndoAction action;
    for (std::size_t i : affectedHours(false))
        if (m_hours[i].room > 0)
            RemoveTeacherRoomAtSlot(m_plan, m_teacher, m_hours[i].slot, static_cast<std::size_t>(m_hours[i].room), true,
                                    kUndo);
    action.commit();
    buildHours(true);
}

void ManualRoomSession::deleteAll()
{
    const UndoAction action;
    for (const ManualRoomHour& h : m_hours)
        if (h.room > 0)
            ClearRoomAtSlot(m_plan, static_cast<std::size_t>(h.room), h.slot, true, kUndo);
    action.commit();
    buildHours(true);
}

// Changes only what is shown, not the plan. With three rooms the position runs 1, 2, 3 and back to
// 1, and the rebuild reads the room that belongs to it.
void ManualRoomSession::cycleShownRoom()
{
    if (!hasCurrentHour())
        return;
    ManualRoomHour& h = m_hours[m_current];
    const int count = GetTeacherRoomCount(m_plan, m_teacher, h.slot);
    h.position = h.position >= count ? 1 : h.position + 1;
    buildHours(false);
}

// Takes back one step after a confirmation, whereas cancelAll goes back to the position of the
// opening without asking.
void ManualRoomSession::undoLast()
{
    if (!canUndo() || !ConfirmUndoLastStep(m_plan))
        return;
    UndoLastStep(m_plan, -1);
    buildHours(true);
}

void ManualRoomSession::cancelAll()
{
    if (canUndo())
        UndoLastStep(m_plan, m_startPosition);
    buildHours(true);
}

// True means only that the search has run. Element 0 of `proposals` is an empty placeholder, so
// real proposals start at index 1 and a size of 1 means that none was found.
bool ManualRoomSession::search(TRaumLoesungArr& proposals)
{
    proposals.assign(1, TRaumLoesung{});
    m_message.clear();
    if (m_unit <= 0 || !hasCurrentHour())
        return false;
    const ManualRoomHour& c = m_hours[m_current];
    // The whole block is checked whatever m_sameRoom says, because the search looks for one room
    // for all its hours.
    for (std::size_t i = c.blockStart; i <= c.blockEnd; ++i)
        if (m_hours[i].room > 0) {
            m_message = "F\xFCr die Suche nach einheitlichen R\xE4umen m\xFCssen\rdie bisherigen R\xE4ume der betroffenen "
                        "Stunden gel\xF6scht werden.";
            return false;
        }
    const std::size_t unit = static_cast<std::size_t>(m_unit);
    SearchUniformRoom(m_plan, 1, unit, c.slot, m_criteria, proposals);
    // The second search mode is tried only when the first has added nothing to the placeholder.
    if (proposals.size() < 2)
        SearchUniformRoom(m_plan, 2, unit, c.slot, m_criteria, proposals);
    return true;
}

void ManualRoomSession::applyProposal(const TRaumLoesung& proposal)
{
    ApplyRoomSolution(m_plan, proposal, kUndo);
    buildHours(true);
}

// The home class shown is the lowest-numbered class that has this room, or "---" if there is none.
std::vector<std::string> ManualRoomSession::roomPropertyLines(std::size_t room) const
{
    const TRaum* r = m_plan.room(room);
    if (!r)
        return {};
    std::vector<std::string> lines{r->Kuerzel.str(), "-"};
    std::string home = "---";
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        if (const tkla2* c = m_plan.schoolClass(k); c && c->Klassenraum == room) {
            home = c->Kuerzel.str();
            break;
        }
    lines.push_back("Klassenraum:" + home);
    if (r->Verwendung == kRoomUpperSchool)
        lines.emplace_back("Oberstufenraum");
    else if (r->Verwendung == kRoomSubject)
        lines.emplace_back("Fachraum");
    else if (r->Verwendung == kRoomSpecial)
        lines.emplace_back("Sonderraum");
    lines.push_back("Pl\xE4tze:" + std::to_string(r->Platzzahl));
    lines.push_back("Lage  :" + std::to_string(r->Lage));
    lines.push_back("Jgst:" + std::to_string(r->VonJahrgang) + " bis " + std::to_string(r->BisJahrgang));
    return lines;
}

// One line per hour of the shown unit, not per slot of the week.
std::vector<std::string> ManualRoomSession::roomOccupationLines(std::size_t room) const
{
    const TRaum* r = m_plan.room(room);
    if (!r)
        return {};
    std::vector<std::string> lines{r->Kuerzel.str(), "-"};
    for (const ManualRoomHour& h : m_hours) {
        std::string line = FormatSlotShortLabel(m_plan, h.slot) + " : ";
        const int occupant = GetRoomOccupant(m_plan, room, h.slot, 1);
        if (occupant < 0) {
            // A negative occupant is the number of a special hour with its sign changed; the bound
            // keeps the table access in range.
            const std::size_t k = static_cast<std::size_t>(-occupant);
            line += k <= kMaxSonderstunden ? m_plan.Sonderstunden[k].Kuerzel.str() : std::string{};
        } else if (occupant == 0) {
            line += "frei";
        } else {
            auto entryText = [&](std::size_t t) {
                const int entry = m_plan.teacher(t) ? m_plan.Lehrer[t]->Plan[h.slot] : 0;
                std::string text = FormatTeacherPlanEntry(m_plan, t, entry);
                if (const TEinheit* e = entry > 0 ? m_plan.unit(static_cast<std::size_t>(entry)) : nullptr)
                    text += " (" + std::to_string(e->Schuelerzahl) + " SuS)";
                return text;
            };
            line += entryText(static_cast<std::size_t>(occupant));
            // GetRoomOccupant was asked for the first occupant only, so the other teachers are
            // searched here for the same room and slot, as happens when lessons share a room.
            for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
                if (t != static_cast<std::size_t>(occupant) && IsRoomOfTeacherAtSlot(m_plan, t, h.slot, room))
                    line += " | " + entryText(t);
        }
        lines.push_back(line);
    }
    return lines;
}

// Goes through the listed units only, not the whole plan. A unit counts if its teacher holds it,
// or a unit coupled with it, in the current slot and has no room there.
std::vector<std::string> ManualRoomSession::unitsWithoutRoomLines() const
{
    if (!hasCurrentHour())
        return {};
    const std::size_t slot = m_hours[m_current].slot;
    std::vector<std::string> lines{"Ohne Raum : " + FormatSlotShortLabel(m_plan, slot)};
    for (const ManualUnitListEntry& entry : m_list) {
        const TEinheit* e = m_plan.unit(entry.unit);
        if (!e)
            continue;
        const int held = GetTeacherUnitAt(m_plan, e->Lehrer, slot);
        if (held > 0 && (static_cast<std::size_t>(held) == entry.unit ||
                         AreInSameCoupling(m_plan, static_cast<std::size_t>(held), entry.unit)) &&
            GetTeacherRoomCount(m_plan, e->Lehrer, slot) == 0)
            lines.push_back(FormatUnitText(m_plan, static_cast<int>(entry.unit)));
    }
    return lines;
}

} // namespace korva
