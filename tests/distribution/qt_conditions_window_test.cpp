/*
 * Drives the window for conditions between lesson units as a user would and checks widgets and
 * plan records side by side. A test first queues its replies in `dialogs` and then triggers the
 * action that asks for them, so a reply has to be queued before the click that needs it. The test
 * body runs as a callback while the window is shown, and checks made after `open` returns see what
 * stayed in the plan. Groups are numbered from 1, and a unit's `Bedingung` holds the number of its
 * group, or 0 for none.
 */
#include "distribution_fixture.h"

#include "distribution/condition_groups.h"
#include "distribution/qt_conditions_window.h"

#include "plandata/entity_texts.h"
#include "planviews/view_services.h"

#include "platform/qt_text.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QApplication>
#include <QKeyEvent>

#include <functional>
#include <vector>

namespace distribution_testing {
namespace {

using platform::Button;

// Types the text into the widget as the keyboard would.
void typeText(QWidget* widget, const QString& text)
{
    // The key code is 0 and only the event's text carries the character, so the widget takes it
    // through its normal key handling. Unlike `setText`, this goes through the path of user edits.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

class ConditionsWindowTest : public DistributionTest {
protected:
    // Opens the window on the group; `user` plays with it while it is shown.
    void open(std::size_t group, std::function<void(TVBeding_form&)> user)
    {
        // The handler holds its own copy of `user`, but that function may refer to locals of the
        // test. This works because the window runs and finishes inside the call below, before
        // `open` returns.
        dialogs.answerModal(kConditionsWindowName, [user](void* w) {
            auto& form = *static_cast<TVBeding_form*>(w);
            form.show();
            user(form);
            // The callback may already have closed the window. Otherwise the close button is
            // clicked here, so a question asked on closing needs its reply queued inside the
            // callback.
            if (form.isVisible())
                form.CloseButton->click();
            return 1;
        });
        ShowUnitConditions(nullptr, plan(), 1, group);
    }
    // The unit picker answers with the units at these rows of its list, or cancels.
    void pick(std::vector<int> rows, bool ok = true)
    {
        // Rows count from 0 while units count from 1: in these tests row 0 is unit 1 and row 3 is
        // unit 4. With `ok` false the rows are still selected, so a cancel is tested with a
        // selection present.
        dialogs.answerModal(kConditionUnitPickerName, [rows, ok](void* w) {
            auto* list = static_cast<QWidget*>(w)->findChild<QListWidget*>(QStringLiteral("UnitList"));
            for (int r : rows)
                list->item(r)->setSelected(true);
            return ok ? 1 : 0;
        });
    }
    std::size_t group(int kind, std::initializer_list<std::size_t> units)
    {
        TAuswahlMenge set;
        for (std::size_t u : units)
            IncludeSetMember(u, set);
        EXPECT_TRUE(CreateConditionGroup(plan(), set, kind, 3));
        // A new group goes to the end, so the count after creation is also its number.
        return plan().BedingungenZahl;
    }
    static std::vector<std::string> lines(const TVBeding_form& form)
    {
        std::vector<std::string> out;
        for (int i = 0; i < form.VB_LB->count(); ++i)
            out.push_back(platform::fromQString(form.VB_LB->item(i)->text()));
        return out;
    }
    // Slot 0 is skipped. The unused slots at the end stay in the result as zeros, so a comparison
    // has to list them too.
    std::vector<std::uint16_t> entries(std::size_t g) { return {plan().condition(g)->Einheiten.begin() + 1, plan().condition(g)->Einheiten.end()}; }
};

TEST_F(ConditionsWindowTest, WithoutGroupsOnlyANewGroupCanBeMade)
{
    // Group 0 stands for no group, as the plan has none yet.
    open(0, [&](TVBeding_form& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Bedingungen zwischen Einheiten"));
        EXPECT_FALSE(form.GroupPanel->isVisible());
        EXPECT_FALSE(form.ComboBox1->isVisible());
        EXPECT_FALSE(form.DeleteButton->isVisible());
        EXPECT_FALSE(form.UnneededButton->isVisible());
        EXPECT_FALSE(form.Edit1->isEnabled());
        EXPECT_EQ(form.UnitsBox->title(), QStringLiteral("Einheitengruppe 0"));
        form.CheckButton->click(); // nothing to check, nothing said
        form.NewButton->click();
        EXPECT_TRUE(form.GroupPanel->isVisible());
        EXPECT_TRUE(form.ComboBox1->isVisible());
        EXPECT_EQ(form.UnitsBox->title(), QStringLiteral("Einheitengruppe 1"));
        EXPECT_EQ(form.Edit1->text(), QStringLiteral("B1"));
        EXPECT_TRUE(form.KindButtons->button(1)->isChecked());
        EXPECT_EQ(form.TrackBar1->value(), 3);
        EXPECT_EQ(form.WeightLabel->text(), QString::fromUtf8("Muss erfüllt werden"));
    });
    // The new group stays in the plan after closing although it has no units, and no question was
    // asked.
    EXPECT_EQ(plan().BedingungenZahl, 1);
    EXPECT_TRUE(dialogs.messages().empty());
}

// A group is made, filled with two units, given another kind, weight and name, checked, then
// one unit leaves it and the group is deleted; every step is in the plan at once.
TEST_F(ConditionsWindowTest, AddChangeCheckAndDeleteAGroup)
{
    // Both units get the same position, which is what later makes the check of kind 5, "nicht
    // gl.zeitig", fail.
    place(1, 1, 1);
    place(2, 1, 1);
    open(0, [&](TVBeding_form& form) {
        form.NewButton->click();
        pick({0, 1});
        form.AddUnitsButton->click();
        EXPECT_EQ(lines(form), (std::vector<std::string>{FormatUnitText(plan(), 1), FormatUnitText(plan(), 2)}));
        EXPECT_EQ(unit(1).Bedingung, 1);
        EXPECT_EQ(unit(2).Bedingung, 1);

        // The button ids are the kind numbers, so button 5 sets `Art` to 5.
        form.KindButtons->button(5)->click();
        EXPECT_EQ(plan().condition(1)->Art, 5);
        EXPECT_EQ(platform::fromQString(form.vb_grid->item(0, 1)->text()), "nicht gl.zeitig");
        EXPECT_EQ(platform::fromQString(form.vb_grid->item(0, 2)->text()), FormatUnitText(plan(), 1));
        form.TrackBar1->setValue(1);
        EXPECT_EQ(plan().condition(1)->Gewicht, 1);
        EXPECT_EQ(form.WeightLabel->text(), QString::fromUtf8("Erwünscht"));
        form.Edit1->clear();
        // Ten characters are typed but the name keeps the first seven: "Sport12345" becomes
        // "Sport12". Plan and combo box follow without a separate confirmation.
        typeText(form.Edit1, QStringLiteral("Sport12345"));
        EXPECT_EQ(plan().condition(1)->Name.str(), "Sport12");
        EXPECT_EQ(form.ComboBox1->itemText(0), QStringLiteral("Sport12"));

        dialogs.answer(Button::Ok, "Bedingung nicht erf\xFCllt");
        form.CheckButton->click();

        form.VB_LB->setCurrentRow(1);
        form.RemoveUnitButton->click();
        EXPECT_EQ(unit(2).Bedingung, 0);
        EXPECT_EQ(lines(form).size(), 1u);
        // Only unit 1 is left, so nothing can clash with it and the same check now succeeds.
        dialogs.answer(Button::Ok, "Bedingung erf\xFCllt");
        form.CheckButton->click();

        form.DeleteButton->click();
        EXPECT_EQ(plan().BedingungenZahl, 0);
        EXPECT_EQ(unit(1).Bedingung, 0);
        EXPECT_FALSE(form.GroupPanel->isVisible());
    });
}

// With the lesson-unit filter installed, "Einheiten hinzufügen" takes the units from it.
TEST_F(ConditionsWindowTest, TheUnitsToAddComeFromTheLessonUnitFilterWhenThereIsOne)
{
    // The chooser is shared between tests. Its old value is saved before the replacement below and
    // put back by the destructor, even if the test is left early.
    struct Restore {
        LessonUnitChooser saved = viewServices().chooseUnits;
        ~Restore() { viewServices().chooseUnits = saved; }
    } restore;
    int asked = 0;
    viewServices().chooseUnits = [&](tdaten2&, TAuswahlMenge& units, TAuswahlMenge& classes, TAuswahlMenge& teachers,
                                     TAuswahlMenge& subjects) {
        ++asked;
        // The filter starts with nothing chosen.
        EXPECT_TRUE(IsSetEmpty(classes) && IsSetEmpty(teachers) && IsSetEmpty(subjects));
        // The filter's answer is unit 3. No reply is queued for the window's own picker, since the
        // filter takes its place.
        IncludeSetMember(3, units);
        return true;
    };
    open(0, [&](TVBeding_form& form) {
        form.NewButton->click();
        form.AddUnitsButton->click();
        EXPECT_EQ(lines(form), (std::vector<std::string>{FormatUnitText(plan(), 3)}));
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(unit(3).Bedingung, 1);
}

TEST_F(ConditionsWindowTest, CancellingThePickerAddsNothingAndUnitsOfOtherGroupsAskOnce)
{
    group(1, {1, 2});
    group(4, {3, 4});
    open(2, [&](TVBeding_form& form) {
        // Row 0 is selected but the picker is cancelled, so unit 1 must stay in group 1.
        pick({0}, false);
        form.AddUnitsButton->click();
        EXPECT_EQ(unit(1).Bedingung, 1);
        // Unit 4 is already a member: no question; unit 1 asks, and No leaves it.
        pick({0, 3});
        dialogs.answer(Button::No, "ist bereits in der Gruppe B1 enhtalten!");
        form.AddUnitsButton->click();
        EXPECT_EQ(unit(1).Bedingung, 1);
        EXPECT_EQ(lines(form).size(), 2u);
    });
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

// Taking unit 1 and 2 from group 1 empties it; after Yes the window still edits its group,
// now as number 1.
TEST_F(ConditionsWindowTest, AGroupEmptiedByAddingIsOfferedForDeletion)
{
    group(1, {1, 2});
    group(4, {3, 4});
    open(2, [&](TVBeding_form& form) {
        pick({0, 1});
        // One "Dennoch" reply for each of units 1 and 2, then one for the offer to delete the
        // emptied group.
        dialogs.answer(Button::Yes, "Dennoch");
        dialogs.answer(Button::Yes, "Dennoch");
        dialogs.answer(Button::Yes, "Die folgenden Einheitengruppen werden nicht mehr ben\xF6tigt:\r\rNr. 1  B1\r\rSollen sie gel\xF6scht werden?");
        form.AddUnitsButton->click();
        EXPECT_EQ(plan().BedingungenZahl, 1);
        // Deleting group 1 moves group 2 down to number 1. The window follows the new number,
        // while the name "B2" stays with the group.
        EXPECT_EQ(form.logic().current(), 1u);
        EXPECT_EQ(form.Edit1->text(), QStringLiteral("B2"));
        EXPECT_EQ(lines(form).size(), 4u);
    });
}

TEST_F(ConditionsWindowTest, DraggingALineSetsTheOrderOfAFixedSequence)
{
    group(2, {1, 2, 3, 4});
    open(1, [&](TVBeding_form& form) {
        // Rows count from 0: the last line moves to the front and the others shift down, turning
        // 1, 2, 3, 4 into 4, 1, 2, 3.
        form.moveLine(3, 0);
        EXPECT_EQ(entries(1), (std::vector<std::uint16_t>{4, 1, 2, 3, 0, 0}));
        EXPECT_EQ(platform::fromQString(form.vb_grid->item(0, 2)->text()), FormatUnitText(plan(), 4));
    });
}

// The confirmations of the window: "Alle Gruppen löschen" and the closing question of a window
// opened for a new group of one unit; No keeps everything, Yes goes on.
TEST_F(ConditionsWindowTest, ConfirmationsKeepOrDeleteByTheAnswer)
{
    group(1, {1, 2});
    open(1, [&](TVBeding_form& form) {
        dialogs.answer(Button::No, "Wirklich alle Bedingungen f\xFCr Unterrichtseinheiten l\xF6schen?");
        form.deleteAllCommand();
        EXPECT_EQ(plan().BedingungenZahl, 1);
        dialogs.answer(Button::Yes, "Wirklich alle");
        form.deleteAllCommand();
        EXPECT_EQ(plan().BedingungenZahl, 0);
        EXPECT_EQ(unit(1).Bedingung, 0);
    });

    TAuswahlMenge one;
    IncludeSetMember(3, one);
    dialogs.answerModal(kConditionsWindowName, [&](void* w) {
        auto& form = *static_cast<TVBeding_form*>(w);
        form.show();
        EXPECT_EQ(form.Edit1->text(), QStringLiteral("B1"));
        // The literal is split after `\xFC` because the following "be" are hex digits and would
        // otherwise be read as part of the escape.
        dialogs.answer(Button::No, "Die neu angelegte Bedingung enth\xE4lt nur einen Unterricht \r"
                                   "und ist damit \xFC" "berfl\xFCssig. Soll sie wieder gel\xF6scht werden?");
        form.CloseButton->click();
        EXPECT_TRUE(form.isVisible()) << "No keeps the window open";
        dialogs.answer(Button::Yes, "Soll sie wieder");
        form.CloseButton->click();
        EXPECT_FALSE(form.isVisible());
        return 1;
    });
    ShowUnitConditionsForNewGroup(nullptr, plan(), one);
    // Yes removed the one-unit group and released unit 3.
    EXPECT_EQ(plan().BedingungenZahl, 0);
    EXPECT_EQ(unit(3).Bedingung, 0);
}

TEST_F(ConditionsWindowTest, TheDeletionPanelListsUnneededOrAllGroups)
{
    group(1, {1, 2});
    group(1, {3});
    group(7, {4});
    open(1, [&](TVBeding_form& form) {
        form.showUnneededGroups();
        EXPECT_TRUE(form.DeletionPanel->isVisible());
        EXPECT_EQ(form.DeletionBox->title(), QStringLiteral("Unnötige Bedingsungsgruppen"));
        // Group 1 has two units and is left out; groups 2 and 3 have one unit each.
        ASSERT_EQ(form.DeletionList->count(), 2);
        EXPECT_EQ(form.DeletionList->item(0)->text(), QStringLiteral("2   B2"));
        form.showAllGroupsForDeletion();
        EXPECT_EQ(form.DeletionBox->title(), QString::fromUtf8("Gruppen auswählen"));
        ASSERT_EQ(form.DeletionList->count(), 3);
        // Items 0 and 2 are groups 1 and 3, so only group 2 survives.
        form.DeletionList->item(0)->setCheckState(Qt::Checked);
        form.DeletionList->item(2)->setCheckState(Qt::Checked);
        form.deleteTickedGroups();
        EXPECT_FALSE(form.DeletionPanel->isVisible());
        EXPECT_EQ(form.Edit1->text(), QStringLiteral("B2")) << "the last group is shown";
    });
    EXPECT_EQ(plan().BedingungenZahl, 1);
    // Unit 3 was in group 2, which became number 1 when group 1 went; the unit's own number must
    // be updated with it.
    EXPECT_EQ(unit(3).Bedingung, 1);
    EXPECT_EQ(unit(1).Bedingung, 0);
}

} // namespace
} // namespace distribution_testing
