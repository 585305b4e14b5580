// The move search as a planner uses it on the example school: F3 opens the search panel, clicks
// in the main plan window choose the start and the target, the search shows a proposal in the
// proposal window, carrying it out changes the plan as one action and the undo button takes it
// back. Also the panel's stored values, the search mode while it is open, a Shift drop in a
// single plan and the improvement search of the plan popup.

#include "plannerui/planner_state.h"
#include "plannerui/qt_main_plan_window.h"
#include "plannerui/qt_korva_main.h"
#include "plannerui/qt_korva_program.h"

#include "placement/move_chain_search.h"
#include "placement/move_improvements.h"
#include "placement/placement_services.h"
#include "placement/qt_move_search_panel.h"
#include "placement/qt_slot_edit.h"
#include "placement/qt_window_hooks.h"
#include "placement/qt_proposal_window.h"

#include "planviews/qt_interactive_plan_grid.h"
#include "planviews/qt_plan_drag.h"
#include "planviews/qt_single_plan_window.h"

#include "plandata/coupling_rings.h"
#include "plandata/form_messages.h"
#include "plandata/plan_entries.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include "platform/events.h"
#include "platform/qt_form_window.h"
#include "platform/files.h"
#include "platform/qt_text.h"

#include "coupled_plan_fixture.h"
#include "support/plan_drops.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

using namespace korva;
using platform::Button;
using testing_support::CopyOf;
using testing_support::PlanDifferences;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// SetUp copies this example file into the temporary folder and opens the copy, so moves carried
// out in a test do not reach the example itself.
const fs::path kMoveSearchExamplePlan = fs::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL";

// Gives each test its own planner form on a fresh copy of the example school. The search
// parameters, chain bans and fixed links are reached through moveChainSearch() and outlive the
// form, so they are put back around each test; otherwise one test's bans would shape the chains
// found by the next. Questions and modal windows are answered by the scripted dialogs, whose
// answers a test queues ahead of the step that raises them.
class MoveSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current folder is noted before anything else happens and set again at the end of
        // TearDown, so a change made during the test does not outlast it.
        m_folder = fs::current_path();
        platform::setProgramFolderForTests(dir.path());
        ResetPlannerState();
        const fs::path plan = dir / "Lindenpark.BAL";
        fs::copy_file(kMoveSearchExamplePlan, plan);
        form = std::make_unique<TForm1>(plan.string());
        // The start timer's handler is called directly, so the test need not wait for the timer to
        // fire.
        form->starttimerTimer();
        // Starts from default parameters, then allows inner gaps. With gaps allowed, closing the
        // panel asks whether to keep them, which is why the tests queue an answer about "innere
        // Lücken" before each close.
        moveChainSearch().Verschiebeparameter = TVerschiebeParameter{};
        // Inner gaps allowed from the start, so that no class of the example asks for them.
        moveChainSearch().Verschiebeparameter.LueckenErlaubt = 1;
        moveChainSearch().Verschiebeparameter.LPlanGewicht = 0;
    }
    void TearDown() override
    {
        // A test may end, also by a failed assertion, with the panel still open. The question
        // about gaps comes up only while they are allowed, so the answer is queued on that
        // condition and none is left over.
        if (TVerschForm2* panel = MoveSearchDialog()) {
            if (moveChainSearch().Verschiebeparameter.LueckenErlaubt)
                dialogs.answer(Button::Yes, "innere L\xFC" "cken");
            panel->close();
        }
        // What the close has left in the event queue is handled while the form still exists; the
        // form is destroyed after that.
        QApplication::processEvents();
        form.reset();
        moveChainSearch().Verschiebeparameter = TVerschiebeParameter{};
        ClearChainBans();
        moveChainSearch().PflichtstufenZahl = 0;
        platform::setProgramFolderForTests({});
        fs::current_path(m_folder);
    }
    tdaten2& plan() { return form->plan(); }

    // A class, a slot with one of its lessons and another slot whose lesson stands in the way,
    // such that nothing refuses or questions the move.
    bool findMove(std::size_t& klasse, std::size_t& from, std::size_t& to, int skip)
    {
        // Goes through classes, start slots and target slots in rising order and returns the first
        // hit after the skipped ones, so the same plan and the same skip give the same move. The
        // sets are loaded on each call because a carried-out move may have changed the plan in
        // between. Without a further hit the result is false and the output arguments keep their
        // old values.
        LoadMoveSearchSets(plan());
        for (std::size_t k = 1; k <= plan().KlassenZahl; ++k)
            for (std::size_t s = 1; s <= plan().MorgenSlotZahl; ++s) {
                const int u = plan().schoolClass(k)->Plan[s];
                if (u <= 0)
                    continue;
                for (std::size_t t = 1; t <= plan().MorgenSlotZahl; ++t) {
                    const int other = plan().schoolClass(k)->Plan[t];
                    // An empty target would need no chain to clear it, and a target holding the
                    // same unit would exchange the lesson with itself; both are passed over.
                    if (t == s || other <= 0 || other == u)
                        continue;
                    std::string texts, names;
                    std::uint8_t f2 = 0, t2 = 0;
                    // Zero from the check means that the move is neither refused nor questioned,
                    // so no unexpected dialog turns up later. The texts and names it fills in are
                    // not needed here.
                    if (CheckMoveRequest(plan(), static_cast<std::size_t>(u), s, texts, names, f2, t2, t) != 0)
                        continue;
                    // The break leaves the target loop, so what is skipped is a whole start slot
                    // and not a single target. With skip 2 the first two starts that have a valid
                    // target are passed over and the third is returned with its first valid
                    // target. Attempts 0, 1, 2 and so on therefore try different start lessons.
                    if (skip-- > 0)
                        break;
                    klasse = k;
                    from = s;
                    to = t;
                    return true;
                }
            }
        return false;
    }

    TempDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;

