#include "plantool/placed_plan_check.h"

#include "placement/problem_texts.h"
#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/plan_entries.h"
#include "plandata/entity_kinds.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/placement_ratings.h"
#include "plandata/program_state.h"
#include "plandata/slot_access.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace korva::plantool {

namespace {

struct Ring {
    std::vector<std::size_t> units;
    std::vector<std::size_t> teachers;
    std::vector<std::size_t> classes;
};

void addOnce(std::vector<std::size_t>& list, std::size_t n)
{
    if (n != 0 && std::find(list.begin(), list.end(), n) == list.end())
        list.push_back(n);
}

Ring ringOf(const tdaten2& plan, std::size_t unit)
{
    Ring ring;
    ForEachRingUnit(plan, unit, [&](std::size_t u) {
        const TEinheit& e = *plan.unit(u);
        ring.units.push_back(u);
        if (plan.teacher(e.Lehrer))
            addOnce(ring.teachers, e.Lehrer);
        if (plan.schoolClass(e.Klasse))
            addOnce(ring.classes, e.Klasse);
    });
    return ring;
}

bool ringPlacedAt(const tdaten2& plan, const Ring& ring, std::size_t slot)
{
    return std::any_of(ring.units.begin(), ring.units.end(), [&](std::size_t u) { return IsUnitPlacedAt(plan, u, slot); });
}

// The ring's placed lessons, each as the slots of one block: single slots, or for a unit placed
// in blocks of L periods the runs of a day cut into pieces of L.
std::vector<std::vector<std::size_t>> placedBlocks(const tdaten2& plan, std::size_t unit, const Ring& ring)
{
    std::vector<std::vector<std::size_t>> blocks;
    const std::size_t length = static_cast<std::size_t>(std::max(1, static_cast<int>(plan.unit(unit)->Blockgroesse)));
    const std::size_t periods = std::min<std::size_t>(plan.StundenProTag, kMaxStunden);
    const std::size_t days = std::min<std::size_t>(plan.TageZahl, kMaxTage);
    for (std::size_t d = 1; d <= days; ++d) {
        std::vector<std::size_t> run;
        auto closeRun = [&] {
            for (std::size_t i = 0; i < run.size(); i += length)
                blocks.emplace_back(run.begin() + static_cast<std::ptrdiff_t>(i),
                                    run.begin() + static_cast<std::ptrdiff_t>(std::min(run.size(), i + length)));
            run.clear();
        };
        for (std::size_t p = 1; p <= periods; ++p) {
            const std::size_t slot = plan.slotAt(d, p);
            if (slot != 0 && plan.isValidSlot(slot) && ringPlacedAt(plan, ring, slot)) {
                run.push_back(slot);
                if (length == 1)
                    closeRun();
            } else {
                closeRun();
            }
        }
        closeRun();
    }
    return blocks;
}

// The room checks beside the slot test: a room used at one slot by lessons of two coupling
// rings, or used while it is blocked or holds a special hour.
void findRoomClashes(const tdaten2& plan, std::vector<PlacedProblem>& problems)
{
    std::vector<std::vector<std::size_t>> users(plan.RaeumeZahl + 1u); // one unit per ring using the room
    for (std::size_t slot = 1; slot <= plan.SlotZahl; ++slot) {
        for (auto& list : users)
            list.clear();
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t) {
            const int entry = slots::teacherEntryValue(plan, t, slot);
            const TRaumliste* rooms = slots::teacherRooms(plan, t, slot);
            if (entry <= 0 || !plan.unit(static_cast<std::size_t>(entry)) || !rooms)
                continue;
            const auto unit = static_cast<std::size_t>(entry);
            for (std::size_t i = 1; i <= slots::roomCount(*rooms); ++i) {
                const std::size_t r = rooms->Raum[i];
                if (r < 1 || r > plan.RaeumeZahl)
                    continue;
                std::vector<std::size_t>& list = users[r];
                if (std::none_of(list.begin(), list.end(), [&](std::size_t u) { return AreInSameCoupling(plan, u, unit); }))
                    list.push_back(unit);
            }
        }
        for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r) {
            const TRaumbelegung* occupation = slots::roomOccupation(plan, r, slot);
            const bool blocked = occupation && occupation->Lehrer < 0;
            const std::vector<std::size_t>& list = users[r];
            for (std::size_t i = blocked ? 0 : 1; i < list.size(); ++i) {
                // The clash joins what the slot test found for the lesson at that slot.
                auto same = std::find_if(problems.begin(), problems.end(), [&](const PlacedProblem& p) {
                    return p.slot == slot && p.room == 0 && AreInSameCoupling(plan, p.unit, list[i]);
                });
                PlacedProblem& p = same != problems.end() ? *same : problems.emplace_back();
                p.slot = slot;
                p.unit = p.unit ? p.unit : list[i];
                p.room = r;
                p.otherUnit = blocked ? 0 : list.front();
            }
        }
    }
}

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string lessonText(const tdaten2& plan, std::size_t unit)
{
    return trimmed(FormatUnitShortText(plan, static_cast<int>(unit)));
}

