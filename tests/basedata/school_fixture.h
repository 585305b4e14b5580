/*
 * Builds, on top of a coupled plan, the shared starting state for tests of base data operations
 * and records the sounds and reasons of refusals. buildSchool creates the records first, then
 * links them by number, then places lessons, since each step uses numbers obtained in the one
 * before. Those numbers stay in the fixture's members, so a test can name a record and look up its
 * entries. A test class derives from the fixture and calls buildSchool itself; until then the
 * numbers are 0.
 */
#pragma once
// A small school in which every kind of reference between base data occurs: units in a coupling
// and in conditions, supervision links, placed lessons with rooms, class leaders, home and
// teacher rooms, parent and partial classes, subject groups and not-same-day sets, a teacher
// list, subject-room groups, groups of classes, teachers and rooms, pupils with subjects and a
// pupil list, supervision duties, a curriculum and user special hours in the plans.

#include "coupled_plan_fixture.h"

#include "basedata/alert_beep.h"

#include "plandata/coupling_rings.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/pupils.h"
#include "plandata/plan_entries.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"

#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace basedata_testing {

using namespace korva;

// Counts the refusal sounds of the base-data operations while it lives, and keeps the reasons
// given in words.
class BeepCounter {
public:
    // Installing a handler returns the one it replaces, which is kept for the destructor. The
    // count and the reasons are static, so a second counter created while the first lives resets
    // both; nested counters must end in reverse order to restore the right handlers.
    BeepCounter() : m_previous(SetBeepHandler(&count)), m_previousRefusal(SetRefusalHandler(&record))
    {
        s_beeps = 0;
        s_reasons.clear();
    }
    ~BeepCounter()
    {
        SetBeepHandler(m_previous);
        SetRefusalHandler(m_previousRefusal);
    }
    int beeps() const { return s_beeps; }
    const std::vector<std::string>& reasons() const { return s_reasons; }

private:
    // Static, because the handlers are installed without an object; that is also why the results
    // they write to are static.
    static void count() { ++s_beeps; }
    static void record(const std::string& reason) { s_reasons.push_back(reason); }
    static inline int s_beeps = 0;
    static inline std::vector<std::string> s_reasons;
    BeepHandler m_previous;
    RefusalHandler m_previousRefusal;
};

class SchoolTest : public ::testing::Test {
public:
    tdaten2& plan() { return f.plan(); }
    TEinheit& unit(std::size_t n) { return *plan().unit(n); }
    // A positive entry is a unit number, a negative one a special hour, and 0 a free slot.
    int teacherEntry(std::size_t t, std::size_t s) { return plan().teacher(t)->Plan[s]; }
    int classEntry(std::size_t k, std::size_t s) { return plan().schoolClass(k)->Plan[s]; }

    // A unit whose foreign number identifies it in snapshots.
    std::size_t addUnit(std::size_t teacher, std::size_t klasse, std::size_t subject, int hours = 2)
    {
        const std::size_t n = f.unit(teacher, klasse, subject, hours);
        plan().unit(n)->Fremdnummer = static_cast<std::uint16_t>(100 + n);
        return n;
    }
    // The unit's whole ring at the slot, in its teachers' and classes' plans.
    void place(std::size_t u, std::size_t slot)
    {
        // Placing one unit of a coupling places the others too: for u2, teacher B and class 5b get
        // u2, while teacher C and class 6a get u3. Verplant rises by one per unit and call.
        // Whatever stood at the slot is overwritten unchecked, so callers choose free slots.
        ForEachRingUnit(plan(), u, [&](std::size_t r) {
            TEinheit& e = *plan().unit(r);
            plan().teacher(e.Lehrer)->Plan[slot] = static_cast<std::int16_t>(r);
            plan().schoolClass(e.Klasse)->Plan[slot] = static_cast<std::int16_t>(r);
            ++e.Verplant;
        });
    }
    std::size_t addSpecialHour(const char* name)
    {
        // The count is raised before it is used as the index, so numbering starts at 1. A plan can
        // then store the hour as a negative number without colliding with 0.
        const std::size_t n = ++plan().SonderstundenMax;
        plan().Sonderstunden[n].Kuerzel = name;
        plan().Sonderstunden[n].Name = std::string("Sonder ") + name;
        plan().Sonderstunden[n].Flags = 0x03;
        return n;
    }

