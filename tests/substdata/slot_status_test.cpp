/*
 * Checks which status a teacher or a room gets in a slot, asked for the slot itself, by clock time
 * or for an entry of the day, and then the questions of presence, free classes and droppable
 * lessons. A test usually takes a new day, changes it through the fixture's builders and calls the
 * query. Entries are addressed by an index from 1, and absences are inserted in front of the
 * substitutions, so an index kept from before an absence was added no longer fits. Where several
 * states hold at once, the expected code shows which one wins.
 */
#include "subst_fixture.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/day_lessons.h"
#include "substdata/presence_tests.h"
#include "substdata/slot_status.h"
#include "rooms/supervisions.h"

#include <gtest/gtest.h>

#include <functional>

using namespace korva;
using namespace subst_tests;

namespace {

// Sets bit p for period p, so periods({1, 2}) is 0x6 and bit 0 stays clear unless 0 is passed.
// Values have to stay below 32, the width of the mask.
std::uint32_t periods(std::initializer_list<int> list)
{
    std::uint32_t mask = 0;
    for (int p : list)
        mask |= 1u << p;
    return mask;
}

// The helpers are public because the lambdas in the case tables capture nothing and reach them
// through a SlotStatus reference, which protected access would not allow from a derived test
// class.
class SlotStatus : public SubstTest {
public:
    // Appends an entry (absences go to the absence block at the front); returns its index.
    std::size_t add(TTagesplan& d, const std::function<void(TVertretungseintrag&)>& fill)
    {
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        fill(e);
        if (e.isAbsence()) {
            // The new absence may land anywhere in its block, so it is searched for by value. Of
            // two equal absences the index of the first is returned, and 0 means it was not found.
            AddAbsenceEntry(ctx, d, e, false);
            for (std::size_t i = 1; i <= d.EintragZahl; ++i)
                if (d.entry(i) == e)
                    return i;
            return 0;
        }
        // Substitutions go to the end, so the count is the new index. It holds until the next
        // absence is inserted.
        AddSubstitutionEntry(ctx, d, e);
        return d.EintragZahl;
    }
    // The kind bits are added to the absence flag; a written test, for example, is an absence that
    // does not make the teacher unavailable by itself.
    std::size_t teacherAbsence(TTagesplan& d, std::uint16_t teacher, std::uint32_t mask, std::uint32_t kind = 0)
    {
        return add(d, [&](TVertretungseintrag& e) {
            e.Flags = EntryFlag::Absence | kind;
            e.Lehrer = teacher;
            e.Stundenmaske = mask;
        });
    }
    // The mode goes into the upper byte of Vertreter, so mode 3 is stored as 0x0300.
    std::size_t classAbsence(TTagesplan& d, std::uint16_t klasse, std::uint32_t mask, int mode = 0)
    {
        return add(d, [&](TVertretungseintrag& e) {
            e.Flags = EntryFlag::Absence;
            e.Klasse = klasse;
            e.Vertreter = static_cast<std::uint16_t>(mode << 8);
            e.Stundenmaske = mask;
        });
    }
    // With room 0 and the WholeSchool flag this becomes the absence of all classes.
    std::size_t roomAbsence(TTagesplan& d, std::uint16_t room, std::uint32_t mask, std::uint32_t flags = 0)
    {
        return add(d, [&](TVertretungseintrag& e) {
            e.Flags = EntryFlag::Absence | flags;
            e.Raum = room;
            e.Stundenmaske = mask;
        });
    }
    // Substitute 0 stands for nobody. For a supervision the Klasse field is the number of the duty
    // and not a class, so tests with duties set it again after the call.
    std::size_t substitution(TTagesplan& d, std::uint16_t slot, std::uint16_t absent, std::uint16_t substitute,
                             std::uint32_t flags = 0)
    {
        return add(d, [&](TVertretungseintrag& e) {
            e.Flags = flags;
            e.Slot = slot;
            e.Lehrer = absent;
            e.Vertreter = substitute;
            e.Klasse = 1;
        });
    }
    // Drops the index of the deciding entry; tests that need it call the query directly.
    int teacherStatus(const TTagesplan& d, std::size_t teacher, std::size_t slot)
    {
        std::size_t entry = 0;
        return GetTeacherSlotStatus(ctx, d, teacher, slot, entry, 0, 0);
    }
    // The sets hold the special hour plus one: special hour 9 becomes member 10. The second list
    // fills a set of its own, and an hour may be in both.
    void setSpecialHourSets(std::initializer_list<int> sonder, std::initializer_list<int> sonder2)
    {
        for (int n : sonder)
            IncludeSetMember(static_cast<std::size_t>(n) + 1, ctx.Stundenplaene[0].Listen[ListSet::Sonderstunden]);
        for (int n : sonder2)
            IncludeSetMember(static_cast<std::size_t>(n) + 1, ctx.Stundenplaene[0].Listen[ListSet::Sonderstunden2]);
    }
    // Grid 0 with 45-minute periods from 8:00 and 5-minute breaks; grid 1 starts 20 minutes later.
    void useTimeGrids()
    {
        tdaten2& p = plan();
        for (int g = 0; g <= 1; ++g) {
            TZeitraster* grid = p.Zeitraster.alloc(static_cast<std::size_t>(g));
            // SlotStunde turns a slot of the week into its period of the day, so every weekday
            // gets the same times.
            for (std::size_t s = 1; s <= p.SlotZahl; ++s) {
                const int period = p.SlotStunde[s];
                // Minutes since midnight: period 2 of grid 1 starts at 480 + 50 + 20 = 550, which
                // is 9:10, and ends at 595, which is 9:55.
                const int start = 480 + (period - 1) * 50 + g * 20;
                grid->Slots[s].Beginn = static_cast<std::uint16_t>(start);
                grid->Slots[s].Ende = static_cast<std::uint16_t>(start + 45);
            }
        }
        p.ZeitrasterMax = 1;
        p.ZeitrasterAktiv = 1;
    }
};

} // namespace

