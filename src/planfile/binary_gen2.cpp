/*
 * Turns a binary plan file into the plan record and routes files with a version below 200 to the
 * older reader. Newer files pass through two stages: the bytes are first cut into an image of raw
 * items, still in the file's own slot numbering, and then converted. Between the stages the image
 * is checked for broken references and patched, so that the conversion deals with one layout. The
 * conversion empties the plan, sets up the week, adds the base records, then the units that refer
 * to them, and finally derives what needs finished unit rings. A refused image leaves the plan
 * record untouched.
 */
#include "planfile/binary_gen2.h"

#include "plandata/coupling_rings.h"
#include "plandata/program_state.h"
#include "plandata/message_boxes.h"
#include "plandata/plan_entries.h"
#include "plandata/plain_message.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/record_defaults.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"
#include "plandata/week_grid.h"
#include "planfile/binary_common.h"
#include "planfile/binary_convert.h"
#include "planfile/binary_file.h"
#include "planfile/binary_gen1.h"

#include <algorithm>
#include <array>
#include <vector>

namespace korva {

namespace {

using binary_convert::FileSlotMap;
using binary_convert::WeekBytes;
namespace msg = binary_messages;

// Bytes per element in the file's lists. The offsets used by the convert functions must stay
// inside these sizes: a unit is read up to byte 47 of 48, and a subject's last field takes bytes
// 56 to 59 of 60.
constexpr std::size_t kTeacherSize = 110;
constexpr std::size_t kClassSize = 75;
constexpr std::size_t kSubjectSize = 60;
constexpr std::size_t kRoomSize = 59;
constexpr std::size_t kUnitSize = 48;
constexpr std::size_t kRoomGroupSize = 33;
constexpr std::size_t kPlaceSize = 33;
constexpr std::size_t kSupervisionSize = 14;
constexpr std::size_t kPersonListSize = 259;
constexpr std::size_t kConditionSize = 50;
constexpr std::size_t kCouplingDataSize = 8;
constexpr std::size_t kSpecialHourSize = 42;

// Counts and settings from the file's first record. The counts drive the reading of the later
// lists, so readHeader checks them against the program's limits before a list is read.
struct Header {
    unsigned version = 0;
    std::size_t teachers = 0, classes = 0, subjects = 0, units = 0, rooms = 0, roomGroups = 0;
    int maxDays = 0, maxPeriods = 0, maxMorning = 0;
    std::size_t days = 0, periods = 0, slots = 0, morningSlots = 0;
    std::size_t couplings = 0, labels = 0, timeFilters = 0, supervisions = 0, personLists = 0;
    std::size_t places = 0, times = 0, conditions = 0;
    // Never below 20 after reading, and at most 100, the last index of the special hour table.
    int specialHourMax = 20;
    bool caseFlag = false;
    std::string title1, title2;
    std::array<std::uint32_t, 7> breaks{}; // [1..6]
};

// The file's content before conversion. Slots are still numbered as in the file, and the items are
// plain byte strings so that adaptImage can patch them in place.
struct Image {
    Header header;
    WeekBytes slotNumbers{}, kinds{};
    std::array<std::string, 7> dayShort{}, dayLong{};
    std::array<std::string, 25> periodShort{}, periodLong{};
    std::vector<TSlotSet> timeFilters; // [f - 1]
    // Record n lies at index n - 1 in these element lists. The name lists below are addressed with
    // the number itself, starting at 1.
    std::vector<std::string> teachers, classes, subjects, rooms, units, roomGroups;
    std::vector<std::string> couplingNames, labels;
    // The outer index is the record number minus 1; the inner values are per file slot and become
    // per plan slot through MapSlotValues.
    std::vector<std::vector<std::int16_t>> teacherPlans, classPlans, classFlags, roomOccupants;
    BinaryItem specialHours;
    std::string specialHourRecord;
    std::vector<std::string> places, times, supervisions, personLists, conditions, couplingData;
};

// A position past the end of the item is ignored, so an item that has to gain a field must be
// resized first.
void setByte(std::string& item, std::size_t at, unsigned value)
{
    if (at < item.size())
        item[at] = static_cast<char>(value & 0xFF);
}

// Low byte first: 33 is stored as 33, 0, and 0x1234 as 0x34, 0x12.
void setWord(std::string& item, std::size_t at, unsigned value)
{
    setByte(item, at, value);
    setByte(item, at + 1, value >> 8);
}

// Fills the header from fixed offsets and refuses the file if a count exceeds what the plan can
// hold. The numbers are unsigned words and may reach 65535, so the check has to come before they
// are used as list lengths or indexes.
bool readHeader(const BinaryItem& h, Header& out, std::string& error)
{
    Refusal refuse{error};
    out.version = h.uword(18);
    out.teachers = h.uword(2);
    out.classes = h.uword(4);
    out.subjects = h.uword(6);
    out.units = h.uword(8);
    out.rooms = h.uword(10);
    out.roomGroups = h.uword(12);
    out.maxDays = h.word(22);
    out.maxPeriods = h.word(24);
    out.maxMorning = h.word(26);
    out.days = h.uword(28);
    out.periods = h.uword(30);
    out.slots = h.uword(34);
    out.morningSlots = h.uword(36);
    out.couplings = h.uword(38);
    out.labels = h.uword(40);
    // A smaller or negative value is raised to 20; 35 stays 35, and 101 is refused by the check
    // below.
    out.specialHourMax = std::max<int>(h.word(42), 20);
    out.timeFilters = h.uword(44);
    out.supervisions = h.uword(46);
    out.personLists = h.uword(48);
    out.places = h.uword(50);
    out.times = h.uword(52);
    // Older files have no condition list. With a count of 0 the loop over conditions does nothing,
    // and the condition numbers of units are checked against an empty list.
    out.conditions = out.version >= 2440 ? h.uword(54) : 0;
    out.caseFlag = h.word(68) != 0;
    out.title1 = h.shortString(128, 80);
    out.title2 = h.shortString(224, 80);
    for (std::size_t d = 1; d <= 6; ++d)
        out.breaks[d] = static_cast<std::uint32_t>(h.headerInt32(80 + 4 * (d - 1)));

    if (out.teachers > kMaxLehrer || out.classes > kMaxKlassen || out.subjects > kMaxFaecher ||
        out.units > kMaxEinheiten || out.rooms > kMaxRaeume || out.roomGroups > kMaxFachraumgruppen ||
        out.couplings > kMaxKopplungen || out.labels > kMaxEinheiten || out.specialHourMax > 100 ||
        out.timeFilters > kMaxZeitfilter || out.supervisions > kMaxAufsichten ||
        out.personLists > kMaxPersonenlisten || out.places > kMaxAufsichtsorte || out.times > kMaxAufsichtszeiten ||
        out.conditions > kMaxBedingungen || out.slots > kMaxSlots || out.days > kMaxTage ||
        out.periods > kMaxStunden || out.morningSlots > out.slots)
        return refuse(std::string(msg::kMaxExceeded));
    // readWeek uses fixed strides for 6 days and 24 periods. A file written with other dimensions
    // would place its tables elsewhere, so it is refused instead of being read at wrong offsets.
    if (out.maxDays != 6 || out.maxPeriods != 24 || out.maxMorning != 7)
        return refuse(std::string(msg::kMaximaDiffer));
    if (out.slots == 0)
        return refuse(msg::Damaged("die Woche hat keine Unterrichtsstunden"));
    return true;
}

// Both tables in the first record are matrices of two-byte cells, of which the low byte is taken.
// A day fills 24 * 2 = 48 bytes, so day 2, period 3 has its slot number at 2 + 48 + 4 = 54. The
// kinds follow after 6 * 48 = 288 bytes, at 290. Short names take 8 bytes including the length
// byte; the long names in the second record are 32 bytes apart.
void readWeek(const BinaryItem& a, const BinaryItem& b, Image& image)
{
    for (std::size_t d = 1; d <= 6; ++d) {
        for (std::size_t p = 1; p <= 24; ++p) {
            image.slotNumbers[d][p] = a.byte(2 + 48 * (d - 1) + 2 * (p - 1));
            image.kinds[d][p] = a.byte(290 + 48 * (d - 1) + 2 * (p - 1));
        }
        image.dayShort[d] = a.shortString(584 + 8 * (d - 1), 7);
        image.dayLong[d] = b.shortString(32 * d, 20);
    }
    for (std::size_t p = 1; p <= 24; ++p) {
        image.periodShort[p] = a.shortString(872 + 8 * (p - 1), 7);
        image.periodLong[p] = b.shortString(288 + 32 * (p - 1), 20);
    }
}

// Reads the lists strictly in file order, because the reader moves forward only by what is read or
// skipped. Swapping two calls would interpret one list's bytes as another's, even if both reads
// succeed.
bool readImage(std::string_view bytes, Image& image, std::string& error)
{
    Refusal refuse{error};
    const std::string truncated(msg::kTruncated);
    BinaryRecordReader reader(bytes);
    BinaryItem record, second;
    if (!reader.next(record))
        return refuse(truncated);
    if (!readHeader(record, image.header, error))
        return false;
    const Header& h = image.header;
    programState().Grossklein = !h.caseFlag;

    if (!reader.skip(1) || !reader.next(record) || !reader.next(second))
        return refuse(truncated);
    readWeek(record, second, image);
    // The per-slot lists hold exactly the header's number of slots, so a higher slot number in the
    // week would point past them. Zero is allowed and does not name a slot.
    for (std::size_t d = 1; d <= 6; ++d)
        for (std::size_t p = 1; p <= 24; ++p)
            if (image.slotNumbers[d][p] > h.slots)
                return refuse(std::string(msg::kMaxExceeded));

    if (!reader.next(record))
        return refuse(truncated);
    // One record holds all time filters at 20 bytes each, which is room for five 32-bit words;
    // filter 3 starts at byte 40. The bits still stand for file slots and are translated by
    // convert.
    for (std::size_t f = 1; f <= h.timeFilters; ++f) {
        TSlotSet set;
        for (std::size_t w = 0; w < set.words.size(); ++w)
            set.words[w] = static_cast<std::uint32_t>(record.int32(20 * (f - 1) + 4 * w));
        image.timeFilters.push_back(set);
    }

    // The chain stops at the first list that fails, and one message serves for them all. The
    // element sizes and counts must match the file, or the following lists start at the wrong
    // place.
    if (!reader.readElements(h.teachers, kTeacherSize, image.teachers) ||
        !reader.readElements(h.classes, kClassSize, image.classes) ||
        !reader.readElements(h.subjects, kSubjectSize, image.subjects) ||
        !reader.readElements(h.rooms, kRoomSize, image.rooms) ||
        !reader.readElements(h.units, kUnitSize, image.units) ||
        !reader.readElements(h.roomGroups, kRoomGroupSize, image.roomGroups) ||
        !reader.readNames(h.couplings, image.couplingNames) ||
        !reader.readPerSlot(h.teachers, h.slots, image.teacherPlans) ||
        !reader.readPerSlot(h.classes, h.slots, image.classPlans) ||
        !reader.readPerSlot(h.classes, h.slots, image.classFlags) ||
        !reader.readPerSlot(h.rooms, h.slots, image.roomOccupants) || !reader.readNames(h.labels, image.labels) ||
        !reader.next(record))
        return refuse(truncated);
    // Kept as a copy of its own, since convertSpecialHours needs the bytes after the reader and
    // its current record are gone.
    image.specialHourRecord = std::string(record.bytes());

    // Version 200 stores the bare name of a supervision time in 32 bytes. Later versions append
    // two bytes, for position and period, which adaptImage adds to the old items.
    const std::size_t timeSize = h.version >= 201 ? 34 : 32;
    if (!reader.readElements(h.places, kPlaceSize, image.places) ||
        !reader.readElements(h.times, timeSize, image.times) ||
        !reader.readElements(h.supervisions, kSupervisionSize, image.supervisions) ||
        !reader.readElements(h.personLists, kPersonListSize, image.personLists))
        return refuse(truncated);
    // The last two lists exist from versions 2440 and 2520 on. Reading them from an older file
    // would run past its end and refuse a complete file.
    if (h.version >= 2440 && !reader.readElements(h.conditions, kConditionSize, image.conditions))
        return refuse(truncated);
    if (h.version >= 2520 && !reader.readElements(h.couplings, kCouplingDataSize, image.couplingData))
        return refuse(truncated);
    return true;
}

// Runs on the raw image, before the plan is changed. The teacher, subject, class and coupling of a
// unit must exist or be 0, otherwise the file is refused; less important references are passed
// through validOr0 during conversion instead. The ring successor is not tested here, because
// RepairRings deals with it later.
bool checkReferences(const Image& image, std::string& error)
{
    Refusal refuse{error};
    const Header& h = image.header;
    for (const std::string& item : image.units) {
        const BinaryItem unit(item);
        if (unit.uword(0) > h.teachers || unit.uword(2) > h.subjects || unit.uword(4) > h.classes)
            return refuse(msg::Damaged("eine Unterrichtseinheit verweist auf einen fehlenden Eintrag"));
        if (unit.uword(8) > h.couplings)
            return refuse(msg::Damaged("eine Unterrichtseinheit verweist auf eine fehlende Kopplung"));
    }
    return CheckBinaryPlanValues(image.teacherPlans, image.classPlans, image.roomOccupants, image.roomGroups,
                                 h.units, h.teachers, msg::kMaxExceeded, error);
}

// Older second-generation files kept some values elsewhere or not at all.
void adaptImage(Image& image, const FileSlotMap& fileSlots)
{
    const Header& h = image.header;
    if (h.version == 200) {
        // Supervision times had only a name: their position and period come from the first
        // supervisions that use them.
        for (std::string& time : image.times) {
            // The items are 32 bytes long here, and setByte would drop a write to bytes 32 and 33
            // without this. The defaults are position 0 and period 1, which remain if no
            // supervision uses the time.
            time.resize(34, '\0');
            setByte(time, 32, 0);
            setByte(time, 33, 1);
        }
        for (const std::string& item : image.supervisions) {
            const BinaryItem supervision(item);
            const std::size_t t = supervision.uword(2);
            if (t < 1 || t > image.times.size())
                continue;
            // The position is copied directly, but the supervision holds a slot number, so its
            // period has to be looked up in the file's week. Slot 0 or an unknown slot leaves the
            // period as it is.
            setByte(image.times[t - 1], 32, supervision.byte(12));
            const std::size_t slot = supervision.byte(13);
            if (slot != 0 && slot <= fileSlots.fileSlots())
                setByte(image.times[t - 1], 33, fileSlots.periodOf(slot));
        }
    }
    // A room without a seat count gets 33 seats, and below, a unit without a student total gets
    // 30. Both apply to every version handled here.
    for (std::string& room : image.rooms)
        if (BinaryItem(room).uword(45) == 0)
            setWord(room, 45, 33);
    for (std::string& unit : image.units) {
        if (BinaryItem(unit).byte(30) == 0)
            setByte(unit, 30, 30);
        setByte(unit, 29, 0);
    }
    // In these two versions a unit without a room group of its own takes the one of its subject,
    // unless flag 0x10 is set. Teachers and classes get their weekly hours from byte 62 as target
    // hours, so SollStunden or Zieldeputat equals Wochenstunden after conversion.
    if (h.version == 200 || h.version == 201) {
        for (std::string& unit : image.units) {
            const BinaryItem u(unit);
            const std::size_t subject = u.uword(2);
            if ((u.uword(10) & 0x10) == 0 && u.byte(12) == 0 && subject >= 1 && subject <= image.subjects.size())
                if (const std::uint8_t group = BinaryItem(image.subjects[subject - 1]).byte(55))
                    setByte(unit, 12, group);
        }
        for (std::string& teacher : image.teachers)
            setByte(teacher, 92, BinaryItem(teacher).byte(62));
        for (std::string& klass : image.classes)
            setByte(klass, 53, BinaryItem(klass).byte(62));
    }
    // Gives Anzahl, which is read from byte 11, the value 1 for each supervision of these
    // versions.
    if (h.version < 203)
        for (std::string& supervision : image.supervisions)
            setByte(supervision, 11, 1);
}

void convertSpecialHours(tdaten2& plan, const Image& image)
{
    const BinaryItem record(image.specialHourRecord);
    // The table of entries 0..100 was written with the record's 2048 bytes only: entries
    // 0..47 whole, entry 48 up to the middle of its name; later entries keep their defaults.
    for (std::size_t i = 0; i <= 48; ++i) {
        const std::size_t at = kSpecialHourSize * i;
        TSonderstunde& s = plan.Sonderstunden[i];
        s.Kuerzel = record.shortString(at, 6);
        // Leaves room for the length byte and stops at the end of the record. Entry 48 starts at
        // 42 * 48 = 2016, so its name has at most 2048 - 2024 = 24 characters; entry 47 still gets
        // the full 30.
        const std::size_t room = std::min<std::size_t>(30, kBinaryRecordSize - (at + 8));
        s.Name = record.shortString(at + 7, room);
        // The flags of entry 48 would lie at bytes 2054 and 2055, beyond the record, so they keep
        // their default.
        if (at + 40 <= kBinaryRecordSize)
            s.Flags = record.uword(at + 38);
    }
    plan.SonderstundenMax = static_cast<std::uint16_t>(image.header.specialHourMax);
}

// Runs before the records are converted, because the translation of file slots into plan slots
// works with the plan's week.
void convertWeek(tdaten2& plan, const Image& image)
{
    binary_convert::ApplyWeekKinds(plan, image.kinds);
    for (std::size_t d = 1; d <= kMaxTage; ++d) {
        TTag& tag = plan.Tage[d];
        tag.Kuerzel = image.dayShort[d];
        tag.Name = image.dayLong[d];
        tag.Pausen = image.header.breaks[d];
    }
    // Period times as in the default week: 45 minutes each, and 15 minutes more before a
    // period that day 1 marks with a break.
    std::uint16_t end = 0;
    // Times are minutes after midnight: period 1 runs from 480 to 525. Period 2 then starts at
    // 525, or at 540 if bit 1 of day 1's breaks is set, and each later period shifts along with
    // it.
    for (std::size_t p = 1; p <= kMaxStunden; ++p) {
        TStunde& stunde = plan.Stunden[p];
        stunde.Kuerzel = image.periodShort[p];
        stunde.Name = image.periodLong[p];
        stunde.Beginn = p == 1 ? 480 : end;
        if (p > 1 && (plan.Tage[1].Pausen >> (p - 1) & 1u))
            stunde.Beginn = static_cast<std::uint16_t>(stunde.Beginn + 15);
        stunde.Ende = static_cast<std::uint16_t>(stunde.Beginn + 45);
        end = stunde.Ende;
    }
}

// Fills a teacher that already exists and was initialised. Values that the file does not hold,
// such as the maximum of 6 hours a day and 3 afternoons, are set to fixed numbers here.
void convertTeacher(tdaten2& plan, const Image& image, const FileSlotMap& slots, std::size_t n)
{
    const BinaryItem item(image.teachers[n - 1]);
    const Header& h = image.header;
    TLehrer& t = *plan.Lehrer[n];
    t.Kuerzel = item.shortString(0, 5);
    t.Planname = item.shortString(6, 7);
    t.Name = item.shortString(14, 40);
    t.Lueckengewicht = item.byte(55);
    // The two bytes are combined into one signed weight. The difference wraps within a byte before
    // the sign is applied: 3 and 5 give 254, which is read as -2.
    t.Doppellueckengewicht = static_cast<std::int8_t>(static_cast<std::uint8_t>(item.byte(56) - item.byte(57)));
    t.Blockgewicht = item.byte(58);
    t.Verteilungsgewicht = item.byte(59);
    t.Fruehgewicht = static_cast<std::int8_t>(item.byte(60));
    t.Spaetgewicht = static_cast<std::int8_t>(item.byte(61));
    t.Wochenstunden = item.byte(62);
    t.VerplanteStunden = item.byte(63);
    t.MaxHohlstunden = item.byte(64);
    t.MaxAufsichten = item.byte(65);
    t.Planbewertung = item.word(66);
    // Up to ten supervision numbers are stored as words from byte 68 to 87. The supervisions
    // themselves are converted later, so the numbers are checked against the file's count and not
    // against the plan's.
    for (std::size_t i = 1; i <= 10; ++i)
        t.Aufsichten[i] = validOr0(item.uword(68 + 2 * (i - 1)), h.supervisions);
    t.FreieTage = item.byte(88);
    t.FesteFreieTage = item.byte(89);
    t.SollStunden = item.byte(92);
    t.Flags = item.byte(93);
    t.Arbeitszeitkonto = (item.byte(93) & 0x10) ? 1 : 0;
    // The file holds whole hours already; they are not scaled as the text file's are.
    t.UPZ = item.byte(94);
    t.Ermaessigungen = item.byte(95);
    t.Anrechnungen = item.byte(96);
    t.EchtesDeputat = item.byte(97);
    t.Funktion = item.uword(100);
    t.AbzugSumme = t.Ermaessigungen + t.Anrechnungen;
    t.Zusatzgewicht = 0;
    t.Deputatstunden = 0;
    t.MaxStundenProTag = 6;
    t.MaxNachmittage = 3;
    binary_convert::MapSlotValues(plan, slots, image.teacherPlans[n - 1], t.Plan, std::int16_t{0});
}

void convertClass(tdaten2& plan, const Image& image, const FileSlotMap& slots, std::size_t n)
{
    const BinaryItem item(image.classes[n - 1]);
    const Header& h = image.header;
    tkla2& k = *plan.Klassen[n];
    k.Kuerzel = item.shortString(0, 5);
    k.Planname = item.shortString(6, 7);
    k.Langname = item.shortString(14, 30);
    k.Klassenraum = validOr0(item.uword(45), h.rooms);
    k.Klassenleiter = validOr0(item.uword(47), h.teachers);
    k.Zieldeputat = item.byte(53);
    k.Schultyp = item.byte(54);
    k.Klassenleiter2 = validOr0(item.uword(57), h.teachers);
    k.Schuelerzahl = item.byte(61);
    // The file has just a total, which is split in half with the odd student counted as male: 25
    // gives 12 and 13.
    k.SchuelerzahlWeiblich = static_cast<std::uint16_t>(k.Schuelerzahl / 2);
    k.SchuelerzahlMaennlich = static_cast<std::uint16_t>(k.Schuelerzahl - k.SchuelerzahlWeiblich);
    k.Wochenstunden = item.byte(62);
    k.VerplanteStunden = item.byte(63);
    k.Jahrgangsstufe = item.byte(64);
    k.Klassenflags = item.uword(65);
    // The file's bit 0x20 is removed and replaced by GapsAllDay, so the old bit does not stay
    // behind with a different meaning.
    if (k.Klassenflags & 0x20)
        k.Klassenflags = static_cast<std::uint16_t>((k.Klassenflags & ~0x20) | ClassFlag::GapsAllDay);
    k.Farbe = 0;
    k.Stammklasse = 0;
    k.MittagspauseMin = 1;
    k.MittagspauseMax = 1;
    k.MaxNachmittage = 1;
    k.SchuelerzahlRK = k.SchuelerzahlEv = k.SchuelerzahlSonst = k.Fahrschueler = 0;
    k.Teilklassen = {};
    // Both lists are translated with the same slot map. convertFixedLessons relies on this when it
    // reads a slot's flag and its unit at the same index.
    binary_convert::MapSlotValues(plan, slots, image.classPlans[n - 1], k.Plan, std::int16_t{0});
    binary_convert::MapSlotValues(plan, slots, image.classFlags[n - 1], k.Slotflags, std::uint8_t{0});
}

void convertSubject(tdaten2& plan, const Image& image, std::size_t n)
{
    const BinaryItem item(image.subjects[n - 1]);
    const Header& h = image.header;
    TFach& f = *plan.Faecher[n];
    f.Kuerzel = item.shortString(0, 5);
    f.Planname = item.shortString(6, 7);
    f.Langname = item.shortString(14, 30);
    f.Fakultas = validOr0(item.uword(45), h.personLists);
    f.Merkmal = item.byte(50);
    f.Fachflags = item.uword(51);
    // The flag says the opposite of the field: bit 0x10 set gives 0, clear gives 1.
    f.Wissenschaftlich = (f.Fachflags & 0x10) ? 0 : 1;
    // Taken before the collision sets are built, as convertSubjectCollisions compares these group
    // numbers.
    f.Fachgruppe = validOr0(item.uword(53), h.subjects);
    f.Fachraumgruppe = static_cast<std::uint8_t>(validOr0(item.byte(55), h.roomGroups));
    f.Farbe = static_cast<std::uint32_t>(item.int32(56));
    f.Ignorieren = 0;
}

void convertRoom(tdaten2& plan, const Image& image, const FileSlotMap& slots, std::size_t n)
{
    const BinaryItem item(image.rooms[n - 1]);
    TRaum& r = *plan.Raeume[n];
    r.Kuerzel = item.shortString(0, 5);
    r.Planname = item.shortString(6, 7);
    r.Langname = item.shortString(14, 30);
    r.Platzzahl = item.uword(45);
    r.VonJahrgang = item.byte(47);
    r.BisJahrgang = item.byte(48);
    r.Lage = item.byte(53);
    r.Verwendung = item.byte(54);
    std::vector<std::int16_t> occupants;
    binary_convert::MapSlotValues(plan, slots, image.roomOccupants[n - 1], occupants, std::int16_t{0});
    // Index 0 is unused, so the list is one longer than the number of slots. A positive occupant
    // counts as one; with 0 or a negative value the slot has a count of 0.
    r.Belegung.assign(std::size_t(plan.SlotZahl) + 1, TRaumbelegung{});
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        r.Belegung[s].Lehrer = occupants[s];
        r.Belegung[s].Anzahl = occupants[s] > 0 ? 1 : 0;
    }
}

// A label number names a label of the file, or else the unit uses the short name.
ShortStr<7> label(const Image& image, std::uint16_t number, std::string_view shortName)
{
    if (number >= 1 && number <= image.header.labels)
        return image.labels[number];
    return shortName;
}

// Needs the teachers, subjects and classes in their converted form, because missing labels are
// replaced by their short names. Teacher, subject, class and coupling are taken over unchecked,
// since checkReferences has already refused numbers that are too high.
void convertUnit(tdaten2& plan, const Image& image, const FileSlotMap& slots, std::size_t n)
{
    const BinaryItem item(image.units[n - 1]);
    const Header& h = image.header;
    TEinheit& e = *plan.Einheiten[n];
    e.Lehrer = item.uword(0);
    e.Fach = item.uword(2);
    e.Klasse = item.uword(4);
    e.Ringnachfolger = item.uword(6);
    e.Kopplung = item.uword(8);
    e.Flags = item.uword(10);
    e.Fachraumgruppe = static_cast<std::uint8_t>(validOr0(item.byte(12), h.roomGroups));
    e.Raumanzahl = item.byte(13);
    e.Verplant = item.byte(14);
    e.Raum = validOr0(item.uword(15), h.rooms);
    // A unit may lack a teacher, subject or class. The lookup result is therefore tested below,
    // and the fallback label is then empty.
    const TFach* subject = plan.subject(e.Fach);
    const TLehrer* teacher = plan.teacher(e.Lehrer);
    const tkla2* klass = plan.schoolClass(e.Klasse);
    e.FachBezeichner = label(image, item.uword(17), subject ? subject->Kuerzel.view() : std::string_view());
    e.LehrerBezeichner = label(image, item.uword(19), teacher ? teacher->Kuerzel.view() : std::string_view());
    e.KlassenBezeichner = label(image, item.uword(21), klass ? klass->Kuerzel.view() : std::string_view());
    e.Zeitvorgabe = item.uword(23);
    e.ZeitvorgabeWert = item.uword(25);
    // ZeitvorgabeWert depends on the bits beside it: with 0x200 it is a slot, with 0x400 a time
    // filter number. Just the slot needs translating, since filters keep their numbers.
    if (e.Zeitvorgabe & 0x200) {
        // One fixed slot: a slot number of the file.
        e.ZeitvorgabeWert = static_cast<std::uint16_t>(slots.planSlot(plan, e.ZeitvorgabeWert));
        // The slot has no counterpart in the plan's week. The bit goes too, so that the unit does
        // not claim a fixed slot 0.
        if (e.ZeitvorgabeWert == 0)
            e.Zeitvorgabe &= static_cast<std::uint16_t>(~0x200);
    } else if ((e.Zeitvorgabe & 0x400) && e.ZeitvorgabeWert > kMaxZeitfilter) {
        e.ZeitvorgabeWert = 0;
    }
    e.Bedingung = validOr0(item.uword(27), h.conditions);
    e.Poolstatus = 0;
    e.Schuelersumme = item.byte(30);
    e.Betreut = {};
    // The file knows a single entry, which becomes the first of the list; the others stay 0.
    e.Betreut[1] = validOr0(item.uword(31), h.units);
    e.Schuelerliste = validOr0(item.uword(33), h.personLists);
    e.Wochenstunden = item.byte(41);
    e.Schuelerzahl = item.byte(42);
    e.MinDoppelstunden = item.byte(43);
    e.MaxDoppelstunden = item.byte(44);
    e.Setzflags = item.byte(45);
    e.Blockgroesse = item.byte(46);
    e.MaxProTag = item.byte(47);
    e.DeputatFixiert = 0;
    e.Folgetage = 1;
    // A flag takes the unit out of one side's hours without touching the other. With 4 weekly
    // hours and 0x20 set, the class is charged 0 and the teacher 4.
    e.KlassenDeputat = (e.Flags & 0x20) ? 0 : e.Wochenstunden;
    e.LehrerDeputat = (e.Flags & 0x40) ? 0 : e.Wochenstunden;
    e.Zeitwunschtabelle = 0;
    e.Perioden = 0;
    e.PoolIgnorieren = 0;
    e.BewertungIgnorieren = 0;
}

void convertRoomGroup(tdaten2& plan, const Image& image, std::size_t n)
{
    binary_convert::ConvertRoomGroupMembers(*plan.Fachraumgruppen[n], BinaryItem(image.roomGroups[n - 1]),
                                            image.header.rooms, false);
}

// Bit 7 of a class's slot flag marks a fixed lesson; the fixed marks now live in the
// teachers' fixed-slot sets.
void convertFixedLessons(tdaten2& plan)
{
    // Must run after the rings are repaired, as it looks through couplings and rings. The mark is
    // carried over for the unit in the class's plan first, and then for parallel lessons that the
    // class's single plan entry cannot show.
    for (std::size_t c = 1; c <= plan.KlassenZahl; ++c) {
        tkla2& k = *plan.Klassen[c];
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            if ((k.Slotflags[s] & 0x80) == 0)
                continue;
            const std::int16_t u = k.Plan[s];
            const std::size_t unit = u > 0 ? static_cast<std::size_t>(u) : 0;
            FixUnitAtSlot(plan, unit, s);
            // Several uncoupled lessons may take place in this slot for a pseudo class or with bit
            // 0x40. Teachers are searched for a lesson in the same slot whose ring includes this
            // class but which is not coupled to the unit already fixed.
            if ((k.Klassenflags & ClassFlag::Pseudo) || (k.Slotflags[s] & 0x40)) {
                for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
                    TLehrer& teacher = *plan.Lehrer[t];
                    const std::int16_t v = teacher.Plan[s];
                    if (v > 0 && !AreInSameCoupling(plan, static_cast<std::size_t>(v), unit) &&
                        DoesRingContainClass(plan, c, static_cast<std::size_t>(v)))
                        IncludeSetMember(s, teacher.FixierteSlots);
                }
            }
            // The mark is cleared once it has been transferred, leaving the other flag bits of the
            // slot alone.
            k.Slotflags[s] &= static_cast<std::uint8_t>(~0x80);
        }
    }
}

