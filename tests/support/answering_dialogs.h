#pragma once
// A dialog service that never waits for anyone: every message box gets one fixed answer (or
// the answer closing the box would give) and every modal window ends at once with 0. For fuzz
// targets and tests that feed damaged input to readers that may ask; header only, so that the
// fuzz targets need neither GoogleTest nor the test-support library.

#include "platform/dialog_service.h"

#include <optional>

namespace testing_support {

class AnsweringDialogs final : public platform::DialogService {
public:
    // Every box answered as closing it would.
    AnsweringDialogs() = default;
    // Every box answered with `button`.
    explicit AnsweringDialogs(platform::Button button) : m_button(button) {}

    platform::Button message(const platform::Message& message) override
    {
        return m_button ? *m_button : platform::closeAnswer(message.buttons);
    }
    int modal(const platform::ModalRequest&) override { return 0; }

private:
    std::optional<platform::Button> m_button;
};

// Puts a dialog service in place for its own lifetime, then the previous one back.
class UsingDialogs {
public:
    explicit UsingDialogs(platform::DialogService& service) : m_previous(&platform::dialogs())
    {
        platform::setDialogService(&service);
    }
    ~UsingDialogs() { platform::setDialogService(m_previous); }
    UsingDialogs(const UsingDialogs&) = delete;
    UsingDialogs& operator=(const UsingDialogs&) = delete;

private:
    platform::DialogService* m_previous;
};

} // namespace testing_support
