/*
 * Checks how the entries of one day become extra-work records, and how those records move the
 * monthly plus, minus and supervision counts of the statistics. The fixture gives each teacher of
 * the plan a statistics row and installs its own hooks in the context. A test then builds a day
 * from entries and absences, calls a booking or rebuild function, and compares two results: the
 * record list in the day, and the month column in the teacher's row. The statistics table lives as
 * long as the fixture, so tests that loop over cases either compare with a count read beforehand
 * or expect it to stay at zero throughout. Single bookings are tested first, then the rebuild that
 * derives all records of a day anew.
 */
#include "subst_fixture.h"

#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "substdata/day_records.h"
#include "substdata/extra_work.h"
#include "substdata/option_lists.h"
#include "substdata/timetables.h"
#include "substdata/statistics.h"
#include "substdata/statistics_file.h"
#include "substdata/undo_journal.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

using namespace korva;
using namespace subst_tests;
using platform::Button;
using testing_support::ScriptedDialogs;

namespace {

// Teachers are addressed by their index in the plan. Lehrerzeilen translates that index into a
// statistics row, which may be a different number, so the counts must be read through it and not
// by the plan index.
class ExtraWork : public SubstTest {
public:
    ExtraWork()
    {
        ctx.Statistik = &stat;
        // The old hooks have to be saved before the next line overwrites the pointer, because the
        // destructor restores them.
        previous = ctx.Hooks;
        ctx.Hooks = &hooks;
        for (std::size_t t = 1; t <= plan().LehrerZahl; ++t)
            ctx.Stundenplaene[0].Lehrerzeilen[t] =
                static_cast<std::uint16_t>(FindOrAddStatisticsTeacher(stat, plan().teacher(t)->Kuerzel.view()));
    }
    // The hooks object is a member of this fixture, so the context must stop pointing at it before
    // it is destroyed.
    ~ExtraWork() override { ctx.Hooks = previous; }

    // Sch substitutes Mei's lesson in slot 1 as paid extra work.
    std::size_t paidSubstitution(TTagesplan& d, std::uint32_t kind = 0, std::uint32_t extra = EntryFlag::ExtraWork)
    {
        // The kind number and the flag bits share the one Flags field, so they are simply
        // combined: kind 5 with ExtraWork gives 5 | ExtraWork. The entry is reset first because a
        // later reset would wipe the fields set here.
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Slot = 1;
        e.Lehrer = 1;
        e.Vertreter = 2;
        e.Klasse = 1;
        e.Flags = kind | extra;
        AddSubstitutionEntry(ctx, d, e);
        // The entry count after adding serves as the index of the new entry, since the day's lists
        // count from 1.
        return d.EintragZahl;
    }
    // The general form of an entry: teacher is the one whose lesson it is, substitute the one who
    // takes it. VerlegtNach is not a parameter, so tests with a moved lesson set it on the stored
    // entry afterwards.
    std::size_t lessonEntry(TTagesplan& d, std::uint16_t slot, std::uint16_t teacher, std::uint16_t substitute,
                            std::uint16_t klasse, std::uint32_t flags = 0)
    {
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Slot = slot;
        e.Lehrer = teacher;
        e.Vertreter = substitute;
        e.Klasse = klasse;
        e.Flags = flags;
        AddSubstitutionEntry(ctx, d, e);
        return d.EintragZahl;
    }
    // Adds an absence of a teacher (klasse 0) or of a class (teacher 0). On the Monday used here,
    // bit n of the mask covers slot n: 0x2 covers slot 1 and 0x8 covers slot 3.
    void absence(TTagesplan& d, std::uint16_t teacher, std::uint16_t klasse, std::uint16_t mode, std::uint32_t mask)
    {
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Flags = EntryFlag::Absence;
        e.Lehrer = teacher;
        e.Klasse = klasse;
        // An absence has no substitute, so the high byte of this field carries its mode: mode 1 is
        // stored as 0x0100, mode 3 as 0x0300.
        e.Vertreter = static_cast<std::uint16_t>(mode << 8);
        e.Stundenmaske = mask;
        AddAbsenceEntry(ctx, d, e, false);
    }
    // Adds a planned hour to the school year, not to a day, so it applies to later days too until
    // PlanMehrarbeitZahl is set back. Teacher and slot are stored as short name and label, not as
    // indexes. In the rebuild cases direction 1 leads to a minus hour and direction 0 to an extra
    // hour.
    void planHour(std::size_t teacher, std::size_t slot, std::int32_t direction)
    {
        // The count is raised before it is used as the index, so the first planned hour lands in
        // place 1.
        TPlanMehrarbeit& p = ctx.Schuljahr.PlanMehrarbeitListe[static_cast<std::size_t>(++ctx.Schuljahr.PlanMehrarbeitZahl)];
        p.Lehrer = plan().teacher(teacher)->Kuerzel.view();
        p.Stunde = FormatSlotShortLabel(plan(), slot);
        p.Richtung = direction;
    }
    std::int16_t minus(std::size_t teacher, std::int32_t date = kMonday)
    {
        // Column 0 means that the month has no column yet, which is read as a count of zero
        // instead of being used as an index.
        const std::size_t c = GetStatisticsMonthColumn(stat, date, false);
        return c ? stat.Lehrer[ctx.Stundenplaene[0].Lehrerzeilen[teacher]].Minus[c] : 0;
    }
    // The records of the day as (teacher, slot, flags), in list order.
    std::vector<std::tuple<int, int, std::uint32_t>> records(const TTagesplan& d)
    {
        // Comparing this list with an expected one also checks the order of the records and that
        // there are no surplus ones.
        std::vector<std::tuple<int, int, std::uint32_t>> list;
        for (std::size_t i = 1; i <= d.MehrarbeitZahl; ++i)
            list.emplace_back(d.Mehrarbeit[i].Lehrer, d.Mehrarbeit[i].Slot, d.Mehrarbeit[i].Flags);
        return list;
    }
    // The counterpart of minus() for extra hours, with the same rule that a month without a column
    // counts as zero.
    std::int16_t plus(std::size_t teacher, std::int32_t date = kMonday)
    {
        const std::size_t c = GetStatisticsMonthColumn(stat, date, false);
        return c ? stat.Lehrer[ctx.Stundenplaene[0].Lehrerzeilen[teacher]].Plus[c] : 0;
    }

