// The class pool record: free slots of one class, the pool units that can fill each, which
// slots must be filled or may stay free, the lunch window, forced slots and problems; and the
// class's choice of its most pressing free slot with the order of the units offered there.

#include "automatic/pool_engine.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/lesson_forms.h"
#include "plandata/plain_message.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/time_wishes.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva {

using slots::sameCoupling;

namespace {

// Positions in the slot lists count from 1, and the bounds are checked before each entry.
// SortUnitsAtSlot sizes its rating array by kListe, so no slot may list more units than this.
constexpr std::size_t kListe = 25;
constexpr std::size_t kBlockliste = 26;
constexpr std::size_t kMaxZwangsfolgen = 99;

// Gives the lowest two bits of the subject's flags, a level from 0 to 3. A missing unit or subject
// counts as 0, which cancels the terms that are multiplied by it.
int concentrationLevel(const tdaten2& plan, std::size_t unit)
{
    const TEinheit* e = plan.unit(unit);
    const TFach* f = e ? plan.subject(e->Fach) : nullptr;
    return f ? (f->Fachflags & 3) : 0;
}

} // namespace

// Plan and pool are held as plain pointers and must outlive the record. The record is not ready
// for use until Initialize has run.
TKlRec::TKlRec(Tpool& pool, tdaten2& plan, std::uint16_t klasse) : Plan(&plan), Pool(&pool), Klasse(klasse) {}

// Slots are numbered with the mornings of the whole week first and the afternoons after them, so
// one comparison is enough. The loops that start at MorgenSlotZahl + 1 depend on the same order.
bool TKlRec::IsMorningSlot(std::size_t slot) const { return slot >= 1 && slot <= Plan->MorgenSlotZahl; }
// If the flag is set, gaps are allowed in that half of the day, and no compulsory slots are
// derived from the position of the lessons there.
bool TKlRec::HasGapFlagV() const { return (Plan->Klassen[Klasse]->Klassenflags & ClassFlag::GapsMorning) != 0; }
bool TKlRec::HasGapFlagN() const { return (Plan->Klassen[Klasse]->Klassenflags & ClassFlag::GapsAfternoon) != 0; }

int TKlRec::lunchStart(std::size_t day) const
{
    // The pool's noon bound has priority. A bound of 0 means none, and the day's morning end is
    // used; lunchEnd then falls on the period after it.
    const std::uint8_t bound = Pool->Noon().lastMorning[day];
    return bound != 0 ? bound : Plan->Tage[day].Vormittagsende;
}

int TKlRec::lunchEnd(std::size_t day) const
{
    const std::uint8_t bound = Pool->Noon().firstAfternoon[day];
    return bound != 0 ? bound : Plan->Tage[day].Vormittagsende + 1;
}

void TKlRec::Initialize()
{
    Anzahl.fill(0);
    Blockanzahl.fill(0);
    Lehrerzahl.fill(0);
    Konflikte.fill(0);
    ClearSet(Einheiten);
    // This set also holds units without a pool record. ComputePossibilities sorts those out on
    // each run, so the set need not follow the pool's contents.
    for (std::size_t u = 1; u <= Plan->LeiteinheitenZahl; ++u)
        if (DoesRingContainClass(*Plan, Klasse, u))
            IncludeSetMember(u, Einheiten);
    // A class without target hours of its own is placed up to the hours it has once the pool
    // is placed: with a target of 0 the pool would keep every free period free and could never
    // complete the class.
    const tkla2& k = *Plan->Klassen[Klasse];
    Zieldeputat = k.Zieldeputat != 0 ? k.Zieldeputat : Pool->HoursAfterPool(Klasse);
    ComputeLunchWindow();
}

void TKlRec::ComputeLunchWindow()
{
    // The window runs from the start of lunch to its end plus the longest allowed break. With a
    // morning end of 6, no noon bounds and a maximum of 2, it covers periods 6 to 9. Periods that
    // have no slot are left out.
    ClearSet(Mittagsfenster);
    const int maxLunch = Plan->Klassen[Klasse]->MittagspauseMax;
    for (std::size_t d = 1; d <= Plan->TageZahl; ++d)
        for (int p = lunchStart(d); p <= lunchEnd(d) + maxLunch; ++p)
            if (p >= 1)
                if (const std::size_t s = Plan->slotAt(d, static_cast<std::size_t>(p)))
                    IncludeSetMember(s, Mittagsfenster);
}

void TKlRec::SetPossibleUnitAt(std::uint16_t unit, std::size_t slot, std::size_t position)
{
    // Out-of-range writes are ignored without notice. Anzahl is not changed here, and
    // GetPossibleUnitAt returns 0 for positions beyond that count, so a new entry becomes visible
    // only once the count includes it.
    if (slot >= 1 && slot <= kMaxSlots && position >= 1 && position <= kListe)
        Liste[slot][position] = unit;
}

std::uint16_t TKlRec::GetPossibleUnitAt(std::size_t slot, std::size_t position) const
{
    if (slot == 0 || slot > kMaxSlots || position == 0 || position > Anzahl[slot])
        return 0;
    return Liste[slot][position];
}

void TKlRec::SetPossibleTeacherAt(std::uint16_t teacher, std::size_t slot, std::size_t position)
{
    if (slot >= 1 && slot <= kMaxSlots && position >= 1 && position <= kListe)
        Lehrerliste[slot][position] = teacher;
}

