// Editing in the lists of the supervision window: the drop-down list of places and times, day,
// teacher and weight typed into the duty list, the period chosen for a time, the Delete key,
// the column hints and the stored column widths.

#include "rooms/qt_supervision_window.h"

#include "planviews/qt_selection_window.h"
#include "planviews/qt_week_plan_grid.h"

#include "plandata/ini_file.h"
#include "plandata/program_settings.h"

#include "platform/qt_text.h"

#include "support/scripted_dialogs.h"

#include "supervision_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>

#include <filesystem>

using namespace supervision_testing;
using platform::toQString;

namespace {

// sendEvent delivers directly and returns after the key has been handled, so the event can live on
// the stack, the widget needs no focus, and the caller can check the result at once.
void pressKey(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// The selection window as the user plays it: click position `position` and press OK, or cancel.
std::function<int(void*)> selectPosition(int position)
{
    // The position is captured by value because the function runs later, when the window opens.
    // Position 0 means cancel and leaves the window untouched. Otherwise OK is found by its object
    // name, and its click sets the result that is returned.
    return [position](void* window) {
        auto& w = *static_cast<TKLR_ein*>(window);
        if (position == 0)
            return static_cast<int>(QDialog::Rejected);
        w.ClickPosition(1, position);
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->objectName() == QLatin1String("OKBtn"))
                b->click();
        return w.result();
    };
}

// Adds an empty ini file and scripted dialogs to the school of the base fixture. As a member,
// dialogs outlives the windows that the tests create as locals, so a message shown while one
// closes is still covered.
class DutyListEditing : public SupervisionSchool {
protected:
    void SetUp() override
    {
        SupervisionSchool::SetUp();
        ini = tnewinifile::CreateEmpty(dir.path / "korva0.ini");
        programState().MainIniFile = ini.get();
    }
    void TearDown() override
    {
        // The program state holds only a raw pointer, while ini owns the file object. The pointer
        // is cleared here because ini is destroyed soon after TearDown.
        programState().MainIniFile = nullptr;
        SupervisionSchool::TearDown();
    }
    std::string cell(const QTableWidget* grid, int row, int col) const
    {
        const QTableWidgetItem* i = grid->item(row, col);
        return i ? platform::fromQString(i->text()) : std::string{};
    }
    // The object's address and the run's random seed in the name keep directories of different
    // runs apart. dir is declared before ini, so the ini object is destroyed first and the
    // directory removed after it.
    struct TempDir {
        TempDir()
        {
            path = std::filesystem::temp_directory_path() /
                   ("duty_list_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + "_" +
                    std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
            std::filesystem::create_directories(path);
        }
        ~TempDir() { std::filesystem::remove_all(path); }
        std::filesystem::path path;
    } dir;
    std::unique_ptr<tnewinifile> ini;
    testing_support::ScriptedDialogs dialogs;
};

} // namespace

TEST_F(DutyListEditing, TheDropDownListFillsTheEmptyRowWithANewDutyAndMovesItsTime)
{
    TAufform w(nullptr, p);
    w.Pages->setCurrentIndex(TAufform::PageDuties);
    ASSERT_EQ(w.DutyList->rowCount(), 1) << "an empty plan shows the row for a new duty";

    w.OpenOptionList(0, 1);
    ASSERT_TRUE(w.OptionList->isVisibleTo(&w));
    ASSERT_EQ(w.OptionList->count(), 2);
    EXPECT_EQ(w.OptionList->currentRow(), 0);
    pressKey(w.OptionList, Qt::Key_Escape);
    EXPECT_FALSE(w.OptionList->isVisibleTo(&w));
    EXPECT_EQ(p.AufsichtenZahl, 0) << "Escape chooses nothing";

    w.OpenOptionList(0, 1);
    // List rows count from 0 and places from 1, so row 1 stands for place 2. The duty is created
    // only when Return confirms the row.
    w.OptionList->setCurrentRow(1);
    pressKey(w.OptionList, Qt::Key_Return);
    ASSERT_EQ(p.AufsichtenZahl, 1);
    EXPECT_EQ(p.Aufsichten[1].Ort, 2);
    EXPECT_EQ(w.DutyList->rowCount(), 1) << "a duty without a time gets no new empty row yet";
    EXPECT_EQ(cell(w.DutyList, 0, 2), "-ung\xFCltig-");

    w.OpenOptionList(0, 2);
    // Option row 1 is time 2, which lies after period 4. The duty had no day yet and gets day 1,
    // hence slot(1, 4). Now that it has a time, a new empty row follows it.
    w.ChooseOption(1);
    const TAufsicht& a = p.Aufsichten[1];
    EXPECT_EQ(a.Zeit, 2);
    EXPECT_EQ(a.Lage, kAufsichtNach);
    EXPECT_EQ(a.Slot, slot(1, 4)) << "a new duty takes the period of its time on the first day";
    EXPECT_EQ(w.DutyList->rowCount(), 2);
    EXPECT_EQ(cell(w.DutyList, 0, 4), "");

    // SCH holds a duty in the second break on Monday; moving his other duty there too is refused
    // and he loses that one with a warning.
    const std::size_t held = duty(1, 1, 1, 2);
    ASSERT_TRUE(AssignSupervision(p, 1, 2));
    // The duty and its teacher were changed directly in the plan, so the grid has to be rebuilt
    // before its row can be used.
    w.RefreshDutyGrid();
    w.Pages->setCurrentIndex(TAufform::PageDuties);
    dialogs.answer(platform::Button::Ok, "passt nicht mehr in Aufsicht und wird gel\xF6scht.");
    w.OpenOptionList(static_cast<int>(held - 1), 2);
    EXPECT_EQ(w.OptionList->currentRow(), 0) << "the duty's own time is preselected";
    w.ChooseOption(1);
    // The change of time itself is kept and only the teacher is dropped. Duty 1, which already
    // held that slot, keeps SCH, who is teacher 2.
    EXPECT_EQ(p.Aufsichten[held].Zeit, 2);
    EXPECT_EQ(p.Aufsichten[held].Lehrer, 0);
    EXPECT_EQ(p.Aufsichten[1].Lehrer, 2);
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(DutyListEditing, DayTeacherAndWeightTypedIntoTheList)
{
    const std::size_t d = duty(1, 1, 1, 3);
    const std::size_t other = duty(2, 1, 2, 2);
    TAufform w(nullptr, p);
    w.Pages->setCurrentIndex(TAufform::PageDuties);
    const int row = static_cast<int>(d - 1);
    // The cases run in order on the same duty, so each expects what the earlier ones left behind.
    // Weight 3 is accepted, while 9 and x leave it at 3. The short name of day 3 moves the duty to
    // slot(3, 2), cancelling the selection keeps it there, and position 1 brings it back to
    // slot(1, 2). An empty teacher cell clears the teacher.
    struct Case {
        int col;
        std::string text;
        int selection; // answer of the selection window, -1 when it must not open
        std::size_t slot, teacher;
        int weight;
        bool asks = false; // the rule asks whether to give a problematic duty anyway
    } cases[] = {
        {5, "3", -1, slot(1, 2), 3, 3},
        {5, "9", -1, slot(1, 2), 3, 3},
        {5, "x", -1, slot(1, 2), 3, 3},
        {3, p.Tage[3].Kuerzel.str(), -1, slot(3, 2), 3, 3},
        {3, "??", 0, slot(3, 2), 3, 3},
        {3, "??", 1, slot(1, 2), 3, 3},
        {4, "MUE", -1, slot(1, 2), 1, 3},
        {4, "", -1, slot(1, 2), 0, 3},
        {4, "??", 3, slot(1, 2), 3, 3, true},
    };
    for (const Case& c : cases) {
        // Answers are queued before setText, because changing the item runs the window's handler
        // at once and the dialogs open inside that call.
        if (c.selection >= 0)
            dialogs.answerModal("TKLR_ein", selectPosition(c.selection));
        if (c.asks)
            dialogs.answer(platform::Button::Yes, "dennoch zugewiesen");
        w.DutyList->item(row, c.col)->setText(toQString(c.text));
        const TAufsicht& a = p.Aufsichten[d];
        EXPECT_EQ(a.Slot, c.slot) << c.col << " " << c.text;
        EXPECT_EQ(a.Lehrer, c.teacher) << c.col << " " << c.text;
        EXPECT_EQ(a.Anzahl, c.weight) << c.col << " " << c.text;
        EXPECT_EQ(dialogs.pending(), 0u) << c.col << " " << c.text;
    }
    // The cells show the names the window writes back after accepting an entry, not the typed
    // question marks: the short name for the teacher, the full name for the day.
    EXPECT_EQ(cell(w.DutyList, row, 4), "BAU");
    EXPECT_EQ(cell(w.DutyList, row, 3), p.Tage[1].Name.str());

    // SCH is busy in the same break elsewhere: the rule refuses him and BAU keeps the duty
    // rather than ending up without a teacher.
    dialogs.answer(platform::Button::Ok, "");
    w.DutyList->item(row, 4)->setText(QStringLiteral("SCH"));
    EXPECT_EQ(p.Aufsichten[d].Lehrer, 3);
    EXPECT_EQ(p.Aufsichten[other].Lehrer, 2);
}

TEST_F(DutyListEditing, ThePeriodOfATimeChosenInTheSelectionWindow)
{
    const std::size_t monday = duty(1, 1, 1, 3);
    const std::size_t tuesday = duty(2, 1, 2);
    // This is a copy, since the element itself is changed below and its clock times are compared
    // with the old ones.
    const TAufsichtszeit before = *p.Aufsichtszeiten[1];
    TAufform w(nullptr, p);
    w.Pages->setCurrentIndex(TAufform::PageTimes);

    dialogs.answerModal("TKLR_ein", selectPosition(0));
    w.ChooseTimePeriod(0);
    EXPECT_EQ(p.Aufsichtszeiten[1]->Stunde, before.Stunde) << "cancelled";

    dialogs.answerModal("TKLR_ein", selectPosition(3));
    // Row 0 is time 1 and position 3 is period 3. Both duties at this time move along, each on its
    // own day: slot(1, 2) becomes slot(1, 3) and slot(2, 2) becomes slot(2, 3).
    w.ChooseTimePeriod(0);
    const TAufsichtszeit& t = *p.Aufsichtszeiten[1];
    EXPECT_EQ(t.Stunde, 3);
    EXPECT_EQ(t.Beginn, before.Beginn) << "the clock times stay as they were";
    EXPECT_EQ(t.Ende, before.Ende);
    EXPECT_EQ(p.Aufsichten[monday].Slot, slot(1, 3));
    EXPECT_EQ(p.Aufsichten[monday].Lehrer, 3);
    EXPECT_EQ(p.Aufsichten[tuesday].Slot, slot(2, 3));
    EXPECT_EQ(cell(w.TimeGrid, 0, 3), p.Stunden[3].Name.str());

    // An unknown short name typed into the period column opens the same window.
    dialogs.answerModal("TKLR_ein", selectPosition(4));
    w.TimeGrid->item(0, 3)->setText(QStringLiteral("??"));
    EXPECT_EQ(p.Aufsichtszeiten[1]->Stunde, 4);
    EXPECT_EQ(p.Aufsichten[monday].Slot, slot(1, 4));
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(DutyListEditing, DeleteEmptiesOnlyTheEditableColumnsAndOpensTheEditor)
{
    duty(1, 1, 1, 3);
    TAufform w(nullptr, p);
    w.show();
    struct Case {
        TAufform::Page page;
        QTableWidget* grid;
        int col;
        bool clears;
    } cases[] = {
        {TAufform::PagePlaces, w.PlaceGrid, 1, true}, {TAufform::PagePlaces, w.PlaceGrid, 2, true},
        {TAufform::PagePlaces, w.PlaceGrid, 0, false}, {TAufform::PageTimes, w.TimeGrid, 1, true},
        {TAufform::PageTimes, w.TimeGrid, 2, false},   {TAufform::PageDuties, w.DutyList, 4, true},
        {TAufform::PageDuties, w.DutyList, 5, true},   {TAufform::PageDuties, w.DutyList, 1, false},
        {TAufform::PageDuties, w.DutyList, 3, false},
    };
    for (const Case& c : cases) {
        w.Pages->setCurrentIndex(c.page);
        c.grid->setCurrentCell(0, c.col);
        const std::string before = cell(c.grid, 0, c.col);
        // A cell that was empty from the start would pass the clearing check without Delete doing
        // anything.
        ASSERT_FALSE(before.empty());
        pressKey(c.grid, Qt::Key_Delete);
        EXPECT_EQ(cell(c.grid, 0, c.col).empty(), c.clears) << c.page << " " << c.col;
        // indexWidget returns the open editor of a cell, or null when there is none, so it shows
        // whether Delete started editing.
        QWidget* editor = c.grid->indexWidget(c.grid->model()->index(0, c.col));
        EXPECT_EQ(editor != nullptr, c.clears) << c.page << " " << c.col;
        // Escape discards the edit, so nothing reaches the plan and the next case starts without
        // an open editor.
        if (editor)
            pressKey(editor, Qt::Key_Escape);
    }
    EXPECT_EQ(p.Aufsichtsorte[1]->Name.str(), "Hof") << "nothing is committed before the editor is";
    EXPECT_EQ(p.Aufsichten[1].Lehrer, 3);
}

TEST_F(DutyListEditing, ColumnHintsAndStoredColumnWidths)
{
    duty(1, 1, 1);
    programState().MainIniFile->WriteString("Aufsichten", "Ort_Spalten", "44 150 x");
    {
        // The window reads its column widths when it is built, so the entry above has to be
        // written first. It stores them when it is destroyed, which is why it lives in a block of
        // its own and the ini file is checked after it.
        TAufform w(nullptr, p);
        EXPECT_EQ(w.PlaceGrid->columnWidth(0), 44);
        EXPECT_EQ(w.PlaceGrid->columnWidth(1), 150);
        EXPECT_EQ(w.PlaceGrid->columnWidth(2), 10) << "an unreadable width takes ten";
        EXPECT_EQ(w.DutyList->columnWidth(1), 100) << "defaults without a stored list";
        // Two of the hints are split after \xF6 because the f that follows is a hex digit and
        // would otherwise become part of the escape.
        struct Case {
            TAufform::Page page;
            QTableWidget* grid;
            int col;
            const char* hint;
        } cases[] = {
            {TAufform::PagePlaces, w.PlaceGrid, 2, "Lage der Aufsicht (z.B. Stockwerk)"},
            {TAufform::PagePlaces, w.PlaceGrid, 1, "Ortsbezeichnung f\xFCr Aufsicht"},
            {TAufform::PageTimes, w.TimeGrid, 1, "Zeitbezeichnung f\xFCr Aufsicht"},
            {TAufform::PageDuties, w.DutyList, 2, "Zeitbezeichnung, Doppelklick \xF6" "ffnet Auswahl"},
            {TAufform::PageDuties, w.DutyList, 4, "Lehrkraftk\xFCrzel, Doppelklick \xF6" "ffnet Auswahl"},
            {TAufform::PageDuties, w.DutyList, 3, "Wochentag"},
        };
        for (const Case& c : cases) {
            w.Pages->setCurrentIndex(c.page);
            c.grid->setCurrentCell(0, c.col);
            EXPECT_EQ(platform::fromQString(w.StatusHint->text()), c.hint) << c.col;
        }
        w.PlaceGrid->setColumnWidth(1, 180);
    }
    // Each width is followed by a blank, the last one too. The unreadable x comes back as the 10
    // that replaced it, and 150 as the new 180.
    EXPECT_EQ(programState().MainIniFile->ReadString("Aufsichten", "Ort_Spalten", ""), "44 180 10 ");
    EXPECT_EQ(programState().MainIniFile->ReadString("Aufsichten", "Lehrer_Spalten", ""),
              "160 24 28 100 100 100 20 20 20 20 20 20 20 ");
}

TEST_F(DutyListEditing, StandbyPlansFrameTheHoursTheCandidateSlotAndBothSidesOfAnExchange)
{
    using Frames = std::vector<std::pair<std::size_t, Color>>;
    // These colours keep red in the lowest byte and blue in the highest, so 0x0000FF is red and
    // 0xFF0000 is blue.
    constexpr Color red = 0x0000FF, blue = 0xFF0000, maroon = 0x000080, navy = 0x800000;
    const std::size_t s = slot(1, 4), t = slot(2, 1);
    // Slot s needs one standby teacher, which gives the candidate search below something to fill.
    p.SlotVorgaben[s].Bedarf = 1;
    TAufform w(nullptr, p);
    w.Pages->setCurrentIndex(TAufform::PagePresence);
    ASSERT_EQ(w.OtherTabs->count(), 2);
    EXPECT_EQ(w.OtherTabs->tabText(0), QStringLiteral("Infos"));
    const QString infos = qobject_cast<QLabel*>(w.OtherTabs->widget(0))->text();
    EXPECT_TRUE(infos.startsWith(toQString("F\xFCr den Notfall sollen")));
    EXPECT_TRUE(infos.endsWith(QStringLiteral("Verbessern Sie die Verteilung manuell.")));
    EXPECT_FALSE(w.PresencePlan2->isVisibleTo(&w)) << "the second plan belongs to an exchange";

    w.ListSlotCandidates(s);
    ASSERT_EQ(w.CandidateList->count(), 1);
    w.CandidateList->setCurrentRow(0);
    EXPECT_TRUE(w.PresencePlan->isVisibleTo(&w));
    EXPECT_EQ(w.presencePlanFrames(0), (Frames{{s, blue}}));
    w.TakeSlotCandidate(0);
    // Taking the candidate has made someone a holder of s. at(0) throws if the list is empty
    // instead of reading past its end.
    const std::size_t holder = ListPresenceHolders(p, s).at(0);
    w.PresenceTeachers->setCurrentCell(static_cast<int>(holder - 1), 0);
    // setCurrentCell moves the selection but does not emit cellClicked, so the signal is sent by
    // hand.
    emit w.PresenceTeachers->cellClicked(static_cast<int>(holder - 1), 0);
    EXPECT_EQ(w.presencePlanFrames(0), (Frames{{s, red}})) << "the teacher's standby hour in red";

    // The partner must be someone other than the holder: teacher 3 if the holder is 2, otherwise
    // teacher 2. With a standby hour at t he has something to swap for s.
    const std::size_t partner = holder == 2 ? 3 : 2;
    ASSERT_TRUE(SetPresence(p, partner, t));
    w.SelectPresenceSlot(s);
    w.ListHolderExchanges();
    ASSERT_FALSE(w.exchanges().empty());
    const PresenceExchange e = w.exchanges()[0];
    EXPECT_TRUE(w.PresencePlan2->isVisibleTo(&w));
    // Frames are compared in order, slot and colour together. Each plan shows its teacher's own
    // hour in red, the same hour again in maroon as the one given up, and the hour received in
    // navy. The second plan mirrors the first with both slots swapped.
    EXPECT_EQ(w.presencePlanFrames(0), (Frames{{e.slotS, red}, {e.slotS, maroon}, {e.slotT, navy}}));
    EXPECT_EQ(w.presencePlanFrames(1), (Frames{{e.slotT, red}, {e.slotT, maroon}, {e.slotS, navy}}));
    w.PerformSelectedExchange();
    EXPECT_FALSE(w.PresencePlan2->isVisibleTo(&w));
}

TEST_F(DutyListEditing, MovingRowsKeepsDutiesAndTeachersPointingAtTheirElements)
{
    ASSERT_TRUE(InsertSupervisionPlace(p, 3));
    p.Aufsichtsorte[3]->Name = "Flur";
    // This makes five duties at places 1, 2, 3, 1, 2, all at time 1 and on days 1 to 5, so each
    // can be recognised by its slot after the move.
    for (std::uint16_t k = 0; k < 5; ++k)
        duty(static_cast<std::uint16_t>(k % 3 + 1), 1, k + 1u);
    ASSERT_TRUE(AssignSupervision(p, 5, 2));
    TAufform w(nullptr, p);
    const TAufsicht moved = p.Aufsichten[5];

    // Rows count from 1 here. Moving duty 5 to row 2 pushes the old duties 2, 3 and 4 down to 3, 4
    // and 5, and the numbers stored with the teachers have to follow.
    EXPECT_TRUE(w.MoveListRow(TAufform::PageDuties, 5, 2));
    EXPECT_EQ(p.AufsichtenZahl, 5);
    EXPECT_EQ(p.Aufsichten[2].Slot, moved.Slot);
    EXPECT_EQ(p.Aufsichten[2].Lehrer, 2);
    EXPECT_EQ(p.Lehrer[2]->Aufsichten[1], 2) << "the teacher's list points at the new number";
    EXPECT_EQ(p.Aufsichten[3].Slot, slot(2, 2)) << "the old second duty moved down one";

    // Places move the same way; the duties keep their place, whatever its number now is.
    EXPECT_TRUE(w.MoveListRow(TAufform::PagePlaces, 3, 1));
    EXPECT_EQ(p.Aufsichtsorte[1]->Name.str(), "Flur");
    EXPECT_EQ(p.Aufsichtsorte[2]->Name.str(), "Hof");
    EXPECT_EQ(p.AufsichtsorteZahl, 3);
    EXPECT_EQ(p.Aufsichten[1].Ort, 2) << "duty 1 is still at Hof";
    // Row 3 is the empty row behind the two times. Dropping time 1 there puts it at the end of the
    // filled rows, so Pause1 becomes time 2 and its duties change from 1 to 2.
    EXPECT_TRUE(w.MoveListRow(TAufform::PageTimes, 1, 3));
    EXPECT_EQ(p.Aufsichtszeiten[2]->Name.str(), "Pause1");
    EXPECT_EQ(p.Aufsichten[1].Zeit, 2);
    EXPECT_FALSE(w.MoveListRow(TAufform::PageTimes, 1, 4)) << "beyond the empty row";

    // Places are appended until the list is full. The same move that worked above is then refused
    // with a message, and the order stays as it was.
    while (p.AufsichtsorteZahl < kMaxAufsichtsorte)
        ASSERT_TRUE(InsertSupervisionPlace(p, std::size_t{p.AufsichtsorteZahl} + 1));
    dialogs.answer(platform::Button::Ok, "Neueinordnung unm\xF6glich!");
    EXPECT_FALSE(w.MoveListRow(TAufform::PagePlaces, 3, 1));
    EXPECT_EQ(p.Aufsichtsorte[1]->Name.str(), "Flur");
    EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(DutyListEditing, DraggingByTheNumberColumnShowsThePanelAndAClickMarksTheDuty)
{
    duty(1, 1, 1);
    duty(2, 1, 2);
    TAufform w(nullptr, p);
    w.resize(900, 600);
    // The window has to be shown: isVisible is false for a child of a hidden window, and the rows
    // need a real layout to be hit by position.
    w.show();
    w.Pages->setCurrentIndex(TAufform::PageDuties);
    // Item views take mouse events on their viewport, and visualRect gives positions in viewport
    // coordinates too, so both must refer to this widget.
    QWidget* view = w.DutyList->viewport();
    auto at = [&](int row) {
        const QRect r = w.DutyList->visualRect(w.DutyList->model()->index(row, 0));
        return r.center();
    };
    // The button argument is the one that changed and held are those still down afterwards, so a
    // release passes NoButton.
    auto mouse = [&](QEvent::Type type, QPoint pos, Qt::MouseButtons held) {
        QMouseEvent e(type, pos, view->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    };
    // A quick click marks and unmarks.
    mouse(QEvent::MouseButtonPress, at(1), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at(1), Qt::NoButton);
    EXPECT_TRUE(IsSetMember(2, w.dutyMarks()));
    EXPECT_FALSE(w.MovePanel->isVisible());

    // Held for half a second the panel appears; dropped on the top half of row 1 the duty
    // becomes the first.
    mouse(QEvent::MouseButtonPress, at(1), Qt::LeftButton);
    // The panel depends on time passing, so a local event loop runs for 650 ms. A plain sleep
    // would keep timers from firing.
    QEventLoop loop;
    QTimer::singleShot(650, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(w.MovePanel->isVisible());
    EXPECT_EQ(w.StatusHint->text(), QStringLiteral("Aufsicht wird verschoben"));
    EXPECT_EQ(w.MovePanel->text(), QStringLiteral("Halle Pause1 "));
    // Going up from the centre by half the row height less one pixel stays inside row 0 close to
    // its upper edge, so the drop counts as before that row.
    const QPoint top = at(0) - QPoint(0, w.DutyList->rowHeight(0) / 2 - 1);
    mouse(QEvent::MouseMove, top, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, top, Qt::NoButton);
    EXPECT_FALSE(w.MovePanel->isVisible());
    EXPECT_EQ(p.Aufsichten[1].Ort, 2);
    EXPECT_EQ(p.Aufsichten[2].Ort, 1);
    // The quick click had marked duty 2. The long press on the same row did not unmark it, and
    // after the move the mark sits on number 1.
    EXPECT_TRUE(IsSetMember(1, w.dutyMarks())) << "the mark follows its duty";
    EXPECT_FALSE(IsSetMember(2, w.dutyMarks()));
}
