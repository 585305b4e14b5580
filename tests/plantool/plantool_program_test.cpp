// The built tool, run as a process on small plan files: its output, its exit status, and the
// files it writes.
#include "binary_plan_encoder.h"
#include "binary_sample_school.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include "plantool/auto_run.h"

#include "planfile/plan_loading.h"
#include "planfile/plan_text_writer.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Spawns the built command-line tool and compares its exit status, its two output streams and the
// files it writes with expected German text. The fixture's run() does the process work; a test
// prepares an input, either a stored plan or a changed copy in its temporary folder, and passes
// the command line. The expected statuses are 0 for a clean result, 1 for a plan that was read but
// has findings, 2 for a refused input or a wrong call, and 3 for an output that could not be
// written. Some tests also link the plan library to build an input, compare two plans record by
// record, or run the automatic search inside the test process.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

const fs::path kFixtures = fs::path(testing_support::fixturesDir()) / "plantool";

// Summary of clean.BAL, which the tests of faulty.BAL and of the UTF-8 copy expect too. Its 8
// wanted and 4 placed hours leave 4 open, the number the auto test counts on, so a change to the
// fixture has to be followed in both places.
const std::string kCleanSummary = "2 Klassen, 2 Lehrkr\u00e4fte, 3 F\u00e4cher, 2 R\u00e4ume, 4 Unterrichtseinheiten, "
                                  "1 Kopplungen, 8 Stunden gew\u00fcnscht, 4 verplant, 19 Slots pro Woche\n";

