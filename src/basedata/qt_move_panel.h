#pragma once
// Moving an entry of a grid by pressing on it: a press that lasts half a second becomes a drag,
// the entry's short name floats on a small panel over the grid and follows the mouse, and
// releasing the button drops it. A plain click never moves anything; Escape, or a caller that
// sees the mouse leave the drop area, cancels the drag.

#include <QObject>
#include <QPoint>
#include <QString>

class QAbstractItemView;
class QLabel;
class QTimer;

namespace korva {

class MovePanel : public QObject {
    Q_OBJECT
public:
    explicit MovePanel(QAbstractItemView& view);

    // A press on an entry: its name goes on the panel, which shows after half a second with
    // its centre at `centre` (viewport coordinates). Ignored while presses are blocked.
    void press(const QString& name, QPoint centre);
    bool isPressed() const { return m_state != State::Idle; }
    bool isDragging() const { return m_state == State::Dragging; }
    // Moves the shown panel's centre.
    void moveTo(QPoint centre);
    // Ends the press; true when the drag had shown its panel, so the entry is to move.
    bool release();
    // Ends a press or drag without a move.
    void cancel();
    // After a double-click the next presses within `ms` start no drag.
    void blockFor(int ms);

    QLabel* panel() const { return m_panel; }

signals:
    // The panel appeared ("... wird verschoben") or went again, by a drop or a cancel.
    void dragStarted();
    void dragEnded();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    enum class State { Idle, Pressed, Dragging };
    void end();

    QAbstractItemView& m_view;
    QLabel* m_panel = nullptr;
    QTimer* m_timer = nullptr;
    QTimer* m_block = nullptr;
    State m_state = State::Idle;
};

} // namespace korva
