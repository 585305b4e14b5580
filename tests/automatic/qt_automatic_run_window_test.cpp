// The automatic run window on the example school: a run to the end, an interrupted run that
// is continued, stored lists compared, and a damaged list file refused.

#include "automatic/automatic_rules.h"
#include "automatic/qt_automatic_run_window.h"
#include "automatic/qt_placement_list_comparison.h"
#include "automatic/qt_pool_ban_box.h"
#include "automatic/qt_pool_overview.h"

#include "automatic/placement_lists.h"
#include "automatic/pool_entry_points.h"

#include "pool_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include "placement/place_unit.h"
#include "placement/swap_chain_search.h"
#include "planviews/qt_info_window.h"
#include "planviews/qt_week_plan_grid.h"
#include "planviews/view_services.h"

#include "plandata/form_messages.h"

#include "platform/form_registry.h"
#include "platform/qt_text.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>
#include <QStatusBar>
#include <QTimer>
#include <QLabel>

#include <algorithm>
#include <cstdio>

namespace {

using namespace korva;
using namespace pool_testing;

// Collects the form messages broadcast while it lives.
struct MessageLog : platform::Form {
    void formMessage(platform::FormMessage& message) override { received.push_back(message); }
    std::vector<platform::FormMessage> received;
};

class AutomaticWindow : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        plan = LoadExampleSchool();
        InstallPoolEngine(&pool);
        ASSERT_TRUE(BuildPoolOfUnits(pool, *plan, OpenPoolUnits(*plan), poolart::AlleOffenen, TAuswahlMenge{}, AutomaticRulesOf(programState())));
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
    // A picture of the finished run for a person to look at, as wide as a 1280 screen.
    window->resize(1280, 360);
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QString::fromStdString(testing_support::buildDir() + "/automatic_run.png"), "PNG"));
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
    EXPECT_FALSE(programState().PoolAktiv);
    EXPECT_EQ(pool.Automatikzustand, 0);
    EXPECT_EQ(OpenHoursOfUnits(*plan, units), 0);
}

TEST_F(AutomaticWindow, ClosingShowsTheHiddenOverviewAgainOrClosesItWithThePool)
{
    testing_support::ScriptedDialogs dialogs;
    MessageLog log;
    QPointer<TUeberblickForm> overview = ShowPoolOverview(*plan, ueberblick::Klasse, 1);
    ASSERT_FALSE(overview.isNull());
    // The run hides the overview; returning to the pool shows it again.
    overview->hide();
    window = ShowAutomatikDialog(pool, *plan);
    ASSERT_TRUE(window);
    window->TakeOverAndReturnToPool();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(overview.isNull());
    EXPECT_TRUE(overview->isVisible());
    // Ending with the pool closed closes the overview of that pool.
    overview->hide();
    log.received.clear();
    window = ShowAutomatikDialog(pool, *plan);
    ASSERT_TRUE(window);
    window->TakeOverAndClosePool();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(overview.isNull() || !overview->isVisible());
    // The overview's own closing tells the main window with wparam 0; the run window asked it to close.
    const auto sent = std::find_if(log.received.begin(), log.received.end(), [](const platform::FormMessage& m) {
        return m.number == MsgUeberblick && m.wparam != 0;
    });
    ASSERT_NE(sent, log.received.end());
    EXPECT_EQ(sent->wparam, 1u);
    if (overview)
        delete overview.data();
}

