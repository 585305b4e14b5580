/*
 * Keeps a display buffer of effective wishes for one current entity and turns clicks into
 * immediate changes of the plan it refers to. setKind fills the offered list and picks the entity,
 * setEntity reloads the buffer, and value, look and click then read from that buffer rather than
 * from the plan. Methods that change the shown wishes reload it before they return, because click
 * decides from the buffered value whether a cell is locked. For lesson units the wishes sit in
 * numbered tables that several units can share, so those methods attach, copy and delete tables
 * instead of writing single cells. finish belongs at the end of a session, once the edits are
 * done.
 */
#include "checks/time_wish_editor_model.h"

#include "placement/plan_removal.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/lesson_forms.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/predicates.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva {

namespace {

// Red is in the lowest byte: 0x0000FF is pure red and 0x000080 a dark red.
constexpr std::uint32_t kMaroon = 0x000080;
constexpr std::uint32_t kGrey = 0x808080;
constexpr std::uint32_t kGreenText = 0x008000;
constexpr std::uint32_t kRedText = 0x0000FF;

// Backgrounds of -3..3; 0 keeps the window's colour. Values above 3 that a plan file may carry
// look like +3.
std::uint32_t wishBackground(int wish)
{
    // The index is the clamped wish plus 3: -3 reads entry 0, 0 reads entry 3, and 12 is clamped
    // to 3 and reads entry 6. The 0 in the middle is only a filler, since ColourOf sets
    // windowColour for that wish.
    static constexpr std::uint32_t colours[] = {0x0000FF, 0x5B34F8, 0x9393FF, 0, 0x51FDA3, 0x60BC2E, 0x008000};
    return colours[std::clamp(wish, -3, 3) + 3];
}

// Only lockSlot calls this, and only for kinds 1 and 2, so everything but 1 can mean the teacher
// plan.
const char* kindPlanWord(int kind)
{
    return kind == 1 ? " ist im Klassenplan " : " ist im Lehrerplan ";
}

} // namespace

TimeWishEditorModel::TimeWishEditorModel(tdaten2& plan) : m_plan(plan) {}

std::size_t TimeWishEditorModel::kindCount() const
{
    // For kind 5 only the lead units count. They hold the lowest unit numbers, so 1..count lists
    // each of them, and the smaller of the two totals keeps the loop inside the existing units.
    switch (m_kind) {
    case 1: return m_plan.KlassenZahl;
    case 2: return m_plan.LehrerZahl;
    case 3: return m_plan.RaeumeZahl;
    case 4: return m_plan.FaecherZahl;
    case 5: return std::min<std::size_t>(m_plan.LeiteinheitenZahl, m_plan.EinheitenZahl);
    default: return 0;
    }
}

void TimeWishEditorModel::setKind(int kind, std::size_t index)
{
    // An unknown kind falls back to classes, which keeps m_kind within 1..5; transferCaption
    // indexes an array with it.
    m_kind = kind >= 1 && kind <= 5 ? kind : 1;
    m_entities.clear();
    for (std::size_t n = 1; n <= kindCount(); ++n)
        m_entities.push_back(n);
    // A number above the lead units belongs to another member of a coupling, so its lead is looked
    // up. Without this step the search below would miss it and jump to the first unit.
    if (m_kind == 5 && index > kindCount())
        index = FindCouplingLeadUnit(m_plan, index);
    // An index that is not offered becomes the first entity, and an empty list gives 0, which the
    // other methods treat as no entity.
    setEntity(std::find(m_entities.begin(), m_entities.end(), index) != m_entities.end() ? index
              : m_entities.empty()                                                      ? 0
                                                                                        : m_entities.front());
}

std::vector<std::string> TimeWishEditorModel::entityNames() const
{
    std::vector<std::string> names;
    for (std::size_t n : m_entities) {
        if (m_kind == 5)
            names.push_back(FormatUnitText(m_plan, static_cast<int>(n)));
        else
            names.push_back(GetEntityShortName(m_plan, static_cast<TKLRArt>(m_kind), n, m_kind == 2));
    }
    return names;
}

