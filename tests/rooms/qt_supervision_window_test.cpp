/*
 * Plays the user of the supervision window and checks the result both in the plan and on screen. A
 * test prepares duties, lessons or standby hours in the plan `p` from the fixture, builds a
 * TAufform over that same `p`, and then drives its grids, lists and buttons. Modal pickers and
 * message boxes are answered from a script, so an answer has to be queued before the call that
 * opens the dialog. Where a test changes `p` directly while the window exists, it refreshes or
 * reselects before it relies on what the window shows.
 */
#include "rooms/qt_supervision_window.h"
#include "rooms/qt_supervision_pickers.h"

#include "rooms/presence_hours.h"
#include "rooms/presence_lists.h"
#include "rooms/supervision_pickers_logic.h"

#include "planfile/plan_loading.h"
#include "plandata/entity_texts.h"
#include "plandata/week_grid.h"

#include "platform/qt_text.h"

#include "support/scripted_dialogs.h"

#include "supervision_fixture.h"
#include "support/test_paths.h"

#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

using namespace supervision_testing;

namespace {

// The picker as the user plays it: choose the line of `teacher` (0 "(keine Lehrkraft)") and
// press OK; a refusal is answered by cancelling.
int pickTeacher(void* w, std::size_t teacher)
{
    // The script hands over the open window as an untyped pointer. The cast holds only because
    // this function is queued under kTeacherPickerName.
    auto& picker = *static_cast<Tauflform*>(w);
    // List lines are not teacher numbers, so PickerLineOf looks up the line that stands for the
    // teacher.
    picker.List->setCurrentRow(static_cast<int>(PickerLineOf(picker.lines(), teacher)));
    return picker.Commit() ? QDialog::Accepted : QDialog::Rejected;
}

// Joins the school of the base fixture with a script of dialog answers. A test takes its duties
// through the fixture's duty(place, break, day, teacher), which returns the duty's number; without
// the fourth argument the duty has no teacher.
class SupervisionWindow : public SupervisionSchool {
protected:
    // The grid cell of the duty: its column and the row of its place.
    std::pair<int, int> cellOf(const TAufform& w, std::size_t d) const
    {
        // Grid column 0 lies before the duty columns and rows 0 and 1 lie above the places. The
        // first entry of BuildDutyGridColumns is therefore grid column 1, and place 1 is row 2. A
        // duty at place 2 in the first column gives {1, 3}, in the order column, row.
        const TAufsicht& a = p.Aufsichten[d];
        const std::vector<DutyGridColumn> columns = BuildDutyGridColumns(p);
        for (std::size_t c = 0; c < columns.size(); ++c)
            if (columns[c].time == a.Zeit && static_cast<int>(columns[c].day) == p.SlotTag[a.Slot])
                return {static_cast<int>(c + 1), a.Ort + 1};
        // ADD_FAILURE is used because the fatal ASSERT macros cannot stand in a function that
        // returns a value. The test goes on with {0, 0}, which is no place's cell.
        ADD_FAILURE() << "no cell for duty " << d;
        (void)w;
        return {0, 0};
    }
    testing_support::ScriptedDialogs dialogs;
};

} // namespace

// Three runs of the same teacher search on one cell: a choice that is accepted, one that is
// refused at OK, and one that clears the duty. The selected cell stays the same throughout, so
// SearchTeacher works on duty `d` each time.
TEST_F(SupervisionWindow, PickingATeacherInTheGridAndARefusalThatKeepsTheOldOne)
{
    const std::size_t d = duty(1, 1, 2);
    const std::size_t other = duty(2, 1, 2);
    TAufform w(nullptr, p);
    w.Pages->setCurrentIndex(TAufform::PageGrid);
    const auto [col, row] = cellOf(w, d);
    w.SelectGridCell(col, row);
    EXPECT_EQ(w.CurrentCellDuty(), d);
    EXPECT_TRUE(w.ProposalButton->isEnabled());

    // SearchTeacher returns only after the picker has closed, and this answer runs while it is
    // open. The expectations below it therefore see the finished assignment.
    dialogs.answerModal(kTeacherPickerName, [](void* picker) { return pickTeacher(picker, 3); });
    w.SearchTeacher();
    EXPECT_EQ(p.Aufsichten[d].Lehrer, 3);
    EXPECT_EQ(w.DutyGrid->item(row, col)->text(), QStringLiteral("BAU"));

    // While the picker is open SCH takes the other place in the same break, so the choice of SCH
    // is refused: the warning comes, the picker stays open and BAU keeps the duty.
    dialogs.answer(platform::Button::Ok, "Lehrkraft passt nicht.");
    dialogs.answerModal(kTeacherPickerName, [this, other](void* window) {
        auto& picker = *static_cast<Tauflform*>(window);
        picker.List->setCurrentRow(static_cast<int>(PickerLineOf(picker.lines(), 2)));
        // The clash is made after the line of SCH has been chosen, so only Commit can find it.
        // Assigning before SearchTeacher would test the building of the picker's list instead.
        EXPECT_TRUE(AssignSupervision(p, other, 2));
        EXPECT_FALSE(picker.Commit());
        return int{QDialog::Rejected};
    });
    w.SearchTeacher();
    EXPECT_EQ(p.Aufsichten[d].Lehrer, 3);
    // An assignment is held twice, as the teacher in the duty and as the duty in the teacher's own
    // list. Both sides must still agree after the refusal.
    EXPECT_EQ(p.Lehrer[3]->Aufsichten[1], d);

    // "(keine Lehrkraft)" with OK takes the teacher away.
    dialogs.answerModal(kTeacherPickerName, [](void* picker) { return pickTeacher(picker, 0); });
    w.SearchTeacher();
    EXPECT_EQ(p.Aufsichten[d].Lehrer, 0);
    // A null QString compares equal to an empty one, so this holds whether the cell's text is null
    // or just empty.
    EXPECT_EQ(w.DutyGrid->item(row, col)->text(), QString());
}

