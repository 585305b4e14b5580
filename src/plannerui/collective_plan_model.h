#pragma once
// What the collective plan shows: the week plans of many classes, teachers and rooms side by
// side in one coloured grid, one line per plan and one cell per slot, with the settings it is
// shown with, the texts and colours of its cells and headers, the decoding of a cell back into
// plan, slot and entry, and the open units beside it. Plain C++ over the grid's cell model;
// the window draws the grid and hands its commands here.

#include "plandata/auswahlmenge.h"
#include "planviews/colour_grid_model.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;
class tnewinifile;

namespace collective {

inline constexpr const char* kSettingsSection = "Sammelplan";
inline constexpr const char* kPlacementSection = "Sammelplanform";

// Which kinds of plan are shown.
enum Auswahlart : int { KLR = 0, KlassenUndLehrer = 1, UnvollstaendigesDeputat = 2 };

// The section "Sammelplan" of the settings file. Read values are limited to the ranges of
// their controls; the selections stay in their text form until a plan decodes them.
struct CollectivePlanSettings {
    int Schriftgr = 8;       // 5..16
    int Zeilenhoehe = 18;    // 10..50
    int Spaltenbreite = 65;  // 20..200
    bool Auto_Breite = true;
    bool Gleiche_Breite = true;
    bool Auto_Hoehe = true;
    int Auswahlart = KlassenUndLehrer; // 0..2
    std::string Klassen;
    std::string Lehrer;
    std::string Raeume;
    int Farbmodus = 0;      // 0 "Keine", 1 "Text", 2 "Hintergrund"
    int Zeitmodus = 0;      // 0 "Tag", 1 "Vormittag", 2 "Nachmittag", 3 "Stunden"
    int Stundenzahl = 6;    // 2..24
    int Symbole = 2;        // display fields 0..3
    bool Pausenlinien = false;
    bool Mittagslinien = false;
    bool Vormittagslinien = false;
    int Ausrichtung = 0;    // 0 vertical, 1 horizontal
    int faerbungsvariante = 0; // 0 subject colour, 1 class-teacher lessons
    int Hervorhebungen = 1;    // bits 1, 2, 4, 8
    bool UeListe = true;
    int Klasse1 = 1;
    bool operator==(const CollectivePlanSettings&) const = default;
};

CollectivePlanSettings ReadCollectivePlanSettings(const tnewinifile& ini);
// Whether the settings hold a choice of classes, teachers or rooms, an empty one included; the
// window opens on every class where they hold none.
bool HoldsCollectivePlanChoice(const tnewinifile& ini);
void WriteCollectivePlanSettings(tnewinifile& ini, const CollectivePlanSettings& s);

// Cell values: a plan cell kind * 1,000,000 + entity * 1,000 + slot, a plan header the same
// without the slot, a slot header the slot, separators and the corner 0.
inline constexpr std::int32_t CellValue(int kind, int entity, int slot)
{
    return kind * 1000000 + entity * 1000 + slot;
}

// One grid cell as plan, slot and entry.
struct TCellRef {
    std::int32_t kind = 0;   // 1 class, 2 teacher, 3 room, 0 none
    std::int32_t entity = 0;
    std::int32_t slot = 0;
    std::int32_t entry = 0;  // unit > 0, special hour < -1, -1 locked, 0 empty; a room's first occupant teacher
    std::int32_t col = 0;
    std::int32_t row = 0;
    bool operator==(const TCellRef&) const = default;
};

// Flags of a plan cell.
namespace cellflag {
inline constexpr std::uint32_t Coupled = 1;
inline constexpr std::uint32_t Fixed = 2;
inline constexpr std::uint32_t Pseudo = 4;
inline constexpr std::uint32_t RoomShared = 8;
inline constexpr std::uint32_t ClassTeacher = 16;
} // namespace cellflag

struct CellContentResult {
    std::string text; // parts joined by 0xFE
    std::int32_t entry = 0;
    std::uint32_t flags = 0;
};

struct ShownPeriods {
    int first = 1;  // P1
    int last = 0;   // P2
    int slotCount = 0; // S: sizes the grid only
};

// An item of the open-units list: a unit (or, in a room's list, a teacher) with value > 0, or
// a special hour with value -(its number), shown in grey.
struct OpenUnitItem {
    std::string text;
    std::int32_t value = 0;
    Color textColor = syscolor::WindowText;
    Color background = KeepColor; // a unit that may go to the slot: its placement-scale colour
    bool operator==(const OpenUnitItem&) const = default;
};

class CollectivePlanModel {
public:
    // The cells go into `shownGrid` when given (the window's grid widget), else into a grid
    // of the model's own.
    explicit CollectivePlanModel(tdaten2& plan, ColourGridModel* shownGrid = nullptr);
    CollectivePlanModel(const CollectivePlanModel&) = delete;
    CollectivePlanModel& operator=(const CollectivePlanModel&) = delete;

