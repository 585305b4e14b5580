/*
 * Checks the exam file in both directions: a saved plan must read back the same, doubtful input is
 * clamped or ignored, and a failed or damaged file is reported. SaveExamFile and LoadExamFile work
 * on real files in the fixture's data folder, while load gives a text straight to
 * ParseExamFileText. Some values of a loaded plan are not in the exam as it was set up but follow
 * from the timetable and the day record, so both must be in place before loading.
 */
#include "subst_fixture.h"

#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/exam_file.h"
#include "substdata/timetables.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace korva;
using namespace subst_tests;

namespace {

class ExamFile : public SubstTest {
protected:
    std::unique_ptr<tpruefung> load(const std::string& text)
    {
        auto plan = NewExamPlan(ctx, &plan0());
        ParseExamFileText(ctx, *plan, text);
        return plan;
    }
    // Needed in load, where the local variable plan hides the fixture's function of the same name,
    // even within its own initializer.
    tdaten2& plan0() { return plan(); }
    std::string d(std::int32_t date) { return std::to_string(date); }
};

} // namespace

TEST_F(ExamFile, SavedPlanReadsBackTheSame)
{
    auto exams = NewExamPlan(ctx, &plan());
    exams->Von = kMonday;
    exams->Bis = kMonday + 4;
    exams->AufsichtenProRaum = 3;
    IncludeSetMember(1, exams->FreieKlassen);
    exams->OhneAufsichtText = "Sch";
    TZusatzraum aula;
    aula.Kuerzel = "Aula";
    aula.Planname = "Aula";
    aula.Langname = "Aula im Altbau";
    exams->Zusatzraeume.push_back(aula);
    auto day = NewExamDay(*exams);
    day->Datum = kMonday;
    day->PlanIndex = 0;
    day->Pruefungsstunden = 1 << 1 | 1 << 2;
    day->PauseVor = 1 << 2;
    day->PauseNach = 1 << 1;
    auto exam = NewExamEntry(*day);
    exam->Raum = 1;
    exam->Aufsichtszahl = 2;
    IncludeSetMember(1, exam->Einheiten);
    IncludeSetMember(2, exam->Einheiten);
    exam->Text = "Mathematik \"Abitur\"";
    day->Pruefungen.push_back(std::move(exam));
    exams->Tage.push_back(std::move(day));

    // A supervisor position in the day record: Sch (who teaches unit 2) supervises in R1.
    {
        DayHandle record = GetDayPlan(ctx, kMonday);
        ASSERT_TRUE(record);
        TVertretungseintrag e;
        ResetDayEntry(ctx, e);
        e.Flags = EntryFlag::Exam | EntryFlag::NotPrinted | 15;
        e.Vertretungsraum = 1;
        e.Slot = 2;
        // Slot 2 is Monday's second period and the 1 is the position. No position is set in the
        // exam itself, so the Assigned state expected in Aufsichten[2][1] after loading has to
        // stem from this entry.
        e.Stundenmaske = 1;
        e.Vertreter = 2;
        AddSubstitutionEntry(ctx, *record, e);
    }

    const auto file = dataFile("pruefung.vt");
    std::string error;
    ASSERT_TRUE(SaveExamFile(ctx, *exams, file, &error)) << error;
    EXPECT_EQ(ExamFilePath(ctx), file);
    const std::string text = BuildExamFileText(ctx, *exams);
    // The text has no section for units, yet the exam's set of units must come back complete
    // further down.
    EXPECT_EQ(text.find("--Einheiten--"), std::string::npos);
    EXPECT_NE(text.find("\"" + d(kMonday) + "\",\"" + d(kMonday + 4) + "\",\""), std::string::npos);

    auto back = NewExamPlan(ctx, &plan());
    ASSERT_TRUE(LoadExamFile(ctx, *back, file));
    EXPECT_EQ(back->Von, kMonday);
    EXPECT_EQ(back->Bis, kMonday + 4);
    EXPECT_EQ(back->AufsichtenProRaum, 3);
    EXPECT_TRUE(AreSetsEqual(back->FreieKlassen, exams->FreieKlassen));
    ASSERT_EQ(back->Zusatzraeume.size(), 1u);
    EXPECT_EQ(back->Zusatzraeume[0].Langname.str(), "Aula im Altbau");
    // The extra room became a room of the timetable.
    EXPECT_EQ(plan().room(plan().RaeumeZahl)->Kuerzel.str(), "Aula");
    ASSERT_EQ(back->Tage.size(), 1u);
    const TPruefungstag& b = *back->Tage[0];
    EXPECT_EQ(b.Datum, kMonday);
    // The sets of periods are bit masks with bit n for period n: periods 1 and 2 give 2 + 4 = 6.
    EXPECT_EQ(b.Pruefungsstunden, 6);
    EXPECT_EQ(b.PauseVor, 4);
    EXPECT_EQ(b.PauseNach, 2);
    // The day was given no number of its own; the 3 is the one set for the whole plan.
    EXPECT_EQ(b.AufsichtenProRaum, 3);
    ASSERT_EQ(b.Pruefungen.size(), 1u);
    const TPruefungseintrag& x = *b.Pruefungen[0];
    EXPECT_EQ(x.Raum, 1);
    EXPECT_EQ(x.Aufsichtszahl, 2);
    EXPECT_TRUE(AreSetsEqual(x.Einheiten, exams->Tage[0]->Pruefungen[0]->Einheiten));
    // Fields stand in double quotes, so those within a text come back as single ones. This is the
    // one value here that does not survive unchanged.
    EXPECT_EQ(x.Text, "Mathematik 'Abitur'");
    // The test never fills the exam's Lehrer; teacher 2 gets in by teaching unit 2.
    EXPECT_TRUE(IsSetMember(2, x.Lehrer));
    // Period 2, position 1: assigned to one of the exam's own teachers who teaches its subject.
    EXPECT_EQ(x.Aufsichten[2][1],
              ExamPosition::Exists | ExamPosition::OwnTeacher | ExamPosition::SubjectTeacher | ExamPosition::Assigned);
    EXPECT_EQ(back->Namen.size(), 3u);
    EXPECT_TRUE(IsSetMember(2, back->OhneAufsicht)); // "Sch" is the second name
}

