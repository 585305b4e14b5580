/*
 * Computes the lists of the main plan window as lines of text, colour and tag, keeping no results
 * between calls. Urgent units and bottlenecks take two steps: a Find function scans the plan into
 * a ranked table of limited length, and a Lines function formats that table. The swap, analysis
 * and availability lists are built directly from plan entries and slot tests. The tests read the
 * shared settings in programState(), one of which the course swap search changes while it runs.
 * Tags hold a unit number, or an entity and a slot packed as entity * 200 + slot.
 */
#include "plannerui/main_plan_lists_logic.h"

#include "placement/plannability.h"
#include "placement/problem_texts.h"
#include "placement/pupil_slots.h"
#include "placement/slot_test.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/placement_ratings.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/week_distribution.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva::mainplan {

namespace {

// Person lists of this kind hold pupils.
constexpr std::uint8_t kPupilListKind = 1;

// Inserts in front of the first entry with a smaller value, so that equal values keep their
// order; the last entry drops out. Nothing when no entry is smaller.
template <class Entry>
void insertRanked(std::vector<Entry>& table, const Entry& entry)
{
    // The table keeps its length, since each insertion pushes one entry off the end. With values
    // 9, 5, 5 a new 7 gives 9, 7, 5, while a new 5 finds nothing smaller and is dropped.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].value < entry.value) {
            table.insert(table.begin() + static_cast<std::ptrdiff_t>(i), entry);
            table.pop_back();
            return;
        }
}

bool hasOpenHours(const TEinheit& unit)
{
    return unit.Verplant < unit.Wochenstunden;
}

bool inFilters(const TEinheit& unit, const TAuswahlMenge& classes, const TAuswahlMenge& subjects)
{
    return IsSetMember(unit.Klasse, classes) && IsSetMember(unit.Fach, subjects);
}

std::string listShortName(const tdaten2& plan, TKLRArt kind, std::size_t n)
{
    return GetEntityShortName(plan, kind, n);
}

// Adds to the set passed in, so calls for several units build a union. A unit without a list, or
// with a list of another kind, adds nothing.
void addUnitPupils(const tdaten2& plan, const TEinheit& unit, TAuswahlMenge& pupils)
{
    const TPersonenliste* list = plan.personList(unit.Schuelerliste);
    if (list && list->Art == kPupilListKind)
        UniteSets(pupils, list->Menge, pupils);
}

TAuswahlMenge pupilsOfUnit(const tdaten2& plan, std::size_t unit)
{
    TAuswahlMenge pupils;
    if (const TEinheit* e = plan.unit(unit))
        addUnitPupils(plan, *e, pupils);
    return pupils;
}

bool meet(const TAuswahlMenge& a, const TAuswahlMenge& b)
{
    return !AreSetsDisjoint(a, b);
}

// Plan kind 2 selects the teacher's own plan. Callers treat a result above 0 as a unit number and
// anything else as no lesson.
int teacherEntry(const tdaten2& plan, std::size_t teacher, std::size_t slot)
{
    return GetEntityEntryAtSlot(plan, slot, 2, teacher);
}

} // namespace

// --- urgent units ---

std::vector<UrgentEntry> FindUrgentUnits(const tdaten2& plan, int count, const TAuswahlMenge& classes,
                                         const TAuswahlMenge& subjects)
{
    // The table is filled with blank entries beforehand, which gives insertRanked its fixed
    // length. A negative count becomes 0, and the loop then doesn't run at all.
    std::vector<UrgentEntry> table(static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl && !table.empty(); ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || !hasOpenHours(*e) || !inFilters(*e, classes, subjects))
            continue;
        // Needed as an output argument of the rating; the slots it receives play no part in the
        // ranking.
        TSlotSet possible;
        insertRanked(table, UrgentEntry{static_cast<int>(u), GetUnitPlannability(plan, u, possible)});
    }
    // Blank places that no unit took still have unit 0, which is not a valid number here because
    // the scan starts at 1.
    std::erase_if(table, [](const UrgentEntry& e) { return e.unit == 0; });
    return table;
}

