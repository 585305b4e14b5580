/*
 * Paints a week plan as a grid of days by periods and fits it to its control. AttachPlanData
 * settles the fonts and then hands the plan to the model base class; later resize and geometry
 * events refit the columns and decide on the vertical bar. DrawCell layers supervision labels,
 * clash bars and time-grid marks over the base grid's cell, while DrawSlotFrame and DrawArrow
 * register overlays. Plan cells start at column 1 and row 1, so column 0 from CellOfSlot means the
 * slot has no cell.
 */
#include "planviews/qt_week_plan_grid.h"

#include "planviews/qt_plan_fonts.h"
#include "plandata/display_colors.h"
#include "plandata/supervision_duties.h"
#include "plandata/tdaten2.h"
#include "platform/qt_colors.h"
#include "platform/qt_text.h"

#include <QPainter>
#include <QResizeEvent>
#include <QPolygon>

#include <cmath>

namespace korva {

namespace {

constexpr Color DutyClashRed = 0x0000FF;

// Style 5 hides only the shaft of an arrow, because DrawArrow draws the head with a solid pen of
// its own; unknown values give a solid line.
Qt::PenStyle penStyleOf(int style)
{
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

} // namespace

// Steps back 10 pixels from the tip towards the start and turns that step to either side for the
// two barb ends. From (0,0) to (100,0) u is -10 and v is 0, which gives (90,-3) and (90,3) after
// rounding. If start and tip coincide there is no direction: the result is false and both outputs
// stay as they were.
bool ArrowBarbs(double fromX, double fromY, double toX, double toY, std::array<int, 2>& first,
                std::array<int, 2>& second)
{
    const double dx = toX - fromX;
    const double dy = toY - fromY;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0)
        return false;
    const double u = -10 * dx / length;
    const double v = -10 * dy / length;
    first = {static_cast<int>(std::lround(toX + 0.996 * u - 0.259 * v)),
             static_cast<int>(std::lround(toY + 0.259 * u + 0.996 * v))};
    second = {static_cast<int>(std::lround(toX + 0.996 * u + 0.259 * v)),
              static_cast<int>(std::lround(toY - 0.259 * u + 0.996 * v))};
    return true;
}

teinfachplan3::teinfachplan3(QWidget* parent) : TFarbGrid_dyn(parent), WeekPlanModel(static_cast<ColourGridModel&>(*this))
{
    // A week plan is fitted to its control (AdjustRowHeights, FitColumnsToWidth): its columns
    // always fit. Its periods shrink to the font's height; a day longer than that gets a bar
    // (updateBarPolicy), and the columns then fit beside it (viewportEvent).
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont small = font();
    small.setPointSize(std::max(1, font().pointSize() * 5 / 6));
    SetExtraFont(2, &small);
}

bool teinfachplan3::viewportEvent(QEvent* event)
{
    // The vertical bar came or went: the columns take the new width. Only the widths change,
    // so the bar's need does not, and this does not come back.
    if (event->type() == QEvent::Resize && GetPlanData()) {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width())
            FitColumnsToWidth();
        // If the bar appears or goes, the viewport's width changes and a further resize event
        // refits the columns.
        if (resize->size().height() != resize->oldSize().height())
            updateBarPolicy();
    }
    return TFarbGrid_dyn::viewportEvent(event);
}

void teinfachplan3::geometryChanged()
{
    TFarbGrid_dyn::geometryChanged();
    updateBarPolicy();
}

void teinfachplan3::updateBarPolicy()
{
    // Rows fitted to the height may end a grid line or two below it; only a day that runs
    // clearly past the lower edge needs the bar.
    const int rows = GetRowCount();
    if (rows <= FixedRows())
        return;
    int total = 0;
    for (int r = 0; r < rows; ++r)
        total += RowHeight(r) + GridLineWidth();
    const int overflow = total - viewport()->height();
    // With 1-pixel lines and a last row of 20 the limit is max(2, 5) = 5, so 5 pixels of overflow
    // are let pass and 6 bring the bar.
    const bool needed = overflow > std::max(GridLineWidth() + 1, RowHeight(rows - 1) / 4);
    const Qt::ScrollBarPolicy policy = needed ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
}

