#pragma once
// The pupil file: a text file of pupils that is loaded into the open plan. It may hold the
// "#S0" records of a school-administration export (fields separated by ";") and D lines in
// the layout of the plan file; every other line is ignored. The file is only read.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

struct tdaten2;
struct TSchueler;

// Fills the pupil from a "#S0" line: field 3 the family name, field 4 the first name, then
// the items "code/value" from field 5 up to the first empty field (course codes 2..14 keep
// their value; "KN" also gives the class and, for K12 and K13, the year level; "GS" the sex).
void ParsePupilLine(std::string_view line, TSchueler& pupil);

// Reads one plan-file D line into the plan (names unscrambled only with `unscramble`). True
// when the pupil was stored; false, with nothing stored, for a bad or used number or an empty
// name.
bool ReadPupilPlanLine(tdaten2& plan, std::string_view line, bool unscramble);

// Adds the pupils of the file at their own numbers, which must be free; every problem goes
// into `messages` (when given). Pupil numbers stay without gaps: pupils beyond a gap move
// down, and the pupil lists follow them.
void ReadPupilFile(tdaten2& plan, const std::filesystem::path& file, std::vector<std::string>* messages);

// The menu command: replaces the plan's pupils by those of the file the setting
// `Schuelerdatei` names, asking first when the plan holds pupils. Returns the result text
// (empty when the user declined), which is shown in a message box with `showResult`.
std::string ReloadPupilFile(tdaten2& plan, bool showResult);

// The pupil window's load: adds the pupils of the chosen file and makes it the file that the
// menu command reloads (`Schuelerdatei`). Returns the text to show: the count of pupils added
// and the problems, one a line.
std::string LoadChosenPupilFile(tdaten2& plan, const std::filesystem::path& file);

// Moves pupils down into gaps of the numbering (the pupil lists follow them) and sets
// `SchuelerZahl` to the number of pupils.
void ClosePupilNumberGaps(tdaten2& plan);

} // namespace korva
