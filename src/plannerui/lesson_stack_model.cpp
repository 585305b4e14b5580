/*
 * Derives the entries of the lesson stack by replaying the undo records written since it was
 * opened. Start marks the records and notes the undo position, and Rebuild then reads from that
 * position: removals append entries and placements consume them. Two counters per coupling,
 * indexed by its lead unit, tell when a lesson is completely back. The text functions only read
 * the entries, so they show the state of the last Rebuild.
 */
#include "plannerui/lesson_stack_model.h"

#include "placement/placement_services.h"
#include "placement/undo_commands.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/basic_helpers.h"
#include "plandata/plain_message.h"
#include "plandata/predicates.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva::lessonstack {

namespace {

// Keeps the index inside the 2048 counters; units from 2047 upwards share the last one.
std::size_t counterIndex(std::size_t unit)
{
    return std::min<std::size_t>(unit, 2047);
}

} // namespace

void LessonStack::Start(int klasse, int teacher, int slot)
{
    StartKlasse = klasse;
    StartLehrer = teacher;
    StartSlot = slot;
    placementServices().StapelAktiv = true;
    MarkRecordsForLessonStack(true);
    m_entries.clear();
    m_geloescht.fill(0);
    m_gesetzt.fill(0);
    UndoStart = UndoPositionNow();
    m_open = true;
}

// Entries and UndoStart stay as they are; the next Start resets them.
void LessonStack::Stop()
{
    placementServices().StapelAktiv = false;
    MarkRecordsForLessonStack(false);
    m_open = false;
}

// Starts from nothing each time, so repeated calls give the same list for the same records.
// Records have to be replayed in their order, because a placement can consume only an entry that
// an earlier removal appended.
void LessonStack::Rebuild(const tdaten2& plan, int inputKind)
{
    m_geloescht.fill(0);
    m_gesetzt.fill(0);
    m_entries.clear();
    for (const LessonStackRecord& r : LessonStackRecordsSince(UndoStart)) {
        const bool isUnit = r.entry > 0 && plan.unit(static_cast<std::size_t>(r.entry));
        if (r.removal) {
            // A block yields one entry, from the record that starts it, while the counter below
            // rises with each removal record of a unit. Both figures are needed to see when the
            // whole block is back.
            if (r.blockStart && !r.placedAgain)
                append(plan, r.entry, r.slot, r.planKind, r.planIndex, inputKind);
            if (isUnit)
                ++m_geloescht[counterIndex(FindCouplingLeadUnit(plan, static_cast<std::size_t>(r.entry)))];
        } else if (r.placement) {
            if (isUnit) {
                // Counted before consume runs, because consume expects the present placement to be
                // included.
                ++m_gesetzt[counterIndex(FindCouplingLeadUnit(plan, static_cast<std::size_t>(r.entry)))];
                consume(plan, r.entry, r.slot);
            } else {
                consume(plan, r.entry, 0);
            }
        }
    }
}

void LessonStack::append(const tdaten2& plan, std::int32_t code, std::uint8_t slot, std::int32_t kind,
                         std::int32_t number, int inputKind)
{
    if (Count() >= kCapacity) {
        ShowPlainMessage(kFullMessage);
        return;
    }
    TStapelEintrag e;
    e.Code = code;
    e.Slot = slot;
    if (const TEinheit* unit = code > 0 ? plan.unit(static_cast<std::size_t>(code)) : nullptr) {
        // Clamped to 1 to 255 so that the size fits the byte of the entry.
        e.Laenge = static_cast<std::uint8_t>(std::clamp(GetUnitBlockSize(plan, static_cast<std::size_t>(code)), 1, 255));
        // Without an active input plan (0) a unit is filed under the class side, and Nummer then
        // takes its class.
        e.Art = static_cast<std::uint8_t>(inputKind > 0 ? inputKind : 1);
        e.Nummer = static_cast<std::int16_t>(e.Art == 1 ? unit->Klasse : unit->Lehrer);
    } else {
        e.Laenge = 1;
        e.Art = static_cast<std::uint8_t>(std::clamp(kind, 0, 255));
        e.Nummer = static_cast<std::int16_t>(number);
    }
    m_entries.push_back(e);
}

