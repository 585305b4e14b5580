/*
 * Turns a week plan grid into one that can be edited: clicks select a slot, drags and drops move
 * or place lessons, and colours show where a unit could go. The mouse handlers set tsakt (the
 * selected slot, 0 for none) and the selected entry. BestimmeMoegl and its siblings fill m_marks,
 * which PaintSlotMarks turns into colours. The plan changes themselves are made by free functions
 * and the pool, and the methods here then refresh this grid and broadcast messages to the other
 * views. One grid at a time is the input plan, held in viewServices().inputPlan and switched
 * through SetActive. A placing source (m_source, m_sourceKind) must be set before a drop can place
 * anything.
 */
#include "planviews/qt_interactive_plan_grid.h"

#include "planviews/view_services.h"
#include "planviews/qt_selection_window.h"
#include "planviews/qt_plan_cursors.h"
#include "planviews/plan_grid_pool.h"
#include "planviews/qt_time_overlap_marks.h"
#include "planviews/slot_marks.h"

#include "placement/place_unit.h"
#include "placement/plan_commands.h"
#include "placement/placement_services.h"
#include "placement/plan_removal.h"
#include "placement/slot_test.h"
#include "placement/swap_units.h"

#include "plandata/coupling_rings.h"
#include "plandata/display_colors.h"
#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/groups_schools.h"
#include "plandata/message_boxes.h"
#include "plandata/placement_ratings.h"
#include "plandata/plain_message.h"
#include "plandata/plan_entries.h"
#include "plandata/predicates.h"
#include "plandata/program_settings.h"
#include "plandata/program_state.h"
#include "plandata/rooms_at_slots.h"
#include "plandata/tdaten2.h"
#include "plandata/teacher_day.h"
#include "plandata/time_grid_overlaps.h"
#include "plandata/undo_ring.h"
#include "plandata/week_grid.h"

#include "platform/qt_text.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>

