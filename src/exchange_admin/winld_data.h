#pragma once
// The teaching distribution handed over by the teacher-data program WinLD in its four export
// files (stdplan.txt, stdlehr.txt, stdfach.txt, stdklas.txt), the table that translates WinLD
// names into plan names (vergleich.ini) in both directions, and the readers. Tables are
// 1-based with fixed capacities; number 0 means none. Lookups scan in table order and the
// first match wins.

#include "plandata/short_string.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korva {
struct tdaten2;
}

namespace korva::exchange {

inline constexpr std::size_t kWinLdMaxLehrer = 250;
inline constexpr std::size_t kWinLdMaxKlassen = 400;
inline constexpr std::size_t kWinLdMaxFaecher = 500;
inline constexpr std::size_t kWinLdMaxKopplungen = 511;
inline constexpr std::size_t kWinLdMaxRaeume = 250;
inline constexpr std::size_t kWinLdMaxZeilen = 2046;
inline constexpr std::size_t kWinLdMaxBezeichner = 1150;
inline constexpr std::size_t kWinLdFieldCount = 20;

// Kinds of the identifier table and of FindWinLdName.
inline constexpr std::uint8_t kWinLdKlassen = 1;
inline constexpr std::uint8_t kWinLdLehrer = 2;
inline constexpr std::uint8_t kWinLdRaeume = 3;
inline constexpr std::uint8_t kWinLdFaecher = 4;

struct TWinLdLehrer {
    ShortStr<5> Kuerzel;
    ShortStr<40> Name;
    std::uint16_t Plannummer = 0;
};

struct TWinLdKlasse {
    ShortStr<5> Name;
    ShortStr<5> Schluessel;
    ShortStr<5> Klassenleiter1;
    ShortStr<5> Klassenleiter2;
    ShortStr<5> Code1;
    ShortStr<5> Klassenraum;
    ShortStr<5> Code2;
    std::uint16_t Jahrgang = 0;
    std::uint16_t Plannummer = 0;
    std::uint16_t Raumnummer = 0;
};

struct TWinLdFach {
    ShortStr<5> Kuerzel;
    ShortStr<40> Langname;
    ShortStr<5> Code;
    std::uint16_t Plannummer = 0;
};

struct TWinLdKopplung {
    ShortStr<7> Kennung;
    std::uint16_t Plannummer = 0;
};

struct TWinLdRaum {
    ShortStr<5> Kuerzel;
    std::uint16_t Plannummer = 0;
};

struct TWinLdUnterricht {
    std::uint8_t Wochenstunden = 0;
    std::uint16_t Lehrer = 0;
    std::uint16_t Fach = 0;
    std::uint16_t Klasse = 0;
    std::uint16_t Raum = 0;
    std::uint16_t Kopplung = 0;
    std::uint16_t Einheit = 0;
    std::uint16_t Schuelerzahl = 0;
};

struct TWinLdBezeichner {
    ShortStr<7> WinLdName;
    ShortStr<7> Planname;
    std::uint16_t Nummer = 0;
    std::uint8_t Art = 0;
};

// A 1-based table of fixed capacity; entry 0 is never used.
template <class T, std::size_t N>
struct WinLdTable {
    static constexpr std::size_t kCapacity = N;
    std::array<T, N + 1> items{};
    std::uint16_t count = 0;