// The German texts of a problem, one per broken condition.
std::vector<std::string> problemTexts(const tdaten2& plan, const PlacedProblem& p)
{
    std::vector<std::string> texts;
    if (p.room != 0) {
        const std::string room(plan.room(p.room) ? std::string(plan.room(p.room)->Kuerzel) : std::to_string(p.room));
        texts.push_back(p.otherUnit ? "Raum " + room + " doppelt belegt (mit " + lessonText(plan, p.otherUnit) + ")"
                                    : "Raum " + room + " gesperrt oder durch Sonderstunde belegt");
    }
    // Bits that the texts of the placing dialogs do not name.
    static const std::pair<TSetzProbleme, const char*> kOwnTexts[] = {
        {SetzTest::Klassen, "Klasse nicht frei"},
        {SetzTest::Lehrer, "Lehrkraft nicht frei"},
        {SetzProblem::Echtzeit, "Zeit\xFC" "berschneidung im Zeitraster"},
        {SetzTest::PseudoBelegt, "Klasse durch Pseudounterricht belegt"},
        {SetzTest::FreieTage, "Freier Tag der Lehrkraft"},
        {SetzTest::Zeitvorgabe, "Zeitvorgabe verletzt"},
        {SetzTest::Wochenstunden, "Gesamtstundenzahl \xFC" "berschritten"},
        {SetzTest::EinTag, "Nicht alle Stunden an einem Tag"},
        {SetzTest::Folgetage, "Aufeinanderfolgende Tage"},
        {SetzTest::Block, "Blockeigenschaften verletzt"},
        {SetzTest::DoppelVormittagsende, "Doppelstunde am Vormittagsende"},
        {SetzTest::Doppelstundeneinheiten, "Doppelstundeneinheit"},
    };
    for (const auto& [bit, text] : kOwnTexts)
        if (p.problems & bit)
            texts.emplace_back(text);
    if (p.problems & SetzTest::Raeume) {
        std::vector<std::string> lines;
        std::string joined;
        DescribeRoomProblems(plan, p.roomEntries, &lines, joined);
        bool named = false;
        for (const std::string& line : lines)
            // The unit lines start in the first column, the problems below them are indented.
            if (const std::string text = trimmed(line); !line.empty() && line[0] == ' ') {
                // A detail in brackets belongs to the problem above it.
                if (text.front() == '(' && named)
                    texts.back() += " " + text;
                else if (std::find(texts.begin(), texts.end(), text) == texts.end())
                    texts.push_back(text);
                named = true;
            }
        if (!named)
            texts.emplace_back("Kein Raum frei");
    }
    std::vector<std::string> rules;
    std::string joined;
    DescribeProblemBits(plan, false, &rules, joined, p.problems, 0);
    texts.insert(texts.end(), rules.begin(), rules.end());
    return texts;
}

