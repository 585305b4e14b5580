/*
 * Puts the school type question through scripted modal answers: a confirmed entry yields the
 * type's name and number, a cancelled one returns false and empties both.
 */
#include "distribution_fixture.h"

#include "distribution/school_type_operations.h"
#include "basedata/qt_school_type_prompt.h"

#include "planviews/qt_text_input_dialog.h"

#include "platform/qt_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace distribution_testing {
namespace {

TEST_F(DistributionTest, TheSchoolTypeQuestionTakesTheConfirmedAnswer)
{
    // Entered as "Real" and asked for as "real", the type comes back as "REAL" with number 1, so
    // letter case does not matter to the lookup.
    ASSERT_TRUE(AddSchoolType(plan(), "Real").empty());
    dialogs.answerModal("TEingabeform", [](void* w) {
        auto* form = static_cast<TEingabeform*>(w);
        EXPECT_EQ(platform::fromQString(form->Label1()->text()), "Geben Sie den gew\xFCnschten Schultyp ein:");
        form->Edit1()->setText(QStringLiteral("real"));
        form->OkButton()->click();
        return 1;
    });
    std::string name;
    std::uint16_t number = 0;
    EXPECT_TRUE(AskSchoolTypeName(plan(), name, number));
    EXPECT_EQ(name, "REAL");
    EXPECT_EQ(number, 1);

    // name and number still hold "REAL" and 1 here, so the checks below prove that cancelling
    // resets them.
    dialogs.answerModal("TEingabeform", [](void* w) {
        auto* form = static_cast<TEingabeform*>(w);
        form->Edit1()->setText(QStringLiteral("real"));
        form->CancelButton()->click();
        return 0;
    });
    EXPECT_FALSE(AskSchoolTypeName(plan(), name, number));
    EXPECT_EQ(name, "");
    EXPECT_EQ(number, 0);
}

} // namespace
} // namespace distribution_testing
