#include "automatic/completion_search.h"

#include "automatic/rating_findings.h"

#include "placement/place_unit.h"
#include "placement/problem_texts.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/lesson_forms.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"
#include "plandata/teacher_evaluation.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <deque>
#include <functional>
#include <random>

namespace korva {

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
// Improving the plan tests' findings once complete: at most so many rounds; sideways rounds
// (so many, each of so many steps, each costing at most so much more) where no step improves;
// a lesson moved does not return to its slot for so many tries.
constexpr int kFindingRounds = 60;
constexpr int kSidewaysRounds = 10;
constexpr int kSidewaysSteps = 25;
constexpr long kSidewaysAllowance = 60;
constexpr std::size_t kFindingTabu = 200;
constexpr std::size_t kChainTries = 2;
// Closing teachers' free periods once no step ends a finding more: they weigh so much more than
// in the teachers' ratings (see RatingFindings::setGapFactor).
constexpr long kGapWeight = 3;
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

// Adds a number to a short list unless it is 0 or there already.
void addOnce(std::vector<std::size_t>& list, std::size_t n)
{
    if (n != 0 && std::find(list.begin(), list.end(), n) == list.end())
        list.push_back(n);
}

struct Lesson {
    std::uint16_t unit = 0;
    std::uint8_t length = 1;
    std::uint8_t slot = 0; // 0: not placed
    std::uint32_t stamp = 0;
    long weight = 0;
    std::uint8_t tabuSlot = 0;
    std::size_t tabuUntil = 0;
    int stuck = 0;
    int retries = 0;
    bool left = false;
    bool shorter = false; // the last block of its unit, shorter than the block size
    bool closingGap = false; // moved to close a gap: it may take any slot from the others
};

struct RingInfo {
    std::vector<std::size_t> teachers;
    std::vector<std::size_t> classes;
    std::vector<std::size_t> rooms; // rooms it may use: fixed rooms, subject-room groups
    bool excludedSubject = false;   // a subject of the ring excludes another or is excluded
};

class CompletionSearch {
public:
    CompletionSearch(tdaten2& plan, const CompletionSettings& settings)
        : m_plan(plan), m_settings(settings), m_rng(settings.seed)
    {
    }

    CompletionResult run(const TAuswahlMenge& units);

private:
    void collectLessons(const TAuswahlMenge& units);
    RingInfo ringInfo(std::size_t unit) const;
    std::size_t leadOf(std::size_t unit) const;
    bool isForbidden(std::size_t id, std::size_t slot) const;
    // The slot test, and the forbidden slots as a rule of their own.
    TSetzProbleme test(std::size_t id, std::size_t slot, bool stopAtFirst);
    int& lessonAt(std::size_t lead, std::size_t slot) { return m_at[lead * (kMaxSlots + 1) + slot]; }
    std::vector<std::size_t> blockSlots(std::size_t slot, int length) const;
    // The periods of the block's slots, bit p for period p.
    std::uint32_t blockPeriods(std::size_t slot, int length) const;
    bool place(std::size_t id, std::size_t slot);
    void takeOut(std::size_t id);
    bool collectBlockers(std::size_t id, std::size_t slot, TSetzProbleme bits, std::vector<int>& blockers);
    // Gaps of the class on the day, with the periods of `extra` as lessons and those of `without`
    // as free (bit p for period p).
    int classDayGaps(std::size_t klasse, std::size_t day, std::uint32_t extra, std::uint32_t without = 0) const;
    int gapDelta(std::size_t id, std::size_t slot) const;
    int teacherDayGaps(std::size_t teacher, std::size_t day, std::uint32_t extra, std::uint32_t without = 0) const;
    int teacherGapDelta(std::size_t id, std::size_t slot) const;
    int totalGaps() const;
    enum class StepResult { Placed, Refused, NoSlot };
    StepResult step(std::size_t id);
    void closeOneGap();
    int placedHours() const;
    bool report(bool force);
    void keepBest();
    void restoreBest();
    std::string leftoverReason(std::size_t id);
    bool breaksNeededFreeDays(std::size_t id, std::size_t slot) const;
    bool addFreeDayBlockers(std::size_t id, std::size_t slot, std::vector<int>& blockers);
    // Each placed lesson tested where it stands, as the check of a placed plan does: those
    // that break a rule now (the rules of their unit's other lessons changed since).
    std::vector<std::size_t> brokenLessons();
    // An open lesson with no slot whatever the search's lessons do: locks, fixed rules.
    bool hopeless(std::size_t id);
    void shake();
    // Moves lessons to slots where their teachers' ratings fall, keeping everything placed,
    // no rule broken and no gap, until the time is up; returns the ratings' sum before and after.
    std::pair<long, long> improveTeacherPlans(const std::function<bool()>& timeUp);
    // Once complete: lessons that stand where the plan tests find something (a teacher above his
    // daily maximum or his free periods, a two-hour unit on neighbouring days, a unit of few
    // hours the day after its class's afternoon) move to a free slot or change places with a
    // lesson of their class where fewer findings remain, keeping every rule and opening no gap.
    // Then the rest of the work closes teachers' free periods between their lessons the same
    // way, with no finding more and the teachers' ratings summed no higher than before.
    void improveFindings(const std::function<bool()>& timeUp);
    std::vector<std::size_t> findingLessons(const RatingFindings& findings);
    bool moveForFindings(std::size_t id, const RatingFindings& findings, long allowance);
    bool swapForFindings(std::size_t id, const RatingFindings& findings, long allowance);
    // The lesson goes where its ring's or teachers' finding ends, and the lessons in its way there
    // go to free slots of their own.
    bool chainForFindings(std::size_t id, const RatingFindings& findings, long allowance);
    // The slots and order stamps of a group of lessons before a step, to put them back.
    using HeldPlaces = std::vector<std::pair<std::uint8_t, std::uint32_t>>;
    HeldPlaces holdPlaces(const std::vector<std::size_t>& group) const;
    void takeOutGroup(const std::vector<std::size_t>& group);
    // False when an old slot refused a lesson again: the result names it.
    bool putBack(const std::vector<std::size_t>& group, const HeldPlaces& held);
    // The group placed anew is kept when its classes have no gap more, the findings weigh as
    // `takes` allows and every unit of the group stands clean; its lessons do not go back to
    // their old slots for a while.
    bool keepStep(const RatingFindings& findings, const std::vector<std::size_t>& group, const HeldPlaces& held,
                  long before, const FindingCounts& count, int gapsBefore, long allowance);
    void banReturn(std::size_t id, std::uint8_t from);
    // The slots to try for the lesson, those that end a finding of its own ring or of its teachers'
    // daily maximum, or leave its teachers fewer free periods where they have too many, first
    // (`ending` of them).
    std::vector<std::size_t> targetsForFindings(const RatingFindings& findings, std::size_t id, std::size_t& ending);
    // The findings' cost around the lessons: their teachers and the rings of their classes.
    long findingsCost(const RatingFindings& findings, const std::vector<std::size_t>& ids, FindingCounts* count = nullptr) const;
    // Whether a state weighed `after` is taken over one weighed `before`; see improveFindings.
    bool takes(long before, const FindingCounts& beforeCount, long after, const FindingCounts& afterCount, long allowance) const;
    // The lesson's unit has another lesson on the day, or (a unit of two hours) on a day beside it.
    bool unitNearDay(std::size_t id, std::size_t day) const;
    // Whether the lesson's own ring would stand in a finding with the lesson moved to the day
    // (the classes' afternoons as they are); false for a lesson outside every grade class.
    bool ringFindsOnDay(const RatingFindings& findings, std::size_t id, std::size_t day) const;
    bool blockersAt(std::size_t id, std::size_t slot, const std::vector<std::size_t>& ignore, std::vector<std::size_t>& blockers);
    // Gaps in the plans of the lessons' classes that must have none.
    int classGaps(const std::vector<std::size_t>& ids) const;
    // How many free periods between their lessons the teachers would have more (whole days)
    // with the placed lessons moved to the slots given, each as (lesson, slot).
    int teacherGapChange(const std::vector<std::pair<std::size_t, std::size_t>>& moves) const;
    // The placed lessons of the teachers who have free periods between their lessons: those of
    // the day may close them, those of other days may move into them.
    std::vector<std::size_t> gapLessons();
    bool unitStandsClean(std::size_t unit);
    // What changed since the last check of the placed lessons: units, and days of classes and
    // teachers; the check looks only at lessons these can have changed.
    void markChanged(std::size_t id, std::size_t slot);
    bool mayHaveChanged(std::size_t id) const;

