/*
 * Builds the list of members for one entity kind, lays it out in columns and supplies text and
 * colours by position. Setup drives the steps in a fixed order: BuildMemberList fills m_members,
 * ArrangeLayout measures the member texts and sizes m_cells, and FillCells writes texts and
 * colours into that layout. What a stored member number means depends on the kind, and MemberText
 * has to read it the way BuildMemberList stored it. Members and colours are indexed from 1 by
 * position, while m_cells starts at 0.
 */
#include "planviews/selection_grid_model.h"

#include "planviews/view_services.h"
#include "plandata/coupling_rings.h"
#include "plandata/program_state.h"
#include "plandata/groups_schools.h"
#include "plandata/program_settings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <cstdlib>

namespace korva {

namespace {

// CellText returns a reference, so the empty text for a position outside the grid needs an object
// that outlives the call.
const std::string kEmpty;

bool isUnitKind(TKLRArt kind)
{
    return kind % 10 == 6 || kind % 10 == 7;
}

std::string shortName(const tdaten2& plan, TKLRArt kind, std::size_t n)
{
    return GetEntityShortName(plan, kind, n);
}

std::string cut(std::string text, std::size_t length)
{
    if (text.size() > length)
        text.resize(length);
    return text;
}

// Special hours are numbered from 0, and both 0 and kMaxSonderstunden are valid. Other numbers
// give nullptr.
const TSonderstunde* specialHour(const tdaten2& plan, std::int32_t n)
{
    return n >= 0 && n <= static_cast<std::int32_t>(kMaxSonderstunden) ? &plan.Sonderstunden[static_cast<std::size_t>(n)]
                                                                        : nullptr;
}

// The ring unit with the smallest number that has the class (teacher) is the one listed.
bool isFirstOfRingWith(const tdaten2& plan, std::size_t unit, bool byTeacher, std::size_t entity)
{
    // In a ring of units 4, 9 and 12 with the class in 9 and 12, unit 9 is listed and 12 is not,
    // because it meets the smaller 9. Unit 4 does not count, as its class differs.
    bool first = true;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        const TEinheit* e = plan.unit(u);
        const std::size_t value = byTeacher ? e->Lehrer : e->Klasse;
        if (u < unit && value == entity) {
            first = false;
            return false;
        }
        return true;
    });
    return first;
}

// A negative number is read as unit 0. A missing unit or an unknown key gives 0, which sorts
// before the real entries.
std::uint16_t unitKey(const tdaten2& plan, std::int32_t unit, int key)
{
    const TEinheit* e = plan.unit(static_cast<std::size_t>(std::max(unit, 0)));
    if (!e)
        return 0;
    switch (key) {
    case 1: return e->Klasse;
    case 2: return e->Lehrer;
    case 3: return e->Fach;
    }
    return 0;
}

// One matching reason is enough: the kSonderL flag alone, kSonderD with bit 1 of Funktion,
// kSonderP with bit 2, or hour 8 for a teacher whose FreieTage is above 0. An unknown teacher or
// hour gives false.
bool teacherMayHaveSpecialHour(const tdaten2& plan, int teacher, int hour)
{
    const TLehrer* t = plan.teacher(static_cast<std::size_t>(teacher));
    const TSonderstunde* s = specialHour(plan, hour);
    if (!t || !s)
        return false;
    return (s->Flags & kSonderL) != 0 || ((s->Flags & kSonderD) != 0 && (t->Funktion & 1) != 0)
        || ((s->Flags & kSonderP) != 0 && (t->Funktion & 2) != 0) || (hour == 8 && t->FreieTage > 0);
}

} // namespace

// Keeps the plan as a plain pointer, so the plan must stay alive as long as the model uses it; the
// filter is copied. Choice and grid selection are dropped because the same position may now show
// another member.
void SelectionGridModel::Setup(const tdaten2* plan, TKLRArt kind, int maxHeight, const TAuswahlMenge& filter,
                               bool restricted, int slot, int room, int teacher, int klasse, bool multiple)
{
    m_plan = plan;
    ResetCells();
    m_kind = kind;
    m_class = klasse;
    m_teacher = teacher;
    m_room = room;
    m_slot = slot;
    m_restricted = restricted;
    m_filter = filter;
    BuildMemberList();
    m_choice = NoChoice;
    ClearGridSelection();
    // This also empties the chosen set, so marks have to be handed over with SetChosenSet after
    // Setup. FillCells below reads the mode for its colours.
    SetMultiSelect(multiple);
    ArrangeLayout(maxHeight);
    FillCells();
}

