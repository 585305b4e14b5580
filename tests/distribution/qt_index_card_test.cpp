/*
 * Operates the index card of a lesson unit or subject as a user would and checks what OK or Cancel
 * leaves in the plan. Each test passes its steps to `open`, which queues them as the answer to the
 * modal card, opens it and reports whether the change was accepted. Many tests use units 5 and 6,
 * which form one coupling, to show which settings spread over the ring and which stay with one
 * unit. Nested windows and messages need their answer queued before the click that raises them.
 */
#include "distribution_fixture.h"

#include "checks/qt_time_filter_editor.h"

#include "distribution/qt_index_card.h"

#include "plandata/predicates.h"

#include "platform/qt_text.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <functional>

namespace distribution_testing {
namespace {

using testing_support::PlanDifferences;

// Supplies the shared way of opening the card and one typical change that several tests either
// confirm or cancel.
class IndexCardWindowTest : public DistributionTest {
protected:
    // Opens the card; `user` works with it while it is shown and closes it (else it is cancelled).
    bool open(std::size_t number, int mode, bool subject, std::function<void(TVParameter&)> user)
    {
        // `user` is copied into the callback, which keeps it valid however long the answer stays
        // queued. The card is shown explicitly, so that its visibility can tell whether the steps
        // already closed it.
        dialogs.answerModal(kIndexCardName, [user](void* w) {
            auto& card = *static_cast<TVParameter*>(w);
            card.show();
            user(card);
            if (card.isVisible())
                card.CancelButton->click();
            return card.result();
        });
        return ShowLessonUnitCard(nullptr, plan(), number, mode, subject);
    }
    // Hours and a morning setting on the coupled unit 5.
    static void changeHoursAndTime(TVParameter& card)
    {
        card.HoursSpin->setValue(4);
        // The hours appear in two spin boxes, which must follow each other.
        EXPECT_EQ(card.HoursSpin2->value(), 4);
        // Page 3 holds the time settings; choosing the morning there must also clear the box for
        // no time setting.
        card.Pages->setCurrentIndex(3);
        card.MorningBox->click();
        EXPECT_EQ(card.TimeTextLabel->text(), QStringLiteral(" Vormittag"));
        EXPECT_FALSE(card.NoTimeBox->isChecked());
    }
};

TEST_F(IndexCardWindowTest, OkGivesTheChangedCouplingBack)
{
    // Places the coupling before the edit, so the test can tell that a change of hours keeps the
    // placed lesson.
    place(5, 1, 1);
    EXPECT_TRUE(open(5, 1, false, [](TVParameter& card) {
        EXPECT_TRUE(card.CoupledBox->isChecked());
        EXPECT_EQ(card.CouplingList->count(), 2);
        changeHoursAndTime(card);
        card.OkButton->click();
    }));
    // Only unit 5 was edited, yet both members must carry the new hours and time setting and still
    // share one coupling.
    for (std::size_t u : {5u, 6u}) {
        EXPECT_EQ(unit(u).Wochenstunden, 4) << u;
        EXPECT_EQ(unit(u).LehrerDeputat, 4) << u;
        EXPECT_EQ(unit(u).Zeitvorgabe, kZeitMorgens) << u;
        EXPECT_EQ(unit(u).Kopplung, unit(5).Kopplung) << u;
        EXPECT_EQ(unit(u).Verplant, 1) << u;
    }
    // The two units must still point at each other; a broken ring would cut unit 6 off from its
    // partner.
    EXPECT_EQ(unit(5).Ringnachfolger, 6);
    EXPECT_EQ(unit(6).Ringnachfolger, 5);
    // The timetable of the other unit's teacher still refers to unit 6 itself, not to the edited
    // unit 5.
    EXPECT_EQ(plan().teacher(unit(6).Lehrer)->Plan[f.slot(1, 1)], 6);
}

TEST_F(IndexCardWindowTest, CancelLeavesThePlanAsItWas)
{
    // The copy is taken before the card opens, so the comparison covers every field, including
    // those the steps do not touch.
    const auto before = testing_support::CopyOf(plan());
    EXPECT_FALSE(open(5, 1, false, [](TVParameter& card) {
        changeHoursAndTime(card);
        card.PupilSpin->setValue(12);
        card.NoRoomBox->click();
        card.CancelButton->click();
    }));
    EXPECT_EQ(PlanDifferences(*before, plan()), "");
}

TEST_F(IndexCardWindowTest, TheCouplingListShowsAnotherUnitOfTheRing)
{
    open(5, 1, false, [this](TVParameter& card) {
        EXPECT_TRUE(card.windowTitle().startsWith(QStringLiteral("5     ")));
        // List positions count from 0, so 1 is the second member, unit 6.
        card.showListedUnit(1);
        EXPECT_TRUE(card.windowTitle().startsWith(QStringLiteral("6     ")));
        EXPECT_EQ(card.TeacherEdit->text(), QStringLiteral("G"));
        // The list stays as it was.
        EXPECT_EQ(card.CouplingList->count(), 2);
        // After the switch, edits belong to the unit now shown, so OK must store the 9 pupils in
        // unit 6 although the card was opened on unit 5.
        card.PupilSpin->setValue(9);
        card.OkButton->click();
        (void)this;
    });
    EXPECT_EQ(unit(6).Schuelerzahl, 9);
}

TEST_F(IndexCardWindowTest, OneHourAndTimeOnlyForms)
{
    // A single hour cannot form a block or fall twice on a day, so the block page is hidden and
    // the related boxes are disabled.
    unit(1).Wochenstunden = 1;
    open(1, 1, false, [](TVParameter& card) {
        EXPECT_FALSE(card.Pages->isTabVisible(1));
        EXPECT_FALSE(card.OneBlockBox->isEnabled());
        EXPECT_FALSE(card.OnlyBlocksBox->isEnabled());
        EXPECT_FALSE(card.SameDayBox->isEnabled());
    });
    // Mode 2 reduces the card to the time settings: page 3 is the only visible tab and the
    // coupling panel is gone.
    open(2, 2, false, [](TVParameter& card) {
        EXPECT_FALSE(card.CouplingPanel->isVisible());
        EXPECT_EQ(card.Pages->currentIndex(), 3);
        for (int i = 0; i < card.Pages->count(); ++i)
            EXPECT_EQ(card.Pages->isTabVisible(i), i == 3) << i;
        card.EdgeRadio->click();
        card.OkButton->click();
    });
    EXPECT_EQ(unit(2).Zeitvorgabe, kZeitRandstunde);
    // With the last flag set, the number is a subject's, not a unit's, and OK writes the setting
    // into the subject.
    EXPECT_TRUE(open(unit(3).Fach, 2, true, [](TVParameter& card) {
        EXPECT_TRUE(card.windowTitle().startsWith(QString::fromLatin1("Zeitvorgabe f\xFCr das Fach")));
        card.AfternoonBox->click();
        card.OkButton->click();
    }));
    EXPECT_EQ(plan().subject(unit(3).Fach)->Zeitvorgabe, kZeitNachmittags);
}

TEST_F(IndexCardWindowTest, ATimeFilterChosenForTheUnitReachesItsCoupling)
{
    // Filters count from 1; one filter containing a single slot is enough to be chosen.
    plan().ZeitfilterZahl = 1;
    IncludeSetMember(f.slot(1, 1), plan().Zeitfilter[1]);
    EXPECT_TRUE(open(5, 1, false, [this](TVParameter& card) {
        card.Pages->setCurrentIndex(3);
        // Clicking the filter button opens the filter window at once, so its answer has to be
        // queued first.
        dialogs.answerModal(kTimeFilterWindowName, [](void* w) {
            auto& filters = *static_cast<TZFilterform*>(w);
            filters.setCurrentFilter(1);
            filters.OkButton->click();
            return filters.result();
        });
        card.FilterRadio->click();
        EXPECT_TRUE(card.FilterRadio->isChecked());
        EXPECT_TRUE(card.TimeTextLabel->text().startsWith(QStringLiteral("Filter Nr. 1")));
        card.OkButton->click();
    }));
    // Both the kind of setting and the filter number must reach each member, as the kind alone
    // does not tell which filter applies.
    for (std::size_t u : {5u, 6u}) {
        EXPECT_EQ(unit(u).Zeitvorgabe, kZeitFilter) << u;
        EXPECT_EQ(unit(u).ZeitvorgabeWert, 1) << u;
    }
    // A subject has no filter yet: the card says so and changes nothing.
    open(unit(1).Fach, 2, true, [this](TVParameter& card) {
        dialogs.answer(platform::Button::Ok, "noch nicht implementiert");
        card.FilterRadio->click();
        EXPECT_TRUE(card.NoTimeBox->isChecked());
    });
}

TEST_F(IndexCardWindowTest, UntickingOnlyInBlocksStaysUnticked)
{
    // Four hours make block teaching possible; with one hour the box would be disabled and the
    // clicks would do nothing.
    unit(1).Wochenstunden = 4;
    open(1, 1, false, [](TVParameter& card) {
        card.Pages->setCurrentIndex(1);
        card.OnlyBlocksBox->click();
        EXPECT_TRUE(card.OnlyBlocksBox->isChecked());
        EXPECT_TRUE(card.BlockSizeSpin->isEnabled());
        // The second click must clear the box and disable the block size again, so the first click
        // leaves no lasting state behind.
        card.OnlyBlocksBox->click();
        EXPECT_FALSE(card.OnlyBlocksBox->isChecked());
        EXPECT_FALSE(card.BlockSizeSpin->isEnabled());
    });
}

} // namespace
} // namespace distribution_testing
