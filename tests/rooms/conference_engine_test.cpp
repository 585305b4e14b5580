/*
 * Tests how TKonferenz turns the lesson units of a plan into conferences and places these in
 * parallel meetings. A plan is filled, an engine is created over it, and classes and subjects are
 * selected; Prepare then derives the conferences, their teachers, which pairs are compatible and
 * the least number of meetings. Placing comes after that: SitzungZahl says how many meetings are
 * in use, UpdateAllCandidates refreshes what may join them, and AssignGroup changes the members
 * that CanJoin judges by. Numbers start at 1, and 0 stands for no meeting or an empty column.
 */
#include "rooms/conference_engine.h"

#include "rooms/conference_planner_logic.h"

#include "support/scripted_dialogs.h"

#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace korva;

namespace {

// One lesson as numbers in the order teacher, class, subject: {3, 1, 2} means that T3 teaches S2
// in k1. All three have the same type, so the compiler accepts swapped values without complaint.
struct Unit {
    std::uint16_t teacher;
    std::uint16_t klasse;
    std::uint16_t subject;
};

// A plan of numbered classes "k1".., teachers "T1".. and subjects "S1".. whose units are given;
// the engine selects every class and every subject's teachers as required.
class Conferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        // While this flag is set the engine holds back its chair load message, so a test starts
        // with it off, whatever ran before.
        roomsServices().KonferenzSuchlauf = false;
    }
    void TearDown() override { ResetProgramState(); }

    // The units rely on numbers that follow the order of adding. A fatal assertion returns only
    // from this helper, not from the calling test, which then goes on with whatever was built.
    void build(std::size_t classes, std::size_t teachers, std::size_t subjects, const std::vector<Unit>& units)
    {
        for (std::size_t k = 1; k <= classes; ++k)
            ASSERT_TRUE(AddClass(p, "k" + std::to_string(k)));
        for (std::size_t t = 1; t <= teachers; ++t)
            ASSERT_TRUE(AddTeacher(p, "T" + std::to_string(t)));
        for (std::size_t s = 1; s <= subjects; ++s)
            ASSERT_TRUE(AddSubject(p, "S" + std::to_string(s)));
        for (const Unit& u : units) {
            // 0 would mean that no unit was added, so the check comes before the number is used as
            // an index.
            const std::uint16_t n = AppendLessonUnit(p);
            ASSERT_NE(n, 0);
            p.Einheiten[n]->Lehrer = u.teacher;
            p.Einheiten[n]->Klasse = u.klasse;
            p.Einheiten[n]->Fach = u.subject;
        }
        // Nothing is prepared yet: a test can still change selections, chairpersons or the kind of
        // conference before it calls Prepare itself.
        engine = std::make_unique<TKonferenz>(p);
        engine->SelectDefaultClasses();
        for (std::size_t s = 1; s <= subjects; ++s)
            AssignNodeSetMember(s, engine->FaecherWahl, true);
    }

    TKonferenz& e() { return *engine; }

    // The order of these members matters: p binds to *plan at construction, so plan comes first,
    // and engine, created on the plan, is destroyed before it. Replacing plan later does not
    // rebind p.
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    tdaten2& p = *plan;
    std::unique_ptr<TKonferenz> engine;
};

// `classes` class conferences, each with a teacher of its own, plus one teacher in the first
// `shared` of them.
std::vector<Unit> ownTeachersPlusShared(std::uint16_t classes, std::uint16_t shared)
{
    // The shared teacher gets the number after the last class, so the plan needs classes + 1
    // teachers. With 4 and 4 this gives T1..T4 one class each and T5 all of k1..k4, which makes
    // every pair clash.
    std::vector<Unit> units;
    for (std::uint16_t k = 1; k <= classes; ++k)
        units.push_back({k, k, 1});
    for (std::uint16_t k = 1; k <= shared; ++k)
        units.push_back({static_cast<std::uint16_t>(classes + 1), k, 1});
    return units;
}

} // namespace

