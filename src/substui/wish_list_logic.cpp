/*
 * Keeps two lists edited in grids: substitution wishes and planned extra or reduced hours. Both
 * use rows counted from 1, and the row count includes the empty input row at the end. Typed text
 * reaches a row through the commit functions, which turn it into entity numbers, labels or dates
 * and then see to it that a free input row follows. For wishes, a further step can derive the
 * lesson unit and a missing subject or teacher from the timetable. The clean-up functions walk
 * from the last row up, because removing a row shifts the later ones down.
 */
#include "substui/wish_list_logic.h"

#include "plandata/entity_kinds.h"
#include "plandata/basic_helpers.h"
#include "plandata/plan_entries.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "substdata/day_numbers.h"
#include "substdata/day_lessons.h"
#include "substdata/option_lists.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace korva {
namespace {

TVertretungswunsch* wishAt(OptionLists& lists, int row)
{
    // The count alone is not relied on: a row beyond the array's last index is refused even when
    // WunschZahl would allow it.
    if (row < 1 || row > lists.WunschZahl || row > static_cast<int>(kMaxWuensche))
        return nullptr;
    return &lists.Vertretungswuensche[static_cast<std::size_t>(row)];
}

TPlanMehrarbeit* plannedAt(TSchuljahr& year, int row)
{
    if (row < 1 || row > year.PlanMehrarbeitZahl || row > static_cast<int>(kMaxPlanMehrarbeit))
        return nullptr;
    return &year.PlanMehrarbeitListe[static_cast<std::size_t>(row)];
}

const TPlanMehrarbeit* plannedAt(const TSchuljahr& year, int row)
{
    // The cast only reuses the range check above; the entry is handed out as const again.
    return plannedAt(const_cast<TSchuljahr&>(year), row);
}

// Turns typed text into an entity number. Empty text means "none" and gives 0 without asking; the
// callback is asked only when no short name matches, and without a callback the result is 0.
std::uint16_t findOrChoose(const tdaten2& plan, std::uint8_t kind, std::string_view text, const EntityChoice& choose)
{
    if (text.empty())
        return 0;
    const std::uint16_t found = FindEntityByShortName(plan, kind, text);
    if (found)
        return found;
    return choose ? choose(kind) : 0;
}

std::string dateText(std::int32_t date)
{
    // Day numbers below 1 mean "not set"; they and an open end show as an empty cell.
    if (date < 1 || date == kOpenEnd)
        return {};
    const auto civil = DecodeDayNumber(date);
    if (!civil)
        return {};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", civil->day, civil->month, civil->year);
    return buffer;
}

} // namespace

// Empty means no teacher and no class; a subject or weight alone does not make the last row count
// as used. The new row is written with default values, which also wipes whatever an earlier,
// longer list left at that index.
void EnsureWishInputRow(OptionLists& lists)
{
    if (lists.WunschZahl >= static_cast<std::int32_t>(kMaxWuensche))
        return;
    if (lists.WunschZahl > 0) {
        const TVertretungswunsch& last = lists.Vertretungswuensche[static_cast<std::size_t>(lists.WunschZahl)];
        if (last.Lehrer == 0 && last.Klasse == 0)
            return;
    }
    lists.Vertretungswuensche[static_cast<std::size_t>(++lists.WunschZahl)] = TVertretungswunsch{};
}

std::array<std::string, 5> WishRowTexts(const tdaten2& plan, const OptionLists& lists, int row)
{
    std::array<std::string, 5> texts;
    texts[0] = std::to_string(row);
    if (row < 1 || row > lists.WunschZahl)
        return texts;
    const TVertretungswunsch& w = lists.Vertretungswuensche[static_cast<std::size_t>(row)];
    if (w.Lehrer)
        texts[1] = GetEntityShortName(plan, EntityKind::Teachers, w.Lehrer);
    if (w.Klasse)
        texts[2] = GetEntityShortName(plan, EntityKind::Classes, w.Klasse);
    if (w.Fach)
        texts[3] = GetEntityShortName(plan, EntityKind::Subjects, w.Fach);
    texts[4] = std::to_string(w.Gewicht);
    return texts;
}

void CommitWishCell(const tdaten2& plan, OptionLists& lists, int row, int column, std::string_view text,
                    const EntityChoice& choose)
{
    TVertretungswunsch* w = wishAt(lists, row);
    if (!w)
        return;
    switch (column) {
    case WishColumn::Teacher: w->Lehrer = findOrChoose(plan, EntityKind::Teachers, text, choose); break;
    case WishColumn::Class: w->Klasse = findOrChoose(plan, EntityKind::Classes, text, choose); break;
    case WishColumn::Subject: w->Fach = findOrChoose(plan, EntityKind::Subjects, text, choose); break;
    case WishColumn::Weight: {
        int value = 0;
        // The whole text must be a number: "5a", "+5" and an empty cell all give 0. A valid number
        // is then limited, so "30" becomes 20.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size())
            value = 0;
        w->Gewicht = ClampInt(value, -20, 20);
        break;
    }
    default: break;
    }
    // Filling the teacher or class of the last row uses up the input row, so a new one is needed.
    EnsureWishInputRow(lists);
}

