/*
 * Turns the period kinds in `Stundenart` into slot numbers and the tables that follow from them,
 * and holds the helpers that read those tables. RenumberSlots is the centre: it derives the counts
 * and both directions of the slot mapping from the kinds, then has BuildSlotSequence put the slots
 * in day order. SetDefaultWeek fills the kinds and ends in the same path. The noon bounds, the
 * half-day test and the labels only read the result, so they are right only once the numbering
 * matches the kinds.
 */
#include "plandata/week_grid.h"

#include "plandata/program_state.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

namespace {

// Days count from 1, so entry 0 is an empty filler.
const char* const kDayShort[] = {"", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
const char* const kDayName[] = {"", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};

// Decides whether a period is numbered in the given pass. The two passes exclude each other, so no
// period can get two slots.
bool hasSlot(std::uint8_t kind, bool morningPass)
{
    if (morningPass)
        return (kind & kStundenartVormittag) != 0;
    // A morning period that also carries the lunch-break bit was numbered in the morning pass.
    return (kind & kStundenartVormittag) == 0 && (kind & (kStundenartNachmittag | kStundenartMittagspause)) != 0;
}

} // namespace

// The kinds are the real input here: RenumberSlots derives the day and period counts and the
// morning ends again from them. Saturday is set to unused throughout, so its `Vormittagsende` ends
// up 0 despite the 6 written first.
void SetDefaultWeek(tdaten2& plan)
{
    plan.StundenProTag = 10;
    plan.TageZahl = 5;
    plan.MorgenStundenMax = 6;
    for (std::size_t day = 1; day <= kMaxTage; ++day) {
        TTag& tag = plan.Tage[day];
        tag.Kuerzel = kDayShort[day];
        tag.Name = kDayName[day];
        tag.Vormittagsende = 6;
        tag.Pausen = 0;
        for (std::size_t period = 1; period <= kMaxStunden; ++period) {
            std::uint8_t kind = kStundenartUnbenutzt;
            if (day <= 5 && period <= 6)
                kind = kStundenartVormittag;
            else if (day <= 5 && period <= 10)
                kind = kStundenartNachmittag;
            plan.Stundenart[day][period] = kind;
        }
    }
    // Minutes since midnight. The periods follow each other without a break, so the tenth ends at
    // 930, which is 15:30.
    std::uint16_t begin = 480;
    for (std::size_t period = 1; period <= 10; ++period) {
        TStunde& stunde = plan.Stunden[period];
        stunde.Kuerzel = std::to_string(period);
        stunde.Name = std::to_string(period);
        stunde.Beginn = begin;
        stunde.Ende = static_cast<std::uint16_t>(begin + 45);
        begin = stunde.Ende;
    }
    // Must come after the kinds are filled. The result is slots 1 to 30 for the mornings and 31 to
    // 50 for the afternoons.
    RenumberSlots(plan);
    for (std::size_t slot = 1; slot <= kMaxSlots; ++slot) {
        plan.SlotVorgaben[slot].Gewicht = 1;
        plan.SlotVorgaben[slot].Bedarf = 0;
    }
}

// Slot numbers are not stable across calls: making one more period a morning period shifts all
// slots after it. Whatever is stored by slot number has to be carried over by the caller.
void RenumberSlots(tdaten2& plan)
{
    plan.MorgenStundenMax = 0;
    // Cleared first because 0 marks a pair without a slot, which the clean-up loop below relies
    // on.
    plan.SlotNummer = {};
    plan.SlotTag.fill(0);
    plan.SlotStunde.fill(0);
    std::uint16_t counter = 0;
    std::uint16_t lastDay = 0;
    std::uint16_t lastPeriod = 0;
    // The counter runs on from the morning pass into the other one, so every morning slot is
    // numbered below every other slot. TestClassHalfDayFlag depends on this.
    for (bool morningPass : {true, false}) {
        for (std::uint8_t day = 1; day <= kMaxTage; ++day) {
            std::uint8_t morningEnd = 0;
            for (std::uint8_t period = 1; period <= kMaxStunden; ++period) {
                if (!hasSlot(plan.Stundenart[day][period], morningPass))
                    continue;
                ++counter;
                plan.SlotNummer[day][period] = static_cast<std::uint8_t>(counter);
                plan.SlotStunde[counter] = period;
                plan.SlotTag[counter] = day;
                lastDay = std::max<std::uint16_t>(lastDay, day);
                lastPeriod = std::max<std::uint16_t>(lastPeriod, period);
                // Periods are visited in ascending order, so the last assignment is the day's
                // latest morning period; a day without any keeps 0.
                morningEnd = period;
            }
            if (morningPass) {
                plan.Tage[day].Vormittagsende = morningEnd;
                plan.MorgenStundenMax = std::max<std::uint16_t>(plan.MorgenStundenMax, morningEnd);
            }
        }
        if (morningPass)
            plan.MorgenSlotZahl = counter;
    }
    // Kinds that matched neither pass are reset to unused, so that `Stundenart` and `SlotNummer`
    // agree on which pairs exist.
    for (std::size_t day = 1; day <= kMaxTage; ++day)
        for (std::size_t period = 1; period <= kMaxStunden; ++period)
            if (plan.SlotNummer[day][period] == 0)
                plan.Stundenart[day][period] = kStundenartUnbenutzt;
    plan.SlotZahl = counter;
    plan.StundenProTag = lastPeriod;
    plan.TageZahl = lastDay;
    // Needs the day and period counts set just before, since they bound its loops.
    BuildSlotSequence(plan);
    // Two thirds of the day length, rounded to the nearest whole number: 10 periods give 21 / 3 =
    // 7, 8 periods give 17 / 3 = 5.
    plan.MaxTagesspanne = static_cast<std::uint16_t>((2 * plan.StundenProTag + 1) / 3);
}

// Leaves the slot numbers alone and visits only days up to `TageZahl`. Unlike in RenumberSlots the
// maximum starts at 1, so it stays at least 1 even when no day has a morning period.
void UpdateMorningHours(tdaten2& plan)
{
    plan.MorgenStundenMax = 1;
    for (std::size_t day = 1; day <= std::min<std::size_t>(plan.TageZahl, kMaxTage); ++day) {
        std::uint8_t morningEnd = 0;
        for (std::uint8_t period = 1; period <= kMaxStunden; ++period)
            if (plan.Stundenart[day][period] & kStundenartVormittag)
                morningEnd = period;
        plan.Tage[day].Vormittagsende = morningEnd;
        plan.MorgenStundenMax = std::max<std::uint16_t>(plan.MorgenStundenMax, morningEnd);
    }
}

// In the default week the sequence starts 1 to 6, 31 to 34, 7 to 12: Monday's morning, Monday's
// afternoon, then Tuesday's morning. Entries after the last slot stay 0.
void BuildSlotSequence(tdaten2& plan)
{
    plan.SlotChronologisch.fill(0);
    std::size_t next = 1;
    for (std::size_t day = 1; day <= std::min<std::size_t>(plan.TageZahl, kMaxTage); ++day)
        for (std::size_t period = 1; period <= std::min<std::size_t>(plan.StundenProTag, kMaxStunden); ++period)
            if (const std::uint8_t slot = plan.SlotNummer[day][period]; slot != 0 && next <= kMaxSlots)
                plan.SlotChronologisch[next++] = slot;
}

// Works upwards, because each period is checked against the already corrected end of the one
// before. A begin at or after that end is kept, so existing gaps survive. With period 2 ending at
// 570, the break bit set and period 3 empty, period 3 becomes 585 to 630.
std::uint16_t NormalizeHourTimes(tdaten2& plan)
{
    const std::size_t periods = std::min<std::size_t>(plan.StundenProTag, kMaxStunden);
    for (std::size_t p = 1; p <= periods; ++p) {
        TStunde& stunde = plan.Stunden[p];
        if (p == 1) {
            if (stunde.Beginn == 0)
                stunde.Beginn = 480;
        } else if (stunde.Beginn < plan.Stunden[p - 1].Ende) {
            stunde.Beginn = plan.Stunden[p - 1].Ende;
            // The period table is shared by all days, so day 1's breaks stand for the week.
            if (plan.Tage[1].Pausen & (1u << (p - 1)))
                stunde.Beginn = static_cast<std::uint16_t>(stunde.Beginn + 15);
        }
        if (stunde.Ende <= stunde.Beginn)
            stunde.Ende = static_cast<std::uint16_t>(stunde.Beginn + 45);
    }
    return periods == 0 ? 0 : plan.Stunden[periods].Ende;
}

// A fixed lunch break applies to all days alike; it counts only when its minimum is set and its
// maximum is not below it. Otherwise a day whose morning ends at period 6 gets 6 and 7.
NoonBounds NoonBoundsOf(const tdaten2& plan)
{
    const bool fixed = plan.MittagspauseMin != 0 && plan.MittagspauseMax >= plan.MittagspauseMin;
    NoonBounds bounds;
    for (std::size_t day = 1; day <= std::min<std::size_t>(plan.TageZahl, kMaxTage); ++day) {
        if (fixed) {
            bounds.lastMorning[day] = static_cast<std::uint8_t>(plan.MittagspauseMin);
            bounds.firstAfternoon[day] = static_cast<std::uint8_t>(plan.MittagspauseMax);
        } else {
            bounds.lastMorning[day] = plan.Tage[day].Vormittagsende;
            bounds.firstAfternoon[day] = static_cast<std::uint8_t>(plan.Tage[day].Vormittagsende + 1);
        }
    }
    return bounds;
}

// Stores a copy in the program state, which does not follow later changes of the grid; call it
// again after those.
void SetNoonBounds(tdaten2& plan)
{
    const NoonBounds bounds = NoonBoundsOf(plan);
    programState().NoonLastMorning = bounds.lastMorning;
    programState().NoonFirstAfternoon = bounds.firstAfternoon;
}

// An unknown class yields false. The slot itself is not checked, and 0 would count as morning.
bool TestClassHalfDayFlag(const tdaten2& plan, std::size_t klasse, std::size_t slot)
{
    const tkla2* k = plan.schoolClass(klasse);
    if (!k)
        return false;
    return (k->Klassenflags & (slot <= plan.MorgenSlotZahl ? ClassFlag::GapsMorning : ClassFlag::GapsAfternoon)) != 0;
}

// The first cut covers the day name together with its blank, so a day name of 8 or more characters
// loses the blank and runs straight into the period name.
std::string FormatSlotLabel(const tdaten2& plan, std::size_t slot)
{
    if (!plan.isValidSlot(slot))
        return "?";
    std::string text = plan.Tage[plan.SlotTag[slot]].Kuerzel + " ";
    text.resize(std::min<std::size_t>(text.size(), 8));
    text += plan.Stunden[plan.SlotStunde[slot]].Kuerzel;
    text.resize(std::min<std::size_t>(text.size(), 15));
    return text;
}

// Only the joined text is cut, so a long day name takes room from the period name.
std::string FormatSlotShortLabel(const tdaten2& plan, std::size_t slot)
{
    if (!plan.isValidSlot(slot))
        return "?";
    std::string text = plan.Tage[plan.SlotTag[slot]].Kuerzel + plan.Stunden[plan.SlotStunde[slot]].Kuerzel;
    text.resize(std::min<std::size_t>(text.size(), 14));
    return text;
}

} // namespace korva