// Classes that share a home room become partial classes of the first of them.
void convertPartialClasses(tdaten2& plan)
{
    // A marker for classes not yet dealt with; 0 cannot serve, because it means that a class
    // stands on its own. If classes 2, 5 and 7 share a room, 5 and 7 become parts of 2 and are
    // skipped when their own turn comes.
    constexpr std::uint16_t kUnassigned = 1000;
    for (std::size_t c = 1; c <= plan.KlassenZahl; ++c)
        plan.Klassen[c]->Stammklasse = kUnassigned;
    for (std::size_t c = 1; c <= plan.KlassenZahl; ++c) {
        tkla2& head = *plan.Klassen[c];
        if (head.Stammklasse != kUnassigned)
            continue;
        head.Stammklasse = 0;
        head.Teilklassen = {};
        if (head.Klassenraum == 0)
            continue;
        std::size_t parts = 0;
        for (std::size_t d = c + 1; d <= plan.KlassenZahl; ++d) {
            tkla2& other = *plan.Klassen[d];
            if (other.Stammklasse != kUnassigned || other.Klassenraum != head.Klassenraum)
                continue;
            // The list takes six parts. A further class is reported and stays unassigned, so it
            // becomes a head itself later: of nine classes sharing a room, the first takes six,
            // and the eighth then takes the ninth.
            if (parts < 6) {
                head.Teilklassen[++parts] = static_cast<std::uint16_t>(d);
                other.Stammklasse = static_cast<std::uint16_t>(c);
            } else {
                ShowPlainMessage("Zuviele Teilklassen f\xFC" "r " + head.Kuerzel);
            }
        }
    }
}

