// The teaching-load matrix written as a workbook and read back from the sheet's XML.
#include "distribution_fixture.h"

#include "distribution/teacher_data_page_model.h"
#include "distribution/teaching_load_export.h"
#include "distribution/teaching_load_grid_model.h"
#include "plandata/entity_kinds.h"
#include "plandata/hour_counts.h"
#include "support/temp_dir.h"

#include <array>
#include <cstdio>
#include <memory>

namespace distribution_testing {
namespace {

// Runs unzip as a child process and collects what it prints, so the tool must be installed. If the
// pipe cannot be opened or unzip prints nothing, the text is empty and the searches in it fail.
// Appending by C string stops at a null byte, so this suits the XML members but not binary ones.
std::string zipMember(const std::filesystem::path& zip, const std::string& member)
{
    const std::string command = "unzip -p '" + zip.string() + "' " + member;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 4096> buffer{};
    while (pipe && std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get()))
        out += buffer.data();
    return out;
}

class TeachingLoadExport : public DistributionTest {
protected:
    void SetUp() override
    {
        DistributionTest::SetUp();
        // A teacher whose short name looks like a number must stay text.
        f.unit(f.teacher("007"), f.klasse("7a", 7), f.subject("M"), 1);
        plan().subject(FindEntityByShortName(plan(), EntityKind::Subjects, "Sp"))->Farbe = 0x0000FF; // red
        // Blocks in the matrix are as wide as the teacher's hours for a unit, so these are set to
        // the weekly hours here. The recount follows once units and targets are final, and the
        // grid is loaded last, from the finished plan.
        for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
            unit(u).LehrerDeputat = unit(u).Wochenstunden;
        for (std::size_t t = 1; t <= plan().LehrerZahl; ++t)
            plan().teacher(t)->SollStunden = 4;
        RecountAllHours(plan());
        TAuswahlMenge all;
        FillSet(all);
        grid.Einheitenmenge = all;
        grid.LoadTeachers(plan(), all, 20);
        grid.RefreshAllRows();
    }
    TDepuGridModel grid;
};

TEST_F(TeachingLoadExport, SheetHoldsHeadersFiguresAndOneMergedBlockPerUnit)
{
    const platform::GridSnapshot sheet = TeachingLoadSheet(grid);
    ASSERT_EQ(sheet.rows, grid.Zeilenzahl() + 1);
    EXPECT_EQ(sheet.cell(0, 0), "Lehrkraft");
    EXPECT_EQ(sheet.cell(1, 0), "Soll");
    EXPECT_EQ(sheet.cell(5, 0), "1");
    const int rowA = grid.FindTeacherRow(1);
    EXPECT_EQ(sheet.cell(0, rowA), "A");
    // Hour h sits in column h + 4. A has three hours and a target of 4: columns 5 to 7 are the
    // block, 8 is free and 9 is already XX.
    EXPECT_EQ(sheet.cell(5, rowA), grid.BlockLabel(5, rowA));
    EXPECT_EQ(sheet.cell(8, rowA), "") << "a free hour";
    EXPECT_EQ(sheet.cell(9, rowA), "XX") << "cells beyond the target";
    EXPECT_EQ(sheet.backgrounds[5][static_cast<std::size_t>(rowA)], kExportCream) << "a subject without colour";
    const int rowE = grid.FindTeacherRow(5);
    // Farbe reaches the sheet unchanged, and column 6 shows that E's second hour is coloured too,
    // not just the first cell of the block.
    EXPECT_EQ(sheet.backgrounds[6][static_cast<std::size_t>(rowE)], 0x0000FFu);
    const int row007 = grid.FindTeacherRow(7);
    bool mergedA = false;
    for (const auto& m : sheet.merges) {
        EXPECT_NE(m.row, row007) << "a block of one hour is no range";
        mergedA = mergedA || (m.row == rowA && m.firstColumn == 5 && m.lastColumn == 7);
    }
    EXPECT_TRUE(mergedA);
}

TEST_F(TeachingLoadExport, WorkbookReadBackHoldsTheRowsOfTheMatrix)
{
    testing_support::TempDir dir;
    const auto file = dir / "Deputat.xlsx";
    ASSERT_TRUE(ExportTeachingLoadWorkbook(grid, file));
    const std::string xml = zipMember(file, "xl/worksheets/sheet1.xml");
    const std::string strings = zipMember(file, "xl/sharedStrings.xml");
    const std::string book = zipMember(file, "xl/workbook.xml");
    EXPECT_NE(book.find("name=\"UV\""), std::string::npos);
    // Searching with the angle brackets matches a whole shared string; 007 found this way was
    // stored as text and kept its zeros.
    for (const char* text : {"Lehrkraft", "Soll", "Klassenleitung", "007", "7a M", "XX"})
        EXPECT_NE(strings.find(std::string(">") + text + "<"), std::string::npos) << text;
    // Teacher A is row 2: his target 4 is a text as typed, his three hours one merged cell F2:H2.
    const int rowA = grid.FindTeacherRow(1) + 1;
    // Sheet rows count from 1 and the header takes the first, so grid row 1 is sheet row 2. Grid
    // column 1 is B, and columns 5 to 7 are F to H.
    const std::string soll = "r=\"B" + std::to_string(rowA) + "\"";
    const std::size_t at = xml.find(soll);
    ASSERT_NE(at, std::string::npos);
    // Cuts out just this cell, so that the mark of a shared string, t="s", is not found in a
    // neighbour instead.
    const std::string cell = xml.substr(at, xml.find("</c>", at) - at);
    EXPECT_NE(cell.find("t=\"s\""), std::string::npos) << cell;
    EXPECT_NE(strings.find("<t>4</t>"), std::string::npos) << strings;
    const std::string merge = "ref=\"F" + std::to_string(rowA) + ":H" + std::to_string(rowA) + "\"";
    EXPECT_NE(xml.find(merge), std::string::npos) << merge;

    EXPECT_FALSE(ExportTeachingLoadWorkbook(grid, dir / "fehlt" / "x.xlsx")) << "a folder that does not exist";
    // A failed export must not create the folder either.
    EXPECT_FALSE(std::filesystem::exists(dir / "fehlt"));
}

TEST_F(TeachingLoadExport, TeacherDataWorkbookHoldsOneRowPerTeacher)
{
    testing_support::TempDir dir;
    TeacherDataPageModel data(plan());
    const platform::GridSnapshot sheet = TeacherDataSheet(data, plan().LehrerZahl);
    ASSERT_EQ(sheet.rows, static_cast<int>(plan().LehrerZahl) + 1);
    EXPECT_EQ(sheet.cell(0, 0), "Lehrkraft");
    EXPECT_EQ(sheet.cell(3, 0), "SollWS");
    // The 4 is the SollStunden that SetUp gave each teacher, read here in the seventh row under
    // the header.
    EXPECT_EQ(sheet.cell(3, 7), "4");
    const auto file = dir / "UPZ.xlsx";
    ASSERT_TRUE(ExportTeacherDataWorkbook(data, plan().LehrerZahl, file));
    EXPECT_NE(zipMember(file, "xl/workbook.xml").find("name=\"UPZ\""), std::string::npos);
    const std::string strings = zipMember(file, "xl/sharedStrings.xml");
    for (const char* text : {"Lehrkraft", "SollWS", "UPZ", "DIFF"})
        EXPECT_NE(strings.find(std::string(">") + text + "<"), std::string::npos) << text;
}

} // namespace
} // namespace distribution_testing
