#pragma once
// Filling the supervisor positions of the exam rooms: the role of a teacher for an exam, the
// rating of a teacher for one position, how hard the open positions of a period are to fill,
// the ranked proposals of the exam supervision planner, the assignment of one subject teacher
// per uncovered exam subject, and the count of supervisions and lost lessons per teacher that
// spreads the supervisions evenly.

#include "plandata/auswahlmenge.h"
#include "substdata/substitute_candidates.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korva {

class SubstContext;
struct tdaten2;
struct tpruefung;
struct TTagesplan;
struct SubstitutionWarnings;

// The weights of section "Pruefung".
struct ExamWeights {
    int Zahlpl = 1, Kursleiter = 10, Fach = 3, Ausfall = 5, Gleichverteilung = 3, OhneLehrer = 10,
        AufsichtenAmTag = 3;
};
// Read from the settings, each value held as 0..255 like the settings window keeps it.
ExamWeights ReadExamWeights(const SubstContext& ctx);

namespace ExamCandidateFlag {
inline constexpr std::uint32_t TeachesSubject = 0x80;
inline constexpr std::uint32_t OfficeHour = 0x200;
inline constexpr std::uint32_t CourseLeader = 0x80000;
inline constexpr std::uint32_t NotAvailable = 0x100000;
inline constexpr std::uint32_t OtherSupervisor = 0x200000;
} // namespace ExamCandidateFlag

// Returned by `GetExamSupervisorStatus` when there is nothing open to rate.
inline constexpr std::int32_t kNoExamStatus = static_cast<std::int32_t>(0x80000002u);

// 0 for a negative teacher, 1 for none (an open position); else 11 for one of the exam's
// teachers, 9 for another, plus 4 when he teaches one of the exam's subjects.
int GetExamTeacherRole(const tdaten2& timetable, const TAuswahlMenge& teachers, const TAuswahlMenge& subjects,
                       int teacher);
bool DoesTeacherTeachSubject(const tdaten2& timetable, std::size_t teacher, std::size_t subject);
// Whether a supervisor of the exam room (exam day `day`, exam `exam`, 1-based) in the period
// teaches the subject.
bool IsSubjectSupervisedInPeriod(SubstContext& ctx, const tpruefung& plan, std::size_t day, std::size_t exam,
                                 std::size_t subject, std::size_t period);
// Adds the exam's course-leader, no-supervision and subject flags to the candidate.
void MarkExamCandidateFlags(const SubstContext& ctx, const tpruefung& plan, std::size_t day, std::size_t exam,
                            TVertretungskandidat& candidate);
// The candidate's score for the position in the period, also stored in the candidate.
int RateExamSupervisor(SubstContext& ctx, const tpruefung& plan, std::size_t day, std::size_t exam,
                       TVertretungskandidat& candidate, std::size_t position, std::size_t period);
// Every teacher of the exam day's timetable rated for the position's entry and sorted best
// first ([1..count]); empty when the position has no entry.
CandidateList CollectExamCandidates(SubstContext& ctx, const tpruefung& plan, std::size_t day, std::size_t exam,
                                    std::size_t position, std::size_t period, const CandidateRandom& random);
// The free supervisors for the exam supervision entry of the day, rated from the exam plan
// (`given`, else "pruefung.vt" as the exam planner last saved it) and sorted best first
// ([1..count]); empty when the date is no exam day or the entry's room no exam room.
CandidateList CollectExamEntryCandidates(SubstContext& ctx, const TTagesplan& day, std::size_t entry,
                                         const CandidateRandom& random, const tpruefung* given = nullptr);
// How hard the open positions of the exam room in the period are to fill (higher: harder);
// kNoExamStatus when the arguments are invalid or nothing is open.
std::int32_t GetExamSupervisorStatus(SubstContext& ctx, const tpruefung& plan, std::size_t day, std::size_t exam,
                                     std::size_t position, std::size_t period, const CandidateRandom& random);

struct TPruefungsvorschlag {
    std::uint16_t Tag = 0;
    std::uint16_t Pruefung = 0;
    std::uint16_t Stunde = 0;
    std::uint16_t Position = 0;
    std::uint32_t Merkmale = 0;
    std::int16_t Wert = 0;
    bool operator==(const TPruefungsvorschlag&) const = default;
};
inline constexpr std::size_t kMaxExamProposals = 1000;

// The best position of every exam room and period, for the teacher at name position
// `namePosition` or (0) the hardest open positions; best first, ties in random order.
std::vector<TPruefungsvorschlag> ProposeExamSupervisors(SubstContext& ctx, const tpruefung& plan,
                                                        std::size_t namePosition, const CandidateRandom& random);
std::vector<TPruefungsvorschlag> ProposeExamSupervisors(SubstContext& ctx, const tpruefung& plan,
                                                        std::size_t namePosition);

// One subject teacher for every exam subject that no supervisor of the room covers in the
// period; `changed` tells whether the supervisor table grew. False when a subject found nobody.
bool AssignExamSupervisor(SubstContext& ctx, tpruefung& plan, std::size_t day, std::size_t exam, bool& changed,
                          SubstitutionWarnings& warnings, std::size_t period, const CandidateRandom& random);

// Recounts each statistics teacher's exam supervisions and lessons lost to free classes over
// the exam period.
void CountExamSupervisions(SubstContext& ctx, const tpruefung& plan);

} // namespace korva