void TKlRec::ComputePossibilities(bool showMessage, bool& problems)
{
    // Recomputes the whole record from the plan and the unit records, so these must be up to date.
    // The slots are read once for counts and candidate lists, then the compulsory and edge slots
    // follow from the counts. Problems, order and forced slots come last because they use all of
    // it.
    tdaten2& plan = *Plan;
    const tkla2& k = *plan.Klassen[Klasse];
    const int maxLunch = k.MittagspauseMax;
    Frei = FreiVorm = FreiNachm = 0;
    Pausenzahl = 0;
    Nachmittage = 0;
    Probleme.Anzahl = 0;
    // Rand starts with all edge slots and shrinks below to those that may really stay free. Mittag
    // is a working copy, so striking slots from it leaves Mittagsfenster intact for the next run.
    Rand = EdgeSlots();
    Mittag = Mittagsfenster;
    ClearSet(Leer);
    FreiVormTag.fill(0);
    FreiNachmTag.fill(0);
    Verplant.fill(0);
    FuellbarVorm.fill(0);
    FuellbarNachm.fill(0);
    PflichtAmTag.fill(0);
    LetzteVorm.fill(0);
    ErsteNachm.fill(0);
    Spaet.fill(0);
    LangerTag.fill(0);
    Mittag1.fill(0);
    Mittag2.fill(0);
    Anzahl.fill(0);
    Blockanzahl.fill(0);
    Lehrerzahl.fill(0);
    // The target less the hours already placed: 30 and 27 leave 3. Comparing this with Frei
    // decides below whether any slot may stay empty.
    ZuSetzen = Zieldeputat - std::int32_t{k.VerplanteStunden};
    RecountClassAfternoons(plan, Klasse);

    // The class's units that have a record, once, instead of a scan of every unit per slot.
    std::array<TUeRec*, kMaxEinheiten + 1>& units = Pool->m_klassenEinheitenPuffer;
    // The buffer belongs to the pool and is filled anew by the next class record that computes.
    // Its entries are valid only within this run, from 1 to unitCount.
    std::size_t unitCount = 0;
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u)
        if (IsSetMember(u, Einheiten))
            if (TUeRec* r = Pool->UnitRecord(u))
                units[++unitCount] = r;

    TAuswahlMenge countedToday;
    std::size_t previousDay = 0;
    std::array<std::uint8_t, 7> afternoonSeen{};
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        const std::size_t d = plan.SlotTag[s];
        const int p = plan.SlotStunde[s];
        // A unit can be possible in many slots of a day but can fill only a limited number of
        // periods. The set lets it add its capacity once per run of slots of the same day, not
        // once per slot.
        if (s == 1 || d != previousDay)
            ClearSet(countedToday);
        previousDay = d;
        const int lastMorning = plan.Tage[d].Vormittagsende;
        const std::int16_t c = k.Plan[s];
        // An afternoon slot counts as free only if the class may use that afternoon. Otherwise it
        // is not counted and gets no candidates, although its plan entry is 0.
        if (c == 0 && (IsMorningSlot(s) || ClassMayUseAfternoon(plan, Klasse, d))) {
            if (IsMorningSlot(s))
                ++FreiVormTag[d];
            else
                ++FreiNachmTag[d];
            ++Frei;
            // The weekly totals are split by the day's own morning end, the daily counts above by
            // the slot number.
            if (p > lastMorning)
                ++FreiNachm;
            else
                ++FreiVorm;
            for (std::size_t i = 1; i <= unitCount; ++i) {
                const TUeRec& r = *units[i];
                const std::uint16_t u = r.Einheit;
                const int block = r.BlockSize();
                if (r.Raster[d][static_cast<std::size_t>(p)] != 0) {
                    // A slot lists at most 25 units; further ones are not offered there.
                    if (Anzahl[s] < kListe) {
                        ++Anzahl[s];
                        Liste[s][Anzahl[s]] = u;
                    }
                    // Capacity is the smaller of the possible placements and the daily maximum,
                    // times the block length. Three possibilities, one block per day and blocks of
                    // 2 give 2 periods, not 6.
                    if (!IsSetMember(u, countedToday)) {
                        if (r.MoeglichVorm[d] > 0 && IsMorningSlot(s))
                            FuellbarVorm[d] = static_cast<std::uint16_t>(
                                FuellbarVorm[d] + std::min(int{r.MoeglichVorm[d]}, r.MaxPerDay()) * block);
                        if (r.MoeglichNachm[d] > 0 && !IsMorningSlot(s))
                            FuellbarNachm[d] = static_cast<std::uint16_t>(
                                FuellbarNachm[d] + std::min(int{r.MoeglichNachm[d]}, r.MaxPerDay()) * block);
                        IncludeSetMember(u, countedToday);
                    }
                } else if (block > 1) {
                    // The unit cannot start here, but a block begun up to block - 1 periods
                    // earlier would cover this slot. For a block of 2 in period 4 only period 3 is
                    // tried. The break keeps the unit from being entered twice.
                    for (int j = 1; j < block && j < p; ++j) {
                        const std::size_t t = plan.slotAt(d, static_cast<std::size_t>(p - j));
                        if (t && r.IsSlotPossible(t)) {
                            if (Blockanzahl[s] < kBlockliste) {
                                ++Blockanzahl[s];
                                Blockliste[s][Blockanzahl[s]] = u;
                            }
                            break;
                        }
                    }
                }
            }
            // Mittag1 counts periods that are or could still become part of the lunch break, so
            // free ones are included. Mittag2 counts only those that are already breaks or
            // blocked.
            if (lunchStart(d) <= p && p < lunchEnd(d) + maxLunch)
                ++Mittag1[d];
        } else if (c > 0) {
            ++Verplant[d];
            // afternoonSeen makes an afternoon count once, however many lessons it holds.
            if (!IsMorningSlot(s) && !afternoonSeen[d]) {
                afternoonSeen[d] = 1;
                ++Nachmittage;
            }
            // LetzteVorm and ErsteNachm frame the day's gap between morning and afternoon. Both
            // are 0 if there is no such lesson, so the minimum needs the special case for the
            // first hit.
            if (p <= lastMorning)
                LetzteVorm[d] = static_cast<std::uint8_t>(std::max<int>(LetzteVorm[d], p));
            else
                ErsteNachm[d] = static_cast<std::uint8_t>(ErsteNachm[d] == 0 ? p : std::min<int>(ErsteNachm[d], p));
            // A lesson from the end of lunch onwards makes the lunch test in CheckProblems apply
            // to this day.
            if (p >= lunchEnd(d))
                Spaet[d] = 1;
        } else if (c == -2) {
            ++Pausenzahl;
            ++Mittag1[d];
            ++Mittag2[d];
        } else if (c == -13) {
            ++Mittag1[d];
            ++Mittag2[d];
            if (IsMorningSlot(s))
                ++Pausenzahl;
        } else if (c == -1 && IsSetMember(s, Mittag)) {
            ++Mittag1[d];
            ++Mittag2[d];
        }
    }

    ClearSet(Moeglich);
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (Anzahl[s] != 0)
            IncludeSetMember(s, Moeglich);

    ClearSet(Pflichtmenge);
    Pflichtzahl = 0;
    // With more free slots than hours to place, only slots whose emptiness would cause a gap are
    // compulsory. Otherwise every free slot is needed, and the else branch takes them all.
    if (Frei > ZuSetzen) {
        for (std::size_t d = 1; d <= plan.TageZahl; ++d) {
            const int lastMorning = plan.Tage[d].Vormittagsende;
            // m is the number of periods this day may lose at its end. With a morning end of 6, a
            // surplus of 3 and RandProTag 2, m is 2 and periods 1 to 4 are compulsory. If a lesson
            // already lies in period 5, the limit moves up to 5.
            const int m = std::min<int>(Frei - ZuSetzen, RandProTag);
            const int last = std::max<int>(LetzteVorm[d], lastMorning - m);
            if (!HasGapFlagV()) {
                for (int p = 1; p <= last; ++p) {
                    const std::size_t t = plan.slotAt(d, static_cast<std::size_t>(p));
                    if (!t)
                        continue;
                    ExcludeSetMember(t, Rand);
                    if (k.Plan[t] == 0) {
                        IncludeSetMember(t, Pflichtmenge);
                        ++Pflichtzahl;
                    }
                }
                // An afternoon lesson means the morning cannot end early: the free periods up to
                // the start of lunch would become a gap, so they turn compulsory as well.
                if (ErsteNachm[d] != 0)
                    for (int p = last + 1; p <= std::min(lastMorning, lunchStart(d) - 1); ++p) {
                        const std::size_t t = plan.slotAt(d, static_cast<std::size_t>(p));
                        if (t && k.Plan[t] == 0) {
                            ExcludeSetMember(t, Rand);
                            ExcludeSetMember(t, Mittag);
                            IncludeSetMember(t, Pflichtmenge);
                        }
                    }
            }
            // Free periods after the longest possible break and before the first afternoon lesson
            // would be a gap. With lunch ending at 7, a maximum of 2 and a first lesson in period
            // 10, this is period 9. Without an afternoon lesson ErsteNachm is 0 and the condition
            // fails.
            if (!HasGapFlagN() && lunchEnd(d) + maxLunch - 1 < ErsteNachm[d])
                for (int p = lunchEnd(d) + maxLunch; p <= ErsteNachm[d] - 1; ++p) {
                    const std::size_t t = plan.slotAt(d, static_cast<std::size_t>(p));
                    if (t && k.Plan[t] == 0) {
                        IncludeSetMember(t, Pflichtmenge);
                        ExcludeSetMember(t, Mittag);
                    }
                }
        }
    } else {
        FillSet(Pflichtmenge);
        Pflichtzahl = Frei;
    }

    // The filled set of the else branch also contains afternoon slots that are blocked or not open
    // to the class, and these are taken out here. The next loop then makes sure that no slot is
    // both an edge slot and compulsory.
    for (std::size_t t = plan.MorgenSlotZahl + 1; t <= plan.SlotZahl; ++t)
        if (k.Plan[t] < 0 || (k.Plan[t] == 0 && !ClassMayUseAfternoon(plan, Klasse, plan.SlotTag[t])))
            ExcludeSetMember(t, Pflichtmenge);
    for (std::size_t t = 1; t <= plan.SlotZahl; ++t)
        if (k.Plan[t] < 0 || IsSetMember(t, Pflichtmenge))
            ExcludeSetMember(t, Rand);

    // Adds up the periods the units must have on each day, including days reserved by
    // ApplyDayConditions. A sum equal to the free slots of the day means that none can be spared.
    for (std::size_t i = 1; i <= unitCount; ++i)
        for (std::size_t d = 1; d <= plan.TageZahl; ++d)
            PflichtAmTag[d] = static_cast<std::uint8_t>(PflichtAmTag[d] + units[i]->Pflicht[d]);

    if (Frei >= ZuSetzen) {
        // Ueberschuss is the number of free morning slots beyond the need: 8 free and 5 to place
        // give 3. A class with morning gaps keeps 0, which turns off the edge checks based on it.
        Ueberschuss = 0;
        if (!HasGapFlagV()) {
            if (FreiVorm >= ZuSetzen)
                Ueberschuss = static_cast<std::uint8_t>(FreiVorm - ZuSetzen);
            Randbudget = static_cast<std::uint8_t>(
                std::min<int>(static_cast<int>(CountSetMembers(Rand, 1, plan.MorgenSlotZahl)), Frei - ZuSetzen));
        } else {
            Randbudget = static_cast<std::uint8_t>(std::max(0, ZuSetzen - FreiNachm));
        }
    } else if (showMessage) {
        ShowPlainMessage("Klasse " + std::string(k.Kuerzel) + "\rIm Plan ist zu wenig Platz f\xFCr das Klassendeputat\r" +
                         "freie Stunden: " + std::to_string(Frei) + "   noch zu setzen: " + std::to_string(ZuSetzen) +
                         "\rSperrzeiten der Klasse lockern oder die Stundenzahl ihrer Einheiten verringern.");
    }

    // The order matters. Long days need the compulsory slots, the rating needs the long days, and
    // FindForcedSlots must come last because it moves units to the head of a list, which a later
    // sort would undo.
    MarkLongDays();
    CollectTeachers();
    bool found = false;
    CheckProblems(false, found);
    // The caller's flag is only ever raised, so one variable can collect the result of many
    // records.
    problems = problems || found;
    SortAllSlots();
    FindForcedSlots();
}

