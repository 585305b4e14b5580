#include "automatic/completion_search.h"

#include "automatic/completion_search_state.h"

#include "placement/place_unit.h"
#include "placement/problem_texts.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/lesson_forms.h"
#include "plandata/plan_entries.h"
#include "plandata/program_state.h"
#include "plandata/slot_access.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <chrono>
#include <deque>
#include <functional>
#include <random>

namespace korva::completion {

namespace {

// Class flags: gaps allowed in the morning, in the afternoon; a pseudo class.

// Problems that lessons of the search cause and that taking them out can remove: the
// resources at the slot, and the rules of the unit's own other lessons on the day.
constexpr TSetzProbleme kResourceBits = SetzTest::Klassen | SetzTest::Lehrer | SetzTest::Raeume |
                                        SetzTest::PseudoBelegt | SetzProblem::Echtzeit | SetzProblem::FixraumBelegt |
                                        SetzProblem::LehrerraumBelegt | SetzProblem::FreierRaumZuKlein |
                                        SetzProblem::GruppeZuKlein | SetzProblem::KeinFachraum |
                                        SetzProblem::KeinLehrerraum | SetzProblem::StammraumBelegt |
                                        SetzProblem::KeinEinheitlicherRaum;
constexpr TSetzProbleme kRoomBits = kResourceBits & ~(SetzTest::Klassen | SetzTest::Lehrer | SetzTest::PseudoBelegt |
                                                      SetzProblem::Echtzeit);
constexpr TSetzProbleme kOwnDayBits = SetzTest::StundenProTag | SetzTest::Doppelstundeneinheiten |
                                      SetzTest::GetrennteDoppel | SetzTest::ZuvieleDoppel | SetzTest::ZuwenigDoppel |
                                      SetzTest::EinTag | SetzTest::Folgetage | SetzProblem::Folgetag |
                                      SetzProblem::EinzelDoppel;

// The search's own bit: the lesson would take a day that one of its teachers needs free (the
// teacher's number of free days, `FreieTage`). The teacher's lessons of another day stand in its way.
constexpr TSetzProbleme kNeededFreeDay = TSetzProbleme{1} << 50;
// What taking out lessons of the search can mend.
constexpr TSetzProbleme kMovableBits = kResourceBits | kOwnDayBits | kNeededFreeDay;

// Weights of a slot's cost.
constexpr long kTakeOutCost = 100;
constexpr long kWeightCost = 25;
constexpr long kGapCost = 150;
// Free periods between a teacher's lessons only count as a wish: a plan with them is complete.
constexpr long kTeacherGapCost = 60;
constexpr long kAfternoonCost = 12;
constexpr long kBesideOwnGain = 40;
constexpr std::size_t kTabuIterations = 12;
constexpr int kStuckAttempts = 3;
constexpr std::size_t kGapKickInterval = 500;
constexpr std::size_t kWeightDecayInterval = 5000;
constexpr int kLeftRetries = 3;
// Iterations without a better state after which the search starts again from its best state,
// shaken up; the shake takes out this many lessons around each open one.
constexpr std::size_t kRestartIterations = 4000;
constexpr int kShakeLessons = 6;
// Rules that hold whatever the other lessons do: a slot breaking one of them is closed for good.
constexpr TSetzProbleme kFixedRuleBits = SetzTest::Zeitvorgabe | SetzTest::FreieTage | SetzTest::Block |
                                         SetzTest::Wochenstunden;

} // namespace

std::size_t CompletionSearch::leadOf(std::size_t unit) const { return unit < m_lead.size() ? m_lead[unit] : 0; }

bool CompletionSearch::isForbidden(std::size_t id, std::size_t slot) const
{
    const std::size_t unit = m_lessons[id].unit;
    return std::any_of(m_settings.forbidden.begin(), m_settings.forbidden.end(),
                       [&](const auto& f) { return f.second == slot && leadOf(f.first) == unit; });
}

TSetzProbleme CompletionSearch::test(std::size_t id, std::size_t slot, bool stopAtFirst)
{
    ++m_work;
    if (isForbidden(id, slot))
        return kInvalidSlotTest;
    TProblemFeld feld;
    const TSetzTestFlags tests =
        m_rings[id].excludedSubject ? m_settings.tests : m_settings.tests & ~TSetzTestFlags{SetzTest::Ausschlussfaecher};
    TSetzProbleme bits = TestUnitAtSlot(m_plan, stopAtFirst, tests, m_lessons[id].unit,
                                        static_cast<std::uint8_t>(slot), feld, false, m_settings.rules);
    if ((bits == 0 || !stopAtFirst) && bits != kInvalidSlotTest && breaksNeededFreeDays(id, slot))
        bits |= kNeededFreeDay;
    return bits;
}

bool CompletionSearch::breaksNeededFreeDays(std::size_t id, std::size_t slot) const
{
    const std::size_t day = m_plan.SlotTag[slot];
    for (std::size_t t : m_rings[id].teachers) {
        if (t >= m_keepsFreeDays.size() || !m_keepsFreeDays[t])
            continue;
        TAuswahlMenge days;
        // Exactly as many free days left as needed, and this is one of them.
        if (CheckTeacherFreeDays(m_plan, t, days) == 1 && IsSetMember(day, days))
            return true;
    }
    return false;
}

bool CompletionSearch::addFreeDayBlockers(std::size_t id, std::size_t slot, std::vector<int>& blockers)
{
    const std::size_t day = m_plan.SlotTag[slot];
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    const std::size_t periods = std::min<std::size_t>(m_plan.StundenProTag, kMaxStunden);
    for (std::size_t t : m_rings[id].teachers) {
        if (t >= m_keepsFreeDays.size() || !m_keepsFreeDays[t])
            continue;
        TAuswahlMenge freeDays;
        if (CheckTeacherFreeDays(m_plan, t, freeDays) != 1 || !IsSetMember(day, freeDays))
            continue;
        // The teacher's lightest other day whose lessons are all the search's goes free instead.
        std::vector<int> best;
        for (std::size_t d = 1; d <= days; ++d) {
            if (d == day)
                continue;
            std::vector<int> lessons;
            bool movable = true;
            for (std::size_t p = 1; p <= periods && movable; ++p) {
                const std::size_t s = slots::slotOf(m_plan, d, static_cast<int>(p));
                const int entry = s != 0 ? slots::teacherEntryValue(m_plan, t, s) : 0;
                if (entry <= 0)
                    continue;
                const std::size_t lead = leadOf(static_cast<std::size_t>(entry));
                const int owner = lead ? lessonAt(lead, s) : -1;
                if (owner < 0 || static_cast<std::size_t>(owner) == id)
                    movable = false;
                else if (std::find(lessons.begin(), lessons.end(), owner) == lessons.end())
                    lessons.push_back(owner);
            }
            if (movable && !lessons.empty() && (best.empty() || lessons.size() < best.size()))
                best = lessons;
        }
        if (best.empty())
            return false;
        for (int b : best)
            if (std::find(blockers.begin(), blockers.end(), b) == blockers.end())
                blockers.push_back(b);
    }
    return true;
}

RingInfo CompletionSearch::ringInfo(std::size_t unit) const
{
    RingInfo info;
    ForEachRingUnit(m_plan, unit, [&](std::size_t r) {
        const TEinheit& e = *m_plan.unit(r);
        if (m_plan.teacher(e.Lehrer))
            addOnce(info.teachers, e.Lehrer);
        if (m_plan.schoolClass(e.Klasse))
            addOnce(info.classes, e.Klasse);
        if (m_plan.room(e.Raum))
            addOnce(info.rooms, e.Raum);
        if (const TFachraumgruppe* g = m_plan.subjectRoomGroup(e.Fachraumgruppe))
            for (std::size_t i = 1; i <= std::min<std::size_t>(g->Anzahl, 16); ++i)
                if (m_plan.room(g->Raeume[i]))
                    addOnce(info.rooms, g->Raeume[i]);
    });
    return info;
}

void CompletionSearch::collectLessons(const TAuswahlMenge& units)
{
    const std::size_t count = m_plan.EinheitenZahl;
    m_lead.assign(count + 1u, 0);
    for (std::size_t u = 1; u <= std::min<std::size_t>(m_plan.LeiteinheitenZahl, count); ++u)
        ForEachRingUnit(m_plan, u, [&](std::size_t r) {
            if (m_lead[r] == 0)
                m_lead[r] = static_cast<std::uint16_t>(u);
        });
    m_at.assign((m_plan.LeiteinheitenZahl + 1u) * (kMaxSlots + 1), -1);
    m_unitLessons.assign(m_plan.LeiteinheitenZahl + 1u, {});
    // Only a ring with a subject that excludes another or is excluded can meet the test of
    // excluded subjects; it weighs much in every slot test, so the others leave it out.
    std::vector<bool> excluded(m_plan.FaecherZahl + 1u, false);
    for (std::size_t f = 1; f <= m_plan.FaecherZahl; ++f)
        if (const TFach* subject = m_plan.subject(f); subject && !IsSetEmpty(subject->Kollisionsfaecher)) {
            excluded[f] = true;
            for (std::size_t g = 1; g <= m_plan.FaecherZahl; ++g)
                if (IsSetMember(g, subject->Kollisionsfaecher))
                    excluded[g] = true;
        }
    for (std::size_t u = 1; u <= std::min<std::size_t>(m_plan.LeiteinheitenZahl, count); ++u) {
        const TEinheit* e = m_plan.unit(u);
        if (!IsSetMember(u, units) || !e)
            continue;
        const int length = std::max(1, static_cast<int>(e->Blockgroesse));
        const int open = std::max(0, static_cast<int>(e->Wochenstunden) - static_cast<int>(e->Verplant));
        m_openHours += open;
        // What does not fill a whole block is one shorter block, as placing by hand makes it
        // (7 hours in blocks of 3: 3 + 3 + 1).
        const int lessons = open / length + (open % length != 0 ? 1 : 0);
        for (int i = 0; i < lessons; ++i) {
            Lesson lesson;
            lesson.unit = static_cast<std::uint16_t>(u);
            lesson.shorter = i == open / length;
            lesson.length = static_cast<std::uint8_t>(lesson.shorter ? open % length : length);
            m_unitLessons[u].push_back(m_lessons.size());
            m_lessons.push_back(lesson);
            m_rings.push_back(ringInfo(u));
            ForEachRingUnit(m_plan, u, [&](std::size_t r) {
                const std::size_t f = m_plan.unit(r)->Fach;
                m_rings.back().excludedSubject = m_rings.back().excludedSubject || (f < excluded.size() && excluded[f]);
            });
        }
    }
    // A teacher's free days are kept where they still can be; where the teacher's own locks and
    // lessons already make it impossible, placing reports it to the pool instead.
    m_changedUnits.assign(m_plan.LeiteinheitenZahl + 1u, true);
    m_changedClassDays.assign(m_plan.KlassenZahl + 1u, ~0u);
    m_changedTeacherDays.assign(m_plan.LehrerZahl + 1u, ~0u);
    m_classGaps.assign((m_plan.KlassenZahl + 1u) * (kMaxTage + 1), 0);
    m_classGapsStale.assign(m_plan.KlassenZahl + 1u, ~0u);
    m_keepsFreeDays.assign(m_plan.LehrerZahl + 1u, false);
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t) {
        TAuswahlMenge days;
        m_keepsFreeDays[t] = m_plan.teacher(t) && m_plan.teacher(t)->FreieTage > 0 && CheckTeacherFreeDays(m_plan, t, days) != 2;
    }
    for (std::size_t s = 1; s <= std::min<std::size_t>(m_plan.SlotZahl, kMaxSlots); ++s)
        if (m_plan.isValidSlot(s))
            m_starts.push_back(s);
    m_gapFreeMorning.assign(m_plan.KlassenZahl + 1u, false);
    m_gapFreeAfternoon.assign(m_plan.KlassenZahl + 1u, false);
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k) {
        const tkla2* c = m_plan.schoolClass(k);
        if (!c || !IsGradeClass(m_plan, k) || (c->Klassenflags & ClassFlag::Pseudo))
            continue;
        m_gapFreeMorning[k] = (c->Klassenflags & ClassFlag::GapsMorning) == 0;
        m_gapFreeAfternoon[k] = (c->Klassenflags & ClassFlag::GapsAfternoon) == 0;
    }
}

