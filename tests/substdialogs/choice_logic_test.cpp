/*
 * Checks the logic behind the selection dialogs of a substitution day: rooms, break supervisions,
 * lessons held instead, freed teachers and the countdown of a warning. The dialog tests build a
 * choice object for one entry of the example day, pick something by cell, row or slot, and then
 * read the entry itself. A pick that changes nothing reports false and must leave no undo step, so
 * the number of Undo calls in a test is part of what it checks. Cells, rows and entries count from
 * 1, and 0 means none.
 */
#include "substdialogs/freed_teachers_model.h"
#include "substdata/substitute_assignment.h"
#include "substdata/substitute_candidates.h"
#include "substdata/day_lessons.h"
#include "substdialogs/instead_lesson_logic.h"
#include "substdialogs/substitute_room_logic.h"
#include "substdialogs/supervision_choice_logic.h"

#include "dialog_fixture.h"

#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_dialog_tests;

namespace {

// The test framework builds a new fixture for each test, and with it a new example day, so changes
// to plan, entries or session do not reach the next test.
class Choices : public ::testing::Test, public ExampleDay {
protected:
    // A blank substitution entry at the end of the day (an additional row of the grid).
    std::size_t blankEntry()
    {
        TVertretungseintrag e;
        ResetDayEntry(ctx(), e);
        AddSubstitutionEntry(ctx(), day(), e);
        // Entries are numbered from 1, so the count is also the index of the row just appended.
        return day().EintragZahl;
    }
};

} // namespace

TEST_F(Choices, RoomCellsListFreeRoomsFirstAndEachChoiceIsOneUndoStep)
{
    const std::size_t e = lessonOf("Web", "Mo 2");
    ASSERT_NE(e, 0u);
    // A copy, since the choice writes into the entry and the last undo is compared with this
    // state.
    const TVertretungseintrag before = day().Eintraege[e];
    SubstituteRoomChoice choice(ctx(), day(), e);
    ASSERT_GT(choice.total(), 0u);
    EXPECT_LE(choice.freeCount(), choice.total());
    // The rooms fill rows of five cells, and adding 4 rounds the division up: 10 rooms give 14 / 5
    // = 2 rows, 11 rooms give 15 / 5 = 3.
    EXPECT_EQ(choice.rowCount(), static_cast<int>((choice.total() + 4) / 5));
    // Free rooms by name, too small ones in parentheses with their warning.
    EXPECT_EQ(choice.cellText(1), GetEntityShortName(*day().Plan, EntityKind::Rooms, choice.roomOfCell(1)));
    if (choice.freeCount() < choice.total()) {
        // The free rooms take cells 1 to freeCount, so the next cell is the first room that is too
        // small.
        const std::size_t small = choice.freeCount() + 1;
        EXPECT_EQ(choice.cellText(small).front(), '(');
        EXPECT_EQ(choice.status(small).second, "zu klein!");
    }
    // A cell behind the last room is an empty place in the grid. It has a status text of its own
    // and room 0.
    EXPECT_EQ(choice.status(choice.total() + 1).first, "Kein Raum ausgew\xE4hlt");
    EXPECT_EQ(choice.roomOfCell(choice.total() + 1), 0u);
    EXPECT_NE(choice.caption().find(" : Vertretungsraum f\xFCr "), std::string::npos);

    ASSERT_TRUE(choice.choose(1));
    EXPECT_EQ(day().Eintraege[e].Vertretungsraum, choice.roomOfCell(1));
    EXPECT_FALSE(choice.choose(1)) << "the room it has already";
    ASSERT_TRUE(choice.removeRoom());
    EXPECT_EQ(day().Eintraege[e].Vertretungsraum, 0);
    EXPECT_FALSE(choice.removeRoom());
    // Four calls were made but only two changed the entry. The first undo takes back the removal
    // and shows the chosen room again, the second takes back the choice. A step recorded for one
    // of the refused calls would shift this.
    ASSERT_TRUE(session->Undo());
    EXPECT_EQ(day().Eintraege[e].Vertretungsraum, choice.roomOfCell(1));
    ASSERT_TRUE(session->Undo());
    EXPECT_EQ(day().Eintraege[e], before);
}