void TKlRec::MarkLongDays()
{
    const tdaten2& plan = *Plan;
    for (std::size_t t = plan.MorgenSlotZahl + 1; t <= plan.SlotZahl; ++t) {
        const std::size_t d = plan.SlotTag[t];
        const int p = plan.SlotStunde[t];
        // A compulsory afternoon slot can make the day long before any afternoon lesson is placed,
        // because that slot will have to be filled.
        const bool afternoonLesson = ErsteNachm[d] != 0;
        if ((IsSetMember(t, Pflichtmenge) && (!afternoonLesson || p < Pool->Rules().LangerNachmittag)) ||
            (afternoonLesson && p >= Pool->Rules().LangerNachmittag))
            LangerTag[d] = 1;
    }
}

void TKlRec::CollectTeachers()
{
    const tdaten2& plan = *Plan;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        // Collects the distinct teachers of the units that can start in the slot, taking the
        // teacher of the listed unit only. RateFreeSlot raises the rating when just one remains,
        // as everything then depends on that teacher.
        Lehrerzahl[s] = 0;
        for (std::size_t i = 1; i <= Anzahl[s]; ++i) {
            const std::uint16_t teacher = plan.unit(Liste[s][i])->Lehrer;
            bool known = false;
            for (std::size_t j = 1; j <= Lehrerzahl[s] && !known; ++j)
                known = Lehrerliste[s][j] == teacher;
            if (!known && Lehrerzahl[s] < kListe)
                Lehrerliste[s][++Lehrerzahl[s]] = teacher;
        }
    }
}