// Asks at most once, and not at all if no class has a school type. A refusal keeps the entries,
// although convert has set the number of school types to 0.
void askAboutSchoolTypes(tdaten2& plan)
{
    if (programState().ProgrammArt != 1)
        return;
    bool any = false;
    for (std::size_t c = 1; c <= plan.KlassenZahl; ++c)
        any = any || plan.Klassen[c]->Schultyp != 0;
    if (!any)
        return;
    const std::string question =
        "Anpassung einer \xE4lteren Dateiversion:\r\r"
        "In Klassen sind Schultypen f\xFC" "r Stundentafeln eingetragen, die Stundentafeln selbst fehlen.\r"
        "Sie k\xF6nnen diese Stundentafeln sp\xE4ter nachladen (Grundddaten/Stundentafeln/Importieren)\r"
        "oder diese Schultypeintr\xE4ge l\xF6schen.\r\r"
        "Sollen diese Schultypeintr\xE4ge jetzt gel\xF6scht werden?";
    if (ConfirmYesNo(question))
        for (std::size_t c = 1; c <= plan.KlassenZahl; ++c)
            plan.Klassen[c]->Schultyp = 0;
}

// Subjects of one subject group are not to be placed on the same day.
void convertSubjectCollisions(tdaten2& plan)
{
    // Cleared in a separate pass, because the loop below writes into both subjects of a pair.
    // Clearing there would erase entries made by earlier pairs.
    for (std::size_t f = 1; f <= plan.FaecherZahl; ++f)
        ClearSet(plan.Faecher[f]->Kollisionsfaecher);
    // Visits each pair once and enters it on both sides, so the relation stays symmetric and no
    // subject collides with itself. Subjects 2, 5 and 9 of one group end up with the other two
    // each. Group 0 means no group.
    for (std::size_t a = 1; a <= plan.FaecherZahl; ++a)
        for (std::size_t b = a + 1; b <= plan.FaecherZahl; ++b) {
            TFach& fa = *plan.Faecher[a];
            TFach& fb = *plan.Faecher[b];
            if (fa.Fachgruppe != 0 && fa.Fachgruppe == fb.Fachgruppe) {
                IncludeSetMember(b, fa.Kollisionsfaecher);
                IncludeSetMember(a, fb.Kollisionsfaecher);
            }
        }
}

