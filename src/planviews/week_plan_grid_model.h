#pragma once
// The week plan of one class, teacher, room or pupil laid out in a coloured grid: one column
// per day, one row per period (with spacer rows before breaks when asked), cell entries read
// from the plan record, cell texts by display mode, colours by period kind or entity colour,
// coupling markers and supervision labels. Plain C++ over the grid's cell model; the widget
// teinfachplan3 draws it.

#include "planviews/colour_grid_model.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

enum class TPlanTypen : std::uint8_t { PlStandard, PlEinzel, PlHaupt, PLEinfach, pltemp };

class TPlanTypenSet {
public:
    constexpr TPlanTypenSet() = default;
    constexpr TPlanTypenSet(std::initializer_list<TPlanTypen> kinds)
    {
        for (TPlanTypen k : kinds)
            m_bits |= bit(k);
    }
    constexpr bool contains(TPlanTypen k) const { return (m_bits & bit(k)) != 0; }
    constexpr bool operator==(const TPlanTypenSet&) const = default;

private:
    static constexpr std::uint8_t bit(TPlanTypen k) { return static_cast<std::uint8_t>(1u << static_cast<int>(k)); }
    std::uint8_t m_bits = 0;
};

// What a plan cell shows.
struct TPlanZelle {
    std::int32_t entry = 0;       // lesson unit above 0, 0 free, -1 blocked, -n special hour n
    std::int32_t second = 0;      // room in class and teacher plans, teacher in room plans
    std::int32_t kind = 0;        // 0 no slot, 1 class or pupil, 2 teacher, 3 room, 4 supervision
    std::int32_t duty = 0;        // supervision duty of kind 4
    std::int32_t specialHour = 0; // n for an entry -n (1 for a blocked room)
    bool operator==(const TPlanZelle&) const = default;
};

// A supervision label of the shown teacher.
struct taufsichtp {
    std::uint8_t slot = 0;
    std::uint8_t position = 0; // 0 before the slot's period, 1 during it, 2 after it
    std::string text;          // the supervision place's name
    TZellFarben look;
    std::uint16_t duty = 0;
};

struct GridCell {
    int col = 0;
    int row = 0;
    bool operator==(const GridCell&) const = default;
};

// Refresh flags of UpdateView.
namespace refresh {
constexpr std::uint32_t Texts = 0x01;
constexpr std::uint32_t Entries = 0x02;
constexpr std::uint32_t TextColors = 0x04;
constexpr std::uint32_t Backgrounds = 0x08;
constexpr std::uint32_t PossibilityMarks = 0x10;
constexpr std::uint32_t Frames = 0x20;
constexpr std::uint32_t Repaint = 0x80;
constexpr std::uint32_t Fonts = 0x1000;
constexpr std::uint32_t AllButFonts = 191;
constexpr std::uint32_t Everything = 4095;
} // namespace refresh

// Plan kinds of the grid.
namespace plankind {
constexpr std::uint8_t Class = 1;
constexpr std::uint8_t Teacher = 2;
constexpr std::uint8_t Room = 3;
constexpr std::uint8_t Pupil = 240;
} // namespace plankind

// The cell display mode that stepping through the modes shows next: 1 -> 2 -> 3 -> 5 -> 1, any other -> 1.
int NextCellDisplayMode(int mode);

class WeekPlanModel {
public:
    explicit WeekPlanModel(ColourGridModel& grid);
    virtual ~WeekPlanModel() = default;
    WeekPlanModel(const WeekPlanModel&) = delete;
    WeekPlanModel& operator=(const WeekPlanModel&) = delete;

    // Setting up and switching
    void AttachPlanData(tdaten2* plan, std::uint8_t kind, std::uint8_t breakDisplayMode, int number);
    std::uint16_t KLR() const { return m_klr; }
    void SetKLR(int number);
    std::uint8_t art() const { return m_art; }
    void Setart(std::uint8_t kind);
    std::uint8_t Modus() const { return m_modus; }
    void SetModus(int mode);
    TPlanTypenSet PlanTyp() const { return m_planTyp; }
    void SetPlanTyp(TPlanTypenSet kinds) { m_planTyp = kinds; }
    std::int32_t Getvakt() const { return m_vakt; }
    void Setvakt(std::int32_t entry);
    std::uint8_t tsakt = 0; // the selected week slot
    void SetPhaseMask(int column, std::uint16_t mask);
    std::uint16_t PhaseMask(int column) const;
    void SetMainPlanMark(bool on);
    bool MainPlanMark() const { return m_mainPlanMark; }
    std::uint8_t BreakDisplayMode() const { return m_breakMode; }
    tdaten2* GetPlanData() const { return m_plans[0]; }
    tdaten2* PlanOfColumn(int column) const;
    // The substitution planner's day plans: a column outside 1..6 switches every column (the
    // grid is attached anew when the structure differs); a single column takes the plan only
    // when its structure matches the grid's.
    void SetDayPlanData(int column, tdaten2* plan);
    // The next or previous number of the kind, wrapping round.
    void ShowNextEntityWrap();
    void ShowPreviousEntityWrap();

