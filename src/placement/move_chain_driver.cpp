/*
 * Takes a request to move a lesson from the first check to the refreshed plan views.
 * RunMoveChainSearch is the outer frame: it saves parameters and flags, has StartMoveChainSearch
 * do the search, then recounts if needed, tells the forms and restores what it saved. In between,
 * the bits of CheckMoveRequest decide the course: refusals end the request with one message,
 * questions need a yes, and then the root node is made and the proposal window runs. The node
 * store is used between InitMoveChainSearch and FreeMoveChainSearch, and SuchErgebnis carries the
 * outcome back to the outer function.
 */
#include "placement/move_chain_driver.h"

#include "placement/move_chain_search.h"
#include "placement/placement_services.h"

#include "plandata/entity_texts.h"
#include "plandata/form_messages.h"
#include "plandata/hour_counts.h"
#include "plandata/plain_message.h"
#include "plandata/program_state.h"
#include "plandata/tdaten2.h"
#include "plandata/unit_counts.h"
#include "plandata/week_grid.h"

#include "platform/dialog_service.h"

namespace korva {

namespace {

constexpr const char* kEol = "\r\n";

// Yes is the one answer that counts as consent; anything else the dialog returns is a no.
bool AskYesNo(const std::string& text)
{
    platform::Message m;
    m.text = text;
    m.icon = platform::MessageIcon::Question;
    m.buttons = {platform::Button::Yes, platform::Button::No};
    return platform::dialogs().message(m) == platform::Button::Yes;
}

} // namespace

// Collects the refusals that apply one after the other, so the planner sees them in a single
// message. KeineEinheit and KlasseVoll give no text here, as StartMoveChainSearch handles them
// itself.
std::string MoveRequestRefusals(const tdaten2& plan, std::uint32_t bits, std::size_t unit, std::size_t target,
                                const std::string& problemTexts)
{
    using namespace MoveRequest;
    std::string out;
    const auto add = [&](std::uint32_t bit, const std::string& text) {
        if (bits & bit)
            out += text + kEol;
    };
    // The literals are split after the escape xDF because a hex escape swallows the hex digits
    // that follow it, and the next letter is an e.
    add(Blockeinheit, "Einheiten mit einer Blockgr\xF6\xDF" "e gr\xF6\xDF" "er als 2 k\xF6nnen nicht verschoben werden!");
    add(StartDoppel, "Doppelstundenproblem mit der Startstunde");
    add(ZielDoppel, std::string("Die Zielstunde ist f\xFCr die Doppelstunde nicht geeignet.") + kEol +
                        "W\xE4hlen Sie ggf. die vorhergehende Stunde als Ziel!");
    add(StartFixiert, "Die Startstunde ist fixiert.");
    add(Pseudoklasse, "Einheiten in Pseudoklassen k\xF6nnen nicht verschoben werden.");
    add(KlasseAusgeschlossen, "Klasse wurde von Verschiebungen ausgeschlossen.");
    add(Verboten, std::string("Eine Lehrkraft oder Klasse der Starteinheit wurde als nicht zu verwenden markiert.") +
                      kEol + "L\xF6schen Sie diese Lehrkraft bzw. Klasse zuerst aus der Verbotsliste");
    add(Pseudoeinheit, "Pseudoeinheiten oder Stunden mit parallelen Pseudoeinheiten werden nicht verschoben");
    add(KeinRaum, "F\xFCr die Zielstunde steht kein passender (Fach)raum zur Verf\xFCgung.");
    // Without a target slot this bit adds no text and so does not refuse the search; the same
    // holds for ZielProbleme below.
    if ((bits & Zeitvorgabe) && target > 0)
        out += "Die angegebene Zielstunde " + FormatSlotShortLabel(plan, target) + " widerspricht der Zeitvorgabe f\xFCr " +
               FormatUnitText(plan, static_cast<int>(unit)) + kEol;
    add(SchonAmZiel, "Start- und Zielstunde haben die gleiche Unterrichtseinheit.");
    add(Zeitraster, "Zielstunde kollidiert wegen unterschiedlicher Zeitraster.");
    if ((bits & ZielProbleme) && target > 0)
        out += "Probleme mit der Zielstunde " + FormatSlotShortLabel(plan, target) + " :" + kEol + problemTexts + kEol +
               kEol;
    return out;
}

std::string MoveRequestQuestions(std::uint32_t bits)
{
    using namespace MoveRequest;
    std::string out;
    if (bits & Nachmittag)
        out += std::string("Die Zielstunde widerspricht dem Verbot des Unterrichts ") + kEol +
               " nach einem Tag mit Nachmittagsunterricht." + kEol;
    if (bits & Stundenform)
        out += std::string("Die Zielstunde widerspricht den Einzel/Doppelstunden-Einstellungen.") + kEol;
    if (bits & Wege)
        out += std::string("Die Zielstunde w\xFCrde zu unzul\xE4ssig langen Wegen f\xFChren.") + kEol;
    return out;
}

void StartMoveChainSearch(tdaten2& plan, std::size_t unit, std::size_t from, std::int64_t timeLimitMs,
                          std::size_t target)
{
    // Set back first, so that an early return leaves 0 and RunMoveChainSearch does not report a
    // search without result.
    moveChainSearch().SuchErgebnis = 0;
    moveChainSearch().NachrichtenZaehler = 0;
    if (unit == 0 || !placementServices().moveProposalWindow)
        return;
    std::string texts, classNames;
    std::uint8_t from2 = 0, to2 = 0;
    const std::uint32_t bits = CheckMoveRequest(plan, unit, from, texts, classNames, from2, to2, target);
    if (bits & MoveRequest::KeineEinheit)
        return;
    // Refusals come before questions, so the planner is not asked about a request that cannot run.
    const std::string refusals = MoveRequestRefusals(plan, bits, unit, target, texts);
    if (!refusals.empty()) {
        ShowPlainMessage(refusals);
        return;
    }
    const std::string questions = MoveRequestQuestions(bits);
    if (!questions.empty() &&
        !AskYesNo(questions + kEol + kEol + "Soll die Suche dennoch gestartet werden?"))
        return;
    // A full class plan gets a question of its own, since a yes here also changes a parameter for
    // this search.
    if (bits & MoveRequest::KlasseVoll) {
        if (!AskYesNo("Der Klasssenplan von " + classNames + " ist vollst\xE4ndig gef\xFCllt." + kEol +
                      "Die Klassenstartstunde kann deshalb nicht freigehalten werden." + kEol +
                      "Soll eine Belegung der Klassenstartstunde erlaubt sein ?"))
            return;
        moveChainSearch().Verschiebeparameter.KStartFrei = 0; // the caller restores the whole record afterwards
    }
    moveChainSearch().SuchErgebnis = 1;
    InitMoveChainSearch(plan);
    moveChainSearch().SucheAbbrechen = false;
    if (moveChainSearch().KnotenMax <= 30) {
        moveChainSearch().KnotenZahl = 0;
        ShowPlainMessage("Zu wenig Arbeitsspeicher!");
    } else {
        // InitMoveChainRoot rejects an index above KnotenZahl, so the count must be 1 before the
        // call.
        moveChainSearch().KnotenZahl = 1;
        InitMoveChainRoot(plan, 1, unit, from, from2, target);
    }
    // Copy the presenter: the window may reinstall services while it runs.
    const MoveProposalPresenter window = placementServices().moveProposalWindow;
    window(plan, timeLimitMs);
    FreeMoveChainSearch();
    BroadcastFormMessage(MsgVerschiebesucheNeu, 0, 0);
}

bool RunMoveChainSearch(tdaten2& plan, std::size_t unit, std::size_t from, std::size_t target)
{
    LoadMoveSearchSets(plan);
    const TVerschiebeParameter savedParameters = moveChainSearch().Verschiebeparameter;
    const bool wasActive = programState().MoveSearchActive;
    const bool autosaveWasAllowed = programState().AutosaveErlaubt;
    programState().MoveSearchActive = true;
    moveChainSearch().NachrichtenTakt = 20;
    if (placementServices().moveProposalWindow) {
        BuildTargetSlotSet(plan, moveChainSearch().Verschiebeparameter.NurVormittag != 0);
        StartMoveChainSearch(plan, unit, from, 0, target);
        // A value of 1 means the search ran without showing a proposal. After a refusal or a
        // declined question the value is 0 and no second message appears.
        if (moveChainSearch().SuchErgebnis == 1)
            ShowPlainMessage("Es wurde keine passende Verlegung gefunden!");
    }
    if (from == 0) {
        // The unit may have been placed by a carried-out chain.
        RecountPlacedHours(plan);
        RecountAllPlacedHours(plan);
    }
    BroadcastFormMessage(MsgHauptplanModus, 0, 0);
    BroadcastFormMessage(MsgToolbarAn, 0, 0);
    BroadcastFormMessage(MsgBefehlszustand, static_cast<std::uint16_t>(4 + (programState().PoolAktiv ? 1 : 0)), 0);
    BroadcastFormMessage(MsgPlaeneRefresh, 4095, 0);
    programState().AutosaveErlaubt = autosaveWasAllowed;
    moveChainSearch().Verschiebeparameter = savedParameters;
    // If a search was already active, the flag goes back to true and so stays set for the outer
    // one.
    programState().MoveSearchActive = wasActive;
    return wasActive;
}

} // namespace korva
