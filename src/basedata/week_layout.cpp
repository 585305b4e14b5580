/*
 * Changes the days, periods and period kinds of the school week and carries the data stored by
 * slot, day or period over to the new numbering. StartWeekLayout notes the old slot numbers; an
 * edit that moves days or periods shifts the plan's tables and state.AlteSlotNummer alike, then
 * ends in ConvertPlanToNewLayout. There the slots are renumbered, SlotZuordnung is derived (old
 * slot to new, 0 for gone) and the slot data is remapped with it. Success makes the new numbering
 * the old one for the next edit; failure can leave the plan partly converted.
 */
#include "basedata/week_layout.h"

#include "plandata/hour_counts.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/predicates.h"
#include "plandata/supervision_duties.h"
#include "plandata/time_grid.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <new>
#include <vector>

namespace korva {

namespace {

constexpr std::uint32_t kNoWish = 3;
constexpr std::uint32_t kPauseBits = (1u << (kMaxStunden + 1)) - 1; // pauses before 1 .. after 24

// Only deletions and insertions move later days or periods and so need their masks shifted.
// Appended days and periods, a dropped single period and a changed kind leave every position where
// it was.
bool isDayKind(int kind) { return kind == kLayoutDayDeleted || kind == kLayoutDayInserted; }
bool isPeriodKind(int kind) { return kind == kLayoutPeriodDeleted || kind == kLayoutPeriodInserted; }

// Every table held per day and period, with the value a new day or period starts with.
template <class F>
void forEachDayPeriodTable(tdaten2& plan, F&& f)
{
    // Each fill value must have exactly the element type of its grid, because the row and column
    // helpers deduce T from both arguments.
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (TLehrer* l = plan.teacher(t))
            f(l->Zeitwuensche, kNoWish);
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (tkla2* c = plan.schoolClass(k)) {
            f(c->Zeitwuensche, kNoWish);
            f(c->Stundenformen, 0u);
        }
    for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r)
        if (TRaum* room = plan.room(r))
            f(room->Zeitwuensche, kNoWish);
    for (std::size_t s = 1; s <= plan.FaecherZahl; ++s)
        if (TFach* subject = plan.subject(s))
            f(subject->Zeitwuensche, kNoWish);
}

// Day `day` goes: the following rows move up one, the last row takes `fill`.
template <class T>
void removeRow(DayPeriodGrid<T>& grid, std::size_t day, T fill)
{
    // Ascending order reads each row before it is overwritten. With six days and day 3 deleted,
    // rows 4, 5, 6 become 3, 4, 5 and row 6 is filled anew.
    for (std::size_t d = day; d < kMaxTage; ++d)
        grid[d] = grid[d + 1];
    grid[kMaxTage].fill(fill);
    // Column 0 belongs to no period, so it gets the plain zero value instead of the fill.
    grid[kMaxTage][0] = T{};
}

// A new row before `day`: the rows from there move down one (the last is lost).
template <class T>
void insertRow(DayPeriodGrid<T>& grid, std::size_t day, T fill)
{
    // Runs from the bottom up; the other way round the row at `day` would be copied into all the
    // rows below it.
    for (std::size_t d = kMaxTage; d > day; --d)
        grid[d] = grid[d - 1];
    grid[day].fill(fill);
    grid[day][0] = T{};
}

template <class T>
void removeColumn(DayPeriodGrid<T>& grid, std::size_t period, T fill)
{
    for (std::size_t d = 1; d <= kMaxTage; ++d) {
        // Works like removeRow within each day: later periods move one to the left and the last
        // column takes the fill.
        for (std::size_t p = period; p < kMaxStunden; ++p)
            grid[d][p] = grid[d][p + 1];
        grid[d][kMaxStunden] = fill;
    }
}

template <class T>
void insertColumn(DayPeriodGrid<T>& grid, std::size_t period, T fill)
{
    for (std::size_t d = 1; d <= kMaxTage; ++d) {
        for (std::size_t p = kMaxStunden; p > period; --p)
            grid[d][p] = grid[d][p - 1];
        grid[d][period] = fill;
    }
}

// Copies each old slot's element to its new slot; new slots take `fill`. An empty array (never
// allocated) is given one as well, so that every owner has the new week's size afterwards.
template <class T>
bool remapSlotArray(SlotArray<T>& array, const WeekLayoutState& state, std::size_t newCount, const T& fill,
                    bool reportBadSlot)
{
    // Built beside the old array and swapped in at the end, because old and new numbers overlap
    // and copying in place would overwrite elements not yet read. Element 0 belongs to no slot and
    // takes the fill.
    SlotArray<T> fresh(newCount + 1, fill);
    // Bounded by the array's own size as well, since an owner's array may be shorter than the old
    // week.
    const std::size_t oldSlots = array.empty() ? 0 : std::min<std::size_t>(state.AlteSlotZahl, array.size() - 1);
    for (std::size_t s = 1; s <= oldSlots && s <= kMaxSlots; ++s) {
        const std::size_t n = state.SlotZuordnung[s];
        if (n == 0)
            continue;
        if (n > newCount) {
            if (reportBadSlot)
                ShowPlainMessage("F\xFCr ts=" + std::to_string(s) + "\r" + "ist tab[ts]= " + std::to_string(n) +
                                 " zu gro\xDF");
            continue;
        }
        fresh[n] = array[s];
    }
    array.swap(fresh);
    return true;
}

TSlotSet remapSlotSet(const TSlotSet& set, const WeekLayoutState& state)
{
    TSlotSet result;
    // Old slots that are gone are left out, so a set can become empty.
    for (std::size_t s = 1; s <= state.AlteSlotZahl && s <= kMaxSlots; ++s)
        if (IsSetMember(s, set) && state.SlotZuordnung[s] != 0)
            IncludeSetMember(state.SlotZuordnung[s], result);
    return result;
}

// Takes the duty out of its teacher's list without touching the teacher's plan: its slot is
// gone, and with it whatever presence entry it held.
void deleteDuty(tdaten2& plan, std::size_t duty)
{
    const std::size_t count = std::min<std::size_t>(plan.AufsichtenZahl, kMaxAufsichten);
    if (duty == 0 || duty > count)
        return;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        TLehrer* l = plan.teacher(t);
        if (!l)
            continue;
        auto& list = l->Aufsichten;
        // Element 0 of the list is not a duty and stays out of the removal. Deleting duty 5 from
        // 2, 5, 7 first gives 2, 7, 0; the loop below then lowers 7 to 6, because the duty records
        // above 5 move down one place.
        const auto kept = std::remove(list.begin() + 1, list.end(), static_cast<std::uint16_t>(duty));
        std::fill(kept, list.end(), std::uint16_t{0});
        for (std::size_t i = 1; i < list.size(); ++i)
            if (list[i] > duty)
                --list[i];
    }
    for (std::size_t d = duty; d < count; ++d)
        plan.Aufsichten[d] = plan.Aufsichten[d + 1];
    plan.Aufsichten[count] = TAufsicht{};
    plan.AufsichtenZahl = static_cast<std::uint16_t>(count - 1);
}

