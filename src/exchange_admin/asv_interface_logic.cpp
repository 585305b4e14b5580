/*
 * Backs a tabbed exchange dialog with ASV: it finds the ASV files, reads them into a tasvdaten,
 * words the status text, converts the data onto a copy of the base plan, lists differences and
 * writes an export. The tasvdaten is the shared state: each read pass and each export clears it
 * first and refills it from the files. ConvertAsvData drives the rest: it strips the copy down to
 * what is kept, installs it as the target plan, reads, converts and fills the correspondence
 * tables. ComparisonLines works from those tables, so it needs a successful conversion before it.
 * Failures come back as German status text rather than as exceptions raised here.
 */
#include "exchange_admin/asv_interface_logic.h"

#include "platform/files.h"

#include "basedata/renumbering.h"
#include "checks/plan_matching.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/groups_schools.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/pupils.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "planfile/pupil_lists.h"
#include "rooms/supervisions.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace korva::exchange {

namespace {

// A plain character pointer, so it can be joined only to a std::string. That is why a literal
// following it is wrapped in std::string or bracketed with a number text first; two bare literals
// would not compile.
constexpr const char* kCrLf = "\r\n";

std::string native(const std::string& name)
{
    return PathFromSettingsText(name).string();
}

// The name with the file part replaced, keeping folder and extension; a file of that name in
// another case (stdlehr.txt beside stdplan.txt) is the one meant.
std::string sibling(const std::string& name, const char* base, bool keepExtension = true)
{
    const std::filesystem::path p = PathFromSettingsText(name);
    // The extension is appended to the base as it stands, without a dot of its own: a lesson file
    // ending in .txt turns STDLEHR into STDLEHR.txt. With keepExtension false the base must
    // already carry its extension, as export.xml does.
    std::filesystem::path file = base;
    if (keepExtension)
        file += p.extension();
    return SettingsTextFromPath(platform::findFileIgnoringCase(p.parent_path(), file));
}

// Fills up on the right with spaces, so "5a" at width 5 becomes "5a" and three blanks. Longer text
// is never cut, it pushes the following columns to the right. Width counts bytes, which equals
// characters only because the texts here use one byte per letter.
std::string padded(std::string_view text, int width)
{
    std::string s(text);
    if (static_cast<int>(s.size()) < width)
        s.append(static_cast<std::size_t>(width) - s.size(), ' ');
    return s;
}

// Grades are stored in the set shifted by one, so grade 5 is looked up as member 6 and grade 0 as
// member 1. A class number the plan does not know counts as not selected.
bool ofSelectedGrade(const tasvdaten& data, const tdaten2& plan, std::size_t klasse)
{
    const tkla2* c = plan.schoolClass(klasse);
    return c && IsSetMember(static_cast<std::size_t>(c->Jahrgangsstufe) + 1, data.Jahrgaenge);
}

// A unit takes its grade from its class alone. A unit whose class number leads to no class is
// therefore treated as outside the selection and does not show up in the difference lists.
bool unitOfSelectedGrade(const tasvdaten& data, const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    return e && ofSelectedGrade(data, plan, e->Klasse);
}

// An unknown number, or a kind other than the three handled, gives an empty text, so callers can
// build a line without checking the entity first.
std::string shortName(const tdaten2& plan, TKLRArt kind, std::size_t n)
{
    switch (kind) {
    case EntityKind::Classes:
        return plan.schoolClass(n) ? plan.schoolClass(n)->Kuerzel.str() : std::string();
    case EntityKind::Teachers:
        return plan.teacher(n) ? plan.teacher(n)->Kuerzel.str() : std::string();
    case EntityKind::Subjects:
        return plan.subject(n) ? plan.subject(n)->Kuerzel.str() : std::string();
    default:
        return {};
    }
}

// Base data of `plan` that has no partner in the other plan, under its headings.
std::vector<std::string> missingBaseData(const tasvdaten& data, const tdaten2& plan,
                                         const std::vector<std::int32_t>& classes,
                                         const std::vector<std::int32_t>& teachers,
                                         const std::vector<std::int32_t>& subjects, const char* side)
{
    std::vector<std::string> lines;
    // Appends one block for a kind of entity. The heading is held back until the first entry
    // without a partner turns up, so a kind with no differences leaves no empty heading. With side
    // "ASV" the first heading reads "Zusätzl. ASV-Klassen:".
    auto section = [&](const char* heading, std::size_t count, TKLRArt kind, const std::vector<std::int32_t>& map,
                       bool byGrade) {
        bool headed = false;
        // Numbers start at 1, and the table's size is a second bound, so a table shorter than the
        // plan's count is not read past its end.
        for (std::size_t i = 1; i <= count && i < map.size(); ++i) {
            // A table value of 0 means no partner was found. The grade filter applies to classes
            // only, because teachers and subjects are not tied to one grade here.
            if (map[i] != 0 || (byGrade && !ofSelectedGrade(data, plan, i)))
                continue;
            if (!headed)
                lines.push_back(std::string("Zus\xE4tzl. ") + side + heading);
            headed = true;
            lines.push_back(shortName(plan, kind, i));
        }
    };
    section("-Klassen:", plan.KlassenZahl, EntityKind::Classes, classes, true);
    // The literals are split after \xE4 on purpose: a hex escape swallows every following hex
    // digit, and the f and e of "fte" would become part of the character code. The same holds
    // before the c of "cher" and the b of "bernehmen".
    section("-Lehrkr\xE4" "fte:", plan.LehrerZahl, EntityKind::Teachers, teachers, false);
    section("-F\xE4" "cher:", plan.FaecherZahl, EntityKind::Subjects, subjects, false);
    if (lines.empty())
        lines.push_back("Keine Unterschiede zwischen ASV-Grunddaten und Basisdatei-Grunddaten");
    return lines;
}

std::vector<std::string> missingUnits(const tasvdaten& data, const tdaten2& plan, const std::vector<std::int32_t>& units,
                                      const char* heading)
{
    std::vector<std::string> lines;
    bool paired = false;
    for (std::size_t u = 1; u <= plan.EinheitenZahl && u < units.size(); ++u) {
        // An entry can hold a partner number together with mark bits. A pair found through class
        // and subject is non-zero, so it is not listed as missing, but it still has to be
        // mentioned in the closing note.
        if (units[u] & kPairedByClassAndSubject)
            paired = true;
        if (units[u] != 0 || !unitOfSelectedGrade(data, plan, u))
            continue;
        if (lines.empty())
            lines.push_back(heading);
        lines.push_back(FormatUnitFixedWidth(plan, static_cast<int>(u)));
    }
    // The note is added whether or not units were listed: two missing units plus a pair give
    // heading, two lines and note, while a pair alone gives just the note. The message that
    // nothing differs appears only when there is neither.
    if (paired)
        lines.push_back("Es existieren Unterrichtseinheiten mit ge\xE4nderter Lehrkraft.");
    else if (lines.empty())
        lines.push_back("Keine Unterschiede zwischen ASV-Unterricht und Basisdatei-Unterricht");
    return lines;
}

// The target units of selected grades carrying the mark, class by class and subject by subject.
template <class Line>
std::vector<std::string> markedUnits(const tasvdaten& data, std::int32_t mark, const char* heading, Line line)
{
    // Needs both plans to be set. The result is empty, without even a heading, when no unit
    // carries the mark; a substitute line is left to the caller.
    const tdaten2& target = *data.Zielplan;
    std::vector<std::string> lines;
    for (std::size_t k = 1; k <= target.KlassenZahl; ++k) {
        if (!ofSelectedGrade(data, target, k))
            continue;
        // The search resumes at u + 1 after each hit and ends when it returns 0. Going through
        // class and subject first gives the list its order, which the unit numbers alone would
        // not.
        for (std::size_t f = 1; f <= target.FaecherZahl; ++f)
            for (std::size_t u = FindNextLessonUnit(target, 0, k, f, 1); u != 0;
                 u = FindNextLessonUnit(target, 0, k, f, u + 1)) {
                // A unit beyond the end of the table is treated as having no partner and no marks.
                const std::int32_t entry = u < data.EinheitenZielBasis.size() ? data.EinheitenZielBasis[u] : 0;
                if (!(entry & mark))
                    continue;
                if (lines.empty())
                    lines.push_back(heading);
                // PartnerUnit takes the partner's number out of the entry, apart from the marks.
                // The partner is passed on as a pointer, and the line builders check it for null
                // before using it.
                lines.push_back(line(*target.unit(u), data.Basisplan->unit(static_cast<std::size_t>(PartnerUnit(entry)))));
            }
    }
    return lines;
}

} // namespace