private:
    fs::path m_folder;
};

// Notes the chain marks that the proposal window sends.
class ChainMarkRecorder : public platform::FormWindow<QWidget> {
public:
    // The recorder is a form window itself because the marks are sent as form messages; it
    // registers for them like the program's own windows.
    ChainMarkRecorder()
    {
        onFormMessage(MsgKettenMarken, [this](platform::FormMessage& m) {
            marks.push_back(m);
            // Looked up at the moment a mark arrives, as the chain is no longer set once the
            // proposal window is gone. One mark without a chain keeps the flag false for good.
            // With no marks at all it stays true, so the test also checks that marks were
            // recorded.
            chainKnown = chainKnown && placementServices().ShownProposalChain != nullptr;
        });
    }
    std::vector<platform::FormMessage> marks;
    bool chainKnown = true;
};

} // namespace

// Works through the buttons of the proposal window on a chain of at least two links, since banning
// the second link and fixing up to it need one. Nothing is carried out; each proposal is cancelled
// in the end.
TEST_F(MoveSearchTest, TheProposalWindowBansMovesAndTeachersFixesLinksAndMarksTheChain)
{
    THauptplan& main = *form->mainPlanWindow();
    std::size_t klasse = 0, from = 0, to = 0;
    bool looked = false;
    // Not each move that passes the check leads to a chain of two links, so up to twelve starts
    // are tried until one does.
    for (int attempt = 0; attempt < 12 && !looked; ++attempt) {
        ASSERT_TRUE(findMove(klasse, from, to, attempt));
        main.OpenOn(1, static_cast<int>(klasse));
        // The start slot is handed over on opening, so a single click message is enough below and
        // is taken as the target.
        ShowMoveProposalDialog(plan(), 1, klasse, from, false);
        TVerschForm2* panel = MoveSearchDialog();
        ASSERT_NE(panel, nullptr);
        // A click travels as the slot plus 65536 and the class number; for class 3 the second
        // value is 65539.
        BroadcastFormMessage(MsgStartZiel, static_cast<std::uint16_t>(to), static_cast<std::int32_t>(65536 + klasse));
        ChainMarkRecorder recorder;
        // The handler must be set before SucheStarten, because the proposal window runs modally
        // inside that call. For the same reason it may use the local variables by reference.
        dialogs.answerModal(kVorschlagFormName, [&](void* w) {
            auto& window = *static_cast<Tvorschlagform2*>(w);
            window.WeiterBtnClick();
            // Two cases lead to the next attempt: no chain at all, which brings a message to be
            // answered, or a chain of one link, which stands in the plan and has to be cancelled
            // first.
            if (!window.session().hasLinks() || window.session().shown().links < 2) {
                if (!window.session().hasLinks())
                    dialogs.answer(Button::Ok, "Es wurde keine passende Verlegung gefunden!");
                else
                    window.session().Cancel(plan(), moveChainSearch().ChainTicks() + 1000);
                window.done(0);
                return 0;
            }
            looked = true;
            EXPECT_FALSE(recorder.marks.empty()) << "the chain is marked in the main plan window";
            EXPECT_TRUE(recorder.chainKnown) << "the marks refer to the chain the window shows";
            // The "#" marks the row of the current level. A new proposal starts on its last link,
            // so the mark is expected in the last row.
            const int rows = static_cast<int>(window.rows().size());
            EXPECT_EQ(window.cellText(rows - 1, 1), QStringLiteral("#"));
            EXPECT_EQ(window.currentLevel(), window.session().shown().links);

            // A click on the second link's row makes it the level the ban buttons act on.
            int second = 0;
            // Row numbers and link numbers need not agree, so the row is looked up by its link.
            // The search ends because chains of fewer than two links were turned away above.
            while (window.rows()[static_cast<std::size_t>(second)].link != 2)
                ++second;
            window.ChainGridClick(second, 3);
            EXPECT_EQ(window.currentLevel(), 2u);
            EXPECT_EQ(window.cellText(second, 1), QStringLiteral("#"));
            // The question is asked inside the click on the ban button, so its answer is queued
            // first.
            dialogs.answer(Button::Yes, "wirklich sperren ?");
            window.VerbotBtnClick();
            // The ban must show in the search, which respects it, and in the box, where the
            // planner sees it.
            EXPECT_EQ(moveChainSearch().KettenverboteZahl, 1);
            EXPECT_EQ(window.VerbotComboBox->count(), 1);
            // The start lesson's teacher cannot be banned.
            window.ChainGridClick(0, 3);
            // The first row belongs to the start lesson, so the ban is answered with a message and
            // the set of banned teachers stays empty.
            dialogs.answer(Button::Ok, "Starteinheit");
            window.LehrerverbotClick();
            EXPECT_TRUE(IsSetEmpty(moveChainSearch().VerboteneLehrer));

            // Fixing covers the links from the first to the clicked one: with link 2 clicked two
            // levels are fixed, and the first row changes its mark to "!".
            window.SetClickedRow(second);
            window.FixUpToClickedRow();
            EXPECT_EQ(moveChainSearch().PflichtstufenZahl, 2);
            EXPECT_EQ(window.cellText(0, 1), QStringLiteral("!"));
            window.ChainGridClick(0, 3);
            // The click on fixed row 0 is not followed; the level goes to the link of the last row
            // instead.
            EXPECT_EQ(window.currentLevel(), window.rows().back().link) << "a fixed level cannot be chosen";
            window.ClearFixedLinks();
            EXPECT_EQ(moveChainSearch().PflichtstufenZahl, 0);
            EXPECT_NE(window.cellText(0, 1), QStringLiteral("!"));

            // The proposal is cancelled before the window is left, so the next test step finds the
            // plan without it.
            window.session().Cancel(plan(), moveChainSearch().ChainTicks() + 1000);
            window.done(0);
            return 0;
        });
        panel->SucheStarten();
        dialogs.answer(Button::Yes, "innere L\xFC" "cken");
        // Closing and handling the events ends this panel, so the next attempt opens a new one
        // with its own start.
        MoveSearchDialog()->close();
        QApplication::processEvents();
    }
    EXPECT_TRUE(looked) << "some move of the example school needs a chain of two links or more";
    // The chain belongs to the proposal window's session, so the pointer to it must be cleared
    // when the window goes.
    EXPECT_EQ(placementServices().ShownProposalChain, nullptr);
}