namespace korva {

namespace {

// The gap mark of a teacher's day, shown with special hour 11's name.
constexpr int GapEntry = -11;

// Slots count from 1 to SlotZahl inclusive, so 0, used throughout for "no slot", is refused here
// too.
bool inPlan(const tdaten2& plan, int slot)
{
    return slot >= 1 && slot <= plan.SlotZahl;
}

// How the questions before deleting or blocking name the entry at the selected slot.
std::string lessonText(const tstundenplan& grid, const tdaten2& plan, int entry)
{
    // Only class and teacher grids name the entry. Other grids name the plan instead, cut to 17
    // characters: the prefix takes 12, which leaves 5 for the short name.
    if (grid.art() == plankind::Class || grid.art() == plankind::Teacher)
        return FormatUnitText(plan, entry);
    return ("im Raumplan " + GetEntityShortName(plan, EntityKind::Rooms, grid.KLR())).substr(0, 17);
}

// After a slot of the grid changed: the unit lists, the grid, an open pool and every plan view.
void refreshAfterSlotChange(tstundenplan& grid)
{
    BroadcastFormMessage(MsgEinheitenliste, 0, 0);
    grid.UpdateView(refresh::AllButFonts);
    // The pool is dereferenced here, so the pointer is tested along with the flag.
    if (programState().PoolAktiv && viewServices().pool)
        viewServices().pool->RecalculatePossibilities();
    BroadcastFormMessage(MsgPlaeneRefresh, 0, 0);
}

} // namespace

// Column 0 and row 0 hold no slots, hence the narrow first column and the start at cell (1, 1).
// With mouse tracking on, move events also arrive while no button is down; mouseMoveEvent filters
// those out.
tstundenplan::tstundenplan(QWidget* parent) : teinfachplan3(parent)
{
    SetColCount(7);
    SetDefaultColWidth(30);
    SetColWidth(0, 10);
    SetCurrentCell(1, 1);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setMouseTracking(true);
}

tstundenplan::~tstundenplan()
{
    // Other code reaches the input plan through this shared pointer, so a grid that dies while
    // active must take itself out or ActiveInputPlan would cast a dangling pointer.
    if (viewServices().inputPlan == this)
        viewServices().inputPlan = nullptr;
}

tstundenplan* tstundenplan::ActiveInputPlan()
{
    // The cast gives null both when no input plan is set and when the one that is set is another
    // kind of widget.
    return qobject_cast<tstundenplan*>(viewServices().inputPlan);
}

void tstundenplan::AttachPlanData(tdaten2* plan, std::uint8_t kind, const QFont* smallFont, const QFont* normalFont,
                                  int number)
{
    teinfachplan3::AttachPlanData(plan, kind, smallFont, normalFont, 1, number);
    // Without this flag the press, release and click handlers leave the selection alone and only
    // pass the event to the base class, so a grid cannot be edited before a plan is attached.
    m_interaction = true;
    viewServices().VPanelAktiv = false;
}

int tstundenplan::selectionKind() const
{
    // Rooms have their own number 3. The other kinds are shifted by 5, so art 1 gives 6 and art 2
    // gives 7, the same numbers that m_sourceKind uses for units.
    return art() == plankind::Room ? 3 : art() + 5;
}

void tstundenplan::setHint(std::string text, bool show)
{
    // The text is kept even when show is false, so a hint can be hidden without being lost. An
    // empty text counts as hidden whatever show says. If the grid itself is not visible, the hint
    // is only noted and no tooltip appears.
    m_hint = std::move(text);
    m_hintShown = show && !m_hint.empty();
    if (m_hintShown && isVisible())
        QToolTip::showText(mapToGlobal(QPoint(width() / 2, 0)), platform::toQString(m_hint), this);
    else if (!m_hintShown)
        QToolTip::hideText();
}

void tstundenplan::frameSelectedSlot()
{
    // The frame colour tells the modes apart: one for input mode, another for plain marking.
    if (tsakt != 0)
        SetSlotFrame(tsakt, programState().EingabeModus ? programState().Colors.pcEingabeAktiv : programState().Colors.pcMarkRahmen, 2);
}

void tstundenplan::selectEntryAt(int slot)
{
    // A slot outside the plan, 0 included, leaves the selected entry as it was instead of clearing
    // it.
    if (const tdaten2* plan = GetPlanData(); plan && inPlan(*plan, slot))
        Setvakt(GetEntityEntryAtSlot(*plan, static_cast<std::size_t>(slot), art(), KLR()));
}

// --- the active input plan ---

void tstundenplan::SetActive(bool on)
{
    // Switching off clears the shared pointer only if it still points here, so a grid that has
    // already been replaced does not knock out its successor.
    if (!on) {
        viewport()->unsetCursor();
        setHint({}, false);
        m_active = false;
        SetMainPlanMark(false);
        if (viewServices().inputPlan == this)
            viewServices().inputPlan = nullptr;
        return;
    }
    // The previous grid has to go before the pointer is taken over: DeactivateActivePlan works on
    // whatever inputPlan points to, so after the assignment below it would switch off this grid.
    if (viewServices().inputPlan && viewServices().inputPlan != this)
        DeactivateActivePlan();
    viewServices().inputPlan = this;
    SetMainPlanMark(true);
    m_active = true;
    // Activation drops the source chosen earlier. Source 0 is the one Vsetzaendern labels as
    // deleting, and it is distinct from kNoSource, which means that nothing is to be placed.
    m_source = 0;
    m_sourceText.clear();
    m_sourceKind = 0;
    setHint({}, false);
    if (programState().EingabeModus)
        setHint("Einheit im Auswahlfenster anklicken!", true);
}

void tstundenplan::DeactivateActivePlan()
{
    tstundenplan* grid = ActiveInputPlan();
    // An input plan that is not a grid of this class is merely forgotten, as there are no marks or
    // source to reset on it.
    if (!grid) {
        viewServices().inputPlan = nullptr;
        return;
    }
    // The frame must be removed while tsakt still names the framed slot. tsakt itself is kept, so
    // the slot stays selected without a frame.
    if (grid->tsakt != 0)
        grid->SetSlotFrame(grid->tsakt, syscolor::BtnFace, 0);
    grid->m_source = kNoSource;
    grid->m_sourceText.clear();
    grid->m_sourceKind = 0;
    grid->ClearSlotMarks();
    // SetActive(false) comes before the refresh because UpdateView sends the selection of an
    // active grid to the input window, which must not happen for a grid being left.
    grid->SetActive(false);
    grid->UpdateView(172);
}

// --- placing source ---

void tstundenplan::Vsetzaendern(int kind, std::int32_t entry, int marker)
{
    // Makes entry the source for the next drop. Its meaning depends on sign and kind: above 0 it
    // is a unit, teacher or room number according to kind, 0 deletes, -1 blocks, and lower values
    // pick a special hour. The marks are rebuilt at once to suit the new source.
    m_source = entry;
    m_sourceKind = static_cast<std::uint8_t>(kind);
    m_marker = static_cast<std::uint8_t>(marker);
    m_sourceText.clear();
    // A teacher source shows where that teacher is occupied, while units show where they could be
    // placed. Room sources leave the marks untouched. A source without a unit still goes through
    // BestimmeMoegl, which removes the marks of the source before it.
    if (entry > 0 && kind == sourcekind::Teacher)
        MarkOccupiedSlots(entry, 0);
    else if (!sourcekind::isRoom(kind))
        BestimmeMoegl(programState().SetzTests, entry);
    const tdaten2* plan = GetPlanData();
    // No source means no text and the normal cursor; m_sourceText was already emptied above.
    if (entry == kNoSource) {
        viewServices().StapelQuelle = false;
        viewport()->unsetCursor();
    } else if (plan) {
        // The negated entry is the index of the special hour: -3 reads Sonderstunden[3], while 0
        // and -1 have fixed names. An index above SonderstundenMax leaves the text empty rather
        // than reading past the table.
        if (entry < 1) {
            const int n = -entry;
            if (n <= plan->SonderstundenMax)
                m_sourceText = n == 0   ? std::string("l\xF6schen")
                               : n == 1 ? std::string("sperren")
                                        : std::string(plan->Sonderstunden[static_cast<std::size_t>(n)].Name);
        } else if (kind == sourcekind::Teacher) {
            m_sourceText = GetEntityShortName(*plan, EntityKind::Teachers, static_cast<std::size_t>(entry));
        } else if (sourcekind::isRoom(kind)) {
            m_sourceText = GetEntityShortName(*plan, EntityKind::Rooms, static_cast<std::size_t>(entry));
        } else {
            m_sourceText = FormatUnitText(*plan, entry);
        }
    }
    if (entry > 0)
        Repaint();
}

bool tstundenplan::Verplane(std::int32_t entry, int slot, bool checkFull)
{
    // Places entry at slot and returns whether that worked. Values of 0 and below are valid
    // entries here; only kNoSource is refused. How entry is read depends on m_sourceKind, so the
    // source kind must be set before the call.
    tdaten2* plan = GetPlanData();
    if (!plan || slot == 0 || entry == kNoSource || !inPlan(*plan, slot))
        return false;
    const auto s = static_cast<std::uint8_t>(slot);
    bool placed = false;
    if (!sourcekind::isRoom(m_sourceKind)) {
        const TEinheit* unit = entry > 0 ? plan->unit(static_cast<std::size_t>(entry)) : nullptr;
        // A unit of the open pool that may go to this slot is placed as a pool step for its class.
        // Everything else, such as special hours, units outside the pool or slots the pool does
        // not allow, takes the ordinary route, after which the pool has to recalculate because the
        // plan changed without it.
        if (programState().PoolAktiv && viewServices().pool && isClassOrTeacherGrid() && unit && viewServices().pool->IsUnitInPool(entry, 6) &&
            viewServices().pool->IsSlotAllowedForPoolUnit(entry, slot)) {
            placed = viewServices().pool->PlaceAsStep(unit->Klasse, entry, slot);
        } else {
            placed = PlaceEntryFromList(*plan, art(), KLR(), entry, slot, checkFull);
            if (programState().PoolAktiv && viewServices().pool)
                viewServices().pool->RecalculatePossibilities();
        }
    } else {
        // A room can only be dropped on a teacher's plan, where it is given to the lesson at that
        // slot. This path returns early, so neither the selected slot nor the marks change.
        if (art() == plankind::Teacher && hasValidEntity()) {
            placed = PlaceRoomForTeacher(*plan, KLR(), static_cast<std::size_t>(entry), slot);
            BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
        }
        return placed;
    }
    setFocus();
    // The placement has altered what is possible, so the marks are computed afresh for the current
    // source. While the pool is active they are left alone here.
    if (!programState().PoolAktiv) {
        if (m_sourceKind == 6 || m_sourceKind == 7)
            BestimmeMoegl(programState().SetzTests, m_source);
        else if (m_sourceKind == sourcekind::Teacher)
            MarkOccupiedSlots(m_source, 0);
    }
    if (programState().EingabeModus)
        UpdateInputSelection(*plan, m_sourceKind == sourcekind::Teacher ? 3 : selectionKind(), KLR(), slot);
    // The selection follows the entry only on success; after a refused placement tsakt still names
    // the old slot.
    if (placed) {
        tsakt = s;
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
    }
    return placed;
}

void tstundenplan::dropWithinGrid(int slot)
{
    // Moves or copies the dragged lesson from tsakt to slot. The plan is dereferenced untested, so
    // the caller must have checked it; DropOnPlan also makes sure that slot is in the grid and
    // differs from tsakt, and that there is a source.
    tdaten2& plan = *GetPlanData();
    // Source and old slot are kept in locals because tsakt is overwritten on success and the
    // source is reset at the end, while the calls in between need the original values.
    const std::int32_t unit = m_source;
    const int oldSlot = tsakt;
    const bool copy = m_dragMode == 1;
    // A move whose lesson cannot be taken out (fixed meanwhile, say) must not place it twice.
    const bool done = copy ? MoveLesson(plan, art(), KLR(), unit, static_cast<std::size_t>(oldSlot),
                                        static_cast<std::size_t>(slot), true)
                           : MoveLessonWhenRemoved(plan, art(), KLR(), unit, static_cast<std::size_t>(oldSlot),
                                                   static_cast<std::size_t>(slot));
    if (done) {
        m_dragMode = 0;
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, unit);
        if (placementServices().StapelAktiv && unit != 0)
            BroadcastFormMessage(MsgStapelRefresh, 2, 0);
        // The move did not go through the pool, so its recorded steps are dropped first and the
        // change is then reported with both the new and the old slot.
        if (programState().PoolAktiv && viewServices().pool) {
            viewServices().pool->ClearStepStack();
            viewServices().pool->NotePlanChange(unit, unit, slot, oldSlot);
        }
        tsakt = static_cast<std::uint8_t>(slot);
        BroadcastFormMessage(MsgZiehenEnde, 0, 0);
    } else {
        m_dragMode = 0;
    }
    // This tail runs after a failed move as well: the source must be gone, or the next drop would
    // use it again, and the frames and marks drawn for the drag have to disappear.
    Vsetzaendern(art() + 5, kNoSource, 0);
    setHint({}, false);
    setFocus();
    UpdateView(refresh::Everything);
    ApplyStandardColors(refresh::Everything);
    Repaint();
}

