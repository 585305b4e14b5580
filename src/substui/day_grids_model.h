#pragma once
// The two day grids of the substitution planner as plain logic: moving between school days,
// tidying the open day before it is saved, the rows and cell texts of the absence and the
// substitution grid, what a typed cell does to its entry, the comments with their kinds, and
// the teacher conflict that a busy substitute raises. The main window only shows and asks.

#include "plandata/auswahlmenge.h"
#include "plandata/entity_kinds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

class SubstContext;
struct TTagesplan;
struct tdaten2;

// --- day navigation ---
enum class DayStep { Next = 1, Previous = 2, Given = 3, Today = 4 };

struct DayTarget {
    std::int32_t date = 0;
    // Why the current day stays (empty when the step succeeded).
    std::string message;
};

// The school day a step leads to from `current`; the current day with a message when the step
// would leave the school year or the given date is no school day.
DayTarget FindTargetDay(const SubstContext& ctx, const tdaten2& plan, DayStep step, std::int32_t current,
                        std::int32_t startDate, std::int32_t given = 0);

// Removes the entries that hold nothing (absences and substitutions) and the extra-work
// records that book neither a plus nor a minus hour.
void TidyDay(SubstContext& ctx, TTagesplan& day);

// --- absence grid ---
// Entry indices of the rows 1..n (absences first in the day); a blank absence entry is kept at
// the end for typing a new one, unless the day is full.
std::vector<std::size_t> AbsenceRows(SubstContext& ctx, TTagesplan& day);
std::string AbsenceCellText(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, char code);
// 0 editable; otherwise why the cell is grey (9 no absence, 4 empty entry, 7 whole school,
// 2 from the permanent plan, 8 exam-room reservation).
int AbsenceCellLock(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, char code);
struct SubstituteAsk;
// Takes the typed text of one cell into the entry. A name that names nothing and a period list
// that does not parse open the selection window of `ask` (cancelling it keeps the entry as it
// was); without a window they are refused with a German warning. Overlaps are reported.
void CommitAbsenceCell(SubstContext& ctx, TTagesplan& day, std::size_t entry, char code, std::string_view text,
                       SubstituteAsk* ask = nullptr);
// "&Ganze Schule": an empty absence row becomes the absence of the whole school. False for a
// row that already names someone.
bool MakeWholeSchoolAbsence(SubstContext& ctx, TTagesplan& day, std::size_t entry);
// "&Einfügen" on the absence page: a blank absence before the entry; its index, 0 when the
// day is full.
std::size_t InsertBlankAbsence(SubstContext& ctx, TTagesplan& day, std::size_t before);
// Leaving the absence page: the day is tidied and its absences turn into its entries.
void TakeOverAbsences(SubstContext& ctx, TTagesplan& day);

// --- substitution grid ---
std::size_t CountAbsenceRows(const TTagesplan& day);
// Entry indices of the rows 1..n; a blank entry is kept at the end.
std::vector<std::size_t> SubstitutionRows(SubstContext& ctx, TTagesplan& day);
std::string SubstitutionCellText(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, char code);
// 0 editable; the reasons of the grid (1 generated, 2 permanent plan, 3 moved, 4 empty entry,
// 5 supervision or special hour, 6 no substitute, 8 exam supervision, 9 no such cell; the
// period column of the other plan kind and the dates of a dated day count as no such cell).
int SubstitutionCellLock(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, char code);

// The key values of a substitution entry, completed from the timetable: a period (a dated day)
// or slot (the permanent plan) finds the class or teacher of the lesson there, a class its
// teacher, a teacher his class, a room the teacher who holds it (a room change). The old
// substitute, substitute room and relocation go; `entry` follows when entries before it are
// removed with them. False (with a warning) when the entry would duplicate another
// substitution; the entry then stays as it was.
bool SetEntrySlot(SubstContext& ctx, TTagesplan& day, std::size_t& entry, std::uint16_t value);
bool SetEntryAbsentTeacher(SubstContext& ctx, TTagesplan& day, std::size_t& entry, std::uint16_t value);
bool SetEntryClass(SubstContext& ctx, TTagesplan& day, std::size_t& entry, std::uint16_t value);
bool SetEntryRoom(SubstContext& ctx, TTagesplan& day, std::size_t& entry, std::uint16_t value);

