/*
 * Runs the main plan window on an example school and checks its upper and lower lists, their popup
 * menus, the analysis mode and the extra plan windows. The fixture loads the plan, opens the first
 * class and makes the plan the program's active one. Tests click buttons or menu items and compare
 * the lists with what the logic functions return for the same plan and settings. Line tags tie a
 * list line to the plan and are decoded to check where a click leads. Settings, filters and
 * services are global, so they are set before the window is built and reset after it is gone.
 */
#include "plannerui/main_plan_lists_logic.h"
#include "plannerui/planner_state.h"
#include "plannerui/qt_main_plan_window.h"
#include "automatic/qt_pool_overview.h"
#include "plannerui/qt_plan_table.h"

#include "planviews/view_services.h"
#include "planviews/qt_coloured_list_boxes.h"
#include "planviews/qt_entity_list_box.h"
#include "planviews/qt_interactive_plan_grid.h"
#include "planviews/qt_single_plan_window.h"

#include "placement/placement_services.h"
#include "placement/plan_removal.h"
#include "placement/move_chain_search.h"
#include "placement/move_improvements.h"
#include "placement/qt_proposal_window.h"

#include "planfile/plan_loading.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "platform/qt_text.h"

#include "support/scripted_dialogs.h"
#include "coupled_plan_fixture.h"
#include "support/test_paths.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

using namespace korva;
using platform::Button;
using testing_support::CopyOf;
using testing_support::PlanDifferences;
using testing_support::ScriptedDialogs;

