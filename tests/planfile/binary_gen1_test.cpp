// The first generation's own conversions: time codes, old item shapes, DOS texts, double
// periods and blocks, rooms, special hours and the order of the lesson units.

#include "binary_sample_school.h"
#include "binary_test_support.h"

#include "planfile/binary_gen1.h"

namespace {

using namespace korva;
namespace enc = binary_plan_encoder;
namespace school = binary_sample_school;
using binary_test_support::BinaryPlanFixture;

class OldBinaryPlanTest : public BinaryPlanFixture {
protected:
    // The sample school in an older version, its items in the shape of that version.
    static enc::Gen1File sample(unsigned version)
    {
        enc::Gen1File f = school::Gen1(version);
        // Versions before 50 store their items in another shape, so the encoder must switch
        // together with the version number.
        f.oldItemShape = version < 50;
        return f;
    }
};

TEST_F(OldBinaryPlanTest, DecodesTimeCodesAfterTheVersionAdaptations)
{
    struct Case {
        unsigned version, code;
        std::uint16_t setting, value;
    };
    // The sample's week has 8 periods; file slot 9 is Tuesday period 1, plan slot 7.
    const Case cases[] = {
        {150, 0, 0, 0},        {150, 9, 512, 7},      {150, 145, 128, 0x3},   {150, 150, 128, 0x7F},
        {150, 167, 128, 0xFE}, {150, 172, 128, 0xC0}, {150, 174, 128, 0},     {150, 189, 0, 0},
        {150, 190, 256, 0x1F}, {150, 191, 256, 0x1},  {150, 196, 256, 0x20},  {150, 197, 256, 0x3},
        {150, 199, 256, 0xF},  {150, 205, 0, 0},      {150, 230, 32, 0},      {150, 231, 1, 0},
        {150, 232, 4, 0},      {150, 233, 34, 0},     {150, 234, 0, 0},       {150, 235, 1024, 1},
        {150, 244, 1024, 10},  {150, 245, 0, 0},      {41, 5, 0, 0},          {41, 11, 32, 0},
        {41, 13, 4, 0},        {41, 200, 0, 0},       {101, 240, 0, 0},       {102, 240, 1024, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("version " + std::to_string(c.version) + ", code " + std::to_string(c.code));
        enc::Gen1File f = sample(c.version);
        // File items count from 0 and plan items from 1, so units[1] is Einheiten[2].
        f.units[1].timeCode = c.code;
        ASSERT_TRUE(readOld(f)) << error;
        EXPECT_EQ(plan->Einheiten[2]->Zeitvorgabe, c.setting);
        EXPECT_EQ(plan->Einheiten[2]->ZeitvorgabeWert, c.value);
    }
}

TEST_F(OldBinaryPlanTest, DerivesDoublePeriodAndBlockSettings)
{
    struct Case {
        unsigned hours, minDoubles, doubleBits;
        bool block;
        std::uint8_t setFlags, blockSize;
    };
    // Two doubles fill four hours (2 * 2 = 4), hence blocks of two; one double does not, and the
    // size stays 1. A block takes all its hours, 4 or 3, whatever the doubles say.
    const Case cases[] = {
        {4, 2, 0, false, 4, 2}, // only double periods: in blocks of two
        {4, 2, 0, true, 4, 4},  // placed as one block
        {4, 1, 0, false, 0, 1}, {3, 0, 0, true, 4, 3},
        {4, 1, 2, false, 2, 1}, // not across breaks
        {4, 1, 1, false, 1, 1}, // settings protected
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hours) + " hours, " + std::to_string(c.minDoubles) + " doubles");
        enc::Gen1File f = sample(150);
        f.units[0].hours = c.hours;
        f.units[0].minDoubles = c.minDoubles;
        f.units[0].doubleBits = c.doubleBits;
        f.units[0].block = c.block;
        ASSERT_TRUE(readOld(f)) << error;
        const TEinheit& e = *plan->Einheiten[1];
        EXPECT_EQ(e.Setzflags, c.setFlags);
        EXPECT_EQ(e.Blockgroesse, c.blockSize);
        // The old format has a single hour count, which serves as room count and as both
        // workloads.
        EXPECT_EQ(e.Raumanzahl, c.hours);
        EXPECT_EQ(e.KlassenDeputat, c.hours);
        EXPECT_EQ(e.LehrerDeputat, c.hours);
    }
}

