/*
 * Sweeps the person lists in one pass and detaches the pupil lists that are no longer needed.
 */
#include "planfile/pupil_lists.h"

#include "plandata/record_defaults.h"
#include "plandata/tdaten2.h"

namespace korva {

void DeleteUnusedPupilLists(tdaten2& plan)
{
    std::size_t list = 1;
    while (list <= plan.PersonenlistenZahl) {
        const TPersonenliste* l = plan.personList(list);
        // Empty places and lists of another kind are stepped over untouched.
        bool keep = !l || l->Art != 1;
        if (!keep) {
            bool used = false;
            for (std::size_t u = 1; u <= plan.EinheitenZahl && !used; ++u)
                if (const TEinheit* e = plan.unit(u))
                    used = e->Schuelerliste == list;
            bool holdsPupil = false;
            // Members above SchuelerZahl do not count, so a list that holds nothing else goes.
            for (std::size_t s = 1; s <= plan.SchuelerZahl && !holdsPupil; ++s)
                holdsPupil = IsSetMember(s, l->Menge);
            keep = used && holdsPupil;
        }
        if (keep) {
            ++list;
            continue;
        }
        // The last list moves into this number: look at the same number again.
        const std::size_t before = plan.PersonenlistenZahl;
        DetachPersonList(plan, list, 0);
        // An unchanged count means the list was not detached; without this step the loop would
        // stay at the same number forever.
        if (plan.PersonenlistenZahl == before)
            ++list;
    }
}

} // namespace korva
