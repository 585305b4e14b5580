#pragma once
// Proposals and swaps of supervision duties: the rating matrix of open duties against teachers,
// the scarcest duty and its best teacher, filling one break, exchanging the teachers of two
// duties and the lists of possible swaps and of the least suitable duties.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korva {

struct tdaten2;

inline constexpr std::int16_t kImpossibleRating = -32768;

// Row 0 and rows 1..teachers; column 0 and duties 1..400.
class SupervisionRatingMatrix {
public:
    void resize(std::size_t teachers, std::size_t duties);
    std::int16_t& at(std::size_t row, std::size_t duty) { return m_cells[row * m_columns + duty]; }
    std::int16_t at(std::size_t row, std::size_t duty) const { return m_cells[row * m_columns + duty]; }
    std::size_t teachers() const { return m_rows == 0 ? 0 : m_rows - 1; }
    std::size_t duties() const { return m_columns == 0 ? 0 : m_columns - 1; }
    // The duty and the teacher leave every later pick.
    void excludeDuty(std::size_t duty);
    void excludeTeacher(std::size_t teacher);

private:
    std::size_t m_rows = 0, m_columns = 0;
    std::vector<std::int16_t> m_cells;
};

void BuildSupervisionRatingMatrix(const tdaten2& plan, SupervisionRatingMatrix& matrix);
struct SupervisionPick {
    std::size_t duty = 0;
    std::size_t teacher = 0;
};
// The open duty with the fewest teachers for its break first, then its best teacher; equal
// values are chosen at random. {0, 0} when nothing can be proposed.
SupervisionPick PickSupervisionPair(const tdaten2& plan, const SupervisionRatingMatrix& matrix);
// "Nächster Vorschlag": gives the picked duty to the picked teacher; false when there is none.
bool AssignNextSupervisionProposal(tdaten2& plan, SupervisionPick& done);
// "Gesamter Zeitpunkt": fills the open duties of one break (slot and position), each teacher at
// most once; the duties given, in order.
std::vector<SupervisionPick> FillSupervisionBreak(tdaten2& plan, std::size_t slot, int position);

// Exchanges the teachers of two duties; when either cannot take the other's duty both keep
// their own and false is returned.
bool ExchangeSupervisionTeachers(tdaten2& plan, std::size_t a, std::size_t b);

struct SupervisionListEntry {
    std::size_t duty = 0;
    int value = 0;
};
// Duties whose teacher could swap with the teacher of `duty`, by gain; each teacher may lose at
// most `limit` rating points. Duties whose time is in `excludedTimes` are left out. The plan
// ends as it was.
std::vector<SupervisionListEntry> ListSupervisionSwaps(tdaten2& plan, std::size_t duty, int limit,
                                                       const TAuswahlMenge& excludedTimes);
// Every assigned duty with its teacher's rating negated, the worst first.
std::vector<SupervisionListEntry> ListPoorSupervisions(tdaten2& plan, const TAuswahlMenge& excludedTimes);

} // namespace korva