void ResolveWishUnit(const tdaten2& plan, OptionLists& lists, int row, int column)
{
    TVertretungswunsch* w = wishAt(lists, row);
    if (!w)
        return;
    const bool subjectColumn = column == WishColumn::Subject;
    // The search needs a class plus the field just chosen: the subject in the subject column,
    // otherwise the teacher.
    if (subjectColumn ? !(w->Klasse && w->Fach) : !(w->Lehrer && w->Klasse))
        return;
    const std::uint16_t unit = FindNextLessonUnit(plan, w->Lehrer, w->Klasse, w->Fach, 1);
    // No unit matches the combination. The field just chosen is kept and the opposite one gives
    // way, so a newly picked subject drops the teacher, and a new teacher or class drops the
    // subject.
    if (unit == 0) {
        if (subjectColumn)
            w->Lehrer = 0;
        else
            w->Fach = 0;
        w->Einheit = 0;
        return;
    }
    // Only a row whose opposite field is still empty is completed. The second search starts behind
    // the first hit: if units 12 and 40 both match, it returns 40, the choice is ambiguous and the
    // row stays as it is.
    const bool open = subjectColumn ? w->Lehrer == 0 : w->Fach == 0;
    if (!open || FindNextLessonUnit(plan, w->Lehrer, w->Klasse, w->Fach, unit + 1u) != 0)
        return;
    w->Einheit = unit;
    const TEinheit* u = plan.unit(unit);
    if (!u)
        return;
    // After a teacher choice only the unit is stored; the subject is filled in just for the class
    // column.
    if (subjectColumn)
        w->Lehrer = u->Lehrer;
    else if (column == WishColumn::Class)
        w->Fach = u->Fach;
}

void DeleteWish(OptionLists& lists, int row)
{
    if (!wishAt(lists, row))
        return;
    // Closes the gap by moving each later row down one; the last index is then reset before the
    // count drops. Deleting the only row leaves a fresh input row.
    for (int j = row; j < lists.WunschZahl; ++j)
        lists.Vertretungswuensche[static_cast<std::size_t>(j)] = lists.Vertretungswuensche[static_cast<std::size_t>(j + 1)];
    lists.Vertretungswuensche[static_cast<std::size_t>(lists.WunschZahl)] = TVertretungswunsch{};
    --lists.WunschZahl;
    EnsureWishInputRow(lists);
}

void ClearWishes(OptionLists& lists)
{
    lists.WunschZahl = 0;
    EnsureWishInputRow(lists);
}

void RemoveIncompleteWishes(OptionLists& lists)
{
    // Going upward means a shift moves only rows already checked. With rows 2 and 4 of four
    // incomplete, 4 goes first, then 2, and the old row 3 ends up as row 2. Row 1 stays even when
    // incomplete.
    for (int row = lists.WunschZahl; row >= 2; --row) {
        const TVertretungswunsch& w = lists.Vertretungswuensche[static_cast<std::size_t>(row)];
        if (w.Lehrer != 0 && w.Klasse != 0)
            continue;
        for (int j = row; j < lists.WunschZahl; ++j)
            lists.Vertretungswuensche[static_cast<std::size_t>(j)] =
                lists.Vertretungswuensche[static_cast<std::size_t>(j + 1)];
        --lists.WunschZahl;
    }
}

void EnsurePlannedInputRow(const tdaten2& plan, TSchuljahr& year)
{
    if (year.PlanMehrarbeitZahl >= static_cast<std::int32_t>(kMaxPlanMehrarbeit))
        return;
    if (year.PlanMehrarbeitZahl > 0) {
        const TPlanMehrarbeit& last = year.PlanMehrarbeitListe[static_cast<std::size_t>(year.PlanMehrarbeitZahl)];
        // The row still counts as free when its label matches no slot, which includes an empty one
        // or the "?" of a failed entry.
        if (last.Lehrer.empty() && FindEntityByShortName(plan, EntityKind::Slots, last.Stunde.view()) == 0)
            return;
    }
    year.PlanMehrarbeitListe[static_cast<std::size_t>(++year.PlanMehrarbeitZahl)] = TPlanMehrarbeit{};
}