// Each case gets a new day, so the setups can't influence one another. An empty setup asks about
// the plain timetable.
TEST_F(SlotStatus, TeacherCodesInOneSlot)
{
    struct Case {
        const char* what;
        std::function<void(SlotStatus&, TTagesplan&)> setup;
        std::size_t teacher;
        std::size_t slot;
        int code;
    };
    // The plan has teacher 1 in period 1 with class 1 and teacher 3 in period 3 with the three
    // coupled classes; teacher 1 is free in period 4. A class absence of mode 0 frees the teacher,
    // one of mode 3 leaves him teaching.
    const Case cases[] = {
        {"teaches", nullptr, 1, 1, TeacherStatus::Teaches},
        {"free", nullptr, 1, 4, TeacherStatus::Free},
        {"no teacher", nullptr, 0, 1, TeacherStatus::NoSlot},
        {"no slot", nullptr, 1, 0, TeacherStatus::NoSlot},
        {"class away frees the lesson",
         [](SlotStatus& t, TTagesplan& d) { t.classAbsence(d, 1, periods({1})); }, 1, 1, TeacherStatus::Free},
        {"class away with mode 2 still frees it for the status",
         [](SlotStatus& t, TTagesplan& d) { t.classAbsence(d, 1, periods({1}), 3); }, 1, 1, TeacherStatus::Teaches},
        {"one class of a coupling away: still teaches",
         [](SlotStatus& t, TTagesplan& d) { t.classAbsence(d, 1, periods({3})); }, 3, 3, TeacherStatus::Teaches},
        {"every class of a coupling away",
         [](SlotStatus& t, TTagesplan& d) {
             // The coupling frees its teacher only when none of its classes is left; the case
             // before, with one class away, still gives Teaches.
             for (std::uint16_t k : {1, 2, 3})
                 t.classAbsence(d, k, periods({3}));
         },
         3, 3, TeacherStatus::Free},
        {"absent", [](SlotStatus& t, TTagesplan& d) { t.teacherAbsence(d, 1, periods({1, 2})); }, 1, 1,
         TeacherStatus::Absent},
        {"absent although substituting a lesson",
         [](SlotStatus& t, TTagesplan& d) {
             // An ordinary substitution does not lift the absence, so Absent wins here.
             t.teacherAbsence(d, 1, periods({4}));
             t.substitution(d, 4, 2, 1);
         },
         1, 4, TeacherStatus::Absent},
        {"a special hour to substitute wins over the absence",
         [](SlotStatus& t, TTagesplan& d) {
             // The same two entries as in the case before, but the SpecialHour flag on the
             // substitution turns the order round.
             t.teacherAbsence(d, 1, periods({4}));
             t.substitution(d, 4, 2, 1, EntryFlag::SpecialHour);
         },
         1, 4, TeacherStatus::SubstitutesDuty},
        {"substitutes a lesson", [](SlotStatus& t, TTagesplan& d) { t.substitution(d, 4, 2, 1); }, 1, 4,
         TeacherStatus::Substitutes},
        {"supervises an exam",
         [](SlotStatus& t, TTagesplan& d) { t.substitution(d, 4, 0, 1, EntryFlag::Exam); }, 1, 4,
         TeacherStatus::ExamSupervision},
        {"written test of another teacher leaves him available",
         [](SlotStatus& t, TTagesplan& d) { t.teacherAbsence(d, 1, periods({1}), kindBits(EntryKind::Schulaufgabe)); }, 1, 1,
         TeacherStatus::Teaches},
        {"he holds the written test himself",
         [](SlotStatus& t, TTagesplan& d) {
             // The written-test absence alone leaves him at Teaches. It makes him Absent once an
             // entry of the same slot names him both as teacher and as substitute.
             t.teacherAbsence(d, 1, periods({1}), kindBits(EntryKind::Schulaufgabe));
             t.substitution(d, 1, 1, 1, kindBits(EntryKind::Schulaufgabe));
         },
         1, 1, TeacherStatus::Absent},
        {"lesson moved away",
         [](SlotStatus& t, TTagesplan& d) {
             // No absence was added, so the index is still good for setting the target. The moved
             // lesson then no longer ties him to the slot.
             const std::size_t i = t.substitution(d, 1, 1, 0, kindBits(EntryKind::VerlegtAuf));
             d.entry(i).VerlegtNach = 0x0102;
         },
         1, 1, TeacherStatus::Free},
        {"free in a period of an all-classes absence",
         [](SlotStatus& t, TTagesplan& d) { t.roomAbsence(d, 0, periods({4}), EntryFlag::WholeSchool); }, 1, 4,
         TeacherStatus::AllClassesAbsent},
        {"absent stays absent under an all-classes absence",
         [](SlotStatus& t, TTagesplan& d) {
             // Both states hold in period 4, and the personal absence is reported before the one
             // of all classes.
             t.roomAbsence(d, 0, periods({4}), EntryFlag::WholeSchool);
             t.teacherAbsence(d, 1, periods({4}));
         },
         1, 4, TeacherStatus::Absent},
    };
    for (const Case& c : cases) {
        auto d = newDay();
        // A null setup becomes an empty std::function, and calling that would throw.
        if (c.setup)
            c.setup(*this, *d);
        EXPECT_EQ(teacherStatus(*d, c.teacher, c.slot), c.code) << c.what;
    }
}

