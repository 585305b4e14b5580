#include "planviews/qt_selection_window.h"

#include "qt_gui_events.h"
#include "plan_fixture.h"
#include "planviews/selection_window_logic.h"
#include "planviews/view_services.h"
#include "plandata/form_messages.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "platform/qt_form_window.h"
#include "support/scripted_dialogs.h"

#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace korva;
using namespace testing_support;
using namespace testing_support::fixture;

namespace {

// The braces start the set empty, so it holds exactly the listed numbers and a repeated number
// changes nothing.
TAuswahlMenge setOf(std::initializer_list<int> members)
{
    TAuswahlMenge set{};
    for (int m : members)
        IncludeSetMember(static_cast<std::size_t>(m), set);
    return set;
}

// Reads the numbers out in ascending order, with upTo included. Expected lists in the tests must
// therefore be sorted, whatever order the user clicked in.
std::vector<int> membersOf(const TAuswahlMenge& set, int upTo = 2047)
{
    std::vector<int> members;
    for (int n = 0; n <= upTo; ++n)
        if (IsSetMember(static_cast<std::size_t>(n), set))
            members.push_back(n);
    return members;
}

// The cast has no check behind it: the pointer must have come from a TKLR_ein, which is why the
// scripts are registered under that class name.
TKLR_ein& windowOf(void* w)
{
    return *static_cast<TKLR_ein*>(w);
}

// Looks the button up by its Qt object name, not its label. An unknown name yields nullptr and the
// callers use the result at once, so renaming a button in the window means changing the tests too.
QPushButton* buttonOf(TKLR_ein& w, const char* name)
{
    return w.findChild<QPushButton*>(QString::fromLatin1(name));
}

// Plays the user in the selection window: `act` works on it, then the window's own result.
std::function<int(void*)> user(std::function<void(TKLR_ein&)> act)
{
    // The action is copied into the returned function, which may run long after user() has
    // returned. Whatever the action itself captures by reference must still be alive when the
    // window opens, so the tests call the runner in the same scope.
    return [act](void* w) {
        TKLR_ein& window = windowOf(w);
        act(window);
        return window.result();
    };
}

// Goes through the real button, so a disabled OK does nothing here and the window stays
// unaccepted.
void pressOk(TKLR_ein& w)
{
    buttonOf(w, "OKBtn")->click();
}

// Gives each test a fresh plan as the current one and view services in their initial state. Tests
// may change the plan or the globals freely, as long as the pointers to their own locals are
// cleared before those locals go.
struct SelectionWindowTest : ::testing::Test {
    SelectionWindowTest() : plan(BuildFixturePlan())
    {
        programState().AktuellerPlan = plan.get();
        ResetViewServices();
    }
    // This body runs before the members are destroyed, so the global pointer to the plan is gone
    // before the plan itself is.
    ~SelectionWindowTest() override
    {
        programState().AktuellerPlan = nullptr;
        ResetViewServices();
        ResetProgramState();
    }
    // Declared before the plan, hence set up first and torn down last.
    PlanViewEnvironment environment;
    std::unique_ptr<tdaten2> plan;
};

// A stand-in for the interactive plan grid: it records the placing sources it is sent.
class PlanGridStandIn : public platform::FormWindow<QWidget> {
public:
    // Both handlers capture this and write to the members below, so the object must stay in place
    // while messages can still arrive.
    PlanGridStandIn()
    {
        onFormMessage(MsgSetzquelle, [this](platform::FormMessage& m) {
            sources.push_back({static_cast<int>(m.wparam), m.lparam});
        });
        onFormMessage(MsgEingabeEnde, [this](platform::FormMessage&) { ++inputEnds; });
    }
    // The message's two parameters as received. The defaulted comparison lets a whole recorded
    // sequence be checked with a single EXPECT_EQ, order included.
    struct Source {
        int wparam;
        int unit;
        bool operator==(const Source&) const = default;
    };
    std::vector<Source> sources;
    int inputEnds = 0;
};

} // namespace

