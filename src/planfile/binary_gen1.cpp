/*
 * Reads a first-generation binary plan, versions 41 to 199, and builds the plan's records from it.
 * readOldImage copies the file's contents into an OldImage, and references between its records are
 * checked before the conversion follows them. The image is then adapted in place: rings are
 * repaired, placed counts and time codes of early versions adjusted, and units reordered. Only
 * after that is the plan initialised and filled by convertOld, so a refused file leaves it
 * untouched. Slot-indexed data keeps the file's slot numbers in the image and gets the plan's
 * through a FileSlotMap during conversion.
 */
#include "planfile/binary_gen1.h"

#include "plandata/message_boxes.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/record_defaults.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "planfile/binary_common.h"
#include "planfile/binary_convert.h"
#include "planfile/binary_file.h"

#include <algorithm>
#include <array>
#include <vector>

namespace korva {

namespace {

using binary_convert::FileSlotMap;
using binary_convert::WeekBytes;
namespace msg = binary_messages;

constexpr std::size_t kOldTeacherSize = 62;
constexpr std::size_t kOldClassSize = 50;
constexpr std::size_t kOldSubjectSize = 42;
constexpr std::size_t kOldRoomSize = 34;
constexpr std::size_t kOldUnitSize = 25;
constexpr std::size_t kOldRoomGroupSize = 33;
constexpr std::size_t kSpecialHourEntries = 32; // entries 0..31 in the special-hour record
constexpr int kHighestSpecialHour = 93;         // + 7 gives the plan's last special hour 100

// Counts and week dimensions from the file's first record. Fields that a version does not have
// keep a neutral value: no labels below 45, last special hour 13 below 50, no time filters below
// 102.
struct OldHeader {
    unsigned version = 0;
    std::size_t teachers = 0, classes = 0, subjects = 0, units = 0, rooms = 0, roomGroups = 0;
    int maxDays = 0, maxPeriods = 0, maxMorning = 0;
    std::size_t days = 0, periods = 0, slots = 0, morningSlots = 0;
    std::size_t couplings = 0, labels = 0, timeFilters = 0;
    int lastSpecialHour = 13;
    std::array<std::array<std::uint8_t, 20>, 21> filters{}; // [1..20]
    std::array<std::uint32_t, 7> breaks{};                 // [1..6]
};

// One lesson unit as stored in the file. References are 1-based record numbers with 0 for none,
// and next links the units of a coupling into a ring.
struct Unit {
    std::uint16_t teacher = 0, subject = 0, klass = 0, next = 0, coupling = 0, room = 0, label = 0;
    std::uint8_t roomGroup = 0, flagByte = 0, placed = 0, hours = 0, pupils = 0, doubles = 0, timeCode = 0,
                 perDay = 0;
    bool groupProtected = false;
    // Decoded time code (the version adaptations change the code before it is decoded).
    std::uint16_t timeSetting = 0, timeValue = 0;
};

struct SpecialHour {
    std::string kuerzel, name;
    std::uint8_t flags = 0;
};

// Everything taken from the file, still in the file's numbering. The item and per-slot tables are
// 0-based by record, so teacher n is teachers[n - 1] and teacherPlans[n - 1], while units,
// couplingNames and labels are indexed by their number directly. The inner index of a per-slot
// table is the file slot, from 1.
struct OldImage {
    OldHeader header;
    WeekBytes slotNumbers{}, kinds{};
    std::array<std::string, 7> dayNames{};
    std::array<std::string, 25> periodNames{};
    std::array<std::uint8_t, 7> morningEnd{}; // last morning period of each day [1..6]
    std::uint8_t morningMax = 1;
    std::vector<std::string> teachers, classes, subjects, rooms, roomGroups;
    std::vector<Unit> units; // [0] unused
    std::vector<std::string> couplingNames, labels;
    std::vector<std::vector<std::int16_t>> teacherPlans, classPlans, classFlags, roomOccupants;
    std::vector<SpecialHour> specialHours; // entries 0..lastSpecialHour
    std::vector<std::vector<std::uint16_t>> teacherRooms; // [teacher - 1][file slot]
    // Set by reorderUnits: units 1 to leadUnits are the uncoupled ones and one representative of
    // each coupling in use.
    std::size_t leadUnits = 0;
};

bool readOldHeader(const BinaryItem& h, OldHeader& out, std::string& error)
{
    Refusal refuse{error};
    // The version is read and tested first, because it decides which of the later fields exist.
    out.version = h.uword(18);
    if (out.version < 41 || out.version >= 200)
        return refuse(msg::WrongVersion(out.version));
    out.teachers = h.uword(2);
    out.classes = h.uword(4);
    out.subjects = h.uword(6);
    out.units = h.uword(8);
    out.rooms = h.uword(10);
    out.roomGroups = h.uword(12);
    out.maxDays = h.word(22);
    out.maxPeriods = h.word(24);
    out.maxMorning = h.word(26);
    out.days = h.byte(28);
    out.periods = h.byte(30);
    out.slots = h.uword(34);
    out.morningSlots = h.byte(36);
    out.couplings = h.uword(38);
    out.labels = out.version >= 45 ? h.uword(40) : 0;
    out.lastSpecialHour = out.version >= 50 ? h.word(42) : 13;
    if (out.version >= 102) {
        // The cap matches the 20 filters the header array can hold.
        out.timeFilters = std::min<std::size_t>(h.byte(44), 20);
        // Each filter byte sits in the first byte of a two-byte field, so a filter takes 40 bytes.
        // Byte 3 of filter 2 lies at 120 + 40 + 6 = 166.
        for (std::size_t f = 1; f <= 20; ++f)
            for (std::size_t b = 0; b < 20; ++b)
                out.filters[f][b] = h.byte(120 + 40 * (f - 1) + 2 * b);
    }
    for (std::size_t d = 1; d <= 6; ++d)
        out.breaks[d] = static_cast<std::uint32_t>(h.headerInt32(80 + 4 * (d - 1)));

    // The old program checked the table counts; the week's numbers are checked as well,
    // since every per-slot table of the plan is sized by them.
    if (out.teachers > kMaxLehrer || out.classes > kMaxKlassen || out.subjects > kMaxFaecher ||
        out.units > kMaxEinheiten || out.rooms > kMaxRaeume || out.roomGroups > kMaxFachraumgruppen ||
        out.couplings > kMaxKopplungen || out.labels > kMaxEinheiten || out.slots > kMaxSlots ||
        out.days > kMaxTage || out.periods > kMaxStunden || out.morningSlots > out.slots)
        return refuse(std::string(msg::kMaxExceededOld));
    // readOldWeek uses fixed offsets for 6 days of 24 periods, so a file laid out for other maxima
    // cannot be read with them.
    if (out.maxDays != 6 || out.maxPeriods != 24 || out.maxMorning != 7)
        return refuse(std::string(msg::kMaximaDiffer));
    if (out.slots == 0)
        return refuse(msg::Damaged("die Woche hat keine Unterrichtsstunden"));
    return true;
}

void readOldWeek(const BinaryItem& w, OldImage& image)
{
    // Both tables hold two bytes per period, hence 48 per day. Day 2, period 3 has its slot number
    // at 2 + 48 + 4 = 54 and its kind at 290 + 48 + 4 = 342.
    for (std::size_t d = 1; d <= 6; ++d) {
        for (std::size_t p = 1; p <= 24; ++p) {
            image.slotNumbers[d][p] = w.byte(2 + 48 * (d - 1) + 2 * (p - 1));
            image.kinds[d][p] = w.byte(290 + 48 * (d - 1) + 2 * (p - 1));
        }
        image.dayNames[d] = w.wideShortString(702 + 10 * (d - 1), 4);
    }
    for (std::size_t p = 1; p <= 24; ++p)
        image.periodNames[p] = w.wideShortString(802 + 10 * (p - 1), 2);
}

// Items of versions below 50 hold a short name of 4 characters in bytes 0-4 and the name in
// bytes 5-24; moving the name up one byte gives the later shape.
void reshapeOldItem(std::string& item)
{
    // Source and target overlap by 19 bytes, so the copy has to start at the end. The item needs
    // at least 26 bytes, which the smallest reshaped kind, the room with 34, fulfils. Bytes from
    // 26 on stay where they are, so the converters use the same offsets for all versions.
    std::copy_backward(item.begin() + 5, item.begin() + 25, item.begin() + 26);
    // Byte 6 is now the length byte of the name. It is limited to the 19 characters that the later
    // shape has room for.
    if (static_cast<unsigned char>(item[6]) > 19)
        item[6] = 19;
}

Unit decodeUnit(const BinaryItem& u)
{
    Unit unit;
    unit.teacher = u.uword(0);
    unit.subject = u.uword(2);
    unit.klass = u.uword(4);
    unit.next = u.uword(6);
    unit.roomGroup = u.byte(8);
    // Only the top bit of byte 9 is used; convertOldUnit turns it into flag 0x10.
    unit.groupProtected = (u.byte(9) & 0x80) != 0;
    unit.coupling = u.uword(10);
    unit.flagByte = u.byte(12);
    unit.placed = u.byte(13);
    unit.room = u.uword(14);
    unit.label = u.uword(16);
    unit.hours = u.byte(20);
    unit.pupils = u.byte(21);
    unit.doubles = u.byte(22);
    unit.timeCode = u.byte(23);
    unit.perDay = u.byte(24);
    return unit;
}

// Built-in names of special hours 0..13 (entry 5 in the DOS code page, as the old program
// held it); nullptr keeps the file's name.
constexpr std::array<const char*, 14> kBuiltInSpecialNames = {
    "", "------------", "************", "++blockiert+", "Sprechstunde", "Pr\x84senz     ",
    "Personalrat ", "Direktorat", "Freier Tag  ", nullptr, "", nullptr, nullptr, nullptr};

// Reads every group of the file in order into the image and checks what the conversion will
// index with.
bool readOldImage(std::string_view bytes, OldImage& image, std::string& error)
{
    Refusal refuse{error};
    BinaryRecordReader reader(bytes);
    BinaryItem record;
    // The records carry no key to search by, so every read below has to follow the order of the
    // file. Running out of data gives kTruncated, which ReadBinaryFileWith answers with the
    // question whether to try again.
    if (!reader.next(record))
        return refuse(std::string(msg::kTruncated));
    if (!readOldHeader(record, image.header, error))
        return false;
    const OldHeader& h = image.header;

    // The record between the header and the week is passed over.
    if (!reader.skip(1) || !reader.next(record))
        return refuse(std::string(msg::kTruncated));
    readOldWeek(record, image);
    // Slot numbers above the header's count are refused here, because all per-slot tables are
    // sized by that count. A 0 passes and marks a period without a slot.
    for (std::size_t d = 1; d <= 6; ++d)
        for (std::size_t p = 1; p <= 24; ++p)
            if (image.slotNumbers[d][p] > h.slots)
                return refuse(std::string(msg::kMaxExceededOld));

    std::vector<std::string> units;
    // The chain stops at the first group that fails. Its order is the order of the groups in the
    // file, so exchanging two conditions would read one group as another.
    if (!reader.readElements(h.teachers, kOldTeacherSize, image.teachers) ||
        !reader.readElements(h.classes, kOldClassSize, image.classes) ||
        !reader.readElements(h.subjects, kOldSubjectSize, image.subjects) ||
        !reader.readElements(h.rooms, kOldRoomSize, image.rooms) || !reader.readElements(h.units, kOldUnitSize, units) ||
        !reader.readElements(h.roomGroups, kOldRoomGroupSize, image.roomGroups) ||
        !reader.readNames(h.couplings, image.couplingNames) ||
        !reader.readPerSlot(h.teachers, h.slots, image.teacherPlans) ||
        !reader.readPerSlot(h.classes, h.slots, image.classPlans) ||
        !reader.readPerSlot(h.classes, h.slots, image.classFlags) ||
        !reader.readPerSlot(h.rooms, h.slots, image.roomOccupants))
        return refuse(std::string(msg::kTruncated));
    if (h.version >= 45 && !reader.readNames(h.labels, image.labels))
        return refuse(std::string(msg::kTruncated));
    // Reshaping waits until the items have been read with their stored sizes. Units and room
    // groups hold no such names and keep their layout.
    if (h.version < 50)
        for (auto* kind : {&image.teachers, &image.classes, &image.subjects, &image.rooms})
            for (std::string& item : *kind)
                reshapeOldItem(item);

    // The dummy element at 0 lets a unit number serve directly as index.
    image.units.assign(1, Unit{});
    for (const std::string& item : units)
        image.units.push_back(decodeUnit(BinaryItem(item)));

    // Special hours: entries 0..31 lie in the file; a higher last entry names empty ones.
    const int last = std::clamp(h.lastSpecialHour, 13, kHighestSpecialHour);
    image.specialHours.assign(std::size_t(last) + 1, SpecialHour{});
    if (h.version >= 50) {
        if (!reader.next(record))
            return refuse(std::string(msg::kTruncated));
        // An entry takes 30 bytes: the short name at 0, the name at 7 and the flags at 28. Entry 2
        // starts at 60 and has its flags at 88. Entries beyond 31 stay empty.
        for (std::size_t i = 0; i < kSpecialHourEntries && i < image.specialHours.size(); ++i) {
            SpecialHour& s = image.specialHours[i];
            s.kuerzel = record.shortString(30 * i, 6);
            s.name = record.shortString(30 * i + 7, 20);
            s.flags = record.byte(30 * i + 28);
        }
    }
    // This comes after the file's own entries, so a built-in name replaces what the file says.
    // Entries 9, 11, 12 and 13 have none and keep the file's text.
    for (std::size_t i = 0; i < kBuiltInSpecialNames.size(); ++i)
        if (kBuiltInSpecialNames[i])
            image.specialHours[i].name = kBuiltInSpecialNames[i];
    return true;
}

// The numbers the conversion follows must name records of the file.
bool checkOldReferences(const OldImage& image, std::string& error)
{
    Refusal refuse{error};
    const OldHeader& h = image.header;
    // A reference of 0 means none and passes. The bounds matter because recountPlaced indexes
    // teacher plans by unit.teacher - 1, and reorderUnits indexes a table by coupling number. A
    // wrong room, room group or label does not refuse the file; convertOldUnit drops it.
    for (std::size_t u = 1; u < image.units.size(); ++u) {
        const Unit& unit = image.units[u];
        if (unit.teacher > h.teachers || unit.subject > h.subjects || unit.klass > h.classes)
            return refuse(msg::Damaged("eine Unterrichtseinheit verweist auf einen fehlenden Eintrag"));
        if (unit.coupling > h.couplings)
            return refuse(msg::Damaged("eine Unterrichtseinheit verweist auf eine fehlende Kopplung"));
    }
    return CheckBinaryPlanValues(image.teacherPlans, image.classPlans, image.roomOccupants, image.roomGroups,
                                 h.units, h.teachers, msg::kMaxExceededOld, error);
}

bool inSameCoupling(const OldImage& image, std::int16_t a, std::size_t b)
{
    // Plan values of 0 or below are empty slots or special hours, not units.
    if (a <= 0 || static_cast<std::size_t>(a) >= image.units.size())
        return false;
    const std::size_t ua = static_cast<std::size_t>(a);
    // The coupling must be other than 0, otherwise all uncoupled units would count as belonging
    // together.
    return ua == b || (image.units[ua].coupling != 0 && image.units[ua].coupling == image.units[b].coupling);
}

// Versions below 45 kept no placed counts: a unit's count is the number of slots at which its
// teacher holds it or a unit of its coupling.
void recountPlaced(OldImage& image)
{
    for (std::size_t u = 1; u < image.units.size(); ++u) {
        Unit& unit = image.units[u];
        unit.placed = 0;
        // A unit without a teacher has no plan to count in and stays at 0.
        if (unit.teacher == 0)
            continue;
        const auto& plan = image.teacherPlans[unit.teacher - 1];
        int count = 0;
        // If units 4 and 9 share a coupling and the teacher's plan shows 4 at slot 3 and 9 at slot
        // 8, both slots count for unit 4, which gives 2.
        for (std::size_t s = 1; s < plan.size(); ++s)
            if (inSameCoupling(image, plan[s], u))
                ++count;
        // The count is held in one byte, so it stops at 255 instead of wrapping.
        unit.placed = static_cast<std::uint8_t>(std::min(count, 255));
    }
}

void adaptTimeCodes(OldImage& image)
{
    const unsigned version = image.header.version;
    for (std::size_t u = 1; u < image.units.size(); ++u) {
        std::uint8_t& code = image.units[u].timeCode;
        // Version 41 numbered its codes differently. 11, 12 and 13 become 230, 231 and 232, which
        // decodeOldTimeCode understands as settings 32, 1 and 4; codes above 13 are cleared.
        if (version == 41) {
            if (code >= 1 && code <= 10)
                code = static_cast<std::uint8_t>(code + 200);
            else if (code >= 11 && code <= 13)
                code = static_cast<std::uint8_t>(code + 219);
            else
                code = 0;
        }
        // Codes from 235 on name a time filter, and readOldHeader reads filters only from version
        // 102.
        if (version <= 101 && code > 234)
            code = 0;
    }
    if (version <= 101)
        image.header.timeFilters = 0;
}

// Last morning period of each day: the highest period of kind 1, at most 7; days after the
// file's number of days keep the 7 of the default week.
void computeMorningEnds(OldImage& image)
{
    // The maximum starts at 1, so it cannot become 0 even when no day has a morning period.
    image.morningEnd.fill(7);
    image.morningMax = 1;
    for (std::size_t d = 1; d <= image.header.days; ++d) {
        std::uint8_t end = 0;
        for (std::uint8_t p = 1; p <= 24; ++p)
            if (image.kinds[d][p] == 1)
                end = p;
        // Morning periods 1 to 6 give 6, and 1 to 8 give 7. A day within the week that has no
        // period of kind 1 gets 0.
        image.morningEnd[d] = std::min<std::uint8_t>(end, 7);
        image.morningMax = std::max(image.morningMax, image.morningEnd[d]);
    }
}

void collectTeacherRooms(OldImage& image)
{
    const OldHeader& h = image.header;
    image.teacherRooms.assign(h.teachers, std::vector<std::uint16_t>(h.slots + 1, 0));
    // The file stores which teacher occupies a room; this turns it round to the room a teacher has
    // at each slot. Rooms are visited in ascending order, so for a teacher entered in two rooms at
    // one slot the higher number stays.
    for (std::size_t r = 0; r < image.roomOccupants.size(); ++r)
        for (std::size_t s = 1; s <= h.slots; ++s) {
            const std::int16_t t = image.roomOccupants[r][s];
            // Values that are no teacher number, such as the negative codes of special hours, are
            // left out.
            if (t >= 1 && static_cast<std::size_t>(t) <= h.teachers)
                image.teacherRooms[t - 1][s] = static_cast<std::uint16_t>(r + 1);
        }
}

// Exchanges the numbers of units i and j everywhere: records, ring links, and the plans of
// teachers and classes.
void swapUnits(OldImage& image, std::size_t i, std::size_t j)
{
    auto renumber = [&](std::uint16_t n) -> std::uint16_t {
        return n == i ? static_cast<std::uint16_t>(j) : n == j ? static_cast<std::uint16_t>(i) : n;
    };
    // Each link is changed by value, so rings stay closed after the records change places. When 3
    // and 7 are exchanged, a unit that pointed to 3 points to 7.
    for (std::size_t u = 1; u < image.units.size(); ++u)
        image.units[u].next = renumber(image.units[u].next);
    std::swap(image.units[i], image.units[j]);
    for (auto* plans : {&image.teacherPlans, &image.classPlans})
        for (auto& plan : *plans)
            for (std::size_t s = 1; s < plan.size(); ++s)
                if (plan[s] > 0)
                    plan[s] = static_cast<std::int16_t>(renumber(static_cast<std::uint16_t>(plan[s])));
}

// Uncoupled units and the first unit of every coupling come first.
void reorderUnits(OldImage& image)
{
    const std::size_t units = image.units.size() - 1;
    // Holds the representative of each coupling, at first its lowest unit; 0 means the coupling
    // has no units. The size relies on checkOldReferences having limited the coupling numbers.
    std::vector<std::size_t> first(image.header.couplings + 1, 0);
    for (std::size_t u = 1; u <= units; ++u) {
        const std::uint16_t k = image.units[u].coupling;
        if (k != 0 && first[k] == 0)
            first[k] = u;
    }
    auto isLead = [&](std::size_t u) {
        const std::uint16_t k = image.units[u].coupling;
        return k == 0 || first[k] == u;
    };
    std::size_t lead = 0;
    for (std::size_t u = 1; u <= units; ++u)
        if (isLead(u))
            ++lead;
    // There are as many leads behind position lead as there are other units before it, so each
    // misplaced unit has a partner to swap with. With couplings 1, 1, 0, 2 for units 1 to 4, lead
    // is 3; unit 2 is no lead and changes places with unit 4, giving 1, 2, 0, 1.
    for (std::size_t p = 1; p <= lead; ++p) {
        if (isLead(p))
            continue;
        std::size_t j = lead + 1;
        while (j <= units && !isLead(j))
            ++j;
        if (j > units)
            continue;
        swapUnits(image, p, j);
        // The representative moved from j to p, so its entry has to follow, or isLead would no
        // longer recognise it.
        if (const std::uint16_t k = image.units[p].coupling)
            first[k] = p;
    }
    image.leadUnits = lead;
}

// Byte 23 of a unit: its time setting and value.
void decodeOldTimeCode(Unit& unit, std::size_t periodsPerDay)
{
    // The code falls into ranges, each with its own setting and kind of value: a number, or a mask
    // with one bit per period or day-like position. Codes outside all ranges, 0 included, leave
    // both fields at 0.
    const unsigned code = unit.timeCode;
    unit.timeSetting = 0;
    unit.timeValue = 0;
    auto bits = [](unsigned from, unsigned to) { // bits from..to (0-based) set
        std::uint32_t v = 0;
        // The value has 16 bits, so longer ranges are cut off there: code 166 asks for bits 0 to
        // 22 and gives 0xFFFF.
        for (unsigned b = from; b <= to && b < 16; ++b)
            v |= 1u << b;
        return static_cast<std::uint16_t>(v);
    };
    // These are slot numbers of the file, with room for 6 times 24; convertOldUnit translates them
    // to the plan's slots.
    if (code >= 1 && code <= 144) {
        unit.timeSetting = 0x200;
        unit.timeValue = static_cast<std::uint16_t>(code);
    } else if (code >= 145 && code <= 166) {
        unit.timeSetting = 0x80;
        // Code 146 sets bits 0 to 2, which is 0x7.
        unit.timeValue = bits(0, code - 144);
    } else if (code >= 167 && code <= 188) {
        unit.timeSetting = 0x80;
        // The mask runs from a starting period to the end of the day. With 10 periods, code 168
        // sets bits 2 to 9, which is 0x3FC. When the start lies beyond the last period the value
        // stays 0, and the test also keeps the subtraction below from wrapping.
        if (code - 165 <= periodsPerDay)
            unit.timeValue = bits(code - 166, static_cast<unsigned>(periodsPerDay) - 1);
    } else if (code == 190) {
        unit.timeSetting = 0x100;
        unit.timeValue = bits(0, 4);
    } else if (code >= 191 && code <= 196) {
        // One bit per code: 193 sets bit 2 and gives 0x4.
        unit.timeSetting = 0x100;
        unit.timeValue = bits(code - 191, code - 191);
    } else if (code >= 197 && code <= 199) {
        // Masks from bit 0 upwards: 197 gives 0x3 and 199 gives 0xF.
        unit.timeSetting = 0x100;
        unit.timeValue = bits(0, code - 196);
    } else if (code == 230) {
        unit.timeSetting = 32;
    } else if (code == 231) {
        unit.timeSetting = 1;
    } else if (code == 232) {
        unit.timeSetting = 4;
    } else if (code == 233) {
        unit.timeSetting = 34;
    } else if (code >= 235 && code <= 244) {
        // The value is a filter number, 1 to 10.
        unit.timeSetting = 0x400;
        unit.timeValue = static_cast<std::uint16_t>(code - 234);
    }
}

// Special hours 14 and up moved seven places up in the plan; codes in the plans follow them.
std::int16_t renumberSpecialHour(std::int16_t value, int lastEntry)
{
    // The plans store special hour n as -n. With a last entry of 20, -14 becomes -21 and -20
    // becomes -27, while -13 and -21 stay as they are.
    if (value <= -14 && value >= -lastEntry)
        return static_cast<std::int16_t>(value - 7);
    return value;
}

void convertOldSpecialHours(tdaten2& plan, const OldImage& image)
{
    const int last = static_cast<int>(image.specialHours.size()) - 1;
    // Only the name is taken over for these entries; the short name and flags read from the file
    // are not used.
    for (int i = 0; i <= 13; ++i)
        plan.Sonderstunden[i].Name = ConvertDosUmlauts(image.specialHours[i].name);
    for (int i = 14; i <= last; ++i) {
        // Entry 14 goes to 21, the same shift that renumberSpecialHour applies to the codes.
        // Changing one without the other would make plans show the wrong special hour.
        TSonderstunde& s = plan.Sonderstunden[i + 7];
        s.Kuerzel = ConvertDosUmlauts(image.specialHours[i].kuerzel);
        s.Name = ConvertDosUmlauts(image.specialHours[i].name);
        s.Flags = image.specialHours[i].flags;
    }
    // With the limits set in readOldImage this lies between 20 and 100.
    plan.SonderstundenMax = static_cast<std::uint16_t>(last + 7);
}

void convertOldWeek(tdaten2& plan, const OldImage& image)
{
    static constexpr std::array<const char*, 7> kDayNames = {"",         "Montag",  "Dienstag", "Mittwoch",
                                                             "Donnerstag", "Freitag", "Samstag"};
    // This has to come before any mapping of slots, because it gives the plan its slot numbers.
    binary_convert::ApplyWeekKinds(plan, image.kinds);
    for (std::size_t d = 1; d <= kMaxTage; ++d) {
        TTag& tag = plan.Tage[d];
        tag.Kuerzel = ConvertDosUmlauts(image.dayNames[d]);
        tag.Name = kDayNames[d];
        tag.Pausen = image.header.breaks[d];
        // The morning ends were computed from the file's kinds, before ApplyWeekKinds replaced
        // unknown ones.
        tag.Vormittagsende = image.morningEnd[d];
    }
    plan.MorgenStundenMax = image.morningMax;
    for (std::size_t p = 1; p <= kMaxStunden; ++p) {
        // The file has a single name of up to 2 characters per period, which serves as both short
        // and long name.
        const std::string name = ConvertDosUmlauts(image.periodNames[p]);
        plan.Stunden[p].Kuerzel = name;
        plan.Stunden[p].Name = name;
    }
}

void convertOldTeacher(tdaten2& plan, const OldImage& image, const FileSlotMap& slots, std::size_t n, int lastSpecial)
{
    const BinaryItem item(image.teachers[n - 1]);
    TLehrer& t = *plan.Lehrer[n];
    t.Kuerzel = ConvertDosUmlauts(item.shortString(0, 5));
    t.Planname = t.Kuerzel;
    t.Name = ConvertDosUmlauts(item.shortString(6, 19));
    // Byte 26 carries two numbers: 0x35 gives a weight of 5 and a function of 3.
    t.Lueckengewicht = item.byte(26) & 0x0F;
    t.Funktion = item.byte(26) >> 4;
    // The difference is taken modulo 256 and then read as signed, so 3 minus 5 gives -2.
    t.Doppellueckengewicht = static_cast<std::int8_t>(static_cast<std::uint8_t>(item.byte(27) - item.byte(28)));
    t.Blockgewicht = item.byte(29);
    t.Verteilungsgewicht = item.byte(30);
    t.Fruehgewicht = static_cast<std::int8_t>(item.byte(31));
    t.Spaetgewicht = static_cast<std::int8_t>(item.byte(32));
    t.Planbewertung = item.byte(33);
    t.Wochenstunden = item.byte(34);
    // The file holds one figure for weekly hours, so actual and target hours start out equal.
    t.SollStunden = item.byte(34);
    t.VerplanteStunden = item.byte(35);
    t.FreieTage = item.byte(46) >> 4;
    const unsigned day = item.byte(46) & 0x0F;
    // The day number becomes a bit: 3 gives 0x08. Numbers from 8 on do not fit the byte and give
    // no fixed day.
    t.FesteFreieTage = day < 8 ? static_cast<std::uint8_t>(1u << day) : 0;
    // The values down to Flags are the same for every teacher and do not depend on the item.
    t.UPZ = 23;
    t.Zusatzgewicht = 0;
    t.MaxHohlstunden = 6;
    t.MaxAufsichten = 3;
    t.MaxStundenProTag = 6;
    t.MaxNachmittage = 3;
    t.Flags = 0;

    // The image is const, so codes are renumbered in a copy. The copy is still indexed by file
    // slot until MapSlotValues moves it.
    std::vector<std::int16_t> values = image.teacherPlans[n - 1];
    for (std::int16_t& v : values)
        v = renumberSpecialHour(v, lastSpecial);
    binary_convert::MapSlotValues(plan, slots, values, t.Plan, std::int16_t{0});
    std::vector<std::uint16_t> rooms;
    binary_convert::MapSlotValues(plan, slots, image.teacherRooms[n - 1], rooms, std::uint16_t{0});
    // Every slot gets a list, empty at first; the file knows at most one room per teacher and
    // slot, so a list holds one entry or none.
    t.Raeume.assign(std::size_t(plan.SlotZahl) + 1, TRaumliste{});
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (rooms[s] != 0) {
            t.Raeume[s].Anzahl = 1;
            t.Raeume[s].Raum[1] = rooms[s];
        }
}

void convertOldClass(tdaten2& plan, const OldImage& image, const FileSlotMap& slots, std::size_t n, int lastSpecial)
{
    const BinaryItem item(image.classes[n - 1]);
    tkla2& k = *plan.Klassen[n];
    k.Kuerzel = ConvertDosUmlauts(item.shortString(0, 5));
    k.Planname = k.Kuerzel;
    k.Langname = ConvertDosUmlauts(item.shortString(6, 19));
    // Checked against the header's counts, because the plan's rooms are created only after the
    // classes. A number without a record becomes 0.
    k.Klassenraum = validOr0(item.uword(26), image.header.rooms);
    k.Klassenleiter = validOr0(item.uword(28), image.header.teachers);
    k.Schuelerzahl = item.byte(38);
    k.Zieldeputat = item.byte(39);
    k.Wochenstunden = item.byte(39);
    k.VerplanteStunden = item.byte(40);
    // Byte 41 is shared: 0x6A gives year 10 in the low five bits and flags 0x60 in the top three.
    k.Jahrgangsstufe = item.byte(41) & 0x1F;
    k.Klassenflags = item.byte(41) & 0xE0;
    k.MaxNachmittage = 0;

    std::vector<std::int16_t> values = image.classPlans[n - 1];
    for (std::int16_t& v : values)
        v = renumberSpecialHour(v, lastSpecial);
    binary_convert::MapSlotValues(plan, slots, values, k.Plan, std::int16_t{0});
    // The flags are no plan codes, so they skip the renumbering and are only narrowed to a byte.
    binary_convert::MapSlotValues(plan, slots, image.classFlags[n - 1], k.Slotflags, std::uint8_t{0});
}

void convertOldRoom(tdaten2& plan, const OldImage& image, const FileSlotMap& slots, std::size_t n, int lastSpecial)
{
    const BinaryItem item(image.rooms[n - 1]);
    TRaum& r = *plan.Raeume[n];
    r.Kuerzel = ConvertDosUmlauts(item.shortString(0, 5));
    r.Planname = r.Kuerzel;
    r.Langname = ConvertDosUmlauts(item.shortString(6, 19));
    r.Platzzahl = item.byte(28);
    const unsigned use = item.byte(29);
    // The tens of the byte select a use bit and the units give the location: 37 sets bit 3, which
    // is 8, and location 7. Tens of 16 and more do not fit the 16-bit mask and give 0.
    r.Verwendung = use / 10 < 16 ? static_cast<std::uint16_t>(1u << (use / 10)) : 0;
    r.Lage = static_cast<std::uint16_t>(use % 10);
    r.VonJahrgang = 1;
    r.BisJahrgang = 255;

    std::vector<std::int16_t> values = image.roomOccupants[n - 1];
    for (std::int16_t& v : values)
        v = renumberSpecialHour(v, lastSpecial);
    std::vector<std::int16_t> occupants;
    binary_convert::MapSlotValues(plan, slots, values, occupants, std::int16_t{0});
    r.Belegung.assign(std::size_t(plan.SlotZahl) + 1, TRaumbelegung{});
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        r.Belegung[s].Lehrer = occupants[s];
        // Only a real teacher counts as an occupant. A special hour keeps its negative code in
        // Lehrer with a count of 0.
        r.Belegung[s].Anzahl = occupants[s] > 0 ? 1 : 0;
    }
}

void convertOldSubject(tdaten2& plan, const OldImage& image, std::size_t n)
{
    const BinaryItem item(image.subjects[n - 1]);
    TFach& f = *plan.Faecher[n];
    f.Kuerzel = ConvertDosUmlauts(item.shortString(0, 5));
    f.Langname = ConvertDosUmlauts(item.shortString(6, 19));
    f.Planname = ConvertDosUmlauts(item.shortString(26, 5));
    // A subject group is itself a subject number, so it is checked against the number of subjects.
    f.Fachgruppe = validOr0(item.uword(38), image.header.subjects);
    f.Fachraumgruppe = static_cast<std::uint8_t>(validOr0(item.byte(40), image.header.roomGroups));
    f.Fachflags = item.byte(41);
}

void convertOldUnit(tdaten2& plan, const OldImage& image, const FileSlotMap& slots, std::size_t n)
{
    const Unit& unit = image.units[n];
    const OldHeader& h = image.header;
    TEinheit& e = *plan.Einheiten[n];
    e.Lehrer = unit.teacher;
    e.Fach = unit.subject;
    e.Klasse = unit.klass;
    e.Ringnachfolger = unit.next;
    e.Fachraumgruppe = static_cast<std::uint8_t>(validOr0(unit.roomGroup, h.roomGroups));
    e.Flags = static_cast<std::uint16_t>(unit.flagByte | (unit.groupProtected ? 0x10 : 0));
    e.Kopplung = unit.coupling;
    e.Verplant = unit.placed;
    e.Raum = validOr0(unit.room, h.rooms);
    // A label number outside the table leaves the designation as InitLessonUnit set it.
    if (unit.label >= 1 && unit.label <= h.labels)
        e.FachBezeichner = image.labels[unit.label];
    // The file has one hour figure per unit, which fills four separate fields of the plan.
    e.Wochenstunden = unit.hours;
    e.Raumanzahl = unit.hours;
    e.KlassenDeputat = unit.hours;
    e.LehrerDeputat = unit.hours;
    e.Schuelersumme = unit.pupils;
    // The byte packs three values: 0x51 gives a minimum of 1, a maximum of 2 and placing flags of
    // 1.
    e.MinDoppelstunden = unit.doubles & 0x07;
    e.MaxDoppelstunden = (unit.doubles >> 3) & 0x07;
    e.Setzflags = (unit.doubles >> 6) & 0x03;
    e.MaxProTag = unit.perDay & 0x7F;

    // Decoding works on a copy, since the image is const here. adaptTimeCodes must have run
    // already, as the decoder knows only the later codes.
    Unit decoded = unit;
    decodeOldTimeCode(decoded, plan.StundenProTag);
    e.Zeitvorgabe = decoded.timeSetting;
    e.ZeitvorgabeWert = decoded.timeValue;
    if (e.Zeitvorgabe == 0x200) {
        // A fixed slot is a slot number of the file.
        e.ZeitvorgabeWert = static_cast<std::uint16_t>(slots.planSlot(plan, decoded.timeValue));
        // A file slot without a counterpart in the plan would leave a fixed time that points
        // nowhere, so the setting is removed as well.
        if (e.ZeitvorgabeWert == 0)
            e.Zeitvorgabe = 0;
    }

    const bool block = (unit.perDay & 0x80) != 0;
    // True when the minimum of double lessons uses up all hours, as with 4 hours and 2 doubles. It
    // is also true for a unit with 0 hours and no doubles.
    const bool doublesOnly = 2 * e.MinDoppelstunden == e.Wochenstunden;
    if (doublesOnly || block)
        e.Setzflags |= 4;
    if (doublesOnly)
        e.Blockgroesse = 2;
    // This follows the assignment of 2 so that a block wins: 4 hours with both conditions give a
    // block size of 4.
    if (block)
        e.Blockgroesse = e.Wochenstunden;
    if (unit.doubles & 0x80)
        e.Setzflags |= 2;
}

void convertOldRoomGroup(tdaten2& plan, const OldImage& image, std::size_t n)
{
    // All 16 room numbers are taken whatever the count says; with the count byte they fill the 33
    // bytes of the item.
    binary_convert::ConvertRoomGroupMembers(*plan.Fachraumgruppen[n], BinaryItem(image.roomGroups[n - 1]),
                                            image.header.rooms, true);
}

void convertTimeFilters(tdaten2& plan, const OldImage& image, const FileSlotMap& slots)
{
    const OldHeader& h = image.header;
    plan.ZeitfilterZahl = static_cast<std::uint16_t>(h.timeFilters);
    // All 20 filters are filled, including those above the count. The set is first built in file
    // slots and then mapped, because its bits stand for slot numbers.
    for (std::size_t f = 1; f <= 20; ++f) {
        TSlotSet fileSet;
        // Four bytes form a word, lowest first: bytes 1, 2, 0, 0 give 0x201. The limit includes
        // the word that holds the highest slot, as slots are numbered from 1.
        for (std::size_t w = 0; w <= h.slots / 32 && w < fileSet.words.size(); ++w)
            fileSet.words[w] = std::uint32_t(h.filters[f][4 * w]) | (std::uint32_t(h.filters[f][4 * w + 1]) << 8) |
                               (std::uint32_t(h.filters[f][4 * w + 2]) << 16) |
                               (std::uint32_t(h.filters[f][4 * w + 3]) << 24);
        plan.Zeitfilter[f] = binary_convert::MapSlotSet(plan, slots, fileSet);
    }
}

bool convertOld(tdaten2& plan, const OldImage& image)
{
    const OldHeader& h = image.header;
    const int lastSpecial = static_cast<int>(image.specialHours.size()) - 1;
    convertOldSpecialHours(plan, image);
    convertOldWeek(plan, image);
    // Built after convertOldWeek, so that planSlot finds the plan's slots already numbered.
    const FileSlotMap slots(image.slotNumbers, h.slots);

    plan.LeiteinheitenZahl = static_cast<std::uint16_t>(image.leadUnits);
    plan.PlanTitel1.clear();
    plan.PlanTitel2.clear();
    plan.PlanInfo.clear();
    plan.PlanText.clear();
    convertTimeFilters(plan, image, slots);

    using binary_convert::AddRecords;
    // The chain ends at the first table that runs out of memory. Each record gets its defaults
    // before the file's values, so fields the file does not supply keep the defaults.
    const bool made =
        AddRecords(plan, h.teachers, AllocTeacher, plan.LehrerZahl,
                   [&](std::size_t n) {
                       InitTeacher(plan, n);
                       convertOldTeacher(plan, image, slots, n, lastSpecial);
                   }) &&
        AddRecords(plan, h.classes, AllocClass, plan.KlassenZahl,
                   [&](std::size_t n) {
                       InitClass(plan, n);
                       convertOldClass(plan, image, slots, n, lastSpecial);
                   }) &&
        AddRecords(plan, h.rooms, AllocRoom, plan.RaeumeZahl,
                   [&](std::size_t n) {
                       InitRoom(plan, n);
                       convertOldRoom(plan, image, slots, n, lastSpecial);
                   }) &&
        AddRecords(plan, h.subjects, AllocSubject, plan.FaecherZahl,
                   [&](std::size_t n) {
                       InitSubject(plan, n);
                       convertOldSubject(plan, image, n);
                   }) &&
        AddRecords(plan, h.units, AllocUnit, plan.EinheitenZahl,
                   [&](std::size_t n) {
                       InitLessonUnit(plan, n);
                       convertOldUnit(plan, image, slots, n);
                   }) &&
        AddRecords(plan, h.roomGroups, AllocSubjectRoomGroup, plan.FachraumgruppenZahl,
                   [&](std::size_t n) { convertOldRoomGroup(plan, image, n); });
    if (!made)
        return false;
    // The units above already carry the file's coupling numbers, so the couplings are added in
    // file order and none is skipped, not even one without a name.
    for (std::size_t n = 1; n <= h.couplings; ++n) {
        std::uint16_t number = 0;
        if (!AddCoupling(plan, number))
            return false;
        TKopplung& k = *plan.Kopplungen[number];
        k.Name = ConvertDosUmlauts(image.couplingNames[n]);
        k.Farbe = 0;
        k.Wert = 0;
    }
    return true;
}

} // namespace

