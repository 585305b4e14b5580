// With the extra-work statistics linked, a teacher who already worked more than his share
// ranks behind an otherwise equal colleague.
#include "subst_fixture.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/statistics.h"
#include "substdata/substitute_candidates.h"
#include "substdata/timetables.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_tests;

namespace {

class ExtraWorkRank : public SubstTest {
protected:
    // Two teachers without a lesson on the Tuesday, each of 20 weekly hours, both in the
    // statistics; Mei (absent) leaves her lesson of period 2 (slot 8) to be covered.
    ExtraWorkRank()
    {
        tdaten2& p = plan();
        for (const char* name : {"Ott", "Pau"}) {
            EXPECT_TRUE(AddTeacher(p, name));
            const std::size_t t = p.LehrerZahl;
            p.Lehrer[t]->Wochenstunden = 20;
            p.Lehrer[t]->SollStunden = 20;
            const std::size_t row = FindOrAddStatisticsTeacher(stat, name);
            ctx.Stundenplaene[0].Lehrerzeilen[t] = static_cast<std::uint16_t>(row);
            rows.push_back(row);
            teachers.push_back(static_cast<std::uint16_t>(t));
        }
        ctx.Stundenplaene[0].StatistikVerknuepft = 1;
        ctx.Statistik = &stat;
        ctx.Arbeitsdatum = today;
        ctx.Gewichte["G_FREIERTAG"] = 0;
        ctx.Gewichte["G_MEHR"] = 2;
    }
    ~ExtraWorkRank() override { ctx.Statistik = nullptr; }

    std::unique_ptr<TTagesplan> tuesdayWithMeiAbsent()
    {
        auto d = newDay(today);
        TVertretungseintrag a;
        ResetDayEntry(ctx, a);
        a.Flags = EntryFlag::Absence;
        a.Lehrer = 1;
        AddAbsenceEntry(ctx, *d, a, false);
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Slot = 8;
        e.Lehrer = 1;
        e.Klasse = 1;
        e.Fach = 1;
        e.Einheit = 1;
        AddSubstitutionEntry(ctx, *d, e);
        lesson = d->EintragZahl;
        return d;
    }

    // Position of the teacher in the ranked list, 0 when he is not in it.
    static std::size_t rankOf(const CandidateList& list, std::size_t count, std::uint16_t teacher)
    {
        for (std::size_t i = 1; i <= count; ++i)
            if (list[i].Lehrer == teacher)
                return i;
        return 0;
    }

    TMehrarbeitsstatistik stat;
    std::vector<std::size_t> rows;
    std::vector<std::uint16_t> teachers;
    std::size_t lesson = 0;
};

} // namespace

TEST_F(ExtraWorkRank, TheTeacherWithMoreExtraHoursRanksBehindHisEqualColleague)
{
    // Either teacher carries five extra hours over; ties of equal scores may fall either way,
    // so every draw of the tie-breaker is tried.
    for (std::size_t loaded = 0; loaded < 2; ++loaded) {
        for (std::size_t draw = 0; draw < 2; ++draw) {
            SCOPED_TRACE(testing::Message() << "loaded " << loaded << ", draw " << draw);
            stat.Lehrer[rows[loaded]].PlusUebertrag = 5;
            stat.Lehrer[rows[1 - loaded]].PlusUebertrag = 0;
            auto d = tuesdayWithMeiAbsent();
            CandidateList list;
            std::size_t count = 0;
            CollectEntryCandidates(ctx, *d, lesson, list, count, true, [draw](std::size_t n) { return draw % n; });
            const std::size_t busy = rankOf(list, count, teachers[loaded]);
            const std::size_t free = rankOf(list, count, teachers[1 - loaded]);
            ASSERT_NE(busy, 0u);
            ASSERT_NE(free, 0u);
            EXPECT_LT(free, busy);
            EXPECT_LT(list[busy].Punkte, list[free].Punkte);
        }
    }
}
