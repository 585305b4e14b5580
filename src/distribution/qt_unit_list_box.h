#pragma once
// The lesson-unit list box `TUVListbox`: each line a bar as long as the unit's weekly hours, one
// cell of fixed width per hour with a tick at each hour boundary, in the line's colours. What
// it shows is distribution/unit_list_box_model.

#include "distribution/unit_list_box_model.h"

#include <QListWidget>

namespace korva {

class TUVListbox : public QListWidget {
    Q_OBJECT
public:
    explicit TUVListbox(QWidget* parent = nullptr);

    UnitListBoxModel& model() { return m_model; }
    void SetPlan(const tdaten2* plan, int cellWidth);
    void ClearUnits();
    bool AddUnit(std::size_t unit, std::uint32_t textColour, std::uint32_t background, std::uint32_t further, std::uint8_t flag);
    void SetLineColors(int line, std::uint32_t textColour, std::uint8_t flag, std::uint32_t further, std::uint32_t background);
    // The unit of a line, 0 for none.
    std::size_t unitOfLine(int line) const;

private:
    UnitListBoxModel m_model;
};

} // namespace korva
