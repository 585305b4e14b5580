// The overview window on the example school: a class without a pool (occupied slots grey, a
// double click places the possibility and the window follows), the clean-up switched on, the
// pool's units with its proposal, and the answers of the closing question.

#include "automatic/automatic_rules.h"
#include "automatic/qt_pool_overview.h"

#include "automatic/automatic_run.h"
#include "automatic/pool_entry_points.h"
#include "automatic/qt_pool_ban_box.h"

#include "pool_fixture.h"
#include "support/scripted_dialogs.h"

#include "planviews/view_services.h"

#include "plandata/display_colors.h"
#include "plandata/entity_texts.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"

#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QTableWidget>

namespace {

using namespace korva;
using namespace pool_testing;

// Fixture that drives the real overview window against the example school and checks both sides:
// what the grid, status bar and menus show, and what the plan or pool holds afterwards. SetUp
// loads a plan, registers the pool engine and picks a class with open hours. Each test that needs
// a pool builds it before opening its window, then acts through cells, menu actions or radio
// buttons. Row 0 and column 0 are headings; a row is an hour, and each day takes five columns, so
// cells convert to slots and back. TearDown closes the window, then the pool, then unregisters the
// engine.
class OverviewWindow : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        plan = LoadExampleSchool();
        // ShowPoolOverview gets no pool argument, so the engine has to be registered before a test
        // opens its window.
        InstallPoolEngine(&pool);
        // Stops at the first unit with fewer hours placed than its weekly hours. The class number
        // 0 doubles as "not found yet": a unit whose class is 0 does not end the search.
        for (std::size_t u = 1; u <= plan->LeiteinheitenZahl && klasse == 0; ++u)
            if (plan->Einheiten[u]->Verplant < plan->Einheiten[u]->Wochenstunden)
                klasse = plan->Einheiten[u]->Klasse;
        // Without a class that still has open hours no test here could find a possibility, so the
        // fixture gives up at once.
        ASSERT_NE(klasse, 0u);
    }
    void TearDown() override
    {
        // The pointer is already null when a test closed its window and let the deferred delete
        // run, so there is nothing left to close then.
        if (window) {
            testing_support::ScriptedDialogs dialogs;
            // The closing question concerns the pool, so its answer is queued only while a pool is
            // active. Yes closes the pool together with the window.
            if (programState().PoolAktiv)
                dialogs.answer(platform::Button::Yes, "Pool");
            window->close();
        }
        // The closed window is removed by a deferred delete, which has to be carried out by hand
        // because no event loop runs here. It comes before the pool is closed and the engine
        // unregistered.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Still true when a test answered No to the closing question, or built a pool and had no
        // window left at the end.
        if (programState().PoolAktiv)
            pool.ClosePool();
        InstallPoolEngine(nullptr);
        PoolTest::TearDown();
    }
    // The first cell holding a possibility of a free slot, or {-1, -1}.
    std::pair<int, int> firstPossibility() const
    {
        // Starts at 1 in both directions to skip the headings, and goes through a whole hour
        // across all days before the next hour.
        for (int r = 1; r < window->uebergrid->rowCount(); ++r)
            for (int c = 1; c < window->uebergrid->columnCount(); ++c) {
                // Integer division turns the five columns of a day into one day number: columns 1
                // to 5 give day 1, and column 8 gives (8 - 1) / 5 + 1 = 2.
                const std::size_t slot = plan->slotAt(static_cast<std::size_t>((c - 1) / 5 + 1), static_cast<std::size_t>(r));
                // A positive value alone is not enough, since cells of occupied slots also return
                // their unit; the class plan must be empty there. Slot 0 means no slot and is
                // ruled out before it is used as an index.
                if (window->cellValue(r, c) > 0 && slot && plan->Klassen[klasse]->Plan[slot] == 0)
                    return {r, c};
            }
        return {-1, -1};
    }

    std::unique_ptr<tdaten2> plan;
    // Class numbers start at 1; 0 means none has been chosen.
    std::size_t klasse = 0;
    // Becomes null by itself when Qt deletes the window, which is how TearDown and the tests can
    // tell that it is gone.
    QPointer<TUeberblickForm> window;
};

