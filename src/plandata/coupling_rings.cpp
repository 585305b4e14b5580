/*
 * Keeps the rings of coupled lesson units consistent and answers questions about them. A coupling
 * is stored twice, as a number in each unit and as a chain of successor links, so code that
 * changes one has to keep the other in step. Queries either walk the ring from one unit or scan
 * the unit table for a number. Renumbering units goes through one exchange routine that also
 * follows the references in conditions, plans and partner lists, while deleting a coupling first
 * detaches its units. The lead unit search relies on the lead count that the reordering sets.
 */
#include "plandata/coupling_rings.h"

#include "plandata/program_state.h"
#include "plandata/groups_schools.h"
#include "plandata/message_boxes.h"
#include "plandata/plain_message.h"
#include "plandata/display_colors.h"
#include "plandata/program_settings.h"

#include "platform/dialog_service.h"

#include <algorithm>
#include <vector>

namespace korva {

namespace {

const char* const kCrLf = "\r\n";

// The unit whose successor is the unit, found on its own ring; 0 when the ring never comes back.
std::size_t ringPredecessor(const tdaten2& plan, std::size_t unit)
{
    // In the ring 3, 7, 9 the predecessor of 3 is 9, the last unit visited. A unit alone in its
    // ring is its own predecessor.
    std::size_t predecessor = 0;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        if (plan.unit(u)->Ringnachfolger == unit) {
            predecessor = u;
            return false;
        }
        return true;
    });
    return predecessor;
}

// Takes the unit out of its ring: it becomes its own ring without coupling number.
void detachFromRing(tdaten2& plan, std::size_t unit)
{
    TEinheit* e = plan.unit(unit);
    if (!e)
        return;
    // Has to be found while the unit's own link is intact, because the search walks along it.
    // Detaching 7 from the ring 3, 7, 9 makes 9 the successor of 3. With no predecessor found,
    // only the unit's own link and number are reset.
    const std::size_t predecessor = ringPredecessor(plan, unit);
    if (predecessor != 0 && predecessor != unit)
        plan.unit(predecessor)->Ringnachfolger = e->Ringnachfolger;
    e->Ringnachfolger = static_cast<std::uint16_t>(unit);
    e->Kopplung = 0;
}

// Replaces i by j and j by i in one stored reference; other numbers stay. The second test must be
// an else branch, or a value just changed from i to j would be changed straight back.
template <class T>
void swapNumbers(T& value, std::size_t i, std::size_t j)
{
    if (value <= 0)
        return;
    if (static_cast<std::size_t>(value) == i)
        value = static_cast<T>(j);
    else if (static_cast<std::size_t>(value) == j)
        value = static_cast<T>(i);
}

// Exchanges units i and j with every reference that renumbering must follow.
void exchangeUnits(tdaten2& plan, std::size_t i, std::size_t j)
{
    // Both predecessors are looked up before either link changes.
    const std::size_t predecessorI = ringPredecessor(plan, i);
    // The links are rewritten while the records still lie under their old numbers, and travel with
    // them in the final swap. A lone unit i is its own predecessor, so its link becomes j, which
    // is where its record ends up. Neighbours in one ring work too: in i, j, x the order becomes
    // j, i, x.
    const std::size_t predecessorJ = ringPredecessor(plan, j);
    if (predecessorI != 0)
        plan.unit(predecessorI)->Ringnachfolger = static_cast<std::uint16_t>(j);
    if (predecessorJ != 0)
        plan.unit(predecessorJ)->Ringnachfolger = static_cast<std::uint16_t>(i);

    // Each partner is listed once: if i and j shared a partner, a second pass over its entries
    // would undo the first. Partners are found through the entries of i and j, so the references
    // have to be mutual to be followed.
    std::vector<std::size_t> partners;
    for (std::size_t u : {i, j})
        for (std::size_t pos = 1; pos <= 4; ++pos) {
            const std::size_t p = plan.unit(u)->Betreut[pos];
            if (plan.unit(p) && std::find(partners.begin(), partners.end(), p) == partners.end())
                partners.push_back(p);
        }
    for (std::size_t p : partners)
        for (std::size_t pos = 1; pos <= 4; ++pos)
            swapNumbers(plan.unit(p)->Betreut[pos], i, j);

    for (std::size_t c = 1; c <= plan.BedingungenZahl; ++c)
        if (TBedingung* b = plan.condition(c))
            for (std::size_t pos = 1; pos <= 6; ++pos)
                swapNumbers(b->Einheiten[pos], i, j);

    auto swapEntries = [&](SlotArray<std::int16_t>& entries) {
        // Stops at the shorter of the slot count and the array; an empty array gives 0 and the
        // loop does not run.
        const std::size_t last = std::min<std::size_t>(plan.SlotZahl, entries.empty() ? 0 : entries.size() - 1);
        for (std::size_t s = 1; s <= last; ++s)
            swapNumbers(entries[s], i, j);
    };
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (TLehrer* l = plan.teacher(t))
            swapEntries(l->Plan);
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (tkla2* c = plan.schoolClass(k))
            swapEntries(c->Plan);

    // Comes last, since the steps above look up i and j, and the predecessors that may be i or j
    // themselves, under their old numbers.
    plan.Einheiten.swapElements(i, j);
}

