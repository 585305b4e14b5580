#pragma once
// The teaching data read from the exports of the school-administration program ASV before it
// becomes a plan: teachers, subjects, class groups, coupling identifiers, lesson elements,
// pupils, course rails and enrolments. Tables are 1-based with fixed capacities; index 0 means
// none. Every lookup is a linear scan in index order and the first match wins, so the result
// of an import never depends on anything but the order of the file.

#include "plandata/auswahlmenge.h"
#include "plandata/short_string.h"
#include "plandata/tdaten2.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korva::exchange {

struct XmlElement;

inline constexpr std::size_t kAsvMaxLehrer = 250;
inline constexpr std::size_t kAsvMaxFaecher = 500;
inline constexpr std::size_t kAsvMaxKlassen = 400;
inline constexpr std::size_t kAsvMaxKoppeln = 511;
inline constexpr std::size_t kAsvMaxElemente = 2047;
inline constexpr std::size_t kAsvMaxSchueler = 2047;
inline constexpr std::size_t kAsvMaxSchienen = 144;
inline constexpr std::size_t kAsvMaxBelegungen = 61410;

// Separator of the list fields (school numbers, school types).
inline constexpr char kListSeparator = static_cast<char>(254);

struct tulehrer {
    ShortStr<20> Kennung;
    ShortStr<40> Name;
    ShortStr<40> Rufname;
    ShortStr<40> Schulnummern;
    ShortStr<40> Schularten;
    std::uint8_t Geschlecht = 0; // 1 female, 2 male
    std::int32_t Sollwochenstunden = 0;
    ShortStr<5> Kuerzel;
    std::uint16_t Zielnummer = 0;
    bool Uebernehmen = true;
    std::int32_t XmlId = 0;
    std::int32_t PersonId = 0;
};

struct tufach {
    ShortStr<20> Kennung;
    ShortStr<20> Fachgruppe;
    bool Uebernehmen = true;
    ShortStr<40> Name;
    ShortStr<40> Schularten;
    ShortStr<40> Schulnummern;
    ShortStr<5> Kuerzel;
    ShortStr<20> Bezeichnung;
    std::uint16_t Zielnummer = 0;
    std::int32_t XmlId = 0;
};

struct tuklasse {
    ShortStr<20> Name;
    ShortStr<20> Gruppe;
    ShortStr<20> Schulart;
    ShortStr<20> Schulnummer;
    ShortStr<20> Klassenleitung;
    ShortStr<20> Stellvertretung;
    ShortStr<5> Kuerzel;
    std::uint16_t Jahrgang = 0;
    std::uint16_t Schuelerzahl = 0;
    std::uint16_t Klassenart = 0; // 85: a class with an Abitur year
    std::uint16_t Zielnummer = 0;
    bool Uebernehmen = true;
    std::int32_t XmlId = 0;
};

struct tukoppel {
    ShortStr<7> Name;
    std::uint16_t Zielnummer = 0;
};

struct tuelement {
    std::int32_t Stunden = 0;
    std::int32_t Lehrer = 0;
    std::int32_t Fach = 0;
    std::int32_t Klasse = 0;
    std::int32_t Koppel = 0; // -1: the coupling table was full
    std::int32_t Schiene = 0;
    std::int32_t Parallelkurs = 0;
    std::int32_t Zieleinheit = 0;
    std::int32_t Schuelerzahl = 0;
    ShortStr<30> Kurs;
    ShortStr<5> Wissenschaftlich;
    TAuswahlMenge Teilnehmer; // member n = pupil n
    ShortStr<1> Art;
    ShortStr<2> Bereich;
    std::int32_t XmlId = 0;
};

struct tuschueler {
    std::string ID;
    std::string Vornamen;
    std::string Familienname;
    ShortStr<20> Klasse;
    ShortStr<20> Gruppe;
    std::uint8_t Geschlecht = 0;
    std::uint16_t Zielnummer = 0;
    std::int32_t XmlId = 0;
};

struct tuschiene {
    std::string Schluessel; // rail number "|" Abitur year
    std::string Bezeichnung;
    std::int32_t Stunden = 0;
    TAuswahlMenge Elemente;
};

