/*
 * Converts the stored search settings into control values and back, turns grid clicks into a start
 * and target slot, and builds the German texts of the search dialog. Nothing is remembered here:
 * the settings and the start/target choice live with the caller and are changed through
 * references. Reading forces values into their control ranges, while taking them back mostly just
 * fits them into a byte. Several settings are shown negated or in another unit, so a change to one
 * direction of the conversion needs its mirror image in the other.
 */
#include "placement/move_search_dialog_logic.h"

#include "plandata/entity_kinds.h"
#include "plandata/entity_texts.h"
#include "plandata/placement_ratings.h"
#include "plandata/plan_entries.h"
#include "plandata/tdaten2.h"
#include "plandata/week_grid.h"

#include <algorithm>

namespace korva {

namespace {

// Saturates instead of wrapping: 300 becomes 255 and -5 becomes 0, where a bare cast would give 44
// and 251.
std::uint8_t clampByte(int v)
{
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

} // namespace

std::uint8_t ClampStageLimit(std::int32_t stored)
{
    // Both bounds are even, so lowering an odd value afterwards cannot leave the range: 31 gives
    // 30, 17 gives 16, 3 gives 6.
    std::int32_t n = std::clamp<std::int32_t>(stored, 6, 30);
    if (n % 2 != 0)
        --n;
    return static_cast<std::uint8_t>(n);
}

MoveSearchDialogValues ReadMoveSearchSettings(TVerschiebeParameter& p)
{
    // Reading has a side effect: a limit out of range is corrected in the settings themselves,
    // even if the controls are never taken back.
    p.MaxStufen = ClampStageLimit(p.MaxStufen);
    MoveSearchDialogValues v;
    v.lueckenErlaubt = p.LueckenErlaubt != 0;
    v.kStartFrei = p.KStartFrei != 0;
    v.lStartFrei = p.LStartFrei != 0;
    v.doppelGetrennt = p.DoppelGetrennt != 0;
    v.zweiTage = p.ZweiTage != 0;
    v.doppelZahl = p.DoppelZahl != 0;
    v.nachmittagVerbot = p.NachmittagVerbot != 0;
    v.fachraumFehlerErlaubt = p.FachraumFehlerErlaubt != 0;
    v.fixraumFehlerErlaubt = p.FixraumFehlerErlaubt != 0;
    v.lehrerraumFehlerErlaubt = p.LehrerraumFehlerErlaubt != 0;
    v.nurFachraeume = p.NurFachraeume != 0;
    // This box and the next one show the opposite of their setting; TakeMoveSearchSettings negates
    // them again.
    v.verstoesseErlaubt = p.BedingungenPruefen == 0;
    v.wegeNichtPruefen = p.WegePruefen == 0;
    v.nurVormittag = p.NurVormittag != 0;
    v.auchDoppel = p.AuchDoppel != 0;
    v.startSperren = p.StartSperren != 0;
    v.maxStufen = p.MaxStufen;
    v.lPlanAend = std::clamp<int>(p.LPlanAend, -100, 100);
    v.lPlanGrenze = std::clamp<int>(p.LPlanGrenze, 0, 255);
    v.vBewMin = -std::clamp<int>(p.VBewMin, 0, 4);
    v.lPlanGewicht = std::clamp<int>(p.LPlanGewicht, 0, 20);
    v.vBewGewicht = std::clamp<int>(p.VBewGewicht, 0, 20);
    v.kurzGewicht = std::clamp<int>(p.KurzGewicht, 0, 20);
    v.schnellGewicht = std::clamp<int>(p.SchnellGewicht, 0, 20);
    // Part seconds are dropped, so 5999 ms shows as 5 and goes back as 5000; anything below one
    // second shows as 1.
    v.suchzeitSekunden = std::clamp<int>(p.Suchzeit / 1000, 1, 30);
    return v;
}

void TakeMoveSearchSettings(const MoveSearchDialogValues& v, TVerschiebeParameter& p)
{
    p.LueckenErlaubt = v.lueckenErlaubt;
    p.KStartFrei = v.kStartFrei;
    p.LStartFrei = v.lStartFrei;
    p.DoppelGetrennt = v.doppelGetrennt;
    p.ZweiTage = v.zweiTage;
    p.DoppelZahl = v.doppelZahl;
    p.NachmittagVerbot = v.nachmittagVerbot;
    p.FachraumFehlerErlaubt = v.fachraumFehlerErlaubt;
    p.FixraumFehlerErlaubt = v.fixraumFehlerErlaubt;
    p.LehrerraumFehlerErlaubt = v.lehrerraumFehlerErlaubt;
    p.NurFachraeume = v.nurFachraeume;
    p.BedingungenPruefen = !v.verstoesseErlaubt;
    p.WegePruefen = !v.wegeNichtPruefen;
    p.NurVormittag = v.nurVormittag;
    p.AuchDoppel = v.auchDoppel;
    p.StartSperren = v.startSperren;
    p.MaxStufen = clampByte(v.maxStufen);
    // May be negative, so it must not pass through clampByte, which would turn each negative value
    // into 0.
    p.LPlanAend = v.lPlanAend;
    p.LPlanGrenze = v.lPlanGrenze;
    // Accepts either sign: -3 and 3 are both stored as 3.
    p.VBewMin = clampByte(v.vBewMin < 0 ? -v.vBewMin : v.vBewMin);
    p.LPlanGewicht = clampByte(v.lPlanGewicht);
    p.VBewGewicht = clampByte(v.vBewGewicht);
    p.KurzGewicht = clampByte(v.kurzGewicht);
    p.SchnellGewicht = clampByte(v.schnellGewicht);
    p.Suchzeit = v.suchzeitSekunden * 1000;
}

bool ApplyStartTargetClick(MoveSearchStartTarget& s, std::uint32_t wparam, std::uint32_t lparam)
{
    // A kind of 3 or more is not a class or teacher plan; the choice stays untouched.
    if (lparam > 0x2FFFF)
        return false;
    // With kind 0 the plan chosen before is kept. 0x20005 selects teacher plan 5.
    if (lparam > 0xFFFF) {
        s.kind = static_cast<std::uint8_t>(lparam >> 16);
        s.entity = static_cast<std::uint16_t>(lparam & 0xFFFF);
    }
    // A drag carries both slots: 0x0C05 is start 5 and target 12.
    std::uint32_t start = wparam & 0xFF;
    std::uint32_t target = (wparam >> 8) & 0xFF;
    // While the target is being chosen a single slot is the target, not a new start.
    if (!s.startMode && wparam < 256) {
        target = start;
        start = 0;
    }
    if (start != 0)
        s.startSlot = static_cast<std::uint8_t>(start);
    // Compared with the start just stored, so a target equal to the start clears the target.
    if (target > 0)
        s.targetSlot = target == s.startSlot ? 0 : static_cast<std::uint8_t>(target);
    // A drag that brings both slots leaves the mode as it is, and nothing here switches back to
    // choosing a start.
    if (start != 0 && target == 0 && s.startMode)
        s.startMode = false;
    return true;
}

std::size_t MoveSearchStartClass(const tdaten2& plan, std::uint8_t kind, std::size_t entity, std::size_t slot)
{
    if (kind == 1)
        return plan.schoolClass(entity) ? entity : 0;
    const int u = kind == 2 && plan.isValidSlot(slot) ? GetTeacherUnitAt(plan, entity, slot) : 0;
    const TEinheit* e = u > 0 ? plan.unit(static_cast<std::size_t>(u)) : nullptr;
    return e ? e->Klasse : 0;
}

bool ShouldSuggestInnerGaps(const tdaten2& plan, std::size_t klasse, bool gapsAllowed)
{
    const tkla2* k = plan.schoolClass(klasse);
    // Classes flagged V or N (planned with gaps on purpose) keep the setting as it is.
    return k && !gapsAllowed && (k->Klassenflags & ClassFlag::GapsAllDay) == 0 && HasClassGaps(plan, klasse);
}

std::string InnerGapsQuestion(const tdaten2& plan, std::size_t klasse)
{
    const tkla2* k = plan.schoolClass(klasse);
    const std::string name = k ? std::string(k->Kuerzel).substr(0, 25) : std::string();
    // The literals are split after \xFC because a hex escape swallows the hex digits that follow
    // it, and the c of "cken" is one.
    return "Der Klassenplan von " + name + " besitzt L\xFC" "cken oder ist nur wenig gef\xFCllt.\r" +
           "Es sollten deshalb bei Verschiebungen auch innere L\xFC" "cken erlaubt werden.\r" +
           "             Innere L\xFC" "cken erlauben?";
}

std::string MoveDamageMessage()
{
    return "Die neuen Verschiebungsroutinen haben leider einen Datenstrukturfehler erzeugt!\r"
           "Speichern Sie bitte die aktuelle Dateiversion nicht ab!\r"
           "Laden Sie die letzte gespeicherte Version nach!\r\r"
           "Sie k\xF6nnen die Fehlerbehebung im Programm unterst\xFCtzen, wenn Sie uns die \r"
           "Ausgangsdatei des Fehlers und die durchgef\xFChrte Verschiebung zusenden!\r"
           "Vielen Dank und Entschuldigung f\xFCr den Fehler";
}

std::string MoveSearchCaption(const tdaten2& plan, std::uint8_t kind, std::size_t entity)
{
    return " Verschiebungsvorschlag suchen f\xFCr " + GetEntityShortName(plan, kind, entity);
}

std::string MoveSearchEntryText(const tdaten2& plan, int entry)
{
    if (entry > 0)
        return FormatUnitText(plan, entry);
    return entry < 0 ? " --- " : "frei";
}

} // namespace korva
