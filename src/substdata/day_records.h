#pragma once
// Day records of the substitution planner: everything that deviates from the timetable on one
// school day (absences, the substitution entries derived from them, extra work, two free texts),
// and in the same form the permanent plan of a timetable. Entries and extra-work records are
// 1-based; one entry beyond the limit is spare storage that the entry operations use.

#include "plandata/short_string.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

struct tdaten2;
class SubstContext;

// Flag bits of `TVertretungseintrag::Flags` above the kind (low 5 bits).
namespace EntryFlag {
inline constexpr std::uint32_t KindMask = 0x1F;
inline constexpr std::uint32_t NoClassAbsence = 0x20;
inline constexpr std::uint32_t TeacherAbsent = 0x40;
inline constexpr std::uint32_t Absence = 0x80;
inline constexpr std::uint32_t WholeSchool = 0x100;
inline constexpr std::uint32_t ExtraWork = 0x200;
inline constexpr std::uint32_t Nachtrag = 0x400;
inline constexpr std::uint32_t Supervision = 0x800;
inline constexpr std::uint32_t NotPrinted = 0x1000;
inline constexpr std::uint32_t SpecialHour = 0x2000;
inline constexpr std::uint32_t FromPermanentPlan = 0x4000;
inline constexpr std::uint32_t Excluded = 0x8000;
inline constexpr std::uint32_t Swap = 0x10000;
inline constexpr std::uint32_t Relocated = 0x20000;
inline constexpr std::uint32_t Info = 0x40000;
inline constexpr std::uint32_t SplitLesson = 0x80000;
inline constexpr std::uint32_t Exam = 0x100000;
inline constexpr std::uint32_t BreakBeforeExcluded = 0x200000;
inline constexpr std::uint32_t BreakAfterExcluded = 0x400000;
inline constexpr std::uint32_t SubstituteFromPermanent = 0x800000;
inline constexpr std::uint32_t RoomFromPermanent = 0x1000000;
inline constexpr std::uint32_t RoomAbsent = 0x2000000;
inline constexpr std::uint32_t SeveralSubstitutes = 0x4000000;
inline constexpr std::uint32_t KeptDespiteConflict = 0x20000000;
inline constexpr std::uint32_t Marked = 0x40000000;
inline constexpr std::uint32_t Visited = 0x80000000;
// The bits that make an entry something other than a lesson's substitution (absence, all classes,
// supervision, special hour, exam): an entry is found again only where these agree.
inline constexpr std::uint32_t RecordTypeMask = Absence | WholeSchool | Supervision | SpecialHour | Exam;
// Both bits: an exam's class or room absence; an exam supervision has Exam without Absence.
inline constexpr std::uint32_t ExamAbsence = Exam | Absence;
} // namespace EntryFlag

// The kind of an entry: the low 5 bits of `Flags`, an index into the comment table. 0 to 15 are the
// built-in comments (named after their texts), 16 to 31 come from the settings.
enum class EntryKind : std::uint32_t {
    None = 0,
    Lehrfahrt = 1,
    Fortbildung = 2,
    Selbstbeschaeftigung = 3,
    VerlegtAuf = 4, // the source side of a relocated lesson
    AnstelleKlasse = 5,
    Statt = 6,        // the target side of a relocated lesson
    Schulaufgabe = 7, // a class test supervised by a teacher
    Hitzefrei = 8,
    FindetStatt = 9,
    Entfaellt = 10,
    Raumaenderung = 11,
    EntfaelltInfo = 12,
    ZusammenMit = 13, // entries sharing one substitute
    Bibliotheksarbeit = 14,
    Pruefung = 15,
    FirstUserComment = 16,
    LastUserComment = 31,
};

// The kind's value in `Flags`, as the day files store it.
constexpr std::uint32_t kindBits(EntryKind kind) { return static_cast<std::uint32_t>(kind); }
constexpr EntryKind entryKindOf(std::uint32_t flags) { return static_cast<EntryKind>(flags & EntryFlag::KindMask); }
constexpr bool isUserComment(EntryKind kind) { return kind >= EntryKind::FirstUserComment; }
static_assert(kindBits(EntryKind::LastUserComment) == EntryFlag::KindMask);

