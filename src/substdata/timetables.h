#pragma once
// The list of timetables with their validity periods, the cache of day records through which
// every operation gets and releases days, and the school calendar (school year, holidays,
// teaching phases, stepping from school day to school day).

#include "plandata/auswahlmenge.h"
#include "substdata/day_records.h"
#include "substdata/option_lists.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;
class SubstContext;

inline constexpr std::int32_t kOpenEnd = 2147483647;
inline constexpr std::size_t kDayCacheSize = 32;

// The eight option lists of section "Optionen" resolved for one timetable.
namespace ListSet {
inline constexpr std::size_t Sonderstunden = 0;
inline constexpr std::size_t Sonderstunden2 = 1;
inline constexpr std::size_t KeineMehrarbeit = 2;
inline constexpr std::size_t VertFach = 3;
inline constexpr std::size_t AutoEntfaelltKlassen = 4;
inline constexpr std::size_t KeineAufsichten = 5;
inline constexpr std::size_t NurEigene = 6;
inline constexpr std::size_t VormittagPflicht = 7;
} // namespace ListSet

struct tstundenplaninfo {
    std::unique_ptr<tdaten2> Plan; // loaded on demand
    std::unique_ptr<TTagesplan> Dauerplan; // the permanent plan (`Datum` = index)
    std::int32_t Von = 0;
    std::int32_t Bis = kOpenEnd;
    std::uint8_t Aktiv = 0;
    std::uint8_t StatistikVerknuepft = 0;
    std::array<std::uint16_t, 251> Lehrerzeilen{};
    std::array<std::uint16_t, 401> Klassenzeilen{};
    std::string Dateiname;
    std::array<TAuswahlMenge, 8> Listen{};
    // The plan file was cut short or lost lines when it was last read: substitutions built on
    // it could lose entries and counts, so its days are written only once the planner agreed.
    bool incomplete = false;
    bool incompleteAccepted = false;
    // Why its plan file was not read the last time (German, Windows-1252); empty when it was.
    std::string refusal;

    tstundenplaninfo();
    ~tstundenplaninfo();
    tstundenplaninfo(tstundenplaninfo&&) noexcept;
    tstundenplaninfo& operator=(tstundenplaninfo&&) noexcept;
};

struct TSchuljahr {
    std::int32_t von = 0;
    std::int32_t bis = kOpenEnd;
    std::int32_t Phasenbeginn = 0;
    std::int32_t Phasenende = 0;
    std::array<std::int32_t, 32> Fvon{}; // [1..31]
    std::array<std::int32_t, 32> Fbis{}; // [1..31], kOpenEnd when not set
    TAuswahlMenge Schultage; // bit (date - von)
    std::array<TAuswahlMenge, 16> Phasentage{}; // bit (date - phase base + 1), 16-bit arithmetic
    std::int32_t PlanMehrarbeitZahl = 0;
    std::array<TPlanMehrarbeit, 401> PlanMehrarbeitListe{}; // [1..400]

    TSchuljahr();
};

// A held day record. The holder releases it when the handle goes; `markChanged` makes that
// release mark the record changed, so the cache writes it back.
class DayHandle {
public:
    DayHandle() = default;
    DayHandle(SubstContext& ctx, TTagesplan* day)
        : m_ctx(&ctx)
        , m_day(day)
    {
    }
    ~DayHandle() { release(); }
    DayHandle(DayHandle&& other) noexcept { *this = std::move(other); }
    DayHandle& operator=(DayHandle&& other) noexcept;
    DayHandle(const DayHandle&) = delete;
    DayHandle& operator=(const DayHandle&) = delete;

    TTagesplan* get() const { return m_day; }
    TTagesplan* operator->() const { return m_day; }
    TTagesplan& operator*() const { return *m_day; }
    explicit operator bool() const { return m_day != nullptr; }

    void markChanged() { m_changed = true; }
    // Releases now (with `changed` or'ed to the mark); the handle is empty afterwards.
    void release(bool changed = false);

private:
    SubstContext* m_ctx = nullptr;
    TTagesplan* m_day = nullptr;
    bool m_changed = false;
};

struct DayCache {
    std::vector<std::unique_ptr<TTagesplan>> Tage;
    std::int32_t Nutzungszaehler = 0;
};

// --- timetables ---
std::size_t GetPlanIndexForDate(SubstContext& ctx, std::int32_t date);
bool ArePlansCompatible(const SubstContext& ctx, std::size_t a, std::size_t b);
int CompareTimetableStructure(const SubstContext& ctx, std::size_t a, std::size_t b);
void ClearPlanTable(SubstContext& ctx);
bool OpenTimetableSlot(SubstContext& ctx, std::size_t index);
void CloseAllTimetables(SubstContext& ctx);
// Loads the timetable's plan file into a plan record of its own and resolves its option lists;
// false (and no plan) when the file cannot be read.
bool LoadPlanTimetable(SubstContext& ctx, std::size_t index);
// After LoadPlanTimetable failed: why, as the timetable's file name with " nicht vorhanden" or
// " ist defekt!" and the reader's cause; empty when no file is entered.
std::string TimetableLoadFailure(const SubstContext& ctx, std::size_t index);
bool IsAutoCancelClass(const SubstContext& ctx, std::size_t timetable, std::size_t klasse);

// --- day cache ---
// A value below 100 asks for the permanent plan of that timetable. An empty handle when every
// cache record is held ("Speicherprobleme?").
DayHandle GetDayPlan(SubstContext& ctx, std::int32_t date);
// The same for a day that is only looked into for another day's counts or checks (a
// candidate's week, the day before): read, it books nothing and is never written. A cached
// day is given as it is. Only read through the handle; GetDayPlan reads it again for work.
DayHandle GetDayPlanToRead(SubstContext& ctx, std::int32_t date);
void ReleaseDayPlan(SubstContext& ctx, TTagesplan* day, bool changed);
bool IsDayInCache(const SubstContext& ctx, std::int32_t date);
TTagesplan* PeekDayPlan(SubstContext& ctx, std::int32_t date);
void ReloadAllDayPlans(SubstContext& ctx);
// Allocates the cache records up to 32 (or as many as memory allows).
void FillDayCache(SubstContext& ctx);

// --- calendar ---
void BuildHolidaySet(TSchuljahr& year);
void GuessSchoolYear(const SubstContext& ctx, TSchuljahr& year);
bool IsSchoolDay(const SubstContext& ctx, std::int32_t date);
void NextSchoolDay(const SubstContext& ctx, const tdaten2& plan, std::int32_t& date);
void PreviousSchoolDay(const SubstContext& ctx, const tdaten2& plan, std::int32_t& date);
bool IsSchoolDayOfPlan(const SubstContext& ctx, const tdaten2& plan, std::int32_t date);
// Teaching phases active on the date: bit k set when the date lies in phase-day set k.
std::uint16_t GetDatePhases(const SubstContext& ctx, std::int32_t date);
// Sets the phase base and end from the school year and the working date.
void SetPhaseBaseDate(const SubstContext& ctx, TSchuljahr& year);

} // namespace korva
