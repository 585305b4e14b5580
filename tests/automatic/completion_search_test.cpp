// The search behind the automatic run, on a small school typed in by hand and on the
// generated schools of the benchmarks.

#include "pool_fixture.h"

#include "automatic/automatic_rules.h"
#include "automatic/completion_search.h"
#include "automatic/automatic_run.h"
#include "automatic/rating_findings.h"

#include "plantool/placed_plan_check.h"

#include "placement/place_unit.h"


#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <set>

#include "plandata/placement_ratings.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/entity_texts.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/slot_access.h"
#include "plandata/teacher_evaluation.h"

#include <chrono>
#include <map>
#include <thread>
#include <vector>

using namespace korva;
using namespace pool_testing;

namespace {

// Three classes, six teachers, six subjects, twenty units with one coupling (the sports of
// 5a and 5b), five days of six morning and two afternoon periods; every class must be free
// of gaps, and each has 21 hours for its 30 morning slots.
class SmallSchool : public PoolTest {
protected:
    void SetUp() override
    {
        PoolTest::SetUp();
        tdaten2& p = f.plan();
        for (std::size_t d = 1; d <= kMaxTage; ++d)
            for (std::size_t per = 1; per <= kMaxStunden; ++per)
                p.Stundenart[d][per] = d > 5 || per > 8 ? kStundenartUnbenutzt
                                       : per <= 6     ? kStundenartVormittag
                                                      : kStundenartNachmittag;
        RenumberSlots(p);
        const std::size_t c5a = f.klasse("5a", 5);
        const std::size_t c5b = f.klasse("5b", 5);
        const std::size_t c6a = f.klasse("6a", 6);
        std::map<std::string, std::size_t> teachers;
        std::map<std::string, std::size_t> subjects;
        const auto t = [&](const char* name) {
            auto it = teachers.find(name);
            return it != teachers.end() ? it->second : teachers[name] = f.teacher(name);
        };
        const auto s = [&](const char* name) {
            auto it = subjects.find(name);
            return it != subjects.end() ? it->second : subjects[name] = f.subject(name);
        };
        const std::size_t sport5a = f.unit(t("Fis"), c5a, s("Sp"), 3);
        const std::size_t sport5b = f.unit(t("Ern"), c5b, s("Sp"), 3);
        f.couple({sport5a, sport5b});
        for (const auto& [teacher, klasse, subject, hours] : std::vector<std::tuple<const char*, std::size_t, const char*, int>>{
                 {"Ahr", c5a, "D", 5}, {"Bau", c5a, "M", 5}, {"Cor", c5a, "E", 4}, {"Dre", c5a, "Bio", 2},
                 {"Ern", c5a, "Ku", 2}, {"Cor", c5b, "D", 5}, {"Ahr", c5b, "M", 5}, {"Bau", c5b, "E", 4},
                 {"Ern", c5b, "Bio", 2}, {"Dre", c5b, "Ku", 2}, {"Bau", c6a, "D", 4}, {"Cor", c6a, "M", 4},
                 {"Ahr", c6a, "E", 4}, {"Fis", c6a, "Bio", 2}, {"Dre", c6a, "Ku", 2}, {"Ern", c6a, "Sp", 3},
                 {"Ahr", c6a, "M", 1}, {"Fis", c6a, "D", 1}})
            f.unit(t(teacher), klasse, s(subject), hours);
        ReorderUnitsByCoupling(p);
        RecountAllHours(p);
        programState().Settings.mitlbew = false;
        programState().Settings.mitvbew = false;
        programState().Settings.Mittagstest = false;
    }

    // Every open unit (kind 2) or the units of every class (kind 0).
    bool build(std::uint8_t kind)
    {
        tdaten2& p = f.plan();
        TAuswahlMenge units;
        TAuswahlMenge classes;
        for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
            IncludeSetMember(u, units);
        if (kind == 0)
            for (std::size_t k = 1; k <= p.KlassenZahl; ++k)
                IncludeSetMember(k, classes);
        bool problems = false;
        return pool.BuildPool(p, units, problems, 0, kind, classes, AutomaticRulesOf(programState()));
    }

    int openHours() const
    {
        int open = 0;
        for (std::size_t u = 1; u <= f.plan().LeiteinheitenZahl; ++u)
            open += f.plan().Einheiten[u]->Wochenstunden - f.plan().Einheiten[u]->Verplant;
        return open;
    }

    void expectCompleteWithoutGapsOrBrokenRules()
    {
        const tdaten2& p = f.plan();
        EXPECT_EQ(openHours(), 0);
        for (std::size_t k = 1; k <= p.KlassenZahl; ++k)
            for (std::size_t slot = 1; slot <= p.SlotZahl; ++slot)
                EXPECT_FALSE(IsClassGapAt(p, k, slot)) << p.Klassen[k]->Kuerzel.str() << " slot " << slot;
        const plantool::PlacedPlanReport report = plantool::CheckPlacedPlan(p);
        EXPECT_TRUE(report.problems.empty()) << plantool::FormatPlacedPlanReport(p, report);
        EXPECT_TRUE(report.classGaps.empty());
    }