std::vector<std::size_t> CompletionSearch::blockSlots(std::size_t slot, int length) const
{
    std::vector<std::size_t> list;
    forEachBlockSlot(slot, length, [&](std::size_t s) { list.push_back(s); });
    return list;
}

std::uint32_t CompletionSearch::blockPeriods(std::size_t slot, int length) const
{
    std::uint32_t periods = 0;
    forEachBlockSlot(slot, length, [&](std::size_t s) { periods |= 1u << m_plan.SlotStunde[s]; });
    return periods;
}

bool CompletionSearch::place(std::size_t id, std::size_t slot)
{
    m_work += 2; // a placing and its taking out weigh about two slot tests
    Lesson& lesson = m_lessons[id];
    bool ok = false;
    {
        // The caller places the result as its own steps: the ring must not fill with what the
        // search tried.
        UndoRecordingPause pause;
        ok = PlaceUnitBlock(m_plan, lesson.unit, slot, lesson.length, CurrentUndoPosition(), kPlacePool, true, m_settings.rules);
    }
    const std::vector<std::size_t> block = blockSlots(slot, lesson.length);
    classDaysChanged(id, slot);
    if (!ok) {
        // Without undo records a refused block is not taken back by the placing layer.
        for (std::size_t s : block)
            if (IsUnitPlacedAt(m_plan, lesson.unit, s) && lessonAt(lesson.unit, s) < 0)
                RemoveUnitFromSlot(m_plan, lesson.unit, s);
        return false;
    }
    lesson.slot = static_cast<std::uint8_t>(slot);
    lesson.stamp = ++m_stamp;
    for (std::size_t s : block)
        lessonAt(lesson.unit, s) = static_cast<int>(id);
    markChanged(id, slot);
    if (m_findings)
        m_findings->changed(m_rings[id].teachers, m_rings[id].classes, lesson.unit);
    return true;
}

