// The example school written as an XML export, parsed by the document reader and read back.

#include "exchange_admin/qt_xml_loader.h"
#include "exchange_timetable/untis_import.h"
#include "exchange_timetable/untis_xml_export.h"
#include "planfile/plan_loading.h"
#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace korva;
using namespace korva::exchange;

namespace {

const std::filesystem::path kExamplePlan = std::filesystem::path(testing_support::fixturesDir()) / ".." / ".." / "examples" / "Lindenpark.BAL";

std::set<std::string> idsIn(const XmlElement& root, const char* section, const char* element)
{
    std::set<std::string> ids;
    for (const XmlElement& s : root.children)
        if (s.name == section)
            for (const XmlElement& e : s.children)
                if (e.name == element)
                    ids.insert(e.attribute("id"));
    return ids;
}

TEST(UntisXmlExport, ExampleSchoolReadsBackWhole)
{
    tdaten2 school;
    std::vector<std::string> messages;
    ASSERT_TRUE(ReadPlanFile(school, kExamplePlan, &messages));
    ASSERT_GT(school.EinheitenZahl, 0);
    const std::string xml = WriteUntisXmlExport(school);

    XmlElement root;
    std::string error;
    ASSERT_TRUE(ParseXmlDocument(xml, root, error)) << error;
    EXPECT_EQ(root.attribute("xmlns"), kUntisXmlNamespace);
    EXPECT_EQ(idsIn(root, "classes", "class").size(), school.KlassenZahl);
    EXPECT_EQ(idsIn(root, "teachers", "teacher").size(), school.LehrerZahl);
    EXPECT_EQ(idsIn(root, "subjects", "subject").size(), school.FaecherZahl);
    EXPECT_EQ(idsIn(root, "lessons", "lesson").size(), school.EinheitenZahl);

    testing_support::TempDir dir;
    testing_support::writeFile(dir / "export.xml", xml);
    tdaten2 back;
    UntisImport im;
    im.xmlLoader = LoadXmlDocument;
    std::vector<std::string> protocol;
    ASSERT_TRUE(im.run(back, (dir / "export.xml").string(), &protocol, kUntisFormatXml, false, false));
    for (std::size_t k = 1; k <= school.KlassenZahl; ++k)
        EXPECT_NE(FindEntityByShortName(back, EntityKind::Classes, school.schoolClass(k)->Kuerzel.view()), 0) << k;
    for (std::size_t t = 1; t <= school.LehrerZahl; ++t)
        EXPECT_NE(FindEntityByShortName(back, EntityKind::Teachers, school.teacher(t)->Kuerzel.view()), 0) << t;
    for (std::size_t f = 1; f <= school.FaecherZahl; ++f)
        EXPECT_NE(FindEntityByShortName(back, EntityKind::Subjects, school.subject(f)->Kuerzel.view()), 0) << f;
    // Every lesson unit is there again, with its teacher, class, subject and hours.
    EXPECT_EQ(back.EinheitenZahl, school.EinheitenZahl);
    for (std::size_t u = 1; u <= school.EinheitenZahl; ++u) {
        const TEinheit& e = *school.unit(u);
        if (!school.teacher(e.Lehrer) || !school.schoolClass(e.Klasse) || !school.subject(e.Fach))
            continue;
        const auto t = FindEntityByShortName(back, EntityKind::Teachers, school.teacher(e.Lehrer)->Kuerzel.view());
        const auto k = FindEntityByShortName(back, EntityKind::Classes, school.schoolClass(e.Klasse)->Kuerzel.view());
        const auto f = FindEntityByShortName(back, EntityKind::Subjects, school.subject(e.Fach)->Kuerzel.view());
        EXPECT_NE(FindNextLessonUnit(back, t, k, f, 1), 0) << u;
    }
    EXPECT_EQ(back.TageZahl, school.TageZahl);
}

} // namespace
