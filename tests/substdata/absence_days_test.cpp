/*
 * Exercises a store of teachers' absence days, kept as a teacher list and a table of months with
 * their day records. Records come in from a day plan through CollectDay, by hand through
 * StoreRecord or from file text, and go out again as plain or scrambled files and as counts. The
 * counts also draw on the survey days and on a teacher's sex and group, so these are set before
 * counting. Teachers, months and records are numbered from 1, and FindTeacher gives -1 for an
 * unknown name.
 */
#include "subst_fixture.h"

#include "plandata/tdaten2.h"
#include "platform/files.h"
#include "substdata/absence_days.h"
#include "substdata/day_numbers.h"
#include "substdata/day_records.h"
#include "substdata/timetables.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace korva;
using namespace subst_tests;
namespace fs = std::filesystem;

namespace {

class AbsenceDays : public SubstTest {
protected:
    AbsenceDays()
        : store(ctx, today)
    {
        // Entries refer to a reason by its index: Fehlgrund 1 in addAbsence leads to this letter,
        // which is why collected records carry 'k'.
        ctx.Listen.Fehlgruende[1].Zeichen = 'k';
        ctx.Listen.Fehlgruende[1].Text = "krank";
        ctx.Listen.FehlgrundZahl = 1;
    }
    // An absence of the teacher over the given periods (all when 0).
    static void addAbsence(TTagesplan& day, std::uint16_t teacher, std::uint32_t mask = 0xFFFFFFFFu)
    {
        TVertretungseintrag& e = day.Eintraege[++day.EintragZahl];
        e = TVertretungseintrag{};
        e.Flags = EntryFlag::Absence | EntryFlag::TeacherAbsent;
        e.Lehrer = teacher;
        e.Fehlgrund = 1;
        // Bit n stands for period n; the default with all 32 bits set marks the whole day.
        e.Stundenmaske = mask;
    }
    static void addLesson(TTagesplan& day, std::uint16_t teacher, std::uint16_t substitute, std::uint16_t slot)
    {
        TVertretungseintrag& e = day.Eintraege[++day.EintragZahl];
        e = TVertretungseintrag{};
        // With Flags left at 0 this is a lesson entry, not an absence. Such an entry is what tells
        // CollectDay that the absence affected a lesson.
        e.Lehrer = teacher;
        e.Vertreter = substitute;
        e.Slot = slot;
    }
    tfehltage store;
};

TEST_F(AbsenceDays, ARecordWithQuotesIsWrittenAndReadBackByteForByte)
{
    for (bool scrambled : {false, true}) {
        tfehltage s(ctx, today);
        const int n = s.FindOrAddTeacher("Mei");
        s.teacher(static_cast<std::size_t>(n)).Name = "Meier, Anna \"Anni\"";
        s.teacher(static_cast<std::size_t>(n)).Gruppe = "Teilzeit \"50%\", befristet";
        s.teacher(static_cast<std::size_t>(n)).Flags |= AbsenceTeacherFlag::Female;
        ASSERT_TRUE(s.StoreRecord(kMonday, "Mei", 3, 'l', 'k'));
        // Reading marks the teachers of the current timetable and those with records.
        s.MarkTeachersInCurrentPlan();
        s.MarkTeachersWithRecords();
        const fs::path file = dataFile(scrambled ? "verdeckt.txt" : "fehltagestatistik.txt");
        std::string error;
        ASSERT_TRUE(s.SaveToFile(file, scrambled, &error)) << error;
        EXPECT_FALSE(s.changed());
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << "readable by its owner alone";
        const std::string written = *platform::readWholeFile(file, 1 << 20);
        if (!scrambled) {
            // A quote inside a field is written twice and the field stands in quotes, so neither
            // the quotes nor the comma in the name end it early.
            EXPECT_NE(written.find("\"L\",\"Mei\",\"Meier, Anna \"\"Anni\"\"\",\"Teilzeit \"\"50%\"\", befristet\",\"53\""),
                      std::string::npos)
                << written;
        } else {
            EXPECT_EQ(written.find("Meier"), std::string::npos) << "names do not stand readable";
        }

        tfehltage back(ctx, today);
        ASSERT_TRUE(back.LoadFromFile(file, scrambled, &error)) << error;
        // Just Mei was added by hand; the other two are teachers of the current timetable.
        ASSERT_EQ(back.teacherCount(), 3u);
        EXPECT_EQ(back.teacher(1).Name, "Meier, Anna \"Anni\"");
        EXPECT_EQ(back.teacher(1).Gruppe, "Teilzeit \"50%\", befristet");
        ASSERT_EQ(back.monthCount(), 1u);
        EXPECT_EQ(back.month(1).Tage[1], s.month(1).Tage[1]);
        const fs::path again = dataFile("wieder.txt");
        ASSERT_TRUE(back.SaveToFile(again, scrambled, &error)) << error;
        // The scrambler salts every line, so the scrambled form compares by what it holds.
        if (scrambled) {
            EXPECT_EQ(back.BuildFileText(false), s.BuildFileText(false));
        } else {
            EXPECT_EQ(*platform::readWholeFile(again, 1 << 20), written);
        }
    }
}

TEST_F(AbsenceDays, AnExistingLooseFileBecomesTheOwnersAlone)
{
    const fs::path file = dataFile("fehltagestatistik.txt");
    ASSERT_TRUE(platform::writeFileAtomically(file, "alt\r\n"));
    // Starts from mode 777, so a save that kept the mode of the existing file would fail the check
    // below.
    fs::permissions(file, fs::perms::all, fs::perm_options::replace);
    ASSERT_TRUE(store.SaveToFile(file, false));
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(store.SaveToFile(dataFile("fehlt/datei.txt"), false)) << "a missing folder fails";
}

TEST_F(AbsenceDays, ReadingSkipsWhatItCannotUse)
{
    struct Case {
        const char* what;
        std::string text;
        bool scrambled;
        std::size_t teachers;
        std::size_t records;
    };
    // L lines hold a teacher, F lines an absence record with its day number, and the D line the
    // survey period: first day, last day, then the survey days as ddmmyyyy, each closed by a bar.
    // 11032024 is kMonday, 11 March 2024.
    const std::string plain = "\"L\",\"Mei\",\"Meier\",\"\",\"1\"\r\n\"F\",\"" + std::to_string(kMonday) +
                              "\",\"Mei\",\"k\",\"m\",\"1\"\r\n\"D\",\"01012024|31122024|11032024|\"\r\n";
    const Case cases[] = {
        {"the plain form", plain, false, 1, 1},
        {"plain lines read as scrambled", plain, true, 0, 0},
        {"a record without a date", "\"F\",\"x\",\"Mei\",\"k\",\"m\"\r\n", false, 0, 0},
        {"a record without a teacher", "\"F\",\"" + std::to_string(kMonday) + "\",\"\",\"k\",\"m\"\r\n", false, 0, 0},
        {"a record without a value", "\"F\",\"" + std::to_string(kMonday) + "\",\"Sch\",\"\",\"\"\r\n", false, 1, 1},
        {"an unknown line", "\"X\",\"1\",\"2\"\r\nunsinn\r\n", false, 0, 0},
        {"a record without a teacher", "\"F\",\"" + std::to_string(kMonday) + "\",\"\",\"k\",\"m\"\r\n", false, 0, 0},
    };
    for (const Case& c : cases) {
        // The same store takes case after case, so parsing has to start from empty tables: the
        // second case expects 0 teachers right after the first left 1.
        store.ParseFileText(c.text, c.scrambled);
        EXPECT_EQ(store.teacherCount(), c.teachers) << c.what;
        std::size_t records = 0;
        for (std::size_t b = 1; b <= store.monthCount(); ++b)
            records += store.month(b).Zahl;
        EXPECT_EQ(records, c.records) << c.what;
    }
    store.ParseFileText(plain, true);
    EXPECT_EQ(store.survey().Von, *EncodeDayNumber(2024, 1, 1)) << "the period line is always plain";
    EXPECT_TRUE(store.IsSurveyDay(kMonday));
    EXPECT_FALSE(store.IsSurveyDay(kMonday + 1));

    // An F line with a date and a teacher is kept even when the rest is empty; the gaps are filled
    // with reason '0', duration 'k' and value 1.
    store.ParseFileText("\"F\",\"" + std::to_string(kMonday) + "\",\"Sch\",\"\",\"\"\r\n", false);
    EXPECT_EQ(store.month(1).Tage[1].Grund, '0');
    EXPECT_EQ(store.month(1).Tage[1].Dauer, 'k');
    EXPECT_EQ(store.month(1).Tage[1].Wert, 1);

    const terfassung defaults = store.InitSurveyPeriod();
    store.ParseFileText("\"D\",\"01012000|31122000|05052000|\"\r\n", false);
    EXPECT_EQ(store.survey().Von, defaults.Von) << "dates of 2000 are no dates";
    EXPECT_EQ(store.survey().Bis, defaults.Bis);
    EXPECT_FALSE(store.IsSurveyDay(defaults.Von + 10));
}

// Mei and Sch are away the whole day, Kra for periods 1 and 2, so two records result. Mei's
// substituted lesson gives plain Counts; Sch has no lesson entry and gets NothingAffected as well.
TEST_F(AbsenceDays, CollectingADayRecordsWholeDayAbsencesOnly)
{
    auto day = newDay(kMonday);
    addAbsence(*day, 1); // Mei, whole day, a lesson of hers substituted
    addLesson(*day, 1, 2, 1);
    addAbsence(*day, 2); // Sch, whole day, nothing of his affected
    addAbsence(*day, 3, (1u << 1) | (1u << 2)); // Kra, two periods only
    store.CollectDay(*day);
    ASSERT_EQ(store.monthCount(), 1u);
    const tfehlmonat& m = store.month(1);
    ASSERT_EQ(m.Zahl, 2u);
    EXPECT_EQ(m.Tage[1].Lehrer.str(), "Mei");
    EXPECT_EQ(m.Tage[1].Wert, AbsenceDayValue::Counts);
    EXPECT_EQ(m.Tage[1].Grund, 'k');
    EXPECT_EQ(m.Tage[2].Lehrer.str(), "Sch");
    EXPECT_EQ(m.Tage[2].Wert, AbsenceDayValue::Counts | AbsenceDayValue::NothingAffected);
    ASSERT_EQ(store.teacherCount(), 3u) << "every teacher of the timetable is listed";
    const tflehrer& mei = store.teacher(static_cast<std::size_t>(store.FindTeacher("Mei")));
    EXPECT_EQ(mei.Name, "Meier, Anna");
    EXPECT_EQ(mei.Flags & 6, AbsenceTeacherFlag::Female);

    // Corrected by hand, then collected again: the day starts over.
    ASSERT_TRUE(store.StoreRecord(kMonday, "Mei", 1, 'l', 0));
    // Clearing Counts on the teacher keeps the Counts bit out of his newly collected record,
    // though the record itself is still made.
    store.teacher(static_cast<std::size_t>(store.FindTeacher("Sch"))).Flags &= ~AbsenceTeacherFlag::Counts;
    store.CollectDay(*day);
    EXPECT_EQ(store.month(1).Zahl, 2u);
    for (std::size_t r = 1; r <= 2; ++r) {
        const tfehltag& t = store.month(1).Tage[r];
        EXPECT_EQ(t.Dauer, 'k') << t.Lehrer.str();
        EXPECT_EQ(t.Wert & AbsenceDayValue::Counts, t.Lehrer.str() == "Mei" ? 1 : 0) << t.Lehrer.str();
    }

    // A teacher whose Monday holds only free-day marks is not counted absent.
    TLehrer& sch = *plan().teacher(2);
    // Weekday 1 is Monday. A slot of 0 means the period has none and is skipped. Odd periods get
    // -1 and even ones -8; both count as free, so Sch's earlier record disappears with the next
    // CollectDay.
    for (std::size_t p = 1; p <= plan().StundenProTag; ++p)
        if (const std::size_t slot = plan().slotAt(1, p); slot && slot < sch.Plan.size())
            sch.Plan[slot] = p % 2 ? -1 : -8;
    store.CollectDay(*day);
    EXPECT_EQ(store.month(1).Zahl, 1u);
    EXPECT_EQ(store.month(1).Tage[1].Lehrer.str(), "Mei");
}

TEST_F(AbsenceDays, AnAbsenceIsAWholeDayOnlyWhenItHoldsEveryPeriodOfTheTimetable)
{
    const std::size_t periods = plan().StundenProTag;
    ASSERT_GE(periods, 2u);
    // Builds one bit per period from bit 1 up: with 6 periods, (64 - 1) << 1 is 126, bits 1 to 6.
    const std::uint32_t all = ((1u << periods) - 1u) << 1; // bits 1..N
    const std::uint32_t first = 1u << 1, last = 1u << periods;
    struct Case {
        const char* what;
        std::uint32_t mask;
        bool counted;
    };
    const Case cases[] = {
        {"every period", all, true},
        {"the whole day mark", 0xFFFFFFFFu, true},
        {"every period and the meaningless bit 0", all | 1u, true},
        {"every period and one beyond the day", all | (last << 1), true},
        {"all but the last period", all & ~last, false},
        {"all but the first period", all & ~first, false},
        {"the last period alone", last, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto day = newDay(kMonday);
        addAbsence(*day, 3, c.mask);
        // The store outlives the loop pass, so this also shows that collecting the same date again
        // drops Kra's earlier record. The month itself stays, which is why monthCount is 1 even
        // when its record count is 0.
        store.CollectDay(*day);
        ASSERT_EQ(store.monthCount(), 1u);
        const tfehlmonat& m = store.month(1);
        ASSERT_EQ(m.Zahl, c.counted ? 1u : 0u);
        if (c.counted) {
            EXPECT_EQ(m.Tage[1].Lehrer.str(), "Kra");
        }
    }
}

TEST_F(AbsenceDays, CountsNeedTheSexTheGroupAndASurveyDay)
{
    const int mei = store.FindOrAddTeacher("Mei");
    const int sch = store.FindOrAddTeacher("Sch");
    store.FindOrAddTeacher("Kra"); // no sex mark
    store.teacher(static_cast<std::size_t>(mei)).Flags |= AbsenceTeacherFlag::Female;
    store.teacher(static_cast<std::size_t>(sch)).Flags |= AbsenceTeacherFlag::Male;
    store.teacher(static_cast<std::size_t>(sch)).Gruppe = "A";
    // The period runs from Monday to Sunday, but just Monday to Friday are marked as survey days.
    store.survey().Von = kMonday;
    store.survey().Bis = kMonday + 6;
    ClearSet(store.survey().Tage);
    for (int d = 0; d < 5; ++d)
        store.SetSurveyDay(kMonday + d, true);
    for (const char* who : {"Mei", "Sch", "Kra"})
        store.StoreRecord(kMonday, who, 1, 'k', 'k');
    store.StoreRecord(kMonday + 1, "Mei", 1, 'm', 'k');
    store.StoreRecord(kMonday + 5, "Mei", 1, 'k', 'k'); // Saturday: no survey day
    store.StoreRecord(kMonday + 2, "Mei", 0, 'k', 'k'); // does not count

    struct Case {
        char duration;
        std::int32_t sex;
        const char* group;
        int expected;
    };
    // Mei's 'k' records give 1, not 3: Saturday is no survey day and Wednesday's value is 0. An
    // empty group means teachers without a group, not the whole staff, so Sch is found under "A"
    // alone.
    for (const Case& c : {Case{'k', AbsenceTeacherFlag::Female, "", 1}, Case{'m', AbsenceTeacherFlag::Female, "", 1},
                          Case{'k', AbsenceTeacherFlag::Male, "", 0}, Case{'k', AbsenceTeacherFlag::Male, "A", 1},
                          Case{'l', AbsenceTeacherFlag::Female, "", 0}})
        EXPECT_EQ(store.CountAbsenceDays('k', c.duration, c.sex, c.group), c.expected)
            << c.duration << " " << c.sex << " " << c.group;
    EXPECT_EQ(store.CountStaff(plan(), "", AbsenceTeacherFlag::Female), 1);
    EXPECT_EQ(store.CountStaff(plan(), "", AbsenceTeacherFlag::Male), 0);
    EXPECT_EQ(store.BuildGroupList(), (std::vector<std::string>{"", "A"}));
    // Saturday's record counts here, since the range of record dates ignores the survey days.
    EXPECT_EQ(store.FirstRecordDate(), kMonday);
    EXPECT_EQ(store.LastRecordDate(), kMonday + 5);

    store.DeleteDate(kMonday);
    EXPECT_EQ(store.CountAbsenceDays('k', 'k', AbsenceTeacherFlag::Male, "A"), 0);
    // Monday held Sch's one record. The marks are renewed after the deletion, so that
    // IsTeacherInUse sees he has none left.
    store.MarkTeachersWithRecords();
    EXPECT_FALSE(store.IsTeacherInUse(static_cast<std::size_t>(sch)));
    store.RemoveTeacher("Sch", false);
    EXPECT_EQ(store.FindTeacher("Sch"), -1);
}

TEST_F(AbsenceDays, TheTablesRefuseWhenFull)
{
    for (std::size_t n = 1; n <= kMaxAbsenceTeachers; ++n)
        ASSERT_GT(store.FindOrAddTeacher("T" + std::to_string(n)), 0);
    EXPECT_EQ(store.FindOrAddTeacher("Neu"), -1);
    for (std::size_t r = 1; r <= kMaxAbsenceRecordsPerMonth; ++r)
        ASSERT_TRUE(store.StoreRecord(kMonday, "T" + std::to_string(r), 1, 'k', 'k'));
    EXPECT_FALSE(store.StoreRecord(kMonday, "X", 1, 'k', 'k'));
    std::int32_t date = kMonday;
    // 31 days lead into a later month from any date, so each pass asks for a new one until the
    // table is full and FindOrAddMonth stops returning a positive index.
    while (store.FindOrAddMonth(date) > 0)
        date += 31;
    EXPECT_EQ(store.monthCount(), kMaxAbsenceMonths);
}

} // namespace
