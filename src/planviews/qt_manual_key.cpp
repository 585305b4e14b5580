/*
 * Binds F1 to a window through an event filter object that is the window's child and is destroyed
 * with it. The four overloads meet in the one that takes a function. The button and action forms
 * hold their target in a QPointer, because it may be destroyed before the window is.
 */
#include "planviews/qt_manual_key.h"

#include "planviews/qt_manual_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace korva {

namespace {

// Sees the key presses that reach the window: those its controls left unhandled.
class ManualKeyFilter final : public QObject {
public:
    ManualKeyFilter(QWidget& window, std::function<void()> open) : QObject(&window), m_window(&window), m_open(std::move(open))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // A held key goes on sending key presses; without the repeat test they would open the
        // manual again and again.
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || key->isAutoRepeat())
            return false;
        m_open();
        return true;
    }

private:
    QWidget* m_window;
    std::function<void()> m_open;
};

} // namespace

void BindManualKey(QWidget& window, std::function<void()> open)
{
    new ManualKeyFilter(window, std::move(open));
}

void BindManualKey(QWidget& window, QAbstractButton& help)
{
    BindManualKey(window, [button = QPointer<QAbstractButton>(&help)] {
        // With the button gone or disabled, F1 does nothing, yet the filter still consumes the
        // key.
        if (button && button->isEnabled())
            button->click();
    });
}

void BindManualKey(QWidget& window, QAction& help)
{
    BindManualKey(window, [action = QPointer<QAction>(&help)] {
        if (action && action->isEnabled())
            action->trigger();
    });
}

void BindManualKey(QWidget& window, std::string topic)
{
    BindManualKey(window, [topic = std::move(topic)] { ShowManualTopic(topic); });
}

} // namespace korva
