// The options dialog and the wish list opened from the substitution planner's main window.

#include "substui/qt_substitution_main_window.h"
#include "substui/qt_options_dialog.h"
#include "substui/qt_wish_list.h"

#include "session_fixture.h"

#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/ini_file.h"
#include "plandata/plan_entries.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_selection_window.h"
#include "substdata/timetables.h"
#include "substui/wish_list_logic.h"
#include "substui/options_dialog_logic.h"
#include "substui/substitution_settings.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/window_faults.h"

#include <gtest/gtest.h>

#include <map>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QFontDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

using namespace korva;
using namespace subst_ui_tests;

namespace {

// Works the options dialog and the wish list as a user would and then checks what reached the
// session: its context, its settings and its settings file. The fixture starts the main window on
// a copy of the example data with 14.12.2026 as today, so a test begins with a started session.
// Five tests queue a handler under the window's class name and then trigger the menu action. The
// handler runs inside that trigger, works the controls and returns the modal result. The other two
// build the options dialog themselves and call it directly.
class OptionsWindows : public ::testing::Test {
protected:
    OptionsWindows()
    {
        CopyExampleData(folder.path());
        // The window gets the same folder that was just filled, so the copy has to come first; the
        // environment keeps today's date fixed whatever day the test runs.
        form = std::make_unique<TDremola2Haupt>(folder.path(),
                                                EnvironmentFor(folder.path(), Date(2026, 12, 14), &clock, 4711));
        form->RunStartStep();
    }
    ~OptionsWindows() override
    {
        // Stands ready while the window closes, so that a question asked on closing goes to the
        // script and does not wait for a user. The members are still alive here, as they are
        // destroyed after this body.
        testing_support::ScriptedDialogs dialogs;
        form->close();
    }
    SubstitutionSettings& settings() { return form->session().settings(); }

    // The order of these three members counts: the window is given this folder and the address of
    // the clock, so both are built before it and destroyed after it.
    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
    std::unique_ptr<TDremola2Haupt> form;
};

} // namespace

TEST_F(OptionsWindows, TheWeightsButtonShowsOnlyTheWeightsAndStoresNoPage)
{
    // Page 9 is stored beforehand so that the 1 read at the end can only have been written by this
    // run of the dialog.
    settings().setValue("Optionen", "Seite", 9);
    testing_support::ScriptedDialogs dialogs;
    dialogs.answerModal("TOptionen", [](void* window) {
        auto* dialog = static_cast<TOptionen*>(window);
        EXPECT_EQ(dialog->pages()->count(), 1);
        EXPECT_EQ(dialog->currentPageNumber(), 1);
        // Penalties change their sign between context and field: a weight of 3 shows as -3, and
        // the -5 entered below arrives in the context as 5.
        QSpinBox* sprech = dialog->weightField("G_SPRECH");
        EXPECT_EQ(sprech->value(), -3) << "a penalty shows negated";
        sprech->setValue(-5);
        dialog->accept();
        return static_cast<int>(QDialog::Accepted);
    });
    form->weightsAction()->trigger();
    // The second argument is the default for a missing weight; with 0 there, a 5 has to come from
    // the dialog.
    EXPECT_EQ(form->session().context().weight("G_SPRECH", 0), 5);
    EXPECT_EQ(settings().value("Optionen", "Seite"), 1) << "the next full dialog opens on the weights";
}

TEST_F(OptionsWindows, TheFullDialogEditsItsPagesAndStoresTheTablesOnClose)
{
    // The full dialog has no page numbered 12, which forces its fallback to page 8.
    settings().setValue("Optionen", "Seite", 12);
    testing_support::ScriptedDialogs dialogs;
    dialogs.answerModal("TOptionen", [](void* window) {
        auto* dialog = static_cast<TOptionen*>(window);
        EXPECT_EQ(dialog->pages()->count(), 11);
        EXPECT_EQ(dialog->currentPageNumber(), 8) << "an unknown page opens the absence reasons";
        // isHidden() reads the button's own hidden flag, so it tells the two pages apart even if
        // the dialog is not on the screen, where isVisible() would be false for both.
        EXPECT_TRUE(dialog->insertButton()->isHidden());
        dialog->optionBox("Autoloesch")->setChecked(true);
        dialog->optionSpin("Entfallgrenze")->setValue(9);
        dialog->showPageNumber(5);
        EXPECT_FALSE(dialog->insertButton()->isHidden());
        // Grid rows count from 0 and the stored keys from 1, so the text of row 0 is looked up as
        // "k1" below, with its number beside it as "v1".
        dialog->commentGrid()->item(0, 1)->setText(QStringLiteral("Bitte Raum tauschen"));
        dialog->accept();
        return static_cast<int>(QDialog::Accepted);
    });
    form->optionsAction()->trigger();
    SubstContext& ctx = form->session().context();
    EXPECT_TRUE(ctx.Optionen.Autoloesch);
    EXPECT_EQ(ctx.Optionen.Entfallgrenze, 9);
    EXPECT_EQ(form->session().settingsFile().ReadString("Kommentare", "k1", ""), "Bitte Raum tauschen");
    EXPECT_EQ(form->session().settingsFile().ReadInteger("Kommentare", "v1", 0), 15);
    // The page stored is the one shown last, 5, and not the 8 the dialog opened on.
    EXPECT_EQ(settings().value("Optionen", "Seite"), 5);
}

