/*
 * Keeps the open forms in creation order and carries messages to them, either at once to all or
 * queued for one. Everything lives in one FormList, and a form counts as open only while its
 * serial number is listed, so stored pointers are followed only after that check. Queued messages
 * wait until the event loop asks for delivery.
 */
#include "platform/form_registry.h"

#include <algorithm>
#include <deque>

namespace platform {

// Serial numbers tell a still-open form from a new one that reuses a freed form's address.
class FormList {
public:
    struct Entry {
        Form* form;
        std::uint64_t serial;
    };

    static FormList& instance()
    {
        static FormList list;
        return list;
    }

    void add(Form& f)
    {
        // Serials start at 1, which leaves 0 to mean not registered.
        f.m_serial = ++m_lastSerial;
        m_entries.push_back({&f, f.m_serial});
    }

    void remove(Form& f)
    {
        const std::uint64_t serial = f.m_serial;
        f.m_serial = 0;
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [serial](const Entry& e) { return e.serial == serial; });
        if (it != m_entries.end())
            m_entries.erase(it);
    }

    static Entry entryOf(Form& f) { return {&f, f.m_serial}; }

    bool isOpen(const Entry& e) const
    {
        return std::any_of(m_entries.begin(), m_entries.end(),
                           [&e](const Entry& x) { return x.serial == e.serial; });
    }

    std::vector<Entry> m_entries;
    std::deque<std::pair<Entry, FormMessage>> m_posted;
    PostWakeup m_wakeup = nullptr;

private:
    std::uint64_t m_lastSerial = 0;
};

Form::Form()
{
    FormList::instance().add(*this);
}

Form::~Form()
{
    retireForm();
}

void Form::retireForm()
{
    // Also run by the destructor, so a form retired earlier must pass through without effect: its
    // serial is already 0.
    if (m_serial != 0)
        FormList::instance().remove(*this);
}

std::size_t formCount()
{
    return FormList::instance().m_entries.size();
}

Form* formAt(std::size_t position)
{
    const auto& entries = FormList::instance().m_entries;
    return position < entries.size() ? entries[position].form : nullptr;
}

std::vector<Form*> openForms()
{
    std::vector<Form*> forms;
    for (const auto& e : FormList::instance().m_entries)
        forms.push_back(e.form);
    return forms;
}

void broadcastFormMessage(FormMessage& message)
{
    FormList& list = FormList::instance();
    // Handlers may open or close forms, which would invalidate iterators into the live list; the
    // copy stays fixed and isOpen drops those closed since.
    const std::vector<FormList::Entry> snapshot = list.m_entries;
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
        if (list.isOpen(*it))
            it->form->formMessage(message);
    }
}

void postFormMessage(Form& target, const FormMessage& message)
{
    FormList& list = FormList::instance();
    if (!target.isRegisteredForm())
        return;
    list.m_posted.push_back({FormList::entryOf(target), message});
    if (list.m_wakeup)
        list.m_wakeup();
}

std::size_t deliverPostedFormMessages()
{
    FormList& list = FormList::instance();
    std::size_t delivered = 0;
    // Only what was queued before the call: a handler that posts again waits for the next round.
    for (std::size_t n = list.m_posted.size(); n > 0 && !list.m_posted.empty(); --n) {
        // Copied and popped before the handler runs, since the handler may post or deliver itself.
        // With 3 queued, a nested call takes the other 2, and the empty() test then ends this
        // loop.
        auto [entry, message] = list.m_posted.front();
        list.m_posted.pop_front();
        if (list.isOpen(entry)) {
            entry.form->formMessage(message);
            ++delivered;
        }
    }
    return delivered;
}

void setPostWakeup(PostWakeup wakeup)
{
    FormList::instance().m_wakeup = wakeup;
}

} // namespace platform
