#pragma once
// Small services on a day record and its timetable that every substitution operation uses:
// the lesson of a teacher or class in a slot on a day (honouring teaching phases), absences
// that cover a class or a teacher, the classes of a lesson, stepping a date over the weekdays
// of the timetable, the relative slot references of relocations, and the texts of periods,
// slots, classes, teachers and dates.

#include "plandata/auswahlmenge.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

struct tdaten2;
struct TTagesplan;
struct TVertretungseintrag;
class SubstContext;

// The classes of a lesson.
struct TKlassenliste {
    std::array<std::uint16_t, 401> Klassen{}; // [1..Anzahl]
    std::uint16_t Anzahl = 0;
    std::uint8_t Schuelergruppen = 0; // some unit of the lesson has a pupil list
    std::uint8_t GanzeKlassen = 1;
    TAuswahlMenge Gruppenmenge; // union of the pupil lists of the collected units
};

// One line of the extra-work information texts.
struct tmehrinfotext {
    std::string Text1;
    std::string Text2;
    std::string Text3;
    std::int32_t Nummer = 0;
};

// --- lookups ---
bool IsTeacherClassInCoupling(const tdaten2& plan, std::size_t klasse, std::size_t teacher, std::size_t unit);
std::size_t FindCouplingUnit(const tdaten2& plan, std::size_t klasse, std::size_t teacher, std::size_t unit);
bool IsMaskedPeriodOnDay(const TTagesplan& day, std::size_t period, std::uint32_t mask);
// A unit, a negative special-hour value or 0.
int FindTeacherLessonInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher, std::size_t slot);
int FindClassLessonInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t klasse, std::size_t slot);
bool IsUnitInActivePhase(const TTagesplan& day, std::size_t unit);
std::string GetActivePhaseLetters(const SubstContext& ctx, const TTagesplan& day);
std::size_t FindEntryLessonUnit(const SubstContext& ctx, const TTagesplan& day, std::size_t index);
std::size_t FindSubstituteOwnLesson(const TTagesplan& day, std::size_t index);
bool ArePairsEqual(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
bool AreRangesDisjoint(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
bool IsClassAbsentInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t klasse, std::size_t slot,
                         std::int32_t to, std::int32_t from);
bool IsClassAbsentInSlotExceptKind7(const SubstContext& ctx, const TTagesplan& day, std::size_t klasse,
                                    std::size_t slot, std::int32_t to, std::int32_t from);
bool IsClassPresentInSlot(const SubstContext& ctx, const TTagesplan& day, std::size_t klasse, std::size_t slot,
                          std::int32_t to, std::int32_t from);
// slot 0: no slot given (no phase test, no absence test).
void CollectLessonClasses(const SubstContext& ctx, const TTagesplan& day, std::size_t unit, TKlassenliste& list,
                          bool onlyThisUnit, std::int32_t to, std::int32_t from, std::size_t slot);
bool IsEntryCoveredByAbsence(const SubstContext& ctx, const TTagesplan& day, const TVertretungseintrag& absence,
                             const TVertretungseintrag& entry);
bool IsTeacherAvailableForEntry(const SubstContext& ctx, const TTagesplan& day, std::size_t teacher, std::size_t entry);

// --- date stepping ---
void NextTimetableWeekday(const SubstContext& ctx, const tdaten2& plan, std::int32_t& date);
void PreviousTimetableWeekday(const SubstContext& ctx, const tdaten2& plan, std::int32_t& date);
void ShiftDateBySchoolDays(const SubstContext& ctx, const tdaten2& plan, std::int32_t& date, std::uint16_t reference);
// Timetable-weekday steps from `from` to `to` as a byte in the high byte (the slot-reference form).
std::uint16_t CountSchoolDaysBetween(const SubstContext& ctx, const tdaten2& plan, std::int32_t from, std::int32_t to);
std::int32_t GetWeekMonday(std::int32_t date);
// The week number of a date, `GetWeekNumber`, lives with the date helpers in plandata/basic_helpers.
// -1 when the text is no date.
std::int32_t ParseDateText(const SubstContext& ctx, std::string_view text);

// --- texts ---
std::string FormatPeriodMaskText(const SubstContext& ctx, const TTagesplan& day, std::uint32_t mask, bool always);
std::string FormatPeriodList(const SubstContext& ctx, const TTagesplan& day, std::uint32_t mask);
bool ParsePeriodMaskText(const tdaten2& plan, std::string_view text, std::uint32_t& mask);
std::string FormatSlotReference(const SubstContext& ctx, const TTagesplan& day, std::uint16_t reference);
std::string FormatEntryComment(const SubstContext& ctx, const TTagesplan& day, std::size_t index);
std::string FormatLessonClassesText(const SubstContext& ctx, const TTagesplan& day, std::size_t unit, std::size_t slot,
                                    std::int32_t to, std::int32_t from);
// Forms 1..6: short name; name; name, first name; first name name; salutation name;
// salutation first name name. A teacher below 1 gives the caption of the form.
std::string FormatTeacherName(const TTagesplan& day, int teacher, int form);
std::string FormatDateWithWeekday(std::int32_t date, int weekday);
bool ParseExtraWorkInfoLine(tmehrinfotext& info, std::string_view line);
// --- window helpers ---
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};
struct ScreenPoint {
    int x = 0, y = 0;
};
// Where a dialog of the given size goes beside a grid cell: right of the cell if it fits on
// the screen, else left of it, else centred; below the cell, else above it, else centred.
ScreenPoint PlaceDialogBesideCell(const ScreenRect& cell, const ScreenRect& screen, int width, int height);

// "0".."9", "a".."v" for 0..31, "*" otherwise.
char EncodePlanDigit(int index);
// 0..35 for "0".."9", "a".."z"; -1 otherwise.
int DecodePlanDigit(char digit);

} // namespace korva
