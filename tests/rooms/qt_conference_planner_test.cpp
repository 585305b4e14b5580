/*
 * Drives the conference planning window against a small in-memory school and checks what its
 * grids, lists, labels and messages show. The fixture fills the plan and then builds the window on
 * it; tests reach the planner's state through form->engine(). Typically a test applies the
 * selection, which opens the meetings page, and then searches, drags conferences or exports.
 * ScriptedDialogs answers message boxes and file dialogs, so an answer is queued before the call
 * that needs it. The flags in roomsServices() outlive a single test, so the fixture clears them
 * before and after.
 */
#include "rooms/qt_conference_planner.h"

#include "support/failing_file_steps.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include "platform/events.h"
#include "platform/qt_set_label.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace korva;
using testing_support::ScriptedDialogs;

namespace {

// 23 classes k1..k23 with a teacher each and T24 in the first seven; T25 and T26 teach nothing
// and can be chairpersons. The subject M has the concentration rating the window preselects.
class ConferencePlanner : public ::testing::Test {
protected:
    // The window is built last because it already preselects subjects and classes from the plan
    // when it is created. A failed ASSERT here returns before the form exists, and googletest then
    // skips the test body.
    void SetUp() override
    {
        ResetProgramState();
        roomsServices().KonferenzSuchlauf = false;
        roomsServices().KonferenzAbbruch = false;
        for (int k = 1; k <= 23; ++k)
            ASSERT_TRUE(AddClass(p, "k" + std::to_string(k)));
        for (int t = 1; t <= 26; ++t)
            ASSERT_TRUE(AddTeacher(p, "T" + std::to_string(t)));
        ASSERT_TRUE(AddSubject(p, "M"));
        p.Faecher[1]->Fachflags = 2;
        for (std::uint16_t k = 1; k <= 23; ++k) {
            unit(k, k);
            if (k <= 7)
                unit(24, k);
        }
        form = std::make_unique<TKonferenzform>(nullptr, p);
    }
    // The form goes first, while the plan and program state it works with still exist. Removing
    // the events handler keeps pressCancel from being called once gForm points at a destroyed
    // window.
    void TearDown() override
    {
        form.reset();
        platform::setPendingEventsHandler(nullptr);
        roomsServices().KonferenzSuchlauf = false;
        roomsServices().KonferenzAbbruch = false;
        ResetProgramState();
    }
    void unit(std::uint16_t teacher, std::uint16_t klasse)
    {
        const std::uint16_t n = AppendLessonUnit(p);
        p.Einheiten[n]->Lehrer = teacher;
        p.Einheiten[n]->Klasse = klasse;
        p.Einheiten[n]->Fach = 1;
    }
    // Counts over the whole meeting array, not just up to SitzungZahl, so a member left behind in
    // an unused meeting shows up. A conference placed in two meetings counts twice.
    std::size_t placedConferences()
    {
        std::size_t n = 0;
        for (std::size_t m = 1; m <= kMaxSitzungen; ++m)
            n += CountNodeSetMembers(form->engine().Sitzungen[m].Mitglieder, 1, kMaxKonferenzen);
        return n;
    }
    QString cell(QTableWidget* grid, int r, int c) { return grid->item(r, c) ? grid->item(r, c)->text() : QString(); }

    // The order of these members matters: p binds to this first plan for good, and form, declared
    // last, is destroyed before the plan.
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    tdaten2& p = *plan;
    std::unique_ptr<TKonferenzform> form;
};

TKonferenzform* gForm = nullptr;
int gCalls = 0;
bool gOthersLocked = false;

// Plays the user during a search. The handler is a plain function pointer and captures nothing, so
// it shares the globals above with the test. The third call notes whether the other controls are
// locked and only then clicks cancel, because the lock ends with the search. Each call counts, so
// a total still at 3 shows that no further events were asked for.
void pressCancel()
{
    if (++gCalls != 3)
        return;
    gOthersLocked = !gForm->Button7->isEnabled() && !gForm->PageControl1->tabBar()->isEnabled();
    if (gForm->Button2->isEnabled())
        gForm->Button2->click();
}

} // namespace