TEST_F(SelectionWindowTest, ASingleChoiceReturnsTheNumberOfTheClassTeacherOrRoom)
{
    // Positions count from 1 across the grid, while the result is the entity's own number. The two
    // may differ, as the special hours show: position 5 returns 4.
    struct Case {
        TKLRArt kind;
        int position;
        std::uint16_t expected;
    } cases[] = {
        {EntityKind::Classes, 2, Class5b},
        {EntityKind::Teachers, 3, Bau},
        {EntityKind::Teachers, 1, Mei},
        {EntityKind::Rooms, 3, TH},
        {EntityKind::Subjects, 4, Sp},
        {EntityKind::SpecialHours, 5, 4}, // position p is special hour p - 1
    };
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        dialogs.answerModal("TKLR_ein", user([&](TKLR_ein& w) {
            w.ClickPosition(1, c.position);
            pressOk(w);
        }));
        // Starts at a number that none of the cases expects, so a runner that leaves it untouched
        // is noticed.
        std::uint16_t number = 99;
        EXPECT_TRUE(SelectOneEntity(*plan, c.kind, number)) << int(c.kind);
        EXPECT_EQ(number, c.expected) << int(c.kind);
    }
}

TEST_F(SelectionWindowTest, AMouseClickOnAGridCellAndADoubleClickChooseIt)
{
    ScriptedDialogs dialogs;
    dialogs.answerModal("TKLR_ein", [](void* w) {
        TKLR_ein& window = windowOf(w);
        TAuswahl* grid = window.FirstGrid();
        const QRect cell = grid->CellRect(1, 0); // the second teacher
        // The press lands on column 1, row 0, and the double click on the same cell has to accept
        // the window by itself: the script does not press OK, yet the runner must return true with
        // the second teacher.
        pressMouse(grid->viewport(), cell.center().x(), cell.center().y());
        sendMouse(grid->viewport(), QEvent::MouseButtonDblClick, cell.center().x(), cell.center().y(), Qt::LeftButton,
                  Qt::LeftButton);
        return window.result();
    });
    std::uint16_t number = 0;
    EXPECT_TRUE(SelectOneEntity(*plan, EntityKind::Teachers, number));
    EXPECT_EQ(number, Sch);
}

TEST_F(SelectionWindowTest, ClassesAndTeachersTogetherReportTheKindOfTheGridClicked)
{
    struct Case {
        int grid, position;
        TKLRArt kind;
        std::uint16_t number;
    } cases[] = {{1, 2, EntityKind::Classes, Class5b}, {2, 3, EntityKind::Teachers, Bau}};
    // With two grids the number alone is ambiguous, so the kind must name the grid that was used:
    // position 3 in grid 2 gives Teachers and Bau.
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        dialogs.answerModal("TKLR_ein", user([&](TKLR_ein& w) {
            EXPECT_EQ(w.Caption(), "Klasse oder Lehrkraft ausw\xE4hlen");
            w.DoubleClickPosition(c.grid, c.position);
        }));
        std::uint16_t number = 0;
        // Kind starts at a value neither grid has and the set starts filled, so both must really
        // be written: the kind with the clicked grid's, the set with nothing.
        TKLRArt kind = 9;
        TAuswahlMenge set = setOf({1});
        EXPECT_TRUE(SelectEntities(*plan, EntityKind::Classes, EntityKind::Teachers, false, number, kind, set));
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(number, c.number);
        EXPECT_TRUE(IsSetEmpty(set)) << "a single choice brings back no set";
    }
}

