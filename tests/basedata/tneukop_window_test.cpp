/*
 * Checks the window that names a coupling, together with the logic object it works on. The fixture
 * couples two units without naming the coupling and gives the name ABC to a second one, so that
 * one name is taken. The last argument of the logic object decides whether there is a cancel
 * button and whether Escape aborts or acts like OK.
 */
#include "ring_fixtures.h"
#include "school_fixture.h"

#include "basedata/coupling_name_logic.h"
#include "basedata/qt_coupling_name_window.h"

#include "plandata/coupling_rings.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace basedata_testing {
namespace {

class TneukopWindowTest : public SchoolTest {
protected:
    void SetUp() override
    {
        f.teacher("A");
        f.teacher("B");
        const std::size_t k = f.klasse("5a", 5);
        const std::size_t s = f.subject("Re");
        x = addUnit(1, k, s);
        y = addUnit(2, k, s);
        coupling = ring_fixtures::Couple(plan(), {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y)});
        // This coupling gets no units here; it exists to hold a name that is already taken.
        std::uint16_t other = 0;
        AddCoupling(plan(), other);
        SetCouplingName(plan(), other, "ABC");
    }
    std::size_t x = 0, y = 0;
    std::uint16_t coupling = 0;
};

TEST_F(TneukopWindowTest, ShowsTheRingAndTheTakenNames)
{
    TneukopLogic logic(plan(), x, true);
    Tneukop window(logic);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Neue Kopplungsbezeichnung"));
    EXPECT_EQ(window.UnitList()->count(), 2);
    EXPECT_EQ(window.TakenList()->count(), 1);
    EXPECT_EQ(window.TakenList()->currentIndex(), -1);
    // isHidden tells whether a widget was hidden explicitly, so it works although the window is
    // never shown; isVisible would be false for all its children.
    EXPECT_FALSE(window.CancelButton()->isHidden());
    EXPECT_TRUE(window.NamingModeGroup()->isHidden());
    window.showSettings();
    EXPECT_FALSE(window.NamingModeGroup()->isHidden());
}

TEST_F(TneukopWindowTest, OkWithATakenNameKeepsTheWindowOpen)
{
    TneukopLogic logic(plan(), x, false);
    Tneukop window(logic);
    EXPECT_TRUE(window.CancelButton()->isHidden());
    window.Edit1()->setText(QStringLiteral("ABC"));
    // The answer must be waiting before the click, because the message is shown while the click is
    // handled.
    dialogs.answer(platform::Button::Ok, "Die eingegebene Bezeichnung existiert bereits!");
    window.OkButton()->click();
    // A result still at 0 shows that the refused name did not close the window.
    EXPECT_EQ(window.result(), 0);
    // Without a cancel button, Escape performs the same check.
    window.Edit1()->setText(QStringLiteral("REL"));
    window.reject();
    EXPECT_EQ(window.result(), TneukopLogic::kOk);
    EXPECT_EQ(GetCouplingName(plan(), coupling), "REL");
}

TEST_F(TneukopWindowTest, EscapeCancelsWhereCancellingIsAllowed)
{
    TneukopLogic logic(plan(), x, true);
    Tneukop window(logic);
    // The name is free and would be accepted, so the empty name at the end is due to the abort
    // alone.
    window.Edit1()->setText(QStringLiteral("REL"));
    window.reject();
    EXPECT_EQ(window.result(), TneukopLogic::kAbort);
    EXPECT_EQ(GetCouplingName(plan(), coupling), "");
}

} // namespace
} // namespace basedata_testing
