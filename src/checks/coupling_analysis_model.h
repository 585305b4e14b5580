#pragma once
// What the page "Kopplungsketten" of the analysis window shows: the coupling list, the members
// of one coupling, the largest chains of mutually colliding couplings as a grid, the members of
// one chain side by side with the classes and teachers they share marked, the teacher removals
// that would break a chain and the couplings grouped by identical teacher sets. The state lives
// for the whole program run, so closing and reopening the window keeps the last results.

#include "checks/coupling_chains.h"
#include "plandata/display_colors.h"
#include "plandata/tdaten2.h"

#include <cstddef>
#include <string>
#include <vector>

namespace korva {

struct ChainGridCell {
    std::string text;
    int value = 0;
    Color background = 0; // 0: the grid's own colour
    Color frame = 0;
    int frameWidth = 0;
};

struct ChainGrid {
    std::size_t rows = 0, cols = 0;
    std::vector<ChainGridCell> cells;
    void resize(std::size_t r, std::size_t c)
    {
        rows = r;
        cols = c;
        cells.assign(r * c, ChainGridCell{});
    }
    ChainGridCell& at(std::size_t r, std::size_t c) { return cells[r * cols + c]; }
    const ChainGridCell& at(std::size_t r, std::size_t c) const { return cells[r * cols + c]; }
    std::vector<std::vector<std::string>> texts() const;
};

inline constexpr std::size_t kMaxChainPlaces = 50;

class CouplingChainPage {
public:
    // "Kopplungen bestimmen": the records of the couplings that pass the class and subject set;
    // returns the coupling list (a blank first line, then one line per record).
    std::vector<std::string> DetermineCouplings(const tdaten2& plan, const TAuswahlMenge& classes,
                                                const TAuswahlMenge& subjects, bool includeCourseClasses);
    // The short names of record k's classes, then of its teachers.
    std::vector<std::string> CouplingMembers(const tdaten2& plan, std::size_t record) const;
    // Double click on line k: the chains through coupling k, chain 1 shown.
    void ChainsThrough(const tdaten2& plan, std::size_t record, const ChainSearchHooks& hooks = {});
    // "Gruppen berechnen ": false (nothing computed) while no coupling was determined.
    bool ComputeChains(const tdaten2& plan, std::size_t places, const ChainSearchHooks& hooks = {});
    // Shows chain a (1-based) with record b highlighted in the conflict grid.
    void ShowChain(const tdaten2& plan, std::size_t chain, std::size_t highlight);
    // Highlights record b within the selected chain.
    void Highlight(std::size_t record);
    // Everything back to the start of the program run.
    void Reset() { *this = CouplingChainPage{}; }

    // Empty while no chain is selected (the window then says so).
    std::vector<std::string> Improvements(const tdaten2& plan) const;
    ChainGrid TeacherGroupGrid(const tdaten2& plan) const;

    const CouplingRecords& records() const { return m_records; }
    const std::vector<TKettenEintrag>& chains() const { return m_chains; }
    std::size_t places() const { return m_places; }
    std::size_t selectedChain() const { return m_selected; }
    const ChainGrid& chainGrid() const { return m_chainGrid; }
    const ChainGrid& conflictGrid() const { return m_conflictGrid; }
    // Record of the row of the conflict grid (column 0), 0 outside it.
    std::size_t ConflictRowRecord(std::size_t row) const;
    // Chain-grid click: resets the colours, marks the cell and shows that row's chain with the
    // cell's value highlighted.
    void ChainCellClicked(const tdaten2& plan, std::size_t row, std::size_t col);

private:
    void fillChainGrid();

    CouplingRecords m_records;
    std::vector<TKettenEintrag> m_chains;
    std::size_t m_places = 0;
    std::size_t m_selected = 0;
    ChainGrid m_chainGrid;
    ChainGrid m_conflictGrid;
    std::vector<std::size_t> m_conflictRows; // record per conflict-grid row
    std::size_t m_classColumns = 0;
};

// The page's state for the program run.
CouplingChainPage& CouplingChainPageState();

} // namespace korva