// Follows one search from the menu command to the undo. The copy taken at the start is the measure
// throughout: the plan differs from it while a proposal is shown and after it is carried out, and
// matches it again after a failed attempt and after the undo.
TEST_F(MoveSearchTest, F3OpensThePanelClicksChooseStartAndTargetAndACarriedOutProposalIsOneUndo)
{
    THauptplan& main = *form->mainPlanWindow();
    std::size_t klasse = 0, from = 0, to = 0;
    // Stored values beyond their ranges are shown within them.
    moveChainSearch().Verschiebeparameter.MaxStufen = 7;
    moveChainSearch().Verschiebeparameter.Suchzeit = 60000;

    const auto before = CopyOf(plan());
    bool carriedOut = false;
    for (int attempt = 0; attempt < 12 && !carriedOut; ++attempt) {
        ASSERT_TRUE(findMove(klasse, from, to, attempt));
        SCOPED_TRACE(testing::Message() << "class " << klasse << " from " << from << " to " << to);
        main.OpenOn(1, static_cast<int>(klasse));
        form->command(QStringLiteral("Verlegungen/Verschiebungsvorschlag suchen"))->trigger();
        TVerschForm2* panel = MoveSearchDialog();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_TRUE(programState().MoveSearchActive);
        if (attempt == 0) {
            // The stored 7 is shown as 6 and the stored 60000 as 30. Both were set once before the
            // loop, so they are looked at in the first panel.
            EXPECT_EQ(panel->maxstufenEdit->value(), 6);
            EXPECT_EQ(panel->ed_suchzeit->value(), 30);
            // While the panel is open the commands that change the plan otherwise are off.
            EXPECT_FALSE(form->toolButton(QStringLiteral("EInfacheVertauschungenBtn"))->isEnabled());
        }

        // The planner clicks the start lesson, then the target, in the class plan.
        BroadcastFormMessage(MsgStartZiel, static_cast<std::uint16_t>(from), static_cast<std::int32_t>(65536 + klasse));
        // The panel itself decides what a click means: the same message first sets the start and
        // then, with startMode off, the target.
        EXPECT_FALSE(panel->startTarget().startMode) << "after the start the next click chooses the target";
        BroadcastFormMessage(MsgStartZiel, static_cast<std::uint16_t>(to), static_cast<std::int32_t>(65536 + klasse));
        EXPECT_EQ(panel->startTarget().startSlot, from);
        EXPECT_EQ(panel->startTarget().targetSlot, to);
        EXPECT_EQ(panel->startEntry(), plan().schoolClass(klasse)->Plan[from]);
        EXPECT_FALSE(panel->StartEdit->text().isEmpty());

        dialogs.answerModal(kVorschlagFormName, [&](void* w) {
            auto& window = *static_cast<Tvorschlagform2*>(w);
            EXPECT_FALSE(MoveSearchDialog()->isVisible()) << "the panel makes way for the proposals";
            window.WeiterBtnClick();
            // Without a chain nothing was placed in the plan, so there is nothing to cancel and
            // the message is all that needs an answer.
            if (!window.session().hasLinks()) {
                dialogs.answer(Button::Ok, "Es wurde keine passende Verlegung gefunden!");
                return 0;
            }
            // The lessons are really moved in the plan while the proposal is shown, before the
            // planner has agreed to it.
            EXPECT_NE(PlanDifferences(*before, plan()), "") << "the proposal stands in the plan";
            // Links count from 1, and link 1 is the move of the start lesson, so it must end on
            // the target the planner clicked.
            EXPECT_EQ(window.session().shown().link[1].to, to);
            EXPECT_GT(window.Vergrid1->rowCount(), 0);
            EXPECT_FALSE(window.cellText(0, 6).isEmpty()) << "the old room is listed";
            EXPECT_TRUE(window.AusfBtn->isEnabled());
            dialogs.answer(Button::Yes, "Wirklich ausf\xFChren?");
            window.AusfBtnClick();
            // The panel closes after a carried-out proposal and asks about the inner gaps.
            dialogs.answer(Button::Yes, "innere L\xFC" "cken");
            carriedOut = true;
            return 1;
        });
        // Returns after the proposal window is closed, so carriedOut is settled on the next line.
        panel->SucheStarten();
        if (!carriedOut) {
            EXPECT_EQ(PlanDifferences(*before, plan()), "");
            EXPECT_TRUE(MoveSearchDialog()->isVisible()) << "the panel comes back for the next try";
            dialogs.answer(Button::Yes, "innere L\xFC" "cken");
            MoveSearchDialog()->close();
        }
        // The panel goes away once the events are handled; before that MoveSearchDialog() could
        // still return it.
        QApplication::processEvents();
        EXPECT_EQ(MoveSearchDialog(), nullptr);
        EXPECT_FALSE(programState().MoveSearchActive);
    }
    ASSERT_TRUE(carriedOut) << "some move of the example school finds a chain";
    EXPECT_NE(PlanDifferences(*before, plan()), "");
    EXPECT_TRUE(form->toolButton(QStringLiteral("EInfacheVertauschungenBtn"))->isEnabled());
    form->UndoCommand(true);
    // A teacher who teaches two units of one coupling may get either of them back in his plan.
    const auto after = CopyOf(plan());
    for (std::size_t t = 1; t <= plan().LehrerZahl; ++t)
        for (std::size_t s = 1; s <= plan().SlotZahl; ++s) {
            std::int16_t& cell = after->teacher(t)->Plan[s];
            const std::int16_t was = before->teacher(t)->Plan[s];
            if (cell != was && cell > 0 && was > 0 &&
                AreInSameCoupling(plan(), static_cast<std::size_t>(cell), static_cast<std::size_t>(was)))
                cell = was;
        }
    EXPECT_EQ(PlanDifferences(*before, *after), "") << "the chain is taken back whole";
}

