#include "school_fixture.h"

#include "basedata/unit_selection.h"
#include "basedata/unit_sheet_model.h"

#include "plandata/coupling_rings.h"
#include "plandata/plan_entries.h"
#include "plandata/tdaten2.h"

#include "plandata/entity_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using namespace korva;
using basedata_testing::BeepCounter;
using platform::Button;

namespace {

class UnitSheetTest : public basedata_testing::SchoolTest {
protected:
    void SetUp() override
    {
        ResetUnitFilterSets();
        buildSchool();
        sheet = std::make_unique<UnitSheet>(plan(), columns, services);
        sheet->enter();
    }
    void TearDown() override { ResetUnitFilterSets(); }

    bool type(int row, char key, const std::string& text)
    {
        const int column = sheet->columnOfKey(key);
        EXPECT_GT(column, 0) << key;
        sheet->setEditText(row, column, text);
        return sheet->selectCell(1, row);
    }
    int lastRow() const { return sheet->rowCount() - 1; }
    std::size_t lastUnit() const { return sheet->entryOfRow(lastRow()); }
    // The unit records by teacher, class and subject, whatever their numbers.
    std::size_t find(std::size_t t, std::size_t k, std::size_t s)
    {
        for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
            if (const TEinheit* e = plan().unit(u); e->Lehrer == t && e->Klasse == k && e->Fach == s)
                return u;
        return 0;
    }

    SheetServices services;
    ColumnSettings columns;
    std::unique_ptr<UnitSheet> sheet;
    BeepCounter beeps;
};

} // namespace

TEST_F(UnitSheetTest, TheListEndsInAnEmptyUnitThatANewUnitIsTypedInto)
{
    const std::size_t units = plan().EinheitenZahl;
    ASSERT_EQ(units, 11u); // ten units and the trailing empty one
    ASSERT_EQ(lastUnit(), units);
    EXPECT_FALSE(IsUnitComplete(plan(), lastUnit()));
    // Sorted by class: 5a's units first, the empty unit last.
    EXPECT_EQ(plan().unit(sheet->entryOfRow(1))->Klasse, k5a);

    plan().schoolClass(k5a)->Schultyp = 1; // grade 5 of "GYM" has 5 hours of D
    const int row = lastRow();
    EXPECT_TRUE(type(row, 'l', "B"));
    EXPECT_TRUE(type(row, 'k', "5a"));
    EXPECT_EQ(sheet->rowCount() - 1, row); // not yet complete: no new empty unit
    EXPECT_TRUE(type(row, 'f', "D"));
    const TEinheit& made = *plan().unit(units);
    EXPECT_EQ(made.Wochenstunden, 5);
    EXPECT_EQ(made.KlassenDeputat, 5);
    EXPECT_EQ(made.LehrerDeputat, 5);
    EXPECT_EQ(lastRow(), row + 1);
    EXPECT_EQ(lastUnit(), units + 1);

    // A class without a curriculum keeps the default of 2 hours; hours are then typed.
    const int next = lastRow();
    EXPECT_TRUE(type(next, 'l', "C"));
    EXPECT_TRUE(type(next, 'k', "7a"));
    EXPECT_TRUE(type(next, 'f', "Sp"));
    EXPECT_EQ(plan().unit(units + 1)->Wochenstunden, 2);
    EXPECT_TRUE(type(next, 's', "3"));
    EXPECT_EQ(plan().unit(units + 1)->Wochenstunden, 3);
    EXPECT_EQ(beeps.beeps(), 0);
}

