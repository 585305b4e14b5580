/*
 * Collects the classes and teachers of a coupling ring in a first walk, then sizes the table and
 * enters the subjects in a second, since rows and columns are known only once the ring is
 * complete.
 */
#include "basedata/coupling_composition.h"

#include "plandata/coupling_rings.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <set>

namespace korva {

CouplingComposition BuildCouplingComposition(const tdaten2& plan, std::size_t unit)
{
    CouplingComposition result;
    if (!plan.unit(unit))
        return result;
    // The sets drop duplicates and iterate in ascending order, which the binary search in position
    // relies on; each number searched was inserted here, so it is found.
    std::set<std::size_t> classes, teachers;
    std::vector<std::size_t> ring;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        const TEinheit& e = *plan.unit(u);
        classes.insert(e.Klasse);
        teachers.insert(e.Lehrer);
        ring.push_back(u);
    });
    result.classes.assign(classes.begin(), classes.end());
    result.teachers.assign(teachers.begin(), teachers.end());
    result.cells.assign(result.classes.size(), std::vector<std::string>(result.teachers.size()));
    auto position = [](const std::vector<std::size_t>& numbers, std::size_t n) {
        return static_cast<std::size_t>(std::lower_bound(numbers.begin(), numbers.end(), n) - numbers.begin());
    };
    for (std::size_t u : ring) {
        const TEinheit& e = *plan.unit(u);
        const TFach* subject = plan.subject(e.Fach);
        result.cells[position(result.classes, e.Klasse)][position(result.teachers, e.Lehrer)] =
            subject ? subject->Kuerzel.str() : std::string();
    }
    return result;
}

} // namespace korva
