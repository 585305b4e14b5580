/*
 * Checks the conversion of imported school data into a plan. A test fills the tables of a
 * tasvdaten with classes, teachers, subjects, couplings and lesson elements, may prepare a plan
 * that already holds something, and calls convert(). The conversion writes target numbers back
 * into those tables, and the tests follow them into the target plan. The last test reads a whole
 * export instead, saves the converted plan and has the file checked.
 */
#include "exchange_admin/asv_data.h"

#include "coupled_plan_fixture.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/program_state.h"
#include "plandata/program_settings.h"
#include "plantool/plan_tool.h"
#include "planfile/plan_loading.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace korva;
using namespace korva::exchange;
using testing_support::CopyOf;
using testing_support::CoupledPlan;
using testing_support::TempDir;

namespace {

const std::string kConversionFixtures = testing_support::fixturesDir() + "/exchange_admin/";

struct Conversion : ::testing::Test {
    tdaten2 base;
    // Built with the address of base, so base must stand before it: members are constructed in the
    // order of their declaration.
    tasvdaten d{&base};
    CoupledPlan f; // what the target holds before the conversion

    void SetUp() override
    {
        // These settings are global and outlive a test, so they are set anew for each one.
        // Def_KlStaerke and Def_Koppl supply the pupil counts of uncoupled and coupled units for
        // which the data has none.
        programState().Def_KlStaerke = 32;
        programState().Settings.Def_Koppl = 12;
        programState().Settings.Doppelstundenmodell = 0;
        FillSet(d.Jahrgaenge);
    }

    std::int32_t group(std::string_view name, std::string_view g, int grade)
    {
        const std::int32_t k = d.FindOrAddClass(name, g, "GY", "0815", true);
        d.Klassen[k].Jahrgang = static_cast<std::uint16_t>(grade);
        return k;
    }
    std::int32_t element(std::string_view teacher, std::int32_t klasse, std::string_view subject, int hours,
                         std::string_view coupling = "", std::string_view subjectGroup = "1", int pupils = 0)
    {
        // The class comes as an index from group(); teacher, subject and coupling are looked up by
        // name and added if new. The returned index in d.Elemente is what unitOf() needs after the
        // conversion.
        tuelement e;
        e.Lehrer = d.FindOrAddTeacher(teacher, true);
        e.Klasse = klasse;
        e.Fach = d.FindOrAddSubject(subject, subjectGroup, subject, true);
        e.Koppel = d.FindOrAddCoupling(coupling, true);
        e.Stunden = hours;
        e.Schuelerzahl = pupils;
        return d.Elemente.append(e);
    }
    bool convert(bool replaceTeachers = false)
    {
        // Each call starts from a new copy of f's plan, so a second conversion does not build on
        // the first. References taken through z() before the call are no longer valid after it.
        d.Zielplan = CopyOf(f.plan());
        return d.ConvertToPlan(replaceTeachers);
    }
    tdaten2& z() { return *d.Zielplan; }
    // Units are reordered by coupling at the end, so the unit is found by its entities.
    std::size_t unitNumberOf(std::int32_t element)
    {
        const tuelement& e = d.Elemente[element];
        // The target numbers are filled in by the conversion, so this works only after convert().
        // Two elements with the same teacher, class and subject would lead to the same unit.
        const std::size_t u = FindNextLessonUnit(z(), d.Lehrer[e.Lehrer].Zielnummer, d.Klassen[e.Klasse].Zielnummer,
                                                 d.Faecher[e.Fach].Zielnummer, 1);
        EXPECT_NE(u, 0u);
        return u;
    }
    const TEinheit& unitOf(std::int32_t element) { return *z().unit(unitNumberOf(element)); }
    std::size_t targetClass(std::string_view shortName)
    {
        return FindEntityByShortName(z(), EntityKind::Classes, shortName);
    }
};

} // namespace