// The minimum is the larger of two values: conferences divided by parallel places, rounded up, and
// the most conferences of one teacher. For 23 classes and 4 places the first is 6; a teacher in 7
// conferences raises it to 7, a teacher in 3 leaves it at 6.
TEST_F(Conferences, LeastNumberOfMeetings)
{
    struct Case {
        const char* what;
        std::uint16_t classes;
        std::uint16_t shared; // conferences of the one teacher in many
        std::uint16_t parallel;
        // Prepare's result, which stops at 30 in this table: with one teacher in 35 conferences it
        // returns 30, while CheckUpperBound raises the entered 29 to the full 35.
        std::int32_t meetings;
        std::uint16_t mostOfOneTeacher;
        std::int32_t entered;    // upper bound the user types
        std::int32_t raisedTo;   // what the window makes of it
        const char* message;     // empty: accepted as entered
    };
    // The umlauts are single bytes written as hex escapes. Such an escape takes in every hex digit
    // that follows, so a literal has to be split where the next letter is c or f, as in "h\xF6"
    // "chstens"; before t, r or h no split is needed.
    const Case cases[] = {
        {"all compatible, rounded up", 23, 0, 4, 6, 1, 6, 6, ""},
        {"one teacher in 7 conferences", 23, 7, 4, 7, 7, 5, 7,
         "Es sind mindestens 7 Sitzungen n\xF6tig\r\n(23 Klassen / 4 Parallelsitzungen)"},
        {"one teacher in 3 conferences, bound by the parallel limit", 23, 3, 4, 6, 3, 5, 6,
         "Es sind mindestens 6 Sitzungen n\xF6tig\r\n(23 Klassen / 4 Parallelsitzungen)"},
        {"one at a time", 5, 0, 1, 5, 1, 9, 9, ""},
        {"pairwise incompatible", 4, 4, 4, 4, 4, 3, 4,
         "Es sind mindestens 4 Sitzungen n\xF6tig\r\n(4 Klassen / 4 Parallelsitzungen)"},
        // Beyond the largest bound the search takes: the message says so and what helps.
        {"one teacher in 35 conferences", 40, 35, 4, 30, 35, 29, 35,
         "Es sind mindestens 35 Sitzungen n\xF6tig\r\n(40 Klassen / 4 Parallelsitzungen)\r\n"
         "Die Suche mit Obergrenze plant h\xF6" "chstens 29 Sitzungen.\r\n"
         "Die Lehrkraft T41 geh\xF6rt zu 35 Konferenzen: W\xE4hlen Sie sie unter \"Nicht zu ber\xFC" "cksichtigende "
         "Lehrkr\xE4" "fte\" aus oder w\xE4hlen Sie weniger Klassen."},
        {"120 classes in 4 parallel meetings", 120, 0, 4, 30, 1, 29, 30,
         "Es sind mindestens 30 Sitzungen n\xF6tig\r\n(120 Klassen / 4 Parallelsitzungen)\r\n"
         "Die Suche mit Obergrenze plant h\xF6" "chstens 29 Sitzungen.\r\n"
         "W\xE4hlen Sie mehr Parallelsitzungen (\"Anzahl\" der Vorsitzenden) oder weniger Klassen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets cleared state and a plan of its own. The fixture's p stays bound to the
        // first plan, which is destroyed below, so the loop works through fresh instead.
        TearDown();
        SetUp();
        plan = std::make_unique<tdaten2>();
        tdaten2& fresh = *plan;
        for (std::size_t k = 1; k <= c.classes; ++k)
            ASSERT_TRUE(AddClass(fresh, "k" + std::to_string(k)));
        for (std::size_t t = 1; t <= c.classes + 1u; ++t)
            ASSERT_TRUE(AddTeacher(fresh, "T" + std::to_string(t)));
        ASSERT_TRUE(AddSubject(fresh, "M"));
        for (const Unit& u : ownTeachersPlusShared(c.classes, c.shared)) {
            const std::uint16_t n = AppendLessonUnit(fresh);
            fresh.Einheiten[n]->Lehrer = u.teacher;
            fresh.Einheiten[n]->Klasse = u.klasse;
            fresh.Einheiten[n]->Fach = u.subject;
        }
        auto konf = std::make_unique<TKonferenz>(fresh);
        konf->SelectDefaultClasses();
        AssignNodeSetMember(1, konf->FaecherWahl, true);
        konf->Parallel = c.parallel;
        EXPECT_EQ(konf->Prepare(), c.meetings);
        EXPECT_EQ(konf->GruppenZahl, c.classes);
        // The first entry of LehrerFolge is the teacher with the most conferences, the one whose
        // count can decide the minimum.
        EXPECT_EQ(konf->LehrerKonfZahl[konf->LehrerFolge[1]], c.mostOfOneTeacher);
        EXPECT_EQ(konf->OffenZahl, c.classes) << "Prepare leaves every conference open";
        EXPECT_EQ(konf->SitzungZahl, 0);
        std::string message;
        // A bound that is large enough passes unchanged with an empty message, as 9 does where 5
        // are needed; a smaller one is raised, as 5 to 7.
        EXPECT_EQ(CheckUpperBound(*konf, c.entered, message), c.raisedTo);
        EXPECT_EQ(message, c.message);
        // Text comes back only when the necessary bound exceeds kMaxObergrenze, which 30 and 35
        // do; it is then the same text that CheckUpperBound gave.
        EXPECT_EQ(UpperBoundOutOfReach(*konf), c.raisedTo > kMaxObergrenze ? std::string(c.message) : std::string());
    }
}

TEST_F(Conferences, NothingToPlanGivesZero)
{
    build(2, 2, 1, {{1, 1, 1}, {2, 2, 1}});
    ClearNodeSet(e().KlassenWahl);
    e().SetKind(EntityKind::Classes);
    EXPECT_EQ(e().Prepare(), 0);
    EXPECT_EQ(e().GruppenZahl, 0);
}

TEST_F(Conferences, ExcludedTeachersAndSubjectsOutsideTheChoice)
{
    // T3 teaches S2 in k1 and k2; k3 is taught only by T4, who is excluded.
    build(3, 4, 2, {{1, 1, 1}, {2, 2, 1}, {3, 1, 2}, {3, 2, 2}, {4, 3, 1}});
    AssignNodeSetMember(4, e().OhneLehrer, true);
    ASSERT_EQ(e().Prepare(), 2);
    EXPECT_EQ(e().GruppenZahl, 2) << "a class whose teachers are all excluded takes no part";
    EXPECT_EQ(e().Gruppen[3].Aktiv, 0);
    EXPECT_EQ(e().Vertraeglich[1][2], 0) << "T3 must attend both while S2 is chosen";

    AssignNodeSetMember(2, e().FaecherWahl, false);
    // The choice has changed, so Prepare must run again. Without S2, T3 no longer links k1 and k2,
    // and the minimum falls from 2 to 1. LFiltAlle ignores the choice of subjects and keeps T3,
    // LFilt respects it.
    ASSERT_EQ(e().Prepare(), 1);
    EXPECT_EQ(e().Vertraeglich[1][2], 1) << "a shared teacher of a subject outside the choice does not count";
    EXPECT_TRUE(IsNodeSetMember(3, e().Gruppen[1].LFiltAlle));
    EXPECT_FALSE(IsNodeSetMember(3, e().Gruppen[1].LFilt));
    // A conference is not its own partner, so the diagonal entry is 0.
    EXPECT_EQ(e().Vertraeglich[1][1], 0);
}

TEST_F(Conferences, PartialClassCountsForItsParent)
{
    // k2 is a part of k1; its teacher T2 then attends k1's conference, which clashes with k3.
    build(3, 3, 1, {{1, 1, 1}, {2, 2, 1}, {2, 3, 1}, {3, 3, 1}});
    p.Klassen[2]->Stammklasse = 1;
    ASSERT_GT(e().Prepare(), 0);
    EXPECT_EQ(e().GruppenZahl, 2);
    EXPECT_EQ(e().Gruppen[2].Aktiv, 0);
    EXPECT_TRUE(IsNodeSetMember(2, e().Gruppen[1].LFilt));
    // T2 comes into k1's conference through k2 and also teaches k3, so the two clash although no
    // teacher has units in both k1 and k3.
    EXPECT_EQ(e().Vertraeglich[1][3], 0);
}

TEST_F(Conferences, SecondPrepareAddsTheMissingParentClass)
{
    build(2, 2, 1, {{1, 1, 1}, {2, 2, 1}});
    p.Klassen[2]->Stammklasse = 1;
    AssignNodeSetMember(1, e().KlassenWahl, false);
    e().SetKind(EntityKind::Classes);
    // This run leaves k1 unselected and gives k2 a conference of its own. The next one finds k2
    // active, selects k1 and merges k2 into it, so the outcome depends on the state left by the
    // run before.
    ASSERT_GT(e().Prepare(), 0);
    EXPECT_FALSE(IsNodeSetMember(1, e().KlassenWahl)) << "no conference was active before the first Prepare";
    EXPECT_EQ(e().Gruppen[2].Aktiv, 1);
    ASSERT_GT(e().Prepare(), 0);
    EXPECT_TRUE(IsNodeSetMember(1, e().KlassenWahl));
    EXPECT_EQ(e().GruppenZahl, 1) << "the partial class now merges into its parent";
    EXPECT_EQ(e().Gruppen[1].Aktiv, 1);
}

TEST_F(Conferences, YearLevelConferences)
{
    build(3, 3, 1, {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}});
    p.Klassen[1]->Jahrgangsstufe = 0;
    p.Klassen[2]->Jahrgangsstufe = 5;
    p.Klassen[3]->Jahrgangsstufe = 5;
    // In this kind the index of a conference is the year level plus one, which gives level 0 a
    // valid slot and puts level 5 at Gruppen[6]. k2 and k3 share level 5 and form one conference
    // with both their teachers.
    e().SetKind(EntityKind::Numbers);
    ASSERT_EQ(e().Prepare(), 1);
    EXPECT_EQ(e().GruppenZahl, 2);
    EXPECT_EQ(e().Gruppen[1].Name, "0");
    EXPECT_EQ(e().Gruppen[6].Name, "5");
    EXPECT_TRUE(IsNodeSetMember(2, e().Gruppen[6].LFilt));
    EXPECT_TRUE(IsNodeSetMember(3, e().Gruppen[6].LFilt));
}

