/*
 * Plays a planner in the pupil window, from import and editing through couplings, tests and the
 * collision matrix to printing. The window works on its own copy of the plan, reached through
 * copy(), and the plan behind it is replaced when the planner closes with taking over. Tests
 * therefore fill plan() before opening, check copy() inside the callback and look at plan() again
 * after the window has gone. Expected message boxes and file dialogs are queued ahead of the
 * action that raises them, and a pending count of 0 at the end proves that they all appeared.
 */
#include "distribution_fixture.h"

#include "distribution/pupil_data.h"
#include "distribution/pupil_window_logic.h"
#include "distribution/qt_pupil_window.h"

#include "exchange_admin/qt_xml_loader.h"

#include "printing/layout_file.h"
#include "printing/print_layout.h"

#include "plandata/entity_texts.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/pupils.h"

#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/qt_text.h"

#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <filesystem>
#include <functional>
#include <utility>

namespace distribution_testing {
namespace {

using platform::Button;

// The program's texts hold umlauts as single bytes, such as \xFC for ü. Building a QString
// directly from such a literal would read it as UTF-8 and spoil the umlaut.
QString q(const std::string& text) { return platform::toQString(text); }

// The fixture's class 7a and 7b, a class 7c with a unit of its own, and pupils in 7a and 7b.
class PupilWindowTest : public DistributionTest {
protected:
    // Adds to the open plan, so it has to be called before the window takes its copy. Numbers
    // follow the order of the calls, starting at 1 in a plan without pupils, and the tests rely on
    // them in list texts such as "1 Alt Vor 7a".
    std::size_t pupil(const std::string& name, const std::string& klasse)
    {
        const std::size_t n = AppendPupil(plan());
        plan().pupil(n)->Name = name;
        plan().pupil(n)->Vorname = "Vor";
        plan().pupil(n)->Klasse = klasse;
        plan().pupil(n)->Jahrgang = 7;
        return n;
    }
    // Opens the window; `user` plays with it while it is shown and ends it.
    bool open(std::function<void(TSchuelerform&)> user, int mode = 0)
    {
        dialogs.answerModal(kPupilWindowName, [user](void* w) {
            auto& form = *static_cast<TSchuelerform*>(w);
            form.show();
            user(form);
            // The test's end, not the planner's: the window goes without its question.
            if (form.isVisible()) {
                // Calling reject() would raise the question about unsaved changes, so the result
                // is set by hand and the window merely hidden.
                form.setResult(QDialog::Rejected);
                form.hide();
            }
            return form.result();
        });
        // True means that the planner took the changes over; tests that cancel expect false.
        return ShowPupilWindow(nullptr, plan(), mode);
    }
    // Changing the check state sends the list's change signal, so the window reacts as it does to
    // a click. A text that matches no entry changes nothing and shows up in the test's next check.
    static void check(QListWidget* list, const QString& text)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == text)
                list->item(i)->setCheckState(Qt::Checked);
    }
    static QStringList texts(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // Compares the start of the text, so a caller can leave out the end of a line but must give
    // enough of it to be unambiguous.
    static void select(QListWidget* list, const QString& prefix)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().startsWith(prefix))
                list->item(i)->setSelected(true);
    }
    // Searches the whole widget tree, including pages not shown at the moment. The caption must
    // match exactly, with blanks and the & of a shortcut; a miss is recorded as a failure.
    static QPushButton* buttonNamed(QWidget& form, const QString& text)
    {
        for (QPushButton* b : form.findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
};

TEST_F(PupilWindowTest, APlanWithoutPupilsOpensOnTheImportPageAlone)
{
    // Every command that opens the window (list, WinSd, WinKd, Qd) gets the same window.
    for (const int mode : {0, 2, 3, 4}) {
        // Adds the mode to a failure message, since the same checks run four times.
        SCOPED_TRACE(mode);
        open([](TSchuelerform& w) {
            EXPECT_FALSE(w.editing());
            EXPECT_EQ(w.MainPages->currentWidget(), w.ImportPage);
            EXPECT_FALSE(w.MainPages->isTabVisible(w.MainPages->indexOf(w.MatrixPage)));
            EXPECT_TRUE(w.NextButton->isVisible());
            EXPECT_TRUE(w.StatusMemo->toPlainText().startsWith(q("Es sind noch keine Sch\xFClerinformationen geladen!")));
            EXPECT_FALSE(w.DetailsButton->isEnabled());
            // Next leads from the import page to editing even though no pupil has been loaded.
            w.NextButton->click();
            EXPECT_TRUE(w.editing());
            EXPECT_TRUE(w.MainPages->isTabVisible(w.MainPages->indexOf(w.MatrixPage)));
            for (int i = 0; i < w.ClassList->count(); ++i)
                EXPECT_EQ(w.ClassList->item(i)->checkState(), Qt::Checked);
            EXPECT_FALSE(w.NextButton->isVisible());
        }, mode);
    }
}

// The cell of the matrix grid that counts the pupils units a and b share.
QString matrixCell(const TSchuelerform& w, std::size_t a, std::size_t b)
{
    // The first three rows and columns are headings. A row's unit number is stored in its column 0
    // under UserRole + 1, a column's in its row 0 under UserRole + 2, so the two searches use
    // different roles.
    int row = -1, column = -1;
    for (int r = 3; r < w.MatrixGrid->rowCount(); ++r)
        if (w.MatrixGrid->item(r, 0) && w.MatrixGrid->item(r, 0)->data(Qt::UserRole + 1).toULongLong() == a)
            row = r;
    for (int c = 3; c < w.MatrixGrid->columnCount(); ++c)
        if (w.MatrixGrid->item(0, c) && w.MatrixGrid->item(0, c)->data(Qt::UserRole + 2).toULongLong() == b)
            column = c;
    EXPECT_GE(row, 0);
    EXPECT_GE(column, 0);
    // "?" cannot be confused with a count or with the empty text of a cell that counts nobody.
    return row < 0 || column < 0 ? QStringLiteral("?") : w.MatrixGrid->item(row, column)->text();
}

// Pupils chosen by class and by unit, a pupil's courses changed through the two unit lists, and
// the collision matrix that follows.
TEST_F(PupilWindowTest, SelectByClassAndCourseChangeCoursesAndSeeTheMatrixChange)
{
    const std::size_t a = pupil("Alt", "7a");
    const std::size_t b = pupil("Berg", "7b");
    pupil("Cramer", "7a");
    // Alt starts in unit 1 and Berg in unit 6, so no two units share a pupil at first. Cramer
    // stays without units.
    SetPupilInUnit(plan(), a, 1, true);
    SetPupilInUnit(plan(), b, 6, true);
    open([&](TSchuelerform& w) {
        ASSERT_TRUE(w.editing());
        check(w.ClassList, "7a");
        // The leading numbers are the pupils' own, not list positions: Berg is number 2 and is
        // missing while 7b is not checked.
        EXPECT_EQ(texts(w.PupilList), (QStringList{"1 Alt Vor 7a", "3 Cramer Vor 7a"}));
        check(w.ClassList, "7b");
        EXPECT_EQ(w.PupilList->count(), 3);

        // By course: the pupils of unit 6.
        TAuswahlMenge classes, all;
        // Classes 1 and 2 are 7a and 7b; the other two filters get the full set and hold nothing
        // back.
        FillSet(all);
        IncludeSetMember(1, classes);
        IncludeSetMember(2, classes);
        w.EditPages->setCurrentIndex(1);
        w.setUnitFilters(classes, all, all);
        EXPECT_EQ(w.UnitList->count(), 6);
        w.chooseUnit(6);
        EXPECT_EQ(texts(w.UnitPupilList), QStringList{"Berg Vor 7b"});
        EXPECT_TRUE(w.UnitPupilsFrame->title().startsWith(QStringLiteral("1 Sch")));

        // Alt joins unit 2 through "<".
        w.EditPages->setCurrentIndex(0);
        w.PupilList->setCurrentRow(0);
        ASSERT_EQ(w.currentPupil(), a);
        EXPECT_EQ(w.NameEdit->text(), QStringLiteral("Alt"));
        EXPECT_EQ(w.AssignedList->count(), 1);
        // The label is built from the window's copy by the function the list text is expected to
        // follow, so the test does not spell out the format.
        select(w.PossibleList, q(FormatUnitShortTextWithSubject(*w.copy(), 2)));
        buttonNamed(w, QStringLiteral("  <  "))->click();
        EXPECT_EQ(w.AssignedList->count(), 2);
        // isHidden() asks for the widget's own flag, so the answer does not depend on which page
        // is in front.
        EXPECT_FALSE(w.PupilPlan->isHidden());

        w.MainPages->setCurrentWidget(w.MatrixPage);
        EXPECT_EQ(w.MatrixUnitList->count(), 6);
        w.updateMatrix();
        // 6 units below 3 heading rows make 9 rows.
        EXPECT_EQ(w.MatrixGrid->rowCount(), 9);
        // Alt is now in units 1 and 2, which gives the pair a count of 1. The diagonal cell of
        // unit 1 counts its own pupils, again just Alt. Units 1 and 6 share nobody, and their cell
        // stays blank instead of showing 0.
        EXPECT_EQ(matrixCell(w, 1, 2), QStringLiteral("1"));
        EXPECT_EQ(matrixCell(w, 1, 1), QStringLiteral("1"));
        EXPECT_EQ(matrixCell(w, 1, 6), QString());

        // Out again through ">": the matrix no longer counts the pair.
        w.MainPages->setCurrentWidget(w.EditPage);
        w.EditPages->setCurrentIndex(0);
        select(w.AssignedList, q(FormatUnitShortTextWithSubject(*w.copy(), 2)));
        buttonNamed(w, QStringLiteral("  >  "))->click();
        EXPECT_EQ(w.AssignedList->count(), 1);
        w.MainPages->setCurrentWidget(w.MatrixPage);
        w.updateMatrix();
        EXPECT_EQ(matrixCell(w, 1, 2), QString());
    });
}

// Both frames of the data page follow the pupil chosen in the list.
TEST_F(PupilWindowTest, ChoosingAPupilNamesItAboveItsDataAndItsUnits)
{
    pupil("Alt", "7a");
    pupil("Berg", "7b");
    open([&](TSchuelerform& w) {
        check(w.ClassList, "7a");
        check(w.ClassList, "7b");
        ASSERT_EQ(w.PupilList->count(), 2);
        // The data frame shortens the given name to one letter, "Vor" to "V", while the units
        // frame writes it in full.
        const std::pair<const char*, const char*> captions[] = {{"Alt V 7a", "Alt Vor    - Unterrichte"},
                                                                {"Berg V 7b", "Berg Vor    - Unterrichte"}};
        for (int row = 0; row < 2; ++row) {
            SCOPED_TRACE(row);
            w.PupilList->setCurrentRow(row);
            EXPECT_EQ(w.PupilFrame->title(), QString::fromLatin1(captions[row].first));
            EXPECT_EQ(w.UnitsFrame->title(), QString::fromLatin1(captions[row].second));
            // The caption names the right list only if the list really sits inside that frame.
            EXPECT_TRUE(w.UnitsFrame->isAncestorOf(w.AssignedList));
        }
    });
}

TEST_F(PupilWindowTest, CancelKeepsThePlanAndTakingOverReplacesIt)
{
    const std::size_t a = pupil("Alt", "7a");
    SetPupilInUnit(plan(), a, 1, true);
    const auto before = testing_support::CopyOf(plan());
    EXPECT_FALSE(open([&](TSchuelerform& w) {
        // The copy is changed directly, past the widgets, and the window must still notice that
        // there is something to lose.
        AddPupilsToUnits(*w.copy(), {a}, {2, 3});
        // Esc asks before it drops the changes; "Nein" keeps the window open.
        dialogs.answer(Button::No, "Sollen sie verworfen werden?");
        // The event goes to the window itself, where a QDialog turns Esc into reject(). The second
        // attempt calls reject() directly and must ask just the same.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&w, &esc);
        EXPECT_TRUE(w.isVisible());
        dialogs.answer(Button::Yes, "Sollen sie verworfen werden?");
        w.reject();
        EXPECT_FALSE(w.isVisible());
    }));
    // A question that was never asked would leave its answer pending, so this proves that both
    // attempts asked.
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
    // Without a change the window closes at once.
    EXPECT_FALSE(open([&](TSchuelerform& w) {
        w.reject();
        EXPECT_FALSE(w.isVisible());
    }));

    EXPECT_TRUE(open([&](TSchuelerform& w) {
        check(w.ClassList, "7a");
        w.PupilList->setCurrentRow(0);
        w.NameEdit->setText(QStringLiteral("Neuname"));
        // The literal is split because a hex escape swallows every hex digit after it: without the
        // break, \xFC would run on into the "be" of "bernehmen". This button writes the edit
        // fields to the copy, and the closing button below brings the copy into the plan.
        buttonNamed(w, q("Daten \xFC" "bernehmen"))->click();
        // Alt is the one pupil in unit 1, so its list becomes empty and must not survive the
        // taking over.
        RemovePupilsFromUnit(*w.copy(), {a}, 1);
        buttonNamed(w, q("&Schlie\xDF" "en und  \xC4nderungen \xFC" "bernehmen"))->click();
    }));
    EXPECT_EQ(plan().pupil(a)->Name, "Neuname");
    EXPECT_EQ(plan().PersonenlistenZahl, 0) << "the list left empty is gone";
}

TEST_F(PupilWindowTest, NewPupilNeedsAFamilyName)
{
    open([&](TSchuelerform& w) {
        // The plan has no pupils, so the window opens on the import page and has to be moved on to
        // editing first.
        w.NextButton->click();
        buttonNamed(w, q("Neue(n) Sch\xFClerIn anlegen"))->click();
        // The new pupil already has the next number, 0 + 1, but is not in the copy yet:
        // SchuelerZahl stays 0 until its data are taken over with a name.
        EXPECT_EQ(w.currentPupil(), 1u);
        EXPECT_EQ(w.PupilFrame->title(), q("Neuer Sch\xFCler"));
        dialogs.answer(Button::Ok, "Zuerst einen Familiennamen eingeben!");
        w.takeOverPupilData();
        EXPECT_EQ(w.copy()->SchuelerZahl, 0);
        w.NameEdit->setText(QStringLiteral("Erst"));
        w.ClassEdit->setText(QStringLiteral("7a"));
        // The grade comes from its own field and is not derived from the class: 7a with grade 6 is
        // stored as 6.
        w.GradeSpin->setValue(6);
        w.takeOverPupilData();
        ASSERT_EQ(w.copy()->SchuelerZahl, 1);
        EXPECT_EQ(w.copy()->pupil(1)->Jahrgang, 6);
        EXPECT_EQ(w.StatusLabel->text(), q("1  Sch\xFCler"));
    });
    EXPECT_EQ(dialogs.pending(), 0u);
}

// A pupil in two units placed at the same slot, and the pupils without units.
TEST_F(PupilWindowTest, TestsPageFindsAPupilBookedTwiceAtOneSlot)
{
    f.unit(f.teacher("H"), f.klasse("7c", 7), f.subject("Bio"), 2);
    // The slot check walks the lead units; the new unit becomes one.
    ReorderUnitsByCoupling(plan());
    // Looked up after the reordering, which may have given the new unit another number. Class 3 is
    // the 7c just added.
    std::size_t other = 0;
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        if (plan().unit(u)->Klasse == 3)
            other = u;
    // Alt will be in both placed units, while Ohne stays without any for the second half of the
    // test.
    const std::size_t a = pupil("Alt", "7a");
    pupil("Ohne", "7a");
    SetPupilInUnit(plan(), a, 1, true);
    SetPupilInUnit(plan(), a, other, true);
    place(1, 2, 3);
    place(other, 2, 3);
    open([&](TSchuelerform& w) {
        w.MainPages->setCurrentWidget(w.TestsPage);
        w.testSlotCollisions();
        const QString memo = w.ErrorMemo->toPlainText();
        EXPECT_TRUE(memo.contains(QStringLiteral("mehrfach verplant"))) << memo.toStdString();
        EXPECT_TRUE(memo.contains(QStringLiteral("Alt"))) << memo.toStdString();
        // The box belongs to the other check, so the collision test must leave it hidden.
        EXPECT_TRUE(w.WithoutUnitsBox->isHidden());

        w.testPupilsWithoutUnits();
        EXPECT_FALSE(w.WithoutUnitsBox->isHidden());
        EXPECT_EQ(w.WithoutUnitsBox->title(), q("1 Sch\xFClerInnen ohne Unterricht"));
        // Deleting works on the checked entries. Ohne is the one pupil listed, so 2 pupils become
        // 1 in the copy and nobody is left without units.
        w.WithoutUnitsList->item(0)->setCheckState(Qt::Checked);
        w.deleteCheckedPupilsWithoutUnits();
        EXPECT_EQ(w.copy()->SchuelerZahl, 1);
        EXPECT_EQ(w.ErrorMemo->toPlainText().trimmed(), QStringLiteral("Kein Eintrag"));
    });
    EXPECT_EQ(plan().SchuelerZahl, 2) << "the open plan keeps both pupils";
}

TEST_F(PupilWindowTest, ImportOfASmallPupilFile)
{
    // The import reads XML through this loader, so it has to be in place before the button is
    // clicked.
    exchange::InstallXmlLoader();
    const std::size_t k10 = f.klasse("10A", 11);
    // The plan keeps its texts in cp1252, so the teacher's name is converted before the lookup.
    // This unit is where both imported pupils are expected.
    const std::size_t math = f.unit(f.teacher(platform::cp1252::fromUtf8("M\u00FC")), k10, plan().unit(1)->Fach, 4); // the fixture's M
    open([&](TSchuelerform& w) {
        EXPECT_EQ(w.MainPages->currentWidget(), w.ImportPage);
        // The handler gets the real QFileDialog, selects a path in it and answers as if the
        // planner had confirmed.
        dialogs.answerModal(kGradeExportDialogName, [](void* d) {
            static_cast<QFileDialog*>(d)->selectFile(
                QString::fromStdString(testing_support::fixturesDir() + "/exchange_admin/export.xml"));
            return int(QDialog::Accepted);
        });
        w.ImportButton->click();
        EXPECT_EQ(w.copy()->SchuelerZahl, 2) << dialogs.transcript();
        EXPECT_EQ(PupilsOfUnit(*w.copy(), math).size(), 2u);
        EXPECT_TRUE(w.StatusMemo->toPlainText().startsWith(q("Es sind bereits 2 Sch\xFClerInnen vorhanden!")));
        EXPECT_TRUE(w.DetailsButton->isEnabled());
        w.DetailsButton->click();
        EXPECT_EQ(w.DetailsList->count(), 4);

        // A file that is not there changes nothing and says so.
        dialogs.answerModal(kGradeExportDialogName, [](void* d) {
            static_cast<QFileDialog*>(d)->selectFile(QStringLiteral("/nicht/da.xml"));
            return int(QDialog::Accepted);
        });
        dialogs.answer(Button::Ok, "Datei exisitert nicht oder kann nicht gelesen werden");
        w.ImportButton->click();
        // Still the 2 pupils of the first import: the failed one neither adds nor removes anybody.
        EXPECT_EQ(w.copy()->SchuelerZahl, 2);

        // Deletion covers the chosen grades after a question; both imported pupils fall under
        // them, which leaves 0.
        dialogs.answer(Button::Yes, "Wirklich alle Sch\xFCler der ausgew\xE4hlten Jahrgangsstufen l\xF6schen?");
        buttonNamed(w, q("Sch\xFClerInnen der ausgew\xE4hlten Jahrgangsstufen l\xF6schen"))->click();
        EXPECT_EQ(w.copy()->SchuelerZahl, 0);
    });
    EXPECT_EQ(plan().SchuelerZahl, 0) << "nothing taken over";
    EXPECT_EQ(dialogs.pending(), 0u);
}

// "Schülerdatei laden" adds the pupils of the chosen file to the copy, says how many, and makes
// the file the one the planner's menu command reloads.
TEST_F(PupilWindowTest, LoadingAPupilFileAddsItsPupilsAndRemembersTheFile)
{
    const std::filesystem::path file = std::filesystem::path(testing_support::fixturesDir()) / "planfile" / "pupil_file_export.txt";
    // The settings are shared by the whole program, so they are saved here and put back at the end
    // to keep the file out of other tests.
    const ProgramSettings saved = programState().Settings;
    // Emptied first, so that the later check can succeed only through this load.
    programState().Settings.Schuelerdatei.clear();
    pupil("Vorhanden", "7a");
    open([&](TSchuelerform& w) {
        dialogs.answerModal(kPupilFileDialogName, [&file](void* d) {
            static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString(file.string()));
            return int(QDialog::Accepted);
        });
        // The message counts the newly loaded pupils. With Vorhanden already there, the copy ends
        // up with 1 + 2 = 3.
        dialogs.answer(Button::Ok, "Es wurden 2 Sch\xFCler geladen.\r\nDoppelte Sch\xFCler Nr. #S0;1;");
        w.PupilFileButton->click();
        EXPECT_EQ(w.copy()->SchuelerZahl, 3) << dialogs.transcript();
        EXPECT_TRUE(w.StatusMemo->toPlainText().startsWith(q("Es sind bereits 3 Sch\xFClerInnen vorhanden!")));
    });
    // The file is remembered at once in the settings, although the window is closed without taking
    // over and the plan keeps its one pupil.
    EXPECT_EQ(programState().Settings.Schuelerdatei, SettingsTextFromPath(file));
    EXPECT_EQ(plan().SchuelerZahl, 1) << "nothing taken over";
    EXPECT_EQ(dialogs.pending(), 0u);
    programState().Settings = saved;
}