    tdaten2& m_plan;
    const CompletionSettings& m_settings;
    std::mt19937_64 m_rng;
    std::vector<Lesson> m_lessons;
    std::vector<RingInfo> m_rings; // by lesson
    std::vector<std::vector<std::size_t>> m_unitLessons; // lessons of each base unit
    std::vector<std::uint16_t> m_lead;
    std::vector<int> m_at;
    std::vector<std::size_t> m_starts; // every valid slot
    std::vector<bool> m_gapFreeMorning;
    std::vector<bool> m_gapFreeAfternoon;
    std::vector<bool> m_keepsFreeDays; // by teacher: needs free days and can still have them
    std::size_t m_lastRestart = 0;
    bool m_checking = false;
    std::vector<bool> m_changedUnits;
    std::vector<std::uint32_t> m_changedClassDays;
    std::vector<std::uint32_t> m_changedTeacherDays;
    std::vector<std::size_t> m_lastBroken; // what the last check found
    std::size_t m_restarts = 0;
    std::deque<std::size_t> m_queue;
    std::vector<std::uint8_t> m_best;
    long m_bestScore = -1;
    std::size_t m_bestIteration = 0;
    int m_bestPlaced = 0;
    std::uint32_t m_stamp = 0;
    std::size_t m_iteration = 0;
    std::size_t m_takenOut = 0;
    int m_openHours = 0;
    bool m_stopped = false;
    long m_findingsMoved = 0; // how much the findings' cost changed by the steps kept so far
    // Once no step ends a finding more: the steps close teachers' free periods and may bring
    // no finding more.
    bool m_gapsOnly = false;
    long m_ratingCredit = 0; // how far the teachers' ratings have fallen since
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastReport;
    std::vector<CompletionLeftover> m_leftovers;
    RatingFindings* m_findings = nullptr; // while the findings are improved: told of every move
    mutable std::size_t m_work = 0;       // slot tests, placings and weighings so far
};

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
                                        static_cast<std::uint8_t>(slot), feld, false);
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
    const std::size_t day = m_plan.SlotTag[slot];
    for (int i = 0; i < length; ++i)
        if (const std::size_t s = slots::slotOf(m_plan, day, m_plan.SlotStunde[slot] + i); s != 0)
            list.push_back(s);
    return list;
}

std::uint32_t CompletionSearch::blockPeriods(std::size_t slot, int length) const
{
    std::uint32_t periods = 0;
    for (std::size_t s : blockSlots(slot, length))
        periods |= 1u << m_plan.SlotStunde[s];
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
        ok = PlaceUnitBlock(m_plan, lesson.unit, slot, lesson.length, programState().UndoPosition, kPlacePool, true);
    }
    const std::vector<std::size_t> block = blockSlots(slot, lesson.length);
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
            delta += classDayGaps(k, day, extra) - classDayGaps(k, day, 0);
    return delta;
}

