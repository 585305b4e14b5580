#pragma once
// What the two older binary plan formats share: files of 2048-byte records, a header in
// record 0 with the "CHAB" marker and the format version, and the packing of element
// records, names and per-slot values into records. The readers of the two generations
// (binary_gen1.h, binary_gen2.h) build on this; nothing here knows the plan record.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

inline constexpr std::size_t kBinaryRecordSize = 2048;
// The header is read whole; a file shorter than this cannot be a binary plan.
inline constexpr std::size_t kBinaryMarkerBytes = 72;

enum class BinaryPlanGeneration {
    None,   // no binary plan file (a text plan file, or too short)
    First,  // versions up to 199 (the first generation reads 41 to 199)
    Second, // versions 200 and up
};

// True when the words at bytes 60, 62, 64 and 66 are 67, 72, 65, 66 ("C", "H", "A", "B").
bool HasBinaryPlanMarker(std::string_view bytes);
// The unsigned format version at bytes 18-19; 0 for a file shorter than the header.
unsigned BinaryPlanVersion(std::string_view bytes);
BinaryPlanGeneration DetectBinaryPlanGeneration(std::string_view bytes);

// The messages of the binary readers (Windows-1252).
namespace binary_messages {
// First generation: capital U-umlaut; second generation: small u-umlaut.
inline constexpr std::string_view kMaxExceededOld = "Maximalwerte \xDC" "berschritten!";
inline constexpr std::string_view kMaxExceeded = "Maximalwerte \xFC" "berschritten!";
inline constexpr std::string_view kMaximaDiffer =
    "Maximalwerte f\xFC" "r Tage und Stunden stimmen\r\nnicht \xFC" "berein!";
inline constexpr std::string_view kTruncated =
    "Lesefehler! Die Stundenplandatei endet vor ihrem letzten Datensatz.";
inline constexpr std::string_view kNotBinary = "Die Datei ist keine bin\xE4re Stundenplandatei.";
std::string WrongVersion(unsigned version);
// A number in the file that names no record of its table.
std::string Damaged(std::string_view what);
} // namespace binary_messages

// Returns false with the refusal text in `error`, so a check can `return refuse("...")`.
struct Refusal {
    std::string& error;
    bool operator()(std::string text) const
    {
        error = std::move(text);
        return false;
    }
};

// Checks the per-slot plan values and room occupants read from a file against the table
// sizes; `maxExceeded` is the generation's wording of the out-of-range refusal.
bool CheckBinaryPlanValues(const std::vector<std::vector<std::int16_t>>& teacherPlans,
                           const std::vector<std::vector<std::int16_t>>& classPlans,
                           const std::vector<std::vector<std::int16_t>>& roomOccupants,
                           const std::vector<std::string>& roomGroups, std::size_t units,
                           std::size_t teachers, std::string_view maxExceeded, std::string& error);

// A record number read from a file, or 0 when it names no record of the `count` there are.
inline std::uint16_t validOr0(std::uint16_t n, std::size_t count) { return n <= count ? n : 0; }

// Read access to one record or one item inside it. Every read outside the held bytes
// yields 0, so a layout mistake can never read beyond the file.
class BinaryItem {
public:
    BinaryItem() = default;
    explicit BinaryItem(std::string_view bytes) : m_bytes(bytes) {}

    std::size_t size() const { return m_bytes.size(); }
    std::string_view bytes() const { return m_bytes; }
    std::uint8_t byte(std::size_t at) const;
    std::int16_t word(std::size_t at) const;
    std::uint16_t uword(std::size_t at) const { return static_cast<std::uint16_t>(word(at)); }
    // Little-endian 32-bit value of an element record.
    std::int32_t int32(std::size_t at) const;
    // 32-bit value of the header: two words, high word first, both signed.
    std::int32_t headerInt32(std::size_t at) const;
    // Length byte and characters in a field of maxLength + 1 bytes; a length above the
    // field is cut to it.
    std::string shortString(std::size_t at, std::size_t maxLength) const;
    // The same with one character in the low byte of each word (first-generation week).
    std::string wideShortString(std::size_t at, std::size_t maxLength) const;

private:
    std::string_view m_bytes;
};

// Reads a file's records in order, never seeking back. A group that needs records beyond
// the end of the file fails; the caller then refuses the whole file.
class BinaryRecordReader {
public:
    explicit BinaryRecordReader(std::string_view file) : m_file(file) {}

    bool next(BinaryItem& record);
    bool skip(std::size_t records);
    std::size_t position() const { return m_next; }

    // `count` items of `itemSize` bytes, floor(2048 / itemSize) to a record; result[k - 1]
    // holds item k.
    bool readElements(std::size_t count, std::size_t itemSize, std::vector<std::string>& items);
    // A name block: (count div 256) + 1 records of 256 names of 8 bytes; result[k] is name k
    // (0..count), at most 7 characters.
    bool readNames(std::size_t count, std::vector<std::string>& names);
    // A per-slot block of `count` items over `slots` slots: result[j - 1][s] for item j and
    // slot s = 1..slots (index 0 unused).
    bool readPerSlot(std::size_t count, std::size_t slots, std::vector<std::vector<std::int16_t>>& values);

private:
    std::string_view m_file;
    std::size_t m_next = 0;
};

// Items per record of an element block.
constexpr std::size_t BinaryItemsPerRecord(std::size_t itemSize) { return kBinaryRecordSize / itemSize; }

} // namespace korva
