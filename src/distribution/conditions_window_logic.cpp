/*
 * Holds the state behind a window for editing condition groups, with every command acting directly
 * on the plan. `show` is the hub: it derives the caption, the fields and the unit lines from the
 * plan, and commands that change membership or the set of groups end by calling it. Small edits
 * such as name, kind, weight or line order update the shown state in place instead. Deleting
 * groups renumbers those behind them, so the number of the group made for this window is corrected
 * with each deletion, because `mayClose` needs it at the end.
 */
#include "distribution/conditions_window_logic.h"

#include "distribution/condition_groups.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/message_boxes.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

// Nothing is shown yet and no group is made, not even in mode 3; the caller goes on with `show` or
// `createForUnits`.
ConditionsWindowLogic::ConditionsWindowLogic(tdaten2& plan, int mode) : m_plan(plan), m_mode(mode) {}

bool ConditionsWindowLogic::createForUnits(const TAuswahlMenge& units)
{
    if (!CreateConditionGroup(m_plan, units, 1, 3))
        return false;
    // A new group is appended, so its number equals the count.
    m_newGroup = m_plan.BedingungenZahl;
    show(m_newGroup);
    return true;
}

std::size_t ConditionsWindowLogic::lastGroup() const { return m_plan.BedingungenZahl; }

// Also writes to the plan, because the entry list is rebuilt before it is read. The lines start
// with the entries in their order, followed by lead units of the group that found no room among
// the six. Without a record `m_current` becomes 0, which turns the commands for the shown group
// into no-ops.
void ConditionsWindowLogic::show(std::size_t g)
{
    m_current = g;
    m_lines.clear();
    ClearSet(m_listed);
    m_shown = Shown{};
    m_shown.choiceVisible = m_plan.BedingungenZahl > 0;
    const TBedingung* c = m_plan.condition(g);
    if (!c) {
        m_current = 0;
        m_shown.caption = "Einheitengruppe 0";
        return;
    }
    m_shown.caption = "Einheitengruppe " + std::to_string(g);
    m_shown.name = c->Name.str();
    m_shown.nameEnabled = true;
    m_shown.groupPanel = true;
    m_shown.choiceVisible = true;
    m_shown.kind = c->Art >= 1 && c->Art <= kConditionKinds ? c->Art : 0;
    // Brings the stored weight into the range of the window without changing the record: -2 shows
    // as 2, 7 as 3.
    m_shown.weight = std::clamp(std::abs(c->Gewicht), 0, 3);
    RebuildConditionGroupEntries(m_plan, g);
    for (std::size_t i = 1; i <= 6; ++i)
        if (c->Einheiten[i] != 0)
            addLine(c->Einheiten[i]);
    for (std::size_t u = 1; u <= m_plan.LeiteinheitenZahl; ++u)
        if (const TEinheit* e = m_plan.unit(u); e && e->Bedingung == g && !IsCoupledWithGroupEntry(m_plan, g, u, 6))
            addLine(u);
}

// Gives one line per coupling: the unit is replaced by its lead unit, and `m_listed` stops a
// second line for the same lead. Units lacking a teacher, subject or class get none.
void ConditionsWindowLogic::addLine(std::size_t unit)
{
    const TEinheit* e = m_plan.unit(unit);
    if (!e || e->Lehrer == 0 || e->Fach == 0 || e->Klasse == 0)
        return;
    const std::size_t lead = FindCouplingLeadUnit(m_plan, unit);
    if (lead == 0 || IsSetMember(lead, m_listed))
        return;
    IncludeSetMember(lead, m_listed);
    UnitLine line;
    line.unit = lead;
    line.text = FormatUnitText(m_plan, static_cast<int>(lead));
    if (const std::uint16_t k = CouplingOfUnit(m_plan, lead))
        line.text += " (" + GetCouplingName(m_plan, k) + ")";
    const std::uint16_t group = m_plan.unit(lead)->Bedingung;
    line.colour = group == m_current ? LineColour::Window : group == 0 ? LineColour::NoGroup : LineColour::OtherGroup;
    m_lines.push_back(std::move(line));
}

// A missing record still yields an empty name, so that position g - 1 in the list keeps belonging
// to group g.
std::vector<std::string> ConditionsWindowLogic::groupNames() const
{
    std::vector<std::string> names;
    for (std::size_t g = 1; g <= m_plan.BedingungenZahl; ++g) {
        const TBedingung* c = m_plan.condition(g);
        names.push_back(c ? c->Name.str() : std::string());
    }
    return names;
}

