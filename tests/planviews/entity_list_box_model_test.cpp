/*
 * Checks what the entity list model shows for each list kind: the texts, their order, the entity
 * number behind each line and the colours. The fixture supplies a plan and a helper, lines(),
 * which fills the model and returns text and entity pairs; the model stays filled, so a test can
 * then ask it for colours, hint or selection. Where a list depends on placing rules or on the
 * pool, the test installs a callback or a FakePool in the view services before filling the list.
 */
#include "planviews/entity_list_box_model.h"

#include "entity_list_fixture.h"

TEST_F(EntityListTest, WithoutAnOpenPlanEveryKindIsEmpty)
{
    programState().AktuellerPlan = nullptr;
    // Class, teacher, unit and slot are all valid here, so the empty result can come from nothing
    // but the missing plan.
    for (std::uint8_t kind : {1, 2, 6, 7, 9, 13, 18, 21, 100, 110})
        EXPECT_TRUE(lines(kind, Class5a, Mei, 1, mo1).empty()) << int(kind);
}

TEST_F(EntityListTest, BaseDataListsNameEveryEntityInNumberOrder)
{
    EXPECT_EQ(lines(1), (std::vector<Line>{{"5a", 1}, {"5b", 2}}));
    EXPECT_EQ(lines(3), (std::vector<Line>{{"R101", 1}, {"R102", 2}, {"TH", 3}}));
    EXPECT_EQ(list.Hint(), "Rechte Maus: Einstellen der Anzeige");
    // Filling a list selects its first line, and AktListWert then gives that line's entity, here
    // room 1.
    EXPECT_EQ(list.Selected(), 0);
    EXPECT_EQ(list.AktListWert(), 1);
}

TEST_F(EntityListTest, UnitListsShowEachCouplingOnceWithTheUnitOfTheClassOrTeacher)
{
    struct Case {
        std::uint8_t kind;
        int klasse, teacher;
        std::vector<Line> expected;
    } cases[] = {
        // Open units first; then by subject (class list) or by class (teacher list), else in
        // number order.
        {6, Class5b, 0, {{"Sp Sch 1/2 (Spo)", spSch5b}, {"Ma Mei 1/1", maMei5b}, {"Bio Mei 2/2", bioMei5b}}},
        {6, Class5a, 0, {{"Sp Bau 1/2 (Spo)", spBau5a}, {"Ma Mei 4/4", maMei5a}, {"De Sch 3/3", deSch5a}}},
        {16, Class5a, 0, {{"Sp Bau 1/2 (Spo)", spBau5a}}},
        {7, 0, Sch, {{"5b Sp 1/2 (Spo)", spSch5b}, {"5a De 3/3", deSch5a}}},
        {7, 0, Mei, {{"5a Ma 4/4", maMei5a}, {"5b Ma 1/1", maMei5b}, {"5b Bio 2/2", bioMei5b}}},
    };
    // "Sp" is one coupling (Spo) of two units: the list of 5a names it through Bau's unit, that of
    // 5b through Sch's. A count such as 1/2 still has an hour open and leads the list; 4/4 is
    // complete. Kind 16 keeps just the open line.
    for (const Case& c : cases)
        EXPECT_EQ(lines(c.kind, c.klasse, c.teacher), c.expected) << int(c.kind) << " " << c.klasse << c.teacher;

    lines(6, Class5b);
    EXPECT_EQ(list.Record(0).text, Open);
    EXPECT_EQ(list.Record(1).text, Exact);
    EXPECT_TRUE(list.IsBoldLine(0));
    EXPECT_FALSE(list.IsBoldLine(1));
    EXPECT_EQ(list.Hint().substr(0, 12), "LMB-Klick  :");
}

TEST_F(EntityListTest, SpecialHoursFollowTheUnitsFromOneOnAndInTheirOwnListsFromZero)
{
    programState().Settings.PlusSonder = true;
    // Clears the flags of the whole plan first, so the lists show none but the three special hours
    // flagged below. Hour 1 stays unflagged and appears nowhere.
    for (auto& s : plan->Sonderstunden)
        s.Flags = 0;
    plan->Sonderstunden[0].Flags = kSonderK;
    plan->Sonderstunden[2].Flags = kSonderK | kSonderL;
    plan->Sonderstunden[3].Flags = kSonderL;
    plan->SonderstundenMax = 4;
    const std::string h0 = plan->Sonderstunden[0].Kuerzel, h2 = plan->Sonderstunden[2].Kuerzel,
                      h3 = plan->Sonderstunden[3].Kuerzel;
    std::vector<Line> units = lines(6, Class5b);
    // Three units of 5b plus one special hour. Hour 0 carries kSonderK too but is left out here,
    // while list 18 shows it.
    ASSERT_EQ(units.size(), 4u);
    // A special hour is stored as its negated index, which keeps it apart from the positive unit
    // numbers: hour 2 becomes -2.
    EXPECT_EQ(units.back(), (Line{h2, -2}));
    EXPECT_TRUE(list.IsItalicLine(3));
    EXPECT_EQ(lines(18), (std::vector<Line>{{h0, 0}, {h2, -2}}));
    // The teacher's list goes by kSonderL, so hour 2, which has both flags, is in this list and in
    // list 18.
    EXPECT_EQ(lines(28, 0, Sch), (std::vector<Line>{{h2, -2}, {h3, -3}}));
}