void TKlRec::FindForcedSlots()
{
    const tdaten2& plan = *Plan;
    const tkla2& k = *plan.Klassen[Klasse];
    // A slot is forced if it must be filled and has a single candidate left. Slots that are
    // allowed to stay empty, or are needed to reach the minimum lunch break, are never forced by
    // this test. The second half of the loop picks edge slots that are to remain free.
    ClearSet(Zwang);
    ClearSet(Freibleiben);
    ClearSet(Weitere);
    Freibleibzahl = 0;
    WeitereZaehler = 0;
    int kept = 0;
    const std::size_t edgeCount = CountSetMembers(Rand, 1, kMaxSlots);
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        const std::size_t d = plan.SlotTag[s];
        const int p = plan.SlotStunde[s];
        const bool morning = IsMorningSlot(s);
        const bool neededForLunch = IsSetMember(s, Mittagsfenster) && Mittag1[d] < k.MittagspauseMin;
        bool mustFill = false;
        // Nothing must be filled where the class may have gaps. Elsewhere a morning period, a
        // compulsory slot or a plan without any spare slot demands a lesson.
        if (!(morning ? HasGapFlagV() : HasGapFlagN()))
            mustFill = plan.Stundenart[d][static_cast<std::size_t>(p)] == kStundenartVormittag || ZuSetzen == Frei ||
                       IsSetMember(s, Pflichtmenge);
        if (Anzahl[s] + Blockanzahl[s] == 1 && !IsSetMember(s, Rand) && !neededForLunch && mustFill) {
            if (Anzahl[s] == 1) {
                IncludeSetMember(s, Zwang);
            } else {
                bool done = false;
                // The only candidate is a block that starts earlier, so its start is looked for. A
                // unit listed in period i reaches p if i + block - 1 is at least p: from period 3
                // a block of 2 reaches 4. It is moved to the head of that slot's list and the
                // others move back by one.
                for (int i = 1; i < p && !done; ++i) {
                    const std::size_t t = plan.slotAt(d, static_cast<std::size_t>(i));
                    if (!t)
                        continue;
                    for (std::size_t pos = 1; pos <= Anzahl[t]; ++pos) {
                        const std::uint16_t u = Liste[t][pos];
                        const TUeRec* r = Pool->UnitRecord(u);
                        if (!r || i + r->BlockSize() - 1 < p)
                            continue;
                        if (pos >= 2) {
                            for (std::size_t q = pos; q > 1; --q)
                                Liste[t][q] = Liste[t][q - 1];
                            Liste[t][1] = u;
                            IncludeSetMember(t, Zwang);
                        }
                        done = true;
                        break;
                    }
                }
            }
        }
        // An edge slot is kept free if no unit fits there, or if there are exactly as many edge
        // slots as surplus hours, so that none can be given up. Breaks already set count towards
        // the surplus.
        if (Ueberschuss != 0 && k.Plan[s] == 0 && (Anzahl[s] + Blockanzahl[s] == 0 || edgeCount == Ueberschuss) &&
            IsSetMember(s, Rand) && Pausenzahl + kept < Ueberschuss) {
            // If this period stays empty, the later edge periods of the morning are kept free with
            // it, as a lesson after it would create a gap.
            for (int q = p; q <= plan.Tage[d].Vormittagsende; ++q) {
                const std::size_t t = plan.slotAt(d, static_cast<std::size_t>(q));
                if (t && IsSetMember(t, Rand) && !IsSetMember(t, Freibleiben)) {
                    IncludeSetMember(t, Freibleiben);
                    ++kept;
                    ++Freibleibzahl;
                }
            }
        }
    }
}