    ColourGridModel& grid() { return m_grid; }
    const ColourGridModel& grid() const { return m_grid; }
    tdaten2& plan() { return *m_plan; }

    // Takes the settings' modes and sizes and decodes their selections against the plan; the
    // selections also become the saved ones.
    void ApplySettings(const CollectivePlanSettings& s);
    // The settings as they are now, selections in their text form.
    CollectivePlanSettings CurrentSettings() const;

    // Modes
    int auswahlart = KlassenUndLehrer;
    int farbmodus = 0;
    int ausrichtung = 0;
    int zeitmodus = 0;
    int faerbungsvariante = 0;
    int hervorhebungen = 1;
    int anzeigefelder = 2;
    int stundenzahl = 6;
    int schriftgr = 8;
    int zeilenhoehe = 18;
    int spaltenbreite = 65;
    bool autoBreite = true;
    bool gleicheBreite = true;
    bool autoHoehe = true;
    bool pausenlinien = false;
    bool mittagslinien = false;
    bool vormittagslinien = false;
    bool ueListe = true;
    bool rebuildSuppressed = false;
    // The slot tests of this window: those of placing by hand and a few more, taken at each
    // initialisation.
    std::uint32_t testFlags = 0;
    void TakeTestFlags();

    // Selections by kind 1..3
    TAuswahlMenge& selection(int kind);
    const TAuswahlMenge& selection(int kind) const;
    // Remembers the three selections and the kind of choice, so that the last choice can be
    // brought back; a second swap goes back again.
    void SaveSelection();
    void SwapWithSavedSelection();
    // Every teacher who teaches one of the selected classes; used by "Kl+Lk".
    void SelectTeachersOfSelectedClasses();
    // Fictitious teachers ("?" names) and those planned below their target hours.
    void SelectIncompleteTeachers();
    // The members of the chosen groups of a kind (1 classes, 2 teachers, 3 rooms) become that
    // kind's selection; false, and the selection unchanged, when they hold no entity.
    bool SelectGroupMembers(int kind, const TAuswahlMenge& groups);
    // The teachers of a subject become the teacher selection.
    void SelectTeachersOfSubject(int subject);
    // The rooms of the subject's subject-room group become the room selection; false, and
    // nothing changed, when the subject belongs to no such group.
    bool SelectRoomsOfSubject(int subject);
    // The classes and teachers of every unit of the chosen couplings; the rooms stay.
    void SelectCouplings(const TAuswahlMenge& couplings);
    // One class and every teacher who teaches it.
    void SelectClassWithTeachers(int klasse);

    ShownPeriods Periods() const;
    // Whether a kind of plan is shown in the current kind of choice.
    bool KindShown(int kind) const;

    // Refills the grid from the plan and the settings.
    void BuildGrid();

    // Column widths and row heights from the texts (measured by the grid's host) or from the
    // fixed sizes of the settings; nothing without a host to measure with.
    void AdjustSizes();
    // Thin black lines between periods, where a checked kind of line applies: a break of the
    // main time grid, a lunch period on either side, the end of the morning.
    void DrawPeriodLines(bool clearFirst);
    // Colours the current line, row and column or the lessons coupled with the clicked entry,
    // by the bits of `hervorhebungen`.
    void ApplyHighlights(int kind, int slot, std::int32_t entry);

