/*
 * Builds the bytes of a binary plan file from a plain description, one Encode overload for each of
 * the two generations. Both start with a header record, an empty record and the week tables, then
 * append element records, names and per-slot tables in a fixed order. No section's position is
 * stored, only counts and the version, so the order of the append calls is itself part of the
 * format. Every field goes through Bytes, a buffer of fixed size that drops what falls outside it.
 * Header counts follow the vectors unless the description overrides them, which lets a test write
 * a header that disagrees with its data.
 */
#include "binary_plan_encoder.h"

#include <algorithm>

namespace binary_plan_encoder {

// Keeps the low 8 bits and silently ignores a position past the end; the buffer never grows. The
// other writers all end here, so a field that crosses the end is cut, not refused. Encode counts
// on this for the short time items and the last special hour.
Bytes& Bytes::byte(std::size_t at, unsigned value)
{
    if (at < m_data.size())
        m_data[at] = static_cast<char>(value & 0xFF);
    return *this;
}

// Low byte first. A negative value goes through unsigned and keeps its 16-bit pattern: -2 is
// written as FE FF.
Bytes& Bytes::word(std::size_t at, int value)
{
    byte(at, static_cast<unsigned>(value) & 0xFF);
    return byte(at + 1, (static_cast<unsigned>(value) >> 8) & 0xFF);
}

// Low byte first. The 64-bit parameter takes both signed values and full unsigned masks; the cast
// keeps the low 32 bits of either.
Bytes& Bytes::int32(std::size_t at, std::int64_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        byte(at + i, (v >> (8 * i)) & 0xFF);
    return *this;
}

// Unlike int32, the high word comes first, though each word still has its low byte first:
// 0x00010002 becomes 01 00 02 00.
Bytes& Bytes::headerInt32(std::size_t at, std::int64_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    word(at, static_cast<int>(v >> 16));
    return word(at + 2, static_cast<int>(v & 0xFFFF));
}

// A length byte followed by the characters, without a terminator. The length is that of the whole
// value even when the buffer's end cuts the characters. The field's width is not known here: a
// longer value runs into the bytes behind it, where a field written later overwrites it.
Bytes& Bytes::text(std::size_t at, const std::string& value)
{
    byte(at, static_cast<unsigned>(value.size()));
    return raw(at + 1, value);
}

// A length word, then one word per character. The cast to unsigned char keeps a character such as
// 0xE4 from being sign-extended to 0xFFE4.
Bytes& Bytes::wideText(std::size_t at, const std::string& value)
{
    word(at, static_cast<int>(value.size()));
    for (std::size_t i = 0; i < value.size(); ++i)
        word(at + 2 * (i + 1), static_cast<unsigned char>(value[i]));
    return *this;
}

// Copies by length, so zero bytes inside a finished item are carried over too.
Bytes& Bytes::raw(std::size_t at, const std::string& value)
{
    for (std::size_t i = 0; i < value.size(); ++i)
        byte(at + i, static_cast<unsigned char>(value[i]));
    return *this;
}

namespace {

constexpr std::size_t kRecord = 2048;

// A negative header count means "take the vector's size". Zero counts as an override, so a header
// can state 0 although items follow.
int countOr(int header, std::size_t actual) { return header >= 0 ? header : static_cast<int>(actual); }

// Element records of one kind, floor(2048 / size) to a record.
void appendElements(std::string& out, const std::vector<Bytes>& items, std::size_t size)
{
    // Items do not cross records. For teachers of 110 bytes, 2048 / 110 gives 18 to a record; they
    // fill 1980 bytes and the last 68 stay unused.
    const std::size_t perRecord = kRecord / size;
    // Without items no record is written at all, unlike appendNames.
    for (std::size_t first = 0; first < items.size(); first += perRecord) {
        Bytes record;
        for (std::size_t k = first; k < std::min(items.size(), first + perRecord); ++k)
            record.raw((k - first) * size, items[k].str());
        out += record.str();
    }
}

// Names 1..n, 256 to a record, one record also for none.
void appendNames(std::string& out, const std::vector<std::string>& names)
{
    // Numbering starts at 1, so the first place of the first record stays unused. 255 names fit
    // into one record; with 256, n / 256 is 1 and a second record follows, with name 256 at its
    // start. Each place has 8 bytes, a length byte and up to 7 characters.
    const std::size_t n = names.size();
    for (std::size_t r = 0; r <= n / 256; ++r) {
        Bytes record;
        for (std::size_t i = 0; i < 256; ++i) {
            const std::size_t k = r * 256 + i;
            if (k >= 1 && k <= n)
                record.text(8 * i, names[k - 1]);
        }
        out += record.str();
    }
}

// One row of words per teacher, class or room, with as many whole rows to a record as fit. Slots
// count from 1 and so do the words: with 40 slots a record takes 2048 / 80 = 25 rows, and slot 1
// of the second row is word 41. Word 0 is never written.
void appendPerSlot(std::string& out, const SlotValues& values, int slots)
{
    // Also keeps the division below from dividing by zero.
    if (values.empty() || slots <= 0)
        return;
    const std::size_t perRecord = kRecord / (2 * static_cast<std::size_t>(slots));
    for (std::size_t first = 0; first < values.size(); first += perRecord) {
        Bytes record;
        for (std::size_t k = first; k < std::min(values.size(), first + perRecord); ++k) {
            const std::size_t j = k - first;
            for (int s = 1; s <= slots; ++s) {
                // A row may be shorter than the week; its missing slots are written as 0. Place 0
                // of a row is not used.
                const std::int16_t v = s < static_cast<int>(values[k].size()) ? values[k][s] : 0;
                record.word(2 * (j * slots + s), v); // word 1024 falls outside and is dropped
            }
        }
        out += record.str();
    }
}

// Writes the fields that both generations keep at the same offsets. Each Encode then adds its own
// from word 42 on, so a new common field must not touch the offsets used there.
void writeCommonHeader(Bytes& h, const CommonHeader& c, std::size_t teachers, std::size_t classes,
                       std::size_t subjects, std::size_t units, std::size_t rooms, std::size_t roomGroups,
                       std::size_t couplings, std::size_t labels)
{
    h.word(2, countOr(c.teachers, teachers))
        .word(4, countOr(c.classes, classes))
        .word(6, countOr(c.subjects, subjects))
        .word(8, countOr(c.units, units))
        .word(10, countOr(c.rooms, rooms))
        .word(12, countOr(c.roomGroups, roomGroups))
        .word(18, static_cast<int>(c.version))
        .word(22, c.maxDays)
        .word(24, c.maxPeriods)
        .word(26, c.maxMorning)
        .word(28, c.days)
        .word(30, c.periods)
        .word(34, c.slots)
        .word(36, c.morningSlots)
        .word(38, countOr(c.couplings, couplings))
        .word(40, countOr(c.labels, labels));
    if (c.marker)
        h.word(60, 67).word(62, 72).word(64, 65).word(66, 66);
    // Days count from 1: day 1 lies at 80, day 6 at 100. These masks need headerInt32, because
    // their high word comes first.
    for (int d = 1; d <= 6; ++d)
        h.headerInt32(80 + 4 * (d - 1), c.breaks[d]);
}

// One count byte and 16 room words make 33 bytes. Rooms count from 1, and the count is written as
// given, without comparing it with the rooms filled in.
Bytes roomGroupItem(const RoomGroup& g)
{
    Bytes item(33);
    item.byte(0, g.count);
    for (int i = 1; i <= 16; ++i)
        item.word(1 + 2 * (i - 1), g.rooms[i]);
    return item;
}

// Items of versions below 50 keep a 4-character short name in bytes 0-4 and the name in 5-24.
void writeNames(Bytes& item, const std::string& kuerzel, const std::string& name, bool oldShape)
{
    // The shape comes from the caller's flag, not from the header version, so a description of an
    // old version has to set both. The old short name has a length byte and 4 characters, which is
    // why the name starts at 5.
    if (oldShape) {
        item.text(0, kuerzel).text(5, name);
    } else {
        item.text(0, kuerzel).text(6, name);
    }
}

} // namespace

// The order of the sections is header, empty record, week, teachers, classes, subjects, rooms,
// units, room groups, coupling names and four per-slot tables. Labels and special hours follow
// only from the versions that have them.
std::string Encode(const Gen1File& f)
{
    const CommonHeader& c = f.header;
    Bytes h;
    writeCommonHeader(h, c, f.teachers.size(), f.classes.size(), f.subjects.size(), f.units.size(),
                      f.rooms.size(), f.roomGroups.size(), f.couplingNames.size(), f.labels.size());
    // The filter count is taken as given, since all 20 filters have a fixed place in the header:
    // 20 words each, the first at 120 and the last at 880.
    h.word(42, f.lastSpecialHour).word(44, static_cast<int>(f.timeFilterCount));
    for (int filter = 1; filter <= 20; ++filter)
        for (int b = 0; b < 20; ++b)
            h.word(120 + 40 * (filter - 1) + 2 * b, f.timeFilters[filter][b]);

    std::string out = h.str();
    out += Bytes().str(); // record 1

    // A day takes 24 words, 48 bytes, so slot numbers fill 2 to 289 and kinds start at 290. Names
    // have 10 bytes each: a length word and up to 4 wide characters.
    Bytes week;
    for (int d = 1; d <= 6; ++d) {
        for (int p = 1; p <= 24; ++p) {
            week.word(2 + 48 * (d - 1) + 2 * (p - 1), f.slotNumbers[d][p]);
            week.word(290 + 48 * (d - 1) + 2 * (p - 1), f.kinds[d][p]);
        }
        week.wideText(702 + 10 * (d - 1), f.dayNames[d]);
    }
    for (int p = 1; p <= 24; ++p)
        week.wideText(802 + 10 * (p - 1), f.periodNames[p]);
    out += week.str();

    // The list is reused for each kind, so it must be cleared before the next one is collected.
    std::vector<Bytes> items;
    for (const Gen1Teacher& t : f.teachers) {
        Bytes item(62);
        writeNames(item, t.kuerzel, t.name, f.oldItemShape);
        // Byte 26 shares two values: gap weight 3 and function 2 give 0x23. Byte 46 does the same
        // with the free days in the upper half. A lower value of 16 or more would spill into the
        // upper one.
        item.byte(26, t.gapWeight | (t.function << 4))
            .byte(27, t.doubleGapA)
            .byte(28, t.doubleGapB)
            .byte(29, t.blockWeight)
            .byte(30, t.spreadWeight)
            .byte(31, t.earlyWeight)
            .byte(32, t.lateWeight)
            .byte(33, t.rating)
            .byte(34, t.weeklyHours)
            .byte(35, t.placedHours)
            .byte(46, (t.freeDays << 4) | t.fixedFreeDay);
        items.push_back(item);
    }
    appendElements(out, items, 62);

    items.clear();
    for (const Gen1Class& k : f.classes) {
        Bytes item(50);
        writeNames(item, k.kuerzel, k.name, f.oldItemShape);
        // Byte 41 holds year level and flags together, so the flags must use bits the year level
        // leaves free.
        item.word(26, k.homeRoom)
            .word(28, k.leader)
            .byte(38, k.pupils)
            .byte(39, k.targetHours)
            .byte(40, k.placedHours)
            .byte(41, k.yearLevel | k.flags);
        items.push_back(item);
    }
    appendElements(out, items, 50);

    items.clear();
    for (const Gen1Subject& s : f.subjects) {
        Bytes item(42);
        writeNames(item, s.kuerzel, s.name, f.oldItemShape);
        item.text(26, s.printName).word(38, s.group).byte(40, s.roomGroup).byte(41, s.flags);
        items.push_back(item);
    }
    appendElements(out, items, 42);

    items.clear();
    for (const Gen1Room& r : f.rooms) {
        Bytes item(34);
        writeNames(item, r.kuerzel, r.name, f.oldItemShape);
        item.byte(28, r.seats).byte(29, r.useCode);
        items.push_back(item);
    }
    appendElements(out, items, 34);

    items.clear();
    for (const Gen1Unit& u : f.units) {
        Bytes item(25);
        // Byte 22 packs three values: minimum 1, maximum 2 and double bits 1 give 1 + 16 + 64 =
        // 0x51, so minimum and maximum must stay within 0 to 7. In byte 24 the top bit marks a
        // block, so 3 per day with a block is 0x83.
        item.word(0, u.teacher)
            .word(2, u.subject)
            .word(4, u.klass)
            .word(6, u.next)
            .byte(8, u.roomGroup)
            .byte(9, u.groupProtected ? 0x80 : 0)
            .word(10, u.coupling)
            .byte(12, u.flags)
            .byte(13, u.placed)
            .word(14, u.room)
            .word(16, u.label)
            .byte(20, u.hours)
            .byte(21, u.pupils)
            .byte(22, u.minDoubles | (u.maxDoubles << 3) | (u.doubleBits << 6))
            .byte(23, u.timeCode)
            .byte(24, u.maxPerDay | (u.block ? 0x80 : 0));
        items.push_back(item);
    }
    appendElements(out, items, 25);

    items.clear();
    for (const RoomGroup& g : f.roomGroups)
        items.push_back(roomGroupItem(g));
    appendElements(out, items, 33);

    appendNames(out, f.couplingNames);
    appendPerSlot(out, f.teacherPlans, c.slots);
    appendPerSlot(out, f.classPlans, c.slots);
    appendPerSlot(out, f.classFlags, c.slots);
    appendPerSlot(out, f.roomOccupants, c.slots);
    // The version has to be tested here, because appendNames writes a record even for an empty
    // list.
    if (c.version >= 45)
        appendNames(out, f.labels);
    // One record, written even without entries. It takes at most 32 entries of 30 bytes; further
    // ones are left out.
    if (c.version >= 50) {
        Bytes record;
        for (std::size_t i = 0; i < f.specialHours.size() && i < 32; ++i) {
            const Gen1SpecialHour& s = f.specialHours[i];
            record.text(30 * i, s.kuerzel).text(30 * i + 7, s.name).byte(30 * i + 28, s.flags);
        }
        out += record.str();
    }
    return out;
}

// Follows the first generation's order but splits the week over two records and puts the time
// filters into a record of their own. After the special hours come places, times, supervisions and
// person lists, and for later versions conditions and coupling data.
std::string Encode(const Gen2File& f)
{
    const CommonHeader& c = f.header;
    Bytes h;
    writeCommonHeader(h, c, f.teachers.size(), f.classes.size(), f.subjects.size(), f.units.size(),
                      f.rooms.size(), f.roomGroups.size(), f.couplingNames.size(), f.labels.size());
    // Most of these counts come straight from the vectors; only the condition count can be
    // overridden. The first title has 96 bytes up to the second, including its length byte.
    h.word(42, f.specialHourMax)
        .word(44, static_cast<int>(f.timeFilters.size()))
        .word(46, static_cast<int>(f.supervisions.size()))
        .word(48, static_cast<int>(f.personLists.size()))
        .word(50, static_cast<int>(f.places.size()))
        .word(52, static_cast<int>(f.times.size()))
        .word(54, countOr(f.conditionCount, f.conditions.size()))
        .word(68, f.caseFlag)
        .text(128, f.title1)
        .text(224, f.title2);

    std::string out = h.str();
    out += Bytes().str(); // record 1

    // The first record takes slot numbers, kinds and short names in 8-byte places, the second the
    // long names in 32-byte places. Day d starts at 32 * d, so the first 32 bytes stay unused.
    Bytes weekA, weekB;
    for (int d = 1; d <= 6; ++d) {
        for (int p = 1; p <= 24; ++p) {
            weekA.word(2 + 48 * (d - 1) + 2 * (p - 1), f.slotNumbers[d][p]);
            weekA.word(290 + 48 * (d - 1) + 2 * (p - 1), f.kinds[d][p]);
        }
        weekA.text(584 + 8 * (d - 1), f.dayShort[d]);
        weekB.text(32 * d, f.dayLong[d]);
    }
    for (int p = 1; p <= 24; ++p) {
        weekA.text(872 + 8 * (p - 1), f.periodShort[p]);
        weekB.text(288 + 32 * (p - 1), f.periodLong[p]);
    }
    out += weekA.str();
    out += weekB.str();

    // A filter is five 32-bit words, 20 bytes, so 100 filters fill 2000 bytes. The record is
    // written even when there are none.
    Bytes filters;
    for (std::size_t i = 0; i < f.timeFilters.size() && i < 100; ++i)
        for (int w = 0; w < 5; ++w)
            filters.int32(20 * i + 4 * w, f.timeFilters[i][w]);
    out += filters.str();

    std::vector<Bytes> items;
    for (const Gen2Teacher& t : f.teachers) {
        Bytes item(110);
        item.text(0, t.kuerzel)
            .text(6, t.printName)
            .text(14, t.name)
            .byte(55, t.gapWeight)
            .byte(56, t.doubleGapA)
            .byte(57, t.doubleGapB)
            .byte(58, t.blockWeight)
            .byte(59, t.spreadWeight)
            .byte(60, t.earlyWeight)
            .byte(61, t.lateWeight)
            .byte(62, t.weeklyHours)
            .byte(63, t.placedHours)
            .byte(64, t.maxGaps)
            .byte(65, t.maxSupervisions)
            .word(66, t.rating);
        // Ten words from 68 to 87, taken from places 1 to 10.
        for (int i = 1; i <= 10; ++i)
            item.word(68 + 2 * (i - 1), t.supervisions[i]);
        item.byte(88, t.freeDays)
            .byte(89, t.fixedFreeDays)
            .byte(92, t.targetHours)
            .byte(93, t.flags)
            .byte(94, t.upz)
            .byte(95, t.reductions)
            .byte(96, t.credits)
            .byte(97, t.actualDeputat)
            .word(100, t.function);
        items.push_back(item);
    }
    appendElements(out, items, 110);

    items.clear();
    for (const Gen2Class& k : f.classes) {
        // Year level and flags are separate here, and the flags are a word, so bits above 0xFF
        // fit.
        Bytes item(75);
        item.text(0, k.kuerzel)
            .text(6, k.printName)
            .text(14, k.name)
            .word(45, k.homeRoom)
            .word(47, k.leader)
            .byte(53, k.targetHours)
            .byte(54, k.schoolType)
            .word(57, k.leader2)
            .byte(61, k.pupils)
            .byte(62, k.weeklyHours)
            .byte(63, k.placedHours)
            .byte(64, k.yearLevel)
            .word(65, k.flags);
        items.push_back(item);
    }
    appendElements(out, items, 75);

    items.clear();
    for (const Gen2Subject& s : f.subjects) {
        Bytes item(60);
        item.text(0, s.kuerzel)
            .text(6, s.printName)
            .text(14, s.name)
            .word(45, s.teacherList)
            .byte(50, s.feature)
            .word(51, s.flags)
            .word(53, s.group)
            .byte(55, s.roomGroup)
            .int32(56, s.colour);
        items.push_back(item);
    }
    appendElements(out, items, 60);

    items.clear();
    for (const Gen2Room& r : f.rooms) {
        Bytes item(59);
        item.text(0, r.kuerzel)
            .text(6, r.printName)
            .text(14, r.name)
            .word(45, r.seats)
            .byte(47, r.fromYear)
            .byte(48, r.toYear)
            .byte(53, r.location)
            .byte(54, r.use);
        items.push_back(item);
    }
    appendElements(out, items, 59);

    items.clear();
    for (const Gen2Unit& u : f.units) {
        // Minimum and maximum of doubles have a byte each here, and the flags are a word. At 48
        // bytes, 42 units go into a record.
        Bytes item(48);
        item.word(0, u.teacher)
            .word(2, u.subject)
            .word(4, u.klass)
            .word(6, u.next)
            .word(8, u.coupling)
            .word(10, u.flags)
            .byte(12, u.roomGroup)
            .byte(13, u.roomCount)
            .byte(14, u.placed)
            .word(15, u.room)
            .word(17, u.subjectLabel)
            .word(19, u.teacherLabel)
            .word(21, u.classLabel)
            .word(23, u.timeSetting)
            .word(25, u.timeValue)
            .word(27, u.condition)
            .byte(29, u.poolByte)
            .byte(30, u.pupilSum)
            .word(31, u.supervised)
            .word(33, u.pupilList)
            .byte(41, u.hours)
            .byte(42, u.pupils)
            .byte(43, u.minDoubles)
            .byte(44, u.maxDoubles)
            .byte(45, u.placeFlags)
            .byte(46, u.blockSize)
            .byte(47, u.maxPerDay);
        items.push_back(item);
    }
    appendElements(out, items, 48);

    items.clear();
    for (const RoomGroup& g : f.roomGroups)
        items.push_back(roomGroupItem(g));
    appendElements(out, items, 33);

    appendNames(out, f.couplingNames);
    appendPerSlot(out, f.teacherPlans, c.slots);
    appendPerSlot(out, f.classPlans, c.slots);
    appendPerSlot(out, f.classFlags, c.slots);
    appendPerSlot(out, f.roomOccupants, c.slots);
    appendNames(out, f.labels);

    Bytes special;
    // Entry 48 is let in although only its first 32 bytes fit; Bytes drops the rest, including its
    // flags. An entry 49 would start at 2058, beyond the record.
    for (std::size_t i = 0; i < f.specialHours.size() && i <= 48; ++i) {
        const Gen2SpecialHour& s = f.specialHours[i];
        special.text(42 * i, s.kuerzel).text(42 * i + 7, s.name).word(42 * i + 38, s.flags);
    }
    out += special.str();

    items.clear();
    for (const Gen2Place& p : f.places) {
        Bytes item(33);
        item.text(0, p.name).byte(32, p.value);
        items.push_back(item);
    }
    appendElements(out, items, 33);

    items.clear();
    // Before 201 an item ends after the 32-byte name, so the writes to bytes 32 and 33 below fall
    // outside and vanish. The size also sets how many items share a record: 64 of the short ones,
    // 60 of the long ones.
    const std::size_t timeSize = c.version >= 201 ? 34 : 32;
    for (const Gen2Time& t : f.times) {
        Bytes item(timeSize);
        item.text(0, t.name).byte(32, t.position).byte(33, t.period);
        items.push_back(item);
    }
    appendElements(out, items, timeSize);

    items.clear();
    for (const Gen2Supervision& s : f.supervisions) {
        Bytes item(14);
        // The slot has a single byte and is written in the file's own numbering.
        item.word(0, s.place).word(2, s.time).word(4, s.teacher).byte(11, s.count).byte(12, s.position).byte(13, s.slot);
        items.push_back(item);
    }
    appendElements(out, items, 14);

    items.clear();
    for (const Gen2PersonList& l : f.personLists) {
        // One byte, one word and 64 words of 32 bits make 259 bytes, with room for 2048 member
        // bits; 7 lists fit into a record.
        Bytes item(259);
        item.byte(0, l.kind).word(1, l.value);
        for (int w = 0; w < 64; ++w)
            item.int32(3 + 4 * w, l.members[w]);
        items.push_back(item);
    }
    appendElements(out, items, 259);

    // Only the records depend on the version. The header's condition count is written in any case,
    // so an older file can state conditions it does not hold.
    if (c.version >= 2440) {
        items.clear();
        for (const Gen2Condition& b : f.conditions) {
            Bytes item(50);
            item.text(0, b.name).word(8, b.kind).int32(10, b.weight);
            for (int i = 0; i < 3; ++i)
                item.word(22 + 2 * i, b.working[i]);
            // Units are taken from places 1 to 6, while the working values above count from 0.
            for (int i = 1; i <= 6; ++i)
                item.word(28 + 2 * (i - 1), b.units[i]);
            items.push_back(item);
        }
        appendElements(out, items, 50);
    }
    // The entries carry no coupling number; they belong to the couplings by their order.
    if (c.version >= 2520) {
        items.clear();
        for (const Gen2CouplingData& k : f.couplingData) {
            Bytes item(8);
            item.int32(0, k.colour).int32(4, k.value);
            items.push_back(item);
        }
        appendElements(out, items, 8);
    }
    return out;
}

// Numbers all mornings of the week first, then all afternoons. With 5 days, 6 morning and 2
// afternoon periods, Tuesday period 1 gets 7 and Wednesday period 8 gets 30 + 2 * 2 + 2 = 36. Days
// and periods index from 1, so place 0 stays at its reset value.
void FillWeek(Week<std::uint8_t>& slots, Week<std::uint8_t>& kinds, int days, int morning, int afternoon,
              std::uint8_t afternoonKind)
{
    // Both tables are reset first, so nothing is left from an earlier call: cells without a lesson
    // end up with slot 0 and kind 128.
    for (auto& day : slots)
        day.fill(0);
    for (auto& day : kinds)
        day.fill(128);
    // The counter runs on through both loops, which is what places the afternoons behind the last
    // morning. Even 6 days of 24 periods give 144, which fits into a byte.
    int n = 0;
    for (int d = 1; d <= days; ++d)
        for (int p = 1; p <= morning; ++p) {
            slots[d][p] = static_cast<std::uint8_t>(++n);
            kinds[d][p] = 1;
        }
    for (int d = 1; d <= days; ++d)
        for (int p = morning + 1; p <= morning + afternoon; ++p) {
            slots[d][p] = static_cast<std::uint8_t>(++n);
            kinds[d][p] = afternoonKind;
        }
}

} // namespace binary_plan_encoder