void TKlRec::CheckProblems(bool stopAtFirst, bool& found)
{
    const tdaten2& plan = *Plan;
    const tkla2& k = *plan.Klassen[Klasse];
    Probleme.Anzahl = 0;
    found = false;
    // The lambda returns stopAtFirst, so each "condition && add(...)" leaves the method only in
    // that mode. Otherwise the entry is recorded and the checks go on.
    const auto add = [&](int kind, std::size_t place, int v1, int v2) {
        Pool->AddPoolProblemEntry(Probleme, kind, 0, Klasse, place, v1, v2);
        found = true;
        return stopAtFirst;
    };
    // These edge counts are renewed here before the tests and also serve other methods:
    // FindBestFreeSlot reads Randzahl. They hold even if the method leaves at the first problem.
    Randzahl = static_cast<std::uint8_t>(CountSetMembers(Rand, 1, kMaxSlots));
    RandAmTag.fill(0);
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s)
        if (IsSetMember(s, Rand))
            ++RandAmTag[plan.SlotTag[s]];
    if (Randzahl < Ueberschuss && add(14, Ueberschuss, Randzahl, 0))
        return;
    for (std::size_t s = 1; s <= plan.SlotZahl; ++s) {
        // Only free slots that no unit can start in or reach are examined from here on.
        if (k.Plan[s] != 0 || Anzahl[s] + Blockanzahl[s] != 0)
            continue;
        const std::size_t d = plan.SlotTag[s];
        const bool morning = IsMorningSlot(s);
        const bool compulsory = IsSetMember(s, Pflichtmenge);
        bool freeOk = !morning && !compulsory;
        if (IsSetMember(s, Rand) || (morning && HasGapFlagV()))
            freeOk = true;
        // An edge slot may stay empty, but not if a morning lesson follows it on the same day,
        // because it would then be a gap.
        if (!HasGapFlagV() && (!freeOk || plan.SlotStunde[s] < LetzteVorm[d]) && add(13, s, 0, 0))
            return;
        if (!morning && !HasGapFlagN() && !IsSetMember(s, Mittag) && compulsory && add(13, s, 0, 0))
            return;
    }
    // The morning's free slots must be covered by what the units can fill plus the slots allowed
    // to stay empty. With 6 free, 4 fillable and 1 edge slot, 5 is less than 6 and the day is
    // reported.
    for (std::size_t d = 1; d <= plan.TageZahl; ++d)
        if (FuellbarVorm[d] + RandAmTag[d] < FreiVormTag[d] && add(12, d, FuellbarVorm[d], FreiVormTag[d]))
            return;
    for (std::size_t d = 1; d <= plan.TageZahl; ++d)
        if (FreiVormTag[d] + FreiNachmTag[d] < PflichtAmTag[d] &&
            add(19, d, PflichtAmTag[d], FreiVormTag[d] + FreiNachmTag[d]))
            return;
    // Only days with a lesson after lunch need a break, and the test runs only if the rules ask
    // for it.
    if (Pool->Rules().Mittagstest)
        for (std::size_t d = 1; d <= plan.TageZahl; ++d)
            if (Spaet[d] && Mittag1[d] < k.MittagspauseMin && add(20, d, 0, 0))
                return;
}

// --- slot choice and unit order ---

bool TKlRec::FindBestFreeSlot(std::uint8_t& slot, std::int32_t& value)
{
    // Looks for the free slot with the highest rating that has a candidate. If nothing is left to
    // place or no slot qualifies, the result is false with slot 0. The ratings go by the first
    // unit of each list, so the lists must be sorted.
    const tdaten2& plan = *Plan;
    slot = 0;
    value = 0;
    if (ZuSetzen < 1)
        return false;
    const int spare = std::max(0, Frei - Pausenzahl - Zieldeputat);
    const bool edgeCheck = spare >= 1 && !HasGapFlagV();
    std::int32_t best = 0;
    for (std::size_t i = 1; i <= plan.SlotZahl; ++i) {
        if (plan.Klassen[Klasse]->Plan[i] != 0 || Anzahl[i] == 0)
            continue;
        if (edgeCheck) {
            const std::uint16_t u = GetPossibleUnitAt(i, 1);
            int b = 0;
            if (u == 0) {
                ShowPlainMessage("Programmfehler A2");
            } else {
                const std::size_t d = plan.SlotTag[i];
                const int last = plan.SlotStunde[i] + GetUnitBlockSize(plan, u) - 1;
                // Counts the edge slots that the first unit would use up, including those before
                // it, which would turn into gaps. With a limit of 5, a single lesson in period 6
                // costs periods 5 and 6 if both are edge slots. With 3 edge slots, no breaks and a
                // surplus of 2, only 1 would remain, so the slot is passed over.
                for (int q = Pool->Rules().Kernstundengrenze; q <= last; ++q) {
                    const std::size_t t = plan.slotAt(d, static_cast<std::size_t>(std::max(q, 1)));
                    if (t && IsSetMember(t, Rand))
                        ++b;
                }
            }
            if (Randzahl + Pausenzahl - b < Ueberschuss)
                continue;
        }
        const std::int32_t v = RateFreeSlot(i) + Konflikte[i] / 5;
        const auto late = [&](std::size_t s) { return plan.SlotStunde[s] == 5 || plan.SlotStunde[s] == 6; };
        // On equal ratings the slot found first stays, except that a fifth or sixth period outside
        // the edge replaces a slot in another period.
        if (slot == 0 || v > best || (v == best && !IsSetMember(i, Rand) && late(i) && !late(slot))) {
            slot = static_cast<std::uint8_t>(i);
            best = v;
        }
    }
    value = best;
    return slot != 0;
}

