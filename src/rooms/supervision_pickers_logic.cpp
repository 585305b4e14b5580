/*
 * Builds the lists behind two choices, a teacher for a duty and a duty for one position of a
 * teacher, and carries the choice out on the plan. The number of the chosen line is what the
 * matching setter takes, with 0 for nobody or nothing. Both setters work alike: they copy the
 * affected records, free the duties, let TryAssignSupervision judge, and put the copies back when
 * it refuses.
 */
#include "rooms/supervision_pickers_logic.h"

#include "rooms/supervisions.h"

#include "plandata/entity_texts.h"
#include "plandata/slot_access.h"
#include "plandata/supervision_duties.h"

#include <algorithm>
#include <random>

namespace korva {

using slots::dayOfSlot;
using slots::periodOfSlot;
using slots::slotOf;

namespace {

bool validDuty(const tdaten2& plan, std::size_t duty)
{
    return duty >= 1 && duty <= plan.AufsichtenZahl && duty <= kMaxAufsichten;
}

std::string ratingSuffix(int rating)
{
    return " (" + std::to_string(rating) + ")";
}

} // namespace

// Holds copies, so it must be built before the first change to the plan. Duty numbers out of range
// are skipped, which lets a caller pass 0 for "no duty"; a teacher given twice is stored twice
// with the same data, which does no harm on the way back.
SupervisionSnapshot::SupervisionSnapshot(const tdaten2& plan, const std::vector<std::size_t>& duties,
                                         const std::vector<std::size_t>& teachers)
{
    for (std::size_t d : duties)
        if (validDuty(plan, d))
            m_duties.emplace_back(d, plan.Aufsichten[d]);
    for (std::size_t t : teachers)
        if (const TLehrer* l = plan.teacher(t))
            m_teachers.push_back({t, l->Aufsichten, l->Plan});
}

void SupervisionSnapshot::restore(tdaten2& plan) const
{
    // Whole duty records come back, but of a teacher only the duty list and the plan; a change to
    // another teacher field would not be undone.
    for (const auto& [d, record] : m_duties)
        plan.Aufsichten[d] = record;
    for (const Teacher& t : m_teachers)
        if (TLehrer* l = plan.teacher(t.number)) {
            l->Aufsichten = t.duties;
            l->Plan = t.plan;
        }
}

std::string TeacherPickerCaption(const tdaten2& plan, std::size_t duty)
{
    // The hex escape ends before the "r", which is no hex digit, so the literal needs no split.
    return "Lehrkraft f\xFCr " + FormatSupervisionText(plan, duty);
}

std::vector<PickerLine> TeacherPickerLines(const tdaten2& plan, std::size_t duty)
{
    std::vector<PickerLine> lines{{0, 0, "(keine Lehrkraft)"}};
    for (const SupervisionCandidate& c : ListSupervisionCandidates(plan, duty))
        lines.push_back({c.teacher, c.rating, GetTeacherFullName(plan, c.teacher) + ratingSuffix(c.rating)});
    return lines;
}

bool SetDutyTeacher(tdaten2& plan, std::size_t duty, std::size_t teacher)
{
    if (!validDuty(plan, duty))
        return false;
    const std::size_t old = plan.Aufsichten[duty].Lehrer;
    if (teacher == 0) {
        UnassignSupervision(plan, duty);
        return true;
    }
    // Picking the present teacher again counts as success without asking the rule, and the duty is
    // not freed.
    if (teacher == old)
        return true;
    // The rule judges the new teacher with the duty free; a refusal gives it back to the old one.
    const SupervisionSnapshot before(plan, {duty}, {old, teacher});
    UnassignSupervision(plan, duty);
    if (TryAssignSupervision(plan, duty, teacher))
        return true;
    before.restore(plan);
    return false;
}

std::string DutyPickerCaption(const tdaten2& plan, std::size_t teacher)
{
    return "Aufsicht f\xFCr " + GetTeacherFullName(plan, teacher);
}

std::vector<PickerLine> DutyPickerLines(const tdaten2& plan, std::size_t teacher)
{
    std::vector<PickerLine> lines;
    // The teacher test in the loop condition leaves just the "(keine Aufsicht)" line when the
    // teacher does not exist.
    for (std::size_t d = 1; plan.teacher(teacher) && d <= plan.AufsichtenZahl && d <= kMaxAufsichten; ++d) {
        SupervisionMeasures m;
        const std::uint16_t flags = GetSupervisionTeacherFlags(plan, d, teacher, m);
        if (flags & 0x8000)
            continue;
        const int rating = RateSupervisionTeacher(flags, m);
        std::string text;
        // The day is checked before it indexes Tage; a duty without a usable day is listed without
        // the day name.
        if (const int day = dayOfSlot(plan, plan.Aufsichten[d].Slot); day >= 1 && day <= static_cast<int>(kMaxTage))
            text = plan.Tage[day].Name.str() + " ";
        lines.push_back({d, rating, text + FormatSupervisionText(plan, d) + ratingSuffix(rating)});
    }
    // Best first; among equal ratings each duty has the same chance to come first.
    static std::mt19937 random{std::random_device{}()};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::size_t best = i;
        int seen = 1;
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            if (lines[j].rating > lines[best].rating) {
                best = j;
                seen = 1;
            } else if (lines[j].rating == lines[best].rating &&
                       std::uniform_int_distribution<int>(1, ++seen)(random) == 1) {
                best = j;
            }
        }
        std::swap(lines[i], lines[best]);
    }
    lines.insert(lines.begin(), PickerLine{0, 0, "(keine Aufsicht)"});
    return lines;
}

std::size_t TeacherDutyAtPosition(const tdaten2& plan, std::size_t teacher, std::size_t position)
{
    const TLehrer* t = plan.teacher(teacher);
    if (!t || position < 1 || position > kMaxTeacherDuties)
        return 0;
    const std::size_t d = t->Aufsichten[position];
    // An entry beyond the plan's duty count reads as an empty position, so callers can index
    // Aufsichten with any result but 0.
    return validDuty(plan, d) ? d : 0;
}

bool SetTeacherDutyAtPosition(tdaten2& plan, std::size_t teacher, std::size_t position, std::size_t duty)
{
    if (!plan.teacher(teacher) || position < 1 || position > kMaxTeacherDuties || (duty != 0 && !validDuty(plan, duty)))
        return false;
    const std::size_t old = TeacherDutyAtPosition(plan, teacher, position);
    if (duty == 0) {
        UnassignSupervision(plan, old);
        return true;
    }
    if (duty == old)
        return true;
    const std::size_t holder = plan.Aufsichten[duty].Lehrer;
    // Up to two duties and two teachers change here. If teacher 3 swaps duty 5 for duty 9 of
    // teacher 7, the copies cover duties 5 and 9 and teachers 3 and 7; a refusal gives 5 back to 3
    // and 9 back to 7.
    const SupervisionSnapshot before(plan, {old, duty}, {teacher, holder});
    UnassignSupervision(plan, old);
    UnassignSupervision(plan, duty);
    if (TryAssignSupervision(plan, duty, teacher))
        return true;
    before.restore(plan);
    return false;
}

std::size_t PickerLineOf(const std::vector<PickerLine>& lines, std::size_t number)
{
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i].number == number)
            return i;
    return 0;
}

int PickerPlanMode(int stored)
{
    return stored == 1 ? 1 : 2;
}

} // namespace korva