// Replaces the bytes of the German umlauts and the sharp s in the DOS code page by their Latin-1
// values; all other bytes pass unchanged. Byte 0x84 becomes 0xE4. No result is itself a byte that
// gets replaced, so a second pass changes nothing.
std::string ConvertDosUmlauts(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        switch (static_cast<unsigned char>(c)) {
        case 0x81: c = '\xFC'; break;
        case 0x84: c = '\xE4'; break;
        case 0x8E: c = '\xC4'; break;
        case 0x94: c = '\xF6'; break;
        case 0x99: c = '\xD6'; break;
        case 0x9A: c = '\xDC'; break;
        case 0xE1: c = '\xDF'; break;
        default: break;
        }
    }
    return out;
}

bool ReadOldBinaryPlan(std::string_view bytes, tdaten2& plan, std::string& error)
{
    error.clear();
    if (!HasBinaryPlanMarker(bytes)) {
        // Too few bytes to hold the marker count as a truncated file, which lets the user retry;
        // enough bytes with another start are refused for good.
        error = bytes.size() < kBinaryMarkerBytes ? std::string(msg::kTruncated) : std::string(msg::kNotBinary);
        return false;
    }
    OldImage image;
    if (!readOldImage(bytes, image, error) || !checkOldReferences(image, error))
        return false;

    // RepairRings wants bare vectors with element 0 unused, so the links are copied out and
    // written back afterwards.
    std::vector<std::uint16_t> next(image.units.size(), 0), coupling(image.units.size(), 0);
    for (std::size_t u = 1; u < image.units.size(); ++u) {
        next[u] = image.units[u].next;
        coupling[u] = image.units[u].coupling;
    }
    // checkOldReferences does not test the links, so this step makes them valid. It has to precede
    // reorderUnits, which renumbers the links when units change places.
    binary_convert::RepairRings(next, coupling);
    for (std::size_t u = 1; u < image.units.size(); ++u)
        image.units[u].next = next[u];

    if (image.header.version < 45)
        recountPlaced(image);
    // Shown for every file that passes the checks, before the plan is changed.
    ShowWarning("Dateiversion " + std::to_string(image.header.version));
    adaptTimeCodes(image);
    computeMorningEnds(image);
    collectTeacherRooms(image);
    reorderUnits(image);

    // From here on the plan's former contents are given up, so everything that can refuse the file
    // has to come earlier.
    InitPlanData(plan);
    // When memory runs out this returns false with error still empty, and ReadBinaryFileWith then
    // shows no box of its own.
    return convertOld(plan, image);
}

bool ReadOldBinaryPlanFile(tdaten2& plan, const std::string& fileName, const std::string& /*supervisionFileName*/)
{
    // The reader may be called again after a truncated file. That is possible because truncation
    // is found before the plan is touched.
    return ReadBinaryFileWith(fileName, [&](std::string_view bytes, std::string& error) {
        return ReadOldBinaryPlan(bytes, plan, error);
    });
}

} // namespace korva
