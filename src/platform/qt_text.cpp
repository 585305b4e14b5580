/*
 * Converts one character at a time between Windows-1252 bytes and Qt's UTF-16, so both sides have
 * the same length.
 */
#include "platform/qt_text.h"

#include "platform/cp1252.h"

namespace platform {

QString toQString(std::string_view cp1252Text)
{
    QString out;
    out.reserve(static_cast<qsizetype>(cp1252Text.size()));
    for (char c : cp1252Text)
        out.append(QChar(static_cast<char16_t>(cp1252::toUnicode(static_cast<unsigned char>(c)))));
    return out;
}

std::string fromQString(const QString& text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (QChar ch : text) {
        const int byte = cp1252::fromUnicode(ch.unicode());
        // A code unit without a Windows-1252 byte becomes a question mark; an emoji, being two
        // units, gives two.
        out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return out;
}

} // namespace platform
