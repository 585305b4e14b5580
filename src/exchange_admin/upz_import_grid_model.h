#pragma once
// What the teaching-obligation window shows: the grid of the WinLD reports, the ASV grid and
// the ASV detail grid as text grids with their colours (the same copy goes to the screen, the
// printer and the workbook), the column hints, and the lines of the message memo.

#include "exchange_admin/upz_import.h"
#include "platform/grid_snapshot.h"

#include <string>
#include <vector>

namespace korva::exchange {

inline constexpr std::uint32_t kUpzButtonFace = 0xF0F0F0;
inline constexpr std::uint32_t kUpzWhite = 0xFFFFFF;
inline constexpr std::uint32_t kUpzRed = 0x0000FF;   // 0x00BBGGRR
inline constexpr std::uint32_t kUpzGreen = 0x008000;
inline constexpr std::uint32_t kUpzLightBlue = 0xF0E0C0;
inline constexpr std::uint32_t kUpzGrey = 0x808080;
inline constexpr std::uint32_t kUpzSilver = 0xC0C0C0;

// The 11 columns of the WinLD reports; `rowHeight` is the text height of "Xg" + 4.
platform::GridSnapshot WinLdUpzGrid(const tdaten2& plan, const std::vector<UpzImportRow>& rows, int rowHeight = 18);
// The 14 columns of the ASV export.
platform::GridSnapshot AsvUpzGrid(const tdaten2& plan, const std::vector<UpzImportRow>& rows, int rowHeight = 18);
// The 21 columns of the ASV export, shown after missing teachers were added.
platform::GridSnapshot AsvUpzDetailGrid(const tdaten2& plan, const std::vector<UpzImportRow>& rows, int rowHeight = 18);

// The hint of a title cell of the evaluation grid; empty for columns without one.
std::string UpzColumnHint(int column);

// The memo after reading: rows without plan teacher and plan teachers without row. The ASV
// form names them.
std::vector<std::string> WinLdUpzMemo(const UpzUnmatched& unmatched);
std::vector<std::string> AsvUpzMemo(const UpzUnmatched& unmatched);

} // namespace korva::exchange