TEST_F(OldBinaryPlanTest, ReadsRoomUseCodesAndTeacherWeights)
{
    enc::Gen1File f = sample(150);
    f.rooms[0].useCode = 21;
    f.rooms[1].useCode = 5;
    // 9 is beyond the six days a plan can hold, and the result is no fixed free day.
    f.teachers[0].fixedFreeDay = 9;
    // The two old weights become one, their difference: 5 - 2 = 3. It may be negative, as the
    // untouched third teacher shows with -1.
    f.teachers[1].doubleGapA = 5;
    f.teachers[1].doubleGapB = 2;
    ASSERT_TRUE(readOld(f)) << error;
    EXPECT_EQ(plan->Raeume[1]->Verwendung, 4);
    EXPECT_EQ(plan->Raeume[1]->Lage, 1);
    EXPECT_EQ(plan->Raeume[2]->Verwendung, 1);
    EXPECT_EQ(plan->Raeume[2]->Lage, 5);
    EXPECT_EQ(plan->Lehrer[1]->FesteFreieTage, 0);
    EXPECT_EQ(plan->Lehrer[2]->Doppellueckengewicht, 3);
    EXPECT_EQ(plan->Lehrer[3]->Doppellueckengewicht, -1);
}

TEST_F(OldBinaryPlanTest, ReadsItemsOfTheOlderShapeWithWholeNames)
{
    enc::Gen1File f = sample(49);
    f.teachers[0].kuerzel = "ABCD";
    // Exactly 19 characters, the longest name this shape keeps, so a reader stopping one short
    // would fail.
    f.teachers[0].name = "Neunzehn Zeichen ab";
    f.classes[0].name = std::string(20, 'K'); // a length of 20 is read as 19
    ASSERT_TRUE(readOld(f)) << error;
    EXPECT_EQ(plan->Lehrer[1]->Kuerzel, "ABCD");
    EXPECT_EQ(plan->Lehrer[1]->Name, "Neunzehn Zeichen ab");
    EXPECT_EQ(plan->Klassen[1]->Langname, std::string(19, 'K'));
    EXPECT_EQ(plan->Faecher[3]->Kuerzel, "PH");
}

TEST(DosUmlauts, BecomeWindows1252AndEverythingElseStays)
{
    EXPECT_EQ(ConvertDosUmlauts("\x81\x84\x8E\x94\x99\x9A\xE1"), "\xFC\xE4\xC4\xF6\xD6\xDC\xDF");
    // \xFC is already a Windows-1252 letter and \x80 is not among the converted bytes, so both
    // stay. The literals are split before e, which would otherwise be read as part of the hex
    // escape.
    EXPECT_EQ(ConvertDosUmlauts("Gr\x94\xE1" "e 5a \xFC\x80"), "Gr\xF6\xDF" "e 5a \xFC\x80");
}

TEST_F(OldBinaryPlanTest, MovesSpecialHoursFromFourteenUpSevenPlaces)
{
    struct Case {
        unsigned version;
        int lastEntry;
        std::uint16_t highest;
    };
    // An entry n from 14 up moves to n + 7: 14 to 21 and 40 to 47. The last case would reach 107
    // and is held at the table's 100. Places 14 to 20 are thereby free for entries of the plan
    // itself, so even a file without the record ends at 20.
    const Case cases[] = {
        {45, 0, 20},    // no special-hour record before version 50: entries 0..13
        {150, 14, 21},  // the sample's conference, entry 14
        {150, 40, 47},  // entries 32..40 are not in the file and stay empty
        {150, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastEntry);
        enc::Gen1File f = sample(c.version);
        // The record holding the entries exists from version 50 on, so an older sample has no last
        // entry to set.
        if (c.version >= 50)
            f.lastSpecialHour = c.lastEntry;
        ASSERT_TRUE(readOld(f)) << error;
        EXPECT_EQ(plan->SonderstundenMax, c.highest);
        EXPECT_EQ(plan->Sonderstunden[5].Name, "Pr\xE4senz     ");
        EXPECT_EQ(plan->Sonderstunden[5].Kuerzel, " Pr\xE4s.");
        EXPECT_EQ(plan->Sonderstunden[9].Name, c.version >= 50 ? "Seminarsitzung" : "");
        EXPECT_EQ(plan->Sonderstunden[14].Kuerzel, "(-)");
        if (c.version >= 50) {
            EXPECT_EQ(plan->Sonderstunden[21].Name, "Konferenz");
            // The teacher's conference hour follows its entry.
            EXPECT_EQ(plan->Lehrer[1]->Plan[plan->slotAt(4, 5)], -21);
        }
    }
}