// Row 0 of the duty grid names each day once, over the columns of its breaks, and the name
// fits over them; a click on a place's cell below still reaches that column's duty.
TEST_F(SupervisionWindow, TheDutyGridNamesEachDayOnceOverItsBreaks)
{
    // Monday and Tuesday with both breaks, Wednesday with one: a day over two columns and a
    // day over one.
    for (std::size_t day : {1, 2})
        for (std::uint16_t time : {1, 2})
            duty(1, time, day);
    // Each of the five duties has its own pair of day and break, which gives five columns: two for
    // Monday, two for Tuesday, one for Wednesday. This last duty is at place 2, so its cell is
    // column 5, row 3.
    const std::size_t d = duty(2, 2, 3);
    TAufform w(nullptr, p);
    w.Pages->setCurrentIndex(TAufform::PageGrid);
    w.show();
    const std::vector<DutyGridColumn> columns = BuildDutyGridColumns(p);
    ASSERT_EQ(columns.size(), 5u);
    int named = 0;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int col = static_cast<int>(c + 1);
        // QTableWidget returns null for a cell that never got an item. Columns covered by a day's
        // span may be such cells, and they count as empty here.
        const QString text = w.DutyGrid->item(0, col) ? w.DutyGrid->item(0, col)->text() : QString();
        // A column with the same day as its left neighbour must not repeat the name. This relies
        // on the columns of one day lying side by side.
        if (c > 0 && columns[c].day == columns[c - 1].day) {
            EXPECT_TRUE(text.isEmpty()) << col;
            continue;
        }
        ++named;
        int span = 1;
        // Counts how many columns the day covers. For Monday at c = 0 the next column matches and
        // the one after does not, so span is 2; for Wednesday at c = 4 the size check ends the
        // loop at once and span stays 1.
        while (c + span < columns.size() && columns[c + span].day == columns[c].day)
            ++span;
        EXPECT_EQ(platform::fromQString(text), DutyGridColumnDayName(p, columns[c])) << col;
        EXPECT_EQ(w.DutyGrid->columnSpan(0, col), span) << col;
        int over = 0;
        for (int k = col; k < col + span; ++k)
            over += w.DutyGrid->columnWidth(k);
        // The name may be wider than a single break column; what counts is the summed width of the
        // columns it spans.
        EXPECT_GE(over, w.DutyGrid->fontMetrics().horizontalAdvance(text)) << col;
    }
    EXPECT_EQ(named, 3);
    const auto [col, row] = cellOf(w, d);
    w.SelectGridCell(col, row);
    EXPECT_EQ(w.CurrentCellDuty(), d);
}

// Every page scrolls inside the window, so that the window's least height is far below that
// of its tallest page, the standby hours.
TEST_F(SupervisionWindow, ThePagesScrollInsideTheWindow)
{
    TAufform w(nullptr, p);
    int tallest = 0;
    for (int page = 0; page < w.Pages->count(); ++page)
        if (auto* scroll = qobject_cast<QScrollArea*>(w.Pages->widget(page)); scroll && scroll->widget())
            tallest = std::max(tallest, scroll->widget()->minimumSizeHint().height());
        else
            ADD_FAILURE() << "page " << page << " does not scroll";
    // Gives the next check its meaning: were no page taller than 600, the window could stay below
    // that height without any scrolling.
    EXPECT_GT(tallest, 600);
    EXPECT_LT(w.minimumSizeHint().height(), 600);
}

// Typing into a cell without a duty makes the duty first and then looks for the teacher. The test
// follows the number of duties through a known name, an empty name and an unknown name.
TEST_F(SupervisionWindow, TypedShortNamesAndAnUnknownOneThatLeavesNoDuty)
{
    duty(1, 1, 1, 1);
    TAufform w(nullptr, p);
    w.Pages->setCurrentIndex(TAufform::PageGrid);
    const auto [col, row] = cellOf(w, 1);
    // One row further down is the next place in the same column, here row 3 instead of row 2.
    w.SelectGridCell(col, row + 1); // Halle, same break: no duty yet
    // SCH has no lesson that day: the rule asks, and Yes gives the duty all the same.
    dialogs.answer(platform::Button::Yes, "SCH hat vorher und nachher keinen Unterricht");
    w.TypeShortName("SCH");
    // The new duty gets the next number, 2. The check is fatal because the lines below read
    // Aufsichten[2].
    ASSERT_EQ(p.AufsichtenZahl, 2);
    EXPECT_EQ(p.Aufsichten[2].Lehrer, 2);
    EXPECT_EQ(p.Aufsichten[2].Ort, 2);

    // An empty name takes the teacher away but leaves duty 2 in the plan, which is why it has to
    // be deleted before the next case can start from an empty cell.
    w.TypeShortName("");
    EXPECT_EQ(p.Aufsichten[2].Lehrer, 0);

    // A name nobody has opens the picker; left without a teacher, a duty made for it goes again.
    DeleteSupervisionDuty(p, 2, nullptr);
    // The duty was deleted in the plan and not through the window, so the grid has to be rebuilt
    // before the cell is selected again.
    w.RefreshDutyGrid();
    w.SelectGridCell(col, row + 1);
    dialogs.answerModal(kTeacherPickerName, [](void*) { return int{QDialog::Rejected}; });
    w.TypeShortName("XYZ");
    // Back to the one duty from the start: the duty made for the typed name does not outlive the
    // cancelled picker.
    EXPECT_EQ(p.AufsichtenZahl, 1);
}

