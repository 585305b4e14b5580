/*
 * Takes the absence statistics from stored substitution days to a printed report, checking texts,
 * stored records and counts on the way. The fixture puts two absences and one substitution into
 * the days of a context; Collect turns the absences into records in the model's store, edits by
 * cell, key or list choice change that store, and Count and PrintLines read it. Collect therefore
 * has to run before records are fetched or absences counted. Other tests count the staff of a
 * second timetable and carry the store through a file and the settings into a second model.
 */
#include "substui/absence_statistics_model.h"

#include "subst_fixture.h"

#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/timetables.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_tests;

namespace {

// Mei away all Monday (her lesson substituted by Sch), Kra away all Tuesday.
class AbsenceStatistics : public SubstTest {
protected:
    AbsenceStatistics()
        : settings(tnewinifile::CreateEmpty(folder.path() / "vertret0.ini"))
    {
        ctx.Programmordner = folder.path();
        // Reasons are numbered from 1. Index 0 stands for an absence without a reason, so the real
        // entries start here and FehlgrundZahl equals the highest index in use.
        ctx.Listen.Fehlgruende[1].Zeichen = 'k';
        ctx.Listen.Fehlgruende[1].Text = "krank";
        ctx.Listen.Fehlgruende[2].Zeichen = 'f';
        ctx.Listen.Fehlgruende[2].Text = "Fortbildung";
        ctx.Listen.FehlgrundZahl = 2;
        FillDayCache(ctx);
        absent(kMonday, 1, 1);
        {
            // This substitution shares Monday with Mei's absence but lacks the Absence flag. The
            // block ends the handle before absent() fetches a day of its own.
            DayHandle d = GetDayPlan(ctx, kMonday);
            TVertretungseintrag& e = d->Eintraege[++d->EintragZahl];
            e = TVertretungseintrag{};
            e.Lehrer = 1;
            e.Vertreter = 2;
            e.Slot = 1;
            d.markChanged();
        }
        absent(kMonday + 1, 3, 2);
    }
    // Appends one whole-day absence to the given day. Teacher and reason are indexes, so
    // absent(kMonday + 1, 3, 2) means Kra with 'f'.
    void absent(std::int32_t date, std::uint16_t teacher, std::uint16_t reason)
    {
        DayHandle d = GetDayPlan(ctx, date);
        // The count is raised before it serves as the index, so entries run from 1 to EintragZahl.
        // Assigning a fresh entry next clears whatever that place held before.
        TVertretungseintrag& e = d->Eintraege[++d->EintragZahl];
        e = TVertretungseintrag{};
        e.Flags = EntryFlag::Absence | EntryFlag::TeacherAbsent;
        e.Lehrer = teacher;
        e.Fehlgrund = reason;
        d.markChanged();
    }
    std::unique_ptr<tnewinifile> settings;
};

TEST_F(AbsenceStatistics, CollectingCountingAndPrinting)
{
    AbsenceStatisticsModel model(ctx, *settings, today);
    // The literal is split after \xE4 because a hex escape takes in every hex digit that follows:
    // the f of "fte" would become part of the character code.
    EXPECT_EQ(model.InfoText(), "3 Lehrkr\xE4" "fte verzeichnet.\r\nKeine Fehltagedaten verzeichnet.")
        << "the current timetable's teachers are known from the start";
    EXPECT_EQ(model.Collect(kMonday, kMonday + 401), "Zeitraum zu lang! Vorgang wird abgebrochen.");
    EXPECT_EQ(model.Collect(kMonday + 7, kMonday + 11), "Im Zeitraum wurden keine Vertretungsdaten gefunden.");
    EXPECT_EQ(model.Collect(kMonday, kMonday + 4), "");
    // The period shown ends on the last day with a record, 12.03., although days up to kMonday + 4
    // were asked for.
    EXPECT_EQ(model.InfoText(), "3 Lehrkr\xE4" "fte verzeichnet.\r\nFehltagedaten von 11.03.2024 bis 12.03.2024 verzeichnet.");

    tfehltage& store = model.store();
    const std::size_t kra = static_cast<std::size_t>(store.FindTeacher("Kra"));
    // Column 4 is the sex mark, stored in lower case whatever the input; column 3 is the group.
    // Kra thereby leaves the group "" that the counts below ask for.
    model.EditTeacher(kra, 4, "W");
    model.EditTeacher(kra, 3, "Teilzeit");
    EXPECT_EQ(model.TeacherRow(kra), (std::array<std::string, 5>{"Kra", store.teacher(kra).Name, "ja", "Teilzeit", "w"}));
    TAuswahlMenge all;
    // Reason 0 goes into the set too, so the selection covers records without a reason as well as
    // both real ones.
    for (std::size_t r = 0; r <= 2; ++r)
        IncludeSetMember(r, all);
    std::vector<tfehltag> records = CollectTeacherRecords(ctx, store, "Kra", all);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(model.RecordRow(records[0]),
              (std::array<std::string, 4>{"(12.03.2024)", "f Fortbildung", "kurz", "ja"}));
    // Column 2 takes the duration letter. Kra's record turns from "kurz" to "lang" here, which is
    // why the counts below find her in the long row.
    EXPECT_TRUE(model.KeyOnRecord(records[0], 2, 'L'));
    EXPECT_FALSE(model.KeyOnRecord(records[0], 1, 'x')) << "no such reason";
    records = CollectTeacherRecords(ctx, store, "Kra", all);
    EXPECT_EQ(records[0].Dauer, 'l') << "written back to the store";

    const tdaten2* staff = model.CurrentPlan();
    ASSERT_NE(staff, nullptr);
    struct Case {
        std::vector<char> reasons;
        std::vector<std::string> groups;
        int meiShort, kraLong, staffW;
    };
    // Kra is in "Teilzeit" and Mei in no group, so each filter can drop one of them. With 'k' and
    // "" only Mei's short absence is left; with 'f' and "Teilzeit" only Kra's long one. No reasons
    // at all give no absences but still count the staff.
    const Case cases[] = {
        {{}, {""}, 0, 0, 1},
        {{'k'}, {""}, 1, 0, 1},
        {{'k', 'f'}, {"", "Teilzeit"}, 1, 1, 2},
        {{'f'}, {"Teilzeit"}, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const AbsenceCounts n = model.Count(c.reasons, c.groups, staff);
        // Columns are m, w and total. Row 0 holds the staff, row 1 the short and row 3 the long
        // absences, and row 4 their sum: 1 + 1 = 2 in the third case.
        EXPECT_EQ(n.rows[1][1], c.meiShort);
        EXPECT_EQ(n.rows[3][1], c.kraLong);
        EXPECT_EQ(n.rows[0][1], c.staffW);
        EXPECT_EQ(n.rows[4][2], c.meiShort + c.kraLong);
    }
    const AbsenceCounts n = model.Count({'k', 'f'}, {"", "Teilzeit"}, staff);
    const std::vector<std::string> lines = model.PrintLines({"krank", "Fortbildung"}, {"", "Teilzeit"}, n);
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[5], "Abwesenheitsgr\xFCnde:  krank  Fortbildung");
    EXPECT_EQ(lines[9], "m: 1    w: 2    gesamt: 3");
    EXPECT_EQ(lines[12], "- kurz    m: 0    w: 1    gesamt: 1");
    EXPECT_EQ(lines[14], "- lang    m: 0    w: 1    gesamt: 1");

    // A later survey period loses the days before it.
    model.ChangeSurveyPeriod(kMonday + 1, kMonday + 200);
    EXPECT_EQ(store.FirstRecordDate(), kMonday + 1);
    EXPECT_TRUE(store.IsSurveyDay(kMonday + 1));
}

TEST_F(AbsenceStatistics, TheStaffOfAnotherTimetable)
{
    AbsenceStatisticsModel model(ctx, *settings, today);
    EXPECT_EQ(model.LoadOtherPlan(folder.path() / "fehlt.BAL"),
              "Die Stundenplandatei konnte nicht ge\xF6" "ffnet werden.\rUrsache: Datei oder Ordner nicht gefunden.");
    testing_support::writeFile(folder.path() / "fremd.BAL", "<html>\r\n");
    EXPECT_EQ(model.LoadOtherPlan(folder.path() / "fremd.BAL"),
              "Die Stundenplandatei konnte nicht ge\xF6" "ffnet werden.\rUrsache: Ihre erste Zeile ist nicht die Kopfzeile "
              "einer Stundenplandatei (\"---------- KORVA2-Stundenplan ---------- Version: ...\").");
    // After a failed load there is still a plan object, but without staff, so counting on it gives
    // 0.
    ASSERT_NE(model.OtherPlan(), nullptr);
    EXPECT_EQ(model.Count({}, {""}, model.OtherPlan()).rows[0][2], 0);

    const std::filesystem::path example =
        std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL";
    ASSERT_EQ(model.LoadOtherPlan(example), "");
    // Taken after the load and before Count, so the growth checked below comes from counting, not
    // from loading.
    const std::size_t known = model.store().teacherCount();
    const AbsenceCounts n = model.Count({}, {""}, model.OtherPlan());
    EXPECT_GT(model.store().teacherCount(), known) << "its teachers join the list";
    EXPECT_TRUE(model.store().changed());
    EXPECT_EQ(n.rows[0][2], 0) << "nobody has a sex mark yet";
    // New teachers are appended, so known + 1 and known + 2 are the first two that joined. The
    // total counts only marked teachers, hence 1 + 1 = 2 however large the staff is.
    model.EditTeacher(known + 1, 4, "m");
    model.EditTeacher(known + 2, 4, "W");
    const AbsenceCounts marked = model.Count({}, {""}, model.OtherPlan());
    EXPECT_EQ(marked.rows[0], (std::array<int, 3>{1, 1, 2}));
}

TEST_F(AbsenceStatistics, TheFileAndTheSwitchGoToTheSettings)
{
    AbsenceStatisticsModel model(ctx, *settings, today);
    ASSERT_EQ(model.Collect(kMonday, kMonday + 4), "");
    model.setScrambled(true);
    // Saving comes before StoreSettings, which notes the file last saved. Its path is kept
    // relative to the program folder.
    EXPECT_EQ(model.Save(folder.path() / "fehltage.txt"), "");
    EXPECT_FALSE(model.store().changed());
    model.StoreSettings();
    EXPECT_EQ(settings->ReadString("Fehltage", "Pfad", ""), "fehltage.txt");
    EXPECT_TRUE(settings->ReadBool("Fehltage", "Crypt", false));

    // The second model gets only the settings; that it knows Monday's record shows that its
    // constructor read the file named there, scrambled as it is.
    AbsenceStatisticsModel again(ctx, *settings, today);
    EXPECT_EQ(again.store().FirstRecordDate(), kMonday);
    // The folder "fehlt" does not exist, so writing fails. rfind with position 0 tests only the
    // start of the message, leaving the rest of its wording open.
    EXPECT_EQ(again.Save(folder.path() / "fehlt" / "x.txt").rfind("Fehler beim Schreiben der Datei", 0), 0u);
    EXPECT_EQ(again.Load(folder.path() / "nichtda.txt"), "Fehler beim Lesen der Datei");
}

} // namespace

