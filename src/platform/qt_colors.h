#pragma once
// Colour values of the settings (0x00BBGGRR, system colours 0xFF0000nn) and display fonts
// turned into Qt's.

#include <QColor>
#include <QFont>

#include <cstdint>
#include <string>

namespace platform {

// A system colour takes the application palette's entry of that role; any other value is
// read as 0x00BBGGRR (the pseudo colours of the print layouts have no colour of their own).
QColor toQColor(std::uint32_t color);
// 0x00BBGGRR.
std::uint32_t fromQColor(const QColor& color);

// Font family (Windows-1252) and size in points.
QFont toQFont(const std::string& name, int pointSize);

} // namespace platform