std::int32_t TKlRec::RateFreeSlot(std::size_t a)
{
    // The slot is rated through the unit at the head of its list. Without a candidate or record it
    // gets -10000, far below the usual sums.
    const tdaten2& plan = *Plan;
    const int n = Anzahl[a];
    if (n == 0)
        return -10000;
    const int c = Blockanzahl[a];
    const std::size_t d = plan.SlotTag[a];
    const int p = plan.SlotStunde[a];
    const std::uint16_t u = Liste[a][1];
    const TUeRec* R = Pool->UnitRecord(u);
    if (!R)
        return -10000;
    const int block = R->BlockSize();
    const bool compulsory = IsSetMember(a, Pflichtmenge);
    std::int32_t v = 0;
    if (compulsory)
        v = Pflichtzahl < ZuSetzen ? Pool->Rules().RP_Zeit_Pflicht2 : Pool->Rules().RP_Zeit_Pflicht1;
    else if (IsMorningSlot(a))
        v = Pool->Rules().RP_vormbonus;
    if (Verplant[d] > 7)
        v -= 10;
    // e is the number of blocks the unit could lose and still be placed in full. With 4 possible
    // periods, 2 open hours and blocks of 2, e is 1 and adds 5 below; e = 0 adds 10, and a
    // shortage adds more.
    const std::int32_t e = (std::int32_t{R->MoeglicheStunden} - R->OffeneStunden) / block;
    const std::int32_t g = R->Bew[a].Wert[bew::Zwangsfolgen];
    std::int32_t h = 0;
    if (Pool->Rules().mitlbew || Pool->Rules().mitvbew) {
        const std::int32_t l = R->Bew[a].Wert[bew::Gesamt];
        // h is the lead of the first unit over the second in the overall rating. A clear favourite
        // raises the slot; with no second unit it stays 0.
        const TUeRec* second = n > 1 ? Pool->UnitRecord(Liste[a][2]) : nullptr;
        h = second ? l - second->Bew[a].Wert[bew::Gesamt] : 0;
        v += l;
    }
    if (compulsory) {
        if (h > 3)
            v += (h - 3) * Pool->Rules().RP_bewdiff;
        if (e < 2)
            v += 10 - 5 * e;
        // Few candidates make a compulsory slot pressing: one adds 25, two add 15, three add 5.
        // Candidates that merely reach in from an earlier block each take 5 off again.
        if (n + c < 4)
            v += 35 - 10 * (n + c);
        v -= 5 * c;
        if (Lehrerzahl[a] == 1)
            v += Pool->Rules().RP_LZahl;
    }
    if (block > 1)
        v += Pool->Rules().RP_doppel;
    const std::uint16_t marks = GetCouplingLessonFormMarks(plan, u, a);
    // The two marks are tested separately, so a slot that carries both counts the wish for doubles
    // three times.
    if (marks & kFormDoppelKlein)
        v += R->Bew[a].Wert[bew::Doppelwunsch];
    if (marks & kFormDoppel)
        v += 2 * R->Bew[a].Wert[bew::Doppelwunsch];
    const TEinheit& eu = *plan.unit(u);
    const TFach* subject = plan.subject(eu.Fach);
    if (LangerTag[d] && R->Raster[d][static_cast<std::size_t>(p)] > 1 &&
        (p < 5 || !subject || (subject->Fachflags & 7) == 0))
        v += 12;
    // If the unit's class has as many compulsory periods on this day as free slots, none of them
    // can be wasted, and the slot gains weight.
    if (IsSetMember(eu.Klasse, Pool->m_gewaehlteKlassen))
        if (const TKlRec* own = Pool->ClassRecord(eu.Klasse))
            if (own->FreiVormTag[d] + own->FreiNachmTag[d] == own->PflichtAmTag[d])
                v += Pool->Rules().RP_Pflichtue;
    if (p == 5)
        v += Pool->Rules().RP_Stunde5;
    if (p == 6 && !IsSetMember(a, Rand))
        v += Pool->Rules().RP_Stunde6;
    const std::int32_t w = GetEffectiveTimeWish(plan, 1, eu.Klasse, static_cast<std::size_t>(p), d);
    // The cube keeps the sign and makes strong wishes dominate: 1 stays 1, 3 becomes 27 and -3
    // becomes -27. g is the count of forced consequences stored by the last sort, so each costs 3.
    v += w * w * w - 3 * g;
    if (Pool->m_gewaehlteKlassenZahl > 1 && !IsSetMember(a, Rand))
        v += Pool->m_slotKlassenBelegt[a] * Pool->Rules().RP_kp_verplant;
    return v;
}

void TKlRec::SortAllSlots()
{
    // Forced slots are passed over because their first unit was set on purpose.
    for (std::size_t s = 1; s <= Plan->SlotZahl; ++s)
        if (Plan->Klassen[Klasse]->Plan[s] == 0 && !IsSetMember(s, Zwang))
            SortUnitsAtSlot(s);
}

