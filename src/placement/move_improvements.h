#pragma once
// Single moves that make the plan better: a teacher's lessons moved to slots that improve the
// teacher's plan, a unit's lessons moved to improve its week distribution, and the lessons that
// could fill a free slot of a class. The moves found are shown as one-move chains in the
// proposal window of the move-chain search, where the planner inspects and carries them out.

#include <array>
#include <cstddef>
#include <cstdint>

namespace korva {

struct tdaten2;

inline constexpr std::size_t kMaxImprovements = 200;

// Kinds of an improvement candidate and of a search.
inline constexpr std::int32_t kImproveClassSlot = 1;
inline constexpr std::int32_t kImproveTeacher = 2;
inline constexpr std::int32_t kImproveUnit = 6;

struct Verbesserungskandidat {
    std::int32_t kind = 0;    // kImproveTeacher or kImproveUnit
    std::int32_t subject = 0; // the teacher (kImproveTeacher) or the lesson unit (kImproveUnit)
    std::int32_t gain = 0;    // larger is better
    std::uint8_t from = 0;    // 0: the lesson is not placed yet
    std::uint8_t to = 0;
};

// Collects the candidates of one search: at most 200, the weakest ten dropped whenever a better
// one meets a full list.
class tlverbesserungen {
public:
    tlverbesserungen(tdaten2& plan, std::int32_t target);

    void Zuruecksetzen(std::int32_t target);
    // Adds `aktuell`, the current candidate.
    void Hinzufuegen();
    // Gains in descending order; equal gains keep the order a selection sort gives them.
    void Sortieren();

    void LehrerVerbesserungen(std::size_t teacher);
    void EinheitVerbesserungen(std::int32_t unit);
    void KlassenstundeLoesungen(std::size_t klasse, std::size_t slot);
    // Runs the collection of the kind and shows what it found in the proposal window.
    void Vorschlagen(std::int32_t kind, std::int32_t target, std::size_t slot);

    std::size_t count() const { return m_count; }
    const Verbesserungskandidat& candidate(std::size_t i) const { return m_candidates[i]; }
    std::int32_t bestGain() const { return m_best; }
    std::int32_t worstGain() const { return m_worst; }

    Verbesserungskandidat aktuell;

private:
    tdaten2& m_plan;
    std::int32_t m_target = 0;
    std::int32_t m_best = 0;
    std::int32_t m_worst = 0;
    std::size_t m_count = 0;
    std::array<Verbesserungskandidat, kMaxImprovements + 1> m_candidates{}; // [1..200]

    bool moveMayStart(std::size_t unit, std::size_t from, std::size_t to);
    // Queues the sorted candidates inside the target slots as one-move chains; their number.
    std::int32_t queueCandidates();
};

// The three searches of the main plan window. Each keeps the search settings it changes to
// itself: they are as before once the proposal window has closed.
void ProposeTeacherPlanImprovements(tdaten2& plan, std::size_t teacher);
void ProposeUnitImprovements(tdaten2& plan, std::int32_t unit);
void SearchClassSlotSolution(tdaten2& plan, std::size_t klasse, std::size_t slot);

} // namespace korva
