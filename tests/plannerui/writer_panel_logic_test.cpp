/*
 * Runs the writer panel's logic against a small in-memory plan and checks what happens to units,
 * slots, rooms, couplings and the undo position. A typical test adds units through the plan
 * fixture, places some of them through the panel itself, calls an entry, row-change or choice
 * function, and reads the result back from the plan. Message boxes and the coupling name dialog
 * get scripted replies, which have to be queued before the call that raises them. Program state,
 * placement services and the undo ring outlive a single test, so the fixture resets them both
 * before and after.
 */
#include "plannerui/writer_panel_logic.h"

#include "basedata/coupling_name_logic.h"
#include "placement/placement_services.h"
#include "placement/undo_dialog_logic.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "coupled_plan_fixture.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::writer_panel;
using namespace korva::EntityKind;
using testing_support::CoupledPlan;
using testing_support::ScriptedDialogs;

namespace {

// Supplies two teachers, two classes, two subjects and two rooms, but no units; tests add the
// units they need. Entity and unit numbers start at 1, so 0 stands for "none" in the members, in
// row values and in lookup results.
class WriterPanelLogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // UndoPosition is part of the program state, so the state has to be reset before the ring
        // is created; the other order would wipe what CreateUndoRing sets up. If the ring can't be
        // created, the fatal assertion makes GoogleTest skip the test body but still run TearDown.
        ResetPlacementServices();
        ResetProgramState();
        programState().Settings = ProgramSettings{};
        SetUndoDialogPresenter(nullptr);
        ASSERT_TRUE(CreateUndoRing());
        a = f.teacher("A");
        b = f.teacher("B");
        k5a = f.klasse("5a", 5);
        k5b = f.klasse("5b", 5);
        mus = f.subject("Mus");
        de = f.subject("De");
        r1 = f.room("R1");
        r2 = f.room("R2");
        BuildTimeSettingSlotSets(plan());
    }
    void TearDown() override
    {
        // Releases the ring first, while the program state it was created under still stands, and
        // then clears the rest so that nothing carries over into the next test.
        FreeUndoRing();
        ResetPlacementServices();
        ResetProgramState();
        programState().Settings = ProgramSettings{};
    }
    tdaten2& plan() { return f.plan(); }
    std::size_t slot(int day, int period) const { return f.slot(day, period); }
    // A lesson can be reached through its teacher's plan or its class's plan. This helper and the
    // next build the two kinds of cell, so a test chooses which side the panel is opened from.
    PanelCell teacherCell(std::size_t t, std::size_t s) const { return {kTeacherPlan, t, s}; }
    PanelCell classCell(std::size_t k, std::size_t s) const { return {kClassPlan, k, s}; }
    // Places the unit through the panel at the teacher's slot, as one action.
    void placeAt(std::size_t u, std::size_t s)
    {
        // The position is read before placing because MarkUndoGroupEnd needs the start of the
        // group; whatever the placement records then counts as one undo step. A failing
        // ASSERT_TRUE leaves only this helper, not the calling test.
        const std::int32_t p0 = programState().UndoPosition;
        ASSERT_TRUE(PlaceUnitFromPanel(plan(), teacherCell(plan().unit(u)->Lehrer, s), u));
        MarkUndoGroupEnd(p0);
    }
    // Room and pseudo flag keep the defaults of RowValues; tests that need them set them on the
    // returned row.
    RowValues entryOf(std::size_t k, std::size_t t, std::size_t s, int hours = 1) const
    {
        RowValues v;
        v.klasse = k;
        v.teacher = t;
        v.subject = s;
        v.hours = hours;
        return v;
    }
    // Queues the reply to the dialog that asks for a coupling name. The name is captured by value
    // because the lambda runs later, when the dialog opens and the parameter may be gone. A name
    // that commit refuses ends the dialog as an abort, not as Ok.
    void nameCoupling(const std::string& name)
    {
        dialogs.answerModal("Tneukop", [name](void* window) {
            auto& logic = *static_cast<TneukopLogic*>(window);
            return logic.commit(name) ? TneukopLogic::kOk : TneukopLogic::kAbort;
        });
    }

    // Queues one Ok for a message box, identified by a piece of its text. Each expected box needs
    // its own call.
    void ok(const std::string& part) { dialogs.answer(platform::Button::Ok, part); }

    CoupledPlan f;
    ScriptedDialogs dialogs;
    std::size_t a = 0, b = 0, k5a = 0, k5b = 0, mus = 0, de = 0, r1 = 0, r2 = 0;
};

