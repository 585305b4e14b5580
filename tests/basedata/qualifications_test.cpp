/*
 * Checks who may teach which subject on a small school plan that is built afresh before each test.
 * The lists reach the plan from a text file, from the units or from a direct call, and the tests
 * read them back as strings of short names. Loads that show a message have their answer queued
 * before the call, with the exact text expected. The last tests cover the subject colour file and
 * the question a single unit asks.
 */
#include "school_fixture.h"

#include "basedata/qualifications.h"

#include "plandata/groups_schools.h"
#include "plandata/tdaten2.h"

#include "platform/files.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace korva;
using platform::Button;

namespace {

class QualificationTest : public basedata_testing::SchoolTest {
protected:
    void SetUp() override { buildSchool(); }

    // Joins the short names in teacher number order without a separator, so three teachers read
    // "ADE" and nobody reads "". A subject without a list reads as all teachers, "ABCDE", so the
    // string alone does not tell it from a list naming everyone.
    std::string teachersOf(std::size_t subject)
    {
        TAuswahlMenge set;
        GetSubjectTeacherSet(plan(), subject, set);
        std::string names;
        for (std::size_t t = 1; t <= plan().LehrerZahl; ++t)
            if (IsSetMember(t, set))
                names += plan().teacher(t)->Kuerzel.str();
        return names;
    }
    std::string write(const std::string& name, const std::string& text)
    {
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a string.
        const auto file = dir / name;
        EXPECT_TRUE(platform::writeFileAtomically(file, text).ok);
        return file.string();
    }

    testing_support::TempDir dir;
};

} // namespace

TEST_F(QualificationTest, TheFileNamesEveryTeachersSubjectsAndReadsBackTheSame)
{
    // M, Sp and Re have no list: everyone may teach them.
    const std::string text = FormatQualificationFile(plan());
    // A's line carries the open subjects M, Sp and Re besides E, where A is listed. D is absent
    // because only B has it.
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "A,M,E,Sp,Re");
    EXPECT_NE(text.find("\r\nB,M,D,Sp,Re\r\n"), std::string::npos);

    const auto file = dir / "lehrbef.txt";
    ASSERT_TRUE(SaveQualifications(plan(), file));
    // The load writes into the same plan, so the lists to compare with have to be copied first.
    auto before = testing_support::CopyOf(plan());
    ASSERT_TRUE(LoadQualifications(plan(), file));
    for (std::size_t s = 1; s <= plan().FaecherZahl; ++s)
        EXPECT_EQ(teachersOf(s), [&] {
            // The same steps as teachersOf, but on the copy, since teachersOf reads only plan().
            TAuswahlMenge set;
            GetSubjectTeacherSet(*before, s, set);
            std::string names;
            for (std::size_t t = 1; t <= before->LehrerZahl; ++t)
                if (IsSetMember(t, set))
                    names += before->teacher(t)->Kuerzel.str();
            return names;
        }()) << s;
}

TEST_F(QualificationTest, AFileNamingOneTeacherLeavesEveryOtherSubjectWithoutTeachers)
{
    // A load replaces the lists of all subjects: D goes from B to A, and the open subjects M, Sp
    // and Re end up with nobody. The blank line and B's line without subjects do not stop the
    // load.
    ASSERT_TRUE(LoadQualifications(plan(), write("q.txt", "A,D\r\n\r\nB\r\n")));
    EXPECT_EQ(teachersOf(fD), "A");
    for (std::size_t s : {fM, fE, fSp, fRe})
        EXPECT_EQ(teachersOf(s), "") << s;
}

TEST_F(QualificationTest, TheLinesThePlanKnowsAreTakenAndTheOthersNamedInOneMessage)
{
    // An unknown teacher drops the whole line, an unknown subject only itself: in "A,Q,D" teacher
    // A still gets D. The cases share one plan, which works because each load replaces the lists.
    const struct {
        const char* text;
        const char* skipped;
        const char* teachersOfD;
        const char* teachersOfM;
    } cases[] = {
        {"A,D\r\n,M\r\n", "Zeile 2: Das K\xFCrzel der Lehrkraft fehlt.", "A", ""},
        {"A,D\r\nX,M\r\nB,M\r\n", "Zeile 2: Die Lehrkraft X gibt es nicht.", "A", "B"},
        {"A,Q,D\r\n", "Zeile 1: Das Fach Q gibt es nicht (Lehrkraft A).", "A", ""},
        {"X,D\r\nA,Q\r\n", "Zeile 1: Die Lehrkraft X gibt es nicht.\r\nZeile 2: Das Fach Q gibt es nicht (Lehrkraft A).", "", ""},
    };
    int loads = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The literal is split after \xFC because a hex escape swallows every hex digit that
        // follows, and the b and e of the next word are such digits.
        dialogs.answer(Button::Ok, std::string("Die Lehrbef\xE4higungen wurden geladen. Was der Plan nicht kennt, wurde "
                                               "\xFC" "bergangen:\r\n") + c.skipped);
        EXPECT_TRUE(LoadQualifications(plan(), write("alt.txt", c.text)));
        EXPECT_EQ(teachersOf(fD), c.teachersOfD);
        EXPECT_EQ(teachersOf(fM), c.teachersOfM);
        ++loads;
        // The transcript keeps the messages of earlier loads, so the count is compared with the
        // loads so far.
        const std::string said = dialogs.transcript();
        int messages = 0;
        for (std::size_t at = said.find("wurde \xFC" "bergangen"); at != std::string::npos;
             at = said.find("wurde \xFC" "bergangen", at + 1))
            ++messages;
        EXPECT_EQ(messages, loads) << "one message a load";
    }
    // A missing file must leave the plan exactly as it was, not with emptied lists.
    const auto before = testing_support::CopyOf(plan());
    dialogs.answer(Button::Ok, "Die Datei der Lehrbef\xE4higungen konnte nicht geladen werden!");
    EXPECT_FALSE(LoadQualifications(plan(), dir / "fehlt.txt"));
    EXPECT_EQ(testing_support::PlanDifferences(*before, plan()), "");
}

