#pragma once
// The coloured grid: a string grid that paints only the cells in view, each with its own look,
// markers, extra lines and split text. The cells live in ColourGridModel, which this widget
// is; the widget adds scrolling, fonts, mouse and keys, editing and the blink timers.

#include "planviews/colour_grid_model.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QFontMetrics>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPainter;
class QTimer;

namespace korva {

class TFarbGrid_dyn : public QAbstractScrollArea, public ColourGridModel, protected ColourGridHost {
    Q_OBJECT
public:
    enum Option : unsigned {
        RangeSelect = 1,
        RowSelect = 2,
        Editing = 4,
        Tabs = 8,
        ColSizing = 16,
        RowSizing = 32,
    };

    explicit TFarbGrid_dyn(QWidget* parent = nullptr);
    ~TFarbGrid_dyn() override;

    unsigned Options() const { return m_options; }
    void SetOptions(unsigned options);

    // Extra fonts 1 and 2; nullptr copies the grid font.
    void SetExtraFont(int index, const QFont* font);
    const QFont& ExtraFont(int index) const;
    const QFont& FontOf(int fontIndex) const;

    // Scrolling, in whole cells as the grid scrolls.
    int TopRow() const { return m_topRow; }
    int LeftCol() const { return m_leftCol; }
    void SetTopRow(int row);
    void SetLeftCol(int col);
    // Makes the current cell visible.
    void ScrollToCurrent();

    // A cell's rectangle in viewport pixels (right and bottom exclusive); empty when not in view.
    GridRect CellRect(int col, int row) const;
    bool MouseToCell(int x, int y, int& col, int& row) const;
    int ClientWidth() const;
    int ClientHeight() const;
    // Resizes the widget so that the client area gets that height.
    void SetClientHeight(int height);

    // Sizes the automatic columns and rows, then repaints; what was drawn over the cells goes.
    void Repaint();

    // Drawings over the cells (arrows, frames drawn at once) that last until the next Repaint.
    void AddOverlay(std::function<void(QPainter&)> draw);

    // Lets a window refuse a cell as the current cell.
    std::function<bool(int col, int row)> canSelectCell;

    // Draws one cell; descendants draw more over it.
    virtual void DrawCell(QPainter& painter, int col, int row, const GridRect& rect);
    void DrawCellLines(QPainter& painter, int col, int row, const GridRect& rect, int frameWidth, Color frameColor);
    void DrawCellMarkers(QPainter& painter, int col, int row, const GridRect& rect);

    // Editing (option Editing)
    bool EditorMode() const { return m_editor != nullptr; }
    void ShowEditor();
    void HideEditor(bool commit);

signals:
    void currentCellChanged(int col, int row);
    void clicked();
    void doubleClicked();
    void cellEdited(int col, int row);
    void topLeftChanged();

protected:
    // Called when the user moves the current cell or presses on a body cell.
    virtual void Click();
    virtual void DblClick();
    virtual bool SelectCell(int col, int row);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

    // ColourGridHost
    int textWidth(int fontIndex, std::string_view text) const override;
    int textHeight(int fontIndex) const override;
    void cellsChanged() override;
    void geometryChanged() override;
    void setBlinkTimer(int slot, int interval, bool enabled) override;
    int clientWidth() const override { return ClientWidth(); }
    int clientHeight() const override { return ClientHeight(); }
    void setClientHeight(int height) override { SetClientHeight(height); }
    void repaintCells() override { Repaint(); }

    // Moves the current cell as the user does, with the select check and the click.
    bool MoveCurrent(int col, int row, bool extend);

private:
    void ensureLaidOut() const;
    void updateScrollBars();
    int maxTopRow() const;
    int maxLeftCol() const;
    int fixedWidth() const;
    int fixedHeight() const;
    const QFontMetrics& metricsOf(int fontIndex) const;
    void fontsChanged();
    // Column or row border under the mouse in the fixed area, for sizing; -1 when none.
    int sizingColumnAt(int x, int y) const;
    int sizingRowAt(int x, int y) const;

    unsigned m_options = 0;
    std::array<QFont, 2> m_extraFonts;
    mutable std::array<std::optional<QFontMetrics>, 3> m_metrics;
    std::array<QTimer*, 2> m_blinkTimers{nullptr, nullptr};
    int m_topRow = 1;
    int m_leftCol = 1;
    bool m_selecting = false;
    int m_sizingCol = -1;
    int m_sizingRow = -1;
    int m_sizingStart = 0;
    int m_sizingOriginal = 0;
    bool m_updatingScrollBars = false;
    bool m_scrollBarsAgain = false; // the viewport changed while the bars were updated
    bool m_layingOut = false;
    std::vector<std::function<void(QPainter&)>> m_overlays;
    QLineEdit* m_editor = nullptr;
    int m_editCol = 0;
    int m_editRow = 0;
};

} // namespace korva