    // A unit of its own subject, numbered among the lead units.
    std::size_t addLeadUnit(std::size_t teacher, std::size_t klasse, const std::string& subject, int hours)
    {
        tdaten2& p = f.plan();
        const std::size_t s = f.subject(subject);
        f.unit(teacher, klasse, s, hours);
        ReorderUnitsByCoupling(p);
        for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
            if (p.Einheiten[u]->Fach == s)
                return u;
        ADD_FAILURE() << "no lead unit of " << subject;
        return 0;
    }

    testing_support::CoupledPlan f;
};

TEST_F(SmallSchool, TheUnitPoolPlacesEveryHourWithoutAGapInAClassPlan)
{
    ASSERT_TRUE(build(2));
    {
        TAutomatikLauf run(pool);
        run.StartRun(kErsterStart);
        EXPECT_EQ(run.State(), automatik::Komplett);
        EXPECT_TRUE(run.LastCompletion().leftovers.empty());
    }
    expectCompleteWithoutGapsOrBrokenRules();
}

// The search leaves the test of excluded subjects out for the lessons it cannot concern; those
// of the subjects that exclude each other still never share a day.
TEST_F(SmallSchool, SubjectsThatExcludeEachOtherNeverShareADay)
{
    tdaten2& p = f.plan();
    const auto subject = [&](const char* name) {
        for (std::size_t n = 1; n <= p.FaecherZahl; ++n)
            if (std::string(p.Faecher[n]->Kuerzel) == name)
                return n;
        ADD_FAILURE() << "no subject " << name;
        return std::size_t{0};
    };
    const std::size_t bio = subject("Bio");
    const std::size_t art = subject("Ku");
    programState().PoolSetzTests |= SetzTest::Ausschlussfaecher;
    // The exclusion may be written on either subject; it holds both ways.
    struct Run {
        bool onBio;
        std::uint64_t seed;
    };
    std::vector<Run> runs;
    for (const bool onBio : {true, false})
        for (std::uint64_t seed = 1; seed <= 5; ++seed)
            runs.push_back({onBio, seed});
    for (const Run& r : runs) {
        SCOPED_TRACE(testing::Message() << "written on " << (r.onBio ? "Bio" : "Ku") << ", seed " << r.seed);
        p.Faecher[bio]->Kollisionsfaecher = {};
        p.Faecher[art]->Kollisionsfaecher = {};
        IncludeSetMember(r.onBio ? art : bio, p.Faecher[r.onBio ? bio : art]->Kollisionsfaecher);
        ASSERT_TRUE(build(2));
        {
            TAutomatikLauf run(pool);
            run.SetSearchLimits(r.seed, 10.0);
            run.StartRun(kErsterStart);
            EXPECT_EQ(run.State(), automatik::Komplett);
        }
        expectCompleteWithoutGapsOrBrokenRules();
        for (std::size_t k = 1; k <= p.KlassenZahl; ++k)
            for (std::size_t d = 1; d <= 5; ++d) {
                bool hasBio = false;
                bool hasArt = false;
                for (std::size_t slot = 1; slot <= p.SlotZahl; ++slot) {
                    const int entry = slots::classEntryValue(p, k, slot);
                    if (p.SlotTag[slot] != d || entry <= 0)
                        continue;
                    hasBio = hasBio || p.Einheiten[entry]->Fach == bio;
                    hasArt = hasArt || p.Einheiten[entry]->Fach == art;
                }
                EXPECT_FALSE(hasBio && hasArt) << p.Klassen[k]->Kuerzel.str() << " day " << d;
            }
        pool.TakeBackRun();
        pool.ClosePool();
    }
}

TEST_F(SmallSchool, TheClassPoolPlacesEveryClassUpToItsWeeklyHoursWithoutAGap)
{
    // No target hours were typed in: the classes' weekly hours are the target.
    for (std::size_t k = 1; k <= f.plan().KlassenZahl; ++k)
        ASSERT_EQ(f.plan().Klassen[k]->Zieldeputat, 0);
    ASSERT_TRUE(build(0));
    for (std::size_t k = 1; k <= f.plan().KlassenZahl; ++k)
        for (std::size_t i = 1; i <= pool.ClassRecord(k)->Probleme.Anzahl; ++i)
            EXPECT_NE(pool.ClassRecord(k)->Probleme.Eintraege[i].Art, 14) << "class " << k;
    {
        TAutomatikLauf run(pool);
        run.StartRun(kErsterStart);
        EXPECT_EQ(run.State(), automatik::Komplett);
    }
    expectCompleteWithoutGapsOrBrokenRules();
}

TEST_F(SmallSchool, TheSearchLeavesThePlanAsItFoundItAndGivesTheSameResultForTheSameSeed)
{
    tdaten2& p = f.plan();
    TAuswahlMenge units;
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
        IncludeSetMember(u, units);
    const auto before = testing_support::CopyOf(p);
    CompletionSettings settings;
    settings.tests = CompletionTests(AutomaticRulesOf(programState()));
    settings.seed = 17;
    const CompletionResult first = SearchCompletion(p, units, settings);
    EXPECT_EQ(testing_support::SlotDifferences(p, *before), "");
    EXPECT_EQ(first.placedHours, first.openHours);
    EXPECT_EQ(first.gaps, 0);
    const CompletionResult again = SearchCompletion(p, units, settings);
    ASSERT_EQ(again.placements.size(), first.placements.size());
    for (std::size_t i = 0; i < first.placements.size(); ++i) {
        EXPECT_EQ(again.placements[i].unit, first.placements[i].unit);
        EXPECT_EQ(again.placements[i].slot, first.placements[i].slot);
    }
}

TEST_F(SmallSchool, AForbiddenSlotIsNeverGivenAndAUnitWithoutAnySlotIsNamedWithItsReason)
{
    tdaten2& p = f.plan();
    TAuswahlMenge units;
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
        IncludeSetMember(u, units);
    // The first unit may not start on Monday; the teacher of another one is away all week.
    CompletionSettings settings;
    settings.tests = CompletionTests(AutomaticRulesOf(programState()));
    for (std::size_t per = 1; per <= 8; ++per)
        settings.forbidden.emplace_back(1, static_cast<std::uint8_t>(f.slot(1, static_cast<int>(per))));
    std::size_t away = 0;
    for (std::size_t u = 2; u <= p.LeiteinheitenZahl && away == 0; ++u)
        if (p.Faecher[p.Einheiten[u]->Fach]->Kuerzel.str() == "Ku" && p.Lehrer[p.Einheiten[u]->Lehrer]->Kuerzel.str() == "Dre")
            away = u;
    ASSERT_NE(away, 0u);
    for (std::size_t s = 1; s <= p.SlotZahl; ++s)
        p.Lehrer[p.Einheiten[away]->Lehrer]->Plan[s] = kEintragBlockiert;
    const CompletionResult result = SearchCompletion(p, units, settings);
    for (const CompletionPlacement& placement : result.placements) {
        if (placement.unit == 1) {
            EXPECT_NE(p.SlotTag[placement.slot], 1);
        }
    }
    // Dre teaches three units; all of them are left, named, and everything else is placed.
    int leftHours = 0;
    for (const CompletionLeftover& left : result.leftovers) {
        EXPECT_EQ(p.Einheiten[left.unit]->Lehrer, p.Einheiten[away]->Lehrer);
        EXPECT_EQ(left.reason, "an 40 Terminen stehen eine Sperre, eine Sonderstunde oder Unterricht au\xDF" "erhalb des "
                               "Pools im Weg (Sperrzeiten lockern oder diesen Unterricht verlegen)");
        leftHours += left.hours;
    }
    EXPECT_EQ(result.leftovers.size(), 3u);
    EXPECT_EQ(leftHours, 6);
    EXPECT_EQ(result.placedHours, result.openHours - 6);
    const std::vector<std::string> lines = DescribeCompletion(p, result);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::to_string(result.placedHours) + " von " + std::to_string(result.openHours) +
                            " offenen Stunden gefunden");
    EXPECT_EQ(lines[1].rfind("Nicht gesetzt: ", 0), 0u) << lines[1];
}