TEST_F(AutomaticWindow, InterruptStopsAtOnceAndContinueFinishes)
{
    testing_support::ScriptedDialogs dialogs;
    // Every step lets the window system run, so the interrupt comes after the first step. By
    // then the status shows the progress and the plans were drawn with the search at work.
    TAutomatik::SetEventInterval(std::chrono::milliseconds(0));
    MessageLog log;
    std::string progress;
    std::size_t redrawsWhileRunning = 0;
    QTimer::singleShot(0, [&] {
        if (TAutomatik* a = openWindow()) {
            progress = platform::fromQString(a->statusText(2));
            redrawsWhileRunning = static_cast<std::size_t>(
                std::count_if(log.received.begin(), log.received.end(),
                              [](const platform::FormMessage& m) { return m.number == MsgPlaeneRefresh; }));
            a->InterruptClick();
        }
    });
    const int before = OpenHoursOfUnits(*plan, units);
    window = ShowAutomatikDialog(pool, *plan);
    ASSERT_TRUE(window);
    EXPECT_EQ(pool.Automatikzustand, automatik::Unterbrochen);
    EXPECT_EQ(progress.rfind("Suche l\xE4uft ...  ", 0), 0u) << progress;
    EXPECT_NE(progress.find(" Stunden gesetzt, bisher am meisten "), std::string::npos) << progress;
    EXPECT_GE(redrawsWhileRunning, 1u);
    const int left = OpenHoursOfUnits(*plan, units);
    EXPECT_GT(left, 0);
    EXPECT_LT(left, before);
    EXPECT_TRUE(platform::fromQString(window->statusText(2)).find(" offene Einheiten (") != std::string::npos);
    // The caption's count ("n: placed von open offenen Stunden gefunden") and the status line's
    // hours left agree, counted after the search's result was placed.
    int depth = 0, found = 0, open = 0, leftUnits = 0, leftHours = 0;
    ASSERT_EQ(std::sscanf(platform::fromQString(window->windowTitle()).c_str(), "%d: %d von %d", &depth, &found, &open), 3)
        << window->windowTitle().toStdString();
    ASSERT_EQ(std::sscanf(platform::fromQString(window->statusText(2)).c_str(), "%d offene Einheiten (%d", &leftUnits,
                          &leftHours), 2);
    EXPECT_EQ(open - found, leftHours) << window->windowTitle().toStdString() << " / " << window->statusText(2).toStdString();
    EXPECT_EQ(leftHours, left);
    // Beside a long protocol line the count keeps its whole text, the protocol line takes the
    // rest of the status line, and no panel lies over another.
    pool.Protokoll = true;
    pool.AppendProblemProtocol({"Nicht gesetzt: Bus Q12 G (2 Stunden): an 49 Terminen stehen eine Sperre, eine "
                                "Sonderstunde oder Unterricht im Weg, und an 12 weiteren fehlt ein freier Raum"});
    pool.Protokoll = false;
    const QList<QLabel*> panels = window->statusBar()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(panels.size(), 3);
    QLabel* protocol = nullptr;
    QLabel* count = nullptr;
    for (QLabel* l : panels) {
        if (l->text() == window->statusText(1))
            protocol = l;
        else if (l->text() == window->statusText(2))
            count = l;
    }
    ASSERT_NE(protocol, nullptr);
    ASSERT_NE(count, nullptr);
    int protocolWidth[2] = {};
    for (int width : {800, 1280}) {
        SCOPED_TRACE(width);
        window->resize(width, 400);
        QApplication::processEvents();
        EXPECT_GE(count->width(), count->fontMetrics().horizontalAdvance(count->text()));
        for (qsizetype i = 0; i < panels.size(); ++i) {
            const QLabel* l = panels[i];
            EXPECT_TRUE(l->isVisible());
            EXPECT_TRUE(window->statusBar()->rect().contains(l->geometry())) << l->x() << "+" << l->width();
            for (qsizetype j = i + 1; j < panels.size(); ++j)
                EXPECT_FALSE(l->geometry().intersects(panels[j]->geometry()))
                    << "\"" << l->text().toStdString() << "\" at " << l->x() << "+" << l->width() << " and \""
                    << panels[j]->text().toStdString() << "\" at " << panels[j]->x() << "+" << panels[j]->width();
        }
        protocolWidth[width == 1280] = protocol->width();
    }
    EXPECT_LT(protocolWidth[0], protocol->fontMetrics().horizontalAdvance(protocol->text())) << "cut at 800 pixels";
    EXPECT_GE(protocolWidth[1] - protocolWidth[0], 400) << "the protocol line takes what the wider window adds";
    EXPECT_TRUE(window->Fortsetzen->isVisible());
    window->ContinueClick();
    EXPECT_EQ(pool.Automatikzustand, automatik::Komplett);
    EXPECT_EQ(OpenHoursOfUnits(*plan, units), 0);
    // Taking the run back leaves the plan as the run found it, with the pool still open.
    dialogs.answer(platform::Button::Yes);
    window->TakeBackAndEnd();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_TRUE(programState().PoolAktiv);
    EXPECT_EQ(OpenHoursOfUnits(*plan, units), before);
}