TEST_F(SlotStatus, SpecialHoursAndSubjectSets)
{
    // Hour 9 is in the first set only and gives 15, hour 10 is in both and gives 13. The other
    // hours are in neither and have codes of their own.
    setSpecialHourSets({9, 10}, {10});
    struct Case {
        int special;
        int code;
    };
    for (const Case c : {Case{5, 1}, Case{12, 1}, Case{11, 0}, Case{8, 2}, Case{9, 15}, Case{10, 13}}) {
        // A negative value in a teacher's plan is a special hour, so -9 puts hour 9 into slot 4.
        // Each round overwrites the last one.
        plan().Lehrer[1]->Plan[4] = static_cast<std::int16_t>(-c.special);
        auto d = newDay();
        EXPECT_EQ(teacherStatus(*d, 1, 4), c.code) << "special hour " << c.special;
    }

    // A supervising unit and a subject that needs a substitute anyway.
    auto d = newDay();
    // The status reads the plan at the time of the call, so this change counts although the day
    // was made before it.
    plan().Einheiten[2]->Flags |= 0x100;
    EXPECT_EQ(teacherStatus(*d, 2, 2), TeacherStatus::SupervisingUnit);
    // Puts the subject of Mei's lesson into the set, which changes the code of period 1 from
    // Teaches to TeachesVertFach.
    IncludeSetMember(1, ctx.Stundenplaene[0].Listen[ListSet::VertFach]);
    EXPECT_EQ(teacherStatus(*d, 1, 1), TeacherStatus::TeachesVertFach);
    // Its class away, the lesson takes place for nobody: free without time grids.
    classAbsence(*d, 1, periods({1}));
    EXPECT_EQ(teacherStatus(*d, 1, 1), TeacherStatus::Free);
    // By clock time only the plain teaching signal is dropped.
    useTimeGrids();
    // The class is still away at this point, yet the code for the subject survives when the query
    // goes by time.
    std::size_t entry = 0;
    EXPECT_EQ(GetTeacherStatusByTimes(ctx, *d, 0, 1, entry, 0, 0, 1), TeacherStatus::TeachesVertFach);
}

// Two lessons collide when their times overlap, whatever their period numbers are. The grid
// argument tells in which grid the last argument, the slot, is to be read.
TEST_F(SlotStatus, ClockTimesReachIntoOtherGrids)
{
    useTimeGrids();
    // Moving the class to grid 1 moves the times of its lessons: 9:10 to 9:55 overlaps period 3 of
    // grid 0 by 15 minutes.
    plan().Klassen[2]->Zeitraster = 1; // 5b runs 20 minutes later
    auto d = newDay();
    std::size_t entry = 0;
    // Sch teaches 5b in period 2 of grid 1 (9:10-9:55); period 3 of grid 0 starts 9:40.
    EXPECT_EQ(GetTeacherStatusByTimes(ctx, *d, 0, 2, entry, 0, 0, 3), TeacherStatus::Teaches);
    // Mei's lesson in period 1 (8:00-8:45) does not reach period 2 of grid 0.
    EXPECT_EQ(GetTeacherStatusByTimes(ctx, *d, 0, 1, entry, 0, 0, 2), TeacherStatus::Free);
    EXPECT_EQ(GetTeacherStatusByTimes(ctx, *d, 0, 1, entry, 0, 0, 1), TeacherStatus::Teaches);
    // An absence outranks the lesson in the query by times as well.
    teacherAbsence(*d, 1, periods({1}));
    EXPECT_EQ(GetTeacherStatusByTimes(ctx, *d, 0, 1, entry, 0, 0, 1), TeacherStatus::Absent);
}

