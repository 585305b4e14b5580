#pragma once
// The value of one field code ("kln", "lD", "yzx" ...) for the current loop record: a walk over
// code letters from an entity of the record to related entities, ending in a text, a number or
// a yes/no value. Never fails: whatever cannot be evaluated prints as empty text.

#include "printing/print_run.h"

#include <string>

namespace korva {

struct FieldValue {
    std::string text;
    bool truth = false; // true only for a yes/no code that is true
};

inline constexpr const char* kTextTrue = "#wahr";
inline constexpr const char* kTextFalse = "#falsch";

// Evaluates the code (the text between the braces, Windows-1252) for the record. The record is
// only read; the run's collection switches are set for the data the code needs.
FieldValue EvaluateFieldCode(PrintRun& run, const TLoopRecord& record, const std::string& code);

// What the teacher does at the slot: -1 none (out of range, or a special hour without a duty
// during it), 0 teaching, 2 a duty during the slot, 3 a gap period, 4 free at the edge of the
// teaching, 5 free otherwise.
int GetTeacherFreeSlotKind(const tdaten2& plan, std::size_t teacher, std::size_t slot);

// A date (whole days from 30.12.1899) as day, month and year; false when it lies outside the
// years 1..9999.
bool DecodeDayNumber(std::int32_t days, int& year, int& month, int& day);

} // namespace korva
