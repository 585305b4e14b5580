// The ASV tables into a plan: teachers, classes and subjects are found by short name or
// created, lesson elements update matching units or become new ones, pupils and participants
// fill the pupil lists, and the ASV couplings become coupling rings that keep the placements
// of their master unit where all units can share the slot.

#include "exchange_admin/asv_data.h"

#include "basedata/couplings.h"
#include "basedata/unit_settings.h"
#include "distribution/pupil_data.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/program_state.h"
#include "plandata/groups_schools.h"
#include "plandata/hour_counts.h"
#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/program_settings.h"
#include "plandata/pupils.h"
#include "plandata/record_defaults.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/unit_counts.h"

#include <algorithm>
#include <cstdlib>
#include <random>

namespace korva::exchange {

namespace {


// The 8-bit fields of a unit take the value clamped, so that 300 pupils read as 255, not 44.
std::uint8_t clampByte(std::int32_t v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

// Returns a character from '0' to 'y', that is '0' plus 0 to 73. The generator is static, so it is
// seeded once and later calls continue the same sequence.
char randomNameCharacter()
{
    static std::minstd_rand generator{std::random_device{}()};
    return static_cast<char>('0' + std::uniform_int_distribution<int>(0, 73)(generator));
}

} // namespace

// Cuts a text to its first five characters, the form in which class leaders are looked up among
// the teachers' short names. A shorter text comes back whole, because `substr` limits the length
// itself.
std::string tasvdaten::ShortNameKey(std::string_view text) { return std::string(text.substr(0, 5)); }

// Runs the steps in the order in which they need each other's results. Classes look up their
// leaders among the teachers, elements need the target numbers of teachers, classes, subjects and
// couplings, and participants need those of pupils and elements. Couplings are joined last, when
// their units exist. A result of false means that there is no target plan or that a record could
// not be created; whatever was converted before that stays in the plan.
bool tasvdaten::ConvertToPlan(bool replaceTeachers)
{
    if (!Zielplan)
        return false;
    MakeClassShortNamesUnique();
    if (!ConvertTeachers() || !ConvertClasses() || !ConvertSubjects() || !ConvertCouplings() ||
        !ConvertElements(replaceTeachers))
        return false;
    ConvertPupils();
    ConvertParticipants();
    AssembleCouplings();
    tdaten2& z = *Zielplan;
    RemoveUnusedCouplings(z);
    UpdateAllPupilSums(z);
    RebuildPartialClassLists(z);
    RecountAllHours(z);
    // Reordering can renumber units, so it comes after the last step that reads `Zieleinheit`.
    ReorderUnitsByCoupling(z);
    return true;
}

// Finds each accepted teacher by short name or creates one, and notes the number in `Zielnummer`
// for the later steps. A teacher already in the plan only gets new weekly hours; name, first name
// and title stay as they are.
bool tasvdaten::ConvertTeachers()
{
    tdaten2& z = *Zielplan;
    for (std::size_t i = 1; i <= Lehrer.count; ++i) {
        tulehrer& a = Lehrer[i];
        if (!a.Uebernehmen)
            continue;
        std::size_t n = FindEntityByShortName(z, EntityKind::Teachers, a.Kuerzel.view());
        if (n != 0) {
            z.teacher(n)->SollStunden = static_cast<std::uint16_t>(a.Sollwochenstunden);
        } else {
            // Records count from 1, so the new one is the count plus 1. The count is raised only
            // after the allocation worked, so a failure leaves no number without a record.
            // Classes, subjects and units are created the same way.
            n = std::size_t{z.LehrerZahl} + 1;
            if (z.LehrerZahl >= kMaxLehrer || !AllocTeacher(z, n))
                return false;
            z.LehrerZahl = static_cast<std::uint16_t>(n);
            InitTeacher(z, n);
            TLehrer& t = *z.teacher(n);
            t.Kuerzel = a.Kuerzel;
            t.Planname = a.Kuerzel;
            t.Name = a.Name;
            t.Vorname = a.Rufname;
            t.Anrede = a.Geschlecht == 1 ? 1 : a.Geschlecht == 2 ? 2 : 0;
            const std::int32_t hours = std::abs(a.Sollwochenstunden);
            t.SollStunden = static_cast<std::uint16_t>(std::min(hours, 0xFFFF));
            // With 0 hours the value from `InitTeacher` stays.
            if (hours != 0)
                t.UPZ = hours;
        }
        a.Zielnummer = static_cast<std::uint16_t>(n);
    }
    return true;
}

// Finds or creates the accepted classes. Short name, flags and pupil numbers are set only on a new
// class, while grade and class leaders are also refreshed on one that was already there.
bool tasvdaten::ConvertClasses()
{
    tdaten2& z = *Zielplan;
    for (std::size_t i = 1; i <= Klassen.count; ++i) {
        tuklasse& a = Klassen[i];
        if (!a.Uebernehmen)
            continue;
        if (z.PlanText.empty())
            z.PlanText = a.Schulnummer.str();
        std::size_t n = FindEntityByShortName(z, EntityKind::Classes, a.Kuerzel.view());
        // A class without a short name creates nothing and changes no class of the plan; it just
        // takes the result of the search as its target.
        if (a.Kuerzel.empty()) {
            a.Zielnummer = static_cast<std::uint16_t>(n);
            continue;
        }
        const auto leader = [&](const ShortStr<20>& id) {
            return FindEntityByShortName(z, EntityKind::Teachers, ShortNameKey(id.view()));
        };
        if (n == 0) {
            n = std::size_t{z.KlassenZahl} + 1;
            if (z.KlassenZahl >= kMaxKlassen || !AllocClass(z, n))
                return false;
            z.KlassenZahl = static_cast<std::uint16_t>(n);
            InitClass(z, n);
            tkla2& k = *z.schoolClass(n);
            k.Kuerzel = a.Kuerzel;
            k.Planname = a.Kuerzel;
            k.ASVName = a.Name.str();
            // Looks for the entry that carries the same class name without a group, to use it as
            // the home class. Only an entry before this one counts, because the loop has not yet
            // set the target number of a later one.
            const std::int32_t first = FindOrAddClass(a.Name.view(), "", "-", "", false);
            if (first > 0 && static_cast<std::size_t>(first) < i)
                k.Stammklasse = Klassen[static_cast<std::size_t>(first)].Zielnummer;
            const std::string_view s = a.Kuerzel.view();
            if (s == "Wku")
                k.Klassenflags |= ClassFlag::Elective;
            if (s == "Plus")
                k.Klassenflags |= ClassFlag::PlusCourse;
            if (s == "Foer")
                k.Klassenflags |= ClassFlag::Intensive;
            if (k.Klassenflags & (ClassFlag::Elective | ClassFlag::Intensive | ClassFlag::PlusCourse))
                k.Klassenflags |= ClassFlag::Pseudo;
            if (a.Klassenart == 85)
                k.Klassenflags |= ClassFlag::CourseLevel;
            k.Schuelerzahl = a.Schuelerzahl != 0 ? a.Schuelerzahl : programState().Def_KlStaerke;
            // Half is rounded down and the other part is the remainder, so both always add up to
            // the total: 25 pupils become 12 and 13.
            k.SchuelerzahlWeiblich = static_cast<std::uint16_t>(k.Schuelerzahl / 2);
            k.SchuelerzahlMaennlich = static_cast<std::uint16_t>(k.Schuelerzahl - k.SchuelerzahlWeiblich);
        }
        tkla2& k = *z.schoolClass(n);
        k.Jahrgangsstufe = a.Jahrgang;
        k.Klassenleiter = leader(a.Klassenleitung);
        k.Klassenleiter2 = leader(a.Stellvertretung);
        a.Zielnummer = static_cast<std::uint16_t>(n);
    }
    return true;
}

// Returns the entry of a subject id that belongs to group "1". If there is none, the first entry
// with that id is moved into group "1" and accepted, so the next call for the same id finds it in
// the first loop. An unknown id gives 0.
std::int32_t tasvdaten::FindMainSubject(std::string_view id)
{
    for (std::size_t i = 1; i <= Faecher.count; ++i)
        if (Faecher[i].Kennung == id && Faecher[i].Fachgruppe == "1")
            return static_cast<std::int32_t>(i);
    for (std::size_t i = 1; i <= Faecher.count; ++i)
        if (Faecher[i].Kennung == id) {
            Faecher[i].Uebernehmen = true;
            Faecher[i].Fachgruppe = "1";
            return static_cast<std::int32_t>(i);
        }
    return 0;
}

// Reduces the subject entries before subjects are created. The first pass drops all secondary
// groups, the second brings back those needed to tell lessons apart, and the third points elements
// of a dropped entry to the main entry of the same id.
void tasvdaten::FoldSubjectGroups()
{
    for (std::size_t i = 1; i <= Faecher.count; ++i)
        if (Faecher[i].Fachgruppe != "1")
            Faecher[i].Uebernehmen = false;
    // A secondary subject group stays a subject of its own only where one teacher teaches the
    // same subject in the same class more than once.
    for (std::size_t e = 1; e <= Elemente.count; ++e) {
        const tuelement& ee = Elemente[e];
        if (!Faecher.valid(ee.Fach) || Faecher[ee.Fach].Fachgruppe == "1")
            continue;
        for (std::size_t f = 1; f <= Elemente.count; ++f) {
            const tuelement& ef = Elemente[f];
            if (f == e || !Faecher.valid(ef.Fach))
                continue;
            // If a teacher has two elements in one class with the same id, one in group "1" and
            // one in group "2", the entry of group "2" stays. Folding it would leave two elements
            // with the same teacher, class and subject.
            if (Faecher[ef.Fach].Kennung == Faecher[ee.Fach].Kennung && ef.Lehrer == ee.Lehrer && ef.Klasse == ee.Klasse)
                Faecher[ee.Fach].Uebernehmen = true;
        }
    }
    // `FindMainSubject` may accept a dropped entry here. Later elements that use this entry then
    // pass the test and keep it.
    for (std::size_t e = 1; e <= Elemente.count; ++e) {
        tuelement& ee = Elemente[e];
        if (Faecher.valid(ee.Fach) && !Faecher[ee.Fach].Uebernehmen)
            ee.Fach = FindMainSubject(Faecher[ee.Fach].Kennung.view());
    }
}

bool tasvdaten::ConvertSubjects()
{
    FoldSubjectGroups();
    tdaten2& z = *Zielplan;
    for (std::size_t i = 1; i <= Faecher.count; ++i) {
        tufach& a = Faecher[i];
        if (!a.Uebernehmen)
            continue;
        std::size_t n = FindEntityByShortName(z, EntityKind::Subjects, a.Kuerzel.view());
        if (n == 0) {
            n = std::size_t{z.FaecherZahl} + 1;
            if (z.FaecherZahl >= kMaxFaecher || !AllocSubject(z, n))
                return false;
            z.FaecherZahl = static_cast<std::uint16_t>(n);
            InitSubject(z, n);
            TFach& f = *z.subject(n);
            f.Kuerzel = a.Kuerzel;
            f.Planname = a.Kuerzel;
            f.Langname = a.Name.view().substr(0, 30);
        }
        // Set on found and new subjects alike, cut to seven characters.
        z.subject(n)->KMFach = a.Bezeichnung.view().substr(0, 7);
        a.Zielnummer = static_cast<std::uint16_t>(n);
    }
    return true;
}

// Gives every ASV coupling a number in the plan before the units are made, so that new units can
// refer to it. Couplings that end up without units are deleted again in `AssembleCouplings`.
bool tasvdaten::ConvertCouplings()
{
    tdaten2& z = *Zielplan;
    for (std::size_t i = 1; i <= Koppeln.count; ++i) {
        tukoppel& a = Koppeln[i];
        // An empty name never collides, so the loop ends; a taken one gets two random characters.
        while (!a.Name.empty() && FindEntityByShortName(z, EntityKind::Couplings, a.Name.view()) != 0) {
            // Five characters are kept, so the new name has at most seven. It may be taken as
            // well, which is why the loop tests it again.
            std::string name(a.Name.view().substr(0, 5));
            name += randomNameCharacter();
            name += randomNameCharacter();
            a.Name = name;
        }
        std::uint16_t number = 0;
        if (AddCoupling(z, number) == 0)
            return false;
        SetCouplingName(z, number, a.Name.view());
        a.Zielnummer = number;
    }
    return true;
}

// Gives the elements their units in two passes. First, elements that match a unit by teacher,
// class and subject claim it; only then do the others take over a unit of another teacher, if that
// is wanted, or get a new one. In a single pass, a teacher change could take a unit that a later
// element matches exactly. `ZielEinheitenVergeben` holds the units already claimed. The result is
// false when a new unit cannot be created.
bool tasvdaten::ConvertElements(bool replaceTeachers)
{
    tdaten2& z = *Zielplan;
    const int model = std::clamp<int>(programState().Settings.Doppelstundenmodell, 0, 2);
    // Grades are stored in the set shifted by one: grade 5 is member 6, and grade 0 is member 1.
    const auto takesPart = [&](const tuelement& e) {
        return Faecher.valid(e.Fach) && Klassen.valid(e.Klasse) &&
               IsSetMember(std::size_t{Klassen[e.Klasse].Jahrgang} + 1, Jahrgaenge);
    };
    // An unknown teacher becomes 0. Class and subject are read without a test, so `takesPart` must
    // have accepted the element first.
    const auto targets = [&](const tuelement& e, std::size_t& t, std::size_t& k, std::size_t& f) {
        t = Lehrer.valid(e.Lehrer) ? Lehrer[e.Lehrer].Zielnummer : 0;
        k = Klassen[e.Klasse].Zielnummer;
        f = Faecher[e.Fach].Zielnummer;
    };
    const auto update = [&](tuelement& e, std::size_t u) {
        IncludeSetMember(u, ZielEinheitenVergeben);
        e.Zieleinheit = static_cast<std::int32_t>(u);
        TEinheit& unit = *z.unit(u);
        const std::uint8_t hours = clampByte(e.Stunden);
        // The two Deputat values are overwritten only when the weekly hours change, so values that
        // differ from the hours survive an import with the same hours.
        if (unit.Wochenstunden != hours) {
            unit.Wochenstunden = hours;
            unit.KlassenDeputat = hours;
            unit.LehrerDeputat = hours;
        }
        if (e.Schuelerzahl > 0)
            unit.Schuelerzahl = clampByte(e.Schuelerzahl);
        SetDefaultDoublePeriodParameters(z, u, model);
    };

    ClearSet(ZielEinheitenVergeben);
    for (std::size_t i = 1; i <= Elemente.count; ++i) {
        tuelement& e = Elemente[i];
        e.Zieleinheit = 0;
        if (!takesPart(e))
            continue;
        std::size_t t, k, f;
        targets(e, t, k, f);
        // An element that lacks a teacher, class or subject number is left to the second pass.
        if (const std::size_t u = FindNextLessonUnit(z, t, k, f, 1); u != 0 && t != 0 && k != 0 && f != 0)
            update(e, u);
    }
    for (std::size_t i = 1; i <= Elemente.count; ++i) {
        tuelement& e = Elemente[i];
        if (!takesPart(e) || e.Zieleinheit != 0)
            continue;
        std::size_t t, k, f;
        targets(e, t, k, f);
        std::size_t u = 0;
        if (replaceTeachers && k != 0 && f != 0) {
            // Units claimed by other elements are passed over, and the search goes on behind each
            // of them.
            for (u = FindNextLessonUnit(z, 0, k, f, 1); u != 0 && IsSetMember(u, ZielEinheitenVergeben);)
                u = FindNextLessonUnit(z, 0, k, f, u + 1);
        }
        if (u != 0) {
            update(e, u);
            const std::size_t oldTeacher = z.unit(u)->Lehrer;
            const std::size_t c = FindCoupledUnitOfSameTeacher(z, u);
            TLehrer* from = z.teacher(oldTeacher);
            TLehrer* to = z.teacher(t);
            for (std::size_t slot = 1; from && slot <= z.SlotZahl && slot < from->Plan.size(); ++slot) {
                if (from->Plan[slot] != static_cast<std::int16_t>(u))
                    continue;
                // If another unit of the coupling was found for the old teacher, it takes over the
                // slot in that teacher's plan and the room stays there. Otherwise the slot becomes
                // free, and the room is read before it is released so that it can pass to the new
                // teacher.
                from->Plan[slot] = static_cast<std::int16_t>(c);
                int room = 0;
                if (c == 0) {
                    room = GetTeacherRoom(z, oldTeacher, slot, 1);
                    RemoveTeacherRoomsAtSlot(z, oldTeacher, slot, 0);
                }
                // The value -1 stands for a slot that cannot be used. The new teacher gets the
                // lesson when the slot is free (0) or already holds a unit of the same coupling;
                // in any other case the unit leaves the slot.
                const std::int16_t there = to && slot < to->Plan.size() ? to->Plan[slot] : -1;
                if (to && (there == 0 || (there > 0 && AreInSameCoupling(z, static_cast<std::size_t>(there), u)))) {
                    to->Plan[slot] = static_cast<std::int16_t>(u);
                    if (room > 0)
                        AssignRoomAtSlot(z, static_cast<std::size_t>(room), t, slot, 3, 0);
                } else {
                    RemoveUnitFromSlot(z, u, slot);
                }
            }
            // The teacher is changed only after the slot loop, so the calls in it still find the
            // unit with its old teacher.
            z.unit(u)->Lehrer = static_cast<std::uint16_t>(t);
            continue;
        }
        const std::size_t n = std::size_t{z.EinheitenZahl} + 1;
        if (z.EinheitenZahl >= kMaxEinheiten || !AllocUnit(z, n))
            return false;
        z.EinheitenZahl = static_cast<std::uint16_t>(n);
        InitLessonUnit(z, n);
        TEinheit& unit = *z.unit(n);
        unit.Lehrer = static_cast<std::uint16_t>(t);
        unit.Klasse = static_cast<std::uint16_t>(k);
        unit.Fach = static_cast<std::uint16_t>(f);
        unit.Wochenstunden = unit.KlassenDeputat = unit.LehrerDeputat = clampByte(e.Stunden);
        unit.ASVBereich = e.Bereich;
        if (!e.Art.empty())
            unit.ASVUntart = e.Art.view()[0];
        SetDefaultDoublePeriodParameters(z, n, model);
        if (const TFach* s = z.subject(f))
            unit.Fachraumgruppe = s->Fachraumgruppe;
        if (Koppeln.valid(e.Koppel))
            unit.Kopplung = Koppeln[e.Koppel].Zielnummer;
        // The pupil number comes from the element, else from the default for coupled units, else
        // from the class. The coupling therefore has to be set before this point.
        if (e.Schuelerzahl > 0)
            unit.Schuelerzahl = clampByte(e.Schuelerzahl);
        else if (unit.Kopplung != 0)
            unit.Schuelerzahl = programState().Settings.Def_Koppl;
        else if (const tkla2* kl = z.schoolClass(k))
            unit.Schuelerzahl = clampByte(kl->Schuelerzahl);
        unit.Schuelersumme = unit.Schuelerzahl;
        if (Klassen[e.Klasse].Jahrgang > 10 && !e.Kurs.empty())
            unit.FachBezeichner = e.Kurs.view().substr(0, 7);
        if (e.Parallelkurs > 0)
            if (tkla2* kl = z.schoolClass(k))
                kl->Klassenflags |= ClassFlag::CourseLevel;
        e.Zieleinheit = static_cast<std::int32_t>(n);
        IncludeSetMember(n, ZielEinheitenVergeben);
    }
    return true;
}

// Builds a complete record for each pupil and writes it over the pupil found or over an appended
// one. If none can be appended, the pupil keeps target number 0 and the import goes on, unlike
// with teachers or classes, where it stops.
void tasvdaten::ConvertPupils()
{
    tdaten2& z = *Zielplan;
    for (std::size_t i = 1; i <= Schueler.count; ++i) {
        tuschueler& a = Schueler[i];
        TSchueler record;
        InitPupil(record);
        record.Vorname = a.Vornamen.substr(0, 255);
        record.Name = a.Familienname.substr(0, 255);
        record.Geschlecht = a.Geschlecht;
        // The class is looked up with the pupil's group first and then without it. If both fail,
        // the pupil keeps the first five characters of the ASV class name, and the grade stays as
        // `InitPupil` left it.
        std::int32_t group = FindOrAddClass(a.Klasse.view(), a.Gruppe.view(), "-", "", false);
        if (group <= 0)
            group = FindOrAddClass(a.Klasse.view(), "", "-", "", false);
        if (group > 0) {
            record.Jahrgang = static_cast<std::uint8_t>(std::min<int>(Klassen[group].Jahrgang, 255));
            record.Klasse = Klassen[group].Kuerzel;
        } else {
            record.Klasse = a.Klasse.view().substr(0, 5);
        }
        // The search compares with the record, so name and class must be filled in before it.
        std::size_t n = FindPupil(z, record, 1);
        if (n == 0)
            n = AppendPupil(z);
        a.Zielnummer = 0;
        if (n == 0)
            continue;
        *z.pupil(n) = record;
        a.Zielnummer = static_cast<std::uint16_t>(n);
    }
}

// Replaces the pupil list of each element's unit with the participants, translated from ASV
// numbers to those of the plan. Elements without a unit or without participants leave the list as
// it is, and pupils without a target number are left out.
void tasvdaten::ConvertParticipants()
{
    tdaten2& z = *Zielplan;
    for (std::size_t i = 1; i <= Elemente.count; ++i) {
        const tuelement& e = Elemente[i];
        if (e.Zieleinheit <= 0 || IsSetEmpty(e.Teilnehmer))
            continue;
        const std::uint16_t list = GetUnitPupilList(z, static_cast<std::size_t>(e.Zieleinheit));
        TPersonenliste* l = z.personList(list);
        if (!l)
            continue;
        ClearSet(l->Menge);
        for (std::size_t p = 1; p <= Schueler.count; ++p)
            if (IsSetMember(p, e.Teilnehmer) && Schueler[p].Zielnummer != 0)
                IncludeSetMember(Schueler[p].Zielnummer, l->Menge);
    }
}

// Joins the units of each ASV coupling into one ring and then goes through the slots where its
// master unit's teacher already has the coupling. There either all units are placed together or
// all are taken out.
void tasvdaten::AssembleCouplings()
{
    tdaten2& z = *Zielplan;
    // The limit is 120 percent of the default class size in whole numbers: 28 gives 168 / 5 = 33.
    const int limit = int{programState().Def_KlStaerke} * 6 / 5;
    for (std::size_t k = Koppeln.count; k >= 1; --k) {
        const std::uint16_t number = Koppeln[k].Zielnummer;
        TAuswahlMenge s;
        for (std::size_t i = 1; i <= Elemente.count; ++i) {
            const tuelement& e = Elemente[i];
            if (e.Koppel != static_cast<std::int32_t>(k) || e.Zieleinheit <= 0 || !z.unit(e.Zieleinheit) ||
                IsSetMember(static_cast<std::size_t>(e.Zieleinheit), s))
                continue;
            // Units that were coupled in the target bring their whole ring along.
            ForEachRingUnit(z, static_cast<std::size_t>(e.Zieleinheit), [&](std::size_t u) { IncludeSetMember(u, s); });
        }
        if (IsSetEmpty(s)) {
            // After the deletion the former last number is the count plus 1: if 4 of 9 couplings
            // is deleted, the entry that pointed to 9 now points to 4.
            DeleteCoupling(z, number);
            // The last coupling took the deleted number; its ASV entry follows it.
            for (std::size_t j = 1; j <= Koppeln.count; ++j)
                if (Koppeln[j].Zielnummer == z.KopplungenZahl + 1)
                    Koppeln[j].Zielnummer = number;
        } else {
            // Links the units in ascending number and closes the ring at the end: 3, 7 and 9
            // become 3 to 7, 7 to 9 and 9 to 3. The lowest unit is the head, and its weekly hours
            // are given to the others, so all units of the ring have the same hours.
            std::size_t head = 0, previous = 0;
            for (std::size_t u = 1; u <= z.EinheitenZahl; ++u) {
                if (!IsSetMember(u, s))
                    continue;
                TEinheit& unit = *z.unit(u);
                unit.Kopplung = number;
                if (head == 0)
                    head = u;
                else {
                    z.unit(previous)->Ringnachfolger = static_cast<std::uint16_t>(u);
                    unit.Wochenstunden = z.unit(head)->Wochenstunden;
                }
                previous = u;
            }
            z.unit(previous)->Ringnachfolger = static_cast<std::uint16_t>(head);
            UpdateCouplingPupilSums(z, head);
            ForEachRingUnit(z, head, [&](std::size_t u) {
                // A sum above the limit is set to the default class size and then distributed
                // again.
                if (z.unit(u)->Schuelersumme > limit) {
                    z.unit(u)->Schuelersumme = programState().Def_KlStaerke;
                    DistributeStudentCount(z, u);
                }
            });
        }
        const std::size_t m = SelectCouplingMasterUnit(z, s);
        if (m != 0 && z.unit(m)) {
            const TLehrer* t = z.teacher(z.unit(m)->Lehrer);
            for (std::size_t slot = 1; t && slot <= z.SlotZahl && slot < t->Plan.size(); ++slot) {
                const std::int16_t there = t->Plan[slot];
                // The teacher's other lessons are skipped; only the master unit itself or a unit
                // of its coupling marks a slot to check.
                if (there <= 0 || !(there == static_cast<std::int16_t>(m) || AreInSameCoupling(z, static_cast<std::size_t>(there), m)))
                    continue;
                int conflicts = 0;
                // The check runs first, so nothing is placed where it already finds a conflict.
                // Placing reports conflicts of its own in the same variable, and the test after it
                // therefore covers both a refused check and a failed placing.
                const bool allowed = CanPlaceUnitsTogetherAtSlot(z, s, slot, false, conflicts);
                if (allowed && conflicts == 0)
                    PlaceUnitsTogetherAtSlot(z, s, slot, false, conflicts);
                if (!allowed || conflicts != 0)
                    UnplaceUnitsAtSlot(z, s, slot);
            }
        }
    }
}

} // namespace korva::exchange
