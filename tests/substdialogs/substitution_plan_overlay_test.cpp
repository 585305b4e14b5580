/*
 * Lays the substitutions of a day over the timetable and checks what the class and teacher plans
 * then show. DescribeSubstitutionCell is tested first: for one plan, slot and optional highlighted
 * entry it returns state bits and a text, worked out from the day at the time of the call. The
 * later tests run FillPlanGridWithSubstitutions on a grid model that must already hold plan data
 * and an updated view, and read labels, cells and colours from it. Most tests write straight into
 * the day's entries, so a change shows in the next description without any further step.
 */
#include "substdialogs/substitution_plan_overlay.h"

#include "dialog_fixture.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/display_colors.h"
#include "plandata/tdaten2.h"
#include "planviews/colour_grid_model.h"
#include "planviews/week_plan_grid_model.h"
#include "substdata/day_records.h"
#include "substdata/entry_tests.h"
#include "substdata/day_lessons.h"
#include "substdata/substitute_candidates.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace subst_dialog_tests;

namespace {

class Overlay : public ::testing::Test, public ExampleDay {
protected:
    // Describes the slot of the entry that is also passed as the highlighted one. The slot is read
    // from that entry, so tests without a highlighted lesson call DescribeSubstitutionCell
    // themselves with 0. Kind 1 is a class plan, kind 2 a teacher plan.
    SubstitutionCell cell(int kind, std::size_t number, std::size_t entry)
    {
        return DescribeSubstitutionCell(ctx(), day(), day(), entry, kind, number, day().Eintraege[entry].Slot, "x");
    }
};

} // namespace

TEST_F(Overlay, AMissedLessonAndItsSubstituteShowInTheThreePlans)
{
    const std::size_t e = lessonOf("Bau", "Mo 3");
    ASSERT_NE(e, 0u);
    const TVertretungseintrag& x = day().Eintraege[e];
    const std::size_t mey = teacher("Mey");
    // Kru holds the other part of the coupled lesson and is there: he is named as a further part.
    const std::string kru = std::string(1, '\xFE') + "Kru";
    struct Case {
        const char* what;
        int kind;
        std::size_t number;
        std::uint32_t state;
        std::string text;
    };
    // The same entry looks different from each side: the class sees dashes where a substitute is
    // missing, the absent teacher sees his lesson in brackets. The states are compared as whole
    // values here, so a further bit would fail the test.
    const Case before[] = {
        {"the class plan without substitute", 1, x.Klasse, CellState::Substituted, "---" + kru},
        {"the absent teacher's plan", 2, x.Lehrer, CellState::Cancelled,
         "(" + FormatEntryLessonText(ctx(), day(), e, true) + ")"},
    };
    for (const Case& c : before) {
        const SubstitutionCell got = cell(c.kind, c.number, e);
        EXPECT_EQ(got.state, c.state) << c.what;
        EXPECT_EQ(got.text, c.text) << c.what;
    }
    // Entered directly in the day, and the cells are described anew below, so the dashes give way
    // to the name at once.
    day().Eintraege[e].Vertreter = static_cast<std::uint16_t>(mey);
    EXPECT_EQ(cell(1, x.Klasse, e).text, "Mey" + kru);
    const SubstitutionCell his = cell(2, mey, e);
    EXPECT_TRUE(his.state & CellState::Substituted);
    EXPECT_EQ(his.text, FormatEntryLessonText(ctx(), day(), e, true));
    // Another class at that time is left as the timetable has it.
    const std::size_t other = x.Klasse == 1 ? 2 : 1;
    EXPECT_EQ(cell(1, other, e).state & CellState::Substituted, 0u);
}

TEST_F(Overlay, ARoomChangeAndARelocationAreNamed)
{
    const std::size_t e = lessonOf("Web", "Mo 2");
    ASSERT_NE(e, 0u);
    TVertretungseintrag& x = day().Eintraege[e];
    x.Vertreter = x.Lehrer; // he holds it himself, elsewhere
    x.Vertretungsraum = 1;
    EXPECT_TRUE(cell(1, x.Klasse, e).state & CellState::RoomChange);
    x.Vertreter = 0;
    x.Vertretungsraum = 0;
    // The old kind is masked out before the new one is set; otherwise the bits of both would mix
    // into another kind.
    x.Flags = (x.Flags & ~EntryFlag::KindMask) | kindBits(EntryKind::VerlegtAuf);
    // Two numbers in one field: 1 in the high byte and the slot in the low byte. Slot 4 gives 256
    // + 4 = 260.
    x.VerlegtNach = static_cast<std::uint16_t>((1 << 8) | x.Slot);
    const SubstitutionCell moved = cell(1, x.Klasse, e);
    EXPECT_TRUE(moved.state & CellState::Relocated);
    EXPECT_FALSE(moved.state & CellState::Substituted) << "a relocation is no substitution";
    // rfind with position 0 can match at the very start alone, so this tests that the text begins
    // with the arrow.
    EXPECT_EQ(moved.text.rfind("->", 0), 0u) << moved.text;
    const SubstitutionCell absent = cell(2, x.Lehrer, e);
    EXPECT_EQ(absent.text.rfind("->", 0), 0u) << absent.text;
}