AsvFiles DefaultAsvFiles(const std::filesystem::path& folder)
{
    auto in = [&](const char* name) { return SettingsTextFromPath(platform::findFileIgnoringCase(folder, name)); };
    // The values are matched to the fields of AsvFiles by position, so this order has to follow
    // the order of declaration there. Swapping two names would compile and send a reader to the
    // wrong file.
    return {in("stdplan.txt"),  in("stdlehr.txt"),        in("STDFACH.txt"),
            in("stdklas.txt"),  in("stdschu.txt"),        in("stdschufach.txt"),
            in("stdschie.txt"), in("stdkursschie.txt"),   in("export.xml")};
}

// Overwrites every name in the set, including those chosen by hand before. Folder and extension
// come from the lesson file; only the grade export keeps its fixed name export.xml.
void DeriveFromLessonFile(AsvFiles& files, const std::string& lessonFile)
{
    files.lessons = lessonFile;
    files.teachers = sibling(lessonFile, "STDLEHR");
    files.subjects = sibling(lessonFile, "STDFACH");
    files.classes = sibling(lessonFile, "STDKLAS");
    files.pupils = sibling(lessonFile, "STDSCHU");
    files.pupilCourses = sibling(lessonFile, "STDSCHUFACH");
    files.rails = sibling(lessonFile, "STDSCHIE");
    files.railLinks = sibling(lessonFile, "STDKURSSCHIE");
    files.gradeExport = sibling(lessonFile, "export.xml", false);
}