TEST_F(OverviewWindow, ClassModeShowsOccupiedSlotsAndPlacesByDoubleClick)
{
    window = ShowPoolOverview(*plan, ueberblick::Klasse, static_cast<std::uint16_t>(klasse));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle().toStdString(),
              "Verplanungsm\u00F6glichkeiten in der Klasse " + std::string(plan->Klassen[klasse]->Kuerzel));
    // One extra row and one extra column for the headings.
    EXPECT_EQ(window->uebergrid->rowCount(), plan->StundenProTag + 1);
    EXPECT_EQ(window->uebergrid->columnCount(), plan->TageZahl * 5 + 1);
    EXPECT_EQ(window->statusText(2).toStdString(), "M\u00F6glichkeitensortierung aktiviert");
    // Every lesson of the class is drawn in the occupied colours with its unit behind it.
    const QColor occupied = platform::toQColor(programState().Colors.ubcVerplantbc);
    for (std::size_t s = 1; s <= plan->SlotZahl; ++s) {
        const int e = plan->Klassen[klasse]->Plan[s];
        // Free slots, and entries below zero, have no unit that could be compared.
        if (e <= 0)
            continue;
        const int row = plan->SlotStunde[s];
        // In class mode a lesson stands in the second column of its day: day 3 gives (3 - 1) * 5 +
        // 2 = 12.
        const int col = (plan->SlotTag[s] - 1) * 5 + 2;
        EXPECT_EQ(window->cellValue(row, col), e) << s;
        ASSERT_TRUE(window->uebergrid->item(row, col));
        EXPECT_EQ(window->uebergrid->item(row, col)->background().color(), occupied) << s;
    }
    // A double click places the possibility; the slot is occupied afterwards.
    const auto [row, col] = firstPossibility();
    // firstPossibility returns {-1, -1} when it finds nothing; stopping here keeps the negative
    // row from being cast to a huge unsigned number below.
    ASSERT_GE(row, 1);
    const std::size_t slot = plan->slotAt(static_cast<std::size_t>((col - 1) / 5 + 1), static_cast<std::size_t>(row));
    // Read before the placement, because the redraw afterwards may show something else in this
    // cell.
    const int unit = window->cellValue(row, col);
    testing_support::ScriptedDialogs dialogs;
    window->ExecuteCell(row, col);
    EXPECT_EQ(plan->Klassen[klasse]->Plan[slot], unit);
    EXPECT_TRUE(window->model().slotRecords()[slot].Belegt);
    // A cell that shows a lesson is no possibility: a second double click changes nothing.
    const int before = plan->Einheiten[static_cast<std::size_t>(unit)]->Verplant;
    // Moves from the clicked column to the lesson column of the same day: for column 8, (8 - 1) /
    // 5 * 5 + 2 = 7. The number of placed hours would rise if the lesson were taken for a
    // possibility.
    window->ExecuteCell(row, (col - 1) / 5 * 5 + 2);
    EXPECT_EQ(plan->Einheiten[static_cast<std::size_t>(unit)]->Verplant, before);
    // The hint of a possibility: the unit, its urgency and the teachers' plans.
    const auto [hintRow, hintCol] = firstPossibility();
    // The search runs again because the first slot is now occupied, so this is a different cell
    // from the one placed above.
    ASSERT_GE(hintRow, 1);
    const std::string hint = platform::fromQString(window->CellHint(hintRow, hintCol));
    EXPECT_TRUE(hint.starts_with(FormatUnitText(*plan, window->cellValue(hintRow, hintCol)))) << hint;
    EXPECT_NE(hint.find("\rDringlichkeit="), std::string::npos) << hint;
    EXPECT_NE(hint.find("\rPlanbewertung:"), std::string::npos) << hint;
    // The cell of the lesson placed above has no hint, unlike a possibility.
    EXPECT_TRUE(window->CellHint(row, (col - 1) / 5 * 5 + 2).isEmpty());
    // The status panels switch what they say.
    window->StatusPanelClick(1);
    EXPECT_EQ(window->statusText(1).toStdString(), "Plananpassung deaktiviert");
    window->StatusPanelClick(2);
    EXPECT_EQ(window->statusText(2).toStdString(), "M\u00F6glichkeitensortierung deaktiviert");
    EXPECT_FALSE(window->StatusPanelHint(3).isEmpty());
    // A second click switches the sorting back on, so the clean-up below runs with the setting the
    // window opened with.
    window->StatusPanelClick(2);
    // The clean-up leaves the plan as it was.
    std::vector<int> entries(plan->Klassen[klasse]->Plan.begin(), plan->Klassen[klasse]->Plan.end());
    // The entries were copied beforehand, so the comparison covers every slot of the class and not
    // just the number of lessons.
    window->SetCleanUp(true);
    EXPECT_EQ(window->statusText(3).toStdString(), " autom. M\u00F6gl.bereinigung aktiviert");
    EXPECT_EQ(std::vector<int>(plan->Klassen[klasse]->Plan.begin(), plan->Klassen[klasse]->Plan.end()), entries);
}

