#pragma once
// The plan record `tdaten2`: one complete timetable with its base data, teaching distribution,
// wishes, supervisions, week grid and the per-slot plans. Every other part of both programs
// works on it.
//
// Numbering: every table is 1-based and every reference between records is an element number,
// 0 meaning none. `Kopplungen`, the three group tables and `Zeitraster` also have an element 0;
// `Sonderstunden` is inline and has special hour 0. Inline 1-based arrays are declared one
// longer than their capacity and leave element 0 unused, so that they are indexed by number.
//
// Per-slot arrays (`Plan`, `Slotflags`, `Raeume`, `Belegung`, `Werte`) are sized by `SlotZahl`
// when they are allocated and are indexed by slot number 1..SlotZahl (element 0 unused); an
// empty vector is an array that was never allocated.

#include "plandata/auswahlmenge.h"
#include "plandata/fixed_table.h"
#include "plandata/short_string.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

// Capacities of the plan record.
inline constexpr std::size_t kMaxKlassen = 400;
inline constexpr std::size_t kMaxLehrer = 250;
inline constexpr std::size_t kMaxFaecher = 500;
inline constexpr std::size_t kMaxRaeume = 250;
inline constexpr std::size_t kMaxEinheiten = 2047;
inline constexpr std::size_t kMaxFachraumgruppen = 31;
inline constexpr std::size_t kMaxKopplungen = 511;
inline constexpr std::size_t kMaxAufsichten = 400;
inline constexpr std::size_t kMaxAufsichtsorte = 100;
inline constexpr std::size_t kMaxAufsichtszeiten = 100;
inline constexpr std::size_t kMaxSonderstunden = 100;
inline constexpr std::size_t kMaxStunden = 24;
inline constexpr std::size_t kMaxTage = 6;
inline constexpr std::size_t kMaxSlots = 144;
inline constexpr std::size_t kMaxZeitfilter = 100;
inline constexpr std::size_t kMaxPersonenlisten = 2047;
inline constexpr std::size_t kMaxSchueler = 2047;
inline constexpr std::size_t kMaxBedingungen = 2047;
inline constexpr std::size_t kMaxZeitwunschtabellen = 256;
inline constexpr std::size_t kMaxSchultypen = 31;
inline constexpr std::size_t kMaxSchulen = 5;
inline constexpr std::size_t kMaxGruppen = 100;
inline constexpr std::size_t kMaxZeitraster = 5; // grids 0..5

// Period kinds (`Stundenart`): bit 1 morning, bit 2 afternoon, bit 4 lunch break.
inline constexpr std::uint8_t kStundenartVormittag = 1;      // "V"
inline constexpr std::uint8_t kStundenartNachmittag = 2;     // "N"
inline constexpr std::uint8_t kStundenartMittagspause = 4;   // the lunch-break bit
inline constexpr std::uint8_t kStundenartVormittagMP = 5;    // "v"
inline constexpr std::uint8_t kStundenartNachmittagMP = 6;   // "n"
inline constexpr std::uint8_t kStundenartUnbenutzt = 128;    // "X"

// Plan entries: n > 0 lesson unit n, 0 free, -1 blocked, -n special hour n.
inline constexpr std::int16_t kEintragFrei = 0;
inline constexpr std::int16_t kEintragBlockiert = -1;

// A value per (day, period): [1..6][1..24], element 0 of each dimension unused.
template <class T>
using DayPeriodGrid = std::array<std::array<T, kMaxStunden + 1>, kMaxTage + 1>;
// Time wishes: low four bits wish + 3 (3 = no wish), bit 0x100 the slot mark of the plan tests.
using TZeitwuensche = DayPeriodGrid<std::uint32_t>;

// Indexed by slot number 1..SlotZahl; element 0 unused.
template <class T>
using SlotArray = std::vector<T>;

struct TLehrerInfo {
    ShortStr<30> Schluessel;
    std::int32_t Wert = 0; // below -100000: no value
    bool operator==(const TLehrerInfo&) const = default;
};