// One lesson taken out of its teacher's plan only, so that class and teacher plans disagree.
bool breakATeacherPlan(tdaten2& plan)
{
    // Takes the first lesson that class plan and teacher plan agree on and clears the teacher's
    // side, leaving the class side as it is. False means that there was no such lesson and the
    // plan is unchanged.
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
            const int u = plan.schoolClass(k)->Plan[s];
            if (u <= 0)
                continue;
            const std::size_t teacher = plan.unit(static_cast<std::size_t>(u))->Lehrer;
            // A lesson may have no teacher, or the teacher's plan may show another unit in that
            // slot; neither gives an agreement that could be broken, so the search goes on.
            if (teacher > 0 && teacher <= plan.LehrerZahl && plan.teacher(teacher)->Plan[s] == u) {
                plan.teacher(teacher)->Plan[s] = 0;
                return true;
            }
        }
    return false;
}

// After a carried-out proposal the plan data are checked: a damaged plan is mended, its
// findings listed and the planner told not to save; a sound plan passes without a word.
// Start and target are typed as slot labels: exactly a label or short label of the plan, else
// the field shows "?" and holds no slot; a target on the start slot is none either.
TEST_F(MoveSearchTest, TypedStartAndTargetTakeOnlyExactSlotLabels)
{
    THauptplan& main = *form->mainPlanWindow();
    std::size_t klasse = 0, from = 0, to = 0;
    ASSERT_TRUE(findMove(klasse, from, to, 0));
    main.OpenOn(1, static_cast<int>(klasse));
    form->command(QStringLiteral("Verlegungen/Verschiebungsvorschlag suchen"))->trigger();
    TVerschForm2* panel = MoveSearchDialog();
    ASSERT_NE(panel, nullptr);
    const auto label = [&](std::size_t s) { return platform::toQString(FormatSlotLabel(plan(), s)); };
    const auto shortLabel = [&](std::size_t s) { return platform::toQString(FormatSlotShortLabel(plan(), s)); };
    // Setting the text alone is not what a planner does; the Return key sent to the field is what
    // makes it take over the typed label.
    const auto type = [](TStundenedit* field, const QString& text) {
        field->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(field, &enter);
        QApplication::processEvents();
    };
    // Slot 0 stands for no slot; the field is then expected to show "?".
    struct Case {
        const char* what;
        QString typed;
        std::size_t slot;
    };
    // The order matters: the last case leaves a valid start behind, which the target cases below
    // need in order to refuse the start's own label.
    const Case starts[] = {
        {"the label", label(from), from},
        {"a blank before it", QStringLiteral(" ") + label(from), 0},
        {"a blank after it", label(from) + QStringLiteral(" "), 0},
        {"the slot's number", QString::number(from), 0},
        {"the question mark", QStringLiteral("?"), 0},
        {"the short label", shortLabel(from), from},
    };
    for (const Case& c : starts) {
        SCOPED_TRACE(c.what);
        type(panel->StartEdit, c.typed);
        EXPECT_EQ(panel->startTarget().startSlot, c.slot);
        // The field is rewritten from the slot it found, so a typed short label turns into the
        // full label.
        EXPECT_EQ(panel->StartEdit->text(), c.slot ? label(c.slot) : QStringLiteral("?"));
        EXPECT_TRUE(panel->isVisible()) << "Enter in the field starts nothing";
    }
    const Case targets[] = {
        {"the target's label", label(to), to},
        {"the start's label", label(from), 0},
        {"the question mark", QStringLiteral("?"), 0},
    };
    for (const Case& c : targets) {
        SCOPED_TRACE(c.what);
        type(panel->Zieledit, c.typed);
        EXPECT_EQ(panel->startTarget().targetSlot, c.slot);
        EXPECT_EQ(panel->Zieledit->text(), c.slot ? label(c.slot) : QStringLiteral("?"));
    }
    EXPECT_EQ(dialogs.pending(), 0u);
}

