/*
 * Cuts the link between a teacher and the duties held during one slot's period, on both sides: the
 * duty's number leaves the teacher's list and the duty's `Lehrer` becomes 0.
 */
#include "plandata/duty_links.h"

#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"

namespace korva {

namespace {

constexpr std::uint8_t kDuringPeriod = 1; // `TAufsicht::Lage` "In"

TAufsicht* duty(tdaten2& plan, std::size_t d)
{
    // Number 0 marks an empty list position and gives null, so the release loop steps over it.
    return d >= 1 && d <= kMaxAufsichten ? &plan.Aufsichten[d] : nullptr;
}

void removeFromList(TLehrer& teacher, std::size_t d)
{
    auto& list = teacher.Aufsichten;
    for (std::size_t i = 1; i <= 10; ++i) {
        if (list[i] != d)
            continue;
        // Closing the gap keeps the list contiguous: 3, 7, 9 without 7 becomes 3, 9, 0.
        for (std::size_t j = i; j < 10; ++j)
            list[j] = list[j + 1];
        list[10] = 0;
        return;
    }
}

} // namespace

std::size_t ReleaseTeacherDutiesAtSlot(tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    TLehrer* t = plan.teacher(teacher);
    if (!t || slot == 0)
        return 0;
    std::size_t last = 0;
    for (std::size_t i = 1; i <= 10;) {
        const std::size_t d = t->Aufsichten[i];
        TAufsicht* a = duty(plan, d);
        if (a && a->Slot == slot && a->Lage == kDuringPeriod) {
            removeFromList(*t, d);
            a->Lehrer = 0;
            last = d;
            continue; // the next duty moved into position i
        }
        ++i;
    }
    return last;
}

} // namespace korva
