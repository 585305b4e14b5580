/*
 * Describes one small school in tables and turns it into three forms: the content of a
 * first-generation file, that of a second-generation file, and the plan a reader should make of
 * either. The tables refer to each other by item numbers that count from 1 in list order, so
 * inserting or moving a row changes what other rows mean. Gen1 and Gen2 number slots day by day
 * through FileSlot, while BuildExpectedPlan asks the plan for its own slot numbers. A changed
 * value has to stay consistent across all three forms, including the constants written directly in
 * the functions.
 */
#include "binary_sample_school.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/record_defaults.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <vector>

namespace binary_sample_school {

using namespace binary_plan_encoder;

namespace {

// Texts in Windows-1252; the first-generation file holds the DOS form.
struct Teacher {
    std::string kuerzel, kuerzelDos, name, nameDos;
    unsigned hours;
};
struct Class {
    std::string kuerzel, name;
    // Item numbers from 1; class 6a has 0 in room and so refers to no room.
    int room, leader;
    unsigned hours, yearLevel, flags;
};
struct Subject {
    std::string kuerzel, name, printName;
    unsigned roomGroup;
};
struct Room {
    std::string kuerzel, name;
    unsigned seats, use, location;
};
struct Unit {
    // next links the units of a coupling into a ring: 3 points to 5 and 5 back to 3. An uncoupled
    // unit points to itself and has coupling 0.
    int teacher, subject, klass, next, coupling, room, label;
    unsigned hours, pupils, minDoubles, maxDoubles, maxPerDay, roomGroup;
    // States the same rule as timeSetting and timeValue in the first generation's single code: 231
    // has to arrive as setting 1 with value 0, and 190 as setting 256 with value 31. It is ignored
    // for setting 512, where Gen1 writes the slot number instead.
    unsigned gen1TimeCode;
    int timeSetting, timeValueDay, timeValuePeriod, timeValue; // a fixed slot is given by day and period
};
struct Entry {
    // A positive value is a unit number in the teacher and class entries, but a teacher number in
    // the room entries. Negative values are special hours in all of them.
    int item, day, period, value; // value in the plan's special-hour numbering
};

// The first teacher checks the code page conversion: the capital umlaut is DC here and 9A in the
// DOS form, the small one FC and 81. A hex escape takes in every hex digit that follows it, so the
// next letter must not be one of 0-9 or A-F.
const std::vector<Teacher> kTeachers = {
    {"M\xDCL", "M\x9AL", "M\xFCller", "M\x81ller", 4},
    {"SCH", "SCH", "Schmidt", "Schmidt", 5},
    {"BAU", "BAU", "Bauer", "Bauer", 4},
};
// The hours follow from the units: 5b has 3 from unit 2 and 2 from unit 4, which makes 5. Class 6a
// has only 2, because its units 3 and 5 are coupled and take place at the same time.
const std::vector<Class> kClasses = {
    {"5a", "Klasse 5a", 1, 1, 4, 5, 0},
    {"5b", "Klasse 5b", 2, 2, 5, 5, 0},
    {"6a", "Klasse 6a", 0, 3, 2, 6, 0x40},
};
const std::vector<Subject> kSubjects = {
    {"M", "Mathematik", "Ma", 0},
    {"D", "Deutsch", "De", 0},
    {"PH", "Physik", "Ph", 1},
};
const std::vector<Room> kRooms = {
    {"R101", "Raum 101", 30, 4, 1},
    {"PHS", "Physiksaal", 28, 4, 0},
};
// Units 3 and 5 form coupling 1; unit 4 is fixed at Tuesday period 3.
const std::vector<Unit> kUnits = {
    {1, 1, 1, 1, 0, 1, 1, 4, 25, 1, 2, 2, 0, 231, 1, 0, 0, 0},
    {2, 2, 2, 2, 0, 0, 0, 3, 27, 0, 0, 1, 0, 190, 256, 0, 0, 31},
    {3, 3, 3, 5, 1, 0, 0, 2, 14, 1, 1, 1, 1, 0, 0, 0, 0, 0},
    {3, 1, 2, 4, 0, 0, 0, 2, 26, 0, 0, 1, 0, 0, 512, 2, 3, 0},
    {2, 2, 3, 3, 1, 0, 0, 2, 12, 1, 1, 1, 0, 0, 0, 0, 0, 0},
};
const std::string kLabel = "Mathe";
const std::string kCouplingName = "K6a";

// The entries of each unit must add up to its hours, since they also supply the placed count: unit
// 1 appears four times and has 4 hours. The coupled units 3 and 5 share Monday periods 3 and 4,
// each with its own teacher.
const std::vector<Entry> kTeacherEntries = {
    {1, 1, 1, 1}, {1, 1, 2, 1}, {1, 3, 3, 1}, {1, 4, 7, 1}, {1, 4, 5, -21}, {1, 5, 8, -1},
    {2, 2, 1, 2}, {2, 2, 2, 2}, {2, 5, 4, 2}, {2, 1, 3, 5}, {2, 1, 4, 5}, {2, 3, 5, -4},
    {3, 1, 3, 3}, {3, 1, 4, 3}, {3, 2, 3, 4}, {3, 3, 1, 4},
};
// A coupled lesson is entered once for the class, under unit 3; unit 5 does not appear here.
const std::vector<Entry> kClassEntries = {
    {1, 1, 1, 1}, {1, 1, 2, 1}, {1, 3, 3, 1}, {1, 4, 7, 1}, {2, 2, 1, 2}, {2, 2, 2, 2},
    {2, 5, 4, 2}, {2, 2, 3, 4}, {2, 3, 1, 4}, {3, 1, 3, 3}, {3, 1, 4, 3},
};
// Teacher 1 is in room 1 at the times of unit 1, which names that room. Teacher 3 is in room 2 at
// the times of unit 3, which gets it through room group 1.
const std::vector<Entry> kRoomEntries = {
    {1, 1, 1, 1}, {1, 1, 2, 1}, {1, 3, 3, 1}, {1, 4, 7, 1}, {1, 5, 6, -1}, {2, 1, 3, 3}, {2, 1, 4, 3},
};
const std::vector<std::pair<int, int>> kFilterSlots = {{1, 1}, {1, 2}};

// Element 0 is a filler, so that day numbers from 1 can index both arrays directly.
const char* const kDayShort[] = {"", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
const char* const kDayLong[] = {"", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};

// Counts in the teacher entries rather than the class entries, where unit 5 would come out as 0.
// Units are numbered from 1, so callers with a list index pass i + 1.
unsigned placedCount(int unit)
{
    unsigned n = 0;
    for (const Entry& e : kTeacherEntries)
        n += e.value == unit;
    // For unit 2 this gives 3: Tuesday periods 1 and 2 and Friday period 4.
    return n;
}

// The first generation's special-hour numbers of 14 and up lie seven below the plan's.
int gen1Value(int value) { return value <= -21 ? value + 7 : value; }

// Makes one row per item with element 0 unused, as SlotValues requires. Slots without an entry
// stay 0, and an empty entry list gives rows of zeros. The item numbers must lie in 1..items,
// because they index the rows unchecked.
SlotValues fileValues(const std::vector<Entry>& entries, std::size_t items, bool gen1)
{
    SlotValues values(items, std::vector<std::int16_t>(kDays * kPeriods + 1, 0));
    for (const Entry& e : entries)
        values[e.item - 1][FileSlot(e.day, e.period)] = static_cast<std::int16_t>(gen1 ? gen1Value(e.value) : e.value);
    return values;
}

void fillCommonHeader(CommonHeader& h, unsigned version)
{
    h.version = version;
    h.days = kDays;
    h.periods = kPeriods;
    // The slot counts assume that every day has the same number of periods and of morning periods.
    // The item counts keep their default of -1, so the encoder takes them from the lists.
    h.slots = kDays * kPeriods;
    h.morningSlots = kDays * kMorning;
    for (int d = 1; d <= kDays; ++d)
        h.breaks[d] = kBreaks;
}

// Day by day numbering, the file's own.
void fillWeek(Week<std::uint8_t>& slots, Week<std::uint8_t>& kinds)
{
    // Periods outside the school week keep 128, the kind BuildExpectedPlan also expects for them;
    // their slot numbers stay 0.
    for (auto& day : kinds)
        day.fill(128);
    for (int d = 1; d <= kDays; ++d)
        for (int p = 1; p <= kPeriods; ++p) {
            slots[d][p] = static_cast<std::uint8_t>(FileSlot(d, p));
            kinds[d][p] = p <= kMorning ? 1 : 2;
        }
}

} // namespace

// Slots count from 1 without gaps. With eight periods a day, Tuesday period 3 is (2 - 1) * 8 + 3 =
// 11.
int FileSlot(int day, int period) { return (day - 1) * kPeriods + period; }

// Writes the school in the first generation's terms: DOS texts, its own special-hour numbers and
// packed codes. Settings that this form has no field for are left out here, yet BuildExpectedPlan
// still expects values for many of them.
Gen1File Gen1(unsigned version)
{
    Gen1File f;
    fillCommonHeader(f.header, version);
    fillWeek(f.slotNumbers, f.kinds);
    // All six days get a name, even those beyond the school week. Only the short form exists here,
    // while the expected plan has the long names too.
    for (int d = 1; d <= 6; ++d)
        f.dayNames[d] = kDayShort[d];
    for (int p = 1; p <= kPeriods; ++p)
        f.periodNames[p] = std::to_string(p);

    for (std::size_t i = 0; i < kTeachers.size(); ++i) {
        const Teacher& t = kTeachers[i];
        Gen1Teacher g;
        g.kuerzel = t.kuerzelDos;
        g.name = t.nameDos;
        g.gapWeight = 3;
        g.function = 1;
        // The two values become one signed weight in the plan: A = 0 and B = 1 are expected as -1.
        g.doubleGapA = 0;
        g.doubleGapB = 1;
        g.blockWeight = 1;
        g.spreadWeight = 2;
        g.lateWeight = 1;
        g.rating = 17;
        g.weeklyHours = t.hours;
        g.placedHours = t.hours;
        g.freeDays = 1;
        // A day number here, but a bit mask in the plan: day 2 is expected as 1 << 2 = 4, the
        // value Gen2 writes directly.
        g.fixedFreeDay = 2;
        f.teachers.push_back(g);
    }
    // Filled by position, so a change in the field order of Gen1Class would move numbers into the
    // wrong fields without an error. The same holds for the subjects and rooms below.
    for (const Class& k : kClasses)
        f.classes.push_back({k.kuerzel, k.name, k.room, k.leader, 32, k.hours, k.hours, k.yearLevel, k.flags});
    for (const Subject& s : kSubjects)
        f.subjects.push_back({s.kuerzel, s.name, s.printName, 0, s.roomGroup, 1});
    // Use and location share one code: use 4 contributes 20 and the location is added, so R101
    // gets 21 and PHS 20. The reader has to split them again.
    for (const Room& r : kRooms)
        f.rooms.push_back({r.kuerzel, r.name, r.seats, (r.use == 4 ? 20 : 0) + r.location});
    for (std::size_t i = 0; i < kUnits.size(); ++i) {
        const Unit& u = kUnits[i];
        Gen1Unit g;
        g.teacher = u.teacher;
        g.subject = u.subject;
        g.klass = u.klass;
        g.next = u.next;
        g.coupling = u.coupling;
        g.room = u.room;
        g.label = u.label;
        g.roomGroup = u.roomGroup;
        g.placed = placedCount(static_cast<int>(i + 1));
        g.hours = u.hours;
        g.pupils = u.pupils;
        g.minDoubles = u.minDoubles;
        g.maxDoubles = u.maxDoubles;
        g.maxPerDay = u.maxPerDay;
        // A fixed slot is written as its file slot number, 11 for unit 4 with eight periods a day;
        // other units take their code from the table.
        g.timeCode = u.timeSetting == 512 ? static_cast<unsigned>(FileSlot(u.timeValueDay, u.timeValuePeriod))
                                           : u.gen1TimeCode;
        f.units.push_back(g);
    }
    // Group 1, which the physics subject and unit 3 refer to, holds room 2 alone. The rooms array
    // counts from 1.
    RoomGroup group;
    group.count = 1;
    group.rooms[1] = 2;
    f.roomGroups.push_back(group);
    f.couplingNames = {kCouplingName};
    f.teacherPlans = fileValues(kTeacherEntries, kTeachers.size(), true);
    f.classPlans = fileValues(kClassEntries, kClasses.size(), true);
    // No class flags are set, but the grid still needs a row of zeros for each class.
    f.classFlags = fileValues({}, kClasses.size(), true);
    f.roomOccupants = fileValues(kRoomEntries, kRooms.size(), true);
    f.labels = {kLabel};

    f.lastSpecialHour = 14;
    // Entries run from 0 to lastSpecialHour inclusive, hence 15 of them. Entry 14 becomes number
    // 21 in the plan, which is why gen1Value turns -21 into -14.
    f.specialHours.resize(15);
    f.specialHours[9].name = "Seminarsitzung";
    f.specialHours[12].name = "Verf\x81gungsstunde";
    f.specialHours[13].name = "Mittagspause";
    f.specialHours[14] = {"Konf", "Konferenz", 2};

    f.timeFilterCount = 1;
    for (const auto& [d, p] : kFilterSlots) {
        // The slot set holds bit s % 8 of byte s / 8. Slots 1 and 2 therefore both fall into byte
        // 0 and give 6; bit 0 stays unused because slots count from 1.
        const int s = FileSlot(d, p);
        f.timeFilters[1][s / 8] |= static_cast<std::uint8_t>(1u << (s % 8));
    }
    return f;
}

// Writes the same school with Windows-1252 texts and the plan's own special-hour numbers. Where
// the first generation has no field, the values here match what its reader is expected to fill in,
// so that one expected plan can largely serve both.
Gen2File Gen2(unsigned version)
{
    Gen2File f;
    fillCommonHeader(f.header, version);
    fillWeek(f.slotNumbers, f.kinds);
    for (int d = 1; d <= 6; ++d) {
        f.dayShort[d] = kDayShort[d];
        f.dayLong[d] = kDayLong[d];
    }
    for (int p = 1; p <= kPeriods; ++p)
        f.periodShort[p] = f.periodLong[p] = std::to_string(p);
    f.title1 = "Schuljahr 2024/25";

    for (const Teacher& t : kTeachers) {
        Gen2Teacher g;
        g.kuerzel = t.kuerzel;
        g.printName = t.kuerzel;
        g.name = t.name;
        g.gapWeight = 3;
        g.doubleGapA = 0;
        g.doubleGapB = 1;
        g.blockWeight = 1;
        g.spreadWeight = 2;
        g.lateWeight = 1;
        g.rating = 17;
        g.weeklyHours = t.hours;
        g.placedHours = t.hours;
        // This limit, the one for supervisions and upz below are expected as 6, 3 and 23 for both
        // generations, though Gen1 cannot write them.
        g.maxGaps = 6;
        g.maxSupervisions = 3;
        g.freeDays = 1;
        g.fixedFreeDays = 4;
        g.targetHours = t.hours;
        g.upz = 23;
        g.function = 1;
        f.teachers.push_back(g);
    }
    for (const Class& k : kClasses) {
        Gen2Class g;
        g.kuerzel = g.printName = k.kuerzel;
        g.name = k.name;
        g.homeRoom = k.room;
        g.leader = k.leader;
        g.targetHours = g.weeklyHours = g.placedHours = k.hours;
        g.pupils = 32;
        g.yearLevel = k.yearLevel;
        g.flags = static_cast<int>(k.flags);
        f.classes.push_back(g);
    }
    for (const Subject& s : kSubjects) {
        Gen2Subject g;
        g.kuerzel = s.kuerzel;
        g.printName = s.printName;
        g.name = s.name;
        g.flags = 1;
        g.roomGroup = s.roomGroup;
        f.subjects.push_back(g);
    }
    for (const Room& r : kRooms) {
        Gen2Room g;
        g.kuerzel = g.printName = r.kuerzel;
        g.name = r.name;
        g.seats = static_cast<int>(r.seats);
        // The year range 1 to 255 is also expected for first-generation rooms, which have no such
        // fields.
        g.fromYear = 1;
        g.toYear = 255;
        g.location = r.location;
        g.use = r.use;
        f.rooms.push_back(g);
    }
    for (std::size_t i = 0; i < kUnits.size(); ++i) {
        const Unit& u = kUnits[i];
        Gen2Unit g;
        g.teacher = u.teacher;
        g.subject = u.subject;
        g.klass = u.klass;
        g.next = u.next;
        g.coupling = u.coupling;
        g.room = u.room;
        g.subjectLabel = u.label;
        g.roomGroup = u.roomGroup;
        g.roomCount = u.hours;
        g.placed = placedCount(static_cast<int>(i + 1));
        g.pupilSum = g.pupils = u.pupils;
        g.hours = u.hours;
        g.minDoubles = u.minDoubles;
        g.maxDoubles = u.maxDoubles;
        g.maxPerDay = u.maxPerDay;
        // True when the required double periods use up all hours: units 3 and 5 have one double
        // and 2 hours. Unit 1 has one double but 4 hours, so it is false there.
        const bool doublesOnly = 2 * u.minDoubles == u.hours;
        g.placeFlags = doublesOnly ? 4 : 0;
        g.blockSize = doublesOnly ? 2 : 1;
        g.timeSetting = u.timeSetting;
        // The fixed slot is in the file's numbering; the reader has to translate it to the plan's,
        // as BuildExpectedPlan does through slotAt.
        g.timeValue = u.timeSetting == 512 ? FileSlot(u.timeValueDay, u.timeValuePeriod) : u.timeValue;
        f.units.push_back(g);
    }
    RoomGroup group;
    group.count = 1;
    group.rooms[1] = 2;
    f.roomGroups.push_back(group);
    f.couplingNames = {kCouplingName};
    // One entry for the one coupling, parallel to couplingNames. This block is written from
    // version 2520 on.
    f.couplingData = {{0, 0}};
    f.teacherPlans = fileValues(kTeacherEntries, kTeachers.size(), false);
    f.classPlans = fileValues(kClassEntries, kClasses.size(), false);
    f.classFlags = fileValues({}, kClasses.size(), false);
    f.roomOccupants = fileValues(kRoomEntries, kRooms.size(), false);
    f.labels = {kLabel};

    // The special-hour table as a fresh plan holds it, and a conference as number 21.
    korva::tdaten2 defaults;
    f.specialHourMax = 21;
    // Entries 0 to 20 come first so that the conference pushed after them lands at index 21, the
    // number that -21 in the entries refers to.
    for (int i = 0; i <= 20; ++i) {
        const korva::TSonderstunde& s = defaults.Sonderstunden[i];
        f.specialHours.push_back({s.Kuerzel.str(), s.Name.str(), s.Flags});
    }
    f.specialHours.push_back({"Konf", "Konferenz", 2});

    std::array<std::uint32_t, 5> filter{};
    for (const auto& [d, p] : kFilterSlots) {
        // The same set as in the first generation, but in 32-bit words: slots 1 and 2 are bits 1
        // and 2 of word 0.
        const int s = FileSlot(d, p);
        filter[s / 32] |= 1u << (s % 32);
    }
    f.timeFilters.push_back(filter);
    return f;
}

// Sets the plan's fields directly, without using any reader, so that it can serve as an
// independent expectation. InitPlanData comes first because the tests pass the same plan again for
// the second generation. The gen1 branches hold the differences that come from what the older file
// can express.
void BuildExpectedPlan(korva::tdaten2& plan, int generation)
{
    using namespace korva;
    const bool gen1 = generation == 1;
    InitPlanData(plan);

    // The kinds have to be in place before RenumberSlots, and the slot lookups further down rely
    // on the resulting numbers.
    for (int d = 1; d <= 6; ++d)
        for (int p = 1; p <= 24; ++p)
            plan.Stundenart[d][p] = d <= kDays && p <= kPeriods ? (p <= kMorning ? 1 : 2) : 128;
    RenumberSlots(plan);
    for (int d = 1; d <= 6; ++d) {
        plan.Tage[d].Kuerzel = kDayShort[d];
        plan.Tage[d].Name = kDayLong[d];
        plan.Tage[d].Pausen = d <= kDays ? kBreaks : 0;
    }
    // The old reader leaves the default 7 on days after the file's last day.
    if (gen1)
        plan.Tage[6].Vormittagsende = 7;
    for (int p = 1; p <= 24; ++p) {
        const std::string name = p <= kPeriods ? std::to_string(p) : std::string();
        plan.Stunden[p].Kuerzel = name;
        plan.Stunden[p].Name = name;
    }
    if (!gen1) {
        // 45 minutes a period; breaks before periods 3 and 5 only.
        const std::uint16_t begins[] = {0, 480, 525, 585, 630, 690, 735, 780, 825};
        std::uint16_t begin = 0;
        for (int p = 1; p <= 24; ++p) {
            // After the last school period each period starts where the one before ended: period 9
            // at 825 + 45 = 870. First-generation plans keep the times set by InitPlanData, since
            // their file has none.
            begin = p <= kPeriods ? begins[p] : static_cast<std::uint16_t>(begin + 45);
            plan.Stunden[p].Beginn = begin;
            plan.Stunden[p].Ende = static_cast<std::uint16_t>(begin + 45);
        }
        plan.PlanTitel1 = "Schuljahr 2024/25";
    }

    plan.Sonderstunden[21] = {"Konf", "Konferenz", 2};
    plan.SonderstundenMax = 21;
    if (gen1) {
        // Gen1 names only entries 9, 12 and 13, besides the conference. The names at 1 to 8 are
        // expected although the file leaves them empty, and entry 12 must come out converted from
        // the DOS form.
        const char* names[] = {"",           "------------", "************", "++blockiert+", "Sprechstunde",
                               "Pr\xE4senz     ", "Personalrat ",  "Direktorat",   "Freier Tag  ", "Seminarsitzung",
                               "",           "",             "Verf\xFCgungsstunde", "Mittagspause"};
        for (int i = 0; i <= 13; ++i)
            plan.Sonderstunden[i].Name = names[i];
    }

    // Gives the plan's slot number, which can differ from FileSlot for the same day and period.
    // Everything stored by slot below goes through it.
    auto slot = [&](int d, int p) { return plan.slotAt(d, p); };

    for (std::size_t i = 1; i <= kTeachers.size(); ++i) {
        const Teacher& src = kTeachers[i - 1];
        AllocTeacher(plan, i);
        plan.LehrerZahl = static_cast<std::uint16_t>(i);
        InitTeacher(plan, i);
        TLehrer& t = *plan.Lehrer[i];
        t.Kuerzel = t.Planname = src.kuerzel;
        t.Name = src.name;
        t.Lueckengewicht = 3;
        t.Funktion = 1;
        t.Doppellueckengewicht = -1;
        t.Blockgewicht = 1;
        t.Verteilungsgewicht = 2;
        t.Spaetgewicht = 1;
        t.Planbewertung = 17;
        t.Wochenstunden = t.SollStunden = t.VerplanteStunden = static_cast<std::uint16_t>(src.hours);
        t.FreieTage = 1;
        t.FesteFreieTage = 4;
        t.UPZ = 23;
        t.MaxHohlstunden = 6;
        t.MaxAufsichten = 3;
        t.Flags = 0;
    }
    for (const Entry& e : kTeacherEntries)
        plan.Lehrer[e.item]->Plan[slot(e.day, e.period)] = static_cast<std::int16_t>(e.value);

    for (std::size_t i = 1; i <= kClasses.size(); ++i) {
        const Class& src = kClasses[i - 1];
        AllocClass(plan, i);
        plan.KlassenZahl = static_cast<std::uint16_t>(i);
        InitClass(plan, i);
        tkla2& k = *plan.Klassen[i];
        k.Kuerzel = k.Planname = src.kuerzel;
        k.Langname = src.name;
        k.Klassenraum = static_cast<std::uint16_t>(src.room);
        k.Klassenleiter = static_cast<std::uint16_t>(src.leader);
        k.Schuelerzahl = 32;
        k.Zieldeputat = k.Wochenstunden = k.VerplanteStunden = static_cast<std::uint16_t>(src.hours);
        k.Jahrgangsstufe = static_cast<std::uint16_t>(src.yearLevel);
        k.Klassenflags = static_cast<std::uint16_t>(src.flags);
        k.MaxNachmittage = gen1 ? 0 : 1;
        // Clears whatever InitClass left in the class plan, so that only the entries below are
        // occupied.
        std::fill(k.Plan.begin(), k.Plan.end(), kEintragFrei);
    }
    for (const Entry& e : kClassEntries)
        plan.Klassen[e.item]->Plan[slot(e.day, e.period)] = static_cast<std::int16_t>(e.value);

    for (std::size_t i = 1; i <= kRooms.size(); ++i) {
        const Room& src = kRooms[i - 1];
        AllocRoom(plan, i);
        plan.RaeumeZahl = static_cast<std::uint16_t>(i);
        InitRoom(plan, i);
        TRaum& r = *plan.Raeume[i];
        r.Kuerzel = r.Planname = src.kuerzel;
        r.Langname = src.name;
        r.Platzzahl = static_cast<std::uint16_t>(src.seats);
        r.Verwendung = static_cast<std::uint16_t>(src.use);
        r.Lage = static_cast<std::uint16_t>(src.location);
        r.VonJahrgang = 1;
        r.BisJahrgang = 255;
    }
    for (const Entry& e : kRoomEntries) {
        TRaumbelegung& b = plan.Raeume[e.item]->Belegung[slot(e.day, e.period)];
        b.Lehrer = static_cast<std::int16_t>(e.value);
        // A negative value, such as -1 on Friday period 6, blocks the room without a teacher and
        // so counts as 0 occupants.
        b.Anzahl = e.value > 0 ? 1 : 0;
        // The first generation knows each teacher's room from the room plans.
        if (gen1 && e.value > 0) {
            // Needs the teachers allocated above, because the room value is used as a teacher
            // number. Special hours are left out, since a negative value cannot index a teacher.
            TRaumliste& list = plan.Lehrer[e.value]->Raeume[slot(e.day, e.period)];
            list.Anzahl = 1;
            list.Raum[1] = static_cast<std::uint16_t>(e.item);
        }
    }

    for (std::size_t i = 1; i <= kSubjects.size(); ++i) {
        const Subject& src = kSubjects[i - 1];
        AllocSubject(plan, i);
        plan.FaecherZahl = static_cast<std::uint16_t>(i);
        InitSubject(plan, i);
        TFach& f = *plan.Faecher[i];
        f.Kuerzel = src.kuerzel;
        f.Langname = src.name;
        f.Planname = src.printName;
        f.Fachraumgruppe = static_cast<std::uint8_t>(src.roomGroup);
        f.Fachflags = 1;
    }

    for (std::size_t i = 1; i <= kUnits.size(); ++i) {
        const Unit& src = kUnits[i - 1];
        AllocUnit(plan, i);
        plan.EinheitenZahl = static_cast<std::uint16_t>(i);
        InitLessonUnit(plan, i);
        TEinheit& e = *plan.Einheiten[i];
        e.Lehrer = static_cast<std::uint16_t>(src.teacher);
        e.Fach = static_cast<std::uint16_t>(src.subject);
        e.Klasse = static_cast<std::uint16_t>(src.klass);
        e.Ringnachfolger = static_cast<std::uint16_t>(src.next);
        e.Kopplung = static_cast<std::uint16_t>(src.coupling);
        e.Raum = static_cast<std::uint16_t>(src.room);
        e.Fachraumgruppe = static_cast<std::uint8_t>(src.roomGroup);
        // One number fills several fields: the first generation stores only the hours, and Gen2
        // writes the same figure as its room count.
        e.Wochenstunden = e.Raumanzahl = e.KlassenDeputat = e.LehrerDeputat = static_cast<std::uint8_t>(src.hours);
        e.Verplant = static_cast<std::uint8_t>(placedCount(static_cast<int>(i)));
        e.Schuelersumme = e.Schuelerzahl = static_cast<std::uint8_t>(src.pupils);
        e.MinDoppelstunden = static_cast<std::uint8_t>(src.minDoubles);
        e.MaxDoppelstunden = static_cast<std::uint8_t>(src.maxDoubles);
        e.MaxProTag = static_cast<std::uint8_t>(src.maxPerDay);
        // Expected for both generations, although Gen1 writes neither value: its reader has to
        // derive them from the doubles and hours. Other units keep what InitLessonUnit set.
        if (2 * src.minDoubles == src.hours) {
            e.Setzflags = 4;
            e.Blockgroesse = 2;
        }
        e.Zeitvorgabe = static_cast<std::uint16_t>(src.timeSetting);
        e.ZeitvorgabeWert = src.timeSetting == 512 ? slot(src.timeValueDay, src.timeValuePeriod)
                                                    : static_cast<std::uint16_t>(src.timeValue);
        // Label 1 gives unit 1 the text Mathe. Without a label, a second-generation unit gets the
        // subject's short name, such as D for unit 2, while a first-generation unit keeps its
        // initial text.
        if (src.label == 1)
            e.FachBezeichner = kLabel;
        else if (!gen1)
            e.FachBezeichner = kSubjects[src.subject - 1].kuerzel;
        if (!gen1) {
            e.LehrerBezeichner = kTeachers[src.teacher - 1].kuerzel;
            e.KlassenBezeichner = kClasses[src.klass - 1].kuerzel;
        }
    }
    // The 4 equals the five units with the coupled pair 3 and 5 counted once.
    plan.LeiteinheitenZahl = gen1 ? 4 : 0;

    AllocSubjectRoomGroup(plan, 1);
    plan.FachraumgruppenZahl = 1;
    plan.Fachraumgruppen[1]->Anzahl = 1;
    plan.Fachraumgruppen[1]->Raeume[1] = 2;

    std::uint16_t number = 0;
    AddCoupling(plan, number);
    // Entry 1 is the coupling that units 3 and 5 carry in Kopplung.
    plan.Kopplungen[1]->Name = kCouplingName;
    plan.Kopplungen[1]->Farbe = 0;

    plan.ZeitfilterZahl = 1;
    // The same two slots as in both files, entered under the plan's numbers rather than the
    // file's.
    for (const auto& [d, p] : kFilterSlots)
        IncludeSetMember(slot(d, p), plan.Zeitfilter[1]);
}

} // namespace binary_sample_school