TEST_F(UnitSheetTest, CellsOfAUnitShowAndTakeItsSettings)
{
    const int row = sheet->rowOfEntry(u1);
    ASSERT_GT(row, 0);
    struct Case {
        char key;
        const char* typed;
        const char* shown;
        int beeps;
    };
    const Case cases[] = {
        {'s', "300", "2", 1},     {'s', "abc", "2", 1},  {'S', "25", "25", 0},      {'S', "0", "25", 1},
        {'T', "4", "1", 1},       {'T', "3", "3", 0},    {'i', "ib", "ib", 0},       {'D', "0", "0", 0},
        {'h', "ab", "AB", 0},     {'o', "k", "K", 0},     {'A', "XYZ", "XY", 0},
    };
    for (const Case& c : cases) {
        const int before = beeps.beeps();
        const std::size_t reasonsBefore = beeps.reasons().size();
        EXPECT_TRUE(type(row, c.key, c.typed)) << c.key << c.typed;
        EXPECT_EQ(sheet->cellText(row, sheet->columnOfKey(c.key)), c.shown) << c.key << c.typed;
        EXPECT_EQ(beeps.beeps() - before, c.beeps) << c.key << c.typed;
        // A refused number also says which numbers the field takes.
        ASSERT_EQ(beeps.reasons().size() - reasonsBefore, static_cast<std::size_t>(c.beeps)) << c.key << c.typed;
        if (c.beeps) {
            EXPECT_EQ(beeps.reasons().back().rfind("Hier ist nur eine ganze Zahl von ", 0), 0u) << c.key << c.typed;
        }
    }
    EXPECT_TRUE(unit(u1).Flags & 0x40); // counted 0 for the teacher: not fully counted
    EXPECT_TRUE(type(row, 'D', "2"));
    EXPECT_FALSE(unit(u1).Flags & 0x40);
    // Five leading blanks are an empty text: no class, and the unit keeps its own.
    EXPECT_FALSE(sheet->canEdit(row, 0));
    EXPECT_TRUE(sheet->canEdit(row, sheet->columnOfKey('k')));
}

TEST_F(UnitSheetTest, IncompleteUnitsOnlyOfferTheirClassTeacherAndSubject)
{
    const int row = lastRow();
    EXPECT_TRUE(sheet->canEdit(row, sheet->columnOfKey('k')));
    EXPECT_FALSE(sheet->canEdit(row, sheet->columnOfKey('s')));
    // The coupling name only for a coupled unit.
    EXPECT_FALSE(sheet->canEdit(sheet->rowOfEntry(u1), sheet->columnOfKey('x')));
    EXPECT_TRUE(sheet->canEdit(sheet->rowOfEntry(u2), sheet->columnOfKey('x')));
}

TEST_F(UnitSheetTest, AMarkCoversTheWholeCouplingAndMarkedUnitsAreCoupled)
{
    sheet->toggleMark(u2);
    EXPECT_TRUE(IsSetMember(u2, sheet->marks()));
    EXPECT_TRUE(IsSetMember(u3, sheet->marks()));
    EXPECT_EQ(sheet->markedCaption(), "2 markierte Einheit(en)");
    EXPECT_EQ(sheet->cellText(sheet->rowOfEntry(u3), 0), "->");
    sheet->toggleMark(u3);
    EXPECT_EQ(sheet->markedCount(), 0u);
    sheet->toggleMark(lastUnit()); // an incomplete unit cannot be marked
    EXPECT_EQ(sheet->markedCount(), 0u);

    sheet->toggleMark(u1);
    sheet->toggleMark(u6);
    ASSERT_TRUE(sheet->coupleMarkedUnits(u1));
    EXPECT_TRUE(AreInSameCoupling(plan(), u1, u6));
    EXPECT_EQ(sheet->markedCount(), 0u);
    // The marks are gone; the status line says what they became.
    EXPECT_EQ(sheet->couplingMade().rfind("Kopplung ", 0), 0u) << sheet->couplingMade();
    EXPECT_NE(sheet->couplingMade().find(" aus 2 Einheiten angelegt: " + FormatUnitText(plan(), static_cast<int>(u1))),
              std::string::npos)
        << sheet->couplingMade();

    // Taking one unit out of a coupling of two leaves both alone; an uncoupled unit refuses.
    EXPECT_TRUE(sheet->decoupleUnit(u6));
    EXPECT_EQ(CouplingOfUnit(plan(), u1), 0);
    EXPECT_FALSE(sheet->decoupleUnit(u1));
    dialogs.answer(Button::No, "Einzeleinheiten zerlegen?");
    EXPECT_FALSE(sheet->splitCoupling(u2));
    dialogs.answer(Button::Yes, "Einzeleinheiten zerlegen?");
    EXPECT_TRUE(sheet->splitCoupling(u2));
    EXPECT_EQ(CouplingOfUnit(plan(), u3), 0);
}

