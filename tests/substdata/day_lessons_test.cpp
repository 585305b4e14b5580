/*
 * Checks the small lookups behind a day of substitutions: period, date, slot and teacher texts,
 * week and school-day arithmetic, lessons, classes and absences in a slot, and the placing of a
 * dialog. Tests on the Lookups fixture take a fresh day from newDay() where they need one, change
 * the plan or the context in place and then ask the helpers. Many run a table of cases, with the
 * text or number of the case in the failure output. Order matters inside a test, since later
 * checks build on entries, flags and dates set earlier.
 */
#include "subst_fixture.h"

#include "plandata/basic_helpers.h"
#include "plandata/entity_texts.h"
#include "plandata/tdaten2.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/day_lessons.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_tests;

namespace {

// Period p sets bit p, so Mask({1, 3}) is 0b1010 and bit 0 stays clear for periods counted from 1.
// A period must lie in 0..31, as a wider shift is undefined.
std::uint32_t Mask(std::initializer_list<int> periods)
{
    std::uint32_t m = 0;
    for (int p : periods)
        m |= 1u << p;
    return m;
}

class Lookups : public SubstTest { };

} // namespace

TEST_F(Lookups, PeriodTextsAndTheirParsing)
{
    auto d = newDay();
    struct Case {
        std::uint32_t mask;
        const char* text;
    };
    // A run is joined with a dash and followed by a blank, even at the end of the text, while
    // single periods follow each other without one: "2.4." but "9.-10. ". The exact blanks are
    // part of the expectation.
    const Case cases[] = {
        {Mask({1, 2, 3, 5}), "1.-3. 5."},
        {Mask({2, 4}), "2.4."},
        {Mask({7}), "7."},
        {Mask({9, 10}), "9.-10. "},
        {Mask({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), "1.-10. "},
        {0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatPeriodMaskText(ctx, *d, c.mask, true), c.text);
        // A start value that no case expects shows whether the parser really writes the mask,
        // above all for the empty text, where the result is 0.
        std::uint32_t back = 0xDEAD;
        ASSERT_TRUE(ParsePeriodMaskText(plan(), c.text, back));
        EXPECT_EQ(back, c.mask);
    }
    EXPECT_EQ(FormatPeriodMaskText(ctx, *d, 0xFFFFFFFFu, false), "") << "a whole day unless asked";
    // Bits beyond the last period are dropped: with all 32 set the list still ends at period 10.
    EXPECT_EQ(FormatPeriodList(ctx, *d, 0xFFFFFFFFu), "1.-10. ");
}

TEST_F(Lookups, PeriodTextsWrittenByHand)
{
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t mask;
    };
    // Comma, semicolon and blank separate periods, and the dot after a number is optional. Empty
    // text is a valid empty mask, but an open run or a stray letter fails the whole text, even
    // after a good period as in "3 x".
    const Case cases[] = {
        {"1-3,5", true, Mask({1, 2, 3, 5})},
        {" 2 . - 4 .; 6", true, Mask({2, 3, 4, 6})},
        {"10", true, Mask({10})}, // the longest name wins over "1"
        {"4-2", true, Mask({2, 3, 4})}, // a run typed backwards means the same periods
        {"5-3, 1", true, Mask({1, 3, 4, 5})},
        {"1-", false, 0},
        {"x", false, 0},
        {"3 x", false, 0},
        {"", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::uint32_t mask = 0xDEAD;
        EXPECT_EQ(ParsePeriodMaskText(plan(), c.text, mask), c.ok);
        if (c.ok) {
            EXPECT_EQ(mask, c.mask);
        } else {
            EXPECT_EQ(mask, 0xDEADu) << "a failed parse leaves the mask";
        }
    }
}

TEST_F(Lookups, DateTexts)
{
    // Supplies what a short text leaves out: "5" becomes 5 March 2024 and "5.4." becomes 5 April
    // 2024.
    ctx.Arbeitsdatum = Date(2024, 3, 12);
    struct Case {
        const char* text;
        std::int32_t date;
    };
    // Digits without separators are cut into pairs, day first: "3112" is day 31, month 12. The
    // result -1 stands for text that names no real day, such as 31 February.
    const Case cases[] = {
        {"3112", Date(2024, 12, 31)},
        {"010203", Date(2003, 2, 1)},
        // two-digit years fall in 2024 - 50 .. 2024 + 49
        {"010274", Date(1974, 2, 1)},
        {"010273", Date(2073, 2, 1)},
        {"5", Date(2024, 3, 5)},
        {"5.4.", Date(2024, 4, 5)},
        {"5.4.23", Date(2023, 4, 5)},
        {"5/4/2025", Date(2025, 4, 5)},
        {"5,4,99", Date(1999, 4, 5)},
        {"14.03.24", Date(2024, 3, 14)},
        {"01022003", Date(2003, 2, 1)},
        {"31.2.2024", -1},
        {"", -1},
        {"40", -1},
        {"3113", -1},
        {"x.3.", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDateText(ctx, c.text), c.date) << c.text;
}

TEST_F(Lookups, WeekNumbersAndMondays)
{
    struct Case {
        std::int32_t date;
        int week;
    };
    // Weeks count from the Monday of the week holding 4 January of the date's own year. Hence 3
    // January 2021 gives 0 and not the 53 of the week it shares with 31 December 2020. The empty
    // date 0 also gives 0.
    const Case cases[] = {
        {Date(2024, 1, 4), 1},   {Date(2024, 1, 1), 1}, // Monday of the week of 4 January
        {Date(2024, 3, 11), 11}, {Date(2021, 1, 3), 0}, // a Sunday before the week of 4 January
        {Date(2021, 1, 4), 1},   {Date(2020, 12, 31), 53}, {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetWeekNumber(c.date), c.week) << FormatShortDayDate(c.date);
    // 17 March 2024 is a Sunday and belongs to the week begun on the 11th.
    EXPECT_EQ(GetWeekMonday(Date(2024, 3, 17)), Date(2024, 3, 11));
    EXPECT_EQ(FormatDateWithWeekday(Date(2024, 3, 5), 2), "Di 5.3.24");
    EXPECT_EQ(FormatDateWithWeekday(Date(2024, 3, 5), 0), "5.3.24");
}

TEST_F(Lookups, SteppingOverTheWeekdaysOfTheTimetable)
{
    const std::int32_t friday = kMonday + 4;
    std::int32_t date = friday;
    NextTimetableWeekday(ctx, plan(), date);
    EXPECT_EQ(date, kMonday + 7) << "the weekend is no day of a five-day week";
    PreviousTimetableWeekday(ctx, plan(), date);
    EXPECT_EQ(date, friday);
    date = 5;
    NextTimetableWeekday(ctx, plan(), date);
    EXPECT_EQ(date, 5) << "a permanent plan does not move";

    // The high byte holds the signed number of school days. From Monday back to the Wednesday
    // before are Friday, Thursday, Wednesday, so -3, stored as 256 - 3 = 253.
    // ShiftDateBySchoolDays takes the same packed value and gets back to that Wednesday.
    const std::uint16_t back3 = CountSchoolDaysBetween(ctx, plan(), kMonday + 7, friday - 2);
    EXPECT_EQ(back3 >> 8, 253) << "three school days back";
    date = kMonday + 7;
    ShiftDateBySchoolDays(ctx, plan(), date, back3);
    EXPECT_EQ(date, friday - 2);
    // Eight calendar days on is the Tuesday of the next week; without the weekend that leaves 6.
    EXPECT_EQ(CountSchoolDaysBetween(ctx, plan(), kMonday, kMonday + 8) >> 8, 6);
}

TEST_F(Lookups, SlotReferencesAndRelocationComments)
{
    auto d = newDay(kMonday + 7);
    EXPECT_EQ(FormatSlotReference(ctx, *d, 4), "4.St.");
    EXPECT_EQ(FormatSlotReference(ctx, *d, 0), "");
    // High byte 0xFF is one school day back, low byte 28 the slot. Seen from the Monday at kMonday
    // + 7 this is Friday the 15th; a high byte of 0, as in the plain 4 above, means the same day
    // and needs no weekday.
    const std::uint16_t back1 = static_cast<std::uint16_t>(0xFF00 | 28); // Friday period 4
    EXPECT_EQ(FormatSlotReference(ctx, *d, back1), "Fr(15.3.) 4.St.");
    // A permanent plan has no calendar dates, so only the weekday is printed.
    auto p = newPermanentPlan();
    EXPECT_EQ(FormatSlotReference(ctx, *p, back1), "Fr 4.St.");

    TVertretungseintrag e;
    e.Flags = kindBits(EntryKind::VerlegtAuf);
    e.VerlegtNach = back1;
    // The reference is not stored in the comment: it is put in after the leading phrase, and the
    // rest of the text is kept.
    e.Kommentar = "verlegt auf (alt) Klassenfahrt";
    d->entry(1) = e;
    // Writing the entry directly does not raise the count, so it is set by hand.
    d->EintragZahl = 1;
    EXPECT_EQ(FormatEntryComment(ctx, *d, 1), "verlegt auf Fr(15.3.) 4.St. (alt) Klassenfahrt");
    // The kind decides which field is read. VerlegtNach still holds the Friday slot here, so
    // "4.St." can only come from VerlegtVon.
    d->entry(1).Flags = kindBits(EntryKind::Statt);
    d->entry(1).VerlegtVon = 4;
    d->entry(1).Kommentar = "statt x";
    EXPECT_EQ(FormatEntryComment(ctx, *d, 1), "statt 4.St. x");
}

TEST_F(Lookups, TeacherNames)
{
    auto d = newDay();
    struct Case {
        int teacher, form;
        const char* text;
    };
    const Case cases[] = {
        {1, 1, "Mei"},        {1, 2, "Meier"},      {1, 3, "Meier, Anna"},
        {1, 4, "Anna Meier"}, {1, 5, "Frau Meier"}, {1, 6, "Frau Anna Meier"},
        {2, 3, "Schulz"},     {2, 4, "Schulz"},     {2, 6, "Herr Schulz"},
        {3, 2, "Kra"},        {0, 1, "Lk"},         {0, 4, "Lehrkraft"},
    };
    // Without a name, teacher 3 falls back to "Kra" even in form 2. Teacher 0 is no person and
    // gets a general word instead.
    plan().Lehrer[3]->Name = "";
    for (const Case& c : cases)
        EXPECT_EQ(FormatTeacherName(*d, c.teacher, c.form), c.text) << c.teacher << "/" << c.form;
    plan().Lehrer[1]->Anrede = 0;
    EXPECT_EQ(FormatTeacherName(*d, 1, 5), "Meier") << "no salutation, the plain name";
}

TEST_F(Lookups, LessonsInASlotFollowTheTeachingPhases)
{
    auto d = newDay();
    EXPECT_EQ(FindTeacherLessonInSlot(ctx, *d, 1, 1), 1);
    // Negative plan values come back unchanged, so callers must expect results below zero as well
    // as unit numbers.
    plan().Lehrer[1]->Plan[4] = -3; // special hour 3
    EXPECT_EQ(FindTeacherLessonInSlot(ctx, *d, 1, 4), -3);

    // Both fields are bit sets of phases, and a unit counts when they share a bit: 0b10 and 0b01
    // share none, 0b10 and 0b11 do. Bit 0 is phase A, bit 1 phase B.
    plan().Einheiten[1]->Perioden = 0b10; // phase B only
    d->Phasen = 0b01;
    EXPECT_EQ(FindTeacherLessonInSlot(ctx, *d, 1, 1), 0);
    d->Phasen = 0b11;
    EXPECT_EQ(FindTeacherLessonInSlot(ctx, *d, 1, 1), 1);
    EXPECT_EQ(FindClassLessonInSlot(ctx, *d, 2, 3), 4) << "the unit of the coupling with that class";
    EXPECT_EQ(GetActivePhaseLetters(ctx, *d), "AB");
}

TEST_F(Lookups, SupervisionsInTheBreakAroundAnAbsence)
{
    auto d = newDay();
    TVertretungseintrag duty;
    duty.Flags = EntryFlag::Supervision;
    duty.Slot = 3;
    // For a supervision Klasse holds the side of the slot, 1 for the break before and 2 for the
    // break after it.
    duty.Klasse = 1; // before period 3
    TVertretungseintrag absence;
    absence.Flags = EntryFlag::Absence;
    struct Case {
        std::uint32_t mask, flags;
        bool covered;
    };
    // The break before period 3 is also the break after period 2, so an absence in either covers
    // the duty unless the flag for that side excludes it. With both periods absent the break lies
    // inside the absence, and the flags no longer count.
    const Case cases[] = {
        {Mask({3}), 0, true},
        {Mask({3}), EntryFlag::BreakBeforeExcluded, false},
        {Mask({2}), 0, true},
        {Mask({2}), EntryFlag::BreakAfterExcluded, false},
        {Mask({2, 3}), EntryFlag::BreakBeforeExcluded | EntryFlag::BreakAfterExcluded, true},
        {Mask({4}), 0, false},
    };
    for (const Case& c : cases) {
        absence.Stundenmaske = c.mask;
        // Built anew for each case, so that no exclusion flag is carried over from the one before.
        absence.Flags = EntryFlag::Absence | c.flags;
        EXPECT_EQ(IsEntryCoveredByAbsence(ctx, *d, absence, duty), c.covered) << c.mask << " " << c.flags;
    }
    // The same break described from its other side must give the same answers.
    duty.Klasse = 2; // after period 2, slot 2
    duty.Slot = 2;
    absence.Flags = EntryFlag::Absence;
    absence.Stundenmaske = Mask({3});
    EXPECT_TRUE(IsEntryCoveredByAbsence(ctx, *d, absence, duty));
    absence.Flags |= EntryFlag::BreakBeforeExcluded;
    EXPECT_FALSE(IsEntryCoveredByAbsence(ctx, *d, absence, duty));
    TVertretungseintrag tuesday;
    tuesday.Slot = 8;
    // Every period is set, so the periods cannot be what keeps the entry out.
    absence.Stundenmaske = 0xFFFFFFFFu;
    EXPECT_FALSE(IsEntryCoveredByAbsence(ctx, *d, absence, tuesday)) << "another weekday";
}

TEST_F(Lookups, ClassesOfALessonAndTheirText)
{
    auto d = newDay();
    EXPECT_EQ(FormatLessonClassesText(ctx, *d, 3, 3, kMonday, kMonday), GetUnitClassPrintName(plan(), 3))
        << "all classes present: the print name";
    TVertretungseintrag absent;
    absent.Flags = EntryFlag::Absence;
    absent.Klasse = 2;
    absent.Stundenmaske = Mask({3});
    ASSERT_TRUE(AddAbsenceEntry(ctx, *d, absent, false));
    EXPECT_EQ(FormatLessonClassesText(ctx, *d, 3, 3, kMonday, kMonday), "5ac") << "5b is absent";

    // The list is used twice on purpose: a count of 1 after 3 shows that each call starts afresh
    // instead of appending.
    TKlassenliste list;
    CollectLessonClasses(ctx, *d, 3, list, false, kMonday, kMonday, 0);
    EXPECT_EQ(list.Anzahl, 3);
    EXPECT_EQ(list.GanzeKlassen, 1);
    CollectLessonClasses(ctx, *d, 3, list, true, kMonday, kMonday, 0);
    EXPECT_EQ(list.Anzahl, 1);
    EXPECT_TRUE(IsClassAbsentInSlot(ctx, *d, 2, 3, kMonday, kMonday));
    EXPECT_FALSE(IsClassAbsentInSlot(ctx, *d, 2, 1, kMonday, kMonday));
    // The high byte of Vertreter in a class absence tells the kind of distance teaching. With 3
    // the class still counts as present, with 2 it does not.
    d->entry(1).Vertreter = 3 << 8; // partial distance teaching
    EXPECT_FALSE(IsClassAbsentInSlot(ctx, *d, 2, 3, kMonday, kMonday));
    EXPECT_TRUE(IsClassPresentInSlot(ctx, *d, 2, 3, kMonday, kMonday));
    d->entry(1).Vertreter = 2 << 8;
    EXPECT_FALSE(IsClassPresentInSlot(ctx, *d, 2, 3, kMonday, kMonday));
}

TEST_F(Lookups, TeacherAvailability)
{
    auto d = newDay();
    TVertretungseintrag absence;
    absence.Flags = EntryFlag::Absence;
    absence.Lehrer = 1;
    absence.Stundenmaske = Mask({1});
    // The checks below address entries by number: 1 is the absence, 2 the lesson in period 1, 3
    // the lesson in period 2. A failed add would shift them, hence the assertions.
    ASSERT_TRUE(AddAbsenceEntry(ctx, *d, absence, false));
    TVertretungseintrag lesson;
    lesson.Slot = 1;
    lesson.Lehrer = 2;
    ASSERT_TRUE(AddSubstitutionEntry(ctx, *d, lesson));
    lesson.Slot = 2;
    ASSERT_TRUE(AddSubstitutionEntry(ctx, *d, lesson));
    EXPECT_FALSE(IsTeacherAvailableForEntry(ctx, *d, 1, 2));
    EXPECT_TRUE(IsTeacherAvailableForEntry(ctx, *d, 1, 3));
    // A teacher's own entry is no clash with itself.
    EXPECT_TRUE(IsTeacherAvailableForEntry(ctx, *d, 2, 2));
    d->entry(1).Flags |= kindBits(EntryKind::Schulaufgabe);
    EXPECT_TRUE(IsTeacherAvailableForEntry(ctx, *d, 1, 2)) << "a class test alone leaves the teacher free";
}

TEST_F(Lookups, PlanDigits)
{
    struct Case {
        int index;
        char digit;
    };
    // Letters go on after 9, so 31 is 10 + 21, 'v'. Indexes outside 0..31 all become '*', which
    // therefore has no way back and is left out of the decoding.
    for (const Case c :
         {Case{0, '0'}, Case{9, '9'}, Case{10, 'a'}, Case{11, 'b'}, Case{31, 'v'}, Case{32, '*'}, Case{-1, '*'}}) {
        EXPECT_EQ(EncodePlanDigit(c.index), c.digit) << c.index;
        if (c.digit != '*') {
            EXPECT_EQ(DecodePlanDigit(c.digit), c.index);
        }
    }
    // Decoding reaches further than encoding, up to 'z' = 10 + 25, but takes small letters only.
    EXPECT_EQ(DecodePlanDigit('z'), 35);
    EXPECT_EQ(DecodePlanDigit('A'), -1);
}

TEST_F(Lookups, ExtraWorkInfoLines)
{
    tmehrinfotext info;
    EXPECT_TRUE(ParseExtraWorkInfoLine(info, "12|Klassenfahrt|x|y"));
    EXPECT_EQ(info.Nummer, 12);
    EXPECT_EQ(info.Text3, "y");
    EXPECT_FALSE(ParseExtraWorkInfoLine(info, "a|Klassenfahrt"));
    EXPECT_FALSE(ParseExtraWorkInfoLine(info, "3||x"));
}

// Pure geometry without plan or day, so it needs no fixture.
TEST(DialogPlacement, BesideTheCellWhereTheScreenAllows)
{
    const ScreenRect screen{0, 0, 1000, 800};
    struct Case {
        const char* name;
        ScreenRect cell;
        int x, y;
    };
    // The dialog measures 300 by 300. At the right edge 800 + 300 passes 1000, so x is 700 - 300 =
    // 400; at the bottom 720 + 300 passes 800, so y is 700 - 300 = 400. In the last case neither
    // 750 + 300 nor 250 - 300 stays on the screen, and both axes are centred: (1000 - 300) / 2 =
    // 350 and (800 - 300) / 2 = 250.
    const Case cases[] = {
        {"right of and below the cell", {100, 100, 200, 120}, 200, 120},
        {"left of the cell at the right edge", {700, 100, 800, 120}, 400, 120},
        {"above the cell at the bottom", {100, 700, 200, 720}, 200, 400},
        {"centred when neither side fits", {250, 300, 750, 500}, 350, 250},
    };
    for (const Case& c : cases) {
        const ScreenPoint at = PlaceDialogBesideCell(c.cell, screen, 300, 300);
        EXPECT_EQ(at.x, c.x) << c.name;
        EXPECT_EQ(at.y, c.y) << c.name;
    }
}