// Status stays -1 when the tool could not be started, a value no exit status can have, so the
// caller's comparison fails as well.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// GoogleTest builds a new fixture object for each test, so the temporary folder is not shared
// between tests. Within one test the calls of run() reuse the same two output files.
class PlanToolProgramTest : public ::testing::Test {
protected:
    // Runs the tool with its output in files of the test's folder; stdin is empty.
    ToolRun run(const std::vector<std::string>& args)
    {
        // Files rather than pipes take the output, so the child cannot block on a full pipe while
        // the parent waits for it. The names stdout.txt and stderr.txt in this folder are
        // therefore taken; a plan file of the same name would be overwritten.
        const fs::path out = dir / "stdout.txt";
        const fs::path err = dir / "stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Reading from /dev/null gives end of file at once, so a question to the user cannot hold
        // up the test.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // O_TRUNC matters when a test calls run() several times: without it, the tail of a longer
        // earlier output would remain behind a shorter new one.
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> all{testing_support::plantoolProgram()};
        all.insert(all.end(), args.begin(), args.end());
        // The pointers lead into the strings of the vector above, so that vector must not change
        // or go away before the spawn. The list starts with the program's own path and needs the
        // null pointer at its end.
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ToolRun result;
        const int spawned = posix_spawn(&pid, testing_support::plantoolProgram().c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // posix_spawn returns an error number instead of setting errno, and on failure there is no
        // child to wait for. A failure that arises later, in the child, shows as exit status 127,
        // which no test here expects.
        if (spawned != 0) {
            ADD_FAILURE() << "plantool did not start";
            return result;
        }
        int wstatus = 0;
        waitpid(pid, &wstatus, 0);
        // A child ended by a signal has no exit status, so it gets the shell's form of 128 plus
        // the signal number: a segmentation fault, signal 11 on Linux, gives 139. That cannot be
        // mistaken for the tool's own 0 to 3.
        result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        // The text is copied into the result here, so an earlier ToolRun stays valid when the next
        // call overwrites the files.
        result.out = readFile(out);
        result.err = readFile(err);
        return result;
    }

    std::string fixture(const char* name) const { return (kFixtures / name).string(); }

    TempDir dir;
};

TEST_F(PlanToolProgramTest, ACleanFileEndsWithZeroAndPrintsOnlyItsSummary)
{
    const ToolRun r = run({"check", fixture("clean.BAL")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kCleanSummary);
    EXPECT_EQ(r.err, "");
}

TEST_F(PlanToolProgramTest, AFaultyFilePrintsEveryReaderMessageInUtf8BeforeTheSummary)
{
    const ToolRun r = run({"check", fixture("faulty.BAL")});
    EXPECT_EQ(r.status, 1);
    // The whole output is compared, so a further message, a missing one or another order fails the
    // test. The summary equals that of the clean plan: the refused entries add nothing to its
    // counts.
    EXPECT_EQ(r.out, "PL Ung\u00fcltiges Lehrerk\u00fcrzel Xyz\n"
                     "PL Ung\u00fcltiges TagStundenk\u00fcrzel Zz 9\n"
                     "PL Hub Mo 1 Unterrichtseinheit Hub 7a Sp konnte nicht verplant werden\n" +
                         kCleanSummary);
    EXPECT_EQ(r.err, "");
}

TEST_F(PlanToolProgramTest, AFileCutShortIsReportedAndEndsWithOne)
{
    const std::string example = readFile(fs::path(testing_support::examplesDir()) / "Lindenpark.BAL");
    const fs::path cut = dir / "kurz.BAL";
    // The cut goes by bytes and takes no notice of line ends. The example must be longer than
    // 50000 bytes, because substr would otherwise return all of it and the tool would find nothing
    // to report.
    writeFile(cut, example.substr(0, 50000));
    const ToolRun r = run({"check", cut.string()});
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("Die Plandatei ist unvollst\u00e4ndig: Zeile "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("ohne Meldung"), std::string::npos) << r.out;
}

// Cut at a line end the file looks whole line by line; the tool still reports it.
TEST_F(PlanToolProgramTest, AFileCutAtALineEndIsReportedAndTheWholeFileIsNot)
{
    const std::string example = readFile(fs::path(testing_support::examplesDir()) / "Lindenpark.BAL");
    // Gives the size that keeps everything up to the first line with this tag. The search begins
    // at the line break before the tag, and the added 2 keeps that CR LF, so the cut file ends
    // with a complete line. An unknown tag fails the test and gives the full size.
    auto before = [&](const std::string& tag) {
        const std::size_t at = example.find("\r\n\"" + tag + "\"");
        EXPECT_NE(at, std::string::npos) << tag;
        return at == std::string::npos ? example.size() : at + 2;
    };
    // The expected counts belong to this example file. Cutting before the last PRS line, for
    // instance, leaves 14 of the 15 announced ones; cutting before the first line of a group
    // leaves 0. Adding rooms or couplings to the example changes these texts.
    const struct {
        const char* name;
        std::size_t size;
        const char* shown;
    } cuts[] = {
        {"after the header", example.find("\r\n") + 2, "nach 0 von 1 AV-Zeilen"},
        {"before the rooms", before("R1"), "nach 0 von 5 AV-Zeilen"},
        {"before the couplings", before("J1"), "nach 0 von 25 PKS-Zeilen"},
        {"before the last room's line", example.rfind("\r\n\"PRS\"") + 2, "nach 14 von 15 PRS-Zeilen"},
    };
    const fs::path cut = dir / "kurz.BAL";
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.name);
        writeFile(cut, example.substr(0, c.size));
        const ToolRun r = run({"check", cut.string()});
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.out.find("Die Plandatei ist unvollst\u00e4ndig: Sie endet in Zeile "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
    }
    // The counter-check: the uncut file must pass, otherwise a tool that reported every file would
    // satisfy the loop above.
    const ToolRun whole = run({"check", (fs::path(testing_support::examplesDir()) / "Lindenpark.BAL").string()});
    EXPECT_EQ(whole.status, 0) << whole.out << whole.err;
}

TEST_F(PlanToolProgramTest, ARoundTripWritesTheBytesTheWriterWroteAndAgainTheSameForAnyFile)
{
    const ToolRun clean = run({"roundtrip", fixture("clean.BAL"), (dir / "clean.BAL").string()});
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.out + clean.err, "");
    // Byte equality holds because this fixture is already in the form the writer produces. After a
    // change to the writer's format the fixture has to be written anew.
    EXPECT_EQ(readFile(dir / "clean.BAL"), readFile(fixture("clean.BAL")));

    // A file written by hand comes out in the writer's order, and from then on stays as it is.
    for (const char* name : {"faulty.BAL", "clash.BAL"}) {
        SCOPED_TRACE(name);
        const fs::path first = dir / "first.BAL";
        const fs::path second = dir / "second.BAL";
        // The first pass over faulty.BAL ends with 1 because the reader has messages; its output
        // no longer holds the refused entries, so the second pass ends with 0. clash.BAL gives 0
        // both times although stats finds collisions in it: roundtrip reports reading problems,
        // not problems of the plan.
        EXPECT_EQ(run({"roundtrip", fixture(name), first.string()}).status, std::string(name) == "faulty.BAL" ? 1 : 0);
        EXPECT_EQ(run({"roundtrip", first.string(), second.string()}).status, 0);
        EXPECT_EQ(readFile(first), readFile(second));
        // Makes sure the fixture really differs from the writer's form; if it did not, the loop
        // would only repeat the clean case.
        EXPECT_NE(readFile(first), readFile(fixture(name)));
    }
}

