// The standard class, teacher and room plans of a school with twelve periods a day, printed to
// PDF as a planner without an installed printer does: one page per plan, the whole day on it.
#include "plandata/plan_lifecycle.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"
#include "printing/page_metrics.h"
#include "printing/page_renderer.h"
#include "printing/printing_services.h"
#include "printing/qt_print_canvas.h"
#include "printing/standard_layouts.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

using namespace korva;

namespace {

// Runs a shell command and returns its standard output. If the pipe cannot be opened the text is
// empty, and the searches that follow then fail and show it.
std::string Output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

// Three classes and six teachers (short names of five letters at most) in six rooms from Monday to Friday, periods 1 to 12: every
// class has a lesson in period 12 each day, and class 11 a coupled period of five courses in
// period 11 on Tuesday.
std::unique_ptr<tdaten2> TwelvePeriodSchool()
{
    auto plan = std::make_unique<tdaten2>();
    tdaten2& p = *plan;
    // Periods 7 to 12 of all five days become afternoon periods before the slots are numbered and
    // before slotAt is asked for one.
    for (std::size_t day = 1; day <= 5; ++day)
        for (std::size_t period = 7; period <= 12; ++period)
            p.Stundenart[day][period] = kStundenartNachmittag;
    for (std::size_t period = 1; period <= 12; ++period) {
        p.Stunden[period].Kuerzel = std::to_string(period);
        p.Stunden[period].Name = std::to_string(period);
    }
    RenumberSlots(p);
    p.PlanTitel1 = "Gymnasium am See";
    p.PlanTitel2 = "Schuljahr 2026/27";
    for (const char* name : {"Adler", "Berg", "Clausen", "Dorn", "Eck", "Fuchs"})
        AddTeacher(p, name);
    for (const char* name : {"7a", "9b", "11"})
        AddClass(p, name);
    for (const char* name : {"A101", "A102", "B201", "B202", "C301", "Aula"})
        AddRoom(p, name);
    for (const char* name : {"M", "D", "E", "Ph", "Ch", "Bio", "Ku"})
        AddSubject(p, name);
    // Adds a unit of one weekly hour and enters its number in the plans of both teacher and class,
    // then gives the teacher the room at that slot. A second call for the same class and slot
    // overwrites the class's entry, so after the coupled period class 11 points at the last of its
    // five units and the others are found through the ring.
    const auto place = [&](int teacher, int klasse, int subject, std::size_t slot, int room) {
        const std::uint16_t n = AppendLessonUnit(p);
        TEinheit& u = *p.unit(n);
        u.Lehrer = static_cast<std::uint16_t>(teacher);
        u.Klasse = static_cast<std::uint16_t>(klasse);
        u.Fach = static_cast<std::uint16_t>(subject);
        u.Wochenstunden = 1;
        p.teacher(static_cast<std::size_t>(teacher))->Plan[slot] = static_cast<std::int16_t>(n);
        p.schoolClass(static_cast<std::size_t>(klasse))->Plan[slot] = static_cast<std::int16_t>(n);
        AssignRoomAtSlot(p, static_cast<std::size_t>(room), static_cast<std::size_t>(teacher), slot, kRoomModeAdd, 0);
        return n;
    };
    for (int day = 1; day <= 5; ++day)
        for (int period = 1; period <= 12; ++period) {
            const std::size_t slot = p.slotAt(day, period);
            // Tuesday, period 11: teachers 1 to 5 take class 3, which is class 11, in rooms 1 to 5
            // with subjects 2 to 6. Course 1 is thus D with Adler in A101. The other two classes
            // are free then.
            if (day == 2 && period == 11) {
                std::vector<std::uint16_t> ring;
                for (int g = 1; g <= 5; ++g)
                    ring.push_back(place(g, 3, g + 1, slot, g));
                std::uint16_t number = 0;
                EXPECT_EQ(AddCoupling(p, number), 1);
                for (std::size_t i = 0; i < ring.size(); ++i) {
                    p.unit(ring[i])->Kopplung = number;
                    // Each unit names the next and the modulo closes the ring: with five units,
                    // index 4 gets (4 + 1) % 5 = 0, the first one.
                    p.unit(ring[i])->Ringnachfolger = ring[(i + 1) % ring.size()];
                }
                continue;
            }
            // Periods 3, 6 and 9 stay empty; period 12 is kept although it divides by 3, because
            // the test looks for lessons in it on every page.
            if (period % 3 == 0 && period != 12)
                continue; // a free period now and then
            // For the three classes c + day + period gives three neighbouring numbers, so modulo 6
            // they stay different and no teacher or room is used twice in a slot. On day 1, period
            // 1 the classes get teachers and rooms 4, 5 and 6.
            for (int c = 1; c <= 3; ++c)
                place((c + day + period) % 6 + 1, c, (c + period) % 7 + 1, slot, (c + day + period) % 6 + 1);
        }
    return plan;
}

TEST(TwelvePeriodPdf, EveryPlanIsOnePageWithPeriodTwelve)
{
    const auto plan = TwelvePeriodSchool();
    ASSERT_EQ(plan->StundenProTag, 12);
    // The printable area is the paper less an offset of 50 on either side: 2970 - 100 = 2870 and
    // 2100 - 100 = 2000. The metrics must be set before QtPdfOutput is built from them.
    printingServices().PageMetrics.PaperWidth = 2970;
    printingServices().PageMetrics.PaperHeight = 2100;
    printingServices().PageMetrics.OffsetX = printingServices().PageMetrics.OffsetY = 50;
    printingServices().PageMetrics.PrintableWidth = 2870;
    printingServices().PageMetrics.PrintableHeight = 2000;
    testing_support::TempDir dir;
    // One page is expected for each of the three classes, six teachers and six rooms. The coupled
    // texts leave out what the plan itself is about: a class plan shows subject and teacher, a
    // teacher plan subject and class, a room plan all three. Clausen appears with the first five
    // letters only.
    struct Case {
        char letter;
        int pages;
        const char* firstPage;  // the head of the first plan
        std::vector<std::string> coupled; // the courses of the coupled period as the plans show them
    } const cases[] = {{'k', 3, "Klasse 7a", {"D Adler", "E Berg", "Ph Claus", "Ch Dorn", "Bio Eck"}},
                       {'l', 6, "Adler", {"D 11", "E 11", "Ph 11", "Ch 11", "Bio 11"}},
                       {'r', 6, "Raum A101", {"D 11 Adler", "E 11 Berg", "Ph 11 Claus", "Ch 11 Dorn", "Bio 11 Eck"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        const std::filesystem::path file = dir / (std::string(1, c.letter) + "-plaene.pdf");
        tdruckformat2 layout;
        ASSERT_TRUE(MakeStandardPlanLayout(c.letter, layout));
        QtPdfOutput pdf(file, printingServices().PageMetrics, 300);
        ASSERT_TRUE(pdf.isOpen()) << pdf.error();
        PrintRun run{*plan};
        const SheetOutputResult result = OutputLayoutSheets(run, pdf.canvas(), layout, 100);
        // The file has to be finished before pdfinfo and pdftotext open it. The sheet count
        // reported by the output is then compared with the plan count, and so is the page count
        // found in the file.
        ASSERT_TRUE(pdf.finish()) << pdf.error();
        EXPECT_TRUE(result.finished) << result.message;
        EXPECT_EQ(result.sheets, c.pages);
        const std::string info = Output("pdfinfo '" + file.string() + "'");
        std::smatch pages;
        ASSERT_TRUE(std::regex_search(info, pages, std::regex(R"(Pages:\s+(\d+))"))) << info;
        EXPECT_EQ(std::stoi(pages[1].str()), c.pages) << info;
        for (int page = 1; page <= c.pages; ++page) {
            const std::string text = Output("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page)
                                            + " '" + file.string() + "' -");
            // Both titles head the page; the row of period 12 is on it with its lessons.
            EXPECT_NE(text.find("Gymnasium am See"), std::string::npos) << page << "\n" << text;
            EXPECT_NE(text.find("Schuljahr 2026/27"), std::string::npos) << page << "\n" << text;
            // The pattern wants a line that starts with 12 and has something other than a blank
            // after it, so a row label with no lesson beside it does not match.
            EXPECT_TRUE(std::regex_search(text, std::regex(R"(\n *12 +\S)"))) << "period 12 with its lessons\n" << text;
            if (page == 1) {
                EXPECT_NE(text.find(c.firstPage), std::string::npos) << text;
            }
        }
        // The courses are searched over the whole document because teacher and room plans spread
        // them over several pages: "D 11" stands on Adler's page, "E 11" on Berg's.
        const std::string all = Output("pdftotext '" + file.string() + "' -");
        for (const std::string& course : c.coupled)
            EXPECT_NE(all.find(course), std::string::npos) << course << "\n" << all;
    }
}

} // namespace