// The reasons of a unit left open count its slots in words ("an 1 Termin steht", "an 2
// Terminen stehen") and say what to change: the locks, or the unit's own rules. Slots the
// search may not give at all are not counted.
TEST_F(SmallSchool, TheReasonOfALeftUnitCountsItsSlotsAndSaysWhatToChange)
{
    tdaten2& p = f.plan();
    std::size_t away = 0;
    for (std::size_t u = 2; u <= p.LeiteinheitenZahl && away == 0; ++u)
        if (p.Faecher[p.Einheiten[u]->Fach]->Kuerzel.str() == "Ku" && p.Lehrer[p.Einheiten[u]->Lehrer]->Kuerzel.str() == "Dre")
            away = u;
    ASSERT_NE(away, 0u);
    TAuswahlMenge units{};
    IncludeSetMember(away, units);
    TLehrer& teacher = *p.Lehrer[p.Einheiten[away]->Lehrer];
    teacher.FreieTage = 1;
    teacher.FesteFreieTage = 1; // Monday
    struct Case {
        const char* name;
        std::vector<int> locked;     // Tuesday's periods the teacher is locked at
        std::vector<int> onFreeDay;  // Monday's periods left open
        std::string reason;
    };
    const std::string locked = " eine Sperre, eine Sonderstunde oder Unterricht au\xDF" "erhalb des Pools im Weg (Sperrzeiten "
                               "lockern oder diesen Unterricht verlegen)";
    const std::string rules = " sie Regeln (freier Tag einer Lehrkraft; diese Vorgaben der Einheit lockern)";
    const Case cases[] = {
        {"one lock", {1}, {}, "an 1 Termin steht" + locked},
        {"two locks", {1, 2}, {}, "an 2 Terminen stehen" + locked},
        {"one slot on the free day", {}, {1}, "an 1 Termin verletzt" + rules},
        {"a lock and two slots on the free day", {3}, {1, 2}, "an 1 Termin steht" + locked + "; an 2 Terminen verletzt" + rules},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompletionSettings settings;
        settings.tests = CompletionTests(AutomaticRulesOf(programState()));
        for (std::size_t s = 1; s <= p.SlotZahl; ++s)
            teacher.Plan[s] = 0;
        std::set<std::size_t> open;
        for (int per : c.locked) {
            teacher.Plan[f.slot(2, per)] = kEintragBlockiert;
            open.insert(f.slot(2, per));
        }
        for (int per : c.onFreeDay)
            open.insert(f.slot(1, per));
        for (std::size_t s = 1; s <= p.SlotZahl; ++s)
            if (open.count(s) == 0)
                settings.forbidden.emplace_back(static_cast<std::uint16_t>(away), static_cast<std::uint8_t>(s));
        const CompletionResult result = SearchCompletion(p, units, settings);
        ASSERT_EQ(result.leftovers.size(), 1u);
        EXPECT_EQ(result.leftovers[0].reason, c.reason);
    }
}