// Rooms with enough seats come first under their names, the rest after them in parentheses with
// the warning, the last free room and the first small one included: half the rooms get too few
// seats for the lesson's pupils.
TEST_F(Choices, RoomsWithTooFewSeatsFollowEveryFreeRoom)
{
    const std::size_t e = lessonOf("Web", "Mo 2");
    ASSERT_NE(e, 0u);
    tdaten2& plan = *day().Plan;
    TEinheit* unit = plan.unit(day().Eintraege[e].Einheit);
    ASSERT_NE(unit, nullptr);
    unit->Schuelerzahl = 20;
    // With 20 pupils in the lesson, odd rooms (30 seats) are large enough and even ones (10 seats)
    // are not. The seats must be set before the choice is built, as it sorts the rooms by them.
    for (std::size_t room = 1; room <= plan.RaeumeZahl; ++room)
        plan.room(room)->Platzzahl = room % 2 ? 30 : 10;
    SubstituteRoomChoice choice(ctx(), day(), e);
    ASSERT_GT(choice.freeCount(), 0u);
    // Both groups must have rooms, otherwise the loop below would not cross the border between
    // them.
    ASSERT_GT(choice.total(), choice.freeCount());
    for (std::size_t cell = 1; cell <= choice.total(); ++cell) {
        SCOPED_TRACE(cell);
        const bool free = cell <= choice.freeCount();
        const std::size_t room = choice.roomOfCell(cell);
        EXPECT_EQ(plan.room(room)->Platzzahl, free ? 30 : 10);
        const std::string name = GetEntityShortName(plan, EntityKind::Rooms, room);
        // Inside the parentheses the name is cut to six characters, so a room called Physik12
        // would appear as (Physik).
        EXPECT_EQ(choice.cellText(cell), free ? name : "(" + name.substr(0, 6) + ")");
        EXPECT_EQ(choice.status(cell).second, free ? "" : "zu klein!");
    }
}

TEST_F(Choices, SupervisionDutiesComeFromTheAbsentTeacherOrTheWholeDay)
{
    // Duties that the plan already has would turn up in the lists, so the test starts from none
    // and knows each index it expects.
    ClearBreakDuties(*day().Plan);
    const std::size_t bau = AddBreakDuty(*day().Plan, teacher("Bau"), slotOf("Mo 3"));
    const std::size_t tuesday = AddBreakDuty(*day().Plan, teacher("Bau"), slotOf("Di 2"));
    const std::size_t other = AddBreakDuty(*day().Plan, teacher("Mey"), slotOf("Mo 4"));
    // An index of 0 would mean that a duty was not added. The Tuesday duty is there to be left
    // out: the day is a Monday, and none of the expected lists contains it.
    ASSERT_TRUE(bau && tuesday && other);
    struct Case {
        const char* what;
        std::size_t absent;
        std::vector<std::size_t> duties;
    };
    const Case cases[] = {
        {"the absent teacher's duties of Monday", teacher("Bau"), {bau}},
        {"a teacher without duties", teacher("Web"), {}},
        {"an additional supervision: every duty of Monday", 0, {bau, other}},
    };
    for (const Case& c : cases) {
        const std::size_t e = blankEntry();
        // Teacher 0 marks an additional supervision that replaces nobody, so the list is not
        // narrowed to one teacher.
        day().Eintraege[e].Lehrer = static_cast<std::uint16_t>(c.absent);
        SupervisionChoice choice(ctx(), day(), e);
        EXPECT_EQ(choice.duties(), c.duties) << c.what;
    }
    const std::size_t e = blankEntry();
    SupervisionChoice choice(ctx(), day(), e);
    EXPECT_EQ(choice.rowTexts(1).second, "Pausenhof");
    ASSERT_TRUE(choice.choose(1));
    const TVertretungseintrag& x = day().Eintraege[e];
    EXPECT_TRUE(x.has(EntryFlag::Supervision));
    // In a supervision entry Klasse holds the index of the break duty and not a class.
    EXPECT_EQ(x.Klasse, bau);
    EXPECT_EQ(x.Slot, slotOf("Mo 3"));
    // A new choice on the same entry has to find the row again from what the first one stored.
    EXPECT_EQ(SupervisionChoice(ctx(), day(), e).preselectedRow(), 1u);
    EXPECT_FALSE(choice.choose(1)) << "the duty it names already";
    // One undo is enough to clear the supervision flag, because the repeated choice was refused.
    ASSERT_TRUE(session->Undo());
    EXPECT_FALSE(day().Eintraege[e].has(EntryFlag::Supervision));
}

TEST_F(Choices, APermanentPlanListsTheDutiesOfEveryWeekdayWithTheWeekday)
{
    ClearBreakDuties(*day().Plan);
    AddBreakDuty(*day().Plan, teacher("Bau"), slotOf("Mo 3"));
    AddBreakDuty(*day().Plan, teacher("Bau"), slotOf("Di 2"));
    // The switch comes before the blank entry, so that the row is added to the plan then shown and
    // its index belongs to that plan.
    ASSERT_TRUE(session->ShowPermanentPlan());
    const std::size_t e = blankEntry();
    SupervisionChoice choice(ctx(), day(), e);
    ASSERT_EQ(choice.duties().size(), 2u);
    // rfind with position 0 looks at the start of the text only, so a result of 0 means that it
    // begins with the weekday.
    EXPECT_EQ(choice.rowTexts(1).first.rfind("Montag ", 0), 0u) << choice.rowTexts(1).first;
    EXPECT_EQ(choice.rowTexts(2).first.rfind("Dienstag ", 0), 0u) << choice.rowTexts(2).first;
}

