/*
 * Checks the upkeep of moved lessons, which consist of an instead entry where the lesson is now
 * given and a moved-away entry where it was taken from. Each end names the other by a signed
 * school-day offset in the high byte and a slot in the low byte. The tests create one end or both,
 * let the maintenance functions add, convert, clear or delete the counterpart, and then fetch the
 * other day to look at it. An entry's index can change on the way when both ends are in one
 * record. Comment lookup, problem flags, and splitting and merging with undo are checked as well.
 */
#include "subst_fixture.h"

#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "substdata/day_lessons.h"
#include "substdata/day_records.h"
#include "substdata/entry_maintenance.h"
#include "substdata/option_lists.h"
#include "substdata/timetables.h"
#include "substdata/undo_journal.h"

#include <gtest/gtest.h>

#include <functional>

using namespace korva;
using namespace subst_tests;

namespace {

// The school day after kMonday, so references between the two days have offset 1 one way and -1
// the other, stored as 0x01 and 0xFF.
const std::int32_t kTuesday = Date(2024, 3, 12);

// Builds entries around one known lesson, Mei's in 5a on Monday period 1. The helpers append, so
// the count they return is the index of the new entry.
class EntryMaintenance : public SubstTest {
protected:
    EntryMaintenance()
    {
        // Mei teaches 5a in R1 in Monday period 1.
        plan().Raeume[1]->Belegung[1] = TRaumbelegung{1, 1};
        // The room's occupancy and the teacher's list of rooms both record the assignment, so both
        // are filled by hand.
        plan().Lehrer[1]->Raeume[1].Anzahl = 1;
        plan().Lehrer[1]->Raeume[1].Raum[1] = 1;
    }
    TVertretungseintrag lesson(std::uint16_t teacher, std::uint16_t klasse, std::uint16_t slot)
    {
        // Starts from a reset entry and leaves unit, room and subject empty; a test that needs
        // them sets them or lets the code under test find them.
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Lehrer = teacher;
        e.Klasse = klasse;
        e.Slot = slot;
        return e;
    }
    // Sch's lesson at `slot` is replaced by Mei's 5a lesson from slot `from` of the day `offset`
    // school days away.
    std::size_t addInstead(TTagesplan& d, std::uint16_t slot, int offset, std::uint16_t from)
    {
        TVertretungseintrag e = lesson(2, 1, slot);
        e.Flags = kindBits(EntryKind::Statt);
        e.Kommentar = "statt ";
        e.Vertreter = 1;
        // The offset becomes one byte in two's complement: -1 with slot 1 gives 0xFF01, 0 with
        // slot 1 gives 0x0001.
        e.VerlegtVon = static_cast<std::uint16_t>((static_cast<std::uint8_t>(static_cast<std::int8_t>(offset)) << 8) | from);
        AddSubstitutionEntry(ctx, d, e);
        return d.EintragZahl;
    }
    std::size_t addMovedAway(TTagesplan& d, std::uint16_t slot, std::uint16_t back, std::uint32_t extra = 0)
    {
        TVertretungseintrag e = lesson(1, 1, slot);
        // `extra` adds flags to the kind, such as TeacherAbsent for an entry that exists because
        // of an absence.
        e.Flags = kindBits(EntryKind::VerlegtAuf) | extra;
        e.Kommentar = "verlegt auf ";
        // Uses the same packing as VerlegtVon: 0x0109 is slot 9 one school day later.
        e.VerlegtNach = back;
        AddSubstitutionEntry(ctx, d, e);
        return d.EintragZahl;
    }
    std::size_t countSlot(const TTagesplan& d, std::uint16_t slot)
    {
        std::size_t n = 0;
        // Absences are left out, because they describe a person's periods and not a lesson in a
        // slot.
        for (std::size_t i = 1; i <= d.EintragZahl; ++i)
            n += d.entry(i).Slot == slot && !d.entry(i).isAbsence();
        return n;
    }
    std::size_t atSlot(const TTagesplan& d, std::uint16_t slot)
    {
        // Returns the first hit; as entries start at 1, the 0 below can stand for none.
        for (std::size_t i = 1; i <= d.EintragZahl; ++i)
            if (d.entry(i).Slot == slot && !d.entry(i).isAbsence())
                return i;
        return 0;
    }
};

TEST_F(EntryMaintenance, InsteadEntryGetsItsCounterpartOnTheSourceDay)
{
    DayHandle tue = GetDayPlan(ctx, kTuesday);
    ASSERT_TRUE(tue);
    // Tuesday period 3 (slot 9) takes Mei's Monday period 1.
    std::size_t x = addInstead(*tue, 9, -1, 1);
    // The reference 0xFF01 leads to Monday slot 1. The counterpart made there takes teacher,
    // class, room and unit from the timetable, as addInstead supplies none of the room, unit or
    // subject.
    SyncRelocationCounterpart(ctx, *tue, x, true, false);
    EXPECT_EQ(tue->entry(x).Fach, 1) << "the instead entry names the moved lesson's subject";
    // The visited mark must not be left behind on the instead entry after the call.
    EXPECT_FALSE(IsEntryVisited(*tue, x));
    {
        DayHandle mon = GetDayPlan(ctx, kMonday);
        ASSERT_TRUE(mon);
        const std::size_t k = atSlot(*mon, 1);
        ASSERT_NE(k, 0u);
        const TVertretungseintrag& c = mon->entry(k);
        EXPECT_EQ(c.Lehrer, 1);
        EXPECT_EQ(c.Klasse, 1);
        EXPECT_EQ(c.Raum, 1);
        EXPECT_EQ(c.Einheit, 1);
        // NoClassAbsence is masked out, so the check holds whether or not that flag is set.
        EXPECT_EQ(c.Flags & ~EntryFlag::NoClassAbsence, 0x404u);
        // The mirror image of 0xFF01: the offset changes its sign and the slot is now that of the
        // instead entry.
        EXPECT_EQ(c.VerlegtNach, 0x0109) << "one school day on, slot 9";
        EXPECT_EQ(c.Kommentar.str(), "verlegt auf ");
        EXPECT_TRUE(HasRelocationCounterpart(ctx, *mon, k));
        EXPECT_EQ(GetEntryProblemFlags(ctx, *mon, k) & EntryProblem::InsteadMissing, 0u);
    }
    // Again: the counterpart already is "verlegt auf " and stays alone.
    SyncRelocationCounterpart(ctx, *tue, x, true, false);
    {
        DayHandle mon = GetDayPlan(ctx, kMonday);
        // A second entry in the slot would mean that the repeated call had not recognised the
        // counterpart it made before.
        EXPECT_EQ(countSlot(*mon, 1), 1u);
    }
    // Taking the substitute off the instead entry sends the lesson back: the made counterpart goes.
    RemoveSubstituteTeacher(ctx, *tue, x, false);
    // The index is passed by reference and comes back as the entry's current place; 0 would mean
    // that the entry is gone.
    ASSERT_NE(x, 0u);
    EXPECT_EQ(tue->entry(x).Vertreter, 0);
    EXPECT_EQ(tue->entry(x).VerlegtVon, 0);
    EXPECT_EQ(tue->entry(x).Fach, 0);
    DayHandle mon = GetDayPlan(ctx, kMonday);
    // No absence is behind the Monday entry, so it existed only for the move and is deleted
    // instead of being cleared.
    EXPECT_EQ(countSlot(*mon, 1), 0u);
}

TEST_F(EntryMaintenance, DissolvingKeepsACounterpartThatExistsForAnAbsence)
{
    DayHandle tue = GetDayPlan(ctx, kTuesday);
    std::size_t x = addInstead(*tue, 9, -1, 1);
    {
        DayHandle mon = GetDayPlan(ctx, kMonday);
        // Mei is away on Monday; her period-1 entry was moved to Tuesday.
        TVertretungseintrag away;
        ResetDayEntry(ctx, away);
        away.Flags = EntryFlag::Absence;
        away.Lehrer = 1;
        away.Stundenmaske = 1u << 1;
        AddAbsenceEntry(ctx, *mon, away, false);
        // TeacherAbsent decides the outcome: Mei's lesson needs an entry even without the move, so
        // this one may not be deleted.
        addMovedAway(*mon, 1, 0x0109, EntryFlag::TeacherAbsent);
    }
    RemoveSubstituteTeacher(ctx, *tue, x, false);
    DayHandle mon = GetDayPlan(ctx, kMonday);
    const std::size_t k = atSlot(*mon, 1);
    ASSERT_NE(k, 0u);
    // What remains is an ordinary entry for Mei's absence, with no substitute, no kind and no
    // reference.
    EXPECT_EQ(mon->entry(k).Vertreter, 0);
    EXPECT_EQ(mon->entry(k).VerlegtNach, 0);
    EXPECT_EQ(mon->entry(k).kind(), EntryKind::None);
    EXPECT_TRUE(mon->entry(k).has(EntryFlag::TeacherAbsent));
}

TEST_F(EntryMaintenance, RelocationWithinOneDayFindsTheInsteadEntryAgain)
{
    DayHandle mon = GetDayPlan(ctx, kMonday);
    // The counterpart stands before the instead entry, so deleting it moves the instead entry.
    addMovedAway(*mon, 1, 0x0004);
    // Offset 0 puts both ends in this record: entry 1 points to slot 4 and this entry points back
    // to slot 1.
    std::size_t x = addInstead(*mon, 4, 0, 1);
    ASSERT_EQ(x, 2u);
    RemoveSubstituteTeacher(ctx, *mon, x, false);
    // Deleting the counterpart at place 1 moved the instead entry from 2 to 1. A caller that kept
    // the old index would now address a place past the end.
    ASSERT_EQ(x, 1u);
    EXPECT_EQ(mon->entry(x).Slot, 4);
    EXPECT_EQ(mon->entry(x).Vertreter, 0);
    EXPECT_EQ(countSlot(*mon, 1), 0u);

    // Created within the day: the counterpart lands in the same record.
    std::size_t y = addInstead(*mon, 5, 0, 1);
    // With one record for both days, the new counterpart is appended to the very plan that is
    // being worked on.
    SyncRelocationCounterpart(ctx, *mon, y, true, false);
    const std::size_t k = atSlot(*mon, 1);
    ASSERT_NE(k, 0u);
    EXPECT_EQ(mon->entry(k).VerlegtNach, 0x0005);
}

TEST_F(EntryMaintenance, CounterpartOfAnotherKindBecomesMovedAway)
{
    DayHandle tue = GetDayPlan(ctx, kTuesday);
    std::size_t x = addInstead(*tue, 9, -1, 1);
    struct Case {
        std::uint32_t kind;
        std::uint16_t substitute;
        bool becomesMoved;
    };
    // The substitute separates the cases: with none, or with the lesson's own teacher 1, the entry
    // gives way to the move; with another teacher, 3, it is kept as it is.
    const Case cases[] = {{0, 0, true}, {11, 1, true}, {2, 3, false}, {16, 3, false}, {2, 0, true}};
    for (const Case& c : cases) {
        {
            DayHandle mon = GetDayPlan(ctx, kMonday);
            // Empties Monday, so that each case meets only its own entry. Each deletion lowers the
            // count, which ends the loop.
            while (mon->EintragZahl > 0)
                DeleteDayEntry(ctx, *mon, 1);
            TVertretungseintrag e = lesson(1, 1, 1);
            e.Flags = c.kind;
            e.Vertreter = c.substitute;
            AddSubstitutionEntry(ctx, *mon, e);
        }
        SyncRelocationCounterpart(ctx, *tue, x, true, false);
        DayHandle mon = GetDayPlan(ctx, kMonday);
        // Still one entry: the existing one is converted or left alone, and no second one is put
        // beside it.
        ASSERT_EQ(mon->EintragZahl, 1u);
        const TVertretungseintrag& k = mon->entry(1);
        if (c.becomesMoved) {
            EXPECT_EQ(k.kind(), EntryKind::VerlegtAuf) << c.kind;
            EXPECT_EQ(k.Vertreter, 0) << c.kind;
            EXPECT_EQ(k.VerlegtNach, 0x0109) << c.kind;
        } else {
            // The kept entry must not get a reference either, or it would claim a move that it
            // does not describe.
            EXPECT_EQ(kindBits(k.kind()), c.kind);
            EXPECT_EQ(k.VerlegtNach, 0) << c.kind;
        }
    }
}

TEST_F(EntryMaintenance, OrphanedMovedAwayEntries)
{
    DayHandle mon = GetDayPlan(ctx, kMonday);
    addMovedAway(*mon, 1, 0x0104); // no instead entry on Tuesday: deleted
    TVertretungseintrag kept = lesson(2, 2, 2); // Sch's period 2 moved to Tuesday 4, which has it
    kept.Flags = kindBits(EntryKind::VerlegtAuf);
    kept.Kommentar = "verlegt auf ";
    // Next school day, slot 10. The entry added to Tuesday below points back with 0xFF02, so this
    // pair is complete and has to survive.
    kept.VerlegtNach = 0x010A;
    AddSubstitutionEntry(ctx, *mon, kept);
    TVertretungseintrag absent = lesson(3, 1, 3); // for an absence: stays without the move
    absent.Flags = kindBits(EntryKind::VerlegtAuf) | EntryFlag::TeacherAbsent;
    absent.Kommentar = "verlegt auf ";
    // Points to slot 5 of the next school day, where there is no instead entry; TeacherAbsent
    // keeps the entry itself alive.
    absent.VerlegtNach = 0x0105;
    AddSubstitutionEntry(ctx, *mon, absent);
    {
        DayHandle tue = GetDayPlan(ctx, kTuesday);
        TVertretungseintrag x = lesson(1, 2, 10);
        x.Flags = kindBits(EntryKind::Statt);
        x.Kommentar = "statt ";
        x.Vertreter = 2;
        x.VerlegtVon = 0xFF02;
        AddSubstitutionEntry(ctx, *tue, x);
    }
    // The adds above are not the subject here; with the mark at 0, the check after the call shows
    // that the clean-up alone does not mark the day as changed.
    mon->Geaendert = 0;
    RemoveOrphanedRelocations(ctx, *mon);
    EXPECT_EQ(mon->Geaendert, 0);
    // Three entries less the deleted first one, so Sch's entry is now at 1 and Kra's at 2.
    ASSERT_EQ(mon->EintragZahl, 2u);
    EXPECT_EQ(mon->entry(1).Lehrer, 2);
    EXPECT_EQ(mon->entry(1).VerlegtNach, 0x010A);
    EXPECT_EQ(mon->entry(2).Lehrer, 3);
    EXPECT_EQ(mon->entry(2).VerlegtNach, 0);
    EXPECT_EQ(mon->entry(2).kind(), EntryKind::None);
    EXPECT_EQ(mon->entry(2).Kommentar.str(), "verlegt auf ") << "the text stays";
}

TEST_F(EntryMaintenance, PermanentPlanHoldsBothEndsOfAPair)
{
    // Mei's Monday period 1 is given on Tuesday period 3 instead, week after week.
    auto permanent = newPermanentPlan();
    std::size_t x = addInstead(*permanent, 9, -1, 1);
    // The offset -1 still means Monday, but the permanent plan covers the whole week, so the
    // counterpart is put in the same record and not in a day of its own.
    SyncRelocationCounterpart(ctx, *permanent, x, true, false);
    const std::size_t k = atSlot(*permanent, 1);
    ASSERT_NE(k, 0u);
    EXPECT_EQ(permanent->entry(k).VerlegtNach, 0x0109);
    EXPECT_TRUE(HasRelocationCounterpart(ctx, *permanent, k));
    // Starts from the moved-away end this time; the reference of the instead entry has to be
    // cleared along with it.
    DissolveRelocation(ctx, *permanent, k, false);
    EXPECT_EQ(permanent->entry(k).VerlegtNach, 0);
    EXPECT_EQ(permanent->entry(x).VerlegtVon, 0);
}

TEST_F(EntryMaintenance, CommentKindByTextOverTheTable)
{
    OptionLists lists;
    EXPECT_EQ(FindCommentKindByText(lists, "statt Mei"), 6);
    EXPECT_EQ(FindCommentKindByText(lists, "xyz"), -1);
    // Raises the last table index in use, so that the two added texts at 16 and 17 take part in
    // the search.
    lists.KommentarMax = 17;
    lists.KommentarTabelle[16].Text = "A"; // one character: matches everything
    lists.KommentarTabelle[17].Text = "statt X";
    EXPECT_EQ(FindCommentKindByText(lists, "xyz"), 16);
    // The three matches are 6, 16 and 17. The results fit a comparison that leaves out the last
    // character of the table text: "A" leaves nothing to compare, and "statt X" leaves "statt ".
    EXPECT_EQ(FindCommentKindByText(lists, "statt Mei"), 17) << "the last of three matches";
}

TEST_F(EntryMaintenance, ProblemFlags)
{
    // Ten seats against the 25 pupils of unit 1 make R2 too small for the lesson in the room case.
    plan().Raeume[2]->Platzzahl = 10;
    plan().Einheiten[1]->Schuelerzahl = 25;
    ctx.Listen.KommentarMax = 16;
    // An added comment that needs no substitute; the case "comment needs none" depends on it.
    ctx.Listen.KommentarTabelle[16].Text = "Stillarbeit";
    ctx.Listen.KommentarTabelle[16].Flags = 32;
    struct Case {
        const char* name;
        std::function<void(TVertretungseintrag&)> fill;
        std::uint32_t bits;
        // Limits the bits that are compared. By default all count, so a case also fails on a
        // problem that it does not name.
        std::uint32_t mask = 0xFFFFFFFF;
    };
    // Each case changes a plain entry for Mei's lesson in 5a on Monday period 1. Unchanged, that
    // entry lacks a substitute, which is why "needs a substitute" has an empty body and other
    // cases set Vertreter first.
    const Case cases[] = {
        {"no slot", [](TVertretungseintrag& e) { e.Slot = 0; }, EntryProblem::NoSlot},
        {"teacher without lesson", [](TVertretungseintrag& e) { e.Lehrer = 2; }, EntryProblem::NoTeacherLesson},
        {"no class, no teacher", [](TVertretungseintrag& e) { e.Lehrer = 0; e.Klasse = 0; }, EntryProblem::NoClass},
        {"foreign class", [](TVertretungseintrag& e) { e.Klasse = 2; }, EntryProblem::ForeignClass},
        {"class filled in", [](TVertretungseintrag& e) { e.Klasse = 0; }, EntryProblem::NoSubstitute},
        {"needs a substitute", [](TVertretungseintrag&) {}, EntryProblem::NoSubstitute},
        {"comment needs none", [](TVertretungseintrag& e) { e.Kommentar = "Stillarbeit"; }, 0},
        {"substitute on a dropped lesson",
         [](TVertretungseintrag& e) {
             e.Flags = 3;
             e.Vertreter = 2;
         },
         EntryProblem::SubstituteOnDropped},
        {"no substitute room",
         [](TVertretungseintrag& e) {
             e.Vertreter = 2;
             e.Raum = 1;
         },
         EntryProblem::NoSubstituteRoom},
        {"room too small",
         [](TVertretungseintrag& e) {
             e.Vertreter = 2;
             e.Raum = 1;
             e.Vertretungsraum = 2;
         },
         EntryProblem::RoomTooSmall},
        {"moved without instead entry",
         [](TVertretungseintrag& e) {
             e.Flags = kindBits(EntryKind::VerlegtAuf);
             // No entry on the following day refers back to this one, so the reference leads
             // nowhere.
             e.VerlegtNach = 0x0104;
         },
         EntryProblem::InsteadMissing, ~EntryProblem::MayNotDrop},
        {"room change by another teacher",
         [](TVertretungseintrag& e) {
             e.Flags = 11;
             e.Vertreter = 2;
         },
         EntryProblem::WrongComment},
        {"room change by the own teacher",
         [](TVertretungseintrag& e) {
             e.Flags = 11;
             e.Vertreter = 1;
         },
         0},
        {"exam without periods",
         [](TVertretungseintrag& e) {
             e.Flags = EntryFlag::Exam;
             e.Vertretungsraum = 1;
             // An exam takes its periods from the mask and not from the slot, so an empty mask
             // leaves it without a time even though Slot is still 1.
             e.Stundenmaske = 0;
         },
         EntryProblem::NoClass},
        {"exam unsupervised, wrong kind",
         [](TVertretungseintrag& e) {
             e.Flags = EntryFlag::Exam;
             e.Vertretungsraum = 1;
             e.Stundenmaske = 2;
         },
         EntryProblem::NoSubstitute | EntryProblem::WrongComment},
        {"supervision beyond the duties",
         [](TVertretungseintrag& e) {
             e.Flags = EntryFlag::Supervision;
             // Klasse is the number of the duty here, and 3 lies beyond the duties of the plan.
             // The next case keeps the 1 of the base entry, which is a valid duty.
             e.Klasse = 3;
         },
         EntryProblem::BadSupervision | EntryProblem::NoSubstitute},
        {"supervision with substitute",
         [](TVertretungseintrag& e) {
             e.Flags = EntryFlag::Supervision;
             e.Vertreter = 2;
         },
         0},
        {"special hour without slot",
         [](TVertretungseintrag& e) {
             e.Flags = EntryFlag::SpecialHour;
             e.Slot = 0;
         },
         EntryProblem::NoSlot},
        {"special hour unknown",
         [](TVertretungseintrag& e) {
             e.Flags = EntryFlag::SpecialHour;
             // For a special hour Klasse names the hour, so 0 is reported as an unknown hour and
             // not as a missing class.
             e.Klasse = 0;
         },
         EntryProblem::BadSpecialHour | EntryProblem::NoSubstitute},
        {"absence", [](TVertretungseintrag& e) { e.Flags = EntryFlag::Absence; }, 0},
        {"exam room reserved",
         [](TVertretungseintrag& e) {
             e.Flags = EntryFlag::Exam | EntryFlag::Absence | 15;
             e.Slot = 0;
             e.Raum = 1;
             e.Stundenmaske = 2;
         },
         0},
    };
    for (const Case& c : cases) {
        auto d = newDay();
        // Each case gets a fresh day, since both the case and the check itself may alter the
        // entry.
        AddSubstitutionEntry(ctx, *d, lesson(1, 1, 1));
        // Filled in place: the entry as the check meets it, not as adding would tidy it.
        c.fill(d->entry(d->EintragZahl));
        EXPECT_EQ(GetEntryProblemFlags(ctx, *d, d->EintragZahl) & c.mask, c.bits) << c.name;
        // The check also writes: it enters the class found in the timetable, which is why that
        // case reports a missing substitute and not a missing class.
        if (std::string(c.name) == "class filled in") {
            EXPECT_EQ(d->entry(d->EintragZahl).Klasse, 1);
        }
    }
}

// Kra's coupling of 5a, 5b and 5c (slot 3) has 60 pupils and R1 in the timetable, which seats 30:
// kept there by the substitute, the lesson is no room defect of the day; moved into a room that
// seats fewer than its pupils, it is.
TEST_F(EntryMaintenance, ARoomIsTooSmallOnlyForMorePupilsThanTheTimetablePutsThere)
{
    // Units 3 to 5 form the coupling. With 20 pupils each, a single unit would fit into 30 seats,
    // so the defect appears only if all three are added up to 60.
    for (std::size_t u = 3; u <= 5; ++u)
        plan().Einheiten[u]->Schuelerzahl = 20;
    plan().Raeume[1]->Platzzahl = 30;
    plan().Raeume[2]->Platzzahl = 30;
    ASSERT_EQ(AssignRoomAtSlot(plan(), 1, 3, 3, 0, 0), 1); // replace mode
    struct Case {
        const char* what;
        std::uint16_t substituteRoom;
        std::uint32_t bits;
    };
    const Case cases[] = {
        {"its own room", 1, 0},
        {"another room of 30 seats", 2, EntryProblem::RoomTooSmall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = newDay();
        TVertretungseintrag e = lesson(3, 1, 3);
        e.Vertreter = 2;
        e.Raum = 1;
        e.Vertretungsraum = c.substituteRoom;
        ASSERT_TRUE(AddSubstitutionEntry(ctx, *d, e));
        d->entry(d->EintragZahl).Einheit =
            static_cast<std::uint16_t>(FindEntryLessonUnit(ctx, *d, d->EintragZahl));
        // Without a unit there would be no pupils to compare, and the case that expects no defect
        // would pass without testing anything.
        ASSERT_NE(d->entry(d->EintragZahl).Einheit, 0);
        EXPECT_EQ(GetEntryProblemFlags(ctx, *d, d->EintragZahl) & EntryProblem::RoomTooSmall, c.bits);
    }
}

TEST_F(EntryMaintenance, SplitAndMergeAreOneUndoStepEach)
{
    FillDayCache(ctx);
    std::unique_ptr<TUndoJournal> journal;
    CreateUndoJournal(ctx, journal);
    ASSERT_TRUE(journal);
    DayHandle mon = GetDayPlan(ctx, kMonday);
    TVertretungseintrag e = lesson(3, 1, 3);
    e.Einheit = 3;
    AddSubstitutionEntry(ctx, *mon, e);
    // The undo below has to stop at this count: the entry just added belongs to an earlier step
    // than the split.
    const std::size_t first = mon->EintragZahl;
    SplitEntryByCoupling(ctx, *mon, first, true);
    // The coupling has three classes, so one entry becomes three, which is two more.
    ASSERT_EQ(mon->EintragZahl, first + 2);
    ASSERT_TRUE(CanUndo(journal.get()));
    UndoLastGroup(journal.get());
    EXPECT_EQ(mon->EintragZahl, first) << "the whole split is taken back at once";
    EXPECT_FALSE(mon->entry(first).has(EntryFlag::SplitLesson));

    SplitEntryByCoupling(ctx, *mon, first, true);
    // The merge follows a second split, so the journal holds a group for each; a single undo may
    // take back only the later one.
    MergeSplitEntries(ctx, *mon, first, true);
    EXPECT_EQ(mon->EintragZahl, first);
    UndoLastGroup(journal.get());
    EXPECT_EQ(mon->EintragZahl, first + 2) << "undoing the merge leaves the split";
}

} // namespace