void tstundenplan::DropOnPlan(const PlanDragSource& source, int x, int y)
{
    tdaten2* plan = GetPlanData();
    int col = 0, row = 0;
    // Stays 0 without a plan, outside the cells and on the header row or column. Nothing is then
    // placed, but the repaint and the reset of m_dragging at the end still happen.
    const int slot = plan && MouseToCell(x, y, col, row) && col >= 1 && row >= 1 ? SlotOfCell(col, row) : 0;
    if (slot != 0) {
        m_releasedCol = col;
        m_releasedRow = row;
        const bool fromList = source.kind == PlanDragSourceKind::SelectionGrid ||
                              source.kind == PlanDragSourceKind::Panel || source.kind == PlanDragSourceKind::UnitList;
        if (isClassOrTeacherGrid()) {
            // For a drag that began in this grid, mouseMoveEvent has set m_source and tsakt is
            // where the lesson came from. Dropping on that same slot does nothing.
            if (source.isFrom(this)) {
                if (slot != tsakt && m_source != 0 && m_source != kNoSource)
                    dropWithinGrid(slot);
            } else if (fromList && m_source != kNoSource) {
                // Copied because Verplane broadcasts to other views, and the test after it must
                // judge the entry that was dropped, not whatever the source is by then.
                const std::int32_t entry = m_source;
                const int kind = m_sourceKind;
                Verplane(entry, slot, true);
                const TEinheit* unit = entry > 0 ? plan->unit(static_cast<std::size_t>(entry)) : nullptr;
                const bool fromPanelOrStack = source.kind == PlanDragSourceKind::Panel || source.name == "StapelListBox";
                // A source from the panel or the stack is given up once it is used up: at once for
                // a negative entry, and for a unit when all its weekly hours are placed. With
                // Wochenstunden 4 the source survives the third placed hour and is cleared at the
                // fourth. Entry 0 has no unit and stays the source.
                if (!sourcekind::isRoom(kind) && fromPanelOrStack &&
                    (entry < 0 || (unit && unit->Verplant >= unit->Wochenstunden)))
                    BroadcastFormMessage(MsgSetzquelle, static_cast<std::uint16_t>(art() + 5), kNoSource);
            }
        } else if (art() == plankind::Room &&
                   (source.kind == PlanDragSourceKind::SelectionGrid || source.kind == PlanDragSourceKind::Panel)) {
            // A room plan takes units, and of the special hours only those flagged kSonderR.
            // Source 0 matches neither test, so nothing can be deleted by a drop here.
            const int n = -m_source;
            if (m_source > 0 ||
                (m_source < 0 && n <= plan->SonderstundenMax && (plan->Sonderstunden[static_cast<std::size_t>(n)].Flags & kSonderR)))
                Verplane(m_source, slot, true);
        }
    }
    UpdateView(refresh::Repaint);
    m_dragging = false;
}

// --- slot marks ---

void tstundenplan::BestimmeMoegl(std::uint32_t tests, std::int32_t unit)
{
    // Works out for each slot whether unit could be placed there and paints the result.
    // Backgrounds and frames of the previous marks are reset first, since PaintSlotMarks does not
    // remove an old frame from a slot whose mark has become 0.
    ApplyColors(refresh::Backgrounds | refresh::Frames);
    m_marks.fill(0);
    tdaten2* plan = GetPlanData();
    if (!plan)
        return;
    const TEinheit* u = unit > 0 ? plan->unit(static_cast<std::size_t>(unit)) : nullptr;
    const bool poolUnit = programState().PoolAktiv && viewServices().pool && u && (u->Poolstatus & 1);
    // At least 1, so a single lesson and a missing unit are both handled as a block of one period.
    const int block = u ? std::max(1, GetUnitBlockSize(*plan, static_cast<std::size_t>(unit))) : 1;
    for (int s = 1; s <= plan->SlotZahl; ++s) {
        // Without a unit each slot gets -1. PaintSlotMarks treats anything below 1 as unmarked, so
        // the slots go back to their entry colours.
        if (unit <= 0 || !u) {
            m_marks[s] = -1;
            continue;
        }
        // Pool units are judged by the pool instead of by the tests passed in. A possible start
        // gets 3, a filled background, and the rest of its block gets 4, drawn as a frame.
        if (poolUnit) {
            if (!viewServices().pool->IsSlotPossibleForUnit(unit, s))
                continue;
            m_marks[s] = 3;
            MarkFollowingPeriods(*plan, m_marks, s, block, 4);
            if (!viewServices().pool->IsUnitInPoolViaCoupling(unit))
                continue;
            // Slot texts are added only for units that are in the pool through a coupling. In a
            // class grid, index 2 with 5 possibilities reads "2(5)"; index 0 or below writes
            // nothing.
            const std::string count = "(" + std::to_string(viewServices().pool->SlotPossibilityCount(unit, s)) + ")";
            if (art() == plankind::Class) {
                const int index = viewServices().pool->FindSlotIndex(unit, s);
                if (viewServices().pool->Kind() != 0 && index > 0)
                    SetSlotText(s, std::to_string(index) + count);
            } else if (art() == plankind::Teacher) {
                // The cut to 6 characters includes the leading blank, so up to 5 characters of the
                // subject's short name remain, followed by the count in brackets.
                SetSlotText(s, (" " + GetEntityShortName(*plan, EntityKind::Subjects, u->Fach)).substr(0, 6) + count);
            }
            continue;
        }
        if (CanPlaceUnitAtSlot(*plan, tests, unit, static_cast<std::uint8_t>(s), programState().Settings)) {
            // The score itself becomes the mark, so it shows only if PaintSlotMarks knows the
            // value: 23, for example, selects PlacementScale[3]. Later periods of a block get 2, a
            // frame.
            m_marks[s] = static_cast<std::int16_t>(
                ScoreTeacherPlanChange(*plan, static_cast<std::size_t>(unit), s, programState().Settings));
            MarkFollowingPeriods(*plan, m_marks, s, block, 2);
        }
    }
    // The reset at the start also took the frame of the selected slot, and PaintSlotMarks renews
    // it only where that slot carries a mark.
    if (m_active)
        frameSelectedSlot();
    PaintSlotMarks();
}

