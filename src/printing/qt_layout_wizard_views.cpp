// The layout wizard's overview and detail view: drawing them and following the mouse on them.
#include "printing/qt_layout_wizard.h"
#include "printing/qt_layout_wizard_parts.h"

#include "printing/element_tree.h"
#include "printing/field_codes.h"
#include "printing/page_metrics.h"
#include "printing/printing_services.h"
#include "printing/qt_print_canvas.h"
#include "printing/selection_types.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>

#include <algorithm>
#include <cmath>

namespace korva {

using namespace layout_wizard_ui;

// ---------------------------------------------------------------- images

WizardOverview::WizardOverview(Tdassi& wizard) : QLabel(nullptr), m_wizard(wizard)
{
    setObjectName(QStringLiteral("Image1"));
    // Without tracking, Qt sends move events only while a button is held, and the hovered element
    // would not be known.
    setMouseTracking(true);
    // Keeps the pixmap's origin at the label's corner, so event positions serve directly as
    // picture coordinates in the hit test.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void WizardOverview::mouseMoveEvent(QMouseEvent* event)
{
    m_wizard.overviewMove(event->position().toPoint().x(), event->position().toPoint().y());
}

// The position is not passed on: the double click acts on the element that the last overviewMove
// stored in m_hover.
void WizardOverview::mouseDoubleClickEvent(QMouseEvent*) { m_wizard.overviewDoubleClick(); }

WizardDetail::WizardDetail(Tdassi& wizard) : QLabel(nullptr), m_wizard(wizard)
{
    setObjectName(QStringLiteral("Detail"));
    setMouseTracking(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void WizardDetail::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // For move events button() is Qt::NoButton, so the held state has to come from buttons().
    m_wizard.detailMove(p.x(), p.y(), (event->buttons() & Qt::LeftButton) != 0);
}

void WizardDetail::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_wizard.detailPress(event->position().toPoint().x(), event->position().toPoint().y());
}

// Ends a drag begun by detailPress. m_grab and m_grabMode keep their values until the next hit
// test in detailMove replaces them.
void WizardDetail::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_wizard.m_dragging = false;
}

// ---------------------------------------------------------------- drawing

namespace {

// The overview is a quick sketch of the layout's boxes, not the printout: every element's
// frame and background, the grids' headers repeated as often as they fit.
class OverviewSketch {
public:
    // The three numbers are raised to at least 1 because m_scale is a divisor and a grid shows at
    // least one cell. Painter, layout and boxes are held by reference and must outlive the sketch.
    OverviewSketch(QPainter& p, const tdruckformat2& layout, const std::vector<WizardPreviewBox>& boxes, int scale,
                   int rowsPerCell, int columnsPerCell)
        : m_p(p), m_layout(layout), m_boxes(boxes), m_scale(std::max(1, scale)), m_rows(std::max(1, rowsPerCell)),
          m_columns(std::max(1, columnsPerCell))
    {
    }

