// The teacher exchange window offscreen on the example school: a swap found through the chain
// search and carried out, a replacement teacher put in, the lessons a teacher could take over,
// and what the mode change and the special-hour choice do to the controls.

#include "distribution/distribution_services.h"
#include "distribution/qt_new_unit_dialog.h"
#include "distribution/qt_teacher_exchange_window.h"
#include "distribution/teacher_assignment.h"
#include "distribution/teacher_exchange_search.h"

#include "planfile/plan_loading.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/ini_file.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "plandata/program_settings.h"
#include "plandata/undo_ring.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using namespace korva;

// Built from the fixtures directory, two levels up and into examples, so the tests do not depend
// on the working directory.
const std::filesystem::path kExchangeExamplePlan =
    std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL";

// Each test reads the example plan anew, so exchanges carried out in one test do not reach the
// next. The undo ring, the assignment undo and the distribution services live outside the plan and
// are therefore set up and put back by hand.
class TeacherExchangeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanFile(plan, kExchangeExamplePlan, &messages));
        ASSERT_TRUE(CreateUndoRing());
        // Steps left over from an earlier test would falsify the count of exactly one undo step
        // that the swap test expects.
        ClearTeacherAssignmentUndo();
    }
    void TearDown() override
    {
        // The chains found by a search are kept in these shared services and would otherwise
        // outlive the test's plan.
        ResetDistributionServices();
        FreeUndoRing();
    }
    // The placed units of the example school, one per coupling ring.
    std::vector<std::size_t> placedUnits() const
    {
        // Units are numbered from 1. Of a coupling ring just the lead unit passes the last
        // condition, so a ring of three units gives one entry. The result is in ascending unit
        // order and holds complete units with at least one placed slot.
        std::vector<std::size_t> units;
        for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
            if (IsUnitComplete(plan, u) && plan.unit(u)->Verplant > 0 && FindCouplingLeadUnit(plan, u) == u)
                units.push_back(u);
        return units;
    }
    // Whether every placed slot of the unit stands in its teacher's plan.
    bool teacherHoldsUnit(std::size_t unit) const
    {
        // Counts the slots at which the unit is found and compares them with its stored count
        // Verplant. With Verplant at 3 and the unit found at two slots the answer is false, which
        // shows an exchange that moved the unit incompletely.
        const TEinheit& e = *plan.unit(unit);
        int held = 0;
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
            if (IsUnitPlacedAt(plan, unit, s))
                ++held;
        return held == e.Verplant;
    }

    // Answers are queued before the action that opens the dialog, because the modal call does not
    // return until it has been answered.
    testing_support::ScriptedDialogs dialogs;
    tdaten2 plan;
};

// Tries the placed units one after the other until the search offers a direct swap, then carries
// that one out. Which unit has a partner depends on the example plan, so no unit number is written
// down here.
TEST_F(TeacherExchangeWindow, FindsASwapOnTheExampleSchoolAndCarriesItOut)
{
    // Stays 0, which is no unit number, when no unit has a swap partner; the assertion behind the
    // loop catches that before the chain is read.
    std::size_t start = 0;
    // A copy, so that the checks after the loop do not depend on what the shared services hold
    // once the window has closed.
    TTauschkette chain;
    for (std::size_t u : placedUnits()) {
        TErsatzForm form(nullptr, plan, u, 0);
        form.show();
        // Two steps make a direct swap: the start unit goes to the partner and the partner's unit
        // comes back. The chain is checked for this length below.
        form.SpinEdit2->setValue(2);
        form.Button8->click();
        // A chain in the services alone is not enough: the list must show a row and the button
        // that carries it out must be visible, which is why the form is shown first.
        if (!distributionServices().LehrerTauschketten.empty() && form.Listbox1->count() > 0 && form.Button9->isVisible()) {
            start = u;
            chain = distributionServices().LehrerTauschketten[0];
            EXPECT_EQ(form.Listbox1->item(0)->text().toStdString().substr(0, 7), "Start: ");
            EXPECT_GE(form.Listbox2->count(), 2) << "the start unit and the unit given up";
            // Message texts are Latin-1 byte strings here, hence \xFC for the umlaut. A part of
            // the question is enough to match it.
            dialogs.answer(platform::Button::Yes, "ausf\xFChren?");
            form.Listbox1->setCurrentRow(0);
            form.Button9->click();
            EXPECT_FALSE(form.isVisible()) << "carrying out the chain closes the window";
            break;
        }
    }
    ASSERT_NE(start, 0u) << "no unit of the example school has a direct swap partner";
    ASSERT_EQ(chain.Schritte, 2);
    // The two steps are read at positions 1 and 2, so Schritte is also the index of the last one.
    const TTauschschritt& first = chain.Schritt[1];
    const TTauschschritt& second = chain.Schritt[2];
    // Each step pairs a unit with the teacher who receives it, so after the swap the plan must
    // agree with both pairs.
    EXPECT_EQ(plan.unit(first.Einheit)->Lehrer, first.Lehrer);
    EXPECT_EQ(plan.unit(second.Einheit)->Lehrer, second.Lehrer);
    EXPECT_TRUE(teacherHoldsUnit(first.Einheit));
    EXPECT_TRUE(teacherHoldsUnit(second.Einheit));
    // Both changes of teacher form a single undo step; two would let an undo stop halfway through
    // the swap.
    EXPECT_EQ(TeacherAssignmentUndoSteps(), 1u);
}

