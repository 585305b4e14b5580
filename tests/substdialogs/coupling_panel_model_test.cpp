/*
 * Checks the panel that shows a coupled lesson as a table of teachers and classes, and the context
 * menus around it. A test lets one teacher of a coupling be absent, builds the panel for that
 * entry, finds its cell and asks what the menu offers there. Marks connect the parts: they are
 * stored in the day, the panel and the menus read them, and coupling uses them up. Panels and
 * menus are values computed at the time of the call, so they have to be built again after a mark
 * or an entry has changed.
 */
#include "substdialogs/coupling_panel_model.h"

#include "dialog_fixture.h"

#include "plandata/tdaten2.h"
#include "substdata/day_records.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_dialog_tests;

namespace {

class Coupling : public ::testing::Test, public ExampleDay {
protected:
    // A coupled lesson of the day missed by its absent teacher while another teacher of the
    // coupling is present.
    std::size_t coupledEntry() { return MissCoupledLesson(ctx(), day()); }
    // The panel cell of the entry's own teacher and class.
    std::pair<int, int> cellOf(const CouplingPanel& panel, std::size_t entry)
    {
        const TVertretungseintrag& e = day().Eintraege[entry];
        // -1 stays if the teacher or class is not in the panel. Rows and columns count from 0,
        // unlike the entries of the day.
        int row = -1, column = -1;
        for (std::size_t r = 0; r < panel.teachers.size(); ++r)
            if (panel.teachers[r] == e.Lehrer)
                row = static_cast<int>(r);
        for (std::size_t c = 0; c < panel.classes.size(); ++c)
            if (panel.classes[c] == e.Klasse)
                column = static_cast<int>(c);
        return {row, column};
    }
};

} // namespace

TEST_F(Coupling, TheCellOfTheAbsentTeacherShowsTheMissingSubstituteAndLeadsToTheEntry)
{
    const std::size_t e = coupledEntry();
    ASSERT_NE(e, 0u) << "a coupled lesson is missed";
    // With the option off the panel comes back with entry 0, which means that there is nothing to
    // show.
    EXPECT_EQ(BuildCouplingPanel(ctx(), day(), e, false).entry, 0u) << "the option hides the panel";
    const CouplingPanel panel = BuildCouplingPanel(ctx(), day(), e, true);
    ASSERT_GE(panel.teachers.size(), 2u);
    EXPECT_EQ(panel.rowHeads.size(), panel.teachers.size());
    EXPECT_EQ(panel.columnHeads.size(), panel.classes.size());
    const auto [row, column] = cellOf(panel, e);
    // Both checks must stop the test before the casts below, as -1 turned into a size would index
    // far outside the table.
    ASSERT_GE(row, 0);
    ASSERT_GE(column, 0);
    const CouplingCell& cell = panel.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    EXPECT_TRUE(cell.substituted);
    // The text has to begin with the dashes, which stand where the name of a substitute would be.
    EXPECT_EQ(cell.text.rfind("----(", 0), 0u) << cell.text;
    EXPECT_EQ(EntryForCouplingCell(ctx(), day(), panel, row, column), e);
    // Row -1 lies before the table, and the column count used in the next check is one past the
    // last column. Both give entry 0 instead of reading outside the cells.
    EXPECT_EQ(EntryForCouplingCell(ctx(), day(), panel, -1, column), 0u);
    EXPECT_EQ(EntryForCouplingCell(ctx(), day(), panel, row, static_cast<int>(panel.classes.size())), 0u);

    CouplingMenu menu = PrepareCouplingMenu(ctx(), day(), panel, row, column);
    EXPECT_EQ(menu.entry, e);
    EXPECT_EQ(menu.markCaption, "Markieren");
    EXPECT_FALSE(menu.coupleVisible) << "nothing is marked";
    ASSERT_TRUE(ToggleEntryMark(day(), e));
    // The first menu still describes the state without a mark, so it is prepared anew. The caption
    // now offers the opposite action.
    menu = PrepareCouplingMenu(ctx(), day(), panel, row, column);
    EXPECT_EQ(menu.markCaption, "Markierung aufheben");
    EXPECT_TRUE(BuildCouplingPanel(ctx(), day(), e, true).cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].marked);
}

TEST_F(Coupling, MarksOfTwoPeriodsCannotBeCoupled)
{
    const std::size_t e = coupledEntry();
    ASSERT_NE(e, 0u) << "a coupled lesson is missed";
    const CouplingPanel panel = BuildCouplingPanel(ctx(), day(), e, true);
    const int column = cellOf(panel, e).second;
    ToggleEntryMark(day(), e);
    // A present teacher of the coupling could take the marked lesson with his own.
    int present = -1;
    // Looks for the first row whose menu offers coupling while a single period is marked. Without
    // this check beforehand, the refusal at the end could have another cause than the second mark.
    for (std::size_t r = 0; r < panel.teachers.size() && present < 0; ++r)
        if (PrepareCouplingMenu(ctx(), day(), panel, static_cast<int>(r), column).coupleVisible)
            present = static_cast<int>(r);
    ASSERT_GE(present, 0) << "a teacher of the coupling is present";
    // The toggle stands last in the condition, so it runs only for used entries of another period.
    // If an entry refuses the mark the search goes on, and after the first success the loop ends
    // with exactly two marks.
    for (std::size_t i = 1; i <= day().EintragZahl; ++i)
        if (i != e && IsSubstitutionEntryUsed(day(), i) && day().Eintraege[i].Slot != day().Eintraege[e].Slot &&
            ToggleEntryMark(day(), i))
            break;
    EXPECT_FALSE(PrepareCouplingMenu(ctx(), day(), panel, present, column).coupleVisible);
}

