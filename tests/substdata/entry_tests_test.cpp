/*
 * Exercises the functions that judge or tidy single entries of a day record: kinds taken from
 * comments, overlaps by period and by time, permission by school, second substitutes and lessons
 * freed by absences. The tests take an empty record from newDay, fill it through add and go on
 * with the entry numbers it returns. These numbers start at 1, so 0 stands for no entry, both as
 * an argument and as a search result.
 */
#include "subst_fixture.h"

#include "plandata/tdaten2.h"
#include "plandata/time_grid.h"
#include "substdata/day_records.h"
#include "substdata/entry_tests.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_tests;

namespace {

class EntryTests : public SubstTest {
protected:
    // A later absence goes in front of the substitutions and moves them up by one, so the returned
    // number of a substitution holds only until the next absence is added. The entry gets class 1
    // whatever the teacher, which the test for overlapping class absences relies on.
    std::size_t add(TTagesplan& d, std::uint32_t flags, std::uint16_t teacher, std::uint16_t slot,
                    std::uint32_t mask = 0xFFFFFFFFu)
    {
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Flags = flags;
        e.Lehrer = teacher;
        e.Slot = slot;
        e.Klasse = 1;
        e.Stundenmaske = mask;
        if (flags & EntryFlag::Absence) {
            // Absences join the end of the absence block at the front.
            AddAbsenceEntry(ctx, d, e, false);
            // The new absence is the last of the front block, so the length of the block is its
            // number: with two absences and a substitution already there, n stops at 3.
            std::size_t n = 0;
            while (n < d.EintragZahl && d.entry(n + 1).isAbsence())
                ++n;
            return n;
        }
        AddSubstitutionEntry(ctx, d, e);
        return d.EintragZahl;
    }
};

} // namespace