// Duty 1 and duty 2 lie in the same break, one tied to the period after it and the other to the
// period before it. Whoever holds or covers either of them is busy for a lesson that includes the
// break.
TEST_F(SlotStatus, BreakDutiesOfAnEntry)
{
    tdaten2& p = plan();
    // Sch holds duty 1 before period 3 and duty 2 after period 2 on Monday.
    p.Lehrer[2]->Aufsichten[1] = 1;
    // The index in Aufsichten is the duty number. The values 1 and 2 only have to be set for the
    // duties to belong to Sch on Monday.
    p.Lehrer[2]->Aufsichten[2] = 2;
    auto d = newDay();
    std::size_t out = 0;
    // A lesson in period 3 that includes the break before it.
    const std::size_t lesson = substitution(*d, 3, 1, 0, EntryFlag::BreakBeforeExcluded);
    // The lesson is in period 3, where Sch has no lesson, so his break duty decides. Kra teaches
    // the coupling then, and that is reported for him.
    EXPECT_EQ(GetTeacherSlotStatusForEntry(ctx, *d, lesson, 2, out), TeacherStatus::OwnDuty);
    EXPECT_EQ(GetTeacherSlotStatusForEntry(ctx, *d, lesson, 3, out), TeacherStatus::Teaches);
    // Both duties of that break handed to Kra: Sch is free, Kra substitutes the break.
    const std::size_t a = substitution(*d, 3, 2, 3, EntryFlag::Supervision);
    // Here Klasse is duty 1; the entry below takes duty 2 in slot 2.
    d->entry(a).Klasse = 1;
    const std::size_t b = substitution(*d, 2, 2, 3, EntryFlag::Supervision);
    d->entry(b).Klasse = 2;
    EXPECT_EQ(GetTeacherSlotStatusForEntry(ctx, *d, lesson, 2, out), TeacherStatus::Free);
    EXPECT_EQ(GetTeacherSlotStatusForEntry(ctx, *d, lesson, 1, out), TeacherStatus::Free);
    // Without his own lesson in period 3 only the break duty he took over is left to be reported
    // for Kra.
    plan().Lehrer[3]->Plan[3] = 0;
    EXPECT_EQ(GetTeacherSlotStatusForEntry(ctx, *d, lesson, 3, out), TeacherStatus::SubstitutesBreakDuty);
    // Either entry is a correct witness, since both duties lie in the break in question.
    EXPECT_TRUE(out == a || out == b);

    // A break duty entry: Sch has his own duty in the same break; Kra already substitutes one.
    EXPECT_TRUE(SupervisionsCoincide(p, 1, 2));
    EXPECT_EQ(GetTeacherSlotStatusForEntry(ctx, *d, a, 2, out), TeacherStatus::OwnDuty);
    EXPECT_EQ(GetTeacherSlotStatusForEntry(ctx, *d, a, 3, out), TeacherStatus::SubstitutesDuty);
    // The entry asked about does not count against its own substitute, so the other duty, b, is
    // the one found.
    EXPECT_EQ(out, b);
    teacherAbsence(*d, 1, periods({2, 3}));
    // The absence just added moved the entries back by one, so the old entry a now stands at a +
    // 1. Searching for an equal entry gives its present index.
    const std::size_t a2 = FindMatchingEntry(*d, d->entry(a + 1));
    EXPECT_EQ(GetTeacherSlotStatusForEntry(ctx, *d, a2, 1, out), TeacherStatus::Absent);
}

// A break is named by a period and a position, 0 before it and 2 after it. Before period 3 and
// after period 2 are therefore the same break.
TEST_F(SlotStatus, HandedOverDutiesOnlyAnswerForTheirBreak)
{
    auto d = newDay();
    std::size_t out = 0;
    const std::size_t given = substitution(*d, 3, 2, 3, EntryFlag::Supervision);
    d->entry(given).Klasse = 1; // before period 3
    EXPECT_TRUE(IsSupervisionHandedOver(*d, 2, 1, out));
    EXPECT_EQ(out, given);
    // The entry is for duty 1, and duty 2 of the same teacher is not covered by it.
    EXPECT_FALSE(IsSupervisionHandedOver(*d, 2, 2, out));
    EXPECT_TRUE(IsBreakSupervisionHandedOver(*d, 0, 2, 3, 0, out));
    EXPECT_TRUE(IsBreakSupervisionHandedOver(*d, 0, 2, 2, 2, out)); // the same break, seen from period 2
    EXPECT_FALSE(IsBreakSupervisionHandedOver(*d, 0, 2, 3, 2, out));
    EXPECT_FALSE(IsBreakSupervisionHandedOver(*d, 0, 2, 5, 0, out));
    // A failed search sets the index to 0, so a hit from an earlier call can't be taken for a
    // result.
    EXPECT_EQ(out, 0u);
}

