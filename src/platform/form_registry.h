#pragma once
// The application's list of open forms in creation order. Windows do not hold references to
// one another; they reach each other only through messages delivered over this list.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// One numbered message to a form. wparam always carries a 16-bit value.
struct FormMessage {
    std::uint32_t number = 0;
    std::uint32_t wparam = 0;
    std::int32_t lparam = 0;
    std::int32_t result = 0;
};

// A form joins the list when it is constructed and leaves it when it is destroyed or retired.
class Form {
public:
    Form();
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Called for every delivered message; a form ignores the numbers it has no handler for.
    virtual void formMessage(FormMessage& message) {}

    // Leaves the list before destruction, e.g. when a window has been closed and will be freed
    // later by the event loop; it receives no further messages.
    void retireForm();
    bool isRegisteredForm() const { return m_serial != 0; }

private:
    friend class FormList;
    std::uint64_t m_serial = 0;
};

// Number of open forms and the form at a position (0 = the first created).
std::size_t formCount();
Form* formAt(std::size_t position);
std::vector<Form*> openForms();

// Delivers the message synchronously to every form from the last to the first. A form that
// left the list during the delivery (a handler closed it) is skipped, no form gets the
// message twice, and forms created meanwhile are not reached. Nested calls complete first.
void broadcastFormMessage(FormMessage& message);

// Queues the message for one form; it is delivered later, when the event loop (or a test)
// calls deliverPostedFormMessages. A form gone by then does not get it.
void postFormMessage(Form& target, const FormMessage& message);
// Delivers the messages queued so far, in the order they were posted; returns their number.
std::size_t deliverPostedFormMessages();
// Called after each post so that an event loop can schedule the delivery.
using PostWakeup = void (*)();
void setPostWakeup(PostWakeup wakeup);

} // namespace platform