// Can run again on its own with the stored kind and context; the layout and cell texts then stay
// as they were until ArrangeLayout and FillCells follow. Without a plan the list is empty.
void SelectionGridModel::BuildMemberList()
{
    m_count = 0;
    if (!m_plan)
        return;
    const tdaten2& plan = *m_plan;
    const int count = CountEntitiesOfKind(plan, m_kind);
    // Place 0 stays unused, so the array takes 2049 members; further ones are dropped without
    // notice.
    auto append = [&](std::int32_t member) {
        if (m_count < static_cast<int>(m_members.size()) - 1)
            m_members[static_cast<std::size_t>(++m_count)] = member;
    };
    for (int j = 1; j <= count; ++j) {
        switch (m_kind) {
        case 1: case 2: case 3: case 4: case 19: case 29: case 39: case 160: case 170: case 180: case 190:
        case 200: case 210: case 240: case 250:
            append(j);
            break;
        case 8: case 150:
            // Numbered from 0 while j counts from 1, hence j - 1; kinds 18, 28 and 38 store their
            // special hours the same way.
            append(j - 1);
            break;
        case 6:
            // Numbers without a unit are skipped. Of coupled units with the same class only the
            // one with the smallest number appears.
            if (plan.unit(j) && plan.unit(j)->Klasse == m_class && isFirstOfRingWith(plan, j, false, m_class))
                append(j);
            break;
        case 7:
            if (plan.unit(j) && plan.unit(j)->Lehrer == m_teacher && isFirstOfRingWith(plan, j, true, m_teacher))
                append(j);
            break;
        case 11: case 12: case 14: case 16:
            // These kinds apply the filter whether or not the list is restricted; kinds 110 to 140
            // look at it only when m_restricted is set.
            if (IsSetMember(j, m_filter))
                append(j);
            break;
        case 18:
            if (m_class != 0 && (specialHour(plan, j - 1)->Flags & kSonderK) != 0)
                append(j - 1);
            break;
        case 28:
            if (m_teacher != 0 && teacherMayHaveSpecialHour(plan, m_teacher, j - 1))
                append(j - 1);
            break;
        case 38:
            if (m_room != 0 && (specialHour(plan, j - 1)->Flags & kSonderR) != 0)
                append(j - 1);
            break;
        case 42: {
            // A positive entry lists the teacher at once. A negative one stands for a special
            // hour, and as those count from 0 while the set counts from 1, the number is shifted:
            // entry -3 tests set member 4. Entry 0 leaves the teacher out.
            const int entry = slots::teacherEntryValue(plan, j, m_slot);
            if (entry > 0 || (entry < 0 && IsSetMember(static_cast<std::size_t>(-entry + 1), programState().RoomableSpecialHours)))
                append(j);
            break;
        }
        case 110: case 120: case 130:
            if (!m_restricted || IsSetMember(j, m_filter))
                append(j);
            break;
        case 140:
            // The filter is tested with the chronological place j, but the slot number found at
            // that place is what gets stored.
            if (!m_restricted || IsSetMember(j, m_filter))
                append(j <= static_cast<int>(kMaxSlots) ? plan.SlotChronologisch[j] : 0);
            break;
        case 220:
            if (!viewServices().monthTable || j <= viewServices().monthTable->count)
                append(j);
            break;
        default:
            break;
        }
    }
    // Keys are class then subject, or subject then teacher for kind 7. In kind 6 all units share
    // one class, so the subject decides.
    if (m_kind == 6 || m_kind == 16)
        SortUnitList(plan, m_members.data(), m_count, 1, 3, 0);
    else if (m_kind == 7)
        SortUnitList(plan, m_members.data(), m_count, 3, 2, 0);
}

// Compares the entity numbers, not the names shown. list[0] is not touched, which fits the member
// array with its unused place 0.
void SelectionGridModel::SortUnitList(const tdaten2& plan, std::int32_t* list, int count, int key1, int key2,
                                      int key3)
{
    if (count < 2)
        return;
    auto key = [&](int e, int k) { return unitKey(plan, list[e], k); };
    // Each pass sorts only inside groups that are equal in the earlier keys, so the passes must
    // run in key order. Class and subject pairs (2,5), (1,9), (2,3) become (1,9), (2,5), (2,3)
    // after the first pass and (1,9), (2,3), (2,5) after the second. Units equal in all keys may
    // change places.
    auto pass = [&](int sortKey, auto sameGroup) {
        if (sortKey == 0)
            return;
        for (int e = 1; e <= count - 1; ++e)
            for (int g = e + 1; g <= count; ++g)
                if (sameGroup(e, g) && key(g, sortKey) < key(e, sortKey))
                    std::swap(list[e], list[g]);
    };
    pass(key1, [](int, int) { return true; });
    pass(key2, [&](int e, int g) { return key(e, key1) == key(g, key1); });
    pass(key3, [&](int e, int g) { return key(e, key1) == key(g, key1) && key(e, key2) == key(g, key2); });
}