// Units 5 (teacher E, 7a) and 6 (teacher G, 7b) form the fixture's coupling.
TEST_F(PupilWindowTest, CouplingGroupsTakeDropsOfPupilsOfTheirClasses)
{
    const std::size_t a = pupil("Alt", "7a");
    const std::size_t b = pupil("Berg", "7b");
    // Berg gets no unit on purpose: a pupil of a class in the coupling but in none of its groups
    // must appear in the list of those not distributed.
    SetPupilInUnit(plan(), a, 5, true);
    open([&](TSchuelerform& w) {
        w.MainPages->setCurrentWidget(w.CouplingPage);
        w.showCoupling(plan().unit(5)->Kopplung);
        // Column 0 stands before the groups; column 1 belongs to unit 5 of 7a and column 2 to unit
        // 6 of 7b.
        ASSERT_EQ(w.GroupGrid->columnCount(), 3);
        EXPECT_EQ(w.GroupGrid->item(0, 1)->text(), q(FormatPupilName(*w.copy(), a, 3)));
        EXPECT_EQ(texts(w.NotDistributedList), QStringList{q(FormatPupilName(*w.copy(), b, 3))});
        EXPECT_EQ(w.CouplingUnitList->count(), 2);

        // Alt of 7a onto the group of 7b stays and is named.
        w.chooseGroupCell(0, 1, Qt::NoModifier);
        EXPECT_EQ(w.GroupGrid->item(0, 1)->background().color(), QColor(0, 255, 255));
        dialogs.answer(Button::Ok, "Folgende Sch\xFCler konnten nicht verschoben werden:");
        w.dropOnGroups(1, 2);
        EXPECT_TRUE(IsPupilInUnit(*w.copy(), a, 5));

        // Berg from the list into the group of 7b; Alt from its group back to the list.
        w.NotDistributedList->item(0)->setSelected(true);
        // The arguments are source and target column, and -1 on either side means the list instead
        // of a group.
        w.dropOnGroups(-1, 2);
        EXPECT_TRUE(IsPupilInUnit(*w.copy(), b, 6));
        w.chooseGroupCell(0, 1, Qt::NoModifier);
        w.dropOnGroups(1, -1);
        EXPECT_FALSE(IsPupilInUnit(*w.copy(), a, 5));
        // Berg has left the list for unit 6 and Alt has come back to it, so it holds exactly one
        // name.
        EXPECT_EQ(texts(w.NotDistributedList), QStringList{q(FormatPupilName(*w.copy(), a, 3))});
    });
    EXPECT_EQ(dialogs.pending(), 0u);
}

