// The pool commands of the main window: building a pool from a choice, stepping through its
// proposals, resetting, the stored problems, the pool options, closing, and the automatic run.

#include "plannerui/qt_main_plan_window.h"

#include "checks/qt_unit_filter_dialog.h"
#include "plannerui/qt_korva_main.h"

#include "automatic/automatic_rules.h"
#include "automatic/pool_entry_points.h"
#include "automatic/qt_automatic_run_window.h"
#include "automatic/qt_pool_overview.h"

#include "placement/pool_settings.h"
#include "placement/qt_slot_test_settings_dialog.h"
#include "placement/slot_test.h"

#include "planviews/view_services.h"
#include "planviews/qt_selection_window.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_messages.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/undo_ring.h"

#include "platform/qt_text.h"

#include <QToolButton>

#include <algorithm>

namespace korva {

namespace {

// The class a unit set is shown at: the lowest chosen class, else the class of the lowest unit.
std::size_t classToShow(const tdaten2& plan, const TAuswahlMenge& units, const TAuswahlMenge& classes)
{
    // Class and unit numbers start at 1, which leaves 0 free to mean that no class was found.
    // ShowPoolAfterBuild then leaves the plan window alone.
    for (std::size_t k = 1; k <= plan.KlassenZahl; ++k)
        if (IsSetMember(k, classes))
            return k;
    // Reached when no class is chosen. With units 7 and 12 in the set, unit 7 decides, because the
    // search runs upwards; numbers without a unit are skipped before their class is read.
    for (std::size_t u = 1; u <= plan.EinheitenZahl; ++u)
        if (IsSetMember(u, units) && plan.unit(u))
            return plan.Einheiten[u]->Klasse;
    return 0;
}

} // namespace

// Gathers units, pool kind, tests and options in local variables, builds the pool from them and
// shows it. A cancelled selection or settings dialog returns before the stored settings are
// written, so they keep their earlier values.
void TForm1::BuildPoolCommand(PoolChoice choice)
{
    if (!m_pool)
        return;
    // The drop-down's selections keep the planner panels open.
    const bool fromSelectionMenu = choice == PoolChoice::TeacherFilter || choice == PoolChoice::Couplings ||
                                   choice == PoolChoice::UnitFilterSelection;
    // The other choices tell the planner panels to close before the first question is asked, so
    // they close even if the user cancels later.
    if (!fromSelectionMenu)
        BroadcastFormMessage(MsgPlaneditorSchliessen, 0, 0);
    // Asked ahead of the selection dialogs, so that a refusal here does not cost the user a
    // finished selection.
    if (!ConfirmDiscardPool())
        return;
    TAuswahlMenge classes;
    TAuswahlMenge units;
    std::uint8_t poolKind = poolart::Auswahl;
    // Tests and options are worked on as copies; the settings dialog changes these, and they are
    // written back once it has been confirmed.
    std::uint32_t tests = programState().PoolSetzTests;
    std::uint16_t options = placementServices().PoolOptionen;
    switch (choice) {
    case PoolChoice::Classes:
        if (!SelectEntitySet(m_plan, EntityKind::Classes, classes))
            return;
        // Bit 0 of the options is set for a pool of classes and cleared further down for the other
        // choices. Stored options of 6 become 7 here, and 7 becomes 6 again for a pool of
        // teachers.
        options |= 1;
        if (!ShowPlacementTestSettings(this, tests, options, 2))
            return;
        units = ClassPoolUnits(m_plan, classes);
        poolKind = poolart::Klassen;
        break;
    case PoolChoice::SubjectGroups:
    case PoolChoice::Kollegstufe: {
        TAuswahlMenge subjects;
        if (!SelectEntitySet(m_plan, EntityKind::Subjects, subjects) ||
            !SelectEntitySet(m_plan, EntityKind::Classes, classes))
            return;
        units = SubjectGroupPoolUnits(m_plan, subjects, classes);
        // The classes have done their work in narrowing the units. Emptied, they are not passed on
        // as the pool's classes, and classToShow goes by the lowest unit instead.
        classes = TAuswahlMenge{};
        if (choice == PoolChoice::Kollegstufe) {
            // The courses of the upper school are placed in partitions; doubles over breaks and
            // at the end of the morning are allowed there, and pseudo lessons occupy nothing.
            tests &= ~(SetzTest::DoppelUeberPause | SetzTest::DoppelVormittagsende | SetzTest::PseudoBelegt);
            poolKind = poolart::Partitionen;
        }
        break;
    }
    case PoolChoice::Teachers: {
        TAuswahlMenge teachers;
        if (!SelectEntitySet(m_plan, EntityKind::Teachers, teachers))
            return;
        units = TeacherPoolUnits(m_plan, teachers);
        break;
    }
    case PoolChoice::UnitFilter: {
        TAuswahlMenge chosen;
        // An empty choice ends the command here. The entries of the drop-down are tested for
        // emptiness together after the switch.
        if (!SelectLessonUnits(m_plan, chosen) || IsSetEmpty(chosen))
            return;
        units = FilterPoolUnits(m_plan, chosen);
        poolKind = poolart::Filter;
        break;
    }
    case PoolChoice::TeacherFilter: {
        TAuswahlMenge teachers;
        if (!SelectEntitySet(m_plan, EntityKind::Teachers, teachers))
            return;
        units = TeacherFilterPoolUnits(m_plan, teachers);
        break;
    }
    case PoolChoice::Couplings: {
        TAuswahlMenge couplings;
        if (!SelectEntitySet(m_plan, EntityKind::Couplings, couplings))
            return;
        units = CouplingPoolUnits(m_plan, couplings);
        break;
    }
    case PoolChoice::UnitFilterSelection:
        if (!SelectLessonUnits(m_plan, units))
            return;
        break;
    case PoolChoice::OpenUnits:
        units = OpenPoolUnits(m_plan);
        poolKind = poolart::AlleOffenen;
        break;
    }
    // The lead units are added before the test for emptiness, so the test sees the set the pool
    // would be built from.
    if (fromSelectionMenu) {
        AddLeadUnitsOfCoupledUnits(m_plan, units);
        if (IsSetEmpty(units))
            return;
    }
    // The choice of classes has already shown this dialog in its own case, before its units were
    // collected; here it would appear a second time.
    if (choice != PoolChoice::Classes) {
        options &= static_cast<std::uint16_t>(~1u);
        if (!ShowPlacementTestSettings(this, tests, options, 2))
            return;
    }
    // Stored before the build, because AutomaticRulesOf takes the program state and has to find
    // the tests just confirmed there. They stay stored if the build fails.
    programState().PoolSetzTests = tests;
    placementServices().PoolOptionen = options;
    if (!BuildPoolOfUnits(*m_pool, m_plan, units, poolKind, classes, AutomaticRulesOf(programState())))
        return;
    ShowPoolAfterBuild(classToShow(m_plan, units, classes));
}

// Derives the overview's start from what the plan window shows. A hidden or absent window counts
// as class 0 and teacher 0. Negative numbers are raised to 0 before the cast, since -1 would turn
// into 65535 as a 16-bit number.
void TForm1::OpenOverviewCommand()
{
    const bool visible = m_hauptplan && m_hauptplan->isVisible();
    const OverviewStart start =
        ChooseOverviewStart(m_plan, programState().PoolAktiv ? m_pool.get() : nullptr, visible,
                            visible && m_hauptplan->KlassenplanAktiv,
                            static_cast<std::uint16_t>(visible ? std::max(0, m_hauptplan->shownClass()) : 0),
                            static_cast<std::uint16_t>(visible ? std::max(0, m_hauptplan->shownTeacher()) : 0));
    ShowPoolOverview(m_plan, start.mode, start.number);
}

// Opens the overview first, then brings the plan window to the class and finally asks the pool for
// a proposal for it. With class 0 it ends after the overview.
void TForm1::ShowPoolAfterBuild(std::size_t klasse)
{
    // A shown overview keeps its own choice while the pool opens; otherwise it opens now.
    if (TUeberblickForm* overview = CurrentPoolOverview(); overview && overview->isVisible())
        overview->SetPlanAdaptation(false);
    else
        OpenOverviewCommand();
    if (klasse == 0 || !m_hauptplan)
        return;
    if (m_hauptplan->isVisible()) {
        m_hauptplan->SetClassPlanActive(true);
        m_hauptplan->SelectSlotAndRefresh(static_cast<int>(klasse));
    } else {
        m_hauptplan->OpenPlansOf(1, static_cast<int>(klasse));
    }
    m_pool->ProposeNextPlacement(static_cast<std::uint16_t>(klasse));
}

// Carries out one step on the active pool; without one it does nothing. The class of the main plan
// is read once at the start, and 0 means there is none to propose for.
void TForm1::PoolStepCommand(PoolStep step)
{
    if (!m_pool || !programState().PoolAktiv)
        return;
    Tpool& pool = *m_pool;
    const std::uint16_t klasse = viewServices().HauptplanKlasse;
    switch (step) {
    case PoolStep::Next:
        TakeNextProposal(pool, klasse);
        break;
    case PoolStep::SameLevel:
        // Same call as for Back, with a different argument: 0 stays on the level, -1 goes back
        // one.
        pool.Backtrack(0);
        BroadcastFormMessage(MsgPlaeneRefresh, 3839, 0);
        break;
    case PoolStep::Back:
        pool.Backtrack(-1);
        BroadcastFormMessage(MsgPlaeneRefresh, 3839, 0);
        break;
    case PoolStep::Reset:
        // Reset and ToResetMark share one routine and differ in the undo position they return to:
        // the pool's start, or the mark that SetResetMark stored.
        pool.ResetPlacements(pool.PoolStartMark(), false, klasse);
        break;
    case PoolStep::SetResetMark:
        pool.SetRestMark(programState().UndoPosition);
        break;
    case PoolStep::ToResetMark:
        pool.ResetPlacements(pool.RestMark(), false, klasse);
        break;
    case PoolStep::Forced:
        // The forced placements change what is possible, so the new proposal is asked for after
        // them and the plans are refreshed last.
        pool.ApplyForcedPlacements();
        if (klasse != 0)
            pool.ProposeNextPlacement(klasse);
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
        break;
    case PoolStep::Recalculate:
        pool.RecalculatePossibilities();
        if (klasse != 0)
            pool.ProposeNextPlacement(klasse);
        BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
        break;
    case PoolStep::ShowProblems:
        pool.ShowStoredProblems();
        break;
    case PoolStep::ClearProblems:
        // Setting the count to 0 is enough to empty the list.
        pool.StoredProblems().Anzahl = 0;
        break;
    case PoolStep::Options:
        // The dialog works on the stored settings themselves here, not on copies as in
        // BuildPoolCommand. Once confirmed, the running pool needs the new rules first, then its
        // possibilities recalculated by them, and then a fresh proposal.
        if (ShowPlacementTestSettings(this, programState().PoolSetzTests, placementServices().PoolOptionen, 3)) {
            pool.ChangeRules(AutomaticRulesOf(programState()));
            pool.RecalculatePossibilities();
            if (klasse != 0)
                pool.ProposeNextPlacement(klasse);
            BroadcastFormMessage(MsgPlaeneRefresh, RefreshEverything, 0);
        }
        break;
    case PoolStep::Close:
        ClosePoolWithConfirmation(pool);
        break;
    case PoolStep::Automatic:
        // In a state other than 0 the command is ignored, so the dialog is not opened again.
        if (pool.Automatikzustand == 0)
            ShowAutomatikDialog(pool, m_plan);
        break;
    }
}

// Puts what the next steps would do into the tool tips. A button that is not found is passed over.
void TForm1::UpdatePoolStepHints()
{
    if (!m_pool || !programState().PoolAktiv)
        return;
    const PoolStepHints hints = MakePoolStepHints(*m_pool, m_plan);
    if (QToolButton* b = toolButton(QStringLiteral("SetBtn")))
        b->setToolTip(platform::toQString(hints.next));
    if (QToolButton* b = toolButton(QStringLiteral("nextBtn")))
        b->setToolTip(platform::toQString(hints.sameLevel));
    if (QToolButton* b = toolButton(QStringLiteral("Backbtn")))
        b->setToolTip(platform::toQString(hints.back));
}

} // namespace korva