bool isCouplingNameTaken(const tdaten2& plan, std::string_view name)
{
    for (std::size_t k = 1; k <= plan.KopplungenZahl; ++k)
        if (const TKopplung* c = plan.coupling(k); c && c->Name.view() == name)
            return true;
    return false;
}

TAuswahlMenge unitsOfCoupling(const tdaten2& plan, std::size_t coupling)
{
    TAuswahlMenge units;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (CouplingOfUnit(plan, u) == coupling)
            IncludeSetMember(u, units);
    return units;
}

} // namespace

std::uint16_t CouplingOfUnit(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    // Checking against the array limit as well as the current count lets callers use the result
    // directly as an index into a table of kMaxKopplungen + 1 entries.
    return e && e->Kopplung <= plan.KopplungenZahl && e->Kopplung <= kMaxKopplungen ? e->Kopplung : std::uint16_t{0};
}

bool AreInSameCoupling(const tdaten2& plan, std::size_t a, std::size_t b)
{
    if (!plan.unit(a) || !plan.unit(b))
        return false;
    // A valid unit matches itself even when it is uncoupled. Two different uncoupled units both
    // have number 0, which the last test must not take for a common coupling.
    if (a == b)
        return true;
    const std::uint16_t k = CouplingOfUnit(plan, a);
    return k != 0 && k == CouplingOfUnit(plan, b);
}

bool DoesRingContainClass(const tdaten2& plan, std::size_t klasse, std::size_t unit)
{
    bool found = false;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        // Overwriting the flag at each step is fine because the walk ends at the first hit. An
        // invalid unit is never visited and gives false.
        found = plan.unit(u)->Klasse == klasse;
        return !found;
    });
    return found;
}

bool DoesRingContainTeacher(const tdaten2& plan, std::size_t teacher, std::size_t unit)
{
    bool found = false;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        found = plan.unit(u)->Lehrer == teacher;
        return !found;
    });
    return found;
}

std::size_t RingCountKey(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    // A unit in coupling 12 counts under 10012, like its ring partners. A unit that carries a
    // number but forms a ring by itself counts under its own number. The offset keeps the two
    // kinds of key apart as long as unit numbers stay below it.
    return e && e->Kopplung != 0 && e->Ringnachfolger != unit ? 10000 + std::size_t{e->Kopplung} : unit;
}

std::size_t FindCouplingLeadUnit(const tdaten2& plan, std::size_t unit)
{
    if (!plan.unit(unit))
        return 0;
    // The unit itself is the fallback when no ring member lies in the lead range. That range is
    // only meaningful after ReorderUnitsByCoupling has set it and while the numbering still fits
    // it.
    std::size_t lead = unit;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        if (u <= plan.LeiteinheitenZahl) {
            lead = u;
            return false;
        }
        return true;
    });
    return lead;
}

