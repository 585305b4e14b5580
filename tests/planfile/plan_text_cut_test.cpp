// A plan file cut short, as a full disk or a broken copy leaves it, is reported as incomplete
// and flagged so; the whole file is not.
#include "planfile_test_support.h"

#include "planfile/plan_loading.h"
#include "planfile/plan_text_reader.h"
#include "planfile/plan_text_writer.h"

#include "plandata/plan_lifecycle.h"

#include "plandata/tdaten2.h"

#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace planfile_tests {
namespace {

using namespace korva;
namespace fs = std::filesystem;

const std::string kIncomplete = "Die Plandatei ist unvollst\xE4ndig: ";

class PlanFileCutShort : public PlanFileTest {
protected:
    std::string example = testing_support::readFile(fs::path(testing_support::examplesDir()) / "Lindenpark.BAL");
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();

    // Where the first line of this kind begins (the first line of the kind, then `skip` more).
    std::size_t lineStart(const std::string& tag, int skip = 0) const
    {
        std::size_t at = example.find("\r\n\"" + tag + "\"");
        for (int i = 0; i < skip && at != std::string::npos; ++i)
            at = example.find("\r\n\"" + tag + "\"", at + 2);
        EXPECT_NE(at, std::string::npos) << tag;
        return at == std::string::npos ? 0 : at + 2;
    }
    std::string incompleteMessages(const PlanReadResult& r) const
    {
        std::string text;
        for (const std::string& m : r.messages)
            if (m.rfind(kIncomplete, 0) == 0)
                text += m + "\n";
        return text;
    }
};

TEST_F(PlanFileCutShort, TheWholeExampleIsComplete)
{
    const PlanReadResult r = ReadPlanTextResult(*plan, example);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.incomplete);
    EXPECT_TRUE(r.messages.empty()) << r.messages.front();
}

TEST_F(PlanFileCutShort, EveryCutIsReportedWithItsLine)
{
    struct Case {
        const char* name;
        std::size_t size;
        const char* shown; // part of the message
    } cases[] = {
        {"in the header line", 60, "Zeile 1 endet ohne Zeilenende"},
        {"in the teachers", 3000, "endet ohne Zeilenende"},
        {"in the units", 50000, "endet ohne Zeilenende"},
        {"in the placed lessons", 80000, "endet ohne Zeilenende"},
        {"in the rooms' lines", 100000, "endet ohne Zeilenende"},
        {"between CR and LF of the last line", example.size() - 1, "endet ohne Zeilenende"},
        {"at a line end in the presets of the days", lineStart("AV3"), "nach 2 von 5 AV-Zeilen (eine je Tag)"},
        {"at a line end in the classes' lines", lineStart("PKS", 3), "nach 3 von 25 PKS-Zeilen (eine je Klasse)"},
        {"at a line end before the rooms' lines", lineStart("PRS"), "nach 0 von 15 PRS-Zeilen (eine je Raum)"},
        {"at a line end in the rooms' lines", lineStart("PRS", 14), "nach 14 von 15 PRS-Zeilen (eine je Raum)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.size, example.size());
        const PlanReadResult r = ReadPlanTextResult(*plan, std::string_view(example).substr(0, c.size));
        EXPECT_TRUE(r.ok) << "what could be read is kept";
        EXPECT_TRUE(r.incomplete);
        const std::string shown = incompleteMessages(r);
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        EXPECT_NE(shown.find("Zeile "), std::string::npos) << shown;
    }
}

TEST_F(PlanFileCutShort, APlanWithoutDaysOrPeriodsIsWrittenSoThatItReadsBackComplete)
{
    // An empty new plan, and one whose week has days but no periods, as an import that found
    // nothing leaves it.
    struct Case { const char* name; std::uint16_t days; std::uint16_t periods; } cases[] = {
        {"no days, no periods", 0, 0}, {"days without periods", 5, 0}, {"periods without days", 0, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto empty = std::make_unique<tdaten2>();
        InitPlanData(*empty);
        empty->TageZahl = c.days;
        empty->StundenProTag = c.periods;
        testing_support::TempDir dir;
        const fs::path file = dir / "leer.BAL";
        ASSERT_TRUE(WritePlanTextFile(*empty, file));
        const PlanReadResult r = ReadPlanTextResult(*plan, testing_support::readFile(file));
        EXPECT_TRUE(r.ok);
        EXPECT_FALSE(r.incomplete) << incompleteMessages(r);
    }
}

// The writer ends every file with its AV, PKS and PRS tables, one line a day, class and room:
// wherever the file is cut, at a line end or inside a line, something of them is missing.
// The line ends are shared out over several cases, every eighth to one, so that they can run
// side by side.
constexpr std::size_t kCutShares = 8;

class PlanFileCutAtLineEnds : public PlanFileCutShort, public testing::WithParamInterface<std::size_t> {};

TEST_P(PlanFileCutAtLineEnds, EveryCutAtALineEndIsIncomplete)
{
    std::vector<std::size_t> lineEnds;
    for (std::size_t at = example.find("\r\n"); at != std::string::npos; at = example.find("\r\n", at + 2))
        lineEnds.push_back(at + 2);
    ASSERT_EQ(lineEnds.back(), example.size()) << "the example ends with a line end";
    lineEnds.pop_back();
    ASSERT_GT(lineEnds.size(), 1800u);
    std::vector<std::size_t> missed;
    bool incomplete = false;
    for (std::size_t i = GetParam(); i < lineEnds.size(); i += kCutShares) {
        ASSERT_TRUE(ReadPlanText(*plan, std::string_view(example).substr(0, lineEnds[i]), nullptr, &incomplete));
        if (!incomplete)
            missed.push_back(i + 1);
    }
    EXPECT_TRUE(missed.empty()) << missed.size() << " cuts read as whole, the first after line " << missed.front();
}

INSTANTIATE_TEST_SUITE_P(Shares, PlanFileCutAtLineEnds, testing::Range<std::size_t>(0, kCutShares));

TEST_F(PlanFileCutShort, ACutInsideALineIsIncompleteAndTheWholeFileIsNot)
{
    std::vector<std::size_t> missed;
    bool incomplete = false;
    // Points spread over the whole file; a cut between CR and LF is one of them.
    std::vector<std::size_t> sizes{example.size() - 1, example.find("\r\n\"U1\"") + 1};
    for (std::size_t size = 60; size < example.size(); size += 1009)
        sizes.push_back(size);
    for (const std::size_t size : sizes) {
        ASSERT_TRUE(ReadPlanText(*plan, std::string_view(example).substr(0, size), nullptr, &incomplete)) << size;
        if (!incomplete && example.compare(size - 2, 2, "\r\n") != 0)
            missed.push_back(size);
    }
    EXPECT_TRUE(missed.empty()) << missed.size() << " cuts read as whole, the first at byte " << missed.front();

    ASSERT_TRUE(ReadPlanText(*plan, example, nullptr, &incomplete));
    EXPECT_FALSE(incomplete);
}

// A whole file whose lines end in CR LF, a few in LF or CR alone (edited by hand, copied
// through another system), is whole: only a line end lost at the very end is a cut.
TEST_F(PlanFileCutShort, AWholeFileWithMixedLineEndsIsWhole)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < example.size();) {
        const std::size_t end = example.find("\r\n", at);
        lines.push_back(example.substr(at, end - at));
        at = end + 2;
    }
    auto joined = [&](std::initializer_list<std::size_t> lfLines, std::size_t crLine) {
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const bool lf = std::find(lfLines.begin(), lfLines.end(), i + 1) != lfLines.end();
            text += lines[i] + (lf ? "\n" : i + 1 == crLine ? "\r" : "\r\n");
        }
        return text;
    };
    const std::size_t last = lines.size();
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a few lines end in LF", joined({172, 500, 1201}, 0)},
        {"the header and the last line end in LF", joined({1, 172, last}, 0)},
        {"the last line ends in LF", joined({last}, 0)},
        {"a line in the middle ends in CR", joined({172}, 900)},
    };
    const PlanReadResult whole = ReadPlanTextResult(*plan, example);
    const std::uint16_t placed = plan->Einheiten[1]->Verplant;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PlanReadResult r = ReadPlanTextResult(*plan, c.text);
        EXPECT_TRUE(r.ok);
        EXPECT_FALSE(r.incomplete);
        EXPECT_EQ(r.messages, whole.messages);
        EXPECT_EQ(plan->EinheitenZahl, 604);
        EXPECT_EQ(plan->Einheiten[1]->Verplant, placed);
    }
}