    TMehrarbeitsstatistik stat;
    ExtraWorkHooks hooks;
    // What ctx.Hooks held before the fixture; null is a possible value and is restored like any
    // other.
    SubstDataHooks* previous = nullptr;
};

// The fourth argument chooses between booking (true) and taking back (false). Two bookings leave
// one record and a count of 1; the first taking back brings both to 0, and the second must not
// push the count to -1.
TEST_F(ExtraWork, BookingTwiceKeepsOneRecordAndCountsOnce)
{
    auto d = newDay();
    const std::size_t e = paidSubstitution(*d);
    BookEntryExtraWork(ctx, *d, e, true, true);
    BookEntryExtraWork(ctx, *d, e, true, true);
    ASSERT_EQ(d->MehrarbeitZahl, 1);
    EXPECT_EQ(d->Mehrarbeit[1].Lehrer, 2);
    EXPECT_EQ(d->Mehrarbeit[1].Flags, ExtraWorkFlag::Plus | ExtraWorkFlag::KindSubstitute);
    EXPECT_EQ(plus(2), 1);

    BookEntryExtraWork(ctx, *d, e, false, true);
    EXPECT_EQ(d->MehrarbeitZahl, 0);
    EXPECT_EQ(plus(2), 0);
    BookEntryExtraWork(ctx, *d, e, false, true);
    EXPECT_EQ(plus(2), 0) << "taking back an entry without record changes nothing";
}

// Kind 5 without the extra-work flag gives a record only while MitMeMinus is on. With the flag
// set, the option makes no difference. In both booked cases the record is marked InsteadOfClass.
TEST_F(ExtraWork, InPlaceOfAnotherClassBooksOnlyWhenCancelledLessonsAreOffset)
{
    struct Case {
        bool offset;
        std::uint32_t extra;
        std::size_t records;
    };
    for (const Case c : {Case{false, 0, 0}, Case{true, 0, 1}, Case{false, EntryFlag::ExtraWork, 1}}) {
        SCOPED_TRACE(testing::Message() << c.offset << " " << c.extra);
        ctx.Optionen.MitMeMinus = c.offset;
        auto d = newDay();
        BookEntryExtraWork(ctx, *d, paidSubstitution(*d, 5, c.extra), true, true);
        ASSERT_EQ(d->MehrarbeitZahl, c.records);
        if (c.records) {
            EXPECT_TRUE(d->Mehrarbeit[1].Flags & ExtraWorkFlag::InsteadOfClass);
        }
    }
}

TEST_F(ExtraWork, RecordsRemoveInPlaceAndSortBySlotThenTeacher)
{
    auto d = newDay();
    for (std::uint8_t s = 1; s <= 5; ++s)
        AddExtraWorkRecord(ctx, *d, TMehrarbeitseintrag{1, 0, s, ExtraWorkFlag::Plus}, false);
    // Removing place 3 of slots 1 to 5 moves the later records down by one, so places 3 and 4 then
    // hold slots 4 and 5. Code that removes records while walking forward must allow for this
    // shift.
    RemoveExtraWorkRecordCounted(ctx, *d, 3, false);
    ASSERT_EQ(d->MehrarbeitZahl, 4);
    EXPECT_EQ(d->Mehrarbeit[3].Slot, 4);
    EXPECT_EQ(d->Mehrarbeit[4].Slot, 5);
    EXPECT_EQ(d->Mehrarbeit[5], TMehrarbeitseintrag{}) << "the old fifth place is empty";

    auto e = newDay();
    AddExtraWorkRecord(ctx, *e, TMehrarbeitseintrag{7, 0, 3, 0}, false);
    AddExtraWorkRecord(ctx, *e, TMehrarbeitseintrag{9, 0, 1, 0}, false);
    AddExtraWorkRecord(ctx, *e, TMehrarbeitseintrag{2, 0, 3, 0}, false);
    // The slot decides first and the teacher second: (7, slot 3), (9, slot 1), (2, slot 3) becomes
    // teachers 9, 2, 7.
    SortExtraWorkRecords(*e);
    EXPECT_EQ(e->Mehrarbeit[1].Lehrer, 9);
    EXPECT_EQ(e->Mehrarbeit[2].Lehrer, 2);
    EXPECT_EQ(e->Mehrarbeit[3].Lehrer, 7);
    EXPECT_TRUE(IsDuplicateExtraWorkRecord(*e, 1, 3, 0, 2)) << "slot 3, teacher 2, same kind as record 2";
    // None of the three records has slot 0 or teacher 0, so nothing can match.
    EXPECT_FALSE(IsDuplicateExtraWorkRecord(*e, 2, 0, 0, 0));
}

TEST_F(ExtraWork, AFullListRefusesTheBookingWithAWarning)
{
    auto d = newDay();
    // Blank records are enough to fill the list, because only the number of places matters here.
    for (std::size_t i = 1; i <= kMaxExtraWorkRecords; ++i)
        ASSERT_TRUE(AppendExtraWorkRecord(ctx, *d));
    const std::size_t e = paidSubstitution(*d);
    ScriptedDialogs dialogs;
    // The expected warning and its answer must be set up before the booking that raises it.
    dialogs.answer(Button::Ok, "Die Mehrarbeit wurde nicht gebucht.");
    BookEntryExtraWork(ctx, *d, e, true, true);
    EXPECT_EQ(d->MehrarbeitZahl, kMaxExtraWorkRecords);
    EXPECT_EQ(plus(2), 0) << "a refused booking is not counted either";
}

TEST_F(ExtraWork, CountsStayWhenTheDayIsFrozenOrNotLinked)
{
    // The first round freezes the day, the second unlinks the timetable from the statistics.
    // Either condition alone keeps the month count at zero, while the record is still added to the
    // day.
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant);
        auto d = newDay();
        if (variant == 0)
            d->Zustand |= DayState::Frozen;
        else
            ctx.Stundenplaene[0].StatistikVerknuepft = 0;
        BookEntryExtraWork(ctx, *d, paidSubstitution(*d), true, true);
        EXPECT_EQ(d->MehrarbeitZahl, 1) << "the record is kept, only the month count is frozen";
        EXPECT_EQ(plus(2), 0);
        ctx.Stundenplaene[0].StatistikVerknuepft = 1;
    }
}