// Units of the shapes that are hardest to finish: the run places them whole, and what it calls
// complete passes the check of a placed plan (the slot test at every lesson where it stands).
TEST_F(SmallSchool, UnitsOfHardShapesArePlacedWholeAndTheResultBreaksNoRule)
{
    tdaten2& p = f.plan();
    struct Case {
        const char* name;
        int hours;
        int block;
        int minDoubles, maxDoubles;
        int perDay;
    };
    const Case cases[] = {
        {"7 hours in blocks of 3: 3 + 3 + 1", 7, 3, 0, 3, 3},
        {"11 hours with exactly three double days, at most 3 a day", 11, 1, 3, 3, 3},
    };
    const std::size_t teacher = f.teacher("Neu");
    const std::size_t c7 = f.klasse("7a", 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t u = addLeadUnit(teacher, c7, std::string("N") + std::to_string(c.hours), c.hours);
        TEinheit& e = *p.Einheiten[u];
        e.Blockgroesse = static_cast<std::uint8_t>(c.block);
        e.MinDoppelstunden = static_cast<std::uint8_t>(c.minDoubles);
        e.MaxDoppelstunden = static_cast<std::uint8_t>(c.maxDoubles);
        e.MaxProTag = static_cast<std::uint8_t>(c.perDay);
        RecountAllHours(p);
        ASSERT_TRUE(build(2));
        {
            TAutomatikLauf run(pool);
            run.StartRun(kErsterStart);
            EXPECT_EQ(run.State(), automatik::Komplett);
            EXPECT_TRUE(run.LastCompletion().leftovers.empty()) << DescribeCompletion(p, run.LastCompletion()).back();
        }
        EXPECT_EQ(e.Verplant, c.hours);
        UnitBlockCheck week;
        EXPECT_TRUE(CheckUnitBlocks(p, u, week)) << week.daysWithSeveralHours << " days with several hours";
        EXPECT_LE(week.mostHoursOnOneDay, c.perDay);
        expectCompleteWithoutGapsOrBrokenRules();
        pool.TakeBackRun();
        pool.ClosePool();
        // The unit goes again, so that the next case starts from the school as it was.
        e.Wochenstunden = 0;
        RecountAllHours(p);
    }
}

// A search left with too few doubles for a unit does not call its result complete: the
// lessons that break the rule are left open and named.
TEST_F(SmallSchool, AResultWithTooFewDoublesIsNeverReportedComplete)
{
    tdaten2& p = f.plan();
    const std::size_t teacher = f.teacher("Neu");
    const std::size_t c7 = f.klasse("7a", 7);
    const std::size_t u = addLeadUnit(teacher, c7, "N", 6);
    TEinheit& e = *p.Einheiten[u];
    e.MinDoppelstunden = 3;
    e.MaxDoppelstunden = 3;
    e.MaxProTag = 2;
    // Only Monday and Tuesday have periods the teacher may teach: two doubles at most.
    for (std::size_t s = 1; s <= p.SlotZahl; ++s)
        if (p.SlotTag[s] > 2)
            p.Lehrer[teacher]->Plan[s] = kEintragBlockiert;
    RecountAllHours(p);
    TAuswahlMenge units;
    IncludeSetMember(u, units);
    CompletionSettings settings;
    settings.tests = CompletionTests(AutomaticRulesOf(programState()));
    settings.seconds = 2;
    settings.keepInPlan = true;
    const CompletionResult result = SearchCompletion(p, units, settings);
    EXPECT_LT(result.placedHours, result.openHours);
    ASSERT_EQ(result.leftovers.size(), 1u);
    EXPECT_EQ(result.leftovers[0].unit, u);
    EXPECT_EQ(result.placedHours + result.leftovers[0].hours, 6);
    // What it placed breaks no rule where it stands.
    const plantool::PlacedPlanReport report = plantool::CheckPlacedPlan(p);
    EXPECT_TRUE(report.problems.empty()) << plantool::FormatPlacedPlanReport(p, report);
}

