#pragma once
// The user manual: HTML pages below a base address kept in the settings. Every window opens
// its own page through ShowManualTopic (qt_manual_window.h). The address is checked before anything opens it: only
// http and https addresses, and file addresses of a local folder, are followed.

#include "planviews/view_services.h"

#include <optional>
#include <string>
#include <string_view>

namespace korva {

class tnewinifile;

// Setting "Handbuchadresse" of section "Parameter" is `viewServices().HandbuchAdresse`.
void LoadManualSettings(const tnewinifile& ini);
void SaveManualSettings(tnewinifile& ini);
// "file:///<program folder>", percent-encoded.
std::string DefaultManualAddress();

// The base address without a trailing "/" when it is an http or https address with a host, or
// a file address of a local folder; nullopt for anything else.
std::optional<std::string> CheckManualBaseAddress(std::string_view base);

// Every byte but letters, digits and "-._~" as %XX of its UTF-8 form (the text is
// Windows-1252).
std::string PercentEncode(std::string_view text);

// The page address: base, the program's start page, and "?" + the topic when there is one
// (a "#" in the topic keeps its anchor). nullopt for a program other than 1 and 2 or a base
// address that is refused.
std::optional<std::string> BuildManualAddress(int program, std::string_view base, std::string_view topic);

// The address from the setting (or its default) for the program and topic.
std::optional<std::string> CurrentManualAddress(int program, std::string_view topic);

} // namespace korva
