#include "subst_fixture.h"

#include "plandata/auswahlmenge.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/exam_file.h"
#include "substdata/exam_period.h"
#include "substdata/timetables.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace korva;
using namespace subst_tests;

namespace {

// Exams on Monday and Wednesday of one week, each in R2 in period 4 with one position; 5b is
// free on both days.
class ExamPeriod : public SubstTest {
protected:
    ExamPeriod()
    {
        exams = NewExamPlan(ctx, &plan());
        exams->Von = kMonday;
        exams->Bis = kMonday + 6;
        for (std::int32_t date : {kMonday, kMonday + 2}) {
            auto day = NewExamDay(*exams);
            day->Datum = date;
            day->PlanIndex = 0;
            day->Pruefungsstunden = 1 << 4;
            IncludeSetMember(2, day->FreieKlassen);
            auto exam = NewExamEntry(*day);
            exam->Raum = 2;
            exam->Aufsichtszahl = 1;
            exam->Aufsichten[4][1] = ExamPosition::Exists;
            day->Pruefungen.push_back(std::move(exam));
            exams->Tage.push_back(std::move(day));
        }
    }
    // Exam entries of the date: (absences, supervisions).
    std::pair<int, int> examEntries(std::int32_t date)
    {
        DayHandle d = GetDayPlan(ctx, date);
        std::pair<int, int> n{0, 0};
        for (std::size_t i = 1; i <= d->EintragZahl; ++i)
            if (d->entry(i).has(EntryFlag::Exam))
                ++(d->entry(i).isAbsence() ? n.first : n.second);
        return n;
    }
    std::unique_ptr<tpruefung> exams;
};

TEST_F(ExamPeriod, WholePeriodIntoTheDaysAndOneDayOut)
{
    ApplyExamPlanToDays(ctx, *exams, nullptr);
    // One class absence (5b), one room absence (R2) and one supervision on each exam day.
    struct Case {
        std::int32_t date;
        std::pair<int, int> entries;
    };
    for (const Case& c : {Case{kMonday, {2, 1}}, Case{kMonday + 1, {0, 0}}, Case{kMonday + 2, {2, 1}}})
        EXPECT_EQ(examEntries(c.date), c.entries) << c.date - kMonday;

    DeleteExamDay(ctx, *exams, kMonday);
    ASSERT_EQ(exams->Tage.size(), 1u);
    EXPECT_EQ(exams->Tage[0]->Datum, kMonday + 2);
    EXPECT_EQ(examEntries(kMonday), std::make_pair(0, 0));
    EXPECT_EQ(examEntries(kMonday + 2), std::make_pair(2, 1)) << "the other day keeps its exam";

    // Applying again leaves Monday free of exam entries.
    ApplyExamPlanToDays(ctx, *exams, nullptr);
    EXPECT_EQ(examEntries(kMonday), std::make_pair(0, 0));

    // A period that ends before it begins does nothing.
    exams->Bis = exams->Von - 1;
    DeleteExamDay(ctx, *exams, kMonday + 2);
    ApplyExamPlanToDays(ctx, *exams, nullptr);
    EXPECT_EQ(examEntries(kMonday + 2), std::make_pair(0, 0));
}

} // namespace

namespace {

// Two extra rooms "X1" and "X2" appended to the timetable as rooms 3 and 4; both exam days
// write in R2, and an entry of Monday names X2.
class ExtraRoomDeletion : public ExamPeriod {
protected:
    ExtraRoomDeletion()
    {
        for (const char* name : {"X1", "X2"}) {
            TZusatzraum extra;
            extra.Kuerzel = name;
            extra.Planname = name;
            exams->Zusatzraeume.push_back(extra);
            AddExtraRoomToTimetable(*exams, plan(), exams->Zusatzraeume.size());
        }
        DayHandle mon = GetDayPlan(ctx, kMonday);
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Lehrer = 1;
        e.Klasse = 1;
        e.Slot = 1;
        e.Vertreter = 2;
        e.Vertretungsraum = 4;
        AddSubstitutionEntry(ctx, *mon, e);
        mon.markChanged();
    }
    std::uint16_t mondaySubstituteRoom()
    {
        DayHandle mon = GetDayPlan(ctx, kMonday);
        for (std::size_t i = 1; i <= mon->EintragZahl; ++i)
            if (mon->entry(i).Vertreter == 2)
                return mon->entry(i).Vertretungsraum;
        return 0;
    }
};

TEST_F(ExtraRoomDeletion, RefusesARoomInUseAndChangesNothing)
{
    ASSERT_EQ(plan().RaeumeZahl, 4);
    struct Case {
        const char* what;
        std::function<void()> use;
    };
    const std::vector<Case> cases = {
        {"home room", [&] { plan().Klassen[1]->Klassenraum = 3; }},
        {"exam room", [&] { exams->Tage[1]->Pruefungen[0]->Raum = 3; }},
        {"occupied", [&] { plan().Raeume[3]->Belegung[5] = TRaumbelegung{1, 2}; }},
        {"fixed room", [&] { plan().Einheiten[2]->Raum = 4; }},
    };
    for (const Case& c : cases) {
        plan().Klassen[1]->Klassenraum = 0;
        exams->Tage[1]->Pruefungen[0]->Raum = 2;
        plan().Raeume[3]->Belegung[5] = TRaumbelegung{};
        plan().Einheiten[2]->Raum = 0;
        c.use();
        EXPECT_FALSE(DeleteExtraRoom(ctx, *exams, 1)) << c.what;
        EXPECT_EQ(plan().RaeumeZahl, 4) << c.what;
        EXPECT_EQ(exams->Zusatzraeume.size(), 2u) << c.what;
        EXPECT_EQ(mondaySubstituteRoom(), 4) << c.what;
    }
    EXPECT_FALSE(DeleteExtraRoom(ctx, *exams, 0));
    EXPECT_FALSE(DeleteExtraRoom(ctx, *exams, 3));
}

TEST_F(ExtraRoomDeletion, RemovesTheRoomOnceAndTheDaysFollow)
{
    ASSERT_TRUE(DeleteExtraRoom(ctx, *exams, 1));
    // Both exam days share the timetable: only X1 went, X2 moved into number 3.
    ASSERT_EQ(plan().RaeumeZahl, 3);
    EXPECT_EQ(plan().Raeume[3]->Kuerzel.str(), "X2");
    ASSERT_EQ(exams->Zusatzraeume.size(), 1u);
    EXPECT_EQ(exams->Zusatzraeume[0].Kuerzel.str(), "X2");
    EXPECT_EQ(mondaySubstituteRoom(), 3);
    EXPECT_EQ(exams->Tage[0]->Pruefungen[0]->Raum, 2);
}

} // namespace