TEST_F(SelectionWindowTest, SetsOfClassesTeachersAndRoomsComeBackMarkedAsTheUserLeftThem)
{
    struct Case {
        const char* name;
        TKLRArt kind;
        std::vector<int> before;
        std::function<void(TKLR_ein&)> act;
        std::vector<int> after;
    } cases[] = {
        {"teachers: one clicked on, one clicked off", EntityKind::Teachers, {1},
         [](TKLR_ein& w) {
             // A drag from a position to itself counts as a click and toggles it at once. From
             // {1}, clicking 3 gives {1, 3} and clicking 1 then leaves {3}.
             w.DragPositions(3, 3);
             w.DragPositions(1, 1);
         },
         {3}},
        {"rooms: a range dragged backwards and added", EntityKind::Rooms, {},
         [](TKLR_ein& w) {
             // A drag over several positions is only a pending range. OK stays disabled until one
             // of the buttons says what to do with it, and the direction of the drag does not
             // matter: 3 to 1 adds 1, 2 and 3.
             w.DragPositions(3, 1);
             EXPECT_TRUE(buttonOf(w, "HinzuBtn")->isVisibleTo(&w));
             EXPECT_FALSE(buttonOf(w, "OKBtn")->isEnabled());
             buttonOf(w, "HinzuBtn")->click();
             EXPECT_TRUE(buttonOf(w, "OKBtn")->isEnabled());
         },
         {1, 2, 3}},
        {"rooms: a range taken out", EntityKind::Rooms, {1, 2, 3},
         [](TKLR_ein& w) {
             // The same kind of range with the other button: taking 2 to 3 out of {1, 2, 3} leaves
             // {1}.
             w.DragPositions(2, 3);
             buttonOf(w, "Entfernenbtn")->click();
         },
         {1}},
        {"classes: none, then one", EntityKind::Classes, {1, 2},
         [](TKLR_ein& w) {
             // Clears the earlier choice {1, 2} first, so the click on 2 marks it again instead of
             // switching it off.
             buttonOf(w, "KeineBtn")->click();
             w.DragPositions(2, 2);
         },
         {2}},
    };
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        TAuswahlMenge set{};
        for (int m : c.before)
            IncludeSetMember(static_cast<std::size_t>(m), set);
        dialogs.answerModal("TKLR_ein", user([&](TKLR_ein& w) {
            // Checked before the script acts, since a wrong starting set could still lead to the
            // right final one.
            EXPECT_EQ(membersOf(w.FirstGrid()->ChosenSet()), c.before) << c.name << ": the earlier choice shows";
            c.act(w);
            pressOk(w);
        }));
        EXPECT_TRUE(SelectEntitySet(*plan, c.kind, set)) << c.name;
        EXPECT_EQ(membersOf(set), c.after) << c.name;
    }
}

TEST_F(SelectionWindowTest, OkWithNothingChosenIsRefusedWithAWordOnlyWhereTheChosenPlansAreToOpen)
{
    // Each case wraps a different runner behind one signature. Set runners report their members,
    // the single choice reports kind and number as two entries, so one comparison serves them all.
    struct Case {
        const char* name;
        std::function<bool(std::vector<int>&)> run; // the runner; the members or number chosen
        bool refusesEmpty;
        std::vector<int> chosen; // what comes back after position 2 is chosen
    } cases[] = {
        {"plans to open, several", [&](std::vector<int>& out) {
             TAuswahlMenge set{};
             const bool ok = SelectEntitySetToOpen(nullptr, *plan, set, EntityKind::Classes);
             out = membersOf(set);
             return ok;
         }, true, {2}},
        {"a plan to open, one of classes and teachers", [&](std::vector<int>& out) {
             std::uint16_t number = 0;
             TKLRArt kind = 0;
             const bool ok = SelectEntitiesToOpen(*plan, EntityKind::Classes, EntityKind::Teachers, number, kind);
             out = {kind, number};
             return ok;
         }, true, {EntityKind::Classes, Class5b}},
        {"a set that may be left empty", [&](std::vector<int>& out) {
             // Starts from a filled set, so the empty result can come only from the user's
             // clearing being accepted.
             TAuswahlMenge set = setOf({1});
             const bool ok = SelectEntitySet(*plan, EntityKind::Classes, set);
             out = membersOf(set);
             return ok;
         }, false, {}},
    };
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        // Queued just for the runners that refuse; the other case checks at the end that no
        // message came up.
        if (c.refusesEmpty)
            dialogs.answer(platform::Button::Ok, "nichts ausgew\xE4hlt");
        dialogs.answerModal("TKLR_ein", user([&](TKLR_ein& w) {
            // A set window can open with marks, so these are removed first. The single choice has
            // no member selected at the start and needs no such step.
            if (w.FirstGrid()->MultiSelect())
                buttonOf(w, "KeineBtn")->click();
            pressOk(w);
            if (!c.refusesEmpty) {
                EXPECT_EQ(w.result(), QDialog::Accepted) << c.name;
                // This window has already been accepted by the first OK, so the second round must
                // not be played on it.
                return;
            }
            // The refusal has to bring exactly one message and leave the window unaccepted; the
            // same window then takes position 2 and a second OK.
            EXPECT_EQ(dialogs.messages().size(), 1u) << c.name;
            EXPECT_NE(w.result(), QDialog::Accepted) << c.name << ": the window stays open";
            if (w.FirstGrid()->MultiSelect())
                w.DragPositions(2, 2);
            else
                w.ClickPosition(1, 2);
            pressOk(w);
        }));
        std::vector<int> chosen;
        EXPECT_TRUE(c.run(chosen)) << c.name;
        EXPECT_EQ(chosen, c.chosen) << c.name;
        if (!c.refusesEmpty) {
            EXPECT_TRUE(dialogs.messages().empty()) << c.name;
        }
    }
}

