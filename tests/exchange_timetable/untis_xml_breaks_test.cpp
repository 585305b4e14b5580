// The breaks of the imported time grid: a pause of more than five and less than 45 minutes
// after a period marks a break there, on every day.
#include "exchange_timetable/untis_import.h"
#include "plandata/tdaten2.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace korva;
using namespace korva::exchange;

namespace {

// Takes its arguments by value and moves them into the element, so nested child lists can be
// written in place; attributes stay empty and are added by the caller.
XmlElement breakTestElement(std::string name, std::string text = {}, std::vector<XmlElement> children = {})
{
    XmlElement e;
    e.name = std::move(name);
    e.text = std::move(text);
    e.children = std::move(children);
    return e;
}

// Turns minutes since midnight into four digits without a colon, hours first: 450 gives "0730",
// 895 gives "1455".
std::string breakTestClock(int minutes)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d%02d", minutes / 60, minutes % 60);
    return buffer;
}

} // namespace

TEST(UntisXmlBreaks, PausesBetweenFiveAndFortyFiveMinutesMarkTheBreaks)
{
    // Periods of 45 minutes on two days; the pause after each period, in minutes.
    const std::vector<int> pauses = {5, 10, 20, 0, 45, 6, 44};
    std::vector<XmlElement> periods;
    for (int d = 1; d <= 2; ++d) {
        int start = 7 * 60 + 30;
        // Runs one period beyond the list, eight periods for seven pauses, so that the last pause
        // also has a period after it.
        for (int p = 1; p <= static_cast<int>(pauses.size()) + 1; ++p) {
            XmlElement tp = breakTestElement(
                "timeperiod", {},
                {breakTestElement("day", std::to_string(d)), breakTestElement("period", std::to_string(p)),
                 breakTestElement("starttime", breakTestClock(start)), breakTestElement("endtime", breakTestClock(start + 45))});
            tp.attributes.emplace_back("id", "TP_" + std::to_string(d) + "_" + std::to_string(p));
            periods.push_back(std::move(tp));
            // Period 1 runs from 450 to 495, and its pause of 5 starts period 2 at 500. The last
            // period has no entry in the list, so the check keeps the index within it.
            start += 45 + (p <= static_cast<int>(pauses.size()) ? pauses[static_cast<std::size_t>(p - 1)] : 0);
        }
    }
    const XmlElement document =
        breakTestElement("document", {}, {breakTestElement("timeperiods", {}, std::move(periods))});

    testing_support::TempDir dir;
    testing_support::writeFile(dir / "export.xml", "<document/>");
    auto plan = std::make_unique<tdaten2>();
    std::vector<std::string> protocol;
    UntisImport im;
    // Ignores the path and hands over a copy of the tree built above, so the periods do not come
    // from the stub on disk.
    im.xmlLoader = [&](const std::string&, XmlElement& root, std::string&) {
        root = document;
        return true;
    };
    im.run(*plan, (dir / "export.xml").string(), &protocol, kUntisFormatXml, false, false);
    ASSERT_EQ(plan->StundenProTag, 8);
    // After periods 2 (10 minutes), 3 (20), 6 (6) and 7 (44).
    const std::uint32_t expected = 1u << 2 | 1u << 3 | 1u << 6 | 1u << 7;
    // Bit p stands for the pause after period p, which makes the mask 4 + 8 + 64 + 128 = 204. The
    // limits themselves, 5 after period 1 and 45 after period 5, must leave their bits clear, as
    // must the 0 after period 4.
    EXPECT_EQ(plan->Tage[1].Pausen, expected);
    EXPECT_EQ(plan->Tage[2].Pausen, expected);
}