void TimeWishEditorModel::offerUnits(const TAuswahlMenge& units)
{
    if (m_kind != 5)
        return;
    // The units are first reduced to their leads in a set, then listed from it. This removes
    // duplicates and gives ascending order: if units 3 and 40 share lead 3, only 3 is offered,
    // once.
    m_entities.clear();
    TAuswahlMenge leads{};
    for (std::size_t u = 1; u <= std::min<std::size_t>(m_plan.EinheitenZahl, kMaxEinheiten); ++u)
        if (IsSetMember(u, units))
            IncludeSetMember(FindCouplingLeadUnit(m_plan, u), leads);
    for (std::size_t u = 1; u <= std::min<std::size_t>(m_plan.EinheitenZahl, kMaxEinheiten); ++u)
        if (IsSetMember(u, leads))
            m_entities.push_back(u);
    setEntity(m_entities.empty() ? 0 : m_entities.front());
}

TAuswahlMenge TimeWishEditorModel::CoupledLeadUnits() const
{
    TAuswahlMenge units{};
    // Only lead numbers are walked, so a coupling is represented by its lead and not by every
    // member. Units without a coupling (number 0) are left out.
    const std::size_t leads = std::min<std::size_t>(m_plan.LeiteinheitenZahl, m_plan.EinheitenZahl);
    for (std::size_t u = 1; u <= leads; ++u)
        if (CouplingOfUnit(m_plan, u) != 0)
            IncludeSetMember(u, units);
    return units;
}

void TimeWishEditorModel::setEntity(std::size_t index)
{
    // The index is taken as given, without a look at the offered list; 0 is valid and empties the
    // display.
    m_entity = index;
    reload();
}

void TimeWishEditorModel::reload()
{
    // Clearing comes first so that no value of the previous entity survives, neither when there is
    // no entity now nor in cells outside the plan's days and periods.
    m_buffer = {};
    if (m_entity == 0)
        return;
    // Days and periods count from 1, and both limits apply: the plan's own size and the fixed size
    // of the buffer.
    for (std::size_t d = 1; d <= std::min<std::size_t>(m_plan.TageZahl, kMaxTage); ++d)
        for (std::size_t p = 1; p <= std::min<std::size_t>(m_plan.StundenProTag, kMaxStunden); ++p)
            m_buffer[d][p] = GetEffectiveTimeWish(m_plan, m_kind, m_entity, p, d);
}

std::string TimeWishEditorModel::ToolText(int value)
{
    // The lock is tested before the sign, as it would otherwise be printed as a plain number.
    // Wishes give "+3", "0" or "-2".
    if (value == kTimeWishBlocked)
        return "- -";
    return value > 0 ? "+" + std::to_string(value) : std::to_string(value);
}

void TimeWishEditorModel::ColourOf(int value, TimeWishCellLook& look)
{
    // The lock must be singled out before wishBackground, which would clamp -10 to -3 and paint it
    // like the strongest negative wish.
    look.windowColour = value == 0;
    look.background = value == kTimeWishBlocked ? kMaroon : wishBackground(value);
}

std::size_t TimeWishEditorModel::slotAt(std::size_t day, std::size_t period) const
{
    // A return of 0 means that the cell has no slot, either because it lies outside the plan or
    // because slotOf finds none. Callers test for 0 before they use the number.
    if (day < 1 || day > m_plan.TageZahl || period < 1 || period > m_plan.StundenProTag)
        return 0;
    return slots::slotOf(m_plan, day, static_cast<int>(period));
}

int TimeWishEditorModel::value(std::size_t day, std::size_t period) const
{
    return day <= kMaxTage && period <= kMaxStunden ? m_buffer[day][period] : 0;
}

bool TimeWishEditorModel::hasSlot(std::size_t day, std::size_t period) const
{
    return slotAt(day, period) != 0;
}