// Runs the same carried-out move twice, first with sound data and then with a teacher plan damaged
// on purpose. The second run starts from the plan that the first one has changed.
TEST_F(MoveSearchTest, AfterACarriedOutMoveTheCheckAnnouncesDamagedPlanDataOnly)
{
    // The check is reached through a hook, so the hooks are installed before the search; they are
    // shared state and are emptied again at the end.
    InstallPlacementWindowHooks();
    ASSERT_TRUE(static_cast<bool>(placementWindowHooks().checkPlanData));
    THauptplan& main = *form->mainPlanWindow();
    for (const bool damage : {false, true}) {
        SCOPED_TRACE(damage ? "damaged" : "sound");
        bool carriedOut = false;
        // Minus one stands for a list that was never read and fails both expectations below, so a
        // panel that vanished too early is not taken for a sound plan.
        int findings = -1;
        for (int attempt = 0; attempt < 12 && !carriedOut; ++attempt) {
            std::size_t klasse = 0, from = 0, to = 0;
            ASSERT_TRUE(findMove(klasse, from, to, attempt));
            main.OpenOn(1, static_cast<int>(klasse));
            form->command(QStringLiteral("Verlegungen/Verschiebungsvorschlag suchen"))->trigger();
            // The panel closes itself after a carried-out proposal and may be gone when
            // SucheStarten returns; the QPointer is then null instead of dangling.
            QPointer<TVerschForm2> panel = MoveSearchDialog();
            ASSERT_NE(panel, nullptr);
            BroadcastFormMessage(MsgStartZiel, static_cast<std::uint16_t>(from), static_cast<std::int32_t>(65536 + klasse));
            BroadcastFormMessage(MsgStartZiel, static_cast<std::uint16_t>(to), static_cast<std::int32_t>(65536 + klasse));
            dialogs.answerModal(kVorschlagFormName, [&](void* w) {
                auto& window = *static_cast<Tvorschlagform2*>(w);
                window.WeiterBtnClick();
                if (!window.session().hasLinks()) {
                    dialogs.answer(Button::Ok, "Es wurde keine passende Verlegung gefunden!");
                    return 0;
                }
                dialogs.answer(Button::Yes, "Wirklich ausf\xFChren?");
                window.AusfBtnClick();
                // The damage is done after the move but before the window is left, so the check
                // that follows finds it. Its message comes ahead of the question about gaps, and
                // the answers are queued in that order.
                if (damage) {
                    EXPECT_TRUE(breakATeacherPlan(plan()));
                    dialogs.answer(Button::Ok, MoveDamageMessage());
                }
                dialogs.answer(Button::Yes, "innere L\xFC" "cken");
                carriedOut = true;
                return 1;
            });
            panel->SucheStarten();
            // The findings are read before the events are handled, while the closed panel can
            // still be asked for its list.
            if (carriedOut && panel)
                findings = panel->errLB->count();
            if (!carriedOut) {
                dialogs.answer(Button::Yes, "innere L\xFC" "cken");
                panel->close();
            }
            QApplication::processEvents();
        }
        ASSERT_TRUE(carriedOut);
        std::vector<std::string> shown;
        // The dialogs keep their messages for the whole test. The sound run must add none of this
        // kind, so the single one expected in the second run belongs to the damage.
        for (const platform::Message& m : dialogs.messages())
            if (m.text.find("Datenstrukturfehler") != std::string::npos)
                shown.push_back(m.text);
        if (damage) {
            EXPECT_GT(findings, 0) << "the findings are listed";
            ASSERT_EQ(shown.size(), 1u);
            // The text is spelled out here and not taken from MoveDamageMessage(), which was used
            // for the answer above, so a change of wording there is noticed.
            const std::vector<std::string> lines = {
                "Die neuen Verschiebungsroutinen haben leider einen Datenstrukturfehler erzeugt!",
                "Speichern Sie bitte die aktuelle Dateiversion nicht ab!",
                "Laden Sie die letzte gespeicherte Version nach!",
                "",
                "Sie k\xF6nnen die Fehlerbehebung im Programm unterst\xFCtzen, wenn Sie uns die ",
                "Ausgangsdatei des Fehlers und die durchgef\xFChrte Verschiebung zusenden!",
                "Vielen Dank und Entschuldigung f\xFCr den Fehler"};
            // The lines are joined by a carriage return alone, without a line feed; the empty line
            // therefore shows as two of them in a row.
            std::string joined = lines.front();
            for (std::size_t i = 1; i < lines.size(); ++i)
                joined += "\r" + lines[i];
            EXPECT_EQ(shown.front(), joined) << "the lines as the program has always shown them";
        } else {
            EXPECT_EQ(findings, 0);
            EXPECT_TRUE(shown.empty());
        }
        // The check has mended what it found.
        std::vector<std::string> lines;
        // A second check of the same plan must succeed without findings, which shows that the
        // first one repaired the data and did not merely report them.
        EXPECT_TRUE(placementWindowHooks().checkPlanData(plan(), lines));
        EXPECT_TRUE(lines.empty());
    }
    placementWindowHooks() = PlacementWindowHooks{};
}

