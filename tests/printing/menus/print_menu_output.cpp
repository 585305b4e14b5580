/*
 * Runs command-line PDF tools through the shell and turns their output into values a test can
 * compare. It also pulls file targets out of HTML text and triggers menu entries by caption. The
 * tools' exit codes are not looked at, so a failed run shows up as empty text, zero pages or an
 * absent picture.
 */
#include "print_menu_output.h"

#include "platform/qt_text.h"
#include "support/test_paths.h"

#include <QAction>
#include <QMenu>

#include <array>
#include <cstdio>
#include <regex>

namespace print_menu_tests {

namespace {

// Returns after pclose has waited for the command, so files it writes are complete by then. A pipe
// that cannot be opened gives an empty string.
std::string CommandOutput(const std::string& command)
{
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        std::size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            text.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return text;
}

std::string Quoted(const std::filesystem::path& file) { return "'" + file.string() + "'"; }

} // namespace

PdfFacts ReadPdf(const std::filesystem::path& pdf)
{
    PdfFacts facts;
    std::error_code ec;
    if (!std::filesystem::exists(pdf, ec))
        return facts;
    const std::string info = CommandOutput("pdfinfo " + Quoted(pdf) + " 2>/dev/null");
    std::smatch m;
    if (std::regex_search(info, m, std::regex(R"(Pages:\s+(\d+))")))
        facts.pages = std::stoi(m[1].str());
    if (std::regex_search(info, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)"))) {
        facts.width = std::stod(m[1].str());
        facts.height = std::stod(m[2].str());
    }
    facts.text = CommandOutput("pdftotext -layout -enc UTF-8 " + Quoted(pdf) + " - 2>/dev/null");
    // A form feed closes a page: "A\fB\f" gives "A" and "B", and no third entry because begin then
    // equals the size. A blank page keeps its empty string, so index i stays page i + 1.
    std::size_t begin = 0;
    for (std::size_t feed = facts.text.find('\f'); feed != std::string::npos; feed = facts.text.find('\f', begin)) {
        facts.pageTexts.push_back(facts.text.substr(begin, feed - begin));
        begin = feed + 1;
    }
    if (begin < facts.text.size())
        facts.pageTexts.push_back(facts.text.substr(begin));
    return facts;
}

std::filesystem::path PictureFolder() { return std::filesystem::path(testing_support::buildDir()) / "druck"; }

bool SaveFirstPagePicture(const std::filesystem::path& pdf, const std::string& name)
{
    std::error_code ec;
    std::filesystem::create_directories(PictureFolder(), ec);
    const std::filesystem::path stem = PictureFolder() / name;
    // A picture left from an earlier run would otherwise make the final check succeed.
    std::filesystem::remove(stem.string() + ".png", ec);
    // With -singlefile the tool adds no page number, so the result is exactly the stem plus
    // ".png".
    CommandOutput("pdftoppm -png -r 72 -f 1 -l 1 -singlefile " + Quoted(pdf) + " " + Quoted(stem) + " 2>&1");
    return std::filesystem::exists(stem.string() + ".png", ec);
}

std::vector<std::string> LinkedFiles(const std::string& html)
{
    std::vector<std::string> files;
    static const std::regex link(R"re((?:href|src)\s*=\s*"([^"]*)")re", std::regex::icase);
    for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it) {
        const std::string target = (*it)[1].str();
        if (target.empty() || target[0] == '#' || target.find("://") != std::string::npos ||
            target.rfind("mailto:", 0) == 0)
            continue;
        // Cuts the anchor: "a.html#top" becomes "a.html". Repeated targets stay in the list.
        files.push_back(target.substr(0, target.find('#')));
    }
    return files;
}

bool RunDayPrintEntry(QWidget* window, int output, const std::string& caption)
{
    auto* menu = window->findChild<QMenu*>(QStringLiteral("druckmenu%1").arg(output));
    if (!menu)
        return false;
    // The menu is not really opened, so the signal is sent by hand, before actions() is read, to
    // let connected slots prepare the entries.
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
        if (platform::fromQString(a->text()) == caption) {
            a->trigger();
            return true;
        }
    return false;
}

} // namespace print_menu_tests
