/*
 * Checks that lessons in couplings change teachers in a working copy first and reach the plan when
 * the change is taken over. The fixture adds two couplings of one subject, and open() queues a
 * handler that lets a test act on the modal window and then clicks take-over or cancel. Drops,
 * marks and the swap are checked against both the copy and the plan. The last two tests reach the
 * window embedded in a host widget and through the base data editor's hook. The chosen subjects
 * are shared state outside the window.
 */
#include "distribution/qt_teachers_in_couplings_window.h"

#include "distribution_fixture.h"

#include "basedata/unit_dialog_hooks.h"
#include "planviews/qt_week_plan_grid.h"
#include "plandata/form_messages.h"
#include "platform/form_registry.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QMimeData>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <functional>

namespace distribution_testing {
namespace {

using platform::Button;

class TeachersInCouplingsWindowTest : public DistributionTest {
protected:
    void SetUp() override
    {
        // Has to run first, because the lines below use the plan and its teachers E and G.
        DistributionTest::SetUp();
        // Two art couplings: E in 7a with G in 7b, and G in 7c with H in 7d.
        sp = f.subject("Ku");
        h = f.teacher("H");
        const std::size_t k7c = f.klasse("7c", 7), k7d = f.klasse("7d", 7);
        // G stands in both couplings, so the table has three teacher columns for four lessons, and
        // each row has one empty cell: H in the first, E in the second.
        f.couple({f.unit(teacherNamed("E"), 1, sp, 2), f.unit(teacherNamed("G"), 2, sp, 2)});
        f.couple({f.unit(teacherNamed("G"), k7c, sp, 2), f.unit(h, k7d, sp, 2)});
        // Runs after both couplings exist. The tests take unit numbers from the window's table and
        // not from the earlier fixture calls, whose order may no longer hold.
        ReorderUnitsByCoupling(plan());
    }
    std::size_t subjectNamed(const char* name)
    {
        for (std::size_t s = 1; s <= plan().FaecherZahl; ++s)
            if (plan().subject(s)->Kuerzel.view() == name)
                return s;
        return 0;
    }
    // Compares the short name exactly, with numbers starting at 1; 0 means that no teacher has
    // this name.
    std::size_t teacherNamed(const char* name)
    {
        for (std::size_t t = 1; t <= plan().LehrerZahl; ++t)
            if (plan().teacher(t)->Kuerzel.view() == name)
                return t;
        return 0;
    }
    // Holds just the subject added in SetUp, which both couplings share.
    TAuswahlMenge artOnly() const
    {
        TAuswahlMenge set{};
        IncludeSetMember(sp, set);
        return set;
    }
    TAuswahlMenge allClasses() const
    {
        // Members are class numbers. The bound is written out, so a fifth class in the fixture
        // would not be included.
        TAuswahlMenge set{};
        for (std::size_t k = 1; k <= 4; ++k)
            IncludeSetMember(k, set);
        return set;
    }
    // Opens the modal window on the chosen subjects; the user acts, then the window closes
    // with the take-over when `takeOver`, else with cancel.
    bool open(const TAuswahlMenge& subjects, std::function<void(TLKoppform&)> user, bool takeOver)
    {
        // The handler runs later, inside the call below, so it takes its own copies of the action
        // and the flag.
        dialogs.answerModal(kTeachersInCouplingsName, [user, takeOver](void* w) {
            auto& window = *static_cast<TLKoppform*>(w);
            window.show();
            // Lets Qt deal with the pending show and layout events before the test reads positions
            // or visibility.
            QApplication::processEvents();
            user(window);
            (takeOver ? window.UebernehmenButton : window.AbbrechenButton)->click();
            return window.result();
        });
        // The handler's result ends the modal window here; the returned value is true when the
        // changes were taken over.
        return EditTeachersInCouplings(plan(), subjects, allClasses());
    }
    // The grid has a label column in front, so table column 0 is grid column 1. The inverse step,
    // minus 1, is needed wherever cellUnits is read.
    int columnOf(const TLKoppform& w, const char* teacher) { return w.table().columnOf(teacherNamed(teacher)) + 1; }

