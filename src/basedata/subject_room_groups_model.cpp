/*
 * Translates cell positions of the subject and room grids into edits of the plan's subject-room
 * groups. Membership is stored on each subject, so a subject's column is worked out anew by
 * counting, while a room's column is its place 1 to 16 in the group's own array. Typed names go
 * through a lookup that may let the user choose. enter provides an empty last group, the commits
 * and moves renew it, and leave compacts the groups again. A subject edit needs beginSubjectEdit
 * before commitSubject, because the remembered subject is the one that gets taken out.
 */
#include "basedata/subject_room_groups_model.h"

#include "basedata/alert_beep.h"
#include "basedata/base_data_operations.h"

#include "plandata/groups_schools.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

namespace {

bool isBlank(const std::string& text)
{
    return text.find_first_not_of(' ') == std::string::npos;
}

} // namespace

SubjectRoomGroupsModel::SubjectRoomGroupsModel(tdaten2& plan, Chooser choose) : m_plan(plan), m_choose(std::move(choose)) {}

int SubjectRoomGroupsModel::rowCount() const
{
    return m_plan.FachraumgruppenZahl + 1;
}

// Counts the subjects of group `row` in the order of their numbers until the column-th is reached:
// if subjects 3, 7 and 12 belong to the group, column 2 gives 7 and column 4 gives 0. Taking one
// out therefore shifts the later ones left, with no stored order to repair.
std::size_t SubjectRoomGroupsModel::subjectAt(int row, int column) const
{
    if (row <= 0 || column <= 0 || row > m_plan.FachraumgruppenZahl)
        return 0;
    int seen = 0;
    for (std::size_t f = 1; f <= m_plan.FaecherZahl; ++f)
        if (const TFach* s = m_plan.subject(f); s && s->Fachraumgruppe == row && ++seen == column)
            return f;
    return 0;
}

std::size_t SubjectRoomGroupsModel::roomAt(int row, int column) const
{
    const TFachraumgruppe* g = m_plan.subjectRoomGroup(static_cast<std::size_t>(std::max(row, 0)));
    if (!g || column <= 0 || column > 16 || column > g->Anzahl)
        return 0;
    return m_plan.room(g->Raeume[column]) ? g->Raeume[column] : 0;
}

std::string SubjectRoomGroupsModel::subjectText(int row, int column) const
{
    if (row == 0)
        return column == 0 ? "Nr" : column == 1 ? "Fach" : std::to_string(column);
    if (column == 0)
        return std::to_string(row);
    return EntityShortName(m_plan, EntityKind::Subjects, subjectAt(row, column));
}

std::string SubjectRoomGroupsModel::roomText(int row, int column) const
{
    if (row == 0)
        return column == 0 ? "Zahl" : column == 1 ? "Raum" : std::to_string(column);
    const TFachraumgruppe* g = m_plan.subjectRoomGroup(static_cast<std::size_t>(row));
    if (!g)
        return {};
    if (column == 0)
        return std::to_string(g->Anzahl);
    return EntityShortName(m_plan, EntityKind::Rooms, roomAt(row, column));
}

void SubjectRoomGroupsModel::renewTrailingGroup()
{
    // The last group counts as used once its Anzahl is above 0, so one that has subjects but no
    // rooms still serves as the trailing group. At kMaxFachraumgruppen none is added.
    const std::size_t count = m_plan.FachraumgruppenZahl;
    if (count == 0 || (count < kMaxFachraumgruppen && m_plan.subjectRoomGroup(count)->Anzahl > 0))
        InsertSubjectRoomGroup(m_plan, count + 1);
}

void SubjectRoomGroupsModel::enter()
{
    renewTrailingGroup();
}

void SubjectRoomGroupsModel::leave()
{
    CompactSubjectRoomGroups(m_plan);
}

// Keeps three outcomes apart: 0 for blank text, which empties the cell, a number for a found or
// chosen entry, and no value when the name is unknown and nothing was chosen, on which the callers
// change nothing.
std::optional<std::uint16_t> SubjectRoomGroupsModel::find(TKLRArt kind, const std::string& text)
{
    if (isBlank(text))
        return std::uint16_t{0};
    if (const std::uint16_t n = FindEntityByShortName(m_plan, kind, text))
        return n;
    std::uint16_t chosen = 0;
    if (m_choose && m_choose(kind, chosen) && chosen != 0)
        return chosen;
    return std::nullopt;
}

void SubjectRoomGroupsModel::beginSubjectEdit(int row, int column)
{
    m_rememberedSubject = subjectAt(row, column);
}

