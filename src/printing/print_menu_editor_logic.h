#pragma once
// What the print-menu editor decides: the working list of "caption=value" lines read from the
// section "Druckmenu", its rows as the grid shows them, the edits with their refusals, and the
// section written back. Nothing reaches the settings before Save.

#include <filesystem>
#include <string>
#include <vector>

namespace korva {

class tnewinifile;

inline constexpr const char* kNewPrintMenuEntry = "Neuer Men\xFCpunkt=*.ft~-";
inline constexpr const char* kCaptionExists = "Men\xFCpunkt existiert bereits";
inline constexpr const char* kLayoutFileMissing = "Druckformatdatei nicht vorhanden!";
// The settings file ends a caption at its first "=" and drops an empty one.
inline constexpr const char* kCaptionWithEquals = "Ein Men\xFCpunkt kann kein \"=\" enthalten.";
inline constexpr const char* kCaptionEmpty = "Der Men\xFCpunkt darf nicht leer sein.";

struct PrintMenuEditorRow {
    std::string number;
    std::string caption;
    std::string layoutFile;
    std::string selectionName;
};

class PrintMenuEditorLogic {
public:
    // Mode 0 offers the timetable planner's selection types, mode 1 the substitution planner's.
    PrintMenuEditorLogic(int mode, std::filesystem::path programFolder);

    // The entries the program's print menu shows: the section's, or the program's standard
    // entries where the section has none (fewer than two for the timetable planner).
    void Load(const tnewinifile& ini);
    const std::vector<std::string>& Lines() const { return m_lines; }
    int Count() const { return static_cast<int>(m_lines.size()); }
    // Entry i (1-based) as the grid row i shows it.
    PrintMenuEditorRow Row(int i) const;

    // The edits return the warning to show, empty when none. A caption that another entry
    // already has, in any letter case, is refused: the settings file would merge them; so is an
    // empty caption or one with "=".
    std::string SetCaption(int i, const std::string& caption);
    // The name is stored relative to the program folder; a missing file is warned of.
    std::string SetLayoutFile(int i, const std::string& name);
    // What the file dialog's choice puts into the cell: a bare name in the program folder.
    std::string ChosenFileText(const std::filesystem::path& chosen) const;
    // The names the selection-type list offers, "(-----)" first.
    std::vector<std::string> SelectionNames() const;
    void SetSelectionByName(int i, const std::string& name);

    void Delete(int i);
    // Before entry i; a row past the end appends. Returns the new entry's number.
    int Insert(int i);
    int Append();

    void Save(tnewinifile& ini) const;

private:
    std::string key(int i) const;
    std::string value(int i) const;
    std::string newEntry() const;

    int m_mode;
    std::filesystem::path m_folder;
    std::vector<std::string> m_lines;
};

} // namespace korva
