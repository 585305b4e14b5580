#pragma once
// School types and their curriculum tables (the weekly hours of every subject in every grade):
// creating, inserting, renaming, deleting and copying them, editing one value, assigning them
// to classes, and the curriculum file that the page "Schultypen / Stundentafeln" exports and
// imports. Each operation returns the German message of a refusal, empty on success; nothing
// here shows a window except the question before an import replaces existing tables.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

struct tdaten2;

// Names are trimmed, cut to 10 characters and kept in upper case.
std::string NormaliseSchoolTypeName(std::string_view text);

// The school type a typed answer names: an answer that is empty without its blanks gives an
// empty name and false; otherwise the name is its first 10 characters in upper case and the
// result says whether the plan has a school type of that name (`number`, else 0).
bool SchoolTypeOfAnswer(const tdaten2& plan, std::string_view answer, std::string& name, std::uint16_t& number);

// "Neuer Schultyp": appended at the end.
std::string AddSchoolType(tdaten2& plan, std::string_view name);
// "Schultyp einfügen": at position (1..count; beyond: at the end), the later ones move up with
// their classes.
std::string InsertSchoolType(tdaten2& plan, std::size_t position, std::string_view name);
// Classes of the type lose it, the later types move down with their classes.
void DeleteSchoolType(tdaten2& plan, std::size_t type);
// The same for the type of that name (compared in upper case); nothing for an unknown name.
void DeleteSchoolType(tdaten2& plan, std::string_view name);
// The table of `from` replaces that of `to` (from becomes empty); classes of `from` take `to`,
// classes of the old `to` lose their type. The count stays.
void MoveSchoolType(tdaten2& plan, std::size_t from, std::size_t to);
std::string RenameSchoolType(tdaten2& plan, std::size_t type, std::string_view name);
// "Übertragen auf einen anderen Schultyp": every value of `from` into the type named `target`.
std::string CopyCurriculum(tdaten2& plan, std::size_t from, std::string_view target);
// Classes take the type (0: none); a number above the count is ignored.
void SetClassSchoolType(tdaten2& plan, std::size_t klasse, std::size_t type);
// The school types some class belongs to.
TAuswahlMenge ListUsedSchoolTypes(const tdaten2& plan);
// The choices of the panel "Schultyp bearbeiten": "Schultyp l\xF6schen" (index 0, no type), then
// each type as its number in two places, "=" and its name.
std::vector<std::string> SchoolTypeChoiceItems(const tdaten2& plan);
// Gives every class of the set the type (0 = none); a type beyond the plan's types changes nothing.
void AssignSchoolType(tdaten2& plan, const TAuswahlMenge& classes, std::size_t type);

// A typed table value: blanks removed, empty is 0. Hours are taken into lesson units as one
// byte, so a value above 255 is refused with a message instead of wrapping. Returns the
// message; `refused` says whether the cell keeps the focus (also without a message for a
// negative or unreadable text).
std::string SetCurriculumValue(tdaten2& plan, std::size_t type, std::size_t subject, std::size_t grade,
                               std::string_view text, bool& refused);
bool HasCurriculumEntry(const tdaten2& plan, std::size_t type, std::size_t subject);

// The text of the line form ("CT" and "C" lines); empty without school types.
std::string CurriculumFileText(const tdaten2& plan);
// Writes it atomically; the German message of a failure, empty on success.
std::string WriteCurriculumFile(const tdaten2& plan, const std::filesystem::path& file);

struct CurriculumLoadResult {
    bool loaded = false;       // the plan's school types were replaced
    std::string message;       // the German message to show, empty when none
};
// Replaces every school type and table by the text's (line form, or settings form beginning
// with "["). Asks before existing tables go. Subjects are found by their whole short name.
CurriculumLoadResult LoadCurriculumText(tdaten2& plan, std::string_view text);
CurriculumLoadResult LoadCurriculumFile(tdaten2& plan, const std::filesystem::path& file);

} // namespace korva
