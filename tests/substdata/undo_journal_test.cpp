/*
 * Runs day edits through the undo journal and checks that undoing them gives back the earlier
 * days. A test edits the day, hands the edit to the journal and closes the group, so that one user
 * action becomes one undo step. The tests share this rhythm, but the order turns round for a
 * removal, which is journalled while the entry is still in the day. Beside whole sequences they
 * check the bookkeeping: edits that cancel out, a full ring, entries that vanished before the
 * undo, and a null journal.
 */
#include "subst_fixture.h"

#include "substdata/day_records.h"
#include "substdata/timetables.h"
#include "substdata/undo_journal.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_tests;

namespace {

class UndoJournal : public SubstTest {
protected:
    UndoJournal()
    {
        FillDayCache(ctx);
        CreateUndoJournal(ctx, journal);
    }

    TVertretungseintrag substitution(std::uint16_t teacher, std::uint16_t slot)
    {
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Lehrer = teacher;
        e.Slot = slot;
        e.Klasse = 1;
        return e;
    }
    // Counts the places of the ring that are in use. A record with Art 0 is empty, so the number
    // falls again when a group is undone or dropped.
    std::size_t usedRecords() const
    {
        std::size_t n = 0;
        for (const TUndoRecord& r : journal->Eintraege)
            n += r.Art != 0;
        return n;
    }

    std::unique_ptr<TUndoJournal> journal;
};

// A copy of the day's entry list with its count. The defaulted comparison goes through both
// members, so an undo has to restore the content of every entry and not just their number.
struct Snapshot {
    std::uint16_t count;
    std::vector<TVertretungseintrag> entries;
    bool operator==(const Snapshot&) const = default;
};
Snapshot snap(const TTagesplan& d) { return {d.EintragZahl, d.Eintraege}; }

} // namespace

TEST_F(UndoJournal, UndoOfASequenceOfActionsRestoresTheDayStepByStep)
{
    DayHandle day = GetDayPlan(ctx, kMonday);
    ASSERT_TRUE(day);
    // states[0] is the untouched day. Actions 1 to 3 each push the day they leave behind, action 4
    // pushes nothing, so four states face four undo steps.
    std::vector<Snapshot> states{snap(*day)};

    // 1: a new substitution.
    ASSERT_TRUE(AddSubstitutionEntry(ctx, *day, substitution(1, 1)));
    // The new entry is the last one, so the count is also its index; entries are numbered from 1.
    JournalAddedOrRemovedEntry(*day, day->EintragZahl, UndoKind::Inserted, journal.get());
    CloseUndoGroup(journal.get());
    states.push_back(snap(*day));

    // 2: two changes of that entry in one action.
    TVertretungseintrag before = day->entry(1);
    day->entry(1).Vertreter = 2;
    // The entry already holds the new version, so the old one is passed as a copy. The flag false
    // leaves the group open for the second change; true in the next call closes it, which is why
    // no CloseUndoGroup follows.
    JournalChangedEntry(*day, before, 1, false, journal.get());
    before = day->entry(1);
    day->entry(1).Kommentar = "Heft mitbringen";
    JournalChangedEntry(*day, before, 1, true, journal.get());
    states.push_back(snap(*day));
    const std::string hint = DescribeUndoGroup(journal.get());
    // If the first and the last line break are at the same place, there cannot be two of them.
    EXPECT_EQ(hint.find("\r\n"), hint.rfind("\r\n")) << "one line for both changes: " << hint;
    // \xC4 is the single byte for the capital A umlaut. The escape ends before the n because that
    // is no hexadecimal digit.
    EXPECT_NE(hint.find("\xC4ndern: "), std::string::npos) << hint;
    // The star is the empty substitute of the oldest version, Sch is teacher 2 from the newest
    // one. The comment text was changed in a second call and still stands in the same line.
    EXPECT_NE(hint.find("*->Sch Kommentar "), std::string::npos) << "oldest against newest version: " << hint;

    // 3: an absence, journalled by the entry operation itself.
    TVertretungseintrag absence;
    ResetDayEntry(ctx, absence);
    absence.Lehrer = 1;
    ASSERT_TRUE(AddAbsenceEntry(ctx, *day, absence, true));
    CloseUndoGroup(journal.get());
    states.push_back(snap(*day));
    // The absence has taken index 1, which pushes the substitution to index 2. The removal below
    // therefore works on 2.
    ASSERT_TRUE(day->entry(1).isAbsence());

    // 4: the substitution removed.
    JournalAddedOrRemovedEntry(*day, 2, UndoKind::Removed, journal.get());
    // This has to come after the journal call, which gets just an index and can read the entry
    // only as long as it is there.
    RemoveDayEntry(ctx, *day, 2);
    CloseUndoGroup(journal.get());
    EXPECT_NE(DescribeUndoGroup(journal.get()).find("Entfernen: "), std::string::npos);

    // Runs through steps 3, 2, 1, 0. The first undo puts the removed substitution back and must
    // match states[3], the day after the absence; the last one must match the untouched day.
    for (std::size_t step = states.size(); step-- > 0;) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(CanUndo(journal.get()));
        UndoLastGroup(journal.get());
        EXPECT_TRUE(snap(*day) == states[step]);
    }
    EXPECT_FALSE(CanUndo(journal.get()));
    EXPECT_EQ(DescribeUndoGroup(journal.get()), "Kein Undo m\xF6glich!");
}