// A unit kept off its last slots only by its own day rules is not told that other lessons of
// the pool stand in its way: its rules do.
TEST_F(SmallSchool, AUnitKeptOffOnlyByItsOwnDayRulesIsToldItsRules)
{
    tdaten2& p = f.plan();
    const std::size_t u = addLeadUnit(f.teacher("Neu"), f.klasse("7a", 7), "N", 6);
    TEinheit& e = *p.Einheiten[u];
    e.MaxProTag = 1; // six hours, one a day, five days
    RecountAllHours(p);
    TAuswahlMenge units;
    IncludeSetMember(u, units);
    CompletionSettings settings;
    settings.tests = CompletionTests(AutomaticRulesOf(programState()));
    settings.seconds = 0.5;
    const CompletionResult result = SearchCompletion(p, units, settings);
    ASSERT_EQ(result.leftovers.size(), 1u);
    EXPECT_EQ(result.leftovers[0].hours, 1);
    const std::string& reason = result.leftovers[0].reason;
    EXPECT_EQ(reason.find("im Weg"), std::string::npos) << reason;
    EXPECT_NE(reason.find("verletzt sie Regeln (zu viele Stunden am Tag"), std::string::npos) << reason;
}

// Teachers who need free days keep them: the run finds a plan with that many days without
// their lessons.
TEST_F(SmallSchool, TeachersKeepTheFreeDaysTheyNeed)
{
    tdaten2& p = f.plan();
    for (int needed : {1, 2}) {
        SCOPED_TRACE(needed);
        // Dre teaches six hours, each unit at most one hour a day.
        std::size_t dre = 0;
        for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
            if (p.Lehrer[t]->Kuerzel.str() == "Dre")
                dre = t;
        ASSERT_NE(dre, 0u);
        p.Lehrer[dre]->FreieTage = static_cast<std::uint8_t>(needed);
        ASSERT_TRUE(build(2));
        {
            TAutomatikLauf run(pool);
            run.StartRun(kErsterStart);
            EXPECT_EQ(run.State(), automatik::Komplett);
        }
        int freeDays = 0;
        for (std::size_t d = 1; d <= 5; ++d) {
            bool teaches = false;
            for (int per = 1; per <= 8; ++per)
                teaches = teaches || p.Lehrer[dre]->Plan[f.slot(static_cast<int>(d), per)] > 0;
            freeDays += !teaches;
        }
        EXPECT_GE(freeDays, needed);
        // Placing never found the free days lost, so it reported no pool problem of them.
        TAuswahlMenge days;
        EXPECT_NE(CheckTeacherFreeDays(p, dre, days), 2);
        expectCompleteWithoutGapsOrBrokenRules();
        pool.TakeBackRun();
        pool.ClosePool();
    }
}

// Complete early, the search stops at once; asked for better plans, it moves lessons while
// the teachers' ratings fall, and the result stays complete, clean and without gaps.
TEST_F(SmallSchool, AskedForBetterPlansTheRestOfTheTimeLowersTheTeachersRatings)
{
    tdaten2& p = f.plan();
    TAuswahlMenge units;
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
        IncludeSetMember(u, units);
    CompletionSettings settings;
    settings.tests = CompletionTests(AutomaticRulesOf(programState()));
    settings.seconds = 1;
    settings.keepInPlan = true;
    const CompletionResult plain = SearchCompletion(p, units, settings);
    EXPECT_FALSE(plain.improved);
    EXPECT_LT(plain.seconds, 0.9);
    long rating = 0;
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
        rating += EvaluateTeacherPlan(p, t, programState().Settings);
    for (const CompletionPlacement& placement : plain.placements)
        TakeOutCompletionPlacement(p, placement);

    settings.improveTeacherPlans = true;
    const CompletionResult better = SearchCompletion(p, units, settings);
    ASSERT_TRUE(better.improved);
    EXPECT_EQ(better.ratingBefore, rating) << "the same seed finds the same plan first";
    EXPECT_LT(better.ratingAfter, better.ratingBefore);
    long after = 0;
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
        after += EvaluateTeacherPlan(p, t, programState().Settings);
    EXPECT_EQ(after, better.ratingAfter);
    EXPECT_EQ(DescribeCompletion(p, better)[1], "Bewertung der Lehrerpl\xE4ne (Summe, kleiner ist besser): " +
                                                    std::to_string(better.ratingBefore) + " vor, " +
                                                    std::to_string(better.ratingAfter) + " nach der Verbesserung");
    expectCompleteWithoutGapsOrBrokenRules();
}

