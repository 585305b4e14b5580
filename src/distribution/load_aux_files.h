#pragma once
// The prepared text files the teaching-load window reads into the open plan: teacher
// qualifications, subject colours and class information (school type and the teachers who
// must, should or must not teach a class). Lines read before a fault stay applied.

#include "plandata/auswahlmenge.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// The three teacher sets of a class: "MUSS", "WUNSCH", "VERBOT".
enum class ClassRole : std::size_t { Must = 0, Wish = 1, Ban = 2 };
struct ClassRoleSets {
    // By class number (1-based); grown as needed.
    std::vector<std::array<TAuswahlMenge, 3>> byClass;
    const TAuswahlMenge* set(std::size_t klasse, ClassRole role) const;
};

// Each line: teacher short name, then subject short names separated by commas. Only adds
// qualifications; unknown teachers and subjects are passed over. Returns how many
// teacher-subject pairs were named.
std::size_t AddQualificationsFromText(tdaten2& plan, const std::string& text);

// Blocks of four lines per class. A school-type number that names no school type of the plan
// leaves the class's school type as it was and is listed in `notes` (German).
void ApplyClassInfoText(tdaten2& plan, const std::string& text, ClassRoleSets& roles,
                        std::vector<std::string>* notes = nullptr);

// The file commands: nullopt when done, else the German message of the kind of file.
std::optional<std::string> LoadQualificationAuxFile(tdaten2& plan, const std::filesystem::path& file);
std::optional<std::string> LoadSubjectColourAuxFile(tdaten2& plan, const std::filesystem::path& file);
std::optional<std::string> LoadClassInfoAuxFile(tdaten2& plan, const std::filesystem::path& file,
                                                ClassRoleSets& roles, std::vector<std::string>* notes = nullptr);

// "Unterrichte aus HAT übernehmen": every teacher's stored target weekly hours become the
// number of slots at which he has a lesson.
void TakePlacedHoursAsTargets(tdaten2& plan);
// "Fächerstatistik": per subject its short name in 4 places, " E=" its open units, " S=" their
// hours and " L=" the teachers qualified for it (from the open-subject statistics).
std::vector<std::string> SubjectStatisticsLines(const tdaten2& plan);

} // namespace korva
