#pragma once
// The state of one printed run of a layout: the stack of loop levels, the collection switches
// that say which records the texts need, the zero-as-empty switch of the measuring, the abort
// flag and the clock the system fields read. One object per run is handed to the field
// evaluation, the text expansion and the record collection, so that two runs never share it.

#include "plandata/auswahlmenge.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

inline constexpr char kNoLoopLetter = static_cast<char>(255);
inline constexpr int kMaxLoopLevels = 10;
inline constexpr int kMaxLoopRecords = 200;

// Record shapes (`Kind`).
inline constexpr std::uint8_t kRecordUnit = 0;
inline constexpr std::uint8_t kRecordTeacherSlot = 1;
inline constexpr std::uint8_t kRecordClassSlot = 2;
inline constexpr std::uint8_t kRecordRoomSlot = 3;
inline constexpr std::uint8_t kRecordDuty = 4; // added to a shape when a duty is attached
inline constexpr std::uint8_t kRecordDayData = 8;
inline constexpr std::uint8_t kRecordMember = 16;

struct TLoopLevel {
    char Letter = '-';
    bool Iterating = false;
    const TAuswahlMenge* Members = nullptr; // owned by whoever pushed the level
};

struct TLoopRecord {
    std::int32_t Value = 0;
    std::uint32_t Second = 0; // low half usually a room, high half teacher, class or room
    std::int32_t Duty = 0;
    std::uint8_t Slot = 0;
    std::uint8_t Kind = 0;
    std::uint8_t Mark = 0;
    char Letter = kNoLoopLetter;

    std::uint16_t low() const { return static_cast<std::uint16_t>(Second & 0xFFFF); }
    std::uint16_t high() const { return static_cast<std::uint16_t>(Second >> 16); }
    bool operator==(const TLoopRecord&) const = default;
};

inline std::uint32_t MakeSecond(std::uint32_t high, std::uint32_t low) { return (high << 16) | (low & 0xFFFF); }

// Items are 1-based; element 0 unused.
struct TLoopRecordList {
    std::int32_t Count = 0;
    std::int32_t Capacity = 0;
    std::vector<TLoopRecord> Items;

    explicit TLoopRecordList(int capacity = kMaxLoopRecords);
    TLoopRecord& item(int i) { return Items[static_cast<std::size_t>(i)]; }
    const TLoopRecord& item(int i) const { return Items[static_cast<std::size_t>(i)]; }
};

struct CollectionSwitches {
    bool slotField = false, specialHours = false, classField = false, classLosses = false;
    bool teacherField = false, subjectField = false, unitField = false, roomField = false;
    bool pupilField = false, supervisions = false, dayData = false, absences = false;
    bool statistics = false, statisticsLines = false, absenceLines = false, reasonLists = false;
    bool classLoop = false, teacherLoop = false, subjectLoop = false, roomLoop = false;
    bool weekdayLoop = false, periodLoop = false, slotLoop = false, couplingLoop = false;
    bool specialHourLoop = false, supervisionLoop = false, timeLoop = false, weekTimeLoop = false;
    bool placeLoop = false, allClassesLoop = false, monthLoop = false, examLoop = false;
    bool pupilLoop = false, dateLoop = false;
};

// Positions of the rows and columns of a measured grid, 1..2047.
inline constexpr int kMaxGridPositions = 2047;

// What the measuring of a list or table found, kept between sheets: the lines (list) or cell
// rows (table) each row needs and the records side by side each column needs; 0 leaves the row
// or column out. `preparedElement` is the measured grid, 0 when none.
struct GridMeasure {
    std::array<std::uint8_t, kMaxGridPositions + 1> rowLines{};
    std::array<std::uint8_t, kMaxGridPositions + 1> columnCells{};
    int preparedElement = 0;
    // The last grid that did not fit its first row or column: on which sheet, at which top and
    // from which row and column. The same again on the next sheet means it never fits.
    int failedGrid = 0;
    int failedSheet = 0;
    int failedTop = 0;
    int failedRow = 0;
    int failedColumn = 0;
};

// What collecting records looks up in every cell, built from the plan once per run (see
// record_collection.cpp).
struct RecordIndex;

struct PrintRun {
    explicit PrintRun(const tdaten2& plan) : plan(plan) {}

    const tdaten2& plan;
    std::array<TLoopLevel, kMaxLoopLevels + 1> levels{}; // [1..10]
    int levelCount = 0;
    int iteratingCount = 0;
    CollectionSwitches switches;
    bool zeroAsEmpty = false;
    bool abort = false;
    GridMeasure grid;

    // What the system fields print. `today` counts whole days from 30.12.1899 (day 0).
    std::int32_t today = 0;
    std::int32_t secondsOfDay = 0;
    std::string planFileName;   // empty: no plan file open
    std::string layoutFileName;
    std::string schoolName;

    // When set, every field value that a text prints passes through it (the HTML output
    // escapes the plan's names there); the layout's literal text does not.
    std::function<std::string(const std::string&)> fieldValueEscape;

    // Asked every 500 collections whether the user wants to stop (Escape, the abort button).
    std::function<bool()> abortRequested;
    std::uint16_t pollCounter = 0;

    // Made on the first collection; reset it where the plan may have changed since.
    std::shared_ptr<const RecordIndex> recordIndex;

    // False (nothing pushed) when the stack is full.
    bool push(char letter, bool iterating, const TAuswahlMenge* members);
    void pop() { if (levelCount > 0) --levelCount; }
};

// Sets the switches of the levels and counts the iterating levels.
void SetLoopSourceSwitches(PrintRun& run);

// With letter 255 the record is tested against every level; with another letter the
// candidate member of that letter.
bool MatchesLoopLevels(const PrintRun& run, const TLoopRecord& record, int candidate, char letter);
// Whether a plan record of the slot can pass the levels of days, periods and slots; what it
// is otherwise does not change their answer.
bool SlotPassesLoopLevels(const PrintRun& run, std::size_t slot);

// The slot at the chronological position, 0 when none; and the position of a slot.
std::size_t ChronologicalSlot(const tdaten2& plan, int position);
int ChronologicalPosition(const tdaten2& plan, std::size_t slot);

// Today and the time of day from the system clock.
void SetRunClockNow(PrintRun& run);

} // namespace korva
