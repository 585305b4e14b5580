// What both binary generations share: recognising the files, the header limits, truncated
// files and numbers that point outside the plan's tables.

#include "binary_sample_school.h"
#include "binary_test_support.h"

#include "planfile/binary_common.h"
#include "planfile/binary_convert.h"
#include "planfile/binary_gen1.h"
#include "support/answering_dialogs.h"

#include <random>

namespace {

using namespace korva;
namespace enc = binary_plan_encoder;
namespace school = binary_sample_school;
namespace msg = binary_messages;
using binary_test_support::BinaryPlanFixture;
using testing_support::AnsweringDialogs;
using testing_support::UsingDialogs;

// Overwrites a 16-bit word in place, low byte first: 2520 (0x09D8) becomes D8 09. The string must
// already reach past at + 1, since nothing here extends it.
void setWord(std::string& bytes, std::size_t at, int value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

std::string gen1Bytes() { return enc::Encode(school::Gen1(150)); }
std::string gen2Bytes() { return enc::Encode(school::Gen2(2520)); }

TEST(BinaryPlanDetection, TellsTheGenerationFromMarkerAndVersion)
{
    std::string gen1 = gen1Bytes();
    std::string gen2 = gen2Bytes();
    // The same second-generation bytes with version 199 count as first generation, so the version
    // decides between the two once the marker at byte 66 is found.
    std::string v199 = gen2;
    setWord(v199, 18, 199);
    std::string noMarker = gen2;
    setWord(noMarker, 66, 67);
    // The text is longer than the 71 bytes refused below, so it is turned down for its content and
    // not for its length.
    const std::string text = "---------- KORVA2-Stundenplan ---------- Version: 430 ---------- \r\n" + std::string(100, 'x');

    EXPECT_EQ(DetectBinaryPlanGeneration(gen1), BinaryPlanGeneration::First);
    EXPECT_EQ(DetectBinaryPlanGeneration(v199), BinaryPlanGeneration::First);
    EXPECT_EQ(DetectBinaryPlanGeneration(gen2), BinaryPlanGeneration::Second);
    EXPECT_EQ(DetectBinaryPlanGeneration(noMarker), BinaryPlanGeneration::None);
    EXPECT_EQ(DetectBinaryPlanGeneration(text), BinaryPlanGeneration::None);
    EXPECT_EQ(DetectBinaryPlanGeneration(gen2.substr(0, 71)), BinaryPlanGeneration::None);
    EXPECT_EQ(BinaryPlanVersion(gen2), 2520u);
}

TEST(BinaryRecords, PackSlotValuesAndNamesByTheirRecordRules)
{
    // 30 slots: 34 items to a record, so 40 classes take two records; 144 slots: 7 items.
    for (std::size_t slots : {30u, 144u, 64u}) {
        SCOPED_TRACE(slots);
        enc::SlotValues values(40, std::vector<std::int16_t>(slots + 1));
        // The values differ for each item and slot, so a misplaced read shows. From item 33 on
        // they pass the 16-bit range and wrap (39 * 1000 + 144 = 39144 becomes -26392) but stay
        // distinct.
        for (std::size_t j = 0; j < values.size(); ++j)
            for (std::size_t s = 1; s <= slots; ++s)
                values[j][s] = static_cast<std::int16_t>(j * 1000 + s);
        std::string bytes;
        // Items are not split across records: 2048 / 60 = 34 items for 30 slots, 2048 / 288 = 7
        // for 144, and 2048 / 128 = 16 for 64.
        const std::size_t perRecord = 2048 / (2 * slots);
        for (std::size_t first = 0; first < values.size(); first += perRecord) {
            enc::Bytes record;
            // Slots count from 1, so the first word of a record stays unused and everything sits
            // one word later. With 64 slots, item 15 slot 64 would land at byte 2 * (15 * 64 + 64)
            // = 2048, just past the record.
            for (std::size_t k = first; k < std::min(values.size(), first + perRecord); ++k)
                for (std::size_t s = 1; s <= slots; ++s)
                    record.word(2 * ((k - first) * slots + s), values[k][s]);
            bytes += record.str();
        }
        // The size is rounded up to whole records: 40 items take 2, 6 and 3 records for 30, 144
        // and 64 slots. The word at byte 2048 must not lengthen a record.
        EXPECT_EQ(bytes.size(), 2048 * ((40 + perRecord - 1) / perRecord));

        BinaryRecordReader reader(bytes);
        std::vector<std::vector<std::int16_t>> read;
        ASSERT_TRUE(reader.readPerSlot(40, slots, read));
        for (std::size_t j = 0; j < values.size(); ++j)
            for (std::size_t s = 1; s <= slots; ++s) {
                // With 64 slots the last slot of a full record's last item lies beyond it.
                const bool beyond = (j % perRecord) * slots + s == 1024;
                ASSERT_EQ(read[j][s], beyond ? 0 : values[j][s]) << "item " << j << " slot " << s;
            }
        // 41 + perRecord items need one record more than was written, for example 75 items at 34
        // to a record need three while two exist.
        EXPECT_FALSE(BinaryRecordReader(bytes).readPerSlot(41 + perRecord, slots, read));
    }

    // A name block takes a record also for no names, and (n div 256) + 1 in general.
    enc::Bytes names;
    // Name n lies at byte 8 * (n mod 256) of record n div 256. So 255 is the last place of the
    // first record, and 257 is at byte 8 of the second.
    names.text(8 * 255, "Letzter");
    enc::Bytes next;
    next.text(8, "Zweiter");
    const std::string block = names.str() + next.str();
    std::vector<std::string> read;
    EXPECT_TRUE(BinaryRecordReader(block).readNames(0, read));
    ASSERT_TRUE(BinaryRecordReader(block).readNames(257, read));
    EXPECT_EQ(read[255], "Letzter");
    EXPECT_EQ(read[257], "Zweiter");
    // 512 div 256 + 1 makes three records, and the block has two.
    EXPECT_FALSE(BinaryRecordReader(block).readNames(512, read));
}

TEST(BinaryRecords, AssembleHeaderValuesHighWordFirst)
{
    enc::Bytes header;
    // Both words are signed and the low one is added, not merged as bits: 1 and -1 give 65536 - 1
    // = 65535, and -1 and -2 give -65536 - 2.
    header.word(80, 0).word(82, 5).word(84, 1).word(86, -1).word(88, -1).word(90, -2);
    const BinaryItem item(header.str());
    EXPECT_EQ(item.headerInt32(80), 5);
    EXPECT_EQ(item.headerInt32(84), 65536 - 1);
    EXPECT_EQ(item.headerInt32(88), -65536 - 2);
}

class BinaryHeaderTest : public BinaryPlanFixture {};

TEST_F(BinaryHeaderTest, RefusesCountsAndWeeksBeyondThePlanCapacities)
{
    const std::string old(msg::kMaxExceededOld);
    const std::string now(msg::kMaxExceeded);
    const std::string maxima(msg::kMaximaDiffer);
    struct Case {
        int generation;
        std::size_t offset;
        int value;
        std::string message;
    };
    // The table counts are one above what AcceptsEveryTableAtItsCapacity reads, such as 251
    // teachers against 250. Exceeded limits have their own wording in each generation, while
    // differing maxima share one. Bytes 40 to 54 are checked for the second generation.
    const Case cases[] = {
        {1, 2, 251, old},   {1, 4, 401, old},   {1, 6, 501, old},  {1, 8, 2048, old},  {1, 10, 251, old},
        {1, 12, 32, old},   {1, 38, 512, old},  {1, 34, 145, old}, {1, 28, 7, old},    {1, 30, 25, old},
        {1, 36, 41, old},   {1, 26, 8, maxima}, {1, 22, 5, maxima}, {1, 24, 23, maxima},
        {1, 18, 40, "Falsche Version (40) der Stundenplandatei"},
        {2, 2, 251, now},   {2, 4, 401, now},   {2, 6, 501, now},  {2, 8, 2048, now},  {2, 10, 251, now},
        {2, 12, 32, now},   {2, 38, 512, now},  {2, 34, 145, now}, {2, 28, 7, now},    {2, 30, 25, now},
        {2, 36, 41, now},   {2, 40, 2048, now}, {2, 42, 101, now}, {2, 44, 101, now},  {2, 46, 401, now},
        {2, 48, 2048, now}, {2, 50, 101, now},  {2, 52, 101, now}, {2, 54, 2048, now}, {2, 26, 8, maxima},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("generation " + std::to_string(c.generation) + ", byte " + std::to_string(c.offset) +
                     " = " + std::to_string(c.value));
        // Fresh bytes for each case, so that the one changed word is what the message answers to.
        std::string bytes = c.generation == 1 ? gen1Bytes() : gen2Bytes();
        setWord(bytes, c.offset, c.value);
        EXPECT_FALSE(readSilently(bytes));
        EXPECT_EQ(error, c.message);
    }

    // A week without slots leaves nothing to index per-slot values with.
    for (int generation : {1, 2}) {
        std::string bytes = generation == 1 ? gen1Bytes() : gen2Bytes();
        // Both counts go to 0 together. A value of 41 at byte 36 is refused above for the sample's
        // 40 slots, so leaving the old one there would put a second fault into the file.
        setWord(bytes, 34, 0);
        setWord(bytes, 36, 0);
        EXPECT_FALSE(readSilently(bytes));
        EXPECT_EQ(error, msg::Damaged("die Woche hat keine Unterrichtsstunden"));
    }
}

TEST_F(BinaryHeaderTest, RefusesWeekSlotNumbersBeyondTheFileSlots)
{
    // The week record is record 2; (day 6, period 24) lies at byte 2 + 48 * 5 + 2 * 23.
    for (int generation : {1, 2})
        for (int slot : {41, 255}) {
            SCOPED_TRACE(slot);
            std::string bytes = generation == 1 ? gen1Bytes() : gen2Bytes();
            setWord(bytes, 2 * 2048 + 2 + 48 * 5 + 2 * 23, slot);
            EXPECT_FALSE(readSilently(bytes));
            EXPECT_EQ(error, generation == 1 ? msg::kMaxExceededOld : msg::kMaxExceeded);
        }
}

TEST_F(BinaryHeaderTest, AcceptsEveryTableAtItsCapacity)
{
    // A week of one slot keeps the per-slot blocks small while the tables are full. Slot number
    // and kind at (1, 1) must both be set for that slot to exist.
    enc::Gen1File old;
    old.header.version = 150;
    old.header.slots = 1;
    old.header.days = 1;
    old.header.periods = 1;
    old.header.morningSlots = 1;
    old.slotNumbers[1][1] = 1;
    old.kinds[1][1] = 1;
    old.teachers.resize(250);
    old.classes.resize(400);
    old.subjects.resize(500);
    old.rooms.resize(250);
    old.units.resize(2047);
    old.roomGroups.resize(31);
    old.couplingNames.resize(511);
    // Two values per row: the unused index 0 and slot 1.
    old.teacherPlans.assign(250, {0, 0});
    old.classPlans.assign(400, {0, 0});
    old.classFlags.assign(400, {0, 0});
    old.roomOccupants.assign(250, {0, 0});
    ASSERT_TRUE(readOld(old)) << error;
    EXPECT_EQ(plan->LehrerZahl, 250);
    EXPECT_EQ(plan->KlassenZahl, 400);
    EXPECT_EQ(plan->FaecherZahl, 500);
    EXPECT_EQ(plan->RaeumeZahl, 250);
    EXPECT_EQ(plan->EinheitenZahl, 2047);
    EXPECT_EQ(plan->FachraumgruppenZahl, 31);
    EXPECT_EQ(plan->KopplungenZahl, 511);

    // Here the sample's week stays, so added rows need 41 values, index 0 and the 40 slots. resize
    // keeps the sample's own items in front.
    enc::Gen2File now = school::Gen2(2520);
    now.teachers.resize(250);
    now.classes.resize(400);
    now.subjects.resize(500);
    now.rooms.resize(250);
    now.units.resize(2047);
    now.roomGroups.resize(31);
    now.couplingNames.resize(511);
    now.couplingData.resize(511);
    now.teacherPlans.resize(250, std::vector<std::int16_t>(41));
    now.classPlans.resize(400, std::vector<std::int16_t>(41));
    now.classFlags.resize(400, std::vector<std::int16_t>(41));
    now.roomOccupants.resize(250, std::vector<std::int16_t>(41));
    now.labels.resize(2047);
    now.specialHourMax = 100;
    now.timeFilters.resize(100);
    now.supervisions.resize(400);
    now.personLists.resize(2047);
    now.places.resize(100);
    now.times.resize(100);
    now.conditions.resize(2047);
    ASSERT_TRUE(read(now)) << error;
    EXPECT_EQ(plan->EinheitenZahl, 2047);
    EXPECT_EQ(plan->KopplungenZahl, 511);
    EXPECT_EQ(plan->AufsichtenZahl, 400);
    EXPECT_EQ(plan->PersonenlistenZahl, 2047);
    EXPECT_EQ(plan->AufsichtsorteZahl, 100);
    EXPECT_EQ(plan->AufsichtszeitenZahl, 100);
    EXPECT_EQ(plan->BedingungenZahl, 2047);
    EXPECT_EQ(plan->ZeitfilterZahl, 100);
    EXPECT_EQ(plan->SonderstundenMax, 100);
}

TEST_F(BinaryHeaderTest, RefusesAFileThatEndsBeforeItsLastGroup)
{
    for (const std::string& whole : {gen1Bytes(), gen2Bytes()}) {
        // Sizes run 0, 1, 510, 1019 and so on. The odd step moves the cut to other places within
        // the records, and a cut on a record boundary is followed by one a byte later. Pieces too
        // short to be recognised must report truncation as well.
        for (std::size_t size = 0; size < whole.size(); size += size % 2048 == 0 ? 1 : 509) {
            SCOPED_TRACE(size);
            EXPECT_FALSE(readSilently(whole.substr(0, size)));
            EXPECT_EQ(error, msg::kTruncated);
        }
        // One missing byte at the very end is enough to refuse the file.
        EXPECT_FALSE(readSilently(whole.substr(0, whole.size() - 1)));
        EXPECT_EQ(error, msg::kTruncated);
    }
}

class BinaryContentTest : public BinaryPlanFixture {};

// Numbers the plan indexes with must lie in its tables; a ring that does not close is
// rebuilt from the coupling numbers.
TEST_F(BinaryContentTest, RefusesNumbersOutsideTheTables)
{
    const std::string unitGone = msg::Damaged("ein Stundenplan verweist auf eine fehlende Unterrichtseinheit");
    const std::string teacherGone = msg::Damaged("ein Raumplan verweist auf einen fehlenden Lehrer");
    const std::string entryGone = msg::Damaged("eine Unterrichtseinheit verweist auf einen fehlenden Eintrag");
    const std::string couplingGone = msg::Damaged("eine Unterrichtseinheit verweist auf eine fehlende Kopplung");
    struct Case {
        const char* name;
        std::function<void(enc::Gen2File&)> change;
        std::string message;
    };
    // Two kinds of refusal: a number no plan could hold (unit 3000 of at most 2047, special hour
    // 101 of 100) reports the exceeded limit, while one within the capacity but past this file's
    // own entries (unit 6 of 5, teacher 4 of 3) reports a damaged file.
    const Case cases[] = {
        {"teacher plan unit beyond the capacity", [](enc::Gen2File& f) { f.teacherPlans[0][7] = 3000; },
         std::string(msg::kMaxExceeded)},
        {"class plan special hour beyond 100", [](enc::Gen2File& f) { f.classPlans[1][7] = -101; },
         std::string(msg::kMaxExceeded)},
        {"teacher plan names a sixth unit", [](enc::Gen2File& f) { f.teacherPlans[2][9] = 6; }, unitGone},
        {"room occupant beyond 250 teachers", [](enc::Gen2File& f) { f.roomOccupants[0][3] = 251; },
         std::string(msg::kMaxExceeded)},
        {"room occupant names a fourth teacher", [](enc::Gen2File& f) { f.roomOccupants[1][3] = 4; }, teacherGone},
        {"unit of a fourth teacher", [](enc::Gen2File& f) { f.units[1].teacher = 4; }, entryGone},
        {"unit of a fourth subject", [](enc::Gen2File& f) { f.units[1].subject = 4; }, entryGone},
        {"unit of a fourth class", [](enc::Gen2File& f) { f.units[1].klass = 4; }, entryGone},
        {"unit of a second coupling", [](enc::Gen2File& f) { f.units[1].coupling = 2; }, couplingGone},
        {"subject-room group of 17 rooms", [](enc::Gen2File& f) { f.roomGroups[0].count = 17; },
         std::string(msg::kMaxExceeded)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enc::Gen2File file = school::Gen2();
        c.change(file);
        EXPECT_FALSE(read(file));
        EXPECT_EQ(error, c.message);
    }

    enc::Gen1File old = school::Gen1();
    // The first generation makes the same check: unit 9 of the sample's five.
    old.teacherPlans[0][5] = 9;
    EXPECT_FALSE(readSilently(enc::Encode(old)));
    EXPECT_EQ(error, unitGone);
}

TEST_F(BinaryContentTest, RebuildsCouplingRingsThatDoNotClose)
{
    struct Case {
        const char* name;
        int unit3Next, unit5Next, unit1Next;
    };
    // In the sample, units 3 and 5 are coupled and the others stand alone. The bad successors are
    // 0, a number past the five units, a way through unit 1 that misses unit 5, and an uncoupled
    // unit pointing elsewhere.
    const Case cases[] = {
        {"successor 0", 0, 3, 1},
        {"successor beyond the units", 9, 3, 1},
        {"ring through an uncoupled unit", 1, 3, 3},
        {"uncoupled unit not its own successor", 5, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enc::Gen2File file = school::Gen2();
        file.units[2].next = c.unit3Next;
        file.units[4].next = c.unit5Next;
        file.units[0].next = c.unit1Next;
        ASSERT_TRUE(read(file)) << error;
        for (std::size_t u = 1; u <= 5; ++u) {
            // Whatever the file said, the ring must come out as 3 to 5 and back, with uncoupled
            // units as their own successors.
            const std::uint16_t expectedNext = u == 3 ? 5 : u == 5 ? 3 : static_cast<std::uint16_t>(u);
            EXPECT_EQ(plan->Einheiten[u]->Ringnachfolger, expectedNext) << "unit " << u;
        }
    }
}

// Damaged files of every kind, made from the sample by changing bytes: a read either
// succeeds with a plan whose numbers stay inside its tables, or fails with a message.
TEST_F(BinaryContentTest, NeverFollowsANumberOutOfItsTableInDamagedFiles)
{
    // Reading a first-generation file shows a version message, so a service that answers dialogs
    // is installed for the whole loop. It is declared before its guard and therefore outlives it.
    AnsweringDialogs closing;
    UsingDialogs quiet(closing);
    // A fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 random(20240305);
    const std::string samples[] = {gen1Bytes(), gen2Bytes(), enc::Encode(school::Gen2(200)),
                                   enc::Encode(school::Gen1(41))};
    // This counter hides the fixture's read(), which is why ReadBinaryPlan is called directly
    // below.
    int read = 0;
    for (const std::string& sample : samples) {
        for (int round = 0; round < 400; ++round) {
            std::string bytes = sample;
            const int changes = 1 + static_cast<int>(random() % 8);
            for (int i = 0; i < changes; ++i) {
                // Mostly the header and the first records, where the numbers are.
                const std::size_t limit = random() % 2 ? std::min<std::size_t>(bytes.size(), 3 * 2048) : bytes.size();
                // Half the new bytes are random, the rest 0xFF, which makes words large or
                // negative, or 0x01, which makes small numbers that can pass the range checks.
                // Since C++17 the right side is evaluated first, so the value is drawn before the
                // position; reordering the draws changes all later rounds.
                bytes[random() % limit] = static_cast<char>(random() % 2 ? random() : (random() % 2 ? 0xFF : 0x01));
            }
            // About one file in eight is also cut at a random length.
            if (random() % 8 == 0)
                bytes.resize(random() % bytes.size());
            // The same plan serves all rounds, so remains of an earlier read are part of what is
            // tested. After a refusal the plan is not looked at, just the message.
            if (!ReadBinaryPlan(bytes, *plan, error)) {
                EXPECT_FALSE(error.empty());
                continue;
            }
            ++read;
            ASSERT_LE(plan->SlotZahl, kMaxSlots);
            for (std::size_t t = 1; t <= plan->LehrerZahl; ++t) {
                ASSERT_EQ(plan->Lehrer[t]->Plan.size(), plan->SlotZahl + 1u);
                // Negative entries are special hours down to -100, 0 is a free slot and positive
                // ones are units of this file.
                for (std::int16_t v : plan->Lehrer[t]->Plan)
                    ASSERT_TRUE(v >= -100 && v <= plan->EinheitenZahl);
            }
            for (std::size_t u = 1; u <= plan->EinheitenZahl; ++u) {
                const TEinheit& e = *plan->Einheiten[u];
                ASSERT_LE(e.Lehrer, plan->LehrerZahl);
                ASSERT_LE(e.Klasse, plan->KlassenZahl);
                ASSERT_LE(e.Kopplung, plan->KopplungenZahl);
                // A successor starts at 1, unlike the numbers above that may be 0, since an
                // uncoupled unit follows itself.
                ASSERT_TRUE(e.Ringnachfolger >= 1 && e.Ringnachfolger <= plan->EinheitenZahl);
            }
        }
    }
    // Without a successful read the checks on the tables would never have run, and a reader
    // refusing everything would pass.
    EXPECT_GT(read, 0);
}

} // namespace

namespace {

TEST(BinaryRoomGroups, MembersStopAtTheSixteenAGroupHoldsWhateverTheCountSays)
{
    using korva::binary_convert::ConvertRoomGroupMembers;
    // One count byte, then sixteen 2-byte room numbers from byte 1 on: 1 + 16 * 2 = 33.
    std::string item(33, '\0');
    for (int i = 0; i < 16; ++i)
        setWord(item, 1 + 2 * static_cast<std::size_t>(i), i + 1);
    struct Case {
        unsigned char count;
        bool allSixteen;
        int members; // read as rooms 1.. of the 20 there are
    } cases[] = {{3, false, 3}, {3, true, 16}, {200, false, 16}, {0, false, 0}};
    for (const Case& c : cases) {
        // 200 does not fit a signed char, so the count must be read back as unsigned to come out
        // as 200 again.
        item[0] = static_cast<char>(c.count);
        korva::TFachraumgruppe group;
        // 99 is no expected result, so an entry the conversion leaves untouched shows up,
        // including index 0.
        group.Raeume.fill(99);
        ConvertRoomGroupMembers(group, korva::BinaryItem(item), 20, c.allSixteen);
        // The count is handed on as it stands, even 200; just the copying of members stops at 16.
        EXPECT_EQ(group.Anzahl, c.count);
        EXPECT_EQ(group.Raeume[0], 0);
        for (int i = 1; i <= 16; ++i)
            EXPECT_EQ(group.Raeume[static_cast<std::size_t>(i)], i <= c.members ? i : 0) << int(c.count) << " " << i;
    }
    // Room numbers beyond the file's rooms become 0.
    item[0] = 2;
    korva::TFachraumgruppe group;
    // With one room in the file, the second member, room 2, becomes 0 while the first stays.
    ConvertRoomGroupMembers(group, korva::BinaryItem(item), 1, false);
    EXPECT_EQ(group.Raeume[1], 1);
    EXPECT_EQ(group.Raeume[2], 0);
}

} // namespace