    // Draws element i and then, recursively, its daughters. The boxes hold absolute overview
    // pixels, so dx and dy carry only the shift of a repeated head or cell and pass unchanged to
    // the daughters.
    void draw(int i, int dx, int dy)
    {
        const tvformatelement2* e = m_layout.element(i);
        if (e == nullptr || i < 0 || static_cast<std::size_t>(i) >= m_boxes.size())
            return;
        const WizardPreviewBox& b = m_boxes[static_cast<std::size_t>(i)];
        const int l = b.left + dx, t = b.top + dy, r = b.right + dx, bo = b.bottom + dy;
        // The root leaves just a point here, since RedrawPreview has already drawn its edges
        // across the whole paper.
        if (i == 0) {
            m_p.setPen(QPen(Qt::black, 1));
            m_p.drawPoint(l, t);
        } else {
            background(*e, b, dx, dy);
            line(e->Links, l, t, l, bo);
            line(e->Rechts, r, t, r, bo);
            line(e->Oben, l, t, r, t);
            line(e->Unten, l, bo, r, bo);
            // The inner lines that set off a grid's head field. With guide false they appear only
            // if the border has a width.
            if (e->Art == kArtListe || e->Art == kArtTabelle) {
                line(e->Rechts, b.splitX + dx, t, b.splitX + dx, bo, false);
                line(e->Unten, l, b.splitY + dy, r, b.splitY + dy, false);
            }
        }
        if (e->Art == kArtTabelle)
            daughtersOfTable(i, dx, dy);
        else if (e->Art == kArtListe)
            daughtersOfList(i, dx, dy);
        else
            for (int d = i + 1; d <= m_layout.Count; ++d) {
                // Daughters are sought only behind their mother, so this loop relies on mothers
                // having the lower index. That also means each call from here goes to a higher
                // index. Count itself is a valid index.
                const tvformatelement2& de = *m_layout.element(d);
                if (de.Mutter != i)
                    continue;
                const bool placed = (de.Art >= kArtSeite && de.Art <= kArtTabelle) || de.Art == kArtTextfeld;
                // A filter has to be followed as well, because the elements below it are reached
                // only through its own draw call.
                const bool filter = de.Art == kArtFilter && (e->Art <= kArtTabelle || e->Art == kArtTextfeld || e->Art == kArtFilter);
                if (placed || filter)
                    draw(d, dx, dy);
            }
    }

private:
    // These values lie above the 24 colour bits and must be tested before masking: 0x1000000 &
    // 0xFFFFFF is 0 and would be painted black.
    static bool pseudoColour(std::uint32_t c) { return c == 0x1000000u || c == 0x4000000u || c == 0x8000000u; }

    void background(const tvformatelement2& e, const WizardPreviewBox& b, int dx, int dy)
    {
        if (e.BackStyle == kBackNone || pseudoColour(e.BackColor))
            return;
        QRect area;
        // Only the part belonging to the element itself is filled: a grid's head field up to both
        // splits, a column head down to splitY, a row head across to splitX. Kinds without a case
        // get no fill.
        switch (e.Art) {
        case kArtSeite:
        case kArtSortierung:
        case kArtTextfeld:
        case kArtZeilenSpaltenfilter: area = QRect(QPoint(b.left, b.top), QPoint(b.right, b.bottom)); break;
        case kArtListe:
        case kArtTabelle: area = QRect(QPoint(b.left, b.top), QPoint(b.splitX, b.splitY)); break;
        case kArtSpaltenkopf: area = QRect(QPoint(b.left, b.top), QPoint(b.right, b.splitY)); break;
        case kArtZeilenkopf: area = QRect(QPoint(b.left, b.top), QPoint(b.splitX, b.bottom)); break;
        default: return;
        }
        m_p.fillRect(area.translated(dx, dy), QColorFromRgbValue(e.BackColor & 0xFFFFFF));
    }

    // A border with a width is drawn as it is set; without one a thin silver guide line.
    void line(const Rahmenlinie& border, int x1, int y1, int x2, int y2, bool guide = true)
    {
        if (border.Width > 0) {
            // Indexed by the border's Style, with anything above 6 using the last entry: 9 becomes
            // 6, a solid line. Entry 5 draws nothing even when the border has a width.
            static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                                  Qt::DashDotDotLine, Qt::NoPen, Qt::SolidLine};
            m_p.setPen(QPen(QColorFromRgbValue(border.Color & 0xFFFFFF), border.Width, styles[std::min<int>(border.Style, 6)]));
        } else if (guide) {
            m_p.setPen(QPen(Qt::lightGray, 1));
        } else {
            return;
        }
        m_p.drawLine(x1, y1, x2, y2);
    }

    // Returns 0 when there is none. The search starts behind the mother, so a real result is at
    // least 1 and callers can test for > 0.
    int firstDaughter(int mother, std::uint8_t kind) const
    {
        for (int d = mother + 1; d <= m_layout.Count; ++d)
            if (m_layout.element(d)->Mutter == mother && m_layout.element(d)->Art == kind)
                return d;
        return 0;
    }
    // Collects, in index order, the header's filter elements whose set contains entry n. Entries
    // count from 1; a smaller n yields an empty list.
    std::vector<int> separators(int header, int n) const
    {
        std::vector<int> found;
        for (int d = header + 1; d <= m_layout.Count; ++d) {
            const tvformatelement2& e = *m_layout.element(d);
            if (e.Mutter == header && e.Art == kArtZeilenSpaltenfilter && n >= 1 && IsSetMember(static_cast<std::size_t>(n), e.Filter))
                found.push_back(d);
        }
        return found;
    }
    // How often layoutPreview found the header to fit. Header 0 means no header and gives 0, so
    // the callers' loops do not run; any other header must have a box.
    int repeats(int header) const { return header > 0 ? m_boxes[static_cast<std::size_t>(header)].repeats : 0; }