TEST_F(EntryTests, CommentKindsFromTheirTexts)
{
    // Kind 0 means that no kind fits the text. The longer "(Info)" text must give 12 and not the
    // 10 of its beginning. "Pr\xFC" and "fun" are separate literals because the f would otherwise
    // count as another digit of the hex escape.
    struct Case {
        const char* text;
        std::uint32_t kind;
    };
    const Case cases[] = {
        {"entf\xE4llt", 10},           {"entf\xE4llt (Info)", 12}, {"zusammen mit 5b", 13},
        {"Lehrfahrt nach Rom", 1},     {"Pr\xFC" "fun", 15},        {"Ausflug", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindCommentKindByText(c.text), c.kind) << c.text;

    auto d = newDay();
    const std::size_t a = add(*d, EntryFlag::Absence | 3, 1, 0);
    d->entry(a).Kommentar = "Fortbildung in Ulm";
    const std::size_t b = add(*d, EntryFlag::Absence | 31, 2, 0);
    SyncAbsenceKindsWithComments(*d);
    EXPECT_EQ(d->entry(a).kind(), EntryKind::Fortbildung);
    EXPECT_EQ(d->entry(b).kind(), EntryKind::LastUserComment) << "kind 31 stays";
}

TEST_F(EntryTests, OverlappingAbsencesShareAPeriod)
{
    auto d = newDay();
    const std::size_t a = add(*d, EntryFlag::Absence, 1, 0, 0b1110);   // periods 1-3
    const std::size_t b = add(*d, EntryFlag::Absence, 1, 0, 0b11000);  // 3-4
    const std::size_t c = add(*d, EntryFlag::Absence, 1, 0, 0b110000); // 4-5
    // Bit n of the mask is period n. Entries a and b share period 3, b and c share period 4, and a
    // and c share none, so c must pass over a and find b.
    EXPECT_EQ(FindOverlappingTeacherAbsence(ctx, *d, a), b);
    EXPECT_EQ(FindOverlappingTeacherAbsence(ctx, *d, b), a);
    EXPECT_EQ(FindOverlappingTeacherAbsence(ctx, *d, c), b);
    EXPECT_EQ(FindOverlappingClassAbsence(ctx, *d, a), b) << "the same class";
    d->entry(b).Stundenmaske = 0b1000000;
    EXPECT_EQ(FindOverlappingTeacherAbsence(ctx, *d, a), 0u);
    EXPECT_EQ(FindOverlappingRoomAbsence(ctx, *d, a), 0u) << "names no room";
}

TEST_F(EntryTests, TimeSpansOfLessons)
{
    ASSERT_TRUE(CreateTimeGrid(plan(), 0));
    TZeitraster* grid = plan().timeGrid(0);
    ASSERT_NE(grid, nullptr);
    grid->Slots[1] = {480, 525};
    grid->Slots[2] = {525, 570};
    auto d = newDay();
    const std::size_t first = add(*d, 0, 1, 1);
    const std::size_t second = add(*d, 0, 2, 2);
    // The start is in the low 16 bits, the end in the bits above them.
    EXPECT_EQ(GetEntryTimeSpan(*d, first), 480u | 525u << 16);
    EXPECT_FALSE(DoEntriesOverlapInTime(*d, first, second)) << "one ends when the other starts";
    d->entry(second).Flags |= EntryFlag::BreakBeforeExcluded;
    EXPECT_EQ(GetEntryTimeSpan(*d, second), 520u | 570u << 16);
    EXPECT_TRUE(DoEntriesOverlapInTime(*d, first, second));
    // By the numbers alone the lessons would still overlap, since 520 lies before 525; only the
    // day contained in the slot can separate them.
    d->entry(second).Slot = 8; // Tuesday
    grid->Slots[8] = {520, 570};
    EXPECT_FALSE(DoEntriesOverlapInTime(*d, first, second)) << "another day";
    EXPECT_TRUE(DoIntervalsOverlap(580, 600, 585, 630));
    EXPECT_FALSE(DoIntervalsOverlap(580, 600, 600, 630));
}

TEST_F(EntryTests, SchoolBitsDecideWhoMaySubstitute)
{
    auto d = newDay();
    const std::size_t e = add(*d, 0, 1, 1);
    plan().Lehrer[2]->Schulen = 0;
    plan().Lehrer[3]->Schulen = 2;
    EXPECT_FALSE(IsTeacherAllowedForEntryClass(*d, e, 2)) << "a teacher of no school";
    EXPECT_TRUE(IsTeacherAllowedForEntryClass(*d, e, 3)) << "a class of no school takes any";
    // Schulen is a set of bits and one common bit is enough: 1 & 2 gives 0 and refuses teacher 3,
    // while 3 & 2 gives 2 and admits the same teacher.
    plan().Klassen[1]->Schulen = 1;
    EXPECT_FALSE(IsTeacherAllowedForEntryClass(*d, e, 3));
    plan().Klassen[1]->Schulen = 3;
    EXPECT_TRUE(IsTeacherAllowedForEntryClass(*d, e, 3));
    EXPECT_TRUE(IsTeacherAllowedForEntryClass(*d, 0, 1));
    EXPECT_FALSE(IsTeacherAllowedForEntryClass(*d, 0, 0));
}

TEST_F(EntryTests, SecondSubstitutesAndTheirTidying)
{
    auto d = newDay();
    const std::size_t e = add(*d, 0, 1, 1);
    d->entry(e).Vertreter = 2;
    d->entry(e).Art = 3;
    d->entry(e).Flags |= EntryFlag::ExtraWork;
    AddSecondSubstituteEntry(ctx, *d, e, 3);
    ASSERT_EQ(d->EintragZahl, 2);
    const TVertretungseintrag& copy = d->entry(2);
    EXPECT_EQ(copy.Vertreter, 3);
    EXPECT_EQ(copy.Art, 0);
    EXPECT_FALSE(copy.has(EntryFlag::ExtraWork));
    EXPECT_TRUE(copy.has(EntryFlag::Nachtrag));
    EXPECT_TRUE(d->entry(e).has(EntryFlag::SeveralSubstitutes));

    d->entry(2).Vertreter = 0; // the second substitute was taken away
    TidyMultiSubstituteEntries(ctx, *d);
    EXPECT_EQ(d->EintragZahl, 1) << "the copy without substitute goes";
    // The flag on the remaining entry is asked for only after this second call; after the first
    // one the test looks just at the number of entries.
    TidyMultiSubstituteEntries(ctx, *d);
    EXPECT_FALSE(d->entry(1).has(EntryFlag::SeveralSubstitutes)) << "no partner left";
}

TEST_F(EntryTests, TeachersConcernedAndFreedByClassAbsences)
{
    auto d = newDay();
    EXPECT_FALSE(IsTeacherConcernedOnDay(ctx, *d, 2));
    const std::size_t sub = add(*d, 0, 1, 4);
    d->entry(sub).Vertreter = 2;
    EXPECT_TRUE(IsTeacherConcernedOnDay(ctx, *d, 2));
    EXPECT_TRUE(IsTeacherConcernedOnDay(ctx, *d, 1));
    EXPECT_FALSE(IsTeacherConcernedOnDay(ctx, *d, 3));
    add(*d, EntryFlag::Absence, 1, 0, 1u << 4);
    EXPECT_FALSE(IsTeacherConcernedOnDay(ctx, *d, 1)); // absent in that period

    // Class absences of mode "D" (2) and "d" (3) on the coupling 5a/5b/5c in period 3.
    auto c = newDay();
    auto classAway = [&](std::uint16_t klasse, int mode) {
        // In a class absence the high byte of Vertreter holds the mode and not a substitute, so
        // mode 2 is stored as 512.
        const std::size_t i = add(*c, EntryFlag::Absence, 0, 0, 1u << 3);
        c->entry(i).Klasse = klasse;
        c->entry(i).Vertreter = static_cast<std::uint16_t>(mode << 8);
    };
    bool all = true;
    EXPECT_FALSE(GetLessonClassAbsenceState(ctx, *c, 3, 3, all));
    classAway(1, 2);
    EXPECT_TRUE(GetLessonClassAbsenceState(ctx, *c, 3, 3, all));
    EXPECT_FALSE(all);
    classAway(2, 2);
    classAway(3, 2);
    EXPECT_TRUE(GetLessonClassAbsenceState(ctx, *c, 3, 3, all));
    EXPECT_TRUE(all);
    classAway(3, 3);
    // One more absence of class 3 with the other mode is enough to turn all back to false,
    // although all three classes are still away.
    EXPECT_TRUE(GetLessonClassAbsenceState(ctx, *c, 3, 3, all));
    EXPECT_FALSE(all);
    EXPECT_FALSE(GetLessonClassAbsenceState(ctx, *c, 1, 4, all)); // no lesson then

    // 5a away in period 1 (mode 0): Mei's lesson is free, but there is nothing to give instead.
    auto f = newDay();
    const std::size_t away = add(*f, EntryFlag::Absence, 0, 0, 1u << 1);
    f->entry(away).Lehrer = 0;
    FreedTeacherTable table;
    // The 9 must be overwritten, not kept or added to. The first index is the teacher, the second
    // the period.
    table.Werte[1][1] = 9;
    ComputeTeachersFreedByClassAbsence(ctx, *f, 0, table);
    EXPECT_EQ(table.Werte[1][1], 2);
    EXPECT_EQ(table.Werte[2][2], 2); // Sch teaches and has nothing freed either
    EXPECT_EQ(table.Werte[1][4], 0);
    // With mode "g" the freed lesson stays to be given.
    f->entry(away).Vertreter = 1 << 8;
    ComputeTeachersFreedByClassAbsence(ctx, *f, 1, table);
    EXPECT_EQ(table.Werte[1][1], 1);
}
