#pragma once
// Pseudonyms for the teachers of a plan that is passed on together with its exchange files: each
// chosen teacher gets a random short name that reveals nothing of the old one (no letter swaps,
// which anyone can undo), and the exchange files are converted to the new short names in every
// field that holds one, written back in their own encoding. The table of old and new names
// identifies the people again, so it is written only when asked for, after a warning.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace korva {
struct tdaten2;
}

namespace korva::exchange {

struct Pseudonym {
    std::size_t teacher = 0;
    std::string oldShortName; // Windows-1252
    std::string newShortName;
};

// Every chosen teacher whose short name has no "?" (placeholders of the teaching-load planning
// name nobody) gets a fresh random short name of four characters, unique among all teachers and
// different from every old short name; print name the same, family name "Lehrkraft " and the
// pseudonym, no first name, no salutation.
std::vector<Pseudonym> AssignTeacherPseudonyms(tdaten2& plan, const TAuswahlMenge& teachers, std::mt19937& random);

// The exchange file with every comma-separated field (quoted or not) that is an old short name
// replaced by its pseudonym; the encoding (Windows-1252, UTF-8 with or without byte-order mark)
// and the line ends stay the file's own. `replaced` counts the short names changed. With a
// `schoolField`, field 3 of every line after the heading (the school number of a lesson export)
// becomes that text, since the number names the school. With a `nameField` (counted from 1) only
// that field of the lines after the heading holds a short name.
std::string ConvertExchangeFile(std::string_view bytes, const std::vector<Pseudonym>& pseudonyms,
                                std::size_t& replaced, std::string_view schoolField = {},
                                std::size_t nameField = 0);
// The school type written over the school number of a lesson export.
inline constexpr std::string_view kAnonymousSchoolField = "GY";
// The field of a lesson export ("STDPlAN.txt") that holds the teacher's short name.
inline constexpr std::size_t kLessonExportTeacherField = 8;

// The values (without quotes) of one field, counted from 1, of every line after the heading.
std::vector<std::string> ExchangeFileFieldValues(std::string_view bytes, std::size_t field);
// Every non-empty name not yet an old name of `pseudonyms` gets the next "L" number, above every
// teacher number of the plan and every number given before, and never a short name the plan or
// another pseudonym already has; returns how many were added.
std::size_t AddNumberedPseudonyms(const tdaten2& plan, const std::vector<std::string>& names,
                                  std::vector<Pseudonym>& pseudonyms);

// The table of old and new names, one line "number;old;new" per teacher.
std::string FormatPseudonymTable(const std::vector<Pseudonym>& pseudonyms);
// The question asked before the table is written.
std::string PseudonymTableWarning();
// Asks with the warning and writes the table on Yes. False when declined or not written (the
// cause is shown).
bool SavePseudonymTable(const std::filesystem::path& file, const std::vector<Pseudonym>& pseudonyms);

} // namespace korva::exchange