bool TimeWishEditorModel::isPlacedAt(std::size_t slot) const
{
    // A positive entry in a class or teacher plan is the number of the unit placed there; 0 and
    // special entries do not count as a lesson. A room counts as used when its occupation names a
    // teacher.
    switch (m_kind) {
    case 1: return slots::classEntryValue(m_plan, m_entity, slot) > 0;
    case 2: return slots::teacherEntryValue(m_plan, m_entity, slot) > 0;
    case 3:
        if (const TRaumbelegung* o = slots::roomOccupation(m_plan, m_entity, slot))
            return o->Lehrer > 0;
        return false;
    case 5:
        // A unit has no plan of its own, so its teacher's plan is searched. Another member of the
        // same coupling counts too: for unit 7 coupled with 9, an entry of 9 at the slot marks 7
        // as placed.
        if (const TEinheit* e = m_plan.unit(m_entity)) {
            const std::int16_t entry = slots::teacherEntryValue(m_plan, e->Lehrer, slot);
            return entry > 0 && (static_cast<std::size_t>(entry) == m_entity ||
                                 AreInSameCoupling(m_plan, static_cast<std::size_t>(entry), m_entity));
        }
        return false;
    default: return false;
    }
}

TimeWishCellLook TimeWishEditorModel::look(std::size_t day, std::size_t period, bool showPlaced) const
{
    TimeWishCellLook cell;
    const std::size_t slot = slotAt(day, period);
    // Cells without a slot are settled first, so neither a wish nor a frame is shown on them.
    if (slot == 0) {
        cell.noSlot = true;
        cell.background = kGrey;
        return cell;
    }
    const int v = value(day, period);
    // A wish of 0 leaves the cell blank here, whereas ToolText would give "0".
    cell.text = v == kTimeWishBlocked ? "--" : v == 0 ? std::string() : ToolText(v);
    ColourOf(v, cell);
    // Entity 0 is ruled out before isPlacedAt is asked, because that method uses the entity number
    // to look into the plan.
    cell.placedFrame = showPlaced && m_entity != 0 && m_kind != 4 && isPlacedAt(slot);
    return cell;
}

bool TimeWishEditorModel::unlockSlot(std::size_t slot, const TimeWishPrompts& prompts)
{
    // Subjects and units are refused with a message before any question is put, and the plan stays
    // as it is.
    if (m_kind == 5 || m_kind == 4) {
        prompts.tell("Feste Zeitvorgaben f\xFCr Unterrichtseinheiten oder F\xE4" "cher k\xF6nnen so nicht "
                     "ge\xE4ndert werden.\r\n\r\nVerwenden Sie die entsprechende Schaltfl\xE4" "che zum Bearbeiten "
                     "der Zeitvorgaben.");
        return false;
    }
    if (!prompts.ask("Die Planstunde ist gesperrt.\r\nSoll die Sperrung durch einen Zeitwunsch ersetzt werden?"))
        return false;
    // A room's lock is part of its occupation record and is removed through ClearRoomAtSlot;
    // classes and teachers carry it directly in their plan entry.
    if (m_kind == 3) {
        ClearRoomAtSlot(m_plan, m_entity, slot, false, 0);
    } else {
        std::int16_t* entry =
            m_kind == 1 ? slots::classEntry(m_plan, m_entity, slot) : slots::teacherEntry(m_plan, m_entity, slot);
        // Only a real lock is reset. An entry holding a lesson or another special value must not
        // be wiped by this path.
        if (entry && *entry == kEintragBlockiert)
            *entry = 0;
    }
    return true;
}