TEST_F(AutomaticWindow, WhileTheSearchRunsTheMenusOfferToInterruptAndToEndWithThePoolClosed)
{
    testing_support::ScriptedDialogs dialogs;
    TAutomatik::SetEventInterval(std::chrono::milliseconds(0));
    MessageLog log;
    bool interruptShown = false, continueShown = true, closeEnabled = false, othersEnabled = false;
    bool searchBroadcast = false;
    QTimer::singleShot(0, [&] {
        TAutomatik* a = openWindow();
        if (!a)
            return;
        interruptShown = a->Unterbrechen->isVisible();
        continueShown = a->Fortsetzen->isVisible();
        for (QAction* end : a->Beenden->actions()) {
            if (end == a->UebernehmenUndSchliessen)
                closeEnabled = end->isEnabled();
            else
                othersEnabled = othersEnabled || end->isEnabled();
        }
        searchBroadcast = std::any_of(log.received.begin(), log.received.end(), [](const platform::FormMessage& m) {
            return m.number == MsgBefehlszustand && (m.wparam & 2) != 0;
        });
        EXPECT_TRUE(a->Beenden->isEnabled());
        // One command stops the search, keeps its placements and closes the pool.
        a->TakeOverAndClosePool();
    });
    const int before = OpenHoursOfUnits(*plan, units);
    window = ShowAutomatikDialog(pool, *plan);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(interruptShown);
    EXPECT_FALSE(continueShown);
    EXPECT_TRUE(closeEnabled);
    EXPECT_FALSE(othersEnabled);
    EXPECT_TRUE(searchBroadcast);
    EXPECT_FALSE(window);
    EXPECT_FALSE(programState().PoolAktiv);
    EXPECT_EQ(pool.Automatikzustand, 0);
    EXPECT_LT(OpenHoursOfUnits(*plan, units), before);
    // The end of the run gives the main window its commands back.
    ASSERT_FALSE(log.received.empty());
    auto last = std::find_if(log.received.rbegin(), log.received.rend(),
                             [](const platform::FormMessage& m) { return m.number == MsgBefehlszustand; });
    ASSERT_NE(last, log.received.rend());
    EXPECT_EQ(last->wparam & 2, 0u);
}

