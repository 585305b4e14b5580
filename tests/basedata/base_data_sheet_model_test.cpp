/*
 * Drives the table models of the base data editor without a grid and checks what each typed cell
 * does to the plan. A test opens one sheet, types text into the column of a key and leaves the
 * cell, which makes the model check and store the text or refuse it. Questions and messages raised
 * on the way are met by scripted answers, which must be queued before the typing that causes them.
 * The results are then read from the plan itself, from the cell texts and from the number of
 * beeps. The last test drives the model of the subject room groups, which has commit methods of
 * its own.
 */
#include "school_fixture.h"

#include "basedata/base_data_operations.h"
#include "basedata/base_data_sheet_model.h"
#include "basedata/renumbering.h"
#include "basedata/subject_room_groups_model.h"

#include "plandata/groups_schools.h"
#include "plandata/basic_helpers.h"

#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

using namespace korva;
using basedata_testing::BeepCounter;
using platform::Button;

namespace {

// Holds one sheet at a time, together with what the sheet is built from: column settings and
// services are prepared before open() is called.
class SheetTest : public basedata_testing::SchoolTest {
protected:
    void SetUp() override { buildSchool(); }

    // Replaces the sheet opened before without calling leave() on it, so a reference returned
    // earlier dangles after the next open(). The refill request raised by entering is taken away
    // here, so that a later takeFullRefill() reports only what the test itself caused.
    BaseDataSheet& open(SheetKind kind)
    {
        m_sheet = MakeBaseDataSheet(plan(), kind, m_columns, services);
        m_sheet->enter();
        m_sheet->takeFullRefill();
        return *m_sheet;
    }
    // Types the text into the cell of the key in the row and moves the cursor on, as the grid
    // does when the user leaves the cell; the move's answer.
    bool type(int row, char key, const std::string& text)
    {
        // Keys are case-sensitive: 'k' and 'K' name two different columns.
        const int column = m_sheet->columnOfKey(key);
        EXPECT_GT(column, 0) << key;
        m_sheet->setEditText(row, column, text);
        // Moving the cursor is what stores the text. The answer tells only whether the cursor may
        // leave, so it can be true although the value was refused and the old one kept.
        return m_sheet->selectCell(1, row);
    }
    // Row 0 is the heading, so the last row is one less than the row count and, in the sheets with
    // a trailing empty entry, has that entry's number.
    int lastRow() const { return m_sheet->rowCount() - 1; }

    SheetServices services;
    ColumnSettings m_columns;
    std::unique_ptr<BaseDataSheet> m_sheet;
    // Counts over the whole test and is not reset by open(), so the expected numbers add up across
    // sheets.
    BeepCounter beeps;
};

} // namespace

TEST_F(SheetTest, ANameTypedIntoTheEmptyRowMakesANewEntryAndTheNextEmptyRowFollows)
{
    BaseDataSheet& classes = open(SheetKind::Classes);
    const std::size_t before = plan().KlassenZahl; // with the trailing empty class
    ASSERT_FALSE(classes.rowHasShortName(lastRow()));
    const int row = lastRow();
    ASSERT_TRUE(type(row, 'k', "7b"));
    const tkla2& c = *plan().schoolClass(static_cast<std::size_t>(row));
    EXPECT_EQ(c.Kuerzel, "7b");
    EXPECT_EQ(c.Planname, "7b");
    EXPECT_EQ(c.Jahrgangsstufe, 7);
    // The school has five classes and the empty one makes six. The name fills number 6 and a new
    // empty class becomes number 7.
    EXPECT_EQ(plan().KlassenZahl, before + 1);
    EXPECT_FALSE(classes.rowHasShortName(lastRow()));
    // The table has grown by a row, so the model asks the grid to be filled anew.
    EXPECT_TRUE(classes.takeFullRefill());
    EXPECT_EQ(classes.cellText(row, classes.columnOfKey('k')), "7b");

    // Leaving the page deletes the empty class again.
    ASSERT_TRUE(classes.leave());
    EXPECT_EQ(plan().KlassenZahl, before);
}