void ReorderUnitsByCoupling(tdaten2& plan)
{
    // Holds the lowest unit of each coupling, 0 while none has been seen. Units with couplings 0,
    // 5, 5, 0, 3 give four leads (1, 2, 4 and 5), so unit 3 is the one out of place and changes
    // numbers with unit 5.
    std::array<std::uint16_t, kMaxKopplungen + 1> first{};
    std::size_t leads = 0;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
        const std::uint16_t k = CouplingOfUnit(plan, u);
        if (k == 0) {
            ++leads;
        } else if (first[k] == 0) {
            first[k] = static_cast<std::uint16_t>(u);
            ++leads;
        }
    }
    plan.LeiteinheitenZahl = static_cast<std::uint16_t>(leads);

    auto isLead = [&](std::size_t u) {
        const std::uint16_t k = CouplingOfUnit(plan, u);
        return k == 0 || first[k] == u;
    };
    // Every position filled from behind holds a unit that is no lead, so the search goes on
    // after it.
    std::size_t j = leads + 1;
    for (std::size_t i = 1; i <= leads; ++i) {
        if (isLead(i))
            continue;
        while (j <= plan.EinheitenZahl && !isLead(j))
            ++j;
        // An invalid unit counts as uncoupled and therefore as a lead, but the exchange needs both
        // records, so the pass ends there.
        if (j > plan.EinheitenZahl || !plan.unit(j))
            break;
        exchangeUnits(plan, i, j);
        // The lead now has number i, and isLead has to recognise it there. An uncoupled lead has
        // no entry to update.
        if (const std::uint16_t k = CouplingOfUnit(plan, i))
            first[k] = static_cast<std::uint16_t>(i);
        ++j;
    }
}

bool SwapUnits(tdaten2& plan, std::size_t i, std::size_t j)
{
    if (!plan.unit(i) || !plan.unit(j))
        return false;
    // This also refuses i equal to j, since a unit counts as being in one coupling with itself.
    // Invalid numbers were already turned down without a message.
    if (AreInSameCoupling(plan, i, j)) {
        platform::Message message;
        message.text = "Gleich";
        message.icon = platform::MessageIcon::Warning;
        message.buttons = {platform::Button::Cancel};
        platform::dialogs().message(message);
        return false;
    }
    exchangeUnits(plan, i, j);
    return true;
}

std::string GetCouplingName(const tdaten2& plan, std::size_t coupling)
{
    const TKopplung* c = coupling == 0 ? nullptr : plan.coupling(coupling);
    return c ? c->Name.str() : std::string();
}

void SetCouplingName(tdaten2& plan, std::size_t coupling, std::string_view text)
{
    if (TKopplung* c = coupling == 0 ? nullptr : plan.coupling(coupling))
        c->Name = text;
}

std::string GenerateCouplingName(const tdaten2& plan, std::size_t unit, int mode)
{
    if (mode == 1) {
        // A letter is used up before the next one starts, so p99 is followed by k1. Ten letters
        // with 99 numbers each give 990 names before the result is empty.
        for (char letter : std::string_view("pkyxzjn%#*"))
            for (int n = 1; n <= 99; ++n) {
                const std::string name = letter + std::to_string(n);
                if (!isCouplingNameTaken(plan, name))
                    return name;
            }
        return {};
    }
    if (mode == 2) {
        const TEinheit* e = plan.unit(unit);
        if (!e)
            return {};
        const TFach* subject = plan.subject(e->Fach);
        const tkla2* klasse = plan.schoolClass(e->Klasse);
        std::string prefix = subject ? std::string(subject->Kuerzel.view().substr(0, 2)) : std::string();
        // Only the last digit of the year is used: subject "Ma" in year 11 gives the prefix "Ma1"
        // and the names "Ma11", "Ma12" and so on. A missing class gives the digit 0, a missing
        // subject leaves the letters out.
        prefix += static_cast<char>('0' + (klasse ? klasse->Jahrgangsstufe % 10 : 0));
        for (int n = 1; n <= 999; ++n) {
            const std::string name = prefix + std::to_string(n);
            if (!isCouplingNameTaken(plan, name))
                return name;
        }
    }
    return {};
}

bool AssignGeneratedCouplingName(tdaten2& plan, int mode, std::size_t coupling, std::size_t unit)
{
    if (coupling == 0 || !plan.coupling(coupling))
        return false;
    // The coupling's present name counts as taken too, so a coupling already called "p1" gets a
    // different one. When no name is left, the old one stays.
    const std::string name = GenerateCouplingName(plan, unit, mode);
    if (name.empty())
        return false;
    SetCouplingName(plan, coupling, name);
    return true;
}