    // The rows of a grid: each entry's separators one below the other, then the header.
    void rows(int R, int dx, int dy)
    {
        // Running offset in overview pixels. With m_scale 10, a separator of YSizeMin 50 and a
        // header of YPos 0 and YSizeMax 100, the first separator is drawn at 0, its header at 5,
        // and the next entry starts at 15.
        int y = 0;
        for (int n = 1; n <= repeats(R); ++n) {
            for (int s : separators(R, n)) {
                draw(s, dx, dy + y);
                y += m_layout.element(s)->YSizeMin / m_scale;
            }
            draw(R, dx, dy + y);
            y += (m_layout.element(R)->YPos + m_layout.element(R)->YSizeMax) / m_scale;
        }
    }
    // The height by which rows() pushes the first header down. Cells are shifted by the same sum,
    // divided and rounded the same way, so they line up with that header.
    int separatorHeight(int R) const
    {
        int h = 0;
        for (int s : separators(R, 1))
            h += m_layout.element(s)->YSizeMin / m_scale;
        return h;
    }

    void daughtersOfTable(int grid, int dx, int dy)
    {
        const int R = firstDaughter(grid, kArtZeilenkopf), C = firstDaughter(grid, kArtSpaltenkopf);
        const int F = firstDaughter(grid, kArtTabellenfeld);
        if (R > 0)
            rows(R, dx, dy);
        // The horizontal counterpart of separatorHeight: the width of the separators before the
        // first column header. It stays 0 when the table has no column head.
        int cellX = 0;
        if (C > 0) {
            // Same walk as in rows(), but to the right: separators of entry n first, then the
            // column head, each advancing x by its own scaled width.
            int x = 0;
            for (int n = 1; n <= repeats(C); ++n) {
                for (int s : separators(C, n)) {
                    draw(s, dx + x, dy);
                    x += m_layout.element(s)->XSizeMin / m_scale;
                }
                draw(C, dx + x, dy);
                x += (m_layout.element(C)->XPos + m_layout.element(C)->XSizeMax) / m_scale;
            }
            for (int s : separators(C, 1))
                cellX += m_layout.element(s)->XSizeMin / m_scale;
        }
        if (F <= 0)
            return;
        const int cellY = R > 0 ? separatorHeight(R) : 0;
        // The cell is drawn m_rows times m_columns, stepping by its own maximum size. With
        // XSizeMax 200 and m_scale 10, three columns are shifted by 0, 20 and 40 pixels beyond
        // cellX.
        const tvformatelement2& f = *m_layout.element(F);
        // The first grid position shows its entry slots.
        for (int row = 0; row < m_rows; ++row)
            for (int column = 0; column < m_columns; ++column)
                draw(F, dx + cellX + column * (f.XSizeMax / m_scale), dy + cellY + row * (f.YSizeMax / m_scale));
    }

    void daughtersOfList(int grid, int dx, int dy)
    {
        const int R = firstDaughter(grid, kArtZeilenkopf);
        if (R > 0)
            rows(R, dx, dy);
        const int cellY = R > 0 ? separatorHeight(R) : 0;
        const int gridRight = m_boxes[static_cast<std::size_t>(grid)].right;
        for (int h : CollectColumnHeaders(m_layout, grid)) {
            // A column reaching past the grid's right edge is left out together with its cell; one
            // ending exactly on the edge is still drawn.
            if (m_boxes[static_cast<std::size_t>(h)].right > gridRight)
                continue;
            // List columns have boxes of their own, so no horizontal shift is added. Only the cell
            // moves down, past the first row's separators.
            draw(h, dx, dy);
            if (const int F = firstDaughter(h, kArtTabellenfeld); F > 0)
                draw(F, dx, dy + cellY);
        }
    }