TEST_F(UnitSheetTest, LeavingThePageDropsIncompleteUnitsAndTheSavedSelectionFollowsTheNewNumbers)
{
    // An incomplete unit in the middle and a coupling formed late: both change numbers on leaving.
    f.couple({u9, u10});
    unit(u4).Fach = 0;
    UnitFilterSets& filters = unitFilterSets();
    ClearSet(filters.teachers);
    IncludeSetMember(b, filters.teachers);
    IncludeSetMember(e, filters.teachers);
    sheet->rebuild(0);
    const std::vector<std::uint16_t> shown(sheet->rows().begin(), sheet->rows().end() - 1);
    std::vector<const TEinheit*> records;
    for (std::uint16_t u : shown)
        records.push_back(plan().unit(u));
    sheet->saveSelection();
    sheet->toggleMark(u10);

    ASSERT_TRUE(sheet->leave());
    EXPECT_EQ(plan().EinheitenZahl, 9u);
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        EXPECT_TRUE(IsUnitComplete(plan(), u)) << u;
    // The saved units are the same records, whatever their numbers now.
    const std::vector<std::uint16_t> saved = sheet->savedSelection().units();
    ASSERT_EQ(saved.size(), records.size());
    for (std::size_t i = 0; i < saved.size(); ++i)
        EXPECT_EQ(plan().unit(saved[i]), records[i]) << i;
    const std::size_t newU10 = find(e, k7a, fM);
    EXPECT_TRUE(IsSetMember(newU10, sheet->marks()));
    EXPECT_EQ(sheet->markedCount(), 2u); // with its coupling partner
    EXPECT_NE(newU10, u10);              // the coupling moved it behind the lead units

    sheet->enter();
    sheet->restoreSelection();
    EXPECT_EQ(sheet->rows().size(), saved.size() + 1);
}

TEST_F(UnitSheetTest, SelectionKindsAndSortKeys)
{
    struct Case {
        int kind;
        std::vector<std::size_t> units;
    };
    const Case cases[] = {{1, {u7}}, {2, {u8}}, {3, {u7, u8}}, {10, {}}};
    for (const Case& c : cases) {
        std::vector<std::uint16_t> rows = BuildUnitRowList(plan(), c.kind, unitFilterSets());
        std::vector<std::size_t> got(rows.begin(), rows.end());
        EXPECT_EQ(got, c.units) << c.kind;
    }
    unit(u1).Lehrer = 0; // a unit without a teacher sorts behind every teacher
    std::vector<std::uint16_t> rows = {static_cast<std::uint16_t>(u1), static_cast<std::uint16_t>(u10), static_cast<std::uint16_t>(u2)};
    SortUnitRows(plan(), rows, 2);
    EXPECT_EQ(rows, (std::vector<std::uint16_t>{static_cast<std::uint16_t>(u2), static_cast<std::uint16_t>(u10),
                                                 static_cast<std::uint16_t>(u1)}));
    TAuswahlMenge couplings{};
    IncludeSetMember(CouplingOfUnit(plan(), u2), couplings);
    ReorderUnitsByCoupling(plan());
    EXPECT_EQ(CouplingRowList(plan(), couplings, 1).size(), 2u);
}

TEST_F(UnitSheetTest, DeletingAUnitAsksAndTheLastUnitTakesItsRow)
{
    const std::size_t last = lastUnit() - 1; // the highest complete unit
    const TEinheit* moving = plan().unit(last);
    dialogs.answer(Button::No, "wirklich l\xF6schen?");
    EXPECT_FALSE(sheet->deleteUnit(u1, true));
    EXPECT_TRUE(IsUnitComplete(plan(), u1));
    dialogs.answer(Button::Yes, "wirklich l\xF6schen?");
    EXPECT_TRUE(sheet->deleteUnit(u1, true));
    EXPECT_EQ(plan().unit(u1), moving);
    EXPECT_GT(sheet->rowOfEntry(u1), 0);
    EXPECT_FALSE(IsUnitComplete(plan(), lastUnit()));
}

