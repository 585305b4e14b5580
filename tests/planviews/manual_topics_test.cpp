// Every manual topic the programs' windows open is a page of the manual the build ships beside
// the program, and an anchor named with it is on that page; so is every link between the pages.
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string ReadWhole(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The manual of the timetable planner holds the "k_" pages, the substitution planner's the "v_".
fs::path ManualFolderOf(const std::string& page)
{
    const fs::path source(testing_support::sourceDir());
    return page.rfind("v_", 0) == 0 ? source / "apps" / "dremola2" / "handbuch" / "dremola"
                                    : source / "apps" / "korva2" / "handbuch" / "korva";
}

// Where the page or the anchor is missing, "" when both are there.
std::string CheckTopic(const std::string& topic)
{
    const std::string page = topic.substr(0, topic.find('#'));
    const fs::path file = ManualFolderOf(page) / page;
    if (!fs::is_regular_file(file))
        return "no page " + file.string();
    if (topic.find('#') == std::string::npos)
        return {};
    const std::string anchor = topic.substr(topic.find('#') + 1);
    const std::string text = ReadWhole(file);
    for (const char* attribute : {"id=\"", "name=\""})
        if (text.find(attribute + anchor + "\"") != std::string::npos)
            return {};
    return "no anchor \"" + anchor + "\" on " + page;
}

// Topic name -> the source files that name it.
std::map<std::string, std::set<std::string>> TopicsInSources()
{
    static const std::regex topic("\"([kv]_[A-Za-z0-9_]+\\.html(#[A-Za-z0-9_-]+)?)\"");
    std::map<std::string, std::set<std::string>> topics;
    const fs::path source(testing_support::sourceDir());
    for (const char* folder : {"src", "apps"})
        for (const auto& entry : fs::recursive_directory_iterator(source / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            const std::string text = ReadWhole(entry.path());
            for (std::sregex_iterator m(text.begin(), text.end(), topic), end; m != end; ++m)
                topics[(*m)[1].str()].insert(fs::relative(entry.path(), source).string());
        }
    return topics;
}

} // namespace

TEST(ManualTopics, EveryTopicOfBothProgramsIsAShippedPageWithItsAnchor)
{
    const auto topics = TopicsInSources();
    // Both programs' windows name their pages; far fewer would mean the search missed them.
    std::size_t korva = 0, dremola = 0;
    for (const auto& [name, files] : topics)
        ++(name[0] == 'k' ? korva : dremola);
    EXPECT_GT(korva, 100u);
    EXPECT_GT(dremola, 30u);
    for (const auto& [name, files] : topics) {
        const std::string fault = CheckTopic(name);
        EXPECT_EQ(fault, "") << name << " named in " << *files.begin();
    }
}

TEST(ManualTopics, EveryLinkBetweenThePagesFindsItsPageAndAnchor)
{
    static const std::regex link("href=\"([kv]_[A-Za-z0-9_]+\\.html(#[A-Za-z0-9_-]+)?)\"");
    for (const char* page : {"k_startseite.html", "v_startseite.html"}) {
        for (const auto& entry : fs::directory_iterator(ManualFolderOf(page))) {
            if (entry.path().extension() != ".html")
                continue;
            const std::string text = ReadWhole(entry.path());
            for (std::sregex_iterator m(text.begin(), text.end(), link), end; m != end; ++m)
                EXPECT_EQ(CheckTopic((*m)[1].str()), "") << "linked from " << entry.path().filename().string();
        }
    }
}