std::vector<ListLine> UrgentLines(const tdaten2& plan, const std::vector<UrgentEntry>& entries)
{
    std::vector<ListLine> lines;
    for (const UrgentEntry& e : entries) {
        const TEinheit* unit = plan.unit(static_cast<std::size_t>(e.unit));
        if (!unit)
            continue;
        ListLine line;
        line.text = FormatUnitText(plan, e.unit) + "  " + std::to_string(unit->Wochenstunden) + "  (" +
                    std::to_string(e.value) + ")";
        line.tag = e.unit;
        line.background = colors::WindowBackground;
        // A value from 10000 is red, 31 to 9999 teal, and 30 or less keeps the normal text colour.
        line.textColor = e.value >= 10000 ? kRed : e.value <= 30 ? colors::WindowText : kTeal;
        lines.push_back(std::move(line));
    }
    return lines;
}

// --- bottlenecks ---

std::vector<BottleneckEntry> FindBottlenecks(const tdaten2& plan, int count, const TAuswahlMenge& classes,
                                             const TAuswahlMenge& subjects, std::uint32_t tests)
{
    const std::size_t slotCount = plan.SlotZahl;
    // counter[k][t] holds how many tested placements of open units would cover slot t for class k.
    // Classes and slots count from 1, hence the extra element in both dimensions.
    std::vector<std::vector<int>> counter(plan.KlassenZahl + 1U, std::vector<int>(slotCount + 1U, 0));
    std::vector<bool> classHasOpenHours(plan.KlassenZahl + 1U, false);
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e || !hasOpenHours(*e))
            continue;
        // Collects each class of the coupling once. A class with two units in the same ring would
        // otherwise count the same placement twice.
        std::vector<std::size_t> ringClasses;
        ForEachRingUnit(plan, u, [&](std::size_t v) {
            const std::size_t k = plan.unit(v)->Klasse;
            if (k >= 1 && k <= plan.KlassenZahl && std::find(ringClasses.begin(), ringClasses.end(), k) == ringClasses.end())
                ringClasses.push_back(k);
        });
        // Set before the filters are applied, so a class whose open units are all filtered out is
        // still examined. Its free slots then show no possibilities for the chosen subjects.
        for (std::size_t k : ringClasses)
            classHasOpenHours[k] = true;
        if (!inFilters(*e, classes, subjects))
            continue;
        const int block = std::max(1, GetUnitBlockSize(plan, u));
        for (std::size_t s = 1; s <= slotCount; ++s) {
            // The two lowest test bits are switched on whatever the caller passes.
            if (!CanPlaceUnitAtSlot(plan, tests | 3u, static_cast<std::int32_t>(u), static_cast<std::uint8_t>(s), programState().Settings))
                continue;
            const int day = plan.SlotTag[s];
            // A block is credited to each period it covers, not just to its start: a block of 2
            // starting in period 3 raises the counters of periods 3 and 4. Periods without a slot
            // are skipped.
            for (int p = plan.SlotStunde[s]; p < plan.SlotStunde[s] + block; ++p) {
                const std::size_t t = plan.slotAt(static_cast<std::size_t>(day), static_cast<std::size_t>(p));
                if (t == 0 || t > slotCount)
                    continue;
                for (std::size_t k : ringClasses)
                    ++counter[k][t];
            }
        }
    }
    std::vector<BottleneckEntry> table(static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t k = 1; k <= plan.KlassenZahl && !table.empty(); ++k) {
        const tkla2* klasse = plan.schoolClass(k);
        if (!klasse || !IsSetMember(k, classes) || !classHasOpenHours[k])
            continue;
        // Looks at morning slots only, and the next check leaves out those already occupied or
        // outside the class plan.
        for (std::size_t s = 1; s <= std::min<std::size_t>(plan.MorgenSlotZahl, slotCount); ++s) {
            if (s >= klasse->Plan.size() || klasse->Plan[s] != 0)
                continue;
            // Fewer possibilities rank higher: none gives 8, one gives 7, seven give 1. From eight
            // upwards the value is 0 and the slot isn't listed.
            const int v = std::max(0, 8 - counter[k][s]);
            if (v > 0)
                insertRanked(table, BottleneckEntry{static_cast<int>(k), static_cast<int>(s), v});
        }
    }
    std::erase_if(table, [](const BottleneckEntry& e) { return e.klasse == 0; });
    return table;
}

std::vector<ListLine> BottleneckLines(const tdaten2& plan, const std::vector<BottleneckEntry>& entries)
{
    std::vector<ListLine> lines;
    for (const BottleneckEntry& e : entries) {
        ListLine line;
        // 8 - value turns the rank back into the number of possibilities.
        line.text = (listShortName(plan, EntityKind::Classes, static_cast<std::size_t>(e.klasse)) + "  ").substr(0, 7) +
                    FormatSlotShortLabel(plan, static_cast<std::size_t>(e.slot)) + "  (" + std::to_string(8 - e.value) +
                    " Mgl.)";
        // Class 7 and slot 12 give 1412; dividing by 200 returns the class and the remainder the
        // slot. This holds as long as slot numbers stay below 200.
        line.tag = e.klasse * 200 + e.slot;
        line.textColor = e.value == 8 ? kRed : e.value == 7 ? kTeal : colors::WindowText;
        lines.push_back(std::move(line));
    }
    return lines;
}