TEST_F(OverviewWindow, PoolModeShowsTheProposalAndTheCloseQuestionKeepsThePoolOnNo)
{
    testing_support::ScriptedDialogs dialogs;
    ASSERT_TRUE(BuildPoolOfUnits(pool, *plan, OpenPoolUnits(*plan), poolart::AlleOffenen, TAuswahlMenge{}, AutomaticRulesOf(programState())));
    // Given a pool, the start is the pool mode even though the class grid is asked for and no
    // class or teacher is shown.
    const OverviewStart start = ChooseOverviewStart(*plan, &pool, false, true, 0, 0);
    EXPECT_EQ(start.mode, ueberblick::Pool);
    // The proposal is made before the window opens, so that its first drawing can already show it
    // in the status bar.
    pool.ProposeNextPlacement(static_cast<std::uint16_t>(klasse));
    ASSERT_NE(pool.ProposedSlot(), 0);
    window = ShowPoolOverview(*plan, start.mode, start.number);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->statusText(2).startsWith(QStringLiteral("N\u00E4chster Vorschlag: ")));
    const std::size_t slot = pool.ProposedSlot();
    const int row = plan->SlotStunde[slot];
    // Here the proposal is expected in the first column of the day, whereas class mode puts a
    // lesson in the second: day 3 gives column 11 instead of 12.
    const int col = (plan->SlotTag[slot] - 1) * 5 + 1;
    EXPECT_EQ(window->cellValue(row, col), pool.ProposedUnit());
    EXPECT_EQ(window->uebergrid->item(row, col)->background().color(), platform::toQColor(programState().Colors.ubcVorschlag));
    // A double click takes the proposal as a step of the pool.
    const int depth = pool.StackDepth();
    window->ExecuteCell(row, col);
    // Taking a proposal adds exactly one step to the stack.
    EXPECT_EQ(pool.StackDepth(), depth + 1);
    // Cancel keeps both open, No closes only the window.
    dialogs.answer(platform::Button::Cancel, "Auch den Pool");
    // QWidget::close returns false when the window refuses to close, which is how Cancel shows
    // itself here.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    dialogs.answer(platform::Button::No, "Auch den Pool");
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(programState().PoolAktiv);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Checked only after the deferred delete has run, so the window is really destroyed and not
    // just hidden.
    EXPECT_FALSE(CurrentPoolOverview());
}