TEST_F(Conversion, GroupsOfOneClassBecomePartialClassesAndPupilsFindTheirGroup)
{
    const auto a = group("5a", "1", 5);
    const auto b = group("5a", "2", 5);
    d.Klassen[a].Schuelerzahl = 27;
    d.Klassen[a].Klassenleitung = "MUELLER";
    d.Lehrer[d.FindOrAddTeacher("MUELLER", true)].Geschlecht = 1;
    // Negative hours in the data reach the plan as 24, without the sign.
    d.Lehrer[d.FindOrAddTeacher("MUELLER", true)].Sollwochenstunden = -24;
    element("MUELLER", a, "D", 4);
    element("MUELLER", b, "D", 4);
    tuschueler p;
    p.Vornamen = "Eva";
    p.Familienname = "Berg";
    p.Klasse = "5a";
    p.Gruppe = "2";
    d.Schueler.append(p);

    ASSERT_TRUE(convert());
    EXPECT_EQ(z().PlanText, "0815");
    ASSERT_EQ(z().KlassenZahl, 2);
    const tkla2& first = *z().schoolClass(d.Klassen[a].Zielnummer);
    const tkla2& second = *z().schoolClass(d.Klassen[b].Zielnummer);
    // The class of group 1 acts as home class: its number stands in the Stammklasse of group 2,
    // while its own stays 0.
    EXPECT_EQ(second.Stammklasse, d.Klassen[a].Zielnummer);
    EXPECT_EQ(first.Stammklasse, 0);
    EXPECT_EQ(first.ASVName, "5a");
    EXPECT_EQ(first.Jahrgangsstufe, 5);
    EXPECT_EQ(first.Schuelerzahl, 27);
    // The 27 pupils are halved in whole numbers, which gives 13, and the odd one goes to the other
    // count, 14.
    EXPECT_EQ(first.SchuelerzahlWeiblich, 13);
    EXPECT_EQ(first.SchuelerzahlMaennlich, 14);
    EXPECT_EQ(second.Schuelerzahl, 32) << "no count known: the default class size";
    EXPECT_EQ(z().teacher(first.Klassenleiter)->Kuerzel, "MUELL");

    const TLehrer& t = *z().teacher(1);
    EXPECT_EQ(t.Anrede, 1);
    EXPECT_EQ(t.SollStunden, 24);
    EXPECT_EQ(t.UPZ, 24);

    ASSERT_EQ(z().SchuelerZahl, 1);
    EXPECT_EQ(z().pupil(1)->Klasse, second.Kuerzel);
    EXPECT_EQ(z().pupil(1)->Jahrgang, 5);
}

TEST_F(Conversion, ClassFlagsFollowShortNamesAndClassKind)
{
    struct Case { const char* name; int kind; std::uint16_t flags; };
    // Wk shares the grade 11 and the first letters of Wku but gets no flag, so neither of these is
    // enough. Q11 gets 0x40 with kind 85.
    const Case cases[] = {{"Wku", 0, 0x180}, {"Plus", 0, 0x2080}, {"Foer", 0, 0x1080}, {"Q11", 85, 0x40}, {"Wk", 0, 0}};
    for (const Case& c : cases) {
        const auto k = group(c.name, "", 11);
        d.Klassen[k].Klassenart = static_cast<std::uint16_t>(c.kind);
        element("LANG", k, "Ph", 2);
    }
    ASSERT_TRUE(convert());
    for (const Case& c : cases)
        EXPECT_EQ(z().schoolClass(targetClass(c.name))->Klassenflags, c.flags) << c.name;
}

TEST_F(Conversion, SecondarySubjectGroupsFoldIntoTheMainSubject)
{
    const auto k7a = group("7a", "", 7);
    const auto k7b = group("7b", "", 7);
    const auto k8a = group("8a", "", 8);
    // In 7a no teacher has both groups of E, so A's group 2 can become plain E. For C in 7b the
    // same step would give two units with equal teacher, class and subject, which is why F_2
    // remains.
    const auto folded = element("A", k7a, "E", 3, "", "2");
    element("B", k7a, "E", 3, "", "1");
    // One teacher teaches E twice in 7b: the second group stays a subject of its own there.
    const auto twiceMain = element("C", k7b, "F", 2, "", "1");
    const auto twiceSecond = element("C", k7b, "F", 1, "", "2");
    // Only the second group exists for Ku: it becomes the main subject.
    const auto onlySecond = element("D", k8a, "Ku", 2, "", "2");

    ASSERT_TRUE(convert());
    // The conversion redirects the element in d itself to the main subject, so the change shows in
    // the source tables as well as in the plan.
    EXPECT_EQ(d.Faecher[d.Elemente[folded].Fach].Fachgruppe, "1");
    EXPECT_EQ(d.Faecher[d.Elemente[folded].Fach].Kennung, "E");
    EXPECT_NE(d.Elemente[twiceSecond].Fach, d.Elemente[twiceMain].Fach);
    EXPECT_EQ(d.Faecher[d.Elemente[onlySecond].Fach].Fachgruppe, "1");
    EXPECT_EQ(z().subject(unitOf(folded).Fach)->Kuerzel, "E");
    EXPECT_EQ(z().subject(unitOf(twiceSecond).Fach)->Kuerzel, "F_2");
    EXPECT_EQ(z().FaecherZahl, 4) << "E, F, F_2 and Ku";
}

