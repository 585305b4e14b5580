// The class leaders page: the grids and their colours, hiding and deleting leaders, the free
// teachers, and the automatic search with its refusals, class groups and the option that lets
// a first leader lead a second class.

#include "coupled_plan_fixture.h"

#include "distribution/class_leaders_page_model.h"
#include "distribution/distribution_services.h"
#include "plandata/hour_counts.h"
#include "plandata/tdaten2.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

namespace {

using namespace korva;

// SetUp leaves the shared sets alone here. Each test builds a ClassLeadersPageModel and works with
// the sets as they stand then; TearDown resets them because they outlive the page.
class ClassLeadersPage : public ::testing::Test {
protected:
    void SetUp() override { m = f.subject("M"); }
    void TearDown() override { ResetDistributionServices(); }
    tdaten2& plan() { return f.plan(); }
    // Any kind other than 1 reads the second leader.
    std::uint16_t leader(std::size_t k, int kind) { return kind == 1 ? plan().schoolClass(k)->Klassenleiter
                                                                     : plan().schoolClass(k)->Klassenleiter2; }

    testing_support::ScriptedDialogs dialogs;
    testing_support::CoupledPlan f;
    std::size_t m = 0;
};

TEST_F(ClassLeadersPage, GridsLeaveOutOwnLeadersAndColourLeadersOfOtherClasses)
{
    const std::size_t a = f.klasse("5a", 5);
    const std::size_t b = f.klasse("5b", 5);
    const std::size_t x = f.teacher("X");
    const std::size_t y = f.teacher("Y");
    const std::size_t z = f.teacher("Z");
    // Each teacher gets 2 hours in both classes, which meets the page's starting minimum of 1. Who
    // is missing from a row therefore depends on the leaderships alone.
    for (std::size_t t : {x, y, z})
        for (std::size_t k : {a, b})
            f.unit(t, k, m, 2);
    RecountAllHours(plan());
    plan().schoolClass(a)->Klassenleiter = static_cast<std::uint16_t>(x);
    plan().schoolClass(b)->Klassenleiter2 = static_cast<std::uint16_t>(y);
    plan().schoolClass(b)->Klassenleiter = static_cast<std::uint16_t>(x);
    ClassLeadersPageModel page(plan());

    const std::vector<ClassLeaderRow> rows = page.ClassGrid();
    ASSERT_EQ(rows.size(), 2u);
    // The column count is larger than the longest row: 7 columns, while 5a fills 5 cells and 5b
    // fills 4.
    EXPECT_EQ(page.ClassGridColumns(), 3 + 4);
    // 5a: X leads it first and is left out of the candidates; Y (second leader of 5b) is grey.
    ASSERT_EQ(rows[0].cells.size(), 5u);
    EXPECT_EQ(rows[0].cells[0].colour, colors::MoneyGreen);
    EXPECT_EQ(rows[0].cells[1].text, "X");
    EXPECT_EQ(rows[0].cells[1].colour, colors::Lime);
    EXPECT_EQ(rows[0].cells[2].text, "");
    EXPECT_EQ(rows[0].cells[2].colour, colors::Yellow);
    std::vector<std::string> candidates;
    // The first three cells hold the class and its two leaders, so candidates begin at index 3.
    for (std::size_t c = 3; c < rows[0].cells.size(); ++c)
        candidates.push_back(rows[0].cells[c].text);
    EXPECT_EQ(candidates, (std::vector<std::string>{"Y", "Z"}));
    EXPECT_EQ(rows[0].cells[3].ink, 0x808080u);
    // Z leads no class and keeps the black ink, in contrast to Y's grey.
    EXPECT_EQ(rows[0].cells[4].ink, colors::Black);
    // 5b: both leaders are left out; only Z remains.
    ASSERT_EQ(rows[1].cells.size(), 4u);
    EXPECT_EQ(rows[1].cells[3].text, "Z");

    // X leads 5a first and 5b first; Y leads 5b second.
    plan().schoolClass(a)->Klassenleiter2 = static_cast<std::uint16_t>(x);
    // The page was built before X became second leader of 5a too, yet the grid must show it, so
    // the plan is read when the grid is asked for.
    const std::vector<ClassLeaderRow> teachers = page.TeacherGrid();
    ASSERT_EQ(teachers.size(), 3u);
    EXPECT_EQ(page.TeacherGridColumns(), 2 + 3);
    EXPECT_EQ(teachers[0].cells[1].colour, colors::Lime);
    EXPECT_EQ(teachers[0].cells[1].colour2, colors::Yellow) << "5a led both first and second";
    // X leads 5b only first. A single leadership fills colour and leaves colour2 at the window
    // background; only a double one, as in 5a, uses both.
    EXPECT_EQ(teachers[0].cells[2].colour2, colors::WindowBackground);
    EXPECT_EQ(teachers[1].cells[2].colour, colors::Yellow);
    EXPECT_EQ(teachers[2].cells[1].colour, colors::WindowBackground);
}

TEST_F(ClassLeadersPage, HidingDeletingAndTheFreeTeachersFollowTheLeadership)
{
    const std::size_t a = f.klasse("5a", 5);
    const std::size_t b = f.klasse("5b", 5);
    const std::size_t x = f.teacher("X");
    const std::size_t y = f.teacher("Y");
    f.teacher("Z");
    plan().schoolClass(a)->Klassenleiter = static_cast<std::uint16_t>(x);
    plan().schoolClass(b)->Klassenleiter2 = static_cast<std::uint16_t>(y);
    ClassLeadersPageModel page(plan());
    EXPECT_EQ(page.Leadership(), 2);
    EXPECT_EQ(page.MinimumHours, 1);
    // The literal is split after \xE4 because the following f is a hex digit and would otherwise
    // be read as part of the escape. Nothing is hidden yet, so X, Y and Z make 3.
    EXPECT_EQ(page.TeacherGroupCaption(), "Lehrkr\xE4" "fte (noch 3 einsetzbar)");

    page.HideFirstLeaders = true;
    // The flag is followed by this call, which brings K2LehrerFrei up to date. X leads 5a first
    // and drops out; Y leads only as second and stays.
    page.UpdateAvailableClassLeaders();
    EXPECT_FALSE(IsSetMember(x, distributionServices().K2LehrerFrei));
    EXPECT_TRUE(IsSetMember(y, distributionServices().K2LehrerFrei));
    // With both flags set Y goes as well, so only Z is left of the three.
    page.HideSecondLeaders = true;
    page.UpdateAvailableClassLeaders();
    EXPECT_EQ(page.TeacherGroupCaption(), "Lehrkr\xE4" "fte (noch 1 einsetzbar)");

    // Changing the leadership also changes the minimum hours, from 1 to 3, and the number in the
    // button captions.
    page.SetLeadership(1);
    EXPECT_EQ(page.MinimumHours, 3);
    EXPECT_EQ(page.HideButtonCaption(), "Klassen mit 1. Klassenleiter ausblenden");
    EXPECT_EQ(page.DeleteButtonCaption(), "Alle 1. Klassenleiter l\xF6schen");
    // 5a has X as first leader and leaves the chosen classes. 5b has only a second leader, which
    // does not count for leadership 1, so one class remains.
    page.HideClassesWithLeader();
    EXPECT_FALSE(IsSetMember(a, distributionServices().K2Klassen));
    EXPECT_TRUE(IsSetMember(b, distributionServices().K2Klassen));
    EXPECT_EQ(page.ClassGroupCaption(), "Klassen (1 zu beachten)");

    // Deleting works on the chosen classes only and on the current leadership only.
    plan().schoolClass(b)->Klassenleiter = static_cast<std::uint16_t>(y);
    // Y now leads 5b both first and second. Only the first entry may go, and 5a keeps X because
    // hiding took it out of the chosen classes.
    page.DeleteAllLeaders();
    EXPECT_EQ(leader(a, 1), x) << "5a is not chosen";
    EXPECT_EQ(leader(b, 1), 0);
    EXPECT_EQ(leader(b, 2), y);

    // The entries follow the current leadership 1, but the one at index 3 speaks of the other
    // leadership, the second.
    const std::vector<std::string> popup = page.PopupCaptions(b, x);
    EXPECT_EQ(popup[0], "X in 5b als 1. Klassenleiter setzen");
    EXPECT_EQ(popup[3], "In 5b den 2. Klassenleiter mit der Auswahlliste setzen");
    EXPECT_EQ(popup[4], "In 5b den 1. Klassenleiter l\xF6schen");
}

TEST_F(ClassLeadersPage, AutomaticSearchGivesEveryOpenClassALeaderAndClassGroupsTheSame)
{
    const std::size_t main = f.klasse("6a", 6);
    const std::size_t part = f.klasse("6a1", 6);
    plan().schoolClass(part)->Stammklasse = static_cast<std::uint16_t>(main);
    const std::size_t b = f.klasse("6b", 6);
    const std::size_t c = f.klasse("6c", 6);
    const std::size_t x = f.teacher("X");
    const std::size_t y = f.teacher("Y");
    const std::size_t z = f.teacher("Z");
    // X's hours lie in the partial class only. 6a has no lessons of its own and must still get X
    // through its group.
    f.unit(x, part, m, 4);
    f.unit(x, b, m, 4);
    f.unit(y, b, m, 4); // Y can only lead 6b, X both: the search must give 6b to Y
    f.unit(z, c, m, 4);
    // 6c already has its second leader, so the search has only the 6a group and 6b to fill.
    plan().schoolClass(c)->Klassenleiter2 = static_cast<std::uint16_t>(z);
    RecountAllHours(plan());
    ClassLeadersPageModel page(plan());
    std::vector<std::string> status, messages;
    // The first hook stays empty. Status lines and messages go to separate lists, so a message can
    // be told from ordinary progress.
    ClassLeaderSearchHooks hooks{{}, [&](const std::string& s) { status.push_back(s); },
                                 [&](const std::string& s) { messages.push_back(s); }};
    // An empty report means that the search was not refused.
    EXPECT_EQ(page.RunAutomaticSearch(hooks), "");
    EXPECT_EQ(leader(main, 2), x);
    EXPECT_EQ(leader(part, 2), x) << "the partial class shares its main class's leader";
    EXPECT_EQ(leader(b, 2), y);
    EXPECT_EQ(leader(c, 2), z) << "a class with a leader keeps him";
    EXPECT_FALSE(status.empty());
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(page.Running);
    // The sets are as before the run.
    EXPECT_TRUE(IsSetMember(x, distributionServices().K2LehrerFrei));
    EXPECT_TRUE(IsSetMember(c, distributionServices().K2Klassen));

    // Nothing left to do: the message comes at once and the search finds no class.
    status.clear();
    // The first run left no message, so the single one counted below comes from this run. Having
    // nothing to do is no refusal, and the report stays empty.
    EXPECT_EQ(page.RunAutomaticSearch(hooks), "");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Es gibt nichts zu tun, da in allen ausgew\xE4hlten Klassen\r\n2. Klassenleiter eingesetzt sind!");
}

TEST_F(ClassLeadersPage, AutomaticSearchRefusesBeforeItStarts)
{
    struct Case {
        const char* name;
        bool teacherForSecondClass;
        const char* reportPart;
    };
    // In the first case nobody free teaches in 7b. In the second X also has 3 hours there, so both
    // classes have a candidate, but it is the same one: 2 open classes against 1 teacher.
    const Case cases[] = {
        {"a class without candidate", false, "7b :Kein m\xF6glicher Klassenleiter"},
        {"fewer teachers than classes", true, "Es gibt 2freie Klassen, aber nur 1 verf\xFC" "gbare Lehrkr\xE4" "fte."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own plan, so the units and leaders of one do not add to the next.
        testing_support::CoupledPlan p;
        const std::size_t subject = p.subject("M");
        const std::size_t a = p.klasse("7a", 7);
        const std::size_t b = p.klasse("7b", 7);
        const std::size_t x = p.teacher("X");
        p.unit(x, a, subject, 3);
        // 7b's only teacher leads 7c first and is not free; a class without lessons would
        // let every teacher qualify.
        const std::size_t y = p.teacher("Y");
        const std::size_t k7c = p.klasse("7c", 7);
        p.plan().schoolClass(k7c)->Klassenleiter = static_cast<std::uint16_t>(y);
        // A second leader for 7c closes that class and uses up Z. This leaves 7a and 7b as the 2
        // open classes and X as the only free teacher.
        p.plan().schoolClass(k7c)->Klassenleiter2 = static_cast<std::uint16_t>(p.teacher("Z"));
        p.unit(y, b, subject, 3);
        p.unit(y, k7c, subject, 3);
        if (c.teacherForSecondClass)
            p.unit(x, b, subject, 3);
        RecountAllHours(p.plan());
        ClassLeadersPageModel page(p.plan());
        const std::string report = page.RunAutomaticSearch({});
        // PrintToString shows the bytes outside ASCII as escapes, which keeps a failure message
        // readable.
        EXPECT_NE(report.find(c.reportPart), std::string::npos) << testing::PrintToString(report);
        // X could have led 7a, so a search that assigned first and checked later would be caught
        // here.
        EXPECT_EQ(p.plan().schoolClass(a)->Klassenleiter2, 0) << "nothing was assigned";
    }
}

TEST_F(ClassLeadersPage, BothLeadershipsLetsAFirstLeaderLeadAnotherClassSecond)
{
    const std::size_t a = f.klasse("8a", 8);
    const std::size_t b = f.klasse("8b", 8);
    const std::size_t x = f.teacher("X");
    f.unit(x, a, m, 3);
    f.unit(x, b, m, 3);
    plan().schoolClass(a)->Klassenleiter = static_cast<std::uint16_t>(x);
    // With Y as its second leader 8a is closed, so 8b is the only class to fill. X is its only
    // teacher and already leads 8a first.
    plan().schoolClass(a)->Klassenleiter2 = static_cast<std::uint16_t>(f.teacher("Y"));
    RecountAllHours(plan());
    for (bool both : {false, true}) {
        SCOPED_TRACE(both ? "both" : "one leadership each");
        // Both passes share one plan, so 8b is opened again before each.
        plan().schoolClass(b)->Klassenleiter2 = 0;
        ClassLeadersPageModel page(plan());
        page.BothLeaderships = both;
        const std::string report = page.RunAutomaticSearch({});
        EXPECT_EQ(leader(b, 2), both ? x : 0u);
        // The report is empty exactly when X may take the second class; otherwise the search
        // refuses and says why.
        EXPECT_EQ(report.empty(), both) << report;
    }
}


TEST_F(ClassLeadersPage, AStoppedSearchTriesNoTeacherButStillEndsWithTheChains)
{
    const std::size_t a = f.klasse("9a", 9);
    const std::size_t x = f.teacher("X");
    f.unit(x, a, m, 3);
    RecountAllHours(plan());
    ClassLeadersPageModel page(plan());
    // The copy is taken after the page is built and before the run, so the comparison at the end
    // covers only what the search changes.
    const TAuswahlMenge classes = distributionServices().K2Klassen;
    std::vector<std::string> status;
    ClassLeaderSearchHooks hooks;
    // The user presses "Anhalten" before the first step looks at a class.
    hooks.poll = [&] { page.Stop = true; };
    hooks.status = [&](const std::string& s) { status.push_back(s); };
    EXPECT_EQ(page.RunAutomaticSearch(hooks), "");
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(status.empty()) << status.front();
    // The exchange chains run after a stop as after a finished search: the open class gets X.
    EXPECT_EQ(leader(a, 2), x);
    EXPECT_FALSE(page.Running);
    EXPECT_TRUE(AreSetsEqual(distributionServices().K2Klassen, classes));
}

} // namespace
