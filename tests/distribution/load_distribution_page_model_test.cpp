// The distribution page of the teaching-load window as a plain model: a unit released to a
// placeholder comes into the list, a drop on a teacher's row gives it to him, the teacher
// filters, the teacher search and the status texts.

#include "distribution_fixture.h"

#include "distribution/load_distribution_page_model.h"
#include "distribution/teacher_assignment.h"
#include "distribution/teaching_load_figures.h"
#include "basedata/qualifications.h"
#include "plandata/hour_counts.h"
#include "plandata/pupils.h"

namespace distribution_testing {
namespace {

class LoadDistributionPage : public DistributionTest {
protected:
    void SetUp() override
    {
        DistributionTest::SetUp();
        ClearTeacherAssignmentUndo();
        programState().SubstituteTeachers = TSubstituteTeachers{};
        for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
            unit(u).LehrerDeputat = unit(u).Wochenstunden;
        h = f.teacher("H");
        placeholder = f.teacher("??1");
        CollectSubstituteTeachers(plan());
        plan().teacher(h)->UPZ = 4;
        plan().teacher(h)->SollStunden = 4;
    }
    void TearDown() override { ClearTeacherAssignmentUndo(); }
    std::size_t h = 0, placeholder = 0;
};

TEST_F(LoadDistributionPage, ReleasedUnitComesIntoTheListAndADropGivesItToATeacher)
{
    LoadDistributionPageModel page(plan());
    page.RecountAndRefresh();
    page.LoadAllTeachers();
    EXPECT_TRUE(page.BuildUnitList().empty());
    EXPECT_EQ(page.FreeHoursCaption(), "Lehrerauswahl   4 freie Lehrerstunden im Gitter");

    // B's 7a M goes back to the placeholder.
    ASSERT_TRUE(page.DropOnList(2, true));
    const auto list = page.BuildUnitList();
    ASSERT_EQ(list.size(), 1u);
    const std::size_t open = list[0].unit;
    EXPECT_EQ(unit(open).Lehrer, placeholder);
    EXPECT_EQ(LoadDistributionPageModel::ListTotalText(plan(), list), "2 LStd. in Liste");
    EXPECT_EQ(page.grid().FindTeacherRow(placeholder), 0);

    const int row = page.grid().FindTeacherRow(h);
    ASSERT_TRUE(page.DropOnRow(open, row));
    EXPECT_EQ(unit(open).Lehrer, h);
    EXPECT_EQ(page.grid().UnitAtCell(5, row), open);
    EXPECT_EQ(page.grid().cell(2, row).Text, "2");
    EXPECT_EQ(page.FreeHoursCaption(), "Lehrerauswahl   2 freie Lehrerstunden im Gitter");
    EXPECT_TRUE(page.BuildUnitList().empty());
    // A drop on the row of the unit's own teacher changes nothing.
    EXPECT_FALSE(page.DropOnRow(open, row));
}

TEST_F(LoadDistributionPage, ListFiltersAndTheCurrentTeacherMode)
{
    LoadDistributionPageModel page(plan());
    page.RecountAndRefresh();
    page.LoadAllTeachers();
    page.AlsoAssigned = true;
    const std::size_t all = page.BuildUnitList().size();
    EXPECT_GE(all, 5u);
    ExcludeSetMember(plan().unit(1)->Fach, page.SubjectFilter); // no mathematics
    EXPECT_EQ(page.BuildUnitList().size(), all - 4);
    FillSet(page.SubjectFilter);
    ClearSet(page.ClassFilter);
    IncludeSetMember(2, page.ClassFilter); // 7b: only the coupled sport unit of G
    const auto in7b = page.BuildUnitList();
    ASSERT_EQ(in7b.size(), 1u);
    EXPECT_EQ(unit(in7b[0].unit).Klasse, 2u);

    // The current teacher's mode lists what he is qualified for.
    page.Listenmodus = 2;
    page.CurrentRow = 0;
    EXPECT_TRUE(page.BuildUnitList().empty());
    page.CurrentRow = page.grid().FindTeacherRow(h);
    ASSERT_TRUE(SetSubjectTeacherList(plan(), plan().unit(1)->Fach, TAuswahlMenge{}));
    for (const DistributionListEntry& e : page.BuildUnitList())
        EXPECT_NE(unit(e.unit).Fach, plan().unit(1)->Fach);
}

TEST_F(LoadDistributionPage, TeacherFiltersSearchAndStatusTexts)
{
    LoadDistributionPageModel page(plan());
    page.RecountAndRefresh();
    const std::size_t math = plan().unit(1)->Fach;
    TAuswahlMenge qualified;
    ClearSet(qualified);
    IncludeSetMember(1, qualified);
    IncludeSetMember(2, qualified);
    ASSERT_TRUE(SetSubjectTeacherList(plan(), math, qualified));
    ClearSet(page.SubjectFilter1);
    IncludeSetMember(math, page.SubjectFilter1);
    TAuswahlMenge chosen = page.TeachersByFilter();
    EXPECT_TRUE(IsSetMember(1, chosen) && IsSetMember(2, chosen));
    EXPECT_FALSE(IsSetMember(3, chosen));
    // The class filter keeps those who teach in its classes.
    ClearSet(page.TeacherClassFilter);
    IncludeSetMember(2, page.TeacherClassFilter);
    EXPECT_FALSE(IsSetMember(1, page.TeachersByFilter()));

    EXPECT_EQ(page.SearchTeachers(1, math), "A  B  C  D");
    EXPECT_EQ(page.SearchTeachers(2, math), "K e i n e");
    EXPECT_EQ(page.SearchTeachers(0, math), "");

    plan().schoolClass(1)->Klassenleiter = 1;
    plan().schoolClass(2)->Klassenleiter2 = 1;
    TLehrer& a = *plan().teacher(1);
    a.UPZ = 27;
    a.Anrechnungen = 1;
    a.Arbeitszeitkonto = -1;
    EXPECT_EQ(page.TeacherStatusText(1), "A   KL: 7a  7b*     UPZ=27 /Anr=1/AZK=-1 /SollWS=25");
    const std::string status = page.UnitStatusText(5);
    EXPECT_NE(status.find("(SZ="), std::string::npos);
    EXPECT_NE(status.find(" ["), std::string::npos) << status; // coupled
    EXPECT_EQ(page.UnitStatusText(0), "---");
}

TEST_F(LoadDistributionPage, InfoBoxShowsOpenSubjectsAndTheLessonsOfAClass)
{
    LoadDistributionPageModel page(plan());
    page.RecountAndRefresh();
    ASSERT_TRUE(page.DropOnList(2, false)); // B's 7a M is open now
    const std::size_t math = plan().unit(1)->Fach;
    const auto stats = page.InfoBoxLines(4, 0, 0);
    ASSERT_EQ(stats.size(), plan().FaecherZahl);
    EXPECT_EQ(stats[math - 1].text.substr(0, 7), "M    E=");
    EXPECT_NE(stats[math - 1].text.find("E=1 S=2"), std::string::npos) << stats[math - 1].text;

    // The lessons of 7a: the four mathematics units and the coupled sport unit.
    const auto lessons = page.InfoBoxLines(3, 0, 1);
    EXPECT_EQ(lessons.size(), 5u);
    bool coupled = false;
    for (const DistributionListEntry& e : lessons)
        coupled = coupled || e.text.find(" [") != std::string::npos;
    EXPECT_TRUE(coupled);
    // Without a teacher or class there is nothing to show.
    EXPECT_TRUE(page.InfoBoxLines(0, 0, 0).empty());
    EXPECT_TRUE(page.InfoBoxLines(3, 0, 0).empty());
}

} // namespace
} // namespace distribution_testing

