// The shapes of the benchmark schools of make_example_school, the school at the plan record's
// capacity, the rings taken out again for the automatic and the break supervisions.

#include "example_school.h"

#include "rooms/supervisions.h"

#include "plandata/plan_entries.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/supervision_duties.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <random>
#include <set>
#include <vector>

using namespace korva;

namespace example_school {
namespace {

// The first ring of a single unit of the class in one of the subjects, with at least `least` hours.
Ring* singleRingOf(tdaten2& plan, std::vector<Ring>& rings, std::size_t klasse, std::initializer_list<const char*> subjects,
                   int least)
{
    for (const char* subject : subjects)
        for (Ring& r : rings) {
            if (r.units.size() != 1 || r.hours < least)
                continue;
            const TEinheit& e = *plan.Einheiten[r.units.front()];
            if (e.Klasse == klasse && plan.Faecher[e.Fach]->Kuerzel.str() == subject)
                return &r;
        }
    return nullptr;
}

void setRingShape(tdaten2& plan, Ring& r, int hours, int block, int minDoubles, int maxDoubles, int perDay)
{
    r.hours = hours;
    r.doubles = false;
    for (std::uint16_t u : r.units) {
        TEinheit& e = *plan.Einheiten[u];
        e.Wochenstunden = e.KlassenDeputat = e.LehrerDeputat = static_cast<std::uint8_t>(hours);
        e.Blockgroesse = static_cast<std::uint8_t>(block);
        e.MinDoppelstunden = static_cast<std::uint8_t>(minDoubles);
        e.MaxDoppelstunden = static_cast<std::uint8_t>(maxDoubles);
        e.MaxProTag = static_cast<std::uint8_t>(perDay);
    }
}

void blockTeacherSlot(tdaten2& plan, std::size_t teacher, std::size_t slot, HeldSlots* held)
{
    if (slot == 0 || plan.Lehrer[teacher]->Plan[slot] != 0)
        return;
    plan.Lehrer[teacher]->Plan[slot] = -1;
    if (held)
        held->emplace_back(teacher, slot);
}

} // namespace

// The form's changes before the generator places.
void shapeBeforePlacing(tdaten2& plan, std::vector<Ring>& rings, HeldSlots& held)
{
    std::mt19937 rng(37);
    int partTimers = 0;
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        const tkla2& c = *plan.Klassen[k];
        const char letter = c.Kuerzel.str().back();
        if (gForm == "bloecke" && c.Jahrgangsstufe >= 5 && c.Jahrgangsstufe <= 10 && (letter == 'a' || letter == 'c'))
            if (Ring* r = singleRingOf(plan, rings, k, {"D", "E", "M", "G"}, 3))
                setRingShape(plan, *r, 7, 3, 0, 3, 3);
        if (gForm == "doppel11" && c.Jahrgangsstufe >= 5 && c.Jahrgangsstufe <= 8 && letter == 'b')
            if (Ring* r = singleRingOf(plan, rings, k, {"M", "D", "E"}, 3)) {
                int cut = 11 - r->hours;
                setRingShape(plan, *r, 11, 1, 3, 3, 3);
                // The class keeps its weekly hours: its other single lessons give them.
                for (Ring& other : rings) {
                    TEinheit& e = *plan.Einheiten[other.units.front()];
                    if (cut == 0 || &other == r || other.units.size() != 1 || other.doubles || e.Klasse != k ||
                        e.Blockgroesse > 1 || other.hours < 2)
                        continue;
                    const int less = std::min(cut, other.hours - 1);
                    setRingShape(plan, other, other.hours - less, 1, 0, e.MaxDoppelstunden, e.MaxProTag);
                    cut -= less;
                }
            }
    }
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
        if (gForm == "teilzeit" && t % 3 != 0) {
            // Away at half a day and at three periods more.
            const std::size_t day = rng() % 5 + 1;
            const std::size_t first = rng() % 2 == 0 ? 1 : 4;
            for (std::size_t p = first; p < first + 3; ++p)
                blockTeacherSlot(plan, t, plan.slotAt(day, p), nullptr);
            for (int n = 0; n < 3; ++n)
                blockTeacherSlot(plan, t, plan.slotAt(rng() % 5 + 1, rng() % 6 + 1), nullptr);
        }
        const bool partTime = plan.Lehrer[t]->SollStunden < 20;
        partTimers += partTime;
        if (gForm == "freietage" && (partTime || t % 5 == 0)) {
            // Held free while placing: one day, two for every third part-time teacher.
            const int days = partTime && partTimers % 3 == 0 ? 2 : 1;
            for (int i = 0; i < days; ++i) {
                const std::size_t day = (t / 2 + 2 * static_cast<std::size_t>(i)) % 5 + 1;
                for (std::size_t p = 1; p <= plan.StundenProTag; ++p)
                    blockTeacherSlot(plan, t, plan.slotAt(day, p), &held);
            }
        }
    }
}

