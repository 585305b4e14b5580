#pragma once
// The substitute candidates of a lesson: every teacher who could take the marked entries of a
// day, rated with the weights of section "Gewichte" and listed best first, each with the flags
// that explain the rating and the short annotation text built from them (" Loch", " Rand",
// " Klasse", " Freier Tag" ...). Also the column table of the candidate list's statistics
// columns and the text of a teacher's lesson in a slot.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

class SubstContext;
struct TTagesplan;
struct tdaten2;
struct TKettenliste;
struct TKlassenliste;

struct TVertretungskandidat {
    std::uint16_t Lehrer = 0;
    // Instead lesson: school-day offset * 256 + slot of the moved lesson; chain: its number.
    std::uint16_t Bezug = 0;
    std::uint32_t Merkmale = 0;
    std::int16_t Punkte = 0;
    bool operator==(const TVertretungskandidat&) const = default;
};
// [1..count]; index 0 is unused.
using CandidateList = std::vector<TVertretungskandidat>;

namespace CandidateFlag {
inline constexpr std::uint32_t TeachesClass = 0x1;
inline constexpr std::uint32_t TeachesWholeClass = 0x2;
inline constexpr std::uint32_t InsteadSameDay = 0x4;
inline constexpr std::uint32_t InsteadLaterDay = 0x8;
inline constexpr std::uint32_t InPlaceOfClass = 0x10;
inline constexpr std::uint32_t Gap = 0x20;
inline constexpr std::uint32_t Edge = 0x40;
inline constexpr std::uint32_t TeachesSubject = 0x80;
inline constexpr std::uint32_t Presence = 0x100;
inline constexpr std::uint32_t OfficeHour = 0x200;
inline constexpr std::uint32_t Council = 0x400;
inline constexpr std::uint32_t EarlyPeriod = 0x800;
inline constexpr std::uint32_t Billable = 0x1000;
inline constexpr std::uint32_t Chain = 0x2000;
inline constexpr std::uint32_t Available = 0x4000;
inline constexpr std::uint32_t Supervising = 0x8000;
inline constexpr std::uint32_t AlreadySubstitutes = 0x10000;
inline constexpr std::uint32_t FreeDay = 0x20000;
inline constexpr std::uint32_t Joined = 0x40000;
inline constexpr std::uint32_t CourseLeader = 0x80000;
inline constexpr std::uint32_t AlreadyGiven = 0x200000;
inline constexpr std::uint32_t Wish = 0x400000;
inline constexpr std::uint32_t NoExtraWork = 0x800000;
inline constexpr std::uint32_t BoundByLesson = 0x1000000;
inline constexpr std::uint32_t SecondTeacher = 0x2000000;
inline constexpr std::uint32_t NoSubjectRoom = 0x4000000;
inline constexpr std::uint32_t BeforeAfternoon = 0x8000000;
} // namespace CandidateFlag

// The weights of section "Gewichte"; G_SPRECH, G_LAST, G_KEINFACHRAUM and G_MITTAG are kept
// positive and subtracted.
struct CandidateWeights {
    int Sprech = 3, Praes = 3, Verf = 5, InKl = 1, InGKl = 2, Anstelle = 4, Loch = 4, Rand = 2, Last = 3;
    int Statt11 = 1, Statt16 = 8, Statt01 = 1, Statt06 = 4, Fach = 2, Vierte = 3, Kette = 0, Mehr = 1;
    int Unterricht = 0, FreierTag = -20, KeinFachraum = 1, Mittag = 4;
};
// The weights the context read at start-up, each key missing there at its default.
CandidateWeights ReadCandidateWeights(const SubstContext& ctx);

// One row of the annotation table: the text a flag (with or without a companion flag) adds.
struct CandidateAnnotation {
    std::uint32_t Flags; // all of these set
    std::uint32_t Without; // none of these set
    std::uint32_t Any; // one of these set (0: no such condition)
    const char* Text;
};
extern const std::array<CandidateAnnotation, 24> CandidateAnnotations;

// The annotations of one candidate in display order; `lessonText` names the lesson that binds
// him (flag BoundByLesson), " (Unterricht)" without one.
std::string FormatCandidateAnnotations(std::uint32_t flags, std::string_view lessonText);

// A candidate who already covers another entry in the slot (not a presence duty, not joined):
// he is not free there.
bool IsCandidateBusyInSlot(const TVertretungskandidat& candidate);
// The words the candidate list adds to the annotations of such a candidate.
inline constexpr const char* kBusyCandidateNote = " - nicht frei: vertritt in dieser Stunde schon";

// Uniform number in 0..n-1; tests pass a fixed sequence so that ties come out repeatably.
using CandidateRandom = std::function<std::size_t(std::size_t)>;
// Mode 0 by teacher number, mode 1 by score with equal scores in random order (each of several
// equal best teachers equally likely first), teachers busy in the slot after all free ones; any
// other mode leaves the list.
void SortCandidates(CandidateList& list, std::size_t count, int mode, const CandidateRandom& random);
void SortCandidates(CandidateList& list, std::size_t count, int mode);

// Empty for no teacher, no slot or a free slot; a special hour's short name; else the class
// ("5a/", at most 6 characters) and the subject, at most 11 characters.
std::string FormatTeacherSlotText(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher,
                                  std::size_t slot);