TEST_F(OptionsWindows, AWishTypedIntoTheGridIsStoredOnOk)
{
    testing_support::ScriptedDialogs dialogs;
    dialogs.answerModal("TWunschForm", [](void* window) {
        auto* dialog = static_cast<TWunschForm*>(window);
        EXPECT_EQ(dialog->pages()->currentIndex(), 0);
        QTableWidget* grid = dialog->wishGrid();
        EXPECT_EQ(grid->rowCount(), 1) << "the input row";
        // Column 3 is left blank on purpose. The stored line keeps its place as an empty field,
        // and the 35 typed into column 4 is stored as 20, which gives "Sch|Q11||20".
        grid->item(0, 1)->setText(QStringLiteral("Sch"));
        grid->item(0, 2)->setText(QStringLiteral("Q11"));
        grid->item(0, 4)->setText(QStringLiteral("35"));
        dialog->confirm();
        return dialog->result();
    });
    form->wishListAction()->trigger();
    EXPECT_EQ(form->session().settingsFile().ReadString("Wunschliste", "1", ""), "Sch|Q11||20");
    EXPECT_EQ(form->session().context().Listen.WunschZahl, 1) << "reloaded after the window";
}

TEST_F(OptionsWindows, ANewLabelFontShowsAtOnceAndTheHiddenWeekCountMirrorsItsKey)
{
    // 19 is 16 + 3: the 3 becomes the index in the week list and the 16 the tick for supervisions.
    // Taking the tick away leaves 3.
    settings().setValue("Optionen", "Vtwmodus", 19);
    // The fonts are program-wide state that outlives this window, so the old one is kept and put
    // back below. The ASSERT in between can leave the test early, but no font has been changed by
    // then.
    const DisplayFont before = programState().Fonts.beschriftungF;
    TOptionen dialog(form.get(), form->session(), false);
    EXPECT_EQ(dialog.font().family(), QString::fromStdString(before.name));
    std::size_t row = 0;
    const auto rows = FontRows();
    // The row is found by the member it edits, so the test does not depend on the order of the
    // font table. Without a match the loop ends at rows.size(), which the ASSERT catches.
    while (row < rows.size() && rows[row].font != &DisplayFonts::beschriftungF)
        ++row;
    ASSERT_LT(row, rows.size());
    testing_support::ScriptedDialogs dialogs;
    dialogs.answerModal("Zeichensatz", [](void* window) {
        auto* fonts = static_cast<QFontDialog*>(window);
        // Starting from the current font changes the size alone; the family stays as it was.
        QFont chosen = fonts->currentFont();
        chosen.setPointSize(17);
        fonts->setCurrentFont(chosen);
        fonts->accept();
        return fonts->result();
    });
    dialog.changeFont(static_cast<int>(row));
    EXPECT_EQ(programState().Fonts.beschriftungF.size, 17);
    EXPECT_EQ(dialog.font().pointSize(), 17) << "the dialog takes the new font at once";
    programState().Fonts.beschriftungF = before;

    // The dialog was not shown, so visibility is asked relative to it: would the panel be seen if
    // the dialog were? Its controls still carry the setting while it is hidden.
    EXPECT_FALSE(dialog.weekCountPanel()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.weekCountList()->currentIndex(), 3);
    EXPECT_TRUE(dialog.weekCountSupervisions()->isChecked());
    // The setting follows at once; the dialog is not accepted before the key is read.
    dialog.weekCountSupervisions()->setChecked(false);
    EXPECT_EQ(settings().value("Optionen", "Vtwmodus"), 3);
}