TEST_F(Conferences, SubjectConferencesTakeTheQualifiedTeacherList)
{
    // S1 is taught by T1 but lists T2 and T3 as qualified; S2 takes its teachers from its units.
    build(1, 3, 2, {{1, 1, 1}, {3, 1, 2}});
    ASSERT_TRUE(AllocPersonList(p, 1));
    p.PersonenlistenZahl = 1;
    p.Personenlisten[1]->Art = 2;
    AssignNodeSetMember(2, p.Personenlisten[1]->Menge, true);
    AssignNodeSetMember(3, p.Personenlisten[1]->Menge, true);
    // Fakultas holds the number of the person list. T1 could enter the conference as teacher of
    // the unit and as chairperson of the fixed column 1; the list displaces both.
    p.Faecher[1]->Fakultas = 1;
    e().Vorsitzende[1] = 1;
    e().Gruppen[1].Festvorsitz = 1;
    e().SetKind(EntityKind::Subjects);
    ASSERT_GT(e().Prepare(), 0);
    EXPECT_FALSE(IsNodeSetMember(1, e().Gruppen[1].LFilt)) << "the list replaces the fixed chairperson";
    EXPECT_TRUE(IsNodeSetMember(2, e().Gruppen[1].LFilt));
    EXPECT_TRUE(IsNodeSetMember(3, e().Gruppen[2].LFilt));
    EXPECT_EQ(e().Vertraeglich[1][2], 0) << "T3 is in both";
}

