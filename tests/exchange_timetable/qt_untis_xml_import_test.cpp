// A school's XML export read as the window reads it, through the document reader. The fixture
// has the export's shape (a default namespace on <document>, sections the readers pass over, a
// time grid that starts at 7:50) and the lessons that went wrong with real exports.

#include "exchange_admin/qt_xml_loader.h"
#include "exchange_timetable/untis_import.h"
#include "plandata/entity_kinds.h"
#include "plandata/basic_helpers.h"
#include "plandata/tdaten2.h"
#include "plantool/plan_tool.h"
#include "planfile/plan_loading.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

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

// What the protocol says of each lesson and what became of it.
TEST_F(ImportedExport, EveryLessonLeftOutOrCutIsNamedWithTheReason)
{
    struct Case {
        const char* what;
        const char* teacher;
        const char* subject;
        const char* klasse; // the class its unit should have; "" when none may exist
        int placed;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"unknown classes beside a declared one: taken over for the declared one",
         "KOE", "D", "13", 2,
         {"   Warnung: Zeile 56 :  Unterricht 200  Unbekannte Klasse FOT 11B. Sie wird aus dem "
          "Unterricht weggelassen; den Eintrag in UNTIS anlegen oder im Unterricht berichtigen und neu exportieren.",
          "   Warnung: Zeile 56 :  Unterricht 200  Unbekannte Klasse 11. Sie wird aus dem "
          "Unterricht weggelassen; den Eintrag in UNTIS anlegen oder im Unterricht berichtigen und neu exportieren.",
          "   Warnung: Zeile 56 :  Unterricht 200  Unbekannte Klasse 12 1. Sie wird aus dem "
          "Unterricht weggelassen; den Eintrag in UNTIS anlegen oder im Unterricht berichtigen und neu exportieren.",
          "   Warnung: Unterricht 200  Der Unterricht wird nur f\xFCr 13 \xFC" "bernommen, ohne die unbekannten Klassen FOT "
          "11B, 11, 12 1. Diese Klassen in UNTIS anlegen und neu exportieren oder sie nach dem Einlesen in den Stammdaten "
          "anlegen und dem Unterricht zuordnen."}},
        {"no declared class at all: refused and said so",
         "KOE", "TEC", "", 0,
         {"   Warnung: Zeile 64 :  Unterricht 300  Unbekannte Klasse FOS11. Sie wird aus dem "
          "Unterricht weggelassen; den Eintrag in UNTIS anlegen oder im Unterricht berichtigen und neu exportieren.",
          "   Warnung: Zeile 64 :  Unterricht 300  Unbekannte Klasse BOS12. Sie wird aus dem "
          "Unterricht weggelassen; den Eintrag in UNTIS anlegen oder im Unterricht berichtigen und neu exportieren.",
          "   Warnung: Unterricht 300  Der Unterricht wird nicht \xFC" "bernommen: keine bekannte Klasse in \"CL_FOS11 "
          "CL_BOS12\". Die genannten Eintr\xE4ge in UNTIS anlegen oder im Unterricht berichtigen und neu exportieren."}},
        {"five times for four periods: four placed, the fifth reported",
         "BRA", "M", "10A", 4,
         {"   Warnung: Unterricht 100  Zeit 3/4: der Unterricht hat mehr Zeiten als Wochenstunden (4); diese Stunde wird "
          "nicht gesetzt. In UNTIS die Stundenzahl oder die Zeiten berichtigen."}},
        {"a lesson without fault: nothing said",
         "SEI", "TEC", "10A", 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& line : c.lines)
            EXPECT_TRUE(said(line)) << line << "\n--- protocol:\n" << protocolText(protocol);
        if (*c.klasse == 0) {
            const auto t = FindEntityByShortName(*plan, EntityKind::Teachers, c.teacher);
            const auto s = FindEntityByShortName(*plan, EntityKind::Subjects, c.subject);
            ASSERT_NE(t, 0);
            for (std::uint16_t u = 1; u <= plan->EinheitenZahl; ++u)
                EXPECT_FALSE(plan->unit(u)->Lehrer == t && plan->unit(u)->Fach == s) << "unit " << u;
            continue;
        }
        const std::uint16_t u = unitOf(c.teacher, c.subject, c.klasse);
        ASSERT_NE(u, 0);
        EXPECT_EQ(plan->unit(u)->Verplant, c.placed);
        EXPECT_LE(plan->unit(u)->Verplant, plan->unit(u)->Wochenstunden);
    }
    // Only the lessons above speak; of the rest of the file the protocol names what the plan
    // cannot take, one line per kind.
    const std::vector<std::string> leftOut = {
        "     Hinweis:  Nicht \xFC" "bernommen: der Abschnitt <general> mit 3 Eintr\xE4gen; diese Daten kennt der Stundenplan nicht.",
        "     Hinweis:  Nicht \xFC" "bernommen: die Angabe <effectivebegindate> bei 1 Unterricht; er wird ohne diese Angabe "
        "\xFC" "bernommen (im Wochenwechsel also jede Woche).",
        "     Hinweis:  Nicht \xFC" "bernommen: die Angabe <effectiveenddate> bei 1 Unterricht; er wird ohne diese Angabe "
        "\xFC" "bernommen (im Wochenwechsel also jede Woche).",
    };
    for (const std::string& line : leftOut)
        EXPECT_TRUE(said(line)) << line << "\n--- protocol:\n" << protocolText(protocol);
    EXPECT_EQ(protocol.size(), 8u + leftOut.size()) << protocolText(protocol);
    const tkla2& klasse = *plan->schoolClass(FindEntityByShortName(*plan, EntityKind::Classes, "10A"));
    EXPECT_EQ(klasse.Plan[plan->slotAt(3, 4)], 0) << "the fifth time stays free";
}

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
    const auto again = dir / "again.BAL";
    ASSERT_TRUE(SavePlanFile(*reread, again));
    EXPECT_EQ(testing_support::readFile(again), testing_support::readFile(path)) << "the second save writes the same file";
}

