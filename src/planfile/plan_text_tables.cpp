/*
 * Answers the reader's name and key lookups from plain vectors. Names and unit keys sit in sorted
 * vectors that are bisected, and each insert puts its entry in place, so lookups and inserts may
 * be mixed freely. Forward references are a list searched from the front, because an entry's
 * position is its number and must not change. In all of them 0 means "nothing", and a full table
 * refuses new entries instead of growing.
 */
#include "planfile/plan_text_tables.h"

#include <algorithm>
#include <cstring>

namespace korva {

SortedNameTable::SortedNameTable(size_t capacity) : m_capacity(capacity)
{
    m_entries.reserve(capacity);
}

size_t SortedNameTable::lowerBound(std::string_view name) const
{
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), name,
                               [](const Entry& e, std::string_view n) { return e.name() < n; });
    return static_cast<size_t>(it - m_entries.begin());
}

uint16_t SortedNameTable::find(std::string_view name) const
{
    if (name.empty() || name.size() > kNameLength || m_entries.empty())
        return 0;
    // Files list their records in name order more often than not: try both ends first.
    if (m_entries.back().name() == name)
        return m_entries.back().index;
    if (m_entries.front().name() == name)
        return m_entries.front().index;
    const size_t pos = lowerBound(name);
    if (pos < m_entries.size() && m_entries[pos].name() == name)
        return m_entries[pos].index;
    return 0;
}

bool SortedNameTable::insert(std::string_view name, uint16_t index)
{
    if (name.empty() || name.size() > kNameLength || m_entries.size() >= m_capacity)
        return false;
    // A name above the last one is appended without a search; others go where bisection puts them.
    // With AB and EF stored, CD lands at position 1 and EF moves up.
    size_t pos = m_entries.size();
    if (!m_entries.empty() && !(m_entries.back().name() < name))
        pos = lowerBound(name);
    if (pos < m_entries.size() && m_entries[pos].name() == name)
        return false;
    Entry e;
    std::memcpy(e.text.data(), name.data(), name.size());
    e.length = static_cast<uint8_t>(name.size());
    e.index = index;
    m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(pos), e);
    return true;
}

UnitKeyTable::UnitKeyTable(size_t capacity) : m_capacity(capacity)
{
    m_entries.reserve(capacity);
}

uint16_t UnitKeyTable::find(uint16_t teacher, uint16_t klasse, uint16_t subject) const
{
    const uint64_t key = makeKey(teacher, klasse, subject);
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                               [](const Entry& e, uint64_t k) { return e.key < k; });
    return it != m_entries.end() && it->key == key ? it->unit : 0;
}

bool UnitKeyTable::insert(uint16_t teacher, uint16_t klasse, uint16_t subject, uint16_t unit)
{
    if (m_entries.size() >= m_capacity)
        return false;
    const uint64_t key = makeKey(teacher, klasse, subject);
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                               [](const Entry& e, uint64_t k) { return e.key < k; });
    // The first unit entered under a key stays; a second one is refused.
    if (it != m_entries.end() && it->key == key)
        return false;
    m_entries.insert(it, Entry{key, unit});
    return true;
}

// The name is cut before the search, so two names of one kind that agree in their first 30 bytes
// share an entry. The number is returned without kDeferredFlag.
uint16_t ForwardReferences::defer(uint16_t kind, std::string_view name)
{
    name = name.substr(0, kNameLength);
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].kind == kind && m_entries[i].name == name)
            return static_cast<uint16_t>(i + 1);
    if (m_entries.size() >= kCapacity)
        return 0;
    m_entries.push_back(Entry{kind, 0, std::string(name)});
    return static_cast<uint16_t>(m_entries.size());
}

uint16_t ForwardReferences::resolve(uint16_t value) const
{
    if (!isDeferred(value))
        return value;
    // 0x8003 refers to entry 3, kept at position 2. A bare flag has number 0 and gives 0, as does
    // an entry that was never resolved.
    const size_t number = value & ~kDeferredFlag;
    if (number == 0 || number > m_entries.size())
        return 0;
    return m_entries[number - 1].resolved;
}

} // namespace korva
