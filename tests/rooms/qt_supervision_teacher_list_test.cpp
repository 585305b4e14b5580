// The teacher list page of the supervision window, the menus each page shows, the stored widths
// of the standby-hour panels and scrolling the places while one is dragged.

#include "rooms/qt_supervision_window.h"
#include "rooms/qt_supervision_pickers.h"

#include "rooms/supervision_pickers_logic.h"

#include "planviews/qt_selection_window.h"

#include "plandata/entity_kinds.h"
#include "plandata/selection_sets.h"

#include "plandata/ini_file.h"
#include "plandata/program_settings.h"

#include "platform/open_address.h"
#include "platform/qt_text.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include "supervision_fixture.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <cstdio>
#include <filesystem>

using namespace supervision_testing;
using platform::fromQString;

namespace {

// Runs a shell command and returns what it writes to standard output, or an empty string when the
// pipe cannot be opened.
std::string commandOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        // Reads until fread gives 0 and appends exactly n bytes, so a short last block adds no
        // leftovers. 10000 bytes could arrive as 4096, 4096 and 1808.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Waits with a running event loop, so the window's own timers fire meanwhile; a plain sleep would
// hold them up.
void waitFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Adds a settings file, teacher names and scripted dialogs to the school of the base fixture. The
// settings file lives as long as the fixture, so two windows opened in one test share it.
class SupervisionTeacherPage : public SupervisionSchool {
protected:
    void SetUp() override
    {
        // Comes first, because the lines below write to teachers 1 to 3 of its plan.
        SupervisionSchool::SetUp();
        ini = tnewinifile::CreateEmpty(dir / "korva0.ini");
        programState().MainIniFile = ini.get();
        p.Lehrer[1]->Name = "M\xFCller";
        p.Lehrer[2]->Name = "Schmidt";
        p.Lehrer[3]->Name = "Bauer";
        // The number shows up behind the name, as in "Bauer 12"; the other teachers show 0 or the
        // class leader mark.
        p.Lehrer[3]->Wochenstunden = 12;
    }
    void TearDown() override
    {
        // The program state only borrows the file, which the fixture deletes later, so the pointer
        // is dropped here.
        programState().MainIniFile = nullptr;
        SupervisionSchool::TearDown();
    }
    // Gives the cell text in the Latin-1 form the expected strings use, and an empty string for a
    // cell without an item.
    static std::string cell(const QTableWidget* grid, int row, int col)
    {
        const QTableWidgetItem* i = grid->item(row, col);
        return i ? fromQString(i->text()) : std::string{};
    }
    testing_support::TempDir dir;
    std::unique_ptr<tnewinifile> ini;
    testing_support::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(SupervisionTeacherPage, TheListSortsByNumberOrRatingAndTheDutyColumnsFollowTheRow)
{
    // MUE holds two duties, SCH leads the class, BAU is free: BAU rates best, MUE worst.
    duty(1, 1, 2, 1);
    duty(1, 2, 3, 1);
    // Without the last argument, the teacher, the duty stays open. The returned number finds it
    // again in the picker and in the plan.
    const std::size_t open = duty(2, 1, 4);
    p.Klassen[1]->Klassenleiter = 2;
    TAufform w(nullptr, p);
    w.Pages->setCurrentIndex(TAufform::PageTeachers);
    ASSERT_EQ(w.TeacherGrid->rowCount(), 3);
    EXPECT_EQ(cell(w.TeacherGrid, 0, 0), "M\xFCller 0");
    EXPECT_EQ(cell(w.TeacherGrid, 1, 0), "Schmidt (KL)");
    // Held duties over the maximum: MUE has two of three, BAU none of three.
    EXPECT_EQ(cell(w.TeacherGrid, 0, 2), "2/3");
    EXPECT_EQ(cell(w.TeacherGrid, 2, 2), "0/3");

    w.SortTeachersByRating();
    EXPECT_EQ(cell(w.TeacherGrid, 0, 0), "Bauer 12");
    EXPECT_EQ(cell(w.TeacherGrid, 1, 0), "Schmidt (KL)");
    EXPECT_EQ(cell(w.TeacherGrid, 2, 0), "M\xFCller 0");
    // Compared as numbers, because as text "9" would come after "12".
    EXPECT_GT(std::stoi(cell(w.TeacherGrid, 0, 1)), std::stoi(cell(w.TeacherGrid, 2, 1)));

    // The first row is BAU now: its duty column opens the picker for BAU, not for teacher 1.
    dialogs.answerModal(kDutyPickerName, [open](void* window) {
        auto& picker = *static_cast<Tlaufform*>(window);
        EXPECT_NE(fromQString(picker.windowTitle()).find("Bauer"), std::string::npos);
        // A row in the picker is not a duty number, so the line showing this duty is looked up
        // first.
        picker.List->setCurrentRow(static_cast<int>(PickerLineOf(picker.lines(), open)));
        return picker.Commit() ? QDialog::Accepted : QDialog::Rejected;
    });
    // Sends the grid's signal directly. Column 3 is the first duty column, and row 0 has to
    // resolve to BAU, teacher 3, although teacher 1 stood there before sorting.
    emit w.TeacherGrid->cellDoubleClicked(0, 3);
    EXPECT_EQ(p.Aufsichten[open].Lehrer, 3);
    EXPECT_EQ(cell(w.TeacherGrid, 0, 0), "Bauer 12") << "the order stays until sorted again";
    // The new duty raises the count from 0/3 to 1/3 although the rows are not sorted again.
    EXPECT_EQ(cell(w.TeacherGrid, 0, 2), "1/3");

    QAction* byNumber = w.TeacherSortMenu->actions().value(0);
    // value(0) gives a null pointer for an empty menu, so this is checked before the action is
    // triggered.
    ASSERT_TRUE(byNumber);
    byNumber->trigger();
    EXPECT_EQ(cell(w.TeacherGrid, 0, 0), "M\xFCller 0");
}

TEST_F(SupervisionTeacherPage, OnlyTheMaximumIsTypedAndABadValueLeavesIt)
{
    duty(1, 1, 2, 2);
    TAufform w(nullptr, p);
    w.Pages->setCurrentIndex(TAufform::PageTeachers);
    // Row 1 is SCH: neither the name in column 0 nor the duty in column 3 may be typed over, only
    // the maximum in column 2.
    EXPECT_FALSE(w.TeacherGrid->item(1, 0)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(w.TeacherGrid->item(1, 3)->flags() & Qt::ItemIsEditable);
    ASSERT_TRUE(w.TeacherGrid->item(1, 2)->flags() & Qt::ItemIsEditable);

    // Changing the item's text acts like typing. The bare 7 is stored as the maximum, and the cell
    // is rewritten as held over maximum, here 1/7.
    w.TeacherGrid->item(1, 2)->setText(QStringLiteral("7"));
    EXPECT_EQ(p.Lehrer[2]->MaxAufsichten, 7);
    EXPECT_EQ(cell(w.TeacherGrid, 1, 2), "1/7");
    // 12 is not accepted: the stored 7 stays, and the typed text must give way to 1/7 again.
    w.TeacherGrid->item(1, 2)->setText(QStringLiteral("12"));
    EXPECT_EQ(p.Lehrer[2]->MaxAufsichten, 7);
    EXPECT_EQ(cell(w.TeacherGrid, 1, 2), "1/7") << "the cell shows the maximum kept";

    // Rated together the presence hours count on both sides of "held/maximum".
    roomsServices().SupervisionSettings.together = true;
    // The typed 5 includes the presence hours, so 5 - 2 = 3 is stored, and the cell adds them
    // again to show 5.
    w.EditTeacherMaximum(1, "5");
    EXPECT_EQ(p.Lehrer[2]->MaxAufsichten, 3) << "five less the two presence hours";
    EXPECT_EQ(cell(w.TeacherGrid, 1, 2), "1/5");
}

TEST_F(SupervisionTeacherPage, TheTeacherListGoesToAWorkbookNamedAufsichten)
{
    duty(1, 1, 2, 1);
    TAufform w(nullptr, p);
    w.show(); // the header row goes out as it is shown
    w.Pages->setCurrentIndex(TAufform::PageTeachers);
    const std::filesystem::path workbook = dir / "aufsichten.xlsx";
    std::vector<std::string> opened;
    // Catches the address the export would open, so no other program starts, and keeps the
    // previous opener for later.
    const auto previous = platform::setAddressOpener([&](const std::string& a) {
        opened.push_back(a);
        return true;
    });
    dialogs.answerModal("ExcelExportDatei", [&](void* window) {
        // Picks the target file as a user would; the export then writes to the test's temporary
        // directory.
        static_cast<QFileDialog*>(window)->selectFile(QString::fromStdString(workbook.string()));
        return static_cast<int>(QDialog::Accepted);
    });
    w.ExportTeacherList();
    // Put back before the ASSERT below: a failed ASSERT leaves the test at once, and the opener
    // would keep a reference to the local list.
    platform::setAddressOpener(previous);
    ASSERT_TRUE(std::filesystem::exists(workbook)) << dialogs.transcript();
    // An xlsx file is a zip archive, and the sheet names stand in xl/workbook.xml. unzip -p prints
    // that part without unpacking it to disk.
    EXPECT_NE(commandOutput("unzip -p '" + workbook.string() + "' xl/workbook.xml").find("name=\"Aufsichten\""),
              std::string::npos);
    // The cell texts are kept in a shared table of their own. The samples cover two headings, a
    // name with hours, and MUE's single duty of three.
    const std::string strings = commandOutput("unzip -p '" + workbook.string() + "' xl/sharedStrings.xml");
    for (const char* text : {"Maximalzahl", "1. Aufsicht", "Bauer 12", "1/3"})
        EXPECT_NE(strings.find(text), std::string::npos) << text;
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(SupervisionTeacherPage, EachPageShowsOnlyItsMenusAndItems)
{
    duty(1, 1, 2, 1);
    TAufform w(nullptr, p);
    // One row for each page, with the flags in the order of the checks in the loop. A null caption
    // means that the page does not show the delete-all item, so its text is not compared.
    struct Case {
        TAufform::Page page;
        bool edit, allTeachers, deleteAll, mark, swap, sort, teacherSort;
        const char* deleteAllCaption;
    } cases[] = {
        {TAufform::PagePlaces, true, false, true, false, false, false, false, "Alle Orte l\xF6schen"},
        {TAufform::PageTimes, true, false, true, false, false, false, false, "Alle Zeiten l\xF6schen"},
        {TAufform::PageDuties, true, true, true, true, false, true, false, "Alle markierten Aufsichten l\xF6schen"},
        {TAufform::PageGrid, true, true, true, true, true, false, false, "Alle markierten Aufsichten l\xF6schen"},
        {TAufform::PageTeachers, false, false, false, false, false, false, true, nullptr},
        {TAufform::PageParameters, false, false, false, false, false, false, false, nullptr},
        {TAufform::PagePresence, false, false, false, false, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        w.Pages->setCurrentIndex(c.page);
        // Adds the page number to a failure message, since the same checks run for seven pages.
        SCOPED_TRACE(c.page);
        // isVisible() of an action reports its own setting, so it can be checked although this
        // window is never shown.
        EXPECT_EQ(w.EditMenu->menuAction()->isVisible(), c.edit);
        EXPECT_EQ(w.AllTeachersAction->isVisible(), c.allTeachers);
        EXPECT_EQ(w.DeleteAllAction->isVisible(), c.deleteAll);
        EXPECT_EQ(w.MarkMenu->menuAction()->isVisible(), c.mark);
        EXPECT_EQ(w.SwapAction->isVisible(), c.swap);
        EXPECT_EQ(w.SortMenu->menuAction()->isVisible(), c.sort);
        EXPECT_EQ(w.TeacherSortMenu->menuAction()->isVisible(), c.teacherSort);
        if (c.deleteAllCaption) {
            EXPECT_EQ(fromQString(w.DeleteAllAction->text()), c.deleteAllCaption);
        }
    }

    // Without a time the duty list has nothing to edit, mark or sort.
    for (std::size_t t = p.AufsichtszeitenZahl; t >= 1; --t)
        DeleteSupervisionTime(p, t);
    // Enters the duty page again after the deletions, so its menus are set for the plan without
    // times.
    w.Pages->setCurrentIndex(TAufform::PagePlaces);
    w.Pages->setCurrentIndex(TAufform::PageDuties);
    EXPECT_FALSE(w.EditMenu->menuAction()->isVisible());
    EXPECT_FALSE(w.MarkMenu->menuAction()->isVisible());
    EXPECT_FALSE(w.SortMenu->menuAction()->isVisible());
    // isHidden() is asked because isVisible() would be false for any widget in a window that was
    // never shown.
    EXPECT_TRUE(w.DutyList->isHidden());
}

TEST_F(SupervisionTeacherPage, InsertingOnTheDutyListAddsAnEmptyDutyThatLeavingThePageDrops)
{
    const std::size_t first = duty(1, 1, 2, 1);
    TAufform w(nullptr, p);
    w.Pages->setCurrentIndex(TAufform::PageDuties);
    // Inserting goes by the current row, so the only duty is selected first.
    w.DutyList->setCurrentCell(0, 1);
    w.EditMenu->actions().value(0)->trigger(); // "&Einfügen"
    ASSERT_EQ(p.AufsichtenZahl, 2);
    // The new duty takes number 1 and has no place yet, which moves MUE's duty from 1 to 2.
    // References by number have to move with it, as the next two checks show.
    EXPECT_EQ(p.Aufsichten[1].Ort, 0) << "the new duty comes before the current row";
    EXPECT_EQ(p.Aufsichten[2].Lehrer, 1);
    EXPECT_EQ(p.Lehrer[1]->Aufsichten[1], 2) << "the teacher's list follows the moved duty";
    (void)first;
    // A duty still without place and time does not survive leaving the list.
    w.Pages->setCurrentIndex(TAufform::PageGrid);
    // Only the unfinished duty goes. MUE's duty returns to number 1, and her list follows back.
    EXPECT_EQ(p.AufsichtenZahl, 1);
    EXPECT_EQ(p.Lehrer[1]->Aufsichten[1], 1);
}

// The times left out of swap proposals: shown in the memo, chosen by a double click on it and
// kept in the settings for the next window.
TEST_F(SupervisionTeacherPage, ADoubleClickOnTheSwapFilterMemoChoosesTheTimesLeftOutOfSwaps)
{
    const auto memoText = [](const TAufform& w) { return fromQString(w.SwapFilterMemo->toPlainText()); };
    // The set expected after the double click: time 2 alone.
    TAuswahlMenge second{};
    IncludeSetMember(2, second);
    {
        // This window lives in its own block, so it is gone before the settings are read and a
        // second one is opened.
        TAufform w(nullptr, p);
        w.Pages->setCurrentIndex(TAufform::PageParameters);
        ASSERT_NE(w.SwapFilterMemo, nullptr);
        bool captioned = false;
        for (const QLabel* label : w.findChildren<QLabel*>())
            captioned |= fromQString(label->text()) == "Aufsichten, die vom Tauschvorschlag ausgeschlossen werden";
        EXPECT_TRUE(captioned);
        EXPECT_EQ(fromQString(w.SwapFilterMemo->toolTip()), "Bearbeiten mit Doppelklick");
        // Before any choice the memo describes the empty set.
        EXPECT_EQ(memoText(w), DescribeSelectionSet(p, EntityKind::SupervisionTimes, TAuswahlMenge{}));

        dialogs.answerModal("TKLR_ein", [](void* window) {
            auto& selection = *static_cast<TKLR_ein*>(window);
            // Chooses position 2, the member that second holds, and then presses OK by the
            // button's object name.
            selection.ClickPosition(1, 2);
            for (QPushButton* b : selection.findChildren<QPushButton*>())
                if (b->objectName() == QLatin1String("OKBtn"))
                    b->click();
            return selection.result();
        });
        // The event goes to the viewport, because that is where a scrolling text widget receives
        // its mouse events.
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent returns only after the event is handled, so the selection window has already
        // been answered when the next line counts the pending scripts.
        QApplication::sendEvent(w.SwapFilterMemo->viewport(), &twice);
        EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
        EXPECT_TRUE(IsSetMember(2, w.swapExcludedTimes()));
        // Time 1 shows that the choice did not spill over to its neighbour.
        EXPECT_FALSE(IsSetMember(1, w.swapExcludedTimes()));
        EXPECT_EQ(memoText(w), DescribeSelectionSet(p, EntityKind::SupervisionTimes, second));
    }
    // The settings hold the encoded form of the set, not the text shown in the memo.
    EXPECT_EQ(ini->ReadString("Aufsichten", "OhneTausch", ""), EncodeSelectionSet(p, second, EntityKind::SupervisionTimes));
    TAufform again(nullptr, p);
    // The second window was never clicked, so its choice can only come from the settings.
    EXPECT_TRUE(IsSetMember(2, again.swapExcludedTimes()));
    EXPECT_EQ(memoText(again), DescribeSelectionSet(p, EntityKind::SupervisionTimes, second));
}

TEST_F(SupervisionTeacherPage, TheStandbyPanelsKeepTheirWidthsInTheSettings)
{
    // 150 against 300: the teacher list gets the smaller share, and the check inside the block
    // relies on that.
    programState().MainIniFile->WriteInteger("Aufsichten", "P11_W", 150);
    programState().MainIniFile->WriteInteger("Aufsichten", "P1_W", 300);
    {
        TAufform w(nullptr, p);
        w.resize(1100, 650);
        w.show();
        w.Pages->setCurrentIndex(TAufform::PagePresence);
        QApplication::processEvents();
        // Compares the order of the widths rather than pixels, as the layout fits both panels to
        // the window.
        EXPECT_LT(w.PresenceTeachers->width(), w.PresencePlanPanel->width());
    }
    // Read after the block, when the window has been destroyed.
    const int list = programState().MainIniFile->ReadInteger("Aufsichten", "P11_W", 0);
    const int plans = programState().MainIniFile->ReadInteger("Aufsichten", "P1_W", 0);
    EXPECT_GT(list, 0);
    EXPECT_GT(plans, list) << "the stored widths keep their proportion";
}

TEST_F(SupervisionTeacherPage, APlaceDraggedOntoTheTopVisibleRowScrollsTheListUp)
{
    // Appends places until there are 40, far more than a window 420 pixels high can show.
    // Inserting at the current count plus one puts each at the end.
    while (p.AufsichtsorteZahl < 40)
        ASSERT_TRUE(InsertSupervisionPlace(p, std::size_t{p.AufsichtsorteZahl} + 1));
    TAufform w(nullptr, p);
    w.resize(700, 420);
    w.show();
    w.Pages->setCurrentIndex(TAufform::PagePlaces);
    // The grid needs its final size before it can scroll to the bottom, and the scrolling has to
    // settle before rows are read.
    QApplication::processEvents();
    w.PlaceGrid->scrollToBottom();
    QApplication::processEvents();
    const int firstShown = w.PlaceGrid->rowAt(0);
    // The list can only move up if rows lie hidden above the first one shown.
    ASSERT_GT(firstShown, 2);
    QWidget* view = w.PlaceGrid->viewport();
    // Sends a left-button event straight to the viewport. held is the button state after the
    // event, so a press and a move pass the left button and a release passes none.
    auto mouse = [&](QEvent::Type type, QPoint pos, Qt::MouseButtons held) {
        QMouseEvent e(type, pos, view->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    };
    // Starts four rows below the top, so the later move to the top edge really changes the target
    // row.
    const int source = firstShown + 4;
    const QPoint from = w.PlaceGrid->visualRect(w.PlaceGrid->model()->index(source, 0)).center();
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The button has to be held for a while before the place can be dragged; the visible MovePanel
    // shows that the drag has begun.
    waitFor(650);
    ASSERT_TRUE(w.MovePanel->isVisible());
    // Just below the top edge of the first row shown: the target is that row.
    mouse(QEvent::MouseMove, QPoint(from.x(), 2), Qt::LeftButton);
    // The mouse rests here, so any scrolling comes from timers that run during the wait.
    waitFor(800);
    EXPECT_LT(w.PlaceGrid->rowAt(0), firstShown) << "the list moved up while the place was held there";
    // Taken before the release, as the row to compare with once dropping should have stopped the
    // scrolling.
    const int shownNow = w.PlaceGrid->rowAt(0);
    mouse(QEvent::MouseButtonRelease, QPoint(from.x(), 2), Qt::NoButton);
    EXPECT_FALSE(w.MovePanel->isVisible());
    // Gives a scroll timer that was still running time to move the list and so be noticed.
    waitFor(400);
    EXPECT_EQ(w.PlaceGrid->rowAt(0), shownNow) << "dropping ends the scrolling";
}
