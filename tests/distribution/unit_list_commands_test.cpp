// The unit list's commands of the teaching-load window: a lesson deleted with its whole
// coupling and its placed lessons, the caption, and the entries of the evaluations menu; the
// width and wish-file settings of the settings page.

#include "distribution_fixture.h"

#include "distribution/load_distribution_page_model.h"
#include "distribution/teacher_assignment.h"
#include "distribution/teaching_load_settings_page_model.h"
#include "distribution/unit_list_commands.h"
#include "plandata/hour_counts.h"

#include <set>

namespace {

using namespace distribution_testing;

// Gives the tests a plan with fresh hour counts and an empty undo list. The undo list lives
// outside the plan, so it is cleared before and after a test; otherwise steps recorded on one plan
// could be undone on the next.
class UnitListCommands : public DistributionTest {
protected:
    void SetUp() override
    {
        DistributionTest::SetUp();
        ClearTeacherAssignmentUndo();
        RecountAllHours(plan());
    }
    void TearDown() override { ClearTeacherAssignmentUndo(); }
    // Every (teacher short name, class short name, subject) of the plan's units.
    std::multiset<std::string> units()
    {
        // A multiset, because two units may agree in teacher, class, subject and hours, and the
        // loss of one of them must still show. The hours are part of the text, as in A/7a/M/3.
        std::multiset<std::string> all;
        for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u) {
            const TEinheit& e = *plan().unit(u);
            all.insert(plan().teacher(e.Lehrer)->Kuerzel.str() + "/" + plan().schoolClass(e.Klasse)->Kuerzel.str() +
                       "/" + plan().subject(e.Fach)->Kuerzel.str() + "/" + std::to_string(e.Wochenstunden));
        }
        return all;
    }
    int entriesOf(std::size_t teacher)
    {
        int n = 0;
        // Slots count from 1, and only a positive entry counts as a lesson.
        for (std::size_t s = 1; s <= plan().SlotZahl; ++s)
            n += plan().teacher(teacher)->Plan[s] > 0 ? 1 : 0;
        return n;
    }
};