// After placing: the held periods open again; a teacher of "freietage" needs as many free days
// as the placed plan gives it on the days held.
void shapeAfterPlacing(tdaten2& plan, const HeldSlots& held)
{
    std::map<std::size_t, std::set<std::size_t>> heldDays;
    for (const auto& [t, slot] : held) {
        plan.Lehrer[t]->Plan[slot] = 0;
        heldDays[t].insert(plan.SlotTag[slot]);
    }
    for (const auto& [t, days] : heldDays) {
        int freeDays = 0;
        for (std::size_t d = 1; d <= plan.TageZahl; ++d) {
            bool teaches = false;
            for (std::size_t p = 1; p <= plan.StundenProTag; ++p)
                if (const std::size_t slot = plan.slotAt(d, p); slot && plan.Lehrer[t]->Plan[slot] > 0)
                    teaches = true;
            freeDays += !teaches;
        }
        const int wanted = static_cast<int>(days.size());
        plan.Lehrer[t]->FreieTage = static_cast<std::uint8_t>(std::min(freeDays, wanted));
    }
}

// The school at the plan record's capacity: 400 classes, 250 teachers and 2,047 lesson units of
// two to four hours, each class about 15 hours, each teacher about 24; no rooms, no couplings,
// and gaps allowed in the class plans.
std::vector<Ring> buildCapacitySchool(tdaten2& plan)
{
    InitPlanData(plan);
    plan.PlanTitel1 = "Kapazit\xE4t (Benchmark)";
    plan.PlanInfo = "Generierte Schule: 400 Klassen, 250 Lehrkr\xE4" "fte, 2047 Einheiten";
    SetDefaultWeek(plan);
    for (std::size_t d = 1; d <= 5; ++d)
        plan.Stundenart[d][7] = kStundenartNachmittagMP;
    RenumberSlots(plan);
    UpdateMorningHours(plan);
    const char* const subjects[] = {"D", "M", "E", "F", "B", "G", "Ek", "Ku", "Mu", "Ph"};
    for (const char* code : subjects) {
        AddSubject(plan, code);
    }
    for (std::size_t t = 1; t <= kMaxLehrer; ++t) {
        char code[8];
        std::snprintf(code, sizeof code, "L%03zu", t);
        AddTeacher(plan, code);
        plan.Lehrer[t]->Name = code;
        plan.Lehrer[t]->SollStunden = 26;
    }
    for (std::size_t k = 1; k <= kMaxKlassen; ++k) {
        char code[8];
        std::snprintf(code, sizeof code, "K%03zu", k);
        AddClass(plan, code);
        plan.Klassen[k]->Jahrgangsstufe = static_cast<std::uint16_t>(5 + k % 6);
        plan.Klassen[k]->Schuelerzahl = 25;
        // Gaps allowed: the school measures placing at the record's limits, not closing gaps.
        plan.Klassen[k]->Klassenflags = 0x600;
    }
    std::vector<Ring> rings;
    for (std::size_t i = 0; i < kMaxEinheiten; ++i) {
        const std::uint16_t n = AppendLessonUnit(plan);
        TEinheit& e = *plan.Einheiten[n];
        e.Klasse = static_cast<std::uint16_t>(i % kMaxKlassen + 1);
        e.Lehrer = static_cast<std::uint16_t>(i % kMaxLehrer + 1);
        e.Fach = static_cast<std::uint16_t>((i / kMaxKlassen) % std::size(subjects) + 1);
        const int hours = 2 + static_cast<int>(i * 7 % 3);
        e.Wochenstunden = e.KlassenDeputat = e.LehrerDeputat = static_cast<std::uint8_t>(hours);
        rings.push_back(Ring{{n}, hours, false, false});
    }
    return rings;
}