TEST_F(SlotStatus, RoomCodesForAnEntry)
{
    tdaten2& p = plan();
    // Mei teaches in R1 on Monday 1.
    p.Raeume[1]->Belegung[1] = TRaumbelegung{1, 1};
    // The room allocation is kept twice, in the occupancy of the room and in the room list of the
    // teacher, so the test fills both.
    p.Lehrer[1]->Raeume[1].Anzahl = 1;
    p.Lehrer[1]->Raeume[1].Raum[1] = 1;
    // One seat fewer than the unit has pupils, which gives TooSmall for a lesson of unit 2.
    p.Raeume[2]->Platzzahl = 30;
    p.Einheiten[2]->Schuelerzahl = 31;
    auto d = newDay();
    // Sch's lesson in Monday 1 needs a room (a relocated lesson, say).
    const std::size_t r = substitution(*d, 1, 2, 3);
    // The builder leaves the unit unset, and the number of pupils comes from the unit.
    d->entry(r).Einheit = 2;
    EXPECT_EQ(GetRoomStatusForEntry(ctx, *d, 0, r), RoomStatus::NoRoom);
    EXPECT_EQ(GetRoomStatusForEntry(ctx, *d, 1, r), RoomStatus::Occupied);
    EXPECT_EQ(GetRoomStatusForEntry(ctx, *d, 2, r), RoomStatus::TooSmall);

    // Mei's class away: R1 is free; a written-test absence of R2 gives 8.
    classAbsence(*d, 1, periods({1}));
    roomAbsence(*d, 2, periods({1}), kindBits(EntryKind::Schulaufgabe));
    // The two absences pushed the substitution back. It is the only one, so it is the last entry
    // of the day.
    const std::size_t r2 = d->EintragZahl;
    EXPECT_EQ(GetRoomStatusForEntry(ctx, *d, 1, r2), RoomStatus::Free);
    // R2 still has only 30 seats for 31 pupils, so this also shows that the written test is
    // reported before the size.
    EXPECT_EQ(GetRoomStatusForEntry(ctx, *d, 2, r2), RoomStatus::WrittenTest);

    // Another entry of the slot with another substitute already took R1.
    const std::size_t other = substitution(*d, 1, 3, 1);
    // The new entry was appended, so r2 still points to the right one. The class that left R1
    // empty doesn't help now that substitute 1 has been given the room.
    d->entry(other).Vertretungsraum = 1;
    EXPECT_EQ(GetRoomStatusForEntry(ctx, *d, 1, r2), RoomStatus::GivenAway);
}

// The occupancy {0, -1} blocks the room for the slot. If the same substitute already has the room
// through another entry of that slot, it is open to him despite the blocking.
TEST_F(SlotStatus, BlockedRoomTakenByTheSameSubstitute)
{
    tdaten2& p = plan();
    p.Raeume[1]->Belegung[4] = TRaumbelegung{0, -1};
    auto d = newDay();
    const std::size_t r = substitution(*d, 4, 2, 3);
    EXPECT_EQ(GetRoomStatusForEntry(ctx, *d, 1, r), RoomStatus::Blocked);
    const std::size_t same = substitution(*d, 4, 1, 3);
    d->entry(same).Vertretungsraum = 1;
    EXPECT_EQ(GetRoomStatusForEntry(ctx, *d, 1, r), RoomStatus::Free);
    // An exam supervision does not see the blocking, but a room absence for the exam.
    d->entry(r).Flags |= EntryFlag::Exam;
    roomAbsence(*d, 1, periods({4}), EntryFlag::Exam);
    // The room absence was inserted in front, so the entry formerly at r is looked up from r + 1.
    EXPECT_EQ(GetRoomStatusForEntry(ctx, *d, 1, FindMatchingEntry(*d, d->entry(r + 1))), RoomStatus::ExamAbsence);
}

