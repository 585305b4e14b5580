#pragma once
// The message box of both programs. A short message looks like any message box; a long one
// (a list of units, teachers or classes) scrolls inside a box that stays within the screen, so
// that its buttons are always reachable.

#include "platform/dialog_service.h"

#include <QDialog>
#include <QRect>

#include <map>

class QAbstractButton;
class QDialogButtonBox;
class QLabel;
class QScrollArea;

namespace platform {

class QtMessageDialog : public QDialog {
public:
    // `available` is the screen area the box must fit in (the available area of the parent's
    // screen when empty).
    QtMessageDialog(const Message& message, QWidget* parent, QRect available = {});

    // The button chosen, or the message's close answer when the box was closed without one.
    Button answer() const { return m_answer; }

    QLabel* textLabel() const { return m_text; }
    QScrollArea* textArea() const { return m_area; }
    QAbstractButton* button(Button which) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitInto(const QRect& available);
    void refit();

    QLabel* m_text = nullptr;
    QScrollArea* m_area = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    std::map<QAbstractButton*, Button> m_buttons;
    Button m_answer = Button::None;
    QRect m_available;
    bool m_fitting = false;
};

// The area a box for `parent` must fit in: the available geometry of its screen.
QRect availableAreaFor(const QWidget* parent);

} // namespace platform
