#pragma once
// What the dialog "Aufsicht" decides: the supervision duties an entry can stand for (the absent
// teacher's duties on the day, or every duty of the day for an additional supervision) and the
// entry rewritten as the substitution of the chosen duty, as one undo step. The window
// qt_supervision_choice shows it.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace korva {

class SubstContext;
struct TTagesplan;

class SupervisionChoice {
public:
    SupervisionChoice(SubstContext& ctx, TTagesplan& day, std::size_t entry);

    std::size_t entry() const { return m_entry; }
    // Duty numbers, row 1 first.
    const std::vector<std::size_t>& duties() const { return m_duties; }
    // "Aufsicht-Zeit" (with the weekday in a permanent plan) and "Aufsicht-Ort" of a row.
    std::pair<std::string, std::string> rowTexts(std::size_t row) const;
    // The row (1-based) of the duty the entry names already; 0 when none.
    std::size_t preselectedRow() const;
    // Turns the entry into the substitution of the row's duty; false when it names it already.
    bool choose(std::size_t row);

private:
    SubstContext& m_ctx;
    TTagesplan& m_day;
    std::size_t m_entry;
    std::vector<std::size_t> m_duties;
};

} // namespace korva
