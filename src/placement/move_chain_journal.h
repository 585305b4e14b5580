#pragma once
// A journal of the plan changes the move-chain search makes while it tries a chain: every
// changed field is saved before it changes, and taking the chain out writes the saved values
// back in reverse order, so the plan is restored byte for byte. The journal is one block
// reserved at search start; recording a change never allocates.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace korva::chain_journal {

struct Change {
    void* at = nullptr;
    std::uint8_t size = 0;
    alignas(8) unsigned char old[24]{};
};

class Journal {
public:
    void reserve(std::size_t n) { m_changes.reserve(n); }
    std::size_t mark() const { return m_changes.size(); }
    // Saves the field; false when the journal is full (the caller then refuses the trial).
    template <class T>
    bool save(T* field)
    {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(Change::old));
        if (!field)
            return true;
        if (m_changes.size() == m_changes.capacity())
            return false;
        Change& c = m_changes.emplace_back();
        c.at = field;
        c.size = sizeof(T);
        std::memcpy(c.old, field, sizeof(T));
        return true;
    }
    template <class T, class V>
    void set(T* field, V value)
    {
        if (field && save(field))
            *field = static_cast<T>(value);
    }
    // Writes back every change recorded after the mark, newest first.
    void rollback(std::size_t mark)
    {
        while (m_changes.size() > mark) {
            const Change& c = m_changes.back();
            std::memcpy(c.at, c.old, c.size);
            m_changes.pop_back();
        }
    }
    // Forgets the changes after the mark: they stay in the plan.
    void keep(std::size_t mark) { m_changes.resize(mark); }

private:
    std::vector<Change> m_changes;
};

// The journal of the running search.
Journal& current();

} // namespace korva::chain_journal
