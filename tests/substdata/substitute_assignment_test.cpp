#include "subst_fixture.h"

#include "plandata/inidatei.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/extra_work.h"
#include "substdata/statistics.h"
#include "substdata/statistics_file.h"
#include "substdata/substitute_assignment.h"
#include "substdata/substitute_candidates.h"
#include "substdata/undo_journal.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_tests;

namespace {

class Assignment : public SubstTest {
public:
    Assignment()
    {
        previous = ctx.Hooks;
        ctx.Hooks = &hooks;
        ctx.Statistik = &stat;
        CreateUndoJournal(ctx, journal);
        for (std::size_t t = 1; t <= plan().LehrerZahl; ++t)
            ctx.Stundenplaene[0].Lehrerzeilen[t] =
                static_cast<std::uint16_t>(FindOrAddStatisticsTeacher(stat, plan().teacher(t)->Kuerzel.view()));
        PlaceUnit(plan(), 2, 7); // Sch teaches 5b in Tuesday's first period too
    }
    ~Assignment() override
    {
        ctx.Hooks = previous;
        ctx.Journal = nullptr;
    }
    // Mei is away on Tuesday; her lesson in period 2 (slot 8) needs a substitute.
    std::size_t meiAbsent(TTagesplan& d)
    {
        TVertretungseintrag a;
        ResetDayEntry(ctx, a);
        a.Flags = EntryFlag::Absence;
        a.Lehrer = 1;
        AddAbsenceEntry(ctx, d, a, false);
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Slot = 8;
        e.Lehrer = 1;
        e.Klasse = 1;
        e.Einheit = 1;
        e.Fach = 1;
        AddSubstitutionEntry(ctx, d, e);
        return d.EintragZahl;
    }
    std::int16_t plus(std::size_t teacher)
    {
        const std::size_t c = GetStatisticsMonthColumn(stat, today, false);
        return c ? stat.Lehrer[ctx.Stundenplaene[0].Lehrerzeilen[teacher]].Plus[c] : 0;
    }

    ExtraWorkHooks hooks;
    SubstDataHooks* previous = nullptr;
    TMehrarbeitsstatistik stat;
    std::unique_ptr<TUndoJournal> journal;
};

TEST_F(Assignment, TheChosenCandidateIsBookedWrittenAndTakenBackByUndo)
{
    DayHandle day = GetDayPlan(ctx, today);
    ASSERT_TRUE(day);
    std::size_t index = meiAbsent(*day);
    const TVertretungseintrag before = day->entry(index);

    CandidateList list;
    std::size_t count = 0;
    CollectEntryCandidates(ctx, *day, index, list, count, true, [](std::size_t) { return std::size_t{1}; });
    ASSERT_GE(count, 1u);
    ASSERT_EQ(list[1].Lehrer, 2) << "Sch is next to the lesson";

    SubstitutionWarnings warnings;
    ASSERT_TRUE(AssignSubstituteTeacher(ctx, *day, index, list[1], warnings));
    const TVertretungseintrag& e = day->entry(index);
    EXPECT_EQ(e.Vertreter, 2);
    EXPECT_TRUE(e.has(EntryFlag::ExtraWork));
    EXPECT_EQ(e.Art, CodeIndexOfLetter(Vertretungsarten.data(), Vertretungsarten.size(), 'm'));
    ASSERT_EQ(day->MehrarbeitZahl, 1);
    EXPECT_EQ(day->Mehrarbeit[1].Lehrer, 2);
    EXPECT_EQ(plus(2), 1);
    EXPECT_TRUE(warnings.NoLessonBefore.empty()) << "Sch teaches in period 1";

    const auto path = dataFile("mehr.vt");
    {
        auto file = tnewinifile::CreateEmpty(path);
        SaveStatistics(stat, *file);
        ASSERT_TRUE(file->Save().ok);
    }
    tnewinifile written(path);
    EXPECT_EQ(written.ReadString("Mon" + std::to_string(GetFirstOfMonth(today)), "LSch", ""), "1 0 0");

    ASSERT_TRUE(CanUndo(journal.get()));
    UndoLastGroup(journal.get());
    EXPECT_EQ(day->entry(index), before);
    EXPECT_EQ(day->MehrarbeitZahl, 0);
    EXPECT_EQ(plus(2), 0);
}

TEST_F(Assignment, ACandidateWithoutLessonBeforeIsNamedInTheWarnings)
{
    DayHandle day = GetDayPlan(ctx, today);
    std::size_t index = meiAbsent(*day);
    SubstitutionWarnings warnings;
    TVertretungskandidat kra{3, 0, 0, 0};
    ASSERT_TRUE(AssignSubstituteTeacher(ctx, *day, index, kra, warnings));
    EXPECT_NE(warnings.NoLessonBefore.find("\r\n"), std::string::npos);
}

TEST(SubstitutionWarningText, OneOrSeveralNames)
{
    SubstitutionWarnings one;
    one.NoLessonBefore = "Schulz\r\n";
    EXPECT_EQ(FormatSubstitutionWarnings(one),
              "Schulz\r\nhat vor der Vertretung keinen Unterricht.\r\n\r\nGegebenenfalls benachrichtigen !!\r\n\r\n");
    SubstitutionWarnings two;
    two.AwayDayBefore = "Schulz\r\nMeier\r\n";
    EXPECT_NE(FormatSubstitutionWarnings(two).find("Meier\r\nsind am Vortag abwesend."), std::string::npos);
    SubstitutionWarnings classes;
    classes.FreeBeforeAfternoon = "Di 3 : 5a\r\n";
    EXPECT_EQ(FormatSubstitutionWarnings(classes),
              "Di 3 : 5a\r\n\r\nhat vor dem Nachmittagsunterricht eine Freistunde bekommen.\r\n\r\nGegebenenfalls "
              "\xFC" "berpr\xFC" "fen !!");
    EXPECT_EQ(FormatSubstitutionWarnings({}), "");
}

} // namespace
