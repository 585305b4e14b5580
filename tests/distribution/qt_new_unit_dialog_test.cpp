/*
 * Works the lesson unit dialog in its two uses, creating new units and choosing an existing one.
 * Each test queues a callback for the dialog and then opens it; the number of the unit comes back
 * through a reference argument, with 0 for none.
 */
#include "distribution_fixture.h"

#include "distribution/qt_new_unit_dialog.h"

#include "plandata/entity_kinds.h"

#include "platform/qt_text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <functional>

namespace distribution_testing {
namespace {

using platform::Button;

class NewUnitDialogTest : public DistributionTest {
protected:
    // A form still open after the callback is closed through its own button, so result() is read
    // after a regular close.
    void script(std::function<void(TDepuform&)> user)
    {
        dialogs.answerModal(kNewUnitDialogName, [user](void* w) {
            auto& form = *static_cast<TDepuform*>(w);
            form.show();
            user(form);
            if (form.isVisible())
                form.CloseButton->click();
            return form.result();
        });
    }
    static QStringList items(const QComboBox* box)
    {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    }
};

TEST_F(NewUnitDialogTest, CreatesUnitsWhileItStaysOpen)
{
    // Passing the class of unit 1 presets the form, which is why it opens on 7a.
    const std::size_t k = unit(1).Klasse;
    script([this](TDepuform& form) {
        EXPECT_EQ(form.ClassBox->currentText(), QStringLiteral("7a"));
        EXPECT_EQ(form.HoursSpin->value(), 2);
        form.TeacherBox->setEditText(QStringLiteral("B"));
        form.SubjectBox->setEditText(QStringLiteral("Ku"));
        form.HoursSpin->setValue(3);
        // Two boxes follow one click: the unknown subject is confirmed first, then the creation is
        // reported.
        dialogs.answer(Button::Yes, "Das Fach Ku  existiert noch nicht!").answer(Button::Ok, "Die Einheit wurde angelegt");
        form.ActionButton->click();
        EXPECT_TRUE(form.isVisible());
        // The form keeps its entries, so a second click asks for the same unit again and is
        // refused.
        dialogs.answer(Button::Ok, "Die Einheit existiert bereits");
        form.ActionButton->click();
    });
    std::uint16_t made = 0;
    EXPECT_TRUE(ShowNewLessonUnit(nullptr, plan(), k, 0, made, 0));
    ASSERT_NE(made, 0);
    EXPECT_EQ(GetEntityShortName(plan(), EntityKind::Subjects, unit(made).Fach), "Ku");
    EXPECT_EQ(unit(made).Wochenstunden, 3);
    EXPECT_EQ(unit(made).Klasse, k);
}

TEST_F(NewUnitDialogTest, ChoosingNarrowsTheListsToUnitsThatExist)
{
    script([](TDepuform& form) {
        EXPECT_TRUE(form.windowTitle().startsWith(QStringLiteral("Unterrichtseinheit ausw")));
        EXPECT_FALSE(form.HoursSpin->isVisible());
        form.TeacherBox->setCurrentIndex(form.TeacherBox->findText(QStringLiteral("G")));
        // Setting the index from code does not emit activated, which Qt keeps for choices by the
        // user, so the signal is sent by hand.
        emit form.TeacherBox->activated(form.TeacherBox->currentIndex());
        EXPECT_EQ(items(form.ClassBox), QStringList{QStringLiteral("7b")});
        form.ClassBox->setCurrentIndex(0);
        emit form.ClassBox->activated(0);
        form.SubjectBox->setCurrentIndex(0);
        emit form.SubjectBox->activated(0);
        form.ActionButton->click();
    });
    std::uint16_t chosen = 0;
    EXPECT_TRUE(ChooseExistingLessonUnit(nullptr, plan(), chosen));
    EXPECT_EQ(chosen, 6);

    script([](TDepuform& form) { form.CloseButton->click(); });
    // chosen still holds 6 from the first run; closing without a choice must reset it to 0.
    EXPECT_FALSE(ChooseExistingLessonUnit(nullptr, plan(), chosen));
    EXPECT_EQ(chosen, 0);
}

} // namespace
} // namespace distribution_testing
