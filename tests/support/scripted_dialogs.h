#pragma once
// The dialog service for tests: answers each prompt from a script, records every prompt, and
// fails the test (instead of blocking) on a prompt that nobody scripted.

#include "platform/dialog_service.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class ScriptedDialogs final : public platform::DialogService {
public:
    // Installs itself as the dialog service; the destructor puts the previous one back and
    // fails the test when scripted answers were left unused.
    ScriptedDialogs();
    ~ScriptedDialogs() override;

    // The next message box must contain `textPart` (Windows-1252; empty matches any text).
    ScriptedDialogs& answer(platform::Button button, std::string textPart = {});
    // The next modal window must be `name`; `handler` plays the user and returns the result.
    ScriptedDialogs& answerModal(std::string name, std::function<int(void* window)> handler);
    // What answers once the script has run out, instead of failing the test: a walk through
    // every command cannot know each prompt beforehand. Empty functions put the failure back.
    using MessageFallback = std::function<platform::Button(const platform::Message&)>;
    using ModalFallback = std::function<int(const platform::ModalRequest&)>;
    ScriptedDialogs& otherwise(MessageFallback messages, ModalFallback modals);

    const std::vector<platform::Message>& messages() const { return m_messages; }
    const std::vector<std::string>& modals() const { return m_modals; }
    // All message texts joined by "\n", for assertions.
    std::string transcript() const;
    size_t pending() const { return m_answers.size() + m_modalAnswers.size(); }

    platform::Button message(const platform::Message& message) override;
    int modal(const platform::ModalRequest& request) override;

private:
    struct Answer {
        platform::Button button;
        std::string textPart;
    };
    struct ModalAnswer {
        std::string name;
        std::function<int(void*)> handler;
    };
    platform::DialogService* m_previous;
    std::deque<Answer> m_answers;
    std::deque<ModalAnswer> m_modalAnswers;
    MessageFallback m_messageFallback;
    ModalFallback m_modalFallback;
    std::vector<platform::Message> m_messages;
    std::vector<std::string> m_modals;
};

} // namespace testing_support