TEST_F(TeacherExchangeWindow, AReplacementTeacherTakesTheUnitAndTheWindowCloses)
{
    // A new teacher without lessons is free at every slot, so any unit has a replacement.
    ASSERT_TRUE(AddTeacher(plan, "Neu"));
    // A unit whose teacher leads none of its classes and which is not fixed anywhere, so that
    // the replacement asks nothing.
    std::size_t u = 0;
    // Takes the first placed unit that meets all conditions. A class leader, a fixed slot, a fixed
    // assignment or a coupling could bring up a question for which no answer is scripted.
    for (std::size_t candidate : placedUnits()) {
        const TEinheit& e = *plan.unit(candidate);
        bool leads = false;
        // Both leader fields count, and the class pointer is tested first because a unit may have
        // no class.
        ForEachRingUnit(plan, candidate, [&](std::size_t r) {
            const tkla2* k = plan.schoolClass(plan.unit(r)->Klasse);
            leads = leads || (k && (k->Klassenleiter == e.Lehrer || k->Klassenleiter2 == e.Lehrer));
        });
        bool fixed = false;
        for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
            fixed = fixed || IsRingFixedAtSlot(plan, candidate, s);
        // Kopplung 0 leaves out coupled units, so that just one teacher changes.
        if (!leads && !fixed && !e.DeputatFixiert && e.Kopplung == 0) {
            u = candidate;
            break;
        }
    }
    ASSERT_NE(u, 0u) << "a placed unit is neither fixed nor coupled nor its teacher a class leader";
    // Written by the handler while the window is open and read after it has closed.
    std::size_t chosen = 0;
    // Noted before the window opens, since the plan itself is changed by the exchange.
    const std::size_t before = plan.unit(u)->Lehrer;
    dialogs.answerModal(kTeacherExchangeWindowName, [&](void* w) {
        auto& form = *static_cast<TErsatzForm*>(w);
        form.show();
        EXPECT_EQ(form.RadioGroup1->checkedId(), 1);
        EXPECT_EQ(form.Button4->text(), QStringLiteral("Lehrerliste erstellen"));
        // Without allowed special hours the new teacher is wholly free: nothing to ask.
        form.logic().specialHours = TAuswahlMenge{};
        // The set was changed directly in the logic, so the list has to be built again before
        // candidate() is asked.
        form.rebuild();
        chosen = form.logic().candidate();
        // Without a candidate the window is closed all the same, so that the modal call ends and
        // the assertion after it reports the failure.
        if (chosen != 0)
            form.Button1->click();
        else
            form.CloseButton->click();
        return 1;
    });
    // The handler queued above runs inside this call. The last argument is the mode, which the
    // handler finds again as the checked radio button.
    ShowTeacherExchange(nullptr, plan, u, 1);
    ASSERT_NE(chosen, 0u) << "a teacher free at every slot of the unit is offered";
    EXPECT_EQ(plan.unit(u)->Lehrer, chosen);
    EXPECT_NE(chosen, before);
    EXPECT_TRUE(teacherHoldsUnit(u)) << "the new teacher was free at every slot";
    EXPECT_TRUE(UndoLastTeacherAssignment(plan));
    EXPECT_EQ(plan.unit(u)->Lehrer, before);
}

