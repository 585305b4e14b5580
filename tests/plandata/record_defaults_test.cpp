/*
 * Checks the values that new plan records start with, and how person lists disappear once nothing
 * refers to them. Records are added through the plan's own functions and read back by numbers that
 * start at 1. Several defaults come from the program state, so they must be set there before the
 * record is added. Deleting a list moves the last one into its place, which is why the list tests
 * also follow the numbers stored in units and subjects.
 */
#include "plandata/record_defaults.h"

#include "plandata/program_state.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include "plan_fixtures.h"

#include <gtest/gtest.h>

#include <memory>

using namespace korva;
using namespace plan_fixtures;

namespace {

// Google Test creates a new fixture object for each test, so no plan is shared. The state is reset
// on both sides: defaults set by one test reach no other, and leftovers of earlier tests do not
// count here.
class RecordDefaults : public ::testing::Test {
protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
    std::unique_ptr<tdaten2> plan = std::make_unique<tdaten2>();
};

TPersonenliste& addList(tdaten2& plan, std::uint8_t art, std::uint16_t wert)
{
    // The append raises the count it is given, so the new list's number equals PersonenlistenZahl
    // afterwards. Art 1 marks a pupil list and 2 a teacher list.
    TPersonenliste* list = plan.Personenlisten.append(plan.PersonenlistenZahl);
    list->Art = art;
    list->Wert = wert;
    return *list;
}

} // namespace

TEST_F(RecordDefaults, ANewClassIsFreeInTheMorningAndBlockedInTheAfternoon)
{
    // Periods 7 and 8 become afternoon periods, 9 and 10 drop out. The numbering runs through all
    // mornings first: 5 * 6 = 30 morning slots, then 5 * 2 = 10 afternoon slots, 40 together.
    for (std::size_t d = 1; d <= 5; ++d)
        for (std::size_t p = 7; p <= 10; ++p)
            plan->Stundenart[d][p] = p <= 8 ? kStundenartNachmittag : kStundenartUnbenutzt;
    // Slot numbers follow from Stundenart, so they have to be renewed after the change and before
    // a class is laid out over them.
    RenumberSlots(*plan);
    ASSERT_EQ(plan->SlotZahl, 40);
    programState().Def_KlStaerke = 25;
    ASSERT_TRUE(AddClass(*plan, "7c"));
    const tkla2& k = *plan->schoolClass(1);
    for (std::size_t s = 1; s <= 40; ++s)
        EXPECT_EQ(k.Plan[s], s <= 30 ? 0 : -1) << s;
    EXPECT_EQ(k.Schuelerzahl, 25);
    // The class size is halved with the odd pupil counted as male: 25 gives 12 and 13.
    EXPECT_EQ(k.SchuelerzahlWeiblich, 12);
    EXPECT_EQ(k.SchuelerzahlMaennlich, 13);
    EXPECT_EQ(k.MittagspauseMin, 1);
    EXPECT_EQ(k.MaxNachmittage, 1);
    EXPECT_EQ(k.Schulen, 255);
    EXPECT_EQ(k.Zeitwuensche[6][24], 3u);
}