std::array<std::string, 6> PlannedRowTexts(const TSchuljahr& year, int row)
{
    std::array<std::string, 6> texts;
    texts[0] = std::to_string(row);
    if (row < 1 || row > year.PlanMehrarbeitZahl)
        return texts;
    const TPlanMehrarbeit& p = year.PlanMehrarbeitListe[static_cast<std::size_t>(row)];
    texts[1] = p.Lehrer.str();
    texts[2] = p.Stunde.str();
    texts[3] = dateText(p.VonDatum);
    texts[4] = dateText(p.BisDatum);
    texts[5] = p.Richtung == 1 ? "-" : "+";
    return texts;
}

void CommitPlannedCell(const SubstContext& ctx, const tdaten2& plan, TSchuljahr& year, int row, int column,
                       std::string_view text, const EntityChoice& chooseSlot)
{
    TPlanMehrarbeit* p = plannedAt(year, row);
    if (!p)
        return;
    switch (column) {
    // Stored as typed, cut to 7 characters, without checking that the teacher exists;
    // CheckPlannedExtraWork does that later.
    case PlannedColumn::Teacher: p->Lehrer = text.substr(0, 7); break;
    case PlannedColumn::Slot: {
        const std::uint16_t slot = findOrChoose(plan, EntityKind::Slots, text, chooseSlot);
        // A label that could not be resolved shows as "?", while a cell emptied on purpose stays
        // empty.
        p->Stunde = slot ? FormatSlotShortLabel(plan, slot) : std::string("?");
        if (text.empty())
            p->Stunde = "";
        break;
    }
    case PlannedColumn::From: {
        const std::int32_t date = ParseDateText(ctx, text);
        p->VonDatum = date > 0 ? date : 0;
        // The date just typed wins and the other one follows: a start of 500 with an end of 480
        // moves the end to 500. The end column does the same to the start.
        if (p->BisDatum < p->VonDatum)
            p->BisDatum = p->VonDatum;
        break;
    }
    case PlannedColumn::To: {
        const std::int32_t date = ParseDateText(ctx, text);
        // An empty or unreadable end date means no end.
        p->BisDatum = date > 0 ? date : kOpenEnd;
        if (p->VonDatum > p->BisDatum)
            p->VonDatum = p->BisDatum;
        break;
    }
    case PlannedColumn::Sign: p->Richtung = text == "-" ? 1 : 0; break;
    default: break;
    }
    EnsurePlannedInputRow(plan, year);
}

void TogglePlannedSign(TSchuljahr& year, int row)
{
    if (TPlanMehrarbeit* p = plannedAt(year, row))
        p->Richtung = p->Richtung == 1 ? 0 : 1;
}

// The first slot replaces the row's own, the others become new rows. Dates are not compared when
// looking for duplicates, so the same teacher, slot and sign with another period also blocks a new
// row.
void AddPlannedSlots(const tdaten2& plan, TSchuljahr& year, int row, const std::vector<std::uint16_t>& slots)
{
    const TPlanMehrarbeit* source = plannedAt(year, row);
    if (!source || slots.empty())
        return;
    const TPlanMehrarbeit model = *source;
    year.PlanMehrarbeitListe[static_cast<std::size_t>(row)].Stunde = FormatSlotShortLabel(plan, slots.front());
    for (std::size_t k = 1; k < slots.size(); ++k) {
        const std::string label = FormatSlotShortLabel(plan, slots[k]);
        bool exists = false;
        // The count is read anew for each slot, so rows added in this call are compared too.
        for (int i = 1; i <= year.PlanMehrarbeitZahl; ++i) {
            const TPlanMehrarbeit& p = year.PlanMehrarbeitListe[static_cast<std::size_t>(i)];
            exists = exists || (p.Lehrer.view() == model.Lehrer.view() && p.Stunde.view() == label &&
                                p.Richtung == model.Richtung);
        }
        if (exists || year.PlanMehrarbeitZahl >= static_cast<std::int32_t>(kMaxPlanMehrarbeit))
            continue;
        TPlanMehrarbeit added = model;
        added.Stunde = label;
        year.PlanMehrarbeitListe[static_cast<std::size_t>(++year.PlanMehrarbeitZahl)] = added;
    }
}

TAuswahlMenge PlannedSlotOffer(const tdaten2& plan, const TSchuljahr& year, int row)
{
    TAuswahlMenge offer{};
    const TPlanMehrarbeit* item = plannedAt(year, row);
    const std::uint16_t teacher =
        item ? FindEntityByShortName(plan, EntityKind::Teachers, item->Lehrer.view()) : std::uint16_t{0};
    if (teacher == 0)
        return offer;
    // A slot is offered when "has a lesson" and "is a plus hour" agree: with Richtung 0 an
    // occupied slot, otherwise a free one.
    for (std::size_t slot = 1; slot <= plan.SlotZahl && slot < TAuswahlMenge::kMembers; ++slot)
        if ((GetTeacherUnitAt(plan, teacher, slot) > 0) == (item->Richtung == 0))
            AssignSetMember(slot, offer, true);
    return offer;
}

