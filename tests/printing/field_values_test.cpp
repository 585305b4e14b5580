#include "printing/field_values.h"
#include "printing/text_expansion.h"

#include "layout_fixture.h"
#include "planfile/plan_loading.h"
#include "plandata/basic_helpers.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace {

using namespace korva;

std::string Eval(PrintRun& run, const TLoopRecord& record, const std::string& code)
{
    return EvaluateFieldCode(run, record, code).text;
}

class ExampleSchoolFields : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        plan = std::make_unique<tdaten2>();
        std::vector<std::string> messages;
        ASSERT_TRUE(ReadPlanFile(*plan, std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL", &messages));
    }
    static void TearDownTestSuite() { plan.reset(); }
    static inline std::unique_ptr<tdaten2> plan;
};

// A class-, a teacher- and a room-based record of the example school print the fields of
// their entity and of the entities they lead to.
TEST_F(ExampleSchoolFields, ClassTeacherAndRoomRecords)
{
    ASSERT_GE(plan->KlassenZahl, 1);
    PrintRun run{*plan};
    std::size_t cls = 1;
    while (cls < plan->KlassenZahl && plan->schoolClass(cls)->Klassenleiter == 0)
        ++cls;
    const tkla2& k = *plan->schoolClass(cls);
    TLoopRecord classRecord;
    classRecord.Kind = kRecordClassSlot;
    classRecord.Second = MakeSecond(static_cast<std::uint32_t>(cls), 0);
    EXPECT_EQ(Eval(run, classRecord, "kk"), k.Kuerzel.str());
    EXPECT_EQ(Eval(run, classRecord, "kn"), k.Langname.str());
    EXPECT_EQ(Eval(run, classRecord, "ku"), k.Jahrgangsstufe ? std::to_string(k.Jahrgangsstufe) : "0");
    EXPECT_TRUE(run.switches.classField);
    ASSERT_NE(k.Klassenleiter, 0);
    EXPECT_EQ(Eval(run, classRecord, "klk"), plan->teacher(k.Klassenleiter)->Kuerzel.str());
    EXPECT_EQ(Eval(run, classRecord, "klkv"), plan->teacher(k.Klassenleiter)->Kuerzel.str()); // ends at the value
    EXPECT_EQ(Eval(run, classRecord, "kp"), (k.Klassenflags & 0x80) ? "#wahr" : "#falsch");
    // The teacher-based record with Value 0 has no class.
    TLoopRecord teacherRecord;
    teacherRecord.Kind = kRecordTeacherSlot;
    teacherRecord.Second = MakeSecond(k.Klassenleiter, 0);
    EXPECT_EQ(Eval(run, teacherRecord, "kk"), "");
    const TLehrer& t = *plan->teacher(k.Klassenleiter);
    EXPECT_EQ(Eval(run, teacherRecord, "ln"), t.Name.str());
    EXPECT_EQ(Eval(run, teacherRecord, "lKv"), t.Planname.str());
    EXPECT_EQ(Eval(run, teacherRecord, "lu"), std::to_string(t.UPZ));
    // The teacher's classes: the leader's class is among them.
    EXPECT_NE(Eval(run, teacherRecord, "ll").find(k.Kuerzel.str()), std::string::npos);
    ASSERT_GE(plan->RaeumeZahl, 1);
    TLoopRecord roomRecord;
    roomRecord.Kind = kRecordRoomSlot;
    roomRecord.Second = MakeSecond(1, 0);
    EXPECT_EQ(Eval(run, roomRecord, "rk"), plan->room(1)->Kuerzel.str());
    EXPECT_TRUE(run.switches.roomField);
    // A lesson record leads to its class, teacher and subject.
    ASSERT_GE(plan->EinheitenZahl, 1);
    TLoopRecord unitRecord;
    unitRecord.Value = 1;
    const TEinheit& u = *plan->unit(1);
    EXPECT_EQ(Eval(run, unitRecord, "kk"), plan->schoolClass(u.Klasse)->Kuerzel.str());
    EXPECT_EQ(Eval(run, unitRecord, "lk"), plan->teacher(u.Lehrer)->Kuerzel.str());
    EXPECT_EQ(Eval(run, unitRecord, "fk"), plan->subject(u.Fach)->Kuerzel.str());
}

class SmallPlanFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        layout_fixture::AddClasses(plan, {"5a"});
        layout_fixture::AddTeachers(plan, {"MUE"});
    }
    tdaten2 plan;
    PrintRun run{plan};
    TLoopRecord teacherRecord()
    {
        TLoopRecord r;
        r.Kind = kRecordTeacherSlot;
        r.Second = MakeSecond(1, 0);
        return r;
    }
};

TEST_F(SmallPlanFields, NumbersFollowTheirFormat)
{
    TLehrer& t = *plan.teacher(1);
    t.Deputatstunden = 0;
    t.UPZ = 0;
    const TLoopRecord r = teacherRecord();
    EXPECT_EQ(Eval(run, r, "lD"), "0");
    EXPECT_EQ(Eval(run, r, "lu"), "0");
    run.zeroAsEmpty = true;
    EXPECT_EQ(Eval(run, r, "lD"), "");   // N follows the switch
    EXPECT_EQ(Eval(run, r, "lu"), "0");  // R never does
    EXPECT_EQ(Eval(run, r, "lk"), "MUE");
    t.UPZ = 24000;
    EXPECT_EQ(Eval(run, r, "lu"), "24000");
}

TEST_F(SmallPlanFields, KeysAndSalutation)
{
    TLehrer& t = *plan.teacher(1);
    t.Infos[2].Schluessel = "Raum";
    t.Infos[2].Wert = 12;
    t.Infos[3].Schluessel = "Leer";
    t.Infos[3].Wert = -200000;
    t.Anrede = 2;
    const TLoopRecord r = teacherRecord();
    EXPECT_EQ(Eval(run, r, "lwRaum"), "12");
    EXPECT_EQ(Eval(run, r, "lwLeer"), "");
    EXPECT_EQ(Eval(run, r, "lwFehlt"), "");
    EXPECT_EQ(Eval(run, r, std::string("l\xDC" "2n")), "Raum");
    EXPECT_EQ(Eval(run, r, std::string("l\xDC" "2w")), "12");
    EXPECT_EQ(Eval(run, r, std::string("l\xDC" "5w")), "");
    EXPECT_EQ(Eval(run, r, "lt"), "Herr");
}

// Both a class and a teacher keep school s in bit s-1 of their masks.
TEST_F(SmallPlanFields, PartSchoolUsesBitSMinusOneForClassesAndTeachers)
{
    plan.SchulenZahl = 2;
    plan.Schulen[1].Kuerzel = "GS";
    plan.Schulen[2].Kuerzel = "MS";
    plan.schoolClass(1)->Schulen = 1;  // school 1
    plan.teacher(1)->Schulen = 1;      // school 1
    TLoopRecord c;
    c.Kind = kRecordClassSlot;
    c.Second = MakeSecond(1, 0);
    EXPECT_EQ(Eval(run, c, "kik"), "GS");
    EXPECT_EQ(Eval(run, teacherRecord(), "lik"), "GS");
    plan.teacher(1)->Schulen = 3;
    EXPECT_EQ(Eval(run, teacherRecord(), "lik"), "MS");
    plan.teacher(1)->Schulen = 0;
    EXPECT_EQ(Eval(run, teacherRecord(), "lik"), "");
}

TEST_F(SmallPlanFields, SystemDateAndClock)
{
    run.today = 45000;           // 15.03.2023, a Wednesday
    run.secondsOfDay = 7 * 3600 + 5 * 60 + 30;
    plan.TageZahl = 5;
    plan.Tage[3].Kuerzel = "Mi";
    const TLoopRecord r;
    EXPECT_EQ(Eval(run, r, "yux"), "7:05");
    EXPECT_EQ(Eval(run, r, "yzx"), "15.03.2023");
    EXPECT_EQ(Eval(run, r, "yzd"), "15");
    EXPECT_EQ(Eval(run, r, "yzj"), "2023");
    EXPECT_EQ(Eval(run, r, "yztk"), "Mi");
    EXPECT_EQ(Eval(run, r, "yzw"), "11");
    EXPECT_EQ(Eval(run, r, "yD"), "(-)");
    EXPECT_EQ(Eval(run, r, "yEFreier Text"), "Freier Text");
    // A day number outside the calendar prints nothing, not a made-up date.
    run.today = 99999999;
    for (const char* code : {"yzd", "yzm", "yzj", "yzx", "yztk"})
        EXPECT_EQ(Eval(run, r, code), "") << code;
}

