#pragma once
// The records an element prints: collected from the loop levels and the data its texts need
// (the collection switches), each record kept once by the expansion of a key text, and sorted
// by the letter of a loop.

#include "printing/print_run.h"

#include <string>

namespace korva {

// Empties the list and fills it. The caller leaves the enclosing loop's current member in the
// `Second` of the first item for member records.
void CollectLoopRecords(PrintRun& run, const std::string& keyText, TLoopRecordList& list);

void SortLoopRecords(const tdaten2& plan, TLoopRecordList& list, char letter, bool ascending);
bool LoopRecordLess(const tdaten2& plan, const TLoopRecord& a, const TLoopRecord& b, char letter);

} // namespace korva