TEST_F(TeacherExchangeWindow, ATeacherSeesLessonsHeCouldTakeOver)
{
    // Mode 3 starts from a teacher; the following checks cover the controls that belong to it.
    TErsatzForm form(nullptr, plan, 1, 3);
    form.show();
    EXPECT_EQ(form.RadioGroup1->checkedId(), 3);
    // isVisibleTo asks whether the box would show whenever the form does, so the answer does not
    // hang on the form's own state.
    EXPECT_TRUE(form.ComboBox1->isVisibleTo(&form));
    EXPECT_EQ(form.ComboBox1->currentIndex(), 0);
    ASSERT_GT(form.Listbox1->count(), 0);
    // An empty search also fills one row, with this text, so the count alone would prove nothing.
    EXPECT_NE(form.Listbox1->item(0)->text(), QStringLiteral("Keine Einheit gefunden"));
    // Searched without its first letter, which is an umlaut.
    EXPECT_NE(form.Button1->text().indexOf(QStringLiteral("bernimmt")), -1);

    // The mode change sets the allowed collisions back.
    form.SpinEdit1->setValue(3);
    // click() makes the button group emit its click signals, which setChecked() would not do.
    form.RadioGroup1->button(2)->click();
    EXPECT_EQ(form.SpinEdit1->value(), 0);
    EXPECT_TRUE(form.Button3->isVisibleTo(&form));
    EXPECT_FALSE(form.Button3->isEnabled());
    // The fixed part of the title is 25 characters long, up to and including the blank after the
    // umlaut word; the rest depends on the plan.
    EXPECT_EQ(form.windowTitle().left(25), QStringLiteral("Betreuten Unterricht f\u00FCr "));
}

TEST_F(TeacherExchangeWindow, ASwapWithoutAStartUnitAsksForOne)
{
    // Started in mode 2, so that the click on button 0 below is a real change of mode.
    TErsatzForm form(nullptr, plan, 1, 2);
    form.show();
    // Cancelled: the message, and the mode without a start unit.
    dialogs.answerModal(kNewUnitDialogName, [](void*) { return 0; });
    dialogs.answer(platform::Button::Ok, "Sie m\xFCssen eine Unterrichtseinheit ausw\xE4hlen");
    form.RadioGroup1->button(0)->click();
    EXPECT_EQ(form.logic().startUnit(), 0u);
    EXPECT_EQ(form.Label12->text(), QStringLiteral("Einheit ausw\u00E4hlen!"));

    // Chosen in the new-unit dialog's choosing mode, where the teacher narrows the classes and
    // the class the subjects: the mode is set up for that unit.
    const std::size_t wanted = placedUnits().at(2);
    const TEinheit& w = *plan.unit(wanted);
    std::size_t chosen = 0;
    dialogs.answerModal(kNewUnitDialogName, [&](void* window) {
        auto& d = *static_cast<TDepuform*>(window);
        d.show();
        // Chooses an entry as a user would. setCurrentIndex() does not emit activated, which Qt
        // keeps for user actions, so the signal is sent by hand.
        const auto pick = [](QComboBox* box, const std::string& text) {
            const int i = box->findText(QString::fromLatin1(text.c_str()));
            // A fatal assertion leaves just this lambda, not the test; the checks after the dialog
            // then show the wrong unit.
            ASSERT_GE(i, 0) << text;
            box->setCurrentIndex(i);
            emit box->activated(i);
        };
        pick(d.TeacherBox, GetEntityShortName(plan, EntityKind::Teachers, w.Lehrer));
        // For each class offered, some unit of the chosen teacher must be in that class; a class
        // he does not teach would mean the box was not narrowed.
        for (int i = 0; i < d.ClassBox->count(); ++i) {
            bool taught = false;
            for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
                taught = taught || (plan.unit(u)->Lehrer == w.Lehrer &&
                                    QString::fromLatin1(GetEntityShortName(plan, EntityKind::Classes,
                                                                           plan.unit(u)->Klasse).c_str()) ==
                                        d.ClassBox->itemText(i));
            EXPECT_TRUE(taught) << d.ClassBox->itemText(i).toStdString();
        }
        // The order teacher, class, subject matters, because each choice refills the box after it.
        pick(d.ClassBox, GetEntityShortName(plan, EntityKind::Classes, w.Klasse));
        pick(d.SubjectBox, GetEntityShortName(plan, EntityKind::Subjects, w.Fach));
        d.ActionButton->click();
        // Read while the dialog still exists.
        chosen = d.unitResult();
        return d.result();
    });
    form.Button2->click();
    ASSERT_NE(chosen, 0u);
    EXPECT_EQ(form.logic().startUnit(), chosen);
    // Compared by class, subject and teacher and not with the number wanted, since several units
    // may share all three.
    EXPECT_EQ(plan.unit(chosen)->Klasse, w.Klasse);
    EXPECT_EQ(plan.unit(chosen)->Fach, w.Fach);
    EXPECT_EQ(form.logic().teacher(), w.Lehrer);
    EXPECT_NE(form.Label12->text().indexOf(QStringLiteral("in:")), -1);
}

