// The automatic run window on the example school: a run to the end, an interrupted run that
// is continued, stored lists compared, and a damaged list file refused.

#include "automatic/qt_kn_auto.h"
#include "automatic/qt_kn_pvgl.h"

#include "automatic/placement_lists.h"
#include "automatic/pool_entry_points.h"

#include "pool_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include "plandata/form_messages.h"

#include "platform/qt_text.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QListWidget>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>

namespace {

using namespace korva;
using namespace pool_testing;

class AutomaticWindow : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        plan = LoadExampleSchool();
        InstallPoolEngine(&pool);
        ASSERT_TRUE(BuildPoolOfUnits(pool, *plan, OpenPoolUnits(*plan), poolart::AlleOffenen, TAuswahlMenge{}));
        units = pool.ChosenUnits();
        ASSERT_GT(OpenHoursOfUnits(*plan, units), 0);
    }
    void TearDown() override
    {
        TAutomatik::SetEventInterval(std::chrono::milliseconds(50));
        if (window)
            window->TakeOverAndClosePool();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InstallPoolEngine(nullptr);
        PoolTest::TearDown();
    }
    static TAutomatik* openWindow()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* a = qobject_cast<TAutomatik*>(w); a && a->isVisible())
                return a;
        return nullptr;
    }

    std::unique_ptr<tdaten2> plan;
    TAuswahlMenge units;
    QPointer<TAutomatik> window;
};

TEST_F(AutomaticWindow, RunsEveryOpenHourAndEndsWithThePoolClosed)
{
    testing_support::ScriptedDialogs dialogs;
    window = ShowAutomatikDialog(pool, *plan);
    ASSERT_TRUE(window);
    EXPECT_EQ(pool.Automatikzustand, automatik::Komplett);
    EXPECT_EQ(OpenHoursOfUnits(*plan, units), 0);
    EXPECT_TRUE(platform::fromQString(window->windowTitle()).ends_with("   ALLES WURDE VOLLST\xC4NDIG VERPLANT"));
    EXPECT_EQ(window->statusText(2), QStringLiteral("Komplett"));
    EXPECT_GT(window->Listbox1->count(), 0);
    EXPECT_FALSE(window->Unterbrechen->isVisible());
    EXPECT_TRUE(window->Fortsetzen->isVisible());
    // A unit chosen elsewhere selects the row of its step.
    std::size_t level = pool.StackDepth();
    while (level > pool.RunMark() + 1u && pool.StackEntry(level).Einheit < 1)
        --level;
    const TStufe& step = pool.StackEntry(level);
    ASSERT_GT(step.Einheit, 0);
    window->Listbox1->setCurrentRow(-1);
    BroadcastFormMessage(MsgEinheitGewaehlt, static_cast<std::uint16_t>(step.Einheit), static_cast<std::int32_t>(step.Slot));
    ASSERT_NE(window->Listbox1->currentItem(), nullptr);
    EXPECT_TRUE(window->Listbox1->currentItem()->text().startsWith(QString::number(level) + QStringLiteral(": ")));
    // The newest problem report shows in the status bar.
    pool.Protokoll = true;
    pool.AppendProblemProtocol({"Klasse 5a: keine Stunde frei"});
    EXPECT_EQ(window->statusText(1), QStringLiteral("Klasse 5a: keine Stunde frei"));
    pool.Protokoll = false;
    // A second window on the same pool is refused while this one is open.
    EXPECT_EQ(ShowAutomatikDialog(pool, *plan), nullptr);
    window->TakeOverAndClosePool();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_FALSE(PoolAktiv);
    EXPECT_EQ(pool.Automatikzustand, 0);
    EXPECT_EQ(OpenHoursOfUnits(*plan, units), 0);
}

