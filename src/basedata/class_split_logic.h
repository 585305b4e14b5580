#pragma once
// Splitting a class into 2 to 6 partial classes, the class itself counting as the first: the
// new classes follow it, take its settings and a share of its pupils, and get copies of the
// lesson units chosen in the split table, each copy coupled with its source where asked. The
// whole split runs on a trial copy that is adopted only when every step succeeded, so that a
// full table halfway through never leaves half a split behind.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

inline constexpr int kMinClassParts = 2;
inline constexpr int kMaxClassParts = 6;

// One lesson unit of the class; index p = 1..5 stands for partial class p + 1.
struct ClassSplitEntry {
    std::size_t unit = 0;
    std::size_t teacher = 0;
    std::size_t subject = 0;
    std::array<bool, kMaxClassParts> copy{};
    std::array<bool, kMaxClassParts> couple{};
};

// The units of the class in ascending number, every copy and couple mark on.
std::vector<ClassSplitEntry> CollectClassUnits(const tdaten2& plan, std::size_t klasse);

// The first free name: the first 3 characters of the class's short name, a separator ("_", "-",
// none, "#", "~", "+") and a number 2..99, such that no class short name begins with it. Empty
// when none is free.
std::string MakePartialClassName(const tdaten2& plan, std::size_t klasse);

// The steps, each on the plan it is given (the split runs them on its trial copy).
// Inserts parts - 1 classes after the class with its settings and their share of the pupils;
// false, with the message "Die Klassen konnten nicht angelegt werden!", when a name or a class
// could not be made.
bool CreatePartialClasses(tdaten2& plan, std::size_t klasse, int parts);
// Copies the marked units into partial class klasse + part and couples them where marked (a
// coupling the checks refuse leaves the copy uncoupled);
// false, with "Fehler beim Erzeugen der Unterrichtseinheiten", when a copy could not be made.
bool CreatePartialClassUnits(tdaten2& plan, std::size_t klasse, int part, const std::vector<ClassSplitEntry>& table);
// The pupil count of each unit is shared with its copies in the partial classes.
void DistributePupilCounts(tdaten2& plan, std::size_t klasse, int parts, const std::vector<ClassSplitEntry>& table);

// The whole split: true when it was made and adopted; false leaves the plan as it was.
bool SplitClass(tdaten2& plan, std::size_t klasse, int parts, const std::vector<ClassSplitEntry>& table);

// The note shown after a split.
std::string ClassSplitRenameNote();

} // namespace korva
