#pragma once
// What both programs' print-menu tests read back from the files they print: the text of a PDF
// (pdftotext), its page size, a picture of its first page for a person to look at, and the
// files an HTML page links.

#include <filesystem>
#include <string>
#include <vector>

class QWidget;

namespace print_menu_tests {

// Opens dremola2's print submenu of the output (`druckmenuN`) as a click would and runs the
// entry of that caption; false when the menu or the entry is missing.
bool RunDayPrintEntry(QWidget* window, int output, const std::string& caption);

struct PdfFacts {
    int pages = 0;
    double width = 0, height = 0; // of the first page, in points
    std::string text;             // of every page, laid out as on paper
    std::vector<std::string> pageTexts;
};

// pdfinfo and pdftotext on the file; zero pages when it is missing or unreadable.
PdfFacts ReadPdf(const std::filesystem::path& pdf);

// The first page as `<name>.png` in the build folder's "druck" folder; false when it failed.
bool SaveFirstPagePicture(const std::filesystem::path& pdf, const std::string& name);
// The folder the pictures go to.
std::filesystem::path PictureFolder();

// The href and src targets of an HTML text that are not absolute addresses or anchors.
std::vector<std::string> LinkedFiles(const std::string& html);

} // namespace print_menu_tests