TEST_F(SheetTest, TeachersSubjectsAndRoomsAreTypedInTheSameWay)
{
    // The reader function lets one loop check three tables that have different entry types.
    struct Case {
        SheetKind sheet;
        std::function<std::string(std::size_t)> name;
    };
    const Case cases[] = {
        {SheetKind::Teachers, [&](std::size_t n) { return plan().teacher(n)->Kuerzel.str(); }},
        {SheetKind::Subjects, [&](std::size_t n) { return plan().subject(n)->Kuerzel.str(); }},
        {SheetKind::Rooms, [&](std::size_t n) { return plan().room(n)->Kuerzel.str(); }},
    };
    for (const Case& c : cases) {
        open(c.sheet);
        const int row = lastRow();
        ASSERT_TRUE(type(row, 'k', "Neu"));
        EXPECT_EQ(c.name(static_cast<std::size_t>(row)), "Neu");
        EXPECT_TRUE(type(row, 'K', "Neuer"));
        EXPECT_EQ(m_sheet->cellText(row, m_sheet->columnOfKey('K')), "Neuer");
        EXPECT_FALSE(m_sheet->rowHasShortName(lastRow()));
    }
}

TEST_F(SheetTest, ADuplicateShortNameIsRefusedUnlessTheUserHasTheEntryMoved)
{
    open(SheetKind::Teachers);
    // No: nothing changes.
    dialogs.answer(Button::No, "Lehrkraft B existiert bereits\r\nSoll sie eingeordnet werden?");
    // The move succeeds even though the name is refused; the cell simply goes back to "A".
    EXPECT_TRUE(type(static_cast<int>(a), 'k', "B"));
    EXPECT_EQ(plan().teacher(a)->Kuerzel, "A");
    EXPECT_EQ(plan().teacher(b)->Kuerzel, "B");

    // Yes: D takes A's number and A follows it, with every reference.
    const std::size_t unitOfD = u4;
    dialogs.answer(Button::Yes, "Lehrkraft D existiert bereits");
    EXPECT_TRUE(type(static_cast<int>(a), 'k', "D"));
    // D moves from number 4 to 1, A from 1 to 2 and B from 2 to 3. From here on the fixture's
    // teacher numbers no longer name the teachers they were set for.
    EXPECT_EQ(plan().teacher(1)->Kuerzel, "D");
    EXPECT_EQ(plan().teacher(2)->Kuerzel, "A");
    EXPECT_EQ(plan().teacher(3)->Kuerzel, "B");
    EXPECT_EQ(plan().unit(unitOfD)->Lehrer, 1);
    EXPECT_EQ(plan().unit(u1)->Lehrer, 2);

    // Classes and rooms ask their own question.
    open(SheetKind::Rooms);
    dialogs.answer(Button::No, "Raum R2 existiert bereits\r\nSoll er eingeordnet werden?");
    EXPECT_TRUE(type(1, 'k', "R2"));
    open(SheetKind::Subjects);
    dialogs.answer(Button::No, "Das Fach D existiert bereits\r\nSoll es eingeordnet werden?");
    EXPECT_TRUE(type(static_cast<int>(fM), 'k', "D"));
}

TEST_F(SheetTest, AnEmptiedShortNameKeepsTheCellAndThePageUntilItIsTypedAgain)
{
    for (SheetKind sheet : {SheetKind::Teachers, SheetKind::Subjects, SheetKind::Rooms}) {
        open(sheet);
        dialogs.answer(Button::Ok, "K\xFCrzel darf nicht leer sein!");
        // Five blanks count as empty, so the text is judged without its blanks.
        EXPECT_FALSE(type(1, 'k', "     "));
        EXPECT_TRUE(m_sheet->hasPendingCell());
        // Leaving the page tries to store the waiting cell again, so the same message comes a
        // second time and needs its own answer.
        dialogs.answer(Button::Ok, "K\xFCrzel darf nicht leer sein!");
        EXPECT_FALSE(m_sheet->leave());
        // The new text replaces the refused one in column 1, the short name, and with it the page
        // can be left.
        m_sheet->setEditText(1, 1, "X1");
        EXPECT_TRUE(m_sheet->leave());
    }
    // Each of the three sheets beeps twice, once for the move and once for the attempt to leave.
    EXPECT_EQ(beeps.beeps(), 6);
    EXPECT_EQ(plan().teacher(1)->Kuerzel, "X1");
    // Classes only beep.
    open(SheetKind::Classes);
    EXPECT_FALSE(type(1, 'k', ""));
    EXPECT_EQ(beeps.beeps(), 7);
    EXPECT_EQ(plan().schoolClass(1)->Kuerzel, "5a");
}