// Remarks and pupil names are stored scrambled, with a new salt on every write, so such a file
// cannot come back byte for byte; its plan does.
TEST_F(PlanToolProgramTest, APlanWithScrambledRemarksAndPupilNamesComesBackAsTheSamePlan)
{
    const fs::path original = fs::path(testing_support::fixturesDir()) / "planfile" / "realschule.BAL";
    const fs::path written = dir / "neu.BAL";
    ASSERT_EQ(run({"roundtrip", original.string(), written.string()}).status, 0);
    testing_support::ScriptedDialogs dialogs;
    auto before = std::make_unique<korva::tdaten2>();
    auto after = std::make_unique<korva::tdaten2>();
    ASSERT_TRUE(korva::ReadPlanFile(*before, original, nullptr));
    ASSERT_TRUE(korva::ReadPlanFile(*after, written, nullptr));
    // These two conditions keep the comparison meaningful: without pupils or a remark in the file,
    // equal plans would say nothing about the scrambled fields. Index 1 is the first teacher, as
    // the lists count from 1.
    ASSERT_GT(before->SchuelerZahl, 0u);
    ASSERT_FALSE(before->Lehrer[1]->Bemerkung.view().empty());
    // The cast selects the comparison of the record part, so other members of tdaten2 do not take
    // part.
    EXPECT_TRUE(static_cast<const korva::PlanRecordFields&>(*before) == static_cast<const korva::PlanRecordFields&>(*after));
}

TEST_F(PlanToolProgramTest, ABinaryPlanIsWrittenAsATextPlanOfTheSameSchool)
{
    writeFile(dir / "alt.BAL", binary_plan_encoder::Encode(binary_sample_school::Gen2(2520)));
    const ToolRun binary = run({"check", (dir / "alt.BAL").string()});
    EXPECT_EQ(binary.status, 0) << binary.out << binary.err;
    ASSERT_EQ(run({"roundtrip", (dir / "alt.BAL").string(), (dir / "neu.BAL").string()}).status, 0);
    // rfind with position 0 can match only at the very start, so comparing its result with 0 asks
    // whether the text begins with this header. The same form is used in several tests below.
    EXPECT_EQ(readFile(dir / "neu.BAL").rfind("---------- KORVA2-Stundenplan", 0), 0u);
    const ToolRun text = run({"check", (dir / "neu.BAL").string()});
    EXPECT_EQ(text.status, 0) << text.out << text.err;
    EXPECT_EQ(text.out, binary.out);
}

