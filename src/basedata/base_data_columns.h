#pragma once
// The columns of the base-data editor's sheets: one fixed table of definitions per sheet (which
// field a column shows, its captions and hint, and the group it is shown or hidden with), and
// the user's column settings (width and visibility of every definition), kept in the section
// "Grunddaten" of the settings file.

#include "plandata/form_placement.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korva {

class tnewinifile;

enum class SheetKind { Classes = 0, Teachers, Subjects, Rooms, Units, SpecialHours };

struct ColumnDefinition {
    char key = ' ';          // the field the column shows and edits
    std::int32_t group = 0;  // -1 always shown, 0 on its own, 1..3 together with its group
    const char* caption = "";
    const char* longCaption = "";
    const char* hint = "";
};

// The definitions of a sheet, record 0 being the row-number column (the mark column of the
// lesson units).
std::span<const ColumnDefinition> ColumnTable(SheetKind sheet);
// Number of definitions of the sheet (classes 30, teachers 31, subjects 16, rooms 11, lesson
// units 29, special hours 9).
std::size_t ColumnCount(SheetKind sheet);
// The settings key of the sheet's widths ("K_Spalten", ...).
std::string_view ColumnSettingsKey(SheetKind sheet);
std::string_view DefaultColumnWidths(SheetKind sheet);

inline constexpr std::size_t kColumnSettingsTotal = 126;

// Width and visibility of every definition of the six sheets, in one array in the order
// classes, teachers, subjects, rooms, lesson units, special hours.
class ColumnSettings {
public:
    ColumnSettings();

    std::span<ColumnDef> block(SheetKind sheet);
    std::span<const ColumnDef> block(SheetKind sheet) const;

    // Reads the width text of the sheet; definitions of group -1 are made visible again and the
    // row-number column keeps a width of 24..120 pixels.
    void parse(SheetKind sheet, std::string_view text);
    std::string format(SheetKind sheet) const;

    // The visible columns of a sheet and the definition each shows.
    int visibleCount(SheetKind sheet) const;
    int definitionOfColumn(SheetKind sheet, int column) const;

    // Shows or hides a definition and, for a group 1..3, every definition of its group. False
    // for a definition that is always shown or outside the table.
    bool toggle(SheetKind sheet, int definition);

private:
    std::array<ColumnDef, kColumnSettingsTotal> m_entries{};
};

// The pages of the editor, numbered as the setting "Seite" stores them.
enum class EditorPage {
    Classes = 1,
    Teachers,
    Subjects,
    Rooms,
    SubjectRooms,
    Units,
    SpecialHours,
    SchoolTypes,
    CouplingList
};
inline constexpr int kEditorPageCount = 9;

struct EditorPageInfo {
    const char* caption;
    const char* manualPage;
    const char* deleteCaption;
    const char* insertCaption;
};
const EditorPageInfo& PageInfo(EditorPage page);
// The print layout of a page's list ("Liste drucken"), a file of the program folder; the lesson
// units have one for the list and one for the matrix. Empty for pages without a list layout.
std::string_view ListLayoutOfPage(EditorPage page, bool matrixShown);

// What the editor keeps in the section "Grunddaten" besides its placement. The settings of the
// pages that are edited elsewhere are kept as they were read, so that closing the editor does
// not lose them.
struct EditorSettings {
    ColumnSettings columns;
    int page = 1;
    std::int32_t couplingPanelWidth = 240;               // "P6_W"
    std::string curriculumGrades = "5|6|7|8|9|10|11|12|13"; // "StundentafelStunden"
    std::string curriculumSubjects = "@";                // "StundentafelFaecher"
    std::string matrixSubjects;                          // "UV_Matrix_F"
    std::string matrixClasses;                           // "UV_Matrix_K"
};

inline constexpr const char* kEditorSection = "Grunddaten";

void ReadEditorSettings(const tnewinifile& ini, EditorSettings& settings);
// Writes what closing the editor writes: the page, the six width texts, "P6_W" and the two
// curriculum selections.
void WriteEditorSettings(tnewinifile& ini, const EditorSettings& settings);

} // namespace korva
