#include "plannerui/collective_plan_logic.h"

#include "placement/place_unit.h"
#include "placement/plan_removal.h"
#include "placement/plan_commands.h"
#include "placement/slot_test.h"
#include "placement/swap_units.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/kn_io.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

namespace korva::collective {

namespace {

constexpr int ClassKind = 1;
constexpr int TeacherKind = 2;
constexpr int RoomKind = 3;

bool validSlot(const tdaten2& plan, int slot)
{
    return slot >= 1 && slot <= plan.SlotZahl;
}

std::string roomName(const tdaten2& plan, int room)
{
    const TRaum* r = plan.room(static_cast<std::size_t>(room));
    return r ? r->Kuerzel.str().substr(0, 5) : std::string();
}

std::string shortName(const tdaten2& plan, int kind, int entity)
{
    if (kind == ClassKind) {
        const tkla2* c = plan.schoolClass(static_cast<std::size_t>(entity));
        return c ? c->Kuerzel.str() : std::string();
    }
    if (kind == TeacherKind) {
        const TLehrer* t = plan.teacher(static_cast<std::size_t>(entity));
        return t ? t->Kuerzel.str() : std::string();
    }
    return roomName(plan, entity);
}

} // namespace

bool UnitBelongsToPlan(const tdaten2& plan, int unit, int kind, int entity)
{
    if (unit < 1 || entity < 1)
        return false;
    if (kind == ClassKind)
        return DoesRingContainClass(plan, static_cast<std::size_t>(entity), static_cast<std::size_t>(unit));
    if (kind == TeacherKind)
        return DoesRingContainTeacher(plan, static_cast<std::size_t>(entity), static_cast<std::size_t>(unit));
    return false;
}

DropAction DecideGridDrop(const tdaten2& plan, const DropKeys& keys, const TCellRef& dragged, const TCellRef& target)
{
    if (dragged.kind == 0 || dragged.slot == 0 || target.kind == 0 || target.slot == 0)
        return DropAction::Refused;
    if (dragged.kind == target.kind && dragged.entity == target.entity && dragged.slot == target.slot)
        return DropAction::SameCell;
    const bool samePlan = dragged.kind == target.kind && dragged.entity == target.entity;
    // A room booking goes only to another room at the same slot.
    if (dragged.kind == RoomKind || target.kind == RoomKind) {
        if (dragged.kind != RoomKind || target.kind != RoomKind || target.slot != dragged.slot || samePlan)
            return DropAction::Refused;
        if (dragged.entry <= 0)
            return DropAction::Refused;
        return keys.ctrlAlt() ? DropAction::DirectSwap : DropAction::Move;
    }
    if (dragged.entry < 0)
        return samePlan && !keys.ctrl && !keys.alt ? DropAction::Move : DropAction::Refused;
    if (dragged.entry == 0)
        return DropAction::Refused;
    const auto unit = static_cast<std::size_t>(dragged.entry);
    if (keys.ctrlAlt()) {
        if (!samePlan || target.entry < 0)
            return DropAction::Refused;
        if (target.entry > 0 && AreInSameCoupling(plan, unit, static_cast<std::size_t>(target.entry)))
            return DropAction::Refused;
        return DropAction::DirectSwap;
    }
    if (keys.altOnly())
        return target.entry > 0 && !AreInSameCoupling(plan, unit, static_cast<std::size_t>(target.entry))
                   ? DropAction::Couple
                   : DropAction::Refused;
    if (keys.ctrlOnly())
        return target.kind == TeacherKind && plan.unit(unit) && plan.unit(unit)->Lehrer != target.entity
                   ? DropAction::ReplaceTeacher
                   : DropAction::Refused;
    if (!UnitBelongsToPlan(plan, dragged.entry, target.kind, target.entity))
        return DropAction::Refused;
    if (keys.shift && samePlan)
        return DropAction::MoveSearch;
    return DropAction::Move;
}

bool MoveCellEntry(tdaten2& plan, const TCellRef& dragged, const TCellRef& target)
{
    if (!validSlot(plan, dragged.slot) || !validSlot(plan, target.slot))
        return false;
    if (target.kind == RoomKind) {
        if (target.slot != dragged.slot) {
            ShowPlainMessage("Fehler bei Drag&Drop, ungleiche Zeiten");
            return false;
        }
        const int d = dragged.entry;
        const auto slot = static_cast<std::size_t>(target.slot);
        const int e = GetRoomOccupant(plan, static_cast<std::size_t>(target.entity), slot, 1);
        const std::string room = roomName(plan, target.entity);
        const char* tail = "!\r\rDennoch verwenden?";
        if (e > 0 && !ConfirmYesNo("Der Raum " + room + " ist " + shortName(plan, TeacherKind, e) + " belegt" + tail))
            return false;
        if (e == -1 && !ConfirmYesNo("Der Raum " + room + " ist gesperrt" + tail))
            return false;
        if (e < -1 && !ConfirmYesNo("Der Raum " + room + " ist mit einer Sonderstunde belegt" + tail))
            return false;
        const bool several = GetRoomOccupantCount(plan, static_cast<std::size_t>(target.entity), slot) > 1;
        if (several && !ConfirmYesNo("Der Raum " + room + " ist mehrfach belegt" + tail))
            return false;
        if (d <= 0)
            return false;
        return MoveRoomBooking(plan, static_cast<std::size_t>(d), slot, static_cast<std::size_t>(dragged.entity),
                               static_cast<std::size_t>(target.entity), e != 0 || several)
            .changed;
    }
    if (dragged.entry > 0)
        return MoveLessonWhenRemoved(plan, static_cast<std::uint8_t>(target.kind),
                                     static_cast<std::size_t>(target.entity), dragged.entry,
                                     static_cast<std::size_t>(dragged.slot), static_cast<std::size_t>(target.slot));
    // A lock or special hour moves within its own plan: out of the old slot, into the new one.
    if (dragged.kind != target.kind || dragged.entity != target.entity || dragged.entry == 0)
        return false;
    const UndoAction move;
    const auto kind = static_cast<std::uint8_t>(target.kind);
    bool done = DeletePlanEntry(plan, kind, target.entity, kRemoveAllRooms, true, true,
                                static_cast<std::uint8_t>(dragged.slot), 0);
    done = done && PlaceEntryFromList(plan, kind, static_cast<std::size_t>(target.entity), dragged.entry,
                                      static_cast<std::size_t>(target.slot), false);
    if (!done) {
        if (move.wroteRecords())
            move.rollback(plan);
        return false;
    }
    move.commit();
    return true;
}

bool SwapCellEntries(tdaten2& plan, const TCellRef& dragged, const TCellRef& target)
{
    if (dragged.kind != target.kind || dragged.entry <= 0 || !validSlot(plan, dragged.slot))
        return false;
    if (dragged.kind == RoomKind) {
        if (target.slot != dragged.slot || target.entity == dragged.entity)
            return false;
        const auto slot = static_cast<std::size_t>(dragged.slot);
        const int other = GetRoomOccupant(plan, static_cast<std::size_t>(target.entity), slot, 1);
        return SwapRoomsAtSlot(plan, static_cast<std::size_t>(std::max(0, other)),
                               static_cast<std::size_t>(dragged.entry), true, slot,
                               static_cast<std::size_t>(dragged.entity), static_cast<std::size_t>(target.entity))
            .changed;
    }
    if (dragged.entity != target.entity || !validSlot(plan, target.slot))
        return false;
    return SwapTwoLessons(plan, static_cast<std::uint8_t>(dragged.kind), static_cast<std::size_t>(dragged.entity),
                          static_cast<std::size_t>(target.slot), static_cast<std::size_t>(dragged.slot));
}

bool RemoveDraggedEntry(tdaten2& plan, const TCellRef& dragged)
{
    if (!validSlot(plan, dragged.slot) || dragged.entry == 0)
        return false;
    if (dragged.kind == RoomKind)
        return ClearRoomOccupant(plan, static_cast<std::size_t>(dragged.entity), static_cast<std::size_t>(dragged.slot),
                                 false)
            .changed;
    const int before = GetEntityEntryAtSlot(plan, static_cast<std::size_t>(dragged.slot), dragged.kind,
                                            static_cast<std::size_t>(dragged.entity));
    const PlanCommandResult r = RemoveEntryAt(plan, static_cast<std::uint8_t>(dragged.kind),
                                              static_cast<std::size_t>(dragged.entity),
                                              static_cast<std::size_t>(dragged.slot));
    return r.changed && before != GetEntityEntryAtSlot(plan, static_cast<std::size_t>(dragged.slot), dragged.kind,
                                                       static_cast<std::size_t>(dragged.entity));
}

bool DeleteCellEntry(tdaten2& plan, int kind, int entity, int slot, bool ask)
{
    if (!validSlot(plan, slot) || entity < 1)
        return false;
    const auto s = static_cast<std::size_t>(slot);
    const int e = GetEntityEntryAtSlot(plan, s, kind, static_cast<std::size_t>(entity));
    if (kind == RoomKind) {
        const bool several = GetRoomOccupantCount(plan, static_cast<std::size_t>(entity), s) > 1;
        const std::string room = roomName(plan, entity);
        const std::string prefix =
            several ? "Der Raum " + room + " ist " + FormatSlotLabel(plan, s) + " mehrfach belegt.\r" : std::string();
        if (e == 0)
            return false;
        if (ask && e != -1 &&
            !ConfirmYesNo(prefix + "Die " + (several ? "gesamte " : "") + "Belegung des Raums " + room + " " +
                          FormatSlotLabel(plan, s) + " wirklich l\xF6schen ?"))
            return false;
        return ClearRoomOccupant(plan, static_cast<std::size_t>(entity), s, true).changed;
    }
    if (e == 0)
        return false;
    if (ask && e != -1 &&
        !ConfirmYesNo("Die Stunde " + FormatSlotLabel(plan, s) + " " + FormatUnitText(plan, e) + " wirklich l\xF6schen ?"))
        return false;
    return RemoveEntryAt(plan, static_cast<std::uint8_t>(kind), static_cast<std::size_t>(entity), s).changed;
}

bool LockCell(tdaten2& plan, int kind, int entity, int slot, bool ask)
{
    if (!validSlot(plan, slot) || entity < 1 || (kind != ClassKind && kind != TeacherKind))
        return false;
    const auto s = static_cast<std::size_t>(slot);
    const int e = GetEntityEntryAtSlot(plan, s, kind, static_cast<std::size_t>(entity));
    if (e == -1)
        return false;
    // Placing the lock asks itself before it takes a lesson out; without `ask` an occupied
    // cell is left alone, as nobody could agree.
    if (!ask && e != 0)
        return false;
    return BlockSlot(plan, static_cast<std::uint8_t>(kind), static_cast<std::size_t>(entity), s).changed;
}

bool ToggleFixCell(tdaten2& plan, int kind, int entity, int slot)
{
    if (kind != ClassKind && kind != TeacherKind)
        return false;
    const int e = GetEntityEntryAtSlot(plan, static_cast<std::size_t>(std::max(0, slot)), kind,
                                       static_cast<std::size_t>(entity));
    if (e < 1)
        return false;
    return FixLessons(plan, static_cast<std::uint8_t>(kind), static_cast<std::size_t>(entity),
                      static_cast<std::size_t>(slot), 1);
}

int MarkMode(const std::vector<TMarkEntry>& marks)
{
    if (marks.size() < 2)
        return static_cast<int>(marks.size());
    if (marks.size() == 2) {
        if (marks[0].kind == RoomKind)
            return MarkRoomSwap;
        if (marks[0].kind == marks[1].kind && marks[0].entity == marks[1].entity && marks[0].slot != marks[1].slot)
            return MarkLessonSwap;
    }
    return MarkCouple;
}

std::string MarkRefusal(const std::vector<TMarkEntry>& marks, const TCellRef& cell)
{
    if (cell.slot < 1 || cell.entry < 1)
        return "Das Markieren ist hier nicht m\xF6glich";
    if (marks.empty())
        return {};
    for (const TMarkEntry& m : marks)
        if (m.kind == cell.kind && m.entity == cell.entity && m.slot == cell.slot)
            return "Die Stunde ist bereits markiert.";
    const TMarkEntry& first = marks.front();
    if (first.kind == RoomKind) {
        if (marks.size() >= 2)
            return "Sie m\xFCssen zuerst eine Markierung l\xF6schen.";
        if (cell.kind == RoomKind)
            return cell.slot == first.slot ? std::string() : "Bei Raummarkierungen m\xFCssen die Stunden gleich sein.";
        return "Raummarkierungen und Markierungen in anderen Planarten k\xF6nnen nicht kombiniert werden.";
    }
    if (cell.kind == RoomKind)
        return "Raumstunden und Klassen/Lehrerplanstunden k\xF6nnen nicht\r gleichzeitig markiert werden.";
    if (marks.size() == 1)
        return {};
    if (marks[0].kind == marks[1].kind && marks[0].entity == marks[1].entity)
        return marks.size() == 2 ? "Sie m\xFCssen zuerst eine Markierung l\xF6schen." : "-";
    for (const TMarkEntry& m : marks)
        if (m.kind == cell.kind && m.entity == cell.entity)
            return "Lehrer oder Klasse sind schon f\xFCr das Koppeln markiert";
    return {};
}

MarkButtonLook MarkButtonFor(int mode)
{
    switch (mode) {
    case MarkRoomSwap:
        return {true, "Raumtausch", "Raumbelegungen tauschen", 0x00FF00FF};
    case MarkLessonSwap:
        return {true, "Stundentausch", "Markierte Stunden tauschen", 0x00CB8DCB};
    case MarkCouple:
        return {true, "Koppeln", "Markierte Einheiten koppeln", 0x00F258D8};
    default:
        return {};
    }
}

bool SwapMarkedLessons(tdaten2& plan, const std::vector<TMarkEntry>& marks)
{
    if (MarkMode(marks) != MarkLessonSwap)
        return false;
    return SwapTwoLessons(plan, static_cast<std::uint8_t>(marks[0].kind), static_cast<std::size_t>(marks[0].entity),
                          static_cast<std::size_t>(marks[1].slot), static_cast<std::size_t>(marks[0].slot));
}

bool SwapMarkedRooms(tdaten2& plan, const std::vector<TMarkEntry>& marks)
{
    if (MarkMode(marks) != MarkRoomSwap || marks[1].kind != RoomKind || marks[0].slot != marks[1].slot)
        return false;
    const auto slot = static_cast<std::size_t>(marks[0].slot);
    const int a = GetRoomOccupant(plan, static_cast<std::size_t>(marks[0].entity), slot, 1);
    const int b = GetRoomOccupant(plan, static_cast<std::size_t>(marks[1].entity), slot, 1);
    return SwapRoomsAtSlot(plan, static_cast<std::size_t>(std::max(0, a)), static_cast<std::size_t>(std::max(0, b)),
                           true, slot, static_cast<std::size_t>(marks[1].entity),
                           static_cast<std::size_t>(marks[0].entity))
        .changed;
}

std::vector<TPopupItemInfo> BuildCellPopupItems(const tdaten2& plan, int kind, int entity, int slot, bool marked,
                                                std::uint32_t testFlags)
{
    std::vector<TPopupItemInfo> items;
    if (!validSlot(plan, slot) || entity < 1 || kind < 1 || kind > 3)
        return items;
    const auto s = static_cast<std::size_t>(slot);
    auto add = [&](int recordKind, int entry, int action, std::string text, int placeable = 0) {
        if (items.size() < kMaxPopupItems)
            items.push_back({recordKind, entry, placeable, kind, entity, slot, action, std::move(text)});
    };
    const std::string label = FormatSlotShortLabel(plan, s);
    const std::string blanks = "    ";
    if (kind == RoomKind) {
        const int o = GetRoomOccupant(plan, static_cast<std::size_t>(entity), s, 1);
        add(0, o, PopupNone, roomName(plan, entity) + " " + label);
        if (o != 0)
            add(3, o, PopupDelete, blanks + "Raumbelegung l\xF6schen");
        if (o != -1)
            add(3, o, PopupLock, blanks + "sperren");
        if (o > 0)
            add(3, o, PopupMark, blanks + (marked ? "Markierung aufheben (F7)" : "F\xFCr Raumtausch markieren (F7)"));
        const int n = GetRoomOccupantCount(plan, static_cast<std::size_t>(entity), s);
        if (n > 1) {
            add(0, 0, PopupNone, "- Einzelne Raumbelegungen l\xF6schen - ");
            for (int i = 1; i <= n; ++i) {
                const int t = GetRoomOccupant(plan, static_cast<std::size_t>(entity), s, i);
                if (t > 0)
                    add(4, t, PopupRemoveRoomOccupant,
                        shortName(plan, TeacherKind, t) + " " +
                            FormatUnitText(plan, GetTeacherUnitAt(plan, static_cast<std::size_t>(t), s)));
            }
        }
        return items;
    }
    const int u = GetEntityEntryAtSlot(plan, s, kind, static_cast<std::size_t>(entity));
    std::string heading = (u >= 1 ? FormatUnitText(plan, u) : shortName(plan, kind, entity)) + " " + label;
    if (heading == "leer")
        heading = "     ";
    add(0, u, PopupNone, heading);
    if (u != 0)
        add(3, u, PopupDelete, blanks + "l\xF6schen");
    if (u != -1)
        add(3, u, PopupLock, blanks + "sperren");
    if (u > 0) {
        add(3, u, PopupFix,
            blanks + (IsUnitFixedAtSlot(plan, static_cast<std::size_t>(u), s) ? "Fixierung aufheben" : "fixieren"));
        add(3, u, PopupMark, blanks + (marked ? "Markierung aufheben (F7)" : "markieren (F7)"));
    }
    bool headed = false;
    for (std::size_t unit = 1; unit <= plan.LeiteinheitenZahl && items.size() < kMaxPopupItems; ++unit) {
        if (!CollectivePlanModel::HasOpenHours(plan, unit) ||
            !UnitBelongsToPlan(plan, static_cast<int>(unit), kind, entity))
            continue;
        if (!headed) {
            add(0, 0, PopupRoom, "- offene Einheiten - ");
            headed = true;
        }
        const bool placeable =
            CanPlaceUnitAtSlot(plan, testFlags, static_cast<std::int32_t>(unit), static_cast<std::uint8_t>(slot));
        add(1, static_cast<int>(unit), PopupPlaceUnit, FormatUnitText(plan, static_cast<int>(unit)), placeable ? 1 : 0);
    }
    return items;
}

bool PlaceUnitAtSlot(tdaten2& plan, int unit, int slot)
{
    const TEinheit* e = plan.unit(static_cast<std::size_t>(std::max(0, unit)));
    if (!e || !validSlot(plan, slot))
        return false;
    const UndoAction action;
    const bool placed = PlaceEntryFromList(plan, ClassKind, e->Klasse, unit, static_cast<std::size_t>(slot), false);
    action.commit();
    return placed && action.wroteRecords();
}

bool RemoveRoomOccupantAt(tdaten2& plan, int room, int teacher, int slot)
{
    if (!validSlot(plan, slot) || room < 1 || teacher < 1)
        return false;
    const UndoAction action;
    RemoveTeacherRoomAtSlot(plan, static_cast<std::size_t>(teacher), static_cast<std::size_t>(slot),
                            static_cast<std::size_t>(room), true, kRoomUndoRecord | kRoomUndoAdvance);
    action.commit();
    return action.wroteRecords();
}

} // namespace korva::collective