void CompletionSearch::markChanged(std::size_t id, std::size_t slot)
{
    if (m_checking)
        return;
    const std::uint32_t day = 1u << m_plan.SlotTag[slot];
    m_changedUnits[m_lessons[id].unit] = true;
    for (std::size_t k : m_rings[id].classes)
        m_changedClassDays[k] |= day;
    for (std::size_t t : m_rings[id].teachers)
        m_changedTeacherDays[t] |= day;
}

bool CompletionSearch::mayHaveChanged(std::size_t id) const
{
    const Lesson& lesson = m_lessons[id];
    if (m_changedUnits[lesson.unit] || m_plan.unit(lesson.unit)->Bedingung != 0)
        return true;
    const std::uint32_t day = 1u << m_plan.SlotTag[lesson.slot];
    return std::any_of(m_rings[id].classes.begin(), m_rings[id].classes.end(),
                       [&](std::size_t k) { return (m_changedClassDays[k] & day) != 0; }) ||
           std::any_of(m_rings[id].teachers.begin(), m_rings[id].teachers.end(),
                       [&](std::size_t t) { return (m_changedTeacherDays[t] & day) != 0; });
}

void CompletionSearch::takeOut(std::size_t id)
{
    Lesson& lesson = m_lessons[id];
    if (lesson.slot == 0)
        return;
    for (std::size_t s : blockSlots(lesson.slot, lesson.length)) {
        if (lessonAt(lesson.unit, s) != static_cast<int>(id))
            continue;
        lessonAt(lesson.unit, s) = -1;
        // A lesson the user took away meanwhile is not there to take out.
        if (IsUnitPlacedAt(m_plan, lesson.unit, s))
            RemoveUnitFromSlot(m_plan, lesson.unit, s);
    }
    markChanged(id, lesson.slot);
    classDaysChanged(id, lesson.slot);
    if (m_findings)
        m_findings->changed(m_rings[id].teachers, m_rings[id].classes, lesson.unit);
    lesson.slot = 0;
}

bool CompletionSearch::collectBlockers(std::size_t id, std::size_t slot, TSetzProbleme bits, std::vector<int>& blockers)
{
    const Lesson& lesson = m_lessons[id];
    const RingInfo& ring = m_rings[id];
    blockers.clear();
    const auto addOwner = [&](int entry, std::size_t s) {
        if (entry <= 0)
            return entry == 0;
        const std::size_t lead = leadOf(static_cast<std::size_t>(entry));
        const int owner = lead ? lessonAt(lead, s) : -1;
        if (owner < 0)
            return false; // a lesson the search did not place
        if (std::find(blockers.begin(), blockers.end(), owner) == blockers.end())
            blockers.push_back(owner);
        return true;
    };
    const std::vector<std::size_t> block = blockSlots(slot, lesson.length);
    for (std::size_t s : block) {
        if (bits & (SetzTest::Lehrer | SetzProblem::Echtzeit))
            for (std::size_t t : ring.teachers)
                if (!addOwner(slots::teacherEntryValue(m_plan, t, s), s))
                    return false;
        if (bits & (SetzTest::Klassen | SetzTest::PseudoBelegt))
            for (std::size_t k : ring.classes)
                if (!addOwner(slots::classEntryValue(m_plan, k, s), s))
                    return false;
        if (bits & kRoomBits) {
            // One room of those it may use is enough: the cheapest lesson of the search in one.
            int cheapest = -1;
            for (std::size_t r : ring.rooms) {
                const TRaumbelegung* occ = slots::roomOccupation(m_plan, r, s);
                if (!occ || occ->Anzahl == 0 || occ->Lehrer <= 0)
                    continue;
                const int entry = slots::teacherEntryValue(m_plan, static_cast<std::size_t>(occ->Lehrer), s);
                const std::size_t lead = entry > 0 ? leadOf(static_cast<std::size_t>(entry)) : 0;
                const int owner = lead ? lessonAt(lead, s) : -1;
                if (owner >= 0 && static_cast<std::size_t>(owner) != id &&
                    (cheapest < 0 || m_lessons[owner].weight < m_lessons[cheapest].weight))
                    cheapest = owner;
            }
            if (cheapest >= 0 && std::find(blockers.begin(), blockers.end(), cheapest) == blockers.end())
                blockers.push_back(cheapest);
        }
    }
    if (bits & kOwnDayBits) {
        // The unit's own lessons on the day and its neighbours decide these rules.
        const std::size_t day = m_plan.SlotTag[slot];
        for (std::size_t other : m_unitLessons[lesson.unit]) {
            const Lesson& l = m_lessons[other];
            if (other == id || l.slot == 0 || l.unit != lesson.unit)
                continue;
            const std::size_t d = m_plan.SlotTag[l.slot];
            if ((d == day || d + 1 == day || d == day + 1) &&
                std::find(blockers.begin(), blockers.end(), static_cast<int>(other)) == blockers.end())
                blockers.push_back(static_cast<int>(other));
        }
    }
    if ((bits & kNeededFreeDay) && !addFreeDayBlockers(id, slot, blockers))
        return false;
    return !blockers.empty();
}

