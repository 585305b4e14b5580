/*
 * Works out what the duty grid and its side list show from the plan, and carries out the changes
 * made there. A cell is a place crossed with a column of day and supervision time, and the same
 * column test serves building, searching and showing. Duties are addressed by their number from 1,
 * with 0 for none. Each row of the side list carries a number, which is later used to set a
 * teacher or to exchange two duties.
 */
#include "rooms/duty_grid_model.h"

#include "rooms/supervisions.h"
#include "rooms/supervision_pickers_logic.h"

#include "plandata/entity_texts.h"
#include "plandata/slot_access.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"

namespace korva {

using slots::dayOfSlot;
using slots::periodOfSlot;
using slots::slotOf;

namespace {

// Caps the count so that the loops over duties do not go past kMaxAufsichten.
std::size_t dutyCount(const tdaten2& plan)
{
    return std::min<std::size_t>(plan.AufsichtenZahl, kMaxAufsichten);
}

// A duty stores no day of its own for this test; the day is derived from its slot, while the time
// is compared directly.
bool inColumn(const tdaten2& plan, const TAufsicht& a, const DutyGridColumn& column)
{
    return a.Zeit == column.time && static_cast<std::size_t>(dayOfSlot(plan, a.Slot)) == column.day;
}

std::string dayName(const tdaten2& plan, std::size_t day)
{
    return day >= 1 && day <= kMaxTage ? plan.Tage[day].Name.str() : std::string{};
}

} // namespace

// Only combinations with at least one duty get a column, ordered by day and then time. Two duties
// on day 1 at time 2 and one on day 3 at time 1 give {1, 2} and {3, 1}; the break prevents a
// second {1, 2}.
std::vector<DutyGridColumn> BuildDutyGridColumns(const tdaten2& plan)
{
    std::vector<DutyGridColumn> columns;
    for (std::size_t day = 1; day <= plan.TageZahl && day <= kMaxTage; ++day)
        for (std::size_t time = 1; time <= plan.AufsichtszeitenZahl; ++time)
            for (std::size_t d = 1; d <= dutyCount(plan); ++d)
                if (inColumn(plan, plan.Aufsichten[d], {day, time})) {
                    columns.push_back({day, time});
                    break;
                }
    return columns;
}

// An unknown supervision time gives 0, which CreateDutyGridDuty takes as a reason to refuse.
std::size_t DutyGridColumnSlot(const tdaten2& plan, const DutyGridColumn& column)
{
    const TAufsichtszeit* time = plan.supervisionTime(column.time);
    return time ? slotOf(plan, column.day, time->Stunde) : 0;
}

std::size_t FindDutyGridDuty(const tdaten2& plan, const DutyGridColumn& column, std::size_t place)
{
    for (std::size_t d = 1; d <= dutyCount(plan); ++d)
        if (plan.Aufsichten[d].Ort == place && inColumn(plan, plan.Aufsichten[d], column))
            return d;
    return 0;
}

// Searches from the end, so of several duties in one cell it returns the highest number, where
// FindDutyGridDuty returns the lowest.
std::size_t FindDutyGridFrameDuty(const tdaten2& plan, const DutyGridColumn& column, std::size_t place)
{
    for (std::size_t d = dutyCount(plan); d >= 1; --d)
        if (plan.Aufsichten[d].Ort == place && inColumn(plan, plan.Aufsichten[d], column))
            return d;
    return 0;
}

// Time, slot and place are checked before the insertion, so a refused cell adds no duty. The new
// duty goes to the end: with 12 duties it becomes number 13.
std::size_t CreateDutyGridDuty(tdaten2& plan, const DutyGridColumn& column, std::size_t place)
{
    const TAufsichtszeit* time = plan.supervisionTime(column.time);
    const std::size_t slot = DutyGridColumnSlot(plan, column);
    if (!time || slot == 0 || !plan.supervisionPlace(place))
        return 0;
    const std::size_t n = std::size_t{plan.AufsichtenZahl} + 1;
    if (!InsertSupervisionDuty(plan, n, nullptr))
        return 0;
    TAufsicht& a = plan.Aufsichten[n];
    a.Ort = static_cast<std::uint16_t>(place);
    a.Zeit = static_cast<std::uint16_t>(column.time);
    a.Lage = time->Lage;
    a.Slot = static_cast<std::uint8_t>(slot);
    a.Anzahl = 1;
    return n;
}

// A duty without a valid teacher is passed over, so a later duty in the same cell can still supply
// the short name.
std::string DutyGridCellText(const tdaten2& plan, const DutyGridColumn& column, std::size_t place)
{
    for (std::size_t d = 1; d <= dutyCount(plan); ++d) {
        const TAufsicht& a = plan.Aufsichten[d];
        if (a.Ort == place && inColumn(plan, a, column))
            if (const TLehrer* t = plan.teacher(a.Lehrer))
                return t->Kuerzel.str();
    }
    return {};
}

std::string DutyGridColumnDayName(const tdaten2& plan, const DutyGridColumn& column)
{
    return dayName(plan, column.day);
}

// Returns 2 for the graver marks, 1 for the lesser and 0 for none, also when the duty has no valid
// teacher. The order matters, as the first match decides.
int SupervisionWarningMark(const tdaten2& plan, std::size_t duty)
{
    if (duty < 1 || duty > dutyCount(plan))
        return 0;
    const TAufsicht& a = plan.Aufsichten[duty];
    if (!plan.teacher(a.Lehrer))
        return 0;
    SupervisionMeasures m;
    // This call also fills m, so it must come before the tests on m.before and m.after.
    const std::uint16_t flags = GetSupervisionTeacherFlags(plan, duty, a.Lehrer, m);
    if (flags & (0x0100 | 0x0200 | 0x0400 | 0x1000))
        return 2;
    if (a.Lage == kAufsichtIn && periodOfSlot(plan, a.Slot) != 1 && m.after < -2)
        return 1;
    // Both sides must be below -1: before = -2 and after = -2 give 1, while before = -2 and after
    // = -1 leave the decision to kSupTooMany.
    if (m.before < -1 && m.after < -1)
        return 1;
    return (flags & kSupTooMany) ? 1 : 0;
}

// Switching off goes through the same loop and writes 0, so no old mark stays behind.
void UpdateSupervisionWarningMarks(tdaten2& plan, bool on)
{
    for (std::size_t d = 1; d <= dutyCount(plan); ++d)
        plan.Aufsichten[d].Markierung = static_cast<std::uint8_t>(on ? SupervisionWarningMark(plan, d) : 0);
}

std::string DutyGridStatusText(const tdaten2& plan, bool& open)
{
    const SupervisionDemand demand = GetSupervisionDemandAndCapacity(plan);
    open = demand.openDemand > 0;
    // The teachers who can still take a duty, then the duties they can take together: the
    // sum of free places read as teachers would count more teachers than the school has.
    return std::to_string(demand.openDemand) + " offene Aufsichten f\xFCr " + std::to_string(demand.teachersWithRoom) +
           " Lehrkr\xE4" "fte (zusammen noch " + std::to_string(demand.capacity) + " Aufsichten frei)";
}

// Works only with exactly two marked duties. Both directions are tested before the exchange, so a
// refusal on either side leaves both teachers where they were.
bool SwapMarkedSupervisions(tdaten2& plan, const TAuswahlMenge& marks)
{
    std::vector<std::size_t> marked;
    for (std::size_t d = 1; d <= dutyCount(plan); ++d)
        if (IsSetMember(d, marks))
            marked.push_back(d);
    if (marked.size() != 2)
        return false;
    const std::size_t a = marked[0], b = marked[1];
    const std::size_t ta = plan.Aufsichten[a].Lehrer, tb = plan.Aufsichten[b].Lehrer;
    // A duty without a teacher brings nobody to the other side, so that direction needs no test.
    // Bit 0x8000 in the result rules the exchange out.
    if ((tb != 0 && (CheckSupervisionTeacher(plan, a, tb, false) & 0x8000)) ||
        (ta != 0 && (CheckSupervisionTeacher(plan, b, ta, false) & 0x8000)))
        return false;
    return ExchangeSupervisionTeachers(plan, a, b);
}

std::string DutyDayAndText(const tdaten2& plan, std::size_t duty)
{
    if (duty < 1 || duty > dutyCount(plan))
        return {};
    return dayName(plan, dayOfSlot(plan, plan.Aufsichten[duty].Slot)) + " " + FormatSupervisionText(plan, duty);
}

// Items and numbers grow together, so a row index is valid in both. The numbers are teachers in
// the first mode and duties in the other two, where the row " --- " carries 0.
DutySideListContent BuildDutySideList(tdaten2& plan, DutySideList mode, std::size_t duty, int swapLimit,
                                      const TAuswahlMenge& excludedTimes)
{
    DutySideListContent list;
    const bool hasDuty = duty >= 1 && duty <= dutyCount(plan);
    auto dutyLine = [&plan](const SupervisionListEntry& e) {
        const TLehrer* t = plan.teacher(plan.Aufsichten[e.duty].Lehrer);
        return std::to_string(e.value) + "  " + (t ? t->Kuerzel.str() : std::string{}) + "  " +
               DutyDayAndText(plan, e.duty);
    };
    switch (mode) {
    case DutySideList::Teachers:
        // Without a valid duty the list comes back empty and without a caption; the list of poor
        // duties needs none.
        if (!hasDuty)
            return list;
        list.caption = "Lehrkr\xE4" "fte f\xFCr " + DutyDayAndText(plan, duty);
        for (const PickerLine& line : TeacherPickerLines(plan, duty)) {
            list.items.push_back(line.text);
            list.numbers.push_back(line.number);
        }
        return list;
    case DutySideList::Swaps:
        if (!hasDuty)
            return list;
        list.caption = "Tauschm\xF6gl. f\xFCr " + DutyDayAndText(plan, duty);
        list.items.push_back(" --- ");
        list.numbers.push_back(0);
        for (const SupervisionListEntry& e : ListSupervisionSwaps(plan, duty, swapLimit, excludedTimes)) {
            list.items.push_back(dutyLine(e));
            list.numbers.push_back(e.duty);
        }
        return list;
    case DutySideList::PoorDuties:
        list.caption = "Ung\xFCnstige Aufsichten:";
        list.items.push_back(" --- ");
        list.numbers.push_back(0);
        for (const SupervisionListEntry& e : ListPoorSupervisions(plan, excludedTimes)) {
            list.items.push_back(dutyLine(e));
            list.numbers.push_back(e.duty);
        }
        return list;
    }
    return list;
}

// The duty must be the one the list was built for, since the list itself does not record it. The
// result is false when nothing was applied.
bool ApplyDutySideListItem(tdaten2& plan, DutySideList mode, std::size_t duty, const DutySideListContent& list,
                           std::size_t item)
{
    if (duty < 1 || duty > dutyCount(plan) || item >= list.numbers.size())
        return false;
    switch (mode) {
    case DutySideList::Teachers:
        return SetDutyTeacher(plan, duty, list.numbers[item]);
    case DutySideList::Swaps:
        // Row 0 is the " --- " line and stands for no duty, so it is refused here.
        return item > 0 && ExchangeSupervisionTeachers(plan, duty, list.numbers[item]);
    case DutySideList::PoorDuties:
        return false;
    }
    return false;
}

} // namespace korva
