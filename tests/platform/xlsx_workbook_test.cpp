// Workbooks of a grid, read back from the sheet's XML inside the written file.
#include "platform/xlsx_workbook.h"

#include "support/failing_file_steps.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

using namespace platform;

namespace {

// One member of the zip file as text, through the unzip tool.
std::string zipMember(const std::filesystem::path& zip, const std::string& member)
{
    const std::string command = "unzip -p '" + zip.string() + "' " + member;
    // The pointer closes the pipe on leaving the function. If popen fails it holds null, pclose is
    // not called and the result is an empty string.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 4096> buffer{};
    // One read returns at most 4095 characters and may end inside a long XML line; appending the
    // pieces joins them again.
    while (pipe && std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get()))
        out += buffer.data();
    return out;
}

// Three columns by two rows, the first row fixed. The column comes first in resize, setCell and
// cells alike.
GridSnapshot sample()
{
    GridSnapshot g;
    g.resize(3, 2);
    g.fixedRows = 1;
    // The first letters stand here as this source file encodes them; the loop at the end swaps in
    // the single byte 0xFC, so that the tests can see it arrive as UTF-8.
    g.setCell(0, 0, "Kürzel");
    g.setCell(1, 0, "Nummer");
    g.setCell(2, 0, "Stunden");
    g.setCell(0, 1, "007");
    g.setCell(1, 1, "12");
    g.setCell(2, 1, "3,5");
    for (auto& column : g.cells)
        for (auto& cell : column)
            if (cell == "Kürzel")
                cell = "K\xFCrzel";
    return g;
}

} // namespace

TEST(XlsxWorkbook, CellNamesFollowTheA1Notation)
{
    struct Case {
        int row, column;
        const char* name;
    };
    // The letters have no zero: Z is 26, so 27 = 1 * 26 + 1 gives AA and 53 = 2 * 26 + 1 gives BA.
    // 702 = 26 * 26 + 26 is the last name of two letters, 703 the first of three.
    for (const Case& c : {Case{1, 1, "A1"}, Case{1, 26, "Z1"}, Case{2, 27, "AA2"}, Case{5, 28, "AB5"},
                          Case{1, 53, "BA1"}, Case{3, 702, "ZZ3"}, Case{1, 703, "AAA1"}})
        EXPECT_EQ(ExcelCellName(c.row, c.column), c.name) << c.row << "," << c.column;
}

TEST(XlsxWorkbook, SheetHoldsEveryCellAsTextExactlyAsTyped)
{
    testing_support::TempDir dir;
    const auto file = dir / "liste.xlsx";
    const FileResult r = WriteGridWorkbook(sample(), "Lehrer", file);
    ASSERT_TRUE(r.ok) << r.error;

    const std::string sheet = zipMember(file, "xl/worksheets/sheet1.xml");
    const std::string strings = zipMember(file, "xl/sharedStrings.xml");
    const std::string book = zipMember(file, "xl/workbook.xml");
    EXPECT_NE(sheet.find("<dimension ref=\"A1:C2\"/>"), std::string::npos) << sheet;
    // Every text goes to the shared strings, in UTF-8, numbers and codes as typed.
    for (const char* text : {"Kürzel", "Nummer", "Stunden", "<t>007</t>", "<t>12</t>", "<t>3,5</t>"})
        EXPECT_NE(strings.find(text), std::string::npos) << text << "\n" << strings;
    for (const char* name : {"A1", "B1", "C1", "A2", "B2", "C2"}) {
        const std::size_t at = sheet.find(std::string("<c r=\"") + name + "\"");
        ASSERT_NE(at, std::string::npos) << name << "\n" << sheet;
        // The piece ends at this cell's own closing tag, so a text mark on a neighbouring cell
        // cannot satisfy the check.
        const std::string cell = sheet.substr(at, sheet.find("</c>", at) - at);
        EXPECT_NE(cell.find("t=\"s\""), std::string::npos) << "not a text: " << cell;
    }
    // The decimal comma must not turn the typed 3,5 into the number 3.5.
    EXPECT_EQ(sheet.find("<v>3.5</v>"), std::string::npos) << sheet;
    EXPECT_NE(book.find("name=\"Lehrer\""), std::string::npos) << book;
    // The cells carry the text number format and every cell a thin frame.
    const std::string styles = zipMember(file, "xl/styles.xml");
    EXPECT_NE(styles.find("formatCode=\"@\""), std::string::npos) << styles;
    EXPECT_NE(styles.find("<left style=\"thin\">"), std::string::npos) << styles;
}

TEST(XlsxWorkbook, ColouredCellsKeepTheirColours)
{
    GridSnapshot g = sample();
    // The colour tables are indexed column first like the cells: 3 columns of 2 rows, black on
    // white until single cells are changed below.
    g.textColours.assign(3, std::vector<std::uint32_t>(2, 0));
    g.backgrounds.assign(3, std::vector<std::uint32_t>(2, 0xFFFFFF));
    // This grey reads the same in either byte order, so only the two colours below can show a swap
    // of red and blue.
    g.backgrounds[0][0] = 0xC0C0C0;
    g.textColours[1][1] = 0x0000FF; // red in 0x00BBGGRR
    g.backgrounds[2][1] = 0xFF8000; // a blue, BGR
    testing_support::TempDir dir;
    const auto file = dir / "farbig.xlsx";
    ASSERT_TRUE(WriteGridWorkbook(g, "Plan", file).ok);
    const std::string styles = zipMember(file, "xl/styles.xml");
    // The file holds alpha, red, green, blue: 0x0000FF becomes FFFF0000, and 0xFF8000 with blue
    // FF, green 80 and red 00 becomes FF0080FF.
    EXPECT_NE(styles.find("FFC0C0C0"), std::string::npos) << styles;
    EXPECT_NE(styles.find("FFFF0000"), std::string::npos) << styles;
    EXPECT_NE(styles.find("FF0080FF"), std::string::npos) << styles;
}

TEST(XlsxWorkbook, UnsafeSheetNamesAreMadeValid)
{
    testing_support::TempDir dir;
    const auto file = dir / "n.xlsx";
    ASSERT_TRUE(WriteGridWorkbook(sample(), "a/b:c*d?[e]mit einem sehr langen Namen dahinter", file).ok);
    const std::string book = zipMember(file, "xl/workbook.xml");
    // The characters / : * ? [ ] each become an underscore, and the name is cut to the 31
    // characters Excel allows, which drops the n of "langen".
    EXPECT_NE(book.find("name=\"a_b_c_d__e_mit einem sehr lange\""), std::string::npos) << book;
}

TEST(XlsxWorkbook, WriteErrorsAreReportedInGermanAndLeaveTheOldFile)
{
    testing_support::TempDir dir;
    {
        const FileResult r = WriteGridWorkbook(sample(), "x", dir / "fehlt" / "a.xlsx");
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
    }
    const auto file = dir / "alt.xlsx";
    testing_support::writeFile(file, "alt");
    {
        testing_support::FailingFileSteps failing(0);
        const FileResult r = WriteGridWorkbook(sample(), "x", file);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "Kein Platz mehr");
    }
    EXPECT_EQ(testing_support::readFile(file), "alt");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    // Only alt.xlsx may remain: neither failed write may leave a temporary file behind or create
    // the folder fehlt.
    EXPECT_EQ(entries, 1u);
}