void LessonStack::consume(const tdaten2& plan, std::int32_t code, std::uint8_t slot)
{
    const bool isUnit = code > 0;
    const std::int32_t u = isUnit ? static_cast<std::int32_t>(FindCouplingLeadUnit(plan, static_cast<std::size_t>(code)))
                                  : code;
    int n = 0;
    int chosen = -1;
    int first = -1;
    for (int i = 0; i < Count(); ++i) {
        const std::int32_t c = m_entries[static_cast<std::size_t>(i)].Code;
        // Entries keep the code of the unit that was taken out, which need not be the lead unit,
        // so a coupled partner has to match too.
        const bool matches = c == u || (isUnit && c > 0 &&
                                        AreInSameCoupling(plan, static_cast<std::size_t>(u), static_cast<std::size_t>(c)));
        if (!matches)
            continue;
        ++n;
        if (first < 0)
            first = i;
        if (m_entries[static_cast<std::size_t>(i)].Slot == slot)
            chosen = i;
    }
    if (first < 0)
        return;
    // A unit prefers the entry taken from the slot it now goes to, otherwise the oldest match;
    // special entries take the oldest match.
    if (chosen < 0 || !isUnit)
        chosen = first;
    const int placed = isUnit ? m_gesetzt[counterIndex(static_cast<std::size_t>(u))] : 0;
    const int removed = isUnit ? m_geloescht[counterIndex(static_cast<std::size_t>(u))] : 0;
    // For a double lesson removed as two records there is one entry: after the first period 1 + 1
    // > 2 fails and it stays, after the second 2 + 1 > 2 holds and it goes. Special entries have
    // both counts at 0 and go at once.
    if (placed + n > removed)
        m_entries.erase(m_entries.begin() + chosen);
}

// Changes the plan but not m_entries; the list follows with the next Rebuild.
void LessonStack::UndoAll(tdaten2& plan) { UndoEverythingSince(plan, UndoStart); }

std::string LessonStack::Text(const tdaten2& plan, int i) const
{
    if (i < 0 || i >= Count())
        return {};
    const TStapelEintrag& e = m_entries[static_cast<std::size_t>(i)];
    const std::string slot = FormatSlotLabel(plan, e.Slot);
    if (const TEinheit* unit = e.Code > 0 ? plan.unit(static_cast<std::size_t>(e.Code)) : nullptr) {
        // A successor of 0 or the unit itself means a ring of one, which gets no asterisk.
        const bool coupled = unit->Ringnachfolger != 0 && unit->Ringnachfolger != static_cast<std::uint16_t>(e.Code);
        std::string text = coupled ? "*" : " ";
        text += PadToWidth(FormatUnitText(plan, e.Code), -10).substr(0, 10);
        text += e.Laenge < 2 ? "   " : " ab ";
        text += slot;
        if (e.Laenge > 1)
            text += " (" + std::to_string(e.Laenge) + ")";
        return text;
    }
    // Special entries are stored as the negated index into Sonderstunden, so code -3 reads element
    // 3. Code 0 and indexes beyond SonderstundenMax fall through to the plain deletion text.
    const int n = -e.Code;
    if (e.Code < 0 && n <= plan.SonderstundenMax) {
        std::string text = (std::string(plan.Sonderstunden[static_cast<std::size_t>(n)].Kuerzel) + "  ").substr(0, 8);
        const TKLRArt kind = e.Art == 2 ? EntityKind::Teachers : e.Art == 3 ? EntityKind::Rooms : EntityKind::Classes;
        text += GetEntityShortName(plan, kind, static_cast<std::size_t>(std::max<int>(e.Nummer, 0)));
        return text + "  " + slot;
    }
    return "l\xF6schen " + slot;
}

std::vector<std::string> LessonStack::Lines(const tdaten2& plan) const
{
    std::vector<std::string> lines;
    for (int i = 0; i < Count(); ++i)
        lines.push_back(Text(plan, i));
    return lines;
}

int LessonStack::NewestUnitEntry() const
{
    // Entries are appended in record order, so the first unit found from the end is the newest.
    for (int i = Count() - 1; i >= 0; --i)
        if (m_entries[static_cast<std::size_t>(i)].Code > 0)
            return i;
    return -1;
}

} // namespace korva::lessonstack