namespace {

// The main plan window on the example school's first class.
class MainPlanListsTest : public ::testing::Test {
protected:
    MainPlanListsTest()
    {
        ResetProgramState();
        ResetPlacementServices();
        ResetViewServices();
        ResetPlannerState();
        programState().Settings = ProgramSettings{};
        CreateUndoRing();
        EXPECT_TRUE(ReadPlanFile(*m_plan,
                                 std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL",
                                 nullptr));
        programState().AktuellerPlan = m_plan.get();
        // With the class and subject filters full, no class or subject is left out of the lower
        // lists.
        FillSet(programState().DringendKlassenfilter);
        FillSet(programState().DringendFaecherfilter);
        window = std::make_unique<THauptplan>(nullptr, plan());
        window->resize(1400, 700);
        window->OpenOn(1, 1);
    }
    ~MainPlanListsTest() override
    {
        window.reset(); // the extra plan windows go with it
        // An overview opened from the lists reads this test's plan: it goes with the plan.
        if (TUeberblickForm* overview = CurrentPoolOverview()) {
            overview->close();
            // Closing may leave the deletion to the event loop, which does not run here. Sending
            // the deferred deletions now destroys the overview while the plan still exists.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        tstundenplan::DeactivateActivePlan();
        FreeUndoRing();
        programState().AktuellerPlan = nullptr;
        ResetProgramState();
        ResetViewServices();
        ResetPlannerState();
        programState().Settings = ProgramSettings{};
    }

    tdaten2& plan() { return *m_plan; }
    std::vector<std::string> lowerTexts() const { return window->DringendLB->Texts(); }
    // Reduces the lines to their texts, since the list box gives back plain strings to compare
    // with.
    static std::vector<std::string> texts(const std::vector<mainplan::ListLine>& lines)
    {
        std::vector<std::string> t;
        for (const auto& l : lines)
            t.push_back(l.text);
        return t;
    }
    // Takes a lesson of a class out of a morning slot, so that the class has an open hour and a
    // free morning slot that few units fit: a bottleneck, whatever the plan held before.
    bool makeBottleneck()
    {
        // Classes and slots count from 1, and a class number may be empty, which ends the inner
        // loop at once. A removal counts when the call succeeds and the slot then reads 0;
        // otherwise the search goes on. False means that no morning lesson could be taken out.
        for (std::size_t k = 1; k <= plan().KlassenZahl; ++k)
            for (std::size_t s = 1; s <= plan().MorgenSlotZahl && plan().schoolClass(k); ++s)
                if (plan().schoolClass(k)->Plan[s] > 0 &&
                    DeletePlanEntry(plan(), 1, static_cast<std::int32_t>(k), 0, true, true, static_cast<std::uint8_t>(s), 0) &&
                    plan().schoolClass(k)->Plan[s] == 0)
                    return true;
        return false;
    }
    // A slot of the shown class that holds a lesson of another coupling than `unit`.
    int takenSlotFor(int unit)
    {
        // The first match is returned, and 0 when there is none, which is not a valid slot because
        // slots start at 1.
        const std::size_t klasse = static_cast<std::size_t>(window->kplan1->KLR());
        for (std::size_t s = 1; s <= plan().SlotZahl; ++s)
            if (const int e = plan().schoolClass(klasse)->Plan[s];
                e > 0 && !AreInSameCoupling(plan(), static_cast<std::size_t>(e), static_cast<std::size_t>(unit)))
                return static_cast<int>(s);
        return 0;
    }
    QAction* menuItem(QMenu* menu, const QString& text)
    {
        // Searches depth first: an entry is compared before its submenu is entered. The text must
        // match exactly, and the first hit wins.
        for (QAction* a : menu->actions()) {
            if (a->text() == text)
                return a;
            if (a->menu())
                if (QAction* inner = menuItem(a->menu(), text))
                    return inner;
        }
        return nullptr;
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<tdaten2> m_plan = std::make_unique<tdaten2>();
    std::unique_ptr<THauptplan> window;
};

TEST_F(MainPlanListsTest, TheUrgentListShowsTheHardestUnitsAndAClickOpensTheirPlans)
{
    window->BitBtn3->click();
    EXPECT_EQ(window->Listenmodus, 1);
    // The expected lines come from the same functions with the current settings and filters. The
    // test thus checks that the window passes these on and shows the result in order, not how
    // urgency is ranked.
    const auto expected = mainplan::UrgentLines(
        plan(), mainplan::FindUrgentUnits(plan(), programState().Settings.DringendZahl, programState().DringendKlassenfilter, programState().DringendFaecherfilter));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(lowerTexts(), texts(expected));
    // In this list the tag is the unit's number, unlike the lists below whose tags combine two
    // numbers.
    const int unit = window->DringendLB->GetItemTag(0);
    const TEinheit& u = *plan().unit(static_cast<std::size_t>(unit));
    // The click has to make the unit current and open both its class plan and its teacher plan.
    window->LowerListClicked(0);
    EXPECT_EQ(window->DringendEinheit, unit);
    EXPECT_EQ(window->kplan1->KLR(), u.Klasse);
    EXPECT_EQ(window->lplan1->KLR(), u.Lehrer);
    EXPECT_TRUE(window->KlassenplanAktiv);
    EXPECT_EQ(window->vbox1->WahlArt(), 6);
}

// A pool step or proposal shows the unit of another class: the unit list follows the class the
// plan now shows, so that a drop from it places that class's units.
TEST_F(MainPlanListsTest, TheUnitListFollowsAUnitShownOfAnotherClass)
{
    window->show();
    QApplication::processEvents();
    // Collects the classes of the units listed. An empty list gives an empty set and so fails the
    // comparisons instead of passing them.
    const auto unitClasses = [&] {
        std::set<int> classes;
        for (int line = 0; line < window->vbox1->Count(); ++line) {
            std::uint8_t kind = 0;
            const std::int32_t entity = window->vbox1->GetItemEntry(line, kind);
            if (entity > 0) // the lines of the unit list name their units
                classes.insert(plan().unit(static_cast<std::size_t>(entity))->Klasse);
        }
        return classes;
    };
    ASSERT_EQ(window->vbox1->WahlArt(), 6);
    ASSERT_EQ(unitClasses(), std::set<int>{1});
    std::int32_t other = 0;
    // Takes the first unit of a class other than the first; classes with the 0x80 flag are passed
    // over. If there is none, the assertion below stops the test.
    for (std::size_t u = 1; u <= plan().EinheitenZahl && other == 0; ++u)
        if (const TEinheit* e = plan().unit(u); e && e->Klasse > 1 && !(plan().Klassen[e->Klasse]->Klassenflags & 0x80))
            other = static_cast<std::int32_t>(u);
    ASSERT_GT(other, 0);
    const std::size_t klasse = plan().unit(static_cast<std::size_t>(other))->Klasse;
    // Sent as a message with the unit's number, without a click in the window, so the window has
    // to follow a request from elsewhere.
    BroadcastFormMessage(MsgEinheitZeigen, 1, other);
    QApplication::processEvents();
    EXPECT_EQ(window->kplan1->KLR(), static_cast<int>(klasse));
    // The list's own class value must change together with its lines, because it would otherwise
    // still name the old class.
    EXPECT_EQ(window->vbox1->KWert, static_cast<std::int32_t>(klasse));
    EXPECT_EQ(unitClasses(), std::set<int>{static_cast<int>(klasse)});
}

TEST_F(MainPlanListsTest, TheBottleneckListShowsClassSlotsAndAClickSelectsTheSlot)
{
    // The plan is changed before the click, since the list is computed when the button is pressed.
    ASSERT_TRUE(makeBottleneck());
    window->BitBtn4->click();
    EXPECT_EQ(window->Listenmodus, 2);
    const auto expected = mainplan::BottleneckLines(
        plan(), mainplan::FindBottlenecks(plan(), programState().Settings.DringendZahl, programState().DringendKlassenfilter, programState().DringendFaecherfilter,
                                          programState().SetzTests));
    EXPECT_EQ(lowerTexts(), texts(expected));
    ASSERT_FALSE(expected.empty()) << "the class slot freed is a bottleneck";
    // The tag packs class and slot as class * 200 + slot. For class 3 and slot 14 it is 614; 614 /
    // 200 gives 3 and 614 % 200 gives 14.
    const int tag = window->DringendLB->GetItemTag(0);
    window->LowerListClicked(0);
    EXPECT_EQ(window->kplan1->KLR(), tag / 200);
    EXPECT_EQ(window->kplan1->tsakt, tag % 200);
    EXPECT_EQ(window->vbox1->WahlArt(), 6);
}

TEST_F(MainPlanListsTest, SearchingASolutionForABottleneckLeavesThePlanAndRebuildsTheList)
{
    ASSERT_TRUE(makeBottleneck());
    window->BitBtn4->click();
    ASSERT_GT(window->DringendLB->count(), 0) << "the class slot freed is a bottleneck";
    InstallMoveProposalWindow();
    // Whether a chain is found depends on the plan: the planner closes the proposal window without
    // carrying one out, or reads that nothing suitable was found.
    struct Planner final : platform::DialogService {
        tdaten2* plan = nullptr;
        int proposals = 0;
        std::vector<std::string> texts;
        // Records the text and answers OK, so that the checks can be made after the search has
        // ended.
        platform::Button message(const platform::Message& m) override
        {
            texts.push_back(m.text);
            return platform::Button::Ok;
        }
        int modal(const platform::ModalRequest& request) override
        {
            EXPECT_EQ(request.name, kVorschlagFormName);
            ++proposals;
            auto& shown = *static_cast<Tvorschlagform2*>(request.window);
            // The session is cancelled with a tick count 1000 past the current one, then the
            // window is closed with 0, the value of a rejected dialog. No proposal is carried out.
            shown.session().Cancel(*plan, moveChainSearch().ChainTicks() + 1000);
            shown.done(0);
            return 0;
        }
    } planner;
    planner.plan = &plan();
    const auto before = CopyOf(plan());
    // Exchanged just for this one call. The planner is a local object, so the scripted dialogs
    // must be back in place before it goes out of scope.
    platform::setDialogService(&planner);
    window->SolveLowerLine(0);
    platform::setDialogService(&dialogs);
    ResetPlacementServices();
    // At most one proposal window, and at most the one message that nothing suitable was found.
    EXPECT_LE(planner.proposals, 1);
    EXPECT_LE(planner.texts.size(), 1u);
    // Together with the limits above this allows a proposal, a message, or one of both, but not a
    // search that ends in silence.
    EXPECT_GE(planner.proposals + static_cast<int>(planner.texts.size()), 1);
    for (const std::string& text : planner.texts)
        EXPECT_EQ(text, "Keine geeigneten Vorschl\xE4ge gefunden");
    // Looking for a chain may move lessons for trial; whatever it did must have been taken back.
    EXPECT_EQ(PlanDifferences(*before, plan()), "");
    EXPECT_EQ(window->Listenmodus, 2);
    EXPECT_GT(window->DringendLB->count(), 0);
}

TEST_F(MainPlanListsTest, TheListPopupFillsTheListThatOpenedIt)
{
    // An item, the list kind it must select, and whether lines are required. False leaves the
    // number open, since it depends on the plan. Some names are split because the "f" after \xE4
    // is a hexadecimal digit and would be read as part of the escape.
    struct Case {
        const char* item;
        int kind;
        bool hasLines;
    } cases[] = {
        {"Zusammensetzung der aktiven Einheit", 100, true},
        {"mit Sonderstunden", 6, true},
        {"ohne Sonderstunden", 6, true},
        {"Noch nicht verplante Unterrichtseinheiten", 16, false},
        {"Sonderstunden", 18, true},
        {"Verf\xFC" "gbare Unterrichtseinheiten", 46, false},
        {"Unterrichtseinsatz der Klassen / Lehrkr\xE4" "fte", 22, true},
        {"Alle Klassen/Lehrkr\xE4" "fte mit Freistunde", 32, false},
        {"Alle freien R\xE4ume", 33, false},
        {"Alle Raumbelegungen", 13, false},
        {"Zugeh\xF6rige Fachraumbelegungen", 23, false},
        {"Klassen", 1, true},
        {"Lehrkr\xE4" "fte", 2, true},
        {"R\xE4ume", 3, true},
    };
    // The two boxes share one menu. The box passed to ShowListMenu is the one the triggered item
    // has to fill, so the whole table is run for both.
    for (TALLListBox* list : {window->vbox1, window->vinfolistbox})
        for (const Case& c : cases) {
            window->ShowListMenu(list, QPoint(10, 10));
            QAction* a = menuItem(window->vboxmenu, platform::toQString(c.item));
            ASSERT_NE(a, nullptr) << c.item;
            a->trigger();
            window->vboxmenu->hide();
            EXPECT_EQ(list->WahlArt(), c.kind) << c.item;
            if (c.hasLines) {
                EXPECT_GT(list->Count(), 0) << c.item;
            }
            // The box's own count of lines must agree with the number of rows Qt holds.
            EXPECT_EQ(list->Count(), list->count()) << c.item;
            // The two items for special lessons give the same kind 6, so the setting is what tells
            // them apart.
            if (std::string(c.item) == "ohne Sonderstunden") {
                EXPECT_FALSE(programState().Settings.PlusSonder);
            }
            if (std::string(c.item) == "mit Sonderstunden") {
                EXPECT_TRUE(programState().Settings.PlusSonder);
            }
        }
    // The pool's items need an open pool.
    window->ShowListMenu(window->vbox1, QPoint(10, 10));
    EXPECT_FALSE(window->PoolUnitsItem->isEnabled());
    EXPECT_FALSE(window->PoolRelatedItem->isEnabled());
    window->vboxmenu->hide();
}

TEST_F(MainPlanListsTest, TheAnalysisExplainsACellAndGivesWayAgain)
{
    const int unit = window->kplan1->Getvakt();
    ASSERT_GT(unit, 0);
    window->AnalyseBtn->click();
    EXPECT_TRUE(viewServices().AnalyseModus);
    EXPECT_EQ(window->AnalyseBtn->styleSheet(), QStringLiteral("color: red"));
    // While the analysis is on, the information list gets more room than the unit list.
    EXPECT_LT(window->vbox1->width(), window->vinfolistbox->width());
    // The slot must hold a lesson of another coupling, so that placing the current unit there has
    // a conflict to explain.
    const int at = takenSlotFor(unit);
    ASSERT_GT(at, 0);

    // The mouse over a cell of the active plan.
    const GridCell cell = window->kplan1->CellOfSlot(at);
    const GridRect r = window->kplan1->CellRect(cell.col, cell.row);
    // The middle of the cell keeps the point clear of its borders. The event is sent to the
    // viewport directly, so the real mouse pointer plays no part.
    const QPointF centre((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
    QMouseEvent move(QEvent::MouseMove, centre, window->kplan1->viewport()->mapToGlobal(centre), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window->kplan1->viewport(), &move);
    EXPECT_EQ(window->vinfolistbox->WahlArt(), 109);
    const auto lines = window->vinfolistbox->Texts();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], FormatUnitText(plan(), unit));
    // The heading is 16 characters long: two dashes, two spaces, ten for "Konflikte:" and two more
    // spaces. What follows depends on the plan.
    EXPECT_EQ(lines[1].substr(0, 16), "--  Konflikte:  ");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "======================"), lines.end());
    EXPECT_EQ(window->vinfolistbox->Hint(), "Analyse der Setzprobleme");

