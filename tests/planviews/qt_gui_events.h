/*
 * Helpers that feed mouse and key events to a widget without a running event loop. Events are sent
 * synchronously, so their effects can be checked as soon as a helper returns.
 */
#pragma once
// Mouse and key input delivered straight to a widget, as the user would give it.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace testing_support {

// Coordinates are relative to the target, and the global position is derived from them.
inline void sendMouse(QWidget* target, QEvent::Type type, int x, int y, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
{
    const QPointF local(x, y);
    QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

inline void pressMouse(QWidget* target, int x, int y, Qt::KeyboardModifiers modifiers = {})
{
    sendMouse(target, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton, modifiers);
    // On release the left button is the cause but is no longer held, hence NoButton.
    sendMouse(target, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton, modifiers);
}

inline void pressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Qt leaves deleteLater to the event loop. This carries out the waiting deletions at once, for all
// objects.
inline void deletePendingObjects()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace testing_support
