/*
 * Checks the pupil records of a plan: reading a line of the pupil file, captions, searching,
 * deletion, unit memberships, the clean-up of the list table and the two collision reports. Pupils
 * are known by their number, counted from 1, and units hold those numbers in person lists. The
 * tests build pupils and memberships with the helpers of the test class, change the plan and read
 * the result back. A deletion shifts the higher numbers, so a number kept from before it may then
 * mean another pupil.
 */
#include "distribution_fixture.h"

#include "distribution/pupil_data.h"

#include "plandata/entity_texts.h"
#include "plandata/plan_entries.h"
#include "plandata/pupils.h"
#include "plandata/week_grid.h"

#include <string>
#include <vector>

namespace distribution_testing {
namespace {

class PupilDataTest : public DistributionTest {
protected:
    // Returns the number of the new record. Numbers follow the order of creation, which lets tests
    // write 1, 2, 3 instead of keeping the results.
    std::size_t pupil(const std::string& name, const std::string& first, const std::string& klasse, int grade)
    {
        const std::size_t n = AppendPupil(plan());
        EXPECT_NE(n, 0u);
        TSchueler& p = *plan().pupil(n);
        p.Name = name;
        p.Vorname = first;
        p.Klasse = klasse;
        p.Jahrgang = static_cast<std::uint8_t>(grade);
        return n;
    }
    void join(std::size_t u, std::initializer_list<std::size_t> pupils)
    {
        for (std::size_t p : pupils)
            SetPupilInUnit(plan(), p, u, true);
    }
    // Walks up to kMaxSchueler instead of the current pupil count, so a membership left behind
    // beyond the last pupil is found too. The result is in ascending order, as the comparisons
    // expect.
    std::vector<std::size_t> members(std::size_t u)
    {
        std::vector<std::size_t> out;
        for (std::size_t p = 1; p <= kMaxSchueler; ++p)
            if (IsPupilInUnit(plan(), p, u))
                out.push_back(p);
        return out;
    }
};

// A line of the pupil file as the school administration writes it, then the pupil in the plan's
// lists and captions.
TEST_F(PupilDataTest, APupilLineGivesNameClassGradeSexAndCourses)
{
    const std::size_t n = AppendPupil(plan());
    TSchueler& p = *plan().pupil(n);
    // K12 fills both the class text and the grade 12. F1/E comes before the empty field and is
    // stored in Kurse[5]; RU/ev comes after it and is not read.
    ParsePupilLine("#S0;17;\"Huber\";\"Anna Lena\";GS/w;KN/K12;F1/E;XY/1;;RU/ev", p);
    EXPECT_EQ(p.Name, "Huber");
    EXPECT_EQ(p.Vorname, "Anna Lena");
    EXPECT_EQ(p.Geschlecht, 2);
    EXPECT_EQ(p.Klasse.str(), "K12");
    EXPECT_EQ(p.Jahrgang, 12);
    EXPECT_EQ(p.Kurse[5].str(), "E");
    EXPECT_TRUE(p.Kurse[3].empty()) << "the empty field ended the items";
    // Kind 0 gives the names alone, 1 adds the grade or class, 3 shortens the first name to its
    // initial, and 2 gives an empty text.
    EXPECT_EQ(FormatPupilName(plan(), n, 0), "Huber Anna Lena");
    EXPECT_EQ(FormatPupilName(plan(), n, 1), "Huber Anna Lena 12");
    EXPECT_EQ(FormatPupilName(plan(), n, 3), "Huber A. 12");
    EXPECT_EQ(FormatPupilName(plan(), n, 2), "");

    const std::size_t m = AppendPupil(plan());
    TSchueler& q = *plan().pupil(m);
    q.Jahrgang = 7;
    // The names may also come without quotes. Outside the upper school the caption ends in the
    // class text and the initial has no point.
    ParsePupilLine("#S0;18;Maier;Jonas;GS/m;KN/7a", q);
    EXPECT_EQ(q.Geschlecht, 1);
    EXPECT_EQ(q.Jahrgang, 7);
    EXPECT_EQ(FormatPupilName(plan(), m, 1), "Maier Jonas 7a");
    EXPECT_EQ(FormatPupilName(plan(), m, 3), "Maier J 7a");
}

TEST_F(PupilDataTest, CaptionsOfUnusualPupils)
{
    const std::size_t seven = pupil("Berg", "Tom", "7a", 7);
    const std::size_t nameless = pupil("", "Eva", "7a", 7);
    // Grade 0 contradicts the class text 13 on purpose: the text decides on the upper-school form,
    // while the number printed is still the grade.
    const std::size_t upper = pupil("Kern", "Ida", "13", 0);
    EXPECT_EQ(FormatPupilName(plan(), seven, 1), "Berg Tom 7a");
    EXPECT_EQ(FormatPupilName(plan(), seven, 3), "Berg T 7a") << "no point without the upper school";
    EXPECT_EQ(FormatPupilName(plan(), nameless, 1), "Sch\xFCler Nr. 2");
    EXPECT_EQ(FormatPupilName(plan(), upper, 3), "Kern I. 0") << "class text 13 counts as upper school";
    // There are three pupils, so 9 and 0 name nobody; the caption then shows the number asked for.
    EXPECT_EQ(FormatPupilName(plan(), 9, 0), "??? 9");
    EXPECT_EQ(FormatPupilName(plan(), 0, 0), "??? 0");
}

TEST_F(PupilDataTest, FindingAPupilPrefersItsClassThenItsGrade)
{
    // Four records with the same names, so that class, grade and mode alone decide which one is
    // found.
    pupil("Lang", "Mia", "8b", 8);      // 1
    pupil("Lang", "Mia", "8a", 8);      // 2
    pupil("Lang", "Mia", "9c", 9);      // 3
    pupil("Lang", "Mia", "8c", 8);      // 4
    TSchueler sought;
    sought.Name = "Lang";
    sought.Vorname = "Mia";
    struct Case {
        const char* klasse;
        int grade;
        int mode;
        std::uint16_t found;
    };
    // With grade 8 and no class, pupils 1, 2 and 4 fit and the last wins. Grade 10 in mode 1
    // reaches grade 9, pupil 3; grade 11 is two away from it and finds nobody until mode 2.
    const std::vector<Case> cases = {
        {"8a", 9, 0, 2},  // the class wins over the grade
        {"", 8, 0, 4},    // the last one of the grade
        {"", 10, 0, 0},   // mode 0 takes nobody a grade apart
        {"", 10, 1, 3},   // mode 1 does
        {"", 11, 1, 0},
        {"", 11, 2, 4},   // modes 2 and above take anybody
    };
    for (const Case& c : cases) {
        sought.Klasse = c.klasse;
        sought.Jahrgang = static_cast<std::uint8_t>(c.grade);
        EXPECT_EQ(FindPupil(plan(), sought, c.mode), c.found) << c.klasse << " " << c.grade << " mode " << c.mode;
    }
    sought.Vorname = "mia";
    sought.Klasse = "8a";
    // Mode 2 accepts any class and grade, so the 0 can come only from the small letter in the
    // first name.
    EXPECT_EQ(FindPupil(plan(), sought, 2), 0) << "names compare case-sensitively";
}

TEST_F(PupilDataTest, DeletingAPupilMovesTheHigherOnesDownEverywhere)
{
    for (int i = 1; i <= 5; ++i)
        pupil("P" + std::to_string(i), "X", "7a", 7);
    join(1, {1, 3, 4});
    join(2, {5});
    // Pupil 4 becomes 3 and pupil 5 becomes 4. The members {1, 3, 4} of unit 1 therefore turn into
    // {1, 3}, and {5} in unit 2 into {4}.
    DeletePupil(plan(), 3);
    EXPECT_EQ(plan().SchuelerZahl, 4);
    EXPECT_EQ(plan().pupil(3)->Name, "P4");
    EXPECT_EQ(plan().pupil(4)->Name, "P5");
    EXPECT_EQ(members(1), (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(members(2), (std::vector<std::size_t>{4}));
    DeletePupil(plan(), 4);
    EXPECT_EQ(members(2), (std::vector<std::size_t>{})) << "the highest pupil only loses its memberships";
    // Three pupils are left, so the slot of the former fourth must be empty and not keep its
    // record.
    EXPECT_FALSE(plan().Schueler[4]);

    pupil("G9", "X", "9a", 9);
    pupil("G7", "X", "7b", 7);
    TAuswahlMenge grades;
    // Grade sets hold a grade one higher than its value: grade 9 is member 10.
    IncludeSetMember(9 + 1, grades);
    // G9 is pupil 4 and G7 pupil 5 at this point; removing G9 moves G7 down to 4.
    DeletePupilsOfGrades(plan(), grades);
    EXPECT_EQ(plan().SchuelerZahl, 4);
    EXPECT_EQ(plan().pupil(4)->Name, "G7");
}

TEST_F(PupilDataTest, PupilListsOfUnits)
{
    const std::size_t a = pupil("A", "a", "7a", 7);
    const std::size_t b = pupil("B", "b", "7a", 7);
    EXPECT_EQ(unit(1).Schuelerliste, 0);
    join(1, {a, b});
    EXPECT_NE(unit(1).Schuelerliste, 0);
    // Art tells the kinds of list apart: 1 for pupils, 2 for teachers.
    EXPECT_EQ(plan().personList(unit(1).Schuelerliste)->Art, 1);
    SetPupilInUnit(plan(), b, 2, false);
    EXPECT_EQ(unit(2).Schuelerliste, 0) << "taking a pupil out of a unit without list makes none";
    SetPupilInUnit(plan(), a, 1, false);
    EXPECT_EQ(members(1), (std::vector<std::size_t>{b}));
    join(5, {a});
    // Pupil a sits in unit 5 and b in unit 1; the highest number counts, not the highest unit.
    EXPECT_EQ(HighestAssignedPupil(plan()), b);
    EXPECT_TRUE(IsSetMember(a, CollectAssignedPupils(plan())));

    // A wrong count is set first, so the 1 below can come only from the recount.
    unit(1).Schuelerzahl = 9;
    RecountUnitPupils(plan(), 1);
    EXPECT_EQ(unit(1).Schuelerzahl, 1);
    SetPupilInUnit(plan(), b, 1, false);
    RecountUnitPupils(plan(), 1);
    EXPECT_EQ(unit(1).Schuelerzahl, 1) << "an empty list leaves the count";

    // Class 7b holds unit 6, coupled with unit 5 of class 7a.
    EXPECT_TRUE(PupilMatchesCouplingClasses(plan(), a, 6));
    plan().pupil(a)->Klasse = "x";
    EXPECT_TRUE(PupilMatchesCouplingClasses(plan(), a, 6)) << "by the grade when the class text names no class";
    // The class text still names no class, so the grade alone decides, and 8 fits no class of the
    // coupling.
    plan().pupil(a)->Jahrgang = 8;
    EXPECT_FALSE(PupilMatchesCouplingClasses(plan(), a, 6));

    ClearAllUnitPupilLists(plan());
    EXPECT_EQ(unit(5).Schuelerliste, 0);
    EXPECT_EQ(HighestAssignedPupil(plan()), 0u);
}

// After loading, pupil lists that no unit uses or that hold no pupil go; the table closes its
// gaps and the references follow, a teacher list between them stays.
TEST_F(PupilDataTest, UnusedAndEmptyPupilListsAreDropped)
{
    const std::size_t a = pupil("A", "a", "7a", 7);
    join(1, {a});                                         // list 1: used, with a pupil
    // append raises the count passed to it, which the assertion of four lists below relies on.
    TPersonenliste* orphan = plan().Personenlisten.append(plan().PersonenlistenZahl);
    orphan->Art = 1;                                      // list 2: no unit refers to it
    IncludeSetMember(a, orphan->Menge);
    TPersonenliste* teachers = plan().Personenlisten.append(plan().PersonenlistenZahl);
    teachers->Art = 2;                                    // list 3: the teachers of subject 1
    IncludeSetMember(1, teachers->Menge);
    plan().subject(1)->Fakultas = 3;
    GetUnitPupilList(plan(), 2);                          // list 4: used, but empty
    IncludeSetMember(a + 5, plan().personList(4)->Menge); // only a number beyond the pupils
    ASSERT_EQ(plan().PersonenlistenZahl, 4);

    // Lists 2 and 4 go, so the teacher list moves from 3 to 2. It is looked up through Fakultas
    // below, since a reference left at 3 would no longer find it.
    DeleteUnusedPupilLists(plan());
    EXPECT_EQ(plan().PersonenlistenZahl, 2);
    EXPECT_EQ(members(1), (std::vector<std::size_t>{a}));
    EXPECT_EQ(unit(2).Schuelerliste, 0);
    const TPersonenliste* kept = plan().personList(plan().subject(1)->Fakultas);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Art, 2);
    EXPECT_TRUE(IsSetMember(1, kept->Menge));
}

TEST_F(PupilDataTest, AFullListTableMakesNoPupilList)
{
    const std::size_t a = pupil("A", "a", "7a", 7);
    // Raising the count is enough to make the table look full; no lists are created.
    plan().PersonenlistenZahl = static_cast<std::uint16_t>(kMaxPersonenlisten);
    EXPECT_EQ(GetUnitPupilList(plan(), 1), 0);
    // With no room for a list the call changes nothing: the unit keeps reference 0 and the pupil
    // does not become a member.
    SetPupilInUnit(plan(), a, 1, true);
    EXPECT_EQ(unit(1).Schuelerliste, 0);
    EXPECT_FALSE(IsPupilInUnit(plan(), a, 1));
}

TEST_F(PupilDataTest, CoursesOfAPupilWithAndWithoutLabels)
{
    const std::size_t a = pupil("A", "a", "7a", 7);
    EXPECT_EQ(FormatPupilCourses(plan(), a, false), "");
    join(1, {a});
    join(5, {a});
    unit(5).FachBezeichner = "SpM";
    // Each course is class/teacher/subject, and the separator also follows the last one. The long
    // form ends with the unit's FachBezeichner, empty for unit 1 and SpM for unit 5.
    EXPECT_EQ(FormatPupilCourses(plan(), a, false), "7a/A/M,7a/E/Sp,");
    EXPECT_EQ(FormatPupilCourses(plan(), a, true), "7a/A/M///;7a/E/Sp//SpM;");
}

TEST_F(PupilDataTest, APupilInTwoLessonsAtOneSlotIsReportedOnce)
{
    const std::size_t a = pupil("Abel", "Kai", "7a", 7);
    const std::size_t b = pupil("Bach", "Ute", "7a", 7);
    join(1, {a, b});
    // Pupil a is in units 1 and 2, both placed at Monday 1: the one collision. Pupil b has just
    // unit 1 there, and units 5 and 6 belong to one coupling.
    join(2, {a});
    join(5, {b});
    join(6, {b});
    place(1, 1, 1);
    place(2, 1, 1);
    place(5, 1, 2);
    std::vector<std::string> lines;
    EXPECT_FALSE(CheckPupilSlotCollisions(plan(), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{FormatSlotShortLabel(plan(), f.slot(1, 1)) +
                                                   " :  1 Abel Kai /  mehrfach verplant",
                                               ""}))
        << "the two lessons of one coupling at Monday 2 do not collide";

    RemoveUnitFromSlot(plan(), 2, f.slot(1, 1));
    // The same vector is passed again; the check replaces its old lines instead of adding to them.
    EXPECT_TRUE(CheckPupilSlotCollisions(plan(), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"Kein Fehler"}));
}

TEST_F(PupilDataTest, APupilUnderTwoTeachersOfOneCouplingIsReported)
{
    const std::size_t a = pupil("Abel", "Kai", "7a", 7);
    join(5, {a});
    std::vector<std::string> lines;
    EXPECT_TRUE(CheckCouplingPupilCollisions(plan(), lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"Es wurde kein Fehler gefunden"}));
    join(6, {a});
    EXPECT_FALSE(CheckCouplingPupilCollisions(plan(), lines));
    // The literal is split after \xDF because the following e is a hexadecimal digit and would be
    // read as part of the escape.
    EXPECT_EQ(lines, (std::vector<std::string>{FormatUnitText(plan(), 5) +
                                               ":  1 Abel Kai 7a au\xDF" "erdem bei Lehrkraft G"}));
    // Units of one teacher in a coupling form one group.
    unit(6).Lehrer = unit(5).Lehrer;
    EXPECT_TRUE(CheckCouplingPupilCollisions(plan(), lines));
}

} // namespace
} // namespace distribution_testing
