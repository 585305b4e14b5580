/*
 * Drives single plan windows from the outside, by broadcast messages, drops, key presses and
 * button clicks, and checks both what the windows show and what the plan holds. Windows usually
 * come from open(), which puts them all on the fixture's one plan, so a placement made in one
 * window has to reach the others through a refresh. Placing tests copy the plan first and compare
 * it afterwards, which shows that a refusal or an undo left nothing behind. Answers to questions
 * and modal forms are registered with dialogs before the step that raises them, because that step
 * does not return until they are answered.
 */
#include "qt_interactive_grid_fixture.h"

#include "coupled_plan_fixture.h"
#include "qt_gui_events.h"

#include "placement/qt_slot_test_settings_dialog.h"

#include "planviews/qt_selection_window.h"
#include "planviews/qt_selection_grid.h"
#include "planviews/qt_single_plan_window.h"
#include "planviews/view_services.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/plan_entries.h"
#include "plandata/settings_helpers.h"
#include "plandata/week_grid.h"

#include "platform/qt_text.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>

#include <string>
#include <utility>
#include <vector>

using namespace korva;
using namespace testing_support;
using namespace testing_support::fixture;

namespace {

// Builds the entity set a window is opened with. Each number is cast to size_t, so a negative one
// would turn into a huge index; pass entity numbers of zero or more.
TAuswahlMenge entitySetOf(std::initializer_list<int> members)
{
    TAuswahlMenge set;
    for (int m : members)
        IncludeSetMember(static_cast<std::size_t>(m), set);
    return set;
}

// Counts the refreshes of a grid that repaint it.
struct RepaintCounter {
    explicit RepaintCounter(tstundenplan& grid)
    {
        // The grid is also the context object, so Qt drops the connection when the grid dies. The
        // lambda holds this, however: a counter must stay where it was constructed for as long as
        // its grid can still emit, and a copy would not be counted up.
        QObject::connect(&grid, &tstundenplan::viewUpdated, &grid, [this](std::uint32_t flags) {
            if (flags & refresh::Repaint)
                ++repaints;
        });
    }
    int repaints = 0;
};

// Windows are held in QPointers because one made for a single use deletes itself after closing.
// The pointer then reads null instead of dangling.
class SinglePlanWindowTest : public InteractiveGridTest {
protected:
    // Deletes whatever windows are left. An entry whose window has already gone is null, and
    // deleting null does nothing; a window listed twice is deleted once, since the first delete
    // clears both pointers. Deferred deletions are run here too, before the base fixture is torn
    // down.
    ~SinglePlanWindowTest() override
    {
        for (QPointer<TEinzelplan>& w : windows)
            delete w.data();
        deletePendingObjects();
    }

    // Returns null when no window is opened, as for an empty set, so the resize is guarded; the
    // null entry in windows does no harm later. The fixed size gives the grid a known geometry for
    // drops aimed at cell centres.
    TEinzelplan* open(int kind, TAuswahlMenge set)
    {
        TEinzelplan* w = OpenSinglePlanWindow(nullptr, *plan, kind, set, false);
        if (w)
            w->resize(700, 450);
        windows.emplace_back(w);
        return w;
    }
    std::vector<std::string> tabTexts(const TEinzelplan& w) const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < w.TabSet1->count(); ++i)
            texts.push_back(platform::fromQString(w.TabSet1->tabText(i)));
        return texts;
    }
    // Reads the entry held by the grid and not the one in the plan, so a test can tell a stale
    // view from an unchanged plan. Entries are addressed by column and row, so the slot is
    // converted first. A free slot gives 0.
    int gridEntry(const TEinzelplan& w, int day, int period) const
    {
        const GridCell c = w.plan0->CellOfSlot(slot(day, period));
        return w.plan0->Entry(c.col, c.row).entry;
    }

    std::vector<QPointer<TEinzelplan>> windows;
    QObject selectionGrid; // stands for the selection window's grid as the sender of a drag
};

} // namespace

