/*
 * Finds changed class, teacher or room plans by expanding one slot template against both plans and
 * comparing the resulting texts instead of the raw entries. ListChangedPlans builds one Side per
 * plan, translates each open-plan number through the comparison's map, and writes every difference
 * to the changed set, the report line and the slot marks of the open plan. The remaining functions
 * stand apart from that run: they switch highlight bits and pick the layout file.
 */
#include "checks/changed_plans.h"

#include "printing/html_output.h"

#include "placement/plan_removal.h"
#include "plandata/entity_texts.h"
#include "plandata/tdaten2.h"
#include "plandata/time_wishes.h"
#include "plandata/week_grid.h"
#include "printing/print_run.h"
#include "printing/record_collection.h"
#include "printing/text_expansion.h"

namespace korva {

namespace {

// Entities are numbered from 1, so the count is also the last number. A kind that is neither
// classes nor teachers counts as rooms.
std::size_t entityCount(const tdaten2& p, int kind)
{
    return kind == kChangedClassPlans ? p.KlassenZahl : kind == kChangedTeacherPlans ? p.LehrerZahl : p.RaeumeZahl;
}

std::string entityName(const tdaten2& p, int kind, std::size_t n)
{
    if (kind == kChangedClassPlans)
        return p.schoolClass(n) ? p.schoolClass(n)->Kuerzel.str() : std::string();
    if (kind == kChangedTeacherPlans)
        return GetTeacherFullName(p, n);
    return p.room(n) ? p.room(n)->Kuerzel.str() : std::string();
}

// Indexed by the number in the open plan; the value is the number in the comparison plan, and
// ListChangedPlans takes 0 as no match.
const std::vector<std::int32_t>& mapOf(const PlanComparison& c, int kind)
{
    return kind == kChangedClassPlans ? c.classesPV : kind == kChangedTeacherPlans ? c.teachersPV : c.roomsPV;
}

// A missing entity or a slot beyond its array counts as not empty. A true result therefore
// guarantees that the entity exists and the slot can be written, which ListChangedPlans relies on
// for classes.
bool isEmptyAt(const tdaten2& p, int kind, std::size_t n, std::size_t s)
{
    if (kind == kChangedClassPlans) {
        const tkla2* k = p.schoolClass(n);
        return k && s < k->Plan.size() && k->Plan[s] == 0;
    }
    if (kind == kChangedTeacherPlans) {
        const TLehrer* t = p.teacher(n);
        return t && s < t->Plan.size() && t->Plan[s] == 0;
    }
    const TRaum* r = p.room(n);
    return r && s < r->Belegung.size() && r->Belegung[s].Lehrer == 0 && r->Belegung[s].Anzahl == 0;
}

// Both plans' loop stacks: the slot level, then the entity level of the kind.
struct Side {
    PrintRun run;
    // The run receives the addresses of these two sets, and collect selects by rewriting them in
    // place. A Side must therefore stay where it was built.
    TAuswahlMenge slots{};
    TAuswahlMenge entities{};
    TLoopRecordList records{kMaxLoopRecords};