void convertDuties(tdaten2& plan, const WeekLayoutState& state)
{
    // Goes from the highest duty down: deleteDuty moves the records above d down by one, and those
    // have already been converted. Ascending, the record that moves into place d would be skipped.
    for (std::size_t d = std::min<std::size_t>(plan.AufsichtenZahl, kMaxAufsichten); d >= 1; --d) {
        TAufsicht& a = plan.Aufsichten[d];
        if (a.Slot == 0)
            continue;
        // An old slot beyond the old week counts as gone, like one without a new number, and its
        // duty is deleted.
        const std::size_t to = a.Slot <= state.AlteSlotZahl ? state.SlotZuordnung[a.Slot] : 0;
        if (to == 0) {
            deleteDuty(plan, d);
            continue;
        }
        a.Slot = static_cast<std::uint8_t>(to);
        // The supervision time decides the period: the duty goes to the slot of that period on the
        // day of its new slot. If the day has no such slot, the mapped slot stays. The edits have
        // moved the times' periods before this runs.
        if (const TAufsichtszeit* z = plan.supervisionTime(a.Zeit))
            if (const std::uint8_t slot = plan.slotAt(plan.SlotTag[to], z->Stunde); slot != 0)
                a.Slot = slot;
        // The duty may now lie on a slot where the teacher's converted plan holds a positive
        // entry; such a duty is unassigned. The index belongs to the new week, so the teachers'
        // plans must have been remapped first.
        if (a.Lage == kAufsichtIn)
            if (const TLehrer* l = plan.teacher(a.Lehrer); l && a.Slot < l->Plan.size() && l->Plan[a.Slot] > 0)
                UnassignSupervision(plan, d);
    }
}

