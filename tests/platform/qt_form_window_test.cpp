/*
 * Checks how windows enter and leave the list that broadcasts walk, when posted messages arrive,
 * and whether a placement applied to a window can be read back. PlanWindow writes its name to a
 * log for each message it handles, so the log shows who was reached and in what order. The form
 * list is shared by the whole process and the tests compare absolute counts, so each test has to
 * release its windows before it ends.
 */
#include "platform/qt_form_window.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::FormMessage;
using platform::FormWindow;

namespace {

constexpr std::uint32_t Close = 1057;
constexpr std::uint32_t Refresh = 1025;

class PlanWindow : public FormWindow<QWidget> {
public:
    // The handlers keep a reference to the log, so it must outlive the window's last message. With
    // WA_DeleteOnClose, close() only schedules the deletion, which lets a handler close its own
    // window and still return into a live object.
    PlanWindow(std::string name, std::vector<std::string>& log) : m_name(std::move(name))
    {
        setAttribute(Qt::WA_DeleteOnClose);
        onFormMessage(Refresh, [this, &log](FormMessage&) { log.push_back(m_name); });
        onFormMessage(Close, [this, &log](FormMessage&) {
            log.push_back(m_name);
            if (closeOnRequest)
                close();
        });
    }
    bool closeOnRequest = false;

private:
    std::string m_name;
};

void broadcast(std::uint32_t number)
{
    FormMessage m{number, 0, 0, 0};
    platform::broadcastFormMessage(m);
}

// The null receiver stands for all objects, and the event type limits the pass to pending
// deletions, so other posted events stay queued.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(FormWindow, WindowsClosingThemselvesDuringABroadcastLeaveTheListAtOnce)
{
    std::vector<std::string> log;
    QPointer<PlanWindow> a = new PlanWindow("A", log);
    QPointer<PlanWindow> b = new PlanWindow("B", log);
    QPointer<PlanWindow> c = new PlanWindow("C", log);
    for (PlanWindow* w : {a.data(), b.data(), c.data()})
        w->show();
    b->closeOnRequest = true;
    c->closeOnRequest = true;
    ASSERT_EQ(platform::formCount(), 3u);

    broadcast(Close);
    // The walk runs from the newest window to the oldest. C and B drop out while it is under way,
    // yet A is still reached and nobody is called twice.
    EXPECT_EQ(log, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(platform::formCount(), 1u);
    EXPECT_EQ(platform::formAt(0), static_cast<platform::Form*>(a.data()));

    // Qt frees them only from the event loop; until then they get no further message.
    log.clear();
    broadcast(Refresh);
    EXPECT_EQ(log, (std::vector<std::string>{"A"}));
    flushDeletes();
    EXPECT_TRUE(b.isNull());
    EXPECT_TRUE(c.isNull());
    // A was never closed, so no deletion is pending for it and it has to be deleted by hand.
    delete a.data();
    EXPECT_EQ(platform::formCount(), 0u);
}

TEST(FormWindow, AWindowThatOnlyHidesStaysInTheList)
{
    std::vector<std::string> log;
    auto* keeper = new PlanWindow("K", log);
    // Undoes what the constructor set, so that close() merely hides the window.
    keeper->setAttribute(Qt::WA_DeleteOnClose, false);
    keeper->closeOnRequest = true;
    keeper->show();
    broadcast(Close);
    EXPECT_FALSE(keeper->isVisible());
    broadcast(Refresh);
    EXPECT_EQ(log, (std::vector<std::string>{"K", "K"}));
    delete keeper;
    EXPECT_EQ(platform::formCount(), 0u);
}

TEST(FormWindow, PostedMessagesArriveFromTheEventLoop)
{
    platform::installQtFormMessagePosting();
    std::vector<std::string> log;
    auto* w = new PlanWindow("P", log);
    platform::postFormMessage(*w, FormMessage{Refresh, 0, 0, 0});
    EXPECT_TRUE(log.empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"P"}));
    delete w;
    // Takes the hook out again so that later tests do not post through Qt.
    platform::setPostWakeup(nullptr);
}

TEST(FormWindow, PlacementAppliedIsThePlacementRead)
{
    std::vector<std::string> log;
    FormWindow<QDialog> dialog;
    // The minimum lies below the applied width of 320, so it cannot stretch the dialog.
    dialog.setMinimumWidth(240);
    dialog.applyPlacement({30, 40, 320, 200, false, false});
    dialog.show();
    const platform::WindowPlacement p = dialog.currentPlacement();
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 200);
    // Wayland does not let a client place its own top-level windows, so only the size can be
    // compared there.
    if (QGuiApplication::platformName() != QLatin1String("wayland")) {
        EXPECT_EQ(p.left, 30);
        EXPECT_EQ(p.top, 40);
    }
    EXPECT_FALSE(p.maximized);
    EXPECT_EQ(dialog.placementMinimumWidth(), 240);
    const platform::DesktopArea desk = dialog.placementDesktop();
    EXPECT_GT(desk.desktopWidth, 0);
    EXPECT_GT(desk.screenHeight, 0);

    dialog.applyPlacement({30, 40, 320, 200, true, false});
    EXPECT_TRUE(dialog.currentPlacement().maximized);
}
