/*
 * Checks the logic behind the lists of the main plan: urgent units, bottlenecks, the analysis of a
 * unit at a slot, swaps, pupils and captions. For urgent units and bottlenecks, a Find function
 * computes entries with a value and a Lines function turns them into text, colour and a tag that
 * leads back to the unit or slot; other functions return lines or text directly. Tests that place
 * lessons first create the units, then order them and set the current plan, because ordering may
 * renumber units. The last test runs several of these functions on the example school.
 */
#include "plannerui/main_plan_lists_logic.h"

#include "placement/placement_services.h"
#include "placement/plan_commands.h"

#include "planfile/plan_loading.h"

#include "plandata/coupling_rings.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "coupled_plan_fixture.h"
#include "support/scripted_dialogs.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace korva;
using namespace korva::mainplan;
using testing_support::CoupledPlan;

namespace {

// Global state is reset before and after each test, since a leftover setting could change the next
// one's results. Tests create classes, teachers and units through cp, call ready() once and only
// then place lessons.
class ListsTest : public ::testing::Test {
protected:
    ListsTest()
    {
        ResetProgramState();
        ResetPlacementServices();
        programState().Settings = ProgramSettings{};
        FillSet(all);
    }
    ~ListsTest() override
    {
        // cp is destroyed after this body has run, so the global pointer is cleared while the plan
        // still exists.
        programState().AktuellerPlan = nullptr;
        ResetProgramState();
        ResetPlacementServices();
        programState().Settings = ProgramSettings{};
    }
    // Call it after the last couple() and givePupils() and before the first place(). Ordering may
    // give units new numbers while the tests go on using the old ones, so uncoupled units are
    // created before coupled ones.
    void ready()
    {
        ReorderUnitsByCoupling(plan());
        programState().AktuellerPlan = &plan();
    }
    tdaten2& plan() { return cp.plan(); }
    std::size_t slot(int day, int period) const { return cp.slot(day, period); }
    void place(std::size_t unit, std::size_t s)
    {
        ASSERT_TRUE(PlaceEntryFromList(plan(), 1, plan().unit(unit)->Klasse, static_cast<std::int32_t>(unit), s, false));
    }
    // -1 bars a slot and 0 frees it, so a test can lock all slots and then open single periods by
    // hand.
    void lockTeacher(std::size_t teacher)
    {
        for (std::size_t s = 1; s <= plan().SlotZahl; ++s)
            plan().teacher(teacher)->Plan[s] = -1;
    }
    void givePupils(std::size_t unit, std::initializer_list<std::size_t> pupils)
    {
        // After append the counter is the number of the new list, and that number is what the unit
        // stores to refer to it.
        TPersonenliste* list = plan().Personenlisten.append(plan().PersonenlistenZahl);
        ASSERT_NE(list, nullptr);
        list->Art = 1;
        for (std::size_t p : pupils)
            IncludeSetMember(p, list->Menge);
        plan().unit(unit)->Schuelerliste = plan().PersonenlistenZahl;
    }
    std::vector<std::string> texts(const std::vector<ListLine>& lines)
    {
        std::vector<std::string> t;
        for (const ListLine& l : lines)
            t.push_back(l.text);
        return t;
    }