// Takes whole rings out of the plan again until the share of ring hours is open, so that the
// pool and the automatic have lessons to place; each of them had a place the slot test accepts.
int takeOutRings(tdaten2& plan, const std::vector<Ring>& rings, double share, std::uint32_t seed)
{
    std::vector<std::size_t> order(rings.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::mt19937 rng(seed);
    std::shuffle(order.begin(), order.end(), rng);
    int total = 0;
    for (const Ring& r : rings)
        total += r.hours;
    const int wanted = static_cast<int>(total * share);
    int taken = 0;
    for (std::size_t i : order) {
        if (taken >= wanted)
            break;
        const Ring& r = rings[i];
        // The clubs keep their afternoons.
        if (r.afternoonPreferred)
            continue;
        const std::size_t lead = r.units.front();
        for (std::size_t slot = 1; slot <= plan.SlotZahl; ++slot)
            if (IsUnitPlacedAt(plan, lead, slot)) {
                RemoveUnitFromSlot(plan, lead, slot);
                ++taken;
            }
    }
    return taken;
}

// The break supervisions of the example school: the two yards and the hall in both breaks,
// the canteen and the north yard at lunch, on every day. Each duty goes to the teacher the
// supervision window's own rating likes best, the lowest number among equals.
void addSupervisions(tdaten2& plan)
{
    for (const char* name : {"Schulhof Nord", "Schulhof S\xFC" "d", "Pausenhalle", "Mensa"}) {
        if (!InsertSupervisionPlace(plan, std::size_t{plan.AufsichtsorteZahl} + 1))
            return;
        plan.Aufsichtsorte[plan.AufsichtsorteZahl]->Name = name;
    }
    struct Time {
        const char* name;
        int position;
        std::uint8_t period;
        std::vector<std::uint16_t> places;
    };
    const std::vector<Time> times = {{"1. Pause", kAufsichtVor, 3, {1, 2, 3}},
                                     {"2. Pause", kAufsichtVor, 5, {1, 2, 3}},
                                     {"Mittag", kAufsichtNach, 6, {4, 1}}};
    for (const Time& t : times) {
        if (!InsertSupervisionTime(plan, std::size_t{plan.AufsichtszeitenZahl} + 1))
            return;
        TAufsichtszeit& z = *plan.Aufsichtszeiten[plan.AufsichtszeitenZahl];
        z.Name = t.name;
        z.Lage = static_cast<std::uint8_t>(t.position);
        z.Stunde = t.period;
        SetSupervisionTimeFromPeriod(plan, plan.AufsichtszeitenZahl);
        // The lunch break is the period after the sixth; its duty lasts the whole of it.
        if (t.position == kAufsichtNach)
            z.Ende = plan.Stunden[t.period + 1u].Ende;
    }
    for (std::size_t day = 1; day <= plan.TageZahl; ++day)
        for (std::size_t time = 1; time <= times.size(); ++time)
            for (const std::uint16_t place : times[time - 1].places) {
                const std::size_t duty = std::size_t{plan.AufsichtenZahl} + 1;
                if (!InsertSupervisionDuty(plan, duty, nullptr))
                    return;
                TAufsicht& a = plan.Aufsichten[duty];
                a.Ort = place;
                a.Zeit = static_cast<std::uint16_t>(time);
                a.Lage = plan.Aufsichtszeiten[time]->Lage;
                a.Slot = plan.slotAt(day, plan.Aufsichtszeiten[time]->Stunde);
                std::size_t best = 0;
                int bestRating = 0;
                for (std::size_t teacher = 1; teacher <= plan.LehrerZahl; ++teacher) {
                    SupervisionMeasures measures;
                    const std::uint16_t flags = GetSupervisionTeacherFlags(plan, duty, teacher, measures);
                    if (flags & kSupImpossible)
                        continue;
                    const int rating = RateSupervisionTeacher(flags, measures);
                    if (best == 0 || rating > bestRating)
                        best = teacher, bestRating = rating;
                }
                if (best != 0)
                    AssignSupervision(plan, duty, best);
            }
}

} // namespace example_school