// Touches just the three base data files. Lessons, pupils, rails and grade export keep the names
// they had.
void DeriveFromTeacherFile(AsvFiles& files, const std::string& teacherFile)
{
    files.teachers = teacherFile;
    files.subjects = sibling(teacherFile, "STDFACH");
    files.classes = sibling(teacherFile, "STDKLAS");
}

// Uses the error code form, so an unreachable path yields false instead of an exception. A folder
// of that name is not accepted either.
bool AsvFileExists(const std::string& name)
{
    std::error_code error;
    return !name.empty() && std::filesystem::is_regular_file(PathFromSettingsText(name), error);
}

namespace {

// The counts of a main file, each on a line of its own; the pupils only for a grade export.
std::string mainFileCountText(const tasvdaten& data, const std::string& file, bool withPupils)
{
    std::string text = file + " enth\xE4lt";
    text += kCrLf + std::to_string(data.Klassen.count) + " Klassen";
    text += kCrLf + std::to_string(data.Lehrer.count) + " Lehrkr\xE4" "fte";
    text += kCrLf + std::to_string(data.Faecher.count) + " F\xE4" "cher";
    if (withPupils)
        text += kCrLf + std::to_string(data.Schueler.count) + " Sch\xFClerInnen";
    text += kCrLf + std::to_string(data.Elemente.count) + " Unterrichtseinheiten";
    // These two lines appear only when units without a teacher were found, for example "davon 3
    // ohne Lehrkraft" followed by "mit 12 Wochenstunden".
    if (data.OhneLehrkraftZahl != 0) {
        text += kCrLf + ("davon " + std::to_string(data.OhneLehrkraftZahl) + " ohne Lehrkraft");
        text += kCrLf + ("mit " + std::to_string(data.OhneLehrkraftStunden) + " Wochenstunden");
    }
    return text;
}

// The readers' messages under the status, so that nothing they refused or changed goes unseen.
void appendReadMessages(std::string& text, const tasvdaten& data)
{
    if (data.Meldungen.empty())
        return;
    text += kCrLf + std::string("Hinweise beim Lesen:");
    for (const std::string& m : data.Meldungen)
        text += kCrLf + m;
    text += kCrLf;
}

// Why the main file was not read: the reader's own reason when it gave one.
std::string unreadableMainFileText(const tasvdaten& data, const std::string& file)
{
    // The wording that the file may not exist is used when it is missing or the reader left no
    // message. Otherwise the short form is enough, since ReadAsvFiles puts the reader's messages
    // right below it.
    if (!AsvFileExists(file) || data.Meldungen.empty())
        return file + " existiert nicht oder kann nicht gelesen werden.";
    return file + " kann nicht gelesen werden.";
}

} // namespace

std::string PlanCountText(const tasvdaten& data, const std::string& file)
{
    return mainFileCountText(data, file, false);
}

std::string GradeExportCountText(const tasvdaten& data, const std::string& file)
{
    return mainFileCountText(data, file, true);
}

// The flag only changes the wording between all teachers and those in use. It has to be the value
// the reader was called with, or the text would misdescribe the count; readBaseFile passes the
// same one to both.
std::string TeacherCountText(const tasvdaten& data, const std::string& file, bool all)
{
    return file + " enth\xE4lt " + std::to_string(data.Lehrer.count) +
           (all ? " Lehrkr\xE4" "fte" : " verwendete Lehrkr\xE4" "fte");
}

std::string SubjectCountText(const tasvdaten& data, const std::string& file, bool all)
{
    return file + " enth\xE4lt " + std::to_string(data.Faecher.count) +
           (all ? " F\xE4" "cher" : " verwendete F\xE4" "cher");
}