bool TimeWishEditorModel::lockSlot(std::size_t day, std::size_t period, std::size_t slot,
                                   const TimeWishPrompts& prompts)
{
    if (m_kind == 1 || m_kind == 2) {
        // The entry is looked up through a lambda because it is needed twice, before and after the
        // lesson is removed.
        auto entryAt = [&] {
            return m_kind == 1 ? slots::classEntry(m_plan, m_entity, slot) : slots::teacherEntry(m_plan, m_entity, slot);
        };
        std::int16_t* entry = entryAt();
        if (!entry)
            return false;
        if (*entry > 0) {
            const std::string question = "Die Stunde " + FormatSlotLabel(m_plan, slot) + kindPlanWord(m_kind) +
                                         GetEntityShortName(m_plan, static_cast<TKLRArt>(m_kind), m_entity) + " mit " +
                                         FormatUnitText(m_plan, *entry) + " belegt.\r\nSoll die Stunde wirklich "
                                         "gel\xF6scht und der Plan gesperrt werden?";
            if (!prompts.ask(question))
                return false;
            ClearEntityAtSlot(m_plan, m_kind, m_entity, slot);
            // Removing the lesson changes the plan, so the entry is fetched again instead of
            // trusting the old pointer. The lock is written only if the period now reads 0;
            // otherwise it would overwrite something still placed there.
            entry = entryAt();
            if (!entry || *entry != 0)
                return false;
            *entry = kEintragBlockiert;
            SetTimeWish(m_plan, m_kind, m_entity, period, day, 0);
            return true;
        }
        // A free period or a special hour gives way to the lock without a question.
        *entry = kEintragBlockiert;
        return true;
    }
    if (m_kind == 3) {
        const TRaumbelegung* o = slots::roomOccupation(m_plan, m_entity, slot);
        if (!o)
            return false;
        // With neither a teacher nor a count the room is free at the slot, and the lock is set
        // without a question.
        if (o->Lehrer == 0 && o->Anzahl == 0)
            return SetSpecialEntry(m_plan, static_cast<std::uint8_t>(slot), 3, false, kEintragBlockiert,
                                   static_cast<std::int32_t>(m_entity));
        std::string occupant = o->Lehrer > 0 ? GetEntityShortName(m_plan, 2, static_cast<std::size_t>(o->Lehrer), true)
                                             : std::string();
        const std::string question = "Die Stunde " + FormatSlotLabel(m_plan, slot) + " ist im Raumplan " +
                                     GetEntityShortName(m_plan, 3, m_entity) + " durch " + occupant +
                                     " belegt.\r\nSoll die Stunde wirklich gel\xF6scht und der Plan gesperrt werden?";
        if (!prompts.ask(question))
            return false;
        ClearRoomAtSlot(m_plan, m_entity, slot, true, 0);
        // The occupation is read again after clearing, and the lock follows only if no teacher is
        // left in the room.
        o = slots::roomOccupation(m_plan, m_entity, slot);
        if (!o || o->Lehrer != 0)
            return false;
        SetTimeWish(m_plan, 3, m_entity, period, day, 0);
        return SetSpecialEntry(m_plan, static_cast<std::uint8_t>(slot), 3, false, kEintragBlockiert,
                               static_cast<std::int32_t>(m_entity));
    }
    // Subjects and units have no plan entry that could carry a lock, so the lock tool has no
    // effect on them.
    return false;
}

bool TimeWishEditorModel::click(std::size_t day, std::size_t period, const TimeWishPrompts& prompts)
{
    const std::size_t slot = slotAt(day, period);
    if (slot == 0 || m_entity == 0)
        return false;
    bool locked = value(day, period) == kTimeWishBlocked;
    // Painting the lock on a locked cell would change nothing, so it ends before any question is
    // asked.
    if (locked && m_tool == kTimeWishBlocked)
        return false;
    if (locked) {
        // Unlocking only makes room; the wish itself is written further down. If the user
        // declines, neither step happens.
        if (!unlockSlot(slot, prompts))
            return false;
        locked = false;
    }
    if (m_tool == kTimeWishBlocked) {
        // The buffer is reloaded on failure as well, since lockSlot may already have removed a
        // lesson before it gave up.
        if (!lockSlot(day, period, slot, prompts)) {
            reload();
            return false;
        }
        reload();
        return true;
    }
    // The set stays empty because the current entity is passed separately as the last argument.
    TAuswahlMenge none{};
    SetTimeWishForSet(m_plan, m_kind, none, period, day, m_tool, m_entity);
    reload();
    return true;
}

