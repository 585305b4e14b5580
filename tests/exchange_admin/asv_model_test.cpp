/*
 * Tests the in-memory ASV data of tasvdaten apart from any file. Tests fill its tables for
 * teachers, classes, subjects, couplings, elements and rails through the FindOrAdd calls and
 * append, run one step such as merging, splitting or rail building, and look at the entries by
 * index. Indices start at 1, and 0 stands for no entry. Steps that drop something blank the entry
 * instead of moving others up, which keeps stored indices valid. The last test carries results
 * from the target plan Zielplan back into the base plan.
 */
#include "exchange_admin/asv_data.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/pupils.h"

#include <gtest/gtest.h>

using namespace korva;
using namespace korva::exchange;

namespace {

struct Asv : ::testing::Test {
    tdaten2 base;
    tasvdaten d{&base};

    // Appends one lesson row and returns its index. Equal names lead to the same entries, so two
    // calls with equal arguments give twin rows.
    std::int32_t element(std::string_view teacher, std::string_view klasse, std::string_view subject, int hours,
                         std::string_view coupling = "")
    {
        tuelement e;
        e.Lehrer = d.FindOrAddTeacher(teacher, true);
        e.Klasse = d.FindOrAddClass(klasse, "", "-", "", true);
        e.Fach = d.FindOrAddSubject(subject, "1", subject, true);
        e.Koppel = d.FindOrAddCoupling(coupling, true);
        e.Stunden = hours;
        return d.Elemente.append(e);
    }
};

} // namespace

TEST_F(Asv, ShortNamesFollowTheCounterRule)
{
    struct Case { const char* id; const char* shortName; };
    // Short names have five characters. MUELLERA would also be MUELL, which is taken, so the last
    // character gives way to a counter: MUEL1, then MUEL2.
    for (const Case c : {Case{"MUELLER", "MUELL"}, Case{"MUELLERA", "MUEL1"}, Case{"MUELLERB", "MUEL2"}})
        EXPECT_EQ(d.Lehrer[d.FindOrAddTeacher(c.id, true)].Kuerzel, c.shortName) << c.id;
    // A class is told apart by name, group and school type, so all four calls add an entry. The
    // group is part of the short name (10Ax). Without one, 10A is taken and becomes 10A1, and as
    // that is taken too, the next counter is put behind it: 10A12.
    EXPECT_EQ(d.Klassen[d.FindOrAddClass("10A", "", "", "", true)].Kuerzel, "10A");
    EXPECT_EQ(d.Klassen[d.FindOrAddClass("10A", "x", "GY", "", true)].Kuerzel, "10Ax");
    EXPECT_EQ(d.Klassen[d.FindOrAddClass("10A", "", "RS", "", true)].Kuerzel, "10A1");
    EXPECT_EQ(d.Klassen[d.FindOrAddClass("10A", "", "MS", "", true)].Kuerzel, "10A12");
    EXPECT_EQ(d.Faecher[d.FindOrAddSubject("M", "2", "", true)].Kuerzel, "M_2");
    EXPECT_EQ(d.Faecher[d.FindOrAddSubject("Deutsch", "1", "", true)].Kuerzel, "Deuts");
    EXPECT_EQ(d.Faecher[d.FindOrAddSubject("Deutsch", "2", "", true)].Kuerzel, "Deut1");
}

TEST_F(Asv, LookupsCutKeysAndRefuseFullTables)
{
    const auto a = d.FindOrAddTeacher("ABCDEFGHIJKLxyz", true);
    EXPECT_EQ(d.FindOrAddTeacher("ABCDEFGHIJKLuvw", true), a) << "only the first 12 characters count";
    EXPECT_EQ(d.FindOrAddTeacher("", true), 0);
    EXPECT_EQ(d.FindOrAddCoupling("", true), 0);
    // 511 couplings fit. The next one returns -1, because 0 already means no coupling; teachers
    // and classes report a full table with 0.
    for (int i = 0; i < 511; ++i)
        ASSERT_GT(d.FindOrAddCoupling("K" + std::to_string(i), true), 0);
    EXPECT_EQ(d.FindOrAddCoupling("neu", true), -1);
    while (!d.Lehrer.full())
        d.FindOrAddTeacher("T" + std::to_string(d.Lehrer.count), true);
    EXPECT_EQ(d.FindOrAddTeacher("noch einer", true), 0);
    while (!d.Klassen.full())
        d.FindOrAddClass("K" + std::to_string(d.Klassen.count), "", "", "", true);
    EXPECT_EQ(d.FindOrAddClass("neu", "", "", "", true), 0);
}