TEST_F(ExamFile, ReadingChecksWhatTheFileSays)
{
    ctx.Schuljahr.von = kMonday - 7;
    ctx.Schuljahr.bis = kMonday + 200;
    // A period from before the school year and 60 days long is clamped to 43 days.
    auto clamped = load("--Pr\xFC" "fung--\r\n\"" + d(kMonday - 30) + "\",\"" + d(kMonday + 60) + "\",\"0\",\"2\",\"\",\"\"\r\n");
    EXPECT_EQ(clamped->Von, kMonday - 7);
    // Counted from the raised start and with both ends included: day 1 is kMonday - 7, day 43 is
    // kMonday + 35, well before the kMonday + 60 in the file.
    EXPECT_EQ(clamped->Bis, kMonday - 7 + 42);
    {
        // A school year without end: a period starting at the last date stays that one day.
        const auto end = ctx.Schuljahr.bis;
        // This is the largest 32-bit signed number, so start + 42 would not fit. The clamping must
        // get by without that sum, and the old end is put back for the cases below.
        ctx.Schuljahr.bis = 2147483647;
        auto last = load("--Pr\xFC" "fung--\r\n\"2147483647\",\"2147483647\",\"0\",\"2\",\"\",\"\"\r\n");
        EXPECT_EQ(last->Von, 2147483647);
        EXPECT_EQ(last->Bis, 2147483647);
        ctx.Schuljahr.bis = end;
    }

    const std::string header = "--Pr\xFC" "fung--\r\n\"" + d(kMonday) + "\",\"" + d(kMonday + 10) + "\",\"0\",\"2\",\"\",\"\"\r\n";
    const std::string dayLine = "\"" + d(kMonday) + "\",\"\",\"6\",\"0\",\"\",\"0\"\r\n";
    std::string rooms = "--Zusatzr\xE4ume--\r\n";
    for (int i = 1; i <= 7; ++i)
        rooms += "\"X" + std::to_string(i) + "\",\"\",\"\"\r\n";
    rooms += "\"R1\",\"\",\"\"\r\n"; // after the refused seventh room: ignored anyway
    // One text holds many cases. Its first day line comes before the header; after the header come
    // the rooms, the same day twice, an empty line that ends the section and one more day. The
    // exams that follow name a known room, an unknown one and, in a line with bars and no quotes,
    // R1.
    auto plan = load("--Tage--\r\n" + dayLine + header + rooms + "--Tage--\r\n" + dayLine + dayLine + "\r\n\"" + d(kMonday + 1) +
                     "\",\"\",\"6\",\"0\",\"\",\"0\"\r\n--R\xE4ume--\r\n\"" + d(kMonday) +
                     "\",\"R2\",\"2\",\"\",\"Englisch\"\r\n\"" + d(kMonday) + "\",\"R9\",\"2\",\"\",\"\"\r\n" + d(kMonday) +
                     "|R1|1||ohne Anf\xFChrungszeichen\r\n");
    EXPECT_EQ(plan->Zusatzraeume.size(), 6u);
    ASSERT_EQ(plan->Tage.size(), 1u)
        << "the day before the header, a repeated date and the day after the empty line are ignored";
    EXPECT_EQ(plan->Tage[0]->AufsichtenProRaum, 2) << "field 2 defaults to the plan's value";
    ASSERT_EQ(plan->Tage[0]->Pruefungen.size(), 2u) << "R9 is no room of the timetable";
    EXPECT_EQ(plan->Tage[0]->Pruefungen[0]->Text, "Englisch");
    // The exam in R9 is dropped without leaving a gap, so the line with bars comes second.
    EXPECT_EQ(plan->Tage[0]->Pruefungen[1]->Raum, 1);
    EXPECT_EQ(plan->Tage[0]->Pruefungen[1]->Text, "ohne Anf\xFChrungszeichen");

    // An invalid period ignores everything after it; a missing file reads as an empty plan.
    auto invalid = load("--Pr\xFC" "fung--\r\n\"0\",\"0\"\r\n--Tage--\r\n" + dayLine);
    EXPECT_TRUE(invalid->Tage.empty());
    auto none = NewExamPlan(ctx, &plan0());
    // A file that does not exist counts as success, so the result alone does not tell whether
    // anything was read.
    EXPECT_TRUE(LoadExamFile(ctx, *none, dataFile("fehlt.vt")));
    EXPECT_TRUE(none->Tage.empty());
}

