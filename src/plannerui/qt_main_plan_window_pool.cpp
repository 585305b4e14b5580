// The pool commands of the main plan window: a pool of the class shown, built for placing by
// hand or handed to the automatic at once, and closing the pool.

#include "plannerui/qt_main_plan_window.h"
#include "plannerui/main_plan_logic.h"

#include "automatic/automatic_rules.h"
#include "automatic/pool_engine.h"
#include "automatic/pool_entry_points.h"
#include "automatic/qt_automatic_run_window.h"

#include "placement/pool_settings.h"
#include "placement/qt_slot_test_settings_dialog.h"

#include "planviews/view_services.h"
#include "planviews/qt_interactive_plan_grid.h"

#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/plain_message.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/time_grid_overlaps.h"

#include <QPushButton>

namespace korva {

namespace {

// Wraps a single class number as the set that the pool build expects, so one class and several
// classes go through the same call.
TAuswahlMenge onlyClass(std::size_t klasse)
{
    TAuswahlMenge set;
    IncludeSetMember(klasse, set);
    return set;
}

} // namespace

// Finds the unit and slot a ban would apply to, working on the class grid or the teacher grid,
// whichever side is active. The slot is the grid's current one, and {0, 0} means there is nothing
// to ban.
std::pair<int, std::size_t> THauptplan::GetPoolBanCandidate() const
{
    if (!automaticServices().Pool || !programState().PoolAktiv)
        return {0, 0};
    const tstundenplan* grid = KlassenplanAktiv ? kplan1 : lplan1;
    const int shown = KlassenplanAktiv ? shownClass() : shownTeacher();
    if (!grid || shown <= 0 || !plan().isValidSlot(grid->tsakt))
        return {0, 0};
    const Tpool& pool = *automaticServices().Pool;
    // The test for a positive number must come first: a negative number cast to size_t would
    // become a huge index.
    const auto inPool = [&](int unit) {
        return unit > 0 && plan().unit(static_cast<std::size_t>(unit)) && pool.IsUnitInPoolViaCoupling(unit, 6);
    };
    // The lesson selected in the plan; else the unit picked in the unit list of this side's
    // kind (6 class units, 7 teacher units); else the unit about to be placed.
    int unit = grid->Getvakt();
    if (!inPool(unit)) {
        unit = 0;
        const int row = vbox1 ? vbox1->currentRow() : -1;
        // Only the last digit of WahlArt counts: on the class side 1 + 5 = 6, so both 6 and 16
        // match, and on the teacher side 2 + 5 = 7.
        if (row >= 0 && row < vbox1->count() && vbox1->WahlArt() % 10 == (KlassenplanAktiv ? 1 : 2) + 5)
            if (const int entity = vbox1->Record(row).entity; inPool(entity))
                unit = entity;
    }
    if (unit == 0 && inPool(grid->Source()))
        unit = grid->Source();
    if (unit == 0)
        return {0, 0};
    return {unit, grid->tsakt};
}

void THauptplan::BanInPoolCommand()
{
    // A unit above 0 also proves that the pool exists, because the candidate search returns {0, 0}
    // without one. That is why the pool pointer is used here without its own test.
    const auto [unit, slot] = GetPoolBanCandidate();
    if (unit > 0)
        automaticServices().Pool->BanUnitAtSlot(unit, slot, true, true);
}

void THauptplan::PlaceFromPoolAtTeacherSlot(int slot)
{
    Tpool* pool = automaticServices().Pool;
    const int klasse = shownClass();
    const int teacher = shownTeacher();
    // The sign and slot tests stand before the teacher state query because the numbers are cast to
    // unsigned types for it. A state other than 0 ends the command with nothing placed.
    if (!pool || !programState().PoolAktiv || klasse <= 0 || teacher <= 0 || !plan().isValidSlot(slot) ||
        GetTeacherSlotState(plan(), static_cast<std::size_t>(teacher), 0, static_cast<std::size_t>(slot)) != 0)
        return;
    constexpr std::size_t kMostListed = 50;
    std::vector<std::uint16_t> units;
    const std::size_t count = pool->CollectTeacherUnitsForSlot(plan(), static_cast<std::size_t>(klasse), kMostListed,
                                                               units, static_cast<std::size_t>(slot),
                                                               static_cast<std::size_t>(teacher));
    // The collected units are read from index 1, so a single hit is units[1] and a count of 3
    // means units[1] to units[3]. A single hit is placed at once, with no question.
    if (count == 1) {
        lplan1->Verplane(units[1], slot, true);
        return;
    }
    if (count == 0)
        return;
    std::string text = "Auswahl noch nicht implementiert";
    for (std::size_t i = 1; i <= count; ++i)
        text += "\r" + std::to_string(i) + ":" + FormatUnitText(plan(), units[i]);
    // The umlaut is written as one Latin-1 byte. The escape ends before the n, which is no hex
    // digit; a following letter from a to f would be swallowed by it.
    text += "\r\rZiehen Sie die gew\xFCnschte Einheit aus der Liste der Einheiten auf die Stunde.";
    ShowPlainMessage(text);
}

// Works as a toggle: with a pool active it only closes that pool, otherwise it builds one for the
// shown class.
void THauptplan::ClassPoolCommand()
{
    // A class pool belongs to the class side.
    if (!automaticServices().Pool || !KlassenplanAktiv)
        return;
    if (programState().PoolAktiv) {
        ClosePoolCommand();
        return;
    }
    const int klasse = shownClass();
    if (klasse <= 0 || !ConfirmDiscardPool())
        return;
    // The dialog edits local copies, so cancelling leaves the stored settings untouched. The
    // option for dependent units is already set in the copy when the dialog opens.
    std::uint32_t tests = programState().PoolSetzTests;
    std::uint16_t options = static_cast<std::uint16_t>(placementServices().PoolOptionen | kPoolOptionDependentUnits);
    if (!ShowPlacementTestSettings(this, tests, options, 2))
        return;
    // Stored before the build, so the confirmed choices remain in force even if the build fails.
    programState().PoolSetzTests = tests;
    placementServices().PoolOptionen = options;
    const TAuswahlMenge classes = onlyClass(static_cast<std::size_t>(klasse));
    if (BuildPoolOfUnits(*automaticServices().Pool, plan(), ClassPoolUnits(plan(), classes), poolart::Klassen, classes, AutomaticRulesOf(programState())))
        showPoolAfterBuild(klasse);
}

// If a PoolAfterBuild handler is set, it replaces the default step, which is to let the pool
// propose the next placement for the class.
void THauptplan::showPoolAfterBuild(int klasse)
{
    if (PoolAfterBuild)
        PoolAfterBuild(static_cast<std::size_t>(klasse));
    else
        automaticServices().Pool->ProposeNextPlacement(static_cast<std::uint16_t>(klasse));
}

void THauptplan::AutomaticClassPoolCommand()
{
    // The searches would move what the automatic places.
    if (VerschPopupItem)
        VerschPopupItem->setEnabled(false);
    if (SwapPopupItem)
        SwapPopupItem->setEnabled(false);
    if (!automaticServices().Pool || programState().PoolAktiv)
        return;
    const int klasse = shownClass();
    TAuswahlMenge classes;
    // The pool may cover more classes than the one shown, since the whole set comes from
    // AutomaticPoolClasses; the shown class still drives the display afterwards.
    for (int k : mainplan::AutomaticPoolClasses(plan(), klasse))
        IncludeSetMember(static_cast<std::size_t>(k), classes);
    if (klasse <= 0 || !ConfirmDiscardPool())
        return;
    // No dialog: the classes are placed with the pool settings in force, with a strict limit on
    // how far a placement may worsen the distribution.
    placementServices().PoolOptionen = static_cast<std::uint16_t>(placementServices().PoolOptionen | kPoolOptionDependentUnits);
    // Like the option above, this limit goes into the shared placement settings and is not put
    // back at the end of this method. It has to be set before the build and the automatic run.
    placementServices().PoolBewertungsgrenze = -3;
    if (BuildPoolOfUnits(*automaticServices().Pool, plan(), ClassPoolUnits(plan(), classes), poolart::Klassen, classes, AutomaticRulesOf(programState()))) {
        showPoolAfterBuild(klasse);
        ShowAutomatikDialog(*automaticServices().Pool, plan());
    }
    // Both buttons follow the pool state as it is now, after the dialog call. This covers a failed
    // build as well as a pool that was closed in the meantime.
    hpautopoolbtn->setEnabled(!programState().PoolAktiv);
    hppoolausbtn->setEnabled(programState().PoolAktiv);
}

void THauptplan::ClosePoolCommand()
{
    // If the closing call returns false, the buttons keep their state.
    if (automaticServices().Pool && ClosePoolWithConfirmation(*automaticServices().Pool)) {
        hpautopoolbtn->setEnabled(true);
        hppoolausbtn->setEnabled(false);
    }
}

} // namespace korva