void TimeWishEditorModel::clearGrid()
{
    if (m_entity == 0)
        return;
    if (m_kind == 5) {
        const TEinheit* e = m_plan.unit(m_entity);
        // The table number is saved before the unit is detached, because afterwards the unit no
        // longer names the table that may have to be deleted.
        const std::size_t table = e ? e->Zeitwunschtabelle : 0;
        TAuswahlMenge none{};
        AssignTimeWishGrid(m_plan, none, m_entity, 0);
        // Other units may still use the table, so it is deleted only once nothing refers to it.
        if (table != 0 && IsTimeWishGridUnused(m_plan, table))
            DeleteTimeWishGrid(m_plan, table);
    } else {
        for (std::size_t d = 1; d <= std::min<std::size_t>(m_plan.TageZahl, kMaxTage); ++d)
            for (std::size_t p = 1; p <= std::min<std::size_t>(m_plan.StundenProTag, kMaxStunden); ++p)
                SetTimeWish(m_plan, m_kind, m_entity, p, d, 0);
    }
    reload();
}

namespace {

// Unlike kindCount this takes any kind, not just the current one, and for kind 5 it covers all
// units, since a chosen set may hold units that are not leads.
std::size_t countOfKind(const tdaten2& plan, int kind)
{
    switch (kind) {
    case 1: return plan.KlassenZahl;
    case 2: return plan.LehrerZahl;
    case 3: return plan.RaeumeZahl;
    case 4: return plan.FaecherZahl;
    case 5: return plan.EinheitenZahl;
    default: return 0;
    }
}

// Kind 5 does not reach the default branch: clearGridsQuestion formats units itself.
TKLRArt entityKindOf(int kind)
{
    switch (kind) {
    case 1: return EntityKind::Classes;
    case 2: return EntityKind::Teachers;
    case 3: return EntityKind::Rooms;
    default: return EntityKind::Subjects;
    }
}

} // namespace

void TimeWishEditorModel::clearGridsOf(int kind, const TAuswahlMenge& chosen)
{
    const std::size_t count = countOfKind(m_plan, kind);
    if (kind == 5) {
        std::vector<std::size_t> touched;
        const TAuswahlMenge none{};
        for (std::size_t u = 1; u <= count; ++u) {
            const TEinheit* e = m_plan.unit(u);
            // Units without a table are skipped. This includes ring members whose table was
            // already taken away together with that of an earlier unit in this loop.
            if (!IsSetMember(u, chosen) || !e || e->Zeitwunschtabelle == 0)
                continue;
            touched.push_back(e->Zeitwunschtabelle);
            AssignTimeWishGrid(m_plan, none, u, 0);
        }
        // Deleting a table moves the last one into its number: the highest numbers go first, so
        // a number still to be looked at never moves.
        std::sort(touched.begin(), touched.end());
        // unique removes only neighbouring duplicates and so depends on the sort. Touched tables
        // 5, 2, 5 become 2, 5 and are then visited as 5, 2.
        touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
        for (auto it = touched.rbegin(); it != touched.rend(); ++it)
            if (*it <= m_plan.ZeitwunschtabellenZahl && IsTimeWishGridUnused(m_plan, *it))
                DeleteTimeWishGrid(m_plan, *it);
    } else if (kind >= 1 && kind <= 4) {
        for (std::size_t n = 1; n <= count; ++n)
            if (IsSetMember(n, chosen))
                for (std::size_t d = 1; d <= std::min<std::size_t>(m_plan.TageZahl, kMaxTage); ++d)
                    for (std::size_t p = 1; p <= std::min<std::size_t>(m_plan.StundenProTag, kMaxStunden); ++p)
                        SetTimeWish(m_plan, kind, n, p, d, 0);
    }
    // The current entity may be among the chosen ones, so the display is refreshed whatever kind
    // was cleared.
    reload();
}