TEST_F(PlanToolProgramTest, ADamagedBinaryFileShowsItsRefusalAndEndsWithTwo)
{
    for (const char* command : {"check", "roundtrip", "stats"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args{command, fixture("damaged_binary.BAL")};
        // Of the three commands, roundtrip alone needs an output path. It makes the last check of
        // the loop worthwhile: a refused input must not leave a new file behind.
        if (std::string(command) == "roundtrip")
            args.push_back((dir / "neu.BAL").string());
        const ToolRun r = run(args);
        EXPECT_EQ(r.status, 2);
        // The two streams carry different parts: the reader's own reason goes to stdout, the
        // tool's refusal with the path to stderr.
        EXPECT_EQ(r.out, "Maximalwerte f\u00fcr Tage und Stunden stimmen nicht \u00fcberein!\n");
        EXPECT_EQ(r.err, "Die Datei " + fixture("damaged_binary.BAL") + " konnte nicht ge\u00f6ffnet werden.\n");
        EXPECT_FALSE(fs::exists(dir / "neu.BAL"));
    }
}

// Whatever the reader refuses gives exit status 2 and a German line, and nothing waits for an
// answer: stdin is empty and a question is answered as closing its box.
TEST_F(PlanToolProgramTest, HostileFilesAreRefusedWithoutACrashOrAWait)
{
    // A fixed formula fills the bytes, so a failure can be repeated exactly. The values run from 0
    // to 250; byte 1, for example, is 7919 mod 251 = 138.
    std::string garbage(5000, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919u) % 251u);
    std::string marked = garbage;
    // Writes C, H, A and B at offsets 60, 62, 64 and 66, each followed by a zero byte: offset 64
    // gives index (64 - 60) / 2 = 2, the letter A. The bytes around them stay garbage, so the file
    // gets past the recognition of the format and must be refused by a later test.
    for (std::size_t at : {60u, 62u, 64u, 66u}) {
        marked[at] = "CHAB"[(at - 60) / 2];
        marked[at + 1] = '\0';
    }
    const std::string gen2 = binary_plan_encoder::Encode(binary_sample_school::Gen2(2520));
    struct Case {
        const char* name;
        std::string bytes;
        const char* shown; // part of the line the reader gives
        std::string cause;  // after the refusal; empty where the binary reader gave its own
    };
    const std::string noHeader = ": Ihre erste Zeile ist nicht die Kopfzeile einer Stundenplandatei "
                                 "(\"---------- KORVA2-Stundenplan ---------- Version: ...\")";
    // Where the binary reader refuses, its line is looked for on stdout and the cause is empty;
    // where the format itself is not recognised, the cause stands on stderr and stdout is not
    // looked at. The version case replaces bytes 18 and 19 with 01 00, low byte first, which the
    // reader reports as version 1. The explicit lengths 2 and 6 are needed because those literals
    // contain zero bytes, at which a plain string construction would stop.
    const Case cases[] = {
        {"text without the header line", "Stundenplan\r\n\"W\",,\"Titel\"\r\n", nullptr, noHeader},
        {"bytes with the binary marker", marked, "Maximalwerte", ""},
        {"a binary file cut in its records", gen2.substr(0, gen2.size() / 2), "Dateifehler in", ""},
        {"a binary file of an unknown version", gen2.substr(0, 18) + std::string("\x01\x00", 2) + gen2.substr(20),
         "Falsche Version (1) der Stundenplandatei", ""},
        {"UTF-16", std::string("\xFF\xFE-\0-\0", 6), nullptr,
         ": Sie ist in UTF-16 gespeichert; eine Stundenplandatei muss in Windows-1252 (ANSI) oder UTF-8 gespeichert sein"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "feind.BAL";
        writeFile(file, c.bytes);
        const ToolRun r = run({"check", file.string()});
        EXPECT_EQ(r.status, 2) << r.out;
        // The cause is inserted directly before the full stop, so a cause that is not empty has to
        // bring its own colon and space.
        EXPECT_EQ(r.err, "Die Datei " + file.string() + " konnte nicht ge\u00f6ffnet werden" + c.cause + ".\n");
        if (c.shown) {
            EXPECT_NE(r.out.find(c.shown), std::string::npos) << r.out;
        }
    }
}

TEST_F(PlanToolProgramTest, APathThatCannotBeReadIsNamedInGermanWithItsCause)
{
    const fs::path locked = dir / "gesperrt.BAL";
    writeFile(locked, readFile(fixture("clean.BAL")));
    // Taking away all rights does not hinder the cleanup: on POSIX, deleting a file needs rights
    // on its folder, not on the file.
    fs::permissions(locked, fs::perms::none);
    struct Case {
        std::string path;
        const char* cause;
    };
    // /dev/zero can be opened and never reaches an end, so it has to be refused by its file type
    // rather than by reading it. In all these cases stdout must stay empty.
    std::vector<Case> cases = {
        {(dir / "fehlt.BAL").string(), "Datei oder Ordner nicht gefunden"},
        {dir.path().string(), "Der Name bezeichnet einen Ordner"},
        {"/dev/zero", "Der Name bezeichnet keine gew\u00f6hnliche Datei"},
        {"", "Datei oder Ordner nicht gefunden"},
    };
    // Permissions do not stop the superuser.
    if (::geteuid() != 0)
        cases.push_back({locked.string(), "Zugriff verweigert"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ToolRun r = run({"check", c.path});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Die Datei " + c.path + " konnte nicht ge\u00f6ffnet werden: " + c.cause + ".\n");
    }
}

TEST_F(PlanToolProgramTest, AnOutputFileThatCannotBeWrittenEndsWithThreeAndItsCause)
{
    // The folder fehlt is not created, so opening the file for writing fails although the input is
    // in order. Status 3 sets this apart from an unreadable input, which gives 2.
    const std::string target = (dir / "fehlt" / "neu.BAL").string();
    for (const char* command : {"roundtrip", "auto"}) {
        SCOPED_TRACE(command);
        const ToolRun r = run({command, fixture("clean.BAL"), target});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, "Die Datei " + target +
                             " konnte nicht fehlerfrei gespeichert werden: Datei oder Ordner nicht gefunden.\n");
    }
}

// A plan too large is refused with the limit, and no question to try again is printed.
TEST_F(PlanToolProgramTest, APlanFileLargerThanTheLimitIsRefusedWithTheLimit)
{
    const fs::path large = dir / "gross.BAL";
    writeFile(large, readFile(fixture("clean.BAL")));
    // Grows the valid plan to 100 * 1048576 = 104857600 bytes, the added ones reading as zero. The
    // message calls this 100 MB, so its unit is 2^20 bytes; with decimal megabytes the number
    // would be about 105.
    fs::resize_file(large, 100u << 20);
    const ToolRun r = run({"check", large.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Die Datei " + large.string() +
                         " konnte nicht ge\u00f6ffnet werden: Sie ist 100 MB gro\u00df; eine Stundenplandatei darf "
                         "h\u00f6chstens 64 MB gro\u00df sein.\n");
}

// The clean plan with an umlaut in its school name as the planner writes it and as an editor
// saves it in UTF-8: the same summary, and the same file written back.
TEST_F(PlanToolProgramTest, AUtf8PlanChecksAndRoundTripsAsItsWindows1252Twin)
{
    std::string ansi = readFile(fixture("clean.BAL"));
    const std::size_t school = ansi.find("Realschule Nord");
    ASSERT_NE(school, std::string::npos);
    // 15 is the length of the name being replaced. The escape \xFC ends before the h because h is
    // not a hexadecimal digit; a letter from a to f in that place would be taken into the number.
    ansi.replace(school, 15, "Realschule M\xFChlbach");
    const fs::path ansiFile = dir / "ansi.BAL";
    writeFile(ansiFile, ansi);
    std::string utf8;
    // The loop variable has to be unsigned: with a signed char, bytes from 0x80 up would be
    // negative and pass as ASCII in the comparison below.
    for (unsigned char c : ansi) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            ASSERT_LT(c, 0xC0 + 0x40u) << "a Latin-1 letter";
            // The two-byte UTF-8 form: the upper two bits go into the first byte, the lower six
            // into the second. For the umlaut 0xFC this gives 0xC0 | 3 = 0xC3 and 0x80 | 0x3C =
            // 0xBC.
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    const fs::path file = dir / "editor.BAL";
    // The three leading bytes are the UTF-8 byte order mark that some editors put in front.
    writeFile(file, "\xEF\xBB\xBF" + utf8);
    const ToolRun check = run({"check", file.string()});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(check.out, kCleanSummary);
    const fs::path again = dir / "wieder.BAL";
    const ToolRun roundtrip = run({"roundtrip", file.string(), again.string()});
    EXPECT_EQ(roundtrip.status, 0) << roundtrip.err;
    const fs::path twin = dir / "zwilling.BAL";
    ASSERT_EQ(run({"roundtrip", ansiFile.string(), twin.string()}).status, 0);
    // The umlaut must be the single byte 0xFC in the written file. Together with the next
    // comparison this shows that a plan read as UTF-8 is written back in Windows-1252.
    EXPECT_NE(readFile(twin).find("Realschule M\xFChlbach"), std::string::npos);
    // EXPECT_TRUE on the comparison keeps a failure from printing both files in full, as EXPECT_EQ
    // would.
    EXPECT_TRUE(readFile(again) == readFile(twin));
}

TEST_F(PlanToolProgramTest, StatsShowHoursAndTheProblemsOfThePlacedPlanAsATable)
{
    const ToolRun clash = run({"stats", fixture("clash.BAL")});
    EXPECT_EQ(clash.status, 1);
    EXPECT_EQ(clash.err, "");
    // The double use of room 101 is one line in the list, under Kra, but counts once for each side
    // in the tables: for 7a and 7b, and for Hub and Kra. The three rule breaks of 7b match its two
    // listed lessons plus the gap, which has a list of its own and is not part of the (2); Kra's
    // two match the lessons alone.
    EXPECT_EQ(clash.out, "Klasse  Soll  Verplant  Kollisionen  Regelverst\u00f6\u00dfe\n"
                         "7a         6         3            1              0\n"
                         "7b         4         3            1              3\n"
                         "\n"
                         "Lehrkraft  Soll  Verplant  Kollisionen  Regelverst\u00f6\u00dfe\n"
                         "Hub           6         3            1              0\n"
                         "Kra           4         3            1              2\n"
                         "\n"
                         "L\u00fccken in Klassenpl\u00e4nen (1):\n"
                         "Mo 2  7b: L\u00fccke im Klassenplan\n"
                         "\n"
                         "Kollisionen und Regelverst\u00f6\u00dfe im gesetzten Plan (2):\n"
                         "Mo 1  Kra 7b Ph: Raum 101 doppelt belegt (mit Hub 7a M), Zuviele Stunden am Tag, "
                         "Zuviele Doppelst, Getrennte Doppelst\n"
                         "Mo 3  Kra 7b Ph: Zuviele Stunden am Tag, Zuviele Doppelst, Getrennte Doppelst\n");

    const ToolRun clean = run({"stats", fixture("clean.BAL")});
    EXPECT_EQ(clean.status, 0);
    EXPECT_NE(clean.out.find("\nKeine Kollisionen und keine Regelverst\u00f6\u00dfe im gesetzten Plan.\n"),
              std::string::npos)
        << clean.out;
}

// A teacher who needs more free days than the placed plan leaves is named; the sum of the
// teachers' ratings follows.
TEST_F(PlanToolProgramTest, TeachersNameThoseWhoLostTheirFreeDays)
{
    const ToolRun clean = run({"teachers", fixture("clean.BAL")});
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_EQ(clean.out.rfind("Lehrkr\u00e4fte ohne die n\u00f6tigen freien Tage: 0\nBewertung der Lehrerpl\u00e4ne (Summe): ", 0), 0u)
        << clean.out;
    // The counts of the plan tests of the teachers' rules and of consecutive days follow.
    EXPECT_NE(clean.out.find("\nVerletzung von Vorgaben: 0\nAufeinanderfolgende Tage: "), std::string::npos) << clean.out;

    // Every teacher of the plan now needs three free days: both teach on more days than that leaves.
    testing_support::TempDir dir;
    // The local folder hides the fixture's one inside this test; run() still puts its output files
    // into the fixture's.
    const std::filesystem::path file = dir.path() / "frei.BAL";
    {
        auto plan = std::make_unique<korva::tdaten2>();
        std::vector<std::string> messages;
        ASSERT_TRUE(korva::ReadPlanFile(*plan, fixture("clean.BAL"), &messages));
        for (std::size_t t = 1; t <= plan->LehrerZahl; ++t)
            plan->Lehrer[t]->FreieTage = 3;
        ASSERT_TRUE(korva::WritePlanTextFile(*plan, file, korva::CurrentPlanFileSettings()));
        korva::FreePlanData(*plan);
    }
    const ToolRun lost = run({"teachers", file.string()});
    EXPECT_EQ(lost.status, 1);
    EXPECT_NE(lost.out.find("freien Tage: 2: "), std::string::npos) << lost.out;
    EXPECT_NE(lost.out.find("freien Tage: 2: Hub (3), Kra (3)\n"), std::string::npos) << lost.out;
    // The lost free days must also show in the count of the plan test, so that the two parts of
    // the output do not contradict each other.
    EXPECT_EQ(lost.out.find("\nVerletzung von Vorgaben: 0\n"), std::string::npos) << lost.out;
}

// Beside the findings: the teachers' free periods between their lessons, summed, and the
// teacher with the most of them.
TEST_F(PlanToolProgramTest, TeachersCountTheFreePeriodsBetweenLessons)
{
    // Hub teaches Mo 1, Mo 2 and, coupled with Kra, Mo 6: three free periods between; Kra none.
    // Without the coupled lesson nobody has any.
    const std::string clean = readFile(fixture("clean.BAL"));
    // Returns a copy without the given text, which must include its line break so that no empty
    // line remains. A text that is not found fails the test and leaves the copy unchanged.
    const auto without = [&](const std::string& from, const std::string& line) {
        std::string text = from;
        const std::size_t at = text.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        if (at != std::string::npos)
            text.erase(at, line.size());
        return text;
    };
    // The coupled lesson has one line for each teacher, and both go. With Hub's Mo 6 gone, periods
    // 3, 4 and 5 no longer lie between two lessons, and the sum falls from 3 to 0.
    const std::string noSport = without(without(clean, "\"PL\",\"Mo 6\",\"Hub\",\"7a\",\"Sp\"\r\n"),
                                        "\"PL\",\"Mo 6\",\"Kra\",\"7b\",\"Sp\"\r\n");
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"clean.BAL", clean, "\nL\u00fccken in Lehrerpl\u00e4nen (Summe): 3\nMeiste L\u00fccken einer Lehrkraft: 3 (Hub)\n"},
        {"ohne_sport.BAL", noSport, "\nL\u00fccken in Lehrerpl\u00e4nen (Summe): 0\nMeiste L\u00fccken einer Lehrkraft: 0\n"},
    };
    for (const Case& c : cases) {
        const std::filesystem::path file = dir.path() / c.name;
        writeFile(file, c.text);
        const ToolRun r = run({"teachers", file.string()});
        // Status 0 in both cases: free periods are counted but are not a finding.
        EXPECT_EQ(r.status, 0) << c.name << r.out << r.err;
        // Right after the two plan tests' counts.
        const std::size_t days = r.out.find("\nAufeinanderfolgende Tage: ");
        ASSERT_NE(days, std::string::npos) << c.name << r.out;
        // The expected text begins with a line break, so its position must be that of the break
        // ending the line of consecutive days. This checks the content and its place at once; the
        // search starts at days + 1 because days itself points to the break before that line.
        EXPECT_EQ(r.out.find(c.expected), r.out.find('\n', days + 1)) << c.name << r.out;
    }
}

