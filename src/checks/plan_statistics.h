#pragma once
// Statistics of the open plan shared by the analysis window and the statistics window: the
// total hours, the teacher hours by subject, subject group and year level, the lessons or
// pupils per day and period, and the free rooms per slot. The two windows differ in a few
// details (column widths, what a lesson per slot counts, the room summary); `StatisticsWindow`
// names the variant. Nothing here changes the plan.

#include "plandata/auswahlmenge.h"
#include "plandata/tdaten2.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

enum class StatisticsWindow { Analysis, Statistics };

// A grid's cells, titles in the fixed rows and columns, and its column widths.
struct StatGrid {
    std::size_t rows = 0, cols = 0, fixedRows = 0, fixedCols = 0;
    std::vector<std::string> cells;
    std::vector<int> widths;
    void resize(std::size_t r, std::size_t c);
    std::string& at(std::size_t r, std::size_t c) { return cells[r * cols + c]; }
    const std::string& at(std::size_t r, std::size_t c) const { return cells[r * cols + c]; }
};

struct StatisticsSets {
    TAuswahlMenge teachers, classes, subjects, rooms;
    TSlotSet slotSet; // not "slots", which windows cannot name
    bool countSupervised = false; // "Betreuten Unterricht bei Lehrerstd. zählen"
};
// Every teacher, class, subject, room and slot of the plan.
StatisticsSets AllStatisticsSets(const tdaten2& plan);

struct TotalStatistics {
    std::uint16_t teacherPlanned = 0, teacherPlaced = 0, classPlanned = 0, classPlaced = 0;
};
TotalStatistics ComputeTotalStatistics(const tdaten2& plan, const StatisticsSets& sets);
// The 3 x 3 grid "Gesamtstatistik".
StatGrid TotalStatisticsGrid(const TotalStatistics& totals);

// "Anzeige": 0 "Fächer", 1 "Fachgruppen", 2 "Fächer - Klassenstufen", 3 "Fachgruppen - Klassenstufen".
StatGrid TeacherHoursGrid(const tdaten2& plan, const StatisticsSets& sets, int mode, StatisticsWindow window);

// "Fächer ohne Untericht ausblenden": keeps in the subject set the subjects with planned teacher
// hours within the other sets (checked), or puts every subject back (cleared).
void HideSubjectsWithoutLessons(const tdaten2& plan, StatisticsSets& sets, bool hide);

// The "Schüler " choice: 0 supervised units only, 1 supervising units only, 2 both.
bool PassesPupilChoice(const TEinheit& unit, int choice);

// Mode 1 lessons (teacher hours) per day and period, mode 2 pupils.
DayPeriodGrid<unsigned> CountLessonsPerSlot(const tdaten2& plan, const StatisticsSets& sets, int mode, int choice,
                                            StatisticsWindow window);
StatGrid LessonsPerSlotGrid(const tdaten2& plan, const DayPeriodGrid<unsigned>& counts, int mode);
// The list beside the grid for one day and period; empty when it has no slot.
std::vector<std::string> LessonsAtDayPeriod(const tdaten2& plan, const StatisticsSets& sets, int mode, int choice,
                                            std::size_t day, std::size_t period);

// Free rooms of the room set per slot of the slot set, with the morning and afternoon shares.
StatGrid RoomStatisticsGrid(const tdaten2& plan, const StatisticsSets& sets, StatisticsWindow window);

// The 16-bit sum of the pupil counts of the ring units that share the unit's teacher.
std::uint16_t GroupPupilCount(const tdaten2& plan, std::size_t unit);

} // namespace korva
