#include "subst_fixture.h"

#include "plandata/auswahlmenge.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/exam_days.h"
#include "substdata/exam_file.h"
#include "substdata/exam_supervisors.h"
#include "substdata/statistics.h"
#include "substdata/substitute_assignment.h"
#include "substdata/timetables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace korva;
using namespace subst_tests;

namespace {

const CandidateRandom kFirst = [](std::size_t) { return std::size_t{0}; };

// An exam in R2 on Monday periods 4 and 5 (everyone is free then) over the courses Mei/5a/M and
// Sch/5b/D, two positions in period 4 and one in period 5. Kra shall not supervise.
class ExamSupervisors : public SubstTest {
protected:
    ExamSupervisors()
    {
        plan().Lehrer[1]->Wochenstunden = 20;
        plan().Lehrer[2]->Wochenstunden = 10;
        plan().Lehrer[3]->Wochenstunden = 20;
        ctx.Statistik = &stat;
        exams = NewExamPlan(ctx, &plan());
        exams->Von = kMonday;
        exams->Bis = kMonday + 4;
        for (const char* name : {"Mei", "Sch", "Kra"})
            FindOrAddExamTeacherName(*exams, name, true);
        IncludeSetMember(3, exams->OhneAufsicht);
        auto day = NewExamDay(*exams);
        day->Datum = kMonday;
        day->PlanIndex = 0;
        day->Pruefungsstunden = (1 << 4) | (1 << 5);
        for (std::size_t t = 1; t <= 3; ++t)
            day->Namenszuordnung[t] = static_cast<std::int32_t>(t);
        auto exam = NewExamEntry(*day);
        exam->Raum = 2;
        exam->Aufsichtszahl = 2;
        exam->Aufsichten[4][1] = ExamPosition::Exists;
        exam->Aufsichten[4][2] = ExamPosition::Exists;
        exam->Aufsichten[5][1] = ExamPosition::Exists;
        exam->Text = "Abitur";
        IncludeSetMember(1, exam->Einheiten);
        IncludeSetMember(2, exam->Einheiten);
        CollectExamTeachersAndSubjects(plan(), *exam);
        day->Pruefungen.push_back(std::move(exam));
        exams->Tage.push_back(std::move(day));
        ApplyExamDayToDayPlan(ctx, *exams, kMonday, nullptr);
    }
    TPruefungseintrag& exam() { return *exams->Tage[0]->Pruefungen[0]; }
    int rate(std::size_t teacher, std::size_t position, std::size_t period, std::uint32_t* flags = nullptr)
    {
        TVertretungskandidat c;
        c.Lehrer = static_cast<std::uint16_t>(teacher);
        const int score = RateExamSupervisor(ctx, *exams, 1, 1, c, position, period);
        EXPECT_EQ(score, c.Punkte);
        if (flags)
            *flags = c.Merkmale;
        return score;
    }
    // (period, position) -> supervisor of the exam-supervision entries of Monday.
    std::map<std::pair<int, int>, int> supervisors()
    {
        std::map<std::pair<int, int>, int> m;
        DayHandle d = GetDayPlan(ctx, kMonday);
        for (std::size_t i = 1; i <= d->EintragZahl; ++i) {
            const TVertretungseintrag& e = d->entry(i);
            if (e.has(EntryFlag::Exam) && !e.isAbsence())
                m[{plan().SlotStunde[e.Slot], static_cast<int>(e.Stundenmaske)}] = e.Vertreter;
        }
        return m;
    }