std::string ClassCountText(const tasvdaten& data, const std::string& file, bool all)
{
    return file + " enth\xE4lt " + std::to_string(data.Klassen.count) + (all ? " Klassen" : " verwendete Klassen");
}

// Reads in dependency order: the tab's main file, then base data, pupils, rails and an additional
// grade export. A main file that fails ends the pass at once, so nothing is added to data that has
// no lessons.
AsvReadResult ReadAsvFiles(tasvdaten& data, int tab, const AsvFiles& files, const AsvReadChoices& choices)
{
    data.Clear();
    AsvReadResult r;
    // Tabs without a main file count as having it read. The tabs that do need one set this back to
    // false and must earn it.
    r.mainFileRead = true;
    if (tab == kAsvImportTab || tab == kAsvCompareTab) {
        r.mainFileRead = false;
        if (files.lessons.empty())
            r.text = "W\xE4hlen Sie die Unterrichtsverteilungsdatei der ASV aus.";
        else if (AsvFileExists(files.lessons) && data.ReadPlan(native(files.lessons))) {
            r.text = PlanCountText(data, files.lessons) + kCrLf;
            r.mainFileRead = true;
        } else
            r.text = unreadableMainFileText(data, files.lessons);
    } else if (tab == kAsvGradeExportTab) {
        r.mainFileRead = false;
        if (files.gradeExport.empty())
            r.text = "W\xE4hlen Sie die Notenexportdatei der ASV aus.";
        else if (AsvFileExists(files.gradeExport) && data.ReadGradeExport(native(files.gradeExport), true)) {
            r.text = GradeExportCountText(data, files.gradeExport) + kCrLf;
            r.mainFileRead = true;
        } else
            r.text = unreadableMainFileText(data, files.gradeExport);
    }
    if (!r.mainFileRead) {
        appendReadMessages(r.text, data);
        return r;
    }

    // One row per base file lets the import and export tabs share the same reading code. The name
    // is a reference into the caller's AsvFiles, so a row is valid only during this call.
    struct BaseFile {
        const std::string& name;
        const char* choose;
        bool (tasvdaten::*read)(const std::string&, bool);
        std::string (*count)(const tasvdaten&, const std::string&, bool);
        bool reading, all;
    };
    const BaseFile baseFiles[] = {
        {files.teachers, "W\xE4hlen Sie die ASV-Lehrerdaten aus.", &tasvdaten::ReadTeachers, TeacherCountText,
         choices.readTeachers, choices.allTeachers},
        {files.subjects, "W\xE4hlen Sie die ASV-F\xE4" "cherdaten aus.", &tasvdaten::ReadSubjects, SubjectCountText,
         choices.readSubjects, choices.allSubjects},
        {files.classes, "W\xE4hlen Sie die ASV-Klassendaten aus.", &tasvdaten::ReadClasses, ClassCountText,
         choices.readClasses, choices.allClasses},
    };
    // Returns the prompt to choose a file for an empty name, the count after a successful read,
    // and the failure text otherwise. A failure here does not stop the pass; it only shows in the
    // status.
    auto readBaseFile = [&](const BaseFile& f, bool add) {
        if (f.name.empty())
            return std::string(f.choose);
        if (AsvFileExists(f.name) && (data.*f.read)(native(f.name), add))
            return f.count(data, f.name, add);
        return f.name + " kann nicht gelesen werden.";
    };

    if (tab == kAsvImportTab) {
        for (const BaseFile& f : baseFiles)
            if (f.reading)
                r.text += kCrLf + readBaseFile(f, f.all) + kCrLf;
        // The conditions run left to right and stop at the first failure, so no pupil is read
        // unless both files exist, and the courses are read only after the pupils they belong to.
        if (choices.readPupils) {
            if (AsvFileExists(files.pupils) && AsvFileExists(files.pupilCourses) &&
                data.ReadPupils(native(files.pupils)) && data.ReadPupilCourses(native(files.pupilCourses)))
                r.text += kCrLf + files.pupils + " enth\xE4lt " + std::to_string(data.Schueler.count) + " Sch\xFCler" +
                          kCrLf;
            else
                r.text += kCrLf + files.pupils + " kann nicht gelesen werden." + kCrLf;
        }
    }
    // If either rail file is absent the rails are skipped without a word, since they are optional.
    // Once both exist, a failed step is reported. The couplings are built last because they need
    // rails and links together.
    if ((tab == kAsvImportTab || tab == kAsvCompareTab) && choices.readRails && AsvFileExists(files.rails) &&
        AsvFileExists(files.railLinks)) {
        if (data.ReadCourseRails(native(files.rails)) && data.ReadCourseRailLinks(native(files.railLinks)) &&
            data.BuildRailCouplings())
            r.text += kCrLf + files.rails + " enth\xE4lt " + std::to_string(data.Schienen.count) + " Kursschienen" + kCrLf;
        else
            r.text += kCrLf + files.rails + " oder " + files.railLinks + " kann nicht gelesen werden." + kCrLf;
    }
    // An additional read next to the tab's main data, told apart from the main read by the false
    // argument. It adds no count to the status; whatever the reader has to say arrives through its
    // messages.
    if (choices.readGradeExport && AsvFileExists(files.gradeExport))
        data.ReadGradeExport(native(files.gradeExport), false);
    // The export reads every base file in full, whatever the reading choices say. Each entry ends
    // with a line break and the next begins with one, which leaves an empty line between them.
    if (tab == kAsvExportTab) {
        r.text.clear();
        for (const BaseFile& f : baseFiles) {
            if (!r.text.empty())
                r.text += kCrLf;
            r.text += readBaseFile(f, true) + kCrLf;
        }
    }
    appendReadMessages(r.text, data);
    return r;
}