TEST(CellTextParts, APartIsJoinedOnceInFrontOrBehind)
{
    const std::string sep(1, '\xFE');
    struct Case {
        const char* what;
        std::string part, text;
        bool front;
        std::string expected;
    };
    // Parts are separated by the byte FE and compared as whole parts, so "Me" is added although
    // "Mey" is there. Of the part to be added, the text up to its first separator counts: "Mey",
    // separator, "Kle" adds just "Mey", and a part that begins with a separator adds nothing. A
    // part already present leaves the text and its order alone.
    const Case cases[] = {
        {"in front", "Mey", "Bau", true, "Mey" + sep + "Bau"},
        {"behind", "Mey", "Bau", false, "Bau" + sep + "Mey"},
        {"only up to the part's own separator", "Mey" + sep + "Kle", "Bau", true, "Mey" + sep + "Bau"},
        {"an empty part", "", "Bau", true, "Bau"},
        {"a part made only of a separator", sep + "Kle", "Bau", true, "Bau"},
        {"the whole text", "Bau", "Bau", true, "Bau"},
        {"already the first part", "Mey", "Mey" + sep + "Bau", true, "Mey" + sep + "Bau"},
        {"already the last part", "Bau", "Mey" + sep + "Bau", false, "Mey" + sep + "Bau"},
        {"already a middle part", "Kle", "Mey" + sep + "Kle" + sep + "Bau", true, "Mey" + sep + "Kle" + sep + "Bau"},
        {"a name that only starts like a part", "Me", "Mey" + sep + "Bau", true, "Me" + sep + "Mey" + sep + "Bau"},
        {"into an empty cell", "Mey", "", true, "Mey"},
    };
    for (const Case& c : cases) {
        // AddCellTextPart changes the text in place, so it works on a copy and the table stays as
        // it is.
        std::string text = c.text;
        AddCellTextPart(c.part, text, c.front);
        EXPECT_EQ(text, c.expected) << c.what;
    }
}

TEST_F(Overlay, TwoSubstitutesInOneClassCellAreTwoTextParts)
{
    const std::size_t e = lessonOf("Bau", "Mo 3");
    ASSERT_NE(e, 0u);
    day().Eintraege[e].Vertreter = static_cast<std::uint16_t>(teacher("Mey"));
    // Copied from the first entry, so lesson, class and slot agree and the two entries differ in
    // the substitute alone.
    TVertretungseintrag second = day().Eintraege[e];
    ASSERT_NE(teacher("Web"), 0u);
    second.Vertreter = static_cast<std::uint16_t>(teacher("Web"));
    ASSERT_TRUE(AddSubstitutionEntry(ctx(), day(), second));
    const std::size_t klasse = day().Eintraege[e].Klasse;
    const SubstitutionCell got = cell(1, klasse, e);
    EXPECT_TRUE(got.state & CellState::Substituted);
    const std::string sep(1, '\xFE');
    // The later entry's substitute stands in front. Both entries belong to the same coupled
    // lesson, so Kru would come up for each of them, but is named once.
    EXPECT_EQ(got.text, "Web" + sep + "Mey" + sep + "Kru") << "the co-teacher is not named twice";
    // A third entry with a substitute already named adds nothing.
    ASSERT_TRUE(AddSubstitutionEntry(ctx(), day(), second));
    EXPECT_EQ(cell(1, klasse, e).text, got.text);
}