TEST_F(SelectionWindowTest, AllMarksEveryMemberOfTheSetBeyondTheTable)
{
    ScriptedDialogs dialogs;
    dialogs.answerModal("TKLR_ein", user([](TKLR_ein& w) {
        // The button fills the whole set and not just the classes the grid lists. Callers can thus
        // recognise "everything" with IsSetFull, and IsWholeSelection must agree.
        buttonOf(w, "AlleBtn")->click();
        pressOk(w);
    }));
    TAuswahlMenge set{};
    EXPECT_TRUE(SelectEntitySetCaptioned(*plan, EntityKind::Classes, set, "Klassen drucken"));
    EXPECT_TRUE(IsSetFull(set));
    EXPECT_TRUE(IsWholeSelection(*plan, EntityKind::Classes, set));
}

TEST_F(SelectionWindowTest, CancelEscapeAndTheCloseBoxLeaveTheCallersValuesAlone)
{
    const std::function<void(TKLR_ein&)> ways[] = {
        [](TKLR_ein& w) { buttonOf(w, "CancelBtn")->click(); },
        [](TKLR_ein& w) { pressKey(&w, Qt::Key_Escape); },
        [](TKLR_ein& w) { w.close(); },
    };
    for (const auto& leave : ways) {
        ScriptedDialogs dialogs;
        // Two scripts are queued for each way out, and they must stand in the order of the calls
        // below: first the pair of single-choice grids, then the set window. Both make a choice
        // before leaving, so a value that leaks out despite the cancel would show.
        dialogs.answerModal("TKLR_ein", user([&](TKLR_ein& w) {
            w.ClickPosition(1, 2);
            w.ClickPosition(2, 1);
            leave(w);
        }));
        dialogs.answerModal("TKLR_ein", user([&](TKLR_ein& w) {
            w.DragPositions(2, 2);
            leave(w);
        }));
        // Distinct starting values make any write visible. Number and set must survive both
        // windows, while the kind goes from 5 to 0 although the window was cancelled, so callers
        // cannot rely on keeping it.
        std::uint16_t number = 7;
        TKLRArt kind = 5;
        TAuswahlMenge set = setOf({1});
        EXPECT_FALSE(RunSelectionWindow(*plan, EntityKind::Classes, EntityKind::Teachers, false, number, kind, set, "x"));
        EXPECT_EQ(number, 7);
        EXPECT_EQ(kind, 0) << "the chosen kind is cleared before the window opens";
        EXPECT_EQ(membersOf(set), std::vector<int>{1});
        EXPECT_FALSE(SelectEntitySet(*plan, EntityKind::Teachers, set));
        EXPECT_EQ(membersOf(set), std::vector<int>{1});
    }
}