// --- swap possibilities ---

std::vector<ListLine> SwapPossibilityLines(const tdaten2& plan, int klasse, const TSlotSet& slots)
{
    std::vector<ListLine> lines;
    const tkla2* k = plan.schoolClass(static_cast<std::size_t>(klasse));
    if (!k)
        return lines;
    // Bounded by the length of the class plan as well as by the slot count, so a shorter plan
    // isn't read past its end.
    for (std::size_t s = 1; s <= plan.SlotZahl && s < k->Plan.size(); ++s) {
        if (!IsSetMember(s, slots))
            continue;
        const int entry = k->Plan[s];
        const std::string label = FormatSlotShortLabel(plan, s);
        // A free slot is listed with tag 0, having no teacher to point to. Special entries
        // (negative codes) and unknown units produce no line.
        if (entry == 0) {
            lines.push_back({label + ": LEER", 0});
        } else if (const TEinheit* unit = entry > 0 ? plan.unit(static_cast<std::size_t>(entry)) : nullptr) {
            lines.push_back({label + ": " + FormatUnitText(plan, entry), unit->Lehrer * 200 + static_cast<int>(s)});
        }
    }
    return lines;
}

// --- course swaps ---

CourseSwapResult FindCourseSwaps(const tdaten2& plan, int teacher, int slot, std::uint32_t tests)
{
    // Looks for lessons of the same class that could change places with the teacher's lesson in
    // the given slot. Both lessons must pass the slot tests at their new place, and no pupil may
    // end up with two lessons at once. Results that can't be searched return early with a message
    // and no lines.
    CourseSwapResult result;
    const std::size_t s = static_cast<std::size_t>(std::max(slot, 0));
    const int u = plan.teacher(static_cast<std::size_t>(std::max(teacher, 0))) && plan.isValidSlot(s)
                      ? teacherEntry(plan, static_cast<std::size_t>(teacher), s)
                      : 0;
    const TEinheit* unit = u > 0 ? plan.unit(static_cast<std::size_t>(u)) : nullptr;
    if (!unit) {
        result.message = "Keine Unterrichtseinheit";
        return result;
    }
    const tkla2* klasse = plan.schoolClass(unit->Klasse);
    // Goes on only for a class with the Pseudo flag and a grade above 10.
    if (!klasse || !(klasse->Klassenflags & ClassFlag::Pseudo) || klasse->Jahrgangsstufe <= 10) {
        result.message = "Nur f\xFCr Oberstufe";
        return result;
    }
    TAuswahlMenge own;
    CollectCouplingPupils(plan, static_cast<std::size_t>(u), own);
    if (IsSetEmpty(own)) {
        result.message = "Es sind keine Sch\xFCler eingetragen!\rDeshalb ist keine \xDC" "berpr\xFC" "fung m\xF6glich!";
        return result;
    }
    // Pupil collisions would forbid every exchange within a course rail; they are what this
    // search weighs itself.
    const bool pupilTest = programState().Settings.Schuelerkoll;
    // This is the shared setting, not a copy, and it is put back just before the final return. A
    // new return between these two points has to restore it as well, or pupil collisions would
    // stay switched off for the rest of the program.
    programState().Settings.Schuelerkoll = false;
    const std::uint32_t word = tests & kCourseSwapTestMask;
    // A result of 0 means that no problem was found. The test word is limited by
    // kCourseSwapTestMask.
    auto passes = [&](int v, std::size_t at) {
        TProblemFeld feld;
        return TestUnitAtSlot(plan, true, word, v, static_cast<std::uint8_t>(at), feld, true, programState().Settings) == 0;
    };
    // Gives 0 for a free slot, a special entry or a unit of another class, so callers need only
    // check for a value above 0.
    auto sameClassUnitOf = [&](std::size_t i, std::size_t at) {
        const int v = teacherEntry(plan, i, at);
        const TEinheit* e = v > 0 ? plan.unit(static_cast<std::size_t>(v)) : nullptr;
        return e && e->Klasse == unit->Klasse ? v : 0;
    };

    result.swapSlot = slot;
    TAuswahlMenge atSlot; // the pupils of the other teachers' lessons of the class at s
    // The teacher's own lesson is left out because it leaves slot s in the exchange; the pupils
    // collected here stay and must not be met by those who arrive.
    for (std::size_t i = 1; i <= plan.LehrerZahl; ++i)
        if (i != static_cast<std::size_t>(teacher))
            if (const int v = sameClassUnitOf(i, s); v > 0)
                UniteSets(atSlot, pupilsOfUnit(plan, static_cast<std::size_t>(v)), atSlot);
    result.lines.push_back({"Tauschmgl.:" + FormatSlotShortLabel(plan, s), 0});

    for (std::size_t t = 1; t <= plan.SlotZahl; ++t) {
        // Our unit has to fit at t first; if it doesn't, the other teachers needn't be looked at
        // for that slot.
        if (t == s || GetTeacherSlotState(plan, static_cast<std::size_t>(teacher), u, t) != 0 || !passes(u, t))
            continue;
        TAuswahlMenge atTarget;
        std::vector<std::pair<std::size_t, int>> candidates;
        // The union must cover every other teacher's lesson of the class at t, including those
        // that can't move. Candidates are therefore gathered here and judged in a second loop,
        // once atTarget is complete.
        for (std::size_t i = 1; i <= plan.LehrerZahl; ++i) {
            if (i == static_cast<std::size_t>(teacher))
                continue;
            const int v = sameClassUnitOf(i, t);
            if (v <= 0)
                continue;
            UniteSets(atTarget, pupilsOfUnit(plan, static_cast<std::size_t>(v)), atTarget);
            if (GetTeacherSlotState(plan, i, v, s) == 0 && passes(v, s))
                candidates.emplace_back(i, v);
        }
        for (const auto& [i, v] : candidates) {
            const TAuswahlMenge theirs = pupilsOfUnit(plan, static_cast<std::size_t>(v));
            TAuswahlMenge rest;
            SubtractSets(atTarget, theirs, rest);
            // Their pupils must not meet those who stay at s, nor ours those who stay at t.
            // Suppose A teaches pupils 1 and 2 at t, B teaches 3, and our lesson has 3 and 4.
            // Swapping with A leaves 3 in B's lesson, a collision; swapping with B leaves 1 and 2,
            // which is fine if 3 isn't busy at s.
            if (meet(theirs, atSlot) || meet(rest, own))
                continue;
            result.lines.push_back({FormatSlotShortLabel(plan, t) + ": " + listShortName(plan, EntityKind::Teachers, i) + " " +
                                        FormatUnitText(plan, v),
                                    static_cast<std::int32_t>(i * 200 + t)});
        }
    }
    programState().Settings.Schuelerkoll = pupilTest;
    return result;
}