void tstundenplan::ShowPlacePossibilities()
{
    // Uses the selected entry, not the placing source. An empty or special entry leads to a grid
    // without marks.
    BestimmeMoegl(programState().SetzTests, Getvakt());
    Repaint();
}

void tstundenplan::ComputeSwapMarks(std::int32_t unit, int slot, TSlotSet& result)
{
    // The result is emptied before the plan is looked at, so without a plan the caller gets an
    // empty set and not the one from an earlier call.
    ClearSet(result);
    m_marks.fill(0);
    if (tdaten2* plan = GetPlanData())
        korva::ComputeSwapMarks(*plan, art(), KLR(), unit, slot, programState().SetzTests, m_marks, result);
}

void tstundenplan::ShowSwapPossibilities(TSlotSet& result)
{
    // Leaves result untouched when a special hour or no slot is selected, so callers must not take
    // an old set for a fresh answer.
    if (Getvakt() < 0 || tsakt == 0)
        return;
    ApplyColors(refresh::TextColors | refresh::Backgrounds | refresh::Frames);
    ComputeSwapMarks(Getvakt(), tsakt, result);
    PaintSlotMarks();
    Repaint();
}

void tstundenplan::ComputeRoomMarks(std::int32_t unit)
{
    // The korva:: prefix is needed: inside the class the bare name finds this method and not the
    // free function that does the work. The same holds for the other methods here that share a
    // name with a free function.
    if (const tdaten2* plan = GetPlanData())
        korva::ComputeRoomMarks(*plan, unit, m_marks);
}

void tstundenplan::ShowRoomPossibilities()
{
    if (Getvakt() < 0)
        return;
    ComputeRoomMarks(Getvakt());
    PaintSlotMarks();
    Repaint();
}

void tstundenplan::MarkOccupiedSlots(int teacher, std::int32_t unitFilter)
{
    const tdaten2* plan = GetPlanData();
    if (!plan)
        return;
    // Replaces the unit marks by those of a teacher's occupied slots. The cells are recoloured but
    // not repainted, which is left to the caller.
    korva::MarkOccupiedSlots(*plan, teacher, unitFilter, m_marks);
    PaintSlotMarks();
}

void tstundenplan::ClearSlotMarks()
{
    // Empties the numbers only. Colours already painted stay in the cells until ApplyColors or
    // PaintSlotMarks sets them again.
    m_marks.fill(0);
}

void tstundenplan::SetSlotMarks(const std::array<std::int16_t, 145>& marks)
{
    const tdaten2* plan = GetPlanData();
    // m_marks has 145 places with index 0 unused, so 144 is the highest slot. With a smaller plan,
    // the marks beyond its last slot keep their old values.
    const int last = plan ? std::min<int>(plan->SlotZahl, 144) : 144;
    for (int s = 1; s <= last; ++s)
        m_marks[s] = marks[s];
}

void tstundenplan::PaintSlotMarks()
{
    const tdaten2* plan = GetPlanData();
    if (!plan)
        return;
    for (int s = 1; s <= plan->SlotZahl && s <= 144; ++s) {
        // A slot that the grid does not show has column 0 and is skipped.
        const GridCell cell = CellOfSlot(s);
        if (!cell.col)
            continue;
        const int a = m_marks[s];
        // Marks 0 and -1 both mean unmarked. The slot gets the colour of its entry back, which is
        // how the backgrounds of earlier marks vanish.
        if (a < 1) {
            if (art() >= 1 && art() <= 3)
                SetSlotBackground(s, GetEntryColor(cell.col, cell.row, KeepColor, false));
            continue;
        }
        // Odd or even says nothing about the form: 2, 4 and 8 draw a frame and the other listed
        // values fill the background. Values from 20 to 29 index the ten scale colours, so 27
        // takes PlacementScale[7]. Anything else paints nothing.
        switch (a) {
        case 1: SetSlotBackground(s, programState().Colors.pcSetzMoegl); break;
        case 2: SetSlotFrame(s, programState().Colors.pcSetzMoegl, 3); break;
        case 3: SetSlotBackground(s, programState().Colors.PoolMgl); break;
        case 4: SetSlotFrame(s, programState().Colors.PoolMgl, 3); break;
        case 5: SetSlotBackground(s, programState().Colors.pcTauschMoegl); break;
        case 6: SetSlotBackground(s, programState().Colors.pcfraum1); break;
        case 7: SetSlotBackground(s, programState().Colors.pcfraum2); break;
        case 8: SetSlotFrame(s, programState().Colors.pcTauschMoegl, 3); break;
        default:
            if (a >= 20 && a <= 29)
                SetSlotBackground(s, programState().Colors.PlacementScale[static_cast<std::size_t>(a - 20)]);
            break;
        }
        // Marks drawn as frames would cover the frame of the selected slot, so that one is drawn
        // again after them.
        if (m_active && s == tsakt)
            frameSelectedSlot();
    }
}

// --- editing ---

void tstundenplan::DeleteSelectedLesson(bool withoutQuestion)
{
    tdaten2* plan = GetPlanData();
    if (!plan || !inPlan(*plan, tsakt) || !hasValidEntity())
        return;
    const int entry = GetEntityEntryAtSlot(*plan, tsakt, art(), KLR());
    const std::string text = lessonText(*this, *plan, entry);
    // No question for an empty or blocked slot, since no lesson would be lost, nor while the stack
    // is open.
    if (!placementServices().StapelAktiv && !withoutQuestion && entry != 0 && entry != -1 &&
        !ConfirmYesNo("Die Stunde " + FormatSlotLabel(*plan, tsakt) + " " + text + " wirklich l\xF6schen ?"))
        return;
    // The selected entry is cleared only if the removal went through. The refreshes below run in
    // either case.
    if (RemoveEntryAt(*plan, art(), KLR(), tsakt).done)
        Setvakt(0);
    BroadcastFormMessage(MsgStapelRefresh, 7, 0);
    refreshAfterSlotChange(*this);
}