TEST_F(SinglePlanWindowTest, AUnitFromTheListsIsDroppedIntoTheWholeCouplingAndUndoneInOneStep)
{
    TEinzelplan* teacherWindow = open(plankind::Teacher, entitySetOf({Bau}));
    TEinzelplan* classWindow = open(plankind::Class, entitySetOf({Class5a}));
    ASSERT_TRUE(classWindow->plan0->IsActive()) << "the window opened last takes the input";
    ASSERT_FALSE(teacherWindow->plan0->IsActive());
    // Copied before the source is picked, so the comparison after the undo covers everything the
    // drop changed.
    const auto before = CopyOf(*plan);
    RepaintCounter classRepaints(*classWindow->plan0);
    RepaintCounter teacherRepaints(*teacherWindow->plan0);

    // A unit list picks the sports coupling as the placing source.
    BroadcastFormMessage(MsgSetzquelle, 6, SpBau5a);
    EXPECT_EQ(classWindow->plan0->Source(), SpBau5a);
    EXPECT_EQ(teacherWindow->plan0->Source(), kNoSource) << "only the active input plan takes the source";
    EXPECT_TRUE(classWindow->VPanel->isVisibleTo(classWindow));
    EXPECT_TRUE(classWindow->DeakBtn->isEnabled());
    // The counterpart is a slot where the tests forbid placing, whose mark is 0.
    EXPECT_GE(classWindow->plan0->SlotMark(slot(1, 4)), 20) << "the free slot is marked";

    dropOn(*classWindow->plan0, slot(1, 4), &selectionGrid, PlanDragSourceKind::SelectionGrid);

    // Each partner class and teacher has an entry of its own, which need not be SpBau5a itself.
    // The check therefore asks for the same coupling, not for the same unit number.
    for (int klasse : {Class5a, Class5b})
        EXPECT_TRUE(AreInSameCoupling(*plan, classEntry(klasse, 1, 4), SpBau5a)) << "class " << klasse;
    for (int teacher : {Bau, Sch})
        EXPECT_TRUE(AreInSameCoupling(*plan, teacherEntry(teacher, 1, 4), SpBau5a)) << "teacher " << teacher;
    // The class window shows the member of the coupling that belongs to 5a, so the expected number
    // is read from the plan. Bau's window must show SpBau5a, which is his own unit.
    EXPECT_EQ(gridEntry(*classWindow, 1, 4), classEntry(Class5a, 1, 4));
    EXPECT_EQ(gridEntry(*teacherWindow, 1, 4), SpBau5a) << "the other window refreshed from the plan";
    EXPECT_GE(classRepaints.repaints, 1);
    EXPECT_GE(teacherRepaints.repaints, 1);
    EXPECT_EQ(classWindow->plan0->Source(), kNoSource) << "the drop used up the pending source";
    EXPECT_FALSE(classWindow->VPanel->isVisibleTo(classWindow));

    // One undo takes the whole placement back, and the views follow the plan again.
    const int classBefore = classRepaints.repaints, teacherBefore = teacherRepaints.repaints;
    // The undo is called on the plan and not through a window, so the refresh is broadcast by
    // hand. The repaint counts were saved just before, which keeps repaints of the drop from
    // passing as repaints of the undo.
    UndoLastStep(*plan, -1);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    EXPECT_EQ(PlanDifferences(*before, *plan), "");
    EXPECT_EQ(gridEntry(*teacherWindow, 1, 4), 0);
    EXPECT_EQ(gridEntry(*classWindow, 1, 4), 0);
    EXPECT_GT(classRepaints.repaints, classBefore);
    EXPECT_GT(teacherRepaints.repaints, teacherBefore);
}