// --- analysis ---

std::vector<ListLine> AnalyseUnitAtSlot(const tdaten2& plan, int unit, int slot, int planKind, int entity,
                                        std::uint32_t tests, const PlanGridPool* pool)
{
    // Simple answers come first, each as a single line: no unit, no usable slot, or the same
    // lesson already there. After that one slot test supplies both the problem bits and, in feld,
    // the classes, teachers, pupils and entries involved.
    std::vector<ListLine> lines;
    if (unit <= 0 || !plan.unit(static_cast<std::size_t>(unit)))
        return {{"Keine aktive Einheit"}};
    if (slot <= 0 || !plan.isValidSlot(static_cast<std::size_t>(slot)))
        return {{"Keine verplanbare Stunde"}};
    const int there = GetEntityEntryAtSlot(plan, static_cast<std::size_t>(slot), planKind,
                                           static_cast<std::size_t>(std::max(entity, 0)));
    // A coupled partner counts as the same lesson, since the units of a coupling stand in the slot
    // together.
    if (there > 0 && (there == unit || AreInSameCoupling(plan, static_cast<std::size_t>(there),
                                                         static_cast<std::size_t>(unit))))
        return {{"Gleiche Einheit"}};

    TProblemFeld feld;
    const TSetzProbleme problems =
        TestUnitAtSlot(plan, false, tests, unit, static_cast<std::uint8_t>(slot), feld, false, programState().Settings);
    lines.push_back({FormatUnitText(plan, unit)});
    std::string conflicts = "--  Konflikte:  " + FormatSlotLabel(plan, static_cast<std::size_t>(slot));
    const int period = plan.SlotStunde[static_cast<std::size_t>(slot)];
    // The end of the block is cut off at the last period of the day. A block of 2 from period 3
    // adds the short name of period 4 to the heading; a single lesson adds nothing.
    const int last = std::min<int>(period + std::max(1, GetUnitBlockSize(plan, static_cast<std::size_t>(unit))) - 1,
                                   plan.StundenProTag);
    if (last > period && plan.slotAt(plan.SlotTag[static_cast<std::size_t>(slot)], static_cast<std::size_t>(last)) != 0)
        conflicts += "-" + plan.Stunden[static_cast<std::size_t>(last)].Kuerzel.str();
    ListLine second{conflicts};
    second.frame = kRed;
    second.frameWidth = 1;
    lines.push_back(second);

    // Lists the members of a set by short name, running from 1 to count, and adds "(D/E)" when bit
    // 0x400000 is set too.
    auto names = [&](const TAuswahlMenge& set, TKLRArt kind, std::size_t count) {
        std::string text;
        for (std::size_t n = 1; n <= count; ++n)
            if (IsSetMember(n, set))
                text += listShortName(plan, kind, n) + " ";
        text += " nicht verf\xFC" "gbar ";
        if (problems & 0x400000)
            text += "(D/E)";
        return text;
    };
    // Appends the text only when its bit is set. The calls below fix the order of the lines, which
    // is not the order of the bits.
    auto add = [&](TSetzProbleme bit, std::string text) {
        if (problems & bit)
            lines.push_back({std::move(text)});
    };
    add(0x4000, "Einheit voll verplant");
    // Tested outside add so that the names are put together only when needed; an argument to add
    // would be built either way.
    if (problems & 0x1)
        lines.push_back({names(feld.Klassen, EntityKind::Classes, plan.KlassenZahl)});
    if (problems & 0x2)
        lines.push_back({names(feld.Lehrer, EntityKind::Teachers, plan.LehrerZahl)});
    add(0x8, "Falsche Zeit");
    add(0x10, "Zu oft am Tag");
    add(0x100, "Getrennte Doppelstunde");
    add(0x800, "Doppelst. 5+6");
    add(0x2000, "Sich ausschlie\xDF" "ende Einheiten");
    add(0x20, "Doppelstundenproblem");
    add(0x200, "Blockproblem");
    add(0x10000, "Freier Tag");
    add(0x400, "Pause zwischen Stunden");
    add(0x1000, "Zu viele Doppelstunden");
    add(0x4000000, "Kein einheitlicher Tag");
    if (problems & 0x80000)
        lines.push_back({std::to_string(CountSetMembers(feld.Schueler, 1, 2047)) + " Sch\xFClerkoll."});
    add(0x20000, "Zu wenig Doppelstunden");
    add(0x100000, "Geb\xE4ude (Lagepar.)");
    add(0x8000000, "Kl-Zeitraster");
    add(0x200000, "Bedingungen zw. Einheiten");
    add(0x400000, "Doppel-/Einzelvorgabe");
    add(0x800000, "Folgetage");
    const std::uint32_t low = static_cast<std::uint32_t>(problems & 0xFFFFFFFFu);
    const std::uint32_t high = static_cast<std::uint32_t>(problems >> 32);
    // Several bits share one heading, followed by the details from feld.Eintraege. The problem
    // word is wider than 32 bits, hence the two halves. The low mask leaves out 0x4000000 and
    // 0x8000000, which have lines of their own above.
    if ((low & 0xF3000004u) || (high & 0x101u)) {
        lines.push_back({"Raumproblem(e) "});
        std::vector<std::string> roomLines;
        std::string text;
        DescribeRoomProblems(plan, feld.Eintraege, &roomLines, text);
        for (std::string& l : roomLines)
            lines.push_back({std::move(l)});
    }
    // The pool is optional, and without one this check is skipped.
    if (pool && pool->IsCombinatorialProblem(unit, slot))
        lines.push_back({"Kombinatorisches Problem"});
    return lines;
}