int CompletionSearch::classDayGaps(std::size_t klasse, std::size_t day, std::uint32_t extra, std::uint32_t without) const
{
    std::uint32_t morning = 0;
    std::uint32_t afternoon = 0;
    const std::size_t periods = std::min<std::size_t>(m_plan.StundenProTag, kMaxStunden);
    for (std::size_t p = 1; p <= periods; ++p) {
        const std::size_t s = slots::slotOf(m_plan, day, static_cast<int>(p));
        if (s == 0)
            continue;
        const bool busy = (extra >> p & 1u) || (!(without >> p & 1u) && slots::classEntryValue(m_plan, klasse, s) > 0);
        if (busy)
            (s <= m_plan.MorgenSlotZahl ? morning : afternoon) |= 1u << p;
    }
    const auto holes = [](std::uint32_t mask) {
        if (mask == 0)
            return 0;
        const int first = std::countr_zero(mask);
        const int last = 31 - std::countl_zero(mask);
        return (last - first + 1) - std::popcount(mask);
    };
    return (m_gapFreeMorning[klasse] ? holes(morning) : 0) + (m_gapFreeAfternoon[klasse] ? holes(afternoon) : 0);
}

// Free periods of the teacher on the day between the first and the last lesson, with the
// periods of `extra` as lessons.
int CompletionSearch::teacherDayGaps(std::size_t teacher, std::size_t day, std::uint32_t extra, std::uint32_t without) const
{
    std::uint32_t busy = extra;
    const std::size_t periods = std::min<std::size_t>(m_plan.StundenProTag, kMaxStunden);
    for (std::size_t p = 1; p <= periods; ++p)
        if (const std::size_t s = slots::slotOf(m_plan, day, static_cast<int>(p));
            s != 0 && !(without >> p & 1u) && slots::teacherEntryValue(m_plan, teacher, s) > 0)
            busy |= 1u << p;
    if (busy == 0)
        return 0;
    return (31 - std::countl_zero(busy)) - std::countr_zero(busy) + 1 - std::popcount(busy);
}

int CompletionSearch::teacherGapDelta(std::size_t id, std::size_t slot) const
{
    const std::size_t day = m_plan.SlotTag[slot];
    const std::uint32_t extra = blockPeriods(slot, m_lessons[id].length);
    int delta = 0;
    for (std::size_t t : m_rings[id].teachers)
        delta += teacherDayGaps(t, day, extra) - teacherDayGaps(t, day, 0);
    return delta;
}

int CompletionSearch::gapDelta(std::size_t id, std::size_t slot) const
{
    const Lesson& lesson = m_lessons[id];
    const std::size_t day = m_plan.SlotTag[slot];
    const std::uint32_t extra = blockPeriods(slot, lesson.length);
    int delta = 0;
    for (std::size_t k : m_rings[id].classes)
        if (m_gapFreeMorning[k] || m_gapFreeAfternoon[k])
            delta += classDayGaps(k, day, extra) - classDayGapsNow(k, day);
    return delta;
}

void CompletionSearch::classDaysChanged(std::size_t id, std::size_t slot)
{
    const std::uint32_t day = 1u << m_plan.SlotTag[slot];
    for (std::size_t k : m_rings[id].classes)
        m_classGapsStale[k] |= day;
}

void CompletionSearch::countClassGapsAgain() const
{
    std::fill(m_classGapsStale.begin(), m_classGapsStale.end(), ~0u);
}

int CompletionSearch::classDayGapsNow(std::size_t klasse, std::size_t day) const
{
    int& kept = m_classGaps[klasse * (kMaxTage + 1) + day];
    if (m_classGapsStale[klasse] >> day & 1u) {
        m_classGapsStale[klasse] &= ~(1u << day);
        const int now = m_gapFreeMorning[klasse] || m_gapFreeAfternoon[klasse] ? classDayGaps(klasse, day, 0) : 0;
        m_classGapsSum += now - kept;
        kept = now;
    }
    return kept;
}

int CompletionSearch::totalGaps() const
{
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        if (m_classGapsStale[k] != 0) {
            for (std::size_t d = 1; d <= days; ++d)
                classDayGapsNow(k, d);
            m_classGapsStale[k] = 0;
        }
#ifndef NDEBUG
    int counted = 0;
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        if (m_gapFreeMorning[k] || m_gapFreeAfternoon[k])
            for (std::size_t d = 1; d <= days; ++d)
                counted += classDayGaps(k, d, 0);
    assert(counted == m_classGapsSum);
#endif
    return m_classGapsSum;
}

int CompletionSearch::placedHours() const
{
    int hours = 0;
    for (const Lesson& l : m_lessons)
        hours += l.slot != 0 ? l.length : 0;
    return hours;
}

// One lesson from the queue: to its cheapest slot, taking out what stands in the way.
CompletionSearch::StepResult CompletionSearch::step(std::size_t id)
{
    Lesson& lesson = m_lessons[id];
    bool refused = false;
    struct Candidate {
        long cost;
        std::size_t slot;
    };
    std::vector<Candidate> candidates;
    std::vector<int> blockers;
    for (std::size_t s : m_starts) {
        // Not back at once to the slot it was just taken from: two lessons that want the same
        // slot would take it from each other for ever.
        if (lesson.tabuSlot == s && m_iteration < lesson.tabuUntil) {
            refused = true;
            continue;
        }
        TSetzProbleme bits = test(id, s, true);
        long cost = 0;
        if (bits != 0) {
            if (bits == kInvalidSlotTest)
                continue;
            bits = test(id, s, false);
            if ((bits & ~kMovableBits) != 0 || !collectBlockers(id, s, bits, blockers))
                continue;
            // Lessons taken out more often than this one keep their places: the hard ones stay.
            if (!lesson.closingGap &&
                std::any_of(blockers.begin(), blockers.end(), [&](int b) { return m_lessons[b].weight >= lesson.weight; })) {
                refused = true;
                continue;
            }
            for (int b : blockers)
                cost += kTakeOutCost + kWeightCost * m_lessons[b].weight;
        }
        cost += kGapCost * gapDelta(id, s) + kTeacherGapCost * teacherGapDelta(id, s);
        if (s > m_plan.MorgenSlotZahl)
            cost += kAfternoonCost;
        // A unit that still needs days of several hours builds them beside its own lessons.
        if (const TEinheit* e = m_plan.unit(lesson.unit);
            e->MinDoppelstunden > 0 && lesson.length == 1 && IsUnitPlacedNextTo(m_plan, s, lesson.unit))
            cost -= kBesideOwnGain;
        cost += m_plan.SlotStunde[s];
        cost += static_cast<long>(m_rng() % 30);
        candidates.push_back({cost, s});
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.cost != b.cost ? a.cost < b.cost : a.slot < b.slot;
    });
    // The cheapest few are tried: taking out what the test named may not be all that is in the way.
    for (std::size_t c = 0; c < std::min<std::size_t>(candidates.size(), 3); ++c) {
        const std::size_t s = candidates[c].slot;
        std::vector<std::pair<int, std::uint8_t>> removed;
        TSetzProbleme bits = test(id, s, false);
        if (bits != 0 && collectBlockers(id, s, bits, blockers)) {
            for (int b : blockers) {
                removed.emplace_back(b, m_lessons[b].slot);
                takeOut(static_cast<std::size_t>(b));
            }
            bits = test(id, s, true);
        }
        if (bits == 0 && place(id, s)) {
            for (const auto& [b, old] : removed) {
                Lesson& out = m_lessons[b];
                ++out.weight;
                out.tabuSlot = old;
                out.tabuUntil = m_iteration + kTabuIterations;
                m_queue.push_front(static_cast<std::size_t>(b));
                ++m_takenOut;
            }
            lesson.stuck = 0;
            lesson.closingGap = false;
            return StepResult::Placed;
        }
        // Put back what was taken out; nothing else changed meanwhile.
        for (auto it = removed.rbegin(); it != removed.rend(); ++it)
            if (!place(static_cast<std::size_t>(it->first), it->second))
                m_queue.push_front(static_cast<std::size_t>(it->first));
    }
    return candidates.empty() && !refused ? StepResult::NoSlot : StepResult::Refused;
}

