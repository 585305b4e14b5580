/*
 * Recognises a binary plan file by its header and unpacks its 2048-byte records into element
 * strings, names and per-slot values. BinaryRecordReader hands out one record after another as a
 * BinaryItem, a view whose reads outside its bytes give 0. The block readers share one position in
 * the file, so they must be called in the order in which the blocks lie there.
 * CheckBinaryPlanValues then tests the unpacked numbers against the table sizes before they are
 * used as indexes.
 */
#include "planfile/binary_common.h"

#include "plandata/tdaten2.h"

#include <algorithm>

namespace korva {

namespace {

// Unlike BinaryItem this does no bounds check: the caller must have made sure that byte at + 1
// exists. The casts to unsigned char keep bytes from 0x80 up from turning negative.
std::uint16_t rawWord(std::string_view bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

} // namespace

// The size test covers all reads below, the last of which touches byte 67.
bool HasBinaryPlanMarker(std::string_view bytes)
{
    if (bytes.size() < kBinaryMarkerBytes)
        return false;
    return rawWord(bytes, 60) == 67 && rawWord(bytes, 62) == 72 && rawWord(bytes, 64) == 65 &&
           rawWord(bytes, 66) == 66;
}

unsigned BinaryPlanVersion(std::string_view bytes)
{
    return bytes.size() < kBinaryMarkerBytes ? 0u : rawWord(bytes, 18);
}

// The marker is tested first because bytes 18 and 19 of a text file could look like any version.
// Version 199 gives First and 200 gives Second; versions too old to be read are still reported as
// First here.
BinaryPlanGeneration DetectBinaryPlanGeneration(std::string_view bytes)
{
    if (!HasBinaryPlanMarker(bytes))
        return BinaryPlanGeneration::None;
    return BinaryPlanVersion(bytes) >= 200 ? BinaryPlanGeneration::Second : BinaryPlanGeneration::First;
}

namespace binary_messages {

std::string WrongVersion(unsigned version)
{
    return "Falsche Version (" + std::to_string(version) + ") der Stundenplandatei";
}

std::string Damaged(std::string_view what)
{
    // The literal is split after \xE4 because the following d is itself a hex digit and would be
    // drawn into the escape.
    return "Die Stundenplandatei ist besch\xE4" "digt: " + std::string(what) + ".";
}

} // namespace binary_messages

std::uint8_t BinaryItem::byte(std::size_t at) const
{
    return at < m_bytes.size() ? static_cast<std::uint8_t>(m_bytes[at]) : 0;
}

// Low byte first and signed: the bytes FF FF give -1, which uword turns into 65535.
std::int16_t BinaryItem::word(std::size_t at) const
{
    return static_cast<std::int16_t>(byte(at) | (byte(at + 1) << 8));
}

// Assembled unsigned, since shifting a high byte of 0x80 or more by 24 would not fit a signed int.
std::int32_t BinaryItem::int32(std::size_t at) const
{
    const std::uint32_t value = std::uint32_t(byte(at)) | (std::uint32_t(byte(at + 1)) << 8) |
                                (std::uint32_t(byte(at + 2)) << 16) | (std::uint32_t(byte(at + 3)) << 24);
    return static_cast<std::int32_t>(value);
}

// Because the low word is signed too, it can lower the high part: words 1 and -1 give 65536 - 1 =
// 65535. Results below the 32-bit range wrap around in the conversion through unsigned.
std::int32_t BinaryItem::headerInt32(std::size_t at) const
{
    // 65536 * high + low with both words signed, computed without overflow.
    const std::int64_t value = 65536LL * word(at) + word(at + 2);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// The length byte sits at `at` itself, so the characters start at i = 1. Characters beyond the
// held bytes come out as zero characters and do not shorten the text.
std::string BinaryItem::shortString(std::size_t at, std::size_t maxLength) const
{
    const std::size_t length = std::min<std::size_t>(byte(at), maxLength);
    std::string text;
    text.reserve(length);
    for (std::size_t i = 1; i <= length; ++i)
        text.push_back(static_cast<char>(byte(at + i)));
    return text;
}

// Character i lies at at + 2 * i; the high byte of each word is ignored.
std::string BinaryItem::wideShortString(std::size_t at, std::size_t maxLength) const
{
    const std::size_t length = std::min<std::size_t>(byte(at), maxLength);
    std::string text;
    text.reserve(length);
    for (std::size_t i = 1; i <= length; ++i)
        text.push_back(static_cast<char>(byte(at + 2 * i)));
    return text;
}

// The record is a view into the file's bytes, which must outlive it. An incomplete last record
// counts as the end: 5000 bytes hold two records. On failure the position does not move.
bool BinaryRecordReader::next(BinaryItem& record)
{
    const std::size_t start = m_next * kBinaryRecordSize;
    // The first comparison guards the subtraction, which would wrap around if start were past the
    // end.
    if (start > m_file.size() || m_file.size() - start < kBinaryRecordSize)
        return false;
    record = BinaryItem(m_file.substr(start, kBinaryRecordSize));
    ++m_next;
    return true;
}

bool BinaryRecordReader::skip(std::size_t records)
{
    BinaryItem record;
    for (std::size_t i = 0; i < records; ++i)
        if (!next(record))
            return false;
    return true;
}

// itemSize must lie between 1 and 2048, or the divisions here have a zero divisor. Items of 300
// bytes go 6 to a record, leaving 248 bytes unused, and item 7 opens the next record. The items
// are copies, independent of the file's bytes; after a failure the list holds those read so far.
bool BinaryRecordReader::readElements(std::size_t count, std::size_t itemSize, std::vector<std::string>& items)
{
    items.clear();
    const std::size_t perRecord = BinaryItemsPerRecord(itemSize);
    BinaryItem record;
    for (std::size_t k = 0; k < count; ++k) {
        if (k % perRecord == 0 && !next(record))
            return false;
        items.emplace_back(record.bytes().substr((k % perRecord) * itemSize, itemSize));
    }
    return true;
}

// Entry 0 of the first record is passed over and names[0] stays empty.
bool BinaryRecordReader::readNames(std::size_t count, std::vector<std::string>& names)
{
    names.assign(count + 1, std::string());
    BinaryItem record;
    // One record is read even for count 0, and 256 names take two, because name 256 is the first
    // entry of the second record. Reading fewer would misplace all blocks that follow.
    for (std::size_t r = 0; r <= count / 256; ++r) {
        if (!next(record))
            return false;
        for (std::size_t i = 0; i < 256; ++i) {
            const std::size_t k = r * 256 + i;
            if (k >= 1 && k <= count)
                names[k] = record.shortString(8 * i, 7);
        }
    }
    return true;
}

// Without items no record is consumed. Otherwise one item's slots must fit into a record, which
// also keeps perRecord from being 0.
bool BinaryRecordReader::readPerSlot(std::size_t count, std::size_t slots,
                                     std::vector<std::vector<std::int16_t>>& values)
{
    values.assign(count, std::vector<std::int16_t>(slots + 1, 0));
    if (count == 0)
        return true;
    if (slots == 0 || 2 * slots > kBinaryRecordSize)
        return false;
    // With 50 slots 20 items share a record, and the item at index 20 starts the next one. Word 0
    // of each record is skipped, as slots count from 1: the first item takes bytes 2 to 101.
    const std::size_t perRecord = kBinaryRecordSize / (2 * slots);
    BinaryItem record;
    for (std::size_t item = 0; item < count; ++item) {
        if (item % perRecord == 0 && !next(record))
            return false;
        const std::size_t j = item % perRecord; // position in its record, counted from 0
        // Word 1024 (the last slot of a full record when 2 * slots divides 2048) lies
        // beyond the record: the file holds no value there, and free is taken.
        for (std::size_t s = 1; s <= slots; ++s)
            values[item][s] = record.word(2 * (j * slots + s));
    }
    return true;
}

// Stops at the first bad value and leaves `error` untouched when all pass. Index 0 of each row is
// skipped because slots start at 1.
bool CheckBinaryPlanValues(const std::vector<std::vector<std::int16_t>>& teacherPlans,
                           const std::vector<std::vector<std::int16_t>>& classPlans,
                           const std::vector<std::vector<std::int16_t>>& roomOccupants,
                           const std::vector<std::string>& roomGroups, std::size_t units,
                           std::size_t teachers, std::string_view maxExceeded, std::string& error)
{
    namespace msg = binary_messages;
    const Refusal refuse{error};
    for (const auto* plans : {&teacherPlans, &classPlans})
        for (const auto& plan : *plans)
            for (std::size_t s = 1; s < plan.size(); ++s) {
                // Two limits apply in turn: a number beyond the program's capacity gets the
                // maximum message, one within it but above the file's own count is reported as
                // damage. With 300 units in the file, 301 is damage as long as the capacity is
                // higher. Negative values are accepted down to -kMaxSonderstunden.
                if (plan[s] < -static_cast<int>(kMaxSonderstunden) || plan[s] > static_cast<int>(kMaxEinheiten))
                    return refuse(std::string(maxExceeded));
                if (plan[s] > static_cast<int>(units))
                    return refuse(msg::Damaged("ein Stundenplan verweist auf eine fehlende Unterrichtseinheit"));
            }
    // The same two steps, but positive room entries are teacher numbers and are measured against
    // the teacher table.
    for (const auto& occupants : roomOccupants)
        for (std::size_t s = 1; s < occupants.size(); ++s) {
            if (occupants[s] < -static_cast<int>(kMaxSonderstunden) || occupants[s] > static_cast<int>(kMaxLehrer))
                return refuse(std::string(maxExceeded));
            if (occupants[s] > static_cast<int>(teachers))
                return refuse(msg::Damaged("ein Raumplan verweist auf einen fehlenden Lehrer"));
        }
    // Only the first byte of each item is tested, read as unsigned so that values from 128 up are
    // refused rather than seen as negative.
    for (const std::string& item : roomGroups)
        if (!item.empty() && static_cast<unsigned char>(item[0]) > 16)
            return refuse(std::string(maxExceeded));
    return true;
}

} // namespace korva
