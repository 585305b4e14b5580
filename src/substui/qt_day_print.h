#pragma once
// The main window's output through a print layout (`PrintByLayout`): preview, printer or a text
// or HTML file. The day is tidied first; the planner is asked for the layout's free text and for
// the records of the entry's selection letter; a week plan prints the timetable with the
// substitutions of the open day and the six days after it. The layouts read the day, the
// extra-work statistics, the statistics file and the exam plan through the installed day data,
// with the switches "Nur Nachträge" and "Nachträge hervorheben".

#include <cstdint>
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

// One print command. `value` is the print-menu entry's value (layout file, optionally "~" and
// a selection letter); empty for "Weitere ..", which asks for the layout file (the preview
// opens without one and lets its browser choose). `lastLayout` is where the file question
// starts and becomes the layout used. Questions go through the dialog service: the layout file
// "OpenDialogLayout", the free text "Teingtext", the records the selection window, the preview
// "Tdvor", the output file "DruckinDateiDialog".
void PrintByLayout(QWidget* owner, Dremola2Session& session, DayOutput mode, const std::string& value,
                   const DayPrintOptions& options, std::string& lastLayout);

// The name "Druckausgabe in Datei" proposes: the layout file's name without extension, "_" and
// the date as "yymmdd".
std::string DayOutputFileName(const std::string& layoutFile, std::int32_t date);

// The print preview of a layout in memory with the open day's data (the tidied day, as printing
// sees it); modal through the dialog service as "Tdvor".
void PreviewLayoutForDay(QWidget* owner, Dremola2Session& session, tdruckformat2& layout,
                         const DayPrintOptions& options = {});

} // namespace korva
