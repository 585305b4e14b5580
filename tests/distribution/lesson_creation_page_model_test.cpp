// The creating lessons page: the matrix from the filters, the hours from the curriculum tables
// (a class with a school type the plan no longer has is reported), creating the units with the
// hours refused out of range, and the matrix file written and read again.

#include "distribution_fixture.h"

#include "basedata/school_types_logic.h"
#include "distribution/lesson_creation_page_model.h"
#include "distribution/teacher_assignment.h"
#include "plandata/hour_counts.h"
#include "plandata/pupils.h"

#include "support/temp_dir.h"

#include <fstream>

namespace {

using namespace distribution_testing;

// Adds a placeholder teacher and a subject without units to the plan, and looks up the numbers of
// the subjects and classes that the tests use as rows and columns.
class LessonCreationPage : public DistributionTest {
protected:
    void SetUp() override
    {
        DistributionTest::SetUp();
        ClearTeacherAssignmentUndo();
        programState().SubstituteTeachers = TSubstituteTeachers{};
        f.teacher("??1");
        RecountAllHours(plan());
        CollectSubstituteTeachers(plan());
        // Teacher A teaches 7a M, teacher G 7b Sp (coupled with E in 7a).
        for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u) {
            // Teacher numbers follow the order of creation: A to D are 1 to 4, E is 5 and G is 6.
            // The units are found through their teacher, so this does not depend on the unit
            // numbers left by the reordering.
            if (unit(u).Lehrer == 1) {
                m = unit(u).Fach;
                k7a = unit(u).Klasse;
            }
            if (unit(u).Lehrer == 6) {
                sp = unit(u).Fach;
                k7b = unit(u).Klasse;
            }
        }
        // De has no units yet, which leaves its cells free for the creation tests.
        de = f.subject("De");
    }
    void TearDown() override { ClearTeacherAssignmentUndo(); }
    std::size_t count(std::size_t klasse, std::size_t subject)
    {
        TAuswahlMenge units;
        return CountClassSubjectUnits(plan(), klasse, subject, units);
    }
    // The page narrowed to the fixture's subjects M, Sp, De and classes 7a, 7b.
    void filterToFixture(LessonCreationPageModel& page) const
    {
        // Changes just the filter sets. The lists and cells follow when the caller runs
        // RebuildLists().
        ClearSet(page.SubjectFilter);
        for (std::size_t s : {m, sp, de})
            IncludeSetMember(s, page.SubjectFilter);
        ClearSet(page.ClassFilter);
        IncludeSetMember(k7a, page.ClassFilter);
        IncludeSetMember(k7b, page.ClassFilter);
    }
    std::size_t m = 0, sp = 0, de = 0, k7a = 0, k7b = 0;
};

TEST_F(LessonCreationPage, CellTextsThatMayBeLeft)
{
    // Blank text and digits with spaces around them may be left; a letter, a sign or a decimal
    // point may not.
    const std::pair<const char*, bool> cases[] = {{"", true}, {"  ", true}, {"0", true}, {" 4 ", true},
                                                  {"12", true}, {"a", false}, {"3a", false}, {"-1", false},
                                                  {"2.5", false}};
    for (const auto& [text, ok] : cases)
        EXPECT_EQ(LessonCreationPageModel::IsAcceptableCellText(text), ok) << '"' << text << '"';
}

TEST_F(LessonCreationPage, TheFiltersGiveTheRowsAndColumns)
{
    LessonCreationPageModel page(plan());
    EXPECT_EQ(page.Subjects().size(), plan().FaecherZahl);
    filterToFixture(page);
    // Filled beforehand so that the empty cell after RebuildLists() proves something: the columns
    // have changed, and an old entry would now stand under another subject.
    page.Cell(0, 0) = "4";
    page.RebuildLists();
    // The order is that of the plan, M, Sp, De, so with this filter the columns are 0, 1 and 2.
    EXPECT_EQ(page.Subjects(), (std::vector<std::size_t>{m, sp, de}));
    EXPECT_EQ(page.Classes(), (std::vector<std::size_t>{k7a, k7b}));
    EXPECT_EQ(page.Cell(0, 0), "") << "the cells are emptied";
}

