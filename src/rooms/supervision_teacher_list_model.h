#pragma once
// The page "Aufsichten-Lehrerliste" of the supervision window: every teacher with a rating of
// the duties the teacher holds, how many of the allowed duties are taken and the duties
// themselves, in number order or best rated first.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

struct SupervisionTeacherRank {
    std::size_t teacher = 0;
    int rating = 0;
};

// The rating of the teacher's totals alone, without any particular duty: class leadership,
// management, the maximum reached and the weight of the duties (and, when duties and presence
// hours are rated together, the presence hours) held.
std::int16_t RateTeacherSupervisionTotals(const tdaten2& plan, std::size_t teacher);
// Every teacher in number order with a fresh rating.
std::vector<SupervisionTeacherRank> RankSupervisionTeachers(const tdaten2& plan);
// Highest rating first; among equal ratings each has the same chance to come first.
void SortSupervisionRankingByRating(std::vector<SupervisionTeacherRank>& ranking, std::mt19937& random);

struct SupervisionTeacherRow {
    std::string name;                // family name and weekly hours, or family name " (KL)"
    std::string rating;
    std::string held;                // "held/maximum"
    std::vector<std::string> duties; // "1. Aufsicht" .. "10. Aufsicht"
};
SupervisionTeacherRow BuildSupervisionTeacherRow(const tdaten2& plan, const SupervisionTeacherRank& rank);

// The maximum typed into "Maximalzahl" (a number 0..10, or the cell's "held/maximum" with the
// maximum changed). False, and nothing changed, for any other text.
bool SetSupervisionMaximumFromText(tdaten2& plan, std::size_t teacher, const std::string& text);

} // namespace korva