std::string padLeft(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string padRight(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

template <class NameOf>
void appendTable(std::string& out, const char* heading, const std::vector<EntityLine>& lines, NameOf&& nameOf)
{
    static const char* const kColumns[] = {"Soll", "Verplant", "Kollisionen", "Regelverst\xF6\xDF" "e"};
    std::size_t nameWidth = std::string(heading).size();
    for (const EntityLine& line : lines)
        nameWidth = std::max(nameWidth, nameOf(line.number).size());
    out += padRight(heading, nameWidth);
    for (const char* column : kColumns)
        out += std::string("  ") + column;
    out += '\n';
    for (const EntityLine& line : lines) {
        out += padRight(nameOf(line.number), nameWidth);
        const int values[] = {line.wanted, line.placed, line.collisions, line.ruleProblems};
        for (std::size_t c = 0; c < std::size(values); ++c)
            out += "  " + padLeft(std::to_string(values[c]), std::string(kColumns[c]).size());
        out += '\n';
    }
}

} // namespace

// --- the working copy ---

PlacedLessonTester::PlacedLessonTester() = default;
PlacedLessonTester::~PlacedLessonTester() = default;

bool PlacedLessonTester::start(const tdaten2& plan)
{
    m_plan = &plan;
    m_work = std::make_unique<tdaten2>();
    return CopyPlanData(plan, *m_work);
}

const tdaten2& PlacedLessonTester::working() const { return *m_work; }

TSetzProbleme PlacedLessonTester::test(std::size_t unit, const std::vector<std::size_t>& blockSlots,
                                       TDynIntArr2& roomEntries, bool asPlaced)
{
    roomEntries.clear();
    if (blockSlots.empty() || !m_plan->unit(unit))
        return 0;
    tdaten2& work = *m_work;
    const tdaten2& plan = *m_plan;
    for (std::size_t slot : blockSlots)
        RemoveUnitFromSlot(work, unit, slot);

    // A unit whose block size the plan's load passes raised (two hours with one double become a
    // block of two) may stand as single lessons; testing such a lesson as a whole block would
    // report the neighbouring period's lesson as a collision. It is tested where it stands, and
    // the short block is the rule it breaks. The unit records are put back below.
    TSetzProbleme shortBlock = 0;
    const int length = std::max(1, static_cast<int>(plan.unit(unit)->Blockgroesse));
    const int held = static_cast<int>(blockSlots.size());
    if (asPlaced && held < length) {
        if (held != plan.unit(unit)->Wochenstunden % length)
            shortBlock = SetzTest::Block;
        ForEachRingUnit(work, unit, [&](std::size_t u) { work.Einheiten[u]->Blockgroesse = static_cast<std::uint8_t>(held); });
    }

    TProblemFeld feld;
    const TSetzProbleme problems = shortBlock | TestUnitAtSlot(work, false, PlacedPlanTests(), static_cast<std::int32_t>(unit),
                                                  static_cast<std::uint8_t>(blockSlots.front()), feld, false, programState().Settings);
    roomEntries = feld.Eintraege;

    // Taking a lesson out changes only the records of its ring's units, teachers and classes and
    // the rooms' bookings at its slots; they are put back from the plan itself.
    Ring ring = ringOf(plan, unit);
    // A damaged file can give a coupling number to units outside the ring; removing follows both.
    if (const std::uint16_t coupling = plan.unit(unit)->Kopplung; coupling != 0)
        for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
            if (const TEinheit* e = plan.unit(u); e && e->Kopplung == coupling) {
                addOnce(ring.units, u);
                if (plan.teacher(e->Lehrer))
                    addOnce(ring.teachers, e->Lehrer);
                if (plan.schoolClass(e->Klasse))
                    addOnce(ring.classes, e->Klasse);
            }
    for (std::size_t u : ring.units)
        *work.Einheiten[u] = *plan.Einheiten[u];
    for (std::size_t t : ring.teachers)
        *work.Lehrer[t] = *plan.Lehrer[t];
    for (std::size_t k : ring.classes)
        *work.Klassen[k] = *plan.Klassen[k];
    for (std::size_t r = 1; r <= plan.RaeumeZahl; ++r)
        if (const TRaum* from = plan.room(r); from && work.room(r))
            for (std::size_t slot : blockSlots)
                if (slot < from->Belegung.size() && slot < work.Raeume[r]->Belegung.size())
                    work.Raeume[r]->Belegung[slot] = from->Belegung[slot];
    return problems;
}

// --- the check ---

TSetzTestFlags PlacedPlanTests() { return programState().SetzTests | SetzTest::Klassen | SetzTest::Lehrer; }

PlacedPlanReport CheckPlacedPlan(const tdaten2& plan)
{
    PlacedPlanReport report;
    PlacedLessonTester tester;
    if (tester.start(plan)) {
        std::vector<bool> seen(plan.EinheitenZahl + 1u, false);
        for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u) {
            if (seen[u] || !plan.unit(u))
                continue;
            const Ring ring = ringOf(plan, u);
            for (std::size_t member : ring.units)
                seen[member] = true;
            for (const std::vector<std::size_t>& block : placedBlocks(plan, u, ring)) {
                PlacedProblem p;
                p.slot = block.front();
                p.unit = u;
                p.problems = tester.test(u, block, p.roomEntries, true);
                if (p.problems != 0 && p.problems != kInvalidSlotTest)
                    report.problems.push_back(std::move(p));
            }
        }
    }
    findRoomClashes(plan, report.problems);
    std::stable_sort(report.problems.begin(), report.problems.end(), [&](const PlacedProblem& a, const PlacedProblem& b) {
        return std::tuple(plan.SlotTag[a.slot], plan.SlotStunde[a.slot], a.unit) <
               std::tuple(plan.SlotTag[b.slot], plan.SlotStunde[b.slot], b.unit);
    });

    std::vector<EntityLine> classes(plan.KlassenZahl + 1u);
    std::vector<EntityLine> teachers(plan.LehrerZahl + 1u);
    // A class may allow gaps in the morning (flag 0x200) or the afternoon (0x400).
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k) {
        const tkla2* c = plan.schoolClass(k);
        if (!c || !IsGradeClass(plan, k) || (c->Klassenflags & 0x80))
            continue;
        for (std::size_t slot = 1; slot <= plan.SlotZahl; ++slot) {
            const std::uint16_t allowed = slot <= plan.MorgenSlotZahl ? 0x200 : 0x400;
            if ((c->Klassenflags & allowed) == 0 && IsClassGapAt(plan, k, slot)) {
                report.classGaps.emplace_back(k, slot);
                ++classes[k].ruleProblems;
            }
        }
    }
    for (const PlacedProblem& p : report.problems) {
        Ring ring = ringOf(plan, p.unit);
        auto count = [&](EntityLine& line) {
            line.collisions += p.isCollision();
            line.ruleProblems += p.isRuleProblem();
        };
        for (std::size_t k : ring.classes)
            count(classes[k]);
        for (std::size_t t : ring.teachers)
            count(teachers[t]);
        // A room taken twice is a collision of the other lesson too.
        if (p.otherUnit != 0) {
            const Ring other = ringOf(plan, p.otherUnit);
            for (std::size_t k : other.classes)
                if (std::find(ring.classes.begin(), ring.classes.end(), k) == ring.classes.end())
                    ++classes[k].collisions;
            for (std::size_t t : other.teachers)
                if (std::find(ring.teachers.begin(), ring.teachers.end(), t) == ring.teachers.end())
                    ++teachers[t].collisions;
        }
    }
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (const tkla2* c = plan.schoolClass(k)) {
            EntityLine line = classes[k];
            line.number = k;
            line.wanted = c->Wochenstunden;
            line.placed = c->VerplanteStunden;
            report.classes.push_back(line);
        }
    for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
        if (const TLehrer* l = plan.teacher(t)) {
            EntityLine line = teachers[t];
            line.number = t;
            line.wanted = l->Wochenstunden;
            line.placed = l->VerplanteStunden;
            report.teachers.push_back(line);
        }
    return report;
}

