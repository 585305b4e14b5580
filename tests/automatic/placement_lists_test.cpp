// Placement lists: the comparison of two lists unit by unit and the stored-list file with its
// errors.

#include "automatic/automatic_rules.h"
#include "automatic/placement_lists.h"

#include "automatic/pool_entry_points.h"

#include "plandata/entity_texts.h"

#include "support/failing_file_steps.h"
#include "pool_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace {

using namespace korva;
using namespace pool_testing;

// Sets only the unit and the slot; the other fields keep the defaults of TStufe, and a test that
// needs a class, a rating or forced placements adds them afterwards.
TStufe step(std::int32_t unit, std::uint8_t slot)
{
    TStufe s;
    s.Einheit = unit;
    s.Slot = slot;
    return s;
}

TEST_F(PoolTest, ComparisonListsOnlyUnitsPlacedAtOtherSlots)
{
    auto plan = LoadExampleSchool();
    tdaten2& p = *plan;
    InstallPoolEngine(&pool);
    testing_support::ScriptedDialogs dialogs;
    const TAuswahlMenge units = OpenPoolUnits(p);
    ASSERT_TRUE(BuildPoolOfUnits(pool, p, units, poolart::AlleOffenen, TAuswahlMenge{}, AutomaticRulesOf(programState())));
    std::vector<std::int32_t> pooled;
    // Unit numbers are collected in ascending order, which the row checks below rely on. The size
    // assertion after the loop keeps pooled[2] from being read out of range.
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl && pooled.size() < 3; ++u)
        if (pool.IsUnitInPool(static_cast<int>(u), 2))
            pooled.push_back(static_cast<std::int32_t>(u));
    ASSERT_EQ(pooled.size(), 3u);
    TAblauf_Speicher a;
    TAblauf_Speicher b;
    // Unit 0 at the same slot on other levels, unit 1 at another slot, unit 2 forced in one
    // list only.
    a.Anzahl = 2;
    // Levels count from 1. pooled[0] stands at slot 3 here on level 1 and in b on level 3, so it
    // must give no row.
    a.Eintraege[1] = step(pooled[0], 3);
    a.Eintraege[2] = step(pooled[1], 5);
    b.Anzahl = 3;
    b.Eintraege[1] = step(pooled[1], 6);
    // This level places no unit of its own and carries only a forced placement. Forced entries
    // also count from 1 and start with unit and slot, here pooled[2] at slot 9.
    b.Eintraege[2] = step(0, 0);
    b.Eintraege[2].Zwangzahl = 1;
    b.Eintraege[2].Zwang[1] = {static_cast<std::uint16_t>(pooled[2]), 9, 4};
    b.Eintraege[3] = step(pooled[0], 3);
    const std::vector<TListenUnterschied> rows = ComparePlacementLists(pool, a, b);
    // The rows left are pooled[1] with slot 5 against 6, and pooled[2] with no slot against 9.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Einheit, pooled[1]);
    EXPECT_TRUE(IsSetMember(5, rows[0].Slots1));
    EXPECT_TRUE(IsSetMember(6, rows[0].Slots2));
    EXPECT_EQ(rows[1].Einheit, pooled[2]);
    EXPECT_TRUE(IsSetMember(9, rows[1].Slots2));
    EXPECT_EQ(DifferenceRowTexts(p, rows[0])[0], FormatUnitText(p, pooled[1]));
    // A list against itself differs nowhere.
    EXPECT_TRUE(ComparePlacementLists(pool, a, a).empty());
    // Levels at or below the run mark belong to placements before the run.
    pool.SetRunMark(1);
    const std::vector<TListenUnterschied> above = ComparePlacementLists(pool, a, b);
    // With the mark at 1, level 1 drops out of both lists. List a keeps only pooled[1] at slot 5;
    // b keeps pooled[2] at 9 and pooled[0] at 3. No unit is left in both lists, so all three
    // differ.
    ASSERT_EQ(above.size(), 3u);
    EXPECT_EQ(above[0].Einheit, pooled[0]);
    EXPECT_FALSE(IsSetMember(3, above[0].Slots1));
    EXPECT_FALSE(IsSetMember(6, above[1].Slots2));
    pool.SetRunMark(0);
    pool.ClosePool();
    InstallPoolEngine(nullptr);
}

