/*
 * Edits many lesson units on a trial copy and replaces the plan only in accept. listUnits fills
 * m_lines, and the apply methods then work through the ticked lines; all but the pupil number go
 * through forEachCouplingUnit to reach the whole coupling. Without a copy m_lines stays empty, so
 * a loop over it does not reach the null pointer. Changes from several calls pile up in the same
 * copy.
 */
#include "distribution/bulk_changes_logic.h"

#include "basedata/unit_settings.h"

#include "plandata/auswahlmenge.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/plain_message.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/predicates.h"
#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"

#include <algorithm>

namespace korva {

BulkChangesLogic::BulkChangesLogic(tdaten2& plan) : m_plan(plan), m_copy(MakeTrialCopy(plan)) {}

// Defined here because the header only forward-declares tdaten2, and unique_ptr needs the complete
// type to delete the copy.
BulkChangesLogic::~BulkChangesLogic() = default;

std::string BulkChangesLogic::lineText(std::size_t u) const
{
    std::string text = FormatUnitText(*m_copy, static_cast<int>(u));
    if (m_rooms && m_copy->unit(u)->Raum != 0)
        text += "  " + GetEntityShortName(*m_copy, EntityKind::Rooms, m_copy->unit(u)->Raum);
    return text;
}

void BulkChangesLogic::listUnits(const TAuswahlMenge& chosen, bool rooms)
{
    m_lines.clear();
    // Set before the lines are built, since lineText reads it to decide on the room.
    m_rooms = rooms;
    if (!m_copy)
        return;
    for (std::size_t u = 1; u <= m_copy->EinheitenZahl; ++u)
        if (IsSetMember(u, chosen))
            m_lines.push_back({u, true, 0, lineText(u)});
}

void BulkChangesLogic::setTicked(std::size_t line, bool ticked)
{
    if (line < m_lines.size())
        m_lines[line].ticked = ticked;
}

std::size_t BulkChangesLogic::firstTickedUnit() const
{
    for (const BulkLine& l : m_lines)
        if (l.ticked && m_copy && m_copy->unit(l.unit))
            return l.unit;
    return 0;
}

// Copies the coupling ring into a list before calling f, so f can change units without affecting
// the walk that finds them. An unticked line or a missing unit yields no call at all.
template <class F>
void BulkChangesLogic::forEachCouplingUnit(const BulkLine& line, F&& f)
{
    if (!line.ticked || !m_copy || !m_copy->unit(line.unit))
        return;
    std::vector<std::size_t> ring;
    ForEachRingUnit(*m_copy, line.unit, [&](std::size_t u) { ring.push_back(u); });
    for (std::size_t u : ring)
        f(u);
}

std::string BulkChangesLogic::applyDoubles(const BulkDoubleOptions& o)
{
    if (!m_copy)
        return {};
    // Checked before any line is touched, so refused input changes nothing. The two limits are
    // compared only when both are given: minimum 2 with maximum 1 is refused, a lone maximum of 1
    // passes this test.
    if ((o.minDouble && *o.minDouble < 0) || (o.maxDouble && *o.maxDouble < 0) ||
        (o.minDouble && o.maxDouble && *o.maxDouble < *o.minDouble))
        return "Fehlerhafte Werte f\xFCr die Minimal- bzww. Maximalzahl an Doppelstunden!";
    tdaten2& p = *m_copy;
    std::string report;
    for (BulkLine& line : m_lines) {
        if (!line.ticked || !p.unit(line.unit))
            continue;
        bool failed = false;
        forEachCouplingUnit(line, [&](std::size_t u) {
            TEinheit& e = *p.unit(u);
            const std::string name = FormatUnitText(p, static_cast<int>(u));
            // Each refused property adds a report entry, but the remaining ones are still tried; a
            // single refusal in the coupling is enough to colour the line red.
            if (o.blockSize && !SetUnitBlockSize(p, u, 0, *o.blockSize)) {
                // The literal is split because a hex escape takes in every hex digit that follows,
                // and the e would join it.
                report += "\r\n" + name + " Blockgr\xF6\xDF" "e gescheitert";
                failed = true;
            }
            if (o.minDouble && e.MinDoppelstunden != *o.minDouble && !SetUnitMinDoublePeriods(p, u, 0, *o.minDouble)) {
                report += "\r\n" + name + " Mindestzahl gescheitert";
                failed = true;
            }
            if (o.maxDouble && e.MaxDoppelstunden != *o.maxDouble && !SetUnitMaxDoublePeriods(p, u, 0, *o.maxDouble)) {
                report += "\r\n" + name + " Maximalzahl gescheitert";
                failed = true;
            }
            if (o.maxPerDay && !SetUnitMaxHoursPerDay(p, u, 0, *o.maxPerDay)) {
                report += "\r\n" + name + " Maximale Stundenzahl pro Tag gescheitert";
                failed = true;
            }
            // The flags come last because they look at MaxProTag as the calls above leave it. With
            // fewer than two hours a day this flag is cleared even when separated doubles are
            // allowed.
            if (o.separatedAllowed) {
                if (*o.separatedAllowed && e.MaxProTag >= 2)
                    e.Setzflags |= kDoubleSeparatedAllowed;
                else
                    e.Setzflags &= static_cast<std::uint8_t>(~kDoubleSeparatedAllowed);
            }
            // Stored the other way round from the option: the bit forbids doubles across breaks,
            // so it is set for false and cleared for true or when MaxProTag is at most 1.
            if (o.breakAllowed) {
                if (!*o.breakAllowed && e.MaxProTag > 1)
                    e.Setzflags |= kDoubleNotAcrossBreaks;
                else
                    e.Setzflags &= static_cast<std::uint8_t>(~kDoubleNotAcrossBreaks);
            }
        });
        line.colour = failed ? 2 : 1;
    }
    return report.empty() ? std::string() : "Fehler beim \xC4ndern der Werte:\r\n" + report;
}

std::string BulkChangesLogic::applyTimeSetting(const TimeSetting& setting)
{
    for (BulkLine& line : m_lines) {
        if (!line.ticked)
            continue;
        forEachCouplingUnit(line, [&](std::size_t u) {
            m_copy->unit(u)->Zeitvorgabe = setting.flags;
            m_copy->unit(u)->ZeitvorgabeWert = setting.value;
        });
        line.colour = 1;
    }
    return {};
}

std::string BulkChangesLogic::applyFixedRoom(std::optional<std::size_t> room)
{
    if (!room || (*room != 0 && (!m_copy || !m_copy->room(*room))))
        return "Zuerst einen Raumausw\xE4hlen";
    for (BulkLine& line : m_lines) {
        if (!line.ticked || !m_copy->unit(line.unit))
            continue;
        // Only coupled units of the listed unit's own teacher get the room; units of other
        // teachers keep theirs.
        const std::uint16_t teacher = m_copy->unit(line.unit)->Lehrer;
        forEachCouplingUnit(line, [&](std::size_t u) {
            if (m_copy->unit(u)->Lehrer == teacher)
                m_copy->unit(u)->Raum = static_cast<std::uint16_t>(*room);
        });
    }
    m_rooms = true;
    // All lines are rewritten, ticked or not, because an unticked unit can sit in the coupling of
    // a ticked one.
    for (BulkLine& line : m_lines)
        if (m_copy->unit(line.unit))
            line.text = lineText(line.unit);
    return {};
}

std::string BulkChangesLogic::applyFollowingDays(std::optional<int> weight)
{
    if (!weight || *weight < 0 || *weight > 3)
        return "Bitte eine Gewichtungsstufe ausw\xE4hlen";
    for (BulkLine& line : m_lines)
        forEachCouplingUnit(line, [&](std::size_t u) { m_copy->unit(u)->Folgetage = static_cast<std::uint8_t>(*weight); });
    return {};
}

std::string BulkChangesLogic::applyPupils(int pupils)
{
    if (!m_copy)
        return {};
    for (BulkLine& line : m_lines)
        if (line.ticked && m_copy->unit(line.unit)) {
            // Clamped to fit the 8-bit field: 300 becomes 255 and -5 becomes 0. The coupling sum
            // runs afterwards so that it works with the new number.
            m_copy->unit(line.unit)->Schuelerzahl = static_cast<std::uint8_t>(std::clamp(pupils, 0, 255));
            SumCouplingPupilCounts(*m_copy, line.unit);
        }
    return {};
}

void BulkChangesLogic::updatePupilsFromEntries()
{
    if (!m_copy)
        return;
    TAuswahlMenge set;
    for (const BulkLine& line : m_lines)
        if (line.ticked)
            IncludeSetMember(line.unit, set);
    UpdatePupilCountsForSet(*m_copy, set);
}

std::pair<std::string, std::string> BulkChangesLogic::DescribeTimeSetting(const tdaten2& plan, const TimeSetting& s)
{
    if (s.flags == 0)
        return {"Keine Zeitvorgabe", {}};
    std::string first, second;
    if (s.flags & kZeitMorgens)
        first += " Vormittag";
    if (s.flags & kZeitMittags)
        first += " Mittagspause";
    if (s.flags & kZeitNachmittags)
        first += " Nachmittag";
    if (s.flags & kZeitRandstunde)
        first = "Randstunde";
    else if (s.flags & kZeitRandstundeMittags)
        first = "Rand Mittagspause";
    // Bit n-1 of the value stands for entry n, so 5 (binary 101) names entries 1 and 3; at most 16
    // entries are looked at.
    const auto names = [&](std::size_t count, auto&& nameOf) {
        std::string text;
        for (std::size_t n = 1; n <= count && n <= 16; ++n)
            if (s.value & (1u << (n - 1)))
                text += " " + nameOf(n);
        return text;
    };
    // The first matching flag wins. For the filter the value is an index into Zeitfilter, not a
    // bit mask, and an index out of range leaves the second text empty.
    if (s.flags & kZeitStunden)
        second = "M\xF6gliche Stunden: " + names(plan.StundenProTag, [&](std::size_t p) { return plan.Stunden[p].Name.str(); });
    else if (s.flags & kZeitTage)
        second = "M\xF6gliche Tage:" + names(plan.TageZahl, [&](std::size_t d) { return plan.Tage[d].Name.str(); });
    else if ((s.flags & kZeitFilter) && s.value >= 1 && s.value <= plan.ZeitfilterZahl && s.value <= kMaxZeitfilter) {
        TAuswahlMenge selection;
        TSlotSet slots = plan.Zeitfilter[s.value];
        ConvertSlotSet(plan, slots, selection, 0);
        second = DescribeSelectionSet(plan, EntityKind::Slots, selection);
    }
    return {first, second};
}

bool BulkChangesLogic::accept()
{
    // A missing copy and a failed replacement end in the same message and in false.
    if (!m_copy || !ReplacePlanWithCopy(m_plan, *m_copy)) {
        ShowPlainMessage("Zu wenig Arbeitsspeicher!");
        return false;
    }
    return true;
}

} // namespace korva