// AddPlannedSlots gives the first slot to the row itself, so putting its own slot in front keeps
// the row unchanged there. With own slot 9 and 4, 9 and 12 chosen, the result is 9, 4, 12.
std::vector<std::uint16_t> OrderChosenSlots(const tdaten2& plan, const TSchuljahr& year, int row,
                                            const TAuswahlMenge& chosen)
{
    std::vector<std::uint16_t> slots;
    const TPlanMehrarbeit* item = plannedAt(year, row);
    const std::uint16_t own = item ? FindEntityByShortName(plan, EntityKind::Slots, item->Stunde.view()) : 0;
    if (own != 0 && IsSetMember(own, chosen))
        slots.push_back(own);
    for (std::size_t slot = 1; slot <= plan.SlotZahl && slot < TAuswahlMenge::kMembers; ++slot)
        if (slot != own && IsSetMember(slot, chosen))
            slots.push_back(static_cast<std::uint16_t>(slot));
    return slots;
}

// Adds no input row, unlike DeleteWish; CheckPlannedExtraWork relies on this while it counts down
// through the list.
void DeletePlanned(TSchuljahr& year, int row)
{
    if (!plannedAt(year, row))
        return;
    for (int j = row; j < year.PlanMehrarbeitZahl; ++j)
        year.PlanMehrarbeitListe[static_cast<std::size_t>(j)] = year.PlanMehrarbeitListe[static_cast<std::size_t>(j + 1)];
    year.PlanMehrarbeitListe[static_cast<std::size_t>(year.PlanMehrarbeitZahl)] = TPlanMehrarbeit{};
    --year.PlanMehrarbeitZahl;
}

// Leaves the list without any row until EnsurePlannedInputRow runs.
void ClearPlanned(TSchuljahr& year) { year.PlanMehrarbeitZahl = 0; }

std::string CheckPlannedExtraWork(SubstContext& ctx, TSchuljahr& year)
{
    std::string report;
    // Bottom up, so DeletePlanned shifts only rows already checked. The report therefore lists the
    // last row first.
    for (int row = year.PlanMehrarbeitZahl; row >= 1; --row) {
        const TPlanMehrarbeit item = year.PlanMehrarbeitListe[static_cast<std::size_t>(row)];
        std::int32_t date = item.VonDatum > 0 ? item.VonDatum : ctx.Arbeitsdatum;
        bool fits = false;
        bool teacherKnown = false;
        std::string slotLabel;
        for (int weeks = 0; weeks < 60; ++weeks) {
            const std::size_t index = GetPlanIndexForDate(ctx, date);
            tstundenplaninfo* t = ctx.timetable(index);
            // Timetables are loaded on demand, since a later week can fall under another plan.
            if (t && !t->Plan)
                LoadPlanTimetable(ctx, index);
            const tdaten2* plan = t ? t->Plan.get() : nullptr;
            const std::uint16_t slot = plan ? FindEntityByShortName(*plan, EntityKind::Slots, item.Stunde.view()) : 0;
            if (plan && slot) {
                if (weeks == 0) {
                    // The date moves forward to the slot's weekday.
                    const int weekday = plan->SlotTag[slot];
                    // Ends only if SlotTag uses the same weekday numbers as DayOfWeek.
                    while (DayOfWeek(date) != weekday)
                        ++date;
                }
                slotLabel = FormatSlotLabel(*plan, slot);
                const std::uint16_t teacher = FindEntityByShortName(*plan, EntityKind::Teachers, item.Lehrer.view());
                teacherKnown = teacher != 0;
                if (teacher) {
                    const bool lesson = GetTeacherUnitAt(*plan, teacher, slot) > 0;
                    if (lesson == (item.Richtung == 0)) {
                        fits = true;
                        break;
                    }
                }
            }
            // With an open end only the first date is checked. Otherwise the next week must still
            // lie in the period: from date 100, an end of 107 allows another round, 106 does not.
            if (item.BisDatum == kOpenEnd || date + 7 > item.BisDatum)
                break;
            date += 7;
        }
        if (fits)
            continue;
        // The label is set only once a plan knew the slot, so the empty input row is dropped
        // without a message.
        if (!slotLabel.empty() && !item.Lehrer.empty()) {
            report += item.Lehrer.str() + " " + slotLabel + ": ";
            if (!teacherKnown)
                report += " Lehrkraft existiert nicht";
            else if (item.Richtung == 0)
                report += " kein Unterricht, Plusstunde nicht m\xF6glich";
            else
                report += " hat Unterricht, Minusstunde nicht m\xF6glich";
            report += "\r\n";
        }
        DeletePlanned(year, row);
    }
    return report;
}

} // namespace korva
