#pragma once
// `TCustomLTypComboBox` / `TLTypComboBox`: a drop-down list of the seven pen styles, each item
// drawn with a short sample line before its German name; the border dialogs choose the style
// of a border line with it. Also the sample of a whole border line as an image.

#include "printing/print_layout.h"

#include <QComboBox>

#include <cstdint>
#include <functional>
#include <string>

class QImage;

namespace korva {

class TCustomLTypComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TCustomLTypComboBox(QWidget* owner = nullptr);

    int SelectedLTyp() const { return m_selected; }
    // Selects the item with the style, searching from the last item; none when no item has it.
    void SetSelectedLTyp(int style);
    // Width of the sample area; a negative value reads as 20, 0 draws no sample.
    int PictureWidth() const { return m_pictureWidth < 0 ? 20 : m_pictureWidth; }
    void SetPictureWidth(int width);

    // Style and name of item `index`; then OnGetLTyp may change both.
    virtual void GetLTyp(int index, int& style, std::string& name) const;
    std::function<void(int index, int& style, std::string& name)> OnGetLTyp;

    // What choosing an item does: its style becomes the selected one.
    void Click();

signals:
    void lineStyleChosen(int style);

private:
    int m_selected = 0;
    int m_pictureWidth = 40;
};

class TLTypComboBox : public TCustomLTypComboBox {
    Q_OBJECT
public:
    using TCustomLTypComboBox::TCustomLTypComboBox;
};

// The Qt pen style of a stored style 0..6 (5 draws no line).
Qt::PenStyle PenStyleOf(int style);
// White with a black frame, the border's line across the middle from half the height in, its
// width rounded up to whole pixels; only the frame when the border has width 0.
void DrawBorderSample(QImage& image, const Rahmenlinie& border, int pixelsPerInch);

} // namespace korva
