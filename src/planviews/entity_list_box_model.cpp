/*
 * Fills a list with lines about a plan: its classes, teachers, rooms, units, special hours or the
 * make-up of a unit. ShowList stores the context fields, SetWahlArt empties the list and calls
 * fill, and fill picks a branch by the kind number. addLine then stores a text and its record
 * under the same index. The sign of a record's entity matters: positive numbers name an entity or
 * unit, negative ones a special hour, and 0 marks a line without either. Pool and slot test come
 * from viewServices and are checked for presence before use.
 */
#include "planviews/entity_list_box_model.h"

#include "planviews/view_services.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/format_settings.h"
#include "plandata/basic_helpers.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <cstdlib>

namespace korva {

namespace {

// Text returns a reference, so a line out of range needs a string that outlives the call.
const std::string kNoLineText;

std::string lineShortName(const tdaten2& plan, TKLRArt kind, std::size_t n)
{
    return GetEntityShortName(plan, kind, n);
}

// Expects the positive number, so callers negate a slot entry first: entry -3 asks for special
// hour 3. A number outside the table gives an empty text.
std::string lineSpecialHourName(const tdaten2& plan, int number)
{
    return number >= 0 && number <= static_cast<int>(kMaxSonderstunden)
               ? plan.Sonderstunden[static_cast<std::size_t>(number)].Kuerzel.str()
               : std::string();
}

bool hasHoursLeft(const TEinheit& e)
{
    return e.Verplant < e.Wochenstunden;
}

bool inPool(const TEinheit& e)
{
    return (e.Poolstatus & 1) != 0;
}

// The flag alone does not prove that a pool object is there, and fillComposition dereferences it
// after this test.
bool poolOpen()
{
    return programState().PoolAktiv && viewServices().pool;
}

// One matching rule is enough: kSonderL admits any existing teacher, kSonderD needs bit 1 of
// Funktion and kSonderP bit 2. Hour 8 is also open to a teacher with FreieTage above 0, whatever
// its flags are.
bool listTeacherMayHaveSpecialHour(const tdaten2& plan, int teacher, int hour)
{
    const TLehrer* t = plan.teacher(static_cast<std::size_t>(teacher));
    if (!t || hour < 0 || hour > static_cast<int>(kMaxSonderstunden))
        return false;
    const std::uint16_t flags = plan.Sonderstunden[static_cast<std::size_t>(hour)].Flags;
    return (flags & kSonderL) != 0 || ((flags & kSonderD) != 0 && (t->Funktion & 1) != 0)
        || ((flags & kSonderP) != 0 && (t->Funktion & 2) != 0) || (hour == 8 && t->FreieTage > 0);
}

int specialHourMax(const tdaten2& plan)
{
    // Loops up to this number index Sonderstunden directly, so the plan's own count is capped at
    // the last valid index.
    return std::min<int>(plan.SonderstundenMax, kMaxSonderstunden);
}

// "<Mei/Ma": the unit's teacher and subject.
std::string teacherAndSubject(const tdaten2& plan, int unit)
{
    // A negative number cast to size_t would become a huge index; it is turned into 0 first. A
    // unit that is not found gives an empty text.
    const TEinheit* e = plan.unit(static_cast<std::size_t>(std::max(unit, 0)));
    return e ? lineShortName(plan, 2, e->Lehrer) + "/" + lineShortName(plan, 4, e->Fach) : std::string();
}

std::string classAndSubject(const tdaten2& plan, int unit)
{
    const TEinheit* e = plan.unit(static_cast<std::size_t>(std::max(unit, 0)));
    return e ? lineShortName(plan, 1, e->Klasse) + "/" + lineShortName(plan, 4, e->Fach) : std::string();
}

// The set grows to the highest number marked, and negative numbers are ignored.
void mark(std::vector<bool>& set, int n)
{
    if (n >= 0) {
        if (static_cast<std::size_t>(n) >= set.size())
            set.resize(static_cast<std::size_t>(n) + 1, false);
        set[static_cast<std::size_t>(n)] = true;
    }
}

// A number past the end counts as not marked, so a freshly cleared set needs no sizing.
bool marked(const std::vector<bool>& set, int n)
{
    return n >= 0 && static_cast<std::size_t>(n) < set.size() && set[static_cast<std::size_t>(n)];
}

} // namespace

EntityListModel::EntityListModel() : m_records(kRecords) {}

const std::string& EntityListModel::Text(int line) const
{
    return line >= 0 && line < Count() ? m_texts[static_cast<std::size_t>(line)] : kNoLineText;
}

// Grows the records up to the line, which must not be negative. A call that grows them invalidates
// references handed out earlier.
EntityLineRecord& EntityListModel::record(int line)
{
    if (static_cast<std::size_t>(line) >= m_records.size())
        m_records.resize(static_cast<std::size_t>(line) + 1);
    return m_records[static_cast<std::size_t>(line)];
}

// Returns a copy and never grows the records; a line without a record reads as a default one, with
// the entity and kind that record starts with.
EntityLineRecord EntityListModel::Record(int line) const
{
    return line >= 0 && static_cast<std::size_t>(line) < m_records.size() ? m_records[static_cast<std::size_t>(line)]
                                                                          : EntityLineRecord{};
}

std::int32_t EntityListModel::GetItemEntry(int line, std::uint8_t& kind) const
{
    const EntityLineRecord r = Record(line);
    kind = r.kind;
    return r.entity;
}

void EntityListModel::SetItemEntry(int line, std::int32_t entity, std::uint8_t kind, Color text, Color background,
                                   Color frame, std::uint8_t frameWidth)
{
    // Lines below kRecords can be set before they have a text. Beyond that the line must already
    // be counted, which is why AppendLine and addLine push the text first.
    if (line < 0 || line >= std::max(kRecords, Count()))
        return;
    EntityLineRecord& r = record(line);
    r.entity = entity;
    r.kind = kind;
    SetItemColors(line, text, background, frame, frameWidth);
}

void EntityListModel::SetItemColors(int line, Color text, Color background, Color frame, std::uint8_t frameWidth)
{
    if (line < 0 || line >= std::max(kRecords, Count()))
        return;
    EntityLineRecord& r = record(line);
    // 0 means that the stored colour stays. A reused record would therefore pass its old colours
    // on to a new line unless ResetEntries ran before.
    if (text != 0)
        r.text = text;
    if (background != 0)
        r.background = background;
    if (frame != 0)
        r.frame = frame;
    r.frameWidth = frameWidth;
}

void EntityListModel::AppendLine(std::string text, std::int32_t entity, Color textColor, Color background,
                                 Color frame, std::uint8_t frameWidth)
{
    const int line = Count();
    m_texts.push_back(std::move(text));
    SetItemEntry(line, entity, 0, textColor, background, frame, frameWidth);
    linesChanged();
}

void EntityListModel::SetHint(std::string hint)
{
    m_hint = std::move(hint);
    linesChanged();
}

void EntityListModel::ResetEntries()
{
    // Also cuts the vector back to kRecords when a long list had made it grow.
    m_records.assign(kRecords, EntityLineRecord{});
}

std::int32_t EntityListModel::AktListWert() const
{
    // 0 is returned without a selection and also for a selected line that has no entity, such as a
    // heading, so callers cannot tell the two apart.
    return m_selected >= 0 ? Record(m_selected).entity : 0;
}

std::uint8_t EntityListModel::Aktlistart() const
{
    return m_selected >= 0 ? Record(m_selected).kind : 0;
}

bool EntityListModel::IsBoldLine(int line) const
{
    const EntityLineRecord r = Record(line);
    // The state is read back from the colour chosen in fillUnitList: 3 of 4 hours placed gives
    // vgczuwenig and so a bold line. A pool unit with hours left got PoolUe instead and stays
    // normal unless both colours are set alike.
    return (m_wahlArt == 6 || m_wahlArt == 7) && r.entity > 0 && r.text == programState().Colors.vgczuwenig;
}

bool EntityListModel::IsItalicLine(int line) const
{
    // Negative entities are the special hours that fillUnitList adds behind the units.
    return (m_wahlArt == 6 || m_wahlArt == 7) && Record(line).entity < 0;
}

void EntityListModel::ShowList(std::int32_t klasse, std::int32_t teacher, std::int32_t value, int slot,
                               std::uint8_t kind, bool classMode)
{
    // Slot holds one byte, so the number is limited before the cast: -1 becomes 0 and 300 becomes
    // 255. The branches of fill that need a slot add nothing for 0.
    Slot = static_cast<std::uint8_t>(std::clamp(slot, 0, 255));
    KWert = klasse;
    LWert = teacher;
    vWert = value;
    ClassMode = classMode;
    // Has to come last, because it fills the list from the fields set above.
    SetWahlArt(kind);
}

// Unlike AppendLine this does not call linesChanged; SetWahlArt reports once after the whole list
// is built. The frame colour is left as it is and the frame width set to 0.
void EntityListModel::addLine(std::string text, std::int32_t entity, std::uint8_t kind, Color textColor,
                              Color background)
{
    const int line = Count();
    m_texts.push_back(std::move(text));
    SetItemEntry(line, entity, kind, textColor, background, 0, 0);
}

void EntityListModel::SetWahlArt(std::uint8_t kind)
{
    const bool toSpecial = kind == 99 || kind == 109 || kind == 110;
    // Remembers the list shown before a change to one of these kinds. Going from 6 to 109 stores
    // 6, and a further change from 109 to 110 leaves that 6 in place.
    if (toSpecial && m_wahlArt != 109 && m_wahlArt != 110)
        m_previousKind = m_wahlArt;
    // Must run before filling, since colours given as 0 would otherwise keep those of the previous
    // list.
    ResetEntries();
    m_wahlArt = kind;
    m_texts.clear();
    if (programState().AktuellerPlan)
        fill(*programState().AktuellerPlan);
    // The old selection belongs to the old lines. It is set to the first line, or to -1 for an
    // empty list, before linesChanged so that the widget sees matching data.
    m_selected = Count() > 0 ? 0 : -1;
    if (kind == 6 || kind == 7 || kind == 16 || kind == 17)
        m_hint = "LMB-Klick  : Unterrichtseinheit aktivieren\rDoppelklick: Zu verplanende Einheit aktivieren\r"
                 "Drag&Drop  : Einheit verplanen\rRechte Maus: Einstellen der Anzeige";
    else if (kind == 100)
        m_hint.clear();
    else if (kind != 0) // an emptied list keeps its hint (the main plan window's "Zum Einstellen ...")
        m_hint = "Rechte Maus: Einstellen der Anzeige";
    linesChanged();
}

void EntityListModel::fill(const tdaten2& plan)
{
    const int slot = Slot;
    // A kind without a case here, such as 0, leaves the list empty. For 1 to 4 the kind of the
    // list is also the entity kind passed to the name lookup.
    switch (m_wahlArt) {
    case 1: case 2: case 3: case 4:
        for (int i = 1; i <= CountEntitiesOfKind(plan, m_wahlArt); ++i)
            addLine(lineShortName(plan, m_wahlArt, static_cast<std::size_t>(i)), i);
        return;
    case 6: case 16: case 46: case 56: case 66:
        fillUnitList(plan, false);
        return;
    case 7: case 17: case 47: case 57: case 67:
        fillUnitList(plan, true);
        return;
    case 9:
        fillPoolUnits(plan);
        return;
    case 21:
        if (slot == 0)
            return;
        // Two passes put the free classes first and the occupied ones behind them, each group in
        // plan order.
        for (int pass = 0; pass < 2; ++pass) {
            for (int k = 1; k <= plan.KlassenZahl; ++k) {
                if (!IsClassTaughtByTeacher(plan, static_cast<std::size_t>(k), static_cast<std::size_t>(LWert)))
                    continue;
                const int entry = slots::classEntryValue(plan, static_cast<std::size_t>(k), static_cast<std::size_t>(slot));
                // Skips what belongs to the other pass. Entry 0 is taken in pass 0; entry 12, a
                // unit, and entry -3, special hour 3, are both skipped there and taken in pass 1.
                if ((entry == 0) != (pass == 0))
                    continue;
                std::string text = lineShortName(plan, 1, static_cast<std::size_t>(k)) + " ";
                if (entry == 0)
                    addLine(text + "frei", k, 0, colors::Blue);
                else if (entry < 0)
                    addLine(text + lineSpecialHourName(plan, -entry), k);
                else
                    addLine(text + "<" + teacherAndSubject(plan, entry), k);
            }
        }
        return;
    case 22:
        if (slot == 0)
            return;
        // Same two passes as for the classes, here over the teachers of class KWert: the free ones
        // come first.
        for (int pass = 0; pass < 2; ++pass) {
            for (int t = 1; t <= plan.LehrerZahl; ++t) {
                if (!DoesTeacherTeachClass(plan, static_cast<std::size_t>(t), static_cast<std::size_t>(KWert)))
                    continue;
                const int entry = GetTeacherUnitAt(plan, static_cast<std::size_t>(t), static_cast<std::size_t>(slot));
                if ((entry == 0) != (pass == 0))
                    continue;
                std::string text = lineShortName(plan, 2, static_cast<std::size_t>(t)) + " ";
                if (entry == 0)
                    addLine(text + "frei", t, 0, colors::Blue);
                else if (entry < 0)
                    addLine(text + lineSpecialHourName(plan, -entry), t);
                else
                    addLine(text + "in " + classAndSubject(plan, entry), t);
            }
        }
        return;
    case 13:
    case 23:
        if (slot == 0)
            return;
        for (int pass = 0; pass < 2; ++pass) {
            // Kind 13 goes through all rooms, kind 23 keeps those in the room group of unit vWert.
            for (int r = 1; r <= plan.RaeumeZahl; ++r) {
                if (m_wahlArt == 23
                    && !IsRoomInUnitRoomGroup(plan, static_cast<std::size_t>(r), static_cast<std::size_t>(std::max(vWert, 0))))
                    continue;
                // The occupant is 0 for a free room, a teacher number when positive and a negated
                // special hour when negative.
                const int occupant = GetRoomOccupant(plan, static_cast<std::size_t>(r), static_cast<std::size_t>(slot), 1);
                if ((occupant == 0) != (pass == 0))
                    continue;
                std::string text = lineShortName(plan, 3, static_cast<std::size_t>(r)) + " ";
                if (occupant == 0) {
                    addLine(text + "frei", r, 0, colors::Blue);
                } else if (occupant > 0) {
                    text += lineShortName(plan, 2, static_cast<std::size_t>(occupant));
                    // The room names just its teacher, so what is held there is looked up through
                    // that teacher's entry in the same slot. An entry of 0 or below is shown by a
                    // special hour name.
                    const int entry = GetTeacherUnitAt(plan, static_cast<std::size_t>(occupant), static_cast<std::size_t>(slot));
                    if (entry <= 0)
                        text += "  " + lineSpecialHourName(plan, -entry);
                    else
                        text += "/" + classAndSubject(plan, entry);
                    addLine(text, r);
                } else {
                    addLine(text + lineSpecialHourName(plan, -occupant), r);
                }
            }
        }
        return;
    case 18:
        // Starts at 0, unlike the loop in fillUnitList. Since -0 is 0, that line has the same
        // entity as a line without one.
        for (int n = 0; n <= specialHourMax(plan); ++n)
            if (plan.Sonderstunden[static_cast<std::size_t>(n)].Flags & kSonderK)
                addLine(lineSpecialHourName(plan, n), -n);
        return;
    case 28:
        for (int n = 0; n <= specialHourMax(plan); ++n)
            if (listTeacherMayHaveSpecialHour(plan, LWert, n))
                addLine(lineSpecialHourName(plan, n), -n);
        return;
    case 31:
        if (slot == 0)
            return;
        // Free classes that teacher LWert teaches come first, in blue; the other free classes
        // follow in the reset colour, because the 0 passed for them changes nothing.
        for (int pass = 0; pass < 2; ++pass)
            for (int k = 1; k <= plan.KlassenZahl; ++k) {
                if (slots::classEntryValue(plan, static_cast<std::size_t>(k), static_cast<std::size_t>(slot)) != 0)
                    continue;
                const bool taught = IsClassTaughtByTeacher(plan, static_cast<std::size_t>(k), static_cast<std::size_t>(LWert));
                if (taught == (pass == 0))
                    addLine("* " + lineShortName(plan, 1, static_cast<std::size_t>(k)), k, 0, taught ? colors::Blue : 0);
            }
        return;
    case 32:
        if (slot == 0)
            return;
        // Same order for free teachers: those of class KWert first and in blue, then the rest, set
        // apart by a leading blank.
        for (int pass = 0; pass < 2; ++pass)
            for (int t = 1; t <= plan.LehrerZahl; ++t) {
                if (GetTeacherSlotState(plan, static_cast<std::size_t>(t), 0, static_cast<std::size_t>(slot)) != 0)
                    continue;
                const bool ofClass = DoesTeacherTeachClass(plan, static_cast<std::size_t>(t), static_cast<std::size_t>(KWert));
                if (ofClass == (pass == 0))
                    addLine((ofClass ? "" : " ") + lineShortName(plan, 2, static_cast<std::size_t>(t)), t, 0,
                            ofClass ? colors::Blue : 0);
            }
        return;
    case 33:
        if (slot == 0)
            return;
        for (int r = 1; r <= plan.RaeumeZahl; ++r)
            if (GetRoomOccupant(plan, static_cast<std::size_t>(r), static_cast<std::size_t>(slot), 1) == 0)
                addLine(lineShortName(plan, 3, static_cast<std::size_t>(r)), r);
        return;
    case 100:
        fillComposition(plan);
        return;
    case 110:
        fillPoolProtocol(plan);
        return;
    }
}

// Answers false for a unit or slot outside the plan. With the pool active the pool alone decides,
// and mode and tests play no part; otherwise the slot test must return 0. If the service needed is
// absent, nothing can be placed.
bool EntityListModel::CanPlaceAt(const tdaten2& plan, int mode, int slot, int unit, std::uint32_t tests)
{
    if (unit < 1 || unit > plan.EinheitenZahl || slot < 1 || slot > plan.SlotZahl)
        return false;
    if (programState().PoolAktiv)
        return viewServices().pool && viewServices().pool->IsSlotPossibleForUnit(unit, slot);
    return viewServices().slotTest && viewServices().slotTest(plan, mode, tests, unit, slot) == 0;
}

std::string EntityListModel::FormatUnitLine(const tdaten2& plan, int unit, bool teacherView)
{
    const TEinheit* e = plan.unit(static_cast<std::size_t>(std::max(unit, 0)));
    if (!e)
        return {};
    const tkla2* k = plan.schoolClass(e->Klasse);
    // Units of a pseudo class show the print name of their subject instead of the subject's short
    // name.
    const std::string subject = k && (k->Klassenflags & ClassFlag::Pseudo) ? GetUnitSubjectPrintName(plan, static_cast<std::size_t>(unit))
                                                              : lineShortName(plan, 4, e->Fach);
    // The side the list belongs to is left out of the line. For a unit of class 5a with Ma,
    // teacher Mei and 3 of 4 hours placed, the teacher's list shows "5a Ma 3/4" and the class list
    // "Ma Mei 3/4"; a coupling name follows in brackets.
    std::string text = teacherView ? lineShortName(plan, 1, e->Klasse) + " " + subject
                                   : subject + " " + lineShortName(plan, 2, e->Lehrer);
    text += " " + std::to_string(e->Verplant) + "/" + std::to_string(e->Wochenstunden);
    if (e->Kopplung != 0)
        text += " (" + GetCouplingName(plan, e->Kopplung) + ")";
    return text;
}

// Works in three steps: collect one record for each accepted leading unit, sort the records, then
// write the texts. Special hours are added after that, so the sort does not touch them.
void EntityListModel::fillUnitList(const tdaten2& plan, bool teacherList)
{
    const int entity = teacherList ? LWert : KWert;
    const std::uint8_t poolKind = teacherList ? 67 : 66;
    const std::uint8_t kind = m_wahlArt;
    // Units above this number are not visited themselves; they can appear only as a ring member of
    // a leading unit.
    const int lead = std::min<int>(plan.LeiteinheitenZahl, plan.EinheitenZahl);
    auto matches = [&](std::size_t u) {
        const TEinheit* e = plan.unit(u);
        return teacherList ? e->Lehrer == entity : e->Klasse == entity;
    };
    for (int u = 1; u <= lead; ++u) {
        const TEinheit* e = plan.unit(static_cast<std::size_t>(u));
        if (!e)
            continue;
        const bool ringMatches = teacherList ? DoesRingContainTeacher(plan, static_cast<std::size_t>(entity), static_cast<std::size_t>(u))
                                             : DoesRingContainClass(plan, static_cast<std::size_t>(entity), static_cast<std::size_t>(u));
        // Kinds 66 and 67 also let in pool units whose ring does not contain the class or teacher.
        if (!ringMatches && !(kind == poolKind && inPool(*e)))
            continue;
        bool taken = false;
        // The tens digit selects the filter: 6 takes every unit, 16 those with hours left, 46
        // those that can be placed in Slot, 56 and 66 those in the pool. The kinds ending in 7
        // work alike for teachers.
        switch (kind % 10 == 6 || kind % 10 == 7 ? kind / 10 : -1) {
        case 0: taken = true; break;
        case 1: taken = hasHoursLeft(*e); break;
        case 4: taken = Slot != 0 && CanPlaceAt(plan, 1, Slot, u, programState().SetzTests); break;
        case 5: case 6: taken = inPool(*e); break;
        }
        if (!taken)
            continue;
        // The line should stand for the ring member that belongs to the listed class or teacher.
        // If leading unit 12 is of class 3 and its ring has unit 40 of class 5, the list of class
        // 5 stores 40. Without such a member the leading unit stays.
        int shown = u;
        if (!matches(static_cast<std::size_t>(u))) {
            ForEachRingUnit(plan, static_cast<std::size_t>(u), [&](std::size_t r) {
                if (r != static_cast<std::size_t>(u) && matches(r)) {
                    shown = static_cast<int>(r);
                    // Returning false ends the walk at the first match.
                    return false;
                }
                return true;
            });
        }
        // Compares the leading unit's hours: 5 of 4 placed is too many, 4 of 4 exact, 3 of 4 too
        // few.
        Color color = e->Verplant > e->Wochenstunden ? programState().Colors.vgczuviel
                    : e->Verplant == e->Wochenstunden ? programState().Colors.vgcexaktgesetzt
                                                      : programState().Colors.vgczuwenig;
        // Replaces the colour only while hours are left, so a fully placed pool unit keeps its
        // normal one.
        if (inPool(*e) && hasHoursLeft(*e))
            color = programState().Colors.PoolUe;
        // The text stays empty for now, because sortUnits exchanges records and not texts; the
        // loop after the sort formats each line from its final record.
        addLine(std::string(), shown, 0, color);
    }
    if (Count() > 1)
        sortUnits(plan, Count() - 1);
    for (int line = 0; line < Count(); ++line)
        m_texts[static_cast<std::size_t>(line)] = FormatUnitLine(plan, Record(line).entity, teacherList);
    if (programState().Settings.PlusSonder) {
        // The numbers are stored negated, which keeps them apart from units. Number 0 is left out,
        // as its negation would look like a line without an entity.
        for (int n = 1; n <= specialHourMax(plan); ++n) {
            const bool allowed = teacherList ? listTeacherMayHaveSpecialHour(plan, LWert, n)
                                             : (plan.Sonderstunden[static_cast<std::size_t>(n)].Flags & kSonderK) != 0;
            if (allowed)
                addLine(lineSpecialHourName(plan, n), -n);
        }
    }
}

// Exchange sort over the records 0 to last. Units with hours left come first; within equal state
// kind 6 orders by subject number and kind 7 by class number, not by name. Other kinds use the
// first rule alone.
void EntityListModel::sortUnits(const tdaten2& plan, int last)
{
    auto unitOf = [&](int line) { return plan.unit(static_cast<std::size_t>(std::max(Record(line).entity, 0))); };
    for (int i = 0; i < last; ++i) {
        for (int j = i + 1; j <= last; ++j) {
            const TEinheit* a = unitOf(i);
            const TEinheit* b = unitOf(j);
            // A record whose unit cannot be found is not compared and keeps its place.
            if (!a || !b)
                continue;
            bool swap = !hasHoursLeft(*a) && hasHoursLeft(*b);
            if (hasHoursLeft(*a) == hasHoursLeft(*b)) {
                if (m_wahlArt == 6)
                    swap = a->Fach > b->Fach;
                else if (m_wahlArt == 7)
                    swap = a->Klasse > b->Klasse;
            }
            // addLine has already created both records, so neither call grows the vector and both
            // references stay valid during the swap.
            if (swap)
                std::swap(record(i), record(j));
        }
    }
}

void EntityListModel::fillPoolUnits(const tdaten2& plan)
{
    if (!viewServices().pool || IsSetEmpty(viewServices().pool->Units())) {
        addLine("SetzPool leer", 0);
        return;
    }
    // Texts and hours are read from the pool's own plan copy when it has one, while the range of
    // unit numbers comes from the given plan.
    const tdaten2& texts = viewServices().pool->PlanCopy() ? *viewServices().pool->PlanCopy() : plan;
    std::vector<int> units;
    for (int u = 1; u <= std::min<int>(plan.LeiteinheitenZahl, plan.EinheitenZahl); ++u)
        if (IsSetMember(static_cast<std::size_t>(u), viewServices().pool->Units()))
            units.push_back(u);
    auto left = [&](int u) {
        const TEinheit* e = texts.unit(static_cast<std::size_t>(u));
        return e && hasHoursLeft(*e);
    };
    // Brings units with hours left to the front, and the order among the others may change: from 3
    // and 5 without hours left and 7 with some, the swap of the first and last gives 7, 5, 3. A
    // unit not found counts as having none left.
    for (std::size_t i = 0; i + 1 < units.size(); ++i)
        for (std::size_t j = i + 1; j < units.size(); ++j)
            if (!left(units[i]) && left(units[j]))
                std::swap(units[i], units[j]);
    for (int u : units) {
        const TEinheit* e = texts.unit(static_cast<std::size_t>(u));
        if (!e)
            continue;
        const Color color = e->Verplant > e->Wochenstunden ? programState().Colors.vgczuviel
                          : e->Verplant == e->Wochenstunden ? programState().Colors.vgcexaktgesetzt
                                                            : colors::WindowText;
        addLine(FormatUnitText(texts, u) + " " + std::to_string(e->Verplant) + "/" + std::to_string(e->Wochenstunden), u,
                0, color);
    }
}

// Adds a line of kind 6 for each teacher of the unit's coupling, then lines of kind 1 for its
// classes and, if set, the average. It also records classes and ring units in the two listed sets,
// so callers must clear these before the first call of a list.
void EntityListModel::addUnitLines(const tdaten2& plan, int unit)
{
    if (unit <= 0 || !plan.unit(static_cast<std::size_t>(unit)))
        return;
    // The class column is narrower when the plan has more than five days.
    const std::size_t width = plan.TageZahl > 5 ? 5 : 8;
    TKopplungsInfo info;
    info.Einheit = static_cast<std::uint16_t>(unit);
    BuildCouplingInfo(plan, info);
    for (int t = 1; t <= info.Lehrerzahl && t < static_cast<int>(info.LehrerEinheit.size()); ++t) {
        const int teacher = info.Lehrer[static_cast<std::size_t>(t)];
        const int v = info.LehrerEinheit[static_cast<std::size_t>(t)];
        std::string text = PadToWidth(lineShortName(plan, 2, static_cast<std::size_t>(teacher)), -4);
        std::string classes = FormatUnitClasses(plan, v);
        // Marks a class text that is too long in the last position of its column: with width 5,
        // "5a5b5c" becomes "5a5b*c" before it goes to PadToWidth.
        if (classes.size() > width)
            classes[width - 1] = '*';
        text += PadToWidth(classes, -static_cast<int>(width));
        const TEinheit* e = plan.unit(static_cast<std::size_t>(v));
        const std::string label = GetUnitSubjectPrintName(plan, static_cast<std::size_t>(v));
        // The print name is added only where it tells more than the subject's short name.
        if (e && label != lineShortName(plan, 4, e->Fach))
            text += "(" + label + ") ";
        if (Slot != 0) {
            const int entry = GetTeacherUnitAt(plan, static_cast<std::size_t>(teacher), Slot);
            // The teacher may hold something else in this slot; rooms are shown only if the entry
            // belongs to the coupling being listed.
            if (entry > 0 && AreInSameCoupling(plan, static_cast<std::size_t>(entry), static_cast<std::size_t>(unit)))
                text += FormatTeacherRoomsAtSlot(plan, static_cast<std::size_t>(teacher), Slot, false);
        }
        addLine(text, v, 6);
    }
    // Entries start at index 1 and a 0 ends them. The loop also ends at the first class that is
    // already listed.
    for (std::size_t k = 1; k < info.Klassen.size() && info.Klassen[k] != 0; ++k) {
        if (marked(m_listedClasses, info.Klassen[k]))
            break;
        mark(m_listedClasses, info.Klassen[k]);
        addLine(lineShortName(plan, 1, info.Klassen[k]), info.Klassen[k], 1);
    }
    // Marks the whole ring, so that addClassCouplingsAtSlot does not list it again when it meets
    // another teacher of the same ring.
    ForEachRingUnit(plan, static_cast<std::size_t>(unit), [&](std::size_t u) { mark(m_listedRingUnits, static_cast<int>(u)); });
    const TEinheit* e = plan.unit(static_cast<std::size_t>(unit));
    // An average needs at least one placed hour.
    if (programState().Settings.Durchschnitt && e && e->Verplant > 0)
        addLine("DS:" + PadToWidth(FormatNumber(ComputeUnitAverageHour(plan, static_cast<std::size_t>(unit)), 1), 4), 0);
}

// Lists the given unit first, then each other ring of the class that a teacher holds in the slot,
// behind a dashed line. If teachers 4 and 9 share a ring, it appears once: listing it for teacher
// 4 marks its units, and teacher 9's unit is then skipped.
void EntityListModel::addClassCouplingsAtSlot(const tdaten2& plan, int klasse, int slot, int unit)
{
    m_listedClasses.clear();
    m_listedRingUnits.clear();
    addUnitLines(plan, unit);
    for (int t = 1; t <= plan.LehrerZahl; ++t) {
        const int c = GetTeacherUnitAt(plan, static_cast<std::size_t>(t), static_cast<std::size_t>(slot));
        if (c > 0 && !marked(m_listedRingUnits, c)
            && DoesRingContainClass(plan, static_cast<std::size_t>(klasse), static_cast<std::size_t>(c))) {
            addLine("---------", 0);
            addUnitLines(plan, c);
        }
    }
}

void EntityListModel::addUnitComposition(const tdaten2& plan, int unit)
{
    m_listedClasses.clear();
    m_listedRingUnits.clear();
    const tkla2* k = plan.schoolClass(static_cast<std::size_t>(std::max(KWert, 0)));
    // A pseudo class, or a class flagged so in this slot, can have several couplings at once, so
    // all of them are listed and not just the given unit.
    if (Slot != 0 && k
        && ((k->Klassenflags & ClassFlag::Pseudo) != 0 || HasClassPseudoFlagAtSlot(plan, static_cast<std::size_t>(KWert), Slot)))
        addClassCouplingsAtSlot(plan, KWert, Slot, unit);
    else
        addUnitLines(plan, unit);
}

void EntityListModel::fillComposition(const tdaten2& plan)
{
    // The sign of vWert decides: a positive one is a unit to take apart, 0 asks for the units
    // possible in the slot, and a negative one is a special hour. ClassMode asks for the possible
    // units in the last two cases alike.
    if (vWert > 0) {
        addUnitComposition(plan, vWert);
        return;
    }
    if (Slot < 1 || Slot > plan.SlotZahl || KWert <= 0)
        return;
    const bool pool = poolOpen();
    if (vWert == 0 || pool || ClassMode)
        addLine("m\xF6gliche Einh.", 0);
    // If the pool has a record for the class, its own list of possible units, counted from 1, is
    // used and the search over the plan is skipped.
    if (pool && viewServices().pool->HasClassRecord(KWert)) {
        const int count = viewServices().pool->PossibleUnitCount(KWert, Slot);
        for (int i = 1; i <= count; ++i) {
            const int u = viewServices().pool->PossibleUnitAt(KWert, Slot, i);
            addLine(FormatUnitText(plan, u), u, 6, programState().Colors.PoolMglNr);
        }
        return;
    }
    if (vWert == 0 || ClassMode) {
        const int lead = std::min<int>(plan.LeiteinheitenZahl, plan.EinheitenZahl);
        for (int u = 1; u <= lead; ++u) {
            const TEinheit* e = plan.unit(static_cast<std::size_t>(u));
            if (!e)
                continue;
            const bool ring = ClassMode ? DoesRingContainClass(plan, static_cast<std::size_t>(KWert), static_cast<std::size_t>(u))
                                        : DoesRingContainTeacher(plan, static_cast<std::size_t>(LWert), static_cast<std::size_t>(u));
            // The cheap tests for ring and pool come before the placement test, which is run only
            // for the units that remain.
            if (!ring || (programState().PoolAktiv && !inPool(*e)) || !CanPlaceAt(plan, 1, Slot, u, programState().SetzTests))
                continue;
            addLine(FormatUnitText(plan, u), u, 6, programState().PoolAktiv ? programState().Colors.PoolMglNr : 0);
        }
        return;
    }
    std::string name = lineSpecialHourName(plan, -vWert) + "  ";
    // Cuts the name and its two blanks to 8 characters: a name of 8 fills the column alone, and
    // one of 4 gives 6 characters.
    addLine(name.substr(0, 8) + FormatTeacherRoomsAtSlot(plan, static_cast<std::size_t>(std::max(LWert, 0)), Slot, false), 0);
}

void EntityListModel::fillPoolProtocol(const tdaten2& plan)
{
    addLine("verplant:", 0, 0, 0, programState().Colors.PoolAktuell);
    // addUnitLines leaves out classes found in these sets, so marks from an earlier list have to
    // go first.
    m_listedClasses.clear();
    m_listedRingUnits.clear();
    addUnitLines(plan, vWert);
    addLine("erzwungen:", 0, 0, colors::WindowText, programState().Colors.PoolZwang);
    if (!viewServices().pool)
        return;
    // Of the pool's placings, those in use with state 2 go under the second heading, each with its
    // unit and slot label.
    for (const UnitPoolView::Placing& p : viewServices().pool->Placings())
        if (p.inUse && p.state == 2)
            addLine(FormatUnitText(plan, p.unit) + " " + FormatSlotShortLabel(plan, static_cast<std::size_t>(p.slot)), p.unit, 6);
}

} // namespace korva