TEST_F(OptionsWindows, ARowDraggedOnTheColumnsPageMovesItsCodeAndWidth)
{
    TOptionen dialog(form.get(), form->session(), false);
    // The rectangles used for dragging come from the laid-out grid, hence the show here and the
    // processEvents after the columns are rebuilt.
    dialog.show();
    dialog.showPageNumber(9);
    QTableWidget* grid = dialog.columnGrid();
    GridLayout& layout = settings().layouts[2]; // the tab "Vertretungen"
    // Codes and widths run in parallel by index: s has 30, k 50, L 40 and R 44. A move has to
    // shift both lists alike. The layout is a reference into the settings, so the dialog's change
    // is read back from it.
    layout.codes = "skLR";
    layout.widths = {30, 50, 40, 44};
    dialog.rebuildColumns();
    QApplication::processEvents();
    // A drag is just a press on one row and a release on another, sent to the viewport because
    // that is where an item view gets its mouse events. The release lists no button as still held.
    auto drag = [&](int from, int to) {
        const QPoint a = grid->visualItemRect(grid->item(from, 1)).center();
        const QPoint b = grid->visualItemRect(grid->item(to, 1)).center();
        QMouseEvent press(QEvent::MouseButtonPress, a, grid->viewport()->mapToGlobal(a), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, b, grid->viewport()->mapToGlobal(b), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &press);
        QApplication::sendEvent(grid->viewport(), &release);
        QApplication::processEvents();
    };
    // s leaves index 0 and lands on index 2, with k and L moving up: "skLR" becomes "kLsR", and
    // its width of 30 travels along.
    drag(0, 2);
    EXPECT_EQ(layout.codes, "kLsR");
    EXPECT_EQ(layout.widths, (std::vector<std::int16_t>{50, 40, 30, 44}));
    EXPECT_EQ(grid->item(2, 1)->text(), QStringLiteral("30")) << "the grid shows the new order";
    drag(3, 4); // onto the empty row after the last code
    EXPECT_EQ(layout.codes, "kLsR");
    // Pressed and released on the same row, this is a plain click and must move nothing.
    drag(1, 1);
    EXPECT_EQ(layout.codes, "kLsR");
}

TEST_F(OptionsWindows, ADoubleClickOnTheSlotOffersTheTeachersLessonsAndAddsARowPerFurtherSlot)
{
    SubstContext& ctx = form->session().context();
    TSchuljahr& year = ctx.Schuljahr;
    // Starts from an empty list, so that grid row 0 is entry 1; the list counts its entries from
    // 1.
    year.PlanMehrarbeitZahl = 0;
    std::vector<TPlanMehrarbeit> rows; // the list while the window is open; cancelling drops it
    testing_support::ScriptedDialogs dialogs;
    dialogs.answerModal("TWunschForm", [&](void* window) {
        auto* dialog = static_cast<TWunschForm*>(window);
        dialog->pages()->setCurrentIndex(1);
        QTableWidget* grid = dialog->plannedGrid();
        grid->item(0, 1)->setText(QStringLiteral("Sch"));
        EXPECT_EQ(year.PlanMehrarbeitZahl, 2) << "the item and the input row";
        // Queued from inside the outer handler, because the selection window opens while the wish
        // list is still being answered.
        dialogs.answerModal("TKLR_ein", [](void* w) {
            auto& selection = *static_cast<TKLR_ein*>(w);
            // Clears what the window had preselected, so that exactly the two positions clicked
            // next are chosen.
            selection.findChild<QPushButton*>(QStringLiteral("KeineBtn"))->click();
            selection.ClickPosition(1, 1);
            selection.ClickPosition(1, 2);
            selection.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
            return selection.result();
        });
        // The signal runs its slot directly, so the selection is finished and the rows are in the
        // list when this line returns.
        emit grid->cellDoubleClicked(0, PlannedColumn::Slot);
        for (int r = 1; r <= year.PlanMehrarbeitZahl; ++r)
            rows.push_back(year.PlanMehrarbeitListe[static_cast<std::size_t>(r)]);
        dialog->reject();
        return dialog->result();
    });
    form->wishListAction()->trigger();
    const tdaten2& plan = *form->session().openDay()->Plan;
    const std::uint16_t sch = FindEntityByShortName(plan, EntityKind::Teachers, "Sch");
    ASSERT_EQ(rows.size(), 3u) << "two chosen slots: this row, one new row, the input row";
    for (std::size_t r = 0; r < 2; ++r) {
        EXPECT_EQ(rows[r].Lehrer.view(), "Sch");
        const std::uint16_t slot = FindEntityByShortName(plan, EntityKind::Slots, rows[r].Stunde.view());
        // A unit above 0 means that the teacher has a lesson in that slot; the slot is found again
        // by the short name the row stored.
        EXPECT_GT(GetTeacherUnitAt(plan, sch, slot), 0) << rows[r].Stunde.view() << " is one of his lessons";
    }
    EXPECT_NE(rows[0].Stunde.view(), rows[1].Stunde.view());
    EXPECT_TRUE(rows[2].Lehrer.empty());
}