TEST_F(UndoJournal, ChangesThatCancelOutRecordNothing)
{
    DayHandle day = GetDayPlan(ctx, kMonday);
    ASSERT_TRUE(AddSubstitutionEntry(ctx, *day, substitution(1, 1)));
    JournalAddedOrRemovedEntry(*day, 1, UndoKind::Inserted, journal.get());
    CloseUndoGroup(journal.get());
    const std::size_t used = usedRecords();

    const TVertretungseintrag original = day->entry(1);
    // Old and current version are equal, so no record may be written, even though the call also
    // asks to close the group.
    JournalChangedEntry(*day, original, 1, true, journal.get());
    EXPECT_EQ(usedRecords(), used) << "no change";

    day->entry(1).Vertreter = 3;
    JournalChangedEntry(*day, original, 1, false, journal.get());
    const TVertretungseintrag changed = day->entry(1);
    day->entry(1) = original;
    JournalChangedEntry(*day, changed, 1, true, journal.get());
    // The way back is a removal of the changed version and an insertion of the original; the
    // second cancels only against a record of the open action.
    EXPECT_TRUE(CanUndo(journal.get()));
    // The entry already equals the original before this undo, and it has to stay that way
    // afterwards.
    UndoLastGroup(journal.get());
    EXPECT_EQ(day->entry(1), original);
}

TEST_F(UndoJournal, RemovingAndReinsertingInOneActionCancels)
{
    DayHandle day = GetDayPlan(ctx, kMonday);
    ASSERT_TRUE(AddSubstitutionEntry(ctx, *day, substitution(1, 1)));
    JournalAddedOrRemovedEntry(*day, 1, UndoKind::Inserted, journal.get());
    CloseUndoGroup(journal.get());
    const std::int32_t position = journal->Position;

    // Only the journal is told of the removal and the insertion, the day itself stays as it is.
    // Both calls fall into one open group, so the second takes the first back and Position returns
    // to its old value.
    JournalAddedOrRemovedEntry(*day, 1, UndoKind::Removed, journal.get());
    JournalAddedOrRemovedEntry(*day, 1, UndoKind::Inserted, journal.get());
    CloseUndoGroup(journal.get());
    EXPECT_EQ(journal->Position, position);

    // A closed group is not reopened: re-inserting what the last action removed is recorded.
    JournalAddedOrRemovedEntry(*day, 1, UndoKind::Removed, journal.get());
    CloseUndoGroup(journal.get());
    JournalAddedOrRemovedEntry(*day, 1, UndoKind::Inserted, journal.get());
    CloseUndoGroup(journal.get());
    // Each of the two closed groups holds one record, so Position moves on by two.
    EXPECT_EQ(journal->Position, position + 2);
}