TEST_F(Conferences, PairwiseIncompatibleConferencesEachOpenAMeeting)
{
    // T4 is in all three conferences.
    build(3, 4, 1, {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 1, 1}, {4, 2, 1}, {4, 3, 1}});
    ASSERT_EQ(e().Prepare(), 3);
    for (std::size_t g = 1; g <= 3; ++g)
        EXPECT_EQ(e().Gruppen[g].Moeglichkeiten, 0) << "no meeting is in use yet";
    // T4 keeps each conference out of the meetings opened for the others, so every one needs its
    // own. A placed conference cannot join its own meeting again either, hence false also where g
    // equals m below.
    e().OpenMeetingsForStuckGroups();
    EXPECT_EQ(e().SitzungZahl, 3);
    EXPECT_EQ(e().OffenZahl, 0);
    for (std::size_t m = 1; m <= 3; ++m)
        EXPECT_EQ(e().Sitzungen[m].Anzahl, 1);
    for (std::size_t g = 1; g <= 3; ++g)
        for (std::size_t m = 1; m <= 3; ++m)
            EXPECT_FALSE(e().CanJoin(g, m)) << "conference " << g << " meeting " << m;
}

TEST_F(Conferences, ChairDemandDecidesWhatFits)
{
    // Chairpersons T1 and T2 both teach k1 (demand 2); k2..k4 have other teachers (demand 1).
    build(4, 6, 1, {{1, 1, 1}, {2, 1, 1}, {3, 2, 1}, {4, 3, 1}, {5, 4, 1}});
    e().Vorsitzende[1] = 1;
    e().Vorsitzende[2] = 2;
    e().VorsitzSpalten = 2;
    e().Parallel = 4;
    ASSERT_GT(e().Prepare(), 0);
    ASSERT_EQ(e().Gruppen[1].Vorsitzbedarf, 2);
    ASSERT_EQ(e().Gruppen[2].Vorsitzbedarf, 1);
    e().SitzungZahl = 1;
    e().UpdateAllCandidates();
    ASSERT_TRUE(e().AssignGroup(1, 1, 0, true));
    ASSERT_TRUE(e().AssignGroup(2, 1, 0, true));
    // Capacity starts at Parallel and drops by each member's demand beyond one: 4 - (2 - 1) - (1 -
    // 1) = 3. Two members leave one place, enough for demand 1; demand 2 would cut the capacity to
    // 2 with three members.
    EXPECT_EQ(e().Sitzungen[1].Kapazitaet, 3);
    EXPECT_EQ(e().Sitzungen[1].Anzahl, 2);
    EXPECT_TRUE(e().CanJoin(3, 1)) << "demand 1 fits";

    // Made to tie up two chairpersons, k3 no longer fits.
    e().Gruppen[3].Vorsitzbedarf = 2;
    // The demand was written past the engine, so the candidates are refreshed before CanJoin is
    // asked.
    e().UpdateAllCandidates();
    EXPECT_FALSE(e().CanJoin(3, 1));

    // Taking k1 out gives its extra chairperson back.
    ASSERT_TRUE(e().AssignGroup(1, 1, 0, false));
    EXPECT_EQ(e().Sitzungen[1].Kapazitaet, 4);
    EXPECT_EQ(e().Gruppen[1].Sitzung, 0);
    EXPECT_TRUE(IsNodeSetMember(1, e().Unverteilt));
    EXPECT_EQ(e().OffenZahl, 3);
}