void tstundenplan::BlockSelectedSlot(bool withoutQuestion)
{
    tdaten2* plan = GetPlanData();
    if (!plan || !inPlan(*plan, tsakt) || !hasValidEntity())
        return;
    const int entry = GetEntityEntryAtSlot(*plan, tsakt, art(), KLR());
    const std::string text = lessonText(*this, *plan, entry);
    // Unlike deleting, blocking asks even while the stack is open, because the lesson at the slot
    // gives way to the block.
    if (!withoutQuestion && entry != 0 && entry != -1 &&
        !ConfirmYesNo("Die Stunde " + FormatSlotLabel(*plan, tsakt) + "  " + text + " wirklich sperren ?"))
        return;
    if (BlockSlot(*plan, art(), KLR(), tsakt).done)
        Setvakt(kEintragBlockiert);
    refreshAfterSlotChange(*this);
}

void tstundenplan::DeleteLessonsInRange(int range)
{
    tdaten2* plan = GetPlanData();
    if (!plan || !hasValidEntity())
        return;
    // The number from art() also serves as the entity kind for classes and teachers; only rooms
    // need translating.
    const std::string name = GetEntityShortName(*plan, art() == plankind::Room ? EntityKind::Rooms : art(), KLR());
    std::string question;
    // Values 1 to 6 choose a day, 128 the whole plan, 129 the morning and 130 the afternoon. With
    // MorgenSlotZahl 30 the morning is slots 1 to 30 and the afternoon starts at 31. For a day,
    // first and last keep spanning the whole plan and the day number is passed on; day is 0
    // otherwise. Other values end without a question.
    std::size_t first = 1, last = plan->SlotZahl, day = 0;
    if (range >= 1 && range <= 6 && range <= plan->TageZahl) {
        question = "Alle Stunden am " + std::string(plan->Tage[static_cast<std::size_t>(range)].Kuerzel) + " im Plan " + name;
        day = static_cast<std::size_t>(range);
    } else if (range == 128) {
        question = "Gesamten Plan " + name;
    } else if (range == 129) {
        question = "Alle Vormittagsstunden im Plan " + name;
        last = plan->MorgenSlotZahl;
    } else if (range == 130) {
        question = "Alle Nachmittagsstunden im Plan " + name;
        first = plan->MorgenSlotZahl + 1u;
    } else {
        return;
    }
    // There is no way round this question, in contrast to deleting a single lesson.
    if (!ConfirmYesNo(question + "  wirklich l\xF6schen?"))
        return;
    ClearSlotRange(*plan, art(), KLR(), first, last, day);
    UpdateView(refresh::AllButFonts);
    BroadcastFormMessage(MsgEinheitenliste, 0, 0);
    BroadcastFormMessage(MsgPlaeneRefresh, 0, 0);
}

void tstundenplan::LockFreeSlotsFrom(int start, bool lock)
{
    tdaten2* plan = GetPlanData();
    if (!plan || !hasValidEntity())
        return;
    korva::LockFreeSlotsFrom(*plan, art(), KLR(), start, lock);
    UpdateView(refresh::AllButFonts);
    BroadcastFormMessage(MsgPlaeneRefresh, 0, 0);
}

void tstundenplan::LockDay()
{
    tdaten2* plan = GetPlanData();
    // The day is taken from the selected slot, so one must be selected.
    if (!plan || !hasValidEntity() || !inPlan(*plan, tsakt))
        return;
    LockDayOfSlot(*plan, art(), KLR(), tsakt);
    UpdateView(refresh::AllButFonts);
    BroadcastFormMessage(MsgPlaeneRefresh, 0, 0);
}

void tstundenplan::FixLessons(int what)
{
    tdaten2* plan = GetPlanData();
    // The last condition does the work: when it returns false, nothing is refreshed or broadcast.
    if (!plan || !hasValidEntity() || !korva::FixLessons(*plan, art(), KLR(), tsakt, what))
        return;
    UpdateView(refresh::AllButFonts);
    BroadcastFormMessage(MsgPlaeneRefresh, 0, 0);
}

void tstundenplan::UnfixLessons(int what)
{
    tdaten2* plan = GetPlanData();
    if (!plan)
        return;
    // Only the value 3 may run without a valid entity in the grid; the others need one.
    if (what != 3 && !hasValidEntity())
        return;
    if (!korva::UnfixLessons(*plan, art(), KLR(), tsakt, what))
        return;
    UpdateView(refresh::AllButFonts);
    BroadcastFormMessage(MsgPlaeneRefresh, 0, 0);
}

// --- switching the entity ---

void tstundenplan::ShowOtherEntity(int number)
{
    tdaten2* plan = GetPlanData();
    if (!plan)
        return;
    // Number 0 asks the user, with the current entity preset. Cancelling brings back 0, and the
    // grid then stays exactly as it was, not even activated.
    if (number == 0) {
        std::uint16_t chosen = KLR();
        number = SelectOneEntity(*plan, art(), chosen) ? chosen : 0;
    }
    if (number == 0)
        return;
    SetActive(true);
    SetKLR(number);
    // tsakt survives the change of entity, so the same slot is now looked up in the new plan.
    selectEntryAt(tsakt);
    Repaint();
    UpdateInputSelection(*plan, selectionKind(), KLR(), tsakt);
    setFocus();
}

void tstundenplan::ShowNextEntity(int number)
{
    const tdaten2* plan = GetPlanData();
    if (!plan)
        return;
    int next = number;
    if (next == 0) {
        if (art() == plankind::Class) {
            next = static_cast<int>(NextMainClass(*plan, KLR()));
        } else {
            const int count = CountEntitiesOfKind(*plan, art());
            // Wraps round at the end: with 12 teachers, number 5 leads to 6 and 12 leads to 12 %
            // 12 + 1 = 1. Without entities the result is 0, and the remainder by zero is avoided.
            next = count > 0 ? KLR() % count + 1 : 0;
        }
    }
    SetKLR(next);
    selectEntryAt(tsakt);
    // Only stepping takes the keyboard focus. A number given by the caller leaves it where it is.
    if (number == 0)
        setFocus();
}

void tstundenplan::ShowPreviousEntity()
{
    const tdaten2* plan = GetPlanData();
    if (!plan)
        return;
    // Outside class grids, stepping back stops at 1 instead of wrapping round as stepping forward
    // does.
    const int previous = art() == plankind::Class ? static_cast<int>(PrevMainClass(*plan, KLR())) : std::max(1, KLR() - 1);
    SetKLR(previous);
    selectEntryAt(tsakt);
    setFocus();
}