// Once everything stands: a lesson of a class day with a gap moves, preferring to close it.
void CompletionSearch::closeOneGap()
{
    std::vector<std::pair<std::size_t, std::size_t>> gapDays;
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        if (m_gapFreeMorning[k] || m_gapFreeAfternoon[k])
            for (std::size_t d = 1; d <= days; ++d)
                if (classDayGapsNow(k, d) > 0)
                    gapDays.emplace_back(k, d);
    if (gapDays.empty())
        return;
    const auto [klasse, day] = gapDays[m_rng() % gapDays.size()];
    // The class's lessons of that day, and those of other days whose going leaves no gap there:
    // one of them moves, and its new slot is cheapest where it closes the gap.
    std::vector<std::size_t> candidates;
    for (std::size_t id = 0; id < m_lessons.size(); ++id) {
        const Lesson& l = m_lessons[id];
        if (l.slot == 0 ||
            std::find(m_rings[id].classes.begin(), m_rings[id].classes.end(), klasse) == m_rings[id].classes.end())
            continue;
        const std::size_t d = m_plan.SlotTag[l.slot];
        if (d == day) {
            candidates.push_back(id);
            continue;
        }
        const std::uint32_t held = blockPeriods(l.slot, l.length);
        const int before = classDayGapsNow(klasse, d);
        const int after = classDayGaps(klasse, d, 0, held);
        if (after <= before)
            candidates.push_back(id);
    }
    if (candidates.empty())
        return;
    // Stuck for a while: a few of them move at once.
    const bool kick = (m_iteration - m_bestIteration) % kGapKickInterval == kGapKickInterval - 1;
    const std::size_t moving = kick ? std::min<std::size_t>(candidates.size(), 4) : 1;
    for (std::size_t i = 0; i < moving; ++i) {
        const std::size_t pick = m_rng() % candidates.size();
        const std::size_t id = candidates[pick];
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(pick));
        Lesson& lesson = m_lessons[id];
        lesson.tabuSlot = lesson.slot;
        lesson.tabuUntil = m_iteration + kTabuIterations;
        lesson.closingGap = true;
        takeOut(id);
        m_queue.push_front(id);
    }
}

bool CompletionSearch::report(bool force)
{
    const auto now = std::chrono::steady_clock::now();
    // The first report comes at once; after it at most one a millisecond.
    if (!force && m_iteration > 1 && now - m_lastReport < std::max(m_settings.progressInterval, std::chrono::milliseconds(1)))
        return true;
    m_lastReport = now;
    if (!m_settings.progress)
        return true;
    CompletionProgress p;
    p.openHours = m_openHours;
    p.placedHours = placedHours();
    p.bestPlacedHours = std::max(m_bestPlaced, p.placedHours);
    p.gaps = totalGaps();
    p.iterations = m_iteration;
    p.seconds = std::chrono::duration<double>(now - m_start).count();
    p.closingFreePeriods = m_gapsOnly;
    const bool goOn = m_settings.progress(p);
    // The window lets the user work while it shows the progress: his changes are counted too.
    countClassGapsAgain();
    return goOn;
}

void CompletionSearch::keepBest()
{
    int open = 0;
    for (const Lesson& l : m_lessons)
        open += l.slot == 0 ? l.length : 0;
    // A lost hour weighs more than any number of gaps; a lesson that breaks a rule counts as lost.
    long score = static_cast<long>(open) * 10000 + (open == 0 ? totalGaps() : 0);
    if (m_bestScore >= 0 && score >= m_bestScore)
        return;
    if (open == 0) {
        score += static_cast<long>(brokenLessons().size()) * 10000;
        if (m_bestScore >= 0 && score >= m_bestScore)
            return;
    }
    m_bestScore = score;
    m_bestIteration = m_iteration;
    m_bestPlaced = placedHours();
    m_best.resize(m_lessons.size());
    for (std::size_t i = 0; i < m_lessons.size(); ++i)
        m_best[i] = m_lessons[i].slot;
}

void CompletionSearch::restoreBest()
{
    bool same = m_best.size() == m_lessons.size();
    for (std::size_t i = 0; i < m_lessons.size() && same; ++i)
        same = m_best[i] == m_lessons[i].slot;
    if (same)
        return;
    // The best state's lessons again, in the order they had been placed.
    std::vector<std::pair<std::uint32_t, std::size_t>> order;
    for (std::size_t i = 0; i < m_lessons.size(); ++i)
        order.emplace_back(m_lessons[i].stamp, i);
    for (std::size_t i = 0; i < m_lessons.size(); ++i)
        takeOut(i);
    std::sort(order.begin(), order.end());
    for (const auto& [stamp, i] : order)
        if (m_best[i] != 0 && (test(i, m_best[i], true) != 0 || !place(i, m_best[i])))
            m_queue.push_back(i);
}