// Takes the other drag route: the source arrives as a unit number written as text under the
// placing MIME type, not as a drag from a selection grid.
TEST_F(SinglePlanWindowTest, AUnitDraggedFromTheInputWindowIsPlaced)
{
    TEinzelplan* classWindow = open(plankind::Class, entitySetOf({Class5a}));
    // This must switch the program to input mode and create the input window that the following
    // steps reach through viewServices().
    classWindow->EinaktivBtnClick();
    ASSERT_TRUE(programState().EingabeModus);
    ASSERT_NE(viewServices().Eingabefenster, nullptr);
    TAuswahl& units = *viewServices().Eingabefenster->FirstGrid();
    int sport = 0;
    // Positions in the list count from 1, so 0 can stand for not found. The unit is searched for
    // because its place depends on the order of the list.
    for (int p = 1; p <= units.MemberCount(); ++p)
        if (units.Member(p) == SpBau5a)
            sport = p;
    ASSERT_GT(sport, 0);

    // Choosing the unit makes it the source of the grid the input window follows.
    viewServices().Eingabefenster->ClickPosition(1, sport);
    EXPECT_EQ(classWindow->plan0->Source(), SpBau5a);

    // The input window's own drag payload, dropped on a free slot.
    QMimeData data;
    data.setData(QString::fromLatin1(PlacingSourceMimeType), QByteArray::number(SpBau5a));
    const QPoint at = cellCentre(*classWindow->plan0, slot(1, 4));
    // The enter event goes first, as in a real drag. Both events are sent to the viewport, which
    // is where a Qt scroll area receives its drag events, and sendEvent handles them before it
    // returns.
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(classWindow->plan0->viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(classWindow->plan0->viewport(), &drop);

    EXPECT_TRUE(AreInSameCoupling(*plan, teacherEntry(Sch, 1, 4), SpBau5a));
    EXPECT_TRUE(AreInSameCoupling(*plan, classEntry(Class5b, 1, 4), SpBau5a));
    // The input window is not in windows, so the destructor of the fixture would not delete it.
    // Input mode is checked only after the deferred deletions have run.
    CloseInputSelection();
    deletePendingObjects();
    EXPECT_FALSE(programState().EingabeModus);
}

TEST_F(SinglePlanWindowTest, ADropWhereTheSlotTestForbidsAsksAndARefusalChangesNothing)
{
    TEinzelplan* classWindow = open(plankind::Class, entitySetOf({Class5a}));
    const auto before = CopyOf(*plan);
    BroadcastFormMessage(MsgSetzquelle, 6, SpBau5a);
    const int forbidden = slot(1, 2); // Sch teaches German in 5a there
    EXPECT_EQ(classWindow->plan0->SlotMark(forbidden), 0);
    // Registered before the drop, because the question comes up inside it. The byte F6 is the o
    // umlaut in Latin-1.
    dialogs.answer(platform::Button::No, "wirklich l\xF6schen");

    dropOn(*classWindow->plan0, forbidden, &selectionGrid, PlanDragSourceKind::SelectionGrid);

    ASSERT_EQ(dialogs.messages().size(), 1u);
    // Searches for the slot label only, so the rest of the wording may change without breaking the
    // test.
    EXPECT_NE(dialogs.messages()[0].text.find(FormatSlotLabel(*plan, forbidden)), std::string::npos);
    EXPECT_EQ(PlanDifferences(*before, *plan), "");
    EXPECT_EQ(gridEntry(*classWindow, 1, 2), DeSch5a);
}

TEST_F(SinglePlanWindowTest, AnEmptySetOpensNoWindow)
{
    EXPECT_EQ(open(plankind::Class, TAuswahlMenge{}), nullptr);
}

TEST_F(SinglePlanWindowTest, TabsAreAddedOnceAndTheLastMemberIsShown)
{
    TEinzelplan* w = open(plankind::Teacher, entitySetOf({Mei, Bau}));
    EXPECT_EQ(tabTexts(*w), (std::vector<std::string>{"Mei", "Bau"}));
    // With several members the last one is shown: Mei and Bau give two tabs, and Bau's at index 1
    // is current.
    EXPECT_EQ(w->plan0->KLR(), Bau);
    EXPECT_EQ(w->TabSet1->currentIndex(), 1);

    w->TabSet1->setCurrentIndex(0);
    EXPECT_EQ(w->plan0->KLR(), Mei);
    // Both members already have tabs, so none is added, but the last member is selected all the
    // same. That moves the window from Mei back to Bau.
    w->ZusatzTab(plankind::Teacher, entitySetOf({Mei, Bau}));
    EXPECT_EQ(tabTexts(*w).size(), 2u) << "members with a tab get no second one";
    EXPECT_EQ(w->plan0->KLR(), Bau);
    EXPECT_EQ(w->TabSet1->currentIndex(), 1);

    // Each tab carries its own kind, so a teacher window can take a class tab. The grid has to
    // change its kind together with the number.
    w->ZusatzTab(plankind::Class, entitySetOf({Class5b}));
    EXPECT_EQ(tabTexts(*w), (std::vector<std::string>{"Mei", "Bau", "5b"}));
    EXPECT_EQ(w->plan0->art(), plankind::Class);
    EXPECT_EQ(w->plan0->KLR(), Class5b);
    // The extra parentheses are needed: without them the macro would split its arguments at the
    // comma in the template list.
    EXPECT_EQ((w->TabEntries().back()), (std::pair<int, int>{plankind::Class, Class5b}));
}

TEST_F(SinglePlanWindowTest, TypingANameSwitchesTheCurrentTab)
{
    TEinzelplan* w = open(plankind::Class, entitySetOf({Class5a, Class5b}));
    // The window opens on the last tab, 5b. Going back to index 0 makes it clear that the typed
    // name replaces the entry of the current tab and not the last one.
    w->TabSet1->setCurrentIndex(0);
    w->klr_edit->setText("Sch");
    pressKey(w->klr_edit, Qt::Key_Return);
    // Typing a teacher's name into a class tab changes the kind as well as the number, and both
    // must reach the grid, the tab entry and the tab text.
    EXPECT_EQ(w->plan0->art(), plankind::Teacher);
    EXPECT_EQ(w->plan0->KLR(), Sch);
    EXPECT_EQ((w->TabEntries()[0]), (std::pair<int, int>{plankind::Teacher, Sch}));
    EXPECT_EQ(platform::fromQString(w->TabSet1->tabText(0)), "Sch");

    w->klr_edit->setText("nobody");
    pressKey(w->klr_edit, Qt::Key_Return);
    EXPECT_EQ(w->plan0->KLR(), Sch) << "a name not found changes nothing";
}

TEST_F(SinglePlanWindowTest, RemovingATabShowsTheFirstRemaining)
{
    TEinzelplan* w = open(plankind::Class, entitySetOf({Class5a, Class5b}));
    // The window opens on 5b, so the first removal takes that tab and leaves 5a at index 0.
    ASSERT_EQ(w->TabSet1->currentIndex(), 1);
    w->TabFeldEntfernen();
    EXPECT_EQ(tabTexts(*w), std::vector<std::string>{"5a"});
    EXPECT_EQ(w->TabSet1->currentIndex(), 0);
    EXPECT_EQ(w->plan0->KLR(), Class5a);
    w->TabFeldEntfernen();
    EXPECT_EQ(tabTexts(*w).size(), 1u) << "the last tab stays";
}

TEST_F(SinglePlanWindowTest, TheModeCommandCyclesThroughFourModes)
{
    TEinzelplan* w = open(plankind::Class, entitySetOf({Class5a}));
    // The cycle is 1, 2, 3, 5 and back to 1. Modes 4, 6 and 7 are not part of it, and the command
    // takes them to 1 as well.
    const std::vector<std::pair<int, int>> steps{{1, 2}, {2, 3}, {3, 5}, {5, 1}, {4, 1}, {6, 1}, {7, 1}};
    for (auto [from, to] : steps) {
        w->plan0->SetModus(from);
        w->PlanModusAendern();
        EXPECT_EQ(w->plan0->Modus(), to) << "from " << from;
        // The combo box counts from 0 and the modes from 1, so mode 5 sits at index 4.
        EXPECT_EQ(w->cb_modus->currentIndex(), to - 1);
        EXPECT_EQ(platform::fromQString(w->ModusButton->text()), GetPlanModeShortText(plankind::Class, to));
    }
    // The list offers all seven modes, although the command itself reaches only four of them.
    EXPECT_EQ(w->cb_modus->count(), 7);
}

// One selection and the menu it should give. roomChange stands for the item that changes a room;
// the two occupancy items are expected exactly when it is false.
struct PopupCase {
    int kind;
    int entity;
    int day, period;
    bool roomChange;
};

TEST_F(SinglePlanWindowTest, ThePopupOffersRoomItemsByWhatIsSelected)
{
    const std::vector<PopupCase> cases{
        {plankind::Class, Class5a, 1, 1, true},    // a lesson in a class plan
        {plankind::Class, Class5a, 1, 4, false},   // a free slot
        {plankind::Teacher, Mei, 1, 1, true},
        {plankind::Room, R101, 1, 1, false},
    };
    for (const PopupCase& c : cases) {
        TEinzelplan* w = open(c.kind, entitySetOf({c.entity}));
        // The menu is prepared from the selected slot and entry, so both are set by hand in place
        // of a click. The slot is stored in one byte and must fit into it.
        w->plan0->tsakt = static_cast<std::uint8_t>(slot(c.day, c.period));
        w->plan0->Setvakt(GetEntityEntryAtSlot(*plan, w->plan0->tsakt, c.kind, c.entity));
        w->PreparePopup();
        // A lesson alone is not enough for the room item: the last case also selects one, but in a
        // room plan, and gets the occupancy items.
        EXPECT_EQ(w->RaumAendern1->isVisible(), c.roomChange) << c.kind;
        EXPECT_EQ(w->GezeigteRaumbelegung1->isVisible(), !c.roomChange);
        EXPECT_EQ(w->GesamteRaumbelegung1->isVisible(), !c.roomChange);
    }
}

TEST_F(SinglePlanWindowTest, ThePlaceMenuPlacesAUnitOfTheShownClassAsOneAction)
{
    // The menu lists lead units: those of a coupling after its first are numbered last.
    ReorderUnitsByCoupling(*plan);
    ASSERT_EQ(plan->LeiteinheitenZahl, 5);
    // Reordering can give units new numbers, so this makes sure that SpBau5a still means Bau's
    // sports unit before the constant is used again.
    ASSERT_EQ(plan->unit(SpBau5a)->Lehrer, Bau);
    TEinzelplan* w = open(plankind::Class, entitySetOf({Class5a}));
    w->plan0->tsakt = static_cast<std::uint8_t>(slot(1, 4));
    // The menu is chosen from by index into this list. Checking the text of items[2] ties the
    // later PlaceMenuItemChosen(2) to the sports unit.
    const std::vector<std::string> items = w->PlaceMenuItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2], FormatUnitText(*plan, SpBau5a) + " (1/2)");
    const auto before = CopyOf(*plan);

    w->PlaceMenuItemChosen(2);

    EXPECT_TRUE(AreInSameCoupling(*plan, teacherEntry(Sch, 1, 4), SpBau5a));
    EXPECT_EQ(gridEntry(*w, 1, 4), classEntry(Class5a, 1, 4));
    // A single undo has to be enough, although the menu placed entries for more than one teacher.
    UndoLastStep(*plan, -1);
    EXPECT_EQ(PlanDifferences(*before, *plan), "");
}

