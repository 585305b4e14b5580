/*
 * Offers the border line styles in a drop-down list with painted samples, and draws a sample of a
 * whole border line into an image. GetLTyp is the common source of an item's style: the delegate
 * asks it when painting, SetSelectedLTyp when searching and Click when the user chooses, so an
 * OnGetLTyp hook reaches all three. PenStyleOf turns the style into a Qt pen for both kinds of
 * sample.
 */
#include "printing/qt_line_style_box.h"

#include "printing/layout_editor_logic.h"
#include "platform/qt_text.h"

#include <QImage>
#include <QPainter>
#include <QStyledItemDelegate>

namespace korva {

namespace {

// The position is the style number, so the order must match the cases in PenStyleOf, and the
// length must match the index limit in GetLTyp.
const char* const kStyleNames[] = {"Durchgehend", "Striche", "Punkte", "Strichpunkt", "Strichpunktpunkt", "L\xF6schen",
                                   "Rechteck"};

// Draws the sample line in front of the name.
class LineStyleDelegate : public QStyledItemDelegate {
public:
    explicit LineStyleDelegate(TCustomLTypComboBox* box) : QStyledItemDelegate(box), m_box(box) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        int style = 0;
        std::string name;
        m_box->GetLTyp(index.row(), style, name);
        QStyleOptionViewItem text(option);
        initStyleOption(&text, index);
        const QRect r = option.rect;
        const int picture = m_box->PictureWidth();
        if (picture > 0) {
            painter->save();
            // The base class paints only the narrowed text rectangle, so the sample area needs its
            // own background.
            painter->fillRect(QRect(r.left(), r.top(), picture, r.height()), option.palette.base());
            painter->setPen(QPen(Qt::black, 1, PenStyleOf(style)));
            const int y = r.top() + r.height() / 2;
            painter->drawLine(r.left() + 3, y, r.left() + picture - 3, y);
            painter->restore();
            // With the item at 0 and a picture width of 40, the sample runs from 3 to 37 and the
            // text area starts at 42.
            text.rect.setLeft(r.left() + picture - 1 + 3);
        }
        text.text = platform::toQString(name);
        QStyledItemDelegate::paint(painter, text, index);
    }

private:
    TCustomLTypComboBox* m_box;
};

} // namespace

Qt::PenStyle PenStyleOf(int style)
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

TCustomLTypComboBox::TCustomLTypComboBox(QWidget* owner) : QComboBox(owner)
{
    setMaxVisibleItems(10);
    setItemDelegate(new LineStyleDelegate(this));
    for (const char* name : kStyleNames)
        addItem(platform::toQString(name));
    // Adding the first item to an empty combo box makes it current, so the choice is cleared
    // again.
    setCurrentIndex(-1);
    // Qt emits activated only for a choice by the user, so SetSelectedLTyp does not trigger
    // lineStyleChosen.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int) { Click(); });
}

// An index outside 0..6 leaves both outputs as the caller set them, unless the hook changes them;
// callers therefore preset style to a fallback.
void TCustomLTypComboBox::GetLTyp(int index, int& style, std::string& name) const
{
    if (index >= 0 && index <= 6) {
        style = index;
        name = kStyleNames[index];
    }
    if (OnGetLTyp)
        OnGetLTyp(index, style, name);
}

void TCustomLTypComboBox::SetSelectedLTyp(int style)
{
    // Kept even when no item matches, so SelectedLTyp can return a style the list does not show.
    m_selected = style;
    for (int i = count() - 1; i >= 0; --i) {
        int s = -1;
        std::string name;
        GetLTyp(i, s, name);
        if (s == style) {
            setCurrentIndex(i);
            return;
        }
    }
    setCurrentIndex(-1);
}

void TCustomLTypComboBox::SetPictureWidth(int width)
{
    if (width == m_pictureWidth)
        return;
    m_pictureWidth = width;
    update();
}

void TCustomLTypComboBox::Click()
{
    if (currentIndex() >= 0) {
        int style = m_selected;
        std::string name;
        GetLTyp(currentIndex(), style, name);
        m_selected = style;
    }
    emit lineStyleChosen(m_selected);
}

void DrawBorderSample(QImage& image, const Rahmenlinie& border, int pixelsPerInch)
{
    if (image.isNull())
        return;
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    // A one-pixel outline reaches one pixel past the given size, so a width of 100 needs 99 to
    // keep the right edge inside.
    p.drawRect(0, 0, image.width() - 1, image.height() - 1);
    const int width = BorderPenPixels(pixelsPerInch, border.Width);
    if (width <= 0)
        return;
    // Red sits in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255.
    const QColor colour(static_cast<int>(border.Color & 0xFF), static_cast<int>((border.Color >> 8) & 0xFF),
                        static_cast<int>((border.Color >> 16) & 0xFF));
    QPen pen(colour, width, PenStyleOf(border.Style));
    // Qt's default square cap would lengthen the line by half its width at each end.
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    const int half = image.height() / 2;
    p.drawLine(half, half, image.width() - half, half);
}

} // namespace korva
