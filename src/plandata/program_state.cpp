/*
 * Builds the single program-wide state on first use and puts all of it, or only its window and
 * search part, back to start values. Larger members live in a second static object, to which the
 * constructor binds the state's references once. Resets overwrite values in place, so references
 * to the state stay valid.
 */
#include "plandata/program_state.h"

#include "plandata/dialog_folders.h"
#include "plandata/display_colors.h"
#include "plandata/format_settings.h"
#include "plandata/program_settings.h"
#include "plandata/pupils.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"
#include "plandata/week_distribution.h"

#include <type_traits>

namespace korva {

static_assert(std::is_same_v<PeriodWeightGrid, DayPeriodGrid<std::int32_t>>);
static_assert(kUndoRingSize == 1000 && kUndoGeloescht == 0x0001 && kUndoVerplant == 0x0002);

namespace {

// What the state object's reference members refer to: made with the object, never moved.
struct ProgramStateStorage {
    ProgramSettings settings;
    HtmlExportStart htmlStart;
    DisplayColors colors{};
    DisplayFonts fonts;
    SubstitutionColors substColors{};
    FormatSettings formats;
    PeriodWeightGrid periodWeights = StartPeriodWeights();
    TSubstituteTeachers substituteTeachers;
};

// First called from the state's constructor, so the storage is complete before the state is and is
// destroyed after it.
ProgramStateStorage& programStateStorage()
{
    static ProgramStateStorage storage;
    return storage;
}

} // namespace

ProgramState::ProgramState()
    : Settings(programStateStorage().settings), HtmlStart(programStateStorage().htmlStart),
      Colors(programStateStorage().colors), Fonts(programStateStorage().fonts),
      SubstColors(programStateStorage().substColors), Formats(programStateStorage().formats),
      PeriodWeights(programStateStorage().periodWeights), SubstituteTeachers(programStateStorage().substituteTeachers)
{
}

ProgramState& programState()
{
    static ProgramState state;
    return state;
}

void ResetProgramState()
{
    ProgramState& state = programState();
    // Must come before the assignment below, which sets the pointer to nullptr and would leave the
    // ring unreachable.
    delete state.UndoRing;
    // ProgramState itself is not assignable, so its base part is replaced here; the following
    // lines assign through the references without rebinding them.
    static_cast<ProgramStateValues&>(state) = ProgramStateValues{};
    state.Settings = ProgramSettings{};
    state.HtmlStart = HtmlExportStart{};
    state.Colors = DisplayColors{};
    state.Fonts = DisplayFonts{};
    state.SubstColors = SubstitutionColors{};
    state.Formats = FormatSettings{};
    state.PeriodWeights = StartPeriodWeights();
    state.SubstituteTeachers = TSubstituteTeachers{};
    ForgetDialogFolders();
}

void ResetWindowAndSearchState()
{
    ProgramState& state = programState();
    // A fresh object supplies the start values, keeping the header their only source. Members not
    // copied below, such as the plan pointer and the undo ring, keep their current values.
    const ProgramStateValues start;
    state.SetzTests = start.SetzTests;
    state.PoolSetzTests = start.PoolSetzTests;
    state.PoolAktiv = start.PoolAktiv;
    state.PoolUeberblickAktiv = start.PoolUeberblickAktiv;
    state.EingabeModus = start.EingabeModus;
    state.AutosaveErlaubt = start.AutosaveErlaubt;
    state.MoveSearchActive = start.MoveSearchActive;
    state.Kernstundengrenze = start.Kernstundengrenze;
    state.EinzelplanArt = start.EinzelplanArt;
    state.VerschiebeOptionen = start.VerschiebeOptionen;
    state.DringendKlassenfilter = start.DringendKlassenfilter;
    state.DringendFaecherfilter = start.DringendFaecherfilter;
    state.GrunddatenAuswahl = start.GrunddatenAuswahl;
}

} // namespace korva