TEST_F(OldBinaryPlanTest, PutsUncoupledAndFirstCoupledUnitsFirst)
{
    // Units 1 and 2 form coupling 1, unit 3 is uncoupled: unit 2 changes places with 3.
    enc::Gen1File f = sample(150);
    f.units.resize(3);
    f.units[0] = {1, 1, 1, 2, 1};
    f.units[1] = {2, 2, 2, 1, 1};
    f.units[2] = {3, 3, 3, 3, 0};
    // The sample's plans refer to five units; with three left, the old numbers would point to
    // missing units and the file would be refused.
    for (auto& plans : {&f.teacherPlans, &f.classPlans})
        for (auto& p : *plans)
            std::fill(p.begin(), p.end(), 0);
    f.teacherPlans[0][1] = 1;
    f.teacherPlans[1][1] = 2;
    f.teacherPlans[2][2] = 3;
    f.classPlans[0][1] = 1;
    f.classPlans[1][1] = 2;
    f.classPlans[2][2] = 3;
    ASSERT_TRUE(readOld(f)) << error;
    // Leading units are the uncoupled ones and the first of each coupling, here old units 1 and 3.
    // They must fill the front places.
    EXPECT_EQ(plan->LeiteinheitenZahl, 2);
    EXPECT_EQ(plan->Einheiten[2]->Lehrer, 3);
    EXPECT_EQ(plan->Einheiten[2]->Ringnachfolger, 2);
    EXPECT_EQ(plan->Einheiten[3]->Lehrer, 2);
    // The ring follows the move: 1 to 2 and back becomes 1 to 3 and back.
    EXPECT_EQ(plan->Einheiten[1]->Ringnachfolger, 3);
    EXPECT_EQ(plan->Einheiten[3]->Ringnachfolger, 1);
    // Plans of teachers and classes must name the new numbers: old unit 2 is now 3, and old unit 3
    // is now 2.
    EXPECT_EQ(plan->Lehrer[2]->Plan[1], 3);
    EXPECT_EQ(plan->Klassen[2]->Plan[1], 3);
    EXPECT_EQ(plan->Lehrer[3]->Plan[2], 2);
    EXPECT_EQ(plan->Klassen[3]->Plan[2], 2);
}

TEST_F(OldBinaryPlanTest, CountsPlacedHoursOfVersionsBefore45)
{
    enc::Gen1File f = sample(44);
    // A stored count that matches none of the expected ones shows that the hours are counted from
    // the plans instead.
    for (auto& u : f.units)
        u.placed = 9;
    ASSERT_TRUE(readOld(f)) << error;
    const int placed[] = {0, 4, 3, 2, 2, 2};
    for (std::size_t u = 1; u <= 5; ++u)
        EXPECT_EQ(plan->Einheiten[u]->Verplant, placed[u]) << "unit " << u;
    EXPECT_EQ(plan->ZeitfilterZahl, 0); // time filters came with version 102
}

TEST_F(OldBinaryPlanTest, RefusesOtherVersionsAndTellsTheVersionOfAReadOne)
{
    testing_support::ScriptedDialogs dialogs;
    enc::Gen1File f = sample(150);
    f.header.version = 200;
    // No answer is prepared here: reading from bytes returns the refusal in error and shows
    // nothing. The single message counted at the end confirms it.
    EXPECT_FALSE(ReadOldBinaryPlan(enc::Encode(f), *plan, error));
    EXPECT_EQ(error, "Falsche Version (200) der Stundenplandatei");

    dialogs.answer(platform::Button::Ok, "Dateiversion 199");
    // 199 is the last version this reader takes, one below the refused 200.
    f.header.version = 199;
    EXPECT_TRUE(ReadOldBinaryPlan(enc::Encode(f), *plan, error)) << error;
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].icon, platform::MessageIcon::Warning);
}

} // namespace
