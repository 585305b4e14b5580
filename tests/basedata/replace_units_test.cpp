/*
 * Checks replacing the teacher, class or subject of a lesson unit and swapping the teachers of two
 * units, together with the questions put to the user. ReplaceTest sets up a small timetable with
 * lessons, rooms and a coupling. Each test arms the dialog answers it expects before the call,
 * then looks at the unit table, the teacher and class plans, the rooms and the hour counts, which
 * all have to agree. Where a call is refused or declined, the tests compare the plan with a copy
 * taken before, as no partial change may remain.
 */
#include "ring_fixtures.h"
#include "school_fixture.h"

#include "basedata/replace_units.h"
#include "basedata/unit_settings.h"

#include "failing_new.h"

#include "plandata/hour_counts.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/unit_counts.h"
#include "plandata/week_grid.h"

namespace basedata_testing {
namespace {

// Teachers A..E; A teaches maths in 5a (3 hours, placed Mo 1-3 in rooms R1, R2, R2) and is the
// first class leader of 5a; B and C teach religion in 5a and 5b as a coupling placed Tu 1 with
// rooms; D is free; E has a special hour on Mo 2.
class ReplaceTest : public SchoolTest {
public:
    void SetUp() override
    {
        ta = f.teacher("A");
        tb = f.teacher("B");
        tc = f.teacher("C");
        td = f.teacher("D");
        te = f.teacher("E");
        // Gives names such as "LehrerA", which the expected leadership messages quote.
        for (std::size_t t = 1; t <= 5; ++t)
            plan().teacher(t)->Name = std::string("Lehrer") + plan().teacher(t)->Kuerzel.str();
        k5a = f.klasse("5a", 5);
        k5b = f.klasse("5b", 5);
        k6a = f.klasse("6a", 6);
        fM = f.subject("M");
        fRe = f.subject("Re");
        fEv = f.subject("Ev");
        r1 = f.room("R1");
        r2 = f.room("R2");
        r3 = f.room("R3");
        maths = addUnit(ta, k5a, fM, 3);
        re1 = addUnit(tb, k5a, fRe, 2);
        re2 = addUnit(tc, k5b, fEv, 2);
        // Links both units into a ring and returns the coupling's number, which tests use to add a
        // third unit.
        religion = ring_fixtures::Couple(plan(), {static_cast<std::uint16_t>(re1), static_cast<std::uint16_t>(re2)});
        place(maths, slot(1, 1));
        place(maths, slot(1, 2));
        place(maths, slot(1, 3));
        AssignRoomAtSlot(plan(), r1, ta, slot(1, 1), 0, 0);
        AssignRoomAtSlot(plan(), r2, ta, slot(1, 2), 0, 0);
        AssignRoomAtSlot(plan(), r2, ta, slot(1, 3), 0, 0);
        // Only re1 is placed, yet C's cell gets re2 as well: a coupling is placed as a whole, and
        // so both teachers can be given a room at this slot.
        place(re1, slot(2, 1));
        AssignRoomAtSlot(plan(), r3, tb, slot(2, 1), 0, 0);
        AssignRoomAtSlot(plan(), r1, tc, slot(2, 1), 0, 0);
        // Special hours stand in the plan as negative numbers. This one makes E busy in the middle
        // of the three maths lessons.
        plan().teacher(te)->Plan[slot(1, 2)] = -12;
        plan().schoolClass(k5a)->Klassenleiter = static_cast<std::uint16_t>(ta);
        // Some cells and fields above were written directly, so the derived counts are brought up
        // to date last.
        settle();
        basedataServices().TeacherWishes = {};
    }
    // The services are shared beyond this fixture, so wishes set by one test must not reach the
    // next.
    void TearDown() override { basedataServices().TeacherWishes = {}; }

    // Day and period count from 1, with Monday as day 1: slot(2, 1) is the first period on
    // Tuesday.
    std::size_t slot(int day, int period) { return f.slot(day, period); }
    // Recomputes the hour counts and pupil sums from units and plans. Tests that place extra
    // lessons or write cells call it before copying the plan, so that their starting point is
    // consistent.
    void settle()
    {
        RecountAllHours(plan());
        UpdateAllPupilSums(plan());
    }
    // The room's record of who uses it at a slot, to be held against what GetTeacherRoom reports
    // for the teacher.
    const TRaumbelegung& occupation(std::size_t room, std::size_t s) { return plan().room(room)->Belegung[s]; }