void SubjectRoomGroupsModel::commitSubject(int row, int column, const std::string& text)
{
    if (row <= 0 || column <= 0 || row > m_plan.FachraumgruppenZahl)
        return;
    const std::optional<std::uint16_t> subject = find(EntityKind::Subjects, text);
    if (!subject)
        return;
    // The old subject leaves before the new one enters: when the same name is committed again, the
    // reverse order would take it out of its group. Blank text ends with this removal.
    if (m_rememberedSubject != 0)
        SetSubjectRoomGroup(m_plan, m_rememberedSubject, 0);
    if (*subject != 0)
        SetSubjectRoomGroup(m_plan, *subject, static_cast<std::size_t>(row));
    m_rememberedSubject = 0;
    renewTrailingGroup();
}

void SubjectRoomGroupsModel::commitRoom(int row, int column, const std::string& text)
{
    TFachraumgruppe* g = m_plan.subjectRoomGroup(static_cast<std::size_t>(std::max(row, 0)));
    if (!g || column <= 0 || column > 16)
        return;
    const std::optional<std::uint16_t> room = find(EntityKind::Rooms, text);
    if (!room)
        return;
    // A room stands once in a group: typed into another place it moves there.
    for (std::size_t p = 1; p <= 16; ++p)
        if (g->Raeume[p] == *room)
            g->Raeume[p] = 0;
    g->Raeume[static_cast<std::size_t>(column)] = *room;
    // Typing into column 6 of a group with 3 rooms raises Anzahl to 6, so the new place lies
    // inside the count when the group is compacted.
    g->Anzahl = std::max<std::uint8_t>(g->Anzahl, static_cast<std::uint8_t>(column));
    CompactSubjectRoomGroup(m_plan, static_cast<std::size_t>(row));
    renewTrailingGroup();
}

void SubjectRoomGroupsModel::clearSubject(int row, int column)
{
    if (const std::size_t subject = subjectAt(row, column))
        SetSubjectRoomGroup(m_plan, subject, 0);
}

void SubjectRoomGroupsModel::clearRoom(int row, int column)
{
    TFachraumgruppe* g = m_plan.subjectRoomGroup(static_cast<std::size_t>(std::max(row, 0)));
    if (!g || column <= 0 || column > 16)
        return;
    g->Raeume[static_cast<std::size_t>(column)] = 0;
    CompactSubjectRoomGroup(m_plan, static_cast<std::size_t>(row));
}

bool SubjectRoomGroupsModel::insertRoomPlace(int row, int column)
{
    TFachraumgruppe* g = m_plan.subjectRoomGroup(static_cast<std::size_t>(std::max(row, 0)));
    if (!g || column <= 0 || column > 16)
        return false;
    // Runs from the right end so that each place is read before it is overwritten; a room at place
    // 16 drops out. The group is not compacted here, which would close the gap just opened.
    for (std::size_t p = 16; p > static_cast<std::size_t>(column); --p)
        g->Raeume[p] = g->Raeume[p - 1];
    g->Raeume[static_cast<std::size_t>(column)] = 0;
    g->Anzahl = static_cast<std::uint8_t>(std::min(g->Anzahl + 1, 16));
    return true;
}

bool SubjectRoomGroupsModel::moveRoom(int fromGroup, int fromPlace, int toGroup, int toPlace)
{
    TFachraumgruppe* source = m_plan.subjectRoomGroup(static_cast<std::size_t>(std::max(fromGroup, 0)));
    TFachraumgruppe* target = m_plan.subjectRoomGroup(static_cast<std::size_t>(std::max(toGroup, 0)));
    if (!source || !target || fromPlace < 1 || fromPlace > 16 || toPlace < 1 || toPlace > 16 ||
        source->Raeume[static_cast<std::size_t>(fromPlace)] == 0) {
        Beep();
        return false;
    }
    const std::uint16_t room = source->Raeume[static_cast<std::size_t>(fromPlace)];
    source->Raeume[static_cast<std::size_t>(fromPlace)] = 0;
    for (std::size_t p = 16; p > static_cast<std::size_t>(toPlace); --p)
        target->Raeume[p] = target->Raeume[p - 1];
    // The room may already stand in the target group. The older entry goes before the new place is
    // written, so that the room stands there once.
    for (std::size_t p = 1; p <= 16; ++p)
        if (target->Raeume[p] == room)
            target->Raeume[p] = 0;
    target->Raeume[static_cast<std::size_t>(toPlace)] = room;
    target->Anzahl = 16; // the compaction counts what is left
    CompactSubjectRoomGroup(m_plan, static_cast<std::size_t>(fromGroup));
    CompactSubjectRoomGroup(m_plan, static_cast<std::size_t>(toGroup));
    renewTrailingGroup();
    return true;
}

} // namespace korva