void DeleteCoupling(tdaten2& plan, std::size_t coupling)
{
    if (coupling == 0 || coupling > plan.KopplungenZahl)
        return;
    // Units left on the coupling would otherwise be merged with the moved coupling's units.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (const TEinheit* e = plan.unit(u); e && e->Kopplung == coupling)
            detachFromRing(plan, u);
    // The numbers stay without gaps: with five couplings, deleting 2 gives the units of 5 the
    // number 2, swaps the two records and clears entry 5. The units have to be renumbered along
    // with the record, or they would point past the new count.
    const std::size_t last = plan.KopplungenZahl;
    if (coupling != last) {
        for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
            if (TEinheit* e = plan.unit(u); e && e->Kopplung == last)
                e->Kopplung = static_cast<std::uint16_t>(coupling);
        plan.Kopplungen.swapElements(coupling, last);
    }
    plan.Kopplungen.reset(last);
    --plan.KopplungenZahl;
}

void RemoveUnusedCouplings(tdaten2& plan)
{
    // Runs downwards because a deletion moves the last coupling into the freed number. That
    // coupling has already been examined and kept, so it needs no second look; an upward loop
    // would step over it unchecked.
    for (std::size_t k = plan.KopplungenZahl; k >= 1; --k) {
        std::size_t count = 0;
        std::size_t single = 0;
        for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
            if (const TEinheit* e = plan.unit(u); e && e->Kopplung == k) {
                ++count;
                single = u;
            }
        if (count == 1)
            detachFromRing(plan, single);
        if (count < 2)
            DeleteCoupling(plan, k);
    }
}

std::uint16_t CompareUnitSettings(const tdaten2& plan, const TAuswahlMenge& units, const ProgramSettings& settings)
{
    std::vector<const TEinheit*> members;
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (IsSetMember(u, units))
            if (const TEinheit* e = plan.unit(u))
                members.push_back(e);
    if (members.empty())
        return 0;

    // Equality with the first member is enough for the plain settings: if all equal the first,
    // they equal each other. The first member is compared with itself too, which adds nothing.
    std::uint16_t result = 0;
    const TEinheit& first = *members.front();
    for (const TEinheit* e : members) {
        if (e->Wochenstunden != first.Wochenstunden)
            result |= SettingDifference::Wochenstunden;
        if (e->MinDoppelstunden != first.MinDoppelstunden)
            result |= SettingDifference::MinDoppelstunden;
        if (e->MaxDoppelstunden != first.MaxDoppelstunden)
            result |= SettingDifference::MaxDoppelstunden;
        // The bit with value 4 is left out of the comparison, so 5 and 1 count as equal.
        if ((e->Setzflags & ~4) != (first.Setzflags & ~4))
            result |= SettingDifference::Setzflags;
        if (e->Blockgroesse != first.Blockgroesse)
            result |= SettingDifference::Blockgroesse;
        if (e->Zeitvorgabe != first.Zeitvorgabe || e->ZeitvorgabeWert != first.ZeitvorgabeWert)
            result |= SettingDifference::Zeitvorgabe;
        // A unit without a condition raises no difference; both numbers must be set and unlike.
        if (e->Bedingung != 0 && first.Bedingung != 0 && e->Bedingung != first.Bedingung)
            result |= SettingDifference::Bedingung;
        if (e->PoolIgnorieren != first.PoolIgnorieren)
            result |= SettingDifference::PoolIgnorieren;
    }
    // These differences exist only between two units that share a teacher or class, so every pair
    // is tested. Comparing with the first member alone would miss a conflict between the second
    // and the third.
    for (std::size_t a = 0; a < members.size(); ++a)
        for (std::size_t b = a + 1; b < members.size(); ++b) {
            const TEinheit& x = *members[a];
            const TEinheit& y = *members[b];
            if (x.Lehrer == y.Lehrer && (x.Flags & 0x40) != (y.Flags & 0x40))
                result |= SettingDifference::TeacherDeputatFlag;
            if (x.Klasse == y.Klasse && (x.Flags & 0x20) != (y.Flags & 0x20))
                result |= SettingDifference::ClassDeputatFlag;
            if (!settings.ZweifachErlaubt && x.Lehrer == y.Lehrer && x.Klasse == y.Klasse)
                result |= SettingDifference::SameTeacherAndClass;
        }
    return result;
}