TEST_F(UnitSheetTest, TheCurrentUnitChoosesTheUnitsOfItsClassTeacherSubjectOrCoupling)
{
    struct Case {
        char key;
        std::size_t unit;
        std::vector<std::size_t> shown; // besides the trailing empty unit
    };
    const Case cases[] = {
        {'k', u1, {u1, u7}},      // the units of 5a
        {'l', u4, {u4, u8}},      // those of teacher D
        {'f', u5, {u5, u9}},      // those of Sp
        {'x', u2, {u2, u3}},      // the whole coupling, across classes and teachers
        {'x', u1, {u1}},          // uncoupled: its class, teacher and subject alone
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(sheet->filterByUnit(c.unit, c.key)) << c.key << c.unit;
        std::vector<std::size_t> shown(sheet->rows().begin(), sheet->rows().end() - 1);
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, c.shown) << c.key << c.unit;
        EXPECT_FALSE(IsUnitComplete(plan(), sheet->rows().back()));
    }
    EXPECT_FALSE(sheet->filterByUnit(lastUnit(), 'k'));
    sheet->showAllUnits();
    EXPECT_EQ(sheet->rows().size(), plan().EinheitenZahl);
}

TEST_F(UnitSheetTest, DeletingAUnitLeavesTheHoursOfTheUnitThatEndsTheListAlone)
{
    // Every class and subject has a curriculum of 9 hours: a unit wrongly taken for a newly typed
    // one would take them.
    for (std::size_t k = 1; k <= plan().KlassenZahl; ++k)
        plan().schoolClass(k)->Schultyp = 1;
    for (std::size_t s = 1; s <= plan().FaecherZahl; ++s)
        for (std::size_t g = 1; g <= 13; ++g)
            plan().schoolType(1)->Stunden[s][g] = 9;
    std::vector<std::pair<const TEinheit*, int>> hours;
    for (std::size_t u = 1; u < lastUnit(); ++u)
        hours.emplace_back(plan().unit(u), plan().unit(u)->Wochenstunden);
    // The list ends in the two highest units; deleting the last leaves the next highest last.
    sheet->setRows({static_cast<std::uint16_t>(u1), static_cast<std::uint16_t>(u9), static_cast<std::uint16_t>(u10),
                    static_cast<std::uint16_t>(lastUnit())},
                   false);
    const TEinheit* gone = plan().unit(u10);
    ASSERT_TRUE(sheet->deleteUnit(u10, false));
    ASSERT_EQ(sheet->entryOfRow(lastRow() - 1), plan().EinheitenZahl - 1u);
    for (const auto& [record, before] : hours)
        if (record != gone) {
            EXPECT_EQ(record->Wochenstunden, before);
        }
    EXPECT_FALSE(IsUnitComplete(plan(), lastUnit())) << "a new empty unit ends the list";
}

TEST_F(UnitSheetTest, DeletingAllShownUnitsAsksOnceAndLeavesTheOthers)
{
    ASSERT_TRUE(sheet->filterByUnit(u1, 'k')); // the units of 5a
    const std::size_t units = plan().EinheitenZahl;
    dialogs.answer(Button::No, "Sollen alle angezeigten Unterrichtseinheiten wirklich gel\xF6scht werden?");
    EXPECT_FALSE(sheet->deleteAllShownUnits());
    EXPECT_EQ(plan().EinheitenZahl, units);

    std::size_t of5a = 0;
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        of5a += IsUnitComplete(plan(), u) && plan().unit(u)->Klasse == k5a ? 1 : 0;
    ASSERT_EQ(of5a, 2u);
    const std::size_t complete = units - 1;
    dialogs.answer(Button::Yes, "Sollen alle angezeigten Unterrichtseinheiten wirklich gel\xF6scht werden?");
    EXPECT_TRUE(sheet->deleteAllShownUnits());
    EXPECT_EQ(dialogs.pending(), 0u);
    std::size_t left = 0;
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u) {
        if (!IsUnitComplete(plan(), u))
            continue;
        ++left;
        EXPECT_NE(plan().unit(u)->Klasse, k5a);
    }
    EXPECT_EQ(left, complete - of5a);
    EXPECT_FALSE(IsUnitComplete(plan(), lastUnit())) << "the list still ends in an empty unit";
}