    QPainter& m_p;
    const tdruckformat2& m_layout;
    const std::vector<WizardPreviewBox>& m_boxes;
    int m_scale;
    int m_rows;
    int m_columns;
};

} // namespace

// Rebuilds the overview from the layout and, on the contents and backgrounds pages, the detail
// view too. The boxes are computed first because the sketch, the coloured frames and later
// overviewMove all read them.
void Tdassi::RedrawPreview()
{
    if (m_logic.state() == 0) {
        Image1->hide();
        return;
    }
    m_boxes = m_logic.layoutPreview(m_scale);
    // The division can reach 0, and an image without width or height cannot be painted on.
    const QSize size(std::max(1, printingServices().PageMetrics.PaperWidth / m_scale), std::max(1, printingServices().PageMetrics.PaperHeight / m_scale));
    m_overview = QImage(size, QImage::Format_RGB32);
    m_overview.fill(Qt::white);
    QPainter p(&m_overview);
    p.setPen(QPen(Qt::black, 1));
    // drawRect puts its far edges at x + width and y + height, so 1 is taken off to keep them on
    // the last pixels.
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    const WizardPreviewBox root = m_boxes.empty() ? WizardPreviewBox{} : m_boxes[0];
    p.setPen(QPen(Qt::lightGray, 1));
    p.drawLine(0, root.top, size.width(), root.top);
    p.drawLine(0, root.bottom, size.width(), root.bottom);
    p.drawLine(root.left, 0, root.left, size.height());
    p.drawLine(root.right, 0, root.right, size.height());
    if (!m_boxes.empty()) {
        // Overlapping boxes mask each other, so every frame stays visible.
        p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        // Colours are combined bit by bit: a white fill over a red line leaves it red, where
        // normal painting would erase it.
        OverviewSketch(p, m_logic.layout(), m_boxes, m_scale, m_logic.roles().rowsMax, m_logic.roles().columnsMax).draw(0, 0, 0);
        // Back to normal painting, otherwise the green and red frames below would turn black
        // wherever they cross black lines.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // Gives an empty box for index 0 and for indexes without a box, so a role the layout lacks
    // needs no check of its own.
    const auto box = [this](int i) {
        return i > 0 && static_cast<std::size_t>(i) < m_boxes.size() ? m_boxes[static_cast<std::size_t>(i)] : WizardPreviewBox{};
    };
    const auto frame = [&p](const QColor& colour, int l, int t, int r, int b) {
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(QPoint(l, t), QPoint(r, b)));
    };
    // The part the page edits.
    if (m_logic.state() == 2 && m_logic.hasSkeleton()) {
        const WizardRoles& r = m_logic.roles();
        if (page() == WizardPage::Sizes) {
            const int tab = masseauswahl->currentIndex();
            // Tabs 0 to 3 stand for fixed roles; from 4 on the logic says which element the tab
            // sizes.
            const int e = tab == 0 ? r.outer : tab == 1 ? r.head : tab == 2 ? r.tail : tab == 3 ? r.grid : m_logic.sizePage(tab).element;
            const WizardPreviewBox b = box(e);
            if (tab == 3)
                frame(Qt::green, b.left, b.top, b.splitX, b.splitY);
            else
                frame(Qt::green, b.left, b.top, b.right, b.bottom);
        } else if (page() == WizardPage::Lines) {
            const WizardPreviewBox b = box(m_logic.lineElement(static_cast<WizardLineTab>(m_lineTab)));
            frame(Qt::red, b.left, b.top, b.right, b.bottom);
        } else if (page() == WizardPage::Contents || page() == WizardPage::Backgrounds) {
            // A grid shows its head field, a column head its head cell, a row head its head column.
            const WizardPreviewBox b = box(m_area);
            const tvformatelement2* a = m_logic.layout().element(m_area);
            const std::uint8_t kind = a != nullptr ? a->Art : 0;
            // Supplies the grid's extent for heads: a column head keeps its own left and right but
            // takes the height from g.top to g.splitY, and a row head does the reverse.
            const WizardPreviewBox g = box(r.grid);
            if (kind == kArtTabelle || kind == kArtListe)
                frame(Qt::red, b.left, b.top, b.splitX, b.splitY);
            else if (kind == kArtSpaltenkopf)
                frame(Qt::red, b.left, g.top, b.right, g.splitY);
            else if (kind == kArtZeilenkopf)
                frame(Qt::red, g.left, b.top, g.splitX, b.bottom);
            else if (m_area > 0)
                frame(Qt::red, b.left, b.top, b.right, b.bottom);
            drawDetail(m_area);
        }
    }
    p.end();
    Image1->setPixmap(QPixmap::fromImage(m_overview));
    // The label takes the picture's size, so it receives mouse positions over the whole picture.
    Image1->resize(m_overview.size());
    Image1->show();
}