void convertUnitTimeSettings(tdaten2& plan, const WeekLayoutState& state, int kind, int index)
{
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        TEinheit* e = plan.unit(u);
        if (!e || e->Zeitvorgabe == 0)
            continue;
        // The value is read according to the bits of Zeitvorgabe: as a mask of days, as a mask of
        // periods or as a slot number. Masks move only when days or periods were deleted or
        // inserted.
        if (index != 0 && isDayKind(kind) && (e->Zeitvorgabe & kZeitTage))
            e->ZeitvorgabeWert = ShiftWeekMask(e->ZeitvorgabeWert, kind, index);
        if (index != 0 && isPeriodKind(kind) && (e->Zeitvorgabe & kZeitStunden))
            e->ZeitvorgabeWert = ShiftWeekMask(e->ZeitvorgabeWert, kind, index);
        // Slot numbers change with every layout change, not only with insertions and deletions.
        // A fixed slot whose period is gone binds the unit to nothing rather than to whatever
        // period now carries the old number.
        if (e->Zeitvorgabe & kZeitSlot) {
            const std::size_t old = e->ZeitvorgabeWert;
            if (old != 0)
                e->ZeitvorgabeWert = old <= state.AlteSlotZahl && old <= kMaxSlots ? state.SlotZuordnung[old] : 0;
        }
    }
}

bool rebuildMainGridAfterDayChange(tdaten2& plan)
{
    // DeleteDay and InsertDay have already dropped the additional grids, so after them this
    // returns at once without a second message. A refusal here makes the whole conversion fail.
    if (!DropAdditionalTimeGrids(plan))
        return false;
    // Without a main grid there is nothing to rebuild.
    if (plan.ZeitrasterMax < 0)
        return true;
    plan.Zeitraster.reset(0);
    return CreateTimeGrid(plan, 0);
}

void remapTimeGrids(tdaten2& plan, const WeekLayoutState& state, int kind, int index)
{
    for (std::int32_t g = 0; g <= plan.ZeitrasterMax; ++g) {
        const TZeitraster* old = plan.timeGrid(g);
        if (!old)
            continue;
        // `old` points at the very record that is overwritten at the end, so the new contents are
        // put together in a separate object first.
        auto fresh = std::make_unique<TZeitraster>();
        fresh->Farbe = old->Farbe;
        std::array<bool, kMaxSlots + 1> filled{};
        for (std::size_t s = 1; s <= state.AlteSlotZahl && s <= kMaxSlots; ++s)
            if (const std::size_t n = state.SlotZuordnung[s]; n != 0 && n <= plan.SlotZahl) {
                fresh->Slots[n] = old->Slots[s];
                filled[n] = true;
            }
        // A period new to the week starts with the clock times of its period record, as a new
        // grid would give it.
        for (std::size_t n = 1; n <= plan.SlotZahl && n <= kMaxSlots; ++n)
            if (!filled[n]) {
                const TStunde& stunde = plan.Stunden[plan.SlotStunde[n]];
                fresh->Slots[n].Beginn = stunde.Beginn;
                fresh->Slots[n].Ende = stunde.Ende;
            }
        // Pauses lie at period positions and not at slots, so they are shifted as a mask, and only
        // when a period was deleted or inserted.
        for (std::size_t d = 1; d <= std::min<std::size_t>(plan.TageZahl, kMaxTage); ++d)
            fresh->Pausen[d] = isPeriodKind(kind) ? ShiftPauseMask(old->Pausen[d], kind, index) : old->Pausen[d];
        *plan.Zeitraster[static_cast<std::size_t>(g)] = *fresh;
    }
    // Needs the final slot times of all grids, hence after the loop.
    ComputeTimeGridOverlaps(plan);
}

