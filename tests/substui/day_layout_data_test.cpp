// The day data the substitution planner's layout editor prints from: the open day, the
// statistics file and the exam plan of the data folder.
#include "substui/day_layout_data.h"

#include "session_fixture.h"

#include "substdata/day_records.h"
#include "substdata/exam_file.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_ui_tests;
namespace fs = std::filesystem;

namespace {

// Gives each test its own copy of the example data and a session that is built but not started. A
// test calls Start itself before it builds its DayLayoutData, or leaves it out to see what a
// session without an open day yields.
class DayLayoutDataTest : public ::testing::Test {
protected:
    DayLayoutDataTest()
    {
        CopyExampleData(folder.path());
        session = std::make_unique<Dremola2Session>(EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 14), &clock));
    }
    ~DayLayoutDataTest() override { session->Shutdown(); }

    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
    // Declared last so that it is destroyed first: the session holds the address of the clock and
    // works in the folder, and both must outlive it.
    std::unique_ptr<Dremola2Session> session;
};

} // namespace

TEST_F(DayLayoutDataTest, WithoutAnOpenDayThereIsNothingToPrintFrom)
{
    DayLayoutData data(*session);
    EXPECT_EQ(data.plan(), nullptr);
    EXPECT_EQ(data.source().Day, nullptr);
    EXPECT_EQ(data.exams(), nullptr);
    EXPECT_FALSE(data.source().hasCurrentDay());
}

TEST_F(DayLayoutDataTest, TheOpenDayAndTheExamFileOfTheDataFolder)
{
    session->Start();
    TTagesplan* day = session->openDay();
    ASSERT_NE(day, nullptr);
    ASSERT_EQ(day->Datum, subst_ui_tests::Date(2026, 12, 14));

    // An exam on the open day, written where the supervision planner keeps it.
    SubstContext& ctx = session->context();
    // The exam plan covers the open day alone: Von and Bis are both its date, and the one exam day
    // carries the day's own date and plan index.
    auto exams = NewExamPlan(ctx, day->Plan);
    exams->Von = exams->Bis = day->Datum;
    auto examDay = NewExamDay(*exams);
    examDay->Datum = day->Datum;
    examDay->PlanIndex = day->PlanIndex;
    auto exam = NewExamEntry(*examDay);
    exam->Raum = 1;
    exam->Text = "Klausur Mathematik";
    examDay->Pruefungen.push_back(std::move(exam));
    exams->Tage.push_back(std::move(examDay));
    std::string error;
    ASSERT_TRUE(SaveExamFile(ctx, *exams, ExamFilePath(ctx), &error)) << error;

    // Built only now, after the file has been saved, so that the exams compared below come from
    // the file and not from the objects above.
    DayLayoutData data(*session);
    EXPECT_EQ(data.plan(), day->Plan);
    EXPECT_EQ(data.source().Day, day);
    EXPECT_EQ(data.source().StatisticsFile, &session->statisticsFile());
    EXPECT_TRUE(data.source().hasCurrentDay());
    ASSERT_NE(data.exams(), nullptr);
    EXPECT_EQ(data.source().Exams, data.exams());
    EXPECT_TRUE(data.examError().empty()) << data.examError();
    ASSERT_EQ(data.exams()->Tage.size(), 1u);
    EXPECT_EQ(data.exams()->Tage[0]->Datum, day->Datum);
    ASSERT_EQ(data.exams()->Tage[0]->Pruefungen.size(), 1u);
    EXPECT_EQ(data.exams()->Tage[0]->Pruefungen[0]->Text, "Klausur Mathematik");
}

TEST_F(DayLayoutDataTest, AnUnreadableExamFileLeavesTheExamsEmptyAndSaysSo)
{
    session->Start();
    ASSERT_NE(session->openDay(), nullptr);
    // A folder in the file's place exists but cannot be read as a file.
    const fs::path file = ExamFilePath(session->context());
    fs::create_directories(file);

    DayLayoutData data(*session);
    ASSERT_NE(data.plan(), nullptr);
    // A failed read still yields an exam plan, an empty one with a message beside it. Only a
    // session without an open day has a null pointer here, as the first test expects.
    ASSERT_NE(data.exams(), nullptr);
    EXPECT_TRUE(data.exams()->Tage.empty());
    EXPECT_NE(data.examError().find("pruefung.vt"), std::string::npos) << data.examError();
    EXPECT_NE(data.examError().find("konnte nicht gelesen werden"), std::string::npos);
}