void TKlRec::SortUnitsAtSlot(std::size_t s)
{
    tdaten2& plan = *Plan;
    const std::size_t n = Anzahl[s];
    if (n <= 1)
        return;
    std::array<std::int32_t, kListe + 1> rating{};
    for (std::size_t i = 1; i <= n; ++i) {
        // The array runs parallel to the list, and a unit without a record keeps rating 0. All
        // ratings are finished before anything is swapped, since RateUnitAtSlot finds its unit by
        // position.
        const std::uint16_t v = Liste[s][i];
        TUeRec* R = Pool->UnitRecord(v);
        if (!R)
            continue;
        const TEinheit& e = *plan.unit(v);
        // A unit that still owes doubles gets 15 for a slot next to one of its lessons. The value
        // must be stored before the rating, which adds it at its end.
        if (e.MinDoppelstunden > 0 && R->BlockSize() == 1 && e.Verplant > 0 && R->MehrfachTage < e.MinDoppelstunden)
            R->Bew[s].Wert[bew::Doppelergaenzung] = IsUnitPlacedNextTo(plan, s, v) ? 15 : 0;
        rating[i] = RateUnitAtSlot(s, i);
        if (R->Poolmarke == 2)
            R->Bew[s].Wert[bew::Klassenfolge] = rating[i];
    }
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = i + 1; j <= n; ++j)
            if (rating[i] < rating[j] || (rating[i] == rating[j] && s % 2 == 0)) {
                std::swap(rating[i], rating[j]);
                std::swap(Liste[s][i], Liste[s][j]);
            }
}

std::int32_t TKlRec::RateUnitAtSlot(std::size_t s, std::size_t position)
{
    tdaten2& plan = *Plan;
    const std::uint16_t u = Liste[s][position];
    TUeRec* R = Pool->UnitRecord(u);
    if (!R)
        return 0;
    const TEinheit& e = *plan.unit(u);
    const std::size_t d = plan.SlotTag[s];
    const int p = plan.SlotStunde[s];
    const int lv = concentrationLevel(plan, u);
    const int block = R->BlockSize();
    const TUeBewertung& b = R->Bew[s];
    const bool tightDay = FreiVormTag[d] + FreiNachmTag[d] == PflichtAmTag[d];

    // The result is also stored in the unit's record, so it holds the value for the slot rated
    // last.
    R->Verdraengung = R->RateDisplacement(s);
    std::int32_t urgency = R->Dringlichkeit;
    // A unit that has better places on this day is less pressing here. An urgency of 12 with 6
    // possible periods in blocks of 2 falls to 4, as three blocks are more than two; otherwise a
    // place beyond the third halves it.
    if (R->BesterSlot[d] != s) {
        if (R->PossibilitiesOnDay(d) / block > 2)
            urgency /= 3;
        else if (R->FindSlotIndex(s) > 3)
            urgency /= 2;
    }
    // The divisors come from the rules and are raised to at least 1, so a setting of 0 cannot
    // cause a division by zero.
    std::int32_t v = urgency * Pool->Rules().dring_faktor + R->Gewicht / 5 - R->Verdraengung * Pool->Rules().verdr_faktor +
                     b.Wert[bew::Lehrerplan] / std::max<std::int32_t>(1, Pool->Rules().Lbew_divisor) +
                     b.Wert[bew::Verteilung] + b.Wert[bew::Fachfolge] * Pool->Rules().Fachfolge_faktor + block * 3;
    if (e.Wochenstunden > 2 && e.Verplant > 0 && R->Raster[0][static_cast<std::size_t>(p)] == 0)
        v += 4;
    if (b.Wert[bew::Lehrerplan] > 0)
        v += R->LehrerTerm * Pool->Rules().dring_faktor;
    v -= Pool->RateClassDay(e.Klasse, d, u) / 100;
    // The unit needs this day. On a day without spare slots that need counts in full, and its
    // earliest slot gets a bonus that grows with the concentration level: with the period flag and
    // level 2, (1 + 1 + 2) * 3 gives 12.
    if (R->Pflicht[d] > 0) {
        if (tightDay)
            v += R->Pflicht[d] * Pool->Rules().Tagmuss_faktor;
        if (R->FruehesterSlot[d] == s)
            v += (((R->PeriodenFlags & 6) != 0 ? 1 : 0) + 1 + lv) * 3;
    }
    // The masked flags serve as a number here, 0, 2, 4 or 6, so the deduction grows with them.
    // Level 0 makes it vanish.
    if (p > 4 && !HasNoConcentrationDemand(plan, u) && R->FruehesterSlot[d] != s)
        v -= (R->PeriodenFlags & 6) * Pool->Rules().Stunde6_faktor * lv;
    if (LangerTag[d] && (R->Raster[d][static_cast<std::size_t>(p)] > 1 || block > 1))
        v += 15;
    v += b.Wert[bew::Doppelwunsch] + R->Wunsch[s][0] / std::max<std::int32_t>(1, Pool->Rules().divZWunsch);
    std::uint16_t count = 0;
    // Runs silently and fills count. A total of 8 from 2 forced placements changes the rating by 4
    // - 10 = -6. The count is kept in the record, where RateFreeSlot reads it.
    const std::int32_t total = RateForcedConsequences(s, position, false, count, 0);
    R->Bew[s].Wert[bew::Zwangsfolgen] = count;
    v += total / 2 - 5 * count;
    const std::uint16_t marks = GetCouplingLessonFormMarks(plan, u, s);
    if (marks & kFormEinzelKlein) {
        if (block >= 2 || IsUnitPlacedNextTo(plan, s, u))
            v -= 10;
    } else if ((marks & kFormDoppelKlein) && e.MaxDoppelstunden == 0) {
        v -= 10;
    }
    v += b.Wert[bew::Doppelergaenzung];
    return v;
}

