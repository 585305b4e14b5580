/*
 * Works three modal windows of the unit administration through their own widgets. Each test
 * registers a script under a window name and then calls the matching Show function; the script
 * gets the opened window, clicks and types in it, and its result decides what the call returns.
 * The scripts therefore have to be registered before the Show call, and answers for nested windows
 * and messages before the click that raises them. The plan is checked last: a window that was
 * taken over has changed it, a cancelled one leaves it equal to a copy made beforehand.
 */
#include "distribution_fixture.h"

#include "checks/qt_unit_filter_dialog.h"

#include "distribution/qt_bulk_changes_dialog.h"
#include "distribution/qt_unit_split_dialog.h"
#include "distribution/qt_combine_units_dialog.h"
#include "distribution/qt_conditions_window.h"
#include "distribution/qt_index_card.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/predicates.h"

#include "platform/qt_text.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <functional>

namespace distribution_testing {
namespace {

using platform::Button;
using testing_support::PlanDifferences;

class UnitWindowsTest : public DistributionTest {
protected:
    // W has to be the class that opens under this name, since the pointer arrives as void* and the
    // cast is unchecked. The window is shown first because tests look at the visibility of its
    // children. A script that presses no closing button ends in reject(), so it counts as
    // cancelled.
    template <class W>
    void script(const char* name, std::function<void(W&)> user)
    {
        dialogs.answerModal(name, [user](void* w) {
            auto& window = *static_cast<W*>(w);
            window.show();
            user(window);
            if (window.isVisible())
                window.reject();
            return window.result();
        });
    }
    static TAuswahlMenge setOf(std::initializer_list<std::size_t> units)
    {
        TAuswahlMenge set;
        for (std::size_t u : units)
            IncludeSetMember(u, set);
        return set;
    }
};

TEST_F(UnitWindowsTest, SplittingACouplingIsTakenOverOrDropped)
{
    const std::size_t ph = f.subject("Ph");
    // The cancelled round comes first: it leaves the plan as it was, so units 5 and 6 still have
    // their numbers and teachers in the second round.
    for (const bool takeOver : {false, true}) {
        const auto before = testing_support::CopyOf(plan());
        script<TUebearbeitenForm>(kSplitUnitsWindowName, [&](TUebearbeitenForm& w) {
            // The unit filter chooses E's unit, the first of the coupling; the ring follows.
            dialogs.answerModal(kUnitFilterWindowName, [this](void* fw) {
                auto& filter = *static_cast<TUeFilterForm*>(fw);
                filter.AlleKlassenBtn->click();
                filter.setFilterSet(2, setOf({unit(5).Lehrer}));
                filter.OkBtn->click();
                return filter.result();
            });
            w.ChooseButton->click();
            // The filter names only E, yet two lines appear, because the coupled unit 6 comes
            // along.
            ASSERT_EQ(w.UnitList->count(), 2);
            ASSERT_TRUE(w.SubjectGrid->isVisible());
            for (int r = 0; r < w.SubjectGrid->rowCount(); ++r) {
                w.SubjectGrid->item(r, 1)->setText(QStringLiteral("Ph"));
                w.SubjectGrid->item(r, 2)->setText(QStringLiteral("1"));
            }
            dialogs.answer(Button::Ok, "1 Kopplung(en) wurde(n) angelegt");
            w.SplitButton->click();
            if (takeOver)
                w.TakeOverButton->click();
            else
                w.CancelButton->click();
        });
        EXPECT_EQ(ShowSplitUnitsDialog(nullptr, plan()), takeOver);
        if (!takeOver) {
            EXPECT_EQ(PlanDifferences(*before, plan()), "");
            continue;
        }
        // Class 0 leaves the class open, so the split units are found by teacher and subject
        // alone.
        const std::size_t a = FindNextLessonUnit(plan(), unit(5).Lehrer, 0, ph, 1);
        const std::size_t b = FindNextLessonUnit(plan(), unit(6).Lehrer, 0, ph, 1);
        ASSERT_NE(a, 0u);
        EXPECT_TRUE(AreInSameCoupling(plan(), a, b));
        EXPECT_EQ(unit(a).Wochenstunden, 1);
    }
}

TEST_F(UnitWindowsTest, CombiningATeachersUnitsIsTakenOverOrRefused)
{
    const std::size_t a = unit(1).Lehrer, k = unit(1).Klasse;
    // A second unit for the same teacher and class, so the window has two lines to combine: 3
    // hours of unit 1 and 1 hour here.
    f.unit(a, k, f.subject("D"), 1);
    const std::size_t x = f.subject("X");
    ReorderUnitsByCoupling(plan());
    place(1, 1, 1);
    const auto before = testing_support::CopyOf(plan());
    script<TUEZusammenfassenform>(kCombineUnitsWindowName, [&](TUEZusammenfassenform& w) {
        ASSERT_EQ(w.UnitList->count(), 2);
        EXPECT_FALSE(w.CombineButton->isEnabled());
        for (int i = 0; i < w.UnitList->count(); ++i)
            w.UnitList->item(i)->setCheckState(Qt::Checked);
        // 3 + 1 hours of the two ticked units.
        EXPECT_EQ(w.HoursLabel->text(), QStringLiteral("Neue Stundenzahl: 4"));
        // Without a subject the combination is refused and nothing can be taken over.
        dialogs.answer(Button::Ok, "Legen Sie zun");
        w.CombineButton->click();
        EXPECT_FALSE(w.TakeOverButton->isEnabled());
        w.logic().setSubject(x);
        w.CombineButton->click();
        EXPECT_EQ(w.UnitList->count(), 1);
        EXPECT_TRUE(w.TakeOverButton->isEnabled());
        w.TakeOverButton->click();
    });
    EXPECT_TRUE(ShowCombineTeacherUnits(nullptr, plan(), k, a));
    const std::size_t r = FindNextLessonUnit(plan(), a, k, x, 1);
    ASSERT_NE(r, 0u);
    EXPECT_EQ(unit(r).Wochenstunden, 4);
    // The lesson placed for unit 1 survives the combination: its cell now holds the number of the
    // combined unit.
    EXPECT_EQ(plan().teacher(a)->Plan[f.slot(1, 1)], static_cast<std::int16_t>(r));
    EXPECT_EQ(plan().EinheitenZahl, before->EinheitenZahl - 1);

    // Cancelled: the plan stays.
    const std::size_t y = f.subject("Y");
    // Copied after the first combination, so only the cancelled second one is measured.
    const auto after = testing_support::CopyOf(plan());
    script<TUEZusammenfassenform>(kCombineUnitsWindowName, [&](TUEZusammenfassenform& w) {
        w.UnitList->item(0)->setCheckState(Qt::Checked);
        w.logic().setSubject(y);
        w.CancelButton->click();
    });
    EXPECT_FALSE(ShowCombineTeacherUnits(nullptr, plan(), k, a));
    EXPECT_EQ(PlanDifferences(*after, plan()), "");
}

TEST_F(UnitWindowsTest, BulkTimeSettingComesFromTheCardAndReachesTheCoupling)
{
    script<Tuesammelform>(kBulkChangesWindowName, [&](Tuesammelform& w) {
        w.addUnits(setOf({1, 5}));
        ASSERT_EQ(w.UnitList->count(), 2);
        w.Kinds->button(2)->click();
        EXPECT_EQ(w.TimeLabel1->text(), QStringLiteral("KEINE ZEITVORGABE"));
        // The first line unticked: the card edits the second line's unit.
        w.UnitList->item(0)->setCheckState(Qt::Unchecked);
        // The card opens from inside the TimeButton click, so its script is registered first.
        dialogs.answerModal(kIndexCardName, [](void* c) {
            auto& card = *static_cast<TVParameter*>(c);
            card.MorningBox->click();
            card.OkButton->click();
            return card.result();
        });
        w.TimeButton->click();
        EXPECT_EQ(w.TimeLabel1->text(), QStringLiteral(" Vormittag"));
        // The card's choice shows in the label at once, but the window's working copy gets it with
        // ApplyButton and the plan itself with TakeOverButton.
        EXPECT_EQ(w.logic().copy()->unit(5)->Zeitvorgabe, 0) << "kept until applied";
        w.ApplyButton->click();
        w.TakeOverButton->click();
    });
    EXPECT_TRUE(ShowBulkUnitChanges(nullptr, plan()));
    EXPECT_EQ(unit(5).Zeitvorgabe, kZeitMorgens);
    // Unit 6 was never in the list and gets the setting through its coupling with unit 5; unit 1
    // was listed but unticked.
    EXPECT_EQ(unit(6).Zeitvorgabe, kZeitMorgens);
    EXPECT_EQ(unit(1).Zeitvorgabe, 0);
}

} // namespace
} // namespace distribution_testing
