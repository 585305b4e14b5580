#pragma once
// What the time-wish editor shows and does: the week grid of one class, teacher, room, subject
// or lesson unit with its wishes (as the plan file keeps them, -3..12) and locks, the value a
// click paints, the questions before a lock replaces a lesson or a wish replaces a lock, the
// transfer to other entities, the free days of a teacher and the single/double marks of a
// class. It changes the plan at once; there is no undo.

#include "plandata/auswahlmenge.h"
#include "plandata/time_wishes.h"
#include "plandata/tdaten2.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korva {

// What a cell of the grid looks like; colours as stored (blue-green-red order).
struct TimeWishCellLook {
    std::string text;
    bool noSlot = false;        // grey, no text
    bool windowColour = false;  // background = the window's colour
    std::uint32_t background = 0;
    std::uint32_t textColour = 0; // 0 = the window's text colour
    bool placedFrame = false;     // the entity has a lesson there
};

// The questions and messages the editor puts to the user.
struct TimeWishPrompts {
    std::function<bool(const std::string& question)> ask;
    std::function<void(const std::string& message)> tell;
};

class TimeWishEditorModel {
public:
    explicit TimeWishEditorModel(tdaten2& plan);

    tdaten2& plan() { return m_plan; }

    // Kind 1 classes, 2 teachers, 3 rooms, 4 subjects, 5 lesson units; the entity at `index`
    // (0 or an index that is not offered: the first) becomes current.
    void setKind(int kind, std::size_t index = 0);
    int kind() const { return m_kind; }
    // The entities the choice offers and their names, in the same order.
    const std::vector<std::size_t>& entities() const { return m_entities; }
    std::vector<std::string> entityNames() const;
    // For kind 5: offer exactly these units instead of every lead unit (one per coupling ring).
    void offerUnits(const TAuswahlMenge& units);
    // Every lead unit of a coupling, coupling by coupling.
    TAuswahlMenge CoupledLeadUnits() const;

    void setEntity(std::size_t index);
    std::size_t entity() const { return m_entity; }
    // The display buffer is read from the plan again.
    void reload();

    int tool() const { return m_tool; }
    void setTool(int value) { m_tool = value; }
    static std::string ToolText(int value);
    // Background of a value (-10 the lock); 0 keeps the window's colour.
    static void ColourOf(int value, TimeWishCellLook& look);

    // The displayed value at (day, period): the wish, or -10 when locked.
    int value(std::size_t day, std::size_t period) const;
    bool hasSlot(std::size_t day, std::size_t period) const;
    TimeWishCellLook look(std::size_t day, std::size_t period, bool showPlaced) const;
    // The entity has a lesson at the slot (never for subjects).
    bool isPlacedAt(std::size_t slot) const;

    // A click with the tool on the cell; true when the grid changed.
    bool click(std::size_t day, std::size_t period, const TimeWishPrompts& prompts);

    // "Dieses Raster löschen".
    void clearGrid();
    // "Löschen von Zeitwunschrastern": the chosen classes, teachers, rooms or subjects (kinds 1..4)
    // get wish 0 at every slot, locks stay; chosen units (kind 5) and their rings lose their table,
    // and a table no unit uses any more is deleted.
    void clearGridsOf(int kind, const TAuswahlMenge& chosen);
    // The question before that, naming the chosen ones; empty when none of them exists.
    std::string clearGridsQuestion(int kind, const TAuswahlMenge& chosen) const;
    // Copies the displayed grid into each target of the current kind 1..4; targets locked at a
    // slot, and slotSet where the source is locked, keep the target's value.
    void transferTo(const TAuswahlMenge& targets);
    std::string transferQuestion(const TAuswahlMenge& targets) const;
    std::string transferCaption() const;
    // Kind 5: the chosen units and their rings share the current unit's table; false when the
    // current unit has none.
    bool shareGridWith(const TAuswahlMenge& units);

    // Kind 5: the lead units outside the current unit's ring that use its table.
    std::vector<std::size_t> unitsSharingGrid() const;
    // Each unit of the set, with its ring, gets a copy of the current table of its own; the
    // group variant gives all of them one copy together ("Keine Einheit ausgewählt!" for none).
    // Both stop with a message when no table can be added, keeping the tables made so far.
    bool giveOwnGrids(const TAuswahlMenge& units, const TimeWishPrompts& prompts);
    bool groupIntoNewGrid(const TAuswahlMenge& units, const TimeWishPrompts& prompts);

    // Teachers: false (nothing changes) when the value lies outside 0..days.
    bool setFreeDays(int days);

    // Classes: the single/double code at the slot, the slotSet holding a code, and giving slotSet a code.
    std::uint32_t lessonForm(std::size_t day, std::size_t period) const;
    TSlotSet slotsWithLessonForm(std::uint32_t code) const;
    void setLessonForm(const TSlotSet& slotSet, std::uint32_t code);
    void copyLessonFormsTo(const TAuswahlMenge& classes);
    static std::string LessonFormText(std::uint32_t code);
    // Targets in green, mandatory marks in red.
    static std::uint32_t LessonFormColour(std::uint32_t code);

    // Closing: neutral tables are detached, unused ones deleted, the classes' lesson-form flags
    // worked out again.
    void finish();

private:
    std::size_t slotAt(std::size_t day, std::size_t period) const;
    bool lockSlot(std::size_t day, std::size_t period, std::size_t slot, const TimeWishPrompts& prompts);
    bool unlockSlot(std::size_t slot, const TimeWishPrompts& prompts);
    std::size_t kindCount() const;
    // A new table holding the current unit's values; 0 (with the message) when none can be added.
    std::size_t copyCurrentGrid(const TimeWishPrompts& prompts);

    tdaten2& m_plan;
    int m_kind = 1;
    std::size_t m_entity = 0;
    int m_tool = 0;
    std::vector<std::size_t> m_entities;
    DayPeriodGrid<int> m_buffer{};
};

} // namespace korva