TEST_F(PoolTest, PlacementsAtTheEdgesOfTheWeekAndOfTheListAreCompared)
{
    auto plan = LoadExampleSchool();
    tdaten2& p = *plan;
    InstallPoolEngine(&pool);
    // A failed assertion leaves the test early; the pool is closed all the same.
    const std::unique_ptr<Tpool, void (*)(Tpool*)> closing(&pool, [](Tpool* open) {
        // Locals are destroyed in reverse order, so this runs while the plan still exists, which
        // ClosePool needs because it resets the marks in the plan's units. Nothing is deleted, as
        // the pool belongs to the fixture.
        open->ClosePool();
        InstallPoolEngine(nullptr);
    });
    testing_support::ScriptedDialogs dialogs;
    ASSERT_TRUE(BuildPoolOfUnits(pool, p, OpenPoolUnits(p), poolart::AlleOffenen, TAuswahlMenge{}, AutomaticRulesOf(programState())));
    std::vector<std::int32_t> pooled;
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl && pooled.size() < 2; ++u)
        if (pool.IsUnitInPool(static_cast<int>(u), 2))
            pooled.push_back(static_cast<std::int32_t>(u));
    ASSERT_EQ(pooled.size(), 2u);
    const auto lastSlot = static_cast<std::uint8_t>(p.SlotZahl);
    TAblauf_Speicher empty;
    // The first and the last slot of the week each make a difference of their own, and so
    // does the deepest level of a list.
    struct Case {
        const char* what;
        std::uint8_t slot;
        // The unit under test sits on the last of these levels; lower ones are filled with
        // pooled[1].
        std::int32_t levels;
    };
    for (const Case& c : {Case{"first slot", 1, 1}, Case{"last slot", lastSlot, 1}, Case{"last level", 4, 3}}) {
        SCOPED_TRACE(c.what);
        TAblauf_Speicher list;
        list.Anzahl = c.levels;
        for (std::int32_t level = 1; level < c.levels; ++level)
            list.Eintraege[static_cast<std::size_t>(level)] = step(pooled[1], 2);
        list.Eintraege[static_cast<std::size_t>(c.levels)] = step(pooled[0], c.slot);
        const std::vector<TListenUnterschied> rows = ComparePlacementLists(pool, empty, list);
        // With three levels the filler unit stands on levels 1 and 2 at the same slot and still
        // gives a single row, so two rows come back. With one level there is no filler.
        ASSERT_EQ(rows.size(), c.levels > 1 ? 2u : 1u);
        // In the three-level case pooled[0] is on the deepest level but has the lower unit number,
        // so the rows do not follow the order of the levels.
        EXPECT_EQ(rows[0].Einheit, pooled[0]);
        EXPECT_TRUE(IsSetMember(c.slot, rows[0].Slots2));
        EXPECT_TRUE(ComparePlacementLists(pool, list, list).empty());
    }
    // A unit that moved to the last slot is reported as placed there anew.
    TAblauf_Speicher before;
    before.Anzahl = 1;
    before.Eintraege[1] = step(pooled[0], 1);
    TAblauf_Speicher after;
    after.Anzahl = 1;
    after.Eintraege[1] = step(pooled[0], lastSlot);
    const std::vector<TListenUnterschied> moved = ComparePlacementLists(pool, before, after);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(IsSetMember(1, moved[0].Slots1));
    EXPECT_TRUE(IsSetMember(lastSlot, moved[0].Slots2));
    // Slots1 describes the first list passed and Slots2 the second; a move must not mix the two
    // sets.
    EXPECT_FALSE(IsSetMember(lastSlot, moved[0].Slots1));
}

TEST(PlacementListFile, StoredListsComeBackAsTheyWere)
{
    testing_support::TempDir dir;
    TAblauf_Speicher list;
    // The semicolon separates fields in the file, so it cannot survive inside a name. It comes
    // back as a space, which with the one already there makes two.
    list.Name = "Nr 1; erster";
    list.Anzahl = 2;
    list.Eintraege[1] = step(12, 7);
    list.Eintraege[1].Klasse = 3;
    list.Eintraege[1].Bewertung = -5;
    list.Eintraege[2].Zwangzahl = 2;
    list.Eintraege[2].Zwang[1] = {4, 9, 11};
    list.Eintraege[2].Zwang[2] = {5, 10, 12};
    // The sum covers the third values of the two forced entries: 11 + 12 = 23.
    list.Eintraege[2].ZwangSumme = 23;
    std::string error;
    // The second list is empty and must still be stored and counted when the file is read back.
    ASSERT_TRUE(WritePlacementListFile(dir / "listen.txt", {list, TAblauf_Speicher{}}, error)) << error;
    std::vector<TAblauf_Speicher> read;
    ASSERT_TRUE(ReadPlacementListFile(dir / "listen.txt", read, error)) << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].Name, "Nr 1  erster");
    EXPECT_EQ(read[0].Anzahl, 2);
    // Compares the whole container, so levels above Anzahl must also come back with their default
    // values.
    EXPECT_TRUE(read[0].Eintraege == list.Eintraege);
    EXPECT_EQ(read[1].Anzahl, 0);
}

