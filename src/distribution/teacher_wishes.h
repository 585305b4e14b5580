#pragma once
// The teachers' wishes and bans: which classes, year groups and subjects a teacher wants to
// teach or must not teach, and which classes he wants to lead. They live in a wish file outside
// the plan (one line per wish, "#K", "#J" or "#L") and in memory in one list that every window
// of the planner shares; loading another plan keeps it.

#include "plandata/short_string.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

struct tdaten2;

struct TWunsch {
    std::uint8_t Art = 0; // 0 none, 1 class "#K", 2 year group "#J", 3 class leadership "#L"
    std::string Zeile;
    ShortStr<5> Lehrer;
    ShortStr<5> Klasse;
    ShortStr<5> Fach; // "*" every subject
    std::int32_t Jahrgang = -1;
    ShortStr<10> SchultypName;
    std::uint8_t Schultyp = 0; // 0 every school type
    std::int32_t Wert = 0;     // -3..3 without 0
};

// The wish list is distributionServices().Wunschliste (distribution_services.h): entry 0 is a
// cleared dummy, entries 1..WunschZahl() are the wishes in file order. Its
// WunschpruefungAktiv says whether a teacher change is checked against the wishes right now.
std::size_t WunschZahl();

// The wish-check places of the setting "LWuenschePruefen0".
inline constexpr std::uint16_t kWishCheckTeachingLoad = 1;
inline constexpr std::uint16_t kWishCheckBaseData = 2;
inline constexpr std::uint16_t kWishCheckCollectivePlan = 4;
inline constexpr std::uint16_t kWishCheckTeacherExchange = 8;
inline constexpr std::uint16_t kWishCheckPlanEditor = 16;

void ClearWishList();
bool LoadTeacherWishFile(const tdaten2& plan, const std::filesystem::path& fileName, bool showMessages,
                         bool reportInvalid);
// Loads the wish file of the settings when loading is switched on and the list is empty.
bool LoadTeacherWishFileIfNeeded(const tdaten2& plan);
void AppendWishLine(const tdaten2& plan, std::string_view line);
bool ParseWishLineInto(const tdaten2& plan, std::string_view line, std::size_t i);
// Error bits: 1 code, 2 teacher, 4 subject, 8 class, 0x10 year level, 0x20 value; 0 valid.
std::uint16_t CheckWishLine(const tdaten2& plan, std::string_view line);
std::string DescribeWishLineErrors(std::string_view line, std::uint16_t bits, bool longForm);
std::string FormatWishLine(const tdaten2& plan, std::size_t i);
void AddWish(const tdaten2& plan, int kind, int value, std::size_t teacher, std::size_t subject, std::size_t klasse,
             int year, std::size_t schoolType);
void DeleteWish(std::size_t i);
int FindWishByLine(std::string_view text);
// Above 0 a wish met or a ban respected, below 0 the opposite, 0 neutral.
int EvaluateWish(const tdaten2& plan, std::size_t i, bool strict);
// The list colour of a wish (0x00BBGGRR); the system window colour is 0xFFFFFFFF.
inline constexpr std::uint32_t kWishWindowColour = 0xFFFFFFFFu;
std::uint32_t GetWishStatusColour(const tdaten2& plan, std::size_t i, bool strict, int& outcome);
int FindWishForUnit(const tdaten2& plan, std::size_t unit, std::size_t& index);
// A choice of units by their wish value: with `use`, only units whose wish is equal to
// (comparison 0), less than (1) or greater than (2) `value`.
struct WishMeasure {
    bool use = false;
    int comparison = 0;
    int value = 0;
};
// Whether a wish value meets the measure (true when it is not used).
bool MeetsWishMeasure(const WishMeasure& measure, int wish);
int FindWishForTeacherSubjectClass(const tdaten2& plan, std::string_view className, std::string_view teacherName,
                                   std::size_t& index, std::string_view subjectName);
std::size_t FindUnitForWish(const tdaten2& plan, std::size_t i, std::size_t from);

// The wishes of a teacher change over the unit's coupling: for the ring units taught by
// `teacher` (every unit when 0), the extreme values of the current teacher and of the
// replacement.
struct CouplingWishRating {
    int curMax = 0, curMin = 0, newMax = 0, newMin = 0;
    std::size_t curIndex = 0, newIndex = 0;
};
CouplingWishRating RateCouplingWishes(tdaten2& plan, std::size_t unit, std::size_t teacher, std::size_t replacement);
int EvaluateUnitWishes(tdaten2& plan, std::size_t unit, std::size_t teacher, std::size_t replacement, int& newMax,
                       std::size_t& newIndex);
std::string DescribeWishConflicts(tdaten2& plan, std::size_t unit, std::size_t teacher, std::size_t replacement);
bool ConfirmWishConflicts(tdaten2& plan, std::size_t unit, std::size_t teacher, std::size_t replacement);

bool IsPlaceholderTeacherUnit(const tdaten2& plan, std::size_t unit);
std::string GetUnitClassSubjectLabel(const tdaten2& plan, std::size_t unit);
std::string GetWishKindLabel(std::size_t i);
int GetClassYearByShortName(const tdaten2& plan, std::string_view name);
// Writes the lines whole through the atomic write; false when that fails.
bool WriteLinesToTextFile(const std::filesystem::path& fileName, const std::vector<std::string>& lines);
void SetWishCheckEnabled(std::uint16_t bit, bool on);

// Lets the teacher replacements of the base data ask these wishes.
void InstallTeacherWishChecks();

} // namespace korva
