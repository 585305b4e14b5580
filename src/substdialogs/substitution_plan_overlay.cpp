/*
 * Lays the substitutions of a week over a plan grid that already shows the plain timetable of a
 * class, teacher or room. FillPlanGridWithSubstitutions finds the day plan behind each weekday and
 * has DescribeSubstitutionCell judge every displayed slot; that passes the work to one function
 * per kind of plan. These collect state bits and a new text in a SubstitutionCell, first from
 * absences and then entry by entry, so later entries see what earlier ones set. The bits are
 * finally turned into colours, labels and entries of the grid. The highlighted entry belongs to
 * the reference plan, and its dates bound the presence tests.
 */
#include "substdialogs/substitution_plan_overlay.h"

#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/tdaten2.h"
#include "planviews/week_plan_grid_model.h"
#include "substdata/day_records.h"
#include "substdata/entry_tests.h"
#include "substdata/day_lessons.h"
#include "plandata/coupling_rings.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/plan_entries.h"
#include "planviews/colour_grid_model.h"
#include "substdata/presence_tests.h"
#include "substdata/slot_status.h"
#include "substdata/substitute_candidates.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

namespace korva {

namespace F = EntryFlag;
namespace S = CellState;

namespace {

std::string overlayShortName(const tdaten2& plan, TKLRArt kind, std::size_t n)
{
    return n ? GetEntityShortName(plan, kind, n) : std::string();
}

// In a permanent plan only the entries valid exactly when the highlighted one is take part.
bool takesPart(const SubstContext& ctx, const TTagesplan& day, const TVertretungseintrag& x,
               const TVertretungseintrag& h)
{
    return !IsPermanentPlan(ctx, day) || (x.VonDatum == h.VonDatum && x.BisDatum == h.BisDatum);
}

// A unit with Perioden 0 takes place in every phase; otherwise one common bit is enough. Perioden
// 1 fits phases 3 but not phases 2.
bool fitsDayPhases(const TEinheit& unit, std::uint16_t phases)
{
    return unit.Perioden == 0 || (unit.Perioden & phases) != 0;
}

// Needs day.Plan to be set, which DescribeSubstitutionCell checks. The absence of the class and
// the takeover hint are settled first; the entries of the slot then overwrite or extend the text.
void classPlanCell(SubstContext& ctx, const TTagesplan& reference, const TTagesplan& day,
                   const TVertretungseintrag& h, std::size_t number, std::size_t slot, SubstitutionCell& out)
{
    const tdaten2& plan = *day.Plan;
    std::uint32_t& state = out.state;
    const std::int32_t from = h.VonDatum;
    const std::int32_t to = h.BisDatum;
    const std::uint32_t notALesson = F::Absence | F::Supervision | F::SpecialHour;

    // The classes of the highlighted lesson when this class takes part in it.
    TKlassenliste together;
    // The list stays empty unless this class has a lesson at the highlighted time that is coupled
    // with the highlighted one. An empty list switches off the takeover hint below.
    if (h.Slot && reference.Plan && !(h.Flags & notALesson)) {
        const int c = FindClassLessonInSlot(ctx, reference, number, h.Slot);
        if (c > 0 && IsTeacherClassInCoupling(*reference.Plan, h.Klasse, h.Lehrer, static_cast<std::size_t>(c)))
            CollectLessonClasses(ctx, reference, static_cast<std::size_t>(c), together, h.has(F::SplitLesson), to,
                                 from, h.Slot);
    }
    const int u = FindClassLessonInSlot(ctx, day, number, slot);
    if (u > 0) {
        const std::size_t t = plan.unit(static_cast<std::size_t>(u))->Lehrer;
        // An absent class leaves its teacher in brackets. The hint is not tried then, since the
        // lesson he would be known from does not take place.
        if (IsClassAbsentInSlot(ctx, day, number, slot, to, from)) {
            state = S::Cancelled;
            out.text = "(" + overlayShortName(plan, EntityKind::Teachers, t) + ")";
        } else if (together.Anzahl > 0) {
            // A teacher of these classes who is free at the highlighted time could take it over.
            int w = FindTeacherLessonInSlot(ctx, reference, t, h.Slot);
            // A lesson whose classes are all away does not tie the teacher down, so he counts as
            // having none.
            if (w > 0 && AreAllLessonClassesAbsent(ctx, reference, static_cast<std::size_t>(w), h.Slot, from, to))
                w = 0;
            std::size_t busyEntry = 0;
            // All three must hold: no lesson that binds him at the highlighted time, a slot status
            // below 2, and lessons with the highlighted classes in the slot being drawn.
            if ((w == 0 || w == -4 || w == -5) &&
                GetTeacherSlotStatus(ctx, reference, t, h.Slot, busyEntry, from, to) < 2 &&
                DoesTeacherTeachClassesInSlot(ctx, day, t, slot, together, from, to))
                state |= S::InClass;
        }
    }
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& x = day.Eintraege[i];
        if ((x.Flags & (notALesson | F::Excluded)) || x.Slot != slot || !takesPart(ctx, day, x, h))
            continue;
        // Besides entries naming this class, those of a coupled lesson count for every class in
        // the coupling. A split lesson concerns only the class it names.
        const bool ofClass = x.Klasse == number || (!x.has(F::SplitLesson) && x.Einheit &&
                                                    IsTeacherClassInCoupling(plan, number, x.Lehrer, x.Einheit));
        if (!ofClass)
            continue;
        // Teacher and substitute are the same, so at most the room differs. The text stays as it
        // is, and only the RoomChange bit is set.
        if (x.Lehrer == x.Vertreter) {
            if (x.Raum != x.Vertretungsraum)
                state |= S::RoomChange;
            continue;
        }
        // A co-teacher of the class who still holds his part of the coupled lesson is named too.
        std::string part;
        // Looks for a teacher of this class in the coupling who is neither replaced nor the
        // substitute and is present. Each match overwrites the one before, so a single name is
        // left.
        if (u > 0)
            ForEachRingUnit(plan, static_cast<std::size_t>(u), [&](std::size_t k) {
                const TEinheit& e = *plan.unit(k);
                if (e.Klasse == number && e.Lehrer != x.Vertreter && e.Lehrer != x.Lehrer && !(e.Flags & 0x100) &&
                    IsTeacherPresentInSlot(ctx, day, e.Lehrer, slot, from, to))
                    part = CellTextSeparator + overlayShortName(plan, EntityKind::Teachers, e.Lehrer);
            });
        std::string s = x.Vertreter ? overlayShortName(plan, EntityKind::Teachers, x.Vertreter) : "---";
        if (x.kind() == EntryKind::VerlegtAuf && x.VerlegtNach) {
            state |= S::Relocated;
            s = "->" + FormatSlotReference(ctx, day, x.VerlegtNach);
        }
        // The first substitution replaces the timetable text; further ones in the same slot are
        // put in front of it. The Substituted bit tells the two cases apart, so it may only be set
        // after this step.
        if (state & S::Substituted)
            AddCellTextPart(s + part, out.text, true);
        else
            out.text = s + part;
        // A lesson moved elsewhere without a substitute gets Relocated alone. It is then not
        // coloured as a substitution, and unless the bit was set before, the next entry of the
        // slot replaces its text.
        if (x.Vertreter || !(state & S::Relocated))
            state |= S::Substituted;
    }
}

// Works in three steps: the teacher's own absence, what becomes of his lesson and whether he could
// give it at the highlighted time instead, and then the entries that name him. Substitutions he
// takes on clear the earlier Cancelled and Freed bits.
void teacherPlanCell(SubstContext& ctx, const TTagesplan& reference, const TTagesplan& day, std::size_t entry,
                     const TVertretungseintrag& h, std::size_t number, std::size_t slot, SubstitutionCell& out)
{
    const tdaten2& plan = *day.Plan;
    std::uint32_t& state = out.state;
    const std::int32_t from = h.VonDatum;
    const std::int32_t to = h.BisDatum;
    const bool permanent = IsPermanentPlan(ctx, day);
    const TLehrer* teacher = plan.teacher(number);

    const int u = FindTeacherLessonInSlot(ctx, day, number, slot);
    const bool present = IsTeacherPresentInSlot(ctx, day, number, slot, from, to);
    // An absent teacher is shown as cancelled, except where he appears solely as the substitute of
    // the highlighted entry. A positive u is a lesson unit, a negative one the number of a special
    // hour with its sign turned.
    if ((number == h.Lehrer || h.isAbsence() || number != h.Vertreter) && !present) {
        state |= S::Cancelled;
        if (u > 0)
            out.text = "(" + FormatUnitClasses(plan, u) + ")";
        else if (u < 0 && static_cast<std::size_t>(-u) < plan.Sonderstunden.size())
            out.text = "(" + std::string(plan.Sonderstunden[static_cast<std::size_t>(-u)].Kuerzel.view()) + ")";
        // The list of duties holds up to 10 numbers and ends at the first 0. Only positions up to
        // 2 have a state bit.
        if (teacher)
            for (std::size_t k = 1; k <= 10 && teacher->Aufsichten[k] != 0; ++k) {
                const std::size_t d = teacher->Aufsichten[k];
                if (d <= plan.AufsichtenZahl && plan.Aufsichten[d].Slot == slot && plan.Aufsichten[d].Lage <= 2)
                    state |= S::supervisionCancelled(plan.Aufsichten[d].Lage);
            }
    }
    if (!h.isAbsence()) {
        TKlassenliste classes;
        if (reference.Plan && h.Einheit)
            CollectLessonClasses(ctx, reference, h.Einheit, classes, h.has(F::SplitLesson), to, from, h.Slot);
        // In a permanent plan there are no dates to compare, so the weekdays of the two slots
        // decide; in a day plan the dates do. The result selects the weights below and separates
        // freed from cancelled.
        const bool sameDay = permanent ? (h.Slot && reference.Plan && reference.Plan->isValidSlot(h.Slot) &&
                                          plan.SlotTag[slot] == reference.Plan->SlotTag[h.Slot])
                                       : day.Datum == reference.Datum;
        if (u > 0) {
            // His part of a coupled lesson may lie in another unit of the ring for this day; when
            // none takes place, he is free.
            std::size_t found = 0;
            // Stops at the first unit of this teacher whose class is present and which fits the
            // phases of the day. If that is his usual unit, nothing changes; another one is noted
            // as a coupling switch with its number in replacement; none at all means his lesson
            // does not take place.
            ForEachRingUnit(plan, static_cast<std::size_t>(u), [&](std::size_t k) {
                const TEinheit& e = *plan.unit(k);
                if (e.Lehrer == number && !IsClassAbsentInSlot(ctx, day, e.Klasse, slot, to, from) &&
                    fitsDayPhases(e, day.Phasen)) {
                    found = k;
                    return false;
                }
                return true;
            });
            if (found != 0 && found != static_cast<std::size_t>(u)) {
                state |= S::Replaced | S::CouplingSwitch;
                out.replacement = static_cast<std::int32_t>(found);
            } else if (found == 0) {
                // Freed needs him to be present on the day of the highlighted entry, as only then
                // is his free time of use there. Otherwise the slot is merely marked cancelled and
                // keeps its text.
                if (present && sameDay) {
                    state |= S::Freed;
                    out.text = "(" + FormatUnitClasses(plan, GetTeacherUnitAt(plan, number, slot)) + ")";
                } else {
                    state |= S::Cancelled;
                }
            }
        }
        std::size_t busyEntry = 0;
        // Looks for a lesson he could give at the highlighted time in place of this one. That
        // makes sense only for a real entry with a slot and classes, no exam, and a teacher whose
        // status there is below 2.
        if (reference.Plan && entry != 0 && !(h.Flags & (F::Absence | F::Supervision | F::Exam)) && h.Slot &&
            classes.Anzahl > 0 && GetTeacherSlotStatus(ctx, reference, number, h.Slot, busyEntry, from, to) < 2) {
            const CandidateWeights w = ReadCandidateWeights(ctx);
            const int lastWeight = sameDay ? w.Statt16 : w.Statt06;
            const int firstWeight = sameDay ? w.Statt11 : w.Statt01;
            // The search returns the slot it finds on the day at the given offset; it counts as a
            // hit only if that is the slot being drawn.
            auto search = [&](std::uint16_t offset) {
                std::size_t found = 0;
                bool gap = false;
                return FindInsteadLessonOnDay(ctx, reference, entry, offset, classes, lastWeight, firstWeight, found,
                                              number, gap) &&
                       found == slot;
            };
            bool hit = false;
            // A permanent plan has no date distance, so each day is tried with its index in the
            // high byte: day index 2 gives offset 512. A day plan passes the number of school days
            // between the two dates.
            if (permanent) {
                for (std::size_t k = 0; k < plan.TageZahl && !hit; ++k)
                    hit = search(static_cast<std::uint16_t>(k << 8));
            } else {
                hit = search(CountSchoolDaysBetween(ctx, plan, reference.Datum, day.Datum));
            }
            if (hit)
                state |= S::Instead;
        }
    }
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& x = day.Eintraege[i];
        // Absences were dealt with above, so here only entries in this slot count that name him as
        // teacher or as substitute.
        if ((x.Flags & (F::Absence | F::Excluded)) || x.Slot != slot || !takesPart(ctx, day, x, h) ||
            (x.Vertreter != number && x.Lehrer != number))
            continue;
        if (x.Lehrer != x.Vertreter || x.has(F::SplitLesson)) {
            if (x.has(F::Supervision)) {
                // In a supervision Klasse is the number of the duty. It must be a valid index, and
                // its position must fit one of the three fields of out.duties.
                if (x.Klasse == 0 || x.Klasse > plan.AufsichtenZahl || plan.Aufsichten[x.Klasse].Lage > 2)
                    continue;
                const int position = plan.Aufsichten[x.Klasse].Lage;
                if (x.Lehrer == number) {
                    state |= S::supervisionCancelled(position);
                } else if (x.Vertreter == number) {
                    state |= S::supervisionTaken(position);
                    // The duties taken over are packed into three fields of 10 bits, one per
                    // position. Duty 37 at position 1 clears bits 10 to 19 and stores 37 << 10 =
                    // 37888. The old field has to be cleared first, or two numbers would merge.
                    out.duties = (out.duties & ~(0x3FFu << (10 * position))) |
                                 ((static_cast<std::uint32_t>(x.Klasse) & 0x3FFu) << (10 * position));
                }
                continue;
            }
            if (x.Vertreter == number) {
                // Taking on work in this slot overrides an earlier finding that his own lesson is
                // cancelled or that he is free.
                const std::uint32_t keep = state & ~(S::Cancelled | S::Freed);
                if (x.has(F::SpecialHour)) {
                    if (x.Klasse < plan.Sonderstunden.size()) {
                        out.text = std::string(plan.Sonderstunden[x.Klasse].Kuerzel.view());
                        // Negative, so that a special hour can be told from a unit, whose number
                        // is stored as positive.
                        out.replacement = -static_cast<std::int32_t>(x.Klasse);
                        state = keep | S::Replaced | S::Substituted;
                    }
                } else if (x.Klasse) {
                    const std::string lesson = FormatEntryLessonText(ctx, day, i, true);
                    if (state & S::Substituted)
                        AddCellTextPart(lesson, out.text, true);
                    else
                        out.text = lesson;
                    state = keep | S::Substituted;
                } else if (x.has(F::Exam) && x.Vertretungsraum) {
                    // An exam supervision without a class has no lesson to name, so the room is
                    // shown. The Exam bit later selects its own colour.
                    out.text = "(" + overlayShortName(plan, EntityKind::Rooms, x.Vertretungsraum) + ")";
                    state = keep | S::Substituted | S::Exam;
                }
            } else if (!(state & (S::Substituted | S::Exam))) {
                // Reached only if no substitution by him has been noted for the slot. Together
                // with the clearing of Cancelled above, this lets a takeover win whichever of the
                // two entries comes first.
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
}

// Three things can happen to the room: it is closed, a lesson leaves it, or a lesson is held in
// it. The last one clears Cancelled, and once Substituted is set, a leaving lesson no longer
// changes the text.
void roomPlanCell(SubstContext& ctx, const TTagesplan& day, const TVertretungseintrag& h, std::size_t number,
                  std::size_t slot, SubstitutionCell& out)
{
    const tdaten2& plan = *day.Plan;
    std::uint32_t& state = out.state;
    const std::uint32_t notALesson = F::Absence | F::Supervision | F::Excluded;
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& x = day.Eintraege[i];
        if (!takesPart(ctx, day, x, h))
            continue;
        // An absence with a room but neither class nor teacher closes the room itself. It applies
        // by its period mask and not by a slot, so the period of the drawn slot is tested.
        if (x.isAbsence() && !x.has(F::Excluded) && x.Raum == number && x.Klasse == 0 && x.Lehrer == 0 &&
            IsMaskedPeriodOnDay(day, plan.SlotStunde[slot], x.Stundenmaske)) {
            state |= S::Cancelled;
            const int occupant = GetRoomOccupant(plan, number, slot, 1);
            out.text = occupant > 0 ? "(" + overlayShortName(plan, EntityKind::Teachers, static_cast<std::size_t>(occupant)) + ")"
                                    : " ---";
            // Several teachers sharing the room: each one still there is named.
            if (GetRoomOccupantCount(plan, number, slot) > 1) {
                // Each name is followed by a blank, so two teachers give "(Abc Def )". If none of
                // them is present, the text with the first occupant stays.
                std::string list;
                for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
                    if (IsRoomOfTeacherAtSlot(plan, t, slot, number) &&
                        IsTeacherPresentInSlot(ctx, day, t, slot, h.VonDatum, h.BisDatum))
                        list += overlayShortName(plan, EntityKind::Teachers, t) + " ";
                if (!list.empty())
                    out.text = "(" + list + ")";
            }
        } else if (!(x.Flags & notALesson) && x.Raum == number && x.Vertretungsraum != number && x.Slot == slot &&
                   !(state & S::Substituted)) {
            // The teacher who moves out is shown in brackets. Without a teacher the dashes appear,
            // unless the cell is already marked as cancelled; then the text becomes empty.
            out.text = x.Lehrer ? "(" + overlayShortName(plan, EntityKind::Teachers, x.Lehrer) + ")"
                                : (state & S::Cancelled ? std::string() : std::string(" ---"));
            state |= S::Cancelled;
        }
        // Not tied to the branches above: an entry whose room stays the same also comes here,
        // since the room is in use by it.
        if (x.Vertretungsraum == number && !(x.Flags & notALesson) && x.Slot == slot) {
            const std::string s = x.Vertreter ? overlayShortName(plan, EntityKind::Teachers, x.Vertreter) : " ? ";
            if (state & S::Substituted)
                AddCellTextPart(s, out.text, true);
            else
                out.text = s;
            // The lesson goes behind the teacher's name, whereas a further teacher goes in front
            // of everything.
            if (x.Einheit)
                AddCellTextPart(FormatEntryLessonText(ctx, day, i, true), out.text, false);
            state = (state & ~S::Cancelled) | S::Substituted;
            if (x.has(F::Exam))
                state |= S::Exam;
        }
    }
}

} // namespace

// Keeps a cell's text a list of different parts. Only the piece of part before its first separator
// is used, so a text that itself has several parts adds just the first of them. An empty or
// already present part changes nothing.
void AddCellTextPart(const std::string& part, std::string& text, bool inFront)
{
    const std::string p = part.substr(0, part.find(CellTextSeparator));
    if (p.empty() || p == text)
        return;
    if (text.empty()) {
        text = p;
        return;
    }
    // Already one of the parts: at the front, at the end or in between.
    std::vector<std::string> parts;
    // Splits at every separator so that whole parts are compared; "Ab" is not taken for present
    // just because "Abc" is.
    for (std::size_t start = 0;;) {
        const std::size_t sep = text.find(CellTextSeparator, start);
        parts.push_back(text.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
        if (sep == std::string::npos)
            break;
        start = sep + 1;
    }
    for (const std::string& existing : parts)
        if (existing == p)
            return;
    text = inFront ? p + CellTextSeparator + text : text + CellTextSeparator + p;
}

// Starts from the text passed in and returns it unchanged when the day has no plan, the slot is
// invalid or number is 0. Kinds other than 1, 2 and 3 also leave it as it is.
SubstitutionCell DescribeSubstitutionCell(SubstContext& ctx, const TTagesplan& reference, const TTagesplan& day,
                                          std::size_t entry, int kind, std::size_t number, std::size_t slot,
                                          const std::string& text)
{
    SubstitutionCell out;
    out.text = text;
    if (!day.Plan || !day.Plan->isValidSlot(slot) || number == 0)
        return out;
    TVertretungseintrag h;
    if (entry >= 1 && entry <= reference.EintragZahl) {
        h = reference.Eintraege[entry];
    } else {
        // Without a highlighted entry a blank one dated to the working day stands in, so that the
        // cell functions always have dates to test with. The 0 also switches off the search for
        // instead-lessons.
        entry = 0;
        ResetDayEntry(ctx, h);
        h.VonDatum = h.BisDatum = ctx.Arbeitsdatum;
    }
    if (kind == 1)
        classPlanCell(ctx, reference, day, h, number, slot, out);
    else if (kind == 2)
        teacherPlanCell(ctx, reference, day, entry, h, number, slot, out);
    else if (kind == 3)
        roomPlanCell(ctx, day, h, number, slot, out);
    return out;
}

// A weekStart of 0 means a permanent plan, where the reference serves for all weekdays. The grid
// must already hold the plain timetable, because each cell's present text is the starting point.
void FillPlanGridWithSubstitutions(SubstContext& ctx, const TTagesplan& reference, std::size_t entry, int kind,
                                   std::int32_t weekStart, WeekPlanModel& grid, std::size_t number)
{
    if (!reference.Plan || number == 0)
        return;
    const tdaten2& plan = *reference.Plan;
    const bool permanent = weekStart == 0;
    // held keeps the loaded days alive while days points into them, so it must live until the last
    // slot is drawn. Both are indexed by weekday from 1.
    std::vector<DayHandle> held(plan.TageZahl + 1u);
    std::vector<const TTagesplan*> days(plan.TageZahl + 1u, nullptr);
    std::int32_t date = weekStart;
    for (std::size_t d = 1; d <= plan.TageZahl; ++d) {
        if (permanent) {
            days[d] = &reference;
            continue;
        }
        // The date moves on before any continue, so a day that is skipped or has no plan does not
        // shift the ones after it.
        if (d > 1)
            NextTimetableWeekday(ctx, plan, date);
        // Uses the reference object itself, so that the cells and the highlighted entry are read
        // from the same plan.
        if (date == reference.Datum) {
            days[d] = &reference;
            continue;
        }
        // A day outside the school year or of another timetable keeps the plain timetable.
        held[d] = GetDayPlanToRead(ctx, date);
        if (held[d] && held[d]->Plan && ArePlansCompatible(ctx, held[d]->PlanIndex, reference.PlanIndex))
            days[d] = held[d].get();
    }
    for (std::size_t slot = 1; slot <= plan.SlotZahl; ++slot) {
        const std::size_t d = plan.SlotTag[slot];
        if (d < 1 || d > plan.TageZahl || !days[d])
            continue;
        const GridCell cell = grid.CellOfSlot(static_cast<int>(slot));
        // A column of 0 means that the grid does not show this slot.
        if (!cell.col)
            continue;
        const std::string text = grid.GridCells().Cells(cell.col, cell.row);
        const SubstitutionCell c = DescribeSubstitutionCell(ctx, reference, *days[d], entry, kind, number, slot, text);
        if (c.state == 0)
            continue;
        const int s = static_cast<int>(slot);
        grid.SetSlotText(s, c.text);
        if (c.state & S::Replaced)
            grid.SetSlotEntry(s, kind, c.replacement);
        // The order of these tests is a ranking, as a later colour replaces an earlier one: a cell
        // with Cancelled and Substituted ends in the substitution colour. Freed also sets the
        // background, so with Instead added the text changes but the Freed background stays.
        if (c.state & S::RoomChange)
            grid.SetSlotBackground(s, programState().SubstColors.Raumaenderung);
        if (c.state & S::Cancelled)
            grid.SetSlotTextColor(s, programState().SubstColors.Ausfall);
        if (c.state & S::Substituted)
            grid.SetSlotTextColor(s, c.state & S::Exam ? programState().SubstColors.Abi : programState().SubstColors.Vertretung);
        if (c.state & S::InClass)
            grid.SetSlotTextColor(s, programState().SubstColors.Inklasse);
        if (c.state & S::Freed) {
            grid.SetSlotTextColor(s, programState().SubstColors.Ansttext);
            grid.SetSlotBackground(s, programState().SubstColors.Anstback);
        }
        if (c.state & S::Instead)
            grid.SetSlotTextColor(s, programState().SubstColors.Statt);
        if (kind != plankind::Teacher)
            continue;
        // The duties he gives up at this time are greyed, those he takes over are added.
        for (int i = 1; i <= grid.LabelCount(); ++i) {
            const taufsichtp& label = grid.Label(i);
            // The position is tested before it is used to form a state bit, since only positions
            // up to 2 have one. Greying comes before the adding below, so the slot's new labels
            // are not caught by it.
            if (label.slot != slot || label.position > 2 || !(c.state & S::supervisionCancelled(label.position)))
                continue;
            TZellFarben look = label.look;
            look.textColor = programState().SubstColors.Ausfall;
            look.background = programState().SubstColors.Aufsichtback;
            grid.SetSupervisionLabel(i, "(" + label.text + ")", look);
        }
        for (int position = 0; position <= 2; ++position) {
            const std::size_t duty = c.duty(position);
            if (!(c.state & S::supervisionTaken(position)) || duty == 0 || duty > plan.AufsichtenZahl)
                continue;
            const TAufsicht& a = plan.Aufsichten[duty];
            const TAufsichtsort* place = plan.supervisionPlace(a.Ort);
            // Label 0 serves as the pattern for the look of a new label; only its two colours are
            // changed, on a copy.
            TZellFarben look = grid.Label(0).look;
            look.textColor = programState().SubstColors.Vertretung;
            look.background = programState().SubstColors.Aufsichtback;
            // If the grid accepts no further label, the remaining positions of this slot are given
            // up as well.
            if (!grid.AddSupervisionLabel(a.Slot, position, place ? std::string(place->Name) : std::string(), look,
                                          static_cast<std::uint16_t>(duty)))
                break;
            // A duty at position 1 also occupies the cell itself, which gets its number and
            // colours; positions 0 and 2 have their label only.
            if (position == 1) {
                grid.SetSlotEntry(s, 4, static_cast<int>(duty));
                grid.SetSlotColors(s, programState().SubstColors.Vertretung, 0, KeepColor, programState().SubstColors.Aufsichtback);
            }
        }
    }
    // Comes after all cells so that the mark lies on the finished grid. A supervision is marked at
    // its position, looked up through the duty number in Klasse, where other entries get a frame
    // around the slot.
    if (entry >= 1 && entry <= reference.EintragZahl) {
        const TVertretungseintrag& e = reference.Eintraege[entry];
        if (e.Slot && !e.isAbsence()) {
            if (!e.has(F::Supervision))
                grid.SetSlotFrame(static_cast<int>(e.Slot), programState().SubstColors.Planaktiv, 2);
            else if (e.Klasse >= 1 && e.Klasse <= plan.AufsichtenZahl)
                grid.MarkSupervisionSlot(static_cast<int>(e.Slot), plan.Aufsichten[e.Klasse].Lage, 1);
        }
    }
}

} // namespace korva