TEST_F(AutomaticWindow, InterruptStopsAtOnceAndContinueFinishes)
{
    testing_support::ScriptedDialogs dialogs;
    // Every step lets the window system run, so the interrupt comes after the first step.
    TAutomatik::SetEventInterval(std::chrono::milliseconds(0));
    QTimer::singleShot(0, [] {
        if (TAutomatik* a = openWindow())
            a->InterruptClick();
    });
    const int before = OpenHoursOfUnits(*plan, units);
    window = ShowAutomatikDialog(pool, *plan);
    ASSERT_TRUE(window);
    EXPECT_EQ(pool.Automatikzustand, automatik::Unterbrochen);
    const int left = OpenHoursOfUnits(*plan, units);
    EXPECT_GT(left, 0);
    EXPECT_LT(left, before);
    EXPECT_TRUE(platform::fromQString(window->statusText(2)).find(" offene Einheiten (") != std::string::npos);
    EXPECT_TRUE(window->Fortsetzen->isVisible());
    window->ContinueClick();
    EXPECT_EQ(pool.Automatikzustand, automatik::Komplett);
    EXPECT_EQ(OpenHoursOfUnits(*plan, units), 0);
    // Taking the run back leaves the plan as the run found it, with the pool still open.
    dialogs.answer(platform::Button::Yes);
    window->TakeBackAndEnd();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_TRUE(PoolAktiv);
    EXPECT_EQ(OpenHoursOfUnits(*plan, units), before);
}

TEST_F(AutomaticWindow, StoredListsAreComparedAndKeptInAFile)
{
    testing_support::ScriptedDialogs dialogs;
    testing_support::TempDir dir;
    window = ShowAutomatikDialog(pool, *plan);
    ASSERT_TRUE(window);
    window->StoreCurrentList();
    ASSERT_EQ(window->storedLists().size(), 1u);
    EXPECT_EQ(window->storedLists()[0].Name, "Nr 1");
    // The working list against a list stored from the same stack: no unit differs. Against a
    // list with one step fewer: that step's unit differs.
    std::size_t rows = 99;
    std::size_t rowsAfterChoice = 0;
    dialogs.answerModal(kListComparisonName, [&](void* w) {
        auto* form = static_cast<TVglForm*>(w);
        rows = form->rows().size();
        EXPECT_EQ(form->vglgrid->rowCount(), 1);
        EXPECT_EQ(form->vglgrid->horizontalHeaderItem(2)->text(), QStringLiteral("Nr 1"));
        form->Liste1->setCurrentIndex(0);
        form->Liste2->setCurrentIndex(2);
        rowsAfterChoice = form->rows().size();
        return 0;
    });
    // A second stored list that lacks the top step.
    window->StoreCurrentList();
    const_cast<TAblauf_Speicher&>(window->storedLists()[1]).Anzahl -= 1;
    window->CompareLists();
    EXPECT_EQ(rows, 0u);
    EXPECT_GE(rowsAfterChoice, 1u);

    // The lists go into a file and come back; a damaged file is refused in German.
    const auto chooseFile = [](const std::filesystem::path& file) {
        return [file](void* w) {
            static_cast<QFileDialog*>(w)->selectFile(QString::fromStdString(file.string()));
            return static_cast<int>(QDialog::Accepted);
        };
    };
    dialogs.answerModal(kPlacementListFileDialogName, chooseFile(dir / "listen.txt"));
    window->SaveListsToFile();
    dialogs.answerModal(kPlacementListFileDialogName, chooseFile(dir / "listen.txt"));
    window->LoadListsFromFile();
    EXPECT_EQ(window->storedLists().size(), 4u);
    testing_support::writeFile(dir / "kaputt.txt", "Korva-Setzlisten 1\r\nS;1;0;1;1;0\r\n");
    dialogs.answerModal(kPlacementListFileDialogName, chooseFile(dir / "kaputt.txt"));
    dialogs.answer(platform::Button::Ok, "Die Setzlisten-Datei ist besch\xE4" "digt");
    window->LoadListsFromFile();
    EXPECT_EQ(window->storedLists().size(), 4u);
    dialogs.answerModal(kPlacementListFileDialogName, chooseFile(dir / "fehlt" / "listen.txt"));
    dialogs.answer(platform::Button::Ok, "Die Setzlisten konnten nicht gespeichert werden");
    window->SaveListsToFile();
}

} // namespace
