#include "plan_compare.h"

#include <sstream>

namespace plan_compare {

namespace {

using namespace korva;

template <class Table>
void compareTable(std::ostringstream& out, const char* what, const Table& a, const Table& b, std::size_t count)
{
    for (std::size_t n = Table::kFirst; n <= Table::kLast; ++n) {
        const auto* x = a[n];
        const auto* y = b[n];
        if ((x == nullptr) != (y == nullptr))
            out << what << ' ' << n << (x ? " missing\n" : " unexpected\n");
        else if (x && !(*x == *y))
            out << what << ' ' << n << (n > count ? " (beyond count)" : "") << " differs\n";
    }
}

template <class Array>
void compareArray(std::ostringstream& out, const char* what, const Array& a, const Array& b)
{
    for (std::size_t n = 0; n < a.size(); ++n)
        if (!(a[n] == b[n]))
            out << what << ' ' << n << " differs\n";
}

// Field-level detail for the records that carry most data.
void compareTeacherFields(std::ostringstream& out, std::size_t n, const TLehrer& a, const TLehrer& b)
{
#define KORVA_FIELD(f) \
    if (!(a.f == b.f)) out << "  teacher " << n << " field " #f "\n";
    KORVA_FIELD(Kuerzel) KORVA_FIELD(Planname) KORVA_FIELD(Name) KORVA_FIELD(UPZ) KORVA_FIELD(Ermaessigungen)
    KORVA_FIELD(Anrechnungen) KORVA_FIELD(EchtesDeputat) KORVA_FIELD(Arbeitszeitkonto) KORVA_FIELD(AbzugSumme)
    KORVA_FIELD(Wochenstunden) KORVA_FIELD(VerplanteStunden) KORVA_FIELD(SollStunden) KORVA_FIELD(Funktion)
    KORVA_FIELD(Flags) KORVA_FIELD(Lueckengewicht) KORVA_FIELD(Doppellueckengewicht) KORVA_FIELD(Blockgewicht)
    KORVA_FIELD(Verteilungsgewicht) KORVA_FIELD(Fruehgewicht) KORVA_FIELD(Spaetgewicht)
    KORVA_FIELD(MaxHohlstunden) KORVA_FIELD(MaxAufsichten) KORVA_FIELD(MaxStundenProTag)
    KORVA_FIELD(MaxNachmittage) KORVA_FIELD(Planbewertung) KORVA_FIELD(Aufsichten) KORVA_FIELD(FreieTage)
    KORVA_FIELD(FesteFreieTage) KORVA_FIELD(Plan) KORVA_FIELD(Raeume) KORVA_FIELD(FixierteSlots)
#undef KORVA_FIELD
}

void compareClassFields(std::ostringstream& out, std::size_t n, const tkla2& a, const tkla2& b)
{
#define KORVA_FIELD(f) \
    if (!(a.f == b.f)) out << "  class " << n << " field " #f "\n";
    KORVA_FIELD(Kuerzel) KORVA_FIELD(Planname) KORVA_FIELD(Langname) KORVA_FIELD(Klassenraum)
    KORVA_FIELD(Klassenleiter) KORVA_FIELD(Klassenleiter2) KORVA_FIELD(Zieldeputat) KORVA_FIELD(Schultyp)
    KORVA_FIELD(Schuelerzahl) KORVA_FIELD(SchuelerzahlWeiblich) KORVA_FIELD(SchuelerzahlMaennlich)
    KORVA_FIELD(Wochenstunden) KORVA_FIELD(VerplanteStunden) KORVA_FIELD(Jahrgangsstufe)
    KORVA_FIELD(Klassenflags) KORVA_FIELD(Stammklasse) KORVA_FIELD(MaxNachmittage) KORVA_FIELD(Teilklassen)
    KORVA_FIELD(Slotflags) KORVA_FIELD(Plan)
#undef KORVA_FIELD
}

void compareUnitFields(std::ostringstream& out, std::size_t n, const TEinheit& a, const TEinheit& b)
{
#define KORVA_FIELD(f) \
    if (!(a.f == b.f)) out << "  unit " << n << " field " #f "\n";
    KORVA_FIELD(Lehrer) KORVA_FIELD(Fach) KORVA_FIELD(Klasse) KORVA_FIELD(Ringnachfolger) KORVA_FIELD(Kopplung)
    KORVA_FIELD(Flags) KORVA_FIELD(Fachraumgruppe) KORVA_FIELD(Raumanzahl) KORVA_FIELD(Verplant)
    KORVA_FIELD(Raum) KORVA_FIELD(Zeitvorgabe) KORVA_FIELD(ZeitvorgabeWert) KORVA_FIELD(Bedingung)
    KORVA_FIELD(FachBezeichner) KORVA_FIELD(LehrerBezeichner) KORVA_FIELD(KlassenBezeichner)
    KORVA_FIELD(Schuelersumme) KORVA_FIELD(Schuelerzahl) KORVA_FIELD(Wochenstunden)
    KORVA_FIELD(MinDoppelstunden) KORVA_FIELD(MaxDoppelstunden) KORVA_FIELD(Setzflags)
    KORVA_FIELD(Blockgroesse) KORVA_FIELD(MaxProTag) KORVA_FIELD(Folgetage) KORVA_FIELD(KlassenDeputat)
    KORVA_FIELD(LehrerDeputat) KORVA_FIELD(Betreut)
#undef KORVA_FIELD
}

} // namespace

std::string DescribeDifferences(const tdaten2& a, const tdaten2& b)
{
    std::ostringstream out;
#define KORVA_SCALAR(f) \
    if (!(a.f == b.f)) out << #f " differs\n";
    KORVA_SCALAR(LehrerZahl) KORVA_SCALAR(KlassenZahl) KORVA_SCALAR(RaeumeZahl) KORVA_SCALAR(FaecherZahl)
    KORVA_SCALAR(EinheitenZahl) KORVA_SCALAR(LeiteinheitenZahl) KORVA_SCALAR(FachraumgruppenZahl)
    KORVA_SCALAR(KopplungenZahl) KORVA_SCALAR(AufsichtenZahl) KORVA_SCALAR(AufsichtsorteZahl)
    KORVA_SCALAR(AufsichtszeitenZahl) KORVA_SCALAR(SonderstundenMax) KORVA_SCALAR(StundenProTag)
    KORVA_SCALAR(TageZahl) KORVA_SCALAR(SlotZahl) KORVA_SCALAR(MorgenSlotZahl) KORVA_SCALAR(MorgenStundenMax)
    KORVA_SCALAR(PersonenlistenZahl) KORVA_SCALAR(ZeitfilterZahl) KORVA_SCALAR(BedingungenZahl)
    KORVA_SCALAR(ZeitwunschtabellenZahl) KORVA_SCALAR(MaxTagesspanne) KORVA_SCALAR(ZeitrasterMax)
    KORVA_SCALAR(PlanTitel1) KORVA_SCALAR(PlanTitel2) KORVA_SCALAR(PlanText) KORVA_SCALAR(SchuelerZahl)
    KORVA_SCALAR(SchultypenZahl) KORVA_SCALAR(MittagspauseMin) KORVA_SCALAR(MittagspauseMax)
    KORVA_SCALAR(SchulenZahl) KORVA_SCALAR(LehrergruppenZahl) KORVA_SCALAR(KlassengruppenZahl)
    KORVA_SCALAR(RaumgruppenZahl) KORVA_SCALAR(PlanInfo) KORVA_SCALAR(ZeitrasterAktiv)
    KORVA_SCALAR(BenutzteWochentypen) KORVA_SCALAR(SlotStunde) KORVA_SCALAR(SlotTag)
    KORVA_SCALAR(SlotChronologisch) KORVA_SCALAR(SlotNummer) KORVA_SCALAR(Stundenart)
#undef KORVA_SCALAR
    compareArray(out, "day", a.Tage, b.Tage);
    compareArray(out, "period", a.Stunden, b.Stunden);
    compareArray(out, "special hour", a.Sonderstunden, b.Sonderstunden);
    compareArray(out, "time filter", a.Zeitfilter, b.Zeitfilter);
    compareArray(out, "supervision", a.Aufsichten, b.Aufsichten);
    compareArray(out, "slot preset", a.SlotVorgaben, b.SlotVorgaben);
    compareArray(out, "school", a.Schulen, b.Schulen);
    compareArray(out, "wish table", a.Zeitwunschtabellen, b.Zeitwunschtabellen);
    compareTable(out, "teacher", a.Lehrer, b.Lehrer, a.LehrerZahl);
    compareTable(out, "class", a.Klassen, b.Klassen, a.KlassenZahl);
    compareTable(out, "subject", a.Faecher, b.Faecher, a.FaecherZahl);
    compareTable(out, "room", a.Raeume, b.Raeume, a.RaeumeZahl);
    compareTable(out, "unit", a.Einheiten, b.Einheiten, a.EinheitenZahl);
    compareTable(out, "subject-room group", a.Fachraumgruppen, b.Fachraumgruppen, a.FachraumgruppenZahl);
    compareTable(out, "coupling", a.Kopplungen, b.Kopplungen, a.KopplungenZahl);
    compareTable(out, "supervision place", a.Aufsichtsorte, b.Aufsichtsorte, a.AufsichtsorteZahl);
    compareTable(out, "supervision time", a.Aufsichtszeiten, b.Aufsichtszeiten, a.AufsichtszeitenZahl);
    compareTable(out, "person list", a.Personenlisten, b.Personenlisten, a.PersonenlistenZahl);
    compareTable(out, "condition", a.Bedingungen, b.Bedingungen, a.BedingungenZahl);
    compareTable(out, "pupil", a.Schueler, b.Schueler, a.SchuelerZahl);
    compareTable(out, "school type", a.Schultypen, b.Schultypen, a.SchultypenZahl);
    compareTable(out, "time grid", a.Zeitraster, b.Zeitraster, 5);
    for (std::size_t n = 1; n <= a.LehrerZahl; ++n)
        if (a.Lehrer[n] && b.Lehrer[n])
            compareTeacherFields(out, n, *a.Lehrer[n], *b.Lehrer[n]);
    for (std::size_t n = 1; n <= a.KlassenZahl; ++n)
        if (a.Klassen[n] && b.Klassen[n])
            compareClassFields(out, n, *a.Klassen[n], *b.Klassen[n]);
    for (std::size_t n = 1; n <= a.EinheitenZahl; ++n)
        if (a.Einheiten[n] && b.Einheiten[n])
            compareUnitFields(out, n, *a.Einheiten[n], *b.Einheiten[n]);
    if (out.str().empty() && !(static_cast<const PlanRecordFields&>(a) == static_cast<const PlanRecordFields&>(b)))
        out << "plan records differ outside the parts listed\n";
    return out.str();
}

} // namespace plan_compare