    TMehrarbeitsstatistik stat;
    std::unique_ptr<tpruefung> exams;
};

TEST_F(ExamSupervisors, TeacherRoleAndSubjects)
{
    EXPECT_TRUE(DoesTeacherTeachSubject(plan(), 1, 1));
    EXPECT_FALSE(DoesTeacherTeachSubject(plan(), 1, 2));
    EXPECT_FALSE(DoesTeacherTeachSubject(plan(), 0, 1));
    struct Case {
        int teacher;
        int role;
    };
    TAuswahlMenge teachers{}, subjects{};
    IncludeSetMember(1, teachers);
    IncludeSetMember(3, subjects); // E, taught by Kra
    for (const Case& c : {Case{-1, 0}, Case{0, 1}, Case{1, 11}, Case{2, 9}, Case{3, 13}})
        EXPECT_EQ(GetExamTeacherRole(plan(), teachers, subjects, c.teacher), c.role) << c.teacher;
}

TEST_F(ExamSupervisors, RatingOfOnePosition)
{
    // Base of Mei: 20 weekly lessons, no supervisions yet; open position +10, subject +3,
    // course leader +10: (3 * 20 + 10) / 20 + 23 = 26.
    std::uint32_t flags = 0;
    EXPECT_EQ(rate(1, 1, 4, &flags), 26);
    EXPECT_EQ(flags & (ExamCandidateFlag::TeachesSubject | ExamCandidateFlag::CourseLeader),
              ExamCandidateFlag::TeachesSubject | ExamCandidateFlag::CourseLeader);
    // Kra is on the no-supervision list; period 4 follows his lesson (edge, +2):
    // (3 * 20 + 10) / 20 + 10 + 2 - 200.
    EXPECT_EQ(rate(3, 1, 4, &flags), -185);
    EXPECT_TRUE(flags & ExamCandidateFlag::NotAvailable);
    // Without a position only the spreading base counts.
    EXPECT_EQ(rate(1, 0, 4), 3);
    // Mei teaches in period 1: without a position there the slot status alone makes her unavailable.
    EXPECT_EQ(rate(1, 1, 1, &flags), 3 + 13 - 200);
    EXPECT_TRUE(flags & ExamCandidateFlag::NotAvailable);

    {
        DayHandle d = GetDayPlan(ctx, kMonday);
        TVertretungseintrag pattern;
        ResetDayEntry(ctx, pattern);
        pattern.Flags = EntryFlag::Exam;
        pattern.Slot = 4;
        pattern.Vertretungsraum = 2;
        pattern.Stundenmaske = 1;
        std::size_t i = FindEntryByPattern(*d, pattern);
        ASSERT_NE(i, 0u);
        TVertretungskandidat mei{1, 0, 0, 0};
        SubstitutionWarnings warnings;
        ASSERT_TRUE(AssignSubstituteTeacher(ctx, *d, i, mei, warnings));
        d.markChanged();
    }
    // Held by Mei herself: base 20 - 20, no open bonus: (0 + 10) / 20 + 13 = 13.
    EXPECT_EQ(rate(1, 1, 4), 13);
    // Held by another teacher for Sch: flagged, and Mei's supervision that day costs Sch nothing.
    EXPECT_EQ(rate(2, 1, 4, &flags), (3 * 10 + 10) / 20 + 3 + 10);
    EXPECT_TRUE(flags & ExamCandidateFlag::OtherSupervisor);
    // Mei cannot take the second position of the same period as well.
    EXPECT_EQ(rate(1, 2, 4, &flags), (3 * 20 + 10) / 20 + 10 + 3 + 10 - 3 - 200);
    EXPECT_TRUE(flags & ExamCandidateFlag::NotAvailable);
    // In period 5 she can; her supervision of the day costs 3.
    EXPECT_EQ(rate(1, 1, 5), (3 * 20 + 10) / 20 + 10 + 3 + 10 - 3);
}

TEST_F(ExamSupervisors, ProposalsForATeacherAndForOpenPositions)
{
    // Mei: her best position in each period, best first.
    auto mei = ProposeExamSupervisors(ctx, *exams, 1, kFirst);
    ASSERT_EQ(mei.size(), 2u);
    EXPECT_EQ(mei[0].Stunde + mei[1].Stunde, 4 + 5);
    for (const TPruefungsvorschlag& v : mei) {
        EXPECT_EQ(v.Position, 1);
        EXPECT_EQ(v.Wert, 26);
        EXPECT_TRUE(v.Merkmale & ExamCandidateFlag::CourseLeader);
    }

    // Kra may not supervise: never proposed.
    EXPECT_TRUE(ProposeExamSupervisors(ctx, *exams, 3, kFirst).empty());

    // Open positions: one proposal per period with open positions.
    auto open = ProposeExamSupervisors(ctx, *exams, 0, kFirst);
    ASSERT_EQ(open.size(), 2u);
    EXPECT_GE(open[0].Wert, open[1].Wert);
    EXPECT_EQ(open[0].Merkmale, 0u);

    // Nothing open in period 5 once its only position is taken.
    exam().Aufsichten[5][1] |= ExamPosition::Assigned;
    open = ProposeExamSupervisors(ctx, *exams, 0, kFirst);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].Stunde, 4);
    EXPECT_EQ(GetExamSupervisorStatus(ctx, *exams, 1, 1, 1, 5, kFirst), kNoExamStatus);
    EXPECT_EQ(GetExamSupervisorStatus(ctx, *exams, 1, 2, 1, 4, kFirst), kNoExamStatus) << "no such exam";
}