TEST_F(WriterPanelLogicTest, EntryOnAFreeTeacherSlotCreatesAndPlacesTheUnitOnce)
{
    const std::size_t s = slot(1, 2);
    placeAt(f.unit(a, k5b, de, 2), slot(2, 1)); // something to undo before
    // Two hours are wanted but the entry fills only this one slot, so one hour stays open. The
    // repeated entry below is therefore stopped because the lesson is already there, not because
    // its hours are used up.
    RowValues entry = entryOf(k5a, a, mus, 2);
    entry.room = r1;
    const EntryResult first = ExecuteEntry(plan(), teacherCell(a, s), entry);
    EXPECT_EQ(first.outcome, EntryOutcome::Placed);
    EXPECT_TRUE(first.reorder);
    // A new unit is appended, so its number equals the unit count after the call.
    ASSERT_EQ(first.unit, plan().EinheitenZahl);
    const TEinheit& made = *plan().unit(first.unit);
    EXPECT_EQ(made.Wochenstunden, 2);
    EXPECT_EQ(made.KlassenDeputat, 2);
    EXPECT_EQ(GetTeacherUnitAt(plan(), a, s), static_cast<int>(first.unit));
    EXPECT_EQ(GetTeacherRoom(plan(), a, s, 1), static_cast<int>(r1));
    // The earlier placement moved the position away from kUndoRingSize, so finding it there again
    // shows that creating a unit discarded the older undo records.
    EXPECT_EQ(programState().UndoPosition, kUndoRingSize) << "new units renumber what the undo records name";
    EXPECT_EQ(ListedUnits(plan(), teacherCell(a, s)), std::vector<std::size_t>{first.unit});

    ok("Die Neueingabe ist bereits");
    const EntryResult again = ExecuteEntry(plan(), teacherCell(a, s), entry);
    EXPECT_EQ(again.outcome, EntryOutcome::Stopped);
    EXPECT_NE(dialogs.transcript().find("Die Neueingabe ist bereits in der Verplanung enthalten"), std::string::npos);
}

TEST_F(WriterPanelLogicTest, IncompleteEntryIsRefused)
{
    for (int i = 0; i < 3; ++i)
        ok("Unvollst\xE4ndige Eingabe");
    // Each row lacks one of class, teacher and subject. The second shows that a missing teacher
    // isn't filled in from the cell, although the cell belongs to teacher A.
    for (RowValues entry : {entryOf(0, a, mus), entryOf(k5a, 0, mus), entryOf(k5a, a, 0)}) {
        const std::size_t units = plan().EinheitenZahl;
        EXPECT_EQ(ExecuteEntry(plan(), teacherCell(a, slot(1, 1)), entry).outcome, EntryOutcome::Stopped);
        // The refusal has to come before any unit is created, otherwise a half-filled unit would
        // stay in the plan.
        EXPECT_EQ(plan().EinheitenZahl, units);
    }
    EXPECT_EQ(dialogs.messages().size(), 3u);
    EXPECT_NE(dialogs.transcript().find("Unvollst\xE4ndige Eingabe der Einheit."), std::string::npos);
}

TEST_F(WriterPanelLogicTest, MoreHoursThanWantedRaiseTheWantedHoursWithAMessage)
{
    const std::size_t u = f.unit(a, k5a, mus, 2);
    ok("Die Soll-Stundenzahl");
    // The entry matches the existing unit by class, teacher and subject, so that unit is reused
    // and its wanted hours go from 2 to 3. The teacher's hours follow along.
    const EntryResult r = ExecuteEntry(plan(), teacherCell(a, slot(1, 3)), entryOf(k5a, a, mus, 3));
    EXPECT_EQ(r.outcome, EntryOutcome::Placed);
    EXPECT_EQ(plan().unit(u)->Wochenstunden, 3);
    EXPECT_EQ(plan().unit(u)->LehrerDeputat, 3);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text,
              "Die Soll-Stundenzahl wurde f\xFCr  " + FormatUnitText(plan(), static_cast<int>(u)) +
                  " angepasst: neuer Wert 3");
}