struct tubelegung {
    std::int32_t Schueler = 0;
    std::int32_t ElementXmlId = 0;
    std::int32_t Klasse = 0;
    std::int32_t Element = 0;
};

// A 1-based table of fixed capacity. Entries beyond the count keep their old values (a new pass
// only resets the count), as the readers of later passes overwrite them when they append.
template <class T, std::size_t Capacity>
struct AsvTable {
    static constexpr std::size_t kCapacity = Capacity;
    std::vector<T> items = std::vector<T>(Capacity + 1);
    std::uint16_t count = 0;

    bool valid(std::int64_t n) const { return n >= 1 && n <= count; }
    T& operator[](std::size_t n) { return items[n]; }
    const T& operator[](std::size_t n) const { return items[n]; }
    bool full() const { return count >= Capacity; }
    // Appends the record; 0 when the table is full.
    std::int32_t append(T record)
    {
        if (full())
            return 0;
        items[++count] = std::move(record);
        return count;
    }
};

// Reads one XML document into a tree; installed by the XML library (exchange_admin_xml), so
// that the plain tables need no XML parser of their own.
using XmlLoader = std::function<bool(const std::string& path, XmlElement& root, std::string& error)>;
void SetXmlLoader(XmlLoader loader);
const XmlLoader& GetXmlLoader();

class tasvdaten {
public:
    explicit tasvdaten(tdaten2* basisplan);
    ~tasvdaten();
    tasvdaten(const tasvdaten&) = delete;
    tasvdaten& operator=(const tasvdaten&) = delete;

    AsvTable<tulehrer, kAsvMaxLehrer> Lehrer;
    AsvTable<tufach, kAsvMaxFaecher> Faecher;
    AsvTable<tuklasse, kAsvMaxKlassen> Klassen;
    AsvTable<tukoppel, kAsvMaxKoppeln> Koppeln;
    AsvTable<tuelement, kAsvMaxElemente> Elemente;
    AsvTable<tuschueler, kAsvMaxSchueler> Schueler;
    AsvTable<tuschiene, kAsvMaxSchienen> Schienen;
    AsvTable<tubelegung, kAsvMaxBelegungen> Belegungen;
    std::uint16_t OhneLehrkraftZahl = 0;
    std::uint16_t OhneLehrkraftStunden = 0;

    tdaten2* Basisplan = nullptr; // not owned
    std::unique_ptr<tdaten2> Zielplan;
    TAuswahlMenge Jahrgaenge; // member g+1 = grade g
    bool OptOberstufe = true;
    bool OptFoerder = true;
    bool OptSonstiges = true;
    bool OptIntensivierung = true;
    bool OptWahlkurs = true;
    bool OptSeminarklassen = true;
    std::string ExportSchulnummer;
    std::string ExportSchulart;

    std::vector<std::int32_t> KlassenZielBasis = std::vector<std::int32_t>(kMaxKlassen + 1);
    std::vector<std::int32_t> KlassenBasisZiel = std::vector<std::int32_t>(kMaxKlassen + 1);
    std::vector<std::int32_t> LehrerZielBasis = std::vector<std::int32_t>(kMaxLehrer + 1);
    std::vector<std::int32_t> LehrerBasisZiel = std::vector<std::int32_t>(kMaxLehrer + 1);
    std::vector<std::int32_t> RaeumeZielBasis = std::vector<std::int32_t>(kMaxRaeume + 1);
    std::vector<std::int32_t> RaeumeBasisZiel = std::vector<std::int32_t>(kMaxRaeume + 1);
    std::vector<std::int32_t> FaecherZielBasis = std::vector<std::int32_t>(kMaxFaecher + 1);
    std::vector<std::int32_t> FaecherBasisZiel = std::vector<std::int32_t>(kMaxFaecher + 1);
    std::vector<std::int32_t> EinheitenZielBasis = std::vector<std::int32_t>(kMaxEinheiten + 1);
    std::vector<std::int32_t> EinheitenBasisZiel = std::vector<std::int32_t>(kMaxEinheiten + 1);
    TAuswahlMenge ZielEinheitenVergeben;