bool ShowsClassGroupList(int tab, const AsvReadChoices& choices)
{
    return tab == kAsvGradeExportTab ||
           ((tab == kAsvImportTab || tab == kAsvCompareTab) && choices.mergeClassGroups);
}

// The export tab has nothing to convert. Elsewhere a base plan has to be named and the tab's own
// main file must exist; whether it can be read shows only in the conversion.
bool CanConvert(int tab, const std::string& baseFile, const AsvFiles& files)
{
    if (baseFile.empty() || tab == kAsvExportTab)
        return false;
    return AsvFileExists(tab == kAsvGradeExportTab ? files.gradeExport : files.lessons);
}

// These are the three files ExportToAsv reads before it writes, and it gives up if one of them
// fails.
bool CanExport(const AsvFiles& files)
{
    return AsvFileExists(files.subjects) && AsvFileExists(files.teachers) && AsvFileExists(files.classes);
}

// Keeps the boxes consistent: timetables need units, and units need classes, teachers and
// subjects. Ticking a box ticks what it depends on, and clearing one clears what depends on it.
// With everything ticked, clearing Subjects also clears units and timetables but leaves classes
// and teachers.
void SetKept(KeptElements& kept, KeptBox box, bool checked)
{
    switch (box) {
    case KeptBox::Rooms:
        kept.rooms = checked;
        break;
    case KeptBox::Supervisions:
        kept.supervisions = checked;
        break;
    case KeptBox::Subjects:
    case KeptBox::Teachers:
    case KeptBox::Classes:
        (box == KeptBox::Subjects ? kept.subjects : box == KeptBox::Teachers ? kept.teachers : kept.classes) = checked;
        if (!checked)
            kept.units = kept.timetables = false;
        break;
    case KeptBox::Units:
        kept.units = checked;
        if (checked)
            kept.classes = kept.teachers = kept.subjects = true;
        else
            kept.timetables = false;
        break;
    case KeptBox::Timetables:
        kept.timetables = checked;
        if (checked)
            kept.units = kept.classes = kept.teachers = kept.subjects = true;
        break;
    }
    // Runs after every change, because several of the cases above can clear the units. Replacing
    // teachers makes sense only for units that are kept.
    if (!kept.units)
        kept.replaceTeachers = false;
}

bool KeptBoxValue(const KeptElements& kept, KeptBox box)
{
    switch (box) {
    case KeptBox::Rooms: return kept.rooms;
    case KeptBox::Subjects: return kept.subjects;
    case KeptBox::Teachers: return kept.teachers;
    case KeptBox::Classes: return kept.classes;
    case KeptBox::Units: return kept.units;
    case KeptBox::Timetables: return kept.timetables;
    case KeptBox::Supervisions: return kept.supervisions;
    }
    return false;
}

// Follows RemoveNotKept: without timetables the duties lose their teachers there, so only the bare
// grid of duties would remain.
std::string SupervisionBoxCaption(const KeptElements& kept)
{
    return kept.timetables ? "Aufsichten mit Lehrkr\xE4" "ften" : "Aufsichtenraster";
}