// Duties 1 and 2 lie in the first break on Monday at two places, duty 3 in the second break. That
// separates filling one break from the proposal that goes on to whatever is still open.
TEST_F(SupervisionWindow, ProposalsFillOpenDutiesUntilNoneIsLeft)
{
    duty(1, 1, 1);
    duty(2, 1, 1);
    duty(1, 2, 1);
    TAufform w(nullptr, p);
    w.Pages->setCurrentIndex(TAufform::PageGrid);
    // Column 1 is Monday's first break and row 2 is place 1, so duty 1 is selected.
    // FillCurrentBreak fills duty 2 as well, because it works on the whole break and not on the
    // one cell.
    w.SelectGridCell(1, 2);
    w.FillCurrentBreak();
    EXPECT_NE(p.Aufsichten[1].Lehrer, 0);
    EXPECT_NE(p.Aufsichten[2].Lehrer, 0);
    EXPECT_NE(p.Aufsichten[1].Lehrer, p.Aufsichten[2].Lehrer) << "one duty per teacher and break";
    EXPECT_EQ(p.Aufsichten[3].Lehrer, 0) << "another break";

    // The selection is still in the first break, yet the proposal reaches duty 3 in the second
    // one.
    w.NextProposal();
    EXPECT_NE(p.Aufsichten[3].Lehrer, 0);
    EXPECT_TRUE(w.StatusHint->text().isEmpty());
    EXPECT_FALSE(w.ProposalButton->isEnabled());
    EXPECT_EQ(w.StatusOpen->text().left(2), QStringLiteral("0 "));
    w.NextProposal();
    // Umlauts are written as single bytes and converted by platform::toQString. A \x escape runs
    // on through following hex digits; this one ends because h is not one. A letter from a to f
    // after it would need a split literal.
    EXPECT_EQ(w.StatusHint->text(), platform::toQString("Kein Vorschlag ausf\xFChrbar"));
}

// The two ways of swapping undo each other: duties a and b start with teachers 2 and 3, have 3 and
// 2 after the swap by marks, and are back at 2 and 3 after the double click in the side list.
TEST_F(SupervisionWindow, SwappingTwoDutiesByMarksAndFromTheSideList)
{
    const std::size_t a = duty(1, 1, 2, 2);
    const std::size_t b = duty(1, 1, 3, 3);
    const std::size_t c = duty(1, 1, 4, 1);
    TAufform w(nullptr, p);
    w.Pages->setCurrentIndex(TAufform::PageGrid);
    // The marks are a set held by the window and changed in place through dutyMarks(). A swap
    // needs exactly two members, so the third has to be taken out before anything happens.
    for (std::size_t d : {a, b, c})
        IncludeSetMember(d, w.dutyMarks());
    w.SwapMarkedTeachers();
    EXPECT_EQ(p.Aufsichten[a].Lehrer, 2) << "three marked duties: nothing happens";
    ExcludeSetMember(c, w.dutyMarks());
    w.SwapMarkedTeachers();
    EXPECT_EQ(p.Aufsichten[a].Lehrer, 3);
    EXPECT_EQ(p.Aufsichten[b].Lehrer, 2);

    const auto [col, row] = cellOf(w, a);
    w.SelectGridCell(col, row);
    w.SetSideListMode(DutySideList::Swaps);
    // The prefix is exactly 16 characters long with its trailing space. What follows it depends on
    // the selected duty and is not compared.
    EXPECT_EQ(w.SideCaption->text().left(16), platform::toQString("Tauschm\xF6gl. f\xFCr "));
    EXPECT_EQ(w.SideListBox->item(0)->text(), QStringLiteral(" --- "));
    // The double click rebuilds the list, so the line is found first.
    const std::vector<std::size_t>& listed = w.sideList().numbers;
    // Entry 0 belongs to the line " --- " and stands for no duty, so the search starts behind it.
    // The entries run parallel to the lines of the list box, which makes the distance from begin()
    // the line to click.
    const auto at = std::find(listed.begin() + 1, listed.end(), b);
    ASSERT_NE(at, listed.end()) << "SCH and BAU may swap their duties";
    w.SideListDoubleClick(static_cast<int>(at - listed.begin()));
    EXPECT_EQ(p.Aufsichten[a].Lehrer, 2);
    EXPECT_EQ(p.Aufsichten[b].Lehrer, 3);

    // Removing the duty asks first; No keeps it.
    dialogs.answer(platform::Button::No, "wirklich aus der Aufsichtenliste");
    // The cell of duty a is still the selected one, so both questions are about that duty.
    w.RemoveCellDuty();
    EXPECT_EQ(p.AufsichtenZahl, 3);
    dialogs.answer(platform::Button::Yes, "wirklich aus der Aufsichtenliste");
    w.RemoveCellDuty();
    EXPECT_EQ(p.AufsichtenZahl, 2);
}

// Delete on a duty cell takes the duty's teacher away and opens the cell for a new name; on a
// cell without a duty it changes nothing.
TEST_F(SupervisionWindow, DeleteOnADutyCellTakesItsTeacherAway)
{
    const std::size_t a = duty(1, 1, 2, 2);
    const std::size_t b = duty(2, 1, 2, 3);
    TAufform w(nullptr, p);
    w.show();
    w.Pages->setCurrentIndex(TAufform::PageGrid);
    const auto press = [&](int col, int row) {
        // The key goes to Qt's current cell while the window keeps its own selection, so both are
        // set. Mind the order: setCurrentCell takes row before column, SelectGridCell column
        // before row.
        w.DutyGrid->setCurrentCell(row, col);
        w.SelectGridCell(col, row);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, so the event may live on the
        // stack. processEvents then lets queued work finish before the expectations look.
        QApplication::sendEvent(w.DutyGrid, &del);
        QApplication::processEvents();
    };
    const auto [col, row] = cellOf(w, a);
    ASSERT_EQ(w.DutyGrid->item(row, col)->text(), QStringLiteral("SCH"));
    press(col, row);
    EXPECT_EQ(p.Aufsichten[a].Lehrer, 0);
    EXPECT_EQ(p.Lehrer[2]->Aufsichten[1], 0u) << "the teacher's own list lets the duty go too";
    EXPECT_EQ(p.AufsichtenZahl, 2) << "the duty itself stays, without teacher";
    EXPECT_EQ(w.DutyGrid->item(row, col)->text(), QString());
    bool editing = false;
    // An open cell editor is a child of the grid's viewport. Visible and empty together mean that
    // the cell waits for a name and does not offer the old one.
    for (QLineEdit* edit : w.DutyGrid->viewport()->findChildren<QLineEdit*>())
        editing = editing || (edit->isVisible() && edit->text().isEmpty());
    EXPECT_TRUE(editing) << "the cell is open for a new name";
    EXPECT_EQ(p.Aufsichten[b].Lehrer, 3) << "the other place keeps its teacher";
    // Leaving the cell empty commits nothing more.
    w.DutyGrid->setCurrentCell(0, 0);
    QApplication::processEvents();
    EXPECT_EQ(p.Aufsichten[a].Lehrer, 0);
    EXPECT_EQ(p.AufsichtenZahl, 2);
    EXPECT_EQ(dialogs.pending(), 0u);
}