// The automatic run places the proposed unit without proposing anew: the status line then
// shows the next proposal, and one that can no longer be carried out is not offered.
TEST_F(OverviewWindow, AProposalTheAutomaticRunPlacedGivesWayToTheNextOne)
{
    testing_support::ScriptedDialogs dialogs;
    ASSERT_TRUE(BuildPoolOfUnits(pool, *plan, OpenPoolUnits(*plan), poolart::AlleOffenen, TAuswahlMenge{}, AutomaticRulesOf(programState())));
    const OverviewStart start = ChooseOverviewStart(*plan, &pool, false, true, 0, 0);
    pool.ProposeNextPlacement(static_cast<std::uint16_t>(klasse));
    ASSERT_NE(pool.ProposedSlot(), 0);
    window = ShowPoolOverview(*plan, start.mode, start.number);
    ASSERT_TRUE(window);
    // Kept as text so that it can be compared after the redraw, when the pool may hold another
    // proposal.
    const QString before = window->statusText(2);
    ASSERT_TRUE(before.startsWith(QStringLiteral("N\u00E4chster Vorschlag: ")));
    const int unit = pool.ProposedUnit();
    const std::size_t slot = pool.ProposedSlot();
    // The run state is set just around this one placement and put back before the window redraws,
    // so the redraw meets a pool with no run in progress.
    pool.Automatikzustand = automatik::Komplett;
    ASSERT_TRUE(pool.PlaceAsAutomaticStep(plan->Einheiten[static_cast<std::size_t>(unit)]->Klasse, unit, slot));
    pool.Automatikzustand = automatik::Keine;
    EXPECT_EQ(pool.ProposedUnit(), unit) << "the run itself leaves the proposal alone";
    window->RecomputeAndDraw();
    // The text must differ in both outcomes, whether another proposal follows or none is left.
    EXPECT_NE(window->statusText(2), before);
    // With no proposal left the unit is 0 and there is no slot to check.
    if (pool.ProposedUnit() > 0) {
        EXPECT_TRUE(pool.IsSlotAllowedForPoolUnit(pool.ProposedUnit(), pool.ProposedSlot()));
    }
}

TEST_F(OverviewWindow, PoolBansFromTheGridAreListedAndLiftedAndTheProtocolIsKept)
{
    testing_support::ScriptedDialogs dialogs;
    ASSERT_TRUE(BuildPoolOfUnits(pool, *plan, OpenPoolUnits(*plan), poolart::AlleOffenen, TAuswahlMenge{}, AutomaticRulesOf(programState())));
    window = ShowPoolOverview(*plan, ueberblick::Klasse, static_cast<std::uint16_t>(klasse));
    ASSERT_TRUE(window);
    const auto [row, col] = firstPossibility();
    ASSERT_GE(row, 1);
    const std::size_t slot = plan->slotAt(static_cast<std::size_t>((col - 1) / 5 + 1), static_cast<std::size_t>(row));
    const int unit = window->cellValue(row, col);
    // BanCurrentCell takes no arguments and works on the grid's current cell, so the cell is
    // selected first.
    window->uebergrid->setCurrentCell(row, col);
    window->PrepareGridMenu(row, col);
    EXPECT_TRUE(window->MoeglichkeitVerbieten->isVisible());
    // With a pool the cell menu offers the ban and hides the base-data editor; the teacher display
    // test checks the opposite without a pool.
    EXPECT_FALSE(window->GrunddatenBearbeiten->isVisible());
    EXPECT_TRUE(window->MoeglichkeitVerbieten->text().endsWith(QStringLiteral(" verbieten")));
    window->BanCurrentCell();
    ASSERT_EQ(pool.BanList().size(), 1u);
    EXPECT_FALSE(pool.IsSlotAllowedForPoolUnit(unit, static_cast<int>(slot)));
    // The ban box takes the place of the choice on the right.
    window->ToggleBanBox();
    EXPECT_TRUE(window->verbotbox->isVisible());
    EXPECT_FALSE(window->ModusBox->isVisible());
    EXPECT_EQ(window->SetzverboteAnzeigen->text(), QStringLiteral("Setzverbotsliste schlie\u00DF" "en"));
    ASSERT_EQ(window->verbotbox->List->count(), 1);
    // The button names the ban it would lift, so a row has to be selected before its text and its
    // click mean anything.
    window->verbotbox->List->setCurrentRow(0);
    EXPECT_TRUE(window->verbotbox->LiftButton->text().endsWith(QStringLiteral(" l\u00F6schen")));
    window->verbotbox->LiftButton->click();
    EXPECT_TRUE(pool.BanList().empty());
    EXPECT_EQ(window->verbotbox->List->count(), 0);
    // Counterpart of the check after the ban: the same unit may use the same slot again.
    EXPECT_TRUE(pool.IsSlotAllowedForPoolUnit(unit, static_cast<int>(slot)));
    window->verbotbox->CloseButton->click();
    EXPECT_TRUE(window->ModusBox->isVisible());

    // The protocol: on and off, shown, emptied.
    window->ProtokollAktivieren->trigger();
    EXPECT_TRUE(pool.Protokoll);
    EXPECT_EQ(window->ProtokollAktivieren->text(), QStringLiteral("Protokoll ausschalten"));
    pool.AppendProblemProtocol({"Klasse 5a: keine Stunde frei"});
    std::string caption;
    // The handler runs while ShowProtocol has the dialog open, so the title is copied out for
    // checking afterwards. If the dialog never appeared, the caption would stay empty and the
    // check would fail.
    dialogs.answerModal("TInfoForm", [&](void* w) {
        caption = platform::fromQString(static_cast<QWidget*>(w)->windowTitle());
        return 0;
    });
    window->ShowProtocol();
    EXPECT_EQ(caption, "Protokoll Poolverplanung");
    window->ClearProtocol();
    EXPECT_TRUE(pool.ProblemProtocol().empty());
    window->ProtokollAktivieren->trigger();
    EXPECT_FALSE(pool.Protokoll);
}