// The generated Gymnasium with every placement taken out: more lessons than the step stack
// has levels. The run completes it, keeps the newest levels and commits the oldest.
TEST_F(PoolTest, ASchoolLargerThanTheStepStackIsCompletedAndTheStackKeepsItsNewestLevels)
{
    const std::filesystem::path file = std::filesystem::path(testing_support::sourceDir()) / "bench" / "automatic" / "Gymnasium.BAL";
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    testing_support::TempDir dir;
    const std::filesystem::path empty = CopyPlanFile(file, dir.path(), true);
    auto plan = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanFile(*plan, empty, &messages));
    RecountAllHours(*plan);
    ASSERT_GT(plan->EinheitenZahl, kMaxStufen);
    TAuswahlMenge units;
    int open = 0;
    for (std::size_t u = 1; u <= plan->LeiteinheitenZahl; ++u)
        if (!IsPseudoUnit(*plan, u) && (plan->Klassen[plan->Einheiten[u]->Klasse]->Klassenflags & 0x8000) == 0) {
            IncludeSetMember(u, units);
            open += plan->Einheiten[u]->Wochenstunden - plan->Einheiten[u]->Verplant;
        }
    bool problems = false;
    ASSERT_TRUE(pool.BuildPool(*plan, units, problems, placementServices().PoolOptionen, 2, TAuswahlMenge{}, AutomaticRulesOf(programState())));
    pool.ClearCounters();
    const auto atStart = testing_support::CopyOf(*plan);
    {
        TAutomatikLauf run(pool);
        run.StartRun(kErsterStart);
        EXPECT_EQ(run.State(), automatik::Komplett);
        EXPECT_EQ(run.LastCompletion().placedHours, open);
    }
    EXPECT_GT(pool.StepCount(), kMaxStufen);
    EXPECT_EQ(pool.StackDepth(), kMaxStufen);
    std::int32_t left = -1;
    pool.CountOpenPoolUnits(left);
    EXPECT_EQ(left, 0);
    // The top level is the last placement of the run.
    const TStufe& top = pool.StackEntry(kMaxStufen);
    EXPECT_GT(top.Einheit, 0);
    EXPECT_TRUE(IsUnitPlacedAt(*plan, static_cast<std::size_t>(top.Einheit), top.Slot));
    // The undo ring no longer reaches the run's start; taking the run back still gives the plan
    // it started from, committed levels and all.
    pool.TakeBackRun();
    EXPECT_EQ(pool.StackDepth(), 0);
    EXPECT_EQ(testing_support::SlotDifferences(*plan, *atStart), "");
    pool.CountOpenPoolUnits(left);
    EXPECT_EQ(left, open);
    pool.ClosePool();
    FreePlanData(*plan);
}

} // namespace

namespace {

// The days on which the unit's ring stands (index = day).
std::vector<bool> DaysOfUnit(const tdaten2& p, std::size_t unit)
{
    std::vector<bool> days(kMaxTage + 2, false);
    for (std::size_t s = 1; s <= p.SlotZahl; ++s)
        if (IsUnitPlacedAt(p, unit, s))
            days[p.SlotTag[s]] = true;
    return days;
}

} // namespace

TEST_F(SmallSchool, TheSearchWeighsNeighbouringDaysAndTheTeachersDailyMaximum)
{
    tdaten2& p = f.plan();
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
        p.Lehrer[t]->MaxStundenProTag = 4;
    TAuswahlMenge units;
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
        IncludeSetMember(u, units);
    const std::size_t days = p.TageZahl;
    // Over five seeds: two-hour units on neighbouring days (across the weekend too), and
    // teacher days above the maximum. Without weighing them the search gives eighteen of
    // the first; the moves and exchanges once it is complete (with two thirds of the placing's work,
    // little on so small a school) leave one or two.
    int neighbours = 0;
    int aboveMaximum = 0;
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        CompletionSettings settings;
        settings.tests = CompletionTests(AutomaticRulesOf(programState()));
        settings.seed = seed;
        settings.keepInPlan = true;
        const CompletionResult result = SearchCompletion(p, units, settings);
        ASSERT_EQ(result.placedHours, result.openHours);
        EXPECT_EQ(result.gaps, 0);
        for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u) {
            if (p.Einheiten[u]->Wochenstunden != 2)
                continue;
            const std::vector<bool> on = DaysOfUnit(p, u);
            for (std::size_t d = 1; d <= days; ++d)
                neighbours += on[d] && on[d == days ? 1 : d + 1];
        }
        for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
            for (std::size_t d = 1; d <= days; ++d) {
                int lessons = 0;
                for (std::size_t s = 1; s <= p.SlotZahl; ++s)
                    lessons += p.SlotTag[s] == d && p.Lehrer[t]->Plan[s] > 0;
                aboveMaximum += lessons > 4;
            }
        for (auto it = result.placements.rbegin(); it != result.placements.rend(); ++it)
            TakeOutCompletionPlacement(p, *it);
    }
    EXPECT_LE(neighbours, 2);
    EXPECT_EQ(aboveMaximum, 0);
}