// Builds the plan in dependency order and stops with false as soon as a record cannot be added;
// what was added until then stays in the plan.
bool convert(tdaten2& plan, Image& image)
{
    const Header& h = image.header;
    InitPlanData(plan);
    plan.PlanTitel1 = h.title1;
    plan.PlanTitel2 = h.title2;
    plan.PlanInfo.clear();
    plan.MittagspauseMin = 0;
    plan.MittagspauseMax = 0;
    convertSpecialHours(plan, image);
    convertWeek(plan, image);
    const FileSlotMap slots(image.slotNumbers, h.slots);

    using binary_convert::AddRecords;
    // The four base lists are created in full before the first of them is filled, which leaves
    // initialising and converting as separate passes.
    if (!AddRecords(plan, h.teachers, AllocTeacher, plan.LehrerZahl, [&](std::size_t n) { InitTeacher(plan, n); }) ||
        !AddRecords(plan, h.classes, AllocClass, plan.KlassenZahl, [&](std::size_t n) { InitClass(plan, n); }) ||
        !AddRecords(plan, h.subjects, AllocSubject, plan.FaecherZahl, [&](std::size_t n) { InitSubject(plan, n); }) ||
        !AddRecords(plan, h.rooms, AllocRoom, plan.RaeumeZahl, [&](std::size_t n) { InitRoom(plan, n); }))
        return false;
    // Units take their labels from the short names of the records above.
    for (std::size_t n = 1; n <= h.teachers; ++n)
        convertTeacher(plan, image, slots, n);
    for (std::size_t n = 1; n <= h.classes; ++n)
        convertClass(plan, image, slots, n);
    for (std::size_t n = 1; n <= h.subjects; ++n)
        convertSubject(plan, image, n);
    for (std::size_t n = 1; n <= h.rooms; ++n)
        convertRoom(plan, image, slots, n);
    // Units are converted right after they are initialised, since the records they look up are
    // complete by now.
    if (!(AddRecords(plan, h.units, AllocUnit, plan.EinheitenZahl,
                     [&](std::size_t n) {
                         InitLessonUnit(plan, n);
                         convertUnit(plan, image, slots, n);
                     }) &&
          AddRecords(plan, h.roomGroups, AllocSubjectRoomGroup, plan.FachraumgruppenZahl,
                     [&](std::size_t n) { convertRoomGroup(plan, image, n); })))
        return false;
    // The units already carry the file's coupling numbers, so this depends on AddCoupling handing
    // out 1, 2, 3 and so on in the emptied plan.
    for (std::size_t n = 1; n <= h.couplings; ++n) {
        std::uint16_t number = 0;
        if (!AddCoupling(plan, number))
            return false;
        TKopplung& k = *plan.Kopplungen[number];
        k.Name = image.couplingNames[n];
        if (h.version >= 2520) {
            const BinaryItem data(image.couplingData[n - 1]);
            k.Farbe = static_cast<std::uint32_t>(data.int32(0));
            k.Wert = data.int32(4);
        } else {
            // Files before version 2520 store no colour for couplings; they get the program's
            // current coupling colour and the value 0.
            k.Farbe = programState().pcKopplung;
            k.Wert = 0;
        }
    }

    for (std::size_t n = 1; n <= h.times; ++n) {
        if (!AllocSupervisionTime(plan, n))
            return false;
        // The count grows with each allocation, so after a failure it still matches the records
        // that exist. The places, person lists and conditions follow the same pattern.
        plan.AufsichtszeitenZahl = static_cast<std::uint16_t>(n);
        const BinaryItem item(image.times[n - 1]);
        TAufsichtszeit& z = *plan.Aufsichtszeiten[n];
        z.Name = item.shortString(0, 31);
        z.Lage = item.byte(32);
        z.Stunde = item.byte(33);
    }
    for (std::size_t n = 1; n <= h.places; ++n) {
        if (!AllocSupervisionPlace(plan, n))
            return false;
        plan.AufsichtsorteZahl = static_cast<std::uint16_t>(n);
        const BinaryItem item(image.places[n - 1]);
        TAufsichtsort& o = *plan.Aufsichtsorte[n];
        o.Name = item.shortString(0, 31);
        o.Wert = item.byte(32);
    }
    // Supervisions are stored in the plan directly and need no allocation, so their count can be
    // set at once.
    plan.AufsichtenZahl = static_cast<std::uint16_t>(h.supervisions);
    for (std::size_t n = 1; n <= h.supervisions; ++n) {
        const BinaryItem item(image.supervisions[n - 1]);
        TAufsicht& a = plan.Aufsichten[n];
        a.Ort = validOr0(item.uword(0), h.places);
        a.Zeit = validOr0(item.uword(2), h.times);
        a.Lehrer = validOr0(item.uword(4), h.teachers);
        a.Anzahl = item.byte(11);
        a.Lage = item.byte(12);
        // The file's slot number is translated like those of the units; the old number would mean
        // another hour if the two weeks are numbered differently.
        a.Slot = static_cast<std::uint8_t>(slots.planSlot(plan, item.byte(13)));
        a.Markierung = 0;
    }
    plan.ZeitfilterZahl = static_cast<std::uint16_t>(h.timeFilters);
    for (std::size_t f = 1; f <= h.timeFilters; ++f)
        plan.Zeitfilter[f] = binary_convert::MapSlotSet(plan, slots, image.timeFilters[f - 1]);

    for (std::size_t n = 1; n <= h.personLists; ++n) {
        if (!AllocPersonList(plan, n))
            return false;
        plan.PersonenlistenZahl = static_cast<std::uint16_t>(n);
        const BinaryItem item(image.personLists[n - 1]);
        TPersonenliste& l = *plan.Personenlisten[n];
        l.Art = item.byte(0);
        l.Wert = item.uword(1);
        // The set follows the 3 bytes of kind and value; the 259-byte item leaves 256 bytes for
        // it, which is 64 words.
        for (std::size_t w = 0; w < l.Menge.words.size(); ++w)
            l.Menge.words[w] = static_cast<std::uint32_t>(item.int32(3 + 4 * w));
    }
    for (std::size_t n = 1; n <= h.conditions; ++n) {
        if (!AllocCondition(plan, n))
            return false;
        plan.BedingungenZahl = static_cast<std::uint16_t>(n);
        const BinaryItem item(image.conditions[n - 1]);
        TBedingung& b = *plan.Bedingungen[n];
        b.Name = item.shortString(0, 7);
        b.Art = item.uword(8);
        b.Gewicht = item.int32(10);
        b.Zustand = item.uword(22);
        b.Zustand2 = item.uword(24);
        b.Zustand3 = item.uword(26);
        for (std::size_t i = 1; i <= 6; ++i)
            b.Einheiten[i] = validOr0(item.uword(28 + 2 * (i - 1)), h.units);
    }

    // The rings must hold together before anything walks them.
    std::vector<std::uint16_t> next(std::size_t(plan.EinheitenZahl) + 1, 0), coupling(next.size(), 0);
    // The links are copied into plain lists, indexed by unit number with 0 unused, repaired there,
    // and the successors are written back. The coupling numbers go along as input for the repair.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        next[u] = plan.Einheiten[u]->Ringnachfolger;
        coupling[u] = plan.Einheiten[u]->Kopplung;
    }
    binary_convert::RepairRings(next, coupling);
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        plan.Einheiten[u]->Ringnachfolger = next[u];

    convertFixedLessons(plan);
    convertPartialClasses(plan);
    // The file contains no school types, so class entries pointing to them have no target.
    // askAboutSchoolTypes therefore follows directly.
    plan.SchultypenZahl = 0;
    askAboutSchoolTypes(plan);
    convertSubjectCollisions(plan);
    SetNoonBounds(plan);
    return true;
}