std::string TimeWishEditorModel::clearGridsQuestion(int kind, const TAuswahlMenge& chosen) const
{
    const std::size_t count = countOfKind(m_plan, kind);
    std::string names;
    for (std::size_t n = 1; n <= count; ++n) {
        if (!IsSetMember(n, chosen))
            continue;
        names += names.empty() ? "" : ", ";
        names += kind == 5 ? FormatUnitText(m_plan, static_cast<int>(n))
                           : GetEntityShortName(m_plan, entityKindOf(kind), n);
    }
    // The empty result lets the caller skip the question when nothing in the set exists.
    if (names.empty())
        return {};
    return "Folgende Zeitwunschraster l\xF6schen?\r\n" + names;
}

void TimeWishEditorModel::transferTo(const TAuswahlMenge& targets)
{
    if (m_kind < 1 || m_kind > 4 || m_entity == 0)
        return;
    // The values come from the buffer, not from the plan, so what is displayed is what gets
    // copied. The source itself is skipped.
    for (std::size_t n = 1; n <= kindCount(); ++n) {
        if (n == m_entity || !IsSetMember(n, targets))
            continue;
        for (std::size_t d = 1; d <= std::min<std::size_t>(m_plan.TageZahl, kMaxTage); ++d)
            for (std::size_t p = 1; p <= std::min<std::size_t>(m_plan.StundenProTag, kMaxStunden); ++p)
                if (m_buffer[d][p] != kTimeWishBlocked)
                    SetTimeWish(m_plan, m_kind, n, p, d, m_buffer[d][p]);
    }
}

std::string TimeWishEditorModel::transferQuestion(const TAuswahlMenge& targets) const
{
    if (m_kind == 5)
        return "Das Zeitwunschraster der Einheit " + FormatUnitText(m_plan, static_cast<int>(m_entity)) +
               "\r\nauf folgende Unterrichte \xFC" "bertragen?\r\n" +
               DescribeSelectionSet(m_plan, EntityKind::UnitTexts, targets);
    std::string names;
    for (std::size_t n = 1; n <= kindCount(); ++n)
        if (IsSetMember(n, targets))
            names += (names.empty() ? "" : ", ") + GetEntityShortName(m_plan, static_cast<TKLRArt>(m_kind), n);
    return "Das Zeitwunschraster \r\nauf folgende Ziele \xFC" "bertragen?\r\n" + names;
}

std::string TimeWishEditorModel::transferCaption() const
{
    // The words stand in the order of kinds 1 to 5, hence the index m_kind - 1.
    static const char* const words[] = {"Klassen", "Lehrkr\xE4" "fte", "R\xE4ume", "F\xE4" "cher", "Unterrichte"};
    return std::string("Auch f\xFCr andere ") + words[m_kind - 1] + " \xFC" "bernehmen ...";
}

bool TimeWishEditorModel::shareGridWith(const TAuswahlMenge& units)
{
    // Nothing is copied here: the units are attached to the same table number, so a later change
    // to that table concerns all of them. A unit without a table, or with a number beyond the
    // existing tables, has nothing to share.
    const TEinheit* e = m_kind == 5 ? m_plan.unit(m_entity) : nullptr;
    if (!e || e->Zeitwunschtabelle == 0 || e->Zeitwunschtabelle > m_plan.ZeitwunschtabellenZahl)
        return false;
    const std::size_t table = e->Zeitwunschtabelle;
    AssignTimeWishGrid(m_plan, units, 0, table);
    return true;
}

std::vector<std::size_t> TimeWishEditorModel::unitsSharingGrid() const
{
    std::vector<std::size_t> units;
    const TEinheit* e = m_kind == 5 ? m_plan.unit(m_entity) : nullptr;
    if (!e || e->Zeitwunschtabelle == 0)
        return units;
    // The ring of the current unit is collected first so that its own coupling partners are not
    // reported as separate users of the table.
    TAuswahlMenge ring{};
    ForEachRingUnit(m_plan, m_entity, [&](std::size_t u) { IncludeSetMember(u, ring); });
    const std::size_t leads = std::min<std::size_t>(m_plan.LeiteinheitenZahl, m_plan.EinheitenZahl);
    for (std::size_t u = 1; u <= leads; ++u)
        if (const TEinheit* other = m_plan.unit(u);
            other && !IsSetMember(u, ring) && other->Zeitwunschtabelle == e->Zeitwunschtabelle)
            units.push_back(u);
    return units;
}

