/*
 * Lays out the teaching-load matrix and the teacher data table as sheets in memory and passes them
 * to the workbook writer. Both sheets start with a silver header row, followed by one row per grid
 * line or teacher. Screen colours go through sheetColour, because a sheet needs plain colour
 * values. The sheet functions do no file work; the two export functions add the sheet name and
 * return the writer's result.
 */
#include "distribution/teaching_load_export.h"

#include "distribution/teacher_data_page_model.h"
#include "distribution/teaching_load_grid_model.h"
#include "platform/xlsx_workbook.h"

namespace korva {

namespace {

// The matrix leaves the first and last figure caption empty; a sheet read on its own needs them.
const char* const kExportHeaders[kDepuFirstHourColumn] = {"Lehrkraft", "Soll", "Zu", "Ab", "Klassenleitung"};

std::uint32_t sheetColour(Color c)
{
    // Button face and window background are replaced by fixed colours before masking. Other values
    // keep their low 24 bits, so 0x01F0FBFF becomes 0xF0FBFF.
    if (c == colors::ButtonFace)
        return colors::Silver;
    return c == colors::WindowBackground ? 0xFFFFFF : (c & 0xFFFFFF);
}

} // namespace

platform::GridSnapshot TeachingLoadSheet(const TDepuGridModel& grid)
{
    platform::GridSnapshot sheet;
    const int rows = grid.Zeilenzahl() + 1;
    // At least the figure columns are laid out, so their captions fit even when the grid reports
    // fewer columns.
    const int cols = std::max(grid.ColCount(), kDepuFirstHourColumn);
    sheet.resize(cols, rows);
    sheet.fixedRows = 1;
    sheet.fixedColumns = kDepuFirstHourColumn;
    // The colour tables are indexed by column first, then row. They start as black text on white,
    // and cells not painted below keep that.
    sheet.textColours.assign(static_cast<std::size_t>(cols), std::vector<std::uint32_t>(static_cast<std::size_t>(rows), 0));
    sheet.backgrounds.assign(static_cast<std::size_t>(cols), std::vector<std::uint32_t>(static_cast<std::size_t>(rows), 0xFFFFFF));
    auto back = [&](int c, int r) -> std::uint32_t& {
        return sheet.backgrounds[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
    };
    for (int c = 0; c < cols; ++c) {
        sheet.setCell(c, 0, c < kDepuFirstHourColumn ? std::string(kExportHeaders[c]) : grid.cell(c, 0).Text);
        back(c, 0) = colors::Silver;
    }
    for (int r = 1; r < rows; ++r) {
        for (int c = 0; c < kDepuFirstHourColumn; ++c) {
            sheet.setCell(c, r, grid.cell(c, r).Text);
            back(c, r) = sheetColour(grid.cell(c, r).Farbe);
        }
        for (int c = kDepuFirstHourColumn; c < cols; ++c) {
            const TDepuZelle& z = grid.cell(c, r);
            // Cells without a unit skip the painting and stay white, whatever colour the grid
            // holds for them.
            if (z.Einheit == 0) {
                sheet.setCell(c, r, z.Text); // "XX" beyond the target
                continue;
            }
            // The matrix paints blocks of a subject without colour in button face.
            back(c, r) = z.Farbe == colors::ButtonFace ? kExportCream : sheetColour(z.Farbe);
            // Each hour of a block is painted, but only its first column writes the label and the
            // merge; otherwise the same range would be merged several times. A unit in columns 5
            // to 7 gives one merge from 5 to 7, and a single hour gives none.
            if (c == z.ErsteSpalte) {
                sheet.setCell(c, r, grid.BlockLabel(c, r));
                if (z.LetzteSpalte > z.ErsteSpalte)
                    sheet.merges.push_back({r, z.ErsteSpalte, std::min(z.LetzteSpalte, cols - 1)});
            }
        }
    }
    return sheet;
}

platform::FileResult ExportTeachingLoadWorkbook(const TDepuGridModel& grid, const std::filesystem::path& file)
{
    return platform::WriteGridWorkbook(TeachingLoadSheet(grid), "UV", file);
}

platform::GridSnapshot TeacherDataSheet(TeacherDataPageModel& data, std::size_t teachers)
{
    platform::GridSnapshot sheet;
    // One row more than teachers, so teacher t stands in row t below the header in row 0.
    const int rows = static_cast<int>(teachers) + 1;
    sheet.resize(kTeacherDataColumns, rows);
    sheet.fixedRows = 1;
    sheet.textColours.assign(kTeacherDataColumns, std::vector<std::uint32_t>(static_cast<std::size_t>(rows), 0));
    sheet.backgrounds.assign(kTeacherDataColumns,
                             std::vector<std::uint32_t>(static_cast<std::size_t>(rows), 0xFFFFFF));
    for (int c = 0; c < kTeacherDataColumns; ++c) {
        // Column 0 takes its caption from the export headers, the other columns from the page
        // model.
        sheet.setCell(c, 0, c == 0 ? std::string(kExportHeaders[0]) : std::string(TeacherDataPageModel::Header(c)));
        sheet.backgrounds[static_cast<std::size_t>(c)][0] = colors::Silver;
    }
    for (std::size_t t = 1; t <= teachers; ++t) {
        const std::vector<TeacherDataCell> cells = data.TeacherRow(t);
        // A teacher row may be shorter than the table; the remaining cells stay empty and white.
        for (int c = 0; c < kTeacherDataColumns && static_cast<std::size_t>(c) < cells.size(); ++c) {
            sheet.setCell(c, static_cast<int>(t), cells[static_cast<std::size_t>(c)].text);
            sheet.backgrounds[static_cast<std::size_t>(c)][t] = sheetColour(cells[static_cast<std::size_t>(c)].colour);
        }
    }
    return sheet;
}

platform::FileResult ExportTeacherDataWorkbook(TeacherDataPageModel& data, std::size_t teachers,
                                               const std::filesystem::path& file)
{
    return platform::WriteGridWorkbook(TeacherDataSheet(data, teachers), "UPZ", file);
}

} // namespace korva