// One step of a found chain as a line of the chain window: the step's teacher (short name and
// a blank, at most 6 characters), his slot, " -> ", the slot he fills (the entry's for step 1,
// else the previous step's), three blanks and the annotations of the step's flags applied to
// what the previous step's teacher has in the entry's slot. Empty for a chain or step not found.
std::string FormatChainStepText(const SubstContext& ctx, const TTagesplan& day, std::size_t entry,
                                const TKettenliste& chains, std::size_t chain, std::size_t step);

// The statistics columns the candidate list can show.
struct CandidateColumn {
    int Code;
    const char* Kurz;
    const char* Titel;
    const char* Beschreibung;
};
extern const std::array<CandidateColumn, 37> CandidateColumns;
// Row 1..37 of the last column with the code; 0 when none.
std::size_t FindCandidateColumnByCode(int code);

// What the teacher did on the day besides his own lessons. The low four bits of `mode` choose:
// 1 plus-hour records, 2 plus or "anstelle" records, 6 minus-hour records; 3 substitutions except
// instead lessons, 4 all substitutions, 5 every entry he holds for someone. Bit 0x10 adds the
// duties and special hours he took over. The excluded entry does not count.
int CountTeacherDaySubstitutions(const TTagesplan& day, std::size_t excluded, std::size_t teacher, int mode);
// The same over the timetable week of the day (days without a record are skipped); 0 in a
// permanent plan.
int CountTeacherWeekSubstitutions(SubstContext& ctx, const TTagesplan& day, std::size_t excluded,
                                  std::size_t teacher, int mode);
// The text of statistics column `code` for the teacher in the candidate list (teacher < 1: the
// column's short title); empty without a statistics table.
std::string FormatCandidateStatisticsCell(SubstContext& ctx, const TTagesplan& day, std::size_t excluded,
                                          int teacher, int priority, int code);
// A ratio as the statistics columns show it: one decimal, two significant digits, exponent form
// from 100 on.
std::string FormatStatisticsRatio(double value);

// Where the slot lies in the candidate's day: his other busy periods that count as load
// (`busyCount`) and the flags Gap, Edge and FreeDay.
std::uint32_t RateTeacherDayPosition(const SubstContext& ctx, const TTagesplan& day, std::size_t entry,
                                     std::size_t slot, std::size_t teacher, std::int32_t from, std::int32_t to,
                                     int& busyCount);

// Rates every teacher of the plan as substitute for the marked entries of the day and leaves
// the list sorted best first; `count` is the number of candidates. `sharing` keeps a teacher
// who already substitutes in the slot as a candidate. The day record is left as it was found.
// `chains` is the list the last chain search left; a candidate who starts one gets the flag
// Chain and the chain's number as reference.
void EvaluateSubstituteCandidates(SubstContext& ctx, TTagesplan& day, CandidateList& list, std::size_t& count,
                                  bool sharing, const CandidateRandom& random, const TKettenliste* chains = nullptr);
void EvaluateSubstituteCandidates(SubstContext& ctx, TTagesplan& day, CandidateList& list, std::size_t& count,
                                  bool sharing);
// Takes the lessons that were moved away to make room for the entry (its relocation chain,
// followed back over the days) out of the absence tests while the entry is being reconsidered
// (`include` false), or puts them back.
void SetRelocationChainExcluded(SubstContext& ctx, TTagesplan& day, std::size_t entry, bool include);
// The candidates for one entry with the rules of the single-entry rating (the entry's own
// substitute set aside while collecting; an instead lesson before afternoon lessons reduced by
// "G_MITTAG", a missing subject room costing "G_KEINFACHRAUM"); without `rate` only who is
// available, in teacher order. With `chains`, the relocation chains of the entry's day (up to
// four steps) are searched into it first when G_KETTE is above 0 (else it is emptied). An exam supervision position
// gets the free supervisors of the exam plan (CollectExamEntryCandidates). A break supervision goes only
// to a teacher free at its time who is on no other duty of the same break: his own standing
// duties, other handed-over duties, or lessons he substitutes that take the break before or
// after them.
void CollectSubstituteCandidates(SubstContext& ctx, TTagesplan& day, std::size_t entry, CandidateList& list,
                                 std::size_t& count, bool rate, bool sharing, const CandidateRandom& random,
                                 TKettenliste* chains = nullptr);
// The weight of the first wish of the teacher that matches the classes (the classes of the
// wished lesson unit at the entry's slot, or the wished class alone); 0 when none matches.
int FindSubstitutionWishWeight(const SubstContext& ctx, const TTagesplan& day, const TKlassenliste& classes,
                               std::size_t entry, std::size_t teacher);
// Whether a room of the subject-room group of the unit's subject is free at the slot (true when
// the unit needs none).
bool HasFreeSubjectRoom(const SubstContext& ctx, const TTagesplan& day, int grid, std::size_t unit, std::int32_t from,
                        std::int32_t to, std::size_t slot);

// The candidates for one entry alone (the marks of the day are restored afterwards).
// With `chains`, the relocation chains of the entry's day (up to four steps) are searched into it
// first when the weight G_KETTE is above 0 (else it is emptied), and rate the candidates.
void CollectEntryCandidates(SubstContext& ctx, TTagesplan& day, std::size_t entry, CandidateList& list,
                            std::size_t& count, bool sharing, const CandidateRandom& random,
                            TKettenliste* chains = nullptr);

} // namespace korva
