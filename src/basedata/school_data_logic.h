#pragma once
// What the school data dialog `TSchuldaten` decides: it edits a trial copy of the open plan
// (week layout, pauses, names and clock times of days and periods, headings, schools and time
// grids) and, on "Übernehmen der Änderungen", copies back what changed. The window lays out
// these values and hands every click and edit here.

#include "basedata/week_layout.h"

#include "plandata/auswahlmenge.h"
#include "plandata/entity_kinds.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korva {

struct tdaten2;

// Text and colour (0x00BBGGRR) a period kind shows in the layout grid and the time grid table.
struct PeriodKindLook {
    const char* text;
    std::uint32_t color;
};
PeriodKindLook PeriodKindAppearance(std::uint8_t kind);

// The edit boxes of the layout page for the present selection.
struct LayoutBoxes {
    std::string caption;       // "Tage bearbeiten", "Einzelstunde", ... empty: no box
    std::string insertText;    // the insert, set-pause or add button
    std::string deleteText;    // the delete, clear-pause or remove button
    bool insertVisible = false;
    bool deleteVisible = false;
    bool kindButtons = false;  // "V", "N", "M" and "Nicht verwenden"
    bool appendDayVisible = false;
    bool appendPeriodVisible = false;
};

// One row of the time grid table (row 0 headings, 2k period k, 2k + 1 the pause after k).
struct TimeGridRow {
    bool pauseRow = false;
    std::string number, name, kind, from, to;
    std::uint32_t kindColor = 0;
    bool pause = false; // a pause row that has the pause
};

// The bar chart of one day: a column per grid.
struct TimeGridBar {
    int period = 0;
    int start = 0, end = 0;
};
struct TimeGridPauseBlock {
    int from = 0, to = 0;
};
struct TimeGridChartColumn {
    std::vector<TimeGridBar> bars;
    std::vector<TimeGridPauseBlock> pauses;
};
struct TimeGridChart {
    int scaleStart = 0, scaleEnd = 0;
    std::vector<TimeGridChartColumn> columns;
};

class TSchuldatenLogic {
public:
    // Makes the trial copy of the plan; `ok()` is false when memory ran out, and the dialog
    // then closes at once.
    explicit TSchuldatenLogic(tdaten2& plan);
    ~TSchuldatenLogic();
    TSchuldatenLogic(const TSchuldatenLogic&) = delete;
    TSchuldatenLogic& operator=(const TSchuldatenLogic&) = delete;

    bool ok() const { return m_trial != nullptr; }
    tdaten2& trial() { return *m_trial; }
    const tdaten2& trial() const { return *m_trial; }
    const WeekLayoutState& layoutState() const { return m_layout; }
    // A conversion failed: the dialog closes without taking anything over.
    bool failed() const { return m_failed; }

    bool StrukturGeaendert = false;
    bool PausenGeaendert = false;
    bool TexteGeaendert = false;
    bool SchulenGeaendert = false;
    bool RasterGeaendert = false;

    // --- page "Stundenraster der Pläne" ---
    // Grid of StundenProTag * 2 + 1 columns and TageZahl + 2 rows: row 0 the period numbers,
    // row 1 the short names, row 1 + d day d; column 2p period p, 2p + 1 the pause after it.
    int layoutColumns() const;
    int layoutRows() const;
    std::string layoutCellText(int row, int column) const;
    std::uint32_t layoutCellColor(int row, int column) const; // the text colour of a period cell
    bool layoutPauseShown(int row, int column) const;         // a "P" cell or an all-days heading
    // Clicking a cell selects it; nothing is selected outside the grid.
    void selectLayoutCell(int row, int column);
    void clearLayoutSelection();
    int mode() const { return m_mode; }
    int selectedDay() const { return m_day; }
    int selectedPeriod() const { return m_period; }
    LayoutBoxes layoutBoxes() const;
    // The buttons of the edit boxes; each returns what the conversion did.
    LayoutResult pressKind(std::uint8_t kind); // "V" 1, "N" 2, "M" 6
    LayoutResult pressNotUsed();
    LayoutResult pressInsert();
    LayoutResult pressDelete();
    LayoutResult appendDay();
    LayoutResult appendPeriod();

    // --- page "Daten der Tage und Stunden" ---
    void setDayName(std::size_t day, bool shortName, const std::string& text);
    void setPeriodName(std::size_t period, bool shortName, const std::string& text);
    void setPeriodStart(std::size_t period, const std::string& text);
    void setPeriodEnd(std::size_t period, const std::string& text);

    // --- page "Planbezeichungen/-beschreibung" ---
    void setTitle(int which, const std::string& text);
    void setSchoolNumber(const std::string& text);
    void setDescription(const std::string& text);

    // --- page "Schulen" ---
    std::size_t currentSchool() const { return m_school; }
    void selectSchool(std::size_t school);
    // False after the message that 5 schools exist; the caller then asks for nothing.
    bool canAddSchool() const;
    // The answer of "Neue Schule eingeben"; false after the message when it is refused.
    bool addSchool(const std::string& answer);
    // The symbol column left: false after its message when the old symbol stays.
    bool setSchoolSymbol(std::size_t school, const std::string& text);
    // Column 1 short name, 2 name, 3 school number.
    void setSchoolText(std::size_t school, int column, const std::string& text);
    // Asks, then deletes the current school; true when deleted.
    bool deleteCurrentSchool();
    TAuswahlMenge schoolMembers(TKLRArt kind) const;
    std::string schoolMemberText(TKLRArt kind) const;
    void setSchoolMembers(TKLRArt kind, const TAuswahlMenge& members);

    // --- page "Zeitraster" ---
    int currentGrid() const { return m_grid; }
    void selectGrid(int grid);
    std::size_t shownDay() const { return m_shownDay; }
    void showDay(std::size_t day);
    // The check list "Die Bearbeitung gilt  für ...": item 0 "alle Tage", item d day d.
    void setDayTicked(std::size_t item, bool ticked);
    bool dayTicked(std::size_t item) const;
    std::vector<std::size_t> editedDays() const;
    int timeGridRows() const;
    TimeGridRow timeGridRow(int row) const;
    // An edit of column 3 ("von") or 4 ("bis") of a row left; false when it was refused
    // with a message or not taken (the cell then shows the stored value).
    bool editTimeGridCell(int row, int column, const std::string& text);
    // Double click or "Pause einfügen/löschen" on a pause row.
    void toggleTimeGridPause(int row);
    void addTimeGrid();
    void deleteCurrentTimeGrid();
    // Leaving the page: each grid with faulty times is offered for correction.
    void checkTimeGrids();
    TimeGridChart chart() const;

    // "Übernehmen der Änderungen": copies back what changed. False when memory ran out.
    bool apply(bool timeGridPageShowing);

private:
    LayoutResult done(LayoutResult result);
    void setGridPause(std::size_t day, bool on, int period);

    tdaten2& m_plan;
    std::unique_ptr<tdaten2> m_trial;
    WeekLayoutState m_layout;
    bool m_failed = false;
    int m_mode = 0;
    int m_day = 0;
    int m_period = 0;
    std::size_t m_school = 0;
    int m_grid = 0;
    std::size_t m_shownDay = 1;
    std::array<bool, kMaxTage + 1> m_ticked{};
};

// Days and periods without a short name or with one another day (period) has: "T3", "U3", ...
// for days, "S4", "T4", ... for periods.
void FixDayAndPeriodNames(tdaten2& plan);

} // namespace korva
