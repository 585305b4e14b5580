// The commands of the main window and the main plan window that open the move-search panel and
// run the plan improvement searches.

#include "plannerui/qt_main_plan_window.h"
#include "plannerui/qt_korva_main.h"

#include "placement/move_improvements.h"
#include "placement/placement_services.h"
#include "placement/qt_move_search_panel.h"

#include "planviews/view_services.h"
#include "planviews/qt_interactive_plan_grid.h"
#include "planviews/qt_selection_window.h"

#include "plandata/form_messages.h"
#include "plandata/plain_message.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"

namespace korva {

// Takes the class shown in the main plan window as the start of the search. The plan editor and an
// open input selection are closed first, and they stay closed even if the check for an active
// stack then ends the command.
void TForm1::MoveProposalCommand()
{
    BroadcastFormMessage(MsgPlaneditorSchliessen, 0, 0);
    if (programState().EingabeModus) {
        if (m_hauptplan) {
            m_hauptplan->vPanel_k->hide();
            m_hauptplan->vpanel_l->hide();
        }
        CloseInputSelection();
    }
    if (placementServices().StapelAktiv) {
        ShowPlainMessage("Zuerst muss der Stapel geschlossen werden!");
        return;
    }
    OpenMainPlanWindow();
    // The class number is cast to std::size_t below, so zero or a negative number has to stop
    // here; -1 would turn into a huge index.
    if (!m_hauptplan || !m_hauptplan->isVisible() || m_hauptplan->shownClass() <= 0)
        return;
    viewServices().AnalyseModus = false;
    ShowMoveProposalDialog(m_plan, 1, static_cast<std::size_t>(m_hauptplan->shownClass()), m_hauptplan->kplan1->tsakt,
                           false, viewServices().mainPlanWindowBottom);
}

// Unlike MoveProposalCommand, this takes the kind, number and slot from the active input grid, so
// the search can start from any grid that is accepting input. It stops when there is no such grid
// or its number is not positive.
void THauptplan::SearchMoveFromSlot()
{
    BroadcastFormMessage(MsgPlaneditorSchliessen, 0, 0);
    if (placementServices().StapelAktiv) {
        ShowPlainMessage("Zuerst muss der Stapel bzw. die Pool-Verplanung geschlossen werden!");
        return;
    }
    tstundenplan* grid = tstundenplan::ActiveInputPlan();
    if (!grid || grid->KLR() <= 0)
        return;
    viewServices().AnalyseModus = false;
    ShowMoveProposalDialog(plan(), grid->art(), static_cast<std::size_t>(grid->KLR()), grid->tsakt, true,
                           viewServices().mainPlanWindowBottom);
}

// Chooses the search by what the window shows: the unit in the current cell of a class plan,
// otherwise the shown teacher. If neither has a positive number, no search starts, though the
// change notice has already gone out.
void THauptplan::SearchPlanImprovements()
{
    if (programState().PoolAktiv || programState().MoveSearchActive)
        return;
    NotifyPlanDataChanged(1);
    viewServices().AnalyseModus = false;
    if (KlassenplanAktiv) {
        const std::int32_t unit = kplan1->Getvakt();
        if (unit > 0)
            ProposeUnitImprovements(plan(), unit);
    } else if (shownTeacher() > 0) {
        ProposeTeacherPlanImprovements(plan(), static_cast<std::size_t>(shownTeacher()));
    }
}

} // namespace korva