std::uint16_t CheckCouplingSettings(const tdaten2& plan, std::size_t coupling, bool show,
                                    const ProgramSettings& settings)
{
    if (coupling == 0 || coupling > plan.KopplungenZahl)
        return 0;
    const std::uint16_t result = CompareUnitSettings(plan, unitsOfCoupling(plan, coupling), settings);
    if (result != 0 && show) {
        std::string text = "Innerhalb der Kopplung        " + GetCouplingName(plan, coupling) + kCrLf +
                           "gibt es unterschiedliche Einstellungen f\xFCr:" + kCrLf + kCrLf;
        // Bits without a line in this table reach the caller only through the return value. The
        // literal for the block size is split because the "e" after the hex escape would otherwise
        // be read as another hex digit.
        const std::pair<std::uint16_t, const char*> lines[] = {
            {SettingDifference::MinDoppelstunden, " - die Mindestzahl an Doppelstunden"},
            {SettingDifference::MaxDoppelstunden, " - die Maximalzahl an Doppelstunden"},
            {SettingDifference::Setzflags, " - Doppelstundeneinstellungen"},
            {SettingDifference::Blockgroesse, " - die Blockgr\xF6\xDF" "en"},
            {SettingDifference::Zeitvorgabe, " - die Zeitvorgaben"},
        };
        for (const auto& [bit, line] : lines)
            if (result & bit)
                text += std::string(line) + kCrLf;
        text += std::string(kCrLf) + kCrLf + "Sie sollten diese Unterschiede beseitigen!";
        ShowPlainMessage(text);
    }
    return result;
}

bool CheckAllCouplingSettings(const tdaten2& plan, const ProgramSettings& settings)
{
    std::string names;
    std::size_t listed = 0;
    for (std::size_t k = 1; k <= plan.KopplungenZahl; ++k) {
        const std::uint16_t differences = CheckCouplingSettings(plan, k, false, settings);
        // A coupling whose only finding is the same teacher and class twice is not listed and does
        // not make the check fail.
        if ((differences & ~SettingDifference::SameTeacherAndClass) == 0)
            continue;
        ++listed;
        // The break comes before the 6th, 12th and every further sixth name, so the first row
        // holds five names and full later rows hold six.
        if (listed > 1)
            names += listed % 6 == 0 ? kCrLf : "    ";
        names += GetCouplingName(plan, k);
    }
    if (listed == 0)
        return true;
    // The text is split after the escape for the umlaut because the following "b" is a hex digit
    // and would be taken into it.
    ShowPlainMessage(std::string("Innerhalb folgender Kopplungen stimmen die Doppelstundeneigenschaften oder "
                                 "Zeitvorgaben nicht \xFC" "berein:") +
                     kCrLf + kCrLf + names + kCrLf + kCrLf +
                     "Korrigieren Sie bitte die unterschiedlichen Einstellungen bevor Sie die Kopplung bearbeiten!" +
                     kCrLf + kCrLf + kCrLf +
                     "Diesen Test k\xF6nnen Sie unter EXTRAS/EINSTELLUNGEN/LADEN u. SPEICHERN deaktivieren" + kCrLf);
    return false;
}

