/*
 * Builds one richly filled plan in memory and offers helpers that feed short pieces of plan text
 * to the reader. The build goes from the week and its slot numbers to the master data, then to the
 * units and couplings that refer to them by number, then to placement and rooms, and ends by
 * recomputing the derived values so the result can equal a plan that was read. The text helpers
 * put the header in front of the given lines, run ReadPlanText, and collect its answer and its
 * messages.
 */
#include "plan_builder.h"

#include "planfile/plan_text_format.h"
#include "planfile/plan_text_reader.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/groups_schools.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/pupils.h"
#include "plandata/record_defaults.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/selection_sets.h"
#include "plandata/supervision_duties.h"
#include "plandata/time_grid.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/time_wishes.h"
#include "plandata/unit_counts.h"
#include "plandata/week_grid.h"

#include <gtest/gtest.h>

namespace planfile_tests {

using namespace korva;

namespace {

std::uint16_t unitOf(tdaten2& plan, std::uint16_t teacher, std::uint16_t klasse, std::uint16_t subject)
{
    const std::uint16_t n = AppendLessonUnit(plan);
    // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function returning
    // void, and this one returns the unit number.
    EXPECT_NE(n, 0);
    TEinheit& e = *plan.Einheiten[n];
    e.Lehrer = teacher;
    e.Klasse = klasse;
    e.Fach = subject;
    return n;
}

// Units of one coupling, linked as the reader links them: each to the one before, the first to
// the last.
void couple(tdaten2& plan, std::uint16_t coupling, std::initializer_list<std::uint16_t> units)
{
    std::vector<std::uint16_t> list(units);
    for (std::size_t i = 0; i < list.size(); ++i) {
        TEinheit& e = *plan.Einheiten[list[i]];
        e.Kopplung = coupling;
        // For units a, b, c the ring is a to c, b to a, c to b. A single unit would become its own
        // successor, and an empty list does nothing.
        e.Ringnachfolger = list[i == 0 ? list.size() - 1 : i - 1];
    }
}

// Places a lesson and insists that the slot took it; 0 means success. The fatal assertion leaves
// only this helper, so the caller goes on with its next step.
void place(tdaten2& plan, std::uint16_t unit, std::size_t slot)
{
    ASSERT_EQ(PlacePlanEntryFromFile(plan, unit, slot, 0, 1), 0) << "unit " << unit << " slot " << slot;
}

} // namespace

// The sections build on each other and use bare numbers, so adding a teacher, room, subject or
// class anywhere but at the end of its list changes what later lines refer to. A failed ASSERT
// returns at once with a half-built plan, and the calling test continues unless it checks for the
// failure.
void BuildFullPlan(tdaten2& plan)
{
    InitPlanData(plan);
    plan.PlanTitel1 = "Gymnasium am See";
    plan.PlanTitel2 = "Schuljahr 2024/25 \xFC";
    plan.PlanText = "0815";
    plan.PlanInfo = "Stand: August";

    // Week: Saturday morning too, a lunch-break period 7, a break before period 3.
    for (std::size_t d = 1; d <= 6; ++d) {
        plan.Tage[d].Pausen = 1u << 2;
        plan.Stundenart[d][7] = kStundenartNachmittagMP;
    }
    for (std::size_t per = 1; per <= 4; ++per)
        plan.Stundenart[6][per] = kStundenartVormittag;
    // The slots are numbered once all period kinds are set; the slotAt calls below rely on this
    // numbering.
    RenumberSlots(plan);
    UpdateMorningHours(plan);
    for (std::size_t per = 1; per <= plan.StundenProTag; ++per) {
        plan.Stunden[per].Name = std::to_string(per) + ". Stunde";
        // The break adds 15 minutes from period 3 on: period 2 runs from 530 to 575, period 3 from
        // 595 to 640, a gap of 20 minutes instead of the usual 5.
        plan.Stunden[per].Beginn = static_cast<std::uint16_t>(480 + 50 * (per - 1) + (per >= 3 ? 15 : 0));
        plan.Stunden[per].Ende = static_cast<std::uint16_t>(plan.Stunden[per].Beginn + 45);
    }
    plan.MittagspauseMin = 6;
    plan.MittagspauseMax = 7;

    ASSERT_TRUE(CreateTimeGrid(plan, 0));
    ASSERT_TRUE(CreateTimeGrid(plan, 1));
    ASSERT_TRUE(CreateTimeGrid(plan, 2));
    // Grid 0 starts 5 minutes late on Monday, grid 1 has its own times on Tuesday.
    plan.Zeitraster[0]->Slots[plan.slotAt(1, 1)].Beginn = 485;
    // Period 2 otherwise runs from 530 to 575; on this grid it runs from 540 to 580 on that one
    // day.
    plan.Zeitraster[1]->Slots[plan.slotAt(2, 2)].Beginn = 540;
    plan.Zeitraster[1]->Slots[plan.slotAt(2, 2)].Ende = 580;
    plan.Zeitraster[2]->Pausen[3] = 0x12;

    plan.SchulenZahl = 2;
    plan.Schulen[1] = TSchule{"G", "Gym", "Gymnasium am See", "123456"};
    plan.Schulen[2] = TSchule{"R", "RS", "Realschule", "654321"};

    // Teachers.
    for (const char* name : {"Ab", "Cd", "Ef", "Gh"})
        ASSERT_TRUE(AddTeacher(plan, name));
    // Numbers follow the order of adding: Ab is 1, Cd 2, Ef 3 and Gh 4. The units, duties and room
    // assignments below use these numbers.
    TLehrer& ab = *plan.Lehrer[1];
    ab.Planname = "Abel";
    ab.Name = "Abel";
    ab.Vorname = "Anna";
    ab.Anrede = 1;
    ab.UPZ = 26;
    ab.Ermaessigungen = 2;
    ab.Anrechnungen = 1;
    ab.EchtesDeputat = 23;
    ab.Arbeitszeitkonto = -3;
    ab.Mehrung = 1;
    ab.Minderung = 2;
    ab.AbzugSumme = 3;
    // A half is exact in binary floating point, so the value can be compared for equality after a
    // trip through text.
    ab.SollUsNeu = 22.5f;
    ab.SollStunden = 23;
    ab.Flags = 1 | 2 | 8;
    ab.Funktion = 2;
    ab.Lueckengewicht = 7;
    ab.Doppellueckengewicht = -4;
    ab.Fruehgewicht = -2;
    ab.Spaetgewicht = 3;
    ab.Blockgewicht = 2;
    ab.Verteilungsgewicht = 1;
    ab.MaxHohlstunden = 4;
    ab.MaxAufsichten = 2;
    ab.MaxStundenProTag = 0; // written as 0, not left to the default
    ab.MaxVerfuegungsstunden = 1;
    ab.MaxNachmittage = 0;
    ab.Farbe = 0xFF000005; // a system colour
    ab.FreieTage = 2;
    ab.FesteFreieTage = 0x10; // Friday
    ab.Bemerkung = "Teilzeit, \xE4ltere Kollegin";
    ab.Zusatzinfo = "Fachbetreuung";
    ab.Schulen = 1;
    // Refers to the room group "Sport", which is only added further down; the number alone makes
    // the link.
    ab.Raumgruppe = 1;
    // Entry 2 is left out between filled ones, so a reader that closes the gap would produce a
    // different plan.
    ab.Infos[1] = TLehrerInfo{"Stufe", 12};
    ab.Infos[3] = TLehrerInfo{"ohne Wert", -100001};
    ab.Infos[4] = TLehrerInfo{"", 0};
    TLehrer& cd = *plan.Lehrer[2];
    cd.Flags = 4;
    cd.Funktion = 1 | 8;
    cd.Anrede = 2;
    // A set of bits, one for each school: 1 is the first, 2 the second, and 3 both.
    cd.Schulen = 3;
    cd.Zusatzinfo = "nur Zusatz";
    cd.Lehrerraum = 1; // named by the prefix "R10", which R10 itself carries first
    for (std::size_t n = 3; n <= 4; ++n)
        plan.Lehrer[n]->Schulen = 2;
    // The period comes before the day here, the reverse of slotAt: 8, 5 is period 8 on Friday. The
    // wish of subject 3 below, with 9, 3, shows it too, as no week has nine days.
    SetTimeWish(plan, EntityKind::Teachers, 1, 1, 1, -3);
    SetTimeWish(plan, EntityKind::Teachers, 1, 8, 5, 2);
    SetTimeWish(plan, EntityKind::Teachers, 3, 2, 6, 6);

    // Rooms.
    for (const char* name : {"R10", "R101", "Tu"})
        ASSERT_TRUE(AddRoom(plan, name));
    // R10 is room 1, R101 room 2 and Tu room 3. One name is the beginning of another, which puts
    // the lookup of rooms by name to the test.
    TRaum& r10 = *plan.Raeume[1];
    r10.Planname = "R 10";
    r10.Langname = "Raum 10 im Altbau";
    r10.Platzzahl = 28;
    r10.VonJahrgang = 5;
    r10.BisJahrgang = 10;
    r10.Lage = 2;
    r10.Verwendung = 8 | 4;
    r10.Info = "Beamer";
    for (std::size_t n = 1; n <= 3; ++n)
        plan.Raeume[n]->Schulen = n == 3 ? 2 : 1;
    plan.Raeume[3]->Verwendung = 2;
    SetTimeWish(plan, EntityKind::Rooms, 3, 3, 2, -1);

    // Groups.
    ASSERT_EQ(AddGroup(plan, 2, "Fachschaft M"), 1u);
    TAuswahlMenge members;
    IncludeSetMember(1, members);
    IncludeSetMember(3, members);
    SetGroupMembers(plan, *plan.Lehrergruppen[1], members);
    plan.Lehrergruppen[1]->Flags = 2;
    // The second argument picks the kind of group: 1 classes, 2 teachers, 3 rooms. Each kind
    // numbers its own groups, so this one is number 1 again.
    ASSERT_EQ(AddGroup(plan, 3, "Sport"), 1u);
    // The set still holds teachers 1 and 3; without clearing it, room R10 would join the group as
    // well.
    ClearSet(members);
    IncludeSetMember(3, members);
    SetGroupMembers(plan, *plan.Raumgruppen[1], members);
    ASSERT_TRUE(AllocSubjectRoomGroup(plan, 1));
    plan.FachraumgruppenZahl = 1;
    // Anzahl says how many entries of Raeume count, starting at index 1: here R101 and Tu.
    plan.Fachraumgruppen[1]->Anzahl = 2;
    plan.Fachraumgruppen[1]->Raeume[1] = 2;
    plan.Fachraumgruppen[1]->Raeume[2] = 3;

    // Subjects.
    for (const char* name : {"M", "D", "Sp", "Ph"})
        ASSERT_TRUE(AddSubject(plan, name));
    // M is subject 1, D 2, Sp 3 and Ph 4.
    TFach& m = *plan.Faecher[1];
    m.Planname = "Mathe";
    m.Langname = "Mathematik";
    m.Merkmal = 3;
    m.Fachflags = 0x40 | 2;
    m.Farbe = 255;
    m.Fakultas = 2;
    IncludeSetMember(4, m.Kollisionsfaecher); // a subject further down in the file
    m.KMFach = "MA";
    TFach& d = *plan.Faecher[2];
    d.Fachgruppe = 1;
    d.Zeitvorgabe = 0x100 | 1;
    d.ZeitvorgabeWert = 1 | 4;
    d.Ignorieren = 1;
    d.Wissenschaftlich = 0;
    TFach& sp = *plan.Faecher[3];
    sp.Fachraumgruppe = 1;
    sp.Zeitvorgabe = 0x80;
    // Bit p - 1 stands for period p, so 0x30 = 16 + 32 gives bits 4 and 5.
    sp.ZeitvorgabeWert = 0x30; // periods 5 and 6
    // Three of four subjects: written as the complement, read back as everything but Ph.
    FillSet(plan.Faecher[4]->Kollisionsfaecher);
    // Number 0 belongs to no subject and has to go too. Numbers above 4 stay in, since the
    // complement read from the file brings them back as well; a set of just 1, 2 and 3 would not
    // compare equal.
    ExcludeSetMember(0, plan.Faecher[4]->Kollisionsfaecher);
    ExcludeSetMember(4, plan.Faecher[4]->Kollisionsfaecher);
    SetTimeWish(plan, EntityKind::Subjects, 3, 9, 3, 1);

    // School types.
    ASSERT_TRUE(NewSchoolType(plan, 1, "GYM"));
    ASSERT_TRUE(NewSchoolType(plan, 2, "RS"));
    plan.SchultypenZahl = 2;
    plan.Schultypen[1]->Stunden[1][4] = 4;
    plan.Schultypen[1]->Stunden[1][5] = 4;
    plan.Schultypen[2]->Stunden[3][0] = 2;

    // Classes.
    for (const char* name : {"5a", "5b", "6a", "AG"})
        ASSERT_TRUE(AddClass(plan, name));
    // 5a is class 1, 5b 2, 6a 3 and AG 4.
    tkla2& k5a = *plan.Klassen[1];
    k5a.Langname = "Klasse 5a";
    k5a.Klassenraum = 2;
    k5a.Klassenleiter = 1;
    k5a.Klassenleiter2 = 4;
    k5a.Zieldeputat = 30;
    // The two splits below both add up to these 27 pupils: 14 + 13 and 10 + 12 + 5.
    k5a.Schuelerzahl = 27;
    k5a.SchuelerzahlWeiblich = 14;
    k5a.SchuelerzahlMaennlich = 13;
    k5a.Klassenflags = 0x200 | 0x800;
    k5a.Schultyp = 1;
    k5a.Farbe = 0x00FF00;
    // Differs from the 6 and 7 set for the whole plan, so a mix-up of the two levels would show.
    k5a.MittagspauseMin = 2;
    k5a.MittagspauseMax = 3;
    k5a.MaxNachmittage = 2;
    k5a.SchuelerzahlRK = 10;
    k5a.SchuelerzahlEv = 12;
    k5a.SchuelerzahlSonst = 5;
    k5a.Fahrschueler = 7;
    k5a.Zeitraster = 1;
    k5a.ASVName = "05A Gymnasium";
    k5a.Bemerkung = "Bl\xE4serklasse";
    k5a.Stundenformen[2][3] = 8;
    k5a.Stundenformen[2][4] = 8;
    k5a.Stundenformen[4][1] = 4;
    k5a.Schulen = 1;
    plan.Klassen[2]->Stammklasse = 1; // a partial class of 5a
    // The link is stored on both sides: the partial class names its main class, and the main class
    // lists the partial one. Change both together.
    plan.Klassen[1]->Teilklassen[1] = 2;
    plan.Klassen[3]->Zeitraster = 2;
    plan.Klassen[4]->Klassenflags = 0x80 | 0x40; // pseudo class of the course level
    for (std::size_t n = 2; n <= 4; ++n)
        plan.Klassen[n]->Schulen = 3;
    SetTimeWish(plan, EntityKind::Classes, 1, 2, 1, 1);
    ASSERT_EQ(AddGroup(plan, 1, "Unterstufe"), 1u);
    ClearSet(members);
    IncludeSetMember(1, members);
    IncludeSetMember(2, members);
    SetGroupMembers(plan, *plan.Klassengruppen[1], members);

    // Special hours: two of the user's own, a built-in one renamed.
    plan.Sonderstunden[4].Name = "Sprechstunde Eltern";
    plan.Sonderstunden[21] = TSonderstunde{"Konf", "Konferenz", kSonderL | kSonderK | kSonderU};
    plan.Sonderstunden[22] = TSonderstunde{"Ausfl", "Ausflug", kSonderK | kSonderH};
    // The highest number in use, not how many there are.
    plan.SonderstundenMax = 22;

    // Time filters.
    plan.ZeitfilterZahl = 2;
    // The bits sit at word borders: the top bit of the second word here, and below a full first
    // word followed by the lowest bit of the next. A shift by one would change the words.
    plan.Zeitfilter[1].words = {0x0000003Eu, 0x80000000u, 0, 0, 0};
    plan.Zeitfilter[2].words = {0xFFFFFFFFu, 0x1u, 0x2u, 0, 0};

    // Wish tables of units.
    plan.ZeitwunschtabellenZahl = 1;
    ASSERT_TRUE(AllocTimeWishGrid(plan, plan.Zeitwunschtabellen[1]));
    plan.Zeitwunschtabellen[1].Name = "frueh";
    plan.Zeitwunschtabellen[1].Werte[1] = 6;
    plan.Zeitwunschtabellen[1].Werte[2] = 0;

    // Supervision places, times, duties.
    ASSERT_TRUE(AllocSupervisionPlace(plan, 1));
    // Table entries are pointers that stay null until allocated, so this must come before the
    // assignments through them.
    ASSERT_TRUE(AllocSupervisionPlace(plan, 2));
    plan.AufsichtsorteZahl = 2;
    *plan.Aufsichtsorte[1] = TAufsichtsort{"Pausenhof", 2};
    *plan.Aufsichtsorte[2] = TAufsichtsort{"Mensa", 0};
    // The second time below is period 5 of the week above: 480 + 50 * 4 + 15 = 695, and 45 minutes
    // later 740.
    ASSERT_TRUE(AllocSupervisionTime(plan, 1));
    ASSERT_TRUE(AllocSupervisionTime(plan, 2));
    plan.AufsichtszeitenZahl = 2;
    *plan.Aufsichtszeiten[1] = TAufsichtszeit{"Vor 3. Std.", 0, 3, 570, 585};
    *plan.Aufsichtszeiten[2] = TAufsichtszeit{"5. Std.", 1, 5, 695, 740};
    // Duties are plain records in an array, so they need no allocation. They name their place and
    // time by number.
    plan.AufsichtenZahl = 2;
    InitSupervision(plan, 1);
    InitSupervision(plan, 2);
    plan.Aufsichten[1].Ort = 1;
    plan.Aufsichten[1].Zeit = 1;
    plan.Aufsichten[1].Anzahl = 2;
    // The period of the slot fits the one in the duty's time record: 3 here, 5 for the second
    // duty.
    plan.Aufsichten[1].Slot = plan.slotAt(2, 3);
    plan.Aufsichten[2].Ort = 2;
    plan.Aufsichten[2].Zeit = 2;
    plan.Aufsichten[2].Lage = 1;
    plan.Aufsichten[2].Slot = plan.slotAt(3, 5);
    // Duty 1 goes to Ef and duty 2 to Gh, after place, time and slot have been filled in.
    ASSERT_TRUE(AssignSupervisionWithTimeCheck(plan, 1, 3));
    ASSERT_TRUE(AssignSupervisionWithTimeCheck(plan, 2, 4)); // holds Gh's slot with the presence hour

    // Presence presets of Tuesday.
    plan.SlotVorgaben[plan.slotAt(2, 1)] = TSlotVorgabe{3, 2, 0};
    plan.SlotVorgaben[plan.slotAt(2, 2)].Bedarf = 1;

    // Couplings and lesson units.
    std::uint16_t c1 = 0, c2 = 0;
    // The return value 1 means success; the number of the new coupling comes back through the
    // second argument.
    ASSERT_EQ(AddCoupling(plan, c1), 1);
    ASSERT_EQ(AddCoupling(plan, c2), 1);
    *plan.Kopplungen[c1] = TKopplung{"p1", 0x123456, 3};
    *plan.Kopplungen[c2] = TKopplung{"k1", 0x00FFFF, 0};
    const std::uint16_t u1 = unitOf(plan, 1, 1, 3); // Ab 5a Sp, coupled with u2
    const std::uint16_t u2 = unitOf(plan, 3, 2, 3); // Ef 5b Sp
    const std::uint16_t u3 = unitOf(plan, 2, 3, 1); // Cd 6a M, supervising u4
    const std::uint16_t u4 = unitOf(plan, 4, 1, 4); // Gh 5a Ph, supervised
    const std::uint16_t u5 = unitOf(plan, 1, 3, 2); // Ab 6a D, with everything set
    const std::uint16_t u6 = unitOf(plan, 2, 1, 1); // Cd 5a M
    const std::uint16_t u7 = unitOf(plan, 3, 4, 4); // Ef AG Ph, pseudo unit
    couple(plan, c1, {u1, u2});
    couple(plan, c2, {u3, u4});
    for (std::uint16_t u : {u1, u2, u3, u4})
        plan.Einheiten[u]->Wochenstunden = 2;
    ASSERT_TRUE(LinkBetreutUnits(plan, u3, u4, 256));
    TEinheit& e5 = *plan.Einheiten[u5];
    // Wochenstunden, KlassenDeputat and LehrerDeputat are 4, 5 and 3, all different, so swapped
    // columns cannot go unnoticed.
    e5.Wochenstunden = 4;
    e5.KlassenDeputat = 5;
    e5.LehrerDeputat = 3;
    // Matches the two rooms, R101 and Tu, given to this lesson on Tuesday below.
    e5.Raumanzahl = 2;
    e5.Schuelerzahl = 24;
    e5.Flags = 1 | 0x20 | 0x40;
    e5.PoolIgnorieren = 1;
    e5.BewertungIgnorieren = 1;
    e5.DeputatFixiert = 1;
    e5.LehrerBezeichner = "Abel2";
    e5.FachBezeichner = "Dt";
    e5.KlassenBezeichner = "6a/b";
    e5.Fachraumgruppe = 1;
    e5.Raum = 2;
    e5.MinDoppelstunden = 1;
    e5.MaxDoppelstunden = 2;
    e5.Blockgroesse = 2;
    e5.MaxProTag = 2;
    e5.Setzflags = 1 | 8;
    e5.Zeitvorgabe = 0x400;
    e5.ZeitvorgabeWert = 2;
    // Unit and condition point at each other: the condition created below must list this unit, as
    // it must list u6.
    e5.Bedingung = 1;
    e5.Schuelerliste = 1;
    e5.Zeitwunschtabelle = 1;
    e5.Perioden = 0x3;
    e5.Folgetage = 3;
    e5.ASVUntart = 'g';
    e5.ASVBereich = "SI";
    plan.Einheiten[u6]->Bedingung = 1;
    plan.Einheiten[u6]->Wochenstunden = 3;
    plan.Einheiten[u6]->Folgetage = 0;
    plan.Einheiten[u7]->Flags = 0x80;
    plan.Einheiten[u7]->Wochenstunden = 1;

    // Conditions.
    ASSERT_TRUE(AllocCondition(plan, 1));
    plan.BedingungenZahl = 1;
    InitCondition(plan, 1);
    TBedingung& b = *plan.Bedingungen[1];
    b.Name = "Bd1";
    b.Art = 6;
    b.Gewicht = -2;
    b.Einheiten[1] = u5;
    // Position 2 stays free, so the test also covers a gap in the list of units.
    b.Einheiten[3] = u6;

    // Pupils and person lists.
    for (std::size_t n = 1; n <= 3; ++n) {
        ASSERT_TRUE(NewPupil(plan, n));
        // The count is raised here for each pupil and ends at 3.
        ++plan.SchuelerZahl;
    }
    TSchueler& p1 = *plan.Schueler[1];
    // A hex escape swallows all hex digits that follow. The l ends it here; a letter from a to f
    // would need a split literal.
    p1.Name = "M\xFCller";
    p1.Vorname = "Lena Marie";
    p1.Klasse = "5a";
    p1.Jahrgang = 5;
    p1.Geschlecht = 2;
    p1.Kurse[2] = "W";
    p1.Kurse[3] = "ev";
    p1.Kurse[5] = "E";
    // The index is part of the meaning: courses 4, 6, 8, 10 and 11 stay empty, and the later ones
    // must keep their places.
    p1.Kurse[7] = "F"; // after an empty course
    p1.Kurse[9] = "P1x";
    p1.Kurse[12] = "U1";
    p1.Kurse[13] = "U2";
    IncludeSetMember(1, p1.Faecher);
    IncludeSetMember(3, p1.Faecher);
    TSchueler& p2 = *plan.Schueler[2];
    p2.Name = "Yilmaz";
    p2.Vorname = "Can";
    p2.Klasse = "6a";
    p2.Jahrgang = 6;
    p2.Kurse[2] = "M";
    p2.Kurse[4] = "Ethik";
    TSchueler& p3 = *plan.Schueler[3];
    p3.Name = "Schmidt";
    p3.Klasse = "6a";
    p3.Kurse[2] = "M";
    ASSERT_TRUE(AllocPersonList(plan, 1));
    ASSERT_TRUE(AllocPersonList(plan, 2));
    plan.PersonenlistenZahl = 2;
    plan.Personenlisten[1]->Art = 1;
    IncludeSetMember(1, plan.Personenlisten[1]->Menge);
    plan.Personenlisten[2]->Art = 2;
    IncludeSetMember(1, plan.Personenlisten[2]->Menge);
    IncludeSetMember(2, plan.Personenlisten[2]->Menge);

    // The placed plan; one afternoon of 5a and 5b is free for a lesson.
    for (std::size_t k = 1; k <= 2; ++k)
        plan.Klassen[k]->Plan[plan.slotAt(4, 7)] = 0;
    // u2 and u4 get no call of their own; they are in the rings of u1 and u3. Of u5 only two of
    // four hours are placed, so the plan also has open lessons.
    place(plan, u1, 1);
    FixUnitAtSlot(plan, u1, 1);
    place(plan, u3, 2);
    place(plan, u5, plan.slotAt(2, 1));
    place(plan, u5, plan.slotAt(2, 2));
    place(plan, u6, plan.slotAt(3, 1));
    place(plan, u7, plan.slotAt(3, 1));
    // Thursday, period 7. Works because the slot was cleared above for 5a and 5b, the classes of
    // u1 and its ring partner u2.
    place(plan, u1, plan.slotAt(4, 7));
    const std::size_t s7 = plan.slotAt(2, 1);
    // Success is a value above 0 here, while PlacePlanEntryFromFile reports it with 0. The
    // arguments are room, then teacher.
    ASSERT_GT(AssignRoomAtSlot(plan, 2, 1, s7, kRoomModeAdd, 0), 0);
    ASSERT_GT(AssignRoomAtSlot(plan, 3, 1, s7, kRoomModeAdd, 0), 0);
    // Two teachers share room R101; the second one is its recorded occupant.
    ASSERT_GT(AssignRoomAtSlot(plan, 2, 2, plan.slotAt(3, 1), kRoomModeAdd, 0), 0);
    ASSERT_GT(AssignRoomAtSlot(plan, 2, 3, plan.slotAt(3, 1), kRoomModeAdd, 0), 0);
    plan.Raeume[2]->Belegung[plan.slotAt(3, 1)].Lehrer = 3;
    // A negative number places a special hour instead of a unit: -4 is Sonderstunden[4], renamed
    // above, and -21 and -22 are the user's own.
    ASSERT_EQ(PlacePlanEntryFromFile(plan, -4, plan.slotAt(1, 3), 1, 1), 0);
    ASSERT_GT(AssignRoomAtSlot(plan, 1, 1, plan.slotAt(1, 3), kRoomModeAdd, 0), 0);
    ASSERT_EQ(PlacePlanEntryFromFile(plan, -6, plan.slotAt(5, 2), 1, 1), 0); // every staff-council member
    ASSERT_EQ(PlacePlanEntryFromFile(plan, -21, plan.slotAt(1, 5), 2, 2), 0);
    ASSERT_EQ(PlacePlanEntryFromFile(plan, -1, plan.slotAt(1, 6), 1, 3), 0);
    ASSERT_EQ(PlacePlanEntryFromFile(plan, -22, plan.slotAt(5, 4), 3, 3), 0);

    // What the reader recomputes.
    RecountPlacedHours(plan);
    RecountRoomOccupancy(plan);
    SetNoonBounds(plan);
    CheckClassTimeGrids(plan);
    // Grids count from 0 and ZeitrasterMax is the last number, hence the inclusive bound.
    for (int g = 0; g <= plan.ZeitrasterMax; ++g)
        RepairTimeGridTimes(plan, g);
    // Runs last, when the loop above is done with the times of every grid.
    ComputeTimeGridOverlaps(plan);
}

std::string PlanFileText(std::initializer_list<std::string> lines)
{
    // With no lines given, the text is the header alone.
    std::string text = PlanFileHeaderLine() + "\r\n";
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

std::string ReadResult::joined() const
{
    // Ends every message with a line break, the last one too; without messages the text is empty.
    std::string text;
    for (const std::string& m : messages)
        text += m + "\n";
    return text;
}

ReadResult ReadLines(tdaten2& plan, std::initializer_list<std::string> lines)
{
    ReadResult result;
    result.ok = ReadPlanText(plan, PlanFileText(lines), &result.messages);
    // Only the message is removed; ok keeps the answer the reader gave.
    DropEndOfFileNotice(result.messages);
    return result;
}

void DropEndOfFileNotice(std::vector<std::string>& messages)
{
    // rfind from position 0 can only match at the start, so this tests for a prefix. The line
    // number after it varies and is left out of the comparison.
    std::erase_if(messages, [](const std::string& m) {
        return m.rfind("Die Plandatei ist unvollst\xE4ndig: Sie endet in Zeile ", 0) == 0;
    });
}

} // namespace planfile_tests