TEST_F(Overlay, SupervisionsTakenOverAndGivenUpShowInBothTeachersPlans)
{
    const std::size_t bau = teacher("Bau");
    const std::size_t mey = teacher("Mey");
    const std::size_t slot = slotOf("Mo 4");
    ASSERT_NE(slot, 0u);
    // Clears the duties of the example plan, so that what the cells report can only come from the
    // ones added here.
    ClearBreakDuties(*day().Plan);
    for (int position = 0; position <= 2; ++position) {
        SCOPED_TRACE(position);
        const std::size_t duty = AddBreakDuty(*day().Plan, bau, slot);
        ASSERT_NE(duty, 0u);
        day().Plan->Aufsichten[duty].Lage = static_cast<std::uint8_t>(position);
        TVertretungseintrag x;
        ResetDayEntry(ctx(), x);
        x.Flags = EntryFlag::Supervision;
        // In an entry flagged as a supervision, Klasse holds the number of the duty and not a
        // class.
        x.Klasse = static_cast<std::uint16_t>(duty);
        x.Lehrer = static_cast<std::uint16_t>(bau);
        x.Vertreter = static_cast<std::uint16_t>(mey);
        x.Slot = static_cast<std::uint16_t>(slot);
        x.VonDatum = x.BisDatum = day().Datum;
        ASSERT_TRUE(AddSubstitutionEntry(ctx(), day(), x));
        // No entry is highlighted here, so the supervision has to be found through the teacher and
        // the slot.
        const SubstitutionCell his =
            DescribeSubstitutionCell(ctx(), day(), day(), 0, 2, mey, slot, "x");
        EXPECT_TRUE(his.state & CellState::supervisionTaken(position));
        EXPECT_EQ(his.duty(position), duty);
        const SubstitutionCell absent =
            DescribeSubstitutionCell(ctx(), day(), day(), 0, 2, bau, slot, "x");
        EXPECT_TRUE(absent.state & CellState::supervisionCancelled(position));
        EXPECT_FALSE(absent.state & CellState::supervisionTaken(position));
        // Another teacher's plan knows nothing of it.
        const SubstitutionCell other =
            DescribeSubstitutionCell(ctx(), day(), day(), 0, 2, teacher("Web"), slot, "x");
        EXPECT_FALSE(other.state & (CellState::supervisionTaken(position) | CellState::supervisionCancelled(position)));
        // Lowering the count drops the entry just added, which is the last one. The duty itself
        // stays in the plan, so the next position is tested with a further duty in the same slot.
        day().EintragZahl--; // the next position gets its own entry
    }
}

TEST_F(Overlay, ThePlansOfTheCandidatesShowTheirInsteadLessons)
{
    // The substitute choice and the plans beside it must agree on which lesson a candidate could
    // give instead: every instead lesson of the ranked list is marked in the candidate's plan.
    int checked = 0;
    for (std::size_t e = 1; e <= day().EintragZahl; ++e) {
        const TVertretungseintrag x = day().Eintraege[e];
        if (x.isAbsence() || !x.Slot || !x.Klasse || x.has(EntryFlag::Supervision))
            continue;
        // The evaluation works on marked entries. The mark is set for this one call and removed
        // right after it, or the next round would rate two lessons together.
        SetEntryMarked(day(), e, true);
        CandidateList list;
        std::size_t count = 0;
        EvaluateSubstituteCandidates(ctx(), day(), list, count, false);
        SetEntryMarked(day(), e, false);
        for (std::size_t i = 1; i <= count; ++i) {
            const TVertretungskandidat& c = list[i];
            if (!(c.Merkmale & CandidateFlag::InsteadSameDay))
                continue;
            // The low byte of Bezug is the slot of the lesson the candidate could give instead.
            // That slot is described, not the one of the missed lesson, while e stays highlighted.
            const std::size_t source = c.Bezug & 0xFF;
            const SubstitutionCell got = DescribeSubstitutionCell(ctx(), day(), day(), e, 2, c.Lehrer, source, "x");
            EXPECT_TRUE(got.state & CellState::Instead)
                << GetEntityShortName(*day().Plan, EntityKind::Teachers, c.Lehrer) << " for entry " << e;
            ++checked;
        }
        // Nothing is marked for the absent teacher himself, nor without a highlighted entry.
        for (std::size_t s = 1; s <= day().Plan->SlotZahl; ++s) {
            EXPECT_FALSE(DescribeSubstitutionCell(ctx(), day(), day(), e, 2, x.Lehrer, s, "x").state &
                         CellState::Instead);
            EXPECT_FALSE(DescribeSubstitutionCell(ctx(), day(), day(), 0, 2, teacher("Mey"), s, "x").state &
                         CellState::Instead);
        }
    }
    // Without this the test would pass on a day where no candidate has an instead lesson and
    // nothing was compared.
    EXPECT_GT(checked, 0) << "the example day offers no instead lesson";
}

