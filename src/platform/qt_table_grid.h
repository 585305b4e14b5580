#pragma once
// A Qt table view seen as a plain text grid, for the column helpers of the plan data.

#include "platform/text_grid.h"

class QTableView;

namespace platform {

class QtTableGrid final : public TextGrid {
public:
    explicit QtTableGrid(QTableView& view) : m_view(view) {}

    int columnCount() const override;
    int rowCount() const override;
    std::string cellText(int column, int row) const override;
    int columnWidth(int column) const override;
    void setColumnWidth(int column, int width) override;
    int clientWidth() const override;
    int gridLineWidth() const override;
    int textWidth(std::string_view text) const override;

private:
    QTableView& m_view;
};

} // namespace platform