// With 4 columns, column 2 of row 1 is position 7. The result may lie behind the last member,
// since the last row need not be full.
int SelectionGridModel::PositionOf(int col, int row) const
{
    if (col < 0 || row < 0 || col >= m_cols || row >= m_rows)
        return 0;
    return row * m_cols + col + 1;
}

std::int32_t SelectionGridModel::Member(int position) const
{
    return position >= 1 && position < static_cast<int>(m_members.size()) ? m_members[static_cast<std::size_t>(position)]
                                                                          : 0;
}

std::int32_t SelectionGridModel::MemberAt(int col, int row) const
{
    return Member(PositionOf(col, row));
}

void SelectionGridModel::SetMemberAt(int position, std::int32_t member)
{
    if (position >= 1 && position < static_cast<int>(m_members.size()))
        m_members[static_cast<std::size_t>(position)] = member;
}

// Setup calls this before BuildMemberList, which writes only the places up to its new count;
// otherwise empty cells of the last row could still return members of the former list.
void SelectionGridModel::ResetCells()
{
    for (int p = 1; p < kPositions; ++p) {
        m_members[static_cast<std::size_t>(p)] = 0;
        m_textColors[static_cast<std::size_t>(p)] = colors::WindowText;
        m_backgrounds[static_cast<std::size_t>(p)] = colors::WindowBackground;
    }
}

void SelectionGridModel::ResetBackgrounds()
{
    for (int p = 1; p < kPositions; ++p)
        m_backgrounds[static_cast<std::size_t>(p)] = colors::WindowBackground;
}

void SelectionGridModel::SetMultiSelect(bool multiple)
{
    m_multi = multiple;
    ClearSet(m_chosen);
}

// Some kinds have their own sample; the rest go by the last digit, so 6 and 16 share one. The
// result is only a minimum, as ArrangeLayout widens the columns for longer texts.
std::string SelectionGridModel::ColumnSample(TKLRArt kind, bool shortRoomNames)
{
    switch (kind) {
    case 130: case 140: return "Do 10";
    case 19: case 29: case 39: return std::string(27, 'W');
    case 210: return std::string(22, 'W');
    case 170: return std::string(12, 'X');
    case 190: return std::string(18, 'X');
    case 200: return "XX " + std::string(18, 'X');
    }
    switch (kind % 10) {
    case 6: case 7: return "WWWW WWW";
    case 8: return "SEMINAR ";
    case 3: if (shortRoomNames) return "WWWWWW"; break;
    }
    return "WWWW";
}

// Needs the finished member list and the wanted client width. Afterwards the cells are empty, so
// FillCells has to follow.
void SelectionGridModel::ArrangeLayout(int maxHeight)
{
    m_rowHeight = m_metrics.textHeight();
    m_colWidth = m_metrics.textWidth(ColumnSample(m_kind, programState().Settings.Raumauswahl_kurz));
    // The sample suits the usual names; a longer member text ("Spm/Wag (1/2)") widens the
    // columns, with the two pixels the cell text stands in from each edge.
    for (int p = 1; p <= m_count; ++p)
        m_colWidth = std::max(m_colWidth, m_metrics.textWidth(MemberText(p)) + 4);
    const int lw = kLineWidth;
    // Each column takes its width plus one line. With client width 300 and column width 64 this is
    // 297 / 65 = 4 columns, and the width below becomes 4 * 65 + 3 = 263, which gives 4 columns
    // again on a second call.
    m_cols = std::max(1, (m_clientWidth - 2 - lw) / std::max(1, m_colWidth + lw));
    // Rounds up: 9 members in 4 columns need 8 / 4 + 1 = 3 rows. The lower bound matters for an
    // empty list in a single column, where the formula gives 0.
    m_rows = std::max(1, (m_count - 1) / m_cols + 1);
    m_clientWidth = std::max(100, (m_colWidth + lw) * m_cols + 2 + lw);
    // maxHeight is applied last and wins even over the minimum of 20. m_rows keeps its full count
    // when the rows do not fit.
    m_clientHeight = std::min(maxHeight, std::max(20, (m_rowHeight + lw) * m_rows + 4));
    m_cells.assign(static_cast<std::size_t>(m_cols * m_rows), std::string());
}

