#pragma once
// Windows-1252 byte strings at the edge to Qt widgets.

#include <QString>

#include <string>
#include <string_view>

namespace platform {

QString toQString(std::string_view cp1252Text);
std::string fromQString(const QString& text);

} // namespace platform