namespace distribution_testing {
namespace {

TEST_F(LoadDistributionPage, FreeTeachersAreMarkedAtTheSlotsOfTheWholeCoupling)
{
    place(5, 1, 2); // E and G together
    place(2, 1, 2); // B is busy at the same slot
    place(1, 1, 1); // A is busy elsewhere only
    LoadDistributionPageModel page(plan());
    page.RecountAndRefresh();
    page.LoadAllTeachers();
    EXPECT_TRUE(IsSetMember(f.slot(1, 2), page.PlacedRingSlots(6)));
    EXPECT_FALSE(IsSetMember(f.slot(1, 1), page.PlacedRingSlots(6)));
    // The coupling partner's unit gives the same marking as the lead unit.
    for (std::size_t chosen : {std::size_t{5}, std::size_t{6}}) {
        EXPECT_EQ(page.MarkFreeTeachers(chosen, true), "Mgl:A/C/D/H/");
        EXPECT_EQ(page.grid().cell(0, page.grid().FindTeacherRow(1)).Farbe, colors::Yellow);
        EXPECT_EQ(page.grid().cell(0, page.grid().FindTeacherRow(2)).Farbe, colors::ButtonFace);
        EXPECT_EQ(page.grid().cell(0, page.grid().FindTeacherRow(5)).Farbe, colors::ButtonFace);
    }
    // Without timetable information nobody is marked, and earlier marks are taken back.
    EXPECT_EQ(page.MarkFreeTeachers(5, false), "Mgl:");
    EXPECT_EQ(page.grid().cell(0, page.grid().FindTeacherRow(1)).Farbe, colors::ButtonFace);
    // An unplaced unit has no slots: every teacher is free for it.
    EXPECT_EQ(page.MarkFreeTeachers(3, true), "Mgl:A/B/C/D/E/G/H/");
}

TEST_F(LoadDistributionPage, ClickedHourHeaderIsTheOnlyAquaOne)
{
    LoadDistributionPageModel page(plan());
    page.RecountAndRefresh();
    page.LoadAllTeachers();
    TDepuGridModel& grid = page.grid();
    ASSERT_GT(grid.ColCount(), 7);
    grid.HighlightHourHeader(6);
    grid.HighlightHourHeader(7);
    for (int c = kDepuFirstHourColumn; c < grid.ColCount(); ++c) {
        EXPECT_EQ(grid.cell(c, 0).Farbe, c == 7 ? colors::Aqua : colors::ButtonFace) << c;
        EXPECT_EQ(grid.cell(c, 0).Text, std::to_string(c - 4));
    }
    // The figure headers are not hour headers.
    grid.HighlightHourHeader(2);
    EXPECT_EQ(grid.cell(2, 0).Text, "Zu");
    EXPECT_EQ(grid.cell(7, 0).Farbe, colors::ButtonFace);
}

} // namespace
} // namespace distribution_testing
