#pragma once
// Working tables of the plan file reader: short names of teachers, rooms, subjects and classes
// kept sorted for bisection, lesson units keyed by (teacher, class, subject), and the names
// that refer to records further down the file.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

// Short names of at most 5 bytes with the record index, sorted byte-wise (case-sensitive).
class SortedNameTable {
public:
    static constexpr size_t kNameLength = 5;

    explicit SortedNameTable(size_t capacity);
    void clear() { m_entries.clear(); }
    size_t size() const { return m_entries.size(); }

    // The index of the record with exactly this name; 0 when none.
    uint16_t find(std::string_view name) const;
    // False when the table is full, the name is empty or longer than 5 bytes, or already there.
    bool insert(std::string_view name, uint16_t index);

private:
    struct Entry {
        std::array<char, kNameLength> text{};
        uint8_t length = 0;
        uint16_t index = 0;
        std::string_view name() const { return {text.data(), length}; }
    };
    // Position of the first entry not below the name.
    size_t lowerBound(std::string_view name) const;

    std::vector<Entry> m_entries;
    size_t m_capacity;
};

// Lesson units by (teacher, class, subject), sorted in that order.
class UnitKeyTable {
public:
    explicit UnitKeyTable(size_t capacity);
    void clear() { m_entries.clear(); }
    uint16_t find(uint16_t teacher, uint16_t klasse, uint16_t subject) const;
    bool insert(uint16_t teacher, uint16_t klasse, uint16_t subject, uint16_t unit);

private:
    struct Entry {
        uint64_t key;
        uint16_t unit;
    };
    static uint64_t makeKey(uint16_t teacher, uint16_t klasse, uint16_t subject)
    {
        return (uint64_t{teacher} << 32) | (uint64_t{klasse} << 16) | subject;
    }
    std::vector<Entry> m_entries;
    size_t m_capacity;
};

// Names that may refer to records later in the file. A record stores the entry number with
// the top bit set (kDeferredFlag); the reader replaces it once the whole base data is known.
class ForwardReferences {
public:
    static constexpr uint16_t kDeferredFlag = 0x8000;
    static constexpr size_t kCapacity = 2048;
    static constexpr size_t kNameLength = 30;

    struct Entry {
        uint16_t kind = 0;
        uint16_t resolved = 0;
        std::string name;
    };

    void clear() { m_entries.clear(); }
    size_t size() const { return m_entries.size(); }

    // The entry number (1-based) for this kind and name (cut to 30 bytes), reusing an equal
    // entry; 0 when the table is full.
    uint16_t defer(uint16_t kind, std::string_view name);

    Entry& entry(size_t number) { return m_entries[number - 1]; }
    const Entry& entry(size_t number) const { return m_entries[number - 1]; }

    static bool isDeferred(uint16_t value) { return (value & kDeferredFlag) != 0; }
    // The resolved index of a deferred value, 0 when its entry is unknown; other values pass.
    uint16_t resolve(uint16_t value) const;

private:
    std::vector<Entry> m_entries;
};

} // namespace korva