std::vector<ListLine> UnitsAvailableAtSlot(tdaten2& plan, int slot, bool classSide, int klasse, int teacher,
                                           std::uint32_t tests)
{
    std::vector<ListLine> lines;
    if (slot <= 0 || !plan.isValidSlot(static_cast<std::size_t>(slot)))
        return lines;
    // The separator and heading are added before the search, so a valid slot gives two lines even
    // when no unit fits.
    lines.push_back({"======================"});
    ListLine heading{"f\xFCr " + FormatSlotLabel(plan, static_cast<std::size_t>(slot)) + " verf\xFC" "gbare Einh."};
    heading.frame = kBlue;
    heading.frameWidth = 1;
    lines.push_back(heading);
    for (std::size_t u = 1; u <= plan.LeiteinheitenZahl; ++u) {
        const TEinheit* e = plan.unit(u);
        if (!e)
            continue;
        // Looks through the whole coupling, so a unit is also offered when just one of its
        // partners belongs to the class or teacher.
        const bool shown = classSide ? DoesRingContainClass(plan, static_cast<std::size_t>(std::max(klasse, 0)), u)
                                     : DoesRingContainTeacher(plan, static_cast<std::size_t>(std::max(teacher, 0)), u);
        if (!shown || !CanPlaceUnitAtSlot(plan, tests | 3u, static_cast<std::int32_t>(u), static_cast<std::uint8_t>(slot), programState().Settings))
            continue;
        const TLehrer* t = plan.teacher(e->Lehrer);
        // Without a teacher record the rating starts from 0.
        const std::int32_t stored = t ? t->Planbewertung : 0;
        const std::int32_t worst =
            GetWorstTeacherPlanChange(plan, u, static_cast<std::size_t>(slot), false, programState().Settings);
        bool longAfternoon = false, neighbourDays = false;
        std::int32_t grade = 0;
        const std::int32_t change = RateUnitInsertDistribution(plan, u, static_cast<std::size_t>(slot), true,
                                                               longAfternoon, neighbourDays, grade, programState().Settings);
        // Both ratings are shown as old and new value, and the functions return the change. A
        // stored 120 with a change of -15 appears as "120->105".
        std::string text = " " + FormatUnitText(plan, static_cast<int>(u)) + "   LBw:" + std::to_string(stored) + "->" +
                           std::to_string(stored + worst) + "   UeBw:" + std::to_string(grade) + "->" +
                           std::to_string(grade + change);
        if (neighbourDays)
            text += " zwei";
        lines.push_back({std::move(text), static_cast<std::int32_t>(u)});
    }
    return lines;
}

