/*
 * Fills plan records with known content and then alters it, so that tests can tell whether a copy
 * is complete and independent of its source. The small adders append records that are numbered
 * from 1 in the order given, and FillEveryTable builds on those numbers when it links units,
 * couplings, rooms and lists. ChangeEveryTable needs a plan that FillEveryTable has filled, since
 * it writes to the same indexes. A table added to the record needs a line in both functions, or
 * the copy tests will not notice it.
 */
#pragma once
// Small plans built in code for the plan-data tests.

#include "plandata/plan_lifecycle.h"
#include "plandata/record_defaults.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace plan_fixtures {

using namespace korva;

// ASSERT_TRUE leaves only this helper when it fails, not the test that called it, and it compiles
// only in a function returning void.
inline void AddClasses(tdaten2& plan, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        ASSERT_TRUE(AddClass(plan, name));
}

inline void AddTeachers(tdaten2& plan, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        ASSERT_TRUE(AddTeacher(plan, name));
}

inline void AddSubjects(tdaten2& plan, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        ASSERT_TRUE(AddSubject(plan, name));
}

inline void AddRooms(tdaten2& plan, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        ASSERT_TRUE(AddRoom(plan, name));
}

// Takes record numbers and stores them unchecked. It returns a value, so it has to use EXPECT_NE,
// which carries on after a failure.
inline std::uint16_t AddUnit(tdaten2& plan, std::uint16_t teacher, std::uint16_t klasse, std::uint16_t subject)
{
    const std::uint16_t n = AppendLessonUnit(plan);
    EXPECT_NE(n, 0);
    // A full table gives 0, and the fields must not be written then.
    if (n) {
        plan.Einheiten[n]->Lehrer = teacher;
        plan.Einheiten[n]->Klasse = klasse;
        plan.Einheiten[n]->Fach = subject;
    }
    return n;
}

// Something in every table of the record.
inline void FillEveryTable(tdaten2& plan)
{
    // The order gives the numbers used below: 5a is class 1, SCH is teacher 2 and D is subject 2.
    AddClasses(plan, {"5a", "5b", "6a"});
    AddTeachers(plan, {"MUE", "SCH"});
    AddSubjects(plan, {"M", "D"});
    AddRooms(plan, {"R101", "R102"});
    AddUnit(plan, 1, 1, 1);
    AddUnit(plan, 2, 2, 2);
    AddUnit(plan, 1, 3, 2);
    std::uint16_t coupling = 0;
    AddCoupling(plan, coupling);
    plan.Einheiten[2]->Kopplung = plan.Einheiten[3]->Kopplung = coupling;
    // Units 2 and 3 point at each other and so form a closed ring of two, both carrying the same
    // coupling number.
    plan.Einheiten[2]->Ringnachfolger = 3;
    plan.Einheiten[3]->Ringnachfolger = 2;
    // The lesson of unit 1 in slot 1 is entered on each side: class plan, teacher plan, the
    // teacher's rooms and the room's occupancy.
    plan.Klassen[1]->Plan[1] = 1;
    plan.Lehrer[1]->Plan[1] = 1;
    plan.Lehrer[1]->Raeume[1] = {1, {0, 1, 0, 0, 0}};
    plan.Raeume[1]->Belegung[1] = {1, 1};

    plan.Fachraumgruppen.append(plan.FachraumgruppenZahl)->Anzahl = 1;
    plan.Fachraumgruppen[1]->Raeume[1] = 2;
    // The three group tables share one record type. Members are kept twice, as a list that starts
    // at index 1 and as a set, and the two have to agree.
    for (auto* table : {&plan.Lehrergruppen, &plan.Klassengruppen, &plan.Raumgruppen}) {
        TKLRGruppe* g = table->alloc(1);
        g->Anzahl = 2;
        g->Name = "G1";
        g->Mitglieder = {0, 1, 2};
        IncludeSetMember(1, g->Menge);
        IncludeSetMember(2, g->Menge);
    }
    // alloc was given only an index, so the counters are set by hand here.
    plan.LehrergruppenZahl = plan.KlassengruppenZahl = plan.RaumgruppenZahl = 1;

    TPersonenliste* list = plan.Personenlisten.append(plan.PersonenlistenZahl);
    list->Art = 1;
    IncludeSetMember(1, list->Menge);
    plan.Einheiten[1]->Schuelerliste = 1;
    TBedingung* condition = plan.Bedingungen.append(plan.BedingungenZahl);
    condition->Name = "B1";
    condition->Einheiten[1] = 1;
    TSchueler* pupil = plan.Schueler.append(plan.SchuelerZahl);
    pupil->Name = "Meier";
    pupil->Vorname = "Anna";
    plan.ZeitwunschtabellenZahl = 1;
    plan.Zeitwunschtabellen[1].Name = "W1";
    // The wish tables lie inline but their grid is allocated separately; ChangeEveryTable writes
    // Werte[1] and needs it.
    AllocTimeWishGrid(plan, plan.Zeitwunschtabellen[1]);
    NewSchoolType(plan, 1, "GYM");
    plan.SchultypenZahl = 1;
    plan.Schultypen[1]->Stunden[1][5] = 4;
    plan.SchulenZahl = 1;
    plan.Schulen[1].Kuerzel = "GYM";
    AllocSupervisionPlace(plan, 1);
    plan.AufsichtsorteZahl = 1;
    plan.Aufsichtsorte[1]->Name = "Hof";
    AllocSupervisionTime(plan, 1);
    plan.AufsichtszeitenZahl = 1;
    plan.Aufsichtszeiten[1]->Name = "Pause 1";
    plan.AufsichtenZahl = 1;
    plan.Aufsichten[1] = {1, 1, 1, 1, 0, 3, 0};
    CreateTimeGrid(plan, 0);
    CreateTimeGrid(plan, 1);
    plan.ZeitfilterZahl = 1;
    IncludeSetMember(3, plan.Zeitfilter[1]);
    plan.PlanTitel1 = "Stundenplan";
    plan.PlanText = "0815";
    plan.PlanInfo = "Info";
}