    window->AnalyseBtn->click();
    EXPECT_FALSE(viewServices().AnalyseModus);
    EXPECT_EQ(window->AnalyseBtn->styleSheet(), QString());
    // With the mode off, a click on the plan brings back kind 100, the one the popup uses for the
    // composition of the active unit.
    window->PlanClicked(true);
    EXPECT_EQ(window->vinfolistbox->WahlArt(), 100);
}

TEST_F(MainPlanListsTest, SwapPossibilitiesListTheSlotsOfTheSelectedLesson)
{
    // The first lesson of the class that can change places with another slot.
    const std::size_t klasse = static_cast<std::size_t>(window->kplan1->KLR());
    // Lessons are tried in turn until the button switches the list to mode 3; a lesson that cannot
    // be swapped leaves the mode as it was. The loop then stops with tsakt still naming the lesson
    // that worked.
    for (std::size_t s = 1; s <= plan().SlotZahl && window->Listenmodus != 3; ++s) {
        const int entry = plan().schoolClass(klasse)->Plan[s];
        if (entry <= 0)
            continue;
        // Slot and unit are set together as the selection that the button works from.
        window->kplan1->tsakt = static_cast<std::uint8_t>(s);
        window->kplan1->Setvakt(entry);
        window->TauschMoeglBtn->click();
    }
    ASSERT_EQ(window->Listenmodus, 3) << "no lesson of the class can be swapped";
    EXPECT_EQ(window->TauschStunde, window->kplan1->tsakt);
    ASSERT_GT(window->DringendLB->Count(), 0);
    for (int i = 0; i < window->DringendLB->Count(); ++i) {
        const std::string& text = window->DringendLB->Text(i);
        const int tag = window->DringendLB->GetItemTag(i);
        // Tag 0 marks an empty slot, recognised by its ending. Other tags are again number * 200 +
        // slot, but here the number is a teacher's, as the comparison with the teacher plan's KLR
        // below shows.
        EXPECT_TRUE(tag == 0 ? text.ends_with(": LEER") : tag / 200 >= 1) << text;
    }
    // A lesson line shows its teacher's plan with the slot marked.
    for (int i = 0; i < window->DringendLB->Count(); ++i)
        if (const int tag = window->DringendLB->GetItemTag(i); tag != 0) {
            // One lesson line is enough; the loop ends after it.
            window->LowerListClicked(i);
            EXPECT_EQ(window->lplan1->KLR(), tag / 200);
            EXPECT_EQ(window->lplan1->SlotMark(tag % 200), 5);
            break;
        }
}

TEST_F(MainPlanListsTest, CourseSwapsNeedTheTeacherPlan)
{
    // The class plan is the active one after the setup, so the search is turned down with this
    // message.
    dialogs.answer(Button::Ok, "Bisher nur f\xFCr den Lehrerplan implementiert");
    window->SearchCourseSwaps();
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(MainPlanListsTest, TheLowerListsSettings)
{
    // One above the minimum: the first step down gives 4, the second meets the limit, shows the
    // message and leaves 4 in place.
    programState().Settings.DringendZahl = 5;
    QAction* lower = menuItem(window->dringendpopup, platform::toQString("Anzahl der gezeigten Eintr\xE4ge verringern"));
    QAction* raise = menuItem(window->dringendpopup, platform::toQString("Anzahl der gezeigten Eintr\xE4ge erh\xF6hen"));
    ASSERT_TRUE(lower && raise);
    lower->trigger();
    EXPECT_EQ(programState().Settings.DringendZahl, 4);
    // Queued after the first step down, which is expected to pass without a message.
    dialogs.answer(Button::Ok, "Minimaler Wert 4 ist erreicht!");
    lower->trigger();
    EXPECT_EQ(programState().Settings.DringendZahl, 4);
    raise->trigger();
    EXPECT_EQ(programState().Settings.DringendZahl, 5);
    window->BitBtn3->click();
    EXPECT_LE(window->DringendLB->Count(), 5);

    // Hiding has to reach the stored setting as well as the visible list.
    menuItem(window->dringendpopup, QStringLiteral("Anzeige ausblenden"))->trigger();
    EXPECT_FALSE(window->DringendLB->isVisible());
    EXPECT_FALSE(programState().Settings.DringendAnzeige);
    // Asking for an analysis shows the list again.
    window->BitBtn3->click();
    EXPECT_TRUE(window->DringendLB->isVisible());

    // The class filter is edited as a copy and taken over on OK.
    dialogs.answerModal("TKLR_ein", [](void*) { return 0; });
    menuItem(window->dringendpopup, QStringLiteral("Klassenfilter bearbeiten"))->trigger();
    // The dialog was left with 0, which is not OK, so class 1 must still be in the filter that the
    // fixture filled.
    EXPECT_TRUE(IsSetMember(1, programState().DringendKlassenfilter));
}

TEST_F(MainPlanListsTest, PupilsAndExtraPlansOfTheSelectedUnit)
{
    ASSERT_GT(window->kplan1->Getvakt(), 0);
    // The text is built by the same function the window is expected to use; the dialog must show
    // it for the current unit.
    const std::string expected = mainplan::PupilsOfUnitText(plan(), window->kplan1->Getvakt());
    dialogs.answer(Button::Ok, expected);
    window->ShowUnitPupils();
    EXPECT_EQ(dialogs.pending(), 0u);

    // Finds the windows by their class name among the top-level widgets and counts the visible
    // ones.
    auto singlePlans = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->inherits("korva::TEinzelplan") && w->isVisible();
        return n;
    };
    for (int which : {1, 2, 3}) {
        // The windows opened in earlier rounds stay open, so the count is compared with the one
        // just before and not with a fixed number.
        const int before = singlePlans();
        window->OpenExtraPlans(which);
        EXPECT_EQ(singlePlans(), before + 1) << which;
    }

    // The same sets as plan tables: the rows are the unit's classes, the class with its teachers,
    // and the subject's teachers.
    auto tables = [] {
        std::vector<TPlanTabForm*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<TPlanTabForm*>(w); t && t->isVisible())
                found.push_back(t);
        return found;
    };
    for (int which : {1, 2, 3}) {
        const auto before = tables();
        window->OpenExtraPlans(which, true);
        const auto after = tables();
        ASSERT_EQ(after.size(), before.size() + 1) << which;
        // The new table is the one that was not in the list taken before the call. It is closed
        // after the check, so that the next round starts without it.
        for (TPlanTabForm* t : after)
            if (std::find(before.begin(), before.end(), t) == before.end()) {
                EXPECT_GT(t->raumgrid->GetRowCount(), 1) << which;
                t->close();
            }
    }
}

} // namespace