    virtual void ApplyStandardColors(std::uint32_t flags) {}
    virtual std::string GetCellText(int col, int row);
    virtual void ApplyColors(std::uint32_t flags);
    virtual void RebuildPlan();
    virtual void UpdateView(std::uint32_t flags);

    // Cells by week slot; slots whose period is not shown have no cell.
    GridCell CellOfSlot(int slot) const;
    int SlotOfCell(int col, int row) const;
    int RowOfPeriod(int period) const;
    int GetSlotUnit(int slot) const;
    void SetSlotEntry(int slot, int kind, int value);
    void SetSlotText(int slot, std::string text);
    void SetSlotBackground(int slot, Color color);
    void SetSlotTextColor(int slot, Color color);
    Color GetSlotTextColor(int slot) const;
    void SetSlotColors(int slot, Color textColor, std::uint8_t frameWidth, Color frameColor, Color background);
    void SetSlotFrame(int slot, Color color, std::uint8_t width);

    // Supervision labels: kind 0 unmarks, 1..3 mark (pcMarkRahmen, vcStart, vcZiel).
    void MarkSupervisionSlot(int slot, int position, int kind);
    GridCell GetSupervisionCell(int slot, int position) const;
    int LabelCount() const { return m_labelCount; }
    // Labels laid over the plan by its user: one more (false when the ten are taken), and a new
    // text and look of label `index` (1-based).
    bool AddSupervisionLabel(int slot, int position, std::string text, const TZellFarben& look, std::uint16_t duty);
    void SetSupervisionLabel(int index, std::string text, const TZellFarben& look);
    const taufsichtp& Label(int index) const { return m_labels[index >= 0 && index <= 10 ? index : 0]; }

    const TPlanZelle& Entry(int col, int row) const;
    // The period shown in a row, bit 7 set for a spacer row before it; row 0 is the header.
    std::uint8_t RowByte(int row) const;
    bool IsSpacerRow(int row) const { return (RowByte(row) & 0x80) != 0; }

    // Steps of the refresh, also called by windows
    void BuildPeriodRows();
    void AdjustRowHeights();
    void AssignRowFonts();
    void LoadCellEntry(int col, int row);
    void LoadCellEntries();
    void RefreshTexts();
    void ResetColors();
    Color GetEntryColor(int col, int row, Color defaultColor, bool textMode) const;
    void AddEntryMarkers();
    int MeasureHeaderColumn() const;
    void FitColumnsToWidth();
    void FitRowsToHeight();
    // The client height that shows every row at the smallest height FitRowsToHeight gives.
    int SmallestWholeHeight() const;

    ColourGridModel& GridCells() { return m_grid; }
    const ColourGridModel& GridCells() const { return m_grid; }

protected:
    bool hasValidEntity() const;
    int measureWidth(std::string_view text) const;
    int measureHeight(int fontIndex) const;
    Color periodBackground(int col, int row) const;
    void copyLabelLook(int index);

private:
    void resizeEntries();
    TPlanZelle& entryAt(int col, int row);
    std::string unitText(const TPlanZelle& e, int col, int slot) const;

    ColourGridModel& m_grid;
    std::uint16_t m_klr = 0;
    std::uint8_t m_art = 0;
    std::uint8_t m_modus = 1;
    TPlanTypenSet m_planTyp{TPlanTypen::PlStandard, TPlanTypen::PLEinfach};
    std::int32_t m_vakt = 0;
    std::uint8_t m_breakMode = 1;
    bool m_mainPlanMark = false;
    int m_entryCols = 0;
    int m_entryRows = 0;
    std::vector<TPlanZelle> m_entries;
    std::vector<std::uint8_t> m_rowBytes;
    std::array<std::uint16_t, 7> m_phaseMasks;
    std::array<tdaten2*, 7> m_plans{};
    std::array<taufsichtp, 11> m_labels{};
    int m_labelCount = 0;
};

} // namespace korva
