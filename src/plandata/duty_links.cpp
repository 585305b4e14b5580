#include "plandata/duty_links.h"

#include "plandata/plan_entries.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"

namespace korva {

namespace {

constexpr std::uint8_t kDuringPeriod = 1; // `TAufsicht::Lage` "In"

TAufsicht* duty(tdaten2& plan, std::size_t d)
{
    return d >= 1 && d <= kMaxAufsichten ? &plan.Aufsichten[d] : nullptr;
}

void removeFromList(TLehrer& teacher, std::size_t d)
{
    auto& list = teacher.Aufsichten;
    for (std::size_t i = 1; i <= 10; ++i) {
        if (list[i] != d)
            continue;
        for (std::size_t j = i; j < 10; ++j)
            list[j] = list[j + 1];
        list[10] = 0;
        return;
    }
}

} // namespace

bool LinkDutyToTeacher(tdaten2& plan, std::size_t d, std::size_t teacher)
{
    TAufsicht* a = duty(plan, d);
    if (teacher == 0) {
        if (a)
            a->Lehrer = 0;
        return true;
    }
    TLehrer* t = plan.teacher(teacher);
    if (!t || !a)
        return false;
    std::size_t pos = 0;
    for (std::size_t i = 1; i <= 10 && pos == 0; ++i)
        if (t->Aufsichten[i] == 0 || t->Aufsichten[i] == d)
            pos = i;
    if (pos == 0)
        return false;
    t->Aufsichten[pos] = static_cast<std::uint16_t>(d);
    if (a->Slot != 0 && a->Lage == kDuringPeriod) {
        std::int16_t* entry = slots::at(t->Plan, a->Slot);
        if (!entry || (*entry != 0 && *entry != kPresenceEntry)) {
            t->Aufsichten[pos] = 0;
            return false;
        }
        *entry = kPresenceEntry;
    }
    a->Lehrer = static_cast<std::uint16_t>(teacher);
    return true;
}

void UnlinkDuty(tdaten2& plan, std::size_t d)
{
    TAufsicht* a = duty(plan, d);
    if (!a)
        return;
    const std::size_t teacher = a->Lehrer;
    if (TLehrer* t = plan.teacher(teacher)) {
        removeFromList(*t, d);
        if (a->Slot != 0 && a->Lage == kDuringPeriod && slots::teacherEntryValue(plan, teacher, a->Slot) == kPresenceEntry)
            ClearEntityAtSlot(plan, 2, teacher, a->Slot);
    }
    a->Lehrer = 0;
}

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