// Until a list shows something of its own, its hint tells how to choose what it shows, on two
// lines; the lists' own kinds bring their own hints.
TEST_F(MainPlanListsTest, TheUpperListsHintAtTheirPopupUntilTheyShowSomething)
{
    // A second window that has not been opened on a class, because the fixture's own window has
    // already filled its lists.
    THauptplan fresh(nullptr, plan());
    for (TALLListBox* list : {fresh.vbox1, fresh.vinfolistbox}) {
        EXPECT_EQ(list->Hint(), "Zum Einstellen der Anzeige mit\rder rechten Maustaste anklicken!");
        // The hint separates its two lines with \r, while the tooltip needs \n for Qt to break the
        // line.
        EXPECT_EQ(list->toolTip(), QStringLiteral("Zum Einstellen der Anzeige mit\nder rechten Maustaste anklicken!"));
    }
    fresh.ShowListMenu(fresh.vbox1, QPoint(10, 10));
    QAction* classes = menuItem(fresh.vboxmenu, QStringLiteral("Klassen"));
    ASSERT_NE(classes, nullptr);
    classes->trigger();
    fresh.vboxmenu->hide();
    EXPECT_EQ(fresh.vbox1->toolTip(), QStringLiteral("Rechte Maus: Einstellen der Anzeige"));
    // Choosing a kind for one box must leave the other box's hint untouched.
    EXPECT_EQ(fresh.vinfolistbox->Hint(), "Zum Einstellen der Anzeige mit\rder rechten Maustaste anklicken!");
}
