// Plan files as editors and other programs save them: UTF-8 with or without its mark is read
// with its umlauts, and every file that is no plan's text is refused with its cause.
#include "plan_builder.h"
#include "plan_compare.h"
#include "planfile_test_support.h"

#include "planfile/plan_loading.h"
#include "planfile/plan_text_format.h"
#include "planfile/plan_text_writer.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "platform/cp1252.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <memory>

namespace planfile_tests {
namespace {

using namespace korva;
namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

class PlanTextEncodingTest : public PlanFileTest {
protected:
    // Both switches sit in the shared program state, so they are set before any file is saved,
    // whatever they held before. The first test looks for a name in the saved bytes and compares
    // whole files byte by byte.
    PlanTextEncodingTest()
    {
        programState().Settings.Crypt = false;
        programState().Settings.CryptS = false;
    }
    // This body runs before dir and the base class are destroyed, so the undo ring is released
    // first.
    ~PlanTextEncodingTest() override { FreeUndoRing(); }
    TempDir dir;
};

TEST_F(PlanTextEncodingTest, AUtf8PlanWithOrWithoutItsMarkIsReadWithItsUmlautsAndSavedAsTheSamePlan)
{
    auto original = std::make_unique<tdaten2>();
    BuildFullPlan(*original);
    // The passes run before the save, so the reference file and the later comparison both start
    // from the plan as the passes leave it.
    RunPlanLoadPasses(*original);
    const fs::path ansi = dir / "Schule.BAL";
    ASSERT_TRUE(SavePlanFile(*original, ansi, false));
    const std::string ansiBytes = readFile(ansi);
    // Guards the sample itself: without an umlaut in the file the conversion would change nothing
    // and the test would prove nothing. The one byte FC found here must become the two bytes C3 BC
    // below.
    ASSERT_NE(ansiBytes.find("M\xFCller"), std::string::npos);
    const std::string utf8 = platform::cp1252::toUtf8(ansiBytes);
    ASSERT_NE(utf8.find("M\xC3\xBCller"), std::string::npos);

    for (const std::string& bytes : {utf8, std::string(platform::cp1252::kUtf8Bom) + utf8}) {
        SCOPED_TRACE(bytes.starts_with(platform::cp1252::kUtf8Bom) ? "with the mark" : "without the mark");
        const fs::path file = dir / "Editor.BAL";
        writeFile(file, bytes);
        auto loaded = std::make_unique<tdaten2>();
        const PlanReadResult read = ReadPlanFileResult(*loaded, file);
        ASSERT_TRUE(read.ok) << read.refusal;
        EXPECT_TRUE(read.messages.empty()) << testing::PrintToString(read.messages);
        EXPECT_EQ(DescribePlanDifferences(*original, *loaded), "");
        const fs::path saved = dir / "Wieder.BAL";
        ASSERT_TRUE(SavePlanFile(*loaded, saved, false));
        // Compared inside EXPECT_TRUE, so a failure prints this sentence and not two whole files.
        EXPECT_TRUE(readFile(saved) == ansiBytes) << "saved with one byte per umlaut, as the planner writes";
    }
}

TEST_F(PlanTextEncodingTest, UtfEightCharactersWithoutAWindows1252ByteAreCountedInTheMessages)
{
    // The title holds three characters outside ASCII. C5 81 and C5 BA have no Windows-1252 byte,
    // while C3 B3 has one (F3), hence a count of 2; the question mark already in the title is not
    // counted. The literal is split before the d because d is a hex digit and would be read as
    // part of the escape.
    const std::string text = std::string(kPlanFileHeader) + "2000 ---------- \r\n"
                                                            "\"W\",,\"Titel \xC5\x81\xC3\xB3" "d\xC5\xBA ?\"\r\n";
    auto plan = std::make_unique<tdaten2>();
    const PlanReadResult read = ReadPlanTextResult(*plan, text);
    ASSERT_TRUE(read.ok) << read.refusal;
    EXPECT_TRUE(HasMessage(read.messages, "Die Datei ist in UTF-8 gespeichert: 2 Zeichen ohne Entsprechung in "
                                          "Windows-1252 wurden als \"?\" gelesen."))
        << testing::PrintToString(read.messages);
}

TEST_F(PlanTextEncodingTest, AFileThatIsNoPlanTextIsRefusedWithItsCause)
{
    const std::string header = std::string(kPlanFileHeader) + "2000 ---------- \r\n";
    std::string utf16;
    // A zero byte after each character gives the little-endian form.
    for (char c : header) {
        utf16 += c;
        utf16 += '\0';
    }
    std::string nulInHeader = header;
    // Index 11 counts from zero and the message counts from one, so it must name position 12.
    nulInHeader[11] = '\0';
    struct Case {
        const char* name;
        std::string bytes;
        std::string cause;
    };
    const std::string utf16Cause =
        "Sie ist in UTF-16 gespeichert; eine Stundenplandatei muss in Windows-1252 (ANSI) oder UTF-8 gespeichert sein";
    // The big-endian text moves the zero bytes to the front: "A0b0" becomes "0A0b", with 0 for a
    // zero byte. The brackets there matter, since a literal plus a char would be pointer
    // arithmetic and lose the leading zero byte.
    const Case cases[] = {
        {"UTF-16 with its mark", "\xFF\xFE" + utf16, utf16Cause},
        {"UTF-16 big-endian with its mark", "\xFE\xFF" + ('\0' + utf16.substr(0, utf16.size() - 1)), utf16Cause},
        {"UTF-16 without a mark", utf16, utf16Cause},
        {"a NUL in the header", nulInHeader, "Ihre erste Zeile enth\xE4lt an Stelle 12 ein Nullzeichen; sie ist keine Textdatei"},
        {"another first line", "Stundenplan\r\n" + header,
         "Ihre erste Zeile ist nicht die Kopfzeile einer Stundenplandatei (\"" + std::string(kPlanFileHeader) + "...\")"},
        {"a mark before another first line", std::string(platform::cp1252::kUtf8Bom) + "<html>\r\n",
         "Ihre erste Zeile ist nicht die Kopfzeile einer Stundenplandatei (\"" + std::string(kPlanFileHeader) + "...\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "Fremd.BAL";
        writeFile(file, c.bytes);
        auto plan = std::make_unique<tdaten2>();
        // The plan is filled first, so that a class count of 0 after the refusal shows that the
        // load emptied it.
        BuildFullPlan(*plan);
        const PlanReadResult read = ReadPlanFileResult(*plan, file);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.refusal, c.cause);
        EXPECT_EQ(plan->KlassenZahl, 0u) << "the plan is emptied as by every refused load";
    }
}

TEST_F(PlanTextEncodingTest, APlanFileTooLargeOrMissingIsRefusedWithItsCauseAndWithoutAQuestion)
{
    const fs::path large = dir / "Gross.BAL";
    // The file starts with a valid header, so only its size can cause the refusal. Growing it to
    // 100 << 20 bytes gives the 100 MB named in the message.
    writeFile(large, std::string(kPlanFileHeader) + "2000 ---------- \r\n");
    fs::resize_file(large, 100u << 20);
    struct Case {
        fs::path file;
        bool ask;
        std::string cause;
    };
    const Case cases[] = {
        {large, true, "Sie ist 100 MB gro\xDF; eine Stundenplandatei darf h\xF6" "chstens 64 MB gro\xDF sein"},
        {dir / "Fehlt.BAL", false, "Datei oder Ordner nicht gefunden"},
        {fs::path(), true, "Datei oder Ordner nicht gefunden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        // Two of the cases switch the question on, and still no dialog may appear: the cause comes
        // back in the result alone.
        programState().FileErrorQuestion = c.ask;
        auto plan = std::make_unique<tdaten2>();
        const PlanReadResult read = ReadPlanFileResult(*plan, c.file);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.refusal, c.cause);
        EXPECT_TRUE(dialogs.messages().empty()) << dialogs.transcript();
    }
}

} // namespace
} // namespace planfile_tests