// Rooms a teacher uses at one slot.
struct TRaumliste {
    std::uint16_t Anzahl = 0;                 // 0..4
    std::array<std::uint16_t, 5> Raum{};      // [1..4], the first `Anzahl` valid
    bool operator==(const TRaumliste&) const = default;
};

// Occupation of a room at one slot.
struct TRaumbelegung {
    std::uint16_t Anzahl = 0; // teachers using the room
    std::int16_t Lehrer = 0;  // recorded occupant, -1 blocked, other negatives a special hour
    bool operator==(const TRaumbelegung&) const = default;
};

struct TLehrer {
    ShortStr<5> Kuerzel;
    ShortStr<7> Planname;
    ShortStr<40> Name;
    ShortStr<40> Vorname;
    std::uint8_t Anrede = 0; // 0 none, 1 "Frau", 2 "Herr"
    std::int32_t UPZ = 0;
    std::int32_t Ermaessigungen = 0;
    std::int32_t Anrechnungen = 0;
    std::int32_t EchtesDeputat = 0;
    std::int32_t Arbeitszeitkonto = 0;
    std::int32_t Mehrung = 0;
    std::int32_t Minderung = 0;
    std::int32_t AbzugSumme = 0;
    float SollUsNeu = 0;
    std::uint16_t Wochenstunden = 0;
    std::uint16_t VerplanteStunden = 0;
    std::uint16_t Deputatstunden = 0;
    std::uint16_t SollStunden = 0;
    std::uint16_t Funktion = 0; // 1 D, 2 P, 4 S, 8 R
    std::uint16_t Flags = 0;    // 1 N, 2 R, 4 T, 8 "5"
    std::uint8_t Lueckengewicht = 0;
    std::int8_t Doppellueckengewicht = 0;
    std::int8_t Zusatzgewicht = 0;
    std::int8_t Fruehgewicht = 0;
    std::int8_t Spaetgewicht = 0;
    std::uint8_t Blockgewicht = 0;
    std::uint8_t Verteilungsgewicht = 0;
    std::uint8_t MaxHohlstunden = 0;
    std::uint8_t MaxAufsichten = 0;
    std::uint8_t MaxStundenProTag = 0;
    std::uint8_t MaxVerfuegungsstunden = 0;
    std::uint8_t MaxNachmittage = 0;
    std::int32_t Planbewertung = 0;
    std::uint32_t Farbe = 0;
    std::array<std::uint16_t, 11> Aufsichten{}; // [1..10], packed from 1, 0 ends the list
    std::uint8_t FreieTage = 0;
    std::uint8_t FesteFreieTage = 0; // bit d-1: day d is a fixed free day
    SlotArray<std::int16_t> Plan;
    SlotArray<TRaumliste> Raeume;
    TSlotSet FixierteSlots;
    ShortStr<255> Bemerkung;
    ShortStr<100> Zusatzinfo;
    TZeitwuensche Zeitwuensche{};
    std::uint8_t Schulen = 0;
    std::uint16_t Raumgruppe = 0;
    std::uint16_t Lehrerraum = 0;
    std::array<TLehrerInfo, 5> Infos{}; // [1..4]
    bool operator==(const TLehrer&) const = default;
};

// Bits of `tkla2::Klassenflags`, with the letters the class sheet shows for them.
namespace ClassFlag {
inline constexpr std::uint16_t CourseLevel = 0x40;    // "K": a class of the course level
inline constexpr std::uint16_t Pseudo = 0x80;         // "P": a pseudo class, several lessons at once allowed
inline constexpr std::uint16_t Elective = 0x100;      // "W": an elective class
inline constexpr std::uint16_t GapsMorning = 0x200;   // "V": gaps allowed in the morning
inline constexpr std::uint16_t GapsAfternoon = 0x400; // "N": gaps allowed in the afternoon
inline constexpr std::uint16_t GapsAllDay = GapsMorning | GapsAfternoon; // "L"
inline constexpr std::uint16_t TeacherRooms = 0x800;  // "R": rooms by the teacher-room principle
inline constexpr std::uint16_t Intensive = 0x1000;    // "I": an intensive class
inline constexpr std::uint16_t PlusCourse = 0x2000;   // "+"
} // namespace ClassFlag

