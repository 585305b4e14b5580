#pragma once
// Owning table of element records with a fixed capacity, indexed by element number as plan
// files, undo records and every subsystem number them: 1..Capacity, plus element 0 for the
// tables that have one. An empty position is "nil". The count of a table is kept beside it
// in the plan record (`LehrerZahl`, ...), since the numbering of the counts is part of the data.
//
// Copying a table copies every element record (a deep copy that shares nothing).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace korva {

template <class T, std::size_t Capacity, bool HasElementZero = false>
class FixedTable {
public:
    static constexpr std::size_t kCapacity = Capacity;
    static constexpr std::size_t kFirst = HasElementZero ? 0 : 1;
    static constexpr std::size_t kLast = Capacity;

    FixedTable() = default;
    FixedTable(const FixedTable& other)
    {
        for (std::size_t n = kFirst; n < other.m_used; ++n)
            if (other.m_items[n])
                m_items[n] = std::make_unique<T>(*other.m_items[n]);
        m_used = other.m_used;
    }
    FixedTable& operator=(const FixedTable& other)
    {
        if (this != &other) {
            FixedTable copy(other); // all or nothing when memory runs out
            swap(copy);
        }
        return *this;
    }
    FixedTable(FixedTable&& other) noexcept { take(other); }
    FixedTable& operator=(FixedTable&& other) noexcept
    {
        if (this != &other) {
            clear();
            take(other);
        }
        return *this;
    }

    static constexpr bool isValidNumber(std::size_t n) { return n >= kFirst && n <= kLast; }

    // The element, or nullptr when the number lies outside the table or the position is nil.
    T* operator[](std::size_t n) { return isValidNumber(n) ? m_items[n].get() : nullptr; }
    const T* operator[](std::size_t n) const { return isValidNumber(n) ? m_items[n].get() : nullptr; }
    bool has(std::size_t n) const { return (*this)[n] != nullptr; }

    // A fresh default element at n, replacing what was there; nullptr for a number outside.
    T* alloc(std::size_t n)
    {
        if (!isValidNumber(n))
            return nullptr;
        m_items[n] = std::make_unique<T>();
        m_used = std::max(m_used, n + 1);
        return m_items[n].get();
    }
    // Appends at count + 1 and raises the count; nullptr (count unchanged) when full.
    template <class Count>
    T* append(Count& count)
    {
        if (static_cast<std::size_t>(count) >= kLast)
            return nullptr;
        T* item = alloc(static_cast<std::size_t>(count) + 1);
        ++count;
        return item;
    }
    void reset(std::size_t n)
    {
        if (isValidNumber(n))
            m_items[n].reset();
    }
    void clear()
    {
        for (std::size_t n = 0; n < m_used; ++n)
            m_items[n].reset();
        m_used = 0;
    }
    // Exchanges two positions (used when deletions move the last element into a gap).
    void swapElements(std::size_t a, std::size_t b)
    {
        if (isValidNumber(a) && isValidNumber(b)) {
            m_items[a].swap(m_items[b]);
            m_used = std::max(m_used, std::max(a, b) + 1);
        }
    }
    void swap(FixedTable& other) noexcept
    {
        const std::size_t used = std::max(m_used, other.m_used);
        for (std::size_t n = 0; n < used; ++n)
            m_items[n].swap(other.m_items[n]);
        std::swap(m_used, other.m_used);
    }

    // Deep comparison; nil equals only nil.
    bool operator==(const FixedTable& other) const
    {
        const std::size_t used = std::max(m_used, other.m_used);
        for (std::size_t n = kFirst; n < used; ++n) {
            const T* a = m_items[n].get();
            const T* b = other.m_items[n].get();
            if ((a == nullptr) != (b == nullptr) || (a && !(*a == *b)))
                return false;
        }
        return true;
    }

private:
    // Moves the other table's elements here, leaving it empty; this table holds none yet.
    void take(FixedTable& other) noexcept
    {
        for (std::size_t n = 0; n < other.m_used; ++n)
            m_items[n] = std::move(other.m_items[n]);
        m_used = other.m_used;
        other.m_used = 0;
    }

    std::array<std::unique_ptr<T>, Capacity + 1> m_items{};
    // One past the highest position ever given an element since the last clear: a plan holds
    // far fewer records than its tables' capacities, and resetting, copying and comparing a
    // plan need not visit the thousands of positions above it.
    std::size_t m_used = 0;
};

} // namespace korva