TEST_F(ConferencePlanner, OpensOnTheSelectionAndShowsTheBoundsOnceApplied)
{
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Planung von Klassen-, Fach- und Jahrgangsstufenkonferenzen"));
    EXPECT_FALSE(form->PageControl1->isTabVisible(1));
    EXPECT_FALSE(form->PageControl1->isTabVisible(2));
    EXPECT_EQ(form->algobox->checkedId(), 0);
    EXPECT_EQ(form->SpinEdit2->value(), 4);
    EXPECT_TRUE(IsNodeSetMember(1, form->engine().FaecherWahl)) << "subjects of concentration rating 2 are preselected";
    EXPECT_FALSE(form->Label1->text().isEmpty());

    ASSERT_TRUE(form->ApplySelection());
    EXPECT_TRUE(form->PageControl1->isTabVisible(1));
    EXPECT_EQ(form->PageControl1->currentIndex(), 1);
    // T24 teaches k1 to k7, so these conferences need seven different meetings. The second bound
    // comes from the capacity of four at a time: 23 / 4 = 5.75, rounded up to 6.
    EXPECT_EQ(form->Label13->text(), "7");
    EXPECT_EQ(form->Label14->text(), "6");
    EXPECT_EQ(form->SpinEdit1->value(), 8);
    EXPECT_EQ(form->KLassenLB->count(), 23);
    EXPECT_EQ(form->konfgrid->rowCount(), 24);
    EXPECT_EQ(cell(form->konfgrid, 1, 2), "1") << "k1 and k2 share T24";
    EXPECT_EQ(cell(form->konfgrid, 1, 9), " ");
    EXPECT_EQ(cell(form->konfgrid, 1, 1), "---");

    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Es sind mindestens 7 Sitzungen n\xF6tig\r\n(23 Klassen / 4 Parallelsitzungen)");
    // A spin box clamps to its minimum, which is lowered here so that 5 can be entered at all. The
    // handler then finds 5 below the bound and puts 7 back.
    form->SpinEdit1->setMinimum(0);
    form->SpinEdit1->setValue(5);
    form->UpperBoundChanged(5);
    EXPECT_EQ(form->SpinEdit1->value(), 7);
}

TEST_F(ConferencePlanner, AnEmptySelectionIsRefused)
{
    ClearNodeSet(form->engine().KlassenWahl);
    form->engine().SetKind(EntityKind::Classes);
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Auswahl ist leer!");
    EXPECT_FALSE(form->ApplySelection());
    EXPECT_FALSE(form->PageControl1->isTabVisible(1));
}

TEST_F(ConferencePlanner, EachSearchFillsTheMeetingGrid)
{
    ASSERT_TRUE(form->ApplySelection());
    // The searches run one after another on the same form, so the second and third start from a
    // full partition. Finding 23 placed again, not 46, shows that each replaces the earlier
    // result.
    for (int algorithm : {0, 1, 2}) {
        SCOPED_TRACE(algorithm);
        ScriptedDialogs dialogs;
        form->algobox->button(algorithm)->click();
        EXPECT_EQ(form->SpinEdit1->isEnabled(), algorithm == 0);
        form->CheckBox3->setChecked(true);
        form->StartSearch();
        EXPECT_FALSE(roomsServices().KonferenzSuchlauf);
        EXPECT_FALSE(form->Label16->isVisible());
        EXPECT_EQ(form->engine().OffenZahl, 0);
        EXPECT_EQ(placedConferences(), 23u);
        EXPECT_EQ(form->KLassenLB->count(), 0);
        EXPECT_GE(form->engine().SitzungZahl, 7);
        EXPECT_EQ(cell(form->partgrid, 1, 0), "1");
        EXPECT_FALSE(cell(form->partgrid, 1, 1).isEmpty() && cell(form->partgrid, 1, 4).isEmpty());
        EXPECT_EQ(form->ListPages->currentIndex(), 1) << "the overview of parallel conferences follows";
        EXPECT_GT(form->Memo1->count(), 1);
    }
}