TEST_F(Coupling, CouplingTheMarkedEntriesAssignsOneTeacherAndClearsTheMarks)
{
    const std::size_t e = coupledEntry();
    ASSERT_NE(e, 0u) << "a coupled lesson is missed";
    const CouplingPanel panel = BuildCouplingPanel(ctx(), day(), e, true);
    const int column = cellOf(panel, e).second;
    ToggleEntryMark(day(), e);
    std::size_t teacherToCouple = 0;
    for (std::size_t r = 0; r < panel.teachers.size() && !teacherToCouple; ++r) {
        const CouplingMenu menu = PrepareCouplingMenu(ctx(), day(), panel, static_cast<int>(r), column);
        // teacherToCouple is read only from a menu that offers coupling; 0 means that no such row
        // has been found yet.
        if (menu.coupleVisible)
            teacherToCouple = menu.teacherToCouple;
    }
    ASSERT_NE(teacherToCouple, 0u) << "a teacher of the coupling is present";
    // A copy, because the entry is looked for by teacher and slot afterwards. Coupling may change
    // the list, so index e is not relied on.
    const TVertretungseintrag before = day().Eintraege[e];
    SubstitutionWarnings warnings;
    CoupleMarkedEntries(ctx(), day(), teacherToCouple, false, warnings);
    for (std::size_t i = 1; i <= day().EintragZahl; ++i)
        EXPECT_FALSE(IsEntryMarked(day(), i)) << i;
    bool assigned = false;
    // Any entry that joins the old teacher and slot with the new substitute will do, wherever it
    // stands in the day.
    for (std::size_t i = 1; i <= day().EintragZahl; ++i)
        assigned = assigned || (day().Eintraege[i].Lehrer == before.Lehrer && day().Eintraege[i].Slot == before.Slot &&
                                day().Eintraege[i].Vertreter == teacherToCouple);
    EXPECT_TRUE(assigned);
    // A single undo has to take the assignment back; the loop after it would find the substitute
    // if coupling had been split into several steps.
    ASSERT_TRUE(session->Undo());
    for (std::size_t i = 1; i <= day().EintragZahl; ++i)
        EXPECT_FALSE(day().Eintraege[i].Lehrer == before.Lehrer && day().Eintraege[i].Slot == before.Slot &&
                     day().Eintraege[i].Vertreter == teacherToCouple)
            << "undone as one step";
}

TEST_F(Coupling, TheGridMenuOffersWhatTheEntryAllows)
{
    const std::size_t e = lessonOf("Bau", "Mo 3");
    ASSERT_NE(e, 0u);
    SubstitutionPopup p = PrepareSubstitutionPopup(day(), e);
    EXPECT_TRUE(p.markVisible);
    EXPECT_FALSE(p.unmarkVisible);
    EXPECT_FALSE(p.mergeVisible);
    EXPECT_FALSE(p.supervisionVisible);
    ToggleEntryMark(day(), e);
    // Marking and unmarking are separate menu items, and exactly one of them is visible, depending
    // on the mark of the entry.
    p = PrepareSubstitutionPopup(day(), e);
    EXPECT_FALSE(p.markVisible);
    EXPECT_TRUE(p.unmarkVisible);
    // An absence is never marked.
    EXPECT_FALSE(ToggleEntryMark(day(), 1));
}

TEST_F(Coupling, TheAbsenceMenuTogglesTheBreaksOfAnAbsenceInItsPeriodColumnOnly)
{
    ASSERT_TRUE(day().Eintraege[1].isAbsence());
    const struct {
        char code;
        bool visible;
    } columns[] = {{'S', true}, {'E', false}, {'A', false}, {' ', false}};
    // The break items belong to column S. The same absence offers none in the other three columns,
    // and entry 0, which is no entry, offers none even in S.
    for (const auto& c : columns)
        EXPECT_EQ(PrepareAbsencePopup(day(), 1, c.code).breakItemsVisible, c.visible) << c.code;
    EXPECT_FALSE(PrepareAbsencePopup(day(), 0, 'S').breakItemsVisible);

    const TVertretungseintrag before = day().Eintraege[1];
    AbsencePopup p = PrepareAbsencePopup(day(), 1, 'S');
    EXPECT_TRUE(p.breakBeforeChecked);
    EXPECT_TRUE(p.breakAfterChecked);
    // Reset so that the value 1 further down can come only from the toggle.
    day().Geaendert = 0;
    // The last argument picks the break: true is the one before the absence, false the one after
    // it.
    ToggleAbsenceBreak(ctx(), day(), 1, true);
    p = PrepareAbsencePopup(day(), 1, 'S');
    EXPECT_FALSE(p.breakBeforeChecked);
    EXPECT_TRUE(p.breakAfterChecked) << "the other break stays";
    EXPECT_TRUE(day().Eintraege[1].has(EntryFlag::Nachtrag));
    EXPECT_EQ(day().Geaendert, 1);
    ToggleAbsenceBreak(ctx(), day(), 1, false);
    EXPECT_FALSE(PrepareAbsencePopup(day(), 1, 'S').breakAfterChecked);
    // Each toggle is its own undo step.
    ASSERT_TRUE(session->Undo());
    // The second toggle is undone first, so the break after is checked again while the break
    // before is still off.
    EXPECT_FALSE(PrepareAbsencePopup(day(), 1, 'S').breakBeforeChecked);
    EXPECT_TRUE(PrepareAbsencePopup(day(), 1, 'S').breakAfterChecked);
    ASSERT_TRUE(session->Undo());
    // The whole entry is compared, so the flags have to be as before too, not just the two breaks
    // shown in the menu.
    EXPECT_TRUE(day().Eintraege[1] == before);
}
