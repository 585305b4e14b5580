/*
 * Lets the user choose the source lesson that an instead entry replaces, held as a day offset and
 * a week slot. The constructor reads the present source, removes the relocation's counterpart and
 * gathers the classes a new source must match. Clicking a slot or stepping changes just the
 * members; accept writes them to the entry. Finish then rebuilds the counterpart from whatever the
 * entry holds, so accept has to come first, and a cancelled choice restores the old relocation.
 */
#include "substdialogs/instead_lesson_logic.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/presence_tests.h"
#include "substdata/subst_context.h"
#include "substdata/timetables.h"

namespace korva {

namespace {

// Other entries with one of these flags add no classes to the moved lesson, even with the same
// substitute and slot.
constexpr std::uint32_t kNotALesson =
    EntryFlag::Absence | EntryFlag::WholeSchool | EntryFlag::Supervision | EntryFlag::SpecialHour;

// Packs the day offset as a signed byte above the slot. Offset -2 and slot 12 give 0xFE0C, and
// reading the high byte back as std::int8_t yields -2 again. Offsets must fit -128 to 127 and
// slots 0 to 255.
std::uint16_t referenceOf(int offset, std::size_t slot)
{
    return static_cast<std::uint16_t>((static_cast<std::uint8_t>(static_cast<std::int8_t>(offset)) << 8) |
                                      (slot & 0xFF));
}

// The day record `offset` school days from the entry's day (the day itself for 0 and in a
// permanent plan); none when it is missing or its timetable does not fit.
TTagesplan* sourceDay(SubstContext& ctx, TTagesplan& day, int offset, DayHandle& held)
{
    // A day read from elsewhere is returned as a pointer out of held, so the caller keeps held in
    // scope while using it.
    held = DayHandle();
    if (offset == 0 || IsPermanentPlan(ctx, day))
        return &day;
    std::int32_t date = day.Datum;
    ShiftDateBySchoolDays(ctx, *day.Plan, date, referenceOf(offset, 0));
    held = GetDayPlanToRead(ctx, date);
    if (!held || !held->Plan || !ArePlansCompatible(ctx, held->PlanIndex, day.PlanIndex))
        return nullptr;
    return held.get();
}

} // namespace

InsteadLessonChoice::InsteadLessonChoice(SubstContext& ctx, TTagesplan& day, std::size_t entry)
    : m_ctx(ctx)
    , m_day(day)
{
    if (!day.Plan || entry < 1 || entry > day.EintragZahl)
        return;
    // Read before the counterpart is removed, so the old source is known whatever that call does
    // to the entry.
    const std::uint16_t reference = day.Eintraege[entry].VerlegtVon;
    m_offset = static_cast<std::int8_t>(reference >> 8);
    m_slot = reference & 0xFF;
    SyncRelocationCounterpart(ctx, day, entry, false, true);
    // Tested again because the call above may have altered the number or the day's entry count.
    // Until m_entry is set, the object counts as invalid and its methods change nothing in the
    // day.
    if (entry < 1 || entry > day.EintragZahl)
        return;
    m_entry = entry;
    const TVertretungseintrag& e = day.Eintraege[entry];
    for (std::size_t i = 1; i <= day.EintragZahl; ++i) {
        const TVertretungseintrag& x = day.Eintraege[i];
        // Marks the entry and the substitute's other lessons in the same slot, so that the classes
        // of a jointly taught group are gathered together. Every entry is set on or off, which
        // also overwrites marks left from before.
        SetEntryMarked(day, i, i == entry || (x.Vertreter == e.Vertreter && x.Slot == e.Slot && !(x.Flags & kNotALesson)));
    }
    CollectMarkedEntryClasses(ctx, day, m_classes);
    ClearEntryMarks(day);
    computeEdge();
}

InsteadLessonChoice::~InsteadLessonChoice() { finish(); }

std::size_t InsteadLessonChoice::substitute() const { return m_entry ? m_day.Eintraege[m_entry].Vertreter : 0; }

std::uint16_t InsteadLessonChoice::reference() const { return referenceOf(m_offset, m_slot); }

void InsteadLessonChoice::computeEdge()
{
    m_edge = false;
    if (!m_entry || m_slot == 0)
        return;
    DayHandle held;
    // The entry number is valid in its own day alone, so 0 is passed when the source is another
    // day. If that day is unavailable, the edge stays false.
    if (const TTagesplan* source = sourceDay(m_ctx, m_day, m_offset, held))
        m_edge = IsLessonAtEdgeOfClassDay(m_ctx, *source, source == &m_day ? m_entry : 0, m_slot, m_classes, m_offset);
}

std::string InsteadLessonChoice::caption() const
{
    if (!m_entry)
        return {};
    const tdaten2& plan = *m_day.Plan;
    const TVertretungseintrag& e = m_day.Eintraege[m_entry];
    std::string classes;
    const std::size_t unit = FindEntryLessonUnit(m_ctx, m_day, m_entry);
    // A split lesson, or an entry without a lesson unit, shows the entry's own class instead of
    // the unit's classes.
    if (unit && !e.has(EntryFlag::SplitLesson))
        classes = FormatLessonClassesText(m_ctx, m_day, unit, e.Slot, e.BisDatum, e.VonDatum);
    else if (plan.schoolClass(e.Klasse))
        classes = GetEntityShortName(plan, EntityKind::Classes, e.Klasse);
    return classes + " " + GetEntityShortName(plan, EntityKind::Teachers, e.Vertreter) + " verlegt auf " +
           FormatSlotLabel(plan, e.Slot) + ".Std";
}

std::string InsteadLessonChoice::status() const
{
    if (!m_entry || m_slot == 0)
        return {};
    std::string text;
    // Without a date the direction is told from the sign: a positive offset means the source lies
    // later, so the lesson was moved forward.
    if (m_day.Datum == 0) {
        text = "von " + FormatSlotLabel(*m_day.Plan, m_slot) + ".Stunde";
        if (m_offset > 0)
            text += " vorverlegt";
        else if (m_offset < 0)
            text += " nachverlegt";
    } else {
        text = "von " + FormatSlotReference(m_ctx, m_day, reference());
    }
    if (!m_edge)
        text += "(keine Randstunde!)";
    return text;
}

bool InsteadLessonChoice::pickSlot(std::size_t slot)
{
    if (!m_entry || slot == 0 || !m_day.Plan->isValidSlot(slot))
        return false;
    const tdaten2& plan = *m_day.Plan;
    const TVertretungseintrag& e = m_day.Eintraege[m_entry];
    const int days = plan.TageZahl > 0 ? plan.TageZahl : 1;
    const int from = e.Slot && plan.isValidSlot(e.Slot) ? plan.SlotTag[e.Slot] : 1;
    // Wraps to 0..days-1, so a clicked weekday counts as the same day or a coming one. With 5
    // days, an entry on day 4 and a slot on day 2, -2 % 5 is -2 in C++, and adding 5 gives 3
    // school days ahead.
    const int offset = ((static_cast<int>(plan.SlotTag[slot]) - from) % days + days) % days;
    DayHandle held;
    const TTagesplan* source = sourceDay(m_ctx, m_day, offset, held);
    if (!source)
        return false;
    const int unit = FindTeacherLessonInSlot(m_ctx, *source, e.Vertreter, slot);
    if (unit <= 0 || !DoesRingContainClass(plan, e.Klasse, static_cast<std::size_t>(unit)))
        return false;
    TKlassenliste there;
    CollectLessonClasses(m_ctx, *source, static_cast<std::size_t>(unit), there, false, e.BisDatum, e.VonDatum, slot);
    // The members are written after this last test, so a refused click keeps the previous source.
    if (!AreClassListsEqual(there, m_classes))
        return false;
    m_offset = offset;
    m_slot = slot;
    computeEdge();
    return true;
}

bool InsteadLessonChoice::step(bool forward)
{
    if (!m_entry)
        return false;
    int offset = m_offset;
    std::size_t slot = m_slot;
    bool edge = m_edge;
    // Works on copies, so a failed step leaves the choice intact. The edge comes from the same
    // call and needs no computeEdge.
    if (!StepToAdjacentClassLesson(m_ctx, m_day, m_entry, forward, m_classes, edge, offset, slot) || slot == 0)
        return false;
    m_offset = offset;
    m_slot = slot;
    m_edge = edge;
    return true;
}

void InsteadLessonChoice::accept()
{
    if (!m_entry || m_entry > m_day.EintragZahl)
        return;
    const TVertretungseintrag previous = m_day.Eintraege[m_entry];
    m_day.Eintraege[m_entry].VerlegtVon = reference();
    // The journal receives the entry's former state, and just when the reference really changed.
    if (m_ctx.Journal && !(previous == m_day.Eintraege[m_entry]))
        m_ctx.Journal->JournalChangedEntry(m_day, previous, m_entry, false);
}

void InsteadLessonChoice::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_entry && m_entry <= m_day.EintragZahl) {
        std::size_t index = m_entry;
        SyncRelocationCounterpart(m_ctx, m_day, index, true, true);
    }
    // Runs for an invalid choice too, so the undo group is closed in every case; m_finished keeps
    // the destructor from doing it again.
    if (m_ctx.Journal)
        m_ctx.Journal->CloseUndoGroup();
}

} // namespace korva