TEST_F(ConferencePlanner, CancellingTheSearchLeavesThePartialPartition)
{
    // Three at a time, 23 conferences do not fit into seven meetings, though nothing tells the
    // search so before it has tried every partition there is.
    form->SpinEdit2->setValue(3);
    ASSERT_TRUE(form->ApplySelection());
    form->SpinEdit1->setMinimum(0);
    form->SpinEdit1->setValue(7);
    gForm = form.get();
    gCalls = 0;
    gOthersLocked = false;
    platform::setPendingEventsHandler(&pressCancel);
    form->StartSearch();
    EXPECT_TRUE(gOthersLocked) << "only the cancel button acts while the search runs";
    EXPECT_TRUE(roomsServices().KonferenzAbbruch);
    EXPECT_EQ(gCalls, 3) << "the search stops at once";
    EXPECT_FALSE(form->Button2->isEnabled());
    EXPECT_TRUE(form->Button7->isEnabled());
    EXPECT_TRUE(form->PageControl1->tabBar()->isEnabled());
    EXPECT_GT(placedConferences(), 1u) << "the partial partition of that moment stays";
    // Open and placed conferences add up to 23, so cancelling loses none: with 20 placed, 3 are
    // listed.
    EXPECT_EQ(form->KLassenLB->count(), static_cast<int>(23 - placedConferences()));
}

TEST_F(ConferencePlanner, TooLowABoundIsReported)
{
    // T1 teaches every class: 23 meetings are needed.
    for (std::uint16_t k = 2; k <= 23; ++k)
        unit(1, k);
    // SetUp gave T1 only k1. With k2 to k23 added, every two conferences share T1 and none can run
    // in parallel. The lessons must be in the plan before this call, which works out the bounds.
    ASSERT_TRUE(form->ApplySelection());
    form->SpinEdit1->setMinimum(0);
    form->SpinEdit1->setValue(10);
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Es m\xFCssen mindestens 23 Gruppen angelegt werden!");
    form->StartSearch();
    EXPECT_FALSE(roomsServices().KonferenzSuchlauf);
}

TEST_F(ConferencePlanner, ChairpersonsAndTheirColumns)
{
    TKonferenz& e = form->engine();
    // The index is the column a chairperson leads: T25 column 1, T24 column 2.
    e.Vorsitzende[1] = 25;
    e.Vorsitzende[2] = 24; // teaches k1..k7
    e.VorsitzSpalten = 2;
    form->SpinEdit2->setValue(2);
    ASSERT_TRUE(form->ApplySelection());
    ScriptedDialogs dialogs;
    dialogs.answer(platform::Button::Ok, "Rest:1\rk23");
    form->algobox->button(1)->click();
    form->StartSearch();
    form->DistributeChairpersons();
    EXPECT_EQ(cell(form->partgrid, 0, 1), "T25");
    EXPECT_EQ(cell(form->partgrid, 0, 2), "T24");
    for (std::size_t m = 1; m <= e.SitzungZahl; ++m)
        for (int c = 1; c <= 2; ++c) {
            // Platz[c] is the conference in column c of meeting m. Since k1 to k7 share T24, they
            // lie in seven different meetings and T24 can lead them all. Each must therefore stand
            // in column 2, with cyan marking a leader who teaches the class. The others may be in
            // either column.
            const std::int32_t g = e.Sitzungen[m].Platz[c];
            if (g >= 1 && g <= 7) {
                EXPECT_EQ(c, 2) << "T24 teaches k" << g << " and so leads it";
                EXPECT_EQ(form->partgrid->item(static_cast<int>(m), c)->background().color(), QColor(0, 255, 255));
            }
        }
}