std::int32_t TKlRec::RateForcedConsequences(std::size_t s, std::size_t position, bool show, std::uint16_t& count,
                                            std::uint16_t unit, std::vector<TZwangseintrag>* entries)
{
    // Lists the placements that would become inevitable if the unit were put into slot s, and
    // returns the sum of their ratings. Position 0 means that the unit is given directly. Without
    // a list from the caller the pool's shared one is used, which holds only the latest call.
    const tdaten2& plan = *Plan;
    std::vector<TZwangseintrag>& list = entries ? *entries : Pool->m_zwangsfolgen;
    list.clear();
    count = 0;
    const std::uint16_t u = position != 0 ? GetPossibleUnitAt(s, position) : unit;
    const TUeRec* R = Pool->UnitRecord(u);
    if (!R)
        return 0;
    const TEinheit& e = *plan.unit(u);
    const std::size_t d = plan.SlotTag[s];
    const int p = plan.SlotStunde[s];
    // The same slot with the same coupling is entered once, whichever rule finds it first, and the
    // list stops growing at 99 entries.
    const auto add = [&](std::size_t slot, std::uint16_t unitAt, std::uint8_t type) {
        if (list.size() >= kMaxZwangsfolgen)
            return;
        for (const TZwangseintrag& z : list)
            if (z.Slot == slot && sameCoupling(plan, z.Einheit, unitAt))
                return;
        list.push_back(TZwangseintrag{Klasse, static_cast<std::uint8_t>(slot), unitAt, type});
    };
    // Meant for slots with exactly two candidates: once u is no longer available there, the other
    // one has to take the slot. The result is 0 if both belong to u's coupling.
    const auto otherOfTwo = [&](std::size_t t) -> std::uint16_t {
        for (std::size_t i = 1; i <= 2; ++i)
            if (Liste[t][i] != 0 && !sameCoupling(plan, Liste[t][i], u))
                return Liste[t][i];
        return 0;
    };
    // Type 3: after this placement the unit cannot come again on the same day, so it drops out of
    // the day's other slots. Where it was one of two candidates for a compulsory slot, the other
    // is forced.
    if (e.MaxProTag <= 1 || R->OffeneStunden == 1)
        for (std::size_t q = 1; q <= plan.StundenProTag; ++q) {
            const std::size_t t = plan.slotAt(d, q);
            if (!t || static_cast<int>(q) == p || !R->IsSlotPossible(t) || Anzahl[t] != 2 ||
                !IsSetMember(t, Pflichtmenge))
                continue;
            if (const std::uint16_t o = otherOfTwo(t))
                add(t, o, 3);
        }
    // Type 4: the unit's last open hour is used up, so the same reasoning applies to the other
    // days.
    if (R->OffeneStunden == 1)
        for (std::size_t t = 1; t <= plan.SlotZahl; ++t) {
            if (plan.SlotTag[t] == d || !R->IsSlotPossible(t) || Anzahl[t] != 2 || !IsSetMember(t, Pflichtmenge))
                continue;
            if (const std::uint16_t o = otherOfTwo(t))
                add(t, o, 4);
        }
    for (std::size_t i = 1; i <= Anzahl[s]; ++i) {
        const std::uint16_t other = Liste[s][i];
        if (sameCoupling(plan, other, u))
            continue;
        const TUeRec* E = Pool->UnitRecord(other);
        if (!E)
            continue;
        const int k = E->PossibilitiesOnDay(d);
        // Type 1: the other unit loses its only place on this day and had just one to spare. With
        // 3 open hours and 4 possible ones, each remaining place is needed, so days with a single
        // possibility become fixed.
        if (k == 1 && E->MoeglicheStunden == E->OffeneStunden + 1) {
            for (std::size_t h = 1; h <= plan.TageZahl; ++h)
                if (h != d && E->PossibilitiesOnDay(h) == 1)
                    if (const std::size_t t = E->FindOnlySlotOfDay(h))
                        add(t, other, 1);
        } else if (k == 2 && E->Pflicht[d] > 0) {
            // Type 2: the other unit must have this day and has two places on it. If s is taken
            // away, the remaining one is forced.
            std::size_t last = 0;
            for (std::size_t q = 1; q <= plan.StundenProTag; ++q) {
                const std::size_t t = plan.slotAt(d, q);
                if (t && t != s && E->IsSlotPossible(t))
                    last = t;
            }
            if (last)
                add(last, other, 2);
        }
    }
    std::int32_t total = 0;
    std::string text;
    if (show)
        text = "Zwangssetzungen bei " + FormatUnitText(plan, u) + "  " + FormatSlotShortLabel(plan, s) + ":";
    for (const TZwangseintrag& z : list) {
        const TUeRec* Z = Pool->UnitRecord(z.Einheit);
        // Only the teachers' share of the time wishes and the rating of the teacher's plan enter
        // the sum. A unit without a record adds 0 but still counts as a consequence.
        const std::int32_t wish = Z ? Z->Wunsch[z.Slot][2] : 0;
        const std::int32_t teacher = Z ? Z->Bew[z.Slot].Wert[bew::Lehrerplan] : 0;
        total += wish + teacher;
        if (show)
            text += "\r" + FormatSlotShortLabel(plan, z.Slot) + ":  " + FormatUnitText(plan, z.Einheit) +
                    " (Typ=" + std::to_string(z.Typ) + ") " + " ZWu_L=" + std::to_string(wish) +
                    " LBew=" + std::to_string(teacher);
    }
    count = static_cast<std::uint16_t>(list.size());
    if (show) {
        text += "\rGesamtbewertung:" + std::to_string(total);
        ShowPlainMessage(text);
    }
    return total;
}

} // namespace korva