TEST_F(EntityListTest, FreeEntitiesComeFirstAtASlot)
{
    struct Case {
        std::uint8_t kind;
        int klasse, teacher;
        std::vector<Line> expected;
    } cases[] = {
        {22, Class5a, 0, {{"Sch frei", Sch}, {"Bau frei", Bau}, {"Mei in 5a/Ma", Mei}}},
        {21, 0, Mei, {{"5b frei", Class5b}, {"5a <Mei/Ma", Class5a}}},
        {13, 0, 0, {{"R102 frei", R102}, {"TH frei", TH}, {"R101 Mei/5a/Ma", R101}}},
        {31, 0, Mei, {{"* 5b", Class5b}}},
        {32, Class5b, 0, {{"Sch", Sch}, {" Bau", Bau}}},
        {33, 0, 0, {{"R102", R102}, {"TH", TH}}},
    };
    // Lists 13, 21 and 22 put the free entities first and then the occupied ones with what
    // occupies them. Lists 31 to 33 leave the occupied ones out: R101 is in list 13 but not in 33.
    for (const Case& c : cases)
        EXPECT_EQ(lines(c.kind, c.klasse, c.teacher, 0, mo1), c.expected) << int(c.kind);
    // In list 22 the free teachers are blue, while Mei, who is teaching 5a at that slot, has the
    // normal window text colour.
    lines(22, Class5a, 0, 0, mo1);
    EXPECT_EQ(list.Record(0).text, colors::Blue);
    EXPECT_EQ(list.Record(2).text, colors::WindowText);
    // Slot 0 means that no slot is chosen, so there is nothing to be free at.
    for (std::uint8_t kind : {13, 21, 22, 23, 31, 32, 33})
        EXPECT_TRUE(lines(kind, Class5a, Mei, 0, 0).empty()) << "no slot: " << int(kind);
    EXPECT_TRUE(lines(11).empty());
    EXPECT_TRUE(lines(12).empty());
}

TEST_F(EntityListTest, PlaceableUnitsFollowTheSlotTestOrTheOpenPool)
{
    EXPECT_TRUE(lines(46, Class5a, 0, 0, mo1).empty()) << "without a slot test nothing is placeable";
    // A result of 0 allows the placing; any other value, such as the 4 here, refuses it. The
    // callback ignores the slot.
    viewServices().slotTest = [&](const tdaten2&, int, std::uint32_t, int unit, int) -> std::int64_t {
        return unit == deSch5a ? 0 : 4;
    };
    EXPECT_EQ(lines(46, Class5a, 0, 0, mo1), (std::vector<Line>{{"De Sch 3/3", deSch5a}}));
    EXPECT_TRUE(EntityListModel::CanPlaceAt(*plan, 1, mo1, deSch5a, programState().SetzTests));
    // The callback would allow deSch5a, so the refusal comes from the slot being 0.
    EXPECT_FALSE(EntityListModel::CanPlaceAt(*plan, 1, 0, deSch5a, programState().SetzTests));
    EXPECT_FALSE(EntityListModel::CanPlaceAt(*plan, 1, mo1, plan->EinheitenZahl + 1, programState().SetzTests));

    FakePool pool;
    pool.possible = maMei5a;
    viewServices().pool = &pool;
    programState().PoolAktiv = true;
    // The slot test is still installed and still favours deSch5a. That maMei5a is listed instead
    // shows that an active pool decides in its place.
    EXPECT_EQ(lines(46, Class5a, 0, 0, mo1), (std::vector<Line>{{"Ma Mei 4/4", maMei5a}}));
}

TEST_F(EntityListTest, ThePoolListsItsUnitsOrSaysItIsEmpty)
{
    // A missing pool and an empty one give the same single line, with entity 0 because it stands
    // for no unit.
    EXPECT_EQ(lines(9), (std::vector<Line>{{"SetzPool leer", 0}}));
    FakePool pool;
    viewServices().pool = &pool;
    EXPECT_EQ(lines(9), (std::vector<Line>{{"SetzPool leer", 0}}));
    IncludeSetMember(static_cast<std::size_t>(maMei5a), pool.units);
    IncludeSetMember(static_cast<std::size_t>(spBau5a), pool.units);
    const std::vector<Line> units = lines(9);
    ASSERT_EQ(units.size(), 2u);
    // spBau5a has 1 of 2 hours placed and maMei5a 4 of 4, hence this order, whatever order they
    // were put into the set.
    EXPECT_EQ(units[0].entity, spBau5a) << "units with hours left first";
    EXPECT_EQ(units[1].entity, maMei5a);

    plan->unit(static_cast<std::size_t>(spBau5a))->Poolstatus = 1;
    EXPECT_EQ(lines(56, Class5a), (std::vector<Line>{{"Sp Bau 1/2 (Spo)", spBau5a}}));
    // The pool colour wins over the one for open units, although the unit is still at 1/2.
    EXPECT_EQ(list.Record(0).text, InPool);
}