TEST_F(UnitSheetTest, RebuildingTheListLeavesTheHoursOfTheUnitThatEndsItAlone)
{
    for (std::size_t k = 1; k <= plan().KlassenZahl; ++k)
        plan().schoolClass(k)->Schultyp = 1;
    for (std::size_t s = 1; s <= plan().FaecherZahl; ++s)
        for (std::size_t g = 1; g <= 13; ++g)
            plan().schoolType(1)->Stunden[s][g] = 9;
    // Rows that end in the highest complete unit, kept as they are by the rebuild.
    const std::size_t highest = lastUnit() - 1;
    const int before = plan().unit(highest)->Wochenstunden;
    sheet->setRows({static_cast<std::uint16_t>(u1), static_cast<std::uint16_t>(highest),
                    static_cast<std::uint16_t>(lastUnit())},
                   false);
    sheet->rebuild(128);
    EXPECT_EQ(plan().unit(highest)->Wochenstunden, before);
    EXPECT_FALSE(IsUnitComplete(plan(), lastUnit()));
}

TEST_F(UnitSheetTest, SpecialCriteriaEmptyTheFiltersAndAllCouplingsListsRingByRing)
{
    // u7 is supervised, u8 supervising; u4 needs no room once flagged.
    unit(u4).Flags |= 0x01;
    struct Case {
        int kind;
        std::vector<std::size_t> units;
    } cases[] = {{1, {u7}}, {2, {u8}}, {3, {u7, u8}}, {4, {u4}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(sheet->showSpecialSelection(c.kind));
        std::vector<std::size_t> shown;
        for (std::uint16_t u : sheet->rows())
            if (IsUnitComplete(plan(), u))
                shown.push_back(u);
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, c.units) << "kind " << c.kind;
        EXPECT_FALSE(IsUnitComplete(plan(), sheet->rows().back())) << "the empty unit still ends the list";
    }
    EXPECT_FALSE(sheet->showSpecialSelection(10));
    // The filters are empty now: the plain list shows nothing but the empty unit.
    sheet->rebuild(0);
    EXPECT_EQ(sheet->rows().size(), 1u);

    // Every unit counts as a leading unit, as in a plan tidied when the page was last left.
    plan().LeiteinheitenZahl = plan().EinheitenZahl;
    sheet->showAllCouplings();
    EXPECT_TRUE(sheet->groupedByCouplings());
    ASSERT_EQ(sheet->rows().size(), 3u);
    EXPECT_TRUE(AreInSameCoupling(plan(), sheet->rows()[0], sheet->rows()[1]));
    EXPECT_NE(CouplingOfUnit(plan(), sheet->rows()[0]), 0);
    sheet->showAllUnits();
    EXPECT_FALSE(sheet->groupedByCouplings());
    EXPECT_EQ(sheet->rows().size(), 11u);
}