std::vector<std::size_t> CompletionSearch::brokenLessons()
{
    std::vector<std::size_t> broken;
    // The lessons found before still break their rules unless something near them changed.
    for (std::size_t id : m_lastBroken)
        if (m_lessons[id].slot != 0 && !mayHaveChanged(id))
            broken.push_back(id);
    m_checking = true;
    for (std::size_t id = 0; id < m_lessons.size(); ++id) {
        Lesson& lesson = m_lessons[id];
        if (lesson.slot == 0 || !mayHaveChanged(id))
            continue;
        const std::uint8_t slot = lesson.slot;
        const std::uint32_t stamp = lesson.stamp;
        takeOut(id);
        const bool clean = (test(id, slot, true) & ~kNeededFreeDay) == 0;
        if (place(id, slot))
            lesson.stamp = stamp;
        else
            m_queue.push_back(id);
        if (!clean)
            broken.push_back(id);
    }
    m_checking = false;
    std::fill(m_changedUnits.begin(), m_changedUnits.end(), false);
    std::fill(m_changedClassDays.begin(), m_changedClassDays.end(), 0u);
    std::fill(m_changedTeacherDays.begin(), m_changedTeacherDays.end(), 0u);
    std::sort(broken.begin(), broken.end());
    m_lastBroken = broken;
    return broken;
}

bool CompletionSearch::hopeless(std::size_t id)
{
    std::vector<int> blockers;
    for (std::size_t s : m_starts) {
        const TSetzProbleme bits = test(id, s, false);
        if (bits == kInvalidSlotTest || (bits & kFixedRuleBits) != 0)
            continue;
        if (bits == 0 || (bits & ~kMovableBits) != 0 || (bits & kResourceBits) == 0)
            return false;
        // Lessons of other units in the way can move; the unit's own lessons only take the
        // slot from each other.
        if (collectBlockers(id, s, bits, blockers) &&
            std::any_of(blockers.begin(), blockers.end(), [&](int b) { return m_lessons[b].unit != m_lessons[id].unit; }))
            return false;
    }
    return true;
}

// Back to the best state, then each open lesson takes a slot by force: what stands in its way
// there goes out, with the other lessons of those units on that day, and a few lessons around
// it besides; the weights start again, so that the hard lessons may move too.
void CompletionSearch::shake()
{
    restoreBest();
    ++m_restarts;
    m_lastRestart = m_iteration;
    for (Lesson& l : m_lessons) {
        l.weight = 0;
        l.left = false;
        l.stuck = 0;
        l.retries = 0;
        l.closingGap = false;
    }
    std::vector<std::size_t> open;
    for (std::size_t id = 0; id < m_lessons.size(); ++id)
        if (m_lessons[id].slot == 0)
            open.push_back(id);
    std::vector<int> blockers;
    for (std::size_t id : open) {
        if (m_lessons[id].slot != 0)
            continue;
        std::vector<std::size_t> choices;
        for (std::size_t s : m_starts) {
            const TSetzProbleme bits = test(id, s, false);
            if (bits != kInvalidSlotTest && bits != 0 && (bits & ~kMovableBits) == 0 && collectBlockers(id, s, bits, blockers))
                choices.push_back(s);
        }
        if (choices.empty())
            continue;
        const std::size_t s = choices[m_rng() % choices.size()];
        collectBlockers(id, s, test(id, s, false), blockers);
        std::vector<std::size_t> out;
        for (int b : blockers) {
            // The whole day of the unit in the way.
            const std::size_t day = m_plan.SlotTag[m_lessons[b].slot];
            for (std::size_t other : m_unitLessons[m_lessons[b].unit])
                if (m_lessons[other].slot != 0 && m_plan.SlotTag[m_lessons[other].slot] == day)
                    out.push_back(other);
        }
        // A few lessons of the same classes and teachers besides: a wider neighbourhood.
        for (int n = 0; n < kShakeLessons; ++n) {
            const std::size_t other = m_rng() % m_lessons.size();
            if (m_lessons[other].slot == 0)
                continue;
            const auto shares = [&](const std::vector<std::size_t>& a, const std::vector<std::size_t>& b) {
                return std::any_of(a.begin(), a.end(), [&](std::size_t x) { return std::find(b.begin(), b.end(), x) != b.end(); });
            };
            if (shares(m_rings[other].classes, m_rings[id].classes) || shares(m_rings[other].teachers, m_rings[id].teachers))
                out.push_back(other);
        }
        for (std::size_t o : out) {
            if (m_lessons[o].slot == 0)
                continue;
            m_lessons[o].tabuSlot = m_lessons[o].slot;
            m_lessons[o].tabuUntil = m_iteration + kTabuIterations;
            takeOut(o);
            m_queue.push_back(o);
        }
        if (test(id, s, true) != 0 || !place(id, s))
            m_queue.push_front(id);
    }
}