// A click on a swap line shows the other duty's teacher with the duty he would give up and the
// one he would take marked; the first line shows the cell duty's teacher. Nothing changes.
TEST_F(SupervisionWindow, ASwapLineShowsThePlanWithBothDutiesMarked)
{
    // SCH has the duty on Tuesday and BAU the one on Wednesday, both at the same place and break.
    // From the cell of `a`, the swap line for `b` therefore shows BAU giving up `b` and taking
    // `a`.
    const std::size_t a = duty(1, 1, 2, 2);
    const std::size_t b = duty(1, 1, 3, 3);
    TAufform w(nullptr, p);
    w.Pages->setCurrentIndex(TAufform::PageGrid);
    const auto [col, row] = cellOf(w, a);
    w.SelectGridCell(col, row);
    w.SetSideListMode(DutySideList::Swaps);
    const std::vector<std::size_t>& listed = w.sideList().numbers;
    const auto at = std::find(listed.begin() + 1, listed.end(), b);
    ASSERT_NE(at, listed.end()) << "SCH and BAU may swap their duties";
    // The frame colour of the plan's label for the duty; 0 when it has none.
    const auto frameOf = [&](std::size_t d) -> Color {
        // Labels count from 1 to LabelCount() inclusive. A duty is recognised by its slot and its
        // position relative to it, and a label with frame width 0 counts as unmarked whatever its
        // colour.
        for (int i = 1; i <= w.DutyPlan->LabelCount(); ++i) {
            const taufsichtp& label = w.DutyPlan->Label(i);
            if (label.slot == p.Aufsichten[d].Slot && label.position == p.Aufsichten[d].Lage && label.look.frameWidth > 0)
                return label.look.frameColor;
        }
        return 0;
    };
    w.SideListClick(static_cast<int>(at - listed.begin()));
    // The window is never shown in this test, so isVisible() would be false. isVisibleTo asks
    // whether the plan would appear if the window did.
    EXPECT_TRUE(w.DutyPlan->isVisibleTo(&w));
    EXPECT_EQ(w.DutyPlan->KLR(), 3);
    EXPECT_EQ(frameOf(b), programState().Colors.vcStart);
    EXPECT_EQ(frameOf(a), programState().Colors.vcZiel);
    w.SideListClick(0);
    EXPECT_EQ(w.DutyPlan->KLR(), 2);
    EXPECT_EQ(frameOf(a), programState().Colors.pcMarkRahmen);
    EXPECT_EQ(p.Aufsichten[a].Lehrer, 2);
    EXPECT_EQ(p.Aufsichten[b].Lehrer, 3);
    EXPECT_EQ(p.AufsichtenZahl, 2);
}

// Duties are framed cells, a duty without teacher too; a navy line parts two days.
TEST_F(SupervisionWindow, DutiesAreFramedAndDaysParted)
{
    const std::size_t a = duty(1, 1, 2, 2);
    duty(2, 1, 3);
    TAufform w(nullptr, p);
    // A fixed size before the picture is taken keeps the cells examined below inside the viewport.
    w.resize(900, 600);
    w.show();
    w.Pages->setCurrentIndex(TAufform::PageGrid);
    QApplication::processEvents();
    const auto [col, row] = cellOf(w, a);
    // visualRect gives viewport coordinates, and the picture is of the viewport too, so the
    // rectangles index its pixels directly. That presumes one picture pixel for each logical
    // pixel.
    const QImage picture = w.DutyGrid->viewport()->grab().toImage();
    const QRect cell = w.DutyGrid->visualRect(w.DutyGrid->model()->index(row, col));
    const QRect free = w.DutyGrid->visualRect(w.DutyGrid->model()->index(row + 1, col));
    // The background is sampled from the empty cell below, so the test does not depend on the base
    // colour of the style in use.
    const QColor base = picture.pixelColor(free.center());
    EXPECT_EQ(picture.pixelColor(cell.center().x(), cell.top()), QColor(0, 0, 0)) << "the duty's frame";
    // A point just inside the frame near the lower left corner, so that neither the frame nor the
    // teacher's short name in the cell disturbs the comparison.
    EXPECT_EQ(picture.pixelColor(cell.left() + 3, cell.bottom() - 2), base) << "the cell is not filled";
    EXPECT_NE(picture.pixelColor(free.center().x(), free.top() + 1), QColor(0, 0, 0)) << "no duty, no frame";
    // The duty of place 2 has no teacher: its cell on Wednesday is framed all the same.
    const std::vector<DutyGridColumn> columns = BuildDutyGridColumns(p);
    ASSERT_EQ(columns.size(), 2u);
    // Row 3 is place 2 and column 2 is Wednesday, the second of the two columns.
    const QRect open = w.DutyGrid->visualRect(w.DutyGrid->model()->index(3, 2));
    EXPECT_EQ(picture.pixelColor(open.center().x(), open.top()), QColor(0, 0, 0));
    // Tuesday's column ends in the navy line before Wednesday's.
    EXPECT_EQ(picture.pixelColor(cell.right(), cell.center().y()), QColor(0, 0, 128));
    EXPECT_NE(picture.pixelColor(open.right(), open.center().y()), QColor(0, 0, 128)) << "not after the last column";
}