TEST_F(Conferences, AssigningToColumns)
{
    build(3, 3, 1, {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}});
    ASSERT_GT(e().Prepare(), 0);
    e().SitzungZahl = 1;
    e().UpdateAllCandidates();
    // The third argument is the wanted column, 0 leaving the choice to the engine; the last one
    // puts the conference in or takes it out.
    ASSERT_TRUE(e().AssignGroup(1, 1, 2, true));
    EXPECT_EQ(e().Sitzungen[1].Platz[2], 1);

    const tkonfsitzung before = e().Sitzungen[1];
    EXPECT_FALSE(e().AssignGroup(2, 1, 2, true)) << "the requested column is taken";
    EXPECT_EQ(e().Gruppen[2].Sitzung, 0);
    EXPECT_EQ(e().Sitzungen[1].Anzahl, before.Anzahl);
    EXPECT_EQ(e().Sitzungen[1].Mitglieder, before.Mitglieder);

    ASSERT_TRUE(e().AssignGroup(2, 1, 0, true));
    EXPECT_EQ(e().Sitzungen[1].Platz[1], 2) << "the first free column";

    // A conference with a fixed column cannot join where that column is taken.
    e().Gruppen[3].Festvorsitz = 1;
    e().UpdateAllCandidates();
    EXPECT_FALSE(e().CanJoin(3, 1));
    e().Gruppen[3].Festvorsitz = 3;
    e().UpdateAllCandidates();
    EXPECT_TRUE(e().CanJoin(3, 1));

    // Putting a conference that is already in a meeting changes nothing.
    e().SitzungZahl = 2;
    e().UpdateAllCandidates();
    // True does not mean that the conference moved: it is already placed, and it would have to be
    // taken out first.
    ASSERT_TRUE(e().AssignGroup(1, 2, 0, true));
    EXPECT_EQ(e().Gruppen[1].Sitzung, 1);
    EXPECT_EQ(e().Sitzungen[2].Anzahl, 0);
}