// Changes one value in every table and every inline array of the record.
inline void ChangeEveryTable(tdaten2& plan)
{
    // Dereferences the records at index 1 without a check. The new values have to differ from the
    // filled ones, as Plan[1] does by going from 1 to 2, or a shared table would go unnoticed.
    plan.Klassen[1]->Kuerzel = "X";
    plan.Klassen[1]->Plan[1] = 2;
    plan.Klassen[1]->Slotflags[1] = 0x40;
    plan.Klassen[1]->ASVName = "anders";
    plan.Lehrer[1]->Name = "X";
    plan.Lehrer[1]->Plan[1] = 2;
    plan.Lehrer[1]->Raeume[1].Raum[1] = 2;
    plan.Faecher[1]->Langname = "X";
    IncludeSetMember(2, plan.Faecher[1]->Kollisionsfaecher);
    plan.Raeume[1]->Belegung[1].Lehrer = 2;
    plan.Einheiten[1]->Wochenstunden = 5;
    // Coupling 0 exists even in a fresh plan, so it is changed separately from the added coupling
    // 1.
    plan.Kopplungen[0]->Wert = 1;
    plan.Kopplungen[1]->Name = "K";
    plan.Fachraumgruppen[1]->Raeume[1] = 1;
    plan.Lehrergruppen[1]->Mitglieder[1] = 9;
    plan.Klassengruppen[1]->Mitglieder[2] = 9;
    plan.Raumgruppen[1]->Name = "X";
    plan.Personenlisten[1]->Menge.words[0] = 0;
    plan.Bedingungen[1]->Einheiten[1] = 2;
    plan.Schueler[1]->Name = "Schmidt";
    plan.Zeitwunschtabellen[1].Werte[1] = 5;
    plan.Schultypen[1]->Stunden[1][5] = 1;
    plan.Schulen[1].Kuerzel = "RS";
    plan.Aufsichtsorte[1]->Name = "Halle";
    plan.Aufsichtszeiten[1]->Beginn = 600;
    plan.Aufsichten[1].Lehrer = 2;
    plan.Zeitraster[1]->Slots[1].Beginn = 1;
    plan.Zeitfilter[1].words[0] = 0;
    // FillEveryTable leaves Sonderstunden, Stunden, Tage and SlotVorgaben alone, so these four
    // writes replace default values.
    plan.Sonderstunden[4].Name = "X";
    plan.Stunden[1].Beginn = 1;
    plan.Tage[1].Name = "X";
    plan.SlotVorgaben[1].Bedarf = 3;
    plan.PlanText = "4711";
    plan.PlanTitel1 = "X";
}

} // namespace plan_fixtures