TEST_F(PlanToolProgramTest, TheConsistencySwitchRunsTheCheckAfterTheSummary)
{
    const ToolRun clean = run({"check", fixture("clean.BAL"), "--consistency"});
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_EQ(clean.out, kCleanSummary + "Konsistenzpr\u00fcfung: 0 Befund(e)\n");

    const ToolRun wrong = run({"check", fixture("clean.BAL"), "--konsistenz"});
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("--konsistenz"), std::string::npos);
}

TEST_F(PlanToolProgramTest, AWrongCallShowsHowToCallTheTool)
{
    // In order: no command, an unknown command, a missing input, a missing output, and one
    // argument too many.
    const std::vector<std::vector<std::string>> calls = {
        {}, {"pruefen", fixture("clean.BAL")}, {"check"}, {"roundtrip", fixture("clean.BAL")}, {"stats", "a", "b"}};
    for (const auto& call : calls) {
        SCOPED_TRACE(testing::PrintToString(call));
        const ToolRun r = run(call);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Aufruf:\n  plantool check DATEI [--consistency]\n"), std::string::npos) << r.err;
    }
}

TEST_F(PlanToolProgramTest, HelpPrintsTheUsageAndUnknownOptionsAreRefused)
{
    struct Case {
        std::vector<std::string> call;
        int status;
        const char* usageIn;   // "out" or "err"
        const char* complaint; // on stderr; empty: stderr stays empty
    };
    // Help counts as a valid call only when it stands alone: with a file behind it, the same
    // switch is refused with status 2. Usage asked for goes to stdout; usage shown because of a
    // mistake follows the complaint on stderr.
    const Case cases[] = {
        {{"--help"}, 0, "out", ""},
        {{"-h"}, 0, "out", ""},
        {{"--hilfe"}, 2, "err", "plantool: unbekannte Angabe --hilfe.\n"},
        {{"--help", fixture("clean.BAL")}, 2, "err", "plantool: unbekannte Angabe --help.\n"},
        {{"pruefen"}, 2, "err", "plantool: unbekannter Befehl pruefen.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.call));
        const ToolRun r = run(c.call);
        EXPECT_EQ(r.status, c.status);
        const std::string& usage = std::string(c.usageIn) == "out" ? r.out : r.err;
        EXPECT_NE(usage.find("Aufruf:\n  plantool check DATEI [--consistency]\n"), std::string::npos) << usage;
        EXPECT_NE(usage.find("\n  plantool --help\n"), std::string::npos) << usage;
        if (*c.complaint) {
            EXPECT_EQ(r.err.rfind(c.complaint, 0), 0u) << r.err;
        } else {
            EXPECT_EQ(r.err, "");
        }
    }
}

} // namespace

