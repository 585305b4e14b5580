/*
 * Gives the number and the names of the entities behind a selection letter, taken from the current
 * day, the exam plan, the statistics or a date range. EntityCount sets the upper limit for the
 * 1-based index, and EntityName relies on it before it reads the data. Day and Exams may stay null
 * and then count as zero entities.
 */
#include "substlayouts/subst_selection_data.h"

#include "plandata/basic_helpers.h"
#include "substdata/day_records.h"
#include "substdata/exam_file.h"
#include "substdata/statistics.h"
#include "substdata/subst_context.h"

#include <algorithm>
#include <chrono>

namespace korva {

namespace {

// Whole days from 30.12.1899 as "d.m.".
std::string DayMonthText(std::int32_t date)
{
    // 25569 is the number of 1.1.1970 when 30.12.1899 is day 0, so 25570 gives "2.1.".
    constexpr std::int32_t kUnixEpoch = 25569;
    const std::chrono::sys_days day{std::chrono::days{date - kUnixEpoch}};
    return FormatDayMonth(std::chrono::year_month_day{day});
}

int LineCount(const std::optional<std::vector<std::string>>& text)
{
    return text ? static_cast<int>(text->size()) : 0;
}

} // namespace

SubstSelectionData::SubstSelectionData(const SubstContext& ctx)
    : FirstDay(ctx.Schuljahr.Phasenbeginn), LastDay(ctx.Schuljahr.Phasenende), m_ctx(ctx)
{
}

int SubstSelectionData::EntityCount(char letter) const
{
    switch (letter) {
    case 'G': return Day ? Day->EintragZahl : 0;
    case 'F': return Day ? LineCount(Day->Freitext) : 0;
    case 'X': return Day ? LineCount(Day->Freitext2) : 0;
    case 'T': return m_ctx.Statistik ? static_cast<int>(m_ctx.Statistik->MonatsZahl) : 0;
    case 'P': return Exams ? static_cast<int>(Exams->Tage.size()) : 0;
    // Both ends count: days 100 to 104 give 5.
    case 'V': return FirstDay > 0 && LastDay >= FirstDay ? LastDay - FirstDay + 1 : 0;
    case 'A': return m_ctx.Listen.FehlgrundZahl;
    default: return 0;
    }
}

std::string SubstSelectionData::EntityName(char letter, int i) const
{
    if (i < 1 || i > EntityCount(letter))
        return {};
    switch (letter) {
    // Monate is read from index 1, Tage below from 0.
    case 'T': return FormatMonthYearText(m_ctx.Statistik->Monate[static_cast<std::size_t>(i)]);
    case 'P': {
        const auto& day = Exams->Tage[static_cast<std::size_t>(i - 1)];
        return day ? DayMonthText(day->Datum) : std::string();
    }
    case 'V': return DayMonthText(FirstDay + i - 1);
    default: return {};
    }
}

} // namespace korva