TEST_F(SelectionWindowTest, EveryWindowTakesTheWidthTheLastOneWasClosedWith)
{
    ScriptedDialogs dialogs;
    dialogs.answerModal("TKLR_ein", user([](TKLR_ein& w) {
        // The width is remembered even though this window is left by Cancel. KLRBreite carries it
        // to the next one, which must open at 720.
        w.resize(720, w.height());
        buttonOf(w, "CancelBtn")->click();
    }));
    dialogs.answerModal("TKLR_ein", user([](TKLR_ein& w) {
        EXPECT_EQ(w.width(), 720);
        buttonOf(w, "CancelBtn")->click();
    }));
    std::uint16_t number = 0;
    SelectOneEntity(*plan, EntityKind::Rooms, number);
    EXPECT_EQ(KLRBreite(), 720);
    SelectOneEntity(*plan, EntityKind::Rooms, number);
}

TEST_F(SelectionWindowTest, ADoubleClickOnAnEmptyCellConfirmsWithoutAChoice)
{
    ScriptedDialogs dialogs;
    dialogs.answerModal("TKLR_ein", user([](TKLR_ein& w) {
        // With just two classes, a third column guarantees that position 3 exists in the first row
        // as an empty cell. Without it the double click below would not test what it claims.
        ASSERT_GT(w.FirstGrid()->ColCount(), 2);
        w.DoubleClickPosition(1, 3); // two classes only
    }));
    std::uint16_t number = 0;
    TKLRArt kind = 0;
    TAuswahlMenge set{};
    // True here does not mean that something was chosen: kind and number both come back as 0, so a
    // caller has to look at the kind before using the number.
    EXPECT_TRUE(SelectEntities(*plan, EntityKind::Classes, 0, false, number, kind, set));
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(number, 0);
}