// A day that is never written books nothing, or every read of it would book the same again.
TEST_F(ExtraWork, CountsStayForADayThatIsNeverWritten)
{
    // Two separate conditions stop the counting: a state bit of the day itself, or a timetable
    // marked incomplete. The second is lifted once the incomplete timetable has been accepted,
    // which is why only the last case counts an hour.
    struct Case {
        const char* what;
        std::uint16_t state;
        bool shortTimetable;
        bool accepted;
        int counted;
    };
    const Case cases[] = {
        {"its file could not be read", DayState::Unreadable, false, false, 0},
        {"read only for another day's counts", DayState::ReadForCounts, false, false, 0},
        {"over a timetable read short", 0, true, false, 0},
        {"over a timetable read short that the planner took on", 0, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx.Stundenplaene[0].incomplete = c.shortTimetable;
        ctx.Stundenplaene[0].incompleteAccepted = c.accepted;
        auto d = newDay();
        d->Zustand |= c.state;
        // The table is shared by all cases, so only the difference made by this booking is
        // compared.
        const int before = plus(2);
        BookEntryExtraWork(ctx, *d, paidSubstitution(*d), true, true);
        EXPECT_EQ(d->MehrarbeitZahl, 1);
        EXPECT_EQ(plus(2) - before, c.counted);
    }
    ctx.Stundenplaene[0].incomplete = false;
}

TEST_F(ExtraWork, DutySubstitutionsCountAsSupervisions)
{
    auto d = newDay();
    // The third argument replaces the default ExtraWork flag, so this entry is a duty only. It
    // adds 1 to Aufsichten and leaves the record list empty.
    const std::size_t e = paidSubstitution(*d, 0, EntryFlag::Supervision);
    BookEntryExtraWork(ctx, *d, e, true, true);
    EXPECT_EQ(d->MehrarbeitZahl, 0);
    const std::size_t c = GetStatisticsMonthColumn(stat, kMonday, false);
    ASSERT_NE(c, 0u);
    EXPECT_EQ(stat.Lehrer[ctx.Stundenplaene[0].Lehrerzeilen[2]].Aufsichten[c], 1);
}

// A covered break duty marked as paid extra work (as a substitute put in from the grid marks
// it) still counts as a supervision and books no plus hour: the day's rebuild at its next
// load derives none, and would take one booked here away again.
TEST_F(ExtraWork, ACoveredDutyMarkedAsExtraWorkBooksASupervisionThatARebuildKeeps)
{
    for (const std::uint32_t extra : {0u, EntryFlag::ExtraWork}) {
        SCOPED_TRACE(extra);
        auto d = newDay();
        const std::size_t e = lessonEntry(*d, 3, 2, 1, 1, EntryFlag::Supervision | EntryFlag::TeacherAbsent | extra);
        // This runs before anything is booked in the first round and the result is used as an
        // index unchecked, so the column is requested with true, unlike in the plain lookups of
        // plus() and minus().
        const std::size_t c = GetStatisticsMonthColumn(stat, kMonday, true);
        const std::int16_t duties = stat.Lehrer[ctx.Stundenplaene[0].Lehrerzeilen[1]].Aufsichten[c];
        const std::int16_t hours = plus(1);
        BookEntryExtraWork(ctx, *d, e, true, true);
        EXPECT_EQ(d->MehrarbeitZahl, 0);
        EXPECT_EQ(plus(1), hours);
        EXPECT_EQ(stat.Lehrer[ctx.Stundenplaene[0].Lehrerzeilen[1]].Aufsichten[c], duties + 1);
        // If the booking had wrongly produced a plus hour, the rebuild would be the place where
        // records and counts drift apart, so both are compared again after it.
        RebuildDayExtraWork(ctx, *d, true);
        EXPECT_EQ(d->MehrarbeitZahl, 0);
        EXPECT_EQ(plus(1), hours);
    }
}

// The same entry gives one record on a day plan; on a permanent plan the booking leaves the list
// empty.
TEST_F(ExtraWork, NothingHappensInTheTimetablePlannerOrOnAPermanentPlan)
{
    auto p = newPermanentPlan();
    BookEntryExtraWork(ctx, *p, paidSubstitution(*p), true, true);
    EXPECT_EQ(p->MehrarbeitZahl, 0);
}

TEST_F(ExtraWork, ANegativeBalanceComesFromTheTeachersStatisticsRow)
{
    auto d = newDay();
    EXPECT_FALSE(HasNegativeHourBalance(ctx, *d, 2));
    TMehrarbeitseintrag minus{2, 0, 1, ExtraWorkFlag::Minus | ExtraWorkFlag::KindLostLesson};
    // With true as the last argument the record is also counted in the statistics, and that minus
    // hour is what turns the balance of teacher 2 negative. Teacher 1 has a row of his own and is
    // not affected.
    AddExtraWorkRecord(ctx, *d, minus, true);
    EXPECT_TRUE(HasNegativeHourBalance(ctx, *d, 2));
    EXPECT_FALSE(HasNegativeHourBalance(ctx, *d, 1));
    ctx.Statistik = nullptr;
    EXPECT_FALSE(HasNegativeHourBalance(ctx, *d, 2)) << "no table: nothing to say";
}

TEST_F(ExtraWork, TheHooksTakeTheBookingBackWhenARecordIsRemoved)
{
    auto d = newDay();
    BookEntryExtraWork(ctx, *d, paidSubstitution(*d), true, true);
    ASSERT_EQ(plus(2), 1);
    // The record is removed by its place in the list, not through its entry, so the count falling
    // from 1 to 0 shows that the removal itself takes the hour back.
    RemoveExtraWorkRecord(ctx, *d, 1);
    EXPECT_EQ(plus(2), 0);
}

using Records = std::vector<std::tuple<int, int, std::uint32_t>>;
// Flags are compared exactly, so each constant joins the direction of the hour with its kind. One
// record may carry both sets, as in the last rebuild case.
constexpr std::uint32_t kLost = ExtraWorkFlag::Minus | ExtraWorkFlag::KindLostLesson;
constexpr std::uint32_t kPaid = ExtraWorkFlag::Plus | ExtraWorkFlag::KindSubstitute;

// Each case after the first changes one condition of the booked one, and each such change alone is
// enough to prevent the minus hour.
TEST_F(ExtraWork, AMinusHourIsBookedOnlyForAPresentTeacherWhoseLessonIsReallyLost)
{
    struct Case {
        const char* what;
        bool offset;
        bool teacherAway;
        std::uint32_t flags;
        std::uint16_t movedTo;
        bool booked;
    };
    const Case cases[] = {
        {"present, lesson given by another", true, false, 0, 0, true},
        {"cancelled lessons not offset", false, false, 0, 0, false},
        {"the teacher is absent himself", true, true, 0, 0, false},
        {"the lesson was moved to another slot", true, false, 0, 5, false},
        {"a duty is no lesson", true, false, EntryFlag::Supervision, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx.Optionen.MitMeMinus = c.offset;
        auto d = newDay();
        if (c.teacherAway)
            absence(*d, 1, 0, 0, 0xFFFFFFFFu);
        std::size_t e = lessonEntry(*d, 1, 1, 2, 1, c.flags);
        d->Eintraege[e].VerlegtNach = c.movedTo;
        const std::int16_t before = minus(1);
        // The result is the place of the new record, or 0 when nothing was booked.
        const std::size_t r = BookTeacherMinusHour(ctx, *d, e);
        EXPECT_EQ(r != 0, c.booked);
        EXPECT_EQ(minus(1) - before, c.booked ? 1 : 0);
        if (c.booked) {
            EXPECT_EQ(records(*d), (Records{{1, 1, kLost}}));
            EXPECT_EQ(d->Mehrarbeit[r].Klasse, 1) << "the class of the teacher's own unit";
            RemoveCancelledLessonRecord(ctx, *d, e);
            EXPECT_EQ(d->MehrarbeitZahl, 0);
            EXPECT_EQ(minus(1), before);
        }
    }
}

// Asks for teacher 1 in slot 1. His lesson taken by teacher 2 gives 256, but naming himself as
// substitute gives 1. A lesson moved away gives 2 even though teacher 2 is entered as substitute.
// SpecialHour adds 4 to the 256.
TEST_F(ExtraWork, TheTeachersRoleInASlotComesFromEveryEntryThatNamesHim)
{
    struct Case {
        std::uint16_t substitute;
        std::uint16_t movedTo;
        std::uint32_t flags;
        std::uint32_t expected;
    };
    for (const Case c : {Case{2, 0, 0, 256u}, Case{1, 0, 0, 1u}, Case{2, 9, 0, 2u},
                         Case{2, 0, EntryFlag::SpecialHour, 256u | 4u}}) {
        SCOPED_TRACE(testing::Message() << c.substitute << " " << c.movedTo << " " << c.flags);
        auto d = newDay();
        const std::size_t e = lessonEntry(*d, 1, 1, c.substitute, 1, c.flags);
        d->Eintraege[e].VerlegtNach = c.movedTo;
        EXPECT_EQ(GetTeacherEntryFlagsInSlot(ctx, *d, 1, 1), c.expected);
        EXPECT_EQ(GetTeacherEntryFlagsInSlot(ctx, *d, 2, 1), 0u) << "another slot";
    }
}

// Only modes 0 and 1 take the lesson away, and only if the mask covers the slot: 0x4 misses slot
// 1. The mode1 result is also true when no absence covers the slot or when mode 3 does, so it says
// nothing about an absence unless the return value is true as well.
TEST_F(ExtraWork, ClassAbsencesTakeALessonAwayByTheirMode)
{
    struct Case {
        std::uint16_t mode;
        std::uint32_t mask;
        bool away, allMode1;
    };
    for (const Case c : {Case{1, 0x2, true, true}, Case{0, 0x2, true, false}, Case{2, 0x2, false, false},
                         Case{3, 0x2, false, true}, Case{1, 0x4, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.mask);
        auto d = newDay();
        absence(*d, 0, 1, c.mode, c.mask);
        bool mode3 = false, mode1 = false;
        EXPECT_EQ(GetClassAbsenceCoverage(ctx, *d, 1, 1, mode3, mode1), c.away);
        EXPECT_EQ(mode1, c.allMode1);
        EXPECT_EQ(AreUnitClassesAbsentInSlot(ctx, *d, 1, 1, mode3, mode1), c.away) << "Mei's unit in 5a";
    }
    // The coupled lesson of Kra in slot 3 is away only when all three of its classes are.
    auto d = newDay();
    // Two of the three classes absent in slot 3 (bit 3, 0x8) are not enough; the third absence
    // below tips the result.
    absence(*d, 0, 1, 1, 0x8);
    absence(*d, 0, 2, 1, 0x8);
    bool mode3 = false, mode1 = false;
    EXPECT_FALSE(AreUnitClassesAbsentInSlot(ctx, *d, 3, 3, mode3, mode1));
    absence(*d, 0, 3, 1, 0x8);
    EXPECT_TRUE(AreUnitClassesAbsentInSlot(ctx, *d, 3, 3, mode3, mode1));
}

TEST_F(ExtraWork, ARebuildDerivesTheRecordsOfTheDay)
{
    // The setup runs inside the loop, after the planned hours have been cleared, so that what it
    // adds reaches only its own case.
    struct Case {
        const char* what;
        std::function<void(TTagesplan&)> setup;
        Records expected;
    };
    const Case cases[] = {
        {"Mei absent, Sch substitutes as paid extra work",
         [&](TTagesplan& d) {
             absence(d, 1, 0, 0, 0x2);
             lessonEntry(d, 1, 1, 2, 1, EntryFlag::ExtraWork);
         },
         {{2, 1, kPaid}}},
        {"Mei absent, an unpaid substitution books nothing",
         [&](TTagesplan& d) {
             absence(d, 1, 0, 0, 0x2);
             lessonEntry(d, 1, 1, 2, 1);
         },
         {}},
        {"Mei present while Sch holds her lesson: her lesson is lost",
         [&](TTagesplan& d) { lessonEntry(d, 1, 1, 2, 1); },
         {{1, 1, kLost}}},
        {"5a away all morning: Mei's lesson is lost",
         [&](TTagesplan& d) { absence(d, 0, 1, 1, 0xFFFFFFFFu); },
         {{1, 1, kLost}}},
        {"5a away in mode 0: not counted as lost",
         [&](TTagesplan& d) { absence(d, 0, 1, 0, 0x2); },
         {}},
        {"lesson in place of another class with offsetting",
         [&](TTagesplan& d) {
             // Mei's absence keeps her from getting a minus hour of her own, so the record of
             // teacher 3 is the only one. Kind 5 earns it without the extra-work flag.
             absence(d, 1, 0, 0, 0x2);
             lessonEntry(d, 1, 1, 3, 1, 5);
         },
         {{3, 1, kPaid | ExtraWorkFlag::InsteadOfClass}}},
        {"a planned minus hour without a lesson",
         [&](TTagesplan&) { planHour(2, 4, 1); },
         {{2, 4, kLost}}},
        {"a planned extra hour held as the own lesson",
         [&](TTagesplan&) { planHour(2, 2, 0); },
         {{2, 2, kPaid | ExtraWorkFlag::PlannedHourHeld}}},
        {"a planned minus hour spent on paid substitution",
         [&](TTagesplan& d) {
             // The planned minus hour and the paid substitution fall on the same teacher and slot,
             // so they end up in one record with both sets of flags and not in two.
             planHour(2, 1, 1);
             absence(d, 1, 0, 0, 0x2);
             lessonEntry(d, 1, 1, 2, 1, EntryFlag::ExtraWork);
         },
         {{2, 1, kPaid | kLost}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Planned hours belong to the school year and would otherwise reach the following cases,
        // where for example the minus hour of slot 4 would add an unexpected record.
        ctx.Schuljahr.PlanMehrarbeitZahl = 0;
        auto d = newDay();
        c.setup(*d);
        RebuildDayExtraWork(ctx, *d, false);
        EXPECT_EQ(records(*d), c.expected);
        RebuildDayExtraWork(ctx, *d, false);
        EXPECT_EQ(records(*d), c.expected) << "a second rebuild changes nothing";
    }
}

TEST_F(ExtraWork, ARebuildKeepsHandEntriesAndDropsWhatNoEntryConfirms)
{
    auto d = newDay();
    absence(*d, 1, 0, 0, 0x2);
    const std::size_t e = lessonEntry(*d, 1, 1, 2, 1, EntryFlag::ExtraWork);
    // This record has no kind bit, unlike the derived ones. It was in the list first and stays in
    // front of the derived record although its slot is later, so the rebuild does not sort by
    // slot.
    AddExtraWorkRecord(ctx, *d, TMehrarbeitseintrag{3, 0, 5, ExtraWorkFlag::Plus}, true);
    RebuildDayExtraWork(ctx, *d, true);
    EXPECT_EQ(records(*d), (Records{{3, 5, ExtraWorkFlag::Plus}, {2, 1, kPaid}}));
    EXPECT_EQ(plus(2), 1);

    DeleteDayEntry(ctx, *d, e);
    RebuildDayExtraWork(ctx, *d, true);
    EXPECT_EQ(records(*d), (Records{{3, 5, ExtraWorkFlag::Plus}})) << "the record entered by hand stays";
    EXPECT_EQ(plus(2), 0) << "the removed record's hour is taken back";
    EXPECT_EQ(plus(3), 1);
}

TEST_F(ExtraWork, ARebuildOfADayOutsideTheSchoolDaysOnlyClearsDerivedRecords)
{
    auto d = newDay();
    lessonEntry(*d, 1, 1, 2, 1);
    RebuildDayExtraWork(ctx, *d, false);
    ASSERT_EQ(d->MehrarbeitZahl, 1);
    ctx.Schuljahr.von = kMonday - 10;
    ctx.Schuljahr.bis = kMonday + 100;
    // The set counts days from von, which lies 10 days before the Monday, so member 10 is the
    // Monday itself. The entry is still in the day, but the next rebuild derives nothing from it
    // and removes the lost lesson found before.
    ExcludeSetMember(10, ctx.Schuljahr.Schultage); // the Monday is a holiday
    RebuildDayExtraWork(ctx, *d, false);
    EXPECT_EQ(d->MehrarbeitZahl, 0);
}

} // namespace