bool convert(tdaten2& plan, WeekLayoutState& state, int kind, int index)
{
    // Must come first: the mapping below reads the new numbers from plan.SlotNummer.
    RenumberSlots(plan);
    state.SlotZuordnung.fill(0);
    // The edit has moved AlteSlotNummer together with the period kinds, so a cell holds the old
    // and the new number of the same period. Old number 12 in a cell now numbered 9 gives
    // SlotZuordnung[12] = 9. Old slots found in no cell keep 0 and lose their entries.
    for (std::size_t d = 1; d <= kMaxTage; ++d)
        for (std::size_t p = 1; p <= kMaxStunden; ++p)
            if (const std::uint8_t old = state.AlteSlotNummer[d][p]; old != 0 && old <= kMaxSlots)
                state.SlotZuordnung[old] = plan.SlotNummer[d][p];

    for (std::size_t f = 1; f <= std::min<std::size_t>(plan.ZeitfilterZahl, kMaxZeitfilter); ++f)
        plan.Zeitfilter[f] = remapSlotSet(plan.Zeitfilter[f], state);

    if (index != 0 && isDayKind(kind))
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
            if (TLehrer* l = plan.teacher(t); l && l->FesteFreieTage != 0)
                l->FesteFreieTage = static_cast<std::uint8_t>(ShiftWeekMask(l->FesteFreieTage, kind, index));
    convertUnitTimeSettings(plan, state, kind, index);

    const std::size_t slots = plan.SlotZahl;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (TLehrer* l = plan.teacher(t)) {
            remapSlotArray(l->Plan, state, slots, std::int16_t{0}, true);
            remapSlotArray(l->Raeume, state, slots, TRaumliste{}, true);
            l->FixierteSlots = remapSlotSet(l->FixierteSlots, state);
        }
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (tkla2* c = plan.schoolClass(k)) {
            remapSlotArray(c->Plan, state, slots, std::int16_t{0}, true);
            remapSlotArray(c->Slotflags, state, slots, std::uint8_t{0}, false);
            // In the slots after the morning ones, a free entry in the class plan becomes a
            // blocked one. This covers all such slots, the remapped as well as the new; the array
            // was just resized, so s stays in range.
            for (std::size_t s = plan.MorgenSlotZahl + 1; s <= slots; ++s)
                if (c->Plan[s] == kEintragFrei)
                    c->Plan[s] = kEintragBlockiert;
        }
    for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r)
        if (TRaum* room = plan.room(r))
            remapSlotArray(room->Belegung, state, slots, TRaumbelegung{}, true);
    // Wish tables that are empty stay empty here, while remapSlotArray would give them the size of
    // the week.
    for (std::size_t w = 1; w <= std::min<std::size_t>(plan.ZeitwunschtabellenZahl, kMaxZeitwunschtabellen); ++w)
        if (TZeitwunschtabelle& table = plan.Zeitwunschtabellen[w]; !table.Werte.empty())
            remapSlotArray(table.Werte, state, slots, static_cast<std::uint8_t>(kNoWish), false);
    {
        std::array<TSlotVorgabe, kMaxSlots + 1> fresh{};
        for (std::size_t s = 1; s <= state.AlteSlotZahl && s <= kMaxSlots; ++s)
            if (const std::size_t n = state.SlotZuordnung[s]; n != 0)
                fresh[n] = plan.SlotVorgaben[s];
        plan.SlotVorgaben = fresh;
    }

    // Comes after the teachers' plans, which convertDuties reads by new slot numbers.
    convertDuties(plan, state);

    // An appended day is not a day kind in this sense: its grids are remapped and the additional
    // ones stay.
    if (isDayKind(kind)) {
        if (!rebuildMainGridAfterDayChange(plan))
            return false;
    } else {
        remapTimeGrids(plan, state, kind, index);
    }
    return true;
}

} // namespace

// Must run before the first change of the period kinds, since the conversion compares against the
// numbers noted here.
void StartWeekLayout(const tdaten2& plan, WeekLayoutState& state)
{
    state = WeekLayoutState{};
    state.AlteSlotNummer = plan.SlotNummer;
    state.AlteSlotZahl = plan.SlotZahl;
}

