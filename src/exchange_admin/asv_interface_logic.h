#pragma once
// What the ASV interface window decides: the file names it offers and derives, reading the ASV
// files for the chosen tab with the status text, the kept elements of the base plan and their
// dependencies, the conversion into the target plan, the take-over into the open plan, and the
// comparison lists between the converted plan and the base plan.
//
// The open plan changes only at a take-over, and only once the complete new state has been
// built aside: a conversion that fails half way, or a copy that runs out of memory, leaves it
// exactly as it was.

#include "exchange_admin/asv_data.h"

#include <filesystem>
#include <string>
#include <vector>

namespace korva::exchange {

enum AsvTab { kAsvImportTab = 0, kAsvCompareTab = 1, kAsvGradeExportTab = 2, kAsvExportTab = 3 };

// File names as the user sees them (settings text, Windows-1252).
struct AsvFiles {
    std::string lessons, teachers, subjects, classes, pupils, pupilCourses, rails, railLinks, gradeExport;
};

// The default names in the folder.
AsvFiles DefaultAsvFiles(const std::filesystem::path& folder);
// A chosen lesson-distribution file names all the others: same folder and extension, the
// grade export "export.xml" beside them.
void DeriveFromLessonFile(AsvFiles& files, const std::string& lessonFile);
// On the export tab a chosen teacher file names the subject and class files.
void DeriveFromTeacherFile(AsvFiles& files, const std::string& teacherFile);
bool AsvFileExists(const std::string& name);

// The reading boxes of the window.
struct AsvReadChoices {
    bool readTeachers = true, allTeachers = false;
    bool readClasses = true, allClasses = false, mergeClassGroups = false;
    bool readSubjects = true, allSubjects = false;
    bool readPupils = false, readRails = false, readGradeExport = false;
};

struct AsvReadResult {
    bool mainFileRead = false;
    std::string text; // the status, lines joined by CR LF
};

// Reads the files the tab needs into the tables (cleared first).
AsvReadResult ReadAsvFiles(tasvdaten& data, int tab, const AsvFiles& files, const AsvReadChoices& choices);
// Whether the class-group list is shown: always on the grade-export tab, on the import and
// comparison tabs when class groups are merged.
bool ShowsClassGroupList(int tab, const AsvReadChoices& choices);
// Whether the conversion button may be used.
bool CanConvert(int tab, const std::string& baseFile, const AsvFiles& files);
// Whether the export command may be used: subject, teacher and class files exist.
bool CanExport(const AsvFiles& files);

std::string PlanCountText(const tasvdaten& data, const std::string& file);
std::string GradeExportCountText(const tasvdaten& data, const std::string& file);
std::string TeacherCountText(const tasvdaten& data, const std::string& file, bool all);
std::string SubjectCountText(const tasvdaten& data, const std::string& file, bool all);
std::string ClassCountText(const tasvdaten& data, const std::string& file, bool all);

// The elements of the base plan kept in the target plan.
struct KeptElements {
    bool rooms = true, subjects = true, teachers = true, classes = false, units = false;
    bool replaceTeachers = false, timetables = false, supervisions = true;
};
enum class KeptBox { Rooms, Subjects, Teachers, Classes, Units, Timetables, Supervisions };
// A box ticked or cleared, with the boxes that depend on it.
void SetKept(KeptElements& kept, KeptBox box, bool checked);
bool KeptBoxValue(const KeptElements& kept, KeptBox box);
// "ggf. Lehrer ersetzen" is offered only while the units are kept.
inline bool ReplaceTeachersOffered(const KeptElements& kept) { return kept.units; }
std::string SupervisionBoxCaption(const KeptElements& kept);

// Takes out of the target what is not kept.
void RemoveNotKept(tdaten2& target, const KeptElements& kept);

// The class groups that may be merged, with their ticks (entries kept keep theirs).
struct ClassGroupEntry {
    std::string name;
    bool checked = false;
};
void FillClassGroupList(const tasvdaten& data, bool keepClasses, std::vector<ClassGroupEntry>& list);

struct AsvConversion {
    bool converted = false;
    bool mainFileRead = false; // the lesson distribution (grade export) was read
    std::string status;
    std::string warning; // a box to show, empty for none
};
// The whole conversion into the target plan: a copy of the base plan without what is not
// kept, the files read again, class groups merged, the ASV data converted, and on success the
// correspondence tables filled. Never touches the base plan.
AsvConversion ConvertAsvData(tasvdaten& data, int tab, const AsvFiles& files, const AsvReadChoices& choices,
                             const KeptElements& kept, const std::vector<ClassGroupEntry>& groups);
void FillCorrespondenceTables(tasvdaten& data);

std::string SuccessStatusTail(int tab);
inline constexpr const char* kConversionFailed =
    "Die Datenintegration aus der ASV ist misslungen. \xDC" "berschreitung der Maximalzahlen oder Speichermangel";
// The warning of a conversion whose main file (lesson distribution or grade export) was refused.
inline constexpr const char* kNothingConverted =
    "Es wurden keine ASV-Daten umgewandelt: w\xE4hlen Sie eine lesbare Exportdatei der ASV.";

// The six comparison lists between the target (ASV) and the base plan.
enum class AsvComparison {
    AsvBaseDataMissingInBase,
    BaseDataMissingInAsv,
    AsvUnitsMissingInBase,
    BaseUnitsMissingInAsv,
    ChangedTeacher,
    ChangedHours,
};
std::vector<std::string> ComparisonLines(const tasvdaten& data, AsvComparison list);

// The export of the base plan into the ASV import file: the three files read, then written.
// The message to show (success or failure).
std::string ExportToAsv(tasvdaten& data, const AsvFiles& files, const std::string& target);

} // namespace korva::exchange