int CompletionSearch::totalGaps() const
{
    int gaps = 0;
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    for (std::size_t k = 1; k <= m_plan.KlassenZahl; ++k)
        if (m_gapFreeMorning[k] || m_gapFreeAfternoon[k])
            for (std::size_t d = 1; d <= days; ++d)
                gaps += classDayGaps(k, d, 0);
    return gaps;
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
                if (classDayGaps(k, d, 0) > 0)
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
        const int before = classDayGaps(klasse, d, 0);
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
    return m_settings.progress(p);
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

bool CompletionSearch::unitStandsClean(std::size_t unit)
{
    for (std::size_t id : m_unitLessons[unit]) {
        Lesson& lesson = m_lessons[id];
        if (lesson.slot == 0)
            continue;
        const std::uint8_t slot = lesson.slot;
        const std::uint32_t stamp = lesson.stamp;
        takeOut(id);
        const bool clean = test(id, slot, true) == 0;
        if (place(id, slot))
            lesson.stamp = stamp;
        if (!clean || lesson.slot == 0)
            return false;
    }
    return true;
}

long CompletionSearch::findingsCost(const RatingFindings& findings, const std::vector<std::size_t>& ids, FindingCounts* count) const
{
    m_work += 8; // a weighing about eight
    std::vector<std::size_t> teachers;
    std::vector<std::size_t> rings;
    std::vector<std::size_t> own; // the rings of the lessons themselves
    for (std::size_t id : ids) {
        for (std::size_t t : m_rings[id].teachers)
            addOnce(teachers, t);
        addOnce(own, findings.ringOf(m_lessons[id].unit));
        for (std::size_t k : m_rings[id].classes)
            for (std::size_t r : findings.ringsOfClass(k))
                addOnce(rings, r);
    }
    FindingCounts counts;
    long cost = 0;
    for (std::size_t t : teachers)
        cost += findings.teacherCost(t, &counts);
    for (std::size_t r : own)
        cost += findings.ringCost(r, true, &counts);
    for (std::size_t r : rings)
        if (std::find(own.begin(), own.end(), r) == own.end())
            cost += findings.ringCost(r, false, &counts);
    if (count)
        *count = counts;
    return cost;
}

bool CompletionSearch::takes(long before, const FindingCounts& beforeCount, long after, const FindingCounts& afterCount,
                             long allowance) const
{
    // Closing free periods brings no finding more, and the teachers' ratings stay below their
    // sum when it began.
    if (m_gapsOnly && (afterCount.teacherRules > beforeCount.teacherRules ||
                       afterCount.consecutiveDays > beforeCount.consecutiveDays ||
                       afterCount.rating - beforeCount.rating > m_ratingCredit))
        return false;
    const auto total = [](const FindingCounts& c) { return c.teacherRules + c.consecutiveDays; };
    return allowance == 0 ? after < before : total(afterCount) <= total(beforeCount) && after < before + allowance;
}

int CompletionSearch::teacherGapChange(const std::vector<std::pair<std::size_t, std::size_t>>& moves) const
{
    ++m_work; // about a slot test
    struct Day {
        std::size_t teacher, day;
        std::uint32_t extra, without;
    };
    std::vector<Day> days;
    const auto at = [&](std::size_t t, std::size_t d) -> Day& {
        for (Day& x : days)
            if (x.teacher == t && x.day == d)
                return x;
        return days.emplace_back(Day{t, d, 0, 0});
    };
    for (const auto& [id, to] : moves) {
        const Lesson& l = m_lessons[id];
        for (std::size_t t : m_rings[id].teachers) {
            at(t, m_plan.SlotTag[l.slot]).without |= blockPeriods(l.slot, l.length);
            at(t, m_plan.SlotTag[to]).extra |= blockPeriods(to, l.length);
        }
    }
    int change = 0;
    for (const Day& x : days)
        change += teacherDayGaps(x.teacher, x.day, x.extra, x.without) - teacherDayGaps(x.teacher, x.day, 0);
    return change;
}

std::vector<std::size_t> CompletionSearch::gapLessons()
{
    std::vector<bool> withGaps(m_plan.LehrerZahl + 1u, false);
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t)
        for (std::size_t d = 1; d <= days && !withGaps[t]; ++d)
            withGaps[t] = teacherDayGaps(t, d, 0) > 0;
    std::vector<std::size_t> lessons;
    for (std::size_t id = 0; id < m_lessons.size(); ++id) {
        const Lesson& l = m_lessons[id];
        if (l.slot != 0 && std::any_of(m_rings[id].teachers.begin(), m_rings[id].teachers.end(),
                                       [&](std::size_t t) { return withGaps[t]; }))
            lessons.push_back(id);
    }
    std::shuffle(lessons.begin(), lessons.end(), m_rng);
    return lessons;
}