// Bits below `index` stay and the later ones move by one. Mask 22 (positions 2, 3, 5) with day 3
// deleted gives 10 (positions 2, 4): position 3 vanishes and 5 becomes 4. With a day inserted
// before 3 it gives 42 (positions 2, 4, 6), the new position being unset. A bit pushed past the
// last position is lost; other kinds and an index below 1 return the mask unchanged.
std::uint16_t ShiftWeekMask(std::uint16_t mask, int kind, int index)
{
    int positions = 0;
    if (isDayKind(kind))
        positions = static_cast<int>(kMaxTage);
    else if (isPeriodKind(kind))
        positions = static_cast<int>(kMaxStunden);
    if (positions == 0 || index < 1)
        return mask;
    // Bit n - 1 stands for position n; the mask holds 16 positions.
    const auto bit = [&](int position) { return position >= 1 && position <= 16 && (mask >> (position - 1) & 1u) != 0; };
    std::uint32_t result = 0;
    for (int n = 1; n <= positions && n <= 16; ++n) {
        bool set = false;
        if (n < index)
            set = bit(n);
        else if (kind == kLayoutDayDeleted || kind == kLayoutPeriodDeleted)
            set = n + 1 <= positions && bit(n + 1);
        else
            set = n > index && bit(n - 1);
        if (set)
            result |= 1u << (n - 1);
    }
    return static_cast<std::uint16_t>(result);
}

std::uint32_t ShiftPauseMask(std::uint32_t mask, int kind, int period)
{
    if (period < 1 || period > static_cast<int>(kMaxStunden))
        return mask;
    // Bit p is the pause after period p and bit 0 the one before period 1, so `low` covers the
    // pauses before `period`, which stay in place.
    const std::uint32_t low = (1u << period) - 1;
    // The pause after the deleted period falls onto the one before it and the two merge. With
    // period 3 deleted, mask 36 (after 2 and 5) becomes 20 (after 2 and 4), and mask 8 (after 3)
    // becomes 4 (after 2).
    if (kind == kLayoutPeriodDeleted)
        return (((mask & ~low) >> 1) | (mask & low)) & kPauseBits;
    // With a period inserted before 3, mask 36 becomes 68 (after 2 and 6). The new period has no
    // pause after it, and kPauseBits cuts off what moves past the last period.
    if (kind == kLayoutPeriodInserted)
        return (((mask & ~low) << 1) | (mask & low)) & kPauseBits;
    return mask;
}

// Counts teachers and not lessons: two teachers with an entry in the slot count as two uses.
// Entries from kEintragBlockiert up to 0 do not count, and a cell without a slot gives 0.
int CountSlotUses(const tdaten2& plan, std::size_t day, std::size_t period)
{
    const std::size_t slot = plan.slotAt(day, period);
    if (slot == 0)
        return 0;
    int count = 0;
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (const TLehrer* l = plan.teacher(t); l && slot < l->Plan.size())
            count += l->Plan[slot] > 0 || l->Plan[slot] < kEintragBlockiert;
    return count;
}

// Mode 1 removes a day, 2 a period on all days, 3 a single period of one day. Without uses nothing
// is asked and the removal counts as confirmed.
bool ConfirmPeriodRemoval(const tdaten2& plan, int mode, int count)
{
    if (count == 0)
        return true;
    const bool several = mode != 3;
    std::string text = several ? "Diese Stunden werden" : "Diese Stunde wird";
    text += " bisher " + std::to_string(count) + " mal verwendet!\r";
    text += several ? "Sollen die Stunden" : "Soll die Stunde";
    text += " dennoch entfernt werden?";
    // Only a change of days drops the additional grids; the other removals keep them.
    if (mode == 1 && plan.ZeitrasterMax > 0)
        text += "\rDie zus\xE4tzlichen Zeitraster werden gel\xF6scht.";
    return ConfirmYesNo(text);
}

bool DropAdditionalTimeGrids(tdaten2& plan)
{
    if (plan.ZeitrasterMax <= 0)
        return true;
    ShowPlainMessage("Die zus\xE4tzlichen Zeitraster werden gel\xF6scht.");
    // A refused deletion keeps every grid and every class on its grid.
    const FixedTable<TZeitraster, kMaxZeitraster, true> grids = plan.Zeitraster;
    const std::int32_t highest = plan.ZeitrasterMax;
    const std::uint8_t active = plan.ZeitrasterAktiv;
    // The class numbers start at 1, so element 0 stays unused and the vector is one longer than
    // the count.
    std::vector<std::uint16_t> classGrids(plan.KlassenZahl + 1u, 0);
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (const tkla2* c = plan.schoolClass(k))
            classGrids[k] = c->Zeitraster;
    // Deletes from the highest grid down to 1 and keeps grid 0, the main grid. The loop relies on
    // each successful deletion lowering ZeitrasterMax.
    while (plan.ZeitrasterMax > 0) {
        if (!DeleteTimeGrid(plan, plan.ZeitrasterMax)) {
            plan.Zeitraster = grids;
            plan.ZeitrasterMax = highest;
            plan.ZeitrasterAktiv = active;
            for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
                if (tkla2* c = plan.schoolClass(k))
                    c->Zeitraster = classGrids[k];
            return false;
        }
    }
    return true;
}

