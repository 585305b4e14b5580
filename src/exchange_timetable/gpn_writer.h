#pragma once
// The plan's base data and lessons written as GPN records, so that the other program reads them
// after a preamble with the records this system does not produce (time grid and the like).

#include <cstddef>
#include <string>
#include <vector>

namespace korva {
struct tdaten2;
}

namespace korva::exchange {

// Appends the records of the plan: subjects, classes, teachers, rooms, then one lesson per
// lead unit numbered from 1.
void UntisGpnWrite(const tdaten2& plan, std::vector<std::string>& lines);

void WriteGpnSubjectLine(const tdaten2& plan, std::size_t index, std::vector<std::string>& lines);
void WriteGpnTeacherLine(const tdaten2& plan, std::size_t index, std::vector<std::string>& lines);
void WriteGpnClassLine(const tdaten2& plan, std::size_t index, std::vector<std::string>& lines);
void WriteGpnRoomLine(const tdaten2& plan, std::size_t index, std::vector<std::string>& lines);
void WriteGpnLessonLines(const tdaten2& plan, std::size_t leadUnit, std::size_t lessonNumber, std::vector<std::string>& lines);

// The plan's week as GPN day records ("AA1" and the day: last morning period, first and last
// afternoon period) and the period-time record "AA51"; none for a plan without a week.
std::vector<std::string> GpnTimeGridLines(const tdaten2& plan);
// The preamble's time-grid records replaced by the plan's own, put in front, so that the other
// program gets the school's week; the preamble's other records stay.
void PutGpnTimeGrid(const tdaten2& plan, std::vector<std::string>& preamble);

std::string MakeBlanks(std::size_t n);
// The value's decimal text filled with blanks on the right to the width; a wider one stays whole.
std::string PadIntRight(long long value, std::size_t width);

} // namespace korva::exchange