TEST_F(SinglePlanWindowTest, ARoomPlanNamesTheTeachersSharingARoom)
{
    TEinzelplan* w = open(plankind::Room, entitySetOf({TH}));
    const std::string hint = w->RoomOccupancyHint(slot(3, 5));
    // With a start position of 0, rfind can match only at the very beginning, so this tests that
    // the hint starts with the count.
    EXPECT_EQ(hint.rfind("2 Belegungen\n", 0), 0u) << hint;
    EXPECT_NE(hint.find("Bau"), std::string::npos);
    EXPECT_NE(hint.find("Sch"), std::string::npos);
    EXPECT_EQ(w->RoomOccupancyHint(slot(1, 1)), "") << "one teacher gives no hint";
}

TEST_F(SinglePlanWindowTest, ClosingFreesOnlyWindowsMadeForOneUse)
{
    QPointer<TEinzelplan> once = open(plankind::Class, entitySetOf({Class5a}));
    ASSERT_TRUE(once->plan0->IsActive());
    once->close();
    // Asked before the deferred deletions run, so it is the closing itself that must give up the
    // input and not the destructor.
    EXPECT_EQ(tstundenplan::ActiveInputPlan(), nullptr);
    deletePendingObjects();
    EXPECT_TRUE(once.isNull());

    // A window made this way is only hidden by closing and stays usable. It did not come from
    // open(), so it is added to windows by hand to be deleted at the end.
    QPointer<TEinzelplan> kept = TEinzelplan::CreateForPlan(nullptr, *plan);
    windows.emplace_back(kept);
    kept->Init1(*plan, plankind::Teacher, Mei, entitySetOf({Mei}), false);
    kept->close();
    deletePendingObjects();
    ASSERT_FALSE(kept.isNull());
    EXPECT_FALSE(kept->isVisible());
}