    void buildSchool()
    {
        tdaten2& p = plan();
        a = f.teacher("A");
        b = f.teacher("B");
        c = f.teacher("C");
        d = f.teacher("D");
        e = f.teacher("E");
        k5a = f.klasse("5a", 5);
        k5b = f.klasse("5b", 5);
        k6a = f.klasse("6a", 6);
        k6b = f.klasse("6b", 6);
        k7a = f.klasse("7a", 7);
        fM = f.subject("M");
        fD = f.subject("D");
        fE = f.subject("E");
        fSp = f.subject("Sp");
        fRe = f.subject("Re");
        // The rooms' numbers are not kept; later steps refer to them as 1 to 5, so this order
        // matters.
        for (const char* name : {"R1", "R2", "R3", "R4", "R5"})
            f.room(name);

        p.teacher(d)->Lehrerraum = 3;
        // Parent and part name each other, so an operation that renumbers classes has two places
        // to update for each pair. Teilklassen is filled from index 1.
        p.schoolClass(k5b)->Stammklasse = static_cast<std::uint16_t>(k5a);
        p.schoolClass(k5a)->Teilklassen[1] = static_cast<std::uint16_t>(k5b);
        p.schoolClass(k6b)->Stammklasse = static_cast<std::uint16_t>(k6a);
        p.schoolClass(k6a)->Teilklassen[1] = static_cast<std::uint16_t>(k6b);
        setLeaders(k5a, a, b);
        // A second leader of 0 means there is none.
        setLeaders(k6a, c, 0);
        setLeaders(k7a, d, e);
        p.schoolClass(k5a)->Klassenraum = 1;
        p.schoolClass(k6b)->Klassenraum = 4;

        p.subject(fSp)->Fachgruppe = static_cast<std::uint16_t>(fM);
        p.subject(fRe)->Fachgruppe = static_cast<std::uint16_t>(fE);
        IncludeSetMember(fD, p.subject(fM)->Kollisionsfaecher);
        IncludeSetMember(fE, p.subject(fM)->Kollisionsfaecher);
        IncludeSetMember(fRe, p.subject(fE)->Kollisionsfaecher);
        // append raises the count, so afterwards the count is the new list's number. It must be
        // stored in Fakultas before the next append changes it.
        TPersonenliste* teachers = p.Personenlisten.append(p.PersonenlistenZahl);
        teachers->Art = 2;
        for (std::size_t t : {a, c, e})
            IncludeSetMember(t, teachers->Menge);
        p.subject(fE)->Fakultas = p.PersonenlistenZahl;
        TPersonenliste* dTeachers = p.Personenlisten.append(p.PersonenlistenZahl);
        dTeachers->Art = 2;
        IncludeSetMember(b, dTeachers->Menge);
        p.subject(fD)->Fakultas = p.PersonenlistenZahl;
        addSubjectRoomGroup({2, 3, 4});
        addSubjectRoomGroup({5});
        // Sp uses the second of the two groups just added, the one holding room 5 alone.
        p.subject(fSp)->Fachraumgruppe = 2;

        u1 = addUnit(a, k5a, fM);
        u2 = addUnit(b, k5b, fD);
        u3 = addUnit(c, k6a, fD);
        // Coupling has to come before place(), which follows the ring as it is at that moment.
        f.couple({u2, u3});
        u4 = addUnit(d, k7a, fE);
        unit(u4).Raum = 5;
        u5 = addUnit(e, k6b, fSp);
        u6 = addUnit(a, k7a, fRe);
        u7 = addUnit(c, k5a, fE);
        u8 = addUnit(d, k5b, fM);
        // The two units refer to each other, each with its own flag, so removing or renumbering
        // either one affects both.
        unit(u7).Flags |= 0x200;
        unit(u7).Betreut[1] = static_cast<std::uint16_t>(u8);
        unit(u8).Flags |= 0x100;
        unit(u8).Betreut[1] = static_cast<std::uint16_t>(u7);
        u9 = addUnit(b, k6a, fSp);
        u10 = addUnit(e, k7a, fM);

        place(u1, 1);
        AssignRoomAtSlot(p, 1, a, 1, 0, 0);
        place(u2, 2);
        place(u2, 3);
        // The arguments after the plan are room, teacher and slot. The coupled lesson has a room
        // for B at slot 2 and for C at slot 3, so each of the two teachers has one slot with a
        // room and one without. u8, placed last, gets no room.
        AssignRoomAtSlot(p, 2, b, 2, 0, 0);
        AssignRoomAtSlot(p, 3, c, 3, 0, 0);
        place(u4, 4);
        AssignRoomAtSlot(p, 5, d, 4, 0, 0);
        place(u10, 20);
        AssignRoomAtSlot(p, 4, e, 20, 0, 0);
        place(u8, 21);

        addCondition("B1", {u1, u5, u9});
        // The later unit comes first on purpose of order: Einheiten keeps the sequence given here,
        // not an ascending one.
        addCondition("B2", {u10, u4});

        addGroup(p.Klassengruppen, p.KlassengruppenZahl, "KG", 1, {k5b, k6a, k7a});
        addGroup(p.Lehrergruppen, p.LehrergruppenZahl, "LG", 2, {b, c, e});
        addGroup(p.Raumgruppen, p.RaumgruppenZahl, "RG", 3, {2, 5});

        addPupil("Meier", {fM, fSp});
        addPupil("Schulz", {fE, fRe, fD});
        // This is the third list, after the two teacher lists; Art 1 marks pupils, Art 2 teachers.
        // Members 1 and 2 are the pupils just appended.
        TPersonenliste* pupils = p.Personenlisten.append(p.PersonenlistenZahl);
        pupils->Art = 1;
        IncludeSetMember(1, pupils->Menge);
        IncludeSetMember(2, pupils->Menge);
        unit(u9).Schuelerliste = p.PersonenlistenZahl;

        p.AufsichtenZahl = 2;
        p.Aufsichten[1].Lehrer = static_cast<std::uint16_t>(c);
        p.Aufsichten[2].Lehrer = static_cast<std::uint16_t>(e);

        NewSchoolType(p, 1, "GYM");
        p.SchultypenZahl = 1;
        // The first index is the subject, the second the grade given to the classes: M has 4 hours
        // in grade 5, Re has 2 in grade 7.
        p.schoolType(1)->Stunden[fM][5] = 4;
        p.schoolType(1)->Stunden[fD][5] = 5;
        p.schoolType(1)->Stunden[fE][5] = 3;
        p.schoolType(1)->Stunden[fRe][7] = 2;

        ag1 = addSpecialHour("AG1");
        ag2 = addSpecialHour("AG2");
        ag3 = addSpecialHour("AG3");
        ag4 = addSpecialHour("AG4");
        // The four special hours differ in where they stand: ag2 and ag1 with a teacher alone, ag3
        // with a teacher and class 6a at slot 11, ag4 with a teacher and room 4 at slot 12. In the
        // room the negative number takes the place of the teacher.
        p.teacher(b)->Plan[10] = -static_cast<std::int16_t>(ag2);
        p.teacher(a)->Plan[11] = -static_cast<std::int16_t>(ag3);
        p.schoolClass(k6a)->Plan[11] = -static_cast<std::int16_t>(ag3);
        p.teacher(e)->Plan[12] = -static_cast<std::int16_t>(ag4);
        p.room(4)->Belegung[12].Lehrer = -static_cast<std::int16_t>(ag4);
        p.teacher(d)->Plan[13] = -static_cast<std::int16_t>(ag1);
    }