std::string SelectionGridModel::MemberText(int p) const
{
    if (!m_plan)
        return {};
    const tdaten2& plan = *m_plan;
    const std::int32_t m = Member(p);
    // Negative members become 0 here, because a direct cast to std::size_t would give a huge
    // index.
    const std::size_t um = static_cast<std::size_t>(std::max(m, 0));
    // Kinds with the same last digit share their text, so 2, 12 and 42 all show teacher names.
    // Kinds ending in 0 or 9 match nothing here and go on to the switch over the full kind.
    switch (m_kind % 10) {
    case 1: return shortName(plan, 1, um);
    case 2: return shortName(plan, 2, um);
    case 3:
        // A room number without a room falls through to the ordinary short name.
        if (programState().Settings.Raumauswahl_kurz)
            if (const TRaum* r = plan.room(um))
                return r->Planname;
        return shortName(plan, 3, um);
    case 4: return shortName(plan, 4, um);
    case 6:
    case 7: {
        const TEinheit* e = plan.unit(um);
        if (!e)
            return {};
        // Kind 7 shows class/subject, the others subject/teacher. Kind 16 adds the class, while
        // the rest add Verplant and Wochenstunden, as in "(1/2)".
        const bool teacherView = m_kind % 10 == 7;
        std::string text = teacherView ? shortName(plan, 1, e->Klasse) : shortName(plan, 4, e->Fach);
        text += "/";
        text += teacherView ? shortName(plan, 4, e->Fach) : shortName(plan, 2, e->Lehrer);
        if (m_kind == 16)
            text += "/" + shortName(plan, 1, e->Klasse);
        else
            text += " (" + std::to_string(e->Verplant) + "/" + std::to_string(e->Wochenstunden) + ")";
        return text;
    }
    case 8:
        if (const TSonderstunde* s = specialHour(plan, std::abs(m)))
            return s->Kuerzel;
        return {};
    }
    switch (m_kind) {
    case 19:
    case 29:
    case 39: {
        const TKLRGruppe* g = m_kind == 19 ? plan.classGroup(um) : m_kind == 29 ? plan.teacherGroup(um) : plan.roomGroup(um);
        return g ? std::string(g->Name) : "?" + std::to_string(m);
    }
    case 110: return m >= 1 && m <= static_cast<int>(kMaxTage) ? plan.Tage[um].Kuerzel.str() : std::string();
    case 120: return m >= 1 && m <= static_cast<int>(kMaxStunden) ? plan.Stunden[um].Kuerzel.str() : std::string();
    case 130:
    case 140: return FormatSlotShortLabel(plan, um);
    case 150: return std::to_string(m);
    case 160: return GetCouplingName(plan, um);
    case 170: {
        if (m < 1 || m > static_cast<int>(kMaxAufsichten))
            return {};
        const TAufsicht& duty = plan.Aufsichten[um];
        std::string text;
        if (const TAufsichtsort* place = plan.supervisionPlace(duty.Ort))
            text = place->Name;
        if (const TAufsichtszeit* time = plan.supervisionTime(duty.Zeit))
            text += " " + time->Name;
        return text;
    }
    case 180:
        if (const TAufsichtsort* place = plan.supervisionPlace(um))
            return place->Name;
        return {};
    case 190:
        if (const TAufsichtszeit* time = plan.supervisionTime(um))
            return time->Name;
        return {};
    case 200: {
        // Members count through all duty times of day 1, then day 2 and so on. With 5 times,
        // member 12 is day 11 / 5 + 1 = 3 and time 11 % 5 + 1 = 2. No times means no division.
        const int times = plan.AufsichtszeitenZahl;
        if (times == 0 || m < 1)
            return {};
        const int day = (m - 1) / times + 1;
        std::string text = cut(day <= static_cast<int>(kMaxTage) ? plan.Tage[static_cast<std::size_t>(day)].Kuerzel + " " : " ", 8);
        if (const TAufsichtszeit* time = plan.supervisionTime(static_cast<std::size_t>((m - 1) % times + 1)))
            text += time->Name;
        return cut(text, 39);
    }
    // Goes by position instead of member number; BuildMemberList lists this kind without gaps, so
    // both agree. Kind 250 does the same.
    case 210: return FormatSubjectRoomGroup(plan, static_cast<std::size_t>(p));
    case 220:
        if (viewServices().monthTable)
            return p <= viewServices().monthTable->count && viewServices().monthTable->text ? viewServices().monthTable->text(m) : std::string();
        return std::to_string(m);
    case 240:
        if (const TSchueler* s = plan.pupil(um))
            return s->Name;
        return std::to_string(m);
    case 250:
        if (programState().AdHocNameList && p >= 1 && p < static_cast<int>(programState().AdHocNameList->Namen.size()))
            return programState().AdHocNameList->Namen[static_cast<std::size_t>(p)];
        return {};
    }
    return {};
}

