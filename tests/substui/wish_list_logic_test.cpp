/*
 * Drives the wish list and the list of planned extra work without their windows: cell texts are
 * committed one by one, as if typed, and the stored records, the row texts and the row counts are
 * checked. Both lists number their rows from 1, and during entry the last row is an empty input
 * row that the count includes. Filling it brings a new one below, so the count tells where the
 * next item goes. The clean-up and checking steps then drop rows again.
 */
#include "substui/wish_list_logic.h"

#include "session_fixture.h"

#include "plandata/entity_kinds.h"
#include "plandata/plan_entries.h"
#include "plandata/week_grid.h"
#include "plandata/tdaten2.h"
#include "substdata/option_lists.h"
#include "substdata/timetables.h"
#include "substui/dremola2_session.h"

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_ui_tests;

namespace {

// Starts each test with just the input row in either list, whatever the example data holds.
class WishLists : public ::testing::Test {
protected:
    WishLists()
    {
        CopyExampleData(folder.path());
        session = std::make_unique<Dremola2Session>(
            EnvironmentFor(folder.path(), subst_ui_tests::Date(2026, 12, 14), &clock));
        session->Start();
        // Setting the count to 0 drops the loaded wishes from view; the next call adds the input
        // row, so a test begins with a count of 1. The planned items below are reset the same way.
        lists().WunschZahl = 0;
        EnsureWishInputRow(lists());
        year().PlanMehrarbeitZahl = 0;
        EnsurePlannedInputRow(plan(), year());
    }
    ~WishLists() override { session->Shutdown(); }
    SubstContext& ctx() { return session->context(); }
    OptionLists& lists() { return ctx().Listen; }
    TSchuljahr& year() { return ctx().Schuljahr; }
    // Needs an open day, which Start() in the constructor provides.
    const tdaten2& plan() { return *session->openDay()->Plan; }

    // Folder and clock are declared before the session and so destroyed after it; the session's
    // environment was given the clock's address.
    testing_support::TempDir folder;
    LockTime clock{46000, 30000};
    std::unique_ptr<Dremola2Session> session;
};

// Returning 0 means that nothing was chosen. A field filled although this was passed got its value
// from the typed text alone.
const EntityChoice kCancel = [](std::uint8_t) -> std::uint16_t { return 0; };

} // namespace