TEST_F(WriterPanelLogicTest, PlacingBeyondTheWantedHoursRaisesThemToThePlacedCount)
{
    const std::size_t u = f.unit(a, k5a, mus, 1);
    placeAt(u, slot(1, 1));
    ok("Die Soll-Stundenzahl");
    // The entry asks for 1 hour, which is no more than the unit wants. It is the second placement
    // that goes beyond it: 2 placed against 1 wanted, so the wanted hours become 2.
    const EntryResult r = ExecuteEntry(plan(), teacherCell(a, slot(2, 1)), entryOf(k5a, a, mus, 1));
    EXPECT_EQ(r.outcome, EntryOutcome::Placed);
    EXPECT_EQ(plan().unit(u)->Wochenstunden, 2);
    EXPECT_NE(dialogs.transcript().find("angepasst: neuer Wert 2"), std::string::npos);
}

TEST_F(WriterPanelLogicTest, TakenSlotOpensTheChoicesUnlessTheEntryIsPseudo)
{
    const std::size_t s = slot(1, 1);
    const std::size_t there = f.unit(a, k5a, de, 2);
    placeAt(there, s);
    const std::size_t existing = f.unit(b, k5a, mus, 2);
    struct Case {
        const char* name;
        RowValues entry;
        EntryOutcome expected;
    };
    RowValues pseudo = entryOf(k5a, b, de, 1);
    pseudo.pseudo = true;
    // The pseudo row comes last because it adds a unit with the same class, teacher and subject as
    // the first row, which relies on that unit being missing.
    const Case cases[] = {
        {"entry unit missing", entryOf(k5a, b, de), EntryOutcome::ChoicesNewUnit},
        {"entry unit exists", entryOf(k5a, b, mus), EntryOutcome::ChoicesOldUnit},
        {"entry marked pseudo is placed at once", pseudo, EntryOutcome::Placed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExecuteEntry(plan(), classCell(k5a, s), c.entry).outcome, c.expected) << c.name;
    EXPECT_EQ(GetTeacherUnitAt(plan(), a, s), static_cast<int>(there));
    // Opening the choices only reports an outcome; the entry's existing unit stays unplaced until
    // a choice is executed.
    EXPECT_EQ(plan().unit(existing)->Verplant, 0);
    // The class lists the lesson there and the pseudo unit its teacher now holds.
    EXPECT_EQ(ListedUnits(plan(), classCell(k5a, s)).size(), 2u);
}

TEST_F(WriterPanelLogicTest, RowChangesNameEachDifferingValue)
{
    const std::size_t s = slot(1, 1);
    const std::size_t u = f.unit(a, k5a, mus, 2);
    placeAt(u, s);
    AssignRoomAtSlot(plan(), r1, a, s, kRoomModeAdd, 0);
    const RowValues row = UnitRow(plan(), u, s);
    struct Case {
        const char* name;
        // A plain function pointer accepts only lambdas without captures, so the second room's
        // number is handed in as an argument.
        void (*change)(RowValues&, std::size_t);
        int bits;
    };
    const Case cases[] = {
        {"unchanged", [](RowValues&, std::size_t) {}, 0},
        {"class", [](RowValues& r, std::size_t) { r.klasse += 1; }, kChangedClass},
        {"teacher", [](RowValues& r, std::size_t) { r.teacher += 1; }, kChangedTeacher},
        {"subject", [](RowValues& r, std::size_t) { r.subject += 1; }, kChangedSubject},
        {"room", [](RowValues& r, std::size_t other) { r.room = other; }, kChangedRoom},
        {"hours", [](RowValues& r, std::size_t) { r.hours = 3; }, kChangedHours},
        {"pseudo", [](RowValues& r, std::size_t) { r.pseudo = true; }, kChangedPseudo},
        {"room and hours", [](RowValues& r, std::size_t other) { r.room = other; r.hours = 1; },
         kChangedRoom | kChangedHours},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of the row read from the plan, so changes don't add
        // up from one case to the next.
        RowValues changed = row;
        c.change(changed, r2);
        EXPECT_EQ(RowChanges(plan(), u, s, changed), c.bits) << c.name;
    }
}

TEST_F(WriterPanelLogicTest, ChangedRowAppliesOneValueAndARoom)
{
    const std::size_t s = slot(1, 1);
    const std::size_t u = f.unit(a, k5a, mus, 2);
    placeAt(u, s);
    AssignRoomAtSlot(plan(), r1, a, s, kRoomModeAdd, 0);

    // Hours and teacher both differ, and only a room may be changed together with another value.
    // The call is refused as a whole: neither the 3 hours nor teacher B gets through.
    RowValues two = UnitRow(plan(), u, s);
    two.hours = 3;
    two.teacher = b;
    ok("Pro Aufruf");
    ApplyRowChanges(plan(), u, s, two);
    // The literal is split after \xDF because a hex escape takes in every hex digit that follows,
    // and the next letter, e, is one.
    EXPECT_NE(dialogs.transcript().find("Pro Aufruf kann nur eine Gr\xF6\xDF" "e ge\xE4ndert werden."), std::string::npos);
    EXPECT_EQ(plan().unit(u)->Wochenstunden, 2);
    EXPECT_EQ(plan().unit(u)->Lehrer, a);

    // The row is read from the plan again, since the refused one still carries teacher B.
    RowValues roomAndHours = UnitRow(plan(), u, s);
    roomAndHours.hours = 3;
    roomAndHours.room = r2;
    ApplyRowChanges(plan(), u, s, roomAndHours);
    EXPECT_EQ(plan().unit(u)->Wochenstunden, 3);
    EXPECT_EQ(GetTeacherRoom(plan(), a, s, 1), static_cast<int>(r2));
    EXPECT_EQ(GetTeacherRoomCount(plan(), a, s), 1);

    // The room change is one action: its undo gives R1 back and leaves the lesson placed.
    UndoLastStep(plan(), -1);
    EXPECT_EQ(GetTeacherRoom(plan(), a, s, 1), static_cast<int>(r1));
    EXPECT_EQ(GetTeacherRoomCount(plan(), a, s), 1);
    // Room use is recorded from the teacher's side and from the room's side; the undo has to
    // restore both, so both are checked.
    EXPECT_EQ(GetRoomOccupant(plan(), r1, s, 1), static_cast<int>(a));
    EXPECT_EQ(GetRoomOccupantCount(plan(), r2, s), 0);
    EXPECT_EQ(GetTeacherUnitAt(plan(), a, s), static_cast<int>(u));
}

TEST_F(WriterPanelLogicTest, ExtraSubjectsKeepToFiveCharacters)
{
    // "Math" has four letters, which leaves space for a single digit. Math4 is left out at first,
    // so nine of the ten possible names exist.
    const std::size_t math = f.subject("Math");
    const std::size_t t = f.unit(a, k5a, math, 2);
    for (int i = 0; i <= 9; ++i)
        if (i != 4)
            f.subject("Math" + std::to_string(i));
    const std::size_t mathFree = FindOrCreateExtraSubject(plan(), math, t);
    EXPECT_EQ(plan().subject(mathFree)->Kuerzel.str(), "Math0") << "an unused existing extra subject is taken";

    // Every Math name is used by the ring's teacher and class: a new one must be made.
    for (int i = 0; i <= 9; ++i)
        f.unit(a, k5a, FindEntityByShortName(plan(), Subjects, "Math" + std::to_string(i)), 1);
    // The added subject is the last one, so FaecherZahl is its number. With it all ten digits are
    // in use, and a tenth follow-up such as Math10 would need six characters, hence the result 0.
    f.subject("Math4");
    f.unit(a, k5a, plan().FaecherZahl, 1);
    EXPECT_EQ(FindOrCreateExtraSubject(plan(), math, t), 0u) << "Math0..Math9 all taken";

    const std::size_t u = f.unit(a, k5a, mus, 2);
    // The long name is set before the call because the new subject takes it over from the base
    // subject.
    plan().subject(mus)->Langname = "Musik";
    const std::size_t x = FindOrCreateExtraSubject(plan(), mus, u);
    ASSERT_NE(x, 0u);
    EXPECT_EQ(plan().subject(x)->Kuerzel.str(), "Mus0");
    EXPECT_EQ(plan().subject(x)->Langname.str(), "Musik");
}

// A unit of 4 weekly hours with 3 placed, coupled for 2 of them: it keeps the 2 ticked hours
// and the entry, and its copy with an extra subject takes the unticked and the unplaced hour.
TEST_F(WriterPanelLogicTest, CouplingForChosenHoursSplitsTheLesson)
{
    const std::size_t t = f.unit(a, k5a, mus, 4);
    const std::size_t s1 = slot(1, 1), s2 = slot(2, 1), s3 = slot(3, 1);
    for (std::size_t s : {s1, s2, s3})
        placeAt(t, s);
    ASSERT_EQ(PlacedSlots(plan(), t), (std::vector<std::size_t>{s1, s2, s3}));

    ChoiceRequest request;
    request.mode = kChoiceNewUnit;
    // When an entry meets a taken slot, item 1 couples it to the lesson there, item 2 replaces
    // that lesson and item 3 turns it into a pseudo lesson.
    request.item = 1;
    request.entry = entryOf(k5a, b, de, 2);
    // The ticks run parallel to PlacedSlots: s1 and s3 are coupled, s2 is not. Of the 4 hours, 2
    // stay with the unit, while s2 and the unplaced hour make up the 2 of the copy.
    request.ticked = {true, false, true};
    nameCoupling("K1");
    ok("Es wurden 1 F");
    const ChoiceResult r = ExecuteChoice(plan(), classCell(k5a, s1), request);
    EXPECT_FALSE(r.stopped);
    EXPECT_NE(dialogs.transcript().find("Es wurden 1 F\xE4" "cher zum Aufteilen der bestehenden U-Einheit neu angelegt."),
              std::string::npos);

    const std::size_t mus0 = FindEntityByShortName(plan(), Subjects, "Mus0");
    ASSERT_NE(mus0, 0u);
    // New units can renumber the existing ones, so t is no longer used from here on; all three
    // units are looked up by teacher, class and subject.
    const std::size_t kept = FindNextLessonUnit(plan(), a, k5a, mus, 1);
    const std::size_t copy = FindNextLessonUnit(plan(), a, k5a, mus0, 1);
    const std::size_t entry = FindNextLessonUnit(plan(), b, k5a, de, 1);
    ASSERT_NE(kept, 0u);
    ASSERT_NE(copy, 0u);
    ASSERT_NE(entry, 0u);
    EXPECT_EQ(plan().unit(kept)->Wochenstunden, 2);
    EXPECT_EQ(plan().unit(copy)->Wochenstunden, 2);
    EXPECT_EQ(plan().unit(entry)->Wochenstunden, 2);
    EXPECT_TRUE(AreInSameCoupling(plan(), kept, entry));
    EXPECT_FALSE(AreInSameCoupling(plan(), kept, copy));
    EXPECT_EQ(PlacedSlots(plan(), kept), (std::vector<std::size_t>{s1, s3}));
    EXPECT_EQ(PlacedSlots(plan(), copy), (std::vector<std::size_t>{s2}));
    EXPECT_EQ(GetEntityEntryAtSlot(plan(), s2, kClassPlan, k5a), static_cast<int>(copy));
    EXPECT_EQ(GetTeacherUnitAt(plan(), b, s1), static_cast<int>(entry));
    // The entry is placed only in the ticked hours, so teacher B stays free in s2, where the copy
    // now stands in for the old unit.
    EXPECT_EQ(GetTeacherUnitAt(plan(), b, s2), 0);
    EXPECT_EQ(programState().UndoPosition, kUndoRingSize);
}

TEST_F(WriterPanelLogicTest, CouplingForEveryHourCouplesCompletely)
{
    const std::size_t t = f.unit(a, k5a, mus, 2);
    placeAt(t, slot(1, 1));
    placeAt(t, slot(2, 1));
    ChoiceRequest request;
    request.mode = kChoiceNewUnit;
    request.item = 1;
    request.entry = entryOf(k5a, b, de, 2);
    request.ticked = {true, true};
    nameCoupling("K1");
    // Counted before the call, because a complete coupling splits nothing and so must not create
    // an extra subject.
    const std::size_t subjects = plan().FaecherZahl;
    ok("Es sind alle verplanten Stunden");
    EXPECT_FALSE(ExecuteChoice(plan(), classCell(k5a, slot(1, 1)), request).stopped);
    EXPECT_NE(dialogs.transcript().find("Es sind alle verplanten Stunden ausgew\xE4hlt.\rDeshalb erfolgt ein "
                                        "vollst\xE4ndiges Ankoppeln."),
              std::string::npos);
    EXPECT_EQ(plan().FaecherZahl, subjects);
    const std::size_t entry = FindNextLessonUnit(plan(), b, k5a, de, 1);
    ASSERT_NE(entry, 0u);
    EXPECT_TRUE(AreInSameCoupling(plan(), FindNextLessonUnit(plan(), a, k5a, mus, 1), entry));
}

TEST_F(WriterPanelLogicTest, PartialCouplingRefusesWhatCannotWork)
{
    const std::size_t t = f.unit(a, k5a, mus, 2);
    placeAt(t, slot(1, 1));
    placeAt(t, slot(2, 1));
    const std::size_t placedOther = f.unit(b, k5b, de, 1);
    placeAt(placedOther, slot(3, 1));
    const std::size_t bigger = f.unit(b, k5a, de, 3);
    struct Case {
        const char* name;
        RowValues entry;
        std::vector<bool> ticked;
        const char* message;
    };
    // One hour is ticked in the last two rows. The second row's unit wants 3 hours and fails on
    // its size; the third row's unit wants exactly 1, so only its being placed already can stop
    // it.
    const Case cases[] = {
        {"no hour ticked", entryOf(k5b, a, mus), {false, false}, "W\xE4hlen Sie zuerst die Stunden aus"},
        {"existing unit with more hours", entryOf(k5a, b, de), {true, false}, "Die anzukoppelnde Einheit existiert bereits."},
        {"existing unit already placed", entryOf(k5b, b, de), {true, false}, "darf noch nicht verplant sein."},
    };
    for (const Case& c : cases) {
        ChoiceRequest request;
        request.mode = kChoiceOldUnit;
        request.item = 1;
        request.entry = c.entry;
        request.ticked = c.ticked;
        ok(c.message);
        const std::size_t units = plan().EinheitenZahl;
        EXPECT_TRUE(ExecuteChoice(plan(), classCell(k5a, slot(1, 1)), request).stopped) << c.name;
        // Each refusal has to happen before the lesson is split, so the unit count stays the same.
        EXPECT_EQ(plan().EinheitenZahl, units) << c.name;
        // Messages pile up over the cases, so only the latest one belongs to the current case.
        EXPECT_NE(dialogs.messages().back().text.find(c.message), std::string::npos) << c.name;
    }
    // Coupling number 0 means the lesson belongs to no coupling, so no refused attempt left one
    // behind.
    EXPECT_EQ(CouplingOfUnit(plan(), t), 0);
    EXPECT_EQ(plan().unit(bigger)->Verplant, 0);
}

TEST_F(WriterPanelLogicTest, ListedUnitCanBeTakenOutOfTheSlotOrDeleted)
{
    const std::size_t s = slot(1, 1);
    const std::size_t u = f.unit(a, k5a, mus, 2);
    placeAt(u, s);
    placeAt(u, slot(2, 1));
    ChoiceRequest request;
    request.mode = kChoiceListedUnit;
    request.rowUnit = u;
    // For a listed unit, item 1 frees only the slot of the cell: one of the two placed hours goes
    // and the unit remains.
    request.item = 1;
    ExecuteChoice(plan(), teacherCell(a, s), request);
    EXPECT_EQ(GetTeacherUnitAt(plan(), a, s), 0);
    EXPECT_EQ(plan().unit(u)->Verplant, 1);

    // Item 0 deletes the unit named by rowUnit, even though it no longer stands in this cell. Its
    // other placement, on day 2, has to go with it. The number u must not be used afterwards.
    request.item = 0;
    const std::size_t units = plan().EinheitenZahl;
    EXPECT_TRUE(ExecuteChoice(plan(), teacherCell(a, s), request).reorder);
    EXPECT_EQ(plan().EinheitenZahl, units - 1);
    EXPECT_EQ(GetTeacherUnitAt(plan(), a, slot(2, 1)), 0);
}

TEST_F(WriterPanelLogicTest, ReplacingTheLessonPlacesTheEntry)
{
    const std::size_t s = slot(1, 1);
    const std::size_t there = f.unit(a, k5a, de, 2);
    // placeAt closes its own undo group, so the single undo further down takes back the
    // replacement and not this placement too.
    placeAt(there, s);
    const std::size_t entryUnit = f.unit(b, k5a, mus, 2);
    ChoiceRequest request;
    request.mode = kChoiceOldUnit;
    request.item = 2;
    request.entry = entryOf(k5a, b, mus);
    EXPECT_FALSE(ExecuteChoice(plan(), classCell(k5a, s), request).stopped);
    EXPECT_EQ(GetTeacherUnitAt(plan(), a, s), 0);
    EXPECT_EQ(GetTeacherUnitAt(plan(), b, s), static_cast<int>(entryUnit));
    EXPECT_EQ(GetEntityEntryAtSlot(plan(), s, kClassPlan, k5a), static_cast<int>(entryUnit));
    // Taking out and placing are one action: one undo puts the old lesson back.
    UndoLastStep(plan(), -1);
    EXPECT_EQ(GetTeacherUnitAt(plan(), a, s), static_cast<int>(there));
    EXPECT_EQ(GetTeacherUnitAt(plan(), b, s), 0);
    EXPECT_EQ(GetEntityEntryAtSlot(plan(), s, kClassPlan, k5a), static_cast<int>(there));
}

TEST_F(WriterPanelLogicTest, LessonMadePseudoMakesRoomForTheEntry)
{
    const std::size_t s = slot(1, 1);
    const std::size_t there = f.unit(a, k5a, de, 2);
    placeAt(there, s);
    ChoiceRequest request;
    request.mode = kChoiceNewUnit;
    request.item = 3;
    request.entry = entryOf(k5a, b, mus, 1);
    // The old lesson keeps its slot with teacher A as a pseudo lesson, so the class can take the
    // entry with teacher B at the same time. The entry's unit is new, which again empties the undo
    // records.
    const ChoiceResult r = ExecuteChoice(plan(), classCell(k5a, s), request);
    EXPECT_FALSE(r.stopped);
    EXPECT_TRUE(r.reorder);
    EXPECT_TRUE(IsPseudoUnit(plan(), there));
    EXPECT_EQ(GetTeacherUnitAt(plan(), a, s), static_cast<int>(there)) << "the pseudo lesson stays";
    const std::size_t entry = FindNextLessonUnit(plan(), b, k5a, mus, 1);
    ASSERT_NE(entry, 0u);
    EXPECT_EQ(GetTeacherUnitAt(plan(), b, s), static_cast<int>(entry));
    EXPECT_EQ(programState().UndoPosition, kUndoRingSize);
}

TEST_F(WriterPanelLogicTest, ChoiceItemsFollowTheMode)
{
    const std::size_t u = f.unit(a, k5a, mus, 2);
    EXPECT_EQ(ChoiceItems(plan(), kChoiceNewUnit, 0, slot(1, 1)).size(), 4u);
    EXPECT_EQ(ChoiceItems(plan(), kChoiceListedUnit, u, slot(1, 1)).size(), 2u);
    const auto changed = ChoiceItems(plan(), kChoiceChangedUnit, u, slot(1, 1));
    ASSERT_EQ(changed.size(), 3u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix;
    // the rest of the item depends on the unit.
    EXPECT_EQ(changed[2].rfind("Parameter der Einheit  ", 0), 0u);
    // With no unit number given, the caption is put together from the entry row: class, teacher
    // and subject.
    EXPECT_EQ(ChoiceCaption(plan(), kChoiceNewUnit, 0, entryOf(k5a, a, de)), "Einheit 5a A De");
}

} // namespace