TEST_F(Conversion, TakenCouplingNamesGetTwoRandomCharacters)
{
    const std::size_t t = f.teacher("X"), k = f.klasse("9z", 9), s = f.subject("Mu");
    // The target already has a coupling named K1 before the imported one of that name arrives;
    // both must exist afterwards.
    const std::uint16_t old = f.couple({f.unit(t, k, s), f.unit(t, k, s)});
    SetCouplingName(f.plan(), old, "K1");
    const auto a = group("6a", "", 6), b = group("6b", "", 6);
    element("A", a, "Sp", 2, "K1");
    element("B", b, "Sp", 2, "K1");

    ASSERT_TRUE(convert());
    const std::string name(d.Koppeln[1].Name.view());
    ASSERT_EQ(name.size(), 4u);
    EXPECT_EQ(name.substr(0, 2), "K1");
    // The range from 0 to y in ASCII order also takes in the signs between digits and letters.
    for (char c : name.substr(2))
        EXPECT_TRUE(c >= '0' && c <= 'y') << name;
    EXPECT_EQ(z().KopplungenZahl, 2);
    EXPECT_EQ(GetCouplingName(z(), d.Koppeln[1].Zielnummer), name);
}

TEST_F(Conversion, MatchingUnitKeepsItsPlacementsAndTakesHoursAndPupils)
{
    const std::size_t t = f.teacher("A"), k = f.klasse("5a", 5), s = f.subject("M");
    const std::size_t u = f.unit(t, k, s, 4);
    // A placed lesson is recorded in three places that must agree: the teacher's plan, the class's
    // plan and the unit's Verplant count.
    f.plan().teacher(t)->Plan[3] = static_cast<std::int16_t>(u);
    f.plan().schoolClass(k)->Plan[3] = static_cast<std::int16_t>(u);
    f.plan().unit(u)->Verplant = 1;
    const auto e = element("A", group("5a", "", 5), "M", 5, "", "1", 21);

    ASSERT_TRUE(convert());
    EXPECT_EQ(z().EinheitenZahl, 1);
    EXPECT_EQ(d.Elemente[e].Zieleinheit, 1);
    const TEinheit& unit = *z().unit(1);
    EXPECT_EQ(unit.Wochenstunden, 5);
    EXPECT_EQ(unit.LehrerDeputat, 5);
    EXPECT_EQ(unit.Schuelerzahl, 21);
    EXPECT_EQ(z().teacher(t)->Plan[3], 1);
}

TEST_F(Conversion, ReplacedTeacherTakesThePeriodsWhereFree)
{
    const std::size_t old = f.teacher("OLD"), neu = f.teacher("NEW"), k = f.klasse("5a", 5), k2 = f.klasse("6a", 6);
    const std::size_t s = f.subject("M");
    const std::size_t u = f.unit(old, k, s, 2);
    const std::size_t busy = f.unit(neu, k2, s, 1);
    // OLD holds slots 2 and 4, while NEW already teaches 6a in slot 4. On replacement slot 2
    // passes to NEW, and slot 4 is cleared for both OLD and 5a.
    for (std::size_t slot : {2u, 4u}) {
        f.plan().teacher(old)->Plan[slot] = static_cast<std::int16_t>(u);
        f.plan().schoolClass(k)->Plan[slot] = static_cast<std::int16_t>(u);
    }
    f.plan().unit(u)->Verplant = 2;
    f.plan().teacher(neu)->Plan[4] = static_cast<std::int16_t>(busy);
    f.plan().schoolClass(k2)->Plan[4] = static_cast<std::int16_t>(busy);
    f.plan().unit(busy)->Verplant = 1;
    const auto e = element("NEW", group("5a", "", 5), "M", 2);
    element("NEW", group("6a", "", 6), "M", 1);

    ASSERT_TRUE(convert(true));
    ASSERT_EQ(z().EinheitenZahl, 2) << "the old unit is taken over, not duplicated";
    const std::size_t moved = static_cast<std::size_t>(d.Elemente[e].Zieleinheit);
    EXPECT_EQ(z().unit(moved)->Lehrer, neu);
    EXPECT_EQ(z().teacher(neu)->Plan[2], static_cast<std::int16_t>(moved));
    EXPECT_EQ(z().teacher(old)->Plan[2], 0);
    EXPECT_EQ(z().teacher(old)->Plan[4], 0);
    EXPECT_EQ(z().schoolClass(k)->Plan[4], 0) << "the new teacher is busy there: the period leaves the plan";

    // Starts again from two units: NEW's lesson in 6a matches one of them, and the one in 5a
    // becomes the third.
    ASSERT_TRUE(convert(false));
    EXPECT_EQ(z().EinheitenZahl, 3) << "without replacing, the element gets a unit of its own";
}

