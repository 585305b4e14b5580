// The commands of the main window and the main plan window that open the swap search and the
// plan deletion dialog.

#include "plannerui/qt_main_plan_window.h"
#include "plannerui/qt_korva_main.h"

#include "placement/qt_plan_deletion_dialog.h"
#include "placement/placement_services.h"
#include "placement/qt_swap_dialog.h"

#include "planviews/qt_interactive_plan_grid.h"
#include "planviews/qt_selection_window.h"

#include "plandata/form_messages.h"
#include "plandata/plain_message.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"

#include <QGuiApplication>

namespace korva {

namespace {

// Open planner panels and the input mode would act on a plan the search is about to change.
void leaveEditing(THauptplan* window)
{
    BroadcastFormMessage(MsgPlaneditorSchliessen, 0, 0);
    if (programState().EingabeModus) {
        if (window) {
            // A null window only skips hiding the panels; the input selection is closed either
            // way.
            window->vPanel_k->hide();
            window->vpanel_l->hide();
        }
        CloseInputSelection();
    }
}

} // namespace

// Mode 2 searches by teacher, any other value by class. A visible plan window supplies the number
// to start from; otherwise its plans are opened first and the search starts at 1.
void TForm1::SimpleSwapCommand(int mode)
{
    leaveEditing(m_hauptplan.get());
    std::size_t entity = 0;
    if (m_hauptplan && m_hauptplan->isVisible()) {
        entity = static_cast<std::size_t>(mode == 2 ? m_hauptplan->shownTeacher() : m_hauptplan->shownClass());
    } else {
        // This exit comes after leaveEditing, so editing has ended even when no search opens.
        if (m_plan.KlassenZahl == 0 || m_plan.LehrerZahl == 0 || !m_hauptplan)
            return;
        m_hauptplan->OpenPlansOf(mode == 2 ? 2 : 1, 1);
        entity = 1;
    }
    ShowSwapSearchDialog(this, m_plan, mode == 2 ? 2 : 1, 0, entity, false);
}

void TForm1::DeletePlansCommand(int kind)
{
    BroadcastFormMessage(MsgPlaneditorSchliessen, 0, 0);
    // The cast keeps only the low eight bits, so kind must lie in 0 to 255.
    ShowDeletePlansDialog(this, m_plan, static_cast<std::uint8_t>(kind));
}

void THauptplan::SearchSwapsForClass()
{
    leaveEditing(this);
    const int klasse = shownClass();
    // Checked before the cast below, where a negative number would wrap to a huge std::size_t.
    if (klasse <= 0)
        return;
    ShowSwapSearchDialog(this, plan(), programState().PoolAktiv ? 3 : 1, 0, static_cast<std::size_t>(klasse), true);
}

// Unlike SearchSwapsForClass, this leaves the input mode on and refuses to run while StapelAktiv
// is set.
void THauptplan::SearchSwapsFromSlot()
{
    BroadcastFormMessage(MsgPlaneditorSchliessen, 0, 0);
    if (placementServices().StapelAktiv) {
        ShowPlainMessage("Zuerst muss der Stapel bzw. die Pool-Verplanung geschlossen werden!");
        return;
    }
    const int klasse = shownClass();
    // Without a grid the slot becomes 0, which the next check rejects just like a missing class.
    const int slot = kplan1 ? kplan1->tsakt : 0;
    if (klasse <= 0 || slot <= 0)
        return;
    ShowSwapSearchDialog(this, plan(), 1, static_cast<std::size_t>(slot), static_cast<std::size_t>(klasse), true);
}

} // namespace korva