TEST_F(SelectionWindowTest, MorningAndAfternoonPresetsFollowTheWeek)
{
    // Monday ends its morning after period 5, the other days after 6.
    plan->Tage[1].Vormittagsende = 5;
    // Period 6 belongs to both presets because the days differ. It is still morning on the days
    // that end theirs after 6, but on Monday, whose morning ends after 5, it is already afternoon.
    // Each preset gathers the periods that fit at least one day.
    struct Case {
        TKLRArt kind;
        const char* button;
        std::vector<int> expected;
    } cases[] = {
        {EntityKind::Periods, "Button1", {1, 2, 3, 4, 5, 6}},
        {EntityKind::Periods, "Button2", {6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        dialogs.answerModal("TKLR_ein", user([&](TKLR_ein& w) {
            EXPECT_TRUE(buttonOf(w, "Button1")->isVisibleTo(&w));
            buttonOf(w, c.button)->click();
            pressOk(w);
        }));
        TAuswahlMenge set{};
        EXPECT_TRUE(SelectEntitySet(*plan, c.kind, set));
        EXPECT_EQ(membersOf(set), c.expected) << c.button;
    }
}

TEST_F(SelectionWindowTest, FilteredSetsTranslateBetweenEntityNumbersAndPositions)
{
    // Slots in day order restricted to Monday's first three: positions 1..3 show them.
    TAuswahlMenge filter = setOf({1, 2, 3});
    const int mo1 = slotOf(*plan, 1, 1), mo2 = slotOf(*plan, 1, 2), mo3 = slotOf(*plan, 1, 3);
    // The caller's set holds slot numbers, but the window marks positions. Slot mo2 must therefore
    // show as position 2, and clicking position 3 must come back as slot mo3, added to the one
    // already there.
    TAuswahlMenge set = setOf({mo2});
    ScriptedDialogs dialogs;
    dialogs.answerModal("TKLR_ein", user([&](TKLR_ein& w) {
        EXPECT_EQ(w.FirstGrid()->MemberCount(), 3);
        EXPECT_EQ(membersOf(w.FirstGrid()->ChosenSet()), std::vector<int>{2});
        w.DragPositions(3, 3);
        pressOk(w);
    }));
    EXPECT_TRUE(SelectEntitySetFiltered(nullptr, *plan, set, filter, EntityKind::SlotsChronological));
    EXPECT_EQ(membersOf(set), (std::vector<int>{mo2, mo3}));
    (void)mo1;
}

TEST_F(SelectionWindowTest, LetterCodeVListsTheDaysOfTheRangeAndGivesTheListBack)
{
    using namespace std::chrono;
    // Both ends belong to the range, so 30 September to 2 October gives three days. The range
    // crosses a month end, which shows that the labels are built from real dates: "30.9." is
    // followed two cells on by "2.10.".
    viewServices().dayRange = DayRange{sys_days(year(2024) / 9 / 30), sys_days(year(2024) / 10 / 2)};
    TAdHocNameList other;
    // A foreign name list is installed beforehand. The runner must leave this very pointer in
    // place afterwards, whatever list it uses while the window is open.
    programState().AdHocNameList = &other;
    ScriptedDialogs dialogs;
    dialogs.answerModal("TKLR_ein", user([&](TKLR_ein& w) {
        const TAuswahl& grid = *w.FirstGrid();
        // Stops the script if the count is wrong, as the cell texts read next depend on there
        // being three days.
        ASSERT_EQ(grid.MemberCount(), 3);
        EXPECT_EQ(grid.CellText(0, 0), "30.9.");
        EXPECT_EQ(grid.CellText(2, 0), "2.10.");
        w.DragPositions(2, 2);
        pressOk(w);
    }));
    TAuswahlMenge set{};
    EXPECT_TRUE(SelectByLetterCode(nullptr, *plan, set, 'V'));
    EXPECT_EQ(membersOf(set), std::vector<int>{2});
    EXPECT_EQ(programState().AdHocNameList, &other);
    // The list is a local of this test, so the global pointer must not outlive it.
    programState().AdHocNameList = nullptr;
}

TEST_F(SelectionWindowTest, TheMemoDescribesTheSet)
{
    QPlainTextEdit memo;
    // Old text that must be gone afterwards: the memo is replaced, not appended to. Each name is
    // followed by two spaces, the last one too, and the cursor stands at the start.
    memo.setPlainText("alt");
    ShowSelectionInMemo(*plan, memo, EntityKind::Teachers, setOf({1, 3}));
    EXPECT_EQ(memo.toPlainText().toStdString(), "Mei  Bau  ");
    EXPECT_EQ(memo.textCursor().position(), 0);
}

// --- the input window beside the active plan grid ---

TEST_F(SelectionWindowTest, TheInputWindowNeedsAnActivePlanGrid)
{
    // No plan grid has been registered in this test. The request must end in the message alone,
    // with input mode off and no window left behind.
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Es muss zuerst ein Plan durch Anklicken\raktiviert werden !");
    OpenInputSelection(nullptr, *plan, 1, 100, 0, Class5a);
    EXPECT_FALSE(programState().EingabeModus);
    EXPECT_EQ(viewServices().Eingabefenster, nullptr);
}

TEST_F(SelectionWindowTest, TheInputWindowFollowsThePlanGridAndMakesTheClickedLessonItsSource)
{
    PlanGridStandIn grid;
    viewServices().inputPlan = &grid;
    OpenInputSelection(nullptr, *plan, 1, 100, 0, Class5b);
    ASSERT_TRUE(programState().EingabeModus);
    ASSERT_NE(viewServices().Eingabefenster, nullptr);
    TKLR_ein& window = *viewServices().Eingabefenster;
    EXPECT_TRUE(window.isVisible());
    // There is nothing to confirm in this window, since each click takes effect at once. OK is
    // hidden and the cancel button serves to close.
    EXPECT_FALSE(buttonOf(window, "OKBtn")->isVisibleTo(&window));
    // The literal is split because "e" is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(buttonOf(window, "CancelBtn")->text().toStdString(), "Schlie\xC3\x9F" "en");
    EXPECT_EQ(grid.sources, (std::vector<PlanGridStandIn::Source>{{2048 + 6, -10000}}));

    // 5b's units by subject; the coupled sports unit shows as 5b's own unit.
    const TAuswahl& units = *window.FirstGrid();
    ASSERT_EQ(units.MemberCount(), 3);
    EXPECT_EQ(units.Member(1), MaMei5b);
    EXPECT_EQ(units.Member(3), SpSch5b);
    // Drops the message sent on opening, so that the comparison below covers the two clicks alone.
    grid.sources.clear();
    window.ClickPosition(1, 3);
    window.ClickPosition(2, 1);
    const int firstClassHour = window.SecondGrid()->Member(1);
    // A click in the first grid sends the unit's number as it is, a click in the second sends its
    // member negated and with another wparam. The sign and the wparam keep the two kinds of source
    // apart.
    EXPECT_EQ(grid.sources, (std::vector<PlanGridStandIn::Source>{{2048 + 6, SpSch5b}, {2048 + 18, -firstClassHour}}));
    // A search that may match only at position 0 tests the beginning of the caption; the text
    // after the colon is left open.
    EXPECT_EQ(window.Caption().rfind("Unterrichtseinheiten  5b   ausgew\xE4hlt: ", 0), 0u) << window.Caption();

    // The grid now shows a teacher; then something that is no plan.
    UpdateInputSelection(*plan, 7, Mei, 0);
    EXPECT_EQ(window.Kind(), 7);
    EXPECT_EQ(window.SecondKind(), 28);
    EXPECT_EQ(window.FirstGrid()->MemberCount(), 3);
    UpdateInputSelection(*plan, 9, Class5a, 0);
    EXPECT_EQ(window.Kind(), 7);

    // Opening again keeps the window.
    OpenInputSelection(nullptr, *plan, 2, 100, 0, Sch);
    EXPECT_EQ(viewServices().Eingabefenster, &window);

    // Counts afresh, so that the message expected below must come from closing the window.
    grid.inputEnds = 0;
    CloseInputSelection();
    // Pending deletions are carried out before the state is checked, and the reference to the
    // window is not used after this point.
    deletePendingObjects();
    EXPECT_FALSE(programState().EingabeModus);
    EXPECT_EQ(viewServices().Eingabefenster, nullptr);
    EXPECT_GE(grid.inputEnds, 1);
    viewServices().inputPlan = nullptr;
}

TEST_F(SelectionWindowTest, ARoomPlanOffersTheTeachersAtTheSlot)
{
    PlanGridStandIn grid;
    viewServices().inputPlan = &grid;
    // The lesson is coupled, so two teachers hold it at the same time and both must be offered for
    // the hall, in the order checked below.
    const int slot = slotOf(*plan, 3, 5); // the coupled sports lesson in the hall
    OpenInputSelection(nullptr, *plan, 3, 100, slot, TH);
    ASSERT_NE(viewServices().Eingabefenster, nullptr);
    const TAuswahl& teachers = *viewServices().Eingabefenster->FirstGrid();
    EXPECT_EQ(viewServices().Eingabefenster->Kind(), 42);
    ASSERT_EQ(teachers.MemberCount(), 2);
    EXPECT_EQ(teachers.Member(1), Sch);
    EXPECT_EQ(teachers.Member(2), Bau);
    CloseInputSelection();
    deletePendingObjects();
    viewServices().inputPlan = nullptr;
}

TEST_F(SelectionWindowTest, TheCouplingPopupPutsAnotherUnitOfTheCouplingIntoTheCell)
{
    PlanGridStandIn grid;
    viewServices().inputPlan = &grid;
    OpenInputSelection(nullptr, *plan, 1, 100, 0, Class5a);
    ASSERT_NE(viewServices().Eingabefenster, nullptr);
    TAuswahl& units = *viewServices().Eingabefenster->FirstGrid();
    int sport = 0;
    // The unit's place is searched for instead of assumed, so a change in the order of the units
    // does not break the test. Position 0 means not found and is ruled out before it is turned
    // into a cell.
    for (int p = 1; p <= units.MemberCount(); ++p)
        if (units.Member(p) == SpBau5a)
            sport = p;
    ASSERT_GT(sport, 0);
    const int cols = units.ColCount();
    // Positions run row by row from 1, cells from 0: with two columns, position 3 would be column
    // 0, row 1.
    const QRect cell = units.CellRect((sport - 1) % cols, (sport - 1) / cols);
    sendMouse(units.viewport(), QEvent::MouseButtonPress, cell.center().x(), cell.center().y(), Qt::RightButton,
              Qt::RightButton);
    QMenu* popup = viewServices().Eingabefenster->CouplingPopup();
    ASSERT_EQ(popup->actions().size(), 2);
    popup->actions().at(1)->trigger();
    // Triggering the action directly does not close the popup as a click in it would, so it is
    // hidden by hand. The chosen unit must then stand at the same position as the old one.
    popup->hide();
    EXPECT_EQ(units.Member(sport), SpSch5b);
    CloseInputSelection();
    deletePendingObjects();
    viewServices().inputPlan = nullptr;
}

// A single choice may start on the caller's member: OK alone takes it, a click takes another,
// and the cell stays on that member when a new width re-arranges the grid.
TEST_F(SelectionWindowTest, APreselectedSingleChoiceKeepsItsMemberUntilAnotherIsClicked)
{
    // What the user does before OK: nothing, choose another member, or widen the window so that
    // the grid is laid out anew.
    enum class Then { Ok, ClickThird, WidenAndOk };
    struct Case {
        const char* what;
        TKLRArt kind;
        std::uint16_t start;
        Then then;
        std::uint16_t expected;
    } const cases[] = {
        {"class kept", EntityKind::Classes, Class5b, Then::Ok, Class5b},
        {"teacher kept", EntityKind::Teachers, Bau, Then::Ok, Bau},
        {"another clicked", EntityKind::Teachers, Mei, Then::ClickThird, Bau},
        {"kept through a new layout", EntityKind::Slots, 12, Then::WidenAndOk, 12},
        {"none given", EntityKind::Rooms, 0, Then::Ok, 0},
        {"one the grid lacks", EntityKind::Rooms, 999, Then::Ok, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedDialogs dialogs;
        // Stays -1 if the script does not run, which matches none of the expected numbers.
        std::int32_t shown = -1;
        dialogs.answerModal("TKLR_ein", user([&](TKLR_ein& w) {
            if (c.then == Then::ClickThird)
                w.ClickPosition(1, 3);
            if (c.then == Then::WidenAndOk) {
                // Wide enough for more columns, so the cells of the second row move.
                w.show();
                QApplication::processEvents();
                const int before = w.FirstGrid()->ColCount();
                // More columns move a member to another column and row, so a selection kept as a
                // mere cell would now point at a different slot. The member, 12, has to be what
                // survives.
                w.resize(w.width() * 3, w.height());
                QApplication::processEvents();
                EXPECT_GT(w.FirstGrid()->ColCount(), before) << "the grid has more columns now";
            }
            const TAuswahl& grid = *w.FirstGrid();
            // Reads the member under the selected cell, or 0 when no cell is selected. This is
            // compared separately from the returned number, because the display and the result
            // could disagree.
            shown = grid.Selection().none() ? 0 : grid.MemberAt(grid.Selection().left, grid.Selection().top);
            pressOk(w);
        }));
        // The number is both input and output. A start the grid does not contain, such as 999, is
        // dropped and comes back as 0 instead of being handed through.
        std::uint16_t number = c.start;
        EXPECT_TRUE(SelectOneEntityPreselected(*plan, c.kind, number));
        EXPECT_EQ(number, c.expected);
        EXPECT_EQ(shown, c.expected) << "the selected cell shows the choice";
    }
    // The plain runner still starts on no member, whatever number it is handed.
    ScriptedDialogs dialogs;
    dialogs.answerModal("TKLR_ein", user([](TKLR_ein& w) { pressOk(w); }));
    // A valid teacher goes in, yet OK without a click returns 0: this runner overwrites the number
    // and does not take it as a starting choice.
    std::uint16_t number = Bau;
    EXPECT_TRUE(SelectOneEntity(*plan, EntityKind::Teachers, number));
    EXPECT_EQ(number, 0);
}
