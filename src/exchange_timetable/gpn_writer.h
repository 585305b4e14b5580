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

std::string MakeBlanks(std::size_t n);
// The value's decimal text filled with blanks on the right to the width; a wider one stays whole.
std::string PadIntRight(long long value, std::size_t width);

} // namespace korva::exchange