std::string FormatPlacedPlanReport(const tdaten2& plan, const PlacedPlanReport& report)
{
    std::string out;
    appendTable(out, "Klasse", report.classes, [&](std::size_t k) { return std::string(plan.schoolClass(k)->Kuerzel); });
    out += '\n';
    appendTable(out, "Lehrkraft", report.teachers, [&](std::size_t t) { return std::string(plan.teacher(t)->Kuerzel); });
    out += '\n';
    if (!report.classGaps.empty()) {
        out += "L\xFC" "cken in Klassenpl\xE4nen (" + std::to_string(report.classGaps.size()) + "):\n";
        for (const auto& [k, slot] : report.classGaps)
            out += FormatSlotLabel(plan, slot) + "  " + std::string(plan.schoolClass(k)->Kuerzel) + ": L\xFC" "cke im Klassenplan\n";
        out += '\n';
    }
    if (report.problems.empty()) {
        out += "Keine Kollisionen und keine Regelverst\xF6\xDF" "e im gesetzten Plan.\n";
        return out;
    }
    out += "Kollisionen und Regelverst\xF6\xDF" "e im gesetzten Plan (" + std::to_string(report.problems.size()) + "):\n";
    for (const PlacedProblem& p : report.problems) {
        std::string line = FormatSlotLabel(plan, p.slot) + "  " + lessonText(plan, p.unit) + ": ";
        const std::vector<std::string> texts = problemTexts(plan, p);
        for (std::size_t i = 0; i < texts.size(); ++i)
            line += (i ? ", " : "") + texts[i];
        out += line + '\n';
    }
    return out;
}

} // namespace korva::plantool
