#pragma once
// Which teachers may teach a subject (its qualified-teacher list, a person list of kind 2; a
// subject without a list may be taught by everyone), and the two text files of the base-data
// editor: the subject colours and the teacher qualifications.

#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// An empty list for a subject without one; false when 2047 person lists exist.
bool CreateSubjectTeacherList(tdaten2& plan, std::size_t subject);
// The subject's list holds exactly the set (created when missing); false when no list could
// be made, which leaves every teacher qualified.
bool SetSubjectTeacherList(tdaten2& plan, std::size_t subject, const TAuswahlMenge& teachers);
// The teacher joins the subject's list, which is created (empty) when missing.
bool AddTeacherQualification(tdaten2& plan, std::size_t teacher, std::size_t subject);
void CollectTeacherQualifiedSubjects(const tdaten2& plan, std::size_t teacher, TAuswahlMenge& subjects);
// The teacher is put into the list of every subject of the set and taken out of the others; a
// subject of no list (open to everybody) stays open when chosen and gets an empty list when not.
void SetTeacherQualifications(tdaten2& plan, std::size_t teacher, const TAuswahlMenge& subjects);
std::string FormatTeacherQualifiedSubjects(const tdaten2& plan, std::size_t teacher);
std::string FormatSubjectTeachers(const tdaten2& plan, std::size_t subject);
// Whether the teacher may teach the unit's subject; false for a unit that does not exist.
bool IsTeacherQualifiedForUnit(const tdaten2& plan, std::size_t unit, std::size_t teacher);

// Every subject's list becomes the teachers that teach it in the lesson units.
void DeriveQualificationsFromUnits(tdaten2& plan);
// The chosen subjects are taught by nobody.
void ClearQualifications(tdaten2& plan, const TAuswahlMenge& subjects);

// One line per subject: short name, ",", the colour as a signed decimal number.
std::string FormatSubjectColourFile(const tdaten2& plan);
// Lines naming a known subject set its colour; other lines are passed over.
void ApplySubjectColourFile(tdaten2& plan, const std::string& text);

// One line per teacher: short name, then "," and the short name of each subject the teacher
// may teach.
std::string FormatQualificationFile(const tdaten2& plan);

// The result of reading a qualification file: the lists it gives, or the line that spoils it.
struct QualificationImport {
    // For every subject (1-based) the teachers the file names for it.
    std::vector<TAuswahlMenge> subjects;
    // What was passed over, one German line each with its line number: a line without a
    // teacher name or naming a teacher the plan lacks, a subject the plan lacks.
    std::vector<std::string> skipped;
};
// The lines the plan knows are taken, so that last year's file still loads after a teacher has
// left; the rest is listed in `skipped`.
QualificationImport ParseQualificationFile(const tdaten2& plan, const std::string& text);
// Every subject's list becomes what the file names for it (nobody for a subject the file
// does not name).
void ApplyQualifications(tdaten2& plan, const QualificationImport& import);

// The file commands: they write or read the file and say in German what went wrong. The
// loaders change nothing when the file cannot be read; the qualifications name what they passed
// over in one message.
bool SaveSubjectColours(const tdaten2& plan, const std::filesystem::path& file);
bool LoadSubjectColours(tdaten2& plan, const std::filesystem::path& file);
bool SaveQualifications(const tdaten2& plan, const std::filesystem::path& file);
bool LoadQualifications(tdaten2& plan, const std::filesystem::path& file);

} // namespace korva
