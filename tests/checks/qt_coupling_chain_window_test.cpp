/*
 * Tests the coupling chain window on a small plan in which two couplings collide through their
 * shared classes. Each test passes a lambda to open(), which queues it as the answer to the modal
 * window before ShowCouplingChains() runs. The expectations are therefore checked while the window
 * is up, and the lambda can click, read lists and queue further message answers. The couplings
 * have to be determined first, then the chains, then the improvements for a chosen chain.
 */
#include "checks_fixture.h"

#include "checks/qt_coupling_chain_window.h"

#include "platform/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <functional>

namespace checks_testing {
namespace {

using platform::Button;

QStringList linesOf(const QListWidget* list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

class CouplingChainWindowTest : public ChecksTest {
protected:
    void SetUp() override
    {
        ChecksTest::SetUp();
        // A second coupling in both classes: it collides with the sports coupling through them.
        f.couple({f.unit(tB, k7a, sD, 3), f.unit(tC, k7b, sM, 3)});
        // Runs after couple() so that the units just added take part in the reordering.
        ReorderUnitsByCoupling(plan());
    }
    void open(std::function<void(TProtokollform&)> user)
    {
        // The answer is queued before the window is requested, because the request runs it from
        // inside the call. The lambda keeps its own copy of user.
        dialogs.answerModal(kCouplingChainWindowName, [user](void* w) {
            auto& window = *static_cast<TProtokollform*>(w);
            window.show();
            QApplication::processEvents();
            user(window);
            window.SchliessenButton->click();
            return window.result();
        });
        ShowCouplingChains(nullptr, plan());
    }
};

TEST_F(CouplingChainWindowTest, TheThreeStepsOnASmallSchool)
{
    open([&](TProtokollform& w) {
        EXPECT_TRUE(w.HinweiseCheck->isChecked());
        EXPECT_FALSE(w.KollegstufeCheck->isChecked());
        EXPECT_FALSE(w.KettenButton->toolTip().isEmpty());
        w.HinweiseCheck->setChecked(false);
        EXPECT_TRUE(w.KettenButton->toolTip().isEmpty()) << "the hints can be switched off";

        // The expected message is queued before the click, since the click raises it at once.
        dialogs.answer(Button::Ok, "Zuerst die Kopplungen bestimmen!");
        w.KettenButton->click();

        w.KopplungenButton->click();
        ASSERT_EQ(w.KopplungsListe->count(), 2);
        w.couplingClicked(0);
        EXPECT_TRUE(linesOf(w.MitgliederListe).contains(QStringLiteral("7a")));
        EXPECT_TRUE(linesOf(w.MitgliederListe).contains(QStringLiteral("7b")));

        w.KettenButton->click();
        ASSERT_EQ(w.KettenListe->count(), 10);
        EXPECT_TRUE(w.KettenListe->item(0)->text().startsWith(QStringLiteral("5: ")));
        // A row can hold a single blank instead of a chain. Choosing row 1 below therefore gives
        // the same message as choosing no row.
        EXPECT_EQ(w.KettenListe->item(1)->text(), QStringLiteral(" "));
        w.chainClicked(0);
        EXPECT_EQ(w.KettenKopplungen->count(), 2);

        dialogs.answer(Button::Ok, "Es ist noch keine Kette ausgew\xE4hlt!");
        w.VerbesserungenButton->click();
        w.KettenListe->setCurrentRow(1);
        dialogs.answer(Button::Ok, "Es ist noch keine Kette ausgew\xE4hlt!");
        w.VerbesserungenButton->click();
        // Both couplings share both classes: no single teacher splits them.
        w.KettenListe->setCurrentRow(0);
        w.VerbesserungenButton->click();
        EXPECT_EQ(w.VerbesserungenListe->count(), 0);

        // The chains through one coupling replace the table.
        w.couplingDoubleClicked(1);
        EXPECT_TRUE(w.KettenListe->item(0)->text().startsWith(QStringLiteral("5: ")));
        EXPECT_EQ(w.SuchLabel->text(), QString());
    });
}

TEST_F(CouplingChainWindowTest, ALongSearchCanBeCancelled)
{
    open([&](TProtokollform& w) {
        w.KopplungenButton->click();
        ChainSearchHooks hooks;
        // With an interval of one step, even the short search on this small plan reaches the hook.
        hooks.stepsBetweenCalls = 1;
        // Starts as false, so the test also fails when the hook is never called.
        bool sawRunning = false;
        hooks.pending = [&] {
            // While the search runs only "Abbrechen" works.
            sawRunning = w.searching() && w.AbbrechenButton->isEnabled() && !w.KettenButton->isEnabled();
            // Cancels from inside the search, which is still running under the KettenButton click
            // below. That click returns after the search has ended, so the idle state can be
            // checked right after it.
            w.AbbrechenButton->click();
        };
        w.setSearchHooks(hooks);
        w.KettenButton->click();
        EXPECT_TRUE(sawRunning);
        EXPECT_FALSE(w.searching());
        EXPECT_EQ(w.SuchLabel->text(), QStringLiteral("Suche abgebrochen"));
        EXPECT_TRUE(w.KettenButton->isEnabled());
        EXPECT_FALSE(w.AbbrechenButton->isEnabled());
    });
}

} // namespace
} // namespace checks_testing
