#pragma once
// The four table pages of the options dialog as plain logic: the user comments, the absence
// reasons, the fine reasons of the ministry statistics and the column layouts of the day grids.
// Rows are 1-based as the grids show them below their header; each commit takes one typed cell
// into the table, and the grid is rebuilt from the table afterwards, so refused input vanishes.

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

struct OptionLists;
struct tfeingruende;
struct GridLayout;
class SubstContext;
class SubstitutionSettings;

// --- "Standardkommentare": row r is user comment r (table entry 15 + r) ---
namespace CommentColumn {
inline constexpr int Number = 0;
inline constexpr int Text = 1;
inline constexpr int Absences = 2;
inline constexpr int Substitutions = 3;
inline constexpr int NoLesson = 4;
inline constexpr int Kind = 5;
} // namespace CommentColumn
// Rows below the header: one empty row after the last comment while there is room.
int CommentGridRows(const OptionLists& lists);
std::array<std::string, 6> CommentRowTexts(const OptionLists& lists, int row);
const char* CommentColumnHint(int column);
void CommitCommentCell(OptionLists& lists, int row, int column, std::string_view text);
// Double click on "Abwesende", "Vertretungen" or "kein Unterr." of a comment row.
void ToggleCommentCell(OptionLists& lists, int row, int column);
// A kind chosen from the list of "Vert.art L" (only with V set).
void SetCommentKind(OptionLists& lists, int row, char letter);
bool InsertComment(OptionLists& lists, int row);
bool DeleteComment(OptionLists& lists, int row);

// --- "Abwesenheitsgründe": row r is entry r; rows 1..4 are built in ---
int AbsenceReasonGridRows(const OptionLists& lists);
std::array<std::string, 2> AbsenceReasonRowTexts(const OptionLists& lists, int row);
void CommitAbsenceReasonCell(OptionLists& lists, int row, int column, std::string_view text);

// --- "Feinerhebung B" ---
int FineReasonGridRows(const tfeingruende& reasons);
// Level, code, text, group.
std::array<std::string, 4> FineReasonRowTexts(const tfeingruende& reasons, int row);
void CommitFineReasonCell(tfeingruende& reasons, int row, int column, std::string_view text);
// The group list of a row: "(--)" and the texts of reasons 1..row-1; item k stores the code of
// entry k as the group.
std::vector<std::string> FineReasonGroupChoices(const tfeingruende& reasons, int row);
void ChooseFineReasonGroup(tfeingruende& reasons, int row, int item);
bool InsertFineReason(tfeingruende& reasons, int row);
bool DeleteFineReason(tfeingruende& reasons, int row);
// "Liste in Datei speichern" / "Liste aus Datei laden" (a settings-syntax file with the one
// section "FeingruendeB"). Loading a file that does not exist changes nothing (false).
bool SaveFineReasonList(tfeingruende& reasons, const std::filesystem::path& file);
bool LoadFineReasonList(tfeingruende& reasons, const std::filesystem::path& file);

// --- "Spalten": row r is column r of the layout; one empty row follows ---
// The grid bit of a layout kind (LayoutKind).
unsigned LayoutGridBit(std::size_t layoutKind);
int ColumnGridRows(const GridLayout& layout);
// Width and caption of row r ("" for the empty row).
std::array<std::string, 2> ColumnRowTexts(const GridLayout& layout, int row);
// The codes the drop-down list offers for the layout kind, in the table's order.
std::string ColumnCodesFor(std::size_t layoutKind);
void CommitColumnWidth(GridLayout& layout, int row, std::string_view text);
// Sets the code of row r, or appends it at the empty row.
void SetColumnCode(GridLayout& layout, int row, char code);
void InsertColumn(GridLayout& layout, int row);
void DeleteColumn(GridLayout& layout, int row);
void MoveColumn(GridLayout& layout, int from, int to);

// The close step of the table pages: compact and store the three tables in the settings
// object, complete the four layouts, store the comment-grid widths.
void StoreOptionTables(SubstContext& ctx, SubstitutionSettings& settings);

} // namespace korva