TEST_F(RecordDefaults, InitialisingAgainForgetsEverythingButTheSlotArrays)
{
    // The fields are given other values first, so that a field left out by the initialising would
    // be noticed.
    ASSERT_TRUE(AddTeacher(*plan, "MUE"));
    TLehrer& t = *plan->teacher(1);
    t.Plan[3] = 7;
    t.Raeume[3] = {2, {0, 4, 5, 0, 0}};
    t.Flags = 0x0106;
    t.UPZ = 27;
    t.Bemerkung = "alt";
    t.Zeitwuensche[1][1] = 0x105;
    IncludeSetMember(3, t.FixierteSlots);
    // This also erases the short name, so a caller who wants to keep it has to set it again
    // afterwards. The slot array keeps its 51 elements, index 0 included, and only their contents
    // change.
    InitTeacher(*plan, 1);
    EXPECT_EQ(t.Plan.size(), 51u);
    EXPECT_EQ(t.Plan[3], 0);
    EXPECT_EQ(t.Raeume[3], TRaumliste{});
    EXPECT_EQ(t.Flags, 1) << "flag N set, the rest of the low byte clear";
    EXPECT_EQ(t.UPZ, 0);
    EXPECT_TRUE(t.Kuerzel.empty());
    EXPECT_TRUE(t.Bemerkung.empty());
    EXPECT_EQ(t.Zeitwuensche[1][1], 3u);
    EXPECT_TRUE(IsSetEmpty(t.FixierteSlots));
    EXPECT_EQ(t.Lueckengewicht, 3);
    EXPECT_EQ(t.Doppellueckengewicht, -1);
    EXPECT_EQ(t.MaxHohlstunden, 5);
    EXPECT_EQ(t.MaxStundenProTag, 6);
    EXPECT_EQ(t.MaxNachmittage, 3);
    EXPECT_EQ(t.Infos[4].Wert, -100001);
    // 0x0106 has high byte 1 and low byte 6. InitTeacher cleared both before setting the lowest
    // bit, which gave 1; InitTeacherWeights rewrites the low byte alone, so 6 becomes 1 and 0x0101
    // remains.
    t.Flags = 0x0106;
    InitTeacherWeights(*plan, 1);
    EXPECT_EQ(t.Flags, 0x0101) << "the high byte stays";
}

TEST_F(RecordDefaults, NewRoomsSubjectsAndUnitsGetTheirDefaults)
{
    programState().Def_Raumgr = 28;
    ASSERT_TRUE(AddRoom(*plan, "R1"));
    const TRaum& r = *plan->room(1);
    EXPECT_EQ(r.Platzzahl, 28);
    EXPECT_EQ(r.BisJahrgang, 255);
    EXPECT_EQ(r.Belegung[50], TRaumbelegung{});

    ASSERT_TRUE(AddSubject(*plan, "M"));
    EXPECT_EQ(plan->subject(1)->Wissenschaftlich, 1);
    EXPECT_EQ(plan->subject(1)->Zeitwuensche[3][4], 3u);

    // A unit without coupling is its own successor, so a walk around its ring ends after one step
    // instead of running to unit 0.
    const std::uint16_t n = AppendLessonUnit(*plan);
    const TEinheit& e = *plan->unit(n);
    EXPECT_EQ(e.Ringnachfolger, n) << "its own ring";
    EXPECT_EQ(e.Kopplung, 0);
    EXPECT_EQ(e.Wochenstunden, 2);
    EXPECT_EQ(e.Blockgroesse, 1);
    EXPECT_EQ(e.Schuelersumme, 30);
    EXPECT_EQ(e.ASVUntart, 'p');
    EXPECT_EQ(e.KlassenDeputat, 2);
}

TEST_F(RecordDefaults, ASchoolEntryIsClearedByItsNumber)
{
    for (std::size_t n = 1; n <= 5; ++n)
        plan->Schulen[n].Name = "Schule";
    ClearSchoolEntry(*plan, 5);
    // Numbers 0 and 6 lie just outside the five entries and must not disturb a neighbour.
    ClearSchoolEntry(*plan, 0);
    ClearSchoolEntry(*plan, 6);
    EXPECT_TRUE(plan->Schulen[5].Name.empty());
    EXPECT_EQ(plan->Schulen[4].Name, "Schule");
}