TEST_F(LessonCreationPage, CurriculumHoursFillTheRowsOfClassesWithATable)
{
    ASSERT_EQ(AddSchoolType(plan(), "GYM"), "");
    bool refused = false;
    // Hours are stored per school type, subject and year; the 7 matches the value both classes
    // were created with, otherwise the cells would stay empty.
    SetCurriculumValue(plan(), 1, de, 7, "4", refused);
    SetCurriculumValue(plan(), 1, sp, 7, "3", refused);
    SetClassSchoolType(plan(), k7a, 1);
    plan().schoolClass(k7b)->Schultyp = 6; // a type the plan does not have (any more)
    LessonCreationPageModel page(plan());
    EXPECT_EQ(page.SchoolTypeList(), (std::vector<std::string>{"GYM"}));
    const std::string report = page.FillFromCurriculum();
    EXPECT_EQ(report, "Folgende Stundentafeln stehen nicht zur Verf\xFCgung:\r\n ; Schultyp Nr. 6");
    // The page is not filtered here, so the column is searched. The iterators fit together only if
    // Subjects() returns the same container on each call, and a subject that is not listed would
    // give a column past the end.
    const auto col = [&](std::size_t subject) {
        return static_cast<std::size_t>(std::find(page.Subjects().begin(), page.Subjects().end(), subject) -
                                        page.Subjects().begin());
    };
    EXPECT_EQ(page.Cell(0, col(de)), "4");
    EXPECT_EQ(page.Cell(0, col(sp)), "3");
    EXPECT_EQ(page.Cell(0, col(m)), "") << "no curriculum hours: left empty";
    EXPECT_EQ(page.CellColour(0, col(m)), colors::Aqua) << "7a has units of M";
    // The colour tells of existing units, not of the text: this cell holds "4" but 7a has no unit
    // of De.
    EXPECT_EQ(page.CellColour(0, col(de)), colors::WindowBackground);
    EXPECT_EQ(page.Cell(1, col(de)), "") << "7b's table is missing";

    DeleteSchoolType(plan(), std::size_t{1});
    LessonCreationPageModel none(plan());
    EXPECT_EQ(none.SchoolTypeList(), (std::vector<std::string>{"Keine"}));
}

TEST_F(LessonCreationPage, UnitsAreMadeOnlyWhereTheClassHasNoneOfTheSubject)
{
    LessonCreationPageModel page(plan());
    filterToFixture(page);
    page.RebuildLists();

    // With no hours entered, the result text gets an extra last line asking for them.
    LessonCreationResult nothing = page.CreateUnits();
    EXPECT_EQ(nothing.message, "Es wurden 0 Einheiten erzeugt!\r\n0 Einheiten haben bereits existiert!\r\n\r\n"
                               "Es m\xFCssen Stundenzahlen eingetragen werden!");

    // Columns are M, Sp, De and rows 7a, 7b. The leading space in " 3" is accepted.
    page.Cell(0, 0) = "5"; // 7a M: four units exist
    page.Cell(0, 2) = " 3"; // 7a De: made
    page.Cell(1, 1) = "0";  // 7b Sp: nothing
    page.Cell(1, 2) = "2";  // 7b De: made
    const std::size_t before = plan().EinheitenZahl;
    const LessonCreationResult r = page.CreateUnits();
    EXPECT_EQ(r.created, 2u);
    // Counts units, not cells: the one cell 7a M finds four. 7b Sp adds nothing because its entry
    // is "0", although a unit exists there.
    EXPECT_EQ(r.existing, 4u);
    EXPECT_EQ(r.message, "Es wurden 2 Einheiten erzeugt!\r\n4 Einheiten haben bereits existiert!");
    EXPECT_EQ(plan().EinheitenZahl, before + 2);
    EXPECT_EQ(count(k7a, m), 4u);
    EXPECT_EQ(count(k7a, de), 1u);
    EXPECT_EQ(count(k7b, de), 1u);
    EXPECT_EQ(count(k7b, sp), 1u) << "the coupled unit only";
    // The cell takes the colour of existing units at once, without another RebuildLists().
    EXPECT_EQ(page.CellColour(0, 2), colors::Aqua);
    std::size_t placeholders = 0;
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        placeholders += plan().teacher(plan().unit(u)->Lehrer)->Kuerzel.str() == "??1" ? 1 : 0;
    EXPECT_EQ(placeholders, 2u) << "the new units are held by the placeholder";
}