TEST_F(AbsenceStatistics, TheReasonDropDownOffersEveryReasonAndWritesTheChoiceBack)
{
    // An upper-case letter is reachable only through the list, not by a typed key.
    ctx.Listen.Fehlgruende[3].Zeichen = 'D';
    ctx.Listen.Fehlgruende[3].Text = "Dienstreise";
    ctx.Listen.FehlgrundZahl = 3;
    AbsenceStatisticsModel model(ctx, *settings, today);
    ASSERT_EQ(model.Collect(kMonday, kMonday + 4), "");
    EXPECT_EQ(model.ReasonChoices(),
              (std::vector<std::string>{"(keine Angabe)", "krank", "Fortbildung", "Dienstreise"}));
    TAuswahlMenge all;
    // Reason 0 has to be in the set: choice 0 below removes the reason, and at(0) would throw if
    // the record were then filtered out.
    for (std::size_t r = 0; r <= 3; ++r)
        IncludeSetMember(r, all);
    auto kra = [&] { return CollectTeacherRecords(ctx, model.store(), "Kra", all).at(0); };

    tfehltag record = kra();
    EXPECT_EQ(model.ReasonChoiceOf(record), 2u) << "Fortbildung preselected";
    EXPECT_FALSE(model.KeyOnRecord(record, 1, 'D')) << "typed keys are taken in lower case";
    struct Case {
        std::size_t choice;
        bool changes;
        char letter;
    };
    // The cases build on each other, starting from 'f'. Choosing 3 a second time changes nothing,
    // and 9 lies beyond the four entries, so the '0' set just before it stays.
    for (const Case c : {Case{3, true, 'D'}, Case{3, false, 'D'}, Case{0, true, '0'}, Case{9, false, '0'}, Case{1, true, 'k'}}) {
        // Fetched anew in each round, so the choice starts from what the store holds and not from
        // an older copy.
        record = kra();
        EXPECT_EQ(model.ChooseReason(record, c.choice), c.changes) << c.choice;
        EXPECT_EQ(kra().Grund, c.letter) << "written back to the store, choice " << c.choice;
        EXPECT_EQ(model.ReasonChoiceOf(kra()), c.letter == 'D' ? 3u : c.letter == 'k' ? 1u : 0u);
    }
    // Alters only the local copy; the store keeps 'k'.
    record.Grund = 'q';
    EXPECT_EQ(model.ReasonChoiceOf(record), 0u) << "a letter no reason has preselects the first entry";
}