TEST_F(Asv, LongCouplingNamesNeverJoin)
{
    // The eight-character name gets a new entry each time it is added, so its rows are not coupled
    // with each other. The four-character name is found again as usual.
    const auto a = d.FindOrAddCoupling("Schiene1", true);
    EXPECT_NE(d.FindOrAddCoupling("Schiene1", true), a);
    EXPECT_EQ(d.FindOrAddCoupling("Sch7", true), d.FindOrAddCoupling("Sch7", true));
}

TEST_F(Asv, TwinRowsGetPlaceholderTeachersOrNewSubjects)
{
    element("??1", "5A", "Mathe", 4);
    element("??1", "5A", "Mathe", 4);
    element("Le", "6A", "Deutsch", 4);
    element("Le", "6A", "Deutsch", 4);
    ASSERT_TRUE(d.SplitPlaceholderTeachers());
    EXPECT_EQ(d.Lehrer[d.Elemente[2].Lehrer].Kennung, "??2");
    ASSERT_TRUE(d.SplitTwinElements());
    EXPECT_EQ(d.Faecher[d.Elemente[4].Fach].Kennung, "Deu1");
    EXPECT_EQ(d.Faecher[d.Elemente[4].Fach].Bezeichnung, "Deutsch");
}

TEST_F(Asv, MergingJoinsOnlyCoupledPartners)
{
    const auto g1 = d.FindOrAddClass("10A", "1", "GY", "", true);
    const auto g2 = d.FindOrAddClass("10A", "2", "GY", "", true);
    // Builds the elements by hand because element() always takes the class without a group, while
    // this test needs the two groups of 10A.
    auto add = [&](std::int32_t klasse, const char* subject, const char* coupling, int pupils, std::size_t pupil) {
        tuelement e;
        e.Lehrer = d.FindOrAddTeacher("La", true);
        e.Klasse = klasse;
        e.Fach = d.FindOrAddSubject(subject, "1", subject, true);
        e.Koppel = d.FindOrAddCoupling(coupling, true);
        e.Schuelerzahl = pupils;
        IncludeSetMember(pupil, e.Teilnehmer);
        return d.Elemente.append(e);
    };
    const auto plain1 = add(g1, "M", "", 10, 1), plain2 = add(g2, "M", "", 11, 2);
    const auto kop1 = add(g1, "Sp", "SpK", 12, 3), kop2 = add(g2, "Sp", "SpK", 13, 4);
    d.Klassen[g1].Schuelerzahl = 20;
    d.Klassen[g2].Schuelerzahl = 22;
    tuschueler p;
    p.Familienname = "Neu";
    p.Klasse = "10A";
    p.Gruppe = "2";
    d.Schueler.append(p);

    EXPECT_TRUE(d.IsFirstOfSameName(g1));
    EXPECT_FALSE(d.IsFirstOfSameName(g2));
    // Everything of group 2 moves to group 1. The coupled pair becomes one element with 12 + 13 =
    // 25 pupils and both sets of members, and its second element is blanked. The class has 20 + 22
    // = 42 pupils, and without its group suffix the short name is 10A again.
    d.MergeClassGroups("10A");
    EXPECT_EQ(d.Elemente[plain1].Klasse, g1);
    EXPECT_EQ(d.Elemente[plain2].Klasse, g1) << "uncoupled elements stay two";
    EXPECT_EQ(d.Elemente[kop1].Schuelerzahl, 25);
    EXPECT_TRUE(IsSetMember(4, d.Elemente[kop1].Teilnehmer));
    EXPECT_EQ(d.Elemente[kop2].Klasse, 0);
    EXPECT_EQ(d.Elemente[kop2].Fach, 0);
    EXPECT_EQ(d.Klassen[g1].Schuelerzahl, 42);
    EXPECT_EQ(d.Klassen[g1].Kuerzel, "10A");
    EXPECT_TRUE(d.Klassen[g2].Name.empty());
    EXPECT_EQ(d.Schueler[1].Gruppe, "1");
    EXPECT_FALSE(d.IsFirstOfSameName(g1)) << "a unique name is no first of several";
}