// The calendar week counts from the week of 4 January: the days of January before it are week
// 0, and the last days of December stay in the old year's count.
TEST_F(SmallPlanFields, TheCalendarWeekAtBothEndsOfTheYear)
{
    using namespace std::chrono;
    const auto dayNumber = [](int y, unsigned m, unsigned d) {
        return static_cast<std::int32_t>((sys_days{year{y} / month{m} / day{d}} - sys_days{year{1899} / December / 30}).count());
    };
    struct Case {
        int y;
        unsigned m, d;
        const char* week;
    };
    const Case cases[] = {
        {2026, 12, 31, "53"}, // a Thursday: 2026 has 53 weeks
        {2027, 1, 1, "0"},    // Friday before the week of 4 January
        {2027, 1, 3, "0"},    {2027, 1, 4, "1"}, {2027, 12, 31, "52"},
        {2024, 1, 1, "1"},    // the Monday of the week of 4 January
        {2024, 12, 31, "53"}, {2021, 1, 3, "0"}, {2020, 12, 31, "53"},
    };
    const TLoopRecord r;
    for (const Case& c : cases) {
        run.today = dayNumber(c.y, c.m, c.d);
        EXPECT_EQ(Eval(run, r, "yzw"), c.week) << c.d << "." << c.m << "." << c.y;
        EXPECT_EQ(std::to_string(GetWeekNumber(static_cast<std::int32_t>(run.today))), c.week);
    }
    EXPECT_EQ(GetWeekNumber(0), 0);
}

TEST_F(SmallPlanFields, MemberRecordsOfCouplingAndYearLevelLoops)
{
    TLoopRecord coupling;
    coupling.Letter = 'o';
    coupling.Value = 0;
    coupling.Kind = kRecordMember;
    EXPECT_EQ(Eval(run, coupling, "kk"), Eval(run, coupling, "xyz")); // every field the same
    TLoopRecord level;
    level.Letter = 'u';
    level.Value = 8;
    level.Kind = kRecordMember;
    EXPECT_EQ(Eval(run, level, "kk"), "7");
    EXPECT_EQ(Eval(run, level, "anything"), "7");
}

// On Monday the teacher has entries in periods 1, 3 and 9.
TEST_F(SmallPlanFields, FreeSlotKindsOfATeacher)
{
    SetDefaultWeek(plan);
    TLehrer& t = *plan.teacher(1);
    t.Plan.assign(plan.SlotZahl + 1, 0);
    t.Plan[plan.SlotNummer[1][1]] = -2;
    t.Plan[plan.SlotNummer[1][3]] = -2;
    t.Plan[plan.SlotNummer[1][9]] = -2;
    EXPECT_EQ(GetTeacherFreeSlotKind(plan, 1, plan.SlotNummer[1][2]), 3);  // gap between 1 and 3
    EXPECT_EQ(GetTeacherFreeSlotKind(plan, 1, plan.SlotNummer[1][4]), 4);  // right after 3
    EXPECT_EQ(GetTeacherFreeSlotKind(plan, 1, plan.SlotNummer[1][5]), 5);
    EXPECT_EQ(GetTeacherFreeSlotKind(plan, 1, plan.SlotNummer[1][8]), 4);  // right before 9
    // {lH} over the slots its loops admit: the gap slot alone, a free edge, no slot at all.
    TAuswahlMenge slots;
    ASSERT_TRUE(run.push('S', true, &slots));
    IncludeSetMember(static_cast<std::size_t>(ChronologicalPosition(plan, plan.SlotNummer[1][2])), slots);
    EXPECT_EQ(Eval(run, teacherRecord(), "lH"), "#wahr");
    IncludeSetMember(static_cast<std::size_t>(ChronologicalPosition(plan, plan.SlotNummer[1][4])), slots);
    EXPECT_EQ(Eval(run, teacherRecord(), "lH"), "#falsch");
    ClearSet(slots);
    EXPECT_EQ(Eval(run, teacherRecord(), "lH"), "#wahr");

    EXPECT_EQ(GetTeacherFreeSlotKind(plan, 1, plan.SlotNummer[1][1]), -1); // special hour, no duty
    EXPECT_EQ(GetTeacherFreeSlotKind(plan, 1, 0), -1);
    EXPECT_EQ(GetTeacherFreeSlotKind(plan, 2, 1), -1);
}

} // namespace