std::size_t TimeWishEditorModel::copyCurrentGrid(const TimeWishPrompts& prompts)
{
    const TEinheit* e = m_plan.unit(m_entity);
    if (!e || e->Zeitwunschtabelle == 0 || e->Zeitwunschtabelle > m_plan.ZeitwunschtabellenZahl)
        return 0;
    // Tables are numbered from 1 without gaps, so the new one goes directly behind the last: with
    // 12 tables it becomes 13.
    const std::size_t n = std::size_t{m_plan.ZeitwunschtabellenZahl} + 1;
    if (n > kMaxZeitwunschtabellen) {
        prompts.tell("Zuviele Zeitwunschraster!");
        return 0;
    }
    TZeitwunschtabelle& table = m_plan.Zeitwunschtabellen[n];
    if (!AllocTimeWishGrid(m_plan, table)) {
        prompts.tell("Fehler beim Anlegen neuer Zeitwunschraster!");
        return 0;
    }
    const TZeitwunschtabelle& source = m_plan.Zeitwunschtabellen[e->Zeitwunschtabelle];
    // Only as many values are copied as both tables can hold.
    std::copy_n(source.Werte.begin(), std::min(source.Werte.size(), table.Werte.size()), table.Werte.begin());
    // The count is raised last, so a failed allocation leaves the number of tables unchanged. No
    // unit uses the new table yet; the caller has to assign it.
    m_plan.ZeitwunschtabellenZahl = static_cast<std::uint16_t>(n);
    return n;
}

bool TimeWishEditorModel::giveOwnGrids(const TAuswahlMenge& units, const TimeWishPrompts& prompts)
{
    // The list is worked out once, before the first assignment, so units that leave the shared
    // table do not disturb the loop. With 12 tables and units 4 and 9 chosen, 4 gets table 13 and
    // 9 gets table 14.
    for (std::size_t u : unitsSharingGrid()) {
        if (!IsSetMember(u, units))
            continue;
        const std::size_t table = copyCurrentGrid(prompts);
        if (table == 0)
            return false;
        AssignTimeWishGrid(m_plan, TAuswahlMenge{}, u, table);
    }
    return true;
}

bool TimeWishEditorModel::groupIntoNewGrid(const TAuswahlMenge& units, const TimeWishPrompts& prompts)
{
    // Only units that really share the current table are taken over. Checking for an empty choice
    // before the copy avoids a table that nobody would use.
    TAuswahlMenge chosen{};
    for (std::size_t u : unitsSharingGrid())
        if (IsSetMember(u, units))
            IncludeSetMember(u, chosen);
    if (IsSetEmpty(chosen)) {
        prompts.tell("Keine Einheit ausgew\xE4hlt!");
        return false;
    }
    const std::size_t table = copyCurrentGrid(prompts);
    if (table == 0)
        return false;
    AssignTimeWishGrid(m_plan, chosen, 0, table);
    return true;
}

bool TimeWishEditorModel::setFreeDays(int days)
{
    TLehrer* t = m_kind == 2 ? m_plan.teacher(m_entity) : nullptr;
    // The range is checked before the number is narrowed to eight bits and before anything is
    // written.
    if (!t || days < 0 || days > static_cast<int>(m_plan.TageZahl))
        return false;
    t->FreieTage = static_cast<std::uint8_t>(days);
    // Fixed free days are a bit mask with day 1 in the lowest bit, and the earliest days are kept.
    // With days 1, 3 and 5 fixed (10101) and a new number of 2, days 1 and 3 stay and day 5 is
    // released, leaving 00101. A higher number adds no fixed days.
    int kept = 0;
    for (std::size_t d = 1; d <= std::min<std::size_t>(m_plan.TageZahl, kMaxTage); ++d) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << (d - 1));
        if (!(t->FesteFreieTage & bit))
            continue;
        if (++kept <= days)
            continue;
        // A fixed free day beyond the new number is released with its blocking entries.
        t->FesteFreieTage = static_cast<std::uint8_t>(t->FesteFreieTage & ~bit);
        SetTeacherDayBlock(m_plan, m_entity, d, 0, false, true);
    }
    reload();
    return true;
}