void BuildCouplingInfo(const tdaten2& plan, TKopplungsInfo& info)
{
    // Saved first, because the reset below clears the whole summary including the caller's input.
    // An invalid unit leaves everything else at zero.
    const std::uint16_t einheit = info.Einheit;
    info = TKopplungsInfo{};
    info.Einheit = einheit;
    const TEinheit* own = plan.unit(einheit);
    if (!own)
        return;

    std::size_t teachers = 0;
    std::size_t classes = 0;
    std::size_t groups = 0;
    std::size_t roomTeachers = 0;
    auto countRoomTeacher = [&](std::size_t teacher) {
        if (const TLehrer* l = plan.teacher(teacher); l && (l->Lehrerraum != 0 || l->Raumgruppe != 0))
            ++roomTeachers;
    };
    // Counts how many of the listed teachers' units use each group. Group 0 means none, and a new
    // group beyond the 40th is dropped.
    auto countGroup = [&](std::uint16_t group) {
        if (group == 0)
            return;
        for (std::size_t g = 1; g <= groups; ++g)
            if (info.Gruppen[g].Gruppe == group) {
                ++info.Gruppen[g].Anzahl;
                return;
            }
        if (groups < 40)
            info.Gruppen[++groups] = {group, 1};
    };
    // Fills the teacher arrays at one common index, so they have to be read together. There is no
    // bounds check here; the ring walk stops before a 41st teacher is added.
    auto addTeacher = [&](std::size_t unit, const TEinheit& e) {
        ++teachers;
        info.Lehrer[teachers] = e.Lehrer;
        info.LehrerEinheit[teachers] = static_cast<std::uint16_t>(unit);
        info.LehrerGruppe[teachers] = e.Fachraumgruppe;
        countRoomTeacher(e.Lehrer);
        countGroup(e.Fachraumgruppe);
    };
    auto addClass = [&](std::uint16_t klasse) {
        if (klasse == 0 || classes >= 80)
            return;
        const std::size_t known = std::min<std::size_t>(classes, 40);
        if (std::find(info.Klassen.begin() + 1, info.Klassen.begin() + 1 + known, klasse) !=
            info.Klassen.begin() + 1 + known)
            return;
        info.Klassen[++classes] = klasse;
    };

    addTeacher(einheit, *own);
    addClass(own->Klasse);

    bool overflow = false;
    ForEachRingUnit(plan, einheit, [&](std::size_t u) {
        // The walk starts with the unit itself, which was entered beforehand to take the first
        // places.
        if (u == einheit)
            return true;
        const TEinheit& e = *plan.unit(u);
        // A teacher met again is not entered twice, so the unit and room group on record are those
        // of the first unit found; a different group on a later unit of that teacher is not
        // counted. Its class is still added.
        const bool known =
            std::find(info.Lehrer.begin() + 1, info.Lehrer.begin() + 1 + teachers, e.Lehrer) !=
            info.Lehrer.begin() + 1 + teachers;
        if (!known) {
            if (teachers >= 40) {
                const TLehrer* l = plan.teacher(own->Lehrer);
                const tkla2* c = plan.schoolClass(own->Klasse);
                ShowWarning(std::string("Max. Zahl von Einheiten pro Kopplung") + kCrLf + "ist bei " +
                            (l ? l->Kuerzel.str() : std::string()) + " " + (c ? c->Kuerzel.str() : std::string()) +
                            " \xFC" "berschritten");
                overflow = true;
                return false;
            }
            addTeacher(u, e);
        }
        addClass(e.Klasse);
        return true;
    });

    // Zero teachers tells the caller that the ring was too large, and ComputeUnitPlacementWeight
    // then returns 0. The other counts keep what was gathered up to that point.
    info.Lehrerzahl = overflow ? 0 : static_cast<std::uint8_t>(teachers);
    info.Gruppenzahl = static_cast<std::uint8_t>(groups);
    info.Raumlehrerzahl = static_cast<std::uint8_t>(roomTeachers);
    // The arrays have one entry more than the lists need, 42 for 40 teachers and 82 for 80 classes
    // counting the unused entry 0, so the end mark fits behind a full list.
    info.Lehrer[teachers + 1] = 0;
    info.Klassen[classes + 1] = 0;
}

bool IsDoubleOnlyUnit(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    // Four weekly lessons with at most two doubles qualify; five lessons with two doubles do not,
    // as a single one is left over.
    return e && e->MaxDoppelstunden * 2 == e->Wochenstunden;
}

