#pragma once
// The teachers' teaching obligations (UPZ) and the hours that raise or lower them, read from
// two WinLD reports (LUNTE3.TXT, LUPZ.TXT) or from a CSV export of the ASV, matched with the
// plan's teachers and written into them.

#include "plandata/auswahlmenge.h"
#include "plandata/short_string.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace korva {
struct tdaten2;
}

namespace korva::exchange {

inline constexpr std::size_t kUpzMaxRows = 255;

struct UpzImportRow {
    ShortStr<6> Kuerzel;
    ShortStr<30> Name;
    std::int32_t UPZ = 0, Anr = 0, Erm = 0, AZK = 0, Mehr = 0, Mind = 0, ErmAnr = 0;
    std::int32_t UPZmin = 0, UPZmax = 0, UPZvorl = 0, Mehrarbeit = 0, SollUs = 0, Ausf = 0;
    std::int32_t Abord = 0, AndGes = 0, AndWiss = 0;
    bool Vollzeit = false;
    bool Reduzierbar = false;
    std::uint16_t Planlehrer = 0;
};

enum class UpzMode { WinLd = 0, Asv = 1 };

// What a reader did: the rows and the messages the window shows (empty when none).
struct UpzReadResult {
    std::vector<UpzImportRow> rows;   // [0..count-1] is row 1..count
    std::string error;                // the reading stopped; no rows
    std::string warning;              // the rows were read; lines separated by "\r"
};

// LUNTE3.TXT (lines as loaded) and, when given, the lines of LUPZ.TXT for the account hours.
// Every line is taken with the blanks at both ends removed, as the reports are loaded.
UpzReadResult ParseLunte3(const std::vector<std::string>& lunteLines, const std::vector<std::string>* lupzLines);
// The ASV export, its lines already in Windows-1252; the lines numbered (1-based) in
// `undecodable` could not be decoded and give no row.
UpzReadResult ParseAsvUpzExport(const std::vector<std::string>& lines, const std::vector<std::size_t>& undecodable = {});
// The files: the two reports in the folder (a missing LUPZ.TXT gives the warning and rows
// without account hours), the ASV export decoded from UTF-8 line by line.
UpzReadResult ReadWinLdUpzReports(const std::filesystem::path& folder);
UpzReadResult ReadAsvUpzExportFile(const std::filesystem::path& path);

void MatchPlanTeachers(const tdaten2& plan, std::vector<UpzImportRow>& rows);

struct UpzUnmatched {
    std::vector<std::string> rowsWithoutTeacher;   // short names of rows without plan teacher
    std::vector<std::string> teachersWithoutRow;   // plan teachers no row refers to
};
UpzUnmatched CountUnmatched(const tdaten2& plan, const std::vector<UpzImportRow>& rows);

// Appends a plan teacher for each row without one (as long as the plan has room); returns how
// many were added.
int AddMissingTeachers(tdaten2& plan, std::vector<UpzImportRow>& rows);

struct UpzTransferOptions {
    UpzMode mode = UpzMode::WinLd;
    bool reducibleAt27Or28 = false;  // WinLD: set "reducible" for obligations 27 and 28
    bool takeTargetHours = true;     // ASV: weekly target hours from the export
    // Row numbers (1-based) to transfer; every row when not given.
    const TAuswahlMenge* selection = nullptr;
};

// Writes the rows into their plan teachers; returns the number of teachers written. The WinLD
// reports carry no maximum obligation and no target hours, so those stay as they are there.
int TransferUpzRows(tdaten2& plan, const std::vector<UpzImportRow>& rows, const UpzTransferOptions& options);

// The question asked before a transfer with unmatched rows or teachers; empty when none.
std::string UpzTransferQuestion(const UpzUnmatched& unmatched);
std::string UpzTransferDoneMessage(int count);

} // namespace korva::exchange