// --- chains of moves ---

void tstundenplan::MarkSwapChain(const ShownMoveChain& chain, std::int32_t unit, int slot)
{
    const tdaten2* plan = GetPlanData();
    if (!plan || !isClassOrTeacherGrid() || !hasValidEntity())
        return;
    const bool classGrid = art() == plankind::Class;
    // True if the shown class or teacher takes part in the coupling of unit u. Number 0 and below
    // are ruled out first because u is turned into an unsigned index.
    auto ringHasShown = [&](int u) {
        return u > 0 && (classGrid ? DoesRingContainClass(*plan, KLR(), static_cast<std::size_t>(u))
                                   : DoesRingContainTeacher(*plan, KLR(), static_cast<std::size_t>(u)));
    };
    // A class grid needs a slot above 0 to move the selection. A teacher grid also accepts slot 0,
    // which selects the unit with no slot selected.
    if ((unit > 0 && slot > 0 && ringHasShown(unit)) || (!classGrid && ringHasShown(unit))) {
        tsakt = static_cast<std::uint8_t>(slot);
        UpdateView(refresh::TextColors | refresh::Backgrounds);
        Setvakt(unit);
        ApplyColors(refresh::Frames);
    }
    // The counts come with the chain, so they are capped at the size of its step array before
    // being used as indices.
    const int sources = std::min<int>(chain.sourceCount, static_cast<int>(chain.steps.size()));
    const int targets = std::min<int>(chain.targetCount, static_cast<int>(chain.steps.size()));
    for (int i = 0; i < sources; ++i) {
        const ShownMoveChain::Step& step = chain.steps[static_cast<std::size_t>(i)];
        // In a teacher grid an empty start slot gets a sign as its text, since there would be
        // nothing for the text colour to show on.
        if (!classGrid)
            for (int from : {step.from, step.from2})
                if (from > 0 && GetEntityEntryAtSlot(*plan, static_cast<std::size_t>(from), 2, KLR()) == 0)
                    SetSlotText(from, " <-> ");
        if (ringHasShown(step.unit))
            for (int from : {step.from, step.from2})
                if (from > 0)
                    SetSlotTextColor(from, programState().Colors.vcStart);
    }
    // Has to follow the loop over the starts: a target whose text already has the start colour is
    // both at once. It then gets the start colour as background and the target colour as text, so
    // that both remain visible.
    for (int i = 0; i < targets; ++i) {
        const ShownMoveChain::Step& step = chain.steps[static_cast<std::size_t>(i)];
        for (int to : {step.to, step.to2}) {
            if (to <= 0)
                continue;
            if (!classGrid && GetSlotTextColor(to) == programState().Colors.vcStart)
                SetSlotBackground(to, programState().Colors.vcStart);
            SetSlotTextColor(to, programState().Colors.vcZiel);
        }
    }
    Repaint();
    // Without the arrow setting, the coloured slots are the whole display. The arrows are drawn
    // only after the repaint.
    if (!programState().Settings.VerschPfeile)
        return;
    for (int i = 0; i < sources; ++i) {
        const ShownMoveChain::Step& step = chain.steps[static_cast<std::size_t>(i)];
        DrawArrow(step.from, step.to, 1, 0, 1, programState().Colors.vcPfeil);
        // A second arrow is drawn only if the second pair has both ends, as one of them may be 0.
        if (step.from2 > 0 && step.to2 > 0)
            DrawArrow(step.from2, step.to2, 1, 0, 1, programState().Colors.vcPfeil);
    }
    if (!classGrid)
        for (int i = 0; i < targets; ++i) {
            const ShownMoveChain::Step& step = chain.steps[static_cast<std::size_t>(i)];
            DrawArrow(step.from, step.to, 1, 0, 1, programState().Colors.vcPfeil);
        }
    viewport()->update();
}

void tstundenplan::SetCursorNow(int cursor)
{
    if (cursor == kCursorDefault)
        viewport()->unsetCursor();
    else
        viewport()->setCursor(PlanCursor(cursor));
    // Moving the mouse to where it is makes the new cursor show at once.
    QCursor::setPos(QCursor::pos());
}

// --- overrides of the week plan ---

void tstundenplan::ApplyColors(std::uint32_t flags)
{
    // The marks are emptied before the base class recolours. Without this flag they outlive a
    // refresh, and ApplyStandardColors can paint them again.
    if (flags & refresh::PossibilityMarks)
        ClearSlotMarks();
    teinfachplan3::ApplyColors(flags);
}

void tstundenplan::ApplyStandardColors(std::uint32_t flags)
{
    ApplyColors(flags);
    const tdaten2* plan = GetPlanData();
    if (!plan || !hasValidEntity())
        return;
    const bool teacherGrid = art() == plankind::Teacher;
    for (int s = 1; s <= plan->SlotZahl; ++s) {
        const GridCell cell = CellOfSlot(s);
        if (!cell.col)
            continue;
        // An entry above the number of units is treated as empty, which keeps the lookup of the
        // unit below within range.
        int e = Entry(cell.col, cell.row).entry;
        if (e > plan->EinheitenZahl)
            e = 0;
        if (e > 0 && isClassOrTeacherGrid()) {
            const TEinheit& unit = *plan->unit(static_cast<std::size_t>(e));
            // The colours are set in rising priority, each replacing the one before: a fixed
            // lesson shows as fixed even if it is also selected or coupled with the selected one.
            if (unit.Flags & 0x80)
                SetSlotTextColor(s, programState().Colors.pcPseudo);
            const int selected = Getvakt();
            if (!viewServices().ZielstundenModus && selected > 0 &&
                (e == selected || AreInSameCoupling(*plan, static_cast<std::size_t>(e), static_cast<std::size_t>(selected))))
                SetSlotTextColor(s, programState().Colors.pcAktV);
            if (IsUnitFixedAtSlot(*plan, static_cast<std::size_t>(e), static_cast<std::size_t>(s)))
                SetSlotTextColor(s, programState().Colors.pcFix);
        }
        // A gap is either already entered as GapEntry by GetCellText or still found as an empty
        // slot, so both forms are tested.
        if (e <= 0 && teacherGrid && programState().Settings.MitLueckenmarkierung &&
            (e == GapEntry || IsTeacherGapAtSlot(*plan, KLR(), static_cast<std::size_t>(s))))
            SetSlotTextColor(s, programState().Colors.pcLuecken);
        // Placed after the gap colour on purpose of order: with the pool active, an entry of 0
        // shows the pool's number colour even if it is a gap.
        if (e == 0 && programState().PoolAktiv && isClassOrTeacherGrid())
            SetSlotTextColor(s, programState().Colors.PoolMglNr);
        if (e > 0 && programState().PoolAktiv && viewServices().pool && isClassOrTeacherGrid()) {
            const int mark = viewServices().pool->GetLastStepMark(e, s);
            if (mark == 1)
                SetSlotBackground(s, programState().Colors.PoolAktuell);
            else if (mark == 2)
                SetSlotBackground(s, programState().Colors.PoolZwang);
        }
    }
    // Marks that a refresh of the backgrounds did not clear stay visible.
    if ((flags & refresh::Backgrounds) && !(flags & refresh::PossibilityMarks))
        PaintSlotMarks();
    // Framed last, so that neither the standard colours nor the marks cover the selection.
    if (viewServices().inputPlan == this && m_interaction && !viewServices().ZielstundenModus)
        frameSelectedSlot();
}

