#include "distribution_fixture.h"

#include "distribution/pupil_data.h"
#include "distribution/pupil_window_logic.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/pupils.h"

#include <string>
#include <vector>

namespace distribution_testing {
namespace {

using Pupils = std::vector<std::size_t>;

// The fixture's class 7a (units 1..4 of subject M, teachers A..D; unit 5 Sp in a coupling with
// unit 6 of 7b), a class 12 of year level 12 and pupils in both.
class PupilWindowLogicTest : public DistributionTest {
protected:
    void SetUp() override
    {
        DistributionTest::SetUp();
        k7a = 1;
        k7b = 2;
        k12 = f.klasse("Q12", 12);
    }
    std::size_t pupil(const std::string& name, const std::string& klasse, int grade)
    {
        const std::size_t n = AppendPupil(plan());
        TSchueler& p = *plan().pupil(n);
        p.Name = name;
        p.Vorname = "Vor";
        p.Klasse = klasse;
        p.Jahrgang = static_cast<std::uint8_t>(grade);
        return n;
    }
    Pupils members(std::size_t u) { return PupilsOfUnit(plan(), u); }
    std::size_t k7a = 0, k7b = 0, k12 = 0;
};

TEST_F(PupilWindowLogicTest, SelectingByClassGradeAndMissingClass)
{
    const std::size_t a = pupil("Alt", "7a", 7);
    const std::size_t b = pupil("Berg", "7b", 7);
    const std::size_t c = pupil("Cramer", "12", 12);  // no class is named "12"
    const std::size_t d = pupil("Dorn", "", 0);
    const std::size_t e = pupil("Ernst", "Q12", 12);
    struct Case {
        std::vector<int> tags;
        Pupils expected;
    };
    const std::vector<Case> cases = {
        {{int(k7a)}, {a}},
        {{int(k7b), int(k7a)}, {a, b}},
        {{kTagGradeBase + 12}, {c, e}},
        {{kTagGradeBase}, {d}},
        {{kTagNoClass}, {c, d}},
        {{}, {}},
    };
    for (const Case& t : cases)
        EXPECT_EQ(PupilsOfTags(plan(), t.tags), t.expected) << t.tags.size();
    std::vector<std::string> texts;
    for (const PupilWindowLine& l : PupilClassEntries(plan()))
        texts.push_back(l.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"7a", "7b", "Q12", "K11", "K12", "K13", "Sonst"}));
    EXPECT_EQ(PupilListLine(plan(), a), "1 Alt Vor 7a");
}

TEST_F(PupilWindowLogicTest, StoringPupilFields)
{
    std::string refusal;
    const std::size_t n = NextPupilNumber(plan(), refusal);
    EXPECT_EQ(n, 1u);
    PupilFields f;
    f.klasse = "7a";
    EXPECT_EQ(StorePupilFields(plan(), n, f), "Zuerst einen Familiennamen eingeben!");
    EXPECT_EQ(plan().SchuelerZahl, 0);

    // A class of year level 7 clears the upper-school boxes; the spin value is the grade.
    f.name = "Neu";
    f.firstNames = "Nina";
    f.klasse = "7a";
    f.grade = 8;
    f.k12 = true;
    f.sex = 1;
    EXPECT_EQ(StorePupilFields(plan(), n, f), "");
    ASSERT_EQ(plan().SchuelerZahl, 1);
    const TSchueler& p = *plan().pupil(1);
    EXPECT_EQ(p.Klasse.str(), "7a");
    EXPECT_EQ(p.Jahrgang, 8);
    f.klasse = "7a-lange-Klasse";
    EXPECT_EQ(StorePupilFields(plan(), n, f), "");
    EXPECT_EQ(p.Klasse.str(), "7a-la") << "five characters";
    EXPECT_EQ(p.Jahrgang, 12) << "a text that names no class keeps the box";
    EXPECT_EQ(p.Geschlecht, 2);
    EXPECT_EQ(p.Kurse[2].str(), "W");

    // An unknown class text keeps the box.
    f.klasse = "K12";
    f.sex = 0;
    EXPECT_EQ(StorePupilFields(plan(), 1, f), "");
    EXPECT_EQ(plan().pupil(1)->Jahrgang, 12);
    EXPECT_EQ(plan().pupil(1)->Kurse[2].str(), "M");
    const PupilFields back = ReadPupilFields(plan(), 1);
    EXPECT_TRUE(back.k12);
    EXPECT_EQ(back.sex, 0);

    EXPECT_NE(StorePupilFields(plan(), 5, f), "") << "a number past the next free one opens no record";
    EXPECT_EQ(plan().SchuelerZahl, 1);
    plan().SchuelerZahl = kMaxSchueler;
    EXPECT_EQ(NextPupilNumber(plan(), refusal), 0u);
    EXPECT_EQ(refusal, "Die Grenze von 2047 Sch\xFClern ist erreicht!");
    plan().SchuelerZahl = 1;
}

