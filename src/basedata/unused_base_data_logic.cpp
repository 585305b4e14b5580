/*
 * Lists the classes, teachers and subjects that no lesson unit names and the user special hours
 * that IsSpecialHourUsed does not find, and deletes those chosen from such a list. Listing and
 * deletion put a number to the same test, isUnused, so a deletion is judged by the plan as it
 * stands at that moment and not by the earlier list.
 */
#include "basedata/unused_base_data_logic.h"

#include "basedata/renumbering.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <functional>

namespace korva {

namespace {

bool anyUnit(const tdaten2& plan, const std::function<bool(const TEinheit&)>& uses)
{
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (const TEinheit* e = plan.unit(u); e && uses(*e))
            return true;
    return false;
}

// The null check on the record comes first, so a number without a record is never a candidate. For
// special hours the range check takes that place and keeps n inside the table before it is looked
// up.
bool isUnused(const tdaten2& plan, int kind, std::size_t n)
{
    switch (kind) {
    case kUnusedClasses:
        return plan.schoolClass(n) && !anyUnit(plan, [n](const TEinheit& e) { return e.Klasse == n; });
    case kUnusedTeachers:
        return plan.teacher(n) && !anyUnit(plan, [n](const TEinheit& e) { return e.Lehrer == n; });
    case kUnusedSubjects:
        return plan.subject(n) && !anyUnit(plan, [n](const TEinheit& e) { return e.Fach == n; });
    case kUnusedSpecialHours:
        return n >= kFirstUserSpecialHour && n <= plan.SonderstundenMax && n <= kMaxSonderstunden &&
               !IsSpecialHourUsed(plan, n);
    default:
        return false;
    }
}

std::size_t countOf(const tdaten2& plan, int kind)
{
    switch (kind) {
    case kUnusedClasses: return plan.KlassenZahl;
    case kUnusedTeachers: return plan.LehrerZahl;
    case kUnusedSubjects: return plan.FaecherZahl;
    case kUnusedSpecialHours: return std::min<std::size_t>(plan.SonderstundenMax, kMaxSonderstunden);
    default: return 0;
    }
}

} // namespace

std::string UnusedBaseDataCaption(int kind)
{
    switch (kind) {
    case kUnusedClasses: return "Klassen ohne Unterricht";
    // The literal is split because a hex escape takes in every hex digit that follows it; the f
    // would otherwise become part of the character code.
    case kUnusedTeachers: return "Lehrkr\xE4" "fte ohne Unterricht";
    case kUnusedSubjects: return "Nicht verwendete F\xE4" "cher";
    case kUnusedSpecialHours: return "Nicht verwendete Sonderstunden";
    default: return {};
    }
}

std::vector<UnusedCandidate> CollectUnusedBaseData(const tdaten2& plan, int kind)
{
    std::vector<UnusedCandidate> out;
    const std::size_t first = kind == kUnusedSpecialHours ? kFirstUserSpecialHour : 1;
    for (std::size_t n = first; n <= countOf(plan, kind); ++n) {
        if (!isUnused(plan, kind, n))
            continue;
        UnusedCandidate c;
        c.number = n;
        switch (kind) {
        case kUnusedClasses: c.line = plan.schoolClass(n)->Kuerzel.str(); break;
        case kUnusedTeachers: c.line = plan.teacher(n)->Kuerzel + " " + GetTeacherFullName(plan, n); break;
        case kUnusedSubjects: c.line = plan.subject(n)->Kuerzel + " " + plan.subject(n)->Langname; break;
        default: c.line = plan.Sonderstunden[n].Kuerzel + " " + plan.Sonderstunden[n].Name; break;
        }
        out.push_back(std::move(c));
    }
    return out;
}

std::size_t DeleteUnusedBaseData(tdaten2& plan, int kind, std::vector<std::size_t> numbers)
{
    // Duplicates must go before the loop: with 5 given twice, the second 5 would meet the entry
    // that moved into place 5 after the first deletion, and delete it if it is unused too. {5, 3,
    // 5} becomes {3, 5} and is worked off as 5, then 3.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::size_t deleted = 0;
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
        const std::size_t n = *it;
        if (!isUnused(plan, kind, n))
            continue;
        switch (kind) {
        case kUnusedClasses: DeleteClass(plan, n); break;
        case kUnusedTeachers: DeleteTeacher(plan, n); break;
        case kUnusedSubjects: DeleteSubject(plan, n); break;
        default: DeleteSpecialHour(plan, n); break;
        }
        ++deleted;
    }
    return deleted;
}

} // namespace korva
