#pragma once
// The program-wide state of both programs in one object: the open plan and which program runs,
// the settings read from the main settings file with the colours, fonts and formats, the slot
// tests and switches of the windows and searches, the undo ring, the file-error state and the
// slot sets and weights that the plan-data rules derive from the plan and the settings. The
// program start gives it its start values (InitProgramSettings); ResetProgramState() puts every
// member back to them at once.
//
// The members keep the names the program's documentation uses. Members whose types live in
// their own headers are references to storage the object keeps; a reader includes the type's
// header (program_settings.h, display_colors.h, ...), which includes this one.

#include "plandata/auswahlmenge.h"
#include "plandata/short_string.h"

#include <array>
#include <cstdint>
#include <string>

namespace korva {

struct tdaten2;
struct ProgramSettings;
struct HtmlExportStart;
struct DisplayColors;
struct DisplayFonts;
struct SubstitutionColors;
struct FormatSettings;
struct TSubstituteTeachers;
class tnewinifile;
class TUndoRing;

// Options of the move-chain search that have no settings key.
struct MoveChainOptions {
    bool innerClassGapsAllowed = false;
    bool doublePeriodCountRespected = true;
    bool withSubjectRoomProblems = false;
    bool withTeacherRoomProblems = false;
    bool withFixedUnitRoomViolations = false;
    bool unitConditionsTested = false;
    bool pathLengthsTested = true;
    bool lessonsAfterAfternoonForbidden = false;
};

// A list of arbitrary names offered by the selection window (kind 250).
struct TAdHocNameList {
    std::array<ShortStr<30>, 2048> Namen{}; // [1..2047]
    std::uint16_t Anzahl = 0;
};

// Weight of every (day 1..6, period 1..24): `DayPeriodGrid<std::int32_t>` of tdaten2.h, spelt
// out so that this header stays free of the plan record.
using PeriodWeightGrid = std::array<std::array<std::int32_t, 25>, 7>;

// Every member with a value of its own; ProgramState adds the members whose types live in their
// own headers.
struct ProgramStateValues {
    // --- the open plan and the program ---
    // The open plan of the timetable planner; set when the main window is created.
    tdaten2* AktuellerPlan = nullptr;
    // 1 the timetable planner, 2 the substitution planner.
    int ProgrammArt = 1;
    // Setting "Grossklein" (section "Parameter"): short names are compared with regard to case.
    bool Grossklein = true;
    // Settings "Def_KlStaerke" and "Def_Raumgr" (section "Parameter"): size of a new class,
    // seats of a new room.
    std::uint8_t Def_KlStaerke = 32;
    std::uint8_t Def_Raumgr = 33;
    // Colour setting pcKopplung (section "Farben"), the colour a new coupling gets.
    std::uint32_t pcKopplung = 0xC0C0C0; // silver
    // Last morning period and first afternoon period of every day [1..6] (`SetNoonBounds`).
    std::array<std::uint8_t, 7> NoonLastMorning{};
    std::array<std::uint8_t, 7> NoonFirstAfternoon{};
    // The names offered by the selection window of kind 250; nullptr at other times.
    TAdHocNameList* AdHocNameList = nullptr;

    // --- the settings files ---
    // The program's main settings file (korva0.ini or vertret0.ini), open for the whole run.
    tnewinifile* MainIniFile = nullptr;
    // Left edge and width of the timetable planner's main window; every other window stores
    // its "Left" relative to that edge. The substitution planner keeps 0 and the screen width.
    std::int32_t MainWindowLeft = 0;
    std::int32_t MainWindowWidth = 0;