struct tkla2 {
    ShortStr<5> Kuerzel;
    ShortStr<7> Planname;
    ShortStr<30> Langname;
    std::uint16_t Klassenraum = 0;
    std::uint16_t Klassenleiter = 0;
    std::uint16_t Klassenleiter2 = 0;
    std::uint16_t Zieldeputat = 0;
    std::uint8_t Schultyp = 0;
    std::uint16_t Schuelerzahl = 0;
    std::uint16_t SchuelerzahlWeiblich = 0;
    std::uint16_t SchuelerzahlMaennlich = 0;
    std::uint16_t Wochenstunden = 0;
    std::uint16_t Deputatstunden = 0;
    std::uint16_t VerplanteStunden = 0;
    std::uint16_t Jahrgangsstufe = 0;
    std::uint16_t Klassenflags = 0; // `ClassFlag`
    std::uint16_t Konzentrationslast = 0;
    std::uint32_t Farbe = 0;
    std::uint16_t Stammklasse = 0;
    std::uint8_t MittagspauseMin = 0;
    std::uint8_t MittagspauseMax = 0;
    std::uint8_t MaxNachmittage = 0;
    std::array<std::uint16_t, 7> Teilklassen{}; // [1..6], packed from 1
    SlotArray<std::uint8_t> Slotflags;          // 0x40: a pseudo unit occupies the slot
    SlotArray<std::int16_t> Plan;
    TZeitwuensche Zeitwuensche{};
    DayPeriodGrid<std::uint32_t> Stundenformen{};
    std::uint8_t Schulen = 0;
    std::uint16_t SchuelerzahlRK = 0;
    std::uint16_t SchuelerzahlEv = 0;
    std::uint16_t SchuelerzahlSonst = 0;
    std::uint16_t Fahrschueler = 0;
    ShortStr<255> Bemerkung;
    ShortStr<100> Zusatzinfo;
    std::uint16_t Zeitraster = 0; // 0..5
    std::string ASVName;
    bool operator==(const tkla2&) const = default;
};

struct TFach {
    ShortStr<5> Kuerzel;
    ShortStr<7> Planname;
    ShortStr<30> Langname;
    std::uint16_t Fakultas = 0; // teacher list (person list of kind 2), 0 = anyone
    std::uint8_t Merkmal = 0;
    std::uint16_t Fachflags = 0; // bits 0-1 concentration rating, 0x40 double-period subject
    std::uint8_t Wissenschaftlich = 0;
    std::uint16_t Fachgruppe = 0;
    std::uint8_t Fachraumgruppe = 0;
    std::uint32_t Farbe = 0;
    TAuswahlMenge Kollisionsfaecher;
    std::uint16_t Zeitvorgabe = 0;
    std::uint16_t ZeitvorgabeWert = 0;
    std::uint8_t Ignorieren = 0;
    TZeitwuensche Zeitwuensche{};
    ShortStr<7> KMFach;
    bool operator==(const TFach&) const = default;
};

struct TRaum {
    ShortStr<5> Kuerzel;
    ShortStr<7> Planname;
    ShortStr<30> Langname;
    std::uint16_t Platzzahl = 0;
    std::uint8_t VonJahrgang = 0;
    std::uint8_t BisJahrgang = 0;
    std::uint16_t Lage = 0;
    std::uint16_t Verwendung = 0; // 2 K, 4 F, 8 S
    SlotArray<TRaumbelegung> Belegung;
    TZeitwuensche Zeitwuensche{};
    std::uint8_t Schulen = 0;
    ShortStr<50> Info;
    bool operator==(const TRaum&) const = default;
};

