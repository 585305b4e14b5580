#pragma once
// The cells of the selection grid: the members of one entity kind laid out row by row in as
// many equal columns as fit, with their names, colours and chosen marks. Position p (1-based,
// row x column count + column + 1) shows the member at list place p. The widget `TAuswahl`
// shows this model; the selection window does all mouse handling.

#include "plandata/auswahlmenge.h"
#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

struct tdaten2;

// Text metrics of the font the grid draws with.
class SelectionGridMetrics {
public:
    virtual ~SelectionGridMetrics() = default;
    virtual int textWidth(std::string_view text) const = 0;
    virtual int textHeight() const = 0;
};

// A member number of no position.
inline constexpr std::int32_t NoChoice = -10000;

class SelectionGridModel {
public:
    static constexpr int kPositions = 2048; // colour records 1..2048
    static constexpr int kLineWidth = 1;

    struct GridSelection {
        int left = -1, top = -1, right = -1, bottom = -1;
        bool none() const { return left < 0 || top < 0; }
        bool contains(int c, int r) const { return !none() && c >= left && c <= right && r >= top && r <= bottom; }
    };

    explicit SelectionGridModel(const SelectionGridMetrics& metrics) : m_metrics(metrics) {}

    void Setup(const tdaten2* plan, TKLRArt kind, int maxHeight, const TAuswahlMenge& filter, bool restricted,
               int slot, int room, int teacher, int klasse, bool multiple);
    void BuildMemberList();
    // Sorts list[1..count] by up to three keys: 1 class, 2 teacher, 3 subject, 0 no pass.
    static void SortUnitList(const tdaten2& plan, std::int32_t* list, int count, int key1, int key2, int key3);
    // 0 outside the grid and beyond the members.
    std::int32_t MemberAt(int col, int row) const;
    void SetMemberAt(int position, std::int32_t member);
    void ResetCells();
    void ResetBackgrounds();
    void SetMultiSelect(bool multiple);
    // Uses the client width the grid has now; sets the counts and the new client size.
    void ArrangeLayout(int maxHeight);
    void SetChosenSet(const TAuswahlMenge& set);
    void FillCells();

    // Layout
    int ColCount() const { return m_cols; }
    int RowCount() const { return m_rows; }
    int ColWidth() const { return m_colWidth; }
    int RowHeight() const { return m_rowHeight; }
    int ClientWidth() const { return m_clientWidth; }
    int ClientHeight() const { return m_clientHeight; }
    void SetClientWidth(int width) { m_clientWidth = width; }
    // Position of a cell; 0 outside the grid.
    int PositionOf(int col, int row) const;

    // Cells
    const std::string& CellText(int col, int row) const;
    Color TextColor(int position) const;
    Color Background(int position) const;
    void SetBackground(int position, Color color);
    // A pseudo unit of kinds 6 and 7 gets a small mark in its cell.
    bool HasPseudoMark(int position) const;

    // The grid's own selection (the cell the user clicked); none after set-up.
    const GridSelection& Selection() const { return m_selection; }
    void SelectCell(int col, int row) { m_selection = {col, row, col, row}; }
    void ClearGridSelection() { m_selection = {}; }

    // State
    const tdaten2* Plan() const { return m_plan; }
    TKLRArt Kind() const { return m_kind; }
    int MemberCount() const { return m_count; }
    std::int32_t Member(int position) const;
    bool MultiSelect() const { return m_multi; }
    const TAuswahlMenge& ChosenSet() const { return m_chosen; }
    std::int32_t Choice() const { return m_choice; }
    void SetChoice(std::int32_t choice) { m_choice = choice; }
    bool Pressed() const { return m_pressed; }
    void SetPressed(bool pressed) { m_pressed = pressed; }
    int Teacher() const { return m_teacher; }
    int Class() const { return m_class; }
    int Room() const { return m_room; }
    int Slot() const { return m_slot; }
    // The text of the member at a position, by kind.
    std::string MemberText(int position) const;
    // The sample text whose width every column gets.
    static std::string ColumnSample(TKLRArt kind, bool shortRoomNames);

private:
    Color unitColor(std::int32_t unit) const;

    const SelectionGridMetrics& m_metrics;
    int m_teacher = 0;
    int m_class = 0;
    int m_room = 0;
    int m_slot = 0;
    TAuswahlMenge m_filter{};
    TAuswahlMenge m_chosen{};
    bool m_multi = false;
    bool m_restricted = false;
    const tdaten2* m_plan = nullptr;
    std::array<std::int32_t, 2050> m_members{}; // [1..2049]
    std::int32_t m_choice = NoChoice;
    TKLRArt m_kind = 0;
    int m_count = 0;
    bool m_pressed = false;
    std::array<Color, kPositions + 1> m_textColors{};
    std::array<Color, kPositions + 1> m_backgrounds{};

    int m_cols = 1;
    int m_rows = 1;
    int m_colWidth = 64;
    int m_rowHeight = 16;
    int m_clientWidth = 100;
    int m_clientHeight = 20;
    std::vector<std::string> m_cells; // row-major, cols x rows
    GridSelection m_selection;
};

} // namespace korva