    // Problems of the last read (bad numbers, lines that could not be decoded, refused
    // documents and identifiers), German, one per line; emptied by `Clear`.
    std::vector<std::string> Meldungen;

    void Clear();

    // Table operations.
    std::int32_t FindOrAddClass(std::string_view name, std::string_view group, std::string_view schoolType,
                                std::string_view schoolNumber, bool add);
    std::int32_t FindOrAddTeacher(std::string_view id, bool add);
    std::int32_t FindOrAddSubject(std::string_view id, std::string_view group, std::string_view label, bool add);
    std::int32_t FindOrAddCoupling(std::string_view name, bool add);
    std::int32_t FindOrAddPupil(const tuschueler& record, bool add);
    std::int32_t FindPupilById(std::string_view id) const;
    std::int32_t FindCourseRail(std::string_view key) const;
    std::int32_t FindElementByCourse(std::string_view course) const;
    std::int32_t FindElementByClassAndCourse(std::int32_t klasse, std::string_view course) const;
    std::int32_t FindClassByShortName(std::string_view shortName) const;
    std::int32_t FindSubjectByShortName(std::string_view shortName, std::string_view label) const;
    std::int32_t FindTeacherByShortName(std::string_view shortName) const;
    bool IsClassShortNameTaken(std::string_view shortName, std::int32_t own) const;
    void MakeClassShortNamesUnique();
    void MakeSubjectShortNameUnique(std::int32_t subject);
    bool HasEarlierTwin(std::int32_t element) const;
    bool SplitPlaceholderTeachers();
    bool SplitTwinElements();
    void DropUnusedEntities();

    // Readers of the single exports; the extension (".txt" or ".xml", any case) picks the form.
    bool ReadSubjects(const std::string& path, bool add);
    bool ReadClasses(const std::string& path, bool add);
    bool ReadTeachers(const std::string& path, bool add);
    bool ReadPupils(const std::string& path);
    bool ReadPupilCourses(const std::string& path);
    bool ReadCourseRails(const std::string& path);
    bool ReadCourseRailLinks(const std::string& path);
    bool ReadPlan(const std::string& path);

    // The text forms on decoded lines (Windows-1252), for files already read.
    void ReadSubjectsText(const std::vector<std::string>& lines, bool add);
    void ReadClassesText(const std::vector<std::string>& lines, bool add);
    void ReadTeachersText(const std::vector<std::string>& lines, bool add);
    void ReadPupilsText(const std::vector<std::string>& lines);
    void ReadPupilCoursesText(const std::vector<std::string>& lines);
    void ReadCourseRailsText(const std::vector<std::string>& lines);
    void ReadCourseRailLinksText(const std::vector<std::string>& lines);
    void ReadPlanLines(const std::vector<std::string>& lines);
    void ParsePlanLine(const std::string& line);

    // The XML forms on a parsed document.
    void ReadSubjectsXml(const XmlElement& root, bool add);
    void ReadClassesXml(const XmlElement& root, bool add);
    void ReadTeachersXml(const XmlElement& root, bool add);
    void ReadPupilsXml(const XmlElement& root);
    void ReadPupilCoursesXml(const XmlElement& root);
    void ReadCourseRailsXml(const XmlElement& root);
    void ReadCourseRailLinksXml(const XmlElement& root);
    void ReadPlanXml(const XmlElement& root);
    void ReadPlanElement(const XmlElement& row);

    // The grade export: one document with schools, teachers, class groups with pupils,
    // subjects, lesson elements and enrolments.
    bool ReadGradeExport(const std::string& path, bool add);
    bool ReadGradeExportXml(const XmlElement& root, bool add);
    std::int32_t FindElementByXmlId(std::int32_t id) const;
    void ApplyEnrolments();
    void CountElementPupils();

    // Course rails into couplings.
    bool BuildRailCouplings();
    std::int32_t SplitElement(std::int32_t element, std::int32_t hours);
    void ReleaseRailCoupling(std::int32_t rail, std::int32_t coupling);