std::uint32_t TimeWishEditorModel::lessonForm(std::size_t day, std::size_t period) const
{
    // Only classes have these codes; other kinds and cells outside the grid give 0, the same as no
    // mark.
    const tkla2* c = m_kind == 1 ? m_plan.schoolClass(m_entity) : nullptr;
    return c && day <= kMaxTage && period <= kMaxStunden ? c->Stundenformen[day][period] : 0;
}

TSlotSet TimeWishEditorModel::slotsWithLessonForm(std::uint32_t code) const
{
    TSlotSet set{};
    for (std::size_t d = 1; d <= std::min<std::size_t>(m_plan.TageZahl, kMaxTage); ++d)
        for (std::size_t p = 1; p <= std::min<std::size_t>(m_plan.StundenProTag, kMaxStunden); ++p)
            if (const std::size_t s = slotAt(d, p); s && lessonForm(d, p) == code)
                IncludeSetMember(s, set);
    return set;
}

void TimeWishEditorModel::setLessonForm(const TSlotSet& slotSet, std::uint32_t code)
{
    tkla2* c = m_kind == 1 ? m_plan.schoolClass(m_entity) : nullptr;
    if (!c)
        return;
    // Cells without a slot are never written, even though the grid has room for them. Code 0 takes
    // a mark away.
    for (std::size_t d = 1; d <= std::min<std::size_t>(m_plan.TageZahl, kMaxTage); ++d)
        for (std::size_t p = 1; p <= std::min<std::size_t>(m_plan.StundenProTag, kMaxStunden); ++p)
            if (const std::size_t s = slotAt(d, p); s && IsSetMember(s, slotSet))
                c->Stundenformen[d][p] = code;
}

void TimeWishEditorModel::copyLessonFormsTo(const TAuswahlMenge& classes)
{
    const tkla2* source = m_kind == 1 ? m_plan.schoolClass(m_entity) : nullptr;
    if (!source)
        return;
    const auto forms = source->Stundenformen;
    // The source class, classes outside the set and classes the plan does not return are all
    // skipped by the null pointer.
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        if (tkla2* c = k != m_entity && IsSetMember(k, classes) ? m_plan.schoolClass(k) : nullptr)
            for (std::size_t d = 1; d <= std::min<std::size_t>(m_plan.TageZahl, kMaxTage); ++d)
                for (std::size_t p = 1; p <= std::min<std::size_t>(m_plan.StundenProTag, kMaxStunden); ++p)
                    if (slotAt(d, p))
                        c->Stundenformen[d][p] = forms[d][p];
}

std::uint32_t TimeWishEditorModel::LessonFormColour(std::uint32_t code)
{
    return code == 1 || code == 2 ? kGreenText : kRedText;
}

std::string TimeWishEditorModel::LessonFormText(std::uint32_t code)
{
    // Only these exact codes have a text; a combined value such as 3 gives an empty string.
    switch (code) {
    case 1: return " e";
    case 2: return " d";
    case 4: return " E";
    case 8: return " D";
    default: return {};
    }
}

void TimeWishEditorModel::finish()
{
    // The buffer is not reloaded here, so a model used further needs reload first. The lesson-form
    // methods write only the codes, which is why the class flags are brought up to date at this
    // point.
    PurgeTimeWishGrids(m_plan);
    UpdateClassLessonFormFlags(m_plan);
}

} // namespace korva
