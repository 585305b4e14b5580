/*
 * Drives the coupling assistant without a window: a test builds a plan through the fixture, opens
 * an assistant on it in one of three modes, fills the grid or the split groups, and runs the
 * action. Dialog answers are queued before the call that opens the dialogs, because the assistant
 * asks from inside that call. Changes go into the assistant's working copy, and the given plan
 * sees them only after takeOver, so results are read from work() first. Unit numbers can shift
 * when units are deleted, which is why the tests look units up again by teacher, class and
 * subject. The layout test at the grid sizes stands apart and needs no plan.
 */
#include "distribution/coupling_assistant_logic.h"

#include "distribution_fixture.h"

#include "basedata/coupling_name_logic.h"

#include "plandata/entity_kinds.h"
#include "plandata/plan_entries.h"
#include "plandata/unit_counts.h"

#include <set>

namespace distribution_testing {
namespace {

class CouplingAssistantTest : public DistributionTest {
protected:
    // The handler runs when the naming dialog opens, not here, so the name is captured by value.
    // It hands the name to the dialog's own commit and answers kOk only if commit accepts it; a
    // refused name ends the dialog just as a cancel does. The cast relies on the tag "Tneukop"
    // belonging to a TneukopLogic window.
    void nameCoupling(const std::string& name)
    {
        dialogs.answerModal("Tneukop", [name](void* window) {
            auto& logic = *static_cast<TneukopLogic*>(window);
            return logic.commit(name) ? TneukopLogic::kOk : TneukopLogic::kAbort;
        });
    }
    void cancelNaming()
    {
        dialogs.answerModal("Tneukop", [](void*) { return TneukopLogic::kAbort; });
    }
    // Builds a set, so neither the order of the list nor a repeated number matters. Grid columns
    // and rows therefore follow the teacher and class numbers, not the order in which a test
    // writes them.
    static TAuswahlMenge setOf(std::initializer_list<std::size_t> members)
    {
        TAuswahlMenge s{};
        for (std::size_t m : members)
            IncludeSetMember(m, s);
        return s;
    }
    // Gives the first matching unit number in the plan passed in, or 0 if there is none. Pass the
    // working copy or the real plan deliberately: the same names can lead to different numbers in
    // the two.
    std::size_t find(const tdaten2& p, const char* teacher, const char* klasse, const char* subject)
    {
        return FindNextLessonUnit(p, FindEntityByShortName(p, EntityKind::Teachers, teacher),
                                  FindEntityByShortName(p, EntityKind::Classes, klasse),
                                  FindEntityByShortName(p, EntityKind::Subjects, subject), 1);
    }
    // Every slot entry of a teacher or class names a unit of that teacher (class or its coupling),
    // every ring carries one coupling number, and every placed count matches the plans.
    static std::string inconsistencies(const tdaten2& p)
    {
        // Collects one line per broken rule instead of stopping at the first. An empty string
        // means consistent, so comparing with "" prints the whole list when a test fails.
        std::string found;
        for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
            for (std::size_t s = 1; s <= p.SlotZahl; ++s) {
                // Only positive entries are taken as unit numbers. The null check comes first so
                // that an entry naming a unit that is gone is reported rather than dereferenced.
                const int e = p.teacher(t)->Plan[s];
                if (e > 0 && (!p.unit(e) || p.unit(e)->Lehrer != t))
                    found += "teacher " + std::to_string(t) + " slot " + std::to_string(s) + "\n";
            }
        for (std::size_t k = 1; k <= p.KlassenZahl; ++k)
            for (std::size_t s = 1; s <= p.SlotZahl; ++s) {
                const int e = p.schoolClass(k)->Plan[s];
                // A class slot may name a coupled unit that belongs to another class, so it is
                // enough that the class occurs somewhere in that unit's ring. The teacher check
                // above is stricter and wants the very unit's teacher.
                if (e > 0 && (!p.unit(e) || !DoesRingContainClass(p, k, static_cast<std::size_t>(e))))
                    found += "class " + std::to_string(k) + " slot " + std::to_string(s) + "\n";
            }
        for (std::size_t u = 1; u <= p.EinheitenZahl; ++u) {
            ForEachRingUnit(p, u, [&](std::size_t r) {
                if (p.unit(r)->Kopplung != p.unit(u)->Kopplung)
                    found += "ring of unit " + std::to_string(u) + "\n";
            });
            // Recounts the slots the unit occupies and compares them with the stored Verplant,
            // which catches a lesson moved or removed without its counter.
            std::size_t placed = 0;
            for (std::size_t s = 1; s <= p.SlotZahl; ++s)
                placed += IsUnitPlacedAt(p, u, s) ? 1 : 0;
            if (placed != p.unit(u)->Verplant)
                found += "placed count of unit " + std::to_string(u) + "\n";
        }
        return found;
    }
};

TEST_F(CouplingAssistantTest, BuildsACouplingOfThreeNewUnitsAndTakesItOver)
{
    // The subject has to exist before the grid is filled, since a cell refuses a text that names
    // no subject. Its number is not used afterwards, only its name.
    const std::size_t k8a = f.klasse("8a", 8), k8b = f.klasse("8b", 8), sub = f.subject("Re");
    const std::size_t r = f.teacher("R"), s = f.teacher("S"), t = f.teacher("T");
    const std::size_t unitsBefore = plan().EinheitenZahl;
    CouplingAssistant a(plan(), AssistantMode::NewCoupling, 0);
    ASSERT_TRUE(a.hasCopy());
    a.setSelections(setOf({k8a, k8b}), setOf({r, s, t}));
    ASSERT_TRUE(a.gridShown());
    ASSERT_EQ(a.columns(), 3u);
    ASSERT_EQ(a.rows(), 2u);
    EXPECT_EQ(a.teacherTotal(1), 32); // the default class size
    // Arguments are column, then row: R takes 8a, S takes 8b and T takes 8a. Three of the six
    // cells are filled, so three units must come out.
    a.takeCellSubjectText(1, 1, "Re");
    a.takeCellSubjectText(2, 2, "Re");
    a.takeCellSubjectText(3, 1, "Re");
    // The cell has a subject, but no unit for R in 8a exists yet; it turns into EditedCoupling
    // once the coupling has been created.
    EXPECT_EQ(a.cellKind(1, 1), GridCellKind::Missing);
    a.setHoursText("3");
    a.takeTeacherTotalText(1, "25");
    nameCoupling("reli");
    dialogs.answer(platform::Button::Ok, "Die Kopplung reli wurde erstellt");
    ASSERT_TRUE(a.createCouplingFromGrid());

    const tdaten2& w = a.work();
    // After a successful creation the assistant carries on as an editor of the new coupling, with
    // R's unit as its start unit.
    EXPECT_EQ(a.mode(), AssistantMode::EditCoupling);
    const std::size_t first = find(w, "R", "8a", "Re");
    ASSERT_NE(first, 0u);
    EXPECT_EQ(a.startUnit(), first);
    // Gathers the teachers met on the ring. Three different ones prove that the ring links all
    // three new units, as a unit left out would make the set smaller.
    std::set<std::uint16_t> teachers;
    ForEachRingUnit(w, first, [&](std::size_t u) {
        teachers.insert(w.unit(u)->Lehrer);
        EXPECT_EQ(w.unit(u)->Wochenstunden, 3);
        EXPECT_EQ(w.unit(u)->Kopplung, w.unit(first)->Kopplung);
    });
    EXPECT_EQ(teachers.size(), 3u);
    // R has a single cell, so the typed total of 25 goes to that one unit whole, and its own count
    // equals the teacher's sum.
    EXPECT_EQ(w.unit(first)->Schuelerzahl, 25);
    EXPECT_EQ(w.unit(first)->Schuelersumme, 25);
    // The grid shows the coupling just made, in green.
    EXPECT_EQ(a.cellKind(1, 1), GridCellKind::EditedCoupling);
    // The given plan stays as it was until the take-over.
    EXPECT_EQ(plan().EinheitenZahl, unitsBefore);

    ASSERT_TRUE(a.takeOver());
    EXPECT_EQ(plan().EinheitenZahl, unitsBefore + 3);
    EXPECT_NE(CouplingOfUnit(plan(), find(plan(), "S", "8b", "Re")), 0);
    EXPECT_EQ(inconsistencies(plan()), "");
    (void)sub;
}

TEST_F(CouplingAssistantTest, GridEntriesAreRefusedWhereTheyWouldJoinOtherCouplings)
{
    const std::size_t k7a = FindEntityByShortName(plan(), EntityKind::Classes, "7a");
    const std::size_t k7b = FindEntityByShortName(plan(), EntityKind::Classes, "7b");
    const std::size_t e = FindEntityByShortName(plan(), EntityKind::Teachers, "E");
    const std::size_t a = FindEntityByShortName(plan(), EntityKind::Teachers, "A");
    const std::size_t g = FindEntityByShortName(plan(), EntityKind::Teachers, "G");
    // Start unit for the cases in EditCoupling mode. E's unit in 7a is already coupled, which is
    // also why the first case, in NewCoupling mode, refuses it.
    const std::size_t coupledE = find(plan(), "E", "7a", "Sp");
    // A second coupling for teacher A in 7b.
    const std::size_t other1 = f.unit(a, k7b, f.subject("Ku"), 2);
    const std::size_t other2 = f.unit(FindEntityByShortName(plan(), EntityKind::Teachers, "B"), k7b, f.subject("Ku"), 2);
    f.couple({other1, other2});

    // One cell entry to try, with the hours typed beforehand and a part of the refusal text
    // expected.
    struct Case {
        AssistantMode mode;
        const char* teacher;
        const char* klasse;
        const char* subject;
        const char* hours;
        const char* message; // empty: taken
    };
    // The two edit cases for A, 7a, M differ only in the hours: the existing unit has three, so 2
    // is refused and 3 is taken. In NewCoupling mode the same unit is accepted with 2 typed. The
    // last case puts back a member that the edited coupling already has.
    const Case cases[] = {
        {AssistantMode::NewCoupling, "E", "7a", "Sp", "2", "Beim Anlegen einer neuen Kopplung"},
        {AssistantMode::NewCoupling, "A", "7a", "M", "2", ""},
        {AssistantMode::NewCoupling, "A", "7a", "Xy", "2", "Ung\xFCltige Fachbezeichnung"},
        {AssistantMode::EditCoupling, "A", "7b", "Ku", "2", "geh\xF6rt zu einer anderen Kopplung!"},
        {AssistantMode::EditCoupling, "A", "7a", "M", "2", "hat die falsche Stundenzahl!"},
        {AssistantMode::EditCoupling, "A", "7a", "M", "3", ""},
        {AssistantMode::EditCoupling, "G", "7b", "Sp", "2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.teacher) + " " + c.klasse + " " + c.subject);
        // Each case opens its own assistant on the unchanged plan, so an entry taken in one case
        // cannot influence the next.
        CouplingAssistant as(plan(), c.mode, c.mode == AssistantMode::EditCoupling ? coupledE : 0);
        as.setSelections(setOf({k7a, k7b}), setOf({a, e, g}));
        as.setHoursText(c.hours);
        // Translates names to grid positions. This holds as long as A, E and G have ascending
        // numbers in the plan, and 7a comes before 7b.
        const std::size_t col = std::string(c.teacher) == "A" ? 1 : std::string(c.teacher) == "E" ? 2 : 3;
        const std::size_t row = std::string(c.klasse) == "7a" ? 1 : 2;
        // When a coupling is edited the grid already shows its members, so the cell is emptied
        // first. Otherwise a filled cell after the entry would not prove that the entry was taken.
        if (c.mode == AssistantMode::EditCoupling)
            as.removeGridEntry(col, row);
        if (*c.message)
            dialogs.answer(platform::Button::Ok, c.message);
        as.takeCellSubjectText(col, row, c.subject);
        // The cell must be filled exactly when no message is expected. The check on pending
        // answers below then proves that an expected message really appeared.
        EXPECT_EQ(as.cellSubject(col, row) != 0, *c.message == 0);
        EXPECT_EQ(dialogs.pending(), 0u);
    }
}

TEST_F(CouplingAssistantTest, TheCheckRefusesOneUnitAndAmountsSpreadFromTheTop)
{
    const std::size_t k = f.klasse("9a", 9), k2 = f.klasse("9b", 9), k3 = f.klasse("9c", 9);
    const std::size_t t = f.teacher("R");
    f.subject("Re");
    CouplingAssistant a(plan(), AssistantMode::NewCoupling, 0);
    a.setSelections(setOf({k, k2, k3}), setOf({t}));
    a.takeCellSubjectText(1, 1, "Re");
    // One cell gives one unit, and a coupling needs at least two. The refusal must come before any
    // unit is added, hence the comparison of the unit counts.
    dialogs.answer(platform::Button::Ok, "zuwenig Einheiten eingetragen sind.");
    EXPECT_FALSE(a.createCouplingFromGrid());
    EXPECT_EQ(a.work().EinheitenZahl, plan().EinheitenZahl);

    a.takeCellSubjectText(1, 2, "Re");
    a.takeCellSubjectText(1, 3, "Re");
    // 10 pupils over three cells give 3 each with 1 left over, and the remainder goes to the top
    // cell: 4, 3, 3.
    a.takeTeacherTotalText(1, "10");
    EXPECT_EQ(a.cellPupils(1, 1), 4);
    EXPECT_EQ(a.cellPupils(1, 2), 3);
    EXPECT_EQ(a.cellPupils(1, 3), 3);
    // 0 pupils typed: not stored, the number stays.
    EXPECT_FALSE(a.takeCellPupilsText(1, 2, "0"));
    EXPECT_EQ(a.cellPupils(1, 2), 3);
    // Typing in a cell works in the other direction and updates the column's total: 4 + 7 + 3 =
    // 14.
    EXPECT_TRUE(a.takeCellPupilsText(1, 2, "7"));
    EXPECT_EQ(a.teacherTotal(1), 14);
}

TEST_F(CouplingAssistantTest, EditingACouplingAddsAndDropsUnits)
{
    const std::size_t start = find(plan(), "E", "7a", "Sp");
    const std::size_t k7a = FindEntityByShortName(plan(), EntityKind::Classes, "7a");
    const std::size_t k7b = FindEntityByShortName(plan(), EntityKind::Classes, "7b");
    const std::size_t e = FindEntityByShortName(plan(), EntityKind::Teachers, "E");
    const std::size_t g = FindEntityByShortName(plan(), EntityKind::Teachers, "G");
    const std::size_t r = f.teacher("R");
    CouplingAssistant a(plan(), AssistantMode::EditCoupling, start);
    // R was added last and so has the highest number, which gives the columns E, G, R; the rows
    // are 7a and 7b. Cell (3, 2) is thus R in 7b and cell (2, 2) is G in 7b.
    a.setSelections(setOf({k7a, k7b}), setOf({e, g, r}));
    EXPECT_EQ(a.cellKind(1, 1), GridCellKind::EditedCoupling);
    // R joins with a new unit in 7b, G leaves.
    a.takeCellSubjectText(3, 2, "Sp");
    a.removeGridEntry(2, 2);
    // G leaves E alone, so E and R form a coupling that is named anew.
    nameCoupling("sp2");
    dialogs.answer(platform::Button::Ok, "1 Einheit(en) wurde(n) neu angelegt!");
    dialogs.answer(platform::Button::Ok, "Die \xC4nderungen wurden durchgef\xFChrt");
    // Yes here deletes the dropped unit, not just its link to the coupling, so G's unit can no
    // longer be found below.
    dialogs.answer(platform::Button::Yes, "Die folgenden Einheiten wurden abgekoppelt:");
    ASSERT_TRUE(a.applyCouplingChanges());

    const tdaten2& w = a.work();
    // Looked up afresh because deleting G's unit may have given other units new numbers; the start
    // number found in the plan at the top is not reused.
    const std::size_t e1 = find(w, "E", "7a", "Sp"), r1 = find(w, "R", "7b", "Sp");
    ASSERT_NE(r1, 0u);
    EXPECT_TRUE(AreInSameCoupling(w, e1, r1));
    EXPECT_EQ(find(w, "G", "7b", "Sp"), 0u); // deleted as asked
    EXPECT_EQ(a.startUnit(), e1);
    EXPECT_EQ(inconsistencies(w), "");
}

// Dropping a unit and deleting it hands its number to the last unit of the plan; the assistant
// must restart on the coupling's lowest remaining unit, not on whatever took the number.
TEST_F(CouplingAssistantTest, DeletingADroppedUnitRestartsOnTheRemainingCoupling)
{
    const std::size_t e = find(plan(), "E", "7a", "Sp"), g = plan().unit(e)->Ringnachfolger;
    // Teacher, class and subject numbers are noted while the units still stand. Deleting a unit
    // renumbers units but not these, so they remain good search keys afterwards.
    const std::size_t k7a = plan().unit(e)->Klasse, k7b = plan().unit(g)->Klasse;
    const std::size_t te = plan().unit(e)->Lehrer, tg = plan().unit(g)->Lehrer;
    const std::size_t sp = plan().unit(e)->Fach, spG = plan().unit(g)->Fach;
    const std::size_t h = f.teacher("H");
    // With a third member the coupling still has two units, G's and H's, after E's is dropped. It
    // therefore carries on without a new name, and no naming answer is queued.
    const std::size_t third = f.unit(h, k7b, sp, 2);
    f.couple({e, g, third});
    f.unit(plan().unit(1)->Lehrer, k7b, plan().unit(1)->Fach, 2); // takes E's number when E goes
    CouplingAssistant a(plan(), AssistantMode::EditCoupling, e);
    a.setSelections(setOf({k7a, k7b}), setOf({te, tg, h}));
    a.removeGridEntry(1, 1);
    dialogs.answer(platform::Button::Ok, "Die \xC4nderungen wurden durchgef\xFChrt");
    dialogs.answer(platform::Button::Yes, "Die folgenden Einheiten wurden abgekoppelt:");
    ASSERT_TRUE(a.applyCouplingChanges());

    const tdaten2& w = a.work();
    EXPECT_EQ(FindNextLessonUnit(w, te, k7a, sp, 1), 0u);
    const std::size_t g1 = FindNextLessonUnit(w, tg, k7b, spG, 1), h1 = FindNextLessonUnit(w, h, k7b, sp, 1);
    ASSERT_NE(g1, 0u);
    EXPECT_TRUE(AreInSameCoupling(w, g1, h1));
    ASSERT_NE(a.startUnit(), 0u);
    // G's unit was there before H's and has the lower number, so it is the one to restart on. The
    // number E had now belongs to the uncoupled unit added last.
    EXPECT_EQ(a.startUnit(), g1);
    EXPECT_EQ(inconsistencies(w), "");
}

// When the changed coupling cannot be made (the user keeps the placed lessons, or cancels the
// name), the working copy is as before the changes: the new unit gone, the old members coupled
// and their placed lessons still in the plan.
TEST_F(CouplingAssistantTest, AFailedRecouplingPutsTheEditedCouplingBack)
{
    for (const bool cancelName : {false, true}) {
        SCOPED_TRACE(cancelName ? "name cancelled" : "lessons kept");
        const std::size_t start = find(plan(), "E", "7a", "Sp");
        const std::size_t g = plan().unit(start)->Ringnachfolger;
        // Both passes share one plan, and nothing is taken over, so the lesson placed in the first
        // pass is still there in the second. Teacher R is likewise created once and then looked
        // up.
        if (!cancelName)
            place(start, 2, 3);
        const std::size_t k7a = plan().unit(start)->Klasse, k7b = plan().unit(g)->Klasse;
        const std::size_t te = plan().unit(start)->Lehrer, tg = plan().unit(g)->Lehrer;
        const std::size_t r = cancelName ? FindEntityByShortName(plan(), EntityKind::Teachers, "R") : f.teacher("R");
        CouplingAssistant a(plan(), AssistantMode::EditCoupling, start);
        // Taken after the assistant is opened but before the grid is touched, so the comparison
        // covers exactly what applyCouplingChanges did and had to undo.
        const auto before = testing_support::CopyOf(a.work());
        a.setSelections(setOf({k7a, k7b}), setOf({te, tg, r}));
        a.takeCellSubjectText(3, 2, "Sp");
        a.removeGridEntry(2, 2);
        // The new unit for R is announced before the question about lessons, so both ways of
        // failing happen when the working copy has already changed. No stops at the lessons; Yes
        // goes on to the naming, which is then cancelled.
        dialogs.answer(platform::Button::Ok, "1 Einheit(en) wurde(n) neu angelegt!");
        // E's lesson would have to go for the new coupling.
        dialogs.answer(cancelName ? platform::Button::Yes : platform::Button::No,
                       "Folgende Unterrichtsstunden m\xFCssten gel\xF6scht werden");
        if (cancelName)
            cancelNaming();
        EXPECT_FALSE(a.applyCouplingChanges());

        const tdaten2& w = a.work();
        EXPECT_EQ(testing_support::PlanDifferences(w, *before), "");
        EXPECT_TRUE(AreInSameCoupling(w, start, g));
        EXPECT_TRUE(IsUnitPlacedAt(w, start, f.slot(2, 3)));
        // Only E's unit was placed by hand, but a coupling is placed as a whole. G's lesson must
        // be back as well, not just that of the start unit.
        EXPECT_TRUE(IsUnitPlacedAt(w, g, f.slot(2, 3)));
        EXPECT_EQ(a.mode(), AssistantMode::EditCoupling);
        EXPECT_EQ(a.startUnit(), start);
        EXPECT_EQ(inconsistencies(w), "");
        EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
    }
}

TEST_F(CouplingAssistantTest, OpeningDropsTheUnitsStillBeingTypedInAtTheEnd)
{
    // Four units follow, making n + 4. The last two lack a teacher or a class and are cut; the
    // complete one before them stops the cutting, so the incomplete n + 1 stays and n + 2 remain.
    // Opening trims the given plan itself, not only the copy.
    const std::size_t n = plan().EinheitenZahl;
    const std::size_t k = plan().unit(1)->Klasse, a1 = plan().unit(1)->Lehrer, m = plan().unit(1)->Fach;
    f.unit(0, k, m);  // without a teacher, but not at the end
    f.unit(a1, k, m); // complete
    f.unit(0, k, m);  // still being typed in
    f.unit(a1, 0, m);
    CouplingAssistant a(plan(), AssistantMode::NewCoupling, 0);
    EXPECT_EQ(plan().EinheitenZahl, n + 2);
    EXPECT_EQ(a.work().EinheitenZahl, n + 2);
}

TEST(CouplingGridLayoutTest, TheWindowFollowsTheGridWithinTheScreenAndTheGridStaysWithinTwoThirds)
{
    struct Case {
        std::size_t rows, columns;
        double scale;
        int screen, panels, width;
        CouplingGridLayout expected;
    };
    // In the second case two thirds of 700 are 466.67, cut to 466. In the third, a scale of 1.5
    // turns 22 and 28 into 33 and 42, and four columns, each 14 wider, take the grid from 140 to
    // 196.
    const Case cases[] = {
        // a small grid keeps its minimum height of 140 pixels
        {4, 4, 1.0, 1080, 100, 700, {22, 28, 320, 140}},
        // forty classes: the screen caps the window, two thirds of the width cap the grid
        {42, 42, 1.0, 768, 180, 700, {22, 28, 718, 466}},
        // a screen at 144 dots per inch scales the cells
        {4, 4, 1.5, 1080, 100, 700, {33, 42, 335, 196}},
    };
    for (const Case& c : cases) {
        const CouplingGridLayout l = LayOutCouplingGrid(c.rows, c.columns, c.scale, c.screen, c.panels, c.width);
        EXPECT_EQ(l.rowHeight, c.expected.rowHeight);
        EXPECT_EQ(l.columnWidth, c.expected.columnWidth);
        EXPECT_EQ(l.windowHeight, c.expected.windowHeight) << c.rows << " rows";
        EXPECT_EQ(l.gridWidth, c.expected.gridWidth) << c.columns << " columns";
    }
}

TEST_F(CouplingAssistantTest, SplittingAUnitMakesOneUncoupledUnitPerGroup)
{
    const std::size_t u = find(plan(), "A", "7a", "M");
    place(u, 1, 1);
    place(u, 1, 2);
    place(u, 2, 1);
    CouplingAssistant a(plan(), AssistantMode::Split, u);
    // An uncoupled unit gives one tab. All three placed lessons start in group 1, which also keeps
    // the old subject.
    ASSERT_EQ(a.splitTabs(), 1u);
    EXPECT_EQ(a.groupSubject(1, 1), "M");
    EXPECT_EQ(a.groupSlots(1).size(), 3u);
    // The group hours must add up to the unit's three: 2 + 1. Moving one of the three lessons to
    // group 2 makes the placed counts match in the same way, 2 and 1.
    a.setGroupHours(1, 2);
    a.setGroupHours(2, 1);
    a.setGroupSubject(1, 2, "Physik");
    a.assignSlotToGroup(f.slot(2, 1), 2);
    // Subject names are cut to five characters, so "Physik" becomes "Physi". It is not in the plan
    // yet, so the assistant asks first, and Yes lets it be created.
    dialogs.answer(platform::Button::Yes, "Physi  ");
    dialogs.answer(platform::Button::Ok, "Die Einheit wurde geteilt.");
    ASSERT_TRUE(a.splitUnitIntoGroups());

    const tdaten2& w = a.work();
    const std::size_t m = find(w, "A", "7a", "M"), ph = find(w, "A", "7a", "Physi");
    ASSERT_NE(ph, 0u);
    EXPECT_EQ(w.unit(m)->Wochenstunden, 2);
    EXPECT_EQ(w.unit(ph)->Wochenstunden, 1);
    EXPECT_EQ(w.unit(ph)->Kopplung, 0);
    EXPECT_EQ(w.unit(m)->Verplant, 2);
    EXPECT_EQ(w.unit(ph)->Verplant, 1);
    EXPECT_TRUE(IsUnitPlacedAt(w, ph, f.slot(2, 1)));
    EXPECT_EQ(inconsistencies(w), "");
}

TEST_F(CouplingAssistantTest, SplittingACouplingMakesACouplingPerGroupAndKeepsThePlansConsistent)
{
    const std::size_t start = find(plan(), "E", "7a", "Sp");
    place(start, 3, 1);
    place(start, 3, 2);
    f.subject("Tu");
    CouplingAssistant a(plan(), AssistantMode::Split, start);
    // Here there is one tab per coupled unit, E's and G's. The hours belong to a group and are set
    // once, while the subject is set per tab and group.
    ASSERT_EQ(a.splitTabs(), 2u);
    a.setGroupHours(1, 1);
    a.setGroupHours(2, 1);
    a.setGroupSubject(1, 2, "Tu");
    a.setGroupSubject(2, 2, "Tu");
    a.assignSlotToGroup(f.slot(3, 2), 2);
    // One name is enough for two groups: the first group keeps the existing coupling and only the
    // second needs a new one.
    nameCoupling("tu1");
    dialogs.answer(platform::Button::Ok, "Die Einheit wurde geteilt.");
    ASSERT_TRUE(a.splitUnitIntoGroups());

    const tdaten2& w = a.work();
    const std::size_t e2 = find(w, "E", "7a", "Tu"), g2 = find(w, "G", "7b", "Tu");
    ASSERT_NE(e2, 0u);
    ASSERT_NE(g2, 0u);
    EXPECT_TRUE(AreInSameCoupling(w, e2, g2));
    EXPECT_FALSE(AreInSameCoupling(w, e2, find(w, "E", "7a", "Sp")));
    // Lessons move for the whole group: slot (3, 2) goes to the new units, while (3, 1) stays with
    // the old ones, checked here on G's side.
    EXPECT_TRUE(IsUnitPlacedAt(w, e2, f.slot(3, 2)));
    EXPECT_TRUE(IsUnitPlacedAt(w, find(w, "G", "7b", "Sp"), f.slot(3, 1)));
    EXPECT_EQ(inconsistencies(w), "");
    ASSERT_TRUE(a.takeOver());
    EXPECT_EQ(inconsistencies(plan()), "");
}

TEST_F(CouplingAssistantTest, AFailedSplitLeavesTheWorkingCopyAsItWas)
{
    const std::size_t start = find(plan(), "E", "7a", "Sp");
    f.subject("Tu");
    f.subject("Sw");
    CouplingAssistant a(plan(), AssistantMode::Split, start);
    const auto before = testing_support::CopyOf(a.work());

    // Hours that do not add up stop before anything changes.
    a.setGroupHours(2, 1);
    a.setGroupSubject(1, 2, "Tu");
    a.setGroupSubject(2, 2, "Tu");
    dialogs.answer(platform::Button::Ok, "Die Stundensumme stimmt nicht");
    EXPECT_FALSE(a.splitUnitIntoGroups());
    // A blank subject names the teacher and the row.
    a.setGroupHours(1, 1);
    a.setGroupSubject(2, 2, "");
    dialogs.answer(platform::Button::Ok, ": Facheintrag oder eine Stundenzahl fehlt in Zeile 2");
    EXPECT_FALSE(a.splitUnitIntoGroups());
    EXPECT_EQ(testing_support::PlanDifferences(a.work(), *before), "");

    // Three groups: the second coupling is made, the third cannot be; the second goes too.
    a.setGroupSubject(2, 2, "Tu");
    a.setGroupCount(3);
    // The hours are now 0 + 1 + 1 = 2, so the sum check passes and the split gets as far as making
    // couplings.
    a.setGroupHours(1, 0);
    a.setGroupHours(3, 1);
    a.setGroupSubject(1, 3, "Sw");
    a.setGroupSubject(2, 3, "Sw");
    // The naming answers are used in order: the first names the second group's coupling, the next
    // cancels the third. By then units have been added, so the comparison below tests a real undo.
    nameCoupling("tu1");
    cancelNaming();
    dialogs.answer(platform::Button::Ok, "Das Splitten war nicht m\xF6glich");
    EXPECT_FALSE(a.splitUnitIntoGroups());
    EXPECT_EQ(testing_support::PlanDifferences(a.work(), *before), "");
}

TEST_F(CouplingAssistantTest, TheWorkingCopyCanBeResetAndBaseDataAdded)
{
    CouplingAssistant a(plan(), AssistantMode::NewCoupling, 0);
    dialogs.answer(platform::Button::Ok, "wurde neu angelegt!");
    // The name is stored as "Chemi". Adding "Chemi" afterwards is therefore a duplicate, although
    // the first text typed was longer.
    EXPECT_TRUE(a.addBaseData(4, "Chemie"));
    EXPECT_NE(FindEntityByShortName(a.work(), EntityKind::Subjects, "Chemi"), 0);
    dialogs.answer(platform::Button::Ok, "existiert bereits");
    EXPECT_FALSE(a.addBaseData(4, "Chemi"));
    dialogs.answer(platform::Button::Ok, "Ung\xFCltiges K\xFCrzel!");
    EXPECT_FALSE(a.addBaseData(1, "   "));
    // Resetting makes the copy anew from the plan, which never received the subject, so both must
    // be equal again.
    ASSERT_TRUE(a.resetWorkingCopy());
    EXPECT_EQ(FindEntityByShortName(a.work(), EntityKind::Subjects, "Chemi"), 0);
    EXPECT_EQ(testing_support::PlanDifferences(a.work(), plan()), "");
}

} // namespace
} // namespace distribution_testing