    // The conversion of the tables into the target plan `Zielplan`, which the caller prepares.
    // False when a table of the target is full or a record cannot be had; the target then keeps
    // what was converted so far.
    bool ConvertToPlan(bool replaceTeachers);
    bool ConvertTeachers();
    bool ConvertClasses();
    bool ConvertSubjects();
    void FoldSubjectGroups();
    std::int32_t FindMainSubject(std::string_view id);
    bool ConvertCouplings();
    bool ConvertElements(bool replaceTeachers);
    void ConvertPupils();
    void ConvertParticipants();
    void AssembleCouplings();
    static std::string ShortNameKey(std::string_view text);

    // The ASV import file from the base plan: a header line and one line per unit whose class,
    // subject and teacher ASV knows (pseudo classes and placeholder teachers excepted). UTF-8,
    // every line ended with CR LF. False with the German cause in `error` when the file could
    // not be written; `lines` is the number of unit lines.
    bool WriteExport(const std::string& path, int& lines, std::string* error = nullptr);
    std::string BuildExportLine(std::size_t unit);
    int SubjectGroupNumber(std::size_t unit);
    std::string CourseIdentifier(std::size_t unit, int subjectGroup);
    int ParallelCourseNumber(std::size_t unit);
    std::string ExportLessonKind(std::size_t unit);
    bool IsScientific(std::size_t unit);
    std::vector<std::string> Kursliste; // course identifiers of kind "o" written so far

    // Transfers into the base plan and merging of class groups.
    void TransferPupilCounts();
    void TransferCourseMembers(const TAuswahlMenge& grades);
    void TransferUnitMembers(std::size_t targetUnit, std::size_t baseUnit);
    std::uint16_t FindOrAddBasePupil(const TSchueler& targetPupil, bool add);
    void MergeClassGroups(std::string_view name);
    bool IsFirstOfSameName(std::int32_t klasse) const;
    bool IsPlainPlanClass(std::int32_t klasse) const;

private:
    // The ASV class group, subject and teacher of each base-plan unit (-1: none), worked out
    // once per export, since the group numbers count over all earlier units.
    struct ExportMap {
        std::vector<std::int32_t> klasse, fach, lehrer;
    };
    ExportMap m_exportMap;
    const ExportMap& exportMap();
    void ReadGradeSchool(const XmlElement& school, bool add);
    void ReadGradeTeacher(const XmlElement& e, bool add);
    void ReadGradeClass(const XmlElement& e, const std::string& schoolNumber, bool add);
    void ReadGradeClassLeader(const XmlElement& e, tuklasse& templ);
    void ReadGradeClassGroup(const XmlElement& e, const tuklasse& templ, bool add);
    void ReadGradePupil(const XmlElement& e, std::int32_t klasse, bool add);
    void ReadGradeSubject(const XmlElement& e, bool add);
    void ReadGradeElement(const XmlElement& e, bool add);
    void ReadGradePerson(const XmlElement& e);
    bool LoadXml(const std::string& path, XmlElement& root);
    // A number of the current line checked against its range; out of range it gives the
    // default and a message naming the line and the value used instead.
    std::int32_t CheckedNumber(const std::string& text, std::int32_t def, std::int32_t low, std::int32_t high,
                               const char* what);
    // An identifier of the current line is refused when it holds a control character; the
    // message names the line.
    bool RefusedIdentifier(std::string_view identifier, const char* what);
    // True, with one message per table at the first entry left out, when `full`.
    bool TableFull(bool full, const char* entry, std::string_view name, std::size_t max, const char* plural);
    // "stdplan.txt, Zeile 3" for messages; the file only while one is read.
    std::string LinePlace() const;
    std::size_t m_line = 0; // line of the text file being read, 1-based
    std::string m_file;     // name of the file being read, Windows-1252
};

// Pupils are matched with `FindPupil` in mode 1 and pupil lists made with `GetUnitPupilList`
// (distribution/pupil_data).

// Appends the value to a list field unless the field already holds it (see kListSeparator).
std::string AddToListField(std::string_view field, std::string_view value);
// The counter rule for short names: while `taken`, replace the last characters by 1, 2, ...
std::string MakeUniqueShortName(std::string shortName, const std::function<bool(std::string_view)>& taken);

} // namespace korva::exchange