TEST_F(PupilWindowLogicTest, AssignedLinesShowOneLinePerCouplingGroup)
{
    // A third unit of teacher E in the coupling of units 5 and 6.
    const std::size_t x = f.unit(plan().unit(5)->Lehrer, k7a, f.subject("Ku"), 1);
    f.couple({5, 6, x});
    const std::size_t p = pupil("Alt", "7a", 7);
    SetPupilInUnit(plan(), p, 5, true);
    SetPupilInUnit(plan(), p, x, true);
    SetPupilInUnit(plan(), p, 2, true);
    const auto assigned = AssignedUnitLines(plan(), p);
    ASSERT_EQ(assigned.size(), 2u);
    std::vector<int> units = {assigned[0].tag, assigned[1].tag};
    std::sort(units.begin(), units.end());
    EXPECT_EQ(units, (std::vector<int>{2, 5}));
    // The other units of 7a are offered; 7b's unit is not.
    std::vector<int> possible;
    for (const PupilWindowLine& l : PossibleUnitLines(plan(), p))
        possible.push_back(l.tag);
    std::sort(possible.begin(), possible.end());
    EXPECT_EQ(possible, (std::vector<int>{1, 3, 4}));
    // The upper-school pupil is offered the units of classes of its grade.
    const std::size_t q12 = f.unit(f.teacher("Q"), k12, f.subject("D"), 3);
    const std::size_t upper = pupil("Ober", "K12", 12);
    ASSERT_EQ(PossibleUnitLines(plan(), upper).size(), 1u);
    EXPECT_EQ(PossibleUnitLines(plan(), upper)[0].tag, int(q12));
}

TEST_F(PupilWindowLogicTest, ClassUnitsTakeTheFirstDistinctSubjectElseTheLastOfTheWalk)
{
    // A coupling of two 7a units, subjects ER and EV, after a 7b unit.
    const std::size_t lead = f.unit(f.teacher("R"), k7b, f.subject("ER"), 2);
    const std::size_t er = f.unit(f.teacher("S"), k7a, f.subject("ER"), 2);
    const std::size_t ev = f.unit(f.teacher("T"), k7a, f.subject("EV"), 2);
    f.couple({lead, er, ev});
    ReorderUnitsByCoupling(plan());
    const std::size_t p = pupil("Alt", "7a", 7);
    AssignPupilsToClassUnits(plan(), {p});
    std::vector<std::size_t> of7aInRing;
    std::size_t first7a = 0, last7a = 0;
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u)
        if (IsPupilInUnit(plan(), p, u))
            of7aInRing.push_back(u);
    // Units 1..4 (uncoupled 7a units of M: all share M, so the last of each one-unit walk),
    // unit 5 (the Sp coupling), and one of the new ring.
    EXPECT_EQ(of7aInRing.size(), 6u);
    for (std::size_t u = 1; u <= plan().EinheitenZahl; ++u) {
        const TEinheit& e = *plan().unit(u);
        if (e.Klasse == k7a && GetEntityShortName(plan(), EntityKind::Subjects, e.Fach) == "ER")
            first7a = u;
        if (e.Klasse == k7a && GetEntityShortName(plan(), EntityKind::Subjects, e.Fach) == "EV")
            last7a = u;
    }
    EXPECT_TRUE(IsPupilInUnit(plan(), p, first7a));
    EXPECT_FALSE(IsPupilInUnit(plan(), p, last7a));

    // With both of one subject the last one of the walk wins.
    plan().unit(last7a)->Fach = plan().unit(first7a)->Fach;
    const std::size_t q = pupil("Berg", "7a", 7);
    AssignPupilsToClassUnits(plan(), {q});
    EXPECT_NE(IsPupilInUnit(plan(), q, first7a), IsPupilInUnit(plan(), q, last7a));
    // Pupils without a valid class stay out.
    const std::size_t r = pupil("Cramer", "9z", 9);
    AssignPupilsToClassUnits(plan(), {r});
    EXPECT_TRUE(AssignedUnitLines(plan(), r).empty());
}