// Pupils dropped on a unit, taken out of it, and the bulk changes of the selected pupils.
TEST_F(PupilWindowTest, UnitsPageAndBulkChanges)
{
    const std::size_t a = pupil("Alt", "7a");
    const std::size_t b = pupil("Berg", "7a");
    open([&](TSchuelerform& w) {
        check(w.ClassList, "7a");
        TAuswahlMenge classes, all;
        FillSet(all);
        IncludeSetMember(1, classes);
        w.EditPages->setCurrentIndex(1);
        w.setUnitFilters(classes, all, all);
        // Pupil numbers are passed straight in, in place of a mouse drag. No unit has been chosen
        // before, so the list below also shows that the drop makes unit 3 the current one.
        w.dropPupilsOnUnit(3, {a, b});
        EXPECT_EQ(texts(w.UnitPupilList), (QStringList{"Alt Vor 7a", "Berg Vor 7a"}));
        EXPECT_TRUE(w.RemoveFromUnitButton->isEnabled());
        w.UnitPupilList->item(0)->setSelected(true);
        w.RemoveFromUnitButton->click();
        EXPECT_EQ(texts(w.UnitPupilList), QStringList{"Berg Vor 7a"});

        // The blank after the 1 keeps numbers such as 10 from matching. The bulk calls that follow
        // work on this selection.
        select(w.PupilList, QStringLiteral("1 "));
        w.bulkAssignToClassUnits();
        EXPECT_EQ(AssignedUnitLines(*w.copy(), a).size(), 5u) << "units 1..4 and the 7a unit of the coupling";
        // Undoes the bulk assignment completely, the unit of the coupling included.
        w.bulkRemoveFromAllUnits();
        EXPECT_TRUE(AssignedUnitLines(*w.copy(), a).empty());
        w.anonymise();
        // This line is Berg's, whom the test did not select. The number 2 and the class stay, and
        // the name gives way to a numbered one.
        EXPECT_EQ(w.PupilList->item(1)->text(), q("2 Sch\xFCler2 V. 7a"));
        // Alt was taken out of unit 3, put back by the bulk assignment and removed again, so the
        // recount finds Berg alone.
        w.recount(0);
        EXPECT_EQ(w.copy()->unit(3)->Schuelerzahl, 1);
    });
}
// The plans of the selected pupils into a file; a file that cannot be written is reported.
TEST_F(PupilWindowTest, PupilPlansGoToAFileOrSayWhyNot)
{
    pupil("Alt", "7a");
    SetPupilInUnit(plan(), 1, 1, true);
    place(1, 1, 1);
    testing_support::TempDir dir;
    // A copy of the layout: printing may save a layout's free text back into its file.
    const std::filesystem::path layoutFile = dir / "Klassenplan.ft";
    std::filesystem::copy_file(testing_support::examplesDir() + "/Klassenplan.ft", layoutFile);
    // Queues the three dialogs of one print run before starting it: the notice with the number of
    // pupils, the choice of the layout and the choice of the output file.
    auto printTo = [&](TSchuelerform& w, const std::filesystem::path& file) {
        dialogs.answer(Button::Ok, "Es werden die Pl\xE4ne von 1 Sch\xFCler(n) gedruckt.");
        dialogs.answerModal(kPupilLayoutDialogName, [layoutFile](void* d) {
            static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString(layoutFile.string()));
            return int(QDialog::Accepted);
        });
        dialogs.answerModal(kPupilOutputDialogName, [file](void* d) {
            static_cast<QFileDialog*>(d)->selectFile(QString::fromStdString(file.string()));
            return int(QDialog::Accepted);
        });
        // Index 2 sends the plans to a file, which is why an output dialog is expected.
        w.OutputChoice->setCurrentIndex(2);
        w.printPupilPlans(w.OutputChoice->currentIndex());
    };
    open([&](TSchuelerform& w) {
        check(w.ClassList, "7a");
        // One selected pupil matches the "1" in the queued notice.
        w.PupilList->item(0)->setSelected(true);
        printTo(w, dir / "plaene.html");
        EXPECT_TRUE(std::filesystem::exists(dir / "plaene.html"));
        const std::optional<std::string> text = platform::readWholeFile(dir / "plaene.html", 1u << 20);
        ASSERT_TRUE(text.has_value());
        EXPECT_NE(text->find("<"), std::string::npos) << "written as HTML";
    });
    EXPECT_EQ(dialogs.pending(), 0u);

    // A folder that is not there: the reason comes back in German and nothing is left behind.
    tdruckformat2 layout;
    // The second half bypasses the window and calls the writer directly, so its error text can be
    // compared. The layout has to load first, otherwise the failure would not be about the target
    // folder.
    ASSERT_TRUE(LoadPrintLayout(plan(), layout, layoutFile));
    const std::string missing = (dir / "fehlt" / "plaene.html").string();
    const std::string error = WriteLayoutTextFile(plan(), layout, "Klassenplan.ft", missing);
    // Searching backwards from position 0 tests whether the message starts with this text. The
    // reason that follows comes from the failed write and is left open.
    EXPECT_EQ(error.rfind("Die Datei " + missing + " konnte nicht geschrieben werden: ", 0), 0u) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "fehlt"));
}