// Draws one area enlarged or at natural size, with sample texts, its fields and a ruler. It leaves
// m_detailScale and m_detail behind, which detailMove needs to turn mouse positions into layout
// units.
void Tdassi::drawDetail(int area)
{
    const tvformatelement2* a = m_logic.layout().element(area);
    if (a == nullptr || area <= 0)
        return;
    // Layout units are tenths of a millimetre and an inch has 254 of them, so this is units per
    // screen pixel at natural size. At 96 dpi it is about 2.65, and an element 1000 units wide
    // takes 378 pixels.
    const double base = 254.0 / std::max(1, logicalDpiX());
    double zoom = 1.0;
    const QWidget* host = Detail->parentWidget();
    const int bw = std::max(40, host ? host->width() - 4 : 400), bh = std::max(40, host ? host->height() - 4 : 100);
    // Compares the proportions by cross-multiplying to find the limiting side. For a host of 400
    // by 100 and an element of 1000 by 500, 100000 < 200000, so the height decides; at 96 dpi zoom
    // is about 1.89 and the picture 200 by 100. A zoom below 1 enlarges.
    if (m_detailMax && a->XSizeMax > 0 && a->YSizeMax > 0)
        zoom = static_cast<double>(bh) * a->XSizeMax < static_cast<double>(bw) * a->YSizeMax ? a->YSizeMax / base / bh
                                                                                            : a->XSizeMax / base / bw;
    m_detailScale = base * zoom;
    const int w = std::max(1, static_cast<int>(std::lround(a->XSizeMax / m_detailScale)));
    const int h = std::max(1, static_cast<int>(std::lround(a->YSizeMax / m_detailScale)));
    // One pixel more each way, because the outline below has its right and bottom edges at w and
    // h.
    m_detail = QImage(w + 1, h + 1, QImage::Format_RGB32);
    m_detail.fill(Qt::white);
    QPainter p(&m_detail);
    const auto fill = [&](const tvformatelement2& e, QRect r) {
        // Values from kBackColorSubject upwards are not painted as colours; the area keeps what is
        // beneath it.
        if (e.BackStyle != kBackNone && e.BackColor < kBackColorSubject)
            p.fillRect(r, QColorFromRgbValue(e.BackColor));
    };
    fill(*a, QRect(0, 0, w, h));
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(0, 0, w, h);
    // A text drawn in its element's font and alignment, smaller where the element asks for it.
    const auto drawText = [&](const tvformatelement2& e, const QRect& r, const QString& text) {
        QFont font = FontOf(e, zoom);
        p.setFont(font);
        QRect need = p.fontMetrics().boundingRect(text);
        // Shrinks by the tighter of the two ratios: a text of 200 by 20 in a box of 100 by 20
        // gives 0.5, so 12 points become 6. Texts that fit are not enlarged, and the tests for > 0
        // prevent a division by zero.
        if ((e.W_art & kWartTextgroesseVerringern) && (need.width() > r.width() || need.height() > r.height()) && need.width() > 0
            && need.height() > 0) {
            const double f1 = static_cast<double>(r.height()) / need.height();
            const double f2 = static_cast<double>(r.width()) / need.width();
            font.setPointSizeF(std::max(1.0, font.pointSizeF() * std::min(f1, f2)));
            p.setFont(font);
        }
        int align = 0;
        // The lowest two bits of PosBezug choose the horizontal alignment, the next two the
        // vertical one; 1 is right or bottom, 2 is centred. A value of 6 is binary 0110, thus
        // centred horizontally at the bottom.
        align |= (e.PosBezug & 3) == 1 ? Qt::AlignRight : (e.PosBezug & 3) == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
        align |= ((e.PosBezug >> 2) & 3) == 1 ? Qt::AlignBottom : ((e.PosBezug >> 2) & 3) == 2 ? Qt::AlignVCenter : Qt::AlignTop;
        p.setPen(QColorFromRgbValue(e.FontColor & 0xFFFFFF));
        // Keeps an overlong text out of neighbouring fields. Clipping is switched off again
        // afterwards so that borders and ruler are drawn in full.
        p.setClipRect(r);
        p.drawText(r, align, text);
        p.setClipping(false);
    };
    // Lists, tables, heads and cells print a text of their own besides their text fields.
    if (a->Art >= kArtListe && a->Art <= kArtTabellenfeld && !a->Inhalt.empty())
        drawText(*a, QRect(0, 0, w, h), q(m_logic.sampleText(area)));
    // A local list, so reordering it for drawing does not disturb m_fieldNo, which counts in the
    // order textFields returns.
    std::vector<int> fields = m_logic.textFields(area);
    // The current field is drawn last, on top.
    std::stable_partition(fields.begin(), fields.end(), [this](int f) { return f != m_field; });
    for (int f : fields) {
        const tvformatelement2& e = *m_logic.layout().element(f);
        const QRect r(static_cast<int>(std::lround(e.XPos / m_detailScale)), static_cast<int>(std::lround(e.YPos / m_detailScale)),
                      static_cast<int>(std::lround(e.XSizeMax / m_detailScale)), static_cast<int>(std::lround(e.YSizeMax / m_detailScale)));
        // Each field paints its background over what is already there, which is why the drawing
        // order matters where fields overlap.
        fill(e, r);
        drawText(e, r, q(m_logic.sampleText(f)));
        p.setPen(QPen(f == m_field ? QColor(Qt::cyan) : QColor(Qt::lightGray), 1));
        p.drawRect(r);
    }
    // A millimetre ruler along the top and left.
    p.setPen(QPen(Qt::red, 1));
    // Ten units are one millimetre. Ticks are 8 pixels long at each centimetre, 6 at the half and
    // 3 otherwise. Each position is computed from mm anew, so rounding errors do not add up.
    for (int mm = 0; mm * 10 <= a->XSizeMax; ++mm) {
        const int x = static_cast<int>(std::lround(mm * 10 / m_detailScale));
        p.drawLine(x, 0, x, mm % 10 == 0 ? 8 : mm % 5 == 0 ? 6 : 3);
    }
    for (int mm = 0; mm * 10 <= a->YSizeMax; ++mm) {
        const int y = static_cast<int>(std::lround(mm * 10 / m_detailScale));
        p.drawLine(0, y, mm % 10 == 0 ? 8 : mm % 5 == 0 ? 6 : 3, y);
    }
    p.end();
    Detail->setPixmap(QPixmap::fromImage(m_detail));
    Detail->resize(m_detail.size());
}

