/*
 * Prepares the texts of a dialog that names a unit's coupling, checks and stores the answer, and
 * runs the dialog. The constructor takes what is shown from the plan as it stands at that moment;
 * commit checks the entered name against the plan anew. The window itself is supplied as a runner
 * function, which gets the logic to work on.
 */
#include "basedata/coupling_name_logic.h"

#include "basedata/alert_beep.h"

#include "plandata/coupling_rings.h"
#include "plandata/entity_texts.h"
#include "plandata/message_boxes.h"
#include "plandata/program_settings.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"

#include <algorithm>

namespace korva {

namespace {
TneukopRunner tneukopRunner = nullptr;
}

TneukopLogic::TneukopLogic(tdaten2& plan, std::size_t unit, bool cancelAllowed)
    : m_plan(plan), m_coupling(CouplingOfUnit(plan, unit)), m_cancelAllowed(cancelAllowed)
{
    m_caption = "Neue Kopplungsbezeichnung";
    m_prompt = "Geben Sie eine neue Kopplungsbezeichnung f\xFCr folgende Einheiten ein";
    ForEachRingUnit(plan, unit, [&](std::size_t u) { m_unitLines.push_back(FormatUnitShortText(plan, static_cast<int>(u))); });
    // The setting selects one of the three naming modes, 0 to 2; a larger stored value becomes 2
    // and is kept that way.
    programState().Settings.Kopplungsbezeichner = static_cast<std::uint16_t>(std::min<int>(programState().Settings.Kopplungsbezeichner, 2));
    const std::string current = GetCouplingName(plan, m_coupling);
    // A coupling that has a name is offered that name; the generator is asked for a proposal only
    // when there is none to keep.
    if (m_coupling != 0 && !current.empty()) {
        m_editLabel = "Aktueller Bezeichner:";
        m_initialText = current;
    } else {
        m_editLabel = "Vorschlag:";
        m_initialText = GenerateCouplingName(plan, unit, programState().Settings.Kopplungsbezeichner);
    }
    m_takenLabel = "Bereits vergebene Bezeichnungen";
    for (std::size_t k = 1; k <= plan.KopplungenZahl; ++k)
        if (k != m_coupling)
            m_taken.push_back(GetCouplingName(plan, k));
}

const std::vector<std::string>& TneukopLogic::namingModeItems()
{
    static const std::vector<std::string> items = {"Manuell ohne Vorschlag", "Vorschlag im WinLd-Format",
                                                   "Vorschlag im Format  Jgst./Fach/Nummer"};
    return items;
}

int TneukopLogic::namingMode() const { return programState().Settings.Kopplungsbezeichner; }

void TneukopLogic::setNamingMode(int mode)
{
    if (mode >= 0 && mode <= 2)
        programState().Settings.Kopplungsbezeichner = static_cast<std::uint16_t>(mode);
}

bool TneukopLogic::commit(const std::string& text)
{
    const std::string name = text.substr(0, 7);
    for (std::size_t k = 0; k <= m_plan.KopplungenZahl; ++k) {
        // Counting from 0 makes the name of record 0 taken as well, if that record exists. The
        // coupling's own name is skipped, so confirming it unchanged succeeds.
        if ((k == m_coupling && k != 0) || !m_plan.coupling(k))
            continue;
        if (GetCouplingName(m_plan, k) == name) {
            ShowWarning("Die eingegebene Bezeichnung existiert bereits!");
            Beep();
            return false;
        }
    }
    // The empty coupling 0 never takes a name.
    if (m_coupling != 0)
        SetCouplingName(m_plan, m_coupling, name);
    return true;
}

TneukopRunner SetTneukopRunner(TneukopRunner runner)
{
    const TneukopRunner previous = tneukopRunner;
    tneukopRunner = runner;
    return previous;
}

bool ShowTneukop(tdaten2& plan, std::size_t unit, bool cancelAllowed)
{
    TneukopLogic logic(plan, unit, cancelAllowed);
    platform::ModalRequest request;
    request.name = "Tneukop";
    request.window = &logic;
    // The logic lives on this stack frame, so the request may refer to it only until modal
    // returns. Without an installed runner the dialog counts as aborted.
    request.run = [&logic] { return tneukopRunner ? tneukopRunner(logic) : TneukopLogic::kAbort; };
    return platform::dialogs().modal(request) == TneukopLogic::kOk;
}

} // namespace korva