TEST_F(WishLists, WeightsAreClampedAndNamesLookedUpOrChosen)
{
    ASSERT_EQ(lists().WunschZahl, 1);
    struct Case {
        const char* typed;
        std::int32_t stored;
    };
    // Weights are held between -20 and 20: 35 is stored as 20 and -30 as -20, while a text that is
    // no number gives 0.
    for (const Case& c : {Case{"35", 20}, Case{"-30", -20}, Case{"viel", 0}, Case{"7", 7}}) {
        CommitWishCell(plan(), lists(), 1, WishColumn::Weight, c.typed, kCancel);
        EXPECT_EQ(lists().Vertretungswuensche[1].Gewicht, c.stored) << c.typed;
    }
    EXPECT_EQ(lists().WunschZahl, 1) << "no teacher or class yet: no further input row";
    CommitWishCell(plan(), lists(), 1, WishColumn::Teacher, "Sch", kCancel);
    EXPECT_NE(lists().Vertretungswuensche[1].Lehrer, 0);
    EXPECT_EQ(lists().WunschZahl, 2) << "a new input row";
    // The new input row starts with weight 5, not with the 7 just stored in row 1.
    EXPECT_EQ(lists().Vertretungswuensche[2].Gewicht, 5);

    int asked = 0;
    // A name that is not found falls back to the choice, which must be asked once and for classes.
    CommitWishCell(plan(), lists(), 1, WishColumn::Class, "gibtsnicht", [&](std::uint8_t kind) -> std::uint16_t {
        ++asked;
        EXPECT_EQ(kind, EntityKind::Classes);
        return 0;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(lists().Vertretungswuensche[1].Klasse, 0) << "a cancelled choice leaves the field empty";
    CommitWishCell(plan(), lists(), 1, WishColumn::Class, "Q11", kCancel);
    EXPECT_EQ(WishRowTexts(plan(), lists(), 1)[2], "Q11");

    // OK keeps complete rows only (the first always).
    RemoveIncompleteWishes(lists());
    // Row 1 has teacher and class and stays; row 2, the input row, has neither and goes, so 2
    // becomes 1.
    EXPECT_EQ(lists().WunschZahl, 1);
    ClearWishes(lists());
    EXPECT_EQ(lists().WunschZahl, 1) << "the input row stays";
    EXPECT_EQ(lists().Vertretungswuensche[1].Lehrer, 0);
}

TEST_F(WishLists, PlannedItemsThatNeverFitTheTimetableAreRemovedAndReported)
{
    // "Sch" teaches on Tuesday, first period.
    auto add = [&](const char* sign, const char* from, const char* to) {
        // The count is the number of the input row. Filling that row adds the next one, which the
        // following call fills.
        const int row = year().PlanMehrarbeitZahl;
        CommitPlannedCell(ctx(), plan(), year(), row, PlannedColumn::Teacher, "Sch", kCancel);
        CommitPlannedCell(ctx(), plan(), year(), row, PlannedColumn::Slot, "Di 1", kCancel);
        CommitPlannedCell(ctx(), plan(), year(), row, PlannedColumn::From, from, kCancel);
        CommitPlannedCell(ctx(), plan(), year(), row, PlannedColumn::To, to, kCancel);
        CommitPlannedCell(ctx(), plan(), year(), row, PlannedColumn::Sign, sign, kCancel);
    };
    add("+", "01.12.2026", "");
    add("-", "01.12.2026", "31.01.2027");
    add("-", "", "");
    ASSERT_EQ(year().PlanMehrarbeitZahl, 4) << "three items and the input row";
    EXPECT_EQ(PlannedRowTexts(year(), 1)[2], "Di1") << "the compact label";
    EXPECT_EQ(PlannedRowTexts(year(), 1)[4], "") << "an open end shows empty";
    EXPECT_EQ(PlannedRowTexts(year(), 2)[5], "-");

    const std::string report = CheckPlannedExtraWork(ctx(), year());
    // Of the 4 rows only the plus item is left: both minus items, dated or not, clash with the
    // lesson, and the empty input row goes too.
    EXPECT_EQ(year().PlanMehrarbeitZahl, 1) << report;
    EXPECT_EQ(PlannedRowTexts(year(), 1)[5], "+");
    EXPECT_NE(report.find("Sch "), std::string::npos) << report;
    // The report is single-byte text with F6 for the umlaut, so a UTF-8 literal would not be found
    // in it.
    EXPECT_NE(report.find(" hat Unterricht, Minusstunde nicht m\xF6glich\r\n"), std::string::npos) << report;

    // A typed date after the end moves the end with it.
    CommitPlannedCell(ctx(), plan(), year(), 1, PlannedColumn::To, "10.12.2026", kCancel);
    // The start jumps from 01.12. past the end just set to 10.12., so the end must follow to
    // 20.12.
    CommitPlannedCell(ctx(), plan(), year(), 1, PlannedColumn::From, "20.12.2026", kCancel);
    EXPECT_EQ(PlannedRowTexts(year(), 1)[4], "20.12.2026");
    TogglePlannedSign(year(), 1);
    EXPECT_EQ(PlannedRowTexts(year(), 1)[5], "-");
}

TEST_F(WishLists, TheSlotChoiceOffersTheTeachersLessonsOrFreePeriodsAndAddsFurtherRows)
{
    const std::uint16_t sch = FindEntityByShortName(plan(), EntityKind::Teachers, "Sch");
    ASSERT_NE(sch, 0);
    EXPECT_EQ(PlannedSlotOffer(plan(), year(), 1), TAuswahlMenge{}) << "the input row has no teacher";
    CommitPlannedCell(ctx(), plan(), year(), 1, PlannedColumn::Teacher, "Sch", kCancel);
    CommitPlannedCell(ctx(), plan(), year(), 1, PlannedColumn::Slot, "Di 1", kCancel);
    // A plus item is offered the periods the teacher teaches, a minus item the free ones. The
    // second toggle makes the row a plus item again for the steps below.
    const TAuswahlMenge plus = PlannedSlotOffer(plan(), year(), 1);
    TogglePlannedSign(year(), 1);
    const TAuswahlMenge minus = PlannedSlotOffer(plan(), year(), 1);
    TogglePlannedSign(year(), 1);
    std::vector<std::uint16_t> lessons;
    for (std::size_t slot = 1; slot <= plan().SlotZahl; ++slot) {
        const bool lesson = GetTeacherUnitAt(plan(), sch, slot) > 0;
        EXPECT_EQ(IsSetMember(slot, plus), lesson) << slot;
        EXPECT_EQ(IsSetMember(slot, minus), !lesson) << slot;
        if (lesson)
            lessons.push_back(static_cast<std::uint16_t>(slot));
    }
    ASSERT_GE(lessons.size(), 3u);
    const std::uint16_t own = FindEntityByShortName(plan(), EntityKind::Slots, "Di1");
    ASSERT_TRUE(IsSetMember(own, plus));

    // The row keeps its own slot; two more chosen become two rows, an existing one is not doubled.
    const std::uint16_t other = lessons[0] == own ? lessons[1] : lessons[0];
    const std::uint16_t third = lessons[2] == own ? lessons[1] : lessons[2];
    TAuswahlMenge chosen{};
    for (std::uint16_t slot : {third, own, other})
        AssignSetMember(slot, chosen, true);
    // The row's own slot must come first, since the row itself keeps it and the others become new
    // rows.
    const std::vector<std::uint16_t> ordered = OrderChosenSlots(plan(), year(), 1, chosen);
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_EQ(ordered.front(), own);
    AddPlannedSlots(plan(), year(), 1, ordered);
    // The repeated call must add nothing, as all three slots now have rows.
    AddPlannedSlots(plan(), year(), 1, ordered);
    const int rows = year().PlanMehrarbeitZahl;
    EXPECT_EQ(rows, 4) << "the item, the input row and two new rows";
    std::vector<std::string> labels;
    for (int r = 1; r <= rows; ++r)
        labels.push_back(PlannedRowTexts(year(), r)[2]);
    EXPECT_EQ(labels[0], "Di1");
    EXPECT_EQ(std::count(labels.begin(), labels.end(), FormatSlotShortLabel(plan(), other)), 1);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), FormatSlotShortLabel(plan(), third)), 1);
}