// Works from the dependent data down: placements first, then units, then the entities they refer
// to. Deletions run from the highest number to 1, so the numbers still to be visited stay valid
// while the plan shrinks, and a count of 0 skips the loop.
void RemoveNotKept(tdaten2& target, const KeptElements& kept)
{
    if (!kept.timetables) {
        for (std::size_t u = 1; u <= target.EinheitenZahl; ++u) {
            const TEinheit* e = target.unit(u);
            const TLehrer* t = e ? target.teacher(e->Lehrer) : nullptr;
            if (!t)
                continue;
            for (std::size_t s = 1; s <= target.SlotZahl; ++s)
                if (IsUnitPlacedAt(target, u, s))
                    RemoveUnitFromSlot(target, u, s);
        }
        // Only the assignment is taken away here. The duties themselves stay until the
        // supervisions block below decides about them.
        for (std::size_t d = 1; d <= target.AufsichtenZahl; ++d)
            UnassignSupervision(target, d);
        // The placed units are already out, so what remains to clear are the negative entries. For
        // teachers that means everything below 0, but for classes and rooms only what is below -1:
        // a class entry of -2 becomes 0, while -1 stays.
        for (std::size_t l = 1; l <= target.LehrerZahl; ++l)
            for (std::size_t s = 1; s <= target.SlotZahl; ++s)
                if (target.teacher(l)->Plan[s] < 0)
                    ClearEntityAtSlot(target, EntityKind::Teachers, l, s);
        for (std::size_t k = 1; k <= target.KlassenZahl; ++k)
            for (std::size_t s = 1; s <= target.SlotZahl; ++s)
                if (target.schoolClass(k)->Plan[s] < -1)
                    target.schoolClass(k)->Plan[s] = 0;
        for (std::size_t m = 1; m <= target.RaeumeZahl; ++m)
            for (std::size_t s = 1; s <= target.SlotZahl; ++s)
                if (target.room(m)->Belegung[s].Lehrer < -1)
                    ClearRoomAtSlot(target, m, s, false, 0);
    }
    if (!kept.units) {
        for (std::size_t u = target.EinheitenZahl; u >= 1; --u)
            DeleteLessonUnit(target, u, false);
        // The pupils are released before the lists are tidied, so that lists no longer needed can
        // be recognised as unused.
        FreeAllPupils(target);
        DeleteUnusedPupilLists(target);
    }
    if (!kept.classes)
        for (std::size_t n = target.KlassenZahl; n >= 1; --n)
            DeleteClass(target, n);
    if (!kept.teachers)
        for (std::size_t n = target.LehrerZahl; n >= 1; --n)
            DeleteTeacher(target, n);
    if (!kept.subjects)
        for (std::size_t n = target.FaecherZahl; n >= 1; --n)
            DeleteSubject(target, n);
    if (!kept.rooms)
        for (std::size_t n = target.RaeumeZahl; n >= 1; --n)
            DeleteRoom(target, n);
    // Duties are deleted before times and places, so no duty is left when the times and places go.
    if (!kept.supervisions) {
        for (std::size_t n = target.AufsichtenZahl; n >= 1; --n)
            DeleteSupervisionDuty(target, n, nullptr);
        for (std::size_t n = target.AufsichtszeitenZahl; n >= 1; --n)
            DeleteSupervisionTime(target, n);
        for (std::size_t n = target.AufsichtsorteZahl; n >= 1; --n)
            DeleteSupervisionPlace(target, n);
    }
    CompactSubjectRoomGroups(target);
}

// Updates the list in place so that ticks already set survive a new read. With 5a ticked and 6b in
// the list, and classes 5a, 5a and 7c in the data, 5a keeps its tick, 6b is dropped and 7c is
// added once.
void FillClassGroupList(const tasvdaten& data, bool keepClasses, std::vector<ClassGroupEntry>& list)
{
    std::erase_if(list, [&](const ClassGroupEntry& entry) {
        for (std::int32_t i = 1; i <= data.Klassen.count; ++i)
            if (data.Klassen[i].Name.view() == entry.name)
                return false;
        return true;
    });
    for (std::int32_t i = 1; i <= data.Klassen.count; ++i) {
        if (!data.IsFirstOfSameName(i))
            continue;
        const std::string name = data.Klassen[i].Name.str();
        if (std::any_of(list.begin(), list.end(), [&](const ClassGroupEntry& e) { return e.name == name; }))
            continue;
        // A new entry starts ticked only if classes are kept and the data regards it as a plain
        // plan class. Existing entries never get here, so this default does not overrule the user.
        list.push_back({name, keepClasses && data.IsPlainPlanClass(i)});
    }
}

std::string SuccessStatusTail(int tab)
{
    std::string text = std::string(kCrLf) + "Die Daten aus der ASV wurden erfolgreich integriert.";
    if (tab == kAsvCompareTab)
        return text + " Sie k\xF6nnen jetzt mit den Daten des Basisstundenplans verglichen werden.";
    return text + " W\xE4hlen Sie \"\xDC" "bernehmen\", wenn Sie die neu erzeugte Stundenplandatei \xFC" "bernehmen wollen." +
           " W\xE4hlen Sie \"Abbruch\", wenn Sie diese verwerfen wollen.";
}