TEST_F(OverviewWindow, TeacherDisplayOffersTheTeachersUnitsThatFitTheSlot)
{
    window = ShowPoolOverview(*plan, ueberblick::Klasse, static_cast<std::uint16_t>(klasse));
    ASSERT_TRUE(window);
    // Switched on before the search, so the possibility found is one that the teacher display
    // shows.
    window->ToggleTeacherDisplay();
    const auto [row, col] = firstPossibility();
    ASSERT_GE(row, 1);
    const std::size_t slot = plan->slotAt(static_cast<std::size_t>((col - 1) / 5 + 1), static_cast<std::size_t>(row));
    window->PrepareGridMenu(row, col);
    EXPECT_FALSE(window->MoeglichkeitVerbieten->isVisible());
    EXPECT_TRUE(window->GrunddatenBearbeiten->isVisible());
    // Without a pool the cell's unit opens in the base-data editor, all subjects in teacher display.
    int editorMode = -1;
    int editorUnit = -1;
    // Replaces the editor with a recorder. The starting values of -1 show whether it was called at
    // all.
    viewServices().baseDataEditor = [&](QWidget*, tdaten2&, int mode, int index) {
        editorMode = mode;
        editorUnit = index;
    };
    window->uebergrid->setCurrentCell(row, col);
    window->PrepareGridMenu(row, col);
    ASSERT_TRUE(window->GrunddatenBearbeiten->isEnabled());
    window->GrunddatenBearbeiten->trigger();
    EXPECT_EQ(editorMode, 11);
    EXPECT_EQ(editorUnit, window->cellValue(row, col));
    // The recorder refers to two local variables, so it must not outlive this test; it is removed
    // once both values have been checked.
    viewServices().baseDataEditor = nullptr;
    window->PrepareGridMenu(row, col);
    QAction* place = nullptr;
    // There is no break, so the last entry with this ending is the one used.
    for (QAction* item : window->GridMenu->actions())
        if (item->text().endsWith(QStringLiteral(" verplanen")))
            place = item;
    ASSERT_TRUE(place);
    testing_support::ScriptedDialogs dialogs;
    place->trigger();
    // Only asks that the slot is filled, because the chosen menu entry need not stand for the unit
    // shown in the cell.
    EXPECT_GT(plan->Klassen[klasse]->Plan[slot], 0);
}

TEST_F(OverviewWindow, StartFollowsTheMainPlanWindowWithoutPool)
{
    struct Case {
        bool visible, classGrid;
        std::uint16_t shownClass, shownTeacher;
        std::uint8_t mode;
        std::uint16_t number;
    };
    // In order: a hidden main window gives class 1 although class 3 is set; a visible class grid
    // gives its class 3, or 1 when none is shown; a teacher grid gives teacher 2, or 1 when none
    // is shown.
    for (const Case& c : {Case{false, true, 3, 2, ueberblick::Klasse, 1}, Case{true, true, 3, 2, ueberblick::Klasse, 3},
                          Case{true, true, 0, 2, ueberblick::Klasse, 1}, Case{true, false, 3, 2, ueberblick::Lehrer, 2},
                          Case{true, false, 3, 0, ueberblick::Lehrer, 1}}) {
        const OverviewStart s = ChooseOverviewStart(*plan, nullptr, c.visible, c.classGrid, c.shownClass, c.shownTeacher);
        EXPECT_EQ(s.mode, c.mode) << c.visible << c.classGrid << c.shownClass;
        EXPECT_EQ(s.number, c.number) << c.visible << c.classGrid << c.shownClass;
    }
}

