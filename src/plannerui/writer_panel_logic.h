#pragma once
// What the planner panel ("Planeditor") decides: the lesson units it lists for one class or
// teacher at one slot, what a changed row differs in, running the entry row (finding or creating
// the unit and placing it), and the choices offered when the slot is already taken: coupling the
// entry to the lesson there (wholly, or for chosen hours by splitting the lesson's ring with
// extra subjects), replacing the lesson, deleting a unit, taking it out of the slot or applying
// one changed value. Plain code: questions and messages go through the dialog service, and the
// window only shows what these functions return.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

namespace writer_panel {

// Plan kinds the panel works in.
inline constexpr int kClassPlan = 1;
inline constexpr int kTeacherPlan = 2;
// At most this many units are listed below the entry row.
inline constexpr std::size_t kMaxListedUnits = 99;

// The host's cell the panel stands at.
struct PanelCell {
    int kind = kClassPlan;
    std::size_t entity = 0;
    std::size_t slot = 0;
};

// The values of one grid row: class, teacher, subject, room, weekly hours and pseudo mark.
struct RowValues {
    std::size_t klasse = 0;
    std::size_t teacher = 0;
    std::size_t subject = 0;
    std::size_t room = 0;
    int hours = 0;
    bool pseudo = false;
};

// Change bits of a listed row against its unit.
inline constexpr int kChangedClass = 1;
inline constexpr int kChangedTeacher = 2;
inline constexpr int kChangedSubject = 4;
inline constexpr int kChangedRoom = 8;
inline constexpr int kChangedHours = 16;
inline constexpr int kChangedPseudo = 32;

// The entity's entry at the slot: the class's entry, or the teacher's lesson.
int CurrentEntry(const tdaten2& plan, const PanelCell& cell);
// The units listed for the cell: the current entry's ring units of the entity, in ring order
// from the entry, and in a class plan also the pseudo units of the class that teachers hold
// there outside that coupling.
std::vector<std::size_t> ListedUnits(const tdaten2& plan, const PanelCell& cell);
// A listed unit's row: its class, teacher, subject, its teacher's first room at the slot,
// weekly hours and pseudo mark; `roomCount` the rooms the teacher holds there.
RowValues UnitRow(const tdaten2& plan, std::size_t unit, std::size_t slot, int* roomCount = nullptr);
// Which values of the row differ from its unit (the bits above).
int RowChanges(const tdaten2& plan, std::size_t unit, std::size_t slot, const RowValues& row);
// The caption of the panel: the slot's short label, two blanks and the entity's short name.
std::string PanelCaption(const tdaten2& plan, const PanelCell& cell);

// Appends a unit for the entry (weekly and counted hours = hours, double-period defaults, the
// subject's room group, pseudo when asked); false when the unit table is full.
bool CreatePanelUnit(tdaten2& plan, std::size_t teacher, std::size_t klasse, bool pseudo, int hours,
                     std::size_t subject);
// Places the unit at the cell as one undo action (placement/panel_commands). False when the
// placement is refused.
bool PlaceUnitFromPanel(tdaten2& plan, const PanelCell& cell, std::size_t unit);

// What running the entry row led to.
enum class EntryOutcome {
    Stopped,          // nothing done (a message said why)
    Placed,           // the plan changed
    NotPlaced,        // a created unit stays unplaced, or the placement was refused
    ChoicesNewUnit,   // the slot is taken and the entry's unit does not exist: choice mode 1
    ChoicesOldUnit,   // the slot is taken and the entry's unit exists: choice mode 2
};
struct EntryResult {
    EntryOutcome outcome = EntryOutcome::Stopped;
    std::size_t unit = 0;  // the entry's unit (0 when none exists)
    bool reorder = false;  // the units must be reordered by coupling before the refresh
};
// A new unit against a teacher's ban is created only when the user confirms it (while the panel's
// wish check is on).
EntryResult ExecuteEntry(tdaten2& plan, const PanelCell& cell, const RowValues& entry);

// Choice modes.
inline constexpr int kChoiceNewUnit = 1;
inline constexpr int kChoiceOldUnit = 2;
inline constexpr int kChoiceListedUnit = 3;
inline constexpr int kChoiceChangedUnit = 4;

// The caption of the choice group and its items for the mode; `unit` is the listed row's unit
// (modes 3, 4) or the entry's unit (mode 2); mode 1 names the entry's class, teacher, subject.
std::string ChoiceCaption(const tdaten2& plan, int mode, std::size_t unit, const RowValues& entry);
std::vector<std::string> ChoiceItems(const tdaten2& plan, int mode, std::size_t unit, std::size_t slot);
// The slots at which the unit is placed, in slot order (the items of the hour list).
std::vector<std::size_t> PlacedSlots(const tdaten2& plan, std::size_t unit);

struct ChoiceRequest {
    int mode = 0;
    int item = -1;                 // -1: none selected
    RowValues entry;               // the entry row
    std::size_t rowUnit = 0;       // modes 3, 4: the unit of the clicked row
    RowValues row;                 // mode 4: the values of the clicked row
    std::vector<bool> ticked;      // item 1 of modes 1, 2: the hour list, one flag per placed slot
};
struct ChoiceResult {
    bool stopped = false;   // the action stopped early: the plan is unchanged, the choices stay open
    bool reorder = false;
};
ChoiceResult ExecuteChoice(tdaten2& plan, const PanelCell& cell, const ChoiceRequest& request);

// Couples the entry (its unit e, created when 0) to the lesson t completely.
bool CoupleEntryToUnit(tdaten2& plan, const RowValues& entry, std::size_t t, std::size_t e);
// Keeps with t's ring only the slots not in `moved`, moves those to a copy of the ring made with
// extra subjects, and couples the entry to t. A failure is rolled back whole.
bool SplitAndCouple(tdaten2& plan, const RowValues& entry, std::size_t t, const std::vector<std::size_t>& moved,
                    std::size_t e);
// The extra subject that stands for subject f in t's ring: an existing one nobody of the ring
// uses yet, else a new one; 0 when every name is taken or the subject table is full.
std::size_t FindOrCreateExtraSubject(tdaten2& plan, std::size_t f, std::size_t t);
// Sets the weekly hours of the unit and its ring; false (and a beep) for 0 or more hours than
// the week has slots.
bool SetRingUnitHours(tdaten2& plan, std::size_t unit, int hours);
// Takes the unit out of its coupling and its slots and deletes it.
void DeleteUnit(tdaten2& plan, std::size_t unit);
// Applies one changed value of the row (a room change may come with it).
void ApplyRowChanges(tdaten2& plan, std::size_t unit, std::size_t slot, const RowValues& row);

// After a change of the plan: reorders the units when asked, then tells every window.
void NotifyChange(tdaten2& plan, bool reorder);

} // namespace writer_panel
} // namespace korva