    std::size_t sp = 0, h = 0;
};

// One row means the title row alone, as without subjects there are no couplings to list.
TEST_F(TeachersInCouplingsWindowTest, WithoutSubjectsTheWindowAsksForThem)
{
    open(TAuswahlMenge{}, [&](TLKoppform& w) {
        EXPECT_EQ(w.HinweisLabel->text(), QString::fromUtf8("Bitte Fächer auswählen"));
        EXPECT_EQ(w.LKoppgrid->rowCount(), 1);
        EXPECT_TRUE(w.ChoicePanel->isVisible());
        EXPECT_TRUE(w.SymbolCheck->isChecked());
        EXPECT_FALSE(w.TauschenButton->isEnabled());
    }, false);
}

// Tries a taken cell, a cell in another row and an empty cell of the same row. Just the last
// changes something, and at first just in the copy.
TEST_F(TeachersInCouplingsWindowTest, MovingALessonByDropChangesOnlyTheCopyUntilTakenOver)
{
    const std::size_t e = teacherNamed("E");
    std::size_t moved = 0;
    const bool taken = open(artOnly(), [&](TLKoppform& w) {
        ASSERT_EQ(w.LKoppgrid->rowCount(), 3) << "two couplings under the title row";
        ASSERT_EQ(w.table().teachers.size(), 3u) << "E, G and H";
        EXPECT_EQ(w.LKoppgrid->item(0, columnOf(w, "H"))->text(), QStringLiteral("H"));
        EXPECT_NE(w.weekTableUnit(), 0u);
        EXPECT_TRUE(w.Lehrerplan->isVisibleTo(&w));
        const int eColumn = columnOf(w, "E"), gColumn = columnOf(w, "G"), hColumn = columnOf(w, "H");
        // The title row and the label column shift both indices: grid row 1 is rows[0], and grid
        // column 1 is cellUnits[0].
        moved = w.table().rows[0].cellUnits[static_cast<std::size_t>(eColumn - 1)];
        // Onto a taken cell: the swap function is meant.
        dialogs.answer(Button::Ok, "Bitte hierf\xFCr die Tauschfunktion verwenden");
        w.dropCell(1, eColumn, 1, gColumn);
        // Into another row: nothing happens.
        w.dropCell(1, eColumn, 2, hColumn);
        // Checked after both refused drops, so that a change made by either of them would show
        // here.
        EXPECT_FALSE(w.changed());
        // Onto H's empty cell: E's lesson goes to H in the copy.
        w.dropCell(1, eColumn, 1, hColumn);
        EXPECT_TRUE(w.changed());
        EXPECT_EQ(w.working().unit(moved)->Lehrer, h);
        EXPECT_EQ(plan().unit(moved)->Lehrer, e) << "the plan waits for the take-over";
    }, true);
    EXPECT_TRUE(taken);
    // Taking over gives the plan the same teacher that the copy already had.
    EXPECT_EQ(plan().unit(moved)->Lehrer, h);
}

// The mouse's drop lands on the cell under it and moves the lesson once the drop has ended.
TEST_F(TeachersInCouplingsWindowTest, ADropOnTheTableMovesTheDraggedLesson)
{
    open(artOnly(), [&](TLKoppform& w) {
        const int eColumn = columnOf(w, "E"), hColumn = columnOf(w, "H");
        const std::size_t moved = w.table().rows[0].cellUnits[static_cast<std::size_t>(eColumn - 1)];
        QMimeData data;
        // The dragged cell travels as text, row and column parted by a blank: "1 1" for the first
        // lesson if E has grid column 1.
        data.setData(QStringLiteral("application/x-korva-lkopp-cell"), QByteArray("1 ") + QByteArray::number(eColumn));
        QWidget* viewport = w.LKoppgrid->viewport();
        // visualItemRect() is in viewport coordinates, so the events are sent to the viewport and
        // not to the table.
        const QPointF at = w.LKoppgrid->visualItemRect(w.LKoppgrid->item(1, hColumn)).center();
        // Qt's drag protocol has the enter event before the drop, so it is sent first here too.
        QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_FALSE(w.changed()) << "the table is rebuilt after the drop, not inside it";
        // The move waits in the event queue; running the queue carries it out.
        QApplication::processEvents();
        EXPECT_TRUE(w.changed());
        EXPECT_EQ(w.working().unit(moved)->Lehrer, h);
    }, false);
}

TEST_F(TeachersInCouplingsWindowTest, MarkingTwoLessonsSwapsTheirTeachersAndCancelKeepsThePlan)
{
    std::size_t first = 0, second = 0;
    const std::size_t e = teacherNamed("E");
    open(artOnly(), [&](TLKoppform& w) {
        const int eColumn = columnOf(w, "E"), hColumn = columnOf(w, "H");
        // The click chooses the cell to which the mark command then applies, so each mark needs
        // its own click first.
        w.cellClicked(1, eColumn);
        EXPECT_TRUE(w.MarkierenButton->isEnabled());
        w.markCommand();
        EXPECT_EQ(w.MarkierenButton->text(), QString::fromUtf8("Markierung löschen"));
        EXPECT_TRUE(w.LKoppgrid->item(1, eColumn)->data(Qt::UserRole).toBool()) << "the marked lesson is framed";
        // A swap needs two marks; with one the button stays off.
        EXPECT_FALSE(w.TauschenButton->isEnabled());
        // Row 2 is the second coupling, where H teaches; the swap thus reaches across two
        // couplings, which a drop does not.
        w.cellClicked(2, hColumn);
        w.markCommand();
        EXPECT_TRUE(w.TauschenButton->isEnabled());
        first = w.table().rows[0].cellUnits[static_cast<std::size_t>(eColumn - 1)];
        second = w.table().rows[1].cellUnits[static_cast<std::size_t>(hColumn - 1)];
        w.swapCommand();
        EXPECT_EQ(w.working().unit(first)->Lehrer, h);
        EXPECT_EQ(w.working().unit(second)->Lehrer, e);
        // The swap uses up the marks, which is why the button is off again.
        EXPECT_TRUE(IsSetEmpty(w.marks()));
        EXPECT_FALSE(w.TauschenButton->isEnabled());
        // A click on the label column hides both plans.
        w.cellClicked(1, 0);
        EXPECT_FALSE(w.Lehrerplan->isVisibleTo(&w));
        EXPECT_FALSE(w.MarkierenButton->isEnabled());
    }, false);
    // The window was cancelled, so the plan keeps both teachers although the copy had swapped
    // them.
    EXPECT_EQ(plan().unit(first)->Lehrer, e);
    EXPECT_EQ(plan().unit(second)->Lehrer, h);
}

TEST_F(TeachersInCouplingsWindowTest, SevenSubjectsAreRefusedAndTheTableStays)
{
    open(artOnly(), [&](TLKoppform& w) {
        const int rows = w.LKoppgrid->rowCount();
        // Subjects 1 to 7 are seven members by themselves, one above the limit, whatever the set
        // held before.
        for (std::size_t s = 1; s <= 7; ++s)
            IncludeSetMember(s, SharedCouplingSubjects());
        // The literal is split because a hex escape takes in all hex digits that follow, and the c
        // of the next part is one.
        dialogs.answer(Button::Ok, "Es d\xFCrfen maximal 6 F\xE4" "cher ausgew\xE4hlt werden.");
        w.rebuildTable();
        EXPECT_EQ(w.LKoppgrid->rowCount(), rows);
        // The week table follows the morning setting.
        const int columns = w.Wochentabelle->columnCount();
        // Starts from the cleared box, so that ticking it below is a real change; Qt emits toggled
        // just when the state changes.
        w.NurVormittagCheck->setChecked(false);
        // Back to one subject, so that a rebuild is not refused for the seven chosen above.
        SharedCouplingSubjects() = artOnly();
        w.NurVormittagCheck->setChecked(true);
        EXPECT_LT(w.Wochentabelle->columnCount(), columns);
    }, false);
}

TEST_F(TeachersInCouplingsWindowTest, EmbeddedItWaitsForChangesAndAnswersItsMessages)
{
    QWidget host;
    // Embedded, the window comes back as a pointer at once and needs no scripted modal answer; the
    // subjects are chosen by the host, so the choice panel is hidden.
    TLKoppform* w = ShowTeachersInCouplings(plan(), &host, 1, TAuswahlMenge{}, allClasses(), false, false);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->ChoicePanel->isVisibleTo(w));
    EXPECT_FALSE(w->AbbrechenButton->isVisibleTo(w));
    EXPECT_EQ(w->UebernehmenButton->text(), QString::fromUtf8("Änderungen übernehmen"));
    EXPECT_FALSE(w->UebernehmenButton->isEnabled());
    EXPECT_EQ(w->LKoppgrid->rowCount(), 1);
    // The host chose sports and tells the window.
    SharedCouplingSubjects() = artOnly();
    // Handed to the window directly. The shared subjects must be set before it, because the window
    // reads them when it rebuilds its table.
    platform::FormMessage message{MsgLKopp, 1, 0, 0};
    w->formMessage(message);
    EXPECT_EQ(w->LKoppgrid->rowCount(), 3);
    w->dropCell(1, columnOf(*w, "E"), 1, columnOf(*w, "H"));
    EXPECT_TRUE(w->UebernehmenButton->isEnabled());
    w->takeOverCommand();
    // Taking over leaves the embedded window open, and the button waits for the next change.
    EXPECT_FALSE(w->UebernehmenButton->isEnabled());
    EXPECT_FALSE(w->changed());
    // With 2 in place of 1 the call opens no window, so there is nothing more to delete.
    EXPECT_EQ(ShowTeachersInCouplings(plan(), &host, 2, TAuswahlMenge{}, allClasses(), false, false), nullptr);
    // Deleted while the host still lives; a Qt child takes itself off its parent's list, so it is
    // not deleted twice.
    delete w;
}

TEST_F(TeachersInCouplingsWindowTest, TheBaseDataEditorReachesTheWindowThroughItsHook)
{
    // The hooks are global. They are emptied first, so that the check below can be met just by the
    // installation, and restored at the end for other tests.
    const UnitDialogHooks before = SetUnitDialogHooks(UnitDialogHooks{});
    InstallTeachersInCouplingsWindow();
    ASSERT_NE(unitDialogHooks().teachersInCouplings, nullptr);
    dialogs.answerModal(kTeachersInCouplingsName, [](void* w) {
        auto& window = *static_cast<TLKoppform*>(w);
        EXPECT_EQ(window.HinweisLabel->text(), QString::fromUtf8("Bitte Fächer auswählen"));
        window.AbbrechenButton->click();
        return window.result();
    });
    // Cancelling counts as no change, so the hook answers false.
    EXPECT_FALSE(unitDialogHooks().teachersInCouplings(plan()));
    SetUnitDialogHooks(before);
}

} // namespace
} // namespace distribution_testing