    testing_support::CoupledPlan f;
    testing_support::ScriptedDialogs dialogs;
    std::size_t a = 0, b = 0, c = 0, d = 0, e = 0;
    std::size_t k5a = 0, k5b = 0, k6a = 0, k6b = 0, k7a = 0;
    std::size_t fM = 0, fD = 0, fE = 0, fSp = 0, fRe = 0;
    std::size_t u1 = 0, u2 = 0, u3 = 0, u4 = 0, u5 = 0, u6 = 0, u7 = 0, u8 = 0, u9 = 0, u10 = 0;
    std::size_t ag1 = 0, ag2 = 0, ag3 = 0, ag4 = 0;

private:
    void setLeaders(std::size_t klasse, std::size_t first, std::size_t second)
    {
        plan().schoolClass(klasse)->Klassenleiter = static_cast<std::uint16_t>(first);
        plan().schoolClass(klasse)->Klassenleiter2 = static_cast<std::uint16_t>(second);
    }
    void addSubjectRoomGroup(std::initializer_list<std::uint16_t> rooms)
    {
        TFachraumgruppe* g = plan().Fachraumgruppen.append(plan().FachraumgruppenZahl);
        // Anzahl is raised before use, so the first room stands at index 1 and Anzahl is also the
        // index of the last.
        for (std::uint16_t r : rooms)
            g->Raeume[++g->Anzahl] = r;
    }
    void addCondition(const char* name, std::initializer_list<std::size_t> units)
    {
        TBedingung* cond = plan().Bedingungen.append(plan().BedingungenZahl);
        cond->Name = name;
        std::size_t i = 0;
        // Units are stored from index 1; index 0 is left alone.
        for (std::size_t u : units)
            cond->Einheiten[++i] = static_cast<std::uint16_t>(u);
    }
    void addGroup(FixedTable<TKLRGruppe, kMaxGruppen, true>& table, std::uint16_t& count, const char* name,
                  std::uint16_t kind, std::initializer_list<std::size_t> members)
    {
        TKLRGruppe* g = table.alloc(++count);
        g->Name = name;
        g->Art = kind;
        // The leading 0 is a filler that puts the first member at index 1. For the three classes
        // of "KG" the vector has four elements, while Anzahl is 3. Menge holds the same members as
        // a set and must agree with the list.
        g->Mitglieder.assign(1, 0);
        for (std::size_t m : members) {
            g->Mitglieder.push_back(static_cast<std::uint16_t>(m));
            IncludeSetMember(m, g->Menge);
        }
        g->Anzahl = static_cast<std::uint16_t>(members.size());
    }
    void addPupil(const char* name, std::initializer_list<std::size_t> subjects)
    {
        const std::uint16_t n = AppendPupil(plan());
        // A failed ASSERT leaves this helper alone, not buildSchool, and spares the accesses below
        // from using number 0.
        ASSERT_NE(n, 0);
        plan().pupil(n)->Name = name;
        for (std::size_t s : subjects)
            IncludeSetMember(s, plan().pupil(n)->Faecher);
    }
};

} // namespace basedata_testing