AsvConversion ConvertAsvData(tasvdaten& data, int tab, const AsvFiles& files, const AsvReadChoices& choices,
                             const KeptElements& kept, const std::vector<ClassGroupEntry>& groups)
{
    AsvConversion r;
    // A fresh target, filled from a copy of the base plan. Without that copy there is nothing
    // to convert onto: an empty result must never be offered for taking over.
    auto target = std::make_unique<tdaten2>();
    if (!data.Basisplan || !CopyPlanData(*data.Basisplan, *target)) {
        r.warning = "Misserfolg wegen Speichermangel";
        // Reading again brings back the counts and messages for the status, to which the failure
        // line is then added. The previous target plan is still in place at this point.
        const AsvReadResult again = ReadAsvFiles(data, tab, files, choices);
        r.mainFileRead = again.mainFileRead;
        r.status = again.text + kCrLf + kConversionFailed;
        return r;
    }
    // Strips the fresh copy only; the base plan stays complete and serves later as the other side
    // of the comparison.
    RemoveNotKept(*target, kept);
    // The old target's contents are released before the pointer is replaced. From here on an
    // earlier conversion is gone, even if the read or conversion below fails.
    if (data.Zielplan)
        FreePlanData(*data.Zielplan);
    data.Zielplan = std::move(target);

    const AsvReadResult read = ReadAsvFiles(data, tab, files, choices);
    r.status = read.text;
    r.mainFileRead = read.mainFileRead;
    if (!read.mainFileRead) {
        // Nothing to convert: the click says why rather than leave the status as it was.
        r.warning = read.text + kCrLf + kNothingConverted;
        return r;
    }
    // Merging has to follow the read, because the read clears the data and would undo it. On the
    // grade export tab the ticked groups are merged regardless of the mergeClassGroups choice.
    if (choices.mergeClassGroups || tab == kAsvGradeExportTab)
        for (const ClassGroupEntry& g : groups)
            if (g.checked)
                data.MergeClassGroups(g.name);
    // Comes after merging, so that entities are judged by the merged classes.
    if (tab == kAsvGradeExportTab)
        data.DropUnusedEntities();
    // The units are checked again here, so teachers are not replaced when units are dropped, even
    // if the struct was filled without SetKept. On failure the files are read afresh and converted
    // is not set.
    if (!data.ConvertToPlan(kept.units && kept.replaceTeachers)) {
        r.status = ReadAsvFiles(data, tab, files, choices).text + kCrLf + kConversionFailed;
        return r;
    }
    r.status += SuccessStatusTail(tab);
    FillCorrespondenceTables(data);
    r.converted = true;
    return r;
}

// Needs both plans. Each kind has a table per direction, indexed by the number in one plan and
// holding the partner in the other. All are zeroed first, since 0 means no partner and old entries
// would pass for matches.
void FillCorrespondenceTables(tasvdaten& data)
{
    const tdaten2& base = *data.Basisplan;
    const tdaten2& target = *data.Zielplan;
    for (auto* table : {&data.KlassenZielBasis, &data.KlassenBasisZiel, &data.LehrerZielBasis, &data.LehrerBasisZiel,
                        &data.RaeumeZielBasis, &data.RaeumeBasisZiel, &data.FaecherZielBasis, &data.FaecherBasisZiel,
                        &data.EinheitenZielBasis, &data.EinheitenBasisZiel})
        std::fill(table->begin(), table->end(), 0);
    // The four tables are handed over by position as classes, teachers, rooms, subjects. The unit
    // mapping below depends on three of them, so both directions of base data come first.
    MapBaseDataByName(base, target, {data.KlassenBasisZiel, data.LehrerBasisZiel, data.RaeumeBasisZiel, data.FaecherBasisZiel});
    MapBaseDataByName(target, base, {data.KlassenZielBasis, data.LehrerZielBasis, data.RaeumeZielBasis, data.FaecherZielBasis});
    MapLessonUnits(base, target, data.KlassenBasisZiel, data.LehrerBasisZiel, data.FaecherBasisZiel,
                   data.EinheitenBasisZiel);
    MapLessonUnits(target, base, data.KlassenZielBasis, data.LehrerZielBasis, data.FaecherZielBasis,
                   data.EinheitenZielBasis);
    // Runs last, on top of the exact matches, and works by class and subject without the teacher
    // tables. That is how a unit whose teacher changed still finds its partner.
    PairLessonUnits(target, base, data.KlassenZielBasis, data.FaecherZielBasis, data.EinheitenZielBasis,
                    data.EinheitenBasisZiel);
}

