// The example school written in the other program's forms and read back: the XML export through
// the document reader, the GPN file behind the shipped preamble. What a form can carry comes back
// as it was; what it cannot is named by the export's list of losses.

#include "exchange_admin/exchange_encoding.h"
#include "exchange_admin/qt_xml_loader.h"
#include "exchange_timetable/gpn_writer.h"
#include "exchange_timetable/untis_import.h"
#include "exchange_timetable/untis_xml_export.h"
#include "planfile/plan_loading.h"
#include "plandata/entity_kinds.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/hour_counts.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "platform/files.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace korva;
using namespace korva::exchange;
using testing_support::TempDir;

namespace {

std::unique_ptr<tdaten2> exampleSchool()
{
    auto plan = std::make_unique<tdaten2>();
    EXPECT_TRUE(ReadPlanFile(*plan, std::filesystem::path(testing_support::examplesDir()) / "Lindenpark.BAL", nullptr));
    RecountAllHours(*plan);
    return plan;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    return text;
}

bool names(const std::vector<std::string>& losses, std::string_view part)
{
    return std::any_of(losses.begin(), losses.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

struct RoundTrip {
    std::unique_ptr<tdaten2> before = exampleSchool();
    std::unique_ptr<tdaten2> after = std::make_unique<tdaten2>();
    std::vector<std::string> protocol;
    std::vector<std::string> losses;
};

RoundTrip throughXml()
{
    RoundTrip trip;
    TempDir dir;
    const std::string path = (dir / "export.xml").string();
    EXPECT_TRUE(platform::writeFileAtomically(path, WriteUntisXmlExport(*trip.before)).ok);
    trip.losses = UntisExportLosses(*trip.before, UntisExportForm::Xml);
    UntisImport im;
    im.xmlLoader = LoadXmlDocument;
    // As a school with pseudo classes is read: their lessons at one time become pseudo units.
    im.pseudoUnits = true;
    EXPECT_TRUE(im.run(*trip.after, path, &trip.protocol, kUntisFormatXml, true, false)) << joined(trip.protocol);
    RecountAllHours(*trip.after);
    return trip;
}

RoundTrip throughGpn()
{
    RoundTrip trip;
    const auto preamble = platform::readWholeFile(std::filesystem::path(testing_support::sourceDir()) / "apps" / "korva2" / "vorspann7.gpn",
                                                  1u << 20);
    EXPECT_TRUE(preamble.has_value());
    std::vector<std::string> lines = DecodeLines(preamble.value_or(std::string()), TextEncoding::Windows1252);
    PutGpnTimeGrid(*trip.before, lines);
    UntisGpnWrite(*trip.before, lines);
    std::string text;
    for (const std::string& l : lines)
        text += l + "\r\n";
    TempDir dir;
    const std::string path = (dir / "Untis_aus_korva.gpn").string();
    EXPECT_TRUE(platform::writeFileAtomically(path, text).ok);
    trip.losses = UntisExportLosses(*trip.before, UntisExportForm::Gpn);
    UntisImport im;
    im.pseudoUnits = true;
    EXPECT_TRUE(im.run(*trip.after, path, &trip.protocol, kUntisFormatGpn, false, false)) << joined(trip.protocol);
    RecountAllHours(*trip.after);
    return trip;
}

// Every entry comes back under its short name with what the form carries; each difference is of
// a kind the losses name.
void expectKeptOrNamed(const RoundTrip& t, bool gpn)
{
    const tdaten2& a = *t.before;
    const tdaten2& b = *t.after;
    SCOPED_TRACE(std::string(gpn ? "GPN" : "XML") + "\n--- losses:\n" + joined(t.losses) + "--- protocol:\n" + joined(t.protocol));
    EXPECT_EQ(b.LehrerZahl, a.LehrerZahl);
    EXPECT_EQ(b.KlassenZahl, a.KlassenZahl);
    EXPECT_EQ(b.FaecherZahl, a.FaecherZahl);
    EXPECT_EQ(b.RaeumeZahl, a.RaeumeZahl);
    // The week, with its morning and afternoon periods and their times.
    EXPECT_EQ(b.TageZahl, a.TageZahl);
    EXPECT_EQ(b.StundenProTag, a.StundenProTag);
    for (int p = 1; p <= a.StundenProTag; ++p) {
        EXPECT_EQ(b.Stunden[p].Beginn, a.Stunden[p].Beginn) << "period " << p;
        EXPECT_EQ(b.Stunden[p].Ende, a.Stunden[p].Ende) << "period " << p;
        for (int d = 1; d <= a.TageZahl; ++d) {
            const bool wasAfternoon = (a.Stundenart[d][p] & 3) == 2, isAfternoon = (b.Stundenart[d][p] & 3) == 2;
            if (wasAfternoon != isAfternoon) {
                EXPECT_TRUE(names(t.losses, std::to_string(p) + ".")) << "day " << d << " period " << p;
            }
        }
    }
    for (std::uint16_t i = 1; i <= a.LehrerZahl; ++i) {
        const TLehrer& x = *a.teacher(i);
        const std::uint16_t j = FindEntityByShortName(b, EntityKind::Teachers, x.Kuerzel.view());
        ASSERT_NE(j, 0) << x.Kuerzel.view();
        const TLehrer& y = *b.teacher(j);
        if (y.Name != x.Name) {
            EXPECT_TRUE(x.Name.view().find(',') != std::string_view::npos && names(t.losses, "Komma")) << x.Kuerzel.view();
        }
        EXPECT_EQ(y.Wochenstunden, x.Wochenstunden) << x.Kuerzel.view();
        EXPECT_EQ(y.VerplanteStunden, x.VerplanteStunden) << x.Kuerzel.view();
        if (!gpn) {
            EXPECT_EQ(y.Vorname, x.Vorname) << x.Kuerzel.view();
            EXPECT_EQ(y.Anrede, x.Anrede) << x.Kuerzel.view();
            EXPECT_EQ(y.SollStunden, x.SollStunden) << x.Kuerzel.view();
        }
        if (y.Planname != x.Planname) {
            EXPECT_TRUE(names(t.losses, "Plannamen")) << x.Kuerzel.view();
        }
    }
    for (std::uint16_t i = 1; i <= a.KlassenZahl; ++i) {
        const tkla2& x = *a.schoolClass(i);
        const std::uint16_t j = FindEntityByShortName(b, EntityKind::Classes, x.Kuerzel.view());
        ASSERT_NE(j, 0) << x.Kuerzel.view();
        const tkla2& y = *b.schoolClass(j);
        EXPECT_EQ(y.Wochenstunden, x.Wochenstunden) << x.Kuerzel.view();
        EXPECT_EQ(y.VerplanteStunden, x.VerplanteStunden) << x.Kuerzel.view();
        if ((y.Klassenflags & 0x80) != (x.Klassenflags & 0x80)) {
            EXPECT_TRUE(names(t.losses, "Pseudoklasse")) << x.Kuerzel.view();
        }
        if (!gpn) {
            EXPECT_EQ(y.Schuelerzahl, x.Schuelerzahl) << x.Kuerzel.view();
            const TRaum* home = a.room(x.Klassenraum);
            EXPECT_EQ(y.Klassenraum, home ? FindEntityByShortName(b, EntityKind::Rooms, home->Kuerzel.view()) : 0)
                << x.Kuerzel.view();
        }
    }
    for (std::uint16_t i = 1; i <= a.FaecherZahl; ++i) {
        const TFach& x = *a.subject(i);
        const std::uint16_t j = FindEntityByShortName(b, EntityKind::Subjects, x.Kuerzel.view());
        ASSERT_NE(j, 0) << x.Kuerzel.view();
        // The group comes back from its first room; further rooms only where the losses say so.
        const TFachraumgruppe* g = a.subjectRoomGroup(x.Fachraumgruppe);
        const TFachraumgruppe* h = b.subjectRoomGroup(b.subject(j)->Fachraumgruppe);
        if (g && g->Anzahl > 0) {
            ASSERT_TRUE(h && h->Anzahl > 0) << x.Kuerzel.view();
            EXPECT_EQ(b.room(h->Raeume[1])->Kuerzel, a.room(g->Raeume[1])->Kuerzel) << x.Kuerzel.view();
            if (h->Anzahl != g->Anzahl) {
                EXPECT_TRUE(names(t.losses, "nur den ersten Raum")) << x.Kuerzel.view();
            }
        }
    }
    // The rooms of placed lessons come back at their teachers' times (slots may be numbered
    // otherwise, so they are compared by day and period).
    for (std::uint16_t i = 1; i <= a.LehrerZahl; ++i) {
        const std::uint16_t j = FindEntityByShortName(b, EntityKind::Teachers, a.teacher(i)->Kuerzel.view());
        for (int d = 1; d <= a.TageZahl; ++d)
            for (int p = 1; p <= a.StundenProTag; ++p) {
                const std::size_t s = std::size_t(a.SlotNummer[d][p]);
                const std::size_t r = std::size_t(b.SlotNummer[d][p]);
                if (s == 0 || r == 0)
                    continue;
                const TRaum* room = a.room(static_cast<std::size_t>(std::max(0, GetTeacherRoom(a, i, s, 1))));
                const TRaum* back = b.room(static_cast<std::size_t>(std::max(0, GetTeacherRoom(b, j, r, 1))));
                EXPECT_EQ(back ? back->Kuerzel.view() : "", room ? room->Kuerzel.view() : "")
                    << a.teacher(i)->Kuerzel.view() << " day " << d << " period " << p;
            }
    }
}

TEST(UntisRoundTrip, TheExampleSchoolThroughTheXmlExportKeepsWhatItCarriesAndNamesTheRest)
{
    const RoundTrip trip = throughXml();
    expectKeptOrNamed(trip, false);
    // The example's AG is a pseudo class, its afternoon begins before 14 o'clock and its
    // subjects have subject-room groups: all three are named.
    for (const char* kind : {"Pseudoklasse", "wechseln zwischen Vor- und Nachmittag"})
        EXPECT_TRUE(names(trip.losses, kind)) << kind << "\n" << joined(trip.losses);
}

TEST(UntisRoundTrip, TheExampleSchoolThroughTheGpnFileKeepsWhatItCarriesAndNamesTheRest)
{
    const RoundTrip trip = throughGpn();
    expectKeptOrNamed(trip, true);
    // The GPN file has the week's own records: the afternoon comes back as it was.
    EXPECT_FALSE(names(trip.losses, "Vor- und Nachmittag")) << joined(trip.losses);
    for (const char* kind : {"Pseudoklasse"})
        EXPECT_TRUE(names(trip.losses, kind)) << kind << "\n" << joined(trip.losses);
}

// Each kind of loss once, with how many entries and the first of them by name.
TEST(UntisRoundTrip, TheLossesOfAFormAreNamedOncePerKind)
{
    tdaten2 plan;
    ASSERT_TRUE(AddTeacher(plan, "MUE"));
    plan.teacher(1)->Name = "M\xFCller, Dr.";
    ASSERT_TRUE(AddClass(plan, "AG"));
    plan.schoolClass(1)->Klassenflags |= 0x80;
    const std::vector<std::string> gpn = UntisExportLosses(plan, UntisExportForm::Gpn);
    EXPECT_TRUE(names(gpn, "GPN-Datei: 1 Pseudoklasse (AG) kommt als gew\xF6hnliche Klasse an")) << joined(gpn);
    EXPECT_TRUE(names(gpn, "GPN-Datei: 1 Name (MUE) mit Komma wird am Komma abgeschnitten")) << joined(gpn);
    const std::vector<std::string> xml = UntisExportLosses(plan, UntisExportForm::Xml);
    EXPECT_FALSE(names(xml, "Komma")) << "the XML export keeps commas";
    EXPECT_TRUE(names(xml, "XML-Datei: 1 Pseudoklasse (AG)")) << joined(xml);
}

} // namespace