TEST_F(ExamSupervisors, TiedProposalsComeFirstEquallyOften)
{
    // Two exam rooms alike: Sch rates the same in both, so the order is left to chance.
    auto twin = NewExamEntry(*exams->Tage[0]);
    twin->Raum = 1;
    twin->Aufsichtszahl = 1;
    twin->Aufsichten[4][1] = ExamPosition::Exists;
    exam().Aufsichten[5][1] = 0;
    exam().Aufsichten[4][2] = 0;
    exam().Einheiten = {};
    CollectExamTeachersAndSubjects(plan(), exam());
    exams->Tage[0]->Pruefungen.push_back(std::move(twin));
    ApplyExamDayToDayPlan(ctx, *exams, kMonday, nullptr);
    std::map<int, int> first;
    for (int run = 0; run < 400; ++run) {
        auto list = ProposeExamSupervisors(ctx, *exams, 2);
        ASSERT_EQ(list.size(), 2u);
        ASSERT_EQ(list[0].Wert, list[1].Wert);
        ++first[list[0].Pruefung];
    }
    EXPECT_GT(first[1], 120);
    EXPECT_GT(first[2], 120);
}

TEST_F(ExamSupervisors, SubjectTeachersAssigned)
{
    bool changed = true;
    SubstitutionWarnings warnings;
    EXPECT_TRUE(AssignExamSupervisor(ctx, *exams, 1, 1, changed, warnings, 4, kFirst));
    EXPECT_FALSE(changed) << "two positions were enough";
    const std::map<std::pair<int, int>, int> expected = {{{4, 1}, 1}, {{4, 2}, 2}, {{5, 1}, 0}};
    EXPECT_EQ(supervisors(), expected);
    EXPECT_EQ(exam().Aufsichten[4][1], 15);
    EXPECT_EQ(exam().Aufsichten[4][2], 15);

    // Both subjects are covered now: nothing more to do.
    EXPECT_TRUE(AssignExamSupervisor(ctx, *exams, 1, 1, changed, warnings, 4, kFirst));
    EXPECT_EQ(supervisors(), expected);

    // A third subject taught only by Kra, who may not supervise: one more position, left open.
    IncludeSetMember(3, exam().Einheiten);
    CollectExamTeachersAndSubjects(plan(), exam());
    EXPECT_FALSE(AssignExamSupervisor(ctx, *exams, 1, 1, changed, warnings, 4, kFirst));
    EXPECT_TRUE(changed);
    EXPECT_EQ(exam().Aufsichtszahl, 3);
    EXPECT_EQ(supervisors().at({4, 3}), 0);

    // Period 5 has one position: Mei takes it for M, D gets a new second position with Sch.
    exam().Einheiten = {};
    IncludeSetMember(1, exam().Einheiten);
    IncludeSetMember(2, exam().Einheiten);
    CollectExamTeachersAndSubjects(plan(), exam());
    EXPECT_TRUE(AssignExamSupervisor(ctx, *exams, 1, 1, changed, warnings, 5, kFirst));
    EXPECT_EQ(supervisors().at({5, 1}), 1);
    EXPECT_EQ(supervisors().at({5, 2}), 2);

    EXPECT_FALSE(AssignExamSupervisor(ctx, *exams, 1, 2, changed, warnings, 4, kFirst)) << "no such exam";
}