// While the lesson stack is open the searches of the tool bar and of the plan popup refuse
// with their own words and open nothing.
TEST_F(MoveSearchTest, WhileTheStackIsOpenTheSearchesAskToCloseItFirst)
{
    THauptplan& main = *form->mainPlanWindow();
    main.OpenOn(1, 1);
    // The tool bar command and the two popup commands have different words, so each case carries
    // the message it expects.
    struct Case {
        const char* command;
        std::function<void()> run;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"Verschiebungsvorschlag suchen", [&] { form->MoveProposalCommand(); },
         "Zuerst muss der Stapel geschlossen werden!"},
        {"Verschiebungsvorschlag (Planmen\xFC)", [&] { main.SearchMoveFromSlot(); },
         "Zuerst muss der Stapel bzw. die Pool-Verplanung geschlossen werden!"},
        {"Einfache Vertauschung (Planmen\xFC)", [&] { main.SearchSwapsFromSlot(); },
         "Zuerst muss der Stapel bzw. die Pool-Verplanung geschlossen werden!"},
    };
    // Setting the flag is enough to have the searches refuse; no stack window is opened.
    placementServices().StapelAktiv = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The messages add up over the cases, so the count before each run shows that it brought
        // exactly one more.
        const std::size_t before = dialogs.messages().size();
        dialogs.answer(Button::Ok, c.message);
        c.run();
        ASSERT_EQ(dialogs.messages().size(), before + 1);
        EXPECT_EQ(dialogs.messages().back().text, c.message);
        EXPECT_EQ(MoveSearchDialog(), nullptr);
    }
    placementServices().StapelAktiv = false;
}