// ---------------------------------------------------------------- mouse

void Tdassi::overviewMove(int x, int y)
{
    // Tests against the boxes of the last RedrawPreview, so the hit matches the picture on screen.
    const auto [name, element] = m_logic.overviewHit(m_boxes, x, y);
    m_hover = element;
    Image1->setToolTip(q(name));
}

// Translates the hovered element into a tab of the current page. Elements that have no tab there
// leave the selection as it is, but fillPage still runs.
void Tdassi::overviewDoubleClick()
{
    if (m_hover < 1 || m_logic.state() != 2)
        return;
    const WizardRoles& r = m_logic.roles();
    const bool list = m_logic.kind() == WizardKind::List;
    // Both count list columns from 1, and 0 means the hovered element is not a column head or not
    // a column's cell.
    int column = 0, columnCell = 0;
    for (std::size_t k = 0; k < r.listColumns.size(); ++k) {
        if (r.listColumns[k] == m_hover)
            column = static_cast<int>(k) + 1;
        if (FindChildElement(m_logic.layout(), r.listColumns[k], r.listColumns[k], kArtTabellenfeld) == m_hover)
            columnCell = static_cast<int>(k) + 1;
    }
    const int firstCell = FindChildElement(m_logic.layout(), r.grid, r.grid, kArtTabellenfeld);
    switch (page()) {
    case WizardPage::Contents: {
        // Runs before the tab changes, while the page still stands for the area whose text was
        // being edited.
        commitText();
        // In a list, each column has two tabs after the four fixed ones, head before cell: column
        // 1 has 4 and 5, column 2 has 6 and 7.
        int tab = -1;
        if (m_hover == r.head) tab = 0;
        else if (m_hover == r.tail) tab = 1;
        else if (m_hover == r.grid) tab = 2;
        else if (m_hover == r.rowHeader) tab = 3;
        else if (!list && m_hover == r.columnHeader) tab = 4;
        else if (!list && m_hover == firstCell) tab = 5;
        else if (list && column > 0) tab = 2 * column + 2;
        else if (list && columnCell > 0) tab = 2 * columnCell + 3;
        if (tab >= 0)
            Inhalteauswahl->setCurrentIndex(tab);
        break;
    }
    case WizardPage::Sizes: {
        // Tab 0 is the outer element, so the roles start at 1. Heads of rows and columns have no
        // tab here, and a list's cells follow from 4, one for each column.
        int tab = -1;
        if (m_hover == r.head) tab = 1;
        else if (m_hover == r.tail) tab = 2;
        else if (m_hover == r.grid) tab = 3;
        else if (!list && m_hover == firstCell) tab = 4;
        else if (list && columnCell > 0) tab = columnCell + 3;
        if (tab >= 0)
            masseauswahl->setCurrentIndex(tab);
        break;
    }
    case WizardPage::Backgrounds: {
        // Unlike the other pages, all columns of a list share tab 5 and all their cells tab 6.
        int tab = -1;
        if (m_hover == r.head) tab = 1;
        else if (m_hover == r.tail) tab = 2;
        else if (m_hover == r.grid) tab = 3;
        else if (m_hover == r.rowHeader) tab = 4;
        else if ((!list && m_hover == r.columnHeader) || column > 0) tab = 5;
        else if ((!list && m_hover == firstCell) || columnCell > 0) tab = 6;
        if (tab >= 0)
            hinterauswahl->setCurrentIndex(tab);
        break;
    }
    default: break;
    }
    fillPage();
}