// Bits of `TEinheit::Flags`, with the letters the unit sheet shows for them.
namespace UnitFlag {
inline constexpr std::uint16_t NoRoom = 0x1;                 // "r": needs no room
inline constexpr std::uint16_t RoomGroupProtected = 0x10;    // "G": subject-room group kept against defaults
inline constexpr std::uint16_t NotCountedForClass = 0x20;    // "k": the class's hours are set by hand
inline constexpr std::uint16_t NotCountedForTeacher = 0x40;  // "l": the teacher's hours are set by hand
inline constexpr std::uint16_t Pseudo = 0x80;                // "P": a pseudo unit
inline constexpr std::uint16_t SupervisedFirst = 0x100;      // "B": first unit of a supervised-lesson pair
inline constexpr std::uint16_t SupervisedSecond = 0x200;     // "b": second unit of a supervised-lesson pair
// Units the room distribution leaves out: they need no room, or sit in the first unit's room.
inline constexpr std::uint16_t WithoutOwnRoom = NoRoom | SupervisedSecond;
} // namespace UnitFlag

struct TEinheit {
    std::uint16_t Lehrer = 0;
    std::uint16_t Fach = 0;
    std::uint16_t Klasse = 0;
    std::uint16_t Ringnachfolger = 0;
    std::uint16_t Kopplung = 0;
    std::uint16_t Flags = 0; // `UnitFlag`
    std::uint8_t Fachraumgruppe = 0;
    std::uint8_t Raumanzahl = 0;
    std::uint8_t Verplant = 0;
    std::uint16_t Raum = 0;
    std::uint16_t Zeitvorgabe = 0;
    std::uint16_t ZeitvorgabeWert = 0;
    std::uint16_t Bedingung = 0;
    ShortStr<7> FachBezeichner;
    ShortStr<7> LehrerBezeichner;
    ShortStr<7> KlassenBezeichner;
    std::uint16_t Poolstatus = 0;
    std::uint16_t Schuelersumme = 0;
    std::uint16_t Schuelerliste = 0;
    std::uint16_t Fremdnummer = 0;
    std::uint8_t DeputatFixiert = 0;
    std::uint8_t Wochenstunden = 0;
    std::uint8_t Schuelerzahl = 0;
    std::uint8_t MinDoppelstunden = 0;
    std::uint8_t MaxDoppelstunden = 0;
    std::uint8_t Setzflags = 0; // 1 F, 2 P, 4 B, 8 T
    std::uint8_t Blockgroesse = 0;
    std::uint8_t MaxProTag = 0;
    std::uint8_t Folgetage = 0;
    std::uint8_t KlassenDeputat = 0;
    std::uint8_t LehrerDeputat = 0;
    std::uint16_t Zeitwunschtabelle = 0;
    std::uint16_t Perioden = 0; // week types A..P, 0 = every period
    std::uint8_t PoolIgnorieren = 0;
    std::uint8_t BewertungIgnorieren = 0;
    std::array<std::uint16_t, 5> Betreut{}; // [1..4], packed from 1
    ShortStr<2> ASVBereich;
    char ASVUntart = 0; // 0 or 'p': not set
    bool operator==(const TEinheit&) const = default;
};

struct TKopplung {
    ShortStr<7> Name;
    std::uint32_t Farbe = 0;
    std::int32_t Wert = 0;
    bool operator==(const TKopplung&) const = default;
};

// Special-hour flags.
inline constexpr std::uint16_t kSonderK = 0x01; // used in class plans
inline constexpr std::uint16_t kSonderL = 0x02; // used in teacher plans
inline constexpr std::uint16_t kSonderR = 0x04; // used in room plans
inline constexpr std::uint16_t kSonderD = 0x10; // for directorate members
inline constexpr std::uint16_t kSonderP = 0x20; // for staff-council members
inline constexpr std::uint16_t kSonderH = 0x40; // counts like a gap (alone)
inline constexpr std::uint16_t kSonderU = 0x80; // counts like a lesson (alone)

struct TSonderstunde {
    ShortStr<6> Kuerzel;
    ShortStr<30> Name;
    std::uint16_t Flags = 0;
    bool operator==(const TSonderstunde&) const = default;
};

