#pragma once
// Small tests and texts on the entries of a day record that the windows, the export and the
// candidate rating share: whether a teacher's school allows him for an entry, which absences
// overlap, the clock-time span of an entry and whether two entries overlap, the lesson text
// of an entry, the copies of an entry for a second substitute, and the kinds of absences
// derived from their comment texts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

struct tdaten2;
struct TTagesplan;
class SubstContext;

bool IsTeacherAllowedForEntryClass(const TTagesplan& day, std::size_t index, std::size_t teacher);
bool HasTeacherMailAddress(const SubstContext& ctx, const tdaten2& plan, std::size_t teacher);

std::size_t FindOverlappingTeacherAbsence(const SubstContext& ctx, const TTagesplan& day, std::size_t index);
std::size_t FindOverlappingRoomAbsence(const SubstContext& ctx, const TTagesplan& day, std::size_t index);
std::size_t FindOverlappingClassAbsence(const SubstContext& ctx, const TTagesplan& day, std::size_t index);

int GetEntryTimeGrid(const TTagesplan& day, std::size_t index);
// Start minute in the low 16 bits, end minute in the high 16 bits; 0 when the entry has none.
std::uint32_t GetEntryTimeSpan(const TTagesplan& day, std::size_t index);
bool DoEntriesOverlapInTime(const TTagesplan& day, std::size_t a, std::size_t b);
bool DoIntervalsOverlap(std::int32_t startA, std::int32_t endA, std::int32_t startB, std::int32_t endB);
bool DoSlotsCollide(const tdaten2& plan, std::size_t slotA, int gridA, std::size_t slotB, int gridB);

std::string FormatEntryLessonText(const SubstContext& ctx, const TTagesplan& day, std::size_t index, bool withSubject);

// Adds a copy of the entry for a further substitute teacher (journalled as inserted).
void AddSecondSubstituteEntry(SubstContext& ctx, TTagesplan& day, std::size_t index, std::size_t teacher);
// Clears or removes copies for further substitutes that lost their partner.
void TidyMultiSubstituteEntries(SubstContext& ctx, TTagesplan& day);

// The built-in comment kind (tried from 15 down to 1) whose text without its last character
// begins the text; 0 if none.
std::uint32_t FindCommentKindByText(std::string_view text);

// Whether the teacher is absent teacher or substitute of an entry and present at its slot.
bool IsTeacherConcernedOnDay(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher);
// Whether class absences of mode 2 or 3 cover a class of the teacher's lesson in the slot;
// `allAbsent` when they cover every class of it and none has mode 3. False for a permanent plan.
bool GetLessonClassAbsenceState(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher,
                                std::size_t slot, bool& allAbsent);

// Per teacher and period: 0 nothing, 1 his lesson then is free because its classes are absent,
// 2 he has a lesson then and no freed lesson of his is left to give on the day.
struct FreedTeacherTable {
    static constexpr std::size_t kTeachers = 250;
    static constexpr std::size_t kPeriods = 24;
    std::array<std::array<std::uint8_t, kPeriods + 1>, kTeachers + 1> Werte{};
};
// Fills the table for one period (0: all periods).
void ComputeTeachersFreedByClassAbsence(const SubstContext& ctx, const TTagesplan& day, std::size_t period,
                                        FreedTeacherTable& table);
void SyncAbsenceKindsWithComments(TTagesplan& day);

} // namespace korva