std::vector<std::vector<std::string>> ConditionsWindowLogic::overviewRows() const
{
    std::vector<std::vector<std::string>> rows;
    for (std::size_t g = 1; g <= m_plan.BedingungenZahl; ++g) {
        const TBedingung* c = m_plan.condition(g);
        // Columns 0 and 1 take name and kind, and entry i goes to column i + 1, so entries 1 to 6
        // fill columns 2 to 7. Free entries leave their cell empty.
        std::vector<std::string> row(8);
        if (c) {
            row[0] = c->Name.str();
            row[1] = ConditionKindShortText(c->Art);
            for (std::size_t i = 1; i <= 6; ++i)
                if (c->Einheiten[i] != 0)
                    row[i + 1] = FormatUnitText(m_plan, c->Einheiten[i]);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void ConditionsWindowLogic::setName(const std::string& text)
{
    if (TBedingung* c = m_plan.condition(m_current)) {
        c->Name = text.substr(0, 7);
        // Read back from the record, so the window shows what was really stored.
        m_shown.name = c->Name.str();
    }
}

void ConditionsWindowLogic::setKind(int kind)
{
    if (TBedingung* c = m_plan.condition(m_current)) {
        c->Art = static_cast<std::uint16_t>(kind);
        m_shown.kind = kind;
    }
}

void ConditionsWindowLogic::setWeight(int weight)
{
    if (TBedingung* c = m_plan.condition(m_current)) {
        c->Gewicht = std::clamp(weight, 0, 3);
        m_shown.weight = c->Gewicht;
    }
}

std::string ConditionsWindowLogic::weightLabel(int weight) { return ConditionWeightText(std::clamp(weight, 0, 3)); }

// Leaves `m_newGroup` alone, so a group added here is not offered for deletion on closing.
bool ConditionsWindowLogic::addGroup()
{
    if (!CreateEmptyConditionGroup(m_plan))
        return false;
    show(lastGroup());
    return true;
}

void ConditionsWindowLogic::deleteCurrent()
{
    if (!m_plan.condition(m_current))
        return;
    // Corrected before the deletion, while the old numbers still hold. With the new group at 7 and
    // group 3 deleted it becomes 6; if it is the deleted one itself, 0 marks it as gone.
    if (m_current == m_newGroup)
        m_newGroup = 0;
    else if (m_newGroup > m_current)
        --m_newGroup;
    DeleteConditionGroup(m_plan, m_current);
    show(lastGroup());
}

// The question comes up only for units of another group. Once one unit of a ring has joined, its
// partners carry the current number and pass without asking.
void ConditionsWindowLogic::addUnits(const TAuswahlMenge& units)
{
    if (!m_plan.condition(m_current))
        return;
    for (std::size_t u = 1; u <= m_plan.EinheitenZahl; ++u) {
        const TEinheit* e = m_plan.unit(u);
        if (!e || !IsSetMember(u, units))
            continue;
        if (e->Bedingung != 0 && e->Bedingung != m_current) {
            const TBedingung* other = m_plan.condition(e->Bedingung);
            if (!ConfirmYesNo(FormatUnitText(m_plan, static_cast<int>(u)) + "ist bereits in der Gruppe " +
                              (other ? other->Name.str() : std::to_string(e->Bedingung)) +
                              " enhtalten!\rDennoch in die neue Gruppe aufnehmen?"))
                continue;
        }
        addLine(u);
        AddUnitToConditionGroup(m_plan, u, m_current);
    }
    RebuildConditionGroupEntries(m_plan, m_current);
    // The group being edited keeps its place among the others when unneeded ones go.
    const TAuswahlMenge unneeded = CollectUnneededConditionGroups(m_plan, m_current);
    // The set above holds the old numbers and must be collected before the removal renumbers the
    // groups. An unchanged count means that nothing was removed and both numbers stay valid.
    const std::size_t before = m_plan.BedingungenZahl;
    RemoveUnusedConditionGroups(m_plan, m_current, true);
    std::size_t g = m_current;
    std::size_t created = m_newGroup;
    if (m_plan.BedingungenZahl != before) {
        // Each removed group below the current one moves it down by one: current group 6 with 2
        // and 4 removed becomes 4. The new group is shifted in the same way, or set to 0 when it
        // was among those removed.
        for (std::size_t k = 1; k < m_current; ++k)
            if (IsSetMember(k, unneeded))
                --g;
        if (created != 0) {
            std::size_t shift = 0;
            for (std::size_t k = 1; k < m_newGroup; ++k)
                shift += IsSetMember(k, unneeded) ? 1 : 0;
            created = IsSetMember(m_newGroup, unneeded) ? 0 : m_newGroup - shift;
        }
    }
    m_newGroup = created;
    show(g);
}

// The line stands for a whole coupling, so its entire ring leaves the group. The group is checked
// again first, so that a unit belonging elsewhere is not torn out of its own group.
void ConditionsWindowLogic::removeLine(std::size_t row)
{
    if (row >= m_lines.size() || !m_plan.condition(m_current))
        return;
    const std::size_t u = m_lines[row].unit;
    if (m_plan.unit(u) && m_plan.unit(u)->Bedingung == m_current)
        RemoveUnitFromConditionGroup(m_plan, u);
    show(m_current);
}

// `to` is the position after the line has been taken out: moving A in A B C D from 0 to 2 gives B
// C A D. Lines beyond the sixth lose their entry but stay members through `Bedingung`. The order
// of the first six survives the next `show`, since the rebuild keeps existing entries in sequence.
void ConditionsWindowLogic::moveLine(std::size_t from, std::size_t to)
{
    TBedingung* c = m_plan.condition(m_current);
    if (!c || from >= m_lines.size() || to >= m_lines.size() || from == to)
        return;
    UnitLine moved = m_lines[from];
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(from));
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    c->Einheiten.fill(0);
    for (std::size_t i = 0; i < m_lines.size() && i < 6; ++i)
        c->Einheiten[i + 1] = static_cast<std::uint16_t>(m_lines[i].unit);
}

std::string ConditionsWindowLogic::checkText() const
{
    if (!m_plan.condition(m_current))
        return {};
    return IsConditionGroupSatisfied(m_plan, m_current) ? "Bedingung erf\xFCllt" : "Bedingung nicht erf\xFCllt";
}

// Filters the full list, so both lists share the same text and ascending order. The 0 names no
// group to be spared, unlike the call in `addUnits`.
std::vector<ConditionsWindowLogic::DeletionLine> ConditionsWindowLogic::unneededGroups() const
{
    const TAuswahlMenge set = CollectUnneededConditionGroups(m_plan, 0);
    std::vector<DeletionLine> lines;
    for (const DeletionLine& l : allGroups())
        if (IsSetMember(l.group, set))
            lines.push_back(l);
    return lines;
}

std::vector<ConditionsWindowLogic::DeletionLine> ConditionsWindowLogic::allGroups() const
{
    std::vector<DeletionLine> lines;
    for (std::size_t g = 1; g <= m_plan.BedingungenZahl; ++g) {
        const TBedingung* c = m_plan.condition(g);
        lines.push_back({g, std::to_string(g) + "   " + (c ? c->Name.str() : std::string())});
    }
    return lines;
}

void ConditionsWindowLogic::deleteGroups(const TAuswahlMenge& groups)
{
    // Shifted before the groups go, as their numbers are the old ones: with the new group at 5,
    // deleting 1, 3 and 8 makes it 3, while deleting 5 itself makes it 0.
    if (m_newGroup != 0) {
        std::size_t shift = 0;
        for (std::size_t k = 1; k < m_newGroup; ++k)
            shift += IsSetMember(k, groups) ? 1 : 0;
        m_newGroup = IsSetMember(m_newGroup, groups) ? 0 : m_newGroup - shift;
    }
    DeleteConditionGroups(m_plan, groups);
    show(lastGroup());
}

bool ConditionsWindowLogic::deleteAll()
{
    if (!ConfirmYesNo("Wirklich alle Bedingungen f\xFCr Unterrichtseinheiten l\xF6schen?"))
        return false;
    DeleteAllConditionGroups(m_plan);
    m_newGroup = 0;
    show(0);
    return true;
}

// Counts entries, not units, so a single coupling of several units still counts as one. After the
// deletion `m_newGroup` is 0, and a further call lets the window close without asking.
bool ConditionsWindowLogic::mayClose()
{
    const TBedingung* c = m_plan.condition(m_newGroup);
    if (m_mode != 3 || !c)
        return true;
    // Counting starts behind element 0, because the entries occupy indices 1 to 6.
    const auto entries = std::count_if(c->Einheiten.begin() + 1, c->Einheiten.end(), [](std::uint16_t u) { return u != 0; });
    if (entries >= 2)
        return true;
    if (!ConfirmYesNo("Die neu angelegte Bedingung enth\xE4lt nur einen Unterricht \r"
                      "und ist damit \xFC" "berfl\xFCssig. Soll sie wieder gel\xF6scht werden?"))
        return false;
    DeleteConditionGroup(m_plan, m_newGroup);
    m_newGroup = 0;
    return true;
}

} // namespace korva
