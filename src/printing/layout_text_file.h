#pragma once
// A whole layout written as one HTML page or one semicolon-separated text file (the file's name
// decides, `IsHtmlFileName`), with the stylesheet and script the page links beside it. Both
// programs' "Druckausgabe in Datei" write through here.

#include <filesystem>
#include <string>

namespace korva {

struct tdaten2;
struct tdruckformat2;

// Renders the layout on the plan and writes the file whole. With `dayData` the texts read the
// installed day data. False with a German reason in `error` when a file could not be written.
bool WriteLayoutTextFile(const tdaten2& plan, tdruckformat2& layout, const std::string& layoutName,
                         const std::filesystem::path& file, bool dayData, std::string& error);

} // namespace korva