TEST_F(SlotStatus, RoomCodesForALessonWithoutEntry)
{
    tdaten2& p = plan();
    p.Raeume[1]->Belegung[1] = TRaumbelegung{1, 1};
    p.Raeume[1]->Belegung[4] = TRaumbelegung{0, -1};
    p.Raeume[2]->Belegung[5] = TRaumbelegung{1, 1};
    // Teacher 1 uses R2 in period 5 for special hour 9, which makes the room report SpecialHour
    // instead of Occupied.
    p.Lehrer[1]->Plan[5] = -9;
    auto d = newDay();
    std::size_t out = 0;
    // Only room and slot vary between the checks. The index of the deciding entry comes back in
    // out, which the lambda shares with the test.
    auto status = [&](std::size_t room, std::size_t slot) {
        return GetRoomSlotStatus(ctx, *d, room, 2, out, 0, 0, slot);
    };
    EXPECT_EQ(status(0, 1), RoomStatus::NoRoom);
    EXPECT_EQ(status(1, 1), RoomStatus::Occupied);
    EXPECT_EQ(status(1, 4), RoomStatus::Blocked);
    EXPECT_EQ(status(2, 5), RoomStatus::SpecialHour);
    teacherAbsence(*d, 1, periods({5}));
    EXPECT_EQ(status(2, 5), RoomStatus::SpecialHour); // also while its holder is away
    // Nothing is planned in period 6, so the WrittenTest result further down comes from the
    // absence alone.
    EXPECT_EQ(status(2, 6), RoomStatus::Free);
    const std::size_t test = roomAbsence(*d, 2, periods({6}), kindBits(EntryKind::Schulaufgabe));
    EXPECT_EQ(status(2, 6), RoomStatus::WrittenTest);
    EXPECT_EQ(out, test);
    const std::size_t given = substitution(*d, 1, 1, 2);
    d->entry(given).Vertretungsraum = 2;
    EXPECT_EQ(status(2, 1), RoomStatus::GivenAway);
    EXPECT_EQ(out, given);
    // With its class away the lesson of Mei no longer occupies R1. This insertion also makes the
    // index in given outdated, so it is not used afterwards.
    classAbsence(*d, 1, periods({1}));
    EXPECT_EQ(status(1, 1), RoomStatus::Free);
}

// Rooms get points and are returned in falling order. A blocked room is left out altogether, while
// one that is too small stays in the list with a penalty but is not counted as free.
TEST_F(SlotStatus, RoomCandidatesBestFirst)
{
    tdaten2& p = plan();
    for (const char* r : {"R3", "R4"})
        AddRoom(p, r);
    // The 32 seats leave one to spare for the 31 pupils of unit 1.
    for (std::size_t r = 1; r <= 4; ++r)
        p.Raeume[r]->Platzzahl = 32;
    p.Raeume[2]->Platzzahl = 30; // too small for 31 pupils
    p.Raeume[4]->Verwendung = 4; // a subject room
    p.Einheiten[1]->Schuelerzahl = 31;
    p.Einheiten[1]->Raum = 3;
    // R1 is blocked in period 4, so three of the four rooms remain in total. R2 is too small,
    // which leaves R3 and R4 as the two free ones.
    p.Raeume[1]->Belegung[4] = TRaumbelegung{0, -1};
    auto d = newDay();
    const std::size_t r = substitution(*d, 4, 1, 2);
    // The unit supplies both the number of pupils and the room of its own that earns R3 its bonus.
    d->entry(r).Einheit = 1;
    std::size_t total = 0, free = 0;
    std::vector<RoomCandidate> list;
    CollectRoomCandidates(ctx, *d, r, 1, total, free, list);
    EXPECT_EQ(total, 3u);
    EXPECT_EQ(free, 2u);
    // R3 the unit's own room (+100), R4 a subject room (-15), R2 too small (-100); all
    // non-course rooms for a non-course class (+10).
    EXPECT_EQ(list, (std::vector<RoomCandidate>{{3, 110}, {4, -5}, {2, -90}}));
}

namespace {
using PresenceTests = SlotStatus;
} // namespace

// PresenceTests is an alias for SlotStatus, so the tests from here on use the same builders under
// a suite name of their own.
TEST_F(PresenceTests, TeacherAndRoomPresence)
{
    auto d = newDay();
    teacherAbsence(*d, 1, periods({3}));
    EXPECT_FALSE(IsTeacherPresentInSlot(ctx, *d, 1, 3, 0, 0));
    EXPECT_TRUE(IsTeacherPresentInSlot(ctx, *d, 1, 4, 0, 0));
    const std::size_t sub = substitution(*d, 3, 2, 1);
    EXPECT_TRUE(IsTeacherPresentInSlot(ctx, *d, 1, 3, 0, 0)); // he substitutes there
    // The two questions differ: the substitution makes him present, but the absence entry is still
    // there.
    EXPECT_FALSE(IsTeacherFreeOfAbsenceInSlot(ctx, *d, 1, 3, 0, 0));
    EXPECT_EQ(FindSubstitutionOfTeacherInSlot(ctx, *d, 1, 3, 0, 0), sub);

    // An all-classes absence of mode 3 keeps the teachers; of another mode it sends them home.
    const std::size_t all = roomAbsence(*d, 0, periods({5}), EntryFlag::WholeSchool);
    // The mode is changed in the stored entry, so both answers below come from the same absence.
    d->entry(all).Vertreter = 3 << 8;
    EXPECT_TRUE(IsTeacherPresentInSlot(ctx, *d, 2, 5, 0, 0));
    d->entry(all).Vertreter = 0;
    EXPECT_FALSE(IsTeacherPresentInSlot(ctx, *d, 2, 5, 0, 0));
    // ... and makes every room unavailable in its periods.
    EXPECT_FALSE(IsRoomAvailableInSlot(ctx, *d, 2, 5, 0, 0));
    EXPECT_TRUE(IsRoomAvailableInSlot(ctx, *d, 2, 4, 0, 0));
    // An absence of a single room in period 4 takes just R1 away; R2 was still available in that
    // period a moment ago.
    roomAbsence(*d, 1, periods({4}));
    EXPECT_FALSE(IsRoomAvailableInSlot(ctx, *d, 1, 4, 0, 0));
}

