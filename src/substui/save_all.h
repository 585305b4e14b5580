#pragma once
// Saving all substitution data ("Alles speichern"): the refusal without the lock, the
// timetable list, every changed day record and permanent plan, and the statistics file.

#include <filesystem>
#include <string>

namespace korva {

class MultiUserLock;
class SubstContext;
class tnewinifile;
struct TMehrarbeitsstatistik;
struct tdaten2;

// True (after telling the user why) when this workstation may not write now; the lock is
// asked through the write predicate, so a lock found lost is noticed here.
bool RefuseSaveWithoutLock(SubstContext& ctx, const MultiUserLock& lock);

// Writes the timetable list, the changed days and permanent plans and the statistics into
// data folder + "mehr.vt" (and its dated copy in "mehrsic"); failures are listed in one
// warning. Outside the sandbox the M01 export follows when its automatic export is on (the
// teacher names from `namesPlan`); a failed export is reported too. False when anything was
// refused or failed.
bool SaveAllSubstitutionData(SubstContext& ctx, const MultiUserLock& lock, TMehrarbeitsstatistik& statistics,
                             tnewinifile& statisticsFile, std::int32_t startDate, const tdaten2* namesPlan = nullptr);

} // namespace korva