TEST_F(SheetTest, ClassCellsAreCheckedAndStoredByTheRuleOfTheirColumn)
{
    // Switched on before the sheet is opened, so that type() finds a column for the key 'z'.
    ASSERT_TRUE(m_columns.toggle(SheetKind::Classes, 17)); // "Zeitraster" starts hidden
    open(SheetKind::Classes);
    const int k = static_cast<int>(k5a);
    tkla2& c = *plan().schoolClass(k5a);
    struct Case {
        char key;
        const char* text;
        std::function<void()> check;
    };
    // The cases run in order on the same class, and later ones rely on earlier ones. "kw" sets
    // 0x140, and the "+" after it must clear those bits and leave 0x2000; the mask 0x3140 keeps
    // flags of other columns out of the comparison. In the lunch break, "x-14" reads the
    // unreadable start as 1, and "12-" uses 12 for both ends. The 9 free afternoons are cut to the
    // number of days, and the long name to 30 characters.
    const Case cases[] = {
        {'m', "12-14", [&] { EXPECT_EQ(std::pair(c.MittagspauseMin + 0, c.MittagspauseMax + 0), std::pair(12, 14)); }},
        {'m', "x-14", [&] { EXPECT_EQ(std::pair(c.MittagspauseMin + 0, c.MittagspauseMax + 0), std::pair(1, 14)); }},
        {'m', "12-", [&] { EXPECT_EQ(std::pair(c.MittagspauseMin + 0, c.MittagspauseMax + 0), std::pair(12, 12)); }},
        {'a', "kw", [&] { EXPECT_EQ(c.Klassenflags & 0x3140, 0x140); }},
        {'a', "+", [&] { EXPECT_EQ(c.Klassenflags & 0x3140, 0x2000); }},
        {'h', "v", [&] { EXPECT_EQ(c.Klassenflags & 0x600, 0x200); }},
        {'h', "L", [&] { EXPECT_EQ(c.Klassenflags & 0x600, 0x600); }},
        {'r', "R3", [&] { EXPECT_EQ(c.Klassenraum, 3); }},
        {'r', "", [&] { EXPECT_EQ(c.Klassenraum, 0); }},
        {'l', "C", [&] { EXPECT_EQ(c.Klassenleiter, SchoolTest::c); }},
        {'J', "300", [&] { EXPECT_EQ(c.Jahrgangsstufe, 5); }},
        {'n', "9", [&] { EXPECT_EQ(c.MaxNachmittage, plan().TageZahl); }},
        {'z', "7", [&] { EXPECT_EQ(c.Zeitraster, 0); }},
        {'C', "abc", [&] { EXPECT_EQ(c.SchuelerzahlRK, 0); }},
        {'C', "12", [&] { EXPECT_EQ(c.SchuelerzahlRK, 12); }},
        {'N', "Klasse f\xFCnf a mit einem sehr langen Namen", [&] { EXPECT_EQ(c.Langname.size(), 30u); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(1, test.key) + " " + test.text);
        EXPECT_TRUE(type(k, test.key, test.text));
        test.check();
    }
    // The last text typed for this key was "L", and the cell shows it again.
    EXPECT_EQ(m_sheet->cellText(k, m_sheet->columnOfKey('h')), "L");
    EXPECT_EQ(beeps.beeps(), 1); // the grade 300
}

TEST_F(SheetTest, MoreGirlsThanPupilsAsksWhetherTheTotalGrows)
{
    open(SheetKind::Classes);
    const int k = static_cast<int>(k7a);
    ASSERT_TRUE(type(k, 'S', "15"));
    ASSERT_TRUE(type(k, 'w', "10"));
    tkla2& c = *plan().schoolClass(k7a);
    // The boys are what is left of the total: 15 less 10 girls.
    EXPECT_EQ(c.SchuelerzahlMaennlich, 5);
    EXPECT_EQ(unit(u6).Schuelerzahl, 15); // uncoupled units follow the total

    // The literal is split after \xE4 because the d that follows is a hexadecimal digit and would
    // otherwise be read as part of the escape.
    dialogs.answer(Button::No, "Anzahl der M\xE4" "dchen > Gesamtsch\xFClerzahl der Klasse");
    ASSERT_TRUE(type(k, 'w', "20"));
    EXPECT_EQ(c.SchuelerzahlWeiblich, 10);
    EXPECT_EQ(c.Schuelerzahl, 15);

    dialogs.answer(Button::Yes, "Gesamtsch\xFClerzahl anpassen?");
    ASSERT_TRUE(type(k, 'w', "20"));
    // The boys stay at 5 and the total follows the girls: 20 and 5 make 25.
    EXPECT_EQ(c.Schuelerzahl, 25);
    EXPECT_EQ(c.SchuelerzahlMaennlich, 5);
    EXPECT_EQ(unit(u6).Schuelerzahl, 25);
    EXPECT_EQ(m_sheet->cellText(k, m_sheet->columnOfKey('w')), "20(5)");
}

TEST_F(SheetTest, AParentClassMustComeBeforeItsPartialClass)
{
    open(SheetKind::Classes);
    dialogs.answer(Button::Ok, "dass die Stammklasse vor den Teilklassen kommt!");
    // 7a comes after 5b in the table and cannot be its parent, so the earlier parent 5a stays.
    EXPECT_TRUE(type(static_cast<int>(k5b), 's', "7a"));
    EXPECT_EQ(plan().schoolClass(k5b)->Stammklasse, k5a);
    dialogs.answer(Button::Ok, "Klasse und Stammklasse k\xF6nnen nicht identisch sein!");
    EXPECT_TRUE(type(static_cast<int>(k5b), 's', "5b"));
    EXPECT_TRUE(type(static_cast<int>(k7a), 's', "6a"));
    EXPECT_EQ(plan().schoolClass(k7a)->Stammklasse, k6a);
    // The link is kept on both sides: the part names its parent, and the parent lists the part.
    EXPECT_EQ(plan().schoolClass(k6a)->Teilklassen[2], k7a);
}

TEST_F(SheetTest, AnUnknownNameLetsTheUserChoose)
{
    int asked = 0;
    // The callback returns the chosen number through its second argument, and true means that a
    // choice was made. It is set before the sheet is opened.
    services.selectOne = [&](TKLRArt kind, std::uint16_t& n) {
        ++asked;
        EXPECT_EQ(kind, EntityKind::Teachers);
        n = static_cast<std::uint16_t>(e);
        return true;
    };
    open(SheetKind::Classes);
    EXPECT_TRUE(type(static_cast<int>(k6b), 'L', "Xyz"));
    EXPECT_EQ(plan().schoolClass(k6b)->Klassenleiter2, e);
    EXPECT_EQ(asked, 1);
}

TEST_F(SheetTest, ClearingThePseudoFlagTakesTheParallelLessonOutAndListsIt)
{
    open(SheetKind::Classes);
    ASSERT_TRUE(type(static_cast<int>(k7a), 'p', "P"));
    // u4 is 7a's own lesson at slot 4; a second 7a unit is held by teacher A there too.
    plan().teacher(a)->Plan[4] = static_cast<std::int16_t>(u6);
    // The lesson was written straight into the teacher's plan, so the unit's count of placed hours
    // is raised by hand to match.
    ++unit(u6).Verplant;
    dialogs.answer(Button::Ok, "Die folgenden Einheiten mussten aus dem Plan gel\xF6scht werden.");
    ASSERT_TRUE(type(static_cast<int>(k7a), 'p', ""));
    // Without the flag the class can have only one lesson at slot 4. The unit in the class's own
    // plan stays, and the parallel one is taken from teacher A.
    EXPECT_EQ(teacherEntry(a, 4), 0);
    EXPECT_EQ(teacherEntry(d, 4), static_cast<int>(u4));
    EXPECT_EQ(classEntry(k7a, 4), static_cast<int>(u4));
}

TEST_F(SheetTest, TeacherCellsFollowTheirRules)
{
    open(SheetKind::Teachers);
    const int row = static_cast<int>(b);
    TLehrer& t = *plan().teacher(b);
    // A zero, the number 100 and a word all end up as 100, which the cell shows as empty.
    for (const char* text : {"0", "100", "viele"}) {
        ASSERT_TRUE(type(row, 's', text));
        EXPECT_EQ(t.MaxStundenProTag, 100) << text;
        EXPECT_EQ(m_sheet->cellText(row, m_sheet->columnOfKey('s')), "");
    }
    ASSERT_TRUE(type(row, 's', "6"));
    EXPECT_EQ(t.MaxStundenProTag, 6);

    ASSERT_TRUE(type(row, 'A', "frau"));
    EXPECT_EQ(m_sheet->cellText(row, m_sheet->columnOfKey('A')), "Frau");
    ASSERT_TRUE(type(row, 'x', "dr"));
    EXPECT_EQ(t.Funktion & 0xF, 0x9);
    const std::uint8_t gapWeight = t.Lueckengewicht;
    ASSERT_TRUE(type(row, 'l', "12"));
    EXPECT_EQ(t.Lueckengewicht, gapWeight); // out of range: ignored
    ASSERT_TRUE(type(row, 'D', "-4"));
    EXPECT_EQ(t.Doppellueckengewicht, -4);
    ASSERT_TRUE(type(row, 'a', "11"));
    // The one beep comes from the 11; the gap weight of 12 was dropped silently.
    EXPECT_EQ(beeps.beeps(), 1);

    // Fixed free days by their short names, in any case.
    const std::string mo = plan().Tage[1].Kuerzel.str(), mi = plan().Tage[3].Kuerzel.str();
    ASSERT_TRUE(type(row, 'T', UpperCaseGerman(mo) + mi));
    // Day n uses bit n-1: Monday gives 0x01 and Wednesday 0x04, together 0x05.
    EXPECT_EQ(t.FesteFreieTage, 0x05);
    EXPECT_EQ(m_sheet->cellText(row, m_sheet->columnOfKey('T')), mo + mi);
    // One free day wanted: Wednesday is given up and its block released.
    const std::size_t wednesday = plan().slotAt(3, 2);
    t.Plan[wednesday] = -1;
    ASSERT_TRUE(type(row, 't', "1"));
    // With one day allowed the earlier one is kept, so 0x05 becomes 0x01, and the -1 that blocked
    // the Wednesday slot goes back to 0.
    EXPECT_EQ(t.FesteFreieTage, 0x01);
    EXPECT_EQ(t.Plan[wednesday], 0);

    // The classes a teacher leads: first leader, then second in parentheses.
    EXPECT_EQ(m_sheet->cellText(static_cast<int>(a), m_sheet->columnOfKey('L')), "5a");
    EXPECT_EQ(m_sheet->cellText(row, m_sheet->columnOfKey('L')), "(5a)");
}

TEST_F(SheetTest, ATeachersRoomIsReplacedOnlyAfterAskingAndTheUnitsFollow)
{
    open(SheetKind::Teachers);
    // The unit is put into the teacher's room first, because following the change is expected of a
    // unit that uses the old room.
    unit(u4).Raum = 3; // D's unit in D's room R3
    dialogs.answer(Button::No, "Den bisherigen Lehrerraum R3 wirklich ersetzen?");
    ASSERT_TRUE(type(static_cast<int>(d), 'r', "R1"));
    EXPECT_EQ(plan().teacher(d)->Lehrerraum, 3);
    dialogs.answer(Button::Yes, "Den bisherigen Lehrerraum R3 wirklich ersetzen?");
    ASSERT_TRUE(type(static_cast<int>(d), 'r', "R1"));
    EXPECT_EQ(plan().teacher(d)->Lehrerraum, 1);
    EXPECT_EQ(unit(u4).Raum, 1);
    // Emptying the cell asks as well, with a wording of its own for deleting.
    dialogs.answer(Button::Yes, "Den bisherigen Lehrerraum R1 wirklich l\xF6schen?");
    ASSERT_TRUE(type(static_cast<int>(d), 'r', ""));
    EXPECT_EQ(plan().teacher(d)->Lehrerraum, 0);
}

TEST_F(SheetTest, SwitchingDoublePeriodsOnAdaptsTheUnitsWhenTheUserAgrees)
{
    open(SheetKind::Subjects);
    // The two units show the two outcomes. Three hours become one double period and a single hour,
    // unblocked and at most once a day. Two hours become one block of two, which needs a daily
    // limit of 2.
    unit(u1).Wochenstunden = 3;
    unit(u8).Wochenstunden = 2;
    dialogs.answer(Button::Yes, "Doppelstunden und Blockeigenschaften der Unterrichtseinheiten anpassen?");
    ASSERT_TRUE(type(static_cast<int>(fM), 'd', "d"));
    EXPECT_EQ(m_sheet->cellText(static_cast<int>(fM), m_sheet->columnOfKey('d')), "d");
    EXPECT_EQ(unit(u1).MinDoppelstunden, 1);
    EXPECT_LE(unit(u1).Blockgroesse, 1);
    EXPECT_EQ(unit(u1).MaxProTag, 1);
    EXPECT_EQ(unit(u8).Blockgroesse, 2);
    EXPECT_TRUE(unit(u8).Setzflags & 0x02);
    EXPECT_EQ(unit(u8).MaxProTag, 2);
    // Typing the same again asks nothing.
    ASSERT_TRUE(type(static_cast<int>(fM), 'd', "D"));
}

TEST_F(SheetTest, RoomGradesStayInOrder)
{
    open(SheetKind::Rooms);
    ASSERT_TRUE(type(1, 'v', "7"));
    ASSERT_TRUE(type(1, 'b', "5"));
    // The upper grade 5 was typed below the lower grade 7, so the lower one is pulled down to 5
    // and the range stays valid.
    EXPECT_EQ(plan().room(1)->VonJahrgang, 5);
    EXPECT_EQ(plan().room(1)->BisJahrgang, 5);
    ASSERT_TRUE(type(1, 'V', "fs"));
    EXPECT_EQ(m_sheet->cellText(1, m_sheet->columnOfKey('V')), "fs");
    ASSERT_TRUE(type(1, 'g', "0"));
    // The beep belongs to the 0 typed for 'g', which is refused.
    EXPECT_EQ(beeps.beeps(), 1);
    EXPECT_FALSE(m_sheet->canClear(1, 1));
    EXPECT_TRUE(m_sheet->canClear(1, m_sheet->columnOfKey('g')));
}

TEST_F(SheetTest, DeletingAskssOrRefusesAsTheEntryIsUsed)
{
    open(SheetKind::Classes);
    // This is a message and not a question: a class that still has lessons cannot be deleted at
    // all.
    dialogs.answer(Button::Ok, "Solange die Klasse in der Unterrichtsverteilung vorkommt,\r\nkann sie nicht gel\xF6scht werden !");
    EXPECT_FALSE(m_sheet->deleteAt(static_cast<int>(k5a)));
    EXPECT_EQ(plan().schoolClass(k5a)->Kuerzel, "5a");

    // A room is deleted even when it is a home room; the class loses it.
    open(SheetKind::Rooms);
    dialogs.answer(Button::Yes, "Raum R1 wirklich l\xF6schen ?");
    EXPECT_TRUE(m_sheet->deleteAt(1));
    EXPECT_EQ(plan().room(1)->Kuerzel, "R2");
    // R2 has moved up to number 1. Had the class kept its old number, it would now point at R2
    // without anyone having chosen that.
    EXPECT_EQ(plan().schoolClass(k5a)->Klassenraum, 0);
}

TEST_F(SheetTest, DraggingARowOntoTheEmptyRowMovesTheEntryToTheEnd)
{
    open(SheetKind::Classes);
    // A row dropped on itself or on the heading moves nothing.
    EXPECT_FALSE(m_sheet->moveRow(1, 1));
    EXPECT_FALSE(m_sheet->moveRow(1, 0));
    ASSERT_TRUE(m_sheet->moveRow(1, lastRow()));
    // The empty class keeps the last number, so the dragged entry lands just before it.
    EXPECT_EQ(plan().schoolClass(plan().KlassenZahl - 1)->Kuerzel, "5a");
    EXPECT_EQ(plan().schoolClass(1)->Kuerzel, "5b");
    EXPECT_EQ(unit(u1).Klasse, plan().KlassenZahl - 1);
}

TEST_F(SheetTest, InsertDoesNothingOnAFullTable)
{
    open(SheetKind::Classes);
    ASSERT_TRUE(m_sheet->insertAt(2));
    EXPECT_FALSE(m_sheet->rowHasShortName(2));
    EXPECT_EQ(plan().schoolClass(3)->Kuerzel, "5b");
    // The table is filled directly in the plan up to its limit, so that the sheet's own insert
    // meets a full table.
    while (plan().KlassenZahl < kMaxKlassen)
        ASSERT_TRUE(InsertClass(plan(), plan().KlassenZahl + 1));
    EXPECT_FALSE(m_sheet->insertAt(2));
}

TEST_F(SheetTest, SortingClassesPutsGradeZeroLastAndDropsTheEmptyClass)
{
    plan().schoolClass(k6a)->Jahrgangsstufe = 0;
    open(SheetKind::Classes);
    ASSERT_FALSE(m_sheet->rowHasShortName(lastRow()));
    SortSheetTable(plan(), SheetKind::Classes);
    std::string order;
    for (std::size_t k = 1; k <= plan().KlassenZahl; ++k)
        order += plan().schoolClass(k)->Kuerzel.str() + " ";
    // Five names and no sixth entry show that the empty class is gone; the grades rise, and 6a
    // with grade 0 stands behind 7a.
    EXPECT_EQ(order, "5a 5b 6b 7a 6a ");
    EXPECT_EQ(unit(u3).Klasse, 5); // 6a's unit follows it

    // Teachers are sorted by name and not by short name: Zander sends A to the end, and Becker
    // brings B to the front.
    plan().teacher(a)->Name = "Zander";
    plan().teacher(b)->Name = "Becker";
    SortSheetTable(plan(), SheetKind::Teachers);
    EXPECT_EQ(plan().teacher(1)->Kuerzel, "B");
    EXPECT_EQ(plan().teacher(plan().LehrerZahl)->Kuerzel, "A");
    EXPECT_EQ(plan().teacher(unit(u1).Lehrer)->Kuerzel, "A");
}

TEST_F(SheetTest, BuiltInSpecialHoursTakeOnlyANewName)
{
    BaseDataSheet& hours = open(SheetKind::SpecialHours);
    // Special hours are numbered from 0 and stand one row below their number; with the heading row
    // that makes the maximum plus 2.
    EXPECT_EQ(hours.rowCount(), plan().SonderstundenMax + 2);
    const int colK = hours.columnOfKey('K'), colH = hours.columnOfKey('H');
    EXPECT_FALSE(hours.canEdit(3, colK));
    EXPECT_FALSE(hours.canClear(3, colK));
    EXPECT_TRUE(hours.canEdit(3, hours.columnOfKey('N')));
    EXPECT_TRUE(hours.canEdit(5, colH));
    EXPECT_FALSE(hours.canEdit(9, colH));
    EXPECT_TRUE(hours.canEdit(22, colK));

    // A user special hour used only in class plans counts neither as gap nor as lesson.
    const int row = static_cast<int>(ag1) + 1;
    ASSERT_TRUE(type(row, 'L', ""));
    ASSERT_TRUE(type(row, 'H', "u"));
    EXPECT_EQ(plan().Sonderstunden[ag1].Flags & 0xC0, 0);
    ASSERT_TRUE(type(row, 'L', "l"));
    ASSERT_TRUE(type(row, 'H', "u"));
    EXPECT_EQ(plan().Sonderstunden[ag1].Flags & 0xC0, 0x80);
    EXPECT_TRUE(ToggleSpecialHourFlag(hours, row, colH));
    EXPECT_EQ(hours.cellText(row, colH), "");
    EXPECT_FALSE(ToggleSpecialHourFlag(hours, 3, colK));

    dialogs.answer(Button::Ok, "Sonderstunde AG2 existiert bereits.");
    ASSERT_TRUE(type(row, 'k', "AG2"));
    EXPECT_EQ(plan().Sonderstunden[ag1].Kuerzel, "AG1");
    dialogs.answer(Button::Yes, "Die Sonderstunde AG2 wird in Pl\xE4nen verwendet.\r\nWirklich l\xF6schen?");
    EXPECT_TRUE(hours.deleteAt(static_cast<int>(ag2) + 1));
    // The hours behind a deleted one move up, so AG3 takes the number of AG2.
    EXPECT_EQ(plan().Sonderstunden[ag2].Kuerzel, "AG3");
    EXPECT_FALSE(hours.insertAt(10));
    EXPECT_TRUE(hours.insertAt(22));
    // Inserting at row 22 empties hour 21 and pushes AG1 on to 22. Row 10 was refused because it
    // lies among the built-in hours.
    EXPECT_TRUE(plan().Sonderstunden[21].Kuerzel.empty());
    EXPECT_EQ(plan().Sonderstunden[22].Kuerzel, "AG1");
}

TEST_F(SheetTest, ABarInAShortNameIsRefused)
{
    BaseDataSheet& rooms = open(SheetKind::Rooms);
    EXPECT_EQ(rooms.refusedCharacterMessage(1, '|'), "| ist in  K\xFCrzeln nicht erlaubt");
    // Only column 1, the short name, refuses the bar; column 2 accepts it.
    EXPECT_EQ(rooms.refusedCharacterMessage(2, '|'), "");
    EXPECT_EQ(rooms.refusedCharacterMessage(1, 'x'), "");
}

TEST_F(SheetTest, RoomsOfASubjectRoomGroupStandOnceAndInOrder)
{
    SubjectRoomGroupsModel groups(plan());
    groups.enter();
    EXPECT_EQ(groups.rowCount(), 4); // two groups and the trailing empty one
    EXPECT_EQ(groups.roomText(1, 0), "3");
    EXPECT_EQ(groups.subjectText(2, 1), "Sp");

    // R4 typed into place 1 of group 1 moves there from place 3.
    groups.commitRoom(1, 1, "R4");
    // The room is listed once afterwards, and its old place is closed up instead of leaving a
    // hole.
    EXPECT_EQ(FormatSubjectRoomGroup(plan(), 1), "R4 R3 ");

    // A new group in the empty row, and the subject joins it.
    groups.commitRoom(3, 1, "R1");
    groups.beginSubjectEdit(3, 1);
    groups.commitSubject(3, 1, "Re");
    EXPECT_EQ(plan().subject(fRe)->Fachraumgruppe, 3);
    // The row just filled became group 3, so a new empty row follows it, as in the other sheets.
    EXPECT_EQ(groups.rowCount(), 5);

    // Dragged to the front of another group, the others move one place on.
    EXPECT_TRUE(groups.moveRoom(1, 1, 2, 1));
    EXPECT_EQ(FormatSubjectRoomGroup(plan(), 1), "R3 ");
    EXPECT_EQ(FormatSubjectRoomGroup(plan(), 2), "R4 R5 ");
    // There is no row 9 to drop on, so the move is refused with a beep.
    EXPECT_FALSE(groups.moveRoom(2, 1, 9, 1));
    EXPECT_EQ(beeps.beeps(), 1);
    groups.leave();
    // Leaving drops the trailing empty group, and the three filled ones remain.
    EXPECT_EQ(plan().FachraumgruppenZahl, 3);
}