struct TStunde {
    ShortStr<7> Kuerzel;
    ShortStr<20> Name;
    std::uint16_t Beginn = 0; // minutes after midnight
    std::uint16_t Ende = 0;
    bool operator==(const TStunde&) const = default;
};

struct TTag {
    ShortStr<7> Kuerzel;
    ShortStr<20> Name;
    std::uint32_t Pausen = 0; // bit p-1: a break before period p
    std::uint8_t Vormittagsende = 0;
    bool operator==(const TTag&) const = default;
};

struct TFachraumgruppe {
    std::uint8_t Anzahl = 0;
    std::array<std::uint16_t, 17> Raeume{}; // [1..16]
    bool operator==(const TFachraumgruppe&) const = default;
};

struct TKLRGruppe {
    std::uint16_t Anzahl = 0;
    std::uint16_t Art = 0; // 1 classes, 2 teachers, 3 rooms
    std::uint16_t Flags = 0;
    std::uint16_t Wert = 0;
    ShortStr<25> Name;
    TAuswahlMenge Menge;
    std::vector<std::uint16_t> Mitglieder; // [1..Anzahl] ascending, element 0 unused
    bool operator==(const TKLRGruppe&) const = default;
};

struct TPersonenliste {
    std::uint8_t Art = 0; // 1 pupils (of lesson units), 2 teachers (of subjects)
    std::uint16_t Wert = 0;
    TAuswahlMenge Menge;
    bool operator==(const TPersonenliste&) const = default;
};

struct TBedingung {
    ShortStr<7> Name;
    std::uint16_t Art = 1; // 1..8: "G", "F", "V", "T", "g", "f", "t", "z"
    std::int32_t Gewicht = 0;
    // Working values of the condition test, not stored in the plan file.
    std::uint16_t Zustand = 2;
    std::uint16_t Zustand2 = 0;
    std::uint16_t Zustand3 = 0;
    std::array<std::uint16_t, 7> Einheiten{}; // [1..6], 0 = empty position
    bool operator==(const TBedingung&) const = default;
};

struct TZeitwunschtabelle {
    ShortStr<7> Name;
    SlotArray<std::uint8_t> Werte; // wish + 3 per slot; empty = not allocated
    bool operator==(const TZeitwunschtabelle&) const = default;
};

struct TAufsicht {
    std::uint16_t Ort = 0;
    std::uint16_t Zeit = 0;
    std::uint16_t Lehrer = 0;
    std::uint8_t Anzahl = 1;
    std::uint8_t Lage = 0; // 0 "Vor", 1 "In", 2 "Nach"
    std::uint8_t Slot = 1;
    std::uint8_t Markierung = 0;
    bool operator==(const TAufsicht&) const = default;
};

struct TAufsichtsort {
    ShortStr<31> Name;
    std::uint16_t Wert = 0;
    bool operator==(const TAufsichtsort&) const = default;
};

struct TAufsichtszeit {
    ShortStr<31> Name;
    std::uint8_t Lage = 0;
    std::uint8_t Stunde = 0;
    std::uint16_t Beginn = 0;
    std::uint16_t Ende = 0;
    bool operator==(const TAufsichtszeit&) const = default;
};

struct TSchule {
    ShortStr<1> Zeichen;
    ShortStr<7> Kuerzel;
    ShortStr<40> Name;
    ShortStr<6> Nummer;
    bool operator==(const TSchule&) const = default;
};

struct TSchultyp {
    ShortStr<10> Name;
    std::array<std::array<std::uint16_t, 16>, kMaxFaecher + 1> Stunden{}; // [subject 1..500][0..15]
    bool operator==(const TSchultyp&) const = default;
};

struct TSchueler {
    std::string Vorname;
    std::string Name;
    ShortStr<18> Klasse;
    std::array<ShortStr<12>, 15> Kurse{}; // [2..14]
    std::uint8_t Jahrgang = 0;
    std::uint8_t Geschlecht = 1; // 1 male ("M"), 2 female ("W")
    TAuswahlMenge Faecher;
    bool operator==(const TSchueler&) const = default;
};

