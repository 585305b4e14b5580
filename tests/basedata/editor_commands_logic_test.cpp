/*
 * Runs the plain functions behind the editor's commands on a small plan and compares what they
 * return or write. The fixture gives the plan three teachers, two classes and two subjects,
 * numbered in the order they are added, and the tests add the units they need. Plan tests change
 * records and read them back from the same plan; the tests of wish texts and list output need no
 * plan and check returned values alone.
 */
#include "basedata/editor_commands_logic.h"

#include "coupled_plan_fixture.h"

#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

using namespace korva;

namespace {

class EditorCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"MUE", "SCH", "AB"})
            f.teacher(name);
        f.klasse("5a");
        f.klasse("5b");
        f.subject("M");
        f.subject("D");
    }
    tdaten2& plan() { return f.plan(); }
    testing_support::CoupledPlan f;
};

TEST_F(EditorCommandsTest, EveryUnitCountsWithItsWeeklyHours)
{
    // The arguments are teacher, class, subject and weekly hours, so this unit has 4 hours but
    // counts 2 for its teacher and 0 for its class.
    const std::size_t partly = f.unit(1, 1, 1, 4);
    plan().unit(partly)->LehrerDeputat = 2;
    plan().unit(partly)->KlassenDeputat = 0;
    const std::size_t full = f.unit(2, 1, 2, 3);
    plan().unit(full)->LehrerDeputat = plan().unit(full)->KlassenDeputat = 3;
    // Just the changed unit is counted: 2 and 0 become 4 and 4, while the second unit already
    // stood at 3 and 3.
    EXPECT_EQ(CountAllUnitsFully(plan()), 1u);
    EXPECT_EQ(plan().unit(partly)->LehrerDeputat, 4);
    EXPECT_EQ(plan().unit(partly)->KlassenDeputat, 4);
    EXPECT_EQ(plan().unit(full)->KlassenDeputat, 3);
}

TEST_F(EditorCommandsTest, CopiedColourPassesBetweenClassesAndTeachers)
{
    // The second argument picks the kind, 1 for classes and 2 for teachers, the third the row. The
    // result tells whether the plan changed, so Copy returns false although it fills the variable.
    std::uint32_t copied = 0;
    plan().schoolClass(1)->Farbe = 0x00FF00;
    EXPECT_FALSE(ApplyColourCommand(plan(), 1, 1, ColourCommand::Copy, copied));
    EXPECT_EQ(copied, 0x00FF00u);
    EXPECT_TRUE(ApplyColourCommand(plan(), 2, 3, ColourCommand::Paste, copied));
    EXPECT_EQ(plan().teacher(3)->Farbe, 0x00FF00u);
    EXPECT_TRUE(ApplyColourCommand(plan(), 1, 1, ColourCommand::Clear, copied));
    EXPECT_EQ(plan().schoolClass(1)->Farbe, 0u);
    EXPECT_EQ(copied, 0x00FF00u);
    // Rows that hold no entry change nothing.
    EXPECT_FALSE(ApplyColourCommand(plan(), 2, 4, ColourCommand::Paste, copied));
    EXPECT_FALSE(ApplyColourCommand(plan(), 1, 0, ColourCommand::Clear, copied));
}

TEST_F(EditorCommandsTest, MatrixHintNamesTheOtherTeachersOfClassAndSubject)
{
    // Class 1 and subject 1 end up with MUE twice, SCH once and AB twice. The hint has a line for
    // each unit, not for each teacher, so a name can repeat.
    f.unit(1, 1, 1);
    f.unit(2, 1, 1);
    f.unit(1, 1, 1);
    f.unit(3, 1, 1);
    f.unit(3, 1, 1);
    f.unit(2, 2, 1); // another class
    f.unit(2, 1, 2); // another subject
    const struct {
        std::size_t klasse, subject;
        const char* text;
        std::string expected;
    } cases[] = {
        {1, 1, "MUE", "Weitere Lehrkraft:\nSCH\nAB\nAB"},
        {1, 1, "SCH", "Weitere Lehrkraft:\nMUE\nMUE\nAB\nAB"},
        {2, 1, "SCH", ""},
        {1, 1, "XYZ", ""},
        {1, 1, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatrixTeacherHint(plan(), c.klasse, c.subject, c.text), c.expected) << c.text;
}

TEST(TeacherWishTexts, CaptionAndHintFollowTheLoadedWishes)
{
    // The literals are split after \xFC because a following f or b would be read as one more hex
    // digit of the escape.
    EXPECT_EQ(TeacherWishCaption(0), "Lehrerw\xFCnsche pr\xFC" "fen (0 geladen)");
    EXPECT_EQ(TeacherWishHint(false, 12, "W.txt"),
              "12 Lehrerw\xFCnsche wurden aus der Datei W.txt geladen.\nAktualisieren \xFC" "ber das Kontextmen\xFC der Checkbox");
    EXPECT_EQ(TeacherWishHint(false, 0, "W.txt"), "Die Wunschdatei W.txt muss bei Aktivieren der Option\nzuerst geladen werden.");
}

TEST(ListOutput, EveryListPageNamesItsWorkbookAndOrientation)
{
    const struct {
        EditorPage page;
        bool matrix;
        int orientation;
        const char* file;
        const char* sheet;
    } cases[] = {
        {EditorPage::Classes, false, 1, "Klassenliste", "Klassen"},
        {EditorPage::Subjects, false, 1, "Faecherliste", "F\xE4" "cher"},
        {EditorPage::Units, false, 1, "Unterrichtseinheiten", "Unterrichte"},
        {EditorPage::Units, true, 1, "Unterrichtsmatrix", "Unterrichte"},
        {EditorPage::SpecialHours, false, 0, "Sonderstunden", "Sonderstunden"},
        {EditorPage::SchoolTypes, false, 0, "Stundentafel", "StdTafel"},
        {EditorPage::CouplingList, false, 0, "Kopplungen", "Kopplungen"},
    };
    for (const auto& c : cases) {
        const ListOutput out = ListOutputOf(c.page, c.matrix);
        EXPECT_TRUE(out.print && out.export_) << c.file;
        EXPECT_EQ(out.orientation, c.orientation) << c.file;
        EXPECT_EQ(out.fileName, c.file);
        EXPECT_EQ(out.sheetName, c.sheet);
    }
    EXPECT_TRUE(ListOutputOf(EditorPage::SubjectRooms, false).secondGrid);
}

} // namespace