std::string tstundenplan::GetCellText(int col, int row)
{
    const tdaten2* plan = PlanOfColumn(col);
    const int slot = SlotOfCell(col, row);
    // Asking for the text can change the grid: an empty slot found to be a gap is stored as
    // GapEntry, and the base class then returns the name of that special hour. This must therefore
    // come before the base call.
    if (plan && slot != 0 && art() == plankind::Teacher && programState().Settings.MitLueckenmarkierung &&
        Entry(col, row).entry == 0 && Entry(col, row).kind == 2 &&
        IsTeacherGapAtSlot(*plan, KLR(), static_cast<std::size_t>(slot)))
        SetSlotEntry(slot, 2, GapEntry);
    std::string text = teinfachplan3::GetCellText(col, row);
    // Read again, because the entry may just have become GapEntry. For the pool a gap is as free
    // as an empty slot, so its possibilities replace the text in both cases.
    const int entry = Entry(col, row).entry;
    if (plan && slot != 0 && programState().PoolAktiv && viewServices().pool && (entry == 0 || entry == GapEntry)) {
        if (art() == plankind::Class)
            text = viewServices().pool->FormatSlotPossibilityCount(*plan, KLR(), slot);
        else if (art() == plankind::Teacher && viewServices().HauptplanKlasse != 0)
            text = viewServices().pool->ListPossibleSubjectsAtSlot(*plan, viewServices().HauptplanKlasse, KLR(), slot);
    }
    return text;
}

void tstundenplan::UpdateView(std::uint32_t flags)
{
    teinfachplan3::UpdateView(flags);
    // The input window is kept in step only by the active grid; the signal goes out for inactive
    // ones too.
    if (tdaten2* plan = GetPlanData(); plan && m_active && isClassOrTeacherGrid())
        UpdateInputSelection(*plan, art() + 5, KLR(), tsakt);
    emit viewUpdated(flags);
}

void tstundenplan::DrawCell(QPainter& painter, int col, int row, const GridRect& rect)
{
    // The cell is painted first, as the overlap marks go on top of it.
    teinfachplan3::DrawCell(painter, col, row, rect);
    const tdaten2* plan = PlanOfColumn(col);
    if (programState().ProgrammArt != 1 || !plan || !plan->ZeitrasterAktiv || !plan->timeGrid(0) || col < 1 || row < 1)
        return;
    if (const int slot = SlotOfCell(col, row); slot != 0 && !IsSpacerRow(row))
        DrawTimeOverlapMarks(*plan, painter, rect, slot, art(), KLR(), 3);
}

// --- mouse and keys ---

void tstundenplan::mousePressEvent(QMouseEvent* event)
{
    tdaten2* plan = GetPlanData();
    if (m_interaction && plan && event->button() == Qt::LeftButton) {
        const QPoint pos = event->position().toPoint();
        int col = 0, row = 0;
        const bool onCell = MouseToCell(pos.x(), pos.y(), col, row);
        const int slot = onCell && col >= 1 && row >= 1 ? SlotOfCell(col, row) : 0;
        if (slot != 0) {
            m_pressedCol = col;
            m_pressedRow = row;
            m_pressedSlot = static_cast<std::uint8_t>(slot);
            m_pressed = true;
            // A new press also ends a drag state left over from an earlier press that never became
            // a real drag.
            m_dragging = false;
            tsakt = static_cast<std::uint8_t>(slot);
            selectEntryAt(slot);
        } else {
            // A press off the slots keeps the previous selection; only the remembered pressed slot
            // is dropped.
            m_pressedSlot = 0;
        }
        if (onCell && col == 0 && row == 0)
            emit cornerPressed(event->globalPosition().toPoint());
    }
    // Called last, so slot and entry are already selected when the base class handles the press.
    teinfachplan3::mousePressEvent(event);
}

void tstundenplan::mouseMoveEvent(QMouseEvent* event)
{
    teinfachplan3::mouseMoveEvent(event);
    tdaten2* plan = GetPlanData();
    // m_dragging keeps a single press from starting more than one drag, and room grids start none.
    if (!plan || !(event->buttons() & Qt::LeftButton) || !m_pressed || m_dragging || !isClassOrTeacherGrid())
        return;
    const QPoint pos = event->position().toPoint();
    int col = 0, row = 0;
    // The drag begins only when the mouse leaves the pressed cell, so small movements still count
    // as a click.
    if (MouseToCell(pos.x(), pos.y(), col, row) && col == m_pressedCol && row == m_pressedRow)
        return;
    // Set before the early returns below: if the slot is empty or the lesson fixed, the remaining
    // moves of this press are ignored and the message does not repeat.
    m_dragging = true;
    viewServices().AnalyseModus = false;
    // In this mode the drag picks a target slot and carries no lesson, so source and drag mode are
    // left alone.
    if (viewServices().ZielstundenModus) {
        ApplyColors(refresh::Frames);
        SetSlotFrame(m_pressedSlot, programState().Colors.vcStart, 3);
        Repaint();
        setHint("Zielstunde festlegen  Start=" + FormatSlotLabel(*plan, m_pressedSlot), true);
        startDrag(kCursorTargetSlot);
        return;
    }
    const int selected = Getvakt();
    if (selected == 0)
        return;
    if (selected > 0 && IsUnitFixedAtSlot(*plan, static_cast<std::size_t>(selected), tsakt)) {
        ShowPlainMessage("Die Stunde ist fixiert");
        return;
    }
    m_source = selected;
    m_sourceText = FormatUnitText(*plan, selected);
    // A unit gets the kind of its grid, a special hour a number of its own: with art 2 that is 7
    // for a unit and 28 for a special hour.
    m_sourceKind = static_cast<std::uint8_t>(selected < 1 ? art() * 10 + 8 : art() + 5);
    ApplyColors(refresh::Frames);
    SetSlotFrame(m_pressedSlot, programState().Colors.vcStart, 3);
    Repaint();
    const Qt::KeyboardModifiers keys = event->modifiers();
    // 1 copies and 2 moves. This value sets the default action of the drag; dropEvent reads the
    // keys again, so the state at the drop decides.
    m_dragMode = (keys & Qt::ControlModifier) && !(keys & Qt::AltModifier) ? 1 : 2;
    startDrag(kCursorMoveLesson);
}

