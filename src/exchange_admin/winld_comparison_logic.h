#pragma once
// What the comparison with WinLD shows besides its lists: the hints of each step, the state of
// the export and identifier files, the captions of the ten lists, and the protocol file.

#include "exchange_admin/winld_build.h"
#include "platform/files.h"

#include <filesystem>
#include <string>
#include <vector>

namespace korva::exchange {

inline constexpr int kWinLdComparisonSteps = 3;

std::vector<std::string> WinLdComparisonHints(int step);
// The export file: its counts when read, else why not.
std::string WinLdExportFileState(const TWinLdDaten& d, const std::string& name, bool read);
// The identifier file read against the open plan: its entry count, or that it cannot be read.
std::string WinLdNameFileState(const tdaten2& plan, TWinLdDaten& d, const std::string& name);

struct WinLdListItem {
    const char* caption;
    WinLdComparisonList list;
};
// The items of the menu "Anzeige" in their order (separators after the third and sixth).
const std::vector<WinLdListItem>& WinLdComparisonMenu();

// The protocol as its file holds it: every line, then one line end after the text. The write
// goes whole to the place or not at all.
std::string WinLdProtocolText(const std::vector<std::string>& lines);
platform::FileResult SaveWinLdProtocol(const std::filesystem::path& file, const std::vector<std::string>& lines);

} // namespace korva::exchange