// `Zustand` bits of a day record.
namespace DayState {
inline constexpr std::uint16_t Loaded = 1;
inline constexpr std::uint16_t Frozen = 2; // 15 or more days old under the age check
inline constexpr std::uint16_t NoExtraWorkSection = 4;
// The day file exists but could not be read: the record is empty, and saving it would wipe
// the file, so saving is refused until the file reads again.
inline constexpr std::uint16_t Unreadable = 8;
// Read only for what another day counts (a candidate's week): nothing of it is booked or
// written; fetched for work, it is read again.
inline constexpr std::uint16_t ReadForCounts = 0x10;
} // namespace DayState

// A month counter step made for a day while it was read (teacher, counter kind, up or down).
struct DayBooking {
    std::uint16_t teacher = 0;
    std::uint8_t kind = 0;
    bool add = true;
};

// A relocation reference (`VerlegtVon`, `VerlegtNach`, `TKettenschritt::Slot`): the week slot in
// the low byte and, signed in the high byte, the school-day offset of the other day.
namespace RelocationReference {
inline std::size_t slotOf(std::uint16_t reference) { return reference & 0xFFu; }
inline int dayOffsetOf(std::uint16_t reference) { return static_cast<std::int8_t>(reference >> 8); }
inline std::uint16_t make(int dayOffset, std::size_t slot)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(static_cast<std::int8_t>(dayOffset)) << 8 |
                                      (slot & 0xFFu));
}
} // namespace RelocationReference

inline constexpr std::size_t kMaxDayEntries = 800;
inline constexpr std::size_t kMaxPermanentEntries = 2400;
inline constexpr std::size_t kMaxExtraWorkRecords = 2000;
inline constexpr std::size_t kStatisticsClasses = 400;
inline constexpr std::size_t kStatisticsLevels = 30;

struct TVertretungseintrag {
    std::uint16_t Klasse = 0;
    std::uint16_t Lehrer = 0;
    std::uint16_t Raum = 0;
    std::uint16_t Vertreter = 0;
    std::uint16_t Vertretungsraum = 0;
    std::uint16_t Fach = 0;
    std::uint16_t Slot = 0;
    std::uint16_t VerlegtVon = 0;
    std::uint16_t VerlegtNach = 0;
    std::uint16_t Fehlgrund = 0;
    std::uint16_t Kategorie = 0;
    std::uint16_t Art = 0;
    std::uint16_t Einheit = 0;
    ShortStr<5> Feingrund;
    std::uint32_t Flags = 0;
    std::uint32_t Stundenmaske = 0xFFFFFFFFu;
    std::int32_t VonDatum = 0;
    std::int32_t BisDatum = 0;
    ShortStr<60> Kommentar;
    ShortStr<60> Kommentar2;

    EntryKind kind() const { return entryKindOf(Flags); }
    bool has(std::uint32_t flag) const { return (Flags & flag) != 0; }
    bool isAbsence() const { return has(EntryFlag::Absence); }
    // High byte of `Vertreter` in a class-absence entry.
    std::uint16_t classAbsenceMode() const { return static_cast<std::uint16_t>(Vertreter >> 8); }
    // The entry of `teacher` whose lesson at `slot` moved to the day `dayOffset` school days away:
    // its own reference points back by the same distance.
    bool movedAwayFrom(std::size_t slot, std::uint16_t teacher, int dayOffset) const
    {
        return Slot == slot && Lehrer == teacher && VerlegtNach != 0 &&
               RelocationReference::dayOffsetOf(VerlegtNach) == -dayOffset;
    }
    bool operator==(const TVertretungseintrag&) const = default;
};

struct TMehrarbeitseintrag {
    std::uint16_t Lehrer = 0;
    std::uint16_t Klasse = 0;
    std::uint8_t Slot = 0;
    std::uint32_t Flags = 0; // 0x10 plus hour, 0x20 minus hour, bits 6-7 the record kind
    bool operator==(const TMehrarbeitseintrag&) const = default;
};