TEST_F(Conferences, OpenListPutsTheHardestFirst)
{
    // k1 clashes with k2 and k3, so it has the fewest partners.
    build(4, 5, 1, {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}, {5, 1, 1}, {5, 2, 1}, {1, 3, 1}});
    ASSERT_GT(e().Prepare(), 0);
    // k1 shares T5 with k2 and T1 with k3, which leaves only k4. k2 and k3 have two partners each
    // and k4 has three, so k1 heads the open list.
    EXPECT_EQ(e().Gruppen[1].Partnerzahl, 1);
    EXPECT_EQ(e().OffeneListe[1], 1);
    EXPECT_EQ(e().OffenZahl, 4);
}

TEST_F(Conferences, ChairLoadMessageNamesTheChairpersons)
{
    testing_support::ScriptedDialogs dialogs;
    build(1, 3, 1, {{1, 1, 1}, {2, 1, 1}, {3, 1, 1}});
    for (std::uint16_t t = 1; t <= 3; ++t)
        e().Vorsitzende[t] = t;
    e().VorsitzSpalten = 3;
    e().Parallel = 2;
    dialogs.answer(platform::Button::Ok, "Problem: Zuviele Klassen von Vorsitzenden in der Gruppe");
    // All three chairpersons teach k1, a demand of 3 against 2 parallel places. Prepare reports
    // this in a dialog but still counts the conference and returns 1.
    ASSERT_EQ(e().Prepare(), 1);
    const std::string& text = dialogs.messages().at(0).text;
    EXPECT_NE(text.find("\rT1 :"), std::string::npos) << text;
    EXPECT_NE(text.find("\rT3 :"), std::string::npos) << text;

    roomsServices().KonferenzSuchlauf = true;
    e().SitzungZahl = 1;
    e().UpdateAllCandidates();
    EXPECT_TRUE(e().AssignGroup(1, 1, 0, true)) << "no message while the search runs";
    std::string message;
    // The flag holds back only the dialog; the check itself still fails.
    EXPECT_FALSE(e().CheckChairLoad(1, message));
    roomsServices().KonferenzSuchlauf = false;
}

