#pragma once
// The teacher by weekly-hour matrix of the teaching-load window: one row per teacher, five
// columns of his figures, then one cell per weekly hour. Each lesson unit he holds is a block
// of consecutive hour cells in the subject's colour; cells beyond his target read "XX". The
// model only stores what the matrix shows; the window moves units and the Qt view paints.

#include "plandata/auswahlmenge.h"
#include "plandata/display_colors.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

struct TDepuZelle {
    std::uint16_t Einheit = 0;
    std::int32_t ErsteSpalte = 0;
    std::int32_t LetzteSpalte = 0;
    std::uint8_t IstLetzte = 0;
    std::uint8_t Position = 0;
    Color Schriftfarbe = colors::Black;
    Color Farbe = colors::WindowBackground;
    Color Farbe2 = colors::ButtonFace;
    std::uint8_t Merker = 0;
    std::int32_t RandLinks = 0;
    std::int32_t RandRechts = 0;
    std::string Text; // Windows-1252
};

inline constexpr int kDepuLastColumn = 50;
inline constexpr int kDepuLastRow = 301;
inline constexpr int kDepuTeacherRows = 300;
inline constexpr int kDepuRowUnits = 50;
inline constexpr int kDepuFirstHourColumn = 5;
inline constexpr Color kDepuSollColour = 0xD9D9D9;     // light grey
inline constexpr Color kDepuMismatchColour = 0x7280FA; // salmon
inline constexpr Color kDepuBlockedColour = 0xF8F8F8;  // very light grey

class TDepuGridModel {
public:
    TDepuGridModel();

    // Builds the whole matrix for the teachers of the set (placeholders left out); the unit
    // blocks follow with RefreshAllRows.
    void LoadTeachers(const tdaten2& plan, const TAuswahlMenge& teachers, int hourWidth);
    void RefreshRow(int row);
    void RefreshAllRows();
    void CollectRowUnits(int row);
    void CollectAllRowUnits();
    int FindTeacherRow(std::size_t teacher) const;
    std::size_t UnitAtCell(int col, int row) const;
    std::size_t TeacherOfRow(int row) const;
    int FreeTeacherHours() const;
    void AddHourColumns(int n);
    // The clicked hour column's header turns aqua; every other hour header is button face
    // again, and all are numbered anew (column - 4).
    void HighlightHourHeader(int col);
    // The background of a teacher's name cell (the free-teacher marking); ignored outside the rows.
    void SetNameCellColour(int row, Color colour);

    // The label of the unit block the cell belongs to: class, subject, "!" when fixed.
    std::string BlockLabel(int col, int row) const;
    const std::vector<std::uint16_t>& RowUnits(int row) const;

    int ColCount() const { return m_cols; }
    int RowCount() const { return m_rows; }
    int Zeilenzahl() const { return static_cast<int>(m_rowTeachers.size()) - 1; }
    int Spaltenbedarf() const { return m_columnsNeeded; }
    int ColWidth(int col) const;
    // Cells outside 0..50 x 0..301 read as an empty cell and are never written.
    const TDepuZelle& cell(int col, int row) const;

    const TAuswahlMenge& Lehrermenge() const { return m_teachers; }
    TAuswahlMenge Einheitenmenge;
    int AktiveZeile = 0;
    int Sortierung = 1;          // 1 teacher table, 2 open load
    int Zeilenbreitenbasis = 2;  // 1 stored targets, 2 computed from the obligation
    int Stundenbreite = 20;

private:
    TDepuZelle* at(int col, int row);
    void resetCell(TDepuZelle& c, Color background);
    void fillFigures(int row);
    void layOutUnit(int row, std::size_t unit);
    int rowWidth(std::size_t teacher) const;

    const tdaten2* m_plan = nullptr;
    TAuswahlMenge m_teachers;
    std::vector<std::vector<TDepuZelle>> m_cells; // [col][row]
    std::vector<std::uint16_t> m_rowTeachers;     // [row], 0 unused
    std::vector<std::vector<std::uint16_t>> m_rowUnits;
    std::vector<int> m_widths;
    int m_cols = 5;
    int m_rows = 2;
    int m_columnsNeeded = 0;
    TDepuZelle m_empty;
};

} // namespace korva
