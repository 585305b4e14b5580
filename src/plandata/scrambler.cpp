/*
 * Turns a text into pairs of small letters and back. ScrambleText lays out a random start value,
 * the length, the text bytes and, for short texts, random padding, then mixes each later value
 * with its predecessor and a key byte; UnscrambleText undoes this and cuts the text out by its
 * length. Both call buildKey, so key number, mode and key text must match; SetInstallationKeyText
 * changes the shared key text of modes other than 1.
 */
#include "plandata/scrambler.h"

#include <random>
#include <vector>

namespace korva {
namespace {

// Chosen once; changing any of these makes every stored text unreadable.
constexpr char kFixedKeyText[] = "Planmischung"; // mode 1, 12 letters
constexpr int kMultiplier = 71;                    // M of the mixing step
constexpr int kModulus = 257;                      // values 0..256
constexpr size_t kMaxTextLength = 255;
constexpr size_t kPaddedLength = 40;

std::string& installationKeyText()
{
    static std::string text = "korva2 Arbeitsplatz";
    return text;
}

// FNV-1a over the key text, then the key number folded in with a golden-ratio multiplier.
uint32_t buildKey(int32_t keyNumber, int mode)
{
    const std::string_view text = mode == 1 ? std::string_view(kFixedKeyText) : installationKeyText();
    uint32_t h = 2166136261u;
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h ^ (static_cast<uint32_t>(keyNumber) * 0x9E3779B1u);
}

int keyByte(uint32_t key, size_t i)
{
    return static_cast<int>((key >> (8 * (i % 4))) & 0xFF);
}

std::mt19937& generator()
{
    static std::mt19937 rng{std::random_device{}()};
    return rng;
}

int randomBetween(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(generator());
}

} // namespace

void SetInstallationKeyText(std::string keyText)
{
    installationKeyText() = std::move(keyText);
}

std::string ScrambleText(int32_t keyNumber, int mode, std::string_view text)
{
    const uint32_t key = buildKey(keyNumber, mode);
    if (text.size() > kMaxTextLength)
        text = text.substr(0, kMaxTextLength);
    const size_t len = text.size();

    std::vector<int> values;
    values.reserve(kPaddedLength + 2 > len + 2 ? kPaddedLength + 2 : len + 2);
    // The start value is stored unmixed; being random, it lets the same text give different stored
    // forms.
    values.push_back(randomBetween(5, 251));
    values.push_back(static_cast<int>(len));
    for (char c : text)
        values.push_back(static_cast<unsigned char>(c));
    if (len < kPaddedLength) {
        const int padding = randomBetween(1, static_cast<int>(kPaddedLength - len));
        for (int p = 0; p < padding; ++p)
            values.push_back(randomBetween(5, 251));
    }

    // The predecessor is already mixed here: with predecessor 10, value 5 and key byte 3, 5 + 710
    // + 3 = 718 gives 204, stored as "mm".
    for (size_t i = 1; i < values.size(); ++i)
        values[i] = (values[i] + kMultiplier * values[i - 1] + keyByte(key, i)) % kModulus;

    std::string stored;
    stored.reserve(values.size() * 2);
    for (int v : values) {
        stored += static_cast<char>('a' + v / 16);
        stored += static_cast<char>('a' + v % 16);
    }
    return stored;
}

std::string UnscrambleText(int32_t keyNumber, int mode, std::string_view stored)
{
    if (stored.size() % 2 != 0 || stored.size() < 4)
        return {};
    const uint32_t key = buildKey(keyNumber, mode);
    std::vector<int> values(stored.size() / 2);
    for (size_t k = 0; k < values.size(); ++k) {
        const int hi = static_cast<unsigned char>(stored[2 * k]) - 'a';
        const int lo = static_cast<unsigned char>(stored[2 * k + 1]) - 'a';
        // The high digit may reach 16 ('q') because the largest value, 256, is 16 * 16 + 0.
        if (hi < 0 || hi > 16 || lo < 0 || lo > 15)
            return {};
        values[k] = hi * 16 + lo;
        if (values[k] >= kModulus)
            return {};
    }
    // Runs backwards because each step needs its predecessor still mixed. The remainder may be
    // negative: 204 - 710 - 3 = -509 gives -252, and adding 257 restores 5.
    for (size_t i = values.size() - 1; i >= 1; --i) {
        const int v = (values[i] - kMultiplier * values[i - 1] - keyByte(key, i)) % kModulus;
        values[i] = v < 0 ? v + kModulus : v;
    }
    const size_t len = static_cast<size_t>(values[1]);
    if (len < 1 || len > values.size() - 2)
        return {};
    std::string text;
    text.reserve(len);
    for (size_t k = 2; k < len + 2; ++k)
        text += static_cast<char>(values[k]);
    return text;
}

void AppendChecksumLine(std::string& text)
{
    uint64_t h = 0;
    for (char c : text) {
        if (c == '\r' || c == '\n')
            continue;
        // "AB" gives 65, then 66 + 2 * 65 = 196. The sum is finished before the line is appended,
        // so it does not cover its own line.
        h = (static_cast<unsigned char>(c) + 2 * h) % kChecksumModulus;
    }
    text += ";HSH;" + std::to_string(h) + ";\r\n";
}

} // namespace korva
