/*
 * Keeps the lines of a unit list and turns weekly hours into bar sizes. The plan has to be set
 * first, because adding a unit reads its hours and names from it. Hours and text are stored in the
 * line at that moment, so a later change in the plan does not show until the list is filled again.
 * Bars are not stored but worked out from a line's hours and the cell width when asked for.
 */
#include "distribution/unit_list_box_model.h"

#include "plandata/entity_texts.h"
#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

UnitBar UnitBarOf(int hours, int cellWidth)
{
    UnitBar bar;
    hours = std::max(hours, 0);
    cellWidth = std::max(cellWidth, 0);
    bar.width = hours * cellWidth;
    // Ticks fall only between two hours: 3 hours at 12 pixels give width 36 with ticks at 12 and
    // 24, while 0 or 1 hour gives none.
    for (int h = 1; h < hours; ++h)
        bar.ticks.push_back(h * cellWidth);
    return bar;
}

void UnitListBoxModel::setPlan(const tdaten2* plan, int cellWidth)
{
    m_plan = plan;
    m_cellWidth = std::max(cellWidth, 1);
    // The lines hold unit numbers of the previous plan, which would name other units in the new
    // one.
    clearUnits();
}

void UnitListBoxModel::clearUnits() { m_lines.clear(); }

bool UnitListBoxModel::addUnit(std::size_t unit, std::uint32_t textColour, std::uint32_t background, std::uint32_t further,
                               std::uint8_t flag)
{
    if (!m_plan || !m_plan->unit(unit) || m_lines.size() >= kUnitListBoxLines)
        return false;
    UnitListLine line;
    line.unit = unit;
    line.hours = m_plan->unit(unit)->Wochenstunden;
    line.text = GetUnitClassPrintName(*m_plan, unit) + " " + GetUnitSubjectPrintName(*m_plan, unit);
    if (textColour != 0)
        line.textColour = textColour;
    if (background != 0)
        line.background = background;
    if (further != 0)
        line.further = further;
    line.flag = flag;
    m_lines.push_back(line);
    return true;
}

void UnitListBoxModel::setLineColours(std::size_t line, std::uint32_t textColour, std::uint8_t flag, std::uint32_t further,
                                      std::uint32_t background)
{
    if (line >= m_lines.size())
        return;
    UnitListLine& l = m_lines[line];
    if (textColour != 0)
        l.textColour = textColour;
    if (further != 0)
        l.further = further;
    if (background != 0)
        l.background = background;
    l.flag = flag;
}

UnitBar UnitListBoxModel::barOf(std::size_t line) const
{
    return line < m_lines.size() ? UnitBarOf(m_lines[line].hours, m_cellWidth) : UnitBar{};
}

} // namespace korva
