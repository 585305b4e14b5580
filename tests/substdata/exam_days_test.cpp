/*
 * Checks the questions asked of an exam plan and the transfer of an exam day into the day record.
 * The fixture builds a plan with one day and one exam, and the tests change it in place.
 * ApplyExamDayToDayPlan turns it into supervision entries and into absences of the free class and
 * the exam room. The helpers duties and entries fetch Monday's record anew through GetDayPlan, so
 * they show its state after the latest transfer.
 */
#include "subst_fixture.h"

#include "plandata/auswahlmenge.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/exam_days.h"
#include "substdata/exam_file.h"
#include "substdata/timetables.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_tests;

namespace {

// An exam in R2 on Monday periods 1 and 2 with two positions in period 1 and one in period 2;
// 5b is free for it.
class ExamDays : public SubstTest {
protected:
    // Bit n of Pruefungsstunden and PauseVor is period n, and Aufsichten is indexed by period and
    // then position. The exam and the day are filled before std::move hands them over, because the
    // local pointers are empty afterwards; later changes go through exam() and examDay().
    ExamDays()
    {
        exams = NewExamPlan(ctx, &plan());
        auto day = NewExamDay(*exams);
        day->Datum = kMonday;
        day->PlanIndex = 0;
        day->AufsichtenProRaum = 2;
        day->Pruefungsstunden = (1 << 1) | (1 << 2);
        day->PauseVor = 1 << 1;
        day->FreieKlassen = {};
        IncludeSetMember(2, day->FreieKlassen);
        auto exam = NewExamEntry(*day);
        exam->Raum = 2;
        exam->Aufsichtszahl = 2;
        exam->Aufsichten[1][1] = 1;
        exam->Aufsichten[1][2] = 1;
        exam->Aufsichten[2][1] = 1;
        exam->Text = "Abitur M";
        day->Pruefungen.push_back(std::move(exam));
        exams->Tage.push_back(std::move(day));
    }
    TPruefungstag& examDay() { return *exams->Tage[0]; }
    TPruefungseintrag& exam() { return *examDay().Pruefungen[0]; }
    // (slot, position, flags) of the exam-supervision entries of Monday.
    std::vector<std::array<std::uint32_t, 3>> duties()
    {
        DayHandle d = GetDayPlan(ctx, kMonday);
        std::vector<std::array<std::uint32_t, 3>> list;
        for (std::size_t i = 1; i <= d->EintragZahl; ++i) {
            const TVertretungseintrag& e = d->entry(i);
            // The absences made for an exam carry the Exam flag too, so the flag alone would also
            // let through those of the class and the room.
            if (e.has(EntryFlag::Exam) && !e.isAbsence()) {
                EXPECT_EQ(e.Vertretungsraum, 2);
                EXPECT_EQ(e.Kommentar.str(), "Abitur M");
                // In a supervision entry Stundenmaske holds the position number and not period
                // bits: 2 means the second supervisor, while the period is in Slot.
                list.push_back({e.Slot, e.Stundenmaske, e.Flags});
            }
        }
        return list;
    }
    std::vector<TVertretungseintrag> entries()
    {
        // Returns copies, so a list taken before a transfer can be compared with one taken after
        // it. Element 0 is skipped because entries count from 1.
        DayHandle d = GetDayPlan(ctx, kMonday);
        return {d->Eintraege.begin() + 1, d->Eintraege.begin() + 1 + d->EintragZahl};
    }

