#pragma once
// The extra-work records of a day kept in step with its entries and with the monthly counters
// of the statistics table: finding, adding, removing and sorting records, booking what one
// entry means for its substitute, and the month counters behind them. Everything here acts
// only in the substitution planner and never on a permanent plan.

#include "substdata/subst_context.h"

#include <cstddef>
#include <cstdint>

namespace korva {

struct TTagesplan;
struct TMehrarbeitseintrag;
class tnewinifile;

namespace ExtraWorkFlag {
inline constexpr std::uint32_t Plus = 0x10;
inline constexpr std::uint32_t Minus = 0x20;
inline constexpr std::uint32_t KindMask = 0xC0;
inline constexpr std::uint32_t KindManual = 0x00; // entered by hand, never removed by a rebuild
inline constexpr std::uint32_t KindSubstitute = 0x40;
inline constexpr std::uint32_t KindLostLesson = 0x80;
inline constexpr std::uint32_t KindPlannedMinus = 0xC0;
inline constexpr std::uint32_t InsteadOfClass = 0x1000;
inline constexpr std::uint32_t PlannedHourHeld = 0x2000;
inline constexpr std::uint32_t Confirmed = 0x80000000u; // transient mark of a rebuild
} // namespace ExtraWorkFlag

// Counters of a teacher's month: plus hours, minus hours, substituted supervisions.
enum class MonthCounter { Plus = 0, Minus = 1, Supervision = 2 };

// The text shown when a day's extra-work list is full and a booking has to be refused.
extern const char* const kExtraWorkListFullMessage;

// The last record with the record's teacher, slot and kind; 0 when none.
std::size_t FindExtraWorkRecord(const SubstContext& ctx, const TTagesplan& day, const TMehrarbeitseintrag& record);
// Adds the record or updates the one found (kind, mark and a given class); with count, a new
// record's plus and minus hours go into the month counters. 0 when the list is full: the
// booking is refused with a warning instead of being lost unnoticed.
std::size_t AddExtraWorkRecord(SubstContext& ctx, TTagesplan& day, const TMehrarbeitseintrag& record, bool count);
// Removes the record; with count its plus and minus hours are taken back first.
void RemoveExtraWorkRecordCounted(SubstContext& ctx, TTagesplan& day, std::size_t index, bool count);
// Whether another record has the same slot, teacher and kind; 0 arguments come from `index`.
bool IsDuplicateExtraWorkRecord(const TTagesplan& day, std::size_t index, std::uint16_t slot, std::uint32_t flags,
                                std::uint16_t teacher);
// True for an index below 1; for a record up to 2000 whether it has a teacher and a slot.
bool IsValidExtraWorkRecord(const TTagesplan& day, std::size_t index);
// Ascending by slot, then by teacher (a stable sort, so equal records keep their order).
void SortExtraWorkRecords(TTagesplan& day);

// Adds (or takes back) one of the teacher's month counters of the day's month. Nothing when the
// day's timetable is not linked to the statistics or its counts are frozen.
void AdjustTeacherMonthCounter(SubstContext& ctx, const TTagesplan& day, std::size_t teacher, MonthCounter kind,
                               bool add);
// Takes back the month counter steps that reading the day made (`loadBookings`), before it is
// read anew: its file does not hold their records, so the next read makes them again.
void TakeBackLoadBookings(SubstContext& ctx, const TTagesplan& day);
// Books (add) or takes back what the entry means for its substitute: an extra-work record for
// paid extra work or a lesson in place of another class, a supervision counter for a duty.
void BookEntryExtraWork(SubstContext& ctx, TTagesplan& day, std::size_t index, bool add, bool count);
// Takes back the minus hour booked for the entry's own teacher when his lesson fell away.
void RemoveCancelledLessonRecord(SubstContext& ctx, TTagesplan& day, std::size_t index);

// Books a minus hour for the entry's own teacher when his lesson falls away while he is present
// and free; the record's index, or 0 when none applies.
std::size_t BookTeacherMinusHour(SubstContext& ctx, TTagesplan& day, std::size_t index);

// The roles of the teacher in the slot's entries, ORed: 2 his lesson moved away, 1 he holds it
// himself, 256 someone else substitutes him; plus 4 for a duty or special hour. 0 when none.
std::uint32_t GetTeacherEntryFlagsInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t slot,
                                         std::size_t teacher);

// Whether a class absence (mode 0 or 1) takes the class away in the slot. allFromMode3 stays true
// only when no absence below mode 3 is found, allMode1 only when every absence found has mode 1.
bool GetClassAbsenceCoverage(const SubstContext& ctx, const TTagesplan& day, std::size_t klasse, std::size_t slot,
                             bool& allFromMode3, bool& allMode1);
// The same for every class of the unit's lesson that has a lesson in the slot: true when all are
// away; the flags are those of all classes together.
bool AreUnitClassesAbsentInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t unit, std::size_t slot,
                                bool& allFromMode3, bool& allMode1);

// Derives the day's records of substitutes, lost lessons and planned minus hours from its entries
// and the timetable; records entered by hand stay. With count the month counters follow.
void RebuildDayExtraWork(SubstContext& ctx, TTagesplan& day, bool count);

// The hooks through which the day records, the entry maintenance and the undo journal reach
// this bookkeeping; the substitution planner installs them.
class ExtraWorkHooks : public SubstDataHooks {
public:
    void BookEntryExtraWork(SubstContext& ctx, TTagesplan& day, std::size_t index, bool remove) override;
    void UnbookExtraWorkRecord(SubstContext& ctx, TTagesplan& day, std::size_t record) override;
    void RemoveCancelledLessonRecord(SubstContext& ctx, TTagesplan& day, std::size_t index) override;
    // Takes the class counters of a read day from its detail section, when the file is open.
    void FinishLoadedDay(SubstContext& ctx, TTagesplan& day, bool bookkeeping) override;
    // Rewrites the day's detail section in the statistics file object, when one is open.
    void UpdateStatisticsFromDay(SubstContext& ctx, TTagesplan& day) override;
    tnewinifile* HeldStatisticsFile() override { return StatisticsFile; }

    tnewinifile* StatisticsFile = nullptr; // not owned
};

} // namespace korva
