#pragma once
// The substitution planner's day data as a source of the layout engine: the values of the
// fields on a day's entries and codes tables, the records collected from the entries, their
// values in the record test, the acceptance rule of day-data records and their sort keys. The
// engine knows only this interface; the substitution planner installs its implementation
// (substlayouts/subst_layout_data) before output; the timetable planner opens the substitution
// planner's days through an installed opener (substlayouts/planner_day_data). Without a source
// these fields print nothing and the day data give no records.

#include "printing/print_run.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korva {

struct tdruckformat2;

// One step of a field-code walk that the day data answer.
struct DayFieldStep {
    enum Outcome { kUnhandled, kEmpty, kText, kYesNo, kGo };
    Outcome outcome = kUnhandled;
    std::string text;
    bool truth = false;
    int kind = 0; // with kGo: the kind the walk goes on with (the numbers of field_values)
    std::int64_t number = 0;

    static DayFieldStep unhandled() { return {}; }
    static DayFieldStep none() { return make(kEmpty); }
    static DayFieldStep value(std::string t)
    {
        DayFieldStep s = make(kText);
        s.text = std::move(t);
        return s;
    }
    static DayFieldStep yesNo(bool on)
    {
        DayFieldStep s = make(kYesNo);
        s.truth = on;
        return s;
    }
    static DayFieldStep go(int kind, std::int64_t number)
    {
        DayFieldStep s = make(kGo);
        s.kind = kind;
        s.number = number;
        return s;
    }

private:
    static DayFieldStep make(Outcome o)
    {
        DayFieldStep s;
        s.outcome = o;
        return s;
    }
};

// Kinds of the field walk owned by the day data.
namespace DayFieldKind {
inline constexpr int Class = 1, Teacher = 2, Subject = 3, Room = 4, Unit = 5, Special = 6, System = 7, Date = 8;
inline constexpr int Substitution = 9, Duty = 10, Period = 12, Weekday = 13, Statistics = 14, FormatN = 16;
inline constexpr int FormatC = 21, ClassLosses = 22, AbsenceLine = 23;
inline constexpr int AbsenceReason = 40, SubstCategory = 41, SubstType = 42, ClassLossTotals = 43;
} // namespace DayFieldKind

class DayDataSource {
public:
    virtual ~DayDataSource() = default;
    virtual bool hasCurrentDay() const = 0;
    // One letter of the walk in `kind` at `number`: the entry kind (9), the statistics (14),
    // class losses (22) and absence lines (23), the reason, category and type kinds (40..42) with their
    // counts and the class-loss totals (43), a teacher's
    // statistics letters (kind 2), the system letters "Z", "F", "X", "a" and "b" (kind 7) and
    // the phases of a date ("p", kind 8) and the exam text of a room ("T", kind 4). Unhandled
    // leaves the letter to the plan's fields.
    virtual DayFieldStep fieldStep(PrintRun& run, const TLoopRecord& record, int kind, std::int64_t number,
                                   char letter) = 0;
    // The start letters "k", "M", "l" and "r" on a day-data record.
    virtual DayFieldStep startStep(PrintRun& run, const TLoopRecord& record, char letter) = 0;
    // Adds the records of the current day through `tryAdd` (which tests and keeps each once).
    virtual void collectRecords(PrintRun& run, const std::function<void(const TLoopRecord&)>& tryAdd) = 0;
    // The record test of one level on a day-data record: false when the record is none.
    // Otherwise `passes` says whether the level admits it.
    virtual bool levelPasses(const PrintRun& run, const TLoopRecord& record, const TLoopLevel& level,
                             bool& passes) = 0;
    // The rule after all levels passed: whether the day data hold something for the letter
    // (255 the record test itself) and the value.
    virtual bool acceptsRecord(const PrintRun& run, std::int64_t value, char letter) = 0;
    // The sort key of a day-data record by the letter; INT32_MAX when it has none.
    virtual std::int64_t sortKey(const TLoopRecord& record, char letter) = 0;
    // A sorting over the days of the output range ("V") moves the day data to day `member` of
    // the range (1 = its first day): false when that day is no school day, which is skipped.
    virtual bool showDateMember(int member) { return member >= 1; }
    // A sorting over the exam days ("P") moves the day data to the day of exam day `member`:
    // false when that day cannot be had, which is skipped.
    virtual bool showExamDayMember(int member) { return member >= 1; }
};

void SetDayDataSource(DayDataSource* source);
DayDataSource* CurrentDayDataSource();

// The day data of one output, installed while the object lives.
class DayDataOutput {
public:
    virtual ~DayDataOutput() = default;
};
// A program that holds no days itself (the timetable planner) installs an opener, so that its
// layouts still read the substitution planner's days; it answers null when there are none.
using DayDataOpener = std::function<std::unique_ptr<DayDataOutput>()>;
void SetDayDataOpener(DayDataOpener opener);
// The day data for an output of the layout: null when the layout reads none, a source is
// installed already, or the program has no opener.
std::unique_ptr<DayDataOutput> OpenDayDataFor(const tdruckformat2& layout);

// Whether the layout needs the day data: a day-data selection letter or a day-data field in
// some element's texts.
bool LayoutUsesDayData(const tdruckformat2& layout);

} // namespace korva