// What the grids need from the window: the conflict dialogs and the selection window.
struct TeacherConflict;
struct RoomConflict;
struct SubstituteAsk {
    // Shows the conflict; returns the chosen item (0 declines the teacher).
    virtual int chooseConflictSolution(const TeacherConflict& conflict) = 0;
    // "Konflikt bei Raumauswahl"; returns the chosen item (0 declines the room).
    virtual int chooseRoomConflictSolution(const RoomConflict&) { return 0; }
    // The selection window for one entity of a kind or a set of them; false when cancelled.
    // Without a window (canChoose false) a typed name that names nothing is reported instead.
    virtual bool canChoose() const { return false; }
    virtual bool chooseOne(TKLRArt, std::uint16_t&) { return false; }
    virtual bool chooseSet(TKLRArt, TAuswahlMenge&) { return false; }
    virtual ~SubstituteAsk() = default;
};
// The period choice of an entry: the mask's periods preselected, the chosen ones returned.
bool ChooseEntryPeriods(SubstituteAsk& ask, std::uint32_t& mask);
// Takes the typed text of one cell into the entry; `ask` decides a busy substitute.
void CommitSubstitutionCell(SubstContext& ctx, TTagesplan& day, std::size_t entry, char code, std::string_view text,
                            SubstituteAsk& ask);

// The drop-down `Grundboxv` of a code cell: 'g' the absence reasons 0..count, 'u' the four
// substitute categories, 'a' the eight substitution types, 'F' the fine reasons 0..count; the
// entry's value preselected (a value beyond the list selects the first item; an unknown fine
// reason none, -1). Empty for other codes.
struct ReasonChoices {
    std::vector<std::string> texts;
    int selected = -1;
};
ReasonChoices ReasonPickList(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, char code);
// Stores the item picked from that list, journalled as one change of the entry.
void ApplyReasonChoice(SubstContext& ctx, TTagesplan& day, std::size_t entry, char code, int index);

// --- sorting and addenda ---
// Sorts the substitutions (1 periods, 2 classes, 3 absent teachers, 4 substitutes, 5 absent
// rooms, 6 substitute rooms; anything else by periods) after dropping a blank last entry; the
// entry `current` is found again and its new index returned (0 when it was none or blank).
std::size_t SortSubstitutions(SubstContext& ctx, TTagesplan& day, int order, std::size_t current);
// "&Nachtrag zurücksetzen": every entry of the day loses its "Neu" mark.
void ResetAddendumMarks(TTagesplan& day);
// The hints of the print switches "N" (only addenda) and "F" (addenda highlighted).
std::string OnlyAddendaHint(bool on);
std::string HighlightAddendaHint(bool on);

// --- free texts ---
// The lines of the day's first (1) or second (2) free text; the list is created empty when the
// day has none yet.
const std::vector<std::string>& FreeTextLines(TTagesplan& day, int which);
// Takes the edited lines into the day; true (and the day marked changed) when they differ.
bool StoreFreeText(TTagesplan& day, int which, const std::vector<std::string>& lines);

// --- deleting rows ---
struct RowDeletion {
    std::string refusal; // why the row stays; empty when it may go
    std::string question; // what the planner confirms first; empty for no question
};
RowDeletion PrepareRowDeletion(SubstContext& ctx, const TTagesplan& day, std::size_t entry);
// Removes the entry (journalled as one undo step), with the counterpart of an instead lesson;
// an absence of the day goes with the lessons that existed only for it, their substitutes kept
// in the journal.
void DeleteDayRow(SubstContext& ctx, TTagesplan& day, std::size_t entry);