TEST(PlacementListFile, DamagedFilesAreRefusedWithAGermanReason)
{
    // Cases that start with this valid first line get past the file check, so the refusal comes
    // from the line after it. A list line holds name and count, and a step line has its level
    // second and its slot fifth: level 2 exceeds a count of 1, and 200 is no slot of the week.
    const std::string head = "Korva-Setzlisten 1\r\n";
    const struct {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"empty", "", "keine Setzlisten"},
        {"foreign", "Irgendwas\r\n", "keine Setzlisten"},
        {"step before a list", head + "S;1;0;1;1;0\r\n", "vor der ersten Liste"},
        {"level above the count", head + "Liste;a;1\r\nS;2;0;1;1;0\r\n", "Stufe"},
        {"slot out of the week", head + "Liste;a;1\r\nS;1;0;1;200;0\r\n", "Stufe"},
        {"count beyond the stack", head + "Liste;a;501\r\n", "Kopfzeile"},
        {"forced without slot", head + "Liste;a;1\r\nZ;1;4;0;1\r\n", "Erzwungene"},
        {"unknown line", head + "Liste;a;1\r\nX\r\n", "Unbekannte"},
    };
    for (const auto& c : cases) {
        // The list already present shows whether a refusal touches the caller's data. In several
        // cases a valid list line is parsed before the error, and even that must not reach the
        // output.
        std::vector<TAblauf_Speicher> lists(1);
        lists[0].Name = "vorher";
        std::string error;
        EXPECT_FALSE(ParsePlacementLists(c.text, lists, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        ASSERT_EQ(lists.size(), 1u) << c.name;
        EXPECT_EQ(lists[0].Name, "vorher") << c.name;
    }
}

TEST(PlacementListFile, WriteAndReadFailuresAreReported)
{
    testing_support::TempDir dir;
    std::string error;
    std::vector<TAblauf_Speicher> lists;
    EXPECT_FALSE(ReadPlacementListFile(dir / "fehlt.txt", lists, error));
    EXPECT_NE(error.find("nicht gelesen"), std::string::npos);
    // The folder does not exist, and writing is expected to fail rather than create it.
    EXPECT_FALSE(WritePlacementListFile(dir / "kein Ordner" / "listen.txt", lists, error));
    EXPECT_NE(error.find("nicht gespeichert"), std::string::npos);
    EXPECT_FALSE(WriteProtocolFile(dir / "kein Ordner" / "protokoll.txt", {"a"}, error));
    EXPECT_NE(error.find("Protokoll"), std::string::npos);
    ASSERT_TRUE(WriteProtocolFile(dir / "protokoll.txt", {"1 Next Step  (0)", "zwei"}, error));
    // Lines end in CR LF, including the last one.
    EXPECT_EQ(testing_support::readFile(dir / "protokoll.txt"), "1 Next Step  (0)\r\nzwei\r\n");
    // A full disk while the lists are written leaves the earlier file whole.
    ASSERT_TRUE(WritePlacementListFile(dir / "listen.txt", {TAblauf_Speicher{}}, error));
    const std::string before = testing_support::readFile(dir / "listen.txt");
    {
        // The inner block limits the life of this object, so it is gone before the file is read
        // back for the comparison.
        testing_support::FailingFileSteps full(1);
        TAblauf_Speicher big;
        big.Anzahl = 1;
        // Two lists instead of the single one stored before: had any of the new content replaced
        // the file, the comparison with the earlier bytes would show it.
        EXPECT_FALSE(WritePlacementListFile(dir / "listen.txt", {big, big}, error));
        EXPECT_NE(error.find("Kein Platz mehr"), std::string::npos);
    }
    EXPECT_EQ(testing_support::readFile(dir / "listen.txt"), before);
}

} // namespace