TEST_F(UnitSheetTest, AHeaderFilterIsUndoneByTheNextClickOnItsHeader)
{
    auto classesShown = [this] {
        std::set<std::size_t> classes;
        for (std::uint16_t u : sheet->rows())
            if (IsUnitComplete(plan(), u))
                classes.insert(plan().unit(u)->Klasse);
        return classes;
    };
    const std::size_t all = sheet->rows().size();
    TAuswahlMenge chosen{};
    IncludeSetMember(k5a, chosen);
    IncludeSetMember(k6a, chosen);
    ASSERT_TRUE(sheet->beginHeaderFilter('k'));
    EXPECT_FALSE(sheet->applyHeaderFilter('k', TAuswahlMenge{})) << "an empty choice changes nothing";
    EXPECT_EQ(sheet->rows().size(), all);
    ASSERT_TRUE(sheet->applyHeaderFilter('k', chosen));
    EXPECT_EQ(classesShown(), (std::set<std::size_t>{k5a, k6a}));
    EXPECT_EQ(sheet->rememberedHeader(), 'k');

    // Another header neither remembered nor under the cursor does nothing.
    EXPECT_FALSE(sheet->headerClicked('l', 'k', u1, true));
    // With the reset setting the list comes back as it was before the right-click.
    ASSERT_TRUE(sheet->headerClicked('k', 'l', u1, true));
    EXPECT_EQ(sheet->rows().size(), all);
    EXPECT_EQ(sheet->rememberedHeader(), 0);

    // Without it the click shows the class of the current unit instead.
    ASSERT_TRUE(sheet->beginHeaderFilter('k'));
    ASSERT_TRUE(sheet->applyHeaderFilter('k', chosen));
    ASSERT_TRUE(sheet->headerClicked('k', 'l', u3, false));
    EXPECT_EQ(classesShown(), (std::set<std::size_t>{k6a}));

    // The coupling-name header lists the rings of the chosen couplings.
    plan().LeiteinheitenZahl = plan().EinheitenZahl; // as in a plan tidied when the page was left
    TAuswahlMenge couplings{};
    IncludeSetMember(CouplingOfUnit(plan(), u2), couplings);
    ASSERT_TRUE(sheet->beginHeaderFilter('x'));
    ASSERT_TRUE(sheet->applyHeaderFilter('x', couplings));
    EXPECT_TRUE(sheet->groupedByCouplings());
    EXPECT_EQ(sheet->rows().size(), 3u) << "the two coupled units and the empty one";
    ASSERT_TRUE(sheet->applyHeaderFilter('x', TAuswahlMenge{}));
    EXPECT_EQ(sheet->rows().size(), 1u);
    EXPECT_FALSE(sheet->beginHeaderFilter('s'));
}

TEST_F(UnitSheetTest, DoubleClicksFlipTheSwitchesOfAUnitAndItsCoupling)
{
    // u2 and u3 are coupled (teachers b and c, classes 5b and 6a).
    unit(u2).MaxProTag = 2;
    unit(u2).Wochenstunden = 4;
    unit(u2).MinDoppelstunden = 2;
    struct Case {
        char key;
        std::function<bool(const TEinheit&)> on;
    } cases[] = {
        {'D', [](const TEinheit& e) { return (e.Flags & 0x40) != 0; }},
        {'d', [](const TEinheit& e) { return (e.Flags & 0x20) != 0; }},
        {'o', [](const TEinheit& e) { return (e.Flags & 0x01) != 0; }},
        {'P', [](const TEinheit& e) { return (e.Flags & 0x80) != 0; }},
        {'p', [](const TEinheit& e) { return (e.Setzflags & 0x02) != 0; }},
        {'g', [](const TEinheit& e) { return (e.Setzflags & 0x08) != 0; }},
    };
    for (const Case& c : cases) {
        const bool before = c.on(unit(u2));
        ASSERT_TRUE(sheet->toggleByDoubleClick(u2, c.key)) << c.key;
        EXPECT_NE(c.on(unit(u2)), before) << c.key;
        ASSERT_TRUE(sheet->toggleByDoubleClick(u2, c.key)) << c.key;
        EXPECT_EQ(c.on(unit(u2)), before) << c.key << " back";
    }
    // Separate periods come with blocks of one; taken away, blocks of two when the double periods
    // fill the hours.
    ASSERT_TRUE(sheet->toggleByDoubleClick(u2, 'g'));
    EXPECT_EQ(unit(u2).Blockgroesse, 1);
    EXPECT_EQ(unit(u3).Blockgroesse, 1) << "the coupling takes the blocks";
    ASSERT_TRUE(sheet->toggleByDoubleClick(u2, 'g'));
    EXPECT_EQ(unit(u2).Blockgroesse, 2);
    // Not counted for the teacher goes only to the units of the same teacher.
    ASSERT_TRUE(sheet->toggleByDoubleClick(u2, 'D'));
    EXPECT_EQ(unit(u3).Flags & 0x40, 0);

    unit(u1).MaxProTag = 1;
    EXPECT_FALSE(sheet->toggleByDoubleClick(u1, 'g')) << "one hour a day has no blocks to part";
    EXPECT_FALSE(sheet->toggleByDoubleClick(u1, 's'));
    EXPECT_FALSE(sheet->toggleByDoubleClick(lastUnit(), 'D')) << "the empty unit";
}