    std::unique_ptr<tpruefung> exams;
};

TEST_F(ExamDays, PlanTests)
{
    EXPECT_TRUE(HasNoSupervisorsBeforePeriod(*exams, 1, 1, 1));
    EXPECT_FALSE(HasNoSupervisorsBeforePeriod(*exams, 1, 1, 2));
    EXPECT_FALSE(HasNoSupervisorsAfterPeriod(*exams, 1, 1, 1));
    EXPECT_TRUE(HasNoSupervisorsAfterPeriod(*exams, 1, 1, 2));
    // Days and exams count from 1. An unknown one gives false, although nobody supervises there
    // either.
    EXPECT_FALSE(HasNoSupervisorsBeforePeriod(*exams, 1, 2, 1)) << "no such exam";
    EXPECT_FALSE(HasNoSupervisorsAfterPeriod(*exams, 2, 1, 1)) << "no such day";

    EXPECT_FALSE(HasExamDaysOutsideRange(*exams, kMonday, kMonday));
    // Both ends of the range belong to it, so a range of just Monday covers the exam day, and one
    // that starts on Tuesday or ends on Sunday does not.
    EXPECT_TRUE(HasExamDaysOutsideRange(*exams, kMonday + 1, kMonday + 5));
    EXPECT_TRUE(HasExamDaysOutsideRange(*exams, kMonday - 5, kMonday - 1));
    examDay().AufsichtenProRaum = 0;
    EXPECT_FALSE(HasExamDaysOutsideRange(*exams, kMonday + 1, kMonday + 5)) << "a day without supervisions";

    EXPECT_TRUE(AreExamDaysOnSamePlan(ctx, *exams));
    auto second = NewExamDay(*exams);
    second->Datum = kMonday + 1;
    second->PlanIndex = 0;
    exams->Tage.push_back(std::move(second));
    EXPECT_TRUE(AreExamDaysOnSamePlan(ctx, *exams)) << "the same timetable";
    exams->Tage[1]->PlanIndex = 5;
    EXPECT_FALSE(AreExamDaysOnSamePlan(ctx, *exams)) << "a timetable that is not loaded";
}

TEST_F(ExamDays, ExamDayInTheDayRecord)
{
    {
        // Kra's absence names R2 for periods 1 to 3.
        DayHandle d = GetDayPlan(ctx, kMonday);
        TVertretungseintrag away;
        ResetDayEntry(ctx, away);
        away.Flags = EntryFlag::Absence;
        away.Lehrer = 3;
        away.Raum = 2;
        away.Stundenmaske = (1 << 1) | (1 << 2) | (1 << 3);
        AddAbsenceEntry(ctx, *d, away, false);
    }
    std::vector<std::string> messages;
    ApplyExamDayToDayPlan(ctx, *exams, kMonday, &messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Wegen \xDC" "berschneidung musste die Nichtverf\xFC" "gbarkeit des Raums R2 korrigiert werden.");
    const std::uint32_t plain = EntryFlag::Exam | EntryFlag::NotPrinted | EntryFlag::Nachtrag | 15;
    // PauseVor has only bit 1 set, so both positions of period 1 get BreakBeforeExcluded and the
    // one in period 2 does not.
    const std::vector<std::array<std::uint32_t, 3>> expected = {
        {1, 1, plain | EntryFlag::BreakBeforeExcluded},
        {1, 2, plain | EntryFlag::BreakBeforeExcluded},
        {2, 1, plain},
    };
    EXPECT_EQ(duties(), expected);
    {
        DayHandle d = GetDayPlan(ctx, kMonday);
        // The checks inside the loop say nothing if no matching entry turns up; these two flags
        // make sure that the class absence and the room absence were really found.
        bool classAway = false, roomAway = false;
        for (std::size_t i = 1; i <= d->EintragZahl; ++i) {
            const TVertretungseintrag& e = d->entry(i);
            if (!e.isAbsence())
                continue;
            if (e.Lehrer == 3) {
                EXPECT_EQ(e.Raum, 0) << "the teacher's absence no longer claims the exam room";
            }
            if (e.has(EntryFlag::Exam) && e.Klasse == 2) {
                classAway = true;
                EXPECT_EQ(e.Stundenmaske, (1u << 1) | (1u << 2));
                EXPECT_EQ(e.kind(), EntryKind::Pruefung);
            }
            if (e.has(EntryFlag::Exam) && e.Raum == 2) {
                roomAway = true;
                EXPECT_EQ(e.Kommentar2.str(), "Abitur M");
            }
        }
        EXPECT_TRUE(classAway);
        EXPECT_TRUE(roomAway);
    }

    // Again: nothing changes.
    const auto before = entries();
    // Compares whole entries in their order, so a repeated transfer may neither add duplicates nor
    // rearrange the record. The list of messages is optional.
    ApplyExamDayToDayPlan(ctx, *exams, kMonday, nullptr);
    EXPECT_EQ(entries(), before);

    // One supervisor fewer: the second position goes; 5b no longer free: its absence goes.
    exam().Aufsichtszahl = 1;
    examDay().FreieKlassen = {};
    // Aufsichten[1][2] is still set in the plan, so it is the lowered Aufsichtszahl that removes
    // the second position. A transfer therefore also has to take out entries left by an earlier
    // one.
    ApplyExamDayToDayPlan(ctx, *exams, kMonday, nullptr);
    const std::vector<std::array<std::uint32_t, 3>> fewer = {{1, 1, plain | EntryFlag::BreakBeforeExcluded},
                                                              {2, 1, plain}};
    EXPECT_EQ(duties(), fewer);
    for (const TVertretungseintrag& e : entries())
        EXPECT_FALSE(e.isAbsence() && e.has(EntryFlag::Exam) && e.Klasse == 2);
}

} // namespace