TEST_F(PupilWindowLogicTest, BulkChangesOfSelectedPupils)
{
    const std::size_t a = pupil("Alt", "7a", 7);
    const std::size_t b = pupil("Berg", "7a", 7);
    const std::size_t c = pupil("Cramer", "7b", 3);
    // Dropping pupils on a unit without a list makes the list.
    EXPECT_EQ(plan().unit(1)->Schuelerliste, 0);
    AddPupilsToUnits(plan(), {a, b, c}, {1});
    EXPECT_EQ(members(1), (Pupils{a, b, c}));
    // Two units sharing one list: detaching one leaves the other's pupils.
    plan().unit(2)->Schuelerliste = plan().unit(1)->Schuelerliste;
    DetachUnitPupilLists(plan(), {2});
    EXPECT_TRUE(members(2).empty());
    EXPECT_EQ(members(1), (Pupils{a, b, c}));
    RemovePupilsFromUnit(plan(), {b}, 1);
    EXPECT_EQ(members(1), (Pupils{a, c}));
    AddPupilsToUnits(plan(), {a}, {3, 4});
    RemovePupilsFromAllUnits(plan(), {a});
    EXPECT_TRUE(AssignedUnitLines(plan(), a).empty());

    MovePupilsToClass(plan(), {a, c}, k12);
    EXPECT_EQ(plan().pupil(a)->Klasse.str(), "Q12");
    EXPECT_EQ(plan().pupil(c)->Jahrgang, 12);
    SetPupilsGrade(plan(), {b}, 9);
    EXPECT_EQ(plan().pupil(b)->Jahrgang, 9);
    DeriveGradesFromClass(plan(), {});
    EXPECT_EQ(plan().pupil(b)->Jahrgang, 7);

    ReplacePupilNamesByNumbers(plan());
    EXPECT_EQ(plan().pupil(c)->Name, "Sch\xFCler3");
    EXPECT_EQ(plan().pupil(c)->Vorname, "V.");
    EXPECT_EQ(plan().pupil(c)->Klasse.str(), "Q12");
    EXPECT_EQ(members(1), (Pupils{c})) << "memberships stay";

    AddPupilsToUnits(plan(), {a, b}, {1});
    RecountPupilNumbers(plan(), {1});
    EXPECT_EQ(plan().unit(1)->Schuelerzahl, 3);
}

TEST_F(PupilWindowLogicTest, UnitListFollowsTheFilters)
{
    const auto index = BuildUnitIndexTable(plan());
    ASSERT_EQ(index.size(), 6u);
    EXPECT_EQ(plan().unit(index.back())->Klasse, k7b) << "ordered by class";
    TAuswahlMenge classes, all;
    FillSet(all);
    EXPECT_TRUE(FilteredUnitLines(plan(), index, classes, all, all).empty());
    IncludeSetMember(k7b, classes);
    const auto lines = FilteredUnitLines(plan(), index, classes, all, all);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text.substr(0, 7), "G 7b Sp");
    EXPECT_NE(lines[0].text.find(" ("), std::string::npos) << "the coupling's identifier";
}

TEST_F(PupilWindowLogicTest, ImportStatusAndDetails)
{
    EXPECT_EQ(ImportStatusLines(plan()),
              (std::vector<std::string>{"Es sind noch keine Sch\xFClerinformationen geladen!", "",
                                        "Keine Sch\xFClereintr\xE4ge in den Unterrichtseinheiten"}));
    const std::size_t a = pupil("Alt", "7a", 7);
    SetPupilInUnit(plan(), a, 1, true);
    SetPupilInUnit(plan(), 3, 2, true); // a number beyond the pupils
    EXPECT_EQ(ImportStatusLines(plan())[0], "Es sind bereits 1 Sch\xFClerInnen vorhanden!");
    const auto details = PupilDetailLines(plan());
    ASSERT_EQ(details.size(), 6u);
    EXPECT_EQ(details[0], "Alt V 7a");
    EXPECT_EQ(details[2], "??? 2");
    EXPECT_EQ(details[3], "---");
    EXPECT_EQ(details[4], "??? 3");
    EXPECT_TRUE(IsSetMember(7 + 1, PlanGrades(plan())));
    EXPECT_TRUE(IsSetMember(12 + 1, PlanGrades(plan())));
}

TEST_F(PupilWindowLogicTest, TestsForUnitsWithoutPupilsCountOnlyThePlansPupils)
{
    const std::size_t a = pupil("Alt", "7a", 7);
    pupil("Berg", "7a", 7);
    SetPupilInUnit(plan(), a, 1, true);
    // Unit 2 holds only a number no pupil has: it counts as without pupils.
    SetPupilInUnit(plan(), 2014, 2, true);
    SetPupilInUnit(plan(), 2020, 3, true);
    TAuswahlMenge classes;
    IncludeSetMember(k7a, classes);
    const auto lines = UnitsWithoutPupils(plan(), classes);
    EXPECT_EQ(lines.size(), 4u) << "units 2, 3, 4 and 5";
    EXPECT_EQ(lines[0], FormatUnitText(plan(), 2));
    EXPECT_EQ(PupilsWithoutUnits(plan()), (Pupils{2}));
    TAuswahlMenge none;
    EXPECT_EQ(UnitsWithoutPupils(plan(), none), (std::vector<std::string>{"Kein Eintrag"}));
}