TEST_F(UnitSheetTest, LinesPartTheGroupsOfTheSortKeyAndFramesShowProtectionAndMarks)
{
    // Sorted by class: a line under the last unit of each class, none inside a class.
    int lines = 0;
    for (int row = 1; row + 1 < sheet->rowCount(); ++row) {
        const bool below = sheet->cellDecoration(row, 1).lineBelow;
        const std::size_t next = sheet->entryOfRow(row + 1);
        const bool otherClass = IsUnitComplete(plan(), next) &&
                                plan().unit(sheet->entryOfRow(row))->Klasse != plan().unit(next)->Klasse;
        EXPECT_EQ(below, otherClass) << "row " << row;
        lines += below ? 1 : 0;
    }
    EXPECT_EQ(lines, 4) << "five classes";
    EXPECT_FALSE(sheet->cellDecoration(sheet->rowCount() - 2, 1).lineBelow) << "no line above the empty unit";

    struct Case {
        char key;
        bool right;
    } columns[] = {{'f', true}, {'k', false}, {'l', false}, {'o', true}, {'z', true}};
    for (const Case& c : columns)
        if (const int column = sheet->columnOfKey(c.key); column > 0) {
            EXPECT_EQ(sheet->cellDecoration(0, column).lineRight, c.right) << c.key << " in the caption row too";
        }

    const int row = sheet->rowOfEntry(u2);
    const int doubles = sheet->columnOfKey('M');
    ASSERT_GT(doubles, 0);
    sheet->toggleMark(u2);
    EXPECT_TRUE(sheet->cellDecoration(row, doubles).markedFrame);
    unit(u2).Setzflags |= 0x01;
    EXPECT_TRUE(sheet->cellDecoration(row, doubles).protectedFrame);
    EXPECT_FALSE(sheet->cellDecoration(row, doubles).markedFrame) << "protection shows before the mark";
    EXPECT_TRUE(sheet->cellDecoration(row, sheet->columnOfKey('k')).markedFrame);
    IncludeSetMember(u2, sheet->teacherMarks());
    EXPECT_TRUE(sheet->cellDecoration(row, sheet->columnOfKey('l')).exchangeFrame);
    EXPECT_TRUE(sheet->cellDecoration(row, 0).exchangeFrame);
    EXPECT_FALSE(sheet->cellDecoration(row, sheet->columnOfKey('k')).exchangeFrame);

    // Grouped by couplings the line parts one coupling from what follows.
    plan().LeiteinheitenZahl = plan().EinheitenZahl;
    sheet->showAllCouplings();
    EXPECT_FALSE(sheet->cellDecoration(1, 1).lineBelow);
}