TEST_F(Asv, DropUnusedEntitiesBlanksWhatNoElementUses)
{
    element("La", "5A", "M", 2);
    const auto idle = d.FindOrAddTeacher("Idle", true);
    const auto idleClass = d.FindOrAddClass("9Z", "", "", "", true);
    // La is used by the one element and stays. Idle is blanked in place, so the count remains 2.
    d.DropUnusedEntities();
    EXPECT_TRUE(d.Lehrer[idle].Kennung.empty());
    EXPECT_FALSE(d.Lehrer[idle].Uebernehmen);
    EXPECT_FALSE(d.Klassen[idleClass].Uebernehmen);
    EXPECT_TRUE(d.Lehrer[1].Uebernehmen);
    EXPECT_EQ(d.Lehrer.count, 2);
}

TEST_F(Asv, RailsBecomeCouplings)
{
    auto rail = [&](const char* name, int hours, std::initializer_list<std::int32_t> elements) {
        tuschiene r;
        r.Bezeichnung = name;
        r.Stunden = hours;
        for (auto e : elements)
            IncludeSetMember(static_cast<std::size_t>(e), r.Elemente);
        return d.Schienen.append(r);
    };
    const auto longCourse = element("A", "Q11", "Ph", 5);
    const auto shortCourse = element("B", "Q11", "Ch", 2);
    const auto c1 = element("C", "Q11", "Bio", 4, "K4"), c2 = element("D", "Q11", "Ek", 4, "K4");
    const auto misfit1 = element("E", "Q11", "G", 3, "K3"), misfit2 = element("F", "Q11", "Sk", 3, "K3");
    // S3 holds a course longer than the rail and one shorter. S4a and S4b each hold one half of
    // K4, which ties the two rails together, and one half of K3, whose three hours do not fit a
    // rail of four.
    rail("S3", 3, {longCourse, shortCourse});
    rail("S4a", 4, {c1, misfit1});
    rail("S4b", 4, {c2, misfit2});
    // The course of 5 hours is split: element 7 is new and takes the 3 hours in the rail, the old
    // one keeps 5 - 3 = 2 outside. The course of 2 hours fits and joins S3 whole. K4 takes on the
    // name S4a for both halves, whereas K3 keeps its own name and has no rail.
    ASSERT_TRUE(d.BuildRailCouplings());

    EXPECT_EQ(d.Schienen.count, 2) << "the two 4-hour rails of coupling K4 are one";
    EXPECT_EQ(d.Elemente[longCourse].Stunden, 2);
    EXPECT_EQ(d.Elemente[longCourse].Koppel, 0) << "the remainder stays outside the rail";
    ASSERT_EQ(d.Elemente.count, 7);
    const tuelement& inRail = d.Elemente[7];
    EXPECT_EQ(inRail.Stunden, 3);
    EXPECT_EQ(d.Koppeln[inRail.Koppel].Name, "S3");
    EXPECT_EQ(d.Elemente[shortCourse].Koppel, inRail.Koppel);
    EXPECT_EQ(d.Elemente[shortCourse].Stunden, 2);
    EXPECT_EQ(d.Koppeln[d.Elemente[c1].Koppel].Name, "S4a");
    EXPECT_EQ(d.Elemente[c2].Koppel, d.Elemente[c1].Koppel);
    EXPECT_EQ(d.Koppeln[d.Elemente[misfit1].Koppel].Name, "K3") << "a 3-hour coupling leaves the 4-hour rail";
    EXPECT_EQ(d.Elemente[misfit1].Schiene, 0);
}