// The widths of the option panel, the second list and the left plan and the height of the list
// area come from the settings and go back to them on closing.
TEST_F(TeacherExchangeWindow, ThePanelSizesAreKeptInTheSettings)
{
    testing_support::TempDir dir;
    tnewinifile ini(dir / "korva.ini");
    tnewinifile* previous = programState().MainIniFile;
    // The settings object is local to this test, so the earlier pointer must be put back before it
    // goes out of scope.
    programState().MainIniFile = &ini;
    // The values differ from those set later, so a size that was read but not written back is
    // noticed.
    ini.WriteInteger("L_Ersatz", "Auswahl", 300);
    ini.WriteInteger("L_Ersatz", "split2", 330);
    ini.WriteInteger("L_Ersatz", "split4", 330);
    ini.WriteInteger("L_Ersatz", "split3", 200);
    {
        TErsatzForm form(nullptr, plan, 1, 2);
        form.resize(1200, 760);
        form.show();
        EXPECT_EQ(form.MainSplit->widget(0)->width(), 300);
        EXPECT_EQ(form.SecondBox->width(), 330);
        EXPECT_EQ(form.Panel3->width(), 330);
        EXPECT_EQ(form.ListSplit->height(), 200);
        // Gives the second pane what is left: a splitter 920 wide with a handle of 5 and a first
        // pane of 350 leaves 565. Sizes that add up exactly are not rescaled by Qt.
        const auto rest = [](QSplitter* s, int first) { return s->width() - s->handleWidth() - first; };
        form.MainSplit->setSizes({280, rest(form.MainSplit, 280)});
        form.ListSplit->setSizes({rest(form.ListSplit, 350), 350});
        // Qt emits splitterMoved for a drag by the user, not for setSizes(), so the signal is sent
        // by hand.
        emit form.ListSplit->splitterMoved(rest(form.ListSplit, 350), 1);
        form.PlanSplit->setSizes({300, rest(form.PlanSplit, 300)});
        form.Panels->setSizes({220, form.Panels->height() - form.Panels->handleWidth() - 220});
        form.reject();
    }
    const int secondWidth = ini.ReadInteger("L_Ersatz", "split2", 0);
    // The default 0 is none of the expected sizes, so a missing key fails the check.
    EXPECT_EQ(ini.ReadInteger("L_Ersatz", "Auswahl", 0), 280);
    EXPECT_EQ(secondWidth, 350);
    EXPECT_EQ(ini.ReadInteger("L_Ersatz", "split4", 0), 300);
    EXPECT_EQ(ini.ReadInteger("L_Ersatz", "split3", 0), 220);
    {
        // The second list opens again with the width it was given.
        TErsatzForm form(nullptr, plan, 1, 3);
        form.resize(1200, 760);
        form.show();
        // Opened in mode 3 after a first window in mode 2: the width is shared by both modes.
        EXPECT_EQ(form.SecondBox->width(), secondWidth);
        form.reject();
    }
    programState().MainIniFile = previous;
}

TEST_F(TeacherExchangeWindow, PresenceHoursCannotBeAllowed)
{
    TErsatzForm form(nullptr, plan, 1, 2);
    TAuswahlMenge set = DefaultExchangeSpecialHours();
    // Set members lie one above the special hour's number, so hour 5 is member 6 and member 5 is
    // hour 4.
    IncludeSetMember(6, set); // special hour 5, the presence
    dialogs.answer(platform::Button::Ok, "Pr\xE4senzen");
    // The refusal is reported by a message and by false, and member 6 must not reach the logic's
    // set, while member 5 is still allowed.
    EXPECT_FALSE(form.logic().setSpecialHours(set));
    EXPECT_FALSE(IsSetMember(6, form.logic().specialHours));
    EXPECT_TRUE(IsSetMember(5, form.logic().specialHours));
}

} // namespace