TEST_F(Conversion, PupilCountsAndPrintLabelsOfNewUnits)
{
    const auto k5 = group("5a", "", 5);
    const auto k10 = group("10a", "", 10);
    const auto k11 = group("11", "", 11);
    const auto coupled = element("A", k5, "Sp", 2, "S1");
    element("B", k10, "Sp", 2, "S1");
    const auto plain = element("A", k5, "M", 4);
    // The low eight bits of 300 would be 44; the limit makes it 255.
    const auto many = element("A", k5, "D", 4, "", "1", 300);
    // Both Ph elements carry the course e1, but only the one in class 11 with Parallelkurs 1 gets
    // it as its label. This one is appended directly before it and is reached as upper - 1 below.
    d.Elemente[element("C", k10, "Ph", 2)].Kurs = "e1";
    const auto upper = element("C", k11, "Ph", 2);
    d.Elemente[upper].Kurs = "e1";
    d.Elemente[upper].Parallelkurs = 1;

    ASSERT_TRUE(convert());
    EXPECT_EQ(unitOf(coupled).Schuelerzahl, 12);
    EXPECT_EQ(unitOf(plain).Schuelerzahl, 32);
    EXPECT_EQ(unitOf(many).Schuelerzahl, 255) << "a count above 255 is clamped, not cut to its low bits";
    EXPECT_EQ(unitOf(upper).FachBezeichner, "e1");
    EXPECT_EQ(unitOf(upper - 1).FachBezeichner, "");
    EXPECT_NE(z().schoolClass(targetClass("11"))->Klassenflags & 0x40, 0);
    EXPECT_NE(CouplingOfUnit(z(), unitNumberOf(coupled)), 0);
}

TEST_F(Conversion, CouplingOfUnselectedGradesIsDeleted)
{
    element("A", group("5a", "", 5), "M", 2, "K5");
    element("B", group("5b", "", 5), "M", 2, "K5");
    element("C", group("6a", "", 6), "D", 2, "K6");
    element("D", group("6b", "", 6), "D", 2, "K6");
    ClearSet(d.Jahrgaenge);
    // Set members lie one above the grade, so 6 selects grade 5. The units of K6 are not created
    // and K5 is left as coupling 1.
    IncludeSetMember(6, d.Jahrgaenge); // grade 5

    ASSERT_TRUE(convert());
    EXPECT_EQ(z().EinheitenZahl, 2);
    ASSERT_EQ(z().KopplungenZahl, 1);
    EXPECT_EQ(GetCouplingName(z(), 1), "K5");
    EXPECT_EQ(CouplingOfUnit(z(), 1), 1);
    EXPECT_EQ(CouplingOfUnit(z(), 2), 1);
}

TEST_F(Conversion, OversizedRingSumFallsBackToTheClassSize)
{
    // The ring adds up to 20 + 20 = 40 pupils. The limit of 32 * 6 / 5 is 38 in whole numbers, so
    // the sum is not used.
    const auto a = element("A", group("9a", "", 9), "Sp", 2, "R", "1", 20);
    element("A", group("9b", "", 9), "Sp", 2, "R", "1", 20);

    ASSERT_TRUE(convert());
    const TEinheit& u = unitOf(a);
    EXPECT_LE(u.Schuelersumme, 32) << "40 exceeds 32 * 6 / 5";
}

TEST_F(Conversion, FullTargetTableEndsTheConversion)
{
    // The name is built from the growing count, so the teachers get different ones. With the table
    // full, NEU finds no place.
    while (f.plan().LehrerZahl < kMaxLehrer)
        f.teacher("T" + std::to_string(f.plan().LehrerZahl));
    element("NEU", group("5a", "", 5), "M", 2);
    EXPECT_FALSE(convert());
    EXPECT_EQ(z().KlassenZahl, 0) << "nothing after the teachers was converted";
}

TEST(ConversionOfAnExport, ConvertedPlanSavesAndLoadsWithoutMessages)
{
    tdaten2 base;
    tasvdaten d{&base};
    // There is no fixture here, so the grades and the default class size are set by hand.
    FillSet(d.Jahrgaenge);
    programState().Def_KlStaerke = 32;
    ASSERT_TRUE(d.ReadPlan(kConversionFixtures + "stdplan.txt"));
    d.Zielplan = std::make_unique<tdaten2>();
    ASSERT_TRUE(d.ConvertToPlan(false));
    EXPECT_GT(d.Zielplan->EinheitenZahl, 0);

    TempDir dir;
    const auto file = dir / "Asv.BAL";
    ASSERT_TRUE(SavePlanFile(*d.Zielplan, file));
    std::ostringstream out, err;
    // The check works on the saved file, so it covers writing and loading as well as the converted
    // content; both output streams are shown if it fails.
    EXPECT_EQ(plantool::RunPlanTool({"check", file.string()}, out, err), plantool::kExitClean) << out.str() << err.str();
}