// The plan tool finds nothing to complain about in the imported plan.
TEST_F(ImportedExport, PlanToolFindsNoHoursExceeded)
{
    TempDir dir;
    const auto path = dir / "import.BAL";
    ASSERT_TRUE(SavePlanFile(*plan, path));
    std::ostringstream out, err;
    const int status = plantool::RunPlanTool({"stats", path.string()}, out, err);
    EXPECT_EQ(out.str().find("berschritten"), std::string::npos) << out.str();
    EXPECT_EQ(status, plantool::kExitClean) << out.str() << err.str();
}

} // namespace

// Read by the document reader, names with letters Windows-1252 lacks come out with the nearest
// letters, and the protocol lists them with their lines.
TEST(UntisXmlNames, LettersWindows1252LacksAreMappedAndListed)
{
    TempDir dir;
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<document>\n"
                            "<teachers>\n"
                            "<teacher id=\"TR_YIL\"><surname>Y\xC4\xB1lmaz</surname><forename>Ay\xC5\x9F" "e</forename></teacher>\n"
                            "<teacher id=\"TR_MUE\"><surname>M\xC3\xBCller</surname></teacher>\n"
                            "</teachers>\n"
                            "</document>\n";
    testing_support::writeFile(dir / "export.xml", xml);
    auto plan = std::make_unique<tdaten2>();
    std::vector<std::string> protocol;
    UntisImport im;
    im.xmlLoader = LoadXmlDocument;
    ASSERT_TRUE(im.run(*plan, (dir / "export.xml").string(), &protocol, kUntisFormatXml, false, false)) << protocolText(protocol);
    const TLehrer& t = *plan->teacher(FindEntityByShortName(*plan, EntityKind::Teachers, "YIL"));
    EXPECT_EQ(t.Name.view(), "Yilmaz");
    EXPECT_EQ(t.Vorname.view(), "Ayse");
    EXPECT_NE(std::find(protocol.begin(), protocol.end(),
                        "     Hinweis:  Zeichen, die Windows-1252 nicht kennt, wurden durch den n\xE4" "chsten Buchstaben "
                        "(sonst \"?\") ersetzt: Yilmaz (Zeile 4), Ayse (Zeile 4). Die Namen nach dem Einlesen in den "
                        "Stammdaten pr\xFC" "fen."),
              protocol.end())
        << protocolText(protocol);
}