void teinfachplan3::AttachPlanData(tdaten2* plan, std::uint8_t kind, const QFont* smallFont, const QFont* normalFont,
                                   std::uint8_t breakDisplayMode, int number)
{
    // A font passed in wins, then the program's EplF font if it has a name, then the font the
    // widget already has. Without a small font, five sixths of the normal size is used, rounded
    // down: 11 points give 9.
    QFont normal = normalFont ? *normalFont : !programState().Fonts.EplF.name.empty() ? PlanDisplayFont(programState().Fonts.EplF) : font();
    QFont small = normal;
    if (smallFont)
        small = *smallFont;
    else
        small.setPointSize(std::max(1, normal.pointSize() * 5 / 6));
    setFont(normal);
    SetExtraFont(1, &normal);
    SetExtraFont(2, &small);
    WeekPlanModel::AttachPlanData(plan, kind, breakDisplayMode, number);
}

void teinfachplan3::SetFonts(const QFont* normalFont, const QFont* smallFont)
{
    if (normalFont) {
        setFont(*normalFont);
        SetExtraFont(1, normalFont);
    }
    if (smallFont)
        SetExtraFont(2, smallFont);
}

void teinfachplan3::DrawSlotFrame(int slot, Color color, int width)
{
    const GridCell cell = CellOfSlot(slot);
    if (!cell.col)
        return;
    // The cell is fixed now but its rectangle is read at paint time, so the frame follows
    // scrolling and resizing.
    AddOverlay([this, cell, color, width](QPainter& p) {
        const GridRect rect = CellRect(cell.col, cell.row);
        if (rect.width() > 0)
            DrawCellLines(p, cell.col, cell.row, rect, width, color);
    });
}

void teinfachplan3::DrawArrow(int fromSlot, int toSlot, int head, int penStyle, int penWidth, Color color)
{
    const GridCell from = CellOfSlot(fromSlot);
    const GridCell to = CellOfSlot(toSlot);
    if (!from.col || !to.col)
        return;
    AddOverlay([this, from, to, head, penStyle, penWidth, color](QPainter& p) {
        const GridRect a = CellRect(from.col, from.row);
        const GridRect b = CellRect(to.col, to.row);
        if (a.width() <= 0 || b.width() <= 0)
            return;
        const QPointF start((a.left + a.right) / 2, (a.top + a.bottom) / 2);
        const QPointF tip((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        const QColor c = platform::toQColor(color);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(c, std::max(1, penWidth), penStyleOf(penStyle)));
        p.drawLine(start, tip);
        std::array<int, 2> first{}, second{};
        if (head == 0 || !ArrowBarbs(start.x(), start.y(), tip.x(), tip.y(), first, second))
            return;
        const QPoint t = tip.toPoint(), b1(first[0], first[1]), b2(second[0], second[1]);
        p.setPen(QPen(c, std::max(1, penWidth), Qt::SolidLine));
        if (head == 1) {
            p.setBrush(c);
            p.drawPolygon(QPolygon({t, b1, b2}));
        } else if (head == 2) {
            p.drawLine(t, b1);
            p.drawLine(t, b2);
        } else if (head == 3) {
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(QPolygon({t, b1, b2}));
        }
    });
}

bool teinfachplan3::dutyClashes(int duty) const
{
    const tdaten2* plan = GetPlanData();
    // The plan pointer is tested before it is used, and the clash search runs only for a positive
    // duty number while ZeitrasterAktiv is set.
    return plan && plan->ZeitrasterAktiv && duty > 0 && FindSupervisionTimeClash(*plan, KLR(), duty) > 0;
}

void teinfachplan3::drawLabelBand(QPainter& p, const taufsichtp& label, const GridRect& rect, int row, bool topLine)
{
    const int g = GridLineWidth();
    const QFontMetrics metrics(SmallFont());
    const int h = metrics.height();
    // Centres the band on the grid line above or below the row. With a line width of 1, a text
    // height of 12 and a bottom of 120 it starts at 120 + 1 - 6 = 115; a next row starting at 121
    // gets 121 - 0 - 6 = 115 for its top line, so both cells place the band alike.
    const int top = topLine ? rect.top - g / 2 - h / 2 : rect.bottom + (g + 1) / 2 - h / 2;
    QRect band(rect.left, top, rect.width(), h);
    p.save();
    QRect clip(0, 0, ClientWidth(), ClientHeight());
    // In the top row the band must not reach above the cell, where it would cover the header.
    if (row == TopRow())
        clip.setTop(rect.top);
    p.setClipRect(clip, Qt::IntersectClip);
    p.fillRect(band, platform::toQColor(label.look.background));
    p.setFont(SmallFont());
    p.setPen(platform::toQColor(label.look.textColor));
    p.drawText(band.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, platform::toQString(label.text));
    if (label.look.frameWidth > 0) {
        const int w = label.look.frameWidth;
        QPen pen(platform::toQColor(label.look.frameColor), w);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(band).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0));
    }
    // QRect::right() is the last pixel inside, hence the + 1: a band from 0 to 99 gets its bar at
    // 83 to 85, in line with the bar DrawCell puts in a cell.
    if ((PlanTyp().contains(TPlanTypen::PlHaupt) || PlanTyp().contains(TPlanTypen::PlEinzel)) &&
        dutyClashes(label.duty))
        p.fillRect(QRect(band.right() + 1 - 17, band.top(), 3, band.height()), platform::toQColor(DutyClashRed));
    p.restore();
}

