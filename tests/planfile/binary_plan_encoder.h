#pragma once
// Writes binary plan files of both generations from a description of their content, record
// by record as the old programs laid them out. Only the tests use it: the programs read these
// files but never write them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace binary_plan_encoder {

// Bytes of one record or item under construction; numbers little-endian.
class Bytes {
public:
    explicit Bytes(std::size_t size = 2048) : m_data(size, '\0') {}
    Bytes& byte(std::size_t at, unsigned value);
    Bytes& word(std::size_t at, int value);
    Bytes& int32(std::size_t at, std::int64_t value);
    // The header's form: high word first.
    Bytes& headerInt32(std::size_t at, std::int64_t value);
    // Length byte and characters; the caller keeps the text within its field.
    Bytes& text(std::size_t at, const std::string& value);
    // One character in the low byte of each word.
    Bytes& wideText(std::size_t at, const std::string& value);
    Bytes& raw(std::size_t at, const std::string& value);
    const std::string& str() const { return m_data; }
    std::string& data() { return m_data; }

private:
    std::string m_data;
};

// Per (day, period): [1..6][1..24].
template <class T>
using Week = std::array<std::array<T, 25>, 7>;
// Per item, per slot 1..S (element 0 unused).
using SlotValues = std::vector<std::vector<std::int16_t>>;

// Header fields that both generations share. The marker and the maxima 6, 24, 7 are
// written unless a test changes them.
struct CommonHeader {
    unsigned version = 0;
    int maxDays = 6, maxPeriods = 24, maxMorning = 7;
    int days = 5, periods = 8, slots = 0, morningSlots = 0;
    std::array<std::int64_t, 7> breaks{}; // [1..6]
    bool marker = true;
    // Counts written into the header; -1 takes the size of the item list.
    int teachers = -1, classes = -1, subjects = -1, units = -1, rooms = -1, roomGroups = -1;
    int couplings = -1, labels = -1;
};

struct RoomGroup {
    unsigned count = 0;
    std::array<int, 17> rooms{}; // [1..16]
};

// ---- first generation (versions 41 to 199) ----

struct Gen1Teacher {
    std::string kuerzel, name;
    unsigned gapWeight = 0, function = 0, doubleGapA = 0, doubleGapB = 0, blockWeight = 0,
             spreadWeight = 0, earlyWeight = 0, lateWeight = 0, rating = 0, weeklyHours = 0,
             placedHours = 0, freeDays = 0, fixedFreeDay = 0;
};
struct Gen1Class {
    std::string kuerzel, name;
    int homeRoom = 0, leader = 0;
    unsigned pupils = 0, targetHours = 0, placedHours = 0, yearLevel = 0, flags = 0; // flags: bits 5-7
};
struct Gen1Subject {
    std::string kuerzel, name, printName;
    int group = 0;
    unsigned roomGroup = 0, flags = 0;
};
struct Gen1Room {
    std::string kuerzel, name;
    unsigned seats = 0, useCode = 0;
};
struct Gen1Unit {
    int teacher = 0, subject = 0, klass = 0, next = 0, coupling = 0, room = 0, label = 0;
    unsigned roomGroup = 0, flags = 0, placed = 0, hours = 0, pupils = 0;
    bool groupProtected = false; // bit 7 of byte 9
    unsigned minDoubles = 0, maxDoubles = 0, doubleBits = 0; // byte 22: bits 0-2, 3-5, 6-7
    unsigned timeCode = 0, maxPerDay = 0;
    bool block = false; // bit 7 of byte 24
};
struct Gen1SpecialHour {
    std::string kuerzel, name;
    unsigned flags = 0;
};

struct Gen1File {
    CommonHeader header;
    int lastSpecialHour = 13;
    unsigned timeFilterCount = 0;
    std::array<std::array<std::uint8_t, 20>, 21> timeFilters{}; // [1..20], bytes of the slot set
    Week<std::uint8_t> slotNumbers{}, kinds{};
    std::array<std::string, 7> dayNames{};
    std::array<std::string, 25> periodNames{};
    std::vector<Gen1Teacher> teachers;
    std::vector<Gen1Class> classes;
    std::vector<Gen1Subject> subjects;
    std::vector<Gen1Room> rooms;
    std::vector<Gen1Unit> units;
    std::vector<RoomGroup> roomGroups;
    std::vector<std::string> couplingNames; // couplings 1..n
    SlotValues teacherPlans, classPlans, classFlags, roomOccupants;
    std::vector<std::string> labels; // labels 1..n
    std::vector<Gen1SpecialHour> specialHours; // entries 0..31
    // Writes items of versions below 50 in their older shape (short name of 4 characters).
    bool oldItemShape = false;
};

