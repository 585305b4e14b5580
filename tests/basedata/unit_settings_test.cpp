/*
 * Checks the functions that change a unit's hours, double periods, blocks, day limits, room, time,
 * print names and pseudo flag, and the curriculum lookups used with them. The fixture couples two
 * units of four hours with different teachers and classes, because a change to one unit often has
 * to reach others in its ring. Which ones depends on the setting: the whole ring, units of the
 * same teacher, or units of the same class. Values outside their range must leave the plan as it
 * was, which several tests prove by comparing it with a copy.
 */
#include "school_fixture.h"

#include "basedata/unit_settings.h"

#include "plandata/entity_texts.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"

namespace basedata_testing {
namespace {

class UnitSettingsTest : public SchoolTest {
protected:
    void SetUp() override
    {
        t = f.teacher("T");
        t2 = f.teacher("T2");
        k = f.klasse("5a", 5);
        k2 = f.klasse("5b", 5);
        s = f.subject("M");
        sDouble = f.subject("Sp");
        // Marks the subject as one taught in double periods, which brings doubles even in model 0.
        plan().subject(sDouble)->Fachflags |= kSubjectDoublePeriods;
        u = addUnit(t, k, s, 4);
        partner = addUnit(t2, k2, s, 4);
        f.couple({u, partner});
        // These settings are global and outlive the fixture's plan, so they are set here and put
        // back in TearDown.
        basedataServices().UniformPrintNames = true;
        programState().Settings.Doppelstundenmodell = 0;
    }
    void TearDown() override
    {
        basedataServices().UniformPrintNames = true;
        programState().Settings.Doppelstundenmodell = 0;
    }
    std::size_t t = 0, t2 = 0, k = 0, k2 = 0, s = 0, sDouble = 0, u = 0, partner = 0;
};

// One row: the hours, the model and the kind of subject go in; the rest is what the unit must hold
// afterwards.
struct DoubleRule {
    int hours;
    int model;
    bool doubleSubject;
    int block, minDoubles, maxDoubles, perDay;
    bool notAcrossBreaks;
};

// The default week: 5 days of 10 periods.
TEST_F(UnitSettingsTest, DoublePeriodDefaultsFollowHoursAndModel)
{
    ASSERT_EQ(plan().TageZahl, 5);
    ASSERT_EQ(plan().StundenProTag, 10);
    // Model 0 allows doubles from 5 hours on and model 1 from 4, both without demanding any. Model
    // 2 and double subjects demand them: 5 hours give two doubles and a single. Doubles are
    // limited by the days, so 12 hours get 5 and not 6. The block size is 2 only where the doubles
    // use up all hours, as with 4 hours in two doubles.
    const DoubleRule cases[] = {
        {1, 0, false, 1, 0, 0, 1, false},  {3, 0, false, 1, 0, 0, 1, false}, {4, 0, false, 1, 0, 0, 1, false},
        {5, 0, false, 1, 0, 1, 2, false},  {6, 0, false, 1, 0, 2, 2, false}, {10, 0, false, 1, 0, 5, 3, false},
        {2, 1, false, 1, 0, 0, 1, false},  {3, 1, false, 1, 0, 0, 1, false}, {4, 1, false, 1, 0, 1, 2, false},
        {1, 2, false, 1, 0, 0, 1, false},  {2, 2, false, 2, 1, 1, 2, true},  {4, 2, false, 2, 2, 2, 2, true},
        {5, 2, false, 1, 2, 2, 2, true},   {12, 2, false, 1, 5, 5, 4, true}, {4, 0, true, 2, 2, 2, 2, true},
        {3, 0, true, 1, 1, 1, 2, true},
    };
    for (const DoubleRule& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hours << " hours, model " << c.model << (c.doubleSubject ? ", double subject" : ""));
        TEinheit& e = unit(u);
        e.Wochenstunden = static_cast<std::uint8_t>(c.hours);
        e.Fach = static_cast<std::uint16_t>(c.doubleSubject ? sDouble : s);
        // The rows share one unit, so what the previous row left behind has to be reset first.
        e.Blockgroesse = 1;
        e.MinDoppelstunden = e.MaxDoppelstunden = 0;
        e.MaxProTag = 1;
        e.Setzflags = 0;
        SetDefaultDoublePeriodParameters(plan(), u, c.model);
        EXPECT_EQ(e.Blockgroesse, c.block);
        EXPECT_EQ(e.MinDoppelstunden, c.minDoubles);
        EXPECT_EQ(e.MaxDoppelstunden, c.maxDoubles);
        EXPECT_EQ(e.MaxProTag, c.perDay);
        EXPECT_EQ((e.Setzflags & kDoubleNotAcrossBreaks) != 0, c.notAcrossBreaks);
    }
}

// With one school day every hour of a double-period unit may lie on that day.
TEST_F(UnitSettingsTest, DoublePeriodDefaultsOnASingleDay)
{
    plan().TageZahl = 1;
    TEinheit& e = unit(u);
    e.Wochenstunden = 4;
    SetDefaultDoublePeriodParameters(plan(), u, 2);
    // Doubles are limited to one a day, so one day allows one double. It covers two of the four
    // hours, which is why the block size stays 1, while all four hours may lie on the day.
    EXPECT_EQ(e.MinDoppelstunden, 1);
    EXPECT_EQ(e.MaxDoppelstunden, 1);
    EXPECT_EQ(e.MaxProTag, 4);
    EXPECT_EQ(e.Blockgroesse, 1);
}

TEST_F(UnitSettingsTest, ProtectedAndBlockUnitsKeepTheirSettings)
{
    TEinheit& e = unit(u);
    // Protected: only the bounds are pulled into range.
    e.Wochenstunden = 6;
    e.MaxDoppelstunden = 4;
    e.MaxProTag = 9;
    e.Setzflags = kDoubleProtected | kDoubleNotAcrossBreaks;
    // Model 2 would demand doubles, but the protection keeps that out. The maximum goes from 4 to
    // 3, half of the six hours, and the day limit from 9 to 6, all the hours there are.
    SetDefaultDoublePeriodParameters(plan(), u, 2);
    EXPECT_EQ(e.MaxDoppelstunden, 3);
    EXPECT_EQ(e.MaxProTag, 6);
    EXPECT_EQ(e.Setzflags, kDoubleProtected | kDoubleNotAcrossBreaks);
    // Blocks that do not divide the hours become one block of all hours.
    e.Wochenstunden = 7;
    e.Blockgroesse = 2;
    e.MaxProTag = 1;
    e.Setzflags = kDoubleOnlyBlocks;
    SetDefaultDoublePeriodParameters(plan(), u, 0);
    // 7 cannot be split into blocks of 2, so the block grows to 7, and the day limit has to grow
    // with it or the block could not be placed.
    EXPECT_EQ(e.Blockgroesse, 7);
    EXPECT_EQ(e.MaxProTag, 7);
    // A single hour can be neither block nor double across breaks, protected or not.
    e.Wochenstunden = 1;
    e.Setzflags = kDoubleProtected | kDoubleOnlyBlocks | kDoubleNotAcrossBreaks;
    SetDefaultDoublePeriodParameters(plan(), u, 0);
    // Only the protection itself survives; the flags for blocks and for breaks are dropped.
    EXPECT_EQ(e.Setzflags, kDoubleProtected);
    EXPECT_EQ(e.Blockgroesse, 1);
}

TEST_F(UnitSettingsTest, BlockSizeDividingTheHoursIsTakenByTheWholeCoupling)
{
    // The hours are set directly in both units, so that the block size 3 divides them in each.
    unit(u).Wochenstunden = unit(partner).Wochenstunden = 6;
    EXPECT_TRUE(SetUnitBlockSize(plan(), u, static_cast<int>(u), 3));
    for (std::size_t n : {u, partner}) {
        EXPECT_EQ(unit(n).Blockgroesse, 3);
        EXPECT_TRUE(unit(n).Setzflags & kDoubleOnlyBlocks);
        // With blocks, these fields count blocks: 6 hours in blocks of 3 make exactly 2.
        EXPECT_EQ(unit(n).MinDoppelstunden, 2);
        EXPECT_EQ(unit(n).MaxDoppelstunden, 2);
        // A day must have room for at least one whole block.
        EXPECT_GE(unit(n).MaxProTag, 3);
    }
    // Back to single periods: the flag goes and the defaults return.
    EXPECT_TRUE(SetUnitBlockSize(plan(), u, 0, 1));
    EXPECT_FALSE(unit(u).Setzflags & kDoubleOnlyBlocks);
    // The default of model 0 for 6 hours, as in the table above.
    EXPECT_EQ(unit(u).MaxDoppelstunden, 2);
    EXPECT_EQ(unit(u).Blockgroesse, 1);
}

TEST_F(UnitSettingsTest, RefusedBlockSizesSayWhyAndChangeNothing)
{
    unit(u).Wochenstunden = 6;
    // With 6 hours, 4 does not divide them, 0 and -2 are below one period, and 7 is more than
    // there are.
    for (int value : {4, 0, -2, 7}) {
        SCOPED_TRACE(value);
        // A full copy of the plan; an empty difference text proves that nothing changed anywhere,
        // not just in this unit.
        auto before = testing_support::CopyOf(plan());
        dialogs.answer(platform::Button::Ok, "Die Blockgr\xF6\xDF" "e hat einen ungeeigneten Wert!");
        EXPECT_FALSE(SetUnitBlockSize(plan(), u, static_cast<int>(u), value));
        EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
    }
}

TEST_F(UnitSettingsTest, DoublePeriodAndDayLimitsAreRefusedOutsideTheirRange)
{
    // The three setters have the same signature and so fit in one table. The unit has 4 hours in a
    // 5-day week: 6 doubles exceed the days, 3 doubles would need 6 hours, and 5 hours a day
    // exceed the 4. The plan is not reset between rows, so the accepted values come last and build
    // on each other.
    struct Case {
        const char* what;
        bool (*setter)(tdaten2&, std::size_t, int, int);
        int value;
        bool accepted;
    } cases[] = {
        {"max doubles above the days", SetUnitMaxDoublePeriods, 6, false},
        {"max doubles beyond the hours", SetUnitMaxDoublePeriods, 3, false},
        {"negative max doubles", SetUnitMaxDoublePeriods, -1, false},
        {"min doubles beyond half the hours", SetUnitMinDoublePeriods, 3, false},
        {"hours per day beyond the hours", SetUnitMaxHoursPerDay, 5, false},
        {"hours per day below the block", SetUnitMaxHoursPerDay, 0, false},
        {"max doubles", SetUnitMaxDoublePeriods, 2, true},
        {"min doubles", SetUnitMinDoublePeriods, 1, true},
        {"hours per day", SetUnitMaxHoursPerDay, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto before = testing_support::CopyOf(plan());
        EXPECT_EQ(c.setter(plan(), u, 0, c.value), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
        }
        // An invalid unit number is accepted and changes nothing.
        EXPECT_TRUE(c.setter(plan(), 99, 0, c.value));
    }
}

TEST_F(UnitSettingsTest, DoublesThatMakeUpAllHoursArePlannedAsDoubleBlocks)
{
    // Two doubles fill all 4 hours. The maximum is raised to the new minimum, and the block size
    // becomes 2 in both coupled units.
    EXPECT_TRUE(SetUnitMinDoublePeriods(plan(), u, static_cast<int>(u), 2));
    EXPECT_EQ(unit(u).MaxDoppelstunden, 2);
    EXPECT_EQ(unit(u).Blockgroesse, 2);
    EXPECT_EQ(unit(partner).Blockgroesse, 2);
    EXPECT_GE(unit(u).MaxProTag, 2);
    // Lowering the maximum to 1 pulls the minimum down with it. One double no longer covers all 4
    // hours, so the block size goes back to 1.
    EXPECT_TRUE(SetUnitMaxDoublePeriods(plan(), u, 0, 1));
    EXPECT_EQ(unit(u).MinDoppelstunden, 1);
    EXPECT_EQ(unit(u).Blockgroesse, 1);
    // One period a day leaves no room for doubles.
    EXPECT_TRUE(SetUnitMaxHoursPerDay(plan(), u, 0, 1));
    EXPECT_EQ(unit(u).MaxDoppelstunden, 0);
    EXPECT_EQ(unit(u).MinDoppelstunden, 0);
}

TEST_F(UnitSettingsTest, HoursAreRefusedOutsideTheWeek)
{
    // Has to exist before the calls, since it collects the beeps and reasons they cause.
    const BeepCounter beeps;
    EXPECT_FALSE(SetUnitHours(plan(), u, 0));
    // SlotZahl itself is the highest value allowed, so one more is the first that is refused.
    EXPECT_FALSE(SetUnitHours(plan(), u, plan().SlotZahl + 1));
    EXPECT_EQ(beeps.beeps(), 2);
    // Each refusal says in words what the field takes.
    const std::string reason = "Hier ist nur eine ganze Zahl von 1 bis " + std::to_string(plan().SlotZahl) + " m\xF6glich.";
    EXPECT_EQ(beeps.reasons(), (std::vector<std::string>{reason, reason}));
    EXPECT_EQ(unit(u).Wochenstunden, 4);
}

TEST_F(UnitSettingsTest, NewHoursGoToTheCouplingWithTheirDefaults)
{
    EXPECT_TRUE(SetUnitHours(plan(), u, 5));
    for (std::size_t n : {u, partner}) {
        // Both hour credits, for the class and for the teacher, follow the new hours, and the
        // double-period values are those of model 0 for 5 hours.
        EXPECT_EQ(unit(n).Wochenstunden, 5);
        EXPECT_EQ(unit(n).KlassenDeputat, 5);
        EXPECT_EQ(unit(n).LehrerDeputat, 5);
        EXPECT_EQ(unit(n).MaxDoppelstunden, 1);
        EXPECT_EQ(unit(n).MaxProTag, 2);
    }
    // The weekly total of the partner's teacher is brought up to date too, although the change was
    // made on u.
    EXPECT_EQ(plan().teacher(t2)->Wochenstunden, 5);
}

TEST_F(UnitSettingsTest, LoweringHoursBelowThePlacedLessonsAsksFirst)
{
    // Three of the four hours are placed, so lowering to 2 would leave more lessons in the plan
    // than the unit has.
    place(u, 1);
    place(u, 2);
    place(u, 3);
    auto before = testing_support::CopyOf(plan());
    dialogs.answer(platform::Button::No, "F\xFCr diese Einheit sind bereits 3 Stunden verplant!\r\nWirklich \xE4ndern?");
    // True does not mean that the value was stored: after No the call still returns true, but the
    // plan is unchanged. False stands for a number outside the range.
    EXPECT_TRUE(SetUnitHours(plan(), u, 2));
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
    dialogs.answer(platform::Button::Yes);
    EXPECT_TRUE(SetUnitHours(plan(), u, 2));
    EXPECT_EQ(unit(u).Wochenstunden, 2);
    EXPECT_EQ(teacherEntry(t, 3), static_cast<int>(u)); // placed lessons stay
}

TEST_F(UnitSettingsTest, OneHourClearsTheSameDaySetting)
{
    // Two settings share the field as bits; the same-day bit makes no sense for one hour, and the
    // morning bit must survive its removal.
    unit(u).Zeitvorgabe = unit(partner).Zeitvorgabe = kZeitGleicherTag | kZeitMorgens;
    dialogs.answer(platform::Button::Ok, "Die Zeiteinstellung <am gleichen Tag> wurde gel\xF6scht");
    EXPECT_TRUE(SetUnitHours(plan(), u, 1));
    EXPECT_EQ(unit(u).Zeitvorgabe, kZeitMorgens);
    EXPECT_EQ(unit(partner).Zeitvorgabe, kZeitMorgens);
}

TEST_F(UnitSettingsTest, CopiesReachTheUnitsTheyAreMeantFor)
{
    // The ring becomes u, partner, third and back to u. Third shares the teacher with u and the
    // class with partner, so that the tests can tell which of the two a copy goes by.
    const std::size_t third = addUnit(t, k2, sDouble, 4); // same teacher as u, class of the partner
    unit(partner).Ringnachfolger = static_cast<std::uint16_t>(third);
    unit(third).Ringnachfolger = static_cast<std::uint16_t>(u);
    // Ring members carry the same coupling number, so the new unit takes it over.
    unit(third).Kopplung = unit(u).Kopplung;
    TEinheit& e = unit(u);
    e.Raum = 7;
    e.Fachraumgruppe = 2;
    e.Flags = UnitFlag::RoomGroupProtected | UnitFlag::Pseudo;
    e.Zeitvorgabe = 3;
    e.ZeitvorgabeWert = 9;
    e.PoolIgnorieren = 1;
    e.BewertungIgnorieren = 1;
    CopyRoomSettingsToCoupledUnits(plan(), u);
    CopyTimeSettingToCoupling(plan(), u);
    CopyIgnoreFlagsToCoupling(plan(), u);
    // Room settings go by the teacher: third gets the room, partner does not.
    EXPECT_EQ(unit(third).Raum, 7);
    EXPECT_EQ(unit(partner).Raum, 0);
    EXPECT_EQ(unit(third).Flags & UnitFlag::RoomGroupProtected, UnitFlag::RoomGroupProtected);
    // Time and ignore settings go to the whole ring, whatever the teacher or class.
    for (std::size_t n : {partner, third}) {
        EXPECT_EQ(unit(n).ZeitvorgabeWert, 9);
        EXPECT_EQ(unit(n).BewertungIgnorieren, 1);
    }
    CopyUnitFlagsToCoupling(plan(), u, 2, UnitFlag::Pseudo); // class of u only: none of the others
    EXPECT_EQ(unit(partner).Flags & UnitFlag::Pseudo, 0);
    // Now third is in the class of u, and the same call reaches it.
    unit(third).Klasse = static_cast<std::uint16_t>(k);
    CopyUnitFlagsToCoupling(plan(), u, 2, UnitFlag::Pseudo);
    EXPECT_EQ(unit(third).Flags, UnitFlag::RoomGroupProtected | UnitFlag::Pseudo);
    CopyUnitFlagsToCoupling(plan(), u, 0, 0x0001);
    // Only the bit in the mask is copied; the other flags of u do not come along.
    EXPECT_EQ(unit(partner).Flags, 0);
}

TEST_F(UnitSettingsTest, PrintNamesFollowTheUniformSwitch)
{
    // Builds the same ring of three as the test before: third has the teacher of u, partner
    // another one.
    const std::size_t third = addUnit(t, k2, sDouble, 4);
    unit(partner).Ringnachfolger = static_cast<std::uint16_t>(third);
    unit(third).Ringnachfolger = static_cast<std::uint16_t>(u);
    unit(third).Kopplung = unit(u).Kopplung;
    SetUnitPrintSubjectName(plan(), u, "Mathematik");
    // Print names are cut, here to seven characters.
    EXPECT_EQ(unit(u).FachBezeichner, "Mathema");
    // With the switch on, the name also goes to third, which has the same teacher, though its
    // subject differs. Partner keeps its own.
    EXPECT_EQ(unit(third).FachBezeichner, "Mathema");
    EXPECT_EQ(unit(partner).FachBezeichner, "");
    basedataServices().UniformPrintNames = false;
    // With the switch off, the name stays with u alone.
    SetUnitPrintTeacherName(plan(), u, "Herr T");
    EXPECT_EQ(unit(u).LehrerBezeichner, "Herr T");
    EXPECT_EQ(unit(third).LehrerBezeichner, "");
    // The effective name is not stored again as the unit's own.
    SetUnitPrintClassName(plan(), partner, GetUnitClassPrintName(plan(), partner));
    EXPECT_EQ(unit(partner).KlassenBezeichner, "");
    // Unit 0 counts as uniform, while u now holds a teacher name that third lacks.
    EXPECT_TRUE(IsPrintNameUniform(plan(), 0));
    EXPECT_FALSE(IsPrintNameUniform(plan(), u));
}

TEST_F(UnitSettingsTest, ClearingThePseudoFlagTakesOutLessonsWithoutAClassCell)
{
    unit(u).Flags |= UnitFlag::Pseudo;
    unit(partner).Flags |= UnitFlag::Pseudo;
    place(u, 1);
    place(u, 2);
    // At slot 2 the class cell holds another lesson, beside which the pseudo lesson stood.
    const std::size_t other = addUnit(t2, k, sDouble, 2);
    // Written directly into the class, so the teacher's plan still shows u at slot 2 while the
    // class cell belongs to the other unit.
    plan().schoolClass(k)->Plan[2] = static_cast<std::int16_t>(other);
    // 0x40 marks a slot where a pseudo lesson lies beside the class's own entry.
    plan().schoolClass(k)->Slotflags[2] = 0x40;
    dialogs.answer(platform::Button::Ok, "Folgende Stunden mussten entfernt werden:");
    SetUnitPseudoFlag(plan(), u, false);
    EXPECT_EQ(unit(u).Flags & UnitFlag::Pseudo, 0);
    // An ordinary lesson needs the class cell. At slot 2 it is taken, so the lesson is removed; at
    // slot 1 it stays, and the mark there is cleared.
    EXPECT_EQ(teacherEntry(t, 2), 0);
    EXPECT_EQ(teacherEntry(t, 1), static_cast<int>(u));
    EXPECT_EQ(plan().schoolClass(k)->Slotflags[1] & 0x40, 0);
    EXPECT_NE(dialogs.transcript().find("Mo"), std::string::npos);
    // Setting it again marks the slots of the class where the pseudo lesson lies.
    SetUnitPseudoFlag(plan(), u, true);
    EXPECT_TRUE(ClassHasPseudoLessonAtSlot(plan(), k, 1));
    EXPECT_EQ(plan().schoolClass(k)->Slotflags[1] & 0x40, 0x40);
}

TEST_F(UnitSettingsTest, CurriculumHoursAndGradeRange)
{
    NewSchoolType(plan(), 1, "GYM");
    plan().SchultypenZahl = 1;
    // 0x0104 is 260, and its low byte is 4. The expected 0 shows that the value is not simply cut
    // to a byte.
    plan().schoolType(1)->Stunden[s][5] = 0x0104; // more than a unit's hours can hold: no value
    plan().schoolClass(k)->Schultyp = 1;
    // Only one school type exists, so 2 points past the end and must give 0 hours.
    plan().schoolClass(k2)->Schultyp = 2; // no such school type
    EXPECT_EQ(GetCurriculumHours(plan(), k, s), 0);
    // The index is the grade of the class, here 5.
    plan().schoolType(1)->Stunden[s][5] = 4;
    EXPECT_EQ(GetCurriculumHours(plan(), k, s), 4);
    EXPECT_EQ(GetCurriculumHours(plan(), k, sDouble), 0);
    EXPECT_EQ(GetCurriculumHours(plan(), k2, s), 0);
    EXPECT_EQ(GetCurriculumHours(plan(), 0, s), 0);
    EXPECT_EQ(GetCurriculumHours(plan(), k, 0), 0);
    // The table has the grades 0 to 15, so 16 lies just outside and is answered with 0.
    plan().schoolClass(k)->Jahrgangsstufe = 16;
    EXPECT_EQ(GetCurriculumHours(plan(), k, s), 0);

    const std::size_t pseudo = f.klasse("AG", 2);
    plan().schoolClass(pseudo)->Klassenflags |= ClassFlag::Pseudo;
    // Start values that no grade has, so that a result which was never written would show.
    int lowest = -1, highest = -1;
    // The return value is the lowest grade. With false the pseudo class of grade 2 is left out,
    // with true it counts; the 16 is the grade given to 5a above.
    EXPECT_EQ(GetGradeLevelRange(plan(), false, lowest, highest), 5);
    EXPECT_EQ(highest, 16);
    EXPECT_EQ(GetGradeLevelRange(plan(), true, lowest, highest), 2);
    // Without classes both ends of the range are 0.
    tdaten2 empty;
    EXPECT_EQ(GetGradeLevelRange(empty, true, lowest, highest), 0);
    EXPECT_EQ(highest, 0);
}

} // namespace
} // namespace basedata_testing