TEST_F(AutomaticWindow, AFullStoreOfListsSaysHowToMakeRoom)
{
    testing_support::ScriptedDialogs dialogs;
    window = ShowAutomatikDialog(pool, *plan);
    ASSERT_TRUE(window);
    for (std::size_t n = 0; n < kMaxGespeicherteListen; ++n)
        window->StoreCurrentList();
    dialogs.answer(platform::Button::Ok, "Setzlisten gespeichert; mehr");
    window->StoreCurrentList();
    EXPECT_EQ(window->storedLists().size(), kMaxGespeicherteListen);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const std::string& text = dialogs.messages()[0].text;
    EXPECT_EQ(text.rfind("Es sind schon " + std::to_string(kMaxGespeicherteListen) + " Setzlisten gespeichert", 0), 0u) << text;
    EXPECT_NE(text.find("\"Gespeicherte Listen l\xF6schen\""), std::string::npos) << text;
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

TEST_F(AutomaticWindow, ABanChangesTheSearchAndMovesALaterRestartToItsRow)
{
    testing_support::ScriptedDialogs dialogs;
    window = ShowAutomatikDialog(pool, *plan);
    ASSERT_TRUE(window);
    ASSERT_EQ(pool.Automatikzustand, automatik::Komplett);
    const auto rowOfLevel = [this](std::size_t level) {
        const auto& tags = window->rowTags();
        for (std::size_t row = 0; row < tags.size(); ++row)
            if (tags[row].Stufe == level && tags[row].Slot != 0)
                return static_cast<int>(row);
        return -1;
    };
    const int banned = rowOfLevel(pool.StartLevel() + 2u);
    ASSERT_GE(banned, 0);
    const TStufenZeile tag = window->rowTags()[static_cast<std::size_t>(banned)];
    window->Listbox1->setCurrentRow(banned);
    // A question answered No bans nothing.
    dialogs.answer(platform::Button::No, "verbieten?");
    window->BanMarkedStep();
    EXPECT_EQ(window->BanPanel->List->count(), 0);
    EXPECT_EQ(pool.Automatikzustand, automatik::Komplett);
    dialogs.answer(platform::Button::Yes, "verbieten?");
    window->BanMarkedStep();
    ASSERT_EQ(window->BanPanel->List->count(), 1);
    EXPECT_TRUE(window->BanPanel->isVisible());
    EXPECT_EQ(pool.Automatikzustand, automatik::Geaendert);
    EXPECT_FALSE(window->Fortsetzen->isEnabled());
    EXPECT_EQ(window->lowestBannedRow(), banned + 1);

    // A restart two rows below the ban goes on from the banned row instead.
    const int later = rowOfLevel(pool.StartLevel() + 4u);
    ASSERT_GE(later, banned + 2);
    window->Listbox1->setCurrentRow(later);
    dialogs.answer(platform::Button::Ok, "Auf Grund der angelegten Verbote wird die Verplanung\rbereits ab Stufe " +
                                             std::to_string(tag.Stufe) + " fortgesetzt");
    window->RestartFromMarkedLevel();
    EXPECT_EQ(pool.Automatikzustand, automatik::Komplett);
    EXPECT_EQ(OpenHoursOfUnits(*plan, units), 0);
    const TEinheit& bannedUnit = *plan->Einheiten[static_cast<std::size_t>(tag.Einheit)];
    EXPECT_NE(plan->Klassen[bannedUnit.Klasse]->Plan[tag.Slot], tag.Einheit);

    window->BanPanel->List->setCurrentRow(0);
    EXPECT_TRUE(window->BanPanel->LiftButton->text().endsWith(QStringLiteral(" l\u00F6schen")));
    window->BanPanel->LiftButton->click();
    EXPECT_EQ(window->BanPanel->List->count(), 0);
    EXPECT_TRUE(pool.BanList().empty());
}

namespace {

// The run window on the small class pool, where every run ends complete.
class AutomaticWindowOnAClass : public SmallClass {
protected:
    void SetUp() override
    {
        SmallClass::SetUp();
        InstallPoolEngine(&pool);
        ASSERT_TRUE(build(0));
        window = ShowAutomatikDialog(pool, f.plan());
        ASSERT_TRUE(window);
        ASSERT_EQ(pool.Automatikzustand, automatik::Komplett);
    }
    void TearDown() override
    {
        if (window)
            window->TakeOverAndClosePool();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InstallPoolEngine(nullptr);
        SmallClass::TearDown();
    }
    std::vector<std::int16_t> week() const
    {
        const tdaten2& p = f.plan();
        return std::vector<std::int16_t>(p.Klassen[k]->Plan.begin() + 1, p.Klassen[k]->Plan.begin() + 1 + p.SlotZahl);
    }
    // The first row of the step list that stands for the level.
    int rowOfLevel(std::size_t level) const
    {
        const auto& tags = window->rowTags();
        for (std::size_t row = 0; row < tags.size(); ++row)
            if (tags[row].Stufe == level && tags[row].Slot != 0)
                return static_cast<int>(row);
        return -1;
    }
    bool complete() const { return f.plan().Einheiten[d]->Verplant == 4 && f.plan().Einheiten[m]->Verplant == 4; }

    testing_support::ScriptedDialogs dialogs;
    QPointer<TAutomatik> window;
};

} // namespace

TEST_F(AutomaticWindowOnAClass, RestartsFromTheMarkedRowAndRecallsAStoredList)
{
    // Without a marked row nothing restarts.
    window->Listbox1->setCurrentRow(-1);
    dialogs.answer(platform::Button::Ok, "Zuerst Stufe ausw\xE4hlen");
    window->RestartFromMarkedLevel();

    window->OpenListPanel(listenmodus::Speichern);
    EXPECT_TRUE(window->ListPanel->isVisible());
    EXPECT_EQ(window->ListName->text(), QStringLiteral("Nr 1"));
    window->ListButton->click();
    ASSERT_EQ(window->storedLists().size(), 1u);
    EXPECT_FALSE(window->ListPanel->isVisible());
    const std::vector<std::int16_t> stored = week();

    window->Listbox1->setCurrentRow(rowOfLevel(pool.StartLevel() + 2u));
    window->RestartFromMarkedLevel();
    EXPECT_EQ(pool.Automatikzustand, automatik::Komplett);
    EXPECT_TRUE(complete());
    // "Veränderungen" marks the rows the stored run did not place.
    SnapshotCurrentList(pool, const_cast<TAblauf_Speicher&>(window->workingList()));
    const_cast<TAblauf_Speicher&>(window->workingList()) = window->storedLists()[0];
    window->ShowChanges();
    int blue = 0;
    for (int row = 0; row < window->Listbox1->count(); ++row)
        blue += window->Listbox1->item(row)->foreground().color() == QColor(Qt::blue);
    EXPECT_EQ(week() != stored, blue > 0);

    window->OpenListPanel(listenmodus::Zurueckholen);
    ASSERT_EQ(window->ListNames->count(), 1);
    EXPECT_FALSE(window->ListButton->isEnabled());
    window->ListNames->setCurrentRow(0);
    EXPECT_TRUE(window->ListButton->isEnabled());
    window->ListButton->click();
    EXPECT_EQ(week(), stored);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Setzliste Nr 1"));

    window->OpenListPanel(listenmodus::EineLoeschen);
    window->ListNames->setCurrentRow(0);
    window->ListButton->click();
    EXPECT_TRUE(window->storedLists().empty());
    EXPECT_FALSE(window->ListPanel->isVisible());
    // With no list stored the emergency list is offered.
    window->OpenListPanel(listenmodus::Zurueckholen);
    ASSERT_EQ(window->ListNames->count(), 1);
    EXPECT_EQ(window->ListNames->item(0)->text(), QStringLiteral("Notfall-Liste"));
    window->CloseListPanel();
}

TEST_F(AutomaticWindowOnAClass, ReplayListRunsAgainInTheSwappedOrderAndTakesOverASwapChain)
{
    ASSERT_TRUE(window->ReplayPanel->isVisible());
    ASSERT_EQ(window->ReplayList->count(), 8);
    EXPECT_FALSE(window->ReplayButton->isEnabled());
    const std::vector<TWiederholEintrag> list = pool.ReplayList;
    int other = 1;
    while (list[static_cast<std::size_t>(other)].Einheit == list[0].Einheit)
        ++other;
    window->ReplayList->item(0)->setCheckState(Qt::Checked);
    window->ReplayList->item(other)->setCheckState(Qt::Checked);
    window->SwapCheckedReplayEntries();
    EXPECT_TRUE(window->ReplayButton->isEnabled());
    EXPECT_EQ(window->ReplayList->item(0)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(window->ReplayList->item(0)->text().contains(QLatin1Char(':')));
    window->ReplayButton->click();
    EXPECT_EQ(pool.Automatikzustand, automatik::Komplett);
    EXPECT_EQ(f.plan().Klassen[k]->Plan[static_cast<std::size_t>(list[0].Slot)], list[static_cast<std::size_t>(other)].Einheit);

    // A swap chain from the swap search: a move outside the list is refused, one inside moves
    // its entry and checks the row.
    window->ReplayPanel->show();
    swapChainSearch().TauschUebergabe = TTauscheintrag{};
    swapChainSearch().TauschUebergabe.steps = 1;
    swapChainSearch().TauschUebergabe.step[1].unit = static_cast<std::int16_t>(art);
    swapChainSearch().TauschUebergabe.step[1].source = 3;
    swapChainSearch().TauschUebergabe.step[1].target = 4;
    dialogs.answer(platform::Button::Ok, "Deshalb kann der Tauschvorschlag nicht \xFC" "bertragen werden!");
    const std::vector<TWiederholEintrag> before = pool.ReplayList;
    BroadcastFormMessage(MsgTauschAusgefuehrt, 0, 0);
    EXPECT_EQ(pool.ReplayList, before);
    swapChainSearch().TauschUebergabe.step[1].unit = static_cast<std::int16_t>(before[1].Einheit);
    swapChainSearch().TauschUebergabe.step[1].source = static_cast<std::uint8_t>(before[1].Slot);
    swapChainSearch().TauschUebergabe.step[1].target = 10;
    BroadcastFormMessage(MsgTauschAusgefuehrt, 0, 0);
    EXPECT_EQ(pool.ReplayList[1].Slot, 10);
    EXPECT_EQ(window->ReplayList->item(1)->checkState(), Qt::Checked);
}

TEST_F(AutomaticWindowOnAClass, TeacherRatingsExternalPlacementsAndTheProtocol)
{
    // German and maths are stepped, art forced at the start: three teachers were touched.
    EXPECT_TRUE(window->RatingPanel->isVisible());
    EXPECT_EQ(window->RatingList->count(), 3);
    EXPECT_TRUE(window->RatingList->item(0)->text().contains(QStringLiteral(" -> ")));
    // Every placement here belongs to the pool's choice.
    EXPECT_EQ(window->ExternalList->count(), 0);

    pool.Protokoll = true;
    pool.AppendProblemProtocol({"Klasse 5a: keine Stunde frei"});
    std::vector<std::string> shown;
    dialogs.answerModal("TInfoForm", [&](void* w) {
        shown = static_cast<TInfoForm*>(w)->Lines();
        return 0;
    });
    window->ShowProtocol();
    EXPECT_FALSE(shown.empty());
    window->ClearProtocol();
    EXPECT_TRUE(pool.ProblemProtocol().empty());
    EXPECT_FALSE(pool.Protokoll);
    EXPECT_TRUE(window->statusText(0).isEmpty());

    std::vector<std::string> printed;
    viewServices().printProtocol = [&](const std::vector<std::string>& lines) { printed = lines; };
    window->UpdateMenus();
    EXPECT_TRUE(window->ProtokollDrucken->isEnabled());
    window->PrintStepList();
    EXPECT_EQ(printed.size(), static_cast<std::size_t>(window->Listbox1->count()));
    viewServices().printProtocol = nullptr;
}

TEST_F(AutomaticWindowOnAClass, ComparisonShowsBothWeeksWithTheDifferingSlotsFramed)
{
    window->StoreCurrentList();
    const std::vector<std::int16_t> stored = week();
    window->Listbox1->setCurrentRow(rowOfLevel(pool.StartLevel() + 2u));
    window->RestartFromMarkedLevel();
    ASSERT_NE(week(), stored);
    bool checked = false;
    dialogs.answerModal(kListComparisonName, [&](void* w) {
        auto* form = static_cast<TVglForm*>(w);
        EXPECT_FALSE(form->rows().empty());
        const TListenUnterschied& row = form->rows()[0];
        const TEinheit& unit = *f.plan().Einheiten[static_cast<std::size_t>(row.Einheit)];
        // Teachers first: the upper plan is the record, the lower one the stored run.
        EXPECT_EQ(form->vglpl1->KLR(), unit.Lehrer);
        const auto entryAt = [](teinfachplan3* grid, std::size_t slot) {
            const GridCell cell = grid->CellOfSlot(static_cast<int>(slot));
            return grid->Entry(cell.col, cell.row).entry;
        };
        for (std::size_t s = 1; s <= f.plan().SlotZahl; ++s) {
            EXPECT_EQ(entryAt(form->vglpl1, s), f.plan().Lehrer[unit.Lehrer]->Plan[s]) << "slot " << s;
            if (IsSetMember(s, row.Slots2)) {
                EXPECT_EQ(entryAt(form->vglpl2, s), row.Einheit) << "slot " << s;
            }
        }
        // The classes' plans: the lower one is the week of the stored run.
        form->KlassenRadio->setChecked(true);
        EXPECT_EQ(form->displayKind(), 1);
        EXPECT_EQ(form->vglpl2->KLR(), k);
        for (std::size_t s = 1; s <= f.plan().SlotZahl; ++s)
            EXPECT_EQ(entryAt(form->vglpl2, s), stored[s - 1]) << "slot " << s;
        // Without a coupling there is no other class to step to.
        form->StepThroughCoupling();
        EXPECT_EQ(form->vglpl2->KLR(), k);
        checked = true;
        return 0;
    });
    window->CompareLists();
    EXPECT_TRUE(checked);
}

TEST_F(AutomaticWindowOnAClass, ARestartFromTheMarkedLevelKeepsTheLevelsBeforeIt)
{
    const std::size_t mark = pool.StartLevel() + 3u;
    ASSERT_LE(mark, pool.StackDepth());
    std::vector<std::pair<std::int32_t, std::uint8_t>> before;
    for (std::size_t level = 1; level < mark; ++level)
        before.emplace_back(pool.StackEntry(level).Einheit, pool.StackEntry(level).Slot);
    const TStufe marked = pool.StackEntry(mark);
    window->Listbox1->setCurrentRow(rowOfLevel(mark));
    window->RestartFromMarkedLevel();
    EXPECT_EQ(pool.Automatikzustand, automatik::Komplett);
    EXPECT_TRUE(complete());
    ASSERT_GE(pool.StackDepth(), mark);
    for (std::size_t level = 1; level < mark; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(pool.StackEntry(level).Einheit, before[level - 1].first);
        EXPECT_EQ(pool.StackEntry(level).Slot, before[level - 1].second);
        if (before[level - 1].first > 0) {
            EXPECT_EQ(f.plan().Klassen[k]->Plan[before[level - 1].second], before[level - 1].first);
        }
    }
    // The marked level takes another alternative: its unit does not stand at its slot again.
    EXPECT_NE(f.plan().Klassen[k]->Plan[marked.Slot], marked.Einheit);
}

namespace {

// The class of the small week with its Friday blocked: eight free periods for nine hours.
class AutomaticWindowOnABlockedDay : public SmallClass {
protected:
    void SetUp() override
    {
        SmallClass::SetUp();
        f.plan().Klassen[k]->Plan[9] = kEintragBlockiert;
        f.plan().Klassen[k]->Plan[10] = kEintragBlockiert;
        InstallPoolEngine(&pool);
        TAutomatik::SetSearchSeconds(0.5);
        dialogs.otherwise(
            [this](const platform::Message& m) {
                if (m.text.find("Probleme beim Setzen") != std::string::npos)
                    ++problemWindows;
                return platform::Button::Ok;
            },
            {});
        ASSERT_TRUE(build(0));
    }
    void TearDown() override
    {
        if (window)
            window->TakeOverAndClosePool();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InstallPoolEngine(nullptr);
        TAutomatik::SetSearchSeconds(60);
        SmallClass::TearDown();
    }
    int placedHours() const
    {
        return f.plan().Einheiten[d]->Verplant + f.plan().Einheiten[m]->Verplant + f.plan().Einheiten[art]->Verplant;
    }

    testing_support::ScriptedDialogs dialogs;
    QPointer<TAutomatik> window;
    int problemWindows = 0;
};

} // namespace

TEST_F(AutomaticWindowOnABlockedDay, AnIncompleteRunEndsIdleAtThePoolStartAndTheListBringsItsBestStateBack)
{
    const int problemsAtBuild = problemWindows;
    EXPECT_GT(problemsAtBuild, 0);
    const std::int32_t poolStart = pool.PoolStartMark();
    dialogs.answer(platform::Button::Ok, "Es wurde keine komplette Verplanung gefunden.\r"
                                         "Zur Analyse k\xF6nnten Sie vor dem Start des automatischen\r"
                                         "Setzens das Protokoll aktivieren.\r");
    window = ShowAutomatikDialog(pool, f.plan());
    ASSERT_TRUE(window);
    EXPECT_EQ(dialogs.pending(), 0u);
    // The problems of the build are not shown again when the run starts.
    EXPECT_EQ(problemWindows, problemsAtBuild);
    EXPECT_EQ(pool.Automatikzustand, automatik::Leerlauf);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Keine vollst\u00E4ndige Verplanung gefunden"));
    EXPECT_TRUE(window->statusText(2).isEmpty());
    // Back at the pool start: nothing of the run is left.
    EXPECT_EQ(programState().UndoPosition, poolStart);
    EXPECT_EQ(pool.StackDepth(), 0);
    EXPECT_EQ(placedHours(), 0);
    EXPECT_TRUE(window->Fortsetzen->isVisible());
    EXPECT_TRUE(window->Fortsetzen->isEnabled());
    EXPECT_TRUE(window->NeuStarten->isEnabled());
    // A picture of the ended run for a person to look at.
    window->resize(1280, 360);
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QString::fromStdString(testing_support::buildDir() + "/automatic_incomplete.png"), "PNG"));
    // The best state waits in the replay list.
    ASSERT_TRUE(window->ReplayPanel->isVisible());
    EXPECT_EQ(window->ReplayList->count(), 8);
    ASSERT_TRUE(window->ReplayButton->isEnabled());
    window->ReplayButton->click();
    EXPECT_EQ(placedHours(), 8);
    EXPECT_EQ(pool.Automatikzustand, automatik::Unterbrochen);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Beste gefundene Verplanung: 1 offene Einheiten (1 Stunde)"));
    EXPECT_TRUE(window->Fortsetzen->isEnabled());

    // With a list stored, the next exhausted search finds no further complete placement.
    window->StoreCurrentList();
    // The search ends by itself after its time, and says so.
    dialogs.answer(platform::Button::Ok, "Die Suche endete nach ihrer Laufzeit von 0,5 s.");
    window->ContinueClick();
    EXPECT_EQ(pool.Automatikzustand, automatik::Leerlauf);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Keine weitere vollst\u00E4ndige Verplanung gefunden"));
    EXPECT_EQ(placedHours(), 0);
    // "Automatik neu starten" starts from where the reset left the pool, and ends the same way.
    dialogs.answer(platform::Button::Ok, "Es wurde keine komplette Verplanung gefunden.");
    window->RestartClick();
    EXPECT_EQ(pool.Automatikzustand, automatik::Leerlauf);
    EXPECT_EQ(programState().UndoPosition, poolStart);
    window->ReplayButton->click();
    EXPECT_EQ(placedHours(), 8);
}

