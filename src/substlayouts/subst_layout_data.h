#pragma once
// The substitution planner's day data for its print layouts: the current day record's entries,
// the extra-work statistics by teacher and month, the class losses by month, the absence
// reason, category and type tables, and the options "Nur Nachträge" and "Nachträge
// hervorheben", answering the layout engine through `DayDataSource`. The statistics are the
// context's table (`SubstContext::Statistik`); without one their fields print nothing. The print and export
// commands set the day (and switch it while they run over several days) and install the
// source for the output with `ScopedDayDataSource`.

#include "printing/day_data_source.h"
#include "substdata/timetables.h"

#include <cstdint>
#include <vector>

namespace korva {

class SubstContext;
class tnewinifile;
struct TTagesplan;
struct tpruefung;
struct TKMStatistik;

class SubstLayoutData : public DayDataSource {
public:
    explicit SubstLayoutData(SubstContext& ctx) : m_ctx(ctx) {}

    TTagesplan* Day = nullptr; // the current day record, not owned
    const tpruefung* Exams = nullptr; // the exam plan, not owned
    // The statistics file with the day sections ("v" + plan digit + ddmmyy + ".vt"), not owned.
    const tnewinifile* StatisticsFile = nullptr;
    bool NurNachtraege = false;
    bool NachtraegeHervorheben = false;

    // The dates of the statistics file's day sections, ascending and distinct, at most 600;
    // loaded on first use and kept.
    const std::vector<std::int32_t>& LoadStatisticsDayList();

    bool hasCurrentDay() const override;
    DayFieldStep fieldStep(PrintRun& run, const TLoopRecord& record, int kind, std::int64_t number,
                           char letter) override;
    DayFieldStep startStep(PrintRun& run, const TLoopRecord& record, char letter) override;
    void collectRecords(PrintRun& run, const std::function<void(const TLoopRecord&)>& tryAdd) override;
    bool levelPasses(const PrintRun& run, const TLoopRecord& record, const TLoopLevel& level, bool& passes) override;
    bool acceptsRecord(const PrintRun& run, std::int64_t value, char letter) override;
    std::int64_t sortKey(const TLoopRecord& record, char letter) override;
    // Fetches the day of the output range and makes it the current day; the day stays held
    // until the next one is shown or the source goes.
    bool showDateMember(int member) override;
    bool showExamDayMember(int member) override;

private:
    DayFieldStep entryStep(PrintRun& run, std::size_t n, char letter);
    DayFieldStep codeStep(int kind, std::int64_t n, char letter);
    DayFieldStep classLossTotalsStep(char letter);
    // The class-loss statistics the context holds; computed for the current school week when
    // there are none yet. Null without a day to take the timetable from.
    const TKMStatistik* classLossStatistics();
    DayFieldStep teacherStatisticsStep(PrintRun& run, const TLoopRecord& record, std::int64_t teacher, char letter);
    DayFieldStep statisticsStep(PrintRun& run, const TLoopRecord& record, char letter);
    DayFieldStep classLossStep(PrintRun& run, const TLoopRecord& record, std::int64_t klasse, char letter);
    DayFieldStep absenceLineStep(const TLoopRecord& record, char letter);
    void collectStatisticsLines(PrintRun& run, std::uint8_t kind, const std::function<void(const TLoopRecord&)>& tryAdd);
    // The class the entry prints: its own, or for a lesson the class of the last unit of the
    // ring that the absent teacher gives and the loops admit.
    std::size_t entryClass(const PrintRun& run, std::size_t n) const;
    std::size_t slotPosition(std::size_t slot) const;
    // Makes the day of the date the shown day; false when it has no plan.
    bool showDay(std::int32_t date);

    SubstContext& m_ctx;
    std::vector<std::int32_t> m_statisticsDays;
    bool m_statisticsDaysLoaded = false;
    DayHandle m_shownDay;
};

// Installs the source for the lifetime of the object and puts the previous one back.
class ScopedDayDataSource {
public:
    explicit ScopedDayDataSource(DayDataSource* source) : m_previous(CurrentDayDataSource())
    {
        SetDayDataSource(source);
    }
    ~ScopedDayDataSource() { SetDayDataSource(m_previous); }
    ScopedDayDataSource(const ScopedDayDataSource&) = delete;
    ScopedDayDataSource& operator=(const ScopedDayDataSource&) = delete;

private:
    DayDataSource* m_previous;
};

} // namespace korva
