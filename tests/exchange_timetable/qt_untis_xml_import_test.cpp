// A school's XML export read as the window reads it, through the document reader. The fixture
// has the export's shape (a default namespace on <document>, sections the readers pass over, a
// time grid that starts at 7:50) and the lessons that went wrong with real exports.

#include "exchange_admin/qt_xml_loader.h"
#include "exchange_timetable/untis_import.h"
#include "plandata/entity_kinds.h"
#include "plandata/kn_basis.h"
#include "plandata/tdaten2.h"
#include "planfile/plan_loading.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace korva;
using namespace korva::exchange;
using testing_support::ScriptedDialogs;
using testing_support::TempDir;

namespace {

std::string exportFile() { return testing_support::fixturesDir() + "/exchange_timetable/untis_export.xml"; }

std::string protocolText(const std::vector<std::string>& protocol)
{
    std::string text;
    for (const std::string& line : protocol)
        text += line + "\n";
    return text;
}

struct ImportedExport : ::testing::Test {
    ScriptedDialogs dialogs;
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    std::vector<std::string> protocol;

    void SetUp() override
    {
        UntisImport im;
        im.xmlLoader = LoadXmlDocument;
        ASSERT_TRUE(im.run(*plan, exportFile(), &protocol, kUntisFormatXml, true, false)) << protocolText(protocol);
    }

    std::uint16_t unitOf(const char* teacher, const char* subject, const char* klasse) const
    {
        const auto t = FindEntityByShortName(*plan, EntityKind::Teachers, teacher);
        const auto s = FindEntityByShortName(*plan, EntityKind::Subjects, subject);
        const auto k = FindEntityByShortName(*plan, EntityKind::Classes, klasse);
        return t && s && k ? FindNextLessonUnit(*plan, t, k, s, 1) : 0;
    }
    bool said(const std::string& line) const { return std::find(protocol.begin(), protocol.end(), line) != protocol.end(); }
};

// The plan's main grid has the file's times, and a plan file written from it reads back to
// the minute.
TEST_F(ImportedExport, TimeGridOfTheFileIsThePlansTimeGridAndSurvivesThePlanFile)
{
    const std::vector<std::string> file = {"7:50-8:35", "8:45-9:30", "9:50-10:35", "11:00-11:45", "11:45-12:30"};
    const auto periodTimes = [](const tdaten2& p) {
        std::vector<std::string> t;
        for (std::size_t n = 1; n <= p.StundenProTag; ++n)
            t.push_back(FormatClockTime(p.Stunden[n].Beginn) + "-" + FormatClockTime(p.Stunden[n].Ende));
        return t;
    };
    const auto gridTimes = [](const tdaten2& p, std::size_t day) {
        std::vector<std::string> t;
        for (std::size_t n = 1; n <= p.StundenProTag; ++n) {
            const TZeitrasterSlot& s = p.timeGrid(0)->Slots[p.slotAt(day, n)];
            t.push_back(FormatClockTime(s.Beginn) + "-" + FormatClockTime(s.Ende));
        }
        return t;
    };
    ASSERT_EQ(plan->TageZahl, 3);
    ASSERT_NE(plan->timeGrid(0), nullptr);
    EXPECT_EQ(periodTimes(*plan), file);
    for (std::size_t d = 1; d <= plan->TageZahl; ++d) {
        EXPECT_EQ(gridTimes(*plan, d), file) << "day " << d;
        EXPECT_EQ(plan->timeGrid(0)->Pausen[d], plan->Tage[d].Pausen);
    }

    TempDir dir;
    const auto path = dir / "import.BAL";
    ASSERT_TRUE(SavePlanFile(*plan, path));
    auto reread = std::make_unique<tdaten2>();
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanFile(*reread, path, &messages));
    EXPECT_TRUE(messages.empty()) << testing::PrintToString(messages);
    EXPECT_EQ(periodTimes(*reread), file);
    for (std::size_t d = 1; d <= reread->TageZahl; ++d)
        EXPECT_EQ(gridTimes(*reread, d), file) << "day " << d;
}

} // namespace
