/*
 * Stores a short text as a length byte and a fixed buffer, without heap memory. Constructors and
 * assignments from other types pass through assign, which cuts the text to fit, while comparisons
 * and concatenations work on view, so only the bytes in use count. No terminating zero is written,
 * so data() must be read together with size().
 */
#pragma once
// Length-prefixed text of at most N bytes (Windows-1252), stored inline in the record that
// holds it. Assigning a longer text keeps its first N bytes, as the plan records always did.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

template <std::size_t N>
class ShortStr {
    // The length is kept in one byte, so 255 is the largest capacity it can express.
    static_assert(N >= 1 && N <= 255, "a short string holds 1 to 255 bytes");

public:
    static constexpr std::size_t kMaxLength = N;

    constexpr ShortStr() = default;
    ShortStr(std::string_view text) { assign(text); }
    // A null pointer gives an empty text.
    ShortStr(const char* text) { assign(text ? std::string_view(text) : std::string_view()); }
    ShortStr(const std::string& text) { assign(std::string_view(text)); }
    // Takes texts of other capacities; a longer one is cut like any other. Copies of the same
    // capacity use the implicit copy constructor.
    template <std::size_t M>
    ShortStr(const ShortStr<M>& other) { assign(other.view()); }

    ShortStr& operator=(std::string_view text) { assign(text); return *this; }
    ShortStr& operator=(const char* text) { return *this = (text ? std::string_view(text) : std::string_view()); }
    ShortStr& operator=(const std::string& text) { assign(std::string_view(text)); return *this; }
    template <std::size_t M>
    ShortStr& operator=(const ShortStr<M>& other) { assign(other.view()); return *this; }

    // Keeps the first N bytes of the text.
    void assign(std::string_view text)
    {
        // The minimum is at most N, so the narrowing loses nothing. Bytes beyond the new length
        // keep their old content, which view() leaves out.
        m_length = static_cast<std::uint8_t>(std::min(text.size(), N));
        std::copy_n(text.data(), m_length, m_data);
    }
    void clear() { m_length = 0; }

    // Points into this object, so it must not outlive it, and a later assignment changes what it
    // shows.
    std::string_view view() const { return {m_data, m_length}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }
    operator std::string() const { return str(); }

    std::size_t size() const { return m_length; }
    std::size_t length() const { return m_length; }
    bool empty() const { return m_length == 0; }
    const char* data() const { return m_data; }
    // An index past the text reads as a zero character, even where the buffer holds older bytes.
    char operator[](std::size_t i) const { return i < m_length ? m_data[i] : '\0'; }

    template <std::size_t M>
    friend bool operator==(const ShortStr& a, const ShortStr<M>& b) { return a.view() == b.view(); }
    friend bool operator==(const ShortStr& a, std::string_view b) { return a.view() == b; }
    // Unlike the constructor, this needs a pointer that is not null.
    friend bool operator==(const ShortStr& a, const char* b) { return a.view() == std::string_view(b); }
    friend bool operator==(const ShortStr& a, const std::string& b) { return a.view() == b; }

    // The sum is a std::string and is not cut: "abc" of capacity 3 plus "de" gives "abcde". Only
    // assigning it back to the short string shortens it to "abc".
    template <std::size_t M>
    friend std::string operator+(const ShortStr& a, const ShortStr<M>& b) { return a.str().append(b.view()); }
    friend std::string operator+(const ShortStr& a, std::string_view b) { return a.str().append(b); }
    friend std::string operator+(const ShortStr& a, const char* b) { return a.str().append(b); }
    friend std::string operator+(const ShortStr& a, const std::string& b) { return a.str().append(b); }
    friend std::string operator+(std::string_view a, const ShortStr& b) { return std::string(a).append(b.view()); }
    friend std::string operator+(const char* a, const ShortStr& b) { return std::string(a).append(b.view()); }
    friend std::string operator+(const std::string& a, const ShortStr& b) { return std::string(a).append(b.view()); }
    friend std::string operator+(std::string&& a, const ShortStr& b) { return std::move(a.append(b.view())); }

private:
    std::uint8_t m_length = 0;
    char m_data[N] = {};
};

} // namespace korva
