#pragma once
// Every reference of a plan written down by identity instead of by number: teachers, classes,
// subjects, rooms and special hours by short name, lesson units by their foreign number, pupils
// by name. Two snapshots are equal exactly when every reference still points at the same
// element, whatever numbers the elements have now. An entity can be left out: references to it
// then read as none (scalars and positions) or are skipped (sets and packed lists), which is
// what deleting it must leave behind.

#include "plandata/tdaten2.h"

#include <string>
#include <vector>

namespace basedata_testing {

struct Excluded {
    char kind = 0; // 'T' teacher, 'K' class, 'F' subject, 'R' room, 'U' unit, 'S' special hour
    std::string name; // short name, or the unit's foreign number
};

std::vector<std::string> Snapshot(const korva::tdaten2& plan, const Excluded& excluded = {});

// The lines that differ, for failure messages.
std::string SnapshotDifference(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

} // namespace basedata_testing
