#pragma once
// The analyses behind the lists of the main plan window: the urgent units, the class slots
// with few possibilities, the swap possibilities of a lesson, the course swaps of an
// upper-school lesson, the analysis of a unit at a slot with the units available there, the
// pupils of a unit, and the captions of the plan popup. Each gives the lines as the window
// shows them, with their tags and colours; the window only copies them into its lists.

#include "planviews/plan_grid_pool.h"
#include "plandata/auswahlmenge.h"
#include "plandata/display_colors.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

namespace mainplan {

// One line of a list: text, the tag behind it and how it is drawn (a colour 0 keeps the list's).
struct ListLine {
    std::string text;
    std::int32_t tag = 0;
    Color textColor = 0;
    Color background = 0;
    Color frame = 0;
    std::uint8_t frameWidth = 0;
    bool operator==(const ListLine&) const = default;
};

// What the lower list shows.
enum LowerListMode : int { LowerNothing = 0, LowerUrgent = 1, LowerBottlenecks = 2, LowerSwaps = 3, LowerCourseSwaps = 4,
                           LowerProblems = 5 };

inline constexpr Color kTeal = 0x808000;
inline constexpr Color kRed = 0x0000FF;
inline constexpr Color kBlue = 0xFF0000;

// --- urgent units ---

struct UrgentEntry {
    int unit = 0;
    std::int32_t value = 0;
};
// The `count` lead units with open hours, class and subject in the filters, that are hardest to
// place, hardest first; among equal values the lower unit number stays ahead.
std::vector<UrgentEntry> FindUrgentUnits(const tdaten2& plan, int count, const TAuswahlMenge& classes,
                                         const TAuswahlMenge& subjects);
std::vector<ListLine> UrgentLines(const tdaten2& plan, const std::vector<UrgentEntry>& entries);

// --- class slots with few possibilities ---

struct BottleneckEntry {
    int klasse = 0;
    int slot = 0;
    std::int32_t value = 0; // 8 less the possibilities, above 0
};
std::vector<BottleneckEntry> FindBottlenecks(const tdaten2& plan, int count, const TAuswahlMenge& classes,
                                             const TAuswahlMenge& subjects, std::uint32_t tests);
std::vector<ListLine> BottleneckLines(const tdaten2& plan, const std::vector<BottleneckEntry>& entries);

// --- swap possibilities ---

// One line per slot of the set that the class plan shows free or with a lesson; tag teacher x
// 200 + slot for a lesson.
std::vector<ListLine> SwapPossibilityLines(const tdaten2& plan, int klasse, const TSlotSet& slots);

// --- course swaps ---

struct CourseSwapResult {
    std::string message;       // a refusal; no lines then
    int swapSlot = 0;          // the slot whose swaps are shown
    std::vector<ListLine> lines; // the header first
};
inline constexpr std::uint32_t kCourseSwapTestMask = 0xFD77A6EA;
// The other teachers' lessons of the same class that the teacher's course at `slot` could
// change places with, so that no pupil meets two of them. `tests` are the manual tests.
CourseSwapResult FindCourseSwaps(const tdaten2& plan, int teacher, int slot, std::uint32_t tests);

// --- analysis of a unit at a slot ---

// The analysis lines of `unit` at `slot` in the plan of kind `planKind` (1 class, 2 teacher)
// and entity `entity`; `tests` the test word (the caller adds what the window adds). An open
// pool adds what only it knows.
std::vector<ListLine> AnalyseUnitAtSlot(const tdaten2& plan, int unit, int slot, int planKind, int entity,
                                        std::uint32_t tests, const PlanGridPool* pool = nullptr);
// The separator, the heading and one line per lead unit of the shown class (class side) or
// teacher that could go to the slot, with its teacher evaluation and distribution figures.
std::vector<ListLine> UnitsAvailableAtSlot(tdaten2& plan, int slot, bool classSide, int klasse, int teacher,
                                           std::uint32_t tests);

// --- pupils ---

// The message of "Schüler in der Einheit": the pupils of every unit of the unit's coupling that
// has the unit's teacher.
std::string PupilsOfUnitText(const tdaten2& plan, int unit);

// --- captions ---

// "5a Klassenpool anlegen", cut to 25 characters; "Pool schließen" while a pool is open.
std::string PoolItemCaption(const tdaten2& plan, int klasse, bool poolOpen);

// The lower list's entry count after "verringern": unchanged with the message when below 5.
struct CountChange {
    int count = 0;
    std::string message;
};
CountChange LowerCount(int count);

} // namespace mainplan
} // namespace korva