std::uint8_t ComputeUnitPlacementWeight(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    if (!e || !plan.teacher(e->Lehrer))
        return 0;
    TKopplungsInfo info;
    // Has to be set before the call, which takes the unit from the summary it fills.
    info.Einheit = static_cast<std::uint16_t>(unit);
    BuildCouplingInfo(plan, info);
    if (info.Lehrerzahl == 0)
        return 0;
    int classes = 0;
    while (classes < 40 && info.Klassen[classes + 1] != 0)
        ++classes;
    // One teacher, one class, no room group and four lessons give 10 + 10 + 4 - 20 = 4, or 7 when
    // the unit consists of doubles only. Three teachers, two classes, one room group and four
    // lessons give 20 + 30 + 5 + 4 - 20 = 39.
    int weight = (IsDoubleOnlyUnit(plan, unit) ? 3 : 0) + 10 * classes + 10 * info.Lehrerzahl +
                 5 * info.Gruppenzahl + e->Wochenstunden - 20;
    // Only the first four of a condition's six positions count, so a condition adds at most 20.
    if (const TBedingung* b = plan.condition(e->Bedingung))
        for (std::size_t pos = 1; pos <= 4; ++pos)
            if (b->Einheiten[pos] != 0)
                weight += 5;
    // Clamped before narrowing: one teacher without a class and two lessons gives -8, which would
    // wrap to 248 in a byte.
    return static_cast<std::uint8_t>(std::clamp(weight, 0, 255));
}

std::uint32_t GetCouplingColor(const tdaten2& plan, bool isCoupling, std::size_t number, bool useCouplingColour)
{
    if (isCoupling) {
        const TKopplung* c = number == 0 ? nullptr : plan.coupling(number);
        // A stored colour of 0 means that the coupling has none of its own, so the general
        // coupling colour is used.
        return useCouplingColour && c && c->Farbe != 0 ? c->Farbe : programState().pcKopplung;
    }
    const TEinheit* e = plan.unit(number);
    if (!e)
        return programState().pcKopplung;
    // Either of the two flag bits selects the supervision colour. It applies to uncoupled units,
    // and to coupled ones only while coupling colours are not asked for.
    const std::uint32_t colour = (e->Flags & 0x300) != 0 ? programState().Colors.pcPlBetreut : programState().pcKopplung;
    const std::uint16_t k = CouplingOfUnit(plan, number);
    if (!useCouplingColour || k == 0)
        return colour;
    const TKopplung* c = plan.coupling(k);
    // For a unit the program setting must allow coupling colours as well; the branch for a whole
    // coupling does not ask it.
    return programState().Settings.Kopplungsfarbe && c && c->Farbe != 0 ? c->Farbe : programState().pcKopplung;
}

void CollectCouplingClassGroups(const tdaten2& plan, std::size_t unit, int& classGroups, bool& hasSecondUnits,
                                bool& hasPlainUnits)
{
    // The results are reset before the first return, so an uncoupled unit reports no groups and
    // neither kind of unit.
    classGroups = 0;
    hasSecondUnits = false;
    hasPlainUnits = false;
    if (CouplingOfUnit(plan, unit) == 0)
        return;
    TAuswahlMenge classes;
    TAuswahlMenge secondTeachers;
    TAuswahlMenge plainTeachers;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        const TEinheit& e = *plan.unit(u);
        IncludeSetMember(e.Klasse, classes);
        if (e.Flags & 0x200) {
            IncludeSetMember(e.Lehrer, secondTeachers);
            hasSecondUnits = true;
        } else {
            IncludeSetMember(e.Lehrer, plainTeachers);
            hasPlainUnits = true;
        }
    });
    for (std::size_t c = 1; c <= plan.KlassenZahl; ++c) {
        if (!IsSetMember(c, classes))
            continue;
        // The lowest class left stands for its group, and the higher classes related to it are
        // struck out. With classes 3, 5 and 8, of which only 3 and 5 are related, 3 removes 5 and
        // 8 counts separately, giving two groups. Relation is tested against the standing class
        // only, not against those already struck out.
        ++classGroups;
        for (std::size_t d = c + 1; d <= plan.KlassenZahl; ++d)
            if (IsSetMember(d, classes) && AreClassesRelated(plan, c, d))
                ExcludeSetMember(d, classes);
    }
}

int GetCouplingKind(const tdaten2& plan, std::size_t unit)
{
    if (CouplingOfUnit(plan, unit) == 0)
        return 0;
    int groups = 0;
    bool second = false;
    bool plain = false;
    CollectCouplingClassGroups(plan, unit, groups, second, plain);
    if (groups == 1 && plain && !second)
        return 4;
    if (groups == 1 && plain && second)
        return 2;
    // Covers several class groups, a single group made up of second units only, and a ring without
    // any class.
    return 1;
}

} // namespace korva