TEST_F(UndoJournal, TheRingDropsTheOldestGroupWhole)
{
    DayHandle day = GetDayPlan(ctx, kMonday);
    ASSERT_TRUE(AddSubstitutionEntry(ctx, *day, substitution(1, 1)));
    // Five records without a close between them form one group, the oldest in the ring. The same
    // entry is journalled again and again, as only the number of records matters here.
    for (int i = 0; i < 5; ++i)
        JournalAddedOrRemovedEntry(*day, 1, UndoKind::Inserted, journal.get());
    CloseUndoGroup(journal.get());
    for (int i = 0; i < 395; ++i) {
        JournalAddedOrRemovedEntry(*day, 1, UndoKind::Inserted, journal.get());
        CloseUndoGroup(journal.get());
    }
    // 5 records of the first group and 395 groups of one record fill the ring with 400.
    EXPECT_EQ(usedRecords(), 400u);
    JournalAddedOrRemovedEntry(*day, 1, UndoKind::Inserted, journal.get());
    CloseUndoGroup(journal.get());
    // The 401st record needs one place, but a group cut in half could not be undone properly. All
    // five go and one comes in: 400 - 5 + 1 = 396.
    EXPECT_EQ(usedRecords(), 396u) << "the five records of the oldest group go together";
}

TEST_F(UndoJournal, AChangedEntryThatWasDeletedMeanwhileConsumesThePair)
{
    DayHandle day = GetDayPlan(ctx, kMonday);
    ASSERT_TRUE(AddSubstitutionEntry(ctx, *day, substitution(1, 1)));
    const TVertretungseintrag before = day->entry(1);
    day->entry(1).Vertreter = 2;
    JournalChangedEntry(*day, before, 1, true, journal.get());
    DeleteDayEntry(ctx, *day, 1); // not journalled
    // The change is stored as a removal and an insertion. The version to be replaced is gone, so
    // the undo must not bring the old one back, yet it uses up both records; otherwise the next
    // undo would meet the same pair again.
    UndoLastGroup(journal.get());
    EXPECT_EQ(day->EintragZahl, 0);
    EXPECT_EQ(usedRecords(), 0u);
    EXPECT_FALSE(CanUndo(journal.get()));
}

TEST_F(UndoJournal, WithoutAJournalNothingHappens)
{
    DayHandle day = GetDayPlan(ctx, kMonday);
    ASSERT_TRUE(AddSubstitutionEntry(ctx, *day, substitution(1, 1)));
    JournalAddedOrRemovedEntry(*day, 1, UndoKind::Inserted, nullptr);
    CloseUndoGroup(nullptr);
    UndoLastGroup(nullptr);
    EXPECT_FALSE(CanUndo(nullptr));
    // The entry is still there, so the undo without a journal has left the day alone.
    EXPECT_EQ(day->EintragZahl, 1);
    // An action that recorded nothing makes no group.
    CloseUndoGroup(journal.get());
    EXPECT_FALSE(CanUndo(journal.get()));
}

TEST_F(UndoJournal, NamesOrStars)
{
    EXPECT_EQ(TeacherNameOrStar(plan(), 2), "Sch");
    EXPECT_EQ(TeacherNameOrStar(plan(), 0), "*");
    // A star does not stand for index 0 alone: room 3 of the fixture's plan gives one too.
    EXPECT_EQ(RoomNameOrStar(plan(), 3), "*");
    EXPECT_EQ(SubjectNameOrStar(plan(), 3), "E");
}