TEST_F(ConferencePlanner, DraggingConferencesInAndOut)
{
    ASSERT_TRUE(form->ApplySelection());
    TKonferenz& e = form->engine();
    ScriptedDialogs dialogs;
    form->MeetingGridClicked(2, 1);
    ASSERT_EQ(e.SitzungZahl, 2);
    // The arguments are the conference, its source, and the row and column of the target. The
    // source is 0 for a drag out of the open list and 1 for k1 dragged out of meeting 1.
    form->DropOnMeetingGrid(1, 0, 1, 2);
    EXPECT_EQ(e.Gruppen[1].Sitzung, 1);
    EXPECT_EQ(cell(form->partgrid, 1, 2), "k1");
    form->DropOnMeetingGrid(2, 0, 1, 1);
    EXPECT_EQ(e.Gruppen[2].Sitzung, 0) << "k2 shares T24 with k1";
    // k8 shares no teacher with k1, so only the occupied cell stands in the way of the next drop.
    // By then k1 has left meeting 1, so it ends up open.
    form->DropOnMeetingGrid(8, 0, 2, 3);
    form->DropOnMeetingGrid(1, 1, 2, 3);
    EXPECT_EQ(e.Gruppen[1].Sitzung, 0) << "dropped on a taken cell it stays open";
    form->DropOnMeetingGrid(1, 0, 1, 1);
    e.Gruppen[1].Festvorsitz = 1;
    // The target cell is free and k8 does not clash, so only the fixed column 1 can cause the
    // refusal. Here k1 stays where it was, unlike after the drop on a taken cell.
    form->DropOnMeetingGrid(1, 1, 2, 2);
    EXPECT_EQ(e.Gruppen[1].Sitzung, 1) << "a fixed column other than the target refuses";
    form->DropOnList(1, 1);
    EXPECT_EQ(e.Gruppen[1].Sitzung, 0);
    EXPECT_EQ(form->KLassenLB->count(), 22);
    form->DropOnMeetingGrid(1, 0, 1, 1);
    ASSERT_EQ(e.Gruppen[1].Sitzung, 1);
    // k1 is alone in meeting 1 and k8 alone in meeting 2. k2 shares T24 with k1 but nobody with
    // k8, hence one grey cell and one yellow meeting number.
    form->HighlightConference(2);
    EXPECT_EQ(form->StatusPanel1->text(), "k2: T2  T24  ");
    EXPECT_EQ(form->partgrid->item(1, 1)->background().color(), QColor(192, 192, 192)) << "k1 clashes with k2";
    EXPECT_EQ(form->partgrid->item(2, 0)->background().color(), QColor(255, 255, 0)) << "k2 may join meeting 2";

    form->ResetGroups();
    EXPECT_EQ(placedConferences(), 0u) << "resetting empties every meeting";
    EXPECT_EQ(form->KLassenLB->count(), 23);
    EXPECT_EQ(e.GruppenZahl, 23);
}