// Compares weekly hours with placed ones: 3 against 2 gives vgczuwenig, 3 against 3
// vgcexaktgesetzt, 3 against 4 vgczuviel.
Color SelectionGridModel::unitColor(std::int32_t unit) const
{
    const TEinheit* e = m_plan ? m_plan->unit(static_cast<std::size_t>(std::max(unit, 0))) : nullptr;
    if (!e)
        return colors::WindowText;
    if (e->Wochenstunden > e->Verplant)
        return programState().Colors.vgczuwenig;
    if (e->Wochenstunden == e->Verplant)
        return programState().Colors.vgcexaktgesetzt;
    return programState().Colors.vgczuviel;
}

void SelectionGridModel::FillCells()
{
    std::fill(m_cells.begin(), m_cells.end(), std::string());
    const int shown = std::min(m_count, static_cast<int>(m_cells.size()));
    for (int p = 1; p <= shown; ++p) {
        // In multiple selection the colour shows what is chosen, so the unit colours below apply
        // only to single selection.
        Color color = m_multi && IsSetMember(static_cast<std::size_t>(p), m_chosen) ? programState().Colors.vgcGewaehlt
                                                                                      : colors::WindowText;
        if (isUnitKind(m_kind) && !m_multi)
            color = unitColor(Member(p));
        m_cells[static_cast<std::size_t>(p - 1)] = MemberText(p);
        // The list can hold 2049 members, one more than there are colour records; the last one
        // gets its text but no colour.
        if (p <= kPositions)
            m_textColors[static_cast<std::size_t>(p)] = color;
    }
}

// The set holds positions, not member numbers, so it fits only the list it was made for. Switch
// multiple selection on first, since SetMultiSelect empties the set.
void SelectionGridModel::SetChosenSet(const TAuswahlMenge& set)
{
    m_chosen = set;
    for (int p = 1; p <= std::min(m_count, kPositions); ++p)
        m_textColors[static_cast<std::size_t>(p)] =
            IsSetMember(static_cast<std::size_t>(p), set) && m_multi ? programState().Colors.vgcGewaehlt : colors::WindowText;
}

// The reference points into m_cells and must not be kept across ArrangeLayout or FillCells.
const std::string& SelectionGridModel::CellText(int col, int row) const
{
    const int p = PositionOf(col, row);
    return p >= 1 && p <= static_cast<int>(m_cells.size()) ? m_cells[static_cast<std::size_t>(p - 1)] : kEmpty;
}

// Position 0, which PositionOf gives outside the grid, gets the default colour, so callers can
// pass its result on unchecked.
Color SelectionGridModel::TextColor(int p) const
{
    return p >= 1 && p <= kPositions ? m_textColors[static_cast<std::size_t>(p)] : colors::WindowText;
}

Color SelectionGridModel::Background(int p) const
{
    return p >= 1 && p <= kPositions ? m_backgrounds[static_cast<std::size_t>(p)] : colors::WindowBackground;
}

void SelectionGridModel::SetBackground(int p, Color color)
{
    if (p >= 1 && p <= kPositions)
        m_backgrounds[static_cast<std::size_t>(p)] = color;
}

// Kind 16 lists units too but gets no mark. Empty positions hold member 0 and are refused before
// the unit is looked up.
bool SelectionGridModel::HasPseudoMark(int p) const
{
    if (!m_plan || (m_kind != 6 && m_kind != 7))
        return false;
    const std::int32_t m = Member(p);
    const TEinheit* e = m > 0 ? m_plan->unit(static_cast<std::size_t>(m)) : nullptr;
    return e && (e->Flags & 0x80) != 0;
}

} // namespace korva