// --- pupils ---

std::string PupilsOfUnitText(const tdaten2& plan, int unit)
{
    const TEinheit* e = unit > 0 ? plan.unit(static_cast<std::size_t>(unit)) : nullptr;
    if (!e)
        return {};
    // Joins the lists of those units in the coupling that have the same teacher. Being a set, it
    // holds a pupil once even when several lists name them.
    TAuswahlMenge pupils;
    ForEachRingUnit(plan, static_cast<std::size_t>(unit), [&](std::size_t v) {
        const TEinheit& other = *plan.unit(v);
        if (other.Lehrer == e->Lehrer)
            addUnitPupils(plan, other, pupils);
    });
    std::string lines;
    std::size_t count = 0;
    for (std::size_t n = 1; n <= kMaxSchueler; ++n) {
        if (!IsSetMember(n, pupils))
            continue;
        ++count;
        lines += "\r" + std::to_string(n) + ": ";
        // A number in the set without a pupil record is still counted and listed, just without a
        // name.
        if (n <= plan.SchuelerZahl && plan.Schueler[n])
            lines += "  " + plan.Schueler[n]->Name + ", " + plan.Schueler[n]->Vorname + " (" +
                     plan.Schueler[n]->Klasse.str() + ")";
    }
    if (count == 0)
        return " Es sind keine Sch\xFCler eingetragen.";
    return std::to_string(count) + " Sch\xFCler:\r" + lines;
}

// --- captions ---

std::string PoolItemCaption(const tdaten2& plan, int klasse, bool poolOpen)
{
    // An open pool decides the caption before the class is looked at, so closing is offered
    // without a valid class too.
    if (poolOpen)
        return "Pool schlie\xDF" "en";
    if (!plan.schoolClass(static_cast<std::size_t>(std::max(klasse, 0))))
        return "Klassenpool anlegen";
    // Cut to 25 characters, counted over the class name and the fixed text together.
    return (listShortName(plan, EntityKind::Classes, static_cast<std::size_t>(klasse)) + " Klassenpool anlegen").substr(0, 25);
}

CountChange LowerCount(int count)
{
    // The count stops at 4: 5 becomes 4 without a message, while 4 or less comes back unchanged
    // together with the message.
    if (count < 5)
        return {count, "Minimaler Wert 4 ist erreicht!"};
    return {count - 1, {}};
}

} // namespace korva::mainplan
