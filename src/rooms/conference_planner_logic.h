#pragma once
// What the conference planner window decides without showing anything.

#include "platform/files.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace korva {

class TKonferenz;

// The two lower limits the window shows beside the upper bound of the search.
struct TSitzungsGrenzen {
    std::int32_t MeisteKonferenzen = 0; // the most conferences one teacher must attend
    std::int32_t NachParallelzahl = 0;  // the conferences divided by the parallel ones, rounded up
};

TSitzungsGrenzen MeetingBounds(const TKonferenz& engine);

// The most meetings the search with upper bound takes (the largest value of `SpinEdit1`).
inline constexpr std::int32_t kMaxObergrenze = 29;

// The upper bound the user entered, raised to the least possible number of meetings; the
// message says why when it had to be raised and is empty otherwise. A least number above
// kMaxObergrenze is returned as it is, and the message adds what keeps it so high and what helps.
std::int32_t CheckUpperBound(const TKonferenz& engine, std::int32_t entered, std::string& message);

// Empty when the search with upper bound can run; else the message of CheckUpperBound for a
// least number of meetings above kMaxObergrenze.
std::string UpperBoundOutOfReach(const TKonferenz& engine);

// What the meeting grid shows in column `column` of meeting `meeting`: the conference's name,
// "---" for a column whose chairperson attends another conference there, else empty.
std::string MeetingCellText(const TKonferenz& engine, std::size_t meeting, std::size_t column);

// The text export of the meeting grid: a head line of the chairpersons, then one line per
// meeting with members, every cell followed by ";".
std::vector<std::string> MeetingGridLines(const TKonferenz& engine);

// The overview "Lehrer in parallelen Konferenzen": per meeting its conferences, the teachers
// involved and those who must be in several of its conferences though none of their lessons
// there is in a subject that must not overlap.
std::vector<std::string> ParallelOverviewLines(const TKonferenz& engine);

// A line of the open-conference list: name, partners and possibilities in fixed widths.
std::string OpenConferenceLine(const TKonferenz& engine, std::size_t conference);
// A line of a teacher list: short name, the number of conferences and their names.
std::string TeacherConferenceLine(const TKonferenz& engine, std::size_t teacher);
// A line of the conference information: name, chair demand and the teachers who must attend.
std::string ConferenceInfoLine(const TKonferenz& engine, std::size_t conference);

// How many teachers two conferences share (0 when they may meet at the same time) and the
// colour class of a conflict cell: 0 none, 1 one teacher, 2 two, 3 three, 4 more.
std::uint16_t CommonTeachers(const TKonferenz& engine, std::size_t a, std::size_t b);
int ConflictColourClass(std::uint16_t common);

// The lines written whole (each ended by CR LF) or not at all; a failure comes back with its
// German cause.
platform::FileResult WriteTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines);
// The message the window shows when a text export failed.
std::string ExportFailureMessage(const std::string& fileName, const std::string& cause);

} // namespace korva