void teinfachplan3::DrawCell(QPainter& p, int col, int row, const GridRect& rect)
{
    TFarbGrid_dyn::DrawCell(p, col, row, rect);
    const tdaten2* plan = GetPlanData();
    if (!plan || col < 1 || row < 1) {
        PaintTimeGridMarks(p, col, row, rect);
        return;
    }
    const bool mainOrSingle = PlanTyp().contains(TPlanTypen::PlHaupt) || PlanTyp().contains(TPlanTypen::PlEinzel);
    if (mainOrSingle && art() == plankind::Teacher && BreakDisplayMode() == 2) {
        const TPlanZelle& e = Entry(col, row);
        if (e.kind == 4 && dutyClashes(e.duty))
            p.fillRect(QRect(rect.right - 17, rect.top, 3, rect.height()), platform::toQColor(DutyClashRed));
    }
    if (BreakDisplayMode() == 1 && art() == plankind::Teacher && !IsSpacerRow(row)) {
        const int period = RowByte(row);
        // The neighbours' top bit is masked off before they are compared with a period, so 0x83
        // counts as 3; the row's own byte is compared as it stands.
        const int next = RowByte(row + 1) & 0x7F;
        const int previous = row > 1 ? RowByte(row - 1) & 0x7F : 0;
        for (int i = 1; i <= LabelCount(); ++i) {
            const taufsichtp& label = Label(i);
            if (label.slot < 1 || label.slot > plan->SlotZahl || plan->SlotTag[label.slot] != col)
                continue;
            const int labelPeriod = plan->SlotStunde[label.slot];
            // Position 0 lies on the upper line of the label's period, position 2 on the lower. A
            // band straddles two rows, so both cells draw it, or painting one would wipe out the
            // half reaching into it: for period 3 at position 0, row 3 draws it on its top line
            // and the row of period 2, whose next is 3, on its bottom line.
            if (labelPeriod == period && label.position == 0)
                drawLabelBand(p, label, rect, row, true);
            if (labelPeriod == period && label.position == 2)
                drawLabelBand(p, label, rect, row, false);
            if (label.position == 0 && next != 0 && labelPeriod == next)
                drawLabelBand(p, label, rect, row, false);
            if (label.position == 2 && previous != 0 && labelPeriod == previous)
                drawLabelBand(p, label, rect, row, true);
        }
    }
    PaintTimeGridMarks(p, col, row, rect);
}

} // namespace korva