std::string CompletionSearch::leftoverReason(std::size_t id)
{
    // Each slot by what stands in its way: a rule of the unit, something the search did not
    // place (a lock, a special hour, a lesson placed before), or only lessons of the search.
    TSetzProbleme rules = 0;
    TSetzProbleme resources = 0;
    std::size_t ruleSlots = 0;
    std::size_t outside = 0;
    std::vector<std::size_t> inTheWay;
    std::vector<int> blockers;
    for (std::size_t s : m_starts) {
        const TSetzProbleme bits = test(id, s, false);
        if (bits == kInvalidSlotTest || bits == 0)
            continue;
        if ((bits & ~kMovableBits) != 0) {
            rules |= bits & ~kResourceBits;
            ++ruleSlots;
        } else if ((bits & (kResourceBits | kNeededFreeDay)) == 0) {
            // Only the unit's own lessons of the day and its neighbours: its own day rules.
            rules |= bits;
            ++ruleSlots;
        } else if (collectBlockers(id, s, bits, blockers)) {
            if (std::all_of(blockers.begin(), blockers.end(), [&](int b) { return m_lessons[b].unit == m_lessons[id].unit; })) {
                // Only the unit's own lessons: where one of them stands, its own rules hold too
                // (a slot it merely holds itself is no reason).
                if ((bits & ~kResourceBits) != 0) {
                    rules |= bits & ~kResourceBits;
                    ++ruleSlots;
                }
                continue;
            }
            resources |= bits & (kResourceBits | kNeededFreeDay);
            inTheWay.push_back(s);
        } else {
            ++outside;
        }
    }
    static const std::pair<TSetzProbleme, const char*> kRuleTexts[] = {
        {SetzTest::Zeitvorgabe, "Zeitvorgabe"},
        {SetzTest::FreieTage, "freier Tag einer Lehrkraft"},
        {SetzProblem::Schueler, "Sch\xFClerkollisionen"},
        {SetzTest::Block, "Block passt nicht in den Tag"},
        {SetzTest::StundenProTag, "zu viele Stunden am Tag"},
        {SetzTest::ZuvieleDoppel | SetzTest::ZuwenigDoppel | SetzTest::GetrennteDoppel | SetzTest::Doppelstundeneinheiten |
             SetzTest::DoppelUeberPause | SetzTest::DoppelVormittagsende | SetzProblem::EinzelDoppel,
         "Doppelstundenregeln"},
        {SetzTest::Ausschlussfaecher, "sich ausschlie\xDF" "ende F\xE4" "cher"},
        {SetzTest::Bedingungen, "Bedingungen zwischen Einheiten"},
        {SetzTest::Folgetage | SetzProblem::Folgetag, "Regel der Folgetage"},
        {SetzTest::EinTag, "alle Stunden an einem Tag"},
        {SetzProblem::Lage, "Geb\xE4" "udewechsel"},
        {SetzTest::Wochenstunden, "Wochenstunden"},
    };
    static const std::pair<TSetzProbleme, const char*> kResourceTexts[] = {
        {SetzTest::Lehrer | SetzProblem::Echtzeit, "Lehrkraft"},
        {SetzTest::Klassen | SetzTest::PseudoBelegt, "Klasse"},
        {kRoomBits, "Raum"},
        {kNeededFreeDay, "freie Tage einer Lehrkraft"},
    };
    const auto names = [](TSetzProbleme bits, const auto& table) {
        std::string text;
        for (const auto& [mask, name] : table)
            if (bits & mask)
                text += (text.empty() ? "" : ", ") + std::string(name);
        return text;
    };
    // "an 1 Termin steht", "an 3 Terminen stehen".
    const auto at = [](std::size_t n, const char* one, const char* many) {
        return "an " + std::to_string(n) + (n == 1 ? " Termin " + std::string(one) : " Terminen " + std::string(many));
    };
    std::vector<std::string> parts;
    if (outside > 0)
        parts.push_back(at(outside, "steht", "stehen") +
                        " eine Sperre, eine Sonderstunde oder Unterricht au\xDF" "erhalb des Pools im Weg (Sperrzeiten "
                        "lockern oder diesen Unterricht verlegen)");
    if (!inTheWay.empty()) {
        std::string slotsText;
        for (std::size_t i = 0; i < std::min<std::size_t>(inTheWay.size(), 6); ++i)
            slotsText += (i ? ", " : "") + FormatSlotLabel(m_plan, inTheWay[i]);
        if (inTheWay.size() > 6)
            slotsText += ", ...";
        parts.push_back(at(inTheWay.size(), "steht", "stehen") + " anderer Unterricht des Pools im Weg (" +
                        names(resources, kResourceTexts) + ": " + slotsText +
                        "; die Suche fortsetzen oder eine dieser Stunden von Hand verlegen)");
    }
    if (ruleSlots > 0)
        parts.push_back(at(ruleSlots, "verletzt", "verletzt") + " sie Regeln (" +
                        (names(rules, kRuleTexts).empty() ? DescribeProblemBits(rules) : names(rules, kRuleTexts)) +
                        "; diese Vorgaben der Einheit lockern)");
    if (parts.empty())
        return "in der Rechenzeit nicht gesetzt, obwohl es freie Termine gab (die Suche fortsetzen)";
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : "; ") + part;
    return text;
}

