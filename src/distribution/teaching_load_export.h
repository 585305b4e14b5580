#pragma once
// The teaching-load matrix as a workbook: a header row, one row per teacher with his figures,
// and each lesson unit he holds as one merged cell across its weekly hours, labelled with the
// class and the subject and coloured like the subject.

#include "platform/files.h"
#include "platform/grid_snapshot.h"

#include <filesystem>

namespace korva {

class TDepuGridModel;
class TeacherDataPageModel;

inline constexpr std::uint32_t kExportCream = 0xF0FBFF; // RGB 255, 251, 240

// The sheet as the workbook writer takes it; figures stay numbers, names stay texts.
platform::GridSnapshot TeachingLoadSheet(const TDepuGridModel& grid);
// Writes the sheet "UV" to the file the user chose.
platform::FileResult ExportTeachingLoadWorkbook(const TDepuGridModel& grid, const std::filesystem::path& file);

// The teacher data table of the page "UPZ-Daten" with its headers and cell colours, and the
// workbook of it (sheet "UPZ").
platform::GridSnapshot TeacherDataSheet(TeacherDataPageModel& data, std::size_t teachers);
platform::FileResult ExportTeacherDataWorkbook(TeacherDataPageModel& data, std::size_t teachers,
                                               const std::filesystem::path& file);

} // namespace korva