TEST_F(SinglePlanWindowTest, TheRoomCommandOpensTheInstalledRoomWindowOnTheSelectedLesson)
{
    struct Call {
        std::int32_t unit;
        std::size_t teacher, slot;
    };
    std::vector<Call> calls;
    // std::exchange installs the recorder and returns the previous opener in one step. The
    // recorder refers to the local calls vector, so it has to be taken out again before that
    // vector goes away.
    const RoomWindowOpener before = std::exchange(
        viewServices().roomWindow, [&calls](QWidget*, tdaten2&, std::int32_t unit, std::size_t teacher, std::size_t s) {
            calls.push_back({unit, teacher, s});
        });
    TEinzelplan* w = open(plankind::Class, entitySetOf({Class5a}));
    for (QPushButton* b : {w->k_Button, w->NeuButton, w->EinaktivBtn, w->PrevButton})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    w->plan0->tsakt = static_cast<std::uint8_t>(slot(1, 1));
    const std::int32_t lesson = GetEntityEntryAtSlot(*plan, w->plan0->tsakt, plankind::Class, Class5a);
    ASSERT_GT(lesson, 0);
    // The menu command passes on the selection, so the slot and the lesson both have to be set
    // before PreparePopup decides whether the item is enabled.
    w->plan0->Setvakt(lesson);
    w->PreparePopup();
    EXPECT_TRUE(w->RaumAendern1->isVisible());
    ASSERT_TRUE(w->RaumAendern1->isEnabled());
    w->RaumAendern1->trigger();
    viewServices().roomWindow = before;
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].unit, lesson);
    // From a class plan the teacher argument is expected to be 0; the unit and the slot carry the
    // selection.
    EXPECT_EQ(calls[0].teacher, 0u);
    EXPECT_EQ(calls[0].slot, static_cast<std::size_t>(slot(1, 1)));
}

