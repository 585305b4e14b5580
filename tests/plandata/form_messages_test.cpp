/*
 * Checks the order in which messages reach the open forms, and what happens when a handler opens
 * or closes forms or sends messages while a delivery is under way. A small fake application owns
 * the forms by name and writes each delivery into one shared log, which the tests compare.
 * Broadcasts run at once, while posted messages wait until the queue is delivered.
 */
#include "plandata/form_messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace korva;

namespace {

// Forms of a pretend application, created by name; the log records every delivery.
class FakeApp {
public:
    class Window : public platform::Form {
    public:
        Window(FakeApp& app, std::string name) : m_app(app), m_name(std::move(name)) {}
        std::function<void(FormMessage&)> onMessage;
        void formMessage(FormMessage& m) override
        {
            // The log entry is written first because the handler may destroy this window; nothing
            // here touches a member after the handler returns.
            m_app.log.push_back(m_name + ":" + std::to_string(m.number) + "/" + std::to_string(m.wparam));
            if (onMessage)
                onMessage(m);
        }

    private:
        FakeApp& m_app;
        std::string m_name;
    };

    Window& open(const std::string& name)
    {
        auto w = std::make_unique<Window>(*this, name);
        // The reference stays valid after the move below, since the window itself stays at its
        // place on the heap.
        Window& ref = *w;
        windows[name] = std::move(w);
        return ref;
    }
    void close(const std::string& name) { windows.erase(name); }

    std::map<std::string, std::unique_ptr<Window>> windows;
    std::vector<std::string> log;
};

std::vector<std::string> names(const std::vector<std::string>& log)
{
    std::vector<std::string> out;
    for (const auto& entry : log)
        out.push_back(entry.substr(0, entry.find(':')));
    return out;
}

} // namespace

TEST(FormMessageBus, DeliversFromTheLastOpenedFormToTheFirst)
{
    FakeApp app;
    // With no form open a broadcast does nothing.
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    EXPECT_TRUE(app.log.empty());

    for (const char* n : {"A", "B", "C"})
        app.open(n);
    BroadcastFormMessage(MsgPlaeneRefresh, RefreshAllButUnitList, 7);
    // The log holds the message number and the first parameter; the 7 passed as second parameter
    // does not show in it.
    EXPECT_EQ(app.log, (std::vector<std::string>{"C:1025/3839", "B:1025/3839", "A:1025/3839"}));
}

// Each form that is still open gets the message once, even though the list of forms changes during
// the walk. When D closes C and B, delivery goes on with A. A form opened by a handler does not
// get the message that was under way.
TEST(FormMessageBus, HandlersThatCloseFormsNeitherSkipNorRepeatOthers)
{
    struct Case {
        const char* what;
        std::string actor;
        std::vector<std::string> closes;
        bool opensNew;
        std::vector<std::string> delivered;
    };
    const std::vector<Case> cases = {
        {"closes itself", "C", {"C"}, false, {"D", "C", "B", "A"}},
        {"closes the first form", "C", {"A"}, false, {"D", "C", "B"}},
        {"closes the form next in turn", "C", {"B"}, false, {"D", "C", "A"}},
        {"closes two forms below it", "D", {"C", "B"}, false, {"D", "A"}},
        {"closes a form already reached", "C", {"D"}, false, {"D", "C", "B", "A"}},
        {"closes every other form and itself", "B", {"A", "C", "D", "B"}, false, {"D", "C", "B"}},
        {"opens a new form", "C", {}, true, {"D", "C", "B", "A"}},
    };
    for (const Case& c : cases) {
        FakeApp app;
        for (const char* n : {"A", "B", "C", "D"})
            app.open(n);
        app.windows[c.actor]->onMessage = [&app, &c](FormMessage& m) {
            // The handler acts on this one message and lets others pass.
            if (m.number != MsgPlantabellenSchliessen)
                return;
            // Copied first: closing the actor frees this handler while it runs.
            FakeApp& a = app;
            const std::vector<std::string> closes = c.closes;
            const bool opensNew = c.opensNew;
            for (const auto& n : closes)
                a.close(n);
            if (opensNew)
                a.open("E");
        };
        BroadcastFormMessage(MsgPlantabellenSchliessen, 0, 0);
        EXPECT_EQ(names(app.log), c.delivered) << c.what;
        // Closed windows must also have left the platform's list of forms, or a later broadcast
        // would reach a destroyed one.
        EXPECT_EQ(platform::formCount(), app.windows.size()) << c.what;
    }
    EXPECT_EQ(platform::formCount(), 0u);
}

TEST(FormMessageBus, NestedBroadcastIsDeliveredInFullBeforeTheOuterOneGoesOn)
{
    FakeApp app;
    for (const char* n : {"A", "B", "C"})
        app.open(n);
    app.windows["B"]->onMessage = [](FormMessage& m) {
        // The inner broadcast reaches B as well; without this test of the number B would broadcast
        // again without end.
        if (m.number == MsgVerschiebesucheNeu)
            BroadcastFormMessage(MsgHauptplanModus, 2, 0);
    };
    BroadcastFormMessage(MsgVerschiebesucheNeu, 1, 0);
    // The inner message runs through C, B and A before A gets the outer one, so A sees the two in
    // reverse order of sending.
    EXPECT_EQ(app.log, (std::vector<std::string>{"C:1067/1", "B:1067/1", "C:1049/2", "B:1049/2", "A:1049/2",
                                                 "A:1067/1"}));
}

// The flags are bits: 1 sends message 1065, 2 sends 1042, and 3 sends both with 1065 first. With 0
// nothing is sent.
TEST(FormMessageBus, PlanDataChangeClosesEditorPanelsBeforeTheOverview)
{
    struct Case {
        std::uint32_t flags;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {0, {}},
        {1, {"A:1065/0"}},
        {2, {"A:1042/1"}},
        {3, {"A:1065/0", "A:1042/1"}},
    };
    for (const Case& c : cases) {
        FakeApp app;
        app.open("A");
        NotifyPlanDataChanged(c.flags);
        EXPECT_EQ(app.log, c.log) << c.flags;
    }
}

TEST(FormMessageBus, PostedMessagesWaitForTheLoopAndMissAClosedTarget)
{
    FakeApp app;
    FakeApp::Window& owner = app.open("Haupt");
    app.open("Panel");
    PostFormMessage(owner, MsgPlaneditorSchliessen, 0, 0);
    PostFormMessage(*app.windows["Panel"], MsgZusatzplanZu, 0, 3);
    EXPECT_TRUE(app.log.empty());
    // The panel is closed while its message is still queued. That message is dropped and not
    // counted, so the delivery returns 1, and the next call finds the queue empty.
    app.close("Panel");
    EXPECT_EQ(platform::deliverPostedFormMessages(), 1u);
    EXPECT_EQ(app.log, (std::vector<std::string>{"Haupt:1065/0"}));
    EXPECT_EQ(platform::deliverPostedFormMessages(), 0u);
}