// A two-hour unit placed on Monday and Tuesday stands on neighbouring days; its teacher's only
// other lesson is on Thursday, and Thursday period 6 is the one other slot it may take. With the
// teacher's lesson in period 1 the move opens four free periods, which his rating (heavy gap
// weights) weighs more than the finding: refused. With it in period 8, after the lunch break,
// no free period of his morning or afternoon opens: taken. The placing alone, which counts the
// break as a gap, leaves both cases on Monday and Tuesday.
TEST_F(SmallSchool, AFindingsMoveThatOpensFreePeriodsIsRefusedAndOneThatOpensNoneIsTaken)
{
    tdaten2& p = f.plan();
    const std::size_t tes = f.teacher("Tes");
    TLehrer& teacher = *p.Lehrer[tes];
    teacher.Flags = static_cast<std::uint16_t>(teacher.Flags & ~0x1u);
    teacher.Lueckengewicht = 20;
    teacher.Doppellueckengewicht = -20;
    teacher.Zusatzgewicht = 0;
    teacher.Blockgewicht = teacher.Verteilungsgewicht = 0;
    teacher.Fruehgewicht = teacher.Spaetgewicht = 0;
    teacher.MaxHohlstunden = 20;
    teacher.MaxStundenProTag = 0;
    const std::size_t pair = addLeadUnit(tes, f.klasse("7a", 7), "Ch", 2);
    const std::size_t other = addLeadUnit(tes, f.klasse("8a", 8), "Ph", 1);
    RecountAllHours(p);
    const std::size_t thursday6 = f.slot(4, 6);
    // Every slot but these is forbidden to the unit.
    const auto only = [&](std::size_t unit, std::vector<std::size_t> allowed) {
        CompletionSettings settings;
        settings.tests = CompletionTests(AutomaticRulesOf(programState()));
        settings.keepInPlan = true;
        for (std::size_t s = 1; s <= p.SlotZahl; ++s)
            if (std::find(allowed.begin(), allowed.end(), s) == allowed.end())
                settings.forbidden.emplace_back(static_cast<std::uint16_t>(unit), static_cast<std::uint8_t>(s));
        TAuswahlMenge units;
        IncludeSetMember(unit, units);
        return std::make_pair(settings, units);
    };
    for (const auto& [otherPeriod, moved] : std::vector<std::pair<int, bool>>{{1, false}, {8, true}}) {
        SCOPED_TRACE(otherPeriod);
        // The teacher's Thursday lesson, placed before the search.
        auto [fixedSettings, fixedUnits] = only(other, {f.slot(4, otherPeriod)});
        const CompletionResult fixed = SearchCompletion(p, fixedUnits, fixedSettings);
        ASSERT_EQ(fixed.placedHours, 1);
        auto [settings, units] = only(pair, {f.slot(1, 1), f.slot(2, 1), thursday6});
        const CompletionResult result = SearchCompletion(p, units, settings);
        ASSERT_EQ(result.placedHours, 2);
        const std::vector<bool> on = DaysOfUnit(p, pair);
        EXPECT_EQ(on[4], moved);
        EXPECT_EQ(on[1] && on[2], !moved);
        EXPECT_EQ(IsUnitPlacedAt(p, pair, thursday6), moved);
        for (auto it = result.placements.rbegin(); it != result.placements.rend(); ++it)
            TakeOutCompletionPlacement(p, *it);
        for (auto it = fixed.placements.rbegin(); it != fixed.placements.rend(); ++it)
            TakeOutCompletionPlacement(p, *it);
    }
}