TEST_F(UnitSheetTest, TypingIntoTheMatrixMakesChangesAndRemovesTheBlocksUnit)
{
    plan().schoolClass(k5a)->Schultyp = 1;
    plan().schoolType(1)->Stunden[fSp][5] = 3;
    const std::size_t units = plan().EinheitenZahl; // with the trailing empty unit
    const std::string teacherA = plan().teacher(a)->Kuerzel.str();

    // Nothing typed into an empty block makes nothing.
    EXPECT_TRUE(sheet->commitMatrixCell(k5a, fSp, 0, ""));
    EXPECT_EQ(find(0, k5a, fSp), 0u);
    // A teacher typed into it makes the unit with the curriculum hours; the empty unit at the end
    // is taken for it.
    ASSERT_TRUE(sheet->commitMatrixCell(k5a, fSp, 0, teacherA));
    const std::size_t made = find(a, k5a, fSp);
    ASSERT_NE(made, 0u);
    EXPECT_EQ(unit(made).Wochenstunden, 3);
    EXPECT_EQ(plan().EinheitenZahl, units);
    EXPECT_TRUE(IsUnitComplete(plan(), plan().EinheitenZahl));

    // Hours: a number 1..255, anything else refuses with a beep.
    EXPECT_TRUE(sheet->commitMatrixCell(k5a, fSp, 1, "4"));
    EXPECT_EQ(unit(made).Wochenstunden, 4);
    EXPECT_FALSE(sheet->commitMatrixCell(k5a, fSp, 1, "x"));
    EXPECT_FALSE(sheet->commitMatrixCell(k5a, fSp, 1, "300"));
    EXPECT_EQ(unit(made).Wochenstunden, 4);
    EXPECT_EQ(beeps.beeps(), 2);

    // Coupling names: a free one is taken, one of another coupling refused with its message.
    f.couple({u9, u10});
    const std::string other = GetCouplingName(plan(), CouplingOfUnit(plan(), u9));
    ASSERT_TRUE(sheet->commitMatrixCell(unit(u2).Klasse, unit(u2).Fach, 2, "KNEU"));
    EXPECT_EQ(GetCouplingName(plan(), CouplingOfUnit(plan(), u2)), "KNEU");
    if (!other.empty()) {
        dialogs.answer(Button::Ok, "Bezeichner wird bereits in anderer Kopplung verwendet!");
        sheet->commitMatrixCell(unit(u2).Klasse, unit(u2).Fach, 2, other);
        EXPECT_EQ(GetCouplingName(plan(), CouplingOfUnit(plan(), u2)), "KNEU");
    }

    // The teacher taken away removes the unit after its question.
    dialogs.answer(Button::No, "wirklich l\xF6schen?");
    sheet->commitMatrixCell(k5a, fSp, 0, "");
    EXPECT_NE(find(a, k5a, fSp), 0u);
    dialogs.answer(Button::Yes, "wirklich l\xF6schen?");
    sheet->commitMatrixCell(k5a, fSp, 0, "");
    EXPECT_EQ(find(a, k5a, fSp), 0u);
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(UnitSheetTest, ATeacherIsReplacedInTheWholeCouplingWithoutAQuestion)
{
    // u2 (teacher b) and u3 (teacher c) form a coupling; b also teaches u9, outside it.
    ASSERT_TRUE(sheet->replaceTeacherInCoupling(u2, d));
    EXPECT_EQ(unit(u2).Lehrer, d);
    EXPECT_EQ(unit(u3).Lehrer, c) << "only the units of the teacher replaced";
    EXPECT_EQ(unit(u9).Lehrer, b) << "units outside the coupling keep their teacher";
    EXPECT_FALSE(sheet->replaceTeacherInCoupling(u2, d)) << "the same teacher: nothing to do";
    EXPECT_FALSE(sheet->replaceTeacherInCoupling(lastUnit(), d)) << "the empty unit";
    EXPECT_FALSE(IsUnitComplete(plan(), lastUnit())) << "the empty unit stays at the end";
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(UnitSheetTest, AnAdditionalTeacherGetsAUnitLikeTheBlocksAndMayJoinItsCoupling)
{
    unit(u1).Wochenstunden = 4;
    unit(u1).Setzflags = 0x04;
    unit(u1).Flags |= 0x20;
    const std::size_t units = plan().EinheitenZahl;
    const std::size_t alone = sheet->addAdditionalTeacher(k5a, fM, a, d, false);
    ASSERT_NE(alone, 0u);
    const TEinheit& n = unit(alone);
    EXPECT_EQ(n.Lehrer, d);
    EXPECT_EQ(n.Klasse, k5a);
    EXPECT_EQ(n.Fach, fM);
    EXPECT_EQ(n.Wochenstunden, 4);
    EXPECT_EQ(n.Setzflags, 0x04);
    EXPECT_TRUE(n.Flags & 0x20) << "class counting follows the block's unit";
    EXPECT_EQ(CouplingOfUnit(plan(), alone), 0);
    EXPECT_EQ(plan().EinheitenZahl, units) << "the empty unit at the end was taken for it";

    // Coupled: a block unit that is coupled takes the new unit into its whole coupling.
    const std::size_t joined = sheet->addAdditionalTeacher(unit(u2).Klasse, unit(u2).Fach, unit(u2).Lehrer, e, true);
    ASSERT_NE(joined, 0u);
    EXPECT_TRUE(AreInSameCoupling(plan(), joined, u2));
    EXPECT_TRUE(AreInSameCoupling(plan(), joined, u3));
    EXPECT_EQ(sheet->markedCount(), 0u);

    EXPECT_EQ(sheet->addAdditionalTeacher(k5a, fM, a, 999, false), 0u) << "no such teacher";
}