TEST_F(MoveSearchTest, WithoutAStartLessonTheSearchSaysTheStartIsWrong)
{
    THauptplan& main = *form->mainPlanWindow();
    main.OpenOn(1, 1);
    // Opened with start slot 0, which means no start lesson.
    ShowMoveProposalDialog(plan(), 1, 1, 0, false);
    TVerschForm2* panel = MoveSearchDialog();
    ASSERT_NE(panel, nullptr);
    dialogs.answer(Button::Ok, "Die Startwerte sind fehlerhaft");
    panel->SucheStarten();
    EXPECT_TRUE(panel->isVisible());
    // A target typed equal to the start counts as none.
    BroadcastFormMessage(MsgStartZiel, 3, 65537);
    // 65537 is 65536 plus class 1. The first message sets slot 3 as the start; the second offers
    // the same slot as target, which is turned down and leaves 0.
    BroadcastFormMessage(MsgStartZiel, 3, 65537);
    EXPECT_EQ(panel->startTarget().targetSlot, 0);
    // Messages from the panel itself (0x40000) are not clicks.
    BroadcastFormMessage(MsgStartZiel, 5, 0x40000);
    // Had the message been taken as a click for the start, slot 5 would stand here.
    EXPECT_EQ(panel->startTarget().startSlot, 3);
}

TEST_F(MoveSearchTest, ClosingWithInnerGapsAllowedAsksWhetherToKeepThem)
{
    // Both values are on before the panel opens, so it can be seen that opening switches
    // AutosaveErlaubt off and closing brings it back.
    programState().Settings.Autosave = true;
    programState().AutosaveErlaubt = true;
    ShowMoveProposalDialog(plan(), 1, 1, 1, false);
    ASSERT_NE(MoveSearchDialog(), nullptr);
    EXPECT_FALSE(programState().AutosaveErlaubt) << "no autosave while the search panel is open";
    moveChainSearch().Verschiebeparameter.LueckenErlaubt = 1;
    MoveSearchDialog()->LueckBox->setChecked(true);
    // Answering No clears the stored permission. TearDown then has no question to expect.
    dialogs.answer(Button::No, "Sollen innere L\xFC" "cken weiterhin erlaubt sein?");
    MoveSearchDialog()->close();
    QApplication::processEvents();
    EXPECT_EQ(moveChainSearch().Verschiebeparameter.LueckenErlaubt, 0);
    EXPECT_FALSE(programState().MoveSearchActive);
    EXPECT_TRUE(programState().AutosaveErlaubt);
    programState().Settings.Autosave = false;
}