TEST_F(SmallClass, ACompleteRunSaysSoOnlyWhenNoHoursOutsideThePoolRemain)
{
    // A pseudo lesson of 5a with two open hours, left out of the pool of open units.
    tdaten2& p = f.plan();
    f.unit(f.teacher("Ps1"), k, f.subject("Ps"), 2);
    ReorderUnitsByCoupling(p);
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u) {
        const std::string s = std::string(p.Faecher[p.Einheiten[u]->Fach]->Kuerzel);
        if (s == "Ps")
            p.Einheiten[u]->Flags |= UnitFlag::Pseudo;
        else
            (s == "D" ? d : s == "M" ? m : art) = u;
    }
    RecountAllHours(p);
    InstallPoolEngine(&pool);
    testing_support::ScriptedDialogs dialogs;
    bool problems = false;
    ASSERT_TRUE(pool.BuildPool(p, setOf({d, m, art}), problems, 0, poolart::AlleOffenen, TAuswahlMenge{}, AutomaticRulesOf(programState())));
    EXPECT_EQ(OpenHoursOutsidePool(pool), 2);
    QPointer<TAutomatik> window = ShowAutomatikDialog(pool, p);
    ASSERT_TRUE(window);
    ASSERT_EQ(pool.Automatikzustand, automatik::Komplett);
    const std::string title = platform::fromQString(window->windowTitle());
    EXPECT_TRUE(title.ends_with("   ALLE STUNDEN DES POOLS WURDEN VERPLANT; au\xDF" "erhalb des Pools sind noch 2 Stunden offen"))
        << title;
    EXPECT_EQ(title.find("ALLES WURDE"), std::string::npos);
    window->TakeOverAndClosePool();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    InstallPoolEngine(nullptr);
    // The captions of the other counts.
    EXPECT_EQ(CompleteRunCaption(0), "   ALLES WURDE VOLLST\xC4NDIG VERPLANT");
    EXPECT_TRUE(CompleteRunCaption(1).ends_with("ist noch 1 Stunde offen"));
}

