/*
 * Follows lesson export lines through their whole way: read() puts them into the tables of
 * TWinLdDaten, BuildPlanFromWinLd turns these into classes, teachers, subjects, couplings and
 * units of a plan, and WinLdComparison sets two such plans against each other. The plan may hold
 * entities before the build, which have to be found again by short name and not added twice. Units
 * are looked up by their names through unitOf, since their numbers depend on the build. The tests
 * share one program state, so a setting changed in one is put back there.
 */
#include "exchange_admin/winld_build.h"

#include "coupled_plan_fixture.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace korva;
using namespace korva::exchange;
using testing_support::CoupledPlan;

namespace {

// Makes a line of 20 quoted fields. Class, subject, teacher and hours go to fields 2 to 5 and
// override the same keys in more; the tests add field 6 for the coupling, 7 for the room and 14
// for the pupils.
std::string line(const std::string& klasse, const std::string& fach, const std::string& lehrer, const std::string& hours,
                 std::map<int, std::string> more = {})
{
    more[2] = klasse;
    more[3] = fach;
    more[4] = lehrer;
    more[5] = hours;
    std::string s;
    // The count comes before the access, so an absent field gives an empty text and adds no entry
    // to the map.
    for (int k = 1; k <= 20; ++k)
        s += (k > 1 ? "," : "") + std::string("\"") + (more.count(k) ? more[k] : "") + "\"";
    return s;
}

// Hands the filled tables over as a pointer, so a test can still change them, for instance add a
// name translation, before it builds the plan.
std::unique_ptr<TWinLdDaten> read(const std::vector<std::string>& lines)
{
    auto d = std::make_unique<TWinLdDaten>();
    ReadWinLdPlanLines(*d, lines);
    return d;
}

// Searches from unit 1 for the three names together. The result 0 means that there is no such
// unit, so callers check it before they use it as an index.
std::size_t unitOf(const tdaten2& p, const std::string& k, const std::string& f, const std::string& t)
{
    return FindNextLessonUnit(p, FindEntityByShortName(p, EntityKind::Teachers, t),
                              FindEntityByShortName(p, EntityKind::Classes, k), FindEntityByShortName(p, EntityKind::Subjects, f), 1);
}

// One build into a plan that already holds a teacher and a coupling, then a second one with a line
// that is known by then. Short names decide what is reused, and class, subject and teacher decide
// whether a unit is repeated.
TEST(WinLdBuild, ReusesEntitiesCouplesAndCountsPupils)
{
    CoupledPlan f;
    tdaten2& p = f.plan();
    const std::size_t mue = f.teacher("Mue");
    // A full name the import lines do not carry; it must survive, which shows that the teacher was
    // reused and not made anew.
    p.teacher(mue)->Name = "Alt";
    std::uint16_t old = 0;
    // Takes the name KoppAB1 before the import brings a coupling called the same, so the import
    // has to find another name for its own.
    AddCoupling(p, old);
    SetCouplingName(p, old, "KoppAB1");
    auto d = read({
        line("5a", "M", "Mue", "4"),
        line("5a", "E", "Hu", "3", {{6, "KoppAB1"}, {14, "20"}}),
        line("5b", "E", "Xy", "3", {{6, "KoppAB1"}, {14, "25"}}),
        line("6a", "Ch", "Hu", "2", {{6, "K2"}}),
        line("6a", "Ph", "Hu", "1", {{7, "R1"}}),
    });
    std::vector<std::string> repeated;
    ASSERT_TRUE(BuildPlanFromWinLd(p, *d, &repeated));
    EXPECT_TRUE(repeated.empty());
    // Mue was there before; Hu and Xy are new, and Hu counts once although three lines name this
    // teacher.
    EXPECT_EQ(p.LehrerZahl, 3);
    EXPECT_EQ(p.teacher(mue)->Name, "Alt");
    EXPECT_EQ(p.EinheitenZahl, 5);
    const std::size_t e1 = unitOf(p, "5a", "E", "Hu");
    const std::size_t e2 = unitOf(p, "5b", "E", "Xy");
    ASSERT_NE(e1, 0u);
    // Coupled units form a ring through Ringnachfolger. With two members each one is the other's
    // successor.
    EXPECT_EQ(p.unit(e1)->Ringnachfolger, e2);
    EXPECT_EQ(p.unit(e2)->Ringnachfolger, e1);
    // The new name keeps the length of 7 and the first five letters, so its last two characters
    // are where it may differ from the one already taken.
    const std::string id = GetCouplingName(p, p.unit(e1)->Kopplung);
    EXPECT_EQ(id.size(), 7u);
    EXPECT_EQ(id.substr(0, 5), "KoppA");
    EXPECT_NE(id, "KoppAB1");
    // A coupling of one unit is dissolved; the unit stays.
    const std::size_t ch = unitOf(p, "6a", "Ch", "Hu");
    ASSERT_NE(ch, 0u);
    EXPECT_EQ(p.unit(ch)->Kopplung, 0);
    EXPECT_EQ(FindEntityByShortName(p, EntityKind::Couplings, "K2"), 0);
    EXPECT_EQ(p.unit(e1)->Schuelerzahl, 20);
    const std::size_t ph = unitOf(p, "6a", "Ph", "Hu");
    EXPECT_EQ(p.unit(ph)->Raum, FindEntityByShortName(p, EntityKind::Rooms, "R1"));
    // This line gives no number of pupils, so the unit takes the number of its class, unlike the
    // unit above with its own 20.
    EXPECT_EQ(p.unit(ph)->Schuelerzahl, p.schoolClass(p.unit(ph)->Klasse)->Schuelerzahl);

    // The same lines again only update the units and are reported.
    auto again = read({line("5a", "M", "Mue", "5")});
    ASSERT_TRUE(BuildPlanFromWinLd(p, *again, &repeated));
    // The count stays 5 while the hours go from 4 to 5: the repeated line changed the existing
    // unit.
    EXPECT_EQ(p.EinheitenZahl, 5);
    EXPECT_EQ(p.unit(unitOf(p, "5a", "M", "Mue"))->Wochenstunden, 5);
    ASSERT_EQ(repeated.size(), 1u);
    EXPECT_EQ(RepeatedUnitsMessage(repeated), "Doppelte Einheiten:\n\n" + repeated[0]);
}

// The limit lies between 38 and 39: a total of 38 stays, one of 39 is replaced by the default of
// 32. Both units belong to class 5a, and the single pupil of the second does not raise the total
// of the first.
TEST(WinLdBuild, OvercrowdedCouplingsGetTheDefaultClassSize)
{
    const std::uint8_t saved = programState().Def_KlStaerke;
    programState().Def_KlStaerke = 32;
    for (const auto& [pupils, expected] : std::vector<std::pair<int, int>>{{38, 38}, {39, 32}}) {
        CoupledPlan f;
        auto d = read({line("5a", "E", "Hu", "3", {{6, "K"}, {14, std::to_string(pupils)}}),
                       line("5a", "F", "Xy", "3", {{6, "K"}, {14, "1"}})});
        ASSERT_TRUE(BuildPlanFromWinLd(f.plan(), *d));
        EXPECT_EQ(f.plan().unit(1)->Schuelersumme, expected) << pupils;
    }
    programState().Def_KlStaerke = saved;
}

// The plan knows the teacher as Mue and the import under another spelling. Without the translation
// a second teacher would be added, so the count must stay 1.
TEST(WinLdBuild, TranslatedNamesMeetThePlansEntities)
{
    CoupledPlan f;
    f.teacher("Mue");
    auto d = read({line("5a", "M", "M\xFC", "4")});
    const std::uint16_t n = d->Bezeichner.append();
    // The entry gives the import's name, the plan's name, a number and the kind. The number is
    // left 0, so the teacher has to be found by the translated name.
    d->Bezeichner[n] = {"M\xFC", "Mue", 0, kWinLdLehrer};
    ASSERT_TRUE(BuildPlanFromWinLd(f.plan(), *d));
    EXPECT_EQ(f.plan().LehrerZahl, 1);
    EXPECT_EQ(d->Lehrer[1].Plannummer, 1);
}

// The two plans differ by one changed hour count, one changed teacher, and one unit found on each
// side alone. The ten lists must name just these.
TEST(WinLdComparisonLists, AChangedPlanListsExactlyTheChanges)
{
    CoupledPlan open, winld;
    auto a = read({line("5a", "M", "Mue", "4"), line("5a", "D", "Hu", "3"), line("5b", "E", "Xy", "2"),
                   line("6c", "Ch", "Mue", "2")});
    auto b = read({line("5a", "M", "Mue", "5"), line("5a", "D", "Zz", "3"), line("5b", "E", "Xy", "2"),
                   line("7d", "Bio", "Xy", "1")});
    ASSERT_TRUE(BuildPlanFromWinLd(open.plan(), *a));
    ASSERT_TRUE(BuildPlanFromWinLd(winld.plan(), *b));
    // The imported plan comes first and the open plan second; exchanged, the lists would change
    // sides.
    const WinLdComparison c(winld.plan(), open.plan());
    using L = WinLdComparisonList;
    // The lesson 5a D has another teacher on the two sides. It is not listed as absent; instead
    // this sentence closes both unit lists and points to the list of changed teachers.
    const std::string changed = "Es existieren Unterrichtseinheiten mit ge\xE4nderter Lehrkraft.";
    const std::map<L, std::vector<std::string>> expected = {
        {L::WinLdClasses, {"WinLD-Klassen, die in Korva nicht vorkommen:", "7d"}},
        {L::WinLdTeachers, {"WinLD-Lehrkr\xE4" "fte, die in Korva nicht vorkommen:", "Zz"}},
        {L::WinLdSubjects, {"WinLD-F\xE4" "cher, die in Korva nicht vorkommen:", "Bio"}},
        {L::PlanClasses, {"Korva-Klassen, die in WinLD nicht vorkommen:", "6c"}},
        {L::PlanTeachers, {"Korva-Lehrkr\xE4" "fte, die in WinLD nicht vorkommen:", "Hu"}},
        {L::PlanSubjects, {"Korva-F\xE4" "cher, die in WinLD nicht vorkommen:", "Ch"}},
        {L::WinLdUnits, {"WinLD-Unterrichtseinheiten, die in Korva nicht vorkommen:",
                         FormatUnitFixedWidth(winld.plan(), static_cast<int>(unitOf(winld.plan(), "7d", "Bio", "Xy"))), changed}},
        {L::PlanUnits, {"Korva-Unterrichtseinheiten, die in WinLD nicht vorkommen:",
                        FormatUnitFixedWidth(open.plan(), static_cast<int>(unitOf(open.plan(), "6c", "Ch", "Mue"))), changed}},
        {L::ChangedTeachers, {"Korva-Unterrichtseinheiten, deren Lehrkraft gegen\xFC" "ber WinLD ge\xE4ndert wurde:",
                              "5a   D       Korva: Hu       WinLD: Zz"}},
        {L::ChangedHours, {"Korva-Unterrichtseinheiten, deren Stundenzahl gegen\xFC" "ber WinLD ge\xE4ndert wurde:",
                           "5a   M    Mue     Korva: 4     (WinLD: 5 )"}},
    };
    for (const auto& [list, lines] : expected)
        EXPECT_EQ(c.Lines(list), lines) << static_cast<int>(list);

    // The same data on both sides: every list closes with its sentence.
    CoupledPlan same;
    auto a2 = read({line("5a", "M", "Mue", "4"), line("5a", "D", "Hu", "3")});
    ASSERT_TRUE(BuildPlanFromWinLd(same.plan(), *a2));
    // One plan against itself leaves nothing to report, so a list consists of its closing sentence
    // without a heading. Four of the ten lists are tried.
    const WinLdComparison none(same.plan(), same.plan());
    EXPECT_EQ(none.Lines(L::WinLdClasses), std::vector<std::string>{"Alle WinLD-Klassen sind in Korva vorhanden."});
    EXPECT_EQ(none.Lines(L::PlanUnits), std::vector<std::string>{"Alle Korva-Unterrichtseinheiten sind in WinLD vorhanden."});
    EXPECT_EQ(none.Lines(L::ChangedTeachers),
              std::vector<std::string>{"Alle Korva-Unterrichtseinheiten haben die gleiche Lehrkraft wie in WinLD."});
    EXPECT_EQ(none.Lines(L::ChangedHours),
              std::vector<std::string>{"Alle Korva-Unterrichtseinheiten haben die gleiche Stundenzahl wie in WinLD."});
}

} // namespace