// Teacher 1 exchanges the duty at his first position for one that teacher 2 holds. This is a
// takeover and not a swap: `theirs` goes to teacher 1 and `mine` is left without a teacher.
TEST_F(SupervisionWindow, TheTeacherListOpensTheDutyPickerForOnePosition)
{
    const std::size_t mine = duty(1, 1, 2, 1);
    const std::size_t theirs = duty(2, 2, 3, 2);
    TAufform w(nullptr, p);
    w.Pages->setCurrentIndex(TAufform::PageTeachers);
    // Grid rows count from 0, so teacher 1 is row 0, and his first duty position is column 3.
    EXPECT_EQ(w.TeacherGrid->item(0, 3)->text(), platform::toQString(DutyDayAndText(p, mine)));
    dialogs.answerModal(kDutyPickerName, [theirs](void* window) {
        auto& picker = *static_cast<Tlaufform*>(window);
        // The picker opens with the current duty marked; choosing another line moves the mark
        // before Commit takes it over.
        EXPECT_EQ(picker.markedDuty(), 1u) << "the duty at the position is marked";
        picker.List->setCurrentRow(static_cast<int>(PickerLineOf(picker.lines(), theirs)));
        EXPECT_EQ(picker.markedDuty(), theirs);
        return picker.Commit() ? QDialog::Accepted : QDialog::Rejected;
    });
    // Teacher and position both count from 1 here, unlike the rows and columns of the grid.
    w.OpenDutyPicker(1, 1);
    EXPECT_EQ(p.Aufsichten[theirs].Lehrer, 1);
    EXPECT_EQ(p.Aufsichten[mine].Lehrer, 0);
    EXPECT_EQ(w.TeacherGrid->item(0, 3)->text(), platform::toQString(DutyDayAndText(p, theirs)));
}

// Follows one standby slot through its whole life: demand, first holder, exchange with another
// teacher, removal. The steps build on each other, so moving one changes the counts expected
// further down.
TEST_F(SupervisionWindow, StandbyHoursAreGivenRemovedAndExchangedOnTheirPage)
{
    const std::size_t s = slot(1, 4), t = slot(2, 1);
    p.SlotVorgaben[s].Bedarf = 1;
    TAufform w(nullptr, p);
    w.Pages->setCurrentIndex(TAufform::PagePresence);
    w.SetDemandDisplay(0);
    // EditDemandCell takes the column first: 0 is Monday and 3 is period 4, which is slot `s`. The
    // same cell is item(3, 0) for the grid.
    w.EditDemandCell(0, 3, "9");
    EXPECT_EQ(p.SlotVorgaben[s].Bedarf, 1) << "outside 0..8 the old value comes back";
    w.EditDemandCell(0, 3, "2");
    EXPECT_EQ(p.SlotVorgaben[s].Bedarf, 2);
    w.SetDemandDisplay(2);

    w.ListSlotCandidates(s);
    ASSERT_EQ(w.CandidateList->count(), 1) << "only MUE teaches that day";
    w.TakeSlotCandidate(0);
    ASSERT_EQ(ListPresenceHolders(p, s).size(), 1u);
    const std::size_t holder = ListPresenceHolders(p, s)[0];
    EXPECT_EQ(w.DemandGrid->item(3, 0)->background().color(), QColor(Qt::red)) << "one of two";
    // Both ways list the same candidates; "Andere Lehrkraft" names the holder they would replace.
    const auto press = [&w](const char* caption) {
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->text() == platform::toQString(caption)) {
                b->click();
                return true;
            }
        return false;
    };
    const struct {
        std::function<void()> open;
        std::string caption;
    } candidateLists[] = {
        {[&] { emit w.DemandGrid->cellDoubleClicked(3, 0); }, "Lehrerliste f\xFCr " + FormatSlotLabel(p, s)},
        {[&] {
             w.SelectPresenceSlot(s);
             // ASSERT_TRUE leaves only this lambda, not the test. The caption was cleared before
             // the call, so the comparison in the loop fails as well if the button is missing.
             ASSERT_TRUE(press("Andere Lehrkraft"));
         },
         "Ersatzm\xF6glichkeiten f\xFCr " + p.Lehrer[holder]->Kuerzel.str() + " " + FormatSlotShortLabel(p, s)},
    };
    for (const auto& c : candidateLists) {
        // Cleared so that the caption left by the previous way cannot pass for the new one.
        w.CandidateCaption->clear();
        c.open();
        EXPECT_EQ(platform::fromQString(w.CandidateCaption->text()), c.caption);
        EXPECT_EQ(static_cast<std::size_t>(w.CandidateList->count()), CollectPresenceCandidates(p, s, -1000).size())
            << c.caption;
    }
    // The legend names the two backgrounds in the grid's own colours.
    for (auto [label, text] : {std::pair{w.LegendTooFew, "Zu wenig Verf\xFCgungsstunden vergeben"},
                               std::pair{w.LegendTooMany, "Zu viele Verf\xFCgungsstunden vergeben"}})
        EXPECT_EQ(platform::fromQString(label->text()), text);
    EXPECT_EQ(w.LegendTooFew->palette().color(QPalette::Window), w.DemandGrid->item(3, 0)->background().color());
    EXPECT_EQ(w.LegendTooMany->palette().color(QPalette::Window), QColor(Qt::cyan));
    // Two hours demanded less the one holder leaves 1.
    EXPECT_EQ(w.BalanceDemand->text(), QStringLiteral("1"));

    // Teacher 2, or 3 if 2 is the holder himself. The partner gets an hour in slot `t` so that
    // there is something to exchange for the one in `s`.
    const std::size_t partner = holder == 2 ? 3 : 2;
    ASSERT_TRUE(SetPresence(p, partner, t));
    w.SelectPresenceSlot(s);
    w.ListHolderExchanges();
    ASSERT_FALSE(w.exchanges().empty());
    // No line is chosen by the test, so this relies on ListHolderExchanges leaving one selected.
    w.PerformSelectedExchange();
    // Lessons and standby hours share the teacher's Plan; a standby hour is the entry with the
    // number PresenceSpecialHour. After the exchange each of the two stands in the other's slot.
    EXPECT_EQ(p.Lehrer[holder]->Plan[t], roomsServices().PresenceSpecialHour);
    EXPECT_EQ(p.Lehrer[partner]->Plan[s], roomsServices().PresenceSpecialHour);

    w.SelectPresenceSlot(s);
    dialogs.answer(platform::Button::Yes, "l\xF6schen?");
    w.RemoveSelectedHolder();
    EXPECT_TRUE(ListPresenceHolders(p, s).empty());
    EXPECT_TRUE(w.AutomaticButton->isEnabled());
    w.TogetherBox->setChecked(true);
    // The button is looked at again only after leaving the page and coming back, with the box on
    // the parameter page now ticked.
    w.Pages->setCurrentIndex(TAufform::PageParameters);
    w.Pages->setCurrentIndex(TAufform::PagePresence);
    EXPECT_FALSE(w.AutomaticButton->isEnabled()) << "only with duties and standby hours rated apart";
    EXPECT_FALSE(w.AutomaticButton->toolTip().isEmpty());
}

