/*
 * Decides which plan a click names and where it goes, without touching a widget. A cell becomes a
 * PlanChoice through one of the PlanOf functions, FollowUpPlans adds the further plans of a menu
 * command, and PlanTabs keeps the tab row of one window. A plan is a pair of kind (1 class, 2
 * teacher, 3 room) and number counted from 1, so 0 stands for "none" in both. The day and its plan
 * are only read here.
 */
#include "substdialogs/plan_window_logic.h"

#include "plandata/entity_kinds.h"
#include "plandata/tdaten2.h"
#include "substdata/day_records.h"
#include "substdata/day_lessons.h"

#include <algorithm>

namespace korva {

namespace {

constexpr std::uint32_t kSupervisionOrSpecial = EntryFlag::Supervision | EntryFlag::SpecialHour;

const TVertretungseintrag* entryOf(const TTagesplan& day, std::size_t i)
{
    // Entries count from 1 up to and including EintragZahl. Index 0 and a day without a plan give
    // null, which the callers answer with a wholly empty choice.
    return day.Plan && i >= 1 && i <= day.EintragZahl ? &day.Eintraege[i] : nullptr;
}

PlanChoice pick(int kind, std::size_t number, std::size_t entry)
{
    // Number 0 forces kind 0, so the caller has to ask for a plan, but the entry survives for the
    // highlight: pick(3, 0, 7) gives {0, 0, 7}.
    return number ? PlanChoice{kind, number, entry} : PlanChoice{0, 0, entry};
}

std::size_t countOf(const tdaten2& plan, int kind)
{
    switch (kind) {
    case 1:
        return plan.KlassenZahl;
    case 2:
        return plan.LehrerZahl;
    case 3:
        return plan.RaeumeZahl;
    default:
        return 0;
    }
}

} // namespace

// The search covers slots 1 to 5 only. When those are taken the answer is 6 whatever slot 6 holds,
// so the result can be a slot already in use. Index 0 of the array is not read.
int ChooseExtraPlanSlot(const std::array<PlanSlotState, kExtraPlanSlots + 1>& slots, int lastUsed, bool further)
{
    // 0 fails the range test below and so leads to the search; a lastUsed of 0 takes the same way
    // when no window was used yet.
    const int start = further ? 0 : lastUsed;
    if (start >= 1 && start <= kExtraPlanSlots)
        return start;
    for (int s = 1; s < kExtraPlanSlots; ++s)
        if (slots[static_cast<std::size_t>(s)] == PlanSlotState::Empty)
            return s;
    return kExtraPlanSlots;
}

bool OpensFurtherWindow(PlanCommand command)
{
    return command != PlanCommand::Previous && command != PlanCommand::Button;
}

PlanChoice PlanOfAbsenceCell(const TTagesplan& day, std::size_t entry, char code)
{
    const TVertretungseintrag* e = entryOf(day, entry);
    if (!e)
        return {};
    switch (code) {
    case 'A':
        return pick(1, e->Klasse, entry);
    case 'E':
        return pick(2, e->Lehrer, entry);
    case 'U':
        return pick(3, e->Raum, entry);
    default:
        return {0, 0, entry};
    }
}

PlanChoice PlanOfSubstitutionCell(const TTagesplan& day, std::size_t entry, char code, PlanCommand command)
{
    const TVertretungseintrag* e = entryOf(day, entry);
    if (!e)
        return {};
    // For supervisions and special hours the class field is not taken as a class: the class
    // columns lead to the teacher, and TeachersOfClass names no plan.
    const bool duty = (e->Flags & kSupervisionOrSpecial) != 0;
    switch (command) {
    case PlanCommand::Coupling:
        // These commands outrank the column. A coupling prefers Vertreter and falls back to
        // Lehrer, except in column 'L': with Lehrer 4 and Vertreter 9, 'L' gives 4 and the other
        // columns give 9.
        return pick(2, code == 'L' && e->Lehrer ? e->Lehrer : (e->Vertreter ? e->Vertreter : e->Lehrer), entry);
    case PlanCommand::TeachersOfClass:
        return pick(1, duty ? 0 : e->Klasse, entry);
    case PlanCommand::ClassesOfTeacher:
        // Here Lehrer comes first. Vertreter is taken when Lehrer is 0, or in column 'l' when it
        // is set.
        return pick(2, (e->Lehrer == 0 || (code == 'l' && e->Vertreter)) ? e->Vertreter : e->Lehrer, entry);
    default:
        break;
    }
    switch (code) {
    case 'K':
    case 'k':
        return duty ? pick(2, e->Lehrer, entry) : pick(1, e->Klasse, entry);
    case 'L':
        return pick(2, e->Lehrer, entry);
    case 'R':
        return pick(3, e->Raum, entry);
    case 'l':
        return pick(2, e->Vertreter, entry);
    case 'r':
        return pick(3, e->Vertretungsraum, entry);
    default:
        return {0, 0, entry};
    }
}

PlanChoice PlanOfExtraWorkCell(const TTagesplan& day, std::size_t record, int column, PlanCommand command)
{
    // The record counts from 1 and is tested against the counter and the real size, so a counter
    // larger than the container cannot lead past its end.
    if (record < 1 || record > day.MehrarbeitZahl || record >= day.Mehrarbeit.size())
        return {};
    const TMehrarbeitseintrag& r = day.Mehrarbeit[record];
    // The page highlights the day's first entry, whatever the record.
    const std::size_t entry = day.EintragZahl ? 1 : 0;
    // The command wins over the column: TeachersOfClass takes the class even in column 1, and
    // ClassesOfTeacher the teacher even in column 2.
    if ((column == 1 && command != PlanCommand::TeachersOfClass) || command == PlanCommand::ClassesOfTeacher)
        return pick(2, r.Lehrer, entry);
    if (column == 2 || command == PlanCommand::TeachersOfClass)
        return pick(1, r.Klasse, entry);
    return {0, 0, entry};
}

// The list may name a plan twice, such as one class in two units of a ring; PlanTabs::add answers
// a repeat with the tab already there.
std::vector<std::pair<int, std::size_t>> FollowUpPlans(const SubstContext& ctx, const TTagesplan& day,
                                                       const PlanChoice& first, PlanCommand command)
{
    std::vector<std::pair<int, std::size_t>> out;
    if (!day.Plan || first.number == 0)
        return out;
    const tdaten2& plan = *day.Plan;
    if (command == PlanCommand::Coupling) {
        const std::size_t start = FindEntryLessonUnit(ctx, day, first.entry);
        std::size_t u = start;
        // The walk follows Ringnachfolger until it is back at the start. The guard ends it after
        // EinheitenZahl + 1 steps if the chain runs into a loop that misses the start.
        for (std::size_t guard = 0; u && guard <= plan.EinheitenZahl; ++guard) {
            const TEinheit* unit = plan.unit(u);
            if (!unit)
                break;
            if (unit->Lehrer)
                out.emplace_back(2, unit->Lehrer);
            if (unit->Klasse)
                out.emplace_back(1, unit->Klasse);
            u = unit->Ringnachfolger;
            if (u == start)
                break;
        }
    } else if (command == PlanCommand::TeachersOfClass && first.kind == 1) {
        // The kind test above matters, because first.number is used as a class number here and as
        // a teacher number in the next branch.
        for (std::size_t t = 1; t <= plan.LehrerZahl; ++t)
            if (DoesTeacherTeachClass(plan, t, first.number))
                out.emplace_back(2, t);
    } else if (command == PlanCommand::ClassesOfTeacher && first.kind == 2) {
        for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
            if (DoesTeacherTeachClass(plan, first.number, k))
                out.emplace_back(1, k);
    }
    return out;
}

int PlanTabs::find(int kind, std::size_t number) const
{
    // Tabs are matched by short name, not by number, so two numbers of one kind with the same
    // short name share a tab.
    const std::string text = GetEntityShortName(*m_plan, static_cast<TKLRArt>(kind), number);
    for (std::size_t i = 0; i < m_tabs.size(); ++i)
        if (m_tabs[i].kind == kind && m_tabs[i].text == text)
            return static_cast<int>(i);
    return -1;
}

int PlanTabs::add(int kind, std::size_t number)
{
    if (number == 0 || kind < 1 || kind > 3)
        return -1;
    if (const int at = find(kind, number); at >= 0)
        return at;
    m_tabs.push_back({kind, number, GetEntityShortName(*m_plan, static_cast<TKLRArt>(kind), number)});
    return static_cast<int>(m_tabs.size()) - 1;
}

int PlanTabs::addSet(int kind, std::vector<std::size_t> numbers)
{
    // Sorting makes the last accepted number the highest one: {5, 0, 2} adds 2, then 5, skips 0
    // and returns the index of 5.
    std::sort(numbers.begin(), numbers.end());
    int last = -1;
    for (std::size_t n : numbers)
        if (const int at = add(kind, n); at >= 0)
            last = at;
    return last;
}

bool PlanTabs::remove(int index)
{
    // The last tab cannot be removed this way; only clear empties the row.
    if (m_tabs.size() <= 1 || index < 0 || static_cast<std::size_t>(index) >= m_tabs.size())
        return false;
    m_tabs.erase(m_tabs.begin() + index);
    return true;
}

// Replaces the tab in place and, unlike add, does not look for another tab of the same plan.
void PlanTabs::rewrite(int index, int kind, std::size_t number)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_tabs.size())
        return;
    m_tabs[static_cast<std::size_t>(index)] = {kind, number,
                                               GetEntityShortName(*m_plan, static_cast<TKLRArt>(kind), number)};
}

std::size_t StepPlanNumber(const tdaten2& plan, int kind, std::size_t number, bool forward)
{
    const std::size_t count = countOf(plan, kind);
    if (count == 0)
        return 0;
    // A number outside the range wraps too: with 12 classes, forward from 12 gives 1, and back
    // from 1 or 0 gives 12.
    if (forward)
        return number >= count ? 1 : number + 1;
    return number <= 1 ? count : number - 1;
}

std::string PlanWindowCaption(const tdaten2& plan, int kind, std::size_t number)
{
    return number ? GetEntityName(plan, number, static_cast<TKLRArt>(kind)) : std::string();
}

} // namespace korva
