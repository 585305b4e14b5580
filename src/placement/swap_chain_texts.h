#pragma once
// What the swap-search dialog shows of the chains: the lines of the chain list, the codes and
// colours of the detail grid, the hints about switched-off room tests, and the preparation of a
// search (settings, start slots, undo ring) that the dialog does when it opens.

#include "placement/swap_chain_search.h"
#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// Modes of the swap dialog: class swaps, teacher swaps, class swaps handed to an open pool.
inline constexpr int kSwapDialogClasses = 1;
inline constexpr int kSwapDialogTeachers = 2;
inline constexpr int kSwapDialogPool = 3;

// Colours as 0x00BBGGRR; kSwapWindowColour stands for the window background.
inline constexpr std::uint32_t kSwapWindowColour = 0xFFFFFFFF;

// Engine settings for a dialog that opens in `mode`: class or teacher mode, gaps not allowed,
// time setting and every room test on, the selection (the entity or all) and the start slots
// (the slot or all). Creates the undo ring, or empties it except in the pool mode.
void PrepareSwapSearch(const tdaten2& plan, int mode, std::size_t slot, std::size_t entity, TAuswahlMenge& selection);
// The room requirement mask of the placing routine from the three room switches.
void ApplySwapRoomSwitches();

// One line of the chain list for chain n (1-based position in the table).
std::string ChainListLine(const tdaten2& plan, std::size_t n);
std::vector<std::string> ChainListLines(const tdaten2& plan);
// The warning shown when no chain was found.
std::string NoChainFoundText();
// The lines of "Hinweis" about switched-off room tests for units of the selected classes;
// empty when every room test is on or no unit is concerned.
std::string DisabledRoomTestsText(const tdaten2& plan, const TAuswahlMenge& classes);
// Text and colour of the room panel; empty text when every room test is on.
std::string RoomHintText(std::uint32_t& colour);

// The "Bem." cell of one unit entry: its codes, the frame colour (0 for none) and the hint lines.
struct SwapNote {
    std::string codes;
    std::uint32_t frame = 0;
    std::string hint;
};
SwapNote DescribeSwapNote(const tdaten2& plan, const TTauschEinheit& entry);
// "-before->-after" with its background.
std::string GradeChangeText(const TTauschEinheit& entry, std::uint32_t& colour);
// "before->after" with its background.
std::string TeacherChangeText(const TTauschLehrer& entry, std::uint32_t& colour);

// One row of the detail grid.
struct SwapDetailRow {
    std::size_t unit = 0;
    std::size_t step = 0;
    std::size_t entry = 0; // index of the unit entry, 0 for none
    std::string note, stepText, teacherText, gradeText, teacherChange;
    std::uint32_t noteFrame = 0, gradeColour = kSwapWindowColour, teacherColour = kSwapWindowColour;
};
std::vector<SwapDetailRow> BuildSwapDetailRows(const tdaten2& plan, const TTauscheintrag& chain);
// Problems that are new after the chain, as "unit : text" lines.
std::vector<std::string> DescribeNewChainProblems(const tdaten2& plan, const TTauscheintrag& chain);

} // namespace korva
