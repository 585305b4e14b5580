#pragma once
// The base of every window of both programs: a Qt window that is a form of the application's
// form list (so it receives broadcast form messages) and whose placement plain code can save
// and restore. Use it as FormWindow<QDialog>, FormWindow<QMainWindow> or FormWindow<QWidget>.

#include "platform/form_registry.h"
#include "platform/window_placement.h"

#include <QEvent>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <type_traits>
#include <map>
#include <utility>

namespace platform {

WindowPlacement placementOf(const QWidget& window);
void applyPlacementTo(QWidget& window, const WindowPlacement& placement);
DesktopArea desktopAreaOf(const QWidget& window);
// Puts the window's frame corner at left, top with the given client size; for a window not
// shown yet the client is placed inside the frame it will get (see frameOf).
void moveFrameTo(QWidget& window, int left, int top, int width, int height);
// The frame around the window; for a window not shown yet the frame of the last window that
// was, since the window manager gives all of them the same.
FrameMargins frameOf(const QWidget& window);
// The window's own size grown to what its contents ask for, below the strip and cascaded
// after the visible windows of its class.
WindowPlacement defaultPlacementOf(const QWidget& window);

// A dialog's place before it is shown: centred on the available area below the main strip, so
// that it neither covers the menus nor sits in a corner.
void centreBelowStrip(QWidget& window);

// Once a window is shown its frame is known: from the event loop, the window is moved and
// shrunk as far as needed to lie wholly on the available screen with that frame.
void keepOnScreenOnceShown(QWidget& window);

// Lets the Qt event loop deliver posted form messages; call once after the QApplication exists.
void installQtFormMessagePosting();

template <class Base>
class FormWindow : public Base, public Form, public PlaceableWindow {
public:
    using Handler = std::function<void(FormMessage&)>;

    // Constrained, so that moc's meta-type code does not take this for a copy constructor.
    template <class... Args>
        requires std::is_constructible_v<Base, Args...>
    explicit FormWindow(Args&&... args) : Base(std::forward<Args>(args)...)
    {
    }
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    // Binds a handler to a message number; numbers without one are ignored.
    void onFormMessage(std::uint32_t number, Handler handler) { m_handlers[number] = std::move(handler); }

    void formMessage(FormMessage& message) override
    {
        auto it = m_handlers.find(message.number);
        if (it != m_handlers.end())
            it->second(message);
    }

    WindowPlacement currentPlacement() const override { return placementOf(*this); }
    void applyPlacement(const WindowPlacement& placement) override { applyPlacementTo(*this, placement); }
    int placementMinimumWidth() const override { return this->minimumWidth(); }
    DesktopArea placementDesktop() const override { return desktopAreaOf(*this); }
    WindowPlacement defaultPlacement() const override { return defaultPlacementOf(*this); }
    FrameMargins placementFrame() const override { return frameOf(*this); }

protected:
    // A window that frees itself on close leaves the form list as soon as the close is
    // accepted, although Qt deletes it only later from the event loop.
    bool event(QEvent* e) override
    {
        const bool handled = Base::event(e);
        if (e->type() == QEvent::Close && e->isAccepted() && this->testAttribute(Qt::WA_DeleteOnClose))
            retireForm();
        if (e->type() == QEvent::Show && this->isWindow())
            keepOnScreenOnceShown(*this);
        return handled;
    }

private:
    std::map<std::uint32_t, Handler> m_handlers;
};

} // namespace platform