// Only a lack of memory is turned into the message; other exceptions pass through. After false the
// state still holds the old numbering and the plan may be half converted, so neither may be used
// for a further edit.
bool ConvertPlanToNewLayout(tdaten2& plan, WeekLayoutState& state, int kind, int index)
{
    bool ok = false;
    try {
        ok = convert(plan, state, kind, index);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        ShowPlainMessage("Die Umwandlung in das neue Zeitraster f\xFChrte\rzu einem Fehler.\r"
                         "Die Bearbeitung der Schuldaten wird deshalb zur Sicherheit\r"
                         "ohne \xDC" "bernahme der \xC4nderungen abgebrochen.");
        return false;
    }
    // Both run on the completely converted plan, after every slot number in it has been renewed.
    BuildTimeSettingSlotSets(plan);
    RecountAllHours(plan);
    state.AlteSlotNummer = plan.SlotNummer;
    state.AlteSlotZahl = plan.SlotZahl;
    state.Converted = true;
    return true;
}

namespace {

LayoutResult converted(tdaten2& plan, WeekLayoutState& state, int kind, int index)
{
    return ConvertPlanToNewLayout(plan, state, kind, index) ? LayoutResult::Changed : LayoutResult::Failed;
}

// Must run before the conversion, because convertDuties places duties by these periods. With
// period 4 deleted, 5 becomes 4 while a time at 4 keeps its number and now belongs to the period
// that followed. With a period inserted before 4, 4 becomes 5; a time at the last possible period
// stays there.
void moveSupervisionTimes(tdaten2& plan, std::size_t period, int step)
{
    for (std::size_t z = 1; z <= plan.AufsichtszeitenZahl; ++z) {
        TAufsichtszeit* t = plan.supervisionTime(z);
        if (!t)
            continue;
        if (step < 0 && t->Stunde > period)
            --t->Stunde;
        else if (step > 0 && t->Stunde >= period && t->Stunde < kMaxStunden)
            ++t->Stunde;
    }
}

int usesOfDay(const tdaten2& plan, std::size_t day)
{
    int count = 0;
    for (std::size_t p = 1; p <= kMaxStunden; ++p)
        count += CountSlotUses(plan, day, p);
    return count;
}

int usesOfPeriod(const tdaten2& plan, std::size_t period)
{
    int count = 0;
    for (std::size_t d = 1; d <= kMaxTage; ++d)
        count += CountSlotUses(plan, d, period);
    return count;
}

const char* const kTooManyDays = "Es sind maximal 6 Tage m\xF6glich!";
const char* const kTooManyPeriods = "Es sind maximal 24 Stunden pro Tag m\xF6glich";

} // namespace

// No cell moves, yet slot numbers can change throughout the week, so the full conversion runs.
// Index 0 keeps the day and period masks as they are.
LayoutResult SetPeriodKind(tdaten2& plan, WeekLayoutState& state, std::size_t day, std::size_t period,
                           std::uint8_t kind)
{
    if (day < 1 || day > kMaxTage || period < 1 || period > kMaxStunden || plan.Stundenart[day][period] == kind)
        return LayoutResult::Unchanged;
    plan.Stundenart[day][period] = kind;
    return converted(plan, state, kLayoutKindChanged, 0);
}

// Takes one cell out of the week without closing the gap: the later periods of the day keep their
// place, and so do wishes and pauses.
LayoutResult DropPeriod(tdaten2& plan, WeekLayoutState& state, std::size_t day, std::size_t period)
{
    if (plan.slotAt(day, period) == 0)
        return LayoutResult::Unchanged;
    if (!ConfirmPeriodRemoval(plan, 3, CountSlotUses(plan, day, period)))
        return LayoutResult::Unchanged;
    plan.Stundenart[day][period] = kStundenartUnbenutzt;
    return converted(plan, state, kLayoutPeriodDropped, 0);
}