// The search's lessons that hold the lesson's teachers or classes at the block's slots, each of
// them with its whole block within the lesson's, so that they can take the same places in the
// lesson's block elsewhere; false when anything else holds them (a lesson placed before, a
// block reaching beyond).
bool CompletionSearch::blockersAt(std::size_t id, std::size_t slot, const std::vector<std::size_t>& ignore,
                                  std::vector<std::size_t>& blockers)
{
    blockers.clear();
    const std::vector<std::size_t> block = blockSlots(slot, m_lessons[id].length);
    if (block.size() != m_lessons[id].length)
        return false;
    const auto holder = [&](int entry, std::size_t s) {
        if (entry <= 0)
            return true;
        const std::size_t lead = leadOf(static_cast<std::size_t>(entry));
        const int owner = lead ? lessonAt(lead, s) : -1;
        if (owner < 0)
            return false;
        const std::size_t o = static_cast<std::size_t>(owner);
        if (std::find(ignore.begin(), ignore.end(), o) != ignore.end())
            return true;
        // Within the block, so that it can take the same place in the lesson's block there.
        const Lesson& b = m_lessons[o];
        if (b.slot == 0 || m_plan.SlotTag[b.slot] != m_plan.SlotTag[slot] || m_plan.SlotStunde[b.slot] < m_plan.SlotStunde[slot] ||
            m_plan.SlotStunde[b.slot] + b.length > m_plan.SlotStunde[slot] + m_lessons[id].length)
            return false;
        if (std::find(blockers.begin(), blockers.end(), o) == blockers.end())
            blockers.push_back(o);
        return true;
    };
    for (std::size_t s : block) {
        for (std::size_t t : m_rings[id].teachers)
            if (!holder(slots::teacherEntryValue(m_plan, t, s), s))
                return false;
        for (std::size_t k : m_rings[id].classes)
            if (!holder(slots::classEntryValue(m_plan, k, s), s))
                return false;
    }
    return true;
}

bool CompletionSearch::unitNearDay(std::size_t id, std::size_t day) const
{
    const Lesson& lesson = m_lessons[id];
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    const bool twoHours = m_plan.unit(lesson.unit)->Wochenstunden == 2 && days > 2;
    for (std::size_t other : m_unitLessons[lesson.unit]) {
        const Lesson& l = m_lessons[other];
        if (other == id || l.slot == 0)
            continue;
        const std::size_t d = m_plan.SlotTag[l.slot];
        if (d == day || (twoHours && (d % days + 1 == day || day % days + 1 == d)))
            return true;
    }
    return false;
}

bool CompletionSearch::ringFindsOnDay(const RatingFindings& findings, std::size_t id, std::size_t day) const
{
    const Lesson& lesson = m_lessons[id];
    const std::size_t ring = findings.ringOf(lesson.unit);
    if (ring == 0)
        return false;
    std::uint32_t days = findings.daysOf(ring);
    if (lesson.slot != 0) {
        const std::size_t from = m_plan.SlotTag[lesson.slot];
        if (findings.hoursOn(ring, from) <= lesson.length)
            days &= ~(1u << from);
    }
    return findings.findsOnDays(ring, days | 1u << day);
}

int CompletionSearch::classGaps(const std::vector<std::size_t>& ids) const
{
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    std::vector<std::size_t> classes;
    for (std::size_t id : ids)
        for (std::size_t k : m_rings[id].classes)
            addOnce(classes, k);
    int gaps = 0;
    for (std::size_t k : classes)
        if (m_gapFreeMorning[k] || m_gapFreeAfternoon[k])
            for (std::size_t d = 1; d <= days; ++d)
                gaps += classDayGaps(k, d, 0);
    return gaps;
}

bool CompletionSearch::moveForFindings(std::size_t id, const RatingFindings& findings, long allowance)
{
    Lesson& lesson = m_lessons[id];
    const std::uint8_t from = lesson.slot;
    const std::uint32_t stamp = lesson.stamp;
    FindingCounts count;
    const long before = findingsCost(findings, {id}, &count);
    const int gapsBefore = classGaps({id});
    const bool findsNow = ringFindsOnDay(findings, id, m_plan.SlotTag[from]);
    long best = 0;
    // Closing free periods, only the slots that leave its teachers no more are worth a test
    // (where they keep as many, a lower rating leaves room for the next step).
    std::vector<bool> fewer(kMaxSlots + 1, true);
    if (m_gapsOnly)
        for (std::size_t s : m_starts)
            fewer[s] = s != from && teacherGapChange({{id, s}}) <= 0;
    takeOut(id);
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    std::size_t bestSlot = 0;
    long bestRating = 0;
    std::vector<std::size_t> blockers;
    for (std::size_t s : m_starts) {
        if (s == from || !fewer[s] || (lesson.tabuSlot == s && m_iteration < lesson.tabuUntil) ||
            (m_plan.SlotTag[s] != m_plan.SlotTag[from] &&
             (unitNearDay(id, m_plan.SlotTag[s]) || (!findsNow && ringFindsOnDay(findings, id, m_plan.SlotTag[s])))) ||
            !blockersAt(id, s, {}, blockers) || !blockers.empty())
            continue;
        // No gap more in its classes' plans than before.
        const std::uint32_t extra = blockPeriods(s, lesson.length);
        const std::size_t day = m_plan.SlotTag[s];
        int gaps = 0;
        for (std::size_t k : m_rings[id].classes)
            for (std::size_t d = 1; d <= days; ++d)
                gaps += classDayGaps(k, d, d == day ? extra : 0);
        if (gaps > gapsBefore || test(id, s, true) != 0 || !place(id, s))
            continue;
        FindingCounts afterCount;
        const long cost = findingsCost(findings, {id}, &afterCount);
        takeOut(id);
        if (takes(before, count, cost, afterCount, allowance) && (bestSlot == 0 || cost < best)) {
            best = cost;
            bestSlot = s;
            bestRating = afterCount.rating;
        }
    }
    if (bestSlot != 0 && place(id, bestSlot)) {
        if (lesson.slot == bestSlot && unitStandsClean(lesson.unit)) {
            banReturn(id, from);
            m_findingsMoved += best - before;
            m_ratingCredit -= bestRating - count.rating;
            return true;
        }
        if (lesson.slot != 0)
            takeOut(id);
    }
    if (place(id, from))
        lesson.stamp = stamp;
    return false;
}

