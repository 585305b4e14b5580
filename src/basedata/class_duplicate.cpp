/*
 * Makes a parallel class out of an existing one. DuplicateClass inserts an empty class behind the
 * source, has GenerateDuplicateClassName look for a free name and, if there is one, lets
 * CopyClassSettings fill the new class. Generated names have at most five characters. Without a
 * name the inserted class remains in the plan, so the caller has to look at both the number and
 * the flag.
 */
#include "basedata/class_duplicate.h"

#include "basedata/renumbering.h"

#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"

#include <cstdio>

namespace korva {

namespace {

bool isFree(const tdaten2& plan, const std::string& name)
{
    return FindEntityByShortName(plan, EntityKind::Classes, name) == 0;
}

} // namespace

std::string GenerateDuplicateClassName(const tdaten2& plan, std::size_t klasse)
{
    const tkla2* c = plan.schoolClass(klasse);
    if (!c)
        return {};
    const std::string name = c->Kuerzel.str();
    if (name.size() >= 1 && name.size() <= 4) {
        std::string candidate = name;
        // The underscore is dropped once the name would pass five characters. "abc" gives abc_1 to
        // abc_9, then abc10 to abc99, and stops at abc100; "abcd" goes straight to abcd1 and ends
        // after abcd9.
        for (int n = 1; n <= 100; ++n) {
            candidate = name + "_" + std::to_string(n);
            if (candidate.size() > 5)
                candidate = name + std::to_string(n);
            if (candidate.size() > 5)
                break;
            if (isFree(plan, candidate))
                return candidate;
        }
        return {};
    }
    if (name.size() == 5) {
        for (int d = 1; d <= 8; ++d) {
            const std::string candidate = name.substr(0, 4) + std::to_string(d);
            if (isFree(plan, candidate))
                return candidate;
        }
        const int from = isFree(plan, name.substr(0, 4) + "9") ? 10 : 11;
        for (int nn = from; nn <= 98; ++nn) {
            const std::string candidate = name.substr(0, 3) + std::to_string(nn);
            if (isFree(plan, candidate))
                return candidate;
        }
    }
    return {};
}

void CopyClassSettings(tdaten2& plan, std::size_t source, std::size_t target)
{
    const tkla2* from = plan.schoolClass(source);
    tkla2* to = plan.schoolClass(target);
    if (!from || !to || from == to)
        return;
    to->Klassenflags = from->Klassenflags;
    to->Jahrgangsstufe = from->Jahrgangsstufe;
    to->Schultyp = from->Schultyp;
    to->Schulen = from->Schulen;
    to->ASVName = from->ASVName;
    to->Zeitwuensche = from->Zeitwuensche;
    to->Stundenformen = from->Stundenformen;
    // Locks and special hours belong to the week of the class; lessons to its units.
    to->Plan = from->Plan;
    // Positive entries are unit numbers of the source class and become free; negative ones are the
    // locks and special hours that are meant to stay.
    for (std::size_t s = 1; s < to->Plan.size(); ++s)
        if (to->Plan[s] > 0)
            to->Plan[s] = kEintragFrei;
}

std::size_t DuplicateClass(tdaten2& plan, std::size_t klasse, bool& named)
{
    named = false;
    if (!plan.schoolClass(klasse) || plan.KlassenZahl >= kMaxKlassen)
        return 0;
    // Inserting behind the source leaves its number unchanged, so klasse can still be used below.
    const std::size_t at = klasse + 1;
    if (!InsertClass(plan, at))
        return 0;
    const std::string name = GenerateDuplicateClassName(plan, klasse);
    if (name.empty())
        return at;
    tkla2& c = *plan.schoolClass(at);
    c.Kuerzel = name;
    c.Planname = name;
    CopyClassSettings(plan, klasse, at);
    named = true;
    return at;
}

} // namespace korva