    // --- windows and searches (back to their start values with every main window) ---
    // The slot tests behind placing by hand and the possibility marks of the plan grids.
    std::uint32_t SetzTests = 0x0F7BFFFE;
    // The slot tests while a unit pool is open.
    std::uint32_t PoolSetzTests = 0x00237F3F;
    // A unit pool is open; its overview window is shown.
    bool PoolAktiv = false;
    bool PoolUeberblickAktiv = false;
    // The input selection window is open.
    bool EingabeModus = false;
    // Autosave may run (form message 1073 suspends and allows it).
    bool AutosaveErlaubt = true;
    // A move-chain or improvement search or the move-search dialog is active: autosave waits
    // and the plan grids report clicked slots instead of placing.
    bool MoveSearchActive = false;
    // The earliest period that may stay free in a class plan; a plan file brings its own value.
    std::uint8_t Kernstundengrenze = 5;
    // The kind of entity the single-plan window shows.
    std::uint8_t EinzelplanArt = 3;
    MoveChainOptions VerschiebeOptionen;
    // Class and subject filter of the main plan window's list of urgent units (all members
    // after the program start).
    TAuswahlMenge DringendKlassenfilter = fullSet();
    TAuswahlMenge DringendFaecherfilter = fullSet();
    // The three selection sets of the base-data editor.
    std::array<TAuswahlMenge, 3> GrunddatenAuswahl{fullSet(), fullSet(), fullSet()};

    // --- the undo ring (undo_ring.h) ---
    // The ring of the program; nullptr before it is created (writers then skip their records
    // and undo does nothing).
    TUndoRing* UndoRing = nullptr;
    // Number of the record written last, 1..1000; 1000 after clearing.
    std::int32_t UndoPosition = 1000;
    // Flag words that writers put into new removal and placement records (1 and 2; the lesson
    // stack adds 0x80 while it is open).
    std::uint16_t UndoLoeschInfo = 0x0001;
    std::uint16_t UndoSetzInfo = 0x0002;

    // --- the file-error check (file_io_check.h) ---
    // The file of the operation in progress (Windows-1252).
    std::string FileErrorName;
    // The code that CheckFileIOResult examined last.
    std::uint8_t LastIOResult = 0;
    // The result the last low-level operation left for the next check (SetIOResult).
    std::uint8_t PendingIOResult = 0;
    // While false, CheckFileIOResult does not ask and the caller gives up at once (the plan
    // load at program start).
    bool FileErrorQuestion = true;

    // --- derived from the plan and the settings by the plan-data rules ---
    // Slot sets of the time-setting test, rebuilt by `BuildTimeSettingSlotSets` whenever the
    // week grid changes (predicates.h).
    TSlotSet MorningSlots;
    TSlotSet MiddaySlots;
    TSlotSet AfternoonSlots;
    TSlotSet MorningEdgeSlots; // first and last morning slot of every day
    TSlotSet MorningEndSlots;  // last morning slot of every day
    // Special hours that may carry a room, and those placed together with a room (member =
    // special-hour number + 1). The second is kept in "SonderMitRaum" of section "Verplanen"
    // (rooms_at_slots.h).
    TAuswahlMenge RoomableSpecialHours;
    TAuswahlMenge SpecialHoursWithRoom;
    // Some home room lies far enough from another to make the location checks worth it
    // (teacher_day.h; the limits are the settings Lagegrenze1..3).
    bool LocationChecksActive = false;

private:
    static TAuswahlMenge fullSet()
    {
        TAuswahlMenge set;
        FillSet(set);
        return set;
    }
};

struct ProgramState : ProgramStateValues {
    ProgramState();
    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;

    // The settings of the main settings file (program_settings.h).
    ProgramSettings& Settings;
    // Start texts of the HTML export (program_settings.h).
    HtmlExportStart& HtmlStart;
    // Colours and fonts of the displays (display_colors.h).
    DisplayColors& Colors;
    DisplayFonts& Fonts;
    // The substitution planner's own colours in "Farben" (display_colors.h).
    SubstitutionColors& SubstColors;
    // Number and date formats, German whatever the machine is set to (format_settings.h).
    FormatSettings& Formats;
    // Weight of every (day, period) in the hour-weight sum; the weights dialog of the
    // automatic placement may change it for the rest of the run (week_distribution.h).
    PeriodWeightGrid& PeriodWeights;
    // The placeholder teachers of the plan, positions 1..40 (pupils.h).
    TSubstituteTeachers& SubstituteTeachers;
};

// The state of the running program.
ProgramState& programState();

// Every member back to its start value; frees the undo ring and forgets the folders the file
// dialogs remembered.
void ResetProgramState();
// The members of the windows and searches (SetzTests ... GrunddatenAuswahl) back to their start
// values, as every start of the main window does.
void ResetWindowAndSearchState();

} // namespace korva