std::string Encode(const Gen1File& file);

// ---- second generation (versions 200 and up) ----

struct Gen2Teacher {
    std::string kuerzel, printName, name;
    unsigned gapWeight = 0, doubleGapA = 0, doubleGapB = 0, blockWeight = 0, spreadWeight = 0,
             earlyWeight = 0, lateWeight = 0, weeklyHours = 0, placedHours = 0, maxGaps = 0,
             maxSupervisions = 0;
    int rating = 0;
    std::array<int, 11> supervisions{}; // [1..10]
    unsigned freeDays = 0, fixedFreeDays = 0, targetHours = 0, flags = 0, upz = 0,
             reductions = 0, credits = 0, actualDeputat = 0;
    int function = 0;
};
struct Gen2Class {
    std::string kuerzel, printName, name;
    int homeRoom = 0, leader = 0, leader2 = 0;
    unsigned targetHours = 0, schoolType = 0, pupils = 0, weeklyHours = 0, placedHours = 0,
             yearLevel = 0;
    int flags = 0;
};
struct Gen2Subject {
    std::string kuerzel, printName, name;
    int teacherList = 0, flags = 0, group = 0;
    unsigned feature = 0, roomGroup = 0;
    std::int64_t colour = 0;
};
struct Gen2Room {
    std::string kuerzel, printName, name;
    int seats = 0;
    unsigned fromYear = 0, toYear = 0, location = 0, use = 0;
};
struct Gen2Unit {
    int teacher = 0, subject = 0, klass = 0, next = 0, coupling = 0, flags = 0, room = 0;
    int subjectLabel = 0, teacherLabel = 0, classLabel = 0;
    int timeSetting = 0, timeValue = 0, condition = 0, supervised = 0, pupilList = 0;
    unsigned roomGroup = 0, roomCount = 0, placed = 0, poolByte = 0, pupilSum = 0, hours = 0,
             pupils = 0, minDoubles = 0, maxDoubles = 0, placeFlags = 0, blockSize = 0,
             maxPerDay = 0;
};
struct Gen2SpecialHour {
    std::string kuerzel, name;
    int flags = 0;
};
struct Gen2Place {
    std::string name;
    unsigned value = 0;
};
struct Gen2Time {
    std::string name;
    unsigned position = 0, period = 0;
};
struct Gen2Supervision {
    int place = 0, time = 0, teacher = 0;
    unsigned count = 0, position = 0, slot = 0;
};
struct Gen2PersonList {
    unsigned kind = 0;
    int value = 0;
    std::array<std::uint32_t, 64> members{};
};
struct Gen2Condition {
    std::string name;
    int kind = 0;
    std::int64_t weight = 0;
    std::array<int, 3> working{};
    std::array<int, 7> units{}; // [1..6]
};
struct Gen2CouplingData {
    std::int64_t colour = 0, value = 0;
};

struct Gen2File {
    CommonHeader header;
    int specialHourMax = 20;
    int caseFlag = 0;
    std::string title1, title2;
    std::vector<std::array<std::uint32_t, 5>> timeFilters; // filters 1..n
    Week<std::uint8_t> slotNumbers{}, kinds{};
    std::array<std::string, 7> dayShort{}, dayLong{};
    std::array<std::string, 25> periodShort{}, periodLong{};
    std::vector<Gen2Teacher> teachers;
    std::vector<Gen2Class> classes;
    std::vector<Gen2Subject> subjects;
    std::vector<Gen2Room> rooms;
    std::vector<Gen2Unit> units;
    std::vector<RoomGroup> roomGroups;
    std::vector<std::string> couplingNames;
    SlotValues teacherPlans, classPlans, classFlags, roomOccupants;
    std::vector<std::string> labels;
    std::vector<Gen2SpecialHour> specialHours; // entries 0..48 (48 is cut by the record end)
    std::vector<Gen2Place> places;
    std::vector<Gen2Time> times;
    std::vector<Gen2Supervision> supervisions;
    std::vector<Gen2PersonList> personLists;
    std::vector<Gen2Condition> conditions;     // written from version 2440
    std::vector<Gen2CouplingData> couplingData; // written from version 2520
    int conditionCount = -1; // header count; -1 takes the list size
};

std::string Encode(const Gen2File& file);

// The slot numbers of a week in which every day has `morning` morning and `afternoon`
// afternoon periods: morning periods first, day by day, then the afternoons.
void FillWeek(Week<std::uint8_t>& slots, Week<std::uint8_t>& kinds, int days, int morning, int afternoon,
              std::uint8_t afternoonKind = 2);

} // namespace binary_plan_encoder