CompletionSearch::HeldPlaces CompletionSearch::holdPlaces(const std::vector<std::size_t>& group) const
{
    HeldPlaces held;
    for (std::size_t g : group)
        held.emplace_back(m_lessons[g].slot, m_lessons[g].stamp);
    return held;
}

void CompletionSearch::takeOutGroup(const std::vector<std::size_t>& group)
{
    for (std::size_t g : group)
        if (m_lessons[g].slot != 0)
            takeOut(g);
}

bool CompletionSearch::putBack(const std::vector<std::size_t>& group, const HeldPlaces& held)
{
    takeOutGroup(group);
    // In the order they were placed first: a lesson placed earlier may have chosen its room
    // before the others, and in another order the room may be gone.
    std::vector<std::size_t> order(group.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return held[a].second < held[b].second; });
    bool all = true;
    for (std::size_t i : order) {
        if (place(group[i], held[i].first))
            m_lessons[group[i]].stamp = held[i].second;
        all = all && m_lessons[group[i]].slot != 0;
    }
    return all;
}

void CompletionSearch::banReturn(std::size_t id, std::uint8_t from)
{
    m_lessons[id].tabuSlot = from;
    m_lessons[id].tabuUntil = m_iteration + kFindingTabu;
}

bool CompletionSearch::keepStep(const RatingFindings& findings, const std::vector<std::size_t>& group,
                                const HeldPlaces& held, long before, const FindingCounts& count, int gapsBefore, long allowance)
{
    FindingCounts afterCount;
    if (classGaps(group) > gapsBefore)
        return false;
    const long after = findingsCost(findings, group, &afterCount);
    if (!takes(before, count, after, afterCount, allowance))
        return false;
    for (std::size_t g : group)
        if (!unitStandsClean(m_lessons[g].unit))
            return false;
    for (std::size_t i = 0; i < group.size(); ++i)
        banReturn(group[i], held[i].first);
    m_findingsMoved += after - before;
    m_ratingCredit -= afterCount.rating - count.rating;
    return true;
}

std::vector<std::size_t> CompletionSearch::targetsForFindings(const RatingFindings& findings, std::size_t id, std::size_t& ending)
{
    const Lesson& lesson = m_lessons[id];
    const std::uint8_t here = lesson.slot;
    const std::size_t hereDay = m_plan.SlotTag[here];
    // Days where its own ring would stand in a finding it does not stand in now are left out,
    // and so are days that take one of its teachers above his daily maximum; the days that end
    // such a finding come first.
    const bool findsNow = ringFindsOnDay(findings, id, hereDay);
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    std::uint32_t overDays = 0; // days on which a teacher of the lesson would be above his maximum
    bool overHere = false;
    const bool rated = m_plan.unit(lesson.unit)->BewertungIgnorieren == 0;
    for (std::size_t t : m_rings[id].teachers) {
        const int most = m_plan.Lehrer[t]->MaxStundenProTag;
        if (most <= 0 || !rated)
            continue;
        for (std::size_t d = 1; d <= days; ++d) {
            const int lessons = findings.ratedLessonsOn(t, d);
            if (d == hereDay)
                overHere = overHere || lessons > most;
            else if (lessons + lesson.length > most)
                overDays |= 1u << d;
        }
    }
    // A teacher with more free periods than he allows: the slots where his free periods fall.
    std::vector<std::size_t> gapTeachers;
    for (std::size_t t : m_rings[id].teachers)
        if (findings.teacherOverGaps(t) || (m_gapsOnly && teacherDayGaps(t, hereDay, 0) > 0))
            gapTeachers.push_back(t);
    const std::uint32_t hereMask = blockPeriods(here, lesson.length);
    const auto fewerGaps = [&](std::size_t slot) {
        const std::size_t day = m_plan.SlotTag[slot];
        int delta = 0;
        for (std::size_t t : gapTeachers) {
            const int now = teacherDayGaps(t, hereDay, 0);
            if (day == hereDay) {
                delta += teacherDayGaps(t, day, blockPeriods(slot, lesson.length), hereMask) - now;
            } else {
                delta += teacherDayGaps(t, hereDay, 0, hereMask) - now;
                delta += teacherDayGaps(t, day, blockPeriods(slot, lesson.length)) - teacherDayGaps(t, day, 0);
            }
        }
        return delta < 0;
    };
    std::vector<std::size_t> first;
    std::vector<std::size_t> later;
    for (std::size_t s : m_starts) {
        const std::size_t day = m_plan.SlotTag[s];
        if (s == here || (lesson.tabuSlot == s && m_iteration < lesson.tabuUntil) || (day != hereDay && unitNearDay(id, day)))
            continue;
        const bool finds = day != hereDay && ringFindsOnDay(findings, id, day);
        const bool over = day != hereDay && (overDays >> day & 1u) != 0;
        if ((finds && !findsNow) || (over && !overHere))
            continue;
        const bool ends = (day != hereDay && ((findsNow && !finds) || (overHere && !over))) ||
                          (!gapTeachers.empty() && fewerGaps(s));
        (ends ? first : later).push_back(s);
    }
    std::shuffle(first.begin(), first.end(), m_rng);
    std::shuffle(later.begin(), later.end(), m_rng);
    ending = first.size();
    first.insert(first.end(), later.begin(), later.end());
    return first;
}

