#pragma once
// A label that shows a set (of classes, subjects, teachers) and opens its selection on a click.
// A long set wraps at the label's width and scrolls beyond a few lines, so that a school of
// hundreds of classes neither widens nor lengthens the window that shows it.

#include <QScrollArea>

#include <functional>

class QLabel;

namespace platform {

class SetLabel : public QScrollArea {
public:
    explicit SetLabel(QWidget* parent, int visibleLines = 3);

    void setText(const QString& text);
    QString text() const;
    // As a click with the mouse, or Space or Return while the label has the focus.
    void click();
    std::function<void()> onClicked;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* m_label = nullptr;
};

} // namespace platform