TEST_F(SinglePlanWindowTest, AnotherPlanAskedForWithNothingChosenIsNamedAndTheChoiceThenOpens)
{
    TEinzelplan* w = open(plankind::Class, entitySetOf({Class5a}));
    dialogs.answer(platform::Button::Ok, "nichts ausgew\xE4hlt");
    // Runs in place of the modal loop and presses OK twice. The first press, with nothing chosen,
    // raises the message and must not end the form; the second, after 5b was picked, must accept
    // it. The pointer is untyped, so the cast has to match the form name given here.
    dialogs.answerModal("TKLR_ein", [&](void* window) {
        auto& selection = *static_cast<TKLR_ein*>(window);
        selection.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        EXPECT_NE(selection.result(), QDialog::Accepted) << "the window stays open";
        selection.ClickPosition(1, Class5b);
        selection.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        return selection.result();
    });
    w->NeuButton->click();
    // Exactly one message means that the second OK, with a class chosen, raised none.
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(w->plan0->KLR(), Class5b);
}

TEST_F(SinglePlanWindowTest, TheTestsOfPlacingByHandAreChosenFromTheMenuAndMarkTheGrid)
{
    TEinzelplan* w = open(plankind::Class, entitySetOf({Class5a}));
    ASSERT_TRUE(w->WelcheTests1->isEnabled());
    // The selected unit is what the marks are worked out for. It stays the same to the end, so a
    // changed mark can only come from the changed tests.
    w->plan0->Setvakt(SpBau5a);
    w->plan0->ShowPlacePossibilities();
    const int occupied = slot(1, 2); // Sch teaches German in 5a
    ASSERT_EQ(w->plan0->SlotMark(occupied), 0) << "a teacher of the sports coupling is busy";

    int shownMode = 0;
    // The form is driven as a user would: KeineBtn clears the tests and OK takes the choice over
    // into the settings. The mode is copied out because the form is reachable only inside the
    // handler; its start value of 0 also shows whether the handler ran.
    dialogs.answerModal(kSetzparaFormName, [&](void* window) {
        auto* form = static_cast<TsetzparaForm*>(window);
        shownMode = form->mode();
        form->KeineBtn->click();
        form->OKBtn->click();
        return form->result();
    });
    w->WelcheTests1->trigger();

    EXPECT_EQ(shownMode, 1);
    EXPECT_EQ(programState().SetzTests, 0u);
    EXPECT_GT(w->plan0->SlotMark(occupied), 0) << "the marks follow the new tests";
}