// Checks come before patching, and both before convert, which is the first step to change the
// plan.
bool readSecondGeneration(std::string_view bytes, tdaten2& plan, std::string& error)
{
    Image image;
    if (!readImage(bytes, image, error) || !checkReferences(image, error))
        return false;
    // adaptImage needs the file's week to find periods. convert builds its own map from the same
    // numbers, which the patching does not alter.
    const FileSlotMap fileSlots(image.slotNumbers, image.header.slots);
    adaptImage(image, fileSlots);
    return convert(plan, image);
}

} // namespace

// Clears the error first, so that a text from an earlier call does not survive a successful read.
bool ReadBinaryPlan(std::string_view bytes, tdaten2& plan, std::string& error)
{
    error.clear();
    // Input too short to hold the marker is reported as truncated; longer input without it is
    // reported as not being a binary plan.
    if (!HasBinaryPlanMarker(bytes)) {
        error = bytes.size() < kBinaryMarkerBytes ? std::string(msg::kTruncated) : std::string(msg::kNotBinary);
        return false;
    }
    if (BinaryPlanVersion(bytes) < 200) {
        if (!ReadOldBinaryPlan(bytes, plan, error))
            return false;
        // These two steps complete a plan from the older reader and run after it has succeeded.
        BuildSlotSequence(plan);
        DistributeAllStudentCounts(plan);
        return true;
    }
    return readSecondGeneration(bytes, plan, error);
}

// The bytes and the error text come from ReadBinaryFileWith; the lambda merely adds the plan,
// which must outlive the call.
bool ReadBinaryPlanFile(tdaten2& plan, const std::string& fileName)
{
    return ReadBinaryFileWith(fileName, [&](std::string_view bytes, std::string& error) {
        return ReadBinaryPlan(bytes, plan, error);
    });
}

} // namespace korva