// Two teachers with one lesson each in class 7a, which takes them on Monday in periods 4 and 5
// (no other slot is allowed), and one lesson each placed before: Ann's in period 1, Ben's in
// period 2. With Ben's lesson first Ann has three free periods and Ben one; the exchange gives
// them two each, as many in all and with the same ratings (every period of a run weighs alike),
// so only the part that relieves the teacher with the most takes it. Over seeds the placing
// starts both ways; each ends with Ann in period 4.
TEST_F(SmallSchool, TheTeacherWithTheMostFreePeriodsGivesOneToAnotherWithNoneMoreInAll)
{
    tdaten2& p = f.plan();
    const std::size_t ann = f.teacher("Ann");
    const std::size_t ben = f.teacher("Ben");
    for (std::size_t t : {ann, ben}) {
        TLehrer& teacher = *p.Lehrer[t];
        teacher.Flags = static_cast<std::uint16_t>(teacher.Flags & ~0x1u);
        teacher.Lueckengewicht = 5;
        teacher.Doppellueckengewicht = teacher.Zusatzgewicht = 0;
        teacher.Blockgewicht = teacher.Verteilungsgewicht = 0;
        teacher.Fruehgewicht = teacher.Spaetgewicht = 0;
        teacher.MaxHohlstunden = 20;
        teacher.MaxStundenProTag = 0;
    }
    const std::size_t c7a = f.klasse("7a", 7);
    const std::size_t c8a = f.klasse("8a", 8);
    const std::size_t c9a = f.klasse("9a", 9);
    addLeadUnit(ann, c8a, "Ch", 1);
    addLeadUnit(ben, c9a, "Ph", 1);
    addLeadUnit(ann, c7a, "Mu", 1);
    addLeadUnit(ben, c7a, "Re", 1);
    RecountAllHours(p);
    const auto unitOf = [&](std::size_t teacher, std::size_t klasse) {
        for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
            if (p.Einheiten[u]->Lehrer == teacher && p.Einheiten[u]->Klasse == klasse)
                return u;
        ADD_FAILURE() << "no unit";
        return std::size_t{0};
    };
    const std::size_t annBefore = unitOf(ann, c8a);
    const std::size_t benBefore = unitOf(ben, c9a);
    const std::size_t annHere = unitOf(ann, c7a);
    const std::size_t benHere = unitOf(ben, c7a);
    // The units on the slots given, every other slot forbidden.
    const auto search = [&](const std::vector<std::pair<std::size_t, std::vector<std::size_t>>>& allowed, std::uint64_t seed) {
        CompletionSettings settings;
        settings.tests = CompletionTests(AutomaticRulesOf(programState()));
        settings.keepInPlan = true;
        settings.seed = seed;
        TAuswahlMenge units;
        for (const auto& [unit, slots] : allowed) {
            IncludeSetMember(unit, units);
            for (std::size_t s = 1; s <= p.SlotZahl; ++s)
                if (std::find(slots.begin(), slots.end(), s) == slots.end())
                    settings.forbidden.emplace_back(static_cast<std::uint16_t>(unit), static_cast<std::uint8_t>(s));
        }
        return SearchCompletion(p, units, settings);
    };
    const CompletionResult before = search({{annBefore, {f.slot(1, 1)}}, {benBefore, {f.slot(1, 2)}}}, 1);
    ASSERT_EQ(before.placedHours, 2);
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        const CompletionResult result = search({{annHere, {f.slot(1, 4), f.slot(1, 5)}}, {benHere, {f.slot(1, 4), f.slot(1, 5)}}}, seed);
        ASSERT_EQ(result.placedHours, 2);
        EXPECT_TRUE(IsUnitPlacedAt(p, annHere, f.slot(1, 4)));
        EXPECT_TRUE(IsUnitPlacedAt(p, benHere, f.slot(1, 5)));
        for (auto it = result.placements.rbegin(); it != result.placements.rend(); ++it)
            TakeOutCompletionPlacement(p, *it);
    }
}

namespace {

// The plan tests' findings as the improving weighs them: every teacher's and every ring's.
long FindingsCost(const tdaten2& p)
{
    const ProgramSettings& settings = programState().Settings;
    const RatingFindings findings(p, settings, settings.ZweiTage >= 5 ? RatingFindings::kFinding : RatingFindings::kFinding / 4);
    long cost = 0;
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
        cost += findings.teacherCost(t);
    for (std::size_t ring : findings.rings())
        cost += findings.ringCost(ring, true);
    return cost;
}

} // namespace

// Where no step ends a finding more, the improving takes sideways steps that may cost a little
// more; when the findings' work ends above the lightest plan it saw, that plan comes back before
// the free periods are closed. The progress report, held a little each time, sees the plan after
// every step, and once more as the findings' work ends. Dre needs a free day: with seed 1 the
// findings' work ends heavier than its lightest plan.
TEST_F(SmallSchool, TheFindingsWorkEndsOnTheLightestPlanItSaw)
{
    tdaten2& p = f.plan();
    for (std::size_t t = 1; t <= p.LehrerZahl; ++t)
        if (p.Lehrer[t]->Kuerzel.str() == "Dre")
            p.Lehrer[t]->FreieTage = 1;
    TAuswahlMenge units;
    for (std::size_t u = 1; u <= p.LeiteinheitenZahl; ++u)
        IncludeSetMember(u, units);
    int endedHeavier = 0;
    for (std::uint64_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        CompletionSettings settings;
        settings.tests = CompletionTests(AutomaticRulesOf(programState()));
        settings.seed = seed;
        settings.keepInPlan = true;
        settings.progressInterval = std::chrono::milliseconds(1);
        long lightest = -1; // of the complete plans the findings' work went through
        long last = -1;
        long atEnd = -1;    // the plan the findings' work ends with
        settings.progress = [&](const CompletionProgress& now) {
            if (now.closingFreePeriods) {
                if (atEnd < 0)
                    atEnd = FindingsCost(p);
            } else if (atEnd < 0 && now.placedHours == now.openHours && now.gaps == 0) {
                last = FindingsCost(p);
                lightest = lightest < 0 ? last : std::min(lightest, last);
                std::this_thread::sleep_for(std::chrono::microseconds(1100));
            }
            return true;
        };
        const CompletionResult result = SearchCompletion(p, units, settings);
        ASSERT_EQ(result.placedHours, result.openHours);
        ASSERT_GE(lightest, 0);
        ASSERT_GE(atEnd, 0) << "the findings' work never ended";
        EXPECT_EQ(atEnd, lightest);
        endedHeavier += last > lightest;
        for (auto it = result.placements.rbegin(); it != result.placements.rend(); ++it)
            TakeOutCompletionPlacement(p, *it);
    }
    EXPECT_GT(endedHeavier, 0) << "no run ended its findings' work above its lightest plan";
}