    std::size_t ta = 0, tb = 0, tc = 0, td = 0, te = 0, k5a = 0, k5b = 0, k6a = 0, fM = 0, fRe = 0, fEv = 0;
    std::size_t r1 = 0, r2 = 0, r3 = 0, maths = 0, re1 = 0, re2 = 0;
    std::uint16_t religion = 0;
};

TEST_F(ReplaceTest, AFreeTeacherTakesOverEveryLessonAndItsFirstRoom)
{
    plan().schoolClass(k5a)->Klassenleiter = 0; // no leadership question here
    EXPECT_TRUE(ReplaceUnitTeacherKeepingSpecialHours(plan(), maths, td, false));
    // The unit table.
    EXPECT_EQ(unit(maths).Lehrer, td);
    // The teacher plans.
    for (int p : {1, 2, 3}) {
        // Only the teacher's cells change hands. The class's cells hold the unit number, which
        // stays the same.
        EXPECT_EQ(teacherEntry(td, slot(1, p)), static_cast<int>(maths));
        EXPECT_EQ(teacherEntry(ta, slot(1, p)), 0);
        EXPECT_EQ(classEntry(k5a, slot(1, p)), static_cast<int>(maths));
    }
    // The rooms, from both sides.
    EXPECT_EQ(GetTeacherRoom(plan(), td, slot(1, 1), 1), static_cast<int>(r1));
    EXPECT_EQ(GetTeacherRoom(plan(), td, slot(1, 3), 1), static_cast<int>(r2));
    EXPECT_EQ(GetTeacherRoomCount(plan(), ta, slot(1, 1)), 0);
    EXPECT_EQ(occupation(r1, slot(1, 1)).Lehrer, static_cast<std::int16_t>(td));
    EXPECT_EQ(occupation(r2, slot(1, 2)).Lehrer, static_cast<std::int16_t>(td));
    // The hour counts of both teachers.
    EXPECT_EQ(plan().teacher(td)->Wochenstunden, 3);
    EXPECT_EQ(plan().teacher(td)->VerplanteStunden, 3);
    // Maths was A's only unit, so both counts drop from 3 to 0.
    EXPECT_EQ(plan().teacher(ta)->Wochenstunden, 0);
    EXPECT_EQ(plan().teacher(ta)->VerplanteStunden, 0);
    // D is free at all three slots and A leads no class here, so there is nothing to ask.
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ReplaceTest, ASpecialHourOfTheNewTeacherIsOverwrittenOnlyWhenAllowed)
{
    plan().schoolClass(k5a)->Klassenleiter = 0;
    auto before = testing_support::CopyOf(plan());
    // Not overwritable: the lesson at Mo 2 is lost, which the user declines first.
    dialogs.answer(platform::Button::No, "Das Ersetzen der Lehrkraft fortsetzen ?");
    EXPECT_FALSE(ReplaceUnitTeacherKeepingSpecialHours(plan(), maths, te, false));
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
    EXPECT_NE(dialogs.transcript().find(FormatSlotLabel(plan(), slot(1, 2)) + ": "), std::string::npos);

    // Umlauts are written as single bytes, \xFC for ü and \xF6 for ö. A hex escape takes in all
    // hex digits that follow, so before a letter from a to f the string would have to be split.
    dialogs.answer(platform::Button::Yes, "Folgende Stunden m\xFCssen gel\xF6scht werden:  \r\n");
    EXPECT_TRUE(ReplaceUnitTeacherKeepingSpecialHours(plan(), maths, te, false));
    // E keeps the special hour, and the lesson at Mo 2 goes from the class's plan too, which
    // leaves two of three lessons placed.
    EXPECT_EQ(teacherEntry(te, slot(1, 2)), -12);
    EXPECT_EQ(classEntry(k5a, slot(1, 2)), 0);
    EXPECT_EQ(teacherEntry(te, slot(1, 1)), static_cast<int>(maths));
    EXPECT_EQ(unit(maths).Verplant, 2);

    // Overwritable (special hour 12 is member 13): the special hour goes, the lesson stays.
    ASSERT_TRUE(CopyPlanData(*before, plan()));
    TAuswahlMenge overwritable;
    IncludeSetMember(13, overwritable);
    dialogs.answer(platform::Button::Yes, "Das Ersetzen der Lehrkraft fortsetzen ?");
    // The user is asked this time as well, since the special hour would be lost.
    EXPECT_TRUE(ReplaceUnitTeacher(plan(), maths, te, overwritable, false));
    EXPECT_EQ(teacherEntry(te, slot(1, 2)), static_cast<int>(maths));
    EXPECT_EQ(unit(maths).Verplant, 3);
}

TEST_F(ReplaceTest, TheWholeCouplingChangesItsTeacher)
{
    // B gets a second unit in the coupling. The links below extend the ring to re1, re2, re3 and
    // back to re1.
    const std::size_t re3 = addUnit(tb, k6a, fRe, 2);
    unit(re2).Ringnachfolger = static_cast<std::uint16_t>(re3);
    unit(re3).Ringnachfolger = static_cast<std::uint16_t>(re1);
    unit(re3).Kopplung = religion;
    // With true as last argument, the change covers each unit of the coupling that B teaches, so
    // re3 follows re1, while C's re2 stays as it is.
    EXPECT_TRUE(ReplaceUnitTeacherKeepingSpecialHours(plan(), re1, td, true));
    EXPECT_EQ(unit(re1).Lehrer, td);
    EXPECT_EQ(unit(re3).Lehrer, td);
    EXPECT_EQ(unit(re2).Lehrer, tc);
    // D now has two units in this coupling but only one cell per slot, and that cell shows re1.
    EXPECT_EQ(teacherEntry(td, slot(2, 1)), static_cast<int>(re1));
    EXPECT_EQ(teacherEntry(tb, slot(2, 1)), 0);
    EXPECT_EQ(GetTeacherRoom(plan(), td, slot(2, 1), 1), static_cast<int>(r3));
    EXPECT_EQ(teacherEntry(tc, slot(2, 1)), static_cast<int>(re2));
}

TEST_F(ReplaceTest, ATeacherWhoAlreadyTeachesTheUnitIsRefused)
{
    // D already teaches maths in 5a, so handing over A's unit would create a second one with the
    // same teacher, class and subject.
    addUnit(td, k5a, fM, 3);
    auto before = testing_support::CopyOf(plan());
    const BeepCounter beeps;
    dialogs.answer(platform::Button::Ok, "Die Unterrichtseinheit existiert bereits!");
    EXPECT_FALSE(ReplaceUnitTeacherKeepingSpecialHours(plan(), maths, td, false));
    EXPECT_EQ(beeps.beeps(), 1);
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
}

TEST_F(ReplaceTest, LeadershipIsReportedAndRemovedOnlyOnYes)
{
    // Two questions come up: whether to go on although A leads 5a, and then whether to delete that
    // leadership. Yes followed by No changes the unit and keeps the leader.
    dialogs.answer(platform::Button::Yes, "LehrerA ist 1.  Klassenleiter in  5a");
    dialogs.answer(platform::Button::No, "LehrerA ist 1. K.leiter in: 5a \rDiese Klassenleitung(en) l\xF6schen?");
    EXPECT_TRUE(ReplaceUnitTeacherKeepingSpecialHours(plan(), maths, td, false));
    EXPECT_EQ(plan().schoolClass(k5a)->Klassenleiter, ta);
    EXPECT_EQ(unit(maths).Lehrer, td);
    ASSERT_FALSE(dialogs.messages().empty());
    // The first message holds the question about going on, so the user can stop before being asked
    // about the leadership.
    EXPECT_NE(dialogs.messages().front().text.find("Das Ersetzen der Lehrkraft fortsetzen ?"), std::string::npos);

    dialogs.answer(platform::Button::Yes, "Klassenleiter");
    dialogs.answer(platform::Button::Yes, "Diese Klassenleitung(en) l\xF6schen?");
    // The way back: D teaches the unit by now and is made leader, A takes the unit over again, and
    // two Yes answers clear the leadership.
    plan().schoolClass(k5a)->Klassenleiter = static_cast<std::uint16_t>(td);
    EXPECT_TRUE(ReplaceUnitTeacherKeepingSpecialHours(plan(), maths, ta, false));
    EXPECT_EQ(plan().schoolClass(k5a)->Klassenleiter, 0);
}

// Fakes for the three TeacherWishes callbacks. They ignore their arguments, so each combination
// counts as banned, and the text is the one the dialog must begin with.
bool wishesOn() { return true; }
std::string banText(const tdaten2&, std::size_t, std::size_t, std::size_t) { return "D will nicht in 5a"; }
int ban(const tdaten2&, std::size_t, std::size_t, std::size_t) { return -1; }

TEST_F(ReplaceTest, AUnitGettingItsFirstTeacherTakesTheCurriculumHoursAndAsksAboutBans)
{
    NewSchoolType(plan(), 1, "GYM");
    plan().SchultypenZahl = 1;
    // The curriculum gives religion 3 hours in year 6, while the unit below is created with 2.
    // Finding 3 afterwards proves that the hours came from the curriculum.
    plan().schoolType(1)->Stunden[fRe][6] = 3;
    plan().schoolClass(k6a)->Schultyp = 1;
    // Teacher 0 means that the unit has none yet.
    const std::size_t open = addUnit(0, k6a, fRe, 2);
    auto before = testing_support::CopyOf(plan());
    basedataServices().TeacherWishes = {wishesOn, banText, ban};
    dialogs.answer(platform::Button::No, "D will nicht in 5a\r\rDie Einheit dennoch anlegen ?");
    EXPECT_FALSE(ReplaceUnitTeacherKeepingSpecialHours(plan(), open, td, false));
    // After No, the unit must also have kept its old hours, not just its missing teacher.
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
    dialogs.answer(platform::Button::Yes, "Die Einheit dennoch anlegen ?");
    EXPECT_TRUE(ReplaceUnitTeacherKeepingSpecialHours(plan(), open, td, false));
    EXPECT_EQ(unit(open).Lehrer, td);
    EXPECT_EQ(unit(open).Wochenstunden, 3);
    EXPECT_EQ(unit(open).LehrerDeputat, 3);
    EXPECT_EQ(plan().teacher(td)->Wochenstunden, 3);
}

TEST_F(ReplaceTest, WithoutATrialCopyNothingChangesAndTheResultSaysSo)
{
    auto before = testing_support::CopyOf(plan());
    // Each row starts an operation that cannot get memory for its trial copy. All must show the
    // same message, return false and leave the plan alone.
    struct Case {
        const char* what;
        std::function<bool(ReplaceTest&)> replace;
    } cases[] = {
        {"teacher", [](ReplaceTest& t) { return ReplaceUnitTeacherKeepingSpecialHours(t.plan(), t.maths, t.td, false); }},
        {"class", [](ReplaceTest& t) { return ReplaceUnitClass(t.plan(), t.maths, t.maths, t.k6a); }},
        {"teachers between couplings", [](ReplaceTest& t) { return SwapTeachersBetweenCouplings(t.plan(), t.maths, t.re2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Armed before memory is cut off, because storing the answer may itself need some.
        dialogs.answer(platform::Button::Ok, "Zu wenig Arbeitsspeicher!");
        // Starts as true, so that a false can only come from the call.
        bool result = true;
        {
            const testing_support::AllocationFailure failure(0);
            result = c.replace(*this);
        }
        EXPECT_FALSE(result);
        EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
    }
}

TEST_F(ReplaceTest, ANewClassBusyAtOneSlotListsItFirst)
{
    // D's lesson occupies 6a at Mo 3, one of the three slots that maths needs there.
    const std::size_t other = addUnit(td, k6a, fRe, 1);
    place(other, slot(1, 3));
    settle();
    auto before = testing_support::CopyOf(plan());
    dialogs.answer(platform::Button::No, "\r\rErsetzen der Klasse fortsetzen ?");
    EXPECT_FALSE(ReplaceUnitClass(plan(), maths, maths, k6a));
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
    EXPECT_NE(dialogs.transcript().find("Folgende Stunden m\xFCssen gel\xF6scht werden:\r\n" +
                                        FormatSlotLabel(plan(), slot(1, 3)) + ": "),
              std::string::npos);

    dialogs.answer(platform::Button::Yes, "Ersetzen der Klasse fortsetzen ?");
    EXPECT_TRUE(ReplaceUnitClass(plan(), maths, maths, k6a));
    EXPECT_EQ(unit(maths).Klasse, k6a);
    // Periods 1 and 2 are free in 6a, so these lessons move from one class plan to the other while
    // the teacher's cells stay.
    for (int p : {1, 2}) {
        EXPECT_EQ(classEntry(k6a, slot(1, p)), static_cast<int>(maths));
        EXPECT_EQ(classEntry(k5a, slot(1, p)), 0);
        EXPECT_EQ(teacherEntry(ta, slot(1, p)), static_cast<int>(maths));
    }
    // At period 3 the lesson already in 6a wins. The maths lesson is dropped, so A's cell must be
    // emptied as well.
    EXPECT_EQ(classEntry(k6a, slot(1, 3)), static_cast<int>(other));
    EXPECT_EQ(teacherEntry(ta, slot(1, 3)), 0);
    // Two maths lessons moved in and one lesson was there before, which makes 3.
    EXPECT_EQ(plan().schoolClass(k6a)->VerplanteStunden, 3);
    EXPECT_EQ(plan().schoolClass(k5a)->VerplanteStunden, 1); // religion stays
    // Only the low byte of the class's number is compared: 300 pupils would read as 44.
    EXPECT_EQ(unit(maths).Schuelerzahl, plan().schoolClass(k6a)->Schuelerzahl & 0xFF);
}

TEST_F(ReplaceTest, ReplacingTheSubject)
{
    const BeepCounter beeps;
    // A already teaches Ev in 5a, so turning maths into Ev would make a duplicate.
    addUnit(ta, k5a, fEv, 2);
    dialogs.answer(platform::Button::Ok, "Unterrichtseinheit existiert bereits!");
    EXPECT_FALSE(ReplaceUnitSubject(plan(), maths, fEv));
    EXPECT_EQ(unit(maths).Fach, fM);
    EXPECT_EQ(beeps.beeps(), 1);

    NewSchoolType(plan(), 1, "GYM");
    plan().SchultypenZahl = 1;
    // Religion gets 2 hours in year 5, so the change of subject must lower the unit from 3 hours
    // to 2.
    plan().schoolType(1)->Stunden[fRe][5] = 2;
    plan().schoolClass(k5a)->Schultyp = 1;
    plan().subject(fRe)->Fachraumgruppe = 1;
    plan().subject(fRe)->Ignorieren = 1;
    unit(maths).Fachraumgruppe = 3;
    // The subject brings room group 1 as its default, but a unit with this flag keeps its own
    // group 3.
    unit(maths).Flags |= UnitFlag::RoomGroupProtected;
    // B's re1 is religion in 5a too, but with another teacher, so it does not count as the same
    // unit.
    EXPECT_TRUE(ReplaceUnitSubject(plan(), maths, fRe));
    EXPECT_EQ(unit(maths).Fach, fRe);
    EXPECT_EQ(unit(maths).Wochenstunden, 2);
    EXPECT_EQ(unit(maths).PoolIgnorieren, 1);
    EXPECT_EQ(unit(maths).Fachraumgruppe, 3); // protected from the subject's default
    EXPECT_TRUE(ReplaceUnitSubject(plan(), maths, 0)); // no subject: a beep, nothing else
    EXPECT_EQ(unit(maths).Fach, fRe);
    EXPECT_EQ(beeps.beeps(), 2);
}

TEST_F(ReplaceTest, SwappingTeachersInsideACouplingSwapsEntriesAndRooms)
{
    TAuswahlMenge marks;
    // Units are members under their own number, without the added one that special hours have.
    IncludeSetMember(re1, marks);
    IncludeSetMember(re2, marks);
    EXPECT_TRUE(SwapTeachersOfTwoUnits(plan(), marks));
    // A successful swap empties the set of marks.
    EXPECT_TRUE(IsSetEmpty(marks));
    EXPECT_EQ(unit(re1).Lehrer, tc);
    EXPECT_EQ(unit(re2).Lehrer, tb);
    EXPECT_EQ(teacherEntry(tb, slot(2, 1)), static_cast<int>(re2));
    EXPECT_EQ(teacherEntry(tc, slot(2, 1)), static_cast<int>(re1));
    // Rooms stay with the unit and not with the teacher: re1 remains in R3, now with C, and re2 in
    // R1, now with B.
    EXPECT_EQ(GetTeacherRoom(plan(), tb, slot(2, 1), 1), static_cast<int>(r1));
    EXPECT_EQ(GetTeacherRoom(plan(), tc, slot(2, 1), 1), static_cast<int>(r3));
    EXPECT_EQ(occupation(r1, slot(2, 1)).Lehrer, static_cast<std::int16_t>(tb));
    // Both teachers have their lesson at the same slot, so nothing is lost and no question is
    // needed.
    EXPECT_TRUE(dialogs.messages().empty());
}

TEST_F(ReplaceTest, SwappingTeachersBetweenCouplingsMovesEachOnesLessons)
{
    plan().schoolClass(k5a)->Klassenleiter = 0;
    TAuswahlMenge marks;
    // The marked units belong to different couplings and lie on different days, so here the
    // lessons have to find free slots in the other teacher's plan.
    IncludeSetMember(maths, marks);
    IncludeSetMember(re2, marks);
    // A's maths moves to C where C is free (Mo 1-3); C's religion moves to A (Tu 1).
    EXPECT_TRUE(SwapTeachersOfTwoUnits(plan(), marks));
    EXPECT_EQ(unit(maths).Lehrer, tc);
    EXPECT_EQ(unit(re2).Lehrer, ta);
    for (int p : {1, 2, 3}) {
        EXPECT_EQ(teacherEntry(tc, slot(1, p)), static_cast<int>(maths));
        EXPECT_EQ(teacherEntry(ta, slot(1, p)), 0);
    }
    EXPECT_EQ(teacherEntry(ta, slot(2, 1)), static_cast<int>(re2));
    EXPECT_EQ(teacherEntry(tc, slot(2, 1)), 0);
    EXPECT_EQ(GetTeacherRoom(plan(), tc, slot(1, 1), 1), static_cast<int>(r1));
    // A takes over the room C had for religion on Tu 1, which happens to be R1 as well.
    EXPECT_EQ(GetTeacherRoom(plan(), ta, slot(2, 1), 1), static_cast<int>(r1));
    EXPECT_EQ(occupation(r1, slot(2, 1)).Lehrer, static_cast<std::int16_t>(ta));
    // The weekly hours change places with the units: A now has the 2 hours of religion, C the 3 of
    // maths.
    EXPECT_EQ(plan().teacher(ta)->Wochenstunden, 2);
    EXPECT_EQ(plan().teacher(tc)->Wochenstunden, 3);
}

TEST_F(ReplaceTest, ASwapIsImpossibleWhenATeacherIsAlreadyInTheOtherCoupling)
{
    // A becomes a third member of the religion coupling, with the ring running re1, re2, extra and
    // back to re1. Taking over re2 as well would put A into this coupling twice.
    const std::size_t extra = addUnit(ta, k6a, fEv, 2);
    unit(re2).Ringnachfolger = static_cast<std::uint16_t>(extra);
    unit(extra).Ringnachfolger = static_cast<std::uint16_t>(re1);
    unit(extra).Kopplung = religion;
    auto before = testing_support::CopyOf(plan());
    dialogs.answer(platform::Button::Ok, "ist in ");
    EXPECT_FALSE(SwapTeachersBetweenCouplings(plan(), maths, re2));
    EXPECT_NE(dialogs.transcript().find(" schon enthalten.\r\rDer direkte Austausch ist deshalb hier nicht m\xF6glich!"),
              std::string::npos);
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
}

TEST_F(ReplaceTest, ADeclinedSwapAsksNothingAboutLeaderships)
{
    TAuswahlMenge marks;
    IncludeSetMember(maths, marks);
    IncludeSetMember(re2, marks);
    auto before = testing_support::CopyOf(plan());
    dialogs.answer(platform::Button::No, "Den Tausch dennoch ausf\xFChren?");
    EXPECT_FALSE(SwapTeachersOfTwoUnits(plan(), marks));
    // A still leads 5a here, unlike in the swap tests that clear the leadership. Exactly one
    // message shows that no further question follows a No.
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
}

TEST_F(ReplaceTest, LessonsThatCannotMoveInASwapAreListed)
{
    plan().schoolClass(k5a)->Klassenleiter = 0;
    plan().teacher(tc)->Plan[slot(1, 2)] = -12; // C is busy on Mo 2
    settle();
    auto before = testing_support::CopyOf(plan());
    // First declined, then accepted: the plan must still be complete after the No, so that the
    // second call starts from the same state.
    dialogs.answer(platform::Button::No, "Ersetzen der Lehrkraft fortsetzen ?");
    EXPECT_FALSE(SwapTeachersBetweenCouplings(plan(), maths, re2));
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
    dialogs.answer(platform::Button::Yes, "Ersetzen der Lehrkraft fortsetzen ?");
    EXPECT_TRUE(SwapTeachersBetweenCouplings(plan(), maths, re2));
    // C's special hour stays, and the maths lesson at that slot is lost, which leaves 2 of 3
    // placed.
    EXPECT_EQ(teacherEntry(tc, slot(1, 2)), -12);
    EXPECT_EQ(classEntry(k5a, slot(1, 2)), 0);
    EXPECT_EQ(unit(maths).Verplant, 2);
}

TEST_F(ReplaceTest, NumbersThatNameNothingAreRefused)
{
    auto before = testing_support::CopyOf(plan());
    // A new teacher, class or subject that does not exist gives false, whereas a missing unit
    // below gives true. A caller therefore cannot take true as proof that something changed.
    EXPECT_FALSE(ReplaceUnitTeacherKeepingSpecialHours(plan(), maths, 99, false));
    EXPECT_FALSE(ReplaceUnitClass(plan(), maths, maths, 99));
    EXPECT_FALSE(ReplaceUnitSubject(plan(), maths, 99));
    // An invalid unit is nothing to do.
    EXPECT_TRUE(ReplaceUnitTeacherKeepingSpecialHours(plan(), 99, td, false));
    EXPECT_TRUE(ReplaceUnitClass(plan(), 99, 99, k6a));
    EXPECT_TRUE(ReplaceUnitSubject(plan(), 99, fRe));
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
}

TEST_F(ReplaceTest, ATeacherAlreadyInTheCouplingTakesOverTheUnitWithoutItsCells)
{
    // C teaches in the religion coupling already: B's cell there is given up and listed.
    dialogs.answer(platform::Button::Yes, "Das Ersetzen der Lehrkraft fortsetzen ?");
    EXPECT_TRUE(ReplaceUnitTeacherKeepingSpecialHours(plan(), re1, tc, false));
    EXPECT_EQ(unit(re1).Lehrer, tc);
    EXPECT_EQ(teacherEntry(tb, slot(2, 1)), 0);
    EXPECT_EQ(GetTeacherRoomCount(plan(), tb, slot(2, 1)), 0);
    // C has one cell at this slot and it already shows re2, so B's cell cannot move there. The
    // class still has its lesson, as 5a's cell keeps re1.
    EXPECT_EQ(teacherEntry(tc, slot(2, 1)), static_cast<int>(re2));
    EXPECT_EQ(classEntry(k5a, slot(2, 1)), static_cast<int>(re1));
    // re1 was B's only placed unit, so nothing planned remains.
    EXPECT_EQ(plan().teacher(tb)->VerplanteStunden, 0);
}

TEST_F(ReplaceTest, ANewClassAlreadyInTheCouplingTakesNoCellOfItsOwn)
{
    dialogs.answer(platform::Button::Yes, "Ersetzen der Klasse fortsetzen ?");
    EXPECT_TRUE(ReplaceUnitClass(plan(), re1, re1, k5b));
    EXPECT_EQ(unit(re1).Klasse, k5b);
    // 5a gives up its cell, but 5b's cell already shows re2 and is not overwritten. The lesson of
    // re1 remains visible in B's plan, so nothing changes on the teacher's side.
    EXPECT_EQ(classEntry(k5a, slot(2, 1)), 0);
    EXPECT_EQ(classEntry(k5b, slot(2, 1)), static_cast<int>(re2));
    EXPECT_EQ(teacherEntry(tb, slot(2, 1)), static_cast<int>(re1));
}

} // namespace
} // namespace basedata_testing