LayoutResult DeleteDay(tdaten2& plan, WeekLayoutState& state, std::size_t day)
{
    if (day < 1 || day > plan.TageZahl || plan.TageZahl < 2)
        return LayoutResult::Unchanged;
    const int uses = usesOfDay(plan, day);
    if (!ConfirmPeriodRemoval(plan, 1, uses))
        return LayoutResult::Unchanged;
    // Stands before the first change to the tables, so that a refusal leaves the week as it was.
    if (!DropAdditionalTimeGrids(plan))
        return LayoutResult::Unchanged;
    // The kinds and the old slot numbers must be shifted in the same way; otherwise the conversion
    // would pair an old number with the wrong cell.
    removeRow(plan.Stundenart, day, kStundenartUnbenutzt);
    removeRow(state.AlteSlotNummer, day, std::uint8_t{0});
    for (std::size_t d = day; d < kMaxTage; ++d)
        plan.Tage[d] = plan.Tage[d + 1];
    forEachDayPeriodTable(plan, [&](auto& grid, auto fill) { removeRow(grid, day, fill); });
    return converted(plan, state, kLayoutDayDeleted, static_cast<int>(day));
}

LayoutResult DeletePeriod(tdaten2& plan, WeekLayoutState& state, std::size_t period)
{
    if (period < 1 || period > plan.StundenProTag || plan.StundenProTag < 2)
        return LayoutResult::Unchanged;
    if (!ConfirmPeriodRemoval(plan, 2, usesOfPeriod(plan, period)))
        return LayoutResult::Unchanged;
    removeColumn(plan.Stundenart, period, kStundenartUnbenutzt);
    removeColumn(state.AlteSlotNummer, period, std::uint8_t{0});
    // These are the pauses of the day records; those of the time grids are shifted by
    // remapTimeGrids.
    for (std::size_t d = 1; d <= kMaxTage; ++d)
        plan.Tage[d].Pausen = ShiftPauseMask(plan.Tage[d].Pausen, kLayoutPeriodDeleted, static_cast<int>(period));
    for (std::size_t p = period; p < kMaxStunden; ++p)
        plan.Stunden[p] = plan.Stunden[p + 1];
    moveSupervisionTimes(plan, period, -1);
    forEachDayPeriodTable(plan, [&](auto& grid, auto fill) { removeColumn(grid, period, fill); });
    return converted(plan, state, kLayoutPeriodDeleted, static_cast<int>(period));
}

LayoutResult InsertDay(tdaten2& plan, WeekLayoutState& state, std::size_t day)
{
    if (plan.TageZahl >= kMaxTage) {
        ShowPlainMessage(kTooManyDays);
        return LayoutResult::Unchanged;
    }
    if (day < 1 || day > plan.TageZahl)
        return LayoutResult::Unchanged;
    if (!DropAdditionalTimeGrids(plan))
        return LayoutResult::Unchanged;
    insertRow(plan.Stundenart, day, kStundenartUnbenutzt);
    // The new day takes the period kinds of the day it stands before, which now lies one row
    // further down. That row exists, since fewer than the maximum of days are in use.
    plan.Stundenart[day] = plan.Stundenart[day + 1];
    // The zeros in the new row keep any old slot from being mapped to the new day, so its slots
    // start with the fill values.
    insertRow(state.AlteSlotNummer, day, std::uint8_t{0});
    for (std::size_t d = kMaxTage; d > day; --d)
        plan.Tage[d] = plan.Tage[d - 1];
    plan.Tage[day].Kuerzel = "xx";
    plan.Tage[day].Name = "xx";
    forEachDayPeriodTable(plan, [&](auto& grid, auto fill) { insertRow(grid, day, fill); });
    return converted(plan, state, kLayoutDayInserted, static_cast<int>(day));
}