TEST_F(ExamSupervisors, CountsOverTheExamPeriod)
{
    {
        DayHandle d = GetDayPlan(ctx, kMonday);
        TVertretungseintrag pattern;
        ResetDayEntry(ctx, pattern);
        pattern.Flags = EntryFlag::Exam;
        pattern.Slot = 4;
        pattern.Vertretungsraum = 2;
        pattern.Stundenmaske = 1;
        std::size_t i = FindEntryByPattern(*d, pattern);
        ASSERT_NE(i, 0u);
        SubstitutionWarnings warnings;
        ASSERT_TRUE(AssignSubstituteTeacher(ctx, *d, i, TVertretungskandidat{2, 0, 0, 0}, warnings));
        // 5a is away on Monday: Mei's lesson in period 1 is lost, Kra's coupling is not.
        TVertretungseintrag away;
        ResetDayEntry(ctx, away);
        away.Flags = EntryFlag::Absence;
        away.Klasse = 1;
        away.Stundenmaske = 0xFFFFFFFFu;
        AddAbsenceEntry(ctx, *d, away, false);
        d.markChanged();
    }
    IncludeSetMember(1, exams->FreieKlassen);
    CountExamSupervisions(ctx, *exams);
    auto row = [&](const char* name) -> const TStatistikLehrer& {
        return stat.Lehrer[FindOrAddStatisticsTeacher(stat, name)];
    };
    EXPECT_EQ(row("Sch").PruefungAufsichten, 1);
    EXPECT_EQ(row("Mei").PruefungAufsichten, 0);
    EXPECT_EQ(row("Mei").PruefungAusfall, 1);
    EXPECT_EQ(row("Kra").PruefungAusfall, 0);
    // Sch's counted supervision lowers his base by 20 points, holding the position by 20 more.
    EXPECT_EQ(rate(2, 1, 4), (3 * (10 - 20 - 20) + 10) / 20 + 3 + 10);

    // A period of more than 100 days counts nothing.
    exams->Bis = exams->Von + 101;
    CountExamSupervisions(ctx, *exams);
    EXPECT_EQ(row("Sch").PruefungAufsichten, 0);
    EXPECT_EQ(row("Mei").PruefungAusfall, 0);
}

// An exam in the day's last period gets its candidates as one in the first does: on Tuesday,
// when every teacher is free in both, one position in period 1 and one in the last period.
TEST_F(ExamSupervisors, AnExamInTheDaysLastPeriodGetsItsCandidatesAsOneInTheFirst)
{
    const std::int32_t tuesday = kMonday + 1;
    const std::size_t last = plan().StundenProTag;
    ASSERT_GT(last, 6u);
    auto day = NewExamDay(*exams);
    day->Datum = tuesday;
    day->PlanIndex = 0;
    day->Pruefungsstunden = (1 << 1) | (1 << last);
    for (std::size_t t = 1; t <= 3; ++t)
        day->Namenszuordnung[t] = static_cast<std::int32_t>(t);
    auto exam = NewExamEntry(*day);
    exam->Raum = 1;
    exam->Aufsichtszahl = 1;
    exam->Aufsichten[1][1] = ExamPosition::Exists;
    exam->Aufsichten[last][1] = ExamPosition::Exists;
    IncludeSetMember(1, exam->Einheiten);
    CollectExamTeachersAndSubjects(plan(), *exam);
    day->Pruefungen.push_back(std::move(exam));
    exams->Tage.push_back(std::move(day));
    ApplyExamDayToDayPlan(ctx, *exams, tuesday, nullptr);

    // The teachers offered, and the proposals' periods for the open positions.
    DayHandle held = GetDayPlan(ctx, tuesday);
    ASSERT_TRUE(held);
    std::set<std::size_t> proposed;
    for (const TPruefungsvorschlag& v : ProposeExamSupervisors(ctx, *exams, 0, kFirst))
        if (v.Tag == 2)
            proposed.insert(v.Stunde);
    EXPECT_EQ(proposed, (std::set<std::size_t>{1, last}));
    for (const std::size_t period : {std::size_t{1}, last}) {
        SCOPED_TRACE(period);
        TVertretungseintrag pattern;
        ResetDayEntry(ctx, pattern);
        pattern.Flags = EntryFlag::Exam;
        pattern.Slot = plan().slotAt(2, period);
        pattern.Vertretungsraum = 1;
        pattern.Stundenmaske = 1;
        const std::size_t entry = FindEntryByPattern(*held, pattern);
        ASSERT_NE(entry, 0u) << "the exam's supervision entry";
        std::set<std::uint16_t> offered;
        const CandidateList list = CollectExamEntryCandidates(ctx, *held, entry, kFirst, exams.get());
        for (std::size_t c = 1; c < list.size(); ++c)
            offered.insert(list[c].Lehrer);
        EXPECT_EQ(offered, (std::set<std::uint16_t>{1, 2})) << "Kra may not supervise";
        // Mei leads the course: she rates above Sch in either period.
        ASSERT_GE(list.size(), 3u);
        EXPECT_EQ(list[1].Lehrer, 1);
    }
}

} // namespace
