#pragma once
// What the coupling assistant `TVSplitForm` does on its working copy of the plan: the teacher by
// class grid from which a coupling is made or its membership changed, splitting a unit or a whole
// coupling into up to nine groups with their own subjects and hours, dissolving a coupling,
// adding classes, teachers and subjects. The given plan changes only in `takeOver`, which builds
// the new state whole before it takes the plan's place. Questions and messages go through the
// dialog service.

#include "plandata/auswahlmenge.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

enum class AssistantMode { NewCoupling = 0, Split = 1, EditCoupling = 2 };

// How a grid cell is drawn: a unit still to be created (red), a unit of the edited coupling
// (green) or another existing unit (black).
enum class GridCellKind { Empty, Missing, EditedCoupling, Existing };

// Reason bits of the grid check.
inline constexpr int kGridHoursDiffer = 2;
inline constexpr int kGridTooFewUnits = 4;
inline constexpr int kGridOverPlaced = 0x10;

struct GridCheck {
    int reasons = 0;
    int couplingHours = 0;    // hours of the existing coupled units, 0 when none
    std::size_t missing = 0;  // cells standing for units still to be created
    TAuswahlMenge units{};    // the existing units (in new mode with their whole rings)
};

inline constexpr std::size_t kMaxGridColumns = 40;
inline constexpr std::size_t kMaxSplitGroups = 9;

// The coupling grid's measures: cells of 22 by 28 pixels at 96 dots per inch, the window as tall
// as the grid's rows need (at least 140 pixels of grid) but never taller than the screen allows,
// the grid as wide as its columns need but at most two thirds of the window.
struct CouplingGridLayout {
    int rowHeight = 0;
    int columnWidth = 0;
    int windowHeight = 0;
    int gridWidth = 0;
};
// `gridRows` and `gridColumns` count the header row and column (and the "gSz" row); `panels` is
// the height of the selection panel and the button bar together.
CouplingGridLayout LayOutCouplingGrid(std::size_t gridRows, std::size_t gridColumns, double dpiScale,
                                      int screenHeight, int panels, int windowWidth);
// The window's size when it opens, at 96 dots per inch.
inline constexpr int kSplitWindowWidth = 870, kSplitWindowHeight = 500;
inline constexpr int kCouplingWindowWidth = 700, kCouplingWindowHeight = 430;

class CouplingAssistant {
public:
    // Without a working copy (memory ran out, already said) the assistant cannot open.
    CouplingAssistant(tdaten2& plan, AssistantMode mode, std::size_t startUnit);
    ~CouplingAssistant();

    bool hasCopy() const { return m_work != nullptr; }
    tdaten2& work() { return *m_work; }
    const tdaten2& work() const { return *m_work; }
    AssistantMode mode() const { return m_mode; }
    std::size_t startUnit() const { return m_start; }
    bool edited() const { return m_edited; }
    void markEdited() { m_edited = true; }

    // Restarts a mode on the working copy; edit mode loads the unit's coupling into the grid,
    // split mode sets the group table up.
    void start(AssistantMode mode, std::size_t unit);

    // --- coupling grid ---
    const TAuswahlMenge& classSelection() const { return m_classSel; }
    const TAuswahlMenge& teacherSelection() const { return m_teacherSel; }
    // A changed selection keeps the entries whose teacher and class stay selected.
    void setSelections(const TAuswahlMenge& classes, const TAuswahlMenge& teachers);
    // "Gitter neu anzeigen": false with "Zuerst Lehrer und Klassen auswählen" without both.
    bool rebuildGrid();
    bool gridShown() const { return m_gridShown; }
    std::size_t columns() const { return m_teachers.size(); }
    std::size_t rows() const { return m_classes.size(); }
    std::uint16_t columnTeacher(std::size_t t) const { return m_teachers[t - 1]; }
    std::uint16_t rowClass(std::size_t k) const { return m_classes[k - 1]; }
    std::uint16_t cellSubject(std::size_t t, std::size_t k) const { return m_subject[index(t, k)]; }
    int cellPupils(std::size_t t, std::size_t k) const { return m_pupils[index(t, k)]; }
    int teacherTotal(std::size_t t) const { return m_totals[t - 1]; }
    GridCellKind cellKind(std::size_t t, std::size_t k) const;
    // A drop of the current subject is taken on class cells only, never on the "gSz" row.
    bool acceptsSubjectDrop(std::size_t t, std::size_t k) const
    {
        return m_gridShown && t >= 1 && t <= columns() && k >= 1 && k <= rows();
    }
    std::size_t cellUnit(std::size_t t, std::size_t k) const;

    std::string hoursText() const { return m_hoursText; }
    void setHoursText(std::string text) { m_hoursText = std::move(text); }

