#pragma once
// Groups of lesson units of one teacher in one class whose subjects share a parent subject,
// which the WinLD export can write as one unit: WinLD adds such hours up but makes a subject of
// its own for a coupled unit.

#include "exchange_admin/winld_import_file.h"

#include <string>
#include <vector>

namespace korva::exchange {

// True when the parent subject of a's subject is not 0 and equals b's.
bool HaveSameParentSubject(const tdaten2& plan, std::size_t a, std::size_t b);
// The classes of the units of the unit's coupling ring that have the unit's teacher.
TAuswahlMenge CollectRingClasses(const tdaten2& plan, std::size_t unit);

struct WinLdMergeSearch {
    std::vector<WinLdMergeGroup> groups;
    std::vector<std::string> lines; // one list line per group
};

// Every group of at least two units (at most 40 each) among the subjects to consider; units
// beyond 40 of one group are left for a further group.
WinLdMergeSearch FindWinLdMergeGroups(const tdaten2& plan, const TAuswahlMenge& subjects);
// The detail text of a group, line by line.
std::vector<std::string> WinLdMergeGroupDetail(const tdaten2& plan, const WinLdMergeGroup& group);

} // namespace korva::exchange