void Tdassi::detailMove(int x, int y, bool dragging)
{
    if (page() != WizardPage::Contents)
        return;
    // While a drag runs there is no new hit test, so the grabbed edge stays the same even if the
    // pointer leaves it.
    if (m_dragging && dragging && m_grab > 0) {
        m_logic.dragEdge(m_grab, m_grabMode, m_detailScale, x, y, m_detail.width(), m_detail.height());
        fillPage();
        return;
    }
    // Without a drag, each move records what lies under the pointer; detailPress builds on this
    // result, and the cursor shows which way an edge can be pulled.
    const auto [field, mode] = m_logic.detailHit(m_logic.textFields(m_area), m_field, m_detailScale, x, y);
    m_grab = field;
    m_grabMode = mode;
    Detail->setCursor(mode == kGrabLeft || mode == kGrabRight ? Qt::SplitHCursor
                      : mode == kGrabTop || mode == kGrabBottom ? Qt::SplitVCursor
                                                                : Qt::ArrowCursor);
}

void Tdassi::detailPress(int x, int y)
{
    // Repeats the hit test at the exact press position; passing false keeps it from being taken
    // for a drag step.
    detailMove(x, y, false);
    if (m_grab <= 0)
        return;
    if (m_grabMode == kGrabInside && m_grab != m_field) {
        // A click inside another field chooses it rather than dragging it.
        commitText();
        const std::vector<int> fields = m_logic.textFields(m_area);
        const auto found = std::find(fields.begin(), fields.end(), m_grab);
        // Position in the list counted from 1, so a field at index 2 becomes number 3. A field
        // that is not found falls back to the first.
        m_fieldNo = found == fields.end() ? 1 : static_cast<int>(found - fields.begin()) + 1;
        // m_dragging stays unset on this path, so moving on with the button held only tests for
        // hits and does not shift the newly chosen field.
        m_grabMode = 0;
        fillPage();
        return;
    }
    // Reached for the inside of the current field or an edge of any field; mouseReleaseEvent
    // clears the flag again.
    m_dragging = true;
}

} // namespace korva