    Side(const tdaten2& plan, char letter, const std::string& text) : run(plan)
    {
        run.push('S', true, &slots);
        run.push(letter, true, &entities);
        // Prepared once per Side, so collect has to be called with this same text.
        PrepareTextEvaluation(run, text);
    }
    // Returns one expanded text per record of a single slot and entity, or an empty list if there
    // are no records.
    std::vector<std::string> collect(std::size_t slot, std::size_t entity, const std::string& text)
    {
        // Without this reset the slot and entity of the previous call would stay selected.
        slots = TAuswahlMenge{};
        entities = TAuswahlMenge{};
        // The slot loop of the layouts counts slots in the order of the week.
        IncludeSetMember(static_cast<std::size_t>(ChronologicalPosition(run.plan, slot)), slots);
        IncludeSetMember(entity, entities);
        CollectLoopRecords(run, text, records);
        std::vector<std::string> texts;
        for (int i = 1; i <= records.Count; ++i)
            texts.push_back(ExpandFieldText(run, records.item(i), kExpandNormal, text));
        return texts;
    }
};

// Unchanged when both sides hold as many records and every record of the open plan finds one
// with the same text in the comparison plan.
bool slotRecordsEqual(const std::vector<std::string>& open, const std::vector<std::string>& other)
{
    // The size test catches additions: open {A} against {A, B} would pass the loop below, since A
    // is found. Order does not matter, and two empty lists are equal, so a slot free in both plans
    // is unchanged.
    if (open.size() != other.size())
        return false;
    for (const std::string& text : open) {
        bool found = false;
        for (const std::string& candidate : other)
            found = found || candidate == text;
        if (!found)
            return false;
    }
    return true;
}

} // namespace

// Serves both as the loop letter of a Side and as the letter that ChangedPlansLayoutFile looks
// for.
char ChangedPlanLetter(int kind) { return kind == kChangedClassPlans ? 'k' : kind == kChangedTeacherPlans ? 'l' : 'r'; }

std::string ChangedPlanTemplate(int kind)
{
    if (kind == kChangedClassPlans)
        return "{vlk}{vfk}{rk}{xk}";
    if (kind == kChangedTeacherPlans)
        return "{vkk}{vfk}{rk}{xk}{ao}";
    return "{vlk}{vfk}{vK}{xk}";
}

void ListChangedPlans(tdaten2& open, const PlanComparison& c, const ChangedPlansRun& job, TAuswahlMenge& changed,
                      TestResult& result)
{
    // The outputs are reset before the early return, so a missing comparison plan leaves no
    // results of an earlier run.
    result.clear();
    changed = TAuswahlMenge{};
    if (!c.comparison)
        return;
    const int kind = job.kind;
    const std::string text = ChangedPlanTemplate(kind);
    const char letter = ChangedPlanLetter(kind);
    Side mine(open, letter, text);
    Side theirs(*c.comparison, letter, text);
    const auto& map = mapOf(c, kind);
    for (std::size_t i = 1; i <= entityCount(open, kind); ++i) {
        // The map may be shorter than the entity count. With map[5] = 7, plan 5 here is compared
        // with plan 7 there; the slot number is not translated.
        const std::size_t m = i < map.size() ? static_cast<std::size_t>(map[i]) : 0;
        if (!IsSetMember(i, job.selected) || m == 0)
            continue;
        if (job.progress)
            job.progress("Planvergleich:  " + entityName(open, kind, i));
        std::string line;
        for (std::size_t s = 1; s <= open.SlotZahl; ++s) {
            // Both sides are collected before this slot is marked or filled below, so the
            // temporary entry cannot influence its own comparison.
            if (slotRecordsEqual(mine.collect(s, i, text), theirs.collect(s, m, text)))
                continue;
            IncludeSetMember(i, changed);
            // The name is added at the first changed slot only, so an empty line after the loop
            // means an unchanged plan.
            if (line.empty())
                line = entityName(open, kind, i) + " :";
            line += " " + FormatSlotShortLabel(open, s);
            SetSlotMark(open, kind, i, open.SlotStunde[s], open.SlotTag[s], true);
            // An emptied slot shows in the printout through the temporary entry.
            if (isEmptyAt(open, kind, i, s)) {
                if (kind == kChangedClassPlans)
                    open.schoolClass(i)->Plan[s] = kTemporaryMarkEntry;
                else
                    SetSpecialEntry(open, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(kind), false,
                                    kTemporaryMarkEntry, static_cast<std::int32_t>(i));
            }
        }
        if (!line.empty())
            result.finding(line);
    }
    // The literals are split after \xFC because the following "be" would otherwise be read as
    // further hex digits of the escape.
    const char* titles[] = {"", "Ge\xE4nderte Klassenpl\xE4ne gegen\xFC" "ber ", "Ge\xE4nderte Lehrerpl\xE4ne gegen\xFC" "ber ",
                            "Ge\xE4nderte Raumpl\xE4ne gegen\xFC" "ber "};
    result.title = std::string(titles[kind >= 1 && kind <= 3 ? kind : 1]) + c.comparisonFile;
}

std::uint32_t WithHighlightBold(std::uint32_t flags, bool on)
{
    return on ? flags | kHighlightBold : flags & ~kHighlightBold;
}

// Switching on clears the background bit; switching off leaves it as it was, so the two are never
// set together by these functions.
std::uint32_t WithHighlightTextColour(std::uint32_t flags, bool on)
{
    return on ? (flags | kHighlightColor) & ~kHighlightBackground : flags & ~kHighlightColor;
}

std::uint32_t WithHighlightBackground(std::uint32_t flags, bool on)
{
    return on ? (flags | kHighlightBackground) & ~kHighlightColor : flags & ~kHighlightBackground;
}

// Bits of the colour argument outside the colour mask are dropped, so they cannot alter the
// switches.
std::uint32_t WithHighlightColour(std::uint32_t flags, std::uint32_t colour)
{
    return (flags & ~kHighlightColourBits) | (colour & kHighlightColourBits);
}

// For teachers, "a.ft~l" yields "a.ft". A value without a tilde, or with nothing behind its first
// one, is passed over; if no value matches, the letter l gives "lplan.ft".
std::string ChangedPlansLayoutFile(const std::vector<std::string>& printMenuValues, int kind)
{
    const char letter = ChangedPlanLetter(kind);
    for (const std::string& value : printMenuValues) {
        const std::size_t tilde = value.find('~');
        if (tilde != std::string::npos && tilde + 1 < value.size() && value[tilde + 1] == letter)
            return value.substr(0, tilde);
    }
    return std::string(1, letter) + "plan.ft";
}

} // namespace korva