TEST_F(MoveSearchTest, AShiftDropInASinglePlanAsksForAChainOfMoves)
{
    std::size_t klasse = 0, from = 0, to = 0;
    ASSERT_TRUE(findMove(klasse, from, to, 0));
    TAuswahlMenge set;
    // The window takes a set of classes; here it holds just the one whose lesson is moved.
    IncludeSetMember(klasse, set);
    TEinzelplan* window = OpenSinglePlanWindow(form.get(), plan(), 1, set, false);
    ASSERT_NE(window, nullptr);
    window->show();
    QApplication::processEvents();
    int searches = 0;
    bool activeInWindow = false;
    // Stands in for the proposal window: it counts the calls and notes whether the search mode is
    // on at that moment. It carries nothing out, so the search ends with the message that nothing
    // was found.
    placementServices().moveProposalWindow = [&](tdaten2&, std::int64_t) {
        ++searches;
        activeInWindow = programState().MoveSearchActive;
    };
    const auto before = CopyOf(plan());
    testing_support::pressSlot(*window->plan0, static_cast<int>(from));
    window->plan0->Vsetzaendern(6, plan().schoolClass(klasse)->Plan[from], 0);
    // The drop runs the whole search before it returns, so the answer has to be waiting
    // beforehand.
    dialogs.answer(Button::Ok, "Es wurde keine passende Verlegung gefunden!");
    testing_support::dropOn(*window->plan0, static_cast<int>(to), window->plan0, PlanDragSourceKind::PlanGrid,
                            Qt::ShiftModifier);
    EXPECT_EQ(searches, 1);
    EXPECT_TRUE(activeInWindow);
    EXPECT_FALSE(programState().MoveSearchActive);
    EXPECT_EQ(PlanDifferences(*before, plan()), "") << "a Shift drop never moves the lesson itself";
    window->close();
}

TEST_F(MoveSearchTest, TheImprovementSearchShowsProgressAndItsCancelLeavesThePlan)
{
    // The teacher of the example school with the most improving moves.
    LoadMoveSearchSets(plan());
    std::size_t teacher = 0, most = 0;
    for (std::size_t t = 1; t <= plan().LehrerZahl; ++t) {
        tlverbesserungen list(plan(), static_cast<std::int32_t>(t));
        list.LehrerVerbesserungen(t);
        // The strict comparison keeps the first teacher on a tie: counts of 3, 5 and 5 choose
        // teacher 2. If no teacher has an improving move, teacher stays 0 and the test stops at
        // the assertion.
        if (list.count() > most) {
            most = list.count();
            teacher = t;
        }
    }
    ASSERT_GT(teacher, 0u);
    const auto before = CopyOf(plan());
    bool progressShown = false;
    dialogs.answerModal(kVorschlagFormName, [&](void* w) {
        auto& window = *static_cast<Tvorschlagform2*>(w);
        // The planner clicks "Abbrechen" while the search runs.
        platform::setPendingEventsHandler([] {
            QApplication::processEvents();
        });
        QTimer::singleShot(0, &window, [&] {
            // Noted during the search, as the state of the progress bar afterwards would not show
            // that it had been visible.
            progressShown = !window.Fortschritt->isHidden() && window.Fortschritt->maximum() > 0;
            EXPECT_FALSE(window.AusfBtn->isEnabled()) << "only Abbrechen acts while searching";
            window.AbbrBtnClick();
        });
        window.WeiterBtnClick();
        platform::setPendingEventsHandler(nullptr);
        // The cancel can leave the window open or a chain on show, which is then cancelled here;
        // otherwise the message that nothing suitable was found has to be answered.
        if (window.isVisible() || window.session().hasLinks()) {
            window.session().Cancel(plan(), moveChainSearch().ChainTicks() + 1000);
            window.done(0);
        } else {
            dialogs.answer(Button::Ok, "Keine geeigneten Vorschl\xE4ge gefunden");
        }
        return 0;
    });
    // The handler above runs inside this call, so the values it noted can be checked right after
    // it.
    ProposeTeacherPlanImprovements(plan(), teacher);
    EXPECT_TRUE(progressShown);
    EXPECT_FALSE(programState().MoveSearchActive);
    EXPECT_EQ(PlanDifferences(*before, plan()), "");
}
