#pragma once
// Saving all substitution data ("Alles speichern"): the refusal without the lock, the
// timetable list, every changed day record and permanent plan, and the statistics file.

#include <filesystem>
#include <functional>
#include <string>

namespace korva {

class MultiUserLock;
class SubstContext;
class tnewinifile;
struct TMehrarbeitsstatistik;
struct tdaten2;
struct TTagesplan;

// True (after telling the user why) when this workstation may not write now; the lock is
// asked through the write predicate, so a lock found lost is noticed here.
bool RefuseSaveWithoutLock(SubstContext& ctx, const MultiUserLock& lock);

// A record of a timetable that did not load properly (or holds no lessons) is never written:
// what it would write could lose the entries the faulty timetable does not know.
bool IsTimetableOfRecordFaulty(SubstContext& ctx, const TTagesplan& day);

// Asked when a pass could not write everything, with the text naming what failed; true when
// another pass should run (the data folder may have been moved), false to give up.
using RetrySaveElsewhere = std::function<bool(const std::string& failureText)>;

// Writes the timetable list, the changed days and permanent plans and the statistics into
// data folder + "mehr.vt" (and its dated copy in "mehrsic"), in passes: when something could not
// be written, `retry` is asked with the failure text and decides whether another pass runs
// (without it the failure text is a warning). Records of faulty timetables are not written,
// stay changed and are named in one warning; no pass follows then. A failure of the backup
// folder is told once after the last pass. Outside the sandbox the M01 export follows when its
// automatic export is on (the teacher names from `namesPlan`); a failed export is reported too.
// False when anything was refused or failed.
bool SaveAllSubstitutionData(SubstContext& ctx, const MultiUserLock& lock, TMehrarbeitsstatistik& statistics,
                             tnewinifile& statisticsFile, std::int32_t startDate, const tdaten2* namesPlan = nullptr,
                             const RetrySaveElsewhere& retry = {});

} // namespace korva