// The demand is 2 + 1 = 3 hours on Monday, and three teachers with a maximum of 2 have room for 6.
// The run can therefore meet the demand in full without raising a maximum.
TEST_F(SupervisionWindow, TheAutomaticAssignmentFillsTheDemandAndKeepsTheMaxima)
{
    for (std::size_t t = 1; t <= 3; ++t)
        p.Lehrer[t]->Plan[slot(1, 1)] = 1; // everyone teaches on Monday morning
    p.Lehrer[2]->Plan[slot(1, 4)] = 1;
    p.SlotVorgaben[slot(1, 5)].Bedarf = 2;
    p.SlotVorgaben[slot(1, 6)].Bedarf = 1;
    TAufform w(nullptr, p);
    w.Pages->setCurrentIndex(TAufform::PagePresence);
    w.AutomaticButton->click();
    EXPECT_EQ(ListPresenceHolders(p, slot(1, 5)).size(), 2u);
    EXPECT_EQ(ListPresenceHolders(p, slot(1, 6)).size(), 1u);
    for (std::size_t t = 1; t <= 3; ++t)
        EXPECT_EQ(p.Lehrer[t]->MaxVerfuegungsstunden, 2) << t;
    EXPECT_EQ(w.BalanceDemand->text(), QStringLiteral("0"));
    EXPECT_TRUE(w.DemandDisplays[2]->isChecked());
}

// Runs the way from empty input rows to a finished plan on a school read from a file. That school
// may bring its own places, breaks and duties, so numbers are counted from what was there before.
TEST_F(SupervisionWindow, TheExampleSchoolsBreaksArePlannedThroughTheWindow)
{
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanFile(p, std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL",
                             &messages));
    // Room for two duties per teacher. With five days the test makes 5 × 2 = 10 duties, so at
    // least five teachers are needed for all of them to be filled.
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
        p.Lehrer[t]->MaxAufsichten = 2;
    TAufform w(nullptr, p);
    // Two places and the first break typed into their pages, a duty on every day made in the grid.
    const std::size_t places = p.AufsichtsorteZahl, times = p.AufsichtszeitenZahl;
    w.Pages->setCurrentIndex(TAufform::PagePlaces);
    // Rows count from 0, so row `places` is the empty one below the existing places. Typing there
    // must create the place and append a new empty row, because the next line writes into that
    // row.
    w.PlaceGrid->item(static_cast<int>(places), 1)->setText(QStringLiteral("Pausenhof"));
    w.PlaceGrid->item(static_cast<int>(places) + 1, 1)->setText(QStringLiteral("Aula"));
    ASSERT_EQ(p.AufsichtsorteZahl, places + 2);
    EXPECT_EQ(p.Aufsichtsorte[places + 1]->Name.str(), "Pausenhof");
    w.Pages->setCurrentIndex(TAufform::PageTimes);
    w.TimeGrid->item(static_cast<int>(times), 1)->setText(QStringLiteral("Grosse Pause"));
    ASSERT_EQ(p.AufsichtszeitenZahl, times + 1);
    // Position and lesson can be set only now, since the name typed into the empty row is what
    // creates the break.
    w.TimeGrid->item(static_cast<int>(times), 2)->setText(QStringLiteral("Nach"));
    w.TimeGrid->item(static_cast<int>(times), 3)->setText(platform::toQString(p.Stunden[2].Kuerzel.str()));
    EXPECT_EQ(p.Aufsichtszeiten[times + 1]->Lage, kAufsichtNach);
    EXPECT_EQ(p.Aufsichtszeiten[times + 1]->Stunde, 2);
    const std::size_t before = p.AufsichtenZahl;
    // CreateDutyGridDuty returns the number of the new duty, or 0 if none was made.
    for (std::size_t day = 1; day <= p.TageZahl; ++day)
        for (std::size_t place = places + 1; place <= places + 2; ++place)
            ASSERT_NE(CreateDutyGridDuty(p, {day, times + 1}, place), 0u);
    w.Pages->setCurrentIndex(TAufform::PageGrid);
    w.RefreshDutyGrid();
    // The limit of 40 ends the loop even if the button stays enabled because an open duty finds no
    // teacher; the check below then names that duty.
    for (int i = 0; i < 40 && w.ProposalButton->isEnabled(); ++i)
        w.NextProposal();
    for (std::size_t d = before + 1; d <= p.AufsichtenZahl; ++d) {
        const std::size_t teacher = p.Aufsichten[d].Lehrer;
        ASSERT_NE(teacher, 0u) << "duty " << d;
        // Compares each pair of new duties once. A teacher may hold two of them, as long as they
        // do not fall at the same time.
        for (std::size_t e = before + 1; e < d; ++e) {
            if (p.Aufsichten[e].Lehrer == teacher) {
                EXPECT_FALSE(SupervisionsCoincide(p, d, e)) << "one teacher in two places at once";
            }
        }
    }
}

