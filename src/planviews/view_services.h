#pragma once
// What the selection window, the entity lists and the info window need from subsystems that
// sit above the plan views: the active plan grid, the slot test, an open unit pool, the
// monthly statistics and day range of the substitution side, the main plan window's bottom
// edge and protocol printing. Those subsystems install them when they start; until then the
// views behave as if the service had nothing to offer (no grid, no pool, no table). Beside them
// the views' own state that their windows share: the main plan window's class and teacher, the
// target-slot mode, the stack source, the analysis mode, the open input window and the
// manual's address.

#include "plandata/auswahlmenge.h"
#include "planviews/plan_grid_pool.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace korva {

struct tdaten2;
class TKLR_ein;

// The slot test of lesson placement: the set of problems placing the unit at the slot would
// cause (0 none, -1 for unit below 1 or slot 0). Unset means no unit can be placed.
using SlotTestFunction = std::function<std::int64_t(const tdaten2& plan, int complete, std::uint32_t tests,
                                                    int unit, int slot)>;

// The months of the extra-work statistics (kind 220 of the selection grid): how many, and the
// text of month n. Unset = there is no statistics table.
struct MonthTable {
    int count = 0; // at most 20
    std::function<std::string(int month)> text;
};

// The day range of the day sets that the school-year data keeps (letter code "V").
struct DayRange {
    std::chrono::sys_days first;
    std::chrono::sys_days last;
};

// Prints text lines as a protocol; unset while no printing is available.
using ProtocolPrinter = std::function<void(const std::vector<std::string>& lines)>;

// Opens the room window for a lesson (unit above 0, or the teacher's special hour below 0) at
// its slot, modally; unset while no room window is available.
using RoomWindowOpener =
    std::function<void(QWidget* owner, tdaten2& plan, std::int32_t unit, std::size_t teacher, std::size_t slot)>;

// Chooses lesson units through the unit filter dialog, which starts from the three filter sets
// and writes them back with the units on OK; false when cancelled. Unset while the program has
// no such dialog.
using LessonUnitChooser = std::function<bool(tdaten2& plan, TAuswahlMenge& units, TAuswahlMenge& classes,
                                             TAuswahlMenge& teachers, TAuswahlMenge& subjects)>;

// Opens the time-wish editor on the entity (kind 1 classes ... 5 lesson units), modally; unset
// while the program has no such window.
using TimeWishOpener = std::function<void(QWidget* owner, tdaten2& plan, int kind, int index)>;

// Opens the time setting of a lesson unit (or, with `subject`, of a subject) on the unit's index
// card, modally; true after OK. Unset while the program has no such window.
using TimeSettingOpener = std::function<bool(QWidget* owner, tdaten2& plan, std::size_t number, bool subject)>;

// Opens the base-data editor modally on the plan in a start mode with its start object (a unit
// or a teacher); unset while no editor is available.
using BaseDataEditorOpener = std::function<void(QWidget* owner, tdaten2& plan, int mode, int index)>;

// Opens the plan table (kind 1..6) for a class, a teacher and a room set on the plan; modal
// tables block the other windows until they close. Unset while the program has no plan table.
using PlanTableOpener = std::function<void(QWidget* owner, tdaten2& plan, int kind, const TAuswahlMenge& classes,
                                           const TAuswahlMenge& teachers, const TAuswahlMenge& rooms, bool modal)>;

// Opens the coupling assistant on the plan (mode 0 new coupling, 1 split, 2 edit; unit 0 lets it
// ask) modally: 1 after a take-over with OK, 7 otherwise, 0 when it did not open. Unset while the
// program has no assistant.
using CouplingAssistantOpener = std::function<int(QWidget* owner, tdaten2& plan, int mode, std::size_t unit)>;

// Everything the plan views reach in higher layers, in one object: installed by those layers
// when they start, put back whole by ResetViewServices().
struct ViewServices {
    // The active interactive plan grid; set by that grid when the user clicks it, cleared when
    // it goes. The input selection window opens only while there is one.
    QWidget* inputPlan = nullptr;
    SlotTestFunction slotTest;
    // The open unit pool; nullptr while the automatic placement has none.
    PlanGridPool* pool = nullptr;
    std::optional<MonthTable> monthTable;
    std::optional<DayRange> dayRange;
    // The first row below the main plan window's frame; 0 while there is none.
    int mainPlanWindowBottom = 0;
    ProtocolPrinter printProtocol;
    RoomWindowOpener roomWindow;
    BaseDataEditorOpener baseDataEditor;
    LessonUnitChooser chooseUnits;
    TimeWishOpener timeWishes;
    TimeSettingOpener timeSetting;
    PlanTableOpener planTable;
    CouplingAssistantOpener couplingAssistant;

    // The class and the teacher last shown in the main plan window's grids.
    std::uint16_t HauptplanKlasse = 0;
    std::uint16_t HauptplanLehrer = 0;
    // Set by the move-chain search while the user picks a start and a target slot in the grids.
    bool ZielstundenModus = false;
    // The current placing source was taken from the lesson stack (whether the stack is open is
    // placement's `StapelAktiv`).
    bool StapelQuelle = false;
    // The main plan window's drag panel shows a placing source.
    bool VPanelAktiv = false;
    // The main plan window's analysis mode; a drag that starts switches it off.
    bool AnalyseModus = false;
    // The open input window beside the active plan grid; valid only while EingabeModus is set.
    TKLR_ein* Eingabefenster = nullptr;
    // Setting "Handbuchadresse" of section "Parameter" (Windows-1252); empty = the default, the
    // folder of the program, below which the manual lies in "handbuch/".
    std::string HandbuchAdresse;
};

ViewServices& viewServices();

// Every service and value back to its start value (for tests).
void ResetViewServices();

} // namespace korva