// The view menu switches between the pool's modes as the radio buttons do.
TEST_F(OverviewWindow, TheViewMenuSwitchesToTheUnitAndPoolModes)
{
    testing_support::ScriptedDialogs dialogs;
    ASSERT_TRUE(BuildPoolOfUnits(pool, *plan, OpenPoolUnits(*plan), poolart::AlleOffenen, TAuswahlMenge{}, AutomaticRulesOf(programState())));
    window = ShowPoolOverview(*plan, ueberblick::Klasse, static_cast<std::uint16_t>(klasse));
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->EinheitAnzeigen->isVisible() && window->PoolAnzeigen->isVisible());
    ASSERT_TRUE(window->PoolAnzeigen->isEnabled());
    // Both the mode and the radio button are checked after each menu action, so the two ways of
    // switching cannot drift apart.
    window->EinheitAnzeigen->trigger();
    EXPECT_EQ(window->mode(), ueberblick::Einheit);
    EXPECT_TRUE(window->EinheitRadio->isChecked());
    window->PoolAnzeigen->trigger();
    EXPECT_EQ(window->mode(), ueberblick::Pool);
    EXPECT_TRUE(window->PoolRadio->isChecked());
}

} // namespace

namespace {

// Lives outside the test because the service function set below is not removed at the end of the
// test; a captured local would be gone by then.
std::uint16_t g_mainPlanClass = 0;

TEST_F(OverviewWindow, TheNextProposalIsPlacedInEveryModeForTheClassOfTheMainPlanWindow)
{
    testing_support::ScriptedDialogs dialogs;
    // Without a pool the help is the overview's page, with one the pool display's.
    window = ShowPoolOverview(*plan, ueberblick::Klasse, static_cast<std::uint16_t>(klasse));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->manualTopic(), "k_ueberblick.html");
    window->close();
    // Gets rid of the first window completely before another one is opened on the same plan.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_TRUE(BuildPoolOfUnits(pool, *plan, OpenPoolUnits(*plan), poolart::AlleOffenen, TAuswahlMenge{}, AutomaticRulesOf(programState())));
    g_mainPlanClass = static_cast<std::uint16_t>(klasse);
    automaticServices().PoolShownClass = [] { return g_mainPlanClass; };
    window = ShowPoolOverview(*plan, ueberblick::Klasse, static_cast<std::uint16_t>(klasse));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->manualTopic(), "k_pool_anzeige.html");
    ASSERT_TRUE(window->NaechsterVorschlag->isEnabled());
    // Counts afresh on each call, so the values before and after a placement can be compared.
    const auto openHours = [&] { return OpenHoursOfUnits(*plan, pool.ChosenUnits()); };
    struct Mode {
        const char* name;
        QRadioButton* radio;
        std::uint8_t mode;
    };
    const Mode modes[] = {{"Klasse", window->KlasseRadio, ueberblick::Klasse},
                          {"Lehrkraft", window->LehrerRadio, ueberblick::Lehrer},
                          {"Einzelne Einheit", window->EinheitRadio, ueberblick::Einheit},
                          {"Pool", window->PoolRadio, ueberblick::Pool}};
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.name);
        m.radio->click();
        ASSERT_EQ(window->mode(), m.mode);
        // Read again in each round, since every mode adds its own step to the same stack.
        const std::size_t depth = pool.StackDepth();
        const int open = openHours();
        window->NaechsterVorschlag->trigger();
        EXPECT_EQ(pool.StackDepth(), depth + 1);
        // Only requires the open hours to fall, not by how many.
        EXPECT_LT(openHours(), open);
    }
    // With no class in the main plan window nothing is placed.
    g_mainPlanClass = 0;
    const std::size_t depth = pool.StackDepth();
    window->NaechsterVorschlag->trigger();
    EXPECT_EQ(pool.StackDepth(), depth);
}

} // namespace