namespace {

// The class of the blocked day whose German teacher D1 may teach on Monday and Wednesday only
// and wants three free days: once D1's lessons stand on both days, the free days are settled,
// the moment at which placing by hand asks whether to lock them.
class AutomaticWindowOnATeacherWithFreeDays : public SmallClass {
protected:
    void SetUp() override
    {
        SmallClass::SetUp();
        tdaten2& p = f.plan();
        p.Klassen[k]->Plan[9] = kEintragBlockiert;
        p.Klassen[k]->Plan[10] = kEintragBlockiert;
        TLehrer& d1 = *p.Lehrer[p.Einheiten[d]->Lehrer];
        for (std::size_t s : {3u, 4u, 7u, 8u})
            d1.Plan[s] = -1;
        d1.FreieTage = 3;
        RecountAllHours(p);
        InstallPoolEngine(&pool);
        TAutomatik::SetSearchSeconds(0.5);
        dialogs.otherwise(
            [this](const platform::Message& m) {
                if (m.text.find("Die freien Tage sind nun festgelegt") != std::string::npos) {
                    ++freeDayQuestions;
                    return platform::Button::No;
                }
                return platform::Button::Ok;
            },
            {});
        ASSERT_TRUE(build(0));
    }
    void TearDown() override
    {
        if (window)
            window->TakeOverAndClosePool();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InstallPoolEngine(nullptr);
        TAutomatik::SetSearchSeconds(60);
        SmallClass::TearDown();
    }
    int placedHours() const
    {
        return f.plan().Einheiten[d]->Verplant + f.plan().Einheiten[m]->Verplant + f.plan().Einheiten[art]->Verplant;
    }