TEST_F(UnitListCommands, ADeletedLessonTakesItsCouplingAndItsPlacedLessonsWithIt)
{
    // A second unit of teacher A in 7a M must survive the deletion of unit 1.
    const std::size_t twin = f.unit(1, 1, 1, 1);
    RecountAllHours(plan());
    // The placements below name units by number, so units 1 and 5 must still belong to teachers 1
    // and 5 after the twin was added.
    ASSERT_EQ(plan().unit(1)->Lehrer, 1);
    ASSERT_EQ(plan().unit(5)->Lehrer, 5);
    place(1, 1, 1);
    place(1, 2, 3);
    place(twin, 3, 1);
    place(5, 1, 2); // the coupling of E (7a) and G (7b)

    struct Case {
        const char* name;
        std::size_t unitOfTeacher; // the teacher whose first unit is deleted
        std::multiset<std::string> gone;
    };
    const Case cases[] = {
        {"uncoupled", 1, {"A/7a/M/3"}},
        {"coupled", 5, {"E/7a/Sp/2", "G/7b/Sp/2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t unit = 0;
        // Looks the unit up anew for each case, since a deletion shortens the unit table and
        // numbers may shift. Asking for more than one hour skips the twin, which has the same
        // teacher but a single hour.
        for (std::size_t u = 1; u <= plan().EinheitenZahl && unit == 0; ++u)
            if (plan().unit(u)->Lehrer == c.unitOfTeacher && plan().unit(u)->Wochenstunden > 1)
                unit = u;
        ASSERT_NE(unit, 0u);
        std::multiset<std::string> expected = units();
        // Erasing through the iterator takes out one entry, where erasing by value would drop its
        // equals as well. The text must be present, because erase does not accept end().
        for (const std::string& g : c.gone)
            expected.erase(expected.find(g));
        EXPECT_TRUE(DeleteLessonCompletely(plan(), unit));
        EXPECT_EQ(units(), expected);
    }
    EXPECT_EQ(entriesOf(1), 1) << "only the other unit's lesson is left in A's plan";
    EXPECT_EQ(entriesOf(5), 0);
    EXPECT_EQ(entriesOf(6), 0);
    // In 7a's plan a positive entry may only be the one-hour twin; 7b has none left, as its part
    // of the coupling went too.
    for (std::size_t s = 1; s <= plan().SlotZahl; ++s) {
        const int entry = plan().schoolClass(1)->Plan[s];
        EXPECT_TRUE(entry <= 0 || plan().unit(static_cast<std::size_t>(entry))->Wochenstunden == 1) << s;
        EXPECT_LE(plan().schoolClass(2)->Plan[s], 0) << s;
    }
    // The deletion is one step of the distribution's undo list.
    const std::size_t count = plan().EinheitenZahl;
    // Takes back the last deletion alone: the two units of the coupling return, while the first
    // case's unit stays deleted.
    EXPECT_TRUE(UndoLastTeacherAssignment(plan()));
    EXPECT_EQ(plan().EinheitenZahl, count + 2);
    EXPECT_FALSE(DeleteLessonCompletely(plan(), 0));
    EXPECT_FALSE(DeleteLessonCompletely(plan(), plan().EinheitenZahl + 1));
}

TEST_F(UnitListCommands, CaptionTitleAndEvaluations)
{
    EXPECT_EQ(UnitPopupTitle(""), "???");
    EXPECT_EQ(UnitPopupTitle("7a M"), "7a M");
    EXPECT_EQ(TeachingLoadCaption("schule.BAL", 812), "schule.BAL           Deputatsverteilung       812 Stunden");
    const auto items = EvaluationMenuItems();
    ASSERT_EQ(items.size(), 10u);
    // Leaves out the last entry, whose command is 255; the nine before it run from 11 to 19.
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        EXPECT_EQ(items[i].page, 1);
        EXPECT_EQ(items[i].command, static_cast<std::int32_t>(11 + i));
    }
    EXPECT_EQ(items.back().command, 255);
    EXPECT_EQ(kCouplingsEvaluation.page, 3);
    EXPECT_EQ(kCouplingsEvaluation.command, 31);
}

TEST_F(UnitListCommands, SettingsPageWidthAndWishFile)
{
    LoadDistributionPageModel page(plan());
    TAuswahlMenge teachers;
    ClearSet(teachers);
    IncludeSetMember(1, teachers);
    IncludeSetMember(2, teachers);
    page.LoadTeachers(teachers);
    // The width is held between 15 and 50: 14 and -3 become 15, 51 becomes 50, and 20 is kept.
    const std::pair<int, int> widths[] = {{20, 20}, {14, 15}, {51, 50}, {-3, 15}};
    for (const auto& [asked, taken] : widths) {
        EXPECT_EQ(ApplyHourColumnWidth(page, asked), taken);
        EXPECT_EQ(page.grid().Stundenbreite, taken);
        EXPECT_EQ(page.grid().Zeilenzahl(), 2) << "the matrix keeps its teachers";
    }
    const struct {
        const char* setting;
        const char* folder;
        const char* name;
    } files[] = {{"/home/plan/wuensche.txt", "/home/plan/", "wuensche.txt"},
                 {"C:\\Plan\\LW.TXT", "C:\\Plan\\", "LW.TXT"},
                 {"LW.TXT", "", "LW.TXT"},
                 {"", "", ""}};
    // The folder keeps its final separator, slash or backslash, and is empty if the setting has
    // none.
    for (const auto& f : files) {
        const WishFileShown shown = DescribeWishFile(f.setting);
        EXPECT_EQ(shown.folder, f.folder) << f.setting;
        EXPECT_EQ(shown.name, f.name) << f.setting;
    }
}

} // namespace