// Looked at and closed: every page shown, every pupil, unit and coupling chosen, the window
// closed with Esc asks nothing and leaves the plan as it was.
TEST_F(PupilWindowTest, OpeningPagingAndEscapeAskNothing)
{
    const std::size_t a = pupil("Alt", "7a");
    const std::size_t b = pupil("Berg", "7b");
    SetPupilInUnit(plan(), a, 1, true);
    SetPupilInUnit(plan(), b, 2, true);
    const auto before = testing_support::CopyOf(plan());
    // Set inside the callback, because a window that never opened would also return false, ask
    // nothing and leave the plan alone.
    bool shown = false;
    EXPECT_FALSE(open([&](TSchuelerform& w) {
        shown = true;
        check(w.ClassList, "7a");
        check(w.ClassList, "7b");
        for (int page = 0; page < w.MainPages->count(); ++page) {
            w.MainPages->setCurrentIndex(page);
            for (int inner = 0; inner < w.EditPages->count(); ++inner) {
                w.EditPages->setCurrentIndex(inner);
                // Runs the events still waiting, so that a delayed reaction to the page change
                // happens while the window is open and could still mark it as changed.
                QApplication::processEvents();
                // These lists react to a new current row, and that reaction alone must not count
                // as an edit.
                for (QListWidget* list : {w.PupilList, w.UnitList, w.MatrixUnitList, w.CouplingUnitList})
                    for (int row = 0; row < list->count(); ++row) {
                        list->setCurrentRow(row);
                        QApplication::processEvents();
                    }
            }
        }
        // No answer is queued for Esc here, since an unchanged copy has nothing to ask about.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&w, &esc);
        EXPECT_FALSE(w.isVisible()) << "Esc closes the window";
    }));
    EXPECT_TRUE(shown);
    EXPECT_EQ(dialogs.transcript(), "");
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
}

} // namespace
} // namespace distribution_testing
