/*
 * Exercises pupils, their course codes, the search for a pupil's unit at a slot, and placeholder
 * teachers, whose short names begin with a question mark. Each test fills a small plan and refers
 * to its entries by numbers from 1, with 0 for no result. The list of placeholders is kept in the
 * program state, not in the plan: the tests fill it with CollectSubstituteTeachers before they add
 * or pick one, and its numbers apply to the plan it was collected from.
 */
#include "plandata/pupils.h"

#include "plandata/program_state.h"
#include "plandata/tdaten2.h"

#include "plan_fixtures.h"
#include "ring_fixtures.h"
#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace korva;
using plan_fixtures::AddUnit;
using platform::Button;

namespace {

class Pupils : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        programState().SubstituteTeachers = TSubstituteTeachers{};
    }
    void TearDown() override
    {
        ResetProgramState();
        programState().SubstituteTeachers = TSubstituteTeachers{};
    }
    std::uint16_t pupilList(std::initializer_list<std::size_t> pupils)
    {
        // append raises the count it is given, so afterwards PersonenlistenZahl is the new list's
        // number, the value a unit keeps in Schuelerliste.
        TPersonenliste* list = p.Personenlisten.append(p.PersonenlistenZahl);
        list->Art = 1;
        for (std::size_t n : pupils)
            IncludeSetMember(n, list->Menge);
        return p.PersonenlistenZahl;
    }
    std::vector<std::string> listedNames() const
    {
        std::vector<std::string> names;
        for (std::size_t i = 1; i <= programState().SubstituteTeachers.Anzahl; ++i)
            names.push_back(p.Lehrer[programState().SubstituteTeachers.Lehrer[i]]->Kuerzel.str());
        return names;
    }
    // Has to be declared before p: members are initialised in order of declaration, and p binds to
    // what plan points at.
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
    tdaten2& p = *plan;
};

} // namespace

TEST_F(Pupils, NewPupilsAreEmptyAndMaleAndFreeingThemEmptiesTheTable)
{
    ASSERT_EQ(AppendPupil(p), 1);
    TSchueler& pupil = *p.Schueler[1];
    EXPECT_EQ(pupil.Geschlecht, 1);
    EXPECT_TRUE(pupil.Name.empty() && pupil.Vorname.empty() && pupil.Klasse.empty());
    pupil.Name = "Meier";
    pupil.Kurse[14] = "10a";
    IncludeSetMember(3, pupil.Faecher);
    pupil.Geschlecht = 2;
    InitPupil(pupil);
    EXPECT_EQ(pupil, TSchueler{});
    // Creates the pupil at a given number, and the test sets SchuelerZahl itself. Number 2048 is
    // refused.
    ASSERT_TRUE(NewPupil(p, 2));
    p.SchuelerZahl = 2;
    EXPECT_FALSE(NewPupil(p, 2048));
    FreeAllPupils(p);
    EXPECT_EQ(p.SchuelerZahl, 0);
    EXPECT_EQ(p.Schueler[1], nullptr);
    EXPECT_EQ(p.Schueler[2], nullptr);
}

TEST_F(Pupils, CourseCodesAreLookedUpExactly)
{
    struct Case {
        const char* code;
        int index;
    };
    // 0 means no such code. Case and length count: gs and GSX fail although GS is entry 2.
    for (const Case& c : {Case{"GS", 2}, Case{"RU", 3}, Case{"KN", 14}, Case{"ES", 19}, Case{"gs", 0},
                          Case{"*0", 0}, Case{"SZ", 0}, Case{"XX", 0}, Case{"", 0}, Case{"GSX", 0}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(LookupPupilCourseCode(c.code), c.index);
    }
}

TEST_F(Pupils, ThePupilsUnitAtASlotPrefersTheTeacherWithARoom)
{
    plan_fixtures::AddClasses(p, {"10a", "10b"});
    plan_fixtures::AddTeachers(p, {"A", "B", "C"});
    plan_fixtures::AddSubjects(p, {"E", "F"});
    for (int pupil = 0; pupil < 3; ++pupil)
        AppendPupil(p);
    // Units 1 and 2 form one ring at slot 5 and both list pupil 1; unit 3 (week B only) lists pupil 2.
    AddUnit(p, 1, 1, 1);
    AddUnit(p, 2, 2, 2);
    AddUnit(p, 3, 1, 1);
    // Coupling comes before placing, so that placing unit 1 at slot 5 brings unit 2 along.
    ring_fixtures::Couple(p, {1, 2});
    ring_fixtures::Place(p, 1, 5);
    ring_fixtures::Place(p, 3, 6);
    p.Einheiten[1]->Schuelerliste = pupilList({1, 3});
    p.Einheiten[2]->Schuelerliste = pupilList({1});
    p.Einheiten[3]->Schuelerliste = pupilList({2});
    p.Einheiten[3]->Perioden = 2; // week B

    // The ring is walked from each teacher's entry: from B's unit 2 the walk ends on unit 1.
    EXPECT_EQ(FindPupilUnitAt(p, 1, 5, 0xFFFF), 1u) << "without rooms the last unit found";
    p.Lehrer[2]->Raeume[5] = {1, {0, 1, 0, 0, 0}};
    EXPECT_EQ(FindPupilUnitAt(p, 1, 5, 0xFFFF), 2u) << "the unit whose teacher has a room wins";
    // Pupil 3 is listed in unit 1 alone, so the other teacher's room makes no difference.
    EXPECT_EQ(FindPupilUnitAt(p, 3, 5, 0xFFFF), 1u);
    EXPECT_EQ(FindPupilUnitAt(p, 2, 5, 0xFFFF), 0u);

    struct Case {
        const char* name;
        std::size_t pupil, slot;
        std::uint16_t weeks;
        std::size_t expected;
    };
    // The weeks are a bit mask: unit 3 has Perioden 2, so weeks 2 finds it and weeks 1 does not.
    // The remaining cases lie just outside a range: there are three pupils and 50 slots, so 0, 4
    // and 51 find nothing.
    const Case cases[] = {
        {"week B", 2, 6, 2, 3},
        {"week A only", 2, 6, 1, 0},
        {"pupil 0", 0, 6, 2, 0},
        {"pupil beyond the pupils", 4, 6, 2, 0},
        {"slot 0", 2, 0, 2, 0},
        {"slot beyond the week", 2, 51, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindPupilUnitAt(p, c.pupil, c.slot, c.weeks), c.expected);
    }
    p.Einheiten[3]->Schuelerliste = 9; // a list that does not exist is none
    EXPECT_EQ(FindPupilUnitAt(p, 2, 6, 2), 0u);
}

TEST_F(Pupils, PlaceholderTeachersAreListedAndNumberedOnwards)
{
    plan_fixtures::AddTeachers(p, {"A", "?A", "B", "??1"});
    CollectSubstituteTeachers(p);
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"?A", "??1"}));
    EXPECT_TRUE(IsSetMember(2, programState().SubstituteTeachers.Menge) && IsSetMember(4, programState().SubstituteTeachers.Menge));

    AddTeacher(p, "??3");
    ASSERT_TRUE(AddSubstituteTeacher(p)); // ??3 is taken, so the next is ??4
    EXPECT_EQ(p.Lehrer[p.LehrerZahl]->Kuerzel, "??4");
    EXPECT_EQ(programState().SubstituteTeachers.Anzahl, 3);
    EXPECT_EQ(programState().SubstituteTeachers.Lehrer[3], p.LehrerZahl);
}

