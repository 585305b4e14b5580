/*
 * Compares two plans member by member and returns the names of those that differ, one to a line,
 * so a failed round trip shows where to look rather than just that the plans are unequal.
 * DescribePlanDifferences hands each listed member to a Differences object, which picks the
 * comparison by the kind of storage and gathers the names. An empty result means that no listed
 * member differs.
 */
#include "plan_compare.h"

#include <sstream>

namespace planfile_tests {

using namespace korva;

namespace {

class Differences {
public:
    template <class T>
    void value(const char* name, const T& a, const T& b)
    {
        // Negates == so that the compared types need no != of their own.
        if (!(a == b))
            add(name);
    }
    template <class T, std::size_t N>
    void array(const char* name, const std::array<T, N>& a, const std::array<T, N>& b)
    {
        for (std::size_t i = 0; i < N; ++i)
            if (!(a[i] == b[i]))
                add(std::string(name) + "[" + std::to_string(i) + "]");
    }
    template <class T, std::size_t N, bool Z>
    void table(const char* name, const FixedTable<T, N, Z>& a, const FixedTable<T, N, Z>& b)
    {
        // Tables start at kFirst, which depends on the table type, and N itself is a valid index.
        for (std::size_t i = FixedTable<T, N, Z>::kFirst; i <= N; ++i) {
            const T* x = a[i];
            const T* y = b[i];
            // An entry in one plan only is reported as such and never dereferenced. Entries null
            // on both sides count as equal, and two present ones are compared by content, not by
            // address.
            if ((x == nullptr) != (y == nullptr))
                add(std::string(name) + "[" + std::to_string(i) + "] " + (x ? "only left" : "only right"));
            else if (x && !(*x == *y))
                add(std::string(name) + "[" + std::to_string(i) + "]");
        }
    }
    std::string text() const { return m_text.str(); }

private:
    void add(const std::string& name)
    {
        // Names after the fortieth are dropped without a note, which keeps the output readable
        // when two plans have little in common.
        if (++m_count <= 40)
            m_text << name << "\n";
    }
    std::ostringstream m_text;
    int m_count = 0;
};

} // namespace

std::string DescribePlanDifferences(const tdaten2& a, const tdaten2& b)
{
    Differences d;
// The macros make the label from the member's own name, so the two cannot drift apart.
#define KORVA_TABLE(m) d.table(#m, a.m, b.m)
#define KORVA_ARRAY(m) d.array(#m, a.m, b.m)
#define KORVA_VALUE(m) d.value(#m, a.m, b.m)
    KORVA_TABLE(Klassen);
    KORVA_TABLE(Lehrer);
    KORVA_TABLE(Faecher);
    KORVA_TABLE(Raeume);
    KORVA_TABLE(Einheiten);
    KORVA_TABLE(Fachraumgruppen);
    KORVA_TABLE(Kopplungen);
    KORVA_ARRAY(Aufsichten);
    KORVA_TABLE(Aufsichtsorte);
    KORVA_TABLE(Aufsichtszeiten);
    KORVA_ARRAY(Sonderstunden);
    KORVA_ARRAY(Stunden);
    KORVA_ARRAY(Tage);
    KORVA_VALUE(SlotStunde);
    KORVA_VALUE(SlotTag);
    KORVA_VALUE(SlotChronologisch);
    KORVA_VALUE(SlotNummer);
    // Compared as a whole: one differing period gives just the name, without day or period.
    KORVA_VALUE(Stundenart);
    KORVA_ARRAY(Zeitfilter);
    KORVA_TABLE(Personenlisten);
    KORVA_VALUE(LehrerZahl);
    KORVA_VALUE(KlassenZahl);
    KORVA_VALUE(RaeumeZahl);
    KORVA_VALUE(FaecherZahl);
    KORVA_VALUE(EinheitenZahl);
    KORVA_VALUE(LeiteinheitenZahl);
    KORVA_VALUE(FachraumgruppenZahl);
    KORVA_VALUE(KopplungenZahl);
    KORVA_VALUE(AufsichtenZahl);
    KORVA_VALUE(AufsichtsorteZahl);
    KORVA_VALUE(AufsichtszeitenZahl);
    KORVA_VALUE(SonderstundenMax);
    KORVA_VALUE(StundenProTag);
    KORVA_VALUE(TageZahl);
    KORVA_VALUE(SlotZahl);
    KORVA_VALUE(MorgenSlotZahl);
    KORVA_VALUE(MorgenStundenMax);
    KORVA_VALUE(PersonenlistenZahl);
    KORVA_VALUE(ZeitfilterZahl);
    KORVA_VALUE(BedingungenZahl);
    KORVA_VALUE(ZeitwunschtabellenZahl);
    KORVA_VALUE(MaxTagesspanne);
    KORVA_VALUE(ZeitrasterMax);
    KORVA_VALUE(PlanTitel1);
    KORVA_VALUE(PlanTitel2);
    KORVA_VALUE(PlanText);
    KORVA_TABLE(Schueler);
    KORVA_VALUE(SchuelerZahl);
    KORVA_TABLE(Bedingungen);
    KORVA_ARRAY(Zeitwunschtabellen);
    KORVA_VALUE(SchultypenZahl);
    KORVA_VALUE(MittagspauseMin);
    KORVA_VALUE(MittagspauseMax);
    KORVA_TABLE(Schultypen);
    KORVA_ARRAY(Schulen);
    KORVA_VALUE(SchulenZahl);
    KORVA_TABLE(Lehrergruppen);
    KORVA_VALUE(LehrergruppenZahl);
    KORVA_TABLE(Klassengruppen);
    KORVA_VALUE(KlassengruppenZahl);
    KORVA_TABLE(Raumgruppen);
    KORVA_VALUE(RaumgruppenZahl);
    KORVA_ARRAY(SlotVorgaben);
    KORVA_VALUE(PlanInfo);
    KORVA_TABLE(Zeitraster);
    KORVA_VALUE(ZeitrasterAktiv);
    KORVA_VALUE(BenutzteWochentypen);
#undef KORVA_TABLE
#undef KORVA_ARRAY
#undef KORVA_VALUE
    // A member of tdaten2 without a line above is not compared, so a new member needs one here or
    // its differences go unseen.
    return d.text();
}

} // namespace planfile_tests
