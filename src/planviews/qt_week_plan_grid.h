#pragma once
// The week-plan grid: the read-only plan view of one class, teacher, room or pupil that both
// programs place on their windows, and the base of the interactive plan grid. The plan logic
// lives in WeekPlanModel; this widget adds the fonts and what is drawn over the cells.

#include "planviews/qt_colour_grid.h"
#include "planviews/week_plan_grid_model.h"

#include <QFont>

namespace korva {

// The two barb points of an arrow head at `to` for a line from `from`; false when the points
// are equal and there is no head.
bool ArrowBarbs(double fromX, double fromY, double toX, double toY, std::array<int, 2>& first,
                std::array<int, 2>& second);

class teinfachplan3 : public TFarbGrid_dyn, public WeekPlanModel {
    Q_OBJECT
public:
    explicit teinfachplan3(QWidget* parent = nullptr);

    // Fonts given as nullptr come from the settings: the single-plan font as normal font, and
    // the normal font at five sixths of its size as small font.
    void AttachPlanData(tdaten2* plan, std::uint8_t kind, const QFont* smallFont, const QFont* normalFont,
                        std::uint8_t breakDisplayMode, int number);
    void SetFonts(const QFont* normalFont, const QFont* smallFont);
    const QFont& NormalFont() const { return ExtraFont(1); }
    const QFont& SmallFont() const { return ExtraFont(2); }

    // Drawn over the cells at once; gone with the next repaint.
    void DrawSlotFrame(int slot, Color color, int width);
    // head 0 none, 1 filled, 2 open, 3 outlined; pen style 0 solid, 1 dash, 2 dot, 3 dash-dot,
    // 4 dash-dot-dot, 5 none.
    void DrawArrow(int fromSlot, int toSlot, int head, int penStyle, int penWidth, Color color);

    void DrawCell(QPainter& painter, int col, int row, const GridRect& rect) override;
    // Descendants draw the time-grid marks of a cell here.
    virtual void PaintTimeGridMarks(QPainter& painter, int col, int row, const GridRect& rect) {}

protected:
    bool viewportEvent(QEvent* event) override;
    void geometryChanged() override;

private:
    // The vertical bar, only for a day that does not fit (see the constructor).
    void updateBarPolicy();
    bool dutyClashes(int duty) const;
    void drawLabelBand(QPainter& painter, const taufsichtp& label, const GridRect& rect, int row, bool topLine);
};

} // namespace korva