struct TZeitrasterSlot {
    std::uint16_t Beginn = 0;
    std::uint16_t Ende = 0;
    std::uint8_t ErsteUeberlappung = 0;
    std::uint8_t LetzteUeberlappung = 0;
    std::array<std::uint32_t, kMaxZeitraster + 1> Ueberlappungen{}; // per grid 0..5
    bool operator==(const TZeitrasterSlot&) const = default;
};

struct TZeitraster {
    std::uint32_t Farbe = 0;
    std::array<TZeitrasterSlot, kMaxSlots + 1> Slots{}; // [1..144]
    std::array<std::uint32_t, kMaxTage + 1> Pausen{};   // [1..6]
    bool operator==(const TZeitraster&) const = default;
};

struct TSlotVorgabe {
    std::uint16_t Gewicht = 1;
    std::uint16_t Bedarf = 0;
    std::uint16_t Zaehler = 0;
    bool operator==(const TSlotVorgabe&) const = default;
};

// Every member of the plan record, in a copyable form. A default-constructed value holds no
// element records at all; `tdaten2` adds the initialisation and forbids accidental copies.
struct PlanRecordFields {
    FixedTable<tkla2, kMaxKlassen> Klassen;
    FixedTable<TLehrer, kMaxLehrer> Lehrer;
    FixedTable<TFach, kMaxFaecher> Faecher;
    FixedTable<TRaum, kMaxRaeume> Raeume;
    FixedTable<TEinheit, kMaxEinheiten> Einheiten;
    FixedTable<TFachraumgruppe, kMaxFachraumgruppen> Fachraumgruppen;
    FixedTable<TKopplung, kMaxKopplungen, true> Kopplungen; // [0] always allocated and empty
    std::array<TAufsicht, kMaxAufsichten + 1> Aufsichten{};
    FixedTable<TAufsichtsort, kMaxAufsichtsorte> Aufsichtsorte;
    FixedTable<TAufsichtszeit, kMaxAufsichtszeiten> Aufsichtszeiten;
    std::array<TSonderstunde, kMaxSonderstunden + 1> Sonderstunden{}; // [0..100]
    std::array<TStunde, kMaxStunden + 1> Stunden{};
    std::array<TTag, kMaxTage + 1> Tage{};
    std::array<std::uint8_t, kMaxSlots + 1> SlotStunde{};
    std::array<std::uint8_t, kMaxSlots + 1> SlotTag{};
    std::array<std::uint8_t, kMaxSlots + 1> SlotChronologisch{};
    DayPeriodGrid<std::uint8_t> SlotNummer{};
    DayPeriodGrid<std::uint8_t> Stundenart{};
    std::array<TSlotSet, kMaxZeitfilter + 1> Zeitfilter{};
    FixedTable<TPersonenliste, kMaxPersonenlisten> Personenlisten;
    std::uint16_t LehrerZahl = 0;
    std::uint16_t KlassenZahl = 0;
    std::uint16_t RaeumeZahl = 0;
    std::uint16_t FaecherZahl = 0;
    std::uint16_t EinheitenZahl = 0;
    std::uint16_t LeiteinheitenZahl = 0;
    std::uint16_t FachraumgruppenZahl = 0;
    std::uint16_t KopplungenZahl = 0;
    std::uint16_t AufsichtenZahl = 0;
    std::uint16_t AufsichtsorteZahl = 0;
    std::uint16_t AufsichtszeitenZahl = 0;
    std::uint16_t SonderstundenMax = 0;
    std::uint16_t StundenProTag = 0;
    std::uint16_t TageZahl = 0;
    std::uint16_t SlotZahl = 0;
    std::uint16_t MorgenSlotZahl = 0;
    std::uint16_t MorgenStundenMax = 0;
    std::uint16_t PersonenlistenZahl = 0;
    std::uint16_t ZeitfilterZahl = 0;
    std::uint16_t BedingungenZahl = 0;
    std::uint16_t ZeitwunschtabellenZahl = 0;
    std::uint16_t MaxTagesspanne = 0;
    std::int32_t ZeitrasterMax = -1;
    ShortStr<80> PlanTitel1;
    ShortStr<80> PlanTitel2;
    std::string PlanText;
    FixedTable<TSchueler, kMaxSchueler> Schueler;
    std::uint16_t SchuelerZahl = 0;
    FixedTable<TBedingung, kMaxBedingungen> Bedingungen;
    std::array<TZeitwunschtabelle, kMaxZeitwunschtabellen + 1> Zeitwunschtabellen{};
    std::uint8_t SchultypenZahl = 0;
    std::uint16_t MittagspauseMin = 0;
    std::uint16_t MittagspauseMax = 0;
    FixedTable<TSchultyp, kMaxSchultypen> Schultypen;
    std::array<TSchule, kMaxSchulen + 1> Schulen{};
    std::uint8_t SchulenZahl = 0;
    FixedTable<TKLRGruppe, kMaxGruppen, true> Lehrergruppen;
    std::uint16_t LehrergruppenZahl = 0;
    FixedTable<TKLRGruppe, kMaxGruppen, true> Klassengruppen;
    std::uint16_t KlassengruppenZahl = 0;
    FixedTable<TKLRGruppe, kMaxGruppen, true> Raumgruppen;
    std::uint16_t RaumgruppenZahl = 0;
    std::array<TSlotVorgabe, kMaxSlots + 1> SlotVorgaben{};
    ShortStr<255> PlanInfo;
    FixedTable<TZeitraster, kMaxZeitraster, true> Zeitraster;
    std::uint8_t ZeitrasterAktiv = 0;
    std::uint16_t BenutzteWochentypen = 0;