bool CompletionSearch::chainForFindings(std::size_t id, const RatingFindings& findings, long allowance)
{
    std::size_t ending = 0;
    const std::vector<std::size_t> targets = targetsForFindings(findings, id, ending);
    std::vector<std::size_t> group;
    std::vector<std::size_t> none;
    // Few of these steps succeed and each costs many slot tests: two slots are tried at most.
    for (std::size_t t = 0, tried = 0; t < ending && tried < kChainTries; ++t) {
        const std::size_t there = targets[t];
        if (!blockersAt(id, there, {}, group) || group.empty())
            continue;
        ++tried;
        group.insert(group.begin(), id);
        const HeldPlaces old = holdPlaces(group);
        FindingCounts count;
        const long before = findingsCost(findings, group, &count);
        const int gapsBefore = classGaps(group);
        takeOutGroup(group);
        bool done = test(id, there, true) == 0 && place(id, there);
        // Each lesson in its way goes to a free slot of its own, where its ring stands no worse.
        for (std::size_t i = 1; i < group.size() && done; ++i) {
            const std::size_t g = group[i];
            const bool findsNow = ringFindsOnDay(findings, g, m_plan.SlotTag[old[i].first]);
            bool placed = false;
            std::vector<std::size_t> free = m_starts;
            std::shuffle(free.begin(), free.end(), m_rng);
            for (std::size_t c : free) {
                const std::size_t day = m_plan.SlotTag[c];
                if (c == old[i].first || unitNearDay(g, day) || (!findsNow && ringFindsOnDay(findings, g, day)) ||
                    !blockersAt(g, c, {}, none) || !none.empty() || test(g, c, true) != 0)
                    continue;
                placed = place(g, c);
                if (placed)
                    break;
            }
            done = placed;
        }
        if (done && keepStep(findings, group, old, before, count, gapsBefore, allowance))
            return true;
        if (!putBack(group, old))
            return false;
        group.clear();
    }
    return false;
}

bool CompletionSearch::swapForFindings(std::size_t id, const RatingFindings& findings, long allowance)
{
    Lesson& lesson = m_lessons[id];
    const std::uint8_t here = lesson.slot;
    std::size_t ending = 0;
    const std::vector<std::size_t> slotsToTry = targetsForFindings(findings, id, ending);
    std::vector<std::size_t> group;
    std::vector<std::size_t> back;
    for (std::size_t there : slotsToTry) {
        // The lessons in its way there take its place here, and nothing else may be in theirs.
        if (!blockersAt(id, there, {}, group) || group.empty())
            continue;
        // Each of them goes to the same place in the lesson's block here.
        std::vector<std::size_t> targets{there};
        bool fits = true;
        for (std::size_t other : group) {
            const int period = m_plan.SlotStunde[here] + (m_plan.SlotStunde[m_lessons[other].slot] - m_plan.SlotStunde[there]);
            const std::size_t to = slots::slotOf(m_plan, m_plan.SlotTag[here], period);
            targets.push_back(to);
            // Not onto a day its unit has already, or where its own ring would come to a finding.
            const std::size_t toDay = to != 0 ? m_plan.SlotTag[to] : 0;
            const std::size_t fromDay = m_plan.SlotTag[m_lessons[other].slot];
            fits = fits && to != 0 &&
                   (toDay == fromDay || (!unitNearDay(other, toDay) && (ringFindsOnDay(findings, other, fromDay) ||
                                                                       !ringFindsOnDay(findings, other, toDay)))) &&
                   blockersAt(other, to, {id}, back) && back.empty();
        }
        if (!fits)
            continue;
        if (m_gapsOnly) {
            std::vector<std::pair<std::size_t, std::size_t>> moves{{id, there}};
            for (std::size_t i = 0; i < group.size(); ++i)
                moves.emplace_back(group[i], targets[i + 1]);
            if (teacherGapChange(moves) > 0)
                continue;
        }
        group.insert(group.begin(), id);
        const HeldPlaces old = holdPlaces(group);
        // The slot tests first, with all of them out of the way; only an exchange they all pass
        // is weighed.
        takeOutGroup(group);
        bool legal = true;
        for (std::size_t i = 0; i < group.size() && legal; ++i)
            legal = test(group[i], targets[i], true) == 0;
        if (!putBack(group, old))
            return false; // the old slots refused them again: the result names them
        if (!legal) {
            group.clear();
            continue;
        }
        FindingCounts count;
        const long before = findingsCost(findings, group, &count);
        const int gapsBefore = classGaps(group);
        takeOutGroup(group);
        bool done = true;
        for (std::size_t i = 0; i < group.size() && done; ++i)
            done = place(group[i], targets[i]) && m_lessons[group[i]].slot == targets[i];
        if (done && keepStep(findings, group, old, before, count, gapsBefore, allowance))
            return true;
        if (!putBack(group, old))
            return false;
        group.clear();
    }
    return false;
}