TEST_F(EntityListTest, TheCompositionListsTheTeachersUnitsAndClassesOfTheCoupling)
{
    lines(100, Class5a, Bau, spBau5a, 0);
    std::vector<std::pair<std::int32_t, std::uint8_t>> entries;
    for (int i = 0; i < list.Count(); ++i) {
        // Entries of this list differ in kind, which lines() does not return, so they are read one
        // by one. The kind tells what the number means: 6 a unit, 1 a class.
        std::uint8_t kind = 0;
        const std::int32_t entity = list.GetItemEntry(i, kind);
        entries.push_back({entity, kind});
    }
    // Starting from Bau's unit, the list also reaches Sch's unit in the same coupling, then names
    // each of the two classes once.
    EXPECT_EQ(entries, (std::vector<std::pair<std::int32_t, std::uint8_t>>{
                           {spBau5a, 6}, {spSch5b, 6}, {Class5a, 1}, {Class5b, 1}}));
    EXPECT_EQ(list.Text(0).substr(0, 4), "Bau ");
    EXPECT_EQ(list.Hint(), "");

    // No active unit: the units that may go to the slot.
    viewServices().slotTest = [&](const tdaten2&, int, std::uint32_t, int unit, int) -> std::int64_t {
        return unit == maMei5a ? 0 : 1;
    };
    const std::vector<Line> possible = lines(100, Class5a, Mei, 0, mo1, true);
    ASSERT_EQ(possible.size(), 2u);
    // The first line is a heading with entity 0; the units that the callback allows follow it.
    EXPECT_EQ(possible[0], (Line{"m\xF6gliche Einh.", 0}));
    EXPECT_EQ(possible[1].entity, maMei5a);
    EXPECT_TRUE(lines(100, Class5a, Mei, 0, 0, true).empty()) << "no slot";
}

TEST_F(EntityListTest, ThePoolProtocolListsTheForcedPlacings)
{
    FakePool pool;
    // maMei5a is the one placing with both a 2 and true. The other two each differ in one of
    // these, and maMei5a must be the last line, directly below the heading "erzwungen:".
    pool.placings = {{maMei5a, mo1, 2, true}, {deSch5a, mo1, 1, true}, {bioMei5b, mo1, 2, false}};
    viewServices().pool = &pool;
    programState().Colors.PoolAktuell = 0x111111;
    programState().Colors.PoolZwang = 0x222222;
    // Shows an ordinary list first, so that PreviousKind has a kind to remember when list 110
    // replaces it.
    lines(6, Class5a);
    const std::vector<Line> protocol = lines(110, 0, 0, deSch5a);
    ASSERT_GE(protocol.size(), 3u);
    EXPECT_EQ(protocol.front(), (Line{"verplant:", 0}));
    EXPECT_EQ(list.Record(0).background, 0x111111u);
    EXPECT_EQ(protocol[protocol.size() - 2].text, "erzwungen:");
    EXPECT_EQ(protocol.back().entity, maMei5a);
    EXPECT_EQ(list.PreviousKind(), 6);
    lines(109);
    EXPECT_EQ(list.PreviousKind(), 6) << "switching between the special lists keeps the kind before them";
}

TEST_F(EntityListTest, EntriesKeepTheirColoursWhereZeroIsGivenAndReadNothingWithoutASelection)
{
    lines(1);
    list.SetItemEntry(1, 77, 6, 0x0000FF, 0, 0, 2);
    // Text 0 keeps the red stored by the line above, the background is replaced, and the frame
    // width goes from 2 to 3.
    list.SetItemColors(1, 0, 0x00FF00, 0, 3);
    const EntityLineRecord r = list.Record(1);
    EXPECT_EQ(r.entity, 77);
    EXPECT_EQ(r.text, 0x0000FFu);
    EXPECT_EQ(r.background, 0x00FF00u);
    EXPECT_EQ(r.frameWidth, 3);
    // With no line selected, both the entity and the list kind read 0 instead of those of a line.
    list.SetSelected(-1);
    EXPECT_EQ(list.AktListWert(), 0);
    EXPECT_EQ(list.Aktlistart(), 0);
}

// Kind 0 empties the list but keeps the hint its owner gave it; kind 100 shows none.
TEST_F(EntityListTest, AnEmptiedListKeepsItsHintAndTheCompositionHasNone)
{
    // Set before any list is shown, so the hint can only have come from here.
    list.SetHint("Zum Einstellen");
    EXPECT_TRUE(lines(0).empty());
    EXPECT_EQ(list.Hint(), "Zum Einstellen");
    lines(100, Class5a, Bau, spBau5a, 0);
    EXPECT_EQ(list.Hint(), "");
}
