#pragma once
// Print layout files (*.ft). The current form is an ini file with the section "Format" and one
// section "DElem<n>" per element, written whole through the settings-file object (temporary
// file, then rename). The older binary form, a file of 385-byte element records, is still read
// and converted on loading, never written. Filters are stored as entity names, so reading and
// writing need the open plan.

#include "printing/print_layout.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

class tnewinifile;

// The layout file last opened or saved, with which the open and save dialogs start, is
// printingServices().CurrentLayoutFileName (printing_services.h).

inline constexpr std::size_t kOldFormatRecordSize = 385;
inline constexpr int kOldFormatMaxRecords = 400;

// Loads a layout in either form: the binary form when the file is one, else the ini form.
// False when the file does not exist or cannot be read as either (the layout is then empty,
// without a root).
bool LoadPrintLayout(const tdaten2& plan, tdruckformat2& layout, const std::filesystem::path& fileName);
// Writes the ini form. False, after a German warning naming the file and the cause, when the
// file could not be written; the old file then stays as it was.
bool SavePrintLayout(const tdaten2& plan, tdruckformat2& layout, const std::filesystem::path& fileName);
// Reads the ini form; false when the file does not exist, cannot be read as text, has no
// layout count under "Format" (a text file of another kind), or memory runs out.
bool ReadPrintLayoutIni(const tdaten2& plan, tdruckformat2& layout, const std::filesystem::path& fileName);

// One element of the ini form, in its section "DElem<index>". Reading gives the element the
// defaults of the kind its "Art" names (the root and unknown kinds read as the document) and
// then the keys it finds.
void WritePrintLayoutElement(tnewinifile& ini, const tdaten2& plan, const tvformatelement2& element, int index);
void ReadPrintLayoutElement(const tnewinifile& ini, const tdaten2& plan, tvformatelement2& element, int index);

// The binary form, decoded record by record; `count` is the highest index.
struct OldFormatRecords {
    std::vector<tvformatelement2> records;
    int count = 0;
};
// Reads the file (asking "Wiederholen ??" when it cannot be opened). A file that is not a
// whole number of records leaves only a new root. False when the file could not be opened.
bool ReadOldPrintLayout(const std::filesystem::path& fileName, OldFormatRecords& old);
// The same on bytes already read.
void DecodeOldPrintLayout(std::string_view bytes, OldFormatRecords& old);
// Builds the layout from the records; its Name becomes the file name.
void ConvertOldPrintLayout(const OldFormatRecords& old, const std::string& fileName, tdruckformat2& layout);

// "b", "i", "u", "s" for the set style bits, in that order.
std::string FormatStyleLetters(std::uint8_t style);
// The letters may stand anywhere and in any order.
std::uint8_t ParseStyleLetters(const std::string& text);
// One double quote removed at the end, then one at the start.
std::string StripQuotes(const std::string& text);

// Mothers must stand before their daughters; a link that does not goes to the root.
void RepairElementMothers(tdruckformat2& layout);

} // namespace korva