TEST_F(Pupils, MoreThanFortyPlaceholdersAreReportedOnce)
{
    for (int n = 1; n <= 42; ++n)
        AddTeacher(p, "?" + std::to_string(n));
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(Button::Ok, "Zuviele Ersatzlehrer").answer(Button::Ok, "Zuviele Ersatzlehrer");
    CollectSubstituteTeachers(p);
    EXPECT_EQ(programState().SubstituteTeachers.Anzahl, 40);
    dialogs.answer(Button::Ok, "Zuviele Ersatzlehrer");
    // With 40 listed, the call reports the limit and adds no teacher, so the plan keeps its 42.
    EXPECT_FALSE(AddSubstituteTeacher(p));
    EXPECT_EQ(p.LehrerZahl, 42);
}

TEST_F(Pupils, PickingAPlaceholderTeacherForAUnit)
{
    plan_fixtures::AddClasses(p, {"5a"});
    plan_fixtures::AddSubjects(p, {"M"});
    plan_fixtures::AddTeachers(p, {"??1", "??2"});
    const std::uint16_t unit = AddUnit(p, 0, 1, 1);
    p.Einheiten[unit]->Wochenstunden = 4;
    CollectSubstituteTeachers(p);
    // The limit is 200 hours with the unit's 4 included: 197 + 4 = 201 rules teacher 1 out, 196 +
    // 4 = 200 is just allowed.
    p.Lehrer[1]->Wochenstunden = 197;
    p.Lehrer[2]->Wochenstunden = 196;
    EXPECT_EQ(PickSubstituteTeacher(p, unit, 1), 2) << "197 + 4 is too much, 196 + 4 fits";
    EXPECT_EQ(PickSubstituteTeacher(p, unit, 0), 2);
    p.Lehrer[2]->Wochenstunden = 200;
    EXPECT_EQ(PickSubstituteTeacher(p, unit, 1), 3) << "a new placeholder is made";
    EXPECT_EQ(p.Lehrer[3]->Kuerzel, "??3");
    EXPECT_EQ(PickSubstituteTeacher(p, 99, 1), 0);

    // The teacher table is full.
    while (p.LehrerZahl < kMaxLehrer)
        AddTeacher(p, "X");
    p.Lehrer[3]->Wochenstunden = 200;
    testing_support::ScriptedDialogs dialogs;
    dialogs.answer(Button::Ok, "Die maximale Lehrerzahl ist erreicht!\rEs kann kein weiterer Ersatzlehrer angelegt werden!");
    EXPECT_EQ(PickSubstituteTeacher(p, unit, 1), 0);
    EXPECT_EQ(programState().SubstituteTeachers.Anzahl, 3);

    // 39 placeholders listed: no further one is made.
    tdaten2 q;
    for (int n = 1; n <= 39; ++n)
        AddTeacher(q, "?" + std::to_string(n));
    plan_fixtures::AddClasses(q, {"5a"});
    plan_fixtures::AddSubjects(q, {"M"});
    const std::uint16_t u = AddUnit(q, 0, 1, 1);
    // Replaces the list made from p; its entries now number teachers of q.
    CollectSubstituteTeachers(q);
    // At 200 hours each, none can take the unit. Picking stops at 39 listed, one below the 40 that
    // collecting accepts.
    for (int t = 1; t <= 39; ++t)
        q.Lehrer[t]->Wochenstunden = 200;
    dialogs.answer(Button::Ok, "Maximale Anzahl von Ersatzlehrern ist erreicht!");
    EXPECT_EQ(PickSubstituteTeacher(q, u, 1), 0);
}