TEST_F(PresenceTests, TogetherEntriesAreTheLastResort)
{
    auto d = newDay();
    const std::size_t together = substitution(*d, 4, 2, 1, kindBits(EntryKind::ZusammenMit));
    EXPECT_EQ(FindSubstitutionOfTeacherInSlot(ctx, *d, 1, 4, 0, 0), together);
    // This entry stands behind the one for teaching together and is still preferred, so the search
    // can't simply stop at its first hit.
    const std::size_t lesson = substitution(*d, 4, 3, 1);
    EXPECT_EQ(FindSubstitutionOfTeacherInSlot(ctx, *d, 1, 4, 0, 0), lesson);
    // A duty during the period counts, a break duty does not.
    auto e = newDay();
    const std::size_t breakDuty = substitution(*e, 4, 2, 1, EntryFlag::Supervision);
    e->entry(breakDuty).Klasse = 1;
    EXPECT_EQ(FindSubstitutionOfTeacherInSlot(ctx, *e, 1, 4, 0, 0), 0u);
    // The position comes from the duty in the plan and not from the entry: position 1 puts duty 1
    // inside the period, and the unchanged entry now counts.
    plan().Aufsichten[1].Lage = 1;
    EXPECT_EQ(FindSubstitutionOfTeacherInSlot(ctx, *e, 1, 4, 0, 0), breakDuty);
}

TEST_F(PresenceTests, ClassesFreeAtASlot)
{
    auto d = newDay();
    // A slot without a lesson has no class that could be present, so the answer is true.
    EXPECT_TRUE(AreAllLessonClassesAbsent(ctx, *d, 1, 4, 0, 0)); // 5a has no lesson then
    EXPECT_FALSE(AreAllLessonClassesAbsent(ctx, *d, 1, 1, 0, 0));
    EXPECT_TRUE(IsClassFreeAtSlot(ctx, *d, 0, 1, 4));
    EXPECT_FALSE(IsClassFreeAtSlot(ctx, *d, 0, 1, 1));

    struct Case {
        int mode;
        bool free;
    };
    // Only mode 3 keeps the class in its lesson. Each mode gets its own day, or the absences of
    // earlier rounds would free the class too.
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, true}, Case{3, false}}) {
        auto day = newDay();
        classAbsence(*day, 1, periods({1}), c.mode);
        EXPECT_EQ(IsClassFreeAtSlot(ctx, *day, 0, 1, 1), c.free) << "mode " << c.mode;
    }

    // A cancelled lesson frees the class of its teacher; in a coupling every teacher must go.
    auto cancelled = newDay();
    substitution(*cancelled, 1, 1, 0, kindBits(EntryKind::Entfaellt));
    EXPECT_TRUE(IsClassFreeAtSlot(ctx, *cancelled, 0, 1, 1));
    // The builder enters class 1, yet class 2 is freed: the cancellation works through teacher and
    // slot, and Kra is the only teacher of the coupling.
    substitution(*cancelled, 3, 3, 0, kindBits(EntryKind::Entfaellt));
    EXPECT_TRUE(IsClassFreeAtSlot(ctx, *cancelled, 0, 2, 3));

    TKlassenliste list;
    CollectLessonClasses(ctx, *d, 3, list, false, 0, 0, 3);
    EXPECT_EQ(list.Anzahl, 3);
    // Uses the day without any entries, where the coupling takes place in period 3 and none of its
    // classes has a lesson in period 4.
    EXPECT_FALSE(AreListClassesFreeAtSlot(ctx, *d, 0, 3, list));
    EXPECT_TRUE(AreListClassesFreeAtSlot(ctx, *d, 0, 4, list));
    EXPECT_TRUE(DoesTeacherTeachClassesInSlot(ctx, *d, 3, 3, list, 0, 0));
    // Mei teaches only one of the three listed classes in period 1, and not the group as a whole.
    EXPECT_FALSE(DoesTeacherTeachClassesInSlot(ctx, *d, 1, 1, list, 0, 0));
}