// The lessons that can mend a finding: those of a ring on its neighbouring days and those of its
// classes in the afternoon before, and every lesson of a teacher whose plan breaks his rules.
std::vector<std::size_t> CompletionSearch::findingLessons(const RatingFindings& findings)
{
    std::vector<bool> chosen(m_lessons.size(), false);
    std::vector<std::vector<std::size_t>> ofRing(m_plan.EinheitenZahl + 1u);
    std::vector<std::vector<std::size_t>> ofClass(m_plan.KlassenZahl + 1u);
    std::vector<std::vector<std::size_t>> ofTeacher(m_plan.LehrerZahl + 1u);
    for (std::size_t id = 0; id < m_lessons.size(); ++id) {
        if (m_lessons[id].slot == 0)
            continue;
        if (const std::size_t r = findings.ringOf(m_lessons[id].unit); r != 0)
            ofRing[r].push_back(id);
        for (std::size_t k : m_rings[id].classes)
            ofClass[k].push_back(id);
        for (std::size_t t : m_rings[id].teachers)
            ofTeacher[t].push_back(id);
    }
    const auto dayOf = [&](std::size_t id) { return std::uint32_t{1} << m_plan.SlotTag[m_lessons[id].slot]; };
    for (std::size_t r : findings.rings()) {
        std::uint32_t pairDays = 0;
        std::uint32_t afternoonDays = 0;
        findings.ringFindingDays(r, pairDays, afternoonDays);
        for (std::size_t id : ofRing[r])
            chosen[id] = chosen[id] || (dayOf(id) & pairDays) != 0;
        for (std::size_t k : findings.classesOfRing(r))
            for (std::size_t id : ofClass[k]) {
                const Lesson& l = m_lessons[id];
                const std::size_t day = m_plan.SlotTag[l.slot];
                chosen[id] = chosen[id] || ((dayOf(id) & afternoonDays) != 0 &&
                                            static_cast<int>(m_plan.SlotStunde[l.slot]) + l.length - 1 > m_plan.Tage[day].Vormittagsende);
            }
    }
    // A teacher above his daily maximum and nothing else: his lessons of those days.
    const std::size_t days = std::min<std::size_t>(m_plan.TageZahl, kMaxTage);
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t) {
        FindingCounts counts;
        if (ofTeacher[t].empty() || (findings.teacherCost(t, &counts), counts.teacherRules == 0))
            continue;
        std::uint32_t over = ~0u;
        if (findings.teacherOnlyOverDaily(t)) {
            over = 0;
            for (std::size_t d = 1; d <= days; ++d)
                if (findings.ratedLessonsOn(t, d) > m_plan.Lehrer[t]->MaxStundenProTag)
                    over |= 1u << d;
        }
        for (std::size_t id : ofTeacher[t])
            chosen[id] = chosen[id] || (dayOf(id) & over) != 0;
    }
    // The lessons of the rings' findings first, each group in an order of its own.
    std::vector<std::size_t> lessons;
    std::vector<std::size_t> others;
    for (std::size_t id = 0; id < chosen.size(); ++id)
        if (chosen[id])
            (ringFindsOnDay(findings, id, m_plan.SlotTag[m_lessons[id].slot]) ? lessons : others).push_back(id);
    std::shuffle(lessons.begin(), lessons.end(), m_rng);
    std::shuffle(others.begin(), others.end(), m_rng);
    lessons.insert(lessons.end(), others.begin(), others.end());
    return lessons;
}

// Rounds of moves and exchanges that lower the findings' cost. Where a round finds none, the
// next one takes a few that keep the number of findings and cost a little more (not back to
// where a lesson just came from), so that the search leaves a state no single step improves.
void CompletionSearch::improveFindings(const std::function<bool()>& timeUp)
{
    RatingFindings findings(m_plan, programState().Settings.ZweiTage >= 5 ? RatingFindings::kFinding
                                                                         : RatingFindings::kFinding / 4);
    m_findings = &findings;
    struct Forget {
        RatingFindings*& findings;
        ~Forget() { findings = nullptr; }
    } forget{m_findings};
    // The findings get at most two thirds of the work the placing did (slot tests, placings
    // and weighings, each by what it costs), so that the result stays the same for a seed
    // whatever the computer's speed.
    const std::size_t until = m_work + m_work * 2 / 3;
    // The teachers' free periods between their lessons get what the findings left and as much
    // as the placing did besides: the run lasts at most (1 + 2/3 + 1) / (1 + 2/3), 1.6 times as
    // long as with the findings alone.
    const std::size_t gapsUntil = m_work + m_work * 5 / 3;
    const auto over = [&] { return timeUp() || m_work >= (m_gapsOnly ? gapsUntil : until); };
    bool sidewaysNext = false;
    int sidewaysRounds = 0;
    // A lesson that found no step is tried again only once a lesson of its classes or its
    // teachers has moved since: nothing else can have opened a step for it.
    std::size_t epoch = 1;
    std::vector<std::size_t> classMoved(m_plan.KlassenZahl + 1u, 0);
    std::vector<std::size_t> teacherMoved(m_plan.LehrerZahl + 1u, 0);
    std::vector<std::size_t> failedAt(m_lessons.size(), 0);
    const auto stale = [&](std::size_t id) {
        if (failedAt[id] == 0)
            return false;
        for (std::size_t k : m_rings[id].classes)
            if (classMoved[k] >= failedAt[id])
                return false;
        for (std::size_t t : m_rings[id].teachers)
            if (teacherMoved[t] >= failedAt[id])
                return false;
        return true;
    };
    std::vector<std::uint8_t> slotsBefore(m_lessons.size());
    // Sideways steps may end above a plan seen before: the lightest plan is the one kept.
    std::vector<std::uint8_t> lightest(m_lessons.size());
    for (std::size_t i = 0; i < m_lessons.size(); ++i)
        lightest[i] = m_lessons[i].slot;
    m_findingsMoved = 0;
    long lightestCost = 0;
    // Back to the lightest plan seen; false when an old slot refused a lesson again.
    const auto backToLightest = [&] {
        if (m_findingsMoved <= lightestCost)
            return true;
        std::vector<std::size_t> back;
        HeldPlaces held;
        for (std::size_t i = 0; i < m_lessons.size(); ++i)
            if (m_lessons[i].slot != lightest[i]) {
                back.push_back(i);
                held.emplace_back(lightest[i], m_lessons[i].stamp);
            }
        m_findingsMoved = lightestCost;
        return putBack(back, held);
    };
    // Where no step ends a finding more, the rest of the work closes teachers' free periods.
    m_gapsOnly = false;
    struct GapsOnly {
        bool& on;
        ~GapsOnly() { on = false; }
    } gapsOnly{m_gapsOnly};
    const auto toGaps = [&] {
        if (!backToLightest())
            return false;
        m_gapsOnly = true;
        m_ratingCredit = 0;
        findings.setGapFactor(kGapWeight);
        sidewaysNext = false;
        std::fill(failedAt.begin(), failedAt.end(), 0);
        for (std::size_t i = 0; i < m_lessons.size(); ++i)
            lightest[i] = m_lessons[i].slot;
        lightestCost = m_findingsMoved;
        return true;
    };
    for (int round = 0; !m_stopped; ++round) {
        if (!m_gapsOnly && (round >= kFindingRounds || over()) && !toGaps())
            return;
        if (over())
            break;
        const long allowance = sidewaysNext ? kSidewaysAllowance : 0;
        sidewaysNext = false;
        int moved = 0;
        std::vector<std::size_t> order = m_gapsOnly ? gapLessons() : findingLessons(findings);
        if (order.empty() && !m_gapsOnly) {
            if (!toGaps())
                return;
            order = gapLessons();
        }
        if (order.empty())
            break;
        for (std::size_t id : order) {
            if (m_stopped || over() || (allowance != 0 && moved >= kSidewaysSteps))
                break;
            ++m_iteration;
            if (m_lessons[id].slot == 0)
                continue;
            if (allowance == 0 && stale(id))
                continue;
            FindingCounts count;
            if (!m_gapsOnly && (findingsCost(findings, {id}, &count), count.teacherRules + count.consecutiveDays == 0))
                continue;
            for (std::size_t i = 0; i < m_lessons.size(); ++i)
                slotsBefore[i] = m_lessons[i].slot;
            const int hoursBefore = placedHours();
            if (moveForFindings(id, findings, allowance) || swapForFindings(id, findings, allowance) ||
                chainForFindings(id, findings, allowance)) {
                ++moved;
                ++epoch;
                for (std::size_t i = 0; i < m_lessons.size(); ++i)
                    if (m_lessons[i].slot != slotsBefore[i]) {
                        for (std::size_t k : m_rings[i].classes)
                            classMoved[k] = epoch;
                        for (std::size_t t : m_rings[i].teachers)
                            teacherMoved[t] = epoch;
                    }
                ++epoch;
                if (m_findingsMoved < lightestCost) {
                    lightestCost = m_findingsMoved;
                    for (std::size_t i = 0; i < m_lessons.size(); ++i)
                        lightest[i] = m_lessons[i].slot;
                }
            } else {
                failedAt[id] = epoch;
            }
            if (m_lessons[id].slot == 0 || placedHours() < hoursBefore)
                return; // an old slot refused a lesson again: the result names it
            if (!report(false))
                m_stopped = true;
        }
        if (allowance == 0 && moved == 0) {
            if (m_gapsOnly)
                break;
            if (sidewaysRounds++ >= kSidewaysRounds) {
                if (!toGaps())
                    return;
            } else {
                sidewaysNext = true;
            }
        }
    }
    backToLightest();
}