// Missing entries are looked up from the plan that has them: ASV data through the target-to-base
// tables, base data through the opposite ones. Mixing the directions would index a table with the
// other plan's numbers.
std::vector<std::string> ComparisonLines(const tasvdaten& data, AsvComparison list)
{
    const tdaten2& base = *data.Basisplan;
    const tdaten2& target = *data.Zielplan;
    switch (list) {
    case AsvComparison::AsvBaseDataMissingInBase:
        return missingBaseData(data, target, data.KlassenZielBasis, data.LehrerZielBasis, data.FaecherZielBasis, "ASV");
    case AsvComparison::BaseDataMissingInAsv:
        return missingBaseData(data, base, data.KlassenBasisZiel, data.LehrerBasisZiel, data.FaecherBasisZiel,
                               "Basisdatei");
    case AsvComparison::AsvUnitsMissingInBase:
        return missingUnits(data, target, data.EinheitenZielBasis, "ASV-Unterrichte, die in der Basisdatei fehlen:");
    case AsvComparison::BaseUnitsMissingInAsv:
        return missingUnits(data, base, data.EinheitenBasisZiel, "Basisdatei-Unterrichte, die in den ASV-Daten fehlen:");
    case AsvComparison::ChangedTeacher: {
        // Short names are padded to five columns so the lines align. Without a partner the base
        // teacher is left blank, and an empty list is replaced by a line saying that no teacher
        // changed.
        auto lines = markedUnits(data, kPairedByClassAndSubject,
                                 "Unterrichtseinheiten in ASV, deren Lehrkraft gegen\xFC" "ber Basisdatei ge\xE4ndert wurde:",
                                 [&](const TEinheit& e, const TEinheit* partner) {
                                     return padded(shortName(target, EntityKind::Classes, e.Klasse), 5) +
                                            padded(shortName(target, EntityKind::Subjects, e.Fach), 5) + "   ASV: " +
                                            padded(shortName(target, EntityKind::Teachers, e.Lehrer), 5) +
                                            "    Basisdatei: " +
                                            (partner ? shortName(base, EntityKind::Teachers, partner->Lehrer) : "");
                                 });
        if (lines.empty())
            lines.push_back("Keine ge\xE4nderten Lehrkr\xE4" "fte");
        return lines;
    }
    case AsvComparison::ChangedHours:
        // Shows the weekly hours of both sides, for example "ASV: 4" and "(Basisdatei: 3 )"; a
        // missing partner counts as 0 hours.
        return markedUnits(data, kHoursDiffer,
                           "Unterrichtseinheiten in ASV, deren Stundenzahl gegen\xFC" "ber Basisdatei ge\xE4ndert wurde:",
                           [&](const TEinheit& e, const TEinheit* partner) {
                               return padded(shortName(target, EntityKind::Classes, e.Klasse), 5) +
                                      padded(shortName(target, EntityKind::Subjects, e.Fach), 5) +
                                      padded(shortName(target, EntityKind::Teachers, e.Lehrer), 5) + "   ASV: " +
                                      std::to_string(e.Wochenstunden) + "     (Basisdatei: " +
                                      (partner ? std::to_string(partner->Wochenstunden) : std::string("0")) + " )";
                           });
    }
    return {};
}

// Reads the base files itself instead of relying on an earlier pass, and stops at the first that
// fails, before the target file is touched. The returned text is the only sign of success or
// failure.
std::string ExportToAsv(tasvdaten& data, const AsvFiles& files, const std::string& target)
{
    data.Clear();
    const std::pair<const std::string*, bool (tasvdaten::*)(const std::string&, bool)> reads[] = {
        {&files.subjects, &tasvdaten::ReadSubjects},
        {&files.teachers, &tasvdaten::ReadTeachers},
        {&files.classes, &tasvdaten::ReadClasses},
    };
    for (const auto& [name, read] : reads) {
        if (!(data.*read)(native(*name), true)) {
            std::string text = *name + " kann nicht gelesen werden.";
            appendReadMessages(text, data);
            return text;
        }
    }
    // WriteExport fills both: the number of units written, and a reason that is shown on a second
    // line only if it is not empty.
    int lines = 0;
    std::string error;
    if (!data.WriteExport(native(target), lines, &error))
        return "Datei konnte nicht erstellt werden." + (error.empty() ? std::string() : "\r\n" + error);
    std::string text = "Die Exportdatei mit " + std::to_string(lines) + " Unterrichtseinheiten wurde erstellt.";
    appendReadMessages(text, data);
    return text;
}

} // namespace korva::exchange