    CellContentResult CellContent(int kind, int entity, int slot) const;
    std::string HeaderText(int kind, int entity) const;
    Color HeaderColor(int kind, int entity) const;
    // Text colour and background of a plan cell; KeepColor where the cell keeps its own.
    std::pair<Color, Color> CellTextColors(std::int32_t entry, std::uint32_t flags) const;

    TCellRef GetCellRef(int col, int row) const;
    // The slot of a grid line (column in the horizontal layout, row in the vertical); 0 for
    // a separator or the fixed line.
    int LineSlot(int line) const;
    // (kind, entity) of a plan line.
    std::pair<int, int> DecodeHeader(int line) const;
    // Column and row of a plan cell; false when the plan or slot is not shown.
    bool FindCell(int kind, int entity, int slot, int& col, int& row) const;

    // What the status panel says of a clicked cell; empty for an empty cell, which leaves the
    // panel as it was.
    std::string StatusText(const TCellRef& ref) const;
    // The hint of a cell, lines joined by CR; empty when there is nothing to say.
    std::string CellHint(const TCellRef& ref) const;
    // Each teacher of the unit's ring once: the unit text and, with a slot, the teacher's rooms.
    std::string DescribeCouplingEntries(int unit, int slot, const std::string& separator) const;
    // The teachers whose lesson at the slot is a pseudo unit of a ring holding the class.
    std::string DescribeParallelTeacherEntries(int klasse, int slot) const;
    // For a pseudo class: the teachers of its own lesson's ring, then those of every other
    // ring holding the class at the slot.
    std::string DescribePseudoClassEntries(int klasse, int slot) const;

    // The lessons still to place for a class or teacher, the teachers at the slot for a room,
    // then the special hours of the kind. With a slot, a unit that may go there is coloured by
    // how the move would change its teacher's plan.
    std::vector<OpenUnitItem> OpenUnits(int kind, int entity, int slot) const;
    // Placed and weekly hours of a lead unit.
    static bool HasOpenHours(const tdaten2& plan, std::size_t unit);
    // The hint of an open-units item of a class or teacher list (kind 1 or 2).
    std::string UnitListHint(int kind, std::int32_t value) const;

    // Re-reads the cells of the given slots in every shown plan, leaving the rest of the grid
    // as it is; after a change that touched only those slots this replaces a rebuild.
    void RefreshSlots(const std::vector<int>& slots);

    // Where the unit may go: every slot that the slot test allows gets, in the plans of the
    // unit's ring, the colour of how the move changes the teacher's plan and a red underline
    // sized by how many other open lessons compete for the slot. Modes 1 and 3 (from the grid)
    // leave out the rules that count over days or the week, modes 2 and 4 (from the list) test
    // everything. A pseudo unit only takes the marks away.
    void ShowPlacementPossibilities(int unit, int mode);
    // Tests the shown unit again after a change and touches only the cells whose mark changed;
    // the number of slots whose result changed.
    int RefreshPossibilities();
    void ClearPossibilities();
    int PossibilityUnit() const { return m_possUnit; }
    bool HasPossibilityMark(int col, int row) const;
    // 0..5: how many other open lessons of the unit's classes could go to the slot, in how
    // many teacher groups.
    int RateSlotDemand(int unit, int slot) const;

private:
    void applyCellLook(int col, int row, int kind, int entity, int slot);

    struct Possibility {
        bool allowed = false;
        Color background = KeepColor;
        int size = 0;
        bool operator==(const Possibility&) const = default;
    };
    Possibility testPossibility(int unit, int slot) const;
    void applyPossibility(int slot, const Possibility& was, const Possibility& now);
    bool possibilitySlotShown(int slot) const;
    bool lineBelongsToUnit(int kind, int entity, int unit) const;
    void reapplyHighlights();

    tdaten2* m_plan;
    ColourGridModel m_ownGrid;
    ColourGridModel& m_grid;
    int m_possUnit = 0;
    std::uint32_t m_possFlags = 0;
    std::vector<Possibility> m_poss; // [slot]
    TAuswahlMenge m_sel[3]{};
    TAuswahlMenge m_saved[3]{};
    int m_savedAuswahlart = KlassenUndLehrer;
    std::vector<std::int32_t> m_slotLine; // [slot] = grid line, 0 for a slot not shown
};

} // namespace collective
} // namespace korva
