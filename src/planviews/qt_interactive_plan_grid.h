#pragma once
// The interactive plan grid: the week plan in which lessons are placed by hand. It selects a
// slot and its lesson by click, drags a lesson to another slot (move, or copy with Ctrl),
// accepts units dropped from the selection window, source panels and unit lists, marks where
// the current placing source could go, and deletes, blocks, fixes and releases lessons. Every
// user action is one undo action; afterwards form message 1025 makes every view repaint.
// Exactly one grid of the program is the active input plan.

#include "planviews/qt_plan_drag.h"
#include "planviews/qt_week_plan_grid.h"

#include "plandata/auswahlmenge.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QDrag;

namespace korva {

// Source kind codes of the placing source: kind mod 10 = 3 a room; 42 a teacher (room grids
// book the room for that teacher); 6 / 7 a lesson unit for class / teacher grids; 18, 28, 38 a
// special hour for class, teacher and room grids.
namespace sourcekind {
constexpr int Teacher = 42;
inline bool isRoom(int kind) { return kind % 10 == 3; }
} // namespace sourcekind

// No placing source.
inline constexpr std::int32_t kNoSource = -10000;

// A proposal of the move-chain search as the grids show it: the first `sourceCount` steps
// show their source slots, the first `targetCount` steps their target slots; the second pair
// of slots belongs to double periods (0 when none).
struct ShownMoveChain {
    struct Step {
        int from = 0, to = 0, from2 = 0, to2 = 0;
        int unit = 0;
    };
    int sourceCount = 0;
    int targetCount = 0;
    std::vector<Step> steps;
};

class tstundenplan : public teinfachplan3 {
    Q_OBJECT
public:
    explicit tstundenplan(QWidget* parent = nullptr);
    ~tstundenplan() override;

    void AttachPlanData(tdaten2* plan, std::uint8_t kind, const QFont* smallFont, const QFont* normalFont, int number);

    // The active input plan
    void SetActive(bool on);
    bool IsActive() const { return m_active; }
    static tstundenplan* ActiveInputPlan();
    static void DeactivateActivePlan();

    // Placing source, placing and dropping
    void Vsetzaendern(int kind, std::int32_t entry, int marker);
    std::int32_t Source() const { return m_source; }
    const std::string& SourceText() const { return m_sourceText; }
    int SourceKind() const { return m_sourceKind; }
    bool Verplane(std::int32_t entry, int slot, bool checkFull);
    // A drop at viewport point (x, y) from the given sender.
    void DropOnPlan(const PlanDragSource& source, int x, int y);
    // 0 none, 1 copy, 2 move.
    int DragMode() const { return m_dragMode; }

    // Slot marks, index 1..144 by week slot
    void BestimmeMoegl(std::uint32_t tests, std::int32_t unit);
    void ShowPlacePossibilities();
    void ComputeSwapMarks(std::int32_t unit, int slot, TSlotSet& result);
    void ShowSwapPossibilities(TSlotSet& result);
    void ComputeRoomMarks(std::int32_t unit);
    void ShowRoomPossibilities();
    void MarkOccupiedSlots(int teacher, std::int32_t unitFilter);
    void ClearSlotMarks();
    void SetSlotMarks(const std::array<std::int16_t, 145>& marks);
    std::int16_t SlotMark(int slot) const { return slot >= 1 && slot <= 144 ? m_marks[slot] : 0; }
    void PaintSlotMarks();

    // Editing commands of the windows
    void DeleteSelectedLesson(bool withoutQuestion);
    void BlockSelectedSlot(bool withoutQuestion);
    // 1..6 a day, 128 the whole plan, 129 the morning, 130 the afternoon.
    void DeleteLessonsInRange(int range);
    void LockFreeSlotsFrom(int start, bool lock);
    void LockDay();
    // 1 the selected lesson (toggles), 2 the whole plan.
    void FixLessons(int what);
    // 1 the selected lesson, 2 this plan, 3 all plans.
    void UnfixLessons(int what);

    // Switching the entity shown
    void ShowOtherEntity(int number);
    void ShowNextEntity(int number = 0);
    void ShowPreviousEntity();

    void MarkSwapChain(const ShownMoveChain& chain, std::int32_t unit, int slot);
    void SetCursorNow(int cursor);

    bool Interaction() const { return m_interaction; }
    void SetInteraction(bool on) { m_interaction = on; }
    const std::string& HintText() const { return m_hint; }
    bool HintShown() const { return m_hintShown; }
    int PressedSlot() const { return m_pressedSlot; }
    int ReleasedSlot() const { return m_releasedSlot; }
    bool Dragging() const { return m_dragging; }

    // Overrides of the week plan
    void ApplyStandardColors(std::uint32_t flags) override;
    std::string GetCellText(int col, int row) override;
    void ApplyColors(std::uint32_t flags) override;
    void UpdateView(std::uint32_t flags) override;
    void DrawCell(QPainter& painter, int col, int row, const GridRect& rect) override;
    void PaintTimeGridMarks(QPainter&, int, int, const GridRect&) override {}

signals:
    // After every refresh, with its flags.
    void viewUpdated(std::uint32_t flags);
    // A drop on the grid was handled; the window clears its source panel.
    void planDropped();
    // A drag from the grid has ended, dropped or not.
    void dragFinished();
    // A drag moves over the grid (viewport point).
    void dragMovedOver(QPoint position);
    // A press on the top-left corner cell (screen point).
    void cornerPressed(QPoint globalPosition);
    // A double click on a slot of a grid that shows an entity.
    void slotDoubleClicked(int slot);

protected:
    void Click() override;
    void DblClick() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // Runs a drag that the grid started; the programs run it for real, tests may not.
    virtual Qt::DropAction RunDrag(QDrag& drag, Qt::DropAction defaultAction);

private:
    bool isClassOrTeacherGrid() const { return art() == 1 || art() == 2; }
    int selectionKind() const;
    void setHint(std::string text, bool show);
    void frameSelectedSlot();
    void dropWithinGrid(int slot);
    void startDrag(int cursor);
    void selectEntryAt(int slot);

    bool m_active = false;
    int m_pressedCol = 0, m_pressedRow = 0;
    int m_releasedCol = 0, m_releasedRow = 0;
    bool m_pressed = false;
    bool m_dragging = false;
    std::uint8_t m_pressedSlot = 0;
    std::uint8_t m_releasedSlot = 0;
    bool m_interaction = true;
    std::int32_t m_source = kNoSource;
    std::string m_sourceText;
    std::uint8_t m_marker = 0;
    std::uint8_t m_sourceKind = 0;
    std::array<std::int16_t, 145> m_marks{};
    std::uint8_t m_dragMode = 0;
    std::string m_hint;
    bool m_hintShown = false;
};

} // namespace korva