    T& operator[](std::size_t n) { return items[n <= N ? n : 0]; }
    const T& operator[](std::size_t n) const { return items[n <= N ? n : 0]; }
    bool full() const { return count >= N; }
    // Appends a fresh entry and returns its number, 0 when the table is full.
    std::uint16_t append()
    {
        if (full())
            return 0;
        ++count;
        items[count] = T{};
        return count;
    }
};

struct TWinLdDaten {
    WinLdTable<TWinLdLehrer, kWinLdMaxLehrer> Lehrer;
    WinLdTable<TWinLdKlasse, kWinLdMaxKlassen> Klassen;
    WinLdTable<TWinLdFach, kWinLdMaxFaecher> Faecher;
    WinLdTable<TWinLdKopplung, kWinLdMaxKopplungen> Kopplungen;
    WinLdTable<TWinLdRaum, kWinLdMaxRaeume> Raeume;
    WinLdTable<TWinLdUnterricht, kWinLdMaxZeilen> Zeilen;
    WinLdTable<TWinLdBezeichner, kWinLdMaxBezeichner> Bezeichner;
    std::uint16_t OhneLehrerZeilen = 0;
    std::uint16_t OhneLehrerStunden = 0;
    // What the readers refused or changed (short names with control characters, values that
    // did not fit), German, one per line; emptied when stdplan.txt is read.
    std::vector<std::string> Meldungen;
    // Why the last file reader returned false ("" when the file could not be opened or read).
    std::string Lesefehler;
};

// The 20 fields of a line, [1..20]: field k is the text between the (2k-1)-th and the 2k-th
// double quote, cut to 40 characters; missing fields are empty.
std::array<std::string, kWinLdFieldCount + 1> SplitWinLdLine(std::string_view line);

// The find-or-add family: false only when the table is full (number 0). Names are cut to
// their field width before they are compared, so a long name finds the entry it made.
bool AddWinLdClass(TWinLdDaten& d, std::string_view name, std::string_view yearText, std::uint16_t& number,
                   std::string_view key);
bool AddWinLdSubject(TWinLdDaten& d, std::string_view name, std::uint16_t& number);
bool AddWinLdTeacher(TWinLdDaten& d, std::string_view name, std::uint16_t& number);
bool AddWinLdCoupling(TWinLdDaten& d, std::string_view name, std::uint16_t& number);
bool AddWinLdRoom(TWinLdDaten& d, std::string_view name, std::uint16_t& number);
// The first entry of the table of the kind (1 classes, 2 teachers, 3 rooms, 4 subjects) whose
// name is exactly the text; 0 when none or for another kind.
std::uint16_t FindWinLdName(const TWinLdDaten& d, int kind, std::string_view name);

// `lineNumber` (1-based, 0 for none) names the line in messages.
void ParseWinLdPlanLine(TWinLdDaten& d, std::string_view line, std::size_t lineNumber = 0);
// stdplan.txt from its decoded lines: the tables (not the identifier table) start empty, then
// the passes that make the names of the import unique run.
void ReadWinLdPlanLines(TWinLdDaten& d, const std::vector<std::string>& lines);
void ReadWinLdTeacherLines(TWinLdDaten& d, const std::vector<std::string>& lines, bool addNew);
void ReadWinLdSubjectLines(TWinLdDaten& d, const std::vector<std::string>& lines, bool addNew);
void ReadWinLdClassLines(TWinLdDaten& d, const std::vector<std::string>& lines, bool addNew);
// The same from files in the Windows ANSI code page; false when the path is empty, the file
// cannot be read or holds no line of quoted fields (another kind of file: `Lesefehler` says so);
// the tables then stay as they were. Their messages name the file.
bool ReadWinLdPlanFile(TWinLdDaten& d, const std::filesystem::path& path);
bool ReadWinLdTeacherFile(TWinLdDaten& d, const std::filesystem::path& path, bool addNew);
bool ReadWinLdSubjectFile(TWinLdDaten& d, const std::filesystem::path& path, bool addNew);
bool ReadWinLdClassFile(TWinLdDaten& d, const std::filesystem::path& path, bool addNew);

void MakeWinLdClassNamesUnique(TWinLdDaten& d);
void SplitPlaceholderTeachers(TWinLdDaten& d);
void RenameRepeatedWinLdSubjects(TWinLdDaten& d);

// What the import reports after reading stdplan.txt (lines separated by CR LF): the counts and,
// with `withTeacherless` and lines without a teacher, how many and their weekly hours.
std::string WinLdPlanFileStatus(const TWinLdDaten& d, const std::string& fileName, bool withTeacherless);
// The messages from `first` on, each on a line of its own after CR LF; empty when none.
std::string WinLdMessagesText(const TWinLdDaten& d, std::size_t first = 0);

// ---- the identifier table (vergleich.ini) ----

// The import sections (WinLD name = plan name); false when the file does not exist or cannot be
// read. Numbers and plan names are set from the plan's entities.
bool ReadWinLdNameMap(const tdaten2& plan, TWinLdDaten& d, const std::filesystem::path& path);
// The export sections (plan name = WinLD name); numbers stay 0.
bool ReadWinLdExportNameMap(TWinLdDaten& d, const std::filesystem::path& path);
// Rewrites the import (or export) sections, keeping every other line of the file. On failure
// `error` gets the German cause.
bool WriteWinLdNameMap(const TWinLdDaten& d, const std::filesystem::path& path, std::string* error = nullptr);
bool WriteWinLdExportNameMap(const TWinLdDaten& d, const std::filesystem::path& path, std::string* error = nullptr);
void CompleteWinLdNameMap(TWinLdDaten& d);
void AddPlanNamesToExportMap(const tdaten2& plan, TWinLdDaten& d);
std::string TranslateWinLdName(const TWinLdDaten& d, std::string_view name, int kind);
// Kinds 1..4 search the WinLD names, kinds 17..20 the plan names; 0 when none.
std::uint16_t FindWinLdMapEntry(const TWinLdDaten& d, std::string_view name, int kind);

} // namespace korva::exchange