TEST_F(PlanToolProgramTest, AutoPlacesEveryOpenHourWithoutACollisionAndPrintsOneLine)
{
    const std::string out = (dir / "auto.BAL").string();
    const ToolRun r = run({"auto", fixture("clean.BAL"), out, "--seconds", "30"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("4 von 4 offenen Stunden gesetzt (8 von 8 verplant), ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(" Schritte, 0 R\u00fccksetzungen\n"), std::string::npos) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    // The written file is read again by a separate run of stats, so the result does not rest on
    // what auto says about itself.
    const ToolRun stats = run({"stats", out});
    EXPECT_EQ(stats.status, 0);
    EXPECT_NE(stats.out.find("Keine Kollisionen und keine Regelverst\u00f6\u00dfe"), std::string::npos);
}

// The generated Gymnasium-size school holds lessons the generator took out again, each with a
// legal place.
const std::string kGeneratedSchool = (fs::path(testing_support::fixturesDir()) / ".." / ".." / "bench" / "automatic" / "Gymnasium.BAL").string();

TEST_F(PlanToolProgramTest, AutoPlacesEveryOpenHourOfTheExampleSchoolsAndTheResultHasNoCollision)
{
    const std::string exampleSchool = (fs::path(testing_support::examplesDir()) / "Lindenpark.BAL").string();
    // The school of real size: one of its lessons has its place only once the placements the
    // records force at the start are taken back.
    const std::string largeSchool =
        (fs::path(testing_support::sourceDir()) / "bench" / "automatic" / "Gymnasium-gross.BAL").string();
    for (const std::string& school : {exampleSchool, kGeneratedSchool, largeSchool}) {
        const std::string out = (dir / "auto.BAL").string();
        const ToolRun r = run({"auto", school, out, "--seconds", "120"});
        EXPECT_EQ(r.status, 0) << school << r.out << r.err;
        // The two start values differ, so they could not pass as equal if nothing had been read
        // into them.
        int placed = -1;
        int wanted = -2;
        ASSERT_EQ(std::sscanf(r.out.c_str(), "%d von %d offenen Stunden gesetzt", &placed, &wanted), 2) << r.out;
        // A lower limit, because 0 of 0 would also count as complete.
        EXPECT_GE(wanted, 50) << school;
        EXPECT_EQ(placed, wanted) << school;
        // The lessons placed before the run may leave a gap that no lesson of the pool can close.
        const ToolRun stats = run({"stats", out});
        // The exit status of stats is left unchecked here because a remaining gap is allowed; the
        // sentence searched for covers collisions and rule breaks but not gaps.
        EXPECT_NE(stats.out.find("Keine Kollisionen und keine Regelverst\u00f6\u00dfe"), std::string::npos) << school;
    }
}

// With every lesson open the search is free to close every gap of the classes that must have none.
TEST_F(PlanToolProgramTest, AutoPlacesTheEmptiedGymnasiumCompletelyAndWithoutGaps)
{
    const fs::path empty = dir / "leer.BAL";
    {
        std::istringstream in(readFile(kGeneratedSchool));
        std::ofstream outFile(empty, std::ios::binary);
        // Dropping the PL lines, which hold the placed lessons, opens every hour. getline splits
        // at the line feed and leaves the carriage return in the line, so CR LF endings survive;
        // binary mode keeps the output from being converted. The enclosing block closes the file
        // before the tool reads it.
        for (std::string line; std::getline(in, line);)
            if (line.rfind("\"PL\",", 0) != 0)
                outFile << line << '\n';
    }
    const std::string out = (dir / "auto.BAL").string();
    const ToolRun r = run({"auto", empty.string(), out, "--seconds", "120"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    int placed = -1;
    int wanted = -2;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "%d von %d offenen Stunden gesetzt", &placed, &wanted), 2) << r.out;
    EXPECT_GT(wanted, 500);
    EXPECT_EQ(placed, wanted);
    const ToolRun stats = run({"stats", out});
    EXPECT_EQ(stats.status, 0) << stats.out;
    // The word must appear nowhere, neither in a heading nor in an entry of the gap list.
    EXPECT_EQ(stats.out.find("L\u00fccke"), std::string::npos) << stats.out;
}

// The search is deterministic for a seed; another seed may give another plan, complete as well.
TEST_F(PlanToolProgramTest, AutoGivesTheSameFileForTheSameSeed)
{
    const std::string example = kGeneratedSchool;
    const fs::path first = dir / "first.BAL";
    const fs::path second = dir / "second.BAL";
    const fs::path third = dir / "third.BAL";
    EXPECT_EQ(run({"auto", example, first.string(), "--seed", "4711"}).status, 0);
    // Same seed but a different time setting: the allowed time must not influence which plan is
    // found.
    EXPECT_EQ(run({"auto", example, second.string(), "--seed", "4711", "--seconds", "120"}).status, 0);
    const ToolRun other = run({"auto", example, third.string(), "--seed", "1"});
    EXPECT_EQ(other.status, 0);
    // 226 is the number of open hours in the generated school and changes if that file is
    // generated anew.
    EXPECT_EQ(other.out.rfind("226 von 226 offenen Stunden gesetzt", 0), 0u) << other.out;
    const std::string text = readFile(first);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(readFile(second), text);
}

// One seed, one plan: the example school placed twice in this process and once more in a
// process of its own gives the same file byte for byte, so nothing a run leaves behind in the
// program (caches, settings, the undo ring) and nothing of the machine steers the search.
TEST_F(PlanToolProgramTest, AutoGivesTheSamePlanForTheSameSeedInOneProcessAndInAnother)
{
    const std::string school = (fs::path(testing_support::examplesDir()) / "Lindenpark.BAL").string();
    std::vector<std::string> plans;
    for (const char* name : {"first.BAL", "second.BAL"}) {
        SCOPED_TRACE(name);
        const fs::path file = dir / name;
        std::ostringstream out;
        std::ostringstream err;
        // The command word is left out here, as the function takes only the arguments behind it.
        // Both passes run in the test process, so the second one meets whatever state the first
        // left.
        EXPECT_EQ(korva::plantool::RunAutomatic({school, file.string(), "--seed", "29"}, out, err), 0) << err.str();
        int placed = -1;
        int wanted = -2;
        ASSERT_EQ(std::sscanf(out.str().c_str(), "%d von %d offenen Stunden gesetzt", &placed, &wanted), 2) << out.str();
        EXPECT_GT(wanted, 50);
        EXPECT_EQ(placed, wanted);
        plans.push_back(readFile(file));
    }
    const fs::path third = dir / "third.BAL";
    const ToolRun r = run({"auto", school, third.string(), "--seed", "29"});
    EXPECT_EQ(r.status, 0) << r.err;
    plans.push_back(readFile(third));
    ASSERT_FALSE(plans[0].empty());
    // Without this, a run that merely copied its input would pass the comparisons below.
    EXPECT_NE(plans[0], readFile(school)) << "the run placed lessons";
    EXPECT_TRUE(plans[1] == plans[0]) << "the second run in the same process gave another plan";
    EXPECT_TRUE(plans[2] == plans[0]) << "the run in another process gave another plan";
}