TEST_F(ConferencePlanner, TextExportsAndSettingsFiles)
{
    ASSERT_TRUE(form->ApplySelection());
    ScriptedDialogs dialogs;
    form->engine().SitzungZahl = 1;
    form->DropOnMeetingGrid(9, 0, 1, 1);
    testing_support::TempDir dir;
    const auto file = dir / "sitzungen.txt";
    // The path is captured by value because the returned function outlives this call and runs when
    // the dialog opens.
    auto choose = [&](const std::filesystem::path& path) {
        return [path](void* w) {
            auto& dialog = *static_cast<QFileDialog*>(w);
            EXPECT_EQ(dialog.defaultSuffix(), "txt");
            dialog.selectFile(QString::fromStdString(path.string()));
            return int(QDialog::Accepted);
        };
    };
    dialogs.answerModal("Textausgabe", choose(file));
    form->Button13->click();
    // Five semicolons a line fit the number column and the four parallel columns, each closed by
    // one.
    EXPECT_EQ(testing_support::readFile(file), " ;;;;;\r\n1;k9;;;;\r\n");

    {
        dialogs.answerModal("Textausgabe", choose(file));
        dialogs.answer(platform::Button::Ok, "sitzungen.txt konnte nicht gespeichert werden:\rKein Platz mehr");
        // The simulated failure is confined to this block, so the settings below are saved
        // normally. This export uses the same path as the first, whose text must survive.
        testing_support::FailingFileSteps fullDisk(1);
        form->BuildParallelOverview();
        form->Button11->click();
    }
    EXPECT_EQ(testing_support::readFile(file), " ;;;;;\r\n1;k9;;;;\r\n") << "the old file stays whole";

    const auto settings = dir / "vorgaben.txt";
    form->engine().Vorsitzende[1] = 26;
    form->engine().VorsitzSpalten = 1;
    form->engine().Gruppen[3].Festvorsitz = 1;
    dialogs.answerModal("Datenvorgaben speichern", choose(settings));
    form->SaveSettings();
    const std::string saved = testing_support::readFile(settings);
    EXPECT_NE(saved.find("Kuerzel1=T26"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Gruppen1=k3"), std::string::npos) << saved;

    form->engine().Vorsitzende[1] = 0;
    form->engine().Gruppen[3].Festvorsitz = 0;
    dialogs.answerModal("Datenvorgaben laden", choose(settings));
    form->LoadSettings();
    EXPECT_EQ(form->engine().Vorsitzende[1], 26);
    EXPECT_EQ(form->engine().Gruppen[3].Festvorsitz, 1);
    EXPECT_EQ(form->PageControl1->currentIndex(), 0);
    EXPECT_FALSE(form->PageControl1->isTabVisible(1)) << "a loaded file shows the selection again";
    EXPECT_EQ(form->StringGrid1->item(0, 1)->text(), "T26");
}

namespace {

// A school as large as a big Gymnasium: 365 classes, every 20th a group class that holds no
// conference, 120 teachers, each class taught by five of them in the subject of concentration.
void buildSchoolOf365Classes(tdaten2& plan)
{
    // The number at the end keeps names unique: class 365 becomes 10b365, from 5 + 365 % 9 = 10
    // and 365 % 26 = 1. Classes 20, 40 up to 360 are the 18 group classes, which leaves 347
    // conferences.
    for (int k = 1; k <= 365; ++k) {
        ASSERT_TRUE(AddClass(plan, std::to_string(5 + k % 9) + static_cast<char>('a' + k % 26) + std::to_string(k)));
        if (k % 20 == 0)
            plan.Klassen[static_cast<std::size_t>(k)]->Klassenflags |= ClassFlag::Pseudo;
    }
    for (int t = 1; t <= 120; ++t)
        ASSERT_TRUE(AddTeacher(plan, "L" + std::to_string(t)));
    ASSERT_TRUE(AddSubject(plan, "M"));
    plan.Faecher[1]->Fachflags = 2;
    for (std::uint16_t k = 1; k <= 365; ++k)
        for (int i = 0; i < 5; ++i) {
            const std::uint16_t n = AppendLessonUnit(plan);
            ASSERT_NE(n, 0);
            // The step of 31 gives each class five different teachers: class 1 gets 8, 39, 70, 101
            // and 12, the last because 131 wraps at 120.
            plan.Einheiten[n]->Lehrer = static_cast<std::uint16_t>((k * 7 + i * 31) % 120 + 1);
            plan.Einheiten[n]->Klasse = k;
            plan.Einheiten[n]->Fach = 1;
        }
}

bool fits(const QSize& size) { return size.width() <= 1280 && size.height() <= 800; }

} // namespace

// The class set of a large school wraps inside its label: the window opens inside a 1280 x 800
// screen, on the selection page and on the meetings page, and the label still holds every class.
TEST_F(ConferencePlanner, TheWindowOfASchoolOf365ClassesFitsA1280x800Screen)
{
    // The old form must go before the plan it was built on is replaced. From the next line on p
    // refers to a destroyed plan, so the rest of the test uses *plan.
    form.reset();
    plan = std::make_unique<tdaten2>();
    // An ASSERT in the helper returns only from the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(buildSchoolOf365Classes(*plan));
    auto large = std::make_unique<TKonferenzform>(nullptr, *plan);
    large->show();
    QApplication::processEvents();
    EXPECT_TRUE(fits(large->size())) << large->width() << "x" << large->height();
    EXPECT_TRUE(fits(large->minimumSizeHint())) << large->minimumSizeHint().width() << "x"
                                                << large->minimumSizeHint().height();
    const QString last = QString::fromLatin1(std::string(plan->Klassen[365]->Kuerzel).c_str());
    EXPECT_TRUE(large->Label1->text().contains(last)) << "the last class is named too: " << last.toStdString();
    EXPECT_LE(large->Label1->width(), large->width());

    ASSERT_TRUE(large->ApplySelection());
    QApplication::processEvents();
    EXPECT_TRUE(fits(large->size())) << large->width() << "x" << large->height();
    EXPECT_TRUE(fits(large->minimumSizeHint()));

    // No bound of the spin box can be met: the search says so and what helps, and does not run.
    ScriptedDialogs dialogs;
    // 347 conferences at four in parallel need at least 87 meetings, far more than 29. The literal
    // is split after \xF6 because the following c is a hex digit and would be read into the
    // escape.
    dialogs.answer(platform::Button::Ok, "\r\nDie Suche mit Obergrenze plant h\xF6" "chstens 29 Sitzungen.");
    large->StartSearch();
    EXPECT_EQ(dialogs.pending(), 0u) << dialogs.transcript();
    EXPECT_FALSE(roomsServices().KonferenzSuchlauf);
    EXPECT_EQ(large->engine().SitzungZahl, 0);
}