// Teacher 1 is full with 3 of 3 hours and teacher 2 holds none, which shows both states of the
// list. Columns 1 and 2 give the maximum and the hours held; the slots follow from column 3.
TEST_F(SupervisionWindow, TheStandbyTeacherListShowsHoursLoadAndTakesItsSlots)
{
    p.Lehrer[1]->MaxVerfuegungsstunden = 3;
    for (std::size_t period : {4, 5, 6})
        ASSERT_TRUE(SetPresence(p, 1, slot(2, period)));
    p.SlotVorgaben[slot(3, 2)].Bedarf = 1;
    TAufform w(nullptr, p);
    w.Pages->setCurrentIndex(TAufform::PagePresence);
    QTableWidget& list = *w.PresenceTeachers;
    EXPECT_EQ(list.item(0, 1)->text(), QStringLiteral("3"));
    EXPECT_EQ(list.item(0, 2)->text(), QStringLiteral("3"));
    EXPECT_EQ(list.item(0, 3)->text(), platform::toQString(FormatSlotShortLabel(p, slot(2, 4))));
    EXPECT_NE(list.item(0, 0)->background().color(), QColor(0, 128, 0)) << "full: no room for another hour";
    EXPECT_EQ(list.item(1, 0)->background().color(), QColor(0, 128, 0)) << "SCH holds none and has room";

    w.EditPresenceMaximum(2, "x");
    EXPECT_EQ(p.Lehrer[2]->MaxVerfuegungsstunden, 2) << "not a number: unchanged";
    w.EditPresenceMaximum(2, "4");
    EXPECT_EQ(p.Lehrer[2]->MaxVerfuegungsstunden, 4);

    w.ListTeacherSlots(2);
    ASSERT_EQ(w.CandidateList->count(), 1) << "the one slot in demand";
    // The same list now holds slots for a teacher, where ListSlotCandidates fills it with teachers
    // for a slot. TakeSlotCandidate has to act on whichever of the two was listed last.
    w.TakeSlotCandidate(0);
    EXPECT_EQ(p.Lehrer[2]->Plan[slot(3, 2)], roomsServices().PresenceSpecialHour);

    w.SetDemandDisplay(4);
    EXPECT_EQ(w.DemandGrid->item(1, 2)->text().left(6), QStringLiteral("-10000")) << "the slot holds its demand";
}

// The teacher list's popup works on the standby hour of the clicked slot cell: it lists the
// teacher's slots, finds exchanges, deletes the one hour or all of the teacher's hours.
TEST_F(SupervisionWindow, TheStandbyTeacherListsPopupWorksOnTheHourOfItsCell)
{
    // Two hours against a maximum of 3 leave room for one more, so searching for a further hour
    // makes sense for this teacher.
    p.Lehrer[1]->MaxVerfuegungsstunden = 3;
    const std::size_t first = slot(2, 4), second = slot(2, 5);
    ASSERT_TRUE(SetPresence(p, 1, first));
    ASSERT_TRUE(SetPresence(p, 1, second));
    TAufform w(nullptr, p);
    w.Pages->setCurrentIndex(TAufform::PagePresence);
    EXPECT_EQ(w.PresenceTeacherMenuFor(0, 2), nullptr) << "the popup belongs to the slot cells";
    EXPECT_EQ(w.presenceSlotOfCell(0, 3), first);
    EXPECT_EQ(w.presenceSlotOfCell(0, 4), second);
    EXPECT_EQ(w.presenceSlotOfCell(0, 5), 0u);
    // False can mean no menu, no such entry or a disabled entry. That column 5 does have a menu is
    // shown by the search entry, which works there.
    const auto trigger = [&](int row, int column, const char* text) {
        QMenu* menu = w.PresenceTeacherMenuFor(row, column);
        if (!menu)
            return false;
        for (QAction* a : menu->actions())
            if (a->text() == platform::toQString(text) && a->isEnabled()) {
                a->trigger();
                return true;
            }
        return false;
    };
    EXPECT_FALSE(trigger(0, 5, "Diese Verf\xFCgungsstunde l\xF6schen")) << "an empty cell holds no hour";
    EXPECT_FALSE(trigger(0, 5, "Tausch suchen"));

    ASSERT_TRUE(trigger(0, 5, "Verf\xFCgungsstunde f\xFCr diese Lehrkraft suchen"));
    EXPECT_EQ(w.CandidateCaption->text(), platform::toQString("Verf\xFCgungsstd. f\xFCr " + GetTeacherFullName(p, 1)));

    ASSERT_TRUE(trigger(0, 4, "Tausch suchen"));
    EXPECT_EQ(w.currentPresenceSlot(), second);
    // The window must list the same number of exchanges as the logic finds for teacher 1 and this
    // slot.
    EXPECT_EQ(w.exchanges().size(), CollectPresenceExchanges(p, 1, second).size());
    EXPECT_TRUE(w.HolderCaption->text().startsWith(QStringLiteral("Tauschm")));

    ASSERT_TRUE(trigger(0, 3, "Diese Verf\xFCgungsstunde l\xF6schen"));
    EXPECT_NE(p.Lehrer[1]->Plan[first], roomsServices().PresenceSpecialHour);
    EXPECT_EQ(p.Lehrer[1]->Plan[second], roomsServices().PresenceSpecialHour);
    // The remaining hour moves up: `second` stood in column 4 and is in column 3 once `first` is
    // gone.
    EXPECT_EQ(w.PresenceTeachers->item(0, 3)->text(), platform::toQString(FormatSlotShortLabel(p, second)));
    EXPECT_EQ(w.PresenceTeachers->item(0, 2)->text(), QStringLiteral("1"));

    ASSERT_TRUE(SetPresence(p, 1, first));
    // The hour was put back in the plan directly, so the page must be rebuilt before a popup is
    // asked for by cell.
    w.RefreshPresencePage();
    ASSERT_TRUE(trigger(0, 3, "Alle Verf\xFCgungsstunden der Lehrkraft l\xF6schen"));
    EXPECT_NE(p.Lehrer[1]->Plan[first], roomsServices().PresenceSpecialHour);
    EXPECT_NE(p.Lehrer[1]->Plan[second], roomsServices().PresenceSpecialHour);
    EXPECT_EQ(w.PresenceTeachers->item(0, 2)->text(), QStringLiteral("0"));
}