    testing_support::ScriptedDialogs dialogs;
    QPointer<TAutomatik> window;
    int freeDayQuestions = 0;
};

} // namespace

// "Liste verplanen" puts the best state back as the run found it, without a question per
// teacher, and then the caption and the status line count the same open units.
TEST_F(AutomaticWindowOnATeacherWithFreeDays, TheListIsPlacedWithoutQuestionsAndTheStatusCountsWhatIsLeft)
{
    window = ShowAutomatikDialog(pool, f.plan());
    ASSERT_TRUE(window);
    ASSERT_EQ(pool.Automatikzustand, automatik::Leerlauf);
    ASSERT_TRUE(window->ReplayButton->isEnabled());
    window->ReplayButton->click();
    // The best state the run found, one unit short of the whole pool.
    EXPECT_EQ(placedHours(), 7);
    TAuswahlMenge days;
    EXPECT_EQ(CheckTeacherFreeDays(f.plan(), f.plan().Einheiten[d]->Lehrer, days), 1) << "D1's free days are settled";
    EXPECT_EQ(freeDayQuestions, 0);
    EXPECT_EQ(pool.Automatikzustand, automatik::Unterbrochen);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Beste gefundene Verplanung: 1 offene Einheiten (2 Stunden)"));
    EXPECT_EQ(window->statusText(2), QStringLiteral("1 offene Einheiten (2 Stunden)"));
    EXPECT_FALSE(window->Unterbrechen->isVisible());
}
