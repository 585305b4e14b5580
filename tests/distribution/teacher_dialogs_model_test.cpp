// The teacher data page, the remarks dialog and the obligation dialog as plain models: what a
// typed value does to the record, which values are refused, and the computed figures.

#include "distribution_fixture.h"

#include "distribution/obligation_dialog_model.h"
#include "distribution/teacher_data_page_model.h"
#include "distribution/teacher_remarks_model.h"
#include "distribution/teaching_load_figures.h"
#include "plandata/hour_counts.h"

namespace distribution_testing {
namespace {

using TeacherDataPage = DistributionTest;

// The cases run in order on one teacher, so a later case sees what an earlier one stored, and the
// figures checked after the loop are the sum of the accepted cases.
TEST_F(TeacherDataPage, TypedNumbersAreStoredOrRefused)
{
    TeacherDataPageModel page(plan());
    TLehrer& a = *plan().teacher(1);
    a.UPZ = 27;
    struct Case {
        int col;
        const char* text;
        bool accepted;
        bool message;
    };
    // Judged by the fields checked below, column 3 is SollStunden, 4 UPZ, 5 Ermaessigungen, 6
    // Anrechnungen and 7 Arbeitszeitkonto. A number above the column's limit is refused with a
    // message, while "-1", "x" and an empty text are refused silently. Blanks around a number do
    // no harm: " 22 " is stored as 22.
    const Case cases[] = {
        {4, "24", true, false},   {4, "300", false, true}, {4, "51", false, true}, {4, "-1", false, false},
        {4, "x", false, false},   {4, "", false, false},   {3, "101", false, true}, {5, "31", false, true},
        {6, "30", true, false},   {7, "300", true, false}, {7, "10001", false, true}, {3, " 22 ", true, false},
    };
    for (const Case& c : cases) {
        const TeacherDataEdit edit = page.CommitCell(c.col, 1, c.text);
        EXPECT_EQ(edit.accepted, c.accepted) << c.col << " " << c.text;
        EXPECT_EQ(!edit.message.empty(), c.message) << c.col << " " << c.text;
    }
    // Refused values left the record alone: no value is ever stored modulo 255.
    EXPECT_EQ(a.UPZ, 24);
    // Column 7 took 300 and then refused 10001, so 300 must survive. Column 5 only ever saw the
    // refused 31, which is why Ermaessigungen is still 0.
    EXPECT_EQ(a.Anrechnungen, 30);
    EXPECT_EQ(a.Arbeitszeitkonto, 300);
    EXPECT_EQ(a.SollStunden, 22);
    EXPECT_EQ(a.Ermaessigungen, 0);
    EXPECT_NE(page.CommitCell(4, 1, "300").message.find("0 bis 50"), std::string::npos);
}

TEST_F(TeacherDataPage, FunctionAndReducibleColumns)
{
    TeacherDataPageModel page(plan());
    TLehrer& a = *plan().teacher(1);
    a.Funktion = 8;
    // A lower-case letter is accepted and shown as "S". It adds the bit 4 to the value already
    // there, 8 + 4 = 12, instead of replacing it.
    page.CommitCell(1, 1, "s");
    EXPECT_EQ(a.Funktion, 12); // bit 8 stays
    EXPECT_EQ(page.TeacherRow(1)[1].text, "S");
    page.CommitCell(2, 1, "r");
    EXPECT_TRUE(a.Flags & kTeacherReducible);
    EXPECT_TRUE(IsSetMember(1, page.ReducibleTeachers()));
    // Another letter than "r" is not ignored here: it takes the reducible flag away again.
    page.CommitCell(2, 1, "x");
    EXPECT_FALSE(a.Flags & kTeacherReducible);
}

TEST_F(TeacherDataPage, RowFiguresAndGroupCommands)
{
    // Unit numbers start at 1. The load of each unit is set before the recount, because the row
    // below is compared with the teacher's counted Deputatstunden.
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        unit(u).LehrerDeputat = unit(u).Wochenstunden;
    RecountAllHours(plan());
    TeacherDataPageModel page(plan());
    TLehrer& a = *plan().teacher(1);
    a.UPZ = 0;
    auto row = page.TeacherRow(1);
    // With UPZ 0 the target is 0, so the difference in column 15 is the full load, and it is
    // painted red.
    EXPECT_EQ(row[14].text, "0");
    EXPECT_EQ(row[15].text, std::to_string(a.Deputatstunden)); // the whole counted hours
    EXPECT_EQ(row[15].colour, colors::Red);

    plan().teacher(2)->Flags |= kTeacherReducible;
    // The order matters: the first command writes 24 to everybody, the second then raises only the
    // teachers flagged reducible to 28. The other way round the 28 would be overwritten.
    page.SetAllObligations(24);
    page.SetReducibleObligations(28); // the caption's value
    EXPECT_EQ(a.UPZ, 24);
    EXPECT_EQ(plan().teacher(2)->UPZ, 28);
    // One hour of Mehrung on top of UPZ 24 gives the computed target 25, which the copy command
    // then carries into SollStunden.
    a.Mehrung = 1;
    page.BuildGrid(); // stores the computed targets
    EXPECT_EQ(a.EchtesDeputat, 25);
    page.CopyComputedTargets();
    EXPECT_EQ(a.SollStunden, 25);
    TAuswahlMenge some;
    ClearSet(some);
    IncludeSetMember(3, some);
    page.SetObligationFor(some, 23);
    EXPECT_EQ(plan().teacher(3)->UPZ, 23);
    EXPECT_EQ(plan().teacher(4)->UPZ, 24);
}

using TeacherRemarks = DistributionTest;

TEST_F(TeacherRemarks, StoresTextsAndStopsAtAnInvalidValue)
{
    // Teacher 0 is no valid start, so the model opens on the first teacher.
    TeacherRemarksModel m(plan(), 0);
    EXPECT_EQ(m.Teacher(), 1u);
    TLehrer& a = *plan().teacher(1);
    a.Infos[3].Wert = 5;
    a.Infos[4].Wert = kNoKeyValueWritten;
    // The dialog's arrays count from 0 and Infos from 1, so Infos[3] appears as keyValue[2]. The
    // marker for "no value" is shown as an empty text.
    TeacherRemarksTexts t = m.Show();
    EXPECT_EQ(t.keyValue[2], "5");
    EXPECT_EQ(t.keyValue[3], "");
    t.remark1 = std::string(300, 'x');
    t.remark2 = "Zusatz";
    t.keyText = {"Raum", "Tel", "Sport", "Vier"};
    t.keyValue = {"12", "abc", "", "7"};
    // Rows are stored from the top until one fails. Row 1 takes 12, row 2 stops at "abc", and rows
    // 3 and 4 are left alone. The remarks are stored nevertheless, the first cut from 300 to 255
    // characters.
    const TeacherRemarksStore s = m.Store(t);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.refusedRow, 2);
    // The escape \xFC is one byte and ends at the "l". A following digit or letter from a to f
    // would be read as part of it.
    EXPECT_EQ(s.message, "Ung\xFCltige Werteingabe abc");
    EXPECT_EQ(a.Bemerkung.size(), 255u);
    EXPECT_EQ(a.Zusatzinfo, "Zusatz");
    EXPECT_EQ(a.Infos[1].Wert, 12);
    EXPECT_EQ(a.Infos[2].Wert, kNoKeyValueWritten);
    EXPECT_EQ(a.Infos[3].Schluessel, ""); // later rows not taken
    // An emptied value keeps what was stored.
    t.keyValue = {"", "", "", ""};
    EXPECT_TRUE(m.Store(t).ok);
    EXPECT_EQ(a.Infos[1].Wert, 12);
    EXPECT_EQ(a.Infos[3].Wert, 5);
    EXPECT_EQ(a.Infos[3].Schluessel, "Sport");
    EXPECT_FALSE(m.Store({.keyValue = {"-100001", "", "", ""}}).ok);
}

TEST_F(TeacherRemarks, SteppingWrapsAroundAndAnEmptyPlanStoresNothing)
{
    TeacherRemarksModel m(plan(), 1);
    m.Previous();
    EXPECT_EQ(m.Teacher(), plan().LehrerZahl);
    m.Next();
    EXPECT_EQ(m.Teacher(), 1u);

    // Without teachers the model reports teacher 0 whatever start was asked for. Storing then
    // succeeds without doing anything, and stepping stays at 0.
    testing_support::CoupledPlan empty;
    TeacherRemarksModel none(empty.plan(), 3);
    EXPECT_EQ(none.Teacher(), 0u);
    EXPECT_TRUE(none.Store({.remark1 = "x"}).ok);
    none.Next();
    EXPECT_EQ(none.Teacher(), 0u);
}

using ObligationDialog = DistributionTest;

TEST_F(ObligationDialog, ValuesOutsideTheirRangeAreRefused)
{
    ObligationDialogModel m(plan(), 1);
    std::string message;
    EXPECT_FALSE(m.SetValue(ObligationField::UPZ, 51, &message));
    EXPECT_NE(message.find("0 bis 50"), std::string::npos);
    // Only this field is shown to take a negative number. The message pointer may be left out, as
    // here.
    EXPECT_TRUE(m.SetValue(ObligationField::Arbeitszeitkonto, -3));
    EXPECT_FALSE(m.SetValue(ObligationField::Minderung, -1));
    EXPECT_TRUE(m.SetValue(ObligationField::UPZ, 25));
    EXPECT_EQ(m.Value(ObligationField::UPZ), 25);
    EXPECT_EQ(m.Value(ObligationField::Arbeitszeitkonto), -3);
}

TEST_F(ObligationDialog, FiguresWarnOnAMismatchAndFlagsConflict)
{
    ObligationDialogModel m(plan(), 1);
    TLehrer& a = *plan().teacher(1);
    a.SollStunden = 20;
    EXPECT_FALSE(m.Figures().warn); // obligation 0: target 0, no warning
    // The target is 25 - 2 = 23 against the stored 20, and that mismatch raises the warning.
    m.SetValue(ObligationField::UPZ, 25);
    m.SetValue(ObligationField::Anrechnungen, 2);
    ObligationFigures fig = m.Figures();
    EXPECT_EQ(fig.targetLine, "Zu unterricht. Sollstunden: 23");
    EXPECT_TRUE(fig.warn);
    EXPECT_TRUE(fig.upperLevelLine.empty());
    EXPECT_FALSE(m.SetReducible(true));
    fig = m.Figures();
    EXPECT_EQ(fig.individualLine, "reduzierte indiv. UPZ: 25"); // 25 is not reduced
    // The return value reports a conflict, not success: ticking the first flag gave false, and
    // ticking the second beside it gives true.
    EXPECT_TRUE(m.SetPartTime(true));
    EXPECT_TRUE(m.Reducible() && m.PartTime()); // both stay as ticked
    // Writing 23 into SollStunden removes the mismatch, so the warning disappears.
    EXPECT_EQ(m.StoreComputedTarget(), 23);
    EXPECT_EQ(a.SollStunden, 23);
    EXPECT_FALSE(m.Figures().warn);
}

} // namespace
} // namespace distribution_testing