// An edited break time passes up to two questions: whether to change it although a teacher no
// longer fits, and whether to take that teacher off the duty. No at the first must leave times and
// teacher as they were.
TEST_F(SupervisionWindow, ClockTimesOfABreakAndTheQuestionWhenATeacherNoLongerFits)
{
    p.ZeitrasterAktiv = true;
    const std::size_t d = duty(1, 2, 1, 1); // MUE, after period 4 on Monday
    TAufform w(nullptr, p);
    w.Pages->setCurrentIndex(TAufform::PageTimes);
    TAufsichtszeit& t = *p.Aufsichtszeiten[2];
    // Copies, because `t` refers to the live break and changes with the edit. Break 2 is row 1 of
    // the time grid, and column 4 holds its beginning.
    const std::uint16_t start = t.Beginn, end = t.Ende;
    w.TimeGrid->item(1, 4)->setText(QStringLiteral("kein"));
    EXPECT_EQ(t.Beginn, start) << "not a clock time: nothing changes";

    // Moving the break into period 3, where MUE teaches: No keeps the old times.
    const int into = p.Stunden[3].Beginn + 5;
    // Clock times are minutes since midnight. 605 gives 605 / 60 = 10 and 605 % 60 = 5, padded to
    // "10:05".
    const QString clock = QString::number(into / 60) + QLatin1Char(':') + QString::number(into % 60).rightJustified(2, QLatin1Char('0'));
    dialogs.answer(platform::Button::No, "nicht mehr in die Aufsicht passen");
    w.TimeGrid->item(1, 4)->setText(clock);
    EXPECT_EQ(t.Beginn, start);
    EXPECT_EQ(t.Ende, end);
    EXPECT_EQ(p.Aufsichten[d].Lehrer, 1);

    // Yes takes the change, and the second Yes takes MUE off the duty.
    dialogs.answer(platform::Button::Yes, "nicht mehr in die Aufsicht passen")
        .answer(platform::Button::Yes, "aus der jeweiligen Aufsicht entfernt werden?");
    w.TimeGrid->item(1, 4)->setText(clock);
    EXPECT_EQ(t.Beginn, into);
    // Only the beginning was typed; whatever becomes of the end, it must still lie after it.
    EXPECT_GT(t.Ende, t.Beginn);
    EXPECT_EQ(p.Aufsichten[d].Lehrer, 0);
}

// The eight weights of a standby hour on the parameter page: shown as the rating holds them,
// written at once, each within its range, and put back to their defaults by the button.
TEST_F(SupervisionWindow, TheStandbyHourWeightsAreEditedOnTheParameterPage)
{
    // The weights live in roomsServices() and not in the plan. All eight values differ, so an edit
    // tied to the wrong field shows up at once.
    roomsServices().PresenceRating = PresenceWeights{-1, -2, -3, 4, 5, -6, -7, -8};
    TAufform w(nullptr, p);
    w.Pages->setCurrentIndex(TAufform::PageParameters);
    ASSERT_EQ(w.PresenceWeightEdits.size(), 8u);
    // One row per weight, in the order of the edits on the page. The member pointer lets a single
    // loop reach each field of the rating.
    struct Case {
        int PresenceWeights::*field;
        int shown;
        int min;
        int max;
    } cases[] = {
        {&PresenceWeights::before, -1, -100, 10},      {&PresenceWeights::afterMorning, -2, -100, 0},
        {&PresenceWeights::afterLate, -3, -100, 0},    {&PresenceWeights::gap, 4, -100, 50},
        {&PresenceWeights::fewLessons, 5, -10, 50},    {&PresenceWeights::manyLessons, -6, -100, 0},
        {&PresenceWeights::overMaximum, -7, -200, 0},  {&PresenceWeights::sameDay, -8, -100, 0},
    };
    for (std::size_t i = 0; i < 8; ++i) {
        QSpinBox& edit = *w.PresenceWeightEdits[i];
        EXPECT_EQ(edit.value(), cases[i].shown) << i;
        // The spin box limits the value to its range: for the first weight 11 becomes 10, and -101
        // becomes -100 below. Reading the rating straight after shows that the edit is written
        // without a confirming step.
        edit.setValue(cases[i].max + 1);
        EXPECT_EQ(roomsServices().PresenceRating.*cases[i].field, cases[i].max) << i;
        edit.setValue(cases[i].min - 1);
        EXPECT_EQ(roomsServices().PresenceRating.*cases[i].field, cases[i].min) << i;
    }
    ASSERT_NE(w.PresenceDefaultsButton, nullptr);
    EXPECT_EQ(w.PresenceDefaultsButton->text(), platform::toQString("Standardwerte f\xFCr Verf\xFCgungsstunden-Gewichte"));
    // The loop left each weight at its minimum, and none of the defaults equals that minimum, so
    // the button has to change all eight.
    w.PresenceDefaultsButton->click();
    const PresenceWeights defaults;
    const int expected[] = {-5, -5, -10, 5, 5, -10, -50, -15};
    for (std::size_t i = 0; i < 8; ++i) {
        // The defaults are checked in three places: the rating in use, a freshly constructed
        // PresenceWeights, and the edits on the page.
        EXPECT_EQ(roomsServices().PresenceRating.*cases[i].field, expected[i]) << i;
        EXPECT_EQ(defaults.*cases[i].field, expected[i]) << i;
        EXPECT_EQ(w.PresenceWeightEdits[i]->value(), expected[i]) << i;
    }
}