TEST_F(PresenceTests, ClassListComparisons)
{
    // The lists hold {1, 2} and {2, 1}, so equality does not depend on the order.
    TKlassenliste a, b, empty;
    a.Klassen[1] = 1;
    a.Klassen[2] = 2;
    a.Anzahl = 2;
    b.Klassen[1] = 2;
    b.Klassen[2] = 1;
    b.Anzahl = 2;
    EXPECT_TRUE(AreClassListsEqual(a, b));
    EXPECT_TRUE(AreClassListsEqual(empty, TKlassenliste{}));
    b.Klassen[2] = 3;
    EXPECT_FALSE(AreClassListsEqual(a, b));
    EXPECT_TRUE(IsClassInList(a, 2));
    EXPECT_FALSE(IsClassInList(a, 3));
    // Shortens b to {2}. The 3 behind the count is ignored, so b is a subset of a, but not the
    // other way round.
    b.Anzahl = 1;
    EXPECT_TRUE(IsClassListSubset(b, a));
    EXPECT_FALSE(IsClassListSubset(a, b));
    // Pupil groups compare by their pupils.
    a.GanzeKlassen = b.GanzeKlassen = 0;
    a.Schuelergruppen = b.Schuelergruppen = 1;
    // By their classes the lists still differ, {1, 2} against {2}. With GanzeKlassen at 0 the
    // equal group sets decide instead.
    IncludeSetMember(7, a.Gruppenmenge);
    IncludeSetMember(7, b.Gruppenmenge);
    EXPECT_TRUE(AreClassListsEqual(a, b));
}

// A lesson can be dropped at the edge of the day of its class, but not where it would leave a gap.
// Later steps keep earlier changes, so their order matters.
TEST_F(PresenceTests, WhichLessonsMayBeDropped)
{
    tdaten2& p = plan();
    // 5a on Monday: Mei in periods 1 and 6, the coupling in 3, Sch in 4 and 5.
    PlaceUnit(p, 1, 6);
    const std::uint16_t u = AppendLessonUnit(p);
    p.Einheiten[u]->Lehrer = 2;
    p.Einheiten[u]->Klasse = 1;
    PlaceUnit(p, u, 4);
    PlaceUnit(p, u, 5);
    auto d = newDay();
    // Makes an uncovered lesson of unit 1. Only substitutions are added in this test, so the
    // returned indices stay good.
    auto lessonEntry = [&](std::uint16_t slot) {
        const std::size_t i = substitution(*d, slot, 1, 0);
        d->entry(i).Einheit = 1;
        return i;
    };
    const std::size_t last = lessonEntry(6);
    const std::size_t first = lessonEntry(1);
    EXPECT_TRUE(CanLessonBeCancelled(ctx, *d, last));
    EXPECT_TRUE(CanLessonBeCancelled(ctx, *d, first)); // the first lesson of the classes' day
    // A lesson between two others of the class, which could not move next door either.
    const std::size_t middle = substitution(*d, 5, 2, 0);
    d->entry(middle).Einheit = u;
    EXPECT_FALSE(CanLessonBeCancelled(ctx, *d, middle));
    // With this weight at 0 the last lesson may no longer go. It stays 0 for the rest of the test,
    // so the later permissions come from the class alone.
    ctx.Gewichte["G_STATT16"] = 0;
    EXPECT_FALSE(CanLessonBeCancelled(ctx, *d, last));
    // Upper classes may always drop a lesson.
    p.Klassen[1]->Jahrgangsstufe = 11;
    EXPECT_TRUE(CanLessonBeCancelled(ctx, *d, last));
    // Back to level 5, so that the next result is owed to the set and not to the level.
    p.Klassen[1]->Jahrgangsstufe = 5;
    IncludeSetMember(1, ctx.Stundenplaene[0].Listen[ListSet::AutoEntfaelltKlassen]);
    EXPECT_TRUE(CanLessonBeCancelled(ctx, *d, last));
    // Written tests, duties and entries without slot never.
    d->entry(last).Flags |= kindBits(EntryKind::Schulaufgabe);
    EXPECT_FALSE(CanLessonBeCancelled(ctx, *d, last));
}

TEST_F(PresenceTests, FreedLessonsToGiveInstead)
{
    struct Case {
        int mode;
        std::size_t slot;
        int balance;
    };
    // Mei's class 5a away in period 1: with mode "g" the freed lesson can be given instead.
    for (const Case c : {Case{1, 1, 1}, Case{0, 0, 0}}) {
        auto d = newDay();
        classAbsence(*d, 1, periods({1}), c.mode);
        // Starts at -1 to show that the balance is written even when no lesson is found.
        int balance = -1;
        EXPECT_EQ(FindFreedLessonOfTeacher(ctx, *d, 0, 1, balance, true), c.slot) << "mode " << c.mode;
        EXPECT_EQ(balance, c.balance) << "mode " << c.mode;
    }
    // Once he substitutes somewhere else the freed lesson is used up.
    auto d = newDay();
    classAbsence(*d, 1, periods({1}), 1);
    // One lesson freed and one given makes a balance of 0, and then no slot is offered.
    substitution(*d, 2, 2, 1);
    int balance = -1;
    EXPECT_EQ(FindFreedLessonOfTeacher(ctx, *d, 0, 1, balance, true), 0u);
    EXPECT_EQ(balance, 0);
}
