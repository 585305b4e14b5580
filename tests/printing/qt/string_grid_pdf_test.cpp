// Grids printed into PDF files, read back as text.
#include "printing/qt_string_grid_print.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace korva;

namespace {

// Runs pdftotext on one page and returns what it writes to standard output. An empty string can
// mean a page without text, a page past the end of the document or a command that did not run,
// since error output is thrown away. The path goes into single quotes for the shell, so it must
// not contain one itself.
std::string pagePdfText(const std::filesystem::path& pdf, int page)
{
    const std::string command = "pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                " '" + pdf.string() + "' - 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Builds a grid of four rows whose row 0 and column 0 are fixed. Each remaining cell names its own
// place, W2Z3 being column 2, row 3, so a text found in the PDF tells which cell was printed.
platform::GridSnapshot teachers(int columns)
{
    platform::GridSnapshot g;
    g.resize(columns, 4, 90, 22);
    g.fixedRows = 1;
    g.fixedColumns = 1;
    // Cell texts are single-byte, \xFC being ü, while the tests search for the UTF-8 form that
    // pdftotext writes.
    g.setCell(0, 0, "K\xFCrzel");
    for (int c = 1; c < columns; ++c)
        g.setCell(c, 0, "Spalte" + std::to_string(c));
    // The literal is split after \xF6 because a hex escape takes in every hex digit that follows,
    // and the d and e of "der" are such digits.
    const char* names[] = {"M\xFCller", "Schr\xF6" "der", "Ba\xDF"};
    for (int r = 1; r < 4; ++r) {
        g.setCell(0, r, names[r - 1]);
        for (int c = 1; c < columns; ++c)
            g.setCell(c, r, "W" + std::to_string(c) + "Z" + std::to_string(r));
    }
    return g;
}

} // namespace

TEST(StringGridPdf, ASmallGridPrintsOnOnePageWithItsHead)
{
    testing_support::TempDir dir;
    const auto pdf = dir / "liste.pdf";
    const platform::FileResult r = PrintStringGridToPdf(teachers(3), 0, pdf);
    ASSERT_TRUE(r.ok) << r.error;
    const std::string text = pagePdfText(pdf, 1);
    for (const char* part : {"Kürzel", "Spalte1", "Müller", "Schröder", "Baß", "W2Z3", "Seite"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    EXPECT_TRUE(pagePdfText(pdf, 2).empty());
}

TEST(StringGridPdf, AWideGridGoesOverColumnBandsNumberedByBand)
{
    testing_support::TempDir dir;
    const auto pdf = dir / "breit.pdf";
    // 12 columns of 90 px in portrait: two bands.
    ASSERT_TRUE(PrintStringGridToPdf(teachers(12), 0, pdf).ok);
    const std::string first = pagePdfText(pdf, 1);
    const std::string second = pagePdfText(pdf, 2);
    EXPECT_NE(first.find("1/1"), std::string::npos) << first;
    EXPECT_NE(first.find("Müller"), std::string::npos);
    // Column 11 is the last of the twelve, counted from 0, so its cell must be missing here and
    // turn up on the second sheet.
    EXPECT_EQ(first.find("W11Z1"), std::string::npos);
    EXPECT_NE(second.find("1/2"), std::string::npos) << second;
    EXPECT_NE(second.find("W11Z1"), std::string::npos) << second;
    EXPECT_EQ(second.find("Müller"), std::string::npos) << "fixed columns only in the first band";

    // Landscape takes more columns onto the first sheet.
    const auto wide = dir / "quer.pdf";
    ASSERT_TRUE(PrintStringGridToPdf(teachers(12), 1, wide).ok);
    EXPECT_NE(pagePdfText(wide, 1).find("W9Z1"), std::string::npos);
    EXPECT_EQ(first.find("W9Z1"), std::string::npos);
}

TEST(StringGridPdf, AFileThatCannotBeWrittenIsSaidSoInGerman)
{
    testing_support::TempDir dir;
    // The test never creates the directory "fehlt", so the file cannot be opened for writing.
    const platform::FileResult r = PrintStringGridToPdf(teachers(3), 0, dir / "fehlt" / "x.pdf");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("kann nicht geschrieben werden"), std::string::npos) << r.error;
}