    bool operator==(const PlanRecordFields&) const = default;
};

// The plan record. Constructed initialised (as `InitPlanData` leaves it). Copies are made only
// on purpose, with `CopyPlanData` (plan_lifecycle.h).
struct tdaten2 : PlanRecordFields {
    tdaten2();
    tdaten2(const tdaten2&) = delete;
    tdaten2& operator=(const tdaten2&) = delete;

    // The element with number n, or nullptr when n is 0 (none), beyond the table's count or
    // not allocated: a reference that points nowhere is never followed.
    tkla2* schoolClass(std::size_t n) { return n >= 1 && n <= KlassenZahl ? Klassen[n] : nullptr; }
    const tkla2* schoolClass(std::size_t n) const { return n >= 1 && n <= KlassenZahl ? Klassen[n] : nullptr; }
    TLehrer* teacher(std::size_t n) { return n >= 1 && n <= LehrerZahl ? Lehrer[n] : nullptr; }
    const TLehrer* teacher(std::size_t n) const { return n >= 1 && n <= LehrerZahl ? Lehrer[n] : nullptr; }
    TFach* subject(std::size_t n) { return n >= 1 && n <= FaecherZahl ? Faecher[n] : nullptr; }
    const TFach* subject(std::size_t n) const { return n >= 1 && n <= FaecherZahl ? Faecher[n] : nullptr; }
    TRaum* room(std::size_t n) { return n >= 1 && n <= RaeumeZahl ? Raeume[n] : nullptr; }
    const TRaum* room(std::size_t n) const { return n >= 1 && n <= RaeumeZahl ? Raeume[n] : nullptr; }
    TEinheit* unit(std::size_t n) { return n >= 1 && n <= EinheitenZahl ? Einheiten[n] : nullptr; }
    const TEinheit* unit(std::size_t n) const { return n >= 1 && n <= EinheitenZahl ? Einheiten[n] : nullptr; }
    // Coupling 0 is the empty coupling.
    TKopplung* coupling(std::size_t n) { return n <= KopplungenZahl ? Kopplungen[n] : nullptr; }
    const TKopplung* coupling(std::size_t n) const { return n <= KopplungenZahl ? Kopplungen[n] : nullptr; }
    TFachraumgruppe* subjectRoomGroup(std::size_t n) { return n >= 1 && n <= FachraumgruppenZahl ? Fachraumgruppen[n] : nullptr; }
    const TFachraumgruppe* subjectRoomGroup(std::size_t n) const { return n >= 1 && n <= FachraumgruppenZahl ? Fachraumgruppen[n] : nullptr; }
    TPersonenliste* personList(std::size_t n) { return n >= 1 && n <= PersonenlistenZahl ? Personenlisten[n] : nullptr; }
    const TPersonenliste* personList(std::size_t n) const { return n >= 1 && n <= PersonenlistenZahl ? Personenlisten[n] : nullptr; }
    TSchueler* pupil(std::size_t n) { return n >= 1 && n <= SchuelerZahl ? Schueler[n] : nullptr; }
    const TSchueler* pupil(std::size_t n) const { return n >= 1 && n <= SchuelerZahl ? Schueler[n] : nullptr; }
    TBedingung* condition(std::size_t n) { return n >= 1 && n <= BedingungenZahl ? Bedingungen[n] : nullptr; }
    const TBedingung* condition(std::size_t n) const { return n >= 1 && n <= BedingungenZahl ? Bedingungen[n] : nullptr; }
    TAufsichtsort* supervisionPlace(std::size_t n) { return n >= 1 && n <= AufsichtsorteZahl ? Aufsichtsorte[n] : nullptr; }
    const TAufsichtsort* supervisionPlace(std::size_t n) const { return n >= 1 && n <= AufsichtsorteZahl ? Aufsichtsorte[n] : nullptr; }
    TAufsichtszeit* supervisionTime(std::size_t n) { return n >= 1 && n <= AufsichtszeitenZahl ? Aufsichtszeiten[n] : nullptr; }
    const TAufsichtszeit* supervisionTime(std::size_t n) const { return n >= 1 && n <= AufsichtszeitenZahl ? Aufsichtszeiten[n] : nullptr; }
    TSchultyp* schoolType(std::size_t n) { return n >= 1 && n <= SchultypenZahl ? Schultypen[n] : nullptr; }
    const TSchultyp* schoolType(std::size_t n) const { return n >= 1 && n <= SchultypenZahl ? Schultypen[n] : nullptr; }
    TKLRGruppe* teacherGroup(std::size_t n) { return n >= 1 && n <= LehrergruppenZahl ? Lehrergruppen[n] : nullptr; }
    const TKLRGruppe* teacherGroup(std::size_t n) const { return n >= 1 && n <= LehrergruppenZahl ? Lehrergruppen[n] : nullptr; }
    TKLRGruppe* classGroup(std::size_t n) { return n >= 1 && n <= KlassengruppenZahl ? Klassengruppen[n] : nullptr; }
    const TKLRGruppe* classGroup(std::size_t n) const { return n >= 1 && n <= KlassengruppenZahl ? Klassengruppen[n] : nullptr; }
    TKLRGruppe* roomGroup(std::size_t n) { return n >= 1 && n <= RaumgruppenZahl ? Raumgruppen[n] : nullptr; }
    const TKLRGruppe* roomGroup(std::size_t n) const { return n >= 1 && n <= RaumgruppenZahl ? Raumgruppen[n] : nullptr; }
    // Grid 0 is the main time grid.
    TZeitraster* timeGrid(std::int32_t n) { return n >= 0 && n <= ZeitrasterMax ? Zeitraster[static_cast<std::size_t>(n)] : nullptr; }
    const TZeitraster* timeGrid(std::int32_t n) const { return n >= 0 && n <= ZeitrasterMax ? Zeitraster[static_cast<std::size_t>(n)] : nullptr; }

    // Slot of (day, period), 0 when the pair lies outside the week or is no lesson slot.
    std::uint8_t slotAt(std::size_t day, std::size_t period) const
    {
        return day >= 1 && day <= kMaxTage && period >= 1 && period <= kMaxStunden ? SlotNummer[day][period] : 0;
    }
    bool isValidSlot(std::size_t slot) const { return slot >= 1 && slot <= SlotZahl; }
};

} // namespace korva
