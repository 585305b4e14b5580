#pragma once
// The window "Lehrkräfte, die durch Klassenabwesenheit frei sind" as plain logic: for every
// period of the open day the teachers whose lesson falls away because their classes are absent;
// and the countdown of the timed warning "Korva-Warnung", which closes itself after 30 ticks of
// 500 ms. The windows qt_vertanst and qt_freed_teachers_window show them.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace korva {

class SubstContext;
struct TTagesplan;

// Row per period 1..n: the period's name and the short names of the freed teachers, each
// followed by two blanks.
std::vector<std::pair<std::string, std::string>> FreedTeacherRows(const SubstContext& ctx, const TTagesplan& day);

// Whether the freed-teacher window belongs on screen: the option is on, the substitution page
// is shown and the day is no permanent plan.
bool ShowsFreedTeachers(bool option, bool substitutionPage, bool permanentPlan);

class WarningCountdown {
public:
    static constexpr int kTicks = 30;
    static constexpr int kIntervalMs = 500;
    // One tick; true when the notice is to close now.
    bool tick()
    {
        if (m_left > 0)
            --m_left;
        return m_left == 0;
    }
    int left() const { return m_left; }

private:
    int m_left = kTicks;
};

} // namespace korva