std::pair<long, long> CompletionSearch::improveTeacherPlans(const std::function<bool()>& timeUp)
{
    std::vector<std::size_t> teachers;
    for (const RingInfo& ring : m_rings)
        for (std::size_t t : ring.teachers)
            if (std::find(teachers.begin(), teachers.end(), t) == teachers.end())
                teachers.push_back(t);
    std::vector<long> rating(m_plan.LehrerZahl + 1u, 0);
    long before = 0;
    for (std::size_t t : teachers)
        before += rating[t] = EvaluateTeacherPlan(m_plan, t);
    long now = before;
    const auto ringRating = [&](std::size_t id) {
        long sum = 0;
        for (std::size_t t : m_rings[id].teachers)
            sum += EvaluateTeacherPlan(m_plan, t);
        return sum;
    };
    while (!m_stopped && !timeUp() && !m_lessons.empty()) {
        ++m_iteration;
        const std::size_t id = m_rng() % m_lessons.size();
        Lesson& lesson = m_lessons[id];
        if (lesson.slot == 0)
            continue;
        const std::uint8_t from = lesson.slot;
        const std::uint32_t stamp = lesson.stamp;
        long old = 0;
        for (std::size_t t : m_rings[id].teachers)
            old += rating[t];
        takeOut(id);
        long best = old;
        std::size_t bestSlot = 0;
        for (std::size_t s : m_starts) {
            if (s == from || test(id, s, true) != 0 || gapDelta(id, s) > 0)
                continue;
            if (!place(id, s))
                continue;
            const long r = ringRating(id);
            takeOut(id);
            if (r < best) {
                best = r;
                bestSlot = s;
            }
        }
        bool moved = false;
        if (bestSlot != 0 && place(id, bestSlot)) {
            // The unit's other lessons must still stand clean, and no class may have a gap now.
            moved = unitStandsClean(lesson.unit) && lesson.slot == bestSlot && totalGaps() == 0;
            if (!moved && lesson.slot != 0)
                takeOut(id);
        }
        if (moved) {
            for (std::size_t t : m_rings[id].teachers) {
                const long r = EvaluateTeacherPlan(m_plan, t);
                now += r - rating[t];
                rating[t] = r;
            }
        } else if (lesson.slot == 0 && place(id, from)) {
            lesson.stamp = stamp;
        }
        if (lesson.slot == 0) {
            // The old slot cannot take it again (nothing else changed, so this is not expected):
            // the search ends here and names it.
            break;
        }
        if (!report(false))
            m_stopped = true;
    }
    return {before, now};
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

} // namespace

TSetzTestFlags CompletionTests() { return programState().PoolSetzTests | programState().SetzTests | SetzTest::Klassen | SetzTest::Lehrer; }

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
