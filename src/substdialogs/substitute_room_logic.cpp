/*
 * Offers rooms for one entry as numbered cells of a grid and writes the picked room into the
 * entry. The constructor collects the candidates once, and the cell methods read that list, in
 * which cell 1 is element 0. Cells up to m_free are shown plainly, later ones in brackets and
 * reported as too small. choose and removeRoom both go through putRoom, which bundles the change
 * into one undo step.
 */
#include "substdialogs/substitute_room_logic.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/day_lessons.h"
#include "substdata/subst_context.h"

namespace korva {

namespace {

bool validPlannedEntry(const TTagesplan& day, std::size_t i) { return day.Plan && i >= 1 && i <= day.EintragZahl; }

std::string cut(std::string text, std::size_t length)
{
    if (text.size() > length)
        text.resize(length);
    return text;
}

// Sets the entry's substitute room as one undo step: the old room goes first with the room
// changes that existed only for it, then the new one is recorded against what is left.
void putRoom(SubstContext& ctx, TTagesplan& day, std::size_t index, std::uint16_t room)
{
    RemoveSubstituteRoom(ctx, day, index, true);
    if (validPlannedEntry(day, index)) {
        // Copied after the old room has been removed, so the journal records just the step from
        // that state to the new room. It must be a copy, as e changes the entry itself.
        const TVertretungseintrag previous = day.Eintraege[index];
        TVertretungseintrag& e = day.Eintraege[index];
        e.Flags = (e.Flags | EntryFlag::Nachtrag) & ~EntryFlag::RoomFromPermanent;
        e.Vertretungsraum = room;
        if (ctx.Journal && !(previous == e))
            ctx.Journal->JournalChangedEntry(day, previous, index, false);
    }
    // Runs even when no change was journalled above, so that a removal alone also ends as its own
    // undo step.
    if (ctx.Journal)
        ctx.Journal->CloseUndoGroup();
}

} // namespace

SubstituteRoomChoice::SubstituteRoomChoice(SubstContext& ctx, TTagesplan& day, std::size_t entry)
    : m_ctx(ctx)
    , m_day(day)
    , m_entry(validPlannedEntry(day, entry) ? entry : 0)
{
    if (!m_entry)
        return;
    const std::size_t own = FindSubstituteOwnLesson(day, m_entry);
    CollectRoomCandidates(ctx, day, m_entry, own, m_total, m_free, m_list);
    // These limits keep m_free <= m_total <= list size, so cell numbers up to m_total stay inside
    // m_list.
    if (m_total > m_list.size())
        m_total = m_list.size();
    if (m_free > m_total)
        m_free = m_total;
}

int SubstituteRoomChoice::rowCount() const
{
    // Rounds up to whole rows: with four columns, 9 rooms would give (9 + 3) / 4 = 3. An empty
    // list still gets one row.
    const int rows = static_cast<int>((m_total + kColumns - 1) / kColumns);
    return rows < 1 ? 1 : rows;
}

std::size_t SubstituteRoomChoice::roomOfCell(std::size_t cell) const
{
    return isSelectable(cell) ? m_list[cell - 1].room : 0;
}

std::string SubstituteRoomChoice::cellText(std::size_t cell) const
{
    if (!isSelectable(cell))
        return {};
    const std::string name = GetEntityShortName(*m_day.Plan, EntityKind::Rooms, roomOfCell(cell));
    // Long names are shortened inside the brackets: "Turnhalle" becomes "(Turnha)".
    return cell <= m_free ? name : "(" + cut(name, 6) + ")";
}

std::pair<std::string, std::string> SubstituteRoomChoice::status(std::size_t cell) const
{
    if (!isSelectable(cell))
        return {"Kein Raum ausgew\xE4hlt", ""};
    const tdaten2& plan = *m_day.Plan;
    const std::size_t room = roomOfCell(cell);
    const TRaum* r = plan.room(room);
    std::string text = "Raum " + cut(GetEntityShortName(plan, EntityKind::Rooms, room), 10) + ", " +
                       std::to_string(r ? r->Platzzahl : 0) + " Pl\xE4tze,";
    if (const std::size_t klasse = FindClassByHomeRoom(plan, room))
        text += " (" + GetEntityName(plan, klasse, EntityKind::Classes) + ")";
    // The bits are tested separately, so a value of 6 adds both "(Kursraum)" and "(Fachraum)". A
    // room without a record counts as 0 and adds none.
    const std::uint16_t use = r ? r->Verwendung : 0;
    if (use & 2)
        text += " (Kursraum)";
    if (use & 4)
        text += " (Fachraum)";
    if (use & 8)
        text += " (Sonderraum)";
    return {text, cell > m_free ? "zu klein!" : ""};
}

std::string SubstituteRoomChoice::caption() const
{
    if (!m_entry)
        return {};
    const tdaten2& plan = *m_day.Plan;
    const TVertretungseintrag& e = m_day.Eintraege[m_entry];
    std::string text = FormatSlotLabel(plan, e.Slot) + " : Vertretungsraum f\xFCr ";
    if (e.Vertreter)
        text += GetEntityName(plan, e.Vertreter, EntityKind::Teachers) + " in ";
    // The lesson's own classes take precedence; the entry's class is used when there is no teacher
    // or no lesson in that slot.
    const int own = e.Lehrer ? FindTeacherLessonInSlot(m_ctx, m_day, e.Lehrer, e.Slot) : 0;
    if (own > 0)
        text += FormatUnitClasses(plan, own) + " ";
    else if (e.Klasse && plan.schoolClass(e.Klasse))
        text += GetEntityName(plan, e.Klasse, EntityKind::Classes);
    return text;
}

bool SubstituteRoomChoice::choose(std::size_t cell)
{
    if (!validPlannedEntry(m_day, m_entry))
        return false;
    // An unselectable cell gives room 0, which changes nothing if no room is set and otherwise
    // clears it.
    const std::uint16_t room = static_cast<std::uint16_t>(roomOfCell(cell));
    if (room == m_day.Eintraege[m_entry].Vertretungsraum)
        return false;
    putRoom(m_ctx, m_day, m_entry, room);
    return true;
}

bool SubstituteRoomChoice::removeRoom()
{
    // With no room set this returns before putRoom, so no undo group is closed for nothing.
    if (!validPlannedEntry(m_day, m_entry) || m_day.Eintraege[m_entry].Vertretungsraum == 0)
        return false;
    putRoom(m_ctx, m_day, m_entry, 0);
    return true;
}

} // namespace korva