TEST_F(Overlay, ASupervisionTakenOverDuringThePeriodIsLabelledAndShownInTheCell)
{
    const std::size_t bau = teacher("Bau");
    const std::size_t mey = teacher("Mey");
    const std::size_t slot = slotOf("Mo 4");
    struct Case {
        const char* what;
        int position;
        bool cellShowsDuty;
    };
    // The label is expected in all three positions, but the cell itself changes only for the duty
    // during the period, as the others lie outside it.
    const Case cases[] = {{"before the period", 0, false}, {"during the period", 1, true}, {"after it", 2, false}};
    ClearBreakDuties(*day().Plan);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t duty = AddBreakDuty(*day().Plan, bau, slot);
        ASSERT_NE(duty, 0u);
        day().Plan->Aufsichten[duty].Lage = static_cast<std::uint8_t>(c.position);
        TVertretungseintrag x;
        ResetDayEntry(ctx(), x);
        x.Flags = EntryFlag::Supervision;
        x.Klasse = static_cast<std::uint16_t>(duty);
        x.Lehrer = static_cast<std::uint16_t>(bau);
        x.Vertreter = static_cast<std::uint16_t>(mey);
        x.Slot = static_cast<std::uint16_t>(slot);
        x.VonDatum = x.BisDatum = day().Datum;
        ASSERT_TRUE(AddSubstitutionEntry(ctx(), day(), x));

        ColourGridModel cells;
        WeekPlanModel grid(cells);
        grid.AttachPlanData(day().Plan, plankind::Teacher, 1, static_cast<int>(mey));
        grid.UpdateView(refresh::Everything);
        // Counted after the timetable's own labels are in place, so the difference of 1 is the
        // duty taken over.
        const int before = grid.LabelCount();
        FillPlanGridWithSubstitutions(ctx(), day(), 0, plankind::Teacher, GetWeekMonday(day().Datum), grid, mey);
        ASSERT_EQ(grid.LabelCount(), before + 1);
        const taufsichtp& label = grid.Label(grid.LabelCount());
        EXPECT_EQ(label.text, "Pausenhof");
        EXPECT_EQ(label.position, c.position);
        EXPECT_EQ(label.look.textColor, programState().SubstColors.Vertretung);
        const GridCell cell = grid.CellOfSlot(static_cast<int>(slot));
        ASSERT_NE(cell.col, 0);
        // Compares two truth values, so the duty must be in the cell for position 1 and must be
        // absent from it for 0 and 2.
        EXPECT_EQ(grid.Entry(cell.col, cell.row).kind == 4, c.cellShowsDuty);

        // Bau's own plan greys the duty he gives up.
        ColourGridModel absentCells;
        WeekPlanModel absent(absentCells);
        absent.AttachPlanData(day().Plan, plankind::Teacher, 1, static_cast<int>(bau));
        absent.UpdateView(refresh::Everything);
        FillPlanGridWithSubstitutions(ctx(), day(), 0, plankind::Teacher, GetWeekMonday(day().Datum), absent, bau);
        // The label is searched by its duty number, because its place among the labels is not
        // known.
        bool greyed = false;
        for (int i = 1; i <= absent.LabelCount(); ++i)
            if (absent.Label(i).duty == duty)
                greyed = absent.Label(i).text == "(Pausenhof)" && absent.Label(i).look.textColor == programState().SubstColors.Ausfall;
        EXPECT_TRUE(greyed);
        // Both counts go back by one, which drops the last entry and the last duty. The next
        // position then starts with neither, and its label count again rises by exactly 1.
        day().EintragZahl--;
        day().Plan->AufsichtenZahl--; // each position gets its own duty
    }
}

TEST_F(Overlay, TheHighlightedLessonIsFramedInTheColourOfTheAffectedLesson)
{
    const std::size_t e = lessonOf("Bau", "Mo 3");
    ASSERT_NE(e, 0u);
    const std::size_t klasse = day().Eintraege[e].Klasse;
    // Distinct colours, so that the frame cannot pass by chance.
    const auto saved = programState().SubstColors;
    // The colours are shared program state. The destructor puts them back even when a failed
    // ASSERT leaves the test early. It refers to `saved`, which is declared before it and so
    // outlives it.
    struct Restore {
        const SubstitutionColors& colours;
        ~Restore() { programState().SubstColors = colours; }
    } restore{saved};
    programState().SubstColors.Planaktiv = 0x00123456u;
    programState().SubstColors.PlanRand = 0x00654321u;
    ColourGridModel cells;
    WeekPlanModel grid(cells);
    grid.AttachPlanData(day().Plan, plankind::Class, 1, static_cast<int>(klasse));
    grid.UpdateView(refresh::Everything);
    // Passing e highlights the lesson; the tests above pass 0 here and get no highlight.
    FillPlanGridWithSubstitutions(ctx(), day(), e, plankind::Class, GetWeekMonday(day().Datum), grid, klasse);
    const GridCell cell = grid.CellOfSlot(static_cast<int>(slotOf("Mo 3")));
    ASSERT_NE(cell.col, 0);
    const TZellFarben look = cells.GetCellColors(cell.col, cell.row);
    EXPECT_EQ(look.frameWidth, 2);
    // The frame takes Planaktiv and not PlanRand, which was given another value just to tell the
    // two apart.
    EXPECT_EQ(look.frameColor, 0x00123456u);
}
