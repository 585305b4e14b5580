// The second generation's own conversions: the adaptations of older versions, supervisions,
// conditions, coupling colours, fixed lessons, partial classes, school types and period times.

#include "binary_sample_school.h"
#include "binary_test_support.h"

namespace {

using namespace korva;
namespace enc = binary_plan_encoder;
namespace school = binary_sample_school;
using binary_test_support::BinaryPlanFixture;
using platform::Button;

// Adds nothing to the shared fixture; it gives these tests their own suite name. They rely on the
// fixture's read, plan, error and programState. The vectors of the file description count from 0
// while the plan's tables count from 1, so f.units[0] comes back as plan->Einheiten[1].
class BinaryPlanGen2Test : public BinaryPlanFixture {};

// Bit b of a day's breaks puts 15 minutes before period b + 1, on top of the 45 minutes of the
// period before it. With bits 2 and 3 set, period 3 begins at 525 + 45 + 15 = 585, period 4 at 585
// + 45 + 15 = 645, and period 5 at 690, with no further break.
TEST_F(BinaryPlanGen2Test, TimesPeriodsFromTheBreakBeforeEachPeriodOnly)
{
    struct Case {
        std::uint32_t breaks;
        std::vector<std::uint16_t> begins; // periods 1, 2, ...
    };
    const Case cases[] = {
        {0, {480, 525, 570, 615}},
        {1u << 1, {480, 540, 585, 630}},           // a break before period 2 moves only period 2
        {(1u << 2) | (1u << 3), {480, 525, 585, 645, 690}},
        {1u << 0, {480, 525, 570}},                // nothing comes before period 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.breaks);
        enc::Gen2File f = school::Gen2();
        f.header.breaks[1] = c.breaks;
        ASSERT_TRUE(read(f)) << error;
        EXPECT_EQ(plan->Tage[1].Pausen, c.breaks);
        for (std::size_t p = 1; p <= c.begins.size(); ++p) {
            EXPECT_EQ(plan->Stunden[p].Beginn, c.begins[p - 1]) << "period " << p;
            EXPECT_EQ(plan->Stunden[p].Ende, c.begins[p - 1] + 45) << "period " << p;
        }
    }
}

// The sample file numbers the week day by day, eight periods to a day, while the plan counts the
// mornings of all days first and the afternoons after them. A slot may be stored as a number, as a
// bit or as a table index, and each form has to be moved, or it would point to another lesson.
TEST_F(BinaryPlanGen2Test, MovesSlotValuesToThePlansNumbering)
{
    // Wednesday period 8 is file slot 24 and plan slot 30 + 2 * 2 + 2 = 36.
    enc::Gen2File f = school::Gen2();
    const int fileSlot = school::FileSlot(3, 8);
    // With 0x200 in the time setting, the time value is expected to be renumbered as a slot.
    f.units[0].timeSetting = 0x200;
    f.units[0].timeValue = fileSlot;
    f.supervisions.push_back({0, 0, 1, 1, 1, static_cast<unsigned>(fileSlot)});
    // Slot n is bit n of the filter, so slot 24 still lies in the first of the five 32-bit words.
    f.timeFilters[0] = {1u << fileSlot, 0, 0, 0, 0};
    f.classFlags[0][fileSlot] = 0x40;
    ASSERT_TRUE(read(f)) << error;
    const std::size_t slot = plan->slotAt(3, 8);
    ASSERT_EQ(slot, 36u);
    EXPECT_EQ(plan->Einheiten[1]->ZeitvorgabeWert, slot);
    EXPECT_EQ(plan->Aufsichten[1].Slot, slot);
    EXPECT_TRUE(IsSetMember(slot, plan->Zeitfilter[1]));
    EXPECT_EQ(plan->Klassen[1]->Slotflags[slot], 0x40);
    // Monday period 3 (file slot 3) is plan slot 3; Tuesday period 1 (file slot 9) is 7.
    EXPECT_EQ(plan->Lehrer[3]->Plan[3], 3);
    EXPECT_EQ(plan->Lehrer[2]->Plan[7], 2);
    EXPECT_EQ(plan->Klassen[2]->Plan[7], 2);
}

// The same file description runs under six versions, so differences come from the reader's
// adaptations and from parts the encoder leaves out. At 200 and 201 the count falls back to 1,
// weekly hours stand in for target hours, and a unit without a room group takes its subject's;
// from 203 on the stored values count. Coupling colour and value are read at 2520, with 0xC0C0C0
// and 0 before.
TEST_F(BinaryPlanGen2Test, AdaptsTheItemsOfOlderVersions)
{
    struct Case {
        unsigned version;
        std::uint8_t timeLage, timePeriod, count, unitGroup;
        std::uint16_t targetHours, classTarget;
        std::uint32_t couplingColour;
        std::int32_t couplingValue;
        std::uint16_t conditions;
    };
    // The supervision at Wednesday period 3 ("In") uses time 1; its time item has no period
    // of its own before version 201.
    const Case cases[] = {
        {200, 1, 3, 1, 1, 9, 8, 0xC0C0C0, 0, 0},
        {201, 2, 5, 1, 1, 9, 8, 0xC0C0C0, 0, 0},
        {203, 2, 5, 4, 0, 7, 6, 0xC0C0C0, 0, 0},
        {2439, 2, 5, 4, 0, 7, 6, 0xC0C0C0, 0, 0},
        {2440, 2, 5, 4, 0, 7, 6, 0xC0C0C0, 0, 1},
        {2520, 2, 5, 4, 0, 7, 6, 0xFF00, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        enc::Gen2File f = school::Gen2(c.version);
        f.times = {{"1. Pause", 2, 5}};
        f.places = {{"Hof", 3}};
        // The values are place 1, time 1, teacher 2, count 4, position 1 and the slot. At version
        // 200 the expected Lage 1 and Stunde 3 match this position and the slot's period, not the
        // 2 and 5 given for the time item.
        f.supervisions = {{1, 1, 2, 4, 1, static_cast<unsigned>(school::FileSlot(3, 3))}};
        // Weekly and target hours differ, so the result shows which one was taken: 9 or 7 for the
        // teacher, 8 or 6 for the class.
        f.teachers[0].weeklyHours = 9;
        f.teachers[0].targetHours = 7;
        f.classes[0].weeklyHours = 8;
        f.classes[0].targetHours = 6;
        f.units[0].roomGroup = 0; // subject 1 has no group: unit 3's subject PH has group 1
        f.units[2].roomGroup = 0;
        f.units[3].subject = 3;
        f.units[3].flags = 0x10; // protected against the default
        // The units of a condition count from 1, so the leading 0 fills an unused place and
        // Einheiten[2] is 2. The three working values come back from Zustand (1) to Zustand3 (3).
        f.conditions = {{"B1", 2, 5, {1, 2, 3}, {0, 1, 2, 0, 0, 0, 0}}};
        f.conditionCount = 1; // versions before 2440 have the count in the header but no records
        f.couplingData = {{0xFF00, 7}};
        ASSERT_TRUE(read(f)) << error;
        ASSERT_EQ(plan->AufsichtszeitenZahl, 1);
        EXPECT_EQ(plan->Aufsichtszeiten[1]->Name, "1. Pause");
        EXPECT_EQ(plan->Aufsichtszeiten[1]->Lage, c.timeLage);
        EXPECT_EQ(plan->Aufsichtszeiten[1]->Stunde, c.timePeriod);
        EXPECT_EQ(plan->Aufsichtsorte[1]->Wert, 3);
        EXPECT_EQ(plan->Aufsichten[1].Anzahl, c.count);
        EXPECT_EQ(plan->Aufsichten[1].Lehrer, 2);
        EXPECT_EQ(plan->Einheiten[3]->Fachraumgruppe, c.unitGroup);
        EXPECT_EQ(plan->Einheiten[4]->Fachraumgruppe, 0);
        EXPECT_EQ(plan->Einheiten[1]->Fachraumgruppe, 0);
        EXPECT_EQ(plan->Lehrer[1]->SollStunden, c.targetHours);
        EXPECT_EQ(plan->Klassen[1]->Zieldeputat, c.classTarget);
        EXPECT_EQ(plan->Kopplungen[1]->Farbe, c.couplingColour);
        EXPECT_EQ(plan->Kopplungen[1]->Wert, c.couplingValue);
        ASSERT_EQ(plan->BedingungenZahl, c.conditions);
        // Before 2440 the plan has no condition, so entry 1 must not be dereferenced.
        if (c.conditions) {
            const TBedingung& b = *plan->Bedingungen[1];
            EXPECT_EQ(b.Name, "B1");
            EXPECT_EQ(b.Art, 2);
            EXPECT_EQ(b.Gewicht, 5);
            EXPECT_EQ(b.Zustand, 1);
            EXPECT_EQ(b.Zustand3, 3);
            EXPECT_EQ(b.Einheiten[2], 2);
        }
    }
}

// One read covers many separate cases, each on its own item or field. Zero seats become 33, a
// pupil sum of 0 becomes 30, and a special hour maximum of 12 is raised to 20.
TEST_F(BinaryPlanGen2Test, FillsInValuesTheFileLeftEmpty)
{
    enc::Gen2File f = school::Gen2();
    f.rooms[0].seats = 0;
    f.units[0].pupilSum = 0;
    f.units[0].poolByte = 7;
    f.units[1].flags = 0x20 | 0x40;
    f.units[2].subjectLabel = 9; // beyond the labels: the subject's short name
    // The 0x20 is expected back as 0x200 | 0x400, while 0x80 stays as it is.
    f.classes[1].flags = 0x20 | 0x80;
    f.subjects[1].flags = 0x10;
    // Subjects 1 and 2 share group 2, so each must list the other as colliding; subject 3 must not
    // appear.
    f.subjects[0].group = 2;
    f.subjects[1].group = 2;
    f.teachers[2].flags = 0x10 | 0x04;
    f.teachers[2].upz = 25;
    // Reductions and credits are added up: 2 + 1 gives the expected AbzugSumme of 3.
    f.teachers[2].reductions = 2;
    f.teachers[2].credits = 1;
    f.specialHourMax = 12;
    f.caseFlag = 1;
    ASSERT_TRUE(read(f)) << error;
    EXPECT_EQ(plan->Raeume[1]->Platzzahl, 33);
    EXPECT_EQ(plan->Einheiten[1]->Schuelersumme, 30);
    EXPECT_EQ(plan->Einheiten[1]->Poolstatus, 0);
    EXPECT_EQ(plan->Einheiten[2]->KlassenDeputat, 0);
    EXPECT_EQ(plan->Einheiten[2]->LehrerDeputat, 0);
    EXPECT_EQ(plan->Einheiten[3]->FachBezeichner, "PH");
    EXPECT_EQ(plan->Klassen[2]->Klassenflags, 0x80 | 0x200 | 0x400);
    EXPECT_EQ(plan->Faecher[2]->Wissenschaftlich, 0);
    EXPECT_EQ(plan->Faecher[1]->Wissenschaftlich, 1);
    EXPECT_TRUE(IsSetMember(2, plan->Faecher[1]->Kollisionsfaecher));
    EXPECT_TRUE(IsSetMember(1, plan->Faecher[2]->Kollisionsfaecher));
    EXPECT_FALSE(IsSetMember(3, plan->Faecher[1]->Kollisionsfaecher));
    const TLehrer& t = *plan->Lehrer[3];
    EXPECT_EQ(t.Flags, 0x14);
    EXPECT_EQ(t.Arbeitszeitkonto, 1);
    EXPECT_EQ(t.UPZ, 25); // whole hours, as the file holds them
    EXPECT_EQ(t.AbzugSumme, 3);
    EXPECT_EQ(plan->SonderstundenMax, 20);
    EXPECT_FALSE(programState().Grossklein);
}

// A 0x80 in a class's slot flags marks a fixed lesson. Reading moves the mark to every teacher in
// the lesson's ring and clears it from the class, while other bits such as 0x40 must survive.
TEST_F(BinaryPlanGen2Test, MovesFixedMarksIntoTheTeachersFixedSlots)
{
    enc::Gen2File f = school::Gen2();
    // Class 6a's coupled lesson on Monday period 3 is fixed: both teachers of the ring.
    f.classFlags[2][school::FileSlot(1, 3)] = 0x80;
    // Class 5b, a pseudo class, fixed on Tuesday period 1: its unit 2, and unit 4 of teacher 3
    // placed there too, whose ring holds the class.
    f.classes[1].flags = 0x80;
    // A class plan holds one unit per slot, here unit 2, so unit 4 can be found only through
    // teacher 3's plan.
    f.teacherPlans[2][school::FileSlot(2, 1)] = 4;
    f.classFlags[1][school::FileSlot(2, 1)] = 0x80 | 0x40;
    ASSERT_TRUE(read(f)) << error;
    const std::size_t monday3 = plan->slotAt(1, 3);
    const std::size_t tuesday1 = plan->slotAt(2, 1);
    EXPECT_TRUE(IsSetMember(monday3, plan->Lehrer[3]->FixierteSlots));
    EXPECT_TRUE(IsSetMember(monday3, plan->Lehrer[2]->FixierteSlots));
    EXPECT_FALSE(IsSetMember(monday3, plan->Lehrer[1]->FixierteSlots));
    EXPECT_TRUE(IsSetMember(tuesday1, plan->Lehrer[2]->FixierteSlots));
    EXPECT_TRUE(IsSetMember(tuesday1, plan->Lehrer[3]->FixierteSlots));
    EXPECT_EQ(plan->Klassen[3]->Slotflags[monday3], 0);
    EXPECT_EQ(plan->Klassen[2]->Slotflags[tuesday1], 0x40);
}

// Classes 1 to 8 share home room 1. Class 1 becomes the head, its six places take classes 2 to 7,
// and class 8 is one too many: it stays on its own and a single message reports it. Class 9 has
// home room 0, which means none, so it must not be grouped.
TEST_F(BinaryPlanGen2Test, GroupsClassesOfOneHomeRoomAsPartialClasses)
{
    enc::Gen2File f = school::Gen2();
    f.classes.resize(9, f.classes[0]);
    for (std::size_t c = 0; c < f.classes.size(); ++c) {
        f.classes[c].kuerzel = "K" + std::to_string(c + 1);
        f.classes[c].homeRoom = c == 8 ? 0 : 1;
    }
    // The encoder writes one row per vector entry, not per class, so both tables must grow along
    // with the classes.
    f.classPlans.resize(9, f.classPlans[0]);
    f.classFlags.resize(9, f.classFlags[0]);
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(Button::Ok, "Zuviele Teilklassen f\xFC" "r K1");
    ASSERT_TRUE(ReadBinaryPlan(enc::Encode(f), *plan, error)) << error;
    EXPECT_EQ(dialogs.messages().size(), 1u);
    const tkla2& head = *plan->Klassen[1];
    EXPECT_EQ(head.Stammklasse, 0);
    for (std::size_t i = 1; i <= 6; ++i) {
        EXPECT_EQ(head.Teilklassen[i], i + 1);
        EXPECT_EQ(plan->Klassen[i + 1]->Stammklasse, 1);
    }
    EXPECT_EQ(plan->Klassen[8]->Stammklasse, 0);
    EXPECT_EQ(plan->Klassen[8]->Teilklassen[1], 0);
    EXPECT_EQ(plan->Klassen[9]->Stammklasse, 0);
}

// Class 2 names school type 3 although the plan has no school types. For program 1 the question
// comes up: Yes clears the entry and No keeps it. Program 2 keeps it without asking, so no answer
// is scripted for that case.
TEST_F(BinaryPlanGen2Test, AsksTheTimetablePlannerWhetherToDropSchoolTypes)
{
    struct Case {
        int program;
        Button answer;
        std::uint8_t schoolType;
    };
    const Case cases[] = {{1, Button::Yes, 0}, {1, Button::No, 3}, {2, Button::None, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        programState().ProgrammArt = c.program;
        enc::Gen2File f = school::Gen2();
        f.classes[1].schoolType = 3;
        testing_support::ScriptedDialogs dialogs;
        if (c.answer != Button::None)
            dialogs.answer(c.answer, "Sollen diese Schultypeintr\xE4ge jetzt gel\xF6scht werden?");
        ASSERT_TRUE(ReadBinaryPlan(enc::Encode(f), *plan, error)) << error;
        EXPECT_EQ(plan->Klassen[2]->Schultyp, c.schoolType);
        EXPECT_EQ(plan->SchultypenZahl, 0);
    }
}

// An entry takes 42 bytes, so entry 48 starts at 2016 and has 32 bytes left in the record. Its
// short name takes 7 and the length byte of its name 1, which leaves 24 characters of the 30. Its
// flags would lie at 2016 + 38 = 2054, past the end, and so read as 0.
TEST_F(BinaryPlanGen2Test, TakesTheSpecialHourTableUpToTheRecordEnd)
{
    enc::Gen2File f = school::Gen2();
    f.specialHours.resize(49);
    f.specialHours[47] = {"S47", "Siebenundvierzig", 4};
    f.specialHours[48] = {"S48", std::string(30, 'x'), 2};
    // Above the minimum of 20, the stored maximum is kept, even though the table holds fewer
    // entries.
    f.specialHourMax = 60;
    ASSERT_TRUE(read(f)) << error;
    EXPECT_EQ(plan->SonderstundenMax, 60);
    EXPECT_EQ(plan->Sonderstunden[47].Name, "Siebenundvierzig");
    EXPECT_EQ(plan->Sonderstunden[47].Flags, 4);
    // Entry 48 ends with the record: its short name and the first 24 bytes of its name.
    EXPECT_EQ(plan->Sonderstunden[48].Kuerzel, "S48");
    EXPECT_EQ(plan->Sonderstunden[48].Name, std::string(24, 'x'));
    EXPECT_EQ(plan->Sonderstunden[48].Flags, 0);
    EXPECT_EQ(plan->Sonderstunden[49].Name, "");
}

} // namespace