Qt::DropAction tstundenplan::RunDrag(QDrag& drag, Qt::DropAction defaultAction)
{
    return drag.exec(Qt::CopyAction | Qt::MoveAction, defaultAction);
}

void tstundenplan::startDrag(int cursor)
{
    auto* drag = new QDrag(this);
    drag->setMimeData(MakePlanDragData(this, PlanDragSourceKind::PlanGrid));
    drag->setDragCursor(PlanCursorPixmap(cursor, false), Qt::MoveAction);
    drag->setDragCursor(PlanCursorPixmap(cursor, true), Qt::CopyAction);
    // Blocks until the drag is over, so a drop on this grid has been handled completely, with
    // m_dragMode back at 0, before the next line runs.
    RunDrag(*drag, m_dragMode == 1 ? Qt::CopyAction : Qt::MoveAction);
    drag->deleteLater();
    // The press ends with the drag, so its state is cleared here and not left to
    // mouseReleaseEvent.
    m_dragging = false;
    m_pressed = false;
    setHint({}, false);
    setFocus();
    emit dragFinished();
}

void tstundenplan::mouseReleaseEvent(QMouseEvent* event)
{
    tdaten2* plan = GetPlanData();
    if (m_interaction && plan && !m_dragging) {
        const QPoint pos = event->position().toPoint();
        int col = 0, row = 0;
        const int slot = MouseToCell(pos.x(), pos.y(), col, row) && col >= 1 && row >= 1 ? SlotOfCell(col, row) : 0;
        if (slot != 0) {
            m_releasedCol = col;
            m_releasedRow = row;
            m_releasedSlot = static_cast<std::uint8_t>(slot);
            if (viewServices().ZielstundenModus) {
                SetSlotFrame(slot, programState().Colors.vcZiel, 3);
                Repaint();
            } else if (m_active) {
                viewport()->unsetCursor();
            }
        }
    }
    teinfachplan3::mouseReleaseEvent(event);
    if (!m_dragging) {
        m_pressed = false;
        // Hides the hint but keeps its text. In input mode it stays, as it tells the user what to
        // do next.
        if (!programState().EingabeModus)
            setHint(m_hint, false);
    }
}

void tstundenplan::Click()
{
    tdaten2* plan = GetPlanData();
    // True without a mouse press, or if the current cell is still the one that was pressed.
    const bool pressedHere = !m_pressed || (Col() == m_pressedCol && Row() == m_pressedRow);
    if (!m_interaction || !plan || !hasValidEntity() || m_dragging || !pressedHere) {
        teinfachplan3::Click();
        return;
    }
    if (const int slot = SlotOfCell(Col(), Row()); slot != 0) {
        tsakt = static_cast<std::uint8_t>(slot);
        selectEntryAt(slot);
    }
    teinfachplan3::Click();
    // The first click makes this grid the input plan, which also resets the source, so it has to
    // happen before the marks below are computed from m_source.
    if (!m_active) {
        SetActive(true);
        UpdateInputSelection(*plan, selectionKind(), KLR(), tsakt);
    }
    if (PlanTyp().contains(TPlanTypen::PlStandard)) {
        ApplyStandardColors(refresh::Everything);
        // Input mode marks the slots for the source about to be placed; otherwise the marks are
        // for the entry just clicked.
        if (programState().EingabeModus) {
            if (art() == plankind::Room && tsakt != 0) {
                UpdateInputSelection(*plan, 3, KLR(), tsakt);
                MarkOccupiedSlots(m_sourceKind == sourcekind::Teacher && m_source > 0 ? m_source : 0, 0);
            } else if (isClassOrTeacherGrid()) {
                BestimmeMoegl(programState().SetzTests, m_source);
            }
        } else if (isClassOrTeacherGrid()) {
            BestimmeMoegl(programState().SetzTests, Getvakt());
        }
    }
    Repaint();
}

void tstundenplan::DblClick()
{
    tdaten2* plan = GetPlanData();
    if (!m_interaction || !plan || !hasValidEntity()) {
        teinfachplan3::DblClick();
        return;
    }
    teinfachplan3::DblClick();
    if (placementServices().StapelAktiv) {
        ShowPlainMessage("Vor dem Aktivieren der Eingabe muss \rzun\xE4" "chst der Stapel geschlossen werden.");
    } else if (!programState().EingabeModus && !programState().PoolAktiv && !PlanTyp().contains(TPlanTypen::pltemp)) {
        OpenInputSelection(window(), *plan, art(), mapToGlobal(QPoint(0, height())).y(), tsakt, KLR());
    }
    m_pressedCol = m_pressedRow = 0;
    m_pressedSlot = 0;
    if (tsakt != 0)
        emit slotDoubleClicked(tsakt);
}

void tstundenplan::keyReleaseEvent(QKeyEvent* event)
{
    teinfachplan3::keyReleaseEvent(event);
    // Works only with Shift held, and without a question. Auto-repeat is ignored, so holding the
    // key down acts once.
    if (!(event->modifiers() & Qt::ShiftModifier) || event->isAutoRepeat())
        return;
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Delete)
        DeleteSelectedLesson(true);
    else if (event->key() == Qt::Key_Insert)
        BlockSelectedSlot(true);
}

// --- drops ---

void tstundenplan::dragEnterEvent(QDragEnterEvent* event)
{
    // Foreign drags are turned away on entry, which is why dragMoveEvent can accept without
    // looking at the data again.
    if (ReadPlanDragData(event->mimeData(), event->source()).kind != PlanDragSourceKind::None)
        event->acceptProposedAction();
    else
        event->ignore();
}

void tstundenplan::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
    emit dragMovedOver(event->position().toPoint());
}

void tstundenplan::dropEvent(QDropEvent* event)
{
    const PlanDragSource source = ReadPlanDragData(event->mimeData(), event->source());
    // Ctrl without Alt at the moment of the drop copies a lesson of this grid; anything else moves.
    if (source.isFrom(this)) {
        const Qt::KeyboardModifiers keys = event->modifiers();
        m_dragMode = (keys & Qt::ControlModifier) && !(keys & Qt::AltModifier) ? 1 : 2;
    }
    // Taken before the drop is carried out, because dropWithinGrid sets m_dragMode back to 0 and a
    // copy would then be reported as a move.
    const Qt::DropAction action = m_dragMode == 1 ? Qt::CopyAction : Qt::MoveAction;
    const QPoint pos = event->position().toPoint();
    DropOnPlan(source, pos.x(), pos.y());
    event->setDropAction(action);
    event->accept();
    emit planDropped();
}

} // namespace korva
