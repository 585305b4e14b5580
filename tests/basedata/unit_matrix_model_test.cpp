/*
 * Checks the model behind a matrix of classes against subjects, and the list of teachers qualified
 * for a subject. Each class and subject pair takes a block of two rows by two columns, after one
 * heading row and one heading column. Positions count from 1 and follow the order the model has
 * built, which can put preferred entries first.
 */
#include "school_fixture.h"

#include "basedata/unit_matrix_model.h"

#include "plandata/selection_sets.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

using namespace korva;

namespace {

class UnitMatrixTest : public basedata_testing::SchoolTest {
protected:
    void SetUp() override { buildSchool(); }
    // Gives the upper row of a class's block: position 1 starts at row 1, position 3 at row 5. Row
    // 0 is the heading.
    int rowOf(std::size_t klasse, const UnitMatrixModel& m) { return 2 * static_cast<int>(m.positionOfClass(klasse)) - 1; }
    int columnOf(std::size_t subject, const UnitMatrixModel& m)
    {
        return 2 * static_cast<int>(m.positionOfSubject(subject)) - 1;
    }
};

} // namespace

TEST_F(UnitMatrixTest, ABlockShowsTheLowestUnitOfItsClassAndSubjectAndTheStatusListsAll)
{
    const std::size_t second = f.unit(c, k5a, fM); // a second M unit of 5a, higher numbered
    UnitMatrixModel m(plan());
    TAuswahlMenge marks{}, teacherMarks{};
    m.setMarks(&marks, &teacherMarks);
    // Five classes and five subjects at two lines each, plus the heading, make 11.
    EXPECT_EQ(m.rowCount(), 2 * 5 + 1);
    EXPECT_EQ(m.columnCount(), 2 * 5 + 1);
    const int r = rowOf(k5a, m), col = columnOf(fM, m);
    EXPECT_EQ(m.unitAt(r, col), u1);
    EXPECT_EQ(m.cellText(r, col), "A");
    EXPECT_EQ(m.cellText(r, col + 1), "2");
    EXPECT_EQ(m.cellText(r + 1, col), "");
    EXPECT_EQ(m.cellText(0, col), "M");
    EXPECT_EQ(m.cellText(r, 0), "5a(A)");
    // Each teacher name is padded to six characters, and the lower numbered unit comes first.
    EXPECT_EQ(m.blockDescription(r, col), "A     C     ");
    EXPECT_EQ(m.unitsOfBlock(r + 1, col + 1), (std::vector<std::size_t>{u1, second}));

    IncludeSetMember(u1, marks);
    // The model was given the address of the set, not told of the change, so it has to be
    // invalidated before the mark is looked up.
    m.invalidate();
    EXPECT_EQ(m.cellText(r + 1, col + 1), "<-");
    // The coupling name below the teacher of a coupled unit.
    const int r2 = rowOf(k5b, m), c2 = columnOf(fD, m);
    EXPECT_EQ(m.cellText(r2 + 1, c2), GetCouplingName(plan(), CouplingOfUnit(plan(), u2)));
    EXPECT_EQ(m.cellText(rowOf(k6b, m), columnOf(fM, m)), ""); // no unit
    EXPECT_EQ(m.cellText(m.rowCount(), 1), "");               // outside
}

TEST_F(UnitMatrixTest, PreferredSubjectsAndClassesComeFirst)
{
    UnitMatrixModel m(plan());
    TAuswahlMenge subjects{}, classes{};
    IncludeSetMember(fRe, subjects);
    IncludeSetMember(k7a, classes);
    IncludeSetMember(k6a, classes);
    // The preferences are handed over as encoded selections, not as sets.
    m.buildOrders(EncodeSelectionSet(plan(), subjects, EntityKind::Subjects),
                  EncodeSelectionSet(plan(), classes, EntityKind::Classes));
    EXPECT_EQ(m.subjectAt(1), fRe);
    EXPECT_EQ(m.subjectAt(2), fM);
    // A set keeps no order of entry: 7a was included first, yet 6a leads because its number is
    // lower. The remaining classes follow in plan order.
    EXPECT_EQ(m.classAt(1), k6a);
    EXPECT_EQ(m.classAt(2), k7a);
    EXPECT_EQ(m.classAt(3), k5a);
    EXPECT_EQ(m.positionOfClass(k5a), 3u);
    // There are five subjects, so position 6 answers 0 instead of failing.
    EXPECT_EQ(m.subjectAt(6), 0u);
}

TEST_F(UnitMatrixTest, TheQualifiedTeachersComeByFreeCapacity)
{
    auto hours = [&](std::size_t t, int planned, int target) {
        plan().teacher(t)->Wochenstunden = static_cast<std::uint16_t>(planned);
        plan().teacher(t)->SollStunden = static_cast<std::uint16_t>(target);
    };
    // Free hours are target minus planned: c has 15, e has 0 and a has -2, which gives the order
    // c, e, a.
    hours(a, 12, 10); // over the target
    hours(c, 5, 20);
    hours(e, 8, 8); // exactly at it
    hours(b, 0, 30); // free, but not qualified for E
    using Look = QualifiedTeacherLine::Look;
    const auto lines = QualifiedTeachersOfSubject(plan(), fE);
    ASSERT_EQ(lines.size(), 3u);
    // The name is padded to six characters, the planned hours to four and the target to two, hence
    // the blank after Z:8.
    const struct {
        std::size_t teacher;
        const char* text;
        Look look;
    } expected[] = {{c, "C     5   Z:20", Look::Normal}, {e, "E     8   Z:8 ", Look::AtTarget}, {a, "A     12  Z:10", Look::OverTarget}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].teacher, expected[i].teacher) << i;
        EXPECT_EQ(lines[i].text, expected[i].text) << i;
        EXPECT_EQ(lines[i].look, expected[i].look) << i;
    }
    // A subject without a list of qualified teachers: every teacher may teach it.
    EXPECT_EQ(QualifiedTeachersOfSubject(plan(), fM).size(), plan().LehrerZahl);
    // No subject means no teachers, unlike a subject that merely lacks a list.
    EXPECT_TRUE(QualifiedTeachersOfSubject(plan(), 0).empty());
}