CompletionResult CompletionSearch::run(const TAuswahlMenge& units)
{
    m_start = m_lastReport = std::chrono::steady_clock::now();
    collectLessons(units);
    // The hardest lessons first: fewest free slots now, then the larger couplings and blocks.
    std::vector<std::pair<long, std::size_t>> order;
    {
        std::vector<long> freeSlots(m_plan.LeiteinheitenZahl + 1u, -1);
        for (std::size_t id = 0; id < m_lessons.size(); ++id) {
            const Lesson& l = m_lessons[id];
            if (freeSlots[l.unit] < 0) {
                freeSlots[l.unit] = 0;
                for (std::size_t s : m_starts)
                    freeSlots[l.unit] += test(id, s, true) == 0;
            }
            const long size = static_cast<long>(m_rings[id].teachers.size() + m_rings[id].classes.size());
            order.emplace_back(freeSlots[l.unit] * 64 - size * 4 - l.length * 8 + static_cast<long>(m_rng() % 4), id);
        }
    }
    std::stable_sort(order.begin(), order.end());
    for (const auto& entry : order)
        m_queue.push_back(entry.second);

    const auto timeUp = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count() >= m_settings.seconds;
    };
    int gaps = 0;
    // Every open lesson without a slot whatever the others do: no restart can help.
    const auto allOpenHopeless = [&] {
        for (std::size_t id = 0; id < m_lessons.size(); ++id)
            if (m_lessons[id].slot == 0 && !hopeless(id))
                return false;
        return true;
    };
    while (!m_stopped) {
        if (m_settings.maxIterations != 0 && m_iteration >= m_settings.maxIterations)
            break;
        if ((m_iteration & 15) == 0 && timeUp())
            break;
        // Long without a better state: the search starts again from its best state, shaken up,
        // until the time is up, unless what is open can have no place at all.
        if (m_iteration - std::max(m_bestIteration, m_lastRestart) > kRestartIterations + 10 * m_lessons.size()) {
            keepBest();
            restoreBest();
            if (placedHours() == m_openHours || allOpenHopeless())
                break;
            shake();
            continue;
        }
        ++m_iteration;
        // Old weights fade, so that the lessons taken out long ago can move again.
        if (m_iteration % kWeightDecayInterval == 0)
            for (Lesson& l : m_lessons)
                l.weight /= 2;
        if (m_queue.empty()) {
            keepBest();
            // Lessons left out may find a place now that the others have moved: once more each.
            bool retried = false;
            for (std::size_t id = 0; id < m_lessons.size(); ++id)
                if (m_lessons[id].left && m_lessons[id].slot == 0 && m_lessons[id].retries < kLeftRetries) {
                    m_lessons[id].left = false;
                    m_lessons[id].stuck = 0;
                    ++m_lessons[id].retries;
                    m_queue.push_back(id);
                    retried = true;
                }
            if (retried)
                continue;
            if (placedHours() < m_openHours) {
                // Lessons left out: start again from the best state, unless none can have a place.
                if (allOpenHopeless())
                    break;
                shake();
                continue;
            }
            // Everything stands; lessons that break a rule now go out with the other lessons of
            // their unit and are placed again.
            if (const std::vector<std::size_t> broken = brokenLessons(); !broken.empty()) {
                for (std::size_t b : broken)
                    for (std::size_t other : m_unitLessons[m_lessons[b].unit]) {
                        if (m_lessons[other].slot == 0)
                            continue;
                        m_lessons[other].tabuSlot = m_lessons[other].slot;
                        m_lessons[other].tabuUntil = m_iteration + kTabuIterations;
                        ++m_lessons[other].weight;
                        takeOut(other);
                        m_queue.push_back(other);
                    }
                continue;
            }
            gaps = totalGaps();
            // Complete and clean: the search stops at once.
            if (gaps == 0)
                break;
            closeOneGap();
        } else {
            const std::size_t id = m_queue.front();
            m_queue.pop_front();
            Lesson& lesson = m_lessons[id];
            if (lesson.slot != 0 || lesson.left)
                continue;
            const StepResult result = step(id);
            if (result == StepResult::Refused) {
                // It waits its turn again, and next time weighs more than those in its way.
                ++lesson.weight;
                m_queue.push_back(id);
            } else if (result == StepResult::NoSlot) {
                // Nothing the search placed stands in its way everywhere: after a few tries
                // with the others moved, it is left out and the others go on.
                if (++lesson.stuck >= kStuckAttempts)
                    lesson.left = true;
                else
                    m_queue.push_back(id);
            }
            if (m_queue.empty() || (m_iteration & 63) == 0)
                keepBest();
        }
        if (!report(false))
            m_stopped = true;
    }
    keepBest();
    restoreBest();
    // What the best state could not place again gets its last chance at a free slot.
    while (!m_queue.empty()) {
        const std::size_t id = m_queue.front();
        m_queue.pop_front();
        Lesson& lesson = m_lessons[id];
        if (lesson.slot != 0 || lesson.left)
            continue;
        bool placed = false;
        for (std::size_t s : m_starts)
            if (!placed && test(id, s, true) == 0)
                placed = place(id, s);
    }
    // The result's last check looks at every lesson again.
    std::fill(m_changedUnits.begin(), m_changedUnits.end(), true);
    std::pair<long, long> ratings{0, 0};
    // The gaps left are those no lesson of the search could close; the findings are improved
    // all the same, without a gap more.
    const bool complete = placedHours() == m_openHours && brokenLessons().empty();
    if (complete)
        improveFindings(timeUp);
    const bool cleanAndComplete = complete && totalGaps() == 0;
    if (m_settings.improveTeacherPlans && cleanAndComplete)
        ratings = improveTeacherPlans(timeUp);
    // The result keeps no lesson that breaks a rule: such a lesson is left open and named.
    for (int round = 0; round < 20; ++round) {
        const std::vector<std::size_t> broken = brokenLessons();
        if (broken.empty())
            break;
        for (std::size_t b : broken)
            takeOut(b);
    }
    if (!m_stopped && !report(true))
        m_stopped = true;

    CompletionResult result;
    result.openHours = m_openHours;
    result.placedHours = placedHours();
    result.gaps = totalGaps();
    result.iterations = m_iteration;
    result.takenOut = m_takenOut;
    result.stopped = m_stopped;
    result.improved = m_settings.improveTeacherPlans && cleanAndComplete;
    result.ratingBefore = ratings.first;
    result.ratingAfter = ratings.second;
    // Leftovers: one line per unit with the hours it keeps open (after those of its remainder).
    const std::size_t remainders = m_leftovers.size();
    for (std::size_t id = 0; id < m_lessons.size(); ++id) {
        const Lesson& l = m_lessons[id];
        if (l.slot != 0)
            continue;
        const auto same = std::find_if(m_leftovers.begin() + static_cast<std::ptrdiff_t>(remainders), m_leftovers.end(),
                                       [&](const CompletionLeftover& left) { return left.unit == l.unit; });
        if (same != m_leftovers.end())
            same->hours += l.length;
        else
            m_leftovers.push_back({l.unit, l.length, leftoverReason(id)});
    }
    result.leftovers = m_leftovers;
    std::vector<std::pair<std::uint32_t, std::size_t>> order2;
    for (std::size_t id = 0; id < m_lessons.size(); ++id)
        if (m_lessons[id].slot != 0)
            order2.emplace_back(m_lessons[id].stamp, id);
    std::sort(order2.begin(), order2.end());
    for (const auto& [stamp, id] : order2)
        result.placements.push_back({m_lessons[id].unit, m_lessons[id].slot, m_lessons[id].length});
    if (!m_settings.keepInPlan)
        for (auto it = order2.rbegin(); it != order2.rend(); ++it)
            takeOut(it->second);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    return result;
}

} // namespace korva::completion

namespace korva {

using completion::CompletionSearch;

TSetzTestFlags CompletionTests(const AutomaticRules& rules)
{
    return rules.PoolSetzTests | rules.SetzTests | SetzTest::Klassen | SetzTest::Lehrer;
}


void TakeOutCompletionPlacement(tdaten2& plan, const CompletionPlacement& placement)
{
    for (int i = 0; i < placement.length; ++i)
        if (const std::size_t s = slots::slotOf(plan, plan.SlotTag[placement.slot], plan.SlotStunde[placement.slot] + i);
            s != 0 && IsUnitPlacedAt(plan, placement.unit, s))
            RemoveUnitFromSlot(plan, placement.unit, s);
}

CompletionResult SearchCompletion(tdaten2& plan, const TAuswahlMenge& units, const CompletionSettings& settings)
{
    return CompletionSearch(plan, settings).run(units);
}

std::vector<std::string> DescribeCompletion(const tdaten2& plan, const CompletionResult& result)
{
    std::vector<std::string> lines;
    lines.push_back(std::to_string(result.placedHours) + " von " + std::to_string(result.openHours) +
                    " offenen Stunden gefunden" + (result.gaps > 0 ? ", " + std::to_string(result.gaps) + " L\xFC" "cken in Klassenpl\xE4nen" : std::string()));
    if (result.improved)
        lines.push_back("Bewertung der Lehrerpl\xE4ne (Summe, kleiner ist besser): " + std::to_string(result.ratingBefore) +
                        " vor, " + std::to_string(result.ratingAfter) + " nach der Verbesserung");
    for (const CompletionLeftover& left : result.leftovers)
        lines.push_back("Nicht gesetzt: " + FormatUnitShortText(plan, left.unit) + " (" + std::to_string(left.hours) +
                        (left.hours == 1 ? " Stunde" : " Stunden") + "): " + left.reason);
    return lines;
}

} // namespace korva
