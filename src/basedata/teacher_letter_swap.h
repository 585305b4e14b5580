#pragma once
// "Anonymisierung durchführen" of the developers' anonymisation window: the first and second
// letters of the chosen teachers' short names exchanged by pairs of letters, the old long names
// replaced by the short names, and long names taken from a list "short name;long name".

#include "plandata/auswahlmenge.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

struct LetterPair {
    char first;
    char second;
};
// The pairs of the tab "Buchstabenzuordnung": ten for the first letter (upper case, as short
// names begin), three for the second (lower case).
inline constexpr std::array<LetterPair, 10> kFirstLetterPairs{
    {{'B', 'D'}, {'F', 'G'}, {'H', 'K'}, {'L', 'M'}, {'N', 'P'}, {'R', 'S'}, {'T', 'W'}, {'A', 'E'}, {'C', 'Z'}, {'J', 'V'}}};
inline constexpr std::array<LetterPair, 3> kSecondLetterPairs{{{'a', 'e'}, {'i', 'o'}, {'r', 'l'}}};
// A pair as its list entry: the two letters joined by " <-> ".
std::string LetterPairText(const LetterPair& pair);

// The letter at `position` swapped by each pair in turn, every pair acting on the result of the
// ones before; the name is cut to 5 characters.
std::string SwapShortNameLetter(std::string name, std::size_t position, const std::vector<LetterPair>& pairs);

enum class OldLongNames { ClearForAll, ClearForChosen, Keep };

struct TeacherAnonymisation {
    bool swapFirst = true;
    bool swapSecond = true;
    std::vector<LetterPair> firstPairs;  // the ticked ones
    std::vector<LetterPair> secondPairs;
    OldLongNames oldLongNames = OldLongNames::ClearForAll;
    bool assignNewLongNames = false;
    std::vector<std::string> newNames; // the ticked lines "short name;long name"
};

struct RenamedTeacher {
    std::size_t teacher = 0;
    std::string oldShortName;
    std::string newShortName;
};
struct TeacherAnonymisationResult {
    std::vector<RenamedTeacher> renamed;
    std::vector<std::string> messages; // "Doppeltes Kürzel ..." for each further teacher of a name
};

TeacherAnonymisationResult AnonymiseTeacherShortNames(tdaten2& plan, const TAuswahlMenge& teachers,
                                                      const TeacherAnonymisation& choice);

} // namespace korva
