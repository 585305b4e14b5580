// The course overview window, offscreen: the reports evaluated, units made and coupled on the
// working copy, and the copy taken over.

#include "exchange_timetable/qt_kn_kdkurs.h"

#include "exchange_timetable/course_overview.h"
#include "plandata/coupling_rings.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "platform/qt_text.h"
#include "support/scripted_dialogs.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::exchange;
using testing_support::ScriptedDialogs;

namespace {

struct CourseWindow : ::testing::Test {
    ScriptedDialogs dialogs;
    tdaten2 open;

    void SetUp() override
    {
        InitPlanData(open);
        SetDefaultWeek(open);
        for (const auto& [name, year] : {std::pair{"Q11", 11}, std::pair{"Q12", 12}}) {
            ASSERT_TRUE(AddClass(open, name));
            open.schoolClass(open.KlassenZahl)->Jahrgangsstufe = static_cast<std::uint16_t>(year);
        }
        ASSERT_TRUE(AddTeacher(open, "Abc"));
        ASSERT_TRUE(AddSubject(open, "M"));
    }
};

TEST_F(CourseWindow, EvaluateCreateAndTakeOver)
{
    TKDKursForm w(open, kCourseModeG8);
    EXPECT_FALSE(w.PageControl->isTabVisible(1));
    // Every row needs a class: the W and P rows get the year's class.
    for (int r = 0; r < w.Klassengrid->rowCount(); ++r)
        w.Klassengrid->setItem(r, 0, new QTableWidgetItem(r < 3 ? "Q11" : "Q12"));
    w.Kursliste->setPlainText(platform::toQString("1|1M1|K11|x|Abc|M||14\n2|1M2|K11|x|Neu|M||9\n"));
    w.auswertbtnClick();
    ASSERT_TRUE(w.PageControl->isTabVisible(1));
    EXPECT_EQ(w.Kursgrid->rowCount(), 2);
    EXPECT_EQ(w.Kursgrid->item(0, 8)->text(), QStringLiteral("4"));

    dialogs.answer(platform::Button::Yes, "Sollen folgende Lehrkr\xE4" "fte neu angelegt werden?\r Neu");
    w.neuanlegenbtnClick();
    EXPECT_EQ(platform::fromQString(w.Kursgrid->item(1, 6)->text()), "Neu");
    w.einheitenbtnClick();
    EXPECT_EQ(w.workingCopy().EinheitenZahl, 2);
    EXPECT_EQ(open.EinheitenZahl, 0); // the open plan waits for the take-over
    EXPECT_TRUE(w.Kursgrid->item(0, 10)->text().startsWith("NEU "));

    dialogs.answer(platform::Button::Ok, "wurden \xFC" "bernommen");
    w.uebernehmenbtnClick();
    EXPECT_TRUE(w.adopted());
    EXPECT_EQ(open.EinheitenZahl, 2);
    EXPECT_EQ(open.LehrerZahl, 2);
}

TEST_F(CourseWindow, TypingATeacherIntoTheTableChangesTheCourse)
{
    ASSERT_TRUE(AddTeacher(open, "Xy"));
    TKDKursForm w(open, kCourseModeG8);
    for (int r = 0; r < w.Klassengrid->rowCount(); ++r)
        w.Klassengrid->setItem(r, 0, new QTableWidgetItem(r < 3 ? "Q11" : "Q12"));
    w.Kursliste->setPlainText(QStringLiteral("1|1M1|K11|x|Nobody|M||14\n"));
    w.auswertbtnClick();
    EXPECT_TRUE(w.Kursgrid->item(0, 6)->text().isEmpty());
    EXPECT_FALSE(w.Kursgrid->item(0, 1)->flags() & Qt::ItemIsEditable);
    w.Kursgrid->item(0, 6)->setText(QStringLiteral("Xy"));
    EXPECT_EQ(w.Kursgrid->item(0, 6)->text(), QStringLiteral("Xy"));
    EXPECT_EQ(w.overview().course(1).teacher, 2);
}

TEST_F(CourseWindow, ComparisonFillsTheProtocol)
{
    TKDKursForm w(open, kCourseModeG8);
    for (int r = 0; r < w.Klassengrid->rowCount(); ++r)
        w.Klassengrid->setItem(r, 0, new QTableWidgetItem(r < 3 ? "Q11" : "Q12"));
    w.Kursliste->setPlainText(QStringLiteral("1|1M1|K11|x|Abc|M||14\n"));
    w.auswertbtnClick();
    w.vergleichbtnClick();
    EXPECT_EQ(w.PageControl->currentIndex(), 2);
    std::vector<std::string> lines;
    for (int i = 0; i < w.Protokoll->count(); ++i)
        lines.push_back(platform::fromQString(w.Protokoll->item(i)->text()));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1M1 (K11/Abc/M)<-->fehlt"), lines.end());
}

} // namespace