TEST_F(QualificationTest, TheUnitsTellWhoTeachesWhat)
{
    DeriveQualificationsFromUnits(plan());
    EXPECT_EQ(teachersOf(fM), "ADE");
    EXPECT_EQ(teachersOf(fD), "BC");
    TAuswahlMenge chosen;
    IncludeSetMember(fM, chosen);
    // Clearing leaves M with nobody; it does not reopen the subject to everyone, which would read
    // "ABCDE".
    ClearQualifications(plan(), chosen);
    EXPECT_EQ(teachersOf(fM), "");
    EXPECT_EQ(FormatSubjectTeachers(plan(), fD), DescribeSelectionSet(plan(), EntityKind::Teachers, [&] {
                  TAuswahlMenge set;
                  GetSubjectTeacherSet(plan(), fD, set);
                  return set;
              }()));

    TAuswahlMenge subjects;
    IncludeSetMember(fSp, subjects);
    SetTeacherQualifications(plan(), a, subjects);
    CollectTeacherQualifiedSubjects(plan(), a, subjects);
    EXPECT_TRUE(IsSetMember(fSp, subjects));
    EXPECT_FALSE(IsSetMember(fM, subjects));
}

// M, Sp and Re have no list (everyone may teach them), E has A, C, E and D has B. A subject
// without a list that is not chosen becomes one nobody is qualified for.
TEST_F(QualificationTest, ATeachersSubjectsSetTheListsAndCloseTheOpenSubjectsHeLeaves)
{
    struct Step {
        std::size_t teacher;
        std::vector<std::size_t> subjects;
        std::vector<std::pair<std::size_t, std::string>> teachersAfter;
    };
    // The steps build on each other. First A joins D ("B" to "AB") and leaves E ("ACE" to "CE"),
    // while Sp stays open because it is chosen. Then C leaves E, and Sp closes. In the third step
    // M and Sp have empty lists, so C is alone in them.
    const Step steps[] = {
        {a, {fD, fSp}, {{fM, ""}, {fD, "AB"}, {fE, "CE"}, {fSp, "ABCDE"}, {fRe, ""}}},
        {c, {}, {{fM, ""}, {fD, "AB"}, {fE, "E"}, {fSp, ""}, {fRe, ""}}},
        {c, {fM, fSp}, {{fM, "C"}, {fD, "AB"}, {fE, "E"}, {fSp, "C"}, {fRe, ""}}},
    };
    for (const Step& step : steps) {
        TAuswahlMenge chosen;
        for (std::size_t s : step.subjects)
            IncludeSetMember(s, chosen);
        SetTeacherQualifications(plan(), step.teacher, chosen);
        for (const auto& [subject, names] : step.teachersAfter)
            EXPECT_EQ(teachersOf(subject), names) << "teacher " << step.teacher << ", subject " << subject;
    }
}

TEST_F(QualificationTest, ColourLinesSetKnownSubjectsOnly)
{
    // A colour other than 0 beforehand shows that the unreadable "rot" really stores 0 and is not
    // just skipped.
    plan().subject(fD)->Farbe = 77;
    const std::string text = "M,255\r\n,16\r\nD,rot\r\nXY,5\r\nE, -1\r\n";
    ASSERT_TRUE(LoadSubjectColours(plan(), write("farben.txt", text)));
    EXPECT_EQ(plan().subject(fM)->Farbe, 255u);
    EXPECT_EQ(plan().subject(fD)->Farbe, 0u);
    EXPECT_EQ(plan().subject(fE)->Farbe, 0xFFFFFFFFu);
    EXPECT_EQ(FormatSubjectColourFile(plan()).substr(0, 12), "M,255\r\nD,0\r\n");
    // The colour is written as a signed number, so 0xFFFFFFFF goes out as the -1 it came from.
    EXPECT_NE(FormatSubjectColourFile(plan()).find("E,-1\r\n"), std::string::npos);
    dialogs.answer(Button::Ok, "Die F\xE4" "cherfarbendatei wurde nicht geladen");
    EXPECT_FALSE(LoadSubjectColours(plan(), dir / "fehlt.txt"));
}

TEST_F(QualificationTest, AUnitAsksTheListOfItsSubject)
{
    const std::size_t subject = plan().unit(u1)->Fach;
    TAuswahlMenge none;
    // An empty set makes a list with nobody in it, which refuses every teacher until one is added.
    ASSERT_TRUE(SetSubjectTeacherList(plan(), subject, none));
    EXPECT_FALSE(IsTeacherQualifiedForUnit(plan(), u1, a));
    ASSERT_TRUE(AddTeacherQualification(plan(), a, subject));
    EXPECT_TRUE(IsTeacherQualifiedForUnit(plan(), u1, a));
    EXPECT_FALSE(IsTeacherQualifiedForUnit(plan(), u1, b));
    // Teacher a is on the list by now, so the refusal comes from the unit number.
    EXPECT_FALSE(IsTeacherQualifiedForUnit(plan(), 999, a));
}
