#pragma once
// What the two files of the exam planner's logic share: exam_planner_model (the exam period, its
// days, rooms, free classes and courses, saving) and exam_planner_supervisions (the supervision
// grid, the proposals, the teacher ranking and list, week plans, one teacher's possible supervisions).

#include "plandata/tdaten2.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/exam_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace korva::exam_planner {

inline std::string dayMonth(std::int32_t date)
{
    const auto c = DecodeDayNumber(date);
    return c ? std::to_string(c->day) + "." + std::to_string(c->month) + "." : std::string();
}

inline std::string trimmed(const std::string& text)
{
    const auto a = text.find_first_not_of(' ');
    if (a == std::string::npos)
        return {};
    return text.substr(a, text.find_last_not_of(' ') - a + 1);
}

inline bool isSupervision(const TVertretungseintrag& e) { return e.has(EntryFlag::Exam) && !e.isAbsence(); }

inline std::size_t periodOfSlot(const tdaten2& plan, std::size_t slot, std::size_t weekday)
{
    for (std::size_t p = 1; p <= plan.StundenProTag && p <= kExamPeriods; ++p)
        if (plan.slotAt(weekday, p) == slot)
            return p;
    return 0;
}

} // namespace korva::exam_planner
