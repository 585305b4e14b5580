#include "substdialogs/substitution_plan_overlay.h"

#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/tdaten2.h"
#include "planviews/week_plan_grid_model.h"
#include "substdata/day_records.h"
#include "substdata/entry_tests.h"
#include "substdata/kv_vtu1.h"
#include "substdata/presence_tests.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

namespace korva {

namespace F = EntryFlag;
namespace S = CellState;

namespace {

// A further part goes in front of what the cell says already, once.
void addPart(std::string& text, const std::string& part)
{
    if (part.empty() || text.find(part) != std::string::npos)
        return;
    text = text.empty() ? part : part + " " + text;
}

std::string shortName(const tdaten2& plan, TKLRArt kind, std::size_t n)
{
    return n ? GetEntityShortName(plan, kind, n) : std::string();
}

// In a permanent plan only the entries valid exactly when the highlighted one is take part.
bool takesPart(const SubstContext& ctx, const TTagesplan& day, const TVertretungseintrag& x,
               const TVertretungseintrag& h)
{
    return !IsPermanentPlan(ctx, day) || (x.VonDatum == h.VonDatum && x.BisDatum == h.BisDatum);
}

} // namespace

SubstitutionCell DescribeSubstitutionCell(const SubstContext& ctx, const TTagesplan& reference,
                                          const TTagesplan& day, std::size_t entry, int kind, std::size_t number,
                                          std::size_t slot, const std::string& text)
{
    SubstitutionCell out;
    out.text = text;
    if (!day.Plan || !day.Plan->isValidSlot(slot) || number == 0)
        return out;
    const tdaten2& plan = *day.Plan;
    TVertretungseintrag h;
    if (entry >= 1 && entry <= reference.EintragZahl) {
        h = reference.Eintraege[entry];
    } else {
        ResetDayEntry(ctx, h);
        h.VonDatum = h.BisDatum = ctx.Arbeitsdatum;
    }
    const std::int32_t from = h.VonDatum;
    const std::int32_t to = h.BisDatum;
    std::uint32_t& state = out.state;

    if (kind == 1) {
        const int u = FindClassLessonInSlot(ctx, day, number, slot);
        if (u > 0 && IsClassAbsentInSlot(ctx, day, number, slot, to, from)) {
            state = S::Cancelled;
            out.text = "(" + shortName(plan, EntityKind::Teachers, plan.unit(static_cast<std::size_t>(u))->Lehrer) + ")";
        }
        for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
            const TVertretungseintrag& x = day.Eintraege[i];
            if ((x.Flags & (F::Absence | F::Supervision | F::SpecialHour | F::Excluded)) || x.Slot != slot ||
                !takesPart(ctx, day, x, h))
                continue;
            const bool ofClass = x.Klasse == number ||
                                 (!x.has(F::SplitLesson) && x.Einheit &&
                                  IsTeacherClassInCoupling(plan, number, x.Lehrer, x.Einheit));
            if (!ofClass)
                continue;
            if (x.Lehrer == x.Vertreter) {
                if (x.Raum != x.Vertretungsraum)
                    state |= S::RoomChange;
                continue;
            }
            std::string s = x.Vertreter ? shortName(plan, EntityKind::Teachers, x.Vertreter) : "---";
            if (x.kind() == EntryKind::VerlegtAuf && x.VerlegtNach) {
                state |= S::Relocated;
                s = "->" + FormatSlotReference(ctx, day, x.VerlegtNach);
            }
            if (state & S::Substituted)
                addPart(out.text, s);
            else
                out.text = s;
            if (x.Vertreter || !(state & S::Relocated))
                state = (state & ~S::Cancelled) | S::Substituted;
        }
    } else if (kind == 2) {
        const int u = FindTeacherLessonInSlot(ctx, day, number, slot);
        const bool present = IsTeacherPresentInSlot(ctx, day, number, slot, from, to);
        if (!present && u != 0) {
            state |= S::Cancelled;
            if (u > 0)
                out.text = "(" + FormatUnitClasses(plan, u) + ")";
            else if (static_cast<std::size_t>(-u) < plan.Sonderstunden.size())
                out.text = "(" + std::string(plan.Sonderstunden[static_cast<std::size_t>(-u)].Kuerzel.view()) + ")";
        } else if (u > 0 && present) {
            // His lesson falls away when all its classes are absent: he is free for others.
            TKlassenliste classes;
            CollectLessonClasses(ctx, day, static_cast<std::size_t>(u), classes, false, to, from, slot);
            bool allAbsent = classes.Anzahl > 0;
            for (std::size_t k = 1; k <= classes.Anzahl && allAbsent; ++k)
                allAbsent = IsClassAbsentInSlot(ctx, day, classes.Klassen[k], slot, to, from);
            if (allAbsent) {
                const bool sameDay = IsPermanentPlan(ctx, day) ? true : day.Datum == reference.Datum;
                if (sameDay) {
                    state |= S::Freed;
                    out.text = "(" + FormatUnitClasses(plan, u) + ")";
                } else {
                    state |= S::Cancelled;
                }
            }
        }
        for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
            const TVertretungseintrag& x = day.Eintraege[i];
            if ((x.Flags & (F::Absence | F::Excluded)) || x.Slot != slot || !takesPart(ctx, day, x, h) ||
                (x.Vertreter != number && x.Lehrer != number))
                continue;
            if (x.Lehrer != x.Vertreter || x.has(F::SplitLesson)) {
                if (x.has(F::Supervision))
                    continue;
                if (x.Vertreter == number) {
                    if (x.has(F::SpecialHour) && x.Klasse < plan.Sonderstunden.size()) {
                        out.text = std::string(plan.Sonderstunden[x.Klasse].Kuerzel.view());
                        state = (state & ~(S::Cancelled | S::Freed)) | S::Substituted;
                    } else if (x.Klasse) {
                        const std::string lesson = FormatEntryLessonText(ctx, day, i, true);
                        if (state & S::Substituted)
                            addPart(out.text, lesson);
                        else
                            out.text = lesson;
                        state = (state & ~(S::Cancelled | S::Freed)) | S::Substituted;
                    } else if (x.has(F::Exam) && x.Vertretungsraum) {
                        out.text = "(" + shortName(plan, EntityKind::Rooms, x.Vertretungsraum) + ")";
                        state = (state & ~(S::Cancelled | S::Freed)) | S::Substituted | S::Exam;
                    }
                } else if (!(state & (S::Substituted | S::Exam))) {
                    state |= S::Cancelled;
                    if (x.kind() == EntryKind::VerlegtAuf && x.VerlegtNach) {
                        out.text = "->" + FormatSlotReference(ctx, day, x.VerlegtNach);
                        state |= S::Relocated;
                    } else {
                        out.text = "(" + FormatEntryLessonText(ctx, day, i, true) + ")";
                    }
                }
            } else if (x.Raum != x.Vertretungsraum) {
                state |= S::RoomChange;
            }
        }
    } else if (kind == 3) {
        for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
            const TVertretungseintrag& x = day.Eintraege[i];
            if (!takesPart(ctx, day, x, h))
                continue;
            if (x.isAbsence() && !x.has(F::Excluded) && x.Raum == number && x.Klasse == 0 && x.Lehrer == 0 &&
                IsMaskedPeriodOnDay(day, plan.SlotStunde[slot], x.Stundenmaske)) {
                state |= S::Cancelled;
                const TRaum* r = plan.room(number);
                const int occupant = r && slot < r->Belegung.size() ? r->Belegung[slot].Lehrer : 0;
                out.text = occupant > 0 ? "(" + shortName(plan, EntityKind::Teachers, static_cast<std::size_t>(occupant)) + ")"
                                        : " ---";
            } else if (!(x.Flags & (F::Absence | F::Supervision | F::Excluded)) && x.Raum == number &&
                       x.Vertretungsraum != number && x.Slot == slot && !(state & S::Substituted)) {
                out.text = x.Lehrer ? "(" + shortName(plan, EntityKind::Teachers, x.Lehrer) + ")"
                                    : (state & S::Cancelled ? std::string() : std::string(" ---"));
                state |= S::Cancelled;
            }
            if (x.Vertretungsraum == number && !(x.Flags & (F::Absence | F::Supervision | F::Excluded)) &&
                x.Slot == slot) {
                const std::string s = x.Vertreter ? shortName(plan, EntityKind::Teachers, x.Vertreter) : " ? ";
                std::string cell = s;
                if (x.Einheit || x.Klasse)
                    cell += " " + FormatEntryLessonText(ctx, day, i, true);
                if (state & S::Substituted)
                    addPart(out.text, cell);
                else
                    out.text = cell;
                state = (state & ~S::Cancelled) | S::Substituted;
                if (x.has(F::Exam))
                    state |= S::Exam;
            }
        }
    }
    return out;
}