TEST_F(Asv, RailWithoutNameStopsTheRun)
{
    const auto e = element("A", "Q11", "Ph", 3);
    tuschiene r;
    // The hours match those of the course, so the empty name is all that can make the run fail.
    r.Stunden = 3;
    IncludeSetMember(static_cast<std::size_t>(e), r.Elemente);
    d.Schienen.append(r);
    EXPECT_FALSE(d.BuildRailCouplings());
}

TEST_F(Asv, TransfersCarryCountsAndMembersIntoTheBasePlan)
{
    // The target plan as a conversion leaves it: one unit with two pupils.
    tdaten2& t = *d.Zielplan;
    // Both plans get the same class, teacher, subject and unit, each with index 1, so the unit of
    // one corresponds to the unit of the other.
    for (tdaten2* p : {&t, &base}) {
        AddClass(*p, "Q11");
        AddTeacher(*p, "La");
        AddSubject(*p, "Ph");
        const auto u = AppendLessonUnit(*p);
        p->unit(u)->Klasse = p->unit(u)->Lehrer = p->unit(u)->Fach = 1;
        p->schoolClass(1)->Jahrgangsstufe = 11;
    }
    t.unit(1)->Schuelerzahl = 17;
    for (const char* name : {"Anna", "Jörg"}) {
        const auto n = AppendPupil(t);
        t.pupil(n)->Vorname = name;
        t.pupil(n)->Name = "Groß";
        t.pupil(n)->Klasse = "Q11";
        t.pupil(n)->Jahrgang = 11;
    }
    // The list must be allocated before it is filled, and the test sets the number of lists
    // itself.
    AllocPersonList(t, 1);
    t.PersonenlistenZahl = 1;
    t.Personenlisten[1]->Art = 1;
    IncludeSetMember(1, t.Personenlisten[1]->Menge);
    IncludeSetMember(2, t.Personenlisten[1]->Menge);
    t.unit(1)->Schuelerliste = 1;
    // The base plan knows Anna and a pupil who has left the course.
    for (const char* name : {"Anna", "Weg"}) {
        const auto n = AppendPupil(base);
        base.pupil(n)->Vorname = name;
        base.pupil(n)->Name = "Groß";
        base.pupil(n)->Klasse = "Q11";
        base.pupil(n)->Jahrgang = 11;
    }
    AllocPersonList(base, 1);
    base.PersonenlistenZahl = 1;
    base.Personenlisten[1]->Art = 1;
    // Member 2 is Weg in this plan but Jörg in the target plan. Pupil numbers therefore cannot be
    // copied across; the pupils have to be matched by their data.
    IncludeSetMember(2, base.Personenlisten[1]->Menge);
    base.unit(1)->Schuelerliste = 1;

    d.TransferPupilCounts();
    EXPECT_EQ(base.unit(1)->Schuelerzahl, 17);

    // Pairs unit 1 of the target with unit 1 of the base plan for the transfer of members. The
    // counts above were carried over before this entry was set.
    d.EinheitenZielBasis[1] = 1;
    TAuswahlMenge grades;
    // Member 12 is grade 11, the grade of Q11, as the set is shifted by one.
    IncludeSetMember(12, grades);
    d.TransferCourseMembers(grades);
    ASSERT_EQ(base.SchuelerZahl, 3) << "the missing pupil is added";
    const auto& members = base.Personenlisten[1]->Menge;
    EXPECT_TRUE(IsSetMember(1, members));
    EXPECT_FALSE(IsSetMember(2, members)) << "a pupil no longer in the course leaves it";
    EXPECT_TRUE(IsSetMember(3, members));
    // Anna and Jörg are left, so the number of members replaces the 17 carried over before.
    EXPECT_EQ(base.unit(1)->Schuelerzahl, 2);
}
