/*
 * Takes the place of the program's dialog service and answers from two queues, one for message
 * boxes and one for modal windows, each used from the front. Each request is recorded first; once
 * its queue is empty it goes to the fallback, or fails the test if none is set.
 */
#include "support/scripted_dialogs.h"

#include "platform/cp1252.h"

#include <gtest/gtest.h>

namespace testing_support {

ScriptedDialogs::ScriptedDialogs()
    : m_previous(&platform::dialogs())
{
    platform::setDialogService(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Puts back the service found at construction, so nested instances must go in reverse order of
    // their creation.
    platform::setDialogService(m_previous);
    for (const Answer& a : m_answers)
        ADD_FAILURE() << "scripted answer not used; expected a message containing: "
                      << platform::cp1252::toUtf8(a.textPart);
    for (const ModalAnswer& a : m_modalAnswers)
        ADD_FAILURE() << "scripted modal window not shown: " << a.name;
}

ScriptedDialogs& ScriptedDialogs::answer(platform::Button button, std::string textPart)
{
    m_answers.push_back({button, std::move(textPart)});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerModal(std::string name, std::function<int(void*)> handler)
{
    m_modalAnswers.push_back({std::move(name), std::move(handler)});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::otherwise(MessageFallback messages, ModalFallback modals)
{
    m_messageFallback = std::move(messages);
    m_modalFallback = std::move(modals);
    return *this;
}

// Joins the texts as they were received, without the UTF-8 conversion used in the failure
// messages.
std::string ScriptedDialogs::transcript() const
{
    std::string out;
    for (const auto& m : m_messages) {
        if (!out.empty())
            out += '\n';
        out += m.text;
    }
    return out;
}

platform::Button ScriptedDialogs::message(const platform::Message& message)
{
    m_messages.push_back(message);
    if (m_answers.empty() && m_messageFallback)
        return m_messageFallback(message);
    if (m_answers.empty()) {
        ADD_FAILURE() << "unscripted message box: " << platform::cp1252::toUtf8(message.text);
        // ADD_FAILURE does not stop the test, so the caller still needs a button to go on with.
        return platform::closeAnswer(message.buttons);
    }
    Answer a = m_answers.front();
    m_answers.pop_front();
    // An empty textPart fits any message. On a mismatch the answer is used up all the same and its
    // button returned.
    if (!a.textPart.empty() && message.text.find(a.textPart) == std::string::npos) {
        ADD_FAILURE() << "message box \"" << platform::cp1252::toUtf8(message.text)
                      << "\" does not contain \"" << platform::cp1252::toUtf8(a.textPart) << "\"";
    }
    return a.button;
}

int ScriptedDialogs::modal(const platform::ModalRequest& request)
{
    m_modals.push_back(request.name);
    if (m_modalAnswers.empty() && m_modalFallback)
        return m_modalFallback(request);
    // A wrong name leaves the expected answer in the queue, so the destructor reports it too.
    if (m_modalAnswers.empty() || m_modalAnswers.front().name != request.name) {
        ADD_FAILURE() << "unscripted modal window: " << request.name;
        return 0;
    }
    // Removed before the handler runs, so a modal window opened from within the handler meets the
    // next answer.
    ModalAnswer a = std::move(m_modalAnswers.front());
    m_modalAnswers.pop_front();
    return a.handler ? a.handler(request.window) : 0;
}

} // namespace testing_support