    testing_support::ScriptedDialogs dialogs;
    CoupledPlan cp;
    // With its members filled in, it serves as the filter that leaves nothing out.
    TAuswahlMenge all;
};

TEST_F(ListsTest, AmongEqualUrgenciesTheFirstUnitsInNumberOrderAreListed)
{
    const std::size_t ma = cp.subject("Ma");
    std::vector<std::size_t> units;
    // Each unit has its own class and teacher, so none gets in another's way and the twelve are
    // equally urgent. The limit of 8 must then keep the lowest numbers.
    for (int i = 0; i < 12; ++i) {
        const std::string n = std::to_string(i + 1);
        const std::size_t teacher = cp.teacher("L" + n);
        units.push_back(cp.unit(teacher, cp.klasse("K" + n), ma, 2));
        // Two hours and the teacher free only in the first period of Monday and Tuesday:
        // hard to place, all alike.
        lockTeacher(teacher);
        plan().teacher(teacher)->Plan[slot(1, 1)] = 0;
        plan().teacher(teacher)->Plan[slot(2, 1)] = 0;
    }
    ready();
    const auto entries = FindUrgentUnits(plan(), 8, all, all);
    ASSERT_EQ(entries.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(entries[i].unit, static_cast<int>(units[i]));
    EXPECT_EQ(entries[0].value, entries[7].value);

    // The filters leave units out.
    TAuswahlMenge classes;
    // Unit twelve fell outside the first eight. That it turns up here shows that the filter works
    // before the limit does.
    IncludeSetMember(plan().unit(units[11])->Klasse, classes);
    const auto filtered = FindUrgentUnits(plan(), 8, classes, all);
    ASSERT_EQ(filtered.size(), 1u);
    EXPECT_EQ(filtered[0].unit, static_cast<int>(units[11]));
}

// A teacher locked in every slot leaves the unit without a place, which gives a value of 10000 or
// more. The easy unit is dropped altogether instead of being listed last, so one entry remains
// although the limit is 8.
TEST_F(ListsTest, AUnitThatFitsNowhereIsMostUrgentAndRed)
{
    const std::size_t ma = cp.subject("Ma");
    const std::size_t k = cp.klasse("5a");
    const std::size_t easy = cp.unit(cp.teacher("Mei"), k, ma, 1);
    const std::size_t busy = cp.teacher("Sch");
    const std::size_t stuck = cp.unit(busy, k, ma, 1);
    lockTeacher(busy);
    ready();
    const auto entries = FindUrgentUnits(plan(), 8, all, all);
    // A unit that fits anywhere has nothing urgent about it and is left out.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].unit, static_cast<int>(stuck));
    EXPECT_NE(entries[0].unit, static_cast<int>(easy));
    const auto lines = UrgentLines(plan(), entries);
    ASSERT_GE(entries[0].value, 10000);
    EXPECT_EQ(lines[0].textColor, kRed);
    EXPECT_EQ(lines[0].tag, static_cast<int>(stuck));
    EXPECT_NE(lines[0].text.find("  1  (" + std::to_string(entries[0].value) + ")"), std::string::npos) << lines[0].text;
}

// The value falls as possibilities rise: no fitting unit gives 8, one gives 7. With a limit of 4
// the list is filled by slots of value 8, so periods 1 and 2 of Monday do not appear in it.
TEST_F(ListsTest, BottlenecksListFreeClassSlotsWithFewPossibilities)
{
    const std::size_t ma = cp.subject("Ma");
    const std::size_t k5a = cp.klasse("5a");
    const std::size_t mei = cp.teacher("Mei");
    const std::size_t sch = cp.teacher("Sch");
    cp.unit(mei, k5a, ma, 1);
    cp.unit(sch, k5a, ma, 1);
    // Mei may only teach on Monday morning's first two periods, Sch never.
    lockTeacher(mei);
    plan().teacher(mei)->Plan[slot(1, 1)] = 0;
    plan().teacher(mei)->Plan[slot(1, 2)] = 0;
    lockTeacher(sch);
    ready();
    const auto entries = FindBottlenecks(plan(), 4, all, all, programState().SetzTests);
    ASSERT_EQ(entries.size(), 4u);
    // Nothing can go to most slots (value 8, red, shown first); Monday 1 and 2 have one each.
    for (const BottleneckEntry& e : entries) {
        EXPECT_EQ(e.value, 8);
        EXPECT_NE(e.slot, static_cast<int>(slot(1, 1)));
    }
    const auto lines = BottleneckLines(plan(), entries);
    EXPECT_EQ(lines[0].textColor, kRed);
    // Class and slot share one number: class 1 and slot 3 give 1 * 200 + 3 = 203. This stays
    // unambiguous as long as slot numbers are below 200.
    EXPECT_EQ(lines[0].tag, static_cast<int>(k5a) * 200 + entries[0].slot);
    EXPECT_EQ(lines[0].text.substr(0, 4), "5a  ");
    EXPECT_NE(lines[0].text.find("(0 Mgl.)"), std::string::npos) << lines[0].text;

    // A high limit, so that entries of value 7 come into the list as well.
    const auto every = FindBottlenecks(plan(), 200, all, all, programState().SetzTests);
    auto find = [&](std::size_t s) {
        for (const BottleneckEntry& e : every)
            if (e.slot == static_cast<int>(s))
                return e.value;
        return -1;
    };
    EXPECT_EQ(find(slot(1, 1)), 7);
    // Afternoon slots do not count.
    EXPECT_EQ(find(slot(1, 8)), -1);
}

TEST_F(ListsTest, ASlotWithManyPossibilitiesIsNoBottleneck)
{
    const std::size_t ma = cp.subject("Ma");
    const std::size_t k5a = cp.klasse("5a");
    // Nine units of nine free teachers can all go into the same slot of 5a. With that many
    // possibilities a slot is not listed, even though the class has nothing in it.
    for (int i = 0; i < 9; ++i)
        cp.unit(cp.teacher("L" + std::to_string(i)), k5a, ma, 1);
    ready();
    EXPECT_TRUE(FindBottlenecks(plan(), 8, all, all, programState().SetzTests).empty());
}

TEST_F(ListsTest, TheAnalysisNamesWhatStandsInTheWay)
{
    const std::size_t ma = cp.subject("Ma");
    const std::size_t k5a = cp.klasse("5a");
    const std::size_t k5b = cp.klasse("5b");
    const std::size_t mei = cp.teacher("Mei");
    // Two hours, of which one is placed below, so the unit still has an hour open when it is
    // analysed and offered.
    const std::size_t a = cp.unit(mei, k5a, ma, 2);
    const std::size_t b = cp.unit(mei, k5b, ma, 1);
    ready();
    place(a, slot(1, 1));
    place(b, slot(2, 1));
    // Bits 0 and 1 are switched on here on top of the default tests; the call on the example
    // school does the same.
    const std::uint32_t tests = programState().SetzTests | 3u;
    // Each of these cases gives a single line and no conflict list: no unit, slot number 0, and a
    // slot that already holds the unit itself.
    struct Case {
        int unit;
        std::size_t at;
        std::vector<std::string> lines;
    } cases[] = {
        {0, slot(1, 1), {"Keine aktive Einheit"}},
        {static_cast<int>(a), 0, {"Keine verplanbare Stunde"}},
        {static_cast<int>(a), slot(1, 1), {"Gleiche Einheit"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texts(AnalyseUnitAtSlot(plan(), c.unit, static_cast<int>(c.at), 1, static_cast<int>(k5a), tests)),
                  c.lines)
            << c.unit << " at " << c.at;

    // Mei teaches 5b then: the teacher is named.
    const auto lines = AnalyseUnitAtSlot(plan(), static_cast<int>(a), static_cast<int>(slot(2, 1)), 1,
                                         static_cast<int>(k5a), tests);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1].text.substr(0, 16), "--  Konflikte:  ");
    EXPECT_EQ(lines[1].frame, kRed);
    bool named = false;
    for (const ListLine& l : lines)
        named = named || l.text == "Mei  nicht verf\xFC" "gbar ";
    EXPECT_TRUE(named) << testing::PrintToString(texts(lines));
    // An open class pool that keeps the slot from the unit adds the last line.
    struct SplitPool : PlanGridPool {
        // Answers yes for every pair, so the result must gain exactly one line over the call
        // without a pool.
        bool IsCombinatorialProblem(int, int) const override { return true; }
    } split;
    const auto withPool = AnalyseUnitAtSlot(plan(), static_cast<int>(a), static_cast<int>(slot(2, 1)), 1,
                                            static_cast<int>(k5a), tests, &split);
    EXPECT_EQ(withPool.size(), lines.size() + 1);
    EXPECT_EQ(withPool.back().text, "Kombinatorisches Problem");

    // The free slot offers the unit with its figures.
    const auto available = UnitsAvailableAtSlot(plan(), static_cast<int>(slot(3, 1)), true, static_cast<int>(k5a), 0,
                                                 programState().SetzTests);
    // Two heading lines and one line for unit a. Mei's other unit belongs to 5b and has its only
    // hour placed, so it is not offered.
    ASSERT_EQ(available.size(), 3u) << testing::PrintToString(texts(available));
    EXPECT_EQ(available[0].text, "======================");
    EXPECT_EQ(available[1].frame, kBlue);
    EXPECT_NE(available[2].text.find("   LBw:"), std::string::npos);
    EXPECT_NE(available[2].text.find("   UeBw:"), std::string::npos);
    EXPECT_EQ(available[2].tag, static_cast<int>(a));
    // Where Mei is busy nothing is offered.
    EXPECT_EQ(UnitsAvailableAtSlot(plan(), static_cast<int>(slot(2, 1)), true, static_cast<int>(k5a), 0, programState().SetzTests).size(),
              2u);
}

TEST_F(ListsTest, SwapPossibilitiesReadTheClassPlan)
{
    const std::size_t ma = cp.subject("Ma");
    const std::size_t k5a = cp.klasse("5a");
    const std::size_t mei = cp.teacher("Mei");
    const std::size_t a = cp.unit(mei, k5a, ma, 1);
    ready();
    place(a, slot(1, 2));
    plan().schoolClass(k5a)->Plan[slot(1, 3)] = -1;
    TSlotSet set;
    // Period 1 is empty and reads LEER with tag 0; period 2 holds Mei's lesson and carries teacher
    // * 200 + slot, where the bottleneck tags carry the class.
    for (std::size_t s : {slot(1, 1), slot(1, 2), slot(1, 3)})
        IncludeSetMember(s, set);
    const auto lines = SwapPossibilityLines(plan(), static_cast<int>(k5a), set);
    ASSERT_EQ(lines.size(), 2u); // the locked slot gives no line
    EXPECT_EQ(lines[0].text.substr(lines[0].text.size() - 6), ": LEER");
    EXPECT_EQ(lines[0].tag, 0);
    EXPECT_EQ(lines[1].tag, static_cast<int>(mei) * 200 + static_cast<int>(slot(1, 2)));
}

TEST_F(ListsTest, CourseSwapsRefuseWhatTheyCannotCheck)
{
    const std::size_t ma = cp.subject("Ma");
    const std::size_t k7 = cp.klasse("7", 7);
    const std::size_t q11 = cp.klasse("Q11", 11);
    plan().schoolClass(q11)->Klassenflags |= 0x80;
    const std::size_t mei = cp.teacher("Mei");
    const std::size_t lower = cp.unit(mei, k7, ma, 1);
    const std::size_t course = cp.unit(mei, q11, ma, 1);
    ready();
    place(lower, slot(1, 1));
    place(course, slot(1, 2));
    // Three refusals are tried in turn: a slot where the teacher has no lesson, a lesson of a
    // class outside the upper school, and a course without pupils, for which clashes cannot be
    // checked.
    EXPECT_EQ(FindCourseSwaps(plan(), static_cast<int>(mei), static_cast<int>(slot(1, 3)), programState().SetzTests).message,
              "Keine Unterrichtseinheit");
    EXPECT_EQ(FindCourseSwaps(plan(), static_cast<int>(mei), static_cast<int>(slot(1, 1)), programState().SetzTests).message,
              "Nur f\xFCr Oberstufe");
    // The literal is cut after some escapes because a hex escape takes in every hex digit behind
    // it: the b and e of "berpr" would otherwise count as part of the character code.
    EXPECT_EQ(FindCourseSwaps(plan(), static_cast<int>(mei), static_cast<int>(slot(1, 2)), programState().SetzTests).message,
              "Es sind keine Sch\xFCler eingetragen!\rDeshalb ist keine \xDC" "berpr\xFC" "fung m\xF6glich!");
}

// Two course rails of one upper-school class: Mei's course (with Bau's) on Monday 1, Sch's and
// Kra's courses on Monday 2. A course of the second rail can change places with Mei's course when
// no pupil would meet two lessons.
TEST_F(ListsTest, CourseSwapsKeepEveryPupilInOneLesson)
{
    // Pupil 1 is in Mei's course, 4 in Bau's and 3 in Sch's. With pupil 5 in Kra's course, Mei can
    // change with either: Kra beside Bau gives pupils 5 and 4, Sch beside Bau gives 3 and 4. With
    // pupil 4 in Kra's course, Kra beside Bau would give that pupil two lessons in one slot. The
    // expected list is then empty, so Sch is not offered either.
    struct Case {
        std::size_t kraPupil;
        std::vector<std::string> teachers;
    } cases[] = {{5, {"Kra", "Sch"}}, {4, {}}};
    for (const Case& c : cases) {
        // Each case gets a plan of its own, so no pupils or placements carry over. It ends with
        // the loop body, which is why the global pointer is cleared at the end of each pass.
        CoupledPlan local;
        const std::size_t ma = local.subject("Ma");
        const std::size_t q11 = local.klasse("Q11", 11);
        local.plan().schoolClass(q11)->Klassenflags |= 0x80;
        const std::size_t mei = local.teacher("Mei"), bau = local.teacher("Bau");
        const std::size_t sch = local.teacher("Sch"), kra = local.teacher("Kra");
        const std::size_t u = local.unit(mei, q11, ma, 1), w = local.unit(bau, q11, ma, 1);
        const std::size_t v = local.unit(sch, q11, ma, 1), x = local.unit(kra, q11, ma, 1);
        local.couple({u, w});
        local.couple({v, x});
        tdaten2& p = local.plan();
        auto pupils = [&](std::size_t unit, std::size_t pupil) {
            TPersonenliste* list = p.Personenlisten.append(p.PersonenlistenZahl);
            list->Art = 1;
            IncludeSetMember(pupil, list->Menge);
            p.unit(unit)->Schuelerliste = p.PersonenlistenZahl;
        };
        // Assigned before the units are ordered, while u, w, v and x still surely name these four
        // units.
        pupils(u, 1);
        pupils(w, 4);
        pupils(v, 3);
        pupils(x, c.kraPupil);
        ReorderUnitsByCoupling(p);
        programState().AktuellerPlan = &p;
        // Ordering may have renumbered the units, so they are looked up again by teacher. With one
        // unit per teacher the first hit is the right one; 0 means none was found.
        const auto lead = [&](std::size_t teacher) {
            for (std::size_t n = 1; n <= p.EinheitenZahl; ++n)
                if (p.unit(n)->Lehrer == teacher)
                    return n;
            return std::size_t{0};
        };
        // Placing one unit of a rail brings its partner along, so Bau's and Kra's courses need no
        // call of their own.
        ASSERT_TRUE(PlaceEntryFromList(p, 1, q11, static_cast<std::int32_t>(lead(mei)), local.slot(1, 1), false));
        ASSERT_TRUE(PlaceEntryFromList(p, 1, q11, static_cast<std::int32_t>(lead(sch)), local.slot(1, 2), false));
        const CourseSwapResult found =
            FindCourseSwaps(p, static_cast<int>(mei), static_cast<int>(local.slot(1, 1)), programState().SetzTests);
        EXPECT_EQ(found.message, "");
        EXPECT_EQ(found.swapSlot, static_cast<int>(local.slot(1, 1)));
        ASSERT_FALSE(found.lines.empty());
        EXPECT_EQ(found.lines[0].text.substr(0, 11), "Tauschmgl.:");
        std::vector<std::string> teachers;
        for (std::size_t i = 1; i < found.lines.size(); ++i) {
            const std::size_t t = static_cast<std::size_t>(found.lines[i].tag / 200);
            teachers.push_back(p.teacher(t)->Kuerzel.str());
            EXPECT_EQ(found.lines[i].tag % 200, static_cast<int>(local.slot(1, 2)));
        }
        std::sort(teachers.begin(), teachers.end());
        EXPECT_EQ(teachers, c.teachers) << "Kra's pupil " << c.kraPupil;
        EXPECT_FALSE(programState().Settings.Schuelerkoll) << "the setting is put back";
        programState().AktuellerPlan = nullptr;
    }
}

TEST_F(ListsTest, PupilsAreThoseOfTheUnitsWithTheUnitsOwnTeacher)
{
    const std::size_t ma = cp.subject("Ma");
    const std::size_t k5a = cp.klasse("5a");
    const std::size_t k5b = cp.klasse("5b");
    const std::size_t mei = cp.teacher("Mei");
    const std::size_t sch = cp.teacher("Sch");
    // The uncoupled unit first, so that ordering the units keeps every number.
    const std::size_t lonely = cp.unit(sch, k5a, ma, 1);
    const std::size_t a = cp.unit(mei, k5a, ma, 1);
    const std::size_t b = cp.unit(mei, k5b, ma, 1);
    const std::size_t c = cp.unit(sch, k5b, ma, 1);
    cp.couple({a, b, c});
    for (const char* name : {"Anna", "Ben", "Cem"}) {
        TSchueler* pupil = plan().Schueler.append(plan().SchuelerZahl);
        pupil->Name = name;
        pupil->Vorname = "X";
        pupil->Klasse = "5a";
    }
    givePupils(a, {1});
    givePupils(b, {2, 40});
    givePupils(c, {3});
    ready();
    // Units a and b belong to Mei and give pupils 1, 2 and 40; pupil 3 comes with Sch's unit c and
    // stays out although c is coupled too. Number 40 has no pupil record, yet it counts among the
    // three and gets a line without a name.
    const std::string text = PupilsOfUnitText(plan(), static_cast<int>(a));
    EXPECT_EQ(text, "3 Sch\xFCler:\r\r1:   Anna, X (5a)\r2:   Ben, X (5a)\r40: ") << text;
    EXPECT_EQ(PupilsOfUnitText(plan(), static_cast<int>(lonely)), " Es sind keine Sch\xFCler eingetragen.");
}

TEST_F(ListsTest, CaptionsAndTheCountOfTheLowerList)
{
    cp.klasse("Jahrgangsstufe12");
    EXPECT_EQ(PoolItemCaption(plan(), 1, false), "Jahrg Klassenpool anlegen"); // short names hold five
    EXPECT_EQ(PoolItemCaption(plan(), 1, false).size(), 25u);
    EXPECT_EQ(PoolItemCaption(plan(), 1, true), "Pool schlie\xDF" "en");
    // The count drops by one per call down to 4, where it stays and a message is returned with it.
    EXPECT_EQ(LowerCount(8).count, 7);
    EXPECT_EQ(LowerCount(5).count, 4);
    EXPECT_EQ(LowerCount(4).count, 4);
    EXPECT_EQ(LowerCount(4).message, "Minimaler Wert 4 ist erreicht!");
}

// The example school: every list fills with lines that name real units, classes and slots.
TEST(ExampleSchoolLists, EveryAnalysisFindsSomethingToSay)
{
    ResetProgramState();
    ResetPlacementServices();
    programState().Settings = ProgramSettings{};
    auto plan = std::make_unique<tdaten2>();
    ASSERT_TRUE(ReadPlanFile(*plan, std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL",
                             nullptr));
    programState().AktuellerPlan = plan.get();
    TAuswahlMenge all;
    FillSet(all);

    const auto urgent = FindUrgentUnits(*plan, 8, all, all);
    ASSERT_FALSE(urgent.empty());
    for (std::size_t i = 1; i < urgent.size(); ++i)
        EXPECT_GE(urgent[i - 1].value, urgent[i].value);
    for (const UrgentEntry& e : urgent) {
        const TEinheit& u = *plan->unit(static_cast<std::size_t>(e.unit));
        // A listed unit must have hours still open, and its number must not exceed
        // LeiteinheitenZahl.
        EXPECT_LT(u.Verplant, u.Wochenstunden);
        EXPECT_LE(static_cast<std::size_t>(e.unit), plan->LeiteinheitenZahl);
    }
    EXPECT_EQ(UrgentLines(*plan, urgent).size(), urgent.size());

    const auto bottlenecks = FindBottlenecks(*plan, 8, all, all, programState().SetzTests);
    // The loop also passes on an empty list; an entry that exists must name a free slot of its
    // class, up to MorgenSlotZahl.
    for (const BottleneckEntry& e : bottlenecks) {
        EXPECT_EQ(plan->schoolClass(static_cast<std::size_t>(e.klasse))->Plan[static_cast<std::size_t>(e.slot)], 0);
        EXPECT_LE(e.slot, plan->MorgenSlotZahl);
        EXPECT_GT(e.value, 0);
    }

    // The first urgent unit analysed at a slot of its class that is taken.
    const int unit = urgent[0].unit;
    const std::size_t klasse = plan->unit(static_cast<std::size_t>(unit))->Klasse;
    // 0 stands for not found. The test e > 0 skips free and locked slots, and lessons coupled with
    // the unit are skipped too, so that a foreign lesson stands in the way.
    int taken = 0;
    for (std::size_t s = 1; s <= plan->SlotZahl && taken == 0; ++s)
        if (const int e = plan->schoolClass(klasse)->Plan[s]; e > 0 && !AreInSameCoupling(*plan, static_cast<std::size_t>(e),
                                                                                         static_cast<std::size_t>(unit)))
            taken = static_cast<int>(s);
    ASSERT_GT(taken, 0);
    const auto analysis = AnalyseUnitAtSlot(*plan, unit, taken, 1, static_cast<int>(klasse), programState().SetzTests | 3u);
    EXPECT_GE(analysis.size(), 3u);
    // Cleared before the plan is freed at the end of the scope, so the global pointer does not
    // outlive it.
    programState().AktuellerPlan = nullptr;
}

} // namespace