void FillPlanGridWithSubstitutions(SubstContext& ctx, const TTagesplan& reference, std::size_t entry, int kind,
                                   std::int32_t weekStart, WeekPlanModel& grid, std::size_t number)
{
    if (!reference.Plan || number == 0)
        return;
    const tdaten2& plan = *reference.Plan;
    const bool permanent = weekStart == 0;
    std::vector<DayHandle> held(plan.TageZahl + 1u);
    std::vector<const TTagesplan*> days(plan.TageZahl + 1u, nullptr);
    std::int32_t date = weekStart;
    for (std::size_t d = 1; d <= plan.TageZahl; ++d) {
        if (permanent) {
            days[d] = &reference;
            continue;
        }
        if (d > 1)
            NextTimetableWeekday(ctx, plan, date);
        if (date == reference.Datum) {
            days[d] = &reference;
            continue;
        }
        // A day outside the school year or of another timetable keeps the plain timetable.
        held[d] = GetDayPlan(ctx, date);
        if (held[d] && held[d]->Plan && ArePlansCompatible(ctx, held[d]->PlanIndex, reference.PlanIndex))
            days[d] = held[d].get();
    }
    for (std::size_t slot = 1; slot <= plan.SlotZahl; ++slot) {
        const std::size_t d = plan.SlotTag[slot];
        if (d < 1 || d > plan.TageZahl || !days[d])
            continue;
        const GridCell cell = grid.CellOfSlot(static_cast<int>(slot));
        if (!cell.col)
            continue;
        const std::string text = grid.GridCells().Cells(cell.col, cell.row);
        const SubstitutionCell c =
            DescribeSubstitutionCell(ctx, reference, *days[d], days[d] == &reference ? entry : 0, kind, number, slot, text);
        if (c.state == 0)
            continue;
        const int s = static_cast<int>(slot);
        grid.SetSlotText(s, c.text);
        if (c.state & S::RoomChange)
            grid.SetSlotBackground(s, SubstColors.Raumaenderung);
        if (c.state & S::Cancelled)
            grid.SetSlotTextColor(s, SubstColors.Ausfall);
        if (c.state & S::Substituted)
            grid.SetSlotTextColor(s, c.state & S::Exam ? SubstColors.Abi : SubstColors.Vertretung);
        if (c.state & S::Freed) {
            grid.SetSlotTextColor(s, SubstColors.Ansttext);
            grid.SetSlotBackground(s, SubstColors.Anstback);
        }
    }
    if (entry >= 1 && entry <= reference.EintragZahl) {
        const TVertretungseintrag& e = reference.Eintraege[entry];
        if (e.Slot && !e.isAbsence() && !e.has(F::Supervision))
            grid.SetSlotFrame(static_cast<int>(e.Slot), SubstColors.PlanRand, 2);
    }
}

} // namespace korva
