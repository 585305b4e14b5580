/*
 * Pins down how a manual address is made from a program number, a base address and a topic, and
 * which bases yield no address. A table of cases covers building and refusing in one loop, with an
 * empty optional standing for refusal. A second test takes the default address from a program
 * folder set for the test and puts it through the base check.
 */
#include "planviews/manual_window_logic.h"

#include "platform/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace korva;
using namespace testing_support;

TEST(Manual, TheAddressIsTheBaseTheProgramsStartPageAndTheEncodedTopic)
{
    // Program 1 leads to korva and 2 to dremola, while 3 has no start page and gives nullopt. An
    // empty topic drops the question mark too. In the topic, '#' stays as it is but blank, '&',
    // '=', quotes and angle brackets are escaped, and the single byte FC becomes the UTF-8 pair
    // %C3%BC.
    struct Case {
        int program;
        std::string base, topic;
        std::optional<std::string> address;
    } cases[] = {
        {1, "https://hilfe.example.org", "k_einzelplan.html",
         "https://hilfe.example.org/handbuch/korva/korva.html?k_einzelplan.html"},
        {2, "http://intranet:8080/schule/", "", "http://intranet:8080/schule/handbuch/dremola/dremola.html"},
        {1, "https://hilfe.example.org", "k_fenster.html#mehrfach",
         "https://hilfe.example.org/handbuch/korva/korva.html?k_fenster.html#mehrfach"},
        {1, "https://h.example", "a b&c=\"<x>\"\xFC", "https://h.example/handbuch/korva/korva.html?a%20b%26c%3D%22%3Cx%3E%22%C3%BC"},
        {1, "file:///opt/korva", "k_x.html", "file:///opt/korva/handbuch/korva/korva.html?k_x.html"},
        {3, "https://hilfe.example.org", "x", std::nullopt},
        // Refused bases: other schemes, user names, queries, blanks, remote or climbing file paths.
        {1, "javascript:alert(1)", "", std::nullopt},
        {1, "ftp://hilfe.example.org", "", std::nullopt},
        {1, "https://user@hilfe.example.org", "", std::nullopt},
        {1, "https://hilfe.example.org/?x=1", "", std::nullopt},
        {1, "https://hilfe example.org", "", std::nullopt},
        {1, "https://", "", std::nullopt},
        {1, "file://server/share", "", std::nullopt},
        {1, "file:///opt/../etc", "", std::nullopt},
        {1, "C:\\Programme\\korva", "", std::nullopt},
        {1, "\"https://x.example\" --flag", "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildManualAddress(c.program, c.base, c.topic), c.address) << c.base << " " << c.topic;
}

TEST(Manual, TheDefaultAddressIsTheProgramFolder)
{
    TempDir dir;
    // The blank in the folder name makes the escaping visible in the address.
    platform::setProgramFolderForTests(dir.path() / "mit Leerzeichen");
    const std::string address = DefaultManualAddress();
    // The folder override is program-wide, so it is cleared before the checks run.
    platform::setProgramFolderForTests({});
    EXPECT_EQ(address.rfind("file:///", 0), 0u) << address;
    EXPECT_NE(address.find("mit%20Leerzeichen"), std::string::npos) << address;
    EXPECT_TRUE(CheckManualBaseAddress(address)) << address;
}