TEST_F(ExamFile, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    auto exams = NewExamPlan(ctx, &plan());
    const auto file = dataFile("pruefung.vt");
    ASSERT_TRUE(SaveExamFile(ctx, *exams, file));
    std::string error;
    // The folder "fehlt" is not created anywhere in this test, so the write has no place to go.
    EXPECT_FALSE(SaveExamFile(ctx, *exams, folder.path() / "fehlt" / "pruefung.vt", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(ExamFile, ADamagedFileIsNamedWhenReadAndKeptAsideBeforeItIsReplaced)
{
    auto exams = NewExamPlan(ctx, &plan());
    const auto file = dataFile("pruefung.vt");
    ASSERT_TRUE(SaveExamFile(ctx, *exams, file));
    std::ifstream in(file, std::ios::binary);
    // The braces matter: with round brackets this line would declare a function instead of a
    // string.
    const std::string whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(whole.empty());
    struct Case {
        const char* what;
        std::string text;
        std::string damage;
    };
    // Three bytes are more than a line break, so the first case also loses part of the last line's
    // content. An empty damage text means that the file counts as undamaged, which holds for the
    // empty file as well as for the whole one.
    const Case cases[] = {
        {"cut inside its last line", whole.substr(0, whole.size() - 3), "endet mitten in einer Zeile"},
        {"a NUL byte", std::string(whole).insert(4, 1, '\0'), "unlesbare Zeichen"},
        {"whole", whole, ""},
        {"empty", "", ""},
    };
    const std::filesystem::path copies = ctx.Optionen.vtpfad / "mehrsic";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the copies of the previous case, so that the count below belongs to this case
        // alone.
        std::filesystem::remove_all(copies);
        // The unnamed stream closes at the end of the statement, so the file is complete before it
        // is loaded.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        auto read = NewExamPlan(ctx, &plan());
        std::string damage = "?";
        ASSERT_TRUE(LoadExamFile(ctx, *read, file, &damage));
        // Searching for an empty text succeeds anywhere, so for the undamaged cases only the next
        // check counts. The "?" set beforehand makes sure that LoadExamFile itself empties the
        // string.
        EXPECT_NE(damage.find(c.damage), std::string::npos) << damage;
        EXPECT_EQ(damage.empty(), c.damage.empty()) << damage;

        testing_support::ScriptedDialogs dialogs;
        if (!c.damage.empty())
            dialogs.answer(platform::Button::Ok, "Die Pr\xFC" "fungsdatei " + file.string() + " ");
        std::string error;
        ASSERT_TRUE(SaveExamFile(ctx, *read, file, &error)) << error;
        std::vector<std::filesystem::path> kept;
        std::error_code ec;
        // For an undamaged file the folder of copies need not exist. With the error code the
        // iterator then sets ec instead of throwing, and the loop leaves kept empty.
        for (std::filesystem::directory_iterator it(copies, ec), end; !ec && it != end; it.increment(ec))
            kept.push_back(it->path());
        ASSERT_EQ(kept.size(), c.damage.empty() ? 0u : 1u);
        if (!kept.empty()) {
            std::ifstream copy(kept[0], std::ios::binary);
            // The copy must hold the damaged bytes exactly as they were, and the dialog must name
            // the path where it was put.
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), std::istreambuf_iterator<char>()), c.text);
            EXPECT_NE(dialogs.transcript().find(kept[0].string()), std::string::npos) << dialogs.transcript();
        }
        // Written whole now: the next save keeps no copy.
        ASSERT_TRUE(SaveExamFile(ctx, *read, file, &error)) << error;
    }
}