// --- comments ---
// The comment kind whose whole text begins the typed text (the highest such kind); 0 when none.
int MatchCommentKind(const SubstContext& ctx, std::string_view text);
struct SubstituteAsk;
// Stores a typed or picked comment ('T') or second comment ('Z') with what its kind means for
// the entry: "anstelle Klasse " names the substitute's freed lesson, "zusammen mit " his own
// lesson or the other class he takes, "statt " finds his instead lesson and puts its
// counterpart on the source day. A kind that finds nothing is refused with a warning and the
// comment emptied. Leaving "zusammen mit " puts the substitute in again; `ask` decides when he
// is busy there (without it he stays out). False when the entry is gone.
bool StoreComment(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::string_view text, char code,
                  SubstituteAsk* ask = nullptr);

// The comment pick list of a comment cell: the texts of the comments that fit the entry and
// the column ('T' or 'Z'), and the one preselected (-1 none).
struct CommentChoices {
    std::vector<std::string> texts;
    int selected = -1;
};
CommentChoices CommentPickList(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, char code);
// Where the list goes beside a cell (window coordinates): half the window's height less the
// cell's, above a cell in the lower part of the window, else below it.
struct ListPlace {
    int top = 0;
    int height = 0;
};
ListPlace PlaceCommentList(int cellTop, int cellHeight, int windowHeight);

// --- teacher conflicts ---
struct TeacherConflict {
    std::size_t entry = 0;
    std::size_t teacher = 0;
    int status = 0;
    std::size_t otherEntry = 0;
    std::string text;
    std::vector<std::string> items;
    // The teacher's own lesson in the slot (a unit, -n for special hour n, 0 none) and the short
    // text of the lesson or substitution he is busy with.
    int ownLesson = 0;
    std::string otherText;
    // The caption of the solutions: the teacher's name.
    std::string caption;
};
// The teacher's state for the entry; 0 when he is free for it. This is the test a chosen
// solution of the conflict dialog has to pass.
int TeacherStateForEntry(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t teacher,
                         std::size_t& otherEntry);
// Text and solutions of the conflict dialog "Konflikt bei Lehrkraftauswahl".
TeacherConflict BuildTeacherConflict(const SubstContext& ctx, const TTagesplan& day, std::size_t entry,
                                     std::size_t teacher);
// Carries out the chosen solution; false when the teacher is not put in.
bool ApplyTeacherConflictChoice(SubstContext& ctx, TTagesplan& day, const TeacherConflict& conflict, int item);
// The conflict shown and the chosen solution carried out; a solution that leaves the teacher
// busy brings the conflict up again (at most a few times), declining ends it. True when the
// teacher is put in.
bool ResolveTeacherConflict(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::size_t teacher,
                            SubstituteAsk& ask);
// Puts the teacher in as substitute of a lesson entry with the marks of a plain substitution
// (extra work, type 'm'), booking the extra work and journalling the change.
void PutInSubstitute(SubstContext& ctx, TTagesplan& day, std::size_t entry, std::size_t teacher);
// Whether the substitute has to be told that he has no lesson before the entry: not when he
// holds the entry together with his own lesson of that period.
bool HasNoLessonBeforeEntry(SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t teacher);
// Whether a teacher newly named as substitute is free for the entry: free, in a special hour
// he may be called from (unless it is one to be covered), or supervising a unit of his.
bool IsFreeAsNewSubstitute(const SubstContext& ctx, const TTagesplan& day, std::size_t entry, std::size_t teacher);
// The substitute typed into an entry: a free one is put in with the marks of a plain
// substitution, a busy one goes through the conflict question of `ask` (declined without one);
// 0 takes the substitute out, and a swap entry goes with him. `entry` follows the entry, 0 when
// it is gone.
void SetEntrySubstituteTeacher(SubstContext& ctx, TTagesplan& day, std::size_t& entry, std::size_t teacher,
                               SubstituteAsk* ask);

} // namespace korva