TEST_F(RecordDefaults, AGroupCopyHasAMemberArrayOfItsOwn)
{
    TKLRGruppe source;
    source.Anzahl = 2;
    source.Art = 2;
    source.Name = "Fachschaft";
    // Members start at index 1, so two members need an array of three.
    source.Mitglieder = {0, 3, 7};
    IncludeSetMember(3, source.Menge);
    TKLRGruppe target;
    // The target is longer than the source, so the copy has to shrink it to become equal.
    target.Mitglieder = {0, 1, 2, 3, 4};
    CopyGroupRecord(source, target);
    EXPECT_EQ(target, source);
    target.Mitglieder[1] = 9;
    EXPECT_EQ(source.Mitglieder[1], 3);

    // Anzahl promises two members but the array holds one. The target still contains 0, 9, 7 from
    // above, so a 7 left in place would show.
    TKLRGruppe shortArray = source;
    shortArray.Mitglieder = {0, 3};
    CopyGroupRecord(shortArray, target);
    EXPECT_EQ(target.Mitglieder, (std::vector<std::uint16_t>{0, 3, 0})) << "missing members read as 0";
}

TEST_F(RecordDefaults, APupilListGoesWhenItsLastUnitLetsGo)
{
    for (int i = 0; i < 9; ++i)
        AppendLessonUnit(*plan);
    addList(*plan, 1, 10);
    addList(*plan, 1, 20);
    addList(*plan, 1, 30);
    addList(*plan, 1, 40);
    plan->unit(7)->Schuelerliste = 3;
    plan->unit(9)->Schuelerliste = 3;
    plan->unit(2)->Schuelerliste = 4;
    plan->unit(5)->Schuelerliste = 4;

    DetachPersonList(*plan, 3, 1); // unit 1 does not use it
    EXPECT_EQ(plan->PersonenlistenZahl, 4);
    DetachPersonList(*plan, 3, 7);
    EXPECT_EQ(plan->unit(7)->Schuelerliste, 0);
    EXPECT_EQ(plan->PersonenlistenZahl, 4) << "unit 9 still uses it";
    // With its last user gone, list 3 is deleted and list 4 takes its number. Units 2 and 5 must
    // be changed from 4 to 3, or they would point beyond the end.
    DetachPersonList(*plan, 3, 9);
    EXPECT_EQ(plan->PersonenlistenZahl, 3);
    EXPECT_EQ(plan->personList(3)->Wert, 40) << "the last list moved into the gap";
    EXPECT_EQ(plan->unit(2)->Schuelerliste, 3);
    EXPECT_EQ(plan->unit(5)->Schuelerliste, 3);
    EXPECT_EQ(plan->Personenlisten[4], nullptr);

    DetachPersonList(*plan, 3, 0); // every user at once
    EXPECT_EQ(plan->PersonenlistenZahl, 2);
    EXPECT_EQ(plan->unit(2)->Schuelerliste, 0);
    EXPECT_EQ(plan->unit(5)->Schuelerliste, 0);
    // Number 0 names no list, and 3 is now above the count of 2, so both calls leave everything as
    // it is.
    DetachPersonList(*plan, 0, 0);
    DetachPersonList(*plan, 3, 0);
    EXPECT_EQ(plan->PersonenlistenZahl, 2);
}

TEST_F(RecordDefaults, TeacherListsThatNoSubjectUsesAreDeleted)
{
    AddSubjects(*plan, {"M", "D", "E"});
    addList(*plan, 2, 1);  // unused
    addList(*plan, 1, 2);  // a pupil list stays
    addList(*plan, 2, 3);  // used by E
    addList(*plan, 2, 4);  // unused
    addList(*plan, 2, 5);  // used by M
    plan->subject(3)->Fakultas = 3;
    plan->subject(1)->Fakultas = 5;
    // Lists 1 and 4 go and list 5 fills the gap at 1, which leaves 5, 2, 3. M's reference follows
    // from 5 to 1 while E's stays 3.
    DeleteUnusedTeacherLists(*plan);
    ASSERT_EQ(plan->PersonenlistenZahl, 3);
    std::vector<int> values;
    for (std::size_t n = 1; n <= 3; ++n)
        values.push_back(plan->personList(n)->Wert);
    EXPECT_EQ(values, (std::vector<int>{5, 2, 3}));
    EXPECT_EQ(plan->subject(1)->Fakultas, 1);
    EXPECT_EQ(plan->subject(3)->Fakultas, 3);
}