LayoutResult InsertPeriod(tdaten2& plan, WeekLayoutState& state, std::size_t period)
{
    if (plan.StundenProTag >= kMaxStunden) {
        ShowPlainMessage(kTooManyPeriods);
        return LayoutResult::Unchanged;
    }
    if (period < 1 || period > plan.StundenProTag)
        return LayoutResult::Unchanged;
    insertColumn(plan.Stundenart, period, kStundenartUnbenutzt);
    // The new period takes the kind of the one before it on each day. A new first period has none
    // before it and copies the former first, now in column 2.
    for (std::size_t d = 1; d <= kMaxTage; ++d)
        plan.Stundenart[d][period] = plan.Stundenart[d][period > 1 ? period - 1 : period + 1];
    insertColumn(state.AlteSlotNummer, period, std::uint8_t{0});
    for (std::size_t d = 1; d <= kMaxTage; ++d)
        plan.Tage[d].Pausen = ShiftPauseMask(plan.Tage[d].Pausen, kLayoutPeriodInserted, static_cast<int>(period));
    for (std::size_t p = kMaxStunden; p > period; --p)
        plan.Stunden[p] = plan.Stunden[p - 1];
    // The new period takes the clock times of the one it stands before; saving the school data
    // moves the later periods on.
    plan.Stunden[period].Kuerzel = "#" + std::to_string(period);
    plan.Stunden[period].Name = "#" + std::to_string(period);
    moveSupervisionTimes(plan, period, +1);
    forEachDayPeriodTable(plan, [&](auto& grid, auto fill) { insertColumn(grid, period, fill); });
    return converted(plan, state, kLayoutPeriodInserted, static_cast<int>(period));
}

LayoutResult AppendDay(tdaten2& plan, WeekLayoutState& state)
{
    if (plan.TageZahl >= kMaxTage) {
        ShowPlainMessage(kTooManyDays);
        return LayoutResult::Unchanged;
    }
    const std::size_t day = plan.TageZahl + 1u;
    plan.Stundenart[day] = plan.Stundenart[day - 1];
    // Clears old numbers that an earlier layout may have left in this row; they would otherwise
    // map old slots to the new day.
    state.AlteSlotNummer[day].fill(0);
    return converted(plan, state, kLayoutDayAppended, 0);
}

LayoutResult AppendPeriod(tdaten2& plan, WeekLayoutState& state)
{
    if (plan.StundenProTag >= kMaxStunden) {
        ShowPlainMessage(kTooManyPeriods);
        return LayoutResult::Unchanged;
    }
    const std::size_t period = plan.StundenProTag + 1u;
    for (std::size_t d = 1; d <= kMaxTage; ++d) {
        plan.Stundenart[d][period] = period > 1 ? plan.Stundenart[d][period - 1] : kStundenartVormittag;
        state.AlteSlotNummer[d][period] = 0;
    }
    TStunde& stunde = plan.Stunden[period];
    stunde.Kuerzel = std::to_string(period);
    // A period record left over from an earlier, longer week may hold times before the last
    // period; the new period then follows the last one.
    if (period > 1 && (stunde.Beginn < plan.Stunden[period - 1].Ende || stunde.Ende <= stunde.Beginn)) {
        // If the last period ends at 760 and the record holds 0 for both times, the new period
        // runs from 760 to 805.
        stunde.Beginn = plan.Stunden[period - 1].Ende;
        stunde.Ende = static_cast<std::uint16_t>(stunde.Beginn + 45);
    }
    return converted(plan, state, kLayoutPeriodAppended, 0);
}

// Day 0 stands for all days of the week, and period 0 for the pause before the first period. Slots
// do not move, so no conversion is needed. The result tells whether a day's mask changed; a period
// or day beyond the maximum gives false.
bool SetLayoutPause(tdaten2& plan, std::size_t day, std::size_t period, bool on)
{
    if (period > kMaxStunden)
        return false;
    const std::uint32_t bit = 1u << period;
    bool changed = false;
    const std::size_t first = day == 0 ? 1 : day;
    const std::size_t last = day == 0 ? std::min<std::size_t>(plan.TageZahl, kMaxTage) : day;
    for (std::size_t d = first; d <= last && d <= kMaxTage; ++d) {
        std::uint32_t& mask = plan.Tage[d].Pausen;
        const std::uint32_t next = on ? mask | bit : mask & ~bit;
        changed = changed || next != mask;
        mask = next;
        // The main grid holds its own copy of the pauses, which is kept equal to the day record;
        // the additional grids keep theirs.
        if (TZeitraster* grid = plan.timeGrid(0))
            grid->Pausen[d] = mask;
    }
    return changed;
}

} // namespace korva