// A file the writer wrote is whole, also for a new plan without classes and rooms.
TEST_F(PlanFileCutShort, EveryFileTheWriterWritesIsWhole)
{
    auto written = std::make_unique<tdaten2>();
    auto roundTrip = [&](const char* name) {
        SCOPED_TRACE(name);
        const PlanReadResult r = ReadPlanTextResult(*plan, BuildPlanText(*written, PlanFileSettings{}));
        EXPECT_TRUE(r.ok);
        EXPECT_FALSE(r.incomplete) << testing::PrintToString(r.messages);
    };
    ASSERT_TRUE(ReadPlanText(*written, example, nullptr));
    roundTrip("the example");
    FreePlanData(*written);
    roundTrip("a new plan");
}

TEST_F(PlanFileCutShort, ThePlacedLessonsOfUnitsTheFileLacksAreReported)
{
    // A unit line lost from the middle of the file: its placements name what was never defined.
    const std::size_t from = lineStart("U1");
    const std::size_t to = example.find("\r\n", from) + 2;
    const std::string unit = example.substr(from, to - from);
    std::string damaged = example;
    damaged.erase(from, to - from);
    const PlanReadResult r = ReadPlanTextResult(*plan, damaged);
    EXPECT_TRUE(r.incomplete);
    EXPECT_NE(incompleteMessages(r).find("verplant die Unterrichtseinheit"), std::string::npos) << unit;
}

TEST_F(PlanFileCutShort, TheFlagComesWithTheLoadedFileAndItsMessages)
{
    testing_support::TempDir dir;
    const fs::path whole = dir / "ganz.BAL";
    const fs::path cut = dir / "kurz.BAL";
    testing_support::writeFile(whole, example);
    testing_support::writeFile(cut, example.substr(0, 50000));
    const PlanReadResult good = ReadPlanFileResult(*plan, whole);
    EXPECT_TRUE(good.ok);
    EXPECT_FALSE(good.incomplete);
    const PlanReadResult bad = ReadPlanFileResult(*plan, cut);
    EXPECT_TRUE(bad.ok);
    EXPECT_TRUE(bad.incomplete);
    ASSERT_FALSE(bad.messages.empty());
    EXPECT_EQ(bad.messages.back().rfind(kIncomplete, 0), 0u) << bad.messages.back();
    std::vector<std::string> messages;
    EXPECT_TRUE(ReadPlanFile(*plan, cut, &messages));
    EXPECT_EQ(messages, bad.messages) << "the same messages reach the load dialog";
}

} // namespace
} // namespace planfile_tests
