// GPN records written from a plan and read back by the import.

#include "exchange_timetable/gpn_writer.h"
#include "exchange_timetable/untis_import.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/plan_entries.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace korva;
using namespace korva::exchange;

namespace {

// The writer leaves these week lines out, so they are put in front of its output before it is read
// again.
const char* kWeek = "AA11   06\nAA12   06\nAA51 0800 0845 0850 0935 0950 1035 1040 1125 1135 1220 1225 1310 \n";

// Reads the text into a new plan. The source may capture by reference because run is finished
// before this function returns. A caller that passes no protocol gets a local one, as run is given
// a list in either case.
std::unique_ptr<tdaten2> import(const std::string& text, std::vector<std::string>* protocol = nullptr)
{
    auto plan = std::make_unique<tdaten2>();
    UntisImport im;
    im.fileSource = [&](const std::string&, std::string& out) {
        out = text;
        return true;
    };
    std::vector<std::string> own;
    EXPECT_TRUE(im.run(*plan, "plan.gpn", protocol ? protocol : &own, kUntisFormatGpn, false, false));
    return plan;
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

// Base data come before the lessons that refer to them by short name. The first lesson couples two
// teachers and has two placed hours, the second is a plain one without a place.
const std::string kSource =
    std::string(kWeek) +
    "00R  ,R1,\"Raum 1\",,R1,,,,,,\n"
    "00F  ,D,\"Deutsch\",,D,,,,,,\n00F  ,M,\"Mathe\",,M,,,,,,\n"
    "00L  ,AB,\"Abel\",,AB,,,,,,\n00L  ,CD,\"Cedel\",,CD,,,,,,\n"
    "00K  ,5a,\"Klasse 5a\",,5a,,,,,,\n00K  ,5b,\"Klasse 5b\",,5b,,,,,,\n00K  ,5c,\"Klasse 5c\",,5c,,,,,,\n"
    // AB teaches 5a and 5c, CD 5b: AB's classes 1 and 3 form no range.
    "0U ,1,\nUN03010102\nUf ,,D,,M,\nUk ,,5a,,5b,,5c,\nUl ,,AB,,CD,\nUz01010101\nUz02020202\nUz01    01 0015n,,,,,,,,3\n"
    "UZ1 ,1/2,,R1,\nUZ  ,2/3,,,\n"
    "0U ,2,\nUN02000001\nUf ,,M,\nUk ,,5a,\nUl ,,CD,\nUz01010101\n";

TEST(GpnWriter, RecordsReadBackIntoTheSamePlan)
{
    auto plan = import(kSource);
    plan->LeiteinheitenZahl = 2;
    std::vector<std::string> lines;
    UntisGpnWrite(*plan, lines);
    const std::string text = joined(lines);
    // Neither week lines nor an Ur record may appear in the output.
    EXPECT_EQ(text.find("AA1"), std::string::npos);
    EXPECT_EQ(text.find("Ur "), std::string::npos);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "00F  ,D,\"Deutsch\",,D,,,,,,"), lines.end()) << text;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Uk ,,5a,,5b,,5c,"), lines.end()) << text;
    // Classes 1 and 3 of teacher AB cannot be written as a range, so they must stand as two
    // separate fields at the end, which makes ten fields in all.
    const auto uz = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        const auto f = UntisLineFields(l);
        return l.starts_with("Uz") && f.size() == 10 && f[8] == "1" && f[9] == "3";
    });
    EXPECT_NE(uz, lines.end()) << text;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "UZ1 ,1/2,,R1,"), lines.end()) << text;

    auto back = import(std::string(kWeek) + text);
    EXPECT_EQ(back->LehrerZahl, plan->LehrerZahl);
    EXPECT_EQ(back->KlassenZahl, plan->KlassenZahl);
    EXPECT_EQ(back->FaecherZahl, plan->FaecherZahl);
    ASSERT_EQ(back->EinheitenZahl, plan->EinheitenZahl);
    // Reading back may number the units differently. Each is therefore looked up by teacher, class
    // and subject, and then its weekly hours are compared.
    for (std::uint16_t u = 1; u <= plan->EinheitenZahl; ++u) {
        const TEinheit& e = *plan->unit(u);
        const std::uint16_t w = FindNextLessonUnit(*back, e.Lehrer, e.Klasse, e.Fach, 1);
        ASSERT_NE(w, 0) << u;
        EXPECT_EQ(back->unit(w)->Wochenstunden, e.Wochenstunden);
    }
    // Day 1, lesson 2 is the place 1/2 of the UZ1 record. Teacher 1 is AB, the first teacher in
    // the source, and must have the lesson there, still fixed after the round trip.
    const std::size_t s = slots::slotOf(*back, 1, 2);
    EXPECT_GT(slots::teacherEntryValue(*back, 1, s), 0);
    EXPECT_TRUE(IsUnitFixedAtSlot(*back, static_cast<std::size_t>(slots::teacherEntryValue(*back, 1, s)), s));
}

TEST(GpnWriter, PaddingAndUnplacedLessons)
{
    // The number is filled with blanks on the right up to the width; one that is already longer is
    // not cut.
    EXPECT_EQ(PadIntRight(3, 2), "3 ");
    EXPECT_EQ(PadIntRight(123, 2), "123");
    EXPECT_EQ(MakeBlanks(3), "   ");
    // The lesson has no UZ record, so its two hours stay without a place.
    auto plan = import(std::string(kWeek) + "00F  ,D,\"D\",,D,,,,,,\n00L  ,AB,\"A\",,AB,,,,,,\n00K  ,5a,\"5a\",,5a,,,,,,\n"
                       "0U ,1,\nUN02000001\nUf ,,D,\nUk ,,5a,\nUl ,,AB,\nUz01010101\n");
    std::vector<std::string> lines;
    // The 9 is the lesson number to write: the source had 0U ,1, and the output must say 0U ,9,.
    WriteGpnLessonLines(*plan, 1, 9, lines);
    // Guards the two index accesses that follow.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "0U ,9,");
    EXPECT_EQ(lines[1], "UN2 0 0 1 2 " + MakeBlanks(26));
    // With no hour placed, not a single UZ line may be written.
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("UZ"); }));
}

} // namespace