TEST_F(PupilWindowLogicTest, CollisionMatrixCountsCommonPupilsOfDifferentGroups)
{
    // A second unit of teacher E in the Sp coupling: one group with unit 5.
    const std::size_t x = f.unit(plan().unit(5)->Lehrer, k7a, f.subject("Ku"), 1);
    f.couple({5, 6, x});
    const std::size_t a = pupil("Alt", "7a", 7);
    const std::size_t b = pupil("Berg", "7b", 7);
    AddPupilsToUnits(plan(), {a, b}, {1});
    AddPupilsToUnits(plan(), {a}, {5, x, 2});
    AddPupilsToUnits(plan(), {a, b}, {6});
    const CollisionMatrix m = BuildCollisionMatrix(plan(), {1, 2, 5, 6, x});
    EXPECT_EQ(m.at(0, 0), 2);
    EXPECT_EQ(m.at(0, 1), 1);
    EXPECT_EQ(m.at(1, 0), 1);
    EXPECT_EQ(m.at(2, 3), 1) << "different teachers of one coupling";
    EXPECT_EQ(m.at(2, 4), 0) << "one group";
    EXPECT_EQ(m.at(4, 4), 1);
    EXPECT_EQ(CommonPupils(plan(), 1, 6), (Pupils{a, b}));
    EXPECT_TRUE(CommonPupils(plan(), 5, x).empty());
    const auto cells = CollisionMatrixCells(plan(), m);
    ASSERT_EQ(cells.size(), 8u);
    EXPECT_EQ(cells[3][0], "7a");
    EXPECT_EQ(cells[0][3], "7a");
    EXPECT_EQ(cells[3][4], "1");
    EXPECT_EQ(cells[5][7], "");
    // Changing a pupil's courses changes the matrix.
    SetPupilInUnit(plan(), a, 2, false);
    EXPECT_EQ(BuildCollisionMatrix(plan(), {1, 2}).at(0, 1), 0);
    EXPECT_EQ(CollisionMatrixCells(plan(), BuildCollisionMatrix(plan(), {})).size(), 4u);
    // Numbers beyond the pupil count are nobody.
    SetPupilInUnit(plan(), 7, 1, true);
    SetPupilInUnit(plan(), 7, 2, true);
    EXPECT_EQ(BuildCollisionMatrix(plan(), {1, 2}).at(0, 1), 0);
}

TEST_F(PupilWindowLogicTest, CouplingGroupsAndMovesBetweenThem)
{
    // Units 5 (teacher E, 7a) and 6 (teacher G, 7b) form the coupling.
    const std::uint16_t coupling = plan().unit(5)->Kopplung;
    const std::size_t a = pupil("Alt", "7a", 7);
    const std::size_t b = pupil("Berg", "7b", 7);
    const std::size_t c = pupil("Cramer", "8c", 8); // neither class nor grade of the ring
    SetPupilInUnit(plan(), a, 5, true);
    CouplingGroups g = BuildCouplingGroups(plan(), coupling);
    ASSERT_EQ(g.groups.size(), 2u);
    EXPECT_EQ(g.unit, 5u);
    EXPECT_EQ(g.groups[0].pupils, (Pupils{a}));
    EXPECT_TRUE(g.groups[1].pupils.empty());
    EXPECT_EQ(g.notDistributed, (Pupils{b})) << "a candidate by class; the pupil of 8c is none";
    EXPECT_EQ(CouplingCaption(plan(), 0), "Kopplung");
    EXPECT_LE(CouplingCaption(plan(), coupling).size(), 17u);

    // A pupil of 7a onto the group of 7b only stays and is named.
    const auto stayed = MovePupilsBetweenGroups(plan(), g.unit, g.groups[0].teacher, g.groups[1].teacher, {a});
    EXPECT_EQ(stayed, (Pupils{a}));
    EXPECT_TRUE(IsPupilInUnit(plan(), a, 5));
    const std::string message = NotMovedMessage(plan(), stayed);
    EXPECT_EQ(message.rfind("Folgende Sch\xFCler konnten nicht verschoben werden:", 0), 0u);
    EXPECT_NE(message.find("Alt"), std::string::npos);
    // From the list into a group, and from a group back to the list.
    EXPECT_TRUE(MovePupilsBetweenGroups(plan(), g.unit, 0, g.groups[1].teacher, {b, c}) == Pupils{c});
    EXPECT_TRUE(IsPupilInUnit(plan(), b, 6));
    EXPECT_TRUE(MovePupilsBetweenGroups(plan(), g.unit, g.groups[0].teacher, 0, {a}).empty());
    g = BuildCouplingGroups(plan(), coupling);
    EXPECT_TRUE(g.groups[0].pupils.empty());
    EXPECT_EQ(g.groups[1].pupils, (Pupils{b}));
    EXPECT_EQ(g.notDistributed, (Pupils{a}));
}

} // namespace
} // namespace distribution_testing