TEST_F(Choices, FreedTeachersAreListedPerPeriod)
{
    const auto rows = FreedTeacherRows(ctx(), day());
    ASSERT_EQ(rows.size(), day().Plan->StundenProTag);
    for (const auto& [period, names] : rows) {
        EXPECT_FALSE(period.empty());
        // Every name is followed by two blanks; a period without freed teachers stays empty.
        if (!names.empty()) {
            EXPECT_EQ(names.substr(names.size() - 2), "  ");
        }
    }
    struct Case {
        bool option, page, permanent, shown;
    };
    // Of the four combinations only the first shows the list: option on, page on and no permanent
    // plan. Each of the others turns one of these conditions round.
    for (const Case& c : {Case{true, true, false, true}, Case{false, true, false, false},
                          Case{true, false, false, false}, Case{true, true, true, false}})
        EXPECT_EQ(ShowsFreedTeachers(c.option, c.page, c.permanent), c.shown);
}

TEST(WarningCountdownTicks, ClosesAfterThirtyTicks)
{
    WarningCountdown countdown;
    int ticks = 0;
    // The tick that closes returns true and ends the loop before it is counted, hence the + 1
    // below. With a limit of 30 the loop counts 29.
    while (!countdown.tick())
        ++ticks;
    EXPECT_EQ(ticks + 1, WarningCountdown::kTicks);
    EXPECT_TRUE(countdown.tick()) << "stays closed";
}

TEST_F(Choices, AnInsteadLessonKeepsItsSourceUnlessALessonOfTheSameClassesIsPicked)
{
    // The class of an absent teacher gets a substitute who gives one of his own lessons of it
    // instead.
    subst_ui_tests::InsteadCase instead;
    std::size_t e = ArrangeInsteadCase(ctx(), day(), instead);
    ASSERT_NE(e, 0u) << "a lesson of an absent teacher can be held instead of a later one";
    // Teacher and slot are kept as names because lessonOf finds the entry by them again after the
    // dialog and after the undo, without relying on the old index.
    const std::string absent = GetEntityShortName(*day().Plan, EntityKind::Teachers, instead.absent);
    const std::string slot = FormatSlotLabel(*day().Plan, instead.slot);
    CandidateList list(2);
    std::size_t count = 0;
    CollectSubstituteCandidates(ctx(), day(), e, list, count, true, true, [](std::size_t) { return std::size_t{0}; });
    std::size_t pick = 0;
    // Takes the first candidate who can hold one of his own lessons instead, from the same day or
    // a later one. The loop stops as soon as pick is set, and 0 means that nobody was found.
    for (std::size_t i = 1; i <= count && !pick; ++i)
        if (list[i].Merkmale & (CandidateFlag::InsteadSameDay | CandidateFlag::InsteadLaterDay))
            pick = i;
    ASSERT_NE(pick, 0u);
    SubstitutionWarnings warnings;
    ASSERT_TRUE(AssignSubstituteTeacher(ctx(), day(), e, list[pick], warnings));
    ASSERT_EQ(day().Eintraege[e].kind(), EntryKind::Statt);
    // VerlegtVon is the slot the substitute's lesson is taken from. The dialog must start with it
    // and keep it through every refused pick.
    const std::uint16_t source = day().Eintraege[e].VerlegtVon;
    {
        InsteadLessonChoice choice(ctx(), day(), e);
        ASSERT_TRUE(choice.valid());
        EXPECT_EQ(choice.reference(), source);
        EXPECT_GT(choice.classes().Anzahl, 0u);
        EXPECT_EQ(choice.status().rfind("von ", 0), 0u) << choice.status();
        // Both sides are truth values: the note must appear exactly when the lesson is not at the
        // edge, so a missing note fails as well as a needless one.
        EXPECT_EQ(choice.status().find("(keine Randstunde!)") != std::string::npos, !choice.atEdge());
        // A free period or a lesson of other classes is no source.
        for (std::size_t slot = 1; slot <= day().Plan->SlotZahl; ++slot) {
            // A result of 0 or less means that the substitute has no lesson there. pickSlot is
            // called for such slots alone, so the loop cannot move the source to another valid
            // lesson.
            const int unit = FindTeacherLessonInSlot(ctx(), day(), choice.substitute(), slot);
            if (unit <= 0 && choice.pickSlot(slot)) {
                ADD_FAILURE() << "free slot " << slot << " taken as source";
            }
        }
        EXPECT_EQ(choice.reference(), source);
        EXPECT_FALSE(choice.pickSlot(0));
        // Opening clears every mark of the day.
        for (std::size_t i = 1; i <= day().EintragZahl; ++i)
            EXPECT_FALSE(IsEntryMarked(day(), i));
        // Accepting counts as an undo step even though the source is unchanged. That is why two
        // undos follow, the first for the dialog and the second for the assignment.
        choice.accept();
    }
    e = lessonOf(absent.c_str(), slot.c_str());
    EXPECT_EQ(day().Eintraege[e].VerlegtVon, source);
    ASSERT_TRUE(session->Undo()) << "the dialog's own step";
    ASSERT_TRUE(session->Undo()) << "the choice of the substitute";
    EXPECT_EQ(day().Eintraege[lessonOf(absent.c_str(), slot.c_str())].Vertreter, 0);
}