TEST_F(Conferences, MovingAMeeting)
{
    build(2, 2, 1, {{1, 1, 1}, {2, 2, 1}});
    ASSERT_GT(e().Prepare(), 0);
    e().SitzungZahl = 1;
    e().UpdateAllCandidates();
    ASSERT_TRUE(e().AssignGroup(1, 1, 0, true));
    // The target may lie above SitzungZahl, which is 1 here. The member's meeting number follows
    // the move, and its column is kept.
    e().MoveMeeting(1, 4);
    EXPECT_EQ(e().Gruppen[1].Sitzung, 4);
    EXPECT_EQ(e().Sitzungen[4].Platz[1], 1);
    EXPECT_EQ(e().Sitzungen[1].Anzahl, 0);
    // A move that filled the target and then cleared the source would leave meeting 4 empty here.
    e().MoveMeeting(4, 4);
    EXPECT_EQ(e().Sitzungen[4].Anzahl, 1) << "a meeting moved onto itself keeps its members";
}

TEST_F(Conferences, TeachersAndTheirConferences)
{
    build(2, 2, 2, {{1, 1, 1}, {1, 2, 2}, {2, 2, 1}});
    AssignNodeSetMember(2, e().FaecherWahl, false);
    ASSERT_GT(e().Prepare(), 0);
    // With true the units of all subjects count, with false those of the chosen ones. T1 teaches
    // k2 only in the deselected S2, so k2 drops out of the second text.
    EXPECT_EQ(e().GroupNamesOfTeacher(1, true), "k1 / k2 / ");
    EXPECT_EQ(e().GroupNamesOfTeacher(1, false), "k1 / ");
    TKnotenMenge both;
    AssignNodeSetMember(1, both, true);
    AssignNodeSetMember(2, both, true);
    const TKnotenMenge teachers = e().UniteTeacherSets(both, false);
    EXPECT_EQ(CountNodeSetMembers(teachers, 1, 250), 2);
}

TEST_F(Conferences, ASharedTeacherKeepsAConferenceOutOfAMeetingWhateverColumnTheOtherSitsIn)
{
    // T4 teaches k1 and k2, so their conferences never share a meeting; k3 has a teacher of its
    // own. The meeting's last column is checked as well as the first.
    const std::uint16_t parallel = 3;
    build(3, 4, 1, {{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 1, 1}, {4, 2, 1}});
    e().Parallel = parallel;
    ASSERT_GT(e().Prepare(), 0);
    e().SitzungZahl = 1;
    e().UpdateAllCandidates();
    for (std::size_t column = 1; column <= parallel; ++column) {
        SCOPED_TRACE("k1 in column " + std::to_string(column));
        ASSERT_TRUE(e().AssignGroup(1, 1, column, true));
        ASSERT_EQ(e().Sitzungen[1].Platz[column], 1);

        EXPECT_FALSE(IsNodeSetMember(2, e().Sitzungen[1].Kandidaten));
        EXPECT_FALSE(e().CanJoin(2, 1));
        EXPECT_TRUE(e().CanJoin(3, 1)) << "a conference without common teachers still fits";
        // AssignGroup returns true although it leaves k2 out, so its result does not prove a
        // placement; the meeting number and the count do.
        ASSERT_TRUE(e().AssignGroup(2, 1, 0, true));
        EXPECT_EQ(e().Gruppen[2].Sitzung, 0) << "T4 would have two conferences at once";
        EXPECT_EQ(e().Sitzungen[1].Anzahl, 1);
        // k1 has to leave before the next round: a placed conference ignores a further assignment
        // and would stay in its old column.
        ASSERT_TRUE(e().AssignGroup(1, 1, 0, false));
    }
}