    void enterGridSubject(std::size_t t, std::size_t k, const std::string& text, std::uint16_t subject);
    void removeGridEntry(std::size_t t, std::size_t k);
    // A short name typed into a class cell, taken when the user leaves the cell.
    void takeCellSubjectText(std::size_t t, std::size_t k, const std::string& text);
    // A number typed into a class cell in pupil display: false (text emptied, number kept) for 0
    // or no number.
    bool takeCellPupilsText(std::size_t t, std::size_t k, const std::string& text);
    // The "gSz" row: a total spread over the column's cells with a subject.
    void takeTeacherTotalText(std::size_t t, const std::string& text);
    int columnPupilTotal(std::size_t t);
    void spreadColumnPupilTotal(std::size_t t);

    GridCheck checkGridUnits() const;
    // "Kopplung erstellen" (new mode); true when a coupling was made.
    bool createCouplingFromGrid();
    // "Änderungen übernehmen" of edit mode; true when the coupling was changed.
    bool applyCouplingChanges();
    // "Kopplung vollständig zerlegen"; afterwards new mode without a start unit.
    void dissolveCoupling();
    // Kind 1 class, 2 teacher, 4 subject; true when added.
    bool addBaseData(int kind, const std::string& text);
    void copyStartUnitSettings(std::size_t target, std::size_t start);
    // "Alles rückgängig machen": false (working copy gone, "Zu wenig Arbeitsspeicher!" said) when
    // the plan cannot be copied again; the window then closes.
    bool resetWorkingCopy();

    // --- splitting into groups ---
    std::size_t splitTabs() const { return m_tabTeachers.size(); }
    std::uint16_t tabTeacher(std::size_t tab) const { return m_tabTeachers[tab - 1]; }
    std::size_t tabUnit(std::size_t tab) const { return m_tabUnits[tab - 1]; }
    std::size_t shownTab() const { return m_shownTab; }
    std::size_t shownUnit() const { return m_shownTab ? m_tabUnits[m_shownTab - 1] : 0; }
    void showTab(std::size_t tab);
    std::size_t groupCount() const { return m_groups; }
    void setGroupCount(int n);
    std::string groupSubject(std::size_t tab, std::size_t g) const { return m_groupSubjects[tab - 1][g]; }
    void setGroupSubject(std::size_t tab, std::size_t g, std::string text);
    int groupHours(std::size_t g) const { return m_groupHours[g]; }
    void setGroupHours(std::size_t g, int hours);
    int totalHours() const { return m_totalHours; }
    void setTotalHours(int hours) { m_totalHours = hours; }
    const std::vector<std::size_t>& groupSlots(std::size_t g) const { return m_groupSlots[g]; }
    std::size_t groupOfSlot(std::size_t slot) const;
    void assignSlotToGroup(std::size_t slot, std::size_t g);
    // "Stunde löschen": asks, then takes the shown unit and its coupling out of the slot.
    bool deletePlacedLesson(std::size_t slot);
    // "Einheiten teilen": true when split. A failure half way puts the working copy back as it
    // was before the split.
    bool splitUnitIntoGroups();

    // Take-over: the units ordered by coupling, the hours recounted, the result in the given
    // plan; false (given plan unchanged) when memory ran out.
    bool takeOver();

private:
    std::size_t index(std::size_t t, std::size_t k) const { return (t - 1) * kMaxGridColumns + (k - 1); }
    int hoursBox(int none) const;
    void clearGrid();
    void loadCouplingIntoGrid();
    void rememberStart(std::size_t unit);
    std::size_t findRemembered() const;
    std::size_t createGridUnit(std::size_t t, std::size_t k, int hours);
    void distributePupilTotals(std::size_t unit);
    void setUpSplit(std::size_t unit);
    void collectPlacedSlots();
    bool splitGroups(std::string& messages);
    void movePlanEntriesToGroup(std::size_t slot, std::size_t groupUnit, std::size_t startUnit);
    void deleteUnitRing(std::size_t unit);

    tdaten2& m_plan;
    std::unique_ptr<tdaten2> m_work;
    AssistantMode m_mode = AssistantMode::NewCoupling;
    std::size_t m_start = 0;
    std::uint16_t m_startTeacher = 0, m_startClass = 0, m_startSubject = 0, m_startCoupling = 0;
    TAuswahlMenge m_initialMembers{};
    bool m_edited = false;

    TAuswahlMenge m_classSel{}, m_teacherSel{};
    bool m_gridShown = false;
    std::vector<std::uint16_t> m_teachers, m_classes;
    std::vector<std::uint16_t> m_subject = std::vector<std::uint16_t>(kMaxGridColumns * kMaxGridColumns);
    std::vector<int> m_pupils = std::vector<int>(kMaxGridColumns * kMaxGridColumns);
    std::vector<int> m_totals = std::vector<int>(kMaxGridColumns);
    std::string m_hoursText = "2";

    std::vector<std::uint16_t> m_tabTeachers;
    std::vector<std::size_t> m_tabUnits;
    std::vector<std::array<std::string, kMaxSplitGroups + 1>> m_groupSubjects;
    std::size_t m_shownTab = 0;
    std::size_t m_groups = 2;
    std::array<int, kMaxSplitGroups + 1> m_groupHours{};
    int m_totalHours = 0;
    std::array<std::vector<std::size_t>, kMaxSplitGroups + 1> m_groupSlots;
};

} // namespace korva