using StatisticsCounters = std::array<std::int16_t, 6>;

struct TTagesplan {
    std::int32_t Datum = 0;
    std::int32_t Nutzung = 0;
    std::uint16_t Wochentag = 0;
    std::uint16_t Referenzen = 0;
    std::uint16_t EintragZahl = 0;
    std::uint16_t PlanIndex = 0;
    std::uint16_t Zustand = 0;
    std::uint16_t Phasen = 0;
    std::uint8_t Geaendert = 0;
    tdaten2* Plan = nullptr; // the timetable's plan record, owned by the timetable list
    std::optional<std::vector<std::string>> Freitext;
    std::optional<std::vector<std::string>> Freitext2;
    std::uint16_t MehrarbeitZahl = 0;
    std::vector<TMehrarbeitseintrag> Mehrarbeit; // [1..2000]
    std::array<StatisticsCounters, kStatisticsClasses + 1> KlassenZaehler{};
    std::array<StatisticsCounters, kStatisticsLevels + 1> StufenZaehler{};
    std::vector<TVertretungseintrag> Eintraege; // [1..800] or [1..2400], plus the spare entry
    // What the record's file would hold right after it was read, and from where: a record
    // whose text is still that is not written again, however often it was marked changed.
    std::string loadedText;
    std::string loadedFrom;
    // Lines of the file that reading dropped, and whether the file ended inside a line or was
    // empty (cut short): either way the file is copied aside before it is replaced.
    std::size_t droppedLines = 0;
    bool cutShort = false;
    // Characters of a UTF-8 file that Windows-1252 has no byte for, read as "?".
    std::size_t unmappableCharacters = 0;
    // The section line every file of this program has that the file lacked, or a free-text
    // section line without its text: the file was cut at a line end.
    std::string missingSection;
    bool readDamaged() const
    {
        return droppedLines > 0 || cutShort || unmappableCharacters > 0 || !missingSection.empty();
    }
    // Read against a timetable read short: before the first save the file is copied aside, and
    // the planner hears which of its entries and extra-work records the new file lacks.
    bool readAgainstShortPlan = false;
    // The month counter steps that reading the day made (what the permanent plan brings in),
    // while no written file holds their records: a second read would make them again, so
    // they are taken back before the record is read anew or given to another day.
    mutable std::vector<DayBooking> loadBookings;
    mutable bool recordingBookings = false;

    // Whether the record was allocated as a permanent plan (room for 2400 entries).
    bool allocatedPermanent() const { return Eintraege.size() > kMaxDayEntries + 2; }
    std::size_t capacity() const { return allocatedPermanent() ? kMaxPermanentEntries : kMaxDayEntries; }
    TVertretungseintrag& entry(std::size_t i) { return Eintraege.at(i); }
    const TVertretungseintrag& entry(std::size_t i) const { return Eintraege.at(i); }
};

// Code tables: a letter and a text of at most 40 characters per index.
struct TCodeEintrag {
    char Zeichen = '0';
    ShortStr<40> Text;
};
extern const std::array<TCodeEintrag, 4> Vertretungskategorien; // `Kategorie`
extern const std::array<TCodeEintrag, 8> Vertretungsarten; // `Art`
extern const std::array<TCodeEintrag, 4> Klassenabwesenheitsarten; // class-absence modes

// --- record lifetime ---
// A fresh record for the plan (permanent: room for 2400 entries); none when memory runs out.
std::unique_ptr<TTagesplan> AllocDayPlan(const SubstContext& ctx, tdaten2* plan, bool permanent);
void FreeDayPlan(std::unique_ptr<TTagesplan>& day);
// `Datum` at or below the highest timetable index of the running program.
bool IsPermanentPlan(const SubstContext& ctx, const TTagesplan& day);