TEST_F(LessonCreationPage, HoursBeyondTheWeekAreRefusedBeforeAnythingIsMade)
{
    LessonCreationPageModel page(plan());
    ASSERT_EQ(page.MaximumHours(), std::min<int>(plan().SlotZahl, 255));
    const std::size_t col = static_cast<std::size_t>(
        std::find(page.Subjects().begin(), page.Subjects().end(), de) - page.Subjects().begin());
    // A valid entry in the first row, ahead of the bad one in the second. Creating row by row
    // would leave one unit behind, so 0 created shows that the matrix is checked first.
    page.Cell(0, col) = "3";
    page.Cell(1, col) = std::to_string(page.MaximumHours() + 1);
    const std::size_t before = plan().EinheitenZahl;
    const LessonCreationResult r = page.CreateUnits();
    EXPECT_EQ(r.created, 0u);
    EXPECT_EQ(plan().EinheitenZahl, before);
    EXPECT_NE(r.message.find("Die Stundenzahl " + std::to_string(page.MaximumHours() + 1) + " f\xFCr 7b / De liegt "
                             "au\xDF" "erhalb des erlaubten Bereichs 0 bis " + std::to_string(page.MaximumHours())),
              std::string::npos)
        << r.message;
    // As one byte 300 would be 300 - 256 = 44, which looks like an ordinary number of hours; the
    // check must therefore run on the full number.
    page.Cell(1, col) = "300"; // would wrap in the unit's one-byte hours
    EXPECT_EQ(page.CreateUnits().created, 0u);
    EXPECT_EQ(plan().EinheitenZahl, before);
}

TEST_F(LessonCreationPage, TheMatrixFileIsWrittenAndReadBack)
{
    testing_support::TempDir dir;
    LessonCreationPageModel page(plan());
    ClearSet(page.SubjectFilter);
    IncludeSetMember(m, page.SubjectFilter);
    IncludeSetMember(de, page.SubjectFilter);
    page.RebuildLists();
    page.Cell(0, 1) = "4";
    // Not a number, yet saved and loaded as it stands: the matrix file keeps the cell text without
    // checking it.
    page.Cell(1, 0) = "x";
    // One line per class, with a bar after the class name and after each subject=text pair. Empty
    // cells are left out, which is why loading cannot clear a cell.
    EXPECT_EQ(page.MatrixFileText(), "7a|De=4|\r\n7b|M=x|\r\n");
    const std::filesystem::path file = dir.path() / "Einheitengitter.txt";
    ASSERT_EQ(page.SaveMatrix(file), "");

    LessonCreationPageModel again(plan());
    // The second page needs the same filter for its rows and columns to match the cell numbers
    // used below.
    again.SubjectFilter = page.SubjectFilter;
    again.RebuildLists();
    again.Cell(0, 0) = "9"; // not named in the file: kept
    ASSERT_EQ(again.LoadMatrix(file), "");
    EXPECT_EQ(again.Cell(0, 0), "9");
    EXPECT_EQ(again.Cell(0, 1), "4");
    EXPECT_EQ(again.Cell(1, 0), "x");
    EXPECT_EQ(again.CellColour(0, 0), colors::Aqua);

    // Unknown classes, entries without "=" and text after the last bar change nothing.
    again.ReadMatrixText("9z|M=3|\nno bar at all\n7b|De|M=2|De=5\n");
    // From "7b|De|M=2|De=5" the bare "De" is skipped, "M=2" replaces the "x", and "De=5" is
    // dropped because no bar closes it. These lines end in a plain line feed, while the saved ones
    // end in "\r\n".
    EXPECT_EQ(again.Cell(1, 0), "2");
    EXPECT_EQ(again.Cell(1, 1), "");
    EXPECT_NE(again.LoadMatrix(dir.path() / "missing.txt"), "");
}

} // namespace
