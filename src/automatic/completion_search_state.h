#pragma once
// The state that the completion search and the improving of its findings share: the search's
// lessons with their places and weights, the rings' resources, and the class that holds them with
// the steps of both. Internal to the automatic: completion_search.h is the interface.

#include "automatic/completion_search.h"
#include "automatic/rating_findings.h"

#include "placement/slot_test.h"
#include "plandata/auswahlmenge.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace korva::completion {

// Adds a number to a short list unless it is 0 or there already.
inline void addOnce(std::vector<std::size_t>& list, std::size_t n)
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

// A lesson that found no step is tried again only once a lesson of its classes or its teachers
// has moved since: nothing else can have opened a step for it.
class FailedSteps {
public:
    FailedSteps(std::size_t lessons, std::size_t classes, std::size_t teachers)
        : m_classMoved(classes + 1u, 0), m_teacherMoved(teachers + 1u, 0), m_failedAt(lessons, 0), m_slotsBefore(lessons)
    {
    }
    bool stale(const RingInfo& ring, std::size_t id) const
    {
        if (m_failedAt[id] == 0)
            return false;
        for (std::size_t k : ring.classes)
            if (m_classMoved[k] >= m_failedAt[id])
                return false;
        for (std::size_t t : ring.teachers)
            if (m_teacherMoved[t] >= m_failedAt[id])
                return false;
        return true;
    }
    // Before a step: where the lessons stand.
    void hold(const std::vector<Lesson>& lessons)
    {
        for (std::size_t i = 0; i < lessons.size(); ++i)
            m_slotsBefore[i] = lessons[i].slot;
    }
    // The lessons that stand elsewhere than when held.
    std::vector<std::size_t> movedSinceHold(const std::vector<Lesson>& lessons) const
    {
        std::vector<std::size_t> moved;
        for (std::size_t i = 0; i < lessons.size(); ++i)
            if (lessons[i].slot != m_slotsBefore[i])
                moved.push_back(i);
        return moved;
    }
    // After a step kept: the classes and teachers of the lessons it moved.
    void moved(const std::vector<Lesson>& lessons, const std::vector<RingInfo>& rings)
    {
        ++m_epoch;
        for (std::size_t i : movedSinceHold(lessons)) {
            for (std::size_t k : rings[i].classes)
                m_classMoved[k] = m_epoch;
            for (std::size_t t : rings[i].teachers)
                m_teacherMoved[t] = m_epoch;
        }
        ++m_epoch;
    }
    void failed(std::size_t id) { m_failedAt[id] = m_epoch; }
    // What opens a step has changed for every lesson.
    void forget() { std::fill(m_failedAt.begin(), m_failedAt.end(), 0); }

private:
    std::size_t m_epoch = 1;
    std::vector<std::size_t> m_classMoved;
    std::vector<std::size_t> m_teacherMoved;
    std::vector<std::size_t> m_failedAt;
    std::vector<std::uint8_t> m_slotsBefore;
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
    // The block's slots one by one, without a list: asked for every slot of every step.
    template <class F>
    void forEachBlockSlot(std::size_t slot, int length, F&& f) const
    {
        const std::size_t day = m_plan.SlotTag[slot];
        for (int i = 0; i < length; ++i)
            if (const std::size_t s = slots::slotOf(m_plan, day, m_plan.SlotStunde[slot] + i); s != 0)
                f(s);
    }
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
    // The gaps of the class on the day as they stand, counted again only where a lesson of the
    // class came or went since.
    int classDayGapsNow(std::size_t klasse, std::size_t day) const;
    void classDaysChanged(std::size_t id, std::size_t slot);
    void countClassGapsAgain() const;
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
    // One step for the lesson (a move, an exchange or a push-aside), told to the memory of failed
    // steps; true when it moved. `refused` is set where an old slot refused a lesson again.
    bool stepFor(std::size_t id, const RatingFindings& findings, long allowance, FailedSteps& failedSteps, bool& refused);
    // The slots and order stamps of a group of lessons before a step, to put them back.
    using HeldPlaces = std::vector<std::pair<std::uint8_t, std::uint32_t>>;
    HeldPlaces holdPlaces(const std::vector<std::size_t>& group) const;
    void takeOutGroup(const std::vector<std::size_t>& group);
    // False when an old slot refused a lesson again: the result names it.
    bool putBack(const std::vector<std::size_t>& group, const HeldPlaces& held);
    // Every lesson back to its slot given (by lesson); false as putBack.
    bool backTo(const std::vector<std::uint8_t>& slots);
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
    // The teachers' days that the placed lessons moved to the slots given, each as (lesson, slot),
    // change: the periods they would take there and leave free (those of units outside the
    // rating left out with `ratedOnly`).
    struct MovedDay {
        std::size_t teacher, day;
        std::uint32_t extra, without;
    };
    std::vector<MovedDay> movedDays(const std::vector<std::pair<std::size_t, std::size_t>>& moves, bool ratedOnly) const;
    // How many free periods between their lessons the teachers would have more (whole days)
    // with the placed lessons moved to the slots given, each as (lesson, slot).
    int teacherGapChange(const std::vector<std::pair<std::size_t, std::size_t>>& moves) const;
    // The same for the lesson alone, to each slot (by slot; 0 at its own).
    std::vector<int> teacherGapChangeBySlot(std::size_t id) const;
    // The placed lessons of the teachers who have free periods between their lessons: those of
    // the day may close them, those of other days may move into them.
    std::vector<std::size_t> gapLessons();
    // Last, with the work left: the lessons of the teachers with the most free periods between
    // their lessons move, change places or push others aside where those teachers keep fewer,
    // with no free period more in all, no finding more and the ratings within their credit.
    void improveWorstTeachers(const RatingFindings& findings, const std::function<bool()>& timeUp);
    // The teacher's free periods between his lessons as the plan tests' statistics count them
    // (morning and afternoon apart, the whole day with his N flag), on the day with the periods
    // of `extra` as lessons and those of `without` as free, or in the whole week.
    int teacherFreePeriods(std::size_t teacher, std::size_t day, std::uint32_t extra, std::uint32_t without) const;
    int teacherFreePeriods(std::size_t teacher) const;
    void countFreePeriods();
    // The counts again for the teachers of the lessons given, which have moved.
    void recountFreePeriods(const std::vector<std::size_t>& moved);
    // The most free periods of a teacher and how many teachers have them, in one number (lower
    // is better), with the teachers' counts changed as given.
    std::uint64_t worstKey(const std::vector<std::pair<std::size_t, int>>& changed) const;
    // A step relieves the teachers when their most free periods stand lower (see worstKey) with
    // no free period more in all, or as low with fewer in all.
    static bool relieves(const FindingCounts& before, const FindingCounts& after)
    {
        return after.freePeriods <= before.freePeriods &&
               (after.worst < before.worst || (after.worst == before.worst && after.freePeriods < before.freePeriods));
    }
    // Whether the placed lessons moved to the slots given, each as (lesson, slot), relieve the
    // teachers so (or, in the steps that lower only the ratings, keep them as they are).
    // How many free periods the lesson taken out would give its teachers at the slot, and its
    // classes' gaps there weighed far above them.
    int freePeriodsMore(std::size_t id, std::size_t slot) const;
    bool lowersWorst(const std::vector<std::pair<std::size_t, std::size_t>>& moves) const;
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
    mutable std::vector<int> m_classGaps;                // by class * (kMaxTage + 1) + day
    mutable std::vector<std::uint32_t> m_classGapsStale; // by class: the days to count again
    mutable int m_classGapsSum = 0;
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
    // Last: the steps relieve the teachers with the most free periods (see improveWorstTeachers).
    bool m_worstOnly = false;
    bool m_plateau = false; // and steps that keep them as they are but lower the ratings
    bool m_sideways = false; // and steps that give one free period more
    std::vector<int> m_freePeriods;  // by teacher, as the plan stands
    mutable std::vector<int> m_freeTeachers; // how many teachers have so many free periods
    std::size_t m_mostFree = 0;                // the most of a teacher
    std::uint64_t m_worstNow = 0;              // worstKey of the plan as it stands
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastReport;
    std::vector<CompletionLeftover> m_leftovers;
    RatingFindings* m_findings = nullptr; // while the findings are improved: told of every move
    mutable std::size_t m_work = 0;       // slot tests, placings and weighings so far
    // The work done when no step ended a finding more, and where the work of the free periods
    // and of the teachers with the most of them ends.
    std::size_t m_findingsWork = 0;
    std::size_t m_extraUntil = 0;
};

} // namespace korva::completion
