/*
 * Turns a long press on an item view into a drag with a floating name label. press starts a timer;
 * when it runs out the state goes from Pressed to Dragging, and release, cancel or Escape lead
 * back to Idle through end.
 */
#include "basedata/qt_move_panel.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace korva {

MovePanel::MovePanel(QAbstractItemView& view) : QObject(&view), m_view(view)
{
    m_panel = new QLabel(view.viewport());
    m_panel->setObjectName(QStringLiteral("VerschiebePanel"));
    m_panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_panel->setAlignment(Qt::AlignCenter);
    m_panel->setMargin(2);
    m_panel->setAutoFillBackground(true);
    m_panel->setBackgroundRole(QPalette::ToolTipBase);
    m_panel->setForegroundRole(QPalette::ToolTipText);
    // The panel only shows where the entry would go; the mouse belongs to the grid below it.
    m_panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_panel->hide();

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(500);
    // A button let go within 500 ms stays a plain click, with neither drag signal sent.
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_state != State::Pressed)
            return;
        m_state = State::Dragging;
        m_panel->show();
        m_panel->raise();
        m_view.viewport()->setCursor(Qt::DragMoveCursor);
        emit dragStarted();
    });
    m_block = new QTimer(this);
    m_block->setSingleShot(true);
    // Key events go to the view, not to its viewport.
    view.installEventFilter(this);
}

void MovePanel::press(const QString& name, QPoint centre)
{
    cancel();
    if (m_block->isActive())
        return;
    m_panel->setText(name);
    m_panel->adjustSize();
    // A panel of 101 by 21 pixels centred on (200, 100) starts at (150, 90). Its size must be
    // settled first.
    m_panel->move(centre - m_panel->rect().center());
    m_state = State::Pressed;
    m_timer->start();
}

void MovePanel::moveTo(QPoint centre)
{
    m_panel->move(centre - m_panel->rect().center());
}

bool MovePanel::release()
{
    // Read before end, which resets the state.
    const bool dropped = m_state == State::Dragging;
    end();
    return dropped;
}

void MovePanel::cancel()
{
    end();
}

void MovePanel::blockFor(int ms)
{
    cancel();
    m_block->start(ms);
}

void MovePanel::end()
{
    m_timer->stop();
    const bool wasDragging = m_state == State::Dragging;
    // Idle is set before dragEnded, so a handler already sees the drag as over.
    m_state = State::Idle;
    if (!wasDragging)
        return;
    m_panel->hide();
    m_view.viewport()->unsetCursor();
    emit dragEnded();
}

bool MovePanel::eventFilter(QObject* object, QEvent* event)
{
    // Escape is swallowed only during a press; otherwise the view receives it.
    if (object == &m_view && event->type() == QEvent::KeyPress && isPressed() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    return QObject::eventFilter(object, event);
}

} // namespace korva
