#pragma once
// Adjusting a layout before each sheet: the sizes of heads and cells, the automatic separator
// filters, the run state of elements, and fitting the records of a cell into its frame.

#include <cstdint>
#include <vector>

namespace korva {

struct tdruckformat2;
struct tdaten2;
struct tvformatelement2;

void FitLayoutSizes(const tdaten2& plan, tdruckformat2& layout);
// For a filter element with special-filter bits: its Filter rebuilt from the plan.
void BuildAutomaticFilterSet(const tdaten2& plan, tdruckformat2& layout, int index);

// Enlarges the grid of records in a cell (record columns, lines) or lowers the scales, so that
// `records` records fit into a frame of the width and height.
void FitCellGrid(const tvformatelement2& cell, double width, double height, int& columns, double& scaleX,
                 double& scaleY, int records, int& lines);
// The same on plain counts, for output without geometry.
void FitCellGridCount(const tvformatelement2& cell, int& columns, int& lines, double& scale1, double& scale2, int records);

int MirrorIndex(int position, int count, bool ascending);

void ResetElementRunState(tdruckformat2& layout, int index);
// Zustand and Zaehler of elements 0..Count, in pairs.
void SaveElementPositions(const tdruckformat2& layout, std::vector<std::int16_t>& state);
void RestoreElementPositions(tdruckformat2& layout, const std::vector<std::int16_t>& state);

} // namespace korva
