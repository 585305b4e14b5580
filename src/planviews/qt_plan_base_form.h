#pragma once
// The base of the plan windows: they float above the planner's background window and must not
// slide up under the main window's strip at the top of the screen.

#include "platform/qt_form_window.h"

#include <QMainWindow>

namespace korva {

class TKNForm : public platform::FormWindow<QMainWindow> {
    Q_OBJECT
    // The base's forwarding constructor would otherwise make the form look movable to Qt's
    // meta types.
    Q_DISABLE_COPY_MOVE(TKNForm)
public:
    explicit TKNForm(QWidget* parent = nullptr);

    // The highest a plan window's frame may stand while the strip's edge is unknown: 87 pixels
    // at 96 dots per inch.
    static int MinimumTop(int pixelsPerInch);

protected:
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void keepBelowMainWindow();
};

} // namespace korva