TEST_F(OptionsWindows, EveryPageShowsItsTextsWholeAndEmptySelectionsReadKeine)
{
    testing_support::ScriptedDialogs dialogs;
    dialogs.answerModal("TOptionen", [](void* window) {
        auto* dialog = static_cast<TOptionen*>(window);
        dialog->resize(1000, 700);
        dialog->show();
        for (int page = 0; page < dialog->pages()->count(); ++page) {
            dialog->pages()->setCurrentIndex(page);
            // Texts can be measured for cut-offs only after the page just chosen has been laid
            // out.
            QApplication::processEvents();
            QWidget& shown = *dialog->pages()->currentWidget();
            SCOPED_TRACE(dialog->pages()->tabText(page).toStdString());
            EXPECT_EQ(testing_support::JoinedFaults(testing_support::ItemViewFaults(shown)), "");
            EXPECT_EQ(testing_support::JoinedFaults(testing_support::TextControlFaults(shown)), "");
            for (QLineEdit* field : shown.findChildren<QLineEdit*>())
                if (field->property("selectionKey").isValid()) {
                    EXPECT_NE(field->text(), QStringLiteral("K e i n e")) << field->objectName().toStdString();
                }
        }
        // Subjects and special hours that allow a substitution stand side by side under one caption.
        const struct {
            const char* key;
            const char* hint;
        } hints[] = {
            {"VertFach", "Doppelklick zur Bearbeitung der Fachauswahl"},
            {"Sonderstunden2", "Doppelklick zur Bearbeitung der Sonderstundenauswahl"},
            {"Sonderstunden", "Doppelklick zur Bearbeitung der Auswahl"},
        };
        std::map<std::string, QLineEdit*> byKey;
        for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
            if (field->property("selectionKey").isValid())
                byKey[field->property("selectionKey").toString().toStdString()] = field;
        for (const auto& h : hints) {
            // A key without a field yields a null pointer here, which turns into an empty tooltip
            // and a failed comparison, not a crash.
            const QLineEdit* field = byKey[h.key];
            EXPECT_EQ(field ? field->toolTip() : QString(), QString::fromUtf8(h.hint)) << h.key;
        }
        QLineEdit* subjects = byKey["VertFach"];
        QLineEdit* hours = byKey["Sonderstunden2"];
        // ASSERT cannot be used in a handler that returns a value, so a missing field leaves by
        // rejecting the dialog; the hint check above has already reported it.
        if (!subjects || !hours) {
            dialog->reject();
            return static_cast<int>(QDialog::Rejected);
        }
        for (int page = 0; page < dialog->pages()->count(); ++page)
            if (dialog->pages()->widget(page)->isAncestorOf(subjects))
                dialog->pages()->setCurrentIndex(page);
        dialog->resize(1280, 800);
        QApplication::processEvents();
        QWidget& other = *dialog->pages()->currentWidget();
        EXPECT_EQ(testing_support::JoinedFaults(testing_support::TextControlFaults(other)), "");
        EXPECT_EQ(subjects->parentWidget(), hours->parentWidget());
        EXPECT_EQ(subjects->y(), hours->y());
        // Both fields have the same parent, so their x values compare directly. Touching is
        // allowed: a field at 10 with width 200 lets the next one start at 210, but not at 209.
        EXPECT_LT(subjects->x() + subjects->width(), hours->x() + 1);
        int captions = 0;
        for (QLabel* label : subjects->parentWidget()->findChildren<QLabel*>())
            captions += label->text() ==
                        QString::fromUtf8("Vertretung möglich trotz Unterricht in folgenden Fächern/Sonderstunden:");
        EXPECT_EQ(captions, 1);
        QLineEdit* none = nullptr;
        for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
            if (field->property("selectionKey").isValid() && field->text() == QStringLiteral("Keine"))
                none = field;
        EXPECT_NE(none, nullptr) << "the example keeps some selections empty";
        dialog->reject();
        return static_cast<int>(QDialog::Rejected);
    });
    form->optionsAction()->trigger();
}
