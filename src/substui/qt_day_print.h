#pragma once
// The main window's output of the open day through a print layout: preview, printer or a PDF
// file. The day is tidied first; the layouts read it, the extra-work statistics, the
// statistics file and the exam plan through the installed day data, with the switches
// "Nur Nachträge" and "Nachträge hervorheben".

#include <filesystem>
#include <string>

class QWidget;

namespace korva {

class Dremola2Session;
struct tdruckformat2;

enum class DayOutput { Preview = 1, Printer = 2, File = 3 };

struct DayPrintOptions {
    bool onlyAdditions = false;
    bool highlightAdditions = false;
};

// The layout file of the print commands: a relative name (".ft" may be left off) lies in the
// data folder, or, when the data folder has none of that name, beside the program (where the
// standard layouts are).
std::filesystem::path DayLayoutFile(Dremola2Session& session, const std::string& name);

// Writes the open day through the layout into a PDF file. False with a German text in `error`
// when no day is open, the layout cannot be read or the file cannot be written.
bool PrintDayToPdf(Dremola2Session& session, const std::filesystem::path& layoutFile,
                   const std::filesystem::path& pdf, const DayPrintOptions& options, std::string& error);

// "Vorschau", "Drucker" or "Druckausgabe in Datei" (which asks for the file through the dialog
// service as "SaveDialogPdf"); failures are shown as a message.
void PrintDayByLayout(QWidget* owner, Dremola2Session& session, const std::filesystem::path& layoutFile,
                      DayOutput mode, const DayPrintOptions& options);

// The print preview of a layout in memory with the open day's data (the tidied day, as printing
// sees it); modal through the dialog service as "Tdvor".
void PreviewLayoutForDay(QWidget* owner, Dremola2Session& session, tdruckformat2& layout,
                         const DayPrintOptions& options = {});

} // namespace korva
