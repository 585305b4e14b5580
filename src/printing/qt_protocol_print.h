#pragma once
// Prints a window's protocol (its list of text lines) as plain text on the program's printer:
// "Courier New" 10 points, lines wrapped at the page's width, flowing over as many sheets as
// needed, with a closing line that says when it was printed and how many lines it has.

#include <string>
#include <vector>

class QPrinter;

namespace korva {

// On the program's printer; without an installed printer nothing happens.
void PrintProtocol(const std::vector<std::string>& lines);
// On the given printer (a PDF printer in tests). False when the printer could not be opened.
bool PrintProtocolTo(QPrinter& printer, const std::vector<std::string>& lines);

} // namespace korva