// --- entries ---
void ResetDayEntry(const SubstContext& ctx, TVertretungseintrag& entry);
bool ReserveDayEntry(const SubstContext& ctx, TTagesplan& day);
bool AppendDayEntry(const SubstContext& ctx, TTagesplan& day);
bool InsertDayEntry(const SubstContext& ctx, TTagesplan& day, std::size_t position);
bool InsertAbsenceEntry(const SubstContext& ctx, TTagesplan& day, std::size_t& position);
bool AddAbsenceEntry(SubstContext& ctx, TTagesplan& day, const TVertretungseintrag& entry, bool journal);
bool AddSubstitutionEntry(const SubstContext& ctx, TTagesplan& day, const TVertretungseintrag& entry);
void RemoveLastDayEntry(const SubstContext& ctx, TTagesplan& day);
void DeleteDayEntry(SubstContext& ctx, TTagesplan& day, std::size_t index);
void RemoveDayEntry(SubstContext& ctx, TTagesplan& day, std::size_t index);
void ClearDayPlan(SubstContext& ctx, TTagesplan& day);
void PurgeExpiredPermanentEntries(SubstContext& ctx, TTagesplan& day);

// Extra-work records (their bookkeeping belongs to the extra-work module; in the timetable
// planner the record list is left alone and the operations answer as if they had worked).
bool AppendExtraWorkRecord(const SubstContext& ctx, TTagesplan& day);
bool RemoveLastExtraWorkRecord(const SubstContext& ctx, TTagesplan& day);
void RemoveExtraWorkRecord(SubstContext& ctx, TTagesplan& day, std::size_t index);

// --- searches ---
std::size_t FindMatchingEntry(const TTagesplan& day, const TVertretungseintrag& entry);
std::size_t FindAbsenceEntry(const TTagesplan& day, const TVertretungseintrag& filter);
bool IsFullDayMask(const tdaten2& plan, std::uint32_t mask);
bool IsDuplicateSubstitution(const SubstContext& ctx, const TTagesplan& day, std::size_t index, std::uint16_t slot,
                             bool show, std::uint32_t flags, std::uint16_t room, std::uint16_t klasse,
                             std::uint16_t teacher);

// Whether an entry holds data at all (a day-file line that reads to nothing is dropped).
bool IsAbsenceEntryUsed(const TTagesplan& day, std::size_t index);
bool IsSubstitutionEntryUsed(const TTagesplan& day, std::size_t index);

// --- order ---
// Orders 1..6: by periods, classes, absent teachers, substitutes, absent rooms, substitute rooms.
void SortDayEntries(TTagesplan& day, int order);

// --- marks ---
void SetEntryMarked(TTagesplan& day, std::size_t index, bool on);
bool IsEntryMarked(const TTagesplan& day, std::size_t index);
void ClearEntryMarks(TTagesplan& day);
void SetEntryVisited(TTagesplan& day, std::size_t index, bool on);
bool IsEntryVisited(const TTagesplan& day, std::size_t index);

// --- codes ---
// Index of the absence reason with the letter; a blank gives 0, an unknown letter -1.
int FindAbsenceReasonByLetter(const SubstContext& ctx, char letter);
char AbsenceReasonLetter(const SubstContext& ctx, std::uint16_t index);
void SetEntryAbsenceReason(SubstContext& ctx, TTagesplan& day, std::size_t index, char letter, bool journal,
                           bool markChanged);
void SetEntryFineReason(SubstContext& ctx, TTagesplan& day, std::size_t index, std::string_view code, bool journal,
                        bool markChanged);
void SetEntrySubstitutionType(TTagesplan& day, std::size_t index, char letter, bool markChanged);
void SetEntrySubstituteCategory(TTagesplan& day, std::size_t index, char letter, bool markChanged);
void DeriveSubstituteCategory(const SubstContext& ctx, TTagesplan& day, std::size_t index, bool markChanged);

// Index of the letter in a code table, 0 when none has it.
std::uint16_t CodeIndexOfLetter(const TCodeEintrag* table, std::size_t count, char letter);

} // namespace korva
